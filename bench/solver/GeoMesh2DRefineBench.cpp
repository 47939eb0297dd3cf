// Frontal refinement of the half-edge mesh: a square of side L (metres) at
// 0.1 m spacing, about 23 L^2 triangles (half a million at L = 50), with
// the largest front face taken from the heap, and, for comparison, by a
// scan of the active list at every step; then the quality smoothing. And a
// strip 1 m wide of n segments of 33,750 m along each long side, whose
// slivers all have one circumradius and all leave the front: the heap's
// time should grow as n log n there too.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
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

// The strip's outline, triangulated, ready to refine.
std::unique_ptr<Tarq::TGeoMesh2D> Strip(int segments)
{
  constexpr double kStep = 33750.0, kWidth = 1.0;
  auto mesh = std::make_unique<Tarq::TGeoMesh2D>();
  const double box[4] = {0, 0, segments * kStep, kWidth};
  mesh->MakeBoundingTriangle(box);
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i <= segments; ++i) {
      Tarq::TMeshNode* node = nullptr;
      mesh->InsertPoint({(side != 0 ? segments - i : i) * kStep, side != 0 ? kWidth : 0.0, 0}, kStep, node);
      if (node != nullptr)
        node->fixed = 1;
    }
  mesh->RemoveBoundingTriangleNodes();
  mesh->StartRefinement();
  return mesh;
}

// Refines the outline `make` gives for the benchmark's argument, by the
// heap or by a scan.
template <class Make> void Refine(benchmark::State& state, Make make, bool byScan)
{
  std::size_t triangles = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<Tarq::TGeoMesh2D> mesh = make(state.range(0));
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

void Refine(benchmark::State& state, bool byScan)
{
  Refine(
      state, [](std::int64_t side) { return Outline(static_cast<double>(side)); }, byScan);
}

// The strip's outline is made by point insertion along two nearly collinear
// rows, slow in itself at large n; only the refinement is timed.
void BM_RefineStrip(benchmark::State& state)
{
  Refine(
      state, [](std::int64_t segments) { return Strip(static_cast<int>(segments)); }, false);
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
BENCHMARK(BM_RefineStrip)->Arg(2000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SmoothByQuality)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1);
