// The concrete view settings and their three records as windows store
// them. The first byte picks the reader: 0 the whole setting, 1 the setting
// in a document whose class date the second byte picks, 2 the builder
// data, 3 the style, 4 the result-diagram text style. A refused record
// leaves the object as it was; one that reads stores and reads back to the
// same bytes, with finite numbers.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "detailing/ConcreteViewSetting.h"
#include "foundation/ClassManager.h"
#include "fuzz/ArchiveRoundTrip.h"
#include "materials/MaterialClassManager.h"
#include "platform/core/Archive.h"

namespace {

template <class T> void Check(const std::uint8_t* data, std::size_t size)
{
  const auto serialize = [](T& s, CArchive& ar) { s.Serialize(ar); };
  FuzzCheck::CheckRecord(
      data, size, [] { return std::make_unique<T>(); }, serialize);
}

void CheckFinite(const CConcreteViewSetting& s)
{
  const TProjBuilderData& b = s.BuilderData;
  for (double v :
       {b.RodTextHeight, b.DrawingScale, b.Parameter15, s.MaxDepth, s.BaseLevel, s.BeamRect.x1,
        s.SectionRect.y2, s.AreaBandHeight, s.ParamTextStyle.Height, s.ParamTextStyle.ScaledHeight})
    FuzzCheck::Require(std::isfinite(v));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const bool managed = [] {
    EnsureMaterialClassManager();
    return true;
  }();
  (void)managed;
  if (size < 1)
    return 0;
  const int which = data[0] % 5;
  ++data;
  --size;
  switch (which) {
  case 0: {
    Check<CConcreteViewSetting>(data, size);
    CConcreteViewSetting s;
    CArchive in(std::vector<std::uint8_t>(data, data + size));
    try {
      s.Serialize(in);
    } catch (const CArchiveException&) {
      return 0;
    }
    CheckFinite(s);
    return 0;
  }
  case 1: {
    if (size < 1)
      return 0;
    static const int dates[] = {kMaterialClassVersion, 0x061018, 0x050524, 0x040101};
    const int date = dates[data[0] % 4];
    ++data;
    --size;
    // Read as an old document; what it stores is the newest layout.
    const auto load = [date](CConcreteViewSetting& s, CArchive& ar) {
      if (ar.IsStoring()) {
        s.Serialize(ar);
        return;
      }
      TClassFileVersionScope versions;
      GetClassManager(kMaterialManagerNumber)->SetFileVersion(date);
      TDocumentArchiveScope document(ar);
      s.Serialize(ar);
    };
    const auto plain = [](CConcreteViewSetting& s, CArchive& ar) { s.Serialize(ar); };
    FuzzCheck::CheckRecord(
        data, size, [] { return std::make_unique<CConcreteViewSetting>(); }, load, plain);
    return 0;
  }
  case 2:
    Check<TProjBuilderData>(data, size);
    return 0;
  case 3:
    Check<TConcreteViewStyle>(data, size);
    return 0;
  default:
    Check<TProjTextStyle>(data, size);
    return 0;
  }
}
