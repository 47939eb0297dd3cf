// A table of (x, y) pairs with linear interpolation: time, temperature,
// stress-strain and property-versus-temperature tables of the model.
#pragma once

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

} // namespace Tarq
