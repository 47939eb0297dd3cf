// What the user of the calculator waits for on the 50 × 50 m warehouse
// slab of bench/slab (EC2, automatic mesh; dead load 5 kPa, live load
// 10 kPa on 10 × 10 cells, two racks of 2 × 4 bays, three wheel groups:
// 120 cases), through the program's own dialog as a user drives it: Solve
// & Verify clicked on the report page (its button's click event) until the
// result map is painted and the program is idle again, then Build clicked
// until the report is shown, then Build again. The road is the window's
// own: its progress windows, the map painted on the display, the report's
// real pictures drawn by the plan and result windows. The stages of Solve
// & Verify are read off its progress window as it names them (to within
// the window's tenth of a second). Seconds as counters: model_s, solve_s,
// results_s (to the map painted), map_paint_s (the painting alone),
// first_build_s of which pictures_s (the windows set up and drawn for the
// report) and report_s (the rest); wait_s is Solve & Verify and the first
// Build, wait_per_solve that over the solve stage; peak_MiB the largest
// memory the process held from the click on (resident pages and the
// pages of the solve's in-memory files, sampled, or the resident
// high-water mark if higher). The argument is the solve's road: 0 the
// program's (cases held a block at a time), 1 the result files' (each case
// written to disk and read back), for a side-by-side row; run each row in
// a process of its own (--benchmark_filter) so that their peaks stay
// apart. Runs on a display
// (xvfb-run); skips without. With MIRANDEL_BENCH_SAVE_WAREHOUSE=path it
// saves the warehouse it enters there: Warehouse.mrd beside this file, which
// window_wait.py opens in the real program to measure the same wait from
// outside, driving the window with xdotool (its header says how).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/progdlg.h>

#include "app/MirandelApp.h"
#include "app/MirandelDlg.h"
#include "femodel/ModelFem.h"
#include "reports/CalcMachineReport.h"
#include "reports/ReportPicture.h"
#include "slab/SolverModel.h"
#include "slab/testing/SolveSettings.h"
#include "slab/ui/AnalysisProgress.h"
#include "slab/ui/OrvnAnalysisPages.h"
#include "slab/ui/OrvnPage.h"
#include "slab/ui/OrvnPageIds.h"
#include "tests/support/PeakSampler.h"

namespace {

using Clock = std::chrono::steady_clock;

// The report page among the dialog's pages.
constexpr int kReportPageIndex = 7;

double Since(Clock::time_point start)
{
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The program's application object, started as the program starts it; the
// benchmark runs the main dialog itself.
class BenchMirandelApp : public CMirandelApp {
protected:
  void RunMainDialog() override {}
};

bool StartProgram()
{
  static const bool started = [] {
    // A profile of its own: the user's stays as it is.
    const std::string profile = std::filesystem::temp_directory_path() / "mirandel-bench-profile";
    std::filesystem::create_directories(profile);
    ::setenv("MIRANDEL_PROFILE_DIR", profile.c_str(), 1);
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    wxApp::SetInstance(new BenchMirandelApp);
    if (!wxEntryStart(argc, argv))
      return false;
    wxTheApp->CallOnInit();
    return true;
  }();
  return started;
}

// When the progress window first names each stage, seen from the events
// it lets through while the analysis runs.
class StageWatch : public wxEventFilter {
public:
  StageWatch() { wxEvtHandler::AddFilter(this); }
  ~StageWatch() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent&) override
  {
    for (wxWindow* top : wxTopLevelWindows)
      if (auto* progress = dynamic_cast<wxProgressDialog*>(top); progress && progress->IsShown()) {
        const std::string text = progress->GetMessage().utf8_string();
        if (!seen.count(text))
          seen[text] = Clock::now();
      }
    return Event_Skip;
  }
  double Between(EOrvnStage from, EOrvnStage to, Clock::time_point end) const
  {
    const auto a = seen.find(GetOrvnStageText(from)), b = seen.find(GetOrvnStageText(to));
    if (a == seen.end())
      return 0;
    return std::chrono::duration<double>((b == seen.end() ? end : b->second) - a->second).count();
  }
  std::map<std::string, Clock::time_point> seen;
};

// The warehouse as a user enters it, in the dialog's model.
void EnterWarehouse(CMirandelDlg& dialog, double liveLoad = 10000)
{
  TOrvnModel& model = dialog.GetModel();
  model.Area.SetSize(50, 50);
  model.Area.Grid.SetSize(10, 10);
  model.Area.RecalcDomeCentres();
  model.DeadLoad = 5000;
  model.LiveLoad = liveLoad;
  for (double y : {-10.0, 10.0}) {
    auto rack = std::make_unique<TOrvnRack>();
    rack->OriginX = -10, rack->OriginY = y;
    rack->LegSpacingX = 2.7, rack->LegSpacingY = 1.1;
    rack->BayRows = 2, rack->BayCols = 4;
    rack->LegLoad = 20000;
    rack->ListIndex = int(model.Loads[TOrvnModel::kRackList].size());
    model.Loads[TOrvnModel::kRackList].push_back(std::move(rack));
  }
  for (double x : {-15.0, 0.0, 15.0}) {
    auto wheels = std::make_unique<TOrvnConcentrated>();
    wheels->OriginX = x, wheels->OriginY = 0;
    wheels->WheelRows = 2, wheels->WheelCols = 2;
    wheels->WheelLoad = 30000;
    wheels->ListIndex = int(model.Loads[TOrvnModel::kWheelList].size());
    model.Loads[TOrvnModel::kWheelList].push_back(std::move(wheels));
  }
  dialog.RebuildSection(false);
  dialog.RefreshAllPages();
  dialog.RedrawPlan(true);
}

// Runs the main dialog modally, as the program does, and `act` in it.
class MainDialogRun : public wxModalDialogHook {
public:
  explicit MainDialogRun(std::function<void(CMirandelDlg&)> act) : m_act(std::move(act)) { Register(); }
  ~MainDialogRun() override { Unregister(); }
  void Run()
  {
    CMirandelDlg dialog;
    m_dialog = &dialog;
    dialog.DoModal();
  }

protected:
  int Enter(wxDialog* shown) override
  {
    if (shown != m_dialog)
      return wxID_CANCEL; // no other dialog is expected
    m_dialog->CallAfter([this] {
      m_act(*m_dialog);
      m_dialog->EndDialog(wxID_ABORT);
    });
    return wxID_NONE;
  }
  void Exit(wxDialog*) override {}

private:
  std::function<void(CMirandelDlg&)> m_act;
  CMirandelDlg* m_dialog = nullptr;
};

// Runs `act` on the report page of the program's dialog holding the
// warehouse (with the given live load), as the user meets it.
void OnReportPage(benchmark::State& state, double liveLoad,
                  const std::function<void(CMirandelDlg&, COrvnReportPage&)>& act)
{
  if (!StartProgram()) {
    state.SkipWithError("no display");
    return;
  }
  MainDialogRun run([&](CMirandelDlg& dialog) {
    EnterWarehouse(dialog, liveLoad);
    // The project the window's drive opens (Warehouse.mrd) is this one,
    // saved by the program's own save.
    if (const char* path = std::getenv("MIRANDEL_BENCH_SAVE_WAREHOUSE"); path && liveLoad > 0)
      if (!dialog.SaveProject(path)) {
        state.SkipWithError("the warehouse was not saved");
        return;
      }
    dialog.GetTabWnd()->SelectPage(kReportPageIndex);
    auto* page = dynamic_cast<COrvnReportPage*>(dialog.GetPage(kReportPageIndex));
    if (!page) {
      state.SkipWithError("no report page");
      return;
    }
    wxTheApp->ProcessPendingEvents();
    act(dialog, *page);
  });
  run.Run();
}

// Stands between the report and the dialog's pictures, adding up the time
// the dialog takes to set a window up for a picture key and to draw it.
class PictureClock : public ICalcMachinePictureSource {
public:
  explicit PictureClock(CCalcMachineReport& report) : m_report(report), m_dialog(report.GetPictureSource())
  {
    m_report.SetPictureSource(this);
  }
  ~PictureClock() override { m_report.SetPictureSource(m_dialog); }
  IReportPictureWindow* GetPictureWindow(const std::string& key) override
  {
    return Watch(Timed([&] { return m_dialog ? m_dialog->GetPictureWindow(key) : nullptr; }));
  }
  IReportPictureWindow* GetPictureObject(const std::string& key) override
  {
    return Watch(Timed([&] { return m_dialog ? m_dialog->GetPictureObject(key) : nullptr; }));
  }
  double seconds = 0;
  int pictures = 0;

private:
  template <class Call> auto Timed(const Call& call) -> decltype(call())
  {
    const Clock::time_point start = Clock::now();
    auto result = call();
    seconds += Since(start);
    return result;
  }
  class Window : public IReportPictureWindow {
  public:
    Window(IReportPictureWindow& inner, PictureClock& clock) : m_inner(inner), m_clock(clock) {}
    int GetPictureState() override { return m_inner.GetPictureState(); }
    bool GetPictureRect(CRect& rect) override
    {
      return m_clock.Timed([&] { return m_inner.GetPictureRect(rect); });
    }
    COLORREF GetForegroundColor() override { return m_inner.GetForegroundColor(); }
    void SetForegroundColor(COLORREF colour) override { m_inner.SetForegroundColor(colour); }
    bool WriteRtfPicture(std::string& rtf, const CRect* rect) override
    {
      ++m_clock.pictures;
      return m_clock.Timed([&] { return m_inner.WriteRtfPicture(rtf, rect); });
    }

  private:
    IReportPictureWindow& m_inner;
    PictureClock& m_clock;
  };
  IReportPictureWindow* Watch(IReportPictureWindow* inner)
  {
    if (!inner)
      return nullptr;
    std::unique_ptr<Window>& window = m_windows[inner];
    if (!window)
      window = std::make_unique<Window>(*inner, *this);
    return window.get();
  }
  CCalcMachineReport& m_report;
  ICalcMachinePictureSource* m_dialog;
  std::map<IReportPictureWindow*, std::unique_ptr<Window>> m_windows;
};

// Lets the program handle what the display and the toolkit still hold
// (the exposures a closed progress window leaves, pending paints), as its
// event loop does before the user's next click.
void UntilIdle()
{
  for (int i = 0; i < 3; ++i) {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
    usleep(10000); // the display's answers arrive
  }
  wxTheApp->Yield(true);
}

// Clicks a button of the page, as the user's click reaches the program.
void Click(COrvnReportPage& page, int id)
{
  wxWindow* button = page.GetDlgItem(id);
  if (!button)
    return;
  wxCommandEvent event(wxEVT_BUTTON, button->GetId());
  event.SetEventObject(button);
  button->ProcessWindowEvent(event);
}

struct BuildTimes {
  double seconds = 0, pictures = 0;
  int count = 0;
};

// Clicks Build and waits until the report is shown.
BuildTimes Build(CMirandelDlg& dialog, COrvnReportPage& page)
{
  BuildTimes times;
  std::unique_ptr<PictureClock> clock;
  if (CCalcMachineReport* report = dialog.GetReport())
    clock = std::make_unique<PictureClock>(*report);
  const Clock::time_point start = Clock::now();
  Click(page, OrvnReport::IDC_BUILD);
  dialog.GetGraphWindow(kGraphReport)->Update();
  times.seconds = Since(start);
  if (clock)
    times.pictures = clock->seconds, times.count = clock->pictures;
  return times;
}

void SlabUserWaitThroughTheDialog(benchmark::State& state)
{
  SetSlabSolveWritesResultFiles(state.range(0) == 1);
  double peak = 0;
  for (auto _ : state)
    OnReportPage(state, 10000, [&](CMirandelDlg& dialog, COrvnReportPage& page) {
      // Each measure starts with the disk's earlier writes done.
      sync();
      TestSupport::TPeakSampler::ResetResidentPeak();
      TestSupport::TPeakSampler sampler;
      StageWatch stages;
      const Clock::time_point start = Clock::now();
      Click(page, OrvnReport::IDC_SOLVE);
      // The map the user then sees, painted, and the program idle again.
      const Clock::time_point painting = Clock::now();
      dialog.GetGraphWindow(kGraphResult)->Update();
      UntilIdle();
      const Clock::time_point solved = Clock::now();
      const double solveVerify = Since(start);
      state.counters["map_paint_s"] = std::chrono::duration<double>(solved - painting).count();
      if (!dialog.HasAnalysis()) {
        state.SkipWithError(("the slab was not solved: " + dialog.GetModel().Analysis.LastMessage).c_str());
        return;
      }
      state.counters["solve_verify_s"] = solveVerify;
      state.counters["model_s"] = stages.Between(EOrvnStage::Model, EOrvnStage::Solve, solved);
      const double solve = stages.Between(EOrvnStage::Solve, EOrvnStage::Results, solved);
      state.counters["solve_s"] = solve;
      state.counters["results_s"] = stages.Between(EOrvnStage::Results, EOrvnStage::Report, solved);
      const BuildTimes first = Build(dialog, page);
      const double build = first.seconds;
      state.counters["first_build_s"] = build;
      state.counters["pictures_s"] = first.pictures;
      state.counters["report_s"] = build - first.pictures;
      state.counters["pictures"] = first.count;
      state.counters["second_build_s"] = Build(dialog, page).seconds;
      state.counters["wait_s"] = solveVerify + build;
      state.counters["wait_per_solve"] = solve > 0 ? (solveVerify + build) / solve : 0;
      state.counters["plates"] = double(dialog.GetModel().Analysis.ModelFem->GetPlates().size());
      sampler.Stop();
      peak = std::max(peak, sampler.PeakBytes());
    });
  SetSlabSolveWritesResultFiles(false);
  state.counters["peak_MiB"] = peak / 1048576.0;
}

// Build alone, again and again on the analysis of one Solve & Verify (not
// timed): the same slab and mesh without its live load (20 cases; Build
// reads envelopes that Solve & Verify has made, whatever their cases).
void SlabReportBuildThroughTheDialog(benchmark::State& state)
{
  OnReportPage(state, 0, [&](CMirandelDlg& dialog, COrvnReportPage& page) {
    Click(page, OrvnReport::IDC_SOLVE);
    if (!dialog.HasAnalysis()) {
      state.SkipWithError(("the slab was not solved: " + dialog.GetModel().Analysis.LastMessage).c_str());
      return;
    }
    for (auto _ : state)
      Build(dialog, page);
  });
}

BENCHMARK(SlabUserWaitThroughTheDialog)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(SlabReportBuildThroughTheDialog)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
