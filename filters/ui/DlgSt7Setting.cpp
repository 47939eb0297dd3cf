/*
 * Edits the Straus7 settings in fields that DoDataExchange copies to and from the controls. The
 * handlers for the version and the check box first save the controls into the fields, then let
 * Refresh work out the folders and show the result. For an installation that is not custom, the
 * folders come from TSt7Installation and the user cannot edit them. EditByDialog carries a
 * settings choice into the fields and, after OK only, back out.
 */
#include "filters/ui/DlgSt7Setting.h"

#include <wx/combobox.h>

#include "filters/St7Installation.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/SystemIds.h"

using namespace Platform;

namespace {

int RegisterTemplate()
{
  static const bool registered = [] {
    RegisterDialogTemplate(
        {IDD_ST7_SETTING, "Impostazioni di Straus7",
         Column(
             {Group(IDC_STATIC, "Impostazioni",
                    {Row({Text(IDC_STATIC, "Versione").Size(56, 11), Stretch(),
                          Combo(IDC_ST7_VERSION, DLG_DROPLIST).Size(77, 12)}),
                     Space(20), Check(IDC_ST7_CUSTOM, "Impostazioni personali").Size(95, 10),
                     Text(IDC_STATIC, "Percorso eseguibile (Bin Path)").Size(116, 8),
                     Row({Edit(IDC_ST7_BIN_PATH).Size(151, 12).Grow(),
                          Button(IDC_ST7_BROWSE_EXE, "...").Size(20, 14)}),
                     Text(IDC_ST7_INI_LABEL, "Percorso INI").Size(116, 8),
                     Row({Edit(IDC_ST7_INI_PATH).Size(151, 12).Grow(),
                          Button(IDC_ST7_BROWSE_INI, "...").Size(20, 14)})})
                  .Expand(),
              Row({Stretch(), DefButton(IDOK, "OK").Size(50, 14), Button(IDCANCEL, "Annulla").Size(50, 14)})
                  .Expand()})});
    return true;
  }();
  (void)registered;
  return IDD_ST7_SETTING;
}

} // namespace

CDlgSt7Setting::CDlgSt7Setting(wxWindow* parent) : CDialog(RegisterTemplate(), parent) {}

// With save the controls go into the fields, without it the fields go into the controls. Each
// direction moves everything at once, so loading overwrites whatever was typed since the last
// save.
void CDlgSt7Setting::DoDataExchange(bool save)
{
  auto* version = GetDlgItemAs<wxComboBox>(IDC_ST7_VERSION);
  if (save) {
    m_versionIndex = version != nullptr ? version->GetSelection() : m_versionIndex;
    m_custom = IsDlgButtonChecked(IDC_ST7_CUSTOM);
    m_binPath = GetDlgItemText(IDC_ST7_BIN_PATH);
    m_iniPath = GetDlgItemText(IDC_ST7_INI_PATH);
    m_iniLabel = GetDlgItemText(IDC_ST7_INI_LABEL);
    return;
  }
  // An index of no item (the custom installation's 2) selects nothing.
  if (version != nullptr)
    version->SetSelection(m_versionIndex >= 0 && m_versionIndex < int(version->GetCount()) ? m_versionIndex
                                                                                           : wxNOT_FOUND);
  CheckDlgButton(IDC_ST7_CUSTOM, m_custom);
  SetDlgItemText(IDC_ST7_BIN_PATH, m_binPath);
  SetDlgItemText(IDC_ST7_INI_PATH, m_iniPath);
  SetDlgItemText(IDC_ST7_INI_LABEL, m_iniLabel);
}

bool CDlgSt7Setting::OnInitDialog()
{
  if (auto* version = GetDlgItemAs<wxComboBox>(IDC_ST7_VERSION)) {
    version->Append("Straus 2.3");
    version->Append("Straus 2.4");
  }
  BindCommand(IDC_ST7_CUSTOM, [this] { OnCustomChanged(); });
  // Only the user's choice: setting the selection from the fields must not
  // call back.
  Bind(
      wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnVersionChanged(); }, IDC_ST7_VERSION);
  BindCommand(IDC_ST7_BROWSE_EXE, [this] { OnBrowseExe(); });
  BindCommand(IDC_ST7_BROWSE_INI, [this] { OnBrowseIni(); });
  // The version items must be in the list by now: the exchange compares m_versionIndex with their
  // count, and would select nothing in an empty list.
  DoDataExchange(false);
  Refresh();
  return true;
}

void CDlgSt7Setting::OnOK()
{
  DoDataExchange(true);
  CDialog::OnOK();
}

// Without a custom installation both folders are replaced by the search's, so paths the user typed
// are lost once the box is cleared. With one, the fields stay as they are.
void CDlgSt7Setting::Refresh()
{
  if (!m_custom) {
    int major = 0;
    std::string folder, name;
    TSt7Installation::FindIniFile(m_versionIndex, major, folder, name);
    m_iniPath = folder;
    // The executable's folder is read from the file the search named; when the search gives no
    // folder, both paths end up empty.
    m_binPath = folder.empty() ? std::string()
                               : TSt7Installation::ReadCfgPath(TSt7Installation::JoinPath(folder, name));
  }
  EnableControls();
}

void CDlgSt7Setting::EnableControls()
{
  const bool custom = m_custom != 0;
  for (int id : {IDC_ST7_BIN_PATH, IDC_ST7_INI_PATH, IDC_ST7_BROWSE_EXE, IDC_ST7_BROWSE_INI})
    EnableDlgItem(id, custom);
  m_iniLabel = "Percorso INI";
  // Shows what Refresh put into the fields as well as the label, so a caller must have saved the
  // controls before.
  DoDataExchange(false);
}

void CDlgSt7Setting::OnCustomChanged()
{
  // Saving first brings the new state of the box into m_custom, on which Refresh decides.
  DoDataExchange(true);
  Refresh();
}

void CDlgSt7Setting::OnVersionChanged()
{
  DoDataExchange(true);
  Refresh();
}

void CDlgSt7Setting::OnBrowseExe()
{
  CFileDialog dialog(true, "Straus7.exe", {}, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "All Files (*.*)|*.*||",
                     this);
  if (dialog.DoModal() != IDOK)
    return;
  // Saved only after the file dialog was confirmed, so that the load below puts back the other
  // edits as typed and changes just this path. Cancelling touches nothing.
  DoDataExchange(true);
  m_binPath = dialog.GetFolderPath();
  DoDataExchange(false);
}

void CDlgSt7Setting::OnBrowseIni()
{
  CFileDialog dialog(true, "Straus*.ini", {}, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     "Straus INI file (*.ini)|*.ini|All Files (*.*)|*.*||", this);
  if (dialog.DoModal() != IDOK)
    return;
  DoDataExchange(true);
  // Only the folder of the picked file is kept, not its name.
  m_iniPath = dialog.GetFolderPath();
  DoDataExchange(false);
}

namespace {

// Returns false on Cancel and leaves choice untouched, since the dialog works on its own copies.
bool EditByDialog(St7SettingsChoice& choice)
{
  CDlgSt7Setting dialog;
  dialog.m_versionIndex = choice.versionIndex;
  dialog.m_custom = choice.custom ? 1 : 0;
  dialog.m_binPath = choice.binPath;
  dialog.m_iniPath = choice.iniPath;
  if (dialog.DoModal() != IDOK)
    return false;
  // No selection is stored as version 0. An incoming index of 2 matches neither item, so unless
  // the user picks a version, OK reads -1 and 0 is kept.
  choice.versionIndex = dialog.m_versionIndex < 0 ? 0 : dialog.m_versionIndex;
  choice.custom = dialog.m_custom != 0;
  choice.binPath = dialog.m_binPath;
  choice.iniPath = dialog.m_iniPath;
  return true;
}

} // namespace

void InstallSt7SettingsDialog()
{
  SetSt7SettingsEditor(&EditByDialog);
}
