// Loading and saving the 200 x 200 slab as an exchange file through the
// exports, beside reading the same file's lines and parsing their numbers
// with std::from_chars alone (the floor any reader pays).
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "solver/core/LibraryInit.h"
#include "solver/core/TarqSolver.h"

namespace {

constexpr int kPlates = 200;

const std::string& SlabFile()
{
  static const std::string path = [] {
    Tarq::InitialiseSolverLibrary();
    const std::string file =
        (std::filesystem::temp_directory_path() / ("tarq_bench_slab_" + std::to_string(::getpid()) + ".txt"))
            .string();
    std::ofstream out(file, std::ios::binary);
    out << "FreedomCase 1 \"Restraints\"\nLoadCase 1 \"Pressure\"\n";
    char line[160];
    int node = 1;
    for (int j = 0; j <= kPlates; ++j)
      for (int i = 0; i <= kPlates; ++i) {
        std::snprintf(line, sizeof line, "Node %d %.12e %.12e 0\n", node++, 0.05 * i, 0.05 * j);
        out << line;
      }
    int plate = 1;
    for (int j = 0; j < kPlates; ++j)
      for (int i = 0; i < kPlates; ++i) {
        const int a = j * (kPlates + 1) + i + 1;
        std::snprintf(line, sizeof line, "Quad4 %d 1 1 %d %d %d %d\n", plate++, a, a + 1, a + kPlates + 2,
                      a + kPlates + 1);
        out << line;
      }
    for (int n = 1; n < node; ++n)
      out << "NdFreedom 1 " << n << " 1 DX DY RZ\n";
    for (int p = 1; p < plate; ++p)
      out << "PlFaceSupport " << p << " 5e7\nPlPressure 1 " << p << " -1e4\n";
    out << "PlateShellProp 1 \"Concrete\"\nModulus 3e10\nPoisson 0.2\nMemThick 0.2\nBendThick 0.2\n";
    return file;
  }();
  return path;
}

void ResetPeak()
{
  if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

double PeakMegabytes()
{
  long kilobytes = 0;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f) != nullptr && std::sscanf(line, "VmHWM: %ld", &kilobytes) != 1) {
    }
    std::fclose(f);
  }
  return kilobytes / 1024.0;
}

void BM_BareParse(benchmark::State& state)
{
  const std::string& file = SlabFile();
  ResetPeak();
  for (auto _ : state) {
    std::ifstream in(file, std::ios::binary);
    std::string line;
    double sum = 0.0;
    while (std::getline(in, line)) {
      const char* p = line.data();
      const char* end = p + line.size();
      while (p < end) {
        while (p < end && *p == ' ')
          ++p;
        double v = 0.0;
        const auto [next, ec] = std::from_chars(p, end, v);
        if (ec == std::errc())
          sum += v;
        p = next;
        while (p < end && *p != ' ')
          ++p;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);

void BM_ModelLoad(benchmark::State& state)
{
  const std::string& file = SlabFile();
  ResetPeak();
  for (auto _ : state) {
    state.PauseTiming();
    ModelAPI_Init();
    state.ResumeTiming();
    if (ModelAPI_Load(file.c_str(), 0) != 0)
      state.SkipWithError("load failed");
    state.PauseTiming();
    ModelAPI_Close();
    state.ResumeTiming();
  }
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_ModelLoad)->Unit(benchmark::kMillisecond);

void BM_ModelSave(benchmark::State& state)
{
  ModelAPI_Init();
  if (ModelAPI_Load(SlabFile().c_str(), 0) != 0)
    state.SkipWithError("load failed");
  const std::string saved = SlabFile() + ".saved";
  ResetPeak();
  for (auto _ : state)
    if (ModelAPI_Save(saved.c_str(), 0) != 0)
      state.SkipWithError("save failed");
  state.counters["peak_MB"] = PeakMegabytes();
  ModelAPI_Close();
  std::filesystem::remove(saved);
}
BENCHMARK(BM_ModelSave)->Unit(benchmark::kMillisecond);

} // namespace
