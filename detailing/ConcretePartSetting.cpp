/*
 * Holds one structural line's stirrup diameters, legs and spacings with its label seeds, and moves
 * them between archive, text and candidate stirrups. The text setters replace a whole list through
 * ParseItems, which takes the parser for one item as an argument. BuildStirrupCandidates combines
 * the three lists and sorts the result by GetStirrupAreaPerLength. Reading an archive fills a
 * separate setting, which CopyStored puts in place at the end.
 */
#include "detailing/ConcretePartSetting.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "femodel/StructuralParts.h"
#include "foundation/BreakPointFunction.h"
#include "foundation/ClassManager.h"
#include "materials/MaterialClassManager.h"
#include "platform/core/Archive.h"

IMPLEMENT_SERIAL(TConcretePartSetting, CObject, 1)

namespace {

// acos(0.5) is a third of pi, so three times it gives pi.
const double kPi = 3 * std::acos(0.5);

bool IsSeparator(char c)
{
  return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '\r' || c == '\n';
}

// The items of a list text; each is read from its start, as "%d" or "%lf"
// would.
template <class T, class Parse> std::vector<T> ParseItems(const std::string& text, Parse parse)
{
  std::vector<T> items;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsSeparator(text[i]))
      ++i;
    size_t end = i;
    while (end < text.size() && !IsSeparator(text[end]))
      ++end;
    // Trailing separators leave an empty item, which is passed over. In "6, x, 8" the x fails to
    // parse, and 6 and 8 remain.
    if (end > i) {
      T value;
      if (parse(text.substr(i, end - i), value))
        items.push_back(value);
    }
    i = end;
  }
  return items;
}

std::vector<std::int32_t> ParseInts(const std::string& text)
{
  return ParseItems<std::int32_t>(text, [](const std::string& item, std::int32_t& value) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old ERANGE would reject a good
    // number. "8mm" gives 8; "mm" leaves end at the start and is refused.
    errno = 0;
    const long v = std::strtol(item.c_str(), &end, 10);
    if (end == item.c_str() || errno == ERANGE || v < INT_MIN || v > INT_MAX)
      return false;
    value = std::int32_t(v);
    return true;
  });
}

std::string JoinInts(const std::vector<std::int32_t>& items)
{
  std::string text;
  for (size_t i = 0; i < items.size(); ++i)
    text += (i ? "," : "") + std::to_string(items[i]);
  return text;
}

} // namespace

void TConcretePartSetting::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar << std::int8_t(FirstLetter) << FirstRodNumber << FirstHangerNumber << std::int32_t(ReferenceDiameter);
    SerializeIntArray(ar, StirrupDiameters);
    SerializeIntArray(ar, StirrupLegs);
    ar << std::int32_t(StirrupSpacings.size());
    for (double s : StirrupSpacings)
      ar << s;
    return;
  }
  TConcretePartSetting read;
  // Starting from the present values keeps the lists when an older file brings the label seeds
  // only.
  read.CopyStored(*this);
  std::int8_t letter;
  ar >> letter >> read.FirstRodNumber >> read.FirstHangerNumber;
  read.FirstLetter = char(letter);
  if (GetClassFileVersion(kMaterialManagerNumber) >= kPartSettingListsVersion) {
    std::int32_t reference;
    ar >> reference;
    read.ReferenceDiameter = reference;
    SerializeIntArray(ar, read.StirrupDiameters);
    SerializeIntArray(ar, read.StirrupLegs);
    std::int32_t count;
    ar >> count;
    // The count is checked before a vector of that size is allocated.
    ar.CheckCount(count, sizeof(double));
    // A count of 0 keeps the spacings there are.
    if (count > 0) {
      std::vector<double> spacings(size_t(count), 0.0);
      for (double& s : spacings) {
        ar >> s;
        if (!std::isfinite(s))
          throw CArchiveException(CArchiveException::badData, "part setting: a spacing that is not finite");
      }
      read.StirrupSpacings = std::move(spacings);
    }
  }
  CopyStored(read);
}

void TConcretePartSetting::CopyStored(const TConcretePartSetting& o)
{
  FirstLetter = o.FirstLetter;
  FirstRodNumber = o.FirstRodNumber;
  FirstHangerNumber = o.FirstHangerNumber;
  ReferenceDiameter = o.ReferenceDiameter;
  StirrupDiameters = o.StirrupDiameters;
  StirrupLegs = o.StirrupLegs;
  StirrupSpacings = o.StirrupSpacings;
}

std::string TConcretePartSetting::GetDiametersText() const
{
  return JoinInts(StirrupDiameters);
}

void TConcretePartSetting::SetDiametersText(const std::string& text)
{
  StirrupDiameters = ParseInts(text);
}

std::string TConcretePartSetting::GetLegsText() const
{
  return JoinInts(StirrupLegs);
}

void TConcretePartSetting::SetLegsText(const std::string& text)
{
  StirrupLegs = ParseInts(text);
}

std::string TConcretePartSetting::GetSpacingsText() const
{
  std::string text;
  for (size_t i = 0; i < StirrupSpacings.size(); ++i) {
    char item[64];
    // Two decimals round the value, so 0.125 written as text and read back is no longer 0.125.
    std::snprintf(item, sizeof item, "%.2f", StirrupSpacings[i]);
    text += (i ? "," : "") + std::string(item);
  }
  return text;
}

void TConcretePartSetting::SetSpacingsText(const std::string& text)
{
  StirrupSpacings = ParseItems<double>(text, [](const std::string& item, double& value) {
    char* end = nullptr;
    const double v = std::strtod(item.c_str(), &end);
    // strtod accepts "inf" and "nan" and returns infinity on overflow; the finite test drops them
    // all. A comma separates items, so "0,15" is read as 0 and 15.
    if (end == item.c_str() || !std::isfinite(v))
      return false;
    value = v;
    return true;
  });
}

void TConcretePartSetting::BuildStirrupCandidates(std::vector<SRodGroup>& candidates) const
{
  candidates.clear();
  for (std::int32_t legs : StirrupLegs)
    for (std::int32_t diameter : StirrupDiameters)
      for (double spacing : StirrupSpacings)
        candidates.push_back({std::int16_t(legs), std::int16_t(diameter), spacing, 0});
  // A stable sort keeps candidates of equal area in the order of the loops above.
  std::stable_sort(candidates.begin(), candidates.end(), [](const SRodGroup& a, const SRodGroup& b) {
    return GetStirrupAreaPerLength(a) < GetStirrupAreaPerLength(b);
  });
}

double GetStirrupAreaPerLength(const SRodGroup& stirrup)
{
  if (stirrup.Spacing == 0)
    return 0;
  const double d = stirrup.Diameter;
  // The bar area is pi d²/4 in mm², and 1e6 turns it into m², hence 4000000. Two legs of 8 mm at
  // 0.1 m give 2 · 50.27 / 1e6 / 0.1, about 0.001005 m²/m.
  return stirrup.Count * kPi * d * d / 4000000 / stirrup.Spacing;
}

TConcretePartSetting* GetConcretePartSetting(CObject* object)
{
  // dynamic_cast of a null pointer gives null, so a null object needs no test of its own.
  auto* line = dynamic_cast<TLinearPart*>(object);
  return line ? dynamic_cast<TConcretePartSetting*>(line->GetPartSetting()) : nullptr;
}

void RegisterConcretePartSetting()
{
  EnsureMaterialClassManager();
  SetMaterialClass(kPartSettingPosition, RUNTIME_CLASS(TConcretePartSetting));
}
