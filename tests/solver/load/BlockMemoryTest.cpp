// A solve in blocks holds the load cases' right-hand sides and solutions a
// block at a time: a floor with 400 cases solves again within the address
// space its solve in blocks took, which the solve of every case at once
// (to a file) goes beyond, and so answers "not enough memory" within it.
// Each solve runs in a process of its own, the library loaded at run time,
// its address space capped (RLIMIT_AS) once the model is given, as a
// user's machine would run short.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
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
// loads, solutions and node forces at once (some 64 MB) take some 40 MB
// more than the blocks of a 16 MB budget, one group of the sides the
// solver solves together, 128 cases (whose results go to an image the
// address space does not hold).
constexpr int kSide = 40, kCases = 400;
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

void BuildFloor(const Api& api)
{
  const int row = kSide + 1, nodes = row * row;
  ASSERT_EQ(api.setNum(kNode, nodes), 0);
  int id = 0;
  for (int n = 0; n < nodes; ++n) {
    double xyz[3] = {0.25 * (n % row), 0.25 * (n / row), 0};
    ASSERT_EQ(api.setNode(n, xyz), 0);
    double values[12] = {};
    bool flags[12] = {true, true, false, false, false, true};
    ASSERT_EQ(api.addAttribute(kNode, n, kRestraint, 0, 0, values, flags, 0, &id), 0);
  }
  ASSERT_EQ(api.setNum(kPlate, kSide * kSide), 0);
  int property = 0;
  ASSERT_EQ(api.addProperty(kPlate, &id, &property), 0);
  double section[20] = {0.2, 0.2}, material[128] = {30e9, 0.2};
  ASSERT_EQ(api.plateProperty(property, section, material), 0);
  for (int p = 0; p < kSide * kSide; ++p) {
    const int n = p % kSide + row * (p / kSide);
    int corners[4] = {n, n + 1, n + 1 + row, n + row};
    ASSERT_EQ(api.connect(kPlate, p, 4, corners), 0);
    ASSERT_EQ(api.elementProperty(kPlate, p, property), 0);
    double soil[12] = {5e7};
    ASSERT_EQ(api.addAttribute(kPlate, p, kSoil, 0, 0, soil, nullptr, 0, &id), 0);
  }
  ASSERT_EQ(api.setCases(kCases), 0);
  for (int c = 0; c < kCases; ++c) {
    double force[12] = {4, 1, -20e3};
    ASSERT_EQ(api.addAttribute(kNode, (97 * c) % nodes, kNodeForce, 0, c, force, nullptr, 0, &id), 0);
  }
  // Node displacements alone: the element results are not what is weighed.
  ASSERT_EQ(api.setProblem(0, 1), 0);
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

// What the block function sees in the capped process.
const Api* g_api = nullptr;
int g_blocks = 0, g_cases = 0, g_unread = 0;

int CountBlock(int first, int count)
{
  ++g_blocks;
  for (int c = 0; c < count; ++c) {
    // The loaded node of the case moves down.
    double values[12] = {};
    const int node = (97 * (first + c)) % ((kSide + 1) * (kSide + 1));
    if (g_api->nodeResult(node, 0, c, values) != 0 || !(values[2] < 0))
      ++g_unread;
    ++g_cases;
  }
  return 0;
}

// The capped process: model, cap, one road of the solve, its answer.
void SolveUnderCap(const std::string& road, const char* answerPath, long room)
{
  std::FILE* answer = std::fopen(answerPath, "w");
  if (answer == nullptr)
    _exit(2);
  Library library;
  Api api{library};
  if (!library.Loaded() || !api.Complete() || api.init() != 0)
    _exit(3);
  BuildFloor(api);
  if (::testing::Test::HasFailure())
    _exit(4);
  const long held = AddressSpaceBytes();
  const rlimit cap{rlim_t(held + room), rlim_t(held + room)};
  if (held < 0 || (room > 0 && setrlimit(RLIMIT_AS, &cap) != 0))
    _exit(5);
  g_api = &api;
  const std::string path = std::string(answerPath) + ".lsr";
  const int code = road == "blocks" ? api.solveInBlocks(kBudget, CountBlock) : api.solve(path.c_str());
  std::fprintf(answer, "%d %d %d %d %ld", code, g_blocks, g_cases, g_unread,
               AddressSpaceBytes("VmPeak:") - held);
  std::fclose(answer);
  _exit(0);
}

struct Answer {
  int code = -1, blocks = -1, cases = -1, unread = -1;
  // The most address space the solve took.
  long peak = -1;
};

// Runs this test once more in a capped process taking `road`. Under
// AddressSanitizer an allocation refused must come back empty, as it does
// without it, and a freed block must leave the address space at once.
Answer SolveInCappedProcess(const std::string& road, long room)
{
  TestSupport::ScratchFolder scratch;
  const std::string answerPath = scratch / "answer.txt";
  // Threads that the library's arithmetic would start under the cap, whose
  // stacks the cap may refuse, stay out of what is weighed.
  const int status = TestSupport::RunThisTestInAChild(
      {TestSupport::CappedSanitizerOptions(), "OPENBLAS_NUM_THREADS=1", "OMP_NUM_THREADS=1",
       std::string(kRoadVariable) + "=" + road, std::string(kAnswerVariable) + "=" + answerPath,
       std::string(kRoomVariable) + "=" + std::to_string(room)});
  EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << road << ": the capped process ended with " << status;
  Answer answer;
  std::ifstream in(answerPath);
  in >> answer.code >> answer.blocks >> answer.cases >> answer.unread >> answer.peak;
  return answer;
}

TEST(BlockMemory, ManyCasesSolveInBlocksWithinLessThanAllAtOnceTake)
{
  if (const char* road = std::getenv(kRoadVariable)) {
    SolveUnderCap(road, std::getenv(kAnswerVariable), std::atol(std::getenv(kRoomVariable)));
    return;
  }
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

} // namespace
