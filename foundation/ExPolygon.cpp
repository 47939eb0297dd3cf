/*
 * Works out geometry of plane contours whose edges are straight or circular arcs, and of sets of
 * such contours. An arc is kept as one number, the bulge of its start vertex; GetArc finds a third
 * point on it and from the circle through the three gets centre, radius and angles. Length, bounds
 * and the search for a point take arcs through GetArcRecord, while Discretize and Draw start from
 * the bulge itself. A full circle is a pair of equal vertices, so several methods test IsCircle
 * before they treat vertices as edges. The set owns its contours and hands work on to the non-null
 * ones.
 */
#include "foundation/ExPolygon.h"

#include <algorithm>
#include <cmath>

#include "foundation/DoubleDCInterface.h"
#include "foundation/Intersections.h"
#include "foundation/RegionCutting.h"
#include "platform/core/Archive.h"

using Geom::kCoincidence;
using Geom::kPi;

namespace {

double Sign(double v)
{
  return v >= 0 ? 1.0 : -1.0;
}

// A vector no longer than minLength comes back unscaled, so passing 0 yields the zero vector for
// coincident points instead of a division by zero.
T2DPoint Unit(const T2DPoint& v, double minLength)
{
  const double l = v.Length();
  return l > minLength ? ScaleVector2D(1 / l, v) : v;
}

// Midpoint of the arc that the bulge b draws from p to q.
T2DPoint BulgeMidpoint(const T2DPoint& p, const T2DPoint& q, double b)
{
  // The offset is the chord turned a quarter clockwise, times b/2. From (0,0) to (2,0) with b = 1
  // it is (0,-1), giving (1,-1), the lowest point of a counterclockwise half circle.
  return ScaleVector2D(0.5, p + q) + ScaleVector2D(b / 2, {q.y - p.y, -(q.x - p.x)});
}

// Parts of a span of angle, at most `step` wide, as the framework counts them.
int StepCount(double span, double step)
{
  // The tolerance keeps an exact multiple from losing a part to rounding: 90 degrees by 15 gives
  // 6. A remainder adds one part, so 100 by 15 truncates to 6 and becomes 7.
  int m = static_cast<int>(std::trunc(span / step + kCoincidence));
  if (std::fabs(step * m - span) >= kCoincidence)
    ++m;
  return m;
}

double StepRadians(double stepDegrees)
{
  return std::max(std::fabs(stepDegrees) / 180 * kPi, kPi / 180);
}

} // namespace

// ------------------------------------------------------------------ arcs

T2DPoint TArcRecord::PointAt(double offset) const
{
  const double phi = direction == 1 ? a0 + offset : a1 - offset;
  return centre + T2DPoint(radius * std::cos(phi), radius * std::sin(phi));
}

void TArcRecord::GetBounds(T2DRect& out) const
{
  out = T2DRect(start, end);
  // A full circle stores its direction in the sign of the radius and of a1.
  const double lo = std::min(a0, a1);
  const double hi = std::max(a0, a1);
  const double r = std::fabs(radius);
  const double quarter = kPi / 2;
  // An arc passes beyond its end points only where it crosses an axis direction, so the multiples
  // of a quarter turn inside the range are enough. From 45 to 200 degrees, k takes 1 and 2, that
  // is 90 and 180.
  for (double k = std::ceil(lo / quarter); k * quarter <= hi; k += 1) {
    const double phi = k * quarter;
    const T2DPoint p = centre + T2DPoint(r * std::cos(phi), r * std::sin(phi));
    out.Union(T2DRect{p, p});
  }
}

void ArcToPoints(const TArcRecord& arc, T2DPointArray& out, double stepDegrees)
{
  // A zero step would never end: one degree is the finest the framework draws.
  const double step = StepRadians(stepDegrees);
  const double span = arc.a1 - arc.a0;
  const int m = StepCount(span, step);
  if (m < 0)
    return;
  for (int k = 0; k <= m; ++k) {
    const double f = m == 0 ? 0.0 : span * k / m;
    const double phi = arc.direction == 1 ? arc.a0 + f : arc.a1 - f;
    out.Add(arc.centre + T2DPoint(arc.radius * std::cos(phi), arc.radius * std::sin(phi)));
  }
}

// Intersects the perpendicular bisectors of a-m and m-b. For (1,0), (0,1), (-1,0) they start at
// (0.5,0.5) and (-0.5,0.5) and meet at (0,0). centre is written only on success.
bool ArcCentreThroughPoints(const T2DPoint& a, const T2DPoint& m, const T2DPoint& b, T2DPoint& centre)
{
  const T2DPoint u1 = Unit(m - a, 0.0);
  const T2DPoint u2 = Unit(b - m, 0.0);
  const T2DPoint n1(-u1.y, u1.x);
  const T2DPoint n2(-u2.y, u2.x);
  // The normals have length 1, so det is the sine of the angle between the chords and the limit
  // does not depend on the size of the arc. Coincident points leave a zero normal and so det 0.
  const double det = n1.x * n2.y - n1.y * n2.x;
  if (std::fabs(det) < 1e-6)
    return false;
  const T2DPoint mid1 = ScaleVector2D(0.5, a + m);
  const T2DPoint mid2 = ScaleVector2D(0.5, m + b);
  const T2DPoint d = mid2 - mid1;
  const double s = (d.x * n2.y - d.y * n2.x) / det;
  centre = mid1 + ScaleVector2D(s, n1);
  return true;
}

void DrawArcThroughPoints(IDoubleDC& dc, const T2DPoint& a, const T2DPoint& m, const T2DPoint& b,
                          bool counterclockwise)
{
  T2DPoint centre;
  if (ArcCentreThroughPoints(a, m, b, centre))
    dc.DrawArcCentreStartEnd(centre, a, b, counterclockwise);
}

// ------------------------------------------------------------ TExPolygon2D

void TExPolygon2D::CopyConstruct(const TPolygon2D& polygon)
{
  m_items.clear();
  for (const T2DPoint& p : polygon)
    m_items.emplace_back(p, 0.0);
  m_flags = polygon.m_solid ? kClosed | kFromSolid : kClosed;
}

bool TExPolygon2D::IsStraight() const
{
  return std::all_of(m_items.begin(), m_items.end(), [](const TEx2DPoint& v) { return v.bulge == 0.0; });
}

bool TExPolygon2D::IsCircle() const
{
  return m_items.size() == 2 && m_items[0].bulge != 0.0 && m_items[0].x == m_items[1].x &&
         m_items[0].y == m_items[1].y;
}

T2DPoint TExPolygon2D::CircleCentre() const
{
  const TEx2DPoint& v = m_items.at(0);
  return {v.x - std::fabs(v.bulge), v.y};
}

int TExPolygon2D::GetEdgeCount() const
{
  const int n = GetSize();
  if (IsCircle())
    return 1;
  return IsClosed() ? n : std::max(0, n - 1);
}

// The results are written only when 1 is returned, and a full circle leaves start and end alone;
// GetArcRecord therefore fills those two beforehand.
int TExPolygon2D::GetArc(int i, T2DPoint& centre, T2DPoint& start, T2DPoint& end, double& radius, double& a0,
                         double& a1, int& direction) const
{
  const int n = GetSize();
  if (i < 0 || i >= n || m_items[i].bulge == 0.0)
    return 0;
  const double b = m_items[i].bulge;
  if (i == 0 && IsCircle()) {
    centre = CircleCentre();
    // A clockwise circle keeps direction 1 and turns radius and a1 negative instead: bulge -2
    // gives radius -2 and a range from 0 to -2 pi.
    radius = b;
    a0 = 0.0;
    a1 = 2 * kPi * Sign(b);
    direction = 1;
    return 1;
  }
  const T2DPoint p = m_items[i].Point();
  const T2DPoint q = m_items[(i + 1) % n].Point();
  T2DPoint c;
  // A very flat bulge, below about 5e-7, counts as collinear here, so the edge is reported as
  // having no arc.
  if (!ArcCentreThroughPoints(p, BulgeMidpoint(p, q, b), q, c))
    return 0;
  centre = c;
  start = p;
  end = q;
  radius = (p - c).Length();
  direction = b > 0 ? 1 : 0;
  ArcAngles(p - c, q - c, direction == 1, &a0, &a1);
  return 1;
}

int TExPolygon2D::GetArcRecord(int i, TArcRecord& r) const
{
  if (i >= 0 && i < GetSize())
    r.start = r.end = m_items[i].Point();
  return GetArc(i, r.centre, r.start, r.end, r.radius, r.a0, r.a1, r.direction);
}

double TExPolygon2D::GetLength() const
{
  const int n = GetSize();
  double length = 0.0;
  TArcRecord arc;
  for (int e = 0; e < GetEdgeCount(); ++e) {
    if (GetArcRecord(e, arc))
      length += std::fabs((arc.a1 - arc.a0) * arc.radius);
    else
      length += (m_items[(e + 1) % n].Point() - m_items[e].Point()).Length();
  }
  return length;
}

void TExPolygon2D::GetBounds(T2DRect& out) const
{
  out.SetEmpty();
  for (const TEx2DPoint& v : m_items)
    out.Union(T2DRect{v.Point(), v.Point()});
  TArcRecord arc;
  for (int e = 0; e < GetEdgeCount(); ++e) {
    if (!GetArcRecord(e, arc))
      continue;
    T2DRect r;
    arc.GetBounds(r);
    out.Union(r);
  }
}

int TExPolygon2D::Discretize(T2DPointArray& out, double stepDegrees) const
{
  const int n = GetSize();
  if (n < 2)
    return 0;
  const double step = StepRadians(stepDegrees);
  if (IsCircle()) {
    const int m = StepCount(2 * kPi, step);
    const T2DPoint c = CircleCentre();
    const double r = std::fabs(m_items[0].bulge);
    for (int k = 0; k < m; ++k) {
      const double phi = 2 * kPi * k / m;
      out.Add(c + T2DPoint(r * std::cos(phi), r * std::sin(phi)));
    }
    return 1;
  }
  out.Add(m_items[0].Point());
  const int edges = IsClosed() ? n : n - 1;
  for (int e = 0; e < edges; ++e) {
    // Edge n - 1 is walked only in a closed contour and ends at vertex 0, which is already in out;
    // a straight one therefore adds nothing.
    const bool closing = e == n - 1;
    const T2DPoint p = m_items[e].Point();
    const T2DPoint q = m_items[(e + 1) % n].Point();
    const double b = m_items[e].bulge;
    if (b == 0.0) {
      if (!closing)
        out.Add(q);
      continue;
    }
    T2DPoint c;
    double a0, a1;
    if (!ArcCentreThroughPoints(p, BulgeMidpoint(p, q, b), q, c) ||
        !ArcAngles(p - c, q - c, b > 0, &a0, &a1)) {
      if (!closing)
        out.Add(q);
      continue;
    }
    const double span = a1 - a0;
    const int m = StepCount(span, step);
    const double r = (q - c).Length();
    // Only inner points are computed; q is then added as stored, free of rounding. A quarter arc
    // at 15 degrees has m = 6, thus five inner points and q.
    for (int k = 1; k < m; ++k) {
      const double phi = b > 0 ? a0 + span * k / m : a1 - span * k / m;
      out.Add(c + T2DPoint(r * std::cos(phi), r * std::sin(phi)));
    }
    out.Add(q);
  }
  return 1;
}

int TExPolygon2D::OffsetContour(TExPolygon2D& out, double d, const double* perEdge) const
{
  if (IsCircle()) {
    // Positive d shrinks a counterclockwise circle: bulge 5 with d = 2 gives radius 3. If no
    // positive radius remains, out stays untouched. perEdge plays no part here.
    const double r = m_items[0].bulge - d;
    if (r <= 0)
      return 0;
    return BuildCircleContour(CircleCentre(), r, out, false);
  }
  if (!IsStraight())
    return out.IsEmpty() ? 0 : 1;
  // All edges are straight here, so the step of 15 has no effect and Discretize merely copies
  // vertices. The result is built aside, so out may be this very contour and keeps its content
  // when the offset fails.
  TPolygon2D points;
  Discretize(points, 15);
  TPolygon2D offset;
  if (!OffsetPolyline(points, offset, IsClosed(), d, perEdge))
    return 0;
  TExPolygon2D result;
  result.CopyConstruct(offset);
  out.Assign(result);
  return 1;
}

int TExPolygon2D::AddArcTo(double r, const T2DPoint& p)
{
  if (m_items.empty())
    return 0;
  const T2DPoint last = m_items.back().Point();
  const double h = (p - last).Length() / 2;
  // No arc joins a point to itself, nor spans a chord longer than its diameter.
  if (h == 0.0 || std::fabs(r) < h - kCoincidence)
    return 0;
  // The arc's height over half its chord is the bulge. From (1,0) to (0,1) with r = 1, h is 0.7071
  // and the height 0.2929, so the bulge is 0.4142. The max guards the root when |r| falls short of
  // h within the tolerance.
  const double sagitta = std::fabs(r) - std::sqrt(std::max(0.0, r * r - h * h));
  m_items.back().bulge = sagitta * Sign(r) / h;
  // The bulge sits on the vertex where the edge starts, so the closing arc is complete already;
  // another vertex here would add an edge of no length.
  if ((p - m_items[0].Point()).Length() < kCoincidence)
    return 1;
  m_items.emplace_back(p, 0.0);
  return 1;
}

// Adds up whole edges until one holds p, so a shared vertex is found on the earlier edge. On a
// counterclockwise square of side 10 from (0,0), the point (10,4) gives 10 + 4 on edge 1.
int TExPolygon2D::GetAbscissaAtPoint(const T2DPoint& p, double& length, int& edge) const
{
  const int n = GetSize();
  const int edges = IsCircle() ? 1 : n;
  length = 0.0;
  TArcRecord arc;
  for (int e = 0; e < edges; ++e) {
    const T2DPoint a = m_items[e].Point();
    const T2DPoint b = m_items[(e + 1) % n].Point();
    if (!GetArcRecord(e, arc)) {
      if (IsPointOnSegment2D(a, b, p, kCoincidence)) {
        length += (p - a).Length();
        edge = e;
        return 1;
      }
      length += (b - a).Length();
      continue;
    }
    // The full circle's direction lies in the sign of its radius.
    const double r = std::fabs(arc.radius);
    const double lo = std::min(arc.a0, arc.a1);
    const double hi = std::max(arc.a0, arc.a1);
    const bool ccw = arc.direction == 1 && arc.radius >= 0;
    double phi;
    if (NormalizeArcAngles(arc.centre, r, lo, hi, p, true, &phi)) {
      // The length counts from the start vertex, which lies at lo going counterclockwise and at hi
      // going clockwise. With r = 2, a range of 0 to 90 degrees and p at 30, that is 2 * pi/6 or 2
      // * pi/3.
      length += ccw ? r * (phi - lo) : r * (hi - phi);
      edge = e;
      return 1;
    }
    length += r * (hi - lo);
  }
  edge = -1;
  return 0;
}

void TExPolygon2D::GetTangent(T2DPoint& out, int a, bool outgoing) const
{
  out = {0.0, 0.0};
  const int n = GetSize();
  if (a < 0 || a >= n || n <= 1)
    return;
  int last = n - 1;
  if ((m_items[n - 1].Point() - m_items[0].Point()).GetSquaredLength() < Geom::kSameSquared)
    last = n - 2;
  // An open contour has no edge before its first vertex nor after its last:
  // there the one edge it has gives the tangent.
  if (!IsClosed()) {
    if (outgoing && a >= n - 1) {
      a = n - 1;
      outgoing = false;
    } else if (!outgoing && a == 0) {
      outgoing = true;
    }
  }
  // An edge is named by its start vertex: outgoing uses a itself, incoming the vertex before it,
  // wrapping from 0 to last. A repeated end vertex lies past last and leaves by edge 0.
  int e;
  if (outgoing)
    e = a > last ? 0 : a;
  else
    e = a == 0 ? last : a - 1;
  const int next = e == last ? 0 : e + 1;
  const T2DPoint from = m_items[e].Point();
  const T2DPoint to = m_items[next].Point();
  TArcRecord arc;
  if (m_items[e].bulge != 0.0 && !IsCircle() && GetArcRecord(e, arc)) {
    const T2DPoint radial = (outgoing ? from : to) - arc.centre;
    const T2DPoint t = arc.direction == 1 ? T2DPoint(-radial.y, radial.x) : T2DPoint(radial.y, -radial.x);
    out = Unit(t, 0.0);
    return;
  }
  out = Unit(to - from, Geom::kZeroLength);
}

void TExPolygon2D::Draw(IDoubleDC& dc) const
{
  const int n = GetSize();
  if (IsCircle()) {
    dc.DrawCircle(CircleCentre(), std::fabs(m_items[0].bulge), false);
    return;
  }
  const int edges = IsClosed() ? n : n - 1;
  for (int e = 0; e < edges; ++e) {
    const TEx2DPoint& a = m_items[e];
    const TEx2DPoint& b = m_items[(e + 1) % n];
    if (a.IsDirection() && b.IsDirection())
      continue;
    if (a.bulge != 0.0) {
      DrawArcThroughPoints(dc, a.Point(), BulgeMidpoint(a.Point(), b.Point(), a.bulge), b.Point(),
                           a.bulge > 0);
    } else if (a.IsDirection()) {
      // With one end at infinity, its x and y serve as an offset from the finite end.
      dc.DrawScreenAligned(b.Point(), b.Point() + a.Point(), false);
    } else if (b.IsDirection()) {
      dc.DrawScreenAligned(a.Point(), a.Point() + b.Point(), false);
    } else {
      dc.DrawLine(a.Point(), b.Point());
    }
  }
}

void TExPolygon2D::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar << static_cast<std::int32_t>(m_items.size());
    for (const TEx2DPoint& v : m_items)
      ar << v.x << v.y << v.bulge;
    ar << static_cast<std::int16_t>(m_flags);
    return;
  }
  std::int32_t n;
  ar >> n;
  // Each vertex takes three doubles; its own flags are not stored and read back as 0. The count is
  // checked before the vector is sized by it.
  ar.CheckCount(n, 3 * sizeof(double));
  std::vector<TEx2DPoint> vertices(n);
  for (TEx2DPoint& v : vertices)
    ar >> v.x >> v.y >> v.bulge;
  std::uint16_t flags;
  ar >> flags;
  m_items.swap(vertices);
  m_flags = flags;
}

int BuildCircleContour(const T2DPoint& centre, double r, TExPolygon2D& out, bool asArcs)
{
  out.RemoveAll();
  if (r <= 0)
    return 0;
  const T2DPoint east(centre.x + r, centre.y);
  if (asArcs) {
    // Each half circle has a chord of 2r, so AddArcTo sets bulge 1 both times; the second one
    // reaches east, the first vertex, and adds no third.
    out.Add(TEx2DPoint(east, 0.0));
    out.AddArcTo(r, {centre.x - r, centre.y});
    out.AddArcTo(r, east);
    // A reused contour may have been open, and without this flag the second half would not count
    // as an edge.
    out.m_flags |= TExPolygon2D::kClosed;
  } else {
    out.Add(TEx2DPoint(east, r));
    out.Add(TEx2DPoint(east, r));
  }
  return 1;
}

// -------------------------------------------------------- TExArrayPolygon2D

TExPolygon2D* TExArrayPolygon2D::GetAt(int i) const
{
  if (i < 0 || i >= GetSize())
    throw std::invalid_argument("contour index out of range");
  return m_contours[i].get();
}

int TExArrayPolygon2D::Add(std::unique_ptr<TExPolygon2D> contour)
{
  m_contours.push_back(std::move(contour));
  return GetSize() - 1;
}

void TExArrayPolygon2D::ConstructCopy(const TPolygon2D& polygon)
{
  RemoveAll();
  auto c = std::make_unique<TExPolygon2D>();
  c->CopyConstruct(polygon);
  Add(std::move(c));
}

void TExArrayPolygon2D::ConstructFromContours(const TPolygonArray& polygons)
{
  RemoveAll();
  for (const auto& p : polygons) {
    std::unique_ptr<TExPolygon2D> c;
    if (p) {
      c = std::make_unique<TExPolygon2D>();
      c->CopyConstruct(*p);
    }
    Add(std::move(c));
  }
}

void TExArrayPolygon2D::ConstructFromContour(const TExPolygon2D& contour)
{
  // contour must not be owned by this set, since RemoveAll destroys the entries before the copy is
  // made.
  RemoveAll();
  Add(std::make_unique<TExPolygon2D>(contour));
}

void TExArrayPolygon2D::Assign(const TExArrayPolygon2D& other)
{
  // Without this test, assigning a set to itself would destroy the source before copying it.
  if (&other == this)
    return;
  RemoveAll();
  for (const auto& c : other.m_contours)
    Add(c ? std::make_unique<TExPolygon2D>(*c) : nullptr);
}

int TExArrayPolygon2D::GetVertexCount() const
{
  int count = 0;
  for (const auto& c : m_contours)
    if (c)
      count += c->IsCircle() ? 1 : c->GetSize();
  return count;
}

void TExArrayPolygon2D::Draw(IDoubleDC& dc) const
{
  for (const auto& c : m_contours)
    if (c)
      c->Draw(dc);
}

int TExArrayPolygon2D::GetAbscissaAtPoint(const T2DPoint& p, double& length, int& contour, int& edge) const
{
  for (int i = 0; i < GetSize(); ++i) {
    // The search restarts length at 0 for each contour, so the result is measured along the found
    // contour alone; the first one holding p wins.
    if (m_contours[i] && m_contours[i]->GetAbscissaAtPoint(p, length, edge)) {
      contour = i;
      return 1;
    }
  }
  return 0;
}

void TExArrayPolygon2D::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar << static_cast<std::int32_t>(m_contours.size());
    for (const auto& c : m_contours) {
      ar << static_cast<std::uint8_t>(c ? 1 : 0);
      if (c)
        c->Serialize(ar);
    }
    return;
  }
  std::int32_t n;
  ar >> n;
  ar.CheckCount(n, 1);
  // Read into a new set, so that a failed read leaves this one as it was.
  std::vector<std::unique_ptr<TExPolygon2D>> contours(n);
  for (auto& c : contours) {
    std::uint8_t present;
    ar >> present;
    if (!present)
      continue;
    c = std::make_unique<TExPolygon2D>();
    c->Serialize(ar);
  }
  m_contours.swap(contours);
}

int BuildRingContours(const T2DPoint& centre, double a, double w, TExArrayPolygon2D& out)
{
  out.RemoveAll();
  if (std::fabs(a) < w)
    return 0;
  auto outer = std::make_unique<TExPolygon2D>();
  if (!BuildCircleContour(centre, a, *outer, false))
    return 0;
  out.Add(std::move(outer));
  auto inner = std::make_unique<TExPolygon2D>();
  const T2DPoint east(centre.x + (a - w), centre.y);
  // The negative bulge makes the inner circle clockwise, opposite to the outer one: a = 10 and w =
  // 2 give bulge -8 and a vertex 8 to the right of the centre.
  inner->Add(TEx2DPoint(east, -(a - w)));
  inner->Add(TEx2DPoint(east, -(a - w)));
  out.Add(std::move(inner));
  return 1;
}
