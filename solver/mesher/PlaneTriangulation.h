// Incremental Delaunay triangulation of a plane region: nodes are inserted
// by cavity re-triangulation, boundary segments are recovered by splitting
// them at their midpoints (the triangulation stays Delaunay), the region is
// told from the outside by the parity of the closed loops crossed, and
// refinement is frontal (Rebay's point placement: from the boundary inwards,
// the largest triangle of the front gets a point that makes a triangle of
// the ideal size on its front side), followed by smoothing that moves free
// nodes where the worst triangle around them improves. The older
// circumcentre refinement (Ruppert-style, splitting encroached segments)
// stays available.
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
// The caller's stop function asked to stop.
constexpr int kMeshErrorStopped = 7;

struct TTriangulationNode {
  double x = 0, y = 0;
  double spacing = 0;
  int vertex = -1;   // the geometric vertex it stands for
  int boundary = -1; // the geometric boundary it lies on (not at its ends)
  double param = 0;  // its fraction along that boundary
};

struct TMeshTriangle {
  int v[3] = {-1, -1, -1};
  int n[3] = {-1, -1, -1};     // neighbour across the side opposite v[i]
  std::uint8_t fixedSides = 0; // sides that are boundary segments
  std::uint8_t wallSides = 0;  // sides on a closed loop (inside/outside change)
  bool alive = false;
  bool inside = false;
};

struct TMeshSegment {
  int a = -1, b = -1;
  int boundary = -1;     // geometric boundary, -1 for none
  bool wall = true;      // part of a closed loop
  double ta = 0, tb = 1; // fractions along the boundary at a and b
};

class TPlaneTriangulation {
public:
  // A triangle enclosing the box; the budget bounds the node count.
  TPlaneTriangulation(double minX, double minY, double maxX, double maxY, std::size_t nodeBudget);

  // The node at the point (an existing one when it coincides); throws
  // kMeshErrorPlacement when it cannot be placed.
  int Insert(const TTriangulationNode& node);
  // Makes every segment a chain of triangle sides and marks them.
  void RecoverSegments(std::vector<TMeshSegment> segments);
  // Marks the triangles inside the closed loops.
  void Classify();
  // Circumcentre insertion until every inside triangle has a circumradius
  // below sizeFactor times its local spacing and a radius to shortest side
  // ratio below maxRatio (or the node budget is spent). False when the
  // caller's stop function asked to stop (asked as MeshStop.h says): the
  // triangulation is then left part refined.
  bool Refine(double sizeFactor, double maxRatio);
  // Frontal refinement of the inside triangles: a triangle is accepted when
  // 0.577 times the spacing at its centroid over its circumradius exceeds
  // 0.8; the front is every triangle not accepted with a side on the
  // region's rim or next to an accepted one; the largest (earliest listed
  // among equals) gets the next point. Bounded by the node budget. False
  // when the stop function asked to stop, as for Refine.
  bool RefineFrontal();
  // Moves every free node (not a vertex, not on a segment, ring closed
  // inside) to the mean of its neighbours when that raises the worst
  // quality (signed inradius over circumradius) of its ring above the old
  // and above 0; sweeps over the nodes in order. The total distance moved.
  double SmoothByQuality(int sweeps);
  // Where a node with the closed ring of neighbours (counter-clockwise)
  // goes: true and the mean of the ring when that raises the ring's worst
  // quality above the old and above 0.
  static bool SmoothedPosition(const TPlanePoint& at, const std::vector<TPlanePoint>& ring, TPlanePoint& to);
  // The point the front side a-b of a triangle (opposite corner o,
  // circumcircle centre) gets for spacing h: on the perpendicular through
  // the side's midpoint, towards the triangle, where a triangle on a-b has
  // circumradius 0.577 h (at least half the side, and reaching no farther
  // than the circumcentre).
  static TPlanePoint FrontalCandidate(const TPlanePoint& a, const TPlanePoint& b, const TPlanePoint& o,
                                      const TPlanePoint& centre, double h);
  // Ring-triangle quality: s * r / R with s the orientation's
  // sign; 0 for collinear or coincident corners.
  static double TriangleQuality(const TPlanePoint& p, const TPlanePoint& a, const TPlanePoint& b);
  // The refinement state of a live triangle: 0 not accepted, 1 on the
  // front, 2 waiting, 3 accepted (-1 before refinement started).
  int FrontState(int t) const { return t < static_cast<int>(m_front.size()) ? m_front[t].state : -1; }
  // The spacing wanted at a point of triangle t: the field where it has a
  // value, else the corners' spacings interpolated linearly (extrapolated
  // outside the triangle).
  double SpacingAt(int t, double x, double y) const;

  // A spacing function that refinement follows in place of the mean of a
  // triangle's node spacings where it is positive.
  void SetSpacingField(std::function<double(double, double)> field) { m_field = std::move(field); }

  // The live triangle holding the point (on its sides included), or -1
  // outside the enclosing triangle.
  int LocatePoint(double x, double y) const { return Locate({x, y}, m_last); }

  const std::vector<TTriangulationNode>& Nodes() const { return m_nodes; }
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
  int InsertAt(const TTriangulationNode& node, int t, bool checkEncroach = false);
  int FindSide(int a, int b, int& side) const;
  void MarkSide(int t, int side, const TMeshSegment& segment);
  int NewTriangle();
  // Splits the fixed side at its midpoint; false when it is too short.
  bool SplitSegment(int t, int side);
  TMeshSegment SegmentOf(int t, int side) const;
  TTriangulationNode Midpoint(const TMeshSegment& s) const;
  // Walks straight from triangle t towards p: the triangle holding p
  // (side -1), or the one whose fixed side `side` the walk would cross.
  int WalkTowards(int t, const TPlanePoint& p, int& side) const;

  // Frontal refinement state of a triangle slot.
  struct FrontFace {
    double cx = 0, cy = 0, radius = 0;
    int state = 0;
    int active = -1; // place in m_active
    unsigned version = 0;
  };
  struct FrontEntry {
    double radius;
    int tri;
    unsigned version;
    bool operator<(const FrontEntry& o) const { return radius < o.radius; }
  };
  void ClassifyFace(int t);
  void Enqueue(int t);
  void Dequeue(int t);
  void UpdateFront(int t);
  // A neighbour across side i that belongs to the region.
  bool HasInsideNeighbour(const TMeshTriangle& T, int i) const
  {
    return T.n[i] >= 0 && m_tris[T.n[i]].inside;
  }
  // The largest front face (earliest in the active list among equals), -1
  // when the front is empty.
  int PopLargestFront();
  // One step of the frontal refinement on face f: true when a node went in.
  bool FrontalStep(int f);

  std::vector<TTriangulationNode> m_nodes;
  std::vector<TMeshTriangle> m_tris;
  std::vector<int> m_free;
  std::vector<int> m_nodeTri;
  std::vector<int> m_boundaryInsertions;
  // Segment data of fixed sides, by (min node, max node).
  std::unordered_map<std::uint64_t, TMeshSegment> m_segments;
  std::vector<int> m_created;
  // Scratch of an insertion, kept to spare the allocations.
  struct Rim {
    int a, b, outer, outerSide;
    std::uint8_t fixed, wall;
    bool inside;
  };
  std::vector<int> m_cavity;
  std::vector<Rim> m_rim;
  std::vector<std::pair<int, int>> m_byStart;
  int m_encroachedTri = -1, m_encroachedSide = -1;
  std::vector<int> m_mark;
  int m_stamp = 0;
  int m_last = 0;
  std::size_t m_budget;
  double m_minLength;
  std::function<double(double, double)> m_field;
  bool m_refining = false;
  std::vector<FrontFace> m_front;
  std::vector<int> m_active;
  std::vector<FrontEntry> m_heap;
};

} // namespace Tarq
