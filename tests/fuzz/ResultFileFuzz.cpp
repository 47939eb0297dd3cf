// A result file as a solve leaves it, or as a damaged or hostile disk
// gives it back: opened through the library's interface for the model that
// wrote it (a small slab on soil, solved once when the run starts) and
// asked every result query on what it opened. MIRANDEL_FUZZ_SEED, when
// set, names where the solve's own file is copied (the seed of the corpus).
#include <cstdint>

#include "fuzz/ResultFileInputs.h"

namespace {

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
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  FuzzResults::ReadInput(
      data, size, BuildAndSolveModel, [] {}, 0);
  return 0;
}
