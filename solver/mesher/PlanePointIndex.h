// Points of the plane kept in (x, y) order, so that the points within a
// small tolerance of a given one are found in logarithmic time instead of
// by a walk through all of them.
#pragma once

#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "solver/mesher/PlanePredicates.h"

namespace Tarq {

class PlanePointIndex {
public:
  // tolerance: the largest difference in x and in y of points found.
  explicit PlanePointIndex(double tolerance) : m_tolerance(tolerance) {}

  // A point that is not finite is never found (its order is undefined).
  void Add(const TPlanePoint& p, int number)
  {
    if (std::isfinite(p.x) && std::isfinite(p.y))
      m_points.emplace(std::make_pair(p.x, p.y), number);
  }

  // The lowest number among the points within the tolerance of p that
  // `accept` (number, point) takes, or -1.
  template <class Accept> int Find(const TPlanePoint& p, Accept&& accept) const
  {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    int best = -1;
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      return best;
    auto it = m_points.lower_bound({p.x - m_tolerance, -kInf});
    // Within the tolerance the x values are few: each is visited once and
    // its y range found by a second search.
    while (it != m_points.end() && it->first.first <= p.x + m_tolerance) {
      const double x = it->first.first;
      for (auto jt = m_points.lower_bound({x, p.y - m_tolerance});
           jt != m_points.end() && jt->first.first == x && jt->first.second <= p.y + m_tolerance; ++jt) {
        const TPlanePoint q{jt->first.first, jt->first.second};
        if ((best < 0 || jt->second < best) && accept(jt->second, q))
          best = jt->second;
      }
      it = m_points.upper_bound({x, kInf});
    }
    return best;
  }

  int Find(const TPlanePoint& p) const
  {
    return Find(p, [](int, const TPlanePoint&) { return true; });
  }

private:
  double m_tolerance;
  std::multimap<std::pair<double, double>, int> m_points;
};

} // namespace Tarq
