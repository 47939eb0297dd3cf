/*
 * Checks geometry helpers for intersections, arc angles, projections, triangle picking, dimension
 * lines and contour band fills against results worked out by hand. A large table drives one
 * parameterized test: small adapters wrap a helper call in a closure that returns its code and the
 * numbers it wrote as an Outcome, which the test compares with the expected one. TwoPoints and
 * OneValue preset the outputs to a sentinel, so a row also states which outputs a helper leaves
 * alone. Helpers that need more setup have tests of their own further down. The band fill tests
 * draw into a RecordingDoubleDC and inspect the calls it recorded.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <cmath>
#include <functional>
#include <numeric>
#include <vector>

#include "foundation/Intersections.h"
#include "tests/foundation/RecordingDoubleDC.h"

namespace {

// The arc cosine of -1 is pi; M_PI is not part of standard C++.
const double kPi = std::acos(-1.0);

// What a helper answered: its result and the numbers it wrote.
struct Outcome {
  // The codes differ by helper. In the circle rows they act as bits, 1 for the first output, 2 for
  // the second and 3 for both, while 16 marks collinear or parallel lines and identical circles.
  int result;
  std::vector<double> values;
};

// The call is held as a std::function so that helpers with different signatures fit in one table;
// it runs only when the test body calls it.
struct ToleranceCase {
  const char* name;
  std::function<Outcome()> run;
  Outcome expected;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failure would show the raw bytes of the struct.
void PrintTo(const ToleranceCase& c, std::ostream* os)
{
  *os << c.name;
}

class Tolerances : public testing::TestWithParam<ToleranceCase> {};

TEST_P(Tolerances, ResultAndPoints)
{
  const auto& c = GetParam();
  const Outcome got = c.run();
  EXPECT_EQ(got.result, c.expected.result);
  // This has to be an ASSERT: the loop below indexes both vectors by the size of the first, so
  // going on after a mismatch could read past the end of the expected values.
  ASSERT_EQ(got.values.size(), c.expected.values.size());
  for (size_t i = 0; i < got.values.size(); ++i)
    EXPECT_NEAR(got.values[i], c.expected.values[i], 1e-9) << "value " << i;
}

// Two plane points from a helper with two outputs.
template <class F> std::function<Outcome()> TwoPoints(F f)
{
  // The helper is captured by value because the closure outlives this call: it is stored in the
  // table and run later.
  return [f] {
    // The start value equals kUnset, so a row that expects kUnset proves that the helper did not
    // write that coordinate.
    T2DPoint a(-99, -99), b(-99, -99);
    const int r = f(&a, &b);
    return Outcome{r, {a.x, a.y, b.x, b.y}};
  };
}

template <class F> std::function<Outcome()> Flag(F f)
{
  // Any nonzero answer becomes 1, so rows built with this adapter check success or failure and not
  // the exact code.
  return [f] { return Outcome{f() ? 1 : 0, {}}; };
}

template <class F> std::function<Outcome()> OneValue(F f)
{
  return [f] {
    double v = -99;
    const int r = f(&v);
    return Outcome{r, {v}};
  };
}

// Unit circle, and a horizontal line that misses it by 1e-9 in the
// discriminant: within the tangency tolerance for lines, not for segments.
const double kNearTangent = std::sqrt(1 + 1e-9 / 16);
// Must stay equal to the start values in TwoPoints and OneValue, and must not be a coordinate that
// a helper could really produce in these rows.
const double kUnset = -99;

INSTANTIATE_TEST_SUITE_P(
  Intersections, Tolerances,
  testing::Values(
    ToleranceCase{"segmentsOverlapCollinear",
                  TwoPoints([](T2DPoint* a, T2DPoint* b) {
                    // On the x axis the segments cover 0..2 and 1..3. They share 1..2, and the
                    // ends of that stretch are the two outputs.
                    return IntersectSegments2D({0, 0}, {2, 0}, {1, 0}, {3, 0}, a, b);
                  }),
                  {16, {1, 0, 2, 0}}},
    ToleranceCase{"segmentsTouchEndToEnd",
                  TwoPoints([](T2DPoint* a, T2DPoint* b) {
                    // Also collinear, but the shared stretch shrinks to one point, so the code is
                    // 1 and not 16, and both outputs hold that point.
                    return IntersectSegments2D({0, 0}, {1, 0}, {1, 0}, {2, 0}, a, b);
                  }),
                  {1, {1, 0, 1, 0}}},
    ToleranceCase{"segmentsCross",
                  TwoPoints([](T2DPoint* a, T2DPoint* b) {
                    // A single crossing is written to both outputs, so a caller may read either
                    // one.
                    return IntersectSegments2D({0, 0}, {1, 1}, {0, 1}, {1, 0}, a, b);
                  }),
                  {1, {0.5, 0.5, 0.5, 0.5}}},
    ToleranceCase{"segmentsVerticalApart",
                  TwoPoints([](T2DPoint* a, T2DPoint* b) {
                    // The y ranges overlap in 1..2, so only the gap of 1e-6 in x keeps the
                    // segments apart. A collinearity tolerance looser than that would turn this
                    // into an overlap.
                    return IntersectSegments2D({0, 0}, {0, 2}, {1e-6, 1}, {1e-6, 3}, a, b);
                  }),
                  {0, {kUnset, kUnset, kUnset, kUnset}}},
    ToleranceCase{"segmentsParallelSlanted",
                  TwoPoints([](T2DPoint* a, T2DPoint* b) {
                    // Both directions are (2, 2), but (1, 0) does not lie on y = x, so the
                    // segments are parallel without being collinear.
                    return IntersectSegments2D({0, 0}, {2, 2}, {1, 0}, {3, 2}, a, b);
                  }),
                  {0, {kUnset, kUnset, kUnset, kUnset}}},
    ToleranceCase{"segmentsNoOutputs",
                  Flag([] { return IntersectSegments2D({0, 0}, {1, 1}, {0, 1}, {1, 0}, nullptr, nullptr); }),
                  {1, {}}},
    ToleranceCase{"lineMeetsSegmentBeyondLineEnds",
                  TwoPoints([](T2DPoint* a, T2DPoint* b) {
                    // The first two points give the unbounded line and the last two the segment,
                    // whatever order the function name suggests: the hit at x = 5 lies outside
                    // 0..1 but between y = -1 and y = 1.
                    return IntersectSegmentWithLine2D({0, 0}, {1, 0}, {5, -1}, {5, 1}, a, b);
                  }),
                  {1, {5, 0, 5, 0}}},
    ToleranceCase{"lineMissesSegmentBeyondItsEnds",
                  TwoPoints([](T2DPoint* a, T2DPoint* b) {
                    // The line y = 0 would meet x = 0.5 at y = 0, but the segment covers only y =
                    // 1..2, so its ends do limit the result.
                    return IntersectSegmentWithLine2D({0, 0}, {1, 0}, {0.5, 1}, {0.5, 2}, a, b);
                  }),
                  {0, {kUnset, kUnset, kUnset, kUnset}}},
    ToleranceCase{"lineAlongSegment",
                  TwoPoints([](T2DPoint* a, T2DPoint* b) {
                    // When the segment lies on the line, the whole segment is the intersection and
                    // its own ends come back, even though they are beyond the points that define
                    // the line.
                    return IntersectSegmentWithLine2D({0, 0}, {1, 0}, {2, 0}, {3, 0}, a, b);
                  }),
                  {16, {2, 0, 3, 0}}},
    ToleranceCase{"linesParallel",
                  TwoPoints([](T2DPoint* a, T2DPoint*) {
                    // Distinct parallel lines answer 16 here, not 0, and write no point.
                    // IntersectLines2D further down answers 0 for parallel lines, so the codes of
                    // the two helpers are not interchangeable.
                    return IntersectLinesByPoints2D({0, 0}, {1, 1}, {0, 1}, {2, 3}, a);
                  }),
                  {16, {kUnset, kUnset, kUnset, kUnset}}},
    ToleranceCase{"linesCross",
                  TwoPoints([](T2DPoint* a, T2DPoint*) {
                    // The last two points define the line x = 3 and neither reaches y = 0, yet the
                    // crossing is found. This helper has one output, so the second point keeps its
                    // sentinel.
                    return IntersectLinesByPoints2D({0, 0}, {1, 0}, {3, 1}, {3, 2}, a);
                  }),
                  {1, {3, 0, kUnset, kUnset}}},
    ToleranceCase{"lineNearlyTangentToCircle",
                  TwoPoints([](T2DPoint* a, T2DPoint* b) {
                    // With the direction (2, 0) the quadratic has a = 4, b = -4 and c =
                    // kNearTangent², so the discriminant is 16 - 16·(1 + 1e-9/16) = -1e-9. Treated
                    // as zero it gives t = 4/8 = 0.5, the point (0, kNearTangent), which lies on
                    // the line and just outside the circle.
                    return IntersectLineCircle2D({-1, kNearTangent}, {1, kNearTangent}, {0, 0}, 1, a, b);
                  }),
                  {3, {0, kNearTangent, 0, kNearTangent}}},
    ToleranceCase{"segmentNearlyTangentToCircle",
                  TwoPoints([](T2DPoint* a, T2DPoint* b) {
                    // The same numbers as in the row above, but here the slightly negative
                    // discriminant counts as a miss. Sharing one tolerance between the two helpers
                    // would break one of the rows.
                    return IntersectSegmentCircle2D({-1, kNearTangent}, {1, kNearTangent}, {0, 0}, 1, a, b);
                  }),
                  {0, {kUnset, kUnset, kUnset, kUnset}}},
    ToleranceCase{"segmentEndsInsideCircle",
                  TwoPoints([](T2DPoint* a, T2DPoint* b) {
                    // The line through the segment meets the circle at x = -2 and x = 2. The first
                    // lies before the start, so only the second output is written and the code is
                    // 2. A caller must check the code before reading the first point.
                    return IntersectSegmentCircle2D({0, 0}, {3, 0}, {0, 0}, 2, a, b);
                  }),
                  {2, {kUnset, kUnset, 2, 0}}},
    ToleranceCase{"circlesEqualConcentric",
                  TwoPoints([](T2DPoint* a, T2DPoint* b) { return IntersectCircles2D({1, 1}, 2, {1, 1}, 2, a, b); }),
                  {16, {kUnset, kUnset, kUnset, kUnset}}},
    ToleranceCase{"circlesNested",
                  TwoPoints([](T2DPoint* a, T2DPoint* b) { return IntersectCircles2D({0, 0}, 3, {1, 0}, 1, a, b); }),
                  {0, {kUnset, kUnset, kUnset, kUnset}}},
    ToleranceCase{"circlesTouchOutside",
                  TwoPoints([](T2DPoint* a, T2DPoint* b) { return IntersectCircles2D({0, 0}, 1, {2, 0}, 1, a, b); }),
                  {3, {1, 0, 1, 0}}},
    ToleranceCase{"circlesCrossOnVerticalCentres",
                  TwoPoints([](T2DPoint* a, T2DPoint* b) { return IntersectCircles2D({0, 0}, 5, {0, 8}, 5, a, b); }),
                  {3, {-3, 4, 3, 4}}},
    ToleranceCase{"tangentPointsFromOutside",
                  TwoPoints([](T2DPoint* a, T2DPoint* b) { return CircleTangentPoints(0, {2, 0}, {0, 0}, 1, a, b); }),
                  {3, {0.5, std::sqrt(0.75), 0.5, -std::sqrt(0.75)}}},
    ToleranceCase{"tangentPointsFromInside",
                  TwoPoints([](T2DPoint* a, T2DPoint* b) {
                    // A point at distance 0.5 from the centre of a unit circle is inside it and
                    // has no tangents, so nothing is written.
                    return CircleTangentPoints(0, {0.5, 0}, {0, 0}, 1, a, b);
                  }),
                  {0, {kUnset, kUnset, kUnset, kUnset}}},
    ToleranceCase{"circlePointsTowardsPoint",
                  TwoPoints([](T2DPoint* a, T2DPoint* b) {
                    // With 2 as the first argument the helper gives the circle point in the
                    // direction of the given point, (0, 2), and the one opposite, (0, -2). The
                    // given point may be inside the circle, unlike with 0 above.
                    return CircleTangentPoints(2, {0, 0.5}, {0, 0}, 2, a, b);
                  }),
                  {3, {0, 2, 0, -2}}},
    ToleranceCase{"segmentCrossesArcOnce",
                  TwoPoints([](T2DPoint* a, T2DPoint* b) {
                    // The line y = 0.5 cuts the unit circle at 150 and 30 degrees. The arc covers
                    // 0 to 90 degrees, so only the second point survives, and it stays in the
                    // second output.
                    return IntersectSegmentWithArc2D({-2, 0.5}, {2, 0.5}, {0, 0}, 1, 0, kPi / 2, a, b);
                  }),
                  {2, {kUnset, kUnset, std::sqrt(0.75), 0.5}}},
    ToleranceCase{"lineMissesArc",
                  TwoPoints([](T2DPoint* a, T2DPoint* b) {
                    // The full circle would be cut at 210 and 330 degrees, both outside the upper
                    // half that the arc covers.
                    return IntersectLineWithArc2D({-2, -0.5}, {2, -0.5}, {0, 0}, 1, 0, kPi, a, b);
                  }),
                  {0, {kUnset, kUnset, kUnset, kUnset}}},
    ToleranceCase{"arcsCrossOnBoth",
                  TwoPoints([](T2DPoint* a, T2DPoint* b) {
                    // The circles cross at (-3, 4) and (3, 4), both on the first arc. Seen from
                    // (0, 8) these are (-3, -4) and (3, -4), and only the former falls in the
                    // quarter from pi to 1.5 pi.
                    return IntersectArcs2D({0, 0}, 5, 0, kPi, {0, 8}, 5, kPi, 1.5 * kPi, a, b);
                  }),
                  {1, {-3, 4, kUnset, kUnset}}},
    ToleranceCase{"pointBelowOnLongArc",
                  OneValue([](double* v) {
                    // atan2 would give -pi/2 for this point. The answer has to be shifted by a
                    // full turn into the range of the arc, where it matches the end angle, so the
                    // end belongs to the arc.
                    return NormalizeArcAngles({0, 0}, 1, 0, 1.5 * kPi, {0, -1}, true, v);
                  }),
                  {1, {1.5 * kPi}}},
    ToleranceCase{"pointOffTheArcRadius",
                  OneValue([](double* v) {
                    // The angle is within the arc, but the point is 1e-5 off the radius. That is
                    // enough to refuse it and leave the output alone.
                    return NormalizeArcAngles({0, 0}, 1, 0, kPi, {0, 1.00001}, true, v);
                  }),
                  {0, {kUnset}}},
    ToleranceCase{"clockwiseArcAngles",
                  [] {
                    double a0 = 0, a1 = 0;
                    // Going clockwise from angle 0 to pi/2 covers three quarters of a turn. The
                    // angles come back as the same arc in increasing order: pi/2 first, then 0
                    // raised by a full turn to 2 pi.
                    const int r = ArcAngles({1, 0}, {0, 1}, false, &a0, &a1);
                    return Outcome{r, {a0, a1}};
                  },
                  {1, {kPi / 2, 2 * kPi}}},
    ToleranceCase{"arcAnglesOfNullStart", Flag([] { return ArcAngles({0, 0}, {0, 1}, true, nullptr, nullptr); }),
                  {0, {}}},
    ToleranceCase{"distanceAlongArcFromStart",
                  OneValue([](double* v) {
                    // The point is at 45 degrees on a radius of 2, so the arc length is 2·pi/4 =
                    // pi/2.
                    return ArcDistanceAtPoint({0, 0}, 2, 0, kPi / 2, true, {std::sqrt(2.0), std::sqrt(2.0)}, v);
                  }),
                  {1, {kPi / 2}}},
    ToleranceCase{"distanceAlongArcToEndAcrossHalfTurn",
                  OneValue([](double* v) {
                    // The point (-1, 0) is at angle pi, where atan2 jumps between pi and -pi. From
                    // there to the end at 1.5 pi is pi/2 on a unit radius.
                    return ArcDistanceAtPoint({0, 0}, 1, kPi / 2, 1.5 * kPi, false, {-1, 0}, v);
                  }),
                  {1, {kPi / 2}}},
    ToleranceCase{"pointOnLineWithin1e-7", Flag([] { return IsPointOnLine3D({0, 0, 0}, {1, 0, 0}, {5, 1e-7, 0}); }),
                  {1, {}}},
    ToleranceCase{"pointOffLineBy1e-5", Flag([] { return IsPointOnLine3D({0, 0, 0}, {1, 0, 0}, {5, 1e-5, 0}); }),
                  {0, {}}},
    ToleranceCase{"pointOnDegenerateLine", Flag([] { return IsPointOnLine3D({1, 1, 1}, {1, 1, 1}, {1, 1, 1}); }),
                  {1, {}}},
    ToleranceCase{"pointOnSegmentNearEnd",
                  Flag([] { return IsPointOnSegment3D({0, 0, 0}, {1, 0, 0}, {1 + 1e-8, 0, 0}, 1.1920928955078125e-7); }),
                  {1, {}}},
    ToleranceCase{"pointBeyondSegment",
                  Flag([] { return IsPointOnSegment3D({0, 0, 0}, {1, 0, 0}, {1.01, 0, 0}, 1.1920928955078125e-7); }),
                  {0, {}}},
    ToleranceCase{"pointBesideSegment",
                  Flag([] { return IsPointOnSegment3D({0, 0, 0}, {1, 0, 0}, {0.5, 0.01, 0}, 1.1920928955078125e-7); }),
                  {0, {}}},
    ToleranceCase{"projectionOnSegment",
                  OneValue([](double* v) { return ProjectionParameter3D({0, 0, 0}, {0, 4, 0}, {0, 3, 0}, v); }),
                  {1, {3}}},
    ToleranceCase{"projectionOffSegment",
                  OneValue([](double* v) { return ProjectionParameter3D({0, 0, 0}, {0, 4, 0}, {1, 3, 0}, v); }),
                  {0, {3}}},
    ToleranceCase{"projectionBeyondSegment",
                  OneValue([](double* v) { return ProjectionParameter3D({0, 0, 0}, {0, 4, 0}, {0, 5, 0}, v); }),
                  {0, {5}}},
    ToleranceCase{"relativelyEqualLargePoints",
                  Flag([] { return PointsRelativelyEqual({1e6, 0, 0}, {1e6 + 0.01, 0, 0}, 1.1920928955078125e-7); }),
                  {1, {}}},
    ToleranceCase{"relativelyUnequalSmallPoints",
                  Flag([] { return PointsRelativelyEqual({1, 0, 0}, {1.001, 0, 0}, 1.1920928955078125e-7); }),
                  {0, {}}},
    ToleranceCase{"tangentCircleToCrossingLines",
                  [] {
                    T2DPoint foot, centre;
                    double r = 0;
                    // The lines are given by point and direction: the x axis and the y axis,
                    // crossing at the origin. The circle touches the second line at its given
                    // point (0, 2). Tangent lengths from the crossing are equal, so the foot on
                    // the first line is at (2, 0), which puts the centre at (2, 2).
                    const int k = TangentCircleToTwoLines({0, 0}, {1, 0}, {0, 2}, {0, -1}, &foot, &centre, &r);
                    return Outcome{k, {foot.x, foot.y, centre.x, centre.y, r}};
                  },
                  {1, {2, 0, 2, 2, 2}}},
    ToleranceCase{"tangentCircleToParallelLines",
                  [] {
                    T2DPoint foot, centre;
                    double r = 0;
                    // Parallel lines have no crossing to measure from. The gap is 2, so the radius
                    // is 1, with the centre halfway at (3, 1) and the foot straight below the
                    // given point (3, 2).
                    const int k = TangentCircleToTwoLines({0, 0}, {1, 0}, {3, 2}, {1, 0}, &foot, &centre, &r);
                    return Outcome{k, {foot.x, foot.y, centre.x, centre.y, r}};
                  },
                  {1, {3, 0, 3, 1, 1}}}),
  [](const testing::TestParamInfo<ToleranceCase>& info) {
    std::string name = info.param.name;
    // GoogleTest accepts only letters, digits and underscores in parameter names, and names such
    // as "pointOnLineWithin1e-7" contain a dash. The names must also stay unique after the
    // replacement.
    for (char& ch : name)
      if (ch == '-')
        ch = '_';
    return name;
  });

TEST(Intersections, SegmentsInSpace)
{
  T3DPoint p, q;
  // Two segments crossing in a slanted plane.
  EXPECT_EQ(IntersectSegments3D({0, 0, 0}, {2, 2, 2}, {2, 0, 0}, {0, 2, 2}, &p, &q), 1);
  EXPECT_NEAR(p.x, 1, 1e-12);
  EXPECT_NEAR(p.y, 1, 1e-12);
  EXPECT_NEAR(p.z, 1, 1e-12);
  // Skew segments do not share a plane.
  EXPECT_EQ(IntersectSegments3D({0, 0, 0}, {1, 0, 0}, {0, 1, 1}, {0, -1, 2}, &p, &q), 0);
  // Four points on one line overlap.
  EXPECT_EQ(IntersectSegments3D({0, 0, 0}, {0, 0, 4}, {0, 0, 1}, {0, 0, 6}, &p, &q), 16);
  // The segments cover z = 0..4 and z = 1..6, so the overlap is 1..4. Both are vertical and shrink
  // to a point when seen along z, so x and y alone could not settle this case.
  EXPECT_NEAR(p.z, 1, 1e-12);
  EXPECT_NEAR(q.z, 4, 1e-12);
}

TEST(Intersections, LineWithFramePlane)
{
  T3DFrame frame;
  frame.SetFromNormal({0, 0, 5}, {0, 0, 1});
  T3DPoint out;
  // The direction need not have unit length: z = 5 is reached at 2.5 times (0, 0, 2).
  ASSERT_EQ(IntersectLineWithPlane(frame.m, {1, 2, 0}, {0, 0, 2}, &out), 1);
  EXPECT_NEAR(out.z, 5, 1e-12);
  // A line parallel to the plane meets it only when it lies in it.
  EXPECT_EQ(IntersectLineWithPlane(frame.m, {1, 2, 0}, {1, 0, 0}, &out), 0);
  // In this case every point of the line is a solution, and the line's own start point is
  // returned.
  EXPECT_EQ(IntersectLineWithPlane(frame.m, {1, 2, 5}, {1, 0, 0}, &out), 1);
  EXPECT_EQ(out, T3DPoint(1, 2, 5));
}

TEST(Intersections, PickTriangleThroughAView)
{
  const T3DPoint tri[3] = {{0, 0, 1}, {4, 0, 2}, {0, 4, 3}};
  double identity[16] = {};
  identity[0] = identity[5] = identity[10] = identity[15] = 1;
  T3DPoint out;
  ASSERT_EQ(PickTriangle(tri, {1, 1, 0}, identity, &out), 1);
  // Barycentric weights 1/2, 1/4, 1/4.
  EXPECT_NEAR(out.x, 1, 1e-12);
  EXPECT_NEAR(out.y, 1, 1e-12);
  EXPECT_NEAR(out.z, 0.5 * 1 + 0.25 * 2 + 0.25 * 3, 1e-12);
  // The point is midway between the first two corners, so the third weight is zero and z = (1 +
  // 2)/2. A zero weight still counts as a hit.
  ASSERT_EQ(PickTriangle(tri, {2, 0, 0}, identity, &out), 1) << "on an edge";
  EXPECT_NEAR(out.z, 1.5, 1e-12);
  EXPECT_EQ(PickTriangle(tri, {3, 3, 0}, identity, &out), 0);
  // Seen from the side the triangle has no area.
  double side[16] = {};
  side[8] = 1; // x' = z, y' = 0
  // The corners project to x' = 1, 2 and 3 on y' = 0, all on one line, so there are no weights to
  // compute and the pick is refused.
  EXPECT_EQ(PickTriangle(tri, {9, 9, 9}, side, &out), 0);
}

TEST(Intersections, DimensionLineGeometry)
{
  TQuoteGeometry q;
  // Set beforehand to show that SetGeometry writes x and y of the start but leaves its z alone.
  q.start.z = 7;
  // Kind 0 gives a horizontal dimension line: x comes from the two measured points, y from the
  // position point, and the text sits midway at x = 2.
  ASSERT_EQ(q.SetGeometry({0, 0, 1}, {4, 2, 1}, 0, {9, 5, 0}), 1);
  EXPECT_EQ(q.start, T3DPoint(0, 5, 7)) << "z kept";
  EXPECT_EQ(q.end.x, 4);
  EXPECT_EQ(q.textPoint.x, 2);
  // Kind 1 is the vertical counterpart: x = 9 comes from the position point and the y values from
  // the measured points.
  ASSERT_EQ(q.SetGeometry({0, 0, 0}, {4, 2, 0}, 1, {9, 5, 0}), 1);
  EXPECT_EQ(q.start.x, 9);
  EXPECT_EQ(q.end.y, 2);

  const TQuoteGeometry before = q;
  // Coincident points define no direction. The call has to fail before it changes any member,
  // which the comparison with the copy checks.
  EXPECT_EQ(q.SetPoints({1, 1, 0}, {1, 1, 0}, {5, 5, 0}), 0);
  EXPECT_EQ(q.start, before.start);
  EXPECT_EQ(q.kind, before.kind);
  // The dimension line runs parallel to the measured points and passes through (2, 3), so both
  // ends are moved by 3 at right angles.
  ASSERT_EQ(q.SetPoints({0, 0, 0}, {4, 0, 0}, {2, 3, 0}), 1);
  EXPECT_EQ(q.kind, 2);
  EXPECT_EQ(q.start, T3DPoint(0, 3, 0));
  EXPECT_EQ(q.end, T3DPoint(4, 3, 0));
  // The offset goes to the left of the direction in plan: (0, 4) has the left normal (-1, 0), so x
  // becomes -2. Each end keeps its own z, and the text takes the mean, 1.5.
  ASSERT_EQ(q.SetPointsOffset({0, 0, 1}, {0, 4, 2}, 2), 1);
  EXPECT_EQ(q.start, T3DPoint(-2, 0, 1));
  EXPECT_EQ(q.end, T3DPoint(-2, 4, 2));
  EXPECT_EQ(q.textPoint, T3DPoint(-2, 2, 1.5));
}

TEST(Intersections, PointsSortAlongALine)
{
  std::vector<T2DPoint> points = {{3, 0}, {-1, 5}, {2, 2}};
  const ComparePointsAlongLine along{1, 0, 0};
  std::sort(points.begin(), points.end(),
            [&](const T2DPoint& p, const T2DPoint& q) { return along.Less(p, q); });
  EXPECT_EQ(points[0], T2DPoint(-1, 5));
  EXPECT_EQ(points[2], T2DPoint(3, 0));
  // The call operator compares three ways. Points that differ only across the direction compare
  // equal, so sorting by it leaves their order open.
  EXPECT_EQ(along({1, 7}, {1, -7}), 0);
}

// Records the values it was asked for; every band has the same colour.
class BandScale : public IColorScale {
public:
  BandScale(double width, double origin) : m_width(width), m_origin(origin) {}
  std::uint32_t GetColorForValue(double value) const override
  {
    // FillContourPolygon asks for a colour by value, so this list shows which bands it visited and
    // in what order; the constant colour below could not.
    asked.push_back(value);
    return 0x00FF00;
  }
  double GetBandWidth() const override { return m_width; }
  double GetBandOrigin() const override { return m_origin; }
  // Mutable because the interface declares GetColorForValue const.
  mutable std::vector<double> asked;

private:
  double m_width, m_origin;
};

// Signed shoelace area of a flat list of x, y, z triples, with z ignored. It is positive for
// counter-clockwise corners, so the tests can check winding as well as size. (0, 0), (4, 0), (0,
// 4) gives 16/2 = 8, and an empty list gives 0.
double PolygonArea(const std::vector<double>& xyz)
{
  double a = 0;
  const size_t n = xyz.size() / 3;
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    a += xyz[3 * i] * xyz[3 * j + 1] - xyz[3 * j] * xyz[3 * i + 1];
  }
  return a / 2;
}

TEST(Intersections, BandFillOfATriangle)
{
  const TBandVertex tri[3] = {{0, 0, 0, 0}, {4, 0, 0, 1}, {0, 4, 0, 0.5}};
  RecordingDoubleDC dc;
  const BandScale scale(0.25, 0);
  ASSERT_EQ(FillContourPolygon(dc, scale, tri, 3), 1);
  // The scale is asked for the lower limit of each band. The top value 1 is itself a limit and
  // opens a fifth band.
  EXPECT_EQ(scale.asked, (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
  for (const auto& c : dc.Named("SetColor"))
    EXPECT_EQ(c.flag, 2) << "brush";
  // The last band holds only the top vertex and is not filled; the others
  // tile the triangle.
  const auto fills = dc.Named("FillPolygon3D");
  ASSERT_EQ(fills.size(), 4u);
  double total = 0;
  for (const auto& f : fills) {
    // A positive area shows that clipping kept the counter-clockwise order of the corners.
    EXPECT_GT(PolygonArea(f.values), 0);
    total += PolygonArea(f.values);
  }
  EXPECT_NEAR(total, 8, 1e-12);
  EXPECT_EQ(dc.Named("SelectStockObject").at(0).flag, 8);

  // The lowest band is the region where the value is below 0.25: along the
  // x axis up to x = 1, along the y axis up to y = 2.
  EXPECT_NEAR(PolygonArea(fills[0].values), 0.5 * 1 * 2, 1e-12);
}

TEST(Intersections, BandFillEdgeCases)
{
  const TBandVertex quad[4] = {};
  RecordingDoubleDC dc;
  // Only the count differs from an accepted call in kind: four corners are refused before anything
  // is drawn.
  EXPECT_EQ(FillContourPolygon(dc, BandScale(0.25, 0), quad, 4), 0);
  EXPECT_TRUE(dc.calls.empty());

  // A continuous scale fills the whole triangle in the colour of its lowest value.
  const TBandVertex tri[3] = {{0, 0, 0, 0.7}, {4, 0, 0, 0.2}, {0, 4, 0, 0.5}};
  // A band width of 0 marks the scale as continuous, so the helper must not divide by it.
  const BandScale continuous(0, 0);
  ASSERT_EQ(FillContourPolygon(dc, continuous, tri, 3), 1);
  ASSERT_EQ(dc.calls.size(), 2u);
  EXPECT_EQ(continuous.asked, std::vector<double>{0.2});
  EXPECT_EQ(dc.calls[1].op, "FillPolygon4D");
  // Three corners with four numbers each.
  EXPECT_EQ(dc.calls[1].values.size(), 12u);

  // Values below the origin use the band below it; a value far outside any
  // int count of bands draws nothing.
  dc.calls.clear();
  // -0.1/0.25 is -0.4, which must be rounded down to band -1 with the lower limit -0.25.
  // Truncating towards zero would pick band 0.
  const TBandVertex low[3] = {{0, 0, 0, -0.1}, {1, 0, 0, -0.1}, {0, 1, 0, -0.1}};
  const BandScale scale(0.25, 0);
  ASSERT_EQ(FillContourPolygon(dc, scale, low, 3), 1);
  EXPECT_EQ(scale.asked, std::vector<double>{-0.25});
  EXPECT_NEAR(PolygonArea(dc.Named("FillPolygon3D").at(0).values), 0.5, 1e-12);
  dc.calls.clear();
  const TBandVertex huge[3] = {{0, 0, 0, 0}, {1, 0, 0, 1e300}, {0, 1, 0, 0}};
  // About 1e303 bands would be needed, and converting that number to int is undefined behaviour.
  // The call still answers 1 although nothing is drawn.
  EXPECT_EQ(FillContourPolygon(dc, BandScale(1e-3, 0), huge, 3), 1);
  EXPECT_TRUE(dc.calls.empty());
}

TEST(Intersections, InterpolateAtLevel)
{
  TBandVertex out;
  const TBandVertex a{0, 0, 0, 1}, b{2, 0, 0, 3};
  // The value rises from 1 to 3 while x goes from 0 to 2, so level 2 is halfway, at x = 1. Code 1
  // means strictly between the ends.
  EXPECT_EQ(InterpolateAtLevel(a, b, 2, &out), 1);
  EXPECT_EQ(out.x, 1);
  // Code 3 says that the level falls on the second vertex.
  EXPECT_EQ(InterpolateAtLevel(a, b, 3, &out), 3);
  EXPECT_EQ(InterpolateAtLevel(a, b, 4, &out), 0);
  // Equal end values leave no difference to divide by, so the level either matches, with code 2,
  // or misses, with code 0.
  EXPECT_EQ(InterpolateAtLevel(a, a, 1, &out), 2);
  EXPECT_EQ(InterpolateAtLevel(a, a, 2, &out), 0);
}

// Each line is a point and a direction. For parallel lines the crossing field holds the preset
// output value instead of a point.
struct LinesCase {
  T2DPoint p1, d1, p2, d2;
  int result;
  T2DPoint crossing;
};

class LinesByDirection : public ::testing::TestWithParam<LinesCase> {};

TEST_P(LinesByDirection, CrossOrAreParallel)
{
  const LinesCase& c = GetParam();
  T2DPoint out(-7, -7);
  // The last row of the table describes the same line twice, and that answers 0 just like parallel
  // lines that are apart.
  EXPECT_EQ(IntersectLines2D(c.p1, c.d1, c.p2, c.d2, out), c.result);
  EXPECT_NEAR(out.x, c.crossing.x, 1e-12);
  EXPECT_NEAR(out.y, c.crossing.y, 1e-12);
}

// The crossing may lie anywhere along either line; parallel lines leave
// the output as it was.
INSTANTIATE_TEST_SUITE_P(Table, LinesByDirection,
                         ::testing::Values(LinesCase{{0, 0}, {1, 0}, {5, -3}, {0, 2}, 1, {5, 0}},
                                           LinesCase{{0, 0}, {1, 1}, {0, 4}, {1, -1}, 1, {2, 2}},
                                           LinesCase{{0, 0}, {-1, 0}, {3, 1}, {0, 1}, 1, {3, 0}},
                                           LinesCase{{0, 0}, {1, 0}, {0, 1}, {2, 0}, 0, {-7, -7}},
                                           LinesCase{{0, 0}, {1, 2}, {1, 2}, {2, 4}, 0, {-7, -7}}));

} // namespace
