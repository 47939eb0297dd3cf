// The slab's analysis against the solver alone. A 50 × 50 m slab (EC2,
// t 0.05, automatic mesh; the plate count is a counter) under dead load
// 5 kPa, live load 10 kPa on a 10 × 10 grid and two racks of 2 × 5 bays:
// 121 cases. Timed: `BuildSolverModel`, `Solve`, and the same model built
// straight through the exports and solved. The load-cell grid is an
// argument. Peak resident memory of the process is reported as a counter:
// run one benchmark per process to read it for that one, and to time a
// first build (a case run after others reuses the memory they left
// behind).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/slab/EC2SlabScene.h"
#include "bench/slab/RackRows.h"
#include "femodel/ModelFem.h"
#include "femodel/Plate.h"
#include "filters/FilterTarq.h"
#include "platform/core/MessageSink.h"
#include "slab/Load.h"
#include "results/ResultComponents.h"
#include "results/ResultTables.h"
#include "slab/PierVerification.h"
#include "slab/ProjectFile.h"
#include "slab/Model.h"
#include "slab/Results.h"
#include "slab/SlabCatalogues.h"
#include "slab/SolveMemory.h"
#include "slab/TempFolder.h"
#include "slab/testing/ResultFilesRoad.h"
#include "slab/testing/SolveSettings.h"
#include "solver/core/TarqSolver.h"
#include "tests/support/Affinity.h"
#include "tests/support/PeakSampler.h"

namespace {

double PeakResidentMiB()
{
  rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// Messages go nowhere, as under a test.
Platform::RecordingMessageSink g_messages;

// An EC2 slab of side × side m with the standard's defaults and materials.
std::unique_ptr<TOrvnModel> EC2Slab(double side)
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
  model->Area.SetSize(side, side);
  return model;
}

std::unique_ptr<TOrvnModel> Warehouse(int cells, int bayCols = 5)
{
  auto model = EC2Slab(50);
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

// Every plate force of the concentrated loads, as the slab gives them.
struct TForceRecorder : IOrvnPlateLoadTarget {
  struct SForce {
    int plate, loadCase;
    double values[12];
  };
  int plates = 0;
  double thickness = 0, top = 0;
  std::vector<SForce> forces;
  int GetPlateCount() override { return plates; }
  double GetPlateThickness() override { return thickness; }
  double GetTopSlabThickness() override { return top; }
  void AddPlateForce(int plate, int loadCase, const double (&values)[12]) override
  {
    SForce force{plate, loadCase, {}};
    std::copy(std::begin(values), std::end(values), force.values);
    forces.push_back(force);
  }
};

// The slab's mesh, properties, supports and loads through the exports
// alone, as a program that knew the slab's numbering would give them: the
// plates, ties and loads BuildSolverModel makes, worked out before the
// timing. With `refined` false the mesh is the plain one, without the
// refinement around the loads' footprints (and the loads on its plates).
struct TDirectSlab {
  explicit TDirectSlab(TOrvnModel& model, bool refined = true)
  {
    model.RebuildSection(false);
    TOrvnGrid::SetElementSize(model.GetMeshSize());
    if (refined)
      model.SetMeshFootprints(false);
    else
      model.Area.Grid.SetFootprints({});
    const T2DRect rect = model.Area.GetRect();
    if (const SOrvnMesh* built = model.Area.Grid.BuildMesh(rect))
      mesh = *built;
    const int plates = int(mesh.Plates.size());
    winkler = model.Area.GetEffectiveWinkler();
    thickness = model.Section->PlateThickness;
    modulus = model.GetStandard()->GetConcrete()->Ecm;
    dead = model.DeadLoad;
    live = model.LiveLoad;
    cases = 1;
    cell.assign(size_t(plates), -1);
    if (live != 0) {
      std::vector<unsigned> inCell;
      const TOrvnGrid& grid = model.Area.Grid;
      for (int j = 0; j < grid.Rows; ++j)
        for (int k = 0; k < grid.Cols; ++k) {
          grid.GetCellPlates(rect, j, k, inCell);
          for (unsigned p : inCell)
            cell[p] = grid.Cols * j + 1 + k;
        }
      cases += grid.Cols * grid.Rows;
    }
    TForceRecorder recorder;
    recorder.plates = plates;
    recorder.thickness = model.Section->PlateThickness;
    recorder.top = model.Section->TopThickness;
    for (auto& list : model.Loads)
      for (auto& load : list) {
        cases += load->AssignLoadCases(cases);
        load->ApplyToSolver(model.Area, recorder);
      }
    forces = std::move(recorder.forces);
  }

  bool Build() const
  {
    // The library traces through the program's message sink.
    Platform::SetMessageSink(&g_messages);
    const int nodes = int(mesh.Nodes.size()), plates = int(mesh.Plates.size());
    bool ok = plates > 0 && ModelAPI_Init() == 0 && ModelAPI_SetNumElement(0, nodes) == 0;
    double values[12] = {};
    bool restraint[12] = {true, true, false, false, false, true};
    int id = 0;
    for (int node = 0; node < nodes; ++node) {
      double xyz[3] = {mesh.Nodes[size_t(node)].x, mesh.Nodes[size_t(node)].y, 0};
      ok = ok && ModelAPI_SetNodeCoord(node, xyz) == 0 &&
           ModelAPI_AddAttribute(0, node, 0, 0, 0, values, restraint, 0, &id) == 0;
    }
    ok = ok && ModelAPI_SetNumElement(2, plates) == 0;
    int index = 0;
    double section[20] = {thickness, thickness}, material[128] = {modulus, 0.2, 0.0024};
    ok = ok && ModelAPI_AddProperty(2, &id, &index) == 0 &&
         ModelAPI_SetPlateProperty(index, section, material) == 0;
    ok = ok && ModelAPI_SetNumLoadCase(cases) == 0;
    double soil[12] = {winkler};
    double deadLoad[12] = {1.0, -dead, 0}, liveLoad[12] = {1.0, -live, 0};
    for (int plate = 0; plate < plates; ++plate) {
      int corners[4];
      std::copy(mesh.Plates[size_t(plate)].begin(), mesh.Plates[size_t(plate)].end(), corners);
      ok = ok && ModelAPI_SetElemConnection(2, plate, 4, corners) == 0 &&
           ModelAPI_SetElementProperty(2, plate, index) == 0 &&
           ModelAPI_AddAttribute(2, plate, 3, 0, 0, soil, restraint, 0, &id) == 0 &&
           ModelAPI_AddAttribute(2, plate, 5, 0, 0, deadLoad, nullptr, 0, &id) == 0 &&
           (cell[size_t(plate)] < 0 ||
            ModelAPI_AddAttribute(2, plate, 5, 0, cell[size_t(plate)], liveLoad, nullptr, 0, &id) == 0);
    }
    for (const SOrvnMesh::STie& tie : mesh.Ties)
      ok = ok && ModelAPI_AddTie(tie.Node, tie.First, tie.Second, nullptr) == 0;
    for (const TForceRecorder::SForce& force : forces) {
      double copy[12];
      std::copy(std::begin(force.values), std::end(force.values), copy);
      ok = ok && ModelAPI_AddAttribute(2, force.plate, 6, 0, force.loadCase, copy, nullptr, 0, &id) == 0;
    }
    return ok;
  }

  SOrvnMesh mesh;
  std::vector<int> cell;
  std::vector<TForceRecorder::SForce> forces;
  double winkler = 0, thickness = 0, modulus = 0, dead = 0, live = 0;
  int cases = 0;
};

void TimeExportsBuilds(benchmark::State& state, bool again)
{
  auto model = Warehouse(static_cast<int>(state.range(0)));
  const TDirectSlab slab(*model);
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

// The result files' names and slices as the slab plans them.
struct TResultFiles {
  TResultFiles(const std::string& base, int cases, int nodes, int plates)
  {
    counts = PlanResultSlices(cases, nodes, plates);
    for (size_t s = 0; s < counts.size(); ++s)
      names.push_back(base + std::to_string(s) + ".lsr");
    for (const std::string& name : names)
      paths.push_back(name.c_str());
  }
  double Bytes() const
  {
    std::error_code error;
    double bytes = 0;
    for (const std::string& name : names)
      bytes += double(std::filesystem::file_size(name, error));
    return bytes;
  }
  void Remove() const
  {
    std::error_code error;
    for (const std::string& name : names)
      std::filesystem::remove(name, error);
  }
  std::vector<std::string> names;
  std::vector<const char*> paths;
  std::vector<int> counts;
};

// In the files of cases the slab writes when one result file cannot hold
// them all: the same solver work.
void ExportsSolve(benchmark::State& state)
{
  auto model = Warehouse(static_cast<int>(state.range(0)));
  const TDirectSlab slab(*model);
  const std::string path = GetSlabTempFolder() + "Direct";
  double bytes = 0, files = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const bool built = slab.Build();
    int cases = 0, nodes = 0, plates = 0;
    ModelAPI_NumLoadCase(&cases), ModelAPI_NumElement(0, &nodes), ModelAPI_NumElement(2, &plates);
    const TResultFiles results(path, cases, nodes, plates);
    state.ResumeTiming();
    if (!built || ModelAPI_SetProblem(0, 0xffff) != 0 ||
        ModelAPI_SolveProblemInFiles(int(results.paths.size()), results.paths.data(),
                                     results.counts.data()) != 0) {
      state.SkipWithError("the solver did not solve the model");
      break;
    }
    state.PauseTiming();
    bytes = results.Bytes();
    files = double(results.names.size());
    results.Remove();
    state.ResumeTiming();
  }
  int cases = 0;
  ModelAPI_NumLoadCase(&cases);
  Report(state, cases);
  state.counters["files"] = files;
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

// Bytes the process has asked of read() or write() and their kin so far
// (rchar, wchar).
double IoBytes(const char* which)
{
  std::ifstream io("/proc/self/io");
  std::string key;
  double value = 0;
  while (io >> key >> value)
    if (key == which)
      return value;
  return -1;
}

// A "Vm...:" line of /proc/self/status, in bytes.
double StatusBytes(const char* field)
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0)
      return std::stod(line.substr(std::strlen(field))) * 1024;
  return -1;
}

double ReadBytes()
{
  return IoBytes("rchar:");
}

// The process's minor page faults so far (memory the kernel had to hand
// out or map).
double MinorFaults()
{
  rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_minflt);
}

// Seconds, bytes read and page faults from each stage's start to the next
// one's; how the progress was told: the longest wait between two calls
// (what a window waits for its next look at Cancel), and the most calls in
// a second.
struct TStageClock : IOrvnProgress {
  bool Advance(EOrvnStage stage, int done, int) override
  {
    const Clock::time_point now = Clock::now();
    Gap(now, int(stage), done);
    lastCall = now;
    ++calls;
    if (now - secondStart >= std::chrono::seconds(1)) {
      secondStart = now;
      inSecond = 0;
    }
    mostInASecond = std::max(mostInASecond, ++inSecond);
    // MIRANDEL_BENCH_CANCEL_AT=seconds: Cancel at the first call that many
    // seconds into the solve stage.
    static const char* const cancelAt = std::getenv("MIRANDEL_BENCH_CANCEL_AT");
    if (cancelAt != nullptr && stage == EOrvnStage::Solve && current == EOrvnStage::Solve && !cancelled &&
        std::chrono::duration<double>(now - start).count() >= std::atof(cancelAt)) {
      cancelled = true;
      cancelledAt = now;
      return false;
    }
    if (stage != current) {
      Close();
      current = stage;
      start = Clock::now();
      startRead = ReadBytes();
      startFaults = MinorFaults();
    }
    return true;
  }
  void Close()
  {
    if (current != EOrvnStage::Report) {
      seconds[current] += Since(start);
      readBytes[current] += ReadBytes() - startRead;
      faults[current] += MinorFaults() - startFaults;
    }
    current = EOrvnStage::Report;
  }
  // The waits are counted from `Begin` to `End`, around the work.
  void Begin()
  {
    begun = lastCall = Clock::now();
    lastCpu = CpuSeconds();
    timing = true;
  }
  void End() { Gap(Clock::now(), -1, -1); }
  // The process's CPU time: on a core of its own with nothing else to
  // run, the wall time between two calls.
  static double CpuSeconds()
  {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
  }
  void Gap(Clock::time_point now, int stage, int done)
  {
    const double cpu = CpuSeconds(), cpuGap = cpu - lastCpu;
    lastCpu = cpu;
    if (timing)
      longestCpuGap = std::max(longestCpuGap, cpuGap);
    // MIRANDEL_BENCH_GAPS=seconds lists each longer wait, where it ended.
    static const char* const list = std::getenv("MIRANDEL_BENCH_GAPS");
    if (timing && list != nullptr && std::chrono::duration<double>(now - lastCall).count() > std::atof(list))
      std::fprintf(stderr, "wait of %.3f s (%.3f s of CPU) ending at stage %d, step %d, %.3f s in\n",
                   std::chrono::duration<double>(now - lastCall).count(), cpuGap, stage, done,
                   std::chrono::duration<double>(now - begun).count());
    if (timing && std::chrono::duration<double>(now - lastCall).count() > longestGap) {
      longestGap = std::chrono::duration<double>(now - lastCall).count();
      // Where it ended: the stage, and the step told after it.
      gapStage = stage;
      gapDone = done;
    }
  }
  bool timing = false, cancelled = false;
  Clock::time_point cancelledAt;
  EOrvnStage current = EOrvnStage::Report;
  Clock::time_point start, lastCall, secondStart, begun;
  double longestGap = 0, longestCpuGap = 0, lastCpu = 0;
  int gapStage = -1, gapDone = -1;
  long calls = 0, inSecond = 0, mostInASecond = 0;
  double startRead = 0, startFaults = 0;
  std::map<EOrvnStage, double> seconds;
  std::map<EOrvnStage, double> readBytes;
  std::map<EOrvnStage, double> faults;
};

// The solver announces each factorisation of a system in its trace.
struct TFactorisationCounter : Platform::TraceSink {
  void Trace(const std::string& text) override
  {
    for (size_t at = text.find(kMark); at != std::string::npos; at = text.find(kMark, at + 1))
      ++count;
  }
  static constexpr const char* kMark = "Soluzione in corso";
  int count = 0;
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

// The warehouse of the user's wait: two racks of 2 × 4 bays on their
// default base plates and three wheel groups, 120 cases.
std::unique_ptr<TOrvnModel> WaitingWarehouse()
{
  auto model = Warehouse(10, 4);
  for (double x : {-15.0, 0.0, 15.0}) {
    auto wheels = std::make_unique<TOrvnConcentrated>();
    wheels->OriginX = x, wheels->OriginY = 0;
    wheels->WheelRows = 2, wheels->WheelCols = 2;
    wheels->WheelLoad = 30000;
    model->Loads[TOrvnModel::kWheelList].push_back(std::move(wheels));
  }
  return model;
}

using TCounters = std::map<std::string, double>;
// The line a child's measure says why it stopped on.
constexpr const char* kWhy = "why: ";

// The bytes of results the program must write for what it reads back:
// every case's node displacements (6 doubles a node) and its plates'
// stress records (a Shell4 record of 4 points of 8 values behind its
// 36-byte header, and the record's offset word), which the maps, the
// envelopes and the report read. The strains and reactions the result
// files also hold are read by none of them.
double NeededResultBytes(int cases, int nodes, int plates)
{
  return double(cases) * (6.0 * 8 * nodes + (36.0 + 4 * 8 * 8 + 4) * plates);
}

// What an export's answer means, for a benchmark that says why it stopped.
std::string Answer(const char* call, int code)
{
  char text[256] = "";
  ModelAPI_ErrorString(code, text, int(sizeof text));
  return std::string(call) + " answered " + std::to_string(code) +
         (text[0] ? std::string(" (") + text + ")" : "");
}

// CHOLMOD alone on the system the slab solved, in a program of its own
// (it needs the engine) and called as the solver calls it: its
// factorisation once and the solve of every case, with their page faults
// and its peak memory; then a plain write of `writeBytes`. The program
// reads the solver model as the slab saved it, node ties and all. Empty
// when it measured, else why not.
std::string TimeYardstick(double writeBytes, TCounters& counters)
{
  const std::string folder = GetSlabTempFolder();
  const std::string model = folder + "Yardstick.txt";
  if (const int code = ModelAPI_Save(model.c_str(), 0); code != 0)
    return "the solved model was not saved for the yardstick: " + Answer("ModelAPI_Save", code);
  int ties = 0;
  ModelAPI_NumTie(&ties);
  counters["ties"] = ties;
  // What the program says when it cannot measure comes on its stderr.
  const std::string command = std::string("'") + SLAB_YARDSTICK + "' '" + model + "' " +
                              std::to_string((long long)writeBytes) + " '" + folder + "' 2>&1";
  std::string output;
  int status = -1;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      output.append(buffer, n);
    status = pclose(pipe);
  }
  std::filesystem::remove(model);
  while (!output.empty() && (output.back() == '\n' || output.back() == ' '))
    output.pop_back();
  // Its measures on its last line, after whatever a library said.
  const size_t last = output.rfind('\n');
  const std::string measures = last == std::string::npos ? output : output.substr(last + 1);
  double factor = -1, solve = -1, write = -1, peak = -1, cases = 0, equations = 0, minor = 0, major = 0,
         read = -1;
  if (status != 0 || std::sscanf(measures.c_str(), "%lf %lf %lf %lf %lf %lf %lf %lf %lf", &factor, &solve,
                                 &write, &peak, &cases, &equations, &minor, &major, &read) != 9) {
    if (status == -1)
      return "the yardstick " + std::string(SLAB_YARDSTICK) + " could not be started";
    if (!output.empty())
      return "the yardstick did not measure: " + output;
    if (WIFSIGNALED(status))
      return "the yardstick was ended by signal " + std::to_string(WTERMSIG(status));
    return "the yardstick answered " + std::to_string(WEXITSTATUS(status)) + " and printed nothing";
  }
  // The same system or no yardstick.
  if (read != ties)
    return "the yardstick read " + std::to_string(int(read)) + " node ties where the slab's model holds " +
           std::to_string(ties);
  counters["cholmod_s"] = factor + solve;
  counters["cholmod_factor_s"] = factor;
  counters["cholmod_solve_s"] = solve;
  counters["cholmod_minor_faults"] = minor;
  counters["cholmod_major_faults"] = major;
  counters["needed_write_s"] = write;
  counters["cholmod_and_needed_write_s"] = factor + solve + write;
  counters["cholmod_peak_MB"] = peak / 1e6;
  counters["equations"] = equations;
  return {};
}

// What the user of the calculator waits for on the warehouse, with the
// mesh of the project (0: automatic), in the dialog's order: Solve &
// Verify (its stages as the progress tells them), the result map's first
// picture, every further picture and the report; what Solve & Verify read
// and wrote, its factorisations and the peak memory; then, with
// `yardstick`, CHOLMOD alone on the same system. `why` says what stopped
// it.
TCounters MeasureWait(double mesh, bool yardstick, std::string& why)
{
  TCounters counters;
  auto model = WaitingWarehouse();
  model->SetMeshSize(mesh > 0 ? 0 : 1, mesh);
  RegisterResultComponents();
  RegisterSlabResultComponents();
  TOrvnPierCheck piers;
  TOrvnResultProcessor processor(GetSlabResults(), piers, *model);
  model->Analysis.Processor = &processor;
  TAppUnitTables units;
  TPressureUnitPair pressure;
  PixelPictures pictures;
  const std::string path = std::string(MIRANDEL_SOURCE_DIR) + "/resources/RTFOrvn/" + kOrvnTemplateEC2;

  TStageClock stages;
  TFactorisationCounter factorisations;
  Platform::TraceSink* trace = Platform::SetTraceSink(&factorisations);
  model->Analysis.Progress = &stages;
  // Each measure starts with the disk's earlier writes done (the last
  // measure's 3 GB of results would otherwise be written back during it).
  sync();
  Clock::time_point start = Clock::now();
  const TOrvnAnswer answer = model->SolveAndVerify();
  stages.Close();
  model->Analysis.Progress = nullptr;
  Platform::SetTraceSink(trace);
  if (!answer.Ok) {
    why = "Solve & Verify refused the warehouse: " + answer.Message;
    counters["failed"] = 1;
    return counters;
  }
  const double solveVerify = Since(start);
  counters["solve_verify_s"] = solveVerify;
  counters["model_s"] = stages.seconds[EOrvnStage::Model];
  counters["solve_s"] = stages.seconds[EOrvnStage::Solve];
  counters["results_s"] = stages.seconds[EOrvnStage::Results];
  counters["factorisations"] = factorisations.count;
  counters["results_read_bytes"] = stages.readBytes[EOrvnStage::Results];
  counters["model_minor_faults"] = stages.faults[EOrvnStage::Model];
  counters["solve_minor_faults"] = stages.faults[EOrvnStage::Solve];
  counters["results_minor_faults"] = stages.faults[EOrvnStage::Results];
  double fileBytes = 0;
  for (const std::string& file : model->ResultFiles)
    fileBytes += double(std::filesystem::file_size(file));
  counters["result_file_bytes"] = fileBytes;
  counters["files"] = double(model->ResultFiles.size());
  int cases = 0, plates = 0, nodes = 0;
  ModelAPI_NumLoadCase(&cases), ModelAPI_NumElement(2, &plates), ModelAPI_NumElement(0, &nodes);
  counters["cases"] = cases;
  counters["plates"] = plates;
  counters["mesh_m"] = TOrvnGrid::GetElementSize();
  const double needed = NeededResultBytes(cases, nodes, plates);
  counters["needed_result_bytes"] = needed;

  // The window shows the concrete stress of the standard first.
  start = Clock::now();
  Picture(*model, kSlabSectionStress);
  const double first = Since(start);
  counters["first_picture_s"] = first;
  start = Clock::now();
  for (int component : {kSlabDZ, kSlabGroundStress, kSlabMoment11, kSlabMoment22, kSlabPrincipalStress,
                        kSlabReinforcementStress, kSlabSectionStress}) {
    // The extremes, to compare the results of one build with another's.
    const auto [max, min] = Picture(*model, component);
    counters["max" + std::to_string(component)] = max;
    counters["min" + std::to_string(component)] = min;
  }
  counters["further_picture_s"] = Since(start) / 7;

  start = Clock::now();
  SetUnitSystem(kStandardEC2, units, pressure);
  SetAppUnitTables(&units);
  {
    TOrvnSlabReportResults results(*model);
    CCalcMachine_RichEditReport report;
    auto dictionary = std::make_unique<COrvnDictionary>(model.get(), &pressure);
    dictionary->SetResults(&results);
    report.Attach(&pictures, std::move(dictionary));
    if (!report.FillTemplate(path)) {
      why = "the report template " + path + " did not fill";
      counters["failed"] = 1;
    }
  }
  const double build = Since(start);
  counters["report_s"] = build;
  counters["wait_s"] = solveVerify + first + build;
  counters["peak_MB"] = PeakResidentMiB() * 1048576.0 / 1e6;
  if (yardstick && why.empty()) {
    sync();
    why = TimeYardstick(needed, counters);
    if (!why.empty())
      counters["failed"] = 1;
  }
  model->Analysis.Processor = nullptr;
  model->ClearAnalysis();
  GetSlabResults().Bind(nullptr);
  return counters;
}

// The warehouse of the user's wait on the plain mesh of `mesh` metres,
// without the refinement that follows the loads' footprints: its model
// built through the exports (TDirectSlab, plain) and solved into the result files
// the slab would plan. The program offers no such mesh with these loads,
// so the road ends at the solver: the solve's seconds, page faults and
// result bytes, and the peak memory. `why` says what stopped it.
TCounters MeasurePlainSolve(double mesh, std::string& why)
{
  TCounters counters;
  auto model = WaitingWarehouse();
  model->SetMeshSize(0, mesh);
  const TDirectSlab slab(*model, false);
  const std::string path = GetSlabTempFolder() + "Plain";
  if (!slab.Build()) {
    why = "the exports refused the plain mesh's model";
    counters["failed"] = 1;
    return counters;
  }
  int cases = 0, nodes = 0, plates = 0;
  ModelAPI_NumLoadCase(&cases), ModelAPI_NumElement(0, &nodes), ModelAPI_NumElement(2, &plates);
  const TResultFiles results(path, cases, nodes, plates);
  sync();
  const double faults = MinorFaults();
  const Clock::time_point start = Clock::now();
  int code = ModelAPI_SetProblem(0, 0xffff);
  if (code == 0)
    code =
        ModelAPI_SolveProblemInFiles(int(results.paths.size()), results.paths.data(), results.counts.data());
  if (code != 0) {
    why = "the plain mesh was not solved: " + Answer("ModelAPI_SolveProblemInFiles", code);
    counters["failed"] = 1;
    return counters;
  }
  counters["solve_s"] = Since(start);
  counters["solve_minor_faults"] = MinorFaults() - faults;
  counters["result_file_bytes"] = results.Bytes();
  counters["plates"] = plates;
  counters["cases"] = cases;
  counters["mesh_m"] = mesh;
  counters["peak_MB"] = PeakResidentMiB() * 1048576.0 / 1e6;
  results.Remove();
  ModelAPI_Close();
  return counters;
}

// Runs a measure in a child process: a true first build, whose peak memory
// is its own, whatever ran before. A measure that stops says why in `why`,
// and so does a child that does not end well.
TCounters InChild(const std::function<TCounters(std::string&)>& measure, std::string& why)
{
  why.clear();
  int pipes[2];
  if (pipe(pipes) != 0) {
    why = std::string("no pipe to a child: ") + std::strerror(errno);
    return {{"failed", 1}};
  }
  const pid_t child = fork();
  if (child == 0) {
    close(pipes[0]);
    std::ostringstream out;
    out.precision(17);
    std::string failure;
    for (const auto& [name, value] : measure(failure))
      out << name << ' ' << value << '\n';
    // The reason last, on a line of its own.
    std::replace(failure.begin(), failure.end(), '\n', ' ');
    if (!failure.empty())
      out << kWhy << failure << '\n';
    const std::string text = out.str();
    for (size_t done = 0; done < text.size();) {
      const ssize_t n = write(pipes[1], text.data() + done, text.size() - done);
      if (n <= 0)
        break;
      done += size_t(n);
    }
    _exit(0);
  }
  close(pipes[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(pipes[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, size_t(n));
  close(pipes[0]);
  int status = 0;
  if (child < 0) {
    why = std::string("no child process: ") + std::strerror(errno);
    return {{"failed", 1}};
  }
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    why = WIFSIGNALED(status)
              ? "the measuring process was ended by signal " + std::to_string(WTERMSIG(status))
              : "the measuring process answered " + std::to_string(WEXITSTATUS(status));
    return {{"failed", 1}};
  }
  TCounters counters;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(kWhy, 0) == 0) {
      why = line.substr(std::strlen(kWhy));
      continue;
    }
    std::istringstream fields(line);
    std::string name;
    double value;
    if (fields >> name >> value)
      counters[name] = value;
  }
  if (counters.count("failed") && why.empty())
    why = "the measure failed and did not say why";
  return counters;
}

// What the user of the calculator waits for on a 50 × 50 m warehouse slab
// (EC2, dead load, live load on 10 × 10 cells, two racks of 2 × 4 bays and
// three wheel groups: 120 cases), each measure a first build in a process
// of its own: the automatic mesh; beside it CHOLMOD alone on the same
// system, called as the solver calls it, with a plain write of the result
// bytes the program must write (NeededResultBytes): the yardstick
// cholmod_and_needed_write_s, a disk-bound one, against which
// wait_to_cholmod_and_needed_write is read (its write's share of it is
// needed_write_share); and the same warehouse's solve on the plain 0.25 m
// mesh without the loads' refinement (counters "plain_..."). Seconds,
// bytes, page faults and megabytes as counters. The engine's road alone:
// no progress window, the map's values read rather than painted, one-pixel
// pictures in the report. The window's own road, with its progress
// windows, the map painted and the report's real pictures, is
// SlabUserWaitThroughTheDialog (bench/mirandel_app).
void SlabUserWait(benchmark::State& state)
{
  for (auto _ : state) {
    std::string why, plainWhy;
    const TCounters automatic = InChild([](std::string& w) { return MeasureWait(0, true, w); }, why);
    const TCounters plain = InChild([](std::string& w) { return MeasurePlainSolve(0.25, w); }, plainWhy);
    if (why.empty() && !plainWhy.empty())
      why = "the plain mesh: " + plainWhy;
    if (!why.empty()) {
      state.SkipWithError(why.c_str());
      break;
    }
    for (const auto& [name, value] : automatic)
      state.counters[name] = value;
    for (const auto& [name, value] : plain)
      state.counters["plain_" + name] = value;
    const double yardstick = automatic.at("cholmod_and_needed_write_s");
    state.counters["wait_to_cholmod_and_needed_write"] = automatic.at("wait_s") / yardstick;
    state.counters["needed_write_share"] = automatic.at("needed_write_s") / yardstick;
    // The program's road writes no result file: nothing to read it against.
    if (automatic.at("result_file_bytes") > 0)
      state.counters["read_to_file_bytes"] =
          automatic.at("results_read_bytes") / automatic.at("result_file_bytes");
    state.counters["peak_to_cholmod"] = automatic.at("peak_MB") / automatic.at("cholmod_peak_MB");
    state.counters["plates_to_plain"] = automatic.at("plates") / plain.at("plates");
    state.counters["solve_to_plain"] = automatic.at("solve_s") / plain.at("solve_s");
    state.counters["peak_to_plain"] = automatic.at("peak_MB") / plain.at("peak_MB");
  }
}

// Warehouses of back-to-back single-row racks (20 kN legs on 0.2 m base
// plates, racks 1.1 m deep, bays 2.7 m, the two racks of a pair 0.3 m
// apart, aisles 3 m; EC2, top slab 0.05 m, automatic mesh, no live load):
// 0 and 1, 30 × 30 m with five pairs of 10-bay rows, aligned and each pair
// started 0.37 m further than the last; 2, 50 × 50 m with six pairs of
// 15-bay rows, staggered; 3, 4 and 5, 100 × 100 m with 12, 13 and two
// pairs of 30-bay rows, staggered.
struct SRackLayout {
  double side;
  int pairs, bays;
  double stagger;
};
const SRackLayout kRackLayouts[] = {{30, 5, 10, 0},      {30, 5, 10, 0.37},   {50, 6, 15, 0.37},
                                    {100, 12, 30, 0.37}, {100, 13, 30, 0.37}, {100, 2, 30, 0.37}};

std::unique_ptr<TOrvnModel> RackWarehouse(const SRackLayout& layout)
{
  auto model = EC2Slab(layout.side);
  model->DeadLoad = 5000;
  model->LiveLoad = 0;
  for (auto& rack : RackRows(layout.pairs, layout.bays, 2.7, layout.stagger))
    model->Loads[TOrvnModel::kRackList].push_back(std::move(rack));
  return model;
}

using TestSupport::TPeakSampler;

// A digest of the settlement and moment envelopes, in two halves a double
// holds exactly: two processes' envelopes compared bit for bit.
void EnvelopeDigest(TCounters& counters)
{
  std::uint64_t hash = 1469598103934665603ull;
  auto add = [&](const auto& values) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(values.data());
    for (size_t i = 0; i < values.size() * sizeof(values[0]); ++i)
      hash = (hash ^ bytes[i]) * 1099511628211ull;
  };
  const TOrvnSlabResults& results = GetSlabResults();
  add(results.GetDZ().Max);
  add(results.GetDZ().Min);
  for (const auto& envelope : results.GetMoments().Env)
    add(envelope);
  counters["envelope_digest_high"] = double(hash >> 32);
  counters["envelope_digest_low"] = double(hash & 0xffffffffull);
}

// Each layout in a process of its own: the plates of its automatic mesh
// against the plain plates of that size; with solve, the wait of Solve &
// Verify as the report page runs it (the envelopes included), its stages
// (the model, the solve with the envelopes formed as the cases are solved,
// the results), the peak memory (resident and in-memory files) and a
// digest of the envelopes; else the peak of the model's build alone; the
// load cases, the bytes the process wrote (wchar: in-memory files and
// result files included) and those it sent to the disk (write_bytes); with
// solve, the memory the program estimates before the build (what the
// process held before it, estimate_MB) against the peak.
// `files` takes the road of the result files. `why` says what stopped it.
TCounters MeasureRackLayout(const SRackLayout& layout, bool solve, std::string& why, bool files = false)
{
  TCounters counters;
  SetSlabSolveWritesResultFiles(files);
  auto model = RackWarehouse(layout);
  model->SetMeshSize(1, 0);
  RegisterResultComponents();
  RegisterSlabResultComponents();
  TOrvnPierCheck piers;
  TOrvnResultProcessor processor(GetSlabResults(), piers, *model);
  model->Analysis.Processor = &processor;
  const double size = model->GetMeshSize();
  counters["mesh_m"] = size;
  counters["plain_plates"] = model->Area.Grid.CountPlates(model->Area.GetRect(), size);
  sync();
  TStageClock stages;
  model->Analysis.Progress = &stages;
  const double written = IoBytes("wchar:"), disk = IoBytes("write_bytes:");
  const double before = TPeakSampler::ResidentBytes();
  const double addressBefore = StatusBytes("VmSize:");
  TPeakSampler sampler;
  const Clock::time_point start = Clock::now();
  stages.Begin();
  const TOrvnAnswer answer = solve ? model->SolveAndVerify() : TOrvnAnswer{};
  const bool ok = solve ? answer.Ok : model->BuildSolverModel(0) != 0;
  stages.End();
  counters[solve ? "wait_s" : "build_s"] = Since(start);
  sampler.Stop();
  stages.Close();
  model->Analysis.Progress = nullptr;
  counters["written_MB"] = (IoBytes("wchar:") - written) / 1e6;
  if (stages.cancelled) {
    // How long the analysis took to end once cancelled, and the threads
    // left afterwards.
    counters["cancel_answered_s"] = Since(stages.cancelledAt);
    counters["threads_after"] = double(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                                     std::filesystem::directory_iterator()));
    counters["cancelled"] = 1;
    return counters;
  }
  // The address space the solve took beyond what the process held, and how
  // the progress was told.
  counters["address_peak_MB"] = (StatusBytes("VmPeak:") - addressBefore) / 1e6;
  counters["progress_longest_gap_s"] = stages.longestGap;
  counters["progress_longest_gap_cpu_s"] = stages.longestCpuGap;
  counters["progress_longest_gap_stage"] = stages.gapStage;
  counters["progress_longest_gap_step"] = stages.gapDone;
  counters["progress_most_calls_in_a_second"] = double(stages.mostInASecond);
  counters["progress_calls"] = double(stages.calls);
  counters["disk_MB"] = (IoBytes("write_bytes:") - disk) / 1e6;
  if (!ok) {
    why = solve ? "Solve & Verify refused the warehouse: " + answer.Message
                : "the warehouse's model was not built: " + model->Analysis.LastMessage;
    counters["failed"] = 1;
    counters["refused"] = 1;
    return counters;
  }
  if (solve) {
    counters["model_s"] = stages.seconds[EOrvnStage::Model];
    counters["solve_s"] = stages.seconds[EOrvnStage::Solve];
    counters["results_s"] = stages.seconds[EOrvnStage::Results];
    EnvelopeDigest(counters);
  }
  int plates = 0, cases = 0;
  ModelAPI_NumElement(2, &plates);
  ModelAPI_NumLoadCase(&cases);
  counters["plates"] = plates;
  counters["cases"] = cases;
  counters["plates_to_plain"] = plates / counters["plain_plates"];
  counters["peak_MB"] = sampler.PeakBytes() / 1e6;
  counters["memfd_peak_MB"] = sampler.MemfdPeakBytes() / 1e6;
  // What the program told itself before the build, against the peak.
  if (solve) {
    const double need = double(EstimateSlabSolveBytes(plates, counters["plain_plates"], cases));
    counters["estimate_MB"] = (before + need) / 1e6;
    counters["estimate_to_peak"] = counters["estimate_MB"] / counters["peak_MB"];
    // The estimate against what the solve took beyond what the process held.
    counters["estimate_to_growth"] = need / (sampler.PeakBytes() - before);
  }
  counters["before_MB"] = before / 1e6;
  model->Analysis.Processor = nullptr;
  model->ClearAnalysis();
  GetSlabResults().Bind(nullptr);
  return counters;
}

// With MIRANDEL_BENCH_SAVE_RACKS=folder, a layout's warehouse is saved
// there as Racks<layout>.mrd by the program's own writer (automatic mesh),
// for bench/mirandel_app/window_wait.py --project to open in the program.
void SaveRackWarehouse(benchmark::State& state, int index)
{
  const char* folder = std::getenv("MIRANDEL_BENCH_SAVE_RACKS");
  if (folder == nullptr)
    return;
  auto model = RackWarehouse(kRackLayouts[index]);
  model->SetMeshSize(1, 0);
  TOrvnViewSetting view;
  TAppUnitTables units = GetAppUnitTables();
  TPressureUnitPair pressure;
  SetUnitSystem(model->Standard, units, pressure);
  const std::vector<std::uint8_t> bytes = WriteProjectBytes(*model, {view, units, pressure});
  const std::string path = std::string(folder) + "/Racks" + std::to_string(index) + ".mrd";
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out.flush())
    state.SkipWithError(("the warehouse was not saved to " + path).c_str());
}

// Layout, then 0 to build the model only, 1 to solve and verify, 2 to
// solve and verify on both roads (the result files' in a process of its
// own): the whole wait against the solve stage of the files' road, and
// whether both roads' envelopes are the same bits.
void SlabRackLayout(benchmark::State& state)
{
  const SRackLayout& layout = kRackLayouts[state.range(0)];
  SaveRackWarehouse(state, int(state.range(0)));
  for (auto _ : state) {
    std::string why;
    const TCounters counters =
        InChild([&](std::string& w) { return MeasureRackLayout(layout, state.range(1) != 0, w); }, why);
    for (const auto& [name, value] : counters)
      state.counters[name] = value;
    if (!why.empty()) {
      state.SkipWithError(why.c_str());
      break;
    }
    if (state.range(1) != 2)
      continue;
    const TCounters files =
        InChild([&](std::string& w) { return MeasureRackLayout(layout, true, w, true); }, why);
    if (!why.empty()) {
      state.SkipWithError(("on the result files' road: " + why).c_str());
      break;
    }
    for (const char* name : {"wait_s", "solve_s", "results_s", "peak_MB", "disk_MB"})
      state.counters[std::string("files_") + name] = files.at(name);
    state.counters["wait_to_files_solve"] = counters.at("wait_s") / files.at("solve_s");
    state.counters["same_envelopes"] =
        counters.at("envelope_digest_high") == files.at("envelope_digest_high") &&
                counters.at("envelope_digest_low") == files.at("envelope_digest_low")
            ? 1
            : 0;
  }
}

// The settlement and moment envelopes of a solved layout read again from
// its result files by both roads: the caches (the settlement, then the
// moments, every case read for each) and the blocks (every case read once
// for both, as the solve will hand them over), in one process; same_bits
// is 1 when both give the same envelopes to the bit.
TCounters MeasureEnvelopeRoads(const SRackLayout& layout, std::string& why)
{
  TCounters counters;
  // Both roads read the cases back from result files (this runs in a child).
  SetSlabSolveWritesResultFiles(true);
  auto model = RackWarehouse(layout);
  model->SetMeshSize(1, 0);
  if (!model->BuildSolverModel(0) || !model->Solve()) {
    why = "the warehouse was not solved: " + model->Analysis.LastMessage;
    counters["failed"] = 1;
    return counters;
  }
  TModelFem& fem = *model->Analysis.ModelFem;
  int plates = 0, cases = 0;
  ModelAPI_NumElement(2, &plates);
  ModelAPI_NumLoadCase(&cases);
  counters["plates"] = plates;
  counters["cases"] = cases;
  counters["files"] = double(model->ResultFiles.size());
  TOrvnSlabResults& results = GetSlabResults();
  results.Bind(model.get());
  Clock::time_point start = Clock::now();
  const bool cached = results.EnsureDZ() && results.EnsureMoments();
  counters["cache_envelopes_s"] = Since(start);
  start = Clock::now();
  TOrvnDZPair dz;
  TOrvnMomentSet moments;
  TOrvnEnvelopeBlocks blocks(*model, fem, TOrvnEnvelopeBlocks::kSlab);
  const bool formed = blocks.AddCases(0, cases) && blocks.FinishSlab(dz, moments);
  counters["block_envelopes_s"] = Since(start);
  if (!cached || !formed) {
    why = !cached ? "the envelopes were not read from the result files"
                  : "the envelopes were not formed from the cases read back";
    counters["failed"] = 1;
    return counters;
  }
  auto same = [](const auto& a, const auto& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0;
  };
  bool bits = same(dz.Max, results.GetDZ().Max) && same(dz.Min, results.GetDZ().Min);
  for (size_t e = 0; e < moments.Env.size(); ++e)
    bits = bits && same(moments.Env[e], results.GetMoments().Env[e]);
  counters["same_bits"] = bits ? 1 : 0;
  counters["peak_MB"] = PeakResidentMiB() * 1048576.0 / 1e6;
  GetSlabResults().Bind(nullptr);
  model->ClearAnalysis();
  return counters;
}

void SlabRackLayoutEnvelopes(benchmark::State& state)
{
  const SRackLayout& layout = kRackLayouts[state.range(0)];
  for (auto _ : state) {
    std::string why;
    const TCounters counters = InChild([&](std::string& w) { return MeasureEnvelopeRoads(layout, w); }, why);
    for (const auto& [name, value] : counters)
      state.counters[name] = value;
    if (!why.empty())
      state.SkipWithError(why.c_str());
  }
}

// The envelopes' share of the solve, as the program forms them: the
// layout's plain pass solved for plates, each case the solver hands over
// added to the slab's envelopes (TOrvnEnvelopeBlocks::AddCase, on the
// cores the process may use) and finished after the last. envelopes_s is
// the time inside AddCase and FinishSlab, threads started and joined
// included; solve_s the whole solve, the envelopes within it. With
// `oneCore` the process (solver included) keeps to its first core.
TCounters MeasureEnvelopeCores(const SRackLayout& layout, bool oneCore, std::string& why)
{
  TCounters counters;
  const SAffinity affinity = ReadAffinity();
  if (!affinity.read || (oneCore && !SetAffinity(affinity.one))) {
    why = "the process's cores could not be read or narrowed";
    counters["failed"] = 1;
    return counters;
  }
  counters["cores"] = CPU_COUNT(oneCore ? &affinity.one : &affinity.all);
  auto model = RackWarehouse(layout);
  model->SetMeshSize(1, 0);
  if (!model->BuildSolverModel(0)) {
    why = "the warehouse's model was not built: " + model->Analysis.LastMessage;
    counters["failed"] = 1;
    return counters;
  }
  TModelFem& fem = *model->Analysis.ModelFem;
  int nodes = 0, plates = 0, cases = 0;
  ModelAPI_NumElement(0, &nodes);
  ModelAPI_NumElement(2, &plates);
  ModelAPI_NumLoadCase(&cases);
  counters["plates"] = plates;
  counters["cases"] = cases;
  struct SForming {
    TOrvnEnvelopeBlocks* blocks;
    int nodes, plates;
    double seconds = 0;
  };
  auto form = [](int kase, const double* values, const double* moments, const double* means, void* context) {
    auto& f = *static_cast<SForming*>(context);
    const Clock::time_point start = Clock::now();
    const int added = f.blocks->AddCase(kase, {values, moments, means, f.nodes, f.plates});
    f.seconds += Since(start);
    return added ? 0 : 1;
  };
  if (!model->Analysis.Filter->BeginResultBlocks() || ModelAPI_SetProblem(0, 0xffff) != 0) {
    why = "the warehouse's problem was not set";
    counters["failed"] = 1;
    return counters;
  }
  // As the program's solve: the envelopes laid out for the cases the
  // filter's blocks hold.
  TOrvnEnvelopeBlocks blocks(*model, fem, TOrvnEnvelopeBlocks::kSlab);
  SForming forming{&blocks, nodes, plates};
  Clock::time_point start = Clock::now();
  const int solved = ModelAPI_SolveProblemForPlates(GetSlabSolveBudget(plates), form, &forming);
  TOrvnDZPair dz;
  TOrvnMomentSet moments;
  const Clock::time_point finish = Clock::now();
  const bool finished = solved == 0 && blocks.FinishSlab(dz, moments);
  forming.seconds += Since(finish);
  counters["solve_s"] = Since(start);
  counters["envelopes_s"] = forming.seconds;
  counters["envelope_share"] = forming.seconds / counters["solve_s"];
  if (!finished) {
    why = "the warehouse was not solved (" + std::to_string(solved) + ")";
    counters["failed"] = 1;
  }
  return counters;
}

// Layout, then 0 on one core, 1 on every core of the process.
void SlabEnvelopeCores(benchmark::State& state)
{
  const SRackLayout& layout = kRackLayouts[state.range(0)];
  for (auto _ : state) {
    std::string why;
    const TCounters counters =
        InChild([&](std::string& w) { return MeasureEnvelopeCores(layout, state.range(1) == 0, w); }, why);
    for (const auto& [name, value] : counters)
      state.counters[name] = value;
    if (!why.empty())
      state.SkipWithError(why.c_str());
  }
}

// Solve & Verify refused for the plate budget, as the user meets it: a
// 60 × 60 m slab in 4 × 4 cells under rows of 1 × `bays` bays 1 m apart,
// 4 m between the rows, a manual mesh of 0.06 m (a plain million plates).
// The refusal counts the refined mesh of every coarser size; each run
// counts afresh. The argument is the number of rows, then the bays.
std::unique_ptr<TOrvnModel> RefusedSlab(int rows, int bays)
{
  auto model = EC2Slab(60);
  for (int r = 0; r < rows; ++r) {
    auto rack = std::make_unique<TOrvnRack>();
    rack->OriginX = -14, rack->OriginY = -24 + 4.0 * r;
    rack->LegSpacingX = rack->LegSpacingY = 1;
    rack->BayRows = 1, rack->BayCols = bays;
    rack->LegLoad = 20000;
    model->Loads[TOrvnModel::kRackList].push_back(std::move(rack));
  }
  model->SetMeshSize(0, 0.06);
  return model;
}

void SlabRefusedMeshAdvice(benchmark::State& state)
{
  std::unique_ptr<TOrvnModel> model;
  for (auto _ : state) {
    state.PauseTiming();
    model = RefusedSlab(int(state.range(0)), int(state.range(1)));
    state.ResumeTiming();
    const TOrvnAnswer answer = model->SolveAndVerify();
    if (answer.Ok || model->Analysis.LastMessage.find("Choose a coarser mesh size") == std::string::npos)
      state.SkipWithError("not refused for the plate budget");
  }
  state.counters["footprints"] = double(model->MeshFootprints(false).size());
  state.counters["peak_MiB"] = PeakResidentMiB();
}

// Grids of 10 × 10 (121 cases, the warehouse) and 5 × 5 (46 cases). The
// builds are timed once: a first build (run each in a process of its own),
// and a rebuild after one build.
BENCHMARK(SlabBuildSolverModel)->Arg(10)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(SlabRebuildSolverModel)->Arg(10)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(SlabBuildSteps)->Arg(10)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ExportsBuild)->Arg(10)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ExportsRebuild)->Arg(10)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(SlabSolve)->Arg(10)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ExportsSolve)->Arg(10)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(SlabUserWait)->Unit(benchmark::kSecond)->Iterations(1);
// Layout, then 0 to build the model only, 1 to solve and verify, 2 on
// both roads (not for the 13 pairs, whose result files would take 144 GB).
BENCHMARK(SlabRackLayout)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}})
    ->Args({1, 2})
    ->Args({2, 2})
    ->Args({5, 2})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
// Layouts 1 (30 × 30 m) and 2 (50 × 50 m), staggered.
BENCHMARK(SlabRackLayoutEnvelopes)->Arg(1)->Arg(2)->Unit(benchmark::kSecond)->Iterations(1);
// Layouts 2 (50 × 50 m) and 4 (the 13 pairs), on one core and on all.
BENCHMARK(SlabEnvelopeCores)->ArgsProduct({{2, 4}, {0, 1}})->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(SlabRefusedMeshAdvice)->Args({1, 28})->Args({12, 28})->Args({24, 28})->Unit(benchmark::kSecond);
BENCHMARK(WarehousePostProcessing)
    ->Args({10, 0})
    ->Args({10, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
