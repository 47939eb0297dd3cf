// A steel section's numerical integration as the section window waits for
// it (outline copied, checked, handed to the solver library, constants read
// back): a lipped channel, a Z with unequal flanges, a T with lips and a
// 200-vertex outline. Compare with bench_solver's BM_SectionRoad (the
// solver's road alone) and its UMFPACK solve of the same matrix.
#include <benchmark/benchmark.h>

#include <memory>

#include "sections/GeometryClassManager.h"
#include "sections/Region.h"
#include "steel/SteelSection.h"

namespace {

std::unique_ptr<TSteelSection> Section(int which)
{
  EnsureGeometryClassManager();
  RegisterSteelSectionClasses();
  switch (which) {
  case 0: {
    auto s = CreateSteelSection(CreateDefaultSteelRegion(REGION_LIP_CHANNEL));
    s->SetDimensions(0.2, 0.075, 0.003, 0.003, 0.003, 0.02);
    return s;
  }
  case 1: {
    auto s = CreateSteelSection(CreateDefaultSteelRegion(REGION_Z));
    s->SetDimensions(0.3, 0.2, 0.01, 0.012, 0.008, 0.15);
    return s;
  }
  case 2: {
    auto s = CreateSteelSection(CreateDefaultSteelRegion(REGION_T));
    s->SetDimensions(0.2, 0.2, 0.01, 0.01, 0.005, 0.03);
    return s;
  }
  default: {
    const int kept = TRegion::s_circleSegments;
    TRegion::s_circleSegments = 200;
    auto s = CreateSteelSection(CreateDefaultSteelRegion(REGION_CIRCULAR_SOLID));
    TRegion::s_circleSegments = kept;
    return s;
  }
  }
}

const char* Name(int which)
{
  return which == 0   ? "lipped channel"
         : which == 1 ? "Z unequal flanges"
         : which == 2 ? "T with lips"
                      : "200-gon";
}

void BM_IntegrateNumerically(benchmark::State& state)
{
  const int which = static_cast<int>(state.range(0));
  auto section = Section(which);
  state.SetLabel(Name(which));
  state.counters["vertices"] = static_cast<double>((*section->GetRegion()->GetOutline())[0]->GetSize());
  for (auto _ : state) {
    if (section->IntegrateNumerically() != 1) {
      state.SkipWithError("the integration failed");
      return;
    }
    benchmark::DoNotOptimize(section->GetIw());
  }
  state.counters["J"] = section->GetTorsionConstant();
}
BENCHMARK(BM_IntegrateNumerically)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
