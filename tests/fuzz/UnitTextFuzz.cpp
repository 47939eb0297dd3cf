// Unit texts and values with units as users type them.
#include <cstdint>
#include <string_view>

#include "foundation/Units.h"
#include "fuzz/ArchiveRoundTrip.h"
#include "fuzz/QuietMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  FuzzCheck::QuietMessages quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (int mode : {0, 1}) {
    TUnitParser parser(mode);
    TUnitsType unit;
    if (parser.Parse(text, unit, false) == 1) {
      // The unit's text (the input in its normal form) reads again to the
      // same unit.
      TUnitsType again;
      FuzzCheck::Require(parser.Parse(unit.symbol, again, false) == 1 && again.IsEqual(unit) == 1);
    }
    double value = 0;
    TUnitsType withValue;
    parser.ParseValueAndUnit(text, value, withValue);
    int group = 0, position = 0;
    parser.FindUnitGroup(text, group, position, withValue);
  }
  return 0;
}
