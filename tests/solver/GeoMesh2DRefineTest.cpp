// The two smoothers of the half-edge mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "solver/mesher/GeoMesh2D.h"
#include "solver/mesher/PlanePredicates.h"

using namespace Tarq;

namespace {

// A fan of triangles around node 0 at `at`, its ring the given points
// (counter-clockwise, closed); the ring's nodes are fixed.
std::unique_ptr<TGeoMesh2D> Fan(const TPlanePoint& at, const std::vector<TPlanePoint>& ring)
{
  auto mesh = std::make_unique<TGeoMesh2D>();
  mesh->AddNode({at.x, at.y, 0}, false);
  for (const TPlanePoint& p : ring)
    mesh->Nodes()[mesh->AddNode({p.x, p.y, 0}, false)]->fixed = 1;
  const int n = static_cast<int>(ring.size());
  for (int k = 0; k < n; ++k) {
    const int corners[3] = {0, 1 + k, 1 + (k + 1) % n};
    EXPECT_TRUE(mesh->MakeFace(new TMeshFace(3), corners, 3));
  }
  EXPECT_EQ(mesh->CheckInvariants(), "");
  return mesh;
}

} // namespace

// A free node moves to the mean of its ring only when the worst ring
// triangle (signed inscribed over circumscribed radius) gets better and
// stays positive.
TEST(QualitySmoothing, RingsOfOneNode)
{
  std::vector<TPlanePoint> hexagon;
  for (int k = 0; k < 6; ++k)
    hexagon.push_back({std::cos(M_PI / 3 * k), std::sin(M_PI / 3 * k)});
  struct Case {
    const char* name;
    TPlanePoint at;
    std::vector<TPlanePoint> ring;
    bool fixed;
    bool moves;
  } cases[] = {
      {"equilateral ring", {0, 0}, hexagon, false, false},
      {"off the centre", {0.3, 0.1}, hexagon, false, true},
      {"off the centre, fixed", {0.3, 0.1}, hexagon, true, false},
      // The mean (0.92, 0) lies beyond the notch at (0.6, 0): two ring
      // triangles would turn over.
      {"chevron", {0, 0}, {{-1, -1}, {3, -1}, {0.6, 0}, {3, 1}, {-1, 1}}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TGeoMesh2D> mesh = Fan(c.at, c.ring);
    TMeshNode* node = mesh->Nodes()[0];
    node->fixed = c.fixed ? 1 : 0;
    node->z = 0.5;
    const double moved = mesh->SmoothByQuality();
    EXPECT_EQ(mesh->CheckInvariants(), "");
    if (c.moves) {
      EXPECT_NEAR(node->x, 0, 1e-15);
      EXPECT_NEAR(node->y, 0, 1e-15);
      EXPECT_EQ(node->z, 0);
      EXPECT_NEAR(moved, std::hypot(c.at.x, c.at.y), 1e-15);
    } else {
      EXPECT_EQ(moved, 0);
      EXPECT_EQ(node->x, c.at.x);
      EXPECT_EQ(node->y, c.at.y);
      EXPECT_EQ(node->z, 0.5);
    }
    for (std::size_t k = 0; k < c.ring.size(); ++k) {
      EXPECT_EQ(mesh->Nodes()[k + 1]->x, c.ring[k].x);
      EXPECT_EQ(mesh->Nodes()[k + 1]->y, c.ring[k].y);
    }
  }
}

// Only a node with more than one ring half-edge is smoothed; the
// Laplacian smoother moves a node with a single neighbour onto it.
TEST(QualitySmoothing, LoneEdgeNode)
{
  // Two triangles on (0,0), (1,0), (1,1), (0,1); without the edge from
  // (0,0) to (1,0) the node at (1,0) keeps one edge, to (1,1).
  auto mesh = std::make_unique<TGeoMesh2D>();
  for (const TPlanePoint& p : {TPlanePoint{0, 0}, {1, 0}, {1, 1}, {0, 1}})
    mesh->AddNode({p.x, p.y, 0}, false);
  const int lower[3] = {0, 1, 2}, upper[3] = {0, 2, 3};
  ASSERT_TRUE(mesh->MakeFace(new TMeshFace(3), lower, 3));
  ASSERT_TRUE(mesh->MakeFace(new TMeshFace(3), upper, 3));
  ASSERT_TRUE(mesh->RemoveEdge(mesh->FindHalfEdge(0, 1), false));
  ASSERT_EQ(mesh->CheckInvariants(), "");
  TMeshNode* lone = mesh->Nodes()[1];
  ASSERT_EQ(TGeoMesh2D::Degree(lone), 1);
  for (int i : {0, 2, 3})
    mesh->Nodes()[i]->fixed = 1;
  EXPECT_EQ(mesh->SmoothByQuality(), 0);
  EXPECT_EQ(lone->x, 1);
  EXPECT_EQ(lone->y, 0);
  LaplacianSmoother smoother(*mesh);
  EXPECT_TRUE(smoother.Run(1));
  EXPECT_EQ(lone->x, 1);
  EXPECT_EQ(lone->y, 1);
}

// Two free nodes inside a fixed rim of six: each moves to the mean of its
// neighbours (x, y and z), the second using the first's new place. Worked
// by hand: P (0.9, 0.4, 0.5) -> (1.04, 0.52, 0.2), then Q (2.2, 0.6, 0) ->
// (2.008, 0.504, 0.24). No sweep, no change.
TEST(LaplacianSmoothing, SweepsInListOrder)
{
  const TMeshPoint points[8] = {{0, 0, 0},   {1.5, 0, 0}, {3, 0, 0},     {3, 1, 0},
                                {1.5, 1, 1}, {0, 1, 0},   {0.9, 0.4, 0}, {2.2, 0.6, 0}};
  auto mesh = std::make_unique<TGeoMesh2D>();
  for (const TMeshPoint& p : points)
    mesh->AddNode(p, false);
  for (int i = 0; i < 8; ++i) {
    mesh->Nodes()[i]->z = points[i].z;
    mesh->Nodes()[i]->fixed = i < 6 ? 1 : 0;
  }
  mesh->Nodes()[6]->z = 0.5;
  const int P = 6, Q = 7;
  const int faces[8][3] = {{0, 1, P}, {1, Q, P}, {1, 2, Q}, {2, 3, Q}, {3, 4, Q}, {4, P, Q}, {4, 5, P}, {5, 0, P}};
  for (const auto& f : faces)
    ASSERT_TRUE(mesh->MakeFace(new TMeshFace(3), f, 3));
  ASSERT_EQ(mesh->CheckInvariants(), "");

  LaplacianSmoother smoother(*mesh);
  EXPECT_TRUE(smoother.Run(0));
  EXPECT_EQ(mesh->Nodes()[P]->x, 0.9);
  EXPECT_EQ(mesh->Nodes()[P]->y, 0.4);
  EXPECT_EQ(mesh->Nodes()[Q]->x, 2.2);

  EXPECT_TRUE(smoother.Run(1));
  const double expected[2][3] = {{1.04, 0.52, 0.2}, {2.008, 0.504, 0.24}};
  for (int k = 0; k < 2; ++k) {
    const TMeshNode* n = mesh->Nodes()[P + k];
    EXPECT_NEAR(n->x, expected[k][0], 1e-15);
    EXPECT_NEAR(n->y, expected[k][1], 1e-15);
    EXPECT_NEAR(n->z, expected[k][2], 1e-15);
  }
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(mesh->Nodes()[i]->x, points[i].x);
    EXPECT_EQ(mesh->Nodes()[i]->y, points[i].y);
  }
  EXPECT_EQ(mesh->CheckInvariants(), "");
}
