// The profile file as another program (or a damaged disk) may leave it,
// read through the profile functions and the window placements kept in it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "foundation/WindowPlacement.h"
#include "fuzz/ArchiveRoundTrip.h"
#include "fuzz/ScratchFiles.h"
#include "platform/core/Profile.h"

namespace {

std::string ProfilePath()
{
  static const std::string path = [] {
    const std::string folder = FuzzScratch::Folder("mirandel-profile-fuzz");
    FuzzCheck::Require(!folder.empty());
    setenv("MIRANDEL_PROFILE_DIR", folder.c_str(), 1);
    Platform::SetProfileName("Fuzz");
    return Platform::GetProfilePath();
  }();
  return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string path = ProfilePath();
  FILE* file = std::fopen(path.c_str(), "wb");
  FuzzCheck::Require(file != nullptr);
  FuzzCheck::Require(std::fwrite(data, 1, size, file) == size);
  std::fclose(file);

  Platform::GetProfileInt("Settings", "Units", 0);
  const std::string text = Platform::GetProfileString("Settings", "Folder", "none");
  std::vector<std::uint8_t> bytes;
  Platform::GetProfileBinary("Settings", "Colours", bytes);
  const std::string section = ResizeDialogSection("Slab");
  if (std::optional<TWindowPlacement> placement = LoadWindowPlacement(section))
    FuzzCheck::Require(TWindowPlacement::FromBytes(placement->ToBytes()) == placement);

  // A value written into whatever the file holds reads back, and the
  // other values keep theirs.
  const std::string value = " a\\b\r\n=c ";
  if (Platform::WriteProfileString("Settings", "Written", value)) {
    FuzzCheck::Require(Platform::GetProfileString("Settings", "Written") == value);
    FuzzCheck::Require(Platform::GetProfileString("Settings", "Folder", "none") == text);
  }
  std::remove(path.c_str());
  return 0;
}
