// The geometric attribute classes, the model's lists and kind maps, and the
// walk that generation takes over the case attributes.
#include <gtest/gtest.h>

#include <vector>

#include "solver/elements/AttributeTable.h"
#include "solver/mesher/GeoAttributeTables.h"
#include "solver/mesher/GeoModel.h"

namespace Tarq {
namespace {

TEST(GeoAttributeClasses, RegisteredPerTypeWithTheirFlags)
{
  // Vertex: freedom, force, temperature; boundary: freedom; region edge:
  // force, heat flux, convection, radiation. Only restraints lack bit 0.
  const std::vector<int> flags[kGeoEntityTypes] = {{0, 1, 1}, {0}, {1, 1, 1, 1}};
  for (int type = 0; type < kGeoEntityTypes; ++type) {
    const auto& classes = GeoAttributeClassesOf(type);
    ASSERT_EQ(classes.size(), flags[type].size()) << "type " << type;
    for (size_t kind = 0; kind < classes.size(); ++kind) {
      EXPECT_EQ(classes[kind]->tableIndex, static_cast<int>(kind));
      EXPECT_EQ(classes[kind]->entityType, type);
      EXPECT_EQ(classes[kind]->kindFlags, flags[type][kind]) << type << "/" << kind;
      EXPECT_NE(classes[kind]->geoFactory, nullptr);
    }
  }
  EXPECT_TRUE(GeoAttributeClassesOf(3).empty());
  EXPECT_TRUE(GeoAttributeClassesOf(-1).empty());
}

TEST(GeoAttributeTables, KindMapsGiveTheListOrNoTable)
{
  TGeoModel model;
  model.Reset();
  struct Case {
    int type, kind, position;
  };
  const Case cases[] = {
      {0, 0, 0}, {0, 2, 2}, {1, 0, 0}, {2, 0, 0}, {2, 3, 3},
      {0, 3, kNoGeoAttributeTable}, {1, 1, kNoGeoAttributeTable}, {2, 4, kNoGeoAttributeTable},
      {3, 0, kNoGeoAttributeTable}, {-1, 0, kNoGeoAttributeTable}, {0, -1, kNoGeoAttributeTable},
      {2, -7, kNoGeoAttributeTable}, {1, -2, kNoGeoAttributeTable},
  };
  for (const Case& c : cases)
    EXPECT_EQ(model.GetAttributeTableIndex(c.type, c.kind), c.position) << c.type << "/" << c.kind;
  // The radiation list is the region table's fourth.
  EXPECT_EQ(model.FindAttributeList(2, 3), model.GetAttributeTable(2)[3].get());
  EXPECT_EQ(model.FindAttributeList(2, 4), nullptr);
  // Any type but boundary and region reads the vertex table.
  EXPECT_EQ(&model.GetAttributeTable(7), &model.GetAttributeTable(0));
}

TEST(GeoAttributeTables, BindingTwiceKeepsTheLists)
{
  TGeoModel model;
  model.BindAttributeTables();
  const GeoAttributeTable* radiation = model.GetAttributeTable(2)[3].get();
  model.BindAttributeTables();
  EXPECT_EQ(model.GetAttributeTable(0).size(), 3u);
  EXPECT_EQ(model.GetAttributeTable(1).size(), 1u);
  EXPECT_EQ(model.GetAttributeTable(2).size(), 4u);
  EXPECT_EQ(model.GetAttributeTable(2)[3].get(), radiation);

  // Cleared, the next binding makes fresh, empty lists.
  model.GetAttributeTable(2)[3]->Add(TGeoAttributeEntry{});
  model.ClearAttributes();
  EXPECT_TRUE(model.GetAttributeTable(2).empty());
  model.Reset();
  ASSERT_EQ(model.GetAttributeTable(2).size(), 4u);
  EXPECT_EQ(model.GetAttributeTable(2)[3]->Count(), 0);
}

TEST(GeoAttributeTables, AssigningAModelKeepsItsAttributes)
{
  // A file's model is read into a copy and assigned over the current one;
  // the attributes given through the exports stay.
  TGeoModel model;
  model.Reset();
  TGeoAttributeEntry force;
  force.kind = 1;
  force.index = 4;
  model.FindAttributeList(0, 1)->Add(force);
  TGeoModel read;
  read.vertices.resize(5);
  const TGeoModel copy(model);
  EXPECT_TRUE(copy.GetAttributeTable(0).empty());
  model = read;
  EXPECT_EQ(model.vertices.size(), 5u);
  ASSERT_NE(model.FindAttributeList(0, 1), nullptr);
  ASSERT_EQ(model.FindAttributeList(0, 1)->Count(), 1);
  EXPECT_EQ(model.FindAttributeList(0, 1)->items[0].index, 4);
}

std::vector<const GeoAttributeTable*> Walk(int mask, int type)
{
  std::vector<const GeoAttributeTable*> visited;
  AttributeTableIterator it;
  it.Init(mask, type);
  for (GeoAttributeTable* table = it.FirstGeometric(); table != nullptr; table = it.NextGeometric())
    visited.push_back(table);
  EXPECT_EQ(it.NextGeometric(), nullptr);
  return visited;
}

TEST(GeoAttributeTables, CaseWalkSkipsTheFreedoms)
{
  TGeoModel other;
  other.Reset();
  TGeoModel model;
  model.Reset(); // the current model now
  const auto list = [&](int type, int kind) -> const GeoAttributeTable* {
    return model.GetAttributeTable(type)[kind].get();
  };
  EXPECT_EQ(Walk(kGeoCaseAttribute, -1),
            (std::vector<const GeoAttributeTable*>{list(0, 1), list(0, 2), list(2, 0), list(2, 1),
                                                   list(2, 2), list(2, 3)}));
  EXPECT_EQ(Walk(kGeoCaseAttribute, 2),
            (std::vector<const GeoAttributeTable*>{list(2, 0), list(2, 1), list(2, 2), list(2, 3)}));
  EXPECT_TRUE(Walk(kGeoCaseAttribute, 1).empty());
  EXPECT_TRUE(Walk(kGeoCaseAttribute, 5).empty());
  EXPECT_TRUE(Walk(2, -1).empty());

  // Binding another model moves the walk there; once it is gone there is
  // nothing to walk.
  {
    TGeoModel later;
    later.Reset();
    const std::vector<const GeoAttributeTable*> visited = Walk(kGeoCaseAttribute, 0);
    ASSERT_EQ(visited.size(), 2u);
    EXPECT_EQ(visited[0], later.GetAttributeTable(0)[1].get());
  }
  EXPECT_TRUE(Walk(kGeoCaseAttribute, -1).empty());
}

} // namespace
} // namespace Tarq
