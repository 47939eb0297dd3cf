// Arc length of a ten-span cubic B-spline: the length table (321 samples,
// one running Simpson sum) and the parameter at half the length, against
// one plain Simpson pass over the same 320 panels.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "graphics/BSplineHelper.h"

namespace {

void TenSpanCubic(TBSplineHelper& s)
{
  std::vector<T4DPoint> cp;
  for (int k = 0; k <= 12; ++k)
    cp.push_back(T4DPoint{double(k), 2 * std::sin(k), 0.5 * std::cos(0.7 * k), 1.0});
  std::vector<double> knots = {0, 0, 0, 0};
  for (int i = 1; i <= 9; ++i)
    knots.push_back(i / 10.0);
  knots.insert(knots.end(), {1, 1, 1, 1});
  s.SetControlPoints(cp, knots);
}

void BM_SimpsonPassOver320Panels(benchmark::State& state)
{
  TBSplineHelper s(3);
  TenSpanCubic(s);
  for (auto _ : state)
    benchmark::DoNotOptimize(s.ArcLength(320, 320));
}
BENCHMARK(BM_SimpsonPassOver320Panels);

void BM_GetLengthRebuildingTheTable(benchmark::State& state)
{
  TBSplineHelper s(3);
  TenSpanCubic(s);
  for (auto _ : state) {
    s.InvalidateLengths();
    benchmark::DoNotOptimize(s.GetLength(true));
  }
}
BENCHMARK(BM_GetLengthRebuildingTheTable);

void BM_ParameterAtHalfLength(benchmark::State& state)
{
  TBSplineHelper s(3);
  TenSpanCubic(s);
  const double half = s.GetLength(true) / 2;
  double u = 0;
  for (auto _ : state) {
    s.ParameterAtLength(half, u);
    benchmark::DoNotOptimize(u);
  }
}
BENCHMARK(BM_ParameterAtHalfLength);

void BM_ParameterAtHalfLengthAfterAnEdit(benchmark::State& state)
{
  TBSplineHelper s(3);
  TenSpanCubic(s);
  const double half = s.GetLength(true) / 2;
  double u = 0;
  for (auto _ : state) {
    s.InvalidateLengths();
    s.ParameterAtLength(half, u);
    benchmark::DoNotOptimize(u);
  }
}
BENCHMARK(BM_ParameterAtHalfLengthAfterAnEdit);

} // namespace
