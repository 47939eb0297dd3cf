// Concrete beams rated with every force they carry, solved by TarqSolver
// and read through either filter (the outside solver's with its moments
// either way round, and its file without shears, whose moments' sense the
// design cannot tell and takes the worse way): both moments at every turn
// and under every kind of case, both shears, the L-shaped beam on its own
// outline, the stresses of an envelope's worst record, a combination's own
// diagrams, and the member state the rating sets. The ratings are held
// against tests/data/beams/both_forces_reference.py (an independent fibre
// solve of the cracked section, EN 1992-1-1 6.2.2 by hand).
#include <algorithm>

#include "SolvedBeams.h"
#include "femodel/FemViewSetting.h"
#include "femodel/PostBeam.h"
#include "foundation/Units.h"
#include "rcsection/ConcreteShapes.h"
#include "results/DesignComponents.h"
#include "results/ResultComponents.h"
#include "results/ValueCallbacks.h"
#include "sections/ILTRegions.h"
#include "steel/SectionStressHelper.h"

namespace {

// Every road, the outside solver's file without shears too.
constexpr std::initializer_list<ERoad> kAllRoads = {ERoad::Tarq, ERoad::St7, ERoad::St7Reversed,
                                                    ERoad::St7WithoutShears};

// A test on one road, named after it.
struct SRoadRow {
  std::string what;
  ERoad road = ERoad::Tarq;
};

void PrintTo(const SRoadRow& r, std::ostream* os)
{
  *os << r.what;
}

std::vector<SRoadRow> EveryRoad()
{
  std::vector<SRoadRow> rows;
  for (const ERoad road : kAllRoads)
    rows.push_back({RoadName(road), road});
  return rows;
}

std::string RoadRowName(const testing::TestParamInfo<SRoadRow>& info)
{
  return info.param.what;
}

// Which case a row shows: load case G, the combination of G and Q with the
// row's factors, or the envelope 1.35 G (1.0 where it helps) + 1.5 Q.
enum class EShown { CaseG, Combination, Envelope };

// The beam's local moments (M1, M2) from the vertical moment (sagging
// positive) and the horizontal one (compressing the +Y side), the beam
// turned t about its axis (axis 2 along (0, cos t, sin t), axis 1 along
// (0, sin t, -cos t)).
std::pair<double, double> LocalMoments(double vertical, double horizontal, double t)
{
  return {horizontal * std::sin(t) - vertical * std::cos(t),
          vertical * std::sin(t) + horizontal * std::cos(t)};
}

class SolvedBothForces : public SolvedGoverningForces {
protected:
  void SetUp() override
  {
    SolvedGoverningForces::SetUp();
    RegisterResistanceComponents();
    SetMemberStateSource(GetPostBeamState);
    m_view.BeamResultStyle.DiagramScale = 1.0;
  }
  void TearDown() override
  {
    SetMemberStateSource(nullptr);
    SolvedGoverningForces::TearDown();
  }

  // Makes the combination factorG G + factorQ Q and shows it.
  void ShowCombination(double factorG, double factorQ)
  {
    auto combination = std::make_unique<TCombiCase>();
    combination->m_items = {{factorG, 0}, {factorQ, 1}};
    ASSERT_EQ(m_cases->AddCombination("G + Q", std::move(combination)), 1);
    m_cases->SetCurrentKind(1);
    m_cases->SetCurrentIndex(m_cases->GetCombinationCount() - 1);
  }
  void Show(EShown shown, double factorG = 1.35, double factorQ = 1.5)
  {
    if (shown == EShown::Combination) {
      ShowCombination(factorG, factorQ);
      return;
    }
    m_cases->SetCurrentKind(shown == EShown::CaseG ? 0 : 2);
    m_cases->SetCurrentIndex(0);
  }

  // A resistance diagram's two curves at x (display units turned back to
  // the base), through its values callback as the drawing calls it.
  bool DiagramAt(int id, TConcreteBeam& beam, double x, double& first, double& second)
  {
    int count = 0;
    if (!TBeamValue::Get(id)->Evaluate(beam, &count, m_view))
      return false;
    const auto& b = GetResultBuffers();
    const double unit = GetDisplayUnitFactor(id == 24 ? uqMoment : uqForce),
                 length = GetDisplayUnitFactor(uqLength);
    for (int i = 0; i < count; ++i)
      if (std::fabs(b.stations[i] - x * length) < 1e-9 * length) {
        first = b.upper[i] / unit;
        second = b.lower[i] / unit;
        return true;
      }
    return false;
  }

  // The rating of the section at x by the beam's checker, as the member's
  // rating takes it.
  double RatingAt(TConcreteBeam& beam, double x)
  {
    TDesignCodeScope scope(beam.GetConcreteSection(), static_cast<IConcreteCheckBeam*>(&beam), nullptr);
    return scope.GetChecker() ? beam.RateSectionAt(*scope.GetChecker(), x) : -2;
  }

  CFemViewSetting m_view;
};

// ------------------------------------------------------------ bending rows

// One span of 6 m, the library's rectangle D 0.5 x B 0.3 turned about its
// axis, 3 bars of 16 mm and 2 of 12 mm in the design plane (UnequalBars);
// at midspan the vertical moment g L^2 / 8 and the horizontal one s L^2 /
// 8 of the shown case.
struct SBendingRow {
  std::string what;
  double angle;
  T2DPoint up;
  double h, b;
  SSolverSection loads;
  EShown shown;
  double factorG, factorQ;
  double vertical, horizontal; // N m at midspan
  // By the fibre solve: the solver's sense known, and either sense.
  double rating, eitherSense;
  ERoad road = ERoad::Tarq;
};

void PrintTo(const SBendingRow& r, std::ostream* os)
{
  *os << r.what;
}

class BendingRows : public SolvedBothForces, public testing::WithParamInterface<SBendingRow> {};

} // namespace

// Each row rated at midspan with both moments: the section's rating by the
// program's checker, "Mom.Res." read against the moment of the design
// plane, the member's rating along its length and its state. A row without
// a moment across keeps the plane's resistance as it was.
TEST_P(BendingRows, RatedWithBothMoments)
{
  const SBendingRow& r = GetParam();
  SSolverSection shape = r.loads;
  shape.angle = r.angle;
  SolveAndDesign({6.0}, UnequalBars(r.up, r.h, r.b), shape, r.road);
  if (HasFatalFailure())
    return;
  Show(r.shown, r.factorG, r.factorQ);
  TConcreteBeam& beam = *m_beams[0];
  const T2DPoint plane = beam.GetSectionPlane();
  ASSERT_NEAR(plane.x, r.up.x, 1e-12);
  ASSERT_NEAR(plane.y, r.up.y, 1e-12);
  const double rating = r.road == ERoad::St7WithoutShears ? r.eitherSense : r.rating;

  EXPECT_NEAR(RatingAt(beam, 3.0), rating, 0.005 * rating) << "the section at midspan";
  double member = 0;
  // Without shears from the file the member is rated without its shear.
  ASSERT_EQ(beam.GetDesignRating(member), r.road == ERoad::St7WithoutShears ? 2 : 1);
  EXPECT_NEAR(member, rating, 0.005 * rating) << "the member";

  // The moment of the design plane at midspan over "Mom.Res." there.
  const auto [m1, m2] = LocalMoments(r.vertical, r.horizontal, r.angle);
  const double along = m1 * plane.x + m2 * plane.y;
  double sagging = 0, hogging = 0;
  if (r.horizontal == 0 && std::fabs(std::remainder(r.angle, kPi / 2)) < 1e-9) {
    // Nothing across: the plane's own resistance, as ever, at the bars'
    // stations alone (they run the whole span).
    ASSERT_FALSE(DiagramAt(24, beam, 3.0, sagging, hogging)) << "no station in between";
    ASSERT_TRUE(DiagramAt(24, beam, 0.0, sagging, hogging));
    TDesignCodeScope scope(beam.GetConcreteSection(), static_cast<IConcreteCheckBeam*>(&beam), nullptr);
    ASSERT_TRUE(beam.GetRodPositionsAt(0.0, true, false));
    double plain = 0, plainHogging = 0;
    ASSERT_EQ(beam.GetConcreteSection()->QueryChecker(&plain, &plainHogging, -1), 1);
    EXPECT_DOUBLE_EQ(sagging, plain);
    EXPECT_DOUBLE_EQ(hogging, plainHogging);
  } else {
    ASSERT_TRUE(DiagramAt(24, beam, 3.0, sagging, hogging));
  }
  if (std::fabs(along) > 1) {
    // A moment whose sense is not known reads against the weaker side.
    const double resistance = r.road == ERoad::St7WithoutShears ? std::min(sagging, -hogging)
                              : along > 0                       ? sagging
                                                                : -hogging;
    EXPECT_NEAR(std::fabs(along) / resistance, rating, 0.005 * rating) << "read off the diagrams";
  } else {
    // Only the moment across acts, and fails the section: no moment of the
    // plane is borne.
    EXPECT_EQ(sagging, 0);
    EXPECT_EQ(hogging, 0);
  }

  // The member state the rating sets, and the plot that shows it; a file
  // without shears leaves the shear unchecked.
  EXPECT_EQ(GetPostBeamState(beam), rating > 1                          ? kStateFailed
                                    : r.road == ERoad::St7WithoutShears ? kStateVerifiedWithWarnings
                                                                        : kStateVerified);
  int count = 0;
  ASSERT_NE(TBeamValue::Get(40)->Evaluate(beam, &count, m_view), 0);
  EXPECT_EQ(GetResultBuffers().upper[0], rating > 1 ? 2 : 1) << "Non verificato / Verificato";
}

namespace {

std::vector<SBendingRow> BendingRowsOnEveryRoad()
{
  const double quarter = kPi / 2;
  SSolverSection sideways{0.5, 0.3, 0, 30e3};
  sideways.down = 0;
  sideways.downQ = 0;
  SSolverSection downAndSideways{0.5, 0.3, 0, 0};
  downAndSideways.down = 8.48e3;
  downAndSideways.downQ = 0;
  downAndSideways.sidewaysQ = 3e3;
  const SSolverSection plain;
  const SBendingRow rows[] = {
      // A sideways 30 kN/m alone read 0 against 36.17 kN m before.
      {"sideways_alone_lying", 0, {-1, 0}, 0.3, 0.5, sideways, EShown::CaseG, 0, 0, 0, 135e3, 3.9270, 3.9270},
      {"sideways_alone_standing",
       quarter,
       {0, 1},
       0.5,
       0.3,
       sideways,
       EShown::CaseG,
       0,
       0,
       0,
       135e3,
       7.1104,
       7.1104},
      // 1.35 x 8.48 kN/m down read 0.80 against 64.39 kN m before.
      {"down_and_sideways_combination",
       quarter,
       {0, 1},
       0.5,
       0.3,
       downAndSideways,
       EShown::Combination,
       1.35,
       1.0,
       1.35 * 8.48e3 * 4.5,
       13.5e3,
       1.0655,
       2.4230},
      // Read 0.88, 3.17 and 1.20 in the plane alone before.
      {"rolled_135_case_g",
       3 * kPi / 4,
       {1, 0},
       0.3,
       0.5,
       plain,
       EShown::CaseG,
       0,
       0,
       45e3,
       0,
       1.2882,
       2.7580},
      {"rolled_135_combination",
       3 * kPi / 4,
       {1, 0},
       0.3,
       0.5,
       plain,
       EShown::Combination,
       1.35,
       1.5,
       162e3,
       0,
       4.6377,
       9.9287},
      {"rolled_15_case_g", kPi / 12, {-1, 0}, 0.3, 0.5, plain, EShown::CaseG, 0, 0, 45e3, 0, 1.3245, 3.2460},
      {"standing_plane_alone",
       quarter,
       {0, 1},
       0.5,
       0.3,
       plain,
       EShown::CaseG,
       0,
       0,
       45e3,
       0,
       0.6989,
       1.7961},
  };
  return OnEveryRoad(rows, kAllRoads);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Rows, BendingRows, testing::ValuesIn(BendingRowsOnEveryRoad()),
                         [](const testing::TestParamInfo<SBendingRow>& info) { return info.param.what; });

// ------------------------------------------------------------------- shear

namespace {

class ShearRows : public SolvedBothForces, public testing::WithParamInterface<SRoadRow> {};

} // namespace

// One span of 3 m without stirrups, case G 60 kN/m down: at 0.25 m 75 kN
// of shear and 20.6 kN m of sagging. Rolled 45 degrees off the vertical
// its two planes take 53.03 kN each. By EN 1992-1-1 6.2.2 (fck 24.9 MPa,
// gamma_c 1.6): in the design plane (0.5 deep, bw 0.3) the 3 bars of 16 mm
// in tension, d 0.462: 57.21 kN; across it (0.3 deep, bw 0.5) a bar of 16
// and one of 12 mm on either side, d 0.264: 58.97 kN. The plane alone read
// 53.03 / 57.21 = 0.927 before; both together rate sqrt(0.9270^2 +
// 0.8993^2) = 1.2915, more than the bending there. Standing upright the
// same 75 kN is all in the plane: 1.311, and "Taglio Res." there stays the
// plane's own. Without stirrups "Taglio Res." is V_Rd,c, drawn along the
// span: at 1 m 57.21 kN. The outside solver's file without shears rates
// no shear, says so, and draws the lesser V_Rd,c, of the 2 bars of 12 mm
// (51.83 kN), its moments' sense being untold.
TEST_P(ShearRows, BothShearsJudged)
{
  const SRoadRow& r = GetParam();
  const bool shears = r.road != ERoad::St7WithoutShears;
  const double v = 75e3 / std::sqrt(2.0), across = 58971;
  const double inPlane = shears ? 57207 : 51833;
  SSolverSection rolled{0.5, 0.3, kPi / 4};
  rolled.down = 60e3;
  rolled.downQ = 0;
  SolveAndDesign({3.0}, UnequalBars({0, 1}, 0.5, 0.3), rolled, r.road);
  if (HasFatalFailure())
    return;
  Show(EShown::CaseG);
  {
    Platform::ScopedTraceRecorder trace;
    TConcreteBeam& beam = *m_beams[0];
    const double together = std::hypot(v / inPlane, v / across);
    double positive = 0, negative = 0;
    ASSERT_TRUE(DiagramAt(25, beam, 0.25, positive, negative));
    if (shears) {
      EXPECT_NEAR(RatingAt(beam, 0.25), together, 0.005 * together);
      // The side the shear loads reads both together.
      EXPECT_NEAR(std::max(v / positive, v / -negative), together, 0.005 * together)
          << "read off the diagrams";
      EXPECT_TRUE(std::any_of(trace.sink.lines.begin(), trace.sink.lines.end(), [](const std::string& line) {
        return line.find("(V/VRd)^2") != std::string::npos;
      }));
    } else {
      EXPECT_NEAR(positive, inPlane, 1) << "no shear to reduce it";
    }
  }
  TearDown();
  SetUp();
  SSolverSection standing;
  standing.down = 60e3;
  standing.downQ = 0;
  Platform::ScopedTraceRecorder trace;
  SolveAndDesign({3.0}, UnequalBars(), standing, r.road);
  if (HasFatalFailure())
    return;
  Show(EShown::CaseG);
  TConcreteBeam& beam = *m_beams[0];
  double positive = 0, negative = 0;
  ASSERT_TRUE(DiagramAt(25, beam, 0.25, positive, negative));
  EXPECT_NEAR(positive, inPlane, 1) << "the plane's own V_Rd,c";
  if (shears)
    EXPECT_NEAR(RatingAt(beam, 0.25), 75e3 / positive, 1e-9);
  ASSERT_TRUE(DiagramAt(25, beam, 1.0, positive, negative));
  EXPECT_NEAR(positive, inPlane, 1) << "V_Rd,c in span";
  EXPECT_EQ(std::any_of(trace.sink.lines.begin(), trace.sink.lines.end(),
                        [](const std::string& line) {
                          return line.find("il taglio non si verifica") != std::string::npos;
                        }),
            !shears);
}

INSTANTIATE_TEST_SUITE_P(Shear, ShearRows, testing::ValuesIn(EveryRoad()), RoadRowName);

// ------------------------------------------------------------- L section

namespace {

class LSectionRows : public SolvedBothForces, public testing::WithParamInterface<SRoadRow> {};

} // namespace

// The L-shaped beam (TRectLRegion: leg 0.3 wide, 0.5 deep, flange 0.15
// thick to 0.5 wide on top), 3 bars of 16 mm under the leg and 2 of 12 mm
// in the flange's top corners, on one span of 6 m under case G (45 kN m at
// midspan). Upright its moment lies in the design plane and the L is
// rated restrained, as the T of the same size: 0.6871 by the fibre solve.
// Rolled 30 degrees either way the moment crosses the plane and the free L
// is rated on its own outline: 1.0152 and 0.6797 (the T read 0.78 and
// 1.02 before). Taken either way round (the file without shears): 1.7961,
// 2.8084 and 2.0102. The output says which is which.
TEST_P(LSectionRows, RatedOnItsOwnOutlineAcrossThePlane)
{
  const SRoadRow& r = GetParam();
  const struct {
    double angle, rating, eitherSense;
  } turns[] = {{kPi / 2, 0.6871, 1.7961}, {kPi / 3, 1.0152, 2.8084}, {2 * kPi / 3, 0.6797, 2.0102}};
  for (const auto& t : turns) {
    SCOPED_TRACE(t.angle);
    auto region = std::make_unique<TRectLRegion>(0);
    ASSERT_EQ(region->SetDimensions(0.5, 0.5, 0.15, 0.3, 0, 0), 1);
    // The bars in the construction coordinates of the L, moved to its own.
    T2DPoint lo(1e9, 1e9);
    for (const T2DPoint& p : *region->GetOutline()->front())
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    auto at = [&](double x, double y, int d, int key) { return Bar(lo.x + x, lo.y + y, d, key); };
    const std::vector<SBarRow> bars = {
        {0x8001,
         {at(0.038, 0.038, 16, 0x8001 << 16), at(0.15, 0.038, 16, 0x8001 << 16 | 1),
          at(0.262, 0.038, 16, 0x8001 << 16 | 2)}},
        {0x8000, {at(0.036, 0.464, 12, 0x8000 << 16), at(0.464, 0.464, 12, 0x8000 << 16 | 1)}}};
    SSolverSection shape{0.5, 0.3, t.angle};
    SolveAndDesign({6.0}, bars, shape, r.road);
    if (HasFatalFailure())
      return;
    const std::unique_ptr<TConcreteSection> section = CreateConcreteSection(std::move(region));
    m_beams[0]->GetProperty()->SetSection(section.get());
    Show(EShown::CaseG);
    Platform::ScopedTraceRecorder trace;
    const double rating = r.road == ERoad::St7WithoutShears ? t.eitherSense : t.rating;
    EXPECT_NEAR(RatingAt(*m_beams[0], 3.0), rating, 0.005 * rating);
    // Read off "Mom.Res." where the moment crosses the plane.
    double sagging = 0, hogging = 0;
    const bool station = DiagramAt(24, *m_beams[0], 3.0, sagging, hogging);
    EXPECT_EQ(station, t.angle != kPi / 2);
    if (station) {
      const auto [m1, m2] = LocalMoments(45e3, 0, t.angle);
      const T2DPoint plane = m_beams[0]->GetSectionPlane();
      EXPECT_NEAR(std::fabs(m1 * plane.x + m2 * plane.y) / sagging, rating, 0.005 * rating);
    }
    ASSERT_EQ(trace.sink.lines.size(), t.angle == kPi / 2 ? 1u : 2u);
    EXPECT_NE(trace.sink.lines.back().find("libera, sul proprio contorno"), std::string::npos)
        << trace.sink.lines.back();
    TearDown();
    SetUp();
  }
}

INSTANTIATE_TEST_SUITE_P(LSection, LSectionRows, testing::ValuesIn(EveryRoad()), RoadRowName);

// -------------------------------------------------------------- stresses

namespace {

// The same physical beam, 0.5 deep and 0.3 wide standing upright, modelled
// at every quarter turn of the solver (the library's rectangle D along
// axis 2: 0.3 x 0.5 at 0 and 180 degrees, 0.5 x 0.3 at 90 and 270), or
// rolled 45 degrees off the vertical (and 225, the same beam turned end
// over end).
struct SStressTurn {
  std::string what;
  double angle, D, B;
  // The largest stress by hand, Pa.
  double stress;
  ERoad road = ERoad::Tarq;
};

void PrintTo(const SStressTurn& r, std::ostream* os)
{
  *os << r.what;
}

// A bar of 16 mm in each corner of the library's rectangle D (along
// section y) x B, 38 mm from the faces.
std::vector<SBarRow> CornerBarsOf(double D, double B)
{
  const double y = D / 2 - 0.038, x = B / 2 - 0.038;
  return {{0x8001, {Bar(-x, -y, 16, 0x8001 << 16), Bar(x, -y, 16, 0x8001 << 16 | 1)}},
          {0x8000, {Bar(-x, y, 16, 0x8000 << 16), Bar(x, y, 16, 0x8000 << 16 | 1)}}};
}

class StressTurns : public SolvedBothForces, public testing::WithParamInterface<SStressTurn> {
protected:
  void SetUp() override
  {
    SolvedBothForces::SetUp();
    m_previousEvaluator = TSection::s_stressEvaluator;
    InstallSectionStressEvaluator();
  }
  void TearDown() override
  {
    TSection::s_stressEvaluator = m_previousEvaluator;
    SolvedBothForces::TearDown();
  }
  ISectionStressEvaluator* m_previousEvaluator = nullptr;
};

} // namespace

// Spans of 6 and 4 m under the envelope 1.35 G (1.0 where it helps) + 1.5
// Q: over the middle support its records run from -35 (1.0 G) to -108 kN m
// (1.35 G + 1.5 Q), at 3 m on the first span from 27.5 to 108 kN m (by the
// three-moment equation). The worst record gives the largest and the
// smallest stress at both places: M / W with W = 0.3 0.5^2 / 6 upright,
// 8.64 MPa, tension on the face the moment stretches; rolled 45 degrees
// the moment bends both local axes, M / sqrt 2 (0.15 / I22 + 0.25 / I11)
// = 16.29 MPa at the corners. The stress diagram under the envelope draws
// both. (The outside solver's file without shears gives its stations
// alone, between which the moments are straight lines, as it says.)
TEST_P(StressTurns, WorstRecordAtEveryTurn)
{
  const SStressTurn& r = GetParam();
  const T2DPoint up(-std::cos(r.angle), std::sin(r.angle));
  SolveAndDesign({6.0, 4.0}, CornerBarsOf(r.D, r.B), {r.D, r.B, r.angle}, r.road);
  if (HasFatalFailure())
    return;
  Show(EShown::Envelope);
  const struct {
    const char* what;
    int beam;
    double x;
  } places[] = {{"in span", 0, 3.0}, {"over the support", 1, 0.0}};
  for (const auto& p : places) {
    SCOPED_TRACE(p.what);
    TConcreteBeam& beam = *m_beams[size_t(p.beam)];
    double largest = 0, smallest = 0;
    T2DPoint a, b;
    ASSERT_EQ(beam.VerifySectionComponentAt("Sigma p.f.", 1, p.x, a, largest), 0);
    ASSERT_EQ(beam.VerifySectionComponentAt("Sigma p.f.", 0, p.x, b, smallest), 0);
    // The file without shears gives its moments at 0, 2, 4 and 6 m only,
    // and between them a straight line: at 3 m on the first span (108 +
    // 72) / 2 = 90 kN m of the 108.
    const double stress = r.road == ERoad::St7WithoutShears && p.beam == 0 ? r.stress * 90 / 108 : r.stress;
    EXPECT_NEAR(largest, stress, 1e-5 * stress);
    EXPECT_NEAR(smallest, -stress, 1e-5 * stress);
    // Tension on the side the moment stretches: below in span, above
    // over the support (either, where the solver's sense is not known).
    const double tension = a.x * up.x + a.y * up.y;
    if (r.road != ERoad::St7WithoutShears)
      EXPECT_EQ(tension < 0, p.beam == 0) << a.x << ", " << a.y;
    // The diagram at that station draws both curves.
    int count = 0;
    const int flags = TBeamValue::Get(16)->Evaluate(beam, &count, m_view);
    ASSERT_NE(flags & rfBothCurves, 0);
    const auto& buffers = GetResultBuffers();
    const double unit = GetDisplayUnitFactor(uqStress), length = GetDisplayUnitFactor(uqLength);
    bool found = false;
    for (int i = 0; i < count; ++i)
      if (std::fabs(buffers.stations[i] - p.x * length) < 1e-9 * length) {
        found = true;
        EXPECT_NEAR(std::max(buffers.upper[i], buffers.lower[i]) / unit, stress, 1e-5 * stress);
        EXPECT_NEAR(std::min(buffers.upper[i], buffers.lower[i]) / unit, -stress, 1e-5 * stress);
      }
    EXPECT_TRUE(found);
  }
}

namespace {

std::vector<SStressTurn> StressTurnsOnEveryRoad()
{
  const double upright = 108e3 / (0.3 * 0.25 / 6);
  const double rolled = 108e3 / std::sqrt(2.0) * (0.15 / (0.5 * 0.027 / 12) + 0.25 / (0.3 * 0.125 / 12));
  const SStressTurn turns[] = {
      {"turned_0", 0, 0.3, 0.5, upright},       {"turned_90", kPi / 2, 0.5, 0.3, upright},
      {"turned_180", kPi, 0.3, 0.5, upright},   {"turned_270", 3 * kPi / 2, 0.5, 0.3, upright},
      {"rolled_45", kPi / 4, 0.5, 0.3, rolled}, {"rolled_225", 5 * kPi / 4, 0.5, 0.3, rolled},
  };
  return OnEveryRoad(turns, kAllRoads);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Turns, StressTurns, testing::ValuesIn(StressTurnsOnEveryRoad()),
                         [](const testing::TestParamInfo<SStressTurn>& info) { return info.param.what; });

// ------------------------------------------------------------ combination

namespace {

class CombinationRows : public SolvedBothForces, public testing::WithParamInterface<SRoadRow> {};

} // namespace

// Spans of 6 and 4 m, the combination "1.0 G" shown: its diagrams are G's
// own. By the three-moment equation the first span takes M_G = 24.167 x -
// 5 x^2 kN m (sagging positive), 29.20 at its peak, where the envelope
// reaches 112.5; over the middle support -35 kN m, whose stress is 35 / W
// (W = 0.3 0.5^2 / 6) at the top, one record.
TEST_P(CombinationRows, DiagramsOfTheCombination)
{
  const SRoadRow& r = GetParam();
  SolveAndDesign({6.0, 4.0}, UnequalBars(), {}, r.road);
  if (HasFatalFailure())
    return;
  ShowCombination(1.0, 0.0);
  TConcreteBeam& first = *m_beams[0];
  auto hand = [](double x) { return (24.1667 * x - 5 * x * x) * 1e3; };
  int count = 0;
  ASSERT_NE(TBeamValue::Get(kVerticalMomentId)->Evaluate(first, &count, m_view), 0);
  ASSERT_GE(count, 4);
  const auto& b = GetResultBuffers();
  const double unit = GetDisplayUnitFactor(uqMoment), length = GetDisplayUnitFactor(uqLength);
  double top = -1e300;
  for (int i = 0; i < count; ++i) {
    const double x = b.stations[i] / length;
    EXPECT_NEAR(b.upper[i] / unit, hand(x), 0.02e3) << "at " << x;
    EXPECT_NEAR(b.lower[i] / unit, hand(x), 0.02e3) << "at " << x;
    top = std::max(top, b.upper[i] / unit);
  }
  EXPECT_LT(top, 29.3e3) << "G's own peak, not the envelope's";
  // Between the stations too, through the beam's own query.
  double value = 0, second = 0;
  const TElementValue* local = TBeamValue::Get(first.MapComponentToLocal(kVerticalMomentId, nullptr));
  ASSERT_EQ(first.GetComponentAt(*local, 2.25, value, second), 1);
  EXPECT_NEAR(std::fabs(value), hand(2.25), 0.02e3);
  EXPECT_EQ(value, second);

  struct SEvaluator {
    ISectionStressEvaluator* previous = TSection::s_stressEvaluator;
    SEvaluator() { InstallSectionStressEvaluator(); }
    ~SEvaluator() { TSection::s_stressEvaluator = previous; }
  } evaluator;
  double stress = 0;
  T2DPoint at;
  ASSERT_EQ(m_beams[1]->VerifySectionComponentAt("Sigma p.f.", 1, 0.0, at, stress), 0);
  EXPECT_NEAR(stress, 35e3 / (0.3 * 0.25 / 6), 1e-3 * 35e3 / (0.3 * 0.25 / 6));
}

INSTANTIATE_TEST_SUITE_P(Combination, CombinationRows, testing::ValuesIn(EveryRoad()), RoadRowName);

// ------------------------------------------------------------ member state

// The state follows the case shown: one upright span of 6 m, 3 bars of 16
// mm below, 2 of 12 mm above; case G (45 kN m, 45 / 64.39 = 0.70) holds,
// the envelope (162 kN m, 2.52) does not, and case G holds again.
TEST_F(SolvedBothForces, MemberStateFollowsTheShownCase)
{
  SolveAndDesign({6.0}, UnequalBars());
  if (HasFatalFailure())
    return;
  TConcreteBeam& beam = *m_beams[0];
  EXPECT_EQ(beam.GetExtBeamData()->GetState(), kStateToVerify) << "before it is shown";
  const struct {
    EShown shown;
    int state;
    double rating;
  } steps[] = {{EShown::CaseG, kStateVerified, 45 / 64.39},
               {EShown::Envelope, kStateFailed, 162 / 64.39},
               {EShown::CaseG, kStateVerified, 45 / 64.39}};
  for (const auto& s : steps) {
    Show(s.shown);
    EXPECT_EQ(GetPostBeamState(beam), s.state);
    auto* record = dynamic_cast<TExtConcreteBeamData*>(beam.GetExtBeamData());
    ASSERT_NE(record, nullptr);
    EXPECT_NEAR(record->GetRating(), s.rating, 0.002 * s.rating);
    std::string text;
    record->GetStateText(text);
    EXPECT_EQ(text, s.state == kStateVerified ? "Verificato" : "Non verificato");
  }
}

// ------------------------------------------------- the outside solver's file

// The outside solver's file gives four stations on a span of 6 m (0, 2, 4
// and 6 m). One span under the envelope, 162 kN m at midspan: where the
// file gives the shears the diagram of "Momento Vert." passes through
// stations between the file's, along the moment's parabola, and reaches
// 162; where it does not the stations stay as they are (144 kN m at 2 and
// 4 m) and the output says that the moments between them are straight
// lines.
TEST_F(SolvedBothForces, OutsideFileStationsFollowTheLoads)
{
  for (const ERoad road : {ERoad::St7, ERoad::St7WithoutShears}) {
    SCOPED_TRACE(RoadName(road));
    Platform::ScopedTraceRecorder trace;
    SolveAndDesign({6.0}, UnequalBars(), {}, road);
    if (HasFatalFailure())
      return;
    Show(EShown::Envelope);
    int count = 0;
    ASSERT_NE(TBeamValue::Get(kVerticalMomentId)->Evaluate(*m_beams[0], &count, m_view), 0);
    const auto& b = GetResultBuffers();
    const double unit = GetDisplayUnitFactor(uqMoment), length = GetDisplayUnitFactor(uqLength);
    double top = -1e300;
    for (int i = 0; i < count; ++i) {
      const double x = b.stations[i] / length, hand = 18e3 * x * (6 - x);
      EXPECT_NEAR(b.upper[i] / unit, hand, 1e-5 * 162e3) << "at " << x;
      top = std::max(top, b.upper[i] / unit);
    }
    const bool linear =
        std::any_of(trace.sink.lines.begin(), trace.sink.lines.end(), [](const std::string& line) {
          return line.find("interpolati linearmente") != std::string::npos;
        });
    if (road == ERoad::St7) {
      EXPECT_NEAR(top, 162e3, 1e-5 * 162e3);
      EXPECT_FALSE(linear);
    } else {
      EXPECT_EQ(count, 4);
      EXPECT_NEAR(top, 144e3, 1e-5 * 162e3);
      EXPECT_TRUE(linear);
    }
    TearDown();
    SetUp();
  }
}

// Every statement in the language of the window that shows the output:
// the same rolled beam's lines in English where the output pane is
// English.
TEST_F(SolvedBothForces, StatementsInTheWindowsLanguage)
{
  SolveAndDesign({6.0}, CornerBarsOf(0.5, 0.3), {0.5, 0.3, kPi / 4});
  if (HasFatalFailure())
    return;
  Platform::ScopedTraceRecorder trace;
  trace.sink.language = Platform::ELanguage::English;
  double sagging = 0, hogging = 0;
  ASSERT_TRUE(DiagramAt(24, *m_beams[0], 3.0, sagging, hogging));
  ASSERT_EQ(trace.sink.lines.size(), 1u);
  EXPECT_EQ(trace.sink.lines[0].rfind("Beam 1: bending checked with both moments together", 0), 0u)
      << trace.sink.lines[0];
}
