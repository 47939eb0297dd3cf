// The Straus7 settings dialog, driven on the display.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>

#include "filters/St7Installation.h"
#include "filters/ui/DlgSt7Setting.h"
#include "platform/core/Profile.h"
#include "platform/ui/SystemIds.h"
#include "support/GuiTest.h"
#include "support/ScopedProfile.h"
#include "support/ScratchFolder.h"

namespace {

using TestSupport::ScopedProfile;
using TestSupport::ScratchFolder;
using TestSupport::WriteTextFile;

// A profile of its own whose folders hold a release 2.3 and a release 2.4
// installation.
class DlgSt7Setting : public testing::Test {
protected:
  // Each release is found in two steps: a profile entry gives a folder, and an ini file in it
  // gives the cfg path. The tests expect the Bin folder beside cfg, so /opt/r23/cfg/ leads to
  // /opt/r23/Bin/. None of the /opt folders is created here; only the ini files exist on disk.
  DlgSt7Setting()
  {
    Platform::WriteProfileString(kSt7FoldersSection, "WindowsFolder", m_disk / "Windows");
    Platform::WriteProfileString(kSt7FoldersSection, "ProgramData", m_disk / "ProgramData");
    WriteTextFile(m_disk / "Windows/Straus7.ini", "CFGPATH=/opt/r23/cfg/\n");
    // The key is in lower case here and in upper case in the other ini file. The tests expect a
    // folder from both, so the lookup must not depend on case.
    WriteTextFile(m_disk / "ProgramData/Straus7/Straus7R242.ini", "cfgpath=/opt/r24/cfg/\n");
  }
  // Runs the dialog; `act` runs inside it once it is up.
  static int RunWith(CDlgSt7Setting& dialog, std::function<void(CDlgSt7Setting&)> act)
  {
    // Answering wxID_NONE lets the dialog go on into its own modal loop, which then runs the
    // queued call. The act must close the dialog, or DoModal does not return. The captures by
    // reference hold because DoModal ends before this function does.
    GuiTest::ModalAnswer hook([&](wxDialog*) {
      dialog.CallAfter([&] { act(dialog); });
      return int(wxID_NONE);
    });
    return dialog.DoModal();
  }

  // A failed ASSERT here leaves only this helper, and the calling test goes on.
  static void ExpectEnabled(CDlgSt7Setting& d, bool enabled, const char* when)
  {
    for (int id : {IDC_ST7_BIN_PATH, IDC_ST7_INI_PATH, IDC_ST7_BROWSE_EXE, IDC_ST7_BROWSE_INI}) {
      ASSERT_NE(d.GetDlgItem(id), nullptr) << id;
      EXPECT_EQ(d.GetDlgItem(id)->IsEnabled(), enabled) << when << " " << id;
    }
  }

  // Members are built before the constructor body runs, so the profile writes there already go to
  // this scoped profile.
  ScopedProfile m_profile{"St7DialogTest"};
  ScratchFolder m_disk;
};

TEST_F(DlgSt7Setting, CustomFlagEnablesTheFoldersAndClearingItRefillsThem)
{
  CDlgSt7Setting dialog;
  // Index 1 is the 2.4 line of the version list, so the dialog opens with the r24 folders.
  dialog.m_versionIndex = 1;
  const int result = RunWith(dialog, [this](CDlgSt7Setting& d) {
    EXPECT_EQ(d.GetTitle(), "Impostazioni di Straus7");
    auto* version = d.GetDlgItemAs<wxComboBox>(IDC_ST7_VERSION);
    ASSERT_NE(version, nullptr);
    ASSERT_EQ(version->GetCount(), 2u);
    EXPECT_EQ(version->GetString(1), "Straus 2.4");
    EXPECT_EQ(version->GetSelection(), 1);
    EXPECT_EQ(d.GetDlgItemText(IDC_ST7_BIN_PATH), "/opt/r24/Bin/");
    EXPECT_EQ(d.GetDlgItemText(IDC_ST7_INI_PATH), m_disk / "ProgramData/Straus7/");
    EXPECT_EQ(d.GetDlgItemText(IDC_ST7_INI_LABEL), "Percorso INI");
    ExpectEnabled(d, false, "release");

    GuiTest::Click(d.GetDlgItem(IDC_ST7_CUSTOM));
    ExpectEnabled(d, true, "custom");
    d.SetDlgItemText(IDC_ST7_BIN_PATH, "/home/me/st7/bin");

    // Another release while custom keeps the typed folders.
    version->SetSelection(0);
    // SetSelection changes the line without sending an event, so the selection event a user would
    // cause is built and sent by hand.
    wxCommandEvent select(wxEVT_COMBOBOX, IDC_ST7_VERSION);
    select.SetEventObject(version);
    version->ProcessWindowEvent(select);
    EXPECT_EQ(d.GetDlgItemText(IDC_ST7_BIN_PATH), "/home/me/st7/bin");

    // Cleared: the folders of the chosen release again.
    GuiTest::Click(d.GetDlgItem(IDC_ST7_CUSTOM));
    ExpectEnabled(d, false, "cleared");
    EXPECT_EQ(d.GetDlgItemText(IDC_ST7_BIN_PATH), "/opt/r23/Bin/");
    EXPECT_EQ(d.GetDlgItemText(IDC_ST7_INI_PATH), m_disk / "Windows/");
    d.SendCommand(Platform::IDOK);
  });
  EXPECT_EQ(result, Platform::IDOK);
  EXPECT_EQ(dialog.m_versionIndex, 0);
  EXPECT_EQ(dialog.m_custom, 0);
  EXPECT_EQ(dialog.m_binPath, "/opt/r23/Bin/");
}

// The "..." buttons take the folder of the file chosen; a cancelled choice
// leaves the folder typed.
TEST_F(DlgSt7Setting, BrowseButtonsTakeTheChosenFilesFolder)
{
  CDlgSt7Setting dialog;
  dialog.m_versionIndex = 1;
  // Starting as custom makes the folders and their browse buttons usable without a click on the
  // flag.
  dialog.m_custom = 1;
  const int result = RunWith(dialog, [](CDlgSt7Setting& d) {
    d.SetDlgItemText(IDC_ST7_BIN_PATH, "/typed/bin");
    d.SetDlgItemText(IDC_ST7_INI_PATH, "/typed/ini");
    // A null chosen path stands for a cancelled file dialog. The cancel row comes before the
    // choosing row of the same edit, since it expects the typed folder still there. The chosen
    // folder comes back without a closing slash: /opt/st7/Bin/Straus7.exe gives /opt/st7/Bin.
    const struct {
      int button, edit;
      const char* chosen;
      const char* folder;
    } cases[] = {
        {IDC_ST7_BROWSE_EXE, IDC_ST7_BIN_PATH, nullptr, "/typed/bin"},
        {IDC_ST7_BROWSE_EXE, IDC_ST7_BIN_PATH, "/opt/st7/Bin/Straus7.exe", "/opt/st7/Bin"},
        {IDC_ST7_BROWSE_INI, IDC_ST7_INI_PATH, nullptr, "/typed/ini"},
        {IDC_ST7_BROWSE_INI, IDC_ST7_INI_PATH, "/etc/straus7/Straus7R242.ini", "/etc/straus7"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.folder);
      // This hook answers the file dialog opened inside the settings dialog, which is still
      // running. It is made anew for each row, so its call count starts again and must end at 1.
      GuiTest::ModalAnswer answer([&c](wxDialog* shown) {
        auto* files = dynamic_cast<wxFileDialog*>(shown);
        EXPECT_NE(files, nullptr);
        if (!files || !c.chosen)
          return int(wxID_CANCEL);
        files->SetPath(c.chosen);
        return int(wxID_OK);
      });
      GuiTest::Click(d.GetDlgItem(c.button));
      EXPECT_EQ(answer.calls, 1);
      EXPECT_EQ(d.GetDlgItemText(c.edit), c.folder);
    }
    d.SendCommand(Platform::IDOK);
  });
  EXPECT_EQ(result, Platform::IDOK);
  EXPECT_EQ(dialog.m_binPath, "/opt/st7/Bin");
  EXPECT_EQ(dialog.m_iniPath, "/etc/straus7");
}

// Through the installation record as the program asks: OK stores the
// choice, Cancel leaves the profile as it was.
TEST_F(DlgSt7Setting, EditSettingsStoresWhatTheDialogGives)
{
  InstallSt7SettingsDialog();
  // The rows share one profile and depend on their order: cancel must find nothing stored, and the
  // last row starts from the custom choice the second one stored.
  struct Case {
    const char* name;
    std::function<void(CDlgSt7Setting&)> act;
    bool result;
    int selection;
    std::string binPath;
  } cases[] = {
      {"cancel",
       [](CDlgSt7Setting& d) {
         // Changing the flag first gives Cancel something to discard.
         GuiTest::Click(d.GetDlgItem(IDC_ST7_CUSTOM));
         d.SendCommand(Platform::IDCANCEL);
       },
       false, -7, "/opt/r24/Bin/"},
      {"custom",
       [this](CDlgSt7Setting& d) {
         GuiTest::Click(d.GetDlgItem(IDC_ST7_CUSTOM));
         d.SetDlgItemText(IDC_ST7_BIN_PATH, m_disk / "bin");
         d.SetDlgItemText(IDC_ST7_INI_PATH, m_disk / "ini");
         d.SendCommand(Platform::IDOK);
       },
       true, 2, m_disk / "bin"},
      {"back to release 2.3",
       [](CDlgSt7Setting& d) {
         auto* version = d.GetDlgItemAs<wxComboBox>(IDC_ST7_VERSION);
         // The flag is already set because the row before stored custom, so the click below clears
         // it.
         EXPECT_TRUE(d.IsDlgButtonChecked(IDC_ST7_CUSTOM));
         // No selection event is sent this time; clearing the flag must itself read the current
         // line to arrive at the r23 folders.
         version->SetSelection(0);
         GuiTest::Click(d.GetDlgItem(IDC_ST7_CUSTOM));
         d.SendCommand(Platform::IDOK);
       },
       true, 0, "/opt/r23/Bin/"},
  };
  for (const auto& c : cases) {
    GuiTest::ModalAnswer hook([&](wxDialog* shown) {
      auto* dialog = dynamic_cast<CDlgSt7Setting*>(shown);
      EXPECT_NE(dialog, nullptr) << c.name;
      // The dialog pointer is copied into the queued call because this local is gone by the time
      // the call runs.
      if (dialog != nullptr)
        dialog->CallAfter([&c, dialog] { c.act(*dialog); });
      return int(wxID_NONE);
    });
    TSt7Installation installation;
    installation.Load(-1);
    EXPECT_EQ(installation.EditSettings(), c.result) << c.name;
    // The default of -7 comes back only when nothing is stored, which is how the cancel row shows
    // an untouched profile. Stored values are the version index, 0 for release 2.3, or 2 for
    // custom.
    EXPECT_EQ(Platform::GetProfileInt("Product", "Straus7", -7), c.selection) << c.name;
    EXPECT_EQ(GetSelectedSt7BinPath(), c.binPath) << c.name;
  }
  // The editor is set outside the fixture's members, so it is taken out by hand to keep it from
  // reaching later tests.
  SetSt7SettingsEditor(nullptr);
}

} // namespace
