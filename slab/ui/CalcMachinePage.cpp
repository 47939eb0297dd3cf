#include "slab/ui/CalcMachinePage.h"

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
  Hide();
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
  return dynamic_cast<CCalcMachineDialog*>(wxGetTopLevelParent(const_cast<CCalcMachinePage*>(this)));
}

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

bool CCalcMachinePage::MoveToNextControl()
{
  wxWindow* focus = wxWindow::FindFocus();
  if (IsGridWindow(focus))
    return false;
  if (!focus || !IsDescendant(focus))
    SetFocus();
  else
    focus->Navigate(wxNavigationKeyEvent::IsForward);
  wxWindow* next = wxWindow::FindFocus();
  if (auto* text = dynamic_cast<wxTextCtrl*>(next))
    text->SelectAll();
  else if (auto* combo = dynamic_cast<wxComboBox*>(next))
    combo->SelectAll();
  return true;
}

void CCalcMachinePage::OnCharHook(wxKeyEvent& event)
{
  const int key = event.GetKeyCode();
  if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !event.HasAnyModifiers() && MoveToNextControl())
    return;
  if (key == WXK_ESCAPE && !IsGridWindow(wxWindow::FindFocus())) {
    OnCancel();
    return;
  }
  event.Skip();
}
