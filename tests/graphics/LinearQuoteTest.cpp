/*
 * Draws linear dimensions into a recorder and checks the texts and strokes that come out, then
 * tests the line breaking and the colour numbers on their own. A test gives a TLinearQuote its
 * geometry, calls Draw and reads texts, font angles and strips back from the recorder. Strips pile
 * up in drawing order, text before lines, so a test either skips the text's strips or clears the
 * recorder first.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "StrokeRecorder.h"
#include "graphics/AciColor.h"
#include "graphics/DrawData.h"
#include "graphics/LinearQuote.h"
#include "graphics/TextFont.h"

namespace {

// Keeps the texts with where they are drawn.
class QuoteRecorder : public StrokeRecorder {
public:
  using StrokeRecorder::StrokeRecorder;
  void DrawText(const T3DPoint& at, const std::string& text) override
  {
    // Font and alignment are read during the call, because Draw puts both back before it returns
    // and a test could no longer see them.
    texts.push_back({text, World(at), GetTextAlign()});
    fontAngles.push_back(GetSelectedFont() ? GetSelectedFont()->m_angle : -1.0);
    StrokeRecorder::DrawText(at, text);
  }
  std::vector<Text> texts;
  std::vector<double> fontAngles;
};

class LinearQuoteTest : public ::testing::Test {
protected:
  LinearQuoteTest() : device(400, 400), dc(&device, &view, &data)
  {
    SetPixelView(view, 400, 400);
    data.CreateDefaults();
  }
  void SetUp() override { SetFontProgramFolder(MIRANDEL_SOURCE_DIR "/app"); }
  void TearDown() override { FreeVectorFonts(); }
  // The lines drawn outside the text: two-point strips that are not the
  // text's strokes (drawn before them) are the dimension's.
  std::vector<std::vector<T3DPoint>> Lines(size_t from) const
  {
    return std::vector<std::vector<T3DPoint>>(dc.strips.begin() + std::ptrdiff_t(from), dc.strips.end());
  }
  TViewState view;
  TDrawData data;
  CRecordingDC device;
  // Holds the addresses of the view, the data and the device, so it stays the last member: made
  // after them and destroyed before them.
  QuoteRecorder dc;
};

// The order of the two ends counts. A failed size check leaves this helper alone, so callers check
// the number of lines themselves before they index them.
void ExpectSegment(const std::vector<T3DPoint>& s, double x1, double y1, double x2, double y2, const char* what)
{
  ASSERT_EQ(s.size(), 2u) << what;
  EXPECT_NEAR(s[0].x, x1, 1e-4) << what;
  EXPECT_NEAR(s[0].y, y1, 1e-4) << what;
  EXPECT_NEAR(s[1].x, x2, 1e-4) << what;
  EXPECT_NEAR(s[1].y, y2, 1e-4) << what;
}

} // namespace

// The standard style: text 2.5 high with a gap of 0.625, ticks of 2.5,
// the line 1 beyond the extension lines, these 1.25 beyond the line and
// 0.625 short of the points. "100.00" in romans is 101/21 x 2.5 wide.
TEST_F(LinearQuoteTest, HorizontalDimensionInTheStandardStyle)
{
  TLinearQuote quote;
  quote.SetGeometry(T3DPoint(0, 0, 0), T3DPoint(100, 0, 0), TLinearQuote::kindHorizontal, T3DPoint(0, -10, 0));
  quote.Draw(&dc, nullptr);
  ASSERT_EQ(dc.texts.size(), 1u);
  EXPECT_EQ(dc.texts[0].text, "100.00");
  EXPECT_NEAR(dc.texts[0].at.x, 50.0, 1e-9);
  EXPECT_NEAR(dc.texts[0].at.y, -8.125, 1e-9);
  EXPECT_EQ(dc.texts[0].align, 0x2E);
  const double halfBox = 101.0 / 21.0 * 2.5 / 2 + 0.625;
  EXPECT_NEAR(50.0 - halfBox, 43.3631, 1e-4);
  // After the text's strokes: two line pieces, two ticks, two extension lines.
  size_t first = 0;
  // The text's strokes start above the line, so the first strip that starts at y = -10 is the line
  // itself. The first tick starts higher again, at -8.75, so the search has to stop at the first
  // hit.
  while (first < dc.strips.size() && dc.strips[first][0].y > -9.99)
    ++first;
  const auto lines = Lines(first);
  ASSERT_EQ(lines.size(), 6u);
  ExpectSegment(lines[0], -1, -10, 50 - halfBox, -10, "first piece");
  ExpectSegment(lines[1], 50 + halfBox, -10, 101, -10, "second piece");
  // A tick reaches 1.25, half its size, to both sides of the line's end in x and in y: about (0,
  // -10) that is (1.25, -8.75) to (-1.25, -11.25).
  ExpectSegment(lines[2], 1.25, -8.75, -1.25, -11.25, "first tick");
  ExpectSegment(lines[3], 98.75, -11.25, 101.25, -8.75, "second tick");
  ExpectSegment(lines[4], 0, -11.25, 0, -0.625, "first extension");
  ExpectSegment(lines[5], 100, -11.25, 100, -0.625, "second extension");
  EXPECT_EQ(quote.m_textAngle, 0.0);
  // The alignment was 0x2E while the text was drawn; Draw has to leave the context as it found it.
  EXPECT_EQ(dc.GetSelectedFont(), nullptr);
  EXPECT_EQ(dc.GetTextAlign(), 0);
}

TEST_F(LinearQuoteTest, AStyleMadeByNameDrawsTheDefaultTicks)
{
  data.SetCurrentQuoteStyle("FROM OUTSIDE");
  TLinearQuote quote;
  quote.SetGeometry(T3DPoint(0, 0, 0), T3DPoint(100, 0, 0), TLinearQuote::kindHorizontal,
                    T3DPoint(0, -10, 0));
  quote.Draw(&dc, nullptr);
  size_t first = 0;
  while (first < dc.strips.size() && dc.strips[first][0].y > -9.99)
    ++first;
  const auto lines = Lines(first);
  ASSERT_EQ(lines.size(), 6u);
  ExpectSegment(lines[2], 1.25, -8.75, -1.25, -11.25, "first tick");
  ExpectSegment(lines[3], 98.75, -11.25, 101.25, -8.75, "second tick");
}

TEST_F(LinearQuoteTest, TextsPlacementsAndStyles)
{
  // Pointing left: read from the left all the same.
  TLinearQuote left;
  left.SetGeometry(T3DPoint(100, 0, 0), T3DPoint(0, 0, 0), TLinearQuote::kindHorizontal, T3DPoint(0, -10, 0));
  left.m_text = "L = <> cm";
  left.Draw(&dc, nullptr);
  EXPECT_EQ(left.m_textAngle, 0.0);
  ASSERT_EQ(dc.texts.size(), 1u);
  EXPECT_EQ(dc.texts[0].text, "L = 100.00 cm");

  // Beside the first extension line: turned a quarter, on the far side.
  TQuoteStyle* style = data.GetCurrentQuoteStyle();
  // The text's placement is a field of several bits, so it is cleared before the new value goes
  // in; the other flags stay.
  style->m_flags = (style->m_flags & ~0xF00) | 0x400;
  dc.texts.clear();
  dc.fontAngles.clear();
  TLinearQuote aligned;
  ASSERT_EQ(aligned.SetPoints(T3DPoint(0, 0, 0), T3DPoint(30, 40, 0), T3DPoint(-8, 6, 0)), 1);
  aligned.m_text = "fixed";
  aligned.Draw(&dc, nullptr);
  ASSERT_EQ(dc.texts.size(), 1u);
  EXPECT_EQ(dc.texts[0].text, "fixed");
  // The dimension itself slopes by about 53.13 degrees. The font's angle is a plain 90, so that
  // slope is not part of it.
  EXPECT_EQ(dc.fontAngles[0], 90.0);
  // The line start (-8, 6) lies 10 from the first point along e = (0.8, -0.6).
  EXPECT_LT(dc.texts[0].at.x, -8.0);
  EXPECT_GT(dc.texts[0].at.y, 6.0);

  // A style made by name after the defaults has no text style: the
  // standard one writes its text. Without a current style nothing is drawn.
  data.SetCurrentQuoteStyle("LATER");
  ASSERT_EQ(data.GetCurrentQuoteStyle()->m_textStyle, nullptr);
  dc.texts.clear();
  left.Draw(&dc, nullptr);
  ASSERT_EQ(dc.texts.size(), 1u);
  EXPECT_EQ(data.GetCurrentTextStyle()->m_name, "STANDARD");
  data.SetCurrentQuoteStyle("");
  dc.texts.clear();
  dc.strips.clear();
  left.Draw(&dc, nullptr);
  EXPECT_TRUE(dc.texts.empty());
  EXPECT_TRUE(dc.strips.empty());
  // Degenerate: coincident points.
  TLinearQuote none;
  EXPECT_EQ(none.SetPoints(T3DPoint(1, 1, 0), T3DPoint(1, 1, 0), T3DPoint(0, 0, 0)), 0);
  // The style is passed in because no style is current here: nothing drawn must come from the
  // coincident points, not from a missing style.
  none.Draw(&dc, style);
  EXPECT_TRUE(dc.strips.empty());
}

TEST_F(LinearQuoteTest, MTextDimensionAndOffsets)
{
  TQuoteStyle* style = data.GetCurrentQuoteStyle();
  style->m_flags |= 0x40000;
  TLinearQuote quote;
  // The measured direction is up, so a positive offset of 10 puts the line to its left, at x =
  // -10.
  ASSERT_EQ(quote.SetPointsOffset(T3DPoint(0, 0, 0), T3DPoint(0, 50, 0), 10.0), 1);
  EXPECT_NEAR(quote.m_lineStart.x, -10.0, 1e-12);
  EXPECT_NEAR(quote.m_lineEnd.y, 50.0, 1e-12);
  quote.m_text = "\\H0.5x;<>";
  quote.Draw(&dc, nullptr);
  ASSERT_EQ(dc.texts.size(), 1u);
  EXPECT_EQ(dc.texts[0].text, "50.00");
  // In radians, unlike the font's angle of 90.0 above.
  EXPECT_NEAR(quote.m_textAngle, std::acos(-1.0) / 2, 1e-12);
}

TEST(BreakLineAtBox, Cases)
{
  // The result runs from a to b with the crossings between them. Four points are two pieces with
  // the box cut out; a line ending inside keeps its end as a third point. Running along an edge
  // counts as crossing, and a crossing at a corner or at the line's own end appears once, not
  // twice.
  const T2DPoint box[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  const struct {
    const char* what;
    T2DPoint a, b;
    std::vector<T2DPoint> expected;
  } cases[] = {
      {"through", {-3, 0}, {3, 0}, {{-3, 0}, {-1, 0}, {1, 0}, {3, 0}}},
      {"along the lower edge", {-3, -1}, {3, -1}, {{-3, -1}, {-1, -1}, {1, -1}, {3, -1}}},
      {"missing", {-3, 2}, {3, 2}, {{-3, 2}, {3, 2}}},
      {"ending inside", {-3, 0}, {0, 0}, {{-3, 0}, {-1, 0}, {0, 0}}},
      {"ending on the edge", {-3, 0}, {-1, 0}, {{-3, 0}, {-1, 0}}},
      {"diagonal", {-3, -3}, {3, 3}, {{-3, -3}, {-1, -1}, {1, 1}, {3, 3}}},
  };
  for (const auto& c : cases) {
    std::vector<T2DPoint> points;
    TLinearQuote::BreakLineAtBox(box, c.a, c.b, points);
    ASSERT_EQ(points.size(), c.expected.size()) << c.what;
    for (size_t k = 0; k < points.size(); ++k) {
      EXPECT_NEAR(points[k].x, c.expected[k].x, 1e-9) << c.what;
      EXPECT_NEAR(points[k].y, c.expected[k].y, 1e-9) << c.what;
    }
  }
}

TEST(AciColor, NumbersOfPaletteColours)
{
  // A COLORREF has red in its lowest byte, so 0x0000FF is red and 0xFF0000 blue. Both 0x123456 and
  // black give 7, so a 7 does not tell which colour was asked for.
  const struct {
    COLORREF colour;
    int index;
  } cases[] = {{0x0000FF, 1}, {0x007FFF, 30}, {0xC0C0C0, 9}, {0xFFFFFF, 255}, {0x123456, 7}, {0x000000, 7},
               {0xFF0000, 5}};
  for (const auto& c : cases)
    EXPECT_EQ(GetAciColorIndex(c.colour), c.index) << std::hex << c.colour;
}
