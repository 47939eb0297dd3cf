// A section's solid from its outline: the constrained triangulation of a
// noisy circle with small round holes, then the prism. Qhull's plain
// Delaunay triangulation of the same points, for comparison, is timed by
// bench/sections/qhull_reference.py.
#include <benchmark/benchmark.h>

#include "foundation/Polygon.h"
#include "sections/WEdgeSolid.h"
#include "tests/sections/NoisyOutlines.h"

namespace {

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
