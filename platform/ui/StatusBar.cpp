/*
 * Shows progress in a self-painting child window laid over the first field of a status bar.
 * EnablePaneProgressBar sets the range and shows the pane, and SetPaneProgress moves it. The fill
 * and the percentage both come from ProgressFillWidth, so they agree. Whether the pane is shown is
 * the only record that progress is on.
 */
#include "platform/ui/StatusBar.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/settings.h>

#include "platform/ui/SystemIds.h"
#include "platform/ui/WinApp.h"

namespace Platform {

class CProgressStatusBar::ProgressPane : public wxWindow {
public:
  explicit ProgressPane(CProgressStatusBar* bar) : wxWindow(bar, wxID_ANY), m_bar(bar)
  {
    // Paint covers the whole area itself, so wx need not erase the background first, which would
    // flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) { Paint(); });
  }

private:
  void Paint()
  {
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.DrawRectangle(0, 0, size.x, size.y);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
    dc.DrawRectangle(0, 0, ProgressFillWidth(m_bar->m_position, m_bar->m_total, size.x), size.y);
    const wxString text = m_bar->GetProgressText();
    if (!text.empty()) {
      dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
      dc.DrawLabel(text, wxRect(size), wxALIGN_CENTRE);
    }
  }

  CProgressStatusBar* m_bar;
};

CProgressStatusBar::CProgressStatusBar(wxWindow* parent, int fields)
    : wxStatusBar(parent, CreationId(AFX_IDW_STATUS_BAR)), m_pane(new ProgressPane(this))
{
  // CreationId gave 0 for 0xE801; only from here on can GetStatusBar find the bar by its id.
  SetId(AFX_IDW_STATUS_BAR);
  SetFieldsCount(fields);
  m_pane->Hide();
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    PlacePane();
    // Lets the status bar's own size handling run as well.
    event.Skip();
  });
}

void CProgressStatusBar::EnablePaneProgressBar(int total, bool displayText)
{
  if (total == -1) {
    m_pane->Hide();
    return;
  }
  m_total = total;
  m_position = 0;
  m_displayText = displayText;
  PlacePane();
  m_pane->Show();
  m_pane->Refresh();
}

void CProgressStatusBar::SetPaneProgress(int position, bool redraw)
{
  m_position = position;
  if (redraw && m_pane->IsShown()) {
    m_pane->Refresh();
    // Paints at once, so the bar moves even while long work keeps the event loop waiting.
    m_pane->Update();
  }
}

bool CProgressStatusBar::HasProgressBar() const
{
  return m_pane->IsShown();
}

wxString CProgressStatusBar::GetProgressText() const
{
  if (!m_displayText)
    return {};
  // A bar 100 wide makes the filled width a percentage: 2 of 5 gives 40.
  return wxString::Format("%d%%", ProgressFillWidth(m_position, m_total, 100));
}

void CProgressStatusBar::PlacePane()
{
  wxRect rect;
  if (GetFieldRect(0, rect))
    m_pane->SetSize(rect);
}

CProgressStatusBar* GetStatusBar()
{
  wxWindow* main = AfxGetMainWnd();
  return main ? dynamic_cast<CProgressStatusBar*>(main->FindWindow(AFX_IDW_STATUS_BAR)) : nullptr;
}

int ProgressFillWidth(int position, int total, int width)
{
  if (total <= 0 || width <= 0)
    return 0;
  // The product is formed in 64 bits: 30,000,000 times 100 would overflow an int. Clamping keeps
  // the result within 0 and width.
  const long long filled = static_cast<long long>(std::clamp(position, 0, total)) * width / total;
  return static_cast<int>(filled);
}

} // namespace Platform
