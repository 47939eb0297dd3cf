// One bar group archived alone: read whole or refused.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Archive.h"
#include "results/BarHelpers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
  try {
    CArchive ar(std::vector<std::uint8_t>(data, data + size));
    SRodGroup group;
    LoadRodGroup(ar, group);
  } catch (const CArchiveException&) {
  }
  return 0;
}
