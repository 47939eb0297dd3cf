// Line types on a real wx device: a printed or exported drawing keeps its
// dashed and dotted lines, as the screen's OpenGL stipple shows them.
#include <gtest/gtest.h>

#include <vector>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include "graphics/DoubleDC.h"
#include "graphics/PixelView.h"
#include "graphics/ViewState.h"
#include "platform/ui/WxDC.h"
#include "support/GuiTest.h"

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 20;

// The ink along the middle row after drawing one horizontal line of a type
// and width across the bitmap: true where the pixel is not white.
std::vector<bool> InkOfLine(int lineType, int width)
{
  wxBitmap bitmap(kWidth, kHeight, 24);
  wxMemoryDC memory(bitmap);
  memory.SetBackground(*wxWHITE_BRUSH);
  memory.Clear();
  CWxDC device(memory);
  TViewState view;
  SetPixelView(view, kWidth, kHeight);
  TDoubleDC dc(&device, &view, nullptr, nullptr);
  dc.BeginDraw();
  dc.SetColor(1, 0x000000);
  dc.SetLineWidth(width);
  dc.SetLineType(lineType);
  dc.DrawLine(T3DPoint(0, kHeight / 2 + 0.5, 0), T3DPoint(kWidth, kHeight / 2 + 0.5, 0));
  dc.EndDraw();
  std::vector<bool> ink(kWidth, false);
  wxColour colour;
  for (int x = 0; x < kWidth; ++x)
    for (int y = kHeight / 2 - 2; y <= kHeight / 2 + 2; ++y)
      if (memory.GetPixel(x, y, &colour) && colour != *wxWHITE)
        ink[size_t(x)] = true;
  return ink;
}

// Runs of ink between the first and last inked pixel, and the gaps.
struct Runs {
  int ink = 0, gaps = 0, covered = 0;
};

Runs Count(const std::vector<bool>& ink)
{
  Runs r;
  bool previous = false;
  for (size_t x = 10; x + 10 < ink.size(); ++x) {
    if (ink[x] && !previous)
      ++r.ink;
    if (!ink[x] && previous)
      ++r.gaps;
    r.covered += ink[x];
    previous = ink[x];
  }
  return r;
}

TEST(DeviceLineTypes, DashedAndDottedLinesKeepTheirGaps)
{
  // Type 0 is continuous over the whole measured stretch.
  const Runs solid = Count(InkOfLine(0, 0));
  EXPECT_EQ(solid.ink, 1);
  EXPECT_EQ(solid.gaps, 0);
  // Every other type is broken into many pieces and leaves paper between them.
  std::vector<std::vector<bool>> patterns;
  for (int type = 1; type <= 4; ++type) {
    const std::vector<bool> ink = InkOfLine(type, 0);
    const Runs r = Count(ink);
    EXPECT_GE(r.ink, 5) << "type " << type;
    EXPECT_GE(r.gaps, 5) << "type " << type;
    EXPECT_LT(r.covered, solid.covered) << "type " << type;
    EXPECT_GT(r.covered, 0) << "type " << type;
    for (size_t k = 0; k < patterns.size(); ++k)
      EXPECT_NE(patterns[k], ink) << "types " << k + 1 << " and " << type << " look alike";
    patterns.push_back(ink);
  }
  // A wide pen draws solid whatever the type, as the printing device does.
  const Runs wide = Count(InkOfLine(1, 3));
  EXPECT_EQ(wide.ink, 1);
  EXPECT_EQ(wide.gaps, 0);
}

} // namespace
