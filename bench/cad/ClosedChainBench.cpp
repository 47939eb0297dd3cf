// A closed outline of loose segments, shuffled and half of them reversed,
// joined into one polycurve: BuildClosedChain against one pass through a
// map of end points, and against the search that tries every curve left at
// each step.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "cad/entities/Line.h"
#include "cad/entities/Polycurve.h"
#include "platform/core/MessageSink.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The sides of a polygon of n corners on a circle of radius 1000 (the
// corners of a site plan in millimetres), in a fixed shuffled order.
std::vector<std::pair<T3DPoint, T3DPoint>> ShuffledOutline(int n)
{
  std::vector<T3DPoint> corners;
  for (int i = 0; i < n; ++i)
    corners.emplace_back(1000 * std::cos(2 * kPi * i / n), 1000 * std::sin(2 * kPi * i / n), 0);
  std::vector<std::pair<T3DPoint, T3DPoint>> sides;
  std::mt19937 random(7);
  for (int i = 0; i < n; ++i) {
    const T3DPoint& a = corners[i];
    const T3DPoint& b = corners[(i + 1) % n];
    sides.push_back(random() % 2 ? std::pair{a, b} : std::pair{b, a});
  }
  std::shuffle(sides.begin(), sides.end(), random);
  return sides;
}

std::vector<TEntity*> Lines(const std::vector<std::pair<T3DPoint, T3DPoint>>& sides)
{
  std::vector<TEntity*> lines;
  for (const auto& [a, b] : sides)
    lines.push_back(new TLine(a, b, -1));
  return lines;
}

void BM_BuildClosedChain(benchmark::State& state)
{
  const auto sides = ShuffledOutline(int(state.range(0)));
  Platform::ScopedTraceRecorder quiet;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<TEntity*> list = Lines(sides);
    auto chain = std::make_unique<TPolycurve>();
    state.ResumeTiming();
    T3DPoint end;
    const int closed = chain->BuildClosedChain(list, end);
    benchmark::DoNotOptimize(closed);
    state.PauseTiming();
    if (!closed || chain->GetMemberCount() != sides.size())
      state.SkipWithError("the outline did not close");
    chain.reset();
    quiet.sink.lines.clear();
    state.ResumeTiming();
  }
}

// The same chain by one pass: each end point, rounded, names the curves
// that end there.
void BM_JoinThroughEndPointMap(benchmark::State& state)
{
  const auto sides = ShuffledOutline(int(state.range(0)));
  const auto key = [](const T3DPoint& p) {
    return std::pair{std::llround(p.x * 1e6), std::llround(p.y * 1e6)};
  };
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<TEntity*> list = Lines(sides);
    state.ResumeTiming();
    std::vector<TLine*> lines;
    std::map<std::pair<long long, long long>, std::vector<size_t>> ends;
    for (size_t i = 0; i < list.size(); ++i) {
      lines.push_back(static_cast<TLine*>(list[i]));
      ends[key(lines[i]->GetStart())].push_back(i);
      ends[key(lines[i]->GetEnd())].push_back(i);
    }
    std::vector<char> used(lines.size(), 0);
    std::vector<TLine*> chain{lines[0]};
    used[0] = 1;
    for (;;) {
      const T3DPoint at = chain.back()->GetEnd();
      TLine* next = nullptr;
      for (size_t i : ends[key(at)])
        if (!used[i]) {
          used[i] = 1;
          next = lines[i];
          break;
        }
      if (!next)
        break;
      if (key(next->GetStart()) != key(at))
        next->ReverseChain(nullptr);
      chain.push_back(next);
    }
    benchmark::DoNotOptimize(chain.data());
    state.PauseTiming();
    if (chain.size() != lines.size() || key(chain.back()->GetEnd()) != key(chain.front()->GetStart()))
      state.SkipWithError("the outline did not close");
    for (TEntity* e : list)
      delete e;
    state.ResumeTiming();
  }
}

// Each step tries the curves left in list order with Connect, as the
// chain search did before its end points were indexed.
void BM_TryEveryCurveLeft(benchmark::State& state)
{
  const auto sides = ShuffledOutline(int(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<TEntity*> list = Lines(sides);
    state.ResumeTiming();
    std::vector<TEntity1D*> left;
    for (TEntity* e : list)
      left.push_back(static_cast<TEntity1D*>(e));
    TEntity1D* current = left.front();
    left.erase(left.begin());
    size_t joined = 1;
    for (bool found = true; found;) {
      found = false;
      for (auto it = left.begin(); it != left.end(); ++it)
        if (current->Connect(*it, 0)) {
          current = *it;
          left.erase(it);
          ++joined;
          found = true;
          break;
        }
    }
    benchmark::DoNotOptimize(joined);
    state.PauseTiming();
    if (joined != sides.size())
      state.SkipWithError("the outline did not close");
    for (TEntity* e : list)
      delete e;
    state.ResumeTiming();
  }
}

} // namespace

BENCHMARK(BM_BuildClosedChain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinThroughEndPointMap)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TryEveryCurveLeft)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);
