// A solve that the machine's memory cannot hold says so, in the window's
// language: never a singular matrix, never the solver's Italian. The solve
// runs in a process of its own whose address space is capped (RLIMIT_AS)
// once the model is built, as a user's machine would run short.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SlabAnalysisFixture.h"
#include "slab/SolveMemory.h"
#include "slab/SolverModel.h"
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
    return EstimateSlabSolveBytes(Plates(size), m_model->CountLoadCases());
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

// The estimate against the peak a solve reaches (resident pages and the
// results' in-memory image, above what the process held before the build),
// measured in a process of its own with freed memory given back at once.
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
    // Below the peak, so that a solve that fits is not refused, and not
    // far below it (0.6-0.87 here, 0.55-0.6 under the sanitizers; threads' buffers weigh more on the
    // smallest where there are more cores).
    EXPECT_GE(need / peak, 0.4);
    EXPECT_LE(need / peak, 1.0);
  }
}

} // namespace
