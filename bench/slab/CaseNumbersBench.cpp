// The case numbers of a rack warehouse's plan picture, placed as the plan
// draws them: every rack through TOrvnRack::Draw, one placer for the
// picture. The 13-pair warehouse of SlabRackLayout (26 rows of racks
// 81 m long on a 100 × 100 m slab) in a report picture of 640 × 480
// pixels, with its bays split again and again so that the numbers double
// in the same picture: 15 bays a row (390 numbers) to 240 (6,240). The
// device measures a figure 7 pixels wide and 13 high, as Arial of 10
// pixels about is, and draws nothing. Counters: the numbers, the time per
// number (time_per_label) and the share of them that lie clear of every
// other (clear_share).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/graphics/CountingDC.h"
#include "bench/slab/RackRows.h"
#include "graphics/DoubleDC.h"
#include "graphics/ViewState.h"
#include "slab/LabelLayout.h"
#include "slab/Load.h"
#include "slab/SlabCatalogues.h"
#include "slab/ViewSetting.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

// Measures texts, draws nothing.
class CFigureDC : public CountingDC {
public:
  CFigureDC() : CountingDC(0) { m_clipBox = {0, 0, kWidth, kHeight}; }
  CSize GetTextExtent(const std::string& text) const override { return {7 * int(text.size()), 13}; }
};

// The 13 pairs of rows 81 m long in `bays` bays, numbered on from the
// first.
std::vector<std::unique_ptr<TOrvnRack>> Racks(int bays)
{
  auto racks = RackRows(13, bays, 81.0 / bays, 0.37);
  int first = 1;
  for (auto& rack : racks) {
    rack->FirstLoadCase = first;
    first += bays;
  }
  return racks;
}

void BM_RackCaseNumbers(benchmark::State& state)
{
  EnsureSlabCatalogues();
  const auto racks = Racks(int(state.range(0)));
  CFigureDC device;
  TViewState view;
  view.SetViewport(kWidth, kHeight);
  // The slab and a tenth about it, as the plan window fits it.
  T2DRect window(-55, -55, 55, 55);
  view.SetWindow(window, true);
  TDoubleDC dc(&device, &view, nullptr, nullptr);
  TOrvnViewSetting setting;
  setting.Flags = TOrvnViewSetting::kRacks | TOrvnViewSetting::kLoadCases;
  auto place = [&] {
    TLabelPlacer placer;
    setting.PlacedLabels = &placer;
    for (const auto& rack : racks)
      rack->Draw(dc, setting);
    setting.PlacedLabels = nullptr;
    return placer.Placed();
  };
  for (auto _ : state)
    benchmark::DoNotOptimize(place());
  const std::vector<CRect> boxes = place();
  const size_t labels = boxes.size();
  // Clear of every other: a plain count, outside the timing.
  size_t clear = 0;
  for (size_t i = 0; i < boxes.size(); ++i) {
    bool alone = true;
    for (size_t j = 0; j < boxes.size() && alone; ++j)
      alone = i == j || !BoxesOverlap(boxes[i], boxes[j]);
    clear += alone;
  }
  state.counters["labels"] = double(labels);
  state.counters["time_per_label"] = benchmark::Counter(
      double(labels), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["clear_share"] = labels ? double(clear) / double(labels) : 0;
}

BENCHMARK(BM_RackCaseNumbers)->Arg(15)->Arg(30)->Arg(60)->Arg(120)->Arg(240)->Unit(benchmark::kMillisecond);

} // namespace
