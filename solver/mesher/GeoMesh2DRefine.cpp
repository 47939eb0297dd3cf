// Frontal refinement and smoothing of the half-edge mesh. The point
// placement and the ring quality are the ones our triangulation's frontal
// refinement uses, so both meshers place and judge nodes alike.
#include "solver/mesher/GeoMesh2DRefine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "solver/mesher/MeshStop.h"
#include "solver/mesher/PlanePredicates.h"
#include "solver/mesher/PlaneTriangulation.h"

namespace Tarq {
namespace {

// A new point keeps half a spacing from the corners of the face holding it.
constexpr double kMinimumDistance = 0.5;
constexpr int kSmoothingSweeps = 5;

TPlanePoint XY(const TMeshNode* node)
{
  return {node->x, node->y};
}

// The largest active face without scanning the front at every step: a heap
// of (circumradius, place in the active list, face) whose entries are
// checked when they come to the top. Among equal radii the face earliest in
// the active list comes first; a face that takes a new place there (the
// list fills a freed place with its last face) is pushed again, the mesh
// telling the heap, and its entry of the old place goes stale. An insertion
// destroys faces and the allocator gives their memory to the next ones, so
// each face address has a generation that the refinement bumps before an
// insertion that may destroy it; an entry of an older generation is dropped
// unread. Each step costs the logarithm of the heap, whatever the radii.
class FrontHeap final : public TActiveListWatcher {
public:
  // Room for the records of about this many faces: grown step by step, a
  // table of many thousands is copied whole in one step, and the stop
  // function waits meanwhile.
  void Reserve(std::size_t faces)
  {
    m_records.reserve(faces);
    m_heap.reserve(faces);
  }

  void PushAll(const std::vector<TMeshFace*>& active)
  {
    for (TMeshFace* face : active) {
      PollMeshStop();
      Push(face);
    }
  }

  // An active face onto the heap, unless it is there with its present
  // circumradius and place already.
  void Push(TMeshFace* face)
  {
    if (face == nullptr || face->state != TMeshFace::kActive)
      return;
    Record& record = m_records[face];
    const double key = Key(face);
    if (record.listed && record.key == key && record.place == face->activeIndex)
      return;
    record.listed = true;
    record.key = key;
    record.place = face->activeIndex;
    m_heap.push_back({key, face->activeIndex, face, record.generation});
    std::push_heap(m_heap.begin(), m_heap.end());
  }

  void Placed(TMeshFace* face) override { Push(face); }
  // However an insertion destroys a face (the flips reach past the faces
  // it was expected to take), its entries are never read again.
  void Removed(const TMeshFace* face) override { Forget(face); }

  // The active faces that an insertion at the node may have made or
  // changed: its star (the new faces and every flipped one) and the faces
  // next to it (queued by an accepted neighbour).
  void PushAround(const TMeshNode* node)
  {
    TMeshHalfEdge* h = node->first;
    if (h == nullptr)
      return;
    do {
      if (TMeshFace* face = h->face) {
        Push(face);
        for (int i = 0; i < face->count; ++i)
          Push(TGeoMesh2D::NeighbourFace(face, i));
      }
      h = h->next;
    } while (h != node->first);
  }

  // The face may be destroyed: its entries are never read again.
  void Forget(const TMeshFace* face)
  {
    auto it = face ? m_records.find(face) : m_records.end();
    if (it != m_records.end()) {
      ++it->second.generation;
      it->second.listed = false;
    }
  }

  // The active face of the largest circumradius, the earliest in the active
  // list among equals; null when the heap holds none.
  TMeshFace* Largest()
  {
    while (!m_heap.empty() && !Valid(m_heap.front())) {
      PollMeshStop();
      std::pop_heap(m_heap.begin(), m_heap.end());
      Drop(m_heap.back());
      m_heap.pop_back();
    }
    return m_heap.empty() ? nullptr : m_heap.front().face;
  }

private:
  struct Entry {
    double key;
    int place;
    TMeshFace* face;
    std::uint32_t generation;
    // Below: a smaller radius, or the same one later in the list.
    bool operator<(const Entry& other) const
    {
      return key < other.key || (key == other.key && place > other.place);
    }
  };
  struct Record {
    std::uint32_t generation = 0;
    // An entry of this generation, key and place is on the heap.
    bool listed = false;
    double key = 0;
    int place = -1;
  };

  // A face whose circle came out undefined goes last rather than breaking
  // the heap's order.
  static double Key(const TMeshFace* face) { return std::isnan(face->radius) ? -INFINITY : face->radius; }

  bool Valid(const Entry& e) const
  {
    const Record& record = m_records.at(e.face);
    return record.generation == e.generation && e.face->state == TMeshFace::kActive && Key(e.face) == e.key &&
           e.face->activeIndex == e.place;
  }

  void Drop(const Entry& e)
  {
    Record& record = m_records.at(e.face);
    if (record.generation == e.generation && record.key == e.key && record.place == e.place)
      record.listed = false;
  }

  std::vector<Entry> m_heap;
  std::unordered_map<const TMeshFace*, Record> m_records;
};

} // namespace

bool FrontalPoint(TGeoMesh2D& mesh, TMeshFace* face, TGeoMesh2D* reference, TFrontalPoint& out)
{
  out = {};
  if (face == nullptr || face->count != 3)
    return false;
  mesh.SetLocationStart(face->corners[0]);
  int q = -1;
  for (int i = 0; i < 3 && q < 0; ++i)
    if (TGeoMesh2D::NeighbourFace(face, i) == nullptr)
      q = i;
  if (q < 0)
    for (int i = 0; i < 3; ++i)
      if (TGeoMesh2D::NeighbourFace(face, i)->state == TMeshFace::kAccepted)
        q = i;
  if (q < 0)
    return false;
  const TMeshNode* a = face->Corner(q);
  const TMeshNode* b = face->Corner((q + 1) % 3);
  const TMeshNode* o = face->Corner((q + 2) % 3);
  const TMeshPoint mid{0.5 * (a->x + b->x), 0.5 * (a->y + b->y), 0.5 * (a->z + b->z)};
  const TPlanePoint x = TPlaneTriangulation::FrontalCandidate(XY(a), XY(b), XY(o), {face->cx, face->cy},
                                                              mesh.SpacingAt(face, mid, reference));
  if (!std::isfinite(x.x) || !std::isfinite(x.y))
    return false;
  const TMeshPoint point{x.x, x.y, mid.z};
  out.point = point;
  TMeshHalfEdge* s = mesh.Locate(point.x, point.y);
  out.located = s;
  if (s == nullptr)
    return false;
  TMeshFace* holder = TGeoMesh2D::RightOf(s, point.x, point.y) ? s->Twin()->face : s->face;
  out.holder = holder;
  if (holder == nullptr)
    return false;
  const double spacing = mesh.SpacingAt(holder, point, reference);
  out.spacing = spacing;
  // A spacing that cannot be worked out there (a flat face) would spread
  // to every face made around the point.
  if (!std::isfinite(spacing))
    return false;
  // Splitting an internal line's edge would leave its two halves free to
  // turn away from the line.
  if (const TMeshHalfEdge* on = mesh.FindEdgeContaining(holder, point); on != nullptr && on->Constrained())
    return false;
  for (int i = 0; i < holder->count; ++i) {
    const TMeshNode* corner = holder->Corner(i);
    if (std::hypot(corner->x - point.x, corner->y - point.y) < kMinimumDistance * spacing)
      return false;
  }
  return true;
}

void TGeoMesh2D::StartRefinement()
{
  m_refinementMode = 1;
  // Every face begins unaccepted whatever its size: the front starts on the
  // faces with a free edge and the rest wait. A face left on an earlier
  // front leaves the list, so that it is never listed twice.
  for (TMeshFace* face : m_faces) {
    PollMeshStop();
    ClassifyFace(face, m_reference);
    if (face->activeIndex >= 0)
      Dequeue(face);
    face->state = TMeshFace::kNotAccepted;
  }
  for (TMeshFace* face : m_faces) {
    PollMeshStop();
    UpdateFront(face);
  }
}

bool TGeoMesh2D::Refine(TGeoMesh2D* reference)
{
  m_reference = reference;
  FrontHeap heap;
  // Refinement about doubles the faces.
  if (!m_active.empty())
    heap.Reserve(2 * m_faces.size());
  heap.PushAll(m_active);
  // The heap hears of every face that takes a place in the list.
  struct Watching {
    TGeoMesh2D& mesh;
    ~Watching() { mesh.SetActiveWatcher(nullptr); }
  } watching{*this};
  SetActiveWatcher(&heap);
  for (int step = 0; !m_active.empty(); ++step) {
    if (MeshStopAsked(step % kMeshStopSteps == 0))
      return false;
    TMeshFace* face = heap.Largest();
    if (face == nullptr) {
      heap.PushAll(m_active);
      face = heap.Largest();
      if (face == nullptr)
        break;
    }
    TFrontalPoint next;
    if (FrontalPoint(*this, face, reference, next)) {
      // Faces the insertion may destroy: the one holding the point and the
      // one beyond when it lies on an edge, as the insertion finds them from
      // the same walk, and with them every neighbour of the holding face.
      TMeshFace* doomed[6] = {next.holder};
      const TMeshPoint& p = next.point;
      TMeshFace* split = LeftOf(next.located, p.x, p.y) ? next.located->face : next.located->Twin()->face;
      doomed[1] = split;
      if (TMeshHalfEdge* e = split ? FindEdgeContaining(split, p) : nullptr)
        doomed[2] = e->Twin()->face;
      for (int i = 0; i < next.holder->count && i < 3; ++i)
        doomed[3 + i] = NeighbourFace(next.holder, i);
      for (TMeshFace* f : doomed)
        heap.Forget(f);
      TMeshNode* node = nullptr;
      if (InsertPoint(p, next.spacing, node)) {
        heap.PushAround(node);
        continue;
      }
      // Refused before anything changed.
      for (TMeshFace* f : doomed)
        heap.Push(f);
    }
    Dequeue(face);
  }
  return true;
}

double TGeoMesh2D::SmoothByQuality()
{
  double moved = 0;
  std::vector<TPlanePoint> ring;
  for (int sweep = 0; sweep < kSmoothingSweeps; ++sweep)
    for (TMeshNode* node : m_nodes) {
      PollMeshStop();
      TMeshHalfEdge* first = node->first;
      if ((node->fixed & 1) || first == nullptr || first->next == first)
        continue;
      ring.clear();
      TMeshHalfEdge* h = first;
      do {
        ring.push_back(XY(h->Destination()));
        h = h->next;
      } while (h != first);
      TPlanePoint to;
      if (!TPlaneTriangulation::SmoothedPosition(XY(node), ring, to))
        continue;
      moved += std::hypot(to.x - node->x, to.y - node->y);
      node->x = to.x;
      node->y = to.y;
      node->z = 0;
    }
  return moved;
}

bool LaplacianSmoother::Run(int sweeps)
{
  for (int sweep = 0; sweep < sweeps; ++sweep)
    for (TMeshNode* node : m_mesh.Nodes()) {
      TMeshHalfEdge* first = node->first;
      if ((node->fixed & 1) || first == nullptr)
        continue;
      m_scratch.clear();
      TMeshHalfEdge* h = first;
      do {
        const TMeshNode* n = h->Destination();
        m_scratch.push_back({n->x, n->y, n->z});
        h = h->next;
      } while (h != first);
      TMeshPoint mean;
      for (const TMeshPoint& p : m_scratch) {
        mean.x += p.x;
        mean.y += p.y;
        mean.z += p.z;
      }
      const double n = static_cast<double>(m_scratch.size());
      node->x = mean.x / n;
      node->y = mean.y / n;
      node->z = mean.z / n;
    }
  return true;
}

} // namespace Tarq
