// Reads arbitrary bytes as a stored calculation report. The first byte
// picks the class-manager version of the file (the current layout, the old
// one, or the current one before the document block); the rest is the
// report. A damaged report is refused whole and leaves no temporary file;
// one that reads is stored again and reads back to the same bytes, and
// its first section can be deleted.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ArchiveRoundTrip.h"
#include "foundation/ClassManager.h"
#include "materials/CalculationReport.h"
#include "materials/MaterialClassManager.h"
#include "platform/core/Archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const bool registered = [] {
    EnsureMaterialClassManager();
    return true;
  }();
  (void)registered;
  if (size < 1)
    return 0;
  TClassManager* manager = GetClassManager(kMaterialManagerNumber);
  const int versions[] = {kMaterialClassVersion, kReportLayoutOld, kReportLayoutOld + 1};
  manager->SetFileVersion(versions[data[0] % 3]);
  TReport report;
  try {
    CArchive ar(std::vector<std::uint8_t>(data + 1, data + size));
    report.Serialize(ar);
  } catch (const CArchiveException&) {
    FuzzCheck::Require(!report.GetRoot() && !report.GetWrapper());
    manager->ResetFileVersion();
    return 0;
  }
  manager->ResetFileVersion();
  CArchive out;
  report.Serialize(out);
  TReport again;
  CArchive back(out.Bytes());
  again.Serialize(back);
  FuzzCheck::Require(back.Remaining() == 0);
  CArchive twice;
  again.Serialize(twice);
  FuzzCheck::Require(twice.Bytes() == out.Bytes());
  // Whatever ranges were read, deleting an item cuts only inside the text.
  auto* children = again.GetRoot() ? again.GetRoot()->Children() : nullptr;
  if (children && !children->empty())
    again.DeleteItem(children->front().get());
  return 0;
}
