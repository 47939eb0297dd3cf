// Local frames and the eleven coordinate-system types, against hand-worked
// coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "solver/elements/CoordSys.h"
#include "solver/elements/DenseMatrix.h"

using namespace Tarq;

namespace {

// Feeds a type number, nine defining numbers and a point through Define and then ToLocal or
// GetRotation, and compares the answers with fixed values. The nine numbers are three points in a
// row: the origin, a point on local x and a point that fixes the local plane. The later tests call
// the frame routines directly on arrays of 15 doubles. These hold the axes as columns of a
// row-major 3 x 4 block with the origin in its fourth column, then the global origin in local
// coordinates.
const double kHalfPi = M_PI / 2;

// O = (1, 0, 0), A = (1, 1, 0), B = (0, 1, 0): local x = Y, local y = -X,
// local z = Z, origin (1, 0, 0).
const double kUcs[9] = {1, 0, 0, 1, 1, 0, 0, 1, 0};
const double kOrigin[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
// Seen from this origin the other two points are off the global axes, so the cases show that
// kRectXYZ takes only the shift: (2, 2, 3) gives (1, 0, 0).
const double kShifted[9] = {1, 2, 3, 1, 0, 0, 0, 1, 0};

struct ToLocalCase {
  int type;
  const double* data;
  double p[3];
  // Three lengths for a rectangular type; radius, angle and height for a polar one; radius,
  // azimuth and elevation for a spherical one, with angles in radians.
  double local[3];
};

// GoogleTest finds this by the argument type; without it a failing case would be printed as raw
// bytes.
void PrintTo(const ToLocalCase& c, std::ostream* os)
{
  *os << "type " << c.type;
}

class CoordSysTypes : public testing::TestWithParam<ToLocalCase> {};

TEST_P(CoordSysTypes, ToLocal)
{
  const ToLocalCase& c = GetParam();
  TFemCoordSys cs("UCS", 1);
  ASSERT_TRUE(cs.Define(c.type, c.data));
  double out[3];
  cs.ToLocal(c.p, out);
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(out[k], c.local[k], 1e-14) << "type " << c.type << " component " << k;
}

// kRectZX takes -X, Z and Y as its axes, which keeps them right-handed. Elevation is measured from
// the local xy plane, so a point on local z has elevation pi/2, not 0.
INSTANTIATE_TEST_SUITE_P(
    AllTypes, CoordSysTypes,
    testing::Values(ToLocalCase{kGlobalXYZ, kShifted, {1, 2, 3}, {1, 2, 3}},
                    ToLocalCase{kRectXYZ, kShifted, {1, 2, 3}, {0, 0, 0}},
                    ToLocalCase{kRectXYZ, kShifted, {2, 2, 3}, {1, 0, 0}},
                    ToLocalCase{kRectYZ, kOrigin, {1, 2, 3}, {2, 3, 1}},
                    ToLocalCase{kRectZX, kOrigin, {1, 2, 3}, {-1, 3, 2}},
                    ToLocalCase{kRectUCS, kUcs, {1, 2, 3}, {2, 0, 3}},
                    ToLocalCase{kRectUCS, kUcs, {0, 0, 5}, {0, 1, 5}},
                    ToLocalCase{kPolarXYZ, kOrigin, {0, 2, 5}, {2, kHalfPi, 5}},
                    ToLocalCase{kPolarYZ, kOrigin, {5, 0, 2}, {2, kHalfPi, 5}},
                    ToLocalCase{kPolarZX, kOrigin, {-3, 7, 0}, {3, 0, 7}},
                    ToLocalCase{kPolarUCS, kUcs, {0, 0, 5}, {1, kHalfPi, 5}},
                    ToLocalCase{kSphereXYZ, kOrigin, {0, 0, 4}, {4, 0, kHalfPi}},
                    ToLocalCase{kSphereXYZ, kOrigin, {3, 0, 0}, {3, 0, 0}},
                    ToLocalCase{kSphereXYZ, kOrigin, {1, 1, M_SQRT2}, {2, M_PI / 4, M_PI / 4}},
                    ToLocalCase{
                        kSphereUCS, kUcs, {0, 0, 5}, {std::sqrt(26.0), kHalfPi, std::atan2(5.0, 1.0)}}),
    [](const auto& info) {
      // Types occur more than once, so the index is needed to keep the test names unique.
      return "type" + std::to_string(info.param.type) + "_case" + std::to_string(info.index);
    });

TEST(TFemCoordSys, DefaultsAndUndefinedType)
{
  const TFemCoordSys global("Global XYZ", 0);
  EXPECT_EQ(global.type, kGlobalXYZ);
  double points[9];
  global.GetPoints(points);
  EXPECT_EQ(points[3], 1.0);
  EXPECT_EQ(points[7], 1.0);
  EXPECT_EQ(TFemCoordSys().id, -1);

  TFemCoordSys cs;
  // A refused type is still stored, and later calls must cope with it: ToLocal overwrites the
  // nines with zeros and GetRotation answers false.
  EXPECT_FALSE(cs.Define(11, kShifted));
  EXPECT_EQ(cs.type, 11);
  const double p[3] = {1, 2, 3};
  double out[3] = {9, 9, 9};
  cs.ToLocal(p, out);
  EXPECT_EQ(out[0], 0.0);
  EXPECT_EQ(out[2], 0.0);
  TMatrix m(3, 3);
  EXPECT_FALSE(cs.GetRotation(p, m, false));
}

TEST(TFemCoordSys, BaseDirectionsAtAPoint)
{
  TMatrix m(3, 3);
  // In polar terms this point lies at 90 degrees, so the radial direction, column 0, is Y and the
  // azimuthal one, column 1, is -X.
  const double p[3] = {0, 2, 5};
  TFemCoordSys rect;
  rect.Define(kRectXYZ, kShifted);
  ASSERT_TRUE(rect.GetRotation(p, m, false));
  EXPECT_EQ(m(0, 0), 1.0);
  EXPECT_EQ(m(0, 1), 0.0);

  TFemCoordSys polar;
  polar.Define(kPolarXYZ, kOrigin);
  ASSERT_TRUE(polar.GetRotation(p, m, false));
  EXPECT_NEAR(m(0, 0), 0.0, 1e-15);
  EXPECT_NEAR(m(1, 0), 1.0, 1e-15);
  EXPECT_NEAR(m(0, 1), -1.0, 1e-15);
  EXPECT_NEAR(m(2, 2), 1.0, 1e-15);

  // At the pole the radial direction is z, the azimuthal y and the
  // elevation direction -x; the inverse of the rotation is its transpose.
  TFemCoordSys sphere;
  sphere.Define(kSphereXYZ, kOrigin);
  const double pole[3] = {0, 0, 4};
  ASSERT_TRUE(sphere.GetRotation(pole, m, false));
  const double expected[9] = {0, 0, -1, 0, 1, 0, 1, 0, 0};
  for (int k = 0; k < 9; ++k)
    EXPECT_NEAR(m.Data()[k], expected[k], 1e-15) << k;
  ASSERT_TRUE(sphere.GetRotation(pole, m, true));
  // Swapping the indices into expected compares m with the transpose.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(m(i, j), expected[3 * j + i], 1e-15);

  TMatrix wrongShape(2, 3);
  EXPECT_FALSE(sphere.GetRotation(pole, wrongShape, false));
}

TEST(Frames, AxisPointsCompositionAndRotation)
{
  double frame[15] = {};
  const double origin[3] = {0, 0, 0};
  // The length of 2 shows that the axis need not be a unit vector.
  const double down[3] = {0, 0, -2};
  BuildFrameFromAxis(frame, origin, down);
  double r[9];
  CopyRotationPart(frame, r);
  // Columns e1 = (-1, 0, 0), e2 = (0, 1, 0), e3 = (0, 0, -1).
  const double expected[9] = {-1, 0, 0, 0, 1, 0, 0, 0, -1};
  for (int k = 0; k < 9; ++k)
    EXPECT_EQ(r[k], expected[k]) << k;

  // A frame at t = (1, 2, 3) turned by 90 degrees about z keeps its origin.
  double f[15] = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3};
  const double t[3] = {1, 2, 3};
  SetFrameTranslation(f, t);
  const double z[3] = {0, 0, 1};
  // The sine comes before the cosine, so 1.0, 0.0 means 90 degrees.
  RotateFrameAboutAxis(f, z, 1.0, 0.0);
  EXPECT_NEAR(f[0], 0.0, 1e-15);
  EXPECT_NEAR(f[4], 1.0, 1e-15);
  double local[3];
  TransformPoint3x4(local, f, t);
  for (double v : local)
    EXPECT_NEAR(v, 0.0, 1e-15);
  // One unit along global Y from the origin, which is local x after the turn.
  const double onLocalX[3] = {1, 3, 3};
  TransformPoint3x4(local, f, onLocalX);
  EXPECT_NEAR(local[0], 1.0, 1e-15);
  EXPECT_NEAR(local[1], 0.0, 1e-15);

  // Turning the axes about local z by +90 degrees: local x becomes global Y.
  double g[15] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  RotateAxesAboutZ(g, 1.0, 0.0);
  EXPECT_EQ(g[0], 0.0);
  EXPECT_EQ(g[4], 1.0);
  EXPECT_EQ(g[1], -1.0);

  // Composition adds the rotated translation.
  double h[15];
  // Entries 12 to 14 are minus the origin along each local axis, here -5 for an origin at x = 5.
  const double shift[15] = {1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0, -5, 0, 0};
  ComposeFrames(h, g, shift);
  EXPECT_EQ(h[3], 0.0);
  EXPECT_EQ(h[7], 5.0);
  EXPECT_EQ(h[12], -5.0);
  EXPECT_EQ(h[13], 0.0);
}

TEST(Frames, PointsTwoDimensionalFrameAndVectors)
{
  double frame[15] = {};
  BuildFrameFromPoints(frame, kUcs, kUcs + 3, kUcs + 6);
  double r[9];
  CopyRotationPart(frame, r);
  const double expected[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  for (int k = 0; k < 9; ++k)
    EXPECT_NEAR(r[k], expected[k], 1e-15) << k;
  EXPECT_NEAR(frame[12], 0.0, 1e-15);
  EXPECT_NEAR(frame[13], 1.0, 1e-15);

  double f2[8];
  // Origin (1, 1), then a direction rather than a second point: p lies (0, 2) from the origin,
  // hence local (2, 0).
  const double od[4] = {1, 1, 0, 2};
  BuildFrame2D(f2, od);
  const double p[2] = {1, 3};
  EXPECT_NEAR(f2[0] * p[0] + f2[3] * p[1] + f2[6], 2.0, 1e-15);
  EXPECT_NEAR(f2[1] * p[0] + f2[4] * p[1] + f2[7], 0.0, 1e-15);

  // Too short to give a reliable direction, so it is left as it is instead of being scaled to
  // length 1.
  double tiny[3] = {1e-10, 0, 0};
  NormalizeVector3D(tiny);
  EXPECT_EQ(tiny[0], 1e-10);
  double v[3] = {0, 3, 4};
  NormalizeVector3D(v);
  EXPECT_DOUBLE_EQ(v[1], 0.6);
  EXPECT_DOUBLE_EQ(v[2], 0.8);
  double w[2] = {3, 4};
  NormalizeVector2D(w);
  EXPECT_DOUBLE_EQ(w[0], 0.6);
  double c[3];
  const double a[3] = {1, 0, 0}, b[3] = {0, 1, 0};
  CrossProduct(a, b, c);
  EXPECT_EQ(c[2], 1.0);
  double d[3];
  EXPECT_EQ(SubtractPoints(b, a, d), d);
  EXPECT_EQ(d[0], -1.0);
}

} // namespace
