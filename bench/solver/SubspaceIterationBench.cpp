// The lowest ten eigenpairs of a square membrane of n × n squares, each cut
// into two three-node triangles, edges sliding along themselves (n = 200:
// 79,998 equations), by subspace iteration: time, iterations and the
// process's peak memory.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "SlabMesh.h"

#include "solver/core/ApiState.h"
#include "solver/core/FemModel.h"
#include "solver/core/LibraryInit.h"
#include "solver/core/NaturalFrequencyProblem.h"
#include "solver/core/SolSparseMatrix.h"
#include "solver/core/SubspaceIteration.h"
#include "solver/core/TarqSolver.h"

namespace {

struct Library {
  Library() { Tarq::InitialiseSolverLibrary(); }
  ~Library() { Tarq::ShutdownSolverLibrary(); }
};

// Peak resident memory of the process in MiB.
double PeakMemory()
{
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      double kib = 0.0;
      status >> kib;
      return kib / 1024.0;
    }
    status.ignore(1 << 10, '\n');
  }
  return 0.0;
}

void Membrane(int n)
{
  const double a = 10.0, h = a / n;
  ModelAPI_Init();
  ModelAPI_SetNumElement(0, (n + 1) * (n + 1));
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      const int node = j * (n + 1) + i;
      double xyz[3] = {i * h, j * h, 0.0};
      ModelAPI_SetNodeCoord(node, xyz);
      std::vector<int> held;
      if (i == 0 || i == n)
        held.push_back(0);
      if (j == 0 || j == n)
        held.push_back(1);
      if (!held.empty())
        TarqTest::Restrain(node, held);
    }
  ModelAPI_SetNumElement(2, 2 * n * n);
  int id = 0, index = 0;
  ModelAPI_AddProperty(2, &id, &index);
  double material[128] = {2e11, 0.3, 7850.0}, section[20] = {0.01, 0.01};
  material[13] = 1;
  ModelAPI_SetPlateProperty(index, section, material);
  int e = 0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int p = j * (n + 1) + i;
      int lower[3] = {p, p + 1, p + n + 2}, upper[3] = {p, p + n + 2, p + n + 1};
      ModelAPI_SetElemConnection(2, e, 3, lower);
      ModelAPI_SetElementProperty(2, e++, index);
      ModelAPI_SetElemConnection(2, e, 3, upper);
      ModelAPI_SetElementProperty(2, e++, index);
    }
  ModelAPI_SetNumLoadCase(1);
}

void BM_SubspaceIterationMembrane(benchmark::State& state)
{
  static Library library;
  const int n = static_cast<int>(state.range(0));
  Membrane(n);
  ModelAPI_SetProblem(2, 0xffff);
  auto* problem = dynamic_cast<Tarq::TNaturalFrequencyPbm*>(Tarq::ApiState::Instance().Model()->GetProblem());
  const std::string path = "/tmp/subspace_bench_" + std::to_string(n) + ".lsr";
  if (problem == nullptr || !problem->SetOutputPath(path, false) || !problem->BuildProblem() ||
      !problem->FormSystem()) {
    state.SkipWithError("membrane not built");
    return;
  }
  Tarq::SubspaceIteration eigen;
  for (auto _ : state) {
    eigen.Init(problem->GetSystemMatrix(), problem->GetMassMatrix(), 10);
    if (!eigen.Solve()) {
      state.SkipWithError("no convergence");
      break;
    }
  }
  state.counters["equations"] = problem->GetSystemMatrix()->GetOrder();
  state.counters["iterations"] = eigen.Iterations();
  state.counters["lambda1"] = eigen.Eigenvalues()[0];
  state.counters["lambda10"] = eigen.Eigenvalues()[9];
  state.counters["peak_MiB"] = PeakMemory();
  ModelAPI_CloseResultFile();
  ModelAPI_Close();
  std::remove(path.c_str());
}

} // namespace

BENCHMARK(BM_SubspaceIterationMembrane)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);
