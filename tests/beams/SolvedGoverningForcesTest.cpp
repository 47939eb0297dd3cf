// The governing force set of a concrete beam solved by TarqSolver and read
// through the program's filter into a post-processing model, checked by the
// model's active design code (Eurocode 2, created from the registry) under
// an envelope the filter builds from the two solved load cases.
#include "SolvedBeams.h"
#include "femodel/FemViewSetting.h"
#include "foundation/Units.h"
#include "sections/ILTRegions.h"

// By hand (three-moment equation, L = 6 m): G on both spans gives the
// middle support -g L^2 / 8, Q on the first span alone -q L^2 / 16. In the
// first span M_G = g (3 L x / 8 - x^2 / 2), V_G = g (3 L / 8 - x), M_Q = q
// (7 L x / 16 - x^2 / 2), V_Q = q (7 L / 16 - x); in the second, from its
// start, M_G = g (3 L (L - x) / 8 - (L - x)^2 / 2) and M_Q = -q L (L - x) /
// 16. The envelope adds 1.5 Q where it makes the moment worse to 1.35 G:
// at 2 m on the first span M = 1.35 25 + 1.5 48.75 = 106.875 kN m with V =
// 1.35 2.5 + 1.5 9.375 = 17.4375 kN; at the middle of the second M = 1.35
// 22.5 = 30.375 kN m, V = 1.35 7.5 = 10.125 kN (Q only relieves there).
// The allowable-stress check of the code's checker grows with the moment
// (no axial force), so the governing set is the largest moment's record.
TEST_F(SolvedGoverningForces, TwoSpanBeamUnderAnEnvelopeOfTwoCases)
{
  std::vector<SBarRow> equal;
  for (const auto& [side, y] : {std::pair{0x8001, -0.212}, std::pair{0x8000, 0.212}})
    equal.push_back(
        {side,
         {Bar(-0.112, y, 16, side << 16), Bar(0, y, 16, side << 16 | 1), Bar(0.112, y, 16, side << 16 | 2)}});
  SolveAndDesign({6.0, 6.0}, equal);
  if (HasFatalFailure())
    return;

  double out[6] = {7, 7, 7, 7, 7, 7};
  m_cases->SetCurrentKind(1);
  EXPECT_EQ(m_beams[0]->FindGoverningForcesAt(2.0, out), 1) << "no envelope current";
  EXPECT_EQ(out[1], 7);
  m_cases->SetCurrentKind(2);
  m_cases->SetCurrentIndex(0);
  const struct {
    int beam;
    double x, moment, shear;
  } stations[] = {{0, 2.0, 106.875e3, 17.4375e3}, {1, 3.0, 30.375e3, 10.125e3}};
  for (const auto& s : stations) {
    SCOPED_TRACE(testing::Message() << "span " << s.beam + 1 << " at " << s.x);
    std::fill(out, out + 6, 7.0);
    ASSERT_EQ(m_beams[s.beam]->FindGoverningForcesAt(s.x, out), 0);
    // The record is single precision in the envelope file.
    EXPECT_NEAR(std::hypot(out[1], out[3]), s.moment, 1e-5 * s.moment);
    EXPECT_NEAR(std::hypot(out[0], out[2]), s.shear, 1e-4 * s.shear);
    EXPECT_NEAR(out[4], 0, 1e-3);
    EXPECT_NEAR(out[5], 0, 1e-3);
  }
  EXPECT_TRUE(m_messages.entries.empty());
}

// Spans of 6 and 4 m, 3 bars of 16 mm below and 2 of 12 mm above. By
// hand (three-moment equation) the middle support takes -(g 6^3 + g 4^3) /
// 80 = -35 kN m under G and -q 6^3 / 80 = -40.5 kN m under Q; in the
// second span, from that support, M_G = -35 (1 - x / 4) + 5 x (4 - x) and
// M_Q = -40.5 (1 - x / 4), V_G = 28.75 - 10 x, V_Q = 10.125. At 3.25 m the
// envelope is 1.35 5.625 = 7.594 kN m sagging and 5.625 - 1.5 7.594 =
// -5.766 kN m hogging (V -3.75 + 15.19 = 11.44 kN); at 3.5 m 5.906 and
// -3.219 kN m (V -6.25 + 15.19 = 8.94 kN).
// The section resists 64.39 kN m sagging and 25.05 kN m hogging (the
// allowable stresses of the bars below and above): the hogging record is
// the worse at both places (5.77 / 25.05 = 0.23 against 7.59 / 64.39 =
// 0.12; 3.22 / 25.05 = 0.13 against 5.91 / 64.39 = 0.09).
TEST_F(SolvedGoverningForces, UnequalBarsAreJudgedInTheBeamsOwnPlane)
{
  SolveAndDesign({6.0, 4.0}, UnequalBars());
  if (HasFatalFailure())
    return;
  TConcreteBeam& span = *m_beams[1];
  // Turned a right angle in the solver, the beam's axis 2 stands up: its
  // vertical moment is M2, sagging positive.
  int sign = 0;
  ASSERT_EQ(span.MapComponentToLocal(kVerticalMomentId, &sign), 8);
  ASSERT_EQ(sign, 1);

  // The record check and the resisting moments see one plane: 10 kN m
  // rows of M2 of either sign are rated against the resistances the
  // diagram draws.
  {
    ASSERT_TRUE(span.GetRodPositionsAt(2.0, true, false));
    TConcreteSection* section = span.GetConcreteSection();
    TDesignCodeScope scope(section, static_cast<IConcreteCheckBeam*>(&span), nullptr);
    TExtSectionData* checker = scope.GetChecker();
    ASSERT_NE(checker, nullptr);
    double sagging = 0, hogging = 0;
    ASSERT_EQ(section->QueryChecker(&sagging, &hogging, -1), 1);
    EXPECT_NEAR(sagging, 64.39e3, 0.002 * 64.39e3);
    EXPECT_NEAR(hogging, -25.05e3, 0.002 * 25.05e3);
    for (const double moment : {10e3, -10e3}) {
      SCOPED_TRACE(moment);
      const double row[6] = {0, 0, 0, moment, 0, 0};
      double s1, s2, l1, l2;
      ASSERT_EQ(checker->GetExtremeValues(row, &s1, &s2, &l1, &l2), 1);
      const double ratio = std::max(std::fabs(s1 / l1), std::fabs(s2 / l2));
      EXPECT_NEAR(moment / ratio, moment > 0 ? sagging : hogging, 1e-6 * std::fabs(hogging));
    }
  }

  const struct {
    double x, moment, shear;
  } stations[] = {{3.25, -5.766e3, 11.4375e3}, {3.5, -3.219e3, 8.9375e3}};
  for (const auto& s : stations) {
    SCOPED_TRACE(testing::Message() << "span 2 at " << s.x);
    double out[6] = {7, 7, 7, 7, 7, 7};
    ASSERT_EQ(span.FindGoverningForcesAt(s.x, out), 0);
    EXPECT_NEAR(out[3], s.moment, 0.01 * std::fabs(s.moment)) << "the hogging record governs";
    EXPECT_NEAR(std::fabs(out[2]), s.shear, 0.01 * s.shear);
  }
  EXPECT_TRUE(m_messages.entries.empty());
}

// V_Rd,c (EN 1992-1-1 6.2.a) of the section without stirrups, Rck30 (fck
// from the catalogue), gamma_c from it, bw 0.30 m:
// - hogging at the middle support: the 2 bars of 12 mm above are in
//   tension, d = 0.25 + 0.214 = 0.464 m, A_sl 226.2 mm2;
// - sagging at 2 m in the first span: the 3 of 16 mm below, d = 0.462 m,
//   A_sl 603.2 mm2.
// k = 1 + sqrt(200 / d), rho = A_sl / (bw d), V = max(0.18 / gamma_c k
// (100 rho fck)^(1/3), 0.035 k^1.5 fck^0.5) bw d.
TEST_F(SolvedGoverningForces, ConcreteShearResistanceTakesTheBarsInTension)
{
  SolveAndDesign({6.0, 4.0}, UnequalBars());
  if (HasFatalFailure())
    return;
  const double area12 = std::acos(-1.0) * 0.012 * 0.012 / 4, area16 = std::acos(-1.0) * 0.016 * 0.016 / 4;
  const struct {
    const char* what;
    int beam;
    double x, d, asl;
  } cases[] = {{"hogging at the support", 1, 0.0, 0.464, 2 * area12},
               {"sagging in span", 0, 2.0, 0.462, 3 * area16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    double resistance = 0;
    SShearSection measured;
    const TConcrete* concrete = nullptr;
    ShearAt(*m_beams[c.beam], c.x, resistance, measured, concrete);
    if (HasFatalFailure())
      return;
    EXPECT_NEAR(measured.d, c.d, 1e-9);
    EXPECT_NEAR(measured.asl, c.asl, 1e-12);
    const double hand = ConcreteShear(0.30, c.d, c.asl, concrete->GetFck(), concrete->GetGammaC());
    EXPECT_NEAR(resistance, hand, 1e-6 * hand);
  }
}

// The outside solver's files without shears: its moments' sense cannot be
// told from them. The filter says so, and the design takes the worse side:
// in span (2 m on the first) as over the middle support, V_Rd,c of the 2
// bars of 12 mm above (d 0.464, A_sl 226.2 mm2: 51.83 kN), where the 3 of
// 16 mm below (d 0.462) would give 57.21 in span.
TEST_F(SolvedGoverningForces, UntoldMomentSenseTakesTheWorseSide)
{
  {
    Platform::ScopedTraceRecorder trace;
    SolveAndDesign({6.0, 4.0}, UnequalBars(), {}, ERoad::St7WithoutShears);
    if (HasFatalFailure())
      return;
    EXPECT_TRUE(std::any_of(trace.sink.lines.begin(), trace.sink.lines.end(), [](const std::string& line) {
      return line.find("verso dei momenti") != std::string::npos;
    }));
  }
  EXPECT_EQ(m_filter->GetDesignMomentSense(), 0);
  const double area12 = kPi * 0.012 * 0.012 / 4;
  const struct {
    const char* what;
    int beam;
    double x;
  } places[] = {{"sagging in span", 0, 2.0}, {"hogging at the support", 1, 0.0}};
  for (const auto& p : places) {
    SCOPED_TRACE(p.what);
    double resistance = 0;
    SShearSection measured;
    const TConcrete* concrete = nullptr;
    ShearAt(*m_beams[size_t(p.beam)], p.x, resistance, measured, concrete);
    if (HasFatalFailure())
      return;
    EXPECT_NEAR(measured.d, 0.464, 1e-9);
    EXPECT_NEAR(measured.asl, 2 * area12, 1e-12);
    const double hand = ConcreteShear(0.30, 0.464, 2 * area12, concrete->GetFck(), concrete->GetGammaC());
    EXPECT_NEAR(resistance, hand, 1e-6 * hand);
    EXPECT_NEAR(resistance, 51.83e3, 0.01e3);
  }
}

// The envelope between the result stations (every 1/3 m on the 4 m span)
// follows the moment's parabola: in the beam's M2 (its vertical moment)
// the bounds at 3.25 m are -5.766 hogging and 7.594 sagging, at 3.5 m
// -3.219 and 5.906 kN m (closed forms above); on a station, 3 m, 1.35 (-35
// / 4 + 15) = 8.438 sagging and 5 - 1.5 10.125 = -10.19 hogging.
TEST_F(SolvedGoverningForces, EnvelopeBetweenStationsFollowsTheParabola)
{
  SolveAndDesign({6.0, 4.0}, UnequalBars());
  if (HasFatalFailure())
    return;
  const TElementValue* m2 = TBeamValue::Get(8);
  ASSERT_NE(m2, nullptr);
  auto sagging = [](double x) { return 1.35 * (-35 * (1 - x / 4) + 5 * x * (4 - x)) * 1e3; };
  auto hogging = [](double x) {
    return (-35 * (1 - x / 4) + 5 * x * (4 - x) - 1.5 * 40.5 * (1 - x / 4)) * 1e3;
  };
  for (const double x : {3.0, 3.25, 3.5, 3.9}) {
    SCOPED_TRACE(x);
    double a = 0, b = 0;
    ASSERT_EQ(m_beams[1]->GetComponentAt(*m2, x, a, b), 1);
    const double hi = std::max(a, b), lo = std::min(a, b);
    // Single precision in the envelope file.
    EXPECT_NEAR(hi, sagging(x), 1e-5 * 10e3);
    EXPECT_NEAR(lo, hogging(x), 1e-5 * 10e3);
  }
}

// The extremes along a span where the moment peaks between result
// stations, against the closed forms (spans 6 and 4 m as above; the
// beam's M2 is sagging positive). Alone, a case is read at 0, 3 and 6 m on
// the first span: G peaks at x = 3 L / 8 - 35 / (6 g) = 2.417 m, 29.20
// kN m, where 3 m reads 27.50; Q, R = 45 - 40.5 / 6 = 38.25 kN, at
// 2.55 m, 48.77 kN m, where 3 m reads 47.25. The envelope's sagging on the
// second span, 1.35 M_G (Q relieves), peaks where V_G = 28.75 - 10 x = 0,
// x = 2.875 m: 1.35 (28.75^2 / 20 - 35) = 8.543 kN m, between stations
// at 2.667 and 3 m (8.438 there); on the first span at 2.5 m, a station,
// 1.35 M_G + 1.5 M_Q = 90 x - 18 x^2 = 112.5 kN m.
TEST_F(SolvedGoverningForces, ExtremesBetweenStationsMeetTheClosedForms)
{
  SolveAndDesign({6.0, 4.0}, UnequalBars());
  if (HasFatalFailure())
    return;
  const TElementValue* m2 = TBeamValue::Get(8);
  ASSERT_NE(m2, nullptr);
  const struct {
    const char* what;
    int kind, index, beam;
    double sagging, at;
  } table[] = {
      {"G alone", 0, 0, 0, 29.2014e3, 29 / 12.0},
      {"Q alone", 0, 1, 0, 48.7688e3, 2.55},
      {"envelope, second span", 2, 0, 1, 1.35 * (28.75 * 28.75 / 20 - 35) * 1e3, 2.875},
      {"envelope, first span", 2, 0, 0, 112.5e3, 2.5},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(c.what);
    m_cases->SetCurrentKind(c.kind);
    m_cases->SetCurrentIndex(c.index);
    double value = 0, at = -1;
    ASSERT_EQ(m_beams[c.beam]->GetComponentExtremes(*m2, 1, value, at), 1);
    // The envelope file keeps single precision.
    EXPECT_NEAR(value, c.sagging, 1e-5 * c.sagging);
    EXPECT_NEAR(at, c.at, 1e-4);
  }
  EXPECT_TRUE(m_messages.entries.empty());
}

namespace {

// The allowable-stress cracked section of a rectangle b wide in the plane
// of its depth (n = 15, concrete in tension left out, bars counted n times
// where they are): the neutral axis x from the compressed face solves
// b x^2 / 2 + n As' (x - d') = n As (d - x), I = b x^3 / 3 + n As' (x -
// d')^2 + n As (d - x)^2, and the moment is the smaller of fc I / x and
// fs I / (n (d - x)).
double CrackedMoment(double b, double d, double as, double dc, double asc, double fc, double fs)
{
  const double n = 15;
  const double A = b / 2, B = n * (as + asc), C = -n * (asc * dc + as * d);
  const double x = (-B + std::sqrt(B * B - 4 * A * C)) / (2 * A);
  const double inertia = b * x * x * x / 3 + n * asc * (x - dc) * (x - dc) + n * as * (d - x) * (d - x);
  return std::min(fc * inertia / x, fs * inertia / (n * (d - x)));
}

// A beam of the library's rectangle turned about its axis, on one span or
// two: the face its turn puts on top (section coordinates), the depth h
// and width b the library bends it with, and the local component its
// vertical moment is, with that moment's sign.
struct SPlaneCase {
  std::string what;
  double angle;
  T2DPoint up;
  double h, b;
  int local, sign;
  std::vector<double> spans;
  ERoad road = ERoad::Tarq;
};

void PrintTo(const SPlaneCase& c, std::ostream* os)
{
  *os << c.what;
}

class SolvedBendingPlane : public SolvedGoverningForces, public testing::WithParamInterface<SPlaneCase> {};

} // namespace

// A rectangle D 0.5 x B 0.3 of the library (D along local axis 2, B along
// axis 1) on beams along X turned 0, 90, 180 and 270 degrees about their
// axis: axis 1 points down, axis 2 up, axis 1 up, axis 2 down. The library
// bends the beam across the side its vertical axis runs along: 0.3 deep at
// 0 and 180 degrees (EI22, I22 = 0.5 0.3^3 / 12 = 1.125e-3 m4), 0.5 at 90
// and 270 (EI11,
// I11 = 0.3 0.5^3 / 12 = 3.125e-3 m4). Under G = 10 kN/m on one span of
// 6 m, E 3e10, its midspan sinks 5 g L^4 / (384 E I): 5.000 mm and 1.800
// mm. The design takes the same depth h and width b, and the bars the
// library's geometry puts at the top and bottom (3 of 16 mm below, 2 of 12
// above, 38 and 36 mm from the faces).
// Allowable stresses (Rck30 9.75 MPa, B450C 255 MPa, n 15), by the
// cracked section above: h 0.5, b 0.3 resists 64.39 kN m sagging (d
// 0.462, the bars below) and 25.05 hogging (d 0.464, the bars above); h
// 0.3, b 0.5: 36.17 (d 0.262) and 14.09 kN m (d 0.264).
// Governing records: on one span at 2 m only sagging, 1.35 G + 1.5 Q =
// 36 kN/m x 2 (6 - 2) / 2 = 144 kN m; on spans of 6 and 4 m at 3.25 m on
// the second, 7.594 kN m sagging against -5.766 hogging (closed forms
// above), and the hogging record governs whichever the depth: 5.77 / 25.05
// = 0.23 against 7.59 / 64.39 = 0.12, 5.77 / 14.09 = 0.41 against 7.59 /
// 36.17 = 0.21.
// V_Rd,c takes bw = b, d and A_sl of the bars in tension: at 2 m on the
// first span (sagging) the 3 of 16 mm, over the middle support (hogging)
// the 2 of 12 mm.
TEST_P(SolvedBendingPlane, DesignedInThePlaneTheSolverBends)
{
  const SPlaneCase& t = GetParam();
  const std::vector<double>& spans = t.spans;
  const double area12 = kPi * 0.012 * 0.012 / 4, area16 = kPi * 0.016 * 0.016 / 4;
  SolveAndDesign(spans, UnequalBars(t.up, t.h, t.b), {0.5, 0.3, t.angle}, t.road);
  if (HasFatalFailure())
    return;

  // The library's section and the depth it bends.
  int kind = 0, type = 0;
  double section[20] = {}, material[128] = {};
  ASSERT_EQ(ModelAPI_BeamProperty(0, &kind, &type, section, material), 0);
  EXPECT_NEAR(section[1], 0.3 * 0.125 / 12, 1e-12) << "I11";
  EXPECT_NEAR(section[2], 0.5 * 0.027 / 12, 1e-12) << "I22";
  if (spans.size() == 1) {
    double local[6] = {}, global[6] = {};
    ASSERT_EQ(ModelAPI_BeamPosDispl(0, 0, 3.0, local, global), 0);
    const double inertia = t.b * t.h * t.h * t.h / 12;
    EXPECT_NEAR(global[2], -5 * kG * std::pow(6.0, 4) / (384 * kModulus * inertia), 1e-9);
  }

  TConcreteBeam& first = *m_beams[0];
  int sign = 0;
  EXPECT_EQ(first.MapComponentToLocal(kVerticalMomentId, &sign), t.local);
  EXPECT_EQ(sign, t.sign);
  const T2DPoint plane = first.GetSectionPlane();
  EXPECT_NEAR(plane.x, t.up.x, 1e-12);
  EXPECT_NEAR(plane.y, t.up.y, 1e-12);
  EXPECT_NEAR(first.GetPlaneDepth(), t.h, 1e-12) << "the design depth";
  EXPECT_EQ(first.IsBendingAboutStrongAxis(), t.h > t.b);

  const TConcrete* concrete = nullptr;
  {
    ASSERT_TRUE(first.GetRodPositionsAt(2.0, true, false));
    TConcreteSection* cut = first.GetConcreteSection();
    TDesignCodeScope scope(cut, static_cast<IConcreteCheckBeam*>(&first), nullptr);
    auto* checker = dynamic_cast<TXS_ConcreteDataEC2*>(scope.GetChecker());
    ASSERT_NE(checker, nullptr);
    concrete = checker->GetConcrete();
    ASSERT_NEAR(concrete->GetAllowableStress(0), -9.75e6, 1);
    ASSERT_NEAR(checker->GetReinforcement()->GetAllowableStress(), 255e6, 1);
    ASSERT_EQ(checker->GetReinforcement()->GetN(), 15);
    double sagging = 0, hogging = 0;
    ASSERT_EQ(cut->QueryChecker(&sagging, &hogging, -1), 1);
    const double hand = CrackedMoment(t.b, t.h - 0.038, 3 * area16, 0.036, 2 * area12, 9.75e6, 255e6);
    const double handHogging = CrackedMoment(t.b, t.h - 0.036, 2 * area12, 0.038, 3 * area16, 9.75e6, 255e6);
    EXPECT_NEAR(sagging, hand, 0.002 * hand) << "M_Rd sagging";
    EXPECT_NEAR(hogging, -handHogging, 0.002 * handHogging) << "M_Rd hogging";
  }

  // The governing record, local as the solver gives it.
  const double x = spans.size() == 1 ? 2.0 : 3.25;
  double out[6] = {7, 7, 7, 7, 7, 7};
  ASSERT_EQ(m_beams.back()->FindGoverningForcesAt(x, out), 0);
  // Moments the other way round come out of the search as the solver
  // gives them.
  const double solverSense = t.road == ERoad::St7Reversed ? -1.0 : 1.0;
  const double expected = (spans.size() == 1 ? 144e3 : -5.766e3) * solverSense;
  EXPECT_NEAR(t.sign * out[size_t(t.local - 5)], expected, 0.01 * std::fabs(expected))
      << "the governing vertical moment";
  EXPECT_NEAR(out[size_t(t.local == 6 ? 3 : 1)], 0, 1e-3) << "nothing across";

  // V_Rd,c from the bars in tension.
  const struct {
    const char* what;
    int beam;
    double x, d, asl;
  } shears[2] = {{"sagging in span", 0, 2.0, t.h - 0.038, 3 * area16},
                 {"hogging over the support", 1, 0.0, t.h - 0.036, 2 * area12}};
  for (size_t k = 0; k < spans.size(); ++k) {
    const auto& v = shears[k];
    SCOPED_TRACE(v.what);
    double resistance = 0;
    SShearSection measured;
    ShearAt(*m_beams[size_t(v.beam)], v.x, resistance, measured, concrete);
    if (HasFatalFailure())
      return;
    EXPECT_NEAR(measured.d, v.d, 1e-9);
    EXPECT_NEAR(measured.bw, t.b, 1e-9);
    const double hand = ConcreteShear(t.b, v.d, v.asl, concrete->GetFck(), concrete->GetGammaC());
    EXPECT_NEAR(resistance, hand, 1e-6 * hand) << "V_Rd,c";
  }
  EXPECT_TRUE(m_messages.entries.empty());
}

// Every turn on every road: the program's own filter, the outside
// solver's with its moments as TarqSolver gives them and the opposite way
// round (the same rectangle record, D along axis 2, through both).
std::vector<SPlaneCase> PlaneCasesOnEveryRoad()
{
  const SPlaneCase turns[] = {
      {"axis1down_one", 0, {-1, 0}, 0.3, 0.5, 6, -1, {6.0}},
      {"axis1down_two", 0, {-1, 0}, 0.3, 0.5, 6, -1, {6.0, 4.0}},
      {"axis2up_one", kPi / 2, {0, 1}, 0.5, 0.3, 8, 1, {6.0}},
      {"axis2up_two", kPi / 2, {0, 1}, 0.5, 0.3, 8, 1, {6.0, 4.0}},
      {"axis1up_one", kPi, {1, 0}, 0.3, 0.5, 6, 1, {6.0}},
      {"axis1up_two", kPi, {1, 0}, 0.3, 0.5, 6, 1, {6.0, 4.0}},
      {"axis2down_one", 3 * kPi / 2, {0, -1}, 0.5, 0.3, 8, -1, {6.0}},
      {"axis2down_two", 3 * kPi / 2, {0, -1}, 0.5, 0.3, 8, -1, {6.0, 4.0}},
  };
  return OnEveryRoad(turns);
}

INSTANTIATE_TEST_SUITE_P(Turns, SolvedBendingPlane, testing::ValuesIn(PlaneCasesOnEveryRoad()),
                         [](const testing::TestParamInfo<SPlaneCase>& info) { return info.param.what; });

namespace {

// A bar of 16 mm in each corner of a section h deep and b wide standing
// upright (section y up), 38 mm from the faces.
std::vector<SBarRow> CornerBars(double h, double b)
{
  const double y = h / 2 - 0.038, x = b / 2 - 0.038;
  return {{0x8001, {Bar(-x, -y, 16, 0x8001 << 16), Bar(x, -y, 16, 0x8001 << 16 | 1)}},
          {0x8000, {Bar(-x, y, 16, 0x8000 << 16), Bar(x, y, 16, 0x8000 << 16 | 1)}}};
}

// The rating of a local force record by the beam's checker at x: the
// largest of its stress ratios.
double RecordRating(TConcreteBeam& beam, double x, const double row[6])
{
  EXPECT_TRUE(beam.GetRodPositionsAt(x, true, false));
  TConcreteSection* section = beam.GetConcreteSection();
  TDesignCodeScope scope(section, static_cast<IConcreteCheckBeam*>(&beam), nullptr);
  TExtSectionData* checker = scope.GetChecker();
  double s1 = 0, s2 = 0, l1 = 1, l2 = 1;
  if (!checker || !checker->GetExtremeValues(row, &s1, &s2, &l1, &l2))
    return -1;
  return std::max(std::fabs(s1 / l1), std::fabs(s2 / l2));
}

} // namespace

// The library's rectangle D 0.5 x B 0.3 standing (turned a right angle),
// a bar of 16 mm in each corner. A record in the design plane (M2) is
// checked with the bars on the plane's line, as ever: by the cracked
// section above, b 0.3, d 0.462, 2 bars each side. A record across it (M1,
// the section 0.5 wide and 0.3 deep that way) bends the bars where they
// are: b 0.5, d 0.262, 2 bars each side, by hand 45 kN m is rated 45 /
// M_R.
TEST_F(SolvedGoverningForces, RecordAcrossThePlaneTakesTheBarsWhereTheyAre)
{
  SolveAndDesign({6.0}, CornerBars(0.5, 0.3));
  if (HasFatalFailure())
    return;
  TConcreteBeam& beam = *m_beams[0];
  ASSERT_EQ(beam.MapComponentToLocal(kVerticalMomentId, nullptr), 8);
  const double pair = 2 * kPi * 0.016 * 0.016 / 4;
  const struct {
    const char* what;
    int column;
    double resistance;
  } rows[] = {
      {"in the plane", 3, CrackedMoment(0.3, 0.462, pair, 0.038, pair, 9.75e6, 255e6)},
      {"across the plane", 1, CrackedMoment(0.5, 0.262, pair, 0.038, pair, 9.75e6, 255e6)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    double row[6] = {};
    row[r.column] = 45e3;
    const double rating = RecordRating(beam, 2.0, row);
    EXPECT_NEAR(rating, 45e3 / r.resistance, 0.002 * 45e3 / r.resistance);
  }
}

// What a beam's bending check takes for granted is written to the output
// once for the beam, when its resisting moments are first drawn: nothing
// for a rectangle at a quarter turn; for an L section (an angle 0.5 deep,
// 0.3 wide, legs 0.1 thick) what is solved: the angle free on its own
// outline, its bars on the plane's line for a moment in the plane alone.
// (The line said "checked restrained" before, which the angle never was:
// its neutral axis turns with its outline.)
TEST_F(SolvedGoverningForces, AssumptionsWrittenOnceForTheBeam)
{
  RegisterResistanceComponents();
  SolveAndDesign({6.0, 4.0}, CornerBars(0.5, 0.3));
  if (HasFatalFailure())
    return;
  CFemViewSetting view;
  view.BeamResultStyle.DiagramScale = 1.0;
  int count = 0;
  const auto lines = [&](TConcreteBeam& beam) {
    Platform::ScopedTraceRecorder trace;
    for (int i = 0; i < 2; ++i)
      ResistingMomentValues(TBeamValue::Get(24), beam, &count, view);
    return trace.sink.lines;
  };
  EXPECT_FALSE(m_beams[0]->IsRolledOffQuarterTurn());
  EXPECT_TRUE(lines(*m_beams[0]).empty());

  auto angle = std::make_unique<TSimplexLRegion>();
  ASSERT_EQ(angle->SetDimensions(0.5, 0.3, 0.1, 0.1, 0, 0), 1);
  const std::unique_ptr<TConcreteSection> section = CreateConcreteSection(std::move(angle));
  m_beams[1]->GetProperty()->SetSection(section.get());
  const std::vector<std::string> written = lines(*m_beams[1]);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_NE(written[0].find("sezione angolare verificata libera sul proprio contorno"), std::string::npos)
      << written[0];
}

// Loads in both planes: the rectangle with a bar of 16 mm in each corner,
// G 10 kN/m down and 5 kN/m sideways (along -Y), Q 15 kN/m down, one span
// of 6 m. At midspan 1.35 G + 1.5 Q bends it by 162 kN m about the
// horizontal (compressing the top) and 1.35 x 5 x 6^2 / 8 = 30.375 kN m
// about the vertical (compressing the +Y side): in the section's axes at
// the roll t (axis 2 along (0, cos t, sin t), axis 1 along (0, sin t,
// -cos t)) M1 = 30.375 sin t - 162 cos t and M2 = 30.375 cos t + 162 sin t.
// Rated with both moments by the fibre solve by hand (cracked, n 15, 9.75
// and 255 MPa): standing (0.5 deep) 4.2856, the plane's moment alone
// 3.7101; lying (0.3 deep) 6.9492, alone 6.6285; rolled 60, 45 and 30
// degrees 4.7704, 5.6638, 6.3950 (without the sideways load 5.3228,
// 6.0945, 6.6520). The bottom bars are in tension at every turn, the
// design depth the nearer local plane's.
namespace {

struct SBothPlanes {
  std::string what;
  double angle;
  double m1, m2; // kN m, in size
  double depth, rating;
  ERoad road = ERoad::Tarq;
};

void PrintTo(const SBothPlanes& r, std::ostream* os)
{
  *os << r.what;
}

class BothPlanes : public SolvedGoverningForces, public testing::WithParamInterface<SBothPlanes> {};

} // namespace

TEST_P(BothPlanes, RatedWithBothMoments)
{
  const SBothPlanes& r = GetParam();
  SolveAndDesign({6.0}, CornerBars(0.5, 0.3), {0.5, 0.3, r.angle, 5e3}, r.road);
  if (HasFatalFailure())
    return;
  TConcreteBeam& beam = *m_beams[0];
  EXPECT_NEAR(beam.GetPlaneDepth(), r.depth, 1e-12);
  double out[6] = {};
  ASSERT_EQ(beam.FindGoverningForcesAt(3.0, out), 0);
  EXPECT_NEAR(std::fabs(out[1]) / 1e3, r.m1, 1e-3) << "M1";
  EXPECT_NEAR(std::fabs(out[3]) / 1e3, r.m2, 1e-3) << "M2";
  EXPECT_NEAR(RecordRating(beam, 3.0, out), r.rating, 0.003 * r.rating);
  EXPECT_EQ(beam.GetBendingSign(), 1) << "bottom bars in tension";
}

std::vector<SBothPlanes> BothPlanesOnEveryRoad()
{
  const SBothPlanes turns[] = {
      {"lying", 0, 162, 30.375, 0.3, 6.9492},
      {"standing", kPi / 2, 30.375, 162, 0.5, 4.2856},
      {"lying_upside_down", kPi, 162, 30.375, 0.3, 6.9492},
      {"standing_upside_down", 3 * kPi / 2, 30.375, 162, 0.5, 4.2856},
      {"rolled_60", kPi / 3, 54.694, 155.484, 0.5, 4.7704},
      {"rolled_45", kPi / 4, 93.073, 136.030, 0.5, 5.6638},
      {"rolled_30", kPi / 6, 125.109, 107.306, 0.3, 6.3950},
  };
  return OnEveryRoad(turns);
}

INSTANTIATE_TEST_SUITE_P(Loads, BothPlanes, testing::ValuesIn(BothPlanesOnEveryRoad()),
                         [](const testing::TestParamInfo<SBothPlanes>& info) { return info.param.what; });

// The same loads on spans of 6 and 4 m, G (10 kN/m down, 5 sideways) on
// both, Q on the first. By the three-moment equation the middle support
// takes -(10 (6^3 + 4^3)) / 80 = -35 kN m under G down, -17.5 sideways, and
// -15 6^3 / 80 = -40.5 under Q; at 3 m on the first span, reactions 30 -
// 35 / 6 and 45 - 40.5 / 6 kN, G gives 27.5 kN m down and 13.75 sideways,
// Q 47.25. The envelope's hardest records: in span 1.35 27.5 + 1.5 47.25 =
// 108 kN m sagging with 1.35 13.75 = 18.5625 sideways; over the support
// -1.35 35 - 1.5 40.5 = -108 hogging with -1.35 17.5 = -23.625. Into the
// section axes at the roll t as above; rated with both moments by my own
// fibre solve (cracked, concrete in tension left out, bars n = 15 times
// where they are, 300 x 500 fibres, the compressed zone iterated to a fixed
// point; 9.75 and 255 MPa): in span lying 4.6143, standing 2.8209, rolled
// 60, 45, 30 degrees 3.2068, 3.7969, 4.2757; over the support 4.6693,
// 2.9324, 3.1300, 3.7346, 4.2394 (the corner bars alike, the moments of
// both signs rate alike). The bottom bars are in tension in span, the top
// ones over the support.
namespace {

struct SRecordHand {
  double m1, m2; // kN m, in size
  double rating;
};

struct STwoSpansBothPlanes {
  std::string what;
  double angle, depth;
  SRecordHand span, support;
  ERoad road = ERoad::Tarq;
};

void PrintTo(const STwoSpansBothPlanes& r, std::ostream* os)
{
  *os << r.what;
}

class TwoSpansBothPlanes : public SolvedGoverningForces,
                           public testing::WithParamInterface<STwoSpansBothPlanes> {};

} // namespace

TEST_P(TwoSpansBothPlanes, RatedWithBothMoments)
{
  const STwoSpansBothPlanes& r = GetParam();
  SolveAndDesign({6.0, 4.0}, CornerBars(0.5, 0.3), {0.5, 0.3, r.angle, 5e3}, r.road);
  if (HasFatalFailure())
    return;
  EXPECT_NEAR(m_beams[0]->GetPlaneDepth(), r.depth, 1e-12);
  const struct {
    const char* what;
    int beam;
    double x;
    const SRecordHand& hand;
    int bending;
  } places[] = {{"in span", 0, 3.0, r.span, 1}, {"over the support", 1, 0.0, r.support, -1}};
  for (const auto& p : places) {
    SCOPED_TRACE(p.what);
    TConcreteBeam& beam = *m_beams[size_t(p.beam)];
    double out[6] = {};
    ASSERT_EQ(beam.FindGoverningForcesAt(p.x, out), 0);
    EXPECT_NEAR(std::fabs(out[1]) / 1e3, p.hand.m1, 2e-3) << "M1";
    EXPECT_NEAR(std::fabs(out[3]) / 1e3, p.hand.m2, 2e-3) << "M2";
    EXPECT_NEAR(RecordRating(beam, p.x, out), p.hand.rating, 0.003 * p.hand.rating);
    EXPECT_EQ(beam.GetBendingSign(), p.bending) << "the bars in tension";
  }
}

std::vector<STwoSpansBothPlanes> TwoSpansOnEveryRoad()
{
  const SRecordHand lyingSpan{108, 18.5625, 4.6143}, lyingSupport{108, 23.625, 4.6693};
  const SRecordHand standingSpan{18.5625, 108, 2.8209}, standingSupport{23.625, 108, 2.9324};
  const STwoSpansBothPlanes turns[] = {
      {"lying", 0, 0.3, lyingSpan, lyingSupport},
      {"standing", kPi / 2, 0.5, standingSpan, standingSupport},
      {"lying_upside_down", kPi, 0.3, lyingSpan, lyingSupport},
      {"standing_upside_down", 3 * kPi / 2, 0.5, standingSpan, standingSupport},
      {"rolled_60", kPi / 3, 0.5, {37.924, 102.812, 3.2068}, {33.540, 105.343, 3.1300}},
      {"rolled_45", kPi / 4, 0.5, {63.242, 89.493, 3.7969}, {59.662, 93.073, 3.7346}},
      {"rolled_30", kPi / 6, 0.3, {84.249, 70.076, 4.2757}, {81.718, 74.460, 4.2394}},
  };
  return OnEveryRoad(turns);
}

INSTANTIATE_TEST_SUITE_P(Loads, TwoSpansBothPlanes, testing::ValuesIn(TwoSpansOnEveryRoad()),
                         [](const testing::TestParamInfo<STwoSpansBothPlanes>& info) {
                           return info.param.what;
                         });

// A flat rectangle, D 0.3 along the vertical and B 0.5 across: the beam
// bends about the section's weak axis although its plane lies along y.
TEST_F(SolvedGoverningForces, StrongAxisByDepthAgainstWidth)
{
  SolveAndDesign({6.0}, CornerBars(0.3, 0.5), {0.3, 0.5, kPi / 2});
  if (HasFatalFailure())
    return;
  TConcreteBeam& beam = *m_beams[0];
  const T2DPoint plane = beam.GetSectionPlane();
  EXPECT_NEAR(plane.y, 1.0, 1e-12);
  EXPECT_NEAR(beam.GetPlaneDepth(), 0.3, 1e-12);
  EXPECT_FALSE(beam.IsBendingAboutStrongAxis());
}

// The same rectangle with a bar of 16 mm in each corner, rolled off a
// quarter turn: the vertical load bends it about both local axes at once.
// Rated by a fibre solve by hand (cracked concrete, n 15, 9.75 and 255 MPa,
// 150 x 250 fibres, Newton on the strain plane), a sagging moment M rolled
// so that M cos(t) bends the 0.5 side and M sin(t) the 0.3 side is rated
// per kN m: 0.032856 at t = 30 degrees (axis 2 turned 30 degrees off the
// vertical), 0.037620 at 45 and 0.041060 at 60 (in the plane of either
// axis alone at 45: 0.016193 and 0.028930; both moments together rate
// more than either plane alone). The governing record at midspan carries
// both local moments and is rated with both.
namespace {

struct SRoll {
  std::string what;
  double angle, perKiloNewtonMetre;
  // The share of the vertical moment in the design plane: the cosine of
  // the nearer local plane's turn off the vertical; the section's depth in
  // that plane.
  double inPlane, depth;
  // The face the design plane puts on top, in section coordinates.
  T2DPoint up;
  ERoad road = ERoad::Tarq;
};

void PrintTo(const SRoll& r, std::ostream* os)
{
  *os << r.what;
}

class RolledSection : public SolvedGoverningForces, public testing::WithParamInterface<SRoll> {};

} // namespace

TEST_P(RolledSection, RatedWithBothMoments)
{
  const SRoll& r = GetParam();
  SolveAndDesign({6.0}, CornerBars(0.5, 0.3), {0.5, 0.3, r.angle}, r.road);
  if (HasFatalFailure())
    return;
  TConcreteBeam& beam = *m_beams[0];
  double out[6] = {};
  ASSERT_EQ(beam.FindGoverningForcesAt(3.0, out), 0);
  const double moment = std::hypot(out[1], out[3]);
  EXPECT_NEAR(moment, 162e3, 1e-4 * 162e3) << "36 kN/m 6^2 / 8";
  EXPECT_GT(std::fabs(out[1]), 0.4 * moment) << "M1";
  EXPECT_GT(std::fabs(out[3]), 0.4 * moment) << "M2";
  const double hand = r.perKiloNewtonMetre * moment / 1e3;
  EXPECT_NEAR(RecordRating(beam, 3.0, out), hand, 0.003 * hand);
}

// "Mom.Res." of a rolled section: the sagging resistance drawn at midspan
// is the moment of the design plane the section bears while the moment
// across the plane rises with it in the record's proportion, the record's
// in-plane moment over its rating: cos 30 / 0.032856 = 26.36 kN m, cos 45
// / 0.037620 = 18.80 and cos 30 / 0.041060 = 21.09 (the design plane alone
// at 45 degrees: 1 / 0.016193 = 61.76). "Momento Vert." against it reads
// the rating with both moments, not the plane's own; the diagram has
// stations along the span where the forces change.
TEST_P(RolledSection, ResistanceDrawnWithBothMoments)
{
  const SRoll& r = GetParam();
  RegisterResistanceComponents();
  SolveAndDesign({6.0}, CornerBars(0.5, 0.3), {0.5, 0.3, r.angle}, r.road);
  if (HasFatalFailure())
    return;
  TConcreteBeam& beam = *m_beams[0];
  EXPECT_TRUE(beam.IsRolledOffQuarterTurn());
  CFemViewSetting view;
  view.BeamResultStyle.DiagramScale = 1.0;
  int count = 0;
  {
    // The output says so, once for the beam however often it is drawn.
    Platform::ScopedTraceRecorder trace;
    for (int i = 0; i < 2; ++i)
      ASSERT_NE(ResistingMomentValues(TBeamValue::Get(24), beam, &count, view), 0);
    ASSERT_EQ(trace.sink.lines.size(), 1u);
    EXPECT_NE(trace.sink.lines[0].find("entrambi i momenti"), std::string::npos) << trace.sink.lines[0];
  }
  const auto& b = GetResultBuffers();
  const double unit = GetDisplayUnitFactor(uqMoment), length = GetDisplayUnitFactor(uqLength);
  int mid = -1;
  for (int i = 0; i < count; ++i)
    if (std::fabs(b.stations[i] - 3.0 * length) < 1e-9 * length)
      mid = i;
  ASSERT_GE(mid, 0) << "a station at midspan";
  const double hand = r.inPlane / r.perKiloNewtonMetre * 1e3;
  EXPECT_NEAR(b.upper[mid] / unit, hand, 0.003 * hand);
  double out[6] = {};
  ASSERT_EQ(beam.FindGoverningForcesAt(3.0, out), 0);
  int sign = 1;
  const int local = beam.MapComponentToLocal(kVerticalMomentId, &sign);
  const double inPlane = std::fabs(out[local - 5]);
  EXPECT_NEAR(inPlane / (b.upper[mid] / unit), RecordRating(beam, 3.0, out), 0.003 * inPlane / hand);
}

// Two spans of 6 and 4 m: over the inner support the hogging by the three
// moments, G 10 kN/m on both spans (10 (6^3 + 4^3) / (8 x 10) = 35 kN m)
// and Q 15 kN/m on the first (15 x 6^3 / 80 = 40.5), under 1.35 G + 1.5 Q
// 108 kN m, rolled as the sagging is; with the four corner bars alike the
// section rates it as the same sagging moment: 108 times the rating per
// kN m (3.549, 4.063, 4.435). The section laid out there has its top bars
// in tension, at midspan its bottom ones; the design depth is the nearer
// local plane's.
TEST_P(RolledSection, TwoSpansHoggingOverTheSupport)
{
  const SRoll& r = GetParam();
  SolveAndDesign({6.0, 4.0}, CornerBars(0.5, 0.3), {0.5, 0.3, r.angle}, r.road);
  if (HasFatalFailure())
    return;
  TConcreteBeam& beam = *m_beams[0];
  EXPECT_NEAR(beam.GetPlaneDepth(), r.depth, 1e-12);
  double out[6] = {};
  ASSERT_EQ(beam.FindGoverningForcesAt(6.0, out), 0);
  EXPECT_NEAR(std::hypot(out[1], out[3]), 108e3, 1e-4 * 108e3);
  const double hand = r.perKiloNewtonMetre * 108;
  EXPECT_NEAR(RecordRating(beam, 6.0, out), hand, 0.003 * hand);
  EXPECT_EQ(beam.GetBendingSign(), -1) << "top bars in tension over the support";
  ASSERT_TRUE(beam.GetRodPositionsAt(3.0, true, false));
  EXPECT_EQ(beam.GetBendingSign(), 1) << "bottom bars in tension in the span";
}

// V_Rd,c of a rolled section: EN 1992-1-1 6.2.2, (6.2.a) and (6.2.b)
// without axial force, V = max(0.18 / gamma_c k (100 rho fck)^(1/3), 0.035
// k^1.5 fck^0.5) bw d, k = 1 + sqrt(200 / d[mm]), rho = A_sl / (bw d); fck
// 0.83 x 30 = 24.9 MPa, gamma_c 1.6; in the design plane (the nearer
// local plane), 3 bars of 16 mm below and 2 of 12 mm above it, 38 and 36
// mm from the faces. Spans of 6 and 4 m: sagging at 2 m on the first
// (the bars below in tension, d = h - 0.038, A_sl 603.2 mm2), hogging over
// the middle support (the bars above, d = h - 0.036, A_sl 226.2 mm2).
// Plane 0.5 deep, bw 0.3: k 1.658, rho 0.00435, 0.439 MPa, V 57.21 kN;
// hogging k 1.657, rho 0.00162, the minimum 0.3724 MPa governs, 51.83 kN.
// Plane 0.3 deep, bw 0.5: k 1.874 and 1.870, 62.27 and 58.97 kN.
TEST_P(RolledSection, ConcreteShearInTheDesignPlane)
{
  const SRoll& r = GetParam();
  const double width = 0.8 - r.depth;
  SolveAndDesign({6.0, 4.0}, UnequalBars(r.up, r.depth, width), {0.5, 0.3, r.angle}, r.road);
  if (HasFatalFailure())
    return;
  const T2DPoint plane = m_beams[0]->GetSectionPlane();
  EXPECT_NEAR(plane.x, r.up.x, 1e-12);
  EXPECT_NEAR(plane.y, r.up.y, 1e-12);
  const bool deep = r.depth > 0.4;
  const double area12 = kPi * 0.012 * 0.012 / 4, area16 = kPi * 0.016 * 0.016 / 4;
  const struct {
    const char* what;
    int beam;
    double x, d, asl, resistance;
  } places[] = {{"sagging in span", 0, 2.0, r.depth - 0.038, 3 * area16, deep ? 57.21e3 : 62.27e3},
                {"hogging over the support", 1, 0.0, r.depth - 0.036, 2 * area12, deep ? 51.83e3 : 58.97e3}};
  for (const auto& p : places) {
    SCOPED_TRACE(p.what);
    double resistance = 0;
    SShearSection measured;
    ShearAt(*m_beams[size_t(p.beam)], p.x, resistance, measured);
    if (HasFatalFailure())
      return;
    EXPECT_NEAR(measured.d, p.d, 1e-9);
    EXPECT_NEAR(measured.bw, width, 1e-9);
    EXPECT_NEAR(measured.asl, p.asl, 1e-12);
    EXPECT_NEAR(resistance, p.resistance, 0.01e3) << "V_Rd,c";
  }
}

// Every roll through both filters, the outside one with its moments either
// way round.
std::vector<SRoll> RollsOnEveryRoad()
{
  const double cos30 = std::sqrt(3.0) / 2, cos45 = std::sqrt(0.5);
  const SRoll rolls[] = {{"axis2_30_off", kPi / 2 - kPi / 6, 0.032856, cos30, 0.5, {0, 1}},
                         {"axis2_45_off", kPi / 4, 0.037620, cos45, 0.5, {0, 1}},
                         {"axis2_60_off", kPi / 6, 0.041060, cos30, 0.3, {-1, 0}}};
  return OnEveryRoad(rolls);
}

INSTANTIATE_TEST_SUITE_P(Rolls, RolledSection, testing::ValuesIn(RollsOnEveryRoad()),
                         [](const testing::TestParamInfo<SRoll>& info) { return info.param.what; });
