// Reads arbitrary bytes as a section file (the section, then its region by
// class identifier) and as a lone region: a damaged file may be refused with
// an archive exception, never crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/ClassManager.h"
#include "platform/core/Archive.h"
#include "sections/GeometryClassManager.h"
#include "sections/Region.h"
#include "sections/Section.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  EnsureGeometryClassManager();
  if (size == 0)
    return 0;
  // The first byte chooses the reader and the geometry version of the file.
  static const int versions[] = {0x080215, 0x080214, 0x071024, 0x070906, 0x06071F, 0x010600};
  const std::uint8_t mode = data[0];
  TClassFileVersionScope scope;
  GetClassManager(kGeometryManagerNumber)->SetFileVersion(versions[(mode >> 1) % 6]);
  const std::vector<std::uint8_t> bytes(data + 1, data + size);
  try {
    CArchive ar(bytes);
    if (mode & 1) {
      TSection section;
      section.Serialize(ar);
      if (TRegion* region = section.GetRegion()) {
        region->GetOutline();
        (void)section.GetArea();
      }
    } else {
      auto region = ReadObjectById<TRegion>(ar, RUNTIME_CLASS(TRegion));
      double q = 0, chord = 0;
      T2DPoint d(1, 0);
      region->GetShearData(0, {0, 0}, q, chord, d);
    }
  } catch (const CArchiveException&) {
  }
  return 0;
}
