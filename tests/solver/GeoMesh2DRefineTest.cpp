// Frontal refinement and the two smoothers on the half-edge mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "solver/mesher/GeoMesh2D.h"
#include "solver/mesher/GeoMesh2DRefine.h"
#include "solver/mesher/PlanePredicates.h"
#include "FrontScan.h"

using namespace Tarq;

namespace {

struct Site {
  double x, y, spacing;
  bool fixed;
};

// The Delaunay triangulation of the sites: inserted into an enclosing
// triangle, which is then taken away with its edges. For a convex outline
// whose points lie close enough together, its sides are mesh edges.
std::unique_ptr<TGeoMesh2D> Triangulate(const std::vector<Site>& sites)
{
  auto mesh = std::make_unique<TGeoMesh2D>();
  double box[4] = {INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const Site& s : sites) {
    box[0] = std::min(box[0], s.x);
    box[1] = std::min(box[1], s.y);
    box[2] = std::max(box[2], s.x);
    box[3] = std::max(box[3], s.y);
  }
  mesh->MakeBoundingTriangle(box);
  for (const Site& s : sites) {
    TMeshNode* node = nullptr;
    EXPECT_TRUE(mesh->InsertPoint({s.x, s.y, 0}, s.spacing, node)) << s.x << ", " << s.y;
    if (node != nullptr && s.fixed)
      node->fixed = 1;
  }
  mesh->RemoveBoundingTriangleNodes();
  EXPECT_EQ(mesh->CheckInvariants(), "");
  return mesh;
}

// The outline of the square [0, side]^2, counter-clockwise, n points a side.
std::vector<Site> SquareOutline(double side, int n, double spacing)
{
  std::vector<Site> sites;
  const double step = side / n;
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < n; ++i) {
      const double t = i * step;
      const double xy[4][2] = {{t, 0}, {side, t}, {side - t, side}, {0, side - t}};
      sites.push_back({xy[k][0], xy[k][1], spacing, true});
    }
  return sites;
}

TPlanePoint XY(const TMeshNode* n)
{
  return {n->x, n->y};
}

struct MeshFigures {
  int triangles = 0;
  double area = 0;
  double minAngle = 180; // degrees
  bool counterClockwise = true;
};

MeshFigures Measure(const TGeoMesh2D& mesh)
{
  MeshFigures f;
  for (const TMeshFace* face : mesh.Faces()) {
    EXPECT_EQ(face->count, 3);
    const TPlanePoint p[3] = {XY(face->Corner(0)), XY(face->Corner(1)), XY(face->Corner(2))};
    ++f.triangles;
    f.counterClockwise = f.counterClockwise && Orient2D(p[0], p[1], p[2]) > 0;
    f.area += 0.5 * ((p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x));
    for (int i = 0; i < 3; ++i) {
      const TPlanePoint& a = p[i];
      const TPlanePoint& b = p[(i + 1) % 3];
      const TPlanePoint& c = p[(i + 2) % 3];
      const double angle = std::atan2(std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)),
                                      (b.x - a.x) * (c.x - a.x) + (b.y - a.y) * (c.y - a.y));
      f.minAngle = std::min(f.minAngle, angle * 180 / M_PI);
    }
  }
  return f;
}

bool HasFreeEdge(const TMeshFace* face)
{
  for (int i = 0; i < face->count; ++i)
    if (TGeoMesh2D::NeighbourFace(face, i) == nullptr)
      return true;
  return false;
}

} // namespace

// Every face starts unaccepted whatever its size: far below its spacing the
// faces with a free edge go on the front and the inner ones wait. Their
// points all fall outside the square, so refinement adds nothing and
// empties the front.
TEST(FrontalRefinement, FrontStartsOnTheFreeEdges)
{
  std::vector<Site> sites = SquareOutline(1, 4, 10);
  for (double x : {0.25, 0.5, 0.75})
    for (double y : {0.25, 0.5, 0.75})
      sites.push_back({x, y, 10, false});
  std::unique_ptr<TGeoMesh2D> mesh = Triangulate(sites);
  const std::size_t nodes = mesh->Nodes().size();
  mesh->StartRefinement();
  EXPECT_TRUE(mesh->RefinementMode());
  EXPECT_EQ(mesh->CheckInvariants(), "");
  std::size_t rim = 0, inner = 0;
  for (const TMeshFace* face : mesh->Faces()) {
    TPlanePoint centre;
    double radius = 0;
    TriangleCircumcircle(XY(face->Corner(0)), XY(face->Corner(1)), XY(face->Corner(2)), centre, radius);
    EXPECT_NEAR(face->radius, radius, 1e-15);
    if (HasFreeEdge(face)) {
      ++rim;
      EXPECT_EQ(face->state, TMeshFace::kActive);
      ASSERT_GE(face->activeIndex, 0);
      EXPECT_EQ(mesh->Active()[face->activeIndex], face);
    } else {
      ++inner;
      EXPECT_EQ(face->state, TMeshFace::kWaiting);
      EXPECT_EQ(face->activeIndex, -1);
    }
  }
  EXPECT_EQ(rim, mesh->Active().size());
  EXPECT_GT(inner, 0u);

  EXPECT_TRUE(mesh->Refine(nullptr));
  EXPECT_TRUE(mesh->Active().empty());
  EXPECT_EQ(mesh->Nodes().size(), nodes);
  for (const TMeshFace* face : mesh->Faces())
    EXPECT_EQ(face->state, HasFreeEdge(face) ? TMeshFace::kNotAccepted : TMeshFace::kWaiting);
  EXPECT_EQ(mesh->CheckInvariants(), "");
}

// Faces made during refinement (those with a new node) are accepted exactly
// when 0.577 h / R > 0.8, h the mean spacing of their corners (the spacing
// at the centroid); an accepted face never enters the front, which ends
// empty.
TEST(FrontalRefinement, MadeFacesAcceptedBySize)
{
  std::unique_ptr<TGeoMesh2D> mesh = Triangulate(SquareOutline(1, 10, 0.1));
  const int initialNodes = static_cast<int>(mesh->Nodes().size());
  mesh->StartRefinement();
  EXPECT_TRUE(mesh->Refine(nullptr));
  EXPECT_EQ(mesh->CheckInvariants(), "");
  EXPECT_TRUE(mesh->Active().empty());
  EXPECT_GT(static_cast<int>(mesh->Nodes().size()), initialNodes);
  int made = 0, accepted = 0;
  for (const TMeshFace* face : mesh->Faces()) {
    EXPECT_NE(face->state, TMeshFace::kActive);
    EXPECT_EQ(face->activeIndex, -1);
    if (std::max({face->Corner(0)->index, face->Corner(1)->index, face->Corner(2)->index}) < initialNodes)
      continue;
    ++made;
    TPlanePoint centre;
    double radius = 0;
    TriangleCircumcircle(XY(face->Corner(0)), XY(face->Corner(1)), XY(face->Corner(2)), centre, radius);
    const double h = (face->Corner(0)->spacing + face->Corner(1)->spacing + face->Corner(2)->spacing) / 3;
    const double ratio = 0.577 * h / radius;
    if (std::abs(ratio - 0.8) < 1e-9)
      continue;
    EXPECT_EQ(face->state == TMeshFace::kAccepted, ratio > 0.8) << ratio;
    accepted += face->state == TMeshFace::kAccepted;
  }
  EXPECT_GT(made, 0);
  EXPECT_GT(accepted, made / 2);
}

// With the front edge the hypotenuse of a right triangle, its midpoint is
// the circumcentre: the point goes from there towards the right angle, at
// rho + sqrt(rho^2 - p^2) with rho = 0.577 h and p half the hypotenuse.
// (0,0)-(2,0)-(1,1) is the largest face on the front, so it is refined
// first; h = 3.0829 at the hypotenuse puts the point at (1, 3.25), and the
// spacing 0.4 of the nodes around lets it in there.
TEST(FrontalRefinement, RightTriangleSendsThePointToTheRightAngle)
{
  const double h = 3.082923;
  std::vector<Site> sites{{0, 0, h, true}, {2, 0, h, true}, {1, 1, 0.4, false}};
  for (int k = 1; k <= 8; ++k) {
    sites.push_back({0, 0.5 * k, 0.4, true});
    sites.push_back({2, 0.5 * k, 0.4, true});
  }
  for (double x : {0.5, 1.0, 1.5}) {
    sites.push_back({x, 4, 0.4, true});
    for (int k = 3; k <= 7; ++k)
      sites.push_back({x, 0.5 * k, 0.4, false});
  }
  std::unique_ptr<TGeoMesh2D> mesh = Triangulate(sites);
  const std::size_t first = mesh->Nodes().size();
  mesh->StartRefinement();
  const double rho = 0.577 * h;
  double largest = 0;
  for (const TMeshFace* face : mesh->Active())
    largest = std::max(largest, face->radius);
  ASSERT_NEAR(largest, 1, 1e-15);
  mesh->Refine(nullptr);
  EXPECT_EQ(mesh->CheckInvariants(), "");
  ASSERT_GT(mesh->Nodes().size(), first);
  const TMeshNode* node = mesh->Nodes()[first];
  EXPECT_EQ(node->x, 1.0);
  EXPECT_NEAR(node->y, rho + std::sqrt(rho * rho - 1), 1e-12);
  EXPECT_NEAR(node->y, 3.25, 1e-6);
  EXPECT_NEAR(node->spacing, 0.4, 1e-12);
}

// The front's largest face comes from a heap: the mesh must be the one the
// scan of the active list gives, node for node, including where equal
// circumradii (the square's symmetry) leave the choice to list order.
TEST(FrontalRefinement, HeapChoosesAsTheScan)
{
  for (double spacing : {0.1, 0.07}) {
    SCOPED_TRACE(spacing);
    std::unique_ptr<TGeoMesh2D> byHeap =
        Triangulate(SquareOutline(1, static_cast<int>(std::lround(1 / spacing)), spacing));
    std::unique_ptr<TGeoMesh2D> byScan =
        Triangulate(SquareOutline(1, static_cast<int>(std::lround(1 / spacing)), spacing));
    byHeap->StartRefinement();
    byScan->StartRefinement();
    byHeap->Refine(nullptr);
    RefineByScan(*byScan, nullptr);
    ASSERT_EQ(byHeap->Nodes().size(), byScan->Nodes().size());
    for (std::size_t i = 0; i < byHeap->Nodes().size(); ++i) {
      EXPECT_EQ(byHeap->Nodes()[i]->x, byScan->Nodes()[i]->x) << i;
      EXPECT_EQ(byHeap->Nodes()[i]->y, byScan->Nodes()[i]->y) << i;
    }
    EXPECT_EQ(byHeap->Faces().size(), byScan->Faces().size());
  }
}

// A reference mesh carries the spacing in z; refinement follows it rather
// than the nodes' own: at twice the spacing, about a quarter of the
// triangles (area / (sqrt(3)/4 h^2): 231 at 0.1, 58 at 0.2).
TEST(FrontalRefinement, ReferenceMeshGivesTheSpacing)
{
  TGeoMesh2D reference;
  reference.MakeFirstTriangle({-1, -1, 0}, {3, -1, 0}, {-1, 3, 0});
  for (TMeshNode* n : reference.Nodes())
    n->z = 0.2;
  std::unique_ptr<TGeoMesh2D> mesh = Triangulate(SquareOutline(1, 10, 0.1));
  mesh->StartRefinement();
  mesh->Refine(&reference);
  EXPECT_EQ(mesh->ReferenceMesh(), &reference);
  EXPECT_EQ(mesh->CheckInvariants(), "");
  const MeshFigures f = Measure(*mesh);
  EXPECT_GT(f.triangles, 0.8 * 58);
  EXPECT_LT(f.triangles, 1.5 * 58);
  EXPECT_NEAR(f.area, 1, 1e-12);
}

// The unit square at spacing 0.1, refined and smoothed: gmsh's Frontal
// algorithm makes 246 triangles with a smallest angle of 44.6 degrees.
TEST(FrontalRefinement, UnitSquareAgainstGmsh)
{
  std::unique_ptr<TGeoMesh2D> mesh = Triangulate(SquareOutline(1, 10, 0.1));
  std::vector<TMeshPoint> rim;
  for (const TMeshNode* n : mesh->Nodes())
    rim.push_back({n->x, n->y, 0});
  mesh->StartRefinement();
  mesh->Refine(nullptr);
  EXPECT_EQ(mesh->CheckInvariants(), "");
  const MeshFigures refined = Measure(*mesh);
  const double moved = mesh->SmoothByQuality();
  EXPECT_EQ(mesh->CheckInvariants(), "");
  EXPECT_GT(moved, 0);
  const MeshFigures f = Measure(*mesh);
  EXPECT_EQ(f.triangles, refined.triangles);
  EXPECT_GE(f.triangles, 0.9 * 246);
  EXPECT_LE(f.triangles, 1.1 * 246);
  EXPECT_GE(f.minAngle, 25);
  EXPECT_TRUE(f.counterClockwise);
  EXPECT_NEAR(f.area, 1, 1e-12);
  for (std::size_t i = 0; i < rim.size(); ++i) {
    EXPECT_EQ(mesh->Nodes()[i]->x, rim[i].x);
    EXPECT_EQ(mesh->Nodes()[i]->y, rim[i].y);
  }
  // Five sweeps leave little for five more.
  EXPECT_LT(mesh->SmoothByQuality(), 0.5 * moved);
}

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
  const int faces[8][3] = {{0, 1, P}, {1, Q, P}, {1, 2, Q}, {2, 3, Q},
                           {3, 4, Q}, {4, P, Q}, {4, 5, P}, {5, 0, P}};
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
