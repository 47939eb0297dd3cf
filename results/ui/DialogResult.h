// The dialog "Risultati": for beams and for plates the drawing type and
// the result quantity group, and on an embedded page the component and
// its options. Pages are made by the key that the chosen group registers
// for the chosen drawing type, so a new group brings its own page.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/panel.h>

#include "foundation/ui/DlgKeyControl.h"

class CExListBox;
class CFemViewSetting;
class TBeamValue;
class TElemValueGroup;
class TPlateValue;
class wxNotebook;

// The base of the pages: a child window built from its template.
class CDialogResultPage : public wxPanel, public CDlgItemAccess {
public:
  explicit CDialogResultPage(int templateId = -1);
  ~CDialogResultPage() override;

  // Builds the window and its controls as a child of `parent` and runs
  // OnInitDialog; false without template.
  bool CreatePage(wxWindow* parent);
  // Reads the controls and stores the page's options; the dialog calls it
  // before it drops the page.
  virtual void OnOK() {}
  virtual bool OnInitDialog() { return true; }

  CFemViewSetting* m_settings = nullptr;
};

class CResultBeamPage : public CDialogResultPage {
public:
  using CDialogResultPage::CDialogResultPage;
  virtual TBeamValue* GetSelectedValue() { return m_value; }
  TBeamValue* m_value = nullptr;
};

class CResultPlatePage : public CDialogResultPage {
public:
  using CDialogResultPage::CDialogResultPage;
  virtual TPlateValue* GetSelectedValue() { return m_value; }
  virtual void SetSelectedValue(TPlateValue* value) { m_value = value; }
  int m_group = -1;
  TPlateValue* m_value = nullptr;
};

// Page classes by their key (the class name the groups register).
using TResultPageFactory = std::function<CDialogResultPage*()>;
void RegisterResultPage(const std::string& key, TResultPageFactory factory);
// A new page of the class registered under `key`, or null.
CDialogResultPage* CreateResultPage(const std::string& key);

// The group at an index of the program-wide registry; null for -1 or an
// index beyond it.
TElemValueGroup* GetElemValueGroup(int index);

class CDialogResult : public CDlgKeyControl {
public:
  explicit CDialogResult(CFemViewSetting* settings, wxWindow* parent = nullptr);
  // Without settings: both tabs are shown.
  CDialogResult(TBeamValue* beam, TPlateValue* plate, int drawingType, wxWindow* parent = nullptr);
  ~CDialogResult() override;

  // The tab kind of the last dialog closed with OK (1 beams, 2 plates).
  static int& LastTab();

  CFemViewSetting* m_settings;
  TBeamValue* m_beamValue;
  TPlateValue* m_plateValue;
  int m_drawingType;
  int m_currentGroup = -1;
  int m_currentTab;

  CResultBeamPage* GetBeamPage() const { return m_beamPage.get(); }
  CResultPlatePage* GetPlatePage() const { return m_platePage.get(); }
  CExListBox* GetTypeList() const { return m_typeList; }
  CExListBox* GetGroupList() const { return m_groupList; }
  wxNotebook* GetTabs() const { return m_tabs; }
  const std::vector<int>& GetTabKinds() const { return m_tabKinds; }
  const std::vector<int>& GetGroupIndices() const { return m_groupIndices; }

  void FillLists();
  void UpdatePage();
  void OnSelChangeTab();

protected:
  bool OnInitDialog() override;
  void OnOK() override;

private:
  void DropPages();

  std::unique_ptr<CResultBeamPage> m_beamPage;
  std::unique_ptr<CResultPlatePage> m_platePage;
  // The element kind of each tab (1 beams, 2 plates), in tab order.
  std::vector<int> m_tabKinds;
  std::vector<int> m_groupIndices;
  CExListBox* m_typeList = nullptr;
  CExListBox* m_groupList = nullptr;
  wxNotebook* m_tabs = nullptr;
};
