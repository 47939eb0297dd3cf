// Regions grouped into faces and meshed face by face on the half-edge mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "solver/mesher/GeoMesher.h"
#include "solver/mesher/MeshDomain.h"

using namespace Tarq;
using Point = std::array<double, 2>;

namespace {

struct LoopSpec {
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
TGeoRegion& AddRegion(TGeoModel& model, const std::vector<LoopSpec>& loops, const std::vector<Point>& inner,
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
  for (const LoopSpec& loop : loops) {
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
  std::vector<LoopSpec> loops;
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
       {{Box(2, 2, 8, 8)}, {Box(0, 0, 10, 10)}, {Box(3, 3, 4, 4, true)}, {Box(1, 1, 9, 9, true)},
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
  const int top = model.FindEdge(model.regions[0].loops[1].vertices[2], model.regions[0].loops[1].vertices[3]);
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

} // namespace
