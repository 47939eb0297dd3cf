// Quadrilaterals from a region's triangles, before the split: the front
// conversion (flag 8), and the simpler pairing of triangles from the rim.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "solver/mesher/GeoModel.h"
#include "solver/mesher/QuadMesh.h"

namespace Tarq {

// The front: every triangle side with the rim or a quadrilateral beyond it.
// Its triangle joins the neighbour across one of its other sides when the
// two make a convex quadrilateral with no corner too sharp or too flat
// (the better of the two); the front then moves on to the triangles beyond
// the new quadrilateral, until no triangle is left on it. Nodes are never
// moved, added or removed. Answers the number of quadrilaterals formed.
int FormFrontQuadrilaterals(TRegionMesh& mesh);

} // namespace Tarq

namespace Tarq {

// The quadrilateral front conversion: from the rim inwards, each front edge
// (a triangle side with the rim or a quadrilateral beyond) finds or makes
// two side edges and a top edge among the triangles by flips and splits; the
// triangles inside become one quadrilateral and its new corners are
// smoothed. Sharp angles between front edges close by seams. Fixed nodes
// never move nor go; no quadrilateral that is not convex is formed, so the
// split that follows stays valid. Where the front stalls, a Laplacian sweep
// and a retry of the refused entries let it go on; rounds end when one
// forms nothing and a retry would not help.
class QuadFrontPass {
public:
  explicit QuadFrontPass(TQuadMesh& mesh);
  // The rounds of the front and the Laplacian sweeps; answers the number of
  // quadrilaterals formed.
  int Run();

  struct FrontEdge {
    TQuadMesh::HalfEdge edge, left, right;
    int state = 0;
  };
  // One round: the front's entries, not yet classified.
  std::vector<FrontEdge> DefineFront() const;
  // A triangle's side with the rim or a quadrilateral beyond, the triangle
  // having another triangle beside.
  bool OnFront(TQuadMesh::HalfEdge h) const;
  void Classify(FrontEdge& e) const;
  bool SelectSideEdges(FrontEdge& e);
  TQuadMesh::HalfEdge FindSideEdge(TQuadMesh::HalfEdge a, TQuadMesh::HalfEdge b, int avoid);
  TQuadMesh::HalfEdge RecoverTopEdge(FrontEdge& e);
  TQuadMesh::HalfEdge RecoverEdge(int a, int b);
  bool FormQuad(const FrontEdge& e, TQuadMesh::HalfEdge top);
  bool CloseSeams(FrontEdge& e);
  bool Seam(double angle, TQuadMesh::HalfEdge a, TQuadMesh::HalfEdge b);
  void SmoothQuad(const FrontEdge& e);

  static constexpr int kSweeps = 5;
  // Retries of the entries refused where the front stalled.
  static constexpr int kRetries = 4;

private:
  TQuadMesh::HalfEdge PreviousFrontEdge(TQuadMesh::HalfEdge h) const;
  TQuadMesh::HalfEdge NextFrontEdge(TQuadMesh::HalfEdge h) const;
  // Removes the triangles inside the closed chain of half-edges (each with
  // the inside on its left) with their inner edges and nodes; false, with
  // nothing changed, when the inside holds anything else.
  bool ClearInside(const std::vector<TQuadMesh::HalfEdge>& chain, int& marker);
  bool FacesInside(const std::vector<TQuadMesh::HalfEdge>& chain, std::vector<int>& faces,
                   std::vector<int>& inner) const;
  void Clear(const std::vector<TQuadMesh::HalfEdge>& chain, const std::vector<int>& faces,
             const std::vector<int>& inner);
  // Whether every triangle made from the face index on is fit to stay.
  bool NoSliverSince(int face) const;
  // The quadrilateral's sides join the candidates of the next front.
  void AddToFrontier(int face);

  TQuadMesh& m_mesh;
  std::vector<TQuadMesh::HalfEdge> m_frontier;
  // Entries that formed nothing, by half-edge and by end node.
  std::unordered_set<std::uint64_t> m_failed;
  std::unordered_map<int, std::vector<TQuadMesh::HalfEdge>> m_failedAt;
};

} // namespace Tarq

namespace Tarq {

// The front conversion of a region's mesh, before the split into
// quadrilaterals; answers the number of quadrilaterals formed.
int ConvertToQuadrilaterals(const TGeoModel& model, TRegionMesh& mesh);

} // namespace Tarq
