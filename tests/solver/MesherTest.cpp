// The mesher's building blocks: boundary subdivision, plane predicates, the
// contour checks of a region, frontal refinement and quality smoothing.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "solver/mesher/GeoMesher.h"
#include "solver/mesher/PlanePointIndex.h"
#include "solver/mesher/PlanePredicates.h"
#include "solver/mesher/PlaneTriangulation.h"
#include "solver/mesher/PolygonBoolean.h"

using namespace Tarq;

namespace {

std::vector<double> Params(bool atLeastTwo, double length, double h0, double h1, bool* result = nullptr)
{
  const double p0[3] = {0, 0, 0}, p1[3] = {length, 0, 0};
  std::vector<TBoundaryPoint> out;
  const bool ok = SubdivideSegment(atLeastTwo, p0, p1, h0, h1, out);
  if (result != nullptr)
    *result = ok;
  std::vector<double> params;
  for (const TBoundaryPoint& p : out) {
    EXPECT_DOUBLE_EQ(p.x, p.param * length);
    params.push_back(p.param);
  }
  return params;
}

TEST(SubdivideSegment, EqualAndGradedSpacings)
{
  const std::vector<double> fifths = Params(false, 10, 2, 2);
  ASSERT_EQ(fifths.size(), 4u);
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(fifths[i], 0.2 * (i + 1), 1e-15);
  const double p0[3] = {0, 0, 0}, p1[3] = {10, 0, 0};
  std::vector<TBoundaryPoint> thirds;
  ASSERT_TRUE(SubdivideSegment(false, p0, p1, 3, 3, thirds));
  ASSERT_EQ(thirds.size(), 2u);
  EXPECT_NEAR(thirds[0].param, 1.0 / 3, 1e-15);
  EXPECT_NEAR(thirds[1].param, 2.0 / 3, 1e-15);
  EXPECT_NEAR(thirds[0].spacing, 10.0 / 3, 1e-15);
  EXPECT_EQ(Params(true, 10, 3, 3).size(), 5u); // six segments
  bool ok = true;
  EXPECT_TRUE(Params(false, 1, 2, 2, &ok).empty());
  EXPECT_FALSE(ok);
  const std::vector<double> mid = Params(true, 1, 2, 2);
  ASSERT_EQ(mid.size(), 1u);
  EXPECT_DOUBLE_EQ(mid[0], 0.5);
  // Spacings 0 (a new vertex): no points, or one midpoint.
  EXPECT_TRUE(Params(false, 1, 0, 0, &ok).empty());
  EXPECT_TRUE(ok);
  EXPECT_EQ(Params(true, 1, 0, 0).size(), 1u);
  // A geometric progression from 1 to 2 over 10 (values of a hand
  // computation: r = 9/8, n = 6, k = ln(2.25)/ln(1.125)/7).
  const double graded[] = {0.0982594, 0.2085875, 0.3324665, 0.4715608, 0.6277393, 0.8031004};
  const std::vector<double> up = Params(false, 10, 1, 2);
  ASSERT_EQ(up.size(), 6u);
  for (int i = 0; i < 6; ++i)
    EXPECT_NEAR(up[i], graded[i], 5e-7);
  const std::vector<double> down = Params(false, 10, 2, 1);
  ASSERT_EQ(down.size(), 6u);
  for (int i = 0; i < 6; ++i)
    EXPECT_NEAR(down[i], 1 - graded[5 - i], 5e-7);
}

// Boundaries discretised from spacings sampled along them (an adapted
// mesh's): points at equal steps of the integral of 1 / h, their fractions
// of the whole boundary ascending whatever the pieces between samples.
TEST(SubdivideBySamples, StepsOfTheSpacingIntegral)
{
  auto params = [](const std::vector<TBoundaryPoint>& samples, bool atLeastTwo) {
    std::vector<TBoundaryPoint> out;
    SubdivideBySamples(atLeastTwo, samples, out);
    std::vector<double> t;
    for (const TBoundaryPoint& p : out)
      t.push_back(p.param);
    return t;
  };
  // h = 1 along a length of 4, sampled at uneven places.
  const std::vector<double> quarters = params({{0, 0, 1, 0}, {1.5, 0, 1, 0}, {4, 0, 1, 1}}, false);
  ASSERT_EQ(quarters.size(), 3u);
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(quarters[static_cast<size_t>(k)], (k + 1) / 4.0, 1e-12) << k;

  // h from 1 to 3 along L = 8 / ln 3: ∫ ds / h = (L / 2) ln 3 = 4 segments,
  // point k at s = (L / 2)(exp(2k / L) - 1).
  const double length = 8.0 / std::log(3.0);
  const std::vector<double> graded = params({{0, 0, 1, 0}, {length, 0, 3, 1}}, false);
  ASSERT_EQ(graded.size(), 3u);
  for (int k = 1; k <= 3; ++k)
    EXPECT_NEAR(graded[static_cast<size_t>(k - 1)], (length / 2) * (std::exp(2.0 * k / length) - 1) / length,
                1e-12);
  // The same spacing sampled once more on the way gives the same points:
  // two regions reading one boundary agree.
  const std::vector<double> resampled =
      params({{0, 0, 1, 0}, {0.3 * length, 0, 1.6, 0.3}, {length, 0, 3, 1}}, false);
  ASSERT_EQ(resampled.size(), graded.size());
  for (size_t k = 0; k < graded.size(); ++k)
    EXPECT_NEAR(resampled[k], graded[k], 1e-12) << k;

  // A short boundary: one segment, or two when asked; none for a spacing
  // that is not positive.
  EXPECT_TRUE(params({{0, 0, 5, 0}, {1, 0, 5, 1}}, false).empty());
  const std::vector<double> halves = params({{0, 0, 5, 0}, {1, 0, 5, 1}}, true);
  ASSERT_EQ(halves.size(), 1u);
  EXPECT_NEAR(halves[0], 0.5, 1e-12);
  EXPECT_TRUE(params({{0, 0, 0, 0}, {1, 0, 0.1, 1}}, false).empty());
}

TEST(PlanePredicates, EdgeCases)
{
  TPlanePoint a, b;
  EXPECT_EQ(SegmentIntersection({0, 0}, {2, 0}, {1, 0}, {3, 0}, &a, &b), 16);
  EXPECT_EQ(a.x, 1);
  EXPECT_EQ(b.x, 2);
  EXPECT_EQ(SegmentIntersection({0, 0}, {2, 0}, {2, 0}, {3, 0}, &a, nullptr), 1);
  EXPECT_EQ(a.x, 2);
  EXPECT_EQ(SegmentIntersection({0, 0}, {2, 0}, {3, 0}, {4, 0}, nullptr, nullptr), 0);
  EXPECT_EQ(SegmentIntersection({0, 0}, {2, 2}, {0, 2}, {2, 0}, &a, nullptr), 1);
  EXPECT_DOUBLE_EQ(a.x, 1);
  const std::vector<TPlanePoint> unit{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  EXPECT_EQ(PointInContour(unit, {0.5, 0.5}), 1);
  EXPECT_EQ(PointInContour(unit, {1, 0.5}), 2);
  EXPECT_EQ(PointInContour(unit, {1.5, 0.5}), 0);
  TPlanePoint c;
  double r = 0;
  TriangleCircumcircle({0, 0}, {2, 0}, {0, 2}, c, r);
  EXPECT_DOUBLE_EQ(c.x, 1);
  EXPECT_DOUBLE_EQ(c.y, 1);
  EXPECT_DOUBLE_EQ(r, std::sqrt(2.0));
  TriangleCircumcircle({0, 0}, {1, 0}, {2, 0}, c, r);
  EXPECT_DOUBLE_EQ(c.x, 0.5);
  EXPECT_DOUBLE_EQ(r, 0.5);
  // Exact signs where rounding would decide: four points on a circle,
  // and a point a rounding error off a line.
  EXPECT_EQ(InCircle({0.2, 0.1}, {0.1, 0.2}, {0, 0.1}, {0.1, 0}), 0);
  EXPECT_EQ(InCircle({1, 0}, {0, 1}, {-1, 0}, {0, -1}), 0);
  EXPECT_GT(Orient2D({0, 0}, {1, 1}, {0.5, 0.5 + std::ldexp(1.0, -53)}), 0);
  EXPECT_EQ(Orient2D({0.1, 0.1}, {0.3, 0.3}, {0.7, 0.7}), Orient2D({0.1, 0.1}, {0.3, 0.3}, {0.7, 0.7}));
}

// Hand-worked cases: rays, feet of perpendiculars, inscribed circles.
TEST(PlanePredicates, RaysProjectionsAndInscribedCircles)
{
  struct RayCase {
    TPlanePoint p1, d1, p2, d2;
    bool meet;
    TPlanePoint at;
  };
  const RayCase rays[] = {
      {{0, 0}, {1, 0}, {1, -1}, {0, 1}, true, {1, 0}},
      {{0, 0}, {1, 1}, {2, 0}, {-1, 1}, true, {1, 1}},
      {{0, 0}, {1, 0}, {0, 2}, {-3, 0}, false, {7, 7}}, // parallel: out untouched
      {{0, 0}, {1, 0}, {0, 2}, {1, 1e-8}, false, {7, 7}},
  };
  for (const RayCase& c : rays) {
    TPlanePoint out{7, 7};
    EXPECT_EQ(RayIntersection(c.p1, c.d1, c.p2, c.d2, out), c.meet);
    EXPECT_DOUBLE_EQ(out.x, c.at.x);
    EXPECT_DOUBLE_EQ(out.y, c.at.y);
  }

  struct FootCase {
    TPlanePoint p, a, b;
    int result;
    TPlanePoint foot;
  };
  const FootCase feet[] = {
      {{2, 3}, {0, 0}, {4, 0}, 1, {2, 0}},
      {{0, 2}, {0, 0}, {2, 2}, 1, {1, 1}},
      {{5, -1}, {0, 0}, {1, 0}, 1, {5, 0}}, // beyond the segment: still on the line
      {{3, 4}, {1, 1}, {1, 1}, 0, {1, 1}},  // no line
  };
  for (const FootCase& c : feet) {
    TPlanePoint out;
    EXPECT_EQ(ProjectPointOnLine(c.p, c.a, c.b, &out), c.result);
    EXPECT_DOUBLE_EQ(out.x, c.foot.x);
    EXPECT_DOUBLE_EQ(out.y, c.foot.y);
  }
  EXPECT_EQ(ProjectPointOnLine({2, 3}, {0, 0}, {4, 0}, nullptr), 1);

  struct CircleCase {
    TPlanePoint p0, p1, p2, centre;
    double radius;
  };
  const double s3 = std::sqrt(3.0);
  const CircleCase circles[] = {
      {{0, 0}, {3, 0}, {0, 4}, {1, 1}, 1.0},            // (a + b - c) / 2
      {{0, 0}, {2, 0}, {1, s3}, {1, s3 / 3}, 1.0 / s3}, // side / (2 sqrt 3)
      {{0, 4}, {0, 0}, {3, 0}, {1, 1}, 1.0},            // clockwise, same circle
      {{0, 0}, {1, 0}, {3, 0}, {0.5, 0}, 0.0},          // on one line
      {{1, 1}, {1, 1}, {3, 1}, {2, 1}, 0.0},            // two corners at one place
  };
  for (const CircleCase& c : circles) {
    TPlanePoint centre{9, 9};
    double radius = 9;
    TriangleIncircle(c.p0, c.p1, c.p2, centre, radius);
    EXPECT_NEAR(centre.x, c.centre.x, 1e-14);
    EXPECT_NEAR(centre.y, c.centre.y, 1e-14);
    EXPECT_NEAR(radius, c.radius, 1e-14);
  }
}

// Points against a face with a hole, and contours against a square.
TEST(PlanePredicates, PointsAndContoursAgainstContours)
{
  using Contour = std::vector<TPlanePoint>;
  const Contour outer{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  const Contour hole{{1, 1}, {1, 2}, {2, 2}, {2, 1}};
  struct PointCase {
    bool withHole;
    TPlanePoint q;
    int result;
  };
  const PointCase points[] = {
      {true, {0.5, 0.5}, 1}, {true, {1.5, 1.5}, 0}, {true, {1, 1.5}, 0},
      {true, {5, 5}, 0},     {true, {0, 2}, 0}, // on the outline of a face with a hole: not its own
      {false, {0, 2}, 2},    {false, {3, 3}, 1},    {false, {-1, 3}, 0},
  };
  for (const PointCase& c : points) {
    const std::vector<Contour> face =
        c.withHole ? std::vector<Contour>{outer, hole} : std::vector<Contour>{outer};
    EXPECT_EQ(PointInContours(face, c.q), c.result) << c.q.x << " " << c.q.y << " " << c.withHole;
  }
  EXPECT_EQ(PointInContours({}, {1, 1}), 0);

  const Contour ell{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  struct ContourCase2 {
    const char* name;
    Contour a, b;
    int result;
  };
  const ContourCase2 contours[] = {
      {"inside", outer, hole, 1},
      {"apart", outer, {{5, 5}, {6, 5}, {6, 6}}, 0},
      {"crossing", outer, {{3, 1}, {5, 1}, {5, 2}, {3, 2}}, 3},
      {"the same", outer, outer, -1},
      {"diagonal between corners", outer, {{4, 4}, {0, 0}, {4, 0}}, 1},
      {"touching from outside", outer, {{4, 0}, {6, 2}, {4, 4}}, 0},
      {"chord across the re-entrant corner", ell, {{2, 1}, {1, 2}}, 0},
      {"chord inside, then out", outer, {{0, 0}, {4, 4}, {6, 6}}, 3},
  };
  for (const ContourCase2& c : contours)
    EXPECT_EQ(ClassifyContour(c.a, c.b), c.result) << c.name;
}

// Unions and differences worked by hand: loop count, points per loop
// (outline first) and the area they bound.
// Points within the tolerance in x and y are found, the lowest number
// first; points on a common line (one x, or one y) far apart are not.
TEST(PlanePointIndex, FindsPointsWithinTheTolerance)
{
  PlanePointIndex index(1e-9);
  const TPlanePoint points[] = {{1, 1}, {1, 2}, {1, 1 + 5e-10}, {2, 1}, {1 - 8e-10, 1}, {0, 0}, {NAN, 0}};
  for (int i = 0; i < 7; ++i)
    index.Add(points[i], i);
  struct Case {
    TPlanePoint at;
    int found;
  };
  const Case cases[] = {
      {{1, 1}, 0},          {{1 + 9e-10, 1 - 9e-10}, 0},
      {{1, 2 + 2e-9}, -1},  {{1, 1.5}, -1},
      {{2, 1 + 1e-10}, 3},  {{1.5, 1}, -1},
      {{-1e-10, 1e-10}, 5}, {{NAN, 0}, -1},
      {{INFINITY, 0}, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(index.Find(c.at), c.found) << c.at.x << " " << c.at.y;
  // A test of the caller's own: the lowest number it accepts.
  EXPECT_EQ(index.Find({1, 1}, [](int n, const TPlanePoint&) { return n != 0; }), 2);
  EXPECT_EQ(index.Find({1, 1}, [](int, const TPlanePoint& q) { return q.x < 1; }), 4);
}

TEST(PolygonBoolean, UnionsAndDifferencesOfSquares)
{
  using Loops = std::vector<TPlaneLoop>;
  auto square = [](double x0, double y0, double x1, double y1, bool clockwise) {
    TPlaneLoop l{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    if (clockwise)
      std::reverse(l.begin(), l.end());
    return l;
  };
  struct Case {
    const char* name;
    Loops surface;
    TPlaneLoop loop;
    std::vector<size_t> points;
    double area;
  };
  const Case cases[] = {
      {"overlapping squares", {square(0, 0, 2, 2, false)}, square(1, 1, 3, 3, false), {8}, 7},
      {"squares sharing an edge", {square(0, 0, 1, 1, false)}, square(1, 0, 2, 1, false), {4}, 2},
      {"sharing part of an edge", {square(0, 0, 2, 2, false)}, square(2, 1, 3, 3, false), {8}, 6},
      {"inside the outline", {square(0, 0, 4, 4, false)}, square(1, 1, 2, 2, false), {4}, 16},
      {"around the outline", {square(1, 1, 2, 2, false)}, square(0, 0, 4, 4, false), {4}, 16},
      {"covering a hole",
       {square(0, 0, 4, 4, false), square(1, 1, 2, 2, true)},
       square(0.5, 0.5, 3, 3, false),
       {4},
       16},
      {"across a hole",
       {square(0, 0, 4, 4, false), square(1, 1, 2, 2, true)},
       square(1.5, 0.5, 3, 3, false),
       {4, 4},
       15.5}, // what is left of the hole: [1, 1.5] x [1, 2]
      {"hole across the outline", {square(0, 0, 4, 4, false)}, square(3, 1, 5, 2, true), {8}, 15},
      {"hole cutting a corner", {square(0, 0, 4, 4, false)}, square(3, 3, 5, 5, true), {6}, 15},
      {"hole sharing an edge", {square(0, 0, 4, 4, false)}, square(3, 0, 4, 4, true), {4}, 12},
      {"hole over everything", {square(1, 1, 2, 2, false)}, square(0, 0, 4, 4, true), {}, 0},
      // Touching at one point: separate loops, not one passing it twice;
      // the outline keeps the point the hole touches, though on a straight side.
      {"squares touching at a corner", {square(0, 0, 1, 1, false)}, square(1, 1, 2, 2, false), {4, 4}, 2},
      {"hole touching the outline",
       {square(0, 0, 4, 4, false)},
       {{2, 0}, {1, 1}, {2, 2}, {3, 1}},
       {4, 5},
       14},
  };
  for (const Case& c : cases) {
    Loops out;
    ASSERT_TRUE(CombineWithLoop(c.surface, c.loop, out)) << c.name;
    std::vector<size_t> points;
    double area = 0;
    for (const TPlaneLoop& l : out) {
      points.push_back(l.size());
      long double twice = 0;
      for (size_t i = 0; i < l.size(); ++i) {
        const TPlanePoint& a = l[i];
        const TPlanePoint& b = l[(i + 1) % l.size()];
        twice += static_cast<long double>(a.x) * b.y - static_cast<long double>(b.x) * a.y;
      }
      area += static_cast<double>(twice / 2);
    }
    std::sort(points.begin(), points.end());
    EXPECT_EQ(points, c.points) << c.name;
    EXPECT_NEAR(area, c.area, 1e-12) << c.name;
  }
}

// Short sides a fraction of a degree apart still cross where they do.
TEST(PlanePredicates, ShortNearlyParallelSidesCross)
{
  TPlanePoint at{-1, -1};
  ASSERT_EQ(SegmentIntersection({0, 0}, {1e-3, 1e-6}, {0, 1e-7}, {1e-3, 0}, &at, nullptr), 1);
  // y = x / 1000 meets y = 1e-7 - x / 10000 at x = 1e-7 / 1.1e-3.
  EXPECT_NEAR(at.x, 1e-7 / 1.1e-3, 1e-18);
  EXPECT_NEAR(at.y, 1e-10 / 1.1e-3, 1e-21);
}

// Two regular n-gons of circumradius 1, the second turned half a step:
// their common part is the regular 2n-gon through the crossings, of
// circumradius cos(pi/n) / cos(pi/2n). The union is a star of 4n points
// (both corners and the crossings), the difference n corner triangles.
// Many sides, so the sides' grid and the point index carry the work; at
// 4096 the corner tips are 3e-7 high and neighbouring sides cross at a
// tenth of a degree.
TEST(PolygonBoolean, StarsOfTwoTurnedPolygons)
{
  const double pi = std::acos(-1.0);
  for (int n : {7, 64, 1000, 4096}) {
    auto polygon = [&](double turn, bool clockwise) {
      TPlaneLoop l;
      for (int i = 0; i < n; ++i) {
        const double a = 2 * pi * (clockwise ? -i - turn : i + turn) / n;
        l.push_back({std::cos(a), std::sin(a)});
      }
      return l;
    };
    const double ngon = n / 2.0 * std::sin(2 * pi / n);
    const double r = std::cos(pi / n) / std::cos(pi / (2 * n));
    const double common = n * r * r * std::sin(pi / n);
    struct Case {
      const char* name;
      bool cut;
      std::vector<size_t> points;
      double area;
    };
    const Case cases[] = {
        {"union", false, {static_cast<size_t>(4 * n)}, 2 * ngon - common},
        {"difference", true, std::vector<size_t>(static_cast<size_t>(n), 3), ngon - common}};
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(n));
      std::vector<TPlaneLoop> out;
      ASSERT_TRUE(CombineWithLoop({polygon(0, false)}, polygon(0.5, c.cut), out));
      std::vector<size_t> points;
      long double area = 0;
      for (const TPlaneLoop& l : out) {
        points.push_back(l.size());
        for (size_t i = 0; i < l.size(); ++i) {
          const TPlanePoint& a = l[i];
          const TPlanePoint& b = l[(i + 1) % l.size()];
          area += (static_cast<long double>(a.x) * b.y - static_cast<long double>(b.x) * a.y) / 2;
        }
      }
      EXPECT_EQ(points, c.points);
      EXPECT_NEAR(static_cast<double>(area), c.area, 1e-12);
    }
  }
}

struct ContourCase {
  const char* name;
  std::vector<std::vector<std::array<double, 2>>> closed, open;
  std::vector<std::array<double, 2>> inner;
  int code;
};

std::vector<std::array<double, 2>> Box(double x0, double y0, double x1, double y1, bool clockwise = false)
{
  if (clockwise)
    return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

TEST(RegionContours, AsAssembled)
{
  const std::vector<ContourCase> cases = {
      {"hole clockwise", {Box(0, 0, 4, 4), Box(1, 1, 2, 2, true)}, {}, {}, 0},
      {"hole counter-clockwise", {Box(0, 0, 4, 4), Box(1, 1, 2, 2)}, {}, {}, 2002},
      {"two disjoint squares", {Box(0, 0, 1, 1), Box(2, 0, 3, 1)}, {}, {}, 0},
      {"island in a hole", {Box(0, 0, 6, 6), Box(1, 1, 5, 5, true), Box(2, 2, 3, 3)}, {}, {}, 0},
      {"crossing loops, nested boxes", {Box(0, 0, 4, 4), {{1, -1}, {2, 1}, {3, -1}, {2, 5}}}, {}, {}, 2001},
      {"crossing loops, apart boxes", {Box(0, 0, 2, 2), Box(1, 1, 3, 3, true)}, {}, {}, 2001},
      {"open polyline inside", {Box(0, 0, 4, 4)}, {{{1, 1}, {2, 2}, {3, 1}}}, {}, 0},
      {"open polyline alone", {}, {{{1, 1}, {2, 2}}}, {}, 2002},
      {"open polyline leaving", {Box(0, 0, 4, 4)}, {{{1, 1}, {5, 1}}}, {}, 2001},
      {"inner vertex outside", {Box(0, 0, 1, 1)}, {}, {{2, 2}}, 2003},
      {"inner vertex in the hole", {Box(0, 0, 4, 4), Box(1, 1, 2, 2, true)}, {}, {{1.5, 1.5}}, 2003},
      {"no loops", {}, {}, {{0.5, 0.5}}, 2000},
      {"bow-tie", {{{0, 0}, {1, 1}, {1, 0}, {0, 1}}}, {}, {}, 2001},
      {"zero-length side", {{{0, 0}, {1, 0}, {1, 1e-7}, {1, 1}}}, {}, {}, 1015},
  };
  for (const ContourCase& c : cases) {
    SCOPED_TRACE(c.name);
    TGeoModel model;
    auto vertexOf = [&](const std::array<double, 2>& p) {
      TGeoVertex v;
      v.x = p[0];
      v.y = p[1];
      v.index = static_cast<int>(model.vertices.size());
      model.vertices.push_back(v);
      return v.index;
    };
    model.regions.emplace_back(model);
    TGeoRegion& region = model.regions.back();
    for (const auto& loop : c.closed) {
      std::vector<int> v;
      for (const auto& p : loop)
        v.push_back(vertexOf(p));
      ASSERT_TRUE(region.AddLoop(v, true));
    }
    for (const auto& loop : c.open) {
      std::vector<int> v;
      for (const auto& p : loop)
        v.push_back(vertexOf(p));
      ASSERT_TRUE(region.AddLoop(v, false));
    }
    for (const auto& p : c.inner)
      ASSERT_TRUE(region.AddVertex(vertexOf(p)));
    EXPECT_EQ(CheckRegionContours(model, region), c.code);
  }
}

} // namespace

namespace {

// A convex polygon triangulated with its sides cut at spacing h (nodes on
// the sides are boundary points, the corners vertices), ready to refine.
TPlaneTriangulation Polygon(const std::vector<TPlanePoint>& corners, double h)
{
  TPlaneTriangulation tri(-1, -1, 3, 3, 100000);
  std::vector<TMeshSegment> segments;
  std::vector<int> ring;
  for (std::size_t k = 0; k < corners.size(); ++k) {
    const TPlanePoint& a = corners[k];
    const TPlanePoint& b = corners[(k + 1) % corners.size()];
    const int n = std::max(1, static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) / h + 0.5));
    for (int i = 0; i < n; ++i) {
      TTriangulationNode node;
      node.x = a.x + (b.x - a.x) * i / n;
      node.y = a.y + (b.y - a.y) * i / n;
      node.spacing = h;
      (i == 0 ? node.vertex : node.boundary) = static_cast<int>(k);
      ring.push_back(tri.Insert(node));
    }
  }
  for (std::size_t k = 0; k < ring.size(); ++k) {
    TMeshSegment s;
    s.a = ring[k];
    s.b = ring[(k + 1) % ring.size()];
    segments.push_back(s);
  }
  tri.RecoverSegments(segments);
  tri.Classify();
  return tri;
}

double MinimumQuality(const TPlaneTriangulation& tri)
{
  double worst = INFINITY;
  for (const TMeshTriangle& t : tri.Triangles())
    if (t.alive && t.inside) {
      const auto& n = tri.Nodes();
      worst = std::min(worst, TPlaneTriangulation::TriangleQuality({n[t.v[0]].x, n[t.v[0]].y},
                                                                   {n[t.v[1]].x, n[t.v[1]].y},
                                                                   {n[t.v[2]].x, n[t.v[2]].y}));
    }
  return worst;
}

} // namespace

// The frontal point for a front side (0,0)-(1,0) or (0,0)-(2,0): on the
// side's perpendicular at the ideal height (0.577 h + sqrt((0.577 h)^2 -
// p^2) from the midpoint), never below half the side nor beyond the
// circumcentre; with the circumcentre on the side (right angle at the
// opposite corner), towards that corner. Values worked by hand.
TEST(FrontalRefinement, CandidatePoints)
{
  struct Case {
    const char* name;
    TPlanePoint a, b, o, centre;
    double h;
    TPlanePoint expected;
  } cases[] = {
      {"tall, ideal height", {0, 0}, {1, 0}, {0.5, 2}, {0.5, 0.9375}, 1, {0.5, 0.864974}},
      {"tall, capped at the circumcentre", {0, 0}, {1, 0}, {0.5, 2}, {0.5, 0.9375}, 2, {0.5, 0.9375}},
      {"obtuse: centre beyond the side", {0, 0}, {1, 0}, {0.5, 0.1}, {0.5, -1.2}, 1, {0.5, 0.864974}},
      {"spacing below the side: half the side", {0, 0}, {1, 0}, {0.5, 0.1}, {0.5, -1.2}, 0.5, {0.5, 0.5}},
      {"right angle, symmetric", {0, 0}, {2, 0}, {1, 1}, {1, 0}, 2, {1, 1.729948}},
      {"right angle, towards the corner",
       {0, 0},
       {2, 0},
       {0.4, 0.8},
       {1, 0},
       2,
       {1 - 0.6 * 1.729948, 0.8 * 1.729948}},
      {"side turned the other way", {1, 0}, {0, 0}, {0.5, -2}, {0.5, -0.9375}, 1, {0.5, -0.864974}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TPlanePoint x = TPlaneTriangulation::FrontalCandidate(c.a, c.b, c.o, c.centre, c.h);
    EXPECT_NEAR(x.x, c.expected.x, 2e-6);
    EXPECT_NEAR(x.y, c.expected.y, 2e-6);
  }
}

// Every triangle starts unaccepted, whatever its size: a unit square far
// below its spacing puts its two triangles on the front, where every point
// falls too close to a corner and is dropped. At the spacing of its sides
// the square fills up, the front empties, and what is left waiting or
// unaccepted is a small part.
TEST(FrontalRefinement, FrontStartsOnTheRimAndEmpties)
{
  const std::vector<TPlanePoint> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  {
    TPlaneTriangulation coarse = Polygon(square, 10);
    coarse.RefineFrontal();
    int inside = 0;
    for (int t = 0; t < static_cast<int>(coarse.Triangles().size()); ++t)
      if (coarse.Triangles()[t].alive && coarse.Triangles()[t].inside) {
        ++inside;
        EXPECT_EQ(coarse.FrontState(t), 0);
      }
    EXPECT_EQ(inside, 2);
    EXPECT_EQ(coarse.Nodes().size(), 4u + TPlaneTriangulation::kSuperNodes);
  }
  TPlaneTriangulation fine = Polygon(square, 0.1);
  fine.RefineFrontal();
  int inside = 0, accepted = 0;
  for (int t = 0; t < static_cast<int>(fine.Triangles().size()); ++t)
    if (fine.Triangles()[t].alive && fine.Triangles()[t].inside) {
      ++inside;
      EXPECT_NE(fine.FrontState(t), 1);
      accepted += fine.FrontState(t) == 3;
    }
  // About area / (sqrt(3) / 4 h^2) = 231 triangles, most of them accepted.
  EXPECT_GT(inside, 0.85 * 231);
  EXPECT_LT(inside, 1.35 * 231);
  EXPECT_GT(accepted, 0.6 * inside);
}

// A free node moves to the mean of its ring only when the worst ring
// triangle gets better and none turns over; quality is the signed ratio of
// the inscribed to the circumscribed radius (1/2 for an equilateral
// triangle, 0 for a flat one).
TEST(QualitySmoothing, RingsAndQuality)
{
  const double s = std::sqrt(3.0) / 2;
  EXPECT_NEAR(TPlaneTriangulation::TriangleQuality({0, 0}, {1, 0}, {0.5, s}), 0.5, 1e-15);
  EXPECT_NEAR(TPlaneTriangulation::TriangleQuality({0, 0}, {0.5, s}, {1, 0}), -0.5, 1e-15);
  // Right isosceles: r = 1 - 1/sqrt(2), R = 1/sqrt(2) for legs 1.
  EXPECT_NEAR(TPlaneTriangulation::TriangleQuality({0, 0}, {1, 0}, {0, 1}), std::sqrt(2.0) - 1, 1e-15);
  EXPECT_EQ(TPlaneTriangulation::TriangleQuality({0, 0}, {1, 0}, {3, 0}), 0.0);
  EXPECT_EQ(TPlaneTriangulation::TriangleQuality({0, 0}, {1, 0}, {1, 0}), 0.0);

  std::vector<TPlanePoint> hexagon;
  for (int k = 0; k < 6; ++k)
    hexagon.push_back({std::cos(M_PI / 3 * k), std::sin(M_PI / 3 * k)});
  struct Case {
    const char* name;
    TPlanePoint at;
    std::vector<TPlanePoint> ring;
    bool moves;
    TPlanePoint to;
  } cases[] = {
      {"equilateral ring", {0, 0}, hexagon, false, {}},
      {"off the centre", {0.3, 0.1}, hexagon, true, {0, 0}},
      // The mean (0.92, 0) lies beyond the notch at (0.6, 0): two ring
      // triangles would turn over.
      {"chevron", {0, 0}, {{-1, -1}, {3, -1}, {0.6, 0}, {3, 1}, {-1, 1}}, false, {}},
      {"one neighbour", {0, 0}, {{1, 0}}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPlanePoint to{};
    EXPECT_EQ(TPlaneTriangulation::SmoothedPosition(c.at, c.ring, to), c.moves);
    if (c.moves) {
      EXPECT_NEAR(to.x, c.to.x, 1e-15);
      EXPECT_NEAR(to.y, c.to.y, 1e-15);
    }
  }
}

// Smoothing a refined mesh: the rim's nodes stay where they are, no
// triangle turns over, the worst triangle does not get worse, and a second
// round moves far less than the first.
TEST(QualitySmoothing, RefinedPolygonKeepsItsRim)
{
  TPlaneTriangulation tri = Polygon({{0, 0}, {2, 0}, {2.4, 1.1}, {0.7, 1.6}, {-0.3, 0.8}}, 0.1);
  tri.RefineFrontal();
  std::vector<TTriangulationNode> before = tri.Nodes();
  const double worstBefore = MinimumQuality(tri);
  const double first = tri.SmoothByQuality(5);
  EXPECT_GT(first, 0);
  for (std::size_t i = 0; i < before.size(); ++i)
    if (before[i].vertex >= 0 || before[i].boundary >= 0 || i < TPlaneTriangulation::kSuperNodes) {
      EXPECT_EQ(tri.Nodes()[i].x, before[i].x);
      EXPECT_EQ(tri.Nodes()[i].y, before[i].y);
    }
  EXPECT_GT(MinimumQuality(tri), 0);
  EXPECT_GE(MinimumQuality(tri), worstBefore);
  EXPECT_LT(tri.SmoothByQuality(5), 0.5 * first);
}

// The triangles a build is judged by, against the meshes made: where the
// spacing is coarser than the region the estimate is what any triangulation
// of the region's points holds (2n + b - 2 for n inner vertices and b
// boundary segments, a short boundary one segment; inner vertices kept off
// the sides' diametral circles, which would split a side), and where it is
// fine the area over the spacing is near the refined mesh's count.
TEST(TriangleEstimate, AgainstTheMeshesMade)
{
  auto polygon = [](int sides, double radius) {
    std::vector<std::array<double, 2>> o;
    for (int i = 0; i < sides; ++i)
      o.push_back({radius * std::cos(2 * M_PI * i / sides), radius * std::sin(2 * M_PI * i / sides)});
    return o;
  };
  const struct {
    const char* name;
    std::vector<std::array<double, 2>> outline, inner;
    double spacing;
    int flags;
    double estimate, tolerance;
  } cases[] = {
      {"48 short sides, five inner vertices",
       polygon(48, 4),
       {{-1, 0.5}, {0.2, -0.9}, {0.7, 1.1}, {1.3, -0.2}, {-0.4, -0.3}},
       10,
       0,
       56,
       0},
      {"48 sides each shorter than the spacing", polygon(48, 4), {}, 10, kMeshRefine, 46, 0},
      {"thin strip", {{0, 0}, {2000, 0}, {2000, 1}, {0, 1}}, {}, 10, kMeshRefine, 400, 0},
      {"fine square",
       {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
       {},
       0.5,
       kMeshRefine,
       100 / (std::sqrt(3.0) / 16),
       0.02},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TGeoModel model;
    auto vertex = [&](const std::array<double, 2>& p) {
      TGeoVertex v;
      v.x = p[0];
      v.y = p[1];
      v.meshSpace = c.spacing;
      v.index = static_cast<int>(model.vertices.size());
      model.vertices.push_back(v);
      return v.index;
    };
    std::vector<int> loop;
    for (const auto& p : c.outline)
      loop.push_back(vertex(p));
    model.regions.emplace_back(model);
    TGeoRegion& region = model.regions.back();
    ASSERT_TRUE(region.AddLoop(loop, true));
    for (const auto& p : c.inner)
      ASSERT_TRUE(region.AddVertex(vertex(p)));
    const double estimate = RegionTriangleEstimate(model, model.regions.back(), c.flags & kMeshRefine);
    EXPECT_NEAR(estimate, c.estimate, 1e-9 * c.estimate);
    ASSERT_EQ(BuildMesh(model, c.flags), 0);
    const double made = static_cast<double>(model.regions.back().mesh.faces.size());
    EXPECT_NEAR(made, estimate, c.tolerance * estimate);
  }
}
