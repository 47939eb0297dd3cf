// The element graph in its two forms and its text, the link graph, the
// partitioner's mesh file and the substructure manager: sub-domains,
// interface nodes, equation numbers, patterns and assembly.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SolverTestSupport.h"
#include "solver/core/Callbacks.h"
#include "solver/core/DiagnosticFiles.h"
#include "solver/core/ElementGraph.h"
#include "solver/core/FemCases.h"
#include "solver/core/FemModel.h"
#include "solver/core/FemProblem.h"
#include "solver/core/ProblemSteps.h"
#include "solver/core/Substructure.h"
#include "solver/elements/AttributeClasses.h"
#include "solver/elements/AttributeTable.h"
#include "solver/elements/CoordSys.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/FemLinks.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/NodeAttributes.h"
#include "solver/elements/PlateAttributes.h"
#include "solver/elements/Property.h"
#include "solver/elements/SparsePattern.h"
#include "support/ScratchFolder.h"

using namespace Tarq;
using TarqTest::MapMatrix;
using TarqTest::StaticProblem;

namespace {

// Binary mode keeps the line ends as they were written, so the mesh texts below are compared byte
// for byte. A file that cannot be opened reads as an empty string, just as an empty one does.
std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each test gets a fresh model and problem and fills the model before any graph or manager looks
// at it: nodes first, then plates, properties and freedoms. The helpers append only and number
// from 0.
class GraphModel : public testing::Test {
protected:
  void SetUp() override
  {
    model.Initialize(true);
    problem.SetModel(&model);
  }
  // Node i lies at x = i on a straight line, which is enough for tests of connectivity; a test
  // that integrates over plates must move the nodes first. Numbering restarts at 0 on each call,
  // so call it once, on an empty model.
  void Nodes(int count)
  {
    for (int i = 0; i < count; ++i) {
      model.nodes.push_back(std::make_unique<TFemNode>(i, 0, 0));
      model.nodes.back()->index = i;
    }
  }
  // The node numbers are passed on unchecked, so a test can name a node the model lacks. The
  // property is a position in plateProperties, not an id, and -1 leaves the plate without one. The
  // plate is held by pointer, so the returned reference survives later additions to the list.
  TFemPlate& Plate(std::initializer_list<int> nodes, int property = -1)
  {
    model.plates.push_back(std::make_unique<TFemPlate>());
    TFemPlate& plate = *model.plates.back();
    plate.index = static_cast<int>(model.plates.size()) - 1;
    const std::vector<int> list(nodes);
    plate.SetNodes(list.data(), static_cast<int>(list.size()));
    plate.propertyIndex = property;
    return plate;
  }
  // Plate properties with the given ids, as an exchange file sets them.
  void Properties(std::initializer_list<int> ids)
  {
    // The order of the ids fixes the positions that plates refer to: with {7, 3}, a plate of
    // property 0 has id 7 and a plate of property 1 has id 3.
    for (int id : ids) {
      auto property = std::make_unique<TPlateElasticProperty>();
      property->first = id;
      property->analysis = kNormalAnalysis;
      model.plateProperties.push_back(std::move(property));
    }
  }
  // The two plates that share the edge 1-2 (numbers from 1: 1-2-3-4 and
  // 2-5-6-3).
  void TwoPlates(int first = -1, int second = -1)
  {
    Nodes(6);
    Plate({0, 1, 2, 3}, first);
    Plate({1, 4, 5, 2}, second);
  }
  // Only nodes already in the model receive the freedoms, so this must follow Nodes and come
  // before anything that numbers equations.
  void ActivateFreedoms(int mask)
  {
    for (auto& node : model.nodes)
      node->dof->AddFreedoms(mask, nullptr);
  }

  // Declared before the problem, which is given its address in SetUp, so that the problem is
  // destroyed first.
  TFemModel model;
  StaticProblem problem;
};

TEST_F(GraphModel, ElementFormOfTwoPlates)
{
  TwoPlates();
  TGraphElement graph(&model);
  ASSERT_TRUE(graph.Build());
  ASSERT_EQ(graph.Count(), 2);
  ASSERT_EQ(graph.List(0)->Count(), 1);
  EXPECT_EQ(graph.List(0)->Item(0), 1);
  ASSERT_EQ(graph.List(1)->Count(), 1);
  EXPECT_EQ(graph.List(1)->Item(0), 0);

  std::ostringstream lists, pairs, none;
  // Form 0 writes a line of neighbours for each element, form 1 writes each neighbouring pair
  // once, and the unknown form 5 writes nothing. The text numbers elements from 1, while List and
  // Item count from 0.
  graph.Write(lists, 0);
  graph.Write(pairs, 1);
  graph.Write(none, 5);
  EXPECT_EQ(lists.str(), "2 2\n2 \n1 \n");
  EXPECT_EQ(pairs.str(), "2 1\n1  2\n");
  EXPECT_EQ(none.str(), "");

  // Without a model both builds report failure instead of reaching through the null pointer.
  TGraphElement orphan(nullptr);
  EXPECT_FALSE(orphan.Build());
  EXPECT_FALSE(orphan.BuildNodeTable());
}

TEST_F(GraphModel, NodeFormOfTwoPlates)
{
  TwoPlates();
  // This seventh node belongs to no element. It still counts in the table, but its list is null
  // rather than empty, so callers must test the pointer before using it.
  model.nodes.push_back(std::make_unique<TFemNode>());
  TGraphElement graph(&model);
  ASSERT_TRUE(graph.BuildNodeTable());
  ASSERT_EQ(graph.Count(), 7);
  // Node 1 is on both plates: the other five, descending, once each.
  const NeighbourList* shared = graph.List(1);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(std::vector<int>(shared->Items(), shared->Items() + shared->Count()),
            (std::vector<int>{5, 4, 3, 2, 0}));
  EXPECT_EQ(graph.List(0)->Count(), 3);
  EXPECT_EQ(graph.List(6), nullptr); // on no element
}

TEST_F(GraphModel, GraphsOfMixedElementsAndMissingNodes)
{
  Nodes(4);
  Plate({0, 1, 2, 99}); // a node the model does not have
  model.beams.push_back(std::make_unique<TFemBeam>());
  const int beam[2] = {2, 3};
  model.beams[0]->SetNodes(beam, 2);
  TGraphElement graph(&model);
  ASSERT_TRUE(graph.Build());
  // Beams first in the running index.
  ASSERT_EQ(graph.Count(), 2);
  // The beam has index 0 and the plate index 1. They have only node 2 in common, so one shared
  // node is enough to make two elements neighbours.
  EXPECT_EQ(graph.List(0)->Item(0), 1);
  // The same object is rebuilt in its other form, after which List takes node numbers instead of
  // element numbers. Node 3 is on the beam alone and so has node 2 as its single neighbour.
  ASSERT_TRUE(graph.BuildNodeTable());
  EXPECT_EQ(graph.List(3)->Count(), 1);
}

TEST_F(GraphModel, LinksListedWithTheirNodes)
{
  Nodes(3);
  auto link = std::make_unique<TFemMasterSlave>();
  // The first mask picks the tied freedoms and the second those that keep their sign. DX is in
  // both, giving slave - master = 0 and the coefficient -1; RY is only in the first, giving slave
  // + master = 0 and the coefficient 1.
  link->Set(0, 2, FreedomBit(kDX) | FreedomBit(kRY), FreedomBit(kDX), 0);
  ASSERT_TRUE(link->BuildEquations());
  ASSERT_EQ(link->equations.size(), 2u);
  // Slave DX equals master DX; slave RY equals minus master RY.
  EXPECT_EQ(link->equations[0].terms[0].coefficient, -1.0);
  EXPECT_EQ(link->equations[1].terms[0].coefficient, 1.0);
  int next = 10;
  // One row is taken per equation and the counter is left at the next free row: two equations from
  // 10 use rows 10 and 11 and leave 12.
  link->AssignRows(next);
  EXPECT_EQ(link->firstRow, 10);
  EXPECT_EQ(next, 12);
  model.links.push_back(std::move(link));
  model.links.emplace_back(); // an empty slot

  TGraphLink graph(&model);
  ASSERT_TRUE(graph.Build());
  ASSERT_NE(graph.List(0), nullptr);
  EXPECT_EQ(graph.List(0)->size(), 2u); // once per equation
  EXPECT_EQ(graph.List(1), nullptr);
  // The DX and RY equations both touch node 0, so the link was entered there twice; sorting also
  // drops the repeats. The lists point at links that the model owns, so the model must keep them
  // while the graph is in use.
  graph.SortLists();
  EXPECT_EQ(graph.List(0)->size(), 1u);
  EXPECT_EQ(graph.List(2)->front(), model.links[0].get());

  // A master-slave link in a skew system builds nothing.
  const double points[9] = {0, 0, 0, 1, 1, 0, -1, 1, 0};
  auto system = std::make_unique<TFemCoordSys>();
  system->Define(kRectUCS, points);
  model.coordSystems.push_back(std::move(system));
  TFemMasterSlave turned;
  turned.Set(0, 2, FreedomBit(kDX), -1, 1);
  EXPECT_FALSE(turned.BuildEquations());
}

TEST_F(GraphModel, MeshFileWhereTheCallerAsks)
{
  TestSupport::ScratchFolder folder;
  TwoPlates(0, 0);
  TSubstructureManager manager(&problem);
  ASSERT_TRUE(manager.WriteMeshFile(folder / "two.mesh"));
  // The file numbers nodes from 1, so the second plate, 1-4-5-2 in the model, is written as 2 5 6
  // 3.
  EXPECT_EQ(ReadFile(folder / "two.mesh"), "2 4\n1 2 3 4 \n2 5 6 3 \n");
  // A file that cannot be made, or whose bytes are refused, is told with
  // its path and the system's cause.
  std::string said;
  // Being static, the pointer is reached by the lambda below without a capture, which keeps the
  // lambda convertible to a plain function pointer. It is initialised only once, hence the
  // separate assignment on each run.
  static std::string* heard = nullptr;
  heard = &said;
  SetOutputFunction([](const char* text) { *heard += text; });
  EXPECT_FALSE(manager.WriteMeshFile(folder / "missing/two.mesh"));
  // On Linux this device opens normally but refuses every write for lack of space, so the failure
  // shows only when the bytes are written out, unlike the missing folder above, which already
  // fails on opening.
  EXPECT_FALSE(manager.WriteMeshFile("/dev/full"));
  // The output function must be taken off before the string it appends to goes out of scope.
  SetOutputFunction(nullptr);
  EXPECT_EQ(said, "\r\nERRORE:\r\nScrittura del file \"" + folder / "missing/two.mesh" +
                      "\" fallita: No such file or directory.\r\nERRORE:\r\nScrittura del file \"/dev/full\" "
                      "fallita: No space left on device.");

  // Without a diagnostic folder nothing is written anywhere.
  {
    TestSupport::ScopedEnv off(kDiagnosticDirVariable, nullptr);
    EXPECT_FALSE(manager.WriteDiagnosticMeshFile());
  }
  {
    TestSupport::ScopedEnv on(kDiagnosticDirVariable, folder.Path().c_str());
    EXPECT_TRUE(manager.WriteDiagnosticMeshFile());
    EXPECT_EQ(ReadFile(folder / kMeshFileName), "2 4\n1 2 3 4 \n2 5 6 3 \n");
  }

  // A triangle among quadrilaterals: an empty file and false.
  Plate({3, 2, 5});
  // The file exists even after a refusal, so callers must go by the returned value and not by the
  // file's presence.
  EXPECT_FALSE(manager.WriteMeshFile(folder / "mixed.mesh"));
  EXPECT_EQ(ReadFile(folder / "mixed.mesh"), "");
}

TEST_F(GraphModel, OnePropertyOneSubdomain)
{
  TwoPlates(0, 0);
  Properties({0});
  ActivateFreedoms(FreedomBit(kDZ));
  TSubstructureManager manager(&problem);
  ASSERT_TRUE(manager.Partition());
  ASSERT_EQ(manager.SubdomainCount(), 1);
  // Nodes 1 and 2 are shared by two plates, but both plates have the same property and fall into
  // one sub-domain, so neither is an interface node. Six nodes with DZ alone give the six free
  // equations below.
  EXPECT_TRUE(manager.InterfaceNodes().empty());
  const TSubdomain& domain = manager.Subdomain(0);
  EXPECT_EQ(domain.plates, (std::vector<int>{0, 1}));
  EXPECT_EQ(domain.interfaceFreeCount, 0);
  EXPECT_EQ(domain.freeCount, 6);
  EXPECT_EQ(domain.nodeOrder, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(GraphModel, TwoSubdomainsAndTheirInterface)
{
  TwoPlates(0, 1);
  Properties({7, 3}); // ids taken in ascending order
  ActivateFreedoms(FreedomBit(kDX) | FreedomBit(kDY) | FreedomBit(kDZ));
  TSubstructureManager manager(&problem);
  ASSERT_TRUE(manager.Partition());
  ASSERT_EQ(manager.SubdomainCount(), 2);
  // Id 3 comes first and makes sub-domain 0, id 7 makes sub-domain 1. Plate 0 refers to position
  // 0, which holds id 7, and so lands in sub-domain 1; plate 1 lands in 0.
  EXPECT_EQ(manager.PlateSubdomains(), (std::vector<int>{1, 0}));
  EXPECT_EQ(manager.InterfaceNodes(), (std::vector<int>{1, 2}));
  // The interface numbered first, node after node.
  EXPECT_EQ(manager.InterfaceEquations(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  // Each start is the offset of an interface node in the equation list: three freedoms per node
  // put node 1 at 0 and node 2 at 3.
  EXPECT_EQ(manager.InterfaceStarts(), (std::vector<int>{0, 3}));
  const TSubdomain& second = manager.Subdomain(1);
  EXPECT_EQ(second.plates, (std::vector<int>{0}));
  // Interface nodes lead the order, followed by the sub-domain's own nodes. Their equations
  // therefore come first as well: 2 x 3 = 6 of the 4 x 3 = 12 free ones.
  EXPECT_EQ(second.nodeOrder, (std::vector<int>{1, 2, 0, 3}));
  EXPECT_EQ(second.interfaceFreeCount, 6);
  EXPECT_EQ(second.freeCount, 12);
  EXPECT_EQ(manager.Subdomain(0).nodeOrder, (std::vector<int>{1, 2, 4, 5}));
}

TEST_F(GraphModel, SubdomainsSharingOneNode)
{
  Nodes(7);
  Plate({0, 1, 2, 3}, 0);
  Plate({2, 4, 5, 6}, 1);
  Properties({0, 1});
  ActivateFreedoms(FreedomBit(kDZ));
  TSubstructureManager manager(&problem);
  ASSERT_TRUE(manager.Partition());
  // The plates touch only at corner node 2. One common node without a common edge already makes an
  // interface, and with DZ alone it carries a single equation.
  EXPECT_EQ(manager.InterfaceNodes(), (std::vector<int>{2}));
  EXPECT_EQ(manager.Subdomain(0).interface, (std::set<int>{2}));
  EXPECT_EQ(manager.Subdomain(1).interface, (std::set<int>{2}));
  EXPECT_EQ(manager.Subdomain(0).interfaceFreeCount, 1);
}

TEST_F(GraphModel, RestraintsNumberedAfterTheFreeEquations)
{
  TwoPlates(0, 0);
  Properties({0});
  ActivateFreedoms(FreedomBit(kDX) | FreedomBit(kDZ));
  // Node 0 restrained in DX in the active freedom case, node 5 in another.
  AttributeTable& freedoms =
      *model.attributeTables[kNodeEntity][AttributeClassOfRow(kNodeFreedomRow)->tableIndex];
  // Each pair is a node and its freedom case. Only case 0 is active, so the entry for node 5 must
  // leave its DX free.
  for (auto [node, kase] : {std::pair{0, 0}, {5, 1}}) {
    auto restraint = std::make_unique<TFemNodeFreedom>();
    restraint->entityIndex = node;
    restraint->freedomCase = kase;
    restraint->restrainedMask = FreedomBit(kDX);
    freedoms.Add(std::move(restraint));
  }
  // The single load case gives the load matrix its one column.
  model.loadCases.push_back(std::make_unique<TFemLoadCase>("LC1", 0));
  TSubstructureManager manager(&problem);
  ASSERT_TRUE(manager.Partition());
  const TSubdomain& domain = manager.Subdomain(0);
  // Six nodes with two freedoms make 12, less the one restraint in the active case. Had the
  // restraint of node 5 counted too, this would be 10.
  EXPECT_EQ(domain.freeCount, 11);
  // Constrained freedoms are counted downwards, so -1 means one of them.
  EXPECT_EQ(domain.constrainedCount, -1);
  // The constrained DX of node 0 lives in row 11 of the node forces.
  EXPECT_EQ(model.nodes[0]->dof->EquationNumbers(), (std::vector<int>{-11, 0}));
  EXPECT_EQ(domain.loads.Rows(), 11);
  EXPECT_EQ(domain.loads.Cols(), 1);
  // The node forces have a row for each free equation and one more for the constrained freedom, 11
  // + 1, while the loads above cover the free equations only.
  EXPECT_EQ(domain.nodeForces.Rows(), 12);
}

TEST_F(GraphModel, PatternsOfASubdomain)
{
  Nodes(4);
  Plate({0, 1, 2, 3}, 0);
  Properties({0});
  ActivateFreedoms(FreedomBit(kDZ));
  TSubstructureManager manager(&problem);
  int patterns = 0;
  manager.SetMatrixFactory(
      [&](const SparsePattern& pattern) {
        // The factory is called once per sub-domain, with the finished pattern from which it sizes
        // the matrix.
        ++patterns;
        return std::make_unique<MapMatrix>(pattern.Order(), pattern.symmetric);
      },
      true);
  ASSERT_TRUE(manager.Partition());
  EXPECT_EQ(patterns, 1);
  // Four equations each meeting the other three: the diagonal and one
  // triangle, column by column.
  const SparsePattern& lower = manager.Subdomain(0).pattern;
  EXPECT_EQ(lower.Order(), 4);
  // The segments shrink by one from column to column, 4, 3, 2 and 1 entries, and each start is the
  // sum of the lengths before it; the last start is the total, 10.
  EXPECT_EQ(lower.Starts(), (std::vector<int>{0, 4, 7, 9, 10}));
  ASSERT_EQ(lower.Entries().size(), 10u);
  EXPECT_EQ(lower.Entries()[0].other, 0);
  EXPECT_EQ(lower.Entries()[3].other, 1); // node 0's neighbours descending: 3, 2, 1
  EXPECT_EQ(lower.Entries()[3].equation, 0);
  EXPECT_TRUE(manager.Subdomain(0).matrix);

  // The element graph is held by the problem, which both managers share. Dropping it makes the
  // second manager start without the one left by the first.
  problem.elementGraph.reset();
  TSubstructureManager full(&problem);
  // Without a factory the pattern is still formed but no matrix is made. The false asks for both
  // triangles, so all 4 x 4 = 16 places are stored.
  full.SetMatrixFactory(nullptr, false);
  ASSERT_TRUE(full.Partition());
  EXPECT_EQ(full.Subdomain(0).pattern.Entries().size(), 16u);
  EXPECT_EQ(full.Subdomain(0).pattern.Starts(), (std::vector<int>{0, 4, 8, 12, 16}));
  EXPECT_FALSE(full.Subdomain(0).matrix);
  EXPECT_FALSE(full.FormSystem()); // no matrix to assemble into
}

// A master-slave link on DZ of nodes 0 and 2 and a prescribed DZ of node 1
// take rows 3 and 4: their entries lie in the segments of the freedoms they
// tie, below the diagonal, each once although the attribute offers its own;
// an unsymmetric matrix stores them in the rows' segments too.
TEST_F(GraphModel, MultiplierRowsInThePattern)
{
  Nodes(3);
  ActivateFreedoms(FreedomBit(kDZ));
  int free = 0, constrained = 0;
  for (auto& node : model.nodes) {
    // The numbering is done by hand here. Storage for the equation numbers comes first, and the
    // counters run on from node to node, so the three DZ freedoms become equations 0, 1 and 2.
    node->dof->AllocateEquations(nullptr);
    node->dof->NumberEquations(nullptr, free, constrained);
  }
  auto link = std::make_unique<TFemMasterSlave>();
  // A mask of -1 has every bit set, so DZ keeps its sign between the two nodes.
  link->Set(0, 2, FreedomBit(kDZ), -1, 0);
  ASSERT_TRUE(link->BuildEquations());
  // Multiplier rows follow the free equations: the link takes row 3, and the prescribed value
  // below takes row 4 from the same counter.
  int next = free;
  link->AssignRows(next);
  model.links.push_back(std::move(link));
  TGraphLink graph(&model);
  ASSERT_TRUE(graph.Build());
  auto prescribed = std::make_unique<TFemNodeFreedom>();
  prescribed->entityIndex = 1;
  prescribed->freedomCase = 0;
  const double value = 0.5;
  prescribed->SetEnforced(FreedomBit(kDZ), &value, 1);
  ASSERT_TRUE(prescribed->BuildConstraints(next, &graph));
  // Moving the owning pointer leaves the attribute at its address, so handing it over after its
  // constraint was built does not disturb references to it.
  model.attributeTables[kNodeEntity][AttributeClassOfRow(kNodeFreedomRow)->tableIndex]->Add(
      std::move(prescribed));
  graph.SortLists();
  ASSERT_EQ(next, 5);
  TGraphElement adjacency(&model);
  // The model has no elements, so the nodes have no neighbours and every off-diagonal entry below
  // comes from a constraint.
  ASSERT_TRUE(adjacency.BuildNodeTable());
  const std::vector<int> order = {0, 1, 2};
  using Pairs = std::vector<std::pair<int, int>>; // (segment, other)
  auto entries = [](const SparsePattern& pattern) {
    Pairs pairs;
    for (const SparsePattern::Entry& e : pattern.Entries())
      pairs.emplace_back(e.equation, e.other);
    return pairs;
  };

  SparsePattern lower;
  // Five is the order with both multiplier rows and three the number of free equations; the flag
  // before the result asks for one triangle.
  FormNodePattern(model, adjacency, &graph, order, nullptr, 5, 3, true, lower);
  EXPECT_EQ(lower.Starts(), (std::vector<int>{0, 2, 4, 6, 7, 8}));
  EXPECT_EQ(entries(lower), (Pairs{{0, 0}, {0, 3}, {1, 1}, {1, 4}, {2, 2}, {2, 3}, {3, 3}, {4, 4}}));

  SparsePattern full;
  FormNodePattern(model, adjacency, &graph, order, nullptr, 5, 3, false, full);
  // Rows 3 and 4 now repeat their ties, so their segments grow from one entry to three and two.
  // Within a segment the entries are not in ascending order: row 3 holds 2, 0 and then its
  // diagonal.
  EXPECT_EQ(full.Starts(), (std::vector<int>{0, 2, 4, 6, 9, 11}));
  EXPECT_EQ(entries(full),
            (Pairs{{0, 0}, {0, 3}, {1, 1}, {1, 4}, {2, 2}, {2, 3}, {3, 2}, {3, 0}, {3, 3}, {4, 1}, {4, 4}}));
}

// The stop function takes no arguments, so the test passes its request through this global.
bool g_stop = false;
bool StopWhenAsked()
{
  return g_stop;
}

TEST_F(GraphModel, SubdomainLoadsAssembled)
{
  Nodes(6);
  for (int i = 0; i < 6; ++i) {
    // The nodes are moved onto a grid of three by two, node 4 for instance to (1, 1), so that both
    // plates are unit squares with an area to integrate.
    model.nodes[i]->x = i % 3;
    model.nodes[i]->y = i / 3;
  }
  Plate({0, 1, 4, 3}, 0);
  Plate({1, 2, 5, 4}, 1);
  Properties({0, 1});
  model.loadCases.push_back(std::make_unique<TFemLoadCase>("LC1", 0));
  ActivateFreedoms(0x3F);
  for (auto& plate : model.plates)
    ASSERT_TRUE(plate->PrepareIntegrator(&problem, nullptr));
  auto pressure = std::make_unique<TFemPlateFaceForce>();
  pressure->entityIndex = 1;
  pressure->loadCase = 0;
  pressure->type = TFemPlateFaceForce::kPressure;
  pressure->values[0] = -4.0;
  model.attributeTables[kPlateEntity][3]->Add(std::move(pressure));

  TSubstructureManager manager(&problem);
  manager.SetMatrixFactory(
      [](const SparsePattern& pattern) { return std::make_unique<MapMatrix>(pattern.Order(), true); }, true);
  ASSERT_TRUE(manager.Partition());
  ASSERT_TRUE(manager.FormSystem());
  // The pressure on the second plate reaches only the second sub-domain,
  // a quarter of it at each corner.
  const TSubdomain& loaded = manager.Subdomain(1);
  double total = 0.0;
  for (int node : {1, 2, 4, 5})
    total += loaded.loads(model.nodes[node]->GetEquation(kDZ, 0, nullptr), 0);
  EXPECT_NEAR(total, -4.0, 1e-12);
  // Nodes 1 and 4 belong to both sub-domains, yet their load stays with the sub-domain of the
  // loaded plate; it is not repeated here, which would count it twice.
  EXPECT_EQ(TarqTest::MaxAbs(manager.Subdomain(0).loads), 0.0);

  // A stop request ends the assembly with failure.
  g_stop = true;
  SetStopFunction(StopWhenAsked);
  EXPECT_FALSE(manager.FormSystem());
  // The stop function and its flag are global and would end assemblies in later tests if they were
  // left set.
  SetStopFunction(nullptr);
  g_stop = false;

  manager.Release();
  EXPECT_TRUE(manager.InterfaceNodes().empty());
}

} // namespace
