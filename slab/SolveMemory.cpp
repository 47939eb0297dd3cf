// The memory a slab's solve takes and what the machine has for it.
#include "slab/SolveMemory.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>

namespace {

// The solver's block budget, in proportion to the plates (see
// GetSlabSolveBudget).
constexpr double kBudgetPerPlate = 1536.0;
constexpr double kLeastBudget = 64.0 * (1 << 20), kMostBudget = 1024.0 * (1 << 20);
// A plate of the slab's mesh: about 1.05 nodes of three freedoms each, and
// as many rows again of node forces beside the equations.
constexpr double kEquationsPerPlate = 3.15;
constexpr double kRowsPerEquation = 2.0;
// The solver's group of solved sides: its copies take 64 MiB, 8 to 128
// columns.
constexpr double kGroupCopiesBytes = 64.0 * (1 << 20);
constexpr double kFewestGroupColumns = 8, kMostGroupColumns = 128;
// A case of a pass: the moments the solver forms from its records (three
// smoothed a node with the node's count, three a plate), and the offset
// tables of its records in the layout of a result file, which bounds a
// pass too: a case of that file takes 626-636 bytes a plate, and its
// positions are int32.
constexpr double kPassBytesPerPlate = 1.05 * 28 + 24 + 8;
constexpr double kResultBytesPerPlate = 640.0;
constexpr double kResultFileBytes = 2147483647.0;
// The models, the stiffness, the envelopes: bytes a plate; the factors:
// bytes per equation and binary digit of the equations (the fill of a
// planar mesh's factors grows as n log n).
constexpr double kModelBytesPerPlate = 4000.0;
constexpr double kFactorBytesPerEquationDigit = 16.0;
// Workspaces whatever the mesh (the linear algebra's buffers, the element
// records a pass holds while it forms them), fitted to the smallest slab's
// peak.
constexpr double kWorkspaceBytes = 12e6;
// The parts do not all peak at once: the sum, less this share,
// stays below every peak measured (small slabs under the tests, rack
// warehouses of 31,000 to 288,000 plates in the bench), so that a solve
// that fits is not refused.
constexpr double kBelowThePeak = 0.85;

std::int64_t g_room = -1;

// A "Name:   123 kB" line of a /proc file, in bytes; -1 when absent.
std::int64_t ProcKiloBytes(const char* path, const char* name)
{
  std::ifstream in(path);
  std::string line;
  const std::string key = std::string(name) + ":";
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0)
      return std::int64_t(std::stoll(line.substr(key.size()))) * 1024;
  return -1;
}

} // namespace

std::int64_t GetSlabSolveBudget(double plates)
{
  return std::int64_t(std::clamp(kBudgetPerPlate * std::max(plates, 0.0), kLeastBudget, kMostBudget));
}

std::int64_t EstimateSlabSolveBytes(double plates, int cases)
{
  if (!(plates > 0) || cases < 1)
    return 0;
  const double budget = double(GetSlabSolveBudget(plates));
  const double equations = kEquationsPerPlate * plates;
  const double rows = kRowsPerEquation * equations;
  // The solve block as the solver sizes it: whole groups, at least one, at
  // most every case.
  const double group =
      std::clamp(std::floor(kGroupCopiesBytes / (3 * 8 * equations)), kFewestGroupColumns, kMostGroupColumns);
  double width = std::floor(budget / (8 * rows));
  width = std::min(double(cases), std::max(group, width - std::fmod(width, group)));
  const double sides = 8 * rows * width;
  const double groupCopies = 3 * 8 * equations * std::min(group, width);
  // A pass: the cases whose moments fit the budget and whose result file
  // would not pass its limit, one at least, no more than the solve block.
  const double oneCase = kPassBytesPerPlate * plates;
  const double passWidth =
      std::min({width, std::max(1.0, std::floor(budget / oneCase)),
                std::max(1.0, std::floor(kResultFileBytes / (kResultBytesPerPlate * plates)) - 1)});
  const double pass = oneCase * passWidth;
  const double factors = kFactorBytesPerEquationDigit * equations * std::log2(std::max(2.0, equations));
  // The group's copies while a block is solved, the pass' moments while
  // its results are formed: the sides are held all along.
  const double bytes = kBelowThePeak * (kWorkspaceBytes + kModelBytesPerPlate * plates + factors + sides +
                                        std::max(groupCopies, pass));
  return std::isfinite(bytes) && bytes < 9e18 ? std::int64_t(bytes)
                                              : std::numeric_limits<std::int64_t>::max();
}

std::int64_t GetSlabSolveMemoryRoom()
{
  if (g_room >= 0)
    return g_room;
  std::int64_t room = ProcKiloBytes("/proc/meminfo", "MemAvailable");
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    const std::int64_t held = ProcKiloBytes("/proc/self/status", "VmSize");
    if (held >= 0) {
      const std::int64_t left = std::max<std::int64_t>(0, std::int64_t(limit.rlim_cur) - held);
      room = room < 0 ? left : std::min(room, left);
    }
  }
  return room;
}

void SetSlabSolveMemoryRoom(std::int64_t bytes)
{
  g_room = bytes;
}

std::string FormatMemoryBytes(std::int64_t bytes)
{
  char text[32];
  if (bytes >= 1000000000)
    std::snprintf(text, sizeof text, "%.1f GB", double(bytes) / 1e9);
  else
    std::snprintf(text, sizeof text, "%.0f MB", std::ceil(double(std::max<std::int64_t>(bytes, 0)) / 1e6));
  return text;
}
