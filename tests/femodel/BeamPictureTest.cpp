// A 4 m beam whose M1 runs linearly from 0 at the start to 100 at the end,
// drawn as a result solid through OpenGL off screen and seen from above:
// the legend's eight bands follow each other along the member, every
// limit (each 0.5 m, 40 pixels) within 2 pixels of its place, the
// member's edges in black over them.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DrawFixtures.h"
#include "FakeFilter.h"
#include "LegendBands.h"
#include "femodel/Beam.h"
#include "femodel/BeamSolid.h"
#include "femodel/FemViewSetting.h"
#include "graphics/ColorScale.h"
#include "graphics/DoubleDC.h"
#include "graphics/DrawData.h"
#include "graphics/ElementFill.h"
#include "graphics/OsMesaContext.h"
#include "graphics/TextFont.h"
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
  OsMesaContext ctx;
  TViewState view;
  TDrawData data;
  CRecordingDC device{kW, kH};
  TColorScale& legend;
  std::unique_ptr<TDoubleDC> dc;
  TopView(int shading, TColorScale& legend, int depthBits = 24) : ctx(kW, kH, depthBits), legend(legend)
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

// Many members in the flat scene: the long one drawn so many times over
// that the members waiting for a shared draw go to OpenGL in several parts,
// then the crossing one, whose fill covers the long member's fill and its
// black edges (y = +-0.25) where they cross, its own edges over both. Also
// on a canvas without depth buffer, and with a line (y = 0.45) after each
// long member, so that they reach OpenGL one by one or are drawn at once.
TEST(BeamPicture, ManyResultSolidsOfAFlatFrameCoverEachOtherInTheOrderDrawn)
{
  struct Case {
    int depthBits;
    int repeats;
    bool lineAfterEach;
  };
  for (const Case c : {Case{24, 1, false}, Case{24, 400, false}, Case{0, 400, false}, Case{24, 400, true}}) {
    SCOPED_TRACE(std::to_string(c.depthBits) + " depth bits, " + std::to_string(c.repeats) + " times" +
                 (c.lineAfterEach ? ", a line after each" : ""));
    RectangleBeam b(BuildBeamSolid, -1);
    const std::unique_ptr<TBeam> crossing = CrossingAtX2(b, -0.7);
    ResultSettings result;
    TopView top(0, result.legend, c.depthBits);
    ASSERT_TRUE(top.ctx.IsValid());
    result.Along(4, 0, 100);
    for (int i = 0; i < c.repeats; ++i) {
      EXPECT_EQ(b.beam.DrawBeam(top.dc.get(), 0, &result.settings), 1);
      if (c.lineAfterEach)
        top.dc->DrawLine(T3DPoint(0, 0.45, 0), T3DPoint(4, 0.45, 0));
    }
    result.Along(1, 90, 90);
    EXPECT_EQ(crossing->DrawBeam(top.dc.get(), 0, &result.settings), 1);
    ASSERT_TRUE(top.End());
    for (int row : {19, 20, 21, 26, 34, 40, 46, 54, 59, 60, 61})
      for (int x = 150; x < 170; ++x)
        ASSERT_EQ(top.ctx.Pixel(x, row), kBandColours[7]) << "column " << x << " row " << row;
    for (int row : {26, 40, 54})
      for (int edge : {140, 180})
        EXPECT_TRUE(top.ctx.Pixel(edge - 1, row) == 0 || top.ctx.Pixel(edge, row) == 0)
            << "column " << edge << " row " << row;
    ExpectBandsAndEdges(top.ctx, [](double centre) { return std::fabs(centre - 160) <= 22; });
  }
}

constexpr std::uint32_t kMagenta = 0xFF00FF;

// A section solid (no result shown: the member in the foreground colour,
// black) and a result solid share the flat scene's order: the long member
// as a section solid and the crossing one (x = 2 +- 0.25, across the
// picture, moment 90) as a result solid, the one drawn later covering the
// other where they cross. Once and so many times over that the waiting
// members reach OpenGL in several parts; on a canvas without depth buffer
// (drawn at once); with a magenta line (y = 0.45, beside the long member,
// across the crossing one) after each long member. A magenta line drawn
// over the long member last covers it.
TEST(BeamPicture, SectionSolidsOfAFlatFrameTakeTheirPlaceInTheOrderDrawn)
{
  constexpr std::uint32_t kBlack = 0;
  struct Case {
    int depthBits;
    int repeats;
    bool lineAfterEach;
    bool crossingLast;
  };
  const Case cases[] = {{24, 1, false, true},  {24, 1, false, false},  {24, 400, false, true},
                        {24, 400, true, true}, {24, 400, true, false}, {0, 400, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.depthBits) + " depth bits, " + std::to_string(c.repeats) + " times" +
                 (c.lineAfterEach ? ", a line after each" : "") + (c.crossingLast ? ", crossing last" : ""));
    RectangleBeam b(BuildBeamSolid, -1);
    const std::unique_ptr<TBeam> crossing = CrossingAtX2(b, -0.7);
    ResultSettings result;
    result.Along(1, 90, 90);
    CFemViewSetting plain;
    plain.BeamResultStyle.drawingMode = 1;
    TopView top(0, result.legend, c.depthBits);
    ASSERT_TRUE(top.ctx.IsValid());
    auto drawCrossing = [&] { EXPECT_EQ(crossing->DrawBeam(top.dc.get(), 0, &result.settings), 1); };
    if (!c.crossingLast)
      drawCrossing();
    for (int i = 0; i < c.repeats; ++i) {
      EXPECT_EQ(b.beam.DrawBeam(top.dc.get(), 0, &plain), 1);
      if (c.lineAfterEach) {
        BeginUnlitLines(top.dc.get());
        top.dc->SetColor(1, kMagenta);
        top.dc->DrawLine(T3DPoint(0, 0.45, 0), T3DPoint(4, 0.45, 0));
      }
    }
    if (c.crossingLast)
      drawCrossing();
    BeginUnlitLines(top.dc.get());
    top.dc->SetColor(1, kMagenta);
    top.dc->DrawLine(T3DPoint(0.5, 0.00625, 0.5), T3DPoint(1.5, 0.00625, 0.5));
    ASSERT_TRUE(top.End());
    const std::uint32_t middle = c.crossingLast ? kBandColours[7] : kBlack;
    for (int row : {22, 26, 34, 40, 46, 54, 58})
      for (int x = 150; x < 170; ++x)
        ASSERT_EQ(top.ctx.Pixel(x, row), middle) << "column " << x << " row " << row;
    for (int row : {22, 40, 58})
      for (int x : {20, 130, 190, 300})
        EXPECT_EQ(top.ctx.Pixel(x, row), kBlack) << "column " << x << " row " << row;
    if (c.lineAfterEach) {
      EXPECT_EQ(top.ctx.Pixel(100, 4), kMagenta);
      EXPECT_EQ(top.ctx.Pixel(160, 4), c.crossingLast ? kBandColours[7] : kMagenta);
    }
    EXPECT_EQ(top.ctx.Pixel(80, 39), kMagenta);
  }
}

// Anything drawn after a member of the flat scene covers it: each kind of
// drawing in magenta over the long member, on row 39 (y = 0.00625) or
// around the point x = 1.25, y = 0.
TEST(BeamPicture, DrawingAfterAResultSolidOfAFlatFrameCoversIt)
{
  struct Case {
    const char* name;
    void (*draw)(TDoubleDC*);
    int x, row;
  };
  const Case cases[] = {
      {"line", [](TDoubleDC* dc) { dc->DrawLine(T3DPoint(0.5, 0.00625, 0.5), T3DPoint(3.5, 0.00625, 0.5)); },
       200, 39},
      {"polyline",
       [](TDoubleDC* dc) {
         const T3DPoint points[] = {{0.5, 0.00625, 0.5}, {2, 0.00625, 0.5}, {3.5, 0.00625, 0.5}};
         dc->DrawPolyline3D(points, 3, 0);
       },
       200, 39},
      {"polygon",
       [](TDoubleDC* dc) {
         const T3DPoint corners[] = {{1, -0.2, 0.5}, {1.5, -0.2, 0.5}, {1.5, 0.2, 0.5}, {1, 0.2, 0.5}};
         dc->FillPolygon3D(corners, 4);
       },
       100, 40},
      {"triangle",
       [](TDoubleDC* dc) {
         dc->FillTriangle({1, -0.2, 0.5}, {1.5, -0.2, 0.5}, {1.25, 0.2, 0.5});
       },
       100, 40},
      {"text",
       [](TDoubleDC* dc) {
         TTextFont font;
         ASSERT_TRUE(font.Create("Sans", TTextFont::kindBitmap, 0.3, 1.0 / 80, 0.0, 0, dc->GetDC()));
         dc->SelectFont(&font);
         dc->DrawText(T3DPoint(1, -0.2, 0.5), "MMMM");
         dc->SelectFont(nullptr);
       },
       -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RectangleBeam b(BuildBeamSolid, -1);
    ResultSettings result;
    TopView top(0, result.legend);
    result.Along(4, 0, 100);
    EXPECT_EQ(b.beam.DrawBeam(top.dc.get(), 0, &result.settings), 1);
    BeginFlatFill(top.dc.get());
    BeginUnlitLines(top.dc.get());
    top.dc->SetColor(1, kMagenta);
    top.dc->SetColor(2, kMagenta);
    c.draw(top.dc.get());
    EndElementFill(top.dc.get(), nullptr);
    ASSERT_TRUE(top.End());
    if (c.x >= 0) {
      EXPECT_EQ(top.ctx.Pixel(c.x, c.row), kMagenta);
      continue;
    }
    int magenta = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        magenta += top.ctx.Pixel(x, y) == kMagenta;
    EXPECT_GT(magenta, 20);
  }
}

// The depth buffer that members of the flat scene use for their shared
// draw is handed back as the frame's clear left it: to drawing with the
// depth test on again within the frame (a line on the far plane, which
// only a clear buffer lets through), and when the frame ends.
TEST(BeamPicture, DepthTestedDrawingAfterFlatResultSolidsFindsTheDepthBufferClear)
{
  for (bool lineInFrame : {true, false}) {
    SCOPED_TRACE(lineInFrame ? "depth-tested line in the frame" : "after the frame");
    RectangleBeam b(BuildBeamSolid, -1);
    ResultSettings result;
    TopView top(0, result.legend);
    result.Along(4, 0, 100);
    EXPECT_EQ(b.beam.DrawBeam(top.dc.get(), 0, &result.settings), 1);
    if (lineInFrame) {
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      BeginUnlitLines(top.dc.get());
      top.dc->SetColor(1, kMagenta);
      top.dc->DrawLine(T3DPoint(0.5, 0.00625, -1), T3DPoint(3.5, 0.00625, -1));
      glDepthFunc(GL_LESS);
      glDisable(GL_DEPTH_TEST);
    }
    ASSERT_TRUE(top.End());
    if (lineInFrame) {
      for (int x = 60; x < 260; x += 20)
        EXPECT_EQ(top.ctx.Pixel(x, 39), kMagenta) << "column " << x;
      continue;
    }
    std::vector<GLfloat> depth(size_t(kW) * kH);
    glReadPixels(0, 0, kW, kH, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    EXPECT_EQ(std::count(depth.begin(), depth.end(), 1.0f), kW * kH);
  }
}

} // namespace
