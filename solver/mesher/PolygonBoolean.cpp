#include "solver/mesher/PolygonBoolean.h"

#include "solver/mesher/PlanePointIndex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

namespace Tarq {

namespace {

struct Side {
  int from, to;
  bool ofLoop; // else of the surface
};

// Points closer than the tolerance are one point.
class PointSet {
public:
  explicit PointSet(double tolerance) : m_index(tolerance) {}
  int Find(const TPlanePoint& p)
  {
    const int found = m_index.Find(p);
    if (found >= 0)
      return found;
    points.push_back(p);
    m_index.Add(p, static_cast<int>(points.size()) - 1);
    return static_cast<int>(points.size()) - 1;
  }
  std::vector<TPlanePoint> points;

private:
  PlanePointIndex m_index;
};

// The sides of a set of loops in a uniform grid of cells over their box, so
// that the sides near a segment, and those a ray from a point crosses, are
// found without a walk through all of them. A side whose box spans many
// cells is kept apart and always visited.
class SideGrid {
public:
  // tolerance: the distance within which a point is on a side.
  SideGrid(const std::vector<TPlaneLoop>& loops, double tolerance) : m_tolerance(tolerance)
  {
    double x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    m_x0 = m_y0 = HUGE_VAL;
    for (const TPlaneLoop& l : loops)
      for (size_t i = 0; i < l.size(); ++i) {
        m_sides.push_back({l[i], l[(i + 1) % l.size()]});
        m_x0 = std::min(m_x0, l[i].x), m_y0 = std::min(m_y0, l[i].y);
        x1 = std::max(x1, l[i].x), y1 = std::max(y1, l[i].y);
      }
    m_mark.assign(m_sides.size(), 0);
    if (m_sides.empty() || !std::isfinite(m_x0 + m_y0 + x1 + y1)) {
      // Nothing to place: every side is visited.
      for (size_t s = 0; s < m_sides.size(); ++s)
        m_long.push_back(static_cast<int>(s));
      m_x0 = m_y0 = 0;
      return;
    }
    m_n = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(m_sides.size()))));
    m_w = x1 > m_x0 ? (x1 - m_x0) / m_n : 1.0;
    m_h = y1 > m_y0 ? (y1 - m_y0) / m_n : 1.0;
    m_cells.resize(static_cast<size_t>(m_n) * m_n);
    for (size_t s = 0; s < m_sides.size(); ++s) {
      const auto [i0, i1, j0, j1] = CellRange(m_sides[s].a, m_sides[s].b);
      if ((i1 - i0 + 1) * (j1 - j0 + 1) > 4 * m_n) {
        m_long.push_back(static_cast<int>(s));
        continue;
      }
      for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i)
          m_cells[static_cast<size_t>(j) * m_n + i].push_back(static_cast<int>(s));
    }
  }

  // visit (a, b) once for every side whose cells meet the box of p and q.
  template <class Visit> void ForSidesNear(const TPlanePoint& p, const TPlanePoint& q, Visit&& visit)
  {
    NextStamp();
    auto once = [&](int s) {
      if (m_mark[s] != m_stamp) {
        m_mark[s] = m_stamp;
        visit(m_sides[s].a, m_sides[s].b);
      }
    };
    for (int s : m_long)
      once(s);
    if (m_cells.empty())
      return;
    const auto [i0, i1, j0, j1] = CellRange(p, q);
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i)
        for (int s : m_cells[static_cast<size_t>(j) * m_n + i])
          once(s);
  }

  // 2 on a side; else 1 where the loops wind an odd number of times around
  // p (inside an odd number of them, for loops that do not cross), 0 where
  // even: the sides a ray from p towards +x crosses, each counted once.
  int Classify(const TPlanePoint& p)
  {
    int winding = 0;
    bool on = false;
    auto count = [&](const TPlanePoint& u, const TPlanePoint& v) {
      if (on || OnSide(u, v, p)) {
        on = true;
        return;
      }
      if ((u.y >= p.y) == (v.y >= p.y))
        return;
      const double side = Orient2D(u, v, p);
      winding += v.y > u.y && side > 0 ? 1 : v.y < u.y && side < 0 ? -1 : 0;
    };
    ForSidesNear(p, {std::max(p.x, m_x0 + m_n * m_w), p.y}, count);
    return on ? 2 : std::abs(winding) % 2;
  }

private:
  // Within the tolerance of the side: a test of distance, as the points
  // compared are rounded crossings (the general predicate's angular
  // tolerance would take the tips of fine polygons for sides).
  bool OnSide(const TPlanePoint& u, const TPlanePoint& v, const TPlanePoint& p) const
  {
    const double dx = v.x - u.x, dy = v.y - u.y, length2 = dx * dx + dy * dy;
    const double t = ((p.x - u.x) * dx + (p.y - u.y) * dy) / length2;
    if (!(length2 > 0.0))
      return std::hypot(p.x - u.x, p.y - u.y) <= m_tolerance;
    const double along = t < 0 ? 0 : t > 1 ? 1 : t;
    return std::hypot(u.x + along * dx - p.x, u.y + along * dy - p.y) <= m_tolerance;
  }

  struct Segment {
    TPlanePoint a, b;
  };

  std::array<int, 4> CellRange(const TPlanePoint& p, const TPlanePoint& q) const
  {
    auto cell = [&](double v, double origin, double size) {
      const double c = std::floor((v - origin) / size);
      return !(c >= 0) ? 0 : c >= m_n ? m_n - 1 : static_cast<int>(c);
    };
    return {cell(std::min(p.x, q.x), m_x0, m_w), cell(std::max(p.x, q.x), m_x0, m_w),
            cell(std::min(p.y, q.y), m_y0, m_h), cell(std::max(p.y, q.y), m_y0, m_h)};
  }

  void NextStamp()
  {
    if (++m_stamp == 0) {
      std::fill(m_mark.begin(), m_mark.end(), 0);
      m_stamp = 1;
    }
  }

  std::vector<Segment> m_sides;
  std::vector<std::vector<int>> m_cells; // side numbers per cell, row by row
  std::vector<int> m_long;
  std::vector<unsigned> m_mark;
  unsigned m_stamp = 0;
  double m_tolerance;
  double m_x0 = 0, m_y0 = 0, m_w = 1, m_h = 1;
  int m_n = 0;
};

// Distance of r from the line through p and q.
double LineDistance(const TPlanePoint& p, const TPlanePoint& q, const TPlanePoint& r)
{
  const double ex = q.x - p.x, ey = q.y - p.y, length = std::hypot(ex, ey);
  if (!(length > 0.0))
    return std::hypot(r.x - p.x, r.y - p.y);
  return std::fabs(ex * (r.y - p.y) - ey * (r.x - p.x)) / length;
}

// The sides of the loops, each split where a side of the other set meets it,
// and where a corner of the other set lies within the tolerance: a rounded
// crossing a hair beside a side is on it, as the classification takes it.
// Two sides within the tolerance of one line run along each other: split at
// their corners only, as the crossing of nearly parallel lines is computed
// differently from each side, and the two pieces would no longer meet.
void SplitSides(const std::vector<TPlaneLoop>& loops, SideGrid& others, double tolerance, bool ofLoop,
                PointSet& set, std::vector<Side>& sides)
{
  for (const TPlaneLoop& l : loops)
    for (size_t i = 0; i < l.size(); ++i) {
      const TPlanePoint& a = l[i];
      const TPlanePoint& b = l[(i + 1) % l.size()];
      const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
      std::vector<double> cuts{0.0, 1.0};
      auto cutAtCorner = [&](const TPlanePoint& c) {
        const double t = ((c.x - a.x) * dx + (c.y - a.y) * dy) / length2;
        if (t > 0 && t < 1 && std::hypot(a.x + t * dx - c.x, a.y + t * dy - c.y) <= tolerance)
          cuts.push_back(t);
      };
      const TPlanePoint low{std::min(a.x, b.x) - tolerance, std::min(a.y, b.y) - tolerance};
      const TPlanePoint high{std::max(a.x, b.x) + tolerance, std::max(a.y, b.y) + tolerance};
      others.ForSidesNear(low, high, [&](const TPlanePoint& c, const TPlanePoint& d) {
        cutAtCorner(c);
        cutAtCorner(d);
        if ((LineDistance(a, b, c) <= tolerance && LineDistance(a, b, d) <= tolerance) ||
            (LineDistance(c, d, a) <= tolerance && LineDistance(c, d, b) <= tolerance))
          return;
        TPlanePoint p1, p2;
        const int meet = SegmentIntersection(a, b, c, d, &p1, &p2);
        if (meet == 0)
          return;
        cuts.push_back(((p1.x - a.x) * dx + (p1.y - a.y) * dy) / length2);
        if (meet == 16)
          cuts.push_back(((p2.x - a.x) * dx + (p2.y - a.y) * dy) / length2);
      });
      std::sort(cuts.begin(), cuts.end());
      int previous = set.Find(a);
      for (double t : cuts) {
        const int next = t >= 1.0 ? set.Find(b) : set.Find({a.x + t * dx, a.y + t * dy});
        if (next != previous)
          sides.push_back({previous, next, ofLoop});
        previous = next;
      }
    }
}

// Points in the middle of a straight side go, unless another ring (or the
// ring again) passes there: where loops touch, both keep the point.
void DropStraightPoints(std::vector<int>& loop, const std::vector<TPlanePoint>& pts, const std::vector<int>& uses)
{
  bool changed = true;
  while (changed && loop.size() >= 3) {
    changed = false;
    for (size_t i = 0; i < loop.size() && loop.size() >= 3; ++i) {
      const size_t n = loop.size();
      if (uses[loop[i]] == 1 && Orient2D(pts[loop[(i + n - 1) % n]], pts[loop[i]], pts[loop[(i + 1) % n]]) == 0.0) {
        loop.erase(loop.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
        break;
      }
    }
  }
}

// A chain that passes a point twice (outlines or holes touching at a
// corner) is cut there into rings that each pass it once: a loop touching
// itself is no boundary the mesher can take, and the pieces keep its turn.
std::vector<std::vector<int>> SimpleRings(const std::vector<int>& chain)
{
  std::vector<std::vector<int>> rings;
  std::vector<int> open;
  std::map<int, size_t> at; // point -> its place in open
  auto emit = [&](size_t from) {
    for (size_t k = from + 1; k < open.size(); ++k)
      at.erase(open[k]);
    rings.emplace_back(open.begin() + static_cast<std::ptrdiff_t>(from), open.end());
    open.resize(from + 1);
  };
  for (int p : chain) {
    auto seen = at.find(p);
    if (seen != at.end()) {
      emit(seen->second);
      continue;
    }
    at[p] = open.size();
    open.push_back(p);
  }
  if (!open.empty())
    emit(0);
  return rings;
}

} // namespace

bool CombineWithLoop(const std::vector<TPlaneLoop>& surface, const TPlaneLoop& loop, std::vector<TPlaneLoop>& out)
{
  double extent = 0;
  for (const TPlaneLoop& l : surface)
    for (const TPlanePoint& p : l)
      extent = std::max({extent, std::fabs(p.x), std::fabs(p.y)});
  for (const TPlanePoint& p : loop)
    extent = std::max({extent, std::fabs(p.x), std::fabs(p.y)});
  const double tolerance = 1e-12 * std::max(extent, 1.0);
  PointSet set(tolerance);
  std::vector<Side> sides;
  SideGrid surfaceGrid(surface, tolerance), loopGrid({loop}, tolerance);
  SplitSides(surface, loopGrid, tolerance, false, set, sides);
  SplitSides({loop}, surfaceGrid, tolerance, true, set, sides);
  const std::vector<TPlanePoint>& pts = set.points;
  std::map<std::pair<int, int>, int> loopSides;
  for (size_t i = 0; i < sides.size(); ++i)
    if (sides[i].ofLoop)
      loopSides[{sides[i].from, sides[i].to}] = static_cast<int>(i);
  const bool unite = SignedArea(loop) > 0;
  std::vector<bool> keep(sides.size(), false), decided(sides.size(), false);
  for (size_t i = 0; i < sides.size(); ++i) {
    if (decided[i])
      continue;
    const Side& s = sides[i];
    const TPlanePoint mid{(pts[s.from].x + pts[s.to].x) * 0.5, (pts[s.from].y + pts[s.to].y) * 0.5};
    if (!s.ofLoop) {
      const int c = loopGrid.Classify(mid);
      if (c == 2) {
        // Along the new loop: kept once where both areas lie on one side,
        // dropped where they lie on both.
        auto same = loopSides.find({s.from, s.to});
        auto opposite = loopSides.find({s.to, s.from});
        keep[i] = same != loopSides.end();
        if (same != loopSides.end())
          decided[same->second] = true;
        if (opposite != loopSides.end())
          decided[opposite->second] = true;
      } else {
        keep[i] = c == 0;
      }
    } else {
      const int c = surfaceGrid.Classify(mid);
      keep[i] = c != 2 && c == (unite ? 0 : 1);
    }
    decided[i] = true;
  }
  // Chains the kept sides, the area on their left; where several leave one
  // point, the sharpest left turn follows the area's own corner there, so
  // that pieces meeting at a point come out apart (as polygon libraries
  // give them). Turning straight back is the last choice.
  std::multimap<int, int> leaving;
  for (size_t i = 0; i < sides.size(); ++i)
    if (keep[i])
      leaving.emplace(sides[i].from, static_cast<int>(i));
  std::vector<bool> used(sides.size(), false);
  std::vector<std::vector<int>> rings;
  for (size_t first = 0; first < sides.size(); ++first) {
    if (!keep[first] || used[first])
      continue;
    std::vector<int> chain;
    int current = static_cast<int>(first);
    while (true) {
      used[current] = true;
      chain.push_back(sides[current].from);
      const int at = sides[current].to;
      if (at == sides[first].from)
        break;
      const TPlanePoint& a = pts[sides[current].from];
      const TPlanePoint& b = pts[at];
      int best = -1;
      double bestTurn = -10;
      auto range = leaving.equal_range(at);
      for (auto it = range.first; it != range.second; ++it) {
        if (used[it->second])
          continue;
        const TPlanePoint& c = pts[sides[it->second].to];
        const double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - b.x, vy = c.y - b.y;
        const double turn = sides[it->second].to == sides[current].from
                                ? -4.0
                                : std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
        if (turn > bestTurn) {
          bestTurn = turn;
          best = it->second;
        }
      }
      if (best < 0)
        return false;
      current = best;
    }
    for (std::vector<int>& ring : SimpleRings(chain))
      rings.push_back(std::move(ring));
  }
  std::vector<int> uses(pts.size(), 0);
  for (const std::vector<int>& ring : rings)
    for (int p : ring)
      ++uses[p];
  std::vector<TPlaneLoop> result;
  for (std::vector<int>& ring : rings) {
    DropStraightPoints(ring, pts, uses);
    TPlaneLoop corners;
    for (int p : ring)
      corners.push_back(pts[p]);
    if (corners.size() >= 3 && SignedArea(corners) != 0.0)
      result.push_back(std::move(corners));
  }
  // Where rounded crossings left sides on the wrong side of the other set
  // (features far below the tolerance), the area shows it: refused rather
  // than a wrong surface.
  double before = 0, after = 0;
  for (const TPlaneLoop& l : surface)
    before += SignedArea(l);
  for (const TPlaneLoop& l : result)
    after += SignedArea(l);
  const double added = SignedArea(loop), slack = 1e-9 * (std::fabs(before) + std::fabs(added));
  const bool plausible = unite ? after >= std::max(before, added) - slack && after <= before + added + slack
                               : after <= before + slack && after >= before + added - slack;
  if (!plausible)
    return false;
  out = std::move(result);
  return true;
}

} // namespace Tarq
