// Nodes and beams appended one a call through the exported functions, as a
// host that does not count its model first builds it: each node set past the
// count (ModelAPI_SetNodeCoord), then each beam connected past it
// (ModelAPI_SetElemConnection), on a model of ModelAPI_Init.
#include <benchmark/benchmark.h>

#include "solver/core/LibraryInit.h"
#include "solver/core/TarqSolver.h"

namespace {

struct Library {
  Library() { Tarq::InitialiseSolverLibrary(); }
  ~Library() { Tarq::ShutdownSolverLibrary(); }
};

// The nodes along a line, one beam between each two.
void BM_AppendNodesThenBeams(benchmark::State& state)
{
  static Library library;
  const int nodes = static_cast<int>(state.range(0));
  const bool beams = state.range(1) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    ModelAPI_Init();
    state.ResumeTiming();
    for (int n = 0; n < nodes; ++n) {
      double xyz[3] = {0.5 * n, 0, 0};
      if (ModelAPI_SetNodeCoord(n, xyz) != 0)
        state.SkipWithError("a node was refused");
    }
    for (int b = 0; beams && b + 1 < nodes; ++b) {
      int ends[2] = {b, b + 1};
      if (ModelAPI_SetElemConnection(1, b, 2, ends) != 0)
        state.SkipWithError("a beam was refused");
    }
    int count = 0;
    ModelAPI_NumElement(beams ? 1 : 0, &count);
    benchmark::DoNotOptimize(count);
  }
  ModelAPI_Close();
}
BENCHMARK(BM_AppendNodesThenBeams)
    ->Args({160000, 0})
    ->Args({160000, 1})
    ->ArgNames({"nodes", "beams"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
