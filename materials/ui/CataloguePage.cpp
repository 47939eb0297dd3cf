#include "materials/ui/CataloguePage.h"

#include <wx/textctrl.h>

#include "foundation/NumString.h"
#include "foundation/NumberText.h"
#include "materials/Catalogue.h"

namespace {

ConcreteRuleSource g_ruleSource = nullptr;

} // namespace

CCataloguePage::CCataloguePage(int templateId, int index) : CDlgItemAccess(this, templateId), m_index(index) {}

CCataloguePage::~CCataloguePage() = default;

bool CCataloguePage::CreatePage(TCatElement*, int, wxWindow* parent)
{
  if (!wxPanel::Create(parent, wxID_ANY))
    return false;
  if (!BuildFromTemplate())
    return false;
  Bind(wxEVT_CHAR_HOOK, &CCataloguePage::OnCharHook, this);
  return OnInitDialog();
}

// Enter in a page moves on to the next field instead of ending the dialog.
void CCataloguePage::OnCharHook(wxKeyEvent& event)
{
  if (event.GetKeyCode() != WXK_RETURN && event.GetKeyCode() != WXK_NUMPAD_ENTER) {
    event.Skip();
    return;
  }
  wxWindow* focus = wxWindow::FindFocus();
  if (!focus || !IsDescendant(focus)) {
    event.Skip();
    return;
  }
  focus->Navigate(wxNavigationKeyEvent::IsForward);
  if (auto* text = dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus()))
    text->SelectAll();
}

CElementCatalogue* CCataloguePage::GetDialogCatalogue(CElementCatalogue& catalogue) const
{
  for (wxWindow* w = GetParent(); w; w = w->GetParent())
    if (auto* host = dynamic_cast<ICatalogueHost*>(w))
      if (CElementCatalogue* working = host->GetWorkingCatalogue(catalogue))
        return working;
  return &catalogue;
}

void SetConcreteRuleSource(ConcreteRuleSource source)
{
  g_ruleSource = source;
}

const IConcreteMaterialRule* GetActiveConcreteRule()
{
  return g_ruleSource ? g_ruleSource() : nullptr;
}

std::string FormatPageNumber(double value)
{
  std::string out;
  CNumString(value).FormatDoubleExact(out);
  return out;
}

bool ReadPageNumber(const std::string& text, double& value)
{
  return ReadFieldNumber(text, value);
}
