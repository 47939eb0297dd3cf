// The meshes and the solution of the last analysis, kept across a
// re-meshing so that the solution can be carried over to the new mesh: a
// point of the new model is found in an old face (or near an old boundary
// segment) and each freedom's value interpolated linearly there.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "solver/elements/DenseMatrix.h"
#include "solver/mesher/GeoModel.h"

namespace Tarq {

class TPlaneTriangulation;

// An old mesh node: the mesh (region order) and the node in it.
struct TSnapshotNode {
  int mesh = -1;
  int node = -1;
  bool IsValid() const { return mesh >= 0 && node >= 0; }
};

// An old face: the mesh and the face in it.
struct TSnapshotFace {
  int mesh = -1;
  int face = -1;
  bool IsValid() const { return mesh >= 0 && face >= 0; }
};

class MeshSolutionSnapshot {
public:
  MeshSolutionSnapshot();
  ~MeshSolutionSnapshot();
  MeshSolutionSnapshot(const MeshSolutionSnapshot&) = delete;
  MeshSolutionSnapshot& operator=(const MeshSolutionSnapshot&) = delete;

  // Empties every list and sets the solution to 0 (its size stays).
  void Clear();
  bool IsEmpty() const { return m_meshes.empty(); }

  // Takes over a region's final mesh (its nodes carry their model node
  // numbers), with the Delaunay triangulation of its nodes and its box.
  // False, and nothing kept, when its nodes cannot be triangulated.
  bool AddMesh(TRegionMesh mesh);

  // The old face holding the point (on its sides, or within 2^-23 of a
  // corner, included), with its mesh in region; otherwise none, with s1 and
  // s2 the old nodes of the side of the last triangle found near the point.
  TSnapshotFace Locate(double x, double y, int& region, TSnapshotNode& s1, TSnapshotNode& s2) const;
  // The value of a freedom (code, level slot) on the plane through the
  // face's first three corners at the point.
  double InterpolateInFace(const TSnapshotFace& face, double x, double y, int code, int slot) const;
  // Linear along the segment s1-s2, constant across it.
  double InterpolateOnSegment(const TSnapshotNode& s1, const TSnapshotNode& s2, double x, double y, int code,
                              int slot) const;
  // The value of the freedom at an old node: 0 without that freedom, for
  // a constrained one, or for a node out of the tables.
  double NodeValue(const TSnapshotNode& node, int code, int slot) const;

  const std::vector<TRegionMesh>& Meshes() const { return m_meshes; }
  const std::vector<std::array<double, 4>>& Boxes() const { return m_boxes; }

  // Spacing samples (x, y, spacing) along each boundary of the model.
  std::vector<std::vector<TBoundaryPoint>> boundarySamples;
  // The previous solution: row e holds the value of equation e.
  TMatrix solution;
  // Per freedom slot: its equation (negative when constrained) and its
  // freedom code; nodeStart[k] is node k's first slot.
  std::vector<int> equations;
  std::vector<int> nodeStart;
  std::vector<int> freedomCodes;

private:
  struct Lookup;

  std::vector<TRegionMesh> m_meshes;
  std::vector<std::unique_ptr<Lookup>> m_lookups;
  std::vector<std::array<double, 4>> m_boxes; // xmin, ymin, xmax, ymax
};

} // namespace Tarq
