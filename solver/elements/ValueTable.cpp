/*
 * Looks up a value by scanning the pairs in order, holding the end values outside their range.
 */
#include "solver/elements/ValueTable.h"

#include <cstddef>

namespace Tarq {

double ValueTable::Interpolate(double x) const
{
  if (points.empty())
    return 0.0;
  if (x < points.front().first)
    return points.front().second;
  if (x > points.back().first)
    return points.back().second;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const auto& [x0, y0] = points[i];
    const auto& [x1, y1] = points[i + 1];
    // At a repeated x the earlier pair wins, and x1 - x0 is never zero here.
    if (x0 < x && x <= x1)
      return (x - x0) * ((y1 - y0) / (x1 - x0)) + y0;
    if (x0 == x)
      return y0;
  }
  return points.back().second;
}

} // namespace Tarq
