/*
 * Runs formatted text through TMTextParser and checks the pieces it draws: their text, place, font
 * and colour. A code in the text ends the current run, and the recorder notes for each run what
 * was selected at that moment. The block's size and its alignment to the anchor are checked from
 * the parser's own figures and from the bounds of the strokes.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "StrokeRecorder.h"
#include "graphics/DrawData.h"
#include "graphics/MTextParser.h"
#include "graphics/TextFont.h"

namespace {

// Keeps each drawn run with the font and colours in force.
class RunRecorder : public StrokeRecorder {
public:
  using StrokeRecorder::StrokeRecorder;
  struct Run {
    std::string text;
    T3DPoint at;
    int kind;
    double height;
    double oblique;
    int weight;
    std::uint32_t textColour;
  };
  void DrawTextXYZ(double x, double y, double z, const std::string& text) override
  {
    // The font has to be read now: the parser deselects its fonts when it is done. Without a font
    // the numeric fields are 0.
    const TTextFont* f = GetSelectedFont();
    runs.push_back({text, T3DPoint(x, y, z), f ? f->GetKind() : 0, f ? f->m_height : 0.0,
                    f ? f->m_obliqueAngle : 0.0, f ? f->GetLogFont().lfWeight : 0, textColour});
    StrokeRecorder::DrawTextXYZ(x, y, z, text);
  }
  void SetColor(int kind, std::uint32_t colour) override
  {
    // Only kind 3 is the text colour. It is kept until the next such call, so a run gets the last
    // one set before it.
    if (kind == 3)
      textColour = colour;
    StrokeRecorder::SetColor(kind, colour);
  }
  std::vector<Run> runs;
  std::uint32_t textColour = 0;
};

class MTextTest : public ::testing::Test {
protected:
  MTextTest() : device(400, 400), dc(&device, &view, &data) { SetPixelView(view, 400, 400); }
  void SetUp() override { SetFontProgramFolder(MIRANDEL_SOURCE_DIR "/app"); }
  void TearDown() override { FreeVectorFonts(); }
  std::vector<std::string> Texts() const
  {
    std::vector<std::string> out;
    for (const auto& r : dc.runs)
      out.push_back(r.text);
    return out;
  }
  TViewState view;
  TDrawData data;
  CRecordingDC device;
  RunRecorder dc;
};

} // namespace

// romans: "H" measures 18/21 (its right extent), "HH" 36/21.
TEST_F(MTextTest, ParagraphsMakeLinesOfTheBlock)
{
  TMTextParser parser;
  ASSERT_EQ(parser.ParseAndDraw(&dc, T2DPoint(10, 100), "H\\PHH", 0.0, 0.0), 1);
  ASSERT_EQ(parser.GetLines().size(), 2u);
  EXPECT_NEAR(parser.GetBlockWidth(), 36.0 / 21.0, 1e-5);
  // The first line counts its height of 1, the second the line spacing of 5/3, together about
  // 2.667.
  EXPECT_NEAR(parser.GetBlockHeight(), 5.0 / 3.0 + 1.0, 1e-5);
  EXPECT_NEAR(parser.GetWidth(), 36.0 / 21.0, 1e-5);
  // Top-left anchored: the first base line one height down, the next 5/3 lower.
  ASSERT_EQ(Texts(), (std::vector<std::string>{"H", "HH"}));
  EXPECT_NEAR(dc.runs[0].at.y, 99.0, 1e-9);
  EXPECT_NEAR(dc.runs[1].at.y, 100.0 - 5.0 / 3.0 - 1.0, 1e-9);
  EXPECT_EQ(dc.runs[0].kind, TTextFont::kindVector);
  // Bottom-right alignment: the block's lower right corner at the anchor.
  dc.runs.clear();
  parser.m_alignment = 2 | 8;
  ASSERT_EQ(parser.Draw(&dc), 1);
  double minX, maxX, minY, maxY;
  // Cleared between the two drawings, so the bounds come from strokes of one bottom-right aligned
  // block and not from the earlier top-left one.
  dc.strips.clear();
  parser.Draw(&dc);
  dc.Bounds(minX, maxX, minY, maxY);
  EXPECT_NEAR(maxX, 10.0, 1e-5);
  EXPECT_NEAR(minY, 100.0, 1e-5);
  // 36/21 is the width of "HH", the widest line, so this x of about 8.286 is its left end.
  EXPECT_NEAR(parser.GetInsertionPoint(1).x, 10.0 - 36.0 / 21.0, 1e-5);
  EXPECT_EQ(dc.GetSelectedFont(), nullptr); // the parser's fonts are not left behind
}

TEST_F(MTextTest, CodesChangeTheFollowingRuns)
{
  // Escaped braces are text, while bare ones vanish without splitting the run. The unknown code X
  // is skipped up to its semicolon or, where none follows, up to the next paragraph, which
  // swallows "fooB". A semicolon outside a code is plain text. A colour code starts a new run even
  // when the colour stays the same, as with l, m and n.
  const struct {
    const char* text;
    std::vector<std::string> runs;
  } cases[] = {
      {"a\\H2x;b\\H0.5;c", {"a", "b", "c"}},
      {"\\{x{y}z\\}\\\\", {"{xyz}\\"}},
      {"A\\Xfoo;B", {"A", "B"}},
      {"A\\XfooB\\PC", {"A", "C"}},
      {"A;B", {"A;B"}},
      {"\\C1;r\\C256;l\\C300;m\\C268435455;n", {"r", "l", "m", "n"}},
      {"\\Fromans.shx;v\\FArial|b1|i0;g\\Q15;q", {"v", "g", "q"}},
  };
  for (const auto& c : cases) {
    dc.runs.clear();
    TMTextParser parser;
    ASSERT_EQ(parser.ParseAndDraw(&dc, T2DPoint(0, 0), c.text, 0.0, 0.0), 1);
    EXPECT_EQ(Texts(), c.runs) << c.text;
  }
  TMTextParser parser;
  dc.runs.clear();
  parser.ParseAndDraw(&dc, T2DPoint(0, 0), "a\\H2x;b\\H0.5;c", 0.0, 0.0);
  EXPECT_EQ(dc.runs[0].height, 1.0);
  // With the x the number is a factor on the height in force, 2 x 1; without it the number is the
  // height itself, so c gets 0.5 and not 0.5 x 2.
  EXPECT_EQ(dc.runs[1].height, 2.0);
  EXPECT_EQ(dc.runs[2].height, 0.5);
  dc.runs.clear();
  parser.ParseAndDraw(&dc, T2DPoint(0, 0), "\\C1;r\\C256;l\\C300;m\\C268435455;n", 0.0, 0.0);
  EXPECT_EQ(dc.runs[0].textColour, 0x0000FFu);
  for (size_t k = 1; k < 4; ++k)
    EXPECT_EQ(dc.runs[k].textColour, std::uint32_t(CLR_BYLAYER)) << k;
  dc.runs.clear();
  parser.ParseAndDraw(&dc, T2DPoint(0, 0), "\\Fromans.shx;v\\FArial|b1|i0;g\\Q15;q\\F../x.shx;s", 0.0, 0.0);
  EXPECT_EQ(dc.runs[0].kind, TTextFont::kindVector);
  EXPECT_EQ(dc.runs[1].kind, TTextFont::kindGdi);
  EXPECT_EQ(dc.runs[1].weight, FW_BOLD);
  EXPECT_EQ(dc.runs[2].oblique, 15.0);
  // A face that cannot be made leaves the one in use.
  EXPECT_EQ(dc.runs[3].kind, TTextFont::kindGdi);
}

TEST_F(MTextTest, RotatedLinesRunUpwards)
{
  TMTextParser parser;
  // The colour code is there to split the line into two runs. The second starts one "H" further
  // along the line, which at a quarter turn means 18/21 higher at the same x.
  ASSERT_EQ(parser.ParseAndDraw(&dc, T2DPoint(0, 0), "H\\C1;H", std::acos(-1.0) / 2, 0.0), 1);
  ASSERT_EQ(dc.runs.size(), 2u);
  EXPECT_NEAR(dc.runs[1].at.y - dc.runs[0].at.y, 18.0 / 21.0, 1e-6);
  EXPECT_NEAR(dc.runs[1].at.x, dc.runs[0].at.x, 1e-9);
  EXPECT_EQ(parser.Parse(nullptr, T2DPoint(0, 0), "x", 0.0, 0.0), 0);
}
