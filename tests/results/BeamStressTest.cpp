// The beam stress readers on a 0.3 × 0.5 rectangle whose stresses are the
// closed forms N/A ± M1·y/I1 ± M2·x/I2, with the forces of the closed-form
// filter (beam 0, first case: M1 = 2x, M2 = 4x, N = 5x).
#include <cfloat>
#include <cmath>
#include <string>

#include "femodel/BeamProperty.h"
#include "femodel/BeamSolid.h"
#include "femodel/CombiManager.h"
#include "femodel/FemViewSetting.h"
#include "foundation/Units.h"
#include "results/DesignComponents.h"
#include "results/ResultComponents.h"
#include "results/ValueCallbacks.h"
#include "sections/Section.h"
#include "sections/SolidRegions.h"
#include "tests/results/ResultFixture.h"

namespace {

// b = 0.3 along x, h = 0.5 along y: A = 0.15, I1 = b h^3/12, I2 = h b^3/12.
class RectangleStresses : public ISectionStressEvaluator {
public:
  int GetStress(const TSection&, const std::string& quantity, const double* f, const T2DPoint& p,
                double& value) override
  {
    const double a = 0.15, i1 = 0.3 * 0.125 / 12, i2 = 0.5 * 0.027 / 12;
    const double axial = f[4] / a, bending1 = f[1] * p.y / i1, bending2 = f[3] * p.x / i2;
    if (quantity == "Sigma ass.")
      value = axial;
    else if (quantity == "Sigma fles.1")
      value = bending1;
    else if (quantity == "Sigma p.f.")
      value = axial + bending1 + bending2;
    else
      return 7;
    return 0;
  }
};

// A beam solid of given vertices (x, y in the section, z the relative
// abscissa); the builder hands out a copy of `g_vertices`.
std::vector<T3DPoint> g_vertices;

class ListedSolid : public CObject, public IBeamSolidVertices {
public:
  int GetVertexCount() const override { return int(g_vertices.size()); }
  T3DPoint GetVertex(int i) const override { return g_vertices[size_t(i)]; }
};

std::unique_ptr<CObject> BuildListedSolid(const TRegion&, double, int, bool)
{
  return std::make_unique<ListedSolid>();
}

class BeamStresses : public ResultModel {
protected:
  void SetUp() override
  {
    ResultModel::SetUp();
    previous = TSection::s_stressEvaluator;
    previousBuilder = TSection::s_solidBuilder;
    TSection::s_stressEvaluator = &stresses;
    filter->resultsOpen = 1;
    beam = AddBeam(4.0);
    auto region = std::make_unique<TRectSolidRegion>();
    ASSERT_EQ(region->SetDimensions(0.5, 0.3, 0, 0, 0, 0), 1);
    TSection section(std::move(region));
    beam->m_property = model->AddBeamProperty(1);
    ASSERT_GE(beam->m_property, 0);
    TBeamProperty* property = model->FindBeamProperty(beam->m_property, 0);
    ASSERT_NE(property, nullptr);
    property->SetSection(&section);
    ASSERT_NE(beam->GetSection(), nullptr);
    g_vertices = {{0.15, 0.25, 1.0}, {-0.15, -0.25, 1.0}, {0.15, -0.25, 0.5}, {0.0, 0.0, 0.0}};
    TSection::s_solidBuilder = BuildListedSolid;
    beam->GetSection()->BuildSolids();
    ASSERT_NE(beam->GetSectionRegion(), nullptr);
  }
  void TearDown() override
  {
    TSection::s_solidBuilder = previousBuilder;
    SetMemberStateSource(nullptr);
    TSection::s_stressEvaluator = previous;
    SetAppUnitTables(nullptr);
    g_beamStationCount = 8;
    ResultModel::TearDown();
  }

  RectangleStresses stresses;
  ISectionStressEvaluator* previous = nullptr;
  TBeamSolidBuilder previousBuilder = nullptr;
  TBeam* beam = nullptr;
};

TEST_F(BeamStresses, TheSectionGivesItsExtremeCorners)
{
  T2DPoint point;
  double value = 0;
  ASSERT_EQ(beam->VerifySectionComponentAt("Sigma p.f.", 1, 4.0, point, value), 0);
  EXPECT_NEAR(value, 2906.6666667, 1e-6);
  EXPECT_NEAR(point.x, 0.15, 1e-12);
  EXPECT_NEAR(point.y, 0.25, 1e-12);
  ASSERT_EQ(beam->VerifySectionComponentAt("Sigma p.f.", 0, 4.0, point, value), 0);
  EXPECT_NEAR(value, -2640.0, 1e-6);
  EXPECT_NEAR(point.x, -0.15, 1e-12);
  EXPECT_NEAR(point.y, -0.25, 1e-12);
}

// Largest stress over the section per metre of abscissa, and smallest.
struct StressCase {
  int id;
  double largestPerMetre, smallestPerMetre;
};

TEST_F(BeamStresses, DiagramsTakeTheLargestStressAtEvenStations)
{
  // Display in cm and in thousandths of the stress unit.
  TAppUnitTables units;
  units.factor[0] = 100.0;
  units.factor[5] = 1e-3;
  SetAppUnitTables(&units);
  CFemViewSetting view;
  view.BeamResultStyle.DiagramScale = -2.0; // only the size counts
  view.BeamResultStyle.BeamDisplayMode = 0;
  const auto& b = GetResultBuffers();
  const StressCase cases[] = {{13, 160.0, -160.0}, {15, 33.3333333, 33.3333333}, {16, 726.6666667, -660.0}};
  for (const StressCase& c : cases) {
    SCOPED_TRACE(c.id);
    int count = 0;
    // The component's own flags (0x20000 on "Sigma fles.1") stay out.
    EXPECT_EQ(TBeamValue::Get(c.id)->Evaluate(*beam, &count, view), rfDiagram | rfPlain);
    ASSERT_EQ(count, 9);
    for (int i = 0; i < 9; ++i) {
      EXPECT_NEAR(b.stations[i], 50.0 * i, 1e-9);
      EXPECT_NEAR(b.upper[i], 2e-3 * c.largestPerMetre * 0.5 * i, 1e-6);
    }
    double max = -DBL_MAX, min = DBL_MAX;
    EXPECT_EQ(TBeamValue::Get(c.id)->GetElementExtremes(*beam, &max, &min), 1);
    // Ranges stay in base units; the first station (x = 0) gives 0.
    EXPECT_NEAR(max, std::max(0.0, 4.0 * c.largestPerMetre), 1e-6);
    EXPECT_NEAR(min, std::min(0.0, 4.0 * c.smallestPerMetre), 1e-6);
  }
}

TEST_F(BeamStresses, TheStationCountFollowsTheSubdivisions)
{
  g_beamStationCount = 4;
  CFemViewSetting view;
  view.BeamResultStyle.verification = 1;
  int count = 0;
  EXPECT_EQ(TBeamValue::Get(15)->Evaluate(*beam, &count, view), rfDiagram | rfVerification);
  ASSERT_EQ(count, 5);
  const auto& b = GetResultBuffers();
  EXPECT_DOUBLE_EQ(b.stations[4], 4.0);
  EXPECT_NEAR(b.upper[3], 5.0 * 3.0 / 0.15, 1e-9);
}

TEST_F(BeamStresses, WhatCannotBeHadDrawsNothing)
{
  CFemViewSetting view;
  struct Failure {
    const char* what;
    int id;
    bool resultsOpen, withSection;
  };
  const Failure failures[] = {
      {"results closed", 16, false, true},
      {"no section", 16, true, false},
      {"the section refuses the component", 12, true, true},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.what);
    filter->resultsOpen = f.resultsOpen;
    const int property = beam->m_property;
    if (!f.withSection)
      beam->m_property = -1;
    int count = -7;
    EXPECT_EQ(TBeamValue::Get(f.id)->Evaluate(*beam, &count, view), 0);
    EXPECT_EQ(count, -7);
    double max = -DBL_MAX, min = DBL_MAX;
    EXPECT_EQ(TBeamValue::Get(f.id)->GetElementExtremes(*beam, &max, &min), 0);
    beam->m_property = property;
  }
  T2DPoint point;
  double value = 0;
  filter->resultsOpen = 0;
  EXPECT_EQ(beam->VerifySectionComponentAt("Sigma ass.", 1, 1.0, point, value), 1);
  filter->resultsOpen = 1;
  beam->m_property = -1;
  EXPECT_EQ(beam->VerifySectionComponentAt("Sigma ass.", 1, 1.0, point, value), 256);
}

} // namespace

namespace {

// The solid's vertices at x = 4, 4, 2, 0 (see the fixture).
TEST_F(BeamStresses, VerificationMarksEveryVertexOfTheSolid)
{
  CFemViewSetting view;
  view.BeamResultStyle.BeamDisplayMode = 1; // contour with verification: the marks
  view.BeamResultStyle.verification = 1;
  view.BeamResultStyle.DiagramScale = 5.0; // marks are unscaled
  const auto& b = GetResultBuffers();
  int count = -7;
  // "Sigma p.f." at each vertex's own point.
  EXPECT_EQ(TBeamValue::Get(16)->Evaluate(*beam, &count, view), rfCheckPoints);
  const double stresses[] = {2906.6666667, -2640.0, 813.3333333, 0.0};
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(b.upper[i], stresses[i], 1e-6) << i;
  // "Momento M1" (2x); under the envelope the larger value.
  EXPECT_EQ(TBeamValue::Get(6)->Evaluate(*beam, &count, view), rfCheckPoints);
  const double moments[] = {8.0, 8.0, 4.0, 0.0};
  for (int i = 0; i < 4; ++i)
    EXPECT_DOUBLE_EQ(b.upper[i], moments[i]) << i;
  cases->AddEnvelope("E");
  cases->SetCurrentFlatIndex(1);
  EXPECT_EQ(TBeamValue::Get(6)->Evaluate(*beam, &count, view), rfCheckPoints);
  EXPECT_DOUBLE_EQ(b.upper[2], 4.0 + 1.0);
  // "Stato asta": a member not verified (state 3) is 2 everywhere.
  SetMemberStateSource([](TBeam&) { return 3; });
  EXPECT_EQ(TBeamValue::Get(40)->Evaluate(*beam, &count, view), rfCheckPoints);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(b.upper[i], 2.0) << i;
  EXPECT_EQ(count, -7);
}

TEST_F(BeamStresses, SolidsTheBuffersCannotHoldAreNotMarked)
{
  CFemViewSetting view;
  view.BeamResultStyle.BeamDisplayMode = 1;
  view.BeamResultStyle.verification = 1;
  int count = 0;
  g_vertices.assign(SResultBuffers::kStations + 1, T3DPoint(0, 0, 0.5));
  for (int id : {6, 16, 40})
    EXPECT_EQ(TBeamValue::Get(id)->Evaluate(*beam, &count, view), 0) << id;
  // A failed read marks nothing either.
  g_vertices.assign(2, T3DPoint(0, 0, 0.5));
  filter->resultsOpen = 0;
  for (int id : {6, 16})
    EXPECT_EQ(TBeamValue::Get(id)->Evaluate(*beam, &count, view), 0) << id;
}

} // namespace

namespace {

// The section solid the program builds: the 0.3 × 0.5 rectangle over the
// member, its four corners at the start and at the end. The stress marks
// are N/A ± M1·y/I1 ± M2·x/I2 at each corner: zero at the start, and at
// x = 4 (N = 20, M1 = 8, M2 = 16) 133.33 ± 640 ± 2133.33.
TEST_F(BeamStresses, TheSectionSolidIsMarkedAtItsCorners)
{
  TSection::s_solidBuilder = BuildBeamSolid;
  beam->GetSection()->BuildSolids();
  const IBeamSolidVertices* solid = beam->GetSectionRegion();
  ASSERT_NE(solid, nullptr);
  ASSERT_EQ(solid->GetVertexCount(), 8);
  CFemViewSetting view;
  view.BeamResultStyle.BeamDisplayMode = 1;
  view.BeamResultStyle.verification = 1;
  int count = 0;
  ASSERT_EQ(TBeamValue::Get(16)->Evaluate(*beam, &count, view), rfCheckPoints);
  const auto& b = GetResultBuffers();
  const double axial = 20 / 0.15, bending1 = 8 * 0.25 / (0.3 * 0.125 / 12),
               bending2 = 16 * 0.15 / (0.5 * 0.027 / 12);
  int corners = 0;
  for (int i = 0; i < 8; ++i) {
    const T3DPoint v = solid->GetVertex(i);
    EXPECT_NEAR(std::fabs(v.x), 0.15, 1e-12) << i;
    EXPECT_NEAR(std::fabs(v.y), 0.25, 1e-12) << i;
    ASSERT_TRUE(v.z == 0.0 || v.z == 1.0) << i;
    const double sx = v.x > 0 ? 1 : -1, sy = v.y > 0 ? 1 : -1;
    const double expected = v.z == 0.0 ? 0.0 : axial + sy * bending1 + sx * bending2;
    EXPECT_NEAR(b.upper[i], expected, 1e-6) << i;
    corners += v.z == 1.0;
  }
  EXPECT_EQ(corners, 4);
  // The refined solid has a ring at every station.
  const auto* refined = dynamic_cast<const TBeamSolid*>(beam->GetSection()->GetSolid(true));
  ASSERT_NE(refined, nullptr);
  EXPECT_EQ(refined->GetRingSize(), 4);
  EXPECT_EQ(refined->GetVertexCount() % 4, 0);
  EXPECT_GT(refined->GetVertexCount(), 8);
}

} // namespace
