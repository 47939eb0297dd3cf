// The slab's result post-processing after a real solve: the settlement
// cache, the moment envelopes (with smoothing), the principal and section
// stresses and the pier node envelopes, each timed from empty caches. The
// slab is an S.I. project of side L (10, 20 or 50 m, plates of 0.25 m), a
// 4 × 4 load-cell grid with dead and live load and one rack of 2 × 5 bays:
// 27 load cases. The solve itself is timed beside them, for the ratio.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>
#include <vector>

#include "femodel/ModelFem.h"
#include "results/ResultTables.h"
#include "slab/Model.h"
#include "slab/Results.h"
#include "slab/SlabCatalogues.h"

namespace {

double PeakResidentMB()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

std::unique_ptr<TOrvnModel> MakeSlab(double side, bool lunetta)
{
  EnsureSlabCatalogues();
  auto model = std::make_unique<TOrvnModel>();
  model->Standard = kStandardEC2;
  model->RebuildSection(true);
  model->SetDefaultValues();
  std::vector<TOrvnConcrete*> concretes;
  std::vector<TOrvnSteel*> steels;
  model->GetStandard()->GetMaterialLists(concretes, steels);
  if (lunetta) {
    const TDomeCatalogue& domes = GetDomeCatalogue();
    for (size_t i = 0; i < domes.size(); ++i)
      if (domes[i]->Name == "Lunetta")
        model->Area.DomeIndex = int(i);
  }
  model->Area.SetSize(side, side);
  model->Area.RecalcDomeCentres();
  model->RebuildSection(false);
  model->SetMeshSize(0, 0.25);
  model->DeadLoad = 5000;
  model->LiveLoad = 10000;
  auto rack = std::make_unique<TOrvnRack>();
  rack->OriginX = rack->OriginY = -side / 4;
  rack->LegSpacingX = rack->LegSpacingY = 1.0;
  rack->BayRows = 2;
  rack->BayCols = 5;
  rack->LegLoad = 20000;
  model->Loads[TOrvnModel::kRackList].push_back(std::move(rack));
  return model;
}

// Post-processing steps run a few times each: a step after the moments
// rebuilds them untimed before every run.

// One solved slab per size, kept between the benchmarks of that size.
TOrvnModel& Solved(double side, bool lunetta, benchmark::State& state)
{
  static std::unique_ptr<TOrvnModel> model;
  static double solvedSide = 0;
  static bool solvedLunetta = false;
  if (!model || solvedSide != side || solvedLunetta != lunetta) {
    RegisterResultComponents();
    RegisterSlabResultComponents();
    model = MakeSlab(side, lunetta);
    solvedSide = side;
    solvedLunetta = lunetta;
    if (!model->BuildSolverModel(lunetta ? 1 : 0) || !model->Solve())
      state.SkipWithError("the slab did not solve");
    GetSlabResults().Bind(model.get());
  }
  return *model;
}

void Report(benchmark::State& state, TOrvnModel& model)
{
  const TModelFem* fem = model.Analysis.ModelFem.get();
  state.counters["plates"] = fem ? double(const_cast<TModelFem*>(fem)->GetPlates().size()) : 0;
  state.counters["peak_MB"] = PeakResidentMB();
}

void BM_SolveSlab(benchmark::State& state)
{
  const double side = double(state.range(0));
  for (auto _ : state) {
    auto model = MakeSlab(side, false);
    if (!model->BuildSolverModel(0) || !model->Solve())
      state.SkipWithError("the slab did not solve");
    state.PauseTiming();
    Report(state, *model);
    model.reset();
    state.ResumeTiming();
  }
}

// The stresses are timed on a moment set already built.
template <int (TOrvnSlabResults::*Step)(), bool kAfterMoments>
void BM_PostProcess(benchmark::State& state)
{
  TOrvnModel& model = Solved(double(state.range(0)), false, state);
  for (auto _ : state) {
    state.PauseTiming();
    ClearSlabResultCaches();
    if (kAfterMoments)
      GetSlabResults().EnsureMoments();
    state.ResumeTiming();
    if (!(GetSlabResults().*Step)())
      state.SkipWithError("no results");
  }
  Report(state, model);
}

void BM_PierEnvelopes(benchmark::State& state)
{
  TOrvnModel& model = Solved(double(state.range(0)), true, state);
  for (auto _ : state) {
    TOrvnPierResults a, b;
    if (!BuildEnvelopes(model, *model.Analysis.ModelFem, a, b))
      state.SkipWithError("no results");
  }
  Report(state, model);
}

} // namespace

BENCHMARK(BM_SolveSlab)->Arg(10)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PostProcess<&TOrvnSlabResults::EnsureDZ, false>)->Name("BM_DZCache")->Arg(10)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PostProcess<&TOrvnSlabResults::EnsureMoments, false>)->Name("BM_MomentSet")->Arg(10)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PostProcess<&TOrvnSlabResults::EnsurePrincipalStresses, true>)->Name("BM_PrincipalStresses")->Arg(10)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PostProcess<&TOrvnSlabResults::EnsureSectionStresses, true>)->Name("BM_SectionStresses")->Arg(10)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PierEnvelopes)->Arg(10)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);
