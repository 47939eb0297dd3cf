// A calculation report of 100 chapters x 20 sections (2,100 items, bodies
// of about 500 characters, 1.55 MB of RTF): built into a report with its
// window's text, exported, printed to PDF, stored and read back; and, in
// the same run, LibreOffice converting the export to PDF, as the time to
// beat for printing. Runs on a display (xvfb-run).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include <wx/app.h>
#include <wx/init.h>

#include "materials/MaterialClassManager.h"
#include "platform/core/Archive.h"
#include "platform/ui/WinApp.h"
#include "reports/Report.h"
#include "reports/ui/ReportPrintout.h"

namespace {

class CBenchApp : public CWinApp {
public:
  bool InitInstance() override { return true; }
};

// The static initialiser runs once, so later calls return the first outcome, a failure included,
// and the toolkit is not started twice.
bool StartDisplay()
{
  static const bool started = [] {
    // The arguments are static because the toolkit can refer to them long after wxEntryStart has
    // returned.
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    EnsureMaterialClassManager();
    // Has to come before wxEntryStart, which uses the application object already set.
    wxApp::SetInstance(new CBenchApp);
    return wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
  }();
  return started;
}

// Views made by the report, kept until the end of the run.
std::vector<std::unique_ptr<TReportTextView>>& Views()
{
  // This vector owns the views and a report gets only a raw pointer. The benchmarks therefore
  // destroy the report first and clear the views after it.
  static std::vector<std::unique_ptr<TReportTextView>> views;
  return views;
}

std::string Body(int chapter, int section)
{
  // The phrase is repeated until the text reaches 500 characters and is then cut to exactly 500.
  // "Sezione 1.2: " has 13 and the phrase 98, so five repeats give 503. TextToRtf comes last, so
  // the cut cannot split an RTF code.
  std::string text = "Sezione " + std::to_string(chapter) + "." + std::to_string(section) + ": ";
  while (text.size() < 500)
    text +=
        "verifica delle tensioni nel terreno e nel calcestruzzo per la combinazione di carico considerata. ";
  return TextToRtf(text.substr(0, 500));
}

// A report of `chapters` x 20 sections; with a view when `view` is set.
std::unique_ptr<TReport> BuildReport(int chapters, bool view)
{
  // The factory has to be in place before AttachView. With `view` false an empty one is set, so
  // the report gets no window text.
  SetReportViewFactory(view ? ReportViewFactory([]() -> IReportView* {
    Views().push_back(std::make_unique<TReportTextView>());
    return Views().back().get();
  })
                            : ReportViewFactory());
  auto report = std::make_unique<TReport>();
  report->AttachView(nullptr, 0);
  report->SetRoot(std::make_unique<TReportNodeItem>("RELAZIONE DI CALCOLO", nullptr));
  for (int c = 1; c <= chapters; ++c) {
    auto* chapter = new TReportNodeItem("CAPITOLO " + std::to_string(c), nullptr);
    // The chapter goes in before its sections, which name it as their parent.
    report->AddItem(*chapter, report->GetRoot());
    for (int s = 1; s <= 20; ++s)
      report->AddTextItem(*new TReportItem("Sezione " + std::to_string(s), nullptr, nullptr), Body(c, s),
                          chapter);
  }
  // The factory is global, so it is removed here; otherwise reports made later, such as the one
  // BM_StoreAndRead reads into, could get views as well.
  SetReportViewFactory(nullptr);
  return report;
}

// The document of the view made last. It needs a report built with a view and not yet cleared
// away, since back() on an empty vector is undefined.
const TRichTextDocument& ViewDocument()
{
  return Views().back()->Control().GetDocument();
}

std::string TempPath(const char* name)
{
  // The process number keeps the files of two runs at the same time apart.
  return "/tmp/mirandel-bench-" + std::to_string(getpid()) + "-" + name;
}

void BM_Build(benchmark::State& state)
{
  if (!StartDisplay()) {
    state.SkipWithError("no display");
    return;
  }
  const int chapters = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto report = BuildReport(chapters, true);
    benchmark::DoNotOptimize(report.get());
    // Taking the report and its view down is left out of the build time.
    state.PauseTiming();
    report.reset();
    Views().clear();
    state.ResumeTiming();
  }
  // Each chapter counts itself and its 20 sections, and the root adds one: 10 chapters make 211
  // items, 100 make 2,101.
  state.counters["items"] = chapters * 21 + 1;
}
// Linear in items: 10x the items within 11x the time.
BENCHMARK(BM_Build)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_Export(benchmark::State& state)
{
  // Built without a view, so this benchmark needs no display; the RTF comes from the report's
  // mirror.
  auto report = BuildReport(100, false);
  const std::string path = TempPath("export.rtf");
  for (auto _ : state)
    benchmark::DoNotOptimize(report->GetMirror()->WriteDocument(path));
  state.counters["bytes"] = static_cast<double>(report->GetMirror()->Body().size());
  std::remove(path.c_str());
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond);

void BM_PrintToPdf(benchmark::State& state)
{
  if (!StartDisplay()) {
    state.SkipWithError("no display");
    return;
  }
  auto report = BuildReport(100, true);
  const std::string path = TempPath("report.pdf");
  int pages = 0;
  for (auto _ : state) {
    // A new printout on each pass keeps its own preparation inside the timing. Its page count is
    // read after printing.
    CReportPrintout printout(ViewDocument(), "Relazione di calcolo");
    PrintReportToPdf(printout, path);
    pages = printout.GetPageCount();
  }
  state.counters["pages"] = pages;
  std::remove(path.c_str());
  report.reset();
  Views().clear();
}
BENCHMARK(BM_PrintToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LibreOfficeToPdf(benchmark::State& state)
{
  // The shell's `command -v` fails when soffice is not on the path, and the benchmark is then
  // skipped.
  if (std::system("command -v soffice >/dev/null 2>&1") != 0) {
    state.SkipWithError("LibreOffice is not installed");
    return;
  }
  auto report = BuildReport(100, false);
  // The template, the profile and the PDF all go into this one folder, so a single removal at the
  // end clears them. Having its own profile keeps the conversion apart from the user's LibreOffice
  // settings.
  const std::string folder = TempPath("office");
  const std::string rtf = folder + "/report.rtf";
  std::system(("mkdir -p '" + folder + "'").c_str());
  report->GetMirror()->WriteDocument(rtf);
  const std::string command = "soffice --headless -env:UserInstallation=file://" + folder +
                              "/profile --convert-to pdf --outdir '" + folder + "' '" + rtf +
                              "' >/dev/null 2>&1";
  std::system(command.c_str()); // the profile is made once, outside the timing
  // Each pass starts a new soffice process, so the time includes its start as well as the
  // conversion.
  for (auto _ : state)
    std::system(command.c_str());
  std::system(("rm -rf '" + folder + "'").c_str());
}
BENCHMARK(BM_LibreOfficeToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StoreAndRead(benchmark::State& state)
{
  if (!StartDisplay()) {
    state.SkipWithError("no display");
    return;
  }
  auto report = BuildReport(100, true);
  size_t bytes = 0;
  for (auto _ : state) {
    // Serialize works both ways: an archive made empty is written to, and one made from bytes is
    // read from.
    CArchive out;
    report->Serialize(out);
    bytes = out.Bytes().size();
    TReport read;
    CArchive in(out.Bytes());
    read.Serialize(in);
    benchmark::DoNotOptimize(read.GetRoot());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  report.reset();
  Views().clear();
}
BENCHMARK(BM_StoreAndRead)->Unit(benchmark::kMillisecond);

} // namespace
