/*
 * Holds dome models and a secondary formwork element as plain values, moves them through CArchive,
 * and draws a dome as an outline with four corner strokes. Records carry no field tags, so the
 * storing and loading branches of each Serialize must keep the same order. The project file
 * version decides whether a dome's name follows its numbers; an older record gets a name built
 * from the fields just loaded. Profile and IsLunetta are not part of a record, so loading leaves
 * them as they were.
 */
#include "slab/Dome.h"

#include <cmath>
#include <cstdio>

#include "foundation/DoubleDCInterface.h"
#include "foundation/Units.h"
#include "graphics/Clipping.h"
#include "platform/core/Archive.h"
#include "slab/ProjectFileVersion.h"

IMPLEMENT_SERIAL(TOrvanaObject, CObject, 1)
IMPLEMENT_SERIAL(TDuvraObject, CObject, 1)

namespace {
// Project files from this version on carry the dome's name.
constexpr int kVersionDomeName = 264;
} // namespace

TOrvanaObject::TOrvanaObject()
  : Name("Orvana 26"), ModuleX(0.5415), ModuleY(0.5415), Height(0.164), SectionP(0.023), SectionR(0.0),
    BearingWidth(0.0), FillWeight(412.5), IsLunetta(0)
{
}

TOrvanaObject::TOrvanaObject(const std::string& name, double moduleX, double moduleY, double height,
                             double sectionP, double sectionR, double bearingWidth, double fillWeight,
                             int isLunetta, const std::vector<T2DPoint>& profile)
  : Name(name), ModuleX(moduleX), ModuleY(moduleY), Height(height), SectionP(sectionP), SectionR(sectionR),
    BearingWidth(bearingWidth), FillWeight(fillWeight), IsLunetta(isLunetta), Profile(profile)
{
}

void TOrvanaObject::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar << ModuleX << ModuleY << Height << SectionP << SectionR << BearingWidth << FillWeight << Name;
    return;
  }
  // Read into scratch values so that a short record changes nothing.
  double values[7];
  for (double& v : values)
    ar >> v;
  std::string name;
  // Reading a name from an older record would consume bytes that belong to whatever follows it.
  if (GetProjectFileVersion() >= kVersionDomeName)
    ar >> name;
  ModuleX = values[0];
  ModuleY = values[1];
  Height = values[2];
  SectionP = values[3];
  SectionR = values[4];
  BearingWidth = values[5];
  FillWeight = values[6];
  // Must come after the assignments above, because BuildLegacyName works from the new Height.
  Name = GetProjectFileVersion() >= kVersionDomeName ? name : BuildLegacyName();
}

// With the default dome, 412.5 / (0.5415 * 0.5415) gives about 1406.8 N/m². Both module sides must
// be nonzero.
double TOrvanaObject::GetFillWeightPerArea() const { return FillWeight / (ModuleX * ModuleY); }

std::string TOrvanaObject::BuildLegacyName() const
{
  if (IsLunetta)
    return "Lunetta";
  // Metres to centimetres: a height of 0.164 gives 16.4 and the name "Orvana16.4".
  const double x = Height * 100.0;
  char text[64];
  // Whole centimetres print without decimals ("Orvana26"), others with one.
  if (std::fabs(x - std::trunc(x)) < std::ldexp(1.0, -23))
    std::snprintf(text, sizeof text, "Orvana%.0f", x);
  else
    std::snprintf(text, sizeof text, "Orvana%.1f", x);
  return text;
}

namespace {

constexpr std::uint32_t kPlanSymbolColour = 0x808080;
constexpr int kPlanSymbolLineType = 2;
constexpr std::uint32_t kOwnColour = 0xFF000000;

// Draws the part of local segment a-b inside the local clip rectangle,
// placed at the symbol's centre.
void DrawClippedLine(IDoubleDC& dc, const T2DPoint& centre, const T2DRect& localClip, T2DPoint a, T2DPoint b)
{
  // The end points are by-value copies, so trimming them leaves the caller's corners alone.
  if (!ClipSegmentToRect(a.x, a.y, b.x, b.y, localClip))
    return;
  dc.DrawLine({centre.x + a.x, centre.y + a.y}, {centre.x + b.x, centre.y + b.y});
}

} // namespace

void TOrvanaObject::DrawPlanSymbol(IDoubleDC& dc, const T2DPoint& centre, const T2DRect& clip) const
{
  dc.SetColor(1, kPlanSymbolColour);
  dc.SetLineType(kPlanSymbolLineType);
  // The clip moves into the symbol's own frame, so the corners below can be written symmetrically
  // about zero; DrawClippedLine adds the centre back.
  const T2DRect local(clip.x1 - centre.x, clip.y1 - centre.y, clip.x2 - centre.x, clip.y2 - centre.y);
  const double hx = 0.95 * ModuleX / 2, hy = 0.95 * ModuleY / 2;
  DrawClippedLine(dc, centre, local, {-hx, -hy}, {hx, -hy});
  DrawClippedLine(dc, centre, local, {hx, -hy}, {hx, hy});
  DrawClippedLine(dc, centre, local, {hx, hy}, {-hx, hy});
  DrawClippedLine(dc, centre, local, {-hx, hy}, {-hx, -hy});
  // Strokes start a tenth of a module from the centre and stop as far short of the corner: for a
  // 0.5415 module, from 0.054 to 0.203, with the outline at 0.257.
  const double ix = ModuleX / 10, iy = ModuleY / 10, ox = hx - ix, oy = hy - iy;
  DrawClippedLine(dc, centre, local, {ix, iy}, {ox, oy});
  DrawClippedLine(dc, centre, local, {-ix, iy}, {-ox, oy});
  DrawClippedLine(dc, centre, local, {-ix, -iy}, {-ox, -oy});
  DrawClippedLine(dc, centre, local, {ix, -iy}, {ox, -oy});
  // Resets colour and line type so that later drawing does not inherit the grey dashes.
  dc.SetColor(1, kOwnColour);
  dc.SetLineType(0);
}

void TOrvanaObject::DrawSymbol(IDoubleDC& dc) const
{
  const double f = GetBaseUnitInverse(uqLength);
  dc.SetColor(1, kPlanSymbolColour);
  dc.SetLineType(kPlanSymbolLineType);
  const double hx = f * ModuleX / 2, hy = f * ModuleY / 2;
  // Without the 0.95 factor the strokes run from 0.1 to 0.4 of the module, the outline lying at
  // 0.5.
  const double ix = f * ModuleX / 10, iy = f * ModuleY / 10, ox = hx - ix, oy = hy - iy;
  dc.DrawLine({-hx, -hy}, {hx, -hy});
  dc.DrawLine({hx, -hy}, {hx, hy});
  dc.DrawLine({hx, hy}, {-hx, hy});
  dc.DrawLine({-hx, hy}, {-hx, -hy});
  dc.DrawLine({ix, iy}, {ox, oy});
  dc.DrawLine({-ix, iy}, {-ox, oy});
  dc.DrawLine({-ix, -iy}, {-ox, -oy});
  dc.DrawLine({ix, -iy}, {ox, -oy});
  dc.SetColor(1, kOwnColour);
  dc.SetLineType(0);
}

TDuvraObject::TDuvraObject() : Values{0.18, 0.1, 0.146, 0.1181, 377.5, 43.75} {}

TDuvraObject::TDuvraObject(const std::array<double, 6>& values, const std::vector<T2DPoint>& profile)
  : Values(values), Profile(profile)
{
}

void TDuvraObject::Serialize(CArchive& ar)
{
  // Six bare numbers in index order, with no count or version: resizing Values would change the
  // record's layout.
  if (ar.IsStoring()) {
    for (double v : Values)
      ar << v;
    return;
  }
  // A read that throws partway leaves Values untouched.
  std::array<double, 6> values;
  for (double& v : values)
    ar >> v;
  Values = values;
}
