// Regions grouped into faces and meshed face by face on the half-edge mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "MeshQuality.h"
#include "RegionMeshSupport.h"
#include "solver/core/Callbacks.h"
#include "solver/core/FemModel.h"
#include "solver/core/GeoAdaptiveSpace.h"
#include "solver/elements/FemEntities.h"
#include "solver/mesher/GeoMesher.h"
#include "solver/mesher/MeshDomain.h"
#include "solver/mesher/PlanePredicates.h"

using namespace Tarq;
using TarqTest::Point;

namespace {

struct LoopEntry {
  std::vector<Point> points;
  bool closed = true;
};

std::vector<Point> Box(double x0, double y0, double x1, double y1, bool clockwise = false)
{
  if (clockwise)
    return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

int AddVertex(TGeoModel& model, const Point& p, double spacing)
{
  TGeoVertex v;
  v.x = p[0];
  v.y = p[1];
  v.meshSpace = spacing;
  v.index = static_cast<int>(model.vertices.size());
  model.vertices.push_back(v);
  return v.index;
}

// A region of the model from its loops (each vertex its own unless a
// loop of the same region already has one at that place) and inner points.
TGeoRegion& AddRegion(TGeoModel& model, const std::vector<LoopEntry>& loops, const std::vector<Point>& inner,
                      double spacing = 0)
{
  auto vertexOf = [&](const Point& p) {
    for (const TGeoVertex& v : model.vertices)
      if (v.x == p[0] && v.y == p[1])
        return v.index;
    return AddVertex(model, p, spacing);
  };
  model.regions.emplace_back(model);
  TGeoRegion& region = model.regions.back();
  for (const LoopEntry& loop : loops) {
    std::vector<int> v;
    for (const Point& p : loop.points)
      v.push_back(vertexOf(p));
    EXPECT_TRUE(region.AddLoop(v, loop.closed));
  }
  for (const Point& p : inner)
    EXPECT_TRUE(region.AddVertex(AddVertex(model, p, spacing)));
  return region;
}

struct FaceCase {
  const char* name;
  std::vector<LoopEntry> loops;
  std::vector<Point> inner;
  int code;
  // Per face: the loop positions, then the positions of its inner points
  // in the case's list.
  std::vector<std::vector<int>> faces;
  std::vector<std::vector<int>> faceInner;
};

TEST(AssembleFaces, LoopsGroupedIntoFaces)
{
  const std::vector<Point> bowTie{{0, 0}, {1, 1}, {1, 0}, {0, 1}};
  const std::vector<Point> ell{{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}};
  const std::vector<FaceCase> cases = {
      {"hole clockwise", {{Box(0, 0, 4, 4)}, {Box(1, 1, 2, 2, true)}}, {}, 0, {{0, 1}}, {{}}},
      {"hole counter-clockwise", {{Box(0, 0, 4, 4)}, {Box(1, 1, 2, 2)}}, {}, 2002, {}, {}},
      {"two disjoint squares", {{Box(0, 0, 1, 1)}, {Box(2, 0, 3, 1)}}, {}, 0, {{0}, {1}}, {{}, {}}},
      {"island in a hole",
       {{Box(0, 0, 6, 6)}, {Box(1, 1, 5, 5, true)}, {Box(2, 2, 3, 3)}},
       {},
       0,
       {{0, 1}, {2}},
       {{}, {}}},
      // Entered island first: each face lists its outer loop first, then its
      // own holes in loop order, and no hole of the island joins the outer face.
      {"island with two holes in a hole",
       {{Box(2, 2, 8, 8)},
        {Box(0, 0, 10, 10)},
        {Box(3, 3, 4, 4, true)},
        {Box(1, 1, 9, 9, true)},
        {Box(5, 5, 6, 6, true)}},
       {},
       0,
       {{0, 2, 4}, {1, 3}},
       {{}, {}}},
      {"crossing loops, nested boxes", {{ell}, {Box(1, 1, 3, 3, true)}}, {}, 2001, {}, {}},
      {"crossing loops, boxes apart", {{Box(0, 0, 2, 2)}, {Box(1, 1, 3, 3, true)}}, {}, 2001, {}, {}},
      {"open polyline inside", {{Box(0, 0, 4, 4)}, {{{1, 1}, {2, 2}, {3, 1}}, false}}, {}, 0, {{0, 1}}, {{}}},
      {"open polyline alone", {{{{1, 1}, {2, 2}}, false}}, {}, 2002, {}, {}},
      {"open polyline in a hole",
       {{Box(0, 0, 4, 4)}, {Box(1, 1, 3, 3, true)}, {{{1.5, 1.5}, {2.5, 2.5}}, false}},
       {},
       2002,
       {},
       {}},
      {"inner vertex outside", {{Box(0, 0, 1, 1)}}, {{2, 2}}, 2003, {}, {}},
      {"inner vertex in the hole", {{Box(0, 0, 4, 4)}, {Box(1, 1, 2, 2, true)}}, {{1.5, 1.5}}, 2003, {}, {}},
      {"inner vertices to their faces",
       {{Box(0, 0, 1, 1)}, {Box(2, 0, 3, 1)}},
       {{2.5, 0.5}, {0.5, 0.5}, {2.2, 0.7}},
       0,
       {{0}, {1}},
       {{1}, {0, 2}}},
      // On the outline: in the face only while it has no other closed loop.
      {"inner vertex on a lone outline", {{Box(0, 0, 4, 4)}}, {{4, 2}}, 0, {{0}}, {{0}}},
      {"inner vertex on an outline with a hole",
       {{Box(0, 0, 4, 4)}, {Box(1, 1, 2, 2, true)}},
       {{4, 2}},
       2003,
       {},
       {}},
      {"no loops", {}, {{0.5, 0.5}}, 2000, {}, {}},
      {"bow-tie", {{bowTie}}, {}, 2001, {}, {}},
      {"zero-length side", {{{{0, 0}, {1, 0}, {1, 1e-7}, {1, 1}}}}, {}, 1015, {}, {}},
  };
  for (const FaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    TGeoModel model;
    TGeoRegion& region = AddRegion(model, c.loops, c.inner);
    const int firstInner = static_cast<int>(model.vertices.size()) - static_cast<int>(c.inner.size());
    EXPECT_EQ(region.AssembleFaces(), c.code);
    if (c.code != 0)
      continue;
    ASSERT_EQ(region.FaceCount(), static_cast<int>(c.faces.size()));
    const TRegionDomains* state = region.domains.Find();
    ASSERT_NE(state, nullptr);
    for (std::size_t f = 0; f < c.faces.size(); ++f) {
      EXPECT_EQ(state->faces[f].loops, c.faces[f]) << "face " << f;
      std::vector<int> inner;
      for (int v : state->faces[f].vertices)
        inner.push_back(v - firstInner);
      EXPECT_EQ(inner, c.faceInner[f]) << "face " << f;
    }
  }
}

// A copy of the model carries the regions' values, not what a build made.
TEST(AssembleFaces, ModelCopyStartsWithoutFaces)
{
  TGeoModel model;
  AddRegion(model, {{Box(0, 0, 1, 1)}, {Box(2, 0, 3, 1)}}, {});
  ASSERT_EQ(model.regions[0].AssembleFaces(), 0);
  TGeoModel copy = model;
  EXPECT_EQ(copy.regions[0].FaceCount(), 0);
  EXPECT_EQ(copy.regions[0].loops.size(), 2u);
  EXPECT_EQ(model.regions[0].FaceCount(), 2);
  // Regions moved as their list grows keep their faces.
  model.regions.reserve(model.regions.capacity() + 8);
  EXPECT_EQ(model.regions[0].FaceCount(), 2);
  model = copy;
  EXPECT_EQ(model.regions[0].FaceCount(), 0);
}

// --- The region pipeline -------------------------------------------------

// Every face mesh of the region holds together.
void ExpectFaceMeshesHold(TGeoRegion& region, const char* step)
{
  for (int f = 0; f < region.FaceCount(); ++f)
    EXPECT_EQ(region.GetDomainMesh(f)->CheckInvariants(), "") << step << ", face " << f;
}

// Two faces of one region that meet at a vertex, an inner vertex in the
// first: each step keeps the meshes whole, merging shares the common node
// and the inner vertex's node stays fixed.
TEST(RegionPipeline, FacesMeshedAndMerged)
{
  TGeoModel model;
  TGeoRegion& region = AddRegion(model, {{Box(0, 0, 1, 1)}, {Box(1, 1, 2, 2)}}, {{0.3, 0.6}}, 0.5);
  const int inner = region.innerVertices[0];
  // The faces as assembly would give them, were touching loops allowed.
  TRegionDomains& state = region.domains.Get();
  state.faces.resize(2);
  state.faces[0].loops = {0};
  state.faces[0].vertices = {inner};
  state.faces[1].loops = {1};

  // The side (0,0)-(1,0) is loop 0's first; walked the other way by none.
  const int bottom = model.FindEdge(0, 1);
  const int unused = model.FindOrAddEdge(0, 2);
  TMeshBoundary* boundary = nullptr;
  int position = -1, face = -1;

  ASSERT_TRUE(region.CreateDomainMeshes());
  ExpectFaceMeshesHold(region, "created");
  ASSERT_NE(state.faces[0].vertexNodes[0], nullptr);
  EXPECT_TRUE(state.faces[0].vertexNodes[0]->fixed & 1);
  EXPECT_TRUE(region.FindBoundaryMeshNodes(bottom, 0, boundary, position, face));
  EXPECT_EQ(boundary, state.faces[0].boundaries[0].get());
  EXPECT_EQ(position, 0);
  EXPECT_EQ(face, 0);
  EXPECT_FALSE(region.FindBoundaryMeshNodes(bottom, 1, boundary, position, face));
  EXPECT_FALSE(region.FindBoundaryMeshNodes(unused, 0, boundary, position, face));
  EXPECT_EQ(boundary, nullptr);
  EXPECT_EQ(position, -1);

  ASSERT_TRUE(region.RecoverDomainBoundaries());
  ExpectFaceMeshesHold(region, "recovered");
  ASSERT_TRUE(region.CleanDomainMeshes());
  ExpectFaceMeshesHold(region, "cleaned");
  // Trimmed to the squares: 4 + 1 and 4 nodes, 4 and 2 triangles.
  EXPECT_EQ(region.GetDomainMesh(0)->Nodes().size(), 5u);
  EXPECT_EQ(region.GetDomainMesh(0)->Faces().size(), 4u);
  EXPECT_EQ(region.GetDomainMesh(1)->Nodes().size(), 4u);
  EXPECT_EQ(region.GetDomainMesh(1)->Faces().size(), 2u);
  ASSERT_TRUE(region.RefineDomainMeshes(false, nullptr));
  ExpectFaceMeshesHold(region, "refined");

  // Faces at the common corner in the two face meshes.
  int cornerFaces = 0;
  for (int f = 0; f < 2; ++f)
    for (const TMeshNode* node : region.GetDomainMesh(f)->Nodes())
      if (node->x == 1 && node->y == 1)
        cornerFaces += TGeoMesh2D::FaceCount(node);
  EXPECT_GE(cornerFaces, 2);

  ASSERT_TRUE(region.MergeDomainMeshes());
  EXPECT_EQ(region.FaceCount(), 0);
  const TGeoMesh2D* merged = state.main.mesh.get();
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(merged->CheckInvariants(), "");
  EXPECT_EQ(merged->Nodes().size(), 8u);
  EXPECT_EQ(merged->Faces().size(), 6u);
  int atCorner = 0;
  for (const TMeshNode* node : merged->Nodes())
    if (node->x == 1 && node->y == 1) {
      ++atCorner;
      EXPECT_EQ(TGeoMesh2D::FaceCount(node), cornerFaces);
    }
  EXPECT_EQ(atCorner, 1);
  ASSERT_EQ(state.main.vertices, std::vector<int>{inner});
  const TMeshNode* node = state.main.vertexNodes[0];
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->x, 0.3);
  EXPECT_EQ(node->y, 0.6);
  EXPECT_TRUE(node->fixed & 1);
  // Merged: the side is found in the main domain's boundary of its loop.
  const int top =
      model.FindEdge(model.regions[0].loops[1].vertices[2], model.regions[0].loops[1].vertices[3]);
  EXPECT_TRUE(region.FindBoundaryMeshNodes(top, 0, boundary, position, face));
  ASSERT_NE(boundary, nullptr);
  EXPECT_EQ(boundary->loopIndex, 1);
  EXPECT_EQ(position, 2);
  EXPECT_EQ(face, -1);
  EXPECT_FALSE(region.FindBoundaryMeshNodes(unused, 0, boundary, position, face));

  // The caller takes the main mesh; the domain keeps none.
  std::unique_ptr<TGeoMesh2D> taken = region.TakeMainMesh();
  EXPECT_EQ(taken.get(), merged);
  EXPECT_EQ(state.main.mesh, nullptr);
}

// A face's loop points and inner vertices go into its mesh in list order;
// on a long thin face, where that order makes each point of the far side
// flip the fan of the one before, they go in a spread order instead. Either
// way the mesh is the Delaunay triangulation of the points with the
// enclosing triangle, its nodes numbered as the list gives them, and the
// insertions' work grows as n log n.
TEST(RegionPipeline, FacePointsMakeADelaunayMeshInListNumbering)
{
  struct StripCase {
    const char* name;
    int perRow;
    double length, width;
    // Shifts the far row by half a step, so that no four points are on one
    // circle and the triangulation is unique.
    bool staggered;
  };
  const StripCase cases[] = {
      {"two rows on a square", 40, 10, 10, false},
      {"strip of rectangles", 6000, 6e6, 1, false},
      {"staggered strip", 6000, 6e6, 1, true},
  };
  for (const StripCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Point> outline;
    const double step = c.length / (c.perRow - 1);
    for (int i = 0; i < c.perRow; ++i)
      outline.push_back({i * step, 0});
    for (int i = c.perRow - 1; i >= 0; --i)
      outline.push_back({c.staggered && i > 0 && i < c.perRow - 1 ? (i - 0.5) * step : i * step, c.width});
    // The loop's vertices made directly: the helper's search for a vertex
    // at each place is the square of the point count.
    TGeoModel model;
    std::vector<int> loopVertices;
    for (const Point& p : outline)
      loopVertices.push_back(AddVertex(model, p, step));
    model.regions.emplace_back(model);
    TGeoRegion& region = model.regions.back();
    ASSERT_TRUE(region.AddLoop(loopVertices, true));
    ASSERT_TRUE(region.AddVertex(AddVertex(model, {0.5 * c.length + 0.25 * step, 0.5 * c.width}, step)));
    TRegionDomains& state = region.domains.Get();
    state.faces.resize(1);
    state.faces[0].loops = {0};
    state.faces[0].vertices = {region.innerVertices[0]};
    ASSERT_TRUE(region.CreateDomainMeshes());
    const MeshDomain& domain = state.faces[0];
    const TGeoMesh2D& mesh = *domain.mesh;
    ASSERT_EQ(mesh.CheckInvariants(), "");

    // The enclosing triangle's nodes, the loop's points, the inner vertex.
    const std::size_t count = outline.size() + 1;
    ASSERT_EQ(mesh.Nodes().size(), 3 + count);
    const TMeshBoundary& loop = *domain.boundaries[0];
    ASSERT_EQ(loop.nodes.size(), outline.size());
    for (std::size_t i = 0; i < outline.size(); ++i) {
      ASSERT_EQ(loop.nodes[i], mesh.Nodes()[3 + i]) << i;
      ASSERT_EQ(loop.nodes[i]->x, outline[i][0]) << i;
      ASSERT_EQ(loop.nodes[i]->y, outline[i][1]) << i;
      ASSERT_TRUE(loop.nodes[i]->fixed & 1) << i;
    }
    ASSERT_EQ(domain.vertexNodes.size(), 1u);
    EXPECT_EQ(domain.vertexNodes[0], mesh.Nodes().back());
    EXPECT_EQ(domain.vertexNodes[0]->spacing, step);

    // Triangles only, filling the enclosing triangle: 2 V - 5 of them.
    EXPECT_EQ(mesh.Faces().size(), 2 * mesh.Nodes().size() - 5);
    auto plane = [](const TMeshNode* n) { return TPlanePoint{n->x, n->y}; };
    int outOfCircle = 0;
    for (const TMeshEdge* edge : mesh.Edges()) {
      const TMeshHalfEdge& h = edge->half[0];
      if (h.face == nullptr || h.Twin()->face == nullptr)
        continue;
      // The face on the left turns from h to next round its origin.
      const TMeshNode* apex = h.next->Destination();
      const TMeshNode* across = h.prev->Destination();
      if (InCircle(plane(h.Origin()), plane(h.Destination()), plane(apex), plane(across)) > 0)
        ++outOfCircle;
    }
    EXPECT_EQ(outOfCircle, 0);

    double log2 = std::ceil(std::log2(static_cast<double>(count)));
    EXPECT_LT(mesh.InsertionWork(), 16 * count * log2);
  }
}

// A region whose loops gave no face: creating only clears the main domain,
// and merging gives it a mesh without nodes or faces.
TEST(RegionPipeline, NoFaceGivesAnEmptyMesh)
{
  TGeoModel model;
  TGeoRegion& region = AddRegion(model, {{Box(0, 0, 1, 1)}}, {}, 0.5);
  EXPECT_TRUE(region.CreateDomainMeshes());
  EXPECT_TRUE(region.MergeDomainMeshes());
  const TGeoMesh2D* merged = region.domains.Get().main.mesh.get();
  ASSERT_NE(merged, nullptr);
  EXPECT_TRUE(merged->Nodes().empty());
  EXPECT_TRUE(merged->Faces().empty());
  region.ClearMainDomain();
  EXPECT_EQ(region.domains.Get().main.mesh, nullptr);
}

// --- BuildMesh through the face pipeline -----------------------------------

struct FaceDomainRoad {
  FaceDomainRoad() { SetMeshRoad(TMeshRoad::FaceDomains); }
  ~FaceDomainRoad() { SetMeshRoad(previous); }
  TMeshRoad previous = GetMeshRoad();
};

TarqTest::Mesh MeshOf(const TRegionMesh& regionMesh)
{
  TarqTest::Mesh m;
  for (const TRegionMesh::Node& n : regionMesh.nodes)
    m.nodes.push_back({n.x, n.y});
  for (const TRegionMesh::Face& f : regionMesh.faces)
    m.faces.emplace_back(f.nodes, f.nodes + f.count);
  return m;
}

TGeoRegion& AddRegion(TGeoModel& model, const TarqTest::Region& r, double spacing)
{
  std::vector<LoopEntry> loops;
  for (const TarqTest::Loop& l : r.closed)
    loops.push_back({l, true});
  for (const TarqTest::Loop& l : r.open)
    loops.push_back({l, false});
  return AddRegion(model, loops, r.points, spacing);
}

// The boundary segments of the region's loops as the mesh must hold them:
// vertex to boundary point to vertex, by fraction, as node pairs.
std::set<std::pair<int, int>> BoundarySegments(const TGeoModel& model, const TRegionMesh& mesh)
{
  std::set<std::pair<int, int>> segments;
  for (const TGeoLoop& loop : model.regions[0].loops)
    for (int e : loop.edges) {
      std::vector<std::pair<double, int>> along;
      for (int i = 0; i < static_cast<int>(mesh.nodes.size()); ++i) {
        const TRegionMesh::Node& n = mesh.nodes[i];
        if (n.boundary == e)
          along.push_back({n.param, i});
        else if (n.vertex == model.edges[e].vertex[0])
          along.push_back({0.0, i});
        else if (n.vertex == model.edges[e].vertex[1])
          along.push_back({1.0, i});
      }
      std::sort(along.begin(), along.end());
      for (std::size_t k = 0; k + 1 < along.size(); ++k)
        segments.insert(std::minmax(along[k].second, along[k + 1].second));
    }
  return segments;
}

// The reference regions refined, within the bounds of a good mesh.
TEST(FaceDomainRoad, RefinedMeshesOfTheReferenceRegions)
{
  FaceDomainRoad road;
  for (const TarqTest::QualityCase& c : TarqTest::QualityCases()) {
    SCOPED_TRACE(c.name);
    TGeoModel model;
    AddRegion(model, c.region, c.h);
    ASSERT_EQ(BuildMesh(model, kMeshRefine), 0);
    const TRegionMesh& regionMesh = model.regions[0].mesh;
    const TarqTest::Mesh m = MeshOf(regionMesh);
    const TarqTest::Quality q = TarqTest::Measure(m);
    TarqTest::ExpectReferenceBounds(c, m, q);
    // Every boundary segment is an edge with one face, and the rim holds
    // nothing else.
    std::set<std::pair<int, int>> rim;
    for (const auto& s : q.rim)
      rim.insert(std::minmax(s[0], s[1]));
    EXPECT_EQ(rim, BoundarySegments(model, regionMesh));
  }
}

// A strip long enough that its points go into the face mesh in the spread
// order, through recovery, trimming and refinement: triangles covering the
// strip once, every side point a node.
TEST(FaceDomainRoad, LongStripMeshedInSpreadOrder)
{
  const double length = 40000, width = 1, spacing = 10;
  const TRegionMesh mesh =
      TarqTest::MeshOfOutline({{0, 0}, {length, 0}, {length, width}, {0, width}}, spacing);
  std::size_t rim = 0;
  for (const TRegionMesh::Node& n : mesh.nodes) {
    ASSERT_TRUE(n.x >= 0 && n.x <= length && n.y >= 0 && n.y <= width) << n.x << ", " << n.y;
    rim += n.x == 0 || n.x == length || n.y == 0 || n.y == width ? 1 : 0;
  }
  // 4,001 points a long side at least.
  EXPECT_GE(rim, 8002u);
  // A triangulation of the polygon: 2 n - rim - 2 triangles.
  EXPECT_EQ(mesh.faces.size(), 2 * mesh.nodes.size() - rim - 2);
  double area = 0;
  for (const TRegionMesh::Face& f : mesh.faces) {
    ASSERT_EQ(f.count, 3);
    const TRegionMesh::Node &a = mesh.nodes[f.nodes[0]], &b = mesh.nodes[f.nodes[1]],
                            &c = mesh.nodes[f.nodes[2]];
    const double twice = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    ASSERT_GT(twice, 0);
    area += 0.5 * twice;
  }
  EXPECT_NEAR(area, length * width, 1e-9 * length * width);
}

// Without refinement the mesh is Delaunay's on every interior edge, and
// internal lines and points are in it: each line segment a mesh side, each
// point a node standing for its vertex.
TEST(FaceDomainRoad, UnrefinedMeshesKeepLinesAndPoints)
{
  struct Case {
    const char* name;
    TarqTest::Region region;
    double h;
    int nodes, triangles; // -1: not counted
  };
  TarqTest::Region grid{{TarqTest::Square(0, 0, 10)}, {}, {}};
  for (int i = 1; i < 100; ++i)
    for (int j = 1; j < 100; ++j)
      grid.points.push_back({i / 10.0, j / 10.0});
  const std::vector<Case> cases = {
      // No spacing, so no boundary points: 2n - 2 - 5 triangles.
      {"convex polygon, inner vertices in general position",
       {{{{0, 0}, {3, -0.2}, {4.1, 1.7}, {2.2, 3.3}, {-0.4, 2.1}}},
        {},
        {{1.13, 0.71}, {2.41, 0.93}, {1.77, 1.89}, {0.62, 1.52}, {3.05, 1.61}, {2.02, 2.51}}},
       0,
       11,
       2 * 11 - 2 - 5},
      {"internal line and point",
       {{TarqTest::Square(0, 0, 2)}, {{{0.5, 0.5}, {1.5, 1.3}}}, {{1.2, 0.4}}},
       0.2,
       -1,
       -1},
      // Co-circular everywhere: each cell cut in two.
      {"grid of inner vertices", grid, 0.1, 101 * 101, 20000},
  };
  FaceDomainRoad road;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGeoModel model;
    AddRegion(model, c.region, c.h);
    ASSERT_EQ(BuildMesh(model, 0), 0);
    const TRegionMesh& regionMesh = model.regions[0].mesh;
    const TarqTest::Mesh m = MeshOf(regionMesh);
    const TarqTest::Quality q = TarqTest::Measure(m);
    EXPECT_TRUE(q.conforming);
    EXPECT_TRUE(q.positive);
    EXPECT_NEAR(q.area, TarqTest::RegionArea(c.region), 1e-12 * TarqTest::RegionArea(c.region));
    EXPECT_EQ(q.delaunayEdges, q.interiorEdges);
    if (c.nodes >= 0) {
      EXPECT_EQ(static_cast<int>(m.nodes.size()), c.nodes);
      EXPECT_EQ(q.triangles, c.triangles);
    }
    std::set<std::pair<int, int>> sides;
    for (const auto& f : m.faces)
      for (std::size_t k = 0; k < f.size(); ++k)
        sides.insert(std::minmax(f[k], f[(k + 1) % f.size()]));
    for (const auto& segment : BoundarySegments(model, regionMesh))
      EXPECT_TRUE(sides.count(segment)) << segment.first << "-" << segment.second;
    std::vector<int> found(model.vertices.size());
    for (const TRegionMesh::Node& n : regionMesh.nodes)
      if (n.vertex >= 0) {
        ++found[n.vertex];
        EXPECT_EQ(n.x, model.vertices[n.vertex].x);
        EXPECT_EQ(n.y, model.vertices[n.vertex].y);
      }
    for (int v : model.regions[0].innerVertices)
      EXPECT_EQ(found[v], 1) << "vertex " << v;
  }
}

// The nodes of a region's mesh on the line x = 1, by y, with what they
// stand for.
std::vector<std::array<double, 4>> NodesOnTheLine(const TRegionMesh& mesh)
{
  std::vector<std::array<double, 4>> on;
  for (const TRegionMesh::Node& n : mesh.nodes)
    if (n.x == 1)
      on.push_back({n.y, static_cast<double>(n.vertex), static_cast<double>(n.boundary), n.param});
  std::sort(on.begin(), on.end());
  return on;
}

// Two regions along one boundary end node for node the same on it: when
// the boundary's points come from its spacing, and when one region's mesh
// has to add a point on it (an inner vertex close to the boundary keeps
// the side from being a Delaunay edge), which the other region then takes.
TEST(FaceDomainRoad, SharedBoundaryIsNodeForNodeTheSame)
{
  struct Case {
    const char* name;
    int flags;
    double spacing;
    std::vector<Point> inner;
    std::vector<double> ys;
  };
  const std::vector<Case> cases = {
      {"refined, spacing 0.15", kMeshRefine, 0.15, {}, {0, 1 / 6., 2 / 6., 3 / 6., 4 / 6., 5 / 6., 1}},
      {"a point added by recovery", 0, 2, {{1.0001, 0.5}}, {0, 0.5, 1}},
  };
  FaceDomainRoad road;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGeoModel model;
    AddRegion(model, {{Box(0, 0, 1, 1)}}, {}, c.spacing);
    AddRegion(model, {{{{1, 0}, {2.5, 0}, {2.5, 1}, {1, 1}}}}, c.inner, c.spacing);
    ASSERT_EQ(BuildMesh(model, c.flags), 0);
    const auto left = NodesOnTheLine(model.regions[0].mesh);
    const auto right = NodesOnTheLine(model.regions[1].mesh);
    EXPECT_EQ(left, right);
    ASSERT_EQ(left.size(), c.ys.size());
    const int shared = model.FindEdge(1, 2);
    ASSERT_GE(shared, 0);
    for (std::size_t i = 0; i < left.size(); ++i) {
      EXPECT_NEAR(left[i][0], c.ys[i], 1e-12);
      const bool end = i == 0 || i + 1 == left.size();
      EXPECT_EQ(left[i][2], end ? -1 : shared);
      EXPECT_EQ(left[i][1] >= 0, end);
    }
    EXPECT_EQ(model.edges[shared].points.size(), c.ys.size() - 2);
    for (const TGeoRegion& region : model.regions) {
      const TarqTest::Quality q = TarqTest::Measure(MeshOf(region.mesh));
      EXPECT_TRUE(q.conforming);
      EXPECT_TRUE(q.positive);
    }
  }
}

// A region filling another's round hole: the circle's sides run opposite
// ways in the two regions, yet both meshes hold the same points on every
// side, and the generated model has one node per place.
TEST(FaceDomainRoad, RegionInAHoleSharesItsOutline)
{
  FaceDomainRoad road;
  const TarqTest::Loop disc = TarqTest::Circle(1, 1, 0.4, 24, false);
  TarqTest::Loop hole = disc;
  std::reverse(hole.begin(), hole.end());
  TGeoModel model;
  AddRegion(model, TarqTest::Region{{TarqTest::Square(0, 0, 2), hole}, {}, {}}, 0.05);
  AddRegion(model, TarqTest::Region{{disc}, {}, {}}, 0.05);
  ASSERT_EQ(BuildMesh(model, kMeshRefine), 0);
  std::size_t onCircle = 0;
  for (int e : model.regions[1].loops[0].edges) {
    std::vector<double> params[2];
    for (int r = 0; r < 2; ++r)
      for (const TRegionMesh::Node& n : model.regions[r].mesh.nodes)
        if (n.boundary == e)
          params[r].push_back(n.param);
    std::sort(params[0].begin(), params[0].end());
    std::sort(params[1].begin(), params[1].end());
    EXPECT_EQ(params[0], params[1]) << "edge " << e;
    EXPECT_EQ(params[0].size(), model.edges[e].points.size()) << "edge " << e;
    onCircle += params[0].size() + 1;
  }
  // Sides of 0.105 at spacing 0.05: at least one point each.
  EXPECT_GE(onCircle, 48u);

  TFemModel fem;
  GenerateFemModel(model, fem, 0);
  std::set<std::pair<double, double>> places;
  for (const TGeoRegion& region : model.regions) {
    for (const TRegionMesh::Node& n : region.mesh.nodes) {
      places.insert({n.x, n.y});
      ASSERT_GE(n.global, 0);
      ASSERT_LT(n.global, static_cast<int>(fem.nodes.size()));
      EXPECT_EQ(fem.nodes[n.global]->x, n.x);
      EXPECT_EQ(fem.nodes[n.global]->y, n.y);
    }
  }
  EXPECT_EQ(fem.nodes.size(), places.size());
  EXPECT_EQ(model.regions[0].mesh.nodes.size() + model.regions[1].mesh.nodes.size() - onCircle,
            places.size());
  const double area[2] = {4 - TarqTest::PolygonArea(disc), TarqTest::PolygonArea(disc)};
  for (int r = 0; r < 2; ++r) {
    const TarqTest::Quality q = TarqTest::Measure(MeshOf(model.regions[r].mesh));
    EXPECT_TRUE(q.conforming);
    EXPECT_TRUE(q.positive);
    EXPECT_NEAR(q.area, area[r], 1e-12);
    EXPECT_GE(q.minAngle, 25);
  }
}

// Bad loops end the build with their code, and no region keeps a mesh.
TEST(FaceDomainRoad, BadLoopsLeaveNoMesh)
{
  FaceDomainRoad road;
  TGeoModel model;
  AddRegion(model, {{Box(0, 0, 1, 1)}}, {}, 0.25);
  AddRegion(model, {{Box(3, 0, 4, 1)}, {Box(3.2, 0.2, 3.5, 0.5)}}, {}, 0.25);
  EXPECT_EQ(BuildMesh(model, kMeshRefine), 2002);
  for (const TGeoRegion& region : model.regions)
    EXPECT_FALSE(region.mesh.built);
}

// Refinement's flips leave an internal line alone: after refinement and
// smoothing every segment of each line is a side of the mesh, and the
// line did not need new points to get its segments back.
TEST(FaceDomainRoad, RefinementKeepsInternalLines)
{
  struct Case {
    const char* name;
    TarqTest::Region region;
    double h;
  };
  const std::vector<Case> cases = {
      {"slanted polyline", {{TarqTest::Square(0, 0, 2)}, {{{0.3, 0.4}, {1.7, 1.1}, {1.2, 1.8}}}, {}}, 0.1},
      {"nearly level line, coarse", {{TarqTest::Square(0, 0, 2)}, {{{0.2, 1.05}, {1.8, 0.95}}}, {}}, 0.25},
      {"two lines beside a hole",
       {{{{0, 0}, {4, 0}, {4, 2}, {0, 2}}, Box(1.6, 0.6, 2.4, 1.4, true)},
        {{{0.3, 0.3}, {1.4, 1.7}}, {{2.6, 1.7}, {3.1, 0.2}, {3.7, 1.2}}},
        {}},
       0.15},
  };
  FaceDomainRoad road;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGeoModel model;
    AddRegion(model, c.region, c.h);
    ASSERT_EQ(BuildMesh(model, kMeshRefine), 0);
    const TRegionMesh& regionMesh = model.regions[0].mesh;
    const TarqTest::Mesh m = MeshOf(regionMesh);
    const TarqTest::Quality q = TarqTest::Measure(m);
    EXPECT_TRUE(q.conforming);
    EXPECT_TRUE(q.positive);
    EXPECT_NEAR(q.area, TarqTest::RegionArea(c.region), 1e-12 * TarqTest::RegionArea(c.region));
    std::set<std::pair<int, int>> sides;
    for (const auto& f : m.faces)
      for (std::size_t k = 0; k < f.size(); ++k)
        sides.insert(std::minmax(f[k], f[(k + 1) % f.size()]));
    int missing = 0;
    for (const auto& segment : BoundarySegments(model, regionMesh))
      missing += sides.count(segment) == 0;
    EXPECT_EQ(missing, 0);
    // The lines hold the points their spacing gave them: none had to be
    // put back because a flip took a segment away.
    TGeoModel unrefined;
    AddRegion(unrefined, c.region, c.h);
    ASSERT_EQ(BuildMesh(unrefined, 0), 0);
    for (std::size_t e = 0; e < model.edges.size(); ++e)
      EXPECT_EQ(model.edges[e].points.size(), unrefined.edges[e].points.size()) << "boundary " << e;
  }
}

// An adapted spacing (an earlier mesh whose nodes carry new spacings)
// reaches refinement through a reference mesh: triangles come as dense as
// 1 / h^2 asks well inside the region, where the boundaries' points alone
// could not tell it. For h = a + b r about the square's centre an
// equilateral mesh has 2 pi (4 / sqrt 3) [ln(a + b r) + a / (a + b r)] / b^2
// triangles within r: 190.2 within 0.15 for a = 0.02, b = 0.1, and 867.5
// over the whole unit square (numerical integral).
TEST(FaceDomainRoad, AdaptedSpacingGuidesRefinement)
{
  const double a = 0.02, b = 0.1, inner = 0.15;
  auto h = [&](double x, double y) { return a + b * std::hypot(x - 0.5, y - 0.5); };
  TAdaptedSpacing::Mesh earlier;
  const int n = 40;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      earlier.x.push_back(static_cast<double>(i) / n);
      earlier.y.push_back(static_cast<double>(j) / n);
      earlier.spacing.push_back(h(earlier.x.back(), earlier.y.back()));
    }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int c = j * (n + 1) + i;
      earlier.triangles.push_back({c, c + 1, c + n + 2});
      earlier.triangles.push_back({c, c + n + 2, c + n + 1});
    }
  TAdaptedSpacing field;
  field.Add(std::move(earlier));

  FaceDomainRoad road;
  TGeoModel model;
  AddRegion(model, {{Box(0, 0, 1, 1)}}, {}, 0.2);
  ASSERT_EQ(BuildMesh(model, kMeshRefine, &field), 0);
  const TarqTest::Mesh m = MeshOf(model.regions[0].mesh);
  const TarqTest::Quality q = TarqTest::Measure(m);
  EXPECT_TRUE(q.conforming);
  EXPECT_TRUE(q.positive);
  EXPECT_NEAR(q.area, 1, 1e-12);
  EXPECT_GE(q.minAngle, 25);
  auto F = [&](double r) { return (std::log(a + b * r) + a / (a + b * r)) / (b * b); };
  const double innerIdeal = 2 * M_PI * 4 / std::sqrt(3.0) * (F(inner) - F(0));
  int within = 0;
  for (const auto& f : m.faces) {
    double cx = 0, cy = 0;
    for (int k : f) {
      cx += m.nodes[k][0] / f.size();
      cy += m.nodes[k][1] / f.size();
    }
    within += std::hypot(cx - 0.5, cy - 0.5) < inner;
  }
  EXPECT_GT(within, 0.8 * innerIdeal);
  EXPECT_LT(within, 1.25 * innerIdeal);
  EXPECT_GT(q.triangles, 0.8 * 867.5);
  EXPECT_LT(q.triangles, 1.25 * 867.5);
}

} // namespace

// The older road over the plane triangulation asks the caller's stop
// function as the face road does: before each region and while it refines.
// A stop answers 1007 and leaves no region mesh; a function that never
// stops changes nothing in the mesh.
TEST(TriangulationRoad, StopFunctionStopsTheMesh)
{
  struct Road {
    Road() { SetMeshRoad(TMeshRoad::Triangulation); }
    ~Road()
    {
      SetMeshRoad(previous);
      SetStopFunction(nullptr);
    }
    TMeshRoad previous = GetMeshRoad();
  } road;
  static int asked = 0, stopAt = 0;
  std::vector<TarqTest::Mesh> meshes;
  for (int stop : {3, -1, 0}) {
    SCOPED_TRACE(stop);
    asked = 0;
    stopAt = stop;
    SetStopFunction(stop == 0 ? nullptr : +[] { return ++asked == stopAt; });
    TGeoModel model;
    AddRegion(model, {{Box(0, 0, 6, 6)}}, {}, 0.1);
    const int code = BuildMesh(model, kMeshRefine);
    SetStopFunction(nullptr);
    if (stop > 0) {
      EXPECT_EQ(code, 1007);
      EXPECT_EQ(asked, stop);
      EXPECT_FALSE(model.regions[0].mesh.built);
      EXPECT_TRUE(model.regions[0].mesh.faces.empty());
      continue;
    }
    ASSERT_EQ(code, 0);
    if (stop < 0)
      EXPECT_GT(asked, 10);
    meshes.push_back(MeshOf(model.regions[0].mesh));
  }
  ASSERT_EQ(meshes.size(), 2u);
  EXPECT_GT(meshes[0].faces.size(), 6000u);
  EXPECT_EQ(meshes[0].nodes, meshes[1].nodes);
  EXPECT_EQ(meshes[0].faces, meshes[1].faces);
}
