/*
 * Pins down the contour functions on small shapes whose answers can be worked out by hand: signed
 * area, point location, nesting, bounds, archive bytes and drawing. Contours come from the shared
 * builders, where the vertex order sets the sign of the area. Point location in a square runs as a
 * table over both orientations, and drawing is checked through the calls that a recording context
 * collects.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "foundation/Polygon.h"
#include "platform/core/Archive.h"
#include "tests/foundation/PolygonShapes.h"
#include "tests/foundation/RecordingDoubleDC.h"

namespace {

TEST(Polygon, SignedAreaFollowsOrientation)
{
  EXPECT_EQ(PolygonSignedArea(*MakeRect(0, 0, 1, 1)), 1.0);
  EXPECT_EQ(PolygonSignedArea(*MakeRect(0, 0, 1, 1, false)), -1.0);
  EXPECT_EQ(PolygonSignedArea(*MakeRect(0, 0, 1, 1, true, true)), 1.0) << "a closing repeat adds nothing";
  EXPECT_EQ(PolygonSignedArea(TPolygon2D()), 0.0);
  auto square = MakeRect(0, 0, 2, 3);
  ReversePolygon(*square);
  EXPECT_EQ(PolygonSignedArea(*square), -6.0);
  // Reversing puts the old last corner, (0, 3), first.
  EXPECT_EQ((*square)[0], T2DPoint(0, 3));
}

struct InsideCase {
  const char* name;
  T2DPoint q;
  // 0 is outside, 1 inside and 2 on the contour.
  int expected;
};

void PrintTo(const InsideCase& c, std::ostream* os)
{
  *os << c.name;
}

class PointInSquare : public testing::TestWithParam<InsideCase> {};

TEST_P(PointInSquare, Classified)
{
  EXPECT_EQ(PointInPolygon(*MakeRect(0, 0, 2, 2), GetParam().q), GetParam().expected);
  // The orientation of the contour does not matter.
  EXPECT_EQ(PointInPolygon(*MakeRect(0, 0, 2, 2, false), GetParam().q), GetParam().expected);
}

// Seen from (1, 1e-4), the two ends of the bottom edge lie about 2e-4 radians short of opposite
// directions, and the point still counts as on the edge. From (1, 1e-3) it is about 2e-3 radians
// and the point is inside, so the two rows enclose the tolerance.
INSTANTIATE_TEST_SUITE_P(Polygon, PointInSquare,
                         testing::Values(InsideCase{"centre", {1, 1}, 1}, InsideCase{"vertex", {2, 2}, 2},
                                         InsideCase{"edge", {1, 0}, 2},
                                         InsideCase{"withinAngleTolerance", {1, 1e-4}, 2},
                                         InsideCase{"offEdgeBeyondAngleTolerance", {1, 1e-3}, 1},
                                         InsideCase{"outsideBox", {5, 1}, 0},
                                         InsideCase{"levelWithTopEdge", {3, 2}, 0},
                                         InsideCase{"levelWithVertexLeft", {-1, 0}, 0}),
                         [](const testing::TestParamInfo<InsideCase>& info) { return info.param.name; });

TEST(Polygon, FigureEightIsInsideInBothLobes)
{
  // The two lobes wind opposite ways: +1 in one, -1 in the other.
  const auto eight = MakePolygon({{0, 0}, {2, 2}, {2, 0}, {0, 2}});
  // The cross products of successive vertices are 0, -4, 4 and 0, so the lobes cancel although
  // each covers an area of 1.
  EXPECT_EQ(PolygonSignedArea(*eight), 0.0);
  EXPECT_EQ(PointInPolygon(*eight, {0.3, 1}), 1);
  EXPECT_EQ(PointInPolygon(*eight, {1.7, 1}), 1);
  EXPECT_EQ(PointInPolygon(*eight, {1, 1.7}), 0);
  EXPECT_EQ(PointInPolygon(*eight, {1, 1}), 2) << "the crossing lies on both edges";
  EXPECT_TRUE(IsPolygonSelfIntersecting(*eight));
}

TEST(Polygon, RegionWithHole)
{
  const TPolygonArray region = MakeSet(MakeRect(0, 0, 4, 4), MakeRect(1, 1, 2, 2, false), nullptr);
  region[1]->m_solid = 0;
  EXPECT_TRUE(PointInRegion(region, {0, 3})) << "on the outer contour";
  EXPECT_TRUE(PointInRegion(region, {3, 3}));
  EXPECT_FALSE(PointInRegion(region, {1.5, 1.5})) << "in the hole";
  // A point on a boundary goes with the contour it lies on: that keeps it in the region on an
  // outline and takes it out on a hole.
  EXPECT_FALSE(PointInRegion(region, {1, 1.5})) << "on the hole";
  EXPECT_FALSE(PointInRegion(region, {5, 5}));

  // A further solid contour adds its area.
  TPolygonArray islands = MakeSet(MakeRect(0, 0, 1, 1), MakeRect(3, 3, 4, 4));
  EXPECT_TRUE(PointInRegion(islands, {3.5, 3.5}));
  EXPECT_THROW(PointInRegion(TPolygonArray(), {0, 0}), std::invalid_argument);
}

TEST(Polygon, SelfIntersectionAndNesting)
{
  EXPECT_FALSE(IsPolygonSelfIntersecting(*MakeRect(0, 0, 1, 1)));
  EXPECT_FALSE(IsPolygonSelfIntersecting(*MakeRect(0, 0, 1, 1, true, true)));
  // A contour that touches itself at a vertex.
  EXPECT_TRUE(IsPolygonSelfIntersecting(*MakePolygon({{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}})));

  const auto outer = MakeRect(0, 0, 10, 10);
  EXPECT_TRUE(PolygonInsidePolygon(*outer, *MakeRect(2, 2, 3, 3)));
  EXPECT_FALSE(PolygonInsidePolygon(*outer, *MakeRect(0, 2, 3, 3))) << "touching is not inside";
  EXPECT_FALSE(PolygonInsidePolygon(*outer, *MakeRect(8, 8, 12, 12)));
  // Inside the bounds of a U but across its gap.
  const auto u = MakePolygon({{0, 0}, {6, 0}, {6, 6}, {4, 6}, {4, 2}, {2, 2}, {2, 6}, {0, 6}});
  // All four corners lie in the arms of the U, so corner checks alone would accept the rectangle;
  // its long edges leave the U between x = 2 and x = 4.
  EXPECT_FALSE(PolygonInsidePolygon(*u, *MakeRect(1, 3, 5, 4)));
}

TEST(Polygon, BoundsSkipNullContours)
{
  TPolygonArray set = MakeSet(MakeRect(0, 0, 1, 1));
  set.push_back(nullptr);
  set.push_back(MakeRect(-2, 3, -1, 5));
  T2DRect r;
  GetPolygonsBounds(r, set);
  EXPECT_EQ(r.GetMinCorner(), T2DPoint(-2, 0));
  EXPECT_EQ(r.GetMaxCorner(), T2DPoint(1, 5));
  // r still holds the earlier bounds, so an empty result shows that a polygon without points
  // resets it.
  GetPolygonBounds(r, TPolygon2D());
  EXPECT_TRUE(r.IsEmpty());
}

TEST(Polygon, ArchiveFormIsCountThenPoints)
{
  const auto p = MakePolygon({{1, 2}, {3, 4}});
  CArchive out;
  p->Serialize(out);
  // Two bytes of count, low byte first, then two doubles for each point: 2 + 2 * 16 = 34.
  ASSERT_EQ(out.Bytes().size(), 2u + 2 * 16);
  EXPECT_EQ(out.Bytes()[0], 2);
  EXPECT_EQ(out.Bytes()[1], 0);

  CArchive in(out.Bytes());
  TPolygon2D back;
  back.Serialize(in);
  ASSERT_EQ(back.GetSize(), 2);
  EXPECT_EQ(back[1], T2DPoint(3, 4));

  // A count larger than the data is refused before anything is allocated,
  // and the polygon keeps its points.
  std::vector<std::uint8_t> bytes = out.Bytes();
  bytes[0] = 0xFF;
  bytes[1] = 0xFF;
  // In MFC's count form a word of 0xFFFF hands over to a four-byte count, here 0x0FFFFFFF, far
  // above the two points that follow.
  bytes.insert(bytes.begin() + 2, {0xFF, 0xFF, 0xFF, 0x0F});
  CArchive bad(bytes);
  EXPECT_THROW(back.Serialize(bad), CArchiveException);
  EXPECT_EQ(back.GetSize(), 2);
}

TEST(Polygon, IndexOutsideIsAnError)
{
  const auto p = MakeRect(0, 0, 1, 1);
  EXPECT_THROW((*p)[4], std::invalid_argument);
  EXPECT_THROW((*p)[-1], std::invalid_argument);
}

TEST(Polygon, DrawFilledPolygons)
{
  TPolygonArray set = MakeSet(MakeRect(0, 0, 4, 4), nullptr, nullptr);
  set.push_back(nullptr);
  set.push_back(MakeRect(1, 1, 2, 2, false));

  RecordingDoubleDC outline;
  DrawFilledPolygons(outline, set, true);
  ASSERT_EQ(outline.calls.size(), 2u);
  EXPECT_EQ(outline.calls[0].op, "DrawPolyline");
  EXPECT_EQ(outline.calls[0].flag, 1) << "closed";
  // Four corners with two coordinates each; the null contours leave no call of their own.
  EXPECT_EQ(outline.calls[1].values.size(), 8u);

  RecordingDoubleDC fill;
  DrawFilledPolygons(fill, set, false);
  ASSERT_EQ(fill.calls.size(), 1u);
  EXPECT_EQ(fill.calls[0].op, "FillPolyPolygons");
  EXPECT_EQ(fill.calls[0].flag, 2) << "two contours";
  // The sixteen coordinates of both contours, then their two vertex counts.
  EXPECT_EQ(fill.calls[0].values.size(), 16u + 2);

  RecordingDoubleDC single;
  DrawFilledPolygons(single, MakeSet(MakeRect(0, 0, 1, 1)), false);
  ASSERT_EQ(single.calls.size(), 1u);
  // A single contour takes the call without counts.
  EXPECT_EQ(single.calls[0].op, "FillPolyPolygon");
}

} // namespace
