// The calculator dialog framework: a resizable dialog with a column of
// input pages on a tab control, a picture area on the right where the
// report control and the graph windows take turns, and a row of command
// buttons at the bottom. A calculator derives its main dialog from
// CCalcMachineDialog, registers its page classes before the dialog's
// initialisation and overrides the virtual operations.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/notebook.h>

#include "foundation/ui/ResizeDialog.h"

class CCalcMachinePage;
class CCalcMachineReport;
class wxSizer;

enum : int {
  IDD_CALC_MACHINE = 611,
  IDI_CALC_MACHINE = 651, // the dialog's icon
  IDC_CALC_REPORT = 6001,
  IDC_CALC_PICTURE = 6002,
  IDC_CALC_USER1 = 6086,
  IDC_CALC_USER2 = 6087,
  IDC_CALC_USER3 = 6088,
  IDC_CALC_USERCOMBO = 6078,
  IDC_CALC_USERGROUP = 6260,
  IDC_CALC_USERLABEL = 6261,
  IDC_CALC_TABAREA = 7117,
  IDC_CALC_TAB = 4096,
  ID_CALC_HELP = 57670,
  ID_CALC_PAGE_FIRST = 43024, // the tab menu: page (id - 43024)
  ID_CALC_PAGE_LAST = 43036,
};

// wx menus take item ids below 0x7FFF: the page commands travel with
// their top bit cleared.
constexpr int CalcPageMenuId(int index)
{
  return (ID_CALC_PAGE_FIRST + index) & 0x7FFF;
}

// The tab control that owns the pages; the pages are its children.
class CCalcMachineTabWnd : public wxNotebook {
public:
  CCalcMachineTabWnd(wxWindow* parent, const wxRect& rect, int id);
  ~CCalcMachineTabWnd() override;

  using wxNotebook::AddPage;
  // Appends a tab with the caption for a page made as a child of this
  // control. The first page is shown, the others stay hidden.
  void AddPage(CCalcMachinePage* page, const std::string& caption);
  // Tells the current page it is left, shows page i and tells it.
  void SelectPage(int index);
  CCalcMachinePage* GetCalcPage(int index) const;
  int GetCalcPageCount() const { return static_cast<int>(m_pages.size()); }
  int GetCurrentIndex() const { return m_current; }
  // The size the control needs to show its largest page (at least its
  // present size).
  wxSize GetMaxPageSize() const;
  void RemoveAllPages();

  // The tab menu: one checked-or-not item per page, shown through the
  // main window's popup-menu request. Nothing with a single page. Answers
  // whether a menu was asked for.
  bool ShowTabMenu(const wxPoint& screen);

private:
  void OnPageChanged(wxBookCtrlEvent& event);
  void OnPageCommand(wxCommandEvent& event);

  std::vector<CCalcMachinePage*> m_pages; // children, in tab order
  int m_current = -1;
  bool m_selecting = false;
};

// Makes a page object of a registered page class.
using CalcPageFactory = std::function<std::unique_ptr<CCalcMachinePage>()>;

// The report object a dialog owns, by the profile's "Report"/"Type" (0
// rich-text control, other values the text control). Without a factory
// the report is the framework's plain back end.
using CalcReportFactory = std::function<std::unique_ptr<CCalcMachineReport>(int type)>;
void SetCalcReportFactory(CalcReportFactory factory);
// The report control window over `rect` of the dialog, for the report
// object. Without a factory the window is a read-only text control.
using CalcReportWindowFactory =
    std::function<wxWindow*(CCalcMachineReport& report, wxWindow* parent, const wxRect& rect, int id)>;
void SetCalcReportWindowFactory(CalcReportWindowFactory factory);

class CCalcMachineDialog : public CResizeDialog {
public:
  explicit CCalcMachineDialog(wxWindow* parent = nullptr);
  ~CCalcMachineDialog() override;

  void AddPageClass(CalcPageFactory factory) { m_pageClasses.push_back(std::move(factory)); }
  CCalcMachinePage* GetPage(int index) const;
  int GetPageCount() const;
  CCalcMachineTabWnd* GetTabWnd() const { return m_tabs; }
  CCalcMachineReport* GetReport() const { return m_report.get(); }
  wxWindow* GetReportWindow() const { return m_reportWnd; }
  const std::string& GetTitleText() const { return m_titleText; }

  virtual bool AskSave();
  virtual void OpenDocument() {}
  virtual void SaveDocument() {}
  virtual int GetModified() const { return m_modified; }
  virtual void SetModified(int modified) { m_modified = modified; }
  virtual bool SetTitleText(const std::string& text);
  // The window that renders a picture key of the report, or null.
  virtual wxWindow* GetPictureWindow(const std::string& key);
  virtual void* GetPictureObject(const std::string&) { return nullptr; }
  virtual bool PrepareHook() { return true; }
  virtual bool CreateReportControl();
  virtual bool CreateGraphWindows() { return true; }
  virtual bool CreateExtraWindows() { return true; }
  virtual bool SetCommandCaptions();
  virtual bool FitToPages();
  virtual void ResizeLayout(const wxRect& rect);

  // The Help button: the installed help's contents page, or a message
  // that there is none.
  void OnHelp();

  int m_showHelpButton = 0;
  int m_showDocumentButtons = 0;
  int m_showUnitsButton = 0;

protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  // Optional windows of a derived dialog, owned: the section picture and
  // an auxiliary graph window.
  wxWindow* m_sectionWnd = nullptr;
  wxWindow* m_auxGraphWnd = nullptr;

private:
  void SizeReportWindow();

  std::string m_titleText;
  std::vector<CalcPageFactory> m_pageClasses;
  CCalcMachineTabWnd* m_tabs = nullptr;
  std::unique_ptr<CCalcMachineReport> m_report;
  wxWindow* m_reportWnd = nullptr;
  std::unique_ptr<wxSizer> m_templateSizer; // laid out the template, then retired
  int m_modified = 0;
};

// The help file the Help button opens: "<program folder>/help/index.html".
std::string CalcMachineHelpPath();
