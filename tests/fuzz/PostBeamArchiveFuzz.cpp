// The post-processing beams and their verification records. The first byte
// picks the reader (the beam in place, the record in place, any object of
// manager 4 by its class identifier, the concrete record or the steel beam
// in place), the second the file version of manager 4; the rest is the
// record. A record that reads is stored again and reads back the same; a
// refused one leaves the object as it was.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "ArchiveRoundTrip.h"
#include "femodel/ExtBeamData.h"
#include "femodel/PostBeam.h"
#include "femodel/SteelBeam.h"
#include "foundation/ClassManager.h"
#include "materials/MaterialClassManager.h"

namespace {

void SetVersion(int version)
{
  GetClassManager(kMaterialManagerNumber)->SetFileVersion(version);
}

template <class T> void CheckInPlace(const std::uint8_t* data, size_t size, int version)
{
  FuzzCheck::CheckRecord(
      data, size, [] { return std::make_unique<T>(); },
      [version](T& object, CArchive& ar) {
        SetVersion(ar.IsLoading() ? version : kMaterialClassVersion);
        object.Serialize(ar);
        SetVersion(kMaterialClassVersion);
      },
      [](T& object, CArchive& ar) { object.Serialize(ar); });
}

void CheckById(const std::uint8_t* data, size_t size, int version)
{
  CArchive in(std::vector<std::uint8_t>(data, data + size));
  std::unique_ptr<CObject> object;
  SetVersion(version);
  try {
    object = ReadObjectById(in);
  } catch (const CArchiveException&) {
    SetVersion(kMaterialClassVersion);
    return;
  }
  SetVersion(kMaterialClassVersion);
  CArchive out;
  WriteObjectById(out, *object);
  CArchive back(out.Bytes());
  std::unique_ptr<CObject> again = ReadObjectById(back);
  FuzzCheck::Require(back.Remaining() == 0);
  CArchive twice;
  WriteObjectById(twice, *again);
  FuzzCheck::Require(twice.Bytes() == out.Bytes());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
  if (size < 2)
    return 0;
  static const bool ready = [] {
    CreateMaterialClassManager();
    RegisterPostBeamClasses();
    RegisterSteelBeamClasses();
    return true;
  }();
  (void)ready;
  static const int versions[] = {
      0x041005,       0x041006, kHalfSectionAfter, 0x050727, 0x070926,
      kSteelEndsFrom, 0x071017, 0x080220,          0x090809, kMaterialClassVersion};
  const int version = versions[data[1] % 10];
  switch (data[0] % 5) {
  case 0:
    CheckInPlace<TPostBeam>(data + 2, size - 2, version);
    break;
  case 1:
    CheckInPlace<TExtBeamData>(data + 2, size - 2, version);
    break;
  case 2:
    CheckById(data + 2, size - 2, version);
    break;
  case 3:
    CheckInPlace<TExtConcreteBeamData>(data + 2, size - 2, version);
    break;
  default:
    CheckInPlace<TSteelBeam>(data + 2, size - 2, version);
    break;
  }
  return 0;
}
