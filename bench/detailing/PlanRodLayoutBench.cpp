// The same 10-span line with real bars: ten 5 m concrete beams shown by
// project beams, 200 bars drawn by the plan drawing's factory (16 per span
// over three sides, 40 over two or three spans), laid out in bands and
// labelled, against the floor of one plan-geometry build per bar.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "detailing/ConcreteViewSetting.h"
#include "detailing/PlanRod.h"
#include "detailing/ProjectBeam.h"
#include "detailing/RodPoser.h"

#include "LayoutRuns.h"
#include "RodFixture.h"

namespace {

struct SPlanLine {
  SPlanLine()
  {
    RegisterPlanRods();
    TLinearPart* line = frame.Part("line");
    for (int s = 0; s < 10; ++s) {
      TConcreteBeam* beam = frame.Beam(frame.Node(5.0 * s, 0, 0), frame.Node(5.0 * (s + 1), 0, 0),
                                       frame.Rectangle(0.3, 0.5), line);
      auto pb = std::make_unique<TProjectBeam>(beam, T3DFrame(), -1);
      pb->PlanStart = pb->StartOrigin = {5.0 * s, 0};
      pb->PlanEnd = pb->EndOrigin = {5.0 * (s + 1), 0};
      drawing.AddEntity(pb.get());
      beam->AddLink(pb.get(), 1);
      beams.push_back(beam);
      members.push_back(pb.get());
      elevations.push_back(std::move(pb));
    }
    const int sides[] = {0x8000, 0x8001, 0x8002};
    for (int s = 0; s < 10; ++s)
      for (int k = 0; k < 16; ++k) {
        const double from = 5.0 * s + 0.1 + 0.15 * (k % 8);
        Add(sides[k % 3], from, from + 1.5 + 0.2 * (k % 10), s, 1);
      }
    for (int k = 0; k < 40; ++k) {
      const int first = (k * 7) % 8;
      const int spans = 2 + k % 2;
      Add(sides[k % 2], 5.0 * first + 0.3, 5.0 * (first + spans) - 0.3, first, spans);
    }
  }
  ~SPlanLine()
  {
    for (auto& p : plans)
      drawing.RemoveEntity(p.get(), 0);
    for (auto& pb : elevations)
      drawing.RemoveEntity(pb.get(), 0);
  }
  void Add(int side, double a, double b, int first, int spans)
  {
    rods.push_back(StraightRod(a, b, {Bar(0, 0, 16, 0)}, AlongX()));
    TSteelRod& rod = *rods.back();
    rod.SideCode = side;
    rod.SetName(std::to_string(rods.size()));
    rod.SetOwnerBeam(beams[size_t(first)]);
    for (int s = first; s < first + spans; ++s)
      beams[size_t(s)]->AddLink(&rod, 1);
    plans.emplace_back(rod.CreatePlaneSteelRod(&drawing, nullptr));
    drawing.AddEntity(plans.back().get());
  }

  // Real plan rods do not count their builds.
  long Builds() const { return 0; }

  ConcreteFrame frame;
  TPart drawing{"drawing", 1, 0, 0};
  std::vector<TConcreteBeam*> beams;
  std::vector<TProjectBeam*> members;
  std::vector<std::unique_ptr<TProjectBeam>> elevations;
  std::vector<std::unique_ptr<TSteelRod>> rods;
  std::vector<std::unique_ptr<TPlaneSteelRod>> plans;
};

BENCHMARK_TEMPLATE(BM_BarLayout, SPlanLine)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_LabelLayout, SPlanLine)->Unit(benchmark::kMillisecond);

// The floor: one plan-geometry build per bar and member it lies on.
void BM_PlanRodsFloor(benchmark::State& state)
{
  SPlanLine line;
  for (auto _ : state)
    for (TProjectBeam* pb : line.members)
      for (TParameter* link : pb->GetLinks())
        if (auto* plan = dynamic_cast<TPlaneSteelRod*>(link)) {
          const T2DPoint target(0, -3);
          benchmark::DoNotOptimize(plan->BuildPlanGeometry(&target));
        }
}
BENCHMARK(BM_PlanRodsFloor)->Unit(benchmark::kMillisecond);

} // namespace
