// Delaunay point insertion into the half-edge mesh (Lawson's flips), point
// location, interpolation over the mesh, and the refinement front's
// bookkeeping that insertion and flips keep up to date.
#include <cmath>
#include <limits>
#include <new>
#include <utility>

#include "solver/mesher/GeoMesh2D.h"
#include "solver/mesher/MeshStop.h"
#include "solver/mesher/PlanePredicates.h"

namespace Tarq {

namespace {

// The ideal circumradius is 0.577 h (an equilateral triangle of side h); a
// face is good enough within 0.8 of it.
constexpr double kSizeFactor = 0.577;
constexpr double kAcceptance = 0.8;
// Distance within which a point lies on a segment or at its end.
constexpr double kOnSegment = 1e-6;

TPlanePoint Plane(const TMeshNode* node)
{
  return {node->x, node->y};
}

bool SamePlace(const TMeshNode* node, double x, double y)
{
  return node->x == x && node->y == y;
}

double Distance2(const TMeshNode* node, double x, double y)
{
  return (node->x - x) * (node->x - x) + (node->y - y) * (node->y - y);
}

// Whether a point on the line through a and b lies between them.
bool Between(const TMeshNode* a, const TMeshNode* b, double x, double y)
{
  return std::fmin(a->x, b->x) <= x && x <= std::fmax(a->x, b->x) && std::fmin(a->y, b->y) <= y &&
         y <= std::fmax(a->y, b->y);
}

// Linear interpolation over the triangle a, b, c of the values va, vb, vc;
// a triangle without area gives the mean.
double Interpolate(const TMeshNode* a, const TMeshNode* b, const TMeshNode* c, double va, double vb,
                   double vc, double x, double y)
{
  const double d = (b->x - a->x) * (c->y - a->y) - (b->y - a->y) * (c->x - a->x);
  if (d == 0)
    return (va + vb + vc) / 3;
  const double s = ((c->y - a->y) * (x - a->x) - (c->x - a->x) * (y - a->y)) / d;
  const double t = ((b->x - a->x) * (y - a->y) - (b->y - a->y) * (x - a->x)) / d;
  return va + (vb - va) * s + (vc - va) * t;
}

// Allocation failures surface as the integer the meshing driver turns
// into its error code.
template <class T, class... Args> T* Allocate(Args&&... args)
{
  try {
    return new T(std::forward<Args>(args)...);
  } catch (const std::bad_alloc&) {
    throw -1;
  }
}

} // namespace

bool TGeoMesh2D::RightOf(const TMeshHalfEdge* half, double x, double y)
{
  return Orient2D(Plane(half->Origin()), Plane(half->Destination()), {x, y}) < 0;
}

bool TGeoMesh2D::LeftOf(const TMeshHalfEdge* half, double x, double y)
{
  return Orient2D(Plane(half->Origin()), Plane(half->Destination()), {x, y}) > 0;
}

bool TGeoMesh2D::OnSegment(const TMeshNode* a, const TMeshNode* b, double x, double y)
{
  const double da = std::sqrt(Distance2(a, x, y)), db = std::sqrt(Distance2(b, x, y));
  if (da < kOnSegment || db < kOnSegment)
    return true;
  const double length = std::sqrt(Distance2(a, b->x, b->y));
  if (da > length || db > length)
    return false;
  const double cross = (b->x - a->x) * (y - a->y) - (b->y - a->y) * (x - a->x);
  return std::fabs(cross) / length < kOnSegment;
}

bool TGeoMesh2D::MakeFirstTriangle(const TMeshPoint& p1, const TMeshPoint& p2, const TMeshPoint& p3)
{
  // A clockwise or flat triangle would break the orientation every face
  // keeps; nothing is made.
  if (!(Orient2D({p1.x, p1.y}, {p2.x, p2.y}, {p3.x, p3.y}) > 0))
    return false;
  const TMeshPoint points[3] = {p1, p2, p3};
  TMeshFace* face = Allocate<TMeshFace>(3);
  const bool linked = MakeFaceFromPoints(face, points, 3);
  if (face->corners[0])
    m_start = face->corners[0];
  return linked;
}

void TGeoMesh2D::MakeBoundingTriangle(const double box[4])
{
  const double w = box[2] - box[0], h = box[3] - box[1];
  if (!std::isfinite(w) || !std::isfinite(h))
    return;
  // A box without height or width (points on one horizontal or vertical
  // line, or one point) is widened by its other size, or by one, so that
  // the triangle still encloses it.
  const double scale =
      std::fmax(std::fabs(w), std::fabs(h)) > 0 ? std::fmax(std::fabs(w), std::fabs(h)) : 1.0;
  const double wx = w != 0 ? w : scale, wy = h != 0 ? h : scale;
  double x0 = box[0] - 0.25 * wx, x1 = box[2] + 0.25 * wx;
  double y0 = box[1] - 0.25 * wy, y1 = box[3] + 0.25 * wy;
  if (x1 < x0)
    std::swap(x0, x1);
  if (y1 < y0)
    std::swap(y0, y1);
  const double W = x1 - x0, H = y1 - y0;
  MakeFirstTriangle({x0 - 0.5 * W, y0, 0}, {x0 + 1.5 * W, y0, 0}, {x0 + 0.5 * W, y1 + H, 0});
}

TMeshHalfEdge* TGeoMesh2D::Locate(double x, double y)
{
  TMeshHalfEdge* p = m_start;
  if (!p)
    return nullptr;
  for (std::size_t step = 0; step <= m_edges.size(); ++step, ++m_insertionWork) {
    // A walk across a long thin mesh may be long itself.
    if ((step & 255) == 255)
      PollMeshStop();
    if (SamePlace(p->Origin(), x, y) || SamePlace(p->Destination(), x, y))
      return p;
    if (RightOf(p, x, y)) {
      p = p->Twin();
    } else if (RightOf(p->next, x, y)) {
      TMeshHalfEdge* t = p->NextInFace()->Twin();
      if (RightOf(t, x, y))
        return p;
      p = t;
    } else {
      // Turning round a rim node, the walk meets the outer half of a rim
      // edge: a point on that edge is found here, or the turn would go on
      // until the budget is spent.
      if (!p->face && !LeftOf(p, x, y) && Between(p->Origin(), p->Destination(), x, y))
        return p;
      p = p->next;
    }
  }
  return nullptr;
}

TMeshHalfEdge* TGeoMesh2D::FindEdgeContaining(const TMeshFace* face, const TMeshPoint& point) const
{
  for (int i = 0; i < face->count; ++i) {
    TMeshHalfEdge* corner = face->corners[i];
    if (OnSegment(corner->Origin(), corner->Destination(), point.x, point.y))
      return corner;
  }
  return nullptr;
}

bool TGeoMesh2D::InsertPoint(const TMeshPoint& point, double spacing, TMeshNode*& out)
{
  out = nullptr;
  TMeshHalfEdge* s = Locate(point.x, point.y);
  if (!s)
    return false;
  // A point on a node is that node, also where the walk ended on the rim.
  if (SamePlace(s->Origin(), point.x, point.y) || SamePlace(s->Destination(), point.x, point.y)) {
    out = SamePlace(s->Origin(), point.x, point.y) ? s->Origin() : s->Destination();
    return false;
  }
  TMeshHalfEdge* bounding = LeftOf(s, point.x, point.y) ? s : s->Twin();
  TMeshFace* F = bounding->face;
  m_start = bounding->NextInFace();
  // Only triangles are split (a quadrilateral mesh takes no points).
  if (!F || F->count != 3)
    return false;
  TMeshHalfEdge* e = FindEdgeContaining(F, point);
  TMeshFace* G = nullptr;
  if (e) {
    m_start = e->NextInFace();
    G = e->Twin()->face;
    if (!G || G->count != 3)
      return false;
  }

  // The hole's sides, counter-clockwise from the one after the location
  // start, as they will be once F (and G with e) are gone.
  TMeshHalfEdge* sides[4];
  int sideCount = 0;
  for (TMeshHalfEdge* l = m_start->NextInFace();; l = l->NextInFace()) {
    if (l == e)
      l = e->Twin()->NextInFace();
    else if (e && l == e->Twin())
      l = e->NextInFace();
    sides[sideCount++] = l;
    if (l == m_start || sideCount == 4)
      break;
  }
  // A point taken onto a side within the tolerance but off its line, near
  // a corner where the two faces do not make a convex quadrilateral, would
  // turn a new triangle over: refused, its near node reported as for a
  // point on it.
  for (int i = 0; i < sideCount; ++i)
    if (!(Orient2D({point.x, point.y}, Plane(sides[i]->Origin()), Plane(sides[i]->Destination())) > 0)) {
      for (int k = 0; k < sideCount; ++k)
        if (Distance2(sides[k]->Origin(), point.x, point.y) < kOnSegment * kOnSegment)
          out = sides[k]->Origin();
      return false;
    }

  if (F->activeIndex >= 0)
    Dequeue(F);
  RemoveFace(F, false);
  if (e) {
    if (G->activeIndex >= 0)
      Dequeue(G);
    RemoveEdge(e, false);
  }

  TMeshNode* node = Allocate<TMeshNode>();
  node->x = point.x;
  node->y = point.y;
  node->z = point.z;
  node->spacing = spacing;
  node->index = static_cast<int>(m_nodes.size());
  m_nodes.push_back(node);
  out = node;

  // The fan round the new node, made on the half-edges at hand: the sides,
  // and the spokes each made once and met again from the next face. Looking
  // them up would walk the rings of the sides' ends, which on a long thin
  // region (an enclosing triangle's corner meeting a whole row of points)
  // is the point count.
  TMeshFace* made[4];
  TMeshHalfEdge* spoke = nullptr; // leaves the new node for the side's origin
  TMeshHalfEdge* firstSpoke = nullptr;
  for (int i = 0; i < sideCount; ++i) {
    if (i == 0)
      spoke = firstSpoke = NewEdge(node->index, sides[i]->origin);
    const bool closing = i + 1 == sideCount && sides[i]->DestinationIndex() == sides[0]->origin;
    TMeshHalfEdge* back = closing ? firstSpoke->Twin() : NewEdge(sides[i]->DestinationIndex(), node->index);
    TMeshHalfEdge* const corners[3] = {spoke, sides[i], back};
    made[i] = Allocate<TMeshFace>(3);
    MakeFaceOn(made[i], corners, 3);
    spoke = back->Twin();
  }
  if (m_refinementMode) {
    // All of them first, so that each sees its new neighbours' states.
    for (int i = 0; i < sideCount; ++i)
      ClassifyFace(made[i], m_reference);
    for (int i = 0; i < sideCount; ++i)
      UpdateFront(made[i]);
  }

  // Legalise the star of the new node clockwise, from the location start's
  // side round to the side before it.
  TMeshHalfEdge* v = m_start;
  m_start = v->NextInFace();
  const TPlanePoint inserted{point.x, point.y};
  for (std::size_t step = 1;; ++step) {
    // The star of a point among long thin triangles may be large.
    if ((step & 255) == 0)
      PollMeshStop();
    // A constrained edge (a loop's or an internal line's) never turns.
    if (v->Twin()->face && !v->Constrained()) {
      const TMeshNode* beyond = v->prev->Destination();
      if (RightOf(v, beyond->x, beyond->y) &&
          InCircle(Plane(v->Origin()), Plane(beyond), Plane(v->Destination()), inserted) > 0) {
        FlipEdge(v);
        ++m_insertionWork;
        v = v->prev;
        continue;
      }
    }
    if (v->next == m_start)
      return true;
    v = v->next->next->Twin();
  }
}

void TGeoMesh2D::FlipEdge(TMeshHalfEdge* half)
{
  TMeshFace* faces[2] = {half->face, half->Twin()->face};
  if (!faces[0] || !faces[1]) {
    for (TMeshFace* face : faces)
      if (face && face->activeIndex >= 0)
        Dequeue(face);
    return;
  }
  // Only the edge between two triangles turns.
  if (faces[0]->count != 3 || faces[1]->count != 3)
    return;
  for (TMeshFace* face : faces)
    if (face->activeIndex >= 0)
      Dequeue(face);
  FlipEdgeTopology(half);
  if (!m_refinementMode)
    return;
  for (TMeshFace* face : faces)
    ClassifyFace(face, m_reference);
  for (TMeshFace* face : faces)
    UpdateFront(face);
}

bool TGeoMesh2D::InterpolateZ(double x, double y, double& value)
{
  TMeshHalfEdge* s = Locate(x, y);
  if (!s)
    return false;
  TMeshFace* face = LeftOf(s, x, y) ? s->face : s->Twin()->face;
  // On the rim the point still belongs to the face inside.
  if (!face && !RightOf(s, x, y))
    face = s->face;
  if (!face)
    return false;
  const TMeshNode *a = face->Corner(0), *b = face->Corner(1), *c = face->Corner(2);
  value = Interpolate(a, b, c, a->z, b->z, c->z, x, y);
  return true;
}

double TGeoMesh2D::SpacingAt(const TMeshFace* face, const TMeshPoint& point, TGeoMesh2D* reference)
{
  double value = 0;
  if (reference && reference->InterpolateZ(point.x, point.y, value))
    return value;
  const TMeshNode *a = face->Corner(0), *b = face->Corner(1), *c = face->Corner(2);
  return Interpolate(a, b, c, a->spacing, b->spacing, c->spacing, point.x, point.y);
}

// --- The refinement front -----------------------------------------------------

void TGeoMesh2D::ClassifyFace(TMeshFace* face, TGeoMesh2D* reference)
{
  const TMeshNode *a = face->Corner(0), *b = face->Corner(1), *c = face->Corner(2);
  TPlanePoint centre;
  TriangleCircumcircle(Plane(a), Plane(b), Plane(c), centre, face->radius);
  face->cx = centre.x;
  face->cy = centre.y;
  face->cz = 0;
  const TMeshPoint centroid{(a->x + b->x + c->x) / 3, (a->y + b->y + c->y) / 3, (a->z + b->z + c->z) / 3};
  face->state = kSizeFactor * SpacingAt(face, centroid, reference) / face->radius > kAcceptance
                    ? TMeshFace::kAccepted
                    : TMeshFace::kNotAccepted;
}

void TGeoMesh2D::Enqueue(TMeshFace* face)
{
  if (face->state == TMeshFace::kActive)
    return;
  face->state = TMeshFace::kActive;
  face->activeIndex = static_cast<int>(m_active.size());
  m_active.push_back(face);
  if (m_watcher != nullptr)
    m_watcher->Placed(face);
}

void TGeoMesh2D::Dequeue(TMeshFace* face)
{
  const int at = face->activeIndex;
  // Only a listed face has a slot to give up.
  if (at >= 0 && at < static_cast<int>(m_active.size()) && m_active[at] == face) {
    TMeshFace* last = m_active.back();
    m_active[at] = last;
    last->activeIndex = at;
    m_active.pop_back();
    if (m_watcher != nullptr && last != face)
      m_watcher->Placed(last);
  }
  face->activeIndex = -1;
  face->state = TMeshFace::kNotAccepted;
}

void TGeoMesh2D::UpdateFront(TMeshFace* face)
{
  if (face->state == TMeshFace::kAccepted) {
    for (int i = 0; i < face->count; ++i) {
      TMeshFace* neighbour = NeighbourFace(face, i);
      if (neighbour &&
          (neighbour->state == TMeshFace::kNotAccepted || neighbour->state == TMeshFace::kWaiting))
        Enqueue(neighbour);
    }
    return;
  }
  if (face->state != TMeshFace::kNotAccepted)
    return;
  for (int i = 0; i < face->count; ++i) {
    const TMeshFace* neighbour = NeighbourFace(face, i);
    if (!neighbour || neighbour->state == TMeshFace::kAccepted) {
      Enqueue(face);
      return;
    }
  }
  face->state = TMeshFace::kWaiting;
}

} // namespace Tarq
