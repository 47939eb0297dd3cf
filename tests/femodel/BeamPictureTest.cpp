// A 4 m beam whose M1 runs linearly from 0 at the start to 100 at the end,
// drawn as a result solid through OpenGL off screen and seen from above:
// the legend's eight bands follow each other along the member, every
// limit (each 0.5 m, 40 pixels) within 2 pixels of its place, the
// member's edges in black over them.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "DrawFixtures.h"
#include "FakeFilter.h"
#include "LegendBands.h"
#include "femodel/Beam.h"
#include "femodel/BeamSolid.h"
#include "femodel/FemViewSetting.h"
#include "graphics/ColorScale.h"
#include "graphics/DoubleDC.h"
#include "graphics/DrawData.h"
#include "graphics/OsMesaContext.h"
#include "graphics/ViewState.h"
#include "platform/core/RecordingDC.h"

namespace {

constexpr int kW = 320; // 80 pixels a metre over x 0..4 and y -0.5..0.5
constexpr int kH = 80;
constexpr double kBandPixels = 40;

TEST(BeamPicture, ResultSolidShowsTheLegendBandsAlongTheMember)
{
  RectangleBeam b(BuildBeamSolid, -1);
  const double v = GetDisplayUnitFactor(0);
  StationComponent component;
  component.flags = sdResultSolid;
  component.stations = {0, 4 * v};
  component.upper = {0, 100};
  CFemViewSetting settings;
  settings.BeamResultStyle.drawingMode = 1;
  settings.ShownBeamResult = &component;
  settings.CreateLegends(nullptr);
  TColorScale& legend = *settings.GetSettingLegend();
  legend.SetScale(8, 0, 100);

  OsMesaContext ctx(kW, kH);
  ASSERT_TRUE(ctx.MakeCurrent());
  TViewState view;
  TDrawData data;
  data.GetAmbient().SetShadingMode(0);
  CRecordingDC device(kW, kH);
  view.SetOpenGL(1, 1);
  legend.BuildTexture();
  TDoubleDC dc(&device, &view, &data, &ctx);
  dc.BeginDraw(&TAmbient::SetupSceneCallback, &data.GetAmbient());
  view.SetViewport(kW, kH);
  T2DRect window(0, -0.5, 4, 0.5);
  view.SetWindow(window, false);
  view.MatrixMode(GL_PROJECTION_MODE);
  view.GetCurrentMatrix().SetIdentity();
  view.GetCurrentMatrix().Ortho(0, 4, -0.5, 0.5, -1, 1);
  view.MatrixMode(GL_MODELVIEW_MODE);
  view.GetCurrentMatrix().SetIdentity();
  EXPECT_EQ(b.beam.DrawBeam(&dc, 0, &settings), 1);
  dc.EndDraw();
  glFinish();
  ASSERT_TRUE(ctx.MakeCurrent());
  // Rows inside the member's top face, clear of its black long edges.
  for (int row : {26, 34, 40, 46, 54})
    for (int x = 0; x < kW; ++x) {
      const double centre = x + 0.5;
      const double limit = std::round(centre / kBandPixels) * kBandPixels;
      if (std::fabs(centre - limit) <= 2)
        continue;
      ASSERT_EQ(ctx.Pixel(x, row), kBandColours[size_t(centre / kBandPixels)])
          << "column " << x << " row " << row;
    }
  // The long feature edges of the top face (y = +-0.25) in black over the
  // bands, on one of the two rows beside each.
  for (int x = 10; x < kW; x += 40)
    for (int row : {20, 60})
      EXPECT_TRUE(ctx.Pixel(x, row - 1) == 0 || ctx.Pixel(x, row) == 0) << "column " << x << " row " << row;
  legend.DeleteTexture();
}

} // namespace
