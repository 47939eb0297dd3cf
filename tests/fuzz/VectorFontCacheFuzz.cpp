// The vector font cache (".vfn") from arbitrary bytes: a damaged file
// raises the archive's exception and nothing else.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/ShapeFont.h"
#include "platform/core/Archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  TFilterShp font("fuzz");
  try {
    CArchive ar(std::vector<std::uint8_t>(data, data + size));
    font.Serialize(ar);
  } catch (const CArchiveException&) {
    return 0;
  }
  CArchive again;
  font.Serialize(again);
  return 0;
}
