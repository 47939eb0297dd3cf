// Shape font source text from arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "graphics/ShapeFont.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  TFilterShp font("fuzz");
  if (font.LoadShp(std::string_view(reinterpret_cast<const char*>(data), size)))
    for (unsigned code = 0; code < font.GetGlyphSlots(); ++code)
      if (const TCadFont* g = font.GetGlyph(code))
        if (!g->IsConsistent())
          __builtin_trap();
  return 0;
}
