// The design diagrams of a concrete beam solved by TarqSolver, drawn at
// every quarter turn of its section: "Momento Vert." and the resisting
// moments "Mom.Res." lie in the vertical plane the design bends the beam
// in, sagging on the side it stretches.
#include <cfloat>

#include "SolvedBeams.h"
#include "femodel/FemViewSetting.h"
#include "tests/femodel/WorldRecorder.h"

namespace {

// The face the turn puts on top (section coordinates), with the depth the
// library bends the rectangle D 0.5 x B 0.3 with.
struct STurn {
  const char* what;
  double angle;
  T2DPoint up;
  double h, b;
};

void PrintTo(const STurn& t, std::ostream* os)
{
  *os << t.what;
}

class DesignDiagrams : public SolvedGoverningForces, public testing::WithParamInterface<STurn> {};

// The lines a component's diagram leaves, as the view places them: the
// beam runs along X from the origin, Z is up.
std::vector<WorldRecorder::Line> DiagramLines(TBeam& beam, int component)
{
  CFemViewSetting view;
  view.BeamResultStyle.DiagramScale = 1.0;
  view.BeamResultStyle.BeamDisplayMode = 0;
  view.ShownBeamResult = TBeamValue::Get(component);
  beam.SetFlags(beam.GetFlags() | efVisible);
  WorldRecorder dc;
  beam.DrawBeam(&dc, 0, &view);
  std::vector<WorldRecorder::Line> lines;
  for (const auto& line : dc.lines)
    if (line.colour == std::uint32_t(TBeamValue::Get(component)->m_colour))
      lines.push_back(line);
  return lines;
}

} // namespace

// One span of 6 m under the envelope 1.35 G + 1.5 Q: sagging all along,
// 162 kN m at midspan (36 kN/m 6^2 / 8). The section resists more sagging
// than hogging (3 bars of 16 mm below, 2 of 12 above: 64.39 and 25.05 kN m
// standing, 36.17 and 14.09 lying). At every turn both diagrams lie in the
// vertical plane through the beam (Y 0), the moment wholly below the axis,
// the sagging resistance below it too and the hogging one above.
TEST_P(DesignDiagrams, SaggingOnTheSideOfTheSaggingResistance)
{
  const STurn& t = GetParam();
  RegisterResistanceComponents();
  SolveAndDesign({6.0}, UnequalBars(t.up, t.h, t.b), {0.5, 0.3, t.angle});
  if (HasFatalFailure())
    return;
  TConcreteBeam& beam = *m_beams[0];
  const T2DPoint plane = beam.GetSectionPlane();
  ASSERT_NEAR(plane.x, t.up.x, 1e-12);
  ASSERT_NEAR(plane.y, t.up.y, 1e-12);

  struct SExtent {
    double low = DBL_MAX, high = -DBL_MAX, across = 0;
  };
  auto extent = [&](int component) {
    SExtent e;
    for (const auto& line : DiagramLines(beam, component))
      for (const T3DPoint& p : {line.a, line.b}) {
        e.low = std::min(e.low, p.z);
        e.high = std::max(e.high, p.z);
        e.across = std::max(e.across, std::fabs(p.y));
      }
    return e;
  };
  const SExtent moment = extent(kVerticalMomentId);
  ASSERT_LT(moment.low, moment.high) << "a diagram is drawn";
  EXPECT_LT(moment.across, 1e-9 * std::fabs(moment.low)) << "in the vertical plane";
  EXPECT_LE(moment.high, 1e-9 * std::fabs(moment.low)) << "sagging below the axis";
  EXPECT_LT(moment.low, 0);

  const SExtent resistance = extent(24);
  ASSERT_LT(resistance.low, resistance.high) << "a diagram is drawn";
  EXPECT_LT(resistance.across, 1e-9 * std::fabs(resistance.low)) << "in the vertical plane";
  // The sagging resistance below, the smaller hogging one above.
  EXPECT_LT(resistance.low, 0);
  EXPECT_GT(resistance.high, 0);
  EXPECT_GT(-resistance.low, resistance.high);
  // 162 kN m against 64.39 standing, 36.17 lying: the moment reaches past
  // the sagging resistance, on the same side.
  EXPECT_LT(moment.low, resistance.low);
}

INSTANTIATE_TEST_SUITE_P(QuarterTurns, DesignDiagrams,
                         testing::Values(STurn{"axis1down", 0, {-1, 0}, 0.3, 0.5},
                                         STurn{"axis2up", kPi / 2, {0, 1}, 0.5, 0.3},
                                         STurn{"axis1up", kPi, {1, 0}, 0.3, 0.5},
                                         STurn{"axis2down", 3 * kPi / 2, {0, -1}, 0.5, 0.3}),
                         [](const testing::TestParamInfo<STurn>& info) {
                           return std::string(info.param.what);
                         });
