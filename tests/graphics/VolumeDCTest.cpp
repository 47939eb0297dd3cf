// The measuring context: what a window learns of its content's reach.
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <string>
#include <vector>

#include "PixelView.h"
#include "graphics/DrawData.h"
#include "graphics/TextFont.h"
#include "graphics/VolumeDC.h"
#include "platform/core/RecordingDC.h"

namespace {

// World units are pixels; the recording device makes every character
// 8 x 16 pixels.
struct VolumeFixture : ::testing::Test {
  // The view covers the same 200 x 100 as the device, so the text boxes measured by the device in
  // pixels can be compared with world coordinates without any scaling.
  VolumeFixture() : device(200, 100) { SetPixelView(view, 200, 100); }
  // Compares all six coordinates and carries on after a mismatch, so one run reports every side
  // that is off. The 1e-12 leaves room for rounding, such as the tiny cosine a 90 degree turn
  // yields in place of zero.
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
  // A test builds its own context on the addresses of these three. As fixture members they outlive
  // that local context.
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
  // Lines and polylines grow the box and draw nothing.
  const size_t drawn = device.Count();
  dc.DrawLine(T3DPoint(1, 2, 3), T3DPoint(4, 5, 6));
  // A 2D point counts with z 0. The line above alone would give z 3 to 6; these points pull the
  // lower end down to 0 and widen x to -7..8 and y to -1..9.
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
  // The matrix is restored before the box is read. Points are transformed when they are drawn, so
  // the later pop must not move the extents: (0,0) stays measured as (1,1) and (10,5) as (11,6).
  view.PopMatrix();
  ExpectBox(dc, {1, 1, 0}, {11, 6, 0});

  // Scaled by 2 and turned a quarter: the rectangle (0,0)-(3,1) lies at
  // x -2..0, y 0..6.
  dc.BeginDraw();
  view.PushMatrix();
  view.GetCurrentMatrix().Rotate(90, T3DPoint(0, 0, 1));
  // Together the two steps send (x, y) to (-2y, 2x), so the corner (3,1) lands on (-2,6). The
  // scale is equal in x and y, so swapping the two calls would give the same box.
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
  // Only the vertex at angle 0 is sure to lie exactly on an extreme. Elsewhere a polygon may fall
  // short by up to r(1 - cos(half a step)); for radius 2 and 32 equal steps that is about 0.0096,
  // just inside the 0.01 allowed.
  EXPECT_NEAR(b.min.x, -2, 0.01);
  EXPECT_NEAR(b.min.y, -2, 0.01);
  EXPECT_NEAR(b.max.y, 2, 0.01);
}

TEST_F(VolumeFixture, ScreenTextTakesItsBoxByAlignment)
{
  // Declared before the context, so the font is destroyed after the context it was selected into.
  TTextFont font;
  ASSERT_EQ(font.Create("Arial", TTextFont::kindGdi, 10, 1, 0, 0x30000), 1);
  TVolumeDC dc(&device, &view, &data);
  dc.SelectFont(&font);
  // Expected corners for text anchored at (10,20), with y pointing up. Top alignment hangs the
  // text below the anchor, y 20 - 16 = 4 to 20; bottom stands it above, 20 to 36. Right alignment
  // starts at x 10 - 32 = -22, and centring takes 16 off x and 8 off y.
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
    // Empties the box, so that a case is not widened by the one before it.
    dc.BeginDraw();
    dc.SetTextAlign(c.align);
    dc.DrawText(T3DPoint(10, 20, 0), "abcd");
    ExpectBox(dc, c.min, c.max);
  }
  dc.SelectFont(nullptr);
  // Without a font not even the anchor (10,20) is counted; the box stays empty rather than
  // shrinking to a point.
  dc.BeginDraw();
  dc.DrawText(T3DPoint(10, 20, 0), "abcd"); // no font: no size
  EXPECT_TRUE(IsBoxEmpty(dc.GetExtents()));
}

// Every drawing primitive, as the plan's measuring pass may call it: each
// one grows the box over its points (here all between 2 and 9) and paints
// nothing on the device, even those the screen context draws straight on
// the device (filled rectangles, points, dashed lines, contour fills).
TEST_F(VolumeFixture, EveryPrimitiveMeasuresAndPaintsNothing)
{
  TVolumeDC dc(&device, &view, &data);
  const T2DPoint a(2, 3), b(9, 8);
  const T3DPoint p(2, 3, 0), q(9, 8, 0), r(5, 8, 0), s(2, 8, 0);
  const std::vector<T2DPoint> ring{a, {9, 3}, b};
  const std::vector<T3DPoint> ring3{p, q, r};
  // Three points as x, y, z, w with w = 2. Divided by w they are (2,3), (9,8) and (5,8), the same
  // triangle as above; a context that ignored w would reach x 18 and break the upper limit.
  const double homogeneous[] = {4, 6, 0, 2, 18, 16, 0, 2, 10, 16, 0, 2};
  const T3DPoint triangle[] = {p, q, r}, quad[] = {p, q, r, s};
  const T4DPoint line4[] = {{2, 3, 0, 1}, {9, 8, 0, 1}};
  // The closures hold the context and the shapes by reference. They run in the loop below, while
  // those locals are still alive.
  const struct {
    const char* name;
    std::function<void()> draw;
  } primitives[] = {
      {"FillRect", [&] { dc.FillRect(a, b); }},
      {"FillRectRecord", [&] { dc.FillRectRecord(T2DRect(2, 3, 9, 8)); }},
      {"DrawRect", [&] { dc.DrawRect(a, b); }},
      {"DrawRectRecord", [&] { dc.DrawRectRecord(T2DRect(2, 3, 9, 8)); }},
      {"DrawPoint", [&] { dc.DrawPoint(2, 3, 0, 0), dc.DrawPoint(9, 8, 0, 0); }},
      {"DrawPointAt", [&] { dc.DrawPointAt(p, 0), dc.DrawPointAt(q, 0); }},
      {"DrawPatternLine", [&] { dc.DrawPatternLine(p, q); }},
      {"DrawLine", [&] { dc.DrawLine(p, q); }},
      {"DrawLine2D", [&] { dc.DrawLine(a, b); }},
      {"BeginPrimitive", [&] { dc.BeginPrimitive(1, 2, 3, 0), dc.Vertex(9, 8, 0), dc.EndPrimitive(); }},
      {"BeginPrimitiveAt", [&] { dc.BeginPrimitiveAt(1, p), dc.VertexAt(q), dc.EndPrimitive(); }},
      {"LineTo", [&] { dc.BeginPrimitive(3, 2, 3, 0), dc.LineTo(9, 8, 0), dc.LineToPoint(r); }},
      {"DrawWidePolyline",
       [&] {
         // Half the width of 5 on either side of y 5.5 covers exactly 3 to 8, the y range the loop
         // allows.
         dc.DrawWidePolyline(std::vector<T2DPoint>{{3, 5.5}, {8, 5.5}}.data(), 2, 5, 0, 0);
       }},
      {"FillPolygonArray2D", [&] { dc.FillPolygonArray2D(ring); }},
      {"FillPolygon2D", [&] { dc.FillPolygon2D(ring.data(), 3); }},
      {"FillPolygon3D", [&] { dc.FillPolygon3D(ring3.data(), 3); }},
      {"FillPolygon4D", [&] { dc.FillPolygon4D(homogeneous, 3, 1); }},
      {"FillPolyPolygon", [&] { dc.FillPolyPolygon(ring); }},
      {"FillPolyPolygons", [&] { dc.FillPolyPolygons(ring, {3}); }},
      {"DrawPolylineArray4D",
       [&] {
         dc.DrawPolylineArray4D({line4[0], line4[1]}, 0, 1);
       }},
      {"DrawPolylineArray3D", [&] { dc.DrawPolylineArray3D(ring3, 1); }},
      {"DrawPolylineArray2D", [&] { dc.DrawPolylineArray2D(ring, 1); }},
      {"DrawPolylineArray2DClosed", [&] { dc.DrawPolylineArray2D(ring, true); }},
      {"DrawPolyline4D", [&] { dc.DrawPolyline4D(line4, 2, 0, 1); }},
      {"DrawPolyline3D", [&] { dc.DrawPolyline3D(ring3.data(), 3, 1); }},
      {"DrawPolyline2D", [&] { dc.DrawPolyline2D(ring.data(), 3, 1); }},
      {"DrawCircle", [&] { dc.DrawCircle(T3DPoint(5.5, 5.5, 0), 2.5, 1); }},
      {"DrawCircleOpen", [&] { dc.DrawCircle(T2DPoint(5.5, 5.5), 2.5, false); }},
      {"DrawCircle2D", [&] { dc.DrawCircle2D(T2DPoint(5.5, 5.5), 2.5); }},
      {"DrawArc", [&] { dc.DrawArc(T2DPoint(5.5, 5.5), 2.5, 0, 360, 0); }},
      {"DrawArcCentreStartEnd",
       [&] {
         // The upper half circle of radius 2.5, from y 3 to 5.5. Taken the other way round it
         // would go down to y 0.5 and fail the lower limit.
         dc.DrawArcCentreStartEnd({5.5, 3}, {3, 3}, {8, 3}, false);
       }},
      {"DrawArc3D", [&] { dc.DrawArc3D(T3DPoint(3, 5.5, 0), T3DPoint(5.5, 8, 0), T3DPoint(8, 5.5, 0)); }},
      {"DrawConstructionLine", [&] { dc.DrawConstructionLine(p, q, 1); }},
      {"DrawScreenAligned", [&] { dc.DrawScreenAligned(a, b, true); }},
      {"FillTriangle", [&] { dc.FillTriangle(p, q, r); }},
      {"FillTriangleArray", [&] { dc.FillTriangleArray(triangle); }},
      {"FillQuad", [&] { dc.FillQuad(p, q, r, s); }},
      {"FillQuadArray", [&] { dc.FillQuadArray(quad); }},
  };
  for (const auto& primitive : primitives) {
    SCOPED_TRACE(primitive.name);
    dc.BeginDraw();
    // Cleared after BeginDraw, so only calls made by the primitive itself are judged.
    device.Clear();
    primitive.draw();
    // Selecting or setting device state leaves no mark and is allowed; a call with any other
    // beginning counts as painting.
    for (const std::string& call : device.Calls())
      EXPECT_TRUE(call.rfind("Select", 0) == 0 || call.rfind("Set", 0) == 0) << call;
    const T3DBox& box = dc.GetExtents();
    ASSERT_FALSE(IsBoxEmpty(box));
    EXPECT_GE(box.min.x, 2 - 1e-9);
    EXPECT_GE(box.min.y, 3 - 1e-9);
    EXPECT_LE(box.max.x, 9 + 1e-9);
    EXPECT_LE(box.max.y, 8 + 1e-9);
    // Guards against a box grown by only some of the points. The narrowest shapes, circles and the
    // wide polyline among them, span 5 from x 3 to 8; the 0.1 below that is room for polygon
    // vertices that miss the extreme.
    EXPECT_GT(box.max.x - box.min.x, 4.9);
  }
}

} // namespace
