// Reads arbitrary bytes as a stored beam solid (the winged-edge solid, then
// the length), then copies, measures and stores what was read: a damaged
// file may be refused with an archive exception, never crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "femodel/BeamSolid.h"
#include "foundation/ClassManager.h"
#include "platform/core/Archive.h"
#include "sections/GeometryClassManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  EnsureGeometryClassManager();
  if (size == 0)
    return 0;
  // The first byte chooses the geometry version: with face tags or without.
  TClassFileVersionScope scope;
  GetClassManager(kGeometryManagerNumber)->SetFileVersion((data[0] & 1) ? 0x030728 : 0x080215);
  try {
    CArchive ar(std::vector<std::uint8_t>(data + 1, data + size));
    TBeamSolid solid;
    solid.Serialize(ar);
    std::unique_ptr<TBeamSolid> copy(solid.Clone());
    T2DRect rect;
    copy->GetSolid().GetBoundingRect(rect, nullptr);
    CArchive out;
    copy->Serialize(out);
  } catch (const CArchiveException&) {
  }
  return 0;
}
