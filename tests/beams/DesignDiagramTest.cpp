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
std::vector<WorldRecorder::Line> DiagramLines(TBeam& beam, int component, bool bothCurves = false)
{
  CFemViewSetting view;
  if (bothCurves)
    view.RangeFlags[0] = 2;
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

namespace {

// A roll off a quarter turn: the turn of the nearer local plane off the
// vertical.
struct SRolledTurn {
  const char* what;
  double angle, off;
};

void PrintTo(const SRolledTurn& t, std::ostream* os)
{
  *os << t.what;
}

class AcrossDiagrams : public SolvedGoverningForces, public testing::WithParamInterface<SRolledTurn> {};

// Of the lines drawn, the point farthest from the beam's axis.
T3DPoint FarthestPoint(const std::vector<WorldRecorder::Line>& lines)
{
  T3DPoint far;
  for (const auto& line : lines)
    for (const T3DPoint& p : {line.a, line.b})
      if (std::hypot(p.y, p.z) > std::hypot(far.y, far.z))
        far = p;
  return far;
}

} // namespace

// One span of 6 m rolled off a quarter turn under the vertical envelope
// (162 kN m at midspan): the vertical load bends the section in its
// design plane by 162 cos(t) and across it by 162 sin(t). "Momento Oriz."
// is drawn in the plane across the design plane, on the side it
// stretches: below the axis, at the angle t under the horizontal, and
// against "Momento Vert." (drawn in the design plane, t off the vertical)
// as sin(t) to cos(t).
TEST_P(AcrossDiagrams, AcrossMomentOnTheSideItStretches)
{
  const SRolledTurn& t = GetParam();
  const double h = 0.5, b = 0.3, y = h / 2 - 0.038, x = b / 2 - 0.038;
  SolveAndDesign({6.0}, {{0x8001, {Bar(-x, -y, 16, 0x8001 << 16), Bar(x, -y, 16, 0x8001 << 16 | 1)}}},
                 {h, b, t.angle});
  if (HasFatalFailure())
    return;
  TConcreteBeam& beam = *m_beams[0];
  // Both curves of the envelope: the farthest point is the whole load's.
  const T3DPoint across = FarthestPoint(DiagramLines(beam, kHorizontalMomentId, true));
  const T3DPoint along = FarthestPoint(DiagramLines(beam, kVerticalMomentId, true));
  const double a = std::hypot(across.y, across.z), v = std::hypot(along.y, along.z);
  ASSERT_GT(v, 0);
  EXPECT_NEAR(a / v, std::tan(t.off), 1e-3 * std::tan(t.off));
  EXPECT_LT(across.z, 0) << "below the axis";
  EXPECT_NEAR(-across.z / a, std::sin(t.off), 1e-6);
  EXPECT_NEAR(-along.z / v, std::cos(t.off), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Rolls, AcrossDiagrams,
    testing::Values(SRolledTurn{"axis2_30_off", kPi / 2 - kPi / 6, kPi / 6},
                    SRolledTurn{"axis2_45_off", kPi / 4, kPi / 4},
                    SRolledTurn{"axis2_60_off", kPi / 6, kPi / 6},
                    SRolledTurn{"axis2_30_off_upside_down", 3 * kPi / 2 + kPi / 6, kPi / 6}),
    [](const testing::TestParamInfo<SRolledTurn>& info) { return std::string(info.param.what); });
