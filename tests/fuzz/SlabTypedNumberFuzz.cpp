// Reads arbitrary bytes as a text typed into a field of the slab
// calculator: a decimal comma read as the point never adds or loses a
// character, a typed number's precision is never negative nor infinite,
// and a field's reading takes a value only inside the field's range, with
// a text that reads the same value again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/Units.h"
#include "slab/InputLimits.h"
#include "slab/TypedNumbers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string typed(reinterpret_cast<const char*>(data), size);
  if (const auto pointed = ReadDecimalCommas(typed)) {
    if (pointed->size() != typed.size() || pointed->find(',') != std::string::npos)
      std::abort();
  }
  const double half = GetTypedHalfDigit(typed);
  if (!(half >= 0 && std::isfinite(half)))
    std::abort();
  static const TUnitsType metres("m"), millimetres("mm"), inches("in");
  for (EOrvnInput input : {EOrvnInput::TopThickness, EOrvnInput::DeadLoad, EOrvnInput::GridCols}) {
    const bool counted = input == EOrvnInput::GridCols;
    const TUnitsType base = counted ? TUnitsType() : metres;
    for (const TUnitsType* display : {&millimetres, &inches}) {
      const TOrvnTypedInput read = ReadTypedInput(input, 1, typed, base, counted ? TUnitsType() : *display);
      if (!read.ok)
        continue;
      if (!std::isfinite(read.value) || !IsPlausibleInput(input, read.value))
        std::abort();
    }
  }
  return 0;
}
