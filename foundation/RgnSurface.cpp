/*
 * Builds and edits a planar graph in which each edge is a record of two opposite half-edges and
 * each vertex heads a circular ring of its outgoing ones. Polygons enter through the constructor,
 * which merges near points and shared sides; later splits and removals take halves out of their
 * rings, change them and link them again. Ring order depends on the coordinates of both ends, so a
 * half's twin must have its vertex before the half is inserted. The surface owns vertices, records
 * and loops, while rings and loops hold plain pointers that must be unlinked before a record dies.
 */
#include "foundation/RgnSurface.h"

#include <algorithm>
#include <cmath>

double RegionVertexTolerance = 1.1920929e-7;

namespace {
// Squared distance under which a polygon's next point repeats the last
// (2^-46).
const double kRepeated2 = 1.4210855e-14;
// Lets a direction that equals a neighbour's up to rounding still find a gap in the ring.
const double kAngleSlack = 1.1920929e-7;

double Angle(const TRgnEdge* h)
{
  const TRgnVertex* a = h->vertex;
  const TRgnVertex* b = h->EndVertex();
  return std::atan2(b->y - a->y, b->x - a->x);
}

bool Near(const TRgnVertex* v, const T2DPoint& p)
{
  return std::hypot(v->x - p.x, v->y - p.y) < RegionVertexTolerance;
}
} // namespace

// The tolerance is one global, so it affects every surface used while the scope lives; nested
// scopes restore it in reverse order.
TRegionToleranceScope::TRegionToleranceScope(double tolerance) : m_saved(RegionVertexTolerance)
{
  RegionVertexTolerance = tolerance;
}

TRegionToleranceScope::~TRegionToleranceScope()
{
  RegionVertexTolerance = m_saved;
}

// ----------------------------------------------------------------- edges

TRgnEdge* TRgnEdge::Twin() const
{
  return (flags & SecondHalf) ? &record->first : &record->second;
}

int TRgnEdge::InsertIntoRing(TRgnEdge* h, TRgnVertex* v)
{
  h->vertex = v;
  TRgnEdge* q = v->ring;
  if (!q) {
    h->next = h->prev = h;
    v->ring = h;
    return 1;
  }
  auto link = [h](TRgnEdge* a, TRgnEdge* b) {
    a->next = h;
    h->prev = a;
    h->next = b;
    b->prev = h;
    return 1;
  };
  // With a single half-edge present, either side is the right place, so no angles are compared.
  if (q->next == q)
    return link(q, q);
  // Counts the ring to bound the search below, and gives up on one that does not come back to q
  // within a million steps.
  std::size_t n = 0;
  for (const TRgnEdge* e = q; n == 0 || e != q; e = e->next)
    if (++n > 1000000)
      return 0;
  const double twoPi = 2 * std::acos(0.5) * 3;
  const double direction = Angle(h);
  if (!std::isfinite(direction))
    return 0;
  for (std::size_t k = 0; k < 2 * n + 1; ++k, q = q->next) {
    TRgnEdge* r = q->next;
    const double alpha = Angle(q);
    double gamma = Angle(r);
    if (!std::isfinite(alpha) || !std::isfinite(gamma))
      return 0;
    double beta = direction;
    // Angles are unwrapped to start at alpha, because the gap may straddle the jump of atan2 from
    // pi to -pi. With alpha 3, gamma -3 and direction 3.1, gamma becomes about 3.28 and the
    // direction falls inside the gap.
    while (gamma < alpha)
      gamma += twoPi;
    while (beta < alpha)
      beta += twoPi;
    if (alpha - kAngleSlack < beta && beta < gamma + kAngleSlack)
      return link(q, r);
  }
  return 0;
}

// Leaves h->vertex set, so the caller can still read the end or link h again. The vertex's ring
// pointer moves on to a remaining neighbour, or to null when h was the last; a half that is
// already unlinked passes through unharmed.
int TRgnEdge::RemoveFromRing(TRgnEdge* h)
{
  TRgnVertex* v = h->vertex;
  if (!h->next || h->next == h) {
    if (v && v->ring == h)
      v->ring = nullptr;
  } else {
    h->prev->next = h->next;
    h->next->prev = h->prev;
    if (v)
      v->ring = h->next;
  }
  h->next = h->prev = nullptr;
  return 1;
}

void TRgnEdge::InheritSideMark(TRgnEdge* h)
{
  if (h->next && h->next != h && (h->prev->flags & PolygonSide))
    h->flags |= PolygonSide;
}

TRgnWingedEdge::TRgnWingedEdge()
{
  first.record = second.record = this;
  second.flags = TRgnEdge::SecondHalf;
}

int TRgnWingedEdge::Init(TRgnVertex* a, TRgnVertex* b)
{
  // Both ends are set before either insertion, since the angle of one half is read from the vertex
  // of the other.
  first.vertex = a;
  second.vertex = b;
  first.flags = 0;
  second.flags = TRgnEdge::SecondHalf;
  if (!TRgnEdge::InsertIntoRing(&first, a))
    return 0;
  if (!TRgnEdge::InsertIntoRing(&second, b)) {
    TRgnEdge::RemoveFromRing(&first);
    return 0;
  }
  return 1;
}

// ----------------------------------------------------------------- loops

void TRgnLoop::Append(TRgnEdge* h)
{
  edges.push_back(h);
  h->loop = this;
}

int TRgnLoop::InsertEdge(TRgnEdge* h, int pairOnly)
{
  for (std::size_t i = 0; i < edges.size(); ++i) {
    TRgnEdge* p = edges[i];
    if (p->EndVertex() != h->vertex)
      continue;
    if (!pairOnly || p->vertex == h->EndVertex()) {
      edges.insert(edges.begin() + static_cast<std::ptrdiff_t>(i) + 1, h);
      h->loop = this;
    }
    return 1;
  }
  return 0;
}

int TRgnLoop::RemoveEdge(TRgnEdge* h)
{
  auto it = std::find(edges.begin(), edges.end(), h);
  if (it == edges.end())
    return 0;
  edges.erase(it);
  h->loop = nullptr;
  return 1;
}

// Sums the signed triangles between the origin and each side, which gives an area only when the
// half-edges close up: a counterclockwise unit square gives 1.
double TRgnLoop::GetArea() const
{
  double a = 0;
  for (const TRgnEdge* h : edges) {
    const TRgnVertex* p = h->vertex;
    const TRgnVertex* q = h->EndVertex();
    a += (p->x * q->y - q->x * p->y) / 2;
  }
  return a;
}

// --------------------------------------------------------------- surface

TRgnSurface::TRgnSurface(const TPolygonArray& polygons, int makeLoops)
{
  for (const auto& polygon : polygons) {
    if (!polygon)
      continue;
    const auto& p = polygon->Items();
    const std::size_t n = p.size();
    std::unique_ptr<TRgnLoop> loop = makeLoops ? std::make_unique<TRgnLoop>() : nullptr;
    TRgnVertex* first = nullptr;
    TRgnVertex* previous = nullptr;
    // The extra step j == n closes the polygon back to its first vertex. A polygon that already
    // repeats its first point at the end gets no zero-length side, as that step is skipped or
    // finds the same vertex.
    for (std::size_t j = 0; j <= n && n > 0; ++j) {
      if (j > 0) {
        const T2DPoint d = p[j % n] - p[j - 1];
        if (d.x * d.x + d.y * d.y < kRepeated2)
          continue;
      }
      TRgnVertex* v = j < n ? GetOrAddVertex(p[j], 1) : first;
      if (j == 0)
        first = v;
      // The half returned may be the second one of an edge made by a neighbour. Two
      // counterclockwise polygons sharing a side thus mark opposite halves of one record.
      if (previous && v != previous)
        if (TRgnEdge* h = GetOrAddEdge(previous, v)) {
          h->flags |= TRgnEdge::PolygonSide;
          if (loop)
            loop->Append(h);
        }
      previous = v;
    }
    if (loop)
      m_loops.push_back(std::move(loop));
  }
}

TRgnSurface::~TRgnSurface() = default;

void TRgnSurface::Clear()
{
  m_loops.clear();
  m_edges.clear();
  m_vertices.clear();
}

int TRgnSurface::FindVertex(const T2DPoint& p) const
{
  for (int i = 0; i < GetVertexCount(); ++i)
    if (Near(m_vertices[i].get(), p))
      return i;
  return -1;
}

TRgnVertex* TRgnSurface::GetOrAddVertex(const T2DPoint& p, int reuse)
{
  if (reuse)
    if (const int i = FindVertex(p); i >= 0)
      return m_vertices[i].get();
  auto v = std::make_unique<TRgnVertex>();
  v->x = p.x;
  v->y = p.y;
  v->index = GetVertexCount();
  m_vertices.push_back(std::move(v));
  return m_vertices.back().get();
}

TRgnWingedEdge* TRgnSurface::NewEdge(TRgnVertex* a, TRgnVertex* b)
{
  auto w = std::make_unique<TRgnWingedEdge>();
  if (!w->Init(a, b))
    return nullptr;
  w->index = GetEdgeCount();
  m_edges.push_back(std::move(w));
  return m_edges.back().get();
}

TRgnEdge* TRgnSurface::GetOrAddEdge(TRgnVertex* a, TRgnVertex* b)
{
  if (TRgnEdge* q = a->ring) {
    TRgnEdge* e = q;
    // The step count is bounded by the number of half-edges, so a damaged ring cannot hold the
    // search forever.
    for (std::size_t k = 0; k <= 2 * m_edges.size(); ++k) {
      if (e->EndVertex() == b)
        return e;
      e = e->next;
      if (e == q)
        break;
    }
  }
  TRgnWingedEdge* w = NewEdge(a, b);
  return w ? &w->first : nullptr;
}

int TRgnSurface::RemoveEdge(TRgnWingedEdge* e)
{
  for (TRgnEdge* h : {&e->first, &e->second}) {
    TRgnEdge::RemoveFromRing(h);
    if (h->loop)
      h->loop->RemoveEdge(h);
  }
  const std::size_t pos = static_cast<std::size_t>(e->index);
  if (pos >= m_edges.size() || m_edges[pos].get() != e)
    return 0;
  // The last record fills the gap and takes over its index, so edge positions do not stay stable
  // across removals. The record e is destroyed by pop_back.
  if (pos + 1 != m_edges.size()) {
    std::swap(m_edges[pos], m_edges.back());
    m_edges[pos]->index = static_cast<int>(pos);
  }
  m_edges.pop_back();
  return 1;
}

TRgnVertex* TRgnSurface::InsertVertexOnEdge(TRgnEdge* h, const T2DPoint& p, TRgnWingedEdge** added)
{
  if (added)
    *added = nullptr;
  if (!h)
    return nullptr;
  TRgnEdge* t = h->Twin();
  TRgnVertex* a = h->vertex;
  TRgnVertex* b = t->vertex;
  if (Near(a, p))
    return a;
  if (Near(b, p))
    return b;
  // Both halves leave their rings because the twin gets a new start and h may turn slightly when v
  // is an existing vertex near p. The twin's vertex must be set before h goes back in.
  TRgnEdge::RemoveFromRing(h);
  TRgnEdge::RemoveFromRing(t);
  TRgnVertex* v = GetOrAddVertex(p, 1);
  t->vertex = v;
  TRgnEdge::InsertIntoRing(h, a);
  TRgnEdge::InsertIntoRing(t, v);
  TRgnWingedEdge* w = NewEdge(v, b);
  if (!w)
    return v;
  if (added)
    *added = w;
  if (TRgnLoop* loop = h->loop) {
    auto it = std::find(loop->edges.begin(), loop->edges.end(), h);
    loop->edges.insert(it == loop->edges.end() ? it : it + 1, &w->first);
    w->first.loop = loop;
    w->first.flags |= TRgnEdge::PolygonSide;
  }
  // The opposite boundary runs b to v to a, so the new half goes in front of the twin, whereas
  // along h it goes behind.
  if (TRgnLoop* loop = t->loop) {
    auto it = std::find(loop->edges.begin(), loop->edges.end(), t);
    loop->edges.insert(it, &w->second);
    w->second.loop = loop;
    w->second.flags |= TRgnEdge::PolygonSide;
  }
  return v;
}

TRgnVertex* TRgnSurface::GetVertexOnEdge(const T2DPoint& p, TRgnWingedEdge** e)
{
  TRgnWingedEdge* old = e ? *e : nullptr;
  if (!old)
    return nullptr;
  TRgnVertex* a = old->first.vertex;
  TRgnVertex* b = old->second.vertex;
  *e = nullptr;
  if (Near(a, p))
    return a;
  if (Near(b, p))
    return b;
  TRgnVertex* v = GetOrAddVertex(p, 1);
  // Loops and marks are saved first, since RemoveEdge destroys the record that holds them.
  TRgnLoop* along = old->first.loop;
  TRgnLoop* against = old->second.loop;
  const unsigned char markAlong = old->first.flags & TRgnEdge::PolygonSide;
  const unsigned char markAgainst = old->second.flags & TRgnEdge::PolygonSide;
  RemoveEdge(old);
  TRgnWingedEdge* av = NewEdge(a, v);
  TRgnWingedEdge* vb = NewEdge(v, b);
  for (TRgnWingedEdge* w : {av, vb})
    if (w) {
      w->first.flags |= markAlong;
      w->second.flags |= markAgainst;
    }
  // The order of insertion matters: v to b finds its place only after a to v is in the loop. The
  // opposite loop likewise needs b to v before v to a.
  if (along && av && vb) {
    along->InsertEdge(&av->first, 0);
    along->InsertEdge(&vb->first, 0);
  }
  if (against && av && vb) {
    against->InsertEdge(&vb->second, 0);
    against->InsertEdge(&av->second, 0);
  }
  return v;
}

int CompareCrossingParameter(const SRgnIntersect* a, const SRgnIntersect* b)
{
  return a->parameter < b->parameter ? -1 : a->parameter > b->parameter ? 1 : 0;
}
