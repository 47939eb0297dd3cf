#include "slab/testing/ResultFilesRoad.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>

#include "filters/FilterTarq.h"
#include "slab/Model.h"
#include "slab/SolveRoad.h"
#include "slab/SolverFailure.h"
#include "slab/TempFolder.h"
#include "slab/testing/SolveSettings.h"
#include "solver/core/TarqSolver.h"

namespace {

constexpr int kLinearStaticProblem = 0;
// Every result set: the in-house filter reads nodes and plates.
constexpr int kResultMask = 0xffff;
// The solver's answer when memory was refused to it.
constexpr int kSolverNoMemory = 26;

std::int64_t g_resultFileLimit = kSlabResultFileLimit;

// Around the case areas: the 1 KiB header, eight set tables of a word per
// case, their room and padding. Generous: a planned slice must not be refused.
constexpr std::int64_t kResultFileOverhead = 64 * 1024;
constexpr std::int64_t kResultTableBytesPerCase = 8 * 4 + 8 * 256;

std::int64_t g_freeSpace = -1;

// Room left for a user who is not root in the folder; -1 when unknown.
std::int64_t FreeBytes(const std::string& folder)
{
  if (g_freeSpace >= 0)
    return g_freeSpace;
  std::error_code error;
  const std::filesystem::space_info space = std::filesystem::space(folder, error);
  if (error)
    return -1;
  return std::int64_t(std::min<std::uintmax_t>(space.available, std::numeric_limits<std::int64_t>::max()));
}

std::string MegaBytes(std::int64_t bytes)
{
  char text[64];
  std::snprintf(text, sizeof text, "%.0f MB", std::ceil(double(bytes) / 1e6));
  return text;
}

// Refuses, before anything is solved, results that would not fit beside
// what is already on the disk: a full disk would fail the solve only at
// its end.
std::string CheckResultRoom(const std::string& folder, int cases, int nodes, int plates)
{
  const std::vector<int> plan = PlanResultSlices(cases, nodes, plates);
  const std::int64_t need = std::int64_t(plan.size()) * kResultFileOverhead +
                            std::int64_t(std::max(cases, 0)) * GetSlabResultBytesPerCase(nodes, plates);
  const std::int64_t free = FreeBytes(folder);
  if (free < 0 || need <= free)
    return {};
  return "There is not enough room on the disk for the results: they need " + MegaBytes(need) +
         " in the temporary folder " + folder + ", where " + MegaBytes(free) +
         " are free. Free some room there, or choose a larger mesh size.";
}

// Every case in one file when they fit; else a slice of the cases per
// file, all from the one solve, on a disk with room for them.
class TResultFilesRoad : public IOrvnSolveRoad {
public:
  std::string MakeFolder(std::string& why) override { return GetSlabTempFolder(&why); }

  int SolveCases(const TOrvnSolveRun& run) override
  {
    TOrvnModel& model = run.Model;
    const std::vector<int> plan = PlanResultSlices(run.Cases, run.Nodes, run.Plates);
    const std::string folder = GetSlabTempFolder();
    std::vector<SResultSlice> slices;
    for (size_t s = 0, first = 0; s < std::max<size_t>(plan.size(), 1); ++s) {
      const int count = plan.empty() ? 0 : plan[s];
      slices.push_back(
          {folder + (s == 0 ? "Mirandel" : "Mirandel-" + std::to_string(s + 1)) + ".lsr", int(first), count});
      first += size_t(count);
    }
    for (const SResultSlice& slice : slices) {
      std::error_code error;
      std::filesystem::remove(slice.path, error);
      if (error)
        return run.Fail("The old result file " + slice.path + " could not be removed.");
    }
    if (const std::string refusal = CheckResultRoom(folder, run.Cases, run.Nodes, run.Plates);
        !refusal.empty())
      return run.Fail(refusal);
    auto removeAll = [&slices] {
      for (const SResultSlice& slice : slices) {
        std::error_code ignored;
        std::filesystem::remove(slice.path, ignored);
      }
    };
    const int set = ModelAPI_SetProblem(kLinearStaticProblem, kResultMask);
    if (set != 0)
      return run.Fail(GetSolverFailureMessage(set));
    // One solve, whatever the number of files: the slices change where the
    // results are written, not what is solved.
    std::vector<const char*> paths;
    std::vector<int> counts;
    for (const SResultSlice& slice : slices) {
      paths.push_back(slice.path.c_str());
      counts.push_back(slice.caseCount);
    }
    const int solved = run.Solve(
        [&] { return ModelAPI_SolveProblemInFiles(int(paths.size()), paths.data(), counts.data()); });
    // Stopped because the user asked: nothing to tell.
    if (run.Cancelled()) {
      removeAll();
      return 0;
    }
    if (solved == kSolverNoMemory) {
      removeAll();
      return run.FailForMemory();
    }
    if (solved != 0) {
      removeAll();
      // The library's code says only that the solve failed; its failures
      // say why (a singular system, a result file past 2 GiB, a failed write).
      return run.Fail(GetSolverFailureMessage(solved, ReadSolverFailures()));
    }
    // The filter shows its own message when a file cannot be opened.
    TFilterTarq& filter = *model.Analysis.Filter;
    const bool opened = slices.size() > 1 ? filter.OpenResultSlices(slices)
                                          : filter.OpenResultFileForType(slices.front().path);
    if (!opened) {
      removeAll();
      model.Analysis.LastMessage = "The result file could not be opened.";
      return 0;
    }
    if (!filter.ReadLoadCaseTitles(nullptr, 0))
      return run.Fail("The load cases of the result file could not be read.");
    model.ResultFile = slices.front().path;
    for (const SResultSlice& slice : slices)
      model.ResultFiles.push_back(slice.path);
    model.Analysis.Solved = true;
    return 1;
  }
};

TResultFilesRoad g_filesRoad;

} // namespace

void SetSlabSolveWritesResultFiles(bool write)
{
  SetOrvnSolveRoad(write ? &g_filesRoad : nullptr);
}

void SetSlabResultFileLimit(std::int64_t bytes)
{
  g_resultFileLimit = bytes > 0 ? bytes : kSlabResultFileLimit;
}

void SetSlabFreeSpace(std::int64_t bytes)
{
  g_freeSpace = bytes;
}

std::int64_t GetSlabResultBytesPerCase(int nodes, int plates)
{
  // Node sets 0 and 1: 6 doubles a node each. Plate sets 4 and 5: 528
  // bytes of Shell4 records and a word of offset table each, a plate.
  const std::int64_t n = std::max(nodes, 0), p = std::max(plates, 0);
  return 2 * 6 * 8 * n + (528 + 2 * 4) * p + kResultTableBytesPerCase;
}

std::vector<int> PlanResultSlices(int cases, int nodes, int plates)
{
  if (cases <= 0)
    return {};
  const std::int64_t perCase = GetSlabResultBytesPerCase(nodes, plates);
  const std::int64_t room = g_resultFileLimit - kResultFileOverhead;
  const int perFile = static_cast<int>(std::clamp<std::int64_t>(room / perCase, 1, cases));
  // Even slices: the files come out alike in size and in solve time.
  const int files = (cases + perFile - 1) / perFile;
  std::vector<int> slices(static_cast<size_t>(files), cases / files);
  for (int i = 0; i < cases % files; ++i)
    ++slices[static_cast<size_t>(i)];
  return slices;
}
