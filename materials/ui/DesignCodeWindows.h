// The windows of the design codes: the load-combination sheet with the
// pages a code supplies, and the calculation-report wizard with its two
// standard pages (page options and chapters) and the code's own pages.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/ui/ResizeDialog.h"
#include "materials/ReferenceRule.h"
#include "platform/ui/PropertySheet.h"

class TReportBuilder;
class TReportBuilderData;

// Dialog templates and controls of the report wizard's standard pages.
enum : int {
  IDD_REPORT_PAGE1 = 626,
  IDD_REPORT_PAGE2 = 627,
  IDC_REPORT_COMPANY = 6079,
  IDC_REPORT_PAGE_NUMBERS = 6080,
  IDC_REPORT_TITLE_BOX = 6081,
  IDC_REPORT_TITLE_BLOCK = 6082,
  IDC_REPORT_TITLE = 6083,
  IDC_REPORT_FOOTER = 6089,
  IDC_REPORT_DESCRIPTION = 6099,
  IDC_REPORT_REFERENCE = 6100,
  IDC_REPORT_INTRODUCTION = 6084,
  IDC_REPORT_ASSUMPTIONS = 6090,
  IDC_REPORT_STANDARDS = 6091,
  IDC_REPORT_MATERIALS = 6092,
  IDC_REPORT_PROPERTIES = 6094,
  IDC_REPORT_MEMBERS = 6093,
  IDC_REPORT_GROUPS = 6095,
  IDC_REPORT_UNITS = 6096,
  IDC_REPORT_LOADS = 6098,
  IDC_REPORT_CRITERIA = 6099,
  IDC_REPORT_SKIP_UNCHECKED = 6100,
};

// A page of the load-combination sheet; the flags say what the sheet was
// opened for.
class CCombiManagerPage : public CPropertyPage {
public:
  explicit CCombiManagerPage(int templateId, const std::string& caption = {}) : CPropertyPage(templateId, caption) {}
  int m_flags = 0;
};

// "Combinazione di carichi": resizable, without Apply.
class CCombinationSheet : public CResizePropertySheet {
public:
  explicit CCombinationSheet(wxWindow* parent = nullptr);
};

class CReportWizard;

// A page of the report wizard: it knows the options and its place.
class CReportPage : public CPropertyPage {
public:
  explicit CReportPage(int templateId) : CPropertyPage(templateId) {}
  // First page Next only; last page Back and Finish; others Back and Next.
  bool OnSetActive() override;
  // Next and Finish take the page's values into the options.
  int OnWizardNext() override;
  bool OnWizardFinish() override;

  TReportBuilderData* m_options = nullptr;
  int m_pageNumber = -1;

protected:
  virtual void StoreValues() {}
};

// Page options, cover title and footer.
class CReportPage1 : public CReportPage {
public:
  CReportPage1();
  bool OnInitDialog() override;

protected:
  void StoreValues() override;

private:
  void UpdateControlStates();
};

// The chapters of the report.
class CReportPage2 : public CReportPage {
public:
  CReportPage2();
  bool OnInitDialog() override;

protected:
  void StoreValues() override;
};

// "Relazione di calcolo", in wizard mode. The builder adds its pages, or
// the two standard pages are added; the wizard owns every page.
class CReportWizard : public CPropertySheet {
public:
  CReportWizard(TReportBuilderData& options, TReportBuilder* builder, wxWindow* parent = nullptr);
  // Appends a page, numbered by its place, on the wizard's options.
  CReportPage* AddReportPage(std::unique_ptr<CReportPage> page);
  int GetReportPageCount() const { return static_cast<int>(m_reportPages.size()); }
  CReportPage* GetReportPage(int i) const { return m_reportPages.at(static_cast<size_t>(i)); }

private:
  std::vector<CReportPage*> m_reportPages;
  TReportBuilderData& m_options;
};

// Shows the design codes' sheet and wizard; installed by
// RegisterDesignCodeWindows.
class TDesignCodeWindows : public IDesignCodeWindows {
public:
  int RunCombinationSheet(std::vector<CCombiManagerPage*>& pages, int pageFlags) override;
  int RunReportWizard(TReportBuilderData& options, TReportBuilder& builder,
                      std::vector<CReportPage*>& pages) override;
};

// Makes the design codes show their windows (start-up).
void RegisterDesignCodeWindows();
