// View matrices from three angles and Euler angles of any order, against
// rotations computed by scipy (tests/data/graphics/make_euler_rotations.py,
// scipy 1.10 Rotation.from_euler(...).as_matrix(), rows flattened).
#include <cmath>

#include <gtest/gtest.h>

#include "graphics/EulerAngles.h"
#include "graphics/TrfMatrix.h"

namespace {

// Angles in degrees with the expected rotation, nine values row by row.
struct ViewCase {
  double x, y, z;
  double rows[9];
};

// Rotation.from_euler('XYZ', [X, Y, Z], degrees=True): Rx(X) Ry(Y) Rz(Z).
const ViewCase kViews[] = {
    {35.3,
     -45,
     0,
     {0.7071067811865475, -2.7755575615628914e-17, -0.7071067811865475, -0.40860704476192544,
      0.8161375900801602, -0.40860704476192544, 0.5770964243269281, 0.5778576243835053, 0.577096424326928}},
    {-60,
     0,
     -54.7,
     {0.5778576243835054, 0.8161375900801602, -5.551115123125783e-17, -0.40806879504008015,
      0.2889288121917528, 0.8660254037844386, 0.7067958859928294, -0.5004393824866418, 0.5000000000000001}},
    {12,
     34,
     56,
     {0.4635919272833936, -0.6873032967079559, 0.5591929034707469, 0.8759344128074803, 0.4505870154263274,
      -0.17236660346136953, -0.1334969266211141, 0.5697240734457075, 0.8109211125128921}},
};

struct EulerCase {
  // Bit 1 is set for rotating axes (19, 21) and bit 2 for a sequence that repeats its first axis
  // (2, 6, 19); the test branches on bit 2.
  unsigned order;
  const char* sequence;
  double rows[9];
};

// Rotation.from_euler(sequence, [0.3, -0.7, 1.1]); lower case static axes,
// upper case rotating axes.
const EulerCase kOrders[] = {
    {0,
     "xyz",
     {0.34692944965489886, -0.9377582425124971, -0.015793529118639904, 0.6816329865934228, 0.2636694534871921,
      -0.6825356334181358, 0.644217687237691, 0.226026321249623, 0.7306816499355122}},
    {2,
     "xyx",
     {0.7648421872844883, -0.1903793440673726, -0.6154446635582734, -0.574131544347986, 0.23190060505842858,
      -0.7852356838288306, 0.2922146442847723, 0.953927573102912, 0.06806457918412756}},
    {6,
     "xzx",
     {0.7648421872844883, 0.6154446635582734, -0.1903793440673726, -0.2922146442847723, 0.06806457918412756,
      -0.953927573102912, -0.574131544347986, 0.7852356838288306, 0.23190060505842858}},
    {20,
     "zyx",
     {0.7306816499355123, -0.22602632124962302, -0.644217687237691, -0.41444199432919854, 0.6030043987602139,
      -0.6816329865934228, 0.5425330955655645, 0.7650475783754858, 0.3469294496548989}},
    {21,
     "XYZ",
     {0.3469294496548989, -0.6816329865934228, -0.644217687237691, 0.7650475783754858, 0.6030043987602139,
      -0.22602632124962302, 0.5425330955655645, -0.41444199432919854, 0.7306816499355123}},
    {19,
     "ZXZ",
     {0.23190060505842858, -0.953927573102912, -0.1903793440673726, 0.7852356838288306, 0.06806457918412756,
      0.6154446635582734, -0.574131544347986, -0.2922146442847723, 0.7648421872844884}},
};

} // namespace

TEST(ViewAngles, ViewMatrixIsTheIntrinsicXYZRotation)
{
  for (const ViewCase& c : kViews) {
    TTrfMatrix m;
    GetViewMatrixFromAngles(c.x, c.y, c.z, &m);
    // TTrfMatrix stores columns one after another while the expected values run along rows, hence
    // the two index formulas. Row 0, column 2 of the first case, sin(-45) = -0.7071, is rows[2]
    // but m[8].
    for (int r = 0; r < 3; ++r)
      for (int col = 0; col < 3; ++col)
        EXPECT_NEAR(m.m[4 * col + r], c.rows[3 * r + col], 1e-12) << c.x << " " << r << "," << col;
    // Entries 3, 7 and 11 are the bottom row and 12 to 14 the translation, so the matrix must be a
    // pure rotation.
    for (int k : {3, 7, 11, 12, 13, 14})
      EXPECT_EQ(m.m[k], 0.0);
    EXPECT_EQ(m.m[15], 1.0);
    double x, y, z;
    // The same three angles can be expected back because each case keeps y strictly between -90
    // and 90; beyond that another triple describes the same rotation.
    GetAnglesFromViewMatrix(m, &x, &y, &z);
    EXPECT_NEAR(x, c.x, 1e-9);
    EXPECT_NEAR(y, c.y, 1e-9);
    EXPECT_NEAR(z, c.z, 1e-9);
  }
}

TEST(ViewAngles, LookingAlongAnAxis)
{
  TTrfMatrix m;
  GetViewMatrixFromAngles(0, 90, 0, &m);
  // At y = 90 the cosine terms vanish and m[8], the sine of y, becomes 1. The tolerance covers the
  // rounding of cos(90 degrees).
  EXPECT_NEAR(m.m[0], 0, 1e-15);
  EXPECT_NEAR(m.m[8], 1, 1e-15);
  EXPECT_NEAR(m.m[10], 0, 1e-15);
  double x, y, z;
  m.SetIdentity();
  GetAnglesFromViewMatrix(m, &x, &y, &z);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(z, 0);
  // With both entries zero nothing is left to derive x from, and the result must be a plain 0.
  m.m[9] = m.m[10] = 0;
  GetAnglesFromViewMatrix(m, &x, &y, &z);
  EXPECT_EQ(x, 0);
}

TEST(ViewAngles, AnglesSelectTheirView)
{
  EXPECT_EQ(FindViewForAngles(0, 0, 0), 0);
  // The match has a tolerance: 0.0005 degrees off still finds view 3, while 0.002 off finds none
  // and gives -1.
  EXPECT_EQ(FindViewForAngles(35.3, -45, 0.0005), 3);
  EXPECT_EQ(FindViewForAngles(35.3, -45, 0.002), -1);
  EXPECT_EQ(FindViewForAngles(0, -90, 90), 10);
}

TEST(EulerAngles, MatricesOfEveryKindOfOrder)
{
  for (const EulerCase& c : kOrders) {
    // Three rows of four, row after row, unlike the column order of TTrfMatrix; the fourth entry
    // of each row must be 0.
    double m[12];
    EulerToMatrix(c.order, 0.3, -0.7, 1.1, m);
    for (int r = 0; r < 3; ++r) {
      for (int col = 0; col < 3; ++col)
        EXPECT_NEAR(m[4 * r + col], c.rows[3 * r + col], 1e-12) << c.sequence << " " << r << "," << col;
      EXPECT_EQ(m[4 * r + 3], 0.0);
    }
    double a, b, d;
    MatrixToEuler(c.order, m, &a, &b, &d);
    if (c.order & 2) {
      // A repeated axis gives the middle angle's size from 0 to pi: the
      // same rotation by (0.3 + pi, 0.7, 1.1 - pi) or its odd mirror.
      EXPECT_NEAR(std::fabs(b), 0.7, 1e-12) << c.sequence;
      // The angles may differ from the input, so they are turned into a matrix again and that is
      // compared instead.
      double back[12];
      EulerToMatrix(c.order, a, b, d, back);
      for (int k = 0; k < 12; ++k)
        EXPECT_NEAR(back[k], m[k], 1e-12) << c.sequence << " " << k;
    } else {
      // With three different axes, a middle angle of -0.7 lies within a quarter turn of zero, so
      // the input angles themselves come back.
      EXPECT_NEAR(a, 0.3, 1e-12) << c.sequence;
      EXPECT_NEAR(b, -0.7, 1e-12) << c.sequence;
      EXPECT_NEAR(d, 1.1, 1e-12) << c.sequence;
    }
  }
}

TEST(EulerAngles, GimbalLockKeepsTheRotation)
{
  // Middle angle a right angle: the first and third combine; the matrix of
  // the angles found is still the same rotation.
  double m[12], back[12];
  EulerToMatrix(0, 0.4, std::acos(0.0), 0.9, m);
  double a, b, c;
  MatrixToEuler(0, m, &a, &b, &c);
  // At this middle angle only the first angle minus the third matters for order 0. The third is
  // fixed at 0 and the first takes up the difference, 0.4 - 0.9 = -0.5, so comparing angles with
  // the input would fail.
  EXPECT_EQ(c, 0.0);
  EulerToMatrix(0, a, b, c, back);
  for (int k = 0; k < 12; ++k)
    EXPECT_NEAR(back[k], m[k], 1e-9) << k;
}
