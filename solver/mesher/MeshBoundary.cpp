// Boundary loops on the half-edge mesh: insertion of their points, recovery
// of their segments as chains of mesh edges, trimming of what lies outside,
// and their transfer onto merged or rebuilt meshes.
#include "solver/mesher/MeshBoundary.h"

#include <cmath>
#include <stdexcept>

#include "solver/mesher/MeshStop.h"

namespace Tarq {

namespace {

// Single-precision epsilon: the angular and distance slack of the ring tests.
constexpr double kRingTolerance = 1.1920929e-7;
// Squared distance under which a ring neighbour is taken for a loop point.
constexpr double kPointMatch2 = 1e-16;
// What the meshing driver reports as a boundary point that cannot be placed.
constexpr int kUnplacedPoint = 6;
constexpr double kTwoPi = 6.283185307179586;

// The longest walk a ring or a face chain can take in a sound mesh; a walk
// past it means broken links, and it stops rather than spin.
std::size_t WalkBound(const TGeoMesh2D& mesh)
{
  return 2 * mesh.Edges().size() + 2;
}

bool UnitVector(double dx, double dy, double& ux, double& uy)
{
  const double length = std::hypot(dx, dy);
  if (!(length > 0))
    return false;
  ux = dx / length;
  uy = dy / length;
  return true;
}

// The half-edge of the node's ring whose destination lies within the
// squared distance of (x, y); 0 asks for the exact place.
TMeshHalfEdge* FindTowards(const TMeshNode* node, double x, double y, double tolerance2, std::size_t bound)
{
  if (node == nullptr || node->first == nullptr)
    return nullptr;
  TMeshHalfEdge* h = node->first;
  for (std::size_t step = 0; step < bound; ++step) {
    const TMeshNode* d = h->Destination();
    const double dx = d->x - x, dy = d->y - y;
    if (tolerance2 > 0 ? dx * dx + dy * dy < tolerance2 : dx == 0 && dy == 0)
      return h;
    h = h->next;
    if (h == node->first)
      break;
  }
  return nullptr;
}

// z of the cross product of two unit directions: > 0 for a left turn.
double Turn(const TMeshNode* from, const TMeshNode* via, const TMeshNode* to)
{
  double ax = 0, ay = 0, bx = 0, by = 0;
  if (!UnitVector(via->x - from->x, via->y - from->y, ax, ay) || !UnitVector(to->x - via->x, to->y - via->y, bx, by))
    return 0;
  return ax * by - ay * bx;
}

// Whether the two triangles on the edge form a strictly convex
// quadrilateral, so that the flip keeps both counter-clockwise.
bool FlipsConvex(TMeshHalfEdge* half)
{
  TMeshHalfEdge* twin = half->Twin();
  if (half->face == nullptr || twin->face == nullptr || half->face->count != 3 || twin->face->count != 3)
    return false;
  const TMeshNode* u = half->Origin();
  const TMeshNode* v = half->Destination();
  const TMeshNode* left = half->NextInFace()->Destination();
  const TMeshNode* right = twin->NextInFace()->Destination();
  return Turn(left, u, right) >= kRingTolerance && Turn(right, v, left) >= kRingTolerance;
}

// The ring half-edge h whose counter-clockwise sector up to h.next holds
// the direction strictly inside; null when none does.
TMeshHalfEdge* SectorHolding(const TMeshNode* node, double ux, double uy, std::size_t bound)
{
  if (node->first == nullptr)
    return nullptr;
  const double direction = std::atan2(uy, ux);
  TMeshHalfEdge* h = node->first;
  for (std::size_t step = 0; step < bound; ++step) {
    const TMeshPoint a = TGeoMesh2D::EdgeVector(h);
    const TMeshPoint b = TGeoMesh2D::EdgeVector(h->next);
    const double from = std::atan2(a.y, a.x);
    double to = std::atan2(b.y, b.x);
    while (to <= from)
      to += kTwoPi;
    double d = direction;
    while (d < from)
      d += kTwoPi;
    while (d >= from + kTwoPi)
      d -= kTwoPi;
    if (d > from && d < to)
      return h;
    h = h->next;
    if (h == node->first)
      break;
  }
  return nullptr;
}

// The edges the line from the node along (ux, uy) crosses on its way to
// target, starting in the left face of the sector half-edge. Each is given
// from its vertex right of the line to the one left of it.
std::vector<TMeshHalfEdge*> CrossedEdges(TMeshHalfEdge* sector, const TMeshNode* target, double ux, double uy,
                                         std::size_t bound)
{
  std::vector<TMeshHalfEdge*> crossed;
  const TMeshNode* a = sector->Origin();
  TMeshHalfEdge* e = sector->NextInFace();
  for (std::size_t step = 0; step < bound; ++step) {
    crossed.push_back(e);
    TMeshHalfEdge* t = e->Twin();
    if (t->face == nullptr || t->face->count != 3)
      break;
    TMeshHalfEdge* toFar = t->NextInFace();
    const TMeshNode* far = toFar->Destination();
    if (far == target)
      break;
    const double distance = ux * (far->y - a->y) - uy * (far->x - a->x);
    // The line runs through this vertex: the edges so far lead to it, and
    // once it is a neighbour the ring test takes it into the loop.
    if (std::fabs(distance) <= kRingTolerance)
      break;
    e = distance < 0 ? toFar->NextInFace() : toFar;
  }
  return crossed;
}

} // namespace

void TMeshBoundary::AppendPoint(const TMeshPoint& point, bool corner)
{
  points.push_back(point);
  if (corner)
    corners.push_back(static_cast<int>(points.size()) - 1);
}

void TMeshBoundary::InsertIntoMesh(TGeoMesh2D& mesh)
{
  nodes.clear();
  nodes.reserve(points.size());
  for (const TMeshPoint& p : points) {
    TMeshNode* node = nullptr;
    mesh.InsertPoint(TMeshPoint{p.x, p.y, 0}, p.z, node);
    // Outside the enclosing triangle: recovery could only walk a null node.
    if (node == nullptr)
      throw kUnplacedPoint;
    node->fixed |= 1;
    nodes.push_back(node);
  }
}

void TMeshBoundary::InsertAt(int position, TMeshNode* node)
{
  if (position < 0 || position > static_cast<int>(points.size()) || node == nullptr)
    throw std::out_of_range("TMeshBoundary::InsertAt: no such position");
  nodes.resize(points.size());
  points.insert(points.begin() + position, TMeshPoint{node->x, node->y, node->z});
  nodes.insert(nodes.begin() + position, node);
  node->fixed |= 1;
  for (int& c : corners)
    if (c >= position)
      ++c;
}

void TMeshBoundary::SegmentRange(int k, int& first, int& last) const
{
  const int count = static_cast<int>(corners.size());
  first = corners[k];
  last = corners[(k + 1) % count];
  if (last < first)
    last += static_cast<int>(points.size());
}

int TMeshBoundary::SegmentCount() const
{
  const int count = static_cast<int>(corners.size());
  if (closed)
    return count;
  return count > 1 ? count - 1 : 0;
}

int TMeshBoundary::StoragePosition(int position) const
{
  const int count = static_cast<int>(points.size());
  return position <= count ? position : position - count;
}

bool TMeshBoundary::RecoverSegment(TGeoMesh2D& mesh, int k, std::vector<TMeshPoint>& added, bool flipMode)
{
  // An open line's last corner wraps to its first only in numbering: there
  // is no boundary between them to restore.
  if (k < 0 || k >= SegmentCount() || nodes.size() != points.size())
    return false;
  const std::size_t bound = WalkBound(mesh);
  bool changed = false;
  // b - i of the walk: kept as an offset, since insertions before the
  // segment (its wrapped part) move both ends.
  int offset = 1;
  std::size_t rounds = 0;
  for (;;) {
    PollMeshStop();
    int i = 0, j = 0;
    SegmentRange(k, i, j);
    const int b = i + offset;
    if (b > j)
      return changed;
    const int n = static_cast<int>(points.size());
    TMeshNode* from = nodes[(b - 1) % n];
    TMeshNode* to = nodes[b % n];
    const TMeshPoint a = points[(b - 1) % n];
    const TMeshPoint target = points[b % n];
    if (from == nullptr || to == nullptr)
      throw kUnplacedPoint;
    if (FindTowards(from, target.x, target.y, 0, bound) != nullptr) {
      ++offset;
      rounds = 0;
      continue;
    }
    if (!flipMode) {
      const TMeshPoint m{0.5 * (a.x + target.x), 0.5 * (a.y + target.y), 0};
      // Two loop points at one place, or too close for a midpoint between
      // them: no insertion can make progress.
      if ((m.x == a.x && m.y == a.y) || (m.x == target.x && m.y == target.y))
        throw kUnplacedPoint;
      TMeshNode* node = nullptr;
      mesh.InsertPoint(m, 0, node);
      if (node == nullptr || node == from || node == to)
        throw kUnplacedPoint;
      InsertAt(StoragePosition(b), node);
      added.push_back(m);
      changed = true;
      continue;
    }

    double ux = 0, uy = 0;
    if (!UnitVector(target.x - a.x, target.y - a.y, ux, uy))
      return false;
    const double length = std::hypot(target.x - a.x, target.y - a.y);
    // A neighbour on the segment, short of its end, is a point of the loop.
    TMeshNode* onSegment = nullptr;
    TMeshHalfEdge* h = from->first;
    for (std::size_t step = 0; h != nullptr && step < bound; ++step) {
      const TMeshPoint v = TGeoMesh2D::EdgeVector(h);
      const double edgeLength = std::hypot(v.x, v.y);
      if (edgeLength > 0 && edgeLength < length &&
          std::fabs((v.x * ux + v.y * uy) / edgeLength - 1) < kRingTolerance) {
        onSegment = h->Destination();
        break;
      }
      h = h->next;
      if (h == from->first)
        break;
    }
    if (onSegment != nullptr) {
      InsertAt(StoragePosition(b), onSegment);
      added.push_back(TMeshPoint{onSegment->x, onSegment->y, 0});
      changed = true;
      continue;
    }
    // Flip the crossed edges that can be flipped, round by round; a round
    // that flips nothing, or too many rounds, gives up.
    TMeshHalfEdge* sector = SectorHolding(from, ux, uy, bound);
    if (sector == nullptr || sector->face == nullptr || ++rounds > bound)
      return false;
    bool flipped = false;
    for (TMeshHalfEdge* e : CrossedEdges(sector, to, ux, uy, bound)) {
      if (FlipsConvex(e)) {
        mesh.FlipEdge(e);
        flipped = true;
      }
    }
    if (!flipped)
      return false;
  }
}

bool TMeshBoundary::InsertOnSegment(TGeoMesh2D& mesh, const TMeshPoint& point, int firstCorner)
{
  const int n = static_cast<int>(points.size());
  if (n < 2 || nodes.size() != points.size())
    return false;
  for (int k = firstCorner < 0 ? 0 : firstCorner; k < SegmentCount(); ++k) {
    int i = 0, j = 0;
    SegmentRange(k, i, j);
    const TMeshPoint& a = points[i % n];
    const TMeshPoint& b = points[j % n];
    double ux = 0, uy = 0, wx = 0, wy = 0;
    if (!UnitVector(b.x - a.x, b.y - a.y, ux, uy) || !UnitVector(point.x - a.x, point.y - a.y, wx, wy))
      continue;
    if ((wx - ux) * (wx - ux) + (wy - uy) * (wy - uy) >= kPointMatch2)
      continue;
    const double d = std::hypot(point.x - a.x, point.y - a.y);
    int m = -1;
    for (int q = i + 1; q <= j; ++q) {
      const TMeshPoint& p = points[q % n];
      if (std::hypot(p.x - a.x, p.y - a.y) > d) {
        m = q;
        break;
      }
    }
    // Along the segment's direction but past its end.
    if (m < 0)
      continue;
    TMeshNode* node = nullptr;
    if (!mesh.InsertPoint(TMeshPoint{point.x, point.y, 0}, point.z, node))
      return false;
    InsertAt(StoragePosition(m), node);
    return true;
  }
  return false;
}

std::unique_ptr<TMeshBoundary> TMeshBoundary::CopyToMesh(TGeoMesh2D& /*oldMesh*/, TGeoMesh2D& newMesh,
                                                         bool samePoints) const
{
  auto copy = std::make_unique<TMeshBoundary>();
  copy->closed = closed;
  copy->loopIndex = loopIndex;
  const std::size_t bound = WalkBound(newMesh);

  if (samePoints) {
    copy->points = points;
    copy->corners = corners;
    copy->nodes.reserve(points.size());
    const TMeshNode* previous = nullptr;
    for (const TMeshPoint& p : points) {
      TMeshNode* node = nullptr;
      if (previous != nullptr && previous->first != nullptr) {
        TMeshHalfEdge* h = previous->first->next;
        for (std::size_t step = 0; step < bound; ++step) {
          TMeshNode* d = h->Destination();
          if (std::hypot(d->x - p.x, d->y - p.y) < kRingTolerance) {
            node = d;
            break;
          }
          if (h == previous->first)
            break;
          h = h->next;
        }
      }
      if (node == nullptr)
        node = newMesh.Nodes()[newMesh.AddNode(TMeshPoint{p.x, p.y, 0}, true)];
      node->fixed |= 1;
      copy->nodes.push_back(node);
      previous = node;
    }
    return copy;
  }

  // Rebuilt: the new mesh may have split the loop's edges, so each segment
  // is walked along its straight line from corner to corner, the closing
  // one of a closed loop included.
  const auto nodeAt = [&newMesh](const TMeshPoint& p) -> TMeshNode* {
    if (newMesh.NodeTree() != nullptr)
      return newMesh.NodeTree()->Find(p.x, p.y);
    for (TMeshNode* node : newMesh.Nodes()) {
      const double dx = node->x - p.x, dy = node->y - p.y;
      if (dx * dx + dy * dy < kMeshCoincidence2)
        return node;
    }
    return nullptr;
  };
  const int count = static_cast<int>(corners.size());
  const std::size_t steps = newMesh.Nodes().size() + 1;
  TMeshNode* last = nullptr;
  for (int k = 0; k < SegmentCount(); ++k) {
    const TMeshPoint& a = points[corners[k]];
    const TMeshPoint& b = points[corners[(k + 1) % count]];
    TMeshNode* current = nodeAt(a);
    last = nodeAt(b);
    double ux = 0, uy = 0;
    if (current == nullptr || last == nullptr || !UnitVector(b.x - a.x, b.y - a.y, ux, uy))
      return nullptr;
    copy->corners.push_back(static_cast<int>(copy->points.size()));
    for (std::size_t step = 0; current != last; ++step) {
      if (step >= steps || current->first == nullptr)
        return nullptr;
      copy->points.push_back(TMeshPoint{current->x, current->y, current->z});
      copy->nodes.push_back(current);
      TMeshHalfEdge* best = nullptr;
      double bestDot = 0;
      TMeshHalfEdge* h = current->first;
      for (std::size_t turn = 0; turn < bound; ++turn) {
        const TMeshPoint u = TGeoMesh2D::EdgeUnitVector(h);
        const double dot = u.x * ux + u.y * uy;
        if (best == nullptr || dot > bestDot) {
          best = h;
          bestDot = dot;
        }
        h = h->next;
        if (h == current->first)
          break;
      }
      // Nothing leads toward the next corner: the new mesh lost the line.
      if (!(bestDot > 0))
        return nullptr;
      current = best->Destination();
    }
  }
  // An open line ends on its last corner, which no further segment starts.
  if (!closed && last != nullptr) {
    copy->corners.push_back(static_cast<int>(copy->points.size()));
    copy->points.push_back(TMeshPoint{last->x, last->y, last->z});
    copy->nodes.push_back(last);
  }
  return copy;
}

void TGeoMesh2D::MarkAndTrim(TMeshBoundary& boundary)
{
  const int n = static_cast<int>(boundary.points.size());
  if (!boundary.closed || n < 2 || boundary.nodes.size() != boundary.points.size())
    return;
  const std::size_t bound = WalkBound(*this);
  const auto& points = boundary.points;
  const auto& nodes = boundary.nodes;
  for (int i = 0; i < n; ++i) {
    PollMeshStop();
    const TMeshPoint& next = points[(i + 1) % n];
    if (TMeshHalfEdge* h = FindTowards(nodes[i], next.x, next.y, 0, bound)) {
      h->flags |= TMeshHalfEdge::kConstrained;
      h->Twin()->flags |= TMeshHalfEdge::kConstrained;
    }
  }

  // Around each loop node the loop runs in along s's twin and out along p;
  // clockwise from p to s lies the loop's outer side. A node whose loop
  // edge is missing is left alone: nothing tells its outer side there.
  TMeshHalfEdge* in = FindTowards(nodes[n - 1], points[0].x, points[0].y, kPointMatch2, bound);
  TMeshHalfEdge* s = in != nullptr ? in->Twin() : nullptr;
  for (int i = 1; i <= n; ++i) {
    PollMeshStop();
    TMeshNode* node = nodes[i - 1];
    const TMeshPoint& next = points[i % n];
    TMeshHalfEdge* p = FindTowards(node, next.x, next.y, kPointMatch2, bound);
    if (p != nullptr && p->Twin()->face != nullptr && s != nullptr && s->Origin() == node && s != p) {
      TMeshHalfEdge* h = p->prev;
      for (std::size_t step = 0; h != s && step < bound; ++step) {
        TMeshHalfEdge* following = h->prev;
        if (!h->Constrained())
          RemoveEdge(h, false);
        h = following;
      }
    }
    // A face made of loop edges alone (the inside of a triangular hole)
    // has no free edge to go with: it goes by itself.
    if (p != nullptr && p->Twin()->face != nullptr)
      RemoveFace(p->Twin()->face, false);
    s = p != nullptr ? p->Twin() : nullptr;
  }
}

} // namespace Tarq
