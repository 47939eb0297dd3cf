// Shared drawing helpers: hatching, the grid and its snap, the pick
// aperture, markers, arrows, dimensions and text cut to a width.
#include <cmath>
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "PixelView.h"
#include "RasterDC.h"
#include "foundation/Units.h"
#include "graphics/DoubleDC.h"
#include "graphics/DrawHelpers.h"
#include "graphics/GridPoint.h"
#include "graphics/HatchLines.h"
#include "graphics/TextFont.h"
#include "graphics/ViewState.h"
#include "platform/core/RecordingDC.h"

namespace {

double TotalLength(const THatchLines& h)
{
  double sum = 0;
  for (const T2DSegment& s : h.GetSegments())
    sum += s.vector.Length();
  return sum;
}

const std::vector<std::vector<T2DPoint>> kSquare = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};

int CountPixels(const CRasterDC& dc, COLORREF colour)
{
  int n = 0;
  for (int y = 0; y < dc.Height(); ++y)
    for (int x = 0; x < dc.Width(); ++x)
      n += dc.Pixel(x, y) == colour;
  return n;
}

// A drawing context on a device whose pixels are the world units.
struct PixelCanvas {
  explicit PixelCanvas(CDC& device, int w = 64, int h = 64) : dc(&device, &view, nullptr, nullptr)
  {
    SetPixelView(view, w, h);
  }
  TViewState view;
  TDoubleDC dc;
};

} // namespace

TEST(HatchLines, SquareAtFortyFiveDegrees)
{
  // Chords of the square on the lines x - y = c, c = -6.07 + k (k = 0..13):
  // 2 x sqrt2 x (10 - |c| / sqrt2 x sqrt2) summed by hand.
  THatchLines plain(kSquare, T2DPoint(1, 1), 1, 0, nullptr);
  EXPECT_EQ(plain.GetSegments().size(), 14u);
  EXPECT_NEAR(TotalLength(plain), 99.98990, 1e-4);
  for (const T2DSegment& s : plain.GetSegments()) {
    for (const T2DPoint& p : {s.start, s.GetEndPoint()}) {
      EXPECT_GE(p.x, -1e-9);
      EXPECT_LE(p.x, 10 + 1e-9);
      EXPECT_GE(p.y, -1e-9);
      EXPECT_LE(p.y, 10 + 1e-9);
    }
  }
  THatchLines inset(kSquare, T2DPoint(1, 1), 1, 0.1, nullptr);
  ASSERT_EQ(inset.GetSegments().size(), 14u);
  EXPECT_NEAR(TotalLength(inset), 99.98990 - 14 * 0.2, 1e-4);
}

TEST(HatchLines, HolesAndVerticesCountOnce)
{
  const std::vector<std::vector<T2DPoint>> frame = {{{0, 0}, {10, 0}, {10, 6}, {0, 6}},
                                                    {{2, 2}, {8, 2}, {8, 4}, {2, 4}}};
  THatchLines h(frame, T2DPoint(1, 0), 1, 0, nullptr);
  EXPECT_EQ(h.GetSegments().size(), 8u);
  EXPECT_NEAR(TotalLength(h), 48, 1e-9);
  for (const T2DSegment& s : h.GetSegments())
    if (s.start.y > 2.5 && s.start.y < 3.5) { // through the hole
      EXPECT_NEAR(s.vector.Length(), 2, 1e-9);
    }

  // Lines through the corners of a diamond: widths 2 (5 - |y|), y = -4..4.
  const std::vector<std::vector<T2DPoint>> diamond = {{{0, -5}, {5, 0}, {0, 5}, {-5, 0}}};
  const T2DPoint origin(0, 0);
  THatchLines d(diamond, T2DPoint(1, 0), 1, 0, &origin);
  EXPECT_EQ(d.GetSegments().size(), 9u);
  EXPECT_NEAR(TotalLength(d), 50, 1e-9);
}

TEST(HatchLines, SpacingOfZeroOrLessBuildsNothing)
{
  for (double spacing : {0.0, -1.0, std::nan("")}) {
    THatchLines h;
    EXPECT_EQ(h.Build(kSquare, T2DPoint(1, 0), spacing, 0, nullptr), 0) << spacing;
    EXPECT_TRUE(h.GetSegments().empty());
  }
  THatchLines h;
  EXPECT_EQ(h.Build({}, T2DPoint(1, 0), 1, 0, nullptr), 0);
  EXPECT_EQ(h.Build({{}}, T2DPoint(1, 0), 1, 0, nullptr), 0);
}

TEST(HatchLines, DrawsClippedToTheRectangle)
{
  CRasterDC device(64, 64);
  PixelCanvas canvas(device);
  const std::vector<std::vector<T2DPoint>> box = {{{10, 10}, {50, 10}, {50, 50}, {10, 50}}};
  THatchLines h(box, T2DPoint(1, 0), 10, 0, nullptr);
  canvas.dc.SetColor(1, 0x0000FF);
  const T2DRect clip(10, 10, 30, 50);
  h.Draw(&canvas.dc, &clip);
  EXPECT_EQ(device.Pixel(20, 64 - 20), 0x0000FFu);
  EXPECT_EQ(device.Pixel(40, 64 - 20), 0xFFFFFFu);
}

TEST(GridPoint, SnapsToTheNearestPoint)
{
  TGridPoint grid;
  grid.m_stepX = grid.m_stepY = 0.5;
  T2DPoint out;
  grid.Snap(out, T2DPoint(1.26, -1.26));
  EXPECT_EQ(out.x, 1.26); // snapping off
  grid.m_snap = 1;
  grid.Snap(out, T2DPoint(1.26, -1.26));
  EXPECT_DOUBLE_EQ(out.x, 1.5);
  EXPECT_DOUBLE_EQ(out.y, -1.5);
  grid.Snap(out, T2DPoint(1.24, -1.24));
  EXPECT_DOUBLE_EQ(out.x, 1.0);
  EXPECT_DOUBLE_EQ(out.y, -1.0);
  grid.m_stepX = 0;
  grid.Snap(out, T2DPoint(1.26, -1.26));
  EXPECT_EQ(out.x, 1.26);
  EXPECT_EQ(out.y, -1.26);
}

TEST(GridPoint, DrawsVisiblePointsAndIgnoresBadSteps)
{
  CRasterDC device(64, 64);
  PixelCanvas canvas(device);
  TGridPoint grid;
  grid.m_x0 = grid.m_y0 = 10;
  grid.m_x1 = grid.m_y1 = 50;
  grid.m_stepX = grid.m_stepY = 10;
  grid.Draw(&canvas.dc);
  EXPECT_EQ(CountPixels(device, 0x0000FF), 0); // hidden
  grid.m_visible = 1;
  grid.Draw(&canvas.dc);
  EXPECT_EQ(CountPixels(device, 0x0000FF), 25);

  // One pixel apart is too dense: the step grows to 5 pixels (9 x 9 points).
  CRasterDC dense(64, 64);
  PixelCanvas denseCanvas(dense);
  grid.m_stepX = grid.m_stepY = 1;
  grid.Draw(&denseCanvas.dc);
  EXPECT_EQ(CountPixels(dense, 0x0000FF), 81);

  for (double step : {0.0, -2.0}) {
    CRecordingDC rec(64, 64);
    PixelCanvas recCanvas(rec);
    grid.m_stepX = step;
    for (int mode : {0, 1}) {
      grid.m_lineMode = mode;
      grid.Draw(&recCanvas.dc); // returns, drawing nothing
    }
    EXPECT_EQ(rec.Count(), 0u) << step;
  }
}

TEST(PickAperture, SquareAroundThePoint)
{
  CRecordingDC device(64, 64);
  PixelCanvas canvas(device);
  TPickAperture& aperture = GetPickAperture();
  EXPECT_EQ(aperture.PlaceAt(&canvas.view, T3DPoint(32, 20, 0)), 8);
  EXPECT_DOUBLE_EQ(aperture.GetBox().GetWidth(), 16);
  EXPECT_DOUBLE_EQ(aperture.GetBox().GetHeight(), 16);
  EXPECT_NEAR(aperture.GetCentre().x, 32, 1);
  EXPECT_NEAR(aperture.GetCentre().y, 20, 1);
}

TEST(Markers, DeviceMarkersKeepTheCurrentPosition)
{
  CRasterDC device(20, 20);
  CPen red(PS_SOLID, 0, 0x0000FF);
  device.SelectObject(&red);
  device.MoveTo(1, 1);
  DrawMarkerGDI(&device, CPoint{10, 10}, 3);
  EXPECT_EQ(device.GetCurrentPosition(), (CPoint{1, 1}));
  EXPECT_EQ(CountPixels(device, 0x0000FF), 16); // the outline of a 5 x 5 square
  EXPECT_EQ(device.Pixel(10, 10), 0xFFFFFFu);
  CRasterDC plus(20, 20);
  plus.SelectObject(&red);
  DrawMarkerGDI(&plus, CPoint{10, 10}, 9); // unknown kinds draw the plus
  EXPECT_EQ(CountPixels(plus, 0x0000FF), 9);
  device.SelectStockObject(BLACK_PEN);
  plus.SelectStockObject(BLACK_PEN);
}

TEST(Arrows, DimensionArrowsInsideOrOutside)
{
  TDimensionSettings& settings = GetDimensionSettings();
  const TDimensionSettings saved = settings;
  settings.arrowType = 1;
  for (double length : {100.0, 20.0}) {
    CRecordingDC device(400, 100);
    PixelCanvas canvas(device, 400, 100);
    DrawLinearDimension(&canvas.dc, T2DPoint(100, 20), T2DPoint(100 + length, 20), T2DPoint(0, 50), 0, 10, 1,
                        "", "", 1);
    // The dimension line, from A to B or extended by 2 x size at both ends.
    const std::vector<std::string> line = length == 100.0
                                              ? std::vector<std::string>{"MoveTo(100,50)", "LineTo(200,50)"}
                                              : std::vector<std::string>{"MoveTo(80,50)", "LineTo(140,50)"};
    EXPECT_NE(std::search(device.calls.begin(), device.calls.end(), line.begin(), line.end()),
              device.calls.end())
        << length;
  }
  settings = saved;
}

TEST(Arrows, DefaultDimensionReadsItsMeasureCentred)
{
  CRecordingDC device(400, 100);
  PixelCanvas canvas(device, 400, 100);
  DrawLinearDimension(&canvas.dc, T2DPoint(50, 20), T2DPoint(300, 20), T2DPoint(0, 60), 0, 0, 1, "", "", 1);
  bool found = false;
  for (const std::string& call : device.calls)
    if (call == "TextOut(175,40,\"250\")")
      found = true;
  EXPECT_TRUE(found);
  // A format that is not one number is not handed to the formatter.
  device.Clear();
  DrawLinearDimension(&canvas.dc, T2DPoint(50, 20), T2DPoint(300, 20), T2DPoint(0, 60), 0, 0, 1, "", "%s%n",
                      1);
  found = false;
  for (const std::string& call : device.calls)
    if (call == "TextOut(175,40,\"250\")")
      found = true;
  EXPECT_TRUE(found);
}

TEST(Arrows, ZeroDirectionDrawsNothing)
{
  CRecordingDC device(64, 64);
  PixelCanvas canvas(device);
  const size_t before = device.Count();
  DrawArrowHead(&canvas.dc, T2DPoint(10, 10), T2DPoint(0, 0), 4, 10);
  DrawArrowHead(&canvas.dc, T2DPoint(10, 10), T2DPoint(1, 0), 0, 10);
  EXPECT_EQ(device.Count(), before);
}

TEST(TruncateText, WholeCharactersThatFit)
{
  CRecordingDC device(64, 64); // 8 pixels a byte
  PixelCanvas canvas(device);
  TTextFont font;
  ASSERT_EQ(font.Create("Arial", TTextFont::kindGdi, 16, 1, 0, 0x30000), 1);
  canvas.dc.SelectFont(&font);
  const struct {
    const char* text;
    double width;
    int ellipsis;
    const char* expected;
  } cases[] = {
      {"Città", 48, 0, "Città"}, {"Città", 40, 1, "Ci..."},
      {"Città", 24, 1, ""},      {"a\xC3\xA8\xC3\xA8", 32, 0, "a\xC3\xA8"},
      {"abc", 0, 0, ""},         {"abc", 8, 0, "a"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TruncateTextToWidth(&canvas.dc, c.text, c.width, c.ellipsis), c.expected)
        << c.text << " " << c.width;
  canvas.dc.SelectFont(nullptr);
}

TEST(UnitDecimals, FollowTheDisplayUnitOfLengths)
{
  TAppUnitTables& tables = GetAppUnitTables();
  const TUnitsType saved = tables.display[uqLength];
  const struct {
    const char* unit;
    int decimals;
  } cases[] = {{"m", 3}, {"cm", 1}, {"mm", 0}};
  for (const auto& c : cases) {
    tables.display[uqLength] = TUnitsType(c.unit);
    EXPECT_EQ(GetUnitDecimals(), c.decimals) << c.unit;
  }
  tables.display[uqLength] = saved;
}
