// Incremental Delaunay triangulation of a plane region: nodes are inserted
// by cavity re-triangulation, boundary segments are recovered by splitting
// them at their midpoints (the triangulation stays Delaunay), the region is
// told from the outside by the parity of the closed loops crossed, and
// optional refinement inserts circumcentres of triangles too large for the
// local spacing or too sharp, splitting a segment whose diametral circle a
// circumcentre would fall into.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "solver/mesher/PlanePredicates.h"

namespace Tarq {

// Integer codes the mesher throws: a node that cannot be placed (a segment
// that keeps needing a split, a node count over the budget).
constexpr int kMeshErrorPlacement = 6;

struct TMeshNode {
  double x = 0, y = 0;
  double spacing = 0;
  int vertex = -1;   // the geometric vertex it stands for
  int boundary = -1; // the geometric boundary it lies on (not at its ends)
  double param = 0;  // its fraction along that boundary
};

struct TMeshTriangle {
  int v[3] = {-1, -1, -1};
  int n[3] = {-1, -1, -1}; // neighbour across the side opposite v[i]
  std::uint8_t fixedSides = 0; // sides that are boundary segments
  std::uint8_t wallSides = 0;  // sides on a closed loop (inside/outside change)
  bool alive = false;
  bool inside = false;
};

struct TMeshSegment {
  int a = -1, b = -1;
  int boundary = -1; // geometric boundary, -1 for none
  bool wall = true;  // part of a closed loop
  double ta = 0, tb = 1; // fractions along the boundary at a and b
};

class TPlaneTriangulation {
public:
  // A triangle enclosing the box; the budget bounds the node count.
  TPlaneTriangulation(double minX, double minY, double maxX, double maxY, std::size_t nodeBudget);

  // The node at the point (an existing one when it coincides); throws
  // kMeshErrorPlacement when it cannot be placed.
  int Insert(const TMeshNode& node);
  // Makes every segment a chain of triangle sides and marks them.
  void RecoverSegments(std::vector<TMeshSegment> segments);
  // Marks the triangles inside the closed loops.
  void Classify();
  // Circumcentre insertion until every inside triangle has a circumradius
  // below sizeFactor times its local spacing and a radius to shortest side
  // ratio below maxRatio (or the node budget is spent).
  void Refine(double sizeFactor, double maxRatio);
  // A spacing function that refinement follows in place of the mean of a
  // triangle's node spacings where it is positive.
  void SetSpacingField(std::function<double(double, double)> field) { m_field = std::move(field); }

  // The live triangle holding the point (on its sides included), or -1
  // outside the enclosing triangle.
  int LocatePoint(double x, double y) const { return Locate({x, y}, m_last); }

  const std::vector<TMeshNode>& Nodes() const { return m_nodes; }
  const std::vector<TMeshTriangle>& Triangles() const { return m_tris; }
  // Nodes placed on segments that belong to a geometric boundary.
  const std::vector<int>& BoundaryInsertions() const { return m_boundaryInsertions; }
  static constexpr int kSuperNodes = 3;

private:
  TPlanePoint P(int v) const { return {m_nodes[v].x, m_nodes[v].y}; }
  int Locate(const TPlanePoint& p, int start) const;
  // Inserts at a point inside triangle t (or on a side being split); -1 when
  // the cavity is not star-shaped from the point (nothing changed).
  // With checkEncroach, -2 when the point falls in the diametral circle
  // of a fixed side of its cavity (m_encroached*).
  int InsertAt(const TMeshNode& node, int t, bool checkEncroach = false);
  int FindSide(int a, int b, int& side) const;
  void MarkSide(int t, int side, const TMeshSegment& segment);
  int NewTriangle();
  // Splits the fixed side at its midpoint; false when it is too short.
  bool SplitSegment(int t, int side);
  TMeshSegment SegmentOf(int t, int side) const;
  TMeshNode Midpoint(const TMeshSegment& s) const;
  // Walks straight from triangle t towards p: the triangle holding p
  // (side -1), or the one whose fixed side `side` the walk would cross.
  int WalkTowards(int t, const TPlanePoint& p, int& side) const;

  std::vector<TMeshNode> m_nodes;
  std::vector<TMeshTriangle> m_tris;
  std::vector<int> m_free;
  std::vector<int> m_nodeTri;
  std::vector<int> m_boundaryInsertions;
  // Segment data of fixed sides, by (min node, max node).
  std::unordered_map<std::uint64_t, TMeshSegment> m_segments;
  std::vector<int> m_created;
  int m_encroachedTri = -1, m_encroachedSide = -1;
  std::vector<int> m_mark;
  int m_stamp = 0;
  int m_last = 0;
  std::size_t m_budget;
  double m_minLength;
  std::function<double(double, double)> m_field;
};

} // namespace Tarq
