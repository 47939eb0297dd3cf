// What the result map asks of a plate's drawing shape for every plate:
// its outline in boundary order and its centre. Through the shared shapes
// against the fixed per-count order and centre weights the plates used
// before, on the 200 x 200 grid of the result map (40,401 nodes) and on
// the same grid of eight-node plates.
#include <benchmark/benchmark.h>

#include <vector>

#include "femodel/Plate.h"
#include "foundation/GeometryTypes.h"

namespace {

constexpr int kPlatesPerSide = 200;
constexpr double kStep = 0.25;

// Node points per plate in the element's node order (corners, then
// mid-side nodes for eight nodes).
const std::vector<std::vector<T3DPoint>>& Plates(int nodes)
{
  static std::vector<std::vector<T3DPoint>> sets[9];
  auto& plates = sets[nodes];
  if (!plates.empty())
    return plates;
  for (int j = 0; j < kPlatesPerSide; ++j)
    for (int i = 0; i < kPlatesPerSide; ++i) {
      const double x = i * kStep, y = j * kStep, h = kStep / 2;
      std::vector<T3DPoint> p = {{x, y, 0}, {x + kStep, y, 0}, {x + kStep, y + kStep, 0}, {x, y + kStep, 0}};
      if (nodes == 8)
        p.insert(p.end(), {{x + h, y, 0}, {x + kStep, y + h, 0}, {x + h, y + kStep, 0}, {x, y + h, 0}});
      plates.push_back(std::move(p));
    }
  return plates;
}

// The baseline: the order and centre weights fixed per node count.
const std::vector<int>& FixedOrder(size_t nodes)
{
  static const std::vector<int> orders[] = {{}, {0, 1, 2, 3}, {0, 4, 1, 5, 2, 6, 3, 7}};
  return orders[nodes == 4 ? 1 : nodes == 8 ? 2 : 0];
}

T3DPoint FixedCentre(const std::vector<T3DPoint>& p)
{
  auto sum = [&](size_t from, size_t to) {
    T3DPoint s;
    for (size_t i = from; i < to; ++i)
      s = s.Add(p[i]);
    return s;
  };
  if (p.size() == 4)
    return ScaleVector3D(0.25, sum(0, 4));
  return ScaleVector3D(-0.25, sum(0, 4)).Add(ScaleVector3D(0.5, sum(4, 8)));
}

// Times the outline and centre of every plate of the grid of state.range(0)
// nodes per plate.
template <class Order, class Centre>
void OutlineAndCentre(benchmark::State& state, const Order& order, const Centre& centre)
{
  const auto& plates = Plates(int(state.range(0)));
  std::vector<T3DPoint> outline;
  for (auto _ : state) {
    double sum = 0;
    for (const auto& p : plates) {
      outline.clear();
      for (int k : order(p.size()))
        outline.push_back(p[size_t(k)]);
      sum += centre(p).x + outline.back().y;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["plates"] = double(plates.size());
}

void BM_OutlineAndCentre_SharedShapes(benchmark::State& state)
{
  OutlineAndCentre(
      state, [](size_t n) { return TPlate::GetBoundaryOrder(int(n)); }, TPlate::GetShapeCentre);
}
BENCHMARK(BM_OutlineAndCentre_SharedShapes)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_OutlineAndCentre_FixedOrder(benchmark::State& state)
{
  OutlineAndCentre(state, FixedOrder, FixedCentre);
}
BENCHMARK(BM_OutlineAndCentre_FixedOrder)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

} // namespace
