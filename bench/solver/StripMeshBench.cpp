// Strips 1 wide meshed at the spacing 1 through MeshAPI_BuildAll, with a
// stop function that answers "go on" and notes when it is asked: how long
// the build takes, and how long the host's Cancel would wait at worst (the
// longest stretch without a question, from the call to the first, between
// two, and from the last to the return). A strip past the boundary cap is
// refused at once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "solver/core/LibraryInit.h"
#include "solver/core/TarqSolver.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Library {
  Library() { Tarq::InitialiseSolverLibrary(); }
  ~Library() { Tarq::ShutdownSolverLibrary(); }
};

Clock::time_point g_last;
double g_longest = 0;
int g_asks = 0;

bool NoteAsk()
{
  const Clock::time_point now = Clock::now();
  g_longest = std::max(g_longest, std::chrono::duration<double>(now - g_last).count());
  g_last = now;
  ++g_asks;
  return false;
}

// Arguments: segments a side, mesh flags.
void BM_StripMesh(benchmark::State& state)
{
  static Library library;
  const double length = static_cast<double>(state.range(0));
  const int flags = static_cast<int>(state.range(1));
  int code = -1;
  for (auto _ : state) {
    state.PauseTiming();
    GeoAPI_Close();
    GeoAPI_Init();
    GeoAPI_SetNumElement(0, 4);
    const double corners[4][2] = {{0, 0}, {length, 0}, {length, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
      SVertexCoord v(corners[i][0], corners[i][1], 0, 1.0);
      GeoAPI_SetVertexCoord(i, &v);
    }
    GeoAPI_SetNumElement(2, 1);
    int loop[4] = {0, 1, 2, 3};
    GeoAPI_AddLoop2(0, 4, loop, 1, nullptr);
    ModelAPI_StopProcess(NoteAsk);
    g_longest = 0;
    g_asks = 0;
    state.ResumeTiming();
    g_last = Clock::now();
    code = MeshAPI_BuildAll(flags);
    const double tail = std::chrono::duration<double>(Clock::now() - g_last).count();
    state.PauseTiming();
    g_longest = std::max(g_longest, tail);
    ModelAPI_StopProcess(nullptr);
    int nodes = 0;
    MeshAPI_GetNumCoord(0, &nodes);
    state.counters["code"] = code;
    state.counters["nodes"] = nodes;
    state.counters["asks"] = g_asks;
    state.counters["longest_wait_ms"] = 1e3 * g_longest;
    state.ResumeTiming();
  }
  GeoAPI_Close();
}
BENCHMARK(BM_StripMesh)
    ->ArgNames({"segments", "flags"})
    ->Args({270000, 1})
    ->Args({124000, 0})
    ->Args({124000, 1})
    ->Args({30000, 8})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
