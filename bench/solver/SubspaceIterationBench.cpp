// The lowest ten eigenpairs of a square membrane of n × n squares, each cut
// into two three-node triangles, edges sliding along themselves (n = 200:
// 79,998 equations), by subspace iteration and, beside it, by ARPACK in
// shift-invert mode on a CHOLMOD factor: time, iterations and the peak
// memory of each row. No output function is registered and no diagnostic
// folder set, so neither solver traces or dumps.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ArpackShiftInvert.h"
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

// A memory figure of the process from /proc/self/status ("VmHWM:" the
// peak, "VmRSS:" the resident now) in MiB.
double ProcessMemory(const char* field)
{
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == field) {
      double kib = 0.0;
      status >> kib;
      return kib / 1024.0;
    }
    status.ignore(1 << 10, '\n');
  }
  return 0.0;
}

// Restarts the peak count so that each row reports its own; what the
// process holds already (the model, memory kept from earlier rows) is the
// row's start.
double ResetPeakMemory()
{
  std::ofstream("/proc/self/clear_refs") << "5";
  return ProcessMemory("VmRSS:");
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

constexpr int kWanted = 10;

// The membrane's matrices, formed by the natural-frequency analysis.
class MembraneSystem {
public:
  explicit MembraneSystem(int n) : m_path("/tmp/subspace_bench_" + std::to_string(n) + ".lsr")
  {
    static Library library;
    Membrane(n);
    ModelAPI_SetProblem(2, 0xffff);
    m_problem = dynamic_cast<Tarq::TNaturalFrequencyPbm*>(Tarq::ApiState::Instance().Model()->GetProblem());
    if (m_problem != nullptr &&
        (!m_problem->SetOutputPath(m_path, false) || !m_problem->BuildProblem() || !m_problem->FormSystem()))
      m_problem = nullptr;
  }
  ~MembraneSystem()
  {
    ModelAPI_CloseResultFile();
    ModelAPI_Close();
    std::remove(m_path.c_str());
  }
  MembraneSystem(const MembraneSystem&) = delete;
  MembraneSystem& operator=(const MembraneSystem&) = delete;

  bool Formed() const { return m_problem != nullptr; }
  Tarq::TSolMatrix* Stiffness() const { return m_problem->GetSystemMatrix(); }
  Tarq::TSolMatrix* Mass() const { return m_problem->GetMassMatrix(); }

private:
  std::string m_path;
  Tarq::TNaturalFrequencyPbm* m_problem = nullptr;
};

// The subspace iteration's eigenvalues per mesh, kept for the ARPACK rows.
std::map<int, std::vector<double>>& SubspaceEigenvalues()
{
  static std::map<int, std::vector<double>> values;
  return values;
}

bool SolveBySubspace(Tarq::SubspaceIteration& eigen, const MembraneSystem& system, int n)
{
  eigen.Init(system.Stiffness(), system.Mass(), kWanted);
  if (!eigen.Solve())
    return false;
  const Tarq::TVector& lambda = eigen.Eigenvalues();
  SubspaceEigenvalues()[n].assign(lambda.Data(), lambda.Data() + kWanted);
  return true;
}

void BM_SubspaceIterationMembrane(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  MembraneSystem system(n);
  if (!system.Formed()) {
    state.SkipWithError("membrane not built");
    return;
  }
  const double start = ResetPeakMemory();
  Tarq::SubspaceIteration eigen;
  for (auto _ : state)
    if (!SolveBySubspace(eigen, system, n)) {
      state.SkipWithError("no convergence");
      return;
    }
  state.counters["equations"] = system.Stiffness()->GetOrder();
  state.counters["iterations"] = eigen.Iterations();
  state.counters["lambda1"] = eigen.Eigenvalues()[0];
  state.counters["lambda10"] = eigen.Eigenvalues()[kWanted - 1];
  state.counters["peak_MiB"] = ProcessMemory("VmHWM:");
  state.counters["start_MiB"] = start;
}

// The same pairs by ARPACK, to its tolerance 10^-range(1) (0: machine
// precision); the row fails when an eigenvalue differs from the subspace
// iteration's by more than 1e-8 of itself.
void BM_ArpackShiftInvertMembrane(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  const double tolerance = state.range(1) == 0 ? 0.0 : std::pow(10.0, -static_cast<double>(state.range(1)));
  MembraneSystem system(n);
  const auto* stiffness = system.Formed() ? dynamic_cast<Tarq::TSolSparseMatrix*>(system.Stiffness()) : nullptr;
  if (stiffness == nullptr) {
    state.SkipWithError("membrane not built");
    return;
  }
  if (SubspaceEigenvalues().count(n) == 0) {
    Tarq::SubspaceIteration eigen;
    if (!SolveBySubspace(eigen, system, n)) {
      state.SkipWithError("no subspace eigenvalues to compare with");
      return;
    }
  }
  const double start = ResetPeakMemory();
  ArpackPairs pairs;
  for (auto _ : state) {
    pairs = ArpackShiftInvert(*stiffness, *system.Mass(), kWanted, tolerance);
    if (pairs.eigenvalues.empty()) {
      state.SkipWithError(("ARPACK failed, info " + std::to_string(pairs.info)).c_str());
      return;
    }
  }
  const std::vector<double>& reference = SubspaceEigenvalues()[n];
  double difference = 0.0;
  for (int i = 0; i < kWanted; ++i)
    difference = std::max(difference, std::fabs(pairs.eigenvalues[i] - reference[i]) / reference[i]);
  state.counters["equations"] = stiffness->GetOrder();
  state.counters["restarts"] = pairs.restarts;
  state.counters["operations"] = pairs.operations;
  state.counters["lambda1"] = pairs.eigenvalues[0];
  state.counters["lambda10"] = pairs.eigenvalues[kWanted - 1];
  state.counters["max_rel_diff"] = difference;
  state.counters["peak_MiB"] = ProcessMemory("VmHWM:");
  state.counters["start_MiB"] = start;
  if (difference > 1e-8)
    state.SkipWithError(("eigenvalues differ by " + std::to_string(difference)).c_str());
}

} // namespace

BENCHMARK(BM_SubspaceIterationMembrane)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ArpackShiftInvertMembrane)
    ->Args({50, 0})
    ->Args({50, 6})
    ->Args({200, 0})
    ->Args({200, 6})
    ->Unit(benchmark::kMillisecond)->Iterations(1);
