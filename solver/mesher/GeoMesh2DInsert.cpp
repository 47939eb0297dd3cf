// Delaunay point insertion into the half-edge mesh.
#include <stdexcept>

#include "solver/mesher/GeoMesh2D.h"

namespace Tarq {

// Not built yet: the region meshing does not use this mesh so far.
bool TGeoMesh2D::MakeFirstTriangle(const TMeshPoint&, const TMeshPoint&, const TMeshPoint&)
{
  throw std::logic_error("TGeoMesh2D::MakeFirstTriangle is not built yet");
}

void TGeoMesh2D::MakeBoundingTriangle(const double*)
{
  throw std::logic_error("TGeoMesh2D::MakeBoundingTriangle is not built yet");
}

bool TGeoMesh2D::InsertPoint(const TMeshPoint&, double, TMeshNode*&)
{
  throw std::logic_error("TGeoMesh2D::InsertPoint is not built yet");
}

void TGeoMesh2D::FlipEdge(TMeshHalfEdge*)
{
  throw std::logic_error("TGeoMesh2D::FlipEdge is not built yet");
}

} // namespace Tarq
