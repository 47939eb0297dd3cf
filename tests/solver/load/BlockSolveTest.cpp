// The load cases solved in blocks and handed to the host a block at a time,
// as a program that loads the library at run time meets them: inside its
// block function the result queries read the block's cases exactly as the
// result file of ModelAPI_SolveProblem gives them, bit for bit, whatever
// the blocks' size; the function stops the solve by its answer; a solve
// refused or stopped leaves nothing open.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "LoadedLibrary.h"
#include "support/ThisTestInAChild.h"

namespace {

using LoadedSolver::Api;
using LoadedSolver::BlockFunction;
using LoadedSolver::Library;
using LoadedSolver::PlateCaseFunction;

constexpr int kNode = 0, kPlate = 2;
constexpr int kRestraint = 0, kSoil = 3, kFacePressure = 5, kNodeForce = 5;
constexpr int kCases = 11;
// More cases than the solver solves in one group of sides at the slab's
// order: a small budget solves them in two blocks, the second shorter.
constexpr int kManyCases = 128 + 5;

// A slab 4 x 2 m on soil, plates of 0.5 m in its left half and of 0.25 m in
// its right half, the right half's nodes inside the coarse plates' side at
// x = 2 tied to it; each case loads it otherwise (pressures on some plates,
// a force at a node, both). Held, one corner is also pushed down by a
// prescribed settlement and two nodes move together through a link: both
// answered by rows of multipliers, which another factorisation takes.
struct Slab {
  int nodes = 0, plates = 0, cases = 0;
  // The plates a case's reading takes: every plate, or every stride-th.
  int plateStride = 1;
  std::vector<std::array<int, 4>> corners;
};

Slab BuildSlab(const Api& api, bool held = false, int cases = kCases)
{
  Slab slab;
  slab.cases = cases;
  std::map<std::pair<int, int>, int> at; // keyed by quarter metres
  auto node = [&](int i, int j) { return at.emplace(std::make_pair(i, j), int(at.size())).first->second; };
  for (int j = 0; j < 8; j += 2)
    for (int i = 0; i < 8; i += 2)
      slab.corners.push_back({node(i, j), node(i + 2, j), node(i + 2, j + 2), node(i, j + 2)});
  for (int j = 0; j < 8; ++j)
    for (int i = 8; i < 16; ++i)
      slab.corners.push_back({node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j + 1)});
  slab.nodes = int(at.size());
  slab.plates = int(slab.corners.size());
  EXPECT_EQ(api.setNum(kNode, slab.nodes), 0);
  int id = 0;
  for (const auto& [key, n] : at) {
    double xyz[3] = {key.first * 0.25, key.second * 0.25, 0};
    EXPECT_EQ(api.setNode(n, xyz), 0);
    double values[12] = {};
    bool flags[12] = {true, true, false, false, false, true};
    if (held && key == std::make_pair(0, 0)) {
      flags[2] = true;
      values[2] = -2e-3;
    }
    EXPECT_EQ(api.addAttribute(kNode, n, kRestraint, 0, 0, values, flags, 0, &id), 0);
  }
  EXPECT_EQ(api.setNum(kPlate, slab.plates), 0);
  int property = 0;
  EXPECT_EQ(api.addProperty(kPlate, &id, &property), 0);
  double section[20] = {0.2, 0.2}, material[128] = {30e9, 0.2};
  EXPECT_EQ(api.plateProperty(property, section, material), 0);
  EXPECT_EQ(api.setCases(cases), 0);
  for (int c = 0; c < cases; ++c)
    EXPECT_EQ(api.caseName(c, ("Bay " + std::to_string(c + 1)).c_str()), 0);
  for (int p = 0; p < slab.plates; ++p) {
    EXPECT_EQ(api.connect(kPlate, p, 4, slab.corners[size_t(p)].data()), 0);
    EXPECT_EQ(api.elementProperty(kPlate, p, property), 0);
    double soil[12] = {5e7};
    EXPECT_EQ(api.addAttribute(kPlate, p, kSoil, 0, 0, soil, nullptr, 0, &id), 0);
    for (int c = 0; c < cases; ++c)
      if ((p + c) % 5 == 0) {
        double pressure[12] = {1, -1e3 * (c + 1), 0};
        EXPECT_EQ(api.addAttribute(kPlate, p, kFacePressure, 0, c, pressure, nullptr, 0, &id), 0);
      }
  }
  for (int c = 0; c < cases; c += 2) {
    double force[12] = {4, 1, -20e3 - 1e3 * c};
    EXPECT_EQ(api.addAttribute(kNode, (7 * c) % slab.nodes, kNodeForce, 0, c, force, nullptr, 0, &id), 0);
  }
  for (int j = 1; j < 8; j += 2)
    EXPECT_EQ(api.addTie(at.at({8, j}), at.at({8, j - 1}), at.at({8, j + 1}), nullptr), 0);
  if (held) {
    int pair[2] = {at.at({2, 2}), at.at({4, 4})};
    EXPECT_EQ(api.setLink(0, 1, pair, 4), 0);
  }
  return slab;
}

// Every value a case of the open results gives: both node blocks, and the
// plates' moments, forces and stresses at the points, the mean, the nodes
// and smoothed, on the surfaces.
std::vector<double> ReadCase(const Api& api, const Slab& slab, int kase)
{
  std::vector<double> all;
  for (int block = 0; block < 2; ++block)
    for (int n = 0; n < slab.nodes; ++n) {
      double values[12] = {};
      EXPECT_EQ(api.nodeResult(n, block, kase, values), 0);
      all.insert(all.end(), values, values + 6);
    }
  for (int p = 0; p < slab.plates; p += slab.plateStride)
    for (const int selector : {0, 3, 4})
      for (int kind = 0; kind <= 3; ++kind)
        for (int surface = 0; surface <= 2; surface += 2) {
          int points = 0, perPoint = 0, codes[64] = {};
          double values[256] = {};
          EXPECT_EQ(
              api.plateResult(p, selector, -1, 0, kase, kind, surface, &points, &perPoint, codes, values), 0);
          all.push_back(points);
          all.insert(all.end(), values, values + points * perPoint);
        }
  return all;
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b)
{
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Where two readings part, for the message of a failure.
std::string FirstDifference(const std::vector<double>& a, const std::vector<double>& b)
{
  if (a.size() != b.size())
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  for (size_t i = 0; i < a.size(); ++i)
    if (std::memcmp(&a[i], &b[i], sizeof(double)) != 0) {
      std::ostringstream text;
      text.precision(17);
      text << "value " << i << ": " << a[i] << " against " << b[i];
      return text.str();
    }
  return "no difference";
}

// What the block function sees; a plain function cannot hold a capture.
struct Seen {
  const Api* api = nullptr;
  const Slab* slab = nullptr;
  std::vector<std::pair<int, int>> blocks;
  std::vector<std::vector<double>> cases;
  std::vector<std::string> names;
  std::vector<int> progress;
  int stopAtBlock = -1;
  // Answers of exports that must not run inside the block function.
  std::vector<int> refused;
};
Seen g_seen;

int ReadBlock(int first, int count)
{
  const Api& api = *g_seen.api;
  g_seen.blocks.emplace_back(first, count);
  int cases = -1;
  EXPECT_EQ(api.numResultCase(&cases), 0);
  EXPECT_EQ(cases, count);
  for (int i = 0; i < count; ++i) {
    g_seen.cases.push_back(ReadCase(api, *g_seen.slab, i));
    char name[64] = {};
    EXPECT_EQ(api.caseData(i, name, sizeof name), 0);
    g_seen.names.emplace_back(name);
  }
  double values[12];
  g_seen.refused.push_back(api.nodeResult(0, 0, count, values));
  g_seen.refused.push_back(api.resultCases(0, 0));
  g_seen.refused.push_back(api.closeResults());
  g_seen.refused.push_back(api.setNum(kPlate, 1));
  g_seen.refused.push_back(api.solve("/nonexistent/never.lsr"));
  g_seen.refused.push_back(api.solveInBlocks(0, ReadBlock));
  return int(g_seen.blocks.size()) == g_seen.stopAtBlock ? 1 : 0;
}

// What the case function of a solve for plates sees: each case's node
// values, smoothed moments and plate means, as it is handed over.
struct PlateCases {
  const Api* api = nullptr;
  int nodes = 0, plates = 0;
  std::vector<int> cases;
  std::vector<std::vector<double>> values;
  int stopAt = -1;
  std::vector<int> refused;
};
PlateCases g_plateCases;

// The cases come to the record given as the solve's context.
int TakePlateCase(int kase, const double* nodeValues, const double* nodeMoments, const double* plateMeans,
                  void* context)
{
  PlateCases& s = *static_cast<PlateCases*>(context);
  s.cases.push_back(kase);
  std::vector<double> all(nodeValues, nodeValues + 6 * s.nodes);
  all.insert(all.end(), nodeMoments, nodeMoments + 3 * s.nodes);
  all.insert(all.end(), plateMeans, plateMeans + 3 * s.plates);
  s.values.push_back(std::move(all));
  double values[12];
  s.refused.push_back(s.api->nodeResult(0, 0, 0, values));
  s.refused.push_back(s.api->solveForPlates(0, TakePlateCase, &s));
  return int(s.cases.size()) == s.stopAt ? 1 : 0;
}

// The same values from the open results: node rows of block 0, the
// moments in global axes smoothed at each plate's corners (each node's from
// every plate at it, which must agree) and each plate's mean of them.
std::vector<double> ReadPlateCase(const Api& api, const Slab& slab, int kase)
{
  std::vector<double> all;
  for (int n = 0; n < slab.nodes; ++n) {
    double values[12] = {};
    EXPECT_EQ(api.nodeResult(n, 0, kase, values), 0);
    all.insert(all.end(), values, values + 6);
  }
  constexpr int kPlaces[3] = {0, 1, 3};
  std::vector<double> moments(3 * size_t(slab.nodes), 0.0), means;
  std::vector<bool> seen(size_t(slab.nodes), false);
  for (int p = 0; p < slab.plates; ++p) {
    int points = 0, perPoint = 0, codes[64] = {};
    double values[256] = {};
    EXPECT_EQ(api.plateResult(p, 3, -1, 1, kase, 3, 0, &points, &perPoint, codes, values), 0);
    EXPECT_EQ(points, 4);
    for (int k = 0; k < points && k < 4; ++k) {
      const size_t n = size_t(slab.corners[size_t(p)][size_t(k)]);
      for (int m = 0; m < 3; ++m) {
        const double v = values[k * perPoint + kPlaces[m]];
        if (seen[n])
          EXPECT_EQ(std::memcmp(&moments[3 * n + size_t(m)], &v, sizeof v), 0) << "node " << n;
        moments[3 * n + size_t(m)] = v;
      }
      seen[n] = true;
    }
    EXPECT_EQ(api.plateResult(p, 3, -1, 1, kase, 1, 0, &points, &perPoint, codes, values), 0);
    EXPECT_EQ(points, 1);
    for (int m = 0; m < 3; ++m)
      means.push_back(values[kPlaces[m]]);
  }
  all.insert(all.end(), moments.begin(), moments.end());
  all.insert(all.end(), means.begin(), means.end());
  return all;
}

class BlockSolve : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(library.Loaded()) << dlerror();
    ASSERT_TRUE(api.Complete());
    ASSERT_EQ(api.init(), 0);
    path = (std::filesystem::temp_directory_path() / ("tarq_blocks_" + std::to_string(::getpid()) + ".lsr"))
               .string();
    g_seen = Seen();
    g_seen.api = &api;
    g_plateCases = PlateCases();
    g_plateCases.api = &api;
  }
  void TearDown() override
  {
    api.progress(nullptr);
    api.stopProcess(nullptr);
    api.closeResults();
    api.close();
    std::filesystem::remove(path);
  }

  // Every case as the file of ModelAPI_SolveProblem gives it, and the
  // file's size.
  std::vector<std::vector<double>> SolveInFile(const Slab& slab, std::uintmax_t& bytes)
  {
    std::vector<std::vector<double>> whole;
    EXPECT_EQ(api.setProblem(0, 0xffff), 0);
    EXPECT_EQ(api.solve(path.c_str()), 0);
    int cases = 0;
    EXPECT_EQ(api.openResults(path.c_str(), 0, &cases), 0);
    EXPECT_EQ(cases, slab.cases);
    for (int c = 0; c < slab.cases; ++c)
      whole.push_back(ReadCase(api, slab, c));
    EXPECT_EQ(api.closeResults(), 0);
    bytes = std::filesystem::file_size(path);
    std::filesystem::remove(path);
    return whole;
  }

  // After a solve of n cases in blocks: the progress rose to every case
  // solved and formed, no result file is open, and a whole solve then
  // writes the host's slice of result cases (2 and 3 of 3).
  void ExpectCountedClosedAndSliceKept(int n, int& cases)
  {
    ASSERT_FALSE(g_seen.progress.empty());
    EXPECT_EQ(g_seen.progress.back(), 2 * n);
    for (size_t k = 1; k < g_seen.progress.size(); ++k)
      EXPECT_GT(g_seen.progress[k], g_seen.progress[k - 1]);
    bool open = true;
    ASSERT_EQ(api.isOpen(&open), 0);
    EXPECT_FALSE(open);
    ASSERT_EQ(api.setProblem(0, 0xffff), 0);
    ASSERT_EQ(api.solve(path.c_str()), 0);
    ASSERT_EQ(api.openResults(path.c_str(), 0, &cases), 0);
    EXPECT_EQ(cases, 3);
  }

  Library library;
  Api api{library};
  std::string path;
};

// Blocks of one case, of several (the last one shorter) and one block of
// every case, on the slab with and without the rows of multipliers, and
// with more cases than one group of solved sides: each block's cases read
// as the file's, bit for bit, in the order of the cases, each case once,
// whether the cases handed over at a time are those solved at a time or
// fewer; the progress counts every case solved and formed.
TEST_F(BlockSolve, EveryBlockReadsAsTheFileOfItsCases)
{
  const struct {
    const char* name;
    bool held;
    int cases, plateStride;
  } slabs[] = {
      {"ties, pressures and node forces", false, kCases, 1},
      {"a settlement prescribed and a link", true, kCases, 1},
      {"more cases than a group of sides", false, kManyCases, 5},
  };
  static int total = 0;
  for (const auto& s : slabs) {
    SCOPED_TRACE(s.name);
    const int n = s.cases;
    total = 2 * n;
    ASSERT_EQ(api.init(), 0);
    Slab slab = BuildSlab(api, s.held, n);
    slab.plateStride = s.plateStride;
    g_seen.slab = &slab;
    std::uintmax_t fileBytes = 0;
    const auto whole = SolveInFile(slab, fileBytes);
    ASSERT_EQ(whole.size(), size_t(n));
    ASSERT_FALSE(SameBits(whole[0], whole[1]));

    const struct {
      const char* name;
      long long budget;
      int least, most;
    } budgets[] = {
        {"one case a block", 1, n, n},
        {"several cases a block", (long long)fileBytes, 2, n - 1},
        {"a few cases a block", (long long)fileBytes / 8, 2, n},
        {"every case in one block", 0, 1, 1},
    };
    for (const auto& b : budgets) {
      SCOPED_TRACE(b.name);
      g_seen = Seen();
      g_seen.api = &api;
      g_seen.slab = &slab;
      // A slice the host set stays its own.
      ASSERT_EQ(api.resultCases(2, 3), 0);
      ASSERT_EQ(api.progress([](int done, int all) {
        EXPECT_EQ(all, total);
        g_seen.progress.push_back(done);
      }),
                0);
      ASSERT_EQ(api.setProblem(0, 0xffff), 0);
      ASSERT_EQ(api.solveInBlocks(b.budget, ReadBlock), 0);
      EXPECT_GE(int(g_seen.blocks.size()), b.least);
      EXPECT_LE(int(g_seen.blocks.size()), b.most);
      int next = 0;
      for (const auto& [first, count] : g_seen.blocks) {
        EXPECT_EQ(first, next);
        EXPECT_GT(count, 0);
        next = first + count;
      }
      EXPECT_EQ(next, n);
      ASSERT_EQ(g_seen.cases.size(), size_t(n));
      for (int c = 0; c < n; ++c) {
        EXPECT_TRUE(SameBits(g_seen.cases[size_t(c)], whole[size_t(c)]))
            << "case " << c << ", " << FirstDifference(g_seen.cases[size_t(c)], whole[size_t(c)]);
        EXPECT_EQ(g_seen.names[size_t(c)], "Bay " + std::to_string(c + 1));
      }
      // A case past the block is not read; nothing else runs inside.
      for (size_t k = 0; k < g_seen.refused.size(); ++k)
        EXPECT_EQ(g_seen.refused[k], k % 6 == 0 ? 17 : 24) << k;
      // The host's slice: the file of a solve holds its three cases.
      int cases = 0;
      ExpectCountedClosedAndSliceKept(n, cases);
      if (HasFatalFailure())
        return;
      EXPECT_TRUE(SameBits(ReadCase(api, slab, 0), whole[2]));
      ASSERT_EQ(api.closeResults(), 0);
      ASSERT_EQ(api.resultCases(0, 0), 0);
    }
  }
}

// The block function's answer stops the solve at once: 12, no block after
// it, nothing open; the stop function stops it as it stops a solve to a
// file. A null function, a budget below 0 and another kind of problem are
// refused before any work, an open result file left open. The model solves as before afterwards.
TEST_F(BlockSolve, StopsAndRefusals)
{
  const Slab slab = BuildSlab(api);
  g_seen.slab = &slab;
  ASSERT_EQ(api.setProblem(0, 0xffff), 0);
  g_seen.stopAtBlock = 2;
  EXPECT_EQ(api.solveInBlocks(1, ReadBlock), 12);
  EXPECT_EQ(g_seen.blocks.size(), 2u);
  bool open = true;
  ASSERT_EQ(api.isOpen(&open), 0);
  EXPECT_FALSE(open);

  g_seen = Seen();
  g_seen.api = &api;
  g_seen.slab = &slab;
  ASSERT_EQ(api.stopProcess([] { return true; }), 0);
  EXPECT_EQ(api.solveInBlocks(0, ReadBlock), 12);
  EXPECT_TRUE(g_seen.blocks.empty());
  ASSERT_EQ(api.stopProcess(nullptr), 0);

  // A refused call leaves the result file the host has open as it was.
  int cases = 0;
  ASSERT_EQ(api.solve(path.c_str()), 0);
  ASSERT_EQ(api.openResults(path.c_str(), 0, &cases), 0);
  ASSERT_EQ(api.isOpen(&open), 0);
  ASSERT_TRUE(open);
  EXPECT_EQ(api.solveInBlocks(0, nullptr), 1);
  EXPECT_EQ(api.solveInBlocks(-1, ReadBlock), 1);
  ASSERT_EQ(api.isOpen(&open), 0);
  EXPECT_TRUE(open);
  ASSERT_EQ(api.setProblem(2, 0xffff), 0);
  EXPECT_EQ(api.solveInBlocks(0, ReadBlock), 10);
  EXPECT_TRUE(g_seen.blocks.empty());

  ASSERT_EQ(api.setProblem(0, 0xffff), 0);
  EXPECT_EQ(api.solveInBlocks(1 << 20, ReadBlock), 0);
  EXPECT_EQ(g_seen.cases.size(), size_t(kCases));
}

// The results held in memory are a file to the system: past the process's
// file size limit (ulimit -f) their writes are refused. The solve in blocks
// then answers 12, hands no block over and says why; a result file past the
// limit is said with its path and is not left behind; the host lives on,
// though SIGXFSZ is at its default action, which would end it, and its
// thread's signals are as it left them. The solve for plates writes no
// file: it hands every case over as without the limit, bit for bit. Run in
// a process of its own.
std::string g_limitedOutput;

TEST_F(BlockSolve, PastTheFileSizeLimitTheSolveFailsAndTheHostLivesOn)
{
  constexpr const char* kLimitedVariable = "TARQ_TEST_UNDER_FILE_SIZE_LIMIT";
  if (std::getenv(kLimitedVariable) == nullptr) {
    const int status = TestSupport::RunThisTestInAChild({std::string(kLimitedVariable) + "=1"});
    ASSERT_NE(status, -1);
    ASSERT_TRUE(WIFEXITED(status)) << "the limited process ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    return;
  }
  std::signal(SIGXFSZ, SIG_DFL);
  const Slab slab = BuildSlab(api);
  g_seen.slab = &slab;
  std::uintmax_t bytes = 0;
  SolveInFile(slab, bytes);
  ASSERT_GT(bytes, 8192u);
  g_plateCases.nodes = slab.nodes;
  g_plateCases.plates = slab.plates;
  ASSERT_EQ(api.setProblem(0, 0xffff), 0);
  ASSERT_EQ(api.solveForPlates(0, TakePlateCase, &g_plateCases), 0);
  const std::vector<std::vector<double>> unlimited = g_plateCases.values;
  ASSERT_EQ(unlimited.size(), size_t(kCases));
  rlimit old = {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit limit = old;
  limit.rlim_cur = bytes / 2;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  ASSERT_EQ(api.stdOut([](const char* text) { g_limitedOutput += text; }), 0);
  g_limitedOutput.clear();
  EXPECT_EQ(api.solveInBlocks(0, ReadBlock), 12);
  EXPECT_TRUE(g_seen.blocks.empty());
  EXPECT_NE(g_limitedOutput.find(
                "\r\nERRORE:\r\nScrittura dell'immagine dei risultati in memoria fallita: File too "
                "large (limite di dimensione dei file del processo)."),
            std::string::npos)
      << g_limitedOutput;
  g_limitedOutput.clear();
  EXPECT_EQ(api.solve(path.c_str()), 12);
  EXPECT_NE(g_limitedOutput.find("\r\nERRORE:\r\nScrittura del file dei risultati \"" + path +
                                 "\" fallita: File too large."),
            std::string::npos)
      << g_limitedOutput;
  EXPECT_FALSE(std::filesystem::exists(path));
  g_plateCases.values.clear();
  g_limitedOutput.clear();
  ASSERT_EQ(api.setProblem(0, 0xffff), 0);
  EXPECT_EQ(api.solveForPlates(0, TakePlateCase, &g_plateCases), 0);
  EXPECT_EQ(g_limitedOutput.find("ERRORE"), std::string::npos) << g_limitedOutput;
  ASSERT_EQ(g_plateCases.values.size(), size_t(kCases));
  for (int c = 0; c < kCases; ++c)
    EXPECT_TRUE(SameBits(g_plateCases.values[size_t(c)], unlimited[size_t(c)])) << "case " << c;
  sigset_t blocked;
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, nullptr, &blocked), 0);
  EXPECT_EQ(sigismember(&blocked, SIGXFSZ), 0);
  api.stdOut(nullptr);
  // Within the limit again, the same solve hands every case over.
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
  EXPECT_EQ(api.solveInBlocks(0, ReadBlock), 0);
  EXPECT_EQ(g_seen.cases.size(), size_t(kCases));
}

// A solve for plates hands every case over in the order of the cases, once
// each, with the node values, smoothed moments and plate means that the
// result file of ModelAPI_SolveProblem gives, bit for bit, however many
// cases its budget forms at a time: on the slab with ties, with the rows of
// multipliers, and with more cases than one group of solved sides. Nothing
// else runs inside; the progress counts every case solved and formed; no
// result file is open after it, and the host's slice of result cases
// stays.
TEST_F(BlockSolve, ForPlatesEveryCaseGivesTheFilesValues)
{
  const struct {
    const char* name;
    bool held;
    int cases;
  } slabs[] = {
      {"ties, pressures and node forces", false, kCases},
      {"a settlement prescribed and a link", true, kCases},
      {"more cases than a group of sides", false, kManyCases},
  };
  static int total = 0;
  for (const auto& s : slabs) {
    SCOPED_TRACE(s.name);
    const int n = s.cases;
    total = 2 * n;
    ASSERT_EQ(api.init(), 0);
    const Slab slab = BuildSlab(api, s.held, n);
    ASSERT_EQ(api.setProblem(0, 0xffff), 0);
    ASSERT_EQ(api.solve(path.c_str()), 0);
    int cases = 0;
    ASSERT_EQ(api.openResults(path.c_str(), 0, &cases), 0);
    std::vector<std::vector<double>> whole;
    for (int c = 0; c < n; ++c)
      whole.push_back(ReadPlateCase(api, slab, c));
    ASSERT_EQ(api.closeResults(), 0);
    ASSERT_FALSE(SameBits(whole[0], whole[1]));
    // A case's values take some 4.6 kB here.
    for (const long long budget : {1LL, 20000LL, 0LL}) {
      SCOPED_TRACE(budget);
      g_plateCases = PlateCases();
      g_plateCases.api = &api;
      g_plateCases.nodes = slab.nodes;
      g_plateCases.plates = slab.plates;
      g_seen.progress.clear();
      ASSERT_EQ(api.resultCases(2, 3), 0);
      ASSERT_EQ(api.progress([](int done, int all) {
        EXPECT_EQ(all, total);
        g_seen.progress.push_back(done);
      }),
                0);
      ASSERT_EQ(api.setProblem(0, 0xffff), 0);
      ASSERT_EQ(api.solveForPlates(budget, TakePlateCase, &g_plateCases), 0);
      ASSERT_EQ(g_plateCases.cases.size(), size_t(n));
      for (int c = 0; c < n; ++c) {
        EXPECT_EQ(g_plateCases.cases[size_t(c)], c);
        EXPECT_TRUE(SameBits(g_plateCases.values[size_t(c)], whole[size_t(c)]))
            << "case " << c << ", " << FirstDifference(g_plateCases.values[size_t(c)], whole[size_t(c)]);
      }
      for (size_t k = 0; k < g_plateCases.refused.size(); ++k)
        EXPECT_EQ(g_plateCases.refused[k], 24) << k;
      ExpectCountedClosedAndSliceKept(n, cases);
      if (HasFatalFailure())
        return;
      ASSERT_EQ(api.closeResults(), 0);
      ASSERT_EQ(api.resultCases(0, 0), 0);
    }
    api.progress(nullptr);
  }
}

// The case function's answer stops the solve at once, as the stop function
// does: 12, no case after, nothing open. The model solves as before
// afterwards.
TEST_F(BlockSolve, ForPlatesStops)
{
  const Slab slab = BuildSlab(api);
  g_plateCases.nodes = slab.nodes;
  g_plateCases.plates = slab.plates;
  ASSERT_EQ(api.setProblem(0, 0xffff), 0);
  g_plateCases.stopAt = 2;
  EXPECT_EQ(api.solveForPlates(1, TakePlateCase, &g_plateCases), 12);
  EXPECT_EQ(g_plateCases.cases, (std::vector<int>{0, 1}));
  bool open = true;
  ASSERT_EQ(api.isOpen(&open), 0);
  EXPECT_FALSE(open);

  g_plateCases.stopAt = -1;
  g_plateCases.cases.clear();
  ASSERT_EQ(api.stopProcess([] { return true; }), 0);
  EXPECT_EQ(api.solveForPlates(0, TakePlateCase, &g_plateCases), 12);
  EXPECT_TRUE(g_plateCases.cases.empty());
  ASSERT_EQ(api.stopProcess(nullptr), 0);

  ASSERT_EQ(api.setProblem(0, 0xffff), 0);
  EXPECT_EQ(api.solveForPlates(0, TakePlateCase, &g_plateCases), 0);
  EXPECT_EQ(g_plateCases.cases.size(), size_t(kCases));
}

} // namespace
