/*
 * Holds, copies and stores how finite-element results are displayed, and collects the largest beam
 * values of a drawing for labelling. A drawing calls ClearExtremes first, lets the beams offer
 * values through AddExtremeValue, then calls DrawExtremes. One Serialize routine both writes and
 * reads, and loading works on a temporary setting that CopyStored transfers only at the end.
 * Result components are borrowed from registries installed through SetResultRegistryAccess and are
 * stored as indices, so the registries must be installed before a load or Reset can find them. The
 * installed legend factory is shared by all settings.
 */
#include "femodel/FemViewSetting.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/NumString.h"
#include "graphics/ColorScale.h"
#include "graphics/DrawData.h"
#include "graphics/TextFont.h"
#include "platform/core/Archive.h"

IMPLEMENT_SERIAL(CFemViewSetting, CObject, 1)

namespace {

// 2^-23, about 1.19e-7. CompareExtremes applies it to a ratio, so 1000 and 1000.0001 count as
// equal while 1000.001 is larger.
constexpr double kRelativeTolerance = 1.0 / (1 << 23);
constexpr double kTinyDivisor = 0x1p-52;
// Three ints, the scale, three colours and the count.
constexpr size_t kAttrViewBytes = 36;
// More than this many labels are no longer readable.
constexpr int kExtremeReserve = 64;
// The registries' "Ness. par." entries.
constexpr int kNoResultIndex = 0;

// A legend without a window: the scale alone.
class CScaleLegend : public IFemLegend {
public:
  explicit CScaleLegend(std::unique_ptr<TColorScale> scale) : m_scale(std::move(scale)) {}
  TColorScale* GetScale() const override { return m_scale.get(); }

private:
  std::unique_ptr<TColorScale> m_scale;
};

IFemLegendFactory*& LegendFactory()
{
  // A function-local static exists from its first use, so a factory can be installed even during
  // another file's static initialisation.
  static IFemLegendFactory* factory = nullptr;
  return factory;
}

SResultRegistryAccess& RegistryAccess()
{
  static SResultRegistryAccess access;
  return access;
}

// Relies on m_id being the position at which the registry's lookup finds the same component;
// otherwise a stored setting would load another one.
int IndexOf(const TElementValue* component)
{
  return component ? component->m_id : -1;
}

// A stored index: -1 gives `none`; outside the registry, "Ness. par.".
TElementValue* Lookup(TElementValue* (*lookup)(int), int index, TElementValue* none)
{
  if (index == -1)
    return none;
  // With 10 registered entries a stored 12 finds nothing and falls back to entry 0. The result is
  // still null when no registry is installed.
  TElementValue* found = lookup(index);
  return found ? found : lookup(kNoResultIndex);
}

// A damaged number refuses the whole record.
void RequireFinite(double v)
{
  if (!std::isfinite(v))
    throw CArchiveException(CArchiveException::badData, "view setting: a number that is not finite");
}

template <class T> void Io(CArchive& ar, T& v)
{
  // Ints and colours alike take 32 bits in the archive; an unsigned colour passes through the
  // signed form and comes back with the same bits.
  std::int32_t raw = std::int32_t(v);
  if (ar.IsStoring()) {
    ar << raw;
  } else {
    ar >> raw;
    v = T(raw);
  }
}

// Chosen over the template for doubles, which would otherwise be cut to whole numbers.
void Io(CArchive& ar, double& v)
{
  if (ar.IsStoring()) {
    ar << v;
    return;
  }
  // The value goes to a local first, so a refused number never reaches the caller's field.
  double read;
  ar >> read;
  RequireFinite(read);
  v = read;
}

// Must stand after the double overload: the call inside finds only overloads declared before it,
// and Range would otherwise be stored as ints.
template <class T, size_t N> void Io(CArchive& ar, T (&values)[N])
{
  for (T& v : values)
    Io(ar, v);
}

// A component pointer as its registry index; -1 stands for `none`, which
// is written as -1 again (and so is a null pointer).
void IoComponent(CArchive& ar, TElementValue*& component, TElementValue* (*lookup)(int), TElementValue* none)
{
  std::int32_t index = component == none ? -1 : IndexOf(component);
  Io(ar, index);
  if (ar.IsLoading())
    component = Lookup(lookup, index, none);
}

} // namespace

IFemLegendFactory* SetFemLegendFactory(IFemLegendFactory* factory)
{
  IFemLegendFactory* old = LegendFactory();
  LegendFactory() = factory;
  return old;
}

void SetResultRegistryAccess(const SResultRegistryAccess& access)
{
  // Installing a default SResultRegistryAccess takes the registries away again, after which both
  // lookups answer null.
  RegistryAccess() = access;
}

TElementValue* GetRegisteredQuantity(int index)
{
  const auto& access = RegistryAccess();
  return access.beamAt ? access.beamAt(index) : nullptr;
}

TElementValue* GetRegisteredComponent(int index)
{
  const auto& access = RegistryAccess();
  return access.plateAt ? access.plateAt(index) : nullptr;
}

SFontRecord::SFontRecord() = default;
SFontRecord::~SFontRecord() = default;

SFontRecord::SFontRecord(const SFontRecord& other)
{
  CopyFontRecord(other);
}

SFontRecord& SFontRecord::operator=(const SFontRecord& other)
{
  if (this != &other)
    CopyFontRecord(other);
  return *this;
}

void SFontRecord::InitFontRecord()
{
  logFont.fill(0);
  value = 0;
  textFont.reset();
}

void SFontRecord::CopyFontRecord(const SFontRecord& other)
{
  // A font made from other bytes would draw the old face.
  if (logFont != other.logFont)
    textFont.reset();
  logFont = other.logFont;
  value = other.value;
}

void SFontRecord::SerializeFontRecord(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar.Write(logFont.data(), logFont.size());
    ar << std::int32_t(value);
    return;
  }
  ar.Read(logFont.data(), logFont.size());
  // Only the 32 face bytes are searched for a NUL; without one, the last byte is given up so that
  // the face name ends inside the record.
  if (std::find(logFont.begin() + kFaceOffset, logFont.end(), 0) == logFont.end())
    logFont.back() = 0;
  std::int32_t v;
  ar >> v;
  value = v;
  textFont.reset();
}

std::string SFontRecord::GetFaceName() const
{
  const char* face = reinterpret_cast<const char*>(logFont.data() + kFaceOffset);
  // The length is bounded by the field as well as by the NUL, since logFont is public and can be
  // filled without a terminator.
  return std::string(face, strnlen(face, kLogFontSize - kFaceOffset));
}

// The 1 and -1 answers order the values only when b is not negative: for -2 against -1 the ratio
// is 2 and the answer 1. AddExtremeValue therefore orders by absolute values and uses signed ones
// only to test for equality.
int SBeamStyle::CompareExtremes(double a, double b)
{
  // Next to zero a ratio would blow up or divide by zero, so the difference is compared instead,
  // with the same tolerance taken as absolute.
  if (std::fabs(b) < kTinyDivisor) {
    if (std::fabs(a - b) < kRelativeTolerance)
      return 0;
    return a >= b ? 1 : -1;
  }
  const double ratio = a / b;
  if (std::fabs(ratio - 1.0) < kRelativeTolerance)
    return 0;
  return ratio >= 1.0 ? 1 : -1;
}

void SBeamStyle::ClearExtremeList() const
{
  // Count is read from files: reserve only what a drawing labels.
  extremes.clear();
  extremes.reserve(size_t(std::clamp(Count, 0, kExtremeReserve)));
}

// Keeps the list ascending by absolute value, so the front is the entry to give up when the list
// is full. With Count 4 and the list 1, 3, 5, 7, a new 4 ends as 3, 4, 5, 7.
void SBeamStyle::AddExtremeValue(const T3DPoint& at, double x) const
{
  // A list of no entries keeps none.
  if (Mode != 2 || Count < 1)
    return;
  const T4DPoint entry{at.x, at.y, at.z, x};
  auto& list = extremes;
  if (list.empty()) {
    list.push_back(entry);
    return;
  }
  const size_t count = size_t(Count);
  const double a = std::fabs(x);
  const int first = CompareExtremes(a, std::fabs(list.front().w));
  if (count == 1) {
    if (first >= 1)
      list.front() = entry;
    return;
  }
  // Not above the smallest kept value: it enters at the front while there is room, and a full list
  // ignores it.
  if (first < 1) {
    if (list.size() < count)
      list.insert(list.begin(), entry);
    return;
  }
  const int last = CompareExtremes(a, std::fabs(list.back().w));
  if (last >= 1) {
    if (list.size() >= count) {
      // Shifting everything down one place drops the smallest and frees the last place for the new
      // largest value.
      std::move(list.begin() + 1, list.end(), list.begin());
      list.back() = entry;
    } else {
      list.push_back(entry);
    }
    return;
  }
  // From here the value lies above the front and not above the back, so the list has at least two
  // entries.
  size_t candidate = list.size() - 1;
  bool equal = last == 0;
  if (!equal) {
    size_t low = 0, high = list.size() - 1;
    // Keeps list[low] below and list[high] above the value until they are neighbours. For 4 in 1,
    // 3, 5, 7, low moves to 1 and high to 2, so the value belongs at position 2.
    while (high - low > 1) {
      const size_t mid = (low + high) / 2;
      const int c = CompareExtremes(a, std::fabs(list[mid].w));
      if (c == 0) {
        low = mid;
        equal = true;
        break;
      }
      (c > 0 ? low : high) = mid;
    }
    candidate = low;
  }
  size_t position = candidate + 1;
  if (equal) {
    // Entries of equal size form a run, and the search may have landed anywhere in it; step back
    // to its start so that the whole run is checked.
    size_t start = candidate;
    while (start > 0 && CompareExtremes(a, std::fabs(list[start - 1].w)) == 0)
      --start;
    for (size_t i = start; i < list.size() && CompareExtremes(a, std::fabs(list[i].w)) == 0; ++i) {
      const T4DPoint& kept = list[i];
      const double distance = std::hypot(kept.x - at.x, kept.y - at.y, kept.z - at.z);
      // The same signed value at the same point is dropped, as when two beams report their shared
      // node. 6 and -6 at one point are equal in size but both stay.
      if (CompareExtremes(x, kept.w) == 0 && distance < kRelativeTolerance)
        return;
    }
    position = start;
  }
  if (list.size() < count) {
    list.insert(list.begin() + std::ptrdiff_t(position), entry);
  } else if (position > 0) {
    // Full list: entries 1 to position - 1 move down over the smallest, and the new one takes the
    // place they free. For 4 at position 2, the 3 moves to index 0 and the 4 goes to index 1.
    std::move(list.begin() + 1, list.begin() + std::ptrdiff_t(position), list.begin());
    list[position - 1] = entry;
  }
}

CFemViewSetting::CFemViewSetting() = default;

CFemViewSetting::~CFemViewSetting() = default;

void CFemViewSetting::MakeAttributeArrays()
{
  // Runs once per setting; types registered later get no record until CopyAttributeRecords is
  // called, which also overwrites records changed meanwhile.
  if (!m_attrArraysMade)
    CopyAttributeRecords();
}

void CFemViewSetting::CopyAttributeRecords()
{
  for (int kind = 0; kind < 4; ++kind) {
    AttributeViews[kind].clear();
    // A kind without a list ends with an empty array, and a null type still takes a default
    // record, so that positions match the registered list.
    if (const auto* list = GetFemAttributeList(kind))
      for (const auto& type : *list)
        AttributeViews[kind].push_back(type ? type->m_view : SFemAttrView{});
  }
  m_attrArraysMade = true;
}

void CFemViewSetting::Reset()
{
  MakeAttributeArrays();
  ShownBeamResult = GetRegisteredQuantity(kNoResultIndex);
  ShownPlateResult = GetRegisteredComponent(kNoResultIndex);
}

// Copies the beam and plate styles whole, including their run-time fields such as drawingMode, and
// RangeFlags too. Serialize depends on both.
void CFemViewSetting::CopyStored(const CFemViewSetting& other)
{
  ViewOptions = other.ViewOptions;
  StyleRecord1 = other.StyleRecord1;
  // The extreme list is the drawing's, never copied.
  std::vector<T4DPoint> extremes = std::move(BeamResultStyle.extremes);
  BeamResultStyle = other.BeamResultStyle;
  BeamResultStyle.extremes = std::move(extremes);
  PlateResultStyle = other.PlateResultStyle;
  StyleRecord4 = other.StyleRecord4;
  StyleRecord5 = other.StyleRecord5;
  ShownBeamResult = other.ShownBeamResult;
  ShownPlateResult = other.ShownPlateResult;
  ResultKinds = other.ResultKinds;
  Value31 = other.Value31;
  std::copy(std::begin(other.Range), std::end(other.Range), Range);
  std::copy(std::begin(other.RangeFlags), std::end(other.RangeFlags), RangeFlags);
  // One record per registered type: as many as this array holds.
  MakeAttributeArrays();
  for (int kind = 0; kind < 4; ++kind) {
    auto& mine = AttributeViews[kind];
    const auto& theirs = other.AttributeViews[kind];
    std::copy_n(theirs.begin(), std::min(mine.size(), theirs.size()), mine.begin());
  }
}

void CFemViewSetting::CopyFrom(const CFemViewSetting& other)
{
  // Copying a setting to itself still has to end with RangeFlags cleared.
  if (&other == this) {
    ClearRangeFlags();
    return;
  }
  CopyStored(other);
  ClearRangeFlags();
}

void CFemViewSetting::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    MakeAttributeArrays();
  }
  // Read into a copy first, so that a damaged record changes nothing.
  CFemViewSetting loaded;
  CFemViewSetting& s = ar.IsStoring() ? *this : loaded;
  // Starting from the present values lets fields that the archive does not carry, such as
  // drawingMode, survive the final CopyStored.
  if (ar.IsLoading())
    loaded.CopyStored(*this);
  TElementValue* (*beamAt)(int) = GetRegisteredQuantity;
  TElementValue* (*plateAt)(int) = GetRegisteredComponent;

  // The order of these calls is the file format for both directions; moving, adding or removing
  // one makes existing records unreadable.
  Io(ar, s.ViewOptions);
  SGeneralStyle& a = s.StyleRecord1;
  Io(ar, a.colour);
  Io(ar, a.modelSwitch);
  Io(ar, a.spare);
  a.font.SerializeFontRecord(ar);

  SBeamStyle& b = s.BeamResultStyle;
  Io(ar, b.BeamDisplayMode);
  Io(ar, b.lineWidth);
  Io(ar, b.DiagramScale);
  // Entry 0 and null are both written as -1 and load as entry 0. The plate's colourBy passes
  // nullptr instead, so there -1 loads as null.
  IoComponent(ar, b.component, beamAt, GetRegisteredQuantity(kNoResultIndex));
  Io(ar, b.Mode);
  Io(ar, b.Count);
  Io(ar, b.labelInts);
  b.font.SerializeFontRecord(ar);
  Io(ar, b.flags);
  Io(ar, b.colour);
  Io(ar, b.refLineColour);
  Io(ar, b.spareColours);

  SPlateStyle& c = s.PlateResultStyle;
  Io(ar, c.PlateDisplayMode);
  IoComponent(ar, c.colourBy, plateAt, nullptr);
  Io(ar, c.PlateFlags);
  c.font.SerializeFontRecord(ar);
  Io(ar, c.verification);
  Io(ar, c.colour);
  Io(ar, c.outlineColour);
  Io(ar, c.spareColours);

  SBrickStyle& d = s.StyleRecord4;
  Io(ar, d.flags);
  d.font.SerializeFontRecord(ar);
  Io(ar, d.faceColour);
  Io(ar, d.edgeColour);

  SStyleRecordE& e = s.StyleRecord5;
  Io(ar, e.kind);
  e.font.SerializeFontRecord(ar);
  Io(ar, e.spare);
  Io(ar, e.colour);
  Io(ar, e.values);

  IoComponent(ar, s.ShownBeamResult, beamAt, nullptr);
  IoComponent(ar, s.ShownPlateResult, plateAt, nullptr);
  Io(ar, s.ResultKinds);
  Io(ar, s.Value31);
  Io(ar, s.Range);
  Io(ar, s.RangeFlags);

  for (int kind = 0; kind < 4; ++kind) {
    // Such a kind writes not even a count, so a record reads back properly only when the same
    // kinds have lists as when it was stored.
    if (!GetFemAttributeList(kind))
      continue;
    auto& views = s.AttributeViews[kind];
    if (ar.IsStoring()) {
      ar << std::int32_t(views.size());
      for (SFemAttrView& view : views)
        view.Serialize(ar);
      continue;
    }
    // Read into the records of the types registered now: the surplus is
    // skipped, the rest keep their defaults.
    std::int32_t n;
    ar >> n;
    // Checking against the bytes left, before the loop, stops a damaged count early: 72 remaining
    // bytes admit at most 2 records.
    if (n < 0 || size_t(n) > ar.Remaining() / kAttrViewBytes)
      throw CArchiveException(CArchiveException::badData, "view setting: attribute records beyond the file");
    for (size_t i = 0; i < size_t(n); ++i) {
      SFemAttrView view;
      view.Serialize(ar);
      RequireFinite(view.scale);
      if (i < views.size())
        views[i] = view;
    }
  }
  if (ar.IsLoading())
    CopyStored(loaded);
}

// The scale stays owned by the legend, so the pointer is valid only until CreateLegends or
// DeleteOwnedObjects replaces or frees it.
TColorScale* CFemViewSetting::GetSettingLegend() const
{
  return LegendWnd2 ? LegendWnd2->GetScale() : nullptr;
}

void CFemViewSetting::CreateLegends(void* parent)
{
  // Calling this again frees the earlier legends, each once its successor has been made.
  for (std::unique_ptr<IFemLegend>* legend : {&LegendWnd1, &LegendWnd2, &LegendWnd3}) {
    auto scale = std::make_unique<TColorScale>(-1, 0.0, 0.0, 0.0);
    if (IFemLegendFactory* factory = LegendFactory())
      *legend = factory->CreateLegend(parent, std::move(scale));
    else
      *legend = std::make_unique<CScaleLegend>(std::move(scale));
  }
}

void CFemViewSetting::DeleteOwnedObjects()
{
  LegendWnd1.reset();
  LegendWnd2.reset();
  LegendWnd3.reset();
}

void CFemViewSetting::ClearExtremes()
{
  if (BeamResultStyle.Mode == 2)
    BeamResultStyle.ClearExtremeList();
}

void CFemViewSetting::DrawExtremes(TDoubleDC* dc)
{
  const SBeamStyle& b = BeamResultStyle;
  // The list may still hold values from an earlier drawing, so mode, shown result and diagram
  // display are checked again here.
  if (!dc || b.Mode != 2 || !ShownBeamResult || b.BeamDisplayMode != 0)
    return;
  dc->SetColor(3, CLR_FOREGROUND);
  dc->SetTextAlign(6);
  for (const T4DPoint& entry : b.extremes) {
    CNumString text(0);
    // The list is ordered by absolute value, but each label shows the value with its sign.
    text.SetValue(entry.w);
    dc->DrawText(T3DPoint(entry.x, entry.y, entry.z), text);
  }
}
