/*
 * Builds property pages and moves numbers between their controls and the caller. A factory
 * registered per runtime class makes the page object, and CreatePage then gives it a window and
 * controls. Both field helpers remember the text they last showed, so Show must run before Read
 * can tell an edit from an untouched field. The factory table and the concrete rule source are
 * shared by the whole program.
 */
#include "materials/ui/CataloguePage.h"

#include <charconv>
#include <limits>
#include <map>

#include <wx/textctrl.h>

#include "foundation/NumString.h"
#include "foundation/NumberText.h"
#include "foundation/ui/UnitEdit.h"
#include "materials/Catalogue.h"
#include "platform/core/MessageSink.h"

namespace {

ConcreteRuleSource g_ruleSource = nullptr;

std::map<const CRuntimeClass*, CataloguePageFactory>& PageFactories()
{
  // Constructed on the first call, so a page class may register during static initialisation of
  // another file.
  static std::map<const CRuntimeClass*, CataloguePageFactory> factories;
  return factories;
}

} // namespace

CCataloguePage::CCataloguePage(int templateId, int index) : CDlgItemAccess(this, templateId), m_index(index) {}

CCataloguePage::~CCataloguePage() = default;

// The id passed here is ignored: the template is the one given to the constructor. OnInitDialog
// runs last because it needs the built controls.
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
  // Focus is queried again because Navigate has moved it; selecting the text lets typing replace
  // the old value.
  if (auto* text = dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus()))
    text->SelectAll();
}

// A host that answers null does not end the search; outer parents are still asked.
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

// Registering a class again replaces its factory.
void RegisterCataloguePageClass(const CRuntimeClass* cls, CataloguePageFactory make)
{
  if (cls && make)
    PageFactories()[cls] = make;
}

CCataloguePage* CreateCataloguePage(const CRuntimeClass* cls, int index)
{
  const auto found = PageFactories().find(cls);
  return found == PageFactories().end() ? nullptr : found->second(index);
}

void TPageUnitField::Show(double value)
{
  if (!m_edit)
    return;
  m_edit->SetValue(value);
  m_shown = m_edit->wxTextCtrl::GetValue().utf8_string();
}

double TPageUnitField::Read(double current)
{
  if (!m_edit || m_edit->wxTextCtrl::GetValue().utf8_string() == m_shown)
    return current;
  m_edit->ApplyText();
  // The applied text now counts as shown, so a second Read without further typing returns its
  // `current`.
  m_shown = m_edit->wxTextCtrl::GetValue().utf8_string();
  return m_edit->GetValue();
}

void ShowPageError(const char* text)
{
  Platform::ShowMessage(text, Platform::MB_OK | Platform::MB_ICONERROR);
}

void TPageNumberField::Show(CDlgItemAccess& page, double value)
{
  char text[32];
  // Ten digits need at most 17 characters, as in -1.234567891e-308, so the buffer cannot overflow.
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 10).ptr;
  m_shown.assign(text, end);
  page.SetDlgItemText(m_id, m_shown);
}

double TPageNumberField::Read(const CDlgItemAccess& page, double current) const
{
  const std::string text = page.GetDlgItemText(m_id);
  // An untouched 1/3 shows 0.3333333333 but keeps its full precision.
  if (text == m_shown)
    return current;
  double value = 0;
  return ReadPageNumber(text, value) ? value : std::numeric_limits<double>::quiet_NaN();
}
