// The bar classes' records as beam files hold them. The first byte picks
// the file version (current, before the group value, before the return
// leg, before piece extras and bar lists), the second the reader: a bar
// with its rod groups, a rod group alone, a rod definition group, a bar
// layout's poser type or its covers. Bars and groups are read whole or
// refused with nothing changed, and what they take writes back to the same
// bytes; the layout readers must end without fault.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "beams/SteelRod.h"
#include "foundation/ClassManager.h"
#include "fuzz/ArchiveRoundTrip.h"
#include "materials/MaterialClassManager.h"
#include "materials/RodPoser.h"
#include "materials/SteelCover.h"
#include "platform/core/Archive.h"
#include "rcsection/RodPlacement.h"

namespace {

// Reads under the chosen version of the beam classes' file.
template <class T> auto ReaderAt(int version)
{
  return [version](T& object, CArchive& ar) {
    TClassFileVersionScope scope;
    if (ar.IsLoading())
      GetClassManager(kMaterialManagerNumber)->SetFileVersion(version);
    object.Serialize(ar);
  };
}

template <class T> void CheckWhole(const std::uint8_t* data, std::size_t size, int version)
{
  FuzzCheck::CheckRecord(
      data, size, [] { return std::make_unique<T>(); }, ReaderAt<T>(version),
      [](T& object, CArchive& ar) { object.Serialize(ar); });
}

template <class T> void ReadOnly(const std::uint8_t* data, std::size_t size, int version)
{
  T object;
  CArchive in(std::vector<std::uint8_t>(data, data + size));
  try {
    ReaderAt<T>(version)(object, in);
  } catch (const CArchiveException&) {
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size < 2)
    return 0;
  EnsureMaterialClassManager();
  static const int versions[] = {0x091215, 0x070513, 0x060503, 0x05071F};
  const int version = versions[data[0] % 4];
  data += 2;
  size -= 2;
  switch (data[-1] % 5) {
  case 0:
    CheckWhole<TSteelRod>(data, size, version);
    break;
  case 1:
    CheckWhole<TSRGroup>(data, size, version);
    break;
  case 2:
    CheckWhole<TRodDefGroup>(data, size, version);
    break;
  case 3:
    ReadOnly<TRodPoserType>(data, size, version);
    break;
  default:
    ReadOnly<TSteelCover>(data, size, version);
    break;
  }
  return 0;
}
