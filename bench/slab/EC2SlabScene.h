// The slab both report benchmarks fill: a 20 x 20 m EC2 slab (6,400
// plates) on a mud slab, solved, and the EC2 template read from the source
// tree (MIRANDEL_SOURCE_DIR); pictures of one pixel, so that a fill is
// timed without the windows; and the timing of its report.
#pragma once

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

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

// The smallest PNG: one white pixel.
inline constexpr const char* kPixel =
    "89504E470D0A1A0A0000000D4948445200000001000000010802000000907753DE0000000C4944"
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

inline std::string ReadEC2Template()
{
  std::ifstream in(std::string(MIRANDEL_SOURCE_DIR) + "/resources/RTFOrvn/" + kOrvnTemplateEC2,
                   std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

struct SolvedEC2Slab {
  SolvedEC2Slab()
  {
    Platform::SetMessageSink(&messages);
    EnsureSlabCatalogues();
    model.Standard = kStandardEC2;
    model.RebuildSection(true);
    model.SetDefaultValues();
    // Loads the standard's materials, so that the defaults have a concrete.
    std::vector<TOrvnConcrete*> concretes;
    std::vector<TOrvnSteel*> steels;
    model.GetStandard()->GetMaterialLists(concretes, steels);
    model.Area.SetSize(20, 20);
    model.Area.RecalcDomeCentres();
    model.DeadLoad = 5000;
    model.LiveLoad = 2000;
    model.Area.MudSlabActive = 1;
  }
  // Solves, then gives the report the standard's units.
  bool Solve()
  {
    solved = model.SolveAndVerify().Ok;
    SetUnitSystem(kStandardEC2, units, pressure);
    SetAppUnitTables(&units);
    return solved;
  }
  Platform::RecordingMessageSink messages;
  TOrvnModel model;
  TAppUnitTables units;
  TPressureUnitPair pressure;
  bool solved = false;
};

// Times the report of the template at `path` with its pictures from
// `pictures`: right after a solve (every result cache empty) or again.
inline void TimeEC2Report(benchmark::State& state, SolvedEC2Slab& slab, ICalcMachinePictureSource& pictures,
                          const std::string& path, bool cold)
{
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
    std::unique_ptr<TOrvnSlabReportResults> fresh;
    if (cold) {
      state.PauseTiming();
      ClearSlabResultCaches();
      fresh = std::make_unique<TOrvnSlabReportResults>(slab.model);
      state.ResumeTiming();
    }
    fill(cold ? *fresh : warm);
  }
}
