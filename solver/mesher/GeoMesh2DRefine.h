// Where the frontal refinement of the half-edge mesh puts its next point.
#pragma once

#include "solver/mesher/GeoMesh2D.h"

namespace Tarq {

struct TFrontalPoint {
  TMeshPoint point;
  // The spacing wanted there, which the new node gets.
  double spacing = 0;
  // Where the location walk ended, and the face holding the point.
  TMeshHalfEdge* located = nullptr;
  TMeshFace* holder = nullptr;
};

// The point an active triangle offers on its front edge (the first edge with
// no face beyond it, else the last one next to an accepted face), sized for
// the spacing at the edge's middle. False when there is none to insert: no
// front edge, the point outside the mesh, or closer than half its spacing to
// a corner of the face holding it; the caller then takes the face off the
// front. Moves the location start to the face's corner 0.
bool FrontalPoint(TGeoMesh2D& mesh, TMeshFace* face, TGeoMesh2D* reference, TFrontalPoint& out);

} // namespace Tarq
