// The hand-over from the solver library to the program's model: reading a
// solved slab (and its results) and reading beam frames through the filter.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "femodel/CombiManager.h"
#include "femodel/FemEntity.h"
#include "femodel/ModelFem.h"
#include "femodel/Plate.h"
#include "filters/FilterTarq.h"
#include "results/ResultComponents.h"
#include "results/ResultTables.h"
#include "bench/filters/BeamRow.h"
#include "solver/core/TarqSolver.h"

namespace {

// An n × n slab of Shell4 plates on soil with `cases` uniform load cases.
void BuildSlab(int n, int cases)
{
  ModelAPI_Init();
  const double h = 0.2;
  ModelAPI_SetNumElement(0, (n + 1) * (n + 1));
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      double xyz[3] = {i * h, j * h, 0.0};
      ModelAPI_SetNodeCoord(j * (n + 1) + i, xyz);
    }
  ModelAPI_SetNumElement(2, n * n);
  int id = 0, index = 0;
  ModelAPI_AddProperty(2, &id, &index);
  std::vector<double> material(128, 0.0), section(20, 0.0);
  material[0] = 30e9;
  material[1] = 0.2;
  section[0] = section[1] = 0.2;
  ModelAPI_SetPlateProperty(index, section.data(), material.data());
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int c = j * (n + 1) + i;
      int corners[4] = {c, c + 1, c + n + 2, c + n + 1};
      ModelAPI_SetElemConnection(2, j * n + i, 4, corners);
      ModelAPI_SetElementProperty(2, j * n + i, index);
    }
  for (int node = 0; node < (n + 1) * (n + 1); ++node) {
    double values[12] = {};
    bool flags[12] = {true, true, false, false, false, true};
    ModelAPI_AddAttribute(0, node, 0, 0, 0, values, flags, 0, &id);
  }
  ModelAPI_SetNumLoadCase(cases);
  for (int p = 0; p < n * n; ++p) {
    double k[1] = {5e7};
    ModelAPI_AddAttribute(2, p, 3, 0, 0, k, nullptr, 0, &id);
    for (int c = 0; c < cases; ++c) {
      double q[3] = {1, -1e3 * (c + 1), 0};
      ModelAPI_AddAttribute(2, p, 5, 0, c, q, nullptr, 0, &id);
    }
  }
}

// A new model with the filter attached; the filter reads the library's
// model into it.
TFilterTarq* AttachAndRead(std::unique_ptr<TModelFem>& model, const char* name)
{
  model = std::make_unique<TModelFem>();
  model->Init(name);
  auto owned = std::make_unique<TFilterTarq>();
  TFilterTarq* filter = owned.get();
  model->SetFilter(std::move(owned), 1);
  benchmark::DoNotOptimize(filter->ReadModel());
  return filter;
}

std::string ResultPath()
{
  return (std::filesystem::temp_directory_path() / ("filter_bench_" + std::to_string(::getpid()) + ".lsr")).string();
}

// Resident memory in MiB: the peak since the last reset (Linux: VmHWM, reset
// through clear_refs) or the current size (VmRSS).
void ResetPeakMemory()
{
  std::ofstream("/proc/self/clear_refs") << "5";
}

double MemoryMiB(const char* field)
{
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0)
      return std::stod(line.substr(key.size())) / 1024.0;
  return 0.0;
}

double CpuSeconds()
{
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Runs one phase, recording its wall and CPU time (s), its peak memory and
// how far the peak rose above the memory at its start (MiB).
template <class Phase>
double Measure(benchmark::State& state, const char* name, Phase&& phase)
{
  ResetPeakMemory();
  const double before = MemoryMiB("VmRSS");
  const double cpu = CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  phase();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpuSeconds = CpuSeconds() - cpu;
  const std::string prefix(name);
  state.counters[prefix + "_s"] = seconds;
  state.counters[prefix + "_cpu_s"] = cpuSeconds;
  state.counters[prefix + "_MiB"] = MemoryMiB("VmHWM");
  state.counters[prefix + "_rise_MiB"] = MemoryMiB("VmHWM") - before;
  return cpuSeconds;
}

// Solve through the exports, then hand the slab over as the calculator does:
// read the model, open the results and name the cases, then the "DZ" and
// "Momenti" xx and yy extremes of every case through the components and the
// plates' extreme-value manager. Each phase is timed on its own.
void SlabHandOver(benchmark::State& state)
{
  const int n = int(state.range(0)), cases = int(state.range(1));
  const std::string path = ResultPath();
  RegisterResultComponents();
  for (auto _ : state) {
    state.PauseTiming();
    BuildSlab(n, cases);
    state.ResumeTiming();
    const double solve = Measure(state, "solve", [&] {
      ModelAPI_SetProblem(0, 0xffff);
      ModelAPI_SolveProblem(path.c_str());
    });
    std::unique_ptr<TModelFem> model;
    TFilterTarq* filter = nullptr;
    double handOver = Measure(state, "read", [&] { filter = AttachAndRead(model, "slab"); });
    handOver += Measure(state, "open", [&] {
      filter->OpenResultFileForType(path);
      filter->ReadLoadCaseTitles(nullptr, 0);
    });
    state.counters["readopen_per_solve"] = handOver / solve;
    handOver += Measure(state, "extremes", [&] {
      TCombiManager* manager = model->GetLoadCaseManager(1);
      TMaxMinManager* extremes = model->GetPlateMaxMinManager();
      for (int c = 0; c < cases; ++c) {
        manager->SetCurrentFlatIndex(c);
        for (int id : {7, 30, 31}) { // "DZ", "Momenti" xx and yy
          double max = 0, min = 0;
          int maxAt = -1, minAt = -1;
          extremes->GetExtremes(TPlateValue::Get(id), &max, &min, &maxAt, &minAt);
          benchmark::DoNotOptimize(max);
          benchmark::DoNotOptimize(min);
        }
      }
    });
    // CPU time: the machine may be shared.
    state.counters["handover_cpu_s"] = handOver;
    state.counters["handover_per_solve"] = handOver / solve;
    state.PauseTiming();
    model.reset();
    SetCurrentModelFem(nullptr);
    state.ResumeTiming();
  }
  FreeResultComponents();
  std::filesystem::remove(path);
}
BENCHMARK(SlabHandOver)->Args({50, 4})->Args({200, 20})->Unit(benchmark::kMillisecond)->Iterations(1);

// ReadModel alone of a slab that is already solved.
void SlabReadModel(benchmark::State& state)
{
  const int n = int(state.range(0));
  BuildSlab(n, 1);
  for (auto _ : state) {
    std::unique_ptr<TModelFem> model;
    AttachAndRead(model, "slab");
    state.PauseTiming();
    model.reset(); // closes the library's model
    BuildSlab(n, 1);
    state.ResumeTiming();
  }
  ModelAPI_Close();
}
BENCHMARK(SlabReadModel)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

// A frame of beams in a row on one property: property links must not grow
// faster than the beams.
void FrameReadModel(benchmark::State& state)
{
  const int beams = int(state.range(0));
  auto build = [beams] { BuildBeamRow(beams); };
  build();
  for (auto _ : state) {
    std::unique_ptr<TModelFem> model;
    AttachAndRead(model, "frame");
    state.PauseTiming();
    model.reset();
    build();
    state.ResumeTiming();
  }
  state.SetComplexityN(beams);
  ModelAPI_Close();
}
BENCHMARK(FrameReadModel)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
