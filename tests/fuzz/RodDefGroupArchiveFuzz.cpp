// Rod definition groups as beam files hold them: a read either takes the
// whole group or refuses it and keeps the one there; what it takes writes
// back to the same bytes.
#include <memory>

#include "fuzz/ArchiveRoundTrip.h"
#include "rcsection/RodPlacement.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  FuzzCheck::CheckRecord(
      data, size, [] { return std::make_unique<TRodDefGroup>(); },
      [](TRodDefGroup& group, CArchive& ar) { group.Serialize(ar); });
  return 0;
}
