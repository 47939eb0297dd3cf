// A unit record as a project file holds it.
#include <memory>

#include "foundation/Units.h"
#include "fuzz/ArchiveRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  FuzzCheck::CheckRecord(
      data, size, [] { return std::make_unique<TUnitsType>(0x8697, "kN", 1000.0); },
      [](TUnitsType& unit, CArchive& ar) { unit.Serialize(ar); });
  return 0;
}
