// Region surfaces through the exports: an n-gon's points finding their
// vertices when the surface is made into boundary loops, and a second
// n-gon, turned half a step and laid over the first, united with it (every
// side of one crosses two of the other). Both should grow as n log n.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "solver/core/LibraryInit.h"
#include "solver/core/TarqSolver.h"

namespace {

// The vertices of one or two n-gons of radius 10 (the second turned half
// a step) and one region.
void EnterPolygons(int n, int polygons)
{
  GeoAPI_Init();
  GeoAPI_SetNumElement(0, polygons * n);
  for (int k = 0; k < polygons; ++k)
    for (int i = 0; i < n; ++i) {
      const double a = 2 * std::numbers::pi * (i + 0.5 * k) / n;
      SVertexCoord c(10 * std::cos(a), 10 * std::sin(a), 0, 1.0);
      GeoAPI_SetVertexCoord(k * n + i, &c);
    }
  GeoAPI_SetNumElement(2, 1);
}

std::vector<int> Loop(int n, int first)
{
  std::vector<int> loop(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    loop[i] = first + i;
  return loop;
}

void BM_SurfaceToLoop(benchmark::State& state)
{
  Tarq::InitialiseSolverLibrary();
  const int n = static_cast<int>(state.range(0));
  std::vector<int> loop = Loop(n, 0);
  for (auto _ : state) {
    state.PauseTiming();
    EnterPolygons(n, 1);
    GeoAPI_AddLoop(0, n, loop.data(), 1, nullptr);
    state.ResumeTiming();
    benchmark::DoNotOptimize(GeoAPI_SurfaceToLoop());
  }
  GeoAPI_Close();
  state.SetComplexityN(n);
}
BENCHMARK(BM_SurfaceToLoop)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_SurfaceUnion(benchmark::State& state)
{
  Tarq::InitialiseSolverLibrary();
  const int n = static_cast<int>(state.range(0));
  std::vector<int> first = Loop(n, 0), second = Loop(n, n);
  int loops = 0;
  for (auto _ : state) {
    state.PauseTiming();
    EnterPolygons(n, 2);
    GeoAPI_AddLoop(0, n, first.data(), 1, nullptr);
    state.ResumeTiming();
    GeoAPI_AddLoop(0, n, second.data(), 1, nullptr);
    GeoAPI_SurfaceToLoop();
    state.PauseTiming();
    int largest = 0, flag = 0;
    GeoAPI_GetRegionLoop(0, &loops, &largest, &flag);
    state.counters["points"] = largest; // 4n: both polygons and the crossings
    state.ResumeTiming();
  }
  GeoAPI_Close();
  state.SetComplexityN(n);
}
BENCHMARK(BM_SurfaceUnion)
    ->RangeMultiplier(4)
    ->Range(256, 16384)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace
