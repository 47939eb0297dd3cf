// The half-edge mesh's structure: creation and removal of nodes, edges and
// faces, the linking of a face into the rings of its corners, the bare edge
// flip, the ring queries and the structural self-check.
#include "solver/mesher/GeoMesh2D.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <sstream>

#include "solver/mesher/PlanePredicates.h"
#include "solver/mesher/MeshStop.h"

namespace Tarq {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// A fan walk of the face linking gives up after this many steps.
constexpr int kLinkWalkLimit = 300;

// Bound for a walk around one ring when the mesh is not at hand: a ring of a
// sound mesh is no longer than twice the node count.
std::size_t RingLimit(const TMeshHalfEdge* h)
{
  return 2 * h->nodes->size() + 16;
}

// Compares the slot named by the element's own index with the element, so membership costs one
// lookup instead of a search. The element must still be alive, since its index is read.
bool InList(const TMeshNode* node, const std::vector<TMeshNode*>& list)
{
  return node && node->index >= 0 && static_cast<std::size_t>(node->index) < list.size() &&
         list[node->index] == node;
}

bool InList(const TMeshFace* face, const std::vector<TMeshFace*>& list)
{
  return face && face->index >= 0 && static_cast<std::size_t>(face->index) < list.size() &&
         list[face->index] == face;
}

bool InList(const TMeshEdge* edge, const std::vector<TMeshEdge*>& list)
{
  return edge && edge->index >= 0 && static_cast<std::size_t>(edge->index) < list.size() &&
         list[edge->index] == edge;
}

double CcwAngle(const TMeshHalfEdge* from, const TMeshHalfEdge* to)
{
  // A half-edge alone on its ring is its own successor, and the sector from it back to itself is
  // the whole turn, not zero.
  if (from == to)
    return kTwoPi;
  const TMeshPoint a = TGeoMesh2D::EdgeVector(from);
  const TMeshPoint b = TGeoMesh2D::EdgeVector(to);
  // The cross and dot products give the signed angle. From (1, 0) to (0, -1) they are -1 and 0, so
  // atan2 gives minus a quarter turn, which becomes three quarters of a turn counter-clockwise.
  double angle = std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
  if (angle < 0)
    angle += kTwoPi;
  return angle;
}

// How a face's two half-edges at one corner node join that node's ring.
struct TCornerPlan {
  // The kind depends on which of the two half-edges already sits on the ring: neither (kAlone on a
  // bare node, else kSpliceBoth), only in (kInsertIncoming), only out (kInsertOutgoing), or both
  // (kAdjacent when in already follows out, else kMoveFans). In each case the aim is the same: in
  // directly after out, with the face's sector between them.
  enum Kind { kAlone, kSpliceBoth, kAdjacent, kInsertIncoming, kInsertOutgoing, kMoveFans } kind = kAdjacent;
  TMeshHalfEdge* out = nullptr; // the corner: leaves the node along the face
  TMeshHalfEdge* in = nullptr;  // twin of the previous corner: leaves the node back along the face
  TMeshHalfEdge* gap = nullptr; // the free half-edge behind which something is spliced
};

// Walks next from start for at most kLinkWalkLimit steps, stopping before
// stop, and returns the first half-edge without a face; null when none.
TMeshHalfEdge* FindFreeForLink(TMeshHalfEdge* start, const TMeshHalfEdge* stop)
{
  TMeshHalfEdge* h = start;
  for (int step = 0; step < kLinkWalkLimit; ++step) {
    if (h == stop)
      return nullptr;
    if (!h->face)
      return h;
    h = h->next;
    if (h == start)
      return nullptr;
  }
  return nullptr;
}

// Only reads the ring and records what to do, so a false answer costs nothing. A null next or prev
// is taken to mean that the half-edge is not on a ring yet, which is the state Unlink leaves
// behind.
bool PlanCorner(TMeshHalfEdge* out, TMeshHalfEdge* in, TCornerPlan& plan)
{
  plan.out = out;
  plan.in = in;
  TMeshHalfEdge* rememberedNext = out->next;
  TMeshHalfEdge* rememberedPrev = in->prev;
  if (!rememberedNext && !rememberedPrev) {
    TMeshNode* node = out->Origin();
    if (!node->first) {
      plan.kind = TCornerPlan::kAlone;
      return true;
    }
    plan.kind = TCornerPlan::kSpliceBoth;
    plan.gap = FindFreeForLink(node->first, nullptr);
    // No free half-edge means faces close the node all round, or the walk gave up; either way the
    // face cannot be placed here.
    return plan.gap != nullptr;
  }
  if (!rememberedNext) {
    // No gap has to be searched for. The previous corner, which is in's twin, has no face yet, so
    // in a sound ring the sector just before in is free, and out goes there. The mirrored case
    // below uses the free sector just after out.
    plan.kind = TCornerPlan::kInsertIncoming;
    return true;
  }
  if (!rememberedPrev) {
    plan.kind = TCornerPlan::kInsertOutgoing;
    return true;
  }
  if (rememberedNext == in) {
    plan.kind = TCornerPlan::kAdjacent;
    return true;
  }
  // The fans from out's next round to in's prev sit where the face goes:
  // they move behind a free half-edge on the far side, between in and out.
  plan.kind = TCornerPlan::kMoveFans;
  // Starting at in and stopping before out keeps the search on the far side. A gap between out and
  // in would be among the fans that have to move.
  plan.gap = FindFreeForLink(in, out);
  return plan.gap != nullptr;
}

void ApplyCorner(const TCornerPlan& plan)
{
  TMeshHalfEdge* out = plan.out;
  TMeshHalfEdge* in = plan.in;
  switch (plan.kind) {
  case TCornerPlan::kAlone:
    // The two half-edges form a ring of two, each the successor and predecessor of the other, and
    // the node gets its entry into that ring.
    out->next = in;
    in->prev = out;
    in->next = out;
    out->prev = in;
    out->Origin()->first = out;
    break;
  case TCornerPlan::kSpliceBoth: {
    // The old successor is saved before gap->next is overwritten. The order becomes gap, out, in,
    // after, which also holds when gap was alone on the ring and after is gap itself.
    TMeshHalfEdge* after = plan.gap->next;
    plan.gap->next = out;
    out->prev = plan.gap;
    out->next = in;
    in->prev = out;
    in->next = after;
    after->prev = in;
    break;
  }
  case TCornerPlan::kAdjacent:
    break;
  case TCornerPlan::kInsertIncoming: {
    TMeshHalfEdge* before = in->prev;
    before->next = out;
    out->prev = before;
    out->next = in;
    in->prev = out;
    break;
  }
  case TCornerPlan::kInsertOutgoing: {
    TMeshHalfEdge* after = out->next;
    out->next = in;
    in->prev = out;
    in->next = after;
    after->prev = in;
    break;
  }
  case TCornerPlan::kMoveFans: {
    // With the ring out, f1, f2, in, g and g free, first is f1, last is f2 and after is out. The
    // result is out, in, g, f1, f2: the fans keep their inner order and move as one piece.
    TMeshHalfEdge* first = out->next;
    TMeshHalfEdge* last = in->prev;
    out->next = in;
    in->prev = out;
    TMeshHalfEdge* after = plan.gap->next;
    plan.gap->next = first;
    first->prev = plan.gap;
    last->next = after;
    after->prev = last;
    break;
  }
  }
}

// Takes a half-edge off its origin's ring. The node's entry moves to a neighbour, or becomes null
// when the ring is empty, which is what RemoveNode requires of a node it may drop.
void Unlink(TMeshHalfEdge* h)
{
  TMeshNode* node = h->Origin();
  if (!h->next) {
    if (node->first == h)
      node->first = nullptr;
    return;
  }
  if (h->next == h) {
    node->first = nullptr;
  } else {
    h->prev->next = h->next;
    h->next->prev = h->prev;
    // Done whether or not h was the entry, so first cannot be left pointing at h.
    node->first = h->next;
  }
  h->next = h->prev = nullptr;
}

} // namespace

// --- Structure ---------------------------------------------------------------

TGeoMesh2D::~TGeoMesh2D()
{
  // The mesh owns the faces, edges and nodes in its lists, including faces that callers allocated
  // and passed in.
  for (TMeshFace* face : m_faces)
    delete face;
  for (TMeshEdge* edge : m_edges)
    delete edge;
  for (TMeshNode* node : m_nodes)
    delete node;
  delete m_tree;
}

int TGeoMesh2D::AddNode(const TMeshPoint& point, bool reuse)
{
  if (reuse) {
    // Meshes keep z at 0 (the point's z is a spacing), so a match lies at 0.
    if (m_tree) {
      TMeshNode* found = m_tree->Find(point.x, point.y);
      // The tree only proposes a node; it counts when it is also in this mesh's list, because the
      // answer is an index into that list.
      if (found && found->z * found->z < kMeshCoincidence2 && InList(found, m_nodes))
        return found->index;
    } else {
      // Without a tree the whole list is searched, from the newest node back, so the cost grows
      // with the mesh.
      for (std::size_t i = m_nodes.size(); i-- > 0;) {
        const TMeshNode* node = m_nodes[i];
        const double dx = node->x - point.x, dy = node->y - point.y;
        if (dx * dx + dy * dy + node->z * node->z < kMeshCoincidence2)
          return static_cast<int>(i);
      }
    }
  }
  try {
    auto node = std::make_unique<TMeshNode>();
    node->x = point.x;
    node->y = point.y;
    node->spacing = point.z;
    node->index = static_cast<int>(m_nodes.size());
    // The unique_ptr lets go only after the list has taken the pointer, so a failed push_back
    // frees the node. A new node is not entered in the tree here; whoever uses the tree has to
    // insert it.
    m_nodes.push_back(node.get());
    return node.release()->index;
  } catch (const std::bad_alloc&) {
    // Running out of memory leaves the mesh code as a thrown int, here and in the other functions
    // that add to the lists.
    throw -1;
  }
}

// Makes an edge whose first half runs from a to b and returns that half. The edge is in the list
// but on no ring; LinkFace puts it there.
TMeshHalfEdge* TGeoMesh2D::NewEdge(int a, int b)
{
  const int count = static_cast<int>(m_nodes.size());
  if (a < 0 || b < 0 || a >= count || b >= count)
    return nullptr;
  try {
    auto edge = std::make_unique<TMeshEdge>();
    for (int k = 0; k < 2; ++k) {
      edge->half[k].origin = k == 0 ? a : b;
      edge->half[k].flags = k == 0 ? 0 : TMeshHalfEdge::kSecondHalf;
      // The halves keep the address of this mesh's node list and name their origin by index.
      // Moving a node within the list therefore means updating the origins of its half-edges.
      edge->half[k].nodes = &m_nodes;
    }
    edge->index = static_cast<int>(m_edges.size());
    m_edges.push_back(edge.get());
    return &edge.release()->half[0];
  } catch (const std::bad_alloc&) {
    throw -1;
  }
}

TMeshHalfEdge* TGeoMesh2D::FindHalfEdge(int a, int b) const
{
  const int count = static_cast<int>(m_nodes.size());
  if (a < 0 || b < 0 || a >= count || b >= count)
    return nullptr;
  return FindHalfEdge(m_nodes[a], m_nodes[b]);
}

// Walks the ring of a, so the direction counts: for an edge created from 3 to 7, asking for 7 to 3
// gives its second half. Edges not yet on a ring are not found. The step limit ends the walk on a
// ring that does not close.
TMeshHalfEdge* TGeoMesh2D::FindHalfEdge(const TMeshNode* a, const TMeshNode* b) const
{
  if (!a || !b || !a->first)
    return nullptr;
  TMeshHalfEdge* h = a->first;
  for (std::size_t step = 0, limit = 2 * m_edges.size() + 1; step < limit; ++step) {
    if (h->Destination() == b)
      return h;
    h = h->next;
    if (h == a->first)
      break;
  }
  return nullptr;
}

// From a successful append on, the face belongs to the mesh, even when the calling function then
// refuses to link it and answers false. A null face or one already listed is refused and stays
// with the caller.
bool TGeoMesh2D::AppendFace(TMeshFace* face)
{
  if (!face || InList(face, m_faces))
    return false;
  try {
    m_faces.push_back(face);
  } catch (const std::bad_alloc&) {
    throw -1;
  }
  face->index = static_cast<int>(m_faces.size()) - 1;
  for (TMeshHalfEdge*& corner : face->corners)
    corner = nullptr;
  return true;
}

bool TGeoMesh2D::MakeFaceOn(TMeshFace* face, TMeshHalfEdge* const* corners, int count)
{
  if (!AppendFace(face))
    return false;
  if (!corners || count < 3 || count > 4)
    return false;
  // The half-edges must form a closed chain: each ends at the node where the next begins, and the
  // last leads back to the first.
  for (int i = 0; i < count; ++i)
    if (!corners[i] || corners[i]->DestinationIndex() != corners[(i + 1) % count]->origin)
      return false;
  face->count = static_cast<std::uint8_t>(count);
  for (int i = 0; i < count; ++i)
    face->corners[i] = corners[i];
  return LinkFace(face);
}

bool TGeoMesh2D::MakeFace(TMeshFace* face, const int* nodes, int count)
{
  if (!AppendFace(face))
    return false;
  if (!nodes || count < 3 || count > 4)
    return false;
  const int nodeCount = static_cast<int>(m_nodes.size());
  for (int i = 0; i < count; ++i) {
    if (nodes[i] < 0 || nodes[i] >= nodeCount)
      return false;
    // A repeated node would make an edge from a node to itself or bring two corners of the face to
    // one ring.
    for (int j = 0; j < i; ++j)
      if (nodes[i] == nodes[j])
        return false;
  }
  face->count = static_cast<std::uint8_t>(count);
  for (int i = 0; i < count; ++i) {
    const int a = nodes[i], b = nodes[(i + 1) % count];
    // For nodes 0, 1, 2 the corners are 0 to 1, 1 to 2 and 2 to 0. A neighbour across the first
    // edge uses the twin, 1 to 0, so both share one edge. If the half-edge found already has a
    // face, LinkFace refuses.
    TMeshHalfEdge* h = FindHalfEdge(a, b);
    face->corners[i] = h ? h : NewEdge(a, b);
  }
  return LinkFace(face);
}

bool TGeoMesh2D::MakeFaceFromPoints(TMeshFace* face, const TMeshPoint* points, int count)
{
  int nodes[4] = {-1, -1, -1, -1};
  const bool valid = points && count >= 3 && count <= 4;
  // Points that coincide come back as the same node index, and MakeFace then refuses the face for
  // a repeated node. With bad input MakeFace is still called, with null, so the face is appended
  // in that case too.
  if (valid)
    for (int i = 0; i < count; ++i)
      nodes[i] = AddNode(points[i], true);
  return MakeFace(face, valid ? nodes : nullptr, count);
}

bool TGeoMesh2D::LinkFace(TMeshFace* face)
{
  const int n = face->count;
  // A half-edge borders at most one face, so a corner that is already taken refuses the new one.
  for (int i = 0; i < n; ++i)
    if (!face->corners[i] || face->corners[i]->face)
      return false;
  // Every corner is planned before anything changes, so a walk that runs out
  // leaves the rings as they were.
  TCornerPlan plans[4];
  // Corner i is paired with the twin of the corner before it; for i = 0 in a triangle that is
  // corner 2. Both leave the same node, and as the face's nodes differ, each plan touches a ring
  // of its own and stays valid while the others are applied.
  for (int i = 0; i < n; ++i)
    if (!PlanCorner(face->corners[i], face->corners[(i + n - 1) % n]->Twin(), plans[i]))
      return false;
  for (int i = 0; i < n; ++i) {
    face->corners[i]->face = face;
    ApplyCorner(plans[i]);
  }
  return true;
}

namespace {

// Fills the hole with the last active face, so removal takes constant time but changes the order.
// The watcher is told about the face that moved, and not when the removed face was itself the
// last.
void TakeOutOfActive(std::vector<TMeshFace*>& active, TMeshFace* face, TActiveListWatcher* watcher)
{
  const int position = face->activeIndex;
  if (position >= 0 && static_cast<std::size_t>(position) < active.size() && active[position] == face) {
    active[position] = active.back();
    active[position]->activeIndex = position;
    active.pop_back();
    if (watcher != nullptr && static_cast<std::size_t>(position) < active.size())
      watcher->Placed(active[position]);
  }
  face->activeIndex = -1;
}

} // namespace

bool TGeoMesh2D::RemoveFace(TMeshFace* face, bool dropLooseEdges)
{
  if (!InList(face, m_faces))
    return false;
  // A listed face must not outlive its removal in the active list.
  TakeOutOfActive(m_active, face, m_watcher);
  // Loose edges are only noted in this loop and removed once the face is out of the list, so that
  // RemoveEdge finds no face on them and does not call back into this function.
  TMeshEdge* loose[4] = {nullptr, nullptr, nullptr, nullptr};
  for (int i = 0; i < face->count && i < 4; ++i) {
    TMeshHalfEdge* corner = face->corners[i];
    if (!corner)
      continue;
    // A face that was refused by LinkFace may name corners that belong to another face; those keep
    // their owner.
    if (corner->face == face)
      corner->face = nullptr;
    if (dropLooseEdges && !corner->Twin()->face)
      loose[i] = corner->Edge();
  }
  const int position = face->index;
  m_faces[position] = m_faces.back();
  // Comes before the index is set to -1, so a face that is itself the last in the list still ends
  // with -1. Since the last face takes over the freed index, face indices held elsewhere may be
  // out of date after a removal.
  m_faces[position]->index = position;
  m_faces.pop_back();
  face->index = -1;
  for (TMeshEdge* edge : loose)
    if (edge && InList(edge, m_edges) && !edge->half[0].face && !edge->half[1].face)
      RemoveEdge(&edge->half[0], false);
  // The watcher is told while the face still exists but is no longer in either list. After this
  // call the pointer is dead.
  if (m_watcher != nullptr)
    m_watcher->Removed(face);
  delete face;
  return true;
}

bool TGeoMesh2D::RemoveEdge(TMeshHalfEdge* half, bool dropOrphanNodes)
{
  if (!half)
    return false;
  TMeshEdge* edge = half->Edge();
  if (!InList(edge, m_edges))
    return false;
  // The faces on both sides go first, since a face cannot lose one of its edges. Their other edges
  // stay, even if nothing uses them any more.
  for (TMeshHalfEdge& h : edge->half)
    if (h.face)
      RemoveFace(h.face, false);
  const int position = edge->index;
  m_edges[position] = m_edges.back();
  m_edges[position]->index = position;
  m_edges.pop_back();
  // Point location must not start from a freed half-edge.
  if (m_start == &edge->half[0] || m_start == &edge->half[1]) {
    // Takes the next half-edge on the same ring, else one on the twin's ring, else none. This has
    // to precede Unlink, which clears the links it reads.
    TMeshHalfEdge* h = m_start;
    m_start = h->next && h->next != h
                  ? h->next
                  : (h->Twin()->next && h->Twin()->next != h->Twin() ? h->Twin()->next : nullptr);
  }
  // Kept as pointers because the edge is about to be deleted and because removing the first node
  // may give the second a new index.
  TMeshNode* ends[2] = {edge->half[0].Origin(), edge->half[1].Origin()};
  Unlink(&edge->half[0]);
  Unlink(&edge->half[1]);
  delete edge;
  if (dropOrphanNodes) {
    // The second test keeps a node from being removed twice when both ends are the same.
    for (int k = 0; k < 2; ++k)
      if (!ends[k]->first && (k == 0 || ends[1] != ends[0]))
        RemoveNode(ends[k], true);
  }
  return true;
}

bool TGeoMesh2D::RemoveNode(TMeshNode* node, bool destroy)
{
  // A node with edges would leave half-edges without an origin.
  if (!InList(node, m_nodes) || node->first)
    return false;
  // The merging passes' tree must not keep a node the mesh lets go (a node
  // not in it is told by one lookup, not a search of the whole tree).
  if (m_tree && m_tree->Find(node->x, node->y) == node)
    m_tree->Remove(node);
  const int position = node->index;
  // The last node fills the hole, and the half-edges leaving it have to follow. Removing node 2 of
  // nodes 0 to 5 makes node 5 the new node 2, and the origins on its ring change from 5 to 2. Node
  // indices held by callers can be out of date after this.
  TMeshNode* moved = m_nodes.back();
  m_nodes[position] = moved;
  m_nodes.pop_back();
  if (moved != node) {
    moved->index = position;
    if (TMeshHalfEdge* h = moved->first) {
      std::size_t steps = 0, limit = 2 * m_edges.size() + 1;
      do {
        h->origin = position;
        h = h->next;
      } while (h != moved->first && ++steps < limit);
    }
  }
  if (destroy) {
    delete node;
  } else {
    // The node lives on without the mesh, and from here on the caller owns it.
    node->first = nullptr;
    node->index = -1;
  }
  return true;
}

bool TGeoMesh2D::RemoveNodeAt(const TMeshPoint& point, bool destroy)
{
  for (TMeshNode* node : m_nodes) {
    // Here z is compared as a coordinate, whereas AddNode takes the point's z as a spacing.
    const double dx = node->x - point.x, dy = node->y - point.y, dz = node->z - point.z;
    if (dx * dx + dy * dy + dz * dz < kMeshCoincidence2) {
      // Each RemoveEdge moves node->first on to another half-edge until the ring is empty, which
      // RemoveNode demands. Faces at the node disappear with the edges; the neighbouring nodes
      // stay.
      while (node->first) {
        PollMeshStop();
        RemoveEdge(node->first, false);
      }
      // The loop has to end here, because RemoveNode changes the list it runs over.
      return RemoveNode(node, destroy);
    }
  }
  return false;
}

// The order must hold each of the mesh's nodes exactly once; only the length is checked.
void TGeoMesh2D::RenumberNodes(const std::vector<TMeshNode*>& order)
{
  if (order.size() != m_nodes.size())
    return;
  // Origins still hold old indices, so the old list is needed to translate them. If nodes A, B, C
  // become C, A, B, an origin of 0 finds A in the old list and becomes 1.
  const std::vector<TMeshNode*> before = m_nodes;
  m_nodes = order;
  for (std::size_t i = 0; i < m_nodes.size(); ++i)
    m_nodes[i]->index = static_cast<int>(i);
  for (TMeshEdge* edge : m_edges) {
    PollMeshStop();
    for (TMeshHalfEdge& half : edge->half)
      half.origin = before[half.origin]->index;
  }
}

void TGeoMesh2D::RemoveBoundingTriangleNodes()
{
  // The triangle's corners must be the first three nodes. Their positions are copied before any
  // removal, since removing node 0 puts the last node in its place and the indices 0 to 2 then no
  // longer name the corners.
  TMeshPoint corners[3];
  const int count = static_cast<int>(std::min<std::size_t>(3, m_nodes.size()));
  for (int i = 0; i < count; ++i)
    corners[i] = {m_nodes[i]->x, m_nodes[i]->y, m_nodes[i]->z};
  for (int i = 0; i < count; ++i)
    RemoveNodeAt(corners[i], true);
}

// Turns the edge shared by two triangles into the other diagonal of their quadrilateral. With half
// from a to b, c on its left and d on its right, it ends up running from d to c. No positions are
// looked at: the caller has to know that the quadrilateral is convex. An edge with a free side or
// a face that is not a triangle is left alone.
void TGeoMesh2D::FlipEdgeTopology(TMeshHalfEdge* half)
{
  if (!half)
    return;
  TMeshHalfEdge* halves[2] = {half, half->Twin()};
  TMeshFace* faces[2] = {half->face, half->Twin()->face};
  if (!faces[0] || !faces[1] || faces[0]->count != 3 || faces[1]->count != 3)
    return;
  // Read first, because the loop below rewrites these links. For the names above they are a to c
  // and b to d, two outer sides that survive the flip.
  TMeshHalfEdge* oldNext[2] = {halves[0]->next, halves[1]->next};
  for (TMeshHalfEdge* q : halves) {
    TMeshHalfEdge* before = q->prev;
    // The old origin must not keep q as its entry once q has left its ring.
    q->Origin()->first = q->next;
    q->prev->next = q->next;
    q->next->prev = q->prev;
    // The vertex opposite the edge in the face on q's right.
    q->origin = before->DestinationIndex();
    // For q from a to b, before is a to d and ccw is d to a. Placing q just ahead of ccw puts it
    // between d to b and d to a, the sector the right-hand triangle held at d.
    TMeshHalfEdge* ccw = before->Twin();
    q->next = ccw;
    q->prev = ccw->prev;
    ccw->prev->next = q;
    ccw->prev = q;
    q->Origin()->first = q;
  }
  for (int k = 0; k < 2; ++k) {
    TMeshFace* face = faces[k];
    // Going round from c to a gives c to a, a to d and d to c for the first face; the second
    // becomes d to b, b to c and c to d. The face objects are kept, so pointers to them still
    // hold, though their corners have changed.
    TMeshHalfEdge* corner = oldNext[k]->Twin();
    for (int i = 0; i < 3; ++i) {
      face->corners[i] = corner;
      corner->face = face;
      corner = corner->NextInFace();
    }
  }
}

// --- Queries -----------------------------------------------------------------

TMeshPoint TGeoMesh2D::EdgeVector(const TMeshHalfEdge* half)
{
  const TMeshNode* a = half->Origin();
  const TMeshNode* b = half->Destination();
  return {b->x - a->x, b->y - a->y, b->z - a->z};
}

TMeshPoint TGeoMesh2D::EdgeUnitVector(const TMeshHalfEdge* half)
{
  TMeshPoint v = EdgeVector(half);
  const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // An edge between coincident nodes has no direction.
  if (length == 0)
    return {};
  return {v.x / length, v.y / length, v.z / length};
}

TMeshFace* TGeoMesh2D::NeighbourFace(const TMeshFace* face, int i)
{
  if (!face || i < 0 || i >= face->count || !face->corners[i])
    return nullptr;
  // The twin's face lies across side i; null there means the side is on a border.
  return face->corners[i]->Twin()->face;
}

int TGeoMesh2D::FaceCount(const TMeshNode* node)
{
  int count = 0;
  if (TMeshHalfEdge* h = node ? node->first : nullptr) {
    std::size_t steps = 0;
    const std::size_t limit = RingLimit(h);
    do {
      // Each half-edge stands for the sector up to its successor, so the sectors without a face
      // are the gaps. A node with five edges and one gap has four faces.
      count += h->face ? 1 : 0;
      h = h->next;
    } while (h != node->first && ++steps < limit);
  }
  return count;
}

int TGeoMesh2D::Degree(const TMeshNode* node)
{
  int count = 0;
  if (TMeshHalfEdge* h = node ? node->first : nullptr) {
    const std::size_t limit = RingLimit(h);
    do {
      ++count;
      h = h->next;
    } while (h != node->first && static_cast<std::size_t>(count) < limit);
  }
  return count;
}

TMeshHalfEdge* TGeoMesh2D::NextFreeHalfEdge(TMeshHalfEdge* h)
{
  if (!h || !h->next)
    return nullptr;
  TMeshHalfEdge* g = h;
  for (std::size_t step = 0, limit = RingLimit(h); step < limit; ++step) {
    // Steps before it tests, so h itself comes last and is returned only when it is the one free
    // half-edge on the ring.
    g = g->next;
    if (!g->face)
      return g;
    if (g == h)
      break;
  }
  return nullptr;
}

TMeshHalfEdge* TGeoMesh2D::PrevFreeHalfEdge(TMeshHalfEdge* h)
{
  if (!h || !h->prev)
    return nullptr;
  TMeshHalfEdge* g = h;
  for (std::size_t step = 0, limit = RingLimit(h); step < limit; ++step) {
    g = g->prev;
    // Tests the face on g's right through the twin, while NextFreeHalfEdge tests the one on the
    // left. The two searches thus find the two sides of a gap.
    if (!g->Twin()->face)
      return g;
    if (g == h)
      break;
  }
  return nullptr;
}

void TGeoMesh2D::ResetZ()
{
  for (TMeshNode* node : m_nodes)
    node->z = 0;
}

void TGeoMesh2D::GetBoundingBox(double box[4]) const
{
  const double big = std::numeric_limits<double>::max();
  // The box holds least x, least y, greatest x, greatest y. Starting inside out lets the first
  // node set all four; a mesh without nodes leaves it inside out.
  box[0] = box[1] = big;
  box[2] = box[3] = -big;
  for (const TMeshNode* node : m_nodes) {
    box[0] = std::min(box[0], node->x);
    box[1] = std::min(box[1], node->y);
    box[2] = std::max(box[2], node->x);
    box[3] = std::max(box[3], node->y);
  }
}

// The new tree is empty: nodes already in the mesh are not entered. As soon as it exists, AddNode
// looks for nodes to reuse in the tree alone and no longer in the list.
TMeshNodeTree& TGeoMesh2D::CreateNodeTree()
{
  if (!m_tree)
    m_tree = new TMeshNodeTree;
  return *m_tree;
}

// --- Self-check ---------------------------------------------------------------

std::string TGeoMesh2D::CheckInvariants() const
{
  std::ostringstream out;
  const std::size_t halfCount = 2 * m_edges.size();
  for (std::size_t i = 0; i < m_nodes.size(); ++i)
    if (!m_nodes[i] || m_nodes[i]->index != static_cast<int>(i)) {
      out << "node at " << i << " has index " << (m_nodes[i] ? m_nodes[i]->index : -2);
      return out.str();
    }
  for (std::size_t i = 0; i < m_faces.size(); ++i)
    if (!m_faces[i] || m_faces[i]->index != static_cast<int>(i)) {
      out << "face at " << i << " has index " << (m_faces[i] ? m_faces[i]->index : -2);
      return out.str();
    }
  // Active faces must be a subset of the face list, each knowing its own position.
  for (std::size_t i = 0; i < m_active.size(); ++i)
    if (!InList(m_active[i], m_faces) || m_active[i]->activeIndex != static_cast<int>(i)) {
      out << "active face at " << i << " is not listed there or not in the face list";
      return out.str();
    }
  const int nodeCount = static_cast<int>(m_nodes.size());
  for (std::size_t i = 0; i < m_edges.size(); ++i) {
    const TMeshEdge* edge = m_edges[i];
    if (!edge || edge->index != static_cast<int>(i)) {
      out << "edge at " << i << " has index " << (edge ? edge->index : -2);
      return out.str();
    }
    for (int k = 0; k < 2; ++k) {
      const TMeshHalfEdge& h = edge->half[k];
      if (((h.flags & TMeshHalfEdge::kSecondHalf) != 0) != (k == 1) || h.nodes != &m_nodes) {
        out << "edge " << i << " half " << k << ": wrong half flag or node list";
        return out.str();
      }
      if (h.origin < 0 || h.origin >= nodeCount) {
        out << "edge " << i << " half " << k << ": origin " << h.origin << " out of range";
        return out.str();
      }
      if (!h.next || !h.prev) {
        out << "edge " << i << " half " << k << ": not linked into a ring";
        return out.str();
      }
      // Tests both directions, since a splice that sets only one of the two links would pass a
      // test of the other.
      if (h.next->prev != &h || h.prev->next != &h) {
        out << "edge " << i << " half " << k << ": next and prev are not inverse";
        return out.str();
      }
      if (!InList(h.next->Edge(), m_edges) || h.next->origin != h.origin) {
        out << "edge " << i << " half " << k << ": next does not leave the same node";
        return out.str();
      }
      if (h.Twin()->Twin() != &h) {
        out << "edge " << i << " half " << k << ": twin of twin is not itself";
        return out.str();
      }
      if (h.face) {
        const TMeshFace* face = h.face;
        bool corner = false;
        for (int c = 0; c < face->count && c < 4; ++c)
          corner = corner || face->corners[c] == &h;
        if (!InList(face, m_faces) || !corner) {
          out << "edge " << i << " half " << k << ": its face does not have it as a corner";
          return out.str();
        }
      }
    }
  }
  // Every half-edge lies on the ring of its origin reached from the node's
  // first half-edge.
  std::vector<char> seen(halfCount, 0);
  for (const TMeshNode* node : m_nodes) {
    const TMeshHalfEdge* first = node->first;
    if (!first)
      continue;
    if (!InList(first->Edge(), m_edges) || first->origin != node->index) {
      out << "node " << node->index << ": first half-edge does not leave it";
      return out.str();
    }
    const TMeshHalfEdge* h = first;
    std::size_t steps = 0;
    double faceTurn = 0;
    bool hasGap = false;
    do {
      std::size_t slot =
          2 * static_cast<std::size_t>(h->Edge()->index) + (h->flags & TMeshHalfEdge::kSecondHalf);
      // Meeting a half-edge twice before returning to the first means that the ring runs into a
      // loop that leaves the first out.
      if (seen[slot]) {
        out << "node " << node->index << ": ring does not close at its first half-edge";
        return out.str();
      }
      seen[slot] = 1;
      if (h->face) {
        const double angle = CcwAngle(h, h->next);
        // Written as a negation so that an angle that is not a number fails too. Coincident nodes
        // give a zero vector and hence an angle of zero, which is caught here.
        if (!(angle > 0)) {
          out << "node " << node->index << ": a face sector of the ring has no angle";
          return out.str();
        }
        faceTurn += angle;
      } else {
        hasGap = true;
      }
      h = h->next;
    } while (h != first && ++steps <= halfCount);
    if (h != first) {
      out << "node " << node->index << ": ring is not closed";
      return out.str();
    }
    // Faces around a node cover at most one turn, exactly one when closed;
    // more means the ring is out of counter-clockwise order.
    if (faceTurn > kTwoPi * (1 + 1e-9) || (!hasGap && std::fabs(faceTurn - kTwoPi) > 1e-9 * kTwoPi)) {
      out << "node " << node->index << ": ring faces turn " << faceTurn / kTwoPi
          << " times round it, not in counter-clockwise order";
      return out.str();
    }
  }
  // Slot 2i + k stands for half k of edge i, so slot 11 is half 1 of edge 5. A slot still unseen
  // belongs to a second ring at the same node, which cannot be reached from the node's first
  // half-edge.
  for (std::size_t slot = 0; slot < halfCount; ++slot)
    if (!seen[slot]) {
      out << "edge " << slot / 2 << " half " << slot % 2 << ": not on the ring of its origin";
      return out.str();
    }
  for (const TMeshFace* face : m_faces) {
    const int n = face->count;
    if (n < 3 || n > 4) {
      out << "face " << face->index << ": " << n << " corners";
      return out.str();
    }
    std::vector<TPlanePoint> outline;
    for (int c = 0; c < n; ++c) {
      TMeshHalfEdge* corner = face->corners[c];
      if (!corner || !InList(corner->Edge(), m_edges) || corner->face != face) {
        out << "face " << face->index << ": corner " << c << " is not linked to it";
        return out.str();
      }
      // The next corner is checked by its node and by the way through the rings, so a ring in the
      // wrong order shows up even when the nodes match.
      if (corner->DestinationIndex() != face->corners[(c + 1) % n]->origin ||
          corner->NextInFace() != face->corners[(c + 1) % n]) {
        out << "face " << face->index << ": corner " << c << " does not lead to the next corner";
        return out.str();
      }
      outline.push_back({corner->Origin()->x, corner->Origin()->y});
    }
    // A quadrilateral needs only a positive area, so a concave one passes.
    const bool ccw = n == 3 ? Orient2D(outline[0], outline[1], outline[2]) > 0 : SignedArea(outline) > 0;
    if (!ccw) {
      out << "face " << face->index << ": corners not counter-clockwise";
      return out.str();
    }
  }
  return {};
}

} // namespace Tarq

// --- Node tree ------------------------------------------------------------------

namespace Tarq {

namespace {

using TTreeItem = TMeshNodeTree::Item;

// y orders the even depths and x the odd ones; the other coordinate only
// orders points that share the first, so that every key is distinct and a
// median splits a subtree in halves even on a row of nodes.
bool KeyLess(const TMeshNode* a, const TMeshNode* b, int depth)
{
  // At depth 0, (1, 5) comes before (0, 6) because its y is smaller; at depth 1 the order is
  // reversed, because x decides.
  if (depth % 2 == 0)
    return a->y < b->y || (a->y == b->y && a->x < b->x);
  return a->x < b->x || (a->x == b->x && a->y < b->y);
}

// A subtree deeper than log base 1/alpha of the size is rebuilt from the
// lowest ancestor on the path whose child holds more than alpha of it.
constexpr double kTreeAlpha = 0.7;
// The distance within which points coincide, a little widened so that the
// pruning never loses a point the exact test accepts.
const double kCoincidenceReach = std::sqrt(kMeshCoincidence2) * (1 + 1e-9);

// Items store no subtree size, so each call visits the whole subtree. The explicit stack keeps a
// deep tree from using up the call stack.
std::size_t CountItems(TTreeItem* item)
{
  std::size_t count = 0;
  std::vector<TTreeItem*> stack;
  if (item)
    stack.push_back(item);
  while (!stack.empty()) {
    TTreeItem* top = stack.back();
    stack.pop_back();
    ++count;
    if (top->left)
      stack.push_back(top->left);
    if (top->right)
      stack.push_back(top->right);
  }
  return count;
}

void CollectItems(TTreeItem* item, std::vector<TTreeItem*>& items)
{
  // The list doubles as the queue: items appended in the loop are visited by the same loop. What
  // the list held before is not visited again, so two subtrees can be collected one after the
  // other.
  std::size_t from = items.size();
  if (item)
    items.push_back(item);
  for (; from < items.size(); ++from) {
    TTreeItem* top = items[from];
    if (top->left)
      items.push_back(top->left);
    if (top->right)
      items.push_back(top->right);
  }
}

void SetPointBox(TTreeItem* item)
{
  // The box holds least x, least y, greatest x, greatest y of the item's subtree, and starts as
  // the item's own point.
  item->box[0] = item->box[2] = item->node->x;
  item->box[1] = item->box[3] = item->node->y;
}

void GrowBox(TTreeItem* item, const double box[4])
{
  item->box[0] = std::min(item->box[0], box[0]);
  item->box[1] = std::min(item->box[1], box[1]);
  item->box[2] = std::max(item->box[2], box[2]);
  item->box[3] = std::max(item->box[3], box[3]);
}

bool WithinReach(const TTreeItem* item, double x, double y)
{
  return item && x > item->box[0] - kCoincidenceReach && x < item->box[2] + kCoincidenceReach &&
         y > item->box[1] - kCoincidenceReach && y < item->box[3] + kCoincidenceReach;
}

// Relinks the existing items between lo and hi into a balanced subtree without allocating any. The
// depth must be the one at which the root will hang, because its parity decides which coordinate
// splits. Seven items give a root with three on either side.
TTreeItem* BuildBalanced(std::vector<TTreeItem*>& items, std::size_t lo, std::size_t hi, int depth)
{
  // The null also overwrites the old links of items that become leaves, which would otherwise
  // still lead to their former children.
  if (lo >= hi)
    return nullptr;
  const std::size_t mid = lo + (hi - lo) / 2;
  std::nth_element(
      items.begin() + lo, items.begin() + mid, items.begin() + hi,
      [depth](const TTreeItem* a, const TTreeItem* b) { return KeyLess(a->node, b->node, depth); });
  TTreeItem* root = items[mid];
  root->left = BuildBalanced(items, lo, mid, depth + 1);
  root->right = BuildBalanced(items, mid + 1, hi, depth + 1);
  // The children's boxes are complete at this point, so the root's box can be made from its own
  // point and theirs.
  SetPointBox(root);
  for (const TTreeItem* child : {root->left, root->right})
    if (child)
      GrowBox(root, child->box);
  return root;
}

// The depth is bounded by the balancing, so the recursion stays short.
TMeshNode* FindNear(const TTreeItem* item, int depth, double x, double y)
{
  // An empty branch or one whose box is out of reach ends the search. The loop descends one side
  // itself and recurses only where both sides may hold a match.
  while (WithinReach(item, x, y)) {
    TMeshNode* node = item->node;
    const double dx = node->x - x, dy = node->y - y;
    if (dx * dx + dy * dy < kMeshCoincidence2)
      return node;
    // The side the query's key falls on first, the other when its nodes
    // come within reach.
    const bool leftFirst = depth % 2 == 0 ? y < node->y : x < node->x;
    const TTreeItem* near = leftFirst ? item->left : item->right;
    const TTreeItem* far = leftFirst ? item->right : item->left;
    ++depth;
    if (!WithinReach(far, x, y)) {
      item = near;
      continue;
    }
    if (TMeshNode* found = FindNear(near, depth, x, y))
      return found;
    item = far;
  }
  return nullptr;
}

// The subtree usually gets a different root, so the caller has to hang the result in place of the
// old one.
TTreeItem* Rebuild(TTreeItem* subtree, int depth)
{
  std::vector<TTreeItem*> items;
  CollectItems(subtree, items);
  return BuildBalanced(items, 0, items.size(), depth);
}

} // namespace

// Refuses a node that coincides with one already entered, so a search has no need to choose
// between near neighbours. The tree refers to the nodes and creates only the items.
bool TMeshNodeTree::Insert(TMeshNode* node)
{
  if (!node || Find(node->x, node->y))
    return false;
  std::vector<TTreeItem*> path;
  int depth = 0;
  // Records the way from the root to the future parent. At the end depth is the new leaf's depth,
  // with the root at 0.
  for (TTreeItem* item = m_root; item; ++depth) {
    path.push_back(item);
    item = KeyLess(node, item->node, depth) ? item->left : item->right;
  }
  auto* added = new TTreeItem;
  added->node = node;
  SetPointBox(added);
  // Each ancestor's box has to cover the new point, or a search would prune the branch that holds
  // it.
  for (TTreeItem* item : path)
    GrowBox(item, added->box);
  if (path.empty())
    m_root = added;
  else if (KeyLess(node, path.back()->node, depth - 1))
    path.back()->left = added;
  else
    path.back()->right = added;
  ++m_size;
  // For ten nodes this is ln 10 / ln(1 / 0.7), about 6.46, so a leaf at depth 6 is accepted and
  // one at depth 7 starts a rebuild.
  const double limit = std::log(static_cast<double>(m_size)) / std::log(1 / kTreeAlpha);
  if (depth <= limit)
    return true;
  std::size_t childSize = 1;
  TTreeItem* child = added;
  for (int i = depth - 1; i >= 0; --i) {
    TTreeItem* parent = path[i];
    // Sizes are counted on the way up, adding the sibling's items and the parent to what is known
    // of the child. A child with 8 of 10 items is over the share of 0.7 and has its parent
    // rebuilt; one with 6 sends the climb a level higher. If no child on the path were over its
    // share, the depth could not have passed the limit.
    const std::size_t size = 1 + childSize + CountItems(parent->left == child ? parent->right : parent->left);
    if (childSize > kTreeAlpha * size) {
      TTreeItem* rebuilt = Rebuild(parent, i);
      if (i == 0)
        m_root = rebuilt;
      else if (path[i - 1]->left == parent)
        path[i - 1]->left = rebuilt;
      else
        path[i - 1]->right = rebuilt;
      break;
    }
    childSize = size;
    child = parent;
  }
  return true;
}

TMeshNode* TMeshNodeTree::Find(double x, double y) const
{
  return FindNear(m_root, 0, x, y);
}

bool TMeshNodeTree::Remove(const TMeshNode* node)
{
  if (!node)
    return false;
  // The search follows the node's position; a node moved since it was
  // entered is looked for everywhere.
  struct Step {
    TTreeItem* item;
    TTreeItem* parent;
    int depth;
  };
  // The first round follows the keys down a single path; only if that fails does the second visit
  // the whole tree. The match is by pointer, not by position.
  for (bool everywhere : {false, true}) {
    std::vector<Step> stack;
    if (m_root)
      stack.push_back({m_root, nullptr, 0});
    while (!stack.empty()) {
      const Step step = stack.back();
      stack.pop_back();
      TTreeItem* item = step.item;
      if (item->node == node) {
        // The item's subtree is rebuilt from its children at its depth.
        std::vector<TTreeItem*> items;
        CollectItems(item->left, items);
        CollectItems(item->right, items);
        // Ancestors keep their boxes, which may now be larger than needed. They still cover what
        // is left, so a search may look into a branch in vain but misses nothing.
        TTreeItem* rebuilt = BuildBalanced(items, 0, items.size(), step.depth);
        if (!step.parent)
          m_root = rebuilt;
        else if (step.parent->left == item)
          step.parent->left = rebuilt;
        else
          step.parent->right = rebuilt;
        // Only the item is deleted; the node remains with its owner.
        delete item;
        --m_size;
        return true;
      }
      const bool less = KeyLess(node, item->node, step.depth);
      if (item->left && (everywhere || less))
        stack.push_back({item->left, item, step.depth + 1});
      if (item->right && (everywhere || !less))
        stack.push_back({item->right, item, step.depth + 1});
    }
  }
  return false;
}

void TMeshNodeTree::Clear()
{
  std::vector<TTreeItem*> items;
  // All items are collected before the first is deleted, since the children are reached through
  // their parents.
  CollectItems(m_root, items);
  for (TTreeItem* item : items)
    delete item;
  m_root = nullptr;
  m_size = 0;
}

// Counts levels, so a lone root gives 1 and an empty tree 0. That is one more than the depth
// Insert works with, where the root is at 0.
int TMeshNodeTree::Depth() const
{
  int deepest = 0;
  std::vector<std::pair<TTreeItem*, int>> stack;
  if (m_root)
    stack.emplace_back(m_root, 1);
  while (!stack.empty()) {
    auto [item, depth] = stack.back();
    stack.pop_back();
    deepest = std::max(deepest, depth);
    if (item->left)
      stack.emplace_back(item->left, depth + 1);
    if (item->right)
      stack.emplace_back(item->right, depth + 1);
  }
  return deepest;
}

} // namespace Tarq
