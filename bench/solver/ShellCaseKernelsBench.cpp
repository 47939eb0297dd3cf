// The shells' case kernels alone, per lane width, on one Shell4's products:
// the 24 rows of strains, curvatures and bending forces on its 12 bending
// freedoms, and the stresses of its 4 points. Time per plate and case; the
// span is 8-lane padded (24 for 20 cases) or 4-lane padded (20).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "solver/integrators/ShellCaseKernels.h"

namespace {

std::vector<double> Values(size_t count, unsigned seed)
{
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::vector<double> v(count);
  for (double& x : v)
    x = value(random);
  return v;
}

// Arguments: lane bits, cases, span.
bool Prepare(benchmark::State& state, int& cases, int& span)
{
  cases = static_cast<int>(state.range(1));
  span = static_cast<int>(state.range(2));
  if (Tarq::UseCaseLanes(static_cast<int>(state.range(0))))
    return true;
  state.SkipWithError("the processor has no such lanes");
  return false;
}

void Finish(benchmark::State& state, int cases)
{
  Tarq::AllowWideCaseLanes(true);
  // Seconds per (cases x 1e-9) of each iteration: nanoseconds per case.
  state.counters["ns_per_plate_case"] = benchmark::Counter(
      1e-9 * cases, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ShellRowsProduct(benchmark::State& state)
{
  int cases = 0, span = 0;
  if (!Prepare(state, cases, span))
    return;
  constexpr int rows = 24, cols = 12;
  const std::vector<double> a = Values(rows * cols, 1), u = Values(static_cast<size_t>(cols) * span, 2);
  std::vector<double> out(static_cast<size_t>(rows) * span);
  for (auto _ : state) {
    Tarq::RowsProductOverCases(rows, cols, a.data(), span, u.data(), out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  Finish(state, cases);
}

void BM_ShellStresses(benchmark::State& state)
{
  int cases = 0, span = 0;
  if (!Prepare(state, cases, span))
    return;
  constexpr int points = 4, nodes = 4;
  const std::vector<double> Dm = Values(9, 1), Db = Values(9, 2), E = Values(nodes * points, 3),
                            G = Values(2 * nodes * points, 4);
  const std::vector<double> strains = Values(static_cast<size_t>(3 * points) * span, 5),
                            curvatures = Values(strains.size(), 6),
                            free = Values(static_cast<size_t>(points + 1) * span, 7);
  const Tarq::ShellCaseStresses in{.points = points,
                                   .nodes = nodes,
                                   .span = span,
                                   .membraneElasticity = Dm.data(),
                                   .bendingElasticity = Db.data(),
                                   .extrapolation = E.data(),
                                   .gradients = G.data(),
                                   .membraneStrains = strains.data(),
                                   .curvatures = curvatures.data(),
                                   .membraneFree = free.data(),
                                   .curvatureFree = free.data() + static_cast<size_t>(points) * span,
                                   .bendingThickness = 0.3,
                                   .membraneStill = state.range(3) != 0};
  std::vector<double> out(static_cast<size_t>(8 * points) * span);
  for (auto _ : state) {
    Tarq::ShellStressesOverCases(in, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  Finish(state, cases);
}

void Widths(benchmark::internal::Benchmark* b, bool still)
{
  for (const int bits : {128, 256, 512})
    for (const auto& [cases, span] : {std::pair{20, 24}, std::pair{20, 20}, std::pair{120, 120}})
      b->Args({bits, cases, span, still ? 1 : 0});
}

BENCHMARK(BM_ShellRowsProduct)->Apply([](benchmark::internal::Benchmark* b) { Widths(b, false); });
// The slab's membranes are still in every case.
BENCHMARK(BM_ShellStresses)->Apply([](benchmark::internal::Benchmark* b) { Widths(b, true); });

} // namespace
