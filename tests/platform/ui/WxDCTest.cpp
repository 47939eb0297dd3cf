// The drawing device over wx device contexts: figures, fill modes, text
// alignment, and the inverting raster operations that undo themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "platform/ui/Messages.h"
#include "platform/ui/WxDC.h"
#include "support/GuiTest.h"

namespace {

constexpr int kSize = 64;

// A white bitmap with a device on it.
struct Canvas {
  Canvas() : bitmap(kSize, kSize, 24), memory(bitmap), device(memory)
  {
    memory.SetBackground(*wxWHITE_BRUSH);
    memory.Clear();
  }
  // What the device holds now (the bitmap itself may lag behind it).
  wxImage Image() const
  {
    wxImage image(kSize, kSize);
    wxColour colour;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        memory.GetPixel(x, y, &colour);
        image.SetRGB(x, y, colour.Red(), colour.Green(), colour.Blue());
      }
    return image;
  }
  wxBitmap bitmap;
  wxMemoryDC memory;
  CWxDC device;
};

COLORREF PixelOf(const wxImage& image, int x, int y)
{
  return RGB(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

TEST(WxDC, FiguresTakeThePenAndTheBrush)
{
  Canvas c;
  CPen red(PS_SOLID, 1, 0x0000FF);
  CBrush green(0x00FF00);
  c.device.SelectObject(&red);
  c.device.SelectObject(&green);
  c.device.Rectangle(10, 10, 30, 30);
  c.device.SelectStockObject(NULL_PEN);
  c.device.SelectStockObject(BLACK_BRUSH);
  const CPoint triangle[3] = {{40, 40}, {60, 40}, {50, 60}};
  c.device.Polygon(triangle, 3);
  const wxImage image = c.Image();
  EXPECT_EQ(PixelOf(image, 10, 20), 0x0000FFu); // outline
  EXPECT_EQ(PixelOf(image, 20, 20), 0x00FF00u); // inside
  EXPECT_EQ(PixelOf(image, 30, 20), 0xFFFFFFu); // right edge is exclusive
  EXPECT_EQ(PixelOf(image, 50, 45), 0x000000u);
  EXPECT_EQ(PixelOf(image, 5, 5), 0xFFFFFFu);
}

TEST(WxDC, OverlappingContoursFollowTheFillMode)
{
  // Two nested squares: alternate leaves the inner one empty, winding
  // (both drawn the same way round) fills it.
  const CPoint points[8] = {{4, 4}, {60, 4}, {60, 60}, {4, 60}, {20, 20}, {44, 20}, {44, 44}, {20, 44}};
  const int counts[2] = {4, 4};
  for (int mode : {ALTERNATE, WINDING}) {
    Canvas c;
    c.device.SelectStockObject(NULL_PEN);
    c.device.SelectStockObject(BLACK_BRUSH);
    c.device.SetPolyFillMode(mode);
    c.device.PolyPolygon(points, counts, 2);
    const wxImage image = c.Image();
    EXPECT_EQ(PixelOf(image, 10, 10), 0u);
    EXPECT_EQ(PixelOf(image, 32, 32), mode == ALTERNATE ? 0xFFFFFFu : 0u) << mode;
  }
}

// The box that the dark pixels of an image take.
wxRect InkBox(const wxImage& image)
{
  int left = kSize, top = kSize, right = -1, bottom = -1;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x)
      if (image.GetRed(x, y) < 128) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  return right < 0 ? wxRect() : wxRect(wxPoint(left, top), wxPoint(right, bottom));
}

TEST(WxDC, TextIsPlacedByItsAlignment)
{
  Canvas left, right;
  for (Canvas* c : {&left, &right}) {
    c->device.SetBkMode(TRANSPARENT);
    c->device.SetTextColor(0);
  }
  left.device.SetTextAlign(TA_LEFT | TA_TOP);
  left.device.TextOut(32, 32, "Wx");
  right.device.SetTextAlign(TA_RIGHT | TA_BOTTOM);
  right.device.TextOut(32, 32, "Wx");
  const wxRect a = InkBox(left.Image()), b = InkBox(right.Image());
  ASSERT_FALSE(a.IsEmpty());
  ASSERT_FALSE(b.IsEmpty());
  EXPECT_GE(a.GetLeft(), 32);
  EXPECT_GE(a.GetTop(), 32);
  EXPECT_LE(b.GetRight(), 32);
  EXPECT_LE(b.GetBottom(), 32);
  const CSize extent = left.device.GetTextExtent("Wx");
  EXPECT_GT(extent.cx, 0);
  EXPECT_GT(extent.cy, 0);
}

TEST(WxDC, InvertingRasterOperationsUndoThemselves)
{
  Canvas c;
  CBrush blue(0xFF0000);
  c.device.SelectObject(&blue);
  c.device.Rectangle(0, 0, 32, 64); // left half blue, right half white
  const wxImage before = c.Image();
  CPen pen(PS_SOLID, 1, 0x00FFFF);
  c.device.SelectObject(&pen);
  c.device.SelectStockObject(NULL_BRUSH);
  for (int rop : {R2_XORPEN, R2_NOTXORPEN, R2_NOT}) {
    c.device.SetROP2(rop);
    c.device.MoveTo(0, 20);
    c.device.LineTo(64, 20);
    const wxImage shown = c.Image();
    const COLORREF onBlue = PixelOf(shown, 10, 20), onWhite = PixelOf(shown, 50, 20);
    if (rop == R2_XORPEN) {
      EXPECT_EQ(onBlue, 0xFF0000u ^ 0x00FFFFu);
      EXPECT_EQ(onWhite, 0xFFFFFFu ^ 0x00FFFFu);
    } else if (rop == R2_NOTXORPEN) {
      EXPECT_EQ(onBlue, ~(0xFF0000u ^ 0x00FFFFu) & 0xFFFFFF);
    } else {
      EXPECT_EQ(onBlue, 0x00FFFFu);
      EXPECT_EQ(onWhite, 0u);
    }
    EXPECT_EQ(PixelOf(shown, 10, 30), 0xFF0000u) << "only the line changes";
    // The same line again leaves no mark.
    c.device.MoveTo(0, 20);
    c.device.LineTo(64, 20);
    const wxImage after = c.Image();
    EXPECT_EQ(std::vector<unsigned char>(after.GetData(), after.GetData() + kSize * kSize * 3),
              std::vector<unsigned char>(before.GetData(), before.GetData() + kSize * kSize * 3))
        << "raster operation " << rop;
  }
}

// The device hands the wx device only the tools that changed: each figure
// still takes the ones selected for it, whether the same tools come again,
// others of the same colours, or the wx device was given tools of its own
// in between (another drawing on the same bitmap).
TEST(WxDC, EachFigureTakesTheToolsSelectedForIt)
{
  Canvas c;
  CPen black(PS_SOLID, 1, 0x000000), red(PS_SOLID, 1, 0x0000FF), none(PS_NULL, 0, 0);
  CBrush green(0x00FF00), otherGreen(0x00FF00), blue(0xFF0000);
  const struct {
    CPen* pen;
    CBrush* brush;
    bool foreign; // the wx device is given other tools first
    COLORREF outline, inside;
  } steps[] = {{&black, &green, false, 0x000000, 0x00FF00}, {&black, &green, false, 0x000000, 0x00FF00},
               {&black, &green, true, 0x000000, 0x00FF00},  {&red, &otherGreen, false, 0x0000FF, 0x00FF00},
               {&red, &blue, true, 0x0000FF, 0xFF0000},     {&none, &blue, false, 0xFF0000, 0xFF0000},
               {&black, nullptr, true, 0x000000, 0xFFFFFF}};
  int x = 0;
  for (const auto& step : steps) {
    if (step.foreign) {
      c.memory.SetPen(*wxCYAN_PEN);
      c.memory.SetBrush(*wxYELLOW_BRUSH);
    }
    c.device.SelectObject(step.pen);
    if (step.brush)
      c.device.SelectObject(step.brush);
    else
      c.device.SelectStockObject(NULL_BRUSH);
    c.device.Rectangle(x, 0, x + 8, 8);
    x += 9;
  }
  const wxImage image = c.Image();
  x = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(x / 9);
    EXPECT_EQ(PixelOf(image, x, 4), step.outline);
    EXPECT_EQ(PixelOf(image, x + 4, 4), step.inside);
    x += 9;
  }

  // Text in its own colour, after the wx device was given another.
  for (COLORREF colour : {COLORREF(0x0000FF), COLORREF(0xFF0000)}) {
    Canvas text;
    text.device.SetBkMode(TRANSPARENT);
    text.device.SetTextAlign(TA_LEFT | TA_TOP);
    text.device.SetTextColor(colour);
    text.device.TextOut(0, 20, "W");
    text.memory.SetTextForeground(*wxGREEN);
    text.device.TextOut(32, 20, "W");
    const wxImage drawn = text.Image();
    for (int left : {0, 32}) {
      SCOPED_TRACE(left);
      int ink = 0, green = 0;
      for (int y = 20; y < kSize; ++y)
        for (int px = left; px < left + 30; ++px) {
          ink += PixelOf(drawn, px, y) == colour;
          green += drawn.GetGreen(px, y) > std::max(drawn.GetRed(px, y), drawn.GetBlue(px, y)) + 32;
        }
      EXPECT_GT(ink, 0);
      EXPECT_EQ(green, 0);
    }
  }
}

// A repaint of part of a bitmap clips: an inverted figure must not reach
// the pixels outside, which the bitmap still shows right.
TEST(WxDC, InvertingFiguresStayInsideTheClippingBox)
{
  Canvas c;
  c.memory.SetClippingRegion(wxRect(16, 16, 16, 16));
  CBrush black(0x000000);
  CPen none(PS_NULL, 0, 0);
  c.device.SelectObject(&black);
  c.device.SelectObject(&none);
  c.device.SetROP2(R2_NOT);
  c.device.Rectangle(0, 0, kSize, kSize);
  c.memory.DestroyClippingRegion();
  const wxImage shown = c.Image();
  EXPECT_EQ(PixelOf(shown, 20, 20), 0u);
  for (const auto& [x, y] : {std::pair{5, 5}, {40, 20}, {20, 40}, {15, 15}, {32, 32}})
    EXPECT_EQ(PixelOf(shown, x, y), 0xFFFFFFu) << x << ", " << y;
}

TEST(WxDC, DeviceOfAWindowSendsItsMessagesToTheWindow)
{
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "device");
  int received = 0;
  Platform::BindMessage(*frame, 0x601, [&](Platform::WPARAM, Platform::LPARAM) {
    ++received;
    return Platform::LRESULT(7);
  });
  Canvas c;
  CWxDC device(c.memory, frame);
  ASSERT_NE(device.GetWindow(), nullptr);
  EXPECT_EQ(device.GetWindow()->SendMessage(0x601, 0, 0), 7);
  EXPECT_EQ(received, 1);
  EXPECT_EQ(c.device.GetWindow(), nullptr);
  CRect box;
  EXPECT_EQ(c.device.GetClipBox(box), SIMPLEREGION);
  EXPECT_EQ(box.right, kSize);
  EXPECT_EQ(box.bottom, kSize);
  frame->Destroy();
  GuiTest::Pump();
}

} // namespace
