// The lowest ten eigenpairs of a square membrane of n × n squares, each cut
// into two three-node triangles, edges sliding along themselves (n = 200:
// 79,998 equations), by subspace iteration and, beside it, by ARPACK in
// shift-invert mode on a CHOLMOD factor: time, iterations and the peak
// memory of each row. And the six of an aluminium cantilever 10 × 6 m of
// nx × ny rectangles held at x = 0 (240 × 160: 77,280 equations), the whole
// road through the exports as users take it (building included), beside
// ARPACK on the same matrices. No output function is registered and no
// diagnostic folder set, so neither solver traces or dumps.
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

// The square membrane (edges sliding) or the cantilever (held at x = 0).
struct Grid {
  int nx, ny;
  double lx, ly;
  bool cantilever;
  int Key() const { return cantilever ? -(nx * 10000 + ny) : nx; }
};

Grid Square(int n)
{
  return {n, n, 10.0, 10.0, false};
}

Grid Cantilever(const benchmark::State& state)
{
  return {static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 10.0, 6.0, true};
}

void Membrane(const Grid& g)
{
  const int nx = g.nx, ny = g.ny;
  ModelAPI_Init();
  ModelAPI_SetNumElement(0, (nx + 1) * (ny + 1));
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) {
      const int node = j * (nx + 1) + i;
      double xyz[3] = {i * g.lx / nx, j * g.ly / ny, 0.0};
      ModelAPI_SetNodeCoord(node, xyz);
      std::vector<int> held;
      if (g.cantilever ? i == 0 : i == 0 || i == nx)
        held.push_back(0);
      if (g.cantilever ? i == 0 : j == 0 || j == ny)
        held.push_back(1);
      if (!held.empty())
        TarqTest::Restrain(node, held);
    }
  ModelAPI_SetNumElement(2, 2 * nx * ny);
  int id = 0, index = 0;
  ModelAPI_AddProperty(2, &id, &index);
  double material[128] = {2e11, 0.3, 7850.0}, section[20] = {0.01, 0.01};
  if (g.cantilever) {
    material[0] = 7e10;
    material[1] = 0.33;
    material[2] = 2700.0;
  }
  material[13] = 1;
  ModelAPI_SetPlateProperty(index, section, material);
  int e = 0;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const int p = j * (nx + 1) + i;
      int lower[3] = {p, p + 1, p + nx + 2}, upper[3] = {p, p + nx + 2, p + nx + 1};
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
  explicit MembraneSystem(const Grid& grid)
      : m_path("/tmp/subspace_bench_" + std::to_string(grid.Key()) + ".lsr")
  {
    static Library library;
    Membrane(grid);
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

// The wanted pairs of each grid: ten of the square, six of the cantilever
// (the natural-frequency analysis's own count).
int Wanted(const Grid& grid)
{
  return grid.cantilever ? 6 : kWanted;
}

bool SolveBySubspace(Tarq::SubspaceIteration& eigen, const MembraneSystem& system, const Grid& grid)
{
  eigen.Init(system.Stiffness(), system.Mass(), Wanted(grid));
  if (!eigen.Solve())
    return false;
  const Tarq::TVector& lambda = eigen.Eigenvalues();
  SubspaceEigenvalues()[grid.Key()].assign(lambda.Data(), lambda.Data() + Wanted(grid));
  return true;
}

void BM_SubspaceIterationMembrane(benchmark::State& state)
{
  const Grid grid = Square(static_cast<int>(state.range(0)));
  MembraneSystem system(grid);
  if (!system.Formed()) {
    state.SkipWithError("membrane not built");
    return;
  }
  const double start = ResetPeakMemory();
  Tarq::SubspaceIteration eigen;
  for (auto _ : state)
    if (!SolveBySubspace(eigen, system, grid)) {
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

// The cantilever as users solve it: built through the exports, then
// ModelAPI_SolveProblem of the natural-frequency analysis, all timed; its
// eigenvalues are kept for the ARPACK rows.
void BM_NaturalFrequencyCantilever(benchmark::State& state)
{
  static Library library;
  const Grid grid = Cantilever(state);
  const std::string path = "/tmp/subspace_bench_road.lsr";
  const double start = ResetPeakMemory();
  int equations = 0, iterations = 0;
  std::vector<double> lambda;
  for (auto _ : state) {
    Membrane(grid);
    if (ModelAPI_SetProblem(2, 0xffff) != 0 || ModelAPI_SolveProblem(path.c_str()) != 0) {
      state.SkipWithError("not solved");
      return;
    }
    const auto* problem =
        dynamic_cast<const Tarq::TNaturalFrequencyPbm*>(Tarq::ApiState::Instance().Model()->GetProblem());
    if (problem == nullptr) {
      state.SkipWithError("no natural-frequency problem");
      return;
    }
    const Tarq::TVector& values = problem->Eigen().Eigenvalues();
    lambda.assign(values.Data(), values.Data() + Wanted(grid));
    equations = problem->GetSystemMatrix()->GetOrder();
    iterations = problem->Eigen().Iterations();
    ModelAPI_CloseResultFile();
    ModelAPI_Close();
  }
  std::remove(path.c_str());
  SubspaceEigenvalues()[grid.Key()] = lambda;
  state.counters["equations"] = equations;
  state.counters["iterations"] = iterations;
  state.counters["lambda1"] = lambda[0];
  state.counters["lambda6"] = lambda[5];
  state.counters["peak_MiB"] = ProcessMemory("VmHWM:");
  state.counters["start_MiB"] = start;
}

// The same pairs by ARPACK, to its tolerance 10^-digits (0: machine
// precision); the row fails when an eigenvalue differs from the subspace
// iteration's by more than 1e-8 of itself.
void ArpackRow(benchmark::State& state, const Grid& grid, int64_t digits)
{
  const double tolerance = digits == 0 ? 0.0 : std::pow(10.0, -static_cast<double>(digits));
  MembraneSystem system(grid);
  const auto* stiffness =
      system.Formed() ? dynamic_cast<Tarq::TSolSparseMatrix*>(system.Stiffness()) : nullptr;
  if (stiffness == nullptr) {
    state.SkipWithError("membrane not built");
    return;
  }
  if (SubspaceEigenvalues().count(grid.Key()) == 0) {
    Tarq::SubspaceIteration eigen;
    if (!SolveBySubspace(eigen, system, grid)) {
      state.SkipWithError("no subspace eigenvalues to compare with");
      return;
    }
  }
  const int wanted = Wanted(grid);
  const double start = ResetPeakMemory();
  ArpackPairs pairs;
  for (auto _ : state) {
    pairs = ArpackShiftInvert(*stiffness, *system.Mass(), wanted, tolerance);
    if (pairs.eigenvalues.empty()) {
      state.SkipWithError(("ARPACK failed, info " + std::to_string(pairs.info)).c_str());
      return;
    }
  }
  const std::vector<double>& reference = SubspaceEigenvalues()[grid.Key()];
  double difference = 0.0;
  for (int i = 0; i < wanted; ++i)
    difference = std::max(difference, std::fabs(pairs.eigenvalues[i] - reference[i]) / reference[i]);
  state.counters["equations"] = stiffness->GetOrder();
  state.counters["restarts"] = pairs.restarts;
  state.counters["operations"] = pairs.operations;
  state.counters["lambda1"] = pairs.eigenvalues[0];
  state.counters["lambda_last"] = pairs.eigenvalues[wanted - 1];
  state.counters["max_rel_diff"] = difference;
  state.counters["peak_MiB"] = ProcessMemory("VmHWM:");
  state.counters["start_MiB"] = start;
  if (difference > 1e-8)
    state.SkipWithError(("eigenvalues differ by " + std::to_string(difference)).c_str());
}

void BM_ArpackShiftInvertMembrane(benchmark::State& state)
{
  ArpackRow(state, Square(static_cast<int>(state.range(0))), state.range(1));
}

void BM_ArpackShiftInvertCantilever(benchmark::State& state)
{
  ArpackRow(state, Cantilever(state), state.range(2));
}

} // namespace

BENCHMARK(BM_SubspaceIterationMembrane)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ArpackShiftInvertMembrane)
    ->Args({50, 0})
    ->Args({50, 6})
    ->Args({200, 0})
    ->Args({200, 6})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_NaturalFrequencyCantilever)
    ->Args({40, 24})
    ->Args({240, 160})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_ArpackShiftInvertCantilever)
    ->Args({40, 24, 0})
    ->Args({240, 160, 0})
    ->Args({240, 160, 6})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
