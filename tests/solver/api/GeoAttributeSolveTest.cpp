// Restraints and loads entered on the geometric model reach the model the
// mesher generates: a meshed strip is held and pulled from the geometric
// side only, solved through the exports, and compared with the uniform
// stress state of a bar in tension.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "solver/SlabMesh.h"
#include "solver/core/TarqSolver.h"

namespace {

constexpr int kVertex = 0, kBoundary = 1, kRegion = 2;
constexpr int kDx = 0, kDy = 1;
constexpr double kModulus = 2e11, kPoisson = 0.3, kThickness = 0.05;
constexpr double kLength = 2.0, kWidth = 1.0, kStress = 1e8;

class GeoAttributeSolve : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_EQ(GeoAPI_Init(), 0);
    path = (std::filesystem::temp_directory_path() / ("tarq_geo_" + std::to_string(::getpid()) + ".lsr")).string();
  }
  void TearDown() override
  {
    ModelAPI_CloseResultFile();
    GeoAPI_Close();
    std::filesystem::remove(path);
  }

  // The strip 0 <= x <= 2, 0 <= y <= 1 as one region of a plane-stress
  // property and two load cases; its boundaries are 0 bottom, 1 right,
  // 2 top, 3 left, as the loop joins the vertices.
  void Strip(double spacing)
  {
    const double corners[4][2] = {{0, 0}, {kLength, 0}, {kLength, kWidth}, {0, kWidth}};
    ASSERT_EQ(GeoAPI_SetNumElement(0, 4), 0);
    for (int i = 0; i < 4; ++i) {
      SVertexCoord c(corners[i][0], corners[i][1], 0, spacing);
      ASSERT_EQ(GeoAPI_SetVertexCoord(i, &c), 0);
    }
    ASSERT_EQ(GeoAPI_SetNumElement(2, 1), 0);
    int loop[4] = {0, 1, 2, 3};
    ASSERT_EQ(GeoAPI_AddLoop2(0, 4, loop, 1, nullptr), 0);
    int id = -1, index = -1;
    ASSERT_EQ(GeoAPI_AddProperty(2, &id, &index), 0);
    double section[20] = {kThickness, kThickness}, material[128] = {kModulus, kPoisson};
    material[13] = 1; // plane stress
    ASSERT_EQ(GeoAPI_SetRegionProperty(index, section, material), 0);
    ASSERT_EQ(GeoAPI_SetElementProperty(2, 0, index), 0);
    ASSERT_EQ(GeoAPI_AddLoadCase(nullptr), 0);
    ASSERT_EQ(GeoAPI_AddLoadCase(nullptr), 0);
  }

  // The left edge slides along y, its lower end is held; case 0 pulls the
  // right edge (region 0, edge 1) with the stress, case 1 pulls vertex 2.
  void HoldAndPull(double pointForce)
  {
    double zeros[12] = {};
    bool x[12] = {true}, xy[12] = {true, true};
    ASSERT_EQ(GeoAPI_AddAttribute(kBoundary, 3, 0, 0, 0, zeros, x, 0), 0);
    ASSERT_EQ(GeoAPI_AddAttribute(kVertex, 0, 0, 0, 0, zeros, xy, 0), 0);
    double pressure[1] = {-kStress};
    ASSERT_EQ(GeoAPI_AddAttribute(kRegion, 0, 0, 1, 0, pressure, nullptr, 0), 0);
    double force[4] = {3.0, 2.0, pointForce, 0.0};
    ASSERT_EQ(GeoAPI_AddAttribute(kVertex, 2, 1, 0, 1, force, nullptr, 0), 0);
  }

  void SolveAndOpen()
  {
    ModelAPI_CloseResultFile();
    ASSERT_EQ(ModelAPI_SetProblem(0, 0xffff), 0);
    TarqTest::OutputRecorder output;
    std::string text;
    const int code = ModelAPI_SolveProblem(path.c_str());
    for (const std::string& piece : output.Texts())
      text += piece;
    ASSERT_EQ(code, 0) << text;
    int cases = 0;
    ASSERT_EQ(ModelAPI_OpenResultFile(path.c_str(), 0, &cases), 0);
    ASSERT_EQ(cases, 2);
  }

  // Every node against u = s x / E, v = -nu s y / E; the x reactions of the
  // held edge against the pull of case 1.
  void ExpectTensionState(double pointForce)
  {
    int count = 0;
    ASSERT_EQ(ModelAPI_NumElement(0, &count), 0);
    ASSERT_GT(count, 20);
    double reaction = 0;
    int held = 0;
    for (int node = 0; node < count; ++node) {
      double xyz[3] = {};
      ASSERT_EQ(ModelAPI_NodeCoord(node, xyz), 0);
      const auto d = TarqTest::NodeDisplacement(node, 0);
      EXPECT_NEAR(d[kDx], kStress / kModulus * xyz[0], 1e-14) << node;
      EXPECT_NEAR(d[kDy], -kPoisson * kStress / kModulus * xyz[1], 1e-14) << node;
      if (xyz[0] == 0.0) {
        reaction += TarqTest::NodeReaction(node, 1)[kDx];
        ++held;
      }
    }
    EXPECT_GE(held, 5); // both ends and the boundary's inner nodes
    EXPECT_NEAR(reaction, -pointForce, 1e-6 * pointForce);
  }

  std::string path;
};

TEST_F(GeoAttributeSolve, StripHeldAndPulledFromTheGeometryCarriesUniformTension)
{
  const double pointForce = 2.5e5;
  Strip(0.25);
  HoldAndPull(pointForce);
  ASSERT_EQ(MeshAPI_BuildAll(1), 0);
  SolveAndOpen();
  ExpectTensionState(pointForce);
  // Generating again must neither double the loads nor the restraints.
  ASSERT_EQ(GeoAPI_GenerateFem(), 0);
  SolveAndOpen();
  ExpectTensionState(pointForce);
}

// Quadrilaterals from the split pass: the pull spreads over their edges too.
TEST_F(GeoAttributeSolve, SplitQuadrilateralsCarryTheSameTension)
{
  Strip(0.25);
  HoldAndPull(1e5);
  ASSERT_EQ(MeshAPI_BuildAll(1 | 32), 0);
  SolveAndOpen();
  ExpectTensionState(1e5);
}

TEST(GeoAttribute, BadEntityIndexOrKindIsRefusedWithItsCode)
{
  ASSERT_EQ(GeoAPI_Init(), 0);
  ASSERT_EQ(GeoAPI_SetNumElement(0, 3), 0);
  const double corners[3][2] = {{0, 0}, {1, 0}, {0, 1}};
  for (int i = 0; i < 3; ++i) {
    SVertexCoord c(corners[i][0], corners[i][1], 0, 0.5);
    ASSERT_EQ(GeoAPI_SetVertexCoord(i, &c), 0);
  }
  ASSERT_EQ(GeoAPI_SetNumElement(2, 1), 0);
  int loop[3] = {0, 1, 2};
  ASSERT_EQ(GeoAPI_AddLoop2(0, 3, loop, 1, nullptr), 0);
  double values[14] = {1.0, 1.0, 5.0};
  bool flags[12] = {true};
  struct Case {
    int entity, index, kind, sub, code;
  };
  const Case cases[] = {
      {3, 0, 0, 0, 1001},  {-1, 0, 0, 0, 1001}, {0, 3, 0, 0, 1002}, {0, -1, 0, 0, 1002},
      {1, 3, 0, 0, 1002},  {2, 1, 0, 0, 1002},  {2, 0, 0, -1, 1002}, {0, 0, 3, 0, 1017},
      {1, 0, 1, 0, 1017},  {2, 0, 4, 0, 1017},  {0, 2, 2, 0, 0},    {1, 2, 0, 0, 0},
      {2, 0, 0, 2, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GeoAPI_AddAttribute(c.entity, c.index, c.kind, c.sub, 0, values, flags, 0), c.code)
        << c.entity << " " << c.index << " " << c.kind << " " << c.sub;
  // A force whose count is beyond the freedoms reads no components.
  double wild[2] = {3.0, 1e9};
  EXPECT_EQ(GeoAPI_AddAttribute(0, 1, 1, 0, 0, wild, nullptr, 0), 0);
  EXPECT_EQ(GeoAPI_Close(), 0);
}

} // namespace
