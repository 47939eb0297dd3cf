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
// The models, the stiffness, the envelopes: bytes a plate. The factors:
// bytes an entry (eight of its value, a fifth more for the supernodes'
// padding and the row indices), whose count grows with the plain plates
// (those of a cell, unrefined) as n log n and a little with each plate the
// refinement adds (CHOLMOD's counts on the warehouses of 14,400 and
// 160,000 plain plates: 520 to 690 an unrefined plate, 195 a refined one).
constexpr double kModelBytesPerPlate = 4100.0;
constexpr double kFactorBytesPerEntry = 9.6;
constexpr double kFactorEntriesPerPlainDigit = 72.0, kFactorDigitsOffset = 9.8, kFewestFactorDigits = 0.8;
constexpr double kFactorEntriesPerRefinedPlate = 195.0;
// Workspaces whatever the mesh (the linear algebra's buffers, the threads
// of the solve and of its results): fitted at 67 MB, raised for the
// smaller warehouses, whose peaks the parts' fit leaves up to a tenth
// short and which vary by a few percent from run to run.
constexpr double kWorkspaceBytes = 100e6;
// The parts, fitted to the peaks of the rack warehouses (bench/slab,
// SlabRackLayout: 31,000 to 288,000 plates), stand within 10 % of each; the
// estimate stands above them all by this.
constexpr double kAboveThePeak = 1.15;

// Address space a solve maps beyond the memory it takes: the malloc arena
// (64 MiB) and the stack of the solver's thread, and the heap's slack.
constexpr std::int64_t kMappedBeyondTheResident = std::int64_t(96) << 20;

// The solve's time: the factorisation per plain plate to the power 1.5,
// and a case's solve and results per plate.
constexpr double kFactorSecondsPerPlainPower = 1.6e-7;
constexpr double kCaseSecondsPerPlate = 1.25e-6;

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

// A control group's file holding one number; "max" is no limit. -1 when
// absent.
constexpr std::int64_t kNoLimit = std::numeric_limits<std::int64_t>::max();
std::int64_t GroupNumber(const std::string& path)
{
  std::ifstream in(path);
  std::string word;
  if (!(in >> word))
    return -1;
  if (word == "max")
    return kNoLimit;
  try {
    const long long value = std::stoll(word);
    // cgroup v1 writes "no limit" as the largest multiple of a page.
    return value >= (std::int64_t(1) << 62) ? kNoLimit : std::max<long long>(value, 0);
  } catch (const std::exception&) {
    return -1;
  }
}

// A "key value" line of a group's memory.stat; 0 when absent.
std::int64_t GroupStat(const std::string& path, const std::string& key)
{
  std::ifstream in(path);
  std::string name;
  long long value = 0;
  while (in >> name >> value)
    if (name == key)
      return value;
  return 0;
}

// What one control group leaves: its limit less what it holds, the page
// cache it can give back counted free (in-memory files, shmem, are not
// given back). kNoLimit for a group without a limit.
std::int64_t GroupRoom(const std::string& group, bool v2)
{
  std::int64_t limit = kNoLimit, used = -1, cache = 0;
  if (v2) {
    for (const char* file : {"/memory.max", "/memory.high"})
      if (const std::int64_t value = GroupNumber(group + file); value >= 0)
        limit = std::min(limit, value);
    used = GroupNumber(group + "/memory.current");
    cache = GroupStat(group + "/memory.stat", "file") - GroupStat(group + "/memory.stat", "shmem");
  } else {
    if (const std::int64_t value = GroupNumber(group + "/memory.limit_in_bytes"); value >= 0)
      limit = value;
    used = GroupNumber(group + "/memory.usage_in_bytes");
    cache =
        GroupStat(group + "/memory.stat", "total_cache") - GroupStat(group + "/memory.stat", "total_shmem");
  }
  if (limit == kNoLimit || used < 0)
    return kNoLimit;
  return std::max<std::int64_t>(0,
                                limit - std::max<std::int64_t>(0, used - std::max<std::int64_t>(cache, 0)));
}

} // namespace

std::int64_t GetSlabSolveBudget(double plates)
{
  return std::int64_t(std::clamp(kBudgetPerPlate * std::max(plates, 0.0), kLeastBudget, kMostBudget));
}

std::int64_t EstimateSlabSolveBytes(double plates, double plainPlates, int cases)
{
  if (!(plates > 0) || cases < 1)
    return 0;
  const double plain = std::clamp(plainPlates, 1.0, plates);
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
  const double entries = plain * kFactorEntriesPerPlainDigit *
                             std::max(std::log2(plain) - kFactorDigitsOffset, kFewestFactorDigits) +
                         kFactorEntriesPerRefinedPlate * (plates - plain);
  // The group's copies while a block is solved, the pass' moments while
  // its results are formed: the sides are held all along.
  const double bytes = kAboveThePeak * (kWorkspaceBytes + kModelBytesPerPlate * plates +
                                        kFactorBytesPerEntry * entries + sides + std::max(groupCopies, pass));
  return std::isfinite(bytes) && bytes < 9e18 ? std::int64_t(bytes)
                                              : std::numeric_limits<std::int64_t>::max();
}

double EstimateSlabSolveSeconds(double plates, double plainPlates, int cases)
{
  if (!(plates > 0) || cases < 1)
    return 0;
  return kFactorSecondsPerPlainPower * std::pow(std::clamp(plainPlates, 1.0, plates), 1.5) +
         kCaseSecondsPerPlate * plates * cases;
}

std::int64_t GetControlGroupRoom(const std::string& root)
{
  std::ifstream groups(root + "/proc/self/cgroup");
  std::string line, unified, memory;
  // "0::/path" for the unified hierarchy; "N:a,memory,b:/path" for the
  // memory controller's own.
  while (std::getline(groups, line)) {
    const size_t first = line.find(':'), second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos)
      continue;
    const std::string controllers = "," + line.substr(first + 1, second - first - 1) + ",";
    const std::string path = line.substr(second + 1);
    if (line.compare(0, first, "0") == 0 && second == first + 1)
      unified = path;
    else if (controllers.find(",memory,") != std::string::npos)
      memory = path;
  }
  std::int64_t room = kNoLimit;
  // The group and every group above it: each limit holds.
  auto walk = [&](const std::string& mount, const std::string& path, bool v2) {
    for (std::string at = path; !at.empty() && at[0] == '/';) {
      room = std::min(room, GroupRoom(mount + (at == "/" ? "" : at), v2));
      if (at == "/")
        break;
      const size_t slash = at.rfind('/');
      at = slash == 0 ? "/" : at.substr(0, slash);
    }
  };
  if (!unified.empty())
    for (const char* mount : {"/sys/fs/cgroup", "/sys/fs/cgroup/unified"})
      if (std::ifstream(root + mount + "/cgroup.controllers")) {
        walk(root + mount, unified, true);
        break;
      }
  if (!memory.empty())
    walk(root + "/sys/fs/cgroup/memory", memory, false);
  return room == kNoLimit ? -1 : room;
}

std::int64_t GetSlabSolveMemoryRoom()
{
  if (g_room >= 0)
    return g_room;
  std::int64_t room = ProcKiloBytes("/proc/meminfo", "MemAvailable");
  auto least = [&room](std::int64_t other) {
    if (other >= 0)
      room = room < 0 ? other : std::min(room, other);
  };
  least(GetControlGroupRoom());
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    const std::int64_t held = ProcKiloBytes("/proc/self/status", "VmSize");
    if (held >= 0)
      least(std::max<std::int64_t>(0, std::int64_t(limit.rlim_cur) - held - kMappedBeyondTheResident));
  }
  return room;
}

// Declared for tests and benchmarks only (slab/testing/SolveSettings.h).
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
