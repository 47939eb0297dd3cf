// A table of (x, y) pairs with linear interpolation: time, temperature,
// stress-strain and property-versus-temperature tables of the model.
#pragma once

#include <cmath>
#include <utility>
#include <vector>

namespace Tarq {

struct ValueTable {
  using Pair = std::pair<double, double>;

  ValueTable() = default;
  // A copy is not yet in any model: its id is -1.
  ValueTable(const ValueTable& other) : points(other.points), tag(other.tag) {}
  ValueTable& operator=(const ValueTable&) = default;

  void SetPoints(const std::vector<Pair>& pairs) { points = pairs; }
  // Linear between the pairs (given in increasing x), constant outside
  // them; 0 for an empty table.
  double Interpolate(double x) const;

  int id = -1;
  std::vector<Pair> points;
  int tag = 0;
};

// A table named by a double in an attribute's values: the whole number it
// holds, or kNoSuchTable for anything no table can be (not finite, not whole,
// beyond an int), which every check of the model then refuses.
inline constexpr int kNoSuchTable = -2;
inline int TableIndexFrom(double value)
{
  if (!std::isfinite(value) || value != std::floor(value) || value < -1.0 || value > 2147483647.0)
    return kNoSuchTable;
  return static_cast<int>(value);
}

} // namespace Tarq
