// Bytes decoded into a sequence of calls of the solver's exports on one
// model, with the edge values hosts pass by mistake: -1, one past the last,
// INT_MAX, counts past every cap, doubles that are not whole, not finite or
// beyond an int, null pointers. Every answer must be a code the library
// lists; a building call refused leaves the model's tables as they were; a
// solve that fails leaves no result file; a call from inside the library's
// own output or stop function answers 24.
//
// One byte a call picks the export, one byte each of its arguments: an int
// byte below 0xF0 is itself, above it one of the edge values; a double byte
// below 0xE0 is (byte - 96) / 4, above it an edge value; an array begins
// with its length (0xFF: null).
#pragma once

#include <unistd.h>

#include <array>
#include <chrono>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "solver/core/TarqSolver.h"
#include "fuzz/ScratchFiles.h"

namespace ExportSequence {

inline void Require(bool condition, const char* what)
{
  if (!condition) {
    std::fprintf(stderr, "export sequence: %s\n", what);
    std::abort();
  }
}

// The codes TarqSolver.h lists.
inline bool IsListedCode(int code)
{
  return (code >= 0 && code <= 26) || (code >= 1000 && code <= 1017) || (code >= 2000 && code <= 2003);
}

class Reader {
public:
  Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

  bool More() const { return m_at < m_size; }
  std::uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }

  int Int()
  {
    // Past every cap, but no legal count that would build a model too
    // large to fuzz.
    static constexpr int kEdges[] = {-1,   INT_MAX, INT_MIN, 10000001,   100001,   999,        -2, 12,
                                     4095, 4096,    128,     0x7FFFFFFE, -1000000, 1000000000, 7,  130};
    const std::uint8_t b = Byte();
    return b < 0xF0 ? b : kEdges[b - 0xF0];
  }

  double Double()
  {
    static constexpr double kEdges[] = {
        NAN,           INFINITY, -INFINITY, 1e300, -1e300, 1e9, 30e9,     -5e3,  4095,   4096, 2147483648.0,
        -2147483649.0, DBL_MAX,  5e-324,    -0.0,  1e6,    130, 0.2,      128.5, 1e-300, -1e6, 4294967295.0,
        9.2e18,        -9.3e18,  2.5,       3.5,   1e7,    -1,  100000.0, 1e-12, 0.5,    131};
    const std::uint8_t b = Byte();
    return b < 0xE0 ? (b - 96) / 4.0 : kEdges[b - 0xE0];
  }

  bool Flag() { return (Byte() & 1) != 0; }

  // Up to 128 doubles, the rest zeros; null for 0xFF.
  double* Doubles()
  {
    const std::uint8_t n = Byte();
    if (n == 0xFF)
      return nullptr;
    m_doubles.fill(0.0);
    for (int i = 0; i < n % 24; ++i)
      m_doubles[i] = Double();
    return m_doubles.data();
  }

  // Twelve flags from two bytes; null for a first byte 0xFF.
  bool* Flags()
  {
    const std::uint8_t a = Byte();
    if (a == 0xFF)
      return nullptr;
    const std::uint8_t b = Byte();
    for (int i = 0; i < 12; ++i)
      m_flags[i] = ((i < 8 ? a >> i : b >> (i - 8)) & 1) != 0;
    return m_flags.data();
  }

  // Up to 16 ints, the rest zeros; null for 0xFF. The count is given too.
  int* Ints(int& count)
  {
    const std::uint8_t n = Byte();
    count = n == 0xFF ? 0 : n % 17;
    if (n == 0xFF)
      return nullptr;
    m_ints.fill(0);
    for (int i = 0; i < count; ++i)
      m_ints[i] = Int();
    return m_ints.data();
  }

  // A short text, or null.
  const char* Text()
  {
    const std::uint8_t n = Byte();
    if (n == 0xFF)
      return nullptr;
    m_text.clear();
    for (int i = 0; i < n % 12; ++i)
      m_text.push_back(static_cast<char>(Byte() | 1));
    return m_text.c_str();
  }

  // Raw bytes for a file.
  std::string Blob()
  {
    const int n = Byte() % 64;
    std::string bytes;
    for (int i = 0; i < n && More(); ++i)
      bytes.push_back(static_cast<char>(Byte()));
    return bytes;
  }

private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_at = 0;
  std::array<double, 128> m_doubles{};
  std::array<bool, 12> m_flags{};
  std::array<int, 16> m_ints{};
  std::string m_text;
};

// The tables a refused building call must leave as they were.
inline std::vector<int> Tables()
{
  std::vector<int> counts;
  int n = -1;
  for (int type = 0; type <= 4; ++type)
    counts.push_back(ModelAPI_NumElement(type, &n) == 0 ? n : -1);
  for (int type = 1; type <= 3; ++type)
    counts.push_back(ModelAPI_NumProperty(type, &n) == 0 ? n : -1);
  counts.push_back(ModelAPI_NumLoadCase(&n) == 0 ? n : -1);
  counts.push_back(ModelAPI_NumFreedomCase(&n) == 0 ? n : -1);
  counts.push_back(ModelAPI_NumTie(&n) == 0 ? n : -1);
  return counts;
}

// Files of one process, in a folder of its own.
struct Files {
  Files()
  {
    folder = FuzzScratch::Folder("mirandel-export-sequence");
    Require(!folder.empty(), "temporary folder");
  }
  std::string Path(const char* name) const { return (std::filesystem::path(folder) / name).string(); }
  std::string folder;
};

// Callbacks that call back: the library must answer 24 and do nothing.
inline bool g_stopAnswer = false;
inline void CallingOutput(const char*)
{
  int n = 0;
  Require(ModelAPI_NumElement(0, &n) == 24, "an export called from the output function");
}
inline bool CallingStop()
{
  Require(ModelAPI_SetNumElement(0, 1) == 24, "an export called from the stop function");
  return g_stopAnswer;
}

// The block function of a solve in blocks: the result queries answer for
// the block's cases, every other export answers 24; it stops the solve at
// the block the input chose.
inline int g_blocksToStop = -1;
inline int g_blocksSeen = 0;
inline int ReadingBlock(int first, int count)
{
  Require(first >= 0 && count > 0, "a block of no cases");
  int cases = -1;
  bool open = false;
  Require(ModelAPI_IsOpenResultFile(&open) == 0 && open, "a block without its results open");
  Require(ModelAPI_NumResultCase(&cases) == 0 && cases == count, "a block's results of other cases");
  static double node[12];
  Require(IsListedCode(ModelAPI_NodeResult(0, 0, count - 1, node)), "a block's node result code");
  Require(ModelAPI_NodeResult(0, 0, count, node) != 0, "a case past the block answered");
  Require(ModelAPI_SetNumElement(0, 1) == 24, "a change made from the block function");
  Require(ModelAPI_CloseResultFile() == 24, "the block's results closed from the block function");
  return ++g_blocksSeen == g_blocksToStop ? 1 : 0;
}

// The case function of a solve for plates: every value of the model's
// nodes and plates is read, the cases come in order, every export answers
// 24; it stops the solve at the case the input chose.
inline int g_caseNodes = 0, g_casePlates = 0;
inline double g_caseSum = 0;
inline int TakingCase(int kase, const double* nodeValues, const double* nodeMoments, const double* plateMeans,
                      void*)
{
  Require(kase == g_blocksSeen, "a case out of order");
  Require(nodeValues != nullptr && nodeMoments != nullptr && plateMeans != nullptr, "a case without values");
  for (int i = 0; i < 6 * g_caseNodes; ++i)
    g_caseSum += nodeValues[i];
  for (int i = 0; i < 3 * g_caseNodes; ++i)
    g_caseSum += nodeMoments[i];
  for (int i = 0; i < 3 * g_casePlates; ++i)
    g_caseSum += plateMeans[i];
  static double node[12];
  Require(ModelAPI_NodeResult(0, 0, 0, node) == 24, "a result read from the case function");
  Require(ModelAPI_SetNumElement(0, 1) == 24, "a change made from the case function");
  return ++g_blocksSeen == g_blocksToStop ? 1 : 0;
}

// The failures the call just made kept (ModelAPI_Failure): one at least for
// a solve that failed (12, or 26 for memory), none for one that worked, each
// with the call's code and a reason the header lists, its positions -1 or
// more and its freedom one of the eight.
inline void CheckKeptFailures(int code, const std::function<int(std::function<int()>)>& run)
{
  int kept = -1;
  Require(run([&] { return ModelAPI_Failure(0, &kept, nullptr, nullptr, 0); }) == 0, "the failures unread");
  Require(code != 0 || kept == 0, "a solve that worked kept a failure");
  Require((code != 12 && code != 26) || kept >= 1, "a solve that failed kept no reason");
  for (int n = 0; n < kept; ++n) {
    STarqFailure failure{};
    char path[64];
    const int answer = run([&] { return ModelAPI_Failure(n, nullptr, &failure, path, sizeof path); });
    Require(answer == 0 || answer == 8, "a kept failure unread");
    Require(failure.code == code, "a failure kept with another code");
    Require(failure.reason >= ModelAPI_FailureStopped && failure.reason <= ModelAPI_FailureElementReferences,
            "a failure of a reason the header does not list");
    Require(failure.entity >= -1 && failure.ends[0] >= -1 && failure.ends[1] >= -1 &&
                failure.loadCase >= -1 && failure.freedom >= -1 && failure.freedom <= 7,
            "a failure naming no position");
  }
}

// Runs the calls the bytes give; `run` makes each call (on whatever thread
// it chooses) and hands back its answer.
inline void Play(const std::uint8_t* data, std::size_t size,
                 const std::function<int(std::function<int()>)>& run)
{
  static const Files files;
  const std::string results = files.Path("run.lsr"), saved = files.Path("model.txt"),
                    loaded = files.Path("input.txt");
  // Nothing of an input before: its files neither.
  for (const std::string* path : {&results, &saved, &loaded})
    std::filesystem::remove(*path);
  Reader in(data, size);
  // Each input starts from nothing: the time list is the process's.
  Require(run([] {
            int steps[1] = {0};
            double increments[1] = {1.0};
            GeoAPI_Close();
            const int init = ModelAPI_Init();
            return init != 0 ? init : ModelAPI_SetTimeTable(0, steps, increments);
          }) == 0,
          "a fresh model");
  int out = 0, count = 0;
  double xyz[3] = {0, 0, 0};
  bool open = false;
  char name[16];
  // Buffers as large as the header gives for every query.
  static double values[6 * ModelAPI_MaxBeamStations + 256];
  static double positions[ModelAPI_MaxBeamStations];
  static int codes[64], ints[64];
  static bool flags[64];
  int solves = 0, geometricSolves = 0, fileCalls = 0;
  for (int calls = 0; calls < 96 && in.More(); ++calls) {
    const int op = in.Byte() % 64;
    // A changing call refused must leave the tables as they were.
    const bool changes = op < 24;
    const std::vector<int> before = changes ? Tables() : std::vector<int>();
    const auto start = std::chrono::steady_clock::now();
    std::array<int, 7> a{};
    double x = 0.0;
    if (!changes) {
      for (int& i : a)
        i = in.Int();
      x = in.Double();
    }
    int code = 0;
    switch (op) {
    case 0: {
      const int type = in.Int(), n = in.Int();
      code = run([&] { return ModelAPI_SetNumElement(type, n); });
      break;
    }
    case 1: {
      const int node = in.Int();
      double* p = in.Doubles();
      code = run([&] { return ModelAPI_SetNodeCoord(node, p); });
      break;
    }
    case 2: {
      const int type = in.Int(), element = in.Int();
      int* nodes = in.Ints(count);
      const int n = in.Flag() ? count : in.Int();
      code = run([&] { return ModelAPI_SetElemConnection(type, element, n, nodes); });
      break;
    }
    case 3: {
      const int type = in.Int();
      code = run([&] { return ModelAPI_AddProperty(type, &out, nullptr); });
      break;
    }
    case 4: {
      const int p = in.Int(), s = in.Int();
      double* section = in.Doubles();
      double* material = in.Doubles();
      code = run([&] { return ModelAPI_SetBeamProperty(p, 0, s, section, material); });
      break;
    }
    case 5: {
      const int p = in.Int();
      double* section = in.Doubles();
      double* material = section == nullptr ? in.Doubles() : nullptr;
      code = run([&] { return ModelAPI_SetPlateProperty(p, section, material); });
      break;
    }
    case 6: {
      const int p = in.Int();
      double* material = in.Doubles();
      code = run([&] { return ModelAPI_SetBrickProperty(p, material); });
      break;
    }
    case 7: {
      const int type = in.Int(), element = in.Int(), property = in.Int();
      code = run([&] { return ModelAPI_SetElementProperty(type, element, property); });
      break;
    }
    case 8: {
      const int type = in.Int(), property = in.Int(), slot = in.Int(), table = in.Int();
      code = run([&] { return ModelAPI_SetPropertyTable(type, property, slot, table); });
      break;
    }
    case 9: {
      const int n = in.Int();
      code = run([&] { return ModelAPI_SetNumLoadCase(n); });
      break;
    }
    case 10: {
      const int c = in.Int();
      const char* text = in.Text();
      code = run([&] { return ModelAPI_SetLoadCaseName(c, text); });
      break;
    }
    case 11: {
      const int c = in.Int();
      double* data = in.Doubles();
      // The geometric side's cases take the same record.
      const bool geometric = in.Flag();
      code = run(
          [&] { return geometric ? GeoAPI_SetLoadCaseData(c, data) : ModelAPI_SetLoadCaseData(c, data); });
      break;
    }
    case 12: {
      const int n = in.Int() % 8;
      code = run([&] { return ModelAPI_SetNumFreedomCase(n); });
      break;
    }
    case 13: {
      int index = in.Int();
      const bool none = in.Flag();
      code = run([&] { return ModelAPI_SetActiveCoordSys(none ? nullptr : &index); });
      break;
    }
    case 14: {
      int index = in.Int();
      code = run([&] { return ModelAPI_SetActiveFreedomCase(&index); });
      break;
    }
    case 15: {
      const int type = in.Int();
      double* points = in.Doubles();
      code = run([&] { return ModelAPI_AddUCS(type, points, nullptr); });
      break;
    }
    case 16: {
      // A link, a node tie, or a patch of plates refined on one side whose
      // hanging node is tied.
      const int what = in.Byte() % 3;
      if (what == 1) {
        const int node = in.Int(), first = in.Int(), second = in.Int();
        int* index = in.Flag() ? &out : nullptr;
        code = run([&] { return ModelAPI_AddTie(node, first, second, index); });
      } else if (what == 2) {
        code = run([&] {
          const double points[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0},
                                       {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {2, 2, 0}};
          int plates[3][4] = {{0, 1, 2, 3}, {1, 4, 5, 6}, {6, 5, 7, 2}};
          const int answer = ModelAPI_SetNumElement(0, 8);
          if (answer != 0)
            return answer;
          for (int n = 0; n < 8; ++n)
            Require(ModelAPI_SetNodeCoord(n, const_cast<double*>(points[n])) == 0, "a patch node");
          Require(ModelAPI_SetNumElement(2, 3) == 0, "the patch's plates");
          for (int p = 0; p < 3; ++p)
            Require(ModelAPI_SetElemConnection(2, p, 4, plates[p]) == 0, "a patch plate");
          Require(ModelAPI_AddTie(6, 1, 2, nullptr) == 0, "the patch's tie");
          return 0;
        });
      } else {
        const int link = in.Int(), kind = in.Int();
        int* nodes = in.Ints(count);
        const int mask = in.Int();
        code = run([&] { return ModelAPI_SetLink(link, kind, nodes, mask); });
      }
      break;
    }
    case 17: {
      const int kind = in.Int(), n = in.Int() % 24;
      double* x = in.Doubles();
      std::array<double, 128> y{};
      if (x != nullptr)
        std::copy(x, x + 24, y.begin());
      code = run([&] { return ModelAPI_AddTable(kind, n, x, x != nullptr ? y.data() : nullptr, nullptr); });
      break;
    }
    case 18: {
      int steps[4];
      double increments[4];
      const int n = in.Int() % 5;
      for (int i = 0; i < 4; ++i) {
        steps[i] = in.Int() % 4;
        increments[i] = in.Double();
      }
      code = run([&] { return ModelAPI_SetTimeTable(n, steps, increments); });
      break;
    }
    case 19:
    case 20: {
      const int entity = in.Int(), index = in.Int(), kind = in.Int(), sub = in.Int(), kase = in.Int();
      double* v = in.Doubles();
      bool* f = in.Flags();
      const int table = in.Int();
      code = run([&] {
        return op == 19 ? ModelAPI_AddAttribute(entity, index, kind, sub, kase, v, f, table, &out)
                        : ModelAPI_SetAttribute(entity, index, kind, sub, kase, v, f, table, 0);
      });
      break;
    }
    case 21: {
      const int entity = in.Int(), index = in.Int(), kind = in.Int(), sub = in.Int(), kase = in.Int();
      code = run([&] { return ModelAPI_RemoveAttribute(entity, index, kind, sub, kase); });
      break;
    }
    case 22: {
      // A file of the bytes that follow, or the model saved last.
      const bool own = in.Flag();
      if (own) {
        const std::string bytes = in.Blob();
        FILE* file = std::fopen(loaded.c_str(), "wb");
        Require(file != nullptr, "input file");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
      }
      const std::string& path = own ? loaded : saved;
      if (++fileCalls > 8)
        break;
      code = run([&] { return ModelAPI_Load(path.c_str(), 0); });
      break;
    }
    case 23: {
      const bool none = in.Flag();
      for (int i = 0; i < 6; ++i)
        ints[i] = in.Int();
      code = run([&] { return ModelAPI_SetUnits(none ? nullptr : ints); });
      break;
    }
    // Queries: seven ints and a double, read in this order.
    case 24:
      code = run([&] { return ModelAPI_NumElement(a[0], a[1] % 2 != 0 ? nullptr : &out); });
      break;
    case 25:
      code = run([&] { return ModelAPI_NodeCoord(a[0], xyz); });
      break;
    case 26:
      code = run([&] { return ModelAPI_ElemConnection(a[0], a[1], &count, a[2] % 2 != 0 ? ints : nullptr); });
      break;
    case 27:
      code = run([&] { return ModelAPI_ElementProperty(a[0], a[1], &out); });
      break;
    case 28:
      code = run([&] { return ModelAPI_NameProperty(a[0], a[1], name, a[2] % 17, &out); });
      break;
    case 29:
      code = run([&] { return ModelAPI_BeamProperty(a[0], &out, &count, values, values + 20); });
      break;
    case 30:
      code = run([&] { return ModelAPI_PlateProperty(a[0], values, values + 20); });
      break;
    case 31:
      code = run([&] { return ModelAPI_BrickProperty(a[0], values); });
      break;
    case 32:
      code = run([&] { return ModelAPI_LoadCaseData(a[0], name, a[1] % 17, values); });
      break;
    case 33:
      code = run([&] { return ModelAPI_FreedomCaseData(a[0], name, a[1] % 17, ints); });
      break;
    case 34:
      code = run([&] { return ModelAPI_AttributeID(a[0], a[1], a[2], a[3], a[4], &out); });
      break;
    case 35:
      code = run([&] {
        int table = 0;
        return ModelAPI_Attribute(a[0], a[1], a[2], a[3], a[4], values, flags, &table);
      });
      break;
    case 36:
      code = run([&] {
        int sub = 0, kase = 0, table = 0;
        return ModelAPI_AttributeFromID(a[0], a[1], a[2], a[3], &sub, &kase, values, flags, &table);
      });
      break;
    case 37:
      // A link, the tie count or a tie, or the failures the last call kept.
      code = run([&] {
        switch (a[1] & 3) {
        case 1:
          return ModelAPI_NumTie((a[2] & 1) != 0 ? nullptr : &count);
        case 2:
          return ModelAPI_Tie(a[0], (a[2] & 1) != 0 ? nullptr : ints);
        case 3: {
          STarqFailure failure{};
          return ModelAPI_Failure(a[0], (a[2] & 1) != 0 ? nullptr : &count,
                                  (a[2] & 2) != 0 ? nullptr : &failure, (a[2] & 4) != 0 ? nullptr : name,
                                  a[3] % 17);
        }
        default:
          return ModelAPI_Link(a[0], &out, &count, ints);
        }
      });
      break;
    case 38:
      code = run(
          [&] { return a[0] % 2 != 0 ? ModelAPI_ActiveCoordSys(&out) : ModelAPI_ActiveFreedomCase(&out); });
      break;
    // Analyses and their results.
    case 39:
      code = run([&] { return ModelAPI_SetProblem(a[0] % 12, a[1]); });
      break;
    case 40: {
      if (++solves > 4)
        break;
      std::filesystem::remove(results);
      if (a[0] % 3 == 2) {
        // In blocks of cases, within a budget that may be no budget at
        // all, the results read or the plates' values handed over; by a
        // null function, or one that stops at a block or case.
        g_blocksSeen = 0;
        g_blocksToStop = a[2] % 4;
        const bool plates = (a[3] / 5) % 2 != 0;
        g_caseNodes = g_casePlates = 0;
        run([&] { return ModelAPI_NumElement(0, &g_caseNodes); });
        run([&] { return ModelAPI_NumElement(2, &g_casePlates); });
        bool wasOpen = false;
        ModelAPI_IsOpenResultFile(&wasOpen);
        if (plates)
          code = run([&] {
            return ModelAPI_SolveProblemForPlates(a[1] * 4096LL, a[3] % 5 == 0 ? nullptr : TakingCase,
                                                  nullptr);
          });
        else
          code = run([&] {
            return ModelAPI_SolveProblemInBlocks(a[1] * 4096LL, a[3] % 5 == 0 ? nullptr : ReadingBlock);
          });
        Require(code != 0 || g_blocksToStop <= 0 || g_blocksSeen < g_blocksToStop,
                "a solve stopped by its block function answered 0");
        CheckKeptFailures(code, run);
        // A refused call leaves an open result file as it was; a solve,
        // whatever its end, leaves none open.
        const bool refused = code == 1 || code == 3 || code == 10 || code == 11;
        Require(ModelAPI_IsOpenResultFile(&open) != 0 || open == (refused && wasOpen),
                "a solve in blocks left its results open, or a refused one closed them");
        Require(!std::filesystem::exists(results), "a solve in blocks wrote a file");
        break;
      }
      code = run([&] { return ModelAPI_SolveProblem(results.c_str()); });
      CheckKeptFailures(code, run);
      Require(code == 0 || !std::filesystem::exists(results), "a failed solve left its result file");
      break;
    }
    case 41:
      code = run([&] { return ModelAPI_OpenResultFile(results.c_str(), a[0], &count); });
      break;
    case 42:
      code = run([] { return ModelAPI_CloseResultFile(); });
      break;
    case 43:
      code = run([&] { return ModelAPI_NodeResult(a[0], a[1], a[2], values); });
      break;
    case 44:
      code = run([&] {
        int points = -5, per = -5;
        const int answer =
            ModelAPI_PlateResult(a[0], a[1], a[2], a[3], a[4], a[5], a[6], &points, &per, codes, values);
        // A query that answers 0 has said something.
        Require(answer != 0 || points >= 0, "a plate result of 0 without a count of points");
        return answer;
      });
      break;
    case 45:
      code = run([&] {
        int points = -5, per = -5;
        const int answer = ModelAPI_BeamResult(a[0], a[1], a[2], a[3], &points, &per, positions, values);
        Require(answer != 0 || points > 0, "a beam result of 0 without points");
        return answer;
      });
      break;
    case 46:
      for (int i = 0; i < 8; ++i)
        positions[i] = x + i;
      code = run([&] { return ModelAPI_BeamPosResult(a[0], a[1], a[2], a[3] % 9, positions, values); });
      break;
    case 47:
      code = run([&] { return ModelAPI_BeamDispl(a[0], a[1], a[2] % 64, nullptr, values, values + 6 * 64); });
      break;
    case 48:
      code = run([&] { return ModelAPI_BeamPosDispl(a[0], a[1], x, values, values + 6); });
      break;
    case 49:
      code = run([&] { return ModelAPI_BeamEndRelResult(a[0], a[1], flags, values); });
      break;
    case 50:
      code = run([&] {
        int points = 0, per = 0;
        return ModelAPI_BrickResult(a[0], a[1], a[2], a[3], a[4], &points, &per, values);
      });
      break;
    case 51:
      code = run([&] { return ModelAPI_PlateResultValid(a[0], ints, &count); });
      break;
    case 52:
      code = run([&] {
        int cases = 0;
        return a[0] % 2 != 0 ? ModelAPI_NumResultCase(&cases)
                             : ModelAPI_ResultCaseData(a[1], name, a[2] % 17);
      });
      break;
    case 53:
      code = run([&] { return ModelAPI_PlateVIDLabel(a[0], a[1], a[2], name); });
      break;
    case 54:
      code = run([&] { return ModelAPI_IsOpenResultFile(&open); });
      break;
    case 55:
      code = run([&] { return ModelAPI_SetResultCases(a[0], a[1]); });
      break;
    case 56:
      if (++fileCalls > 8)
        break;
      code = run([&] { return ModelAPI_Save(saved.c_str(), 0); });
      break;
    // The lifecycle, the library's own callbacks and the geometric road
    // beside the model.
    case 57:
      code = run([&] {
        switch (a[0] % 4) {
        case 0:
          return ModelAPI_Init();
        case 1:
          return ModelAPI_Close();
        case 2:
          return ModelAPI_IsValid();
        default:
          return GeoAPI_Close();
        }
      });
      break;
    case 58:
      g_stopAnswer = a[1] % 2 != 0;
      code = run([&] {
        if (a[0] % 3 == 0)
          return ModelAPI_StdOut(CallingOutput);
        if (a[0] % 3 == 1)
          return ModelAPI_StopProcess(CallingStop);
        ModelAPI_StdOut(nullptr);
        return ModelAPI_StopProcess(nullptr);
      });
      break;
    case 59:
      code = run([] { return GeoAPI_Init(); });
      break;
    case 60:
      // A rectangle of four vertices and one region.
      code = run([&] {
        int vertices[4] = {0, 1, 2, 3};
        // At most 32 across: a strip of 2.7e8 by 1 meshes its hundred
        // thousand rim points for minutes.
        const double w = (a[0] % 256) / 8.0, h = (a[1] % 256) / 8.0;
        // A spacing the mesher takes is kept to about a hundred triangles
        // (a mesh of millions is legal, and slow); those it refuses stand.
        const double coarsest = std::sqrt(std::fabs(w * h) / 50.0);
        const double spacing = std::isfinite(x) && x > 1e-6 && x < coarsest ? coarsest : x;
        int answer = GeoAPI_SetNumElement(0, 4);
        const double corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        for (int i = 0; i < 4 && answer == 0; ++i) {
          SVertexCoord c(corners[i][0], corners[i][1], 0, spacing);
          answer = GeoAPI_SetVertexCoord(i, &c);
        }
        if (answer == 0)
          answer = GeoAPI_SetNumElement(2, 1);
        return answer != 0 ? answer : GeoAPI_AddLoop2(0, 4, vertices, 1, nullptr);
      });
      break;
    case 61:
      // The mesh, or the nodes along a boundary of it: the count the library
      // gave, another or none, into a list as long as the count it gave.
      code = run([&] {
        if (a[1] % 2 == 0)
          return MeshAPI_BuildAll(a[0] & 31);
        int given = -5;
        const int asked = MeshAPI_GetBoundaryNumNode(a[2], a[3], &given);
        Require(asked != 0 || given >= 1, "a boundary of no node");
        std::vector<int> nodes(asked == 0 ? given : 1, -7);
        int* count = a[5] % 3 == 0 ? nullptr : &given;
        if (a[5] % 3 == 2)
          given = a[4];
        const int answer =
            MeshAPI_GetBoundaryConnection(a[2], a[3], a[6] % 5 == 0 ? nullptr : nodes.data(), count, a[0]);
        Require(answer != 0 || nodes.back() != -7, "a boundary's nodes answered 0 unwritten");
        return answer;
      });
      break;
    case 62:
      code = run([&] {
        if (a[1] % 2 == 0)
          return GeoAPI_SetProblem(a[0], 0);
        SSteadyData constants;
        constants.Area = -1;
        const int answer = NeumannAPI_GetData(a[2] % 2 == 0 ? nullptr : &constants);
        Require(answer != 0 || constants.Area >= 0, "section constants answered 0 unwritten");
        return answer;
      });
      break;
    case 63: {
      // A geometric analysis meshes and solves, adaptively again and
      // again: one an input (and four solves, eight files) keep a run of
      // inputs quick.
      if (++geometricSolves > 1)
        break;
      std::filesystem::remove(results);
      code = run([&] { return GeoAPI_SolveProblem(results.c_str()); });
      Require(code == 0 || !std::filesystem::exists(results),
              "a failed geometric solve left its result file");
      break;
    }
    }
    // EXPORT_SEQUENCE_TRACE=1 shows what an input does, call by call.
    static const bool trace = std::getenv("EXPORT_SEQUENCE_TRACE") != nullptr;
    if (trace)
      std::fprintf(
          stderr, "call %d: export %d answered %d in %.1f ms\n", calls, op, code,
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    Require(IsListedCode(code), "a code the header does not list");
    if (changes && code != 0)
      Require(Tables() == before, "a refused call changed the model's tables");
  }
  run([] {
    ModelAPI_StdOut(nullptr);
    ModelAPI_StopProcess(nullptr);
    ModelAPI_CloseResultFile();
    GeoAPI_Close();
    return ModelAPI_Close();
  });
}

} // namespace ExportSequence
