#include "reports/ui/ReportBuilderWnd.h"

#include <wx/utils.h>

#include "reports/Report.h"

CReportBuilderWnd::CReportBuilderWnd() = default;

bool CReportBuilderWnd::Create(wxWindow* parent)
{
  if (!parent)
    return false;
  // Hidden before it is made, so it never flashes on screen.
  Hide();
  return wxWindow::Create(parent, kControlId, wxPoint(0, 0), wxSize(kWidth, kHeight), 0, wxString());
}

void BindReportEscape(wxWindow& window)
{
  // The hook sees the key before the window that has the focus does.
  window.Bind(wxEVT_CHAR_HOOK, [](wxKeyEvent& key) {
    if (key.GetKeyCode() == WXK_ESCAPE)
      RequestReportInterrupt();
    key.Skip();
  });
}

void InstallReportInterruptPoll()
{
  SetReportInterruptPoll([] {
    // Other displays answer only for modifier keys.
    if (wxGetDisplayInfo().type == wxDisplayX11 && wxGetKeyState(WXK_ESCAPE))
      RequestReportInterrupt();
  });
}
