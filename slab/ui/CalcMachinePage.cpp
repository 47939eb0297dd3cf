/*
 * Builds an input page from its template and handles Enter and Escape ahead of the page's
 * controls. CreatePage makes the window, then the controls, and only then binds the key hook and
 * runs OnInitDialog, so an override finds its controls ready. The key hook passes a plain Enter to
 * MoveToNextControl and leaves both keys to grids.
 */
#include "slab/ui/CalcMachinePage.h"

#include <algorithm>
#include <vector>

#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "platform/ui/DialogTemplate.h"
#include "slab/ui/CalcMachineDialog.h"

CCalcMachinePage::CCalcMachinePage() : CCalcMachinePage(-1, -1) {}

CCalcMachinePage::CCalcMachinePage(int templateId, int second)
    : CDlgItemAccess(this, templateId), m_second(second)
{
}

CCalcMachinePage::~CCalcMachinePage() = default;

bool CCalcMachinePage::CreatePage(wxWindow* parent)
{
  if (!GetTemplate())
    return false;
  if (!wxPanel::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL))
    return false;
  if (!BuildFromTemplate())
    return false;
  Bind(wxEVT_CHAR_HOOK, &CCalcMachinePage::OnCharHook, this);
  OnInitDialog();
  return true;
}

void CCalcMachinePage::Activate(bool) {}

void CCalcMachinePage::SetUnits() {}

std::string CCalcMachinePage::GetCaption() const
{
  const Platform::DialogTemplate* dialog = GetTemplate();
  return dialog ? dialog->caption : std::string();
}

CCalcMachineDialog* CCalcMachinePage::GetCalcDialog() const
{
  // The cast gives null when the page's top-level window is some other kind of dialog.
  return dynamic_cast<CCalcMachineDialog*>(wxGetTopLevelParent(const_cast<CCalcMachinePage*>(this)));
}

// Looks at the window and its parent, so a cell editor inside the grid's window counts too. Base
// classes are searched as well, which finds derived grids; null answers false.
bool IsGridWindow(const wxWindow* window)
{
  // Grids are known by class name, so that a page need not link them.
  for (int level = 0; window && level < 2; ++level, window = window->GetParent())
    for (const wxClassInfo* info = window->GetClassInfo(); info; info = info->GetBaseClass1()) {
      const wxString name = info->GetClassName();
      if (name == "wxGrid" || name == "wxGridWindow" || name == "TGridWnd")
        return true;
    }
  return false;
}

namespace {

// The page's controls in tab order (template order, into group boxes).
void CollectTabStops(wxWindow* parent, std::vector<wxWindow*>& stops)
{
  for (wxWindow* child : parent->GetChildren()) {
    // A hidden or disabled container is skipped with everything inside it.
    if (!child->IsShown() || !child->IsEnabled())
      continue;
    if (child->AcceptsFocusFromKeyboard())
      stops.push_back(child);
    else if (!child->IsTopLevel())
      CollectTabStops(child, stops);
  }
}

} // namespace

bool CCalcMachinePage::MoveToNextControl()
{
  wxWindow* focus = wxWindow::FindFocus();
  if (IsGridWindow(focus))
    return false;
  std::vector<wxWindow*> stops;
  CollectTabStops(this, stops);
  if (stops.empty())
    return true;
  // The focus may sit in a control's inner window.
  auto at = stops.end();
  // Climbs from the focused window until a tab stop is found: from a combo box's inner text field
  // it reaches the combo box.
  for (wxWindow* w = focus; w && w != this && at == stops.end(); w = w->GetParent())
    at = std::find(stops.begin(), stops.end(), w);
  // After the last stop, or when the focus is on none of them, it starts again at the first.
  wxWindow* next = at == stops.end() || at + 1 == stops.end() ? stops.front() : *(at + 1);
  next->SetFocus();
  if (auto* text = dynamic_cast<wxTextCtrl*>(next))
    text->SelectAll();
  else if (auto* combo = dynamic_cast<wxComboBox*>(next))
    combo->SelectAll();
  return true;
}

void CCalcMachinePage::OnCharHook(wxKeyEvent& event)
{
  const int key = event.GetKeyCode();
  // MoveToNextControl comes last because it moves the focus: it must run for a plain Enter only.
  if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !event.HasAnyModifiers() && MoveToNextControl())
    return;
  if (key == WXK_ESCAPE && !IsGridWindow(wxWindow::FindFocus())) {
    // Returning without Skip keeps Escape from reaching the dialog and closing it.
    OnCancel();
    return;
  }
  event.Skip();
}
