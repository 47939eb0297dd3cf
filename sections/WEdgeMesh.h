// Planar Delaunay triangulation in the plane z = 0 kept as a winged-edge
// solid: a point-location walk, point insertion with Lawson flips inside an
// enclosing super-triangle, and the recovery of loop sides as edges.
// Triangles run counterclockwise seen from +z; only x and y count.
#pragma once

#include "sections/WEdgeSolid.h"

#include <vector>

class TWEdgeMesh;

// One input loop with the mesh vertex of each of its points. The region
// lies on the loop's left: outlines counterclockwise, holes clockwise.
struct SMeshLoop {
  int closed = 0;
  std::vector<T3DPoint> points;
  std::vector<TVertex*> vertices;
  // How often the side ending at each point was halved to become an edge.
  std::vector<int> halvings;
  // Points the loop had before recovery first added midpoints: the budget
  // of inserted points holds over all passes, not each.
  std::size_t givenPoints = 0;

  // Copies the points at z = 0; closed when the last point repeats the first.
  void SetPoints(const std::vector<T2DPoint>& points);
  // Inserts every point into the mesh; points that make no new vertex (a
  // repeated point, or one outside the mesh) leave the loop. 1.
  int InsertVertices(TWEdgeMesh& mesh);
  void InsertAt(int i, const T3DPoint& p, TVertex* v);
  // The rectangle of the points (through the view's pixel grid when given,
  // as entities measure on screen); empty for a loop without points.
  T2DRect GetBoundingRect(IViewMapping* view = nullptr) const;
};

class TWEdgeMesh : public TWEdgeSolid {
  DECLARE_SERIAL(TWEdgeMesh)
public:
  // Sides halved more often than this cannot become edges: the loops touch
  // or cross there.
  static constexpr int kMaxHalvings = 52;

  // The triangle (p0, p1, p2), counterclockwise, where walks start. 1.
  int CreateFirstTriangle(const T3DPoint& p0, const T3DPoint& p1, const T3DPoint& p2);
  // A triangle round r enlarged by a quarter on every side; its corners are
  // vertices 0, 1 and 2.
  int CreateSuperTriangle(const T2DRect& r);
  // A half-edge of the triangle holding (x, y), or one starting or ending
  // exactly there; null when the point lies in no triangle.
  TEdge* Locate(double x, double y) const;
  // 1 with out the new vertex; 0 with out an existing vertex exactly at p,
  // or with out null when p lies in no triangle. A point on an edge (within
  // 1e-6) splits it and both triangles beside it. Constrained edges (marked
  // Feature) are never flipped by the insertion.
  int InsertPoint(const T3DPoint& p, TVertex** out);
  // Turns the diagonal of the two triangles beside h: the same edge record
  // and the same two faces, h running between the opposite corners.
  void FlipEdge(TEdge* h);

  // The two triangles beside h make a strictly convex quadrilateral.
  bool IsFlippable(TEdge* h) const;
  // 1 when (x, y) is within 1e-6 of h's ends, or of its line between them.
  static int IsPointOnEdge(double x, double y, const TEdge* h);
  // d strictly inside the circle through the counterclockwise a, b, c.
  static int InCircle(const T3DPoint& a, const T3DPoint& b, const T3DPoint& c, const T3DPoint& d);
  static bool IsRightOfEdge(double x, double y, const TEdge* h);
  static bool IsLeftOfEdge(double x, double y, const TEdge* h);
  // Direction c lies strictly inside the counterclockwise sweep from a to b.
  static int IsDirectionBetween(const T2DPoint& a, const T2DPoint& b, const T2DPoint& c);

  // Removes vertices 0, 1 and 2 with all their edges and triangles; throws
  // std::invalid_argument for a mesh of fewer vertices.
  void RemoveSuperTriangle();
  // Makes every side of the loop an edge, marked Feature. flip 0 halves a
  // missing side again and again (the midpoints join the loop); otherwise
  // the edges crossing it are flipped away, adding no point. 1 when points
  // were added, 0 when none, -1 when a side stays missing (loops touching
  // or crossing; a side through a vertex when flipping).
  int RecoverSegments(SMeshLoop& loop, int flip);
  // Removes everything on the right of the loop at its vertices. The loop
  // must be closed and its sides edges. 1.
  int RemoveOutside(const SMeshLoop& loop);

  // Triangulates the loops (outlines counterclockwise, holes clockwise,
  // all closed) in this empty mesh: super-triangle, insertion, side
  // recovery by halving, carving. The loops keep the mesh's vertices,
  // midpoints included. 1 when triangles are left; 0 when a side cannot be
  // recovered or nothing is left (the mesh is then to be thrown away).
  int TriangulateLoops(std::vector<SMeshLoop>& loops);

  // Keeps a copy of the vertex points (1); SetVertexPoints writes them back
  // when the vertex count is unchanged (1), else 0 and nothing changes. The
  // copy is emptied either way.
  int CollectVertexPoints();
  int SetVertexPoints();

  TEdge* GetStartEdge() const;

private:
  TEdge* AnyFaceEdge() const;
  void Legalize(TVertex* p, std::vector<TEdge*>& opposite);
  bool RecoverByFlips(TVertex* a, TVertex* b);

  // The walk starts in this face (by position, so removals leave no
  // dangling pointer) at this corner.
  int m_startFace = -1;
  int m_startCorner = 0;
  std::vector<T3DPoint> m_saved;
};
