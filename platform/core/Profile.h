// The program's profile: integers, texts and binary values by section and
// entry, kept in an INI-style text file per profile name in the user's
// configuration folder ($XDG_CONFIG_HOME, else ~/.config, then "Mirandel").
// $MIRANDEL_PROFILE_DIR, when set, names the folder instead (tests).
//
//   [Section]
//   Entry=value
//
// Integers are decimal, binary values hexadecimal digits. Texts keep every
// character: backslash, line breaks and other control characters are
// escaped, and a text with spaces at either end is quoted. Section and entry
// names compare without regard to letter case, as they always did.
// Every write replaces the file whole (temporary file and rename).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

// Selects the profile that the functions below use ("Mirandel" until set).
void SetProfileName(const std::string& name);
std::string GetProfileName();

// The file of the selected profile.
std::string GetProfilePath();

// The value of the entry, or the default when the entry is missing or does
// not hold a value of that kind.
int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue);
std::string GetProfileString(const std::string& section, const std::string& entry,
                             const std::string& defaultValue = {});
// False (and `data` emptied) when the entry is missing or not hexadecimal.
bool GetProfileBinary(const std::string& section, const std::string& entry, std::vector<std::uint8_t>& data);

// Stores the value. False when the profile file cannot be read or written,
// or when a name is empty or could not be read back (line breaks, '=' in an
// entry, ']' in a section, spaces at either end); the file is then unchanged.
bool WriteProfileInt(const std::string& section, const std::string& entry, int value);
bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value);
bool WriteProfileBinary(const std::string& section, const std::string& entry, const void* data,
                        std::size_t size);

} // namespace Platform
