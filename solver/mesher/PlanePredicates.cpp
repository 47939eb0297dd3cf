/*
 * Answers geometric questions about points, segments, triangles and contours in the plane, keeping
 * no state between calls. The orientation and in-circle tests compute in plain doubles first and
 * repeat the work with exact expansions only when the result is too close to zero for its sign to
 * be certain. Segment intersection is built on the orientation test, and the contour functions are
 * built on segment intersection and a point-in-contour test. The remaining helpers use plain
 * doubles with fixed tolerances, so their answers near a limit depend on the scale of the
 * coordinates.
 */
#include "solver/mesher/PlanePredicates.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Tarq {

namespace {

// Exact sums and products as lists of non-overlapping doubles of growing
// magnitude; the sign of the value is the sign of the last component.
using Expansion = std::vector<double>;

// Splits a + b into the rounded sum and the exact rounding error, whichever of the two is larger.
// With a = 1 and b = 2^-60, sum is 1 and err is 2^-60. This depends on strict double arithmetic: a
// compiler allowed to reorder the operations could reduce err to 0.
void TwoSum(double a, double b, double& sum, double& err)
{
  sum = a + b;
  const double bv = sum - a;
  const double av = sum - bv;
  err = (a - av) + (b - bv);
}

// Adds b to e in place by carrying a running sum upward from the smallest component and leaving
// each rounding error behind. {2^-60} grown by 1 becomes {2^-60, 1}.
void Grow(Expansion& e, double b)
{
  double q = b;
  size_t out = 0;
  for (size_t i = 0; i < e.size(); ++i) {
    double sum, err;
    TwoSum(q, e[i], sum, err);
    q = sum;
    // Zero errors are dropped to keep the list short. Since out never passes i, the write cannot
    // overwrite a component that is still to be read.
    if (err != 0.0)
      e[out++] = err;
  }
  e.resize(out);
  // The carry is the largest component, so it goes last. A zero is stored only when nothing else
  // is left, so an expansion is never empty after this.
  if (q != 0.0 || e.empty())
    e.push_back(q);
}

Expansion Add(Expansion a, const Expansion& b)
{
  for (double v : b)
    Grow(a, v);
  return a;
}

Expansion Negate(Expansion a)
{
  for (double& v : a)
    v = -v;
  return a;
}

// Multiplies each component by b, adding both the rounded product and its rounding error.
Expansion Scale(const Expansion& e, double b)
{
  Expansion r{0.0};
  for (double v : e) {
    const double p = v * b;
    // The fused multiply-add rounds only once, so it yields the part of v * b that p lost.
    const double t = std::fma(v, b, -p);
    Grow(r, t);
    Grow(r, p);
  }
  return r;
}

// Multiplies out term by term: a scaled by each component of b, all summed.
Expansion Mul(const Expansion& a, const Expansion& b)
{
  Expansion r{0.0};
  for (double v : b)
    r = Add(std::move(r), Scale(a, v));
  return r;
}

// Keeps a - b without rounding. For 1 and 2^-60 the plain difference would be just 1, and the
// small part would be lost before any product is formed.
Expansion Diff(double a, double b)
{
  Expansion e{0.0};
  Grow(e, a);
  Grow(e, -b);
  return e;
}

// Returns the largest component itself rather than ±1, so callers also get a close estimate of the
// magnitude. SegmentIntersection needs that when it divides orientations.
double SignOf(const Expansion& e)
{
  for (size_t i = e.size(); i-- > 0;)
    if (e[i] != 0.0)
      return e[i];
  return 0.0;
}

double ExactOrient(const TPlanePoint& a, const TPlanePoint& b, const TPlanePoint& c)
{
  const Expansion left = Mul(Diff(a.x, c.x), Diff(b.y, c.y));
  const Expansion right = Mul(Diff(a.y, c.y), Diff(b.x, c.x));
  return SignOf(Add(left, Negate(right)));
}

// The same determinant as in InCircle, with even the coordinate differences kept exact.
double ExactInCircle(const TPlanePoint& a, const TPlanePoint& b, const TPlanePoint& c, const TPlanePoint& d)
{
  const Expansion adx = Diff(a.x, d.x), ady = Diff(a.y, d.y);
  const Expansion bdx = Diff(b.x, d.x), bdy = Diff(b.y, d.y);
  const Expansion cdx = Diff(c.x, d.x), cdy = Diff(c.y, d.y);
  const Expansion alift = Add(Mul(adx, adx), Mul(ady, ady));
  const Expansion blift = Add(Mul(bdx, bdx), Mul(bdy, bdy));
  const Expansion clift = Add(Mul(cdx, cdx), Mul(cdy, cdy));
  const Expansion bc = Add(Mul(bdx, cdy), Negate(Mul(cdx, bdy)));
  const Expansion ca = Add(Mul(cdx, ady), Negate(Mul(adx, cdy)));
  const Expansion ab = Add(Mul(adx, bdy), Negate(Mul(bdx, ady)));
  return SignOf(Add(Add(Mul(alift, bc), Mul(blift, ca)), Mul(clift, ab)));
}

double Cross(const TPlanePoint& o, const TPlanePoint& a, const TPlanePoint& b)
{
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

} // namespace

// Positive when a, b, c turn counter-clockwise, negative when clockwise, 0 only when they are
// exactly collinear. For (0,0), (1,0), (0,1) it gives 0 - (-1) = 1, twice the triangle's area.
double Orient2D(const TPlanePoint& a, const TPlanePoint& b, const TPlanePoint& c)
{
  const double left = (a.x - c.x) * (b.y - c.y);
  const double right = (a.y - c.y) * (b.x - c.x);
  const double det = left - right;
  // The limit lies above the rounding error these few operations can make, so a larger det has the
  // right sign. The comparison is strict, so a det of 0 goes to the exact path.
  if (std::fabs(det) > 1e-15 * (std::fabs(left) + std::fabs(right)))
    return det;
  return ExactOrient(a, b, c);
}

// Positive when d lies inside the circle through a, b, c, provided these run counter-clockwise;
// clockwise corners flip the sign. For (1,0), (0,1), (-1,0) and d at the origin the result is 2.
double InCircle(const TPlanePoint& a, const TPlanePoint& b, const TPlanePoint& c, const TPlanePoint& d)
{
  const double adx = a.x - d.x, ady = a.y - d.y;
  const double bdx = b.x - d.x, bdy = b.y - d.y;
  const double cdx = c.x - d.x, cdy = c.y - d.y;
  const double alift = adx * adx + ady * ady;
  const double blift = bdx * bdx + bdy * bdy;
  const double clift = cdx * cdx + cdy * cdy;
  const double det = alift * (bdx * cdy - cdx * bdy) + blift * (cdx * ady - adx * cdy) + clift * (adx * bdy - bdx * ady);
  const double permanent = (std::fabs(bdx * cdy) + std::fabs(cdx * bdy)) * alift +
                           (std::fabs(cdx * ady) + std::fabs(adx * cdy)) * blift +
                           (std::fabs(adx * bdy) + std::fabs(bdx * ady)) * clift;
  if (std::fabs(det) > 1e-14 * permanent)
    return det;
  return ExactInCircle(a, b, c, d);
}

// Intersects the infinite lines, not the segments: 1 with the point in out, or 16 for parallel
// lines, leaving out untouched. For (0,0)-(2,0) and (1,-1)-(1,1), det is 4 and t is 0.5, giving
// (1,0).
int LineIntersection(const TPlanePoint& a1, const TPlanePoint& a2, const TPlanePoint& b1, const TPlanePoint& b2,
                     TPlanePoint* out)
{
  const double ax = a2.x - a1.x, ay = a2.y - a1.y;
  const double bx = b1.x - b2.x, by = b1.y - b2.y;
  const double det = ay * bx - ax * by;
  if (std::fabs(det) < 1e-8)
    return 16;
  if (out != nullptr) {
    const double cx = a1.x - b1.x, cy = a1.y - b1.y;
    const double t = (by * cx - bx * cy) / det;
    out->x = a1.x + t * ax;
    out->y = a1.y + t * ay;
  }
  return 1;
}

// Returns 0 for no common point, 1 for one point (in out1) and 16 for a collinear overlap, whose
// ends go to out1 and out2. On the x axis, 0..4 and 2..6 give 16 with 2 and 4. Outputs that do not
// apply stay unset.
int SegmentIntersection(const TPlanePoint& a, const TPlanePoint& b, const TPlanePoint& c, const TPlanePoint& d,
                        TPlanePoint* out1, TPlanePoint* out2)
{
  const double o1 = Orient2D(a, b, c), o2 = Orient2D(a, b, d);
  const double o3 = Orient2D(c, d, a), o4 = Orient2D(c, d, b);
  if (o1 == 0 && o2 == 0) {
    // Collinear: the overlap along the longer coordinate.
    const bool alongX = std::fabs(b.x - a.x) >= std::fabs(b.y - a.y);
    auto key = [&](const TPlanePoint& p) { return alongX ? p.x : p.y; };
    TPlanePoint lo1 = a, hi1 = b, lo2 = c, hi2 = d;
    if (key(lo1) > key(hi1))
      std::swap(lo1, hi1);
    if (key(lo2) > key(hi2))
      std::swap(lo2, hi2);
    const TPlanePoint lo = key(lo1) > key(lo2) ? lo1 : lo2;
    const TPlanePoint hi = key(hi1) < key(hi2) ? hi1 : hi2;
    if (key(lo) > key(hi))
      return 0;
    if (out1 != nullptr)
      *out1 = lo;
    if (key(lo) == key(hi))
      return 1;
    if (out2 != nullptr)
      *out2 = hi;
    return 16;
  }
  // Only strictly equal signs rule out a meeting; a zero means an end lies on the other line and
  // is handled below.
  if ((o1 > 0 && o2 > 0) || (o1 < 0 && o2 < 0) || (o3 > 0 && o4 > 0) || (o3 < 0 && o4 < 0))
    return 0;
  if (out1 != nullptr) {
    // A touching end is copied, not computed, so its coordinates are bit for bit those of the
    // input. ContoursCrossOrTouch compares them with ==.
    if (o1 == 0)
      *out1 = c;
    else if (o2 == 0)
      *out1 = d;
    else if (o3 == 0)
      *out1 = a;
    else if (o4 == 0)
      *out1 = b;
    else {
      // A proper crossing: a and b lie on opposite sides of cd, so the
      // fraction along ab is well defined however short or nearly
      // parallel the two are (the line test's threshold would leave the
      // point unset).
      const double t = o3 / (o3 - o4);
      *out1 = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
    }
  }
  return 1;
}

// Finds the centre on the perpendicular bisector of p1-p2, moved along by e until it is also on
// that of p0-p1. Corners (0,0), (2,0), (0,2) give centre (1,1).
void TriangleCircumcircle(const TPlanePoint& p0, const TPlanePoint& p1, const TPlanePoint& p2, TPlanePoint& centre,
                          double& radius)
{
  const double c = (p1.x - p0.x) * (p2.y - p1.y) - (p1.y - p0.y) * (p2.x - p1.x);
  // Collinear corners have no circumcircle; the circle with p0-p1 as diameter is used, or p1-p2
  // when p0 and p1 coincide.
  if (c == 0.0) {
    const bool same = p0.x == p1.x && p0.y == p1.y;
    const TPlanePoint& a = same ? p1 : p0;
    const TPlanePoint& b = same ? p2 : p1;
    centre = {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
  } else {
    const double m01x = (p0.x + p1.x) * 0.5, m01y = (p0.y + p1.y) * 0.5;
    const double m12x = (p1.x + p2.x) * 0.5, m12y = (p1.y + p2.y) * 0.5;
    const double e = ((p1.y - p0.y) * (m01y - m12y) + (p1.x - p0.x) * (m01x - m12x)) / c;
    centre = {m12x + e * (p2.y - p1.y), m12y - e * (p2.x - p1.x)};
  }
  radius = std::hypot(centre.x - p0.x, centre.y - p0.y);
}

// Accepts points within 2^-23 of either end, and otherwise those whose direction from a matches
// the segment's. The sideways tolerance is thus an angle of about 1.4e-4 radians, and grows with
// the distance from a.
bool PointOnSegment(const TPlanePoint& a, const TPlanePoint& b, const TPlanePoint& p)
{
  constexpr double kNear = 1.1920928955078125e-7;
  if (std::hypot(p.x - a.x, p.y - a.y) < kNear || std::hypot(p.x - b.x, p.y - b.y) < kNear)
    return true;
  const double abx = b.x - a.x, aby = b.y - a.y, apx = p.x - a.x, apy = p.y - a.y;
  const double ab2 = abx * abx + aby * aby, ap2 = apx * apx + apy * apy;
  if (ab2 == 0.0 || ap2 == 0.0)
    return false;
  const double dot = abx * apx + aby * apy;
  const double t = dot / ab2;
  const double cosine = dot / std::sqrt(ab2 * ap2);
  // The absolute cosine also accepts points behind a; the bounds on t reject those.
  return 1.0 - std::fabs(cosine) < 1e-8 && t > -1e-8 && t < 1.00000001;
}

// Returns 2 on the boundary, 1 inside, 0 outside. A nonzero winding number counts as inside, so
// the contour may run either way; its last point is joined to the first.
int PointInContour(const std::vector<TPlanePoint>& contour, const TPlanePoint& q)
{
  const size_t n = contour.size();
  if (n == 0)
    return 0;
  int winding = 0;
  for (size_t i = 0; i < n; ++i) {
    const TPlanePoint& u = contour[(i + n - 1) % n];
    const TPlanePoint& v = contour[i];
    if (PointOnSegment(u, v, q))
      return 2;
    // A vertex level with q counts as above it, so a ray through a vertex is not counted twice.
    if ((u.y >= q.y) == (v.y >= q.y))
      continue;
    const double side = Cross(u, v, q);
    if (v.y > u.y && side > 0)
      ++winding;
    else if (v.y < u.y && side < 0)
      --winding;
  }
  return winding != 0 ? 1 : 0;
}

// Treats both rays as full lines: s may be negative, so out can lie behind p1. Returns false for
// nearly parallel directions and leaves out as it was.
bool RayIntersection(const TPlanePoint& p1, const TPlanePoint& d1, const TPlanePoint& p2, const TPlanePoint& d2,
                     TPlanePoint& out)
{
  const double e = d1.y * d2.x - d1.x * d2.y;
  if (std::fabs(e) < 1.1920928955078125e-7)
    return false;
  const double s = (d2.x * (p2.y - p1.y) - d2.y * (p2.x - p1.x)) / e;
  out = {p1.x + s * d1.x, p1.y + s * d1.y};
  return true;
}

// The foot is not clamped to a-b. Returns 0, with a as the foot, when a and b coincide.
int ProjectPointOnLine(const TPlanePoint& p, const TPlanePoint& a, const TPlanePoint& b, TPlanePoint* out)
{
  const double abx = b.x - a.x, aby = b.y - a.y;
  const double length2 = abx * abx + aby * aby;
  if (length2 == 0.0) {
    if (out != nullptr)
      *out = a;
    return 0;
  }
  const double t = ((p.x - a.x) * abx + (p.y - a.y) * aby) / length2;
  if (out != nullptr)
    *out = {a.x + t * abx, a.y + t * aby};
  return 1;
}

namespace {

// Unit vector; very short vectors are left as they are.
TPlanePoint Unit(double x, double y)
{
  const double length = std::hypot(x, y);
  if (length <= 1.1920928955078125e-9)
    return {x, y};
  return {x / length, y / length};
}

} // namespace

// Crosses the angle bisectors at p0 and p1, each the mean of two unit side vectors; the radius is
// the distance to side p0-p1. For (0,0), (4,0), (0,3) the bisectors are (0.5,0.5) and (-0.9,0.3),
// s is 2, and the centre is (1,1) with radius 1.
void TriangleIncircle(const TPlanePoint& p0, const TPlanePoint& p1, const TPlanePoint& p2, TPlanePoint& centre,
                      double& radius)
{
  const TPlanePoint u02 = Unit(p2.x - p0.x, p2.y - p0.y), u01 = Unit(p1.x - p0.x, p1.y - p0.y);
  const TPlanePoint u12 = Unit(p2.x - p1.x, p2.y - p1.y), u10 = Unit(p0.x - p1.x, p0.y - p1.y);
  const TPlanePoint d0{(u02.x + u01.x) * 0.5, (u02.y + u01.y) * 0.5};
  const TPlanePoint d1{(u12.x + u10.x) * 0.5, (u12.y + u10.y) * 0.5};
  if (!RayIntersection(p0, d0, p1, d1, centre)) {
    // On one line the triangle has no inner circle.
    const bool same = std::hypot(p1.x - p0.x, p1.y - p0.y) < 1.1920928955078125e-7;
    const TPlanePoint& a = same ? p1 : p0;
    const TPlanePoint& b = same ? p2 : p1;
    centre = {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
    radius = 0;
    return;
  }
  TPlanePoint foot;
  if (ProjectPointOnLine(centre, p0, p1, &foot) == 0)
    foot = p0;
  radius = std::hypot(centre.x - foot.x, centre.y - foot.y);
}

// The first contour is the outer boundary and the others are holes: a point inside the outer one
// keeps its 1 only if every hole reports 0.
int PointInContours(const std::vector<std::vector<TPlanePoint>>& contours, const TPlanePoint& q)
{
  if (contours.empty())
    return 0;
  int r = PointInContour(contours[0], q);
  for (size_t i = 1; i < contours.size(); ++i)
    r &= PointInContour(contours[i], q) == 0 ? 1 : 0;
  return r;
}

// Tells where b lies relative to a: 1 inside, 0 outside, 3 when parts of b disagree, -1 when
// nothing decides it, as for an empty b.
int ClassifyContour(const std::vector<TPlanePoint>& a, const std::vector<TPlanePoint>& b)
{
  if (b.empty())
    return -1;
  int r = -1;
  int remembered = PointInContour(a, b[0]);
  if (remembered != 2)
    r = remembered;
  const size_t n = a.size();
  for (size_t j = 1; j < b.size(); ++j) {
    const int g = PointInContour(a, b[j]);
    if (g != 2) {
      if (r != -1 && g != r)
        return 3;
      r = g;
      remembered = g;
      continue;
    }
    int next = g;
    if (remembered == 2) {
      // Both ends on a: the side between them decides, unless it runs
      // along a side of a.
      bool alongA = false;
      for (size_t k = 0; k < n && !alongA; ++k) {
        TPlanePoint o1, o2;
        alongA = SegmentIntersection(b[j - 1], b[j], a[k], a[(k + 1) % n], &o1, &o2) == 16;
      }
      if (!alongA) {
        // Two ends on a say nothing about the side between them, so its midpoint is tested. Across
        // a square of side 4, (0,2) to (4,2) has midpoint (2,2), which is inside.
        const int mid = PointInContour(a, {(b[j - 1].x + b[j].x) * 0.5, (b[j - 1].y + b[j].y) * 0.5});
        if (r != -1 && mid != r)
          return 3;
        if (mid != 2)
          r = mid;
        next = mid;
      }
    }
    remembered = next;
  }
  return r;
}

// Shoelace sum: positive for a counter-clockwise contour, negative for a clockwise one, 0 for
// fewer than three points.
double SignedArea(const std::vector<TPlanePoint>& contour)
{
  double sum = 0;
  const size_t n = contour.size();
  for (size_t i = 0; i < n; ++i) {
    const TPlanePoint& a = contour[i];
    const TPlanePoint& b = contour[(i + 1) % n];
    sum += a.x * b.y - a.y * b.x;
  }
  return sum * 0.5;
}

// Sweeps the sides in order of lowest x and tests each against the earlier ones it can still
// reach. closed needs an entry for each loop.
bool ContoursCrossOrTouch(const std::vector<std::vector<TPlanePoint>>& loops, const std::vector<bool>& closed)
{
  struct Side {
    TPlanePoint a, b;
    int loop, index, count;
    bool closed;
    double lo, hi;
  };
  std::vector<Side> sides;
  for (size_t l = 0; l < loops.size(); ++l) {
    const auto& pts = loops[l];
    const int n = static_cast<int>(pts.size());
    const int count = closed[l] ? n : n - 1;
    for (int i = 0; i < count; ++i) {
      const TPlanePoint& a = pts[i];
      const TPlanePoint& b = pts[(i + 1) % n];
      sides.push_back({a, b, static_cast<int>(l), i, count, closed[l], std::min(a.x, b.x), std::max(a.x, b.x)});
    }
  }
  std::sort(sides.begin(), sides.end(), [](const Side& s, const Side& t) { return s.lo < t.lo; });
  // Sides whose x ranges still reach the sweep line, by their highest x.
  std::vector<size_t> active;
  for (size_t i = 0; i < sides.size(); ++i) {
    const Side& s = sides[i];
    // Later sides start no further left, so a side that ends before s.lo can meet none of them.
    // Equal values stay, since touching counts.
    active.erase(std::remove_if(active.begin(), active.end(), [&](size_t j) { return sides[j].hi < s.lo; }),
                 active.end());
    for (size_t j : active) {
      const Side& t = sides[j];
      if (std::max(std::min(s.a.y, s.b.y), std::min(t.a.y, t.b.y)) >
          std::min(std::max(s.a.y, s.b.y), std::max(t.a.y, t.b.y)))
        continue;
      TPlanePoint p, q;
      const int kind = SegmentIntersection(s.a, s.b, t.a, t.b, &p, &q);
      if (kind == 0)
        continue;
      if (kind == 16)
        return true;
      // Neighbours of one loop meet at their shared vertex only.
      if (s.loop == t.loop) {
        const int d = std::abs(s.index - t.index);
        const bool neighbours = d == 1 || (s.closed && d == s.count - 1);
        if (neighbours) {
          // The shared vertex is the end of whichever side comes first, with the last side of a
          // closed loop preceding side 0. Meeting anywhere else still counts as a crossing.
          const bool sFirst = s.closed ? (s.index + 1) % s.count == t.index : s.index + 1 == t.index;
          const Side& first = sFirst ? s : t;
          if (p.x == first.b.x && p.y == first.b.y)
            continue;
        }
      }
      return true;
    }
    active.push_back(i);
  }
  return false;
}

} // namespace Tarq
