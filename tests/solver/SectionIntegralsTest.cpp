// Section integrals of closed contours against hand-integrated values.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "solver/elements/SectionIntegrals.h"

namespace Tarq {
namespace {

constexpr double kTol = 1e-13;

SectionContour UnitSquare()
{
  return {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
}

TEST(SectionIntegrals, TriangleTermsCarryTheOrientation)
{
  // Right triangle at the origin with unit legs, integrated by hand.
  TriangleSectionTerms t;
  AddTriangleSectionTerms({0, 0}, {1, 0}, {0, 1}, t);
  EXPECT_NEAR(t.area, 0.5, kTol);
  EXPECT_NEAR(t.x, 1.0 / 6, kTol);
  EXPECT_NEAR(t.y, 1.0 / 6, kTol);
  EXPECT_NEAR(t.xy, 1.0 / 24, kTol);
  EXPECT_NEAR(t.xx, 1.0 / 12, kTol);
  EXPECT_NEAR(t.yy, 1.0 / 12, kTol);
  // The same triangle shifted by (2, 3): ∫x² = A(2² + 2·2·x̄) + ∫x², x̄ = 1/3.
  AddTriangleSectionTerms({2, 3}, {2, 4}, {3, 3}, t);
  EXPECT_NEAR(t.area, -0.5, kTol);
  EXPECT_NEAR(t.xx, -(0.5 * 4 + 2 * 2 * 1.0 / 6 + 1.0 / 12), kTol);
  EXPECT_NEAR(t.xy, -(0.5 * 6 + 2 * 1.0 / 6 + 3 * 1.0 / 6 + 1.0 / 24), kTol);
}

TEST(SectionIntegrals, SquareWithAndWithoutTranslation)
{
  std::vector<SectionContour> kept{UnitSquare()};
  SectionValues v;
  ASSERT_TRUE(ComputeSectionFromContours(kept, v, false, false));
  EXPECT_NEAR(v.area, 1.0, kTol);
  EXPECT_NEAR(v.xg, 0.5, kTol);
  EXPECT_NEAR(v.yg, 0.5, kTol);
  EXPECT_NEAR(v.sx, 0.5, kTol);
  EXPECT_NEAR(v.sy, 0.5, kTol);
  EXPECT_NEAR(v.ixx, 1.0 / 3, kTol);
  EXPECT_NEAR(v.iyy, 1.0 / 3, kTol);
  EXPECT_NEAR(v.ixy, 0.25, kTol);
  EXPECT_NEAR(v.angle, -std::numbers::pi / 4, kTol);
  EXPECT_NEAR(v.currentAngle, v.angle, kTol);
  EXPECT_NEAR(v.i11, 1.0 / 3 + 0.25, kTol);
  EXPECT_NEAR(v.i22, 1.0 / 3 - 0.25, kTol);
  EXPECT_EQ(kept.front(), UnitSquare());

  std::vector<SectionContour> moved{UnitSquare()};
  ASSERT_TRUE(ComputeSectionFromContours(moved, v, true, false));
  EXPECT_NEAR(v.xg, 0.5, kTol);
  EXPECT_EQ(v.sx, 0.0);
  EXPECT_EQ(v.sy, 0.0);
  EXPECT_NEAR(v.ixx, 1.0 / 12, kTol);
  EXPECT_NEAR(v.iyy, 1.0 / 12, kTol);
  EXPECT_NEAR(v.ixy, 0.0, kTol);
  EXPECT_EQ(v.angle, 0.0);
  EXPECT_NEAR(v.i11, 1.0 / 12, kTol);
  EXPECT_NEAR(v.i22, 1.0 / 12, kTol);
  EXPECT_NEAR(moved.front()[0].first, -0.5, kTol);
  EXPECT_NEAR(moved.front()[2].second, 0.5, kTol);
}

TEST(SectionIntegrals, ClockwiseOutlineNegatesAreaAndMoments)
{
  SectionContour cw = UnitSquare();
  std::reverse(cw.begin(), cw.end());
  std::vector<SectionContour> contours{cw};
  SectionValues v;
  ASSERT_TRUE(ComputeSectionFromContours(contours, v, false, false));
  EXPECT_NEAR(v.area, -1.0, kTol);
  EXPECT_NEAR(v.xg, 0.5, kTol);
  EXPECT_NEAR(v.yg, 0.5, kTol);
  EXPECT_NEAR(v.ixx, -1.0 / 3, kTol);
  EXPECT_NEAR(v.ixy, -0.25, kTol);
}

TEST(SectionIntegrals, HoleSubtractsThroughItsOrientation)
{
  // 4 × 4 square less a clockwise unit square at (1..2, 1..2).
  std::vector<SectionContour> contours{{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{1, 1}, {1, 2}, {2, 2}, {2, 1}}};
  SectionValues v;
  ASSERT_TRUE(ComputeSectionFromContours(contours, v, false, false));
  EXPECT_NEAR(v.area, 15.0, 1e-12);
  EXPECT_NEAR(v.sy, 32.0 - 1.5, 1e-12);
  EXPECT_NEAR(v.xg, 30.5 / 15, 1e-12);
  EXPECT_NEAR(v.ixx, 256.0 / 3 - 7.0 / 3, 1e-12);
  EXPECT_NEAR(v.iyy, 256.0 / 3 - 7.0 / 3, 1e-12);
  EXPECT_NEAR(v.ixy, 64.0 - 2.25, 1e-12);
}

TEST(SectionIntegrals, TurnedRectangleEndsInItsPrincipalFrame)
{
  // 2 × 1 rectangle turned by 30° about (10, 20).
  const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
  SectionContour rect;
  for (auto [u, w] : {SectionPoint{-1, -0.5}, {1, -0.5}, {1, 0.5}, {-1, 0.5}})
    rect.emplace_back(10 + c * u - s * w, 20 + s * u + c * w);
  std::vector<SectionContour> contours{rect};
  SectionValues v;
  ASSERT_TRUE(ComputeSectionFromContours(contours, v, true, true));
  EXPECT_NEAR(v.xg, 10.0, 1e-12);
  EXPECT_NEAR(v.yg, 20.0, 1e-12);
  EXPECT_NEAR(v.area, 2.0, 1e-12);
  EXPECT_NEAR(v.angle, -std::numbers::pi / 3, 1e-12);
  EXPECT_EQ(v.currentAngle, 0.0);
  EXPECT_NEAR(v.i11, 1.0 / 6, 1e-12);
  EXPECT_NEAR(v.i22, 2.0 / 3, 1e-12);

  // The moved contour: the long side along y, no product moment.
  SectionValues after;
  ASSERT_TRUE(ComputeSectionFromContours(contours, after, false, false));
  EXPECT_NEAR(after.xg, 0.0, 1e-12);
  EXPECT_NEAR(after.yg, 0.0, 1e-12);
  EXPECT_NEAR(after.ixx, 2.0 / 3, 1e-12);
  EXPECT_NEAR(after.iyy, 1.0 / 6, 1e-12);
  EXPECT_NEAR(after.ixy, 0.0, 1e-12);
}

TEST(SectionIntegrals, EmptyListLeavesTheValues)
{
  std::vector<SectionContour> none;
  SectionValues v;
  v.area = 7.0;
  EXPECT_FALSE(ComputeContourCentroid(none, v, true));
  EXPECT_FALSE(ComputeSectionFromContours(none, v, true, true));
  EXPECT_EQ(v.area, 7.0);
}

} // namespace
} // namespace Tarq
