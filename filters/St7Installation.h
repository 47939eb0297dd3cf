// Where the Straus7 program folder (the one holding libSt7API.so) is found:
// the installation chosen in the profile, its INI file and the CFGPATH line
// in it. Installations 0 (release 2.3) and 1 (2.4) are searched for in the
// folders that the profile section "Straus7" names ("WindowsFolder",
// "ProgramData", "SystemDrive"; all empty on a plain Linux machine); the
// custom installation 2 keeps its folders in its own profile section.
#pragma once

#include <string>

// Profile section prefix of the installations' own sections, and the
// section with the folders the INI search starts from.
inline constexpr const char* kSt7ProfilePrefix = "Straus7";
inline constexpr const char* kSt7FoldersSection = "Straus7";

class TSt7Installation {
public:
  // Fills the record for an installation number, or for the profile's
  // selection when number is -1: 0 complete, 1 no program folder, 2 no INI
  // folder or INI file.
  int Load(int number);
  // The installation's profile section; false for a number outside 0..2.
  static bool ReadProfile(int number, TSt7Installation& record);
  static bool WriteProfile(int number, const TSt7Installation& record);
  // The INI search of installations 0 and 1 (false for any other number,
  // or when no INI file is there); `osMajorVersion` receives 6 when the
  // "ProgramData" folder is set, else 5.
  static bool FindIniFile(int number, int& osMajorVersion, std::string& folder, std::string& name);
  // The program folder that the INI file's CFGPATH line names (empty when
  // none): the value without its last folder, then "Bin" and the value's
  // own separator.
  static std::string ReadCfgPath(const std::string& iniFile);
  // The same on the INI file's text (what the file reader hands on).
  static std::string ReadCfgPathFromText(const std::string& text);

  // Runs the settings dialog (installed by the window layer) and stores
  // the choice; false when cancelled, without a dialog, or incomplete.
  bool EditSettings();
  bool SaveProfile() const { return WriteProfile(m_number, *this); }

  std::string GetBinPath() const { return m_binPath; }
  std::string GetIniPath() const { return m_iniPath; }
  std::string GetIniFile() const { return m_iniFile; }
  int GetNumber() const { return m_number; }
  int GetVersion() const { return m_version; }
  void SetNumber(int number) { m_number = number; }
  void SetVersion(int version) { m_version = version; }
  void SetBinPath(const std::string& path) { m_binPath = path; }
  void SetIniPath(const std::string& path) { m_iniPath = path; }
  // The file "Straus7.exe" exists in the program folder.
  bool HasExecutable() const;

  // Index of the character at or after start; -1 when absent or when start
  // is outside the text.
  static int FindChar(const std::string& text, char c, int start);
  static std::string Trim(const std::string& text);
  // Joins a folder and a name with exactly one separator between them.
  static std::string JoinPath(const std::string& folder, const std::string& name);

private:
  int m_number = -1;
  int m_version = -1;
  std::string m_binPath;
  std::string m_iniPath;
  std::string m_iniFile;
};

// The program folder of the profile's selected installation, whatever the
// result of its Load (empty when none was found).
std::string GetSelectedSt7BinPath();

// What the settings dialog shows and gives back.
struct St7SettingsChoice {
  int versionIndex = 0;
  bool custom = false;
  std::string binPath;
  std::string iniPath;
};
// The window layer installs the dialog; it answers false when cancelled.
using St7SettingsEditor = bool (*)(St7SettingsChoice& choice);
St7SettingsEditor SetSt7SettingsEditor(St7SettingsEditor editor);
