/*
 * Fills polygons with parallel line segments and draws them. Build measures the bounding box along
 * the hatch direction (u) and across it (v), moves a line over it in steps of the spacing, sorts
 * its crossings with the polygon edges and keeps the stretches between pairs of them. The segments
 * stay in m_segments until the next Build, and Draw only reads them.
 */
#include "graphics/HatchLines.h"

#include <algorithm>
#include <cmath>

#include "foundation/Intersections.h"
#include "graphics/Clipping.h"
#include "graphics/DoubleDC.h"

namespace {

constexpr size_t kMaxCrossings = 40;

struct Crossing {
  T2DPoint p;
  double distance;
};

} // namespace

THatchLines::THatchLines(const std::vector<std::vector<T2DPoint>>& polygons, const T2DPoint& direction,
                         double spacing, double inset, const T2DPoint* origin)
{
  Build(polygons, direction, spacing, inset, origin);
}

int THatchLines::Build(const std::vector<std::vector<T2DPoint>>& polygons, const T2DPoint& direction,
                       double spacing, double inset, const T2DPoint* origin)
{
  m_segments.clear();
  m_segments.reserve(20);
  if (polygons.empty() || polygons.front().empty())
    return 0;
  // A spacing that is not positive would never leave the first line.
  if (!(spacing > 0.0))
    return 0;
  T2DRect box;
  box.SetEmpty();
  for (const auto& polygon : polygons)
    for (const T2DPoint& p : polygon)
      box.Union(T2DRect(p.x, p.y, p.x, p.y));

  const double len = direction.Length();
  const T2DPoint d = len > 1e-10 ? T2DPoint(direction.x / len, direction.y / len) : direction;
  const T2DPoint n(-d.y, d.x);
  auto dot = [](const T2DPoint& a, const T2DPoint& b) { return a.x * b.x + a.y * b.y; };

  double umin = 0, umax = 0, vmin = 0, vmax = 0;
  for (int i = 0; i < 4; ++i) {
    const T2DPoint c = box.GetCorner(i);
    const double u = dot(c, d), v = dot(c, n);
    if (i == 0 || u < umin)
      umin = u;
    if (i == 0 || u > umax)
      umax = u;
    if (i == 0 || v < vmin)
      vmin = v;
    if (i == 0 || v > vmax)
      vmax = v;
  }
  const double du = (umax - umin) * 5e-11, dv = (vmax - vmin) * 5e-11;
  umin -= du;
  umax += du;
  vmin -= dv;
  vmax += dv;

  // Offset of the first line from vmin, so that the lines fall in step with origin: vmin 0,
  // spacing 10 and an origin at v 23 give 3, hence lines at 3, 13 and 23. trunc keeps the sign, so
  // an origin at -23 gives -3 and a first line outside the box.
  double o = origin ? dot(*origin, n) - vmin : 0.0;
  o -= spacing * std::trunc(o / spacing);

  T2DPoint start(d.x * umin + n.x * (vmin + o), d.y * umin + n.y * (vmin + o));
  const double reach = (umax - umin) * 1.001;
  const T2DPoint vector(d.x * reach, d.y * reach);
  // With no origin, or one in step with vmin, the first line would run along the border of the
  // box, so it starts one spacing further in.
  if (std::fabs(o) < 1e-6)
    start = T2DPoint(start.x + n.x * spacing, start.y + n.y * spacing);
  const double lines = std::trunc((vmax - vmin - o) / spacing) + 1;

  std::vector<Crossing> crossings;
  for (double line = 0; line < lines; ++line) {
    crossings.clear();
    const T2DPoint end(start.x + vector.x, start.y + vector.y);
    auto store = [&](const T2DPoint& p) {
      if (!crossings.empty() && crossings.back().p.x == p.x && crossings.back().p.y == p.y)
        return true;
      // One crossing too many ends the whole Build with 0, while the segments of earlier lines
      // stay in m_segments.
      if (crossings.size() >= kMaxCrossings)
        return false;
      crossings.push_back({p, std::hypot(p.x - start.x, p.y - start.y)});
      return true;
    };
    for (const auto& polygon : polygons) {
      const size_t count = polygon.size();
      for (size_t i = 0; i < count; ++i) {
        T2DPoint a, b;
        const int code = IntersectSegments2D(start, end, polygon[i], polygon[(i + 1) % count], &a, &b);
        if (code == INTERSECT_NONE)
          continue;
        if (!store(a) || (code == INTERSECT_PARALLEL && !store(b)))
          return 0;
      }
    }
    std::sort(crossings.begin(), crossings.end(),
              [](const Crossing& x, const Crossing& y) { return x.distance < y.distance; });
    // Crossings of all polygons are paired together, so a polygon inside another stays open: outer
    // crossings at 0 and 30 and inner ones at 10 and 20 give 0 to 10 and 20 to 30.
    for (size_t i = 0; i + 1 < crossings.size();) {
      const T2DPoint& P = crossings[i].p;
      const T2DPoint& Q = crossings[i + 1].p;
      const double w = std::hypot(Q.x - P.x, Q.y - P.y);
      // Two crossings this close count as one: the first is dropped and the second is tried with
      // the next.
      if (w < 1e-6) {
        ++i;
        continue;
      }
      const T2DPoint u((Q.x - P.x) / w, (Q.y - P.y) / w);
      // The second member is a vector, not an end point: crossings at 0 and 10 with inset 1 store
      // start 1 and vector 8.
      m_segments.push_back({T2DPoint(P.x + inset * u.x, P.y + inset * u.y),
                            T2DPoint(Q.x - P.x - 2 * inset * u.x, Q.y - P.y - 2 * inset * u.y)});
      i += 2;
    }
    start = T2DPoint(start.x + spacing * n.x, start.y + spacing * n.y);
  }
  return 1;
}

void THatchLines::Draw(TDoubleDC* dc, const T2DRect* clip) const
{
  // Exchange files get the lines as a block of their own.
  if (!dc->IsWritingBlock() && dc->WriteInsert(this, clip))
    return;
  for (const T2DSegment& s : m_segments) {
    // Clipping works on these copies, so the stored segments stay whole for the next drawing.
    double x0 = s.start.x, y0 = s.start.y;
    double x1 = x0 + s.vector.x, y1 = y0 + s.vector.y;
    if (clip && !ClipSegmentToRect(x0, y0, x1, y1, *clip))
      continue;
    dc->DrawLine(T3DPoint(x0, y0, 0), T3DPoint(x1, y1, 0));
  }
}
