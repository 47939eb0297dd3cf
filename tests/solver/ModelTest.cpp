// The model container, its cases, attribute tables and process-wide
// references.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "solver/core/FemCases.h"
#include "solver/core/FemModel.h"
#include "solver/core/FemProblem.h"
#include "solver/elements/Attribute.h"
#include "solver/elements/AttributeClasses.h"
#include "solver/elements/AttributeTable.h"
#include "solver/elements/CoordSys.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/Property.h"
#include "solver/elements/ValueTable.h"

using namespace Tarq;

namespace {

// Adds one to the caller's counter when destroyed, so the counter must outlive every problem that
// points to it.
class CountedProblem : public TFemProblem {
public:
  explicit CountedProblem(int* deleted) : m_deleted(deleted) {}
  ~CountedProblem() override { ++*m_deleted; }
  int GetAnalysisCode() const override { return kStaticAnalysis; }

private:
  int* m_deleted;
};

// The caller gets sole ownership and can move the attribute straight into a table, where the
// entity index is the key for sorting and lookup.
std::unique_ptr<TFemAttribute> AttributeOf(int entity)
{
  auto a = std::make_unique<TFemAttribute>();
  a->entityIndex = entity;
  return a;
}

// An attribute of one load case, found only for that case.
class CaseAttribute : public TFemAttribute {
public:
  // The entity index is a member of the base class, so it is assigned in the body; an initializer
  // list can name only the class's own members and its bases.
  CaseAttribute(int entity, int loadCase) : m_case(loadCase) { entityIndex = entity; }
  // Ignores the first argument: the table has already found the entity, and only the load case is
  // left to decide.
  bool Matches(int, int loadCase) const override { return loadCase == m_case; }

private:
  int m_case;
};

TEST(FemModel, InitialisedModelHasItsDefaults)
{
  TFemModel model;
  ASSERT_TRUE(model.Initialize(true));
  ASSERT_EQ(model.coordSystems.size(), 1u);
  EXPECT_EQ(model.coordSystems[0]->name, "Global XYZ");
  EXPECT_EQ(model.coordSystems[0]->id, 0);
  ASSERT_EQ(model.freedomCases.size(), 1u);
  EXPECT_EQ(model.freedomCases[0]->name, "Freedom Case 1");
  EXPECT_EQ(model.freedomCases[0]->id, 0);
  EXPECT_EQ(model.activeCoordSys, 0);
  EXPECT_EQ(model.activeFreedomCase, 0);
  EXPECT_TRUE(model.loadCases.empty());
  EXPECT_TRUE(model.valueTables.empty());
  for (int unit : model.units)
    EXPECT_EQ(unit, 0);
  // One table per registered class: nodes 7 (the generic one first),
  // beams 6, plates 11, bricks 2.
  EXPECT_EQ(model.attributeTables[kNodeEntity].size(), 7u);
  EXPECT_EQ(model.attributeTables[kBeamEntity].size(), 6u);
  EXPECT_EQ(model.attributeTables[kPlateEntity].size(), 11u);
  EXPECT_EQ(model.attributeTables[kBrickEntity].size(), 2u);
  // Initialize makes the model the target of all three process-wide references, which code without
  // a model pointer relies on.
  EXPECT_EQ(CurrentModel(), &model);
  EXPECT_EQ(BoundModel(), &model);
  EXPECT_EQ(AttributeTableModel(), &model);
  // Initializing again rebuilds instead of adding: still 7 node tables and one coordinate system,
  // not 14 and two.
  ASSERT_TRUE(model.Initialize(true));
  EXPECT_EQ(model.attributeTables[kNodeEntity].size(), 7u);
  EXPECT_EQ(model.coordSystems.size(), 1u);
}

TEST(FemModel, ElementsByTypeAndRunningIndex)
{
  TFemModel model;
  model.Initialize(true);
  for (int i = 0; i < 2; ++i)
    model.beams.push_back(std::make_unique<TFemBeam>());
  for (int i = 0; i < 3; ++i)
    model.plates.push_back(std::make_unique<TFemPlate>());
  // Type -1 counts across the families, here 2 beams and 3 plates. An unknown type answers -1 and
  // not 0, so a caller must check before using the count as a size.
  EXPECT_EQ(model.GetElementCount(-1), 5);
  EXPECT_EQ(model.GetElementCount(kPlateFamily), 3);
  EXPECT_EQ(model.GetElementCount(4), -1);
  // The running index goes through the beams first: 4 less the 2 beams is plate 2, while 1 is
  // still a beam. Index 5 is one past the end and gives null.
  EXPECT_EQ(model.GetElement(-1, 4), model.plates[2].get());
  EXPECT_EQ(model.GetElement(-1, 1), model.beams[1].get());
  EXPECT_EQ(model.GetElement(-1, 5), nullptr);
  EXPECT_EQ(model.GetElement(0, 0), nullptr);
  EXPECT_EQ(model.GetElement(kPlateFamily, 3), nullptr);
  EXPECT_EQ(model.GetElement(kBeamFamily, 0)->GetElementFamily(), kBeamFamily);

  EXPECT_EQ(&model.GetAttributeTables(0), &model.attributeTables[kNodeEntity]);
  // Numbers outside the element families fall back to the node tables, so the returned reference
  // is valid even for 7 or -1.
  EXPECT_EQ(&model.GetAttributeTables(7), &model.attributeTables[kNodeEntity]);
  EXPECT_EQ(&model.GetAttributeTables(-1), &model.attributeTables[kNodeEntity]);
  EXPECT_EQ(&model.GetAttributeTables(2), &model.attributeTables[kPlateEntity]);
  // The result is a reference that can be written through. Index 9 is out of range and lands in
  // entry 5, while 1 reaches its own entry.
  model.GetInfoString(9) = "note";
  EXPECT_EQ(model.info[5], "note");
  model.GetInfoString(1) = "Platea";
  EXPECT_EQ(model.info[1], "Platea");

  // Elements reach their properties through the bound model.
  model.plateProperties.push_back(std::make_unique<TPlateElasticProperty>());
  // The property index is a position in the model's list. With one property stored, 0 finds it and
  // 1 gives null instead of reading past the end.
  model.plates[0]->propertyIndex = 0;
  EXPECT_EQ(model.plates[0]->GetProperty(), model.plateProperties[0].get());
  model.plates[1]->propertyIndex = 1;
  EXPECT_EQ(model.plates[1]->GetProperty(), nullptr);
  const int nodes[4] = {0, 1, 2, 3};
  // A plate refuses a single node and reports it by returning false; with four nodes the count
  // follows the number given.
  EXPECT_FALSE(model.plates[0]->SetNodes(nodes, 1));
  EXPECT_TRUE(model.plates[0]->SetNodes(nodes, 4));
  EXPECT_EQ(model.plates[0]->GetNodeCount(), 4);
}

TEST(FemModel, ClearingWithAndWithoutTheCases)
{
  TFemModel model;
  model.Initialize(true);
  model.loadCases.push_back(std::make_unique<TFemLoadCase>("LC1", 0));
  model.valueTables.push_back(std::make_unique<ValueTable>());
  model.nodes.push_back(std::make_unique<TFemNode>(1, 2, 3));
  model.beamProperties.push_back(std::make_unique<TBeamElasticProperty>());
  model.attributeTables[kNodeEntity][1]->Add(AttributeOf(0));

  // Passing false removes nodes, properties and attributes but keeps coordinate systems, cases and
  // value tables. Attribute tables are emptied, not removed, so their positions stay valid.
  model.Clear(false);
  EXPECT_TRUE(model.nodes.empty());
  EXPECT_TRUE(model.beamProperties.empty());
  EXPECT_EQ(model.attributeTables[kNodeEntity][1]->Count(), 0);
  EXPECT_EQ(model.attributeTables[kNodeEntity].size(), 7u);
  EXPECT_EQ(model.coordSystems.size(), 1u);
  EXPECT_EQ(model.loadCases.size(), 1u);
  EXPECT_EQ(model.freedomCases.size(), 1u);
  EXPECT_EQ(model.valueTables.size(), 1u);

  // Passing true also removes the coordinate systems and the cases, and no defaults are put back.
  // The attribute tables remain even now.
  model.Clear(true);
  EXPECT_TRUE(model.coordSystems.empty());
  EXPECT_TRUE(model.loadCases.empty());
  EXPECT_TRUE(model.freedomCases.empty());
  EXPECT_TRUE(model.valueTables.empty());
  EXPECT_EQ(model.attributeTables[kPlateEntity].size(), 11u);
}

TEST(FemModel, NodeNearAPoint)
{
  // The search needs only the node list, so the model is not initialized here.
  TFemModel model;
  model.nodes.push_back(std::make_unique<TFemNode>(0, 0, 0));
  model.nodes.push_back(std::make_unique<TFemNode>(1, 0, 0));
  // Lies 1e-9 from the node before it, so both are within the 1e-6 radius around p and the lookup
  // has to choose one.
  model.nodes.push_back(std::make_unique<TFemNode>(1, 1e-9, 0));
  const double p[3] = {1, 0, 0};
  EXPECT_EQ(model.FindNodeNear(p, 1e-6), model.nodes[1].get());
  const double q[3] = {0.5, 0, 0};
  // Exactly at the radius is not near.
  EXPECT_EQ(model.FindNodeNear(q, 0.5), nullptr);
  // Nodes 0 and 1 are both 0.5 away from q, and the earlier one is returned.
  EXPECT_EQ(model.FindNodeNear(q, 0.5000001), model.nodes[0].get());
  EXPECT_EQ(TFemModel().FindNodeNear(p, 10), nullptr);
}

TEST(FemModel, ProblemsAttachedAndDropped)
{
  // Declared before the model so that it is destroyed after it: the model still holds a problem at
  // the end of the test, and that problem's destructor writes here.
  int deleted = 0;
  TFemModel model;
  model.SetProblem(std::make_unique<CountedProblem>(&deleted), true);
  EXPECT_EQ(model.GetProblem()->Model(), &model);
  // With true the model deletes the problem it replaces, which brings the counter to 1.
  model.SetProblem(std::make_unique<CountedProblem>(&deleted), true);
  EXPECT_EQ(deleted, 1);
  // With false the old problem is handed back alive and the caller owns it. The counter stays at 1
  // until the reset below makes it 2.
  std::unique_ptr<TFemProblem> dropped = model.SetProblem(std::make_unique<CountedProblem>(&deleted), false);
  EXPECT_EQ(deleted, 1);
  ASSERT_NE(dropped, nullptr);
  dropped.reset();
  EXPECT_EQ(deleted, 2);
  {
    // A model owns its problem, so leaving this block deletes it and the counter reaches 3.
    TFemModel other;
    other.SetProblem(std::make_unique<CountedProblem>(&deleted), true);
  }
  EXPECT_EQ(deleted, 3);
}

TEST(FemModel, ReferencesFollowConstructionAndInitialisation)
{
  auto first = std::make_unique<TFemModel>();
  first->Initialize(true);
  auto second = std::make_unique<TFemModel>();
  // Construction alone makes a model current. Binding waits for Initialize, so the first model
  // stays bound until the second is initialized, and false is enough for that.
  EXPECT_EQ(CurrentModel(), second.get());
  EXPECT_EQ(BoundModel(), first.get());
  second->Initialize(false);
  EXPECT_EQ(BoundModel(), second.get());
  // Any model's destruction clears the current model; only the bound
  // model's own destruction unbinds it.
  first.reset();
  EXPECT_EQ(CurrentModel(), nullptr);
  EXPECT_EQ(BoundModel(), second.get());
  second.reset();
  EXPECT_EQ(BoundModel(), nullptr);
  EXPECT_EQ(AttributeTableModel(), nullptr);
}

TEST(FemCases, LoadCaseDataAndDefaults)
{
  TFemLoadCase lc("LC1", -1);
  double values[5];
  // The five values are the three acceleration components, the reference temperature and the table
  // index, the last carried as a double. Its default of -1 comes out as -1.0.
  lc.GetData(values);
  EXPECT_EQ(values[0], 0.0);
  EXPECT_EQ(values[4], -1.0);
  const double in[5] = {0, 0, -9.81, 20, 2.9};
  lc.SetData(in);
  EXPECT_EQ(lc.acceleration[2], -9.81);
  EXPECT_EQ(lc.referenceTemperature, 20.0);
  // The table index is cut to a whole number, not rounded: 2.9 becomes 2.
  EXPECT_EQ(lc.tableIndex, 2);
  const TFemLoadCase copy(lc);
  EXPECT_EQ(copy.name, "LC1");
  EXPECT_EQ(copy.acceleration[2], -9.81);
  EXPECT_EQ(TFemLoadCase().index, -1);
  EXPECT_EQ(TFemLoadCase().tableIndex, -1);
  const TFemFreedomCase fc("FC1", 3);
  EXPECT_EQ(fc.id, 3);
  EXPECT_EQ(fc.defaultFreedoms, 0);
}

TEST(AttributeTables, SortedLookupAndCursor)
{
  AttributeTable table;
  // An arbitrary start value that shows whether the lookup writes to it. An empty table leaves it
  // alone, while a failed search in a filled table sets it to -1, so callers should test the
  // returned pointer.
  int position = 42;
  EXPECT_EQ(table.FindFirst(0, position), nullptr);
  EXPECT_EQ(position, 42);

  table.Add(AttributeOf(3));
  table.Add(std::make_unique<CaseAttribute>(5, 0));
  EXPECT_FALSE(table.NeedsSorting());
  table.Add(std::make_unique<CaseAttribute>(5, 1));
  // Entity 1 arrives after 5 and breaks the ascending order. Add only marks the table; the sorting
  // waits for the next lookup.
  table.Add(AttributeOf(1));
  EXPECT_TRUE(table.NeedsSorting());

  // The lookup sorts first, giving entities 1, 3, 5, 5, so the first attribute of entity 5 is at
  // position 2. Positions noted before a sort may no longer hold.
  TFemAttribute* found = table.FindFirst(5, position);
  EXPECT_FALSE(table.NeedsSorting());
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(position, 2);
  EXPECT_EQ(table.At(0)->entityIndex, 1);
  // Attributes of one entity keep their order; Matches picks the case.
  EXPECT_TRUE(table.At(3)->Matches(0, 1));
  // Entity 4 falls in a gap between stored ones and 9 lies beyond the last; both give null.
  EXPECT_EQ(table.FindFirst(4, position), nullptr);
  EXPECT_EQ(position, -1);
  EXPECT_EQ(table.FindFirst(9, position), nullptr);

  // The cursor only moves over the element asked for.
  table.cursor = 0;
  // The cursor stands on entity 1, so asking for 3 gives null and does not move it. Elements must
  // therefore be asked for in ascending order, each until it gives null: 1, then 3, then 5 twice.
  EXPECT_EQ(table.NextFor(3), nullptr);
  EXPECT_EQ(table.NextFor(1), table.At(0));
  EXPECT_EQ(table.NextFor(1), nullptr);
  EXPECT_EQ(table.NextFor(3), table.At(1));
  EXPECT_EQ(table.NextFor(5), table.At(2));
  EXPECT_EQ(table.NextFor(5), table.At(3));
  EXPECT_EQ(table.NextFor(5), nullptr);
  table.cursor = -1;
  // A cursor of -1 turns the walk off, so even entity 1, which is in the table, is not found.
  EXPECT_EQ(table.NextFor(1), nullptr);
}

TEST(AttributeTables, IteratorsAndCursorReset)
{
  TFemModel model;
  model.Initialize(true);
  AttributeTableIterator it;
  // The element supports, node types first and bricks last.
  it.Init(kElementSupport, -1);
  // Borrowed pointers: the tables belong to the model, and comparing addresses checks both which
  // tables are visited and in what order.
  std::vector<AttributeTable*> supports;
  for (AttributeTable* t = it.First(); t != nullptr; t = it.Next())
    supports.push_back(t);
  const std::vector<AttributeTable*> expected{
      model.attributeTables[kBeamEntity][0].get(), model.attributeTables[kBeamEntity][1].get(),
      model.attributeTables[kPlateEntity][0].get(), model.attributeTables[kPlateEntity][1].get(),
      model.attributeTables[kBrickEntity][0].get()};
  EXPECT_EQ(supports, expected);
  // Asking again after the end is harmless and still gives null.
  EXPECT_EQ(it.Next(), nullptr);

  // The second argument limits the walk to one entity type, where -1 above let all of them
  // through.
  it.Init(kStiffnessPass, kNodeEntity);
  int count = 0;
  for (AttributeTable* t = it.First(); t != nullptr; t = it.Next())
    ++count;
  EXPECT_EQ(count, 4); // generic, freedom, stiffness, temperature

  // A filter beyond the entity types walks nothing.
  for (int filter : {4, 9}) {
    it.Init(kStiffnessPass, filter);
    EXPECT_EQ(it.First(), nullptr) << filter;
    EXPECT_EQ(it.Next(), nullptr) << filter;
  }

  model.attributeTables[kPlateEntity][3]->Add(AttributeOf(0));
  // With -1 the reset covers node and plate tables alike. A table with attributes gets cursor 0;
  // an empty one gets -1, so NextFor on it gives null at once.
  ResetAttributeCursors(-1);
  EXPECT_EQ(model.attributeTables[kPlateEntity][3]->cursor, 0);
  EXPECT_EQ(model.attributeTables[kPlateEntity][2]->cursor, -1);
  EXPECT_EQ(model.attributeTables[kNodeEntity][0]->cursor, -1);
}

TEST(AttributeTables, RegistrationRowsAndTableIndices)
{
  struct Case {
    int row, entity, flags, table;
  };
  const Case cases[] = {
      {kGenericNodeRow, kNodeEntity, 72, 0},       {kBeamSupportRow, kBeamEntity, 4, 0},
      {kBeamPreTensionRow, kBeamEntity, 64, 5},    {kBrickFaceForceRow, kBrickEntity, 64, 1},
      {kNodeFreedomRow, kNodeEntity, 75, 1},       {kNodeTempRow, kNodeEntity, 75, 6},
      {kNodeDampingRow, kNodeEntity, 16, 4},       {kPlateSupportRow, kPlateEntity, 4, 0},
      {kPlateHeatSourceRow, kPlateEntity, 64, 10},
  };
  // The table index is the class's position among its own entity's tables, counted from 0: the
  // plate heat source has 10, the last of 11. A new class placed in between would shift the later
  // ones.
  for (const Case& c : cases) {
    const AttributeClassInfo* info = AttributeClassOfRow(c.row);
    ASSERT_NE(info, nullptr) << c.row;
    EXPECT_EQ(info->entityType, c.entity) << c.row;
    EXPECT_EQ(info->kindFlags, c.flags) << c.row;
    EXPECT_EQ(info->tableIndex, c.table) << c.row;
  }
  EXPECT_EQ(AttributeClassesOf(kPlateEntity).size(), 11u);
  // An entity number past the bricks gives an empty list, so callers can loop over the result
  // without checking first.
  EXPECT_TRUE(AttributeClassesOf(4).empty());
}

} // namespace
