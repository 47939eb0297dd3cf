// Pairs the triangles of a region mesh into quadrilaterals by a front that
// advances from the region's rim, so that the split into quadrilaterals
// that follows makes four faces of each pair instead of six.
#pragma once

#include "solver/mesher/GeoModel.h"

namespace Tarq {

// The front: every triangle side with the rim or a quadrilateral beyond it.
// Its triangle joins the neighbour across one of its other sides when the
// two make a convex quadrilateral with no corner too sharp or too flat
// (the better of the two); the front then moves on to the triangles beyond
// the new quadrilateral, until no triangle is left on it. Nodes are never
// moved, added or removed. Answers the number of quadrilaterals formed.
int FormFrontQuadrilaterals(TRegionMesh& mesh);

} // namespace Tarq
