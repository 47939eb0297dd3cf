// Node ties added one by one through the exported function, as the slab
// adds the hanging nodes of its graded mesh: a row of large plates 2 m wide,
// a row of plates 1 m wide along their upper sides, and each small plates'
// corner at the middle of a large plate's side tied to that side's ends.
// Only the ties are timed (the first call also builds the model's index of
// plates by node); the time per tie should not grow with their number.
#include <benchmark/benchmark.h>

#include <vector>

#include "solver/core/LibraryInit.h"
#include "solver/core/TarqSolver.h"

namespace {

constexpr int kNodeKind = 0, kPlateKind = 2;

struct Library {
  Library() { Tarq::InitialiseSolverLibrary(); }
  ~Library() { Tarq::ShutdownSolverLibrary(); }
};

// The model for n ties: n large plates below 2n small ones. False when an
// export refused it.
bool BuildRows(int n)
{
  const int bottom = 0, middle = n + 1, top = middle + 2 * n + 1;
  const int nodes = top + 2 * n + 1;
  ModelAPI_Close();
  if (ModelAPI_Init() != 0 || ModelAPI_SetNumElement(kNodeKind, nodes) != 0)
    return false;
  for (int i = 0; i <= n; ++i) {
    double xyz[3] = {2.0 * i, 0, 0};
    if (ModelAPI_SetNodeCoord(bottom + i, xyz) != 0)
      return false;
  }
  for (int j = 0; j <= 2 * n; ++j)
    for (int row : {middle, top}) {
      double xyz[3] = {1.0 * j, row == middle ? 2.0 : 3.0, 0};
      if (ModelAPI_SetNodeCoord(row + j, xyz) != 0)
        return false;
    }
  if (ModelAPI_SetNumElement(kPlateKind, 3 * n) != 0)
    return false;
  for (int i = 0; i < n; ++i) {
    int corners[4] = {bottom + i, bottom + i + 1, middle + 2 * i + 2, middle + 2 * i};
    if (ModelAPI_SetElemConnection(kPlateKind, i, 4, corners) != 0)
      return false;
  }
  for (int j = 0; j < 2 * n; ++j) {
    int corners[4] = {middle + j, middle + j + 1, top + j + 1, top + j};
    if (ModelAPI_SetElemConnection(kPlateKind, n + j, 4, corners) != 0)
      return false;
  }
  return true;
}

void BM_AddTies(benchmark::State& state)
{
  static Library library;
  const int n = static_cast<int>(state.range(0));
  const int middle = n + 1;
  for (auto _ : state) {
    state.PauseTiming();
    if (!BuildRows(n)) {
      state.SkipWithError("the model was refused");
      break;
    }
    state.ResumeTiming();
    int refused = 0;
    for (int i = 0; i < n; ++i) {
      int index = -1;
      refused += ModelAPI_AddTie(middle + 2 * i + 1, middle + 2 * i, middle + 2 * i + 2, &index) != 0 ? 1 : 0;
    }
    state.PauseTiming();
    int count = 0;
    if (refused != 0 || ModelAPI_NumTie(&count) != 0 || count != n)
      state.SkipWithError("a tie was refused");
    ModelAPI_Close();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_AddTies)
    ->Arg(100000)
    ->Arg(1000000)
    ->ArgName("ties")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
