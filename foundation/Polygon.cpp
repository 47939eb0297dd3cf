/*
 * Computes area, bounds, containment and self-intersection of closed contours, and stores and
 * draws them. The edge tests treat the vertex array as a ring, so the edge from the last vertex to
 * the first takes part even when the first vertex is not repeated. PointInPolygon is the base:
 * PointInRegion combines its answers over solid and hole contours, and PolygonInsidePolygon asks
 * it about one vertex before comparing edges.
 */
#include "foundation/Polygon.h"

#include <algorithm>
#include <stdexcept>

#include "foundation/DoubleDCInterface.h"
#include "foundation/Intersections.h"
#include "platform/core/Archive.h"

void TPolygon2D::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar.WriteCount(m_items.size());
    for (const T2DPoint& p : m_items)
      ar << p.x << p.y;
    return;
  }
  const auto n = ar.ReadCount(sizeof(T2DPoint));
  // The points go into a local vector that is swapped in last, so an exception in mid-read leaves
  // the old vertices in place. m_solid is not stored.
  std::vector<T2DPoint> points(n);
  for (T2DPoint& p : points)
    ar >> p.x >> p.y;
  m_items.swap(points);
}

double PolygonSignedArea(const T2DPointArray& p)
{
  const auto& v = p.Items();
  const size_t n = v.size();
  double sum = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const T2DPoint& a = v[i];
    // The square (0,0), (1,0), (1,1), (0,1) gives the terms 0, 1, 1, 0 and so the area 1; walked
    // the other way it gives -1.
    const T2DPoint& b = v[i + 1 == n ? 0 : i + 1];
    sum += a.x * b.y - a.y * b.x;
  }
  return sum / 2;
}

void ReversePolygon(T2DPointArray& p)
{
  std::reverse(p.begin(), p.end());
}

void ReversePoint3DArray(T3DPointArray& points)
{
  std::reverse(points.begin(), points.end());
}

void GetPolygonBounds(T2DRect& out, const T2DPointArray& p)
{
  out.SetEmpty();
  for (const T2DPoint& v : p)
    out.Union(T2DRect{v, v});
}

void GetPolygonsBounds(T2DRect& out, const TPolygonArray& contours)
{
  out.SetEmpty();
  for (const auto& c : contours) {
    if (!c)
      continue;
    T2DRect r;
    GetPolygonBounds(r, *c);
    out.Union(r);
  }
}

int PointInPolygon(const T2DPointArray& p, const T2DPoint& q)
{
  const auto& v = p.Items();
  const size_t n = v.size();
  if (n == 0)
    return POINT_OUTSIDE;
  const T3DPoint q3(q.x, q.y, 0);
  // On an edge: the closing edge first, then the others in order.
  for (size_t i = 0; i < n; ++i) {
    const T2DPoint& a = v[i == 0 ? n - 1 : i - 1];
    const T2DPoint& b = v[i];
    if (IsPointOnSegment3D({a.x, a.y, 0}, {b.x, b.y, 0}, q3, Geom::kCoincidence))
      return POINT_ON_EDGE;
  }
  // Signed crossings of the horizontal ray to the right of q.
  int winding = 0;
  for (size_t i = 0; i < n; ++i) {
    const T2DPoint& w = v[i];
    const T2DPoint& u = v[i == 0 ? n - 1 : i - 1];
    // An end level with q counts as above it, so a vertex exactly on the ray is not counted once
    // for each of its two edges when the contour passes through. Horizontal edges drop out here
    // too, which keeps u.y - w.y below from being zero.
    if ((q.y <= u.y) == (w.y >= q.y))
      continue;
    const bool ux = u.x >= q.x;
    const bool wx = w.x >= q.x;
    bool counts;
    if (ux != wx)
      counts = w.x - (u.x - w.x) * (w.y - q.y) / (u.y - w.y) >= q.x;
    else
      counts = ux;
    if (counts)
      winding += u.y < q.y ? 1 : -1;
  }
  return winding != 0 ? POINT_INSIDE : POINT_OUTSIDE;
}

bool PointInRegion(const TPolygonArray& contours, const T2DPoint& q)
{
  if (contours.empty() || !contours[0])
    throw std::invalid_argument("PointInRegion of a region without contours");
  // The first contour counts as solid whatever its m_solid says. The others apply in array order,
  // so a solid contour listed after a hole can bring points of that hole back in.
  bool inside = PointInPolygon(*contours[0], q) != POINT_OUTSIDE;
  for (size_t i = 1; i < contours.size(); ++i) {
    const TPolygon2D* c = contours[i].get();
    if (!c)
      continue;
    const bool in = PointInPolygon(*c, q) != POINT_OUTSIDE;
    if (c->m_solid)
      inside = inside || in;
    else
      inside = inside && !in;
  }
  return inside;
}

namespace {
// Vertex count without a closing repeat of the first vertex.
int DistinctCount(const T2DPointArray& p)
{
  int n = p.GetSize();
  // With the repeat counted, a closed square would have n = 5, and its edges 3 and 0, which meet
  // at the first vertex, would be compared as if they were not neighbours.
  if (n > 1 && (p[n - 1] - p[0]).GetSquaredLength() < Geom::kSameSquared)
    --n;
  return n;
}
} // namespace

bool IsPolygonSelfIntersecting(const T2DPointArray& p)
{
  const int n = DistinctCount(p);
  const auto& v = p.Items();
  // Neighbouring edges share a vertex, so the partner starts two edges on. A triangle has no pair
  // left to compare and is never self-intersecting.
  for (int a = 0; a + 2 < n; ++a)
    for (int i = a + 2; i < n; ++i) {
      if (a == 0 && i == n - 1)
        continue; // they share the closing vertex
      if (IntersectSegments2D(v[a], v[a + 1], v[i], v[(i + 1) % n], nullptr, nullptr) != 0)
        return true;
    }
  return false;
}

bool PolygonInsidePolygon(const T2DPointArray& outer, const T2DPointArray& inner)
{
  if (inner.IsEmpty() || outer.IsEmpty() || PointInPolygon(outer, inner[0]) == POINT_OUTSIDE)
    return false;
  T2DRect ro, ri;
  GetPolygonBounds(ro, outer);
  GetPolygonBounds(ri, inner);
  if (!ro.Contains(ri))
    return false;
  const auto& a = outer.Items();
  const auto& b = inner.Items();
  // With one inner vertex known to be inside, the inner contour could only get out by crossing an
  // outer edge, so finding no intersection settles it for all vertices.
  for (size_t i = 0; i < b.size(); ++i)
    for (size_t j = 0; j < a.size(); ++j)
      if (IntersectSegments2D(b[i], b[(i + 1) % b.size()], a[j], a[(j + 1) % a.size()], nullptr, nullptr) !=
          0)
        return false;
  return true;
}

void DrawFilledPolygons(IDoubleDC& dc, const TPolygonArray& contours, bool outlineOnly)
{
  if (outlineOnly) {
    for (const auto& c : contours)
      if (c)
        dc.DrawPolylineArray2D(c->Items(), true);
    return;
  }
  if (contours.size() == 1) {
    if (contours[0])
      dc.FillPolyPolygon(contours[0]->Items());
    return;
  }
  std::vector<T2DPoint> points;
  std::vector<int> counts;
  for (const auto& c : contours) {
    if (!c)
      continue;
    points.insert(points.end(), c->begin(), c->end());
    counts.push_back(c->GetSize());
  }
  dc.FillPolyPolygons(points, counts);
}
