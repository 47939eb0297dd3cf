// The slab's result map of 40,000 plates (a 50 x 50 m slab at 0.25 m):
// drawn by the result window as it shows it, taken as a report picture,
// and its coloured plates alone, against the same quads filled plainly in
// one colour through the drawing context on the same device. Runs on a
// display (xvfb-run).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>

#include "bench/slab_ui/BenchDisplay.h"
#include "femodel/CombiManager.h"
#include "femodel/FemEntity.h"
#include "femodel/ModelFem.h"
#include "femodel/Plate.h"
#include "foundation/Units.h"
#include "graphics/DoubleDC.h"
#include "graphics/ViewState.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WxDC.h"
#include "results/ResultComponents.h"
#include "results/ResultTables.h"
#include "slab/Model.h"
#include "slab/ui/FemGraphWnd.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kPlatesPerSide = 200;
constexpr double kSide = 50.0;

// A settlement bowl: deepest at the centre.
int BowlValues(TPlateValue*, TPlate& plate, int* count, const CFemViewSetting&)
{
  auto& b = GetResultBuffers();
  for (int i = 0; i < plate.GetNodeCount(); ++i) {
    const T3DPoint p = plate.GetNode(i)->GetPosition();
    b.values[i] = -1e-3 * std::cos(p.x / kSide * 3) * std::cos(p.y / kSide * 3);
  }
  *count = plate.GetNodeCount();
  return rfColours;
}

int BowlRange(TPlateValue* c, TPlate& plate, double* max, double* min)
{
  int n = 0;
  BowlValues(c, plate, &n, CFemViewSetting());
  for (int i = 0; i < n; ++i) {
    *max = std::max(*max, GetResultBuffers().values[i]);
    *min = std::min(*min, GetResultBuffers().values[i]);
  }
  return 1;
}

// The display, the meshed slab and the window showing its result, made once.
struct Scene {
  Scene()
  {
    if (!StartBenchDisplay())
      return;
    ready = true;
    GetAppUnitTables().SetUnits(kProductBaseUnits, kSIDisplayUnits);
    RegisterBenchResultComponents();
    slab.Area.SetSize(kSide, kSide);
    slab.Area.RecalcDomeCentres();
    fem.Init("bench");
    fem.SetOwnershipMask(fmNodes | fmPlates);
    fem.GetLoadCaseManager(1)->AddLoadCase("Dead");
    fem.GetLoadCaseManager(1)->AddLoadCase("Wheels");
    const int n = kPlatesPerSide;
    const double step = kSide / n;
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i)
        fem.GetNodes().push_back(new TNode(-kSide / 2 + i * step, -kSide / 2 + j * step, 0));
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        auto* plate = new TPlate(4, 1);
        const int a = j * (n + 1) + i;
        plate->GetNodeIndices() = {a, a + 1, a + n + 2, a + n + 1};
        plate->SetNumber(int(fem.GetPlates().size()));
        fem.GetPlates().push_back(plate);
      }
    value = TPlateValue::Create(-1, "DZ", TPlateValue::GetRegistrySize(), 0xFF, uqLength, 0);
    SetResultValuesCallback(value, BowlValues);
    SetResultRangeCallback(value, BowlRange);

    frame = new wxFrame(nullptr, wxID_ANY, "result map");
    frame->SetClientSize(kWidth, kHeight);
    frame->Show();
    window = new COrvnFEMGraphWnd;
    window->Create(frame, 102, wxRect(0, 0, kWidth, kHeight), true);
    wxTheApp->ProcessPendingEvents();
    window->SetArea(&slab.Area);
    window->SetModel(&fem);
    window->GetViewSetting().ShownPlateResult = value;
    window->SetArea(&slab.Area);
    window->RefreshResults();
  }

  bool ready = false;
  TOrvnModel slab;
  TModelFem fem;
  TPlateValue* value = nullptr;
  wxFrame* frame = nullptr;
  COrvnFEMGraphWnd* window = nullptr;
};

Scene& GetScene()
{
  static Scene scene;
  return scene;
}

// The scene, or null (the run skipped) without a display.
Scene* ReadyScene(benchmark::State& state)
{
  Scene& scene = GetScene();
  if (scene.ready)
    return &scene;
  state.SkipWithError("no display");
  return nullptr;
}

// Times `draw` on a bitmap device through the window's view.
template <class Draw> void DrawOnBitmap(benchmark::State& state, const Draw& draw)
{
  Scene* scene = ReadyScene(state);
  if (!scene)
    return;
  wxBitmap bitmap(kWidth, kHeight, 24);
  wxMemoryDC memory(bitmap);
  CWxDC device(memory);
  for (auto _ : state) {
    TDoubleDC dc(&device, &scene->window->GetViewState(), &scene->window->GetDrawData(), nullptr);
    draw(*scene, dc);
  }
}

void BM_ResultMapInTheWindow(benchmark::State& state)
{
  Scene* scene = ReadyScene(state);
  if (!scene)
    return;
  wxImage image;
  for (auto _ : state)
    benchmark::DoNotOptimize(scene->window->RenderImage(image));
  state.counters["plates"] = double(scene->fem.GetPlates().size());
}
BENCHMARK(BM_ResultMapInTheWindow)->Unit(benchmark::kMillisecond);

void BM_ResultMapAsReportPicture(benchmark::State& state)
{
  Scene* scene = ReadyScene(state);
  if (!scene)
    return;
  CRect rect;
  scene->window->GetReportRect(rect);
  for (auto _ : state) {
    std::string rtf;
    scene->window->WriteRtfPicture(rtf, 1.0, 0, rect);
    benchmark::DoNotOptimize(rtf.size());
  }
}
BENCHMARK(BM_ResultMapAsReportPicture)->Unit(benchmark::kMillisecond);

void BM_ColouredPlatesOnly(benchmark::State& state)
{
  DrawOnBitmap(state, [](Scene& scene, TDoubleDC& dc) { scene.window->DrawPlates(&dc); });
}
BENCHMARK(BM_ColouredPlatesOnly)->Unit(benchmark::kMillisecond);

void BM_PlainQuads(benchmark::State& state)
{
  DrawOnBitmap(state, [](Scene& scene, TDoubleDC& dc) {
    dc.SetColor(2, 0x00A0FF);
    for (TPlate* plate : scene.fem.GetPlates()) {
      T2DPoint quad[4];
      for (int i = 0; i < 4; ++i) {
        const T3DPoint p = plate->GetNode(i)->GetPosition();
        quad[i] = T2DPoint(p.x, p.y);
      }
      dc.FillPolygon2D(quad, 4);
    }
  });
}
BENCHMARK(BM_PlainQuads)->Unit(benchmark::kMillisecond);

} // namespace
