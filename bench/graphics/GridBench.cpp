// The drawing grid over its whole extent (+-100 m) in a 400-pixel view of
// 0.4 m: a 1 cm point grid and a 0.1 mm line grid, drawn through the device.
#include <benchmark/benchmark.h>

#include "CountingDC.h"
#include "PixelView.h"
#include "graphics/DoubleDC.h"
#include "graphics/GridPoint.h"
#include "graphics/ViewState.h"

namespace {

constexpr int kSize = 400;

void DrawGrid(benchmark::State& state, double step, int lineMode)
{
  TViewState view;
  SetWorldView(view, kSize, kSize, 0.4, 0.4);
  CountingDC device(kSize);
  TDoubleDC dc(&device, &view, nullptr, nullptr);
  TGridPoint grid;
  grid.m_visible = 1;
  grid.m_lineMode = lineMode;
  grid.m_stepX = grid.m_stepY = step;
  for (auto _ : state) {
    grid.Draw(&dc);
    benchmark::DoNotOptimize(device.calls);
  }
  state.counters["device_calls"] = double(device.calls) / double(state.iterations());
}

void BM_GridPoints(benchmark::State& state)
{
  DrawGrid(state, 0.01, 0);
}
BENCHMARK(BM_GridPoints)->Unit(benchmark::kMillisecond);

void BM_GridLines(benchmark::State& state)
{
  DrawGrid(state, 0.0001, 1);
}
BENCHMARK(BM_GridLines)->Unit(benchmark::kMillisecond);

} // namespace
