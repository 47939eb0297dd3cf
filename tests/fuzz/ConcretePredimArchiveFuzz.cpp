// Pre-dimensioning settings as beam-design files hold them; the first byte
// picks whether the file is older than the covers.
#include <memory>

#include "foundation/ClassManager.h"
#include "fuzz/ArchiveRoundTrip.h"
#include "materials/MaterialClassManager.h"
#include "rcsection/ConcretePredim.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size == 0)
    return 0;
  EnsureMaterialClassManager();
  const bool old = data[0] % 2;
  auto serialize = [](TConcretePredim& p, CArchive& ar) { p.Serialize(ar); };
  auto make = [] { return std::make_unique<TConcretePredim>(); };
  if (old) {
    TClassFileVersionScope scope;
    GetClassManager(kMaterialManagerNumber)->SetFileVersion(TConcretePredim::kCoverVersion - 1);
    FuzzCheck::CheckRecord(data + 1, size - 1, make, serialize, [](TConcretePredim& p, CArchive& ar) {
      ResetClassFileVersions();
      p.Serialize(ar);
    });
  } else {
    FuzzCheck::CheckRecord(data + 1, size - 1, make, serialize);
  }
  return 0;
}
