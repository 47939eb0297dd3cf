// A quasi-static result file (one case a time step) read through the
// problem that wrote it, as a host reopens the file of its solve: a
// plane-stress strip held at one end and pulled at the other, stepped twice
// once when the run starts (its file the seed of the corpus).
#include <cstdint>

#include "fuzz/ResultFileInputs.h"

namespace {

constexpr int kQuasiStatic = 4, kDx = 0, kDy = 1, kNodeForce = 5;

void SolveStrip()
{
  FuzzResults::SendStrip(2, 1.0);
  FuzzCheck::Require(TarqTest::Restrain(0, {kDx, kDy}) == 0);
  FuzzCheck::Require(TarqTest::Restrain(1, {kDx}) == 0);
  for (int node : {4, 5}) {
    double force[3] = {double(1 << kDx), 1.0, 50.0};
    int id = 0;
    FuzzCheck::Require(ModelAPI_AddAttribute(0, node, kNodeForce, 0, 0, force, nullptr, 0, &id) == 0);
  }
  FuzzResults::SolveOverSteps(kQuasiStatic, 2, 1.0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  FuzzResults::ReadInput(
      data, size, SolveStrip, [] {}, 0);
  return 0;
}
