// Exports called from a second thread while a solve runs on the first: each
// waits its turn and then answers as it would after the solve; the solve is
// not disturbed. A call back into the library from the caller's own
// functions answers busy. Registrations never wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "solver/ExportModelTest.h"
#include "solver/SlabMesh.h"
#include "solver/core/TarqSolver.h"

namespace {

using TarqTest::ExportModelTest;

constexpr int kBusy = 24;

std::atomic<bool> g_solving{false};
std::atomic<bool> g_gateOpen{true};
std::atomic<bool> g_stopAsked{false};
std::atomic<int> g_reentered{-1};
// The polls of the stop function made on the solving thread.
std::atomic<std::thread::id> g_solver;
std::atomic<int> g_solverPolls{0};

// Tells the other thread that the solve has begun its assembly, and holds
// it there while the gate is shut.
bool SignalSolving()
{
  if (std::this_thread::get_id() == g_solver.load())
    ++g_solverPolls;
  g_solving.store(true);
  while (!g_gateOpen.load())
    std::this_thread::yield();
  return false;
}

bool AskedToStop()
{
  g_solving.store(true);
  return g_stopAsked.load();
}

class ExportThreads : public ExportModelTest {
protected:
  void SetUp() override
  {
    ExportModelTest::SetUp();
    g_solving = false;
    g_gateOpen = true;
    g_stopAsked = false;
    g_reentered = -1;
    g_solverPolls = 0;
    Build();
  }
  void TearDown() override
  {
    ModelAPI_StopProcess(nullptr);
    ModelAPI_StdOut(nullptr);
    ExportModelTest::TearDown();
  }

  // A slab of 24 × 24 plates under a pressure, its problem attached.
  void Build()
  {
    TarqTest::SlabMesh slab;
    slab.AddGrid(0.0, 0.0, 24, 24, 0.25);
    ASSERT_EQ(slab.Send(1), 0);
    for (int plate = 0; plate < 24 * 24; ++plate)
      ASSERT_EQ(TarqTest::Pressure(plate, 0, 5e3), 0);
    ASSERT_EQ(ModelAPI_SetProblem(0, 0xffff), 0);
  }

  // The settlement of the slab's middle node from its result file.
  double Settlement()
  {
    int cases = 0;
    double values[64] = {};
    EXPECT_EQ(ModelAPI_OpenResultFile(path.c_str(), 0, &cases), 0);
    EXPECT_EQ(ModelAPI_NodeResult(12 * 25 + 12, 0, 0, values), 0);
    EXPECT_EQ(ModelAPI_CloseResultFile(), 0);
    return values[2];
  }
};

// The calls of the crashes seen before the exports took turns: each made
// while the solve runs answers, once the solve has returned, what it
// answers after a solve made alone.
TEST_F(ExportThreads, CallsDuringASolveWaitForIt)
{
  const std::string second = Scratch("second.lsr").string();
  const struct {
    const char* name;
    std::function<int()> call;
    // What follows in the same thread: the state the call left.
    std::function<void()> check;
  } calls[] = {
      {"SolveProblem", [&] { return ModelAPI_SolveProblem(second.c_str()); }, [] {}},
      {"Close", [] { return ModelAPI_Close(); }, [] { EXPECT_EQ(ModelAPI_IsValid(), 3); }},
      {"Init", [] { return ModelAPI_Init(); },
       [] {
         int nodes = -1;
         ASSERT_EQ(ModelAPI_NumElement(0, &nodes), 0);
         EXPECT_EQ(nodes, 0);
       }},
      {"SetProblem", [] { return ModelAPI_SetProblem(0, 0xffff); },
       [] {
         int cases = -1;
         EXPECT_EQ(ModelAPI_NumResultCase(&cases), 13);
       }},
      {"NumElement",
       [] {
         int plates = -1;
         const int code = ModelAPI_NumElement(2, &plates);
         return code != 0 ? code : plates == 24 * 24 ? 0 : -1;
       },
       [] {}},
  };
  double alone = 0.0;
  {
    ASSERT_EQ(ModelAPI_SolveProblem(path.c_str()), 0);
    alone = Settlement();
    ASSERT_NE(alone, 0.0);
  }
  ASSERT_EQ(ModelAPI_StopProcess(&SignalSolving), 0);
  for (const auto& c : calls) {
    SCOPED_TRACE(c.name);
    Restart();
    Build();
    g_solving = false;
    g_solverPolls = 0;
    int solveCode = -1;
    std::thread solver([&] {
      g_solver = std::this_thread::get_id();
      solveCode = ModelAPI_SolveProblem(path.c_str());
    });
    while (!g_solving.load())
      std::this_thread::yield();
    const int code = c.call();
    // The solve polled no more once the call had returned: the call waited
    // until the solve was over.
    const int polls = g_solverPolls.load();
    solver.join();
    EXPECT_GT(polls, 0);
    EXPECT_EQ(g_solverPolls.load(), polls);
    EXPECT_EQ(solveCode, 0);
    EXPECT_EQ(code, 0);
    c.check();
  }
  // The solve asked meanwhile wrote the same results as the one alone.
  Restart();
  Build();
  ASSERT_EQ(ModelAPI_StopProcess(&SignalSolving), 0);
  std::thread solver([&] { EXPECT_EQ(ModelAPI_SolveProblem(path.c_str()), 0); });
  while (!g_solving.load())
    std::this_thread::yield();
  EXPECT_EQ(ModelAPI_SolveProblem(path.c_str()), 0);
  solver.join();
  EXPECT_EQ(Settlement(), alone);
}

// A stop function registered from another thread during the solve is asked
// at the next poll: registering does not wait for the solve, which is held
// inside its poll meanwhile; neither do the texts of the codes.
TEST_F(ExportThreads, StopRegisteredDuringTheSolveStopsIt)
{
  g_gateOpen = false;
  ASSERT_EQ(ModelAPI_StopProcess(&SignalSolving), 0);
  int solveCode = -1;
  std::thread solver([&] { solveCode = ModelAPI_SolveProblem(path.c_str()); });
  while (!g_solving.load())
    std::this_thread::yield();
  g_stopAsked = true;
  EXPECT_EQ(ModelAPI_StopProcess(&AskedToStop), 0);
  char text[64] = {};
  EXPECT_EQ(ModelAPI_ErrorString(12, text, 64), 0);
  EXPECT_STREQ(text, "Problema non risolto");
  int major = -1, minor = -1, release = -1;
  EXPECT_EQ(ModelAPI_Version(&major, &minor, &release), 0);
  g_gateOpen = true;
  solver.join();
  EXPECT_EQ(solveCode, 12);
  // The model is whole: the next solve without a stop runs.
  ASSERT_EQ(ModelAPI_StopProcess(nullptr), 0);
  EXPECT_EQ(ModelAPI_SolveProblem(path.c_str()), 0);
}

// The caller's own functions run inside the export that called them: a
// call back into the library answers busy and changes nothing.
TEST_F(ExportThreads, CallsFromTheCallersFunctionsAnswerBusy)
{
  ASSERT_EQ(ModelAPI_StopProcess([] {
              if (g_reentered.load() < 0)
                g_reentered.store(ModelAPI_Close());
              return false;
            }),
            0);
  EXPECT_EQ(ModelAPI_SolveProblem(path.c_str()), 0);
  EXPECT_EQ(g_reentered.load(), kBusy);
  ASSERT_EQ(ModelAPI_StopProcess(nullptr), 0);
  g_reentered = -1;
  ASSERT_EQ(ModelAPI_StdOut([](const char*) {
              int nodes = 0;
              if (g_reentered.load() < 0)
                g_reentered.store(ModelAPI_NumElement(0, &nodes));
            }),
            0);
  EXPECT_EQ(ModelAPI_SolveProblem(path.c_str()), 0);
  EXPECT_EQ(g_reentered.load(), kBusy);
  EXPECT_EQ(ModelAPI_IsValid(), 0);
  EXPECT_NE(Settlement(), 0.0);
}

// Two threads that build, solve and read at once: whichever way their
// calls interleave, each answers 0 or a code, never touches freed memory,
// and the model left behind still solves.
TEST_F(ExportThreads, TwoThreadsBuildingAndSolvingAtOnce)
{
  auto road = [](int rounds, const std::string& results, std::vector<int>& codes) {
    for (int r = 0; r < rounds; ++r) {
      TarqTest::SlabMesh slab;
      slab.AddGrid(0.0, 0.0, 6, 6, 0.5);
      codes.push_back(ModelAPI_Init());
      codes.push_back(slab.Send(1));
      codes.push_back(TarqTest::Pressure(0, 0, 1e3));
      codes.push_back(ModelAPI_SetProblem(0, 0xffff));
      codes.push_back(ModelAPI_SolveProblem(results.c_str()));
      double values[64] = {};
      codes.push_back(ModelAPI_NodeResult(3, 0, 0, values));
      codes.push_back(ModelAPI_Close());
    }
  };
  std::vector<int> first, second;
  const std::string mine = Scratch("first.lsr").string(), theirs = Scratch("second.lsr").string();
  std::thread other([&] { road(20, theirs, second); });
  road(20, mine, first);
  other.join();
  // A solve on a model the other thread was rebuilding can fail with its
  // file half written: reading it then answers 4.
  const std::vector<int> known = {0, 3, 4, 7, 10, 11, 12, 13, 15, 16, 17};
  for (const std::vector<int>* codes : {&first, &second})
    for (int code : *codes)
      EXPECT_NE(std::find(known.begin(), known.end(), code), known.end()) << code;
  Restart();
  Build();
  EXPECT_EQ(ModelAPI_SolveProblem(path.c_str()), 0);
}

} // namespace
