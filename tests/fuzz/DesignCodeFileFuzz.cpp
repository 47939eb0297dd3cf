// Reads arbitrary bytes as a design-code file (".lrf"): a damaged file is
// refused with an archive exception, never a crash, hang or leak, and a
// refused file leaves the code without report or combinations. Two report
// classes with small forms of their own take identifiers, so that files
// carrying a report are read through.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/ClassManager.h"
#include "materials/CalculationReport.h"
#include "materials/MaterialClassManager.h"
#include "materials/ReferenceRule.h"
#include "platform/core/Archive.h"

class FuzzReport : public TReport {
  DECLARE_SERIAL(FuzzReport)
public:
  void Serialize(CArchive& ar) override
  {
    if (!ar.IsStoring())
      ar >> text;
  }
  std::string text;
};
IMPLEMENT_SERIAL(FuzzReport, TReport, 1)

class FuzzReportOptions : public TReportBuilderData {
  DECLARE_SERIAL(FuzzReportOptions)
public:
  void Serialize(CArchive& ar) override
  {
    if (!ar.IsStoring())
      ar >> flags;
  }
  std::int32_t flags = 0;
};
IMPLEMENT_SERIAL(FuzzReportOptions, TReportBuilderData, 1)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const bool registered = [] {
    EnsureMaterialClassManager();
    // Two slots of classes that a design-code file never names otherwise.
    SetMaterialClass(0, RUNTIME_CLASS(FuzzReport));
    SetMaterialClass(1, RUNTIME_CLASS(FuzzReportOptions));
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
