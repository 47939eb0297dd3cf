/*
 * Lets the user edit the company record in a property sheet of one page. One table ties each edit
 * control to a record member, and both directions of the transfer loop over it: into the controls
 * when the page opens, back into the page's copy on OK. The caller fills that copy before the
 * sheet runs and stores it only after OK, so a cancelled sheet leaves the stored record alone.
 */
#include "reports/ui/OptionHeaderPage.h"

#include "platform/ui/DialogTemplate.h"

namespace {

struct SField {
  int id;
  std::string SCompanyRecord::*value;
};

// An edit control in the template but not in this table would open empty and lose what is typed
// into it.
const SField kFields[] = {
    {IDC_HEADER_FIRST_NAME, &SCompanyRecord::firstName},
    {IDC_HEADER_SURNAME, &SCompanyRecord::surname},
    {IDC_HEADER_STREET, &SCompanyRecord::street},
    {IDC_HEADER_POSTCODE, &SCompanyRecord::postcode},
    {IDC_HEADER_CITY, &SCompanyRecord::city},
    {IDC_HEADER_PROVINCE, &SCompanyRecord::province},
    {IDC_HEADER_TELEPHONE, &SCompanyRecord::telephone},
    {IDC_HEADER_FAX, &SCompanyRecord::fax},
    {IDC_HEADER_VAT, &SCompanyRecord::vat},
    {IDC_HEADER_TAX_CODE, &SCompanyRecord::taxCode},
};

int RegisterTemplate()
{
  // The initialiser of a local static runs once, so the template is registered on the first call
  // however many pages are made.
  static const bool registered = [] {
    using namespace Platform;
    RegisterDialogTemplate(
        {IDD_OPTION_HEADER, "Intestazione",
         Column({Group(IDC_STATIC, "Dati",
                       {Grid(4, {Text(IDC_STATIC, "&Nome"),    Edit(IDC_HEADER_FIRST_NAME).Size(90),
                                 Text(IDC_STATIC, "&Cognome"), Edit(IDC_HEADER_SURNAME).Size(90),
                                 Text(IDC_STATIC, "&via"),     Edit(IDC_HEADER_STREET).Size(90),
                                 Text(IDC_STATIC, "C&AP"),     Edit(IDC_HEADER_POSTCODE).Size(90),
                                 Text(IDC_STATIC, "Cit&tà"),   Edit(IDC_HEADER_CITY).Size(90),
                                 Text(IDC_STATIC, "&Prov."),   Edit(IDC_HEADER_PROVINCE).Size(90),
                                 Text(IDC_STATIC, "t&el."),    Edit(IDC_HEADER_TELEPHONE).Size(90),
                                 Text(IDC_STATIC, "fa&x."),    Edit(IDC_HEADER_FAX).Size(90),
                                 Text(IDC_STATIC, "P.&I."),    Edit(IDC_HEADER_VAT).Size(90),
                                 Text(IDC_STATIC, "C.&F."),    Edit(IDC_HEADER_TAX_CODE).Size(90)})})
                     .Expand()})});
    return true;
  }();
  (void)registered;
  return IDD_OPTION_HEADER;
}

} // namespace

COptionHeaderPage::COptionHeaderPage() : CPropertyPage(RegisterTemplate()) {}

bool COptionHeaderPage::OnInitDialog()
{
  for (const SField& field : kFields)
    SetDlgItemText(field.id, m_company.*field.value);
  return true;
}

void COptionHeaderPage::OnOK()
{
  for (const SField& field : kFields)
    m_company.*field.value = GetDlgItemText(field.id);
}

bool EditCompanyRecord(wxWindow* parent)
{
  CPropertySheet sheet("Intestazione", parent);
  auto* page = static_cast<COptionHeaderPage*>(sheet.AddPage(std::make_unique<COptionHeaderPage>()));
  // Done before DoModal, since OnInitDialog reads this copy; with no stored record the fields
  // start from a default one.
  if (const SCompanyRecord* company = GetCompanyRecord())
    page->m_company = *company;
  if (sheet.DoModal() != Platform::IDOK)
    return false;
  SetCompanyRecord(&page->m_company);
  SaveCompanyRecord(page->m_company);
  // OK counts as a change even when no text differs.
  return true;
}
