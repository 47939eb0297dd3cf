// The Straus7 link on a large grillage (250 x 400 nodes, 199,350 beams of
// one property): a model loaded through the stand-in API library against
// the in-house filter's read of the same model, and the text exchange
// export against the solver's own save; and the model read again. Each
// runs five times and the median counts: the first run in a process pays
// for growing the heap (several times a warm run), whichever of a pair
// comes first.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "femodel/ModelFem.h"
#include "filters/FilterSt7.h"
#include "filters/FilterTarq.h"
#include "platform/core/Profile.h"
#include "solver/core/TarqSolver.h"

// Built only beside the tests, whose stand-in library it loads.
#ifdef ST7_TEST_LIBRARY_DIR
namespace {

constexpr int kNx = 250, kNy = 400;

// The grillage in the solver's current model: nodes 1 m apart, beams
// along both directions, the first row clamped.
void BuildGrillage()
{
  ModelAPI_Init();
  ModelAPI_SetNumElement(0, kNx * kNy);
  for (int j = 0; j < kNy; ++j)
    for (int i = 0; i < kNx; ++i) {
      double xyz[3] = {double(i), double(j), 0.0};
      ModelAPI_SetNodeCoord(j * kNx + i, xyz);
    }
  int id = 0, index = 0;
  ModelAPI_AddProperty(1, &id, &index);
  std::vector<double> section(32, 0.0), material(128, 0.0);
  section[0] = 0.15, section[1] = 3.125e-3, section[2] = 1.125e-3, section[3] = 2.8e-3;
  section[11] = 0.5, section[12] = 0.3;
  material[0] = 30e9, material[1] = 0.2, material[2] = 2500, material[4] = 1.0;
  ModelAPI_SetBeamProperty(index, 0, 3, section.data(), material.data());
  const int beams = (kNx - 1) * kNy + kNx * (kNy - 1);
  ModelAPI_SetNumElement(1, beams);
  int b = 0;
  auto add = [&](int from, int to) {
    int ends[2] = {from, to};
    ModelAPI_SetElemConnection(1, b, 2, ends);
    ModelAPI_SetElementProperty(1, b++, index);
  };
  for (int j = 0; j < kNy; ++j)
    for (int i = 0; i + 1 < kNx; ++i)
      add(j * kNx + i, j * kNx + i + 1);
  for (int j = 0; j + 1 < kNy; ++j)
    for (int i = 0; i < kNx; ++i)
      add(j * kNx + i, (j + 1) * kNx + i);
  for (int i = 0; i < kNx; ++i) {
    double values[12] = {};
    bool flags[12] = {true, true, true, true, true, true};
    ModelAPI_AddAttribute(0, i, 0, 0, 0, values, flags, 0, &id);
  }
  ModelAPI_SetNumLoadCase(1);
}

// The grillage saved once as a Straus7 model (the stand-in reads the
// solver's exchange text) beside a copy named for the solver.
const std::string& GrillageFile()
{
  static const std::string path = [] {
    const std::string folder = (std::filesystem::temp_directory_path() / "mirandel-st7-bench").string();
    std::filesystem::create_directories(folder);
    BuildGrillage();
    ModelAPI_Save((folder + "/grillage.st7").c_str(), 0);
    ModelAPI_Close();
    std::filesystem::copy_file(folder + "/grillage.st7", folder + "/grillage.txt",
                               std::filesystem::copy_options::overwrite_existing);
    ::setenv("MIRANDEL_PROFILE_DIR", folder.c_str(), 1);
    Platform::WriteProfileInt("Product", "Straus7", 2);
    Platform::WriteProfileString("Straus7_Custom", "BinPath", ST7_TEST_LIBRARY_DIR);
    return folder + "/grillage";
  }();
  return path;
}

// Each run alike.
void Measured(benchmark::internal::Benchmark* b)
{
  b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
}

// The grillage read through the stand-in library into the model, as the
// program opens a Straus7 model.
void LoadGrillage(benchmark::State& state, TModelFem& model, TFilterSt7& filter)
{
  filter.SetModel(&model);
  if (!filter.Connect() || filter.LoadModel(GrillageFile() + ".st7", 0xFF) != 1)
    state.SkipWithError("the stand-in library did not load the model");
  filter.CloseModel();
}

void St7LoadModel(benchmark::State& state)
{
  GrillageFile();
  for (auto _ : state) {
    TModelFem model;
    model.Init("grillage");
    TFilterSt7 filter;
    LoadGrillage(state, model, filter);
    benchmark::DoNotOptimize(model.GetBeams().data());
  }
}
BENCHMARK(St7LoadModel)->Apply(Measured);

// The same model read again into the model that holds it: the old beams
// are let go while their property is linked with all of them.
void St7ReloadModel(benchmark::State& state)
{
  TModelFem model;
  model.Init("grillage");
  TFilterSt7 filter;
  LoadGrillage(state, model, filter);
  for (auto _ : state) {
    if (filter.LoadModel(GrillageFile() + ".st7", 0xFF) != 1)
      state.SkipWithError("the stand-in library did not load the model again");
    filter.CloseModel();
  }
  benchmark::DoNotOptimize(model.GetBeams().data());
}
BENCHMARK(St7ReloadModel)->Apply(Measured);

void TarqReadModel(benchmark::State& state)
{
  const std::string path = GrillageFile() + ".txt";
  for (auto _ : state) {
    ModelAPI_Init();
    ModelAPI_Load(path.c_str(), 0);
    TModelFem model;
    model.Init("grillage");
    auto owned = std::make_unique<TFilterTarq>();
    TFilterTarq* filter = owned.get();
    model.SetFilter(std::move(owned), 1);
    if (filter->ReadModel() != 1)
      state.SkipWithError("the solver's model was not read");
    benchmark::DoNotOptimize(model.GetBeams().data());
    model.SetFilter(nullptr, 0);
    ModelAPI_Close();
  }
}
BENCHMARK(TarqReadModel)->Apply(Measured);

void St7ExportModel(benchmark::State& state)
{
  // Made first: making it closes the solver's model.
  const std::string base = GrillageFile();
  ModelAPI_Init();
  const bool loaded = ModelAPI_Load((base + ".txt").c_str(), 0) == 0;
  TModelFem model;
  model.Init("grillage");
  auto owned = std::make_unique<TFilterTarq>();
  TFilterTarq* tarq = owned.get();
  model.SetFilter(std::move(owned), 1);
  if (!loaded || tarq->ReadModel() != 1 || model.GetBeams().empty())
    state.SkipWithError("the grillage was not read");
  TFilterSt7 filter;
  filter.SetModel(&model);
  const std::string out = base + "-export.txt";
  for (auto _ : state)
    if (filter.ExportModel(out, 1) != 1)
      state.SkipWithError("the export failed");
  model.SetFilter(nullptr, 0);
  ModelAPI_Close();
}
BENCHMARK(St7ExportModel)->Apply(Measured);

void SolverSave(benchmark::State& state)
{
  const std::string base = GrillageFile();
  ModelAPI_Init();
  if (ModelAPI_Load((base + ".txt").c_str(), 0) != 0)
    state.SkipWithError("the grillage was not read");
  const std::string out = base + "-save.txt";
  for (auto _ : state)
    if (ModelAPI_Save(out.c_str(), 0) != 0)
      state.SkipWithError("the save failed");
  ModelAPI_Close();
}
BENCHMARK(SolverSave)->Apply(Measured);

} // namespace
#endif
