// Reads arbitrary bytes as a design-code file (".lrf"): a damaged file is
// refused with an archive exception, never a crash, hang or leak, and a
// refused file leaves the code without report or combinations. A file
// carrying a report reads it through the report classes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/ClassManager.h"
#include "materials/CalculationReport.h"
#include "materials/MaterialClassManager.h"
#include "materials/ReferenceRule.h"
#include "platform/core/Archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const bool registered = [] {
    EnsureMaterialClassManager();
    return true;
  }();
  (void)registered;
  const std::vector<std::uint8_t> bytes(data, data + size);
  TReferenceRule code;
  try {
    CArchive ar(bytes);
    code.Serialize(ar);
  } catch (const CArchiveException&) {
    if (code.GetReport() || code.GetCombiManager())
      std::abort();
    return 0;
  }
  // What was read is written again.
  CArchive out;
  code.Serialize(out);
  return 0;
}
