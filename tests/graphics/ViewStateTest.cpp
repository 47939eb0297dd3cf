/*
 * Drives a view through its public calls and checks the pixels, world points, matrices and stored
 * bytes that come out. The mapping tests set a viewport first, then a window or the two matrices,
 * because projection combines them; the expected numbers are small enough to work out by hand. The
 * storage tests share one prepared view and one fixture file, and compare whole byte strings so
 * that a changed field shows as an offset. The last test runs one drawing sequence in software and
 * through OpenGL and requires the same result from both.
 */
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "GraphicsTestSupport.h"
#include "graphics/ViewState.h"
#include "platform/core/Archive.h"

namespace {

// A file that can't be opened gives an empty vector, not an error, so callers assert the size
// before they use the bytes.
std::vector<std::uint8_t> ReadFixture(const char* name)
{
  std::ifstream in(std::string(MIRANDEL_TEST_DATA) + "/graphics/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Index of the first byte that differs, or -1.
int FirstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i])
      return int(i);
  // With an equal common part the shorter length is the answer: 499 bytes against the same 499 and
  // one more give 499.
  return a.size() == b.size() ? -1 : int(std::min(a.size(), b.size()));
}

// Serialize works in both directions: a default-constructed archive collects bytes, one
// constructed from bytes feeds them back. That is why the view can't be const here.
std::vector<std::uint8_t> Stored(TViewState& view)
{
  CArchive ar;
  view.Serialize(ar);
  return ar.Bytes();
}

// The view of view_state.bin.
void BuildStoredView(TViewState& view)
{
  view.SetViewport(640, 480);
  // SetWindow writes the rectangle it really shows back into its argument, so it needs a variable.
  T2DRect window(0, 0, 320, 120);
  view.SetWindow(window, false);
  view.GetCurrentMatrix().Translate(1, 2, 3);
  T2DRect visible = view.GetVisibleRect();
  EXPECT_EQ(visible.x2, 320);
  // Projection stays the current mode to the end, so the stored mode differs from the modelview
  // mode and the loading test can check it.
  view.MatrixMode(GL_PROJECTION_MODE);
  view.GetCurrentMatrix().Ortho(0, 320, 0, 240, -1, 1);
  TTrfMatrix model;
  model.Scale(2, 2, 1);
  view.SetModelMatrix(model);
}

} // namespace

TEST(ViewState, WorldToWindowRoundsNegativesDown)
{
  // Viewport 2 x 2 with identity matrices: the pixel x is world x + 1.
  TViewState view;
  view.SetViewport(2, 2);
  // Negative pixels aren't a plain floor: the expected values are the truncated number less one.
  // World -1.5 is pixel -0.5, which gives 0 - 1 = -1, and world -2.0 is exactly -1, which gives
  // -2. World -1.0 is pixel 0 and stays 0.
  const struct {
    double x;
    int pixel;
  } cases[] = {{-1.5, -1}, {-2.0, -2}, {-0.001, 0}, {0.7, 1}, {-1.0, 0}, {2.5, 3}};
  for (const auto& c : cases)
    EXPECT_EQ(view.WorldToWindow(T3DPoint(c.x, 0, 0)).x, c.pixel) << c.x;
}

// World y points up and pixel rows run down, so (-1, 1) is the top left pixel: x = (-1 + 1) * 400
// = 0 and y = (1 - 1) * 300 = 0.
TEST(ViewState, ViewportMapsCornersToPixels)
{
  TViewState view;
  view.SetViewport(800, 600);
  const CPoint a = view.WorldToWindow(T3DPoint(-1, 1, 0));
  const CPoint b = view.WorldToWindowXYZ(1, -1, 0);
  EXPECT_EQ(a.x, 0);
  EXPECT_EQ(a.y, 0);
  EXPECT_EQ(b.x, 800);
  EXPECT_EQ(b.y, 600);
}

TEST(ViewState, WindowMappingCases)
{
  // Scales are world units per pixel, and back is the rectangle expected in SetWindow's argument
  // afterwards.
  struct Case {
    const char* name;
    int width, height, keepAspect;
    T2DRect rect;
    bool centre;
    double scaleX, scaleY, originX, originY;
    T2DRect back;
  };
  // With the aspect kept, the larger scale serves both axes. A 10 x 5 window on 100 x 100 pixels
  // needs 0.1 and 0.05, so 0.1 is used and 10 units of height are visible; centring splits the
  // spare 5 into 2.5 below and above. Centring also puts reversed x edges in order, while the
  // uncentred case returns them as given. A zero width counts as one pixel: 4 / 1 = 4.
  const Case cases[] = {
      {"centred, wider than high", 100, 100, 1, {10, 0, 0, 5}, true, 0.1, 0.1, 0, -2.5, {0, -2.5, 10, 7.5}},
      {"not centred", 100, 100, 1, {10, 0, 0, 5}, false, 0.1, 0.1, 0, 0, {10, 0, 0, 5}},
      {"own scales", 100, 50, 0, {0, 0, 10, 10}, true, 0.1, 0.2, 0, 0, {0, 0, 10, 10}},
      {"zero width viewport", 0, 10, 1, {0, 0, 4, 2}, false, 4, 4, 0, 0, {0, 0, 4, 2}},
  };
  for (const Case& c : cases) {
    TViewState view;
    view.SetKeepAspect(c.keepAspect);
    view.SetViewport(c.width, c.height);
    T2DRect r = c.rect;
    view.SetWindow(r, c.centre);
    EXPECT_DOUBLE_EQ(view.GetScaleX(), c.scaleX) << c.name;
    EXPECT_DOUBLE_EQ(view.GetScaleY(), c.scaleY) << c.name;
    EXPECT_DOUBLE_EQ(view.GetOrigin().x, c.originX) << c.name;
    EXPECT_DOUBLE_EQ(view.GetOrigin().y, c.originY) << c.name;
    EXPECT_DOUBLE_EQ(r.x1, c.back.x1) << c.name;
    EXPECT_DOUBLE_EQ(r.y1, c.back.y1) << c.name;
    EXPECT_DOUBLE_EQ(r.x2, c.back.x2) << c.name;
    EXPECT_DOUBLE_EQ(r.y2, c.back.y2) << c.name;
  }
  TViewState view;
  view.SetViewport(0, 10);
  T2DRect r(0, 0, 1, 1);
  view.SetWindow(r, false);
  EXPECT_EQ(view.GetViewportWidth(), 1);
}

TEST(ViewState, TwoDimensionalMappingAndZoom)
{
  TViewState view;
  // The scale is 20 / 160 = 0.125, a power of two, so the results are exact and can be compared
  // with EXPECT_EQ.
  view.SetViewport(160, 80);
  T2DRect r(0, 0, 20, 10);
  view.SetWindow(r, false);
  EXPECT_EQ(view.GetScaleX(), 0.125);
  const CPoint p = view.WorldToWindow2D(T2DPoint(5.0625, 2.5));
  EXPECT_EQ(p.x, 41); // 40.5 rounds away from zero
  // 2.5 / 0.125 is 20 pixels up from the bottom, which is row 80 - 20 = 60.
  EXPECT_EQ(p.y, 60);
  EXPECT_EQ(view.WorldToWindow2D(T2DPoint(-0.0625, 0)).x, -1);
  const T2DPoint w = view.WindowToWorld2D(CPoint{40, 60});
  EXPECT_EQ(w.x, 5.0);
  EXPECT_EQ(w.y, 2.5);

  // Zooming to the upper right quarter scrolls by half the window.
  const CPoint scroll = view.SetVisibleRect(T2DRect(10, 5, 20, 10));
  // At 10 / 160 = 0.0625 the former 20 x 10 window would cover 320 x 160 pixels. The visible
  // quarter starts 160 pixels from its left edge and 0 from its top.
  EXPECT_EQ(view.GetScaleX(), 0.0625);
  EXPECT_EQ(scroll.x, 160);
  EXPECT_EQ(scroll.y, 0);
  EXPECT_EQ(view.GetVisibleRect().x2, 20);
}

TEST(ViewState, UnprojectsPixelsOntoTheWorkPlane)
{
  struct Case {
    const char* name;
    void (*setup)(TViewState&);
    CPoint pixel;
    T2DPoint plane;
  };
  // In plan view a pixel is 0.5 units, so (50, 25) gives x = 25 and y = 50 - 12.5 = 37.5. Results
  // are in the plane's own coordinates: moving the plane by 10 turns x into 15. In the 90 degree
  // perspective the half width at distance 10 is 10, and pixel 75 of 100 lies halfway out, at 5.
  const Case cases[] = {
      {"plan view",
       [](TViewState& v) {
         v.SetViewport(200, 100);
         v.MatrixMode(GL_PROJECTION_MODE);
         v.GetCurrentMatrix().Ortho(0, 100, 0, 50, -1, 1);
         v.MatrixMode(GL_MODELVIEW_MODE);
       },
       {50, 25},
       {25, 37.5}},
      {"work plane moved",
       [](TViewState& v) {
         v.SetViewport(200, 100);
         v.MatrixMode(GL_PROJECTION_MODE);
         v.GetCurrentMatrix().Ortho(0, 100, 0, 50, -1, 1);
         v.MatrixMode(GL_MODELVIEW_MODE);
         TTrfMatrix plane;
         plane.Translate(10, 0, 0);
         v.SetModelMatrix(plane);
       },
       {50, 25},
       {15, 37.5}},
      {"perspective from above",
       [](TViewState& v) {
         v.SetViewport(100, 100);
         v.MatrixMode(GL_PROJECTION_MODE);
         v.GetCurrentMatrix().Perspective(90, 1, 1, 100);
         v.MatrixMode(GL_MODELVIEW_MODE);
         v.GetCurrentMatrix().LookAt(T3DPoint(0, 0, 10), T3DPoint(0, 0, 0), T3DPoint(0, 1, 0));
       },
       {75, 25},
       {5, 5}},
  };
  for (const Case& c : cases) {
    TViewState view;
    c.setup(view);
    EXPECT_EQ(view.CanUnproject(), 1) << c.name;
    const T2DPoint p = view.WindowToWorld(c.pixel);
    EXPECT_NEAR(p.x, c.plane.x, 1e-9) << c.name;
    EXPECT_NEAR(p.y, c.plane.y, 1e-9) << c.name;
  }

  // The plane seen edge-on cannot be reached.
  TViewState edge;
  edge.SetViewport(100, 100);
  edge.MatrixMode(GL_PROJECTION_MODE);
  edge.GetCurrentMatrix().Ortho(-10, 10, -10, 10, -100, 100);
  edge.MatrixMode(GL_MODELVIEW_MODE);
  // The camera looks along y, so its parallel sight lines run within or beside the plane z = 0 and
  // never cross it at one point.
  edge.GetCurrentMatrix().LookAt(T3DPoint(0, -10, 0), T3DPoint(0, 0, 0), T3DPoint(0, 0, 1));
  EXPECT_EQ(edge.CanUnproject(), 0);

  TViewState plan;
  cases[0].setup(plan);
  // The top row has the largest world y, yet the result comes back with y1 below y2.
  const T2DRect world = plan.WindowRectToWorld(CRect{0, 0, 200, 100});
  EXPECT_NEAR(world.x1, 0, 1e-12);
  EXPECT_NEAR(world.y1, 0, 1e-12);
  EXPECT_NEAR(world.x2, 100, 1e-12);
  EXPECT_NEAR(world.y2, 50, 1e-12);
}

TEST(ViewState, PixelViewKeepsModelviewOnly)
{
  TViewState view;
  view.SetViewport(300, 200);
  view.GetCurrentMatrix().Translate(5, 6, 0);
  view.MatrixMode(GL_PROJECTION_MODE);
  view.GetCurrentMatrix().Perspective(30, 1.5, 1, 10);

  TViewState overlay;
  overlay.ConstructPixelView(view);
  EXPECT_TRUE(overlay.GetModelview().IsEqual(view.GetModelview()));
  EXPECT_FALSE(overlay.GetProjection().IsEqual(view.GetProjection()));
  EXPECT_EQ(overlay.GetMatrixMode(), GL_MODELVIEW_MODE);
  // A pixel overlay maps (x, y) to window pixels, row 0 at the top.
  const CPoint p = overlay.WorldToWindow(T3DPoint(10.5 - 5, 20.5 - 6, 0));
  // Subtracting 5 and 6 cancels the translation kept from the first view, leaving (10.5, 20.5).
  // The row is 200 - 20.5 = 179.5, cut to 179.
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 179);
}

TEST(ViewState, PushAndPopInSoftware)
{
  TViewState view;
  view.PushMatrix();
  view.GetCurrentMatrix().Translate(1, 0, 0);
  // One level is the identity pushed at construction, the other is the push above.
  EXPECT_EQ(view.GetStackDepth(), 2);
  view.PopMatrix();
  EXPECT_EQ(view.GetModelview().m[12], 0);
  // The identity pushed at construction absorbs one unpaired pop; a
  // further one changes nothing.
  view.GetCurrentMatrix().Translate(2, 0, 0);
  view.PopMatrix();
  EXPECT_EQ(view.GetModelview().m[12], 0);
  view.GetCurrentMatrix().Translate(3, 0, 0);
  view.PopMatrix();
  EXPECT_EQ(view.GetModelview().m[12], 3);
  EXPECT_EQ(view.GetStackDepth(), 0);
}

TEST(ViewState, StoredFormIsKnownBytes)
{
  const std::vector<std::uint8_t> expected = ReadFixture("view_state.bin");
  ASSERT_EQ(expected.size(), 500u);
  TViewState view;
  BuildStoredView(view);
  EXPECT_EQ(FirstDifference(Stored(view), expected), -1);

  TViewState loaded;
  CArchive in(expected);
  loaded.Serialize(in);
  // Loading must use up exactly the bytes that storing wrote.
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(FirstDifference(Stored(loaded), expected), -1);
  EXPECT_EQ(loaded.GetMatrixMode(), GL_PROJECTION_MODE);
  EXPECT_EQ(loaded.GetViewportWidth(), 640);
  // The window mapping is rebuilt from the viewport: the loaded view
  // projects as the stored one did.
  const CPoint a = view.WorldToWindow(T3DPoint(10, 20, 0));
  const CPoint b = loaded.WorldToWindow(T3DPoint(10, 20, 0));
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
}

TEST(ViewState, RefusesStoredStatesItCannotUse)
{
  // The helpers below write at fixed offsets without a bounds check, so the size must be asserted
  // first.
  const std::vector<std::uint8_t> good = ReadFixture("view_state.bin");
  ASSERT_EQ(good.size(), 500u);
  auto withInt = [&](size_t offset, std::int32_t v) {
    std::vector<std::uint8_t> b = good;
    std::memcpy(&b[offset], &v, 4);
    return b;
  };
  auto withDouble = [&](size_t offset, double v) {
    std::vector<std::uint8_t> b = good;
    std::memcpy(&b[offset], &v, 8);
    return b;
  };
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"zero viewport width", withInt(32, 0)},
      {"negative viewport height", withInt(36, -5)},
      {"unknown matrix mode", withInt(108, 0x1234)},
      {"zero scale", withDouble(16, 0.0)},
      {"origin not a number", withDouble(0, std::nan(""))},
      {"infinite matrix element", withDouble(116 + 8 * 5, INFINITY)},
      {"short", std::vector<std::uint8_t>(good.begin(), good.begin() + 499)},
  };
  for (const auto& c : cases) {
    TViewState view;
    BuildStoredView(view);
    // A refused load must leave no partly read fields behind; the bytes taken here are compared
    // with those after the exception.
    const std::vector<std::uint8_t> before = Stored(view);
    CArchive in(c.bytes);
    EXPECT_THROW(view.Serialize(in), CArchiveException) << c.name;
    EXPECT_EQ(FirstDifference(Stored(view), before), -1) << c.name << ": the view is left as it was";
  }
}

namespace {

class ViewStateGL : public GLTest {};

void DrawSequence(TViewState& view)
{
  view.SetViewport(64, 48);
  view.MatrixMode(GL_PROJECTION_MODE);
  // A routed view multiplies onto the matrix OpenGL currently holds, so both matrices are reset
  // before use.
  view.GetCurrentMatrix().SetIdentity();
  view.GetCurrentMatrix().Frustum(-2, 2, -1.5, 1.5, 2, 50);
  view.MatrixMode(GL_MODELVIEW_MODE);
  view.GetCurrentMatrix().SetIdentity();
  view.GetCurrentMatrix().LookAt(T3DPoint(0, 0, 8), T3DPoint(0, 0, 0), T3DPoint(0, 1, 0));
  view.PushMatrix();
  // This large shift must vanish with the pop; if it leaked, the modelview comparison would fail
  // by far more than its tolerance.
  view.GetCurrentMatrix().Translate(100, 100, 100);
  view.PopMatrix();
  view.GetCurrentMatrix().Translate(0.5, -0.25, 1);
  view.GetCurrentMatrix().Scale(2, 2, 2);
}

} // namespace

// The same matrix operations on a routed view go to OpenGL, and a view
// switched back from OpenGL with synchronisation holds what OpenGL holds.
TEST_F(ViewStateGL, RoutedViewProjectsAsSoftwareView)
{
  TViewState software;
  DrawSequence(software);

  TViewState routed;
  // Routing is switched on before the sequence so that the viewport and every matrix operation
  // reach OpenGL.
  routed.SetOpenGL(1, 1);
  DrawSequence(routed);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 64);
  EXPECT_EQ(viewport[3], 48);
  double gl[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, gl);
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(gl[i], software.GetModelview().m[i], 1e-12) << i;

  const T3DPoint points[] = {{0, 0, 0}, {1, 1, -1}, {-0.75, 0.5, 0.25}};
  for (const T3DPoint& p : points) {
    const CPoint a = software.WorldToWindow(p);
    const CPoint b = routed.WorldToWindow(p);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
  }

  // Leaving OpenGL answers 1; repeating the call on a view already in software answers 0.
  EXPECT_EQ(routed.SetOpenGL(0, 1), 1);
  EXPECT_EQ(routed.SetOpenGL(0, 1), 0);
  // Read back from OpenGL's single-precision matrices.
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(routed.GetModelview().m[i], software.GetModelview().m[i], 1e-6) << i;
    EXPECT_NEAR(routed.GetProjection().m[i], software.GetProjection().m[i], 1e-6) << i;
  }
}
