/*
 * Computes area, centroid, second moments, principal axes and plastic moduli of plane regions from
 * signed sums over their edges. Each edge forms a triangle with a common point, arc edges adding a
 * circular sector; what lies outside the region cancels, so a contour wound the other way counts
 * as a hole. The area step comes first and may move the contours to their centroid; the second
 * moments are then summed afresh from the moved contours, and the rotation turns them last, by the
 * angle just found. Plastic axes are found separately, by cutting the polygons with a line and
 * searching for the position that halves the area.
 */
#include "foundation/SectionProps.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <stdexcept>

#include "foundation/ExPolygon.h"
#include "foundation/Intersections.h"
#include "platform/core/Archive.h"

using Geom::kCoincidence;

// The file holds the values in index order, so storing writes the array straight through. On
// loading, values that the file's layout lacks keep what the record held before, because the copy
// starts from v.
void TSectionProps::Serialize(CArchive& ar, int geometryFileVersion)
{
  if (ar.IsStoring()) {
    for (double d : v)
      ar << d;
    return;
  }
  // Read into a copy, so that a short file leaves the record as it was.
  double r[19];
  std::copy(std::begin(v), std::end(v), r);
  for (int i = 0; i <= Rotation; ++i)
    ar >> r[i];
  // The tests are strict: a file of exactly version 0x070906 still ends after Rotation, with 15
  // values, and one between the two constants holds 17.
  if (geometryFileVersion > kVersionExtras)
    ar >> r[Extra1] >> r[Extra2];
  if (geometryFileVersion > kVersionPoint)
    ar >> r[PointX] >> r[PointY];
  std::copy(std::begin(r), std::end(r), v);
}

// --------------------------------------------------------------- integrals

void TriangleSectionProperties(const T2DPoint& p1, const T2DPoint& p2, const T2DPoint& p3, TAreaMoments& out)
{
  const double x1 = p1.x, x2 = p2.x, x3 = p3.x;
  const double y1 = p1.y, y2 = p2.y, y3 = p3.y;
  // Shoelace formula. The sign of a carries into every integral below, which is what lets pieces
  // outside a region cancel. For (0,0), (1,0), (0,1): a = 0.5, the integral of x is 1/6, of xy
  // 1/24 and of x^2 1/12.
  const double a = 0.5 * ((x1 * y2 - x2 * y1) + (x2 * y3 - x3 * y2) + (x3 * y1 - x1 * y3));
  double* m = out.m;
  m[0] = a;
  m[1] = a * (x1 + x2 + x3) / 3;
  m[2] = a * (y1 + y2 + y3) / 3;
  m[3] = a * (2 * (x1 * y1 + x2 * y2 + x3 * y3) + x1 * (y2 + y3) + x2 * (y1 + y3) + x3 * (y1 + y2)) / 12;
  m[4] = a * (x1 * x1 + x2 * x2 + x3 * x3 + x1 * x2 + x1 * x3 + x2 * x3) / 6;
  m[5] = a * (y1 * y1 + y2 * y2 + y3 * y3 + y1 * y2 + y1 * y3 + y2 * y3) / 6;
  // The cubic terms by the rule that is exact for cubics: vertices 3/60,
  // edge midpoints 8/60, centroid 27/60.
  const T2DPoint pts[7] = {p1,
                           p2,
                           p3,
                           ScaleVector2D(0.5, p1 + p2),
                           ScaleVector2D(0.5, p2 + p3),
                           ScaleVector2D(0.5, p3 + p1),
                           ScaleVector2D(1.0 / 3, p1 + p2 + p3)};
  // The weights add up to 60, hence the division by 60 below.
  const double w[7] = {3, 3, 3, 8, 8, 8, 27};
  double xy2 = 0, x2y = 0, x3c = 0, y3c = 0;
  for (int i = 0; i < 7; ++i) {
    const double x = pts[i].x, y = pts[i].y;
    xy2 += w[i] * x * y * y;
    x2y += w[i] * x * x * y;
    x3c += w[i] * x * x * x;
    y3c += w[i] * y * y * y;
  }
  m[6] = a * xy2 / 60;
  m[7] = a * x2y / 60;
  m[8] = a * x3c / 60;
  m[9] = a * y3c / 60;
}

// Integrates in polar coordinates about the centre, then moves the result to the origin with the
// cx and cy terms. Entries 6 to 9 stay zero, so sums that include sectors are usable only up to
// entry 5, which is as far as the fill helpers read.
void SectorSectionProperties(const TArcRecord& arc, TAreaMoments& out)
{
  const double cx = arc.centre.x, cy = arc.centre.y, r = arc.radius;
  const double a0 = arc.a0, a1 = arc.a1;
  const double r3 = r * r * r / 3;
  const double r4 = r * r * r * r / 4;
  const double ds = std::sin(a1) - std::sin(a0);
  const double dc = std::cos(a1) - std::cos(a0);
  const double d2s = std::sin(2 * a1) - std::sin(2 * a0);
  const double span = a1 - a0;
  const double area = span * r * r / 2;
  out = TAreaMoments{};
  double* m = out.m;
  m[0] = area;
  m[1] = cx * area + r3 * ds;
  // The integral of sin is minus the change of cos, hence the minus sign. For the upper half of a
  // unit circle about the origin dc = -2, which gives 2/3.
  m[2] = cy * area - r3 * dc;
  const double s1 = std::sin(a1), s0 = std::sin(a0);
  m[3] = cx * cy * area - cx * r3 * dc + cy * r3 * ds + r4 * (s1 * s1 - s0 * s0) / 2;
  m[4] = cx * cx * area + 2 * cx * r3 * ds + r4 * (span / 2 + d2s / 4);
  m[5] = cy * cy * area - 2 * cy * r3 * dc + r4 * (span / 2 - d2s / 4);
}

// ------------------------------------------------------ straight contours

namespace {

// Moments of every edge's triangle with the anchor, closing edges included.
TAreaMoments SumPolygonMoments(const TPolygonArray& contours)
{
  if (contours.empty() || !contours[0])
    throw std::invalid_argument("section properties of a set without a first contour");
  // The anchor only decides how the region is cut into triangles; the moments stay about the
  // origin of the coordinates. All contours must share it, or the pieces outside the region would
  // not cancel.
  const T2DPoint anchor = (*contours[0])[0];
  TAreaMoments sum, t;
  for (const auto& c : contours) {
    if (!c)
      continue;
    const auto& v = c->Items();
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i) {
      TriangleSectionProperties(anchor, v[i], v[i + 1 == n ? 0 : i + 1], t);
      sum.Add(t);
    }
  }
  return sum;
}

// True when the area is too small beside the extent of the region for a
// centroid to mean anything (a zero-area or degenerate outline).
bool NoArea(double area, const T2DRect& bounds)
{
  const double size = std::max(bounds.GetWidth(), bounds.GetHeight());
  // Written as a negated comparison so that a NaN area, and a zero area of zero extent, also count
  // as no area. The limit scales with the extent: for a size of 1000 it is 1e-6.
  return !(std::fabs(area) > 1e-12 * size * size) || !std::isfinite(area);
}

// Gives the coordinates in axes turned counterclockwise by angle, so the point itself moves
// clockwise about the origin: with a quarter turn (0,1) becomes (1,0).
void Turn(double& x, double& y, double angle)
{
  const double c = std::cos(angle), s = std::sin(angle);
  const double nx = x * c + y * s;
  const double ny = -x * s + y * c;
  x = nx;
  y = ny;
}

// Fills the area part of the record from the moments; false without area.
bool FillAreaProperties(const TAreaMoments& sum, const T2DRect& bounds, TSectionProps& props, bool centre)
{
  const double a = sum.m[0];
  // Tested before the first write, so a refusal leaves props as it came.
  if (NoArea(a, bounds))
    return false;
  props[TSectionProps::RefX] = props[TSectionProps::CentroidX] = sum.m[1] / a;
  props[TSectionProps::RefY] = props[TSectionProps::CentroidY] = sum.m[2] / a;
  props[TSectionProps::Area] = a;
  props[TSectionProps::CentroidX] = props[TSectionProps::CentroidY] = 0;
  // With centre set, the caller is about to move the contours to their centroid, where the first
  // moments vanish; otherwise they are kept about the present origin.
  if (centre) {
    props[TSectionProps::Sy] = props[TSectionProps::Sx] = 0;
  } else {
    props[TSectionProps::Sy] = sum.m[2];
    props[TSectionProps::Sx] = sum.m[1];
  }
  return true;
}

// The moments refer to the origin of the contours summed, so they are centroidal only if those
// were centred first. I1 belongs to the x axis after a turn by Angle. With Ixx = Iyy = 5 and Ixy =
// 3: m = 5, r = 3, the angle is -pi/4, I1 = 8 and I2 = 2.
void FillPrincipal(const TAreaMoments& sum, TSectionProps& props)
{
  props[TSectionProps::Ixx] = sum.m[5];
  props[TSectionProps::Iyy] = sum.m[4];
  props[TSectionProps::Ixy] = sum.m[3];
  const double m = (props[TSectionProps::Ixx] + props[TSectionProps::Iyy]) / 2;
  const double d = props[TSectionProps::Ixx] - props[TSectionProps::Iyy];
  const double ixy = props[TSectionProps::Ixy];
  double r = 0.5 * std::sqrt(std::max(0.0, 4 * ixy * ixy + d * d));
  double angle = 0.0;
  // The test is relative to the mean moment, so it does not depend on units. With Ixx = 2, Iyy = 8
  // and Ixy = 0, r turns from 3 to -3 and I1 stays 2, matching the angle of 0.
  if (std::fabs(ixy / m) < 1e-6) {
    // Axes already principal: I1 stays with the x axis even when smaller,
    // however small the section.
    if (d < 0)
      r = -r;
  } else {
    angle = 0.5 * std::atan2(-2 * ixy, d);
  }
  props[TSectionProps::I1] = m + r;
  props[TSectionProps::I2] = m - r;
  props[TSectionProps::Angle] = props[TSectionProps::Rotation] = angle;
}

} // namespace

int PolygonCentroid(T2DPoint& out, const T2DPointArray& polygon)
{
  const int n = polygon.GetSize();
  if (n == 0) {
    out = {0, 0};
    return 1;
  }
  // One point gives itself, two give their midpoint; both answer 1, as does an empty polygon. Only
  // three or more vertices without area answer 0.
  if (n <= 2) {
    out = ScaleVector2D(0.5, polygon[0] + polygon[n - 1]);
    return 1;
  }
  TAreaMoments sum, t;
  for (int i = 1; i < n; ++i) {
    TriangleSectionProperties(polygon[0], polygon[i], polygon[(i + 1) % n], t);
    sum.Add(t);
  }
  T2DRect bounds;
  GetPolygonBounds(bounds, polygon);
  if (NoArea(sum.m[0], bounds)) {
    T2DPoint mean;
    for (const T2DPoint& p : polygon)
      mean += p;
    out = ScaleVector2D(1.0 / n, mean);
    return 0;
  }
  out = {sum.m[1] / sum.m[0], sum.m[2] / sum.m[0]};
  return 1;
}

int PolygonsAreaProperties(TPolygonArray& contours, TSectionProps& props, bool centre)
{
  if (contours.empty())
    return 0;
  const TAreaMoments sum = SumPolygonMoments(contours);
  T2DRect bounds;
  GetPolygonsBounds(bounds, contours);
  // Starting from the caller's record keeps the fields not computed here, such as Torsion, and
  // working on a copy leaves the record untouched on failure.
  TSectionProps result = props;
  if (!FillAreaProperties(sum, bounds, result, centre))
    return 0;
  if (centre) {
    // RefX and RefY keep the centroid in the old coordinates. Centring the same contours a second
    // time replaces them with values near zero, so the way back to the original position is then
    // lost.
    const T2DPoint shift(result[TSectionProps::RefX], result[TSectionProps::RefY]);
    for (auto& c : contours)
      if (c)
        for (T2DPoint& p : *c)
          p = p - shift;
  }
  props = result;
  return 1;
}

int PolygonsSectionProperties(TPolygonArray& contours, TSectionProps& props, bool centre, bool rotate)
{
  if (!PolygonsAreaProperties(contours, props, centre))
    return 0;
  // The sum is taken again because the area step may have moved the contours; the earlier moments
  // would refer to the old origin.
  FillPrincipal(SumPolygonMoments(contours), props);
  if (rotate)
    RotatePolygons(contours, props);
  return 1;
}

// Turns about the origin and leaves the moments in the record as they are. The guard reads Angle,
// which is kept, and not Rotation, so a second call with the same record turns the contours again.
void RotatePolygons(TPolygonArray& contours, TSectionProps& props)
{
  const double angle = props[TSectionProps::Angle];
  if (angle == 0.0)
    return;
  for (auto& c : contours)
    if (c)
      for (T2DPoint& p : *c)
        Turn(p.x, p.y, angle);
  props[TSectionProps::Rotation] = 0;
}

// --------------------------------------------------------- arc contours

namespace {

TAreaMoments SumRegionMoments(const TExArrayPolygon2D& region)
{
  const T2DPoint origin(0, 0);
  TAreaMoments sum, t;
  TArcRecord arc;
  for (int k = 0; k < region.GetSize(); ++k) {
    const TExPolygon2D* c = region.GetAt(k);
    if (!c)
      continue;
    const int n = c->GetSize();
    // A circle is one closed arc, so its first edge already covers the whole contour.
    const int edges = c->IsCircle() ? 1 : n;
    for (int i = 0; i < edges; ++i) {
      if (!c->GetArcRecord(i, arc)) {
        TriangleSectionProperties(origin, (*c)[i].Point(), (*c)[(i + 1) % n].Point(), t);
        sum.Add(t);
        continue;
      }
      // The piece between the origin and an arc is the triangle to start and centre, the sector,
      // and the triangle from centre to end. The two radii are each run both ways and cancel.
      TriangleSectionProperties(origin, arc.start, arc.centre, t);
      sum.Add(t);
      SectorSectionProperties(arc, t);
      // A clockwise arc sweeps its sector the other way round.
      if (arc.direction != 1)
        for (double& m : t.m)
          m = -m;
      sum.Add(t);
      TriangleSectionProperties(origin, arc.centre, arc.end, t);
      sum.Add(t);
    }
  }
  return sum;
}

bool HasContours(const TExArrayPolygon2D& region)
{
  for (int k = 0; k < region.GetSize(); ++k)
    if (region.GetAt(k) && !region.GetAt(k)->IsEmpty())
      return true;
  return false;
}

void RegionBounds(const TExArrayPolygon2D& region, T2DRect& out)
{
  out.SetEmpty();
  for (int k = 0; k < region.GetSize(); ++k)
    if (const TExPolygon2D* c = region.GetAt(k)) {
      T2DRect r;
      c->GetBounds(r);
      out.Union(r);
    }
}

} // namespace

// Same steps as for straight contours, but the sum is taken from the origin, so a null first
// contour is simply skipped. Moving x and y is enough, since a shift does not alter an arc's
// bulge.
int TExArrayPolygon2D::GetAreaProperties(TSectionProps& props, bool centre)
{
  if (!HasContours(*this))
    return 0;
  const TAreaMoments sum = SumRegionMoments(*this);
  T2DRect bounds;
  RegionBounds(*this, bounds);
  TSectionProps result = props;
  if (!FillAreaProperties(sum, bounds, result, centre))
    return 0;
  if (centre) {
    const double dx = result[TSectionProps::RefX], dy = result[TSectionProps::RefY];
    for (auto& c : m_contours)
      if (c)
        for (TEx2DPoint& v : *c) {
          v.x -= dx;
          v.y -= dy;
        }
  }
  props = result;
  return 1;
}

int TExArrayPolygon2D::GetSectionProperties(TSectionProps& props, bool centre, bool rotate)
{
  if (!GetAreaProperties(props, centre))
    return 0;
  FillPrincipal(SumRegionMoments(*this), props);
  if (rotate)
    RotateContours(*this, props);
  return 1;
}

void RotateContours(TExArrayPolygon2D& region, TSectionProps& props)
{
  const double angle = props[TSectionProps::Angle];
  if (angle == 0.0)
    return;
  for (int k = 0; k < region.GetSize(); ++k) {
    TExPolygon2D* c = region.GetAt(k);
    if (!c)
      continue;
    if (c->IsCircle()) {
      // The circle's vertex stays at angle 0 of its turned centre.
      T2DPoint centre = c->CircleCentre();
      Turn(centre.x, centre.y, angle);
      for (TEx2DPoint& v : *c) {
        // For a circle the size of the first bulge serves as the radius. It does not change in a
        // turn, so only the centre is turned and the vertices are placed again from it.
        v.x = centre.x + std::fabs((*c)[0].bulge);
        v.y = centre.y;
      }
      continue;
    }
    for (TEx2DPoint& v : *c)
      Turn(v.x, v.y, angle);
  }
  props[TSectionProps::Rotation] = 0;
}

// ------------------------------------------------------------ plastic axes

int SplitPolygonByLine(double a, double b, double c, const T2DPointArray& polygon, T2DPointArray& negative,
                       T2DPointArray& positive)
{
  negative.RemoveAll();
  positive.RemoveAll();
  const auto& v = polygon.Items();
  const size_t n = v.size();
  for (size_t i = 0; i < n; ++i) {
    const T2DPoint& p = v[i];
    const T2DPoint& q = v[i + 1 == n ? 0 : i + 1];
    const double l = a * p.x + b * p.y + c;
    const double m = a * q.x + b * q.y + c;
    // Only a strict change of sign makes a crossing point; an end on the line gives a product of 0
    // and is added to both sides below, not twice to one.
    if (l * m < 0) {
      const T2DPoint e = q - p;
      const double len = e.Length();
      const T2DPoint dir = len > Geom::kZeroLength ? ScaleVector2D(1 / len, e) : e;
      // The crossing lies at the fraction -l / (m - l) of the edge: with l = -1 and m = 3, a
      // quarter of the way from p.
      const double t = len > Geom::kZeroLength ? -len * l / (m - l) : -l / (m - l);
      const T2DPoint x = p + ScaleVector2D(t, dir);
      negative.Add(x);
      positive.Add(x);
    }
    if (m <= 0)
      negative.Add(q);
    if (m >= 0)
      positive.Add(q);
  }
  return 1;
}

namespace {
// Signed like the contours, so holes wound the other way are taken off.
double AreaOnNegativeSide(const TPolygonArray& contours, double a, double b, double c)
{
  double sum = 0;
  T2DPointArray neg, pos;
  for (const auto& contour : contours) {
    if (!contour)
      continue;
    SplitPolygonByLine(a, b, c, *contour, neg, pos);
    sum += PolygonSignedArea(neg);
  }
  return sum;
}

// Integral of y (ofY) or x over one part, about the origin and not about the cutting line. An
// empty part gives 0.
double FirstMoment(const T2DPointArray& part, bool ofY)
{
  TAreaMoments t;
  double s = 0;
  const T2DPoint origin(0, 0);
  const int n = part.GetSize();
  for (int i = 0; i < n; ++i) {
    TriangleSectionProperties(origin, part[i], part[(i + 1) % n], t);
    s += ofY ? t.m[2] : t.m[1];
  }
  return s;
}

// The position where `area` (increasing from lo to hi) reaches half the
// total, by false position. False when it does not settle.
template <class F> bool HalfAreaAxis(F area, double total, double lo, double hi, double& axis)
{
  const double target = total / 2;
  // The framework's absolute tolerance, widened only where the area is so
  // large that its rounding exceeds it.
  const double tol = std::max(kCoincidence, 64 * DBL_EPSILON * std::fabs(total));
  double xLo = lo, sLo = 0, xHi = hi, sHi = total;
  // The first trial is 0 even when that lies outside lo to hi: the area there is 0 or the total,
  // so it only widens the bracket.
  double x = 0, s = area(x);
  for (int iteration = 0; std::fabs(s - target) > tol; ++iteration) {
    // Equal areas at both ends would divide by zero in the interpolation.
    if (iteration >= 1000 || sHi == sLo)
      return false;
    if (target < s) {
      xHi = x;
      sHi = s;
    } else {
      xLo = x;
      sLo = s;
    }
    x = xLo + (target - sLo) * (xHi - xLo) / (sHi - sLo);
    s = area(x);
    // A NaN would end the loop as if the search had settled.
    if (!std::isfinite(s))
      return false;
  }
  axis = x;
  return true;
}
} // namespace

double AreaLeftOfX(const TPolygonArray& contours, double x0)
{
  // The line is x - x0 = 0, whose negative side is x < x0.
  return AreaOnNegativeSide(contours, 1, 0, -x0);
}

double AreaBelowY(const TPolygonArray& contours, double y0)
{
  return AreaOnNegativeSide(contours, 0, 1, -y0);
}

int PlasticSectionModuli(const TPolygonArray& contours, TPlasticModuli& out)
{
  // Cleared first, so that each failing return leaves zeros; the result is copied in only at the
  // end.
  out = TPlasticModuli{};
  double total = 0;
  for (const auto& c : contours)
    if (c)
      total += PolygonSignedArea(*c);
  T2DRect bounds;
  GetPolygonsBounds(bounds, contours);
  if (bounds.IsEmpty() || NoArea(total, bounds))
    return PLASTIC_FAILED;
  double xAxis, yAxis;
  // A set drawn clockwise has negative areas throughout: search on their
  // magnitudes, so that the bracket grows the way the search expects.
  const double sign = total < 0 ? -1.0 : 1.0;
  const double size = sign * total;
  if (!HalfAreaAxis([&](double x) { return sign * AreaLeftOfX(contours, x); }, size, bounds.x1, bounds.x2,
                    xAxis) ||
      !HalfAreaAxis([&](double y) { return sign * AreaBelowY(contours, y); }, size, bounds.y1, bounds.y2,
                    yAxis))
    return PLASTIC_FAILED;

  TPlasticModuli result;
  T2DPointArray neg, pos;
  for (const auto& c : contours) {
    if (!c)
      continue;
    SplitPolygonByLine(0, 1, -yAxis, *c, neg, pos);
    // The moments are about the origin, yet no shift to the axis is needed: both parts have the
    // same area, so the shift drops out of the difference. For a unit square from 0 to 1, the axis
    // is at 0.5 and the modulus is 0.375 - 0.125 = 0.25. Contours are added up one by one, as only
    // the whole set is halved, not each contour.
    result.zHorizontal += sign * (FirstMoment(pos, true) - FirstMoment(neg, true));
    SplitPolygonByLine(1, 0, -xAxis, *c, neg, pos);
    result.zVertical += sign * (FirstMoment(pos, false) - FirstMoment(neg, false));
  }
  result.xAxis = xAxis;
  result.yAxis = yAxis;
  out = result;
  return PLASTIC_OK;
}
