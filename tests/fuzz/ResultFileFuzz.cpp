// A result file as a solve leaves it, or as a damaged or hostile disk
// gives it back: opened through the library's interface for the model that
// wrote it (a small slab on soil, solved once when the run starts) and
// asked every result query on what it opened. MIRANDEL_FUZZ_SEED, when
// set, names where the solve's own file is copied (the seed of the corpus).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/ArchiveRoundTrip.h"
#include "solver/SlabMesh.h"
#include "solver/core/TarqSolver.h"

namespace {

std::string TemporaryFile()
{
  char name[] = "/tmp/mirandel-results-fuzz-XXXXXX";
  const int fd = mkstemp(name);
  FuzzCheck::Require(fd >= 0);
  close(fd);
  return name;
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size)
{
  FILE* file = std::fopen(path.c_str(), "wb");
  FuzzCheck::Require(file != nullptr);
  FuzzCheck::Require(std::fwrite(data, 1, size, file) == size);
  std::fclose(file);
}

// The model whose results the inputs claim to be, solved once.
void BuildAndSolveModel()
{
  FuzzCheck::Require(ModelAPI_Init() == 0);
  TarqTest::SlabMesh slab;
  slab.AddGrid(0.0, 0.0, 2, 2, 1.0);
  FuzzCheck::Require(slab.Send(2) == 0);
  for (int plate = 0; plate < 4; ++plate)
    FuzzCheck::Require(TarqTest::Pressure(plate, 0, -1e4) == 0);
  FuzzCheck::Require(TarqTest::PointLoad(3, 1, -5e4, 0.2, 0.4) == 0);
  FuzzCheck::Require(ModelAPI_SetProblem(0, 0xffff) == 0);
  const std::string solved = TemporaryFile();
  FuzzCheck::Require(ModelAPI_SolveProblem(solved.c_str()) == 0);
  ModelAPI_CloseResultFile();
  if (const char* seed = std::getenv("MIRANDEL_FUZZ_SEED")) {
    FILE* in = std::fopen(solved.c_str(), "rb");
    FuzzCheck::Require(in != nullptr);
    std::string bytes;
    for (int c; (c = std::fgetc(in)) != EOF;)
      bytes += static_cast<char>(c);
    std::fclose(in);
    WriteFile(seed, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  std::remove(solved.c_str());
}

const std::string& ResultPath()
{
  static const std::string path = [] {
    BuildAndSolveModel();
    return TemporaryFile();
  }();
  return path;
}

// Room for far more values than any element has: a query that writes past
// what the file's element may hold is caught by the address checker only
// when it also passes this.
constexpr int kRoom = 4096;

void AskEverything()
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
      for (int selector = 0; selector < 3; ++selector)
        for (int kind = 0; kind < 2; ++kind)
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string& path = ResultPath();
  WriteFile(path, data, size);
  int cases = 0;
  if (ModelAPI_OpenResultFile(path.c_str(), 0, &cases) == 0) {
    bool open = false;
    FuzzCheck::Require(ModelAPI_IsOpenResultFile(&open) == 0 && open);
    AskEverything();
  }
  ModelAPI_CloseResultFile();
  return 0;
}
