// The application object of the window tests and their event pump.
#include "support/GuiTest.h"

#include <chrono>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include "platform/ui/WinApp.h"

namespace GuiTest {

namespace {

// Starts wxWidgets once for the whole test program and ends it after the last test, with no main
// loop running: tests drive events themselves. SetUp makes an event loop active, and Pump yields
// to that loop, so Click and PumpUntil can exercise windows from plain test code.
class TestApp : public CWinApp {
public:
  bool InitInstance() override { return true; }
};

// Adds a non-fatal failure, so the running test continues past the assertion and no assert dialog
// waits for an answer.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg)
{
  ADD_FAILURE() << "wx assertion " << cond << " in " << func << " (" << file << ":" << line << "): " << msg;
}

class Environment : public testing::Environment {
public:
  void SetUp() override
  {
    static int argc = 1;
    static char name[] = "gui_tests";
    static char* argv[] = {name, nullptr};
    // Set before wxEntryStart, which would otherwise create the application object itself.
    wxApp::SetInstance(MakeTestApp());
    ASSERT_TRUE(wxEntryStart(argc, argv)) << "no display";
    wxSetAssertHandler(FailOnAssert);
    ASSERT_TRUE(wxTheApp->CallOnInit());
    m_loop = new wxGUIEventLoop;
    wxEventLoopBase::SetActive(m_loop);
  }
  void TearDown() override
  {
    // Runs while the loop is still active, since Pump yields only to an active loop.
    Pump();
    wxEventLoopBase::SetActive(nullptr);
    delete m_loop;
    wxTheApp->OnExit();
    wxEntryCleanup();
  }

private:
  wxEventLoopBase* m_loop = nullptr;
};

// Registered during static initialisation, before the tests run; googletest owns the object and
// deletes it.
testing::Environment* const environment = testing::AddGlobalTestEnvironment(new Environment);

} // namespace

// Weak, so a test executable's ordinary definition replaces it at link time.
__attribute__((weak)) wxApp* MakeTestApp()
{
  return new TestApp;
}

std::string IconPixel(const wxTopLevelWindow& window, int size, int x, int y)
{
  // FALLBACK_NONE keeps the bundle from offering another size.
  const wxIcon icon = window.GetIcons().GetIcon(wxSize(size, size), wxIconBundle::FALLBACK_NONE);
  if (!icon.IsOk() || icon.GetWidth() != size)
    return "missing";
  wxBitmap bitmap;
  bitmap.CopyFromIcon(icon);
  const wxImage image = bitmap.ConvertToImage();
  if ((image.HasAlpha() && image.GetAlpha(x, y) == 0) || (image.HasMask() && image.IsTransparent(x, y)))
    return "none";
  return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y))
      .GetAsString(wxC2S_HTML_SYNTAX)
      .utf8_string();
}

void Click(wxWindow* control)
{
  wxEventType type = wxEVT_BUTTON;
  auto* box = dynamic_cast<wxCheckBox*>(control);
  if (box) {
    // SetValue sends no event, so the one built below carries the state already toggled: unticked
    // gives 1.
    box->SetValue(!box->GetValue());
    type = wxEVT_CHECKBOX;
  }
  wxCommandEvent event(type, control->GetId());
  event.SetEventObject(control);
  event.SetInt(box ? int(box->GetValue()) : 0);
  control->ProcessWindowEvent(event);
}

void Pump()
{
  for (int i = 0; i < 5; ++i) {
    wxTheApp->ProcessPendingEvents();
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
      loop->YieldFor(wxEVT_CATEGORY_ALL);
  }
  // Catches events queued by the last yield.
  wxTheApp->ProcessPendingEvents();
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs)
{
  // Timed on a steady clock: a wait must not end early when the machine's
  // clock is set forward (wxStopWatch follows the time of day).
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    Pump();
    if (done())
      return true;
    // Checked after a pump and a test, so even a timeout of 0 gets one round.
    if (std::chrono::steady_clock::now() > end)
      return done();
    wxMilliSleep(5);
  }
}

} // namespace GuiTest
