// OpenGL state changes of the drawing context: recorded as operations by
// recording contexts, real state on an OpenGL context.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <GL/gl.h>

#include "GraphicsTestSupport.h"
#include "OsMesaContext.h"
#include "foundation/Intersections.h"
#include "PixelView.h"
#include "graphics/ColorScale.h"
#include "graphics/DoubleDC.h"
#include "graphics/DrawData.h"
#include "graphics/ElementFill.h"
#include "graphics/ViewState.h"
#include "platform/core/RecordingDC.h"

namespace {

// Keeps each state operation as a short word.
class StateRecorder : public TDoubleDC {
public:
  StateRecorder(CDC* device, TViewState* view) : TDoubleDC(device, view, nullptr, nullptr) {}
  void EnableGlState(int state, int on) override
  {
    static const char* names[] = {"?", "lighting", "light0", "light1", "offset", "colormaterial", "texture"};
    ops.push_back(std::string(on ? "+" : "-") + names[state]);
  }
  void SetPolygonOffset(double f, double u) override
  {
    ops.push_back("offset(" + std::to_string(int(f)) + "," + std::to_string(int(u)) + ")");
  }
  void SetColorMaterial(int faces) override { ops.push_back("cm" + std::to_string(faces)); }
  std::vector<std::string> ops;
};

struct Sequence {
  const char* name;
  void (*run)(TDoubleDC*);
  std::vector<std::string> ops;
};

} // namespace

// Every helper's state reaches the context as operations, in order, also
// on a context that is not OpenGL (the helpers once called OpenGL directly
// and a recorder saw nothing).
TEST(GlState, FillHelpersGoThroughTheContext)
{
  const Sequence cases[] = {
      {"flat",
       [](TDoubleDC* dc) { BeginFlatFill(dc); },
       {"cm3", "+colormaterial", "-lighting", "+offset", "offset(1,1)"}},
      {"result",
       [](TDoubleDC* dc) { BeginResultFill(dc, nullptr); },
       {"+colormaterial", "cm1", "cm2", "+lighting", "+light0", "+light1", "+offset", "offset(1,1)"}},
      {"end", [](TDoubleDC* dc) { EndElementFill(dc, nullptr); }, {"-offset", "cm3", "+colormaterial"}},
      {"unlit",
       [](TDoubleDC* dc) { BeginUnlitLines(dc); },
       {"-offset", "cm3", "+colormaterial", "-lighting"}},
      {"lit again", [](TDoubleDC* dc) { EndUnlitLines(dc); }, {"+lighting"}},
  };
  for (const Sequence& c : cases) {
    TViewState view;
    SetPixelView(view, 100, 100);
    CRecordingDC device(100, 100);
    StateRecorder dc(&device, &view);
    c.run(&dc);
    EXPECT_EQ(dc.ops, c.ops) << c.name;
  }
}

TEST(GlState, CancelCheckAsksTheInstalledFunction)
{
  TViewState view;
  CRecordingDC device(10, 10);
  TDoubleDC dc(&device, &view, nullptr, nullptr);
  EXPECT_FALSE(dc.IsCancelled());
  bool escape = false;
  dc.SetCancelCheck([&escape] { return escape; });
  EXPECT_FALSE(dc.IsCancelled());
  escape = true;
  EXPECT_TRUE(dc.IsCancelled());
  dc.SetCancelCheck(nullptr);
  EXPECT_FALSE(dc.IsCancelled());
}

// On OpenGL the operations set the real state.
TEST(GlState, OperationsSetTheOpenGLState)
{
  OsMesaContext ctx(64, 64);
  ASSERT_TRUE(ctx.IsValid());
  ASSERT_TRUE(ctx.MakeCurrent());
  TViewState view;
  TDrawData data;
  data.GetAmbient().SetShadingMode(0);
  CRecordingDC device(64, 64);
  view.SetOpenGL(1, 1);
  TDoubleDC dc(&device, &view, &data, &ctx);
  dc.BeginDraw(&TAmbient::SetupSceneCallback, &data.GetAmbient());
  SetPixelView(view, 64, 64);

  BeginFlatFill(&dc);
  EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
  EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  GLfloat factor = 0, units = 0;
  glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
  glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
  EXPECT_EQ(factor, 1.0f);
  EXPECT_EQ(units, 1.0f);
  EndElementFill(&dc, nullptr);
  EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));

  struct StateCase {
    int state;
    GLenum cap;
  };
  for (const StateCase s : {StateCase{TDoubleDC::kGlLighting, GL_LIGHTING},
                            {TDoubleDC::kGlLight0, GL_LIGHT0},
                            {TDoubleDC::kGlLight1, GL_LIGHT1},
                            {TDoubleDC::kGlTexture1D, GL_TEXTURE_1D}}) {
    dc.EnableGlState(s.state, 1);
    EXPECT_TRUE(glIsEnabled(s.cap)) << s.state;
    dc.EnableGlState(s.state, 0);
    EXPECT_FALSE(glIsEnabled(s.cap)) << s.state;
  }

  // Materials take the RGB colour (COLORREF: red in the low byte).
  dc.EnableGlState(TDoubleDC::kGlColorMaterial, 0);
  dc.SetMaterialColor(1, 0x0000FF);
  dc.SetMaterialColor(2, 0x00FF00);
  GLfloat front[4] = {}, back[4] = {};
  glGetMaterialfv(GL_FRONT, GL_DIFFUSE, front);
  glGetMaterialfv(GL_BACK, GL_AMBIENT, back);
  EXPECT_FLOAT_EQ(front[0], 1.0f);
  EXPECT_FLOAT_EQ(front[1], 0.0f);
  EXPECT_FLOAT_EQ(back[0], 0.0f);
  EXPECT_FLOAT_EQ(back[1], 1.0f);

  dc.SetNormal(T3DPoint(0, 0.6, 0.8));
  GLfloat normal[3] = {};
  glGetFloatv(GL_CURRENT_NORMAL, normal);
  EXPECT_FLOAT_EQ(normal[1], 0.6f);
  EXPECT_FLOAT_EQ(normal[2], 0.8f);

  // A vertex carries the scale's texture coordinate only when the scale
  // is given.
  TColorScale scale(8, 0.0, 100.0);
  scale.BuildTexture();
  ASSERT_NE(scale.GetTextureSpan(), 0.0);
  glTexCoord1f(-7.0f);
  glBegin(GL_POINTS);
  dc.EmitVertex(T3DPoint(1, 1, 0), 50.0, &scale);
  glEnd();
  GLfloat tex[4] = {};
  glGetFloatv(GL_CURRENT_TEXTURE_COORDS, tex);
  EXPECT_FLOAT_EQ(tex[0], scale.GetTextureCoord(50.0));
  glTexCoord1f(-7.0f);
  glBegin(GL_POINTS);
  dc.EmitVertex(T3DPoint(1, 1, 0), 50.0, nullptr);
  glEnd();
  glGetFloatv(GL_CURRENT_TEXTURE_COORDS, tex);
  EXPECT_FLOAT_EQ(tex[0], -7.0f);
  dc.EndDraw();
}

// A raster operation of the context becomes the frame buffer's logical
// operation on OpenGL: the inverting pen drawn twice gives the background
// back, and the copying pen turns the logical operation off.
TEST(GlState, RasterOperationIsTheLogicalOperation)
{
  OsMesaContext ctx(64, 64);
  ASSERT_TRUE(ctx.IsValid());
  ASSERT_TRUE(ctx.MakeCurrent());
  TViewState view;
  TDrawData data;
  CRecordingDC device(64, 64);
  view.SetOpenGL(1, 1);
  TDoubleDC dc(&device, &view, &data, &ctx);
  dc.BeginDraw(&TAmbient::SetupSceneCallback, &data.GetAmbient());
  SetPixelView(view, 64, 64);
  glDisable(GL_DEPTH_TEST);
  glFinish();
  const COLORREF background = ctx.Pixel(32, 32);

  struct Case {
    int rop;
    bool logic;
    GLint mode;
  };
  for (const Case c : {Case{R2_NOTXORPEN, true, GL_EQUIV}, Case{R2_XORPEN, true, GL_XOR},
                       Case{R2_NOT, true, GL_INVERT}, Case{R2_COPYPEN, false, 0}}) {
    dc.SetRop2(c.rop);
    EXPECT_EQ(glIsEnabled(GL_COLOR_LOGIC_OP) != 0, c.logic) << c.rop;
    if (c.logic) {
      GLint mode = 0;
      glGetIntegerv(GL_LOGIC_OP_MODE, &mode);
      EXPECT_EQ(mode, c.mode) << c.rop;
    }
  }

  dc.SetStyle(0xFF0000, 0, 3);
  dc.SetRop2(R2_NOTXORPEN);
  dc.DrawLine(T2DPoint(0, 32), T2DPoint(64, 32));
  glFinish();
  const COLORREF once = ctx.Pixel(32, 32);
  dc.DrawLine(T2DPoint(0, 32), T2DPoint(64, 32));
  glFinish();
  const COLORREF twice = ctx.Pixel(32, 32);
  dc.SetRop2(R2_COPYPEN);
  EXPECT_NE(once, background);
  EXPECT_EQ(twice, background);
  EXPECT_FALSE(glIsEnabled(GL_COLOR_LOGIC_OP));
  dc.EndDraw();
}

namespace {

using GlSnapshot = std::vector<std::pair<std::string, double>>;

// What later drawing could meet of the state a result fill leaves.
GlSnapshot Snapshot()
{
  GlSnapshot s;
  const std::pair<const char*, GLenum> switches[] = {{"lighting", GL_LIGHTING},
                                                     {"light0", GL_LIGHT0},
                                                     {"light1", GL_LIGHT1},
                                                     {"texture", GL_TEXTURE_1D},
                                                     {"depth test", GL_DEPTH_TEST},
                                                     {"offset", GL_POLYGON_OFFSET_FILL},
                                                     {"colour material", GL_COLOR_MATERIAL},
                                                     {"cull", GL_CULL_FACE},
                                                     {"scissor", GL_SCISSOR_TEST},
                                                     {"stipple", GL_LINE_STIPPLE}};
  for (const auto& [name, cap] : switches)
    s.emplace_back(name, glIsEnabled(cap));
  struct Value {
    const char* name;
    GLenum value;
    int count;
  };
  const Value values[] = {{"colour", GL_CURRENT_COLOR, 4},
                          {"texture coordinate", GL_CURRENT_TEXTURE_COORDS, 4},
                          {"bound texture", GL_TEXTURE_BINDING_1D, 1},
                          {"depth writes", GL_DEPTH_WRITEMASK, 1},
                          {"depth function", GL_DEPTH_FUNC, 1},
                          {"depth range", GL_DEPTH_RANGE, 2},
                          {"matrix mode", GL_MATRIX_MODE, 1},
                          {"model view", GL_MODELVIEW_MATRIX, 16},
                          {"projection", GL_PROJECTION_MATRIX, 16},
                          {"viewport", GL_VIEWPORT, 4},
                          {"line width", GL_LINE_WIDTH, 1},
                          {"polygon mode", GL_POLYGON_MODE, 2},
                          {"material faces", GL_COLOR_MATERIAL_FACE, 1}};
  for (const Value& v : values) {
    GLdouble read[16] = {};
    glGetDoublev(v.value, read);
    for (int i = 0; i < v.count; ++i)
      s.emplace_back(v.name + std::string(" ") + std::to_string(i), read[i]);
  }
  GLint mode = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
  s.emplace_back("texture mode", mode);
  return s;
}

// Three overlapping squares of a flat frame, each a result fill (the value
// from 0 to 100 along x) with its black outline, nearer ones drawn first;
// the legend's texture on around each, as the beams draw them, or not.
struct FlatMembers {
  OsMesaContext ctx{64, 64};
  TViewState view;
  TDrawData data;
  CRecordingDC device{64, 64};
  TColorScale scale{8, 0.0, 100.0};
  std::unique_ptr<TDoubleDC> dc;
  FlatMembers()
  {
    EXPECT_TRUE(ctx.MakeCurrent());
    data.GetAmbient().SetShadingMode(0);
    view.SetOpenGL(1, 1);
    dc = std::make_unique<TDoubleDC>(&device, &view, &data, &ctx);
    dc->BeginDraw(&TAmbient::SetupSceneCallback, &data.GetAmbient());
    SetPixelView(view, 64, 64);
    scale.BuildTexture();
  }
  ~FlatMembers() { scale.DeleteTexture(); }
  template <class Draw> void DrawMembers(bool textureOn, Draw draw)
  {
    for (int k = 0; k < 3; ++k) {
      const double x0 = 6 + 12 * k, x1 = x0 + 30, y0 = 6 + 8 * k, y1 = y0 + 30, z = 0.5 - 0.5 * k;
      const TBandVertex corners[4] = {{x0, y0, z, 0}, {x1, y0, z, 100}, {x1, y1, z, 100}, {x0, y1, z, 0}};
      const TBandVertex triangles[6] = {corners[0], corners[1], corners[2],
                                        corners[3], corners[0], corners[2]};
      const T3DPoint outline[8] = {{x0, y0, z}, {x1, y0, z}, {x1, y0, z}, {x1, y1, z},
                                   {x1, y1, z}, {x0, y1, z}, {x0, y1, z}, {x0, y0, z}};
      if (textureOn)
        scale.EnableTexture(1);
      EXPECT_TRUE(draw(dc.get(), triangles, 6, scale, outline, 8)) << k;
      scale.EnableTexture(0);
    }
  }
};

// The members drawn at once on one canvas and waiting on another: the
// state after they wait, and after what waits is drawn, is the state of
// drawing them at once, and the pictures are the same.
template <class Now, class Later> void ExpectWaitingLikeAtOnce(Now drawNow, Later drawLater)
{
  FlatMembers now;
  drawNow(now);
  const GlSnapshot drawn = Snapshot();
  now.dc->EndDraw();
  glFinish();
  const std::vector<std::uint8_t> picture = now.ctx.Rgb();

  FlatMembers later;
  drawLater(later);
  EXPECT_EQ(Snapshot(), drawn);
  later.dc->DrawWaiting();
  EXPECT_EQ(Snapshot(), drawn);
  later.dc->EndDraw();
  glFinish();
  EXPECT_TRUE(later.ctx.Rgb() == picture);
}

} // namespace

// A result fill of a flat frame that waits for a later, shared draw leaves
// OpenGL as drawing it at once leaves it, and so does that draw; the
// picture is the same.
TEST(GlState, ResultFillsWaitingInOrderLeaveTheStateAndPictureOfDrawingAtOnce)
{
  for (bool textureOn : {true, false}) {
    SCOPED_TRACE(textureOn ? "texture on" : "texture off");
    ExpectWaitingLikeAtOnce([&](FlatMembers& m) { m.DrawMembers(textureOn, FillResultWithEdges); },
                            [&](FlatMembers& m) { m.DrawMembers(textureOn, DeferResultFill); });
  }
}

// Plain fills of a flat frame in the current colour, three overlapping
// squares in colours of their own, the nearer ones drawn first: waiting in
// order as a mesh of shared corners leaves OpenGL as filling them at once
// leaves it, and the picture is the same.
TEST(GlState, PlainFillsWaitingInOrderLeaveTheStateAndPictureOfDrawingAtOnce)
{
  const std::uint32_t colours[3] = {0x2040C0, 0x30A050, 0xC08020};
  auto drawMembers = [&](FlatMembers& m, bool later) {
    for (int k = 0; k < 3; ++k) {
      const double x0 = 6 + 12 * k, x1 = x0 + 30, y0 = 6 + 8 * k, y1 = y0 + 30, z = 0.5 - 0.5 * k;
      const TBandVertex corners[4] = {{x0, y0, z, 0}, {x1, y0, z, 0}, {x1, y1, z, 0}, {x0, y1, z, 0}};
      const unsigned triangles[6] = {0, 1, 2, 3, 0, 2};
      m.dc->SetColor(2, colours[k]);
      if (later) {
        const TIndexedMesh mesh{corners, 4, triangles, 6, nullptr, 0};
        EXPECT_TRUE(DeferPlainMesh(m.dc.get(), mesh)) << k;
        continue;
      }
      TBandVertex each[6];
      for (int i = 0; i < 6; ++i)
        each[i] = corners[triangles[i]];
      FillValueTriangles(m.dc.get(), each, 6, nullptr);
    }
  };
  ExpectWaitingLikeAtOnce([&](FlatMembers& m) { drawMembers(m, false); },
                          [&](FlatMembers& m) { drawMembers(m, true); });
}
