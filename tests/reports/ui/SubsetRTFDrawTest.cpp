// A heading drawn by the cell-text renderer on a real bitmap, with the
// fonts of the display.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include "platform/ui/WxDC.h"
#include "reports/SubsetRTF.h"
#include "support/GuiTest.h"

namespace {

// Draws a heading with a subscript into a white bitmap, then finds the glyphs again from the dark
// pixels and compares their boxes. Ink is one such box with inclusive edges; it starts inside out,
// so the first Add sets all four.
struct Ink {
  int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
  void Add(int x, int y)
  {
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
};

} // namespace

TEST(SubsetRTFDraw, SubscriptIsLowerAndSmallerAndTheWholeIsCentred)
{
  constexpr int W = 200, H = 40;
  wxBitmap bitmap(W, H, 24);
  wxMemoryDC memory(bitmap);
  memory.SetBackground(*wxWHITE_BRUSH);
  memory.Clear();
  std::string plain;
  {
    CWxDC device(memory);
    TSubsetRTF subset(MM_TWIPS);
    subset.SetVerticalAlignment(4);
    ASSERT_EQ(subset.Parse(&device, {0, 0, W, H}, "\\qc{I\\sub 11\\nosupersub }"), 1);
    plain = subset.GetPlainText();
    EXPECT_EQ(device.GetMapMode(), MM_TEXT);
  }
  EXPECT_EQ(plain, "I11");

  // Columns with ink, split into glyphs at blank columns: "I", "1", "1".
  std::vector<Ink> glyphs;
  bool inGlyph = false;
  wxColour colour;
  for (int x = 0; x < W; ++x) {
    bool ink = false;
    for (int y = 0; y < H; ++y) {
      memory.GetPixel(x, y, &colour);
      // The three channels must average below 160 to count as ink, so the pale edges of smoothed
      // text do not join neighbouring glyphs.
      if (colour.Red() + colour.Green() + colour.Blue() < 3 * 160) {
        if (!inGlyph)
          glyphs.emplace_back();
        inGlyph = ink = true;
        glyphs.back().Add(x, y);
      }
    }
    // A column without ink closes the glyph, and the next dark pixel then opens a new box.
    inGlyph = ink;
  }
  ASSERT_EQ(glyphs.size(), 3u);
  const Ink& I = glyphs[0];
  Ink eleven = glyphs[1];
  eleven.Add(glyphs[2].left, glyphs[2].top);
  eleven.Add(glyphs[2].right, glyphs[2].bottom);
  EXPECT_GT(eleven.bottom, I.bottom);                      // lower
  EXPECT_LT(eleven.bottom - eleven.top, I.bottom - I.top); // smaller
  // The right edge is inclusive, hence the + 1: ink from 90 to 109 has its middle at 100.
  const int middle = (I.left + eleven.right + 1) / 2;
  EXPECT_NEAR(middle, W / 2, 3); // centred
  EXPECT_NEAR((I.top + eleven.bottom + 1) / 2, H / 2, 4);
}
