// The finite-element view settings as their windows store them, read with
// the program's result components and attribute types registered. A
// refused record leaves the setting as it was; one that reads stores and
// reads back to the same bytes, with finite numbers, ended font faces and
// only registered components.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "femodel/FemAttribute.h"
#include "femodel/FemViewSetting.h"
#include "fuzz/ArchiveRoundTrip.h"
#include "platform/core/Archive.h"
#include "results/ResultComponents.h"
#include "results/ResultTables.h"

namespace {

bool Registered(const TElementValue* c, TElementValue* (*lookup)(int))
{
  return !c || lookup(c->m_id) == c;
}

bool FaceEnded(const SFontRecord& font)
{
  return std::find(font.logFont.begin() + SFontRecord::kFaceOffset, font.logFont.end(), 0) !=
         font.logFont.end();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const bool registered = [] {
    RegisterResultComponents();
    RegisterFemAttributeTypes();
    return true;
  }();
  (void)registered;
  const auto serialize = [](CFemViewSetting& s, CArchive& ar) { s.Serialize(ar); };
  const auto make = [] {
    auto s = std::make_unique<CFemViewSetting>();
    s->Reset();
    return s;
  };
  FuzzCheck::CheckRecord(data, size, make, serialize);

  CFemViewSetting s;
  CArchive in(std::vector<std::uint8_t>(data, data + size));
  try {
    s.Serialize(in);
  } catch (const CArchiveException&) {
    return 0;
  }
  FuzzCheck::Require(std::isfinite(s.BeamResultStyle.DiagramScale) && std::isfinite(s.Range[0]) &&
                     std::isfinite(s.Range[1]));
  for (const SFontRecord* font : {&s.StyleRecord1.font, &s.BeamResultStyle.font, &s.PlateResultStyle.font,
                                  &s.StyleRecord4.font, &s.StyleRecord5.font})
    FuzzCheck::Require(FaceEnded(*font));
  FuzzCheck::Require(Registered(s.ShownBeamResult, GetRegisteredQuantity) &&
                     Registered(s.BeamResultStyle.component, GetRegisteredQuantity) &&
                     Registered(s.ShownPlateResult, GetRegisteredComponent) &&
                     Registered(s.PlateResultStyle.colourBy, GetRegisteredComponent));
  // The drawing's use of what was read: the list stays within Count.
  s.ClearExtremes();
  for (int k = 0; k < 8; ++k)
    s.AddExtremeValue(T3DPoint(k, 0, 0), (k % 3 - 1) * (k + 0.5));
  FuzzCheck::Require(s.BeamResultStyle.extremes.size() <= size_t(std::max(s.BeamResultStyle.Count, 0)));
  for (int kind = 0; kind < 4; ++kind) {
    const auto* types = GetFemAttributeList(kind);
    FuzzCheck::Require(s.AttributeViews[kind].size() == (types ? types->size() : 0));
    for (const SFemAttrView& view : s.AttributeViews[kind])
      FuzzCheck::Require(std::isfinite(view.scale));
  }
  return 0;
}
