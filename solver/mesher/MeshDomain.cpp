// The region mesh pipeline: each face of a region meshed on its own, from
// an enclosing triangle, its loops made chains of mesh edges, everything
// outside it cut away, refined; then the faces merged into the main mesh.
#include "solver/mesher/MeshDomain.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "solver/mesher/MeshStop.h"
#include "solver/mesher/PlaneTriangulation.h"

namespace Tarq {

namespace {

// Recovery passes over a face's boundaries before the face is given up as
// one whose segments cannot be made chains of edges.
constexpr int kRecoveryPasses = 100;

void Extend(double box[4], double x, double y)
{
  box[0] = std::min(box[0], x);
  box[1] = std::min(box[1], y);
  box[2] = std::max(box[2], x);
  box[3] = std::max(box[3], y);
}

// An internal line is no rim and trims nothing, but its edges are held
// like a loop's so that no later flip turns them off the line.
void MarkOpenLine(TGeoMesh2D& mesh, const TMeshBoundary& line)
{
  for (std::size_t i = 0; i + 1 < line.nodes.size(); ++i)
    if (TMeshHalfEdge* h = mesh.FindHalfEdge(line.nodes[i], line.nodes[i + 1])) {
      h->flags |= TMeshHalfEdge::kConstrained;
      h->Twin()->flags |= TMeshHalfEdge::kConstrained;
    }
}

// A point a face's mesh takes before trimming: a loop point (which must
// get a node) or an inner vertex, with the spacing its node keeps.
struct TFacePoint {
  TMeshPoint point;
  double spacing = 0;
  bool onLoop = false;
};

// List order is how faces have always been meshed, and the node and plate
// numbers follow from it, so it is kept wherever it costs no more than this:
// a few steps a point on small faces, about 11 log2 n on a 50 m plate with
// 3,200 loop points. On a long thin face each point of the far side flips
// the fan of the one before, which grows as the point count; past this work
// the face is made again in a spread order.
std::size_t ListOrderBudget(std::size_t count)
{
  std::size_t log2 = 1;
  while ((std::size_t{1} << log2) < count)
    ++log2;
  return 16 * count * log2 + 65536;
}

// Inserts the points in list order, each node into nodes; false when the
// work passes the budget (the mesh is then part made).
bool InsertInListOrder(TGeoMesh2D& mesh, const std::vector<TFacePoint>& points,
                       std::vector<TMeshNode*>& nodes)
{
  const std::size_t start = mesh.InsertionWork(), budget = ListOrderBudget(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    PollMeshStop();
    mesh.InsertPoint(points[i].point, points[i].spacing, nodes[i]);
    // Outside the enclosing triangle: recovery could only walk a null node.
    if (nodes[i] == nullptr && points[i].onLoop)
      throw kMeshErrorPlacement;
    if (mesh.InsertionWork() - start > budget)
      return false;
  }
  return true;
}

// Position along a Hilbert curve of order 31 over the unit square.
std::uint64_t HilbertKey(double u, double v)
{
  constexpr std::uint32_t side = std::uint32_t{1} << 31;
  auto cell = [](double t) {
    const double scaled = std::floor(std::clamp(t, 0.0, 1.0) * 2147483647.0);
    return static_cast<std::uint32_t>(scaled);
  };
  std::uint32_t x = cell(u), y = cell(v);
  std::uint64_t key = 0;
  for (std::uint32_t s = side >> 1; s > 0; s >>= 1) {
    const std::uint32_t rx = (x & s) != 0 ? 1 : 0, ry = (y & s) != 0 ? 1 : 0;
    key += static_cast<std::uint64_t>(s) * s * ((3 * rx) ^ ry);
    if (ry == 0) {
      if (rx == 1) {
        x = side - 1 - x;
        y = side - 1 - y;
      }
      std::swap(x, y);
    }
  }
  return key;
}

// The points shuffled (by a fixed sequence, so a face always meshes the
// same) into rounds of doubling size, each round along a Hilbert curve:
// random enough that each insertion changes a few faces, near enough from
// one point to the next that each location walk is short.
std::vector<std::size_t> SpreadOrder(const std::vector<TFacePoint>& points)
{
  const std::size_t n = points.size();
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::uint64_t state = 0x9e3779b97f4a7c15ull;
  for (std::size_t i = n; i > 1; --i) {
    PollMeshStop();
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    std::swap(order[i - 1], order[(state >> 33) % i]);
  }
  double box[4] = {DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX};
  for (const TFacePoint& p : points)
    Extend(box, p.point.x, p.point.y);
  const double w = box[2] > box[0] ? box[2] - box[0] : 1, h = box[3] > box[1] ? box[3] - box[1] : 1;
  std::vector<std::uint64_t> keys(n);
  for (std::size_t i = 0; i < n; ++i) {
    PollMeshStop();
    keys[i] = HilbertKey((points[i].point.x - box[0]) / w, (points[i].point.y - box[1]) / h);
  }
  // Every other round runs the curve backwards, so that a round starts
  // where the one before ended.
  bool backwards = false;
  for (std::size_t first = 0, size = 1; first < n; first += size, size = first, backwards = !backwards) {
    const auto begin = order.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = order.begin() + static_cast<std::ptrdiff_t>(std::min(n, first + size));
    PollMeshStop();
    std::stable_sort(begin, end, [&keys, backwards](std::size_t a, std::size_t b) {
      return backwards ? keys[b] < keys[a] : keys[a] < keys[b];
    });
  }
  return order;
}

// Inserts the points in the spread order, then numbers the nodes as list
// order would have: the enclosing triangle's, then each node where its
// first point stands in the list.
void InsertSpread(TGeoMesh2D& mesh, const std::vector<TFacePoint>& points, std::vector<TMeshNode*>& nodes)
{
  for (std::size_t i : SpreadOrder(points)) {
    PollMeshStop();
    mesh.InsertPoint(points[i].point, points[i].spacing, nodes[i]);
    // A walk from far away may run out of steps: it starts again from the
    // nearest point before it in the list that has a node.
    for (std::size_t k = i; nodes[i] == nullptr && k-- > 0;)
      if (nodes[k] != nullptr && nodes[k]->first != nullptr) {
        mesh.SetLocationStart(nodes[k]->first);
        mesh.InsertPoint(points[i].point, points[i].spacing, nodes[i]);
        break;
      }
  }
  for (std::size_t i = 0; i < points.size(); ++i)
    if (nodes[i] == nullptr && points[i].onLoop)
      throw kMeshErrorPlacement;
  std::vector<TMeshNode*> order;
  order.reserve(mesh.Nodes().size());
  std::vector<char> placed(mesh.Nodes().size(), 0);
  auto place = [&](TMeshNode* node) {
    if (node != nullptr && placed[node->index] == 0) {
      placed[node->index] = 1;
      order.push_back(node);
    }
  };
  for (std::size_t i = 0; i < 3 && i < mesh.Nodes().size(); ++i)
    place(mesh.Nodes()[i]);
  for (TMeshNode* node : nodes) {
    PollMeshStop();
    place(node);
  }
  for (TMeshNode* node : mesh.Nodes()) {
    PollMeshStop();
    place(node);
  }
  mesh.RenumberNodes(order);
}

} // namespace

void FillAddedSpacings(TMeshBoundary& boundary)
{
  const int count = static_cast<int>(boundary.points.size());
  if (boundary.nodes.size() != boundary.points.size())
    return;
  for (int k = 0; k < boundary.SegmentCount(); ++k) {
    int first = 0, last = 0;
    boundary.SegmentRange(k, first, last);
    const TMeshPoint& a = boundary.points[first % count];
    const TMeshPoint& b = boundary.points[last % count];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    for (int p = first + 1; p < last; ++p) {
      TMeshNode* node = boundary.nodes[p % count];
      if (node == nullptr || node->spacing > 0 || !(length > 0))
        continue;
      const double t = std::hypot(node->x - a.x, node->y - a.y) / length;
      node->spacing = a.z + (b.z - a.z) * t;
    }
  }
}

void MeshDomain::Clear()
{
  mesh.reset();
  boundaries.clear();
  loops.clear();
  vertices.clear();
  vertexNodes.clear();
}

TRegionDomainsHolder::TRegionDomainsHolder() = default;
TRegionDomainsHolder::TRegionDomainsHolder(const TRegionDomainsHolder&) {}
TRegionDomainsHolder::TRegionDomainsHolder(TRegionDomainsHolder&&) noexcept = default;
TRegionDomainsHolder& TRegionDomainsHolder::operator=(TRegionDomainsHolder&&) noexcept = default;
TRegionDomainsHolder::~TRegionDomainsHolder() = default;

// The region takes another's value: what was built for the old one goes.
TRegionDomainsHolder& TRegionDomainsHolder::operator=(const TRegionDomainsHolder& other)
{
  if (this != &other)
    m_domains.reset();
  return *this;
}

TRegionDomains& TRegionDomainsHolder::Get()
{
  if (!m_domains)
    m_domains = std::make_unique<TRegionDomains>();
  return *m_domains;
}

bool TGeoRegion::BuildDomainBoundaries(int face, double box[4])
{
  box[0] = box[1] = DBL_MAX;
  box[2] = box[3] = -DBL_MAX;
  MeshDomain& domain = domains.Get().faces[face];
  for (int l : domain.loops) {
    const TGeoLoop& loop = loops[l];
    auto boundary = std::make_unique<TMeshBoundary>();
    boundary->loopIndex = l;
    boundary->closed = loop.closed ? 1 : 0;
    for (std::size_t k = 0; k < loop.edges.size(); ++k) {
      const TGeoVertex& corner = model->vertices[loop.vertices[k]];
      boundary->AppendPoint({corner.x, corner.y, corner.meshSpace}, true);
      Extend(box, corner.x, corner.y);
      const TGeoEdge& edge = model->edges[loop.edges[k]];
      const TGeoVertex& a = model->vertices[edge.vertex[0]];
      const TGeoVertex& b = model->vertices[edge.vertex[1]];
      // Points placed by the conformity step carry no spacing: they take
      // the one the ends ask for there.
      auto append = [&](const TBoundaryPoint& p) {
        PollMeshStop();
        const double spacing =
            p.spacing > 0 ? p.spacing : a.meshSpace + (b.meshSpace - a.meshSpace) * p.param;
        boundary->AppendPoint({p.x, p.y, spacing}, false);
      };
      if (edge.vertex[0] == loop.vertices[k])
        for (const TBoundaryPoint& p : edge.points)
          append(p);
      else
        for (auto p = edge.points.rbegin(); p != edge.points.rend(); ++p)
          append(*p);
    }
    if (!loop.closed) {
      const TGeoVertex& last = model->vertices[loop.vertices.back()];
      boundary->AppendPoint({last.x, last.y, last.meshSpace}, true);
      Extend(box, last.x, last.y);
    }
    domain.boundaries.push_back(std::move(boundary));
  }
  return true;
}

bool TGeoRegion::CreateDomainMeshes()
{
  TRegionDomains& state = domains.Get();
  state.main.Clear();
  for (int f = 0; f < static_cast<int>(state.faces.size()); ++f) {
    MeshDomain& domain = state.faces[f];
    // Made again from the boundaries as they are now: nothing of an
    // earlier mesh of the face stays.
    domain.boundaries.clear();
    domain.mesh = std::make_unique<TGeoMesh2D>();
    double box[4];
    BuildDomainBoundaries(f, box);
    // The loops' points in loop order, then the inner vertices.
    std::vector<TFacePoint> points;
    for (const std::unique_ptr<TMeshBoundary>& boundary : domain.boundaries)
      for (const TMeshPoint& p : boundary->points) {
        PollMeshStop();
        points.push_back({{p.x, p.y, 0}, p.z, true});
      }
    for (int vertex : domain.vertices) {
      const TGeoVertex& v = model->vertices[vertex];
      points.push_back({{v.x, v.y, 0}, v.meshSpace, false});
    }
    std::vector<TMeshNode*> nodes(points.size(), nullptr);
    domain.mesh->MakeBoundingTriangle(box);
    if (!InsertInListOrder(*domain.mesh, points, nodes)) {
      domain.mesh = std::make_unique<TGeoMesh2D>();
      domain.mesh->MakeBoundingTriangle(box);
      std::fill(nodes.begin(), nodes.end(), nullptr);
      InsertSpread(*domain.mesh, points, nodes);
    }
    std::size_t next = 0;
    for (const std::unique_ptr<TMeshBoundary>& boundary : domain.boundaries) {
      boundary->nodes.assign(nodes.begin() + static_cast<std::ptrdiff_t>(next),
                             nodes.begin() + static_cast<std::ptrdiff_t>(next + boundary->points.size()));
      next += boundary->points.size();
    }
    domain.vertexNodes.assign(nodes.begin() + static_cast<std::ptrdiff_t>(next), nodes.end());
    for (TMeshNode* node : nodes)
      if (node != nullptr)
        node->fixed |= 1;
  }
  return true;
}

bool TGeoRegion::RecoverDomainBoundaries()
{
  std::vector<TMeshPoint> added;
  for (MeshDomain& domain : domains.Get().faces) {
    for (int pass = 0;; ++pass) {
      if (pass == kRecoveryPasses)
        throw kMeshErrorPlacement;
      bool any = false;
      for (const std::unique_ptr<TMeshBoundary>& boundary : domain.boundaries)
        for (int k = 0; k < boundary->SegmentCount(); ++k) {
          PollMeshStop();
          added.clear();
          any = boundary->RecoverSegment(*domain.mesh, k, added, false) || any;
        }
      for (const std::unique_ptr<TMeshBoundary>& boundary : domain.boundaries)
        FillAddedSpacings(*boundary);
      if (!any)
        break;
    }
  }
  return true;
}

bool TGeoRegion::CleanDomainMeshes()
{
  for (MeshDomain& domain : domains.Get().faces) {
    TGeoMesh2D& mesh = *domain.mesh;
    mesh.RemoveBoundingTriangleNodes();
    for (const std::unique_ptr<TMeshBoundary>& boundary : domain.boundaries)
      if (boundary->closed)
        mesh.MarkAndTrim(*boundary);
      else
        MarkOpenLine(mesh, *boundary);
    std::vector<TMeshEdge*> bare;
    for (TMeshEdge* edge : mesh.Edges()) {
      PollMeshStop();
      if (edge->half[0].face == nullptr && edge->half[1].face == nullptr)
        bare.push_back(edge);
    }
    for (TMeshEdge* edge : bare) {
      PollMeshStop();
      mesh.RemoveEdge(&edge->half[0], false);
    }
  }
  return true;
}

bool TGeoRegion::RefineDomainMeshes(bool refine, const std::vector<TGeoMesh2D*>* references)
{
  std::vector<MeshDomain>& faces = domains.Get().faces;
  for (std::size_t f = 0; f < faces.size(); ++f) {
    TGeoMesh2D& mesh = *faces[f].mesh;
    mesh.StartRefinement();
    if (refine && !mesh.Refine(references != nullptr && f < references->size() ? (*references)[f] : nullptr))
      return false;
    mesh.SmoothByQuality();
    mesh.ResetZ();
  }
  return true;
}

bool TGeoRegion::MergeDomainMeshes()
{
  TRegionDomains& state = domains.Get();
  MeshDomain& main = state.main;
  main.Clear();
  // A region of one face: the merge would copy its mesh node for node and
  // face for face, so the face's mesh itself becomes the main one, which
  // halves the peak memory of a build. Its loops' nodes stay fixed, as a
  // merge leaves them.
  if (state.faces.size() == 1 && state.faces[0].mesh != nullptr) {
    MeshDomain& only = state.faces[0];
    main.mesh = std::move(only.mesh);
    // Refinement has emptied its front; this lets go of the reference.
    if (main.mesh->RefinementMode() && main.mesh->Active().empty())
      main.mesh->Refine(nullptr);
    for (std::unique_ptr<TMeshBoundary>& boundary : only.boundaries) {
      for (TMeshNode* node : boundary->nodes) {
        PollMeshStop();
        if (node != nullptr)
          node->fixed |= 1;
      }
      main.boundaries.push_back(std::move(boundary));
    }
    for (std::size_t j = 0; j < only.vertices.size(); ++j) {
      if (only.vertexNodes[j] != nullptr)
        only.vertexNodes[j]->fixed |= 1;
      main.vertices.push_back(only.vertices[j]);
      main.vertexNodes.push_back(only.vertexNodes[j]);
    }
    state.faces.clear();
    return true;
  }
  main.mesh = std::make_unique<TGeoMesh2D>();
  TGeoMesh2D& merged = *main.mesh;
  TMeshNodeTree& tree = merged.CreateNodeTree();
  // Nodes first, one per place: faces touching at a node or along a side
  // share it. A node that must stay keeps that in the merged mesh. Each
  // face mesh's node positions map to the merged ones, so that the faces
  // find their corners without a search.
  std::vector<std::vector<int>> mergedOf(state.faces.size());
  for (std::size_t f = 0; f < state.faces.size(); ++f)
    for (const TMeshNode* node : state.faces[f].mesh->Nodes()) {
      PollMeshStop();
      TMeshNode* same = tree.Find(node->x, node->y);
      if (same == nullptr) {
        same = merged.Nodes()[merged.AddNode({node->x, node->y, node->spacing}, false)];
        tree.Insert(same);
      }
      same->fixed |= node->fixed;
      mergedOf[f].push_back(same->index);
    }
  for (std::size_t f = 0; f < state.faces.size(); ++f) {
    MeshDomain& domain = state.faces[f];
    for (const TMeshFace* face : domain.mesh->Faces()) {
      PollMeshStop();
      int corners[4];
      for (int k = 0; k < face->count; ++k)
        corners[k] = mergedOf[f][face->Corner(k)->index];
      merged.MakeFace(new TMeshFace(face->count), corners, face->count);
    }
    for (const std::unique_ptr<TMeshBoundary>& boundary : domain.boundaries)
      if (std::unique_ptr<TMeshBoundary> copy = boundary->CopyToMesh(*domain.mesh, merged, true))
        main.boundaries.push_back(std::move(copy));
    for (std::size_t j = 0; j < domain.vertices.size(); ++j) {
      const TMeshNode* old = domain.vertexNodes[j];
      TMeshNode* node = old != nullptr ? merged.Nodes()[merged.AddNode({old->x, old->y, 0}, true)] : nullptr;
      if (node != nullptr)
        node->fixed |= 1;
      main.vertices.push_back(domain.vertices[j]);
      main.vertexNodes.push_back(node);
    }
  }
  state.faces.clear();
  return true;
}

bool TGeoRegion::Rebuild()
{
  CreateDomainMeshes();
  RecoverDomainBoundaries();
  CleanDomainMeshes();
  RefineDomainMeshes(true, nullptr);
  return true;
}

TGeoMesh2D* TGeoRegion::GetDomainMesh(int face)
{
  TRegionDomains* state = domains.Find();
  if (state == nullptr || face < 0 || face >= static_cast<int>(state->faces.size()))
    return nullptr;
  return state->faces[face].mesh.get();
}

std::unique_ptr<TGeoMesh2D> TGeoRegion::TakeMainMesh()
{
  TRegionDomains* state = domains.Find();
  return state != nullptr ? std::move(state->main.mesh) : nullptr;
}

void TGeoRegion::ClearMainDomain()
{
  if (TRegionDomains* state = domains.Find())
    state->main.Clear();
}

bool TGeoRegion::FindBoundaryMeshNodes(int edge, int direction, TMeshBoundary*& boundary, int& position,
                                       int& face)
{
  boundary = nullptr;
  position = -1;
  face = -1;
  const int from = model->edges[edge].vertex[direction];
  auto walks = [&](const TGeoLoop& loop, std::size_t k) {
    return loop.edges[k] == edge && loop.vertices[k] == from;
  };
  TRegionDomains* state = domains.Find();
  if (state != nullptr && !state->faces.empty()) {
    for (std::size_t f = 0; f < state->faces.size(); ++f) {
      const MeshDomain& domain = state->faces[f];
      for (std::size_t j = 0; j < domain.loops.size(); ++j) {
        const TGeoLoop& loop = loops[domain.loops[j]];
        for (std::size_t k = 0; k < loop.edges.size(); ++k)
          if (walks(loop, k)) {
            boundary = j < domain.boundaries.size() ? domain.boundaries[j].get() : nullptr;
            position = static_cast<int>(k);
            face = static_cast<int>(f);
            return true;
          }
      }
    }
    return false;
  }
  for (std::size_t l = 0; l < loops.size(); ++l)
    for (std::size_t k = 0; k < loops[l].edges.size(); ++k)
      if (walks(loops[l], k)) {
        position = static_cast<int>(k);
        if (state != nullptr)
          for (const std::unique_ptr<TMeshBoundary>& b : state->main.boundaries)
            if (b->loopIndex == static_cast<int>(l)) {
              boundary = b.get();
              break;
            }
        return true;
      }
  return false;
}

int TGeoRegion::FaceCount() const
{
  const TRegionDomains* state = domains.Find();
  return state != nullptr ? static_cast<int>(state->faces.size()) : 0;
}

} // namespace Tarq
