/*
 * Computes the outline, point tests, wall thickness, torsion constant and shear data of
 * rectangular and circular tubes from their dimensions. The stored dimensions in m_p drive it all:
 * IsValid states which values are acceptable, BuildOutline turns them into an outer contour and a
 * hole, and the other methods use closed formulas instead of walking the polygons. Those formulas
 * take points relative to the centre of the tube, where the outlines are centred as well.
 */
#include "sections/HollowRegions.h"

#include <cmath>

#include "foundation/Intersections.h"

IMPLEMENT_SERIAL(TRectHollowRegion, TRegion, 1)
IMPLEMENT_SERIAL(TCircularHollowRegion, TCircularSolidRegion, 1)

using Geom::kCoincidence;

namespace {
// Widens the material on both faces of a wall, so that a point on an edge still counts as inside
// after rounding.
constexpr double kInsideTolerance = 1e-10;
} // namespace

// ------------------------------------------------------ rectangular tube

std::string TRectHollowRegion::GetParameterName(int index) const
{
  static const char* const names[6] = {"D", "B", "T1", "T2", "", ""};
  return NameFromList(names, index);
}

int TRectHollowRegion::IsValid(double p1, double p2, double p3, double p4, double p5, double p6) const
{
  // T2 is the thickness of the two side walls and T1 that of top and bottom, so B is compared with
  // T2 and D with T1. The strict comparisons keep the void open: D 200, B 100, T1 10 and T2 5
  // leave a void 90 wide and 180 high.
  return BaseValid(p1, p2, p3, p4, p5, p6) && p2 != 0 && p3 != 0 && p4 != 0 && p2 > 2 * p4 && p1 > 2 * p3;
}

TPolygonArray* TRectHollowRegion::BuildOutline()
{
  const double d = m_p[0], b = m_p[1], t1 = m_p[2], t2 = m_p[3];
  auto outer = std::make_unique<TPolygon2D>();
  for (const T2DPoint& p : {T2DPoint(-b / 2, -d / 2), T2DPoint(b / 2, -d / 2), T2DPoint(b / 2, d / 2),
                            T2DPoint(-b / 2, d / 2)})
    outer->Add(p);
  auto hole = std::make_unique<TPolygon2D>();
  // The hole is marked by this flag and also runs clockwise, against the counterclockwise outer
  // contour.
  hole->m_solid = 0;
  for (const T2DPoint& p : {T2DPoint(t2 - b / 2, t1 - d / 2), T2DPoint(t2 - b / 2, d / 2 - t1),
                            T2DPoint(b / 2 - t2, d / 2 - t1), T2DPoint(b / 2 - t2, t1 - d / 2)})
    hole->Add(p);
  TPolygonArray contours;
  contours.push_back(std::move(outer));
  contours.push_back(std::move(hole));
  return SetOutline(std::move(contours));
}

int TRectHollowRegion::ComputeTorsionConstant()
{
  // Bredt's closed thin wall on the wall mid-lines.
  const double d = m_p[0], b = m_p[1], t1 = m_p[2], t2 = m_p[3];
  // Four times the squared mid-line area over the sum of length by thickness, with the common
  // factor 2 cancelled. D 110, B 60 and both walls 10 give h 100 and w 50, so 2 * 10000 * 2500 /
  // (10 + 5) = 3333333.3 before scaling.
  const double h = d - t1, w = b - t2;
  m_props[TSectionProps::Torsion] = 2 * h * h * w * w / (h / t2 + w / t1);
  ScaleTorsionConstant();
  return 1;
}

int TRectHollowRegion::IsPointInside(const T2DPoint& point)
{
  const double d = m_p[0], b = m_p[1], t1 = m_p[2], t2 = m_p[3];
  const double ax = std::fabs(point.x), ay = std::fabs(point.y);
  const double e = kInsideTolerance;
  // The void is shrunk by the tolerance and the outer rectangle below is enlarged by it, so both
  // faces belong to the wall.
  if (ax < b / 2 - t2 - e && ay < d / 2 - t1 - e)
    return 0;
  if (ax > b / 2 + e || ay > d / 2 + e)
    return 0;
  return 1;
}

int TRectHollowRegion::GetLocalThickness(const T2DPoint& point, double& t1, double& t2, T2DPoint& direction)
{
  // Half width and half height of the void; they separate side walls, top and bottom walls, and
  // corners.
  const double hx = m_p[1] / 2 - m_p[3], hy = m_p[0] / 2 - m_p[2];
  const double ax = std::fabs(point.x), ay = std::fabs(point.y);
  direction = {0, 0};
  if (ax >= hx && ay <= hy) {
    t1 = t2 = m_p[3];
    direction = {1, 0};
  } else if (ay >= hy && ax <= hx) {
    t1 = t2 = m_p[2];
    direction = {0, 1};
  } else {
    // In a corner both walls meet, so Junction receives both thicknesses with their directions,
    // and a flag telling whether the side wall is the thinner or equal one.
    Junction(m_p[3] <= m_p[2], m_p[2], {0, 1}, m_p[3], {1, 0}, t1, t2, direction);
  }
  return 1;
}

int TRectHollowRegion::GetShearData(int axis, const T2DPoint& point, double& moment, double& chord,
                                    T2DPoint& direction)
{
  const double d = m_p[0], b = m_p[1], t1 = m_p[2], t2 = m_p[3];
  const double hx = b / 2 - t2, hy = d / 2 - t1;
  const double ax = std::fabs(point.x), ay = std::fabs(point.y);
  const double g = point.x * point.y >= 0 ? 1 : -1;
  // In the void and the corners the empty branches below leave moment and chord at zero and the
  // direction as the caller passed it.
  moment = chord = 0;
  if (axis == 0) {
    if (ax >= hx && ay <= hy) {
      // First moment of the area beyond the point: two side wall strips plus the flange between
      // them. With D 200, B 100, T1 10 and T2 5 at mid-height it is 50000 + 85500 = 135500, over a
      // chord of 10 because both side walls are cut.
      moment = 2 * t2 * (d * d / 8 - ay * ay / 2) + (b - 2 * t2) * t1 * (d / 2 - t1 / 2);
      chord = 2 * t2;
      direction = {0, -1};
    } else if (ax < hx && ay < hy) {
    } else if (ax > hx && ay >= hy) {
    } else {
      // In a flange the moment grows with the distance from the vertical axis, and g gives it
      // opposite signs in neighbouring quadrants.
      moment = -g * (ay * ay / 2 - hy * hy / 2) * ax;
      chord = t1;
      direction = {-1, 0};
    }
  } else {
    // The same cases with the two axes, and so the two thicknesses, exchanged.
    if (ay >= hy && ax <= hx) {
      moment = 2 * t1 * (b * b / 8 - ax * ax / 2) + (d - 2 * t1) * t2 * (b / 2 - t2 / 2);
      chord = 2 * t1;
      direction = {-1, 0};
    } else if (ax < hx) {
    } else if (ay > hy) {
    } else {
      moment = -g * (ax * ax / 2 - hx * hx / 2) * ay;
      chord = t2;
      direction = {0, -1};
    }
  }
  return 1;
}

// --------------------------------------------------------- circular tube

std::string TCircularHollowRegion::GetParameterName(int index) const
{
  static const char* const names[6] = {"D", "", "T1", "", "", ""};
  return NameFromList(names, index);
}

int TCircularHollowRegion::IsValid(double p1, double p2, double p3, double p4, double p5, double p6) const
{
  // The strict limit on the thickness keeps the inner radius above zero.
  return BaseValid(p1, p2, p3, p4, p5, p6) && p3 > 0 && p1 > 2 * p3;
}

TPolygonArray* TCircularHollowRegion::BuildOutline()
{
  const double outer = m_p[0] / 2, inner = outer - m_p[2];
  TPolygonArray contours;
  contours.push_back(CirclePolygon(outer, false));
  if (inner != 0)
    contours.push_back(CirclePolygon(inner, true));
  // Emptied first, so that a rebuild does not add a second ring to the one already there.
  m_contourSet.RemoveAll();
  BuildRingContours({0, 0}, outer, m_p[2], m_contourSet);
  return SetOutline(std::move(contours));
}

int TCircularHollowRegion::IsPointInside(const T2DPoint& point)
{
  const double d = point.Length(), outer = m_p[0] / 2;
  return d >= outer - m_p[2] - kInsideTolerance && d <= outer + kInsideTolerance ? 1 : 0;
}

int TCircularHollowRegion::GetLocalThickness(const T2DPoint& point, double& t1, double& t2, T2DPoint& direction)
{
  const double d = point.Length(), outer = m_p[0] / 2;
  // Outside the ring the result is 0 and the outputs are not written.
  if (d > outer + kCoincidence || d < outer - m_p[2] - kCoincidence)
    return 0;
  const double theta = std::atan2(point.y, point.x);
  direction = {std::cos(theta), std::sin(theta)};
  // The wall thickness, the same across the whole ring.
  t1 = t2 = m_p[2];
  return 1;
}

int TCircularHollowRegion::GetShearData(int axis, const T2DPoint& point, double& moment, double& chord,
                                        T2DPoint& direction)
{
  const double outer = m_p[0] / 2, inner = outer - m_p[2];
  const double d = point.Length();
  if (d > outer + kCoincidence || d < inner - kCoincidence)
    return 0;
  const double theta = std::atan2(point.y, point.x);
  T2DPoint w(-std::sin(theta), std::cos(theta));
  T2DPoint p = point;
  // The tangent is turned to point down for axis 0 and to the left for axis 1. For axis 1 the
  // coordinates are also swapped, so one moment formula serves both.
  if (axis == 0) {
    if (w.y > 0)
      w = {-w.x, -w.y};
  } else {
    if (w.x > 0)
      w = {-w.x, -w.y};
    p = {point.y, point.x};
  }
  direction = w;
  // Absolute values fold the point into the first quadrant, so phi runs from 0 to a quarter turn.
  const double phi = std::atan2(std::fabs(p.y), std::fabs(p.x));
  const double pi = 3 * std::acos(0.5);
  // Difference of the two sectors between phi and pi - phi.
  auto sector = [&](double rho) { return rho * rho * rho * (std::cos(phi) - std::cos(pi - phi)) / 3; };
  // Radii 10 and 8 at phi 0 give 2 * (1000 - 512) / 3 = 325.33, the half ring's first moment; at a
  // quarter turn it falls to 0.
  moment = sector(outer) - sector(inner);
  chord = 2 * m_p[2];
  return 1;
}
