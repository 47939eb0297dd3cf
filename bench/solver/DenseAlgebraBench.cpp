// Element-matrix algebra of the solver: the transform of a 24 x 24 shell
// stiffness into global axes, and the principal values of a stress tensor.
#include <benchmark/benchmark.h>

#include <cmath>

#include "solver/elements/DenseMatrix.h"
#include "solver/elements/SmallMatrix.h"

namespace {

// A symmetric positive matrix and a block-diagonal rotation, the shapes of
// a four-node shell's stiffness and its transformation.
void ShellLikeMatrices(Tarq::TMatrix& k, Tarq::TMatrix& t)
{
  const int n = 24;
  k.Resize(n, n);
  t.Resize(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      k(i, j) = (i == j ? 50.0 : 0.0) + 1.0 / (1.0 + std::abs(i - j));
  const double a = 0.3, c = std::cos(a), s = std::sin(a);
  const double r[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
  for (int block = 0; block < n / 3; ++block)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        t(3 * block + i, 3 * block + j) = r[3 * i + j];
}

void BM_CongruentTransform24(benchmark::State& state)
{
  Tarq::TMatrix k, t, out;
  ShellLikeMatrices(k, t);
  for (auto _ : state) {
    Tarq::CongruentTransform(t, k, out);
    benchmark::DoNotOptimize(out.Data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CongruentTransform24);

void BM_PrincipalValues3x3(benchmark::State& state)
{
  // A general stress state in pascals.
  double a[9] = {2.1e7, 3.3e6, -1.2e6, 3.3e6, -4.5e6, 7.0e5, -1.2e6, 7.0e5, 1.1e7};
  double values[3];
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(Tarq::PrincipalValues3x3(a, values));
    benchmark::DoNotOptimize(values);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrincipalValues3x3);

} // namespace
