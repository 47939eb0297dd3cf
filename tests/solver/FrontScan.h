// The frontal refinement as the algorithm states it: the largest active
// face found by a scan of the active list (the first among equals) at every
// step. The yardstick for the refinement's heap, in tests and benchmarks.
#pragma once

#include "solver/mesher/GeoMesh2D.h"
#include "solver/mesher/GeoMesh2DRefine.h"

namespace Tarq {

inline void RefineByScan(TGeoMesh2D& mesh, TGeoMesh2D* reference)
{
  while (!mesh.Active().empty()) {
    TMeshFace* largest = mesh.Active().front();
    for (TMeshFace* face : mesh.Active())
      if (face->radius > largest->radius)
        largest = face;
    TFrontalPoint next;
    TMeshNode* node = nullptr;
    if (!FrontalPoint(mesh, largest, reference, next) || !mesh.InsertPoint(next.point, next.spacing, node))
      mesh.Dequeue(largest);
  }
}

} // namespace Tarq
