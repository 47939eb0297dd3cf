// The EC2 report of a solved 20 x 20 m slab (6,400 plates) with every
// picture key drawn by real windows: the plan window for the plan keys, the
// result window for the result maps. Timed right after a solve (cold result
// caches) and again (warm), and the same picture calls alone, so that the
// fill's own share is the report less the pictures. Runs on a display
// (xvfb-run).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include <wx/frame.h>

#include "bench/slab/EC2SlabScene.h"
#include "bench/slab_ui/BenchDisplay.h"
#include "femodel/ModelFem.h"
#include "foundation/Units.h"
#include "graphics/ui/GraphicWndReportPicture.h"
#include "platform/core/MessageSink.h"
#include "reports/CalcMachineRichEditReport.h"
#include "reports/ReportPicture.h"
#include "results/ResultComponents.h"
#include "reports/RichEditReportCtrl.h"
#include "slab/Model.h"
#include "slab/OrvnDictionary.h"
#include "slab/OrvnPictureKeys.h"
#include "slab/OrvnReportResults.h"
#include "slab/OrvnSlabReportResults.h"
#include "slab/ProjectFile.h"
#include "slab/Results.h"
#include "slab/SlabCatalogues.h"
#include "slab/ViewSetting.h"
#include "slab/ui/FemGraphWnd.h"
#include "slab/ui/PlanGraphWnd.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// One report picture: which window draws it, and how it is set up first.
struct KeyedPicture {
  const char* key;
  int planFlags;     // plan keys: the view flags the dialog sets
  int resultOffset;  // result keys: the component after the displacement
};

// As the slab calculator answers its picture keys.
constexpr KeyedPicture kPictures[] = {
    {"DRAW_ORVNMODEL", 3, -1},        {"DRAW_ORVNLOADPRINC", 78, -1},      {"DRAW_ORVNRACK", 84, -1},
    {"DRAW_ORVNFORKLIFT", 100, -1},   {"DRAW_ORVNFEM_DZ", 0, 0},           {"DRAW_ORVNFEM_GRDSTRESS", 0, 1},
    {"DRAW_ORVNFEM_STRESS11", 0, 2},  {"DRAW_ORVNFEM_STRESSCONCRETE", 0, 3}, {"DRAW_ORVNFEM_STRESSREINF", 0, 4},
    {"DRAW_ORVNMAX_MOMENT11", 0, 5},  {"DRAW_ORVNMAX_MOMENT22", 0, 6},
};

// The solved slab and the two windows that draw its pictures, made once.
struct Scene : SolvedEC2Slab, ICalcMachinePictureSource {
  Scene()
  {
    if (!StartBenchDisplay())
      return;
    RegisterBenchResultComponents();
    GetSlabResults().Bind(&model);
    if (!Solve() || !model.Analysis.ModelFem) {
      for (const auto& entry : messages.entries)
        std::fprintf(stderr, "%s\n", entry.text.c_str());
      return;
    }
    frame = new wxFrame(nullptr, wxID_ANY, "report pictures");
    frame->SetClientSize(2 * kWidth, kHeight);
    frame->Show();
    plan = new COrvnGraphWnd(&view);
    result = new COrvnFEMGraphWnd;
    if (!plan->Create(frame, 100, wxRect(0, 0, kWidth, kHeight), true) ||
        !result->Create(frame, 102, wxRect(kWidth, 0, kWidth, kHeight), true))
      return;
    wxTheApp->ProcessPendingEvents();
    plan->SetModel(&model);
    result->SetArea(&model.Area);
    result->SetModel(model.Analysis.ModelFem.get());
    planPicture = std::make_unique<CGraphicWndReportPicture>(*plan);
    resultPicture = std::make_unique<CGraphicWndReportPicture>(*result);
    ready = true;
  }

  IReportPictureWindow* GetPictureWindow(const std::string& key) override
  {
    for (const KeyedPicture& p : kPictures)
      if (key == p.key)
        return Show(p);
    return nullptr;
  }

  // Sets the window up for the picture, as the dialog does, and hands it out.
  IReportPictureWindow* Show(const KeyedPicture& p)
  {
    if (p.resultOffset < 0) {
      view.Flags = p.planFlags;
      return planPicture.get();
    }
    GetSlabResults().Bind(&model);
    result->GetViewSetting().ShownPlateResult = TPlateValue::Get(kOrvnResultDZ + p.resultOffset);
    result->SetArea(&model.Area);
    result->RefreshResults();
    return resultPicture.get();
  }

  bool ready = false;
  TOrvnViewSetting view;
  wxFrame* frame = nullptr;
  COrvnGraphWnd* plan = nullptr;
  COrvnFEMGraphWnd* result = nullptr;
  std::unique_ptr<CGraphicWndReportPicture> planPicture, resultPicture;
};

Scene* ReadyScene(benchmark::State& state)
{
  static Scene scene;
  if (scene.ready)
    return &scene;
  state.SkipWithError("no display, or the slab did not solve");
  return nullptr;
}

void Report(benchmark::State& state, bool cold)
{
  Scene* scene = ReadyScene(state);
  if (!scene)
    return;
  const std::string path = "/tmp/mirandel-bench-" + std::to_string(getpid()) + "-pictures.rtf";
  std::ofstream(path, std::ios::binary) << ReadEC2Template();
  TimeEC2Report(state, *scene, *scene, path, cold);
  unlink(path.c_str());
}

void BM_EC2ReportWithPictures_Cold(benchmark::State& state)
{
  Report(state, true);
}
void BM_EC2ReportWithPictures_Warm(benchmark::State& state)
{
  Report(state, false);
}

// The picture calls of one report alone: each key of the template, in its
// order, set up and written as the report does.
void BM_EC2ReportPicturesOnly(benchmark::State& state)
{
  Scene* scene = ReadyScene(state);
  if (!scene)
    return;
  const std::string text = ReadEC2Template();
  std::vector<const KeyedPicture*> keys;
  for (size_t at = 0; (at = text.find('%', at)) != std::string::npos;) {
    const size_t end = text.find('%', at + 1);
    if (end == std::string::npos)
      break;
    const std::string key = text.substr(at + 1, end - at - 1);
    bool picture = false;
    for (const KeyedPicture& p : kPictures)
      if (key == p.key) {
        keys.push_back(&p);
        picture = true;
      }
    at = picture ? end + 1 : at + 1;
  }
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const KeyedPicture* p : keys) {
      IReportPictureWindow* window = scene->Show(*p);
      CRect rect;
      const bool sized = window->GetPictureRect(rect);
      if (sized)
        rect = ClampReportPictureRect(rect);
      const COLORREF foreground = window->GetForegroundColor();
      window->SetForegroundColor(0);
      std::string rtf;
      window->WriteRtfPicture(rtf, sized ? &rect : nullptr);
      window->SetForegroundColor(foreground);
      bytes += rtf.size();
      const char* kind = p->resultOffset < 0 ? "plan" : "map";
      state.counters[std::string(kind) + "_w"] = rect.right - rect.left;
      state.counters[std::string(kind) + "_h"] = rect.bottom - rect.top;
    }
  }
  state.counters["pictures"] = double(keys.size());
  state.counters["rtf_bytes"] = double(bytes);
}

BENCHMARK(BM_EC2ReportWithPictures_Cold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EC2ReportWithPictures_Warm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EC2ReportPicturesOnly)->Unit(benchmark::kMillisecond);

} // namespace
