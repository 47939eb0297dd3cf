/*
 * Checks how required and provided reinforcement areas become bands drawn beside beams and
 * pillars, from plain geometry up to whole project beams. Areas are scaled to heights, turned into
 * polylines and compared into a deficit outline; the drawing tests then read back the labels,
 * lines and fills that a recording context collected. The last tests follow the same path through
 * a project beam, which takes required areas from its own data and provided ones from a
 * replaceable source function. The unit tables, the vertical axis flag and that source are global,
 * so a test that changes one has to put it back.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>
#include <memory>

#include "beams/BeamFixture.h"
#include "beams/ConcreteBeam.h"
#include "detailing/ConcretePartSetting.h"
#include "detailing/ConcreteViewSetting.h"
#include "detailing/ProjectBeam.h"
#include "detailing/ZoneDiagram.h"
#include "femodel/ExtBeamData.h"
#include "femodel/StructuralParts.h"
#include "rcsection/RodPosition.h"
#include "tests/detailing/DrawingRecorder.h"
#include "tests/detailing/UnitScope.h"

namespace {

// acos(0.5) is a third of pi, so this gives pi without the non-standard M_PI macro.
const double kPi = 3 * std::acos(0.5);

// Square metres of `count` bars of `diameter` mm.
double Bars(int count, int diameter)
{
  // The 4000000 joins the 4 of pi d²/4 with the 10^6 mm² in a square metre: 3ø16 is 3 x 3.14159 x
  // 256 / 4000000 = 6.0319e-4 m².
  return count * kPi * diameter * diameter / 4000000;
}

// The recorder, also keeping filled polygons.
class BandRecorder : public DrawingRecorder {
public:
  using DrawingRecorder::DrawingRecorder;
  // Polygons are kept in call order, so fills[0] is the first one drawn, which the tests rely on.
  void FillPolygonArray2D(const std::vector<T2DPoint>& points) override { fills.push_back({layer, points}); }
  std::vector<std::pair<std::string, std::vector<T2DPoint>>> fills;
};

// A band recorder on a pixel view.
struct BandFixture {
  // dc takes the addresses of device and view, so both are declared before it and outlive it. The
  // view gets its pixel mapping only after dc is built.
  BandFixture() : device(400, 400), dc(&device, &view) { SetPixelView(view, 400, 400); }
  TViewState view;
  CRecordingDC device;
  BandRecorder dc;
};

// The 6 m beam of three bar thirds against five required areas, along x.
SAreaBand SixMetreBand()
{
  SAreaBand band;
  band.p0 = {0, 0};
  band.p1 = {6, 0};
  // The scale follows the current unit tables while the coordinates here are plain metres, so this
  // band suits metre units only. There 1000 m of height per m² draws 8e-4 m² as 0.8 m.
  const double K = GetBarAreaScale();
  // Here four stations bound three areas, one per stretch, whereas the required areas below sit on
  // the stations themselves, five on five. The flag before K tells the two forms apart.
  band.provided = BuildBandPolyline(band.p0, band.p1, {0, 2, 4, 6}, {Bars(3, 16), Bars(2, 16), Bars(3, 16)},
                                    true, K, 1, false, 6, band.largest);
  band.required = BuildBandPolyline(band.p0, band.p1, {0, 1.5, 3, 4.5, 6}, {8e-4, 4e-4, 2e-4, 4e-4, 8e-4},
                                    false, K, 1, false, 6, band.largest);
  return band;
}

} // namespace

TEST(ZoneDiagram, BandSizesAndBarSteps)
{
  // Every expected length is multiplied by u, and so is its tolerance, so both passes are equally
  // strict. The scope restores the unit tables at the end of each pass.
  for (bool cm : {false, true}) {
    LengthUnitScope unit(cm);
    const double u = cm ? 100 : 1;
    CConcreteViewSetting s;
    EXPECT_NEAR(GetZoneBandTextHeight(s), 0.0625 * u, 1e-12 * u);
    EXPECT_NEAR(GetZoneBandGap(s), 0.25 * u, 1e-12 * u);
    EXPECT_NEAR(GetBarStepHeight(16), 0.2010619 * u, 1e-7 * u);
    // 1 cm² and 1 cm²/m are both 0.1 m high.
    EXPECT_NEAR(GetBarAreaScale() * 1e-4, 0.1 * u, 1e-12 * u);
    EXPECT_NEAR(GetStirrupAreaScale() * 1e-4, 0.1 * u, 1e-12 * u);

    const double step = GetBarStepHeight(16);
    struct Case {
      const char* what;
      double height;
      double step;
      int ticks;
    };
    // The count is the height over the step, rounded up with a small tolerance: 1e-9 m above three
    // bars still gives 3, while 1e-6 m gives 4. The sign of the height does not matter. A step
    // that is zero or not finite, or a height as large as DBL_MAX, gives 0 ticks.
    const Case cases[] = {
        {"3ø16", 3 * step, step, 3},
        {"3ø16 + 1e-9 m", 3 * step + 1e-9 * u, step, 3},
        {"3ø16 + 1e-6 m", 3 * step + 1e-6 * u, step, 4},
        {"below one bar", 0.5 * step, step, 1},
        {"downwards", -2 * step, step, 2},
        {"no area", 0, step, 0},
        {"diameter 0", 3 * step, GetBarStepHeight(0), 0},
        {"negative diameter", 3 * step, GetBarStepHeight(-16), 0},
        {"non-finite step", 3 * step, NAN, 0},
        {"huge height", DBL_MAX, step, 0},
    };
    for (const Case& c : cases)
      EXPECT_EQ(CountBandTicks(c.height, c.step), c.ticks) << c.what << (cm ? " in cm" : " in m");
  }
}

TEST(ZoneDiagram, DeficitOfProvidedAgainstRequiredBars)
{
  for (bool cm : {false, true}) {
    LengthUnitScope unit(cm);
    const double u = cm ? 100 : 1;
    const double K = GetBarAreaScale();
    // A 6 m beam drawn from (1, 2) along x: 3ø16, 2ø16, 3ø16 over its thirds
    // against 8, 4, 2, 4, 8 cm² at its quarters.
    const T2DPoint p0{1 * u, 2 * u}, p1{7 * u, 2 * u};
    double H = 0;
    const auto provided =
        BuildBandPolyline(p0, p1, {0, 2 * u, 4 * u, 6 * u}, {Bars(3, 16), Bars(2, 16), Bars(3, 16)}, true, K,
                          1, false, 6 * u, H);
    const auto required = BuildBandPolyline(p0, p1, {0, 1.5 * u, 3 * u, 4.5 * u, 6 * u},
                                            {8e-4, 4e-4, 2e-4, 4e-4, 8e-4}, false, K, 1, false, 6 * u, H);
    // Three provided stretches give 6 points and four required ones give 8, two per stretch. A
    // required stretch stands at the higher of its two end areas: the last one, from 4 to 8 cm²,
    // is 0.8 m high all along.
    ASSERT_EQ(provided.size(), 6u);
    ASSERT_EQ(required.size(), 8u);
    // The 0.8 m comes from the required 8 cm²; the provided band peaks at 3 x 0.2010619 = 0.603 m.
    // Three bars would not reach it, hence four ticks.
    EXPECT_NEAR(H, 0.8 * u, 1e-9 * u);
    EXPECT_EQ(CountBandTicks(H, GetBarStepHeight(16)), 4);

    // The stray point shows that the outline replaces what the vector held: if it were appended
    // to, the size check below would fail.
    std::vector<T2DPoint> out{{9, 9}};
    BuildDeficitOutline(p0, p1, provided, required, out);
    // (from, to, deficit) along the beam, in metres.
    const double d = 0.1968142;
    // The stations of both bands merge into six stretches. At the ends 0.8 required less 0.6031858
    // provided leaves 0.1968142. Between 2 and 3 m the 0.4 required stays just under the 0.4021 of
    // 2ø16, so the outline lies on the axis and does not go below it.
    const double expected[][3] = {{0, 1.5, d}, {1.5, 2, 0}, {2, 3, 0}, {3, 4, 0}, {4, 4.5, 0}, {4.5, 6, d}};
    ASSERT_EQ(out.size(), 2 * std::size(expected));
    for (size_t k = 0; k < std::size(expected); ++k) {
      for (int end = 0; end < 2; ++end) {
        const T2DPoint& p = out[2 * k + end];
        EXPECT_NEAR(p.x, p0.x + expected[k][end] * u, 1e-9 * u) << k;
        EXPECT_NEAR(p.y, p0.y + expected[k][2] * u, 1e-7 * u) << k;
      }
    }

    BuildDeficitOutline(p0, p1, {}, required, out);
    EXPECT_EQ(out.size(), required.size()) << "nothing provided: the required band";
    BuildDeficitOutline(p0, p1, provided, {}, out);
    ASSERT_EQ(out.size(), 2u) << "nothing required: the axis";
    EXPECT_EQ(out[1].x, p1.x);
  }
}

TEST(ZoneDiagram, MirroredBeamsMeasureFromTheirEnd)
{
  double H = 0;
  // At 1000 per m² the two areas are 0.1 and 0.2 high, and the single stretch takes the higher.
  // Measured from the far end of the 4 m axis, abscissa 0 falls at y = 4 and abscissa 1 at y = 3.
  const auto band = BuildBandPolyline({0, 0}, {0, 4}, {0, 1}, {1e-4, 2e-4}, false, 1000, -1, true, 4, H);
  ASSERT_EQ(band.size(), 2u);
  // Along +y the left normal is -x; side -1 puts the band at +x.
  EXPECT_NEAR(band[0].x, 0.2, 1e-12);
  EXPECT_NEAR(band[0].y, 4, 1e-12);
  EXPECT_NEAR(band[1].y, 3, 1e-12);
  EXPECT_NEAR(H, 0.2, 1e-12);
}

TEST(ZoneDiagram, StirrupTicksBelowTheLimitSpacing)
{
  // The spacing is held in metres and printed in whole centimetres by rounding: 0.29 * 100 falls
  // just below 29 in binary, so cutting off the decimals would print 28.
  EXPECT_EQ(FormatStirrupTick({2, 8, 0.29, 0}), "ø8/29 2br.");
  EXPECT_EQ(FormatStirrupTick({4, 10, 0.15, 0}), "ø10/15 4br.");
  EXPECT_EQ(FormatStirrupTick({2, 6, 0.05, 0}), "ø6/5 2br.");

  TConcretePartSetting setting;
  std::vector<SRodGroup> candidates;
  setting.BuildStirrupCandidates(candidates);
  const double Ks = GetStirrupAreaScale();
  struct Case {
    const char* what;
    double height;
    double limit;
    std::vector<std::string> labels;
  };
  // Candidates are climbed by growing area until one covers the height. For 0.45 these are ø6/20
  // at 0.283, ø6/15 at 0.377 and ø8/20 at 0.503, which ends the climb; an exact match ends it too.
  // Only spacings strictly below the limit get a label, so with 0.15 m neither ø6/15 nor ø8/15
  // appears, though ø8/15 at 0.670 is the one that covers 0.6.
  const Case cases[] = {
      {"no limit, up to ø8/20", 0.45, DBL_MAX, {"ø6/20 2br.", "ø6/15 2br.", "ø8/20 2br."}},
      {"limit 0.15 m", 0.6, 0.15, {"ø6/10 2br."}},
      {"exactly ø6/15", Ks * GetStirrupAreaPerLength({2, 6, 0.15, 0}), DBL_MAX, {"ø6/20 2br.", "ø6/15 2br."}},
      {"above every candidate", 10, 0.1, {"ø6/5 2br.", "ø8/5 2br.", "ø10/5 2br."}},
      {"no area", 0, DBL_MAX, {"ø6/20 2br."}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> labels;
    for (const SRodGroup& g : SelectStirrupTicks(candidates, c.height, c.limit))
      labels.push_back(FormatStirrupTick(g));
    EXPECT_EQ(labels, c.labels) << c.what;
  }
  EXPECT_TRUE(SelectStirrupTicks({}, 1, DBL_MAX).empty());
}

TEST(ZoneDiagram, AreaBandDrawsTicksFillsAndEnds)
{
  struct Case {
    const char* what;
    int paramMode;
    int diameter;
    int kind;
    std::vector<std::string> labels;
    double top; // metres
  };
  const double step = 0.2010619;
  // The top is the last tick, not the required height: 0.8 m needs four ø16 steps, since three
  // reach only 0.603, but three ø20 steps, 3 x 0.314 = 0.942. On a measuring context the labels
  // go, while the lines and their extent stay.
  const Case cases[] = {
      {"both bands", 0, 16, 0, {"1ø16", "2ø16", "3ø16", "4ø16"}, 4 * step},
      {"uncovered part", 1, 16, 0, {"1ø16", "2ø16", "3ø16", "4ø16"}, 4 * step},
      {"measuring", 0, 16, 3, {}, 4 * step},
      {"reference diameter 0", 0, 0, 0, {}, 0},
      {"reference ø20", 0, 20, 0, {"1ø20", "2ø20", "3ø20"}, 3 * 0.3141593},
  };
  for (const Case& c : cases) {
    BandFixture f;
    BandRecorder& dc = f.dc;
    dc.kind = c.kind;
    CConcreteViewSetting s;
    s.ParamMode = c.paramMode;
    SAreaBand band = SixMetreBand();
    band.diameter = c.diameter;
    DrawAreaBand(&dc, s, band);

    std::vector<std::string> labels;
    for (const RecordedStroke* t : dc.On("text", "_PREDIMENSIONAMENTO"))
      labels.push_back(t->text);
    EXPECT_EQ(labels, c.labels) << c.what;

    // Two dashed halves per tick, and the dashed top between the ends.
    int dashed = 0;
    // Starting from 0 suits the case without a diameter, whose end line has no height.
    double highest = 0;
    for (const RecordedStroke* l : dc.On("line", "_PREDIMENSIONAMENTO")) {
      if (l->lineType == 2)
        ++dashed;
      // The band's end at P0.
      if (l->points[0].x == 0 && l->points[0].y == 0 && l->points[1].x == 0)
        highest = std::max(highest, l->points[1].y);
    }
    const int ticks = c.diameter > 0 ? (c.diameter == 16 ? 4 : 3) : 0;
    // The one dashed line besides the ticks is there even when no tick is, so diameter 0 expects 1
    // and not 0.
    EXPECT_EQ(dashed, 2 * ticks + 1) << c.what;
    EXPECT_NEAR(highest, c.top, 1e-6) << c.what;

    // ParamMode decides which polygon is filled: the deficit outline for 1, the whole required
    // band for 0. The first point's height tells them apart, 0.197 against 0.8.
    if (c.paramMode == 1) {
      ASSERT_EQ(dc.fills.size(), 1u) << c.what;
      const auto& deficit = dc.fills[0].second;
      EXPECT_NEAR(deficit.front().y, 0.1968142, 1e-7) << "the uncovered part only";
    } else {
      ASSERT_EQ(dc.fills.size(), 1u) << c.what << ": the required band filled";
      EXPECT_NEAR(dc.fills[0].second.front().y, 0.8, 1e-12);
    }
  }
}

TEST(ZoneDiagram, StirrupBandTicksUpToTheFirstCoveringArrangement)
{
  struct Case {
    const char* what;
    double largest; // metres of band
    double limit;
    std::vector<SRodGroup> candidates; // empty: the default setting's
    std::vector<std::string> labels;
    double end;
  };
  // The end is the height of the arrangement that stops the climb, labelled or not: ø8/20 gives 2
  // x 50.2655 mm² / 0.2 m, thus 0.502655, and the unlabelled ø8/15 gives 0.670206. When the only
  // candidate falls short of the band, its own height is the end.
  const Case cases[] = {
      {"no limit", 0.45, DBL_MAX, {}, {"ø6/20 2br.", "ø6/15 2br.", "ø8/20 2br."}, 0.502655},
      {"limit 0.15 m", 0.6, 0.15, {}, {"ø6/10 2br."}, 0.670206},
      {"spacing 0.29 m", 1, DBL_MAX, {{2, 8, 0.29, 0}}, {"ø8/29 2br."}, 0.3466585},
      {"no candidates", 1, DBL_MAX, {{0, 0, 0, 0}}, {}, 0},
  };
  for (const Case& c : cases) {
    RecorderFixture f;
    CConcreteViewSetting s;
    SStirrupBand band;
    band.p0 = {0, 0};
    band.p1 = {5, 0};
    band.largest = c.largest;
    band.limitSpacing = c.limit;
    band.candidates = c.candidates;
    // An empty list in the table already means the default candidates, so the case that wants none
    // carries a single group with count 0, which is removed here before drawing.
    if (band.candidates.empty())
      TConcretePartSetting().BuildStirrupCandidates(band.candidates);
    else if (band.candidates[0].Count == 0)
      band.candidates.clear();
    DrawStirrupBand(&f.dc, s, band);
    std::vector<std::string> labels;
    for (const RecordedStroke* t : f.dc.On("text", "_PREDIMENSIONAMENTO"))
      labels.push_back(t->text);
    EXPECT_EQ(labels, c.labels) << c.what;
    // Starting from -1 tells a missing end line from one of zero height, which is what the case
    // without candidates expects.
    double end = -1;
    for (const RecordedStroke* l : f.dc.On("line", "_PREDIMENSIONAMENTO"))
      if (l->points[0].x == 0 && l->points[0].y == 0 && l->points[1].x == 0)
        end = l->points[1].y;
    EXPECT_NEAR(end, c.end, 1e-6) << c.what;
  }
}

TEST(ZoneDiagram, PillarCaptions)
{
  SetGlobalZUp(false);
  struct Case {
    int code;
    const char* caption;
  };
  const Case cases[] = {
      {4, "Aree pred. Angolo"}, {5, "Aree pred. Dir.XX"}, {6, "Aree pred. Dir.ZZ"}, {0, ""}};
  for (const Case& c : cases)
    EXPECT_EQ(GetPillarAreaCaption(c.code), c.caption) << c.code;
  // The caption of code 6 depends on the global axis flag, reading ZZ while it is off and YY while
  // it is on. The flag is switched off again at once so that it does not carry over into later
  // tests.
  SetGlobalZUp(true);
  EXPECT_EQ(GetPillarAreaCaption(6), "Aree pred. Dir.YY");
  SetGlobalZUp(false);
  EXPECT_EQ(GetPillarStirrupCaption(0), "Staffe Dir.1");
  EXPECT_EQ(GetPillarStirrupCaption(1), "Staffe Dir.2");
  EXPECT_EQ(GetPillarStirrupCaption(2), "");

  struct Drawn {
    const char* what;
    int memberType;
    int index;
    int kind;
    bool drawn;
  };
  // Each row differs from the first in one property only, so the index, the member type and the
  // measuring kind are each shown to suppress the caption alone.
  const Drawn draws[] = {
      {"first pillar", kMemberPillar, 0, 0, true},
      {"second pillar", kMemberPillar, 1, 0, false},
      {"beam", 0, 0, 0, false},
      {"measuring", kMemberPillar, 0, 3, false},
  };
  for (const Drawn& d : draws) {
    RecorderFixture f;
    f.dc.kind = d.kind;
    TConcreteBeam concrete;
    concrete.SetMemberType(d.memberType);
    TProjectBeam beam;
    beam.SourceBeam = &concrete;
    beam.Index = d.index;
    beam.PlanStart = {2, 0};
    beam.PlanEnd = {2, 3};
    CConcreteViewSetting s;
    s.AreaBandHeight = 0.8;
    TZoneDiagramArea band(&beam, 0, 4 | 0x8000, 1, -1);
    band.Caption = GetPillarAreaCaption(4);
    band.DrawCaption(&f.dc, s);
    const auto texts = f.dc.On("text", "");
    ASSERT_EQ(texts.size(), d.drawn ? 1u : 0u) << d.what;
    if (d.drawn) {
      // Half the band height to the left of the upward pillar, one text
      // height below its start.
      EXPECT_NEAR(texts[0]->points[0].x, 2 - 0.4, 1e-12);
      EXPECT_NEAR(texts[0]->points[0].y, -0.0625, 1e-12);
    }
  }
}

namespace {

// Top bars 3ø16, 2ø16, 3ø16 over thirds of a 6 m beam, as the bar classes
// answer; no bottom bars.
bool ThirdsOfSixteens(TConcreteBeam&, int kindCode, std::vector<double>& abscissas,
                      std::vector<double>& areas)
{
  // Only the top bar code is answered; false for any other leaves the output vectors untouched and
  // stands for no bars of that kind.
  if (kindCode != 0x8000)
    return false;
  abscissas = {0, 2, 4, 6};
  areas = {Bars(3, 16), Bars(2, 16), Bars(3, 16)};
  return true;
}

// A 6 m concrete beam (or a 3 m pillar) in a structural line with the
// default part setting, its project beam along x (up y for the pillar),
// and predimensioning data of its own.
class ProjectBeamBands : public ::testing::Test {
protected:
  void Make(int memberType, double length)
  {
    line = frame.Part("Travata 1");
    line->SetPartSetting(std::make_unique<TConcretePartSetting>());
    const bool pillar = memberType == kMemberPillar;
    // In the model the pillar rises along z, but in the drawing along y. The plan points below are
    // set by hand, without a projector, so they have to agree with the length given here.
    concrete = frame.Beam(frame.Node(0, 0, 0), pillar ? frame.Node(0, 0, length) : frame.Node(length, 0, 0),
                          frame.Rectangle(0.3, 0.5), line, memberType);
    beam = std::make_unique<TProjectBeam>(concrete, T3DFrame(), 0);
    beam->PlanStart = beam->StartOrigin = {0, 0};
    beam->PlanEnd = beam->EndOrigin = pillar ? T2DPoint(0, length) : T2DPoint(length, 0);
    data.SetRebarMarkers(*concrete, pillar);
    // The project beam is given the address of the fixture's own data, so what Require writes
    // later, after Make, is what the beam draws.
    beam->BeamData = &data;
  }
  // Required top areas (m²) at the quarters of the beam.
  void Require(const std::vector<double>& top)
  {
    // The positions are set before the results are sized, and each area is then stored by the
    // index of its position. The five stations are fixed for a 6 m beam, so at most five areas can
    // be given.
    data.GetPositions() = {0, 1.5, 3, 4.5, 6};
    data.ResizeResults();
    const int sideMap[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    for (size_t j = 0; j < top.size(); ++j) {
      SRebarLayout layout;
      layout.side1 = 1;
      layout.area[0] = top[j];
      ASSERT_EQ(data.ApplyRebarLayout(layout, int(j), sideMap), 1);
    }
  }
  // The source is global and outlives the fixture; left in place it would feed these bars to later
  // tests.
  ~ProjectBeamBands() override { SetProvidedBarAreaSource(nullptr); }

  ConcreteFrame frame;
  TLinearPart* line = nullptr;
  TConcreteBeam* concrete = nullptr;
  std::unique_ptr<TProjectBeam> beam;
  TExtConcreteBeamData data;
};

} // namespace

// Through the project beam's drawing: the uncovered part of the required
// top bars (0.1968142 m over the end quarters), four 16 mm ticks, and the
// running band height raised to the measured height of the top band. No
// band when the drawing hides them, on a measuring context, or without a
// part setting.
TEST_F(ProjectBeamBands, BeamDrawsItsBarBandsFromItsDataAndBars)
{
  Make(kMemberBeam, 6);
  Require({8e-4, 4e-4, 2e-4, 4e-4, 8e-4});
  SetProvidedBarAreaSource(ThirdsOfSixteens);
  struct Case {
    const char* what;
    int kind;
    int drawFlags;
    bool setting;
    bool bands;
  };
  const int shown = CConcreteViewSetting::kDefaultDrawFlags | 0x100;
  // The case without a part setting has to stay last: it takes the setting off the shared line and
  // nothing gives it back. The default flags lack 0x100, which is what switches the bands on.
  const Case cases[] = {
      {"shown", 0, shown, true, true},
      {"hidden by default", 0, CConcreteViewSetting::kDefaultDrawFlags, true, false},
      {"measuring", 3, shown, true, false},
      {"no part setting", 0, shown, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.setting)
      line->SetPartSetting(nullptr);
    BandFixture f;
    BandRecorder& dc = f.dc;
    dc.kind = c.kind;
    // A new view setting per case starts the running band height afresh, so the 0 expected below
    // proves that a hidden band raises nothing.
    CConcreteViewSetting s;
    s.DrawFlags = c.drawFlags;
    s.ParamMode = 1;
    ASSERT_EQ(beam->Draw(&dc, 0, &s), 1);

    std::vector<std::string> labels;
    for (const RecordedStroke* t : dc.On("text", "_PREDIMENSIONAMENTO"))
      labels.push_back(t->text);
    if (!c.bands) {
      EXPECT_TRUE(labels.empty());
      EXPECT_TRUE(dc.fills.empty());
      EXPECT_EQ(s.AreaBandHeight, 0);
      continue;
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"1ø16", "2ø16", "3ø16", "4ø16"}));
    ASSERT_FALSE(dc.fills.empty());
    // Points 0 and 1 are the ends of the first uncovered stretch, 0 to 1.5 m; point 2 opens the
    // next one, back on the axis because 3ø16 covers its 4 cm².
    const auto& deficit = dc.fills[0].second;
    ASSERT_GE(deficit.size(), 8u);
    EXPECT_NEAR(deficit[0].y, 0.1968142, 1e-7);
    EXPECT_NEAR(deficit[1].x, 1.5, 1e-12);
    EXPECT_NEAR(deficit[2].y, 0, 1e-12);
    // The measured height is that of four whole ø16 steps, 0.804 m, slightly more than the 0.8 m
    // required.
    EXPECT_NEAR(s.AreaBandHeight, 4 * 0.2010619, 1e-6) << "the top band's measured height";
  }
}

// A pillar's bands go leftwards from the sections, one per layout code
// (captioned) or one per stirrup direction, each a gap and the running
// band height beyond the last; AreaMode 2 makes none.
TEST_F(ProjectBeamBands, PillarBandsStackLeftwardsByMeasuredWidth)
{
  Make(kMemberPillar, 3);
  struct Case {
    int areaMode;
    std::vector<std::string> captions;
    std::vector<int> kinds;
  };
  // The third caption is asked for instead of written out because it changes with the global axis
  // flag. The kinds of the area bands are the layout codes 4 to 6 joined with the top bar code
  // 0x8000; those of the stirrup bands are the direction numbers.
  const Case cases[] = {
      {0, {"Aree pred. Angolo", "Aree pred. Dir.XX", GetPillarAreaCaption(6)}, {0x8004, 0x8005, 0x8006}},
      {1, {"Staffe Dir.1", "Staffe Dir.2"}, {0, 1}},
      {2, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.areaMode);
    RecorderFixture f;
    CConcreteViewSetting s;
    s.AreaMode = c.areaMode;
    s.SectionRect = T2DRect(-1, 0, 1, 3);
    // The bands' ends reach this far left of the pillar's axis.
    s.AreaBandHeight = 0.5;
    std::vector<std::unique_ptr<TZoneDiagramArea>> areas;
    beam->CreateZoneDiagramAreas(&f.dc, areas, s);
    ASSERT_EQ(areas.size(), c.captions.size());
    // The first band starts one gap of 0.25 left of the section's edge at -1. Each following one
    // moves by the gap and the band height of 0.5, giving -1.25, -2 and -2.75.
    double x = -1 - 0.25;
    for (size_t i = 0; i < areas.size(); ++i) {
      EXPECT_EQ(areas[i]->Caption, c.captions[i]);
      EXPECT_EQ(areas[i]->KindCode, c.kinds[i]);
      // Bar area bands carry -1 as their mode, stirrup bands the index of their direction.
      EXPECT_EQ(areas[i]->Mode, c.areaMode == 0 ? -1 : int(i));
      EXPECT_NEAR(areas[i]->BandOrigin.x, x, 1e-12) << i;
      x -= 0.25 + 0.5;
    }
    EXPECT_NEAR(s.AreaBandHeight, 0.5, 1e-12);
  }
}
