// A 4 m beam whose M1 runs linearly from 0 at the start to 100 at the end,
// drawn as a result solid through OpenGL off screen and seen from above:
// the legend's eight bands follow each other along the member, every
// limit (each 0.5 m, 40 pixels) within 2 pixels of its place, the
// member's edges in black over them.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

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

// The legend of eight bands over 0..100 on result solids.
struct ResultSettings {
  StationComponent component;
  CFemViewSetting settings;
  TColorScale& legend;
  ResultSettings() : legend(Legend(settings))
  {
    component.flags = sdResultSolid;
    settings.BeamResultStyle.drawingMode = 1;
    settings.ShownBeamResult = &component;
    legend.SetScale(8, 0, 100);
  }
  static TColorScale& Legend(CFemViewSetting& settings)
  {
    settings.CreateLegends(nullptr);
    return *settings.GetSettingLegend();
  }
  // The value from start to end along a member of the length.
  void Along(double length, double start, double end)
  {
    component.stations = {0, length * GetDisplayUnitFactor(0)};
    component.upper = {start, end};
  }
};

// The strip x 0..4, y -0.5..0.5 seen from above off screen in a shading
// mode, a frame begun.
struct TopView {
  OsMesaContext ctx{kW, kH};
  TViewState view;
  TDrawData data;
  CRecordingDC device{kW, kH};
  TColorScale& legend;
  std::unique_ptr<TDoubleDC> dc;
  TopView(int shading, TColorScale& legend) : legend(legend)
  {
    EXPECT_TRUE(ctx.MakeCurrent());
    data.GetAmbient().SetShadingMode(shading);
    view.SetOpenGL(1, 1);
    legend.BuildTexture();
    dc = std::make_unique<TDoubleDC>(&device, &view, &data, &ctx);
    dc->BeginDraw(&TAmbient::SetupSceneCallback, &data.GetAmbient());
    view.SetViewport(kW, kH);
    T2DRect window(0, -0.5, 4, 0.5);
    view.SetWindow(window, false);
    view.MatrixMode(GL_PROJECTION_MODE);
    view.GetCurrentMatrix().SetIdentity();
    view.GetCurrentMatrix().Ortho(0, 4, -0.5, 0.5, -1, 1);
    view.MatrixMode(GL_MODELVIEW_MODE);
    view.GetCurrentMatrix().SetIdentity();
  }
  ~TopView() { legend.DeleteTexture(); }
  // Ends the frame, so that its pixels can be read.
  bool End()
  {
    dc->EndDraw();
    glFinish();
    return ctx.MakeCurrent();
  }
};

// The 4 m member with M1 from 0 to 100: on rows inside its top face, clear
// of its black long edges, every column in its band's colour (but within 2
// pixels of a limit and where hidden(centre) says another member covers
// it); its long feature edges (y = +-0.25) in black on one of the two rows
// beside each.
template <class Hidden> void ExpectBandsAndEdges(const OsMesaContext& ctx, Hidden hidden)
{
  for (int row : {26, 34, 40, 46, 54})
    for (int x = 0; x < kW; ++x) {
      const double centre = x + 0.5;
      const double limit = std::round(centre / kBandPixels) * kBandPixels;
      if (std::fabs(centre - limit) <= 2 || hidden(centre))
        continue;
      ASSERT_EQ(ctx.Pixel(x, row), kBandColours[size_t(centre / kBandPixels)])
          << "column " << x << " row " << row;
    }
  for (int x = 10; x < kW; x += 40)
    for (int row : {20, 60})
      if (!hidden(x)) {
        EXPECT_TRUE(ctx.Pixel(x, row - 1) == 0 || ctx.Pixel(x, row) == 0) << "column " << x << " row " << row;
      }
}

// A 1 m member of the same section crossing the 4 m one at x = 2 across
// the whole picture, at height z.
std::unique_ptr<TBeam> CrossingAtX2(RectangleBeam& b, double z)
{
  b.model.GetNodes().push_back(new TNode(2, -0.5, z));
  b.model.GetNodes().push_back(new TNode(2, 0.5, z));
  const int last = int(b.model.GetNodes().size()) - 1;
  auto crossing = std::make_unique<TBeam>(last - 1, last, -1, -1, 0, 0.0);
  crossing->m_property = b.beam.m_property;
  crossing->ComputeLength();
  crossing->ComputeLocalAxes();
  crossing->SetFlags(crossing->GetFlags() | efVisible);
  return crossing;
}

TEST(BeamPicture, ResultSolidShowsTheLegendBandsAlongTheMember)
{
  RectangleBeam b(BuildBeamSolid, -1);
  ResultSettings result;
  result.Along(4, 0, 100);
  TopView top(0, result.legend);
  EXPECT_EQ(b.beam.DrawBeam(top.dc.get(), 0, &result.settings), 1);
  ASSERT_TRUE(top.End());
  ExpectBandsAndEdges(top.ctx, [](double) { return false; });
}

// The same member in the lit, depth-tested scene, where the result fills of
// a frame wait and reach OpenGL together when it ends: a short member
// crossing above it at x = 2 with a moment of 90 is drawn first and still
// covers it, and the long member's bands stay in place around it. Drawn
// once, and so many times over that its fills go to OpenGL in several
// parts during the frame.
TEST(BeamPicture, ResultSolidsOfADepthTestedFrameKeepTheirBandsAndCoverEachOtherByDepth)
{
  for (int repeats : {1, 400}) {
    SCOPED_TRACE(repeats);
    RectangleBeam b(BuildBeamSolid, -1);
    const std::unique_ptr<TBeam> above = CrossingAtX2(b, 0.7);
    ResultSettings result;
    TopView top(2, result.legend);
    result.Along(1, 90, 90);
    EXPECT_EQ(above->DrawBeam(top.dc.get(), 0, &result.settings), 1);
    result.Along(4, 0, 100);
    for (int i = 0; i < repeats; ++i)
      EXPECT_EQ(b.beam.DrawBeam(top.dc.get(), 0, &result.settings), 1);
    ASSERT_TRUE(top.End());
    // The crossing member is at most 0.25 m (20 pixels) either side of
    // x = 2; its middle is its own.
    for (int row : {26, 34, 40, 46, 54})
      for (int x = 150; x < 170; ++x)
        ASSERT_EQ(top.ctx.Pixel(x, row), kBandColours[7]) << "column " << x << " row " << row;
    ExpectBandsAndEdges(top.ctx, [](double centre) { return std::fabs(centre - 160) <= 22; });
  }
}

// In the flat scene (no depth test) the order of drawing decides: a short
// member crossing at x = 2 with a moment of 90, below the long one, covers
// it when drawn after it, its own black edges (x = 2 +- 0.25) over both
// fills, and the long member with its edges covers it when drawn last.
TEST(BeamPicture, ResultSolidsOfAFlatFrameCoverEachOtherInTheOrderDrawn)
{
  for (bool crossingLast : {true, false}) {
    SCOPED_TRACE(crossingLast ? "crossing member last" : "long member last");
    RectangleBeam b(BuildBeamSolid, -1);
    const std::unique_ptr<TBeam> crossing = CrossingAtX2(b, -0.7);
    ResultSettings result;
    TopView top(0, result.legend);
    auto drawCrossing = [&] {
      result.Along(1, 90, 90);
      EXPECT_EQ(crossing->DrawBeam(top.dc.get(), 0, &result.settings), 1);
    };
    if (!crossingLast)
      drawCrossing();
    result.Along(4, 0, 100);
    EXPECT_EQ(b.beam.DrawBeam(top.dc.get(), 0, &result.settings), 1);
    if (crossingLast)
      drawCrossing();
    ASSERT_TRUE(top.End());
    if (!crossingLast) {
      ExpectBandsAndEdges(top.ctx, [](double) { return false; });
      continue;
    }
    for (int row : {26, 34, 40, 46, 54}) {
      for (int x = 150; x < 170; ++x)
        ASSERT_EQ(top.ctx.Pixel(x, row), kBandColours[7]) << "column " << x << " row " << row;
      for (int edge : {140, 180})
        EXPECT_TRUE(top.ctx.Pixel(edge - 1, row) == 0 || top.ctx.Pixel(edge, row) == 0)
            << "column " << edge << " row " << row;
    }
    ExpectBandsAndEdges(top.ctx, [](double centre) { return std::fabs(centre - 160) <= 22; });
  }
}

} // namespace
