/*
 * Creates dialog windows from registered templates, gives access to their controls by id and runs
 * them modally or modelessly. DoModal and Create both go through CreateDialogWindow, which makes
 * the window, binds the closing commands, lets BuildWindow fill it and then calls OnInitDialog.
 * Escape and the close box are sent on as an IDCANCEL click and so share the button's path.
 * EndDialog acts by state: modal loop running, window still being created, or modeless.
 */
#include "platform/ui/Dialog.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/WinApp.h"

using namespace Platform;

// -- CDlgItemAccess

wxWindow* CDlgItemAccess::GetDlgItem(int id) const
{
  // Only direct children are searched and the first match wins, so an id shared by several
  // controls reaches just the first of them.
  for (wxWindow* child : m_self->GetChildren())
    if (child->GetId() == id)
      return child;
  return nullptr;
}

void CDlgItemAccess::SetDlgItemText(int id, const std::string& text)
{
  wxWindow* window = GetDlgItem(id);
  if (!window)
    return;
  const wxString value = wxString::FromUTF8(text);
  // Both wxTextCtrl and wxComboBox derive from wxTextEntry, so one cast covers edit and combo
  // fields.
  if (auto* entry = dynamic_cast<wxTextEntry*>(window))
    entry->SetValue(value); // tells the change, as a typed text would
  else
    window->SetLabel(value);
}

std::string CDlgItemAccess::GetDlgItemText(int id) const
{
  wxWindow* window = GetDlgItem(id);
  if (!window)
    return {};
  if (auto* entry = dynamic_cast<wxTextEntry*>(window))
    return entry->GetValue().utf8_string();
  return window->GetLabel().utf8_string();
}

void CDlgItemAccess::CheckDlgButton(int id, int check)
{
  wxWindow* window = GetDlgItem(id);
  if (auto* box = dynamic_cast<wxCheckBox*>(window)) {
    // Only a three-state box accepts the undetermined value; on a two-state box a 2 counts as
    // checked.
    if (box->Is3State())
      box->Set3StateValue(check == 2 ? wxCHK_UNDETERMINED : check ? wxCHK_CHECKED : wxCHK_UNCHECKED);
    else
      box->SetValue(check != 0);
  } else if (auto* radio = dynamic_cast<wxRadioButton*>(window)) {
    radio->SetValue(check != 0);
  }
}

int CDlgItemAccess::IsDlgButtonChecked(int id) const
{
  wxWindow* window = GetDlgItem(id);
  // The values of wxCheckBoxState are 0, 1 and 2 in the order CheckDlgButton uses, so the cast
  // needs no table.
  if (auto* box = dynamic_cast<wxCheckBox*>(window))
    return box->Is3State() ? static_cast<int>(box->Get3StateValue()) : box->GetValue() ? 1 : 0;
  if (auto* radio = dynamic_cast<wxRadioButton*>(window))
    return radio->GetValue() ? 1 : 0;
  return 0;
}

void CDlgItemAccess::CheckRadioButton(int firstId, int lastId, int id)
{
  // Ids in the range without a control are passed over, as CheckDlgButton does nothing for them.
  for (int i = firstId; i <= lastId; ++i)
    if (i != id)
      CheckDlgButton(i, 0);
  CheckDlgButton(id, 1);
}

void CDlgItemAccess::EnableDlgItem(int id, bool enable)
{
  if (wxWindow* window = GetDlgItem(id))
    window->Enable(enable);
}

void CDlgItemAccess::ShowDlgItem(int id, bool show)
{
  if (wxWindow* window = GetDlgItem(id))
    window->Show(show);
}

void CDlgItemAccess::BindCommand(int id, std::function<void()> handler)
{
  // The event is not skipped and so ends here: a handler bound later for IDOK runs in place of the
  // dialog's own call to OnOK.
  auto call = [handler](wxCommandEvent&) { handler(); };
  for (const auto& type : {wxEVT_BUTTON, wxEVT_CHECKBOX, wxEVT_RADIOBUTTON, wxEVT_MENU})
    m_self->Bind(type, call, id);
}

void CDlgItemAccess::BindChange(int id, std::function<void()> handler)
{
  auto call = [handler](wxCommandEvent& event) {
    // Skipping lets handlers bound earlier for the same change run as well.
    event.Skip();
    handler();
  };
  for (const auto& type : {wxEVT_TEXT, wxEVT_COMBOBOX, wxEVT_LISTBOX})
    m_self->Bind(type, call, id);
}

void CDlgItemAccess::BindKillFocus(int id, std::function<void()> handler)
{
  // Focus events do not travel up to the parent, so this binds to the control itself. The control
  // must exist already, and a later ReplaceDlgItem destroys the binding along with it.
  if (wxWindow* window = GetDlgItem(id))
    window->Bind(wxEVT_KILL_FOCUS, [handler](wxFocusEvent& event) {
      event.Skip(); // the control needs it too
      handler();
    });
}

wxWindow* CDlgItemAccess::ReplaceDlgItem(int id,
                                         const std::function<wxWindow*(wxWindow*, const DlgItem&)>& create)
{
  wxWindow* old = GetDlgItem(id);
  if (!old)
    return nullptr;
  // Given to `create` when the window has no template or the template lacks the id; it carries
  // nothing but the kind and the id.
  DlgItem fallback;
  fallback.kind = DlgItem::Kind::Custom;
  fallback.id = id;
  const DialogTemplate* dialog = GetTemplate();
  const DlgItem* item = dialog ? FindDlgItem(dialog->body, id) : nullptr;
  wxWindow* replacement = create(m_self, item ? *item : fallback);
  // The old control is still untouched here, so a `create` that answers null changes nothing.
  if (!replacement)
    return nullptr;
  replacement->SetId(id); // created with any id wx takes
  // A minimum size that `create` has set itself is kept; otherwise the template's size carries
  // over.
  if (replacement->GetMinSize() == wxDefaultSize)
    replacement->SetMinSize(old->GetMinSize());
  replacement->SetSize(old->GetRect());
  // Tab position and sizer slot are both found through the old control, so it may be deleted only
  // after these steps.
  replacement->MoveAfterInTabOrder(old);
  if (wxSizer* sizer = old->GetContainingSizer())
    sizer->Replace(old, replacement);
  delete old;
  m_self->Layout();
  return replacement;
}

const DialogTemplate* CDlgItemAccess::GetTemplate() const
{
  return FindDialogTemplate(m_templateId);
}

bool CDlgItemAccess::BuildFromTemplate()
{
  const DialogTemplate* dialog = GetTemplate();
  if (!dialog)
    return false;
  auto* outer = new wxBoxSizer(wxVERTICAL);
  // The horizontal conversion serves all four sides, which keeps the margin even.
  const int margin = m_self->ConvertDialogToPixels(wxSize(5, 5)).x;
  outer->Add(BuildDlgItems(m_self, dialog->body), 1, wxEXPAND | wxALL, margin);
  m_self->SetSizerAndFit(outer);
  // Controls get their places now, before the dialog's initialisation.
  m_self->Layout();
  return true;
}

// -- CDialogBase

CDialogBase::CDialogBase(wxWindow* parent) : m_parentWnd(parent)
{
  SetAffirmativeId(wxID_NONE); // OK and Cancel go through our own handlers
  SetEscapeId(wxID_NONE);
}

bool CDialogBase::CreateDialogWindow(wxWindow* parent)
{
  // The window is built once per object. Later calls answer how that first build ended and do not
  // run OnInitDialog again.
  if (GetHandle())
    return !m_buildFailed;
  if (!parent)
    parent = m_parentWnd ? m_parentWnd : AfxGetMainWnd();
  // A dialog that is itself the main window would otherwise become its own parent.
  if (parent == this)
    parent = nullptr;
  // Two-step creation: the virtual caption and style reach the derived class here, which they
  // could not do from the base constructor.
  if (!wxDialog::Create(parent, wxID_ANY, wxString::FromUTF8(GetCaption()), wxDefaultPosition, wxDefaultSize,
                        GetCreateStyle()))
    return false;
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, IDOK);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, IDCANCEL);
  // Other keys must be skipped, or they would not reach the controls.
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE)
      SendCommand(IDCANCEL);
    else
      event.Skip();
  });
  // Closing does not destroy the window by itself; it goes away only if the IDCANCEL handler ends
  // the dialog.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { SendCommand(IDCANCEL); });
  if (!BuildWindow()) {
    // The object may live on the stack: it keeps an empty window.
    DestroyChildren();
    m_buildFailed = true;
    return false;
  }
  CentreOnParent();
  OnInitDialog();
  return true;
}

int CDialogBase::DoModal()
{
  // EndDialog may be called from OnInitDialog, before a modal loop exists. It then only stores its
  // code, and DoModal answers that code without showing the window. The request is cleared for
  // each run, so an early end does not carry over to the next one.
  m_endRequested = false;
  m_inDoModal = true;
  const bool created = CreateDialogWindow(nullptr);
  m_inDoModal = false;
  if (!created)
    return -1;
  if (m_endRequested) // ended by its own initialisation
    return m_endedEarly;
  return ShowModal();
}

bool CDialogBase::Create(wxWindow* parent)
{
  if (!CreateDialogWindow(parent))
    return false;
  Show();
  return true;
}

void CDialogBase::EndDialog(int result)
{
  if (IsModal()) {
    EndModal(result);
  } else if (m_inDoModal) {
    m_endRequested = true;
    m_endedEarly = result;
  } else {
    SetReturnCode(result);
    Hide();
  }
}

void CDialogBase::DestroyWindow()
{
  // The modal loop has to end first, so that DoModal can return. Destroy then deletes the object,
  // which must therefore have been made with new.
  if (IsModal())
    EndModal(IDCANCEL);
  wxDialog::Destroy();
}

void CDialogBase::SendCommand(int id)
{
  // Handled at once, before SendCommand returns, and it works without a button of that id. The
  // event's object is the dialog, not a button.
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(this);
  ProcessWindowEvent(event);
}

// -- CDialog

CDialog::CDialog(int templateId, wxWindow* parent) : CDialogBase(parent), CDlgItemAccess(this, templateId) {}

bool CDialog::BuildWindow()
{
  return BuildFromTemplate();
}

std::string CDialog::GetCaption() const
{
  const DialogTemplate* dialog = GetTemplate();
  return dialog ? dialog->caption : std::string();
}
