// A solve in blocks holds the load cases' right-hand sides and solutions a
// block at a time: a floor with 1,200 cases solves again within the address
// space its solve in blocks took, which the solve of every case at once
// (to a file) goes beyond, and so answers "not enough memory" within it.
// Each solve runs in a process of its own, the library loaded at run time,
// its address space capped (RLIMIT_AS) once the model is given, as a
// user's machine would run short.
//
// And whatever room the address space leaves a solve, the library
// answers: solved, or "not enough memory" (26) soon after the allocation
// that failed; never a wait without end, never a crash. A floor is solved
// on each road (to a file, in blocks, for plates) under caps around the
// least room it solves in, each capped process killed if it outlasts the
// uncapped solve by far. CI sweeps a small floor at a few shares of that
// room. MIRANDEL_MEMORY_SWEEP=full sweeps the 150 × 150 plate floor
// (68,403 equations, 400 cases; 120 to a file, whose results take at most
// 2 GiB) from 0.5 to 1.2 of it in steps of 0.05, and prints each answer.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "LoadedLibrary.h"
#include "support/ScratchFolder.h"
#include "support/ThisTestInAChild.h"

namespace {

using LoadedSolver::Api;
using LoadedSolver::Library;

constexpr int kNode = 0, kPlate = 2;
constexpr int kRestraint = 0, kSoil = 3, kNodeForce = 5;
// A floor of 40 x 40 plates of 0.25 m, a point load a case: every case's
// loads, solutions and node forces at once (some 190 MB) take more than
// the blocks of a 16 MB budget, one group of the sides the solver solves
// together, 128 cases, and the image their results go to (with 400 cases
// both roads fit in the same address space).
constexpr int kSide = 40, kCases = 1200;
constexpr long long kBudget = 16LL << 20;
// What the capped solve gets beyond the peak of the uncapped solve in
// blocks.
constexpr long kMargin = 16L << 20;

// Set in the capped process: the road it takes and the file its answer
// goes to.
constexpr const char* kRoadVariable = "TARQ_SOLVE_UNDER_CAP";
constexpr const char* kAnswerVariable = "TARQ_SOLVE_UNDER_CAP_ANSWER";
// The room beyond what the process holds with its model given, in bytes;
// 0: no cap.
constexpr const char* kRoomVariable = "TARQ_SOLVE_UNDER_CAP_ROOM";
// The floor's side and cases, and the results asked (1: node displacements
// alone, what the block test weighs).
constexpr const char* kFloorVariable = "TARQ_SOLVE_UNDER_CAP_FLOOR";

struct SFloor {
  int side = kSide, cases = kCases, mask = 1;
};

void BuildFloor(const Api& api, const SFloor& floor = {})
{
  const int side = floor.side, cases = floor.cases;
  const int row = side + 1, nodes = row * row;
  ASSERT_EQ(api.setNum(kNode, nodes), 0);
  int id = 0;
  for (int n = 0; n < nodes; ++n) {
    double xyz[3] = {0.25 * (n % row), 0.25 * (n / row), 0};
    ASSERT_EQ(api.setNode(n, xyz), 0);
    double values[12] = {};
    bool flags[12] = {true, true, false, false, false, true};
    ASSERT_EQ(api.addAttribute(kNode, n, kRestraint, 0, 0, values, flags, 0, &id), 0);
  }
  ASSERT_EQ(api.setNum(kPlate, side * side), 0);
  int property = 0;
  ASSERT_EQ(api.addProperty(kPlate, &id, &property), 0);
  double section[20] = {0.2, 0.2}, material[128] = {30e9, 0.2};
  ASSERT_EQ(api.plateProperty(property, section, material), 0);
  for (int p = 0; p < side * side; ++p) {
    const int n = p % side + row * (p / side);
    int corners[4] = {n, n + 1, n + 1 + row, n + row};
    ASSERT_EQ(api.connect(kPlate, p, 4, corners), 0);
    ASSERT_EQ(api.elementProperty(kPlate, p, property), 0);
    double soil[12] = {5e7};
    ASSERT_EQ(api.addAttribute(kPlate, p, kSoil, 0, 0, soil, nullptr, 0, &id), 0);
  }
  ASSERT_EQ(api.setCases(cases), 0);
  for (int c = 0; c < cases; ++c) {
    double force[12] = {4, 1, -20e3};
    ASSERT_EQ(api.addAttribute(kNode, (97 * c) % nodes, kNodeForce, 0, c, force, nullptr, 0, &id), 0);
  }
  ASSERT_EQ(api.setProblem(0, floor.mask), 0);
}

// The address space the process holds (VmSize), or the most it held
// (VmPeak).
long AddressSpaceBytes(const char* field = "VmSize:")
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0)
      return std::stol(line.substr(std::string(field).size())) * 1024;
  return -1;
}

// What the block and case functions see in the capped process.
const Api* g_api = nullptr;
SFloor g_floor;
int g_blocks = 0, g_cases = 0, g_unread = 0;

int CountBlock(int first, int count)
{
  ++g_blocks;
  for (int c = 0; c < count; ++c) {
    // The loaded node of the case moves down.
    double values[12] = {};
    const int node = (97 * (first + c)) % ((g_floor.side + 1) * (g_floor.side + 1));
    if (g_api->nodeResult(node, 0, c, values) != 0 || !(values[2] < 0))
      ++g_unread;
    ++g_cases;
  }
  return 0;
}

int CountCase(int, const double*, const double*, const double*, void*)
{
  ++g_cases;
  return 0;
}

// The capped process: model, cap, one road of the solve, its answer.
void SolveUnderCap(const std::string& road, const char* answerPath, long room, const SFloor& floor)
{
  std::FILE* answer = std::fopen(answerPath, "w");
  if (answer == nullptr)
    _exit(2);
  Library library;
  Api api{library};
  if (!library.Loaded() || !api.Complete() || api.init() != 0)
    _exit(3);
  BuildFloor(api, floor);
  if (::testing::Test::HasFailure())
    _exit(4);
  const long held = AddressSpaceBytes();
  const rlimit cap{rlim_t(held + room), rlim_t(held + room)};
  if (held < 0 || (room > 0 && setrlimit(RLIMIT_AS, &cap) != 0))
    _exit(5);
  g_api = &api;
  g_floor = floor;
  const std::string path = std::string(answerPath) + ".lsr";
  const auto start = std::chrono::steady_clock::now();
  const int code = road == "blocks"   ? api.solveInBlocks(kBudget, CountBlock)
                   : road == "plates" ? api.solveForPlates(kBudget, CountCase, nullptr)
                                      : api.solve(path.c_str());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(answer, "%d %d %d %d %ld %.3f", code, g_blocks, g_cases, g_unread,
               AddressSpaceBytes("VmPeak:") - held, seconds);
  std::fclose(answer);
  _exit(0);
}

struct Answer {
  // Exited on its own: no signal, not killed.
  bool ended = false;
  int code = -1, blocks = -1, cases = -1, unread = -1;
  // The most address space the solve took, and its time.
  long peak = -1;
  double seconds = -1;
};

// Runs this test once more in a capped process taking `road` over the
// floor, killed after `limit` seconds. Under AddressSanitizer an
// allocation refused must come back empty, as it does without it, and a
// freed block must leave the address space at once. `weighed`: threads
// that the arithmetic's libraries would start, whose stacks the cap may
// refuse, stay out of what is weighed; else the process starts as any
// host does (a threaded BLAS starts its threads as it is loaded).
Answer SolveInCappedProcess(const std::string& road, long room, const SFloor& floor = {}, double limit = 0,
                            bool weighed = true)
{
  TestSupport::ScratchFolder scratch;
  const std::string answerPath = scratch / "answer.txt";
  bool timedOut = false;
  std::vector<std::string> variables = {TestSupport::CappedSanitizerOptions(),
                                        std::string(kRoadVariable) + "=" + road,
                                        std::string(kAnswerVariable) + "=" + answerPath,
                                        std::string(kRoomVariable) + "=" + std::to_string(room),
                                        std::string(kFloorVariable) + "=" + std::to_string(floor.side) + " " +
                                            std::to_string(floor.cases) + " " + std::to_string(floor.mask)};
  if (weighed) {
    variables.push_back("OPENBLAS_NUM_THREADS=1");
    variables.push_back("OMP_NUM_THREADS=1");
  }
  const int status = TestSupport::RunThisTestInAChild(variables, limit, &timedOut);
  Answer answer;
  answer.ended = !timedOut && status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  EXPECT_FALSE(timedOut) << road << " in " << room / 1e6 << " MB: still running after " << limit << " s";
  EXPECT_TRUE(timedOut || answer.ended)
      << road << " in " << room / 1e6 << " MB: the capped process ended with " << status;
  std::ifstream in(answerPath);
  in >> answer.code >> answer.blocks >> answer.cases >> answer.unread >> answer.peak >> answer.seconds;
  return answer;
}

// The capped process, when this is one.
void SolveIfCapped()
{
  if (const char* road = std::getenv(kRoadVariable)) {
    SFloor floor;
    std::istringstream(std::getenv(kFloorVariable)) >> floor.side >> floor.cases >> floor.mask;
    SolveUnderCap(road, std::getenv(kAnswerVariable), std::atol(std::getenv(kRoomVariable)), floor);
  }
}

TEST(BlockMemory, ManyCasesSolveInBlocksWithinLessThanAllAtOnceTake)
{
  SolveIfCapped();
  // The peak of the solve in blocks, and the same solve within it.
  const Answer free = SolveInCappedProcess("blocks", 0);
  ASSERT_EQ(free.code, 0);
  ASSERT_GT(free.peak, 0);
  const Answer capped = SolveInCappedProcess("blocks", free.peak + kMargin);
  EXPECT_EQ(capped.code, 0);
  EXPECT_GT(capped.blocks, 1);
  EXPECT_EQ(capped.cases, kCases);
  EXPECT_EQ(capped.unread, 0);
  // The solve of every case at once takes more than that cap.
  const Answer whole = SolveInCappedProcess("file", 0);
  ASSERT_EQ(whole.code, 0);
  EXPECT_GT(whole.peak, free.peak + kMargin);
  // Within that cap it refuses for memory, and promptly: the arithmetic's
  // work buffer that the cap refuses does not leave it waiting for room.
  const Answer refused = SolveInCappedProcess("file", free.peak + kMargin);
  EXPECT_EQ(refused.code, 26);
}

// The solve for plates writes no result file, so nothing but its budget
// bounds a pass over the elements: a floor whose cases would take more than
// a result file holds (2 GiB) has them all formed in one pass when the
// budget holds their values, every case handed over only after the last is
// formed.
int g_progress = -1, g_progressAtFirstCase = -1;

int NoteFirstCase(int, const double*, const double*, const double*, void*)
{
  if (g_cases++ == 0)
    g_progressAtFirstCase = g_progress;
  return 0;
}

TEST(BlockMemory, APassForPlatesIsBoundByItsBudgetAloneNotByAResultFile)
{
  Library library;
  Api api{library};
  ASSERT_TRUE(library.Loaded());
  ASSERT_TRUE(api.Complete());
  ASSERT_EQ(api.init(), 0);
  // What a case takes in a result file of the floor, every result asked.
  SFloor floor{20, 4, 0xffff};
  BuildFloor(api, floor);
  TestSupport::ScratchFolder scratch;
  const std::string path = scratch / "floor.lsr";
  ASSERT_EQ(api.solve(path.c_str()), 0);
  const double perCase = double(std::filesystem::file_size(path)) / floor.cases;
  std::filesystem::remove(path);
  // A tenth more cases than a file of 2 GiB holds.
  constexpr double kFileBytes = 2147483647.0;
  floor.cases = int(1.1 * kFileBytes / perCase);
  ASSERT_GT(floor.cases * perCase, kFileBytes);
  ASSERT_EQ(api.init(), 0);
  BuildFloor(api, floor);
  ASSERT_EQ(api.progress([](int done, int) { g_progress = done; }), 0);
  g_cases = 0;
  g_progress = g_progressAtFirstCase = -1;
  EXPECT_EQ(api.solveForPlates(8LL << 30, NoteFirstCase, nullptr), 0);
  api.progress(nullptr);
  EXPECT_EQ(g_cases, floor.cases);
  // Each case solved, then formed: twice the cases.
  EXPECT_EQ(g_progressAtFirstCase, 2 * floor.cases);
  api.close();
}

TEST(BlockMemory, EveryRoomGetsAnAnswer)
{
  SolveIfCapped();
  const char* mode = std::getenv("MIRANDEL_MEMORY_SWEEP");
  const bool full = mode != nullptr && std::string(mode) == "full";
  std::vector<double> shares;
  if (full)
    for (int k = 0; k <= 14; ++k)
      shares.push_back(0.5 + 0.05 * k);
  else
    shares = {0.5, 0.8, 0.95, 1.05, 1.2};
  // The blocks share their road with the plates' (and the test above caps
  // them): CI sweeps the other two.
  const std::vector<const char*> roads = full ? std::vector<const char*>{"file", "blocks", "plates"}
                                              : std::vector<const char*>{"file", "plates"};
  for (const char* road : roads) {
    SCOPED_TRACE(road);
    // Every result asked; the full floor's file holds no more than 140 of
    // its cases.
    const SFloor floor{full ? 150 : 48, !full ? 300 : road == std::string("file") ? 120 : 400, 0xffff};
    const Answer free = SolveInCappedProcess(road, 0, floor, full ? 1800 : 600, false);
    ASSERT_TRUE(free.ended);
    ASSERT_EQ(free.code, 0);
    ASSERT_GT(free.peak, 0);
    if (road != std::string("file"))
      EXPECT_EQ(free.cases, floor.cases);
    // A failing allocation is answered within seconds; the room left is
    // never waited for.
    const double limit = 3 * free.seconds + 60;
    auto solve = [&](double room) {
      const Answer a = SolveInCappedProcess(road, long(room), floor, limit, false);
      EXPECT_TRUE(a.code == 0 || a.code == 26) << road << " in " << room / 1e6 << " MB: " << a.code;
      if (a.code == 26)
        EXPECT_LE(a.seconds, free.seconds + 10) << road << " in " << room / 1e6 << " MB";
      return a;
    };
    // The need: the least room that solves, to a few percent. The peak of
    // the uncapped solve is more (address space taken because it was
    // there: a thread's malloc arena, heap kept for reuse).
    double fails = 0, solves = double(free.peak);
    while (solves - fails > 0.03 * solves) {
      const double room = (fails + solves) / 2;
      (solve(room).code == 0 ? solves : fails) = room;
    }
    std::vector<Answer> answers;
    for (double share : shares) {
      const Answer a = solve(share * solves);
      if (mode != nullptr)
        std::printf("%s %.2f of %.0f MB: %s code %d in %.2f s (uncapped %.2f s, peak %.0f MB)\n", road, share,
                    solves / 1e6, a.ended ? "answered" : "NO ANSWER", a.code, a.seconds, free.seconds,
                    free.peak / 1e6);
      answers.push_back(a);
    }
    // Half the need fails; a fifth more solves.
    EXPECT_EQ(answers.front().code, 26);
    EXPECT_EQ(answers.back().code, 0);
  }
}

} // namespace
