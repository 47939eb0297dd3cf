// A region mesh of triangles and quadrilaterals opened up for the
// quadrilateral front conversion: every node knows its neighbours, every
// directed side its face, so that rings can be walked, sides flipped or
// split and faces replaced. Rings are ordered by angle, which is the mesh's
// own order while every face stays positive.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "solver/mesher/GeoModel.h"

namespace Tarq {

class TQuadMesh {
public:
  struct Point {
    double x = 0, y = 0;
  };
  // A directed side: from one node to a neighbour.
  struct HalfEdge {
    int from = -1, to = -1;
    bool Valid() const { return from >= 0; }
    HalfEdge Twin() const { return {to, from}; }
    bool operator==(const HalfEdge& o) const { return from == o.from && to == o.to; }
  };
  struct Node {
    double x = 0, y = 0;
    bool fixed = false;
    bool alive = true;
    std::vector<int> links;
    std::vector<int> lefts; // the face left of the side to each link, or -1
    TRegionMesh::Node source; // what the node stands for in the region
  };
  struct Face {
    std::array<int, 4> nodes{-1, -1, -1, -1};
    int count = 3;
    int marker = 0;
    bool alive = true;
  };

  // Rim, boundary and vertex nodes are fixed; the model tells which sides
  // lie on its boundaries.
  TQuadMesh(const TGeoModel& model, const TRegionMesh& mesh);
  // The live nodes and faces, renumbered in order.
  TRegionMesh ToRegionMesh() const;

  Point At(int node) const { return {m_nodes[node].x, m_nodes[node].y}; }
  const Node& NodeAt(int node) const { return m_nodes[node]; }
  const Face& FaceAt(int face) const { return m_faces[face]; }
  int NodeCount() const { return static_cast<int>(m_nodes.size()); }
  int FaceCount() const { return static_cast<int>(m_faces.size()); }

  bool HasEdge(int a, int b) const;
  // The face on the left of h, or -1.
  int Left(HalfEdge h) const;
  int Right(HalfEdge h) const { return Left(h.Twin()); }
  bool LeftIsTriangle(HalfEdge h) const;
  bool LeftIsQuad(HalfEdge h) const;
  // Neighbours around h's origin: the next counter-clockwise, the next clockwise.
  HalfEdge Next(HalfEdge h) const;
  HalfEdge Prev(HalfEdge h) const;
  // A side on the rim or along a boundary (an internal line too): never
  // flipped, split or removed.
  bool Constrained(int a, int b) const;
  // Quadrilaterals on the two sides of h's edge (0 to 2).
  int QuadsBeside(HalfEdge h) const { return LeftIsQuad(h) + LeftIsQuad(h.Twin()); }

  int AddNode(double x, double y, const TRegionMesh::Node& source);
  // Makes a face of the corners, counter-clockwise, adding missing sides.
  int MakeFace(const int* corners, int count, int marker);
  void RemoveFace(int face);
  // Removes the edge with the faces on both its sides.
  void RemoveEdge(int a, int b);
  // Removes a node without links.
  void RemoveNode(int node);
  // Replaces the two triangles beside h by the two across the other diagonal:
  // the new edge's half leaving h's left apex, or an invalid half-edge.
  HalfEdge Flip(HalfEdge h);
  void MoveNode(int node, Point p);

  // Quadrilateral node smoothing.
  Point FrontNodePosition(HalfEdge side) const;
  bool ValidPosition(int node, Point p) const;
  Point SmoothedPosition(int node) const;
  void SmoothNeighbours(int node);
  // Flips between the triangles left where fronts met, wherever a flip
  // makes the pair's sharpest corner less sharp.
  void ImproveTriangles();
  // The same for the triangles at the nodes given, once.
  void ImproveTrianglesAt(const std::vector<int>& nodes);
  // Laplacian sweeps that keep every face valid.
  void Smooth(int sweeps);
  // One such sweep over the nodes given and their neighbours, then flips
  // that mend the triangles there.
  void SmoothAround(const std::vector<int>& nodes);

  // Changes after Begin are journaled until Commit; Rollback undoes them.
  void Begin()
  {
    m_journal.clear();
    m_journaling = true;
  }
  void Commit()
  {
    m_journal.clear();
    m_journaling = false;
  }
  void Rollback();

  // The nodes whose faces or places changed since the last call.
  std::vector<int> TakeTouched() { return std::exchange(m_touched, {}); }
  const std::vector<int>& Touched() const { return m_touched; }

private:
  HalfEdge Turn(HalfEdge h, bool counterClockwise) const;
  void SetLeft(int a, int b, int face);
  // The least sine of a corner of the face, were the node at p.
  double LeastCornerSine(int face, int node, Point p) const;
  // Flips the triangle's side k when that makes the pair's sharpest corner
  // less sharp.
  bool ImproveSide(int face, int k);
  void Link(int a, int b);
  void Unlink(int a, int b);
  // The corner after or before node in the face.
  int CornerAfter(int face, int node, int step) const;

  const TGeoModel& m_model;
  std::vector<Node> m_nodes;
  std::vector<Face> m_faces;
  std::vector<int> m_touched;
  enum class Change { FaceMade, FaceRemoved, Linked, Unlinked, NodeAdded, NodeMoved, NodeRemoved };
  struct Record {
    Change change;
    int a, b;
    double x, y;
  };
  void Note(Change change, int a, int b = -1, double x = 0, double y = 0)
  {
    if (m_journaling)
      m_journal.push_back({change, a, b, x, y});
  }
  std::vector<Record> m_journal;
  bool m_journaling = false;
};

// Plane helpers of the conversion.
double Cross(TQuadMesh::Point o, TQuadMesh::Point a, TQuadMesh::Point b);
// The angle from unit vector a to unit vector b, in (−π, π]; with
// counterClockwise, in [0, 2π).
double TurnAngle(TQuadMesh::Point a, TQuadMesh::Point b, bool counterClockwise);
TQuadMesh::Point Unit(TQuadMesh::Point v);
// Whether the quadrilateral's every corner turns strictly left.
bool ConvexQuad(const TQuadMesh::Point (&q)[4]);

} // namespace Tarq
