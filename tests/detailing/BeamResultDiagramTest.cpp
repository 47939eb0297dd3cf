/*
 * Checks how a beam's result diagram is gridded, drawn, labelled, copied and computed, mostly by
 * drawing into a recorder and reading back the strokes. The drawing tests fill an SPrjParamLine
 * with polylines, draw it directly or through a TProjBeamParam, and filter the recorded strokes by
 * kind, line type and position. The last test works from the other end: a fake beam result, found
 * through the result registry, supplies the station values that ComputeLine turns into lines. The
 * registry and the pointer behind it are global, so that test also empties them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "beams/ConcreteBeam.h"
#include "detailing/BeamResultDiagram.h"
#include "detailing/ConcreteViewSetting.h"
#include "femodel/FemAttribute.h"
#include "graphics/TextFont.h"
#include "tests/detailing/DrawingRecorder.h"
#include "tests/detailing/UnitScope.h"

namespace {

// Two 6 m spans under 20 kN/m: M = 45x - 10x² kN·m on the first, mirrored
// on the second; stored in N·m every quarter metre.
SPrjParamLine TwoSpanMoment()
{
  // The 49 stations hit both extremes exactly, since 2.25 and 6 are multiples of 0.25: 45 · 2.25 -
  // 10 · 2.25² = 50.625 kN·m and 45 · 6 - 10 · 6² = -90 kN·m.
  SPrjParamLine line;
  for (int i = 0; i <= 48; ++i) {
    const double x = i * 0.25;
    // Past the middle support, a is the distance from the far end: x = 9.75 gives a = 2.25 and the
    // same peak.
    const double a = x <= 6 ? x : 12 - x;
    line.Polylines[0].push_back({x, 1000 * (45 * a - 10 * a * a)});
  }
  return line;
}

std::vector<std::string> Texts(const DrawingRecorder& dc)
{
  // The texts stay in drawing order, which the label by label comparison relies on.
  std::vector<std::string> texts;
  for (const RecordedStroke& s : dc.strokes)
    if (s.what == "text")
      texts.push_back(s.text);
  return texts;
}

// Heights of the horizontal lines of a line type spanning the diagram.
std::set<long> GridHeights(const DrawingRecorder& dc, int lineType, double length)
{
  // Heights are kept as whole thousandths, 0.2 as 200, so that rounding errors in y neither split
  // equal heights nor spoil the exact comparison of sets.
  std::set<long> heights;
  for (const RecordedStroke& s : dc.strokes)
    if (s.what == "line" && s.lineType == lineType && s.points[0].y == s.points[1].y && s.points[0].x == 0 &&
        s.points[1].x == length)
      heights.insert(std::lround(s.points[0].y * 1000));
  return heights;
}

} // namespace

TEST(BeamResultDiagram, GridFromTheLargestMagnitude)
{
  struct Case {
    double f;
    double unit;
    int count, step;
  };
  // For the values above zero, the unit is the largest power of ten not above f, and the count is
  // the units needed to cover f. Past 5 the step becomes 2 and the count is made even: 61 needs 7
  // tens, hence 8 in steps of 2, while 50 stays at 5 in steps of 1.
  const Case cases[] = {
      {37, 10, 4, 1},    {50, 10, 5, 1},      {61, 10, 8, 2},        {90, 10, 10, 2},
      {870, 100, 10, 2}, {0.037, 0.01, 4, 1}, {90000, 10000, 10, 2}, {0, 1, 0, 1},
  };
  for (const Case& c : cases) {
    const SDiagramGrid g = ComputeDiagramGrid(c.f);
    EXPECT_DOUBLE_EQ(g.unit, c.unit) << c.f;
    EXPECT_EQ(g.count, c.count) << c.f;
    EXPECT_EQ(g.step, c.step) << c.f;
  }
  EXPECT_EQ(ComputeDiagramGrid(INFINITY).count, 0);
  EXPECT_EQ(ComputeDiagramGrid(NAN).count, 0);
}

TEST(BeamResultDiagram, TwoSpanMomentAgainstItsClosedForm)
{
  // The second pass draws the same beam in centimetres: abscissas, length and scale grow by 100
  // while the moments stay. Heights must grow with them and the printed values must not.
  for (bool cm : {false, true}) {
    LengthUnitScope unit(cm);
    const double u = cm ? 100 : 1;
    RecorderFixture f;
    CConcreteViewSetting s;
    s.DrawFlags |= CConcreteViewSetting::DRAW_RESULT_LINES_1;
    // The largest moment, 90000 N·m, is drawn 0.9 m high. Its grid has unit 10000, count 10 and
    // step 2, hence a line every 0.2 m up to 1.0 m on both sides.
    s.BeamResultStyle.DiagramScale = 1e-5 * u;
    TProjBeamParam diagram;
    SPrjParamLine moment = TwoSpanMoment();
    for (T2DPoint& p : moment.Polylines[0])
      p.x *= u;
    diagram.SetLine(nullptr, moment, 0, 0xFF, SPrjParamLine::KIND_ENVELOPE);
    diagram.Length = 12 * u;
    diagram.BeamIndex = 0;
    diagram.Title = "Momento";
    diagram.SetUnits(TUnitsType(1, "N m", 1), TUnitsType(2, "kN m", 1000));
    diagram.ResetLabels();
    diagram.Draw(&f.dc, s);

    // Grid at ±0.2 … ±1.0 m.
    std::set<long> expected;
    // Zero is left out: no line of this type is expected along the axis.
    for (int c = 2; c <= 10; c += 2) {
      expected.insert(std::lround(c * 0.1 * u * 1000));
      expected.insert(std::lround(-c * 0.1 * u * 1000));
    }
    EXPECT_EQ(GridHeights(f.dc, 2, 12 * u), expected) << (cm ? "cm" : "m");

    // Labels in the display unit, as the program's numbers print them.
    const auto texts = Texts(f.dc);
    // The title is skipped because std::stod throws on a text that does not start with a number.
    std::vector<double> values;
    for (const std::string& t : texts)
      if (t != "Momento (kN m)")
        values.push_back(std::stod(t));
    // The two value labels come first, lowest then highest, and the eleven axis labels follow. The
    // second span reaches 50.625 too, but gets no label of its own.
    std::vector<double> expectedValues{-90, 50.625};
    for (int v = -100; v <= 100; v += 20)
      expectedValues.push_back(v);
    ASSERT_EQ(values.size(), expectedValues.size());
    // With two decimals 50.625 prints 0.005 off, just inside the tolerance.
    for (size_t i = 0; i < values.size(); ++i)
      EXPECT_NEAR(values[i], expectedValues[i], 0.006) << i;
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Momento (kN m)"), texts.end());

    // Eleven metre ticks.
    int ticks = 0;
    // A tick is recognised by its first point, 0.025 m above the axis. The ends are excluded,
    // which leaves x = 1 to 11.
    for (const RecordedStroke& st : f.dc.strokes)
      if (st.what == "line" && st.points[0].x == st.points[1].x && st.points[0].x > 0 &&
          st.points[0].x < 12 * u && std::fabs(st.points[0].y - 0.025 * u) < 1e-9 * u)
        ++ticks;
    EXPECT_EQ(ticks, 11);
  }
}

TEST(BeamResultDiagram, NothingShownDrawsTheMinimumExtentOrNothing)
{
  // A hidden line must not widen the grid: the 90000 of the moment stays out and the minimum
  // extent alone decides. With 50 the unit is 10 and the count 5; heights equal values here, so
  // the keys run to 50 · 1000.
  CConcreteViewSetting s;
  s.DrawFlags |= CConcreteViewSetting::DRAW_RESULT_LINES_2; // kind 1 lines hidden
  SPrjParamLine line = TwoSpanMoment();
  struct Case {
    double minimumExtent;
    std::set<long> grid;
  };
  const Case cases[] = {{0, {}},
                        {50, {-50000, -40000, -30000, -20000, -10000, 10000, 20000, 30000, 40000, 50000}}};
  for (const Case& c : cases) {
    RecorderFixture f;
    TProjBeamParam diagram;
    diagram.SetLine(nullptr, line, 0, 0xFF, SPrjParamLine::KIND_ENVELOPE);
    diagram.Length = 12;
    diagram.SetMinimumExtent(c.minimumExtent);
    diagram.DrawFrame(&f.dc, s);
    EXPECT_EQ(GridHeights(f.dc, 2, 12), c.grid) << c.minimumExtent;
    if (c.minimumExtent == 0) {
      EXPECT_TRUE(f.dc.strokes.empty());
    }
  }
}

TEST(BeamResultDiagram, WhatIsDrawnAndWhen)
{
  struct Case {
    const char* what;
    int flags;
    double length;
    int index;
    bool drawn;
    bool axisLabels;
  };
  // The curve runs from 0 to 40, so the text -40.00 can only be an axis label, expected for beam
  // index 0 and not for index 1. The text 40.00 is also the peak's own label and therefore appears
  // for both.
  const Case cases[] = {
      {"first beam", 8, 6, 0, true, true},
      {"another beam", 8, 6, 1, true, false},
      {"no result flags", 0, 6, 0, false, false},
      {"empty diagram", 8, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    RecorderFixture f;
    CConcreteViewSetting s;
    // Assigned rather than or-ed in, so that no default flag is left to show results in the case
    // with flags 0.
    s.DrawFlags = c.flags;
    TProjBeamParam diagram;
    SPrjParamLine line;
    line.Polylines[0] = {{0, 0}, {3, 40}, {6, 0}};
    diagram.SetLine(nullptr, line, 0, 0xFF, SPrjParamLine::KIND_ENVELOPE);
    diagram.Length = c.length;
    diagram.BeamIndex = c.index;
    diagram.Draw(&f.dc, s);
    EXPECT_EQ(!f.dc.strokes.empty(), c.drawn) << c.what;
    const auto texts = Texts(f.dc);
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "-40.00") != texts.end(), c.axisLabels) << c.what;
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "40.00") != texts.end(), c.drawn)
        << c.what << ": value label";
  }
}

TEST(BeamResultDiagram, ValueLabelsAboveFiveHundredths)
{
  struct Case {
    double value;
    bool labelled;
    double leaderDirection; // sign of the leader's rise
  };
  // The values lie on both sides of the 0.05 limit, with either sign. The ends are 0 and get no
  // label, so one leader at most is expected.
  const Case cases[] = {{0.04, false, 0}, {-0.04, false, 0}, {-0.06, true, -1}, {0.06, true, 1}};
  for (const Case& c : cases) {
    RecorderFixture f;
    SPrjParamLine line;
    line.Polylines[0] = {{0, 0}, {1, c.value}, {2, 0}};
    // DrawLabels is called without the diagram's Draw, so the test updates the extremes and
    // selects a font itself.
    line.UpdateExtremes();
    TTextFont font;
    font.Create("isocp2", TTextFont::kindVector, 0.1, 1, 0, 0x30000);
    f.dc.SelectFont(&font);
    line.DrawLabels(&f.dc, 1, 1, 10);
    // The font is declared after the fixture and destroyed before it, so it is deselected while it
    // still exists.
    f.dc.SelectFont(nullptr);
    const auto leaders = f.dc.On("polyline", "");
    EXPECT_EQ(leaders.size(), c.labelled ? 1u : 0u) << c.value;
    if (c.labelled) {
      ASSERT_EQ(leaders[0]->points.size(), 3u);
      EXPECT_EQ(leaders[0]->points[0].x, 1);
      EXPECT_GT((leaders[0]->points[1].y - leaders[0]->points[0].y) * c.leaderDirection, 0) << c.value;
    }
  }
}

TEST(BeamResultDiagram, EnvelopesAreCutWhereTheyCrossZero)
{
  RecorderFixture f;
  CConcreteViewSetting s;
  s.DrawFlags |= CConcreteViewSetting::DRAW_RESULT_LINES_1;
  SPrjParamLine line;
  line.LineKind = SPrjParamLine::KIND_ENVELOPE;
  // Maximum from +2 to -2, minimum positive throughout.
  line.Polylines[0] = {{0, 2}, {4, -2}};
  line.Polylines[1] = {{0, 1}, {4, 3}};
  line.Draw(&f.dc, 1, s);
  const auto lines = f.dc.On("line", "");
  // There is no fourth line: at the last station the vertical would run from max(-2, 0) to min(3,
  // 0), which is from 0 to 0.
  ASSERT_EQ(lines.size(), 3u);
  // The first station from max(2, 0) to min(1, 0).
  EXPECT_EQ(lines[0]->points[0].y, 2);
  EXPECT_EQ(lines[0]->points[1].y, 0);
  // The minimum, wholly positive, lies on the zero line.
  EXPECT_EQ(lines[1]->points[0].y, 0);
  EXPECT_EQ(lines[1]->points[1].y, 0);
  // The maximum ends where it crosses zero, halfway.
  EXPECT_EQ(lines[2]->points[0].y, 2);
  // The maximum falls from 2 to -2 over a length of 4, so it meets zero at 4 · 2 / (2 + 2) = 2.
  EXPECT_DOUBLE_EQ(lines[2]->points[1].x, 2);
  EXPECT_EQ(lines[2]->points[1].y, 0);
}

TEST(BeamResultDiagram, LinesCopiedRangedAndLabelled)
{
  TProjBeamParam a;
  SPrjParamLine source;
  source.Polylines[0] = {{0, 1}, {2, 5}, {4, -3}};
  // Setting index 2 of an empty diagram makes three slots and leaves the ones before it null, so
  // code that walks Lines has to check for null.
  EXPECT_EQ(a.SetLine(nullptr, source, 2, 0x123, SPrjParamLine::KIND_SECOND), 1);
  ASSERT_EQ(a.Lines.size(), 3u);
  EXPECT_EQ(a.Lines[0], nullptr);
  EXPECT_EQ(a.Lines[2]->Styles[1].colour, 0x123u);

  double hi = 0, lo = 0;
  EXPECT_EQ(a.GetLineRange(2, hi, lo), 1);
  EXPECT_EQ(hi, 5);
  EXPECT_EQ(lo, -3) << "polyline 0 stands in for a missing minimum";
  source.Polylines[1] = {{0, -7}, {4, -1}};
  // Set again at the same index, the line has a minimum of its own, and the low value now comes
  // from polyline 1.
  a.SetLine(nullptr, source, 2, 0x123, SPrjParamLine::KIND_ENVELOPE);
  a.GetLineRange(2, hi, lo);
  EXPECT_EQ(lo, -7);
  // Index 0 is an empty slot and index 5 lies past the end; both answer 0.
  EXPECT_EQ(a.GetLineRange(0, hi, lo), 0);
  EXPECT_EQ(a.GetLineRange(5, hi, lo), 0);

  a.Sign = -1;
  TProjBeamParam b;
  b.SetLine(nullptr, source, 0, 0x1, 1);
  // Copying replaces the target's lines instead of merging them: the line b held at index 0 gives
  // way to the null slot of a.
  b.CopyFrom(nullptr, a);
  EXPECT_EQ(b.Sign, -1);
  ASSERT_EQ(b.Lines.size(), 3u);
  EXPECT_EQ(b.Lines[0], nullptr);
  std::vector<T2DPoint> out;
  // The polyline comes before the line in the arguments. When there is nothing to give, out is
  // emptied, so the two points of the first call do not linger.
  EXPECT_EQ(b.GetLinePolyline(out, 1, 2), 1);
  EXPECT_EQ(out.size(), 2u);
  EXPECT_EQ(b.GetLinePolyline(out, 2, 2), 0);
  EXPECT_TRUE(out.empty());

  a.Lines[2]->AddLabelPosition(1);
  // The reset drops the position added at x = 1 and leaves the end points, x = 4 being the second.
  a.ResetLabels();
  ASSERT_EQ(a.Lines[2]->LabelPoints[0].size(), 2u) << "kind 1: its two ends";
  EXPECT_EQ(a.Lines[2]->LabelPoints[0][1].x, 4);
  a.Lines[2]->LineKind = SPrjParamLine::KIND_SECOND;
  a.ResetLabels();
  EXPECT_TRUE(a.Lines[2]->LabelPoints[1].empty());

  a.Clear();
  EXPECT_TRUE(a.Lines.empty());
  EXPECT_EQ(a.Sign, 1);
  EXPECT_EQ(a.BeamIndex, -1);
}

namespace {

// A beam result that answers three stations with two envelopes and keeps
// the settings it was evaluated with.
class FakeMoment : public TElementValue {
public:
  int Evaluate(const TFemEntity&, const double*, double&) const override { return 0; }
  // Hands out pointers to its own arrays, so the fake must outlive the use of out. Both arrays are
  // set in either case; only bit 0x40 of the answer says whether the lower one counts.
  int EvaluateStations(TFemEntity&, const CFemViewSetting& settings, SStationValues& out) override
  {
    seenScale = settings.BeamResultStyle.DiagramScale;
    seenFlag = settings.EvaluationFlag;
    out.count = 3;
    out.stations = stations;
    out.upper = upper;
    out.lower = lower;
    return (twoEnvelopes ? 0x40 : 0) | answered;
  }
  double stations[3] = {0, 1, 2};
  double upper[3] = {5, 7, 5};
  double lower[3] = {-1, -2, -1};
  bool twoEnvelopes = true;
  // Further flags the values answer with.
  int answered = 0;
  double seenScale = 0;
  int seenFlag = 0;
};

// The lookup installed in the test captures nothing and reaches the fake through this pointer.
FakeMoment* g_fake = nullptr;

} // namespace

TEST(BeamResultDiagram, ComputedFromTheShownResultAtScaleOne)
{
  FakeMoment moment;
  moment.m_id = 100;
  moment.m_colour = 0x4321;
  g_fake = &moment;
  SResultRegistryAccess access;
  access.beamAt = [](int id) -> TElementValue* { return id == 100 ? g_fake : nullptr; };
  SetResultRegistryAccess(access);

  struct Case {
    const char* what;
    int flags;
    bool twoEnvelopes;
    int sign;
    size_t lower;
    int answered = 0;
  };
  // Values sagging positive in the design plane are drawn below the beam,
  // whatever the local moment's own display sign.
  const Case cases[] = {
      {"two envelopes", 0, true, 1, 3},
      {"one envelope", 0, false, 1, 0},
      {"negated", 0x10000, true, -1, 3},
      {"in the design plane", 0, true, -1, 3, 0x100000},
      {"in the design plane, negated", 0x10000, true, -1, 3, 0x100000},
  };
  for (const Case& c : cases) {
    moment.m_flags = c.flags;
    moment.twoEnvelopes = c.twoEnvelopes;
    moment.answered = c.answered;
    TConcreteBeam beam;
    beam.GetEndZone(0).SupportOffset = 0.2;
    beam.GetEndZone(1).SupportOffset = 0.3;
    CConcreteViewSetting s;
    s.ShownBeamResult = &moment;
    s.BeamResultStyle.DiagramScale = 0.01;
    s.EvaluationFlag = 0;
    TProjBeamParam diagram;
    EXPECT_EQ(diagram.ComputeLine(&beam, &s, 0), 1) << c.what;
    // The result must be evaluated at scale 1 and flag 1 whatever the view holds, so that the
    // polylines keep plain values such as the 7 below. The view itself must still read 0.01 and 0
    // afterwards.
    EXPECT_EQ(moment.seenScale, 1) << c.what;
    EXPECT_EQ(moment.seenFlag, 1) << c.what;
    EXPECT_EQ(s.BeamResultStyle.DiagramScale, 0.01) << c.what << ": restored";
    EXPECT_EQ(s.EvaluationFlag, 0) << c.what << ": restored";
    ASSERT_EQ(diagram.Lines.size(), 2u);
    EXPECT_EQ(diagram.Lines[0]->LineKind, SPrjParamLine::KIND_ENVELOPE);
    EXPECT_EQ(diagram.Lines[1]->LineKind, SPrjParamLine::KIND_SECOND);
    EXPECT_EQ(diagram.Lines[0]->Polylines[0].size(), 3u);
    EXPECT_EQ(diagram.Lines[0]->Polylines[0][1].y, 7);
    EXPECT_EQ(diagram.Lines[0]->Polylines[1].size(), c.lower) << c.what;
    EXPECT_EQ(diagram.Lines[0]->Styles[1].colour, 0x4321u);
    // Flag 0x10000 and answer bit 0x100000 each give -1, and together they do not cancel out.
    EXPECT_EQ(diagram.Sign, c.sign) << c.what;
    EXPECT_EQ(diagram.StartSupport, 0.2);
    EXPECT_EQ(diagram.EndSupport, 0.3);
    EXPECT_EQ(diagram.Owner, nullptr);
  }

  TConcreteBeam beam;
  CConcreteViewSetting none;
  TProjBeamParam diagram;
  EXPECT_EQ(diagram.ComputeLine(&beam, nullptr, 0), 0);
  EXPECT_EQ(diagram.ComputeLine(&beam, &none, 0), 0) << "no shown result";
  EXPECT_EQ(diagram.Compute(nullptr, &none, 0), 0);
  // The fake is a local of this test, so the registry and the pointer must let go of it before it
  // is destroyed.
  SetResultRegistryAccess(SResultRegistryAccess());
  g_fake = nullptr;
}
