// A solve that the machine's memory cannot hold says so, in the window's
// language: never a singular matrix, never the solver's Italian. The solve
// runs in a process of its own whose address space is capped (RLIMIT_AS)
// once the model is built, as a user's machine would run short.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "SlabAnalysisFixture.h"
#include "slab/SolveMemory.h"
#include "slab/SolverModel.h"
#include "slab/testing/SolveSettings.h"
#include "support/PeakSampler.h"
#include "support/ScratchFolder.h"
#include "support/ThisTestInAChild.h"

namespace {

using namespace SlabTest;

// Set in the capped process: the file its answer goes to, and the road of
// the solve ("blocks", the program's own, or "files").
constexpr const char* kAnswerVariable = "MIRANDEL_SOLVE_UNDER_MEMORY_LIMIT";
constexpr const char* kRoadVariable = "MIRANDEL_SOLVE_UNDER_MEMORY_LIMIT_ROAD";
// Room the solve gets beyond what the process holds with its model built:
// the solver's model and pattern and the envelopes fit, the load cases'
// arrays do not (a block of them takes some 150 MB, every case at once
// more).
constexpr long kRoom = 96L << 20;

long AddressSpaceBytes()
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmSize:", 0) == 0)
      return std::stol(line.substr(7)) * 1024;
  return -1;
}

class SolveUnderMemoryLimit : public SlabAnalysis {
protected:
  // A 20 × 20 m warehouse floor: a rack of 18 × 18 bays on 1 m legs, a
  // case a bay, on a mesh of 0.25 m refined at every leg: the cases'
  // right-hand sides and solutions need some 400 MB.
  void Warehouse()
  {
    ASSERT_EQ(m_model->Area.SetSize(20, 20), 1);
    m_model->DeadLoad = 5000;
    m_model->LiveLoad = 5000;
    AddRack(-9, -9, 1.0, 18, 18, 20000);
    m_model->SetMeshSize(0, 0.25);
  }
};

TEST_F(SolveUnderMemoryLimit, SaysNotEnoughMemory)
{
  if (const char* answerPath = std::getenv(kAnswerVariable)) {
    // The capped process: build, cap, solve, write the message and leave
    // at once (what a failed solve leaves is not this test's to judge).
    Warehouse();
    std::FILE* answer = std::fopen(answerPath, "w");
    if (answer == nullptr)
      _exit(2);
    // Memory is what runs short here, not the disk the results would take.
    SetSlabFreeSpace(std::int64_t(1) << 50);
    const char* road = std::getenv(kRoadVariable);
    SetSlabSolveWritesResultFiles(road != nullptr && std::string(road) == "files");
    if (m_model->BuildSolverModel(0) != 1) {
      std::fprintf(answer, "build: %s", m_model->Analysis.LastMessage.c_str());
      std::fclose(answer);
      _exit(3);
    }
    const long held = AddressSpaceBytes();
    const rlimit cap{rlim_t(held + kRoom), rlim_t(held + kRoom)};
    if (held < 0 || setrlimit(RLIMIT_AS, &cap) != 0)
      _exit(4);
    const int solved = m_model->Solve();
    std::fprintf(answer, "%d\n%s", solved, m_model->Analysis.LastMessage.c_str());
    std::fclose(answer);
    _exit(0);
  }
  // This process: the same test once more in a capped process of its own,
  // on each road. Under AddressSanitizer an allocation refused must come
  // back empty, as it does without it, not end the process.
  for (const char* road : {"blocks", "files"}) {
    SCOPED_TRACE(road);
    TestSupport::ScratchFolder scratch;
    const std::string answerPath = scratch / "answer.txt";
    const int status = TestSupport::RunThisTestInAChild({TestSupport::CappedSanitizerOptions(),
                                                         std::string(kAnswerVariable) + "=" + answerPath,
                                                         std::string(kRoadVariable) + "=" + road});
    ASSERT_NE(status, -1);
    ASSERT_TRUE(WIFEXITED(status)) << "the capped process ended by signal " << WTERMSIG(status);
    std::ifstream in(answerPath);
    const std::string answer((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(WEXITSTATUS(status), 0) << answer;
    ASSERT_EQ(answer.rfind("0\n", 0), 0u) << "solved within the cap: " << answer;
    const std::string message = answer.substr(2);
    EXPECT_NE(message.find("not enough memory"), std::string::npos) << message;
    EXPECT_EQ(message.find("singular"), std::string::npos) << message;
    // The window speaks English: none of the solver's own texts.
    for (const char* italian : {"Matrice", "singolare", "Problema", "Memoria", "risolto"})
      EXPECT_EQ(message.find(italian), std::string::npos) << message;
  }
}

// The memory a solve needs, told before it starts.
class SolveMemory : public SolveUnderMemoryLimit {
protected:
  ~SolveMemory() override { SetSlabSolveMemoryRoom(-1); }
  double Plates(double size) const
  {
    return m_model->Area.Grid.CountMeshPlates(m_model->Area.GetRect(), size, m_model->MeshFootprints(false));
  }
  std::int64_t Need(double size) const
  {
    return EstimateSlabSolveBytes(Plates(size), m_model->Area.Grid.CountPlates(m_model->Area.GetRect(), size),
                                  m_model->CountLoadCases());
  }

  // Rows of racks of 1 m bays, a case a bay, on a square slab.
  struct SLayout {
    const char* what;
    double side, size;
    int racks, rows, cols;
  };
  void Layout(const SLayout& layout)
  {
    ResetModel(kStandardEC2);
    ASSERT_EQ(m_model->Area.SetSize(layout.side, layout.side), 1);
    m_model->DeadLoad = 5000;
    m_model->LiveLoad = 0;
    for (int r = 0; r < layout.racks; ++r)
      AddRack(-layout.cols / 2.0, -layout.side / 2 + 1 + r * (layout.rows + 3), 1.0, layout.rows, layout.cols,
              20000);
    m_model->SetMeshSize(0, layout.size);
  }
  static constexpr SLayout kSmall = {"a rack on a small slab", 12, 0.3, 1, 4, 4};
  static constexpr SLayout kSquare = {"a square rack", 16, 0.3, 1, 8, 8};
};

// The first length in a text after `after`, in metres; NaN when none.
double LengthAfter(const std::string& text, const std::string& after)
{
  const size_t at = text.find(after);
  if (at == std::string::npos)
    return NAN;
  std::istringstream in(text.substr(at + after.size()));
  std::string word;
  while (in >> word)
    if (double value = 0; std::sscanf(word.c_str(), "%lf", &value) == 1)
      return value;
  return NAN;
}

TEST_F(SolveMemory, ARefusalNamesTheMemoryAndTheSizesThatFit)
{
  Warehouse();
  const double size = 0.25;
  const std::int64_t need = Need(size);
  ASSERT_GT(need, 0);
  // A coarser mesh needs less: the room of one between.
  const std::int64_t coarse = Need(0.5);
  ASSERT_LT(coarse, need);
  struct SRow {
    const char* what;
    std::int64_t room;
    bool refused;
    bool sizeNamed;
  } rows[] = {
      {"room for the solve", need, false, false},
      {"room for a coarser mesh's solve", (need + coarse) / 2, true, true},
      // The blocks of cases take memory at any mesh size.
      {"room for no mesh", std::int64_t(1) << 20, true, false},
  };
  for (const SRow& row : rows) {
    SCOPED_TRACE(row.what);
    SetSlabSolveMemoryRoom(row.room);
    const std::string message = m_model->CheckSolveMemory(size, false);
    ASSERT_EQ(!message.empty(), row.refused) << message;
    if (!row.refused)
      continue;
    EXPECT_NE(message.find("not enough memory"), std::string::npos) << message;
    EXPECT_NE(message.find("needs about " + FormatMemoryBytes(need)), std::string::npos) << message;
    EXPECT_NE(message.find("has " + FormatMemoryBytes(row.room) + " free"), std::string::npos) << message;
    const double named = LengthAfter(message, "coarser mesh size");
    ASSERT_EQ(std::isfinite(named), row.sizeNamed) << message;
    if (row.sizeNamed) {
      // The size named fits, and the estimate there is below the room.
      EXPECT_GT(named, size);
      EXPECT_EQ(m_model->CheckSolveMemory(named, false), "") << named;
      EXPECT_LE(Need(named), row.room);
    } else {
      EXPECT_NE(message.find("No coarser mesh size"), std::string::npos) << message;
    }
  }
}

// A solve that fits but would take most of the memory free for it is
// asked about before it starts: answered No, nothing is solved and nothing
// of an earlier solve goes; Yes, it solves. With room to spare nothing is
// asked.
TEST_F(SolveMemory, ASolveCloseToTheRoomIsAskedAboutFirst)
{
  Layout(kSmall);
  const std::int64_t need = Need(kSmall.size);
  ASSERT_TRUE(m_model->SolveAndVerify().Ok);
  const std::uint64_t solved = m_model->Analysis.Generation;
  SetSlabSolveMemoryRoom(need * 10 / 9);
  m_messages.entries.clear();
  m_messages.answer = Platform::IDNO;
  const TOrvnAnswer declined = m_model->SolveAndVerify();
  EXPECT_FALSE(declined.Ok);
  EXPECT_TRUE(declined.Cancelled);
  ASSERT_EQ(m_messages.entries.size(), 1u);
  const std::string& question = m_messages.entries[0].text;
  EXPECT_NE(question.find("needs about " + FormatMemoryBytes(need)), std::string::npos) << question;
  EXPECT_NE(question.find("close to the " + FormatMemoryBytes(need * 10 / 9)), std::string::npos) << question;
  EXPECT_EQ(question.substr(question.size() - 10), "Solve now?");
  EXPECT_EQ(m_messages.entries[0].type, Platform::MB_YESNO | Platform::MB_ICONWARNING);
  EXPECT_EQ(m_model->Analysis.Generation, solved);
  EXPECT_TRUE(m_model->ResultsAreCurrent());

  m_messages.entries.clear();
  m_messages.answer = Platform::IDYES;
  EXPECT_TRUE(m_model->SolveAndVerify().Ok);
  EXPECT_EQ(m_messages.entries.size(), 1u);
  EXPECT_NE(m_model->Analysis.Generation, solved);

  SetSlabSolveMemoryRoom(need * 2);
  m_messages.entries.clear();
  EXPECT_TRUE(m_model->SolveAndVerify().Ok);
  EXPECT_TRUE(m_messages.entries.empty());
}

// A long solve is told before it starts too: the time the estimate gives,
// past an hour for the largest warehouses.
TEST(SolveTime, LongSolvesAreFoundBeforeTheyStart)
{
  // The 13 pairs of racks of the benchmarks (288,000 plates, 781 cases,
  // 4 to 6 minutes on one core), and a distribution centre of 200 × 200 m
  // (928,594 plates, 3,121 cases).
  EXPECT_GT(EstimateSlabSolveSeconds(287764, 160000, 781), 180);
  EXPECT_LT(EstimateSlabSolveSeconds(287764, 160000, 781), 600);
  EXPECT_GT(EstimateSlabSolveSeconds(928594, 640000, 3121), 3600);
}

// A solve whose estimate passes the room the process has under its
// address-space limit is refused before the model is built; one that fits
// is solved. Each runs in a capped process of its own.
constexpr const char* kEstimateVariable = "MIRANDEL_SOLVE_MEMORY_ESTIMATE";
constexpr const char* kRoomVariable = "MIRANDEL_SOLVE_MEMORY_ESTIMATE_ROOM";

struct TStagesSeen : IOrvnProgress {
  bool Advance(EOrvnStage stage, int done, int) override
  {
    if (stage == EOrvnStage::Solve)
      solveDone = std::max(solveDone, done);
    if (stage == EOrvnStage::Results)
      results = true;
    return true;
  }
  int solveDone = 0;
  bool results = false;
};

TEST_F(SolveMemory, RefusedUnderTheAddressSpaceLimitBeforeTheBuild)
{
  if (const char* answerPath = std::getenv(kEstimateVariable)) {
    // A mesh whose estimate leaves room, at half of it, for the check itself.
    Layout(kSquare);
    std::FILE* answer = std::fopen(answerPath, "w");
    if (answer == nullptr)
      _exit(2);
    const std::int64_t need = Need(kSquare.size);
    const long held = AddressSpaceBytes();
    // The room: a share of the estimate, and for the solve that fits 512 MiB
    // more, as address space goes to threads and buffers the estimate of
    // resident bytes leaves out.
    const double share = std::atof(std::getenv(kRoomVariable));
    const long room = long(share * double(need)) + (share > 1 ? 512L << 20 : 0);
    const rlimit cap{rlim_t(held + room), rlim_t(held + room)};
    if (held < 0 || setrlimit(RLIMIT_AS, &cap) != 0)
      _exit(4);
    TStagesSeen stages;
    m_model->Analysis.Progress = &stages;
    const TOrvnAnswer solved = m_model->SolveAndVerify();
    m_model->Analysis.Progress = nullptr;
    std::fprintf(answer, "%d %d %d %d %lld\n%s", solved.Ok ? 1 : 0, stages.solveDone, stages.results ? 1 : 0,
                 m_model->Analysis.ModelFem ? 1 : 0, static_cast<long long>(need), solved.Message.c_str());
    std::fclose(answer);
    _exit(0);
  }
  struct SRow {
    const char* room; // share of the estimate
    bool solved;
  } rows[] = {{"0.5", false}, {"2", true}};
  for (const SRow& row : rows) {
    SCOPED_TRACE(row.room);
    TestSupport::ScratchFolder scratch;
    const std::string answerPath = scratch / "answer.txt";
    const int status = TestSupport::RunThisTestInAChild({TestSupport::CappedSanitizerOptions(),
                                                         std::string(kEstimateVariable) + "=" + answerPath,
                                                         std::string(kRoomVariable) + "=" + row.room});
    ASSERT_NE(status, -1);
    ASSERT_TRUE(WIFEXITED(status)) << "the capped process ended by signal " << WTERMSIG(status);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(answerPath);
    int ok = -1, solveDone = -1, results = -1, built = -1;
    long long need = 0;
    in >> ok >> solveDone >> results >> built >> need;
    in.ignore(1);
    const std::string message((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(ok, row.solved ? 1 : 0) << message;
    if (row.solved)
      continue;
    // Refused before anything: no model built, nothing solved.
    EXPECT_EQ(built, 0);
    EXPECT_EQ(solveDone, 0);
    EXPECT_EQ(results, 0);
    EXPECT_NE(message.find("not enough memory"), std::string::npos) << message;
    EXPECT_NE(message.find("needs about " + FormatMemoryBytes(need)), std::string::npos) << message;
    EXPECT_NE(message.find(" free for it"), std::string::npos) << message;
  }
}

// Under an address-space limit the room a refusal finds is the room the
// next attempt finds: the counts of the mesh sizes the refusal names run on
// the calling thread there, and no helper's stack or malloc arena keeps
// address space behind them. In a capped process of its own.
constexpr const char* kAgainVariable = "MIRANDEL_SOLVE_MEMORY_AGAIN";

TEST_F(SolveMemory, ARefusalLeavesTheRoomItFound)
{
  if (const char* answerPath = std::getenv(kAgainVariable)) {
    Layout(kSquare);
    std::FILE* answer = std::fopen(answerPath, "w");
    if (answer == nullptr)
      _exit(2);
    const long held = AddressSpaceBytes();
    const long room = long(Need(kSquare.size)) / 2 + (128L << 20);
    const rlimit cap{rlim_t(held + room), rlim_t(held + room)};
    if (held < 0 || setrlimit(RLIMIT_AS, &cap) != 0)
      _exit(4);
    for (int attempt = 0; attempt < 3; ++attempt) {
      const long long before = GetSlabSolveMemoryRoom();
      const TOrvnAnswer refused = m_model->SolveAndVerify();
      std::fprintf(answer, "%d %lld\n", refused.Ok ? 1 : 0, before);
    }
    std::fclose(answer);
    _exit(0);
  }
  TestSupport::ScratchFolder scratch;
  const std::string answerPath = scratch / "answer.txt";
  const int status = TestSupport::RunThisTestInAChild(
      {TestSupport::CappedSanitizerOptions(), std::string(kAgainVariable) + "=" + answerPath}, 600);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::ifstream in(answerPath);
  long long first = -1;
  for (int attempt = 0; attempt < 3; ++attempt) {
    int ok = -1;
    long long room = -1;
    ASSERT_TRUE(in >> ok >> room);
    EXPECT_EQ(ok, 0) << "attempt " << attempt;
    if (attempt == 0)
      first = room;
    EXPECT_NEAR(double(room), double(first), 4e6) << "attempt " << attempt;
  }
}

// The estimate against the peak a solve reaches (resident pages and the
// results' in-memory image, above what the process held before the build),
// measured in a process of its own with freed memory given back at once.
// The rack warehouses of the benchmarks (bench/slab, SlabRackLayout, 31,000
// to 288,000 plates) hold it too: 1.09 to 1.31 times their peaks.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#elif defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
constexpr const char* kPeakVariable = "MIRANDEL_SOLVE_MEMORY_PEAK";

TEST_F(SolveMemory, EstimateBoundsTheMeasuredPeak)
{
  const SLayout layouts[] = {
      kSmall,
      kSquare,
      {"rows of racks", 24, 0.4, 3, 2, 12},
  };
  if (const char* answerPath = std::getenv(kPeakVariable)) {
    std::ofstream answer(answerPath);
    for (const SLayout& layout : layouts) {
      Layout(layout);
      const std::int64_t need = Need(layout.size);
      m_model->ClearAnalysis();
      TestSupport::TPeakSampler::ResetResidentPeak();
      const double before = TestSupport::TPeakSampler::ResidentBytes();
      TestSupport::TPeakSampler sampler;
      const bool ok = m_model->SolveAndVerify().Ok;
      sampler.Stop();
      answer << ok << " " << need << " " << sampler.PeakBytes() - before << "\n";
    }
    answer.close();
    _exit(0);
  }
  TestSupport::ScratchFolder scratch;
  const std::string answerPath = scratch / "peaks.txt";
  const int status = TestSupport::RunThisTestInAChild(
      {TestSupport::CappedSanitizerOptions(), std::string(kPeakVariable) + "=" + answerPath});
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::ifstream in(answerPath);
  for (const SLayout& layout : layouts) {
    SCOPED_TRACE(layout.what);
    int ok = 0;
    double need = 0, peak = 0;
    ASSERT_TRUE(in >> ok >> need >> peak);
    ASSERT_EQ(ok, 1);
    std::printf("%s: estimate %.0f MB, peak %.0f MB\n", layout.what, need / 1e6, peak / 1e6);
    // Above the peak, so that a solve it lets start does not run short
    // (AddressSanitizer's allocator takes more than the program's), and
    // not far above it where the mesh, not the workspaces, weighs.
    EXPECT_GE(need / peak, kSanitized ? 0.75 : 1.0);
    if (peak > 250e6)
      EXPECT_LE(need / peak, 1.5);
  }
}

// Solve & Verify under every address-space limit around what it needs:
// solved, refused before the solve, or "not enough memory" soon after the
// allocation that failed; never a wait without end, never a crash. A size
// a refusal names solves under the limit it was named for. Each solve runs
// in a process of its own, capped before Solve & Verify begins (its
// estimate reads the limit), and is killed if it outlasts the uncapped
// solve by far.
//
// The same limits again with every solve let start whatever its estimate:
// the allocations that fail are then the solve's own.
//
// CI sweeps a 16 m slab under a rack of 16 bays. MIRANDEL_MEMORY_SWEEP=full
// sweeps the 50 × 50 m warehouse of six pairs of racks (70,474 plates, 181
// cases) from 0.5 to 1.2 of the need in steps of 0.05, and prints each
// answer.
constexpr const char* kSweepVariable = "MIRANDEL_SOLVE_SWEEP_ANSWER";
constexpr const char* kSweepRoomVariable = "MIRANDEL_SOLVE_SWEEP_ROOM";
constexpr const char* kSweepSizeVariable = "MIRANDEL_SOLVE_SWEEP_SIZE";
// Set: the estimate lets every solve start, so that the allocations that
// fail are the solve's own (the build's, the solver's, the envelopes',
// the results').
constexpr const char* kSweepUncheckedVariable = "MIRANDEL_SOLVE_SWEEP_UNCHECKED";

struct SSweepAnswer {
  bool ended = false;
  int ok = -1;
  double seconds = -1;
  long peak = -1;
  std::string message;
};

TEST_F(SolveMemory, EveryAddressSpaceLimitGetsAnAnswer)
{
  const char* mode = std::getenv("MIRANDEL_MEMORY_SWEEP");
  const bool full = mode != nullptr && std::string(mode) == "full";
  auto layout = [&] {
    if (!full) {
      Layout({"a rack on a 16 m slab", 16, 0.3, 1, 4, 4});
      return;
    }
    // The benchmarks' warehouse (bench/slab, SlabRackLayout/2): pairs of
    // racks of 2.7 m bays on 1.1 m deep frames along 3 m aisles.
    ResetModel(kStandardEC2);
    ASSERT_EQ(m_model->Area.SetSize(50, 50), 1);
    m_model->DeadLoad = 5000;
    m_model->LiveLoad = 0;
    const int pairs = 6, bays = 15;
    const double depth = 1.1, gap = 0.3, aisle = 3.0, bay = 2.7, stagger = 0.37;
    const double pitch = 2 * depth + gap + aisle;
    const double y0 = -(pairs * pitch - aisle) / 2, x0 = -(bays * bay + (pairs - 1) * stagger) / 2;
    for (int pair = 0; pair < pairs; ++pair)
      for (int rack = 0; rack < 2; ++rack) {
        TOrvnRack& r =
            AddRack(x0 + pair * stagger, y0 + pair * pitch + rack * (depth + gap), bay, 1, bays, 20000);
        r.LegSpacingY = depth;
        r.LegSide = 0.2;
      }
    m_model->SetMeshSize(1, 0);
  };
  if (const char* answerPath = std::getenv(kSweepVariable)) {
    layout();
    if (const double size = std::atof(std::getenv(kSweepSizeVariable)); size > 0)
      m_model->SetMeshSize(0, size);
    if (std::atoi(std::getenv(kSweepUncheckedVariable)) != 0)
      SetSlabSolveMemoryRoom(std::int64_t(1) << 50);
    std::FILE* answer = std::fopen(answerPath, "w");
    if (answer == nullptr)
      _exit(2);
    const long held = AddressSpaceBytes();
    const long room = std::atol(std::getenv(kSweepRoomVariable));
    const rlimit cap{rlim_t(held + room), rlim_t(held + room)};
    if (held < 0 || (room > 0 && setrlimit(RLIMIT_AS, &cap) != 0))
      _exit(4);
    const auto start = std::chrono::steady_clock::now();
    const TOrvnAnswer solved = m_model->SolveAndVerify();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    long peak = -1;
    {
      std::ifstream status("/proc/self/status");
      std::string line;
      while (std::getline(status, line))
        if (line.rfind("VmPeak:", 0) == 0)
          peak = std::stol(line.substr(7)) * 1024 - held;
    }
    std::fprintf(answer, "%d %.3f %ld\n%s", solved.Ok ? 1 : 0, seconds, peak, solved.Message.c_str());
    std::fclose(answer);
    _exit(0);
  }
  auto run = [](long room, double size, double limit, bool unchecked = false) {
    TestSupport::ScratchFolder scratch;
    const std::string answerPath = scratch / "answer.txt";
    bool timedOut = false;
    const int status = TestSupport::RunThisTestInAChild(
        {TestSupport::CappedSanitizerOptions(), std::string(kSweepVariable) + "=" + answerPath,
         std::string(kSweepRoomVariable) + "=" + std::to_string(room),
         std::string(kSweepSizeVariable) + "=" + std::to_string(size),
         std::string(kSweepUncheckedVariable) + "=" + (unchecked ? "1" : "0")},
        limit, &timedOut);
    SSweepAnswer a;
    a.ended = !timedOut && status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_FALSE(timedOut) << "in " << room / 1e6 << " MB: still running after " << limit << " s";
    EXPECT_TRUE(timedOut || a.ended) << "in " << room / 1e6 << " MB: the process ended with " << status;
    std::ifstream in(answerPath);
    in >> a.ok >> a.seconds >> a.peak;
    in.ignore(1);
    a.message.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return a;
  };
  const SSweepAnswer free = run(0, 0, full ? 3600 : 900);
  ASSERT_TRUE(free.ended);
  ASSERT_EQ(free.ok, 1) << free.message;
  const double limit = 3 * free.seconds + 60;
  // The answers that are no success: a refusal before the solve, or memory
  // refused during it, said soon.
  auto check = [&](const SSweepAnswer& a, double room) {
    if (a.ok == 1)
      return;
    EXPECT_NE(a.message.find("not enough memory"), std::string::npos) << room / 1e6 << " MB: " << a.message;
    EXPECT_LE(a.seconds, free.seconds + 10) << room / 1e6 << " MB";
  };
  // The need: the least room that solves, to a few percent. The uncapped
  // solve's own growth may not be room enough: its estimate refuses it.
  double fails = 0, solves = double(free.peak);
  for (int tries = 0; tries < 4; ++tries) {
    const SSweepAnswer a = run(long(solves), 0, limit);
    check(a, solves);
    if (a.ok == 1)
      break;
    fails = solves;
    solves *= 1.5;
  }
  while (solves - fails > 0.03 * solves) {
    const double room = (fails + solves) / 2;
    const SSweepAnswer a = run(long(room), 0, limit);
    check(a, room);
    (a.ok == 1 ? solves : fails) = room;
  }
  std::vector<double> shares;
  if (full)
    for (int k = 0; k <= 14; ++k)
      shares.push_back(0.5 + 0.05 * k);
  else
    shares = {0.5, 0.8, 0.95, 1.2};
  std::vector<SSweepAnswer> answers;
  int namedSolved = 0;
  for (double share : shares) {
    const double room = share * solves;
    const SSweepAnswer a = run(long(room), 0, limit);
    check(a, room);
    if (mode != nullptr)
      std::printf("%.2f of %.0f MB: %s in %.2f s (uncapped %.2f s): %s\n", share, solves / 1e6,
                  !a.ended    ? "NO ANSWER"
                  : a.ok == 1 ? "solved"
                              : "refused",
                  a.seconds, free.seconds, a.message.substr(0, 160).c_str());
    // The finest size a refusal names solves within the same limit.
    if (const double named = LengthAfter(a.message, "coarser mesh size"); a.ok == 0 && std::isfinite(named)) {
      const SSweepAnswer b = run(long(room), named, limit);
      EXPECT_EQ(b.ok, 1) << named << " m named in " << room / 1e6 << " MB: " << b.message;
      namedSolved += b.ok == 1;
      if (mode != nullptr)
        std::printf("  %.3f m named: %s\n", named, b.ok == 1 ? "solved" : b.message.substr(0, 160).c_str());
    }
    answers.push_back(a);
  }
  EXPECT_EQ(answers.front().ok, 0);
  EXPECT_EQ(answers.back().ok, 1) << answers.back().message;
  EXPECT_GT(namedSolved, 0) << "no refusal named a size";
  // Let start whatever the estimate: every allocation that fails is
  // answered, wherever it falls. The solve's own need lies below what the
  // estimate asks: CI takes shares of it there; the full sweep finds it.
  double need = solves;
  if (full) {
    double lacks = 0;
    while (need - lacks > 0.03 * need) {
      const double room = (lacks + need) / 2;
      const SSweepAnswer a = run(long(room), 0, limit, true);
      check(a, room);
      (a.ok == 1 ? need : lacks) = room;
    }
  } else {
    shares = {0.25, 0.35, 0.45};
  }
  bool failed = false;
  for (double share : shares) {
    const double room = share * need;
    const SSweepAnswer a = run(long(room), 0, limit, true);
    check(a, room);
    failed = failed || a.ok == 0;
    if (mode != nullptr)
      std::printf("unchecked %.2f of %.0f MB: %s in %.2f s: %s\n", share, need / 1e6,
                  !a.ended    ? "NO ANSWER"
                  : a.ok == 1 ? "solved"
                              : "not solved",
                  a.seconds, a.message.substr(0, 160).c_str());
  }
  // AddressSanitizer's allocator takes small blocks from the room it
  // reserved at the start, which the limit already counts: there only the
  // large allocations meet the limit, and the small slab may have none.
  if (!kSanitized)
    EXPECT_TRUE(failed) << "no solve ran short of memory";
}

// The memory limits of the process's control groups, as a machine lays
// them out: each a tree of its own, with the files the kernel writes.
TEST(SolveMemoryRoom, ControlGroupLimitsLeaveTheirRoom)
{
  struct SFile {
    const char* path;
    const char* text;
  };
  struct SCase {
    const char* what;
    std::vector<SFile> files;
    long long room;
  } cases[] = {
      {"v2: memory.max less what the group holds, page cache given back, shared memory not",
       {{"proc/self/cgroup", "0::/user.slice/app\n"},
        {"sys/fs/cgroup/cgroup.controllers", "cpu memory\n"},
        {"sys/fs/cgroup/user.slice/app/memory.max", "1000000000\n"},
        {"sys/fs/cgroup/user.slice/app/memory.high", "max\n"},
        {"sys/fs/cgroup/user.slice/app/memory.current", "600000000\n"},
        {"sys/fs/cgroup/user.slice/app/memory.stat", "anon 300000000\nfile 250000000\nshmem 50000000\n"}},
       1000000000LL - (600000000LL - 200000000LL)},
      {"v2: memory.high lower than max; a parent's limit lower still",
       {{"proc/self/cgroup", "0::/a/b\n"},
        {"sys/fs/cgroup/cgroup.controllers", "memory\n"},
        {"sys/fs/cgroup/a/b/memory.max", "max\n"},
        {"sys/fs/cgroup/a/b/memory.high", "800000000\n"},
        {"sys/fs/cgroup/a/b/memory.current", "100000000\n"},
        {"sys/fs/cgroup/a/memory.max", "500000000\n"},
        {"sys/fs/cgroup/a/memory.current", "300000000\n"}},
       200000000LL},
      {"v2 beside v1 (hybrid): the unified tree under cgroup/unified",
       {{"proc/self/cgroup", "1:cpu:/\n0::/job\n"},
        {"sys/fs/cgroup/unified/cgroup.controllers", "memory\n"},
        {"sys/fs/cgroup/unified/job/memory.max", "400000000\n"},
        {"sys/fs/cgroup/unified/job/memory.current", "100000000\n"}},
       300000000LL},
      {"v1: limit_in_bytes less usage, cache given back",
       {{"proc/self/cgroup", "5:blkio:/\n4:memory:/box/one\n0::/\n"},
        {"sys/fs/cgroup/memory/box/one/memory.limit_in_bytes", "2000000000\n"},
        {"sys/fs/cgroup/memory/box/one/memory.usage_in_bytes", "1500000000\n"},
        {"sys/fs/cgroup/memory/box/one/memory.stat", "cache 10\ntotal_cache 500000000\ntotal_shmem 0\n"}},
       1000000000LL},
      {"no limit anywhere (v1 writes its largest page multiple)",
       {{"proc/self/cgroup", "4:memory:/box\n0::/\n"},
        {"sys/fs/cgroup/memory/box/memory.limit_in_bytes", "9223372036854771712\n"},
        {"sys/fs/cgroup/memory/box/memory.usage_in_bytes", "5000000\n"},
        {"sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"}},
       -1},
      {"a group over its limit has no room",
       {{"proc/self/cgroup", "0::/full\n"},
        {"sys/fs/cgroup/cgroup.controllers", "memory\n"},
        {"sys/fs/cgroup/full/memory.max", "100\n"},
        {"sys/fs/cgroup/full/memory.current", "200\n"}},
       0},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestSupport::ScratchFolder root;
    for (const SFile& file : c.files) {
      const std::filesystem::path path = root / file.path;
      std::filesystem::create_directories(path.parent_path());
      std::ofstream(path) << file.text;
    }
    EXPECT_EQ(GetControlGroupRoom(root.Path()), c.room);
  }
}

} // namespace
