// A Straus7 INI file as any installation (or a damaged disk) may leave it,
// read for its program folder through the installation record.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "filters/St7Installation.h"
#include "fuzz/ArchiveRoundTrip.h"
#include "fuzz/ScratchFiles.h"
#include "platform/core/Profile.h"

namespace {

// A private folder holding the profile and the release 2.3 INI file.
std::string Folder()
{
  static const std::string folder = [] {
    const std::string made = FuzzScratch::Folder("mirandel-st7ini-fuzz");
    FuzzCheck::Require(!made.empty());
    setenv("MIRANDEL_PROFILE_DIR", made.c_str(), 1);
    Platform::SetProfileName("Fuzz");
    FuzzCheck::Require(Platform::WriteProfileString(kSt7FoldersSection, "WindowsFolder", made));
    FuzzCheck::Require(Platform::WriteProfileInt("Product", "Straus7", 0));
    return made;
  }();
  return folder;
}

bool EndsWith(const std::string& text, const std::string& end)
{
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string ini = Folder() + "/Straus7.ini";
  FILE* file = std::fopen(ini.c_str(), "wb");
  FuzzCheck::Require(file != nullptr);
  FuzzCheck::Require(std::fwrite(data, 1, size, file) == size);
  std::fclose(file);

  const std::string folder = TSt7Installation::ReadCfgPath(ini);
  FuzzCheck::Require(folder == TSt7Installation::ReadCfgPathFromText(std::string(data, data + size)));
  FuzzCheck::Require(folder.empty() || EndsWith(folder, "Bin/") || EndsWith(folder, "Bin\\"));
  TSt7Installation installation;
  const int result = installation.Load(-1);
  FuzzCheck::Require(result == (folder.empty() ? 1 : 0));
  FuzzCheck::Require(GetSelectedSt7BinPath() == folder);
  return 0;
}
