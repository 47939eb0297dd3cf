// The class managers' version table of catalogue files, then catalogue
// elements read by class identifier in the layout the table announced.
#include <memory>
#include <vector>

#include "foundation/CatElement.h"
#include "foundation/ClassManager.h"
#include "fuzz/ArchiveRoundTrip.h"

namespace {

void RegisterManagers()
{
  FreeClassManagers();
  RegisterClassManager(CreateFrameworkClassManager());
  const CRuntimeClass* structural[] = {RUNTIME_CLASS(TCatElement)};
  RegisterClassManager(4, 0x091215, structural);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  RegisterManagers();
  TClassFileVersionScope versions;
  CArchive in(std::vector<std::uint8_t>(data, data + size));
  CArchive tableBefore;
  SerializeClassManagerTable(tableBefore);
  try {
    SerializeClassManagerTable(in);
  } catch (const CArchiveException&) {
    // A table that cannot be read whole changes nothing.
    CArchive tableAfter;
    SerializeClassManagerTable(tableAfter);
    FuzzCheck::Require(tableAfter.Bytes() == tableBefore.Bytes());
    return 0;
  }
  // The elements that follow, until the bytes run out or are refused.
  try {
    while (in.Remaining() > 0) {
      std::unique_ptr<TCatElement> element = ReadObjectById<TCatElement>(in, RUNTIME_CLASS(TCatElement));
      FuzzCheck::Require(element != nullptr);
      // Written in the newest layout, it reads back the same.
      ResetClassFileVersions();
      CArchive out;
      WriteObjectById(out, *element);
      CArchive back(out.Bytes());
      std::unique_ptr<TCatElement> again = ReadObjectById<TCatElement>(back, RUNTIME_CLASS(TCatElement));
      FuzzCheck::Require(again != nullptr && back.Remaining() == 0);
      CArchive outAgain;
      WriteObjectById(outAgain, *again);
      FuzzCheck::Require(outAgain.Bytes() == out.Bytes());
    }
  } catch (const CArchiveException&) {
  }
  return 0;
}
