// Building the slab report: the EC2 template filled for a solved 20 × 20 m
// slab (6,400 plates), with the result caches cold (as right after a solve)
// and warm; and template bodies repeated 10 and 50 times, whose fill must
// grow linearly. Picture keys draw a 1 × 1 PNG here, so the figures are the
// fill's own; the windows' drawing is measured with the windows.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

#include "foundation/Units.h"
#include "platform/core/MessageSink.h"
#include "reports/CalcMachineRichEditReport.h"
#include "reports/ReportPicture.h"
#include "reports/RichEditReportCtrl.h"
#include "slab/Model.h"
#include "slab/OrvnDictionary.h"
#include "slab/OrvnPictureKeys.h"
#include "slab/OrvnSlabReportResults.h"
#include "slab/ProjectFile.h"
#include "slab/Results.h"
#include "slab/SlabCatalogues.h"

namespace {

// The smallest PNG: one white pixel.
constexpr const char* kPixel = "89504E470D0A1A0A0000000D4948445200000001000000010802000000907753DE0000000C4944"
                               "4154789C63F8FFFF3F0005FE02FE0DEF46B80000000049454E44AE426082";

class PixelPictures : public IReportPictureWindow, public ICalcMachinePictureSource {
public:
  int GetPictureState() override { return 0; }
  bool GetPictureRect(CRect&) override { return false; }
  COLORREF GetForegroundColor() override { return 0; }
  void SetForegroundColor(COLORREF) override {}
  bool WriteRtfPicture(std::string& rtf, const CRect*) override
  {
    rtf += std::string("{\\pict\\pngblip\\picw1\\pich1\n") + kPixel + "}";
    return true;
  }
  IReportPictureWindow* GetPictureWindow(const std::string& key) override
  {
    for (std::string_view k : kOrvnPictureKeys)
      if (k == key)
        return this;
    return nullptr;
  }
};

std::string ReadTemplate()
{
  std::ifstream in(std::string(MIRANDEL_SOURCE_DIR) + "/resources/RTFOrvn/" + kOrvnTemplateEC2, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// The template with its body (after the section settings) n times.
std::string RepeatBody(const std::string& rtf, int n)
{
  const size_t body = rtf.find("\\sectd") + 6;
  const size_t end = rtf.rfind('}');
  std::string out = rtf.substr(0, body);
  for (int i = 0; i < n; ++i)
    out += rtf.substr(body, end - body);
  return out + "}";
}

struct SolvedSlab {
  SolvedSlab()
  {
    Platform::SetMessageSink(&messages);
    EnsureSlabCatalogues();
    model.Standard = kStandardEC2;
    model.RebuildSection(true);
    model.SetDefaultValues();
    std::vector<TOrvnConcrete*> concretes;
    std::vector<TOrvnSteel*> steels;
    model.GetStandard()->GetMaterialLists(concretes, steels);
    model.Area.SetSize(20, 20);
    model.Area.RecalcDomeCentres();
    model.DeadLoad = 5000;
    model.LiveLoad = 2000;
    model.Area.MudSlabActive = 1;
    solved = model.SolveAndVerify().Ok;
    SetUnitSystem(kStandardEC2, units, pressure);
    SetAppUnitTables(&units);
  }
  Platform::RecordingMessageSink messages;
  TOrvnModel model;
  TAppUnitTables units;
  TPressureUnitPair pressure;
  bool solved = false;
};

SolvedSlab& Slab()
{
  static SolvedSlab slab;
  return slab;
}

std::string WriteTemplate(const std::string& text, const char* name)
{
  const std::string path = "/tmp/mirandel-bench-" + std::to_string(getpid()) + "-" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

void Fill(benchmark::State& state, bool cold, int repeat)
{
  SolvedSlab& slab = Slab();
  if (!slab.solved) {
    state.SkipWithError("the slab did not solve");
    return;
  }
  const std::string path = WriteTemplate(RepeatBody(ReadTemplate(), repeat), "fill.rtf");
  PixelPictures pictures;
  TOrvnSlabReportResults warm(slab.model);
  auto fill = [&](TOrvnSlabReportResults& results) {
    CCalcMachine_RichEditReport report;
    auto dictionary = std::make_unique<COrvnDictionary>(&slab.model, &slab.pressure);
    dictionary->SetResults(&results);
    report.Attach(&pictures, std::move(dictionary));
    if (!report.FillTemplate(path))
      state.SkipWithError("the template did not fill");
    benchmark::DoNotOptimize(report.GetControl()->GetTextLength());
  };
  // The warm figures must not carry the first fill's result reading: with
  // few iterations it would swamp them.
  if (!cold)
    fill(warm);
  for (auto _ : state) {
    // Right after a solve every cache is empty.
    std::unique_ptr<TOrvnSlabReportResults> fresh;
    if (cold) {
      state.PauseTiming();
      ClearSlabResultCaches();
      fresh = std::make_unique<TOrvnSlabReportResults>(slab.model);
      state.ResumeTiming();
    }
    fill(cold ? *fresh : warm);
  }
  state.SetComplexityN(repeat);
  unlink(path.c_str());
}

void BM_FillEC2_Cold(benchmark::State& state)
{
  Fill(state, true, 1);
}
void BM_FillEC2_Warm(benchmark::State& state)
{
  Fill(state, false, 1);
}
void BM_FillRepeatedBody(benchmark::State& state)
{
  Fill(state, false, static_cast<int>(state.range(0)));
}

BENCHMARK(BM_FillEC2_Cold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillEC2_Warm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillRepeatedBody)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace
