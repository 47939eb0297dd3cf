// The slab's analysis against the solver alone. A 50 × 50 m slab (EC2,
// t 0.05, automatic mesh: two elements across a leg's base plate, about
// 370 × 370 plates; the plate count is a counter) under dead
// load 5 kPa, live load 10 kPa on a 10 × 10 grid and two racks of 2 × 5
// bays: 121 cases. Timed: `BuildSolverModel`, `Solve`, and the same model
// built straight through the exports and solved. The load-cell grid is an
// argument, so that the case count can be brought under what one result
// file holds (2 GiB). Peak resident memory of the process is reported as
// a counter: run one benchmark per process to read it for that one, and
// to time a first build (a case run after others reuses the memory they
// left behind).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/slab/EC2SlabScene.h"
#include "femodel/ModelFem.h"
#include "femodel/Plate.h"
#include "platform/core/MessageSink.h"
#include "results/ResultComponents.h"
#include "results/ResultTables.h"
#include "slab/PierVerification.h"
#include "slab/Model.h"
#include "slab/Results.h"
#include "slab/SlabCatalogues.h"
#include "slab/TempFolder.h"
#include "solver/core/TarqSolver.h"

namespace {

double PeakResidentMiB()
{
  rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// Messages go nowhere, as under a test.
Platform::RecordingMessageSink g_messages;

std::unique_ptr<TOrvnModel> Warehouse(int cells, int bayCols = 5)
{
  Platform::SetMessageSink(&g_messages);
  EnsureSlabCatalogues();
  auto model = std::make_unique<TOrvnModel>();
  model->Standard = kStandardEC2;
  model->RebuildSection(true);
  model->SetDefaultValues();
  std::vector<TOrvnConcrete*> concretes;
  std::vector<TOrvnSteel*> steels;
  model->GetStandard()->GetMaterialLists(concretes, steels);
  model->Area.SetSize(50, 50);
  model->Area.Grid.SetSize(cells, cells);
  model->DeadLoad = 5000;
  model->LiveLoad = 10000;
  for (double y : {-10.0, 10.0}) {
    auto rack = std::make_unique<TOrvnRack>();
    rack->OriginX = -10, rack->OriginY = y;
    rack->LegSpacingX = 2.7, rack->LegSpacingY = 1.1;
    rack->BayRows = 2, rack->BayCols = bayCols;
    rack->LegLoad = 20000;
    model->Loads[TOrvnModel::kRackList].push_back(std::move(rack));
  }
  return model;
}

void Report(benchmark::State& state, int cases)
{
  int plates = 0;
  ModelAPI_NumElement(2, &plates);
  state.counters["cases"] = cases;
  state.counters["plates"] = plates;
  state.counters["peak_MiB"] = PeakResidentMiB();
}

// With `again`, built once before the timing, as at every Solve & Verify
// after the first: the first build also pays for the memory the process
// takes from the system.
void TimeSlabBuilds(benchmark::State& state, bool again)
{
  auto model = Warehouse(static_cast<int>(state.range(0)));
  if (again && !model->BuildSolverModel(0))
    state.SkipWithError(model->Analysis.LastMessage.c_str());
  for (auto _ : state)
    if (!model->BuildSolverModel(0))
      state.SkipWithError(model->Analysis.LastMessage.c_str());
  int cases = 0;
  ModelAPI_NumLoadCase(&cases);
  Report(state, cases);
}

void SlabBuildSolverModel(benchmark::State& state)
{
  TimeSlabBuilds(state, false);
}

void SlabRebuildSolverModel(benchmark::State& state)
{
  TimeSlabBuilds(state, true);
}

// The four build steps alone, without the program-side model's read.
void SlabBuildSteps(benchmark::State& state)
{
  auto model = Warehouse(static_cast<int>(state.range(0)));
  model->RebuildSection(false);
  TOrvnGrid::SetElementSize(model->GetMeshSize());
  for (auto _ : state) {
    int plates = 0;
    if (ModelAPI_Init() != 0 || !model->BuildMesh(0, plates) || !model->BuildPlateProperty(plates) ||
        !model->SetLoadCaseCount() || !model->BuildLoads(plates))
      state.SkipWithError(model->Analysis.LastMessage.c_str());
  }
  int cases = 0;
  ModelAPI_NumLoadCase(&cases);
  Report(state, cases);
  ModelAPI_Close();
}

void SlabSolve(benchmark::State& state)
{
  auto model = Warehouse(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    const bool built = model->BuildSolverModel(0);
    state.ResumeTiming();
    if (!built || !model->Solve()) {
      state.SkipWithError(model->Analysis.LastMessage.c_str());
      break;
    }
  }
  int cases = 0;
  ModelAPI_NumLoadCase(&cases);
  Report(state, cases);
  double bytes = 0;
  for (const std::string& file : model->ResultFiles)
    bytes += double(std::filesystem::file_size(file));
  state.counters["files"] = double(model->ResultFiles.size());
  state.counters["file_MiB"] = bytes / 1048576.0;
}

// The same mesh, properties, supports and loads through the exports alone,
// as a program that knew the slab's numbering would give them.
struct TDirectSlab {
  int cells;
  int n; // plates per side
  double side = 50.0;

  bool Build() const
  {
    // The library traces through the program's message sink.
    Platform::SetMessageSink(&g_messages);
    const int nx = n + 1;
    const double h = side / n;
    bool ok = ModelAPI_Init() == 0 && ModelAPI_SetNumElement(0, nx * nx) == 0;
    double values[12] = {};
    bool restraint[12] = {true, true, false, false, false, true};
    int id = 0;
    for (int row = 0; row < nx; ++row)
      for (int col = 0; col < nx; ++col) {
        double xyz[3] = {-side / 2 + col * h, -side / 2 + row * h, 0};
        ok = ok && ModelAPI_SetNodeCoord(nx * row + col, xyz) == 0 &&
             ModelAPI_AddAttribute(0, nx * row + col, 0, 0, 0, values, restraint, 0, &id) == 0;
      }
    ok = ok && ModelAPI_SetNumElement(2, n * n) == 0;
    int index = 0;
    double section[20] = {0.07375, 0.07375}, material[128] = {29e9, 0.2, 0.0024};
    ok = ok && ModelAPI_AddProperty(2, &id, &index) == 0 &&
         ModelAPI_SetPlateProperty(index, section, material) == 0;
    const int perCell = n / cells;
    const int cases = 1 + cells * cells + 20;
    ok = ok && ModelAPI_SetNumLoadCase(cases) == 0;
    for (int row = 0; row < n; ++row)
      for (int col = 0; col < n; ++col) {
        const int plate = n * row + col;
        int nodes[4] = {nx * row + col, nx * row + col + 1, nx * (row + 1) + col + 1, nx * (row + 1) + col};
        double soil[12] = {528091.95};
        double dead[12] = {1.0, -5000, 0}, live[12] = {1.0, -10000, 0};
        const int cell = cells * (row / perCell) + col / perCell + 1;
        ok = ok && ModelAPI_SetElemConnection(2, plate, 4, nodes) == 0 &&
             ModelAPI_SetElementProperty(2, plate, index) == 0 &&
             ModelAPI_AddAttribute(2, plate, 3, 0, 0, soil, restraint, 0, &id) == 0 &&
             ModelAPI_AddAttribute(2, plate, 5, 0, 0, dead, nullptr, 0, &id) == 0 &&
             ModelAPI_AddAttribute(2, plate, 5, 0, cell, live, nullptr, 0, &id) == 0;
      }
    // Four legs of 20 kN per rack bay, at plate corners.
    for (int bay = 0; bay < 20; ++bay) {
      const int row = 60 + (bay / 10) * 80 + (bay % 10 / 5) * 4, col = 40 + (bay % 5) * 11;
      for (int leg = 0; leg < 4; ++leg) {
        double force[12] = {0, 0, 0, -20000, -1, -1};
        ok = ok && ModelAPI_AddAttribute(2, n * (row + leg / 2 * 4) + col + leg % 2 * 11, 6, 0,
                                         1 + cells * cells + bay, force, nullptr, 0, &id) == 0;
      }
    }
    return ok;
  }
};

// Plates per side of the warehouse's automatic mesh (refined for the leg
// footprints), rounded up to whole load cells: both roads build a model
// of the same size.
int WarehousePlatesPerSide(int cells)
{
  const int n = int(std::ceil(50.0 / Warehouse(cells)->GetMeshSize()));
  return (n + cells - 1) / cells * cells;
}

void TimeExportsBuilds(benchmark::State& state, bool again)
{
  const int cells = static_cast<int>(state.range(0));
  const TDirectSlab slab{cells, WarehousePlatesPerSide(cells)};
  if (again && !slab.Build())
    state.SkipWithError("the exports refused the model");
  for (auto _ : state)
    if (!slab.Build())
      state.SkipWithError("the exports refused the model");
  int cases = 0;
  ModelAPI_NumLoadCase(&cases);
  Report(state, cases);
  ModelAPI_Close();
}

void ExportsBuild(benchmark::State& state)
{
  TimeExportsBuilds(state, false);
}

void ExportsRebuild(benchmark::State& state)
{
  TimeExportsBuilds(state, true);
}

// In the slices of cases the slab solves it in when one result file cannot
// hold them all: the same solver work.
void ExportsSolve(benchmark::State& state)
{
  const int cells = static_cast<int>(state.range(0));
  const TDirectSlab slab{cells, WarehousePlatesPerSide(cells)};
  const std::string path = GetSlabTempFolder() + "Direct";
  std::vector<int> slices;
  for (auto _ : state) {
    state.PauseTiming();
    const bool built = slab.Build();
    int cases = 0, nodes = 0, plates = 0;
    ModelAPI_NumLoadCase(&cases), ModelAPI_NumElement(0, &nodes), ModelAPI_NumElement(2, &plates);
    slices = PlanResultSlices(cases, nodes, plates);
    state.ResumeTiming();
    bool solved = built;
    for (size_t s = 0, first = 0; solved && s < slices.size(); first += size_t(slices[s++])) {
      const std::string file = path + std::to_string(s) + ".lsr";
      std::filesystem::remove(file);
      solved = ModelAPI_SetResultCases(slices.size() > 1 ? int(first) : 0,
                                       slices.size() > 1 ? slices[s] : 0) == 0 &&
               ModelAPI_SetProblem(0, 0xffff) == 0 && ModelAPI_SolveProblem(file.c_str()) == 0;
    }
    if (!solved) {
      state.SkipWithError("the solver did not solve the model");
      break;
    }
  }
  int cases = 0;
  ModelAPI_NumLoadCase(&cases);
  Report(state, cases);
  std::error_code error;
  double bytes = 0;
  for (size_t s = 0; s < slices.size(); ++s) {
    const std::string file = path + std::to_string(s) + ".lsr";
    bytes += double(std::filesystem::file_size(file, error));
    std::filesystem::remove(file, error);
  }
  state.counters["files"] = double(slices.size());
  state.counters["file_MiB"] = bytes / 1048576.0;
  ModelAPI_Close();
}

// The post-processing of the solved warehouse, each step once from empty
// caches, in seconds as counters beside the solve's: the settlement
// cache, the moment set, the principal and the section stresses; with the
// "Lunetta" dome (argument 1) the pier envelopes of the pier pass.
void WarehousePostProcessing(benchmark::State& state)
{
  const bool lunetta = state.range(1) != 0;
  auto model = Warehouse(static_cast<int>(state.range(0)));
  if (lunetta) {
    const TDomeCatalogue& domes = GetDomeCatalogue();
    for (size_t i = 0; i < domes.size(); ++i)
      if (domes[i]->Name == "Lunetta")
        model->Area.DomeIndex = int(i);
    model->Area.RecalcDomeCentres();
  }
  RegisterResultComponents();
  RegisterSlabResultComponents();
  auto seconds = [](auto&& step) {
    const auto start = std::chrono::steady_clock::now();
    const bool ok = step();
    return ok ? std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() : -1.0;
  };
  for (auto _ : state) {
    if (!model->BuildSolverModel(lunetta ? 1 : 0)) {
      state.SkipWithError(model->Analysis.LastMessage.c_str());
      break;
    }
    state.counters["solve_s"] = seconds([&] { return model->Solve() != 0; });
    if (state.counters["solve_s"] < 0) {
      state.SkipWithError(model->Analysis.LastMessage.c_str());
      break;
    }
    state.counters["files"] = double(model->ResultFiles.size());
    TOrvnSlabResults& results = GetSlabResults();
    results.Bind(model.get());
    if (lunetta) {
      state.counters["envelopes_s"] = seconds([&] {
        TOrvnPierResults a, b;
        return BuildEnvelopes(*model, *model->Analysis.ModelFem, a, b) != 0;
      });
      continue;
    }
    ClearSlabResultCaches();
    state.counters["dz_s"] = seconds([&] { return results.EnsureDZ() != 0; });
    ClearSlabResultCaches();
    state.counters["moments_s"] = seconds([&] { return results.EnsureMoments() != 0; });
    state.counters["principal_s"] = seconds([&] { return results.EnsurePrincipalStresses() != 0; });
    state.counters["section_s"] = seconds([&] { return results.EnsureSectionStresses() != 0; });
  }
  int cases = 0;
  ModelAPI_NumLoadCase(&cases);
  Report(state, cases);
  ClearSlabResultCaches();
}

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start)
{
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds from each stage's start to the next one's.
struct TStageClock : IOrvnProgress {
  bool Advance(EOrvnStage stage, int, int) override
  {
    if (stage != current) {
      Close();
      current = stage;
      start = Clock::now();
    }
    return true;
  }
  void Close()
  {
    if (current != EOrvnStage::Report)
      seconds[current] += Since(start);
    current = EOrvnStage::Report;
  }
  EOrvnStage current = EOrvnStage::Report;
  Clock::time_point start;
  std::map<EOrvnStage, double> seconds;
};

// A picture of the result map: the range over every plate, then the values
// of every plate, as the window reads them for its colours.
std::pair<double, double> Picture(TOrvnModel& model, int component)
{
  TOrvnSlabResults& results = GetSlabResults();
  results.Bind(&model);
  double max = -1e300, min = 1e300, values[kSlabPointsPerPlate];
  for (const TPlate* plate : model.Analysis.ModelFem->GetPlates())
    results.WidenRange(component, plate->GetNumber(), max, min);
  for (const TPlate* plate : model.Analysis.ModelFem->GetPlates())
    results.GetPointValues(component, plate->GetNumber(), values);
  benchmark::DoNotOptimize(values[0]);
  return {max, min};
}

// What the user of the calculator waits for on a 50 × 50 m warehouse slab
// (EC2, automatic mesh as above) with 120 load cases: dead load,
// live load on 10 × 10 cells, two racks of 2 × 4 bays and three wheel
// groups. In the dialog's order: Solve & Verify (its stages as the
// progress tells them), the result map's first picture, every further
// picture and the report. Beside them, in the same run and on the same
// model, the solver's exports alone: the four build steps and the solve
// into a result file. Seconds as counters; peak resident memory.
void SlabUserWait(benchmark::State& state)
{
  // Two racks of 2 × 4 bays and three wheel groups: 120 cases.
  auto model = Warehouse(10, 4);
  for (double x : {-15.0, 0.0, 15.0}) {
    auto wheels = std::make_unique<TOrvnConcentrated>();
    wheels->OriginX = x, wheels->OriginY = 0;
    wheels->WheelRows = 2, wheels->WheelCols = 2;
    wheels->WheelLoad = 30000;
    model->Loads[TOrvnModel::kWheelList].push_back(std::move(wheels));
  }
  RegisterResultComponents();
  RegisterSlabResultComponents();
  TOrvnPierCheck piers;
  TOrvnResultProcessor processor(GetSlabResults(), piers, *model);
  model->Analysis.Processor = &processor;
  TAppUnitTables units;
  TPressureUnitPair pressure;
  PixelPictures pictures;
  const std::string path = std::string(MIRANDEL_SOURCE_DIR) + "/resources/RTFOrvn/" + kOrvnTemplateEC2;
  for (auto _ : state) {
    TStageClock stages;
    model->Analysis.Progress = &stages;
    Clock::time_point start = Clock::now();
    const TOrvnAnswer answer = model->SolveAndVerify();
    stages.Close();
    model->Analysis.Progress = nullptr;
    if (!answer.Ok) {
      state.SkipWithError(answer.Message.c_str());
      break;
    }
    const double solveVerify = Since(start);
    state.counters["solve_verify_s"] = solveVerify;
    state.counters["model_s"] = stages.seconds[EOrvnStage::Model];
    state.counters["solve_s"] = stages.seconds[EOrvnStage::Solve];
    state.counters["results_s"] = stages.seconds[EOrvnStage::Results];

    // The window shows the concrete stress of the standard first.
    start = Clock::now();
    Picture(*model, kSlabSectionStress);
    const double first = Since(start);
    state.counters["first_picture_s"] = first;
    start = Clock::now();
    for (int component : {kSlabDZ, kSlabGroundStress, kSlabMoment11, kSlabMoment22, kSlabPrincipalStress,
                          kSlabReinforcementStress, kSlabSectionStress}) {
      // The extremes, to compare the results of one build with another's.
      const auto [max, min] = Picture(*model, component);
      state.counters["max" + std::to_string(component)] = max;
      state.counters["min" + std::to_string(component)] = min;
    }
    state.counters["further_picture_s"] = Since(start) / 7;

    start = Clock::now();
    SetUnitSystem(kStandardEC2, units, pressure);
    SetAppUnitTables(&units);
    {
      TOrvnSlabReportResults results(*model);
      CCalcMachine_RichEditReport report;
      auto dictionary = std::make_unique<COrvnDictionary>(model.get(), &pressure);
      dictionary->SetResults(&results);
      report.Attach(&pictures, std::move(dictionary));
      if (!report.FillTemplate(path))
        state.SkipWithError("the template did not fill");
    }
    const double build = Since(start);
    state.counters["report_s"] = build;
    state.counters["wait_s"] = solveVerify + first + build;

    model->ClearAnalysis();
    // The same model through the exports alone: the four build steps and
    // the solve into one result file per slice, as the slab solves it.
    start = Clock::now();
    int plates = 0;
    if (ModelAPI_Init() != 0 || !model->BuildMesh(0, plates) || !model->BuildPlateProperty(plates) ||
        !model->SetLoadCaseCount() || !model->BuildLoads(plates)) {
      state.SkipWithError("the exports refused the model");
      break;
    }
    state.counters["exports_build_s"] = Since(start);
    int cases = 0, nodes = 0;
    ModelAPI_NumLoadCase(&cases), ModelAPI_NumElement(0, &nodes);
    const std::vector<int> slices = PlanResultSlices(cases, nodes, plates);
    start = Clock::now();
    const std::string file = GetSlabTempFolder() + "Exports";
    for (size_t s = 0, begin = 0; s < slices.size(); begin += size_t(slices[s++])) {
      const std::string name = file + std::to_string(s) + ".lsr";
      if (ModelAPI_SetResultCases(slices.size() > 1 ? int(begin) : 0, slices.size() > 1 ? slices[s] : 0) !=
              0 ||
          ModelAPI_SetProblem(0, 0xffff) != 0 || ModelAPI_SolveProblem(name.c_str()) != 0)
        state.SkipWithError("the exports did not solve the model");
      std::error_code ignored;
      std::filesystem::remove(name, ignored);
    }
    state.counters["exports_solve_s"] = Since(start);
    state.counters["cases"] = cases;
    ModelAPI_Close();
  }
  rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MiB"] = usage.ru_maxrss / 1024.0;
  model->Analysis.Processor = nullptr;
  GetSlabResults().Bind(nullptr);
}

// Grids of 10 × 10 (121 cases, the warehouse), 8 × 8 (85 cases, the most
// whose results fit in one file on this mesh) and 5 × 5 (46 cases).
BENCHMARK(SlabBuildSolverModel)->Arg(10)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SlabRebuildSolverModel)->Arg(10)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SlabBuildSteps)->Arg(10)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ExportsBuild)->Arg(10)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ExportsRebuild)->Arg(10)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SlabSolve)->Arg(10)->Arg(8)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ExportsSolve)->Arg(10)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(SlabUserWait)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(WarehousePostProcessing)
    ->Args({10, 0})
    ->Args({10, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
