/*
 * Shows trace output in an edit control and the command line beneath it. The pane's text object
 * decides what to drop at the limit, and the control repeats each append and removal, so the two
 * must change together. The command line is painted from its state, so whoever changes that state
 * must also refresh the window.
 */
#include "foundation/ui/OutputPane.h"

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace {

// Characters (not bytes) of a UTF-8 text: the edit control counts those.
long CharacterCount(const std::string& text)
{
  // Skips UTF-8 continuation bytes, whose top bits are 10: "è" is the bytes C3 A8, of which only
  // C3 is counted, giving 1.
  long count = 0;
  for (unsigned char c : text)
    count += (c & 0xC0) != 0x80;
  return count;
}

} // namespace

COutputPane::COutputPane(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id),
      m_edit(new wxTextCtrl(this, wxID_ANY, {}, wxDefaultPosition, wxDefaultSize,
                            wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP | wxTE_NOHIDESEL)),
      m_commandLine(new CCommandLineWnd(this))
{
  m_edit->SetFont(wxSystemSettings::GetFont(wxSYS_ANSI_FIXED_FONT));
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_edit, 1, wxEXPAND);
  sizer->Add(m_commandLine, 0, wxEXPAND);
  SetSizer(sizer);
}

void COutputPane::Trace(const std::string& text)
{
  AppendOutputText(this, text);
}

void AppendOutputText(COutputPane* pane, const std::string& text)
{
  if (!pane || !pane->m_edit)
    return;
  std::string dropped;
  pane->m_text.Append(text, &dropped);
  // The control held the old text: after the new one is added, what was
  // dropped is exactly its beginning.
  pane->m_edit->AppendText(wxString::FromUTF8(text));
  if (!dropped.empty())
    pane->m_edit->Remove(0, CharacterCount(dropped));
  // Comes last, because both the append and the removal change the last position.
  pane->m_edit->ShowPosition(pane->m_edit->GetLastPosition());
}

CCommandLineWnd::CCommandLineWnd(COutputPane* pane) : wxWindow(pane, wxID_ANY), m_pane(pane)
{
  // With this style the background is not erased before painting, so the paint handler has to
  // clear the whole area itself.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetFont(wxSystemSettings::GetFont(wxSYS_ANSI_FIXED_FONT));
  // Room for one line of text plus the 2-pixel offset of DrawText above and below, scaled for the
  // display; -1 leaves the width to the sizer.
  SetMinSize(wxSize(-1, GetCharHeight() + FromDIP(4)));
  Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    dc.DrawText(GetDisplayText(), FromDIP(2), FromDIP(2));
  });
}

wxString CCommandLineWnd::GetDisplayText() const
{
  return wxString::FromUTF8(m_state.prompt + m_state.input);
}

void SetCommandLineText(CCommandLineWnd* line, const std::string& text)
{
  if (!line)
    return;
  line->GetState().SetText(text);
  line->Refresh(true);
}

void EchoCommandLine(CCommandLineWnd* line, int cancelled)
{
  if (!line)
    return;
  // Echo gives the text for the pane and may change the state, hence the repaint after it.
  AppendOutputText(line->m_pane, line->GetState().Echo(cancelled != 0));
  line->Refresh(true);
}
