// A quasi-static result file (one case a time step) read through the
// problem that wrote it, as a host reopens the file of its solve, and as a
// later run reopens it: by the same model with a quasi-static problem
// attached that has not run, and with no problem (kind 9). The model is a
// plane-stress strip held at one end and pulled at the other, stepped
// twice (its file the seed of the corpus); it is solved again after each
// input, so that the next one meets the problem that wrote the file.
#include <cstdint>
#include <string>

#include "fuzz/ResultFileInputs.h"

namespace {

constexpr int kQuasiStatic = 4, kQuasiStaticResults = 9, kDx = 0, kDy = 1, kNodeForce = 5;

void Strip()
{
  FuzzResults::SendStrip(2, 1.0);
  FuzzCheck::Require(TarqTest::Restrain(0, {kDx, kDy}) == 0);
  FuzzCheck::Require(TarqTest::Restrain(1, {kDx}) == 0);
  for (int node : {4, 5}) {
    double force[3] = {double(1 << kDx), 1.0, 50.0};
    int id = 0;
    FuzzCheck::Require(ModelAPI_AddAttribute(0, node, kNodeForce, 0, 0, force, nullptr, 0, &id) == 0);
  }
}

void SolveStrip()
{
  Strip();
  FuzzResults::SolveOverSteps(kQuasiStatic, 2, 1.0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  FuzzResults::ReadInput(
      data, size, SolveStrip, [] {}, 0);
  static const std::string path = FuzzResults::TemporaryFile();
  FuzzResults::WriteFile(path, data, size);
  FuzzCheck::Require(ModelAPI_SetProblem(kQuasiStatic, 0xffff) == 0);
  FuzzResults::OpenAndAsk(path, kQuasiStaticResults);
  Strip();
  FuzzResults::OpenAndAsk(path, kQuasiStaticResults);
  SolveStrip();
  return 0;
}
