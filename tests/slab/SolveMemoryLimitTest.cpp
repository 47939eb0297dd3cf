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
#include <string>

#include "SlabAnalysisFixture.h"
#include "slab/SolverModel.h"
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

} // namespace
