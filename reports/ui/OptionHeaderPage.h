// Page 770 "Intestazione": the company data printed on the report's cover
// and footer.
#pragma once

#include "platform/ui/PropertySheet.h"
#include "reports/Report.h"

enum : int {
  IDD_OPTION_HEADER = 770,
  IDC_HEADER_FIRST_NAME = 7103,
  IDC_HEADER_SURNAME = 7104,
  IDC_HEADER_STREET = 7105,
  IDC_HEADER_POSTCODE = 7106,
  IDC_HEADER_CITY = 7108,
  IDC_HEADER_PROVINCE = 7110,
  IDC_HEADER_TELEPHONE = 7112,
  IDC_HEADER_FAX = 7114,
  IDC_HEADER_VAT = 7116,
  IDC_HEADER_TAX_CODE = 7118,
};

class COptionHeaderPage : public CPropertyPage {
public:
  COptionHeaderPage();
  bool OnInitDialog() override;
  void OnOK() override;
  SCompanyRecord m_company;
};

// "&Imposta...": the company record in a sheet, kept in the profile and
// used by the printouts on OK. Answers whether it was changed.
bool EditCompanyRecord(wxWindow* parent);
