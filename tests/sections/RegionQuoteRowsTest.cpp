// The dimension rows of the shapes, drawn as dimension objects on a
// drawing context in world units (one unit a pixel).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/RecordingDoubleDC.h"
#include "graphics/DrawData.h"
#include "graphics/StrokeRecorder.h"
#include "graphics/TextFont.h"
#include "sections/ILTRegions.h"
#include "sections/LippedRegions.h"
#include "sections/Section.h"
#include "sections/SolidRegions.h"

namespace {

class TextRecorder : public StrokeRecorder {
public:
  using StrokeRecorder::StrokeRecorder;
  void DrawText(const T3DPoint& at, const std::string& text) override
  {
    texts.push_back({text, World(at), GetTextAlign()});
    fontAngles.push_back(GetSelectedFont() ? GetSelectedFont()->m_angle : -1.0);
    StrokeRecorder::DrawText(at, text);
  }
  std::vector<Text> texts;
  std::vector<double> fontAngles;
};

struct Expected {
  const char* text;
  double x, y;
};

class RegionQuoteRows : public testing::Test {
protected:
  RegionQuoteRows() : device(1000, 1000), dc(&device, &view, &data)
  {
    SetPixelView(view, 1000, 1000);
    data.CreateDefaults();
  }
  void SetUp() override { SetFontProgramFolder(MIRANDEL_SOURCE_DIR "/app"); }
  void TearDown() override { FreeVectorFonts(); }
  static T2DRect Unset()
  {
    T2DRect r;
    r.SetEmpty();
    return r;
  }
  // Every expected value text once, where it belongs (order free).
  void ExpectTexts(std::vector<Expected> expected)
  {
    ASSERT_EQ(dc.texts.size(), expected.size());
    for (const auto& t : dc.texts) {
      auto it = std::find_if(expected.begin(), expected.end(), [&](const Expected& e) {
        return t.text == e.text && std::fabs(t.at.x - e.x) < 1e-6 && std::fabs(t.at.y - e.y) < 1e-6;
      });
      EXPECT_NE(it, expected.end()) << t.text << " at " << t.at.x << ", " << t.at.y;
      if (it != expected.end())
        expected.erase(it);
    }
  }
  TViewState view;
  TDrawData data;
  CRecordingDC device;
  TextRecorder dc;
};

// The default style: row step 1 x (2.5 + 2 x 0.625) = 3.75; a value stands
// 0.625 + 2.5 / 2 = 1.875 from its dimension line, on the side the text
// reads upwards from (left of a vertical line).

TEST_F(RegionQuoteRows, RectangleWidthAndHeightShareOneRow)
{
  TRectSolidRegion r;
  ASSERT_EQ(r.SetDimensions(40, 30, 0, 0, 0, 0), 1);
  // Box (-15, -20, 15, 20): the row passes through (-18.75, -23.75).
  ASSERT_EQ(r.DrawWithQuotes(dc, Unset(), 3, nullptr, nullptr), 1);
  ExpectTexts({{"30.00", 0, -23.75 + 1.875}, {"40.00", -18.75 - 1.875, 0}});
}

TEST_F(RegionQuoteRows, CircleDiameterGoesThroughTheFrame)
{
  TCircularSolidRegion c;
  ASSERT_EQ(c.SetDimensions(40, 0, 0, 0, 0, 0), 1);
  // A quarter turn and a shift: (20, 0) -> (100, 70), (-20, 0) -> (100, 30);
  // the row point stays from the unframed box: (-23.75, -23.75).
  TRegionQuoteFrame frame;
  const double m[6] = {0, -1, 100, 1, 0, 50};
  std::copy(m, m + 6, frame.m);
  ASSERT_EQ(c.DrawWithQuotes(dc, Unset(), 0, nullptr, &frame), 1);
  ExpectTexts({{"40.00", -23.75 - 1.875, 50}});
}

TEST_F(RegionQuoteRows, GivenBoxAndStyleSetTheRows)
{
  TRectSolidRegion r;
  ASSERT_EQ(r.SetDimensions(40, 30, 0, 0, 0, 0), 1);
  TQuoteStyle style = *data.GetCurrentQuoteStyle();
  // Step 7.5; the gap and the text double too: 3.75 off the line.
  style.m_overallScale = 2;
  ASSERT_EQ(r.DrawWithQuotes(dc, T2DRect(-100, -50, 100, 50), 0, &style, nullptr), 1);
  ExpectTexts({{"30.00", 0, -57.5 + 3.75}, {"40.00", -107.5 - 3.75, 0}});
}

TEST_F(RegionQuoteRows, TeeRowsPiecesThenOverall)
{
  TSimplexTRegion t;
  ASSERT_EQ(t.SetDimensions(600, 800, 120, 300, 0, 0), 1);
  // Centroid 360 above the stem's foot, 400 from the flange's end: box
  // (-400, -360, 400, 240); row 1 through (-403.75, -363.75), row 2
  // through (-407.5, -367.5).
  ASSERT_EQ(t.DrawWithQuotes(dc, Unset(), 0, nullptr, nullptr), 1);
  const double h1 = -363.75 + 1.875, h2 = -367.5 + 1.875, v1 = -403.75 - 1.875, v2 = -407.5 - 1.875;
  ExpectTexts({{"480.00", v1, -120},
               {"120.00", v1, 180},
               {"250.00", -275, h1},
               {"300.00", 0, h1},
               {"250.00", 275, h1},
               {"600.00", v2, -60},
               {"800.00", 0, h2}});
}

TEST_F(RegionQuoteRows, LippedTeeMeasuresItsPlainTee)
{
  // D 400, B 300, T1 20, T2 100, lips 10 thick and 50 long: the lips add
  // no dimension to the rows.
  TTRegion t;
  ASSERT_EQ(t.SetDimensions(400, 300, 20, 100, 10, 50), 1);
  ASSERT_EQ(t.GetOutline()->at(0)->GetSize(), 12);
  ASSERT_EQ(t.DrawWithQuotes(dc, Unset(), 0, nullptr, nullptr), 1);
  std::vector<std::string> texts;
  for (const auto& x : dc.texts)
    texts.push_back(x.text);
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"100.00", "100.00", "100.00", "20.00", "300.00", "380.00", "400.00"}));
  // The stem's width at its mid-point, on row 1 below the box.
  const T2DRect box = t.GetBoundingRect();
  int stem = 0;
  for (const auto& x : dc.texts)
    stem += x.text == "100.00" && std::fabs(x.at.x - (box.x1 + 150)) < 1e-6 &&
            std::fabs(x.at.y - (box.y1 - 3.75 + 1.875)) < 1e-6;
  EXPECT_EQ(stem, 1);
}

TEST_F(RegionQuoteRows, LShapedBeamRowsOnEitherSide)
{
  // D 600, B 800, T1 120, T2 300: the same properties as the T, so the
  // same centroid (x 400 from the flange's end, y 360 above the foot).
  for (int side : {0, 1}) {
    SCOPED_TRACE(side);
    dc.texts.clear();
    TRectLRegion l(side);
    ASSERT_EQ(l.SetDimensions(600, 800, 120, 300, 0, 0), 1);
    const T2DRect box = l.GetBoundingRect();
    const double h1 = box.y1 - 3.75 + 1.875, h2 = box.y1 - 7.5 + 1.875;
    const double v1 = box.x1 - 3.75 - 1.875, v2 = box.x1 - 7.5 - 1.875;
    // Leg 0..300 (side 0) or 500..800 (side 1) from the box's left side.
    const double leg = side ? box.x1 + 650 : box.x1 + 150, rest = side ? box.x1 + 250 : box.x1 + 550;
    ASSERT_EQ(l.DrawWithQuotes(dc, Unset(), 0, nullptr, nullptr), 1);
    ExpectTexts({{"300.00", leg, h1},
                 {"500.00", rest, h1},
                 {"480.00", v1, box.y1 + 240},
                 {"120.00", v1, box.y1 + 540},
                 {"800.00", box.x1 + 400, h2},
                 {"600.00", v2, box.y1 + 300}});
  }
}

// Labels on a window context go through the drawing helpers' dimension:
// its value centred on the dimension line, which sits where the labels put
// it (3 x spacing x text height off the shape, here 6).
TEST_F(RegionQuoteRows, LabelsOnAWindowUseTheDimensionHelper)
{
  TRectSolidRegion r;
  ASSERT_EQ(r.SetDimensions(40, 30, 0, 0, 0, 0), 1);
  ASSERT_EQ(r.DrawWithLabels(dc, 1, 2, 1), 1);
  ExpectTexts({{"30.000", 0, -26}, {"40.000", -21, 0}});
  for (const auto& t : dc.texts)
    EXPECT_EQ(t.align, 14) << t.text;
  // The tick of the width's left end crosses the line at (-15, -26).
  bool tick = false;
  for (const auto& s : dc.strips)
    tick = tick || (s.size() == 2 && std::fabs(s[0].x + s[1].x + 30) < 1e-9 && std::fabs(s[0].y + s[1].y + 52) < 1e-9 &&
                    std::fabs(s[0].x - s[1].x) > 1e-6);
  EXPECT_TRUE(tick);
}

// Rectangle 40 x 30: A 1200, I11 160000, I22 90000; the axes are
// 0.8 x (sqrt(I11 / A) + sqrt(I22 / A)) / 2 = 8.08290 long, labels
// 12 high (one unit a pixel) just beyond their tips.
TEST_F(RegionQuoteRows, PrincipalAxesOnAWindowReadAlongAxisOne)
{
  TRectSolidRegion r;
  ASSERT_EQ(r.SetDimensions(40, 30, 0, 0, 0, 0), 1);
  TSectionProps turned = r.GetPropertyBlock();
  turned[TSectionProps::Rotation] = 3 * std::acos(0.5) / 6; // 30 degrees
  r.DrawPrincipalAxes(dc, "1", "2", 1, &turned);
  const double l = 0.8 * (std::sqrt(160000.0 / 1200) + std::sqrt(90000.0 / 1200)) / 2;
  EXPECT_NEAR(l, 8.08290, 1e-5);
  const double c = std::sqrt(3.0) / 2, s = 0.5;
  ExpectTexts({{"1", (l + 6) * c, (l + 6) * s}, {"2", -(l + 10.5) * s, (l + 10.5) * c}});
  ASSERT_EQ(dc.fontAngles.size(), 2u);
  EXPECT_NEAR(dc.fontAngles[0], 30, 1e-9);
  EXPECT_NEAR(dc.fontAngles[1], 30, 1e-9);
  EXPECT_EQ(dc.GetSelectedFont(), nullptr);
  // Each tip: its axis line and an arrow head.
  for (const T2DPoint tip : {T2DPoint(l * c, l * s), T2DPoint(-l * s, l * c)}) {
    int touching = 0;
    for (const auto& strip : dc.strips)
      touching += std::any_of(strip.begin(), strip.end(), [&](const T3DPoint& p) {
        return std::fabs(p.x - tip.x) < 1e-9 && std::fabs(p.y - tip.y) < 1e-9;
      });
    EXPECT_GE(touching, 2) << tip.x << ", " << tip.y;
  }
}

TEST_F(RegionQuoteRows, AngleHasNoRows)
{
  TSimplexLRegion l;
  ASSERT_EQ(l.SetDimensions(200, 100, 10, 10, 0, 0), 1);
  EXPECT_EQ(l.DrawWithQuotes(dc, Unset(), 0, nullptr, nullptr), 1);
  EXPECT_TRUE(dc.texts.empty());
  EXPECT_TRUE(dc.strips.empty());
}

TEST_F(RegionQuoteRows, NoRowsWithoutADimensionContextOrStyle)
{
  TRectSolidRegion r;
  ASSERT_EQ(r.SetDimensions(40, 30, 0, 0, 0, 0), 1);
  RecordingDoubleDC plain;
  EXPECT_EQ(r.DrawWithQuotes(plain, Unset(), 0, nullptr, nullptr), 0);
  TextRecorder bare(&device, &view, nullptr);
  EXPECT_EQ(r.DrawWithQuotes(bare, Unset(), 0, nullptr, nullptr), 0);
  EXPECT_TRUE(bare.texts.empty());
}

} // namespace

namespace {

// A section that records when it is asked for its verification drawing.
class CheckedSection : public TSection {
public:
  using TSection::TSection;
  int DrawCheckResults(IDoubleDC&, const std::string& quantity, const double*, int) override
  {
    quantities.push_back(quantity);
    return 1;
  }
  std::vector<std::string> quantities;
};

TEST_F(RegionQuoteRows, SectionDrawingTurnsByItsAngleAndRestoresTheView)
{
  CheckedSection s(std::make_unique<TRectSolidRegion>());
  s.GetRegion()->SetDimensions(500, 300, 0, 0, 0, 0);
  const TTrfMatrix before(view.GetCurrentMatrix());
  struct Case {
    double angle;
    double width, height;
  };
  // Depth 500 along y, width 300 along x.
  const double c30 = std::cos(std::numbers::pi / 6);
  for (const Case& c : {Case{0.0, 300, 500}, Case{std::numbers::pi / 2, 500, 300}, Case{std::numbers::pi, 300, 500},
                        Case{std::numbers::pi / 6, 300 * c30 + 500 * 0.5, 300 * 0.5 + 500 * c30}}) {
    dc.strips.clear();
    s.Draw(dc, 10, c.angle, 0);
    double x0, x1, y0, y1;
    dc.Bounds(x0, x1, y0, y1);
    EXPECT_NEAR(x1 - x0, c.width, 1e-9) << c.angle;
    EXPECT_NEAR(y1 - y0, c.height, 1e-9) << c.angle;
    EXPECT_TRUE(view.GetCurrentMatrix().IsEqual(before)) << c.angle;
  }
  // The verification is drawn only for a real quantity with forces.
  const double forces[6] = {1, 2, 3, 4, 5, 6};
  s.Draw(dc, 10, 0.0, SECTION_DRAW_CHECK_RESULTS, "Ness. par.", forces);
  s.Draw(dc, 10, 0.0, SECTION_DRAW_CHECK_RESULTS, "Sigma VM", nullptr);
  s.Draw(dc, 10, 0.0, 0, "Sigma VM", forces);
  EXPECT_TRUE(s.quantities.empty());
  s.Draw(dc, 10, 0.0, SECTION_DRAW_CHECK_RESULTS, "Sigma VM", forces);
  EXPECT_EQ(s.quantities, std::vector<std::string>{"Sigma VM"});
}

} // namespace
