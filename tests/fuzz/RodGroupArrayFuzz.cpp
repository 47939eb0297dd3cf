// Rod group lists read from an archive, with and without the third field.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/ClassManager.h"
#include "foundation/RodGroupArray.h"
#include "platform/core/Archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
  const std::vector<std::uint8_t> bytes(data, data + size);
  for (int version : {0x060515, 0x060516}) {
    FreeClassManagers();
    RegisterClassManager(4, version, {});
    TRodGroupArray groups;
    groups.SetAtGrow(0, {1, 2, 0.5, 3});
    try {
      CArchive ar(bytes);
      groups.Serialize(ar);
    } catch (const CArchiveException&) {
    }
  }
  FreeClassManagers();
  return 0;
}
