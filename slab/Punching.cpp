#include "slab/Punching.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <unordered_map>

namespace {

// Andrew's monotone chain: the hull counter-clockwise, without collinear
// points.
std::vector<T2DPoint> ConvexHull(std::vector<T2DPoint> points)
{
  std::sort(points.begin(), points.end(),
            [](const T2DPoint& a, const T2DPoint& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  points.erase(std::unique(points.begin(), points.end(),
                           [](const T2DPoint& a, const T2DPoint& b) { return a.x == b.x && a.y == b.y; }),
               points.end());
  if (points.size() < 3)
    return points;
  const auto cross = [](const T2DPoint& o, const T2DPoint& a, const T2DPoint& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  std::vector<T2DPoint> hull(2 * points.size());
  size_t k = 0;
  for (const T2DPoint& p : points) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0)
      --k;
    hull[k++] = p;
  }
  for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
      --k;
    hull[k++] = points[i];
  }
  hull.resize(k - 1);
  return hull;
}

T2DRect ClampTo(const T2DRect& r, const T2DRect& slab)
{
  const auto clampX = [&](double x) { return std::clamp(x, slab.x1, slab.x2); };
  const auto clampY = [&](double y) { return std::clamp(y, slab.y1, slab.y2); };
  return T2DRect(clampX(r.x1), clampY(r.y1), clampX(r.x2), clampY(r.y2));
}

} // namespace

SOrvnControlPerimeter GetControlPerimeter(const std::vector<T2DRect>& areas, const T2DRect& slab,
                                          double distance)
{
  SOrvnControlPerimeter perimeter;
  if (areas.empty() || !(distance >= 0))
    return perimeter;
  T2DRect bounds = ClampTo(areas.front(), slab);
  for (const T2DRect& area : areas) {
    const T2DRect a = ClampTo(area, slab);
    bounds = T2DRect(std::min(bounds.x1, a.x1), std::min(bounds.y1, a.y1), std::max(bounds.x2, a.x2),
                     std::max(bounds.y2, a.y2));
  }
  // The free edges the whole perimeter would cross.
  const bool left = bounds.x1 - slab.x1 < distance, right = slab.x2 - bounds.x2 < distance;
  const bool bottom = bounds.y1 - slab.y1 < distance, top = slab.y2 - bounds.y2 < distance;
  if ((left || right) && (bottom || top))
    perimeter.Kind = EOrvnPerimeter::Corner;
  else if (left || right || bottom || top)
    perimeter.Kind = EOrvnPerimeter::Edge;
  else if (areas.size() == 1) {
    const T2DRect& a = areas.front();
    perimeter.Length = 2 * (a.GetWidth() + a.GetHeight()) + 2 * M_PI * distance;
    return perimeter;
  }

  // Each corner of the areas, and its feet on the free edges it faces: the
  // hull then reaches those edges along lines at right angles to them.
  std::vector<double> xs, ys;
  std::vector<T2DPoint> points;
  for (const T2DRect& area : areas) {
    const T2DRect a = ClampTo(area, slab);
    for (int i = 0; i < 4; ++i) {
      const T2DPoint c = a.GetCorner(i);
      xs.assign({c.x});
      ys.assign({c.y});
      if (left)
        xs.push_back(slab.x1);
      if (right)
        xs.push_back(slab.x2);
      if (bottom)
        ys.push_back(slab.y1);
      if (top)
        ys.push_back(slab.y2);
      for (double x : xs)
        for (double y : ys)
          points.push_back({x, y});
    }
  }
  const std::vector<T2DPoint> hull = ConvexHull(std::move(points));
  const auto onFreeEdge = [&](const T2DPoint& p) {
    return (left && p.x == slab.x1) || (right && p.x == slab.x2) || (bottom && p.y == slab.y1) ||
           (top && p.y == slab.y2);
  };
  const auto alongFreeEdge = [&](const T2DPoint& a, const T2DPoint& b) {
    return (left && a.x == slab.x1 && b.x == slab.x1) || (right && a.x == slab.x2 && b.x == slab.x2) ||
           (bottom && a.y == slab.y1 && b.y == slab.y1) || (top && a.y == slab.y2 && b.y == slab.y2);
  };
  const size_t n = hull.size();
  if (n < 3) {
    // Areas of no width: a segment, or a point, rounded.
    const double span = n == 2 ? std::hypot(hull[1].x - hull[0].x, hull[1].y - hull[0].y) : 0;
    perimeter.Length = 2 * span + 2 * M_PI * distance;
    return perimeter;
  }
  for (size_t i = 0; i < n; ++i) {
    const T2DPoint& prev = hull[(i + n - 1) % n];
    const T2DPoint& p = hull[i];
    const T2DPoint& next = hull[(i + 1) % n];
    // The straight sides, but those on a free edge.
    if (!alongFreeEdge(p, next))
      perimeter.Length += std::hypot(next.x - p.x, next.y - p.y);
    // The arcs round the corners, turning through the hull's exterior
    // angle; those at a free edge lie beyond it.
    if (!onFreeEdge(p)) {
      const double ax = p.x - prev.x, ay = p.y - prev.y, bx = next.x - p.x, by = next.y - p.y;
      perimeter.Length += distance * std::atan2(ax * by - ay * bx, ax * bx + ay * by);
    }
  }
  return perimeter;
}

std::vector<std::vector<size_t>> GroupOverlappingPerimeters(const std::vector<T2DRect>& areas,
                                                            double distance)
{
  const size_t n = areas.size();
  std::vector<size_t> parent(n);
  std::iota(parent.begin(), parent.end(), size_t(0));
  const auto find = [&parent](size_t i) {
    while (parent[i] != i)
      i = parent[i] = parent[parent[i]];
    return i;
  };
  // Perimeters overlap where the areas lie closer than twice the distance.
  const auto overlap = [&](const T2DRect& a, const T2DRect& b) {
    const double dx = std::max({a.x1 - b.x2, b.x1 - a.x2, 0.0});
    const double dy = std::max({a.y1 - b.y2, b.y1 - a.y2, 0.0});
    return dx * dx + dy * dy < 4 * distance * distance;
  };
  // Cells as wide as the largest area and both distances: only areas in
  // neighbouring cells can overlap.
  double cell = 0;
  for (const T2DRect& a : areas)
    cell = std::max({cell, a.GetWidth(), a.GetHeight()});
  cell += 2 * distance;
  if (n > 1 && cell > 0 && std::isfinite(cell)) {
    const auto key = [](std::int64_t i, std::int64_t j) { return (i << 32) ^ (j & 0xFFFFFFFF); };
    const auto cellOf = [cell](double v) { return std::int64_t(std::floor(v / cell)); };
    std::unordered_map<std::int64_t, std::vector<size_t>> cells;
    for (size_t i = 0; i < n; ++i) {
      const T2DPoint c = areas[i].GetCenter();
      const std::int64_t ci = cellOf(c.x), cj = cellOf(c.y);
      for (std::int64_t di = -1; di <= 1; ++di)
        for (std::int64_t dj = -1; dj <= 1; ++dj) {
          const auto it = cells.find(key(ci + di, cj + dj));
          if (it == cells.end())
            continue;
          for (size_t j : it->second)
            if (overlap(areas[i], areas[j]))
              parent[find(i)] = find(j);
        }
      cells[key(ci, cj)].push_back(i);
    }
  }
  std::vector<std::vector<size_t>> groups;
  std::vector<size_t> groupOf(n, n);
  for (size_t i = 0; i < n; ++i) {
    size_t& g = groupOf[find(i)];
    if (g == n) {
      g = groups.size();
      groups.emplace_back();
    }
    groups[g].push_back(i);
  }
  return groups;
}
