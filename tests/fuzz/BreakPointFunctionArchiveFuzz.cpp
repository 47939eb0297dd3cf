// A piecewise law (stress-strain curves and the like) and an integer array
// as project files hold them.
#include <memory>
#include <vector>

#include "foundation/BreakPointFunction.h"
#include "fuzz/ArchiveRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  FuzzCheck::CheckRecord(
      data, size,
      [] {
        const T2DPoint points[] = {{0.0, 0.0}, {0.002, 20.0}};
        return std::make_unique<TPieceFunction>(points, 2);
      },
      [](TPieceFunction& law, CArchive& ar) { law.Serialize(ar); });
  FuzzCheck::CheckRecord(
      data, size, [] { return std::make_unique<std::vector<std::int32_t>>(3, 7); },
      [](std::vector<std::int32_t>& array, CArchive& ar) { SerializeIntArray(ar, array); });
  return 0;
}
