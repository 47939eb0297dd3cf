// The measuring context: what a window learns of its content's reach.
#include <gtest/gtest.h>

#include <cfloat>

#include "PixelView.h"
#include "graphics/DrawData.h"
#include "graphics/TextFont.h"
#include "graphics/VolumeDC.h"
#include "platform/core/RecordingDC.h"

namespace {

// World units are pixels; the recording device makes every character
// 8 x 16 pixels.
struct VolumeFixture : ::testing::Test {
  VolumeFixture() : device(200, 100) { SetPixelView(view, 200, 100); }
  void ExpectBox(const TVolumeDC& dc, T3DPoint min, T3DPoint max)
  {
    const T3DBox& b = dc.GetExtents();
    EXPECT_NEAR(b.min.x, min.x, 1e-12);
    EXPECT_NEAR(b.min.y, min.y, 1e-12);
    EXPECT_NEAR(b.min.z, min.z, 1e-12);
    EXPECT_NEAR(b.max.x, max.x, 1e-12);
    EXPECT_NEAR(b.max.y, max.y, 1e-12);
    EXPECT_NEAR(b.max.z, max.z, 1e-12);
  }
  TViewState view;
  TDrawData data;
  CRecordingDC device;
};

TEST_F(VolumeFixture, NothingDrawnKeepsTheEmptyBoxAndDrawsNothing)
{
  TVolumeDC dc(&device, &view, &data);
  EXPECT_EQ(dc.GetKind(), 3);
  dc.BeginDraw();
  EXPECT_TRUE(IsBoxEmpty(dc.GetExtents()));
  // Dashed lines and markers have no size of their own.
  dc.DrawPatternLine(T3DPoint(0, 0, 0), T3DPoint(50, 50, 0));
  EXPECT_TRUE(IsBoxEmpty(dc.GetExtents()));
  // Lines and polylines grow the box and draw nothing.
  const size_t drawn = device.Count();
  dc.DrawLine(T3DPoint(1, 2, 3), T3DPoint(4, 5, 6));
  dc.DrawPolyline2D(std::vector<T2DPoint>{{-7, 9}, {8, -1}}.data(), 2, 1);
  EXPECT_EQ(device.Count(), drawn);
  ExpectBox(dc, {-7, -1, 0}, {8, 9, 6});
  // A new frame starts empty.
  dc.BeginDraw();
  EXPECT_TRUE(IsBoxEmpty(dc.GetExtents()));
}

TEST_F(VolumeFixture, PointsGoThroughTheCurrentMatrix)
{
  TVolumeDC dc(&device, &view, &data);
  dc.BeginDraw();
  view.PushMatrix();
  view.GetCurrentMatrix().Translate(1, 1, 0);
  dc.DrawLine(T3DPoint(0, 0, 0), T3DPoint(10, 5, 0));
  view.PopMatrix();
  ExpectBox(dc, {1, 1, 0}, {11, 6, 0});

  // Scaled by 2 and turned a quarter: the rectangle (0,0)-(3,1) lies at
  // x -2..0, y 0..6.
  dc.BeginDraw();
  view.PushMatrix();
  view.GetCurrentMatrix().Rotate(90, T3DPoint(0, 0, 1));
  view.GetCurrentMatrix().Scale(2, 2, 1);
  dc.DrawRect(T2DPoint(0, 0), T2DPoint(3, 1));
  view.PopMatrix();
  ExpectBox(dc, {-2, 0, 0}, {0, 6, 0});
}

TEST_F(VolumeFixture, CirclesReachTheirRadius)
{
  TVolumeDC dc(&device, &view, &data);
  dc.BeginDraw();
  dc.DrawCircle2D(T2DPoint(0, 0), 2);
  const T3DBox& b = dc.GetExtents();
  EXPECT_DOUBLE_EQ(b.max.x, 2.0); // a vertex at angle 0
  EXPECT_NEAR(b.min.x, -2, 0.01);
  EXPECT_NEAR(b.min.y, -2, 0.01);
  EXPECT_NEAR(b.max.y, 2, 0.01);
}

TEST_F(VolumeFixture, ScreenTextTakesItsBoxByAlignment)
{
  TTextFont font;
  ASSERT_EQ(font.Create("Arial", TTextFont::kindGdi, 10, 1, 0, 0x30000), 1);
  TVolumeDC dc(&device, &view, &data);
  dc.SelectFont(&font);
  struct Case {
    int align;
    T3DPoint min, max;
  };
  // "abcd" is 32 x 16 pixels, which are world units here.
  const Case cases[] = {
      {0, {10, 4, 0}, {42, 20, 0}},          // left, top
      {2, {-22, 4, 0}, {10, 20, 0}},         // right, top
      {6 | 0x28, {-6, 12, 0}, {26, 28, 0}},  // centred both ways
      {8, {10, 20, 0}, {42, 36, 0}},         // left, bottom
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.align);
    dc.BeginDraw();
    dc.SetTextAlign(c.align);
    dc.DrawText(T3DPoint(10, 20, 0), "abcd");
    ExpectBox(dc, c.min, c.max);
  }
  dc.SelectFont(nullptr);
  dc.BeginDraw();
  dc.DrawText(T3DPoint(10, 20, 0), "abcd"); // no font: no size
  EXPECT_TRUE(IsBoxEmpty(dc.GetExtents()));
}

} // namespace
