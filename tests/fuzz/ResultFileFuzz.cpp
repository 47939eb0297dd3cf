// A result file as a solve leaves it, or as a damaged or hostile disk
// gives it back: opened through the library's interface for the model that
// wrote it (a small slab on soil, solved once when the run starts) and
// asked every result query on what it opened; then tried again while the
// model's own results are open, which a refusal must leave open and
// reading as they did. MIRANDEL_FUZZ_SEED, when set, names where the
// solve's own file is copied (the seed of the corpus).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz/ResultFileInputs.h"

namespace {

// The model's own results, kept for the whole run.
struct KeptFile {
  std::string path;
  ~KeptFile()
  {
    if (!path.empty())
      std::remove(path.c_str());
  }
} g_own;

void BuildAndSolveModel()
{
  FuzzCheck::Require(ModelAPI_Init() == 0);
  TarqTest::SlabMesh slab;
  slab.AddGrid(0.0, 0.0, 2, 2, 1.0);
  FuzzCheck::Require(slab.Send(2) == 0);
  for (int plate = 0; plate < 4; ++plate)
    FuzzCheck::Require(TarqTest::Pressure(plate, 0, -1e4) == 0);
  FuzzCheck::Require(TarqTest::PointLoad(3, 1, -5e4, 0.2, 0.4) == 0);
  FuzzResults::SolveOnce(0);
  g_own.path = FuzzResults::TemporaryFile();
  FuzzCheck::Require(ModelAPI_SolveProblem(g_own.path.c_str()) == 0);
}

void TryOverOwnResults(const std::uint8_t* data, std::size_t size)
{
  static const std::string path = FuzzResults::TemporaryFile();
  FuzzResults::WriteFile(path, data, size);
  int cases = 0;
  FuzzCheck::Require(ModelAPI_OpenResultFile(g_own.path.c_str(), 0, &cases) == 0);
  double before[64] = {}, after[64] = {};
  FuzzCheck::Require(ModelAPI_NodeResult(4, 0, 1, before) == 0);
  int read = -1;
  if (ModelAPI_OpenResultFile(path.c_str(), 0, &read) != 0) {
    bool open = false;
    int count = -1;
    FuzzCheck::Require(ModelAPI_IsOpenResultFile(&open) == 0 && open);
    FuzzCheck::Require(ModelAPI_NumResultCase(&count) == 0 && count == cases);
    FuzzCheck::Require(ModelAPI_NodeResult(4, 0, 1, after) == 0);
    FuzzCheck::Require(std::memcmp(before, after, sizeof before) == 0);
  }
  ModelAPI_CloseResultFile();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  FuzzResults::ReadInput(
      data, size, BuildAndSolveModel, [] {}, 0);
  TryOverOwnResults(data, size);
  return 0;
}
