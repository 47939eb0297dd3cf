// Reads arbitrary bytes as the slab-area record of a project file (with its
// grid and soil catalogue): a damaged record may be refused with an archive
// exception, never crash, hang or leak, and a refused one changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/core/Archive.h"
#include "slab/Area.h"
#include "slab/ProjectFileVersion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size == 0)
    return 0;
  // The first byte chooses the project-file version, 256 to 265.
  TProjectFileVersionScope version(256 + data[0] % 10);
  const std::vector<std::uint8_t> bytes(data + 1, data + size);
  ReleaseSlabCatalogues();
  TOrvnArea area;
  const size_t soils = GetSoilCatalogue().size();
  try {
    CArchive ar(bytes);
    area.Serialize(ar);
    (void)area.GetEffectiveWinkler();
    (void)area.GetSoil();
  } catch (const CArchiveException&) {
    if (area.SizeX != 4 || GetSoilCatalogue().size() != soils)
      std::abort();
  }
  ReleaseSlabCatalogues();
  return 0;
}
