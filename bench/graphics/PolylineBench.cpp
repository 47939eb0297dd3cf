// A polyline of 100,000 segments drawn through the device path (projected,
// clipped to the device's coordinate limits) and through OpenGL (OSMesa).
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "CountingDC.h"
#include "OsMesaContext.h"
#include "graphics/DoubleDC.h"
#include "graphics/DrawData.h"
#include "PixelView.h"
#include "graphics/ViewState.h"

namespace {

// Times one long polyline through TDoubleDC in two ways, onto a counting device and into an OSMesa
// frame. Both benchmarks build the same wave before the timed loop and take argument 1 to throw
// vertices far out, so their rows can be compared. The device benchmark also reports device calls
// per iteration; the OpenGL one gives up early if its context can't be made current.
constexpr int kSize = 512;
constexpr int kSegments = 100000;

// A wave across the view; with `reach` set every tenth vertex is thrown
// 30,000 pixels out, so that the segments must be clipped.
std::vector<T3DPoint> Wave(bool reach)
{
  std::vector<T3DPoint> points(kSegments + 1);
  for (int i = 0; i <= kSegments; ++i) {
    const double x = 6 + 500.0 * i / kSegments;
    double y = 256 + 200 * std::sin(i * 0.01);
    // At i = 5 y gains 30,000 and at i = 15 it loses as much, so neighbouring spikes point
    // opposite ways; the 10,000 displaced vertices touch 20,000 of the 100,000 segments.
    if (reach && i % 10 == 5)
      y += (i % 20 == 5 ? 30000 : -30000);
    points[size_t(i)] = T3DPoint(x, y, 0);
  }
  return points;
}

void BM_PolylineDevice(benchmark::State& state)
{
  const std::vector<T3DPoint> points = Wave(state.range(0) != 0);
  TViewState view;
  SetPixelView(view, kSize, kSize);
  CountingDC device(kSize);
  TDoubleDC dc(&device, &view, nullptr, nullptr);
  for (auto _ : state) {
    dc.DrawPolyline3D(points.data(), int(points.size()), 0);
    benchmark::DoNotOptimize(device.calls);
  }
  state.SetItemsProcessed(state.iterations() * kSegments);
  state.counters["device_calls"] = double(device.calls) / double(state.iterations());
}
BENCHMARK(BM_PolylineDevice)->ArgName("clipped")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PolylineOSMesa(benchmark::State& state)
{
  const std::vector<T3DPoint> points = Wave(state.range(0) != 0);
  OsMesaContext ctx(kSize, kSize);
  if (!ctx.MakeCurrent()) {
    state.SkipWithError("no OSMesa context");
    return;
  }
  TViewState view;
  TDrawData data;
  data.GetAmbient().SetShadingMode(0);
  CountingDC device(kSize);
  view.SetOpenGL(1, 1);
  TDoubleDC dc(&device, &view, &data, &ctx);
  SetPixelView(view, kSize, kSize);
  for (auto _ : state) {
    dc.BeginDraw(&TAmbient::SetupSceneCallback, &data.GetAmbient());
    dc.SetColor(1, 0x000000);
    dc.DrawPolyline3D(points.data(), int(points.size()), 0);
    dc.EndDraw();
    // OpenGL may queue commands, so waiting here keeps the rendering itself inside the timed
    // iteration.
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kSegments);
}
BENCHMARK(BM_PolylineOSMesa)->ArgName("clipped")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
