// Text pasted into a grid from the clipboard of any program: fields must
// land inside the grid only, as valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/core/TextEncoding.h"
#include "reports/GridClipboard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ForEachPastedField(text, 1, 2, 9, 6, [](int row, int column, const std::string& field) {
    if (row < 1 || row >= 9 || column < 2 || column >= 6)
      std::abort();
    for (size_t pos = 0; pos < field.size();) {
      char32_t cp = 0;
      if (!Platform::NextUtf8(field, pos, cp))
        std::abort();
    }
  });
  return 0;
}
