// A contour plot of 200 x 200 plates (80,000 triangles, values over 10
// bands) drawn through the device path with the band fill and through
// OpenGL (OSMesa) with the scale's 1-D texture, each against the same
// triangles filled in one colour.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "OsMesaContext.h"
#include "PixelView.h"
#include "foundation/Intersections.h"
#include "graphics/ColorScale.h"
#include "graphics/DoubleDC.h"
#include "graphics/DrawData.h"
#include "graphics/ViewState.h"

namespace {

// Draws one triangle list in two ways, through a device context that merely counts and through
// OpenGL into memory. The argument of each benchmark switches between a single colour and the
// contour bands, so the difference between its two runs is the cost of the bands. Both use the
// same view size and value range.
constexpr int kSize = 512;
constexpr int kPlates = 200;

// Counts what reaches the device.
class CountingDC : public CDC {
public:
  // The clip box covers the whole view, and the vertices stay within 6 to 506, so no triangle is
  // lost to clipping.
  CountingDC() { m_clipBox = {0, 0, kSize, kSize}; }
  CSize GetTextExtent(const std::string&) const override { return {}; }
  // A poly-polygon counts as one, however many outlines it has.
  long long polygons = 0;

protected:
  void OnMoveTo(int, int) override {}
  void OnLine(CPoint, CPoint) override {}
  void OnPolyline(const CPoint*, int) override {}
  void OnPolygon(const CPoint*, int) override { ++polygons; }
  void OnPolyPolygon(const CPoint*, const int*, int) override { ++polygons; }
  void OnRectangle(const CRect&) override {}
  void OnEllipse(const CRect&) override {}
  void OnTextOut(int, int, const std::string&) override {}
};

// Two triangles per plate; values 0 to 100 in waves across the slab.
std::vector<TBandVertex> Triangles()
{
  // 500 / 200 gives cells of 2.5 pixels, so the last vertex is at 6 + 200 * 2.5 = 506, inside the
  // 512 pixel view.
  const double cell = 500.0 / kPlates;
  auto vertex = [&](int i, int j) {
    const double x = 6 + i * cell, y = 6 + j * cell;
    return TBandVertex{x, y, 0, 50 + 50 * std::sin(i * 0.05) * std::cos(j * 0.04)};
  };
  std::vector<TBandVertex> t;
  // Six vertices for each of 40,000 plates, 240,000 in all.
  t.reserve(size_t(kPlates) * kPlates * 6);
  for (int i = 0; i < kPlates; ++i)
    for (int j = 0; j < kPlates; ++j) {
      const TBandVertex a = vertex(i, j), b = vertex(i + 1, j), c = vertex(i + 1, j + 1),
                        d = vertex(i, j + 1);
      // Both triangles share the diagonal from a to c and run the same way round. Three vertices
      // in a row make a triangle, which the drawing loops rely on.
      t.insert(t.end(), {a, b, c, a, c, d});
    }
  return t;
}

void BM_ContourDevice(benchmark::State& state)
{
  const bool bands = state.range(0) != 0;
  const std::vector<TBandVertex> triangles = Triangles();
  TColorScale scale(10, 0, 100);
  TViewState view;
  SetPixelView(view, kSize, kSize);
  CountingDC device;
  // No draw data and no OpenGL context are passed, which keeps the drawing on the device path.
  TDoubleDC dc(&device, &view, nullptr, nullptr);
  for (auto _ : state) {
    for (size_t k = 0; k < triangles.size(); k += 3) {
      if (bands) {
        FillContourPolygon(dc, scale, &triangles[k], 3);
      } else {
        dc.SetColor(2, 0x808080);
        dc.FillTriangle(T3DPoint(triangles[k].x, triangles[k].y, 0),
                        T3DPoint(triangles[k + 1].x, triangles[k + 1].y, 0),
                        T3DPoint(triangles[k + 2].x, triangles[k + 2].y, 0));
      }
    }
    benchmark::DoNotOptimize(device.polygons);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(triangles.size() / 3));
  // The count runs on over all iterations, hence the division. A triangle that is split between
  // bands adds more than one polygon.
  state.counters["device_polygons"] = double(device.polygons) / double(state.iterations());
}
BENCHMARK(BM_ContourDevice)->ArgName("bands")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ContourOSMesa(benchmark::State& state)
{
  const bool texture = state.range(0) != 0;
  const std::vector<TBandVertex> triangles = Triangles();
  // Declared before the scale and the drawing context, so it is destroyed after them and is still
  // there when they release what they hold.
  OsMesaContext ctx(kSize, kSize);
  if (!ctx.MakeCurrent()) {
    state.SkipWithError("no OSMesa context");
    return;
  }
  TColorScale scale(10, 0, 100); // the texture list is built in the context
  TViewState view;
  TDrawData data;
  data.GetAmbient().SetShadingMode(0);
  CountingDC device;
  view.SetOpenGL(1, 1);
  TDoubleDC dc(&device, &view, &data, &ctx);
  SetPixelView(view, kSize, kSize);
  for (auto _ : state) {
    dc.BeginDraw(&TAmbient::SetupSceneCallback, &data.GetAmbient());
    // Switched outside glBegin and glEnd, between which OpenGL doesn't allow such state changes.
    if (texture)
      scale.EnableTexture(1);
    glColor3ub(128, 128, 128);
    glBegin(GL_TRIANGLES);
    for (const TBandVertex& v : triangles) {
      // The coordinate must come before its vertex: glVertex takes whatever texture coordinate is
      // current.
      if (texture)
        glTexCoord1f(scale.GetTextureCoord(v.value));
      glVertex3d(v.x, v.y, v.z);
    }
    glEnd();
    if (texture)
      scale.EnableTexture(0);
    dc.EndDraw();
    // Waits until the drawing is complete, so that the filling of the pixels falls within the
    // measured time.
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(triangles.size() / 3));
}
BENCHMARK(BM_ContourOSMesa)->ArgName("texture")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
