#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "filters/St7Installation.h"
#include "platform/core/Profile.h"
#include "support/ScopedProfile.h"
#include "support/ScratchFolder.h"

namespace {

using TestSupport::ScopedProfile;
using TestSupport::ScratchFolder;
using TestSupport::WriteTextFile;

// Each test has a profile of its own in a scratch folder, which also holds
// the installations' folders.
class St7Installation : public testing::Test {
protected:
  ScopedProfile m_profile{"St7Test"};
  ScratchFolder m_disk;
};

struct CfgCase {
  const char* text;
  const char* folder;
};

TEST(St7CfgPath, ProgramFolderIsTheSiblingBinOfTheConfigurationFolder)
{
  const CfgCase cases[] = {
      // Keyword in any case, the value's case kept, its own separator.
      {"  cfgpath=c:\\straus7\\cfg\\ ", "c:\\straus7\\Bin\\"},
      {"CFGPATH=/opt/st7/cfg/", "/opt/st7/Bin/"},
      {"CfgPath = /opt/st7/cfg/ ", "/opt/st7/Bin/"},
      {"CFGPATH=/opt/St7/Cfg", "/opt/St7/Bin/"},
      {"[Paths]\r\nOther=1\r\nCFGPATH=/opt/st7/cfg/\r\n", "/opt/st7/Bin/"},
      // The first CFGPATH line decides, also when it names nothing usable.
      {"CFGPATH /opt/st7\nCFGPATH=/opt/st7/cfg/", ""},
      {"CFGPATH=/a/\n", ""},
      {"CFGPATH=abc", ""},
      {"CFGPATH=cfgfolder", ""},
      {"CFGPAT=/opt/st7/cfg/", ""},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TSt7Installation::ReadCfgPathFromText(c.text), c.folder) << c.text;
}

TEST(St7CfgPath, FileThatDoesNotOpenNamesNoFolder)
{
  ScratchFolder folder;
  EXPECT_EQ(TSt7Installation::ReadCfgPath(folder / "absent.ini"), "");
  EXPECT_EQ(TSt7Installation::ReadCfgPath(folder.Path()), "");
  WriteTextFile(folder / "Straus7.ini", "CFGPATH=/opt/st7/cfg/\n");
  EXPECT_EQ(TSt7Installation::ReadCfgPath(folder / "Straus7.ini"), "/opt/st7/Bin/");
}

TEST(St7CfgPath, TextHelpers)
{
  EXPECT_EQ(TSt7Installation::FindChar("a=b=c", '=', 0), 1);
  EXPECT_EQ(TSt7Installation::FindChar("a=b=c", '=', 2), 3);
  EXPECT_EQ(TSt7Installation::FindChar("a=b=c", '=', 4), -1);
  EXPECT_EQ(TSt7Installation::FindChar("a=b", '=', -1), -1);
  EXPECT_EQ(TSt7Installation::FindChar("a=b", '=', 3), -1);
  EXPECT_EQ(TSt7Installation::Trim(" \t x y \r\n"), "x y");
  EXPECT_EQ(TSt7Installation::JoinPath("/opt/st7/", "/libSt7API.so"), "/opt/st7/libSt7API.so");
  EXPECT_EQ(TSt7Installation::JoinPath("/opt/st7", "Straus7.ini"), "/opt/st7/Straus7.ini");
  EXPECT_EQ(TSt7Installation::JoinPath("c:\\st7\\", "Straus7.ini"), "c:\\st7\\Straus7.ini");
  EXPECT_EQ(TSt7Installation::JoinPath("/", "x"), "/x");
}

TEST_F(St7Installation, WithoutProfileTheSelectionIsRelease24AndNothingIsFound)
{
  TSt7Installation installation;
  EXPECT_EQ(installation.Load(-1), 2);
  EXPECT_EQ(installation.GetNumber(), 1);
  EXPECT_EQ(installation.GetBinPath(), "");
  EXPECT_EQ(GetSelectedSt7BinPath(), "");
  TSt7Installation release23;
  EXPECT_EQ(release23.Load(0), 2);
}

TEST_F(St7Installation, Release24UsesTheOlderIniNameWhenTheNewerIsAbsent)
{
  const std::string data = m_disk / "ProgramData";
  ASSERT_TRUE(Platform::WriteProfileString(kSt7FoldersSection, "ProgramData", data + "/"));
  WriteTextFile(data + "/Straus7/Straus7R24.ini", "[General]\nCFGPATH=/opt/straus7/cfg/\n");
  int major = 0;
  std::string folder, name;
  ASSERT_TRUE(TSt7Installation::FindIniFile(1, major, folder, name));
  EXPECT_EQ(major, 6);
  EXPECT_EQ(folder, data + "/Straus7/");
  EXPECT_EQ(name, "Straus7R24.ini");

  TSt7Installation installation;
  ASSERT_EQ(installation.Load(-1), 0);
  EXPECT_EQ(installation.GetBinPath(), "/opt/straus7/Bin/");
  EXPECT_EQ(installation.GetIniFile(), data + "/Straus7/Straus7R24.ini");
  EXPECT_EQ(GetSelectedSt7BinPath(), "/opt/straus7/Bin/");

  // The newer name wins once it is there.
  WriteTextFile(data + "/Straus7/Straus7R242.ini", "CFGPATH=/opt/r242/cfg/\n");
  EXPECT_EQ(GetSelectedSt7BinPath(), "/opt/r242/Bin/");
}

TEST_F(St7Installation, OlderSystemsAndRelease23SearchTheirOwnFolders)
{
  const std::string drive = m_disk / "C";
  const std::string windows = m_disk / "Windows";
  ASSERT_TRUE(Platform::WriteProfileString(kSt7FoldersSection, "SystemDrive", drive));
  ASSERT_TRUE(Platform::WriteProfileString(kSt7FoldersSection, "WindowsFolder", windows));
  WriteTextFile(drive + "/Documents and Settings/All users/Straus7/Straus7R242.ini", "CFGPATH=/xp/cfg/\n");
  WriteTextFile(windows + "/Straus7.ini", "CFGPATH=/r23/cfg/\n");
  int major = 0;
  std::string folder, name;
  ASSERT_TRUE(TSt7Installation::FindIniFile(1, major, folder, name));
  EXPECT_EQ(major, 5);
  EXPECT_EQ(name, "Straus7R242.ini");
  ASSERT_TRUE(TSt7Installation::FindIniFile(0, major, folder, name));
  EXPECT_EQ(folder, windows + "/");
  EXPECT_EQ(name, "Straus7.ini");
  EXPECT_FALSE(TSt7Installation::FindIniFile(2, major, folder, name));

  ASSERT_TRUE(Platform::WriteProfileInt("Product", "Straus7", 0));
  EXPECT_EQ(GetSelectedSt7BinPath(), "/r23/Bin/");
}

TEST_F(St7Installation, IniWithoutUsableCfgPathLeavesNoProgramFolder)
{
  const std::string windows = m_disk / "Windows";
  ASSERT_TRUE(Platform::WriteProfileString(kSt7FoldersSection, "WindowsFolder", windows));
  WriteTextFile(windows + "/Straus7.ini", "CFGPATH /opt/st7\n");
  TSt7Installation installation;
  EXPECT_EQ(installation.Load(0), 1);
  EXPECT_EQ(installation.GetBinPath(), "");
}

TEST_F(St7Installation, CustomInstallationComesFromItsProfileSection)
{
  TSt7Installation custom;
  custom.SetNumber(2);
  custom.SetVersion(1);
  custom.SetBinPath(m_disk / "bin");
  ASSERT_TRUE(custom.SaveProfile());
  ASSERT_TRUE(Platform::WriteProfileInt("Product", "Straus7", 2));

  // No INI folder: incomplete, yet the program folder is there.
  TSt7Installation loaded;
  EXPECT_EQ(loaded.Load(-1), 2);
  EXPECT_EQ(loaded.GetBinPath(), m_disk / "bin");
  EXPECT_EQ(GetSelectedSt7BinPath(), m_disk / "bin");

  ASSERT_TRUE(Platform::WriteProfileString("Straus7_Custom", "IniPath", m_disk / "ini"));
  EXPECT_EQ(loaded.Load(-1), 0);
  EXPECT_EQ(loaded.GetVersion(), 1);
  EXPECT_EQ(loaded.GetIniFile(), m_disk / "ini/Straus7R24.ini");
  EXPECT_FALSE(loaded.HasExecutable());
  WriteTextFile(m_disk / "bin/Straus7.exe", "");
  EXPECT_TRUE(loaded.HasExecutable());

  // Installations 0 and 1 keep no section of their own.
  TSt7Installation release24;
  release24.SetBinPath("/elsewhere/");
  ASSERT_TRUE(TSt7Installation::WriteProfile(1, release24));
  EXPECT_EQ(Platform::GetProfileString("Straus7_24", "BinPath", "none"), "none");
  EXPECT_FALSE(TSt7Installation::WriteProfile(3, release24));
  EXPECT_FALSE(TSt7Installation::ReadProfile(-1, release24));
}

TEST_F(St7Installation, SettingsEditorStoresTheChoiceAndCancelChangesNothing)
{
  static St7SettingsChoice seen;
  static St7SettingsChoice answer;
  static bool accept = false;
  const St7SettingsEditor previous = SetSt7SettingsEditor([](St7SettingsChoice& choice) {
    seen = choice;
    if (accept)
      choice = answer;
    return accept;
  });
  TSt7Installation installation;
  installation.Load(-1);
  accept = false;
  EXPECT_FALSE(installation.EditSettings());
  EXPECT_EQ(seen.versionIndex, 1);
  EXPECT_FALSE(seen.custom);
  EXPECT_EQ(Platform::GetProfileInt("Product", "Straus7", -7), -7);

  accept = true;
  answer = {1, true, m_disk / "bin", m_disk / "ini"};
  EXPECT_TRUE(installation.EditSettings());
  EXPECT_EQ(Platform::GetProfileInt("Product", "Straus7", -7), 2);
  EXPECT_EQ(GetSelectedSt7BinPath(), m_disk / "bin");
  EXPECT_EQ(installation.GetIniFile(), m_disk / "ini/Straus7R24.ini");

  // Reopened, the custom installation shows its stored folders.
  accept = false;
  EXPECT_FALSE(installation.EditSettings());
  EXPECT_TRUE(seen.custom);
  EXPECT_EQ(seen.versionIndex, 1);
  EXPECT_EQ(seen.iniPath, m_disk / "ini");
  SetSt7SettingsEditor(previous);
}

} // namespace
