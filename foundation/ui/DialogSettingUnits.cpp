/*
 * Lets the user choose a unit and edit a rotation of units. The starting unit decides the
 * category, the category fills the unit list, and a selected unit goes into the text box, from
 * which the add button takes it into the rotation. The list controls hold the working state: the
 * caller's vector is read when the dialog opens and rewritten on OK, so cancelling leaves it as it
 * was. The parser and the dimension groups decide which typed units are accepted for the category.
 */
#include "foundation/ui/DialogSettingUnits.h"

#include <algorithm>

#include <wx/listbox.h>

#include "foundation/Units.h"
#include "foundation/ui/UnitEdit.h"
#include "platform/core/MessageSink.h"
#include "platform/ui/DialogTemplate.h"

using namespace Platform;

namespace {

// The initializer of the static runs on the first call alone, so the constructor and
// InstallSettingUnitsDialog can both call this in either order.
void RegisterTemplate()
{
  static const bool registered = [] {
    RegisterDialogTemplate(
        {IDD_SETTING_UNITS, "Unità di misura",
         Column(
             {Row({Column({Text(IDC_STATIC, "&Categoria"), List(IDC_UNITS_CATEGORY).Size(90, 90).Grow()}),
                   Column({Text(IDC_STATIC, "&Tipo"), Edit(IDC_UNITS_TEXT).Size(70),
                           List(IDC_UNITS_LIST).Size(70, 76).Grow()}),
                   Column({Space(20), Button(IDC_UNITS_ADD, "&Aggiungi >>"),
                           Button(IDC_UNITS_REMOVE, "&Elimina <<")}),
                   Column({Text(IDC_STATIC, "&Rotazione"), List(IDC_UNITS_ROTATION).Size(70, 90).Grow()})}),
              Row({Stretch(), DefButton(IDOK, "OK"), Button(IDCANCEL, "Annulla")})})});
    return true;
  }();
  (void)registered;
}

// The result of DoModal needs no check: OK has already written the new rotation into `units`, and
// cancelling leaves it untouched. The category is locked, so the rotation stays within the
// dimension of the current unit.
void RunSettingUnits(TUnitParser& parser, std::vector<std::string>& units, const std::string& currentUnit,
                     wxWindow* parent)
{
  CDialogSettingUnits dialog(&parser, 1, 1, &units, parent);
  dialog.m_initialUnit = currentUnit;
  dialog.DoModal();
}

// Compares exactly, because units can differ by case alone: mN and MN must stay separate entries.
// Gives -1 when the text is absent.
int IndexOf(wxListBox* list, const std::string& text)
{
  for (unsigned i = 0; i < list->GetCount(); ++i)
    if (list->GetString(i).utf8_string() == text)
      return int(i);
  return -1;
}

} // namespace

// Keeps both pointers without copying, so the parser and the vector must outlive the dialog.
// Either may be null: without a parser the editing controls are disabled, without a vector OnOK
// stores no rotation.
CDialogSettingUnits::CDialogSettingUnits(TUnitParser* parser, int lockCategory, int rotationEnabled,
                                         std::vector<std::string>* rotation, wxWindow* parent)
    : CDialog(IDD_SETTING_UNITS, parent), m_parser(parser), m_lockCategory(lockCategory),
      m_rotationEnabled(rotationEnabled), m_rotation(rotation)
{
  RegisterTemplate();
}

wxListBox* CDialogSettingUnits::List(int id) const
{
  return GetDlgItemAs<wxListBox>(id);
}

// Clears first, so a group out of range, such as wxNOT_FOUND, leaves the list empty. OnInitDialog
// uses a position in `symbols` as a list index, so the order must stay the same.
void CDialogSettingUnits::FillUnits(int group)
{
  wxListBox* units = List(IDC_UNITS_LIST);
  units->Clear();
  const auto& groups = GetDimensionGroups();
  if (group < 0 || size_t(group) >= groups.size())
    return;
  for (const std::string& symbol : groups[size_t(group)]->symbols)
    units->Append(wxString::FromUTF8(symbol));
}

bool CDialogSettingUnits::OnInitDialog()
{
  BindChange(IDC_UNITS_CATEGORY, [this] { OnSelectCategory(); });
  BindChange(IDC_UNITS_LIST, [this] { OnSelectUnit(); });
  List(IDC_UNITS_LIST)->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { OnAdd(); });
  BindCommand(IDC_UNITS_ADD, [this] { OnAdd(); });
  BindCommand(IDC_UNITS_REMOVE, [this] { OnRemove(); });
  BindKillFocus(IDC_UNITS_TEXT, [this] { OnKillFocusUnit(); });

  int group = -1, position = -1;
  TUnitsType unit;
  // The null test has to come before the call through the pointer. When no group is found, the
  // lists stay empty and the controls that would need a category are disabled.
  if (!m_parser || !m_parser->FindUnitGroup(m_initialUnit, group, position, unit)) {
    EnableDlgItem(IDC_UNITS_TEXT, false);
    EnableDlgItem(IDC_UNITS_ADD, false);
    EnableDlgItem(IDC_UNITS_REMOVE, false);
    return true;
  }
  wxListBox* categories = List(IDC_UNITS_CATEGORY);
  for (const auto& g : GetDimensionGroups())
    categories->Append(wxString::FromUTF8(g->name));
  categories->SetSelection(group);
  if (!m_rotationEnabled) {
    EnableDlgItem(IDC_UNITS_ROTATION, false);
    EnableDlgItem(IDC_UNITS_ADD, false);
    EnableDlgItem(IDC_UNITS_REMOVE, false);
  }
  FillUnits(group);
  if (m_rotationEnabled) {
    wxListBox* rotation = List(IDC_UNITS_ROTATION);
    // A rotation from the caller is shown as it stands; a null or empty one starts as all the
    // symbols of the category.
    if (m_rotation && !m_rotation->empty())
      for (const std::string& symbol : *m_rotation)
        rotation->Append(wxString::FromUTF8(symbol));
    else
      for (const std::string& symbol : GetDimensionGroups()[size_t(group)]->symbols)
        rotation->Append(wxString::FromUTF8(symbol));
    // The starting unit is added at the end if it is absent, so the order of the other entries is
    // kept.
    if (IndexOf(rotation, m_initialUnit) < 0)
      rotation->Append(wxString::FromUTF8(m_initialUnit));
  }
  // A group can be found while the position is negative; the text box then shows the starting unit
  // with no list entry selected.
  if (position >= 0) {
    List(IDC_UNITS_LIST)->SetSelection(position);
    m_unitText = GetDimensionGroups()[size_t(group)]->symbols[size_t(position)];
  } else {
    m_unitText = m_initialUnit;
  }
  SetDlgItemText(IDC_UNITS_TEXT, m_unitText);
  EnableDlgItem(IDC_UNITS_CATEGORY, !m_lockCategory);
  return true;
}

// The rotation is replaced by the units of the new category, so entries added or removed before
// are forgotten.
void CDialogSettingUnits::OnSelectCategory()
{
  const int group = List(IDC_UNITS_CATEGORY)->GetSelection();
  FillUnits(group);
  if (m_rotationEnabled) {
    wxListBox* rotation = List(IDC_UNITS_ROTATION);
    rotation->Clear();
    const wxListBox* units = List(IDC_UNITS_LIST);
    for (unsigned i = 0; i < units->GetCount(); ++i)
      rotation->Append(units->GetString(i));
  }
  wxListBox* units = List(IDC_UNITS_LIST);
  if (units->GetCount() > 0) {
    // Selecting from code raises no wxEVT_LISTBOX, so the handler is called directly to update the
    // text box.
    units->SetSelection(0);
    OnSelectUnit();
  }
}

// Also serves OnKillFocusUnit as a way back to the selected unit after a rejected text. With no
// selection, the text stays as it is.
void CDialogSettingUnits::OnSelectUnit()
{
  wxListBox* units = List(IDC_UNITS_LIST);
  const int selected = units->GetSelection();
  if (selected == wxNOT_FOUND)
    return;
  m_unitText = units->GetString(unsigned(selected)).utf8_string();
  SetDlgItemText(IDC_UNITS_TEXT, m_unitText);
}

void CDialogSettingUnits::OnAdd()
{
  // Needed although the button is disabled in this case: a double click in the unit list also
  // leads here.
  if (!m_rotationEnabled)
    return;
  // Takes the text box and not the list selection, so a typed unit that is not in the list can be
  // added too.
  const std::string text = GetDlgItemText(IDC_UNITS_TEXT);
  wxListBox* rotation = List(IDC_UNITS_ROTATION);
  if (IndexOf(rotation, text) < 0)
    rotation->Append(wxString::FromUTF8(text));
}

void CDialogSettingUnits::OnRemove()
{
  wxListBox* rotation = List(IDC_UNITS_ROTATION);
  const int selected = rotation->GetSelection();
  if (selected == wxNOT_FOUND) {
    ShowMessage("Nessuna stringa selezionata");
    return;
  }
  rotation->Delete(unsigned(selected));
  const int count = int(rotation->GetCount());
  // The selection stays at the same index, or moves to the new last entry: removing index 2 of 3
  // selects min(2, 1) = 1.
  if (count > 0)
    rotation->SetSelection(std::min(selected, count - 1));
}

void CDialogSettingUnits::OnKillFocusUnit()
{
  if (!m_parser)
    return;
  const std::string text = GetDlgItemText(IDC_UNITS_TEXT);
  TUnitsType unit;
  if (!m_parser->Parse(text, unit, true)) {
    // The failed parse may have left something in `unit`; the category check below then works on a
    // default unit.
    unit = TUnitsType();
    OnSelectUnit();
  } else {
    m_unitText = text;
  }
  const int group = List(IDC_UNITS_CATEGORY)->GetSelection();
  const auto& groups = GetDimensionGroups();
  if (group == wxNOT_FOUND || size_t(group) >= groups.size())
    return;
  // A unit belongs to the category when its code equals that of the group, so a well-formed unit
  // of another dimension is refused too.
  if (unit.code != groups[size_t(group)]->code) {
    ShowMessage("L'unità di misura non appartiene alla categoria " + groups[size_t(group)]->name);
    OnSelectUnit();
  }
}

void CDialogSettingUnits::OnOK()
{
  if (m_rotation && m_rotationEnabled) {
    const wxListBox* rotation = List(IDC_UNITS_ROTATION);
    // Resizing first drops surplus old entries, so the vector matches the list in length and
    // order. An emptied list gives an empty vector, which shows the whole category at the next
    // opening.
    m_rotation->resize(rotation->GetCount());
    for (unsigned i = 0; i < rotation->GetCount(); ++i)
      (*m_rotation)[i] = rotation->GetString(i).utf8_string();
  }
  m_unitText = GetDlgItemText(IDC_UNITS_TEXT);
  CDialog::OnOK();
}

void InstallSettingUnitsDialog()
{
  RegisterTemplate();
  SetUnitEditUnitsDialog(&RunSettingUnits);
}
