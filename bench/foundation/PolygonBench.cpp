// Section properties and containment on a contour of 10,000 vertices.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "foundation/ExPolygon.h"
#include "foundation/Polygon.h"
#include "foundation/SectionProps.h"

namespace {

// Times the section properties, the plastic moduli and the point test on one generated outline.
// Each benchmark builds its own shape before the loop, so only the calculation is measured.
const int kVertices = 10000;

// A wavy ring outline, so that the contour is neither convex nor trivial.
std::unique_ptr<TPolygon2D> Flower()
{
  auto p = std::make_unique<TPolygon2D>();
  const double pi = std::acos(-1.0);
  for (int i = 0; i < kVertices; ++i) {
    // The angle stops one step short of a full turn, so the first vertex isn't repeated. The
    // radius swings between 90 and 110 in twelve waves of about 833 vertices.
    const double a = 2 * pi * i / kVertices;
    const double r = 100 + 10 * std::sin(12 * a);
    p->Add({r * std::cos(a), r * std::sin(a)});
  }
  return p;
}

void SectionProperties(benchmark::State& state)
{
  TPolygonArray set;
  set.push_back(Flower());
  TSectionProps props;
  for (auto _ : state) {
    benchmark::DoNotOptimize(PolygonsSectionProperties(set, props, false, false));
    benchmark::DoNotOptimize(props);
  }
  state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(SectionProperties);

void SectionPropertiesOfArcRegion(benchmark::State& state)
{
  TExArrayPolygon2D region;
  // The outline is a temporary that dies with this statement, so the region has to hold its own
  // copy.
  region.ConstructCopy(*Flower());
  TSectionProps props;
  for (auto _ : state) {
    benchmark::DoNotOptimize(region.GetSectionProperties(props, false, false));
    benchmark::DoNotOptimize(props);
  }
  state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(SectionPropertiesOfArcRegion);

void PlasticModuli(benchmark::State& state)
{
  TPolygonArray set;
  set.push_back(Flower());
  TPlasticModuli out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(PlasticSectionModuli(set, out));
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(PlasticModuli)->Unit(benchmark::kMillisecond);

void PointInPolygonQueries(benchmark::State& state)
{
  const auto p = Flower();
  // The first and last points lie inside and the other two outside; the second only just, at
  // radius 105 where the outline is at about 103.
  const T2DPoint queries[4] = {{0, 0}, {105, 3}, {-200, 10}, {60, -70}};
  int k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(PointInPolygon(*p, queries[k]));
    // The mask wraps 3 to 0 and works because the number of queries is a power of two.
    k = (k + 1) & 3;
  }
  state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(PointInPolygonQueries);

} // namespace
