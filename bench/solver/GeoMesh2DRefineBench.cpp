// Frontal refinement of the half-edge mesh: a square of side L (metres) at
// 0.1 m spacing, about 23 L^2 triangles (half a million at L = 50), with
// the largest front face taken from the heap, and, for comparison, by a
// scan of the active list at every step; then the quality smoothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "solver/mesher/GeoMesh2D.h"
#include "solver/mesher/GeoMesh2DRefine.h"

#include "FrontScan.h"

namespace {

constexpr double kSpacing = 0.1;

// The square's outline, Delaunay-triangulated, ready to refine.
std::unique_ptr<Tarq::TGeoMesh2D> Outline(double side)
{
  auto mesh = std::make_unique<Tarq::TGeoMesh2D>();
  const double box[4] = {0, 0, side, side};
  mesh->MakeBoundingTriangle(box);
  const int n = static_cast<int>(side / kSpacing + 0.5);
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < n; ++i) {
      const double t = side * i / n;
      const double xy[4][2] = {{t, 0}, {side, t}, {side - t, side}, {0, side - t}};
      Tarq::TMeshNode* node = nullptr;
      mesh->InsertPoint({xy[k][0], xy[k][1], 0}, kSpacing, node);
      if (node != nullptr)
        node->fixed = 1;
    }
  mesh->RemoveBoundingTriangleNodes();
  mesh->StartRefinement();
  return mesh;
}

void Refine(benchmark::State& state, bool byScan)
{
  std::size_t triangles = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<Tarq::TGeoMesh2D> mesh = Outline(static_cast<double>(state.range(0)));
    state.ResumeTiming();
    if (byScan)
      Tarq::RefineByScan(*mesh, nullptr);
    else
      mesh->Refine(nullptr);
    triangles = mesh->Faces().size();
    state.PauseTiming();
    mesh.reset();
    state.ResumeTiming();
  }
  state.counters["triangles"] = static_cast<double>(triangles);
}

void BM_RefineByHeap(benchmark::State& state)
{
  Refine(state, false);
}
void BM_RefineByScan(benchmark::State& state)
{
  Refine(state, true);
}

void BM_SmoothByQuality(benchmark::State& state)
{
  std::unique_ptr<Tarq::TGeoMesh2D> mesh = Outline(static_cast<double>(state.range(0)));
  mesh->Refine(nullptr);
  for (auto _ : state)
    benchmark::DoNotOptimize(mesh->SmoothByQuality());
  state.counters["triangles"] = static_cast<double>(mesh->Faces().size());
}

} // namespace

BENCHMARK(BM_RefineByHeap)->Arg(10)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RefineByScan)->Arg(10)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SmoothByQuality)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1);
