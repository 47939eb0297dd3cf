/*
 * Reads and writes settings as text lines of one INI file. Nothing is cached: each Get call works
 * out the path, loads and parses the file through Lookup and decodes one raw value; each Write
 * call encodes its value and hands it to Store, which loads the file, changes it in IniLines and
 * writes the whole text back. Comments, blank lines and unrelated entries therefore survive a
 * write. The selected profile name is the only state kept here between calls, so SetProfileName
 * takes effect from the next call on.
 */
#include "platform/core/Profile.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Files.h"
#include "platform/core/TextEncoding.h"
#include "platform/core/MessageSink.h"

namespace Platform {

namespace {

std::string g_profileName = "Mirandel";

constexpr const char* kBlank = " \t";

std::string Trim(const std::string& s)
{
  const auto first = s.find_first_not_of(kBlank);
  if (first == std::string::npos)
    return {};
  return s.substr(first, s.find_last_not_of(kBlank) - first + 1);
}

// Folds only A-Z, byte by byte and whatever the locale: "Width" matches "WIDTH", while accented
// letters have to agree exactly.
bool SameName(const std::string& a, const std::string& b)
{
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const unsigned char x = a[i], y = b[i];
    if ((x >= 'A' && x <= 'Z' ? x + 32 : x) != (y >= 'A' && y <= 'Z' ? y + 32 : y))
      return false;
  }
  return true;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Makes a text fit on one line in a form DecodeText can undo. Bytes from 0x80 up pass unchanged,
// so UTF-8 stays readable in the file; a byte 0x01 becomes the four characters \x01.
std::string EncodeText(const std::string& value)
{
  std::string out;
  for (const char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
    case '\\':
      out += "\\\\";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    default:
      if (c < 0x20 || c == 0x7F) {
        out += "\\x";
        out += kHexDigits[c >> 4];
        out += kHexDigits[c & 15];
      } else {
        out += ch;
      }
    }
  }
  // DecodeText trims blanks and takes off one pair of quotes, so edge spaces need quotes around
  // them, and a text that itself begins with a quote needs an extra pair to keep its own. Edge
  // tabs are already escaped by now.
  if (!out.empty() && (out.front() == ' ' || out.back() == ' ' || out.front() == '"'))
    out = '"' + out + '"';
  return out;
}

// Undoes EncodeText backwards: trim, unquote, then unescape. Unescaping first would turn an
// escaped tab at the edge into a blank that Trim removes.
std::string DecodeText(const std::string& raw)
{
  std::string s = Trim(raw);
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
    s = s.substr(1, s.size() - 2);
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const char next = s[i + 1];
    if (next == '\\' || next == 'n' || next == 'r' || next == 't') {
      out += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : '\\';
      ++i;
    } else if (next == 'x' && i + 3 < s.size() && HexDigitValue(s[i + 2]) >= 0 && HexDigitValue(s[i + 3]) >= 0) {
      // "\x41" gives 4 * 16 + 1 = 65, the letter A. With fewer than two hex digits after the x,
      // the backslash stays as text.
      out += static_cast<char>(HexDigitValue(s[i + 2]) * 16 + HexDigitValue(s[i + 3]));
      i += 3;
    } else {
      // Not one of ours: a backslash typed by hand stays as it is.
      out += s[i];
    }
  }
  return out;
}

bool ValidSection(const std::string& name)
{
  return !name.empty() && name == Trim(name) && name.find_first_of("\r\n") == std::string::npos;
}

// Refuses names that would not be found again: an '=' would cut the name short, a leading ';' or
// '#' makes the line a comment, and "[a" with the value "b]" would read as the header [a=b].
bool ValidEntry(const std::string& name)
{
  return ValidSection(name) && name.find('=') == std::string::npos && name[0] != '[' && name[0] != ';' &&
         name[0] != '#';
}

// The lines of a profile file, and where its sections and entries are.
class IniLines {
public:
  std::vector<std::string> lines;

  void Parse(const std::vector<std::uint8_t>& bytes)
  {
    lines.clear();
    std::string line;
    // Carriage returns at the end of a line are line-ending debris (a file
    // edited on another system, or cut short), never part of a value: the
    // program writes its own as "\r". Dropping all of them, on the last
    // line too, reads a line the same before and after it is written back.
    const auto endLine = [&] {
      while (!line.empty() && line.back() == '\r')
        line.pop_back();
      lines.push_back(std::move(line));
      line.clear();
    };
    for (const std::uint8_t b : bytes) {
      if (b == '\n')
        endLine();
      else
        line += static_cast<char>(b);
    }
    if (!line.empty())
      endLine();
  }

  std::string Text() const
  {
    std::string text;
    for (const auto& line : lines)
      text += line + '\n';
    return text;
  }

  // Blanks around and just inside the brackets are ignored, so "[ View ]" names View. `name` is
  // written only when the line is a header.
  static bool IsHeader(const std::string& line, std::string* name = nullptr)
  {
    const std::string t = Trim(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']')
      return false;
    if (name)
      *name = Trim(t.substr(1, t.size() - 2));
    return true;
  }

  // Index of the section's header line, or npos.
  size_t FindSection(const std::string& section) const
  {
    std::string name;
    for (size_t i = 0; i < lines.size(); ++i)
      if (IsHeader(lines[i], &name) && SameName(name, section))
        return i;
    return std::string::npos;
  }

  // One past the last line of the section whose header is at `header`.
  size_t SectionEnd(size_t header) const
  {
    // Callers rule out npos first: npos + 1 wraps to 0, and the scan would start at the top of the
    // file.
    size_t i = header + 1;
    while (i < lines.size() && !IsHeader(lines[i]))
      ++i;
    return i;
  }

  // Index of the entry's line in the section, or npos; `raw` gets its value.
  size_t FindEntry(size_t header, const std::string& entry, std::string* raw = nullptr) const
  {
    const size_t end = SectionEnd(header);
    for (size_t i = header + 1; i < end; ++i) {
      const std::string t = Trim(lines[i]);
      if (t.empty() || t[0] == ';' || t[0] == '#')
        continue;
      // Only the first '=' separates, so "a=b=c" is entry a with the value "b=c".
      const auto eq = t.find('=');
      if (eq == std::string::npos || !SameName(Trim(t.substr(0, eq)), entry))
        continue;
      if (raw)
        *raw = t.substr(eq + 1);
      return i;
    }
    return std::string::npos;
  }

  // Changes or adds one entry and leaves the existing other lines alone. A new section goes to the
  // end, set off by a blank line unless the file is empty or already ends in one.
  void Set(const std::string& section, const std::string& entry, const std::string& encoded)
  {
    const std::string line = entry + "=" + encoded;
    size_t header = FindSection(section);
    if (header == std::string::npos) {
      if (!lines.empty() && !Trim(lines.back()).empty())
        lines.emplace_back();
      lines.push_back("[" + section + "]");
      lines.push_back(line);
      return;
    }
    if (const size_t at = FindEntry(header, entry); at != std::string::npos) {
      // Keep the entry's spelling as the file has it.
      const std::string t = Trim(lines[at]);
      lines[at] = Trim(t.substr(0, t.find('='))) + "=" + encoded;
      return;
    }
    // After the section's last non-blank line, so blank separators stay.
    size_t at = SectionEnd(header);
    // With the lines [A], x=1, a blank and [B], the section ends at index 3 and the new line goes
    // in at 2, before the blank. The bound keeps it below the header.
    while (at > header + 1 && Trim(lines[at - 1]).empty())
      --at;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), line);
  }
};

std::string ProfileFolder()
{
  if (const char* dir = std::getenv("MIRANDEL_PROFILE_DIR"); dir && *dir)
    return dir;
  // A relative XDG_CONFIG_HOME is passed over, as the XDG specification asks.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
    return std::string(xdg) + "/Mirandel";
  std::string home;
  if (const char* env = std::getenv("HOME"); env && *env)
    home = env;
  else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
    home = pw->pw_dir;
  return home + "/.config/Mirandel";
}

// Reads the profile's lines. A missing file is an empty profile; a file
// that exists but cannot be read answers false, so a write cannot replace it.
bool Load(IniLines& ini, std::string& message)
{
  const std::string path = GetProfilePath();
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) {
    ini.lines.clear();
    return true;
  }
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(path, bytes, message))
    return false;
  ini.Parse(bytes);
  return true;
}

// `value` changes only on success. A file that cannot be read gives the same answer as a missing
// entry and, unlike in Store, no trace line is written here.
bool Lookup(const std::string& section, const std::string& entry, std::string& value)
{
  IniLines ini;
  std::string message;
  if (!Load(ini, message))
    return false;
  const size_t header = ini.FindSection(section);
  std::string raw;
  if (header == std::string::npos || ini.FindEntry(header, entry, &raw) == std::string::npos)
    return false;
  value = DecodeText(raw);
  return true;
}

// Puts `encoded` into the line as it is, so callers must pass text free of line breaks.
bool Store(const std::string& section, const std::string& entry, const std::string& encoded)
{
  if (!ValidSection(section) || !ValidEntry(entry)) {
    Trace("Profile: invalid section or entry name [" + section + "] " + entry);
    return false;
  }
  IniLines ini;
  std::string message;
  bool ok = Load(ini, message);
  if (ok) {
    ini.Set(section, entry, encoded);
    const std::string path = GetProfilePath();
    const std::string text = ini.Text();
    // The folders come first, since the first write may find none; a failure there skips the
    // write. Mode 0700 keeps them to the owner.
    ok = MakeFolders(path.substr(0, path.find_last_of('/')), 0700, message) &&
         WriteWholeFile(path, text.data(), text.size(), message);
  }
  if (!ok)
    Trace("Profile: " + message);
  return ok;
}

} // namespace

void SetProfileName(const std::string& name)
{
  g_profileName = name;
}

std::string GetProfileName()
{
  return g_profileName;
}

std::string GetProfilePath()
{
  return ProfileFolder() + "/" + g_profileName + ".ini";
}

int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue)
{
  std::string text;
  if (!Lookup(section, entry, text))
    return defaultValue;
  text = Trim(text);
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be a number in the range of int: "12px" stops short of the end and
  // 3000000000 reports an error, so both give the default.
  return ec == std::errc() && ptr == end && !text.empty() ? value : defaultValue;
}

std::string GetProfileString(const std::string& section, const std::string& entry,
                             const std::string& defaultValue)
{
  std::string text;
  return Lookup(section, entry, text) ? text : defaultValue;
}

bool GetProfileBinary(const std::string& section, const std::string& entry, std::vector<std::uint8_t>& data)
{
  data.clear();
  std::string text;
  if (!Lookup(section, entry, text))
    return false;
  text = Trim(text);
  if (text.size() % 2)
    return false;
  // Filled aside and moved over at the end, so a bad digit halfway leaves `data` empty. An entry
  // with an empty value is a success with no bytes.
  std::vector<std::uint8_t> bytes(text.size() / 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int hi = HexDigitValue(text[2 * i]), lo = HexDigitValue(text[2 * i + 1]);
    if (hi < 0 || lo < 0)
      return false;
    bytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  data = std::move(bytes);
  return true;
}

bool WriteProfileInt(const std::string& section, const std::string& entry, int value)
{
  return Store(section, entry, std::to_string(value));
}

bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value)
{
  return Store(section, entry, EncodeText(value));
}

bool WriteProfileBinary(const std::string& section, const std::string& entry, const void* data,
                        std::size_t size)
{
  std::string hex;
  hex.reserve(size * 2);
  const auto* p = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    hex += kHexDigits[p[i] >> 4];
    hex += kHexDigits[p[i] & 15];
  }
  return Store(section, entry, hex);
}

} // namespace Platform
