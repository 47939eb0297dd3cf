#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/RecordingDC.h"
#include "reports/RtfGroup.h"
#include "reports/SubsetRTF.h"

namespace {

// A device of 1440 pixels per inch, so that a twip is a pixel and only the
// y axis turns; glyphs are half as wide as the font is high, three quarters
// of the height above the baseline.
class GlyphDC : public CRecordingDC {
public:
  GlyphDC() : CRecordingDC(10000, 10000) {}

  struct Text {
    int x, y;
    std::string text;
    LOGFONT font;
    COLORREF colour;
  };
  std::vector<Text> texts;

  CSize GetTextExtent(const std::string& text) const override
  {
    const int h = std::abs(m_font.lfHeight);
    return {static_cast<int>(text.size()) * h / 2, h};
  }
  int GetDeviceCaps(int) const override { return 1440; }

protected:
  void OnGetTextMetrics(TEXTMETRIC& tm) const override
  {
    const int h = std::abs(m_font.lfHeight);
    tm.tmHeight = h;
    tm.tmAscent = h * 3 / 4;
    tm.tmDescent = h - tm.tmAscent;
  }
  void OnSelectFont(const CFont& font) override { m_font = font.m_logFont; }
  void OnTextOut(int x, int y, const std::string& text) override
  {
    texts.push_back({x, y, text, m_font, GetTextColor()});
  }

private:
  LOGFONT m_font;
};

// Device rectangle of a header cell: 4000 x 400 twips.
const CRect kCell{0, 0, 4000, 400};

std::vector<GlyphDC::Text> Draw(const std::string& rtf, int verticalMode = 8, std::string* plain = nullptr)
{
  GlyphDC dc;
  TSubsetRTF subset(MM_TWIPS);
  subset.SetVerticalAlignment(verticalMode);
  EXPECT_EQ(subset.Parse(&dc, kCell, rtf), 1);
  EXPECT_EQ(dc.GetMapMode(), MM_TEXT);
  if (plain)
    *plain = subset.GetPlainText();
  return dc.texts;
}

} // namespace

TEST(SubsetRTF, RunsArePlacedByTabStopsAndAlignment)
{
  auto texts = Draw("\\tqr\\tx2000 a\\tab b");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].x, 0);
  EXPECT_EQ(texts[1].text, "b");
  EXPECT_EQ(texts[1].x + 80, 2000); // 8 points: 80 twips wide

  texts = Draw("\\tqc\\tx2000 a\\tab bb\\tab c");
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[1].x, 2000 - 80); // centred on the stop
  EXPECT_EQ(texts[2].x, 2080);      // no stop beyond: stays where it is

  texts = Draw("\\qr x");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].x + 80, 4000);

  texts = Draw("\\qc ab");
  EXPECT_EQ(texts[0].x, (4000 - 160) / 2);
  // The baseline sits on the bottom edge (device y 400) by default.
  EXPECT_EQ(texts[0].y, 400);
}

TEST(SubsetRTF, FontSizeAndStyleWords)
{
  auto texts = Draw("\\fs40 A\\f1 B\\b Bold\\b0  normal\\i\\ul u\\ulnone\\i0 v");
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[0].font.lfHeight, -400); // 20 points
  EXPECT_STREQ(texts[0].font.lfFaceName, "Times New Roman");
  EXPECT_EQ(texts[1].font.lfHeight, -400);
  EXPECT_STREQ(texts[1].font.lfFaceName, "Arial");
  EXPECT_EQ(texts[2].font.lfWeight, FW_BOLD);
  EXPECT_EQ(texts[3].text, " normal");
  EXPECT_EQ(texts[3].font.lfWeight, 0);
  EXPECT_EQ(texts[4].font.lfItalic, 1);
  EXPECT_EQ(texts[4].font.lfUnderline, 1);
  EXPECT_EQ(texts[5].font.lfItalic, 0);
  EXPECT_EQ(texts[5].font.lfUnderline, 0);
  EXPECT_EQ(Draw("\\b1 x")[0].font.lfWeight, 0);
}

TEST(SubsetRTF, SubscriptIsSmallerAndLowerAndTheWholeIsCentred)
{
  std::string plain;
  auto texts = Draw("\\qc{I\\sub 11\\nosupersub }", 4, &plain);
  EXPECT_EQ(plain, "I11");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].font.lfHeight, -160);
  EXPECT_EQ(texts[1].font.lfHeight, -106); // two thirds of 8 points, truncated
  EXPECT_EQ(texts[1].y - texts[0].y, 26);  // a quarter of it lower (device y down)
  // Widths 80 and 2 x 53: centred in 4000.
  EXPECT_EQ(texts[0].x, (4000 - 186) / 2);
  EXPECT_EQ(texts[1].x, texts[0].x + 80);
  // Centred vertically: high 120 (ascent of "I"), low -26 - 27 = -53.
  const int offset = (400 - 53 - 120) / 2 + 53;
  EXPECT_EQ(texts[0].y, 400 - offset);

  texts = Draw("x\\super 2\\nosupersub");
  EXPECT_EQ(texts[0].y - texts[1].y, 26); // raised
}

TEST(SubsetRTF, EscapesBracesAndWordEnds)
{
  struct Case {
    const char* rtf;
    const char* plain;
  } cases[] = {
      {"caff\\'e8 ok", "caff\xC3\xA8 ok"},
      {"x\\'e9", "x\xC3\xA9"},
      {"\\{x", "x"},
      {"\\\\b x", "\\x"},
      {"a\\super 4\\nosupersub]", "a4]"},
      {"\\par\\plain\\pard z", "z"},
      {"\\f1 Area", "Area"},
      {"\\fs1234567890123456789 big", "big"},
  };
  for (const Case& c : cases) {
    std::string plain;
    Draw(c.rtf, 8, &plain);
    EXPECT_EQ(plain, c.plain) << c.rtf;
  }
  // "\\b" draws a backslash and turns bold on.
  const auto texts = Draw("\\\\b x");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "\\");
  EXPECT_EQ(texts[1].font.lfWeight, FW_BOLD);
}

TEST(SubsetRTF, WordsWithoutAnEntryChangeNothing)
{
  auto texts = Draw("\\cf5 a\\cf99 b\\f1 c\\f99 d\\f e\\cf f\\tab g");
  ASSERT_EQ(texts.size(), 7u);
  EXPECT_EQ(texts[0].colour, RGB(255, 0, 0));
  EXPECT_EQ(texts[1].colour, RGB(255, 0, 0));
  EXPECT_STREQ(texts[3].font.lfFaceName, "Arial");
  EXPECT_STREQ(texts[4].font.lfFaceName, "Arial");
  EXPECT_EQ(texts[5].colour, RGB(255, 0, 0));
  std::string plain;
  Draw("\\" + std::string(300, 'q') + " x\\'" + std::string(40, 'f') + " y", 8, &plain);
  EXPECT_EQ(plain, "x\xC3\xBF" + std::string(38, 'f') + " y");
}

TEST(SubsetRTF, WithoutADeviceOnlyMeasuresAndRepeatsItself)
{
  TSubsetRTF subset(MM_TWIPS);
  EXPECT_EQ(subset.Parse(nullptr, kCell, "\\b R\\sub 1"), 1);
  EXPECT_EQ(subset.GetPlainText(), "R1");

  GlyphDC dc;
  subset.Parse(&dc, kCell, "\\qc a\\tab b");
  const auto first = dc.texts;
  dc.texts.clear();
  subset.Parse(&dc, kCell, "\\qc a\\tab b");
  ASSERT_EQ(dc.texts.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(dc.texts[i].x, first[i].x);
    EXPECT_EQ(dc.texts[i].y, first[i].y);
  }
}

TEST(SubsetRTF, PixelDevicesGetTwipsConverted)
{
  // 96 pixels per inch: 8 points are 10.67 pixels, a twip 1/15 pixel.
  CRecordingDC dc(200, 100);
  TSubsetRTF subset(MM_TWIPS);
  ASSERT_EQ(subset.Parse(&dc, {0, 0, 200, 20}, "x"), 1);
  const auto calls = dc.Calls();
  bool drawn = false;
  for (const std::string& call : calls)
    drawn = drawn || call == "TextOut(0,20,\"x\")";
  EXPECT_TRUE(drawn);
  bool font = false;
  for (const std::string& call : calls)
    font = font || call == "SelectFont(Times New Roman,-11,0)";
  EXPECT_TRUE(font);
}
