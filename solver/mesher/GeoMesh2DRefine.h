// Where the frontal refinement of the half-edge mesh puts its next point.
#pragma once

#include "solver/mesher/GeoMesh2D.h"

namespace Tarq {

// The point an active triangle offers on its front edge (the first edge with
// no face beyond it, else the last one next to an accepted face), sized for
// the spacing at the edge's middle, with the face that holds it and the
// spacing there. False when there is none to insert: no front edge, the
// point outside the mesh, or closer than half that spacing to a corner of
// the face holding it; the caller then takes the face off the front. Moves
// the location start to the face's corner 0.
bool FrontalPoint(TGeoMesh2D& mesh, TMeshFace* face, TGeoMesh2D* reference, TMeshPoint& point,
                  double& spacing, TMeshFace*& holder);

} // namespace Tarq
