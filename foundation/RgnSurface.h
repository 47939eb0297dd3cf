// A planar straight-line graph of polygons in half-edge form, on which
// region operations work: near points are one vertex, shared sides one edge,
// and the outgoing half-edges of every vertex stay sorted by direction, so
// the faces can be traced by turning at each vertex.
#pragma once

#include <memory>
#include <vector>

#include "foundation/Polygon.h"

// Points closer than this are one vertex; a split closer than this to an
// end of its edge is that end.
extern double RegionVertexTolerance;

// Sets the vertex tolerance for one operation and puts the old value back.
class TRegionToleranceScope {
public:
  explicit TRegionToleranceScope(double tolerance);
  ~TRegionToleranceScope();
  TRegionToleranceScope(const TRegionToleranceScope&) = delete;
  TRegionToleranceScope& operator=(const TRegionToleranceScope&) = delete;

private:
  double m_saved;
};

struct TRgnEdge;
struct TRgnLoop;
struct TRgnWingedEdge;

struct TRgnVertex {
  double x = 0;
  double y = 0;
  TRgnEdge* ring = nullptr; // one outgoing half-edge, null without edges
  int index = -1;

  T2DPoint Point() const { return {x, y}; }
};

struct TRgnEdge {
  enum : unsigned char {
    SecondHalf = 1,
    Visited = 2,
    PolygonSide = 4 // runs along an input polygon in its direction
  };

  TRgnVertex* vertex = nullptr; // start
  TRgnEdge* next = nullptr;     // next counterclockwise round the start
  TRgnEdge* prev = nullptr;
  TRgnLoop* loop = nullptr;
  unsigned char flags = 0;
  TRgnWingedEdge* record = nullptr;

  TRgnEdge* Twin() const;
  TRgnVertex* EndVertex() const { return Twin()->vertex; }
  // The next half-edge round the face on this one's left.
  TRgnEdge* FaceSuccessor() const { return Twin()->prev; }

  // Puts h into v's ring at its direction's angle (h's twin must already
  // name h's end). 0, linking nothing, when no place is found (non-finite
  // coordinates).
  static int InsertIntoRing(TRgnEdge* h, TRgnVertex* v);
  static int RemoveFromRing(TRgnEdge* h);
  // h takes the polygon-side mark of its clockwise neighbour.
  static void InheritSideMark(TRgnEdge* h);
};

struct TRgnWingedEdge {
  TRgnEdge first;
  TRgnEdge second;
  int index = -1;

  TRgnWingedEdge();
  // First half at a, second at b, both linked into their rings; 0 when a
  // ring refuses (nothing stays linked then).
  int Init(TRgnVertex* a, TRgnVertex* b);
};

// The half-edges of one boundary in order, each followed by its successor.
struct TRgnLoop {
  std::vector<TRgnEdge*> edges;
  int open = 1;
  int kind = 0;

  void Append(TRgnEdge* h);
  // Inserts h after the first half-edge ending where h starts (with
  // pairOnly only when that one is h reversed, though 1 is returned
  // either way); 0 when none ends there.
  int InsertEdge(TRgnEdge* h, int pairOnly);
  int RemoveEdge(TRgnEdge* h);
  // Positive for a counterclockwise boundary.
  double GetArea() const;
};

class TRgnSurface {
public:
  TRgnSurface() = default;
  // The graph of the polygons; with makeLoops one loop per polygon.
  TRgnSurface(const TPolygonArray& polygons, int makeLoops);
  virtual ~TRgnSurface();
  TRgnSurface(const TRgnSurface&) = delete;
  TRgnSurface& operator=(const TRgnSurface&) = delete;

  void Clear();

  int GetVertexCount() const { return static_cast<int>(m_vertices.size()); }
  int GetEdgeCount() const { return static_cast<int>(m_edges.size()); }
  int GetLoopCount() const { return static_cast<int>(m_loops.size()); }
  TRgnVertex* GetVertex(int i) const { return m_vertices[i].get(); }
  TRgnWingedEdge* GetEdge(int i) const { return m_edges[i].get(); }
  TRgnLoop* GetLoop(int i) const { return m_loops[i].get(); }

  // Position of the first vertex nearer than the tolerance, or -1.
  int FindVertex(const T2DPoint& p) const;
  TRgnVertex* GetOrAddVertex(const T2DPoint& p, int reuse);
  // The half-edge a -> b, made when missing; null, adding nothing, when it
  // cannot be linked.
  TRgnEdge* GetOrAddEdge(TRgnVertex* a, TRgnVertex* b);
  int RemoveEdge(TRgnWingedEdge* e);
  // Splits h's edge at p keeping the record for the piece from h's start;
  // added gets the new piece. An end within the tolerance is returned
  // instead, changing nothing; null for a null h.
  TRgnVertex* InsertVertexOnEdge(TRgnEdge* h, const T2DPoint& p, TRgnWingedEdge** added);
  // Splits *e at p replacing it by two new edges (loops and side marks
  // follow); *e becomes null. An end within the tolerance is returned
  // instead, changing nothing.
  TRgnVertex* GetVertexOnEdge(const T2DPoint& p, TRgnWingedEdge** e);

private:
  TRgnWingedEdge* NewEdge(TRgnVertex* a, TRgnVertex* b);

  std::vector<std::unique_ptr<TRgnVertex>> m_vertices;
  std::vector<std::unique_ptr<TRgnWingedEdge>> m_edges;
  std::vector<std::unique_ptr<TRgnLoop>> m_loops;
};

// Where a cutting line crosses an edge of a surface.
struct SRgnIntersect {
  double x = 0;
  double y = 0;
  double parameter = 0; // along the line
  TRgnWingedEdge* edge = nullptr;
};

// -1, 0 or 1 as a's parameter is below, equal to or above b's.
int CompareCrossingParameter(const SRgnIntersect* a, const SRgnIntersect* b);
