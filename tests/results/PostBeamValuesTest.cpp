// The post-processed vertical moments on concrete beams whose moments and
// shears are closed forms, kN and m, one load case.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "femodel/FemViewSetting.h"
#include "results/DesignComponents.h"
#include "femodel/CombiManager.h"
#include "femodel/ModelFem.h"
#include "results/PostBeamValues.h"
#include "results/ResultTables.h"
#include "tests/results/ResultFixture.h"

namespace {

const double kPi = 3.0 * std::acos(0.5); // the program's pi, to the last bit
constexpr int kM2 = 8;

struct InnerSupport {
  double position, before, after;
};

// A concrete beam that answers "Momento M2" and "Taglio V2" from closed forms:
// with its axes unturned the vertical plane bends about local axis 2.
class ClosedFormBeam : public IConcreteBeam {
public:
  ClosedFormBeam(double length, std::function<double(double)> moment, std::function<double(double)> shear)
      : length(length), moment(std::move(moment)), shear(std::move(shear))
  {
  }

  IConcreteBeam* GetLinkedMember() override { return member; }
  double GetLength() const override { return length; }
  double GetEndWidth(int end) const override { return widths[end]; }
  double GetEndPercentage(int end) const override { return percentages[end]; }
  double GetRotationAngle() const override { return rotation; }
  double GetReductionAngle() const override { return alpha; }
  double GetSectionHeight(double) const override { return height; }
  double GetCover() const override { return cover; }
  int AcceptsRedistribution() override { return accepts; }
  bool HasSuperBeam() const override { return !inner.empty() || chained; }
  int GetInnerSupportCount() const override { return int(inner.size()); }
  bool GetInnerSupport(int k, double* position, double* before, double* after) const override
  {
    *position = inner[k].position;
    *before = inner[k].before;
    *after = inner[k].after;
    return true;
  }
  double GetChainAbscissa(double x, const IConcreteBeam* beam) const override
  {
    return x + static_cast<const ClosedFormBeam*>(beam)->chainStart;
  }
  IConcreteBeam* GetAdjacentBeam(int, int*) override { return nullptr; }
  int GetComponentAt(int component, double x, double* upper, double* lower) override
  {
    *upper = *lower = component == kM2 ? moment(x) : shear(x);
    // Under an envelope the minimum lies below the maximum.
    *lower -= envelopeGap;
    return 1;
  }
  // Scans a fine grid that holds every extreme of these closed forms.
  int GetComponentExtremes(int component, int which, double* value, double* position) override
  {
    const int steps = 12000;
    for (int i = 0; i <= steps; ++i) {
      const double x = length * i / steps;
      double v, unused;
      GetComponentAt(component, x, &v, &unused);
      if (i == 0 || (which == 1 ? v > *value : v < *value)) {
        *value = v;
        *position = x;
      }
    }
    return 1;
  }

  double length;
  std::function<double(double)> moment, shear;
  double widths[2] = {0.0, 0.0};
  double percentages[2] = {0.0, 0.0};
  double rotation = 0.0;
  double alpha = kPi / 2.0, height = 0.5, cover = 0.04; // d = 0.46
  int accepts = 1;
  std::vector<InnerSupport> inner;
  bool chained = false;
  double chainStart = 0.0;
  double envelopeGap = 0.0;
  IConcreteBeam* member = nullptr;
};

// Uniform 10 kN/m over a span of 6 m: fixed-fixed and simply supported.
ClosedFormBeam FixedFixed()
{
  return ClosedFormBeam(
      6.0, [](double x) { return 30.0 * x - 5.0 * x * x - 30.0; }, [](double x) { return 30.0 - 10.0 * x; });
}

ClosedFormBeam SimplySupported(double length)
{
  const double q = 10.0;
  return ClosedFormBeam(
      length, [=](double x) { return q * x * (length - x) / 2.0; },
      [=](double x) { return q * (length / 2.0 - x); });
}

// Two pinned spans of 6 m, 10 kN/m: end reactions 3qL/8.
ClosedFormBeam TwoSpans()
{
  auto m = [](double x) {
    const double s = x <= 6.0 ? x : 12.0 - x;
    return 22.5 * s - 5.0 * s * s;
  };
  auto v = [](double x) { return x <= 6.0 ? 22.5 - 10.0 * x : -(22.5 - 10.0 * (12.0 - x)); };
  return ClosedFormBeam(12.0, m, v);
}

class PostBeam : public ::testing::Test {
protected:
  void SetUp() override { RegisterResultComponents(); }
  void TearDown() override { FreeResultComponents(); }

  struct Point {
    double x, upper, lower;
  };
  static void ExpectValues(TPostBeamValue* c, const std::vector<Point>& points, double tolerance)
  {
    for (const auto& p : points) {
      double upper = 1e9, lower = 1e9;
      ASSERT_EQ(c->GetValuesAt(p.x, &upper, &lower, 1), 1) << p.x;
      EXPECT_NEAR(upper, p.upper, tolerance) << "x = " << p.x;
      EXPECT_NEAR(lower, p.lower, tolerance) << "x = " << p.x;
    }
  }
};

TEST_F(PostBeam, EndSupportsRoundTheHoggingPeakOfAFixedBeam)
{
  ClosedFormBeam beam = FixedFixed();
  beam.widths[0] = beam.widths[1] = 0.3;
  TBeamValue_BMV* c = TBeamValue_BMV::Instance();
  ASSERT_EQ(c->SetBeam(&beam), 1);
  // Upper keeps the plain moment; the lower follows the parabola
  // 50t^2 - 30t - 21.45 over the 0.3 m support, t from the face.
  ExpectValues(c,
               {{0.0, -30.0, -25.95},
                {0.1, -27.05, -25.45},
                {0.15, -25.6125, -24.825},
                {0.2, -24.2, -23.95},
                {0.3, -21.45, -21.45},
                {1.0, -5.0, -5.0},
                {3.0, 15.0, 15.0},
                {5.7, -21.45, -21.45},
                {5.8, -24.2, -23.95},
                {5.85, -25.6125, -24.825},
                {5.9, -27.05, -25.45},
                {6.0, -30.0, -25.95}},
               1e-9);
  double value = 0.0, position = -1.0;
  ASSERT_EQ(c->GetExtreme(0, &value, &position, 0), 1);
  EXPECT_NEAR(value, -25.95, 1e-9);
  EXPECT_EQ(position, 0.0);
  ASSERT_EQ(c->GetExtreme(1, &value, &position, 0), 1);
  EXPECT_NEAR(value, 15.0, 1e-9);

  // Without support widths nothing is rounded.
  beam.widths[0] = beam.widths[1] = 0.0;
  ExpectValues(c, {{0.0, -30.0, -30.0}, {0.1, -27.05, -27.05}}, 1e-9);
}

TEST_F(PostBeam, AnInnerSupportOfAMemberRoundsBothSides)
{
  ClosedFormBeam member = TwoSpans();
  member.inner = {{6.0, 0.2, 0.2}};
  TBeamValue_BMV* c = TBeamValue_BMV::Instance();
  ASSERT_EQ(c->SetBeam(&member), 1);
  // Faces at 5.8 and 6.2 carry -37.7, shears 37.5 each side: q = 187.5.
  ExpectValues(c,
               {{6.0, -45.0, -41.45},
                {5.9, -41.3, -40.5125},
                {6.1, -41.3, -40.5125},
                {5.8, -37.7, -37.7},
                {6.2, -37.7, -37.7},
                {3.0, 22.5, 22.5}},
               1e-6); // the shears are read 2^-23 m off the support

  // The second span as a beam of its own, standing for the member: read
  // at its chain abscissa.
  ClosedFormBeam second = SimplySupported(6.0);
  second.member = &member;
  second.chainStart = 6.0;
  member.chained = true;
  ASSERT_EQ(c->SetBeam(&second), 1);
  ExpectValues(c, {{0.0, -45.0, -41.45}, {0.1, -41.3, -40.5125}}, 1e-6);
}

TEST_F(PostBeam, RoundingLeavesASaggingFaceAndAMissingSupportAlone)
{
  // A simple beam on 0.3 m supports: the face moments are positive.
  ClosedFormBeam beam = SimplySupported(6.0);
  beam.widths[0] = beam.widths[1] = 0.3;
  TBeamValue_BMV* c = TBeamValue_BMV::Instance();
  c->SetBeam(&beam);
  for (double x : {0.0, 0.1, 5.9, 6.0})
    EXPECT_EQ(c->GetSupportRounding(x), 0.0) << x;
  // Inner records of zero width are skipped.
  ClosedFormBeam member = TwoSpans();
  member.inner = {{6.0, 0.0, 0.0}};
  c->SetBeam(&member);
  EXPECT_EQ(c->GetSupportRounding(6.0), 0.0);
}

// Face moments from the lower (minimum) curve; the shears next to a
// support from the upper curve after it and the lower one before it.
TEST_F(PostBeam, SupportDataTakeTheMinimumMomentsOfAnEnvelope)
{
  ClosedFormBeam beam = TwoSpans();
  beam.widths[0] = beam.widths[1] = 0.3;
  beam.envelopeGap = 10.0;
  TBeamValue_BMV* c = TBeamValue_BMV::Instance();
  ASSERT_EQ(c->SetBeam(&beam), 1);
  const double e = 1.1920928955078125e-07;
  const struct {
    const char* what;
    std::function<int(SSupportData*)> collect;
    SSupportData expected;
  } cases[] = {
      {"start",
       [&](SSupportData* d) { return c->GetEndSupportData(0, 0.1, d); },
       {beam.moment(0.1) - 10, {0, 0, -1}, {beam.moment(0.3) - 10, beam.shear(0.0), 0.3}}},
      {"end",
       [&](SSupportData* d) { return c->GetEndSupportData(1, 11.9, d); },
       {beam.moment(11.9) - 10, {beam.moment(11.7) - 10, beam.shear(12.0) - 10, 0.3}, {0, 0, -1}}},
      {"inner",
       [&](SSupportData* d) { return c->GetInnerSupportData(6.0, 5.8, 6.2, 6.1, d); },
       {beam.moment(6.1) - 10,
        {beam.moment(5.8) - 10, beam.shear(6.0 - e) - 10, 0.2},
        {beam.moment(6.2) - 10, beam.shear(6.0 + e), 0.2}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    SSupportData d;
    ASSERT_EQ(k.collect(&d), 1);
    EXPECT_NEAR(d.atX, k.expected.atX, 1e-9);
    for (const auto& [got, want] :
         {std::pair{d.before, k.expected.before}, std::pair{d.after, k.expected.after}}) {
      EXPECT_NEAR(got.moment, want.moment, 1e-9);
      EXPECT_NEAR(got.shear, want.shear, 1e-9);
      EXPECT_NEAR(got.width, want.width, 1e-12);
    }
  }
}

TEST_F(PostBeam, RedistributionMovesTheEndMomentsByTheirPercentages)
{
  ClosedFormBeam beam = FixedFixed();
  beam.percentages[0] = beam.percentages[1] = 20.0;
  TBeamValue_BMRid* c = TBeamValue_BMRid::Instance();
  ASSERT_EQ(c->SetBeam(&beam), 1);
  EXPECT_EQ(c->RedistributionFlag(), 1);
  const double points[][2] = {{0.0, -24.0}, {3.0, 21.0}, {1.0, 1.0}, {6.0, -24.0}};
  for (const auto& p : points) {
    double upper, lower;
    ASSERT_EQ(c->GetRedistributedValuesAt(p[0], &upper, &lower, 0), 1);
    EXPECT_NEAR(upper, p[1], 1e-9) << p[0];
    EXPECT_NEAR(lower, p[1], 1e-9) << p[0];
  }
  double value, position;
  ASSERT_EQ(c->GetExtreme(1, &value, &position, 0), 1);
  EXPECT_NEAR(value, 21.0, 1e-9);
  EXPECT_NEAR(position, 3.0, 1e-9);
  ASSERT_EQ(c->GetExtreme(0, &value, &position, 0), 1);
  EXPECT_NEAR(value, -24.0, 1e-9);
  EXPECT_EQ(position, 0.0);
}

// The redistributed end moments that move the extreme are taken from the
// upper curve for a beam turned over (3π/4 to 7π/4) or outside envelopes,
// else from the lower one. Fixed ends of 20 % and 60 %, the minimum 30
// below the maximum: the shift is -2 from the upper curve, -4 from the
// lower one, which takes the span's peak at 3 back past the start.
TEST_F(PostBeam, RedistributionUnderAnEnvelopeTakesTheCurveOfTheBeamsSide)
{
  TModelFem model;
  model.Init("m");
  TCombiManager* cases = model.GetLoadCaseManager(1);
  cases->AddLoadCase("A");
  cases->AddEnvelope("E");
  const struct {
    double rotation;
    bool envelope;
    double position;
  } table[] = {
      {0.0, true, 0.0},
      {-0.1, true, 0.0},
      {kPi, true, 3.0},
      {0.0, false, 3.0},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(c.rotation);
    cases->SetCurrentFlatIndex(c.envelope ? 1 : 0);
    ClosedFormBeam beam = FixedFixed();
    beam.percentages[0] = 20.0;
    beam.percentages[1] = 60.0;
    beam.envelopeGap = 30.0;
    beam.rotation = c.rotation;
    TBeamValue_BMRid* r = TBeamValue_BMRid::Instance();
    ASSERT_EQ(r->SetBeam(&beam), 1);
    double value = 0, position = -1;
    ASSERT_EQ(r->GetExtreme(1, &value, &position, 0), 1);
    EXPECT_NEAR(position, c.position, 1e-9);
  }
  SetCurrentModelFem(nullptr);
}

TEST_F(PostBeam, ARecordThatDeclinesShowsThePlainVerticalMoment)
{
  ClosedFormBeam beam = FixedFixed();
  beam.percentages[0] = beam.percentages[1] = 20.0;
  beam.accepts = 0;
  TBeamValue_BMRid* c = TBeamValue_BMRid::Instance();
  ASSERT_EQ(c->SetBeam(&beam), 1);
  EXPECT_EQ(c->RedistributionFlag(), 0);
  ExpectValues(c, {{0.0, -30.0, -30.0}, {1.0, -5.0, -5.0}, {3.0, 15.0, 15.0}}, 1e-12);
  double value, position;
  c->GetExtreme(0, &value, &position, 0);
  EXPECT_EQ(value, -30.0);
  double shift = -1.0, length = -1.0;
  EXPECT_EQ(c->IsShiftApplicable(&beam, &shift, &length), 1);
}

TEST_F(PostBeam, ShiftLengthFollowsTheStirrupInclination)
{
  struct Case {
    double alpha, shift;
  };
  // d = 0.46: 0.9 d (1 - cot alpha), never below 0.2 d.
  const Case cases[] = {{kPi / 2.0, 0.414}, {kPi / 3.0, 0.174977}, {kPi / 4.0, 0.092}, {0.0, 0.092}};
  ClosedFormBeam beam = SimplySupported(6.0);
  TBeamValue_BMRid* c = TBeamValue_BMRid::Instance();
  for (const auto& k : cases) {
    beam.alpha = k.alpha;
    c->SetBeam(&beam);
    double shift = 0.0;
    ASSERT_EQ(c->GetShiftLength(&shift), 1);
    EXPECT_NEAR(shift, k.shift, 1e-6) << k.alpha;
  }
}

TEST_F(PostBeam, ShiftedDiagramHoldsTheLargestMomentWithinTheShift)
{
  ClosedFormBeam beam = SimplySupported(6.0);
  TBeamValue_BMRid* c = TBeamValue_BMRid::Instance();
  ASSERT_EQ(c->SetBeam(&beam), 1);
  // a_l = 0.414: M(0.414), M(1.414), the peak 45 within the window,
  // M(5.086); the lower curve stays 0 where the moment sags.
  ExpectValues(c, {{0.0, 11.563, 0.0}, {1.0, 32.423, 0.0}, {2.8, 45.0, 0.0}, {5.5, 23.243, 0.0}}, 5e-4);
  double shift = 0.0, length = 0.0;
  EXPECT_EQ(c->IsShiftApplicable(&beam, &shift, &length), 1);
  EXPECT_NEAR(shift, 0.414, 1e-9);
  EXPECT_EQ(length, 6.0);

  // Twice the shift is longer than a 0.8 m member: no shifted diagram.
  ClosedFormBeam stub = SimplySupported(0.8);
  c->SetBeam(&stub);
  double upper = 1.0, lower = 1.0;
  EXPECT_EQ(c->GetShiftedValuesAt(0.4, &upper, &lower), 0);
  EXPECT_EQ(upper, 0.0);
  EXPECT_EQ(lower, 0.0);
  c->SetBeam(&beam);
  EXPECT_EQ(c->IsShiftApplicable(&stub, &shift, &length), 0);
  EXPECT_NEAR(shift, 0.414, 1e-9);
  EXPECT_EQ(length, 0.8);
  // The beam bound before is bound again.
  ExpectValues(c, {{2.8, 45.0, 0.0}}, 1e-9);
}

TEST_F(PostBeam, NothingBoundAnswersNothing)
{
  for (TPostBeamValue* c : {static_cast<TPostBeamValue*>(TBeamValue_BMRid::Instance()),
                            static_cast<TPostBeamValue*>(TBeamValue_BMV::Instance())}) {
    double upper = 7.0, lower = 7.0, value = 7.0, position = 7.0;
    EXPECT_EQ(c->SetBeam(nullptr), 0);
    EXPECT_EQ(c->GetValuesAt(1.0, &upper, &lower, 1), 0);
    EXPECT_EQ(c->GetExtreme(1, &value, &position, 0), 0);
    EXPECT_EQ(value, 7.0);
  }
}

// The drawing reaches the concrete beam behind a model beam through the
// resolver; the model's filter gives the stations (nine at L/8).
IConcreteBeam* g_drawn = nullptr;
IConcreteBeam* DrawnBeam(TBeam&)
{
  return g_drawn;
}

class PostBeamDrawing : public ResultModel {
protected:
  void SetUp() override
  {
    ResultModel::SetUp();
    SetConcreteBeamResolver(DrawnBeam);
    view.BeamResultStyle.DiagramScale = 1.0;
    view.BeamResultStyle.BeamDisplayMode = 0;
  }
  void TearDown() override
  {
    SetConcreteBeamResolver(nullptr);
    g_drawn = nullptr;
    ResultModel::TearDown();
  }
  // The station list and the two curves of the last drawing.
  static std::vector<double> Stations(int count)
  {
    const auto& b = GetResultBuffers();
    return std::vector<double>(b.stations, b.stations + count);
  }
  CFemViewSetting view;
};

// The same beam read with its local axes upright and upside down (a half
// turn: the solver's "Momento M2" and "Taglio V2" of the opposite sign).
ClosedFormBeam Turned(ClosedFormBeam beam, bool upsideDown)
{
  if (upsideDown) {
    beam.rotation = kPi;
    beam.moment = [m = beam.moment](double x) { return -m(x); };
    beam.shear = [v = beam.shear](double x) { return -v(x); };
  }
  return beam;
}

// Drawn as "Momento Vert." is, sagging positive in the beam's design plane,
// whichever way its axes are turned: the hogging ends of the fixed beam
// (-30) rounded over supports 0.3 wide to -25.95 at the ends and -21.45 at
// the faces, the sagging 15 at midspan.
TEST_F(PostBeamDrawing, RoundedDiagramAddsTheSupportFacesAndItsRange)
{
  for (const bool upsideDown : {false, true}) {
    SCOPED_TRACE(upsideDown ? "upside down" : "upright");
    ClosedFormBeam concrete = Turned(FixedFixed(), upsideDown);
    concrete.widths[0] = concrete.widths[1] = 0.3;
    g_drawn = &concrete;
    TBeam* beam = AddBeam(6.0);
    int count = 0;
    const int flags = TBeamValue::Get(kRoundedMomentId)->Evaluate(*beam, &count, view);
    EXPECT_EQ(flags, rfDiagram | rfPlain | cfSectionPlane | rfBothCurves);
    ASSERT_EQ(count, 11);
    EXPECT_EQ(Stations(count),
              (std::vector<double>{0.0, 0.3, 0.75, 1.5, 2.25, 3.0, 3.75, 4.5, 5.25, 5.7, 6.0}));
    const auto& b = GetResultBuffers();
    EXPECT_NEAR(b.upper[0], -30.0, 1e-9);
    EXPECT_NEAR(b.lower[0], -25.95, 1e-9);
    EXPECT_NEAR(b.lower[1], -21.45, 1e-9);
    EXPECT_NEAR(b.lower[5], 15.0, 1e-9);
    EXPECT_NEAR(b.lower[10], -25.95, 1e-9);

    double max = -1e9, min = 1e9;
    ASSERT_EQ(TBeamValue::Get(kRoundedMomentId)->GetElementExtremes(*beam, &max, &min), 1);
    EXPECT_NEAR(max, 15.0, 1e-9);
    EXPECT_NEAR(min, -25.95, 1e-9);
  }

  // A beam with no concrete beam behind it draws nothing.
  TBeam* beam = AddBeam(6.0);
  int count = 0;
  double max = -1e9, min = 1e9;
  g_drawn = nullptr;
  EXPECT_EQ(TBeamValue::Get(kRoundedMomentId)->Evaluate(*beam, &count, view), 0);
  EXPECT_EQ(TBeamValue::Get(kRoundedMomentId)->GetElementExtremes(*beam, &max, &min), 0);
}

TEST_F(PostBeamDrawing, ShiftedDiagramAddsTheShiftAroundEndsAndExtremes)
{
  TBeam* beam = AddBeam(6.0);
  for (const bool upsideDown : {false, true}) {
    SCOPED_TRACE(upsideDown ? "upside down" : "upright");
    ClosedFormBeam concrete = Turned(SimplySupported(6.0), upsideDown);
    g_drawn = &concrete;
    int count = 0;
    EXPECT_EQ(TBeamValue::Get(kReducedMomentId)->Evaluate(*beam, &count, view),
              rfDiagram | rfPlain | cfSectionPlane | rfBothCurves);
    // Nine stations, a_l = 0.414 in from each end and either side of the
    // peak at 3, and after the smallest moment at 0.
    const std::vector<double> expected = {0.0, 0.414, 0.414, 0.75, 1.5,  2.25,  2.586,
                                          3.0, 3.414, 3.75,  4.5,  5.25, 5.586, 6.0};
    ASSERT_EQ(count, int(expected.size()));
    const std::vector<double> stations = Stations(count);
    for (int i = 0; i < count; ++i)
      EXPECT_NEAR(stations[i], expected[i], 1e-12) << i;
    // Sagging positive.
    const auto& b = GetResultBuffers();
    EXPECT_NEAR(b.upper[0], 11.563, 5e-4);
    EXPECT_NEAR(b.upper[7], 45.0, 1e-9);
    EXPECT_NEAR(b.upper[13], 11.563, 5e-4);
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(b.lower[i], 0.0) << i;
    double max = -1e9, min = 1e9;
    ASSERT_EQ(TBeamValue::Get(kReducedMomentId)->GetElementExtremes(*beam, &max, &min), 1);
    EXPECT_NEAR(max, 45.0, 1e-9);
  }

  // Declined by the record: the plain vertical moment, as "Momento Vert."
  // draws it (the filter's "Momento M2", column 3 of beam 0: 4 x at x).
  ClosedFormBeam concrete = SimplySupported(6.0);
  concrete.accepts = 0;
  g_drawn = &concrete;
  int count = 0;
  const int flags = TBeamValue::Get(kReducedMomentId)->Evaluate(*beam, &count, view);
  EXPECT_EQ(flags, rfDiagram | rfPlain | cfSectionPlane);
  ASSERT_EQ(count, 9);
  EXPECT_DOUBLE_EQ(GetResultBuffers().upper[8], 4.0 * 6.0);
}

TEST(DesignComponents, TurnToTheBeamsOwnAxes)
{
  struct Case {
    double angle;
    int component, local, sign;
  };
  enum { V1 = 5, M1 = 6, V2 = 7, M2 = 8 };
  const Case cases[] = {
      // Unturned: the vertical plane bends about axis 2.
      {0.0, kVerticalMomentId, M2, 1},
      {0.0, kHorizontalMomentId, M1, 1},
      {0.0, kVerticalShearId, V2, 1},
      {0.0, kHorizontalShearId, V1, 1},
      {0.0, kReducedMomentId, M2, 1},
      {0.0, kRoundedMomentId, M2, 1},
      // A quarter turn swaps the axes.
      {kPi / 2.0, kVerticalMomentId, M1, 1},
      {kPi / 2.0, kHorizontalMomentId, M2, 1},
      {kPi / 2.0, kVerticalShearId, V1, 1},
      {kPi / 2.0, kHorizontalShearId, V2, 1},
      // Upside down from 3pi/4 up to 7pi/4; negative angles count from 2pi.
      {kPi, kVerticalMomentId, M2, -1},
      {-kPi / 2.0, kVerticalMomentId, M1, -1},
      {-kPi / 6.0, kVerticalMomentId, M2, 1},
      {-kPi / 3.0, kVerticalMomentId, M1, -1},
      // Other components are their own.
      {kPi, 9, 9, 1},
      {0.0, 24, 24, 1},
  };
  for (const auto& k : cases) {
    int sign = 0;
    EXPECT_EQ(MapDesignComponent(k.component, k.angle, &sign), k.local) << k.angle << " " << k.component;
    EXPECT_EQ(sign, k.sign) << k.angle << " " << k.component;
  }
  int sign = 0;
  MapDesignComponent(kVerticalMomentId, 3.0 * kPi / 4.0, &sign);
  EXPECT_EQ(sign, -1);
}

TEST_F(PostBeamDrawing, DesignComponentsReadTheTurnedForce)
{
  ClosedFormBeam concrete = SimplySupported(6.0);
  concrete.rotation = kPi / 2.0; // "Momento Vert." is "Momento M1", column 1
  TBeam* beam = AddBeam(6.0);
  TBeamValue* vertical = TBeamValue::Get(kVerticalMomentId);
  int count = 0;
  EXPECT_EQ(vertical->Evaluate(*beam, &count, view), 0); // no concrete beam behind it
  g_drawn = &concrete;
  // Sagging positive, drawn in the beam's design plane.
  EXPECT_EQ(vertical->Evaluate(*beam, &count, view), rfDiagram | rfPlain | cfSectionPlane);
  ASSERT_EQ(count, 9);
  EXPECT_DOUBLE_EQ(GetResultBuffers().upper[8], 2.0 * 6.0);
  double max = -1e9, min = 1e9;
  ASSERT_EQ(vertical->GetElementExtremes(*beam, &max, &min), 1);
  EXPECT_DOUBLE_EQ(max, 12.0);
  EXPECT_DOUBLE_EQ(min, 0.0);
}

// "Momento Oriz." is drawn across the design plane (0x200000), on the side
// it stretches, its local component's own sign and plane flags dropped, at
// every quarter turn: here "Momento M2" as the filter gives it (column 3
// of beam 0: 4 x, its lower record the negative).
TEST_F(PostBeamDrawing, HorizontalMomentAcrossTheDesignPlane)
{
  TBeam* beam = AddBeam(6.0);
  TBeamValue* horizontal = TBeamValue::Get(kHorizontalMomentId);
  for (const double rotation : {kPi / 2.0, 3.0 * kPi / 2.0}) {
    SCOPED_TRACE(rotation);
    ClosedFormBeam concrete = SimplySupported(6.0);
    concrete.rotation = rotation;
    g_drawn = &concrete;
    int count = 0;
    EXPECT_EQ(horizontal->Evaluate(*beam, &count, view), rfDiagram | rfPlain | 0x200000);
    ASSERT_EQ(count, 9);
    EXPECT_DOUBLE_EQ(GetResultBuffers().upper[8], 24.0);
    EXPECT_DOUBLE_EQ(GetResultBuffers().lower[8], -24.0);
  }
}

int g_state = -1;
int StateOf(TBeam&)
{
  return g_state;
}

TEST_F(PostBeamDrawing, MemberStateColoursTheBeam)
{
  TBeam* beam = AddBeam(6.0);
  TBeamValue* state = TBeamValue::Get(40);
  view.BeamResultStyle.DiagramScale = 2.0;
  SetMemberStateSource(StateOf);
  // -1 no record; 0, 1 to check; 4, 5 verified; 2, 3 not verified.
  const int values[][2] = {{-1, 0}, {0, 0}, {1, 0}, {2, 2}, {3, 2}, {4, 1}, {5, 1}};
  const auto& b = GetResultBuffers();
  for (const auto& v : values) {
    g_state = v[0];
    int count = 0;
    EXPECT_EQ(state->Evaluate(*beam, &count, view), rfGradedLine);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(b.stations[1], 6.0);
    EXPECT_EQ(b.upper[0], 2.0 * v[1]) << v[0];
    EXPECT_EQ(b.lower[1], 2.0 * v[1]) << v[0];
  }
  // The graded line takes the scale's size back out: a reversed scale
  // must not turn a state into a negative value.
  view.BeamResultStyle.DiagramScale = -2.0;
  g_state = 2;
  int count = 0;
  state->Evaluate(*beam, &count, view);
  EXPECT_EQ(b.upper[0], 4.0);
  SetMemberStateSource(nullptr);
  double max = -1, min = -1;
  EXPECT_EQ(state->GetElementExtremes(*beam, &max, &min), 0);
  EXPECT_EQ(max, 2.0);
  EXPECT_EQ(min, 0.0);
  std::vector<std::string> texts;
  std::vector<int> colours;
  ASSERT_EQ(state->m_legendFn(state, texts, colours), 1);
  EXPECT_EQ(texts, (std::vector<std::string>{"Da verificare", "Verificato", "Non verificato"}));
  EXPECT_EQ(colours, (std::vector<int>{0x00FFFF, 0x00FF00, 0x0000FF}));
}

} // namespace
