// Steady heat conduction through the exports: a strip of four-node field
// elements along x, against the one-dimensional closed forms.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "solver/ExportModelTest.h"
#include "solver/SlabMesh.h"
#include "solver/core/TarqSolver.h"

namespace {

constexpr int kNode = 0, kPlate = 2, kHeatSource = 12;
constexpr int kT = 7;
constexpr int kSteadyField = 1;

class SteadyField : public TarqTest::ExportModelTest {
protected:
  // Ten squares of 0.1 m along x, conductivity k, one load case.
  void Strip(double conductivity)
  {
    ASSERT_EQ(ModelAPI_SetNumElement(kNode, 22), 0);
    for (int i = 0; i <= 10; ++i)
      for (int j = 0; j < 2; ++j) {
        double xyz[3] = {0.1 * i, 0.1 * j, 0.0};
        ASSERT_EQ(ModelAPI_SetNodeCoord(2 * i + j, xyz), 0);
      }
    int id = 0, index = 0;
    ASSERT_EQ(ModelAPI_AddProperty(kPlate, &id, &index), 0);
    std::vector<double> material(128, 0.0), section(20, 0.0);
    material[0] = 2e11;
    material[1] = 0.3;
    material[6] = conductivity;
    section[0] = section[1] = 1.0;
    ASSERT_EQ(ModelAPI_SetPlateProperty(index, section.data(), material.data()), 0);
    ASSERT_EQ(TarqTest::ConnectStrip(10, index), 0);
    ASSERT_EQ(ModelAPI_SetNumLoadCase(1), 0);
  }

  // Both nodes of the end x = 0 (first) or x = 1 (last) held at a value.
  void HoldEnd(bool last, double value)
  {
    for (int j = 0; j < 2; ++j)
      ASSERT_EQ(TarqTest::Restrain(last ? 20 + j : j, {kT}, 0, value), 0);
  }

  void SolveAndOpenField()
  {
    TarqTest::OutputRecorder output;
    ASSERT_EQ(ModelAPI_SetProblem(kSteadyField, 0xffff), 0);
    const int code = ModelAPI_SolveProblem(path.c_str());
    std::string all;
    for (const std::string& t : output.Texts())
      all += t;
    ASSERT_EQ(code, 0) << all;
    int cases = 0;
    ASSERT_EQ(ModelAPI_OpenResultFile(path.c_str(), 0, &cases), 0);
  }

  static double Temperature(int node)
  {
    std::array<double, 16> values{};
    EXPECT_EQ(ModelAPI_NodeResult(node, 0, 0, values.data()), 0);
    return values[0];
  }
};

// Q x (L − x) / 2k, which the bilinear element gives exactly at the nodes.
TEST_F(SteadyField, UniformSourceBetweenColdEnds)
{
  Strip(50.0);
  HoldEnd(false, 0.0);
  HoldEnd(true, 0.0);
  for (int e = 0; e < 10; ++e) {
    double source[1] = {1000.0};
    int id = 0;
    ASSERT_EQ(ModelAPI_AddAttribute(kPlate, e, kHeatSource, 0, 0, source, nullptr, 0, &id), 0);
  }
  SolveAndOpenField();
  for (int i = 0; i <= 10; ++i) {
    const double x = 0.1 * i;
    for (int j = 0; j < 2; ++j)
      EXPECT_NEAR(Temperature(2 * i + j), 1000.0 * x * (1.0 - x) / 100.0, 1e-12) << i;
  }
  // The same file opened as a steady field by a model with no problem
  // attached, which also tells its case count.
  Restart();
  Strip(50.0);
  int cases = -1;
  ASSERT_EQ(ModelAPI_OpenResultFile(path.c_str(), 7, &cases), 0);
  EXPECT_EQ(cases, 1);
  EXPECT_NEAR(Temperature(10), 1000.0 * 0.5 * 0.5 / 100.0, 1e-12);
}

// Ends held at 100 and 0 without a source: a linear field, the gradient
// −100 K/m at every point and k ∇T = −5000 stored beside it.
TEST_F(SteadyField, PrescribedEndTemperatures)
{
  Strip(50.0);
  HoldEnd(false, 100.0);
  HoldEnd(true, 0.0);
  SolveAndOpenField();
  for (int i = 0; i <= 10; ++i)
    for (int j = 0; j < 2; ++j)
      EXPECT_NEAR(Temperature(2 * i + j), 100.0 * (1.0 - 0.1 * i), 1e-11) << i;
  // Selector 9 reads the gradient block, 7 the k ∇T block.
  for (int e = 0; e < 10; ++e)
    for (const auto& [selector, expected] : {std::pair{9, -100.0}, std::pair{7, -5000.0}}) {
      int points = 0, perPoint = 0, codes[64] = {};
      double values[256] = {};
      ASSERT_EQ(ModelAPI_PlateResult(e, selector, 0, 0, 0, 0, 0, &points, &perPoint, codes, values), 0);
      ASSERT_EQ(points, 4) << selector;
      ASSERT_EQ(perPoint, 2);
      for (int p = 0; p < points; ++p) {
        EXPECT_NEAR(values[2 * p], expected, 1e-9 * std::fabs(expected)) << e << " " << selector;
        EXPECT_NEAR(values[2 * p + 1], 0.0, 1e-9 * std::fabs(expected)) << e << " " << selector;
      }
    }
}

} // namespace
