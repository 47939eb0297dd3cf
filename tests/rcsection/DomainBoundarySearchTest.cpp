// The exact boundary search against the section solver's own closed
// points (pure bending 151 685.21 N m of the five-bar rectangle) and the
// faceted ratios it refines.
#include "rcsection/DomainBoundarySearch.h"

#include "ReinforcedSections.h"
#include "foundation/Units.h"
#include "rcsection/ResistanceDomain.h"
#include "rcsection/SectionSolver.h"
#include "sections/Section.h"
#include "sections/SolidRegions.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

class BoundarySearch : public ::testing::Test, public TReinforcedSection {
protected:
  void Build()
  {
    ball.SetSection(&concrete, &steel, section.get(), &rods, &solver, 1);
    ball.SetUnitConversion(0);
    ASSERT_EQ(ball.Build(1), 1);
  }
  TSectionSolver solver;
  TSafeBall ball{1};
};

struct RatioCase {
  T3DPoint load;
  double ratio;
};

void ExpectSearchRatios(const TSafeBall& ball, std::initializer_list<RatioCase> cases)
{
  for (const RatioCase& c : cases) {
    T3DPoint boundary, plane;
    double ratio;
    int code;
    ASSERT_EQ(ball.GetSearchRatio(c.load, &boundary, &ratio, &code, &plane), 1);
    EXPECT_NEAR(ratio, c.ratio, 2e-4 * c.ratio) << c.load.x << " " << c.load.y << " " << c.load.z;
  }
}

} // namespace

TEST_F(BoundarySearch, RayFromTheOriginOnTheRectangle)
{
  Rectangle();
  Build();
  const long fallbacks = TDomainBoundarySearch::s_fallbacks;
  ExpectSearchRatios(ball, {{{0, 0, 100000}, 1.51685},
                            {{-1000000, 0, 150000}, 1.24629},
                            {{0, 50000, 0}, 1.19973},
                            {{-500000, 60000, 80000}, 1.34179},
                            {{-2500000, 0, 0}, 0.84837},
                            {{-5000000, 0, 0}, 0.42418},
                            {{1e-3, 0, -60000}, 1.11325}});
  EXPECT_EQ(TDomainBoundarySearch::s_fallbacks, fallbacks) << "every case solved exactly";

  // Pure bending: the closed value of the section solver, 151 685.21 N m.
  T3DPoint boundary, plane;
  double ratio;
  int code;
  ball.GetSearchRatio({0, 0, 100000}, &boundary, &ratio, &code, &plane);
  EXPECT_NEAR(boundary.z, 151685.21, 1.0);
  EXPECT_NEAR(boundary.x, 0, 1.0);
  EXPECT_EQ(code, 2) << "the bottom bars at 0.01";

  // A zero load succeeds with no boundary.
  ASSERT_EQ(ball.GetSearchRatio({0, 0, 0}, &boundary, &ratio, &code, &plane), 1);
  EXPECT_EQ(ratio, DBL_MAX);
  T3DPoint point;
  EXPECT_EQ(ball.GetSearchBoundaryPoint({0, 0, 100000}, &point), 1);
  EXPECT_NEAR(point.z, 151685.21, 1.0);
  EXPECT_EQ(ball.GetSearchBoundaryPoint({0, 0, 200000}, &point), 0) << "outside the domain";
}

TEST_F(BoundarySearch, FixedAxialForceOnTheRectangle)
{
  Rectangle();
  Build();
  T3DPoint boundary, plane;
  double ratio;
  int code;
  ASSERT_EQ(ball.GetSearchPlaneRatio({-1000000, 0, 150000}, &boundary, &ratio, &code, &plane), 1);
  EXPECT_NEAR(ratio, 1.41860, 2e-4 * 1.41860);
  EXPECT_NEAR(boundary.x, -1000000, 1000);
  // Beyond the pure-compression N: the faceted answer of the spare domain,
  // outside along the load's ray from the origin.
  const long fallbacks = TFixedNBoundarySearch::s_fallbacks;
  ASSERT_EQ(ball.GetSearchPlaneRatio({-3000000, 0, 10000}, &boundary, &ratio, &code, &plane), 1);
  EXPECT_EQ(TFixedNBoundarySearch::s_fallbacks, fallbacks + 1);
  EXPECT_LT(ratio, 1) << "no state carries that N";
}

// Hand values of the rectangle: its bars yield at fyd = 450 / 1.15 MPa, the
// three of 20 mm at y = -0.20, the two of 16 mm at y = +0.20.
const double kFyd = 450e6 / 1.15;
const double kBottom = 3 * kFyd * std::acos(-1.0) * 0.010 * 0.010; // 368.80 kN
const double kTop = 2 * kFyd * std::acos(-1.0) * 0.008 * 0.008;    // 157.35 kN

TEST_F(BoundarySearch, FixedAxialForceWhereTheSliceMissesTheNAxis)
{
  // In tension above 2 x 157 kN the top bars cannot balance the bottom ones:
  // the slice at that N has M2 between 0.20 (N - 2 top) and 0.20 (2 bottom -
  // N) and leaves out M2 = 0. The ratio is measured from the chord between
  // the pure-axial points, at M2 = -0.20 (bottom - top) at the compression
  // end and +0.20 (bottom - top) at the tension end.
  Rectangle();
  Build();
  const double compressionN = -(0.15 * 0.85 * 25e6 / 1.5 + kBottom + kTop);
  const double tensionN = kBottom + kTop;
  const double poleM = 0.20 * (kBottom - kTop);
  const double N = 400000;
  const double centre = -poleM + 2 * poleM * (N - compressionN) / (tensionN - compressionN);
  const double lowest = 0.20 * (N - 2 * kTop); // the top bars yield: 17.06 kN m

  T3DPoint boundary, plane;
  double ratio;
  int code;
  ASSERT_EQ(ball.GetSearchPlaneRatio({N, 0, 10000}, &boundary, &ratio, &code, &plane), 1);
  EXPECT_NEAR(boundary.x, N, 1);
  EXPECT_NEAR(boundary.y, 0, 1);
  EXPECT_NEAR(boundary.z, lowest, 1);
  EXPECT_NEAR(ratio, (centre - lowest) / (centre - 10000), 1e-4);

  // Inside or outside as the ray from the origin says, never unbounded, and
  // the answer on the boundary.
  const T3DPoint loads[] = {{N, 0, 50000},         {N, 0, 80000},      {N, 20000, 40000},
                            {N, -30000, 0},        {330000, 0, 5000},  {330000, 0, 30000},
                            {480000, 5000, 35000}, {500000, 0, 60000}, {520000, 0, 42000}};
  for (const T3DPoint& load : loads) {
    SCOPED_TRACE(testing::Message() << load.x << " " << load.y << " " << load.z);
    ASSERT_EQ(ball.GetSearchPlaneRatio(load, &boundary, &ratio, &code, &plane), 1);
    ASSERT_LT(ratio, DBL_MAX);
    T3DPoint rayBoundary, rayPlane;
    double rayRatio;
    ASSERT_EQ(ball.GetSearchRatio(load, &rayBoundary, &rayRatio, &code, &rayPlane), 1);
    EXPECT_EQ(ratio >= 1, rayRatio >= 1) << ratio << " against " << rayRatio;
    EXPECT_NEAR(boundary.x, load.x, 1e-3 * load.x);
    ASSERT_EQ(ball.GetSearchRatio(boundary, &rayBoundary, &rayRatio, &code, &rayPlane), 1);
    EXPECT_NEAR(rayRatio, 1, 1e-3);
  }
}

TEST_F(BoundarySearch, FixedAxialForceSolvesTheStrongAxisExactly)
{
  // Uniaxial loads over the whole range of N: each answered by the exact
  // search, on the boundary the ray from the origin finds.
  Rectangle();
  Build();
  const long fallbacks = TFixedNBoundarySearch::s_fallbacks;
  for (double N = -2000000; N <= 500000; N += 100000)
    for (double M : {-150000.0, -60000.0, -5000.0, 20000.0, 90000.0}) {
      SCOPED_TRACE(testing::Message() << N << " " << M);
      T3DPoint boundary, plane, rayBoundary, rayPlane;
      double ratio, rayRatio;
      int code;
      ASSERT_EQ(ball.GetSearchPlaneRatio({N, 0, M}, &boundary, &ratio, &code, &plane), 1);
      ASSERT_LT(ratio, DBL_MAX);
      ASSERT_EQ(ball.GetSearchRatio(boundary, &rayBoundary, &rayRatio, &code, &rayPlane), 1);
      EXPECT_NEAR(rayRatio, 1, 1e-3);
    }
  EXPECT_EQ(TFixedNBoundarySearch::s_fallbacks, fallbacks);
}

TEST_F(BoundarySearch, RayFromTheOriginSolvesTheStrongAxisExactly)
{
  // Rays that start the Newton solve where the domain is flat, near the
  // pure-compression end above all, rays where it stops on residuals of
  // 1e-8 of the forces, and a grid over the strong axis: each answered
  // exactly, its boundary point (short of the truncation) on the boundary
  // the fixed-N search finds.
  Rectangle();
  Build();
  std::vector<T3DPoint> loads = {{-1142950, 0, -31564.5}, {-401528, 0, -1869.66}, {-31291.7, 0, 57249.4},
                                 {-1281780, 0, -35565.5}, {-1907320, 0, 16661.7}, {-1025131, 0, -11316},
                                 {-1660335, 0, -8690},    {-1990071, 0, -30850}};
  for (double N = -1900000; N <= 500000; N += 100000)
    for (double M : {-150000.0, -30000.0, -2000.0, 10000.0, 80000.0})
      loads.emplace_back(N, 0, M);
  const long fallbacks = TDomainBoundarySearch::s_fallbacks;
  for (const T3DPoint& load : loads) {
    SCOPED_TRACE(testing::Message() << load.x << " " << load.z);
    T3DPoint boundary, plane, fixedBoundary, fixedPlane;
    double ratio, fixedRatio;
    int code;
    ASSERT_EQ(ball.GetSearchRatio(load, &boundary, &ratio, &code, &plane), 1);
    ASSERT_LT(ratio, DBL_MAX);
    if (boundary.x > 0.8 * -2651148.47 * (1 - 1e-6)) {
      ASSERT_EQ(ball.GetSearchPlaneRatio(boundary, &fixedBoundary, &fixedRatio, &code, &fixedPlane), 1);
      EXPECT_NEAR(fixedRatio, 1, 1e-3);
    }
  }
  EXPECT_EQ(TDomainBoundarySearch::s_fallbacks, fallbacks);
}

// Display units of kN and kN m for one test.
class DisplayKilo {
public:
  DisplayKilo()
  {
    ConstructAppUnitTables(m_tables);
    m_tables.factor[uqForce] = 1e-3;
    m_tables.factor[uqMoment] = 1e-3;
    SetAppUnitTables(&m_tables);
  }
  ~DisplayKilo() { SetAppUnitTables(nullptr); }
  DisplayKilo(const DisplayKilo&) = delete;
  DisplayKilo& operator=(const DisplayKilo&) = delete;

private:
  TAppUnitTables m_tables;
};

TEST_F(BoundarySearch, ExactSearchesTakeAndGiveTheSolidsUnits)
{
  // The solid in kN and kN m: loads in those units, boundary points back in
  // them, the ratios those of N and N m.
  const DisplayKilo kilo;
  Rectangle();
  ball.SetSection(&concrete, &steel, section.get(), &rods, &solver, 1);
  ball.SetUnitConversion(1);
  ASSERT_EQ(ball.Build(1), 1);
  T3DPoint boundary, plane;
  double ratio;
  int code;
  ASSERT_EQ(ball.GetSearchRatio({0, 0, 100}, &boundary, &ratio, &code, &plane), 1);
  EXPECT_NEAR(ratio, 1.51685, 2e-4 * 1.51685);
  EXPECT_NEAR(boundary.z, 151.68521, 1e-3);
  ASSERT_EQ(ball.GetSearchRatio({-2500, 0, 0}, &boundary, &ratio, &code, &plane), 1);
  EXPECT_NEAR(boundary.x, 0.8 * -(0.15 * 0.85 * 25e3 / 1.5 + (kBottom + kTop) / 1000), 1e-3);
  ASSERT_EQ(ball.GetSearchPlaneRatio({-1000, 0, 150}, &boundary, &ratio, &code, &plane), 1);
  EXPECT_NEAR(ratio, 1.41860, 2e-4 * 1.41860);
  EXPECT_NEAR(boundary.x, -1000, 1);
  // No moment: judged along N by the ray from the origin, as the same
  // domain in N and N m judges it.
  TSafeBall inNewton(1);
  inNewton.SetSection(&concrete, &steel, section.get(), &rods, &solver, 1);
  inNewton.SetUnitConversion(0);
  ASSERT_EQ(inNewton.Build(1), 1);
  T3DPoint expected;
  double expectedRatio;
  ASSERT_EQ(inNewton.GetPlaneRayRatio({kTop, 0, 0}, &expected, &expectedRatio, &code, &plane), 1);
  ASSERT_EQ(ball.GetPlaneRayRatio({kTop / 1000, 0, 0}, &boundary, &ratio, &code, &plane), 1);
  EXPECT_NEAR(ratio, expectedRatio, 1e-6);
  EXPECT_NEAR(boundary.x, expected.x / 1000, 1e-6);
  T3DPoint point;
  ASSERT_EQ(ball.GetSearchBoundaryPoint({0, 0, 100}, &point), 1);
  EXPECT_NEAR(point.z, 151.68521, 1e-3);
  EXPECT_EQ(ball.GetSearchBoundaryPoint({0, 0, 200}, &point), 0) << "outside the domain";
}

TEST_F(BoundarySearch, PlaneForALoadInside)
{
  Rectangle();
  Build();
  TDomainBoundarySearch search(&ball, &solver, {-500000, 0, 100000});
  T3DPoint plane;
  ASSERT_EQ(search.FindPlaneForLoad(&plane), 1);
  double r[3];
  solver.ComputeUltimateResultant(plane.x, plane.y, plane.z, r);
  EXPECT_NEAR(r[0], -500000, 0.01);
  EXPECT_NEAR(r[1], 0, 0.01);
  EXPECT_NEAR(r[2], 100000, 0.01);
  TDomainBoundarySearch outside(&ball, &solver, {-500000, 0, 400000});
  EXPECT_EQ(outside.FindPlaneForLoad(&plane), 0);
}

TEST_F(BoundarySearch, Circle)
{
  Circle();
  Build();
  ExpectSearchRatios(
      ball, {{{0, 0, 40000}, 1.43479}, {{0, 30000, 30000}, 1.35274}, {{-1000000, 25000, 25000}, 1.12990}});
  T3DPoint boundary, plane;
  double ratio;
  int code;
  ASSERT_EQ(ball.GetPlaneRayRatio({-1000000, 0, 40000}, &boundary, &ratio, &code, &plane), 1);
  EXPECT_NEAR(ratio, 1.18492, 1e-4 * 1.18492);
  ASSERT_EQ(ball.GetSearchPlaneRatio({-1000000, 0, 40000}, &boundary, &ratio, &code, &plane), 1);
  EXPECT_NEAR(ratio, 1.18707, 2e-4 * 1.18707);
}

TEST(TriangleWeights, AreasOfTheSubTriangles)
{
  // A triangle turned out of every coordinate plane: the weights do not
  // depend on how its normal lies.
  const T3DPoint corners[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  T3DPoint w;
  ASSERT_EQ(TriangleWeights(corners, &w, {0.5, 0.25, 0.25}), 1);
  EXPECT_NEAR(w.x, 0.5, 1e-12);
  EXPECT_NEAR(w.y, 0.25, 1e-12);
  EXPECT_NEAR(w.z, 0.25, 1e-12);
  // Normal orthogonal to (1, 1, 1): the sum of the cross product's
  // components would be zero here.
  const T3DPoint flat[3] = {{0, 0, 0}, {1, -1, 0}, {1, 0, -1}};
  ASSERT_EQ(TriangleWeights(flat, &w, {2.0 / 3, -1.0 / 3, -1.0 / 3}), 1);
  EXPECT_NEAR(w.x + w.y + w.z, 1, 1e-12);
  EXPECT_NEAR(w.x, 1.0 / 3, 1e-12);
  const T3DPoint line[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  EXPECT_EQ(TriangleWeights(line, &w, {1, 0, 0}), 0);
}
