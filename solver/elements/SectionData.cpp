/*
 * Turns a section code and six dimensions into an outline polygon and the properties that follow
 * from it. SetSection stores the inputs, has BuildOutline draw the loops in drawing axes, then
 * passes the points to ComputeSectionFromContours, which returns the values and moves the points
 * into the centroidal principal frame. TorsionConstant comes last, because round shapes take their
 * constant from the principal moment just found. Outer loops run counter-clockwise and holes
 * clockwise, since the integrals subtract a hole only through its orientation.
 */
#include "solver/elements/SectionData.h"

#include <cmath>

#include "solver/elements/SectionIntegrals.h"
#include "solver/elements/SmallMatrix.h"

namespace Tarq {

namespace {

using Points = std::vector<std::pair<double, double>>;

SectionLoop Loop(Points points, bool hole = false)
{
  return SectionLoop{std::move(points), hole};
}

// A regular 24-gon about the origin, backwards for a hole.
SectionLoop Circle(double radius, bool hole)
{
  Points points;
  // With 24 sides the area is 12 r^2 sin 15 degrees, about 3.106 r^2, some 1.1 percent under the
  // true circle. The moments of round sections come from the same polygon.
  for (int k = 0; k < 24; ++k) {
    const double a = 2.0 * kSolverPi * k / 24.0;
    points.emplace_back(radius * std::cos(a), radius * std::sin(a));
  }
  if (hole)
    points = Points(points.rbegin(), points.rend());
  return Loop(std::move(points), hole);
}

// Counter-clockwise from the lower left corner, centred on the origin; a caller that wants a hole
// reverses the points itself.
Points Rectangle(double b, double d)
{
  return {{-b / 2, -d / 2}, {b / 2, -d / 2}, {b / 2, d / 2}, {-b / 2, d / 2}};
}

// The web, T2 thick, stands at x = 0 and both flanges, T thick, reach x = B. D 10, B 5, T 1 and T2
// 2 give an area of 2 * 5 * 1 + 8 * 2 = 26.
Points Channel(double d, double b, double t, double t2)
{
  return {{0, 0}, {b, 0}, {b, t}, {t2, t}, {t2, d - t}, {b, d - t}, {b, d}, {0, d}};
}

// The flange lies at the top, from y = D - T to D, and the stem, T2 thick, is centred on x = B /
// 2.
Points Tee(double d, double b, double t, double t2)
{
  return {{0, d},
          {0, d - t},
          {b / 2 - t2 / 2, d - t},
          {b / 2 - t2 / 2, 0},
          {b / 2 + t2 / 2, 0},
          {b / 2 + t2 / 2, d - t},
          {b, d - t},
          {b, d}};
}

// Appends the loops of one code; an unknown code appends nothing. The drawing origin differs
// between shapes, and it is the point from which xc and yc are later measured. The roles of T2, T3
// and L also change with the code.
bool BuildOutline(int type, double d, double b, double t, double t2, double t3, double l,
                  std::vector<SectionLoop>& outline)
{
  switch (type) {
  case kSolidRound:
    outline.push_back(Circle(d / 2, false));
    return true;
  case kHollowRound:
    outline.push_back(Circle(d / 2, false));
    // A wall as thick as the radius leaves no hole: D 10 with T 5 would give a circle of radius 0,
    // so the solid outline stands alone.
    if (d / 2 - t != 0.0)
      outline.push_back(Circle(d / 2 - t, true));
    return true;
  case kSolidRect:
    outline.push_back(Loop(Rectangle(b, d)));
    return true;
  case kHollowRect: {
    outline.push_back(Loop(Rectangle(b, d)));
    // T2 comes off each side and T off the top and bottom: B 10, D 20, T 2 and T2 1 leave an
    // opening 8 by 16.
    const Points inner = Rectangle(b - 2 * t2, d - 2 * t);
    outline.push_back(Loop(Points(inner.rbegin(), inner.rend()), true));
    return true;
  }
  case kChannel:
    outline.push_back(Loop(Channel(d, b, t, t2)));
    return true;
  case kTee:
    outline.push_back(Loop(Tee(d, b, t, t2)));
    return true;
  case kAngle:
    outline.push_back(Loop({{0, 0}, {b, 0}, {b, t}, {t2, t}, {t2, d}, {0, d}}));
    return true;
  case kLipChannel:
    // Lips T3 thick reaching L past the flanges' inner faces, towards each
    // other.
    if (l == 0.0 || t3 == 0.0)
      return BuildOutline(kChannel, d, b, t, t2, t3, l, outline);
    // A zero L or T3 has already gone to the plain channel, which keeps coincident points out of
    // this loop. TorsionConstant needs no such case, as its lip term is then zero and the rest
    // equals the channel formula.
    outline.push_back(Loop({{0, 0},
                            {b, 0},
                            {b, t + l},
                            {b - t3, t + l},
                            {b - t3, t},
                            {t2, t},
                            {t2, d - t},
                            {b - t3, d - t},
                            {b - t3, d - t - l},
                            {b, d - t - l},
                            {b, d},
                            {0, d}}));
    return true;
  case kTopHat:
    // Lips T3 thick reaching L past the flanges' outer faces, away from
    // each other.
    if (l == 0.0 || t3 == 0.0)
      return BuildOutline(kChannel, d, b, t, t2, t3, l, outline);
    // D is measured over the flanges only, so the full height is D + 2L, from y = -L to D + L.
    outline.push_back(Loop({{0, 0},
                            {b - t3, 0},
                            {b - t3, -l},
                            {b, -l},
                            {b, t},
                            {t2, t},
                            {t2, d - t},
                            {b, d - t},
                            {b, d + l},
                            {b - t3, d + l},
                            {b - t3, d},
                            {0, d}}));
    return true;
  case kIBeam: {
    // B and T belong to the bottom flange, L and T2 to the top one, and T3 is the web thickness.
    const double b1 = b, t1 = t, b2 = l;
    outline.push_back(Loop({{-b1 / 2, 0},
                            {b1 / 2, 0},
                            {b1 / 2, t1},
                            {t3 / 2, t1},
                            {t3 / 2, d - t2},
                            {b2 / 2, d - t2},
                            {b2 / 2, d},
                            {-b2 / 2, d},
                            {-b2 / 2, d - t2},
                            {-t3 / 2, d - t2},
                            {-t3 / 2, t1},
                            {-b1 / 2, t1}}));
    return true;
  }
  case kTBeam:
    if (l == 0.0 || t3 == 0.0)
      return BuildOutline(kTee, d, b, t, t2, t3, l, outline);
    // Lips T3 wide hang L below the underside of the flange, one at each end.
    outline.push_back(Loop({{0, d},
                            {0, d - t - l},
                            {t3, d - t - l},
                            {t3, d - t},
                            {b / 2 - t2 / 2, d - t},
                            {b / 2 - t2 / 2, 0},
                            {b / 2 + t2 / 2, 0},
                            {b / 2 + t2 / 2, d - t},
                            {b - t3, d - t},
                            {b - t3, d - t - l},
                            {b, d - t - l},
                            {b, d}}));
    return true;
  case kZBeam: {
    // The web fills x from 0 to T3. The bottom flange runs right to B and the top one left to T3 -
    // L, so both widths include the web.
    const double b1 = b, t1 = t, b2 = l;
    outline.push_back(
        Loop({{0, 0}, {b1, 0}, {b1, t1}, {t3, t1}, {t3, d}, {t3 - b2, d}, {t3 - b2, d - t2}, {0, d - t2}}));
    return true;
  }
  case kCruciSect:
    outline.push_back(Loop({{-t2 / 2, -d / 2},
                            {t2 / 2, -d / 2},
                            {t2 / 2, -t / 2},
                            {b / 2, -t / 2},
                            {b / 2, t / 2},
                            {t2 / 2, t / 2},
                            {t2 / 2, d / 2},
                            {-t2 / 2, d / 2},
                            {-t2 / 2, t / 2},
                            {-b / 2, t / 2},
                            {-b / 2, -t / 2},
                            {-t2 / 2, -t / 2}}));
    return true;
  case kSolidTrapezoid:
    // B is the width at the bottom and L the width at the top.
    outline.push_back(Loop({{b / 2, 0}, {l / 2, d}, {-l / 2, d}, {-b / 2, 0}}));
    return true;
  case kSolidTriangle:
    // The apex points down at the origin and the side of width B lies at y = D.
    outline.push_back(Loop({{0, 0}, {b / 2, d}, {-b / 2, d}}));
    return true;
  default:
    return false;
  }
}

// Saint-Venant torsion constant of the thin-walled and solid shapes.
bool TorsionConstant(int type, double d, double b, double t, double t2, double t3, double l, double i11,
                     double& j)
{
  switch (type) {
  case kSolidRound:
  case kHollowRound:
    // For a round shape the constant is the polar moment I11 + I22, and the two are equal, so I11
    // must be known before this call.
    j = 2.0 * i11;
    return true;
  case kSolidRect: {
    const double big = std::max(b, d), small = std::min(b, d);
    // The ratio never exceeds 1, whichever side is longer. A square of side a has r = 1 and gives
    // (1 - 0.63 + 0.052) / 3 = 0.1407 a^4.
    const double r = small / big;
    j = (1.0 - 0.63 * r + 0.052 * r * r) * big * small * small * small / 3.0;
    return true;
  }
  case kHollowRect:
    // Closed-cell formula, 4 A^2 over the sum of wall length / thickness, with A enclosed by the
    // wall centre lines. B = D = 10 and T = T2 = 1 give 2 * 81 * 81 / 18 = 729.
    j = 2.0 * (b - t2) * (b - t2) * (d - t) * (d - t) / ((b - t2) / t + (d - t) / t2);
    return true;
  case kChannel:
    // Open shapes add width * thickness^3 / 3 per strip; the web counts only between the flanges,
    // so that no corner enters twice.
    j = (2.0 * b * t * t * t + (d - 2.0 * t) * t2 * t2 * t2) / 3.0;
    return true;
  case kTee:
  case kAngle:
  case kCruciSect:
    j = ((d - t) * t2 * t2 * t2 + b * t * t * t) / 3.0;
    return true;
  case kLipChannel:
  case kTopHat:
    j = (2.0 * l * t3 * t3 * t3 + (d - 2.0 * t) * t2 * t2 * t2 + 2.0 * b * t * t * t) / 3.0;
    return true;
  case kIBeam:
  case kZBeam:
    j = (b * t * t * t + l * t2 * t2 * t2 + (d - t - t2) * t3 * t3 * t3) / 3.0;
    return true;
  case kTBeam:
    j = ((d - t) * t2 * t2 * t2 + b * t * t * t + 2.0 * l * t3 * t3 * t3) / 3.0;
    return true;
  default:
    return false;
  }
}

} // namespace

bool TFemRegionData::SetSection(int type, double d, double b, double t, double t2, double t3, double l)
{
  m_outline.clear();
  m_type = type;
  m_d = d, m_b = b, m_t = t, m_t2 = t2, m_t3 = t3, m_l = l;
  if (!BuildOutline(type, d, b, t, t2, t3, l, m_outline)) {
    m_outline.clear();
    return false;
  }
  // The outline moves to the centroid and turns into the principal axes.
  std::vector<SectionContour> contours;
  // The integrals need bare point lists; the hole flag stays behind, as the point order already
  // carries it.
  for (const SectionLoop& loop : m_outline)
    contours.push_back(loop.points);
  SectionValues values;
  ComputeSectionFromContours(contours, values, true, true);
  // Both lists keep the same order, so each loop gets its own points back, now moved and turned.
  for (size_t k = 0; k < m_outline.size(); ++k)
    m_outline[k].points = std::move(contours[k]);
  properties.xc = values.xg;
  properties.yc = values.yg;
  properties.area = values.area;
  // These three refer to centroidal axes parallel to the drawing axes, whereas the stored outline
  // is already turned by the angle.
  properties.ixx = values.ixx;
  properties.iyy = values.iyy;
  properties.ixy = values.ixy;
  properties.i11 = values.i11;
  properties.i22 = values.i22;
  properties.angle = values.angle;
  TorsionConstant(type, d, b, t, t2, t3, l, properties.i11, properties.j);
  return true;
}

bool TFemRegionData::GetDimensions(double* out, int n) const
{
  // A short buffer is left untouched; a longer one gets just the first six entries written.
  if (n < 6)
    return false;
  const double dims[6] = {m_d, m_b, m_t, m_t2, m_t3, m_l};
  for (int k = 0; k < 6; ++k)
    out[k] = dims[k];
  return true;
}

} // namespace Tarq
