// Nodes and elements: node lists, equation lists, the scatter into system
// matrices and columns, the adjacency of element nodes and the beam axes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "SolverTestSupport.h"
#include "solver/core/ApiState.h"
#include "solver/core/ElementGraph.h"
#include "solver/core/FemModel.h"
#include "solver/core/FemProblem.h"
#include "solver/core/TarqSolver.h"
#include "solver/elements/AttributeClasses.h"
#include "solver/elements/AttributeTable.h"
#include "solver/elements/ElementDoF.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/FemLinks.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/NodeAttributes.h"
#include "solver/elements/Property.h"
#include "solver/elements/Shapes.h"

using namespace Tarq;
using TarqTest::MapMatrix;
using TarqTest::StaticProblem;

namespace {

constexpr int kSixFreedoms = 0x3F;

// A model with nodes at the given points.
class EntityModel : public testing::Test {
protected:
  void SetUp() override { model.Initialize(true); }

  TFemNode& AddNode(double x, double y, double z)
  {
    model.nodes.push_back(std::make_unique<TFemNode>(x, y, z));
    model.nodes.back()->index = static_cast<int>(model.nodes.size()) - 1;
    return *model.nodes.back();
  }
  // The unit square plate 0-1-2-3 as a "Shell4" of the static problem,
  // its nodes carrying six freedoms, node `fixed` (if any) restrained.
  TFemPlate& Shell(int fixed)
  {
    AddNode(0, 0, 0);
    AddNode(1, 0, 0);
    AddNode(1, 1, 0);
    AddNode(0, 1, 0);
    auto property = std::make_unique<TPlateElasticProperty>();
    property->analysis = kNormalAnalysis;
    model.plateProperties.push_back(std::move(property));
    model.plates.push_back(std::make_unique<TFemPlate>());
    TFemPlate& plate = *model.plates.back();
    const int nodes[4] = {0, 1, 2, 3};
    plate.SetNodes(nodes, 4);
    plate.propertyIndex = 0;
    EXPECT_TRUE(plate.PrepareIntegrator(&problem, nullptr));
    int free = 0, constrained = 0;
    for (auto& node : model.nodes) {
      node->dof->AddFreedoms(kSixFreedoms, nullptr);
      node->dof->SetRestraint(node->index == fixed ? kSixFreedoms : 0);
      node->dof->AllocateEquations(nullptr);
      node->dof->NumberEquations(nullptr, free, constrained);
    }
    return plate;
  }

  TFemModel model;
  StaticProblem problem;
};

TEST_F(EntityModel, NodeListsFollowEverySetNodes)
{
  TFemPlate plate;
  const int four[4] = {0, 1, 2, 3}, eight[8] = {7, 6, 5, 4, 3, 2, 1, 0};
  EXPECT_FALSE(plate.SetNodes(four, 1));
  EXPECT_EQ(plate.GetNodeCount(), 0);
  EXPECT_TRUE(plate.SetNodes(four, 4));
  // Fewer than two keep the nodes; more than before take them all.
  EXPECT_FALSE(plate.SetNodes(eight, 1));
  EXPECT_EQ(plate.nodes, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_TRUE(plate.SetNodes(eight, 8));
  EXPECT_EQ(plate.nodes, std::vector<int>(eight, eight + 8));
}

TEST_F(EntityModel, EquationListsAndBandwidth)
{
  TFemPlate& plate = Shell(0);
  ASSERT_EQ(plate.GetDoFCount(), 24);
  EXPECT_EQ(plate.ComputeBandwidth(nullptr), 17);
  ASSERT_TRUE(plate.equations);
  // Node 0 restrained: -1 ... -6, then 0 ... 17 node after node.
  std::vector<int> expected;
  for (int k = 1; k <= 6; ++k)
    expected.push_back(-k);
  for (int e = 0; e < 18; ++e)
    expected.push_back(e);
  EXPECT_EQ(plate.equations->equations, expected);
  EXPECT_EQ(plate.activeDoFCount, 18);
  EXPECT_EQ(plate.equations->active.front(), 6);

  // Every DoF constrained: no active list, no bandwidth, no entries.
  for (auto& node : model.nodes) {
    node->dof->SetRestraint(kSixFreedoms);
    node->dof->AllocateEquations(nullptr);
    int free = 0, constrained = 0;
    node->dof->NumberEquations(nullptr, free, constrained);
  }
  EXPECT_EQ(plate.ComputeBandwidth(nullptr), kNoBandwidth);
  EXPECT_TRUE(plate.equations->active.empty());
  MapMatrix matrix(18, false);
  TMatrix k(24, 24);
  k(0, 0) = 1.0;
  EXPECT_EQ(plate.AssembleMatrix(matrix, k), 0);
  EXPECT_TRUE(matrix.entries.empty());
}

TEST_F(EntityModel, AssemblyKeepsTheStoredTriangle)
{
  TFemPlate& plate = Shell(0);
  plate.ComputeBandwidth(nullptr);
  TMatrix k(24, 24);
  for (int i = 0; i < 24; ++i)
    for (int j = 0; j < 24; ++j)
      k(i, j) = 100.0 * i + j + 1.0;
  // Element positions 6 and 7 are equations 0 and 1; zeros are skipped.
  k(6, 7) = k(7, 6) = 0.0;

  MapMatrix full(18, false);
  EXPECT_EQ(plate.AssembleMatrix(full, k), 18 * 18 - 2);
  EXPECT_EQ(full.At(0, 0), k(6, 6));
  EXPECT_EQ(full.At(17, 3), k(23, 9));
  EXPECT_EQ(full.entries.count({0, 1}), 0u);
  EXPECT_EQ(full.refused, 0); // constrained equations never reach it

  MapMatrix lower(18, true);
  EXPECT_EQ(plate.AssembleMatrix(lower, k), 18 * 19 / 2 - 1);
  EXPECT_EQ(lower.At(17, 3), k(23, 9));
  EXPECT_EQ(lower.entries.count({3, 17}), 0u);
  // Adding twice accumulates.
  plate.AssembleMatrix(lower, k);
  EXPECT_EQ(lower.At(5, 2), 2.0 * k(11, 8));

  MapMatrix empty(0, true);
  EXPECT_EQ(plate.AssembleMatrix(empty, k), 0);
  EXPECT_TRUE(empty.entries.empty());
}

TEST_F(EntityModel, ValuesScatteredIntoColumns)
{
  TFemPlate& plate = Shell(0);
  plate.ComputeBandwidth(nullptr);
  TVector v;
  v.Allocate(24);
  for (int k = 0; k < 24; ++k)
    v[k] = k + 1.0;

  // Free DoFs add to their rows; with known values every DoF's row |e|
  // loses its value, the free ones included.
  TMatrix target(18, 2), known(19, 2);
  plate.AddValues(v, target, 1, &known);
  EXPECT_EQ(target(0, 1), 7.0);
  EXPECT_EQ(target(17, 1), 24.0);
  EXPECT_EQ(target(0, 0), 0.0);
  EXPECT_EQ(known(1, 1), -1.0 - 8.0);  // equations -1 and 1
  EXPECT_EQ(known(6, 1), -6.0 - 13.0); // equations -6 and 6
  EXPECT_EQ(known(17, 1), -24.0);

  TMatrix selectedTarget(18, 1), selectedKnown(19, 1);
  EXPECT_EQ(plate.AddSelectedValues(v, selectedTarget, 0, {0, 6, 23}, &selectedKnown), 3);
  EXPECT_EQ(selectedKnown(1, 0), -1.0);
  EXPECT_EQ(selectedTarget(0, 0), 2.0);
  EXPECT_EQ(selectedTarget(17, 0), 3.0);

  TMatrix column(18, 1), none;
  plate.AssembleColumn(v.Data(), column, 0);
  plate.AssembleColumn(v.Data(), none, 0);
  EXPECT_EQ(column(4, 0), 11.0);

  // Values of a solution: all DoFs, or one field at its level.
  TMatrix solution(18, 1);
  for (int e = 0; e < 18; ++e)
    solution(e, 0) = 10.0 + e;
  TVector all, field;
  plate.GetValues(solution, 0, all);
  ASSERT_EQ(all.Length(), 24);
  EXPECT_EQ(all[0], 0.0);
  EXPECT_EQ(all[6], 10.0);
  plate.GetValues(solution, 0, field, kPrimaryField, 0);
  ASSERT_EQ(field.Length(), 8); // DX and DY of four nodes
  EXPECT_EQ(field[0], 0.0);
  EXPECT_EQ(field[2], 10.0); // node 1's DX
  EXPECT_EQ(field[3], 11.0); // node 1's DY
}

TEST_F(EntityModel, NeighbourNodesOfAnElement)
{
  TFemBrick brick;
  const int nodes[8] = {10, 11, 12, 13, 14, 15, 16, 17};
  brick.SetNodes(nodes, 8);
  std::unique_ptr<NeighbourList> list;
  EXPECT_EQ(brick.AppendNeighbourNodes(3, list), 7);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->Count(), 7);
  EXPECT_EQ(list->Capacity(), 20);
  EXPECT_EQ(std::vector<int>(list->Items(), list->Items() + 7),
            (std::vector<int>{10, 11, 12, 14, 15, 16, 17}));
  // Full lists grow 20 words at a time.
  brick.AppendNeighbourNodes(0, list);
  EXPECT_EQ(list->Capacity(), 20);
  brick.AppendNeighbourNodes(1, list);
  EXPECT_EQ(list->Count(), 21);
  EXPECT_EQ(list->Capacity(), 40);
  list->SortDescendingUnique();
  EXPECT_EQ(list->Count(), 8);
  EXPECT_EQ(list->Item(0), 17);

  TFemBrick big;
  std::vector<int> many(28, 0);
  big.SetNodes(many.data(), 28);
  std::unique_ptr<NeighbourList> untouched;
  EXPECT_EQ(big.AppendNeighbourNodes(0, untouched), -1);
  EXPECT_EQ(untouched->Count(), 0);
}

struct AxesCase {
  const char* name;
  double end[3];
  int reference; // node index, -1 none
  double angle;
  double axis1[3], axis2[3], axis3[3];
};

void PrintTo(const AxesCase& c, std::ostream* os)
{
  *os << c.name;
}

// Node 0 at the origin; node 2 at (0, 0, 5) serves as reference node.
const AxesCase kAxes[] = {
    {"AlongX", {2, 0, 0}, -1, 0.0, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    {"AlongY", {0, 3, 0}, -1, 0.0, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    {"VerticalUp", {0, 0, 4}, -1, 0.0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {"VerticalDown", {0, 0, -4}, -1, 0.0, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
    {"ReferenceAbove", {2, 0, 0}, 2, 0.0, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
    {"ReferenceIsAnEnd", {2, 0, 0}, 0, 0.0, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    {"QuarterTurn", {2, 0, 0}, -1, std::numbers::pi / 2, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
};

class BeamAxes : public EntityModel, public testing::WithParamInterface<AxesCase> {};

TEST_P(BeamAxes, LocalAxesOfTheBeam)
{
  const AxesCase& c = GetParam();
  AddNode(0, 0, 0);
  AddNode(c.end[0], c.end[1], c.end[2]);
  AddNode(0, 0, 5);
  TFemBeam beam;
  const int nodes[2] = {0, 1};
  beam.SetNodes(nodes, 2);
  beam.referenceNode = c.reference;
  beam.angle = c.angle;
  TMatrix axes;
  ASSERT_TRUE(beam.ComputeBeamAxes(axes));
  for (int j = 0; j < 3; ++j) {
    // Exact: the quarter turn snaps its components to 0 and 1.
    EXPECT_EQ(axes(0, j) + 0.0, c.axis1[j]) << j;
    EXPECT_EQ(axes(1, j) + 0.0, c.axis2[j]) << j;
    EXPECT_EQ(axes(2, j) + 0.0, c.axis3[j]) << j;
  }
  TMatrix t;
  ASSERT_TRUE(beam.BuildBeamTransformation(axes, t));
  ASSERT_EQ(t.Rows(), 12);
  for (int block = 0; block < 12; block += 3)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        EXPECT_EQ(t(block + i, block + j), axes(i, j));
  EXPECT_EQ(t(0, 3), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Beams, BeamAxes, testing::ValuesIn(kAxes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EntityModel, UnrotatedAxesAreNotSnapped)
{
  AddNode(0, 0, 0);
  AddNode(1, 1e-17, 0);
  TFemBeam beam;
  const int nodes[2] = {0, 1};
  beam.SetNodes(nodes, 2);
  TMatrix axes;
  ASSERT_TRUE(beam.ComputeBeamAxes(axes));
  EXPECT_EQ(axes(1, 0), -1e-17);
  beam.angle = 2 * std::numbers::pi;
  ASSERT_TRUE(beam.ComputeBeamAxes(axes));
  EXPECT_EQ(axes(1, 0), 0.0);
}

TEST_F(EntityModel, MissingNodesAndPropertiesAnswerNothing)
{
  AddNode(0, 0, 0);
  AddNode(3, 4, 0);
  TFemBeam beam;
  const int good[2] = {0, 1}, bad[2] = {0, 99};
  beam.SetNodes(good, 2);
  EXPECT_EQ(beam.GetLength(), 5.0);
  EXPECT_EQ(beam.GetProperty(), nullptr);
  model.beamProperties.push_back(std::make_unique<TBeamElasticProperty>());
  beam.propertyIndex = 1;
  EXPECT_EQ(beam.GetProperty(), nullptr);
  beam.propertyIndex = 0;
  beam.SetNodes(bad, 2);
  EXPECT_EQ(beam.GetNode(1), nullptr);
  EXPECT_EQ(beam.GetNode(2), nullptr);
  EXPECT_EQ(beam.GetLength(), 0.0);
  TMatrix axes;
  EXPECT_FALSE(beam.ComputeBeamAxes(axes));
  beam.referenceNode = 42;
  EXPECT_EQ(beam.GetReferenceNode(), nullptr);
}

TEST_F(EntityModel, NodeValuesAndTemperatureEntries)
{
  TFemNode& node = AddNode(0, 0, 0);
  node.dof->AddFreedoms(FreedomBit(kDX) | FreedomBit(kDZ), nullptr);
  node.dof->SetRestraint(FreedomBit(kDZ));
  node.dof->AllocateEquations(nullptr);
  int free = 3, constrained = -1;
  node.dof->NumberEquations(nullptr, free, constrained);
  TMatrix solution(4, 1), values(4, 1);
  solution(3, 0) = 7.0;
  values(3, 0) = 8.0;
  values(2, 0) = 9.0; // the constrained DZ at row |-2|
  TVector out;
  node.GetValues(out, solution, 0);
  ASSERT_EQ(out.Length(), 2);
  EXPECT_EQ(out[0], 7.0);
  EXPECT_EQ(out[1], 0.0);
  node.GetAllValues(out, values, 0);
  EXPECT_EQ(out[0], 8.0);
  EXPECT_EQ(out[1], 9.0);
  EXPECT_EQ(node.GetEquation(kDX, 0, nullptr), 3);
  EXPECT_EQ(node.GetEquation(kDY, 0, nullptr), kNoEquation);

  // Temperature entries, found from the node's first one by case.
  AddNode(1, 0, 0);
  AttributeTable& temperatures =
      *model.attributeTables[kNodeEntity][AttributeClassOfRow(kNodeTempRow)->tableIndex];
  for (auto [entity, kase] : {std::pair{1, 0}, {0, 2}, {0, 5}}) {
    auto t = std::make_unique<TFemNodeTemp>();
    t->entityIndex = entity;
    t->loadCase = kase;
    temperatures.Add(std::move(t));
  }
  int position = -1;
  temperatures.FindFirst(0, position);
  EXPECT_EQ(node.FindGlobalEntry(5), nullptr); // no first entry yet
  node.firstTemperature = position;
  ASSERT_NE(node.FindGlobalEntry(5), nullptr);
  EXPECT_EQ(node.FindGlobalEntry(5)->loadCase, 5);
  EXPECT_EQ(node.FindGlobalEntry(0), nullptr); // node 1's case, not this node's
}

TEST_F(EntityModel, PlateThicknessAndFrame)
{
  TFemPlate& plate = Shell(-1);
  auto& property = static_cast<TPlateElasticProperty&>(*model.plateProperties[0]);
  property.membraneThickness = 0.2;
  property.bendingThickness = 0.3;
  EXPECT_EQ(plate.GetThickness(false), 0.2);
  EXPECT_EQ(plate.GetThickness(true), 0.3);
  double frame[15] = {};
  ASSERT_TRUE(plate.PrepareLocalFrame(frame));
  // The plate lies in the xy plane: its normal is global z.
  EXPECT_NEAR(frame[2], 0.0, 1e-12);
  EXPECT_NEAR(frame[6], 0.0, 1e-12);
  EXPECT_NEAR(frame[10], 1.0, 1e-12);
  // The plate angle turns the local x axis about the normal.
  plate.angle = std::numbers::pi / 6.0;
  ASSERT_TRUE(plate.PrepareLocalFrame(frame));
  EXPECT_NEAR(frame[0], std::cos(plate.angle), 1e-12);
  EXPECT_NEAR(std::fabs(frame[1]), 0.5, 1e-12);
  EXPECT_NEAR(frame[10], 1.0, 1e-12);
  // A shape that builds no frame (nine nodes) leaves the global axes,
  // whatever the frame held before.
  for (double& f : frame)
    f = 7.0;
  ASSERT_TRUE(plate.LoadLocalFrame(*SharedShapes().q9, frame));
  for (int k = 0; k < 12; ++k)
    EXPECT_EQ(frame[k], k == 0 || k == 5 || k == 10 ? 1.0 : 0.0) << k;
  TFemPlate bare;
  EXPECT_FALSE(bare.PrepareLocalFrame(frame));
  EXPECT_EQ(bare.GetThickness(true), 0.0);
}

// Elements may name nodes and properties that come later; before an
// analysis builds, the model answers whether all of them exist.
TEST_F(EntityModel, ElementReferencesCheckedBeforeAnalysis)
{
  AddNode(0, 0, 0);
  AddNode(1, 0, 0);
  model.beams.push_back(std::make_unique<TFemBeam>());
  const int nodes[2] = {0, 1}, missing[2] = {0, 2};
  model.beams[0]->SetNodes(nodes, 2);
  TarqTest::TraceRecorder recorder;
  EXPECT_FALSE(CheckElementReferences(model)); // no property yet
  model.beamProperties.push_back(std::make_unique<TBeamElasticProperty>());
  model.beams[0]->propertyIndex = 0;
  EXPECT_TRUE(CheckElementReferences(model));
  model.beams[0]->SetNodes(missing, 2);
  EXPECT_FALSE(CheckElementReferences(model));
  model.beams[0]->SetNodes(nodes, 2);
  model.beams[0]->propertyIndex = -1;
  EXPECT_FALSE(CheckElementReferences(model));
  // Each after the error mark, as every failure of a solve is told.
  ASSERT_EQ(recorder.Texts().size(), 6u);
  EXPECT_EQ(recorder.Texts()[2], "\r\nERRORE:");
  EXPECT_EQ(recorder.Texts()[3], "\r\nElemento 0 di tipo 1: nodo o proprieta' non definiti");
  model.plates.push_back(std::make_unique<TFemPlate>()); // no nodes, no property
  model.beams[0]->propertyIndex = 0;
  EXPECT_FALSE(CheckElementReferences(model));
}

// Replacing entities drops what an attached problem built on the old ones.
TEST(EntityReplacement, ProblemGraphsReleased)
{
  ASSERT_EQ(ModelAPI_Init(), 0);
  TFemModel& model = *ApiState::Instance().Model();
  auto problem = std::make_unique<StaticProblem>();
  StaticProblem* attached = problem.get();
  model.SetProblem(std::move(problem), true);
  int nodes[2] = {0, 1};
  ASSERT_EQ(ModelAPI_SetNumElement(0, 2), 0);
  ASSERT_EQ(ModelAPI_SetLink(0, 1, nodes, FreedomBit(kDX)), 0);
  model.links[0]->BuildEquations();
  attached->linkGraph = std::make_unique<TGraphLink>(&model);
  attached->linkGraph->Build();
  ASSERT_NE(attached->linkGraph->List(0), nullptr);
  attached->elementGraph = std::make_unique<TGraphElement>(&model);

  ASSERT_EQ(ModelAPI_SetNumElement(4, 0), 0);
  EXPECT_FALSE(attached->linkGraph);
  EXPECT_FALSE(attached->elementGraph);
  ASSERT_EQ(ModelAPI_Close(), 0);
}

} // namespace
