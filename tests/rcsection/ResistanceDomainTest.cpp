// The resistance domain of the five-bar rectangle and the eight-bar circle
// against hand values: the poles are fcd Ac + fyd As (and fyd As in
// tension), the balanced point and the sweep samples are the resultants of
// planes worked out by hand from the strain limits.
#include "rcsection/ResistanceDomain.h"

#include "ReinforcedSections.h"
#include "foundation/Units.h"
#include "rcsection/DomainSolid.h"
#include "rcsection/SectionSolver.h"
#include "sections/Section.h"
#include "sections/SolidRegions.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

void ExpectNearRel(double actual, double expected, double rel, const char* what = "")
{
  EXPECT_NEAR(actual, expected, std::max(0.5, rel * std::fabs(expected))) << what;
}

struct DomainFixture : TReinforcedSection {
  TSafeBall ball{1};

  int Build(int mode = 1)
  {
    ball.mode = mode;
    ball.SetSection(&concrete, &steel, section.get(), &rods, nullptr, 1);
    ball.SetUnitConversion(0);
    ball.pointCount = 20;
    ball.directionCount = 20;
    return ball.Build(1);
  }
};

class RectangleDomain : public ::testing::Test, public DomainFixture {
protected:
  void SetUp() override { Rectangle(); }
};

const double kN0 = -2651148.47;

} // namespace

TEST(ClassifyStrains, FailureRegionTable)
{
  struct Case {
    double ec, es;
    int code;
  };
  const Case cases[] = {{-0.0035, -0.001, 5},     {-0.0035, 0.001, 4}, {-0.0035, 0.005, 3},
                        {-0.0035, 0.01, 2},       {0.001, 0.01, 1},    {-0.001, 0.01, 2},
                        {-0.0025, -0.0005, 6},    {-0.001, 0.002, 0},  {-0.002, 0, 0},
                        {-0.0035 + 1e-7, 0.02, 2}};
  for (const Case& c : cases)
    EXPECT_EQ(TSafeBall::ClassifyStrains(c.ec, c.es, 0.01, 0.00196), c.code) << c.ec << " " << c.es;
}

TEST_F(RectangleDomain, UltimateMeridiansHoldThePolesAndTheBalancedPoint)
{
  ASSERT_EQ(Build(), 1);
  const auto& meridians = ball.GetMeridians();
  const auto& data = ball.GetMeridianData();
  ASSERT_EQ(meridians.size(), 20u);
  for (const auto& m : meridians) {
    // Bars elastic-plastic: the all-tension state is the tensile pole.
    ASSERT_EQ(m.size(), 24u);
    ExpectNearRel(m.front().x, kN0, 1e-6);
    ExpectNearRel(m.front().z, -42288.57, 1e-6);
    ExpectNearRel(m.back().x, 526148.47, 1e-6);
    ExpectNearRel(m.back().z, 42288.57, 1e-6);
  }
  // Sweep sample 8 moved to the balanced depth; sample 5 by hand.
  const T3DPoint balanced = meridians[0][13];
  ExpectNearRel(balanced.x, -781634.84, 1e-6);
  EXPECT_NEAR(balanced.y, 0, 0.5);
  ExpectNearRel(balanced.z, 234263.47, 1e-6);
  EXPECT_EQ(data[0][13].code, 3);
  const T3DPoint sixth = meridians[0][10];
  ExpectNearRel(sixth.x, -1190211.55, 1e-6);
  ExpectNearRel(sixth.z, 193056.08, 1e-6);
  EXPECT_EQ(data[0][10].code, 4);
  EXPECT_NEAR(data[0][10].ky, -0.0099167, 1e-7);
  EXPECT_NEAR(data[0][10].eps0, -0.0010208, 1e-7);
  EXPECT_EQ(data[0].front().code, 6);
  EXPECT_EQ(data[0].back().code, 1);
}

TEST_F(RectangleDomain, SolidIsTruncatedAtEightTenthsOfTheCompressivePole)
{
  ASSERT_EQ(Build(), 1);
  TSafeBallSolid* solid = ball.GetDomainSolid();
  ASSERT_NE(solid, nullptr);
  double nMin = DBL_MAX, nMax = -DBL_MAX;
  for (int i = 0; i < solid->GetFaceCount(); ++i)
    for (int k = 0; k < 3; ++k) {
      nMin = std::min(nMin, solid->GetFace(i)->GetCornerPoint(k).x);
      nMax = std::max(nMax, solid->GetFace(i)->GetCornerPoint(k).x);
    }
  ExpectNearRel(nMin, 0.8 * kN0, 1e-6);
  ExpectNearRel(nMax, 526148.47, 1e-6);
  EXPECT_EQ(solid->data.size(), static_cast<std::size_t>(solid->GetVertexCount()));
  // The cap centre lies on the N axis and is uniform crushing.
  const int centre = solid->GetVertexCount() - 1;
  EXPECT_NEAR(solid->GetVertex(centre)->point.x, 0.8 * solid->GetVertex(0)->point.x, 1e-6);
  EXPECT_EQ(solid->data[centre].code, 5);
  // Closed: every half-edge has a face.
  for (int i = 0; i < solid->GetEdgeCount(); ++i) {
    EXPECT_NE(solid->GetWingedEdge(i)->first.face, nullptr);
    EXPECT_NE(solid->GetWingedEdge(i)->second.face, nullptr);
  }
}

TEST_F(RectangleDomain, RayRatiosThroughTheFacets)
{
  ASSERT_EQ(Build(), 1);
  struct Case {
    T3DPoint load;
    double ratio;
  };
  const Case cases[] = {{{0, 0, 100000}, 1.51577},
                        {{-1000000, 0, 150000}, 1.24563},
                        {{0, 50000, 0}, 1.16017},
                        {{-500000, 60000, 80000}, 1.32721},
                        {{-2500000, 0, 0}, 0.84837}};
  for (const Case& c : cases) {
    T3DPoint boundary, plane;
    double ratio;
    int code;
    ASSERT_EQ(ball.GetRayRatio(c.load, &boundary, &ratio, &code, &plane), 1);
    EXPECT_NEAR(ratio, c.ratio, 1e-4 * c.ratio) << c.load.x << " " << c.load.y << " " << c.load.z;
    EXPECT_NEAR(boundary.x, c.load.x * ratio, 1e-6 * std::fabs(kN0));
  }
  T3DPoint boundary, plane;
  double ratio;
  int code;
  // Half the sixth sweep sample of meridian 0 lies halfway to the boundary.
  const T3DPoint sixth = ball.GetMeridians()[0][10];
  ASSERT_EQ(ball.GetRayRatio(ScaleVector3D(0.5, sixth), &boundary, &ratio, &code, &plane), 1);
  EXPECT_NEAR(ratio, 2, 1e-9);
  EXPECT_EQ(code, 4);
  EXPECT_NEAR(plane.y, -0.0099167, 1e-7);
  EXPECT_NEAR(plane.z, -0.0010208, 1e-7);
  // The cap answers uniform crushing.
  ASSERT_EQ(ball.GetRayRatio({-2500000, 0, 0}, &boundary, &ratio, &code, &plane), 1);
  EXPECT_EQ(code, 5);

  ASSERT_EQ(ball.GetRayRatio({0, 0, 0}, &boundary, &ratio, &code, &plane), 1);
  EXPECT_EQ(ratio, DBL_MAX);
  EXPECT_EQ(code, 0);

  ASSERT_EQ(ball.GetPlaneRayRatio({-1000000, 0, 150000}, &boundary, &ratio, &code, &plane), 1);
  EXPECT_NEAR(ratio, 1.41844, 1.41844e-4);
  EXPECT_NEAR(boundary.x, -1000000, 1e-6);
  // Compression without moment is not taken as inside.
  ASSERT_EQ(ball.GetPlaneRayRatio({-5000000, 0, 0}, &boundary, &ratio, &code, &plane), 1);
  EXPECT_NEAR(ratio, 0.42418, 0.42418e-4);
  ASSERT_EQ(ball.GetPlaneRayRatio({0, 0, 0}, &boundary, &ratio, &code, &plane), 1);
  EXPECT_EQ(ratio, DBL_MAX);
}

// Loads judged at their own axial force, faceted and exact. At N = +400 kN
// (tension) the slice holds no point of no moment: the bars give at most
// 526.1 kN, so whatever compression acts is at most 126.1 kN, and with the
// bars within 0.10 m and the concrete within 0.15 m of the y axis |My| is
// at most 0.10 526.1 + 0.15 126.1 = 71.5 kN m: (400, 100, 0) is outside,
// its ratio below 0.715. The bottom bars yielding (368.6 kN) with the top
// ones at 31.4 kN give Mz = 0.2 (368.6 - 31.4) = 67.4 kN m, the top ones
// yielding (157.3 kN) with the bottom ones at 242.7 kN give 17.1 kN m, both
// at N = 400 kN: (400, 0, 50) lies between them, inside. (A strain-plane
// integration of the slice, parabola-rectangle concrete and elastic-plastic
// bars, gives |My| at most 15.1 kN m and Mz from 17.1 to 68.4 kN m where My
// is 0.) Axial forces beyond the poles (-2651 kN truncated at 0.8, +526 kN)
// are outside.
TEST_F(RectangleDomain, RatiosAtTheLoadsAxialForceAreMeasuredFromInside)
{
  ASSERT_EQ(Build(), 1);
  struct Case {
    T3DPoint load;
    bool inside;
    double atMost; // a bound of the ratio at fixed N
  };
  const Case cases[] = {
      {{400e3, 100e3, 0}, false, 0.715},    {{400e3, 0, 50e3}, true, DBL_MAX},
      {{-3000e3, 100e3, 0}, false, 1},      {{600e3, 10e3, 0}, false, 1},
      {{-1000e3, 0, 150e3}, true, DBL_MAX},
  };
  using Query = int (TSafeBall::*)(const T3DPoint&, T3DPoint*, double*, int*, T3DPoint*) const;
  const struct {
    const char* name;
    Query query;
    bool fixedN;
  } queries[] = {{"faceted, fixed N", &TSafeBall::GetPlaneRayRatio, true},
                 {"exact, fixed N", &TSafeBall::GetSearchPlaneRatio, true},
                 {"faceted ray", &TSafeBall::GetRayRatio, false},
                 {"exact ray", &TSafeBall::GetSearchRatio, false}};
  for (const Case& c : cases)
    for (const auto& q : queries) {
      SCOPED_TRACE(testing::Message()
                   << q.name << " (" << c.load.x << ", " << c.load.y << ", " << c.load.z << ")");
      T3DPoint boundary, plane;
      double ratio = 0;
      int code = 0;
      ASSERT_EQ((ball.*q.query)(c.load, &boundary, &ratio, &code, &plane), 1);
      ASSERT_LT(ratio, DBL_MAX);
      if (c.inside) {
        EXPECT_GT(ratio, 1);
      } else {
        EXPECT_LT(ratio, 1);
        if (q.fixedN && c.atMost < 1) {
          EXPECT_LE(ratio, c.atMost);
        }
      }
    }
}

TEST_F(RectangleDomain, UltimatePlaneOfANeutralAxis)
{
  ASSERT_EQ(Build(), 1);
  T3DPoint plane;
  double ec, es;
  int code;
  ASSERT_EQ(ball.GetUltimatePlane(0, 0, 1, &plane, &ec, &es, &code), 1);
  EXPECT_EQ(plane.z, 0.01);
  EXPECT_EQ(code, 1);
  ASSERT_EQ(ball.GetUltimatePlane(0, 0, -1, &plane, &ec, &es, &code), 1);
  EXPECT_EQ(plane.z, -0.002);
  EXPECT_EQ(code, 0);
  // Axis y = 0.25 - 0.28864 (balanced depth), compressed above: -0.0035 at
  // the top, fyd / Es at the bottom bars.
  const double depth = 0.0035 / (0.0035 + 450e6 / 1.15 / 200e9) * 0.45;
  ASSERT_EQ(ball.GetUltimatePlane(0, -1, 0.25 - depth, &plane, &ec, &es, &code), 1);
  EXPECT_NEAR(ec, -0.0035, 1e-12);
  EXPECT_NEAR(es, 450e6 / 1.15 / 200e9, 1e-12);
  EXPECT_NEAR(plane.y, -0.0121256039, 1e-9);
  EXPECT_NEAR(plane.z, -4.68599034e-4, 1e-11);
  EXPECT_EQ(code, 3);
  // Axis below the section: all compressed, pivoting on C.
  ASSERT_EQ(ball.GetUltimatePlane(0, -1, -0.30, &plane, &ec, &es, &code), 1);
  EXPECT_NEAR(plane.y * (0.25 - 3.0 / 7 * 0.5) + plane.z, -0.002, 1e-12);
  EXPECT_EQ(code, 6);
}

TEST_F(RectangleDomain, AllowableDomainPoleLiesOnTheAxis)
{
  concrete.SetRck(25);
  ASSERT_EQ(Build(0), 1);
  const auto& meridians = ball.GetMeridians();
  ASSERT_EQ(meridians.size(), 20u);
  ASSERT_EQ(meridians[0].size(), 23u);
  // -8.5 MPa on 0.15 m^2 of concrete and n = 15 times 1344.6 mm^2 of bars.
  const double As = (3 * 400 + 2 * 256) * std::acos(-1.0) / 4 * 1e-6;
  ExpectNearRel(meridians[0][0].x, -8.5e6 * (0.15 + 15 * As), 1e-6);
  ExpectNearRel(meridians[0][0].x, -1446436.7, 1e-6);
  EXPECT_NEAR(meridians[0][0].y, 0, 1e-6);
  EXPECT_NEAR(meridians[0][0].z, 0, 1e-6);
  // Uniform tension: the bars at 255 MPa.
  ExpectNearRel(meridians[0].back().x, 255e6 * As, 1e-6);
  EXPECT_NE(ball.GetDomainSolid(), nullptr);
  EXPECT_TRUE(ball.GetDomainSolid()->data.empty());
}

TEST_F(RectangleDomain, CurvatureSurfaceCurves)
{
  ASSERT_EQ(Build(2), 1);
  const auto& curves = ball.GetCurves();
  ASSERT_EQ(curves.size(), 48u);
  for (const auto& c : curves) {
    ASSERT_EQ(c.size(), 21u);
    EXPECT_EQ(c[0].x, 0);
    EXPECT_NEAR(c[0].y, 0, 1e-9);
    EXPECT_EQ(c[0].z, 0);
  }
  // Curve 0 is uniform compression, 24 uniform tension; the last curve is
  // the first pivot curve of the opposite direction, bending the other way
  // (compression at the top gives a negative ky).
  ExpectNearRel(curves[0][20].z, kN0, 1e-6);
  EXPECT_EQ(curves[0][20].x, 0);
  ExpectNearRel(curves[24][20].z, 526148.47, 1e-6);
  EXPECT_LT(curves[1][20].x, 0);
  EXPECT_GT(curves[47][20].x, 0);
  EXPECT_LT(curves[47][20].z, 0);
  ASSERT_NE(ball.GetCurvatureSurface(), nullptr);
  EXPECT_EQ(ball.GetCurvatureSurface()->GetFaceCount(), 48 * (1 + 2 * 19));

  // The slice at N = -100 kN: the moment is largest about where the
  // balanced state lies, below the domain's bending resistance.
  const double forces[6] = {0, 0, 0, 0, -100000, 0};
  TPolygonArray loops;
  ASSERT_EQ(ball.SliceAtN(forces, loops), 1);
  ASSERT_FALSE(loops.empty());
  double mMax = 0;
  for (const auto& l : loops)
    for (const T2DPoint& p : *l)
      mMax = std::max(mMax, p.y);
  EXPECT_GT(mMax, 150000);
  EXPECT_LT(mMax, 200000);
}

TEST_F(RectangleDomain, BuildFailsWithoutMaterialValuesOrWithAnOddCount)
{
  steel.SetEs(0);
  EXPECT_EQ(Build(), 0);
  EXPECT_EQ(ball.GetDomainSolid(), nullptr);
  EXPECT_TRUE(ball.GetMeridians().empty());
  T3DPoint b, p;
  double r;
  int c;
  EXPECT_EQ(ball.GetRayRatio({0, 0, 1}, &b, &r, &c, &p), 0);

  steel.SetEs(200e9);
  ball.mode = 1;
  ball.SetSection(&concrete, &steel, section.get(), &rods, nullptr, 1);
  ball.SetUnitConversion(0);
  ball.directionCount = 19;
  EXPECT_EQ(ball.Build(1), 0);
  EXPECT_EQ(ball.GetDomainSolid(), nullptr);
  ball.directionCount = 20;
  EXPECT_EQ(ball.Build(1), 1);
}

TEST(CircleDomain, RayRatiosThroughTheFacets)
{
  DomainFixture f;
  f.Circle();
  ASSERT_EQ(f.Build(), 1);
  struct Case {
    T3DPoint load;
    double ratio;
  };
  const Case cases[] = {
      {{0, 0, 40000}, 1.41938}, {{0, 30000, 30000}, 1.32520}, {{-1000000, 25000, 25000}, 1.12639}};
  for (const Case& c : cases) {
    T3DPoint boundary, plane;
    double ratio;
    int code;
    ASSERT_EQ(f.ball.GetRayRatio(c.load, &boundary, &ratio, &code, &plane), 1);
    EXPECT_NEAR(ratio, c.ratio, 1e-4 * c.ratio) << c.load.x << " " << c.load.y << " " << c.load.z;
  }
}

TEST(InterpolateTriangleData, SignedAreasInTheTrianglesPlane)
{
  const T3DPoint corners[3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 10}};
  const SSBData data[3] = {{2, 1, 0, 0}, {4, 0, 1, 0}, {6, 0, 0, 1}};
  T3DPoint w, plane;
  int code;
  // The centroid: equal weights.
  ASSERT_EQ(InterpolateTriangleData(corners, data, &w, {10.0 / 3, 10.0 / 3, 10.0 / 3}, &code, &plane), 1);
  EXPECT_NEAR(w.x, 1.0 / 3, 1e-12);
  EXPECT_NEAR(w.y, 1.0 / 3, 1e-12);
  EXPECT_NEAR(w.z, 1.0 / 3, 1e-12);
  EXPECT_EQ(code, 4);
  EXPECT_NEAR(plane.x, 1.0 / 3, 1e-12);
  // Outside the triangle a weight turns negative.
  InterpolateTriangleData(corners, data, &w, {-5, 0, 0}, &code, &plane);
  EXPECT_NEAR(w.x, 1.5, 1e-12);
  EXPECT_NEAR(w.y, -0.5, 1e-12);
}

TEST_F(RectangleDomain, LawVariantsUseTheParabolaOfTheDesignStrength)
{
  ball.SetSection(&concrete, &steel, section.get(), &rods, nullptr, 1);
  ball.SetUnitConversion(0);
  ASSERT_EQ(ball.GenerateLawMeridians(), 1);
  // The middle points of the concrete law: fcd' (eta^2 - 2 eta), eta = eps / -0.002.
  const double fcd = 0.85 * 25e6 / 1.5;
  const TPieceFunction& law = ball.GetSolver()->GetConcreteLaw();
  ASSERT_EQ(law.GetSize(), 6);
  EXPECT_NEAR(law[2].y, -0.9375 * fcd, 1e-6);
  EXPECT_NEAR(law[3].y, -0.75 * fcd, 1e-6);
  EXPECT_NEAR(law[4].y, -0.4375 * fcd, 1e-6);
  const auto& meridians = ball.GetMeridians();
  ASSERT_EQ(meridians.size(), 20u);
  ASSERT_EQ(meridians[0].size(), 23u);
  // Uniform -0.0035: the whole concrete at fcd', every bar yielded.
  ExpectNearRel(meridians[0][0].x, kN0, 1e-6);
  ExpectNearRel(meridians[0].back().x, 526148.47, 1e-6);
  ASSERT_EQ(ball.BuildDomainSolid(), 1);

  ASSERT_EQ(ball.GenerateLawCurves(), 1);
  ASSERT_EQ(ball.GetCurves().size(), 48u);
  ExpectNearRel(ball.GetCurves()[0][20].z, kN0, 1e-6);
}

TEST_F(RectangleDomain, DomainInDisplayUnitsIsSlicedInThem)
{
  // Shown in kN and kN m: the solid holds kN, loads given in N for the
  // slice are converted once, queries take the solid's units.
  TAppUnitTables tables;
  ConstructAppUnitTables(tables);
  tables.factor[uqForce] = 1e-3;
  tables.factor[uqMoment] = 1e-3;
  SetAppUnitTables(&tables);
  ball.SetSection(&concrete, &steel, section.get(), &rods, nullptr, 1);
  ball.SetUnitConversion(1);
  const int built = ball.Build(1);
  ASSERT_EQ(built, 1);
  const TSafeBallSolid* solid = ball.GetDomainSolid();
  EXPECT_NEAR(solid->GetVertex(0)->point.x, kN0 / 1000, 1e-5);
  T3DPoint boundary, plane;
  double ratio;
  int code;
  ASSERT_EQ(ball.GetRayRatio({0, 0, 100}, &boundary, &ratio, &code, &plane), 1);
  EXPECT_NEAR(ratio, 1.51577, 1e-4 * 1.51577);
  const double forces[6] = {0, 0, 0, 0, -1000000, 0};
  TPolygonArray inKilo;
  ASSERT_EQ(ball.SliceAxisPlane(0, forces, inKilo), 1);
  SetAppUnitTables(nullptr);
  ASSERT_EQ(inKilo.size(), 1u);
  // At -1000 kN the loop reaches the Mz of the ray at constant N through
  // (-1000, 0, 150): 1.41844 x 150 kN m.
  double mz = 0;
  for (const T2DPoint& p : *inKilo[0])
    mz = std::max(mz, p.y);
  EXPECT_NEAR(mz, 150 * 1.41844, 2e-4 * 150 * 1.41844);
}
