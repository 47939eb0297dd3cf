// Numbers with units as users type them into numeric fields.
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/NumString.h"
#include "foundation/Units.h"
#include "fuzz/QuietMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  FuzzCheck::QuietMessages quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CNumString number;
  number.SetUnitText("N", "kN");
  number.SetText(text);
  std::string out;
  number.Format(out);
  number.FormatDoubleExact(out);
  // The typed text as a unit of its own.
  CNumString other(1.0);
  other.SetUnitText(text, text);
  other.SetText("2*3.5");
  other.Format(out);
  return 0;
}
