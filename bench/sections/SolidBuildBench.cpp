// A section's solid from its outline: the constrained triangulation of a
// noisy circle with small round holes, then the prism. The points are
// those of bench/sections/qhull_reference.py, which times Qhull's plain
// Delaunay triangulation of the same points for comparison.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "foundation/Polygon.h"
#include "sections/WEdgeSolid.h"

namespace {

// A circle of radius 100 whose radius wanders by up to 1, counterclockwise,
// and holes of 50 points and radius 3 on a grid inside it, clockwise.
TPolygonArray NoisyDisc(int outline, int holes)
{
  TPolygonArray loops;
  auto disc = std::make_unique<TPolygon2D>();
  for (int i = 0; i < outline; ++i) {
    const double a = 2 * M_PI * i / outline;
    const double r = 100 + std::sin(i * 12.9898) * std::cos(i * 78.233);
    disc->Add({r * std::cos(a), r * std::sin(a)});
  }
  loops.push_back(std::move(disc));
  const int side = static_cast<int>(std::ceil(std::sqrt(holes)));
  const double spacing = 120.0 / side;
  for (int h = 0; h < holes; ++h) {
    const double cx = -60 + spacing * (h % side + 0.5), cy = -60 + spacing * (h / side + 0.5);
    auto hole = std::make_unique<TPolygon2D>();
    hole->m_solid = 0;
    for (int i = 0; i < 50; ++i) {
      const double a = -2 * M_PI * i / 50;
      hole->Add({cx + 3 * std::cos(a), cy + 3 * std::sin(a)});
    }
    loops.push_back(std::move(hole));
  }
  return loops;
}

void BM_TriangulateAndExtrude(benchmark::State& state)
{
  const int outline = static_cast<int>(state.range(0));
  const TPolygonArray loops = NoisyDisc(outline, outline / 50);
  int faces = 0;
  for (auto _ : state) {
    TWEdgeSolid solid;
    if (!solid.BuildFromLoopGroups(loops, 1) || !solid.ExtrudeMesh(1, 1, 0)) {
      state.SkipWithError("the disc did not triangulate");
      return;
    }
    faces = solid.GetFaceCount();
  }
  state.counters["points"] = outline * 2;
  state.counters["faces"] = faces;
}

void BM_TriangulateOnly(benchmark::State& state)
{
  const int outline = static_cast<int>(state.range(0));
  const TPolygonArray loops = NoisyDisc(outline, outline / 50);
  for (auto _ : state) {
    TWEdgeSolid solid;
    benchmark::DoNotOptimize(solid.BuildFromLoopGroups(loops, 1));
  }
}

BENCHMARK(BM_TriangulateAndExtrude)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangulateOnly)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace
