// The outline of a beam's elevation from its visible edges, and the point
// test it rests on; the debugging dump of the edges.
#include "detailing/BeamProjection.h"

#include "foundation/Polygon.h"

#include "UnitScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

namespace {

TEST(BeamProjection, PointOnSegment)
{
  struct Case {
    const char* name;
    T2DPoint a, b, p;
    double t;
    bool on;
  };
  const Case cases[] = {
      {"middle", {0, 0}, {2, 0}, {1, 0}, 1e-3, true},
      {"beside within t", {0, 0}, {2, 0}, {1, 0.9e-3}, 1e-3, true},
      {"beside beyond t", {0, 0}, {2, 0}, {1, 1.1e-3}, 1e-3, false},
      {"near an end, off the line", {0, 0}, {2, 0}, {2.0005, 0.0005}, 1e-3, true},
      {"past the end beyond t", {0, 0}, {2, 0}, {2.01, 0}, 1e-3, false},
      // The parameter may pass the ends only by the float epsilon.
      {"just past the end", {0, 0}, {1, 0}, {1 + 2e-7, 0}, 1e-9, false},
      {"within epsilon of the end", {0, 0}, {1, 0}, {1 + 0.5e-7, 0}, 1e-9, true},
      {"zero length, the point", {1, 1}, {1, 1}, {1, 1}, 0, true},
      {"zero length, another", {1, 1}, {1, 1}, {1, 1.0001}, 1e-5, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsPointOnSegment(c.a, c.b, c.p, c.t), c.on) << c.name;
}

std::vector<T2DSegment> Segments(const std::vector<std::pair<T2DPoint, T2DPoint>>& pairs)
{
  std::vector<T2DSegment> out;
  for (const auto& [a, b] : pairs)
    out.push_back({a, b - a});
  return out;
}

bool HasSegment(const std::vector<T2DSegment>& segments, const T2DPoint& a, const T2DPoint& b)
{
  for (const T2DSegment& s : segments) {
    const T2DPoint e = s.GetEndPoint();
    if ((Distance2D(s.start, a) < 1e-9 && Distance2D(e, b) < 1e-9) ||
        (Distance2D(s.start, b) < 1e-9 && Distance2D(e, a) < 1e-9))
      return true;
  }
  return false;
}

class Outline : public ::testing::TestWithParam<bool> {
protected:
  Outline() : units(GetParam()), m(GetParam() ? 100 : 1) {}
  T2DPoint P(double x, double y) const { return {x * m, y * m}; }
  LengthUnitScope units;
  double m;
};

// The side of a 6 m beam 0.5 deep: four edges give its four corners,
// clockwise (the outside's walk); turned, they run counterclockwise.
TEST_P(Outline, RectangleGivesItsFourCorners)
{
  auto segments = Segments({{P(0, -0.25), P(6, -0.25)},
                            {P(6, -0.25), P(6, 0.25)},
                            {P(6, 0.25), P(0, 0.25)},
                            {P(0, 0.25), P(0, -0.25)}});
  std::vector<T2DPoint> points;
  ASSERT_EQ(BuildOutlineFromSegments(segments, points), 4);
  EXPECT_EQ(segments.size(), 4u);
  TPolygon2D outline;
  outline.Items() = points;
  EXPECT_NEAR(PolygonSignedArea(outline), -3 * m * m, 1e-9 * m * m);
  ReversePolygon(outline);
  EXPECT_NEAR(PolygonSignedArea(outline), 3 * m * m, 1e-9 * m * m);
}

// A segment through vertices already made is split at them.
TEST_P(Outline, SegmentsSplitAtExistingVertices)
{
  auto segments = Segments({{P(0, 0), P(0, 1)}, {P(0, 1), P(2, 1)}, {P(2, 1), P(2, 0)}, {P(-1, 0), P(3, 0)}});
  std::vector<T2DPoint> points;
  // The square's outside walk runs round the two stubs too.
  EXPECT_EQ(BuildOutlineFromSegments(segments, points), 8);
  EXPECT_EQ(segments.size(), 6u);
  EXPECT_TRUE(HasSegment(segments, P(-1, 0), P(0, 0)));
  EXPECT_TRUE(HasSegment(segments, P(0, 0), P(2, 0)));
  EXPECT_TRUE(HasSegment(segments, P(2, 0), P(3, 0)));
}

// An end on an edge splits the edge.
TEST_P(Outline, TJunctionSplitsTheEdge)
{
  auto segments = Segments({{P(0, 0), P(2, 0)}, {P(1, 0), P(1, 1)}});
  std::vector<T2DPoint> points;
  EXPECT_GT(BuildOutlineFromSegments(segments, points), 0);
  EXPECT_EQ(segments.size(), 3u);
  EXPECT_TRUE(HasSegment(segments, P(0, 0), P(1, 0)));
  EXPECT_TRUE(HasSegment(segments, P(1, 0), P(2, 0)));
}

// An edge that cannot be linked (an end that is not a number) stops the
// build: the box of the other ends stands for the outline.
TEST_P(Outline, FailedConstructionGivesTheBoxCorners)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto segments =
      Segments({{P(0, 0), P(2, 0)}, {P(2, 0), P(2, 1)}, {P(2, 1), P(0, 1)}, {P(0, 1), T2DPoint(nan, 0)}});
  std::vector<T2DPoint> points;
  EXPECT_EQ(BuildOutlineFromSegments(segments, points), 0);
  ASSERT_EQ(points.size(), 4u);
  EXPECT_EQ(points[0], P(0, 0));
  EXPECT_EQ(points[1], P(2, 0));
  EXPECT_EQ(points[2], P(2, 1));
  EXPECT_EQ(points[3], P(0, 1));
}

// A hundred and one posts on a line, then the line a hundred and one
// times: every copy splits at every post, past fifty times the count.
TEST_P(Outline, RunawaySplittingGivesNothing)
{
  std::vector<std::pair<T2DPoint, T2DPoint>> pairs;
  for (int i = 1; i <= 101; ++i)
    pairs.push_back({P(i, 0), P(i, 1)});
  for (int i = 0; i < 101; ++i)
    pairs.push_back({P(0, 0), P(102, 0)});
  auto segments = Segments(pairs);
  std::vector<T2DPoint> points;
  EXPECT_EQ(BuildOutlineFromSegments(segments, points), 0);
  EXPECT_TRUE(points.empty());
}

INSTANTIATE_TEST_SUITE_P(MetresAndCentimetres, Outline, ::testing::Bool());

// Only behind the switch, and only into the temporary folder.
TEST(BeamProjection, SegmentDumpNeedsTheSwitch)
{
  const std::vector<T2DSegment> segments = {{{0, 0}, {1, 2}}, {{1, 2}, {-1, -2}}};
  ASSERT_FALSE(DumpProjectionSegments);
  EXPECT_TRUE(DumpSegments(segments).empty());
  std::FILE* stray = std::fopen("segm.txt", "r");
  EXPECT_EQ(stray, nullptr);
  if (stray)
    std::fclose(stray);

  DumpProjectionSegments = true;
  const std::string path = DumpSegments(segments);
  DumpProjectionSegments = false;
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.substr(path.size() - 9), "/segm.txt");
  EXPECT_NE(path.find("mirandel-"), std::string::npos);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "0.000000\t0.000000\t1.000000\t2.000000\n1.000000\t2.000000\t0.000000\t0.000000\n");
  std::remove(path.c_str());
}

} // namespace
