// 100,000 attributes added through the exported function and their table
// sorted by entity, as the slab puts one pressure on every plate: in plate
// order, in reverse order and in a shuffled order.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "solver/core/ApiState.h"
#include "solver/core/FemModel.h"
#include "solver/core/LibraryInit.h"
#include "solver/core/TarqSolver.h"
#include "solver/elements/AttributeTable.h"

namespace {

constexpr int kAttributes = 100000;
constexpr int kFaceForceKind = 5;

// The library's tables, built on first use (after every static of the
// engine, so they are freed before those) and kept for the whole run.
struct Library {
  Library() { Tarq::InitialiseSolverLibrary(); }
  ~Library() { Tarq::ShutdownSolverLibrary(); }
};

std::vector<int> PlateOrder(int order)
{
  std::vector<int> plates(kAttributes);
  std::iota(plates.begin(), plates.end(), 0);
  if (order == 1)
    std::reverse(plates.begin(), plates.end());
  else if (order == 2)
    std::shuffle(plates.begin(), plates.end(), std::mt19937(12345));
  return plates;
}

void BM_AddAttributesAndSort(benchmark::State& state)
{
  static Library library;
  const std::vector<int> plates = PlateOrder(static_cast<int>(state.range(0)));
  double pressure[3] = {1, -2500, 0};
  bool flags[1] = {false};
  for (auto _ : state) {
    state.PauseTiming();
    ModelAPI_Init();
    ModelAPI_SetNumElement(2, kAttributes);
    ModelAPI_SetNumLoadCase(1);
    Tarq::TFemModel& model = *Tarq::ApiState::Instance().Model();
    Tarq::AttributeTable& table =
        *model.GetAttributeTables(2)[Tarq::ApiState::Instance().GetKindTable(2, kFaceForceKind)];
    state.ResumeTiming();

    for (int plate : plates)
      ModelAPI_AddAttribute(2, plate, kFaceForceKind, 0, 0, pressure, flags, 0, nullptr);
    table.Sort();
    benchmark::DoNotOptimize(table.At(0));

    state.PauseTiming();
    if (table.Count() != kAttributes || table.NeedsSorting())
      state.SkipWithError("attributes lost or left unsorted");
    ModelAPI_Close();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kAttributes);
}

BENCHMARK(BM_AddAttributesAndSort)->Arg(1)->Arg(0)->Arg(2)->ArgName("order")->Unit(benchmark::kMillisecond);

} // namespace
