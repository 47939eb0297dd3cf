// The concrete part setting as structural lines store it. The first byte
// picks the class date of the file: even the current one, odd one before
// the lists were stored. A refused record leaves the setting as it was; one
// that reads stores and reads back to the same bytes, with finite spacings.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "detailing/ConcretePartSetting.h"
#include "foundation/ClassManager.h"
#include "fuzz/ArchiveRoundTrip.h"
#include "materials/MaterialClassManager.h"
#include "platform/core/Archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const bool managed = [] {
    RegisterConcretePartSetting();
    return true;
  }();
  (void)managed;
  if (size < 1)
    return 0;
  const bool old = data[0] & 1;
  ++data;
  --size;
  const auto load = [old](TConcretePartSetting& s, CArchive& ar) {
    if (ar.IsStoring()) {
      s.Serialize(ar);
      return;
    }
    TClassFileVersionScope versions;
    if (old)
      GetClassManager(kMaterialManagerNumber)->SetFileVersion(kPartSettingListsVersion - 1);
    s.Serialize(ar);
  };
  const auto plain = [](TConcretePartSetting& s, CArchive& ar) { s.Serialize(ar); };
  FuzzCheck::CheckRecord(
      data, size, [] { return std::make_unique<TConcretePartSetting>(); }, load, plain);

  TConcretePartSetting s;
  CArchive in(std::vector<std::uint8_t>(data, data + size));
  try {
    load(s, in);
  } catch (const CArchiveException&) {
    return 0;
  }
  for (double spacing : s.StirrupSpacings)
    FuzzCheck::Require(std::isfinite(spacing));
  std::vector<SRodGroup> candidates;
  s.BuildStirrupCandidates(candidates);
  return 0;
}
