// Property sheets: a dialog with a tab control of pages, each page built
// from its own template, and the buttons OK, Cancel and Apply. A page is
// initialised when it is first shown; it is told when it becomes active
// and may refuse to be left (OnKillActive) while its values are wrong.
#pragma once

#include <memory>
#include <vector>

#include <wx/panel.h>

#include "platform/ui/Dialog.h"

class wxBookCtrlEvent;
class wxNotebook;
class CPropertySheet;

namespace Platform {
// Ids of the sheet's own windows.
enum : int { IDHELP = 9, AFX_IDC_TAB_CONTROL = 0x3020, ID_APPLY_NOW = 0x3021 };
// Buttons of a sheet in wizard mode; Finish is also the modal result.
enum : int { ID_WIZBACK = 0x3023, ID_WIZNEXT = 0x3024, ID_WIZFINISH = 0x3025 };
// Which wizard buttons are enabled (SetWizardButtons).
enum : int { PSWIZB_BACK = 1, PSWIZB_NEXT = 2, PSWIZB_FINISH = 4 };
} // namespace Platform

class CPropertyPage : public wxPanel, public CDlgItemAccess {
public:
  // The tab shows `caption`, or the template's caption when it is empty.
  explicit CPropertyPage(int templateId, const std::string& caption = {});

  CPropertySheet* GetSheet() const { return m_sheet; }
  const std::string& GetCaption() const { return m_caption; }
  bool IsInitialised() const { return m_initialised; }
  // Marks the page as changed: the sheet enables Apply.
  void SetModified(bool changed = true);
  bool IsModified() const { return m_modified; }

  // Once, when the page is first shown; its controls exist.
  virtual bool OnInitDialog() { return true; }
  // The page becomes the active one; false keeps the previous page.
  virtual bool OnSetActive() { return true; }
  // The page is left (another page, OK or Apply); false keeps it.
  virtual bool OnKillActive() { return true; }
  virtual void OnOK() {}
  virtual void OnCancel() {}
  // OK or Apply: takes the values; false keeps the sheet open.
  virtual bool OnApply()
  {
    OnOK();
    return true;
  }
  // Wizard mode: Back and Next answer 0 to move one page, -1 to stay.
  virtual int OnWizardBack() { return 0; }
  virtual int OnWizardNext() { return 0; }
  // Finish: false keeps the wizard open. By default the page is left as
  // for another page, so its values are read back.
  virtual bool OnWizardFinish() { return OnKillActive(); }

private:
  friend class CPropertySheet;
  void EnsureInitialised();

  CPropertySheet* m_sheet = nullptr;
  std::string m_caption;
  bool m_initialised = false;
  bool m_modified = false;
};

class CPropertySheet : public CDialogBase {
public:
  explicit CPropertySheet(const std::string& caption, wxWindow* parent = nullptr, int selectPage = 0);
  ~CPropertySheet() override;

  // Adds a page, owned by the sheet. Pages are added before the sheet's
  // window is created.
  CPropertyPage* AddPage(std::unique_ptr<CPropertyPage> page);
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  CPropertyPage* GetPage(int index) const;
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const;
  // Activates a page, as clicking its tab would; false when refused.
  bool SetActivePage(int index);
  wxNotebook* GetTabControl() const { return m_tabs; }

  // Applies the pages now (the Apply button).
  bool Apply();
  // A sheet without the Apply button; before its window is created.
  void RemoveApplyButton() { m_withApply = false; }
  void UpdateApplyButton();

  // Runs as a wizard: the pages follow each other by Back and Next (the
  // tabs only show where one is) and Finish ends with ID_WIZFINISH.
  // Before the sheet's window is created.
  void SetWizardMode() { m_wizard = true; }
  bool IsWizardMode() const { return m_wizard; }
  // Enables the wizard buttons named by PSWIZB_* bits; a page calls it
  // while it becomes active, so the change is posted.
  void SetWizardButtons(int flags);
  // The buttons enabled now (PSWIZB_* bits; Finish shows in place of Next).
  int GetWizardButtons() const;
  // As a click of the button: false when the page refused.
  bool PressWizardButton(int id);

protected:
  bool BuildWindow() override;
  std::string GetCaption() const override { return m_caption; }
  void OnOK() override;
  void OnCancel() override;

private:
  bool ApplyPages(bool onlyModified);
  // Leaves page `from` for page `to` when both agree.
  bool CanChangePage(int from, int to);
  void OnPageChanging(wxBookCtrlEvent& event);

  std::string m_caption;
  int m_startPage;
  wxNotebook* m_tabs = nullptr;
  wxWindow* m_apply = nullptr;
  bool m_withApply = true;
  bool m_wizard = false;
  bool m_wizardMoving = false; // the selection changes by Back or Next
  wxWindow* m_back = nullptr;
  wxWindow* m_next = nullptr;
  wxWindow* m_finish = nullptr;
  std::vector<CPropertyPage*> m_pages;                 // in tab order
  std::vector<std::unique_ptr<CPropertyPage>> m_owned; // until the window takes them
};
