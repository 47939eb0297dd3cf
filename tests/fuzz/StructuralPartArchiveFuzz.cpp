// The records of the frame's parts: the first byte picks the class, the
// second the file version of their class manager, the rest is the record.
// A record that reads is stored again and reads back the same; a refused
// one leaves the part as it was.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "ArchiveRoundTrip.h"
#include "femodel/StructuralParts.h"
#include "foundation/ClassManager.h"
#include "materials/MaterialClassManager.h"

namespace {

std::unique_ptr<TPart> Make(int kind)
{
  switch (kind % 7) {
  case 0:
    return std::make_unique<TMaterialFemPart>("Acciaio", 1, 0);
  case 1:
    return std::make_unique<TPostFemPart>(1, "Parte", 2, 0);
  case 2:
    return std::make_unique<TFramePart>(1, "Piano 1", 3);
  case 3:
    return std::make_unique<TPillarsPart>(1, "Pilastrate", 4);
  case 4:
    return std::make_unique<TLinearPart>(1, "Membro", 5, 7);
  case 5:
    return std::make_unique<TBeamPart>(1, "Travata 1", 6);
  default:
    return std::make_unique<TPillarPart>(1, "Pilastrata 1", 7);
  }
}

void SetVersion(int version)
{
  GetClassManager(kMaterialManagerNumber)->SetFileVersion(version);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
  if (size < 2)
    return 0;
  static const bool ready = [] {
    CreateMaterialClassManager();
    RegisterStructuralPartClasses();
    return true;
  }();
  (void)ready;
  static const int versions[] = {0x041109, kMarkerWordFrom, 0x050215, kPartSettingFrom,
                                 kMaterialClassVersion};
  const int kind = data[0];
  const int version = versions[data[1] % 5];
  FuzzCheck::CheckRecord(
      data + 2, size - 2, [kind] { return Make(kind); },
      [version](TPart& part, CArchive& ar) {
        SetVersion(ar.IsLoading() ? version : kMaterialClassVersion);
        part.Serialize(ar);
        SetVersion(kMaterialClassVersion);
      },
      [](TPart& part, CArchive& ar) { part.Serialize(ar); });
  return 0;
}
