// Compiled shape fonts ("shapes 1.1" and unifont) from arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/ShapeFont.h"
#include "platform/core/MessageSink.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  Platform::ScopedMessageRecorder quiet;
  TFilterShp font("fuzz");
  if (font.LoadShx(std::vector<std::uint8_t>(data, data + size)))
    for (unsigned code = 0; code < font.GetGlyphSlots(); ++code)
      if (const TCadFont* g = font.GetGlyph(code))
        if (!g->IsConsistent())
          __builtin_trap();
  return 0;
}
