// Models that the solver library refuses to solve or to take, each built
// through its exports on a fresh model and run to its failure: what the
// tests of the library's failure data and of the program's English words
// for them share. Each answers the code of the call that failed.
#pragma once

#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "solver/core/TarqSolver.h"

namespace FailureScenarios {

constexpr int kNode = 0, kPlate = 2;
constexpr int kRestraint = 0, kSpring = 2, kWinkler = 3, kFacePressure = 5, kPointForce = 6;

// A square of n × n plates of side h (Shell4 of 30 GPa, 0.2 m, or of the
// plane analysis given), in-plane freedoms held on every node, on soil when
// `soil`, pressure in the first of its cases; plate `bare` is given no
// property. Node (i, j) is j (n + 1) + i, plate (i, j) j n + i. Answers the
// first code that is not 0.
inline int Square(int n, double h, bool soil = true, int cases = 1, int analysis = 0, int bare = -1)
{
  const int side = n + 1;
  int code = ModelAPI_Init();
  if (code == 0)
    code = ModelAPI_SetNumElement(kNode, side * side);
  for (int j = 0; j < side && code == 0; ++j)
    for (int i = 0; i < side && code == 0; ++i) {
      double xyz[3] = {i * h, j * h, 0};
      code = ModelAPI_SetNodeCoord(j * side + i, xyz);
    }
  int id = 0, property = 0;
  if (code == 0)
    code = ModelAPI_SetNumElement(kPlate, n * n);
  if (code == 0)
    code = ModelAPI_AddProperty(kPlate, &id, &property);
  double section[20] = {0.2, 0.2}, material[128] = {30e9, 0.2};
  material[13] = analysis;
  if (code == 0)
    code = ModelAPI_SetPlateProperty(property, section, material);
  for (int j = 0; j < n && code == 0; ++j)
    for (int i = 0; i < n && code == 0; ++i) {
      const int corner = j * side + i;
      int nodes[4] = {corner, corner + 1, corner + side + 1, corner + side};
      code = ModelAPI_SetElemConnection(kPlate, j * n + i, 4, nodes);
      if (code == 0 && j * n + i != bare)
        code = ModelAPI_SetElementProperty(kPlate, j * n + i, property);
    }
  // A membrane (a plane analysis) is held as a body in its plane: its
  // first node in x and y, its second in y.
  for (int node = 0; node < side * side && code == 0; ++node) {
    double values[12] = {};
    bool flags[12] = {true, true, false, false, false, true};
    if (analysis != 0)
      flags[0] = node == 0, flags[1] = node <= 1, flags[5] = false;
    if (analysis == 0 || node <= 1)
      code = ModelAPI_AddAttribute(kNode, node, kRestraint, 0, 0, values, flags, 0, &id);
  }
  for (int p = 0; p < n * n && soil && code == 0; ++p) {
    double k[12] = {5e7};
    bool flags[12] = {};
    code = ModelAPI_AddAttribute(kPlate, p, kWinkler, 0, 0, k, flags, 0, &id);
  }
  if (code == 0 && cases > 0)
    code = ModelAPI_SetNumLoadCase(cases);
  for (int p = 0; p < n * n && cases > 0 && code == 0; ++p) {
    double q[12] = {1, -1e4, 0};
    code = ModelAPI_AddAttribute(kPlate, p, kFacePressure, 0, 0, q, nullptr, 0, &id);
  }
  return code;
}

// A node restrained (values 0) or enforced in the freedoms given.
inline int Hold(int node, std::initializer_list<int> freedoms, double value = 0)
{
  double values[12] = {};
  bool flags[12] = {};
  for (int f : freedoms) {
    flags[f] = true;
    values[f] = value;
  }
  int id = 0;
  return ModelAPI_AddAttribute(kNode, node, kRestraint, 0, 0, values, flags, 0, &id);
}

// A large plate (0) beside two small ones whose shared corner M (node 6)
// hangs in the middle of its side from B (1) to C (2): A(0) (0,0), B (2,0),
// C (2,2), D(3) (0,2), E(4) (3,0), F(5) (3,1), M (2,1), G(7) (3,2); on
// soil, in-plane freedoms held, one case of pressure. With `tie`, M is
// tied to the side.
inline int HangingNode(bool tie, const std::function<int()>& beforeTie = {})
{
  const double xyz[8][3] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0},
                            {3, 0, 0}, {3, 1, 0}, {2, 1, 0}, {3, 2, 0}};
  const int plates[3][4] = {{0, 1, 2, 3}, {1, 4, 5, 6}, {6, 5, 7, 2}};
  int code = ModelAPI_Init();
  if (code == 0)
    code = ModelAPI_SetNumElement(kNode, 8);
  for (int n = 0; n < 8 && code == 0; ++n) {
    double at[3] = {xyz[n][0], xyz[n][1], xyz[n][2]};
    code = ModelAPI_SetNodeCoord(n, at);
  }
  int id = 0, property = 0;
  if (code == 0)
    code = ModelAPI_SetNumElement(kPlate, 3);
  if (code == 0)
    code = ModelAPI_AddProperty(kPlate, &id, &property);
  double section[20] = {0.2, 0.2}, material[128] = {30e9, 0.2};
  if (code == 0)
    code = ModelAPI_SetPlateProperty(property, section, material);
  for (int p = 0; p < 3 && code == 0; ++p) {
    int nodes[4] = {plates[p][0], plates[p][1], plates[p][2], plates[p][3]};
    code = ModelAPI_SetElemConnection(kPlate, p, 4, nodes);
    if (code == 0)
      code = ModelAPI_SetElementProperty(kPlate, p, property);
    double k[12] = {5e7};
    bool none[12] = {};
    if (code == 0)
      code = ModelAPI_AddAttribute(kPlate, p, kWinkler, 0, 0, k, none, 0, &id);
  }
  for (int n = 0; n < 8 && code == 0; ++n)
    code = Hold(n, {0, 1, 5});
  if (code == 0)
    code = ModelAPI_SetNumLoadCase(1);
  for (int p = 0; p < 3 && code == 0; ++p) {
    double q[12] = {1, -1e4, 0};
    code = ModelAPI_AddAttribute(kPlate, p, kFacePressure, 0, 0, q, nullptr, 0, &id);
  }
  if (code == 0 && beforeTie)
    code = beforeTie();
  if (code == 0 && tie)
    code = ModelAPI_AddTie(6, 1, 2, nullptr);
  return code;
}

// A linear static solve into a file of the folder.
inline int Solve(const std::string& path)
{
  const int set = ModelAPI_SetProblem(0, 0xffff);
  return set != 0 ? set : ModelAPI_SolveProblem(path.c_str());
}

inline bool StopAtOnce()
{
  return true;
}

inline int KeepGoing(int, const double*, const double*, const double*, void*)
{
  return 0;
}

inline int ReadOn(int, int)
{
  return 0;
}

struct Scenario {
  const char* what;
  int code;   // what the failing call answers
  int reason; // the library's reason for it
  // Builds the model and makes the failing call (the code it answered, or
  // the first code of the building that was not 0).
  std::function<int(const std::string& folder)> run;
};

// The failures a host can meet through the exports, one a reason where
// the exports reach it.
inline std::vector<Scenario> All()
{
  auto then = [](int code, const std::function<int()>& next) { return code != 0 ? -1000 - code : next(); };
  return {
      {"a slab with nothing under it", 12, ModelAPI_FailureSingular,
       [=](const std::string& folder) {
         return then(Square(2, 1.0, false), [&] { return Solve(folder + "/r.lsr"); });
       }},
      {"a node nothing holds in a freedom", 12, ModelAPI_FailureSingularAt,
       [=](const std::string& folder) {
         // A spring of no stiffness on a node of no plate gives it freedoms
         // that nothing holds.
         return then(Square(1, 1.0), [&] {
           double xyz[3] = {5, 5, 0}, none[12] = {};
           bool flags[12] = {};
           int id = 0;
           int code = ModelAPI_SetNodeCoord(4, xyz);
           if (code == 0)
             code = ModelAPI_AddAttribute(kNode, 4, kSpring, 0, 0, none, flags, 0, &id);
           return code != 0 ? -1000 - code : Solve(folder + "/r.lsr");
         });
       }},
      {"loads past the arithmetic's range", 12, ModelAPI_FailureNotFinite,
       [=](const std::string& folder) {
         return then(Square(1, 1.0), [&] {
           int id = 0;
           double force[12] = {0, 0, 0, -1.7e308, -1, -1};
           for (int k = 0; k < 2; ++k)
             if (const int code = ModelAPI_AddAttribute(kPlate, 0, kPointForce, 0, 0, force, nullptr, 0, &id))
               return -1000 - code;
           return Solve(folder + "/r.lsr");
         });
       }},
      {"a plate collapsed to a point", 12, ModelAPI_FailureElement,
       [=](const std::string& folder) {
         return then(Square(2, 1.0), [&] {
           // Plate 1 (nodes 1, 2, 5, 4) with every corner at node 1's place.
           double xyz[3] = {1, 0, 0};
           for (int node : {2, 5, 4})
             if (const int code = ModelAPI_SetNodeCoord(node, xyz))
               return -1000 - code;
           return Solve(folder + "/r.lsr");
         });
       }},
      {"a plate without a property", 12, ModelAPI_FailureElementReferences,
       [=](const std::string& folder) {
         return then(Square(2, 1.0, true, 1, 0, 3), [&] { return Solve(folder + "/r.lsr"); });
       }},
      {"every freedom restrained", 12, ModelAPI_FailureNoEquation,
       [=](const std::string& folder) {
         return then(Square(1, 1.0), [&] {
           for (int node = 0; node < 4; ++node)
             if (const int code = Hold(node, {0, 1, 2, 3, 4, 5}))
               return -1000 - code;
           return Solve(folder + "/r.lsr");
         });
       }},
      {"no load case", 12, ModelAPI_FailureNoLoadCase,
       [=](const std::string& folder) {
         return then(Square(1, 1.0, true, 0), [&] { return Solve(folder + "/r.lsr"); });
       }},
      {"a result file in a folder that is not there", 12, ModelAPI_FailureResultWrite,
       [=](const std::string& folder) {
         return then(Square(1, 1.0), [&] { return Solve(folder + "/missing/r.lsr"); });
       }},
      {"no result file named", 12, ModelAPI_FailureNoPath,
       [=](const std::string&) {
         return then(Square(1, 1.0), [&] {
           ModelAPI_SetProblem(0, 0xffff);
           return ModelAPI_SolveProblem(nullptr);
         });
       }},
      {"a stop asked", 12, ModelAPI_FailureStopped,
       [=](const std::string& folder) {
         return then(Square(2, 1.0), [&] {
           ModelAPI_StopProcess(StopAtOnce);
           const int code = Solve(folder + "/r.lsr");
           ModelAPI_StopProcess(nullptr);
           return code;
         });
       }},
      {"plates whose results give no moments", 12, ModelAPI_FailureNoMoments,
       [=](const std::string&) {
         // Plane stress: membranes, which bend not.
         return then(Square(1, 1.0, false, 1, 1), [&] {
           ModelAPI_SetProblem(0, 0xffff);
           return ModelAPI_SolveProblemForPlates(0, KeepGoing, nullptr);
         });
       }},
      {"a graph file in a folder that is not there", 5, ModelAPI_FailureFileWrite,
       [=](const std::string& folder) {
         return then(Square(1, 1.0),
                     [&] { return ModelAPI_SaveGraph((folder + "/missing/g.txt").c_str(), 0); });
       }},
      {"results in memory past the process's file size limit", 12, ModelAPI_FailureImageWrite,
       [=](const std::string&) {
         return then(Square(4, 0.5, true, 50), [&] {
           rlimit old = {}, small = {};
           getrlimit(RLIMIT_FSIZE, &old);
           small = old;
           small.rlim_cur = 4096;
           setrlimit(RLIMIT_FSIZE, &small);
           ModelAPI_SetProblem(0, 0xffff);
           const int code = ModelAPI_SolveProblemInBlocks(0, ReadOn);
           setrlimit(RLIMIT_FSIZE, &old);
           return code;
         });
       }},
      {"a tied node moved off its side", 12, ModelAPI_FailureTieOffSide,
       [=](const std::string& folder) {
         return then(HangingNode(true), [&] {
           double off[3] = {2.2, 1, 0};
           const int code = ModelAPI_SetNodeCoord(6, off);
           return code != 0 ? -1000 - code : Solve(folder + "/r.lsr");
         });
       }},
      {"a tie whose side is no plate's", 12, ModelAPI_FailureTieNoSide,
       [=](const std::string& folder) {
         return then(HangingNode(true), [&] {
           // The large plate's side from B to C goes: B, F, D now.
           int nodes[4] = {0, 1, 5, 3};
           const int code = ModelAPI_SetElemConnection(kPlate, 0, 4, nodes);
           return code != 0 ? -1000 - code : Solve(folder + "/r.lsr");
         });
       }},
      {"a node given a settlement before its tie", 12, ModelAPI_FailureTieConstrained,
       [=](const std::string& folder) {
         return then(HangingNode(true, [] { return Hold(6, {2}, -0.001); }),
                     [&] { return Solve(folder + "/r.lsr"); });
       }},
      {"a support on a side whose every free freedom is enforced", 12, ModelAPI_FailureTieHeld,
       [=](const std::string& folder) {
         return then(HangingNode(true), [&] {
           for (int end : {1, 2})
             if (const int code = Hold(end, {2, 3, 4}, -0.001))
               return -1000 - code;
           const int code = Hold(6, {2});
           return code != 0 ? -1000 - code : Solve(folder + "/r.lsr");
         });
       }},
      {"a settlement on a tied node", 25, ModelAPI_FailureTiedValue,
       [=](const std::string&) { return then(HangingNode(true), [] { return Hold(6, {2}, -0.001); }); }},
      {"a link naming a tied node", 25, ModelAPI_FailureTiedLink,
       [=](const std::string&) {
         return then(HangingNode(true), [] {
           int pair[2] = {1, 6};
           return ModelAPI_SetLink(0, 1, pair, 4);
         });
       }},
  };
}

} // namespace FailureScenarios
