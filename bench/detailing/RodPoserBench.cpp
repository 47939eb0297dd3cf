// The layout of a 10-span beam line (5 m spans) with 200 plan rods: 16
// local rods per span over three side codes and 40 running over two or
// three spans, labels placed too. Stand-in rods whose plan geometry is a
// translation of their shape, against the floor of one geometry build and
// one footprint per rod and member.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "detailing/ConcreteViewSetting.h"
#include "detailing/RodPoser.h"

#include "LayoutRuns.h"

namespace {

class TBenchRod : public IPosedRod {
public:
  TBenchRod(int side, double from, double to) : Side(side), Shape{{from, 0.3}, {from, 0}, {to, 0}, {to, 0.3}}
  {
    Points = Shape;
  }
  int GetPoserSideCode() const override { return Side; }
  T2DPoint GetPlanStartPoint(const CConcreteViewSetting*) override { return Points.front(); }
  void BuildPlanGeometry(const T2DPoint& target) override
  {
    ++Builds;
    const T2DPoint d = target - Shape.front();
    for (size_t i = 0; i < Shape.size(); ++i)
      Points[i] = Shape[i] + d;
  }
  const std::vector<T2DPoint>& GetPlanPoints() override { return Points; }
  bool HasPositionLabel() const override { return true; }
  double GetDevelopedLength() const override { return Shape[2].x - Shape[1].x + 0.6; }
  double GetLabelRatio() const override { return Ratio; }
  void SetLabelRatio(double t) override { Ratio = t; }
  bool GetPositionLabelFrame(TDoubleDC*, T2DSegment& box, const CConcreteViewSetting*) override
  {
    const double x = Points[1].x + Ratio * (Points[2].x - Points[1].x);
    box.start = T2DPoint(x - 0.6, Points[1].y);
    box.vector = T2DPoint(1.2, 0);
    return true;
  }

  int Side;
  std::vector<T2DPoint> Shape;
  std::vector<T2DPoint> Points;
  double Ratio = 0;
  long Builds = 0;
};

struct SBeamLine {
  std::vector<std::unique_ptr<TBenchRod>> rods;
  std::vector<SPoserMember> members;

  SBeamLine()
  {
    const int sides[] = {0x8000, 0x8001, 0x8002};
    for (int s = 0; s < 10; ++s)
      members.push_back(SPoserMember{{5.0 * s, 0}, {5.0 * (s + 1), 0}, false, {}});
    for (int s = 0; s < 10; ++s)
      for (int k = 0; k < 16; ++k) {
        const double from = 5.0 * s + 0.1 + 0.15 * (k % 8);
        Add(sides[k % 3], from, from + 1.5 + 0.2 * (k % 10), {s});
      }
    for (int k = 0; k < 40; ++k) {
      const int first = (k * 7) % 8;
      const int spans = 2 + k % 2;
      std::vector<int> on;
      for (int s = first; s < first + spans; ++s)
        on.push_back(s);
      Add(sides[k % 2], 5.0 * first + 0.3, 5.0 * (first + spans) - 0.3, on);
    }
  }
  void Add(int side, double from, double to, const std::vector<int>& spans)
  {
    rods.push_back(std::make_unique<TBenchRod>(side, from, to));
    for (int s : spans)
      members[size_t(s)].items.push_back(rods.back().get());
  }
  long Builds() const
  {
    long n = 0;
    for (const auto& r : rods)
      n += r->Builds;
    return n;
  }
};

BENCHMARK_TEMPLATE(BM_BarLayout, SBeamLine)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_LabelLayout, SBeamLine)->Unit(benchmark::kMillisecond);

// The floor: one geometry build and one footprint per rod on each of its
// members.
void BM_LayoutFloor(benchmark::State& state)
{
  SBeamLine line;
  std::vector<TPoserZone> zones(line.members.size());
  for (size_t b = 0; b < zones.size(); ++b) {
    int slots = 0;
    double slotLength = 0;
    PoserSlots(5.0, 0.5, slots, slotLength);
    zones[b].InitCells(24, slots, 0.5, slotLength);
    zones[b].Position(line.members[b], -1.5, 1, 3);
  }
  std::vector<char> cells;
  for (auto _ : state)
    for (size_t b = 0; b < zones.size(); ++b)
      for (IPosedRod* item : line.members[b].items) {
        auto* rod = static_cast<TBenchRod*>(item);
        rod->BuildPlanGeometry(T2DPoint(rod->Shape.front().x, -3.0));
        zones[b].GetFootprint(rod->GetPlanPoints(), cells);
        benchmark::DoNotOptimize(cells.data());
      }
}
BENCHMARK(BM_LayoutFloor)->Unit(benchmark::kMillisecond);

} // namespace
