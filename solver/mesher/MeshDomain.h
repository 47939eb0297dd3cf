// The mesh of one face of a region while a build runs (its loops as mesh
// boundaries, its inner vertices, its own mesh), and the region's main
// domain, which receives the merged mesh of all its faces.
#pragma once

#include <memory>
#include <vector>

#include "solver/mesher/GeoMesh2D.h"
#include "solver/mesher/GeoModel.h"
#include "solver/mesher/MeshBoundary.h"

namespace Tarq {

struct MeshDomain {
  MeshDomain() = default;
  MeshDomain(MeshDomain&&) noexcept = default;
  MeshDomain& operator=(MeshDomain&&) noexcept = default;

  // One per loop of the domain, in loop order; after merging, one per loop
  // of the region with its loop position in loopIndex.
  std::vector<std::unique_ptr<TMeshBoundary>> boundaries;
  std::unique_ptr<TGeoMesh2D> mesh;
  // Positions of the face's loops in the region, the outer loop first; the
  // main domain's list stays empty.
  std::vector<int> loops;
  // The region's inner vertices (model indices) that lie in this face, and
  // the mesh node each became (null until it is in the mesh).
  std::vector<int> vertices;
  std::vector<TMeshNode*> vertexNodes;

  // Drops the mesh, the boundaries and the lists.
  void Clear();
};

// Points that recovery or conformity put on a loop carry no spacing: each
// takes the one its segment's corners ask for at its place.
void FillAddedSpacings(TMeshBoundary& boundary);

struct TRegionDomains {
  MeshDomain main;
  // One per face between face assembly and merging; empty otherwise.
  std::vector<MeshDomain> faces;
};

} // namespace Tarq
