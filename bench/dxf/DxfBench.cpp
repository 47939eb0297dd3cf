// DXF export and reading against ezdxf in the same run: each of these
// measures runs in a child process, so that its peak memory (counter
// peak_MB) is its own: the program's writer and reader in a forked child,
// ezdxf in python. And the drawing of deeply nested blocks, which the
// reader's budget of drawn entities keeps short.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "bench/graphics/CountingDC.h"
#include "dxf/DxfDC.h"
#include "graphics/DrawData.h"
#include "graphics/ViewState.h"
#include "platform/core/RecordingDC.h"

namespace {

const std::string Folder = std::filesystem::temp_directory_path().string() + "/mirandel-dxf-bench";
const std::string Python = "/usr/bin/python3 " MIRANDEL_BENCH_DIR "/ezdxf_side.py";

struct TChildRun {
  double seconds = 0;
  double peakMB = 0;
  double cpuSeconds = 0; // user and system: steadier than the wall clock on a busy machine
  bool ok = false;
};

// Runs `work` in a child process (a shell command when `command` is set).
TChildRun InChild(const std::function<int()>& work, const std::string& command = "")
{
  TChildRun run;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (!command.empty())
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(work() ? 0 : 1);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakMB = double(usage.ru_maxrss) / 1024.0;
  run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

void Report(benchmark::State& state, const std::function<TChildRun()>& measure)
{
  double peak = 0, cpu = 0;
  for (auto _ : state) {
    const TChildRun run = measure();
    if (!run.ok) {
      state.SkipWithError("the child failed");
      return;
    }
    state.SetIterationTime(run.seconds);
    peak = std::max(peak, run.peakMB);
    cpu += run.cpuSeconds;
  }
  state.counters["peak_MB"] = peak;
  state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}

constexpr int LineCount = 100000;

int ExportLines()
{
  CRecordingDC device(100, 100);
  TViewState view;
  TDrawData data;
  TDxfDC dc(&device, &view, &data, Folder + "/lines-program.dxf", 1);
  dc.BeginSections();
  for (int i = 0; i < LineCount; ++i)
    dc.DrawLine(T3DPoint(i, 0, 0), T3DPoint(i, 1, 0));
  return dc.Finish();
}

// The 20 MB file both readers read, written once by ezdxf.
const std::string& ReadFixture()
{
  static const std::string path = [] {
    std::filesystem::create_directories(Folder);
    const std::string p = Folder + "/read-2000.dxf";
    if (!std::filesystem::exists(p))
      std::system((Python + " make " + p).c_str());
    return p;
  }();
  return path;
}

void BM_ExportLinesR14(benchmark::State& state)
{
  std::filesystem::create_directories(Folder);
  Report(state, [] { return InChild(ExportLines); });
}
BENCHMARK(BM_ExportLinesR14)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EzdxfExportLinesR14(benchmark::State& state)
{
  std::filesystem::create_directories(Folder);
  const std::string command =
      Python + " lines " + std::to_string(LineCount) + " " + Folder + "/lines-ezdxf.dxf";
  Report(state, [&] { return InChild(nullptr, command); });
}
BENCHMARK(BM_EzdxfExportLinesR14)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Read20MB(benchmark::State& state)
{
  const std::string& path = ReadFixture();
  state.counters["file_MB"] = double(std::filesystem::file_size(path)) / 1e6;
  Report(state, [&] {
    return InChild([&] {
      TDxfFilter filter;
      return filter.ReadFile(path) && filter.Entities().size() == 79200;
    });
  });
}
BENCHMARK(BM_Read20MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EzdxfRead20MB(benchmark::State& state)
{
  const std::string command = Python + " read " + ReadFixture();
  Report(state, [&] { return InChild(nullptr, command); });
}
BENCHMARK(BM_EzdxfRead20MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

namespace {

// Forty blocks, each inserting the one before twice (2^40 lines if drawn
// out), inserted once: the reader's budget of drawn entities stops the
// doubling. The file read, measured and drawn on a device that draws
// nothing; lines_drawn is what reached the drawing context.
std::string FortyNestedBlocks()
{
  std::string text =
      "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB0\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n0\nENDBLK\n";
  for (int i = 1; i <= 40; ++i) {
    const std::string prev = std::to_string(i - 1);
    text.append("0\nBLOCK\n2\nB").append(std::to_string(i));
    for (int k = 0; k < 2; ++k)
      text.append("\n0\nINSERT\n2\nB").append(prev);
    text.append("\n10\n1\n0\nENDBLK\n");
  }
  text.append("0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nB40\n0\nENDSEC\n0\nEOF\n");
  return text;
}

struct TLineCounter : TDoubleDC {
  using TDoubleDC::DrawLine;
  using TDoubleDC::TDoubleDC;
  void DrawLine(const T3DPoint& a, const T3DPoint& b) override
  {
    ++lines;
    TDoubleDC::DrawLine(a, b);
  }
  long lines = 0;
};

void BM_DrawFortyNestedBlocks(benchmark::State& state)
{
  const std::string text = FortyNestedBlocks();
  long lines = 0;
  for (auto _ : state) {
    std::istringstream in(text);
    TDxfFilter filter;
    if (!filter.ReadStream(in)) {
      state.SkipWithError("not read");
      return;
    }
    TViewState view;
    benchmark::DoNotOptimize(filter.GetExtents(&view));
    CountingDC device(1000);
    TLineCounter dc(&device, &view, nullptr, nullptr);
    filter.Draw(&dc);
    lines = dc.lines;
  }
  state.counters["lines_drawn"] = double(lines);
  state.counters["budget"] = double(TDxfFilter::DrawBudget);
}
BENCHMARK(BM_DrawFortyNestedBlocks)->Unit(benchmark::kMillisecond);

} // namespace
