#include "solver/mesher/PolygonBoolean.h"

#include <algorithm>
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
  explicit PointSet(double tolerance) : m_tolerance(tolerance) {}
  int Find(const TPlanePoint& p)
  {
    for (size_t i = 0; i < points.size(); ++i)
      if (std::fabs(points[i].x - p.x) <= m_tolerance && std::fabs(points[i].y - p.y) <= m_tolerance)
        return static_cast<int>(i);
    points.push_back(p);
    return static_cast<int>(points.size()) - 1;
  }
  std::vector<TPlanePoint> points;

private:
  double m_tolerance;
};

// The sides of the loops, each split where a side of the other set meets it.
void SplitSides(const std::vector<TPlaneLoop>& loops, const std::vector<TPlaneLoop>& others, bool ofLoop,
                PointSet& set, std::vector<Side>& sides)
{
  for (const TPlaneLoop& l : loops)
    for (size_t i = 0; i < l.size(); ++i) {
      const TPlanePoint& a = l[i];
      const TPlanePoint& b = l[(i + 1) % l.size()];
      const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
      std::vector<double> cuts{0.0, 1.0};
      for (const TPlaneLoop& o : others)
        for (size_t k = 0; k < o.size(); ++k) {
          TPlanePoint p1, p2;
          const int meet = SegmentIntersection(a, b, o[k], o[(k + 1) % o.size()], &p1, &p2);
          if (meet == 0)
            continue;
          cuts.push_back(((p1.x - a.x) * dx + (p1.y - a.y) * dy) / length2);
          if (meet == 16)
            cuts.push_back(((p2.x - a.x) * dx + (p2.y - a.y) * dy) / length2);
        }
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

// 1 inside the surface (an odd number of its loops around p), 2 on one of
// its loops, else 0.
int InSurface(const std::vector<TPlaneLoop>& surface, const TPlanePoint& p)
{
  int around = 0;
  for (const TPlaneLoop& l : surface) {
    const int c = PointInContour(l, p);
    if (c == 2)
      return 2;
    around += c;
  }
  return around % 2;
}

void DropStraightPoints(TPlaneLoop& loop)
{
  bool changed = true;
  while (changed && loop.size() >= 3) {
    changed = false;
    for (size_t i = 0; i < loop.size() && loop.size() >= 3; ++i) {
      const size_t n = loop.size();
      if (Orient2D(loop[(i + n - 1) % n], loop[i], loop[(i + 1) % n]) == 0.0) {
        loop.erase(loop.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
        break;
      }
    }
  }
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
  PointSet set(1e-12 * std::max(extent, 1.0));
  std::vector<Side> sides;
  SplitSides(surface, {loop}, false, set, sides);
  SplitSides({loop}, surface, true, set, sides);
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
      const int c = PointInContour(loop, mid);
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
      const int c = InSurface(surface, mid);
      keep[i] = c != 2 && c == (unite ? 0 : 1);
    }
    decided[i] = true;
  }
  // Chains the kept sides; where several leave one point, the sharpest
  // right turn keeps the loops apart.
  std::multimap<int, int> leaving;
  for (size_t i = 0; i < sides.size(); ++i)
    if (keep[i])
      leaving.emplace(sides[i].from, static_cast<int>(i));
  std::vector<bool> used(sides.size(), false);
  std::vector<TPlaneLoop> result;
  for (size_t first = 0; first < sides.size(); ++first) {
    if (!keep[first] || used[first])
      continue;
    TPlaneLoop chain;
    int current = static_cast<int>(first);
    while (true) {
      used[current] = true;
      chain.push_back(pts[sides[current].from]);
      const int at = sides[current].to;
      if (at == sides[first].from)
        break;
      const TPlanePoint& a = pts[sides[current].from];
      const TPlanePoint& b = pts[at];
      int best = -1;
      double bestTurn = 10;
      auto range = leaving.equal_range(at);
      for (auto it = range.first; it != range.second; ++it) {
        if (used[it->second])
          continue;
        const TPlanePoint& c = pts[sides[it->second].to];
        const double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - b.x, vy = c.y - b.y;
        const double turn = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
        if (turn < bestTurn) {
          bestTurn = turn;
          best = it->second;
        }
      }
      if (best < 0)
        return false;
      current = best;
    }
    DropStraightPoints(chain);
    if (chain.size() >= 3 && SignedArea(chain) != 0.0)
      result.push_back(std::move(chain));
  }
  out = std::move(result);
  return true;
}

} // namespace Tarq
