// Bar notation as users type or paste it: no crash, and an accepted text
// written back in its plain form reads as the same groups.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "foundation/RodGroupArray.h"
#include "fuzz/QuietMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  FuzzCheck::QuietMessages quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TRodGroupArray groups;
  if (!ParseRodItem(groups, text))
    return 0;
  TRodGroupArray again;
  if (!ParseRodItem(again, groups.GetText(0)) || again.GetSize() != groups.GetSize())
    std::abort();
  for (int i = 0; i < groups.GetSize(); ++i) {
    const SRodGroup a = groups.GetAt(i);
    const SRodGroup b = again.GetAt(i);
    if (a.Count != b.Count || a.Diameter != b.Diameter || a.Thickness != b.Thickness || b.Count < 1 ||
        b.Diameter < 1)
      std::abort();
  }
  return 0;
}
