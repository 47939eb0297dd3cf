// Section marks as plan drawings store them: the object tag of the class,
// then the entity's record alone. Whatever reads, the marker's own fields
// stay at their defaults and what was read stores and reads back the same.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/ArchiveRoundTrip.h"
#include "platform/core/Archive.h"
#include "rcsection/SectionCutMarker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::vector<std::uint8_t> bytes(data, data + size);
  std::unique_ptr<CObject> object;
  try {
    CArchive ar(bytes);
    object.reset(ar.ReadObject(RUNTIME_CLASS(TPosConcreteSection)));
  } catch (const CArchiveException&) {
    return 0;
  }
  auto* marker = dynamic_cast<TPosConcreteSection*>(object.get());
  if (!marker)
    return 0;
  FuzzCheck::Require(marker->number == -1 && marker->abscissa == 0 && marker->drawing == nullptr);
  CArchive out;
  out.WriteObject(marker);
  CArchive in(out.Bytes());
  std::unique_ptr<CObject> again(in.ReadObject(RUNTIME_CLASS(TPosConcreteSection)));
  FuzzCheck::Require(again != nullptr && in.Remaining() == 0);
  CArchive out2;
  out2.WriteObject(again.get());
  FuzzCheck::Require(out2.Bytes() == out.Bytes());
  return 0;
}
