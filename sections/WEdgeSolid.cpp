/*
 * Keeps a surface of faces as vertices, two-sided edge records and faces, and cuts it with a
 * plane. Connectivity lives in rings: next and prev lead round the outgoing half-edges of one
 * vertex, and a half-edge's face fills the gap up to its next. AddFace finds or makes the sides
 * and lets Link splice the rings; splitting and turning remove faces and add them again that way,
 * so pointers to faces and edges go stale while vertex numbers hold. Plane walks share the Visited
 * flag, cleared before each section. A cut finds its crossings and settles its cap first, then
 * splits edges, drops the faces above and closes the opening.
 */
#include "sections/WEdgeSolid.h"

#include "foundation/Intersections.h"
#include "foundation/RegionCutting.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <deque>
#include <set>
#include <utility>

namespace {
// Serves as a height difference, as a fraction along an edge and as a distance between section
// points.
const double kSameHeight = 1e-8;
const double kVertexMerge2 = 1e-12; // squared distance of FindOrAddVertex
// A distance: how far a vertex may lie from a plane, or a split point from its edge's line, and
// still count as on it.
const double kOnLine = 1e-6;

// Both half-edges must start at the same vertex: the chain runs round that vertex, not round a
// face.
void Chain(TEdge* a, TEdge* b)
{
  a->next = b;
  b->prev = a;
}

// Drops the height over the plane. FromPlane undoes this for a point in the plane, given
// orthonormal axes.
T2DPoint InPlane(const T3DFrame& frame, const T3DPoint& p)
{
  const T3DPoint d = p.Subtract(frame.GetOrigin());
  return {d.Dot(frame.GetAxis(0)), d.Dot(frame.GetAxis(1))};
}
} // namespace

// Signed: positive on the side the frame's third axis points to, which is the side a cut removes.
double HeightAbovePlane(const T3DFrame& frame, const T3DPoint& p)
{
  return p.Subtract(frame.GetOrigin()).Dot(frame.GetAxis(2));
}

// ----------------------------------------------------------------- TEdge

TEdge* TEdge::Twin() const
{
  // Both halves sit inside their record, so the flag alone tells which one this is and no twin
  // pointer has to be kept up.
  return (flags & SecondHalf) ? &record->first : &record->second;
}

// The split can destroy this half-edge, so go on with the returned vertex number and not with this
// pointer.
int TEdge::SplitAt(const T3DPoint& p, TWEdgeSolid* solid)
{
  return solid->SplitEdge(this, p);
}

// ----------------------------------------------------------------- TFace

int TFace::Link()
{
  const int n = m_count;
  if (n < 3)
    return 0;
  // A half-edge carries one face. A neighbour must run along the shared edge the other way, so a
  // face wound against its neighbour is refused here.
  for (int i = 0; i < n; ++i)
    if (m_edges[i]->face)
      return 0;

  // Every link the repair may touch, for a clean rollback.
  struct TSaved {
    TEdge* e;
    TEdge* next;
    TEdge* prev;
  };
  std::vector<TSaved> saved;
  std::vector<std::pair<TVertex*, TEdge*>> savedVertices;
  TVertexList& vertices = *m_edges[0]->vertices;
  // Limits the ring walks below, so that a ring that fails to close cannot hang them; 100 vertices
  // give 416 steps.
  const std::size_t bound = 4 * vertices.size() + 16;
  for (int i = 0; i < n; ++i) {
    TEdge* h = m_edges[i];
    TVertex* v = vertices[h->vertex].get();
    // All links are read before the first splice, so a half-edge saved twice carries the same
    // values both times.
    savedVertices.emplace_back(v, v->edge);
    saved.push_back({h, h->next, h->prev});
    saved.push_back({h->Twin(), h->Twin()->next, h->Twin()->prev});
    if (TEdge* e = v->edge) {
      std::size_t k = 0;
      do {
        saved.push_back({e, e->next, e->prev});
        e = e->next;
      } while (e && e != v->edge && ++k < bound);
    }
  }
  // Returns 0 so that a failing corner can return it directly. Face pointers need no undoing, as
  // they are set after the last corner has succeeded.
  auto rollback = [&] {
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
      it->e->next = it->next;
      it->e->prev = it->prev;
    }
    for (auto it = savedVertices.rbegin(); it != savedVertices.rend(); ++it)
      it->first->edge = it->second;
    return 0;
  };
  // The first outgoing half-edge from e onwards (up to, not including,
  // stop) whose gap to its successor holds no face.
  auto freeGap = [&](TEdge* e, TEdge* stop) -> TEdge* {
    // Without a stop, a ring whose gaps are all filled is walked round until the bound runs out,
    // and the answer is null.
    for (std::size_t k = 0; e && e != stop && k < bound; ++k, e = e->next) {
      if (!e->face)
        return e;
      if (e->next == stop)
        break;
    }
    return nullptr;
  };

  // At each corner the new face fills the gap from h (outgoing) to t (the
  // twin of the edge coming in), so h.next must become t.
  for (int i = 0; i < n; ++i) {
    TEdge* h = m_edges[i];
    TEdge* t = m_edges[(i + n - 1) % n]->Twin();
    TVertex* v = vertices[h->vertex].get();
    const bool hIn = h->next != nullptr;
    const bool tIn = t->next != nullptr;
    // Neither side is in the ring of this vertex yet.
    if (!hIn && !tIn) {
      // The first face at a vertex makes a ring of two: the gap from h to t is for the face, the
      // one from t back to h stays free.
      if (!v->edge) {
        Chain(h, t);
        Chain(t, h);
        v->edge = h;
      } else {
        // The pair goes into a free gap: g, after becomes g, h, t, after. The gaps on both sides
        // of the pair stay free for later faces.
        TEdge* g = freeGap(v->edge, nullptr);
        if (!g)
          return rollback();
        TEdge* after = g->next;
        Chain(g, h);
        Chain(h, t);
        Chain(t, after);
      }
    } else if (hIn && !tIn) {
      // The gap behind h is free, since h has no face, so t goes right after it. h's old successor
      // must be read before the second call overwrites it.
      Chain(t, h->next);
      Chain(h, t);
    } else if (!hIn && tIn) {
      // The mirror case: h goes right before t. That gap is free because the incoming side, t's
      // twin, has no face.
      Chain(t->prev, h);
      Chain(h, t);
    } else if (h->next != t) {
      // The fan between h and t moves to another free gap of the vertex.
      TEdge* a = h->next;
      // The half-edges from a to b stand between h and t. The ring h, a..b, t, .., g, after
      // becomes h, t, .., g, a..b, after.
      TEdge* b = t->prev;
      TEdge* g = freeGap(t, h);
      // The faces from t round to h leave no opening, so the fan has nowhere to go and the face
      // cannot be joined at this corner.
      if (!g)
        return rollback();
      TEdge* after = g->next;
      Chain(h, t);
      Chain(g, a);
      Chain(b, after);
    }
  }
  for (int i = 0; i < n; ++i)
    m_edges[i]->face = this;
  return 1;
}

// Uses the first three corners by the right-hand rule: counterclockwise corners give a normal
// towards the viewer. Corners in one line give the zero vector, not a division by zero.
T3DPoint TFace::ComputeNormal() const
{
  const T3DPoint& a = GetCornerPoint(0);
  const T3DPoint n = GetCornerPoint(1).Subtract(a).CrossProduct(GetCornerPoint(2).Subtract(a));
  const double l = n.Length();
  return l > 0 ? ScaleVector3D(1 / l, n) : n;
}

int TFace::IntersectRay(const T3DPoint& p, const double* view, T3DPoint* hit) const
{
  const T3DPoint corners[3] = {GetCornerPoint(0), GetCornerPoint(1), GetCornerPoint(2)};
  return PickTriangle(corners, p, view, hit);
}

// ----------------------------------------------------------- TWEdgeSolid

IMPLEMENT_SERIAL(TWEdgeSolid, TEntity, 1)

TWEdgeSolid::TWEdgeSolid() : m_faceFactory([] { return std::make_unique<TFace>(3); })
{
  m_box.min = m_box.max = T3DPoint(0, 0, 0);
  SetColor(255);
}

TWEdgeSolid::~TWEdgeSolid() = default;

// Returns the number of a vertex closer than 1e-6 when search is set, else of a new one. A point
// 5e-7 away has squared distance 2.5e-13 and is merged; one 2e-6 away has 4e-12 and is not. The
// search runs over the whole list from the newest vertex back, so its cost grows with the solid.
int TWEdgeSolid::FindOrAddVertex(const T3DPoint& p, int search)
{
  if (search)
    for (int i = GetVertexCount() - 1; i >= 0; --i) {
      const T3DPoint d = m_vertices[i]->point.Subtract(p);
      if (d.Dot(d) < kVertexMerge2)
        return i;
    }
  auto v = std::make_unique<TVertex>();
  v->point = p;
  v->index = GetVertexCount();
  m_vertices.push_back(std::move(v));
  return GetVertexCount() - 1;
}

// Walks the ring of from. An edge made in the direction to-from is found as well, because its
// second half starts at from.
TEdge* TWEdgeSolid::FindHalfEdge(int from, int to) const
{
  if (from < 0 || from >= GetVertexCount())
    return nullptr;
  TEdge* start = m_vertices[from]->edge;
  TEdge* e = start;
  // A ring cannot hold more half-edges than the solid has, two for each record; the limit ends the
  // walk on a ring that does not come back to its start.
  for (std::size_t k = 0; e && k <= 2 * m_edges.size(); ++k) {
    if (e->EndVertex() == to)
      return e;
    e = e->next;
    if (e == start)
      break;
  }
  return nullptr;
}

// The new halves belong to no ring until Link splices them. The returned pointer stays good while
// m_edges grows, because the list holds owning pointers and not the records themselves.
TEdge* TWEdgeSolid::NewEdge(int from, int to)
{
  auto w = std::make_unique<TWingedEdge>();
  w->index = GetEdgeCount();
  w->first.vertex = from;
  w->second.vertex = to;
  w->second.flags = TEdge::SecondHalf;
  for (TEdge* h : {&w->first, &w->second}) {
    // Half-edges look up their points by number through this list, so they depend on the solid's
    // own vertex list staying in place.
    h->vertices = &m_vertices;
    h->record = w.get();
  }
  m_edges.push_back(std::move(w));
  return &m_edges.back()->first;
}

// Takes the face over and destroys it when refused. The corners must be distinct existing vertices
// and as many as the face can hold; on 0 the edges, rings and faces are as before.
int TWEdgeSolid::AddFace(std::unique_ptr<TFace> face, const int* corners, int n)
{
  if (!face || n < 3 || n > face->GetCapacity())
    return 0;
  for (int i = 0; i < n; ++i) {
    if (corners[i] < 0 || corners[i] >= GetVertexCount())
      return 0;
    for (int j = 0; j < i; ++j)
      if (corners[i] == corners[j])
        return 0;
  }
  const int edgesBefore = GetEdgeCount();
  for (int i = 1; i <= n; ++i) {
    const int from = corners[i - 1];
    // The modulo closes the outline: for n = 3 the sides are 0-1, 1-2 and 2-0, and side i starts
    // at corner i.
    const int to = corners[i % n];
    TEdge* h = FindHalfEdge(from, to);
    face->m_edges[i - 1] = h ? h : NewEdge(from, to);
  }
  face->m_count = n;
  if (!face->Link()) {
    // Edges made for the refused face would stay outside every ring.
    while (GetEdgeCount() > edgesBefore)
      m_edges.pop_back();
    return 0;
  }
  face->index = GetFaceCount();
  m_faces.push_back(std::move(face));
  return 1;
}

// Points that merge into one vertex give a repeated corner, which AddFace refuses. Vertices added
// for a refused face stay in the solid.
int TWEdgeSolid::AddFaceFromPoints(std::unique_ptr<TFace> face, const T3DPoint* points, int n)
{
  std::vector<int> corners(n);
  for (int i = 0; i < n; ++i)
    corners[i] = FindOrAddVertex(points[i], 1);
  return AddFace(std::move(face), corners.data(), n);
}

// Frees the face's sides and destroys it. Rings keep their order; with removeLooseEdges, sides
// left without a face on both halves go too. Vertices stay.
int TWEdgeSolid::RemoveFace(TFace* face, int removeLooseEdges)
{
  if (!face)
    return 0;
  // The index is the face's position unless a caller renumbered oddly.
  auto it =
      face->index >= 0 && face->index < GetFaceCount() && m_faces[face->index].get() == face
          ? m_faces.begin() + face->index
          : std::find_if(m_faces.begin(), m_faces.end(), [face](const auto& f) { return f.get() == face; });
  if (it == m_faces.end())
    return 0;
  // The records are noted while the face still lists its sides; the loose ones are dropped after
  // it has left the list.
  std::vector<TWingedEdge*> records;
  for (int i = 0; i < face->m_count; ++i) {
    TEdge* h = face->m_edges[i];
    if (h->face == face)
      h->face = nullptr;
    records.push_back(h->record);
  }
  const std::size_t pos = static_cast<std::size_t>(it - m_faces.begin());
  std::unique_ptr<TFace> owned = std::move(m_faces[pos]);
  // The last face moves into the hole, so face numbers change: a loop over positions must look at
  // the same position again after a removal.
  if (pos + 1 != m_faces.size()) {
    m_faces[pos] = std::move(m_faces.back());
    m_faces[pos]->index = static_cast<int>(pos);
  }
  m_faces.pop_back();
  if (removeLooseEdges)
    for (TWingedEdge* w : records)
      if (!w->first.face && !w->second.face)
        RemoveEdge(&w->first);
  return 1;
}

// Removes the faces on both sides first, then the record. Other sides of those faces stay, even
// when they are left with no face.
int TWEdgeSolid::RemoveEdge(TEdge* half)
{
  TWingedEdge* w = half->record;
  // The 0 keeps RemoveFace from removing this same edge, which would leave w dangling for the
  // steps below.
  if (w->first.face)
    RemoveFace(w->first.face, 0);
  if (w->second.face)
    RemoveFace(w->second.face, 0);
  for (TEdge* h : {&w->first, &w->second}) {
    TVertex* v = m_vertices[h->vertex].get();
    TEdge* next = h->next;
    // Takes the half-edge out of its ring and lets the vertex point to a remaining one. A
    // half-edge alone in its ring leaves the vertex without edges.
    if (next && next != h) {
      next->prev = h->prev;
      h->prev->next = next;
      if (v->edge == h)
        v->edge = next;
    } else if (v->edge == h) {
      v->edge = nullptr;
    }
  }
  const auto it =
      w->index >= 0 && w->index < GetEdgeCount() && m_edges[w->index].get() == w
          ? m_edges.begin() + w->index
          : std::find_if(m_edges.begin(), m_edges.end(), [w](const auto& e) { return e.get() == w; });
  const std::size_t pos = static_cast<std::size_t>(it - m_edges.begin());
  if (pos + 1 != m_edges.size()) {
    std::swap(m_edges[pos], m_edges.back());
    m_edges[pos]->index = static_cast<int>(pos);
  }
  m_edges.pop_back();
  return 1;
}

// Needs a point within 1e-8 (1e-16 squared), much closer than the 1e-6 at which FindOrAddVertex
// merges. The lowest matching number goes.
int TWEdgeSolid::RemoveVertex(const T3DPoint& p)
{
  int found = -1;
  for (int i = 0; i < GetVertexCount() && found < 0; ++i) {
    const T3DPoint d = m_vertices[i]->point.Subtract(p);
    if (d.Dot(d) < 1e-16)
      found = i;
  }
  return found < 0 ? 0 : RemoveVertexAt(found);
}

// Removes the vertex with its edges and their faces. The last vertex takes over the number found,
// so numbers held elsewhere for that last vertex no longer fit.
int TWEdgeSolid::RemoveVertexAt(int found)
{
  if (found < 0 || found >= GetVertexCount())
    return 0;
  // Each pass takes one half-edge off this ring, and the loop ends when RemoveEdge sets the
  // vertex's edge to null.
  while (TEdge* e = m_vertices[found]->edge)
    RemoveEdge(e);
  const int last = GetVertexCount() - 1;
  if (found != last) {
    TVertex* moved = m_vertices[last].get();
    std::swap(m_vertices[found], m_vertices[last]);
    moved->index = found;
    // Half-edges starting there name the vertex by its new position.
    for (auto& w : m_edges)
      for (TEdge* h : {&w->first, &w->second})
        if (h->vertex == last)
          h->vertex = found;
  }
  m_vertices.pop_back();
  return 1;
}

// Makes each number equal its position again, which code using index as a subscript depends on.
void TWEdgeSolid::Renumber()
{
  for (int i = 0; i < GetVertexCount(); ++i)
    m_vertices[i]->index = i;
  for (int i = 0; i < GetEdgeCount(); ++i)
    m_edges[i]->index = i;
  for (int i = 0; i < GetFaceCount(); ++i)
    m_faces[i]->index = i;
}

int TWEdgeSolid::ReverseOrientation()
{
  return TurnFaces(std::vector<char>(m_faces.size(), 1));
}

// Turns the piece joined to the seed across edges; pieces that meet it at no more than a vertex
// keep their direction. A null seed means the first face.
int TWEdgeSolid::ReverseOrientation(TFace* seed)
{
  if (m_faces.empty())
    return 1;
  if (!seed)
    seed = m_faces[0].get();
  // The faces reached from the seed across edges, by a queue: a large cap
  // would exhaust the stack of a recursive walk.
  Renumber();
  // Indexed by face number, hence the renumbering just before. It also marks the faces already
  // queued, so each enters the queue once.
  std::vector<char> turn(m_faces.size(), 0);
  std::vector<TFace*> queue{seed};
  turn[seed->index] = 1;
  for (std::size_t k = 0; k < queue.size(); ++k) {
    const TFace* f = queue[k];
    for (int i = 0; i < f->m_count; ++i)
      if (TFace* g = f->m_edges[i]->Twin()->face; g && !turn[g->index]) {
        turn[g->index] = 1;
        queue.push_back(g);
      }
  }
  return TurnFaces(turn);
}

// Rebuilds edges and faces from copied corner numbers, reversed for the marked faces: 4, 7, 9
// becomes 9, 7, 4. Pointers to old edges and faces are invalid afterwards. The marks must cover
// whole edge-connected pieces, or a turned face would run along a shared edge in its neighbour's
// direction and be refused.
int TWEdgeSolid::TurnFaces(const std::vector<char>& turn)
{
  struct TFaceCopy {
    std::vector<int> corners;
    int tag;
    unsigned char flags;
  };
  std::vector<TFaceCopy> copies;
  for (std::size_t k = 0; k < m_faces.size(); ++k) {
    const TFace* f = m_faces[k].get();
    TFaceCopy c{{}, f->tag, f->flags};
    for (int i = 0; i < f->m_count; ++i)
      c.corners.push_back(f->GetCorner(turn[k] ? f->m_count - 1 - i : i));
    copies.push_back(std::move(c));
  }
  // Feature marks are kept by vertex pair, smaller number first, because the records are replaced
  // and a new one may run the other way.
  std::set<std::pair<int, int>> features;
  for (const auto& w : m_edges)
    if (w->first.flags & TEdge::Feature)
      features.insert(std::minmax(w->first.vertex, w->second.vertex));
  m_faces.clear();
  m_edges.clear();
  // The old half-edges are gone, so the vertices must forget them before AddFace walks the rings.
  for (auto& v : m_vertices)
    v->edge = nullptr;
  for (const TFaceCopy& c : copies) {
    auto f = NewFace();
    f->tag = c.tag;
    f->flags = c.flags;
    AddFace(std::move(f), c.corners.data(), static_cast<int>(c.corners.size()));
  }
  for (const auto& w : m_edges)
    if (features.count(std::minmax(w->first.vertex, w->second.vertex)))
      w->SetFlag(TEdge::Feature);
  return 1;
}

// Counts vertices without edges too. With no vertices the box comes back inverted, min at DBL_MAX
// and max at -DBL_MAX.
T3DBox TWEdgeSolid::GetBoundingBox()
{
  m_box.min = T3DPoint(DBL_MAX, DBL_MAX, DBL_MAX);
  m_box.max = T3DPoint(-DBL_MAX, -DBL_MAX, -DBL_MAX);
  for (const auto& v : m_vertices) {
    const T3DPoint& p = v->point;
    m_box.min = {std::min(m_box.min.x, p.x), std::min(m_box.min.y, p.y), std::min(m_box.min.z, p.z)};
    m_box.max = {std::max(m_box.max.x, p.x), std::max(m_box.max.y, p.y), std::max(m_box.max.z, p.z)};
  }
  return m_box;
}

// ------------------------------------------------------ walking a plane

void TWEdgeSolid::ClearVisited()
{
  // Marks left by an earlier section would hide edges from FindEdgeCrossingPlane.
  for (auto& w : m_edges) {
    w->first.flags &= static_cast<unsigned char>(~TEdge::Visited);
    w->second.flags &= static_cast<unsigned char>(~TEdge::Visited);
  }
}

// Marks the edges at a vertex the section passes through, so that none of them starts a second
// chain through the same point.
void TWEdgeSolid::MarkRing(int vertex)
{
  TEdge* start = m_vertices[vertex]->edge;
  TEdge* e = start;
  for (std::size_t k = 0; e && k <= 2 * m_edges.size(); ++k) {
    e->record->SetFlag(TEdge::Visited);
    e = e->next;
    if (e == start)
      break;
  }
}

// Returns an unvisited half-edge directed from on or above the plane to strictly below. Height 0
// counts as above: ends at 0 and -2 cross, while 0 and 2, or 0 and 0, do not. The walks rely on
// this direction.
TEdge* TWEdgeSolid::FindEdgeCrossingPlane(const T3DFrame& frame) const
{
  for (const auto& w : m_edges) {
    if (w->first.flags & TEdge::Visited)
      continue;
    const double wa = HeightAbovePlane(frame, w->first.StartPoint());
    const double wb = HeightAbovePlane(frame, w->second.StartPoint());
    if (wa >= 0 && wb < 0)
      return &w->first;
    if (wb >= 0 && wa < 0)
      return &w->second;
  }
  return nullptr;
}

// Finds the other crossed side of the triangle on h's face side (forward) or on its twin's side
// (backward), again directed downwards. With h from a (+1) to b (-1) and third corner c, the
// result is a-c if c is below and c-b if it is on or above.
TEdge* TWEdgeSolid::NextEdgeAcrossPlane(const T3DFrame& frame, TEdge* h, int forward) const
{
  TEdge* s = forward ? h->next : h->prev;
  if (!s)
    return nullptr;
  if (HeightAbovePlane(frame, s->EndPoint()) < 0)
    return s;
  // At h's end the ring neighbour runs from b to c, so its twin is the half-edge c-b that
  // descends.
  TEdge* around = forward ? h->Twin()->prev : h->Twin()->next;
  return around ? around->Twin() : nullptr;
}

namespace {
// Follows one chain of crossed edges from s: forward across the faces, then,
// when an open border stops it, backward from s. visit returns false to
// abort the walk.
template <class Visit>
bool WalkCrossingChain(const TWEdgeSolid& solid, const T3DFrame& frame, TEdge* s, std::size_t& budget,
                       Visit visit)
{
  if (!visit(s, true))
    return false;
  TEdge* p = s;
  bool forward = true;
  for (;;) {
    TFace* f = forward ? p->face : p->Twin()->face;
    if (!f) {
      // At a border the walk turns back to s and follows the other side, unless that side has no
      // face either or has been followed already.
      if (!forward || !s->Twin()->face)
        break;
      forward = false;
      p = s;
      continue;
    }
    TEdge* next = solid.NextEdgeAcrossPlane(frame, p, forward);
    // Reaching the first edge again closes the chain, and no backward pass is needed.
    if (!next || next->record == s->record)
      break;
    // The budget is shared by the chains of one section and stops a walk that circles without
    // meeting its first edge.
    if (budget == 0)
      return false;
    --budget;
    if (!visit(next, forward))
      return false;
    p = next;
  }
  return true;
}
} // namespace

// Appends one polyline for each chain, in the frame's (u, v). Returns 0 when a chain meets a
// Barrier edge or the budget runs out; polylines finished before that stay in out.
int TWEdgeSolid::GetPlaneSection(const T3DFrame& frame, std::vector<std::vector<T2DPoint>>& out)
{
  ClearVisited();
  std::size_t budget = 2 * m_edges.size();
  while (TEdge* s = FindEdgeCrossingPlane(frame)) {
    std::deque<T2DPoint> line;
    bool closed = false;
    const bool ok = WalkCrossingChain(*this, frame, s, budget, [&](TEdge* p, bool forward) {
      // After the line has closed the walk still runs to its own end, but adds no more points.
      if (closed)
        return true;
      if ((p->flags & TEdge::Barrier) || (p->Twin()->flags & TEdge::Barrier))
        return false;
      const T3DPoint& a = p->StartPoint();
      const T3DPoint& b = p->EndPoint();
      const double wa = HeightAbovePlane(frame, a);
      const double wb = HeightAbovePlane(frame, b);
      T2DPoint q;
      p->record->SetFlag(TEdge::Visited);
      // The edge lies nearly in the plane and the division below would be unstable, so its end
      // stands for the crossing and both vertices count as passed.
      if (std::fabs(wb - wa) <= kSameHeight) {
        q = InPlane(frame, b);
        MarkRing(p->vertex);
        MarkRing(p->EndVertex());
      } else {
        // The fraction from a to b at height 0: heights 3 and -1 give -3 / -4 = 0.75.
        const double t = -wa / (wb - wa);
        q = InPlane(frame, a.Add(ScaleVector3D(t, b.Subtract(a))));
        // The section passes through the start vertex, where its other descending edges give the
        // same point.
        if (std::fabs(t) < kSameHeight)
          MarkRing(p->vertex);
      }
      const T2DPoint& end = forward ? (line.empty() ? q : line.back()) : line.front();
      // Several edges from one vertex in the plane yield the same point, which is stored once.
      if (line.empty() || Distance2D(end, q) > kSameHeight) {
        if (forward)
          line.push_back(q);
        else
          line.push_front(q);
      }
      // Back at the first point through a vertex in the plane.
      if (line.size() > 2 && Distance2D(line.front(), line.back()) <= kSameHeight) {
        if (forward)
          line.pop_back();
        else
          line.pop_front();
        closed = true;
      }
      return true;
    });
    if (!ok)
      return 0;
    std::vector<T2DPoint> points(line.begin(), line.end());
    // The first point is repeated at the end, also for a chain that stopped at a border.
    // CutThroughVertices takes the repeat off again.
    if (points.size() >= 2)
      points.push_back(points.front());
    out.push_back(std::move(points));
  }
  return 1;
}

// Gathers the crossings of all chains in walking order, without changing the shape. Unlike
// GetPlaneSection it gives up when the plane passes too near a vertex; out may then hold earlier
// chains.
bool TWEdgeSolid::CollectCrossings(const T3DFrame& frame, std::vector<TCrossing>& out,
                                   std::vector<std::size_t>* chainStarts)
{
  ClearVisited();
  std::size_t budget = 2 * m_edges.size();
  while (TEdge* s = FindEdgeCrossingPlane(frame)) {
    std::deque<TCrossing> chain;
    const bool ok = WalkCrossingChain(*this, frame, s, budget, [&](TEdge* p, bool forward) {
      const T3DPoint& a = p->StartPoint();
      const T3DPoint& b = p->EndPoint();
      const double wa = HeightAbovePlane(frame, a);
      const double wb = HeightAbovePlane(frame, b);
      if (std::fabs(wb - wa) <= kSameHeight)
        return false;
      const double t = -wa / (wb - wa);
      // A cut through a vertex would leave slivers: the caller moves the plane.
      const double length = b.Subtract(a).Length();
      // Compares lengths, not fractions: on an edge of length 2, t = 1e-7 lies 2e-7 from the start
      // and is refused.
      if (t * length <= kOnLine || (1 - t) * length <= kOnLine)
        return false;
      p->record->SetFlag(TEdge::Visited);
      // Vertex numbers and not a pointer, because splitting one edge of a triangle can destroy and
      // remake the others.
      const TCrossing c{p->vertex, p->EndVertex(), t};
      if (forward)
        chain.push_back(c);
      else
        chain.push_front(c);
      return true;
    });
    if (!ok)
      return false;
    // Chains of 4 and 3 crossings give starts 0 and 4; the last chain ends at out.size().
    if (chainStarts)
      chainStarts->push_back(out.size());
    out.insert(out.end(), chain.begin(), chain.end());
  }
  return true;
}

namespace {
// Every side of the loop seen from the origin turning the same way.
bool IsStarShapedAboutOrigin(const std::vector<T2DPoint>& loop)
{
  int positive = 0, negative = 0;
  for (std::size_t i = 0; i < loop.size(); ++i) {
    const T2DPoint& a = loop[i];
    const T2DPoint& b = loop[(i + 1) % loop.size()];
    // Twice the signed area of the triangle origin, a, b. For a = (1, 1) and b = (-1, 1) it is 2,
    // a left turn. A value near 0, measured against the side's size, means the origin is in line
    // with the side, where a fan triangle would be flat.
    const double turn = a.x * b.y - a.y * b.x;
    const double scale = a.GetSquaredLength() + b.GetSquaredLength();
    if (turn > 1e-12 * scale)
      ++positive;
    else if (turn < -1e-12 * scale)
      ++negative;
    else
      return false;
  }
  return positive == 0 || negative == 0;
}

// The cap of the cut loops (outlines with their holes) as a plane mesh on
// the loops' own points; false when the loops do not nest or need more
// points than they have.
bool TriangulateCap(const std::vector<std::vector<T2DPoint>>& loops, TWEdgeSolid& cap)
{
  TPolygonArray contours;
  std::size_t points = 0;
  for (const auto& loop : loops) {
    if (loop.size() < 3)
      return false;
    auto polygon = std::make_unique<TPolygon2D>();
    for (const T2DPoint& p : loop)
      polygon->Add(p);
    // The contour repeats its first point, which is not counted in points.
    polygon->Add(loop.front());
    points += loop.size();
    contours.push_back(std::move(polygon));
  }
  if (OrganizeRegionContours(contours) != ORGANIZE_DONE)
    return false;
  // The count must match because an extra vertex on the outline would have no partner on the cut
  // rim and leave the cap unjoined there.
  return cap.BuildFromLoopGroups(contours, 1) && static_cast<std::size_t>(cap.GetVertexCount()) == points;
}
} // namespace

namespace {
// Whether the cut loops close with the fan round the frame origin (one loop
// the origin sees whole; the resistance domains mark its centre) or else
// with a triangulation on their own points, which cap gets. False when
// neither can close them.
bool PlanCap(const std::vector<std::vector<T2DPoint>>& loops, bool& fan, TWEdgeSolid& cap)
{
  // The fan is preferred, and cap is then left empty. It also stands for the cases with nothing to
  // triangulate: no loop, or one of fewer than 3 points.
  fan = loops.empty() || (loops.size() == 1 && (loops[0].size() < 3 || IsStarShapedAboutOrigin(loops[0])));
  return fan || TriangulateCap(loops, cap);
}

T3DPoint FromPlane(const T3DFrame& frame, double u, double v)
{
  return frame.GetOrigin().Add(ScaleVector3D(u, frame.GetAxis(0))).Add(ScaleVector3D(v, frame.GetAxis(1)));
}
} // namespace

// Judges a face by the height of its centre, which is sound once no face reaches across the plane;
// the crossed edges must be split first. Corners at heights 0, 0 and 3 have their centre at 1 and
// go. Faces in the plane stay, as do the vertices above, now without edges.
void TWEdgeSolid::RemoveFacesAbove(const T3DFrame& frame)
{
  for (int i = 0; i < GetFaceCount();) {
    TFace* f = m_faces[i].get();
    const T3DPoint c =
        ScaleVector3D(1.0 / 3, f->GetCornerPoint(0).Add(f->GetCornerPoint(1)).Add(f->GetCornerPoint(2)));
    if (HeightAbovePlane(frame, c) > 0)
      RemoveFace(f, 1);
    else
      ++i;
  }
}

void TWEdgeSolid::CloseWithCap(const T3DFrame& frame, const TWEdgeSolid& cap)
{
  // The cap faces the frame's +Z, as its counterclockwise (u, v) do.
  std::vector<int> corner(cap.GetVertexCount());
  for (int v = 0; v < cap.GetVertexCount(); ++v) {
    const T3DPoint& p = cap.GetVertex(v)->point;
    // The cap's points are those of the cut, so the search finds the rim vertices and the cap
    // joins the wall instead of lying beside it.
    corner[v] = FindOrAddVertex(FromPlane(frame, p.x, p.y), 1);
  }
  for (int i = 0; i < cap.GetFaceCount(); ++i) {
    const TFace* f = cap.GetFace(i);
    const int corners[3] = {corner[f->GetCorner(0)], corner[f->GetCorner(1)], corner[f->GetCorner(2)]};
    AddFace(NewFace(), corners, 3);
  }
  for (int i = 0; i < cap.GetEdgeCount(); ++i) {
    const TWingedEdge* w = cap.GetWingedEdge(i);
    // Edges with a face on both sides are inside the cap; the others form its outline and get the
    // mark.
    if (w->first.face && w->second.face)
      continue;
    if (TEdge* h = FindHalfEdge(corner[w->first.vertex], corner[w->second.vertex]))
      h->record->SetFlag(TEdge::Feature);
  }
}

// Joins each side of the rim to a vertex at the frame origin. The rim comes by value because it
// may be reversed here.
void TWEdgeSolid::CloseWithFan(const T3DFrame& frame, std::vector<int> rim)
{
  const int centre = FindOrAddVertex(frame.GetOrigin(), 1);
  // The hook runs twice: before the fan, with the rim as passed in, and after it, with the rim in
  // its final direction.
  OnCutCentre(centre, rim, false);
  // The fan runs against the faces left on the rim.
  if (rim.size() >= 2) {
    const TEdge* h = FindHalfEdge(rim[0], rim[1]);
    // The triangle centre, rim[0], rim[1] needs this half-edge free. If a wall face holds it, the
    // rim has to run the other way.
    if (h && h->face)
      std::reverse(rim.begin(), rim.end());
  }
  const std::size_t n = rim.size();
  for (std::size_t i = 0; n >= 2 && i < n; ++i) {
    // A rim of 4, 7, 9 round centre 12 gives 12-4-7, 12-7-9 and 12-9-4.
    const int corners[3] = {centre, rim[i], rim[(i + 1) % n]};
    if (AddFace(NewFace(), corners, 3))
      FindHalfEdge(rim[i], rim[(i + 1) % n])->record->SetFlag(TEdge::Feature);
  }
  OnCutCentre(centre, rim, true);
}

namespace {

TSectionCurveMaker& SectionCurveMaker()
{
  // Made at first use, so a maker can be set even during static initialisation of another source
  // file.
  static TSectionCurveMaker maker;
  return maker;
}

} // namespace

void SetSectionCurveMaker(TSectionCurveMaker maker)
{
  SectionCurveMaker() = std::move(maker);
}

// Hands each section polyline to the installed maker and returns 1 if it made at least one curve.
// With transform the points go through the frame's matrix; otherwise they are the (u, v) values at
// z = 0.
int TWEdgeSolid::GetPlaneSectionCurves(const T3DFrame& frame, TEntityList& curves, int, int transform)
{
  const TSectionCurveMaker& make = SectionCurveMaker();
  if (!make)
    return 0;
  std::vector<std::vector<T2DPoint>> polylines;
  GetPlaneSection(frame, polylines);
  int made = 0;
  for (const std::vector<T2DPoint>& polyline : polylines) {
    std::vector<T3DPoint> points;
    points.reserve(polyline.size());
    for (const T2DPoint& p : polyline)
      points.push_back(transform ? TransformPointRowMajor(frame.m, T3DPoint(p.x, p.y, 0))
                                 : T3DPoint(p.x, p.y, 0));
    if (TEntity* curve = make(points)) {
      curves.push_back(curve);
      made = 1;
    }
  }
  return made;
}

// Keeps the part below the plane and closes the cut. Returns 0 with the shape unchanged when the
// crossings or the cap cannot be settled.
int TWEdgeSolid::CutByPlane(const T3DFrame& frame)
{
  // A plane through vertices (a station of an extrusion) cuts there.
  for (const auto& v : m_vertices)
    if (v->edge && std::fabs(HeightAbovePlane(frame, v->point)) <= kOnLine)
      return CutThroughVertices(frame);
  std::vector<TCrossing> crossings;
  std::vector<std::size_t> chainStarts;
  if (!CollectCrossings(frame, crossings, &chainStarts))
    return 0;
  // Where each chain meets the plane, in the frame's (u, v).
  std::vector<std::vector<T2DPoint>> loops;
  for (std::size_t k = 0; k < chainStarts.size(); ++k) {
    const std::size_t end = k + 1 < chainStarts.size() ? chainStarts[k + 1] : crossings.size();
    std::vector<T2DPoint> loop;
    for (std::size_t i = chainStarts[k]; i < end; ++i) {
      const T3DPoint& a = m_vertices[crossings[i].from]->point;
      const T3DPoint& b = m_vertices[crossings[i].to]->point;
      loop.push_back(InPlane(frame, a.Add(ScaleVector3D(crossings[i].t, b.Subtract(a)))));
    }
    loops.push_back(std::move(loop));
  }
  // Settled before the solid changes.
  bool fan;
  TWEdgeSolid cap;
  if (!PlanCap(loops, fan, cap))
    return 0;

  // Takes the vertices of all chains in one row, but is used for the fan alone, and a fan means at
  // most one loop.
  std::vector<int> rim;
  for (const TCrossing& c : crossings) {
    // Looked up afresh for each crossing, since earlier splits replace records. The vertex numbers
    // still fit because a split does no more than append vertices.
    TEdge* h = FindHalfEdge(c.from, c.to);
    if (!h)
      continue;
    const T3DPoint& a = h->StartPoint();
    const int o = h->SplitAt(a.Add(ScaleVector3D(c.t, h->EndPoint().Subtract(a))), this);
    // Leaves out failed splits and a vertex equal to the one before, which would make a fan
    // triangle with a repeated corner.
    if (o < 0 || (!rim.empty() && rim.back() == o))
      continue;
    rim.push_back(o);
    OnCutVertex(o, c.from, c.to, c.t);
  }
  while (rim.size() > 1 && rim.front() == rim.back())
    rim.pop_back();
  // Each crossed triangle has had two sides split and is now three triangles, none of them
  // reaching across the plane.
  RemoveFacesAbove(frame);
  if (fan)
    CloseWithFan(frame, rim);
  else
    CloseWithCap(frame, cap);
  return 1;
}

// The cut for a plane with vertices within 1e-6 of it. These serve as they are, and edges with
// ends strictly on opposite sides are split.
int TWEdgeSolid::CutThroughVertices(const T3DFrame& frame)
{
  std::vector<int> side(m_vertices.size(), 0);
  bool above = false, below = false;
  for (std::size_t v = 0; v < m_vertices.size(); ++v) {
    // Vertices left without edges, as by an earlier cut, have no part in the shape and must not
    // decide its side.
    if (!m_vertices[v]->edge)
      continue;
    const double w = HeightAbovePlane(frame, m_vertices[v]->point);
    side[v] = w > kOnLine ? 1 : w < -kOnLine ? -1 : 0;
    above = above || side[v] > 0;
    below = below || side[v] < 0;
  }
  // Touching the plane from one side: nothing to close.
  if (!above)
    return 1;
  if (!below) {
    RemoveFacesAbove(frame);
    return 1;
  }
  // The section, vertices in the plane included, settles the cap first.
  std::vector<std::vector<T2DPoint>> loops;
  if (!GetPlaneSection(frame, loops))
    return 0;
  for (auto& loop : loops) {
    if (loop.size() > 1 && Distance2D(loop.front(), loop.back()) <= kOnLine)
      loop.pop_back();
    // A section of one or two points encloses no area to cap, so the cut is refused before
    // anything changes.
    if (loop.size() < 3)
      return 0;
  }
  bool fan;
  TWEdgeSolid cap;
  if (!PlanCap(loops, fan, cap))
    return 0;

  std::vector<TCrossing> crossings;
  for (const auto& w : m_edges) {
    const int a = w->first.vertex, b = w->second.vertex;
    // The product is negative just for sides 1 and -1. The crossings are listed first because
    // splitting changes m_edges.
    if (side[a] * side[b] < 0) {
      const double wa = HeightAbovePlane(frame, m_vertices[a]->point);
      const double wb = HeightAbovePlane(frame, m_vertices[b]->point);
      // Holds in either direction: heights -1 and 3 give 1 / 4 = 0.25.
      crossings.push_back({a, b, -wa / (wb - wa)});
    }
  }
  for (const TCrossing& c : crossings)
    if (TEdge* h = FindHalfEdge(c.from, c.to)) {
      const T3DPoint& a = h->StartPoint();
      const int before = GetVertexCount();
      const int o = h->SplitAt(a.Add(ScaleVector3D(c.t, h->EndPoint().Subtract(a))), this);
      // The hook hears of vertices this split created, not of an existing one that p merged with.
      if (o >= before)
        OnCutVertex(o, c.from, c.to, c.t);
    }
  RemoveFacesAbove(frame);
  if (!fan) {
    CloseWithCap(frame, cap);
    return 1;
  }
  std::vector<int> rim;
  for (const T2DPoint& p : loops[0])
    rim.push_back(FindOrAddVertex(FromPlane(frame, p.x, p.y), 1));
  CloseWithFan(frame, rim);
  return 1;
}

// Splits the edge at p and each triangle beside it in two. Returns the vertex at p, which is an
// end when p merges with one, or -1 for an edge too short or a point off its line. The distance is
// measured to the endless line, so the caller has to choose p between the ends.
int TWEdgeSolid::SplitEdge(TEdge* half, const T3DPoint& p)
{
  const int a = half->vertex;
  const int b = half->EndVertex();
  // Points and numbers are copied because half may be destroyed further down.
  const T3DPoint pa = half->StartPoint();
  const T3DPoint pb = half->EndPoint();
  const T3DPoint ab = pb.Subtract(pa);
  const double length = ab.Length();
  if (length <= 1e-8 || p.Subtract(pa).CrossProduct(ab).Length() / length > kOnLine)
    return -1;
  const int o = FindOrAddVertex(p, 1);
  if (o == a || o == b)
    return o;
  const bool feature = (half->flags & TEdge::Feature) != 0;

  struct TSide {
    TFace* face;
    int corners[3];
    int j;
    int tag;
  };
  std::vector<TSide> sides;
  for (TEdge* h : {half, half->Twin()}) {
    TFace* f = h->face;
    if (!f || f->m_count != 3)
      continue;
    TSide s{f, {f->GetCorner(0), f->GetCorner(1), f->GetCorner(2)}, 0, f->tag};
    // Side j runs from corner j to corner j + 1, so j tells which two corners the split edge
    // joins.
    while (f->m_edges[s.j] != h)
      ++s.j;
    sides.push_back(s);
  }
  // From here on the split edge may be gone.
  for (const TSide& s : sides)
    RemoveFace(s.face, 1);
  for (const TSide& s : sides) {
    int first[3] = {s.corners[0], s.corners[1], s.corners[2]};
    int second[3] = {s.corners[0], s.corners[1], s.corners[2]};
    // One triangle gets o in place of the edge's start, the other in place of its end. Corners 5,
    // 8, 3 with j = 0 and o = 9 give 9, 8, 3 and 5, 9, 3, both wound like the old one.
    first[s.j] = o;
    second[(s.j + 1) % 3] = o;
    for (const int* c : {first, second}) {
      auto f = NewFace();
      f->tag = s.tag;
      AddFace(std::move(f), c, 3);
    }
  }
  // The mark went with the old record, so both halves of the edge get it anew.
  if (feature)
    for (const auto& ends : {std::pair(a, o), std::pair(o, b)})
      if (TEdge* h = FindHalfEdge(ends.first, ends.second))
        h->record->SetFlag(TEdge::Feature);
  return o;
}
