/*
 * Gives the Z, the lipped T and the two lipped channels their validity limits, outline, torsion
 * constant and local wall thickness from the six numbers in m_p. BuildOutline places the vertices
 * in construction coordinates, and torsion is a sum of wall length times thickness cubed over
 * three. The point queries take points relative to the reference point, so they add the offset
 * back where they need it before comparing with the dimensions. Without lips, the T and the
 * channels fall back on the outline and inside test of their plain base shape.
 */
#include "sections/LippedRegions.h"

#include <algorithm>
#include <cmath>

// TLippedChannelRegion has no DECLARE_SERIAL, so both channels name TSimplexCRegion as their
// runtime base.
IMPLEMENT_SERIAL(TZRegion, TRegion, 1)
IMPLEMENT_SERIAL(TTRegion, TSimplexTRegion, 1)
IMPLEMENT_SERIAL(TLipChannelRegion, TSimplexCRegion, 1)
IMPLEMENT_SERIAL(TTopHatChannelRegion, TSimplexCRegion, 1)

namespace {

// A zero vector comes back unchanged, which avoids a division by zero.
T2DPoint Unit(const T2DPoint& v)
{
  const double l = v.Length();
  return l > 0 ? T2DPoint(v.x / l, v.y / l) : v;
}

// The torsion constant of the lipped shapes: the base shape's plus 2 L T3^3 / 3.
double LipTorsion(const double* p)
{
  // p[5] is L and p[4] is T3: with L = 20 and T3 = 5 the two lips add 2 * 20 * 125 / 3 = 1666.67.
  return 2 * p[5] * p[4] * p[4] * p[4] / 3;
}

} // namespace

// --------------------------------------------------------------------- Z

std::string TZRegion::GetParameterName(int index) const
{
  static const char* const names[6] = {"D", "B1", "T1", "T2", "T3", "B2"};
  return NameFromList(names, index);
}

int TZRegion::IsValid(double p1, double p2, double p3, double p4, double p5, double p6) const
{
  // Both flanges must be wider than the web is thick. T1 + T2 may equal D, which leaves the web no
  // clear height.
  return BaseValid(p1, p2, p3, p4, p5, p6) && p2 != 0 && p3 != 0 && p4 != 0 && p5 != 0 && p6 != 0 && p2 > p5 &&
         p6 > p5 && p3 + p4 <= p1;
}

TPolygonArray* TZRegion::BuildOutline()
{
  const double d = m_p[0], b1 = m_p[1], t1 = m_p[2], t2 = m_p[3], t3 = m_p[4], b2 = m_p[5];
  // GetLocalThickness reads vertices 0, 1 and 7 to find the flange and web directions, so keep
  // this order when changing the outline. The top flange runs left from the web's right face at t3
  // to t3 - b2.
  return BuildFromVertices(
      {{0, 0}, {b1, 0}, {b1, t1}, {t3, t1}, {t3, d}, {t3 - b2, d}, {t3 - b2, d - t2}, {0, d - t2}});
}

int TZRegion::ComputeTorsionConstant()
{
  const double d = m_p[0], b1 = m_p[1], t1 = m_p[2], t2 = m_p[3], t3 = m_p[4], b2 = m_p[5];
  m_props[TSectionProps::Torsion] = (b1 * t1 * t1 * t1 + b2 * t2 * t2 * t2 + (d - t1 - t2) * t3 * t3 * t3) / 3;
  ScaleTorsionConstant();
  return 1;
}

int TZRegion::GetLocalThickness(const T2DPoint& point, double& t1, double& t2, T2DPoint& direction)
{
  const double d = m_p[0], b1 = m_p[1], T1 = m_p[2], T2 = m_p[3], T3 = m_p[4], b2 = m_p[5];
  direction = {0, 0};
  const T2DPoint q = ToConstruction(point);
  // A rounding margin scaled to the largest dimension, about 4.4e-14 for 200.
  const double eps = std::max({b2, b1, d}) * 2.220446049250313e-16;
  // The outline may be turned to the principal axes, so the flange and web directions are taken
  // from its edges, not assumed horizontal and vertical.
  const T2DPoint a = Unit(GetOutlineVertex(0, 1) - GetOutlineVertex(0, 0));
  const T2DPoint c = Unit(GetOutlineVertex(0, 7) - GetOutlineVertex(0, 0));
  const T2DPoint down(-c.x, -c.y);
  if (q.y <= T1 + eps) {
    if (q.x <= T3) {
      Junction(T1 >= T3, T1, down, T3, a, t1, t2, direction);
    } else {
      t1 = t2 = T1;
      direction = down;
    }
  } else if (q.y < d - T2 - eps) {
    t1 = t2 = T3;
    direction = a;
  } else if (q.x >= 0) {
    // The web covers x from 0 to T3, so at this height negative x means the flange alone.
    Junction(T2 >= T3, T2, down, T3, a, t1, t2, direction);
  } else {
    t1 = t2 = T2;
    direction = down;
  }
  return 1;
}

// ------------------------------------------------------------ T with lips

TPolygonArray* TTRegion::BuildOutline()
{
  if (!HasLips())
    return TSimplexTRegion::BuildOutline();
  const double d = m_p[0], b = m_p[1], t1 = m_p[2], t2 = m_p[3], t3 = m_p[4], l = m_p[5];
  return BuildFromVertices({{0, d}, {0, d - t1 - l}, {t3, d - t1 - l}, {t3, d - t1}, {(b - t2) / 2, d - t1},
                            {(b - t2) / 2, 0}, {(b + t2) / 2, 0}, {(b + t2) / 2, d - t1}, {b - t3, d - t1},
                            {b - t3, d - t1 - l}, {b, d - t1 - l}, {b, d}});
}

int TTRegion::ComputeTorsionConstant()
{
  const double d = m_p[0], b = m_p[1], t1 = m_p[2], t2 = m_p[3];
  // The lips join the sum before scaling, so the composition factor covers them together with web
  // and flange.
  m_props[TSectionProps::Torsion] = ((d - t1) * t2 * t2 * t2 + b * t1 * t1 * t1) / 3 + LipTorsion(m_p);
  ScaleTorsionConstant();
  return 1;
}

int TTRegion::IsPointInside(const T2DPoint& point)
{
  // The lips are part of the section: test the outline itself.
  if (HasLips())
    return TRegion::IsPointInside(point);
  return TSimplexTRegion::IsPointInside(point);
}

int TTRegion::GetLocalThickness(const T2DPoint& point, double& t1, double& t2, T2DPoint& direction)
{
  const double d = m_p[0], b = m_p[1], T1 = m_p[2], T2 = m_p[3], T3 = m_p[4], l = m_p[5];
  direction = {0, 0};
  const double y = point.y + m_props[TSectionProps::RefY];
  // x is measured from the axis of symmetry, so it needs no offset and one side stands for both.
  const double ax = std::fabs(point.x);
  if (ax <= T2 / 2) {
    if (y <= d - T1 / 2) {
      t1 = t2 = T2;
      direction = {1, 0};
    } else {
      Junction(T2 <= T1, T1, {0, -1}, T2, {1, 0}, t1, t2, direction);
    }
  } else if (y < d - T1) {
    t1 = t2 = T3;
    direction = {1, 0};
  } else if (l != 0 && ax >= b / 2 - T3) {
    Junction(T3 <= T1, T1, {0, -1}, T3, {1, 0}, t1, t2, direction);
  } else {
    t1 = t2 = T1;
    direction = {0, -1};
  }
  return 1;
}

// ------------------------------------------------------- lipped channels

int TLippedChannelRegion::ComputeTorsionConstant()
{
  TSimplexCRegion::ComputeTorsionConstant();
  // The base scaled its part already; the lips get the same factor.
  const double lips = LipTorsion(m_p);
  // These cases must match ScaleTorsionConstant: with composition 6, lips worth 1666.67 add
  // 6666.67.
  const double factor = m_composition == 0 ? 1 : (m_composition >= 5 && m_composition <= 8) ? 4 : 2;
  m_props[TSectionProps::Torsion] += lips * factor;
  return 1;
}

int TLippedChannelRegion::IsPointInside(const T2DPoint& point)
{
  // The lips are part of the section: test the outline itself.
  if (HasLips())
    return TRegion::IsPointInside(point);
  return TSimplexCRegion::IsPointInside(point);
}

int TLippedChannelRegion::GetLocalThickness(const T2DPoint& point, double& t1, double& t2, T2DPoint& direction)
{
  const double d = m_p[0], b = m_p[1], T1 = m_p[2], T2 = m_p[3], T3 = m_p[4];
  direction = {0, 0};
  const double x = point.x + m_props[TSectionProps::RefX];
  const double y = point.y + m_props[TSectionProps::RefY];
  if (x <= T2) {
    // The web zone ends at mid-thickness of the flanges: for d = 200 and T1 = 10 at 95 from the
    // middle.
    if (std::fabs(point.y) <= d / 2 - T1 / 2) {
      t1 = t2 = T2;
      direction = {1, 0};
    } else {
      Junction(T2 <= T1, T1, {0, -1}, T2, {1, 0}, t1, t2, direction);
    }
  } else if (!HasLips() || x < b - T3) {
    t1 = t2 = T1;
    direction = {0, -1};
  } else {
    LipThickness(y, t1, t2, direction);
  }
  return 1;
}

int TLipChannelRegion::IsValid(double p1, double p2, double p3, double p4, double p5, double p6) const
{
  // Lips must stop short of the web and of each other: D = 200 and T1 = 10 ask for L below 90.
  return BaseValid(p1, p2, p3, p4, p5, p6) && p3 != 0 && p4 != 0 && p2 > p4 && p1 > 2 * p3 && p5 < p2 - p4 &&
         p6 < (p1 - 2 * p3) / 2;
}

TPolygonArray* TLipChannelRegion::BuildOutline()
{
  if (!HasLips())
    return TSimplexCRegion::BuildOutline();
  const double d = m_p[0], b = m_p[1], t1 = m_p[2], t2 = m_p[3], t3 = m_p[4], l = m_p[5];
  return BuildFromVertices({{0, 0}, {b, 0}, {b, t1 + l}, {b - t3, t1 + l}, {b - t3, t1}, {t2, t1},
                            {t2, d - t1}, {b - t3, d - t1}, {b - t3, d - t1 - l}, {b, d - t1 - l}, {b, d},
                            {0, d}});
}

void TLipChannelRegion::LipThickness(double y, double& t1, double& t2, T2DPoint& direction) const
{
  const double d = m_p[0], T1 = m_p[2], T3 = m_p[4];
  // These lips turn inwards, so between the flanges the column is lip alone; beyond that range it
  // is the corner with the flange.
  if (y >= T1 && y <= d - T1) {
    t1 = t2 = T3;
    direction = {1, 0};
  } else {
    Junction(T3 <= T1, T1, {0, -1}, T3, {1, 0}, t1, t2, direction);
  }
}

int TTopHatChannelRegion::IsValid(double p1, double p2, double p3, double p4, double p5, double p6) const
{
  // No limit on L is needed, because these lips point away from each other.
  return BaseValid(p1, p2, p3, p4, p5, p6) && p3 != 0 && p4 != 0 && p2 > p4 && p1 > 2 * p3 && p5 < p2 - p4;
}

TPolygonArray* TTopHatChannelRegion::BuildOutline()
{
  if (!HasLips())
    return TSimplexCRegion::BuildOutline();
  const double d = m_p[0], b = m_p[1], t1 = m_p[2], t2 = m_p[3], t3 = m_p[4], l = m_p[5];
  // y = 0 stays at the lower flange's underside, so the lips reach from -l to d + l: with d = 100
  // and l = 20, from -20 to 120.
  return BuildFromVertices({{0, 0}, {b - t3, 0}, {b - t3, -l}, {b, -l}, {b, t1}, {t2, t1}, {t2, d - t1},
                            {b, d - t1}, {b, d + l}, {b - t3, d + l}, {b - t3, d}, {0, d}});
}

void TTopHatChannelRegion::LipThickness(double y, double& t1, double& t2, T2DPoint& direction) const
{
  const double d = m_p[0], T1 = m_p[2], T3 = m_p[4];
  // Here the corner lies between 0 and d and the lip outside, the reverse of TLipChannelRegion.
  if (y > 0 && y < d) {
    Junction(T3 <= T1, T1, {0, -1}, T3, {1, 0}, t1, t2, direction);
  } else {
    t1 = t2 = T3;
    direction = {1, 0};
  }
}
