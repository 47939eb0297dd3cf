// Shared drawing helpers: hatching, the grid and its snap, the pick
// aperture, markers, arrows, dimensions and text cut to a width.
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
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

// A segment is stored as a start point and a vector, so its length is that of the vector and no
// end point is needed.
double TotalLength(const THatchLines& h)
{
  double sum = 0;
  for (const T2DSegment& s : h.GetSegments())
    sum += s.vector.Length();
  return sum;
}

// A list of outlines, here with just one. The first corner isn't repeated at the end; the closing
// edge is implied.
const std::vector<std::vector<T2DPoint>> kSquare = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};

// Counts exact matches only and looks at every pixel, so stray drawing anywhere on the device
// changes the result.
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
  // The context keeps pointers to the device and the view: the device must outlive the canvas, and
  // the view is declared before the context so that it is built first and destroyed last. There is
  // no drawing data, so layers and blocks aren't available.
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
  // An inset of 0.1 takes that much off both ends of a chord: 14 chords lose 0.2 each, 2.8 in all,
  // and none disappears.
  THatchLines inset(kSquare, T2DPoint(1, 1), 1, 0.1, nullptr);
  ASSERT_EQ(inset.GetSegments().size(), 14u);
  EXPECT_NEAR(TotalLength(inset), 99.98990 - 14 * 0.2, 1e-4);
}

TEST(HatchLines, HolesAndVerticesCountOnce)
{
  const std::vector<std::vector<T2DPoint>> frame = {{{0, 0}, {10, 0}, {10, 6}, {0, 6}},
                                                    {{2, 2}, {8, 2}, {8, 4}, {2, 4}}};
  THatchLines h(frame, T2DPoint(1, 0), 1, 0, nullptr);
  // Six lines cross the frame and two of them meet the hole, which splits each in two: 4 + 2 x 2 =
  // 8 segments. The length is 6 x 10 less 2 x 6 for the hole, 48.
  EXPECT_EQ(h.GetSegments().size(), 8u);
  EXPECT_NEAR(TotalLength(h), 48, 1e-9);
  for (const T2DSegment& s : h.GetSegments())
    if (s.start.y > 2.5 && s.start.y < 3.5) { // through the hole
      EXPECT_NEAR(s.vector.Length(), 2, 1e-9);
    }

  // Lines through the corners of a diamond: widths 2 (5 - |y|), y = -4..4.
  const std::vector<std::vector<T2DPoint>> diamond = {{{0, -5}, {5, 0}, {0, 5}, {-5, 0}}};
  // The origin fixes where the lines run: one passes through (0,0) and so exactly through two
  // corners. If a corner counted once for each of its two edges, the crossings would no longer
  // pair up into segments.
  const T2DPoint origin(0, 0);
  THatchLines d(diamond, T2DPoint(1, 0), 1, 0, &origin);
  // The lines at y = -5 and 5 only touch a corner and give no segment, which leaves nine. Their
  // lengths are 2, 4, 6, 8, 10, 8, 6, 4 and 2, together 50.
  EXPECT_EQ(d.GetSegments().size(), 9u);
  EXPECT_NEAR(TotalLength(d), 50, 1e-9);
}

TEST(HatchLines, SpacingOfZeroOrLessBuildsNothing)
{
  // NaN is in the list because it fails every comparison: a test for spacing <= 0 alone would let
  // it through.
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
  // The clip ends at x = 30 while the hatched box goes on to 50, so the line at world y 20 must
  // show at x = 20 and be missing at x = 40.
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
  // 1.26 / 0.5 = 2.52 goes to step 3, that is 1.5, while 1.24 / 0.5 = 2.48 below goes to step 2,
  // that is 1.0. Negative coordinates snap as the mirror image.
  grid.Snap(out, T2DPoint(1.26, -1.26));
  EXPECT_DOUBLE_EQ(out.x, 1.5);
  EXPECT_DOUBLE_EQ(out.y, -1.5);
  grid.Snap(out, T2DPoint(1.24, -1.24));
  EXPECT_DOUBLE_EQ(out.x, 1.0);
  EXPECT_DOUBLE_EQ(out.y, -1.0);
  // One useless step turns snapping off for both axes: y keeps -1.26 although its own step is
  // still 0.5.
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
  // From 10 to 50 in steps of 10, both ends included, makes 5 points each way.
  EXPECT_EQ(CountPixels(device, 0x0000FF), 25);

  // One pixel apart is too dense: the step grows to 5 pixels (9 x 9 points).
  CRasterDC dense(64, 64);
  PixelCanvas denseCanvas(dense);
  grid.m_stepX = grid.m_stepY = 1;
  grid.Draw(&denseCanvas.dc);
  EXPECT_EQ(CountPixels(dense, 0x0000FF), 81);

  // The step is thinned by repeated growth, and multiplying 0 or -2 never reaches the five-pixel
  // minimum. Such a step must be refused before that, or drawing would not end. Only the x step is
  // bad here, which must be enough.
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

// The grid points the device got: one MoveTo each.
std::multiset<std::pair<int, int>> DrawnPoints(const CRecordingDC& rec)
{
  // A multiset keeps repeats, so a point drawn twice shows up as a difference.
  std::multiset<std::pair<int, int>> points;
  for (const std::string& call : rec.calls) {
    int x, y;
    if (std::sscanf(call.c_str(), "MoveTo(%d,%d)", &x, &y) == 2)
      points.insert({x, y});
  }
  return points;
}

TEST(GridPoint, DrawsThePointsInViewAndOnlyThose)
{
  // The points a walk over the whole grid keeps: those whose pixel is in
  // the clip box, at the step grown to five pixels.
  auto everyPointInView = [](const TGridPoint& grid, TViewState& view, const CRect& clip) {
    double sx = grid.m_stepX, sy = grid.m_stepY;
    // The scale is world units per pixel, so this asks whether the step spans fewer than five
    // pixels. At one unit per pixel, 0.013 grows through 0.065, 0.325 and 1.625 to 8.125.
    while (sx < 5 * view.GetScaleX())
      sx *= 5;
    while (sy < 5 * view.GetScaleY())
      sy *= 5;
    // For a negative start, subtracting a half and cutting towards zero rounds to the nearest
    // multiple of the step. With a start of -100 and a step of 8.125, -12.31 - 0.5 is cut to -12,
    // so the first point is at -97.5. The grid therefore stays aligned with the world origin and
    // not with its own corner.
    const double fx = sx * std::trunc(grid.m_x0 / sx - 0.5), fy = sy * std::trunc(grid.m_y0 / sy - 0.5);
    std::multiset<std::pair<int, int>> points;
    for (int i = 0; i <= int((grid.m_x1 - grid.m_x0) / sx); ++i)
      for (int j = 0; j <= int((grid.m_y1 - grid.m_y0) / sy); ++j) {
        const T3DPoint p(fx + i * sx, fy + j * sy, 0);
        const CPoint w = view.WorldToWindow(p);
        double px, py;
        // Two conversions are used on purpose of the comparison: the clip test takes the
        // whole-pixel result, while the recorded position is the exact one cut to a whole number.
        view.WorldToWindowD(p, px, py);
        // Left and top belong to the clip box, right and bottom don't, so an empty box lets no
        // point through.
        if (w.x >= clip.left && w.x < clip.right && w.y >= clip.top && w.y < clip.bottom)
          points.insert({int(px), int(py)});
      }
    return points;
  };
  struct Case {
    const char* what;
    double step;
    double panX, panY; // world units the view is moved by
    CRect clip;
  } cases[] = {
      {"ten-pixel step", 10, 0, 0, {0, 0, 64, 64}},
      {"one-pixel step grown", 1, 0, 0, {0, 0, 64, 64}},
      {"fine step grown", 0.013, 0, 0, {0, 0, 64, 64}},
      {"part of the device", 10, 0, 0, {5, 5, 45, 45}},
      {"view near the grid's corner", 3, 95, 95, {0, 0, 64, 64}},
      {"view off the grid", 10, 300, 0, {0, 0, 64, 64}},
      {"empty clip", 10, 0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRecordingDC rec(64, 64);
    rec.SetClipBox(c.clip);
    PixelCanvas canvas(rec);
    // Moving the view by +95 is the same as moving the world by -95, hence the minus signs.
    canvas.view.GetCurrentMatrix().Translate(-c.panX, -c.panY, 0);
    TGridPoint grid;
    grid.m_visible = 1;
    grid.m_stepX = grid.m_stepY = c.step;
    grid.Draw(&canvas.dc);
    EXPECT_EQ(DrawnPoints(rec), everyPointInView(grid, canvas.view, c.clip));
  }

  // A 1 cm grid over its whole extent (+-100 m) in a 400-pixel view of
  // 0.4 m: the 40 x 40 points in view.
  CRecordingDC rec(400, 400);
  TViewState view;
  // 0.4 m over 400 pixels is 1 mm a pixel, so the 1 cm step spans 10 pixels and needs no growth.
  SetWorldView(view, 400, 400, 0.4, 0.4);
  // Half a step of shift puts the points at pixels 5, 15 and so on to 395, 40 each way. None lies
  // on the edge, where rounding would decide whether it counts.
  view.GetCurrentMatrix().Translate(0.005, 0.005, 0);
  TDoubleDC dc(&rec, &view, nullptr, nullptr);
  TGridPoint grid;
  grid.m_visible = 1;
  grid.m_stepX = grid.m_stepY = 0.01;
  grid.Draw(&dc);
  const auto points = DrawnPoints(rec);
  ASSERT_EQ(points.size(), 1600u);
  EXPECT_NEAR(points.begin()->first, 5, 1);
  EXPECT_NEAR(points.begin()->second, 5, 1);
  EXPECT_NEAR(points.rbegin()->first, 395, 1);
  EXPECT_NEAR(points.rbegin()->second, 395, 1);
}

TEST(GridPoint, DrawsTheLinesInViewThinnedToFivePixels)
{
  // Pixel of each line in the 64-pixel device and its colour.
  using Lines = std::map<int, std::string>;
  const std::string minor = "0x0F0F0F", fifth = "0x1F1F1F", tenth = "0x3F3F3F";
  Lines fiveApartX, fiveApartY;
  // Lines five pixels apart are the fifth, tenth, fifteenth and so on from the centre, so fifth
  // and tenth colours alternate and the minor one never appears.
  for (int k = 0; k <= 12; ++k) {
    fiveApartX[5 * k] = k % 2 ? fifth : tenth;
    // World y = 0 falls on row 64, just below the 64-pixel device, so the horizontal lines start
    // at k = 1.
    if (k > 0)
      fiveApartY[64 - 5 * k] = k % 2 ? fifth : tenth;
  }
  struct Case {
    const char* what;
    double step;
    Lines vertical;   // by x
    Lines horizontal; // by y
  } cases[] = {
      // Every line ten pixels apart; the fifth and tenth from the centre
      // are heavier.
      {"ten-pixel step",
       10,
       {{0, tenth}, {10, minor}, {20, minor}, {30, minor}, {40, minor}, {50, fifth}, {60, minor}},
       {{54, minor}, {44, minor}, {34, minor}, {24, minor}, {14, fifth}, {4, minor}}},
      // One pixel apart: every fifth line is kept; a fifth of a pixel:
      // every twenty-fifth. Both are five pixels apart.
      {"one-pixel step", 1, fiveApartX, fiveApartY},
      {"fifth-of-a-pixel step", 0.2, fiveApartX, fiveApartY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRecordingDC rec(64, 64);
    PixelCanvas canvas(rec);
    TGridPoint grid;
    grid.m_visible = 1;
    grid.m_lineMode = 1;
    grid.m_stepX = grid.m_stepY = c.step;
    grid.Draw(&canvas.dc);
    Lines vertical, horizontal;
    // Holds the last pen colour seen, since a line is drawn with whatever pen was selected before
    // it.
    std::string pen;
    size_t segments = 0;
    for (size_t k = 0; k + 1 < rec.calls.size(); ++k) {
      char colour[16] = {};
      int style, width;
      // Takes at most 15 characters up to the closing bracket, which leaves room for the ending
      // zero in the buffer of 16.
      if (std::sscanf(rec.calls[k].c_str(), "SelectPen(%d,%d,%15[^)])", &style, &width, colour) == 3)
        pen = colour;
      int ax, ay, bx, by;
      // A line counts only when its LineTo directly follows its MoveTo; the loop stops one call
      // early so that the next one always exists.
      if (std::sscanf(rec.calls[k].c_str(), "MoveTo(%d,%d)", &ax, &ay) != 2 ||
          std::sscanf(rec.calls[k + 1].c_str(), "LineTo(%d,%d)", &bx, &by) != 2)
        continue;
      ++segments;
      if (ax == bx && ax >= 0 && ax < 64)
        vertical[ax] = pen;
      if (ay == by && ay >= 0 && ay < 64)
        horizontal[ay] = pen;
    }
    EXPECT_EQ(vertical, c.vertical);
    EXPECT_EQ(horizontal, c.horizontal);
    // Those in view, two either side and the four sides of the extent.
    EXPECT_LE(segments, c.vertical.size() + c.horizontal.size() + 12);
  }
}

TEST(PickAperture, SquareAroundThePoint)
{
  CRecordingDC device(64, 64);
  PixelCanvas canvas(device);
  // The aperture is one shared object, so its box stays where the last PlaceAt put it.
  TPickAperture& aperture = GetPickAperture();
  // The result is half the side of the square in pixels: 8 each way from the centre makes the 16
  // checked below.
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
  // 25 pixels less the 3 x 3 inside leaves 16, and the centre pixel checked next must stay white.
  EXPECT_EQ(CountPixels(device, 0x0000FF), 16); // the outline of a 5 x 5 square
  EXPECT_EQ(device.Pixel(10, 10), 0xFFFFFFu);
  CRasterDC plus(20, 20);
  plus.SelectObject(&red);
  DrawMarkerGDI(&plus, CPoint{10, 10}, 9); // unknown kinds draw the plus
  // Two strokes of 5 pixels that share the centre: 5 + 5 - 1 = 9.
  EXPECT_EQ(CountPixels(plus, 0x0000FF), 9);
  // The red pen is destroyed before both devices, so it has to be taken out of them while it still
  // exists.
  device.SelectStockObject(BLACK_PEN);
  plus.SelectStockObject(BLACK_PEN);
}

TEST(Arrows, DimensionArrowsInsideOrOutside)
{
  TDimensionSettings& settings = GetDimensionSettings();
  // The settings are shared by the whole program, so the copy is written back at the end for the
  // tests that follow.
  const TDimensionSettings saved = settings;
  settings.arrowType = 1;
  // With arrows of size 10, a length of 100 has room for them inside and the line runs from 100 to
  // 200. A length of 20 has not: the arrows go outside and the line runs from 100 - 20 = 80 to 120
  // + 20 = 140.
  for (double length : {100.0, 20.0}) {
    CRecordingDC device(400, 100);
    PixelCanvas canvas(device, 400, 100);
    DrawLinearDimension(&canvas.dc, T2DPoint(100, 20), T2DPoint(100 + length, 20), T2DPoint(0, 50), 0, 10, 1,
                        "", "", 1);
    // The dimension line, from A to B or extended by 2 x size at both ends.
    const std::vector<std::string> line = length == 100.0
                                              ? std::vector<std::string>{"MoveTo(100,50)", "LineTo(200,50)"}
                                              : std::vector<std::string>{"MoveTo(80,50)", "LineTo(140,50)"};
    // Searches for the two calls next to each other, so the rest of the drawing may change without
    // affecting the test.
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
  // With an empty text the measure itself is written: 300 - 50 = 250, at the middle x = 175 and on
  // the line's row, 100 - 60 = 40.
  DrawLinearDimension(&canvas.dc, T2DPoint(50, 20), T2DPoint(300, 20), T2DPoint(0, 60), 0, 0, 1, "", "", 1);
  bool found = false;
  for (const std::string& call : device.calls)
    if (call == "TextOut(175,40,\"250\")")
      found = true;
  EXPECT_TRUE(found);
  // A format that is not one number is not handed to the formatter.
  device.Clear();
  // The refused format has to give the same text as the empty one above, not a missing label.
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
  // A zero vector has no direction to turn the arrow head to; the next call has a direction but a
  // size of zero. Neither may reach the device.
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
  // Widths count bytes, and the accented letters take two, so the first word is 6 x 8 = 48 wide.
  // At 40 the three dots use 24 and leave 16 for two letters; at 24 the dots would stand alone, so
  // the result is empty. In the fourth case 32 pixels hold four bytes, but the fourth is half a
  // letter, so the cut falls back to three.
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
  // The font is declared after the canvas and dies first, so the context must let go of it here.
  canvas.dc.SelectFont(nullptr);
}

TEST(UnitDecimals, FollowTheDisplayUnitOfLengths)
{
  TAppUnitTables& tables = GetAppUnitTables();
  // The tables are shared by the program, so the length unit is saved by value and put back after
  // the loop.
  const TUnitsType saved = tables.display[uqLength];
  const struct {
    const char* unit;
    // The decimals go down as the unit gets smaller, so the last digit shown stands for a
    // millimetre in each case.
    int decimals;
  } cases[] = {{"m", 3}, {"cm", 1}, {"mm", 0}};
  for (const auto& c : cases) {
    tables.display[uqLength] = TUnitsType(c.unit);
    EXPECT_EQ(GetUnitDecimals(), c.decimals) << c.unit;
  }
  tables.display[uqLength] = saved;
}
