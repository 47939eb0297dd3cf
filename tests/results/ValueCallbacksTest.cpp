// The standard readers against a filter that serves closed-form values.
#include <cfloat>
#include <cmath>

#include "femodel/FemViewSetting.h"
#include "results/ResultComponents.h"
#include "results/ValueCallbacks.h"
#include "graphics/ColorScale.h"
#include "tests/femodel/LegendBands.h"
#include "tests/femodel/WorldRecorder.h"
#include "tests/results/ResultFixture.h"

namespace {

using Callbacks = ResultModel;

TEST_F(Callbacks, PlateDisplacementGivesOneValuePerNode)
{
  TPlate* plate = AddPlate(4);
  plate->SetNumber(3);
  CFemViewSetting view;
  const auto& b = GetResultBuffers();
  int count = 0;
  // "DZ": component 2 of each node's six.
  EXPECT_EQ(TPlateValue::Get(7)->Evaluate(*plate, &count, view), rfPlain | rfColours);
  ASSERT_EQ(count, 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(b.values[i], 300 + 10 * i + 2);
  view.PlateResultStyle.verification = 1;
  EXPECT_EQ(TPlateValue::Get(7)->Evaluate(*plate, &count, view), rfVerification | rfColours);
  // The verification view without a verification reader draws nothing.
  view.PlateResultStyle.PlateDisplayMode = 0;
  EXPECT_EQ(TPlateValue::Get(7)->Evaluate(*plate, &count, view), 0);
}

TEST_F(Callbacks, PlateFieldCentreThenNodes)
{
  TPlate* plate = AddPlate(3);
  CFemViewSetting view;
  const auto& b = GetResultBuffers();
  int count = 0;
  // "Momenti" yy: kind 3, component 1.
  EXPECT_EQ(TPlateValue::Get(31)->Evaluate(*plate, &count, view), rfPlain | rfColours);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(b.values[0], 3010 - 0.25);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(b.values[i + 1], 3010 + i + 0.5);
  // Flux skips 45: id 46 is the filter's component 3.
  TPlateValue::Get(46)->Evaluate(*plate, &count, view);
  EXPECT_EQ(filter->lastComponent, 3);
  EXPECT_EQ(b.values[0], 7030 - 0.25);
  double max = -DBL_MAX, min = DBL_MAX;
  EXPECT_EQ(TPlateValue::Get(31)->GetElementExtremes(*plate, &max, &min), 1);
  EXPECT_EQ(max, 3012.5);
  EXPECT_EQ(min, 3010.5);
}

TEST_F(Callbacks, FailuresDrawNothing)
{
  TPlate* plate = AddPlate(4);
  CFemViewSetting view;
  int count = 0;
  // A field reader asked for a component outside its group reads nothing.
  const int reads = filter->plateReads;
  EXPECT_EQ(PlateFieldValue(0)(TPlateValue::Get(18), *plate, &count, view), 0);
  EXPECT_EQ(filter->plateReads, reads);
  // No reader of the combined stress: nothing drawn, extremes 0 and 0.
  double max = -DBL_MAX, min = DBL_MAX;
  EXPECT_EQ(TPlateValue::Get(17)->Evaluate(*plate, &count, view), 0);
  EXPECT_EQ(TPlateValue::Get(17)->GetElementExtremes(*plate, &max, &min), 0);
  EXPECT_EQ(max, 0.0);
  EXPECT_EQ(min, 0.0);
  filter->failPlates = true;
  EXPECT_EQ(TPlateValue::Get(7)->Evaluate(*plate, &count, view), 0);
  filter->failPlates = false;
  // A filter that claims more values than the buffer holds is refused.
  filter->overReport = true;
  EXPECT_EQ(TPlateValue::Get(7)->Evaluate(*plate, &count, view), 0);
  EXPECT_EQ(TPlateValue::Get(31)->Evaluate(*plate, &count, view), 0);
}

TEST_F(Callbacks, BeamForcesScaledAndSigned)
{
  TBeam* beam = AddBeam(4.0);
  CFemViewSetting view;
  view.BeamResultStyle.DiagramScale = -2.0; // only the size counts
  const auto& b = GetResultBuffers();
  int count = 0;
  // "Sforzo norm." (column 4): plain; n = 9 stations at L/8.
  int flags = TBeamValue::Get(9)->Evaluate(*beam, &count, view);
  EXPECT_EQ(flags, rfDiagram | rfPlain);
  ASSERT_EQ(count, 9);
  for (int i = 0; i < 9; ++i) {
    EXPECT_DOUBLE_EQ(b.stations[i], 0.5 * i);
    EXPECT_DOUBLE_EQ(b.upper[i], 2.0 * 5.0 * 0.5 * i);
    EXPECT_DOUBLE_EQ(b.lower[i], -2.0 * 5.0 * 0.5 * i);
  }
  // "Momento M2" reverses the sign; the contour mode with both curves.
  view.BeamResultStyle.BeamDisplayMode = 1;
  view.RangeFlags[0] = 2;
  flags = TBeamValue::Get(8)->Evaluate(*beam, &count, view);
  EXPECT_EQ(flags, rfGradedLine | rfBothCurves | 0x10000 | rfPlain);
  EXPECT_DOUBLE_EQ(b.upper[8], -2.0 * 4.0 * 4.0);
  // The sign switch keeps the solver's signs.
  view.EvaluationFlag = 1;
  TBeamValue::Get(8)->Evaluate(*beam, &count, view);
  EXPECT_DOUBLE_EQ(b.upper[8], 2.0 * 4.0 * 4.0);
  // "Taglio V1" also follows the beam's orientation.
  view.EvaluationFlag = 0;
  TBeamValue::Get(5)->Evaluate(*beam, &count, view);
  EXPECT_DOUBLE_EQ(b.upper[8], -2.0 * 1.0 * 4.0 * beam->GetOrientationSign());
}

TEST_F(Callbacks, ForceReaderOutsideTheForcesReadsNothing)
{
  TBeam* beam = AddBeam(4.0);
  CFemViewSetting view;
  TBeamValue* stress = TBeamValue::Get(12);
  SetResultValuesCallback(stress, BeamForceValue);
  SetResultRangeCallback(stress, BeamForceRange);
  int count = -7;
  const int reads = filter->beamReads;
  EXPECT_EQ(stress->Evaluate(*beam, &count, view), 0);
  double max = -DBL_MAX, min = DBL_MAX;
  EXPECT_EQ(stress->GetElementExtremes(*beam, &max, &min), 0);
  EXPECT_EQ(filter->beamReads, reads);
  EXPECT_EQ(count, -7);
}

TEST_F(Callbacks, BeamRangeTakesTheLowerCurveOfAnEnvelopeOnly)
{
  TBeam* beam = AddBeam(2.0);
  cases->AddEnvelope("E");
  double max = -DBL_MAX, min = DBL_MAX;
  // Load case: both extremes from the upper record (column 1: 2x).
  TBeamValue::Get(6)->GetElementExtremes(*beam, &max, &min);
  EXPECT_DOUBLE_EQ(max, 4.0);
  EXPECT_DOUBLE_EQ(min, 0.0);
  cases->SetCurrentFlatIndex(1); // the envelope: upper +1, lower -(2x + 1)
  max = -DBL_MAX, min = DBL_MAX;
  TBeamValue::Get(6)->GetElementExtremes(*beam, &max, &min);
  EXPECT_DOUBLE_EQ(max, 5.0);
  EXPECT_DOUBLE_EQ(min, -5.0);
}

TEST_F(Callbacks, BeamIdentityColours)
{
  TBeam* beam = AddBeam(1.0);
  CFemViewSetting view;
  view.BeamResultStyle.colour = 0x123456;
  const auto& b = GetResultBuffers();
  int count = 0;
  EXPECT_EQ(TBeamValue::Get(1)->Evaluate(*beam, &count, view), rfPlain);
  EXPECT_EQ(b.colourCount, 1);
  EXPECT_EQ(b.colours[0], 0x123456);
  EXPECT_EQ(TBeamValue::Get(4)->Evaluate(*beam, &count, view), rfPlain);
  EXPECT_EQ(b.colourCount, 2);
  view.BeamResultStyle.BeamDisplayMode = 1;
  view.BeamResultStyle.verification = 1;
  EXPECT_EQ(TBeamValue::Get(2)->Evaluate(*beam, &count, view), rfCheckPoints);
  EXPECT_EQ(b.colours[0], 0x123456); // no property: the default colour
  EXPECT_EQ(TBeamValue::Get(0)->Evaluate(*beam, &count, view), 0);
}

} // namespace

namespace {
// The view that shows "Sforzo norm." as diagrams on a beam from (0,0,0) to (4,0,0).
struct ShownForce : ResultModel {
  TBeam* beam = nullptr;
  CFemViewSetting view;
  void SetUp() override
  {
    ResultModel::SetUp();
    model->SetOwnershipMask(fmBeams | fmPlates | fmNodes);
    model->GetNodes() = {new TNode(0, 0, 0), new TNode(4, 0, 0)};
    beam = AddBeam(4.0);
    beam->ComputeLength();
    beam->ComputeLocalAxes();
    beam->SetFlags(beam->GetFlags() | efVisible);
    view.BeamResultStyle.DiagramScale = 1.0;
    view.ShownBeamResult = TBeamValue::Get(9);
    // A single line: the curve closed at its ends.
    BeamDiagramLineStyle() = 0;
  }
  void TearDown() override
  {
    BeamDiagramLineStyle() = m_style;
    ResultModel::TearDown();
  }
  const int m_style = BeamDiagramLineStyle();
};
} // namespace

TEST_F(ShownForce, DiagramModeDrawsTheCurveThroughTheBeam)
{
  // N(x) = 5x from the filter: the axis, then the curve through (x, 5x)
  // and the end lines.
  const double v = GetDisplayUnitFactor(0);
  view.BeamResultStyle.BeamDisplayMode = 0;
  WorldRecorder dc;
  beam->DrawBeam(&dc, 0, &view);
  ASSERT_EQ(dc.lines.size(), 1u + 8u + 2u);
  EXPECT_EQ(dc.lines[0].colour, view.BeamResultStyle.colour); // "Globale" colours the body
  EXPECT_NEAR(dc.lines[0].b.x, 4 * v, 1e-9);
  EXPECT_NEAR(dc.lines[0].b.y, 0, 1e-9);
  for (size_t i = 0; i < 8; ++i) {
    const double x0 = 0.5 * double(i), x1 = 0.5 * double(i + 1);
    const auto& line = dc.lines[i + 1];
    EXPECT_NEAR(line.a.x, v * x0, 1e-9);
    EXPECT_NEAR(line.a.y, 5 * x0, 1e-9);
    EXPECT_NEAR(line.b.x, v * x1, 1e-9);
    EXPECT_NEAR(line.b.y, 5 * x1, 1e-9);
    EXPECT_EQ(line.colour, std::uint32_t(TBeamValue::Get(9)->m_colour));
  }
  EXPECT_NEAR(dc.lines[10].a.x, 4 * v, 1e-9);
  EXPECT_NEAR(dc.lines[10].a.y, 0, 1e-9);
  EXPECT_NEAR(dc.lines[10].b.y, 20, 1e-9);

  // Both curves: the upper 5x above, the lower -5x below, closed at each station.
  view.RangeFlags[0] = 2;
  WorldRecorder both;
  beam->DrawBeam(&both, 0, &view);
  ASSERT_EQ(both.lines.size(), 1u + 8u * 2u + 9u);
  EXPECT_NEAR(both.lines.back().a.y, -20, 1e-9);
  EXPECT_NEAR(both.lines.back().b.y, 20, 1e-9);

  // The contour mode grades the axis in the legend's colours of 5x, each
  // station's colour reaching half-way to the next; no body, no curve.
  // Bands 3 wide from -1.25 keep every value off a band limit.
  view.BeamResultStyle.BeamDisplayMode = 1;
  view.RangeFlags[0] = 0;
  view.BeamResultStyle.DiagramScale = 2.0;
  view.CreateLegends(nullptr);
  view.GetSettingLegend()->SetScale(8, -1.25, 22.75);
  WorldRecorder contour;
  beam->DrawBeam(&contour, 0, &view);
  view.DeleteOwnedObjects();
  const int band[9] = {0, 1, 2, 2, 3, 4, 5, 6, 7};
  ASSERT_EQ(contour.lines.size(), 16u);
  for (size_t i = 0; i < 16; ++i) {
    const auto& line = contour.lines[i];
    const size_t station = (i + 1) / 2;
    EXPECT_EQ(line.colour, kBandColours[size_t(band[station])]) << i;
    EXPECT_NEAR(line.a.x, v * 0.25 * double(i), 1e-9);
    EXPECT_NEAR(line.b.x, v * 0.25 * double(i + 1), 1e-9);
    EXPECT_NEAR(line.b.y, 0, 1e-9);
  }
}

TEST_F(ShownForce, BodyTakesTheColouringComponentsColours)
{
  const double v = GetDisplayUnitFactor(0);
  view.BeamResultStyle.orientationColours[0] = 0x0000FF;
  view.BeamResultStyle.orientationColours[1] = 0x00FF00;
  struct Case {
    int shown, colouring;
    std::vector<std::uint32_t> axis; // colour of each axis segment
  } cases[] = {
      {0, 1, {view.BeamResultStyle.colour}}, // "Ness. par.": the body alone
      {9, 1, {view.BeamResultStyle.colour}},
      {9, 4, {0x0000FF, 0x00FF00}}, // "Orientazione": two halves
  };
  for (const auto& c : cases) {
    auto* shown = TBeamValue::Get(c.shown);
    TBeamValue* kept = shown->m_colouring;
    shown->m_colouring = TBeamValue::Get(c.colouring);
    view.ShownBeamResult = shown;
    view.BeamResultStyle.BeamDisplayMode = 0;
    WorldRecorder dc;
    beam->DrawBeam(&dc, 0, &view);
    shown->m_colouring = kept;
    // The body comes first; a force's diagram follows it.
    ASSERT_GE(dc.lines.size(), c.axis.size()) << c.shown << "/" << c.colouring;
    for (size_t i = 0; i < c.axis.size(); ++i) {
      EXPECT_EQ(dc.lines[i].colour, c.axis[i]);
      EXPECT_NEAR(dc.lines[i].b.x, 4 * v * double(i + 1) / double(c.axis.size()), 1e-9);
    }
  }
}
