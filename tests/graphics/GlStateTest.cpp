// OpenGL state changes of the drawing context: recorded as operations by
// recording contexts, real state on an OpenGL context.
#include <string>
#include <vector>

#include <GL/gl.h>

#include "GraphicsTestSupport.h"
#include "OsMesaContext.h"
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
