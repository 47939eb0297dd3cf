// The exact boundary search against the section solver's own closed
// points (pure bending 151 685.21 N m of the five-bar rectangle) and the
// faceted ratios it refines.
#include "rcsection/DomainBoundarySearch.h"

#include "ReinforcedSections.h"
#include "rcsection/ResistanceDomain.h"
#include "rcsection/SectionSolver.h"
#include "sections/Section.h"
#include "sections/SolidRegions.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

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
                            {{-5000000, 0, 0}, 0.42418}});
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
  // Beyond the pure-compression N: the faceted answer of the spare domain.
  const long fallbacks = TFixedNBoundarySearch::s_fallbacks;
  ASSERT_EQ(ball.GetSearchPlaneRatio({-3000000, 0, 10000}, &boundary, &ratio, &code, &plane), 1);
  EXPECT_EQ(TFixedNBoundarySearch::s_fallbacks, fallbacks + 1);
  EXPECT_EQ(ratio, DBL_MAX) << "no boundary at that N";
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
  ExpectSearchRatios(ball, {{{0, 0, 40000}, 1.43479}, {{0, 30000, 30000}, 1.35274}, {{-1000000, 25000, 25000}, 1.12990}});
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
