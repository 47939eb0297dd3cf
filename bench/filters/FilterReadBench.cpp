// The hand-over from the solver library to the program's model: reading a
// solved slab (and its results) and reading beam frames through the filter.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "femodel/CombiManager.h"
#include "femodel/FemEntity.h"
#include "femodel/ModelFem.h"
#include "femodel/Plate.h"
#include "filters/FilterTarq.h"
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

// Solve, then hand the slab over: read the model, open the results, name
// the cases, and find the DZ and moment extremes of every case.
void SlabHandOver(benchmark::State& state)
{
  const int n = int(state.range(0)), cases = int(state.range(1));
  const std::string path = ResultPath();
  for (auto _ : state) {
    state.PauseTiming();
    BuildSlab(n, cases);
    state.ResumeTiming();
    ModelAPI_SetProblem(0, 0xffff);
    ModelAPI_SolveProblem(path.c_str());
    std::unique_ptr<TModelFem> model;
    TFilterTarq* filter = AttachAndRead(model, "slab");
    filter->OpenResultFileForType(path);
    filter->ReadLoadCaseTitles(nullptr, 0);
    TCombiManager* manager = model->GetLoadCaseManager(1);
    double low = DBL_MAX, most = 0;
    std::vector<double> values(1024);
    for (int c = 0; c < cases; ++c) {
      manager->SetCurrentIndex(c);
      for (TNode* node : model->GetNodes()) {
        double d[6] = {};
        filter->ReadNodeResults(node, 0, d);
        low = std::min(low, d[2]);
      }
      for (TPlate* plate : model->GetPlates()) {
        int points = 0, perPoint = 0;
        filter->ReadPlateResults(plate, 3, 0, 1, 1, 0, &points, &perPoint, values.data());
        most = std::max({most, std::fabs(values[0]), std::fabs(values[1])});
      }
    }
    benchmark::DoNotOptimize(low);
    benchmark::DoNotOptimize(most);
    model.reset();
  }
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
  auto build = [beams] {
    ModelAPI_Init();
    ModelAPI_SetNumElement(0, beams + 1);
    for (int i = 0; i <= beams; ++i) {
      double xyz[3] = {double(i), 0.0, 0.0};
      ModelAPI_SetNodeCoord(i, xyz);
    }
    ModelAPI_SetNumElement(1, beams);
    int id = 0, index = 0;
    ModelAPI_AddProperty(1, &id, &index);
    std::vector<double> section(20, 0.0), material(128, 0.0);
    section[0] = 0.01, section[1] = section[2] = 1e-4, section[3] = 2e-4;
    material[0] = 200e9, material[1] = 0.3, material[4] = 1.0;
    ModelAPI_SetBeamProperty(index, 0, -1, section.data(), material.data());
    for (int e = 0; e < beams; ++e) {
      int ends[2] = {e, e + 1};
      ModelAPI_SetElemConnection(1, e, 2, ends);
      ModelAPI_SetElementProperty(1, e, index);
    }
  };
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
