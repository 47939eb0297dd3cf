/*
 * Computes the section data of a solid circle and a solid rectangle from the parameters in m_p:
 * outline, torsion constant, local thickness, shear data and dimension drawing. The circle's
 * BuildOutline also fills m_contourSet with exact arcs, and ComputeProperties integrates those, so
 * it has to come later. The torsion constant goes into the same m_props, for the circle from the
 * inertia already stored there. The point queries work from m_p directly, while the drawing gives
 * up without an outline.
 */
#include "sections/SolidRegions.h"

#include <algorithm>
#include <cmath>

#include "foundation/Intersections.h"
#include "foundation/Units.h"

IMPLEMENT_SERIAL(TCircularSolidRegion, TRegion, 1)
IMPLEMENT_SERIAL(TRectSolidRegion, TRegion, 1)

using Geom::kCoincidence;

namespace {
constexpr double kInsideTolerance = 1e-10;
// acos(0.5) is pi / 3, so three of them make pi.
const double kPi = 3 * std::acos(0.5);
} // namespace

// ------------------------------------------------------------------ circle

std::unique_ptr<TPolygon2D> TCircularSolidRegion::CirclePolygon(double r, bool clockwise)
{
  auto c = std::make_unique<TPolygon2D>();
  const int n = s_circleSegments;
  for (int i = 0; i < n; ++i) {
    // Reversing the index keeps the same vertices and changes only the direction. With 24 segments
    // the clockwise list starts at k = 23, that is 345 degrees, and ends at (r, 0).
    const int k = clockwise ? n - 1 - i : i;
    const double a = k * 2 * kPi / n;
    c->Add({r * std::cos(a), r * std::sin(a)});
  }
  c->m_solid = clockwise ? 0 : 1;
  return c;
}

std::string TCircularSolidRegion::GetParameterName(int index) const
{
  static const char* const names[6] = {"D", "", "", "", "", ""};
  return NameFromList(names, index);
}

TPolygonArray* TCircularSolidRegion::BuildOutline()
{
  const double r = m_p[0] / 2;
  TPolygonArray contours;
  contours.push_back(CirclePolygon(r, false));
  // Emptied first, or a rebuild would leave the previous circle in the set beside the new one.
  m_contourSet.RemoveAll();
  auto circle = std::make_unique<TExPolygon2D>();
  BuildCircleContour({0, 0}, r, *circle, true);
  m_contourSet.Add(std::move(circle));
  return SetOutline(std::move(contours));
}

int TCircularSolidRegion::ComputeProperties()
{
  // Area and inertias of the exact arcs, not of the polygon.
  m_props = TSectionProps();
  // Without an outline the properties stay freshly reset and the result is 0.
  if (!m_outline)
    return 0;
  // A 24-gon of radius 1 has the area 3.106 against 3.142 for the circle, about 1.1 percent short.
  const int result = m_contourSet.GetSectionProperties(m_props, true, true);
  // Each axis through the centre of a circle is a principal one, so the angle is fixed at 0.
  m_props[TSectionProps::Rotation] = 0;
  return result;
}

int TCircularSolidRegion::ComputeTorsionConstant()
{
  // The polar moment, as the sum of two equal inertias. ComputeProperties has to run first, since
  // it resets m_props and supplies I1. For D = 2, I1 is pi / 4 and the constant pi / 2 before
  // scaling.
  m_props[TSectionProps::Torsion] = 2 * m_props[TSectionProps::I1];
  ScaleTorsionConstant();
  return 1;
}

int TCircularSolidRegion::IsPointInside(const T2DPoint& point)
{
  return point.Length() <= m_p[0] / 2 + kInsideTolerance ? 1 : 0;
}

int TCircularSolidRegion::GetLocalThickness(const T2DPoint& point, double& t1, double& t2, T2DPoint& direction)
{
  if (point.Length() > m_p[0] / 2 + kCoincidence)
    return 0;
  // Both thicknesses are the radius, along the ray through the point. At the centre atan2(0, 0)
  // gives 0, so the direction is (1, 0).
  t1 = t2 = m_p[0] / 2;
  const double phi = std::atan2(point.y, point.x);
  direction = {std::cos(phi), std::sin(phi)};
  return 1;
}

int TCircularSolidRegion::GetShearData(int axis, const T2DPoint& point, double& moment, double& chord,
                                       T2DPoint& direction)
{
  const double r = m_p[0] / 2;
  if (point.Length() > r + kCoincidence)
    return 0;
  const double s = axis == 0 ? point.y : point.x;
  const double phi = std::atan2(point.y, point.x);
  direction = {-std::sin(phi), std::cos(phi)};
  // Turns the tangent so that its component along the shear axis is not positive, the sense the
  // rectangle has with {0, -1} and {-1, 0}.
  if ((axis == 1 && direction.x > 0) || (axis == 0 && direction.y > 0))
    direction = {-direction.x, -direction.y};
  // The min keeps a point up to kCoincidence beyond the rim within the domain of asin.
  const double g = std::asin(std::min(1.0, std::fabs(s) / r));
  const double cg = std::cos(g);
  // First moment of the segment beyond the chord, 2/3 * (r^2 - s^2)^(3/2). For r = 5 and s = 3 the
  // cosine is 0.8, the moment 2/3 * 64 = 42.67 and the chord 8.
  moment = 2.0 / 3.0 * r * r * r * cg * cg * cg;
  if (moment < 1e-10)
    moment = 0;
  // The chord at distance s from the centre.
  chord = 2 * r * cg;
  return 1;
}

// --------------------------------------------------------------- rectangle

std::string TRectSolidRegion::GetParameterName(int index) const
{
  static const char* const names[6] = {"D", "B", "", "", "", ""};
  return NameFromList(names, index);
}

int TRectSolidRegion::IsValid(double p1, double p2, double p3, double p4, double p5, double p6) const
{
  return BaseValid(p1, p2, p3, p4, p5, p6) && p2 > 0 ? 1 : 0;
}

TPolygonArray* TRectSolidRegion::BuildOutline()
{
  // D is the extent in y and B the extent in x. The corners run counterclockwise from the lower
  // left, without repeating the first.
  const double b = m_p[1] / 2, d = m_p[0] / 2;
  auto c = std::make_unique<TPolygon2D>();
  for (const T2DPoint& p : {T2DPoint(-b, -d), T2DPoint(b, -d), T2DPoint(b, d), T2DPoint(-b, d)})
    c->Add(p);
  TPolygonArray contours;
  contours.push_back(std::move(c));
  return SetOutline(std::move(contours));
}

int TRectSolidRegion::ComputeTorsionConstant()
{
  // Saint-Venant's approximation: the fifth power of the side ratio.
  const double a = std::min(m_p[0], m_p[1]), b = std::max(m_p[0], m_p[1]);
  // Sides of zero give q = 0 and a constant of 0 instead of a division by zero.
  const double q = b > 0 ? a / b : 0;
  // For a unit square q is 1 and the constant 0.422 / 3 = 0.1407 before scaling.
  m_props[TSectionProps::Torsion] = (1 - 0.63 * q + 0.052 * std::pow(q, 5)) * b * a * a * a / 3;
  ScaleTorsionConstant();
  return 1;
}

int TRectSolidRegion::IsPointInside(const T2DPoint& point)
{
  return std::fabs(point.x) <= m_p[1] / 2 + kInsideTolerance && std::fabs(point.y) <= m_p[0] / 2 + kInsideTolerance
             ? 1
             : 0;
}

int TRectSolidRegion::GetLocalThickness(const T2DPoint& point, double& t1, double& t2, T2DPoint& direction)
{
  const double d = m_p[0], b = m_p[1];
  direction = {0, 0};
  // A point on a side, corners excluded, gets the full distance to the opposite side. Corners and
  // interior points go to Junction.
  if (std::fabs(std::fabs(point.x) - b / 2) < kCoincidence && std::fabs(point.y) < d / 2) {
    t1 = t2 = b;
    direction = {1, 0};
  } else if (std::fabs(std::fabs(point.y) - d / 2) < kCoincidence && std::fabs(point.x) < b / 2) {
    t1 = t2 = d;
    direction = {0, 1};
  } else {
    Junction(b < d, d, {0, 1}, b, {1, 0}, t1, t2, direction);
  }
  return 1;
}

int TRectSolidRegion::GetShearData(int axis, const T2DPoint& point, double& moment, double& chord,
                                   T2DPoint& direction)
{
  if (!IsPointInside(point))
    return 0;
  const double d = m_p[0], b = m_p[1];
  if (axis == 0) {
    direction = {0, -1};
    chord = b;
    // First moment of the part beyond the point's level, zero at the edge and greatest at
    // mid-height. D = 4, B = 2 and y = 1 give (2 - 0.5) * 2 = 3, an area of 2 at a distance of
    // 1.5.
    moment = (d * d / 8 - point.y * point.y / 2) * b;
  } else {
    direction = {-1, 0};
    chord = d;
    moment = (b * b / 8 - point.x * point.x / 2) * d;
  }
  return 1;
}

int TCircularSolidRegion::DrawWithQuotes(IDoubleDC& dc, const T2DRect& box, int, TQuoteStyle* style,
                                         const TRegionQuoteFrame* frame)
{
  QuoteRows rows;
  if (!GetOutline() || !BeginQuoteRows(dc, box, style, frame, rows))
    return 0;
  // The radius comes straight from m_p, so it is brought to display units here.
  const double r = m_p[0] / 2 * GetDisplayUnitFactor(uqLength);
  rows.Quote({r, 0}, {-r, 0}, 1);
  return 1;
}

int TRectSolidRegion::DrawWithQuotes(IDoubleDC& dc, const T2DRect& box, int, TQuoteStyle* style,
                                     const TRegionQuoteFrame* frame)
{
  QuoteRows rows;
  if (!GetOutline() || !BeginQuoteRows(dc, box, style, frame, rows))
    return 0;
  // Both through the same point: the height stands left of the shape.
  rows.Quote(GetScaledVertex(0, 0), GetScaledVertex(0, 1), 1);
  rows.Quote(GetScaledVertex(0, 1), GetScaledVertex(0, 2), 1);
  return 1;
}
