// A steady-field result file opened as its own kind (7) by a model with no
// problem attached, as the program opens the file of a model it imported:
// a strip of field elements held at 0 at one end and 100 at the other,
// solved once when the run starts (its file the seed of the corpus).
#include <cstdint>

#include "fuzz/ResultFileInputs.h"

namespace {

constexpr int kSteadyField = 1, kTemperature = 7;

void Strip()
{
  FuzzResults::SendStrip(3, 0.0);
  FuzzCheck::Require(TarqTest::Restrain(0, {kTemperature}) == 0);
  FuzzCheck::Require(TarqTest::Restrain(7, {kTemperature}, 0, 100.0) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  FuzzResults::ReadInput(
      data, size,
      [] {
        Strip();
        FuzzResults::SolveOnce(kSteadyField);
      },
      Strip, 7);
  return 0;
}
