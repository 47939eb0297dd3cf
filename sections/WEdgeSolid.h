// Polyhedral solid (or open surface) in half-edge form: vertices, edges of
// two opposite halves and faces bounded by half-edges. The outgoing
// half-edges of a vertex form a closed ring through next and prev; stepping
// from h to h.next crosses h's face.
#pragma once

#include "foundation/Entity.h"
#include "foundation/GeometryTypes.h"
#include "foundation/Polygon.h"

#include <functional>
#include <memory>
#include <vector>

class TWEdgeSolid;
class TFace;
class TDoubleDC;
class TCommandJournal;
struct TWingedEdge;
struct SMeshLoop;

struct TVertex {
  T3DPoint point;
  struct TEdge* edge = nullptr; // one outgoing half-edge, null when isolated
  int index = -1;
  unsigned char flags = 0;
};

using TVertexList = std::vector<std::unique_ptr<TVertex>>;

struct TEdge {
  enum : unsigned char { SecondHalf = 1, Barrier = 2, Visited = 4, Feature = 8 };

  int vertex = -1; // start vertex
  TEdge* next = nullptr;
  TEdge* prev = nullptr;
  TFace* face = nullptr;
  unsigned char flags = 0;
  TVertexList* vertices = nullptr;
  TWingedEdge* record = nullptr;

  TEdge* Twin() const;
  int EndVertex() const { return Twin()->vertex; }
  const T3DPoint& StartPoint() const { return (*vertices)[vertex]->point; }
  const T3DPoint& EndPoint() const { return Twin()->StartPoint(); }
  // Index of the vertex put at p (an end vertex when p falls on it), or -1
  // for a point off the edge's line or a degenerate edge. The edge itself
  // is deleted when it is split: do not use it afterwards.
  int SplitAt(const T3DPoint& p, TWEdgeSolid* solid);
};

struct TWingedEdge {
  TEdge first;
  TEdge second;
  int index = -1;

  void SetFlag(unsigned char f)
  {
    first.flags |= f;
    second.flags |= f;
  }
  // Hidden-line drawing: an edge between two faces is drawn in the current
  // pen when it is a silhouette for the view direction (the faces' normals
  // on opposite sides of it, or one edge-on); an edge with a face missing
  // is drawn in red.
  void DrawFeature(TDoubleDC* dc, const T3DPoint& viewDirection) const;
};

class TFace {
public:
  explicit TFace(int capacity = 3) : m_edges(capacity, nullptr) {}
  virtual ~TFace() = default;

  int index = -1;
  unsigned char flags = 0;
  int tag = -1;

  int GetCount() const { return m_count; }
  TEdge* GetEdge(int i) const { return m_edges[i]; }
  int GetCapacity() const { return static_cast<int>(m_edges.size()); }
  int GetCorner(int i) const { return m_edges[i]->vertex; }
  const T3DPoint& GetCornerPoint(int i) const { return m_edges[i]->StartPoint(); }

  // Links the half-edges set by the solid into the rings of their vertices;
  // 0, with nothing changed, when an edge already has a face on this side or
  // the rings cannot take the face (not a manifold).
  int Link();
  T3DPoint ComputeNormal() const;
  // The corner's normal averaged over the faces round it that turn less
  // than about 45 degrees from one to the next (sharp edges stop it).
  T3DPoint SmoothNormal(int corner) const;
  // Render mode 2 and 3: the face flat with its normal; 4: its first three
  // corners with smooth normals; 0 and 1 nothing. Then, in every mode, the
  // face mark (an inset triangle) when flag value 1 is set.
  void Draw(TDoubleDC* dc, const T3DPoint& viewDirection, int mode) const;

  // The face's journal record: corner count (1 byte), each corner's vertex
  // index (4 bytes). While the journal records, Save writes it; while it
  // undoes or redoes, Save reads it back like Load, so that a step replays
  // over the same bytes. Load reads a record into the journal corners, the
  // vertex indices to build the face from with TWEdgeSolid::AddFace. A
  // null journal does nothing. 1; 0, with the face unchanged, for a record
  // that cannot be a face (fewer than 3 corners, a negative index); short
  // bytes raise the journal stream's error, the face unchanged.
  int SaveToJournal(TCommandJournal* journal);
  int LoadFromJournal(TCommandJournal* journal);
  const std::vector<int>& GetJournalCorners() const { return m_journalCorners; }
  // Whether p, seen through the column-major world-to-view matrix, picks the
  // face; hit gets the point of the face under p.
  int IntersectRay(const T3DPoint& p, const double* view, T3DPoint* hit) const;

private:
  friend class TWEdgeSolid;
  friend class TWEdgeMesh;
  std::vector<TEdge*> m_edges;
  int m_count = 0;
  std::vector<int> m_journalCorners;
};

// A drawable, storable entity, red unless coloured otherwise.
class TWEdgeSolid : public TEntity {
  DECLARE_SERIAL(TWEdgeSolid)
public:
  using FaceFactory = std::function<std::unique_ptr<TFace>()>;
  using TEntity::GetBoundingBox;

  TWEdgeSolid();
  ~TWEdgeSolid() override;
  TWEdgeSolid(const TWEdgeSolid&) = delete;
  TWEdgeSolid& operator=(const TWEdgeSolid&) = delete;

  // Counts, vertices, half-edges with their links, faces with their tags,
  // the box and the reserved values. Reading checks every count against the
  // bytes left and every reference and index, and throws the archive
  // exception leaving the solid as it was.
  void Serialize(CArchive& ar) override;
  // The rectangle of the vertices (through the view's pixel grid when
  // given); the empty rectangle for a solid without vertices.
  void GetBoundingRect(T2DRect& rect, IViewMapping* view) const override;
  // Every vertex through the matrix; a mirroring matrix turns the faces
  // round so that they keep facing outwards.
  void Transform(const TTrfMatrix& matrix, int flags) override;
  // This solid's geometry, marks, reserved values and entity attributes
  // copied into target (emptied first), or into a new solid the caller
  // owns when target is null.
  TWEdgeSolid* CreateCopy(TWEdgeSolid* target) const;
  // A DXF context gets the solid as a polyface mesh. Elsewhere the context's
  // render mode: 0 wire frame (yellow when selected), 1 hidden line, 2 flat
  // and 4 smooth shading, 3 flat shading with the feature edges; shaded
  // modes only through OpenGL (the wire frame otherwise), modes above 4
  // draw nothing. A solid whose part is not drawn normally shows only its
  // feature edges. Edge loops stop when the context is cancelled. 0 for an
  // invisible solid.
  int Draw(IDoubleDC* dc, int stateFlags, int unused = 0) override;
  // The feature edges (flag value 8), unlit, in a light grey.
  void DrawMarkedEdges(TDoubleDC* dc);
  // Hands the solid to the context's solid writer: 1.
  int WriteDxf(IDoubleDC* dc, int allEdgesVisible);
  std::uint32_t GetBackColor() const { return GetStoredColor(); }

  const double* GetReserved() const { return m_reserved; }
  void SetReserved(int i, double value) { m_reserved[i] = value; }
  int GetSpareFaceCount() const { return m_spareFaces; }

  int GetVertexCount() const { return static_cast<int>(m_vertices.size()); }
  int GetEdgeCount() const { return static_cast<int>(m_edges.size()); }
  int GetFaceCount() const { return static_cast<int>(m_faces.size()); }
  TVertex* GetVertex(int i) const { return m_vertices[i].get(); }
  TWingedEdge* GetWingedEdge(int i) const { return m_edges[i].get(); }
  TFace* GetFace(int i) const { return m_faces[i].get(); }

  std::unique_ptr<TFace> NewFace() const { return m_faceFactory(); }
  void SetFaceFactory(FaceFactory f) { m_faceFactory = std::move(f); }

  // With search, the newest vertex within 1e-6 of p; else a new one.
  virtual int FindOrAddVertex(const T3DPoint& p, int search);
  TEdge* FindHalfEdge(int from, int to) const;
  TEdge* NewEdge(int from, int to);
  // 1 when the face joined the solid; 0 (the face is dropped) when its
  // corners repeat or are out of range, or linking fails.
  int AddFace(std::unique_ptr<TFace> face, const int* corners, int n);
  int AddFaceFromPoints(std::unique_ptr<TFace> face, const T3DPoint* points, int n);
  // Deletes the face; with removeLooseEdges also its edges left without a
  // face on either side.
  int RemoveFace(TFace* face, int removeLooseEdges);
  // Deletes the edge and the faces on both sides.
  int RemoveEdge(TEdge* half);
  // Deletes the first vertex within 1e-8 of p with every edge of its ring;
  // 0 when there is none.
  int RemoveVertex(const T3DPoint& p);
  // The vertex at that position with its edges; the last vertex takes its place.
  int RemoveVertexAt(int index);
  void Renumber();
  // Turns every face round, keeping the feature marks.
  int ReverseOrientation();
  // Turns round the faces connected to seed through edges (the first
  // face's when null), keeping the feature marks.
  int ReverseOrientation(TFace* seed);

  // Triangulates each outline (a polygon with m_solid set) with the holes
  // that follow it (m_solid clear) into counterclockwise triangles in the
  // plane z = 0, every side of a loop an edge (sides that are not are
  // halved). closeAll closes every loop; a loop that is not closed, or
  // whose sides stay missing (loops that touch or cross), gives 0 and adds
  // nothing, as does a first polygon that is not an outline.
  int BuildFromLoopGroups(const TPolygonArray& polygons, int closeAll);
  // Turns the plane mesh into a prism of that height: the mesh reversed as
  // the bottom cap, a copy at the height as the top, side walls of two
  // triangles per segment (eight when refined, with the rim midpoints on
  // the walls only). Rims and corner edges are marked as features. Null
  // for a solid without faces.
  TWEdgeSolid* ExtrudeMesh(double height, int segments, int refine);
  // The side walls of those polygons, their region on the left.
  int ExtrudePolygons(const TPolygonArray& polygons, double height, int segments, int refine);
  // The prism of a plane mesh whose boundary the loops give with the mesh's
  // own vertices (as TWEdgeMesh::TriangulateLoops leaves them): the mesh
  // turned over as the bottom cap, a copy at the height as the top, the
  // loops' walls. Null for a solid without faces.
  TWEdgeSolid* ExtrudeLoops(const SMeshLoop* loops, int count, double height, int segments, int refine);
  // The walls of one loop's sides that are edges of the solid, every
  // vertical edge marked. 0 for no segments.
  int BuildLoopWalls(const SMeshLoop& loop, double height, int segments, int refine);
  // The open boundaries of the surface, each with its first point repeated
  // at the end and its surface on the left; 0 for a solid without faces.
  int GetBoundaryPolygons(TPolygonArray& out);

  T3DBox GetBoundingBox();
  const T3DBox& GetStoredBox() const { return m_box; }

  // Closed polylines (the first point repeated at the end) where the XY
  // plane of the frame meets the surface, in the frame's (u, v).
  int GetPlaneSection(const T3DFrame& frame, std::vector<std::vector<T2DPoint>>& out);
  // Each polyline of the plane section as a drawing curve appended to
  // `curves` (the caller owns them): at (u, v, 0), or with `transform` in
  // the world through the frame. 1 when the section gave a polyline and
  // curves were made of it (see SetSectionCurveMaker).
  int GetPlaneSectionCurves(const T3DFrame& frame, TEntityList& curves, int unused, int transform);
  // Keeps the part below the frame's XY plane and closes the cut: a single
  // loop that the frame origin sees whole with a fan of triangles round the
  // origin, other cuts (holes, several pieces, concave loops) with a
  // triangulation on the loops' own points. Vertices within 1e-6 of the
  // plane are cut vertices as they stand. 0, with the solid unchanged, when
  // the loops cannot be triangulated on their points.
  virtual int CutByPlane(const T3DFrame& frame);

  TEdge* FindEdgeCrossingPlane(const T3DFrame& frame) const;
  TEdge* NextEdgeAcrossPlane(const T3DFrame& frame, TEdge* h, int forward) const;

protected:
  struct TCrossing {
    int from;
    int to;
    double t;
  };
  // The crossed edges in walking order, chain after chain; false when a
  // crossed edge lies in the plane or the plane passes through a vertex.
  // chainStarts gets the index in out where each chain begins.
  bool CollectCrossings(const T3DFrame& frame, std::vector<TCrossing>& out,
                        std::vector<std::size_t>* chainStarts = nullptr);
  // Called for each vertex a cut creates, and for the centre of its fan
  // (from = to = -1) before and after the fan is built.
  virtual void OnCutVertex(int /*vertex*/, int /*from*/, int /*to*/, double /*t*/) {}
  virtual void OnCutCentre(int /*centre*/, const std::vector<int>& /*rim*/, bool /*built*/) {}

private:
  friend struct TEdge;
  friend class TWEdgeMesh;
  void ClearVisited();
  void MarkRing(int vertex);
  int SplitEdge(TEdge* half, const T3DPoint& p);
  int CutThroughVertices(const T3DFrame& frame);
  void RemoveFacesAbove(const T3DFrame& frame);
  void CloseWithCap(const T3DFrame& frame, const TWEdgeSolid& cap);
  void CloseWithFan(const T3DFrame& frame, std::vector<int> rim);
  void BuildCaps(double height);
  int TurnFaces(const std::vector<char>& turn);

  TVertexList m_vertices;
  std::vector<std::unique_ptr<TWingedEdge>> m_edges;
  std::vector<std::unique_ptr<TFace>> m_faces;
  FaceFactory m_faceFactory;
  T3DBox m_box;
  double m_reserved[3] = {0, 0, 0};
  // Stored and read back; no face is made for it.
  int m_spareFaces = 0;
};

// Height of p above the XY plane of a frame.
double HeightAbovePlane(const T3DFrame& frame, const T3DPoint& p);

// The drawing's curve through the points of a section polyline, the last
// on the first for a closed one: the CAD polycurve, which the program
// installs at start-up (sections sit below the CAD entities). Null until
// then; an empty function removes it.
using TSectionCurveMaker = std::function<TEntity*(const std::vector<T3DPoint>& points)>;
void SetSectionCurveMaker(TSectionCurveMaker maker);
