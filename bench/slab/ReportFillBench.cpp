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

#include "bench/slab/EC2SlabScene.h"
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

struct SolvedSlab : SolvedEC2Slab {
  SolvedSlab() { Solve(); }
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
  const std::string path = WriteTemplate(RepeatBody(ReadEC2Template(), repeat), "fill.rtf");
  PixelPictures pictures;
  TimeEC2Report(state, slab, pictures, path, cold);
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
BENCHMARK(BM_FillRepeatedBody)
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
