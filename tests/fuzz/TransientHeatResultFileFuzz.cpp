// A transient heat result file (one case a time step) opened as its own
// kind (8) by a model with no problem attached, as the program opens the
// file of a model it imported: a strip starting at 100 and held at 0 at one
// end, solved over three steps once when the run starts (its file the seed
// of the corpus).
#include <cstdint>

#include "fuzz/ResultFileInputs.h"

namespace {

constexpr int kTransientHeat = 5, kTemperature = 7;

void Strip()
{
  FuzzResults::SendStrip(3, 0.0);
  FuzzCheck::Require(TarqTest::Restrain(0, {kTemperature}) == 0);
  FuzzCheck::Require(TarqTest::Restrain(1, {kTemperature}) == 0);
}

void SolveStrip()
{
  Strip();
  FuzzResults::SolveOverSteps(kTransientHeat, 3, 0.01);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  FuzzResults::ReadInput(data, size, SolveStrip, Strip, 8);
  return 0;
}
