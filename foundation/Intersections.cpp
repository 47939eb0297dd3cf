/*
 * Computes crossings, projections, tangencies and arc lengths for lines, segments, circles and
 * arcs, and builds dimension lines and colour-band fills. Several range tests compare products
 * instead of dividing, so that parallel input reaches its own branch. The arc functions first
 * solve for whole circles into local points; KeepOnArc then clears the result bits of points whose
 * angle NormalizeArcAngles finds outside the arc. The spatial segment test moves its points into a
 * common plane and reuses the planar one. FillContourPolygon climbs two sides of a triangle at
 * once, and its BandSide state relies on levels that rise from band to band.
 */
#include "foundation/Intersections.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "foundation/DoubleDCInterface.h"

namespace Geom {
// acos(0.5) is a third of pi.
const double kPi = 3.0 * std::acos(0.5);
} // namespace Geom

using namespace Geom;

namespace {

const double kEps = kCoincidence;
// 2^-52, a limit for squared lengths and areas: as a squared length it stands for about 1.5e-8.
const double kEps52 = 2.220446049250313e-16;

double Cross(const T2DPoint& a, const T2DPoint& b)
{
  return a.x * b.y - a.y * b.x;
}
double Dot(const T2DPoint& a, const T2DPoint& b)
{
  return a.x * b.x + a.y * b.y;
}

T3DPoint To3D(const T2DPoint& p)
{
  return {p.x, p.y, 0.0};
}

// Lies v in [0, den] (or [den, 0]) with the given slack on the zero side.
bool InSignedRange(double v, double den, double slack)
{
  // Tests whether v / den lies between 0 and 1 without dividing: v = -2 with den = -4 passes just
  // as 2 with 4 does. A zero den takes the second branch and accepts only v from 0 to slack, which
  // lets collinear input through to the caller's parallel case.
  return den > 0 ? (-slack <= v && v <= den) : (den <= v && v <= slack);
}

// The extents of segments ab and cd on one axis: two segments square to it
// meet only on one line, others only where their intervals overlap.
bool ExtentsMeet(double a, double b, double c, double d)
{
  if (std::fabs(b - a) < kZeroLength && std::fabs(c - d) < kZeroLength)
    return std::fabs(a - c) < kEps;
  return !(std::max(a, b) < std::min(c, d) || std::max(c, d) < std::min(a, b));
}

void Put(T2DPoint* out, const T2DPoint& p)
{
  if (out)
    *out = p;
}

} // namespace

// ---------------------------------------------------------- lines, segments

int IntersectLinesByPoints2D(const T2DPoint& a1, const T2DPoint& a2, const T2DPoint& b1, const T2DPoint& b2,
                             T2DPoint* out)
{
  // f is the cross product of the two directions and grows with their lengths, so the parallel
  // limit is not a pure angle. For a from (0,0) to (2,0) and b from (1,-1) to (1,1), f = 4 and e =
  // 2, so the crossing is half way along a, at (1,0). On a parallel result the output stays
  // untouched.
  const double f = (b1.x - b2.x) * (a2.y - a1.y) - (a2.x - a1.x) * (b1.y - b2.y);
  if (std::fabs(f) < 1e-8)
    return INTERSECT_PARALLEL;
  const double e = (b1.y - b2.y) * (a1.x - b1.x) - (b1.x - b2.x) * (a1.y - b1.y);
  Put(out, a1 + ScaleVector2D(e / f, a2 - a1));
  return INTERSECT_FIRST;
}

int IntersectSegmentWithLine2D(const T2DPoint& a1, const T2DPoint& a2, const T2DPoint& b1, const T2DPoint& b2,
                               T2DPoint* out1, T2DPoint* out2)
{
  const double f = (b1.x - b2.x) * (a2.y - a1.y) - (a2.x - a1.x) * (b1.y - b2.y);
  const double g = (a2.x - a1.x) * (a1.y - b1.y) - (a2.y - a1.y) * (a1.x - b1.x);
  // g / f is the position of the crossing along b1b2 and must lie in 0 to 1. This has to come
  // before the parallel test: with f exactly 0 it passes only when g is 0 too, that is when b1 is
  // on the line, and then the whole segment is the common part.
  if (!InSignedRange(g, f, 0.0))
    return INTERSECT_NONE;
  if (std::fabs(f) < 1e-8) {
    Put(out1, b1);
    Put(out2, b2);
    return INTERSECT_PARALLEL;
  }
  const T2DPoint x = b1 + ScaleVector2D(g / f, b2 - b1);
  Put(out1, x);
  Put(out2, x);
  return INTERSECT_FIRST;
}

int IntersectSegments2D(const T2DPoint& a, const T2DPoint& b, const T2DPoint& c, const T2DPoint& d,
                        T2DPoint* out1, T2DPoint* out2)
{
  if (!ExtentsMeet(a.x, b.x, c.x, d.x) || !ExtentsMeet(a.y, b.y, c.y, d.y))
    return INTERSECT_NONE;
  const double dx1 = b.x - a.x, dx2 = c.x - d.x;
  const double dy1 = b.y - a.y, dy2 = c.y - d.y;

  // Offsets below kZeroLength become exact zeros, so that segments sharing an end up to rounding
  // are not thrown out by the sign tests below.
  double m = a.x - c.x;
  double g = a.y - c.y;
  if (std::fabs(m) < kZeroLength)
    m = 0.0;
  if (std::fabs(g) < kZeroLength)
    g = 0.0;
  const double o = dy2 * m - dx2 * g;
  const double den = dx2 * dy1 - dy2 * dx1;
  // o / den is the position of the crossing along ab; the test at the second InSignedRange does
  // the same for cd. Both are closed ranges, so touching ends count.
  if (!InSignedRange(o, den, kZeroLength))
    return INTERSECT_NONE;
  const double ex = std::fabs(dx1) < kZeroLength ? 0.0 : dx1;
  const double ey = std::fabs(dy1) < kZeroLength ? 0.0 : dy1;
  if (!InSignedRange(g * ex - m * ey, den, kZeroLength))
    return INTERSECT_NONE;
  // Without outputs the answer is only whether the segments meet: a collinear overlap gives
  // INTERSECT_FIRST here, not INTERSECT_PARALLEL.
  if (!out1 && !out2)
    return INTERSECT_FIRST;

  if (std::fabs(den) >= kEps) {
    // A single crossing goes to both outputs although only the first bit is returned.
    const T2DPoint x = a + ScaleVector2D(o / den, b - a);
    Put(out1, x);
    Put(out2, x);
    return INTERSECT_FIRST;
  }
  // Collinear and overlapping: the overlap lies between the second and third
  // of the four ends in order along ab.
  const bool onY = std::fabs(dx1) <= kEps;
  auto param = [&](const T2DPoint& p) { return onY ? (p.y - a.y) / dy1 : (p.x - a.x) / dx1; };
  // Positions along ab, where a is 0 and b is 1. With ab from x = 0 to 4 and cd from 2 to 6 they
  // sort to 0, 0.5, 1, 1.5, and the overlap runs from x = 2 to 4. With cd from 4 to 6 the middle
  // two are both 1, so the result is a single point.
  double t[4] = {0.0, 1.0, param(c), param(d)};
  std::sort(t, t + 4);
  const T2DPoint p1 = a + ScaleVector2D(t[1], b - a);
  const T2DPoint p2 = a + ScaleVector2D(t[2], b - a);
  Put(out1, p1);
  Put(out2, p2);
  return t[1] != t[2] ? INTERSECT_PARALLEL : INTERSECT_FIRST;
}

int ProjectPointOnLine3D(const T3DPoint& p, const T3DPoint& a, const T3DPoint& b, T3DPoint* out)
{
  const T3DPoint v = b.Subtract(a);
  const double l2 = v.Dot(v);
  // The foot is not limited to the part between a and b. When a and b coincide, t stays 0 and the
  // foot is a.
  const double t = l2 > 0 ? v.Dot(p.Subtract(a)) / l2 : 0.0;
  if (out)
    *out = a.Add(ScaleVector3D(t, v));
  return 1;
}

int ProjectionParameter3D(const T3DPoint& a, const T3DPoint& b, const T3DPoint& p, double* out)
{
  const T3DPoint v = b.Subtract(a);
  const double l = v.Length();
  const T3DPoint w = p.Subtract(a);
  if (l == 0.0) {
    if (out)
      *out = 0.0;
    return p == a ? 1 : 0;
  }
  const double s = w.Dot(v) / l;
  // The distance is written before the on-segment test, so it is valid even when the result is 0;
  // it is negative for a foot behind a and exceeds l for one past b.
  if (out)
    *out = s;
  const T3DPoint foot = a.Add(ScaleVector3D(s / l, v));
  const bool onLine = p.Subtract(foot).Length() < 1e-6 || w.Dot(w) < 1e-16;
  return onLine && s > -kEps && s < l + kEps ? 1 : 0;
}

bool IsPointOnSegment3D(const T3DPoint& a, const T3DPoint& b, const T3DPoint& p, double tol)
{
  // Points near an end are accepted by distance first, because the direction from a to p means
  // little when p is close to a.
  if (p.Subtract(a).Length() < tol || p.Subtract(b).Length() < tol)
    return true;
  const T3DPoint v = b.Subtract(a);
  const T3DPoint w = p.Subtract(a);
  const double lv = v.Length();
  const double lw = w.Length();
  if (lv == 0.0 || lw == 0.0)
    return p == a;
  const double t = v.Dot(w) / (lv * lv);
  // Here tol limits the angle at a, not the distance from the line: 1 - cos below 1e-6 allows
  // about 0.0014 radians. The absolute value also lets a point behind a pass, which the range of
  // t, measured in segment lengths, then rejects.
  const double cosine = v.Dot(w) / (lv * lw);
  return 1.0 - std::fabs(cosine) < tol && t > -tol && t < 1.0 + tol;
}

bool IsPointOnSegment2D(const T2DPoint& a, const T2DPoint& b, const T2DPoint& p, double tol)
{
  return IsPointOnSegment3D(To3D(a), To3D(b), To3D(p), tol);
}

bool IsPointOnLine3D(const T3DPoint& a, const T3DPoint& b, const T3DPoint& p)
{
  const T3DPoint v = b.Subtract(a);
  // Ends closer than about 1.5e-8 give no usable direction, so the line is treated as the point a.
  if (v.Dot(v) < kEps52)
    return p.Subtract(a).Length() < kEps;
  T3DPoint foot;
  ProjectPointOnLine3D(p, a, b, &foot);
  return p.Subtract(foot).Length() < 1e-6;
}

bool PointsRelativelyEqual(const T3DPoint& p, const T3DPoint& q, double tol)
{
  // The tolerance scales with the distance from the origin: with tol 1e-6, points at 1000 and
  // 1000.0005 are equal, while 1 and 1.0005 are not. Two points both very near the origin are
  // taken as equal before the division.
  const double l = std::max(p.Length(), q.Length());
  if (l < tol / 10)
    return true;
  return q.Subtract(p).Length() / l < tol;
}

int IntersectLineWithPlane(const double* m, const T3DPoint& p, const T3DPoint& d, T3DPoint* out)
{
  // The third row of m yields the local z, so moving along d changes z by nd per unit of t, and t
  // is chosen to bring z to 0. It may be negative, as the line has no ends.
  const T3DPoint n(m[2], m[6], m[10]);
  const double nd = n.Dot(d);
  if (std::fabs(nd) > kEps) {
    const double t = -(n.Dot(p) + m[14]) / nd;
    if (out)
      *out = p.Add(ScaleVector3D(t, d));
    return 1;
  }
  // The line runs parallel to the plane. If p is in the plane, the whole line is, and p stands for
  // it.
  if (std::fabs(TransformPoint(m, p).z) < kEps) {
    if (out)
      *out = p;
    return 1;
  }
  return 0;
}

int IntersectSegments3D(const T3DPoint& a, const T3DPoint& b, const T3DPoint& c, const T3DPoint& d,
                        T3DPoint* out1, T3DPoint* out2)
{
  // The frame's plane has to contain a, b and one more of the points, so a point off the line ab
  // is looked for first. If c or d then has a local z other than 0, the segments are skew.
  T3DFrame frame;
  if (!IsPointOnLine3D(a, b, c)) {
    frame.SetFromThreePoints(a, b, c);
  } else if (!IsPointOnLine3D(a, b, d)) {
    frame.SetFromThreePoints(a, b, d);
  } else {
    // All four on one line: any plane through it will do.
    T3DFrame normal;
    normal.SetFromNormal(a, b.Subtract(a));
    frame.SetFromThreePoints(a, a.Add(normal.GetAxis(1)), a.Add(normal.GetAxis(2)));
  }
  const T3DPoint lc = TransformPoint(frame.m, c);
  const T3DPoint ld = TransformPoint(frame.m, d);
  if (std::fabs(lc.z) >= kEps || std::fabs(ld.z) >= kEps)
    return 0;
  const T3DPoint la = TransformPoint(frame.m, a);
  const T3DPoint lb = TransformPoint(frame.m, b);
  T2DPoint p1, p2;
  // Both local outputs are passed even if the caller wants none, so a collinear overlap is
  // reported as INTERSECT_PARALLEL here.
  const int result = IntersectSegments2D({la.x, la.y}, {lb.x, lb.y}, {lc.x, lc.y}, {ld.x, ld.y}, &p1, &p2);
  if (result != 0) {
    if (out1)
      *out1 = TransformPointRowMajor(frame.m, {p1.x, p1.y, 0.0});
    if (out2)
      *out2 = TransformPointRowMajor(frame.m, {p2.x, p2.y, 0.0});
  }
  return result;
}

int PickTriangle(const T3DPoint vertices[3], const T3DPoint& p, const double* mv, T3DPoint* out)
{
  // Only the view's x and y are kept, with no perspective division. The mapping is affine, so
  // ratios measured in the view hold on the triangle itself and can be applied to the original
  // vertices.
  auto project = [mv](const T3DPoint& v) {
    return T2DPoint(mv[0] * v.x + mv[4] * v.y + mv[8] * v.z + mv[12],
                    mv[1] * v.x + mv[5] * v.y + mv[9] * v.z + mv[13]);
  };
  const T2DPoint q = project(p);
  T2DPoint w[3];
  for (int k = 0; k < 3; ++k)
    w[k] = project(vertices[k]);

  // On an edge, within a relative tolerance.
  for (int k = 0; k < 3; ++k) {
    const int n = (k + 1) % 3;
    // An edge seen end-on shrinks to a point in the view and has no direction to project on; the
    // else branch then compares p with that point and returns vertex k.
    if (!PointsRelativelyEqual(To3D(w[k]), To3D(w[n]), kEps)) {
      const T2DPoint e = w[n] - w[k];
      const double v = Dot(q - w[k], e) / e.GetSquaredLength();
      if (v >= -kEps && v <= 1 + kEps &&
          PointsRelativelyEqual(To3D(w[k] + ScaleVector2D(v, e)), To3D(q), kEps)) {
        if (out) {
          const double s = (q - w[k]).Length() / e.Length();
          *out = vertices[k].Add(ScaleVector3D(s, vertices[n].Subtract(vertices[k])));
        }
        return 1;
      }
    } else if (PointsRelativelyEqual(To3D(w[k]), To3D(q), kEps)) {
      if (out)
        *out = vertices[k];
      return 1;
    }
  }

  // Twice the triangle's area in the view. A triangle seen edge-on has none and can be hit only
  // through the edge tests above.
  const double area = std::fabs(Cross(w[1] - w[0], w[2] - w[0]));
  if (area < kEps52)
    return 0;
  double sub[3]; // sub[k]: the area on edge k+1 -> k+2, opposite vertex k
  bool positive = false, negative = false;
  for (int k = 0; k < 3; ++k) {
    const T2DPoint& s = w[(k + 1) % 3];
    const T2DPoint& e = w[(k + 2) % 3];
    // For w = (0,0), (4,0), (0,4) and q = (1,1) the three values are 8, 4 and 4 against an area of
    // 16. The weights 0.5, 0.25 and 0.25 add up to 1 and give back (1,1).
    sub[k] = Cross(e - s, q - s);
    positive |= sub[k] > 0;
    negative |= sub[k] < 0;
  }
  // Inside the triangle the signs agree, whichever way round the vertices run in the view; mixed
  // signs mean q is outside.
  if (positive && negative)
    return 0;
  if (out) {
    T3DPoint r;
    for (int k = 0; k < 3; ++k)
      r = r.Add(ScaleVector3D(std::fabs(sub[k]) / area, vertices[k]));
    *out = r;
  }
  return 1;
}

// ---------------------------------------------------------- circles, arcs

namespace {
// The roots t of |p1 + t(p2 - p1) - centre| = r; false when there are none.
bool LineCircleRoots(const T2DPoint& p1, const T2DPoint& p2, const T2DPoint& centre, double r,
                     bool tangentSlack, double& t1, double& t2)
{
  const T2DPoint d = p2 - p1;
  const T2DPoint f = p1 - centre;
  const double a = d.GetSquaredLength();
  const double b = 2 * Dot(d, f);
  const double c = f.GetSquaredLength() - r * r;
  double delta = b * b - 4 * a * c;
  if (a == 0.0)
    return false;
  // With tangentSlack a line that misses by rounding counts as touching, with two equal roots.
  // delta scales with the length of p1p2, so kTangency is not a distance.
  if (delta < 0) {
    if (!tangentSlack || std::fabs(delta) >= kTangency)
      return false;
    delta = 0;
  }
  const double root = std::sqrt(delta);
  // a is positive here, so t1 <= t2: the first root is the crossing met first on the way from p1
  // to p2.
  t1 = (-b - root) / (2 * a);
  t2 = (-b + root) / (2 * a);
  return true;
}

// Drops from `result` the points that the arc does not hold.
int KeepOnArc(int result, const T2DPoint& centre, double r, double a0, double a1, const T2DPoint& p1,
              const T2DPoint& p2, T2DPoint* out1, T2DPoint* out2)
{
  // Coincident circles pass through unfiltered and no output is written.
  if (result == INTERSECT_PARALLEL)
    return result;
  // The points come from the circle itself, so the radius is not checked again. The bits are
  // handled separately, so INTERSECT_SECOND alone is a possible result.
  if ((result & INTERSECT_FIRST) && NormalizeArcAngles(centre, r, a0, a1, p1, false, nullptr))
    Put(out1, p1);
  else
    result &= ~INTERSECT_FIRST;
  if ((result & INTERSECT_SECOND) && NormalizeArcAngles(centre, r, a0, a1, p2, false, nullptr))
    Put(out2, p2);
  else
    result &= ~INTERSECT_SECOND;
  return result;
}
} // namespace

int IntersectLineCircle2D(const T2DPoint& p1, const T2DPoint& p2, const T2DPoint& centre, double r,
                          T2DPoint* out1, T2DPoint* out2)
{
  double t1, t2;
  if (!LineCircleRoots(p1, p2, centre, r, true, t1, t2))
    return INTERSECT_NONE;
  // The outputs are written only as a pair. A tangent line returns INTERSECT_BOTH with the same
  // point twice.
  if (out1 && out2) {
    *out1 = p1 + ScaleVector2D(t1, p2 - p1);
    *out2 = p1 + ScaleVector2D(t2, p2 - p1);
  }
  return INTERSECT_BOTH;
}

int IntersectSegmentCircle2D(const T2DPoint& p1, const T2DPoint& p2, const T2DPoint& centre, double r,
                             T2DPoint* out1, T2DPoint* out2)
{
  double t1, t2;
  if (!LineCircleRoots(p1, p2, centre, r, false, t1, t2))
    return INTERSECT_NONE;
  int result = INTERSECT_NONE;
  // The ends count. From (0,0) to (2,0) with a unit circle at the origin, t1 = -0.5 and t2 = 0.5,
  // so only the second bit is set, with (1,0). A segment wholly inside the circle gives no
  // crossing.
  if (t1 >= 0 && t1 <= 1) {
    Put(out1, p1 + ScaleVector2D(t1, p2 - p1));
    result |= INTERSECT_FIRST;
  }
  if (t2 >= 0 && t2 <= 1) {
    Put(out2, p1 + ScaleVector2D(t2, p2 - p1));
    result |= INTERSECT_SECOND;
  }
  return result;
}

int IntersectCircles2D(const T2DPoint& c1, double r1, const T2DPoint& c2, double r2, T2DPoint* out1,
                       T2DPoint* out2)
{
  const double d = (c2 - c1).Length();
  // Circles too far apart or one inside the other are dropped before the line is built.
  if (r1 + r2 < d || d < std::fabs(r1 - r2))
    return INTERSECT_NONE;
  // The radical line r*x + u*y + t = 0 holds both crossings.
  const double r = 2 * (c2.x - c1.x);
  const double u = 2 * (c2.y - c1.y);
  // Subtracting the two circle equations cancels the squares and leaves this line. Centres (0,0)
  // and (6,0), both with radius 5, give 12x - 36 = 0, so x = 3 and the points (3,-4) and (3,4).
  const double t = c1.GetSquaredLength() - r1 * r1 - c2.GetSquaredLength() + r2 * r2;
  // Dividing by r needs a line that is not horizontal, so its points are taken at y = 0 and y = 1;
  // otherwise u divides and they are taken at x = 0 and x = 1. If both are near zero, the centres
  // coincide.
  if (std::fabs(r) > kEps)
    return IntersectLineCircle2D({-t / r, 0}, {-(t + u) / r, 1}, c2, r2, out1, out2);
  if (std::fabs(u) > kEps)
    return IntersectLineCircle2D({0, -t / u}, {1, -(r + t) / u}, c2, r2, out1, out2);
  return r1 == r2 ? INTERSECT_PARALLEL : INTERSECT_NONE;
}

int CircleTangentPoints(int flags, const T2DPoint& p, const T2DPoint& centre, double r, T2DPoint* out1,
                        T2DPoint* out2)
{
  const T2DPoint v = p - centre;
  const double l = v.Length();
  if (flags & 2) {
    const T2DPoint u = l > kZeroLength ? ScaleVector2D(1 / l, v) : v;
    // The first point is the one on p's side of the centre, the second the opposite one.
    Put(out1, centre + ScaleVector2D(r, u));
    Put(out2, centre - ScaleVector2D(r, u));
    return INTERSECT_BOTH;
  }
  if (l < r)
    return INTERSECT_NONE;
  // The radius to a tangent point is square to the tangent, so its angle from the direction of p
  // has cosine r / l. With r = 1 and p = (2,0) from the centre, that is 60 degrees either way, at
  // (0.5, 0.866) and (0.5, -0.866).
  const double g = std::acos(r / l);
  const double h = std::atan2(v.y, v.x);
  int result = INTERSECT_NONE;
  if (out1) {
    *out1 = centre + T2DPoint(r * std::cos(h + g), r * std::sin(h + g));
    result |= INTERSECT_FIRST;
  }
  if (out2) {
    *out2 = centre + T2DPoint(r * std::cos(h - g), r * std::sin(h - g));
    result |= INTERSECT_SECOND;
  }
  return result;
}

int NormalizeArcAngles(const T2DPoint& centre, double r, double a0, double a1, const T2DPoint& p,
                       bool checkRadius, double* out)
{
  const T2DPoint v = p - centre;
  if (checkRadius && std::fabs(v.Length() - r) >= 1e-6)
    return 0;
  double phi = std::atan2(v.y, v.x);
  // atan2 yields -pi to pi, while the arc may end beyond pi, so a turn is added where the arc's
  // range needs it. On an arc from 135 to 225 degrees, a point at -150 becomes 210. Below a full
  // turn only negative angles are raised, since any other would land at 2 pi or more, past a1.
  if (a1 >= 2 * kPi) {
    if (!(phi > a0))
      phi += 2 * kPi;
  } else if (a1 >= kPi) {
    if (phi < a0 && phi < 0)
      phi += 2 * kPi;
  }
  if (phi < a0 - 1e-6 || phi > a1 + 1e-6)
    return 0;
  if (out)
    *out = phi;
  return 1;
}

int IntersectLineWithArc2D(const T2DPoint& p1, const T2DPoint& p2, const T2DPoint& centre, double r,
                           double a0, double a1, T2DPoint* out1, T2DPoint* out2)
{
  // Local points keep the caller's outputs untouched until the arc test has accepted them.
  T2DPoint q1, q2;
  const int result = IntersectLineCircle2D(p1, p2, centre, r, &q1, &q2);
  return KeepOnArc(result, centre, r, a0, a1, q1, q2, out1, out2);
}

int IntersectSegmentWithArc2D(const T2DPoint& p1, const T2DPoint& p2, const T2DPoint& centre, double r,
                              double a0, double a1, T2DPoint* out1, T2DPoint* out2)
{
  T2DPoint q1, q2;
  const int result = IntersectSegmentCircle2D(p1, p2, centre, r, &q1, &q2);
  return KeepOnArc(result, centre, r, a0, a1, q1, q2, out1, out2);
}

int ArcTangentPoints(int flags, const T2DPoint& p, const T2DPoint& centre, double r, double a0, double a1,
                     T2DPoint* out1, T2DPoint* out2)
{
  T2DPoint q1, q2;
  int result = CircleTangentPoints(flags, p, centre, r, &q1, &q2);
  // Only the points the caller asked for count.
  if (!out1)
    result &= ~INTERSECT_FIRST;
  if (!out2)
    result &= ~INTERSECT_SECOND;
  return KeepOnArc(result, centre, r, a0, a1, q1, q2, out1, out2);
}

int IntersectCircleWithArc2D(const T2DPoint& c1, double r1, const T2DPoint& c2, double r2, double a0,
                             double a1, T2DPoint* out1, T2DPoint* out2)
{
  T2DPoint q1, q2;
  const int result = IntersectCircles2D(c1, r1, c2, r2, &q1, &q2);
  return KeepOnArc(result, c2, r2, a0, a1, q1, q2, out1, out2);
}

int IntersectArcs2D(const T2DPoint& c1, double r1, double a0, double a1, const T2DPoint& c2, double r2,
                    double b0, double b1, T2DPoint* out1, T2DPoint* out2)
{
  T2DPoint q1, q2;
  int result = IntersectCircles2D(c1, r1, c2, r2, &q1, &q2);
  // The first pass only clears the bits of points off the first arc; the second writes those that
  // are on both. For coincident circles the result says nothing about whether the arcs overlap.
  result = KeepOnArc(result, c1, r1, a0, a1, q1, q2, nullptr, nullptr);
  return KeepOnArc(result, c2, r2, b0, b1, q1, q2, out1, out2);
}

int ArcAngles(const T2DPoint& s, const T2DPoint& e, bool counterclockwise, double* a0, double* a1)
{
  if (s.x == 0.0 && s.y == 0.0)
    return 0;
  double b0 = std::atan2(s.y, s.x);
  double b1 = std::atan2(e.y, e.x);
  // The arc is stored counterclockwise whatever its drawing direction. From (0,1) to (0,-1) it
  // spans 90 to 270 degrees counterclockwise and -90 to 90 clockwise. Equal directions give an
  // empty arc, not a full circle.
  if (!counterclockwise)
    std::swap(b0, b1);
  if (b1 < b0)
    b1 += 2 * kPi;
  if (a0)
    *a0 = b0;
  if (a1)
    *a1 = b1;
  return 1;
}

int ArcDistanceAtPoint(const T2DPoint& centre, double r, double a0, double a1, bool fromStart,
                       const T2DPoint& p, double* out)
{
  const T2DPoint v = p - centre;
  if (std::fabs(v.GetSquaredLength() - r * r) >= 1e-5)
    return 0;
  double phi = std::atan2(v.y, v.x);
  if (a1 >= 2 * kPi) {
    if (phi <= a0)
      phi += 2 * kPi;
  } else if (a1 >= kPi) {
    if (phi < a0 && phi < 0)
      phi += 2 * kPi;
  }
  // The half-turn has two names; take the one the arc uses.
  if (std::fabs(std::fabs(phi) - kPi) < kEps) {
    // atan2 may name the half-turn pi where the arc says -pi. For an arc from -pi to 0, its own
    // start point would otherwise lie past the end and be refused.
    if (std::fabs(std::fabs(phi) - std::fabs(a0)) < kEps)
      phi = std::copysign(std::fabs(phi), a0);
    else if (std::fabs(std::fabs(phi) - std::fabs(a1)) < kEps)
      phi = std::copysign(std::fabs(phi), a1);
  }
  if (phi < a0 - 1e-5 || phi > a1 + 1e-5)
    return 0;
  const double s = fromStart ? r * (phi - a0) : r * (a1 - phi);
  // The angle may overshoot an end by up to 1e-5, which would make the length slightly negative.
  if (out)
    *out = std::max(0.0, s);
  return 1;
}

int TangentCircleToTwoLines(const T2DPoint& a, const T2DPoint& b, const T2DPoint& c, const T2DPoint& d,
                            T2DPoint* foot, T2DPoint* centre, double* radius)
{
  const T2DPoint d1 = b - a;
  T3DPoint f3;
  T2DPoint m, f;
  if (std::fabs(d.x * d1.y - d1.x * d.y) < 1e-6) {
    // Between parallel lines the circle's diameter runs from c to its foot on ab, so the centre is
    // half way.
    ProjectPointOnLine3D(To3D(c), To3D(a), To3D(b), &f3);
    f = {f3.x, f3.y};
    m = ScaleVector2D(0.5, c + f);
  } else {
    T2DPoint x;
    // The result needs no test: the branch above has already taken cross products below 1e-6, and
    // this call's limit is 1e-8.
    IntersectLinesByPoints2D(a, b, c, c + d, &x);
    const T2DPoint u1 = ScaleVector2D(1 / d1.Length(), d1);
    const T2DPoint u2 = ScaleVector2D(1 / d.Length(), d);
    // The centre is where this bisector meets the perpendicular at c. The sense of d picks one of
    // two circles: with ab along x from the origin and c = (0,1), d = (0,1) gives the centre
    // (-1,1) and d = (0,-1) gives (1,1).
    T2DPoint bis = u2 - u1;
    bis = ScaleVector2D(1 / bis.Length(), bis);
    const T2DPoint normal(-d.y, d.x);
    if (IntersectLinesByPoints2D(x, x + bis, c, c + normal, &m) != INTERSECT_FIRST)
      return 0;
    ProjectPointOnLine3D(To3D(m), To3D(a), To3D(b), &f3);
    f = {f3.x, f3.y};
  }
  Put(foot, f);
  Put(centre, m);
  if (radius)
    *radius = (m - f).Length();
  return 1;
}

// ------------------------------------------------------------------ others

int ComparePointsAlongLine::operator()(const T2DPoint& p, const T2DPoint& q) const
{
  // c shifts both values alike, so a and b alone set the order.
  const double vp = a * p.x + b * p.y + c;
  const double vq = a * q.x + b * q.y + c;
  return vp < vq ? -1 : vp > vq ? 1 : 0;
}

namespace {
T3DPoint Midpoint(const T3DPoint& a, const T3DPoint& b)
{
  return ScaleVector3D(0.5, a.Add(b));
}
} // namespace

int TQuoteGeometry::SetGeometry(const T3DPoint& a, const T3DPoint& b, int k, const T3DPoint& q)
{
  // The dimension line passes through q and spans the measured points on one axis. Points (0,0)
  // and (5,2) with q = (1,8) give (0,8) to (5,8). Only x and y are set; start and end keep the z
  // they had.
  if (k == 0) {
    start.x = a.x;
    start.y = q.y;
    end.x = b.x;
    end.y = q.y;
  } else {
    start.x = q.x;
    start.y = a.y;
    end.x = q.x;
    end.y = b.y;
  }
  p1 = a;
  p2 = b;
  kind = k;
  textPoint = Midpoint(start, end);
  return 1;
}

int TQuoteGeometry::SetPoints(const T3DPoint& a, const T3DPoint& b, const T3DPoint& q)
{
  if (a == b)
    return 0;
  // A second point that makes a line through q parallel to ab; the ends are the feet of a and b on
  // it.
  const T3DPoint q2 = q.Add(b.Subtract(a));
  ProjectPointOnLine3D(a, q, q2, &start);
  ProjectPointOnLine3D(b, q, q2, &end);
  p1 = a;
  p2 = b;
  kind = 2;
  textPoint = Midpoint(start, end);
  return 1;
}

int TQuoteGeometry::SetPointsOffset(const T3DPoint& a, const T3DPoint& b, double dist)
{
  if (a == b)
    return 0;
  T2DPoint u(b.x - a.x, b.y - a.y);
  const double l = u.Length();
  if (l > kZeroLength)
    u = ScaleVector2D(1 / l, u);
  // The shift is to the left of the direction from a to b in the xy plane, and to the right for a
  // negative dist. From (0,0) to (4,0) with dist 1 the line lies at y = 1.
  const T3DPoint shift(-u.y * dist, u.x * dist, 0);
  start = a.Add(shift);
  end = b.Add(shift);
  p1 = a;
  p2 = b;
  kind = 2;
  textPoint = Midpoint(start, end);
  return 1;
}

int InterpolateAtLevel(const TBandVertex& first, const TBandVertex& second, double level, TBandVertex* out)
{
  const double wa = first.value;
  const double wb = second.value;
  // With equal values there is no single crossing point, so out is left alone even when the result
  // is 2. Callers test bit 1 before using it.
  if (wa == wb)
    return std::fabs(wa - level) < kEps ? 2 : 0;
  const double t = (level - wa) / (wb - wa);
  if (t < 0 || t > 1)
    return 0;
  if (out) {
    out->x = first.x + t * (second.x - first.x);
    out->y = first.y + t * (second.y - first.y);
    out->z = first.z + t * (second.z - first.z);
    out->value = level;
  }
  return t == 1 ? 3 : 1;
}

namespace {
// One side of the triangle from the vertex of the smallest value to that of
// the largest; its values never fall along the way.
struct BandSide {
  std::vector<TBandVertex> vertices;
  size_t next = 1;    // first vertex not yet passed
  TBandVertex bottom; // where the previous band left this side

  // Appends this side's part of the band below `upper`.
  void Collect(double upper, std::vector<TBandVertex>& out)
  {
    out.push_back(bottom);
    // Strictly below: a vertex exactly at `upper` is left to the cut, and the result 3 then steps
    // past it so that it is not added twice. The cut becomes the bottom of the next band, which is
    // why calls must come with rising levels.
    while (next < vertices.size() && vertices[next].value < upper)
      out.push_back(vertices[next++]);
    if (next >= vertices.size())
      return;
    TBandVertex cut;
    const int hit = InterpolateAtLevel(vertices[next - 1], vertices[next], upper, &cut);
    if (hit & 1) {
      out.push_back(cut);
      bottom = cut;
      if (hit == 3)
        ++next;
    }
  }
};

bool SamePoint(const TBandVertex& a, const TBandVertex& b)
{
  return a.x == b.x && a.y == b.y && a.z == b.z;
}
} // namespace

int FillContourPolygon(IDoubleDC& dc, const IColorScale& scale, const TBandVertex* records, int count)
{
  if (count > 3)
    return 0;
  if (count <= 0)
    return 1;
  int lo = 0, hi = 0;
  for (int i = 1; i < count; ++i) {
    if (records[i].value < records[lo].value)
      lo = i;
    if (records[i].value > records[hi].value)
      hi = i;
  }
  const double vmin = records[lo].value;
  const double vmax = records[hi].value;
  const double w = scale.GetBandWidth();
  // A zero band width means no bands: the polygon goes out in one call as x, y, z, value records.
  if (w == 0.0) {
    dc.SetColor(2, scale.GetColorForValue(vmin));
    std::vector<double> flat;
    for (int i = 0; i < count; ++i)
      flat.insert(flat.end(), {records[i].x, records[i].y, records[i].z, records[i].value});
    dc.FillPolygon4D(flat.data(), count, 0);
    return 1;
  }
  const double o = scale.GetBandOrigin();
  const double f = (vmin - o) / w;
  // trunc rounds towards zero, so below the origin one more is taken off to reach the lower band
  // limit. With origin 0 and width 10, a minimum of 25 starts at 20 and one of -25 starts at -30.
  const double k = vmin >= o ? std::trunc(f) : std::trunc(f - 1);
  const double first = o + k * w;
  const double bands = std::trunc((vmax - first) / w);
  // Also turns away NaN and counts too large for an int before the conversion; nothing is drawn
  // then.
  if (!(bands >= 0 && bands < INT_MAX))
    return 1;
  const int n = static_cast<int>(bands) + 1;
  // With one value throughout, lo and hi are the same vertex. Taking the vertex before lo as the
  // top still leads the two sides round the whole triangle.
  if (hi == lo)
    hi = (lo + count - 1) % count;

  // The two ways round the triangle from the lowest to the highest vertex.
  BandSide sides[2];
  for (int s = 0; s < 2; ++s) {
    // A step of count - 1 modulo count walks backwards.
    const int step = s == 0 ? 1 : count - 1;
    for (int i = lo;; i = (i + step) % count) {
      sides[s].vertices.push_back(records[i]);
      if (i == hi)
        break;
    }
    sides[s].bottom = records[lo];
  }
  std::vector<TBandVertex> left, right;
  std::vector<T3DPoint> polygon;
  for (int j = 0; j < n; ++j) {
    dc.SetColor(2, scale.GetColorForValue(first + j * w));
    const double upper = first + (j + 1) * w;
    left.clear();
    right.clear();
    sides[0].Collect(upper, left);
    sides[1].Collect(upper, right);
    // Up one side and down the other makes a closed outline; points the two sides share turn up
    // twice and are dropped below.
    left.insert(left.end(), right.rbegin(), right.rend());
    polygon.clear();
    for (size_t i = 0; i < left.size(); ++i) {
      if (i > 0 && SamePoint(left[i], left[i - 1]))
        continue;
      polygon.emplace_back(left[i].x, left[i].y, left[i].z);
    }
    if (polygon.size() > 1 && polygon.front() == polygon.back())
      polygon.pop_back();
    dc.SelectStockObject(8);
    // A maximum exactly on a band limit adds a last band that is a single point or an edge; such
    // remains are not filled.
    if (polygon.size() > 2)
      dc.FillPolygon3D(polygon.data(), static_cast<int>(polygon.size()));
  }
  return 1;
}

int IntersectLines2D(const T2DPoint& p1, const T2DPoint& d1, const T2DPoint& p2, const T2DPoint& d2,
                     T2DPoint& out)
{
  const double cross = d1.x * d2.y - d1.y * d2.x;
  if (std::fabs(cross) < 1e-6)
    return 0;
  // Position along d1, in lengths of d1. From (0,0) along (2,0) against (1,-1) along (0,1), cross
  // = 2 and t = 0.5, giving (1,0). For parallel lines `out` stays as it was.
  const double t = ((p2.x - p1.x) * d2.y - (p2.y - p1.y) * d2.x) / cross;
  out = T2DPoint(p1.x + t * d1.x, p1.y + t * d1.y);
  return 1;
}
