// The program's slab through the linear static solve: a 200 x 200 grid of
// Shell4 plates of 0.2 m (E 30 GPa, nu 0.2, h 0.2 m) on Winkler soil
// (k 5e7 N/m3), DX, DY and RZ restrained at every node, 20 load cases of
// face pressures and point forces, built through the exports and solved
// into a result file in a temporary folder. One benchmark times the steps
// of the solve one by one, with CHOLMOD alone on the same assembled matrix
// and load cases beside them; the other runs the exports' whole road.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CholmodDirect.h"
#include "solver/core/ApiModelAccess.h"
#include "solver/core/FemModel.h"
#include "solver/core/LibraryInit.h"
#include "solver/core/SolSparseMatrix.h"
#include "solver/core/StaticProblem.h"
#include "solver/core/TarqSolver.h"
#include "solver/elements/DenseMatrix.h"
#include "solver/io/ResultManager.h"

namespace {

constexpr int kNode = 0, kPlate = 2;
constexpr int kRestraint = 0, kWinkler = 3, kFacePressure = 5, kPointForce = 6;
constexpr int kPlates = 200;  // along each side
constexpr double kSide = 0.2; // m
constexpr int kLoadCases = 20;

int NodeAt(int i, int j)
{
  return j * (kPlates + 1) + i;
}

int PlateAt(int i, int j)
{
  return j * kPlates + i;
}

bool Pressure(int plate, int loadCase, double q)
{
  double values[3] = {1, q, 0};
  int id = 0;
  return ModelAPI_AddAttribute(kPlate, plate, kFacePressure, 0, loadCase, values, nullptr, 0, &id) == 0;
}

bool PointForce(int plate, int loadCase, double fz)
{
  double values[6] = {0, 0, 0, fz, 0, 0}; // at the plate's centre
  int id = 0;
  return ModelAPI_AddAttribute(kPlate, plate, kPointForce, 0, loadCase, values, nullptr, 0, &id) == 0;
}

// The slab as the program hands it to the solver: the whole slab under dead
// and live load, pressure patches of storage areas, and the feet of racks.
bool BuildSlab()
{
  bool ok = ModelAPI_Init() == 0 && ModelAPI_SetNumElement(kNode, (kPlates + 1) * (kPlates + 1)) == 0;
  for (int j = 0; ok && j <= kPlates; ++j)
    for (int i = 0; i <= kPlates; ++i) {
      double xyz[3] = {i * kSide, j * kSide, 0.0};
      ok = ok && ModelAPI_SetNodeCoord(NodeAt(i, j), xyz) == 0;
    }
  ok = ok && ModelAPI_SetNumElement(kPlate, kPlates * kPlates) == 0;
  for (int j = 0; ok && j < kPlates; ++j)
    for (int i = 0; i < kPlates; ++i) {
      int corners[4] = {NodeAt(i, j), NodeAt(i + 1, j), NodeAt(i + 1, j + 1), NodeAt(i, j + 1)};
      ok = ok && ModelAPI_SetElemConnection(kPlate, PlateAt(i, j), 4, corners) == 0;
    }
  int id = 0, property = 0;
  std::vector<double> material(128, 0.0), section(20, 0.0);
  material[0] = 30e9;
  material[1] = 0.2;
  section[0] = section[1] = 0.2;
  ok = ok && ModelAPI_AddProperty(kPlate, &id, &property) == 0 &&
       ModelAPI_SetPlateProperty(property, section.data(), material.data()) == 0;
  double soil[1] = {5e7};
  for (int p = 0; ok && p < kPlates * kPlates; ++p)
    ok = ModelAPI_SetElementProperty(kPlate, p, property) == 0 &&
         ModelAPI_AddAttribute(kPlate, p, kWinkler, 0, 0, soil, nullptr, 0, &id) == 0;
  double fixed[12] = {};
  bool flags[12] = {true, true, false, false, false, true}; // DX DY RZ
  for (int n = 0; ok && n < (kPlates + 1) * (kPlates + 1); ++n)
    ok = ModelAPI_AddAttribute(kNode, n, kRestraint, 0, 0, fixed, flags, 0, &id) == 0;
  ok = ok && ModelAPI_SetNumLoadCase(kLoadCases) == 0;
  for (int p = 0; ok && p < kPlates * kPlates; ++p)
    ok = Pressure(p, 0, -5e3) && Pressure(p, 1, -10e3);
  // Cases 2-9: 10 m x 10 m storage areas along the diagonal.
  for (int c = 2; ok && c < 10; ++c) {
    const int first = (c - 2) * 18;
    for (int j = first; ok && j < first + 50; ++j)
      for (int i = first; ok && i < first + 50; ++i)
        ok = Pressure(PlateAt(i, j), c, -20e3);
  }
  // Cases 10-19: the four feet of a rack (2.7 m x 1.1 m), 60 kN each.
  for (int c = 10; ok && c < kLoadCases; ++c) {
    const int i = 10 + (c - 10) * 17, j = 20 + (c - 10) * 15;
    for (const auto& [di, dj] : {std::pair{0, 0}, {13, 0}, {0, 5}, {13, 5}})
      ok = ok && PointForce(PlateAt(i + di, j + dj), c, -60e3);
  }
  return ok;
}

// The resident size now, from the kernel's page counts.
double ResidentMegabytes()
{
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
      resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1048576.0;
}

double PeakMegabytes()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

// Resets the process's resident peak (VmHWM), so that the next reading is
// the peak of what runs in between.
void ResetPeak()
{
  if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

// The resident peak since the last reset, in megabytes.
double PeakSinceReset()
{
  long kilobytes = 0;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f) != nullptr)
      if (std::sscanf(line, "VmHWM: %ld", &kilobytes) == 1)
        break;
    std::fclose(f);
  }
  return kilobytes / 1024.0;
}

// The library started, the slab built, and a temporary folder for the
// result file, for the life of one benchmark.
class SlabSession {
public:
  SlabSession()
  {
    Tarq::InitialiseSolverLibrary();
    folder = std::filesystem::temp_directory_path() / ("slabbench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    path = (folder / "Mirandel.lsr").string();
    built = BuildSlab();
    modelMegabytes = ResidentMegabytes();
  }
  ~SlabSession()
  {
    ModelAPI_Close();
    Tarq::ShutdownSolverLibrary();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  SlabSession(const SlabSession&) = delete;
  SlabSession& operator=(const SlabSession&) = delete;

  std::filesystem::path folder;
  std::string path;
  bool built = false;
  double modelMegabytes = 0.0; // resident once the model is built
};

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// The road the program takes: ModelAPI_SetProblem (0, 0xffff) and
// ModelAPI_SolveProblem into the temporary folder.
void BM_SlabStaticExports(benchmark::State& state)
{
  SlabSession slab;
  if (!slab.built) {
    state.SkipWithError("the slab could not be built");
    return;
  }
  for (auto _ : state)
    if (ModelAPI_SetProblem(0, 0xffff) != 0 || ModelAPI_SolveProblem(slab.path.c_str()) != 0) {
      state.SkipWithError("the solve failed");
      break;
    }
  // Run first, the peak is that of the model and our solve alone.
  state.counters["model_MB"] = slab.modelMegabytes;
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_SlabStaticExports)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

// The steps of ModelAPI_SolveProblem one by one, each timed; then CHOLMOD
// alone factorising the assembled matrix and solving the same 20 cases.
void BM_SlabStaticSteps(benchmark::State& state)
{
  SlabSession slab;
  if (!slab.built) {
    state.SkipWithError("the slab could not be built");
    return;
  }
  double build = 0, assembly = 0, factorise = 0, solve = 0, results = 0, writing = 0;
  double cholmodFactorise = 0, cholmodSolve = 0, equations = 0;
  // The resident peak of each step, the largest over the iterations.
  double buildPeak = 0, assemblyPeak = 0, factorisePeak = 0, solvePeak = 0, resultsPeak = 0, writingPeak = 0,
         cholmodPeak = 0;
  for (auto _ : state) {
    if (ModelAPI_SetProblem(0, 0xffff) != 0) {
      state.SkipWithError("no problem");
      break;
    }
    auto* problem = dynamic_cast<Tarq::TStaticProblem*>(Tarq::ApiModel().GetProblem());
    double ours = 0.0; // this iteration's steps
    Clock::time_point t = Clock::now();
    auto lap = [&](double& total, bool counted) {
      const double s = Seconds(t);
      total += s;
      ours += counted ? s : 0.0;
      t = Clock::now();
    };
    auto peak = [](double& largest) {
      largest = std::max(largest, PeakSinceReset());
      ResetPeak();
    };
    ResetPeak();
    bool ok = problem->SetOutputPath(slab.path, false) && problem->BuildProblem();
    lap(build, true);
    peak(buildPeak);
    ok = ok && problem->FormSystem();
    lap(assembly, true);
    peak(assemblyPeak);
    Tarq::TSolSparseMatrix& system = *problem->GetSystemMatrix();
    Tarq::TMatrix& loads = *problem->GetSolutionMatrix();
    const Tarq::TMatrix rhs = loads; // the load cases, kept for CHOLMOD
    ResetPeak();
    t = Clock::now();
    ok = ok && system.Factorize();
    lap(factorise, true);
    peak(factorisePeak);
    ok = ok && system.SolveMatrix(loads);
    lap(solve, true);
    peak(solvePeak);
    ok = ok && problem->ComputeResults();
    lap(results, true);
    peak(resultsPeak);
    ok = ok && problem->ResultsManager()->WriteResults();
    ok = problem->ResultsManager()->CloseResultFile() && ok;
    lap(writing, true);
    peak(writingPeak);
    state.SetIterationTime(ours);
    if (!ok) {
      state.SkipWithError("the solve failed");
      break;
    }

    CholmodDirect cholmod(system.GetSegments(), true);
    ResetPeak();
    t = Clock::now();
    cholmod.Factorize();
    lap(cholmodFactorise, false);
    const double first = cholmod.Solve(rhs);
    lap(cholmodSolve, false);
    peak(cholmodPeak);
    equations = system.GetOrder();
    if (!(std::fabs(first - loads(0, 0)) <= 1e-8 * std::fabs(first))) {
      state.SkipWithError("CHOLMOD and the solver disagree");
      break;
    }
  }
  const auto average = benchmark::Counter::kAvgIterations;
  state.counters["build_s"] = benchmark::Counter(build, average);
  state.counters["assembly_s"] = benchmark::Counter(assembly, average);
  state.counters["factorise_s"] = benchmark::Counter(factorise, average);
  state.counters["solve20_s"] = benchmark::Counter(solve, average);
  state.counters["results_s"] = benchmark::Counter(results, average);
  state.counters["writing_s"] = benchmark::Counter(writing, average);
  state.counters["cholmod_factorise_s"] = benchmark::Counter(cholmodFactorise, average);
  state.counters["cholmod_solve20_s"] = benchmark::Counter(cholmodSolve, average);
  state.counters["build_peak_MB"] = buildPeak;
  state.counters["assembly_peak_MB"] = assemblyPeak;
  state.counters["factorise_peak_MB"] = factorisePeak;
  state.counters["solve20_peak_MB"] = solvePeak;
  state.counters["results_peak_MB"] = resultsPeak;
  state.counters["writing_peak_MB"] = writingPeak;
  state.counters["cholmod_peak_MB"] = cholmodPeak;
  state.counters["equations"] = equations;
  state.counters["file_MB"] = std::filesystem::file_size(slab.path) / 1048576.0;
  // Includes CHOLMOD's own copy and factors.
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_SlabStaticSteps)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(3);

} // namespace
