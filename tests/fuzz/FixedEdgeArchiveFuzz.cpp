// Fixed edges and their part as a concrete beam's drawing stores them. The
// first byte chooses the record: an edge (entity data and its two points)
// or the edges' part. A refused record leaves the object as it was; one
// that reads stores and reads back to the same bytes, and an edge read is
// always finite and without beam.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "femodel/FixedEdge.h"
#include "foundation/ClassManager.h"
#include "fuzz/ArchiveRoundTrip.h"
#include "platform/core/Archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size < 1)
    return 0;
  const auto serialize = [](auto& object, CArchive& ar) { object.Serialize(ar); };
  if (data[0] % 2 == 0) {
    const auto make = [] {
      return std::make_unique<TFixedEdge>(T3DPoint(1, 2, 3), T3DPoint(4, 5, 6.5), 1, 3, 5, nullptr, 8);
    };
    FuzzCheck::CheckRecord(data + 1, size - 1, make, serialize);
    TFixedEdge edge;
    CArchive in(std::vector<std::uint8_t>(data + 1, data + size));
    try {
      edge.Serialize(in);
    } catch (const CArchiveException&) {
      return 0;
    }
    for (const T3DPoint& p : {edge.GetStart(), edge.GetEnd()})
      FuzzCheck::Require(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    FuzzCheck::Require(edge.GetBeam() == nullptr && edge.GetKind() == 0);
    return 0;
  }
  std::vector<const CRuntimeClass*> geometry(15, nullptr);
  InstallPartClasses(geometry);
  RegisterClassManager(2, kPartListsLastVersion, geometry);
  const auto make = [] { return std::make_unique<TFixedEdgePart>("Spigoli", nullptr); };
  // Sub-parts and entities named by a record are never resolved here: the
  // read lists stay unresolved and are dropped with the part.
  FuzzCheck::CheckRecord(data + 1, size - 1, make, serialize);
  FreeClassManagers();
  return 0;
}
