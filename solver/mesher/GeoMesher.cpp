/*
 * Turns a plane geometry model of vertices, edges and regions into one mesh per region, and those
 * meshes into finite element nodes and plates. BuildMesh validates the model, cuts the edges that
 * loops use into points and then takes one of two roads: face by face on the half-edge mesh, or
 * region by region on a plane triangulation. The edges' point lists are the shared state that
 * keeps neighbouring regions conforming: a point one mesh adds to an edge is stored there and
 * handed to the other regions. SplitToQuadrilaterals, where wanted, must run before
 * GenerateFemModel, because it adds edge points that the generation numbers. Integer codes thrown
 * while meshing are caught here, and the regions are then left without meshes.
 */
#include "solver/mesher/GeoMesher.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "solver/core/Callbacks.h"
#include "solver/core/FemModel.h"
#include "solver/elements/FemEntities.h"
#include "solver/mesher/MeshDomain.h"
#include "solver/mesher/MeshStop.h"
#include "solver/mesher/PlaneTriangulation.h"

namespace Tarq {

namespace {

// Truncation toward zero; a quotient that is not finite or does not fit
// gives the most negative int.
int TruncatedCount(double q)
{
  // The range is tested on the double because converting a value that does not fit an int is
  // undefined. The lower bound is one further out than the smallest int since the fraction is cut
  // off: -2147483648.5 still truncates to a value that fits.
  if (!std::isfinite(q) || q >= 2147483648.0 || q <= -2147483649.0)
    return INT_MIN;
  return static_cast<int>(q);
}

TPlanePoint At(const TGeoModel& model, int v)
{
  return {model.vertices[v].x, model.vertices[v].y};
}

std::vector<TPlanePoint> LoopPoints(const TGeoModel& model, const TGeoLoop& loop)
{
  std::vector<TPlanePoint> points;
  for (int v : loop.vertices)
    points.push_back(At(model, v));
  return points;
}

// Closed loops around p (1 inside, 2 on one).
int Depth(const std::vector<std::vector<TPlanePoint>>& closedLoops, const TPlanePoint& p, size_t skip,
          bool& onLoop)
{
  // A loop that p lies on sets onLoop but adds nothing to the depth, so callers that accept such
  // points must look at both. skip leaves out the loop p was taken from; an index past the end
  // leaves out none.
  int depth = 0;
  onLoop = false;
  for (size_t k = 0; k < closedLoops.size(); ++k) {
    if (k == skip)
      continue;
    const int where = PointInContour(closedLoops[k], p);
    if (where == 2)
      onLoop = true;
    else if (where == 1)
      ++depth;
  }
  return depth;
}

double Distance(const TGeoVertex& a, const TGeoVertex& b)
{
  return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
}

// Starts inside out, so that the first point sets all four limits without a special case.
struct RegionBox {
  double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  void Extend(double x, double y)
  {
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  }
};

// Sorted and without repeats: a vertex that two loops share, or that is listed as an inner vertex
// too, is inserted into the triangulation once.
std::vector<int> RegionVertices(const TGeoRegion& region)
{
  std::vector<int> used;
  for (const TGeoLoop& loop : region.loops)
    used.insert(used.end(), loop.vertices.begin(), loop.vertices.end());
  used.insert(used.end(), region.innerVertices.begin(), region.innerVertices.end());
  std::sort(used.begin(), used.end());
  used.erase(std::unique(used.begin(), used.end()), used.end());
  return used;
}

// The sum is signed and relies on the turning sense that CheckRegionContours enforces: a 10 by 10
// outline counts +100 and a clockwise 2 by 2 hole -4, which leaves 96. Open loops enclose nothing
// and are passed over.
double RegionArea(const TGeoModel& model, const TGeoRegion& region)
{
  double area = 0;
  for (const TGeoLoop& loop : region.loops)
    if (loop.closed)
      area += SignedArea(LoopPoints(model, loop));
  return area;
}

// The segments a boundary is cut into at its ends' spacings: one at least,
// whatever its length.
double EdgeSegments(const TGeoModel& model, const TGeoEdge& edge)
{
  const TGeoVertex& a = model.vertices[edge.vertex[0]];
  const TGeoVertex& b = model.vertices[edge.vertex[1]];
  const double mean = 0.5 * (a.meshSpace + b.meshSpace);
  if (!(mean > 0))
    return 1;
  // The smaller positive end spacing decides, so the count errs on the high side: ends at 1 and 3
  // over a length of 10 have a mean of 2, but h = 1 gives ten segments. An end spacing of zero is
  // passed over: 0 and 2 give h = 1, their mean.
  const double h =
      std::min({mean, a.meshSpace > 0 ? a.meshSpace : mean, b.meshSpace > 0 ? b.meshSpace : mean});
  return std::max(1.0, std::ceil(Distance(a, b) / h));
}

// The spacing checks that keep the work bounded; 0 or 1013. A region's
// triangles are judged from its area at its smallest spacing, and from the
// nodes it holds in any case: a triangulation of b boundary and n inner
// nodes has 2n + b - 2 triangles, however coarse the spacing inside (a long
// thin strip, a cloud of inner vertices).
int CheckSpacings(const TGeoModel& model, int flags)
{
  const bool refine = flags & kMeshRefine;
  double triangles = 0, segments = 0;
  for (const TGeoRegion& region : model.regions) {
    if (refine)
      for (int v : RegionVertices(region)) {
        // Refinement divides by the square of the spacing, so zero, negative, infinite and NaN
        // values are refused here, before the estimate below uses them.
        const double h = model.vertices[v].meshSpace;
        if (!(h > 0 && std::isfinite(h)))
          return 1013;
      }
    triangles += RegionTriangleEstimate(model, region, refine);
  }
  for (const TGeoEdge& edge : model.edges)
    segments += EdgeSegments(model, edge);
  // Written as negated comparisons so that a total that came out NaN is refused like one over its
  // budget.
  if (!(triangles <= kMeshTriangleBudget) || !(segments <= kMeshBoundaryBudget))
    return 1013;
  return 0;
}

// How regions are refined: frontal point placement with quality smoothing,
// or the earlier circumcentre insertion.
enum class TRefinement { Frontal, Circumcentre };
// Read by MeshRegion alone; the face-domain road refines through RefineDomainMeshes whatever
// stands here.
constexpr TRefinement kRefinement = TRefinement::Frontal;

// Meshes one region from its boundaries' current points; appends the
// points its mesh placed on boundaries as (boundary, x, y).
struct PlacedPoint {
  int boundary;
  double x, y;
};

// Vertices and edge points go in as nodes, the edges are recovered as segments, the triangles are
// classified, refined and smoothed, and the live inside ones are copied to region.mesh. The
// model's edges are only read: the caller stores the points in placed and meshes the neighbours
// again. Throws kMeshErrorStopped when a refinement returns false.
void MeshRegion(TGeoModel& model, TGeoRegion& region, bool refine, const TMeshSpacingField* field,
                std::vector<PlacedPoint>& placed)
{
  RegionBox box;
  const std::vector<int> used = RegionVertices(region);
  double smallest = INFINITY;
  for (int v : used) {
    box.Extend(model.vertices[v].x, model.vertices[v].y);
    smallest = std::min(smallest, model.vertices[v].meshSpace);
  }
  if (field != nullptr && field->Smallest() > 0)
    smallest = std::min(smallest, field->Smallest());
  std::size_t boundaryPoints = 0;
  for (const TGeoLoop& loop : region.loops)
    for (int e : loop.edges)
      boundaryPoints += model.edges[e].points.size();
  // Four for each input point and a fixed reserve; refinement adds four for each equilateral
  // triangle of the smallest spacing that the area holds. An area of 100 at spacing 1 holds about
  // 231 of them (each 0.433), which adds about 924.
  double budget = 4.0 * (boundaryPoints + used.size()) + 10000;
  if (refine)
    budget += 4.0 * std::fabs(RegionArea(model, region)) / (std::sqrt(3.0) / 4 * smallest * smallest);
  // The cap is applied before the conversion to an integer, since a tiny spacing can make the
  // budget larger than the integer type holds.
  TPlaneTriangulation tri(box.minX, box.minY, box.maxX, box.maxY,
                          static_cast<std::size_t>(std::min(budget, 6.0e7)));

  std::map<int, int> nodeOfVertex;
  for (int v : used) {
    TTriangulationNode node;
    node.x = model.vertices[v].x;
    node.y = model.vertices[v].y;
    node.spacing = model.vertices[v].meshSpace;
    // The field overrides the vertex's own spacing only where its value is positive and finite.
    if (field != nullptr) {
      const double h = field->SpacingAt(node.x, node.y);
      if (h > 0 && std::isfinite(h))
        node.spacing = h;
    }
    node.vertex = v;
    nodeOfVertex[v] = tri.Insert(node);
  }
  std::vector<TMeshSegment> segments;
  std::set<int> done;
  for (const TGeoLoop& loop : region.loops) {
    for (int e : loop.edges) {
      // An edge that the region's loops run along twice is chained once; a second pass would
      // insert its points and segments again.
      if (!done.insert(e).second)
        continue;
      const TGeoEdge& edge = model.edges[e];
      int previous = nodeOfVertex[edge.vertex[0]];
      double previousParam = 0;
      // Joins the previous node to the next and moves on, giving each segment its fractions along
      // the edge. Points at 0.25 and 0.6 give the segments 0 to 0.25, 0.25 to 0.6 and 0.6 to 1; an
      // edge without points gives one from 0 to 1. This relies on edge.points ascending by
      // fraction. Segments of open loops are not walls.
      auto chain = [&](int next, double param) {
        TMeshSegment s;
        s.a = previous;
        s.b = next;
        s.boundary = e;
        s.wall = loop.closed;
        s.ta = previousParam;
        s.tb = param;
        segments.push_back(s);
        previous = next;
        previousParam = param;
      };
      for (const TBoundaryPoint& p : edge.points) {
        TTriangulationNode node;
        node.x = p.x;
        node.y = p.y;
        // Points stored by AddBoundaryPoint carry a spacing of 0 and take the mean of the edge's
        // two vertex spacings instead.
        node.spacing =
            p.spacing > 0
                ? p.spacing
                : 0.5 * (model.vertices[edge.vertex[0]].meshSpace + model.vertices[edge.vertex[1]].meshSpace);
        node.boundary = e;
        node.param = p.param;
        chain(tri.Insert(node), p.param);
      }
      chain(nodeOfVertex[edge.vertex[1]], 1.0);
    }
  }
  tri.RecoverSegments(std::move(segments));
  tri.Classify();
  // The lambda keeps the bare pointer, which is enough because tri does not outlive this call.
  if (field != nullptr)
    tri.SetSpacingField([field](double x, double y) { return field->SpacingAt(x, y); });
  // The bound given to Refine in the other branch, 1 / (2 sin 28°), is about 1.065: the ratio of
  // circumradius to shortest side in a triangle whose smallest angle is 28 degrees.
  if (refine && kRefinement == TRefinement::Frontal) {
    if (!tri.RefineFrontal())
      throw kMeshErrorStopped;
    // Once for the face's mesh, once more for the region's merged mesh (a
    // region here is meshed whole, so both are this one).
    tri.SmoothByQuality(5);
    tri.SmoothByQuality(5);
  } else if (refine && !tri.Refine(0.72, 1.0 / (2.0 * std::sin(28.0 * M_PI / 180.0)))) {
    throw kMeshErrorStopped;
  }

  const auto& nodes = tri.Nodes();
  const auto& tris = tri.Triangles();
  // Serves twice: first as a mark (0 for a node of a kept triangle, -1 for the rest), then as the
  // node's place in the region mesh. Nodes that no kept triangle uses are dropped here, so
  // triangulation indices and mesh indices differ from then on.
  std::vector<int> position(nodes.size(), -1);
  for (const TMeshTriangle& t : tris)
    if (t.alive && t.inside)
      for (int v : t.v)
        position[v] = 0;
  TRegionMesh& mesh = region.mesh;
  mesh = TRegionMesh{};
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (position[i] < 0)
      continue;
    position[i] = static_cast<int>(mesh.nodes.size());
    TRegionMesh::Node n;
    n.x = nodes[i].x;
    n.y = nodes[i].y;
    n.vertex = nodes[i].vertex;
    n.boundary = nodes[i].boundary;
    n.param = nodes[i].param;
    n.spacing = nodes[i].spacing;
    mesh.nodes.push_back(n);
  }
  for (const TMeshTriangle& t : tris) {
    if (!t.alive || !t.inside)
      continue;
    TRegionMesh::Face f;
    for (int k = 0; k < 3; ++k)
      f.nodes[k] = position[t.v[k]];
    mesh.faces.push_back(f);
  }
  mesh.built = true;
  // These indices count the triangulation's nodes, not the compacted ones, so the coordinates are
  // read from nodes.
  for (int i : tri.BoundaryInsertions())
    placed.push_back({nodes[i].boundary, nodes[i].x, nodes[i].y});
}

// One setting for all models; BuildMesh reads it once in a call, after the boundaries have been
// discretised.
TMeshRoad g_meshRoad = TMeshRoad::FaceDomains;

// The sides of a boundary that the regions' face meshes hold.
struct MeshSide {
  // Both pointers borrow from the model, so a side is good only while its region keeps the domain
  // state it was found in. A face of 0 or more names one of the region's face meshes, a negative
  // one the region's merged mesh. The mesh is looked up at each use instead of being stored.
  TGeoRegion* region;
  TMeshBoundary* boundary;
  int position, face;

  TGeoMesh2D* Mesh() const
  {
    if (face >= 0)
      return region->GetDomainMesh(face);
    TRegionDomains* state = region->domains.Find();
    return state != nullptr ? state->main.mesh.get() : nullptr;
  }
};

std::vector<MeshSide> SidesOf(TGeoModel& model, const std::vector<int>& regions, int e)
{
  std::vector<MeshSide> sides;
  // Each region is asked in both directions, as an edge may run either way in a face and a line
  // inside a region may have a side on each hand. Sides without a boundary or mesh are left out,
  // so callers need not test for null.
  for (int r : regions)
    for (int direction = 0; direction < 2; ++direction) {
      MeshSide side{&model.regions[r], nullptr, -1, -1};
      if (side.region->FindBoundaryMeshNodes(e, direction, side.boundary, side.position, side.face) &&
          side.boundary != nullptr && side.Mesh() != nullptr)
        sides.push_back(side);
    }
  return sides;
}

// One conformity step for boundary e: each side's segment made a chain of
// mesh edges; a point that had to be added on it joins the boundary and
// every other side's mesh. True when the boundary took a new point.
bool MatchMeshBoundaries(TGeoModel& model, const std::vector<int>& regions, int e, bool meshed)
{
  const std::vector<MeshSide> sides = SidesOf(model, regions, e);
  std::vector<TMeshPoint> added;
  std::vector<std::size_t> madeBy;
  for (std::size_t s = 0; s < sides.size(); ++s) {
    if (sides[s].boundary->RecoverSegment(*sides[s].Mesh(), sides[s].position, added, false))
      FillAddedSpacings(*sides[s].boundary);
    // resize fills only the entries it adds, so each point gets the index of the side that caused
    // it: if side 0 adds two points and side 1 one, madeBy is 0, 0, 1. That side already has the
    // point and is skipped below.
    madeBy.resize(added.size(), s);
  }
  TGeoEdge& edge = model.edges[e];
  const TGeoVertex& a = model.vertices[edge.vertex[0]];
  const TGeoVertex& b = model.vertices[edge.vertex[1]];
  bool changed = false;
  std::set<TGeoRegion*> remesh;
  for (std::size_t i = 0; i < added.size(); ++i) {
    // Refused when the edge has a point within 1e-6 of the same fraction, as when two sides added
    // the same one; it is then not passed on a second time.
    if (!AddBoundaryPoint(model, edge, added[i].x, added[i].y))
      continue;
    changed = true;
    const double t = std::hypot(added[i].x - a.x, added[i].y - a.y) / std::hypot(b.x - a.x, b.y - a.y);
    // The third coordinate carries the spacing here, taken linearly between the vertices: from 1
    // to 3, a point a quarter of the way along gets 1.5.
    const TMeshPoint point{added[i].x, added[i].y, a.meshSpace + (b.meshSpace - a.meshSpace) * t};
    // Regions already marked are passed over: their meshes are about to be made again from the
    // edge, which holds the point by then.
    for (std::size_t s = 0; s < sides.size(); ++s)
      if (s != madeBy[i] && remesh.count(sides[s].region) == 0 &&
          !sides[s].boundary->InsertOnSegment(*sides[s].Mesh(), point, sides[s].position))
        remesh.insert(sides[s].region);
  }
  // A side that cannot take a point has its region meshed again from the
  // boundaries, which now hold it (and, once the faces are trimmed and
  // refined, trimmed and refined again).
  for (TGeoRegion* region : remesh) {
    if (meshed)
      region->Rebuild();
    else
      region->CreateDomainMeshes();
  }
  return changed;
}

// The region's merged mesh as the rest of the program reads it: loop
// corners are their vertices, the points between them their boundary's
// points, inner vertices theirs; faces counter-clockwise.
// False when a loop's boundary did not come through the merge.
bool TakeRegionMesh(TGeoModel& model, TGeoRegion& region)
{
  TRegionMesh out;
  out.built = true;
  TRegionDomains* state = region.domains.Find();
  const TGeoMesh2D* mesh = state != nullptr ? state->main.mesh.get() : nullptr;
  // A region whose merge has no faces still gets a mesh marked as built, with no nodes, and counts
  // as a success.
  if (mesh == nullptr || mesh->Faces().empty()) {
    region.mesh = std::move(out);
    return true;
  }
  if (state->main.boundaries.size() != region.loops.size())
    return false;
  // Region mesh positions by merged node position, for the nodes of faces.
  std::vector<int> position(mesh->Nodes().size(), -1);
  // Nodes are taken from the faces rather than from the mesh's node list, so a node that no face
  // uses gets no place and keeps -1. position is indexed by node->index, which must therefore
  // match the merged mesh's node list.
  for (const TMeshFace* face : mesh->Faces()) {
    PollMeshStop();
    for (int k = 0; k < face->count; ++k) {
      const TMeshNode* node = face->Corner(k);
      if (position[node->index] < 0) {
        TRegionMesh::Node n;
        n.x = node->x;
        n.y = node->y;
        n.spacing = node->spacing;
        position[node->index] = static_cast<int>(out.nodes.size());
        out.nodes.push_back(n);
      }
    }
  }
  auto nodeOf = [&](const TMeshNode* node) -> TRegionMesh::Node* {
    return node != nullptr && position[node->index] >= 0 ? &out.nodes[position[node->index]] : nullptr;
  };
  for (const std::unique_ptr<TMeshBoundary>& boundary : state->main.boundaries) {
    const TGeoLoop& loop = region.loops[boundary->loopIndex];
    const int count = static_cast<int>(boundary->points.size());
    const int corners = static_cast<int>(boundary->corners.size());
    for (int c = 0; c < corners; ++c) {
      if (TRegionMesh::Node* n = nodeOf(boundary->nodes[boundary->corners[c]]))
        n->vertex = loop.vertices[c];
      // An open loop of n vertices has n - 1 sides, so its last corner starts none.
      if (c >= static_cast<int>(loop.edges.size()))
        continue;
      const int e = loop.edges[c];
      int first = 0, last = 0;
      boundary->SegmentRange(c, first, last);
      // The ends of the range are corners, which have their vertex already, so only the points
      // strictly between are visited. The modulus wraps a range that runs past the last point:
      // with 8 points, a range from 6 to 10 visits 7, 0 and 1.
      for (int p = first + 1; p < last; ++p) {
        PollMeshStop();
        TRegionMesh::Node* n = nodeOf(boundary->nodes[p % count]);
        if (n == nullptr)
          continue;
        // The boundary's own record of the point, so that generation finds
        // its node by the fraction stored there.
        const TGeoVertex& a = model.vertices[model.edges[e].vertex[0]];
        const TGeoVertex& b = model.vertices[model.edges[e].vertex[1]];
        const double t = std::hypot(n->x - a.x, n->y - a.y) / std::hypot(b.x - a.x, b.y - a.y);
        // The stored points ascend by fraction: the nearest is one of the
        // two around t.
        auto nearest = [&] {
          const std::vector<TBoundaryPoint>& points = model.edges[e].points;
          const auto above =
              std::lower_bound(points.begin(), points.end(), t,
                               [](const TBoundaryPoint& q, double value) { return q.param < value; });
          // A negative result means that the edge has no points. With points at 0.2, 0.5 and 0.8
          // and t = 0.52, the search finds 0.8 above and 0.5 below, and 0.5 wins by 0.02 against
          // 0.28.
          double best = -1;
          if (above != points.end())
            best = above->param;
          if (above != points.begin() && (best < 0 || t - std::prev(above)->param <= best - t))
            best = std::prev(above)->param;
          return best;
        };
        double param = nearest();
        // A node that matches no stored point joins the edge first. The search is then repeated
        // because the node must carry the fraction as stored, not t, which may differ from it by
        // rounding.
        if (param < 0 || std::fabs(param - t) >= 1e-6) {
          AddBoundaryPoint(model, model.edges[e], n->x, n->y);
          param = nearest();
        }
        n->boundary = e;
        n->param = param;
      }
    }
  }
  for (std::size_t j = 0; j < state->main.vertices.size(); ++j)
    if (TRegionMesh::Node* n = nodeOf(state->main.vertexNodes[j]))
      n->vertex = state->main.vertices[j];
  for (const TMeshFace* face : mesh->Faces()) {
    PollMeshStop();
    TRegionMesh::Face f;
    f.count = face->count;
    for (int k = 0; k < face->count; ++k)
      f.nodes[k] = position[face->Corner(k)->index];
    out.faces.push_back(f);
  }
  region.mesh = std::move(out);
  return true;
}

// The mesh whose nodes carry the field's spacing as z, for refinement to
// read between them: the field's own points, or else its values at the
// vertices and boundary points. Null when the field has no value there.
std::unique_ptr<TGeoMesh2D> SpacingReference(const TGeoModel& model, const TMeshSpacingField& field)
{
  std::vector<TBoundaryPoint> samples = field.Samples();
  if (samples.empty()) {
    auto sample = [&](double x, double y) { samples.push_back({x, y, field.SpacingAt(x, y), 0.0}); };
    for (const TGeoVertex& v : model.vertices)
      sample(v.x, v.y);
    for (const TGeoEdge& edge : model.edges)
      for (const TBoundaryPoint& p : edge.points)
        sample(p.x, p.y);
  }
  double box[4] = {INFINITY, INFINITY, -INFINITY, -INFINITY};
  // Bad samples go before the box is formed, as one infinite coordinate would make the box
  // infinite and no bounding triangle would be made. The negated test removes NaN spacings as
  // well.
  std::erase_if(samples, [](const TBoundaryPoint& p) {
    return !(p.spacing > 0 && std::isfinite(p.spacing) && std::isfinite(p.x) && std::isfinite(p.y));
  });
  for (const TBoundaryPoint& p : samples) {
    box[0] = std::min(box[0], p.x);
    box[1] = std::min(box[1], p.y);
    box[2] = std::max(box[2], p.x);
    box[3] = std::max(box[3], p.y);
  }
  // Fewer than three points span no triangle to interpolate over. Without a reference,
  // TGeoMesh2D::SpacingAt falls back on the spacings of the face's own corners.
  if (samples.size() < 3)
    return nullptr;
  auto reference = std::make_unique<TGeoMesh2D>();
  reference->MakeBoundingTriangle(box);
  for (const TBoundaryPoint& p : samples) {
    TMeshNode* node = nullptr;
    // A point refused (one already there) keeps the first value.
    if (reference->InsertPoint({p.x, p.y, p.spacing}, p.spacing, node) && node != nullptr)
      node->z = p.spacing;
  }
  // The enclosing triangle's corners carry z = 0. Left in, they would pull the interpolated
  // spacing towards zero near the outer samples.
  reference->RemoveBoundingTriangleNodes();
  // Samples lying on one line leave no face once the enclosing corners are gone.
  if (reference->Faces().empty())
    return nullptr;
  return reference;
}

// The regions meshed face by face on the half-edge mesh, with the boundary
// conformity between them; the boundaries are discretised already. With a
// field, refinement takes the spacing from its reference mesh.
int BuildThroughFaceDomains(TGeoModel& model, int flags, const std::vector<std::vector<int>>& regionsOf,
                            const TMeshSpacingField* field)
{
  for (TGeoRegion& region : model.regions)
    if (const int code = region.AssembleFaces())
      return code;
  const bool refine = flags & kMeshRefine;
  const int edgeCount = static_cast<int>(model.edges.size());
  // Each change adds a point to a boundary: the restarts are bounded.
  auto conform = [&] {
    int restarts = 0;
    for (int e = 0; e < edgeCount;) {
      PollMeshStop();
      if (!MatchMeshBoundaries(model, regionsOf[e], e, false)) {
        ++e;
        continue;
      }
      if (++restarts > 100000)
        throw 1;
      // A new point changes the meshes along this edge and may undo one matched earlier, so the
      // pass starts over. It ends after a full run in which no edge took a point.
      e = 0;
    }
  };
  try {
    for (TGeoRegion& region : model.regions)
      region.CreateDomainMeshes();
    conform();
    for (TGeoRegion& region : model.regions)
      region.CleanDomainMeshes();
    // One reference serves the faces of all regions. TGeoMesh2D::Refine keeps the pointer it is
    // given, and later insertions in refinement mode read it, so the reference has to stay alive
    // through the conformity pass below, not just through the refinement.
    const std::unique_ptr<TGeoMesh2D> reference =
        field != nullptr ? SpacingReference(model, *field) : nullptr;
    for (TGeoRegion& region : model.regions) {
      const std::vector<TGeoMesh2D*> references(region.FaceCount(), reference.get());
      if (ShouldStop() || !region.RefineDomainMeshes(refine, &references))
        throw kMeshErrorStopped;
    }
    // Unlike conform, this visits each edge once without starting over. Passing true makes a
    // region that refuses a point rebuild its refined mesh rather than go back to the untrimmed
    // one.
    for (int e = 0; e < edgeCount; ++e) {
      PollMeshStop();
      MatchMeshBoundaries(model, regionsOf[e], e, true);
    }
    // Smoothing has to come before TakeRegionMesh, which copies the coordinates: a node moved
    // later would not move in region.mesh.
    for (TGeoRegion& region : model.regions) {
      region.MergeDomainMeshes();
      if (refine)
        region.domains.Get().main.mesh->SmoothByQuality();
    }
    for (TGeoRegion& region : model.regions)
      if (!TakeRegionMesh(model, region))
        throw 1;
  } catch (int code) {
    // All regions are cleared, including those already finished, so that a caller never meets a
    // model meshed in part. The points added to the edges stay until the next BuildMesh.
    for (TGeoRegion& region : model.regions) {
      region.domains = TRegionDomainsHolder();
      region.mesh = TRegionMesh{};
    }
    return code == kMeshErrorPlacement ? 1013 : code == kMeshErrorStopped ? 1007 : 1;
  }
  return 0;
}

} // namespace

double RegionTriangleEstimate(const TGeoModel& model, const TGeoRegion& region, bool refine)
{
  double smallest = INFINITY;
  for (int v : RegionVertices(region))
    smallest = std::min(smallest, model.vertices[v].meshSpace);
  // Starts from 2n - 2 for n inner vertices, and the loops below add the b boundary segments. A 10
  // by 10 square at spacing 1 with one inner vertex gives 2 - 2 + 40 = 40 by nodes and about 231
  // by area, so the area decides when refining.
  double byArea = 0, byNodes = 2.0 * static_cast<double>(region.innerVertices.size()) - 2;
  if (refine && smallest > 0)
    byArea = std::fabs(RegionArea(model, region)) / (std::sqrt(3.0) / 4 * smallest * smallest);
  for (const TGeoLoop& loop : region.loops)
    for (int e : loop.edges)
      byNodes += EdgeSegments(model, model.edges[e]);
  return std::max(byArea, byNodes);
}

void SetMeshRoad(TMeshRoad road)
{
  g_meshRoad = road;
}

TMeshRoad GetMeshRoad()
{
  return g_meshRoad;
}

// Fills out with the points strictly between p0 and p1, each with its spacing and its fraction
// from p0. Equal spacings give equal pieces, unequal ones a geometric progression. False means
// that no division was made; true with an empty out leaves the segment in one piece.
bool SubdivideSegment(bool atLeastTwo, const double p0[3], const double p1[3], double h0, double h1,
                      std::vector<TBoundaryPoint>& out)
{
  out.clear();
  const double dx = p1[0] - p0[0], dy = p1[1] - p0[1], dz = p1[2] - p0[2];
  const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
  if (h1 - h0 == 0) {
    int n = TruncatedCount(length / ((h0 + h1) * 0.5));
    if (atLeastTwo) {
      // Doubled as unsigned because the signed product could overflow: the INT_MIN of a quotient
      // that does not fit wraps to 0 and becomes 2 below. A length of 10 at spacing 3 gives 3 and
      // then 6 pieces.
      n = static_cast<int>(static_cast<unsigned>(n) * 2u);
      if (n == 0)
        n = 2;
    } else if (n == 0) {
      return false;
    }
    for (int i = 1; i < n; ++i) {
      const double b = static_cast<double>(i) / n;
      out.push_back({p0[0] + b * dx, p0[1] + b * dy, length / n, b});
    }
    return true;
  }
  // r is the growth factor from one piece to the next and m the number of steps that takes h0 to
  // h1. Length 10 from spacing 1 to 2 gives r = 9/8 and m = 5.88, rounded to n = 6. A length
  // between the two spacings makes r negative and m NaN; n is then INT_MIN and the loop adds
  // nothing.
  const double r = (length - h0) / (length - h1);
  const double m = std::log(h1 / h0) / std::log(r);
  int n = TruncatedCount(m);
  if (m - n > 0.5)
    ++n;
  if (n == 0)
    return false;
  // Stretches the exponents so that term n + 1 falls exactly on the far end although n was
  // rounded. In the example k = 0.984: the first point lies at 0.098, the sixth at 0.803, and a
  // seventh would lie at 1.
  const double k = std::log(r * h1 / h0) / std::log(r) / (n + 1);
  for (int i = 1; i <= n; ++i) {
    const double c = h0 * (std::pow(r, i * k) - 1) / (r - 1) / length;
    out.push_back({p0[0] + c * dx, p0[1] + c * dy, h0 + (h1 - h0) * c, c});
  }
  return true;
}

void SubdivideBySamples(bool atLeastTwo, const std::vector<TBoundaryPoint>& samples,
                        std::vector<TBoundaryPoint>& out)
{
  out.clear();
  const size_t n = samples.size();
  if (n < 2)
    return;
  // Lengths of the pieces between samples and ∫ ds / h over each, h
  // linear along a piece.
  std::vector<double> lengths(n - 1), counts(n - 1);
  double total = 0, segments = 0;
  for (size_t i = 0; i + 1 < n; ++i) {
    const TBoundaryPoint& p = samples[i];
    const TBoundaryPoint& q = samples[i + 1];
    const double l = std::hypot(q.x - p.x, q.y - p.y);
    const double h0 = p.spacing, h1 = q.spacing;
    // One bad spacing abandons the whole division and leaves out empty, so the boundary stays in
    // one piece.
    if (!(h0 > 0 && h1 > 0 && std::isfinite(h0) && std::isfinite(h1)))
      return;
    lengths[i] = l;
    // The integral counts the segments that fit on the piece. Length 3 with h going from 1 to 2
    // gives 3 ln 2 = 2.08; with a constant h it is l / h0, a separate case because the general
    // formula would become 0 / 0.
    counts[i] = std::fabs(h1 - h0) > 1e-12 * h0 ? l * std::log(h1 / h0) / (h1 - h0) : l / h0;
    total += l;
    segments += counts[i];
  }
  if (!(total > 0) || !std::isfinite(segments))
    return;
  // The count is rounded to the nearest whole number and the integral shared equally: 2.08 becomes
  // 2 segments of 1.04 each, so the rounding is spread over the whole boundary instead of ending
  // up in its last segment.
  int count = std::max(1, static_cast<int>(std::lround(segments)));
  if (atLeastTwo)
    count = std::max(count, 2);
  const double step = segments / count;
  double before = 0, start = 0; // integral and length up to piece i
  size_t piece = 0;
  for (int k = 1; k < count; ++k) {
    const double target = k * step;
    // Moves on to the piece holding the target. The targets ascend, so the search never goes back,
    // and it stops at the last piece even if rounding puts the target slightly past the end.
    while (piece + 1 < n - 1 && before + counts[piece] < target) {
      before += counts[piece];
      start += lengths[piece];
      ++piece;
    }
    const TBoundaryPoint& p = samples[piece];
    const TBoundaryPoint& q = samples[piece + 1];
    const double l = lengths[piece], h0 = p.spacing, h1 = q.spacing;
    const double i = std::min(target - before, counts[piece]);
    // s from ∫0^s ds / (h0 + (h1 - h0) s / l) = i.
    const double slope = (h1 - h0) / l;
    // Inverts the integral within the piece. For the piece of length 3 from 1 to 2 and i = 1.04, s
    // = 3 (√2 - 1) = 1.24, where the spacing is 1.41.
    double s = std::fabs(h1 - h0) > 1e-12 * h0 ? h0 * (std::exp(i * slope) - 1) / slope : i * h0;
    s = std::clamp(s, 0.0, l);
    const double t = l > 0 ? s / l : 0;
    const double param = (start + s) / total;
    // Fractions have to ascend strictly between 0 and 1, since the searches over edge.points
    // depend on that order. A point that rounding puts on an end or on its predecessor is dropped.
    if (param <= 0 || param >= 1 || (!out.empty() && param <= out.back().param))
      continue;
    out.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), h0 + (h1 - h0) * t, param});
  }
}

// Keeps edge.points ascending by fraction, which the binary searches in TakeRegionMesh and
// GenerateFemModel need. Returns true only when a point was stored.
bool AddBoundaryPoint(const TGeoModel& model, TGeoEdge& edge, double x, double y)
{
  const TGeoVertex& a = model.vertices[edge.vertex[0]];
  const TGeoVertex& b = model.vertices[edge.vertex[1]];
  const double length = Distance(a, b);
  const double t = std::sqrt((x - a.x) * (x - a.x) + (y - a.y) * (y - a.y) + a.z * a.z) / length;
  auto it = edge.points.begin();
  for (; it != edge.points.end(); ++it) {
    // Points closer than 1e-6 of the edge's length count as one. The rounds in BuildMesh depend on
    // this to end: a neighbour placing the same point again changes nothing and asks for no
    // further round.
    if (std::fabs(t - it->param) < 1e-6)
      return false;
    if (t < it->param)
      break;
  }
  if (it == edge.points.end() && t >= 1)
    return false;
  // The spacing of 0 means that none is known yet; MeshRegion puts the mean of the vertex spacings
  // in its place.
  edge.points.insert(it, {x, y, 0.0, t});
  return true;
}

int CheckLoopCrossings(const TGeoModel& model, const TGeoRegion& region)
{
  std::vector<std::vector<TPlanePoint>> all;
  std::vector<bool> closed;
  for (const TGeoLoop& loop : region.loops) {
    const int n = static_cast<int>(loop.vertices.size());
    const int sides = loop.closed ? n : n - 1;
    for (int i = 0; i < sides; ++i)
      if (Distance(model.vertices[loop.vertices[i]], model.vertices[loop.vertices[(i + 1) % n]]) < 1e-6)
        return 1015;
    // Sorting brings a vertex visited twice next to itself. It is done on a copy, as the loop's
    // own order defines its sides.
    std::vector<int> sorted = loop.vertices;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
      return 2001;
    all.push_back(LoopPoints(model, loop));
    closed.push_back(loop.closed);
  }
  return ContoursCrossOrTouch(all, closed) ? 2001 : 0;
}

int CheckRegionContours(const TGeoModel& model, const TGeoRegion& region)
{
  if (region.loops.empty())
    return 2000;
  // Comes first because the depth tests below judge a loop by one of its points, which holds only
  // when no loops cross or touch.
  if (const int code = CheckLoopCrossings(model, region))
    return code;
  std::vector<std::vector<TPlanePoint>> all, closedLoops;
  for (const TGeoLoop& loop : region.loops) {
    all.push_back(LoopPoints(model, loop));
    if (loop.closed)
      closedLoops.push_back(all.back());
  }
  if (closedLoops.empty())
    return 2002;
  // Outlines turn counter-clockwise, holes clockwise, by how deep they lie.
  for (size_t k = 0; k < closedLoops.size(); ++k) {
    bool on = false;
    const int depth = Depth(closedLoops, closedLoops[k][0], k, on);
    const bool counterClockwise = SignedArea(closedLoops[k]) > 0;
    // An outline at depth 0 must turn counter-clockwise, a hole at depth 1 clockwise, and an
    // island inside the hole, at depth 2, counter-clockwise again.
    if (counterClockwise != (depth % 2 == 0))
      return 2002;
  }
  const size_t none = closedLoops.size();
  for (size_t l = 0; l < region.loops.size(); ++l) {
    if (region.loops[l].closed)
      continue;
    for (const TPlanePoint& p : all[l]) {
      bool on = false;
      // An odd depth means inside the material. A point in a hole has depth 2 and is refused,
      // while one on a closed loop is accepted whatever its depth, so an internal line may start
      // on the outline.
      if (Depth(closedLoops, p, none, on) % 2 == 0 && !on)
        return 2002;
    }
  }
  for (int v : region.innerVertices) {
    bool on = false;
    if (Depth(closedLoops, At(model, v), none, on) % 2 == 0 && !on)
      return 2003;
  }
  return 0;
}

int BuildMesh(TGeoModel& model, int flags, const TMeshSpacingField* field)
{
  // The field's samples along each boundary: its ends and the points it
  // had, where the field was made.
  std::vector<std::vector<TBoundaryPoint>> samples;
  if (field != nullptr)
    for (const TGeoEdge& edge : model.edges) {
      // One entry is made for each edge, also for those no loop uses, because samples is indexed
      // by edge number further down.
      std::vector<TBoundaryPoint> along;
      const TGeoVertex& a = model.vertices[edge.vertex[0]];
      const TGeoVertex& b = model.vertices[edge.vertex[1]];
      along.push_back({a.x, a.y, field->SpacingAt(a.x, a.y), 0.0});
      for (const TBoundaryPoint& p : edge.points)
        along.push_back({p.x, p.y, field->SpacingAt(p.x, p.y), p.param});
      along.push_back({b.x, b.y, field->SpacingAt(b.x, b.y), 1.0});
      samples.push_back(std::move(along));
    }
  // Cleared before any check, so that a refusal below leaves no mesh of an earlier shape behind.
  // The samples above had to be taken first, as they read the points cleared here.
  for (TGeoRegion& region : model.regions)
    region.mesh = TRegionMesh{};
  for (TGeoEdge& edge : model.edges)
    edge.points.clear();
  for (const TGeoVertex& v : model.vertices)
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
      return 1014;
  for (const TGeoRegion& region : model.regions)
    if (const int code = CheckRegionContours(model, region))
      return code;
  if (const int code = CheckSpacings(model, flags))
    return code;

  // Region numbers by edge. Comparing with the last entry is enough to avoid repeats, since the
  // regions are visited one after another and a region's second use of an edge follows its first.
  std::vector<std::vector<int>> regionsOf(model.edges.size());
  for (const TGeoRegion& region : model.regions)
    for (const TGeoLoop& loop : region.loops)
      for (int e : loop.edges)
        if (regionsOf[e].empty() || regionsOf[e].back() != region.index)
          regionsOf[e].push_back(region.index);
  for (std::size_t e = 0; e < model.edges.size(); ++e) {
    // A boundary no loop runs along any more (a surface made into loops
    // again) is left bare, so it adds no nodes.
    if (regionsOf[e].empty())
      continue;
    TGeoEdge& edge = model.edges[e];
    const TGeoVertex& a = model.vertices[edge.vertex[0]];
    const TGeoVertex& b = model.vertices[edge.vertex[1]];
    const double p0[3] = {a.x, a.y, a.z}, p1[3] = {b.x, b.y, b.z};
    std::vector<TBoundaryPoint> points;
    if (field != nullptr) {
      // Where the field has no value the vertex spacings stand in.
      std::vector<TBoundaryPoint>& along = samples[e];
      for (TBoundaryPoint& p : along)
        if (!(p.spacing > 0 && std::isfinite(p.spacing)))
          p.spacing = a.meshSpace + (b.meshSpace - a.meshSpace) * p.param;
      SubdivideBySamples(flags & kMeshAtLeastTwo, along, points);
      edge.points = std::move(points);
    } else if (SubdivideSegment(flags & kMeshAtLeastTwo, p0, p1, a.meshSpace, b.meshSpace, points)) {
      edge.points = std::move(points);
    }
  }

  if (g_meshRoad == TMeshRoad::FaceDomains)
    return BuildThroughFaceDomains(model, flags, regionsOf, field);

  // Regions are meshed again while a neighbour placed points on a boundary
  // they share; each round only adds points, and the rounds are bounded.
  std::set<int> pending;
  for (const TGeoRegion& region : model.regions)
    pending.insert(region.index);
  try {
    for (int round = 0; !pending.empty(); ++round) {
      if (round == 50)
        throw 1;
      // Neighbours are queued for the next round even if they are still to come in this one. With
      // regions 0 and 1 on a shared edge, a point placed by 0 has 1 meshed now and once more in
      // the next round; if that adds nothing new, the loop ends.
      std::set<int> next;
      for (int r : pending) {
        std::vector<PlacedPoint> placed;
        if (ShouldStop())
          throw kMeshErrorStopped;
        MeshRegion(model, model.regions[r], flags & kMeshRefine, field, placed);
        for (const PlacedPoint& p : placed)
          if (AddBoundaryPoint(model, model.edges[p.boundary], p.x, p.y))
            for (int other : regionsOf[p.boundary])
              if (other != r)
                next.insert(other);
      }
      pending = std::move(next);
    }
  } catch (int code) {
    for (TGeoRegion& region : model.regions)
      region.mesh = TRegionMesh{};
    return code == kMeshErrorPlacement ? 1013 : code == kMeshErrorStopped ? 1007 : 1;
  }
  return 0;
}

namespace {

double Cross(const TRegionMesh::Node& o, const TRegionMesh::Node& a, const TRegionMesh::Node& b)
{
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The sine of the face's sharpest or flattest corner; 0 or less where a
// corner does not turn left.
double LeastCornerSine(const TRegionMesh& mesh, const TRegionMesh::Face& face)
{
  double least = 1;
  for (int k = 0; k < face.count; ++k) {
    const TRegionMesh::Node& o = mesh.nodes[face.nodes[(k + 1) % face.count]];
    const TRegionMesh::Node& a = mesh.nodes[face.nodes[(k + 2) % face.count]];
    const TRegionMesh::Node& b = mesh.nodes[face.nodes[k]];
    // Both lengths are kept squared and multiplied, so one square root serves. A corner of 60
    // degrees gives 0.866, one of 150 gives 0.5, and a side of no length gives 0, which the
    // smoothing refuses as not convex.
    const double lengths = ((a.x - o.x) * (a.x - o.x) + (a.y - o.y) * (a.y - o.y)) *
                           ((b.x - o.x) * (b.x - o.x) + (b.y - o.y) * (b.y - o.y));
    least = std::min(least, lengths > 0 ? Cross(o, a, b) / std::sqrt(lengths) : 0.0);
  }
  return least;
}

void SmoothInterior(TRegionMesh& mesh, const std::vector<bool>& fixed, int sweeps)
{
  // Built once, as smoothing moves nodes but leaves the faces alone. A neighbour across a side
  // shared by two faces is listed twice; around an interior node that holds for each neighbour, so
  // the mean is not biased.
  std::vector<std::vector<int>> facesOf(mesh.nodes.size()), neighbours(mesh.nodes.size());
  for (int f = 0; f < static_cast<int>(mesh.faces.size()); ++f) {
    PollMeshStop();
    const TRegionMesh::Face& face = mesh.faces[f];
    for (int k = 0; k < face.count; ++k) {
      facesOf[face.nodes[k]].push_back(f);
      neighbours[face.nodes[k]].push_back(face.nodes[(k + 1) % face.count]);
      neighbours[face.nodes[k]].push_back(face.nodes[(k + face.count - 1) % face.count]);
    }
  }
  constexpr double kGoodCornerSine = 0.5;
  std::vector<double> moved;
  for (int sweep = 0; sweep < sweeps; ++sweep)
    for (std::size_t i = 0; i < mesh.nodes.size(); ++i) {
      PollMeshStop();
      if (fixed[i] || neighbours[i].empty())
        continue;
      double sx = 0, sy = 0;
      for (int n : neighbours[i]) {
        sx += mesh.nodes[n].x;
        sy += mesh.nodes[n].y;
      }
      // A move keeps every face convex and brings no corner below the
      // smaller of its own sine and 0.5 (about 30 and 150 degrees): plain
      // averages flattened corners beside fixed nodes to nearly 180.
      TRegionMesh::Node& node = mesh.nodes[i];
      const double oldX = node.x, oldY = node.y, newX = sx / neighbours[i].size(),
                   newY = sy / neighbours[i].size();
      // The node is moved for trial because LeastCornerSine reads the coordinates from the mesh.
      // Accepted moves are seen at once by the nodes that follow in the same sweep.
      node.x = newX;
      node.y = newY;
      bool valid = true, poor = false;
      moved.clear();
      for (int f : facesOf[i]) {
        moved.push_back(LeastCornerSine(mesh, mesh.faces[f]));
        valid = valid && moved.back() > 0;
        poor = poor || moved.back() < kGoodCornerSine;
      }
      // Put back before the comparison below, which needs the corners as they were; the new
      // position is written again only if the move passes.
      node.x = oldX;
      node.y = oldY;
      // Only a corner below 0.5 after the move needs the one before it.
      for (std::size_t k = 0; valid && poor && k < moved.size(); ++k)
        valid = moved[k] >= kGoodCornerSine || moved[k] >= LeastCornerSine(mesh, mesh.faces[facesOf[i][k]]);
      if (valid) {
        node.x = newX;
        node.y = newY;
      }
    }
}

} // namespace

void SplitToQuadrilaterals(TGeoModel& model, bool smooth)
{
  // Every region is split against the boundaries as they were; the new
  // boundary midpoints join the boundaries afterwards.
  std::vector<TRegionMesh> split(model.regions.size());
  for (TGeoRegion& region : model.regions) {
    const TRegionMesh& old = region.mesh;
    if (!old.built)
      continue;
    // region.index is used as the region's position in model.regions, here and when the results
    // are moved back.
    TRegionMesh& mesh = split[region.index];
    mesh.built = true;
    mesh.nodes = old.nodes;
    std::vector<bool> fixed(old.nodes.size(), true);
    std::unordered_map<std::uint64_t, int> midpoints; // side (lower, higher node) -> midpoint
    // The side a-b of the old mesh lies on a boundary when both ends do and
    // no other boundary point comes between them.
    auto boundaryOfSide = [&](const TRegionMesh::Node& a, const TRegionMesh::Node& b, double& param) {
      // The fraction of a node along edge e: its own where it is a point of that edge, 0 or 1
      // where it is one of the edge's vertices. False when the node is not on the edge.
      auto ends = [&](const TRegionMesh::Node& n, int e, double& t) {
        if (n.boundary == e) {
          t = n.param;
          return true;
        }
        if (n.vertex == model.edges[e].vertex[0] && n.vertex >= 0) {
          t = 0;
          return true;
        }
        if (n.vertex == model.edges[e].vertex[1] && n.vertex >= 0) {
          t = 1;
          return true;
        }
        return false;
      };
      // Two vertices joined by an edge without points carry no boundary number, so the edges
      // meeting at a are tried as well. Those of b need not be added: an edge that holds both ends
      // is already among a's.
      std::vector<int> candidates;
      if (a.boundary >= 0)
        candidates.push_back(a.boundary);
      if (b.boundary >= 0)
        candidates.push_back(b.boundary);
      if (a.vertex >= 0)
        for (int e : model.vertices[a.vertex].edges)
          candidates.push_back(e);
      for (int e : candidates) {
        double ta, tb;
        if (!ends(a, e, ta) || !ends(b, e, tb))
          continue;
        const double lo = std::min(ta, tb), hi = std::max(ta, tb);
        // Tells a piece of the edge from a chord across the region. With points at 0.25 and 0.5,
        // the side from 0 to 0.25 lies on the edge and gets its midpoint at 0.125; a side from 0
        // to 0.5 skips a point and is interior.
        bool between = false;
        for (const TBoundaryPoint& p : model.edges[e].points)
          if (p.param > lo + 1e-9 && p.param < hi - 1e-9)
            between = true;
        if (!between) {
          param = 0.5 * (ta + tb);
          return e;
        }
      }
      return -1;
    };
    for (const TRegionMesh::Face& face : old.faces) {
      PollMeshStop();
      const int n = face.count;
      if (n == 4 && !smooth)
        continue;
      // New nodes take the spacing of the corners they lie between, so that
      // an adaptive pass scales them like their neighbours.
      TRegionMesh::Node centre;
      for (int k = 0; k < n; ++k) {
        centre.x += old.nodes[face.nodes[k]].x / n;
        centre.y += old.nodes[face.nodes[k]].y / n;
        centre.spacing += old.nodes[face.nodes[k]].spacing / n;
      }
      const int c = static_cast<int>(mesh.nodes.size());
      mesh.nodes.push_back(centre);
      fixed.push_back(false);
      int mid[4];
      for (int k = 0; k < n; ++k) {
        const int a = face.nodes[k], b = face.nodes[(k + 1) % n];
        // The lower node comes first, so both faces on a side form the same key, whichever way
        // they run along it, and share one midpoint: nodes 7 and 3 give the key of 3 and 7.
        const auto ends = std::minmax(a, b);
        const std::uint64_t key =
            static_cast<std::uint64_t>(ends.first) << 32 | static_cast<std::uint32_t>(ends.second);
        auto it = midpoints.find(key);
        if (it == midpoints.end()) {
          TRegionMesh::Node m;
          m.x = 0.5 * (old.nodes[a].x + old.nodes[b].x);
          m.y = 0.5 * (old.nodes[a].y + old.nodes[b].y);
          m.spacing = 0.5 * (old.nodes[a].spacing + old.nodes[b].spacing);
          double param = 0;
          const int e = boundaryOfSide(old.nodes[a], old.nodes[b], param);
          if (e >= 0) {
            m.boundary = e;
            m.param = param;
          }
          it = midpoints.emplace(key, static_cast<int>(mesh.nodes.size())).first;
          mesh.nodes.push_back(m);
          // fixed must grow in step with mesh.nodes, as SmoothInterior indexes it by node. A
          // midpoint on a boundary stays put; an interior one may move.
          fixed.push_back(e >= 0);
        }
        mid[k] = it->second;
      }
      // Each corner gives one quadrilateral: the corner, the midpoint after it, the centre and the
      // midpoint before it, which keeps the face's turning sense. For a triangle the first is node
      // 0, mid 0, centre, mid 2, and mid[3] is never read.
      for (int k = 0; k < n; ++k) {
        TRegionMesh::Face q;
        q.count = 4;
        q.marker = face.marker;
        q.nodes[0] = face.nodes[k];
        q.nodes[1] = mid[k];
        q.nodes[2] = c;
        q.nodes[3] = mid[(k + n - 1) % n];
        mesh.faces.push_back(q);
      }
    }
    // Old interior nodes may move too; boundary and vertex nodes stay.
    for (std::size_t i = 0; i < old.nodes.size(); ++i)
      fixed[i] = old.nodes[i].vertex >= 0 || old.nodes[i].boundary >= 0;
    if (smooth)
      SmoothInterior(mesh, fixed, 5);
  }
  for (TGeoRegion& region : model.regions) {
    if (!region.mesh.built)
      continue;
    region.mesh = std::move(split[region.index]);
    // Two regions on the same edge both offer its midpoints; AddBoundaryPoint takes the first and
    // refuses the second, so the edge holds each once.
    for (const TRegionMesh::Node& node : region.mesh.nodes) {
      PollMeshStop();
      if (node.boundary >= 0)
        AddBoundaryPoint(model, model.edges[node.boundary], node.x, node.y);
    }
  }
  // Boundary points carry their fraction from the first vertex.
  for (TGeoRegion& region : model.regions)
    for (TRegionMesh::Node& node : region.mesh.nodes)
      if (node.boundary >= 0) {
        // GenerateFemModel finds the node by this fraction among the edge's points, so it is
        // worked out from the node's final position.
        const TGeoEdge& edge = model.edges[node.boundary];
        const TGeoVertex& a = model.vertices[edge.vertex[0]];
        node.param = std::hypot(node.x - a.x, node.y - a.y) / Distance(a, model.vertices[edge.vertex[1]]);
      }
}

// Numbers the vertices first, then the points of each edge, then interior and midside nodes as the
// regions are visited. fem.nodes must be empty on entry, because a vertex's number is used
// directly as its node number.
void GenerateFemModel(TGeoModel& model, TFemModel& fem, int flags)
{
  for (const TGeoVertex& v : model.vertices)
    fem.nodes.push_back(std::make_unique<TFemNode>(v.x, v.y, v.z));
  std::vector<int> firstOfEdge(model.edges.size());
  for (std::size_t e = 0; e < model.edges.size(); ++e) {
    // With 4 vertices and 3 points on edge 0, that edge starts at 4 and edge 1 at 7. Regions
    // sharing an edge reach the same nodes through these starts, which joins their meshes.
    firstOfEdge[e] = static_cast<int>(fem.nodes.size());
    for (const TBoundaryPoint& p : model.edges[e].points) {
      PollMeshStop();
      fem.nodes.push_back(std::make_unique<TFemNode>(p.x, p.y, 0.0));
    }
  }
  for (std::size_t i = 0; i < fem.nodes.size(); ++i)
    fem.nodes[i]->index = static_cast<int>(i);
  std::map<std::pair<int, int>, int> midsides;
  for (TGeoRegion& region : model.regions) {
    TRegionMesh& mesh = region.mesh;
    for (TRegionMesh::Node& node : mesh.nodes) {
      PollMeshStop();
      node.global = -1;
      if (node.vertex >= 0) {
        node.global = node.vertex;
      } else if (node.boundary >= 0) {
        const std::vector<TBoundaryPoint>& points = model.edges[node.boundary].points;
        // Starting 1e-9 below the node's fraction still finds its point when rounding left the
        // stored one slightly smaller. If no point follows, the result is -1 and the node is made
        // anew below.
        auto it = std::lower_bound(points.begin(), points.end(), node.param - 1e-9,
                                   [](const TBoundaryPoint& p, double t) { return p.param < t; });
        node.global =
            it != points.end() ? firstOfEdge[node.boundary] + static_cast<int>(it - points.begin()) : -1;
      }
      if (node.global < 0) {
        node.global = static_cast<int>(fem.nodes.size());
        fem.nodes.push_back(std::make_unique<TFemNode>(node.x, node.y, 0.0));
        fem.nodes.back()->index = node.global;
      }
    }
    for (TRegionMesh::Face& face : mesh.faces) {
      PollMeshStop();
      std::vector<int> nodes;
      for (int k = 0; k < face.count; ++k)
        nodes.push_back(mesh.nodes[face.nodes[k]].global);
      const bool quadratic =
          face.count == 3 ? (flags & kMeshQuadraticTriangles) : (flags & kMeshQuadraticQuads);
      if (quadratic)
        for (int k = 0; k < face.count; ++k) {
          // The loop appends to nodes but reads only its first face.count entries, the corners. A
          // triangle comes out as corners 0, 1, 2 and then the midsides of 0-1, 1-2 and 2-0.
          const int a = nodes[k], b = nodes[(k + 1) % face.count];
          // Keyed by global node numbers and kept across regions, so plates on both sides of a
          // shared edge get the same midside node.
          auto key = std::minmax(a, b);
          auto it = midsides.find(key);
          if (it == midsides.end()) {
            // These refer to the nodes themselves, not to the pointers in the vector, so they stay
            // good when push_back below makes the vector grow.
            const TFemNode& na = *fem.nodes[a];
            const TFemNode& nb = *fem.nodes[b];
            // The size before the push is the new node's number, so the map entry has to be made
            // first.
            it = midsides.emplace(key, static_cast<int>(fem.nodes.size())).first;
            fem.nodes.push_back(
                std::make_unique<TFemNode>(0.5 * (na.x + nb.x), 0.5 * (na.y + nb.y), 0.5 * (na.z + nb.z)));
            fem.nodes.back()->index = it->second;
          }
          nodes.push_back(it->second);
        }
      auto plate = std::make_unique<TFemPlate>();
      plate->index = static_cast<int>(fem.plates.size());
      plate->SetNodes(nodes.data(), static_cast<int>(nodes.size()));
      plate->propertyIndex = region.property;
      // Ties the mesh face to its plate, so that the plate can be found from the region mesh
      // later.
      face.marker = plate->index;
      fem.plates.push_back(std::move(plate));
    }
  }
}

} // namespace Tarq
