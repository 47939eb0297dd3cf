#include <gtest/gtest.h>

#include <ostream>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "foundation/GeometryTypes.h"
#include "platform/core/Archive.h"

namespace {

struct RectPair {
  const char* name;
  T2DRect a;
  T2DRect b;
  bool intersects;
};

void PrintTo(const RectPair& c, std::ostream* os)
{
  *os << c.name;
}

class RectIntersects : public testing::TestWithParam<RectPair> {};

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
  EXPECT_EQ(r.GetCorner(1), T2DPoint(3, 2));
  EXPECT_EQ(r.GetCorner(3), T2DPoint(1, 4));
  EXPECT_EQ(r.GetCorner(4), T2DPoint(0, 0));
  EXPECT_EQ(r.GetCorner(-1), T2DPoint(0, 0));
}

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
  T2DSegment s{{1, 1}, {2, -1}};
  EXPECT_EQ(s.GetEndPoint(), T2DPoint(3, 0));
  EXPECT_EQ(CompareUInt32(0xFFFFFFFFu, 1), 1);
  EXPECT_EQ(CompareUInt32(1, 0xFFFFFFFFu), -1);
  EXPECT_EQ(CompareUInt32(7, 7), 0);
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
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      f.m[i * 4 + j] = r[i][j];
  SetFrameOrigin(f, origin);
  return f;
}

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
  ComposeFrames(back, a, rel);
  for (int i = 0; i < 15; ++i)
    EXPECT_NEAR(back.m[i], b.m[i], 1e-12) << i;

  // Composition into its own operand works on a copy.
  ComposeFrames(a, a, rel);
  for (int i = 0; i < 15; ++i)
    EXPECT_NEAR(a.m[i], b.m[i], 1e-12) << i;
}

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
  f.SetFromThreePoints({1, 1, 0}, {3, 1, 0}, {7, 5, 0});
  ExpectOrthonormal(f);
  ExpectNear(f.GetAxis(0), {1, 0, 0});
  ExpectNear(f.GetAxis(2), {0, 0, 1});

  // Three points on one line still give a frame along that line.
  f.SetFromThreePoints({0, 0, 0}, {0, 0, 2}, {0, 0, 5});
  ExpectOrthonormal(f);
  ExpectNear(f.GetAxis(0), {0, 0, 1});

  f.SetFromNormal({0, 0, 5}, {0, 0, 3});
  ExpectOrthonormal(f);
  ExpectNear(f.GetAxis(2), {0, 0, 1});
  f.SetFromNormal({1, 2, 3}, {1, 1, 1});
  ExpectOrthonormal(f);
  ExpectNear(f.GetAxis(2), ScaleVector3D(1 / std::sqrt(3.0), {1, 1, 1}));
}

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
