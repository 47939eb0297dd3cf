// Dialogs built from templates, modal or modeless, with their controls
// addressed by numeric id. Handlers are bound to control ids; OK and
// Cancel (the buttons, Enter on the default button, Escape, the close
// box) end up in OnOK and OnCancel.
#pragma once

#include <functional>
#include <string>

#include <wx/dialog.h>

#include "platform/core/MessageSink.h"

namespace Platform {
struct DialogTemplate;
struct DlgItem;
} // namespace Platform

// Access to the controls of a dialog or page by id (the dialog's direct
// children, as the template made them).
class CDlgItemAccess {
public:
  wxWindow* GetDlgItem(int id) const;
  template <class T> T* GetDlgItemAs(int id) const { return dynamic_cast<T*>(GetDlgItem(id)); }

  // Text of an edit or combo field, else the control's caption.
  void SetDlgItemText(int id, const std::string& text);
  std::string GetDlgItemText(int id) const;
  // 0 unchecked, 1 checked, 2 indeterminate (three-state check boxes).
  void CheckDlgButton(int id, int check);
  int IsDlgButtonChecked(int id) const;
  // Checks `id` and clears the other radio buttons with ids first..last.
  void CheckRadioButton(int firstId, int lastId, int id);
  void EnableDlgItem(int id, bool enable = true);
  void ShowDlgItem(int id, bool show = true);

  // Clicks of buttons, check boxes, radio buttons and menu commands.
  void BindCommand(int id, std::function<void()> handler);
  // Changes of the text of an edit field or of the selection of a list.
  void BindChange(int id, std::function<void()> handler);
  // The control loses the keyboard focus.
  void BindKillFocus(int id, std::function<void()> handler);

  // Puts a control of the program's own in the place of the template's
  // control `id`: `create` makes it as a child of the given parent from
  // the template item; it takes the old control's place in the layout and
  // the tab order, and the old control is destroyed. Answers the new
  // control, or null when there is no control `id`.
  wxWindow* ReplaceDlgItem(int id,
                           const std::function<wxWindow*(wxWindow*, const Platform::DlgItem&)>& create);

  int GetTemplateId() const { return m_templateId; }
  // The template this window was built from, or null.
  const Platform::DialogTemplate* GetTemplate() const;

protected:
  CDlgItemAccess(wxWindow* self, int templateId) : m_self(self), m_templateId(templateId) {}
  ~CDlgItemAccess() = default;
  // Builds the template's controls into the window; false without template.
  bool BuildFromTemplate();

private:
  wxWindow* m_self;
  int m_templateId;
};

// What modal and modeless dialogs and property sheets share.
class CDialogBase : public wxDialog {
public:
  // Creates the window (see CreateDialogWindow), runs it modally and
  // answers the code given to EndDialog; -1 when it cannot be created.
  // The window lives as long as the object: a second run shows it again
  // as it was left, without a new initialisation (make a new dialog
  // object to start afresh).
  int DoModal();
  // Creates and shows the window modelessly. A modeless dialog is made
  // with new: DestroyWindow deletes it.
  bool Create(wxWindow* parent = nullptr);
  // Ends a modal dialog with `result`; hides a modeless one.
  void EndDialog(int result);
  void DestroyWindow();

  // Sends the command `id` as a click of that button would.
  void SendCommand(int id);

protected:
  explicit CDialogBase(wxWindow* parent);
  // The window, its controls and OnInitDialog.
  bool CreateDialogWindow(wxWindow* parent);

  // Builds the controls once the window exists.
  virtual bool BuildWindow() = 0;
  virtual std::string GetCaption() const = 0;
  // Called once the controls exist, before the window is shown.
  virtual bool OnInitDialog() { return true; }
  virtual void OnOK() { EndDialog(Platform::IDOK); }
  virtual void OnCancel() { EndDialog(Platform::IDCANCEL); }
  // wx window style; resizable dialogs add the sizing border.
  virtual long GetCreateStyle() const { return wxDEFAULT_DIALOG_STYLE; }

private:
  wxWindow* m_parentWnd;
  bool m_inDoModal = false;
  int m_endedEarly = 0; // EndDialog code given before the modal loop ran
  bool m_endRequested = false;
  bool m_buildFailed = false;
};

class CDialog : public CDialogBase, public CDlgItemAccess {
public:
  explicit CDialog(int templateId, wxWindow* parent = nullptr);

protected:
  bool BuildWindow() override;
  std::string GetCaption() const override;
};
