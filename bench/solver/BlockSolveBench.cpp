// A slab on soil with many load cases (a point load of its own in each),
// solved and every node's settlement read in every case, the two ways a
// host can have the cases: written to a result file and read back
// (ModelAPI_SolveProblem), or handed over a block of cases at a time from
// memory (ModelAPI_SolveProblemInBlocks). Each row runs in a process of its
// own, so that its peak resident memory (the system's count, not an
// estimate) is its own. The blocks' result image is an anonymous file of
// the system, whose pages no process maps: the largest it grew (its pages
// as the system counts them, seen from the block function while the image
// is whole) is added to the peak. The bytes written are the result file's
// size as the file system gives it.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "SlabMesh.h"
#include "solver/core/LibraryInit.h"
#include "solver/core/TarqSolver.h"

namespace {

struct Figures {
  double seconds = 0;
  long modelPeakKb = 0, peakKb = 0;
  double writtenBytes = 0, imageBytes = 0, blocks = 0, settlement = 0;
  int code = -1;
};

long PeakKb()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// What the host does with each case: every node's settlement.
int g_nodes = 0;
double g_settlement = 0;
double g_blocks = 0;

int ReadSettlements(int cases)
{
  for (int c = 0; c < cases; ++c)
    for (int node = 0; node < g_nodes; ++node) {
      double values[6] = {};
      if (const int code = ModelAPI_NodeResult(node, 0, c, values))
        return code;
      g_settlement = std::min(g_settlement, values[2]);
    }
  return 0;
}

// The pages of the library's result image, found among the process's
// open files by the name the library gives it.
double g_imagePeakBytes = 0;
void MeasureImage()
{
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    struct stat info {};
    if (!error && target.find("memfd:tarq-results") != std::string::npos &&
        stat(entry.path().c_str(), &info) == 0)
      g_imagePeakBytes = std::max(g_imagePeakBytes, 512.0 * static_cast<double>(info.st_blocks));
  }
}

int ReadBlock(int, int count)
{
  ++g_blocks;
  MeasureImage();
  return ReadSettlements(count);
}

// In the child: the slab of n x n plates of 0.25 m with `cases` cases;
// budget < 0 solves to a file.
Figures SolveInChild(int n, int cases, long long budget)
{
  Figures f;
  Tarq::InitialiseSolverLibrary();
  ModelAPI_Init();
  TarqTest::SlabMesh slab;
  slab.AddGrid(0.0, 0.0, n, n, 0.25);
  if ((f.code = slab.Send(cases)) != 0)
    return f;
  for (int c = 0; c < cases; ++c)
    if ((f.code = TarqTest::PointLoad((c * 7919) % (n * n), c, -50e3, 0.0, 0.0)) != 0)
      return f;
  g_nodes = static_cast<int>(slab.nodes.size());
  const std::string path =
      (std::filesystem::temp_directory_path() / ("bench_blocks_" + std::to_string(::getpid()) + ".lsr"))
          .string();
  f.modelPeakKb = PeakKb();
  const auto start = std::chrono::steady_clock::now();
  ModelAPI_SetProblem(0, 0xffff);
  if (budget < 0) {
    int opened = 0;
    f.code = ModelAPI_SolveProblem(path.c_str());
    if (f.code == 0)
      f.code = ModelAPI_OpenResultFile(path.c_str(), 0, &opened);
    if (f.code == 0)
      f.code = ReadSettlements(opened);
    ModelAPI_CloseResultFile();
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    f.writtenBytes = error ? 0.0 : static_cast<double>(size);
    f.blocks = 1;
  } else {
    f.code = ModelAPI_SolveProblemInBlocks(budget, ReadBlock);
    f.blocks = g_blocks;
    f.imageBytes = g_imagePeakBytes;
  }
  f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  f.peakKb = PeakKb();
  f.settlement = g_settlement;
  std::filesystem::remove(path);
  ModelAPI_Close();
  return f;
}

bool RunInChild(int n, int cases, long long budget, Figures& out)
{
  int ends[2];
  if (pipe(ends) != 0)
    return false;
  const pid_t pid = fork();
  if (pid == 0) {
    close(ends[0]);
    const Figures f = SolveInChild(n, cases, budget);
    const ssize_t written = write(ends[1], &f, sizeof f);
    _exit(written == static_cast<ssize_t>(sizeof f) ? 0 : 1);
  }
  close(ends[1]);
  const bool ok = pid > 0 && read(ends[0], &out, sizeof out) == static_cast<ssize_t>(sizeof out);
  close(ends[0]);
  int status = 0;
  if (pid > 0)
    waitpid(pid, &status, 0);
  return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Arguments: plates a side, load cases, budget in MiB (-1: the result file).
void BM_ManyCaseSolve(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0)), cases = static_cast<int>(state.range(1));
  const long long budget = state.range(2) < 0 ? -1 : state.range(2) << 20;
  for (auto _ : state) {
    Figures f;
    if (!RunInChild(n, cases, budget, f) || f.code != 0) {
      state.SkipWithError(("the solve failed: " + std::to_string(f.code)).c_str());
      return;
    }
    state.SetIterationTime(f.seconds);
    state.counters["plates"] = n * n;
    state.counters["cases"] = cases;
    state.counters["blocks"] = f.blocks;
    state.counters["model_peak_MB"] = f.modelPeakKb / 1024.0;
    state.counters["image_MB"] = f.imageBytes / (1 << 20);
    state.counters["peak_MB"] = f.peakKb / 1024.0 + f.imageBytes / (1 << 20);
    state.counters["written_MB"] = f.writtenBytes / (1 << 20);
    state.counters["least_settlement_mm"] = f.settlement * 1e3;
  }
}

BENCHMARK(BM_ManyCaseSolve)
    ->ArgNames({"side", "cases", "budget_MiB"})
    ->Args({60, 200, -1})
    ->Args({60, 200, 32})
    ->Args({60, 200, 0})
    // Nine plates and cases past what one pass of element results holds:
    // each pass once lost an area's room, and its last two areas were
    // written and read back for every element.
    ->Args({3, 56000, -1})
    ->Args({3, 60000, -1})
    ->Args({3, 60000, 0})
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

} // namespace
