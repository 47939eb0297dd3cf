// Boundary loops on the half-edge mesh: recovery of their segments (by
// midpoints and by flips), insertion on a segment, trimming to an outer loop
// and its holes, and the copies onto other meshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "solver/mesher/GeoMesh2D.h"
#include "solver/mesher/MeshBoundary.h"
#include "solver/mesher/PlanePredicates.h"

using namespace Tarq;

namespace {

// A plain aggregate, so that the tests can write points as brace lists and hand whole outlines to
// MakeLoop.
struct XY {
  double x, y;
};

// A loop whose points are all corners, with spacing 1.
std::unique_ptr<TMeshBoundary> MakeLoop(const std::vector<XY>& points, bool closed, int loopIndex = 0)
{
  auto loop = std::make_unique<TMeshBoundary>();
  loop->closed = closed ? 1 : 0;
  loop->loopIndex = loopIndex;
  // With each point a corner, segment k runs from point k to point k + 1: n points give n segments
  // on a closed loop and n - 1 on an open one. Tests that need a plain point between corners call
  // AppendPoint with false themselves.
  for (const XY& p : points)
    loop->AppendPoint(TMeshPoint{p.x, p.y, 1.0}, true);
  return loop;
}

// As the region pipeline starts a face mesh: the enclosing triangle of the
// loops' box, then every loop's points.
void StartMesh(TGeoMesh2D& mesh, const std::vector<TMeshBoundary*>& loops)
{
  // The box starts inside out, as least x, least y, greatest x, greatest y, so that the first
  // point replaces all four values. The loops must hold at least one point between them, or it
  // stays inside out.
  double box[4] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                   -std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()};
  for (const TMeshBoundary* loop : loops)
    for (const TMeshPoint& p : loop->points) {
      box[0] = std::min(box[0], p.x);
      box[1] = std::min(box[1], p.y);
      box[2] = std::max(box[2], p.x);
      box[3] = std::max(box[3], p.y);
    }
  // The triangle has to enclose the points of all loops before the first is inserted, since
  // InsertIntoMesh throws 6 for a point that lies outside it.
  mesh.MakeBoundingTriangle(box);
  for (TMeshBoundary* loop : loops) {
    loop->InsertIntoMesh(mesh);
    // A failed ASSERT returns from this helper alone; the calling test is marked as failed but
    // runs on.
    ASSERT_EQ(mesh.CheckInvariants(), "");
  }
}

// Repeated passes over every segment until one adds nothing, as the region
// pipeline recovers its boundaries.
void RecoverAll(TGeoMesh2D& mesh, const std::vector<TMeshBoundary*>& loops)
{
  for (int pass = 0; pass < 100; ++pass) {
    // The list is new for each pass, so that an empty one at the end means a whole pass over all
    // loops put in no point.
    std::vector<TMeshPoint> added;
    for (TMeshBoundary* loop : loops)
      for (int k = 0; k < loop->SegmentCount(); ++k) {
        // The last argument, false, chooses recovery by midpoints. Points put in move the later
        // corners along but make no new corners, so k keeps naming the same segment.
        loop->RecoverSegment(mesh, k, added, false);
        ASSERT_EQ(mesh.CheckInvariants(), "");
      }
    if (added.empty())
      return;
  }
  // Reached when even the hundredth pass added points; the limit turns endless splitting into a
  // failure instead of a hang.
  FAIL() << "recovery passes did not settle";
}

// Whether an edge joins points p and q of the loop. Indices wrap at the point count, so on a
// closed loop of 16 points Joined(15, 16) asks about the side from the last point to the first. An
// open line wraps too, so its callers stop at the last point.
bool Joined(const TGeoMesh2D& mesh, const TMeshBoundary& loop, int p, int q)
{
  const int n = static_cast<int>(loop.points.size());
  return mesh.FindHalfEdge(loop.nodes[p % n], loop.nodes[q % n]) != nullptr;
}

// Edges whose interior the open segment a-b crosses properly.
int CrossingCount(const TGeoMesh2D& mesh, XY a, XY b)
{
  const TPlanePoint pa{a.x, a.y}, pb{b.x, b.y};
  int count = 0;
  // An edge counts when its ends lie strictly on opposite sides of a-b and a and b lie strictly on
  // opposite sides of the edge. Touching makes an orientation zero and the product with it, so
  // edges that end on the segment or lie along it are left out.
  for (const TMeshEdge* e : mesh.Edges()) {
    const TMeshNode* u = e->half[0].Origin();
    const TMeshNode* v = e->half[1].Origin();
    const TPlanePoint pu{u->x, u->y}, pv{v->x, v->y};
    if (Orient2D(pa, pb, pu) * Orient2D(pa, pb, pv) < 0 && Orient2D(pu, pv, pa) * Orient2D(pu, pv, pb) < 0)
      ++count;
  }
  return count;
}

// Every edge with no face on either side goes, as after trimming.
void DropLooseEdges(TGeoMesh2D& mesh)
{
  // The walk goes from the end and reads the size anew at each step, since removal shrinks the
  // list under it; an index that has fallen past the end is skipped rather than read.
  for (int i = static_cast<int>(mesh.Edges().size()) - 1; i >= 0; --i) {
    if (i >= static_cast<int>(mesh.Edges().size()))
      continue;
    TMeshEdge* e = mesh.Edges()[i];
    if (e->half[0].face == nullptr && e->half[1].face == nullptr)
      mesh.RemoveEdge(&e->half[0], false);
  }
}

// True when t is m / 2^p for integers m and p: where repeated halving of
// [0, 1] can put a point.
bool Dyadic(double t)
{
  // Scaling by a power of two does not round, so comparing with the floor is exact: 0.375 becomes
  // 0.75, 1.5, then 3 and passes at power 3. The limit of 40 gives the check its meaning, as every
  // finite double is a dyadic number at some power; the double nearest 0.1 needs 55 and fails.
  for (int power = 0; power <= 40; ++power) {
    const double scaled = std::ldexp(t, power);
    if (scaled == std::floor(scaled))
      return true;
  }
  return false;
}

} // namespace

// Pins down how segments are numbered: segment k runs from corner k to the next corner, whatever
// plain points lie between.
TEST(MeshBoundary, SegmentsRunBetweenCornersAndWrap)
{
  TMeshBoundary loop;
  loop.closed = 1;
  for (int i = 0; i < 7; ++i)
    loop.AppendPoint(TMeshPoint{double(i), 0, 1}, i == 0 || i == 2 || i == 5);
  ASSERT_EQ(loop.corners, (std::vector<int>{0, 2, 5}));
  // The last segment of the closed loop ends at 7, not 0: its end is the first corner plus the
  // point count, so first < last holds and users of the range reduce it modulo the count.
  const struct {
    int k, first, last;
  } cases[] = {{0, 0, 2}, {1, 2, 5}, {2, 5, 7}};
  for (const auto& c : cases) {
    int first = -1, last = -1;
    loop.SegmentRange(c.k, first, last);
    EXPECT_EQ(first, c.first) << c.k;
    EXPECT_EQ(last, c.last) << c.k;
  }
  EXPECT_EQ(loop.SegmentCount(), 3);
  // Opening the loop takes away the side from the last corner to the first, leaving two segments
  // between three corners.
  loop.closed = 0;
  EXPECT_EQ(loop.SegmentCount(), 2);

  // A point put in at a corner's place moves that corner and the later ones.
  TMeshNode node;
  node.x = 1.5;
  // Index 2 is itself a corner, which moves to 3, and the corner at 5 moves to 6; the one at 0
  // lies before the new point and stays. The new point does not become a corner.
  loop.InsertAt(2, &node);
  EXPECT_EQ(loop.corners, (std::vector<int>{0, 3, 6}));
  EXPECT_EQ(loop.points[2].x, 1.5);
  EXPECT_EQ(loop.nodes[2], &node);
  EXPECT_EQ(node.fixed & 1, 1);
}

// Here inserting the points already makes each side an edge, so either mode has to return false
// and leave loop, corners and nodes as they were.
TEST(MeshBoundary, DelaunayLoopPassesRecoveryUnchanged)
{
  for (bool flipMode : {false, true}) {
    TGeoMesh2D mesh;
    auto loop = MakeLoop({{0, 0}, {10, 0}, {13, 6}, {5, 11}, {-3, 6}}, true);
    StartMesh(mesh, {loop.get()});
    const std::vector<TMeshPoint> before = loop->points;
    const std::size_t nodeCount = mesh.Nodes().size();
    std::vector<TMeshPoint> added;
    for (int k = 0; k < loop->SegmentCount(); ++k) {
      EXPECT_FALSE(loop->RecoverSegment(mesh, k, added, flipMode)) << k << " flip " << flipMode;
      EXPECT_EQ(mesh.CheckInvariants(), "");
    }
    EXPECT_TRUE(added.empty());
    EXPECT_EQ(loop->points.size(), before.size());
    EXPECT_EQ(loop->corners, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(mesh.Nodes().size(), nodeCount);
    // Recovery marks the nodes as fixed even where it finds the side in place. The lowest bit is
    // tested by itself, so other bits of the field are free.
    for (TMeshNode* node : loop->nodes)
      EXPECT_EQ(node->fixed & 1, 1);
  }
}

TEST(MeshBoundary, LongSegmentNearOtherLoopsIsSplitAtMidpoints)
{
  TGeoMesh2D mesh;
  auto outer = MakeLoop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, 0);
  // A line across the region, and two holes whose nearest vertices lie
  // 0.05 above and below it, off its middle.
  auto line = MakeLoop({{1, 5}, {9, 5}}, false, 1);
  // An edge between the nearest vertices of the two holes, (6.2, 4.95) and (6.3, 5.05), would
  // cross the line at x = 6.25, so long pieces of the line cannot stay clear of the holes.
  auto above = MakeLoop({{6.3, 5.05}, {5.8, 6}, {6.8, 6}}, true, 2);
  auto below = MakeLoop({{6.2, 4.95}, {6.7, 4}, {5.7, 4}}, true, 3);
  StartMesh(mesh, {outer.get(), line.get(), above.get(), below.get()});
  // Without this the test would prove nothing: the line must not be an edge before recovery.
  ASSERT_FALSE(Joined(mesh, *line, 0, 1));

  std::vector<TMeshPoint> added;
  EXPECT_TRUE(line->RecoverSegment(mesh, 0, added, false));
  EXPECT_EQ(mesh.CheckInvariants(), "");
  const int a = static_cast<int>(added.size());
  // Halving 1 to 9 towards the narrow gap at 6.25 gives x = 5, 7, 6, 6.5 and 6.25, which is five
  // points.
  EXPECT_GE(a, 5) << "the halving goes on down to the holes' vertices";
  // The added points are not corners, so the line is still one segment; its end has moved from
  // index 1 to 1 + a.
  EXPECT_EQ(line->corners, (std::vector<int>{0, 1 + a}));
  ASSERT_EQ(line->points.size(), std::size_t(2 + a));
  ASSERT_EQ(line->nodes.size(), line->points.size());

  // The line is now a chain of edges through the added points, which are
  // halvings of it, in order along it.
  for (int i = 0; i <= a; ++i) {
    EXPECT_TRUE(Joined(mesh, *line, i, i + 1)) << i;
    EXPECT_LT(line->points[i].x, line->points[i + 1].x);
  }
  for (const TMeshPoint& p : added) {
    // The line starts at x = 1 and is 8 long, so (x - 1) / 8 is the place along it from 0 to 1: x
    // = 6.25 gives 0.65625, or 21/32.
    EXPECT_TRUE(p.y == 5 && Dyadic((p.x - 1) / 8)) << p.x << " " << p.y;
    EXPECT_EQ(p.z, 0);
    // The search covers the points between the two corners; its end is the position of the last
    // corner, which therefore stands for not found.
    const auto at = std::find_if(line->points.begin() + 1, line->points.begin() + 1 + a,
                                 [&](const TMeshPoint& q) { return q.x == p.x && q.y == p.y; });
    EXPECT_NE(at, line->points.begin() + 1 + a) << p.x;
  }
  for (int i = 1; i <= a; ++i) {
    EXPECT_EQ(line->points[i].z, 0);
    EXPECT_EQ(line->nodes[i]->fixed & 1, 1);
  }
  // A second pass finds every piece an edge; the line's end has no side
  // back to its start to recover.
  EXPECT_FALSE(line->RecoverSegment(mesh, 0, added, false));
  EXPECT_FALSE(line->RecoverSegment(mesh, 1, added, false));
  EXPECT_EQ(static_cast<int>(added.size()), a);
  EXPECT_EQ(line->points.size(), std::size_t(2 + a));
}

// The return value says whether the point lay strictly within one of the sides searched. If it
// did, loop and mesh each gain one point; if not, both stay as they were.
TEST(MeshBoundary, InsertOnSegmentFindsTheSegmentAndPlace)
{
  const struct {
    const char* what;
    XY point;
    // The search starts with the side from this corner and runs on through the closing side
    // without wrapping, so a start at 1 misses a point on side 0.
    int firstCorner;
    bool placed;
    // Index of the new point in the loop, or -1 where none is placed. Corners at or after it move
    // up by one: (5, 0) goes in at 1 and turns corners 1, 2, 3 into 2, 3, 4, while a point on the
    // closing side goes in at 4, behind them all.
    int position;
    std::vector<int> corners;
  } cases[] = {
      {"first side", {5, 0}, 0, true, 1, {0, 2, 3, 4}},
      {"third side", {3, 10}, 0, true, 3, {0, 1, 2, 4}},
      {"closing side", {0, 5}, 0, true, 4, {0, 1, 2, 3}},
      {"closing side from its corner", {0, 5}, 3, true, 4, {0, 1, 2, 3}},
      {"side before the first corner searched", {5, 0}, 1, false, -1, {0, 1, 2, 3}},
      {"on no side", {5, 1}, 0, false, -1, {0, 1, 2, 3}},
      {"past the end of a side", {12, 0}, 0, false, -1, {0, 1, 2, 3}},
      {"on a corner", {10, 0}, 0, false, -1, {0, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    // Each case gets its own mesh and loop, because a placed point changes both.
    TGeoMesh2D mesh;
    auto loop = MakeLoop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    StartMesh(mesh, {loop.get()});
    const std::size_t nodeCount = mesh.Nodes().size();
    EXPECT_EQ(loop->InsertOnSegment(mesh, TMeshPoint{c.point.x, c.point.y, 0.5}, c.firstCorner), c.placed) << c.what;
    EXPECT_EQ(mesh.CheckInvariants(), "") << c.what;
    EXPECT_EQ(loop->corners, c.corners) << c.what;
    if (!c.placed) {
      EXPECT_EQ(loop->points.size(), 4u) << c.what;
      EXPECT_EQ(mesh.Nodes().size(), nodeCount) << c.what;
      continue;
    }
    ASSERT_EQ(loop->points.size(), 5u) << c.what;
    EXPECT_EQ(mesh.Nodes().size(), nodeCount + 1) << c.what;
    EXPECT_EQ(loop->points[c.position].x, c.point.x) << c.what;
    EXPECT_EQ(loop->points[c.position].y, c.point.y) << c.what;
    TMeshNode* node = loop->nodes[c.position];
    EXPECT_EQ(node->x, c.point.x) << c.what;
    EXPECT_EQ(node->spacing, 0.5) << c.what;
    EXPECT_EQ(node->fixed & 1, 1) << c.what;
  }

  // An open line has no side from its end back to its start.
  TGeoMesh2D mesh;
  auto line = MakeLoop({{0, 0}, {10, 0}, {10, 10}}, false);
  StartMesh(mesh, {line.get()});
  // (5, 5) is the middle of the straight line from (10, 10) back to (0, 0), so a closed loop of
  // these points would have taken it.
  EXPECT_FALSE(line->InsertOnSegment(mesh, TMeshPoint{5, 5, 0}, 0));
  EXPECT_EQ(line->points.size(), 3u);
}

// Runs the whole sequence: insert, recover, remove the enclosing triangle, trim by each loop, drop
// loose edges. Outer loops are listed counterclockwise and holes clockwise, so that the region is
// to the left of every loop edge.
TEST(MeshBoundary, TrimLeavesOnlyTheRegion)
{
  const struct {
    const char* what;
    std::vector<XY> outer;
    std::vector<std::vector<XY>> holes;
    // Expected area, worked out by hand: the holes take 4 x 3 = 12 and 1 x 0.95 / 2 = 0.475, the L
    // is 10 x 4 + 4 x 6 = 64, and the notch of the U takes 3 x 7 = 21.
    double area;
  } cases[] = {
      {"square with a hole", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{{3, 3}, {3, 6}, {7, 6}, {7, 3}}}, 100 - 12},
      {"hole near a side", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{{7.3, 0.05}, {6.8, 1}, {7.8, 1}}}, 100 - 0.475},
      {"L shape", {{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}}, {}, 64},
      {"U shape with a deep notch", {{0, 0}, {9, 0}, {9, 9}, {6, 9}, {6, 2}, {3, 2}, {3, 9}, {0, 9}}, {}, 81 - 21},
  };
  for (const auto& c : cases) {
    TGeoMesh2D mesh;
    std::vector<std::unique_ptr<TMeshBoundary>> owned;
    owned.push_back(MakeLoop(c.outer, true, 0));
    for (const auto& hole : c.holes)
      owned.push_back(MakeLoop(hole, true, static_cast<int>(owned.size())));
    std::vector<TMeshBoundary*> loops;
    for (auto& loop : owned)
      loops.push_back(loop.get());
    StartMesh(mesh, loops);
    RecoverAll(mesh, loops);
    // This waits until the sides are recovered, for recovery works on the mesh with the enclosing
    // triangle still in place.
    mesh.RemoveBoundingTriangleNodes();
    ASSERT_EQ(mesh.CheckInvariants(), "") << c.what;
    for (TMeshBoundary* loop : loops) {
      mesh.MarkAndTrim(*loop);
      ASSERT_EQ(mesh.CheckInvariants(), "") << c.what;
    }
    DropLooseEdges(mesh);
    ASSERT_EQ(mesh.CheckInvariants(), "") << c.what;

    // The contours are read after recovery, so they contain the midpoints it added as well as the
    // corners listed above.
    std::vector<std::vector<TPlanePoint>> contours;
    for (TMeshBoundary* loop : loops) {
      std::vector<TPlanePoint> contour;
      for (const TMeshPoint& p : loop->points)
        contour.push_back(TPlanePoint{p.x, p.y});
      contours.push_back(contour);
    }
    // A point is inside when the outer contour answers 1 and every hole answers 0; any other
    // answer counts as outside.
    const auto inside = [&](double x, double y) {
      if (PointInContour(contours[0], TPlanePoint{x, y}) != 1)
        return false;
      for (std::size_t h = 1; h < contours.size(); ++h)
        if (PointInContour(contours[h], TPlanePoint{x, y}) != 0)
          return false;
      return true;
    };

    for (TMeshBoundary* loop : loops) {
      const int n = static_cast<int>(loop->points.size());
      for (int i = 0; i < n; ++i) {
        // The half-edge is asked for in the loop's direction, since the face checks below depend
        // on which side is left.
        const TMeshHalfEdge* h = mesh.FindHalfEdge(loop->nodes[i], loop->nodes[(i + 1) % n]);
        ASSERT_NE(h, nullptr) << c.what << " loop edge " << i;
        EXPECT_TRUE(h->Constrained() && h->Twin()->Constrained()) << c.what << " loop edge " << i;
        // The region lies to the left of each loop edge, nothing to its right.
        EXPECT_NE(h->face, nullptr) << c.what << " loop edge " << i;
        EXPECT_EQ(h->Twin()->face, nullptr) << c.what << " loop edge " << i;
      }
      // Every other edge at a loop node runs into the region.
      for (const TMeshNode* node : loop->nodes) {
        // Following next from the node's first half-edge goes once round the node, back to where
        // it began. The middle of an edge shows where the edge runs: one across the mouth of the
        // U, from (6, 9) to (3, 9), has its middle at (4.5, 9), outside the region.
        const TMeshHalfEdge* h = node->first;
        ASSERT_NE(h, nullptr) << c.what;
        do {
          if (!h->Constrained()) {
            const TMeshNode* d = h->Destination();
            EXPECT_TRUE(inside(0.5 * (node->x + d->x), 0.5 * (node->y + d->y)))
                << c.what << " edge from " << node->x << "," << node->y << " to " << d->x << "," << d->y;
          }
          h = h->next;
        } while (h != node->first);
      }
    }
    double area = 0;
    for (const TMeshFace* f : mesh.Faces()) {
      ASSERT_EQ(f->count, 3) << c.what;
      const TMeshNode* p0 = f->Corner(0);
      const TMeshNode* p1 = f->Corner(1);
      const TMeshNode* p2 = f->Corner(2);
      // The area is signed, positive for corners in counterclockwise order, so a triangle turned
      // over lowers the sum instead of hiding in it.
      area += 0.5 * ((p1->x - p0->x) * (p2->y - p0->y) - (p1->y - p0->y) * (p2->x - p0->x));
      EXPECT_TRUE(inside((p0->x + p1->x + p2->x) / 3, (p0->y + p1->y + p2->y) / 3)) << c.what;
    }
    // The checks on single faces cannot notice a triangle that is missing; the total can.
    EXPECT_NEAR(area, c.area, 1e-9) << c.what;
  }
}

TEST(MeshBoundary, FlipModeRecoversACrossedSegment)
{
  TGeoMesh2D mesh;
  auto loop = MakeLoop({{0, 0}, {10, 0}, {5, 6}}, true);
  StartMesh(mesh, {loop.get()});
  // Points of other loops zig-zag across the bottom side.
  for (const XY p : {XY{2, 0.4}, XY{4, -0.4}, XY{6, 0.4}, XY{8, -0.4}, XY{5, -1}}) {
    TMeshNode* node = nullptr;
    ASSERT_TRUE(mesh.InsertPoint(TMeshPoint{p.x, p.y, 0}, 1, node));
  }
  ASSERT_EQ(mesh.CheckInvariants(), "");
  // The zig-zag from (2, 0.4) over (4, -0.4) and (6, 0.4) to (8, -0.4) cuts the bottom side at x =
  // 3, 5 and 7.
  ASSERT_GE(CrossingCount(mesh, {0, 0}, {10, 0}), 3);
  const std::size_t nodeCount = mesh.Nodes().size();

  std::vector<TMeshPoint> added;
  // False means that no point was added to the loop, not that nothing was done: the side was no
  // edge before and is one afterwards.
  EXPECT_FALSE(loop->RecoverSegment(mesh, 0, added, true));
  EXPECT_EQ(mesh.CheckInvariants(), "");
  EXPECT_TRUE(Joined(mesh, *loop, 0, 1));
  EXPECT_EQ(CrossingCount(mesh, {0, 0}, {10, 0}), 0);
  EXPECT_TRUE(added.empty());
  EXPECT_EQ(loop->points.size(), 3u);
  EXPECT_EQ(mesh.Nodes().size(), nodeCount);
}

// The node at (5, 0) lies exactly on the bottom side, so no flip can make that side a single edge.
// The node joins the loop instead, as a plain point between corners, and the side becomes two
// edges.
TEST(MeshBoundary, FlipModeTakesInANodeOnTheSegment)
{
  TGeoMesh2D mesh;
  auto loop = MakeLoop({{0, 0}, {10, 0}, {5, 6}}, true);
  StartMesh(mesh, {loop.get()});
  for (const XY p : {XY{5, 0}, XY{2.5, 0.3}, XY{2.5, -0.3}, XY{7.5, 0.3}, XY{7.5, -0.3}}) {
    TMeshNode* node = nullptr;
    ASSERT_TRUE(mesh.InsertPoint(TMeshPoint{p.x, p.y, 0}, 1, node));
  }
  std::vector<TMeshPoint> added;
  EXPECT_TRUE(loop->RecoverSegment(mesh, 0, added, true));
  EXPECT_EQ(mesh.CheckInvariants(), "");
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].x, 5);
  EXPECT_EQ(added[0].y, 0);
  // The node went in at index 1, which moves corners 1 and 2 to 2 and 3.
  EXPECT_EQ(loop->corners, (std::vector<int>{0, 2, 3}));
  EXPECT_TRUE(Joined(mesh, *loop, 0, 1));
  EXPECT_TRUE(Joined(mesh, *loop, 1, 2));
  EXPECT_EQ(loop->nodes[1]->fixed & 1, 1);
}

TEST(MeshBoundary, RecoveryOfAZeroLengthSideEnds)
{
  // Two corners at one place share a node; halving between them cannot
  // make progress.
  for (bool flipMode : {false, true}) {
    TGeoMesh2D mesh;
    auto loop = MakeLoop({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    StartMesh(mesh, {loop.get()});
    // Segment 1 thus runs from a node to itself. Flip mode answers false to that, while midpoint
    // mode throws the int 6.
    ASSERT_EQ(loop->nodes[1], loop->nodes[2]);
    std::vector<TMeshPoint> added;
    if (flipMode) {
      EXPECT_FALSE(loop->RecoverSegment(mesh, 1, added, true));
    } else {
      // The code stays 0 if nothing is thrown, so a quiet return fails the check as well as a
      // wrong code does.
      int code = 0;
      try {
        loop->RecoverSegment(mesh, 1, added, false);
      } catch (int thrown) {
        code = thrown;
      }
      EXPECT_EQ(code, 6);
    }
    // Neither way of ending may leave a half-made change behind in the loop or the mesh.
    EXPECT_TRUE(added.empty());
    EXPECT_EQ(loop->points.size(), 5u);
    EXPECT_EQ(mesh.CheckInvariants(), "");
  }

  // A point the enclosing triangle does not hold gets no node.
  TGeoMesh2D mesh;
  const double box[4] = {0, 0, 1, 1};
  mesh.MakeBoundingTriangle(box);
  auto far = MakeLoop({{0, 0}, {1, 0}, {100, 100}}, true);
  int code = 0;
  try {
    far->InsertIntoMesh(mesh);
  } catch (int thrown) {
    code = thrown;
  }
  EXPECT_EQ(code, 6);
  EXPECT_EQ(mesh.CheckInvariants(), "");
}

// With true as its last argument, CopyToMesh keeps the loop's points one for one and looks up or
// makes a node in the target mesh for each.
TEST(MeshBoundary, CopyWithSamePointsFindsTheNewNodes)
{
  const std::vector<XY> outline{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}};
  // Called twice to get two separate meshes with the same outline. Point 1, at (5, 0), is no
  // corner, so the copy has to carry over a corner list that differs from the point list.
  const auto build = [&](TGeoMesh2D& mesh) {
    auto loop = std::make_unique<TMeshBoundary>();
    loop->closed = 1;
    loop->loopIndex = 3;
    for (std::size_t i = 0; i < outline.size(); ++i)
      loop->AppendPoint(TMeshPoint{outline[i].x, outline[i].y, 1}, i != 1);
    StartMesh(mesh, {loop.get()});
    RecoverAll(mesh, {loop.get()});
    return loop;
  };
  TGeoMesh2D oldMesh, newMesh;
  auto oldLoop = build(oldMesh);
  auto newLoop = build(newMesh);
  const std::size_t nodeCount = newMesh.Nodes().size();

  std::unique_ptr<TMeshBoundary> copy = oldLoop->CopyToMesh(oldMesh, newMesh, true);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->closed, 1);
  EXPECT_EQ(copy->loopIndex, 3);
  EXPECT_EQ(copy->corners, oldLoop->corners);
  ASSERT_EQ(copy->points.size(), oldLoop->points.size());
  // This compares pointers: the copy must hold the new mesh's own nodes, not those of the old mesh
  // at the same places.
  EXPECT_EQ(copy->nodes, newLoop->nodes);
  EXPECT_EQ(newMesh.Nodes().size(), nodeCount);
  EXPECT_EQ(newMesh.CheckInvariants(), "");

  // On a mesh without them, the nodes are made.
  TGeoMesh2D empty;
  copy = oldLoop->CopyToMesh(oldMesh, empty, true);
  ASSERT_NE(copy, nullptr);
  // The count holds because recovery added no points to the outline; nodes are made in loop order,
  // which lets the loop below match them by index.
  ASSERT_EQ(empty.Nodes().size(), outline.size());
  for (std::size_t i = 0; i < outline.size(); ++i) {
    EXPECT_EQ(copy->nodes[i], empty.Nodes()[i]);
    EXPECT_EQ(copy->nodes[i]->x, outline[i].x);
    EXPECT_EQ(copy->nodes[i]->fixed & 1, 1);
  }
}

// With false as its last argument, CopyToMesh takes the corners from the old loop but the points
// between them from the new mesh, walking its edges from corner to corner.
TEST(MeshBoundary, RebuiltCopyWalksEverySegment)
{
  // The old loops: a square with one point between corners, and an open
  // line inside it.
  TGeoMesh2D oldMesh;
  auto square = std::make_unique<TMeshBoundary>();
  square->closed = 1;
  for (const XY p : {XY{0, 0}, XY{5, 0}, XY{10, 0}, XY{10, 10}, XY{0, 10}})
    square->AppendPoint(TMeshPoint{p.x, p.y, 1}, p.x != 5);
  auto line = MakeLoop({{2, 5}, {8, 5}}, false, 1);
  StartMesh(oldMesh, {square.get(), line.get()});
  RecoverAll(oldMesh, {square.get(), line.get()});

  // The new mesh split every side: a point each 2.5 along the square, each
  // 2 along the line.
  TGeoMesh2D newMesh;
  std::vector<XY> fine;
  // Each side gives its starting corner and three points, and leaves its end to the next side: 16
  // points with the square's corners at 0, 4, 8 and 12. Side 1 with i = 2, for one, gives (10, 5)
  // at index 6.
  for (int side = 0; side < 4; ++side)
    for (int i = 0; i < 4; ++i) {
      const double t = 2.5 * i;
      const XY ends[4] = {{t, 0}, {10, t}, {10 - t, 10}, {0, 10 - t}};
      fine.push_back(ends[side]);
    }
  auto fineSquare = MakeLoop(fine, true);
  auto fineLine = MakeLoop({{2, 5}, {4, 5}, {6, 5}, {8, 5}}, false, 1);
  StartMesh(newMesh, {fineSquare.get(), fineLine.get()});
  RecoverAll(newMesh, {fineSquare.get(), fineLine.get()});
  // The node tree is made and filled by the caller, before the copies are asked for and after
  // recovery has put in its last node.
  TMeshNodeTree& tree = newMesh.CreateNodeTree();
  for (TMeshNode* node : newMesh.Nodes())
    tree.Insert(node);

  std::unique_ptr<TMeshBoundary> copy = square->CopyToMesh(oldMesh, newMesh, false);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->closed, 1);
  // MakeLoop made every point of the fine square a corner, yet the copy has four: what counts as a
  // corner comes from the old loop.
  EXPECT_EQ(copy->corners, (std::vector<int>{0, 4, 8, 12}));
  ASSERT_EQ(copy->points.size(), fine.size());
  ASSERT_EQ(copy->nodes.size(), fine.size());
  for (std::size_t i = 0; i < fine.size(); ++i) {
    EXPECT_EQ(copy->points[i].x, fine[i].x) << i;
    EXPECT_EQ(copy->points[i].y, fine[i].y) << i;
    EXPECT_EQ(copy->nodes[i], fineSquare->nodes[i]) << i;
    EXPECT_TRUE(Joined(newMesh, *copy, int(i), int(i) + 1)) << i;
  }

  copy = line->CopyToMesh(oldMesh, newMesh, false);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->closed, 0);
  EXPECT_EQ(copy->loopIndex, 1);
  EXPECT_EQ(copy->corners, (std::vector<int>{0, 3}));
  EXPECT_EQ(copy->nodes, fineLine->nodes);

  // A corner the new mesh lacks gives no copy.
  TGeoMesh2D other;
  const double box[4] = {0, 0, 10, 10};
  other.MakeBoundingTriangle(box);
  // This mesh has its enclosing triangle but none of the square's points, so already the first
  // corner is not found.
  EXPECT_EQ(square->CopyToMesh(oldMesh, other, false), nullptr);
}

TEST(MeshBoundary, BothModesRecoverALineThroughScatteredPoints)
{
  // A line across a square of pseudo-random points (a fixed linear
  // congruential sequence, so that every run meets the same meshes).
  std::uint32_t state = 12345;
  const auto next = [&state] {
    // Unsigned arithmetic wraps at 32 bits by definition, so the sequence is the same on every
    // platform. The shift drops the low 8 bits, the least random of such a generator, and the
    // division puts the other 24 in [0, 1).
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / double(1u << 24);
  };
  for (int round = 0; round < 12; ++round) {
    std::vector<XY> scatter;
    // Values in a brace list are evaluated from left to right, so x is drawn before y with every
    // compiler; as function arguments their order would be open.
    for (int i = 0; i < 80; ++i)
      scatter.push_back({10 * next(), 10 * next()});
    // The ends keep at least 0.5 away from the frame, and their x differ by more than 7, so the
    // line crosses most of the square.
    const XY a{0.5 + next(), 0.5 + 9 * next()}, b{8.5 + next(), 0.5 + 9 * next()};
    for (bool flipMode : {false, true}) {
      TGeoMesh2D mesh;
      auto frame = MakeLoop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, 0);
      auto line = MakeLoop({a, b}, false, 1);
      StartMesh(mesh, {frame.get(), line.get()});
      for (const XY& p : scatter) {
        TMeshNode* node = nullptr;
        mesh.InsertPoint(TMeshPoint{p.x, p.y, 0}, 1, node);
      }
      ASSERT_EQ(mesh.CheckInvariants(), "");
      ASSERT_GT(CrossingCount(mesh, a, b), 2) << round;
      // Counted after the scatter is in, since the result of each insertion is not checked.
      const std::size_t nodeCount = mesh.Nodes().size();
      std::vector<TMeshPoint> added;
      line->RecoverSegment(mesh, 0, added, flipMode);
      ASSERT_EQ(mesh.CheckInvariants(), "") << round << " flip " << flipMode;
      const int n = static_cast<int>(line->points.size());
      for (int i = 0; i + 1 < n; ++i)
        EXPECT_TRUE(Joined(mesh, *line, i, i + 1)) << round << " flip " << flipMode << " piece " << i;
      EXPECT_EQ(CrossingCount(mesh, a, b), 0) << round << " flip " << flipMode;
      // Flips add no node; midpoints add one each, all on the line.
      EXPECT_EQ(mesh.Nodes().size(), nodeCount + (flipMode ? 0 : added.size())) << round;
      for (const TMeshPoint& p : added) {
        // The cross product is the distance from the line times its length. As the length is over
        // 7, the limit allows less than 1.5e-10 of distance, which leaves room for the rounding of
        // midpoints.
        const double across = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        EXPECT_LT(std::fabs(across), 1e-9) << round << " flip " << flipMode;
      }
    }
  }
}
