// RTF masks from template files: keys, directives and repeated table rows
// expanded, whatever the text holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "reports/RtfMask.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size > 65536)
    return 0;
  TRtfMask mask(std::string(reinterpret_cast<const char*>(data), size));
  mask.m_values["NOME"] = [](TRtfMask&) { return std::string("Trave %1%"); };
  mask.m_values["VUOTO"] = [](TRtfMask&) { return std::string(); };
  mask.Expand();
  // Every directive is gone, and a row stands at most 11 times.
  if (mask.m_text.size() > 11 * size + 16 * size + 64)
    __builtin_trap();
  return 0;
}
