// Polygons, contours with arcs and regions (arrays of contours) as project
// files hold them; the first byte of the input picks the record.
#include <memory>

#include "foundation/ExPolygon.h"
#include "foundation/Polygon.h"
#include "fuzz/ArchiveRoundTrip.h"

namespace {

template <class T> void Check(const std::uint8_t* data, std::size_t size)
{
  FuzzCheck::CheckRecord(
      data, size, [] { return std::make_unique<T>(); }, [](T& object, CArchive& ar) { object.Serialize(ar); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size == 0)
    return 0;
  switch (data[0] % 3) {
  case 0:
    Check<TPolygon2D>(data + 1, size - 1);
    break;
  case 1:
    Check<TExPolygon2D>(data + 1, size - 1);
    break;
  default:
    Check<TExArrayPolygon2D>(data + 1, size - 1);
    break;
  }
  return 0;
}
