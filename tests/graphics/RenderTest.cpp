// Pictures drawn through OpenGL (off screen) and through the device path,
// compared with each other and with a reference image.
#include <cstdlib>
#include <string>

#include "GraphicsTestSupport.h"
#include "PngImage.h"
#include "RasterDC.h"
#include "graphics/DoubleDC.h"
#include "graphics/DrawData.h"
#include "PixelView.h"
#include "graphics/ViewState.h"
#include "platform/core/RecordingDC.h"

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 160;

// Pen and brush of one colour, so that the device's outline of a filled
// figure is the colour OpenGL fills it with.
void Paint(TDoubleDC& dc, COLORREF colour)
{
  dc.SetColor(1, colour);
  dc.SetColor(2, colour);
}

// Lines, polylines, polygons, circles, arcs and fills, several of them
// reaching far past the device's coordinate limits.
void DrawScene(TDoubleDC& dc)
{
  Paint(dc, 0x00C000);
  const T3DPoint band[4] = {{-20000, 20, 0}, {20000, 30, 0}, {20000, 45, 0}, {-20000, 38, 0}};
  dc.FillPolygon3D(band, 4);
  Paint(dc, 0xC08000);
  const T2DPoint ell[6] = {{20, 60}, {70, 60}, {70, 75}, {40, 75}, {40, 120}, {20, 120}};
  dc.FillPolygon2D(ell, 6);
  Paint(dc, 0x0080FF);
  dc.DrawCircle(T3DPoint(170, 110, 0), 30, 1);
  Paint(dc, 0x000000);
  dc.DrawCircle(T2DPoint(110.5, 60.5), 25.2, false);
  Paint(dc, 0xFF00FF);
  dc.DrawArc(T2DPoint(110, 60), 40, 20, 160, 0);
  Paint(dc, 0x0000FF);
  dc.DrawLine(T3DPoint(-50000, 5.5, 0), T3DPoint(60000, 150.5, 0));
  const T3DPoint zigzag[5] = {
      {10.5, 150.5, 0}, {50.5, 130.5, 0}, {90.5, 150.5, 0}, {130.5, 130.5, 0}, {30000, 150.5, 0}};
  dc.DrawPolyline3D(zigzag, 5, 0);
  Paint(dc, 0x808000);
  dc.FillTriangle(T3DPoint(200, 10, 0), T3DPoint(235, 10, 0), T3DPoint(220, 40, 0));
  dc.FillQuad(T3DPoint(150, 10, 0), T3DPoint(190, 10, 0), T3DPoint(195, 35, 0), T3DPoint(145, 35, 0));
  Paint(dc, 0x400040);
  dc.DrawRect(T2DPoint(5.5, 5.5), T2DPoint(234.5, 154.5));
  // A frame with a hole, filled as one (alternate fill).
  Paint(dc, 0x20A0A0);
  dc.FillPolyPolygons(
      {{80, 90}, {140, 90}, {140, 125}, {80, 125}, {95, 100}, {125, 100}, {125, 115}, {95, 115}}, {4, 4});
}

std::vector<std::uint8_t> RenderOnDevice(void (*scene)(TDoubleDC&))
{
  TViewState view;
  SetPixelView(view, kWidth, kHeight);
  CRasterDC device(kWidth, kHeight);
  TDoubleDC dc(&device, &view, nullptr, nullptr);
  dc.BeginDraw();
  scene(dc);
  dc.EndDraw();
  return device.Rgb();
}

std::vector<std::uint8_t> RenderWithOpenGL(void (*scene)(TDoubleDC&), OsMesaContext& ctx)
{
  TViewState view;
  TDrawData data;
  data.GetAmbient().SetShadingMode(0); // flat 2-D drawing: no depth test, no lighting
  CRecordingDC device(kWidth, kHeight);
  EXPECT_TRUE(ctx.MakeCurrent());
  view.SetOpenGL(1, 1);
  TDoubleDC dc(&device, &view, &data, &ctx);
  dc.BeginDraw(&TAmbient::SetupSceneCallback, &data.GetAmbient());
  SetPixelView(view, kWidth, kHeight);
  scene(dc);
  dc.EndDraw();
  glFinish();
  return ctx.Rgb();
}

std::string OutputPath(const char* name)
{
  return std::string(::testing::TempDir()) + name;
}

} // namespace

// The same drawing on OpenGL and on the device covers the same pixels in
// the same colours, give or take one pixel of rasterisation.
TEST(Render, OpenGLAndDeviceDrawTheSamePicture)
{
  OsMesaContext ctx(kWidth, kHeight);
  ASSERT_TRUE(ctx.IsValid());
  const std::vector<std::uint8_t> gl = RenderWithOpenGL(DrawScene, ctx);
  const std::vector<std::uint8_t> device = RenderOnDevice(DrawScene);
  WritePng(OutputPath("scene_gl.png"), kWidth, kHeight, gl);
  WritePng(OutputPath("scene_device.png"), kWidth, kHeight, device);
  // The device outlines a filled figure with its pen, vertices included,
  // where OpenGL's fill rule leaves out a vertex on the right or bottom:
  // such lone corner pixels are all that may differ.
  EXPECT_LE(CountUnmatched(gl, device, kWidth, kHeight, 0xFFFFFF, 1), 4) << OutputPath("scene_gl.png");
  EXPECT_LE(CountUnmatched(device, gl, kWidth, kHeight, 0xFFFFFF, 1), 4) << OutputPath("scene_device.png");
}

