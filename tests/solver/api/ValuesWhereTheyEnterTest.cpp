// Values refused where they enter: a value that is no finite number (a
// modulus, a thickness, a coordinate, a case's acceleration or reference
// temperature, a point of a table, an element's angle) answers 1 at the
// call that gives it and leaves the model as it was, instead of waiting for
// a solve to fail with a misleading text. The queries write what they
// promise, and a file the disk refuses is left as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "MachineSkips.h"
#include "solver/FailureScenarios.h"
#include "support/SmallDisk.h"

namespace {

using FailureScenarios::Square;

constexpr double kNaN = NAN, kInf = INFINITY;

std::vector<double> PlateRecords()
{
  std::vector<double> both(148, 0.0);
  EXPECT_EQ(ModelAPI_PlateProperty(0, both.data(), both.data() + 20), 0);
  return both;
}

std::vector<double> CaseRecord()
{
  std::vector<double> data(8, -7.0);
  char name[16];
  EXPECT_EQ(ModelAPI_LoadCaseData(0, name, sizeof name, data.data()), 0);
  return data;
}

std::vector<double> NodeAt(int node)
{
  std::vector<double> xyz(3, -7.0);
  EXPECT_EQ(ModelAPI_NodeCoord(node, xyz.data()), 0);
  return xyz;
}

TEST(ValuesWhereTheyEnter, NonFiniteValuesAreRefusedAndNothingIsStored)
{
  // Each call gives one value that is no number; `kept` reads what it would
  // have changed, before and after.
  const struct {
    const char* what;
    std::function<int()> call;
    std::function<std::vector<double>()> kept;
  } cases[] = {
      {"a plate's modulus",
       [] {
         double material[128] = {kNaN, 0.2};
         return ModelAPI_SetPlateProperty(0, nullptr, material);
       },
       PlateRecords},
      {"a plate's Poisson's ratio",
       [] {
         double material[128] = {30e9, kInf};
         return ModelAPI_SetPlateProperty(0, nullptr, material);
       },
       PlateRecords},
      {"a plate's thickness, with a good material",
       [] {
         double section[20] = {0.2, kNaN}, material[128] = {20e9, 0.3};
         return ModelAPI_SetPlateProperty(0, section, material);
       },
       PlateRecords},
      {"a beam's depth",
       [] {
         double section[20] = {0.01, 1e-5, 1e-5, 1e-6}, material[128] = {2e11, 0.3};
         section[11] = kInf;
         return ModelAPI_SetBeamProperty(0, 0, 1, section, material);
       },
       [] {
         std::vector<double> records(148, -7.0);
         int kind = 0, type = 0;
         EXPECT_EQ(ModelAPI_BeamProperty(0, &kind, &type, records.data(), records.data() + 20), 0);
         return records;
       }},
      {"a brick's density",
       [] {
         double material[128] = {1e9, 0.2, -kInf};
         return ModelAPI_SetBrickProperty(0, material);
       },
       [] {
         std::vector<double> material(128, -7.0);
         EXPECT_EQ(ModelAPI_BrickProperty(0, material.data()), 0);
         return material;
       }},
      {"a node's coordinate",
       [] {
         double xyz[3] = {0.5, kNaN, 0};
         return ModelAPI_SetNodeCoord(1, xyz);
       },
       [] { return NodeAt(1); }},
      {"a node appended past the last",
       [] {
         double xyz[3] = {kInf, 0, 0};
         return ModelAPI_SetNodeCoord(20, xyz);
       },
       [] {
         int count = 0;
         EXPECT_EQ(ModelAPI_NumElement(0, &count), 0);
         return std::vector<double>{double(count)};
       }},
      {"a case's acceleration",
       [] {
         double data[5] = {0, 0, kNaN, 20, -1};
         return ModelAPI_SetLoadCaseData(0, data);
       },
       CaseRecord},
      {"a case's reference temperature",
       [] {
         double data[5] = {0, 0, -9.81, -kInf, -1};
         return ModelAPI_SetLoadCaseData(0, data);
       },
       CaseRecord},
      {"a table's point",
       [] {
         double x[3] = {0, 1, 2}, y[3] = {1, kNaN, 3};
         int index = -5;
         return ModelAPI_AddTable(0, 3, x, y, &index);
       },
       [] {
         // No table was added: none can be linked.
         return std::vector<double>{double(ModelAPI_SetPropertyTable(2, 0, 0, 0))};
       }},
      {"a plate's angle",
       [] {
         double angle[12] = {kNaN};
         int id = 0;
         return ModelAPI_AddAttribute(2, 0, 0, 0, 0, angle, nullptr, 0, &id);
       },
       [] {
         double angle[12] = {-7.0};
         EXPECT_EQ(ModelAPI_Attribute(2, 0, 0, 0, 0, angle, nullptr, nullptr), 0);
         return std::vector<double>(angle, angle + 1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The square's plate property, and a beam and a brick property made.
    ASSERT_EQ(Square(2, 1.0), 0);
    for (int type : {1, 3})
      ASSERT_EQ(ModelAPI_AddProperty(type, nullptr, nullptr), 0);
    const std::vector<double> before = c.kept();
    EXPECT_EQ(c.call(), 1);
    EXPECT_EQ(c.kept(), before);
  }

  // The geometric side takes the same records.
  ASSERT_EQ(ModelAPI_Close(), 0);
  ASSERT_EQ(GeoAPI_Init(), 0);
  ASSERT_EQ(GeoAPI_SetNumElement(0, 1), 0);
  SVertexCoord at(1, 2, 0, 0.5), bad(1, kNaN, 0, 0.5), read;
  ASSERT_EQ(GeoAPI_SetVertexCoord(0, &at), 0);
  EXPECT_EQ(GeoAPI_SetVertexCoord(0, &bad), 1);
  ASSERT_EQ(GeoAPI_VertexCoord(0, &read), 0);
  EXPECT_EQ(read.y, 2.0);
  ASSERT_EQ(GeoAPI_AddLoadCase(nullptr), 0);
  double data[5] = {kInf, 0, 0, 0, -1};
  EXPECT_EQ(GeoAPI_SetLoadCaseData(0, data), 1);
  double x[2] = {0, 1}, y[2] = {0, -kInf};
  EXPECT_EQ(GeoAPI_AddTable(0, 2, x, y, nullptr), 1);
  int id = 0, index = 0;
  ASSERT_EQ(GeoAPI_AddProperty(2, &id, &index), 0);
  double section[20] = {0.2, 0.2}, material[128] = {30e9, kNaN};
  EXPECT_EQ(GeoAPI_SetRegionProperty(index, section, material), 1);
  // No plate property was made for it: no table can be linked to one.
  double fine[2] = {0, 1};
  ASSERT_EQ(GeoAPI_AddTable(0, 2, fine, fine, nullptr), 0);
  EXPECT_EQ(GeoAPI_SetPropertyTable(2, index, 0, 0), 16);
  GeoAPI_Close();
}

// A query writes what its header promises: a restraint its values and
// flags as it was given them, a soil or a force the table -1, not what the
// caller's buffer held.
TEST(ValuesWhereTheyEnter, AttributeQueriesWriteTheirOutputs)
{
  ASSERT_EQ(Square(1, 1.0), 0);
  double given[12] = {0, 0, -0.002, 0, 0.001};
  bool held[12] = {true, true, true, false, true};
  int id = 0;
  ASSERT_EQ(ModelAPI_AddAttribute(0, 3, 0, 0, 0, given, held, 0, &id), 0);
  // The node's first restraint is the square's (DX DY RZ at 0); this one is
  // read by its position among the restraints.
  int position = -1;
  ASSERT_EQ(ModelAPI_AttributeID(0, 3, 0, 0, 0, &position), 0);
  double values[12];
  bool flags[12];
  int table = -5, sub = -5, kase = -5;
  for (int found = position; found < position + 8; ++found) {
    std::fill(std::begin(values), std::end(values), -7.0);
    std::fill(std::begin(flags), std::end(flags), true);
    if (ModelAPI_AttributeFromID(0, 3, 0, found, &sub, &kase, values, flags, &table) != 0 || !flags[2])
      continue;
    for (int f = 0; f < 12; ++f) {
      EXPECT_EQ(flags[f], held[f]) << f;
      EXPECT_EQ(values[f], given[f]) << f;
    }
    EXPECT_EQ(table, 0);
    EXPECT_EQ(kase, 0);
    position = -1;
    break;
  }
  EXPECT_EQ(position, -1) << "the restraint given was not found";
  // A soil and a pressure name no table.
  double one[3] = {-7, -7, -7};
  table = -5;
  ASSERT_EQ(ModelAPI_Attribute(2, 0, 3, 0, 0, one, nullptr, &table), 0);
  EXPECT_EQ(one[0], 5e7);
  EXPECT_EQ(table, -1);
  table = -5;
  ASSERT_EQ(ModelAPI_Attribute(2, 0, 5, 0, 0, one, nullptr, &table), 0);
  EXPECT_EQ(one[1], -1e4);
  EXPECT_EQ(table, -1);
  ModelAPI_Close();
}

// The graph written onto a full disk: 5, and the file there as it was,
// neither emptied nor cut.
TEST(ValuesWhereTheyEnter, AGraphTheDiskRefusesLeavesTheFileAsItWas)
{
  TestSupport::SmallDisk disk(64 << 10);
  if (!disk.Mounted())
    SKIP_ON_THIS_MACHINE("a small disk of its own is mounted only by root");
  ASSERT_EQ(Square(20, 0.5), 0);
  const std::string path = disk / "graph.txt";
  {
    std::ofstream(path) << "the graph before";
  }
  ASSERT_GT(disk.Fill(), 0u);
  EXPECT_EQ(ModelAPI_SaveGraph(path.c_str(), 0), 5);
  std::ifstream in(path);
  const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "the graph before");
  for (const auto& entry : std::filesystem::directory_iterator(disk.Path()))
    EXPECT_TRUE(entry.path() == path || entry.path().filename() == "filler") << entry.path();
  // A new file refused leaves none.
  EXPECT_EQ(ModelAPI_SaveGraph((disk / "new.txt").c_str(), 1), 5);
  EXPECT_FALSE(std::filesystem::exists(disk / "new.txt"));
  ModelAPI_Close();
}

} // namespace
