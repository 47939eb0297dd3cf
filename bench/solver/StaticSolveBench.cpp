// A slab on soil solved through the exports, from the problem's build to
// the written result file: one grid of n × n plates, or two grids of
// n/2 × n plates tied along their seam by master-slave links, whose
// multiplier rows send the factorisation from Cholesky to LDLᵀ.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "SlabMesh.h"
#include "solver/core/LibraryInit.h"
#include "solver/core/TarqSolver.h"

namespace {

// The engine archive has no load hook: the library's tables are built once.
void InitialiseOnce()
{
  static const bool done = [] {
    Tarq::InitialiseSolverLibrary();
    return std::atexit([] { Tarq::ShutdownSolverLibrary(); }) == 0;
  }();
  (void)done;
}

void BuildSlab(int n, bool tied)
{
  InitialiseOnce();
  ModelAPI_Init();
  TarqTest::SlabMesh slab;
  const double h = 0.25;
  if (!tied) {
    slab.AddGrid(0.0, 0.0, n, n, h);
  } else {
    const int half = n / 2;
    const int left = slab.AddGrid(0.0, 0.0, half, n, h);
    const int right = slab.AddGrid(half * h, 0.0, n - half, n, h);
    slab.Send(1);
    for (int j = 0; j <= n; ++j)
      TarqTest::Tie(j, left + j * (half + 1) + half, right + j * (n - half + 1), 0x1C);
  }
  if (!tied)
    slab.Send(1);
  TarqTest::PointLoad(n / 2 * n + n / 2 + 1, 0, -50e3);
}

void StaticSolve(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  const bool tied = state.range(1) != 0;
  const std::string path =
      (std::filesystem::temp_directory_path() / ("bench_static_" + std::to_string(::getpid()) + ".lsr"))
          .string();
  BuildSlab(n, tied);
  for (auto _ : state) {
    ModelAPI_SetProblem(0, 0xffff);
    if (ModelAPI_SolveProblem(path.c_str()) != 0)
      state.SkipWithError("not solved");
  }
  ModelAPI_Close();
  std::filesystem::remove(path);
  // w, rx, ry free at every node; the tied slab has a second seam column
  // and a row per tied freedom.
  state.counters["equations"] = tied ? 3.0 * (n + 2) * (n + 1) + 3.0 * (n + 1) : 3.0 * (n + 1) * (n + 1);
}

BENCHMARK(StaticSolve)
    ->ArgNames({"plates", "tied"})
    ->Args({40, 0})
    ->Args({40, 1})
    ->Args({160, 0})
    ->Args({160, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
