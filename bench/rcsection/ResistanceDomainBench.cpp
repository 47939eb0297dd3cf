// Resistance domains at the resolution the checks use (mode 1, counts 20):
// building, ray queries on the facets, exact boundary searches, and the
// bar search of the pre-dimensioning.
#include <benchmark/benchmark.h>

#include <random>

#include "rcsection/ConcretePredim.h"
#include "rcsection/ConcreteSection.h"
#include "rcsection/DomainServices.h"
#include "rcsection/PierCapacityCheck.h"
#include "rcsection/DomainBoundarySearch.h"
#include "rcsection/DomainSolid.h"
#include "rcsection/ResistanceDomain.h"
#include "rcsection/SectionSolver.h"
#include "tests/rcsection/ReinforcedSections.h"

namespace {

// Sets up reinforced sections and times the domain work done on them, from building the surface to
// querying it, then the bar and pier calculations, which have set-ups of their own. Built shapes
// the section first, hands its parts and the solver to the ball and builds once, so a benchmark
// starts with a finished domain. The ball gets pointers to the struct's own members, so a Built
// has to stay where it was made. The two ray benchmarks use the same seed and can be compared
// directly.
struct Built : TReinforcedSection {
  TSectionSolver solver;
  TSafeBall ball{1};
  explicit Built(bool circle)
  {
    circle ? Circle() : Rectangle();
    ball.SetSection(&concrete, &steel, section.get(), &rods, &solver, 1);
    ball.SetUnitConversion(0);
    ball.Build(1);
  }
};

// Random loads; with strongAxis, moments about the rectangle's strong axis
// only (M1 = 0).
std::vector<T3DPoint> RandomLoads(int n, unsigned seed, bool strongAxis = false)
{
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> N(-2.0e6, 4.0e5), M(-1.5e5, 1.5e5);
  std::vector<T3DPoint> loads;
  for (int i = 0; i < n; ++i) {
    // Drawn in separate declarators because function arguments have no fixed evaluation order. m1
    // is drawn even when strongAxis discards it, so for one seed both variants have the same axial
    // forces and m2 values.
    const double axial = N(rng), m1 = M(rng), m2 = M(rng);
    loads.emplace_back(axial, strongAxis ? 0 : m1, m2);
  }
  return loads;
}

void BM_DomainBuild(benchmark::State& state)
{
  // The constructor has already built the domain once, so the loop times rebuilding on the same
  // object.
  Built b(state.range(0) != 0);
  for (auto _ : state)
    benchmark::DoNotOptimize(b.ball.Build(1));
}
BENCHMARK(BM_DomainBuild)->Arg(0)->Arg(1)->ArgName("circle")->Unit(benchmark::kMillisecond);

// As many bare resultants as a build computes (20 meridians of 24 points).
void BM_BareResultants(benchmark::State& state)
{
  // The 480 calls go straight to the solver that Built's constructor handed to the ball; their
  // second argument runs from -0.01 to -0.00521.
  Built b(state.range(0) != 0);
  double r[3];
  for (auto _ : state)
    for (int i = 0; i < 20 * 24; ++i)
      benchmark::DoNotOptimize(b.solver.ComputeUltimateResultant(0, -0.01 + 1e-5 * i, -0.001, r));
}
BENCHMARK(BM_BareResultants)->Arg(0)->Arg(1)->ArgName("circle")->Unit(benchmark::kMillisecond);

void BM_RayQueries(benchmark::State& state)
{
  Built b(false);
  const auto loads = RandomLoads(10000, 1);
  for (auto _ : state)
    for (const T3DPoint& load : loads) {
      T3DPoint boundary, plane;
      double ratio;
      int code;
      b.ball.GetRayRatio(load, &boundary, &ratio, &code, &plane);
      benchmark::DoNotOptimize(ratio);
    }
  state.counters["faces"] = b.ball.GetDomainSolid()->GetFaceCount();
}
BENCHMARK(BM_RayQueries)->Unit(benchmark::kMillisecond);

// The same rays through the same faces by a plain ray-triangle test.
void BM_PlainRayTriangleLoop(benchmark::State& state)
{
  Built b(false);
  const TWEdgeSolid& solid = *b.ball.GetDomainSolid();
  std::vector<std::array<T3DPoint, 3>> faces;
  for (int i = 0; i < solid.GetFaceCount(); ++i)
    faces.push_back({solid.GetFace(i)->GetCornerPoint(0), solid.GetFace(i)->GetCornerPoint(1),
                     solid.GetFace(i)->GetCornerPoint(2)});
  const auto loads = RandomLoads(10000, 1);
  for (auto _ : state)
    for (const T3DPoint& d : loads) {
      // The ray runs from the origin through the load and t is in multiples of the load, so a load
      // of (-1e6, 0, 0) meeting a face at -2e6 gives 2. The smallest positive t wins; 1e300
      // remains if no face is hit.
      double best = 1e300;
      for (const auto& f : faces) {
        const T3DPoint e1 = f[1].Subtract(f[0]), e2 = f[2].Subtract(f[0]);
        const T3DPoint p = d.CrossProduct(e2);
        const double det = e1.Dot(p);
        // A determinant near zero means that the ray runs parallel to the face or the face has no
        // area, and dividing by it would give meaningless u, v and t.
        if (std::fabs(det) < 1e-300)
          continue;
        const T3DPoint s = f[0].Negate();
        const double u = s.Dot(p) / det;
        if (u < 0 || u > 1)
          continue;
        const T3DPoint q = s.CrossProduct(e1);
        const double v = d.Dot(q) / det;
        // u and v are weights along the two edges: 0.7 and 0.5 each pass alone, but their sum of
        // 1.2 puts the point beyond the third edge.
        if (v < 0 || u + v > 1)
          continue;
        const double t = e2.Dot(q) / det;
        if (t > 0 && t < best)
          best = t;
      }
      benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_PlainRayTriangleLoop)->Unit(benchmark::kMillisecond);

void BM_ExactSearch(benchmark::State& state)
{
  Built b(false);
  const bool fixedN = state.range(0) != 0;
  const auto loads = RandomLoads(1000, 2, state.range(1) != 0);
  // The fallback counters are static and keep their counts between runs, so only the growth is
  // used: from 12 to 262 over 1000 searches is a share of 0.25.
  long before = fixedN ? TFixedNBoundarySearch::s_fallbacks : TDomainBoundarySearch::s_fallbacks;
  long searches = 0, unanswered = 0;
  for (auto _ : state)
    for (const T3DPoint& load : loads) {
      T3DPoint boundary, plane;
      double ratio;
      int code;
      const int found = fixedN ? b.ball.GetSearchPlaneRatio(load, &boundary, &ratio, &code, &plane)
                               : b.ball.GetSearchRatio(load, &boundary, &ratio, &code, &plane);
      ++searches;
      if (!found)
        ++unanswered;
      benchmark::DoNotOptimize(ratio);
    }
  const long after = fixedN ? TFixedNBoundarySearch::s_fallbacks : TDomainBoundarySearch::s_fallbacks;
  state.counters["fallback_share"] = static_cast<double>(after - before) / static_cast<double>(searches);
  state.counters["unanswered_share"] = static_cast<double>(unanswered) / static_cast<double>(searches);
}
// The share of searches answered by the faceted fallback is in the output.
BENCHMARK(BM_ExactSearch)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"fixedN", "strongAxis"})
    ->Unit(benchmark::kMillisecond);

void BM_PredimBendingUltimate(benchmark::State& state)
{
  TReinforcedSection s;
  s.Rectangle();
  TPredimSubject subject;
  subject.section = s.section.get();
  subject.concrete = &s.concrete;
  subject.steel = &s.steel;
  // The subject is set on the class, as a pointer to a local; the null set at the end withdraws it
  // before the local goes away.
  TConcretePredim::SetSubject(&subject);
  TConcretePredim predim;
  for (double& c : predim.covers)
    c = 0.032;
  for (auto _ : state)
    benchmark::DoNotOptimize(predim.PredimBendingUltimate(-1500000, 80000, 200000));
  state.counters["trials"] = TConcretePredim::GetTrialCount();
  TConcretePredim::SetSubject(nullptr);
}
BENCHMARK(BM_PredimBendingUltimate)->Unit(benchmark::kMillisecond);

// The Lunetta pier: circle D 0.12, one 12 mm bar, l 0.30, N -100 kN; each
// check builds a mode-2 surface (48 curves of 21 points) and slices it.
void BM_PierCapacity(benchmark::State& state)
{
  TLunettaPier pier;
  // Done on each entry, not once per process, as the function ends by setting the curvature
  // surface factory to null.
  RegisterResistanceDomainServices();
  TPierCapacityCheck check;
  check.Set(&pier.concrete, &pier.steel, pier.section.get(), 0.30, nullptr);
  double capacity = 0, second = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(check.ComputeCapacity(-100000, 0, 1, &capacity, &second));
  state.counters["capacity"] = capacity;
  SetCurvatureSurfaceFactory(nullptr);
}
BENCHMARK(BM_PierCapacity)->Unit(benchmark::kMillisecond);

} // namespace
