/*
 * Checks TRgnSurface, a planar graph whose edges each consist of two opposite half-edges and whose
 * loops list the half-edges along a polygon. Surfaces are built from polygons or through
 * GetOrAddVertex and GetOrAddEdge, then split or reduced, and ExpectValid walks the result to
 * confirm that the links still agree. An edit has to keep three things in step: the ring of
 * half-edges around each vertex, the loop lists, and the index that each vertex and edge holds of
 * its own position.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/RgnSurface.h"
#include "tests/foundation/PolygonShapes.h"

namespace {

// The ring of v through next, as end points.
std::vector<T2DPoint> Ring(const TRgnVertex* v)
{
  std::vector<T2DPoint> ends;
  const TRgnEdge* e = v->ring;
  // A vertex without edges has a null ring and gives an empty list. The bound of 100 ends the walk
  // when broken links never lead back to the start, so a fault shows as a failed comparison and
  // not as a hang.
  for (int k = 0; e && k < 100; ++k) {
    ends.push_back(e->EndVertex()->Point());
    e = e->next;
    if (e == v->ring)
      break;
  }
  return ends;
}

// Rings closed through next and prev, sorted counterclockwise, every
// half-edge in its start's ring; indices equal positions.
void ExpectValid(const TRgnSurface& s)
{
  // Counts the half-edges reached through the rings. Each edge has one half in the ring of either
  // end, so a total other than twice the edge count means that a half is missing or linked twice.
  int halves = 0;
  for (int i = 0; i < s.GetVertexCount(); ++i) {
    const TRgnVertex* v = s.GetVertex(i);
    EXPECT_EQ(v->index, i);
    const TRgnEdge* e = v->ring;
    double turned = 0;
    for (int k = 0; e && k < 100; ++k) {
      ++halves;
      EXPECT_EQ(e->vertex, v);
      EXPECT_EQ(e->next->prev, e);
      const T2DPoint a = e->EndVertex()->Point() - v->Point();
      const T2DPoint b = e->next->EndVertex()->Point() - v->Point();
      // The angle from this half-edge counterclockwise to the next. atan2 jumps at 180 degrees, so
      // a difference of zero or less is raised by a full turn: from 90 to 0 degrees gives -90,
      // which becomes 270.
      double turn = std::atan2(b.y, b.x) - std::atan2(a.y, a.x);
      if (turn <= 0)
        turn += 2 * M_PI;
      turned += e->next == e ? 2 * M_PI : turn;
      e = e->next;
      if (e == v->ring)
        break;
    }
    if (v->ring) {
      // Checking the neighbours alone would not reveal a wrong order, but the sum does. Directions
      // ordered 0, 180, 90, 270 turn by 180 + 270 + 180 + 90 = 720 degrees, two rounds instead of
      // one.
      EXPECT_NEAR(turned, 2 * M_PI, 1e-9) << "vertex " << i << " turns once round";
    }
  }
  EXPECT_EQ(halves, 2 * s.GetEdgeCount());
  for (int i = 0; i < s.GetEdgeCount(); ++i)
    EXPECT_EQ(s.GetEdge(i)->index, i);
}

// Boundary of the face on the left of h, as points.
std::vector<T2DPoint> Face(const TRgnEdge* h)
{
  std::vector<T2DPoint> points;
  const TRgnEdge* e = h;
  for (int k = 0; k < 100; ++k) {
    points.push_back(e->vertex->Point());
    e = e->FaceSuccessor();
    if (e == h)
      break;
  }
  return points;
}

// The same cycle of points, started at the origin.
std::vector<T2DPoint> FromOrigin(std::vector<T2DPoint> points)
{
  // Loops may start at a different side after an edit, so both lists are turned to a common start
  // before they are compared. Without an origin in the list, find returns end and rotate leaves
  // the order as it is.
  auto at = std::find(points.begin(), points.end(), T2DPoint(0, 0));
  std::rotate(points.begin(), at, points.end());
  return points;
}

// The loop areas are signed and stand in the order of the polygons; a clockwise polygon has a
// negative area.
struct BuildCase {
  const char* name;
  std::vector<std::vector<T2DPoint>> polygons;
  int vertices, edges;
  std::vector<double> loopAreas;
  int bothHalvesMarked; // edges whose two halves run along a polygon
};

class SurfaceFromPolygons : public ::testing::TestWithParam<BuildCase> {};

TEST_P(SurfaceFromPolygons, MergesPointsAndSharedSides)
{
  const BuildCase& c = GetParam();
  TPolygonArray polygons;
  for (const auto& points : c.polygons) {
    auto p = std::make_unique<TPolygon2D>();
    p->Items() = points;
    polygons.push_back(std::move(p));
  }
  TRgnSurface s(polygons, 1);
  ExpectValid(s);
  EXPECT_EQ(s.GetVertexCount(), c.vertices);
  EXPECT_EQ(s.GetEdgeCount(), c.edges);
  ASSERT_EQ(s.GetLoopCount(), static_cast<int>(c.loopAreas.size()));
  for (int i = 0; i < s.GetLoopCount(); ++i) {
    EXPECT_NEAR(s.GetLoop(i)->GetArea(), c.loopAreas[i], 1e-12) << "loop " << i;
    for (const TRgnEdge* h : s.GetLoop(i)->edges) {
      EXPECT_EQ(h->loop, s.GetLoop(i));
      EXPECT_TRUE(h->flags & TRgnEdge::PolygonSide);
    }
  }
  // The three-way AND keeps the PolygonSide bit only when both halves carry it, so this counts the
  // edges that have a polygon running along each direction.
  int both = 0;
  for (int i = 0; i < s.GetEdgeCount(); ++i)
    both += (s.GetEdge(i)->first.flags & s.GetEdge(i)->second.flags & TRgnEdge::PolygonSide) != 0;
  EXPECT_EQ(both, c.bothHalvesMarked);
}

// Two squares sharing a side have 4 + 4 - 2 = 6 vertices and 4 + 4 - 1 = 7 edges. Points 1e-7
// apart merge and points 2e-7 apart do not. A merged corner takes the position of the earlier
// vertex, which is why the second square's area is 1 again to within 1e-12, while the unmerged one
// keeps 1 - 2e-7.
INSTANTIATE_TEST_SUITE_P(
    RgnSurface, SurfaceFromPolygons,
    ::testing::Values(
        BuildCase{"unitSquare", {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, 4, 4, {1}, 0},
        BuildCase{"clockwise", {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}}, 4, 4, {-1}, 0},
        BuildCase{"repeatedClosingPoint", {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}}, 4, 4, {1}, 0},
        BuildCase{"repeatedPointInside", {{{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}}}, 4, 4, {1}, 0},
        // Two squares side by side: the side x = 1 is one edge,
        // run upwards by one and downwards by the other.
        BuildCase{"sharedSide",
                  {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{1, 0}, {2, 0}, {2, 1}, {1, 1}}},
                  6,
                  7,
                  {1, 1},
                  1},
        BuildCase{"pointsWithinTheTolerance",
                  {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{1 + 1e-7, 0}, {2, 0}, {2, 1}, {1, 1 - 1e-7}}},
                  6,
                  7,
                  {1, 1},
                  1},
        BuildCase{"pointsBeyondTheTolerance",
                  {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{1 + 2e-7, 0}, {2, 0}, {2, 1}, {1 + 2e-7, 1}}},
                  8,
                  8,
                  {1, 1 - 2e-7},
                  0}),
    [](const testing::TestParamInfo<BuildCase>& info) { return info.param.name; });

// The tolerance is a global that vertex lookups read, so a scope that failed to restore it would
// change later surfaces as well. The same point at a distance of 5e-4 is found inside the scope
// and not found after it.
TEST(RgnSurface, ToleranceScopePutsTheOldValueBack)
{
  const double before = RegionVertexTolerance;
  {
    TRegionToleranceScope scope(1e-3);
    EXPECT_EQ(RegionVertexTolerance, 1e-3);
    TRgnSurface s;
    s.GetOrAddVertex({0, 0}, 1);
    EXPECT_EQ(s.FindVertex({5e-4, 0}), 0);
  }
  EXPECT_EQ(RegionVertexTolerance, before);
  TRgnSurface s;
  s.GetOrAddVertex({0, 0}, 1);
  EXPECT_EQ(s.FindVertex({5e-4, 0}), -1);
  EXPECT_NE(s.GetOrAddVertex({0, 0}, 0), s.GetVertex(0)) << "no reuse: a new vertex";
}

TEST(RgnSurface, RingsRunCounterclockwise)
{
  TRgnSurface s;
  TRgnVertex* o = s.GetOrAddVertex({0, 0}, 1);
  // Added out of order: 180, 0, 270, 90 degrees.
  for (const T2DPoint& p : {T2DPoint{-1, 0}, T2DPoint{1, 0}, T2DPoint{0, -1}, T2DPoint{0, 1}})
    ASSERT_NE(s.GetOrAddEdge(o, s.GetOrAddVertex(p, 1)), nullptr);
  // The same edge again, from either end, is found, not made.
  EXPECT_EQ(s.GetOrAddEdge(o, s.GetVertex(2)), &s.GetEdge(1)->first);
  EXPECT_EQ(s.GetOrAddEdge(s.GetVertex(2), o), &s.GetEdge(1)->second);
  EXPECT_EQ(s.GetEdgeCount(), 4);
  TRgnEdge* east = &s.GetEdge(1)->first;
  // The ring pointer may rest on any half-edge of the vertex. Setting it to east gives the walk a
  // known start.
  o->ring = east;
  EXPECT_EQ(Ring(o), (std::vector<T2DPoint>{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}));
  // 45 degrees goes between 0 and 90.
  ASSERT_NE(s.GetOrAddEdge(o, s.GetOrAddVertex({2, 2}, 1)), nullptr);
  EXPECT_EQ(Ring(o), (std::vector<T2DPoint>{{1, 0}, {2, 2}, {0, 1}, {-1, 0}, {0, -1}}));
  ExpectValid(s);

  // The side mark comes from the clockwise neighbour.
  east->flags |= TRgnEdge::PolygonSide;
  TRgnEdge* diagonal = east->next;
  TRgnEdge::InheritSideMark(diagonal);
  EXPECT_TRUE(diagonal->flags & TRgnEdge::PolygonSide);
  TRgnEdge* north = diagonal->next;
  north->flags &= static_cast<unsigned char>(~TRgnEdge::PolygonSide);
  diagonal->flags &= static_cast<unsigned char>(~TRgnEdge::PolygonSide);
  // East still carries the mark, but the diagonal between them no longer does. Inheriting looks
  // one step clockwise and no further, so north stays unmarked.
  TRgnEdge::InheritSideMark(north);
  EXPECT_FALSE(north->flags & TRgnEdge::PolygonSide);

  // Removing an edge closes its rings and keeps the list's indices.
  ASSERT_EQ(s.RemoveEdge(s.GetEdge(0)), 1);
  EXPECT_EQ(s.GetEdgeCount(), 4);
  EXPECT_EQ(s.GetVertex(1)->ring, nullptr) << "(-1, 0) has no edge left";
  ExpectValid(s);
}

TEST(RgnSurface, NonFiniteEdgesAreRefused)
{
  TRgnSurface s;
  TRgnVertex* o = s.GetOrAddVertex({0, 0}, 1);
  ASSERT_NE(s.GetOrAddEdge(o, s.GetOrAddVertex({1, 0}, 1)), nullptr);
  ASSERT_NE(s.GetOrAddEdge(o, s.GetOrAddVertex({0, 1}, 1)), nullptr);
  // A direction with NaN has no place in an order by angle. The edge must be refused before it is
  // linked, or the ring of the origin would be spoiled for its two good edges as well.
  EXPECT_EQ(s.GetOrAddEdge(o, s.GetOrAddVertex({NAN, 1}, 0)), nullptr);
  EXPECT_EQ(s.GetEdgeCount(), 2);
  EXPECT_EQ(Ring(o).size(), 2u);
  ExpectValid(s);
}

struct SplitCase {
  const char* name;
  bool keepRecord; // InsertVertexOnEdge, else GetVertexOnEdge
  T2DPoint at;
  int vertices, edges;
  std::vector<T2DPoint> loop; // the square's loop after the split
  bool added;
};

class Splits : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Splits, SplitTheBottomSideOfTheSquare)
{
  const SplitCase& c = GetParam();
  TRgnSurface s(MakeSet(MakeRect(0, 0, 2, 2)), 1);
  TRgnWingedEdge* bottom = s.GetEdge(0);
  ASSERT_EQ(bottom->first.vertex->Point(), T2DPoint(0, 0));
  // Starts as a non-null pointer so that a null afterwards proves the call wrote to it.
  // GetVertexOnEdge reads the edge to split from this variable and then clears it.
  TRgnWingedEdge* added = bottom;
  TRgnVertex* v;
  if (c.keepRecord) {
    v = s.InsertVertexOnEdge(&bottom->first, c.at, &added);
  } else {
    v = s.GetVertexOnEdge(c.at, &added);
    EXPECT_EQ(added, nullptr);
  }
  ASSERT_NE(v, nullptr);
  EXPECT_LT((v->Point() - c.at).Length(), 1e-6);
  ExpectValid(s);
  EXPECT_EQ(s.GetVertexCount(), c.vertices);
  EXPECT_EQ(s.GetEdgeCount(), c.edges);
  if (c.keepRecord) {
    EXPECT_EQ(added != nullptr, c.added);
  }
  const TRgnLoop* loop = s.GetLoop(0);
  std::vector<T2DPoint> points;
  for (const TRgnEdge* h : loop->edges) {
    points.push_back(h->vertex->Point());
    EXPECT_EQ(h->loop, loop);
    EXPECT_TRUE(h->flags & TRgnEdge::PolygonSide);
  }
  EXPECT_EQ(FromOrigin(points), c.loop);
  for (std::size_t i = 0; i < loop->edges.size(); ++i) {
    // Each side must end at the vertex where the next one starts; the modulo joins the last side
    // to the first.
    EXPECT_EQ(loop->edges[i]->EndVertex(), loop->edges[(i + 1) % loop->edges.size()]->vertex);
  }
  EXPECT_NEAR(loop->GetArea(), 4, 1e-12);
  // The square is still one face inside, traced from its first side.
  EXPECT_EQ(FromOrigin(Face(loop->edges[0])), c.loop);
}

// A split in the middle adds one vertex and one edge, making five of each. A point 1e-8 from a
// corner gives back that corner, so the counts stay at four and no added edge is reported.
INSTANTIATE_TEST_SUITE_P(
    RgnSurface, Splits,
    ::testing::Values(
        SplitCase{"keepingTheEdge", true, {1, 0}, 5, 5, {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}, true},
        SplitCase{"replacingTheEdge", false, {1, 0}, 5, 5, {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}, false},
        SplitCase{"keepingAtAnEnd", true, {2, 1e-8}, 4, 4, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, false},
        SplitCase{"replacingAtAnEnd", false, {1e-8, 0}, 4, 4, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, false}),
    [](const testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

// Both halves of the shared side belong to a loop, which is how the side is found. Splitting it
// has to replace one entry by two in either loop, in opposite directions, so each grows from 4 to
// 5 sides and keeps its area.
TEST(RgnSurface, SplittingASharedSideFeedsBothLoops)
{
  TRgnSurface s(MakeSet(MakeRect(0, 0, 1, 1), MakeRect(1, 0, 2, 1)), 1);
  TRgnWingedEdge* shared = nullptr;
  for (int i = 0; i < s.GetEdgeCount(); ++i)
    if (s.GetEdge(i)->first.loop && s.GetEdge(i)->second.loop)
      shared = s.GetEdge(i);
  ASSERT_NE(shared, nullptr);
  s.GetVertexOnEdge({1, 0.5}, &shared);
  ExpectValid(s);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(s.GetLoop(i)->edges.size(), 5u);
    EXPECT_NEAR(s.GetLoop(i)->GetArea(), 1, 1e-12);
  }
}

TEST(RgnSurface, LoopEdits)
{
  TRgnSurface s(MakeSet(MakeRect(0, 0, 1, 1)), 1);
  TRgnLoop* loop = s.GetLoop(0);
  TRgnEdge* bottom = loop->edges[0];
  // Removing a half-edge also clears its loop pointer. The list is now right, top, left.
  EXPECT_EQ(loop->RemoveEdge(bottom), 1);
  EXPECT_EQ(bottom->loop, nullptr);
  EXPECT_EQ(loop->RemoveEdge(bottom), 0) << "not in the loop any more";
  // The twin of the right side starts at (1, 1), where the bottom ends no
  // longer: with pairOnly it follows the right side only as its reverse.
  TRgnEdge* right = loop->edges[0];
  EXPECT_EQ(loop->InsertEdge(right->Twin(), 1), 1);
  EXPECT_EQ(loop->edges.size(), 4u);
  EXPECT_EQ(loop->edges[1], right->Twin());
  // The bottom starts where the left side ends, so a place for it exists, but it is not the
  // reverse of the left side. With pairOnly set, the call returns 1 and inserts nothing, so the
  // return value alone does not tell whether the loop grew.
  EXPECT_EQ(loop->InsertEdge(bottom, 1), 1) << "found, but not the pair";
  EXPECT_EQ(loop->edges.size(), 4u);
  EXPECT_EQ(loop->InsertEdge(bottom, 0), 1);
  EXPECT_EQ(loop->edges.size(), 5u);
  TRgnLoop empty;
  // An empty loop has no side to follow, so even without pairOnly nothing is inserted and the
  // result is 0.
  EXPECT_EQ(empty.InsertEdge(bottom, 0), 0);
  EXPECT_EQ(empty.GetArea(), 0);
}

TEST(RgnSurface, CrossingsSortByTheirParameter)
{
  // The third value is the parameter that decides the order. The last crossing has other
  // coordinates but the same parameter 2, so it compares equal.
  const SRgnIntersect low{0, 0, -1.5, nullptr}, high{0, 0, 2, nullptr}, same{1, 1, 2, nullptr};
  EXPECT_EQ(CompareCrossingParameter(&low, &high), -1);
  EXPECT_EQ(CompareCrossingParameter(&high, &low), 1);
  EXPECT_EQ(CompareCrossingParameter(&high, &same), 0);
}

} // namespace
