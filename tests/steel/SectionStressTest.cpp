// Stresses at points of steel sections under the six forces: result codes,
// closed-form values, the prepared von Mises scan, the shear-stress cache
// and the stress diagram drawn on a recording context.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "../foundation/RecordingDoubleDC.h"
#include "sections/GeometryClassManager.h"
#include "steel/SectionStressHelper.h"
#include "steel/SteelSection.h"

namespace {

class SectionStress : public ::testing::Test {
protected:
  static void SetUpTestSuite()
  {
    EnsureGeometryClassManager();
    RegisterSteelSectionClasses();
  }
  static std::unique_ptr<TSteelSection> Make(int code, double d1, double d2, double d3 = 0, double d4 = 0,
                                             double d5 = 0, double d6 = 0)
  {
    auto section = CreateSteelSection(CreateDefaultSteelRegion(code));
    section->SetDimensions(d1, d2, d3, d4, d5, d6);
    return section;
  }
};

TSectionForces Forces(double v1, double m1, double v2, double m2, double n, double mt)
{
  TSectionForces f;
  const double v[6] = {v1, m1, v2, m2, n, mt};
  std::copy(v, v + 6, f.v);
  return f;
}

TEST_F(SectionStress, ResultCodes)
{
  auto rect = Make(REGION_RECT_SOLID, 0.2, 0.1);
  auto composed = Make(REGION_RECT_SOLID, 0.2, 0.1);
  composed->GetRegion()->SetComposition(1, 0.05, 0);
  TSteelSection empty;
  auto generic = std::make_unique<TSteelSection>(CreateDefaultSteelRegion(REGION_RECT_SOLID));
  const TSectionForces f = Forces(1e3, 2e3, 3e3, 4e3, 5e3, 6e3);
  const double area = rect->GetArea();
  const struct {
    const char* what;
    TSection* section;
    double reduction;
    const char* component;
    int result;
  } cases[] = {
      {"no section", nullptr, 0, SteelStress::kSigmaN, STRESS_NO_SECTION},
      {"no region: no area", &empty, 0, SteelStress::kSigmaN, STRESS_NO_AREA},
      {"no region: no inertia", &empty, 0, SteelStress::kSigmaM1, STRESS_NO_INERTIA},
      {"area taken by the reduction", rect.get(), area, SteelStress::kSigmaN, STRESS_AREA_REDUCED_AWAY},
      {"area taken by the reduction, combined", rect.get(), area, SteelStress::kSigmaNM,
       STRESS_AREA_REDUCED_AWAY},
      {"generic outline has no shear data", generic.get(), 0, SteelStress::kTauV1, STRESS_NO_SHEAR_DATA},
      {"generic outline has no torsion", generic.get(), 0, SteelStress::kTauMT, 2},
      {"composed torsion", composed.get(), 0, SteelStress::kTau1MT, STRESS_COMPOSED},
      {"unknown component", rect.get(), 0, "Sforzo norm.", 1},
      {"axial stress", rect.get(), 0, SteelStress::kSigmaN, 0},
  };
  for (const auto& c : cases) {
    TSectionStressHelper helper(c.section, c.reduction);
    double out = -1;
    EXPECT_EQ(helper.ComputeStress(c.component, f, {0.05, 0.1}, out), c.result) << c.what;
  }
  TSectionStressHelper unprepared(rect.get(), 0);
  double vm;
  EXPECT_EQ(unprepared.GetMaxVonMises(f, vm), STRESS_NOT_PREPARED);
  TSectionStressHelper none(&empty, 0);
  EXPECT_EQ(none.PrepareCoefficients({}), STRESS_NO_SECTION);
}

// Values against the beam formulas: Jourawski's 1.5 V/A at the centre of a
// rectangle, Navier's N/A - M x/I at its corner.
TEST_F(SectionStress, RectangleAgainstBeamFormulas)
{
  auto s = Make(REGION_RECT_SOLID, 0.2, 0.1);
  const double a = 0.02, i11 = 0.1 * 0.008 / 12, i22 = 0.2 * 0.001 / 12;
  const struct {
    const char* component;
    TSectionForces f;
    T2DPoint p;
    double expected;
  } cases[] = {
      {SteelStress::kTauV2, Forces(0, 0, 1e4, 0, 0, 0), {0, 0}, 1.5 * 1e4 / a},
      {SteelStress::kTauV1, Forces(1e4, 0, 0, 0, 0, 0), {0, 0}, 1.5 * 1e4 / a},
      {SteelStress::kSigmaNM,
       Forces(0, 2e3, 0, 3e3, 5e4, 0),
       {0.05, 0.1},
       5e4 / a - 2e3 * 0.05 / i22 - 3e3 * 0.1 / i11},
      {SteelStress::kVonMises, Forces(0, 0, 0, 0, 5e4, 0), {0.05, 0.1}, 5e4 / a},
  };
  for (const auto& c : cases) {
    double v = 0;
    ASSERT_EQ(s->GetStressAtPoint(c.component, c.f.v, c.p, v), 0) << c.component;
    EXPECT_NEAR(v, c.expected, std::fabs(c.expected) * 1e-6) << c.component;
  }
}

// The prepared scan gives the largest von Mises stress of the points, the
// bending terms signed as at a single point.
TEST_F(SectionStress, PreparedScanMatchesThePointwiseStress)
{
  const TSectionForces cases[] = {Forces(0, 3e4, 0, 8e4, 2e5, 0), Forces(0, -3e4, 0, 8e4, 2e5, 0),
                                  Forces(5e4, 1e4, -2e4, -6e4, -1e5, 2e3)};
  for (int code : {REGION_I, REGION_LIP_CHANNEL}) {
    auto s = code == REGION_I ? Make(REGION_I, 0.3, 0.15, 0.0107, 0.0107, 0.0071, 0.15)
                              : Make(REGION_LIP_CHANNEL, 0.2, 0.075, 0.0115, 0.0085, 0, 0);
    ASSERT_EQ(s->PrepareFastStress(), 0);
    TSectionStressHelper* fast = s->GetStressHelper();
    for (const TSectionForces& f : cases) {
      // The governing point's stresses too: a bending term of the wrong
      // sign would show in sigma even where the largest value matched.
      double best = 0, bestSigma = 0, bestTau = 0;
      TSectionStressHelper slow(s.get(), 0);
      for (int k = 0; k < fast->GetPointCount(); ++k) {
        double vm, sigma, tau;
        ASSERT_EQ(slow.ComputeVonMises(f, fast->GetPreparedPoint(k), vm, &sigma, &tau), 0);
        if (vm > best) {
          best = vm;
          bestSigma = sigma;
          bestTau = tau;
        }
      }
      double vm = 0, sigma = 0, tau = 0;
      ASSERT_EQ(fast->GetMaxVonMises(f, vm, &sigma, &tau), 0);
      EXPECT_NEAR(vm, best, best * 1e-12) << code << " N " << f.v[4] << " M1 " << f.v[1];
      EXPECT_NEAR(sigma, bestSigma, best * 1e-12) << code << " N " << f.v[4] << " M1 " << f.v[1];
      EXPECT_NEAR(tau, bestTau, best * 1e-12) << code << " N " << f.v[4] << " M1 " << f.v[1];
    }
  }
}

TEST_F(SectionStress, ComposedSectionsKeepOnlyTheNormalStress)
{
  auto s = Make(REGION_RECT_SOLID, 0.2, 0.1);
  s->GetRegion()->SetComposition(1, 0.05, 0);
  TSectionStressHelper helper(s.get(), 0);
  const T2DPoint p{0.05, 0.1};
  double vm, sigma, tau;
  EXPECT_EQ(helper.ComputeVonMises(Forces(1e3, 0, 0, 0, 1e5, 0), p, vm, &sigma, &tau), STRESS_COMPOSED);
  EXPECT_DOUBLE_EQ(vm, std::fabs(sigma));
  EXPECT_EQ(tau, 0);
  EXPECT_EQ(helper.ComputeVonMises(Forces(1e-9, 0, 0, 0, 1e5, 0), p, vm, &sigma, &tau), 0);
}

TEST_F(SectionStress, ShearCacheScalesUnitStresses)
{
  auto s = Make(REGION_I, 0.3, 0.15, 0.0107, 0.0107, 0.0071, 0.15);
  const T2DPoint p{0, 0.0};
  double first = 0, second = 0;
  ASSERT_EQ(s->GetStressAtPoint(SteelStress::kTauV2, Forces(0, 0, 1e4, 0, 0, 0).v, p, first), 0);
  ASSERT_EQ(s->GetShearCache().size(), 1u);
  ASSERT_EQ(s->GetStressAtPoint(SteelStress::kTauV2, Forces(0, 0, 3e4, 0, 0, 0).v, {p.x + 1e-9, p.y}, second),
            0);
  EXPECT_EQ(s->GetShearCache().size(), 1u) << "the same point within 2^-23";
  EXPECT_NEAR(second, 3 * first, std::fabs(first) * 1e-12);
  // Web of an I: close to V S / (I t) of the mid-line model.
  const double s0 = 0.15 * 0.0107 * (0.15 - 0.0107 / 2) + 0.0071 * std::pow(0.15 - 0.0107, 2) / 2;
  EXPECT_NEAR(first, 1e4 * s0 / (s->GetI11() * 0.0071), 1e4 * s0 / (s->GetI11() * 0.0071) * 0.01);
  s->BuildStressPoints();
  EXPECT_TRUE(s->GetShearCache().empty());
}

TEST_F(SectionStress, ExtremesAndDiagram)
{
  auto s = Make(REGION_RECT_SOLID, 0.2, 0.1);
  const TSectionForces f = Forces(0, 2e3, 0, 0, 0, 0);
  T2DPoint where;
  double top = 0, bottom = 0;
  ASSERT_EQ(s->GetExtremeStress(SteelStress::kVonMises, f.v, true, where, top), 0);
  EXPECT_NEAR(top, 2e3 * 0.05 / (0.2 * 0.001 / 12), 1e-3);
  EXPECT_NEAR(std::fabs(where.x), 0.05, 1e-12);
  ASSERT_EQ(s->GetExtremeStress(SteelStress::kSigmaM1, f.v, false, where, bottom), 0);
  EXPECT_NEAR(bottom, -top, 1e-3);

  RecordingDoubleDC dc;
  EXPECT_EQ(s->DrawStressDiagram(dc, SteelStress::kSigmaM1, f.v), 1);
  EXPECT_EQ(TSteelSection::s_drawing, 1);
  EXPECT_EQ(dc.Named("DrawCircle").size(), 2u) << "Max and Min";
  // The base line, the stress line and 21 hatch lines.
  EXPECT_EQ(dc.Named("DrawLine").size(), 23u);
}

// The shear diagram: each shear line with eleven stations, a hatch to the
// stress at each and the polyline of the tips, then the line itself.
TEST_F(SectionStress, ShearDiagramAlongTheShapeLines)
{
  auto s = Make(REGION_I, 0.3, 0.15, 0.0107, 0.0107, 0.0071, 0.15);
  std::vector<T2DSegment> lines;
  ASSERT_EQ(s->GetShearLines(SteelStress::kTauV2, lines), 1);
  ASSERT_EQ(lines.size(), 5u);
  RecordingDoubleDC dc;
  EXPECT_EQ(s->DrawStressDiagram(dc, SteelStress::kTauV2, Forces(0, 0, 1e5, 0, 0, 0).v), 1);
  EXPECT_EQ(dc.Named("DrawLine").size(), 5u * (11 + 10 + 1));

  // Drawn through the section's own drawing only when it has a region.
  RecordingDoubleDC none;
  TSteelSection empty;
  empty.Draw(none, 1.0, 0.0, SECTION_DRAW_CHECK_RESULTS, SteelStress::kTauV2, Forces(0, 0, 1e5, 0, 0, 0).v);
  EXPECT_TRUE(none.calls.empty());
  RecordingDoubleDC drawn;
  s->Draw(drawn, 1.0, 0.0, SECTION_DRAW_CHECK_RESULTS, SteelStress::kTauV2, Forces(0, 0, 1e5, 0, 0, 0).v);
  EXPECT_EQ(drawn.Named("DrawLine").size(), 5u * 22);
  EXPECT_GT(drawn.calls.size(), 5u * 22) << "the outline too";
}

// Stations along the contours: the stress points of the outer wall of a
// box section in contour order, then the four corners of its hole, where
// the contour turns clockwise.
TEST_F(SectionStress, PerimeterStationsOfABox)
{
  auto s = Make(REGION_RECT_HOLLOW, 0.2, 0.1, 0.008, 0.008);
  std::vector<T2DPoint> points;
  std::vector<unsigned> ends;
  ASSERT_EQ(s->GetPerimeterStations(points, ends), 1);
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_EQ(ends[0], 12u);
  EXPECT_EQ(ends[1], 16u);
  for (unsigned k = 12; k < 16; ++k) {
    EXPECT_NEAR(std::fabs(points[k].x), 0.05 - 0.008, 1e-12);
    EXPECT_NEAR(std::fabs(points[k].y), 0.1 - 0.008, 1e-12);
  }
  // Consecutive outer stations are neighbours on the wall: no jump across.
  for (unsigned k = 1; k < 12; ++k)
    EXPECT_LT(std::hypot(points[k].x - points[k - 1].x, points[k].y - points[k - 1].y), 0.11) << k;
}

} // namespace
