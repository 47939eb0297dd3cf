// The mesher's planar mesh: nodes, edges stored as pairs of half-edges, and
// faces of three or four corners. Each half-edge knows the next and the
// previous half-edge leaving the same node (counter-clockwise and
// clockwise), so the half-edges around a node form a closed ring, and the
// face on its left. Regions are meshed into one of these per face, then
// merged; point insertion keeps the triangulation Delaunay by flips, and the
// frontal refinement and the smoothers work on it in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Tarq {

struct TMeshFace;
struct TMeshEdge;
struct TMeshHalfEdge;
class TGeoMesh2D;
class TMeshBoundary;

// Three doubles x, y, z; the plane operations look at x and y only (z
// carries a spacing or a value in some meshes).
struct TMeshPoint {
  double x = 0, y = 0, z = 0;
};

// Squared distance below which two points are one node: 2^-46.
constexpr double kMeshCoincidence2 = 1.4210854715202004e-14;

struct TMeshNode {
  double x = 0, y = 0, z = 0;
  // The element size wanted at the node; 0 for nodes made without one.
  double spacing = 0;
  // One half-edge leaving the node; null while it has no edge.
  TMeshHalfEdge* first = nullptr;
  // Position in the mesh's node list; -1 while detached.
  int index = -1;
  // Bit 0: smoothing must not move the node.
  std::uint8_t fixed = 0;
  // The finite-element node made from it, -1 until generation.
  int femNode = -1;

  // Pooled storage (see MeshRecordPool.h); delete works as for any record.
  static void* operator new(std::size_t size);
  static void operator delete(void* record, std::size_t size);
};

struct TMeshHalfEdge {
  enum : std::uint8_t { kSecondHalf = 1, kConstrained = 2 };

  // Index of the origin node in the node list.
  int origin = -1;
  // The next half-edge leaving the same origin, counter-clockwise, and the
  // one clockwise (inverse of next).
  TMeshHalfEdge* next = nullptr;
  TMeshHalfEdge* prev = nullptr;
  // The face to the left (between this and next), or null.
  TMeshFace* face = nullptr;
  std::uint8_t flags = 0;
  // The owning mesh's node list, through which origin is resolved.
  std::vector<TMeshNode*>* nodes = nullptr;

  TMeshHalfEdge* Twin() { return (flags & kSecondHalf) ? this - 1 : this + 1; }
  const TMeshHalfEdge* Twin() const { return (flags & kSecondHalf) ? this - 1 : this + 1; }
  TMeshEdge* Edge();
  const TMeshEdge* Edge() const;
  TMeshNode* Origin() const { return (*nodes)[origin]; }
  TMeshNode* Destination() const { return Twin()->Origin(); }
  int DestinationIndex() const { return Twin()->origin; }
  // Along the left face: the half-edge after this one, and the one before.
  TMeshHalfEdge* NextInFace() { return Twin()->prev; }
  TMeshHalfEdge* PrevInFace() { return next->Twin(); }
  bool Constrained() const { return (flags & kConstrained) != 0; }
};

// Both halves of one edge in one allocation: each half finds its twin and
// its record through its second-half flag.
struct TMeshEdge {
  TMeshHalfEdge half[2];
  int index = -1;
  // The finite-element node made at its middle for quadratic elements.
  int midsideFemNode = -1;

  // Pooled storage (see MeshRecordPool.h); delete works as for any record.
  static void* operator new(std::size_t size);
  static void operator delete(void* record, std::size_t size);
};

inline TMeshEdge* TMeshHalfEdge::Edge()
{
  return reinterpret_cast<TMeshEdge*>((flags & kSecondHalf) ? this - 1 : this);
}
inline const TMeshEdge* TMeshHalfEdge::Edge() const
{
  return reinterpret_cast<const TMeshEdge*>((flags & kSecondHalf) ? this - 1 : this);
}

struct TMeshFace;

// Told of each face that takes a place in a mesh's active list: a face
// listed, or the last one moved into the place of a face that left.
class TActiveListWatcher {
public:
  virtual void Placed(TMeshFace* face) = 0;
  // The face is about to be destroyed: nothing may read it afterwards.
  virtual void Removed(const TMeshFace* face) = 0;

protected:
  ~TActiveListWatcher() = default;
};

struct TMeshFace {
  // Refinement states.
  enum State { kNotAccepted = 0, kActive = 1, kWaiting = 2, kAccepted = 3 };

  explicit TMeshFace(int cornerCount = 3) : count(static_cast<std::uint8_t>(cornerCount)) {}
  virtual ~TMeshFace() = default;

  int index = -1;
  // Position in the mesh's active list, -1 while not listed.
  int activeIndex = -1;
  int state = kNotAccepted;
  // The plate made from it, -1 until generation.
  int femElement = -1;
  // Corner i leaves corner node i along the face; counter-clockwise.
  TMeshHalfEdge* corners[4] = {nullptr, nullptr, nullptr, nullptr};
  std::uint8_t count = 3;
  // Set by the refinement's classification.
  double cx = 0, cy = 0, cz = 0, radius = 0;

  TMeshNode* Corner(int i) const { return corners[i]->Origin(); }

  // Pooled storage (see MeshRecordPool.h); delete works as for any record.
  static void* operator new(std::size_t size);
  static void operator delete(void* record, std::size_t size);
};

// A two-dimensional search tree over mesh nodes, for merging coincident
// nodes: y is the key at even depths, x at odd ones; smaller goes left.
// Kept balanced, so that nodes fed in mesh order (often sorted) do not
// make it a list.
class TMeshNodeTree {
public:
  TMeshNodeTree() = default;
  ~TMeshNodeTree() { Clear(); }
  TMeshNodeTree(const TMeshNodeTree&) = delete;
  TMeshNodeTree& operator=(const TMeshNodeTree&) = delete;

  // False (and nothing entered) when a coincident node is there already.
  bool Insert(TMeshNode* node);
  // The node within the coincidence tolerance of (x, y), or null.
  TMeshNode* Find(double x, double y) const;
  // Takes the node out; false when it is not there.
  bool Remove(const TMeshNode* node);
  void Clear();
  std::size_t Size() const { return m_size; }
  // The longest path from the root (1 for a lone node, 0 when empty).
  int Depth() const;

  struct Item {
    Item* left = nullptr;
    Item* right = nullptr;
    TMeshNode* node = nullptr;
    // xmin, ymin, xmax, ymax of the nodes below, itself included: a row of
    // nodes sharing a key is pruned by the other coordinate.
    double box[4] = {0, 0, 0, 0};
  };

private:
  Item* m_root = nullptr;
  std::size_t m_size = 0;
};

class TGeoMesh2D {
public:
  TGeoMesh2D() = default;
  virtual ~TGeoMesh2D();
  TGeoMesh2D(const TGeoMesh2D&) = delete;
  TGeoMesh2D& operator=(const TGeoMesh2D&) = delete;

  // --- Structure -----------------------------------------------------------

  // With reuse, the node within the coincidence tolerance of the point (the
  // tree's when there is one, else the list searched from its end); else a
  // new node at (x, y, 0) whose spacing is the point's z. Not entered into
  // the tree. Throws the integer -1 when it cannot be allocated.
  virtual int AddNode(const TMeshPoint& point, bool reuse);
  // Appends the face and links it on the half-edges between consecutive
  // nodes (made where missing); the linking's result.
  bool MakeFace(TMeshFace* face, const int* nodes, int count);
  // Appends the face and links it on the given corner half-edges (corner i
  // leaves corner node i along the face), as MakeFace would on the same
  // nodes without looking them up round the nodes' rings.
  bool MakeFaceOn(TMeshFace* face, TMeshHalfEdge* const* corners, int count);
  bool MakeFaceFromPoints(TMeshFace* face, const TMeshPoint* points, int count);
  // A new edge from a to b, unlinked; returns its half leaving a.
  TMeshHalfEdge* NewEdge(int a, int b);
  TMeshHalfEdge* FindHalfEdge(int a, int b) const;
  TMeshHalfEdge* FindHalfEdge(const TMeshNode* a, const TMeshNode* b) const;
  bool RemoveFace(TMeshFace* face, bool dropLooseEdges);
  bool RemoveEdge(TMeshHalfEdge* half, bool dropOrphanNodes);
  bool RemoveNode(TMeshNode* node, bool destroy);
  bool RemoveNodeAt(const TMeshPoint& point, bool destroy);
  // Puts the node list in the given order (every listed node once) and
  // numbers the half-edges' origins after it.
  void RenumberNodes(const std::vector<TMeshNode*>& order);
  // Removes the first three nodes (the enclosing triangle's) with their edges.
  void RemoveBoundingTriangleNodes();
  // The bare flip of an edge between two triangles.
  void FlipEdgeTopology(TMeshHalfEdge* half);

  // --- Queries -------------------------------------------------------------

  static TMeshPoint EdgeVector(const TMeshHalfEdge* half);
  static TMeshPoint EdgeUnitVector(const TMeshHalfEdge* half);
  // The face across corner edge i, or null.
  static TMeshFace* NeighbourFace(const TMeshFace* face, int i);
  // Ring half-edges with a face, and ring length.
  static int FaceCount(const TMeshNode* node);
  static int Degree(const TMeshNode* node);
  // The next (counter-clockwise) half-edge of the ring after h that has no
  // face; the previous (clockwise) one whose twin has no face. Null when a
  // whole turn finds none.
  static TMeshHalfEdge* NextFreeHalfEdge(TMeshHalfEdge* h);
  static TMeshHalfEdge* PrevFreeHalfEdge(TMeshHalfEdge* h);

  void ResetZ();
  // xmin, ymin, xmax, ymax; an empty mesh gives the largest double and its
  // negative.
  void GetBoundingBox(double box[4]) const;

  // An empty string when the structure holds together (list positions, rings
  // closed and mutually inverse, twins, faces on their corners, corners
  // counter-clockwise and chained), else what is wrong first.
  std::string CheckInvariants() const;

  // --- Delaunay insertion --------------------------------------------------

  // A triangle on the nodes at the three points (reused when present),
  // counter-clockwise; the location start becomes its corner 0.
  virtual bool MakeFirstTriangle(const TMeshPoint& p1, const TMeshPoint& p2, const TMeshPoint& p3);
  // The enclosing triangle of the box xmin, ymin, xmax, ymax.
  virtual void MakeBoundingTriangle(const double box[4]);
  // Inserts a node and re-triangulates: false (out null) outside the mesh or
  // on an edge with one face, false (out the node) exactly on a node.
  virtual bool InsertPoint(const TMeshPoint& point, double spacing, TMeshNode*& out);
  // Flips an edge with faces on both sides (in refinement mode both are
  // classified again and the front updated).
  virtual void FlipEdge(TMeshHalfEdge* half);

  // The half-edge whose left face holds the point, or whose origin or
  // destination is exactly at it; null outside or when the walk runs out.
  TMeshHalfEdge* Locate(double x, double y);
  // Steps taken by location walks and flips made by insertions since the
  // mesh was made: the work insertion has cost so far.
  std::size_t InsertionWork() const { return m_insertionWork; }
  // z of the corners interpolated linearly over the triangle holding the
  // point; false outside.
  bool InterpolateZ(double x, double y, double& value);
  // The reference mesh's z at the point when it has one there, else the
  // corners' spacings interpolated over the face (extrapolated outside).
  double SpacingAt(const TMeshFace* face, const TMeshPoint& point, TGeoMesh2D* reference);
  // The first corner edge of the face the point lies on, or null.
  TMeshHalfEdge* FindEdgeContaining(const TMeshFace* face, const TMeshPoint& point) const;

  static bool RightOf(const TMeshHalfEdge* half, double x, double y);
  static bool LeftOf(const TMeshHalfEdge* half, double x, double y);
  // Within 1e-6 of an end, or between the ends within 1e-6 of the line.
  static bool OnSegment(const TMeshNode* a, const TMeshNode* b, double x, double y);

  // --- Mesh boundaries -----------------------------------------------------

  // Marks the closed loop's edges constrained and removes the edges that
  // leave its nodes on its outer side.
  void MarkAndTrim(TMeshBoundary& boundary);

  // --- Refinement and smoothing --------------------------------------------

  void ClassifyFace(TMeshFace* face, TGeoMesh2D* reference);
  void Enqueue(TMeshFace* face);
  void Dequeue(TMeshFace* face);
  void UpdateFront(TMeshFace* face);
  void StartRefinement();
  // False when the caller's stop function asked to stop (asked as
  // MeshStop.h says); the mesh is then left part refined.
  bool Refine(TGeoMesh2D* reference);
  // The total distance the nodes moved. Throws kMeshErrorStopped when the
  // stop function asks meanwhile.
  double SmoothByQuality();

  // --- Lists and state -----------------------------------------------------

  std::vector<TMeshNode*>& Nodes() { return m_nodes; }
  const std::vector<TMeshNode*>& Nodes() const { return m_nodes; }
  std::vector<TMeshEdge*>& Edges() { return m_edges; }
  const std::vector<TMeshEdge*>& Edges() const { return m_edges; }
  std::vector<TMeshFace*>& Faces() { return m_faces; }
  const std::vector<TMeshFace*>& Faces() const { return m_faces; }
  const std::vector<TMeshFace*>& Active() const { return m_active; }
  bool RefinementMode() const { return m_refinementMode != 0; }
  TMeshHalfEdge* LocationStart() const { return m_start; }
  void SetLocationStart(TMeshHalfEdge* half) { m_start = half; }
  // The merging passes' tree; made on first use, owned.
  TMeshNodeTree* NodeTree() const { return m_tree; }
  TMeshNodeTree& CreateNodeTree();
  TGeoMesh2D* ReferenceMesh() const { return m_reference; }
  // Null for none.
  void SetActiveWatcher(TActiveListWatcher* watcher) { m_watcher = watcher; }

private:
  // Links a face on its corner half-edges; false (nothing changed) when a
  // corner has a face already or a fan walk runs out.
  bool LinkFace(TMeshFace* face);
  // Enters the face in the face list with no corners; false (not entered)
  // for a null face or one listed already.
  bool AppendFace(TMeshFace* face);

  std::vector<TMeshNode*> m_nodes;
  std::vector<TMeshEdge*> m_edges;
  std::vector<TMeshFace*> m_faces;
  std::uint8_t m_refinementMode = 0;
  std::vector<TMeshFace*> m_active;
  TMeshHalfEdge* m_start = nullptr;
  TMeshNodeTree* m_tree = nullptr;
  TGeoMesh2D* m_reference = nullptr;
  TActiveListWatcher* m_watcher = nullptr;
  std::size_t m_insertionWork = 0;
};

// Moves every free node to the mean of its ring neighbours, sweep by sweep.
class LaplacianSmoother {
public:
  explicit LaplacianSmoother(TGeoMesh2D& mesh) : m_mesh(mesh) {}
  bool Run(int sweeps);

private:
  TGeoMesh2D& m_mesh;
  std::vector<TMeshPoint> m_scratch;
};

} // namespace Tarq
