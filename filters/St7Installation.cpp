/*
 * Finds the program folder of the selected Straus7 installation and lets a dialog change the
 * selection. Load is the centre: for installations 0 and 1 FindIniFile builds the INI location
 * from profile folders and ReadCfgPath derives the program folder from the file, while
 * installation 2 takes its folders from its own profile section. EditSettings hands a copy of the
 * state to the dialog, stores the answer in the profile and loads again from there. The dialog is
 * a process-wide function pointer, and without one EditSettings returns false.
 */
#include "filters/St7Installation.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Profile.h"

using namespace Platform;

namespace {

// Section suffixes of installations 0, 1 and 2.
const char* const kSuffixes[3] = {"_23", "_24", "_Custom"};

std::string SectionOf(int number)
{
  return std::string(kSt7ProfilePrefix) + kSuffixes[number];
}

// An empty path, a folder and a path that cannot be examined all count as no file; the error_code
// form keeps the last case from throwing.
bool FileExists(const std::string& path)
{
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

bool IsSeparator(char c)
{
  return c == '/' || c == '\\';
}

St7SettingsEditor g_editor = nullptr;

// The INI file name of a release: 2.4 prefers "Straus7R242.ini".
std::string IniNameIn(const std::string& folder, int version)
{
  if (version != 1)
    return "Straus7.ini";
  // The second name is returned even when neither file exists, so callers still get a name to show
  // or test.
  return FileExists(TSt7Installation::JoinPath(folder, "Straus7R242.ini")) ? "Straus7R242.ini"
                                                                           : "Straus7R24.ini";
}

} // namespace

int TSt7Installation::FindChar(const std::string& text, char c, int start)
{
  if (start < 0 || size_t(start) >= text.size())
    return -1;
  const size_t at = text.find(c, size_t(start));
  return at == std::string::npos ? -1 : int(at);
}

std::string TSt7Installation::Trim(const std::string& text)
{
  const char* const blanks = " \t\r\n\v\f";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos)
    return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Doubled separators at the end of the folder and leading ones of the name are dropped: "a//" and
// "/b" give "a/b". An empty name still leaves the separator at the end, which FindIniFile uses to
// finish its folder.
std::string TSt7Installation::JoinPath(const std::string& folder, const std::string& name)
{
  if (folder.empty())
    return name;
  // One separator: the folder's own when it ends with one, else '/'.
  size_t end = folder.size();
  // Stops at one character, so a folder made of separators alone keeps one and back() below has
  // something to read.
  while (end > 1 && IsSeparator(folder[end - 1]) && IsSeparator(folder[end - 2]))
    --end;
  std::string joined = folder.substr(0, end);
  if (!IsSeparator(joined.back()))
    joined += '/';
  size_t start = 0;
  while (start < name.size() && IsSeparator(name[start]))
    ++start;
  return joined + name.substr(start);
}

std::string TSt7Installation::ReadCfgPathFromText(const std::string& text)
{
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    line = Trim(line);
    if (line.size() < 7)
      continue;
    bool keyword = true;
    for (size_t i = 0; i < 7 && keyword; ++i)
      keyword = std::toupper(static_cast<unsigned char>(line[i])) == "CFGPATH"[i];
    if (!keyword)
      continue;
    const size_t equals = line.find('=');
    if (equals == std::string::npos)
      return {};
    // The value names the configuration folder; the program folder is its
    // sibling "Bin", written with the value's own separator.
    std::string value = Trim(line.substr(equals + 1));
    if (value.size() < 4)
      return {};
    // A backslash is used only when the value has one and no '/'; mixed values get '/'.
    const char separator =
        value.find('\\') != std::string::npos && value.find('/') == std::string::npos ? '\\' : '/';
    size_t end = value.size();
    while (end > 0 && IsSeparator(value[end - 1]))
      --end;
    while (end > 0 && !IsSeparator(value[end - 1]))
      --end;
    // A value without a parent folder, such as Config, is used up entirely and gives no program
    // folder.
    if (end == 0)
      return {};
    return value.substr(0, end) + "Bin" + separator;
  }
  return {};
}

std::string TSt7Installation::ReadCfgPath(const std::string& iniFile)
{
  std::ifstream in(iniFile, std::ios::binary);
  if (!in)
    return {};
  std::ostringstream text;
  text << in.rdbuf();
  return ReadCfgPathFromText(text.str());
}

bool TSt7Installation::FindIniFile(int number, int& osMajorVersion, std::string& folder, std::string& name)
{
  if (number != 0 && number != 1)
    return false;
  const std::string windows = GetProfileString(kSt7FoldersSection, "WindowsFolder");
  const std::string programData = GetProfileString(kSt7FoldersSection, "ProgramData");
  const std::string systemDrive = GetProfileString(kSt7FoldersSection, "SystemDrive");
  // A set ProgramData folder stands for a system newer than XP.
  osMajorVersion = programData.empty() ? 5 : 6;
  std::string base;
  if (number == 0)
    base = windows;
  else if (osMajorVersion > 5)
    base = JoinPath(programData, "Straus7");
  else if (!systemDrive.empty())
    base = JoinPath(systemDrive, "Documents and Settings/All users/Straus7");
  // No folder configured: nothing to search (never the file system root).
  if (base.empty()) {
    folder.clear();
    name = IniNameIn({}, number);
    return false;
  }
  folder = JoinPath(base, "");
  name = IniNameIn(folder, number);
  return FileExists(JoinPath(folder, name));
}

bool TSt7Installation::ReadProfile(int number, TSt7Installation& record)
{
  if (number < 0 || number > 2)
    return false;
  const std::string section = SectionOf(number);
  record.m_version = number == 2 ? GetProfileInt(section, "Version", 0) : number;
  record.m_binPath = GetProfileString(section, "BinPath");
  record.m_iniPath = GetProfileString(section, "IniPath");
  return true;
}

// Installations 0 and 1 are found by search, so nothing is stored for them and the call still
// reports success.
bool TSt7Installation::WriteProfile(int number, const TSt7Installation& record)
{
  if (number < 0 || number > 2)
    return false;
  if (number != 2)
    return true;
  const std::string section = SectionOf(number);
  return WriteProfileInt(section, "Version", record.m_version) &&
         WriteProfileString(section, "BinPath", record.m_binPath) &&
         WriteProfileString(section, "IniPath", record.m_iniPath);
}

int TSt7Installation::Load(int number)
{
  if (number == -1)
    number = GetProfileInt("Product", "Straus7", 1);
  m_number = number;
  if (number < 0 || number > 2)
    return 1;
  int major = 0;
  std::string folder, name;
  if (number != 2 && !FindIniFile(number, major, folder, name))
    return 2;
  // For 0 and 1 this supplies the version; the two paths it reads are replaced below by those of
  // the INI search.
  ReadProfile(number, *this);
  if (number == 2) {
    name = IniNameIn(m_iniPath, m_version);
  } else {
    m_binPath = ReadCfgPath(JoinPath(folder, name));
    m_iniPath = folder;
  }
  if (m_binPath.empty())
    return 1;
  if (m_iniPath.empty())
    return 2;
  m_iniFile = JoinPath(m_iniPath, name);
  return 0;
}

bool TSt7Installation::HasExecutable() const
{
  return FileExists(JoinPath(m_binPath, "Straus7.exe"));
}

St7SettingsEditor SetSt7SettingsEditor(St7SettingsEditor editor)
{
  St7SettingsEditor previous = g_editor;
  g_editor = editor;
  return previous;
}

bool TSt7Installation::EditSettings()
{
  if (m_number < 0 || m_number > 2 || g_editor == nullptr)
    return false;
  int major = 0;
  std::string folder, name;
  // The result is ignored because folder and name may be filled even without the file, and the
  // dialog can then show where it is expected.
  if (m_number != 2)
    FindIniFile(m_number, major, folder, name);
  St7SettingsChoice choice;
  // The custom installation opens on its stored release and INI folder.
  choice.versionIndex = m_number == 2 ? (m_version == 1 ? 1 : 0) : m_number;
  choice.custom = m_number == 2;
  choice.binPath = m_binPath;
  choice.iniPath = m_number == 2 ? m_iniPath : (folder.empty() ? std::string() : JoinPath(folder, name));
  // A cancelled dialog leaves the record and the profile unchanged.
  if (!g_editor(choice))
    return false;
  m_number = choice.custom ? 2 : choice.versionIndex;
  m_version = choice.versionIndex;
  m_iniPath = choice.iniPath;
  m_binPath = choice.binPath;
  WriteProfileInt("Product", "Straus7", m_number);
  WriteProfile(m_number, *this);
  // Load reads the custom folders back from the profile, so the record has to be stored before it.
  return Load(m_number) == 0;
}

std::string GetSelectedSt7BinPath()
{
  TSt7Installation installation;
  installation.Load(-1);
  return installation.GetBinPath();
}
