// The quadrilateral passes on region meshes built by the mesher: the split's
// new nodes and their spacing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "solver/mesher/GeoMesher.h"
#include "solver/mesher/QuadFront.h"

using namespace Tarq;

namespace {

struct Corner {
  double x, y, spacing;
};

// One region bounded by the corners, meshed with the flags given.
void BuildOutline(TGeoModel& model, const std::vector<Corner>& outline, int flags)
{
  std::vector<int> loop;
  for (const Corner& c : outline) {
    TGeoVertex v;
    v.x = c.x;
    v.y = c.y;
    v.meshSpace = c.spacing;
    v.index = static_cast<int>(model.vertices.size());
    model.vertices.push_back(v);
    loop.push_back(v.index);
  }
  model.regions.emplace_back(model);
  ASSERT_TRUE(model.regions.back().AddLoop(loop, true));
  ASSERT_EQ(BuildMesh(model, flags), 0);
}

} // namespace

// The split's centres and midpoints lie between nodes of the old mesh: with
// a spacing linear over the region (h = 2 + x + 2y at the corners, too
// coarse for any boundary point) each new node carries the field's own value
// where it was made, and none is left at 0.
TEST(QuadrilateralSplit, NewNodesCarryTheSpacingAround)
{
  auto h = [](double x, double y) { return 2 + x + 2 * y; };
  const std::vector<std::vector<Corner>> outlines = {
      {{0, 0, h(0, 0)}, {1, 0, h(1, 0)}, {0, 1, h(0, 1)}},
      {{0, 0, h(0, 0)}, {1, 0, h(1, 0)}, {1, 1, h(1, 1)}, {0, 1, h(0, 1)}},
  };
  for (const auto& outline : outlines)
    for (const bool front : {false, true}) {
      SCOPED_TRACE(testing::Message() << outline.size() << " corners, front pass " << front);
      TGeoModel model;
      BuildOutline(model, outline, 0);
      if (front)
        FormFrontQuadrilaterals(model.regions[0].mesh);
      SplitToQuadrilaterals(model, front);
      const TRegionMesh& mesh = model.regions[0].mesh;
      ASSERT_GT(mesh.nodes.size(), outline.size());
      for (const TRegionMesh::Node& node : mesh.nodes)
        EXPECT_NEAR(node.spacing, h(node.x, node.y), 1e-14) << node.x << " " << node.y;
    }
}

// With refinement the nodes carry the spacing the mesh was made for; after
// either pass every node still has one, within the range of the old nodes'.
TEST(QuadrilateralSplit, RefinedMeshesKeepASpacingAtEveryNode)
{
  const std::vector<Corner> l = {{0, 0, 0.1}, {2, 0, 0.3}, {2, 1, 0.3}, {1, 1, 0.2}, {1, 2, 0.3}, {0, 2, 0.3}};
  for (const int pass : {kMeshQuadSplit, kMeshQuadSmooth}) {
    TGeoModel model;
    BuildOutline(model, l, kMeshRefine);
    double least = HUGE_VAL, most = 0;
    for (const TRegionMesh::Node& node : model.regions[0].mesh.nodes) {
      least = std::min(least, node.spacing);
      most = std::max(most, node.spacing);
    }
    ASSERT_GT(least, 0);
    if (pass == kMeshQuadSmooth)
      FormFrontQuadrilaterals(model.regions[0].mesh);
    SplitToQuadrilaterals(model, pass == kMeshQuadSmooth);
    for (const TRegionMesh::Node& node : model.regions[0].mesh.nodes) {
      EXPECT_GE(node.spacing, least) << node.x << " " << node.y;
      EXPECT_LE(node.spacing, most) << node.x << " " << node.y;
    }
  }
}
