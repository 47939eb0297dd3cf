// The report's four plan pictures (the model, the principal loads, the
// racks, the forklifts) of a solved rack warehouse, drawn by the real plan
// window as a report Build draws them: each key's view flags set as the
// dialog sets them, the window sized to the picture and fitted to it, the
// picture drawn and written into the RTF, the window sized back. The
// 13-pair warehouse of SlabRackLayout (26 rows 81 m long on a 100 × 100 m
// slab, each bay numbered with its load case as after Solve & Verify),
// with its bays split again and again so that the numbers double in the
// same pictures: 15 bays a row (390 numbers) to 240 (6,240); 30 is the
// warehouse itself. Runs on a display (xvfb-run).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <wx/frame.h>

#include "bench/slab/RackRows.h"
#include "bench/slab_ui/BenchDisplay.h"
#include "graphics/ui/GraphicWndReportPicture.h"
#include "platform/core/MessageSink.h"
#include "reports/ReportPicture.h"
#include "slab/Model.h"
#include "slab/SlabCatalogues.h"
#include "slab/ViewSetting.h"
#include "slab/ui/PlanGraphWnd.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// As the slab calculator answers its plan keys.
constexpr struct {
  const char* key;
  int flags;
} kPlanPictures[] = {
    {"DRAW_ORVNMODEL", 3 | TOrvnViewSetting::kRacks | TOrvnViewSetting::kWheels},
    {"DRAW_ORVNLOADPRINC", 78},
    {"DRAW_ORVNRACK", 84},
    {"DRAW_ORVNFORKLIFT", 100},
};

void BM_RackPlanPictures(benchmark::State& state)
{
  if (!StartBenchDisplay()) {
    state.SkipWithError("no display");
    return;
  }
  Platform::RecordingMessageSink messages;
  Platform::SetMessageSink(&messages);
  EnsureSlabCatalogues();
  const int bays = int(state.range(0));
  TOrvnModel model;
  model.Standard = kStandardEC2;
  model.RebuildSection(true);
  model.SetDefaultValues();
  model.Area.SetSize(100, 100);
  // Numbered as the solver's model numbers them: the dead load first.
  int first = 1;
  for (auto& rack : RackRows(13, bays, 81.0 / bays, 0.37)) {
    rack->FirstLoadCase = first;
    first += bays;
    model.Loads[TOrvnModel::kRackList].push_back(std::move(rack));
  }
  TOrvnViewSetting view;
  auto* frame = new wxFrame(nullptr, wxID_ANY, "plan pictures");
  frame->SetClientSize(kWidth, kHeight);
  frame->Show();
  auto* plan = new COrvnGraphWnd(&view);
  if (!plan->Create(frame, 100, wxRect(0, 0, kWidth, kHeight), true)) {
    frame->Destroy();
    state.SkipWithError("the plan window was not made");
    return;
  }
  wxTheApp->ProcessPendingEvents();
  plan->SetModel(&model);
  CGraphicWndReportPicture picture(*plan);
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const auto& p : kPlanPictures) {
      view.Flags = p.flags;
      CRect rect;
      const bool sized = picture.GetPictureRect(rect);
      if (sized)
        rect = ClampReportPictureRect(rect);
      std::string rtf;
      picture.WriteRtfPicture(rtf, sized ? &rect : nullptr);
      bytes += rtf.size();
    }
  }
  state.counters["labels"] = double(first - 1);
  state.counters["rtf_bytes"] = double(bytes);
  state.counters["fit_passes"] = plan->GetFitPasses();
  plan->SetModel(nullptr);
  frame->Destroy();
  wxTheApp->ProcessPendingEvents();
}

BENCHMARK(BM_RackPlanPictures)->Arg(15)->Arg(30)->Arg(60)->Arg(120)->Arg(240)->Unit(benchmark::kMillisecond);

} // namespace
