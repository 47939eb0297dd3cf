// Union and difference of a region's surface with one more polygon, so
// that overlapping surface loops are merged rather than refused.
#pragma once

#include <vector>

#include "solver/mesher/PlanePredicates.h"

namespace Tarq {

using TPlaneLoop = std::vector<TPlanePoint>;

// The loops of `surface` (outlines counter-clockwise, holes clockwise, none
// crossing another) united with the area of a counter-clockwise `loop`, or
// less the area of a clockwise one. Points where the boundaries cross are
// added, points left in the middle of a straight side are dropped. False
// (out untouched) when the boundaries do not close into loops.
bool CombineWithLoop(const std::vector<TPlaneLoop>& surface, const TPlaneLoop& loop, std::vector<TPlaneLoop>& out);

} // namespace Tarq
