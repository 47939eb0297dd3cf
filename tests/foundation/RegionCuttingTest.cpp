/*
 * Exercises offsetting, splitting, cutting and ordering of polygon regions with shapes whose
 * coordinates and areas follow by simple arithmetic. Splitting takes a line as coefficients a, b
 * and c and returns both sides; cutting takes a start point and a direction and returns the piece
 * on the left of one chord. Many results are checked by signed area, so that a lost piece and a
 * contour turned the wrong way both show. Tables hold the offset, cut and ordering cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <vector>

#include "foundation/RegionCutting.h"
#include "tests/foundation/PolygonShapes.h"

namespace {

std::vector<T2DPoint> Points(const T2DPointArray& a)
{
  return a.Items();
}

struct OffsetCase {
  const char* name;
  std::vector<T2DPoint> input;
  bool closed;
  // Positive moves each edge to the left of its direction, which is inwards for a counterclockwise
  // contour.
  double distance;
  // One distance for each edge, the edge at index i starting at vertex i; when empty, a null
  // pointer is passed and distance applies.
  std::vector<double> perEdge;
  // Empty stands for a refused input: the call must return 0 and add no points.
  std::vector<T2DPoint> expected;
};

void PrintTo(const OffsetCase& c, std::ostream* os)
{
  *os << c.name;
}

class Offsets : public testing::TestWithParam<OffsetCase> {};

TEST_P(Offsets, Polyline)
{
  const auto& c = GetParam();
  T2DPointArray in, out;
  for (const T2DPoint& p : c.input)
    in.Add(p);
  const int result =
      OffsetPolyline(in, out, c.closed, c.distance, c.perEdge.empty() ? nullptr : c.perEdge.data());
  EXPECT_EQ(result, c.expected.empty() ? 0 : 1);
  ASSERT_EQ(out.GetSize(), static_cast<int>(c.expected.size()));
  for (int i = 0; i < out.GetSize(); ++i) {
    EXPECT_NEAR(out[i].x, c.expected[i].x, 1e-12) << i;
    EXPECT_NEAR(out[i].y, c.expected[i].y, 1e-12) << i;
  }
}

const std::vector<T2DPoint> kUnitSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// The perEdge row moves bottom, right, top and left by 0.1, 0.2, 0.3 and 0.4. Each new corner is
// where two moved edges meet, the first at x = 0.4 and y = 0.1. The ends of an open line have one
// edge, so in openCorner (0, 0) moves straight across to (0, 1), while the corner goes to (1, 1),
// where y = 1 meets x = 1.
INSTANTIATE_TEST_SUITE_P(
    RegionCutting, Offsets,
    testing::Values(
        OffsetCase{
            "squareInwards", kUnitSquare, true, 0.1, {}, {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}}},
        OffsetCase{"squareOutwards",
                   kUnitSquare,
                   true,
                   -0.1,
                   {},
                   {{-0.1, -0.1}, {1.1, -0.1}, {1.1, 1.1}, {-0.1, 1.1}}},
        OffsetCase{"perEdge",
                   kUnitSquare,
                   true,
                   0,
                   {0.1, 0.2, 0.3, 0.4},
                   {{0.4, 0.1}, {0.8, 0.1}, {0.8, 0.7}, {0.4, 0.7}}},
        OffsetCase{"openCollinear", {{0, 0}, {1, 0}, {2, 0}}, false, 0.5, {}, {{0, 0.5}, {1, 0.5}, {2, 0.5}}},
        OffsetCase{"openCorner", {{0, 0}, {2, 0}, {2, 2}}, false, 1, {}, {{0, 1}, {1, 1}, {1, 2}}},
        OffsetCase{"twoPoints", {{0, 0}, {0, 3}}, false, 1, {}, {{-1, 0}, {-1, 3}}},
        OffsetCase{"onePoint", {{0, 0}}, false, 1, {}, {}}),
    [](const testing::TestParamInfo<OffsetCase>& info) { return info.param.name; });

TEST(RegionCutting, OffsetOfAClosedContourWithAStraightCorner)
{
  // A vertex in the middle of a straight side keeps both parallel ends.
  T2DPointArray in, out;
  for (const T2DPoint& p : std::vector<T2DPoint>{{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}})
    in.Add(p);
  ASSERT_EQ(OffsetPolyline(in, out, true, 0.5, nullptr), 1);
  ASSERT_EQ(out.GetSize(), 5);
  // Both edges at (1, 0) move to the same line y = 0.5, which leaves no single crossing point, so
  // the vertex moves straight up.
  EXPECT_EQ(out[1], T2DPoint(1, 0.5));
}

double Sum(const TPolygonArray& set, size_t from = 0)
{
  double a = 0;
  for (size_t i = from; i < set.size(); ++i)
    a += PolygonSignedArea(*set[i]);
  return a;
}

TEST(RegionCutting, SplitSquareDownTheMiddle)
{
  const TPolygonArray region = MakeSet(MakeRect(0, 0, 1, 1));
  TPolygonArray neg, pos;
  // The coefficients describe a x + b y + c = 0, here x = 0.5; neg receives the side where the
  // expression is below zero. The last argument, false, keeps the region's coordinates.
  ASSERT_EQ(SplitPolygonsByLine(1, 0, -0.5, region, neg, pos, false), 1);
  ASSERT_EQ(neg.size(), 1u);
  ASSERT_EQ(pos.size(), 1u);
  EXPECT_NEAR(Sum(neg), 0.5, 1e-15) << "counterclockwise, as the contour";
  EXPECT_NEAR(Sum(pos), 0.5, 1e-15);
  for (const T2DPoint& p : *neg[0])
    EXPECT_LE(p.x, 0.5);
  for (const T2DPoint& p : *pos[0])
    EXPECT_GE(p.x, 0.5);
}

TEST(RegionCutting, SplitLineThroughAVertexIsMovedOffIt)
{
  const TPolygonArray region = MakeSet(MakeRect(0, 0, 1, 1));
  TPolygonArray neg, pos;
  // The line y = 2x passes through the corner (0, 0) and meets the top at (0.5, 1), so neg is a
  // triangle of area 0.25. The tolerance of 1e-7 leaves room for the shift.
  ASSERT_EQ(SplitPolygonsByLine(1, -0.5, 0, region, neg, pos, false), 1);
  ASSERT_EQ(neg.size(), 1u);
  ASSERT_EQ(pos.size(), 1u);
  EXPECT_NEAR(Sum(neg), 0.25, 1e-7);
  EXPECT_NEAR(Sum(pos), 0.75, 1e-7);
  // The line moved by (a^2 + b^2 + 1) 1e-8 and now meets the left side
  // just above the corner.
  bool found = false;
  // With a = 1 and b = -0.5 the shift is 2.25e-8, and at x = 0 that puts the crossing at y =
  // 2.25e-8 / 0.5 = 4.5e-8.
  for (const T2DPoint& p : *neg[0])
    found |= p.x == 0 && std::fabs(p.y - 4.5e-8) < 1e-15;
  EXPECT_TRUE(found);
}

TEST(RegionCutting, SplitLineMissingTheRegion)
{
  const TPolygonArray region = MakeSet(MakeRect(0, 0, 1, 1));
  TPolygonArray neg, pos;
  // The line x = 5 lies beyond the square, yet the split succeeds, with the whole contour on the
  // negative side.
  ASSERT_EQ(SplitPolygonsByLine(1, 0, -5, region, neg, pos, false), 1);
  ASSERT_EQ(neg.size(), 1u);
  EXPECT_TRUE(pos.empty());
  EXPECT_EQ(neg[0]->Items(), region[0]->Items());
}

TEST(RegionCutting, SplitAcrossAHole)
{
  TPolygonArray region = MakeSet(MakeRect(0, 0, 4, 4), MakeRect(1, 1, 3, 3, false));
  region[1]->m_solid = 0;
  TPolygonArray neg, pos;
  ASSERT_EQ(SplitPolygonsByLine(1, 0, -2, region, neg, pos, false), 1);
  ASSERT_EQ(neg.size(), 1u) << "a C-shaped half";
  ASSERT_EQ(pos.size(), 1u);
  // The square less its hole has area 16 - 4 = 12, shared equally by the line x = 2.
  EXPECT_NEAR(Sum(neg), 6, 1e-12);
  EXPECT_NEAR(Sum(pos), 6, 1e-12);
  // Two corners of the outline, two of the hole, and four crossings at x = 2.
  EXPECT_EQ(neg[0]->GetSize(), 8);
  EXPECT_FALSE(IsPolygonSelfIntersecting(*neg[0]));
}

// A comb: a base 1 high with n teeth 1 wide and 2 high, 1 apart.
std::unique_ptr<TPolygon2D> Comb(int n)
{
  auto p = std::make_unique<TPolygon2D>();
  const double w = 2.0 * n - 1;
  p->Add({0, 0});
  p->Add({w, 0});
  for (int k = n - 1; k >= 0; --k) {
    // The outermost sides run straight between base and tip, so they get no vertex at height 1.
    // Teeth are added from right to left, which keeps the contour counterclockwise; Comb(2) has 8
    // vertices.
    if (k < n - 1)
      p->Add({2.0 * k + 1, 1});
    p->Add({2.0 * k + 1, 3});
    p->Add({2.0 * k, 3});
    if (k > 0)
      p->Add({2.0 * k, 1});
  }
  return p;
}

TEST(RegionCutting, SplitCombWithManyCrossings)
{
  // 150 teeth: 300 crossings, more than a fixed table of 100 could keep.
  const int n = 150;
  const TPolygonArray region = MakeSet(Comb(n));
  ASSERT_NEAR(Sum(region), (2.0 * n - 1) + 2.0 * n, 1e-9);
  TPolygonArray neg, pos;
  ASSERT_EQ(SplitPolygonsByLine(0, 1, -2, region, neg, pos, false), 1);
  ASSERT_EQ(neg.size(), 1u) << "the base with its stubs";
  ASSERT_EQ(pos.size(), static_cast<size_t>(n)) << "one tip per tooth";
  // Below y = 2 remain the base of 299 and 150 stubs of area 1, together 449.
  EXPECT_NEAR(Sum(neg), (2.0 * n - 1) + n, 1e-9);
  for (const auto& tip : pos) {
    EXPECT_EQ(tip->GetSize(), 4);
    EXPECT_NEAR(PolygonSignedArea(*tip), 1, 1e-12);
  }
}

TEST(RegionCutting, SplitInTheLineFrame)
{
  const TPolygonArray region = MakeSet(MakeRect(0, 0, 2, 2));
  TPolygonArray neg, pos;
  // y = 1: the line runs along -x from (0, 1); below it is negative.
  ASSERT_EQ(SplitPolygonsByLine(0, 1, -1, region, neg, pos, true), 1);
  ASSERT_EQ(neg.size(), 1u);
  ASSERT_EQ(pos.size(), 1u);
  // In that frame a point (x, y) becomes (-x, 1 - y), so (2, 0) turns into (-2, 1).
  for (const T2DPoint& p : *neg[0]) {
    EXPECT_GE(p.y, -1e-15);
    EXPECT_LE(p.x, 1e-15);
  }
  for (const T2DPoint& p : *pos[0])
    EXPECT_LE(p.y, 1e-15);
  EXPECT_NEAR(std::fabs(Sum(neg)), 2, 1e-12) << "lengths kept";
}

TEST(RegionCutting, CutSquareByALine)
{
  const TPolygonArray region = MakeSet(MakeRect(0, 0, 2, 2));
  TPolygonArray pieces;
  T2DPointArray chord;
  // The line is given as a start point and a direction, not as two end points: here upwards from
  // (1, -1).
  ASSERT_EQ(CutRegionByLine({{1, -1}, {0, 1}}, region, pieces, chord), 1);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(Points(chord), (std::vector<T2DPoint>{{1, 0}, {1, 2}}));
  // The piece on the left of the line's direction.
  EXPECT_NEAR(PolygonSignedArea(*pieces[0]), 2, 1e-12);
  for (const T2DPoint& p : *pieces[0])
    EXPECT_LE(p.x, 1);

  TPolygonArray none;
  EXPECT_EQ(CutRegionByLine({{5, -1}, {0, 1}}, region, none, chord), 0);
  EXPECT_TRUE(none.empty());
}

TEST(RegionCutting, CutChoosesTheChordNearestTheStart)
{
  // A U open at the top: the line y = 4 crosses both arms.
  const TPolygonArray region =
      MakeSet(MakePolygon({{0, 0}, {6, 0}, {6, 6}, {4, 6}, {4, 2}, {2, 2}, {2, 6}, {0, 6}}));
  TPolygonArray pieces;
  T2DPointArray chord;
  ASSERT_EQ(CutRegionByLine({{-1, 4}, {1, 0}}, region, pieces, chord), 1);
  EXPECT_EQ(Points(chord), (std::vector<T2DPoint>{{0, 4}, {2, 4}}));
  EXPECT_NEAR(PolygonSignedArea(*pieces[0]), 4, 1e-12) << "the top of the left arm";

  // From the other side the nearest chord crosses the right arm, and the
  // piece on its left is all the rest.
  ASSERT_EQ(CutRegionByLine({{7, 4}, {-1, 0}}, region, pieces, chord), 1);
  ASSERT_EQ(pieces.size(), 2u);
  // New pieces are appended, so this one is at index 1. The whole U has area 28 and the top of the
  // right arm 4, which leaves 24.
  EXPECT_NEAR(PolygonSignedArea(*pieces[1]), 24, 1e-12);
}

struct CutCase {
  const char* name;
  std::function<TPolygonArray()> region;
  T2DSegment line;
  int result;
  std::vector<T2DPoint> chord; // empty when nothing may be appended
  double pieceArea;
};

TPolygonArray HollowSquare()
{
  return MakeSet(MakeRect(0, 0, 4, 4), MakeRect(1, 1, 3, 3, false), nullptr);
}

class Cuts : public ::testing::TestWithParam<CutCase> {};

// Areas and chords checked against shapely's split of the same polygons.
TEST_P(Cuts, PieceOnTheLeftOfTheNearestChord)
{
  const CutCase& c = GetParam();
  TPolygonArray region = c.region();
  // The builders mark contours solid unless told otherwise, so holes are marked here; in this
  // table the first contour is the outline.
  for (size_t i = 1; i < region.size(); ++i)
    region[i]->m_solid = 0;
  TPolygonArray pieces;
  T2DPointArray chord;
  ASSERT_EQ(CutRegionByLine(c.line, region, pieces, chord), c.result);
  ASSERT_EQ(chord.GetSize(), static_cast<int>(c.chord.size()));
  for (size_t i = 0; i < c.chord.size(); ++i) {
    EXPECT_NEAR(chord[static_cast<int>(i)].x, c.chord[i].x, 1e-7);
    EXPECT_NEAR(chord[static_cast<int>(i)].y, c.chord[i].y, 1e-7);
  }
  if (c.result == 0) {
    EXPECT_TRUE(pieces.empty());
    return;
  }
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_NEAR(PolygonSignedArea(*pieces[0]), c.pieceArea, 1e-7);
}

INSTANTIATE_TEST_SUITE_P(
    RegionCutting, Cuts,
    ::testing::Values(
        CutCase{"hexagon",
                [] {
                  // The line y = 2(x - 1) meets the bottom edge y = -x / 4 at x = 8 / 9, behind
                  // the start point (1, 0): a chord may reach back past the start.
                  return MakeSet(MakePolygon({{0, 0}, {4, -1}, {7, 1}, {6, 5}, {2, 6}, {-1, 3}}));
                },
                {{1, 0}, {1, 2}},
                1,
                {{0.8888889, -0.2222222}, {3.7777778, 5.5555556}},
                14.6666667},
        CutCase{"hollowSquareLeftOfItsHole", HollowSquare, {{0.5, -1}, {0, 1}}, 1, {{0.5, 0}, {0.5, 4}}, 2},
        // The nearest chord whose middle lies in the hole is no chord of the
        // region; the next runs from the outline to the hole and leaves it
        // whole.
        CutCase{"lineStartingInTheHole", HollowSquare, {{2, 2}, {1, 0}}, 0, {}, 0},
        CutCase{"lineAcrossTheHole", HollowSquare, {{2, -1}, {0, 1}}, 0, {}, 0},
        CutCase{"lineMissingTheRegion", HollowSquare, {{5, -1}, {0, 1}}, 0, {}, 0}),
    [](const testing::TestParamInfo<CutCase>& info) { return info.param.name; });

struct OrganizeCase {
  const char* name;
  std::function<TPolygonArray()> build;
  // 0 is done, 1 an empty set, 2 contours that touch or cross, 3 an outline that is not closed.
  int result;
  // Areas of the contours in their new order: positive for outer
  // boundaries, negative for holes.
  std::vector<double> areas;
};

void PrintTo(const OrganizeCase& c, std::ostream* os)
{
  *os << c.name;
}

class Organize : public testing::TestWithParam<OrganizeCase> {};

TEST_P(Organize, NestingOrderAndOrientation)
{
  const auto& c = GetParam();
  TPolygonArray set = c.build();
  const size_t count = set.size();
  ASSERT_EQ(OrganizeRegionContours(set), c.result);
  ASSERT_EQ(set.size(), count);
  // After a refusal the number of contours is checked, but not their order or direction.
  if (c.result != ORGANIZE_DONE)
    return;
  ASSERT_EQ(set.size(), c.areas.size());
  for (size_t i = 0; i < set.size(); ++i) {
    EXPECT_NEAR(PolygonSignedArea(*set[i]), c.areas[i], 1e-9) << i;
    EXPECT_EQ(set[i]->m_solid, c.areas[i] > 0 ? 1 : 0) << i;
  }
}

// An outline whose first vertex is not repeated is refused with 3, so the cases below need this
// form.
std::unique_ptr<TPolygon2D> Closed(double x0, double y0, double x1, double y1, bool ccw = true)
{
  return MakeRect(x0, y0, x1, y1, ccw, true);
}

// Outer contours and holes alternate with depth, whatever the input order and direction. In
// islandWithHoles the outline of 100 * 100 comes first, then its hole of 80 * 80, the island of 60
// * 60 and the island's holes of 10 * 10 and 10 * 15. Two squares that overlap without either
// bounding the other both stay outer contours.
INSTANTIATE_TEST_SUITE_P(
    RegionCutting, Organize,
    testing::Values(
        OrganizeCase{
            "nested", [] { return MakeSet(Closed(1, 1, 2, 2), Closed(0, 0, 4, 4, false)); }, 0, {16, -1}},
        OrganizeCase{"islandWithHoles",
                     [] {
                       TPolygonArray s;
                       s.push_back(Closed(30, 30, 40, 40)); // hole in the island
                       s.push_back(Closed(0, 0, 100, 100)); // outer
                       s.push_back(Closed(20, 20, 80, 80)); // island
                       s.push_back(Closed(10, 10, 90, 90)); // hole in the outer
                       s.push_back(Closed(60, 60, 70, 75)); // second hole in the island
                       return s;
                     },
                     0,
                     {10000, -6400, 3600, -100, -150}},
        OrganizeCase{
            "separate", [] { return MakeSet(Closed(0, 0, 1, 1), Closed(5, 5, 7, 7, false)); }, 0, {1, 4}},
        OrganizeCase{"overlappingNotContained",
                     [] { return MakeSet(Closed(0, 0, 2, 2), Closed(1, 1, 3, 3)); },
                     0,
                     {4, 4}},
        OrganizeCase{"sharedEdge", [] { return MakeSet(Closed(0, 0, 4, 4), Closed(0, 1, 2, 2)); }, 2, {}},
        OrganizeCase{
            "crossingInsideBounds",
            [] {
              // Within the bounds of a U, across its gap.
              auto u = MakePolygon({{0, 0}, {6, 0}, {6, 6}, {4, 6}, {4, 2}, {2, 2}, {2, 6}, {0, 6}, {0, 0}});
              return MakeSet(std::move(u), Closed(1, 3, 5, 4));
            },
            2,
            {}},
        OrganizeCase{"selfIntersecting",
                     [] {
                       return MakeSet(MakePolygon({{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}}));
                     },
                     2,
                     {}},
        OrganizeCase{
            "outerNotClosed", [] { return MakeSet(MakeRect(0, 0, 4, 4), Closed(1, 1, 2, 2)); }, 3, {}},
        OrganizeCase{"nothing", [] { return TPolygonArray(); }, 1, {}}),
    [](const testing::TestParamInfo<OrganizeCase>& info) { return info.param.name; });

TEST(RegionCutting, OrganizeThreeDimensionalContours)
{
  std::vector<T3DPointArray> points(2);
  for (const T3DPoint& p : std::vector<T3DPoint>{{1, 1, 5}, {2, 1, 5}, {2, 2, 5}, {1, 2, 5}, {1, 1, 5}})
    points[0].Add(p);
  for (const T3DPoint& p : std::vector<T3DPoint>{{0, 0, 7}, {0, 4, 7}, {4, 4, 7}, {4, 0, 7}, {0, 0, 7}})
    points[1].Add(p);
  // An unrelated square, so that the empty set below shows that the call cleared it.
  TPolygonArray contours = MakeSet(MakeRect(9, 9, 10, 10));
  ASSERT_EQ(OrganizeRegionContours(contours, &points), 0);
  EXPECT_TRUE(contours.empty()) << "the plane contours were only a working copy";
  // The outer contour was given second and clockwise; the heights 7 and 5 show that each contour
  // moved with its own z values.
  ASSERT_EQ(points.size(), 2u);
  // Outer first, turned counterclockwise; the hole turned clockwise.
  EXPECT_EQ(points[0][0].z, 7);
  EXPECT_EQ(points[0][1], T3DPoint(4, 0, 7));
  EXPECT_EQ(points[1][0].z, 5);
  EXPECT_EQ(points[1][1], T3DPoint(1, 2, 5));
}

} // namespace
