// Linear dynamics through the exports: a single-freedom oscillator under a
// step force, its history in "out.txt" against the damped closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "solver/ExportModelTest.h"
#include "solver/RefusedHistory.h"
#include "solver/SlabMesh.h"
#include "solver/core/TarqSolver.h"

namespace {

constexpr int kNode = 0, kBeam = 1, kNodeForce = 5;
constexpr int kDx = 0, kDy = 1, kDz = 2, kRx = 3, kRy = 4, kRz = 5;
constexpr int kLinearDynamic = 3;

struct Line {
  double time, displacement, velocity;
};

class LinearDynamic : public TarqTest::ExportModelTest {
protected:
  void SetUp() override
  {
    ExportModelTest::SetUp();
    // The history is written beside the result file: a folder of its own.
    folder = std::filesystem::path(path).replace_extension("");
    std::filesystem::create_directories(folder);
    path = (folder / "dynamic.lsr").string();
  }
  void TearDown() override
  {
    ExportModelTest::TearDown();
    std::filesystem::remove_all(folder);
  }

  // One axial bar along Z, E = A = L = 1 and ρ = 3: the consistent mass
  // left at the free end is ρAL/3 = 1 and the stiffness EA/L = 1.
  void Oscillator(bool withLoadCase)
  {
    ASSERT_EQ(ModelAPI_SetNumElement(kNode, 2), 0);
    double base[3] = {0, 0, 0}, tip[3] = {0, 0, 1};
    ASSERT_EQ(ModelAPI_SetNodeCoord(0, base), 0);
    ASSERT_EQ(ModelAPI_SetNodeCoord(1, tip), 0);
    ASSERT_EQ(TarqTest::Restrain(0, {kDx, kDy, kDz, kRx, kRy, kRz}), 0);
    ASSERT_EQ(TarqTest::Restrain(1, {kDx, kDy, kRx, kRy, kRz}), 0);
    ASSERT_EQ(ModelAPI_SetNumElement(kBeam, 1), 0);
    int id = 0, index = 0;
    ASSERT_EQ(ModelAPI_AddProperty(kBeam, &id, &index), 0);
    std::vector<double> section(32, 0.0), material(128, 0.0);
    section[0] = section[1] = section[2] = section[3] = 1.0;
    material[0] = 1.0;
    material[1] = 0.3;
    material[2] = 3.0;
    material[4] = 1.0;
    ASSERT_EQ(ModelAPI_SetBeamProperty(index, 0, -1, section.data(), material.data()), 0);
    int ends[2] = {0, 1};
    ASSERT_EQ(ModelAPI_SetElemConnection(kBeam, 0, 2, ends), 0);
    ASSERT_EQ(ModelAPI_SetElementProperty(kBeam, 0, index), 0);
    if (!withLoadCase)
      return;
    ASSERT_EQ(ModelAPI_SetNumLoadCase(1), 0);
    double force[3] = {double(1 << kDz), 1.0, 1.0};
    ASSERT_EQ(ModelAPI_AddAttribute(kNode, 1, kNodeForce, 0, 0, force, nullptr, 0, &id), 0);
  }

  int Solve()
  {
    const int code = ModelAPI_SetProblem(kLinearDynamic, 0xffff);
    return code != 0 ? code : ModelAPI_SolveProblem(path.c_str());
  }

  std::vector<Line> History() const
  {
    std::ifstream in(folder / "out.txt");
    std::vector<Line> lines;
    Line line{};
    while (in >> line.time >> line.displacement >> line.velocity)
      lines.push_back(line);
    return lines;
  }

  std::filesystem::path folder;
};

// ω = 1, ζ = 0.05 from C = 0.05 M + 0.05 K; F/k [1 − e^(−ζωt)(cos ωd t +
// ζ/√(1 − ζ²) sin ωd t)].
TEST_F(LinearDynamic, StepResponseOfDampedOscillator)
{
  Oscillator(true);
  int steps = 400;
  double increment = 0.05;
  ASSERT_EQ(ModelAPI_SetTimeTable(1, &steps, &increment), 0);
  TarqTest::OutputRecorder output;
  ASSERT_EQ(Solve(), 0) << [&] {
    std::string all;
    for (const std::string& t : output.Texts())
      all += t;
    return all.substr(0, 3000);
  }();
  const std::vector<Line> lines = History();
  ASSERT_EQ(lines.size(), 400u);
  const double zeta = 0.05, wd = std::sqrt(1.0 - zeta * zeta);
  auto exact = [&](double t) {
    return 1.0 - std::exp(-zeta * t) * (std::cos(wd * t) + zeta / wd * std::sin(wd * t));
  };
  const struct {
    int line;
    double scheme;
  } checks[] = {{19, 0.445009}, {99, 0.821217}, {199, 1.52920}};
  for (const auto& c : checks) {
    const Line& l = lines[c.line];
    EXPECT_NEAR(l.time, (c.line + 1) * increment, 1e-9);
    EXPECT_NEAR(l.displacement, c.scheme, 2e-6) << l.time;
    EXPECT_NEAR(l.displacement, exact(l.time), 2e-5) << l.time;
  }
  // And the velocity, e^(−ζωt) sin(ωd t) F / (m ωd), at the end.
  const Line& last = lines.back();
  EXPECT_NEAR(last.time, 20.0, 1e-9);
  EXPECT_NEAR(last.displacement, exact(20.0), 1e-5);
  EXPECT_NEAR(last.velocity, std::exp(-zeta * 20.0) * std::sin(wd * 20.0) / wd, 1e-4);
}

// A history that cannot be made, or whose bytes the disk refuses, fails the
// solve, named with its cause.
TEST_F(LinearDynamic, HistoryThatCannotBeWrittenIsNamed)
{
  Oscillator(true);
  int steps = 4;
  double increment = 0.05;
  ASSERT_EQ(ModelAPI_SetTimeTable(1, &steps, &increment), 0);
  TarqTest::ExpectRefusedHistoriesNamed(folder / "out.txt", [this] { return Solve(); });
}

// Without a load case the analysis is refused.
TEST_F(LinearDynamic, RefusedWithoutLoadCase)
{
  Oscillator(false);
  EXPECT_EQ(Solve(), 12);
}

} // namespace
