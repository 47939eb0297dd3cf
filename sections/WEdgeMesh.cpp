/*
 * Builds a triangulation that keeps the sides of closed loops as edges. TriangulateLoops drives
 * it: a super-triangle round all loops, insertion of the loop points with Delaunay flips, recovery
 * of sides that are not edges yet, then removal of the super-triangle and of what lies right of
 * the loops. A half-edge has its face on the left, and next and prev turn round its start vertex,
 * counterclockwise and clockwise, not round the face. Locate starts at m_startFace and
 * m_startCorner, which insertion updates and carving resets.
 */
#include "sections/WEdgeMesh.h"

#include "foundation/ViewMapping.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Distance within which IsPointOnEdge takes a point as lying on an edge or at its end.
const double kOnEdge = 1e-6;
// Squared distance under which a ring edge reaches a loop point (2^-46).
const double kSegmentEnd2 = 1.4210855e-14;
// Serves two tests: the least sine of a corner in IsFlippable and, as a distance, how near a
// vertex may come to the segment in RecoverByFlips.
const double kConvex = 1.1920929e-7;
// Squared as well: in RemoveOutside an edge has to end within 1e-8 of the loop point.
const double kLoopClose2 = 1e-16;

// Twice the signed area of a, b, p, positive when p is left of a->b. For a = (0, 0), b = (1, 0)
// and p = (0, 1) it is 1.
double Cross(double ax, double ay, double bx, double by, double px, double py)
{
  return (ax - px) * (by - py) - (bx - px) * (ay - py);
}

void Chain(TEdge* a, TEdge* b)
{
  a->next = b;
  b->prev = a;
}

// Gives -1 when h is not a side of f. Callers that add 1 or 2 to the slot rely on passing a side
// of that face.
int SlotOf(const TFace* f, const TEdge* h)
{
  for (int k = 0; k < f->GetCount(); ++k)
    if (f->GetEdge(k) == h)
      return k;
  return -1;
}

// Leaves z out, as the mesh works in the plane.
double Distance2(const T3DPoint& a, const T3DPoint& b)
{
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

// The outgoing half-edge of v whose end lies within sqrt(tol2) of p, or null.
TEdge* RingEdgeTo(const TVertex* v, const T3DPoint& p, double tol2, std::size_t bound)
{
  TEdge* e = v->edge;
  // A vertex without edges has a null e and yields null. The bound ends the walk if the ring does
  // not lead back to v->edge.
  for (std::size_t k = 0; e && k < bound; ++k) {
    if (Distance2(e->EndPoint(), p) < tol2)
      return e;
    e = e->next;
    if (e == v->edge)
      break;
  }
  return nullptr;
}

} // namespace

IMPLEMENT_SERIAL(TWEdgeMesh, TWEdgeSolid, 1)

// -------------------------------------------------------------- SMeshLoop

void SMeshLoop::SetPoints(const std::vector<T2DPoint>& in)
{
  points.clear();
  vertices.clear();
  halvings.clear();
  givenPoints = 0;
  for (const T2DPoint& p : in)
    points.emplace_back(p.x, p.y, 0);
  // Only an exact repeat of the first point closes the loop. The repeat stays in the list until
  // InsertVertices drops it as a duplicate.
  closed = in.size() > 1 && in.front() == in.back();
}

int SMeshLoop::InsertVertices(TWEdgeMesh& mesh)
{
  std::vector<T3DPoint> kept;
  vertices.clear();
  for (const T3DPoint& p : points) {
    TVertex* v = nullptr;
    // A point that is already a vertex, or that the mesh refuses, does not return 1 and is
    // dropped, so points and vertices keep matching indices. A closed square given as five points
    // keeps four, and its last side then runs from index 3 back to 0.
    if (mesh.InsertPoint(p, &v) == 1) {
      // InsertPoint leaves the flags at 0, so the mark for a loop vertex has to be set afterwards.
      v->flags = 1;
      kept.push_back(p);
      vertices.push_back(v);
    }
  }
  points = std::move(kept);
  halvings.assign(points.size(), 0);
  givenPoints = points.size();
  return 1;
}

// Puts p before index i, where i equal to the size appends, as for a midpoint on the closing side.
// The three lists grow together because they are read with the same index.
void SMeshLoop::InsertAt(int i, const T3DPoint& p, TVertex* v)
{
  points.insert(points.begin() + i, p);
  vertices.insert(vertices.begin() + i, v);
  halvings.insert(halvings.begin() + i, 0);
  if (v)
    v->flags = 1;
}

T2DRect SMeshLoop::GetBoundingRect(IViewMapping* view) const
{
  T2DRect r;
  r.SetEmpty();
  for (const T3DPoint& p : points) {
    const T2DPoint q = view ? view->SnapToPixelGrid(p) : T2DPoint(p.x, p.y);
    r.Union(T2DRect(q.x, q.y, q.x, q.y));
  }
  return r;
}

// ------------------------------------------------------------ predicates

bool TWEdgeMesh::IsRightOfEdge(double x, double y, const TEdge* h)
{
  const T3DPoint& a = h->StartPoint();
  const T3DPoint& b = h->EndPoint();
  return Cross(a.x, a.y, b.x, b.y, x, y) < 0;
}

// Strict, like IsRightOfEdge: a point on the line is neither left nor right, so !IsRightOfEdge
// takes in the line itself.
bool TWEdgeMesh::IsLeftOfEdge(double x, double y, const TEdge* h)
{
  const T3DPoint& a = h->StartPoint();
  const T3DPoint& b = h->EndPoint();
  return Cross(a.x, a.y, b.x, b.y, x, y) > 0;
}

// Tells whether d lies strictly inside the circle through a, b, c, which must run
// counterclockwise; clockwise corners turn the sign round. For (1, 0), (0, 1), (-1, 0) and d at
// the origin the determinant is 2. Four points on one circle give 0, so a square is not flipped
// back and forth.
int TWEdgeMesh::InCircle(const T3DPoint& a, const T3DPoint& b, const T3DPoint& c, const T3DPoint& d)
{
  const double ax = a.x - d.x, ay = a.y - d.y;
  const double bx = b.x - d.x, by = b.y - d.y;
  const double cx = c.x - d.x, cy = c.y - d.y;
  const double det = (ax * ax + ay * ay) * (bx * cy - cx * by) - (bx * bx + by * by) * (ax * cy - cx * ay) +
                     (cx * cx + cy * cy) * (ax * by - bx * ay);
  return det > 0;
}

// Tells whether c lies strictly inside the counterclockwise sweep from a to b. Angles below that
// of a are raised by a full turn: with a at 170, b at -170 and c at -175 degrees, b becomes 190
// and c 185, so c is between.
int TWEdgeMesh::IsDirectionBetween(const T2DPoint& a, const T2DPoint& b, const T2DPoint& c)
{
  const double twoPi = 2 * std::acos(0.5) * 3;
  const double alpha = std::atan2(a.y, a.x);
  double beta = std::atan2(b.y, b.x);
  double gamma = std::atan2(c.y, c.x);
  while (beta < alpha)
    beta += twoPi;
  while (gamma < alpha)
    gamma += twoPi;
  return alpha < gamma && gamma < beta;
}

int TWEdgeMesh::IsPointOnEdge(double x, double y, const TEdge* h)
{
  const T3DPoint& a = h->StartPoint();
  const T3DPoint& b = h->EndPoint();
  const double da = std::hypot(x - a.x, y - a.y);
  const double db = std::hypot(x - b.x, y - b.y);
  if (da <= kOnEdge || db <= kOnEdge)
    return 1;
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  // Farther from one end than the edge is long means beyond the other end. This also turns away an
  // edge of zero length before the division below.
  if (length < da || length < db)
    return 0;
  return std::fabs(Cross(a.x, a.y, b.x, b.y, x, y)) / length <= kOnEdge;
}

// A flip replaces A-B by P-X, which stays inside the two triangles only if their quadrilateral is
// convex at A and at B.
bool TWEdgeMesh::IsFlippable(TEdge* h) const
{
  const TEdge* t = h->Twin();
  if (!h->face || !t->face || h->face->GetCount() != 3 || t->face->GetCount() != 3)
    return false;
  const T3DPoint& a = h->StartPoint();
  const T3DPoint& b = h->EndPoint();
  const T3DPoint& p = h->next->EndPoint(); // third corner of h's triangle
  const T3DPoint& x = t->next->EndPoint(); // of the twin's
  // Sine of the turn from u to v, both made unit.
  auto sine = [](const T3DPoint& at, const T3DPoint& u, const T3DPoint& v) {
    // Dividing by the lengths makes the limit independent of the size of the triangles. A side of
    // zero length gives 0 and so refuses the flip.
    const double ux = u.x - at.x, uy = u.y - at.y, vx = v.x - at.x, vy = v.y - at.y;
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    return lu > 0 && lv > 0 ? (ux * vy - uy * vx) / (lu * lv) : 0.0;
  };
  // Convex at A (from X round to P) and at B (from P round to X).
  return sine(a, x, p) >= kConvex && sine(b, p, x) >= kConvex;
}

// ------------------------------------------------------------ the mesh

int TWEdgeMesh::CreateFirstTriangle(const T3DPoint& p0, const T3DPoint& p1, const T3DPoint& p2)
{
  const T3DPoint corners[3] = {p0, p1, p2};
  if (!AddFaceFromPoints(NewFace(), corners, 3))
    return 0;
  m_startFace = GetFaceCount() - 1;
  m_startCorner = 0;
  return 1;
}

int TWEdgeMesh::CreateSuperTriangle(const T2DRect& r)
{
  // The box grows by a quarter of its size on each side. The base is 2w wide and the apex stands
  // one grown height above the top, so the slanted sides pass through the upper corners of the
  // grown box. A box from (0, 0) to (4, 4) gives (-4, -1), (8, -1) and (2, 11).
  const double x0 = r.x1 - r.GetWidth() / 4, x1 = r.x2 + r.GetWidth() / 4;
  const double y0 = r.y1 - r.GetHeight() / 4, y1 = r.y2 + r.GetHeight() / 4;
  const double w = x1 - x0;
  return CreateFirstTriangle({x0 - 0.5 * w, y0, 0}, {x0 + 1.5 * w, y0, 0}, {x0 + 0.5 * w, y1 + (y1 - y0), 0});
}

TEdge* TWEdgeMesh::AnyFaceEdge() const
{
  return GetFaceCount() ? GetFace(0)->GetEdge(0) : nullptr;
}

TEdge* TWEdgeMesh::GetStartEdge() const
{
  // The start is kept as indices, not as a pointer, so after removals it is at worst a poor start.
  // The corner is clamped to the face found, and an index out of range falls back to the first
  // face.
  if (m_startFace >= 0 && m_startFace < GetFaceCount()) {
    const TFace* f = GetFace(m_startFace);
    return f->GetEdge(std::min(m_startCorner, f->GetCount() - 1));
  }
  return AnyFaceEdge();
}

// Walks from triangle to triangle towards the point and returns a half-edge of a triangle that
// holds it, or null when no face does. A point on a side yields that side, and a point on a corner
// an edge that starts or ends there.
TEdge* TWEdgeMesh::Locate(double x, double y) const
{
  TEdge* h = GetStartEdge();
  if (!h)
    return nullptr;
  const std::size_t limit = static_cast<std::size_t>(GetEdgeCount()) + 1;
  for (std::size_t step = 0; step < limit && h->face; ++step) {
    const T3DPoint& a = h->StartPoint();
    const T3DPoint& b = h->EndPoint();
    if ((a.x == x && a.y == y) || (b.x == x && b.y == y))
      return h;
    if (IsRightOfEdge(x, y, h)) {
      h = h->Twin();
      continue;
    }
    // Here the point is on or left of A->B. The triangle A, B, C lies right of both A->C and C->B,
    // so a point not right of one of them is on or beyond that side, and the walk goes on from
    // there.
    if (TEdge* ac = h->next; !IsRightOfEdge(x, y, ac)) {
      h = ac;
      continue;
    }
    // Round B, the half-edge before B->A is B->C, and its twin is C->B.
    if (TEdge* cb = h->Twin()->prev->Twin(); !IsRightOfEdge(x, y, cb)) {
      h = cb;
      continue;
    }
    return h;
  }
  // Rounding near collinear points, or a carved mesh that is not convex,
  // stops the walk: look at every triangle.
  for (int i = 0; i < GetFaceCount(); ++i) {
    const TFace* f = GetFace(i);
    bool inside = true;
    for (int k = 0; k < f->GetCount() && inside; ++k)
      inside = !IsRightOfEdge(x, y, f->GetEdge(k));
    if (!inside)
      continue;
    // A side through the point, where there is one.
    for (int k = 0; k < f->GetCount(); ++k)
      if (!IsLeftOfEdge(x, y, f->GetEdge(k)))
        return f->GetEdge(k);
    return f->GetEdge(0);
  }
  return nullptr;
}

// Adds p by opening the triangle or triangles round it and refilling the hole with triangles that
// share p. Returns 1 only for a new vertex. A point equal to an existing vertex gives 0 but still
// sets *out to that vertex; a point that is not finite or lies outside gives 0 and null.
int TWEdgeMesh::InsertPoint(const T3DPoint& p, TVertex** out)
{
  if (out)
    *out = nullptr;
  if (!std::isfinite(p.x) || !std::isfinite(p.y))
    return 0;
  TEdge* h = Locate(p.x, p.y);
  if (!h)
    return 0;
  for (TEdge* e : {h, h->Twin()})
    if (e->StartPoint().x == p.x && e->StartPoint().y == p.y) {
      if (out)
        *out = m_vertices[e->vertex].get();
      return 0;
    }
  if (!IsLeftOfEdge(p.x, p.y, h) && h->Twin()->face)
    h = h->Twin();
  TFace* face = h->face;
  if (!face || face->GetCount() != 3)
    return 0;

  // The hole's sides, counterclockwise: the triangle's three, or with h's
  // edge gone the four round both triangles.
  auto turnsLeft = [&](const std::vector<std::pair<int, int>>& sides) {
    // Each new triangle joins p to one side, so p strictly left of all of them means that none
    // comes out flat or turned over. The test runs before anything is removed, so a refusal leaves
    // the mesh as it was.
    for (const auto& [a, b] : sides) {
      const T3DPoint& pa = m_vertices[a]->point;
      const T3DPoint& pb = m_vertices[b]->point;
      if (Cross(pa.x, pa.y, pb.x, pb.y, p.x, p.y) <= 0)
        return false;
    }
    return true;
  };
  // Kept as vertex indices, because the edge or face they come from is removed before they are
  // used.
  const int a = h->vertex, b = h->EndVertex(), c = h->next->EndVertex();
  std::vector<std::pair<int, int>> sides;
  const TEdge* t = h->Twin();
  // A point almost on a shared side would leave a sliver, so both triangles are merged and
  // refilled with four. If p does not see the four sides properly, the split into three is tried
  // instead.
  if (t->face && t->face->GetCount() == 3 && IsPointOnEdge(p.x, p.y, h)) {
    const int x = t->next->EndVertex();
    sides = {{a, x}, {x, b}, {b, c}, {c, a}};
    if (turnsLeft(sides)) {
      RemoveEdge(h);
    } else {
      sides.clear();
    }
  }
  if (sides.empty()) {
    sides = {{a, b}, {b, c}, {c, a}};
    if (!turnsLeft(sides))
      return 0;
    RemoveFace(face, 0);
  }

  const int v = FindOrAddVertex(p, 0);
  TVertex* vertex = m_vertices[v].get();
  vertex->flags = 0;
  for (const auto& [from, to] : sides) {
    const int corners[3] = {v, from, to};
    AddFace(NewFace(), corners, 3);
  }
  // The sides of the hole now face p across the new triangles and are the first that may need a
  // flip.
  std::vector<TEdge*> opposite;
  for (const auto& [from, to] : sides)
    if (TEdge* e = FindHalfEdge(from, to))
      opposite.push_back(e);
  Legalize(vertex, opposite);
  // The next Locate starts beside this vertex, which keeps the walk short when points come in
  // order along a loop.
  if (TEdge* e = vertex->edge; e && e->face) {
    m_startFace = e->face->index;
    m_startCorner = SlotOf(e->face, e);
  }
  if (out)
    *out = vertex;
  return 1;
}

void TWEdgeMesh::Legalize(TVertex* p, std::vector<TEdge*>& opposite)
{
  // Edges are named by their ends: a flip turns a record into another edge.
  std::vector<std::pair<int, int>> pending;
  for (TEdge* e : opposite)
    pending.emplace_back(e->vertex, e->EndVertex());
  // In exact arithmetic the flips end by themselves; the budget stops a cycle caused by rounding.
  std::size_t budget = 16 + 8 * static_cast<std::size_t>(GetEdgeCount());
  while (!pending.empty() && budget-- > 0) {
    const auto [a, b] = pending.back();
    pending.pop_back();
    TEdge* e = FindHalfEdge(a, b);
    // Passes over an edge that an earlier flip took away, one that no longer faces p, and a loop
    // side, which has to stay.
    if (!e || !e->face || e->next->EndVertex() != p->index || (e->flags & TEdge::Feature))
      continue;
    const TEdge* t = e->Twin();
    if (!t->face || t->face->GetCount() != 3)
      continue;
    const int x = t->next->EndVertex();
    const T3DPoint& px = m_vertices[x]->point;
    // With x right of a->b the order a, x, b is counterclockwise, as InCircle needs. After the
    // flip a->x and x->b face p instead, so they are tested next.
    if (IsRightOfEdge(px.x, px.y, e) && InCircle(m_vertices[a]->point, px, m_vertices[b]->point, p->point)) {
      FlipEdge(e);
      pending.emplace_back(a, x);
      pending.emplace_back(x, b);
    }
  }
}

// Swaps the diagonal of the quadrilateral A, X, B, P from A-B to X-P. The records are reused, so
// pointers to h and its twin name the new edge afterwards. Nothing happens unless two different
// triangles meet at h; whether the shape is convex is for the caller to check.
void TWEdgeMesh::FlipEdge(TEdge* h)
{
  TEdge* t = h->Twin();
  TFace* f1 = h->face;
  TFace* f2 = t->face;
  if (!f1 || !f2 || f1 == f2 || f1->GetCount() != 3 || f2->GetCount() != 3)
    return;
  // f1 = (A, B, P) with h = A->B; f2 = (B, A, X) with t = B->A.
  const int k1 = SlotOf(f1, h), k2 = SlotOf(f2, t);
  TEdge* bp = f1->m_edges[(k1 + 1) % 3];
  TEdge* pa = f1->m_edges[(k1 + 2) % 3];
  TEdge* ax = f2->m_edges[(k2 + 1) % 3];
  TEdge* xb = f2->m_edges[(k2 + 2) % 3];
  // Takes both halves out of the rings of A and B. If v->edge was the half that leaves, it has to
  // move on, or the vertex would start its walks in another vertex's ring.
  for (TEdge* e : {h, t}) {
    TVertex* v = m_vertices[e->vertex].get();
    Chain(e->prev, e->next);
    if (v->edge == e)
      v->edge = e->next;
  }
  // h becomes X->P between X->B and X->A; t becomes P->X between P->A and
  // P->B.
  h->vertex = xb->vertex;
  // h is tied to the old successor of xb first, since the next Chain overwrites xb->next. The same
  // holds for t and pa below.
  Chain(h, xb->next);
  Chain(xb, h);
  t->vertex = pa->vertex;
  Chain(t, pa->next);
  Chain(pa, t);
  // The new diagonal is not a loop side, whatever the old one was.
  h->flags &= static_cast<unsigned char>(~TEdge::Feature);
  t->flags &= static_cast<unsigned char>(~TEdge::Feature);
  f1->m_edges[0] = pa;
  f1->m_edges[1] = ax;
  f1->m_edges[2] = h;
  f2->m_edges[0] = xb;
  f2->m_edges[1] = bp;
  f2->m_edges[2] = t;
  // ax and bp are the two outer edges that change faces; the others keep theirs.
  for (TEdge* e : {pa, ax, h})
    e->face = f1;
  for (TEdge* e : {xb, bp, t})
    e->face = f2;
}

// Relies on vertices 0 to 2 being the corners, which holds when CreateSuperTriangle ran on an
// empty mesh.
void TWEdgeMesh::RemoveSuperTriangle()
{
  if (GetVertexCount() < 3)
    throw std::invalid_argument("the mesh has no super-triangle");
  // By identity, not by position: a loop vertex may lie on a corner (a
  // degenerate outline), and removing it would leave its loop dangling.
  const TVertex* corners[3] = {m_vertices[0].get(), m_vertices[1].get(), m_vertices[2].get()};
  for (const TVertex* c : corners)
    for (int i = 0; i < GetVertexCount(); ++i)
      if (m_vertices[i].get() == c) {
        RemoveVertexAt(i);
        break;
      }
  m_startFace = -1;
}

// Forces the edge from va to vb by flipping the edges across it, without adding points. It gives
// up when the segment has no length, passes through a vertex or meets no triangle to cross, or
// when a round can flip nothing. Flips made before that stay.
bool TWEdgeMesh::RecoverByFlips(TVertex* va, TVertex* vb)
{
  const T3DPoint& a = va->point;
  const T3DPoint& b = vb->point;
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  if (length == 0)
    return false;
  // Signed distance from the segment's line, positive on its left.
  auto side = [&](const T3DPoint& q) { return Cross(a.x, a.y, b.x, b.y, q.x, q.y) / length; };
  const std::size_t bound = 2 * static_cast<std::size_t>(GetEdgeCount()) + 8;
  for (std::size_t round = 0; round < bound; ++round) {
    if (TEdge* e = FindHalfEdge(va->index, vb->index)) {
      e->record->SetFlag(TEdge::Feature);
      return true;
    }
    // The triangle at a whose corner the segment leaves through.
    TEdge* crossed = nullptr;
    TEdge* e = va->edge;
    for (std::size_t k = 0; e && k < bound && !crossed; ++k) {
      if (e->face) {
        const T3DPoint& p1 = e->EndPoint();
        const T3DPoint& p2 = e->next->EndPoint();
        // p1 and p2 are neighbours round a, so a segment strictly between them leaves through
        // p1->p2, the side after e in the face.
        if (IsDirectionBetween({p1.x - a.x, p1.y - a.y}, {p2.x - a.x, p2.y - a.y}, {b.x - a.x, b.y - a.y}))
          crossed = e->face->m_edges[(SlotOf(e->face, e) + 1) % 3];
      }
      e = e->next;
      if (e == va->edge)
        break;
    }
    if (!crossed)
      return false;
    // Every edge across the segment, each running from its right to its left.
    std::vector<TEdge*> across;
    for (std::size_t k = 0; k < bound; ++k) {
      across.push_back(crossed);
      const TEdge* t = crossed->Twin();
      TFace* f = t->face;
      if (!f || f->GetCount() != 3)
        return false;
      const int slot = SlotOf(f, t);
      TEdge* toY = f->m_edges[(slot + 1) % 3];
      if (toY->EndVertex() == vb->index)
        break;
      const double s = side(toY->EndPoint());
      if (s >= -kConvex && s <= kConvex)
        return false; // the segment runs through a vertex
      // The far corner Y decides the way out. With Y on the left the segment passes between the
      // right end of crossed and Y, otherwise between Y and the left end; both choices again run
      // from right to left.
      crossed = s > 0 ? toY : f->m_edges[(slot + 2) % 3];
    }
    // A flipped edge may still cross the segment, and one that was not convex may become flippable
    // later, so rounds go on as long as something flips.
    bool flipped = false;
    for (TEdge* c : across)
      if (!(c->flags & TEdge::Feature) && IsFlippable(c)) {
        FlipEdge(c);
        flipped = true;
      }
    if (!flipped)
      return false;
  }
  return false;
}

// Makes the stretches between successive loop points mesh edges marked Feature, by flips if flip
// is set, else by inserting midpoints. Returns 1 if points were inserted, 0 if none were and -1 on
// failure. A loop with fewer than two sides is left alone and gives 0.
int TWEdgeMesh::RecoverSegments(SMeshLoop& loop, int flip)
{
  const std::size_t count = loop.points.size();
  if (count < 2 || (count - 1 + (loop.closed ? 1 : 0)) < 2)
    return 0;
  loop.halvings.resize(count, 0);
  // Halving is bounded per stretch, but a loop that runs back over itself
  // fails on every half and would double its points up to that depth (a
  // section read from a file hung the program): the whole recovery also
  // gets a budget of inserted points, over all its passes (one pass at a
  // time let a flange of no depth grow to thousands of points).
  if (!loop.givenPoints)
    loop.givenPoints = count;
  // Four given points get a budget of 4 * 4 + 1024 = 1040, so halving stops once the loop has more
  // than 1044 points.
  const std::size_t budget = 4 * loop.givenPoints + 1024;
  int inserted = 0;
  for (std::size_t i = 1;;) {
    // Read again on each turn, as halving lengthens the loop. Side i runs from point i - 1 to
    // point i % n, so a closed loop has one more side, i = n, back to point 0.
    const std::size_t n = loop.points.size();
    if (i > (loop.closed ? n : n - 1))
      break;
    TVertex* a = loop.vertices[i - 1];
    const std::size_t bound = 2 * static_cast<std::size_t>(GetEdgeCount()) + 2;
    if (TEdge* e = RingEdgeTo(a, loop.points[i % n], kSegmentEnd2, bound)) {
      e->record->SetFlag(TEdge::Feature);
      ++i;
      continue;
    }
    if (flip) {
      if (!RecoverByFlips(a, loop.vertices[i % n]))
        return -1;
      ++i;
      continue;
    }
    // halvings[k] belongs to the side that ends at point k, so both halves inherit the depth of
    // the side they came from.
    const int depth = loop.halvings[i % n] + 1;
    if (depth > kMaxHalvings || n > loop.givenPoints + budget)
      return -1;
    const T3DPoint& p = loop.points[i - 1];
    const T3DPoint& q = loop.points[i % n];
    const T3DPoint mid(0.5 * (p.x + q.x), 0.5 * (p.y + q.y), 0);
    // A midpoint on a side that is already an edge: the loops overlap or
    // cross there, and no halving makes both sides edges.
    if (const TEdge* h = Locate(mid.x, mid.y))
      for (const TEdge* t : {h, static_cast<const TEdge*>(h->Twin())})
        if (const TFace* f = t->face)
          for (int k = 0; k < f->GetCount(); ++k) {
            const TEdge* e = f->GetEdge(k);
            if ((e->flags & TEdge::Feature) && IsPointOnEdge(mid.x, mid.y, e))
              return -1;
          }
    TVertex* v = nullptr;
    // This fails too when the midpoint falls on an existing vertex.
    if (InsertPoint(mid, &v) != 1)
      return -1;
    // i does not advance, so the first half is tried next and the second after it.
    loop.InsertAt(static_cast<int>(i), mid, v);
    loop.halvings[i] = depth;
    // The old end point has moved up by one, or is point 0 on the closing side. With n = 4 and i =
    // 4 the midpoint becomes point 4, and (4 + 1) % 5 is 0.
    loop.halvings[(i + 1) % (n + 1)] = depth;
    inserted = 1;
  }
  return inserted;
}

// Cuts away the edges right of the loop, so a counterclockwise loop keeps its inside and a
// clockwise one its outside. The loop sides must be edges by now, so RecoverSegments comes first;
// at a side that is not an edge the carving ends.
int TWEdgeMesh::RemoveOutside(const SMeshLoop& loop)
{
  const std::size_t n = loop.points.size();
  m_startFace = -1;
  if (n < 2)
    return 1;
  const std::size_t bound = 2 * static_cast<std::size_t>(GetEdgeCount()) + 2;
  TEdge* closing = RingEdgeTo(loop.vertices[n - 1], loop.points[0], kLoopClose2, bound);
  // c leads from the current vertex back along the side that came in. For the first vertex that is
  // the closing side.
  TEdge* c = closing ? closing->Twin() : nullptr;
  for (std::size_t i = 1; i <= n; ++i) {
    TVertex* v = loop.vertices[i - 1];
    TEdge* cur = RingEdgeTo(v, loop.points[i % n], kLoopClose2, bound);
    if (!cur)
      return 1;
    // Right of the loop at v: the ring from the incoming side's twin (c)
    // round to cur.
    if (c && cur->Twin()->face) {
      // prev turns clockwise, so the walk from cur to c passes the edges on the right. At the
      // corner (0, 0) of a counterclockwise square cur points east and c north, and edges towards
      // south and west go.
      TEdge* e = cur->prev;
      for (std::size_t k = 0; e != c && e != cur && k < bound; ++k) {
        // Read before the removal, which takes e out of the ring.
        TEdge* before = e->prev;
        RemoveEdge(e);
        e = before;
      }
    }
    c = cur->Twin();
  }
  return 1;
}

int TWEdgeMesh::TriangulateLoops(std::vector<SMeshLoop>& loops)
{
  // The mesh has to be empty so that the super-triangle's corners become vertices 0 to 2.
  if (GetVertexCount() || loops.empty())
    return 0;
  T2DRect bounds;
  bounds.SetEmpty();
  for (const SMeshLoop& loop : loops) {
    if (!loop.closed || loop.points.empty())
      return 0;
    bounds.Union(loop.GetBoundingRect());
  }
  if (!CreateSuperTriangle(bounds))
    return 0;
  for (SMeshLoop& loop : loops)
    loop.InsertVertices(*this);
  // Later midpoints can take earlier sides away: passes repeat until one
  // inserts nothing.
  for (int inserted = 1; inserted;) {
    inserted = 0;
    for (SMeshLoop& loop : loops) {
      const int r = RecoverSegments(loop, 0);
      // The mesh stays partly built in this case, super-triangle included, so another attempt
      // needs an emptied mesh.
      if (r < 0)
        return 0;
      inserted |= r;
    }
  }
  RemoveSuperTriangle();
  for (const SMeshLoop& loop : loops)
    RemoveOutside(loop);
  // Removes edges left without a face on either side. Counting down keeps the lower indices usable
  // while the list shrinks.
  for (int i = GetEdgeCount() - 1; i >= 0; --i) {
    TWingedEdge* w = GetWingedEdge(i);
    if (!w->first.face && !w->second.face)
      RemoveEdge(&w->first);
  }
  return GetFaceCount() > 0;
}

// Saves the coordinates by vertex index for SetVertexPoints; faces and edges are not part of it.
int TWEdgeMesh::CollectVertexPoints()
{
  m_saved.clear();
  for (int i = 0; i < GetVertexCount(); ++i)
    m_saved.push_back(m_vertices[i]->point);
  return 1;
}

int TWEdgeMesh::SetVertexPoints()
{
  // Another vertex count means the saved points no longer match the mesh, so nothing is restored
  // and the result is 0. The list is cleared either way, so one saving serves one restoring.
  const bool same = static_cast<int>(m_saved.size()) == GetVertexCount();
  if (same)
    for (int i = 0; i < GetVertexCount(); ++i)
      m_vertices[i]->point = m_saved[i];
  m_saved.clear();
  return same;
}
