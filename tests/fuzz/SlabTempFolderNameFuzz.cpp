// Reads arbitrary bytes as a name found in the user's temporary folder, as a
// start does before removing a killed instance's analysis folder: a name is
// ours only as "slab-<process id>-XXXXXX", and its process id is never
// negative, never overflows and is read from the digits alone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "slab/TempFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string name(reinterpret_cast<const char*>(data), size);
  const int owner = SlabTempFolderOwner(name);
  if (owner < 0)
    std::abort();
  if (owner > 0) {
    const std::size_t dash = name.find('-', 5);
    if (name.rfind("slab-", 0) != 0 || dash == std::string::npos || name.size() != dash + 7 ||
        std::stoll(name.substr(5, dash - 5)) != owner)
      std::abort();
  }
  return 0;
}
