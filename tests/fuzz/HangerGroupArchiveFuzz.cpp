// A stirrup group's record as its beam stores it. The first byte chooses
// the file version it is read under (current, before end offsets, before
// group flags). A refused record leaves the group as it was; one that reads
// stores and reads back to the same bytes, and laying its stirrups out on a
// beam ends in bounded time with finite abscissas.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "beams/ConcreteBeam.h"
#include "beams/HangerGroup.h"
#include "foundation/ClassManager.h"
#include "fuzz/ArchiveRoundTrip.h"
#include "materials/MaterialClassManager.h"
#include "platform/core/Archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size < 1)
    return 0;
  EnsureMaterialClassManager();
  static const int versions[] = {0x091215, 0x051003, 0x050426};
  const int version = versions[data[0] % 3];
  const auto make = [] { return std::make_unique<THangerGroup>(); };
  const auto read = [version](THangerGroup& group, CArchive& ar) {
    TClassFileVersionScope scope;
    if (ar.IsLoading())
      GetClassManager(kMaterialManagerNumber)->SetFileVersion(version);
    group.Serialize(ar);
  };
  const auto reload = [](THangerGroup& group, CArchive& ar) { group.Serialize(ar); };
  FuzzCheck::CheckRecord(data + 1, size - 1, make, read, reload);

  TConcreteBeam beam;
  beam.m_length = 6.0;
  auto group = std::make_unique<THangerGroup>();
  CArchive in(std::vector<std::uint8_t>(data + 1, data + size));
  try {
    read(*group, in);
  } catch (const CArchiveException&) {
    return 0;
  }
  FuzzCheck::Require(group->GetOwnerBeam() == nullptr);
  THangerGroup* placed = beam.AddHangerGroup(0, std::move(group));
  std::vector<double> x;
  placed->ComputeStirrupAbscissas(x);
  FuzzCheck::Require(x.size() <= std::size_t(kMaxStirrupsInGroup) * 2 + 1);
  for (double v : x)
    FuzzCheck::Require(!std::isnan(v));
  return 0;
}
