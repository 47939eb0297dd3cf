/*
 * Pins down the numeric behaviour of the planar and spatial geometry types: rectangles, points,
 * segments, boxes, frames and small matrices. Results that doubles hold exactly are compared with
 * EXPECT_EQ; those that pass through roots, sines or divisions get a tolerance. The frame tests
 * share helpers that build a known turned frame and compare points, whole frames or axes. Many
 * expectations fix conventions that callers depend on, such as which way a transform goes, the
 * order of sine and cosine, and what happens to degenerate input.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/GeometryTypes.h"
#include "platform/core/Archive.h"

namespace {

// The intersects field holds the answer of the corner test, which is not the same as geometric
// overlap: the cross pair overlaps and still expects false.
struct RectPair {
  const char* name;
  T2DRect a;
  T2DRect b;
  bool intersects;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// RectPair; without it a failure would print the raw bytes of the parameter.
void PrintTo(const RectPair& c, std::ostream* os)
{
  *os << c.name;
}

class RectIntersects : public testing::TestWithParam<RectPair> {};

// Both directions matter when one rectangle lies inside the other: only the inner one has corners
// within its partner, yet the outer one must answer true as well.
TEST_P(RectIntersects, CornerTestBothWays)
{
  const auto& c = GetParam();
  EXPECT_EQ(c.a.Intersects(c.b), c.intersects);
  EXPECT_EQ(c.b.Intersects(c.a), c.intersects);
}

// A corner of one rectangle inside or on the other counts; a plus-shaped
// overlap with no corner inside does not.
INSTANTIATE_TEST_SUITE_P(GeometryTypes, RectIntersects,
                         testing::Values(RectPair{"cross", {0, 4, 10, 6}, {4, 0, 6, 10}, false},
                                         RectPair{"sharedEdge", {0, 0, 2, 2}, {2, 0, 4, 2}, true},
                                         RectPair{"sharedCorner", {0, 0, 2, 2}, {2, 2, 4, 4}, true},
                                         RectPair{"overlapCorner", {0, 0, 2, 2}, {1, 1, 3, 3}, true},
                                         RectPair{"inside", {0, 0, 10, 10}, {2, 2, 3, 3}, true},
                                         RectPair{"apart", {0, 0, 1, 1}, {2, 2, 3, 3}, false},
                                         RectPair{"apartInX", {0, 0, 1, 1}, {1.5, 0, 2, 1}, false}),
                         [](const testing::TestParamInfo<RectPair>& info) { return info.param.name; });

TEST(GeometryTypes, RectangleNormalisesAndContainsClosed)
{
  const T2DRect r(3, 4, 1, 2);
  EXPECT_EQ(r.x1, 1);
  EXPECT_EQ(r.y1, 2);
  EXPECT_EQ(r.x2, 3);
  EXPECT_EQ(r.y2, 4);
  EXPECT_TRUE(r.Contains(r));
  EXPECT_FALSE(r.Contains(T2DRect(1, 2, 3, 4.5)));
  // Corners are numbered from 0 at the minimum corner and run counterclockwise, so 1 is (x2, y1)
  // and 3 is (x1, y2). An index outside 0 to 3 gives the origin instead of failing.
  EXPECT_EQ(r.GetCorner(1), T2DPoint(3, 2));
  EXPECT_EQ(r.GetCorner(3), T2DPoint(1, 4));
  EXPECT_EQ(r.GetCorner(4), T2DPoint(0, 0));
  EXPECT_EQ(r.GetCorner(-1), T2DPoint(0, 0));
}

// The empty rectangle is inside out, with its minimum at DBL_MAX and its maximum at -DBL_MAX. Any
// real rectangle beats both limits, so the first Union simply takes over its bounds and needs no
// special case.
TEST(GeometryTypes, EmptyRectangleAccumulatesBounds)
{
  T2DRect r;
  r.SetEmpty();
  EXPECT_TRUE(r.IsEmpty());
  EXPECT_EQ(r.x1, DBL_MAX);
  EXPECT_EQ(r.x2, -DBL_MAX);
  r.Union(T2DRect(1, 2, 3, 4));
  EXPECT_FALSE(r.IsEmpty());
  EXPECT_EQ(r.GetMinCorner(), T2DPoint(1, 2));
  EXPECT_EQ(r.GetMaxCorner(), T2DPoint(3, 4));
  const T2DRect u = r.GetUnion(T2DRect(-1, 0, 0, 9));
  EXPECT_EQ(u.GetMinCorner(), T2DPoint(-1, 0));
  EXPECT_EQ(u.GetMaxCorner(), T2DPoint(3, 9));
  EXPECT_EQ(r.GetMinCorner(), T2DPoint(1, 2)) << "GetUnion leaves the rectangle alone";
}

struct InflateCase {
  const char* name;
  double fraction;
  T2DRect expected;
};

void PrintTo(const InflateCase& c, std::ostream* os)
{
  *os << c.name;
}

class RectInflateByFraction : public testing::TestWithParam<InflateCase> {};

// Each side moves outwards by the fraction times half the extent. For the 4 by 2 rectangle a
// fraction of 1 moves x by 2 and y by 1, giving -2, -1, 6, 3. A fraction of -3 puts x1 at 6 and x2
// at -2, which normalising swaps into the same result.
TEST_P(RectInflateByFraction, AboutTheCentre)
{
  T2DRect r(0, 0, 4, 2);
  r.InflateByFraction(GetParam().fraction);
  const T2DRect& e = GetParam().expected;
  EXPECT_DOUBLE_EQ(r.x1, e.x1);
  EXPECT_DOUBLE_EQ(r.y1, e.y1);
  EXPECT_DOUBLE_EQ(r.x2, e.x2);
  EXPECT_DOUBLE_EQ(r.y2, e.y2);
}

// A fraction below -1 flips the sides; the normalisation swaps them back.
INSTANTIATE_TEST_SUITE_P(GeometryTypes, RectInflateByFraction,
                         testing::Values(InflateCase{"zero", 0, {0, 0, 4, 2}},
                                         InflateCase{"one", 1, {-2, -1, 6, 3}},
                                         InflateCase{"minusHalf", -0.5, {1, 0.5, 3, 1.5}},
                                         InflateCase{"minusThree", -3, {-2, -1, 6, 3}}),
                         [](const testing::TestParamInfo<InflateCase>& info) { return info.param.name; });

// InflateBy(-3, 0) leaves x1 = 3 and x2 = 1, hence the width of -2. The offset keeps that order,
// and GetMinCorner returns x1 and y1 as stored, so it answers (4, 1) although x2 is 2. Inflate,
// even by nothing, puts the sides back in order.
TEST(GeometryTypes, InflateByDoesNotNormalise)
{
  T2DRect r(0, 0, 4, 2);
  r.InflateBy(-3, 0);
  EXPECT_EQ(r.GetWidth(), -2);
  r.OffsetByPoint({1, 1});
  EXPECT_EQ(r.GetMinCorner(), T2DPoint(4, 1));
  r.Inflate({0, 0});
  EXPECT_EQ(r.GetWidth(), 2);
}

TEST(GeometryTypes, PointsAndVectors)
{
  const T2DPoint a(3, 4);
  EXPECT_EQ(a.Length(), 5);
  EXPECT_EQ(Distance2D({1, 1}, {4, 5}), 5);
  EXPECT_EQ(ScaleVector2D(2, a), T2DPoint(6, 8));
  EXPECT_EQ(T3DPoint(1, 0, 0).CrossProduct({0, 1, 0}), T3DPoint(0, 0, 1));
  EXPECT_EQ(ScaleVector3D(-1, {1, 2, 3}), T3DPoint(1, 2, 3).Negate());
  T3DPoint p;
  p.InitFrom2DPoint(a);
  EXPECT_EQ(p, T3DPoint(3, 4, 0));
  // The second member is a vector from the start, not the end point: (1, 1) + (2, -1) = (3, 0).
  T2DSegment s{{1, 1}, {2, -1}};
  EXPECT_EQ(s.GetEndPoint(), T2DPoint(3, 0));
  // The comparison must be unsigned. Subtracting and reading the sign would give -2 here and
  // reverse the order.
  EXPECT_EQ(CompareUInt32(0xFFFFFFFFu, 1), 1);
  EXPECT_EQ(CompareUInt32(1, 0xFFFFFFFFu), -1);
  EXPECT_EQ(CompareUInt32(7, 7), 0);
}

// The offset is a distance along the unit normal, so the segment's length of 4 does not scale it:
// 2 moves the start from y = 1 to y = 3. A negative distance goes to the right.
TEST(GeometryTypes, SegmentOffsetGoesToTheLeftOfItsDirection)
{
  const T2DSegment s{{1, 1}, {4, 0}};
  const T2DSegment left = s.GetOffset(2);
  EXPECT_EQ(left.start, T2DPoint(1, 3));
  EXPECT_EQ(left.vector, T2DPoint(4, 0));
  EXPECT_EQ(s.GetOffset(-2).start, T2DPoint(1, -1));
  const T2DSegment down{{0, 0}, {0, -3}};
  EXPECT_EQ(down.GetOffset(1).start, T2DPoint(1, 0));
  // No direction, no side: the segment stays.
  const T2DSegment dot{{5, 5}, {0, 0}};
  EXPECT_EQ(dot.GetOffset(1).start, T2DPoint(5, 5));
}

TEST(GeometryTypes, BoxEmptyAndCentre)
{
  T3DBox box;
  EXPECT_FALSE(IsBoxEmpty(box));
  box.SetEmpty();
  EXPECT_TRUE(IsBoxEmpty(box));
  box.min = {0, 2, 4};
  box.max = {2, 4, 8};
  EXPECT_EQ(box.GetCenter(), T3DPoint(1, 3, 6));
}

// The stored form is x, y, z as little-endian IEEE doubles, 24 bytes without any header. For
// example 1.0 ends in F0 3F and -2.0 in 00 C0. Changing this layout would make existing archives
// unreadable.
TEST(GeometryTypes, T3DPointArchiveFormIsThreeDoubles)
{
  CArchive out;
  WriteT3DPoint(out, {1.0, -2.0, 0.5});
  const std::vector<std::uint8_t> expected = {0, 0, 0, 0,    0, 0, 0xF0, 0x3F, 0, 0, 0,    0,
                                              0, 0, 0, 0xC0, 0, 0, 0,    0,    0, 0, 0xE0, 0x3F};
  EXPECT_EQ(out.Bytes(), expected);
  CArchive in(out.Bytes());
  T3DPoint p;
  ReadT3DPoint(in, p);
  EXPECT_EQ(p, T3DPoint(1.0, -2.0, 0.5));
}

void ExpectNear(const T3DPoint& a, const T3DPoint& b, double tol = 1e-12)
{
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// A frame turned 90 degrees about Z and then 90 degrees about the new X.
T3DFrame TurnedFrame(const T3DPoint& origin)
{
  T3DFrame f;
  // Local X = world Y, local Y = world Z, local Z = world X.
  const double r[3][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
  // Rows are four entries apart, so the rotation skips the fourth entry of each row. The columns
  // of the rotation are the local axes.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      f.m[i * 4 + j] = r[i][j];
  // The origin goes in after the rotation, because the inverse origin depends on both.
  SetFrameOrigin(f, origin);
  return f;
}

// TransformPoint goes from world to local and TransformPointRowMajor from local to world, on the
// same array. Local (0.5, -4, 7) turns into (7, 0.5, -4), and adding the origin gives (8, 2.5,
// -1). RotatePointRowMajor leaves the origin out and so suits directions.
TEST(GeometryTypes, FrameAndItsInverse)
{
  const T3DPoint origin(1, 2, 3);
  const T3DFrame f = TurnedFrame(origin);
  // The inverse origin is -(R^T t): the local coordinates of the world origin.
  ExpectNear(f.GetInverseOrigin(), {-2, -3, -1});
  ExpectNear(TransformPoint(f.m, origin), {0, 0, 0});
  const T3DPoint local(0.5, -4, 7);
  const T3DPoint world = TransformPointRowMajor(f.m, local);
  ExpectNear(world, {1 + 7, 2 + 0.5, 3 - 4});
  ExpectNear(TransformPoint(f.m, world), local);
  ExpectNear(RotatePointRowMajor(f.m, {1, 0, 0}), {0, 1, 0});
}

TEST(GeometryTypes, RelativeAndComposedFrames)
{
  T3DFrame a = TurnedFrame({1, 2, 3});
  T3DFrame b;
  b.SetFromThreePoints({4, -1, 2}, {5, 0, 2}, {3, 0, 5});

  T3DFrame self;
  GetRelativeFrame(self, a, a);
  const T3DFrame identity;
  for (int i = 0; i < 15; ++i)
    EXPECT_NEAR(self.m[i], identity.m[i], 1e-15) << i;

  // b seen from a, then put back into a, is b again.
  T3DFrame rel, back;
  GetRelativeFrame(rel, a, b);
  // Compose changes a in place, applying rel in a's own local coordinates; that is why the loop
  // below compares a with b.
  a.Compose(rel);
  for (int i = 0; i < 15; ++i)
    EXPECT_NEAR(a.m[i], b.m[i], 1e-12) << i;
}

// The dot products alone would also accept a mirrored frame; the cross product check demands a
// right-handed one. The last check covers the inverse translation as well as the axes.
void ExpectOrthonormal(const T3DFrame& f)
{
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(f.GetAxis(i).Dot(f.GetAxis(j)), i == j ? 1.0 : 0.0, 1e-12);
  ExpectNear(f.GetAxis(0).CrossProduct(f.GetAxis(1)), f.GetAxis(2));
  ExpectNear(TransformPoint(f.m, f.GetOrigin()), {0, 0, 0});
}

TEST(GeometryTypes, FramesFromPointsAndNormals)
{
  T3DFrame f;
  // The points are the origin, a point on the X axis and a point that fixes the plane. Here (2, 0,
  // 0) x (6, 4, 0) = (0, 0, 8), so Z points up.
  f.SetFromThreePoints({1, 1, 0}, {3, 1, 0}, {7, 5, 0});
  ExpectOrthonormal(f);
  ExpectNear(f.GetAxis(0), {1, 0, 0});
  ExpectNear(f.GetAxis(2), {0, 0, 1});

  // Three points on one line still give a frame along that line.
  f.SetFromThreePoints({0, 0, 0}, {0, 0, 2}, {0, 0, 5});
  ExpectOrthonormal(f);
  ExpectNear(f.GetAxis(0), {0, 0, 1});

  // The arguments are the origin and then the normal, whose length does not matter.
  f.SetFromNormal({0, 0, 5}, {0, 0, 3});
  ExpectOrthonormal(f);
  ExpectNear(f.GetAxis(2), {0, 0, 1});
  f.SetFromNormal({1, 2, 3}, {1, 1, 1});
  ExpectOrthonormal(f);
  ExpectNear(f.GetAxis(2), ScaleVector3D(1 / std::sqrt(3.0), {1, 1, 1}));
}

void ExpectFrameNear(const T3DFrame& a, const T3DFrame& b, double tol = 1e-12)
{
  for (int i = 0; i < 15; ++i)
    EXPECT_NEAR(a.m[i], b.m[i], tol) << i;
}

// With collinear points the cross product is zero and gives no plane, so the frame needs a
// substitute Y axis. These cases fix which one is chosen, since another choice would be just as
// orthonormal and yet turn everything placed in the frame.
TEST(GeometryTypes, CollinearThreePointsAlongZ)
{
  struct Case {
    T3DPoint onX;
    T3DPoint y;
  };
  // B on the line OA with OA along z: Y is +x or -x by the sign of z.
  for (const Case& c : {Case{{0, 0, 3}, {1, 0, 0}}, Case{{0, 0, -3}, {-1, 0, 0}}}) {
    T3DFrame f;
    f.SetFromThreePoints({0, 0, 0}, c.onX, ScaleVector3D(2, c.onX));
    ExpectNear(f.GetAxis(1), c.y);
    ExpectNear(f.GetAxis(2), f.GetAxis(0).CrossProduct(c.y));
  }
  T3DFrame n;
  n.SetFromNormal({0, 0, 0}, {0, 0, 1});
  ExpectFrameNear(n, T3DFrame());
}

// A turn of 120 degrees about (1, 1, 1) carries X to Y, Y to Z and Z to X, so the expected axes
// are exact. Rotate wants a unit axis, hence the scaling, and takes the sine before the cosine.
// The origin stays while the inverse origin follows the new axes.
TEST(GeometryTypes, RotatedFrameAboutTheSpaceDiagonal)
{
  T3DFrame f;
  SetFrameOrigin(f, {1, 2, 3});
  const double turn = 2 * M_PI / 3;
  f.Rotate(ScaleVector3D(1 / std::sqrt(3.0), {1, 1, 1}), std::sin(turn), std::cos(turn));
  ExpectNear(f.GetAxis(0), {0, 1, 0});
  ExpectNear(f.GetAxis(1), {0, 0, 1});
  ExpectNear(f.GetAxis(2), {1, 0, 0});
  ExpectNear(f.GetOrigin(), {1, 2, 3});
  ExpectNear(f.GetInverseOrigin(), {-2, -3, -1});
}

TEST(GeometryTypes, FrameTurnScaleAndInverse)
{
  T3DFrame f = TurnedFrame({1, 2, 3});
  const T3DPoint local(0.5, -4, 7);

  // A quarter turn about Z: the old Y is the new X, the old -X the new Y, and
  // the inverse translation still maps the origin to zero.
  T3DFrame turned = f;
  // Sine first, then cosine: (1, 0) is a quarter turn.
  turned.RotateAboutZ(1, 0);
  ExpectNear(turned.GetAxis(0), f.GetAxis(1));
  ExpectNear(turned.GetAxis(1), f.GetAxis(0).Negate());
  ExpectNear(TransformPoint(turned.m, turned.GetOrigin()), {0, 0, 0});
  ExpectNear(TransformPointRowMajor(turned.m, {local.y, -local.x, local.z}),
             TransformPointRowMajor(f.m, local));

  T3DFrame scaled = f;
  // Scaling acts on the local coordinates before the rotation: (0.5, -4, 7) becomes (1, -12, 3.5).
  // The inverse origin is multiplied by the same factors.
  scaled.Scale(2, 3, 0.5);
  ExpectNear(TransformPointRowMajor(scaled.m, local), TransformPointRowMajor(f.m, {1, -12, 3.5}));
  ExpectNear(scaled.GetInverseOrigin(), {-2 * 2, -3 * 3, -1 * 0.5});

  // A rigid frame composed with its inverse is the identity, both ways.
  T3DFrame inverse;
  f.GetInverse(inverse);
  ExpectNear(TransformPointRowMajor(inverse.m, TransformPointRowMajor(f.m, local)), local);
  T3DFrame product = f;
  product.Compose(inverse);
  ExpectFrameNear(product, T3DFrame());
  inverse.Compose(f);
  ExpectFrameNear(inverse, T3DFrame());
}

TEST(GeometryTypes, PlanarFrames)
{
  T2DFrame f;
  f.SetFromTwoPoints({1, 2}, {4, 6});
  EXPECT_DOUBLE_EQ(f.xx, 0.6);
  EXPECT_DOUBLE_EQ(f.xy, 0.8);
  EXPECT_DOUBLE_EQ(f.yx, -0.8);
  EXPECT_DOUBLE_EQ(f.yy, 0.6);
  EXPECT_NEAR(f.tx, -2.2, 1e-15);
  EXPECT_NEAR(f.ty, -0.4, 1e-15);
  const T2DPoint local = f.PointToLocal({4, 6});
  EXPECT_NEAR(local.x, 5, 1e-14);
  EXPECT_NEAR(local.y, 0, 1e-14);

  struct Case {
    const char* name;
    T2DFrame frame;
  };
  T2DFrame byAngle, bySegment, moved, shortAxis;
  byAngle.SetFromAngle({-3, 1}, 2.0);
  bySegment.SetFromSegment({{2, -1}, {0, -5}});
  moved = f;
  moved.SetOrigin({10, -7});
  // This axis is only 5e-11 long, below the limit for normalising.
  shortAxis.SetFromTwoPoints({0, 0}, {3e-11, 4e-11});
  for (const Case& c : {Case{"two points", f}, Case{"angle", byAngle}, Case{"segment", bySegment},
                        Case{"moved", moved}, Case{"short axis", shortAxis}}) {
    // Every frame maps its origin to local zero and back.
    const T2DPoint zero = c.frame.PointToLocal(c.frame.GetOrigin());
    EXPECT_NEAR(zero.x, 0, 1e-14) << c.name;
    EXPECT_NEAR(zero.y, 0, 1e-14) << c.name;
    const T2DPoint p(2.5, -1.25);
    const T2DPoint back = c.frame.PointToWorld(c.frame.PointToLocal(p));
    // An axis that is not of unit length cannot bring a point back through the round trip, so that
    // frame is checked only for its origin and the relation of its axes.
    if (std::string(c.name) != "short axis") {
      EXPECT_NEAR(back.x, p.x, 1e-13) << c.name;
      EXPECT_NEAR(back.y, p.y, 1e-13) << c.name;
    }
    // Y is X turned by +90 degrees.
    EXPECT_EQ(c.frame.yx, -c.frame.xy) << c.name;
    EXPECT_EQ(c.frame.yy, c.frame.xx) << c.name;
  }
  EXPECT_NEAR(byAngle.xx, std::cos(2.0), 1e-15);
  EXPECT_NEAR(byAngle.xy, std::sin(2.0), 1e-15);
  EXPECT_EQ(bySegment.GetXAxis(), T2DPoint(0, -1));
  EXPECT_EQ(moved.GetXAxis(), f.GetXAxis());
  // Shorter than 1e-10: kept as it is.
  EXPECT_NEAR(shortAxis.xx, 3e-11, 1e-25);
  EXPECT_NEAR(shortAxis.xy, 4e-11, 1e-25);
}

// The turn is about the world origin, not the rectangle's centre, as the 180 degree case shows. At
// 30 degrees the corner (0, 1) gives the smallest x, -0.5, and (1, 1) the largest y, 0.5 + s. An
// angle of 1e-7 returns the rectangle unturned, while 2e-7 must move the corner (0, 1) to a
// slightly negative x.
TEST(GeometryTypes, RotatedBounds)
{
  struct Case {
    const char* name;
    T2DRect rect;
    double angle;
    T2DRect expected;
  };
  const double s = std::sqrt(3.0) / 2;
  const Case cases[] = {
      {"30 degrees", {0, 0, 1, 1}, M_PI / 6, {-0.5, 0, s, 0.5 + s}},
      {"90 degrees", {0, 0, 1, 1}, M_PI / 2, {-1, 0, 0, 1}},
      {"180 degrees", {1, 2, 3, 5}, M_PI, {-3, -5, -1, -2}},
      {"below float precision", {1, 2, 3, 5}, 1e-7, {1, 2, 3, 5}},
  };
  for (const Case& c : cases) {
    T2DRect out;
    T2DRect::GetRotatedBounds(out, c.rect, c.angle);
    EXPECT_NEAR(out.x1, c.expected.x1, 1e-12) << c.name;
    EXPECT_NEAR(out.y1, c.expected.y1, 1e-12) << c.name;
    EXPECT_NEAR(out.x2, c.expected.x2, 1e-12) << c.name;
    EXPECT_NEAR(out.y2, c.expected.y2, 1e-12) << c.name;
  }
  // Just above float precision the corners turn.
  T2DRect out;
  T2DRect::GetRotatedBounds(out, {0, 0, 1, 1}, 2e-7);
  EXPECT_LT(out.x1, 0);
}

// The larger value comes first. For {3, 1, 1, 2} trace and determinant are both 5, so the values
// are (5 + sqrt 5) / 2 and (5 - sqrt 5) / 2. A negative discriminant counts as zero, which leaves
// half the trace twice, and the call still returns 1.
TEST(GeometryTypes, EigenValuesOfTwoByTwo)
{
  struct Case {
    const char* name;
    TMatrix2x2 m;
    double first, second, angle;
  };
  const Case cases[] = {
      {"symmetric", {3, 1, 1, 2}, 3.6180339887, 1.3819660113, 2.1243706856},
      {"diagonal, a > d", {5, 0, 0, 2}, 5, 2, M_PI / 2},
      {"equal diagonal", {4, 0, 0, 4}, 4, 4, 0},
      {"complex roots taken as a double root", {0, -1, 1, 0}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    double values[2];
    // Starts at a value no case expects, so an angle of 0 must have been written.
    double angle = -1;
    EXPECT_EQ(c.m.GetEigenValues(values, angle), 1) << c.name;
    EXPECT_NEAR(values[0], c.first, 1e-9) << c.name;
    EXPECT_NEAR(values[1], c.second, 1e-9) << c.name;
    EXPECT_NEAR(angle, c.angle, 1e-9) << c.name;
  }
  // The angle is the direction of the second value's eigenvector.
  const TMatrix2x2 m{3, 1, 1, 2};
  double values[2], angle;
  m.GetEigenValues(values, angle);
  const T2DPoint v(std::cos(angle), std::sin(angle));
  EXPECT_NEAR(m.a * v.x + m.b * v.y, values[1] * v.x, 1e-12);
  EXPECT_NEAR(m.c * v.x + m.d * v.y, values[1] * v.y, 1e-12);
}

TEST(GeometryTypes, InversesOfPlanarMatrices)
{
  const TMatrix2x2 m{3, 1, 4, 2};
  EXPECT_EQ(m.GetDeterminant(), 2);
  // A determinant of 0 asks GetInverse to work it out; any other value is used as given, even when
  // it is not the true one. With 4 in place of the real 2 each entry comes out at half size.
  for (double det : {0.0, 2.0, 4.0}) {
    TMatrix2x2 inv;
    m.GetInverse(inv, det);
    const double scale = det == 0.0 ? 1.0 : 2.0 / det;
    EXPECT_DOUBLE_EQ(inv.a, 1 * scale);
    EXPECT_DOUBLE_EQ(inv.b, -0.5 * scale);
    EXPECT_DOUBLE_EQ(inv.c, -2 * scale);
    EXPECT_DOUBLE_EQ(inv.d, 1.5 * scale);
  }

  TAffine2D a;
  // The arguments are the origin, the X axis and the Y axis, so (1, 1) maps to (5, -2) + (2, 1) +
  // (-1, 3) = (6, 2).
  a.SetFromAxes({5, -2}, {2, 1}, {-1, 3});
  EXPECT_DOUBLE_EQ(a.GetDeterminant(), 7);
  EXPECT_EQ(a.m[6], 0);
  EXPECT_EQ(a.m[7], 0);
  EXPECT_EQ(a.m[8], 1);
  const T2DPoint p = a.TransformPoint({1, 1});
  EXPECT_EQ(p, T2DPoint(6, 2));
  TAffine2D inv;
  a.GetInverse(inv, 0);
  const T2DPoint back = inv.TransformPoint(p);
  EXPECT_NEAR(back.x, 1, 1e-14);
  EXPECT_NEAR(back.y, 1, 1e-14);
  EXPECT_NEAR(inv.m[8], 1, 1e-15);
  // Passing 14, twice the true determinant of 7, halves the corner entry too: m[8] becomes 7 / 14
  // = 0.5, so the result is no longer an ordinary affine matrix.
  a.GetInverse(inv, 14);
  EXPECT_NEAR(inv.m[8], 0.5, 1e-15);
}

// GetDoubleAt returns a pointer into the record itself, so writing through it changes the record.
// The same indexing works on a T3DPoint, where 2 is z.
TEST(GeometryTypes, SixDoubleRecord)
{
  TVector6 a;
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(GetDoubleValueAt(a, i), 0.0);
  *GetDoubleAt(a, 4) = 2.5;
  TVector6 b;
  AssignVector6(b, a);
  EXPECT_EQ(b.v[4], 2.5);
  ClearSixDoubleRecord(b);
  EXPECT_EQ(b.v[4], 0.0);
  T3DPoint p(1, 2, 3);
  *GetDoubleAt(p, 2) = 9;
  EXPECT_EQ(GetDoubleValueAt(p, 2), 9);
}

} // namespace
