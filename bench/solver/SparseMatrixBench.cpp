// The symmetric system matrix on a 200×200 grid of four-node plates
// (40,401 nodes, 121,203 equations): pattern, assembly through entry
// pointers, factorisation and solution for 1 and 100 load cases, each set
// beside CHOLMOD called directly on the same lower triangle.
#include <benchmark/benchmark.h>

#include <cholmod.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "PlateGrid.h"
#include "solver/core/SolSparseMatrix.h"
#include "solver/core/SparseKit.h"
#include "solver/elements/DenseMatrix.h"

using namespace Tarq;

namespace {

TarqTest::PlateGrid Grid()
{
  TarqTest::PlateGrid grid;
  grid.platesX = grid.platesY = 200;
  return grid;
}

// The assembled matrix, built once for the benchmarks that only read it.
TSolSparseMatrix& Assembled()
{
  static const std::unique_ptr<TSolSparseMatrix> matrix = [] {
    auto m = std::make_unique<TSolSparseMatrix>();
    const TarqTest::PlateGrid grid = Grid();
    if (!grid.Load(*m))
      std::abort();
    return m;
  }();
  return *matrix;
}

TMatrix LoadCases(int cases)
{
  const int n = Assembled().GetOrder();
  TMatrix b(n, cases);
  for (int i = 0; i < n; i += 3) // w freedoms: vertical loads
    for (int j = 0; j < cases; ++j)
      b(i, j) = -1e3 * (1.0 + std::sin(0.001 * i + j));
  return b;
}

// CHOLMOD with its defaults on the matrix's own arrays; with oneThread its
// OpenMP loops are held to the calling thread as the solver holds them.
class Cholmod {
public:
  explicit Cholmod(bool oneThread) : m_oneThread(oneThread)
  {
    cholmod_start(&m_common);
    const SparseSegments& s = Assembled().GetSegments();
    const size_t n = static_cast<size_t>(s.Order()), entries = static_cast<size_t>(s.EntryCount());
    m_a = cholmod_allocate_sparse(n, n, entries, 1, 1, -1, CHOLMOD_REAL, &m_common);
    std::memcpy(m_a->p, s.Starts(), (n + 1) * sizeof(int));
    std::memcpy(m_a->i, s.Indices(), entries * sizeof(int));
    std::memcpy(m_a->x, s.Values(), entries * sizeof(double));
  }
  ~Cholmod()
  {
    cholmod_free_factor(&m_factor, &m_common);
    cholmod_free_sparse(&m_a, &m_common);
    cholmod_finish(&m_common);
  }

  void Factorize()
  {
    std::unique_ptr<SolverThreadScope> scope(m_oneThread ? new SolverThreadScope : nullptr);
    cholmod_free_factor(&m_factor, &m_common);
    m_factor = cholmod_analyze(m_a, &m_common);
    cholmod_factorize(m_a, m_factor, &m_common);
    if (m_common.status != CHOLMOD_OK)
      std::abort();
  }
  void Refactorize()
  {
    std::unique_ptr<SolverThreadScope> scope(m_oneThread ? new SolverThreadScope : nullptr);
    cholmod_factorize(m_a, m_factor, &m_common);
  }

  // Solves for the columns of b (copied into column order first, as a
  // caller with row-major load cases would have to).
  double Solve(const TMatrix& b)
  {
    std::unique_ptr<SolverThreadScope> scope(m_oneThread ? new SolverThreadScope : nullptr);
    cholmod_dense* rhs = cholmod_allocate_dense(m_a->nrow, b.Cols(), m_a->nrow, CHOLMOD_REAL, &m_common);
    auto* x = static_cast<double*>(rhs->x);
    for (int i = 0; i < b.Rows(); ++i)
      for (int j = 0; j < b.Cols(); ++j)
        x[static_cast<size_t>(j) * m_a->nrow + i] = b(i, j);
    cholmod_dense* solution = cholmod_solve(CHOLMOD_A, m_factor, rhs, &m_common);
    const double first = static_cast<const double*>(solution->x)[0];
    cholmod_free_dense(&solution, &m_common);
    cholmod_free_dense(&rhs, &m_common);
    return first;
  }

private:
  bool m_oneThread;
  cholmod_common m_common;
  cholmod_sparse* m_a = nullptr;
  cholmod_factor* m_factor = nullptr;
};

void BM_Pattern(benchmark::State& state)
{
  const TarqTest::PlateGrid grid = Grid();
  for (auto _ : state) {
    TSolSparseMatrix m;
    grid.BuildPattern(m);
    benchmark::DoNotOptimize(m.GetOffDiagonalCount());
  }
  state.counters["equations"] = grid.Equations();
  state.counters["entries"] = Assembled().GetSegments().EntryCount();
}
BENCHMARK(BM_Pattern)->Unit(benchmark::kMillisecond);

void BM_Assembly(benchmark::State& state)
{
  const TarqTest::PlateGrid grid = Grid();
  TSolSparseMatrix m;
  grid.BuildPattern(m);
  for (auto _ : state) {
    m.ClearValues();
    grid.Assemble(m);
  }
  state.counters["plates"] = grid.platesX * grid.platesY;
}
BENCHMARK(BM_Assembly)->Unit(benchmark::kMillisecond);

// Analysis and factorisation of a new pattern, as in a static analysis.
void BM_Factorize(benchmark::State& state)
{
  TSolSparseMatrix& m = Assembled();
  for (auto _ : state) {
    m.FindDiagonalPositions(); // the pattern counts as new: analysed again
    if (!m.Factorize())
      state.SkipWithError("factorisation failed");
  }
}
BENCHMARK(BM_Factorize)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Argument: 1 holds CHOLMOD to one thread, 0 leaves it its own.
void BM_FactorizeCholmod(benchmark::State& state)
{
  Cholmod cholmod(state.range(0) != 0);
  for (auto _ : state)
    cholmod.Factorize();
}
BENCHMARK(BM_FactorizeCholmod)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Factorisation again with the pattern kept, as in a time step.
void BM_Refactorize(benchmark::State& state)
{
  TSolSparseMatrix& m = Assembled();
  m.Factorize();
  for (auto _ : state)
    if (!m.Factorize())
      state.SkipWithError("factorisation failed");
}
BENCHMARK(BM_Refactorize)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_RefactorizeCholmod(benchmark::State& state)
{
  Cholmod cholmod(state.range(0) != 0);
  cholmod.Factorize();
  for (auto _ : state)
    cholmod.Refactorize();
}
BENCHMARK(BM_RefactorizeCholmod)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Factorisation and solution together (Solve), for 1 and 100 load cases.
void BM_FactorizeAndSolve(benchmark::State& state)
{
  TSolSparseMatrix& m = Assembled();
  const TMatrix loads = LoadCases(static_cast<int>(state.range(0)));
  TMatrix b;
  for (auto _ : state) {
    state.PauseTiming();
    b = loads;
    m.FindDiagonalPositions();
    state.ResumeTiming();
    if (!m.Solve(b))
      state.SkipWithError("solution failed");
  }
}
BENCHMARK(BM_FactorizeAndSolve)
    ->Arg(1)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// Arguments: load cases, one thread (1) or CHOLMOD's own (0).
void BM_FactorizeAndSolveCholmod(benchmark::State& state)
{
  Cholmod cholmod(state.range(1) != 0);
  const TMatrix loads = LoadCases(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    cholmod.Factorize();
    benchmark::DoNotOptimize(cholmod.Solve(loads));
  }
}
BENCHMARK(BM_FactorizeAndSolveCholmod)
    ->Args({1, 1})
    ->Args({100, 1})
    ->Args({1, 0})
    ->Args({100, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// Solution alone with the factors kept.
void BM_Solve(benchmark::State& state)
{
  TSolSparseMatrix& m = Assembled();
  m.Factorize();
  const TMatrix loads = LoadCases(static_cast<int>(state.range(0)));
  TMatrix b;
  for (auto _ : state) {
    state.PauseTiming();
    b = loads;
    state.ResumeTiming();
    if (!m.SolveMatrix(b))
      state.SkipWithError("solution failed");
  }
}
BENCHMARK(BM_Solve)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SolveCholmod(benchmark::State& state)
{
  Cholmod cholmod(state.range(1) != 0);
  cholmod.Factorize();
  const TMatrix loads = LoadCases(static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(cholmod.Solve(loads));
}
BENCHMARK(BM_SolveCholmod)
    ->Args({1, 1})
    ->Args({100, 1})
    ->Args({1, 0})
    ->Args({100, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
