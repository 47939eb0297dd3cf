#include "sections/WEdgeMesh.h"
#include "tests/sections/SolidChecks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

double SignedArea(const TWEdgeSolid& s)
{
  double a = 0;
  for (int i = 0; i < s.GetFaceCount(); ++i) {
    const TFace* f = s.GetFace(i);
    const T3DPoint u = f->GetCornerPoint(1).Subtract(f->GetCornerPoint(0));
    const T3DPoint v = f->GetCornerPoint(2).Subtract(f->GetCornerPoint(0));
    a += u.CrossProduct(v).z / 2;
  }
  return a;
}

// Counterclockwise triangles covering the area, consistent rings, every
// edge between two triangles locally Delaunay unless it is constrained.
void ExpectDelaunayMesh(const TWEdgeSolid& s, double area, bool delaunay = true)
{
  ExpectConsistent(s, false);
  for (int i = 0; i < s.GetFaceCount(); ++i) {
    EXPECT_GT(s.GetFace(i)->ComputeNormal().z, 0) << "face " << i;
  }
  EXPECT_NEAR(SignedArea(s), area, 1e-9 * std::max(1.0, area));
  for (int i = 0; i < s.GetEdgeCount(); ++i) {
    const TEdge& h = s.GetWingedEdge(i)->first;
    const TEdge& t = s.GetWingedEdge(i)->second;
    if (!delaunay || !h.face || !t.face || (h.flags & TEdge::Feature))
      continue;
    const T3DPoint& c = h.next->EndPoint();
    const T3DPoint& d = t.next->EndPoint();
    EXPECT_FALSE(OppositeAnglesExceedPi(h.StartPoint(), h.EndPoint(), c, d)) << "edge " << i;
  }
}

int VertexAt(const TWEdgeSolid& s, double x, double y)
{
  for (int v = 0; v < s.GetVertexCount(); ++v)
    if (s.GetVertex(v)->point.x == x && s.GetVertex(v)->point.y == y)
      return v;
  return -1;
}

bool HasEdge(const TWEdgeSolid& s, T2DPoint a, T2DPoint b)
{
  const int va = VertexAt(s, a.x, a.y), vb = VertexAt(s, b.x, b.y);
  return va >= 0 && vb >= 0 && s.FindHalfEdge(va, vb) != nullptr;
}

// The triangle (0, 0), (4, 0), (0, 4) with (1, 1) inside: three triangles.
void ThreeTriangles(TWEdgeMesh& m)
{
  ASSERT_EQ(m.CreateFirstTriangle({0, 0, 0}, {4, 0, 0}, {0, 4, 0}), 1);
  TVertex* v = nullptr;
  ASSERT_EQ(m.InsertPoint({1, 1, 0}, &v), 1);
  ASSERT_EQ(m.GetFaceCount(), 3);
}

TEST(WEdgeMesh, Predicates)
{
  TWEdgeMesh m;
  ASSERT_EQ(m.CreateFirstTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), 1);
  const TEdge* h = m.FindHalfEdge(0, 1); // (0, 0) -> (1, 0)
  ASSERT_NE(h, nullptr);
  struct Side {
    double x, y;
    bool left, right;
    int onEdge;
  };
  for (const Side& c :
       {Side{0.5, 1, true, false, 0}, Side{0.5, -1, false, true, 0}, Side{2, 0, false, false, 0},
        Side{0.5, 5e-7, true, false, 1}, Side{0.5, -2e-6, false, true, 0}, Side{1 + 5e-7, 0, false, false, 1},
        Side{1.5, 0, false, false, 0}, Side{-1e-7, 3e-7, true, false, 1}}) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    EXPECT_EQ(TWEdgeMesh::IsLeftOfEdge(c.x, c.y, h), c.left);
    EXPECT_EQ(TWEdgeMesh::IsRightOfEdge(c.x, c.y, h), c.right);
    EXPECT_EQ(TWEdgeMesh::IsPointOnEdge(c.x, c.y, h), c.onEdge);
  }

  struct Circle {
    T3DPoint a, b, c, d;
    int inside;
  };
  for (const Circle& c : {Circle{{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 0}, 1},
                          Circle{{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -0.999, 0}, 1},
                          Circle{{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, 0},
                          Circle{{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {2, 0, 0}, 0},
                          // Clockwise corners turn the answer round.
                          Circle{{-1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}, 0}}) {
    EXPECT_EQ(TWEdgeMesh::InCircle(c.a, c.b, c.c, c.d), c.inside) << c.d.x << ", " << c.d.y;
  }

  struct Sweep {
    T2DPoint a, b, c;
    int between;
  };
  for (const Sweep& c : {Sweep{{1, 0}, {0, 1}, {1, 1}, 1}, Sweep{{1, 0}, {0, 1}, {-1, -1}, 0},
                         // From 90 degrees round to 0: three quarters of a turn.
                         Sweep{{0, 1}, {1, 0}, {-1, 0}, 1}, Sweep{{0, 1}, {1, 0}, {1, 1}, 0},
                         // The sweep's own ends are not inside it.
                         Sweep{{1, 0}, {0, 1}, {2, 0}, 0}, Sweep{{1, 0}, {0, 1}, {0, 3}, 0},
                         // Across the negative x-axis, where atan2 jumps.
                         Sweep{{-1, 1}, {-1, -1}, {-1, 0}, 1}, Sweep{{-1, 1}, {-1, -1}, {1, 0}, 0}}) {
    EXPECT_EQ(TWEdgeMesh::IsDirectionBetween(c.a, c.b, c.c), c.between)
        << "(" << c.c.x << ", " << c.c.y << ") between (" << c.a.x << ", " << c.a.y << ") and (" << c.b.x
        << ", " << c.b.y << ")";
  }
}

TEST(WEdgeMesh, SuperTriangleEnclosesTheRectangleWithRoomToSpare)
{
  // The rectangle of the outline P.
  TWEdgeMesh m;
  ASSERT_EQ(m.CreateSuperTriangle(T2DRect(0.5, 2.625, 7.25, 5.375)), 1);
  ASSERT_EQ(m.GetVertexCount(), 3);
  ASSERT_EQ(m.GetFaceCount(), 1);
  EXPECT_EQ(m.GetVertex(0)->point, T3DPoint(-6.25, 1.9375, 0));
  EXPECT_EQ(m.GetVertex(1)->point, T3DPoint(14, 1.9375, 0));
  EXPECT_EQ(m.GetVertex(2)->point, T3DPoint(3.875, 10.1875, 0));
  EXPECT_GT(m.GetFace(0)->ComputeNormal().z, 0);
  ASSERT_NE(m.GetStartEdge(), nullptr);
  EXPECT_EQ(m.GetStartEdge()->face, m.GetFace(0));
}

struct InsertCase {
  const char* name;
  T3DPoint p;
  int result;
  int outVertex; // -1: null, -2: the new vertex
  int faces;
  std::vector<std::pair<T2DPoint, T2DPoint>> edges, noEdges;
};

class InsertPoints : public ::testing::TestWithParam<InsertCase> {};

TEST_P(InsertPoints, ReplaceTheTrianglesTheyFallInto)
{
  const InsertCase& c = GetParam();
  TWEdgeMesh m;
  ThreeTriangles(m);
  const int vertices = m.GetVertexCount();
  TVertex* out = reinterpret_cast<TVertex*>(&m); // must be overwritten
  EXPECT_EQ(m.InsertPoint(c.p, &out), c.result);
  if (c.outVertex == -1) {
    EXPECT_EQ(out, nullptr);
  } else if (c.outVertex == -2) {
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->point, c.p);
    EXPECT_EQ(out->index, vertices);
  } else {
    EXPECT_EQ(out, m.GetVertex(c.outVertex));
  }
  EXPECT_EQ(m.GetVertexCount(), vertices + (c.result == 1));
  EXPECT_EQ(m.GetFaceCount(), c.faces);
  for (const auto& [a, b] : c.edges) {
    EXPECT_TRUE(HasEdge(m, a, b)) << a.x << ", " << a.y << " - " << b.x << ", " << b.y;
  }
  for (const auto& [a, b] : c.noEdges) {
    EXPECT_FALSE(HasEdge(m, a, b)) << a.x << ", " << a.y << " - " << b.x << ", " << b.y;
  }
  ExpectDelaunayMesh(m, 8);
}

INSTANTIATE_TEST_SUITE_P(
    WEdgeMesh, InsertPoints,
    ::testing::Values(
        InsertCase{"onAVertex", {1, 1, 0}, 0, 3, 3, {}, {}},
        InsertCase{"onACorner", {4, 0, 0}, 0, 1, 3, {}, {}},
        // Within 1e-6 of the edge (0, 0)-(1, 1): that edge goes, and both
        // triangles beside it make four.
        InsertCase{"onAnEdge",
                   {0.5, 0.5, 0},
                   1,
                   -2,
                   5,
                   {{{0, 0}, {0.5, 0.5}}, {{0.5, 0.5}, {1, 1}}},
                   {{{0, 0}, {1, 1}}}},
        InsertCase{
            "nearAnEdge", {0.5, 0.5 + 5e-7, 0}, 1, -2, 5, {{{0, 0}, {0.5, 0.5 + 5e-7}}}, {{{0, 0}, {1, 1}}}},
        InsertCase{"insideATriangle", {0.5, 0.25, 0}, 1, -2, 5, {{{0, 0}, {1, 1}}}, {}},
        InsertCase{"outside", {5, 5, 0}, 0, -1, 3, {}, {}},
        InsertCase{"onTheRimWithNothingBeyond", {2, 0, 0}, 0, -1, 3, {}, {}},
        InsertCase{"notFinite", {NAN, 0, 0}, 0, -1, 3, {}, {}}),
    [](const testing::TestParamInfo<InsertCase>& info) { return info.param.name; });

TEST(WEdgeMesh, InsertedPointsKeepTheMeshDelaunay)
{
  TWEdgeMesh m;
  ASSERT_EQ(m.CreateSuperTriangle(T2DRect(0, 0, 1, 1)), 1);
  const double superArea = SignedArea(m);
  std::uint32_t state = 12345;
  auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / double(1 << 24);
  };
  for (int i = 0; i < 300; ++i) {
    TVertex* v = nullptr;
    ASSERT_EQ(m.InsertPoint({next(), next(), 0}, &v), 1) << "point " << i;
  }
  // A grid: many points on one line and on one circle.
  for (int i = 0; i <= 6; ++i)
    for (int j = 0; j <= 6; ++j) {
      TVertex* v = nullptr;
      m.InsertPoint({i / 6.0, j / 6.0, 0}, &v);
      ASSERT_NE(v, nullptr);
    }
  EXPECT_EQ(m.GetVertexCount(), 3 + 300 + 49);
  EXPECT_EQ(m.GetFaceCount(), 2 * (m.GetVertexCount() - 3) + 1);
  ExpectDelaunayMesh(m, superArea);
}

// The square (0, 0), (1, 0), (1, 1), (0, 1) cut along (0, 0)-(1, 1).
void Square(TWEdgeMesh& m)
{
  ASSERT_EQ(m.CreateFirstTriangle({0, 0, 0}, {1, 0, 0}, {1, 1, 0}), 1);
  const T3DPoint second[3] = {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  ASSERT_EQ(m.AddFaceFromPoints(m.NewFace(), second, 3), 1);
}

TEST(WEdgeMesh, FlipTurnsTheDiagonalInPlace)
{
  TWEdgeMesh m;
  Square(m);
  TEdge* h = m.FindHalfEdge(0, 2);
  ASSERT_NE(h, nullptr);
  h->record->SetFlag(TEdge::Feature);
  TWingedEdge* record = h->record;
  TFace* own = h->face;
  TFace* other = h->Twin()->face;
  ASSERT_TRUE(m.IsFlippable(h));
  m.FlipEdge(h);
  ExpectConsistent(m, false);
  EXPECT_EQ(m.GetEdgeCount(), 5);
  // The same record and faces: h now runs between the corners that were
  // opposite it, from its twin's (1, 0) to its own (0, 1).
  EXPECT_EQ(h->record, record);
  EXPECT_EQ(h->StartPoint(), T3DPoint(1, 0, 0));
  EXPECT_EQ(h->EndPoint(), T3DPoint(0, 1, 0));
  EXPECT_EQ(h->face, own);
  EXPECT_EQ(h->Twin()->face, other);
  EXPECT_FALSE(h->flags & TEdge::Feature) << "a new diagonal is no constraint";
  EXPECT_EQ(m.FindHalfEdge(0, 2), nullptr);
  for (int i = 0; i < 2; ++i) {
    EXPECT_GT(m.GetFace(i)->ComputeNormal().z, 0);
  }
  EXPECT_NEAR(SignedArea(m), 1, 1e-15);
  // Flipping twice gives the first diagonal back.
  m.FlipEdge(h);
  ExpectConsistent(m, false);
  EXPECT_NE(m.FindHalfEdge(0, 2), nullptr);
}

TEST(WEdgeMesh, OnlyStrictlyConvexQuadrilateralsFlip)
{
  struct Quad {
    T3DPoint x; // the corner opposite (0, 0)-(2, 0) below it; (1, 1) above
    bool flippable;
  };
  for (const Quad& c : {Quad{{1, -0.1, 0}, true}, Quad{{3, -0.1, 0}, false}, Quad{{-1, -0.1, 0}, false},
                        // (1, 1), (2, 0) and (3, -1) on one line.
                        Quad{{3, -1, 0}, false}}) {
    TWEdgeMesh m;
    ASSERT_EQ(m.CreateFirstTriangle({0, 0, 0}, {2, 0, 0}, {1, 1, 0}), 1);
    const T3DPoint below[3] = {{2, 0, 0}, {0, 0, 0}, c.x};
    ASSERT_EQ(m.AddFaceFromPoints(m.NewFace(), below, 3), 1);
    EXPECT_EQ(m.IsFlippable(m.FindHalfEdge(0, 1)), c.flippable) << c.x.x << ", " << c.x.y;
  }
}

// Points both sides of (0, 0)-(4, 0) close to it, so that the plain
// triangulation crosses that side of the loop (0, 0), (4, 0), (2, 3).
void CrossedSide(TWEdgeMesh& m, SMeshLoop& loop, std::vector<T2DPoint> extra)
{
  ASSERT_EQ(m.CreateSuperTriangle(T2DRect(-1, -1, 5, 3)), 1);
  for (const T2DPoint& p : extra) {
    TVertex* v = nullptr;
    ASSERT_EQ(m.InsertPoint({p.x, p.y, 0}, &v), 1);
  }
  loop.SetPoints({{0, 0}, {4, 0}, {2, 3}});
  loop.closed = 1;
  ASSERT_EQ(loop.InsertVertices(m), 1);
  ASSERT_EQ(loop.points.size(), 3u);
  ASSERT_FALSE(HasEdge(m, {0, 0}, {4, 0}));
}

TEST(WEdgeMesh, MissingSidesAreRecoveredByHalvingOrByFlips)
{
  struct Case {
    int flip;
    int result;
    std::size_t loopPoints; // at least, when halving
  };
  for (const Case& c : {Case{0, 1, 4}, Case{1, 0, 3}}) {
    SCOPED_TRACE(c.flip ? "flips" : "halving");
    TWEdgeMesh m;
    SMeshLoop loop;
    CrossedSide(m, loop, {{1.5, 0.3}, {2.5, -0.3}, {2, -0.5}, {1.8, 0.2}});
    const double area = SignedArea(m);
    const int vertices = m.GetVertexCount();
    EXPECT_EQ(m.RecoverSegments(loop, c.flip), c.result);
    if (c.flip) {
      EXPECT_EQ(loop.points.size(), c.loopPoints);
    } else {
      EXPECT_GE(loop.points.size(), c.loopPoints);
    }
    EXPECT_EQ(m.GetVertexCount(), vertices + static_cast<int>(loop.points.size() - 3));
    // The midpoints lie on the side, in order.
    for (std::size_t i = 1; i < loop.points.size(); ++i)
      if (i + 1 < loop.points.size()) {
        EXPECT_EQ(loop.points[i].y, 0);
        EXPECT_GT(loop.points[i].x, loop.points[i - 1].x);
      }
    for (std::size_t i = 0; i < loop.points.size(); ++i) {
      const TEdge* e =
          m.FindHalfEdge(loop.vertices[i]->index, loop.vertices[(i + 1) % loop.points.size()]->index);
      ASSERT_NE(e, nullptr) << "side " << i;
      EXPECT_TRUE(e->flags & TEdge::Feature);
      EXPECT_TRUE(e->Twin()->flags & TEdge::Feature);
    }
    // Nothing left to do: a second pass adds nothing.
    EXPECT_EQ(m.RecoverSegments(loop, c.flip), 0);
    // Flips make room for the side and nothing more.
    ExpectDelaunayMesh(m, area, !c.flip);
  }
}

TEST(WEdgeMesh, ASideThroughAVertexCannotBeFlippedIn)
{
  TWEdgeMesh m;
  SMeshLoop loop;
  CrossedSide(m, loop, {{1, 0.3}, {1, -0.3}, {3, 0}});
  const int vertices = m.GetVertexCount();
  EXPECT_EQ(m.RecoverSegments(loop, 1), -1);
  EXPECT_EQ(m.GetVertexCount(), vertices);
  ExpectConsistent(m, false);
  // Halving meets (3, 0), a vertex of no loop.
  EXPECT_EQ(m.RecoverSegments(loop, 0), -1);
  ExpectConsistent(m, false);
}

TEST(WEdgeMesh, CarvingLeavesTheRegionInsideItsLoops)
{
  // Square 3 x 3 with a clockwise 1 x 1 hole.
  TWEdgeMesh m;
  ASSERT_EQ(m.CreateSuperTriangle(T2DRect(0, 0, 3, 3)), 1);
  SMeshLoop loops[2];
  loops[0].SetPoints({{0, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 0}});
  loops[1].SetPoints({{1, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 1}});
  for (SMeshLoop& loop : loops) {
    EXPECT_EQ(loop.closed, 1);
    ASSERT_EQ(loop.InsertVertices(m), 1);
    EXPECT_EQ(loop.points.size(), 4u) << "the repeated closing point leaves the loop";
  }
  for (SMeshLoop& loop : loops)
    ASSERT_GE(m.RecoverSegments(loop, 0), 0);
  m.RemoveSuperTriangle();
  EXPECT_EQ(m.GetVertexCount(), 8);
  for (const SMeshLoop& loop : loops)
    EXPECT_EQ(m.RemoveOutside(loop), 1);
  EXPECT_EQ(m.GetFaceCount(), 8);
  ExpectDelaunayMesh(m, 8);
  for (int v = 0; v < m.GetVertexCount(); ++v) {
    EXPECT_EQ(m.GetVertex(v)->flags, 1);
  }
  EXPECT_EQ(m.Locate(1.5, 1.5), nullptr) << "the hole holds no triangle";
  EXPECT_NE(m.Locate(0.5, 1.5), nullptr);
}

TEST(WEdgeMesh, SuperTriangleRemovalNeedsThreeVertices)
{
  TWEdgeMesh m;
  m.FindOrAddVertex({0, 0, 0}, 0);
  m.FindOrAddVertex({1, 0, 0}, 0);
  EXPECT_THROW(m.RemoveSuperTriangle(), std::invalid_argument);
  EXPECT_EQ(m.GetVertexCount(), 2);
}

TEST(WEdgeMesh, SavedPointsComeBackOnlyToTheSameVertices)
{
  TWEdgeMesh m;
  ThreeTriangles(m);
  ASSERT_EQ(m.CollectVertexPoints(), 1);
  for (int v = 0; v < m.GetVertexCount(); ++v)
    m.GetVertex(v)->point.z = 5;
  EXPECT_EQ(m.SetVertexPoints(), 1);
  for (int v = 0; v < m.GetVertexCount(); ++v) {
    EXPECT_EQ(m.GetVertex(v)->point.z, 0);
  }
  EXPECT_EQ(m.SetVertexPoints(), 0) << "the copy is used up";

  ASSERT_EQ(m.CollectVertexPoints(), 1);
  m.GetVertex(0)->point.z = 5;
  TVertex* v = nullptr;
  ASSERT_EQ(m.InsertPoint({0.5, 0.25, 0}, &v), 1);
  EXPECT_EQ(m.SetVertexPoints(), 0);
  EXPECT_EQ(m.GetVertex(0)->point.z, 5) << "nothing written back";
}

TEST(WEdgeMesh, LoopRecords)
{
  struct Case {
    std::vector<T2DPoint> points;
    int closed;
  };
  for (const Case& c : {Case{{{0, 0}, {1, 0}, {0, 1}, {0, 0}}, 1}, Case{{{0, 0}, {1, 0}, {0, 1}}, 0},
                        Case{{{2, 2}}, 0}, Case{{}, 0}}) {
    SMeshLoop loop;
    loop.SetPoints(c.points);
    EXPECT_EQ(loop.closed, c.closed) << c.points.size() << " points";
    ASSERT_EQ(loop.points.size(), c.points.size());
    const T2DRect r = loop.GetBoundingRect();
    if (c.points.empty()) {
      EXPECT_TRUE(r.IsEmpty());
    } else {
      EXPECT_EQ(r.x1, c.points.size() > 1 ? 0 : 2);
      EXPECT_EQ(r.y2, c.points.size() > 1 ? 1 : 2);
    }
  }
  // Points outside the mesh leave the loop.
  TWEdgeMesh m;
  ThreeTriangles(m);
  SMeshLoop loop;
  loop.SetPoints({{0.5, 0.2}, {9, 9}, {2, 0.5}});
  ASSERT_EQ(loop.InsertVertices(m), 1);
  ASSERT_EQ(loop.points.size(), 2u);
  EXPECT_EQ(loop.points[1], T3DPoint(2, 0.5, 0));
  EXPECT_EQ(loop.vertices[1]->point, loop.points[1]);
  loop.InsertAt(1, {1, 0.3, 0}, loop.vertices[0]);
  EXPECT_EQ(loop.points.size(), 3u);
  EXPECT_EQ(loop.vertices.size(), 3u);
  EXPECT_EQ(loop.halvings.size(), 3u);
}

struct LoopPrismCase {
  const char* name;
  std::vector<std::vector<T2DPoint>> loops;
  double height;
  int segments, refine;
  int vertices, edges, faces; // edges -1: watertight, not a closed manifold
  double volume;
  int features; // -1: not counted
};

class LoopPrisms : public ::testing::TestWithParam<LoopPrismCase> {};

// The mesh keeps its loops and extrudes itself: the same prisms as from
// polygons (divergence-theorem volumes), but every corner gets its seam.
TEST_P(LoopPrisms, MeshExtrudedAlongItsOwnLoops)
{
  const LoopPrismCase& c = GetParam();
  std::vector<SMeshLoop> loops(c.loops.size());
  for (std::size_t i = 0; i < loops.size(); ++i)
    loops[i].SetPoints(c.loops[i]);
  TWEdgeMesh m;
  ASSERT_EQ(m.TriangulateLoops(loops), 1);
  ASSERT_EQ(m.ExtrudeLoops(loops.data(), static_cast<int>(loops.size()), c.height, c.segments, c.refine), &m);
  EXPECT_EQ(m.GetVertexCount(), c.vertices);
  EXPECT_EQ(m.GetFaceCount(), c.faces);
  if (c.edges >= 0) {
    ExpectConsistent(m, true);
    EXPECT_EQ(m.GetEdgeCount(), c.edges);
  }
  EXPECT_NEAR(Volume(m), c.volume, 1e-9);
  if (c.features >= 0) {
    int features = 0;
    for (int i = 0; i < m.GetEdgeCount(); ++i)
      features += (m.GetWingedEdge(i)->first.flags & TEdge::Feature) != 0;
    EXPECT_EQ(features, c.features);
  }
  for (int i = 0; i < m.GetFaceCount(); ++i) {
    const TFace* f = m.GetFace(i);
    const double z = f->GetCornerPoint(0).z;
    if (z == f->GetCornerPoint(1).z && z == f->GetCornerPoint(2).z) {
      EXPECT_GT(f->ComputeNormal().z * (z == 0 ? -1 : 1), 0) << "caps face outwards, face " << i;
    }
  }
  // The loops still name vertices of the solid, on the bottom cap.
  for (const SMeshLoop& loop : loops)
    for (std::size_t i = 0; i < loop.points.size(); ++i) {
      ASSERT_EQ(m.GetVertex(loop.vertices[i]->index), loop.vertices[i]);
      EXPECT_EQ(loop.vertices[i]->point, loop.points[i]);
    }
}

const std::vector<T2DPoint> kOutlineP = {{1.25, 5.375},  {1.625, 4.75}, {2.1875, 4.0625}, {0.5, 3.75},
                                         {3.875, 2.625}, {5.5, 3.375},  {7.25, 3.0625},   {1.25, 5.375}};
const std::vector<T2DPoint> kUnitSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};

INSTANTIATE_TEST_SUITE_P(WEdgeMesh, LoopPrisms,
                         ::testing::Values(
                             // Rims of both caps (8 sides each, the midpoint of the closing side
                             // among them) and all 8 vertical edges.
                             LoopPrismCase{"outlineP", {kOutlineP}, 2, 1, 0, 16, 42, 28, 12.5234375, 24},
                             LoopPrismCase{"unitSquare", {kUnitSquare}, 1, 1, 0, 8, 18, 12, 1, 12},
                             LoopPrismCase{"unitSquareRefined", {kUnitSquare}, 1, 4, 1, 72, -1, 132, 1, -1},
                             LoopPrismCase{"hollowSquare",
                                           {{{0, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 0}},
                                            {{1, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 1}}},
                                           2,
                                           1,
                                           0,
                                           16,
                                           48,
                                           32,
                                           16,
                                           24},
                             LoopPrismCase{"twoStoreys", {kUnitSquare}, 3, 3, 0, 16, 42, 28, 3, 20}),
                         [](const testing::TestParamInfo<LoopPrismCase>& info) { return info.param.name; });

TEST(WEdgeMesh, LoopsOfNothingExtrudeNothing)
{
  TWEdgeMesh m;
  SMeshLoop loop;
  loop.SetPoints(kUnitSquare);
  EXPECT_EQ(m.ExtrudeLoops(&loop, 1, 1, 1, 0), nullptr);
  EXPECT_EQ(m.GetFaceCount(), 0);
  std::vector<SMeshLoop> none;
  EXPECT_EQ(m.TriangulateLoops(none), 0);
  // An open loop cannot be carved.
  std::vector<SMeshLoop> open(1);
  open[0].SetPoints({{0, 0}, {1, 0}, {1, 1}});
  EXPECT_EQ(m.TriangulateLoops(open), 0);
  EXPECT_EQ(m.GetVertexCount(), 0);
}

} // namespace

TEST(WEdgeMesh, LoopsRunningBackOverThemselvesFailAtOnce)
{
  // Outlines read from damaged section files. Halving cannot make a side
  // that runs back along another an edge; each pass used to get a fresh
  // budget, and such outlines grew to thousands of midpoints.
  const struct {
    const char* name;
    std::vector<T2DPoint> points;
  } cases[] = {
      {"tee whose flange has no depth",
       {{-0.25, 0.2}, {-0.1, 0.2}, {-0.1, -0.2}, {0.1, -0.2}, {0.1, 0.2}, {0.25, 0.2}, {-0.25, 0.2}}},
      {"web whose top runs out and back",
       {{-0.0043, -0.25},
        {0.0043, -0.25},
        {0.0043, 0.25},
        {0.3957, 0.25},
        {-0.0043, 0.25},
        {-0.0043, -0.25}}},
  };
  for (const auto& c : cases) {
    TWEdgeMesh m;
    std::vector<SMeshLoop> loops(1);
    loops[0].SetPoints(c.points);
    EXPECT_EQ(m.TriangulateLoops(loops), 0) << c.name;
    EXPECT_LE(loops[0].points.size(), 4 * c.points.size()) << c.name;
  }
}
