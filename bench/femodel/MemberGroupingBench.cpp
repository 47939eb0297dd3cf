// Member grouping of a frame of 5 x 5 columns at 6 m with storeys of 3.2 m:
// each storey height of a column in 8 elements, each 6 m span in 20, so
// that ten storeys make exactly 10,000 elements (2,000 + 8,000) and twenty
// make 20,000. Grouping gives 25 pillar lines, ten beam lines and one
// storey per floor. The floor is one pass that computes every element's
// inclination and visits each node's links. Each also runs on a thread
// with a 256 KiB stack. Peak memory is counted through operator new.
//
// A second case: one straight line of 0.1 m elements listed in shuffled
// order (5,000 and 10,000), grouped into its member and built into one
// super-beam, against the same floor pass over the line. Besides the wall
// time each reports the time its work spent on a processor (cpu_ms).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <algorithm>
#include <new>
#include <random>
#include <stdexcept>
#include <vector>

#include "FrameGrid.h"
#include "femodel/MemberGrouping.h"
#include "femodel/ModelFem.h"
#include "femodel/PostBeam.h"
#include "femodel/StructuralParts.h"
#include "femodel/SuperBeam.h"

namespace {

std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};

void Count(long long bytes)
{
  const long long live = g_live += bytes;
  long long peak = g_peak.load();
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
}

} // namespace

namespace {

void Release(void* p)
{
  if (p)
    Count(-(long long)malloc_usable_size(p));
  std::free(p);
}

} // namespace

void* operator new(size_t size)
{
  void* p = std::malloc(size ? size : 1);
  if (!p)
    throw std::bad_alloc();
  Count((long long)malloc_usable_size(p));
  return p;
}

void operator delete(void* p) noexcept
{
  Release(p);
}

void operator delete(void* p, size_t) noexcept
{
  Release(p);
}

namespace {

struct FrameModel {
  TModelFem model;
  std::unique_ptr<TMaterialFemPart> material;

  explicit FrameModel(int storeys)
  {
    model.Init("frame");
    model.SetOwnershipMask(fmNodes);
    SetCurrentModelFem(&model);
    material = std::make_unique<TMaterialFemPart>("Acciaio", 1, 0);
    auto& nodes = model.GetNodes();
    auto node = [&nodes](double x, double y, double z) {
      nodes.push_back(new TNode(x, y, z));
      return int(nodes.size()) - 1;
    };
    int number = 0;
    auto beam = [&](int a, int b) {
      auto* e = new TPostBeam(a, b, -1, -1, 0, 0);
      e->SetNumber(number++);
      e->ComputeLength();
      e->ComputeLocalAxes();
      e->LinkNodes();
      material->AddEntity(e);
    };
    BuildFrameGrid(storeys, node, beam);
  }
  ~FrameModel()
  {
    material.reset();
    SetCurrentModelFem(nullptr);
  }
};

// A line along X at z = 3 of `count` elements of 0.1 m, added to the
// material part in a shuffled order.
struct ChainModel {
  TModelFem model;
  std::unique_ptr<TMaterialFemPart> material;
  TPostBeam* first = nullptr; // the element at the line's start

  explicit ChainModel(int count)
  {
    model.Init("chain");
    model.SetOwnershipMask(fmNodes);
    SetCurrentModelFem(&model);
    material = std::make_unique<TMaterialFemPart>("Acciaio", 1, 0);
    auto& nodes = model.GetNodes();
    for (int i = 0; i <= count; ++i)
      nodes.push_back(new TNode(0.1 * i, 0, 3));
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
      order[size_t(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(48));
    for (int i : order) {
      auto* e = new TPostBeam(i, i + 1, -1, -1, 0, 0);
      e->SetNumber(i);
      e->ComputeLength();
      e->ComputeLocalAxes();
      e->LinkNodes();
      material->AddEntity(e);
      if (i == 0)
        first = e;
    }
  }
  ~ChainModel()
  {
    material.reset();
    SetCurrentModelFem(nullptr);
  }
};

double ThreadCpuSeconds()
{
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Runs the work on a thread with a 256 KiB stack.
void OnSmallStack(const std::function<void()>& work)
{
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 256 * 1024);
  pthread_t thread;
  auto call = [](void* p) -> void* {
    (*static_cast<const std::function<void()>*>(p))();
    return nullptr;
  };
  if (pthread_create(&thread, &attr, call, const_cast<std::function<void()>*>(&work)) != 0)
    throw std::runtime_error("no thread");
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

bool GroupedAsExpected(TMaterialFemPart& material, int storeys)
{
  int pillarLines = 0, beamLines = 0, floors = 0;
  for (TPart* sub : material.GetSubParts()) {
    if (sub->GetName() == "Pilastrate")
      for (TPart* line : sub->GetSubParts())
        pillarLines += line->GetEntities().size() == size_t(kColumnElements * storeys);
    if (auto* floor = dynamic_cast<TFramePart*>(sub)) {
      floors += floor->GetSubParts().size() == 2 * kColumns;
      for (TPart* line : floor->GetSubParts())
        beamLines += line->GetEntities().size() == size_t(kSpanElements * (kColumns - 1));
    }
  }
  return pillarLines == kColumns * kColumns && beamLines == 2 * kColumns * storeys && floors == storeys;
}

// Each run is timed where it runs (on the small-stack thread too), so that
// starting the thread is not counted.
template <class Model>
void Measure(benchmark::State& state, bool smallStack, const std::function<void(Model&)>& work,
             double elements)
{
  long long peak = 0;
  double cpuSeconds = 0;
  for (auto _ : state) {
    auto frame = std::make_unique<Model>(int(state.range(0)));
    const long long base = g_live.load();
    g_peak = base;
    double seconds = 0;
    auto timed = [&] {
      const double cpuStart = ThreadCpuSeconds();
      const auto start = std::chrono::steady_clock::now();
      work(*frame);
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      cpuSeconds += ThreadCpuSeconds() - cpuStart;
    };
    if (smallStack)
      OnSmallStack(timed);
    else
      timed();
    state.SetIterationTime(seconds);
    peak = std::max(peak, g_peak.load() - base);
    frame.reset();
  }
  state.counters["elements"] = elements;
  state.counters["peak_bytes"] = double(peak);
  // The time the work spent on a processor: on a loaded machine the wall
  // time also counts the waits for one.
  state.counters["cpu_ms"] = benchmark::Counter(cpuSeconds * 1e3, benchmark::Counter::kAvgIterations);
}

double FrameElements(int storeys)
{
  return double(storeys * kColumns * kColumns * kColumnElements +
                storeys * 2 * kColumns * (kColumns - 1) * kSpanElements);
}

void Group(FrameModel& frame)
{
  SetCurrentModelFem(&frame.model);
  frame.material->GroupMembers();
}

void GroupChecked(benchmark::State& state, bool smallStack)
{
  const int storeys = int(state.range(0));
  Measure<FrameModel>(
      state, smallStack,
      [&](FrameModel& frame) {
        Group(frame);
        if (!GroupedAsExpected(*frame.material, storeys))
          state.SkipWithError("the frame did not group into its lines and storeys");
      },
      FrameElements(storeys));
}

// Grouped into one member, whose elements make one super-beam in order.
void BuildChecked(benchmark::State& state, bool smallStack)
{
  const int count = int(state.range(0));
  Measure<ChainModel>(
      state, smallStack,
      [&](ChainModel& chain) {
        SetCurrentModelFem(&chain.model);
        chain.material->GroupMembers();
        std::vector<TBeam*> beams;
        for (TEntity* e : chain.first->GetPart()->GetEntities())
          beams.push_back(static_cast<TBeam*>(e));
        TSuperBeam superBeam;
        const int code = superBeam.Build(beams, kBreakAtFramingIn | kBreakAtReleases | kBreakAtSupports);
        bool ordered = code == kSuperBeamOk && superBeam.GetBeams().size() == size_t(count);
        for (size_t i = 0; ordered && i < superBeam.GetBeams().size(); ++i)
          ordered = static_cast<TPostBeam*>(superBeam.GetBeams()[i])->GetNumber() == int(i);
        if (!ordered)
          state.SkipWithError("the line did not build into one super-beam in order");
      },
      double(count));
}

// The floor: every element's inclination and every node's links.
template <class Model> void Floor(Model& frame)
{
  SetCurrentModelFem(&frame.model);
  double sum = 0;
  for (TEntity* e : frame.material->GetEntities())
    sum += AngleFromVertical(static_cast<TPostBeam*>(e)->GetLocalAxis(2));
  size_t links = 0;
  for (TNode* n : frame.model.GetNodes())
    if (n->HasLinkList())
      for (TParameter* p : n->GetLinks())
        links += dynamic_cast<TPostBeam*>(p) != nullptr;
  benchmark::DoNotOptimize(sum);
  benchmark::DoNotOptimize(links);
}

void BM_GroupFrame(benchmark::State& state)
{
  GroupChecked(state, false);
}
void BM_GroupFrameSmallStack(benchmark::State& state)
{
  GroupChecked(state, true);
}
void BM_FloorPass(benchmark::State& state)
{
  Measure<FrameModel>(state, false, Floor<FrameModel>, FrameElements(int(state.range(0))));
}
void BM_FloorPassSmallStack(benchmark::State& state)
{
  Measure<FrameModel>(state, true, Floor<FrameModel>, FrameElements(int(state.range(0))));
}
void BM_BuildChain(benchmark::State& state)
{
  BuildChecked(state, false);
}
void BM_BuildChainSmallStack(benchmark::State& state)
{
  BuildChecked(state, true);
}
// The grouping of the line alone, to tell its share from the building's.
void BM_GroupChain(benchmark::State& state)
{
  Measure<ChainModel>(
      state, false,
      [](ChainModel& chain) {
        SetCurrentModelFem(&chain.model);
        chain.material->GroupMembers();
      },
      double(state.range(0)));
}
void BM_ChainFloorPass(benchmark::State& state)
{
  Measure<ChainModel>(state, false, Floor<ChainModel>, double(state.range(0)));
}
void BM_ChainFloorPassSmallStack(benchmark::State& state)
{
  Measure<ChainModel>(state, true, Floor<ChainModel>, double(state.range(0)));
}

} // namespace

BENCHMARK(BM_GroupFrame)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_FloorPass)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_GroupFrameSmallStack)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_FloorPassSmallStack)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_BuildChain)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_GroupChain)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ChainFloorPass)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_BuildChainSmallStack)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ChainFloorPassSmallStack)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime();
