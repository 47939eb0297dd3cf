#include "foundation/ui/DlgKeyControl.h"

#include <vector>

#include <wx/textentry.h>

CDlgKeyControl::CDlgKeyControl(int templateId, wxWindow* parent)
    : CDialog(templateId, parent), m_keyFlags(DefaultKeyFlags())
{
}

int& CDlgKeyControl::DefaultKeyFlags()
{
  static int flags = keyEscape | keyEnter;
  return flags;
}

void CDlgKeyControl::GetEnterExceptions(const int*& ids, int& count)
{
  ids = nullptr;
  count = 0;
}

namespace {

// The dialog's controls that the focus can go to, in tab order.
std::vector<wxWindow*> TabItems(wxWindow* dialog)
{
  std::vector<wxWindow*> items;
  for (wxWindow* child : dialog->GetChildren())
    if (child->IsShown() && child->IsEnabled() && child->CanAcceptFocus())
      items.push_back(child);
  return items;
}

// The dialog's control that holds the focus (or holds the window that does).
wxWindow* FocusedControl(wxWindow* dialog)
{
  wxWindow* focus = wxWindow::FindFocus();
  while (focus && focus->GetParent() != dialog)
    focus = focus->GetParent();
  return focus;
}

} // namespace

bool CDlgKeyControl::PreTranslateKey(int keyCode)
{
  if ((m_keyFlags & keyEnter) && (keyCode == WXK_RETURN || keyCode == WXK_NUMPAD_ENTER)) {
    const int* ids = nullptr;
    int count = 0;
    GetEnterExceptions(ids, count);
    wxWindow* focused = FocusedControl(this);
    for (int i = 0; focused && i < count; ++i)
      if (ids[i] == focused->GetId())
        return false;
    const std::vector<wxWindow*> items = TabItems(this);
    if (items.empty())
      return false;
    size_t at = items.size() - 1; // before the first when nothing has the focus
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] == focused)
        at = i;
    const auto next = [&items](size_t i) { return (i + 1) % items.size(); };
    size_t candidate = next(at);
    // Entries passed once are not compared again; a control equal to the
    // entry being compared gives way to the one after it.
    for (int entry = 0, guard = 0; entry < count && guard <= int(items.size()) * (count + 1); ++guard) {
      if (items[candidate]->GetId() == ids[entry])
        candidate = next(candidate);
      else
        ++entry;
    }
    wxWindow* target = items[candidate];
    target->SetFocus();
    if (auto* text = dynamic_cast<wxTextEntry*>(target))
      text->SelectAll();
    return true;
  }
  return (m_keyFlags & keyEscape) && keyCode == WXK_ESCAPE;
}

bool CDlgKeyControl::TryBefore(wxEvent& event)
{
  if (event.GetEventType() == wxEVT_CHAR_HOOK &&
      PreTranslateKey(static_cast<wxKeyEvent&>(event).GetKeyCode()))
    return true;
  return CDialog::TryBefore(event);
}
