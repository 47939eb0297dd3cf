// What the result-file targets share: the scratch file an input is written
// to, the solved model's own file kept as the seed of the corpus (where
// MIRANDEL_FUZZ_SEED names), and every result query asked on what opened.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/ArchiveRoundTrip.h"
#include "fuzz/ScratchFiles.h"
#include "solver/SlabMesh.h"
#include "solver/core/TarqSolver.h"

namespace FuzzResults {

inline std::string TemporaryFile()
{
  const std::string name = FuzzScratch::File("mirandel-results-fuzz");
  FuzzCheck::Require(!name.empty());
  return name;
}

inline void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size)
{
  FILE* file = std::fopen(path.c_str(), "wb");
  FuzzCheck::Require(file != nullptr);
  FuzzCheck::Require(std::fwrite(data, 1, size, file) == size);
  std::fclose(file);
}

// The file a solve wrote, copied to the seed path when one is asked for.
inline void KeepSeed(const std::string& solved)
{
  const char* seed = std::getenv("MIRANDEL_FUZZ_SEED");
  if (seed == nullptr)
    return;
  FILE* in = std::fopen(solved.c_str(), "rb");
  FuzzCheck::Require(in != nullptr);
  std::string bytes;
  for (int c; (c = std::fgetc(in)) != EOF;)
    bytes += static_cast<char>(c);
  std::fclose(in);
  WriteFile(seed, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// A strip of `plates` unit squares along x, two nodes across, with one
// plate property (material[13] its analysis: 0 plate, 1 plane stress) and
// one load case whose reference temperature is 100.
inline void SendStrip(int plates, double analysis)
{
  FuzzCheck::Require(ModelAPI_Init() == 0);
  FuzzCheck::Require(ModelAPI_SetNumElement(0, 2 * plates + 2) == 0);
  for (int i = 0; i <= plates; ++i)
    for (int j = 0; j < 2; ++j) {
      double xyz[3] = {double(i), double(j), 0.0};
      FuzzCheck::Require(ModelAPI_SetNodeCoord(2 * i + j, xyz) == 0);
    }
  int id = 0, index = -1;
  FuzzCheck::Require(ModelAPI_AddProperty(2, &id, &index) == 0);
  double section[20] = {1.0, 1.0}, material[128] = {1e6, 0.25, 1.0};
  material[6] = 1.0; // conductivity
  material[7] = 1.0; // specific heat
  material[13] = analysis;
  FuzzCheck::Require(ModelAPI_SetPlateProperty(index, section, material) == 0);
  FuzzCheck::Require(ModelAPI_SetNumElement(2, plates) == 0);
  for (int e = 0; e < plates; ++e) {
    int corners[4] = {2 * e, 2 * e + 2, 2 * e + 3, 2 * e + 1};
    FuzzCheck::Require(ModelAPI_SetElemConnection(2, e, 4, corners) == 0);
    FuzzCheck::Require(ModelAPI_SetElementProperty(2, e, index) == 0);
  }
  FuzzCheck::Require(ModelAPI_SetNumLoadCase(1) == 0);
  double data[5] = {0.0, 0.0, 0.0, 100.0, -1.0};
  FuzzCheck::Require(ModelAPI_SetLoadCaseData(0, data) == 0);
}

// Solves the model with the problem of the kind into a scratch file, kept
// as the seed when asked for.
inline void SolveOnce(int problemKind)
{
  FuzzCheck::Require(ModelAPI_SetProblem(problemKind, 0xffff) == 0);
  const std::string solved = TemporaryFile();
  FuzzCheck::Require(ModelAPI_SolveProblem(solved.c_str()) == 0);
  ModelAPI_CloseResultFile();
  KeepSeed(solved);
  std::remove(solved.c_str());
}

// Room for far more values than any element has: a query that writes past
// what the file's element may hold is caught by the address checker only
// when it also passes this.
constexpr int kRoom = 4096;

// Every result query, on the first cases and elements and just outside them.
inline void AskEverything()
{
  int count = 0;
  ModelAPI_NumResultCase(&count);
  static double values[kRoom];
  static double positions[kRoom];
  static int ids[kRoom];
  static int codes[kRoom];
  char name[64];
  for (int kase = -1; kase < 3; ++kase) {
    ModelAPI_ResultCaseData(kase, name, sizeof name);
    for (int element = -1; element < 4; ++element) {
      int points = 0, perPoint = 0;
      for (int block = 0; block < 3; ++block) {
        ModelAPI_NodeResult(element, block, kase, values);
        ModelAPI_BrickResult(element, block, 0, kase, 0, &points, &perPoint, values);
        ModelAPI_BeamResult(element, block, kase, 4, &points, &perPoint, positions, values);
        ModelAPI_BeamPosResult(element, block, kase, 2, positions, values);
      }
      // Smoothed first: the mean read next comes from the smoothing.
      for (int selector = 0; selector < 10; ++selector)
        for (int kind : {3, 1, 0, 2})
          ModelAPI_PlateResult(element, selector, 0, 0, kase, kind, 0, &points, &perPoint, codes, values);
      bool released[12] = {};
      double local[12] = {}, global[12] = {};
      ModelAPI_BeamEndRelResult(element, kase, released, values);
      ModelAPI_BeamDispl(element, kase, 2, values, local, global);
      ModelAPI_BeamPosDispl(element, kase, 0.5, local, global);
      int idCount = 0;
      ModelAPI_PlateResultValid(element, ids, &idCount);
      ModelAPI_BrickResultValid(element, ids, &idCount);
    }
  }
}

// Opens the input as a result file of the kind and, when it opens, asks
// everything of it; the count the open tells must be the one the queries
// see.
inline void OpenAndAsk(const std::string& path, int kind)
{
  int cases = -1;
  if (ModelAPI_OpenResultFile(path.c_str(), kind, &cases) == 0) {
    bool open = false;
    FuzzCheck::Require(ModelAPI_IsOpenResultFile(&open) == 0 && open);
    int count = -2;
    FuzzCheck::Require(ModelAPI_NumResultCase(&count) == 0 && count == cases);
    AskEverything();
  }
  ModelAPI_CloseResultFile();
}

// The same for a problem that steps through a time list of `steps` steps.
inline void SolveOverSteps(int problemKind, int steps, double increment)
{
  FuzzCheck::Require(ModelAPI_SetTimeTable(1, &steps, &increment) == 0);
  SolveOnce(problemKind);
}

// One input: `solve` runs before the first (it builds the model the inputs
// claim to be results of and solves it), `model` before each (the model
// that reads, or nothing to read through the problem that solved), then
// the input is opened as a result file of the kind.
template <class Solve, class Model>
void ReadInput(const std::uint8_t* data, std::size_t size, Solve solve, Model model, int kind)
{
  static const std::string path = [&] {
    solve();
    return TemporaryFile();
  }();
  WriteFile(path, data, size);
  model();
  OpenAndAsk(path, kind);
}

} // namespace FuzzResults
