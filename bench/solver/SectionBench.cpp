// The program's road to a steel section's torsion constants (Init to
// Close, the result file written and opened) for an I-section, a channel
// and a 256-gon, with the time of each of its steps, and for comparison the
// same section's steady-field matrix (the six-node Laplacian of the
// generated mesh, one node held) factorised and solved by UMFPACK alone. The program's window waits for the road.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <umfpack.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "solver/core/GeoExportsState.h"
#include "solver/core/GeoProblems.h"
#include "solver/core/LibraryInit.h"
#include "solver/core/TarqSolver.h"

namespace {

using Loop = std::vector<std::pair<double, double>>;

Loop Section(int which)
{
  if (which == 0) // I 200 × 200, flanges and web 10
    return {{-0.1, -0.1},  {0.1, -0.1},   {0.1, -0.09},   {0.005, -0.09},
            {0.005, 0.09}, {0.1, 0.09},   {0.1, 0.1},     {-0.1, 0.1},
            {-0.1, 0.09},  {-0.005, 0.09}, {-0.005, -0.09}, {-0.1, -0.09}};
  if (which == 1) // channel 200 × 100 × 10 × 10, web at x = 0
    return {{0, -0.1}, {0.1, -0.1}, {0.1, -0.09}, {0.01, -0.09}, {0.01, 0.09}, {0.1, 0.09}, {0.1, 0.1}, {0, 0.1}};
  Loop circle;
  for (int k = 0; k < 256; ++k)
    circle.emplace_back(0.1 * std::cos(2 * M_PI * k / 256), 0.1 * std::sin(2 * M_PI * k / 256));
  return circle;
}

const char* SectionName(int which)
{
  return which == 0 ? "I 200x200" : which == 1 ? "channel 200x100" : "256-gon";
}

long PeakKb()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A folder of its own for the result file.
struct Folder {
  Folder()
  {
    old = std::filesystem::current_path();
    dir = std::filesystem::temp_directory_path() / ("tarq_section_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
  }
  ~Folder()
  {
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path old, dir;
};

// The road as the program takes it; false when a step fails.
bool SolveSection(const Loop& outline, SSteadyData& data)
{
  bool ok = GeoAPI_Init() == 0 && GeoAPI_SetNumElement(0, static_cast<int>(outline.size())) == 0;
  std::vector<int> loop;
  for (auto [x, y] : outline) {
    SVertexCoord coord(x, y, 0.0, 1.0);
    ok = ok && GeoAPI_SetVertexCoord(static_cast<int>(loop.size()), &coord) == 0;
    loop.push_back(static_cast<int>(loop.size()));
  }
  int cases = 0;
  ok = ok && GeoAPI_SetNumElement(2, 1) == 0 &&
       GeoAPI_AddLoop2(0, static_cast<int>(loop.size()), loop.data(), 1, nullptr) == 0 &&
       GeoAPI_SetProblem(1, 0) == 0 && GeoAPI_SolveProblem("data.shr") == 0 &&
       ModelAPI_OpenResultFile("~tmpNeumann.shr", 7, &cases) == 0 && NeumannAPI_GetData(data) == 0;
  return ok;
}

// The section problem's own times of its steps, added up: meshing,
// generation, solve (numbering, assembly, factorisation, three cases) and
// the results worked out and written.
void AddStepTimes(double seconds[4])
{
  const auto* section = dynamic_cast<const Tarq::TGeoNeumann*>(Tarq::Geo().problem.get());
  if (section == nullptr)
    return;
  const Tarq::TGeoNeumann::StepTimes& t = section->Times();
  seconds[0] += t.meshing;
  seconds[1] += t.generation;
  seconds[2] += t.solve;
  seconds[3] += t.results;
}

void BM_SectionRoad(benchmark::State& state)
{
  Tarq::InitialiseSolverLibrary();
  Folder folder;
  const Loop outline = Section(static_cast<int>(state.range(0)));
  state.SetLabel(SectionName(static_cast<int>(state.range(0))));
  double steps[4] = {};
  for (auto _ : state) {
    SSteadyData data;
    const bool ok = SolveSection(outline, data);
    if (ok) {
      int nodes = 0, plates = 0;
      ModelAPI_NumElement(0, &nodes);
      ModelAPI_NumElement(2, &plates);
      state.counters["nodes"] = nodes;
      state.counters["triangles"] = plates;
      state.counters["J"] = data.J;
      AddStepTimes(steps);
    }
    GeoAPI_Close();
    if (!ok) {
      state.SkipWithError("the section road failed");
      return;
    }
  }
  const char* names[4] = {"mesh_ms", "generate_ms", "solve_ms", "results_ms"};
  for (int k = 0; k < 4; ++k)
    state.counters[names[k]] = benchmark::Counter(1000.0 * steps[k], benchmark::Counter::kAvgIterations);
  state.counters["process_peak_MB"] = PeakKb() / 1024.0;
}
BENCHMARK(BM_SectionRoad)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The six-node triangle's Laplacian (straight sides, midside nodes 0-1,
// 1-2, 2-0), integrated exactly by three midside points.
void AddLaplacian(const double x[3], const double y[3], const int nodes[6],
                  std::map<std::pair<int, int>, double>& entries)
{
  const double det = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
  const double points[3][2] = {{0.5, 0.0}, {0.5, 0.5}, {0.0, 0.5}};
  for (const auto& p : points) {
    const double xi = p[0], eta = p[1], l = 1 - xi - eta;
    const double dxi[6] = {1 - 4 * l, 4 * xi - 1, 0, 4 * (l - xi), 4 * eta, -4 * eta};
    const double deta[6] = {1 - 4 * l, 0, 4 * eta - 1, -4 * xi, 4 * xi, 4 * (l - eta)};
    double gx[6], gy[6];
    for (int k = 0; k < 6; ++k) {
      gx[k] = ((y[2] - y[0]) * dxi[k] - (y[1] - y[0]) * deta[k]) / det;
      gy[k] = (-(x[2] - x[0]) * dxi[k] + (x[1] - x[0]) * deta[k]) / det;
    }
    const double da = std::fabs(det) / 6.0;
    for (int r = 0; r < 6; ++r)
      for (int s = 0; s < 6; ++s)
        entries[{nodes[s], nodes[r]}] += da * (gx[r] * gx[s] + gy[r] * gy[s]);
  }
}

void BM_SectionMatrixUmfpack(benchmark::State& state)
{
  Tarq::InitialiseSolverLibrary();
  Folder folder;
  state.SetLabel(SectionName(static_cast<int>(state.range(0))));
  SSteadyData data;
  if (!SolveSection(Section(static_cast<int>(state.range(0))), data)) {
    GeoAPI_Close();
    state.SkipWithError("the section road failed");
    return;
  }
  int nodes = 0, plates = 0;
  ModelAPI_NumElement(0, &nodes);
  ModelAPI_NumElement(2, &plates);
  std::map<std::pair<int, int>, double> entries; // (column, row)
  bool ok = nodes > 1;
  for (int e = 0; ok && e < plates; ++e) {
    int count = 0, connection[8] = {};
    ok = ModelAPI_ElemConnection(2, e, &count, connection) == 0 && count == 6;
    double x[3], y[3];
    for (int k = 0; ok && k < 3; ++k) {
      double xyz[3];
      ok = ModelAPI_NodeCoord(connection[k], xyz) == 0;
      x[k] = xyz[0], y[k] = xyz[1];
    }
    if (ok)
      AddLaplacian(x, y, connection, entries);
  }
  GeoAPI_Close();
  if (!ok) {
    state.SkipWithError("the generated mesh is not of six-node triangles");
    return;
  }
  // Node 0 held: its row and column leave the system.
  const int n = nodes - 1;
  std::vector<int> starts(static_cast<size_t>(n) + 1, 0), rows;
  std::vector<double> values;
  for (const auto& [at, value] : entries) {
    if (at.first == 0 || at.second == 0)
      continue;
    ++starts[static_cast<size_t>(at.first)];
    rows.push_back(at.second - 1);
    values.push_back(value);
  }
  for (int c = 0; c < n; ++c)
    starts[static_cast<size_t>(c) + 1] += starts[static_cast<size_t>(c)];
  std::vector<double> rhs(static_cast<size_t>(n), 1.0 / n), solution(static_cast<size_t>(n));
  rhs[0] -= 1.0; // a load of zero sum
  for (auto _ : state) {
    void *symbolic = nullptr, *numeric = nullptr;
    int status = umfpack_di_symbolic(n, n, starts.data(), rows.data(), values.data(), &symbolic, nullptr, nullptr);
    if (status == UMFPACK_OK)
      status = umfpack_di_numeric(starts.data(), rows.data(), values.data(), symbolic, &numeric, nullptr, nullptr);
    for (int c = 0; c < 3 && status == UMFPACK_OK; ++c)
      status = umfpack_di_solve(UMFPACK_A, starts.data(), rows.data(), values.data(), solution.data(), rhs.data(),
                                numeric, nullptr, nullptr);
    umfpack_di_free_symbolic(&symbolic);
    umfpack_di_free_numeric(&numeric);
    if (status != UMFPACK_OK) {
      state.SkipWithError("UMFPACK failed");
      return;
    }
  }
  state.counters["equations"] = n;
  state.counters["nonzeros"] = static_cast<double>(values.size());
}
BENCHMARK(BM_SectionMatrixUmfpack)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace
