#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "cad/EntityChecks.h"
#include "cad/SnapSegment.h"
#include "cad/entities/Circle.h"
#include "cad/entities/Line.h"
#include "cad/entities/RegionEntity.h"
#include "foundation/Intersections.h"
#include "foundation/RecordingDoubleDC.h"
#include "platform/core/MessageSink.h"
#include "sections/SolidRegions.h"

namespace {

// A 0.3 × 0.5 rectangle shown as an entity.
class RegionEntityTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    rectangle.SetDimensions(0.5, 0.3, 0, 0, 0, 0);
    entity.SetRegion(&rectangle);
  }
  TRectSolidRegion rectangle;
  TRegionEntity entity;
  PlainMapping view;
};

TEST_F(RegionEntityTest, OutlineGivesFourEdgesAndTheirSnaps)
{
  const auto edges = entity.GetEdges();
  ASSERT_EQ(edges.size(), 4u);
  T2DRect extent;
  entity.GetBoundingRect(extent, &view);
  // The region's first dimension runs along y.
  EXPECT_NEAR(extent.GetWidth(), 0.3, 1e-12);
  EXPECT_NEAR(extent.GetHeight(), 0.5, 1e-12);
  // Every corner snaps as a vertex, every edge's middle as a midpoint.
  for (const auto& [a, b] : edges) {
    T3DPoint out;
    int kind = 0;
    EXPECT_NEAR(entity.FindSnapPoint({&entity, {}, 1}, a, a, &view, snapEnd, out, kind, {}), 0, 1e-12);
    EXPECT_EQ(kind, snapEnd);
    const T3DPoint middle = ScaleVector3D(0.5, a.Add(b));
    entity.FindSnapPoint({&entity, {}, 1}, middle, a, &view, snapMiddle, out, kind, {});
    EXPECT_EQ(kind, snapMiddle);
    ExpectPoint(out, middle.x, middle.y);
  }
  // The foot of the cursor on the nearest edge's line.
  T3DPoint out;
  int kind = 0;
  const T3DPoint corner = edges[0].first, next = edges[0].second;
  const T3DPoint inside = ScaleVector3D(0.5, corner.Add(next)).Add(P(0.001, 0.001));
  entity.FindSnapPoint({&entity, {}, 1}, inside, inside, &view, snapNearest, out, kind, {});
  EXPECT_EQ(kind, snapNearest);
  EXPECT_TRUE(IsPointOnLine3D(corner, next, out) || out.Subtract(inside).Length() < 0.002);
}

// Near the right edge's middle (x2, ym): the cursor's foot on the edge,
// the reference point's foot, and where a crossing line meets the edge.
TEST_F(RegionEntityTest, FootPerpendicularAndIntersectionSnaps)
{
  T2DRect extent;
  entity.GetBoundingRect(extent, &view);
  const double x2 = extent.x2, ym = (extent.y1 + extent.y2) / 2;
  TLine crossing(P(x2 - 1, ym - 0.05), P(x2 + 1, ym + 0.05), 7);
  const std::vector<SSnapEntity> others = {{&crossing, {}, 0}};
  const struct {
    const char* what;
    int mode;
    T3DPoint cursor, reference, expected;
  } cases[] = {
      {"foot", snapNearest, P(x2 - 0.01, ym + 0.02), P(0, 0), P(x2, ym + 0.02)},
      {"perpendicular", snapPerpendicular, P(x2 - 0.01, ym + 0.02), P(x2 + 3, ym + 0.05), P(x2, ym + 0.05)},
      {"intersection", snapIntersection, P(x2 - 0.01, ym + 0.02), P(0, 0), P(x2, ym)},
  };
  for (const auto& c : cases) {
    T3DPoint out;
    int kind = 0;
    EXPECT_GE(entity.FindSnapPoint({&entity, {}, 1}, c.cursor, c.reference, &view, c.mode, out, kind, others),
              0.0)
        << c.what;
    EXPECT_EQ(kind, c.mode) << c.what;
    EXPECT_NEAR(out.x, c.expected.x, 1e-12) << c.what;
    EXPECT_NEAR(out.y, c.expected.y, 1e-12) << c.what;
  }
  // Asked by a circle, which knows no region: through the edges.
  const TCircle circle(P(x2, ym), 0.1, P(0, 0, 1), 8);
  std::vector<T3DPoint> points;
  ASSERT_EQ(circle.Intersect(&entity, points, 0), 1);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_NEAR(points[0].x, x2, 1e-12);
  EXPECT_NEAR(std::abs(points[0].y - ym), 0.1, 1e-12);
  EXPECT_NEAR(points[0].y + points[1].y, 2 * ym, 1e-12);
  points.clear();
  EXPECT_EQ(entity.Intersect(&entity, points, 0), 0);
  TRegionEntity none;
  EXPECT_EQ(none.Intersect(&crossing, points, 0), 0);
  EXPECT_TRUE(points.empty());
}

TEST_F(RegionEntityTest, FenceAcrossAnEdgeGivesThePointOnIt)
{
  T2DRect extent;
  entity.GetBoundingRect(extent, nullptr);
  const double y = (extent.y1 + extent.y2) / 2;
  // A thin fence across the right edge, and one beside the shape.
  const std::vector<T2DPoint> across = {{extent.x2 - 0.01, y},
                                        {extent.x2 + 0.01, y},
                                        {extent.x2 + 0.01, y + 0.001},
                                        {extent.x2 - 0.01, y + 0.001}};
  T3DPoint hit;
  ASSERT_EQ(entity.IntersectsFence(across, nullptr, &hit), 1);
  EXPECT_NEAR(hit.x, extent.x2, 1e-12);
  EXPECT_NEAR(hit.y, y, 1e-3);
  const std::vector<T2DPoint> beside = {{extent.x2 + 1, y}, {extent.x2 + 2, y}, {extent.x2 + 2, y + 1}};
  EXPECT_EQ(entity.IntersectsFence(beside, nullptr, nullptr), 0);
}

TEST_F(RegionEntityTest, DescribesTheRegionAndLeavesOutAZeroCount)
{
  Platform::ScopedTraceRecorder trace;
  std::string text;
  EXPECT_EQ(entity.GetInfoText(text), 1);
  EXPECT_NE(text.find("REGIONE"), std::string::npos);
  EXPECT_NE(text.find("Numero poligoni:\t1\r\n"), std::string::npos);
  EXPECT_NE(text.find("Area:\t 0.15"), std::string::npos);
  TRegionEntity empty;
  empty.GetInfoText(text);
  EXPECT_NE(text.find("Numero poligoni:\t\r\n"), std::string::npos);
}

TEST_F(RegionEntityTest, WithoutARegionItOffersNothing)
{
  // As loaded from a file: the archive holds nothing of the region.
  TRegionEntity loaded;
  CArchive in(std::vector<std::uint8_t>{});
  loaded.Serialize(in);
  CArchive out;
  entity.Serialize(out);
  EXPECT_TRUE(out.Bytes().empty());
  RecordingDoubleDC dc;
  EXPECT_EQ(loaded.Draw(&dc, 0), 1);
  EXPECT_TRUE(dc.Named("DrawPolyline").empty());
  T2DRect extent;
  loaded.GetBoundingRect(extent, nullptr);
  EXPECT_TRUE(extent.IsEmpty());
  T3DPoint point;
  int kind = 0;
  EXPECT_EQ(loaded.FindSnapPoint({&loaded, {}, 1}, P(0, 0), P(0, 0), &view, 0xFF, point, kind, {}), -1.0);
  EXPECT_EQ(loaded.IntersectsFence({{-1, -1}, {1, -1}, {1, 1}}, nullptr, nullptr), 0);
}

TEST_F(RegionEntityTest, CopyShowsItsOwnClone)
{
  std::unique_ptr<TEntity> copy(entity.CopyAttributesTo(nullptr));
  auto* region = dynamic_cast<TRegionEntity*>(copy.get());
  ASSERT_NE(region, nullptr);
  ASSERT_NE(region->GetRegion(), nullptr);
  EXPECT_NE(region->GetRegion(), &rectangle);
  EXPECT_EQ(region->GetEdges().size(), 4u);
}

} // namespace
