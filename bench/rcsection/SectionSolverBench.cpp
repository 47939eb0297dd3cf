// The resultant routines that a resistance domain calls for every strain
// plane it visits, and the cracked working-stress solution.
#include <benchmark/benchmark.h>

#include <cmath>

#include "rcsection/SectionSolver.h"
#include "sections/SolidRegions.h"

namespace {

SRodPosition Bar(double x, double y, int d)
{
  SRodPosition r;
  r.x = x;
  r.y = y;
  r.d = d;
  return r;
}

// TSectionSolver takes the addresses of both members, so a Rectangle has to be declared before its
// solver and outlive it.
struct Rectangle {
  TRectSolidRegion region;
  TRodArray rods = {Bar(-0.1, -0.2, 20), Bar(0, -0.2, 20), Bar(0.1, -0.2, 20), Bar(-0.1, 0.2, 16), Bar(0.1, 0.2, 16)};
  Rectangle() { region.SetDimensions(0.5, 0.3, 0, 0, 0, 0); }
};

void UltimateResultantSkewPlane(benchmark::State& state)
{
  Rectangle s;
  TSectionSolver solver(&s.region, &s.rods, 15);
  solver.SetMaterialValues(0.85 * 25e6 / 1.5, 450e6 / 1.15, 200e9);
  solver.ComputeSectionProperties(true);
  double out[3];
  double a = 0;
  for (auto _ : state) {
    // The first two arguments keep a length of 0.01 and turn by 0.01 radians a pass, so successive
    // calls get different planes and about 628 of them make a full turn.
    a += 0.01;
    solver.ComputeUltimateResultant(0.01 * std::cos(a), 0.01 * std::sin(a), -0.0005, out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(UltimateResultantSkewPlane);

void UltimateResultantCircle(benchmark::State& state)
{
  TCircularSolidRegion circle;
  circle.SetDimensions(0.3, 0, 0, 0, 0, 0);
  TRodArray rods;
  // The factor 0.785398 is pi / 4, so the eight bars stand 45 degrees apart on a radius of 0.11.
  for (int i = 0; i < 8; ++i)
    rods.push_back(Bar(0.11 * std::cos(i * 0.785398), 0.11 * std::sin(i * 0.785398), 16));
  TSectionSolver solver(&circle, &rods, 15);
  solver.SetMaterialValues(0.85 * 25e6 / 1.5, 450e6 / 1.15, 200e9);
  double out[3];
  // Every pass solves the same plane, unlike the turning one above.
  for (auto _ : state) {
    solver.ComputeUltimateResultant(0, -0.0348, 0.0017, out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(UltimateResultantCircle);

void CrackedSolution(benchmark::State& state)
{
  Rectangle s;
  TSectionSolver solver(&s.region, &s.rods, 15);
  for (auto _ : state)
    benchmark::DoNotOptimize(solver.Solve(-200e3, 80e3, 10e3));
}
BENCHMARK(CrackedSolution);

} // namespace
