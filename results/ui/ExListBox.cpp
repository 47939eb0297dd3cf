/*
 * Draws a list with disabled rows and filters the mouse so that only enabled ones can be chosen. A
 * press sets the tracking state, motion moves the selection while the button is held, and release
 * settles it and clears the state. The base class makes the selection for a press on an enabled
 * row; SelectByMouse makes the later ones and sends the list box event itself.
 */
#include "results/ui/ExListBox.h"

#include <wx/dcscreen.h>
#include <wx/settings.h>

CExListBox::CExListBox(wxWindow* parent, int id)
    : wxVListBox(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_SUNKEN | wxVSCROLL)
{
  wxScreenDC screen;
  screen.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  // Measured once on a screen DC, as the height is needed outside painting; the font must match
  // the one in OnDrawItem.
  m_itemHeight = screen.GetTextExtent("tp").GetHeight();
  Bind(wxEVT_LEFT_DOWN, &CExListBox::OnLeftDown, this);
  // The second press of a quick pair arrives as a double click, so it has to start tracking like
  // any other press.
  Bind(wxEVT_LEFT_DCLICK, &CExListBox::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &CExListBox::OnLeftUp, this);
  Bind(wxEVT_MOTION, &CExListBox::OnMotion, this);
}

int CExListBox::AddString(const std::string& text)
{
  m_items.push_back({text, 0});
  SetItemCount(m_items.size());
  return int(m_items.size()) - 1;
}

void CExListBox::ResetContent()
{
  m_items.clear();
  // Forgetting the press keeps a later button release from selecting a row of the refilled list.
  m_pressed = -1;
  m_tracking = false;
  SetItemCount(0);
}

std::string CExListBox::GetText(int index) const
{
  return index >= 0 && index < GetCount() ? m_items[size_t(index)].text : std::string();
}

void CExListBox::SetItemEnabled(int index, int enabled)
{
  if (index < 0 || index >= GetCount())
    return;
  m_items[size_t(index)].data = enabled;
  RefreshRow(size_t(index));
}

int CExListBox::IsItemEnabled(int index) const
{
  return index >= 0 && index < GetCount() ? m_items[size_t(index)].data : 0;
}

wxCoord CExListBox::OnMeasureItem(size_t) const
{
  return m_itemHeight;
}

void CExListBox::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const
{
  const int index = int(n);
  const bool selected = IsSelected(n);
  const wxColour oldText = dc.GetTextForeground(), oldBack = dc.GetTextBackground();
  dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  wxColour text, back = GetBackgroundColour();
  if (selected) {
    text = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
    back = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
  } else {
    // Red is the lowest byte and blue the third, so the masks pick the channels in wxColour's
    // order.
    const unsigned long c = TextColour(IsItemEnabled(index));
    text = wxColour((unsigned char)(c & 0xFF), (unsigned char)((c >> 8) & 0xFF),
                    (unsigned char)((c >> 16) & 0xFF));
  }
  // Opaque text over the whole row.
  dc.SetBrush(wxBrush(back));
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.DrawRectangle(rect);
  dc.SetTextForeground(text);
  dc.SetTextBackground(back);
  dc.DrawText(wxString::FromUTF8(GetText(index)), rect.x + 2, rect.y);
  dc.SetTextForeground(oldText);
  dc.SetTextBackground(oldBack);
}

void CExListBox::SelectByMouse(int index)
{
  // An unchanged selection sends no event, so dragging within one row does not notify the parent
  // repeatedly.
  if (index < 0 || index >= GetCount() || index == GetSelection())
    return;
  SetSelection(index);
  wxCommandEvent event(wxEVT_LISTBOX, GetId());
  event.SetEventObject(this);
  event.SetInt(index);
  ProcessWindowEvent(event);
}

void CExListBox::OnLeftDown(wxMouseEvent& event)
{
  // Below the last row the hit test gives -1, which counts as disabled. Without Skip the base
  // class never sees the press and so cannot select the row.
  m_pressed = VirtualHitTest(event.GetPosition().y);
  m_tracking = IsItemEnabled(m_pressed) != 0;
  if (m_tracking)
    event.Skip();
}

void CExListBox::OnMotion(wxMouseEvent& event)
{
  event.Skip();
  // While the button is held, the selection follows the cursor over the
  // enabled items, as in a list box.
  if (!m_tracking || !event.LeftIsDown())
    return;
  const int item = VirtualHitTest(event.GetPosition().y);
  if (IsItemEnabled(item))
    SelectByMouse(item);
}

void CExListBox::OnLeftUp(wxMouseEvent& event)
{
  event.Skip();
  const int item = VirtualHitTest(event.GetPosition().y);
  // Copied and cleared before SelectByMouse, whose event handlers run at once and may refill the
  // list.
  const int pressed = m_pressed;
  const bool tracking = m_tracking;
  m_pressed = -1;
  m_tracking = false;
  if (!tracking)
    return;
  // Released over a disabled item: the drag ends on the item pressed.
  SelectByMouse(IsItemEnabled(item) ? item : pressed);
}
