// One-dimensional consolidation (Terzaghi) of a coupled displacement-
// pressure column, built and solved through the exports as a quasi-static
// analysis; the porous property is set in the model directly, as no export
// makes one. Against the series solution for the degree of consolidation.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "solver/ExportModelTest.h"
#include "solver/RefusedHistory.h"
#include "solver/SlabMesh.h"
#include "solver/core/ApiModelAccess.h"
#include "solver/core/FemModel.h"
#include "solver/core/FemProblem.h"
#include "solver/core/FemTime.h"
#include "solver/core/StaticProblem.h"
#include "solver/core/TarqSolver.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/Property.h"
#include "solver/integrators/ElementIntegrator.h"
#include "solver/io/ResultBlock.h"
#include "solver/io/ResultManager.h"
#include "solver/io/ResultRecord.h"

using namespace Tarq;

namespace {

constexpr int kNode = 0, kPlate = 2, kBrick = 3, kNodeForce = 5;
constexpr int kDx = 0, kDy = 1, kDz = 2, kP = 6;
constexpr int kQuasiStatic = 4;

// Oedometric modulus M (ν = 0), permeability k over γw: cv = k M / γw = 1,
// so that the time factor Tv = cv t / H² is the time on a column H = 1.
constexpr double kModulus = 1e4, kPermeability = 1e-4, kGammaFluid = 1.0;
constexpr double kLoad = 1.0; // per unit width, at the top
constexpr int kLevels = 20;

class Consolidation : public TarqTest::ExportModelTest {
protected:
  void SetUp() override
  {
    ExportModelTest::SetUp();
    // The monitoring lines go beside the result file: a folder of its own.
    folder = std::filesystem::path(path).replace_extension("");
    std::filesystem::create_directories(folder);
    path = (folder / "column.lsr").string();
    // The exports only add to the process's time table.
    GlobalTime().Clear();
  }
  void TearDown() override
  {
    ExportModelTest::TearDown();
    std::filesystem::remove_all(folder);
  }

  std::vector<std::string> History() const
  {
    std::ifstream in(folder / "out.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    return lines;
  }

  std::filesystem::path folder;
  // A property of the family whose model entry becomes the porous one,
  // of the elastic part given (a plane-strain one for plates).
  static int CoupledProperty(int family = kPlate)
  {
    int id = 0, index = 0;
    EXPECT_EQ(ModelAPI_AddProperty(family, &id, &index), 0);
    PropertyList* table = PropertyTableOf(ApiModel(), family);
    std::unique_ptr<TElasticProperty> elastic;
    if (family == kPlate) {
      auto plane = std::make_unique<TPlateElasticProperty>();
      plane->analysis = kPlaneStrain;
      plane->membraneThickness = 1.0;
      elastic = std::move(plane);
    } else {
      elastic = std::make_unique<TElasticProperty>();
    }
    elastic->modulus = kModulus;
    elastic->poisson = 0.0;
    auto porous = std::make_unique<TFemPorousProperty>();
    porous->porosity = 0.4;
    porous->gammaFluid = kGammaFluid;
    // Stiff grains and fluid: no storage, the load goes to the water first.
    porous->bulkSolid = porous->bulkFluid = 1e14;
    porous->permeability[0] = porous->permeability[1] = porous->permeability[2] = kPermeability;
    (*table)[index] = std::make_unique<TFemProperty_u_p>(std::move(elastic), std::move(porous));
    return index;
  }

  static int NodeAt(int level, int side) { return 2 * level + side; }
  static int SolidNodeAt(int level, int corner) { return 4 * level + corner; }

  // Twenty UPHexa8 of 1 × 1 × 0.05 m up a column along z: DX and DY held
  // everywhere, DZ at the base, the top drained, a step load down on top.
  void SolidColumn()
  {
    const double corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    ASSERT_EQ(ModelAPI_SetNumElement(kNode, 4 * (kLevels + 1)), 0);
    for (int i = 0; i <= kLevels; ++i)
      for (int c = 0; c < 4; ++c) {
        double xyz[3] = {corners[c][0], corners[c][1], double(i) / kLevels};
        ASSERT_EQ(ModelAPI_SetNodeCoord(SolidNodeAt(i, c), xyz), 0);
        std::vector<int> held = {kDx, kDy};
        if (i == 0)
          held.push_back(kDz);
        if (i == kLevels)
          held.push_back(kP);
        ASSERT_EQ(TarqTest::Restrain(SolidNodeAt(i, c), held), 0);
      }
    ASSERT_EQ(ModelAPI_SetNumElement(kBrick, kLevels), 0);
    const int index = CoupledProperty(kBrick);
    for (int e = 0; e < kLevels; ++e) {
      int nodes[8];
      for (int c = 0; c < 4; ++c) {
        nodes[c] = SolidNodeAt(e, c);
        nodes[c + 4] = SolidNodeAt(e + 1, c);
      }
      ASSERT_EQ(ModelAPI_SetElemConnection(kBrick, e, 8, nodes), 0);
      ASSERT_EQ(ModelAPI_SetElementProperty(kBrick, e, index), 0);
    }
    ASSERT_EQ(ModelAPI_SetNumLoadCase(1), 0);
    for (int c = 0; c < 4; ++c) {
      double force[3] = {double(1 << kDz), 1.0, -kLoad / 4};
      int id = 0;
      ASSERT_EQ(
          ModelAPI_AddAttribute(kNode, SolidNodeAt(kLevels, c), kNodeForce, 0, 0, force, nullptr, 0, &id), 0);
    }
  }

  // Twenty UPQuad4 of 1 × 0.05 m up a column of unit width: DX held
  // everywhere, DY held at the base, the top drained (P = 0), the load a
  // step down on the top.
  void Column(bool withLoadCase)
  {
    ASSERT_EQ(ModelAPI_SetNumElement(kNode, 2 * (kLevels + 1)), 0);
    for (int i = 0; i <= kLevels; ++i)
      for (int j = 0; j < 2; ++j) {
        double xyz[3] = {double(j), double(i) / kLevels, 0.0};
        ASSERT_EQ(ModelAPI_SetNodeCoord(NodeAt(i, j), xyz), 0);
        std::vector<int> held = {kDx};
        if (i == 0)
          held.push_back(kDy);
        if (i == kLevels)
          held.push_back(kP);
        ASSERT_EQ(TarqTest::Restrain(NodeAt(i, j), held), 0);
      }
    ASSERT_EQ(ModelAPI_SetNumElement(kPlate, kLevels), 0);
    const int index = CoupledProperty();
    int id = 0;
    for (int e = 0; e < kLevels; ++e) {
      int corners[4] = {NodeAt(e, 0), NodeAt(e, 1), NodeAt(e + 1, 1), NodeAt(e + 1, 0)};
      ASSERT_EQ(ModelAPI_SetElemConnection(kPlate, e, 4, corners), 0);
      ASSERT_EQ(ModelAPI_SetElementProperty(kPlate, e, index), 0);
    }
    if (!withLoadCase)
      return;
    ASSERT_EQ(ModelAPI_SetNumLoadCase(1), 0);
    for (int j = 0; j < 2; ++j) {
      double force[3] = {double(1 << kDy), 1.0, -kLoad / 2};
      ASSERT_EQ(ModelAPI_AddAttribute(kNode, NodeAt(kLevels, j), kNodeForce, 0, 0, force, nullptr, 0, &id),
                0);
    }
  }

  // The same column of ten nine-node elements (pressure on the corners):
  // three nodes a level, two levels an element.
  void QuadraticColumn()
  {
    constexpr int levels = 2 * kLevels / 2, elements = kLevels / 2;
    auto node = [](int level, int col) { return 3 * level + col; };
    ASSERT_EQ(ModelAPI_SetNumElement(kNode, 3 * (levels + 1)), 0);
    for (int i = 0; i <= levels; ++i)
      for (int c = 0; c < 3; ++c) {
        double xyz[3] = {0.5 * c, double(i) / levels, 0.0};
        ASSERT_EQ(ModelAPI_SetNodeCoord(node(i, c), xyz), 0);
        std::vector<int> held = {kDx};
        if (i == 0)
          held.push_back(kDy);
        if (i == levels && c != 1)
          held.push_back(kP);
        ASSERT_EQ(TarqTest::Restrain(node(i, c), held), 0);
      }
    ASSERT_EQ(ModelAPI_SetNumElement(kPlate, elements), 0);
    const int index = CoupledProperty();
    for (int e = 0; e < elements; ++e) {
      const int b = 2 * e, m = b + 1, t = b + 2;
      int nodes[9] = {node(b, 0), node(b, 1), node(b, 2), node(m, 2), node(t, 2),
                      node(t, 1), node(t, 0), node(m, 0), node(m, 1)};
      ASSERT_EQ(ModelAPI_SetElemConnection(kPlate, e, 9, nodes), 0);
      ASSERT_EQ(ModelAPI_SetElementProperty(kPlate, e, index), 0);
    }
    ASSERT_EQ(ModelAPI_SetNumLoadCase(1), 0);
    // The edge's consistent loads: 1/6, 2/3, 1/6.
    const double shares[3] = {1.0 / 6, 2.0 / 3, 1.0 / 6};
    for (int c = 0; c < 3; ++c) {
      double force[3] = {double(1 << kDy), 1.0, -kLoad * shares[c]};
      int id = 0;
      ASSERT_EQ(ModelAPI_AddAttribute(kNode, node(levels, c), kNodeForce, 0, 0, force, nullptr, 0, &id), 0);
    }
  }

  int Solve()
  {
    const int code = ModelAPI_SetProblem(kQuasiStatic, 0xffff);
    return code != 0 ? code : ModelAPI_SolveProblem(path.c_str());
  }

  static std::array<double, 16> Values(int node, int kase)
  {
    std::array<double, 16> values{};
    EXPECT_EQ(ModelAPI_NodeResult(node, 0, kase, values.data()), 0);
    return values;
  }

  // 250 steps of 0.002 (Tv = 0.5), each a result case, opened for reading.
  void SolveSteps()
  {
    int steps = kSteps;
    double increment = kIncrement;
    ASSERT_EQ(ModelAPI_SetTimeTable(1, &steps, &increment), 0);
    TarqTest::OutputRecorder output;
    const int code = Solve();
    std::string all;
    for (const std::string& t : output.Texts())
      all += t;
    ASSERT_EQ(code, 0) << all.substr(0, 3000);
    int cases = 0;
    ASSERT_EQ(ModelAPI_OpenResultFile(path.c_str(), 0, &cases), 0);
    ASSERT_EQ(cases, steps);
  }

  // The first step is undrained: the water carries the whole load. At
  // Tv = 0.2 and 0.5 the base keeps 0.772 and 0.371 of that pressure, the
  // top settles by the degree of consolidation of qH/M and stays drained.
  void ExpectTerzaghi(const std::vector<int>& base, const std::vector<int>& top, int vertical) const;

  // The element records of a case: each a compound of the skeleton's
  // record and the pressure record, whose values must be the gradients of
  // the node results (the nodes of each level given).
  void ExpectRecords(const std::vector<std::vector<int>>& levels, bool solid, int kase) const;

  // The point stresses of every element from the last step's solution:
  // the skeleton's effective stress, which with the pore pressure carries
  // the load, and the flow k/γw ∇p of the node results.
  void ExpectPointStresses(const std::vector<std::vector<int>>& levels, bool solid) const;

  static constexpr int kSteps = 250;
  static constexpr double kIncrement = 0.002;
};

// Pore pressure at the undrained base over the initial one:
// Σ 4/((2m+1)π) (−1)^m e^(−((2m+1)π/2)² Tv).
double BaseRatio(double tv)
{
  double sum = 0.0;
  for (int m = 0; m < 200; ++m) {
    const double a = (2 * m + 1) * M_PI / 2.0;
    sum += 2.0 / a * (m % 2 == 0 ? 1.0 : -1.0) * std::exp(-a * a * tv);
  }
  return sum;
}

// Settlement over the final one: 1 − Σ 2/M² e^(−M² Tv), M = (2m+1)π/2.
double Degree(double tv)
{
  double sum = 0.0;
  for (int m = 0; m < 200; ++m) {
    const double a = (2 * m + 1) * M_PI / 2.0;
    sum += 2.0 / (a * a) * std::exp(-a * a * tv);
  }
  return 1.0 - sum;
}

void Consolidation::ExpectTerzaghi(const std::vector<int>& base, const std::vector<int>& top,
                                   int vertical) const
{
  const double initial = Values(base[0], 0)[kP];
  EXPECT_NEAR(initial, kLoad, 1e-3);
  for (int kase : {99, 249}) {
    const double tv = (kase + 1) * kIncrement;
    for (int node : base)
      EXPECT_NEAR(Values(node, kase)[kP] / initial / BaseRatio(tv), 1.0, 1e-2) << tv << " at " << node;
    for (int node : top) {
      EXPECT_NEAR(-Values(node, kase)[vertical] / (kLoad / kModulus * Degree(tv)), 1.0, 1e-2)
          << tv << " at " << node;
      EXPECT_EQ(Values(node, kase)[kP], 0.0);
    }
  }
}

// The gradient of the pore pressure over the load along the column, the
// drained top at y = 1.
double PressureGradient(double y, double tv)
{
  double sum = 0.0;
  for (int m = 0; m < 200; ++m) {
    const double a = (2 * m + 1) * M_PI / 2.0;
    sum -= 2.0 * std::cos(a * (1.0 - y)) * std::exp(-a * a * tv);
  }
  return sum;
}

void Consolidation::ExpectRecords(const std::vector<std::vector<int>>& levels, bool solid, int kase) const
{
  auto* problem = dynamic_cast<TStaticProblem*>(ApiModel().GetProblem());
  ASSERT_NE(problem, nullptr);
  TFemResultsManager* manager = problem->ResultsManager();
  ASSERT_NE(manager, nullptr);
  const int dimension = solid ? 3 : 2, vertical = dimension - 1;
  const int verticalFreedom = solid ? kDz : kDy;
  const double h = 1.0 / kLevels, tv = (kase + 1) * kIncrement;
  // A level's pressure and vertical displacement, from the node results.
  auto level = [&](int i, int freedom) {
    double sum = 0.0;
    for (int node : levels[static_cast<size_t>(i)])
      sum += Values(node, kase)[freedom];
    return sum / static_cast<double>(levels[static_cast<size_t>(i)].size());
  };
  std::vector<double> gradients;
  for (int family = 0; family < 2; ++family) {
    TBlockResult* block = solid ? static_cast<TBlockResult*>(manager->GetBrickBlock(family))
                                : manager->GetPlateBlock(family == 0 ? 0 : 1);
    ASSERT_NE(block, nullptr);
    for (int e = 0; e < kLevels; ++e) {
      SCOPED_TRACE(testing::Message() << "family " << family << ", element " << e);
      const ElementResultView compound(block->GetRecord(e, kase));
      ASSERT_FALSE(compound.IsNull());
      EXPECT_EQ(compound.Kind(), kCompoundRecordFlag + 1 + family);
      EXPECT_EQ(compound.GetPointCount(), 2);
      const ElementResultView pressure =
          compound.FindSubRecord(family == 0 ? kPressureRecord0 : kPressureRecord1);
      ASSERT_FALSE(pressure.IsNull());
      ASSERT_EQ(pressure.GetValuesPerPoint(), dimension);
      ASSERT_EQ(pressure.GetPointCount(), solid ? 8 : 4);
      // Family 0 holds the flow's k/γw ∇p, family 1 ∇p: within an element
      // the pressure is linear along the column.
      const double k = family == 0 ? kPermeability / kGammaFluid : 1.0;
      const double gradient = (level(e + 1, kP) - level(e, kP)) / h;
      for (int i = 0; i < pressure.GetPointCount(); ++i)
        for (int d = 0; d < dimension; ++d)
          EXPECT_NEAR(pressure.GetPointValue(i, d), d == vertical ? k * gradient : 0.0, 1e-9 * k)
              << i << " " << d;
      if (family == 0)
        continue;
      gradients.push_back(gradient);
      // The skeleton's strain record inside the compound one.
      const ElementResultView skeleton =
          compound.FindSubRecord(solid ? kBrickStrainRecord : kPlaneStrainRecord);
      ASSERT_FALSE(skeleton.IsNull());
      const double strain = (level(e + 1, verticalFreedom) - level(e, verticalFreedom)) / h;
      for (int i = 0; i < skeleton.GetPointCount(); ++i)
        EXPECT_NEAR(skeleton.GetValue(i, vertical), strain, 1e-12) << i;
    }
  }
  // Equal-order pressure swings from element to element about the closed
  // form; the mean of two neighbours follows it at their common level.
  const double scale = std::fabs(PressureGradient(1.0, tv));
  for (int e = 0; e + 1 < kLevels; ++e)
    EXPECT_NEAR((gradients[e] + gradients[e + 1]) / 2, PressureGradient((e + 1) * h, tv), 2e-2 * scale) << e;
}

void Consolidation::ExpectPointStresses(const std::vector<std::vector<int>>& levels, bool solid) const
{
  TFemProblem* problem = ApiModel().GetProblem();
  ASSERT_NE(problem, nullptr);
  const TMatrix* solution = problem->GetMatrixByKind(kCurrentSolution);
  ASSERT_NE(solution, nullptr);
  const int kase = kSteps - 1, stresses = solid ? 6 : 3, dimension = solid ? 3 : 2, vertical = dimension - 1;
  const int verticalFreedom = solid ? kDz : kDy;
  const double h = 1.0 / kLevels, k = kPermeability / kGammaFluid;
  auto level = [&](int i, int freedom) {
    double sum = 0.0;
    for (int node : levels[static_cast<size_t>(i)])
      sum += Values(node, kase)[freedom];
    return sum / static_cast<double>(levels[static_cast<size_t>(i)].size());
  };
  for (int e = 0; e < kLevels; ++e) {
    SCOPED_TRACE(testing::Message() << "element " << e);
    TFemElement* element = ApiModel().GetElementByIndex(e);
    ASSERT_NE(element, nullptr);
    ASSERT_NE(element->integrator, nullptr);
    ASSERT_TRUE(element->integrator->Prepare(element, problem));
    TMatrix out;
    const bool done = element->integrator->ComputePointStresses(*solution, 0, out);
    element->integrator->Release();
    ASSERT_TRUE(done);
    ASSERT_EQ(out.Rows(), solid ? 8 : 4);
    ASSERT_EQ(out.Cols(), stresses + dimension);
    // Equilibrium of the column: the effective stress less the element's
    // mean pore pressure is the load on top, in every element.
    const double meanPressure = (level(e, kP) + level(e + 1, kP)) / 2.0;
    const double strain = (level(e + 1, verticalFreedom) - level(e, verticalFreedom)) / h;
    const double gradient = (level(e + 1, kP) - level(e, kP)) / h;
    for (int i = 0; i < out.Rows(); ++i) {
      EXPECT_NEAR(out(i, vertical), kModulus * strain, 1e-9 * kLoad) << i;
      EXPECT_NEAR(out(i, vertical) - meanPressure, -kLoad, 1e-6 * kLoad) << i;
      for (int c = 0; c < stresses; ++c)
        if (c != vertical) {
          EXPECT_NEAR(out(i, c), 0.0, 1e-9 * kLoad) << i << " " << c;
        }
      for (int d = 0; d < dimension; ++d)
        EXPECT_NEAR(out(i, stresses + d), d == vertical ? k * gradient : 0.0, 1e-9 * k) << i << " " << d;
    }
  }
}

TEST_F(Consolidation, ColumnFollowsTerzaghi)
{
  Column(true);
  SolveSteps();
  ExpectTerzaghi({NodeAt(0, 0), NodeAt(0, 1)}, {NodeAt(kLevels, 0), NodeAt(kLevels, 1)}, kDy);
  std::vector<std::vector<int>> levels;
  for (int i = 0; i <= kLevels; ++i)
    levels.push_back({NodeAt(i, 0), NodeAt(i, 1)});
  ExpectRecords(levels, false, 99);
  ExpectPointStresses(levels, false);
  EXPECT_NEAR(BaseRatio(0.2), 0.772, 5e-4);
  EXPECT_NEAR(BaseRatio(0.5), 0.371, 5e-4);
}

// Nine-node elements with the pressure on their corners: the same curves.
TEST_F(Consolidation, QuadraticColumnFollowsTerzaghi)
{
  QuadraticColumn();
  int steps = 250;
  double increment = 0.002;
  ASSERT_EQ(ModelAPI_SetTimeTable(1, &steps, &increment), 0);
  ASSERT_EQ(Solve(), 0);
  int cases = 0;
  ASSERT_EQ(ModelAPI_OpenResultFile(path.c_str(), 0, &cases), 0);
  const int base = 0, top = 3 * kLevels + 1;
  const double initial = Values(base, 0)[kP];
  EXPECT_NEAR(initial, kLoad, 1e-2);
  for (int kase : {99, 249}) {
    const double tv = (kase + 1) * increment;
    EXPECT_NEAR(Values(base, kase)[kP] / initial / BaseRatio(tv), 1.0, 1e-2) << tv;
    EXPECT_NEAR(-Values(top, kase)[kDy] / (kLoad / kModulus * Degree(tv)), 1.0, 1e-2) << tv;
  }
}

// Hexahedra: the column of the four-node elements in three dimensions,
// the pressure and the settlement the same at every corner of a level.
TEST_F(Consolidation, SolidColumnFollowsTerzaghi)
{
  SolidColumn();
  SolveSteps();
  std::vector<int> base, top;
  for (int c = 0; c < 4; ++c) {
    base.push_back(SolidNodeAt(0, c));
    top.push_back(SolidNodeAt(kLevels, c));
  }
  ExpectTerzaghi(base, top, kDz);
  std::vector<std::vector<int>> levels;
  for (int i = 0; i <= kLevels; ++i)
    levels.push_back({SolidNodeAt(i, 0), SolidNodeAt(i, 1), SolidNodeAt(i, 2), SolidNodeAt(i, 3)});
  ExpectRecords(levels, true, 99);
  ExpectPointStresses(levels, true);
  // The brick export takes its cases from the steps, not the one load case:
  // a later step is answered, a case past the last step refused.
  double values[64 * 6] = {};
  int points = 0, perPoint = 0;
  const struct {
    int kase, code;
  } cases[] = {{0, 0}, {99, 0}, {kSteps - 1, 0}, {kSteps, 17}, {-1, 17}};
  for (const auto& c : cases)
    EXPECT_EQ(ModelAPI_BrickResult(0, 0, 1, c.kase, 0, &points, &perPoint, values), c.code) << c.kase;
}

// Each step appends its monitoring line after the lines already there.
TEST_F(Consolidation, StepsAppendMonitoringLines)
{
  {
    std::ofstream earlier(folder / "out.txt");
    earlier << "earlier run\n";
  }
  Column(true);
  int steps[2] = {3, 2};
  double increments[2] = {0.01, 0.1};
  ASSERT_EQ(ModelAPI_SetTimeTable(2, steps, increments), 0);
  ASSERT_EQ(Solve(), 0);
  const std::vector<std::string> lines = History();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "earlier run");
  EXPECT_EQ(lines[1].substr(0, 9), "    0.01\t");
  EXPECT_EQ(lines[5].substr(0, 9), "    0.23\t");
  int cases = 0;
  ASSERT_EQ(ModelAPI_OpenResultFile(path.c_str(), 0, &cases), 0);
  EXPECT_EQ(cases, 5);
}

// A history that cannot be made, or whose bytes the disk refuses, fails the
// solve, named with its cause.
TEST_F(Consolidation, HistoryThatCannotBeWrittenIsNamed)
{
  Column(true);
  int steps = 2;
  double increment = 0.01;
  ASSERT_EQ(ModelAPI_SetTimeTable(1, &steps, &increment), 0);
  TarqTest::ExpectRefusedHistoriesNamed(folder / "out.txt", [this] { return Solve(); });
}

// A plain elastic strip (no pore pressure) pulled at its end takes its
// static stretch at every step, whatever the step's length: u = σL/E and,
// in plane stress, v = −νσh/E.
TEST_F(Consolidation, ElasticStripTakesItsStaticStretchAtEveryStep)
{
  constexpr double length = 2.0, height = 1.0, stress = 100.0, poisson = 0.25;
  for (double increment : {1.0, 0.1}) {
    SCOPED_TRACE(testing::Message() << "dt " << increment);
    Restart();
    GlobalTime().Clear();
    // Two squares along x: nodes 0..2 on y = 0, 3..5 on y = 1.
    ASSERT_EQ(ModelAPI_SetNumElement(kNode, 6), 0);
    for (int n = 0; n < 6; ++n) {
      double xyz[3] = {(n % 3) * length / 2, (n / 3) * height, 0.0};
      ASSERT_EQ(ModelAPI_SetNodeCoord(n, xyz), 0);
    }
    ASSERT_EQ(TarqTest::Restrain(0, {kDx, kDy}), 0);
    ASSERT_EQ(TarqTest::Restrain(3, {kDx}), 0);
    int id = 0, index = 0;
    ASSERT_EQ(ModelAPI_AddProperty(kPlate, &id, &index), 0);
    auto plate = std::make_unique<TPlateElasticProperty>();
    plate->analysis = kPlaneStress;
    plate->membraneThickness = 1.0;
    plate->modulus = kModulus;
    plate->poisson = poisson;
    (*PropertyTableOf(ApiModel(), kPlate))[index] = std::move(plate);
    ASSERT_EQ(ModelAPI_SetNumElement(kPlate, 2), 0);
    for (int e = 0; e < 2; ++e) {
      int corners[4] = {e, e + 1, e + 4, e + 3};
      ASSERT_EQ(ModelAPI_SetElemConnection(kPlate, e, 4, corners), 0);
      ASSERT_EQ(ModelAPI_SetElementProperty(kPlate, e, index), 0);
    }
    ASSERT_EQ(ModelAPI_SetNumLoadCase(1), 0);
    for (int n : {2, 5}) {
      double force[3] = {double(1 << kDx), 1.0, stress * height / 2};
      ASSERT_EQ(ModelAPI_AddAttribute(kNode, n, kNodeForce, 0, 0, force, nullptr, 0, &id), 0);
    }
    int steps = 3;
    ASSERT_EQ(ModelAPI_SetTimeTable(1, &steps, &increment), 0);
    ASSERT_EQ(Solve(), 0);
    int cases = 0;
    ASSERT_EQ(ModelAPI_OpenResultFile(path.c_str(), 0, &cases), 0);
    ASSERT_EQ(cases, steps);
    for (int kase = 0; kase < steps; ++kase)
      for (int n = 0; n < 6; ++n) {
        const std::array<double, 16> v = Values(n, kase);
        EXPECT_NEAR(v[kDx], stress * (n % 3) * length / 2 / kModulus, 1e-12)
            << "case " << kase << ", node " << n;
        EXPECT_NEAR(v[kDy], -poisson * stress * (n / 3) * height / kModulus, 1e-12)
            << "case " << kase << ", node " << n;
      }
  }
}

TEST_F(Consolidation, RefusedWithoutLoadCase)
{
  Column(false);
  int steps = 2;
  double increment = 0.01;
  ASSERT_EQ(ModelAPI_SetTimeTable(1, &steps, &increment), 0);
  EXPECT_EQ(Solve(), 12);
}

// Values no reader lets through, set in the model: the build stops with 12
// and names the property. A load whose solution overflows stops the step
// with 12 before a result is written.
TEST_F(Consolidation, UnusableCoupledValuesAnswer12NamingTheProperty)
{
  struct Case {
    const char* name;
    void (*spoil)(TElasticProperty&, TFemPorousProperty&);
    const char* message; // empty when the build passes and the step fails
  };
  const Case cases[] = {
      {"negative permeability", [](TElasticProperty&, TFemPorousProperty& f) { f.permeability[1] = -1e-4; },
       "negative permeability"},
      {"porosity of one", [](TElasticProperty&, TFemPorousProperty& f) { f.porosity = 1.0; },
       "porosity outside [0, 1)"},
      {"negative modulus", [](TElasticProperty& e, TFemPorousProperty&) { e.modulus = -1e4; },
       "negative modulus"},
      {"fluid weight not a number",
       [](TElasticProperty&, TFemPorousProperty& f) { f.gammaFluid = std::nan(""); },
       "unit weight of the fluid"},
      {"overflowing load", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    GlobalTime().Clear();
    Column(true);
    auto* coupled = dynamic_cast<TFemProperty_u_p*>((*PropertyTableOf(ApiModel(), kPlate))[0].get());
    ASSERT_NE(coupled, nullptr);
    coupled->name = "Argilla";
    if (c.spoil != nullptr) {
      c.spoil(*coupled->Elastic(), *coupled->Porous());
    } else {
      // Finite at each node, beyond any double once the system is solved.
      double force[3] = {double(1 << kDy), 1.0, -1e308};
      int id = 0;
      for (int j = 0; j < 2; ++j)
        ASSERT_EQ(ModelAPI_AddAttribute(kNode, NodeAt(kLevels, j), kNodeForce, 0, 0, force, nullptr, 0, &id),
                  0);
    }
    int steps = 2;
    double increment = 0.01;
    ASSERT_EQ(ModelAPI_SetTimeTable(1, &steps, &increment), 0);
    TarqTest::OutputRecorder output;
    EXPECT_EQ(Solve(), 12);
    std::string all;
    for (const std::string& t : output.Texts())
      all += t;
    if (*c.message != '\0') {
      EXPECT_NE(all.find("\"Argilla\""), std::string::npos) << all;
      EXPECT_NE(all.find(c.message), std::string::npos) << all;
      EXPECT_EQ(all.find("equazioni"), std::string::npos) << all;
    } else {
      EXPECT_NE(all.find("non finita"), std::string::npos)
          << all.substr(all.size() > 600 ? all.size() - 600 : 0);
    }
    EXPECT_EQ(History().size(), 0u);
  }
}

} // namespace
