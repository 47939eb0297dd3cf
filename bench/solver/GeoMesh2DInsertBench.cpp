// Delaunay insertion of n points into the half-edge mesh, in random order
// (each walk starts from the previous insertion, far from the next point)
// and swept row by row (the next point is near the last one, as boundary
// points are), beside the array triangulation the mesher uses today.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "solver/mesher/GeoMesh2D.h"
#include "solver/mesher/PlaneTriangulation.h"

namespace {

std::vector<Tarq::TMeshPoint> Points(int n, bool swept)
{
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> u(0, 100);
  std::vector<Tarq::TMeshPoint> points(n);
  for (Tarq::TMeshPoint& p : points)
    p = {u(random), u(random), 0};
  if (swept)
    std::sort(points.begin(), points.end(), [](const Tarq::TMeshPoint& a, const Tarq::TMeshPoint& b) {
      const int ra = static_cast<int>(a.y), rb = static_cast<int>(b.y);
      return ra != rb ? ra < rb : (ra % 2 ? a.x > b.x : a.x < b.x);
    });
  return points;
}

void HalfEdgeMesh(benchmark::State& state)
{
  const std::vector<Tarq::TMeshPoint> points = Points(static_cast<int>(state.range(0)), state.range(1) != 0);
  const double box[4] = {0, 0, 100, 100};
  for (auto _ : state) {
    Tarq::TGeoMesh2D mesh;
    mesh.MakeBoundingTriangle(box);
    Tarq::TMeshNode* node = nullptr;
    for (const Tarq::TMeshPoint& p : points)
      mesh.InsertPoint(p, 1, node);
    benchmark::DoNotOptimize(mesh.Faces().size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void ArrayTriangulation(benchmark::State& state)
{
  const std::vector<Tarq::TMeshPoint> points = Points(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    Tarq::TPlaneTriangulation mesh(0, 0, 100, 100, points.size() + 16);
    for (const Tarq::TMeshPoint& p : points) {
      Tarq::TTriangulationNode node;
      node.x = p.x;
      node.y = p.y;
      benchmark::DoNotOptimize(mesh.Insert(node));
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

// Arguments: point count, swept (1) or random (0) order.
BENCHMARK(HalfEdgeMesh)->ArgsProduct({{10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(ArrayTriangulation)->ArgsProduct({{10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond);
