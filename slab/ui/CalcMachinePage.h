// The base of every input page of a calculator dialog: a child window
// built from its template, living on the dialog's tab control. Enter and
// Escape never close a page; Enter moves to the next control instead.
//
// Page protocol: SetUnits re-reads the units of the page's unit edit
// boxes, UpdateFromModel (COrvnPage) copies the model into the controls,
// Activate tells the page it became (true) or stopped being (false) the
// current one. Controls write into the model themselves as they lose the
// focus or their selection changes.
#pragma once

#include <wx/panel.h>

#include "platform/ui/Dialog.h"

class CCalcMachineDialog;

class CCalcMachinePage : public wxPanel, public CDlgItemAccess {
public:
  CCalcMachinePage();
  CCalcMachinePage(int templateId, int second);
  ~CCalcMachinePage() override;

  // Builds the page's window and controls from its template as a child of
  // `parent` and runs OnInitDialog; false without template.
  bool CreatePage(wxWindow* parent);

  virtual void Activate(bool active);
  virtual void SetUnits();

  // Template caption, shown on the page's tab.
  std::string GetCaption() const;
  // The calculator dialog the page lives in, or null.
  CCalcMachineDialog* GetCalcDialog() const;
  int GetSecond() const { return m_second; }

  // The Enter key on a page: moves the focus to the next control and
  // selects its text; answers false (the key keeps its own meaning) when
  // the focus is in a grid window.
  bool MoveToNextControl();

protected:
  // Once, when the controls exist.
  virtual bool OnInitDialog() { return true; }
  // Enter and Escape reach a page as OK and Cancel: nothing happens.
  virtual void OnOK() {}
  virtual void OnCancel() {}

private:
  void OnCharHook(wxKeyEvent& event);

  int m_second = -1;
};

// True for a grid window and the windows inside one, which keep Enter.
bool IsGridWindow(const wxWindow* window);
