// Bars told of a layout change against the plain row computation they
// rest on: a row of 5 bars on the bottom of a 0.30 x 0.50 section with
// covers of 0.03, 1,000 times per iteration. The counter reports how many
// times the cover polygons are built per bar placed.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BeamFixture.h"
#include "RodFixture.h"
#include "foundation/GeometryTypes.h"
#include "materials/MaterialClassManager.h"
#include "materials/SteelRodProperty.h"
#include "rcsection/ConcreteShapes.h"
#include "sections/GeometryClassManager.h"
#include "sections/SolidRegions.h"

namespace {

constexpr int kRods = 1000;

struct RowOfFive {
  RowOfFive()
  {
    EnsureGeometryClassManager();
    EnsureMaterialClassManager();
    RegisterConcreteSectionClasses();
    auto region = std::make_unique<TRectSolidRegion>();
    region->SetDimensions(0.5, 0.3, 0, 0, 0, 0);
    section = CreateConcreteSection(std::move(region));
    layout.InitFromSection(section.get());
    layout.m_cover->SetUniformCover(section.get(), 0.03);
    layout.m_poser->SetEvenRow(0, 3, 1); // corners, a middle node, one bar in each stretch
  }
  std::unique_ptr<TConcreteSection> section;
  TSteelRodProperty layout;
};

void BM_PlainRowPositions(benchmark::State& state)
{
  RowOfFive row;
  std::vector<T2DSegment> bars;
  long long placed = 0;
  const long long rebuildsBefore = GetCoverRebuildCount();
  for (auto _ : state) {
    for (int i = 0; i < kRods; ++i) {
      row.layout.m_poser->ComputeRowPositions(row.section.get(), row.layout.m_cover.get(), 0, 0.0, bars);
      placed += static_cast<long long>(bars.size());
    }
    benchmark::DoNotOptimize(bars.data());
  }
  state.counters["bars"] = static_cast<double>(bars.size());
  state.counters["cover_rebuilds_per_bar"] =
      placed ? static_cast<double>(GetCoverRebuildCount() - rebuildsBefore) / placed : 0.0;
}
BENCHMARK(BM_PlainRowPositions)->Unit(benchmark::kMillisecond);

// The same row as the bottom bars of 1,000 bars of a beam whose section
// stands upright, each told with code 3 that its layout changed.
void BM_BarsToldOfALayoutChange(benchmark::State& state)
{
  ConcreteFrame frame;
  LayoutBeam b(frame, 6, [](TRodPoserType& poser) { poser.SetEvenRow(0, 3, 1); });
  TConcreteBeam* beam = b.beam;
  const int index = b.index;
  std::vector<std::unique_ptr<TSteelRod>> rods;
  for (int i = 0; i < kRods; ++i) {
    std::vector<SRodDef> bars;
    for (int k = 0; k < 5; ++k)
      bars.push_back(Bar(0, 0, 16, 0x8001 << 16 | k));
    rods.push_back(StraightRod(0, 6, bars));
    rods.back()->SideCode = 0x8001;
    rods.back()->RodIndex = index;
    rods.back()->SetOwnerBeam(beam);
  }
  long long placed = 0;
  const long long rebuildsBefore = GetCoverRebuildCount();
  for (auto _ : state) {
    for (auto& rod : rods)
      rod->Notify(3, 0, 0);
    placed += 5LL * kRods;
    benchmark::DoNotOptimize(rods.back()->Groups[0]->GetDefs()[4].position.x);
  }
  state.counters["x_of_last_bar"] = rods.back()->Groups[0]->GetDefs()[4].position.x;
  state.counters["cover_rebuilds_per_bar"] =
      placed ? static_cast<double>(GetCoverRebuildCount() - rebuildsBefore) / placed : 0.0;
}
BENCHMARK(BM_BarsToldOfALayoutChange)->Unit(benchmark::kMillisecond);

} // namespace
