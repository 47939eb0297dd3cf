// Delaunay insertion into the half-edge mesh: the empty-circle property
// after every insertion, the refusals, the splits on and near edges, point
// location, interpolation and the refinement front's bookkeeping.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "solver/mesher/GeoMesh2D.h"

using namespace Tarq;

namespace {

struct P2 {
  double x, y;
};

// The test's own circle test, in long double: > 0 when d is inside the
// circle through the counter-clockwise a, b, c. Scaled by the points'
// spread, so that a tolerance can tell co-circular from inside.
long double InCircleTest(P2 a, P2 b, P2 c, P2 d)
{
  const long double ax = a.x - d.x, ay = a.y - d.y, bx = b.x - d.x, by = b.y - d.y, cx = c.x - d.x, cy = c.y - d.y;
  const long double det = (ax * ax + ay * ay) * (bx * cy - cx * by) - (bx * bx + by * by) * (ax * cy - cx * ay) +
                          (cx * cx + cy * cy) * (ax * by - bx * ay);
  long double scale = 0;
  for (long double v : {ax, ay, bx, by, cx, cy})
    scale = std::max(scale, std::fabs(v));
  return scale == 0 ? 0 : det / (scale * scale * scale * scale);
}

P2 At(const TMeshNode* n)
{
  return {n->x, n->y};
}

double Area(const TMeshFace* f)
{
  const TMeshNode *a = f->Corner(0), *b = f->Corner(1), *c = f->Corner(2);
  return 0.5 * ((b->x - a->x) * (c->y - a->y) - (b->y - a->y) * (c->x - a->x));
}

// Every edge between two triangles: the far corner of one is not strictly
// inside the other's circumcircle.
std::string EmptyCircleFault(const TGeoMesh2D& mesh)
{
  for (const TMeshEdge* edge : mesh.Edges()) {
    const TMeshHalfEdge* h = &edge->half[0];
    if (!h->face || !h->Twin()->face)
      continue;
    const TMeshFace* f = h->face;
    const TMeshHalfEdge* beyond = h->Twin();
    // The far corner of the face on the right: the end of the twin's
    // next side along its face.
    const TMeshNode* far = const_cast<TMeshHalfEdge*>(beyond)->NextInFace()->Destination();
    if (InCircleTest(At(f->Corner(0)), At(f->Corner(1)), At(f->Corner(2)), At(far)) > 1e-12)
      return "edge " + std::to_string(edge->index) + " is not Delaunay";
  }
  return "";
}

int TwoSidedEdges(const TGeoMesh2D& mesh)
{
  int count = 0;
  for (const TMeshEdge* edge : mesh.Edges())
    count += edge->half[0].face && edge->half[1].face;
  return count;
}

bool HasEdge(const TGeoMesh2D& mesh, const TMeshNode* a, const TMeshNode* b)
{
  return mesh.FindHalfEdge(a, b) != nullptr;
}

TMeshNode* NodeAt(TGeoMesh2D& mesh, double x, double y)
{
  for (TMeshNode* n : mesh.Nodes())
    if (n->x == x && n->y == y)
      return n;
  return nullptr;
}

TMeshNode* Insert(TGeoMesh2D& mesh, double x, double y, double spacing = 0)
{
  TMeshNode* out = nullptr;
  EXPECT_TRUE(mesh.InsertPoint({x, y, 0}, spacing, out)) << x << ", " << y;
  EXPECT_EQ(mesh.CheckInvariants(), "") << "after " << x << ", " << y;
  return out;
}

void Bound(TGeoMesh2D& mesh, double xmin, double ymin, double xmax, double ymax)
{
  const double box[4] = {xmin, ymin, xmax, ymax};
  mesh.MakeBoundingTriangle(box);
  ASSERT_EQ(mesh.Faces().size(), 1u);
}

// A mesh built face by face, each given by its corners counter-clockwise.
void Build(TGeoMesh2D& mesh, const std::vector<std::vector<P2>>& faces)
{
  for (const std::vector<P2>& f : faces) {
    const TMeshPoint points[3] = {{f[0].x, f[0].y, 0}, {f[1].x, f[1].y, 0}, {f[2].x, f[2].y, 0}};
    ASSERT_TRUE(mesh.MakeFaceFromPoints(new TMeshFace(3), points, 3));
  }
  mesh.SetLocationStart(mesh.Faces()[0]->corners[0]);
  ASSERT_EQ(mesh.CheckInvariants(), "");
}

std::vector<P2> RandomPoints(unsigned seed, int count)
{
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> u(0, 10);
  std::vector<P2> points;
  for (int i = 0; i < count; ++i)
    points.push_back({u(random), u(random)});
  return points;
}

std::vector<P2> ClusteredPoints()
{
  std::mt19937_64 random(7);
  std::normal_distribution<double> spread(0, 1e-3);
  std::vector<P2> points;
  for (P2 centre : {P2{1, 1}, P2{8, 2}, P2{4, 9}})
    for (int i = 0; i < 40; ++i)
      points.push_back({centre.x + spread(random), centre.y + spread(random)});
  return points;
}

std::vector<P2> GridPoints()
{
  std::vector<P2> points;
  // Row by row: every cell's four corners are co-circular.
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 8; ++i)
      points.push_back({0.5 * i, 0.5 * j});
  return points;
}

std::vector<P2> LinePoints(double dx, double dy)
{
  std::vector<P2> points;
  for (int i : {0, 9, 4, 1, 7, 3, 8, 2, 6, 5})
    points.push_back({1 + dx * i, 1 + dy * i});
  return points;
}

TEST(DelaunayInsertion, EveryEdgeStaysDelaunayAfterEachInsertion)
{
  struct Case {
    const char* name;
    std::vector<P2> points;
  };
  const Case cases[] = {
      {"random", RandomPoints(1, 200)}, {"clustered", ClusteredPoints()}, {"grid", GridPoints()},
      {"slanted line", LinePoints(0.7, 0.3)}, {"horizontal line", LinePoints(1, 0)},
      {"vertical line", LinePoints(0, 0.5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double box[4] = {1e300, 1e300, -1e300, -1e300};
    for (P2 p : c.points) {
      box[0] = std::min(box[0], p.x), box[1] = std::min(box[1], p.y);
      box[2] = std::max(box[2], p.x), box[3] = std::max(box[3], p.y);
    }
    TGeoMesh2D mesh;
    mesh.MakeBoundingTriangle(box);
    ASSERT_EQ(mesh.Faces().size(), 1u);
    const double enclosing = Area(mesh.Faces()[0]);
    for (P2 p : c.points) {
      TMeshNode* node = Insert(mesh, p.x, p.y, 0.25);
      ASSERT_NE(node, nullptr);
      EXPECT_EQ(node->x, p.x);
      EXPECT_EQ(node->y, p.y);
      EXPECT_EQ(node->spacing, 0.25);
      ASSERT_EQ(EmptyCircleFault(mesh), "") << "after " << p.x << ", " << p.y;
    }
    // A triangulation of V nodes whose hull is the enclosing triangle:
    // 2V - 5 faces and 3V - 6 edges, covering the enclosing triangle.
    const int v = static_cast<int>(mesh.Nodes().size());
    EXPECT_EQ(v, static_cast<int>(c.points.size()) + 3);
    EXPECT_EQ(static_cast<int>(mesh.Faces().size()), 2 * v - 5);
    EXPECT_EQ(static_cast<int>(mesh.Edges().size()), 3 * v - 6);
    EXPECT_EQ(TwoSidedEdges(mesh), 3 * v - 9);
    double area = 0;
    for (const TMeshFace* f : mesh.Faces()) {
      EXPECT_GT(Area(f), 0);
      area += Area(f);
    }
    EXPECT_NEAR(area, enclosing, 1e-9 * enclosing);
  }
}

// The Delaunay triangles of a point set by brute force: every triple whose
// circumcircle holds no other point.
std::set<std::array<int, 3>> BruteForceDelaunay(const std::vector<P2>& p)
{
  std::set<std::array<int, 3>> out;
  const int n = static_cast<int>(p.size());
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      for (int k = j + 1; k < n; ++k) {
        const double turn = (p[j].x - p[i].x) * (p[k].y - p[i].y) - (p[j].y - p[i].y) * (p[k].x - p[i].x);
        if (std::fabs(turn) < 1e-12)
          continue;
        const P2 a = p[i], b = turn > 0 ? p[j] : p[k], c = turn > 0 ? p[k] : p[j];
        bool empty = true;
        for (int m = 0; m < n && empty; ++m)
          if (m != i && m != j && m != k && InCircleTest(a, b, c, p[m]) > 1e-12)
            empty = false;
        if (empty)
          out.insert({i, j, k});
      }
  return out;
}

TEST(DelaunayInsertion, ConvexPolygonWithInnerPointsGivesTheDelaunayTriangulation)
{
  // A convex octagon of uneven radii (no four vertices co-circular) and
  // random points inside it.
  std::vector<P2> points;
  const double radii[8] = {5.0, 5.4, 4.8, 5.2, 4.9, 5.3, 5.1, 4.7};
  for (int i = 0; i < 8; ++i) {
    const double angle = 2 * M_PI * i / 8 + 0.1 * (i % 3);
    points.push_back({5 + radii[i] * std::cos(angle), 5 + radii[i] * std::sin(angle)});
  }
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> u(2.5, 7.5);
  for (int i = 0; i < 40; ++i)
    points.push_back({u(random), u(random)});

  TGeoMesh2D mesh;
  Bound(mesh, -1, -1, 11, 11);
  std::vector<TMeshNode*> nodes;
  for (P2 p : points)
    nodes.push_back(Insert(mesh, p.x, p.y));
  // The faces among the polygon's nodes, as triples of point numbers.
  std::set<std::array<int, 3>> ours;
  for (const TMeshFace* f : mesh.Faces()) {
    std::array<int, 3> t{};
    bool inner = true;
    for (int i = 0; i < 3; ++i) {
      const auto at = std::find(nodes.begin(), nodes.end(), f->Corner(i));
      inner = inner && at != nodes.end();
      t[i] = static_cast<int>(at - nodes.begin());
    }
    if (!inner)
      continue;
    std::sort(t.begin(), t.end());
    ours.insert(t);
  }
  const std::set<std::array<int, 3>> expected = BruteForceDelaunay(points);
  // n points with h on the hull: 2n - 2 - h triangles.
  EXPECT_EQ(expected.size(), 2u * points.size() - 2 - 8);
  EXPECT_EQ(ours, expected);
}

TEST(DelaunayInsertion, RefusedPointsLeaveTheMeshAsItWas)
{
  TGeoMesh2D mesh;
  Bound(mesh, 0, 0, 4, 4);
  TMeshNode* a = Insert(mesh, 1, 1);
  Insert(mesh, 3, 1);
  Insert(mesh, 2, 3);
  const size_t nodes = mesh.Nodes().size(), faces = mesh.Faces().size();
  std::vector<TMeshNode*> corners(mesh.Nodes().begin(), mesh.Nodes().begin() + 3);

  struct Case {
    const char* name;
    TMeshPoint point;
    TMeshNode* expected;
  };
  const TMeshNode *c0 = corners[0], *c1 = corners[1], *c2 = corners[2];
  const Case cases[] = {
      {"on an inner node", {1, 1, 0}, a},
      {"on an enclosing corner", {c1->x, c1->y, 0}, corners[1]},
      {"on the enclosing triangle's base", {0.5 * (c0->x + c1->x), c0->y, 0}, nullptr},
      {"on its slanted side", {0.5 * (c1->x + c2->x), 0.5 * (c1->y + c2->y), 0}, nullptr},
      {"within 1e-6 of its base", {2, c0->y + 5e-7, 0}, nullptr},
      {"outside below", {2, c0->y - 1, 0}, nullptr},
      {"outside far away", {1e6, -1e6, 0}, nullptr},
      {"not a number", {NAN, 1, 0}, nullptr},
      {"infinite", {INFINITY, 1, 0}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMeshNode* out = reinterpret_cast<TMeshNode*>(&mesh);
    EXPECT_FALSE(mesh.InsertPoint(c.point, 1, out));
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(mesh.Nodes().size(), nodes);
    EXPECT_EQ(mesh.Faces().size(), faces);
    EXPECT_EQ(mesh.CheckInvariants(), "");
  }
  // The mesh still takes points afterwards.
  Insert(mesh, 2, 1.5);
  EXPECT_EQ(EmptyCircleFault(mesh), "");
}

TEST(DelaunayInsertion, PointOnAnEdgeSplitsItsTwoTrianglesIntoFour)
{
  // Two triangles on the diagonal a-c of a rhombus, inside a frame.
  const P2 a{0, 0}, b{2, -1}, c{4, 0}, d{2, 1};
  struct Case {
    const char* name;
    P2 point;
  };
  const Case cases[] = {
      {"on the diagonal", {1.5, 0}},
      {"1e-6 off it, above", {2.5, 9e-7}},
      {"1e-6 off it, below", {2.5, -9e-7}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TGeoMesh2D mesh;
    Build(mesh, {{a, b, c}, {a, c, d}});
    TMeshNode* na = NodeAt(mesh, a.x, a.y);
    TMeshNode* nc = NodeAt(mesh, c.x, c.y);
    TMeshNode* out = nullptr;
    ASSERT_TRUE(mesh.InsertPoint({k.point.x, k.point.y, 0}, 1, out));
    ASSERT_EQ(mesh.CheckInvariants(), "");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(mesh.Faces().size(), 4u);
    EXPECT_EQ(mesh.Nodes().size(), 5u);
    EXPECT_FALSE(HasEdge(mesh, na, nc));
    EXPECT_EQ(TGeoMesh2D::Degree(out), 4);
    EXPECT_EQ(TGeoMesh2D::FaceCount(out), 4);
    double area = 0;
    for (const TMeshFace* f : mesh.Faces()) {
      EXPECT_GT(Area(f), 0);
      area += Area(f);
    }
    EXPECT_DOUBLE_EQ(area, 4);
  }
}

TEST(DelaunayInsertion, PointOnAOneSidedEdgeIsRefused)
{
  TGeoMesh2D mesh;
  Build(mesh, {{{0, 0}, {4, 0}, {2, 3}}});
  for (P2 p : {P2{2, 0}, P2{2, 5e-7}, P2{1, 1.5}}) {
    TMeshNode* out = reinterpret_cast<TMeshNode*>(&mesh);
    EXPECT_FALSE(mesh.InsertPoint({p.x, p.y, 0}, 1, out));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(mesh.Faces().size(), 1u);
    EXPECT_EQ(mesh.Nodes().size(), 3u);
  }
  // Inside, away from the sides: three triangles.
  Insert(mesh, 2, 1);
  EXPECT_EQ(mesh.Faces().size(), 3u);

  // A quadrilateral is not split.
  TGeoMesh2D quads;
  const TMeshPoint corners[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  ASSERT_TRUE(quads.MakeFaceFromPoints(new TMeshFace(4), corners, 4));
  quads.SetLocationStart(quads.Faces()[0]->corners[0]);
  TMeshNode* out = nullptr;
  EXPECT_FALSE(quads.InsertPoint({1, 1, 0}, 1, out));
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(quads.Nodes().size(), 4u);
  EXPECT_EQ(quads.CheckInvariants(), "");
}

TEST(DelaunayInsertion, CoCircularPointsNeverFlip)
{
  // Four points on one circle, the fourth inserted last: the diagonal the
  // first three made stays, the other never appears.
  struct Case {
    const char* name;
    std::vector<P2> first;
    P2 last;
  };
  const Case cases[] = {
      {"square", {{0, 0}, {1, 0}, {1, 1}}, {0, 1}},
      {"square, other diagonal", {{1, 0}, {1, 1}, {0, 1}}, {0, 0}},
      {"radius 5, integer points", {{3, 4}, {-4, 3}, {-3, -4}}, {5, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGeoMesh2D mesh;
    Bound(mesh, -5, -5, 5, 5);
    TMeshNode* n[4];
    for (int i = 0; i < 3; ++i)
      n[i] = Insert(mesh, c.first[i].x, c.first[i].y);
    ASSERT_TRUE(HasEdge(mesh, n[0], n[2]));
    n[3] = Insert(mesh, c.last.x, c.last.y);
    EXPECT_TRUE(HasEdge(mesh, n[0], n[2]));
    EXPECT_FALSE(HasEdge(mesh, n[1], n[3]));
    EXPECT_EQ(EmptyCircleFault(mesh), "");
  }
}

TEST(DelaunayInsertion, PointNearANodeSplitsTheFirstCornerEdgeEndingThere)
{
  // The face a, b, c has three neighbours; the point lies 6e-7 from b inside
  // it. Corner edge 0 (a-b) is the first with an end at b, before b-c: its
  // far corner d joins the new node.
  const P2 a{0, 0}, b{2, 0}, c{1, 2}, d{1, -2}, e{3, 2}, f{-1, 2};
  TGeoMesh2D mesh;
  Build(mesh, {{a, b, c}, {b, a, d}, {c, b, e}, {a, c, f}});
  TMeshNode* na = NodeAt(mesh, a.x, a.y);
  TMeshNode* nb = NodeAt(mesh, b.x, b.y);
  TMeshNode* nc = NodeAt(mesh, c.x, c.y);
  TMeshNode* nd = NodeAt(mesh, d.x, d.y);
  TMeshNode* out = nullptr;
  ASSERT_TRUE(mesh.InsertPoint({b.x - 5e-7, 3e-7, 0}, 1, out));
  ASSERT_EQ(mesh.CheckInvariants(), "");
  EXPECT_FALSE(HasEdge(mesh, na, nb));
  for (TMeshNode* n : {na, nb, nc, nd})
    EXPECT_TRUE(HasEdge(mesh, out, n));
  EXPECT_EQ(mesh.Faces().size(), 6u);
  for (const TMeshFace* face : mesh.Faces())
    EXPECT_GT(Area(face), 0);
}

TEST(DelaunayInsertion, NearANodeAtAReflexCornerThePointIsThatNode)
{
  // a-b's two faces make a quadrilateral with a reflex corner at a; a point
  // 1e-7 from a inside the face a, b, c but off the line a-b would turn the
  // new triangle p, a, d over.
  const P2 a{0, 0}, b{1, 0}, c{-1, 1}, d{-1, -1};
  TGeoMesh2D mesh;
  Build(mesh, {{a, b, c}, {b, a, d}});
  TMeshNode* na = NodeAt(mesh, a.x, a.y);
  const double angle = 100 * M_PI / 180;
  TMeshNode* out = nullptr;
  EXPECT_FALSE(mesh.InsertPoint({1e-7 * std::cos(angle), 1e-7 * std::sin(angle), 0}, 1, out));
  EXPECT_EQ(out, na);
  EXPECT_EQ(mesh.Nodes().size(), 4u);
  EXPECT_EQ(mesh.Faces().size(), 2u);
  EXPECT_EQ(mesh.CheckInvariants(), "");
  // On the line a-b, as near, the four triangles are sound.
  ASSERT_TRUE(mesh.InsertPoint({1e-7, 0, 0}, 1, out));
  EXPECT_EQ(mesh.Faces().size(), 4u);
  EXPECT_EQ(mesh.CheckInvariants(), "");
  for (const TMeshFace* face : mesh.Faces())
    EXPECT_GT(Area(face), 0);
}

TEST(DelaunayInsertion, LocateFindsTheFaceHoldingThePoint)
{
  TGeoMesh2D mesh;
  Bound(mesh, 0, 0, 10, 10);
  for (P2 p : RandomPoints(3, 60))
    Insert(mesh, p.x, p.y);
  mesh.SetLocationStart(mesh.Faces()[0]->corners[0]);
  for (P2 p : RandomPoints(4, 100)) {
    const TMeshHalfEdge* h = mesh.Locate(p.x, p.y);
    ASSERT_NE(h, nullptr);
    // Inside (or on) the left face: right of none of its sides.
    ASSERT_NE(h->face, nullptr);
    for (int i = 0; i < 3; ++i)
      EXPECT_FALSE(TGeoMesh2D::RightOf(h->face->corners[i], p.x, p.y));
  }
  // Exactly on a node: a half-edge ending or starting there.
  const TMeshNode* n = mesh.Nodes()[10];
  const TMeshHalfEdge* h = mesh.Locate(n->x, n->y);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(h->Origin() == n || h->Destination() == n);
  // Outside: nothing.
  EXPECT_EQ(mesh.Locate(-1e3, -1e3), nullptr);
}

TEST(DelaunayInsertion, EnclosingTriangleOfABox)
{
  struct Case {
    double box[4];
    P2 corners[3];
  };
  // Box 0..4 x 0..2 widened to -1..5 x -0.5..2.5 (W 6, H 3).
  const Case cases[] = {
      {{0, 0, 4, 2}, {{-4, -0.5}, {8, -0.5}, {2, 5.5}}},
      {{4, 2, 0, 0}, {{-4, -0.5}, {8, -0.5}, {2, 5.5}}},
  };
  for (const Case& c : cases) {
    TGeoMesh2D mesh;
    mesh.MakeBoundingTriangle(c.box);
    ASSERT_EQ(mesh.Nodes().size(), 3u);
    ASSERT_EQ(mesh.Faces().size(), 1u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_DOUBLE_EQ(mesh.Nodes()[i]->x, c.corners[i].x);
      EXPECT_DOUBLE_EQ(mesh.Nodes()[i]->y, c.corners[i].y);
    }
    EXPECT_EQ(mesh.LocationStart(), mesh.Faces()[0]->corners[0]);
    EXPECT_EQ(mesh.CheckInvariants(), "");
  }
  // Points on one horizontal line still get a triangle around them.
  TGeoMesh2D flat;
  const double line[4] = {0, 1, 4, 1};
  flat.MakeBoundingTriangle(line);
  ASSERT_EQ(flat.Faces().size(), 1u);
  EXPECT_GT(Area(flat.Faces()[0]), 0);
  Insert(flat, 0, 1);
  Insert(flat, 4, 1);
}

TEST(DelaunayInsertion, FirstTriangleMustTurnCounterClockwise)
{
  TGeoMesh2D mesh;
  EXPECT_FALSE(mesh.MakeFirstTriangle({0, 0, 0}, {0, 1, 0}, {1, 0, 0}));
  EXPECT_FALSE(mesh.MakeFirstTriangle({0, 0, 0}, {1, 1, 0}, {2, 2, 0}));
  EXPECT_TRUE(mesh.Faces().empty());
  EXPECT_TRUE(mesh.Nodes().empty());
  EXPECT_TRUE(mesh.MakeFirstTriangle({0, 0, 0.5}, {1, 0, 0.5}, {0, 1, 0.5}));
  EXPECT_EQ(mesh.LocationStart(), mesh.Faces()[0]->corners[0]);
  EXPECT_EQ(mesh.Faces()[0]->Corner(0)->spacing, 0.5);
}

TEST(MeshInterpolation, SpacingAtCornersEdgeMidpointsAndFromAReference)
{
  TGeoMesh2D mesh;
  ASSERT_TRUE(mesh.MakeFirstTriangle({0, 0, 1}, {4, 0, 3}, {0, 2, 0.5}));
  const TMeshFace* face = mesh.Faces()[0];
  struct Case {
    TMeshPoint point;
    double spacing;
  };
  const Case cases[] = {
      {{0, 0, 0}, 1},     {{4, 0, 0}, 3},      {{0, 2, 0}, 0.5},  {{2, 0, 0}, 2},
      {{2, 1, 0}, 1.75},  {{0, 1, 0}, 0.75},   {{8, 0, 0}, 5},    // beyond the face: extrapolated
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(mesh.SpacingAt(face, c.point, nullptr), c.spacing) << c.point.x << ", " << c.point.y;

  // A reference mesh carrying 10 + x + y in z answers where it covers the
  // point; outside it the face's own spacings do.
  TGeoMesh2D reference;
  ASSERT_TRUE(reference.MakeFirstTriangle({-1, -1, 0}, {3, -1, 0}, {-1, 3, 0}));
  for (TMeshNode* n : reference.Nodes())
    n->z = 10 + n->x + n->y;
  EXPECT_DOUBLE_EQ(mesh.SpacingAt(face, {1, 0.5, 0}, &reference), 11.5);
  EXPECT_DOUBLE_EQ(mesh.SpacingAt(face, {4, 0, 0}, &reference), 3);
}

TEST(MeshInterpolation, LinearFieldIsReproducedExactly)
{
  auto field = [](double x, double y) { return 1.5 - 2 * x + 0.75 * y; };
  TGeoMesh2D mesh;
  Bound(mesh, 0, 0, 10, 10);
  for (P2 p : RandomPoints(5, 50))
    Insert(mesh, p.x, p.y);
  for (TMeshNode* n : mesh.Nodes())
    n->z = field(n->x, n->y);
  double value = 0;
  for (P2 p : RandomPoints(6, 100)) {
    ASSERT_TRUE(mesh.InterpolateZ(p.x, p.y, value));
    EXPECT_NEAR(value, field(p.x, p.y), 1e-11);
  }
  // At a node and on the rim of the mesh.
  const TMeshNode* corner = mesh.Nodes()[0];
  ASSERT_TRUE(mesh.InterpolateZ(corner->x, corner->y, value));
  EXPECT_NEAR(value, corner->z, 1e-12);
  const TMeshNode* other = mesh.Nodes()[1];
  const double mx = 0.5 * (corner->x + other->x), my = 0.5 * (corner->y + other->y);
  ASSERT_TRUE(mesh.InterpolateZ(mx, my, value));
  EXPECT_NEAR(value, field(mx, my), 1e-10);
  EXPECT_FALSE(mesh.InterpolateZ(-1e4, 0, value));
}

TEST(MeshPredicates, SidesOfAHalfEdgeAndPointsOnASegment)
{
  TGeoMesh2D mesh;
  ASSERT_TRUE(mesh.MakeFirstTriangle({0, 0, 0}, {3, 0, 0}, {0, 3, 0}));
  const TMeshHalfEdge* base = mesh.Faces()[0]->corners[0];
  ASSERT_EQ(base->Origin()->x, 0);
  ASSERT_EQ(base->Destination()->x, 3);
  EXPECT_TRUE(TGeoMesh2D::LeftOf(base, 1, 1));
  EXPECT_FALSE(TGeoMesh2D::RightOf(base, 1, 1));
  EXPECT_TRUE(TGeoMesh2D::RightOf(base, 1, -1e-300));
  // On the line: neither, strictly.
  EXPECT_FALSE(TGeoMesh2D::LeftOf(base, 7, 0));
  EXPECT_FALSE(TGeoMesh2D::RightOf(base, 7, 0));
  // 0.1 + 0.2 against 0.3 along a line of slope one: the exact sign.
  TGeoMesh2D slope;
  ASSERT_TRUE(slope.MakeFirstTriangle({0, 0, 0}, {1, 1, 0}, {0, 1, 0}));
  EXPECT_TRUE(TGeoMesh2D::LeftOf(slope.Faces()[0]->corners[0], 0.3, 0.1 + 0.2));

  const TMeshNode *a = base->Origin(), *b = base->Destination();
  struct Case {
    double x, y;
    bool on;
  };
  const Case cases[] = {
      {1.5, 0, true},      {1.5, 9e-7, true},  {1.5, -1.1e-6, false}, {-9e-7, 0, true},  {3 + 5e-7, 5e-7, true},
      {-1e-5, 0, false},   {3.1, 0, false},    {0, 0, true},          {0.5, 0.5, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TGeoMesh2D::OnSegment(a, b, c.x, c.y), c.on) << c.x << ", " << c.y;
}

TEST(RefinementFront, ClassifyAcceptsTrianglesNearTheIdealSize)
{
  // Equilateral of side 1: circumradius 1/sqrt(3). Accepted when
  // 0.577 h sqrt(3) > 0.8, i.e. spacing h above about 0.8005.
  struct Case {
    double spacing;
    int state;
  };
  const Case cases[] = {{1.0, TMeshFace::kAccepted}, {0.81, TMeshFace::kAccepted}, {0.80, TMeshFace::kNotAccepted},
                        {0.5, TMeshFace::kNotAccepted}};
  for (const Case& c : cases) {
    TGeoMesh2D mesh;
    const double h = std::sqrt(3.0) / 2;
    ASSERT_TRUE(mesh.MakeFirstTriangle({0, 0, c.spacing}, {1, 0, c.spacing}, {0.5, h, c.spacing}));
    TMeshFace* face = mesh.Faces()[0];
    mesh.ClassifyFace(face, nullptr);
    EXPECT_EQ(face->state, c.state) << c.spacing;
    EXPECT_NEAR(face->cx, 0.5, 1e-15);
    EXPECT_NEAR(face->cy, h / 3, 1e-15);
    EXPECT_NEAR(face->radius, 1 / std::sqrt(3.0), 1e-15);
  }
  // With a reference mesh its field decides, not the corners.
  TGeoMesh2D mesh, reference;
  ASSERT_TRUE(mesh.MakeFirstTriangle({0, 0, 0.1}, {1, 0, 0.1}, {0.5, 0.8, 0.1}));
  ASSERT_TRUE(reference.MakeFirstTriangle({-5, -5, 0}, {5, -5, 0}, {0, 5, 0}));
  for (TMeshNode* n : reference.Nodes())
    n->z = 2;
  mesh.ClassifyFace(mesh.Faces()[0], &reference);
  EXPECT_EQ(mesh.Faces()[0]->state, TMeshFace::kAccepted);
}

TEST(RefinementFront, ListKeepsPositionsAndTheFrontFollowsTheRules)
{
  // A fan of four triangles round a centre node, inside nothing: each has
  // one side on the rim.
  TGeoMesh2D mesh;
  Build(mesh, {{{0, 0}, {2, 0}, {1, 1}}, {{2, 0}, {2, 2}, {1, 1}}, {{2, 2}, {0, 2}, {1, 1}}, {{0, 2}, {0, 0}, {1, 1}}});
  std::vector<TMeshFace*> f = mesh.Faces();
  for (TMeshFace* face : f)
    mesh.Enqueue(face);
  mesh.Enqueue(f[2]); // listed already: stays once
  ASSERT_EQ(mesh.Active().size(), 4u);
  mesh.Dequeue(f[1]);
  ASSERT_EQ(mesh.Active().size(), 3u);
  EXPECT_EQ(mesh.Active()[1], f[3]);
  EXPECT_EQ(f[3]->activeIndex, 1);
  EXPECT_EQ(f[1]->activeIndex, -1);
  EXPECT_EQ(f[1]->state, TMeshFace::kNotAccepted);
  mesh.Dequeue(f[1]); // not listed: the list is untouched
  EXPECT_EQ(mesh.Active().size(), 3u);
  for (int i = 0; i < static_cast<int>(mesh.Active().size()); ++i)
    EXPECT_EQ(mesh.Active()[i]->activeIndex, i);
  for (TMeshFace* face : {f[0], f[2], f[3]})
    mesh.Dequeue(face);
  ASSERT_TRUE(mesh.Active().empty());

  // A face with a rim side joins the front.
  mesh.UpdateFront(f[0]);
  EXPECT_EQ(f[0]->state, TMeshFace::kActive);
  mesh.Dequeue(f[0]);

  // Inner faces: the middle one of three in a row waits until a neighbour
  // is accepted, which then puts it on the front.
  TGeoMesh2D row;
  Build(row, {{{0, 0}, {1, 0}, {0, 1}}, {{1, 0}, {1, 1}, {0, 1}}, {{1, 0}, {2, 0}, {1, 1}},
              {{0, 1}, {1, 1}, {0, 2}}, {{1, 1}, {2, 0}, {2, 1}}});
  TMeshFace* middle = row.Faces()[1];
  for (int i = 0; i < 3; ++i)
    ASSERT_NE(TGeoMesh2D::NeighbourFace(middle, i), nullptr);
  row.UpdateFront(middle);
  EXPECT_EQ(middle->state, TMeshFace::kWaiting);
  EXPECT_TRUE(row.Active().empty());
  TMeshFace* left = row.Faces()[0];
  left->state = TMeshFace::kAccepted;
  row.UpdateFront(left);
  EXPECT_EQ(middle->state, TMeshFace::kActive);
  ASSERT_EQ(row.Active().size(), 1u);
  EXPECT_EQ(row.Active()[0], middle);
  // Active and waiting faces are left alone.
  row.UpdateFront(middle);
  EXPECT_EQ(row.Active().size(), 1u);
}

TEST(RefinementFront, FlipsAndInsertionsTakeFacesOffTheList)
{
  // Outside refinement the faces an insertion removes or a flip turns leave
  // the list: none is left behind dangling.
  const P2 a{0, 0}, b{2, -1}, c{4, 0}, d{2, 1};
  TGeoMesh2D mesh;
  Build(mesh, {{a, b, c}, {a, c, d}});
  for (TMeshFace* face : mesh.Faces())
    mesh.Enqueue(face);
  TMeshFace* first = mesh.Faces()[0];
  TMeshFace* second = mesh.Faces()[1];
  TMeshHalfEdge* diagonal = mesh.FindHalfEdge(NodeAt(mesh, a.x, a.y), NodeAt(mesh, c.x, c.y));
  ASSERT_NE(diagonal, nullptr);
  mesh.FlipEdge(diagonal);
  EXPECT_EQ(mesh.CheckInvariants(), "");
  EXPECT_TRUE(mesh.Active().empty());
  EXPECT_EQ(first->state, TMeshFace::kNotAccepted);
  EXPECT_EQ(second->state, TMeshFace::kNotAccepted);
  EXPECT_TRUE(HasEdge(mesh, NodeAt(mesh, b.x, b.y), NodeAt(mesh, d.x, d.y)));

  // A rim edge does not turn; its face leaves the list.
  mesh.Enqueue(first);
  TMeshHalfEdge* rim = first->corners[0];
  while (rim->Twin()->face)
    rim = rim->NextInFace();
  const TMeshNode* from = rim->Origin();
  mesh.FlipEdge(rim);
  EXPECT_EQ(rim->Origin(), from);
  EXPECT_TRUE(mesh.Active().empty());

  // An insertion removing a listed face takes it off first; the face
  // beyond b-d (its circle misses the point) stays listed.
  for (TMeshFace* face : mesh.Faces())
    mesh.Enqueue(face);
  const P2 p{2.5, 0.2};
  TMeshFace* stays = first->Corner(0)->x < 2 || first->Corner(1)->x < 2 || first->Corner(2)->x < 2 ? first : second;
  TMeshNode* out = nullptr;
  ASSERT_TRUE(mesh.InsertPoint({p.x, p.y, 0}, 1, out));
  EXPECT_EQ(mesh.CheckInvariants(), "");
  ASSERT_EQ(mesh.Active().size(), 1u);
  EXPECT_EQ(mesh.Active()[0], stays);
  EXPECT_EQ(stays->activeIndex, 0);
  EXPECT_EQ(mesh.Faces().size(), 4u);
}

// The front as refinement leaves it after an insertion or a flip: listed
// faces and states agree, every face carries the circle of its current
// corners, waiting faces have every neighbour and none accepted, and no
// accepted face has an unlisted unaccepted neighbour.
std::string FrontFault(const TGeoMesh2D& mesh)
{
  for (int i = 0; i < static_cast<int>(mesh.Active().size()); ++i)
    if (mesh.Active()[i]->activeIndex != i || mesh.Active()[i]->state != TMeshFace::kActive)
      return "active list slot " + std::to_string(i);
  for (const TMeshFace* f : mesh.Faces()) {
    const std::string at = "face " + std::to_string(f->index);
    if ((f->state == TMeshFace::kActive) != (f->activeIndex >= 0))
      return at + " listed against its state";
    if (f->state == TMeshFace::kNotAccepted)
      return at + " left unclassified";
    // Its circle from the corners, by the perpendicular bisectors.
    const TMeshNode *a = f->Corner(0), *b = f->Corner(1), *c = f->Corner(2);
    const double bx = b->x - a->x, by = b->y - a->y, cx = c->x - a->x, cy = c->y - a->y;
    const double d = 2 * (bx * cy - by * cx);
    const double ux = (cy * (bx * bx + by * by) - by * (cx * cx + cy * cy)) / d;
    const double uy = (bx * (cx * cx + cy * cy) - cx * (bx * bx + by * by)) / d;
    const double r = std::hypot(ux, uy);
    if (std::fabs(f->cx - (a->x + ux)) > 1e-9 * r || std::fabs(f->cy - (a->y + uy)) > 1e-9 * r ||
        std::fabs(f->radius - r) > 1e-9 * r)
      return at + " keeps an old circle";
    for (int i = 0; i < 3; ++i) {
      const TMeshFace* n = TGeoMesh2D::NeighbourFace(f, i);
      if (f->state == TMeshFace::kWaiting && (!n || n->state == TMeshFace::kAccepted))
        return at + " waits beside the rim or an accepted face";
      if (f->state == TMeshFace::kAccepted && n && n->state == TMeshFace::kWaiting)
        return at + " is accepted beside a waiting face";
    }
  }
  return "";
}

TEST(RefinementFront, InsertionsAndFlipsKeepTheFront)
{
  // Spacings 1 to 3 across the box, so that some faces are accepted and
  // some are not.
  TGeoMesh2D mesh;
  Bound(mesh, 0, 0, 10, 10);
  auto spacing = [](double x, double) { return 1 + 0.2 * x; };
  for (P2 p : RandomPoints(8, 40))
    Insert(mesh, p.x, p.y, spacing(p.x, p.y));
  for (int i = 0; i < 3; ++i)
    mesh.Nodes()[i]->spacing = 2;
  mesh.StartRefinement();
  ASSERT_TRUE(mesh.RefinementMode());
  ASSERT_EQ(FrontFault(mesh), "");
  int accepted = 0;
  for (P2 p : RandomPoints(9, 60)) {
    Insert(mesh, p.x, p.y, spacing(p.x, p.y));
    ASSERT_EQ(FrontFault(mesh), "") << "after " << p.x << ", " << p.y;
    ASSERT_EQ(EmptyCircleFault(mesh), "");
  }
  for (const TMeshFace* f : mesh.Faces())
    accepted += f->state == TMeshFace::kAccepted;
  // Both kinds are there, so the rules were exercised.
  EXPECT_GT(accepted, 0);
  EXPECT_FALSE(mesh.Active().empty());
}

} // namespace
