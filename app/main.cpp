// Start of the program: the application object with its main window.
#include <cstdio>
#include <cstdlib>

#include <wx/frame.h>

#include "foundation/ui/OutputPane.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/WinApp.h"

using namespace Platform;

namespace {

// The main window: the output pane of the trace, and the status bar with
// its progress pane. It answers the framework's requests for the pane and
// for popup menus.
class CMainFrame : public wxFrame {
public:
  CMainFrame() : wxFrame(nullptr, wxID_ANY, "Mirandel", wxDefaultPosition, wxSize(800, 600))
  {
    SetStatusBar(new CProgressStatusBar(this));
    m_pane = new COutputPane(this);
    BindMessage(*this, UM_GETOUTPUTPANE, [this](WPARAM, LPARAM) {
      return reinterpret_cast<LRESULT>(static_cast<TraceSink*>(m_pane));
    });
    BindMessage(*this, UM_POPUPMENU, [](WPARAM, LPARAM request) {
      if (request)
        ShowPopupMenu(*reinterpret_cast<const PopupMenuRequest*>(request));
      return LRESULT(0);
    });
  }

private:
  COutputPane* m_pane;
};

class MirandelApp : public CWinApp {
public:
  bool InitInstance() override
  {
    SetAppName("Mirandel");
    auto* frame = new CMainFrame;
    SetMainWnd(frame);
    SetTopWindow(frame);
    frame->Show();
    // Start-up check of the test suite: the program comes up, finds its
    // window's panes and closes again.
    if (std::getenv("MIRANDEL_CLOSE_AFTER_START"))
      frame->CallAfter([this, frame] {
        const bool ready = frame->IsShown() && GetStatusBar() && QueryOutputPane();
        std::printf("Mirandel %s\n", ready ? "started" : "started without its panes");
        m_exitCode = ready ? 0 : 1;
        frame->Close();
      });
    return true;
  }
  int ExitInstance() override { return m_exitCode; }

private:
  int m_exitCode = 0;
};

} // namespace

wxIMPLEMENT_APP(MirandelApp);
