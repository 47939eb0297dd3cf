// The program's main window: the slab dialog with the application's shell
// around it (title, about box, context menus of the program's windows, the
// question before the program closes), and the about box.
#pragma once

#include <memory>

#include <wx/weakref.h>

#include "platform/ui/Dialog.h"
#include "slab/ui/OrvnCalcMachine.h"

class wxEventFilter;

enum : int {
  IDD_ABOUTBOX = 100,
  IDR_MAINFRAME = 128, // the program's icon
  IDC_ABOUT_VERSION = 1053,
  IDM_ABOUTBOX = 16,          // the about entry of the dialog's popup menu
  IDM_SECTION_CATALOGUE = 32, // the section catalogue entry of the same menu
};

class CAboutDlg : public CDialog {
public:
  explicit CAboutDlg(wxWindow* parent = nullptr);

protected:
  bool OnInitDialog() override;
};

class CMirandelDlg : public COrvn_CalcMachine {
public:
  explicit CMirandelDlg(wxWindow* parent = nullptr);
  ~CMirandelDlg() override;

  // The drawing view that was activated last (given the focus, or its frame
  // activated), which UM_GETACTIVEVIEW answers; null when none is left.
  wxWindow* GetActiveView() const { return m_activeView.get(); }

  // "Save this model?": Yes saves and lets the dialog close only once the
  // file is written; No lets it close; Cancel keeps it open.
  bool AskSave() override;

  // The dialog's own popup menu (its background): the section catalogue
  // and "&About Mirandel...".
  void ShowSystemMenu(const wxPoint& screen);
  void OnSysCommand(int id);
  // The catalogue dialog on the program's steel and plain sections; OK
  // keeps the edits.
  void OpenSectionCatalogue();

protected:
  bool OnInitDialog() override;
  // The main window can be minimised and maximised.
  long GetCreateStyle() const override
  {
    return COrvn_CalcMachine::GetCreateStyle() | wxMINIMIZE_BOX | wxMAXIMIZE_BOX;
  }

private:
  wxWeakRef<wxWindow> m_activeView;
  std::unique_ptr<wxEventFilter> m_viewWatch;
};

// The text of the about entry (string 101).
constexpr const char* kAboutMenuText = "&About Mirandel...";
constexpr const char* kSectionCatalogueMenuText = "&Catalogo sezioni...";
