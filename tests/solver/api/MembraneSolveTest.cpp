// Four-node membranes with incompatible modes, built and solved through the
// exports: beam bending against beam theory, and the constant-strain patch
// on a distorted mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "solver/ExportModelTest.h"
#include "solver/SlabMesh.h"
#include "solver/core/TarqSolver.h"

namespace {

constexpr int kNode = 0, kPlate = 2;
constexpr int kNodeForce = 5;
constexpr int kDx = 0, kDy = 1;
constexpr double kModulus = 2e11;

class MembraneSolve : public TarqTest::ExportModelTest {
protected:
  // Nodes, four-node plates of a plane property (type 1 stress, 2 strain)
  // and one load case.
  void Build(const std::vector<std::array<double, 2>>& nodes, const std::vector<std::array<int, 4>>& quads,
             double poisson, double thickness, int planeType = 1)
  {
    ASSERT_EQ(ModelAPI_SetNumElement(kNode, static_cast<int>(nodes.size())), 0);
    for (size_t i = 0; i < nodes.size(); ++i) {
      double xyz[3] = {nodes[i][0], nodes[i][1], 0.0};
      ASSERT_EQ(ModelAPI_SetNodeCoord(static_cast<int>(i), xyz), 0);
    }
    ASSERT_EQ(ModelAPI_SetNumElement(kPlate, static_cast<int>(quads.size())), 0);
    int id = 0, index = 0;
    ASSERT_EQ(ModelAPI_AddProperty(kPlate, &id, &index), 0);
    std::vector<double> material(128, 0.0), section(20, 0.0);
    material[0] = kModulus;
    material[1] = poisson;
    material[13] = planeType;
    section[0] = section[1] = thickness;
    ASSERT_EQ(ModelAPI_SetPlateProperty(index, section.data(), material.data()), 0);
    for (size_t e = 0; e < quads.size(); ++e) {
      int corners[4] = {quads[e][0], quads[e][1], quads[e][2], quads[e][3]};
      ASSERT_EQ(ModelAPI_SetElemConnection(kPlate, static_cast<int>(e), 4, corners), 0);
      ASSERT_EQ(ModelAPI_SetElementProperty(kPlate, static_cast<int>(e), index), 0);
    }
    ASSERT_EQ(ModelAPI_SetNumLoadCase(1), 0);
  }

  void Force(int node, double fx, double fy)
  {
    double values[4] = {3.0, 2.0, fx, fy};
    int id = 0;
    ASSERT_EQ(ModelAPI_AddAttribute(kNode, node, kNodeForce, 0, 0, values, nullptr, 0, &id), 0);
  }
};

// A 10 m x 1 m cantilever of ten squares under a tip couple: the enriched
// element bends exactly, where the bilinear element alone gives 2/3 of it.
TEST_F(MembraneSolve, CantileverUnderTipCoupleBendsAsBeamTheory)
{
  std::vector<std::array<double, 2>> nodes;
  std::vector<std::array<int, 4>> quads;
  for (int i = 0; i <= 10; ++i) {
    nodes.push_back({double(i), 0.0});
    nodes.push_back({double(i), 1.0});
  }
  for (int i = 0; i < 10; ++i)
    quads.push_back({2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1});
  Build(nodes, quads, 0.3, 1.0);
  ASSERT_EQ(TarqTest::Restrain(0, {kDx, kDy}), 0);
  ASSERT_EQ(TarqTest::Restrain(1, {kDx}), 0);
  Force(20, -1e6, 0.0);
  Force(21, 1e6, 0.0);
  SolveAndOpen();
  // M L² / 2 E I with I = 1/12.
  const double expected = -1e6 * 100.0 / (2.0 * kModulus / 12.0);
  EXPECT_NEAR(expected, -3.0e-3, 1e-15);
  for (int node : {20, 21})
    EXPECT_NEAR(TarqTest::NodeDisplacement(node, 0)[kDy], expected, 1e-12);
  // Mid-span: M x² / 2 E I.
  EXPECT_NEAR(TarqTest::NodeDisplacement(10, 0)[kDy], expected / 4.0, 1e-12);
}

// A 2 x 2 patch whose inner node and edge nodes are moved, pulled by the
// consistent edge forces of a uniform stress: every node moves as the
// uniform strain says, in plane stress and in plane strain.
TEST_F(MembraneSolve, DistortedPatchCarriesUniformStressExactly)
{
  const std::vector<std::array<double, 2>> nodes = {{0, 0},   {1.1, 0},   {2, 0},   {0, 0.9}, {0.8, 1.2},
                                                    {2, 1.1}, {0, 2},     {0.9, 2}, {2, 2}};
  const std::vector<std::array<int, 4>> quads = {{0, 1, 4, 3}, {1, 2, 5, 4}, {3, 4, 7, 6}, {4, 5, 8, 7}};
  const double sigma = 1e8, thickness = 0.1, nu = 0.25;
  for (int planeType : {1, 2}) {
    SCOPED_TRACE(planeType);
    Restart();
    Build(nodes, quads, nu, thickness, planeType);
    // Along x = 2: edges 2-5 (1.1 long) and 5-8 (0.9 long) share the force.
    Force(2, sigma * thickness * 1.1 / 2.0, 0.0);
    Force(5, sigma * thickness * 2.0 / 2.0, 0.0);
    Force(8, sigma * thickness * 0.9 / 2.0, 0.0);
    // The x = 0 edge slides along y; node 0 is held.
    for (int node : {0, 3, 6})
      ASSERT_EQ(TarqTest::Restrain(node, node == 0 ? std::vector<int>{kDx, kDy} : std::vector<int>{kDx}), 0);
    SolveAndOpen();
    const double e = planeType == 1 ? kModulus : kModulus / (1.0 - nu * nu);
    const double n = planeType == 1 ? nu : nu / (1.0 - nu);
    for (size_t i = 0; i < nodes.size(); ++i) {
      const auto d = TarqTest::NodeDisplacement(static_cast<int>(i), 0);
      EXPECT_NEAR(d[kDx], sigma / e * nodes[i][0], 1e-15) << i;
      EXPECT_NEAR(d[kDy], -n * sigma / e * nodes[i][1], 1e-15) << i;
    }
  }
}

// Axisymmetric properties have strains of four rows: the membrane does not
// take them and the solve stops.
TEST_F(MembraneSolve, AxisymmetricPropertyStopsTheSolve)
{
  Build({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{{0, 1, 2, 3}}}, 0.3, 1.0, 3);
  ASSERT_EQ(TarqTest::Restrain(0, {kDx, kDy}), 0);
  Force(2, 1e3, 0.0);
  TarqTest::OutputRecorder output;
  EXPECT_EQ(SolveProblem(), 12);
  std::string text;
  for (const std::string& piece : output.Texts())
    text += piece;
  EXPECT_NE(text.find("Plate 1:"), std::string::npos) << text;
}

} // namespace
