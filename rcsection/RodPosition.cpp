/*
 * Works out a reinforcement bar's area, turns its size into text and back, stores its record, and
 * names reinforcement directions. A bar is round, rectangular or area-given, and d, secondSize and
 * area together decide which, so code that sets one form must leave the other fields in a state
 * that selects it. The direction helpers share one program-wide vertical, so setting it changes
 * what later labels say.
 */
#include "rcsection/RodPosition.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "foundation/ClassManager.h"
#include "foundation/GlobalVertical.h"
#include "foundation/Units.h"
#include "materials/MaterialClassManager.h"
#include "platform/core/Archive.h"

double SRodPosition::GetNominalArea() const
{
  // A given area counts only while both sizes are 0. A round bar with d = 16 falls through to 16 *
  // 16 * pi / 4, about 201 mm^2.
  if (IsAreaGiven())
    return area;
  if (IsRectangular())
    return static_cast<double>(d) * secondSize;
  return static_cast<double>(d) * d * std::acos(-1.0) / 4;
}

double SRodPosition::GetScaledArea() const
{
  return multiplier * GetNominalArea() / 1e6 * GetBaseUnitInverse(uqArea);
}

void SRodPosition::SetArea(double mm2)
{
  // The negated comparison also turns NaN away.
  if (!(mm2 > 0))
    return;
  area = mm2;
  // Both sizes must become 0, or IsAreaGiven stays false and the old size still decides the area.
  d = 0;
  secondSize = 0;
}

void SRodPosition::FormatSize(std::string& out) const
{
  char text[64];
  // A square also passes IsRectangular, so its case must come first: 12 by 12 gives "Q12", not
  // "R12x12".
  if (IsAreaGiven())
    std::snprintf(text, sizeof text, "A%.0f", area);
  else if (IsRectangular() && secondSize == d)
    std::snprintf(text, sizeof text, "Q%d", d);
  else if (IsRectangular())
    std::snprintf(text, sizeof text, "R%dx%d", d, secondSize);
  else
    std::snprintf(text, sizeof text, "%d", d);
  out = text;
}

namespace {

// A positive decimal integer filling text[pos, end) from pos on; advances pos.
bool ReadPositive(const std::string& text, std::size_t& pos, std::size_t end, int& value)
{
  const std::size_t start = pos;
  long long v = 0;
  while (pos < end && std::isdigit(static_cast<unsigned char>(text[pos]))) {
    v = v * 10 + (text[pos] - '0');
    // Tested after each digit, so a long run of digits is refused before v can overflow; 1000000
    // itself still passes.
    if (v > 1000000)
      return false;
    ++pos;
  }
  if (pos == start || v <= 0)
    return false;
  value = static_cast<int>(v);
  return true;
}

} // namespace

// Each case reads into locals and assigns the fields only once the whole text has matched. The
// test of pos against end refuses leftovers: "16mm" stops at the first m and fails.
bool SRodPosition::ParseSize(const std::string& raw)
{
  const std::size_t first = raw.find_first_not_of(" \t");
  if (first == std::string::npos)
    return false;
  const std::size_t end = raw.find_last_not_of(" \t") + 1;
  const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(raw[first])));
  std::size_t pos = first;
  int a = 0, b = 0;
  switch (kind) {
  case 'A':
    ++pos;
    if (!ReadPositive(raw, pos, end, a) || pos != end)
      return false;
    d = secondSize = 0;
    area = a;
    return true;
  case 'Q':
    ++pos;
    if (!ReadPositive(raw, pos, end, a) || pos != end)
      return false;
    d = secondSize = a;
    return true;
  case 'R':
    ++pos;
    if (!ReadPositive(raw, pos, end, a) || pos == end || (raw[pos] != 'x' && raw[pos] != 'X'))
      return false;
    ++pos;
    if (!ReadPositive(raw, pos, end, b) || pos != end)
      return false;
    d = a;
    secondSize = b;
    return true;
  default:
    if (!ReadPositive(raw, pos, end, a) || pos != end)
      return false;
    d = a;
    // Without this a bar that was rectangular would still count as one. An old area may stay,
    // since IsAreaGiven ignores it while d is not 0.
    secondSize = 0;
    return true;
  }
}

void SRodPosition::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar << x << y << static_cast<std::int32_t>(d) << static_cast<std::int32_t>(secondSize) << area
       << static_cast<std::int32_t>(firstIndex) << static_cast<std::int32_t>(0)
       << static_cast<std::int32_t>(secondRowCode) << static_cast<std::int32_t>(rowCode)
       << static_cast<std::int32_t>(catalogueIndex) << static_cast<std::int32_t>(flags) << multiplier
       << extraX << extraY << static_cast<std::int32_t>(materialIndex);
    return;
  }
  const int version = GetClassFileVersion(kMaterialManagerNumber);
  const bool sizes = version >= kRodSizesFromVersion;
  const bool material = version >= kRodMaterialFromVersion;
  // Read into a copy: a short record leaves this one as it was.
  SRodPosition r = *this;
  std::int32_t v[8] = {};
  ar >> r.x >> r.y >> v[0];
  if (sizes)
    ar >> v[1];
  // v[3] takes the slot written as 0 for the bar link; it is read and dropped so that the later
  // fields stay aligned.
  ar >> r.area >> v[2] >> v[3] >> v[4] >> v[5] >> v[6] >> v[7];
  if (sizes)
    ar >> r.multiplier >> r.extraX >> r.extraY;
  std::int32_t mat = r.materialIndex;
  if (material)
    ar >> mat;
  // Checked before the copy is assigned back, so a bad record throws without changing this bar.
  if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.area) || !std::isfinite(r.multiplier) ||
      !std::isfinite(r.extraX) || !std::isfinite(r.extraY))
    throw CArchiveException(CArchiveException::badData, "bar record with a value that is not a number");
  r.d = v[0];
  if (sizes)
    r.secondSize = v[1];
  r.firstIndex = v[2];
  r.barLink = nullptr;
  r.secondRowCode = v[4];
  r.rowCode = v[5];
  r.catalogueIndex = v[6];
  r.flags = v[7];
  r.materialIndex = mat;
  r.stressLaw = stressLaw;
  *this = r;
}

void CopyRodsToGroups(const TRodArray& rods, TRodGroupArray& groups)
{
  groups.SetSize(0);
  groups.SetSize(static_cast<int>(rods.size()));
  for (std::size_t i = 0; i < rods.size(); ++i) {
    SRodGroup& g = groups.ElementAt(static_cast<int>(i));
    g.Count = 1;
    g.Diameter = static_cast<std::int16_t>(rods[i].d);
    g.Spacing = 0;
    g.Thickness = 0;
  }
}

void SetGlobalZUp(bool zUp)
{
  GetGlobalVertical() = zUp ? T3DPoint(0, 0, 1) : T3DPoint(0, 1, 0);
}

bool IsGlobalZUp()
{
  const T3DPoint& v = GetGlobalVertical();
  return v.x == 0 && v.y == 0 && v.z == 1;
}

void GetDirectionLabel(std::string& out, int index)
{
  static const char* const labels[] = {"Superiore", "Inferiore", "Destra", "Sinistra",  "Angolo",
                                       "Dir.XX",    nullptr,     "Parete", "Bordo inf."};
  // With the bit cleared, 0x8002 and 2 both give "Destra"; a negative index stays negative and
  // gives the empty text.
  index &= ~0x8000;
  if (index < 0 || index > 8)
    out.clear();
  else if (index == 6) {
    const T3DPoint& v = GetGlobalVertical();
    out = v.x == 0 && v.y == 1 && v.z == 0 ? "Dir.ZZ" : "Dir.YY";
  } else
    out = labels[index];
}

void GetDirectionName(std::string& out)
{
  out = IsGlobalZUp() ? "YY" : "ZZ";
}
