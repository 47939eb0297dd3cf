// Carrying a solution over a re-meshing: old faces found under the new
// nodes, values of each freedom and level interpolated there.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "RegionMeshSupport.h"
#include "solver/mesher/MeshSolutionSnapshot.h"

using namespace Tarq;

namespace {

using Outline = std::vector<std::array<double, 2>>;

// An L-shaped plate: its notch lies inside the box of the mesh but outside
// every face.
const Outline kLShape = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};

TRegionMesh MeshOf(const Outline& outline, double spacing, double scale = 1.0)
{
  return TarqTest::MeshOfOutline(outline, spacing, scale);
}

// Two freedoms (codes 0 and 2) at two levels per node, each a linear field
// of its own; with constrainFirst node 0's freedom 2 is constrained.
double Field(int code, int level, double x, double y)
{
  return 1.5 + code - 0.25 * level + (3.0 + level) * x - (2.0 - code) * y;
}

void FillSolution(MeshSolutionSnapshot& snapshot, const TRegionMesh& mesh, bool constrainFirst)
{
  const int nodes = static_cast<int>(mesh.nodes.size());
  snapshot.solution.Allocate(4 * nodes, 1);
  int next = 0;
  for (int k = 0; k < nodes; ++k) {
    snapshot.nodeStart.push_back(static_cast<int>(snapshot.equations.size()));
    for (int code : {0, 2})
      for (int level = 0; level < 2; ++level) {
        snapshot.freedomCodes.push_back(code);
        if (constrainFirst && k == 0 && code == 2) {
          snapshot.equations.push_back(-1 - level);
          continue;
        }
        snapshot.solution(next, 0) = Field(code, level, mesh.nodes[k].x, mesh.nodes[k].y);
        snapshot.equations.push_back(next++);
      }
  }
}

// The value at a point as a projection takes it: in the face found, else
// along the pair of old nodes the search left.
double Projected(const MeshSolutionSnapshot& snapshot, double x, double y, int code, int level)
{
  int region = -1;
  TSnapshotNode s1, s2;
  const TSnapshotFace face = snapshot.Locate(x, y, region, s1, s2);
  return face.IsValid() ? snapshot.InterpolateInFace(face, x, y, code, level)
                        : snapshot.InterpolateOnSegment(s1, s2, x, y, code, level);
}

TEST(MeshSolutionSnapshot, LinearFieldsCarryOverExactly)
{
  struct Case {
    const char* name;
    double scale;
  };
  // A model in metres meshed finely enough that a face's doubled area is
  // below 1.2e-7 must still interpolate.
  for (const Case& c : {Case{"unit plate", 1.0}, Case{"faces of a tenth of a millimetre", 5e-4}}) {
    SCOPED_TRACE(c.name);
    MeshSolutionSnapshot snapshot;
    const TRegionMesh old = MeshOf(kLShape, 0.3, c.scale);
    ASSERT_GT(old.faces.size(), 20u);
    FillSolution(snapshot, old, false);
    ASSERT_TRUE(snapshot.AddMesh(old));
    ASSERT_FALSE(snapshot.IsEmpty());
    // The new mesh: other nodes, some on the old boundary, the corners the same.
    const TRegionMesh fresh = MeshOf(kLShape, 0.17, c.scale);
    int inFaces = 0;
    for (const TRegionMesh::Node& n : fresh.nodes) {
      int region = -1;
      TSnapshotNode s1, s2;
      if (snapshot.Locate(n.x, n.y, region, s1, s2).IsValid()) {
        ++inFaces;
        EXPECT_EQ(region, 0);
      }
      for (int code : {0, 2})
        for (int level = 0; level < 2; ++level)
          EXPECT_NEAR(Projected(snapshot, n.x, n.y, code, level), Field(code, level, n.x, n.y), 1e-11)
              << n.x << ", " << n.y;
    }
    EXPECT_EQ(inFaces, static_cast<int>(fresh.nodes.size()));
  }
}

TEST(MeshSolutionSnapshot, PointsAtNodesOutsideAndInTheNotch)
{
  MeshSolutionSnapshot snapshot;
  const TRegionMesh old = MeshOf(kLShape, 0.5);
  FillSolution(snapshot, old, true);
  ASSERT_TRUE(snapshot.AddMesh(old));

  // At an old node: a face around it, and the node's own values; its
  // constrained freedom gives 0 at both levels.
  int region = -1;
  TSnapshotNode s1, s2;
  const TRegionMesh::Node& n0 = old.nodes[0];
  const TSnapshotFace atNode = snapshot.Locate(n0.x, n0.y, region, s1, s2);
  ASSERT_TRUE(atNode.IsValid());
  const TRegionMesh::Face& face = old.faces[atNode.face];
  EXPECT_NE(std::find(face.nodes, face.nodes + face.count, 0), face.nodes + face.count);
  EXPECT_NEAR(snapshot.InterpolateInFace(atNode, n0.x, n0.y, 0, 1), Field(0, 1, n0.x, n0.y), 1e-12);
  EXPECT_EQ(snapshot.NodeValue({0, 0}, 2, 0), 0.0);
  EXPECT_EQ(snapshot.NodeValue({0, 0}, 2, 1), 0.0);
  // A freedom the node does not have, and a level beyond its slots.
  EXPECT_EQ(snapshot.NodeValue({0, 1}, 1, 0), 0.0);
  EXPECT_EQ(snapshot.NodeValue({0, 1}, 2, 2), 0.0);

  // Outside every box: nothing.
  EXPECT_FALSE(snapshot.Locate(5.0, 0.5, region, s1, s2).IsValid());
  EXPECT_EQ(region, -1);
  EXPECT_FALSE(s1.IsValid());
  EXPECT_FALSE(s2.IsValid());

  // In the notch: no face, but two old nodes of the triangle found there,
  // along which the value varies linearly and stays level across.
  const TSnapshotFace notch = snapshot.Locate(1.6, 1.6, region, s1, s2);
  EXPECT_FALSE(notch.IsValid());
  EXPECT_EQ(region, -1);
  ASSERT_TRUE(s1.IsValid());
  ASSERT_TRUE(s2.IsValid());
  const TRegionMesh::Node& a = old.nodes[s1.node];
  const TRegionMesh::Node& b = old.nodes[s2.node];
  const double va = Field(0, 0, a.x, a.y), vb = Field(0, 0, b.x, b.y);
  const double mx = 0.5 * (a.x + b.x), my = 0.5 * (a.y + b.y);
  EXPECT_NEAR(snapshot.InterpolateOnSegment(s1, s2, mx, my, 0, 0), 0.5 * (va + vb), 1e-12);
  EXPECT_NEAR(snapshot.InterpolateOnSegment(s1, s2, mx - (b.y - a.y), my + (b.x - a.x), 0, 0), 0.5 * (va + vb),
              1e-12);
  EXPECT_NEAR(snapshot.InterpolateOnSegment(s1, s2, b.x, b.y, 0, 0), vb, 1e-12);

  // Clearing keeps the solution's size, at zero, and forgets the meshes.
  const int rows = snapshot.solution.Rows();
  snapshot.Clear();
  EXPECT_TRUE(snapshot.IsEmpty());
  EXPECT_EQ(snapshot.solution.Rows(), rows);
  EXPECT_EQ(snapshot.solution(rows - 1, 0), 0.0);
  EXPECT_TRUE(snapshot.nodeStart.empty());
  EXPECT_FALSE(snapshot.Locate(0.5, 0.5, region, s1, s2).IsValid());
}

TEST(MeshSolutionSnapshot, SteepValuesAlongAShortSegment)
{
  // A pressure of 1e5 over a centimetre: the slope survives.
  MeshSolutionSnapshot snapshot;
  TRegionMesh mesh;
  mesh.nodes.resize(3);
  mesh.nodes[0] = {0.0, 0.0, -1, -1, 0.0, 0};
  mesh.nodes[1] = {0.01, 0.0, -1, -1, 0.0, 1};
  mesh.nodes[2] = {0.0, 0.01, -1, -1, 0.0, 2};
  mesh.faces.push_back({{0, 1, 2, -1}, 3, 0});
  snapshot.solution.Allocate(3, 1);
  snapshot.solution(0, 0) = 0.0;
  snapshot.solution(1, 0) = 1e5;
  snapshot.solution(2, 0) = 2e5;
  snapshot.equations = {0, 1, 2};
  snapshot.freedomCodes = {6, 6, 6};
  snapshot.nodeStart = {0, 1, 2};
  ASSERT_TRUE(snapshot.AddMesh(mesh));
  EXPECT_NEAR(snapshot.InterpolateOnSegment({0, 0}, {0, 1}, 0.0025, 0.003, 6, 0), 0.25e5, 1e-6);
  EXPECT_NEAR(snapshot.InterpolateInFace({0, 0}, 0.0025, 0.003, 6, 0), 0.25e5 + 0.6e5, 1e-6);
}

} // namespace
