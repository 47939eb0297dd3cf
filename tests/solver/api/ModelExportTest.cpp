// The model-building and query exports through the shared library: their
// checks and codes, the edge cases of appending and naming, the slab's
// whole building sequence read back, and the element graph's text.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "solver/core/TarqSolver.h"
#include "support/ScratchFolder.h"

namespace {

// Gives each test its own model, made before the body runs and closed after it. The exports take
// no model handle, so all calls in a test act on one shared model. The helpers that return a value
// must check with EXPECT, since a googletest ASSERT can stand only in a function returning void.
// Plate() can use ASSERT, but a failure there ends just Plate(), and the test that called it
// carries on.
class ModelExports : public testing::Test {
protected:
  // A fatal failure here makes googletest skip the test body, so no test runs its checks without a
  // model.
  void SetUp() override { ASSERT_EQ(ModelAPI_Init(), 0); }
  // The answer is not checked. A test may close and make the model again itself, as the load-case
  // test does, as long as one is left for this call to close.
  void TearDown() override { ModelAPI_Close(); }

  static int Count(int type)
  {
    // Starts at -1, so a query that fails without writing gives a count that no test expects.
    int n = -1;
    EXPECT_EQ(ModelAPI_NumElement(type, &n), 0);
    return n;
  }
  static std::vector<int> Connection(int type, int element)
  {
    // The export is not told how long the array is, so the 32 places are the caller's bound. The
    // tests connect eight nodes at most. If nothing is written, n stays 0 and the result is an
    // empty list.
    int n = 0, nodes[32] = {};
    EXPECT_EQ(ModelAPI_ElemConnection(type, element, &n, nodes), 0);
    return std::vector<int>(nodes, nodes + n);
  }
  static std::string LoadCaseName(int kase)
  {
    // A name with its terminating zero must fit in 64 bytes. A longer one would be cut and
    // answered with 8, which fails the check below. The five data values are read because the
    // export gives them, then dropped.
    char name[64] = {};
    double data[5];
    EXPECT_EQ(ModelAPI_LoadCaseData(kase, name, sizeof name, data), 0);
    return name;
  }
  // A grid node table of n nodes and one plate on the first four.
  static void Plate()
  {
    // Six nodes, though the plate uses four. Other tests need the spare ones: restraints go on
    // node 4, and the eight-node connection uses nodes 4 and 5.
    ASSERT_EQ(ModelAPI_SetNumElement(0, 6), 0);
    ASSERT_EQ(ModelAPI_SetNumElement(2, 1), 0);
    int nodes[4] = {0, 1, 2, 3};
    ASSERT_EQ(ModelAPI_SetElemConnection(2, 0, 4, nodes), 0);
  }
};

// One row of the code table. The setup and the call are stored as functions because the table is
// built before any model exists; both run inside the test body, on the fresh model of that row.
struct CodeCase {
  const char* name;
  // What the setup's own calls answer is not checked, so a failed setup shows only as a wrong code
  // from the call after it.
  std::function<void()> setup;
  std::function<int()> call;
  int code;
};

// googletest finds this by argument lookup when it reports a parameter. Without it a failing row
// would be printed as raw bytes instead of its name.
void PrintTo(const CodeCase& c, std::ostream* os)
{
  *os << c.name;
}

// These arrays have namespace scope so that the table's lambdas can use them without a capture.
// They live as long as the test program, so a value written by one test is still there for the
// next.
double g_xyz[3] = {1, 2, 3};
int g_nodes[4] = {0, 1, 2, 3};
double g_values[12] = {};
// Serves as input when attributes are added and as the output buffer in later queries, so its
// content is not fixed after a read.
bool g_flags[12] = {};
// 128 doubles, the length of a material record and more than the 20 of a section, so the one array
// can stand for both arguments.
double g_record[128] = {};
// Both an output and an input: rows that need a bad index assign it inside the call, such as
// (g_index = 1), and pass its address.
int g_index = 0;
// Three points (0,0,0), (1,1,0) and (3,3,0), all on the line y = x. The cross product of the two
// directions is 1*3 - 1*3 = 0, so they span no plane.
double g_collinear[9] = {0, 0, 0, 1, 1, 0, 3, 3, 0};

void NoSetup() {}
// Leaves nodes 0 to 5, plates 0 and 1 and plate property 0. The rows that test an index at the
// count rely on these numbers: node 6, plate 2 and property 1 are the first ones not there.
void TwoPlates()
{
  ModelAPI_SetNumElement(0, 6);
  ModelAPI_SetNumElement(2, 2);
  // The id and the index go to the same variable, which works because both are 0 for the first
  // property.
  ModelAPI_AddProperty(2, &g_index, &g_index);
}

// Every check of the building exports in the order each one makes them.
const CodeCase kBuildCodes[] = {
    {"NumElementBadType", NoSetup, [] { return ModelAPI_SetNumElement(5, 3); }, 6},
    {"NumElementNegativeCount", NoSetup, [] { return ModelAPI_SetNumElement(0, -1); }, 7},
    {"NodeCoordNegative", NoSetup, [] { return ModelAPI_SetNodeCoord(-1, g_xyz); }, 7},
    {"ConnectionIndexBeforeType", NoSetup, [] { return ModelAPI_SetElemConnection(9, -1, 2, g_nodes); }, 7},
    {"ConnectionBadType", NoSetup, [] { return ModelAPI_SetElemConnection(9, 0, 2, g_nodes); }, 6},
    {"ConnectionPlatesNotAppended", NoSetup, [] { return ModelAPI_SetElemConnection(2, 3, 2, g_nodes); }, 7},
    {"ConnectionBricksNotAppended", TwoPlates, [] { return ModelAPI_SetElemConnection(3, 0, 2, g_nodes); },
     7},
    {"AddPropertyBadType", NoSetup, [] { return ModelAPI_AddProperty(4, &g_index, &g_index); }, 6},
    {"PlatePropertyMinusOne", TwoPlates, [] { return ModelAPI_SetPlateProperty(-1, g_record, g_record); },
     16},
    {"PlatePropertyAtCount", TwoPlates, [] { return ModelAPI_SetPlateProperty(1, g_record, g_record); }, 16},
    {"BeamPropertyMinusOne", NoSetup, [] { return ModelAPI_SetBeamProperty(-1, 0, 3, g_record, g_record); },
     16},
    {"BeamPropertyAtCount", NoSetup, [] { return ModelAPI_SetBeamProperty(0, 0, 3, g_record, g_record); },
     16},
    {"BrickPropertyMinusOne", NoSetup, [] { return ModelAPI_SetBrickProperty(-1, g_record); }, 16},
    {"BrickPropertyAtCount", NoSetup, [] { return ModelAPI_SetBrickProperty(0, g_record); }, 16},
    {"NamePropertyBadType", TwoPlates, [] { return ModelAPI_SetNameProperty(0, 0, "x"); }, 6},
    {"NamePropertyBadIndex", TwoPlates, [] { return ModelAPI_SetNameProperty(2, 1, "x"); }, 16},
    {"ElementPropertyTypeFirst", TwoPlates, [] { return ModelAPI_SetElementProperty(0, -1, 0); }, 6},
    {"ElementPropertyMinusOne", TwoPlates, [] { return ModelAPI_SetElementProperty(2, -1, 0); }, 7},
    {"ElementPropertyAtCount", TwoPlates, [] { return ModelAPI_SetElementProperty(2, 2, 0); }, 7},
    {"ElementPropertyNotThere", TwoPlates, [] { return ModelAPI_SetElementProperty(2, 1, 99); }, 16},
    {"PropertyTableAtCount", TwoPlates, [] { return ModelAPI_SetPropertyTable(2, 0, 0, 0); }, 23},
    {"LoadCaseNameNegative", NoSetup, [] { return ModelAPI_SetLoadCaseName(-1, "x"); }, 17},
    {"LoadCaseDataMissing", NoSetup, [] { return ModelAPI_SetLoadCaseData(0, g_values); }, 17},
    {"FreedomNameAtCount", NoSetup, [] { return ModelAPI_SetFreedomName(1, "x"); }, 17},
    {"ActiveCoordSysAtCount", NoSetup, [] { return ModelAPI_SetActiveCoordSys(&(g_index = 1)); }, 7},
    {"ActiveFreedomCaseNegative", NoSetup, [] { return ModelAPI_SetActiveFreedomCase(&(g_index = -1)); }, 7},
    {"UcsTypeEleven", NoSetup, [] { return ModelAPI_AddUCS(11, g_values, &g_index); }, 20},
    {"UcsOnOnePoint", NoSetup, [] { return ModelAPI_AddUCS(4, g_values, &g_index); }, 19},
    {"UcsOnOneLine", NoSetup, [] { return ModelAPI_AddUCS(8, g_collinear, &g_index); }, 19},
    {"TableKindSeven", NoSetup, [] { return ModelAPI_AddTable(7, 0, nullptr, nullptr, &g_index); }, 22},
    {"TableKindMinusOne", NoSetup, [] { return ModelAPI_AddTable(-1, 0, nullptr, nullptr, &g_index); }, 22},
    {"LinkNegative", NoSetup, [] { return ModelAPI_SetLink(-1, 1, g_nodes, 1); }, 7},
    {"LinkPastTheEnd", NoSetup, [] { return ModelAPI_SetLink(1, 1, g_nodes, 1); }, 7},
    {"LinkKindTwo", NoSetup, [] { return ModelAPI_SetLink(0, 2, g_nodes, 1); }, 6},
    {"AttributeEntityFour", TwoPlates,
     [] { return ModelAPI_AddAttribute(4, 0, 0, 0, 0, g_values, g_flags, 0, nullptr); }, 6},
    {"AttributeIndexNegative", TwoPlates,
     [] { return ModelAPI_AddAttribute(0, -1, 0, 0, 0, g_values, g_flags, 0, nullptr); }, 7},
    {"AttributeIndexAtCount", TwoPlates,
     [] { return ModelAPI_AddAttribute(2, 2, 3, 0, 0, g_values, g_flags, 0, nullptr); }, 7},
    {"AttributeBeamKindNine", [] { ModelAPI_SetNumElement(1, 1); },
     [] { return ModelAPI_AddAttribute(1, 0, 9, 0, 0, g_values, g_flags, 0, nullptr); }, 16},
    {"AttributeBrickKindTwo", [] { ModelAPI_SetNumElement(3, 1); },
     [] { return ModelAPI_AddAttribute(3, 0, 2, 0, 0, g_values, g_flags, 0, nullptr); }, 16},
    {"AttributeNodeKindSeven", TwoPlates,
     [] { return ModelAPI_AddAttribute(0, 0, 7, 0, 0, g_values, g_flags, 0, nullptr); }, 16},
    {"SetAttributeNotFound", TwoPlates,
     [] { return ModelAPI_SetAttribute(0, 0, 0, 0, 0, g_values, g_flags, 0, 0); }, 9},
    {"SetAttributeBadEntity", TwoPlates,
     [] { return ModelAPI_SetAttribute(5, 0, 0, 0, 0, g_values, g_flags, 0, 0); }, 6},
    {"SetPlateAngleChangesNothing", TwoPlates,
     [] { return ModelAPI_SetAttribute(2, 0, 0, 0, 0, g_values, g_flags, 0, 0); }, 0},
    {"RemoveBadEntity", TwoPlates, [] { return ModelAPI_RemoveAttribute(4, 0, 0, 0, 0); }, 6},
    {"RemoveIndexAtCount", TwoPlates, [] { return ModelAPI_RemoveAttribute(0, 6, 0, 0, 0); }, 7},
    {"RemoveBeamAngleOnTheBeam", [] { ModelAPI_SetNumElement(1, 1); },
     [] { return ModelAPI_RemoveAttribute(1, 0, 0, 0, 0); }, 21},
    {"RemoveUnusedKind", [] { ModelAPI_SetNumElement(1, 1); },
     [] { return ModelAPI_RemoveAttribute(1, 0, 9, 0, 0); }, 16},
    {"RemoveNothingThere", TwoPlates, [] { return ModelAPI_RemoveAttribute(0, 0, 0, 0, 0); }, 21},
};

// Takes the parameter through WithParamInterface because ModelExports already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class BuildCodes : public ModelExports, public testing::WithParamInterface<CodeCase> {};

TEST_P(BuildCodes, CheckedInTheirOrder)
{
  // The setup must come first, as it makes the entities whose bounds the call is tested against.
  // Each row is a test of its own with a new model, so nothing carries over from the row before
  // except the global arrays.
  GetParam().setup();
  EXPECT_EQ(GetParam().call(), GetParam().code);
}

// The row's name becomes part of the test's name, so names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Building, BuildCodes, testing::ValuesIn(kBuildCodes),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a model every export of the two families answers 3.
TEST(ModelExportsWithoutModel, AnswerThree)
{
  // Closing first makes the test independent of what ran before it. The answer must be 0 even when
  // no model is open.
  ASSERT_EQ(ModelAPI_Close(), 0);
  char text[8];
  // id starts at 42 so that the -1 expected further down can only have been written by the export.
  int n = 0, id = 42;
  double v[128] = {};
  bool f[12] = {};
  // Many of these calls would fail on an empty model too, with other codes: a plate property 0
  // that is not there, or a path that cannot be made, which answers 5 in the graph test. Getting 3
  // shows that the missing model is found before any of that.
  const std::vector<std::function<int()>> calls = {
      [&] { return ModelAPI_SetNumElement(0, 1); },
      [&] { return ModelAPI_SetNodeCoord(0, v); },
      [&] { return ModelAPI_SetElemConnection(1, 0, 2, g_nodes); },
      [&] { return ModelAPI_AddProperty(2, &n, &n); },
      [&] { return ModelAPI_SetPlateProperty(0, v, v); },
      [&] { return ModelAPI_SetNameProperty(2, 0, "x"); },
      [&] { return ModelAPI_SetElementProperty(2, 0, 0); },
      [&] { return ModelAPI_SetPropertyTable(2, 0, 0, 0); },
      [&] { return ModelAPI_SetNumLoadCase(1); },
      [&] { return ModelAPI_SetNumFreedomCase(1); },
      [&] { return ModelAPI_SetActiveCoordSys(&n); },
      [&] { return ModelAPI_SetUnits(g_nodes); },
      [&] { return ModelAPI_SetLink(0, 1, g_nodes, 1); },
      [&] { return ModelAPI_AddTable(0, 0, v, v, &n); },
      [&] { return ModelAPI_SetTimeTable(0, &n, v); },
      [&] { return ModelAPI_AddAttribute(0, 0, 0, 0, 0, v, f, 0, &n); },
      [&] { return ModelAPI_SetAttribute(0, 0, 0, 0, 0, v, f, 0, 0); },
      [&] { return ModelAPI_RemoveAttribute(0, 0, 0, 0, 0); },
      [&] { return ModelAPI_NumElement(0, &n); },
      [&] { return ModelAPI_NodeCoord(0, v); },
      [&] { return ModelAPI_ElemConnection(2, 0, &n, &n); },
      [&] { return ModelAPI_NameProperty(2, 0, text, sizeof text, &n); },
      [&] { return ModelAPI_PlateProperty(0, v, v); },
      [&] { return ModelAPI_NumLoadCase(&n); },
      [&] { return ModelAPI_LoadCaseData(0, text, sizeof text, v); },
      [&] { return ModelAPI_FreedomCaseData(0, text, sizeof text, &n); },
      [&] { return ModelAPI_Units(&n); },
      [&] { return ModelAPI_Link(0, &n, &n, &n); },
      [&] { return ModelAPI_Attribute(0, 0, 0, 0, 0, v, f, &n); },
      [&] { return ModelAPI_AttributeFromID(0, 0, 0, 0, &n, &n, v, f, &n); },
      [&] { return ModelAPI_SaveGraph("/nonexistent/graph.txt", 0); },
  };
  // The lambdas have no names, so the position in the list, counted from 0, tells which call
  // failed.
  for (size_t i = 0; i < calls.size(); ++i)
    EXPECT_EQ(calls[i](), 3) << "call " << i;
  // Kept out of the list because it has a second effect to check: the id is set to -1 even when
  // there is no model.
  EXPECT_EQ(ModelAPI_AttributeID(0, 0, 0, 0, 0, &id), 3);
  EXPECT_EQ(id, -1);
  // The refused calls must leave nothing that stops a new model from being made. It is closed at
  // once, so no model is left for later tests.
  EXPECT_EQ(ModelAPI_Init(), 0);
  ModelAPI_Close();
}

// ------------------------------------------------------------ appending

TEST_F(ModelExports, EntitiesAppendedOnDemand)
{
  // Type 4 is the links. Setting their number makes slots with no link in them, which is a state
  // of its own: the slot exists, yet the query below answers 1 and not 7.
  EXPECT_EQ(ModelAPI_SetNumElement(4, 3), 0);
  EXPECT_EQ(Count(4), 3);
  int kind = 7, second = 7, third[2] = {7, 7};
  // An empty link slot has no link to describe and nothing is written.
  EXPECT_EQ(ModelAPI_Link(0, &kind, &second, third), 1);
  EXPECT_EQ(kind, 7);

  // Writing node 2 of an empty table makes nodes 0 to 2; only 2 moves.
  ASSERT_EQ(ModelAPI_SetNodeCoord(2, g_xyz), 0);
  // The highest index written decides the count: writing node 2 gives 2 + 1 = 3 nodes.
  EXPECT_EQ(Count(0), 3);
  double xyz[3] = {9, 9, 9};
  ASSERT_EQ(ModelAPI_NodeCoord(0, xyz), 0);
  // The array was filled with 9, so the 0 was written by the query: a node made only to fill the
  // gap lies at the origin.
  EXPECT_EQ(xyz[0], 0.0);
  ASSERT_EQ(ModelAPI_NodeCoord(2, xyz), 0);
  EXPECT_EQ(xyz[2], 3.0);
  // Queries do not append as the setters do. Index 3 equals the count and is refused.
  EXPECT_EQ(ModelAPI_NodeCoord(3, xyz), 7);

  // Beams are appended up to the one connected.
  int nodes[2] = {0, 2};
  // Connecting beam 3 first makes beams 0 to 3, hence the count of 4, and only beam 3 gets nodes.
  ASSERT_EQ(ModelAPI_SetElemConnection(1, 3, 2, nodes), 0);
  EXPECT_EQ(Count(1), 4);
  EXPECT_EQ(Connection(1, 3), (std::vector<int>{0, 2}));
  // An appended beam without nodes answers an empty list.
  EXPECT_TRUE(Connection(1, 0).empty());
  // The type is 5 - 3 = 2, the plates: appending nodes and beams adds none.
  EXPECT_EQ(Count(5 - 3), 0);
}

TEST_F(ModelExports, ConnectionsReplacedWhole)
{
  Plate();
  EXPECT_EQ(Connection(2, 0), (std::vector<int>{0, 1, 2, 3}));
  // A count no plate takes is refused and leaves the plate as it was.
  int one = 5;
  EXPECT_EQ(ModelAPI_SetElemConnection(2, 0, 1, &one), 7);
  // The refused call must not have cleared the old nodes before it checked the new count.
  EXPECT_EQ(Connection(2, 0), (std::vector<int>{0, 1, 2, 3}));
  // A second connection with more nodes takes them all.
  int eight[8] = {5, 4, 3, 2, 1, 0, 1, 2};
  // The model has only nodes 0 to 5, so a list of eight must repeat some. Nodes 1 and 2 come
  // twice, and this is accepted.
  EXPECT_EQ(ModelAPI_SetElemConnection(2, 0, 8, eight), 0);
  EXPECT_EQ(Connection(2, 0), std::vector<int>(eight, eight + 8));
  int three[3] = {0, 1, 2};
  // Going from eight nodes down to three must leave exactly three, with none of the five others
  // kept at the end.
  EXPECT_EQ(ModelAPI_SetElemConnection(2, 0, 3, three), 0);
  EXPECT_EQ(Connection(2, 0), (std::vector<int>{0, 1, 2}));

  // The element queries test the index before the type.
  int n = 0;
  // Both arguments are bad here, so the code tells which check comes first: 7 is for the index.
  // With the index 0 the same type gives 6.
  EXPECT_EQ(ModelAPI_ElemConnection(7, -1, &n, g_nodes), 7);
  EXPECT_EQ(ModelAPI_ElemConnection(7, 0, &n, g_nodes), 6);
  // Plate 1 is at the count, with one plate in the model.
  EXPECT_EQ(ModelAPI_ElemConnection(2, 1, &n, g_nodes), 7);
  // There are no bricks, so even index 0 is past the end. Type 0 on the next line fails on the
  // type instead, although node 0 exists, since nodes carry no property.
  EXPECT_EQ(ModelAPI_ElementProperty(3, 0, &n), 7);
  EXPECT_EQ(ModelAPI_ElementProperty(0, 0, &n), 6);
}

TEST_F(ModelExports, NumElementReplacesTheTable)
{
  Plate();
  int id = 0, index = -1;
  // Five properties take the indices 0 to 4, so 4 is the last that can be assigned and 5 the first
  // refused.
  for (int p = 0; p < 5; ++p)
    ASSERT_EQ(ModelAPI_AddProperty(2, &id, &index), 0);
  ASSERT_EQ(ModelAPI_SetElementProperty(2, 0, 4), 0);
  // A property not there is refused.
  EXPECT_EQ(ModelAPI_SetElementProperty(2, 0, 5), 16);
  // -1 is what a new element reports as its property, but it cannot be assigned to take a property
  // away.
  EXPECT_EQ(ModelAPI_SetElementProperty(2, 0, -1), 16);
  // New default entities replace the old ones: no nodes, no property.
  ASSERT_EQ(ModelAPI_SetNumElement(2, 2), 0);
  // The number given is the new total, not an addition to the one plate that was there: 2 and not
  // 3.
  EXPECT_EQ(Count(2), 2);
  EXPECT_TRUE(Connection(2, 0).empty());
  // Starts at 0, a valid index, so that reading -1 shows the query wrote it.
  int property = 0;
  ASSERT_EQ(ModelAPI_ElementProperty(2, 0, &property), 0);
  EXPECT_EQ(property, -1);
  // Zero is a valid count and empties the table; the code table shows a negative one refused with
  // 7.
  ASSERT_EQ(ModelAPI_SetNumElement(0, 0), 0);
  EXPECT_EQ(Count(0), 0);
}

// ------------------------------------------------------------ properties

TEST_F(ModelExports, PropertiesWrittenAndReadBack)
{
  // Starts at -1, so the zeros expected after the first call must have been written by it.
  int id = -1, index = -1;
  ASSERT_EQ(ModelAPI_AddProperty(2, &id, &index), 0);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(index, 0);
  ASSERT_EQ(ModelAPI_AddProperty(2, &id, &index), 0);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(index, 1);
  int count = 0;
  ASSERT_EQ(ModelAPI_NumProperty(2, &count), 0);
  EXPECT_EQ(count, 2);
  // Nodes have no property table, so the type is refused.
  EXPECT_EQ(ModelAPI_NumProperty(0, &count), 6);

  // The places after the listed values are zero by the rules of C++ initialisation. The checks on
  // outSection[19] and outMaterial[13] depend on that.
  double section[20] = {0.25, 0.3}, material[128] = {30e9, 0.2, 2400};
  ASSERT_EQ(ModelAPI_SetPlateProperty(1, section, material), 0);
  double outSection[20], outMaterial[128];
  // Filling with -1 first lets the zero read from the last place show that all 20 values were
  // copied, not just the two set.
  std::fill(outSection, outSection + 20, -1.0);
  ASSERT_EQ(ModelAPI_PlateProperty(1, outSection, outMaterial), 0);
  EXPECT_EQ(outSection[0], 0.25);
  EXPECT_EQ(outSection[1], 0.3);
  EXPECT_EQ(outSection[19], 0.0);
  EXPECT_EQ(outMaterial[0], 30e9);
  EXPECT_EQ(outMaterial[13], 0.0); // plate analysis type 0: shells
  // The query answers 7 for a property at the count, while the setters answer 16 for the same
  // mistake. A caller cannot test for one code in both.
  EXPECT_EQ(ModelAPI_PlateProperty(2, outSection, outMaterial), 7);

  // A beam property reports kind 6 and its section type.
  ASSERT_EQ(ModelAPI_AddProperty(1, &id, &index), 0);
  double beamSection[20] = {};
  beamSection[11] = 0.5; // D
  beamSection[12] = 0.3; // B
  // The setter is given 0 and 3 before the arrays; the query reports 6 and 3.
  ASSERT_EQ(ModelAPI_SetBeamProperty(0, 0, 3, beamSection, material), 0);
  int kind = 0, sectionType = 0;
  ASSERT_EQ(ModelAPI_BeamProperty(0, &kind, &sectionType, outSection, outMaterial), 0);
  EXPECT_EQ(kind, 6);
  EXPECT_EQ(sectionType, 3);
  EXPECT_EQ(outSection[11], 0.5);
  EXPECT_EQ(ModelAPI_BeamProperty(1, &kind, &sectionType, outSection, outMaterial), 7);

  ASSERT_EQ(ModelAPI_AddProperty(3, &id, &index), 0);
  // A brick property takes a material only, so there is no section to pass or read back.
  ASSERT_EQ(ModelAPI_SetBrickProperty(0, material), 0);
  ASSERT_EQ(ModelAPI_BrickProperty(0, outMaterial), 0);
  EXPECT_EQ(outMaterial[1], 0.2);

  // A position is its id, whatever the table holds.
  ASSERT_EQ(ModelAPI_IndexProperty(42, &index), 0);
  // Only one brick, one beam and two plate properties exist, yet 42 is accepted. An answer of 0
  // therefore does not show that the property is there.
  EXPECT_EQ(index, 42);

  // Value tables link to properties by slot.
  double x[2] = {0, 100}, y[2] = {1, 2};
  // A table may be empty, and then the point arrays may be null.
  ASSERT_EQ(ModelAPI_AddTable(0, 0, nullptr, nullptr, &index), 0);
  EXPECT_EQ(index, 0);
  // Kind 6 is the highest accepted; the code table has 7 refused. Tables of different kinds share
  // one numbering, so this one gets index 1 and not 0.
  ASSERT_EQ(ModelAPI_AddTable(6, 2, x, y, &index), 0);
  EXPECT_EQ(index, 1);
  // The last argument is the table, here the second of the two. The code table shows that naming
  // one when none exists answers 23.
  EXPECT_EQ(ModelAPI_SetPropertyTable(2, 0, 0, 1), 0);
  EXPECT_EQ(ModelAPI_SetPropertyTable(2, 0, 7, 1), 16); // no such slot
  EXPECT_EQ(ModelAPI_SetPropertyTable(5, 0, 0, 1), 6);
  // With two plate properties, index 2 is at the count.
  EXPECT_EQ(ModelAPI_SetPropertyTable(2, 2, 0, 1), 16);
}

TEST_F(ModelExports, NamesCutToTheBuffer)
{
  int id = 0, index = 0;
  ASSERT_EQ(ModelAPI_AddProperty(2, &id, &index), 0);
  // Six characters, so a buffer needs 7 bytes to take the name with its terminating zero.
  ASSERT_EQ(ModelAPI_SetNameProperty(2, 0, "Slab25"), 0);
  char buffer[16];
  std::memset(buffer, '#', sizeof buffer);
  id = 7;
  // Six bytes hold five characters and the zero, so "Slab25" is cut to "Slab2". The 8 reports the
  // cut, but the text is still usable and the id is still written.
  EXPECT_EQ(ModelAPI_NameProperty(2, 0, buffer, 6, &id), 8);
  EXPECT_STREQ(buffer, "Slab2");
  EXPECT_EQ(id, -1); // set only by an exchange file
  // Seven bytes are exactly enough, so the name comes whole and the answer is 0.
  EXPECT_EQ(ModelAPI_NameProperty(2, 0, buffer, 7, &id), 0);
  EXPECT_STREQ(buffer, "Slab25");

  // A buffer of no size takes nothing, not even the terminating zero.
  std::memset(buffer, '#', sizeof buffer);
  // Were the zero written at index size - 1, a size of 0 would put it before the buffer. The '#'
  // left in the first byte shows that nothing is written inside it.
  EXPECT_EQ(ModelAPI_NameProperty(2, 0, buffer, 0, &id), 8);
  EXPECT_EQ(ModelAPI_NameProperty(2, 0, buffer, -4, &id), 8);
  EXPECT_EQ(buffer[0], '#');
  // A bad index writes nothing either.
  EXPECT_EQ(ModelAPI_NameProperty(2, 1, buffer, 16, &id), 7);
  EXPECT_EQ(ModelAPI_NameProperty(2, -1, buffer, 16, &id), 7);
  EXPECT_EQ(ModelAPI_NameProperty(0, 0, buffer, 16, &id), 6);
  EXPECT_EQ(buffer[0], '#');

  // Load-case names follow the same rule, after their data.
  ASSERT_EQ(ModelAPI_SetNumLoadCase(1), 0);
  ASSERT_EQ(ModelAPI_SetLoadCaseName(0, "Dead load"), 0);
  double data[5] = {1, 2, 3, 4, 5};
  ASSERT_EQ(ModelAPI_SetLoadCaseData(0, data), 0);
  double out[5] = {};
  // "Dead" and its zero fill the five bytes. The data must come out in full although the name was
  // cut, which the fifth value proves.
  EXPECT_EQ(ModelAPI_LoadCaseData(0, buffer, 5, out), 8);
  EXPECT_STREQ(buffer, "Dead");
  EXPECT_EQ(out[4], 5.0);
  std::memset(buffer, '#', sizeof buffer);
  // The buffer was refilled, so the '#' checked below covers both this refused index and the size
  // of 0 after it.
  EXPECT_EQ(ModelAPI_LoadCaseData(1, buffer, 16, out), 7);
  EXPECT_EQ(ModelAPI_LoadCaseData(0, buffer, 0, out), 8);
  EXPECT_EQ(buffer[0], '#');
  int freedoms = 9;
  // A new model already has one freedom case. Its name, "Freedom Case 1", differs from the "FC1"
  // given to cases made by ModelAPI_SetNumFreedomCase.
  EXPECT_EQ(ModelAPI_FreedomCaseData(0, buffer, 16, &freedoms), 0);
  EXPECT_STREQ(buffer, "Freedom Case 1");
  EXPECT_EQ(freedoms, 0);
  EXPECT_EQ(ModelAPI_FreedomCaseData(1, buffer, 16, &freedoms), 7);
}

// ------------------------------------------------------------ cases

TEST_F(ModelExports, LoadAndFreedomCases)
{
  // The number given is added to the cases there, unlike ModelAPI_SetNumElement, which replaces
  // them. Called twice with 2 it gives 4 cases, and each call numbers its names from 1: LC1, LC2,
  // LC1, LC2. Names are therefore not unique; the index is what tells cases apart.
  ASSERT_EQ(ModelAPI_SetNumLoadCase(2), 0);
  ASSERT_EQ(ModelAPI_SetNumLoadCase(2), 0);
  int count = 0;
  ASSERT_EQ(ModelAPI_NumLoadCase(&count), 0);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(LoadCaseName(0), "LC1");
  EXPECT_EQ(LoadCaseName(2), "LC1");
  EXPECT_EQ(LoadCaseName(3), "LC2");
  // Adding no case is accepted, while a negative number is refused; both leave the 4 cases.
  EXPECT_EQ(ModelAPI_SetNumLoadCase(0), 0);
  EXPECT_EQ(ModelAPI_SetNumLoadCase(-3), 17);
  ASSERT_EQ(ModelAPI_NumLoadCase(&count), 0);
  EXPECT_EQ(count, 4);
  // Since cases are only added to, the next part needs a new model to start from none. The fixture
  // closes that one.
  ModelAPI_Close();

  // Naming a case past the end appends the cases before it.
  ASSERT_EQ(ModelAPI_Init(), 0);
  ASSERT_EQ(ModelAPI_SetNumLoadCase(1), 0);
  // One case exists, so naming index 3 appends cases 1, 2 and 3. Those in the gap take their names
  // from their position, LC2 and LC3.
  ASSERT_EQ(ModelAPI_SetLoadCaseName(3, "Racks"), 0);
  ASSERT_EQ(ModelAPI_NumLoadCase(&count), 0);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(LoadCaseName(0), "LC1");
  EXPECT_EQ(LoadCaseName(1), "LC2");
  EXPECT_EQ(LoadCaseName(2), "LC3");
  EXPECT_EQ(LoadCaseName(3), "Racks");

  // Freedom cases are replaced, the active index stays.
  ASSERT_EQ(ModelAPI_SetNumFreedomCase(0), 0);
  ASSERT_EQ(ModelAPI_NumFreedomCase(&count), 0);
  EXPECT_EQ(count, 0);
  // Gives 2 cases in all. Only the second is renamed, so the first shows the default name, FC1.
  ASSERT_EQ(ModelAPI_SetNumFreedomCase(2), 0);
  ASSERT_EQ(ModelAPI_SetFreedomName(1, "Uplift"), 0);
  char name[16];
  int data = 0;
  ASSERT_EQ(ModelAPI_FreedomCaseData(0, name, sizeof name, &data), 0);
  EXPECT_STREQ(name, "FC1");
  ASSERT_EQ(ModelAPI_FreedomCaseData(1, name, sizeof name, &data), 0);
  EXPECT_STREQ(name, "Uplift");
  int active = 1;
  ASSERT_EQ(ModelAPI_SetActiveFreedomCase(&active), 0);
  // Overwritten so that the 1 read back comes from the model and not from the value just passed
  // in.
  active = -1;
  ASSERT_EQ(ModelAPI_ActiveFreedomCase(&active), 0);
  EXPECT_EQ(active, 1);
}

TEST_F(ModelExports, CoordinateSystemsUnitsAndLinks)
{
  // The origin, a point on the Y axis and one on the negative X axis: three points not on one
  // line, as this type of system needs.
  double points[9] = {0, 0, 0, 0, 1, 0, -1, 0, 0};
  int index = -1;
  ASSERT_EQ(ModelAPI_AddUCS(4, points, &index), 0);
  // Index 0 is taken in a new model, so the first system added is number 1. Before it is added,
  // making 1 active is refused, as the code table shows.
  EXPECT_EQ(index, 1);
  ASSERT_EQ(ModelAPI_SetActiveCoordSys(&index), 0);
  index = -1;
  ASSERT_EQ(ModelAPI_ActiveCoordSys(&index), 0);
  EXPECT_EQ(index, 1);

  int units[6] = {1, 2, 3, 4, 2, 5}, out[6] = {};
  ASSERT_EQ(ModelAPI_SetUnits(units), 0);
  ASSERT_EQ(ModelAPI_Units(out), 0);
  EXPECT_EQ(std::vector<int>(out, out + 6), std::vector<int>(units, units + 6));

  // A link appended at the end, answered with 0; its nodes must be there.
  int nodes[2] = {3, 4};
  EXPECT_EQ(ModelAPI_SetLink(0, 1, nodes, 0x3F), 7);
  // Five nodes have the indices 0 to 4, just enough for the link's nodes 3 and 4.
  ASSERT_EQ(ModelAPI_SetNumElement(0, 5), 0);
  // With no links yet, index 0 equals the count, and the link is appended there. One further,
  // index 1, is refused in the code table.
  EXPECT_EQ(ModelAPI_SetLink(0, 1, nodes, 0x3F), 0);
  EXPECT_EQ(Count(4), 1);
  int kind = 0, second = 0, third[2] = {};
  ASSERT_EQ(ModelAPI_Link(0, &kind, &second, third), 0);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(ModelAPI_Link(1, &kind, &second, third), 7);
  // A slot that SetNumElement left empty takes a master-slave link too.
  ASSERT_EQ(ModelAPI_SetNumElement(4, 2), 0);
  // Resizing has replaced the link table, so the link made before is gone. Filling slot 1 leaves
  // slot 0 empty, which the last query of this part shows by answering 1.
  EXPECT_EQ(ModelAPI_SetLink(1, 1, nodes, 1), 0);
  ASSERT_EQ(ModelAPI_Link(1, &kind, &second, third), 0);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(ModelAPI_Link(0, &kind, &second, third), 1);

  // The two arrays are read in step: 10 goes with 0.1, and 5 with 0.5.
  int steps[2] = {10, 5};
  double increments[2] = {0.1, 0.5};
  EXPECT_EQ(ModelAPI_SetTimeTable(2, steps, increments), 0);
}

// ------------------------------------------------------------ attributes

TEST_F(ModelExports, AttributesFoundByKindAndCase)
{
  Plate();
  // Restraints of one node in freedom cases 0 and 1.
  double zeros[12] = {};
  // Places 0, 1 and 5 are set; the six after them are false by initialisation.
  bool fixDxDyRz[12] = {true, true, false, false, false, true};
  bool fixDz[12] = {false, false, true};
  ASSERT_EQ(ModelAPI_SetNumFreedomCase(2), 0);
  ASSERT_EQ(ModelAPI_AddAttribute(0, 4, 0, 0, 0, zeros, fixDxDyRz, 0, nullptr), 0);
  ASSERT_EQ(ModelAPI_AddAttribute(0, 4, 0, 0, 1, zeros, fixDz, 0, nullptr), 0);
  bool flags[12];
  // Filled with true so that each false expected below has to be written by the query.
  std::fill(flags, flags + 12, true);
  ASSERT_EQ(ModelAPI_Attribute(0, 4, 0, 0, 0, zeros, flags, &g_index), 0);
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(flags[i], i == 0 || i == 1 || i == 5) << i;
  ASSERT_EQ(ModelAPI_Attribute(0, 4, 0, 0, 1, zeros, flags, &g_index), 0);
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(flags[i], i == 2) << i;
  // The case is part of what a restraint is found by, so case 2 gives nothing on a node restrained
  // in cases 0 and 1. Node 3 has no restraint at all.
  EXPECT_EQ(ModelAPI_Attribute(0, 4, 0, 0, 2, zeros, flags, &g_index), 9);
  EXPECT_EQ(ModelAPI_Attribute(0, 3, 0, 0, 0, zeros, flags, &g_index), 9);

  // The first of the node's restraints belongs to case 0: removing the
  // case-1 one is refused although it exists.
  EXPECT_EQ(ModelAPI_RemoveAttribute(0, 4, 0, 0, 1), 21);
  // Removal looks only at the node's first restraint. Once that of case 0 is gone, the one of case
  // 1 is first and the same call that was refused succeeds; repeated, it finds nothing and answers
  // 21 again.
  EXPECT_EQ(ModelAPI_RemoveAttribute(0, 4, 0, 0, 0), 0);
  EXPECT_EQ(ModelAPI_Attribute(0, 4, 0, 0, 0, zeros, flags, &g_index), 9);
  EXPECT_EQ(ModelAPI_RemoveAttribute(0, 4, 0, 0, 1), 0);
  EXPECT_EQ(ModelAPI_RemoveAttribute(0, 4, 0, 0, 1), 21);

  // Springs of node kinds 1 and 2 share one class and one table.
  double spring[3] = {5e6, 0, 0};
  bool rotational[1] = {true};
  ASSERT_EQ(ModelAPI_AddAttribute(0, 1, 1, 0, 0, spring, rotational, 0, nullptr), 0);
  double values[12] = {};
  bool outFlags[12] = {};
  int table = -1;
  // The spring was added as kind 1 in case 0 and is found as kind 2 in case 7. For springs neither
  // difference matters, unlike the case of a restraint.
  EXPECT_EQ(ModelAPI_Attribute(0, 1, 2, 0, 7, values, outFlags, &table), 0);
  EXPECT_EQ(values[0], 5e6);
  EXPECT_TRUE(outFlags[0]);
  EXPECT_EQ(table, 0);
  // Node 2 has no spring: sharing a table between kinds does not loosen the match on the node.
  EXPECT_EQ(ModelAPI_Attribute(0, 2, 2, 0, 0, values, outFlags, &table), 9);

  // Replacing a found attribute's data.
  spring[0] = 1e3;
  // Overwrites the spring already there. A second one is not made, since position 1 is refused
  // further down.
  EXPECT_EQ(ModelAPI_SetAttribute(0, 1, 1, 0, 0, spring, rotational, 0, 0), 0);
  EXPECT_EQ(ModelAPI_Attribute(0, 1, 1, 0, 0, values, outFlags, &table), 0);
  EXPECT_EQ(values[0], 1e3);

  // Positions and reading by position.
  int id = 99;
  ASSERT_EQ(ModelAPI_AttributeID(0, 1, 2, 0, 0, &id), 0);
  // The position counts within the springs alone; the restraints added and removed before do not
  // shift it.
  EXPECT_EQ(id, 0);
  int sub = -5, kase = -5;
  EXPECT_EQ(ModelAPI_AttributeFromID(0, 1, 2, id, &sub, &kase, values, outFlags, &table), 0);
  EXPECT_EQ(values[0], 1e3);
  // -1 accepts the entry whichever node owns it, while node 2 in the next call is refused because
  // the entry belongs to node 1.
  EXPECT_EQ(ModelAPI_AttributeFromID(0, -1, 2, id, &sub, &kase, values, outFlags, &table), 0);
  EXPECT_EQ(ModelAPI_AttributeFromID(0, 2, 2, id, &sub, &kase, values, outFlags, &table), 9);
  EXPECT_EQ(ModelAPI_AttributeFromID(0, 1, 2, -1, &sub, &kase, values, outFlags, &table), 9);
  // One spring is in the table, so position 1 is at the count; like -1, it answers 9 and not an
  // index code.
  EXPECT_EQ(ModelAPI_AttributeFromID(0, 1, 2, 1, &sub, &kase, values, outFlags, &table), 9);
  EXPECT_EQ(ModelAPI_AttributeFromID(3, 0, 5, 0, &sub, &kase, values, outFlags, &table), 9);
  EXPECT_EQ(ModelAPI_AttributeFromID(4, 0, 0, 0, &sub, &kase, values, outFlags, &table), 6);
  EXPECT_EQ(ModelAPI_AttributeID(0, 2, 2, 0, 0, &id), 9);
  // A failed search sets the id to -1, so the 0 found before cannot be taken for this answer.
  EXPECT_EQ(id, -1);
  // Both calls answer 1 without needing their pointers, which are null here.
  EXPECT_EQ(ModelAPI_AttrTable(0, 0, nullptr, nullptr, 0), 1);
  EXPECT_EQ(ModelAPI_LinkEquation(0, nullptr, nullptr, nullptr), 1);
}

TEST_F(ModelExports, AnglesAndOffsetsLiveOnTheElements)
{
  Plate();
  ASSERT_EQ(ModelAPI_SetNumElement(1, 2), 0);
  double angle[2] = {0.5, 0}, offsets[2] = {0.1, 0.2};
  // Stored on the beam itself, never in a table.
  ASSERT_EQ(ModelAPI_AddAttribute(1, 1, 0, 0, 0, angle, g_flags, 0, nullptr), 0);
  angle[0] = 0.75;
  // A beam holds one angle, so adding again overwrites it: 0.5 becomes 0.75 and there is no second
  // entry.
  ASSERT_EQ(ModelAPI_AddAttribute(1, 1, 0, 0, 0, angle, g_flags, 0, nullptr), 0);
  // The offsets are kind 1 and the angle kind 0. They are stored apart, so this leaves the angle
  // as it is.
  ASSERT_EQ(ModelAPI_AddAttribute(1, 1, 1, 0, 0, offsets, g_flags, 0, nullptr), 0);
  double values[2] = {};
  ASSERT_EQ(ModelAPI_Attribute(1, 1, 0, 0, 0, values, g_flags, &g_index), 0);
  EXPECT_EQ(values[0], 0.75);
  ASSERT_EQ(ModelAPI_Attribute(1, 1, 1, 0, 0, values, g_flags, &g_index), 0);
  EXPECT_EQ(values[1], 0.2);
  int id = -1;
  ASSERT_EQ(ModelAPI_AttributeID(1, 1, 0, 0, 0, &id), 0);
  // With no table there is no table position: the id is the beam's own index, 1.
  EXPECT_EQ(id, 1);
  int sub = 0, kase = 0;
  // Because the id is the beam's index, -1 for the owner is enough to reach beam 1.
  ASSERT_EQ(ModelAPI_AttributeFromID(1, -1, 0, 1, &sub, &kase, values, g_flags, &g_index), 0);
  EXPECT_EQ(values[0], 0.75);
  double other[1] = {0.25};
  EXPECT_EQ(ModelAPI_SetAttribute(1, 1, 0, 0, 0, other, g_flags, 0, 0), 0);
  ASSERT_EQ(ModelAPI_Attribute(1, 1, 0, 0, 0, values, g_flags, &g_index), 0);
  EXPECT_EQ(values[0], 0.25);
  // A beam the model does not have is never reached.
  EXPECT_EQ(ModelAPI_Attribute(1, 2, 0, 0, 0, values, g_flags, &g_index), 9);
  // With two beams, id 2 is at the count. The index that is good as a table position elsewhere is
  // here checked against the elements.
  EXPECT_EQ(ModelAPI_AttributeFromID(1, -1, 0, 2, &sub, &kase, values, g_flags, &g_index), 9);
  EXPECT_EQ(ModelAPI_SetAttribute(1, 5, 0, 0, 0, other, g_flags, 0, 0), 9);

  // Plate angles and offsets the same way, on the plate.
  ASSERT_EQ(ModelAPI_AddAttribute(2, 0, 0, 0, 0, angle, g_flags, 0, nullptr), 0);
  ASSERT_EQ(ModelAPI_AddAttribute(2, 0, 1, 0, 0, offsets, g_flags, 0, nullptr), 0);
  ASSERT_EQ(ModelAPI_Attribute(2, 0, 0, 0, 0, values, g_flags, &g_index), 0);
  // The local angle array still holds 0.75; only the beam was set to 0.25, from the other array.
  EXPECT_EQ(values[0], 0.75);
  id = 5;
  ASSERT_EQ(ModelAPI_AttributeID(2, 0, 0, 0, 0, &id), 0);
  EXPECT_EQ(id, 0);
  ASSERT_EQ(ModelAPI_AttributeFromID(2, -1, 1, 0, &sub, &kase, values, g_flags, &g_index), 0);
  EXPECT_EQ(values[0], 0.1);
  // Plate 0 exists, so its angle is really replaced, as the read after this confirms.
  EXPECT_EQ(ModelAPI_SetAttribute(2, 0, 0, 0, 0, other, g_flags, 0, 0), 0);
  ASSERT_EQ(ModelAPI_Attribute(2, 0, 0, 0, 0, values, g_flags, &g_index), 0);
  EXPECT_EQ(values[0], 0.25);
  // Plates the model does not have answer that there is nothing, never 0.
  for (int plate : {-1, 1, 999}) {
    SCOPED_TRACE(plate);
    // Set again on each pass, so both later checks show that a refused query leaves the caller's
    // values alone.
    values[0] = 7;
    EXPECT_EQ(ModelAPI_SetAttribute(2, plate, 0, 0, 0, other, g_flags, 0, 0), 9);
    EXPECT_EQ(ModelAPI_Attribute(2, plate, 1, 0, 0, values, g_flags, &g_index), 9);
    EXPECT_EQ(ModelAPI_AttributeID(2, plate, 0, 0, 0, &id), 9);
    // Index -1 is refused here: it means any owner only when reading by position.
    EXPECT_EQ(id, -1);
    // Here the bad index is passed as the position, with any owner allowed, so the bound on the id
    // itself is tested.
    EXPECT_EQ(ModelAPI_AttributeFromID(2, -1, 1, plate, &sub, &kase, values, g_flags, &g_index), 9);
    EXPECT_EQ(values[0], 7);
    // Named by index (-1 is any plate), with the id of a plate the model
    // has: still none.
    if (plate != -1)
      EXPECT_EQ(ModelAPI_AttributeFromID(2, plate, 0, 0, &sub, &kase, values, g_flags, &g_index), 9);
    // Position 0 is valid, but it belongs to plate 0; an owner that does not match must not get
    // its angle.
    EXPECT_EQ(values[0], 7);
  }
  // A beam's offset asked of another beam, or of one the model lacks.
  for (int beam : {0, 5})
    EXPECT_EQ(ModelAPI_AttributeFromID(1, beam, 1, 1, &sub, &kase, values, g_flags, &g_index), 9);
  // The plate's own, by its index or any: the angle has no sub-entity and
  // no case.
  sub = kase = 5;
  // Both outputs start at 5, so the -1 in each is written by the query.
  ASSERT_EQ(ModelAPI_AttributeFromID(2, 0, 0, 0, &sub, &kase, values, g_flags, &g_index), 0);
  EXPECT_EQ(values[0], 0.25);
  EXPECT_EQ(sub, -1);
  EXPECT_EQ(kase, -1);
}

// ------------------------------------------------- the slab, end to end

// The building sequence of the slab calculation on a grid of nx x ny nodes,
// read back whole through the queries.
TEST_F(ModelExports, SlabBuiltAndReadBack)
{
  // 4 x 3 nodes make 12, and 3 x 2 cells between them make 6 plates.
  constexpr int nx = 4, ny = 3, plates = (nx - 1) * (ny - 1);
  constexpr double spacing = 0.5, thickness = 0.2, winkler = 0.05e9;
  constexpr double modulus = 30e9, poisson = 0.2, density = 2400;
  // Node 5 is 1 * 4 + 1, row 1 and column 1, so it lies inside the grid and not on its edge.
  constexpr int pier = 5;
  const double pressures[2] = {-2500.0, -5000.0};
  const double loads[2] = {-40e3, -60e3};

  // The fixture has already made a model. Making one again must also answer 0, and the sequence
  // below starts with this call.
  ASSERT_EQ(ModelAPI_Init(), 0);
  ASSERT_EQ(ModelAPI_SetNumElement(0, nx * ny), 0);
  for (int row = 0; row < ny; ++row)
    for (int column = 0; column < nx; ++column) {
      // Nodes are numbered along each row, so node 5 lies at (0.5, 0.5).
      double xyz[3] = {column * spacing, row * spacing, 0};
      ASSERT_EQ(ModelAPI_SetNodeCoord(row * nx + column, xyz), 0);
    }
  double spring[3] = {2e8, 0, 0};
  bool springFlags[1] = {true};
  ASSERT_EQ(ModelAPI_AddAttribute(0, pier, 2, 0, 0, spring, springFlags, 0, nullptr), 0);
  ASSERT_EQ(ModelAPI_SetNumElement(2, plates), 0);
  for (int row = 0; row < ny - 1; ++row)
    for (int column = 0; column < nx - 1; ++column) {
      // The corners run round the cell, not across it: plate 0 takes 0, 1, 5, 4, and plate 4, in
      // row 1 and column 1, takes 5, 6, 10, 9.
      int corners[4] = {row * nx + column, row * nx + column + 1, (row + 1) * nx + column + 1,
                        (row + 1) * nx + column};
      ASSERT_EQ(ModelAPI_SetElemConnection(2, row * (nx - 1) + column, 4, corners), 0);
    }
  double zeros[12] = {};
  bool restraint[12] = {true, true, false, false, false, true};
  for (int node = 0; node < nx * ny; ++node)
    ASSERT_EQ(ModelAPI_AddAttribute(0, node, 0, 0, 0, zeros, restraint, 0, nullptr), 0);
  double soil[1] = {winkler};
  for (int plate = 0; plate < plates; ++plate)
    ASSERT_EQ(ModelAPI_AddAttribute(2, plate, 3, 0, 0, soil, g_flags, 0, nullptr), 0);
  int id = -1, property = -1;
  // The property must exist before the plates are given it, since one that is not there is refused
  // with 16.
  ASSERT_EQ(ModelAPI_AddProperty(2, &id, &property), 0);
  ASSERT_EQ(ModelAPI_SetNameProperty(2, property, "Slab"), 0);
  double section[20] = {thickness, thickness};
  double material[128] = {modulus, poisson, density};
  ASSERT_EQ(ModelAPI_SetPlateProperty(property, section, material), 0);
  for (int plate = 0; plate < plates; ++plate)
    ASSERT_EQ(ModelAPI_SetElementProperty(2, plate, property), 0);
  ASSERT_EQ(ModelAPI_SetNumLoadCase(2), 0);
  for (int kase = 0; kase < 2; ++kase) {
    // Pressure on every other plate; a rack leg on plate kase.
    for (int plate = kase; plate < plates; plate += 2) {
      double pressure[3] = {1, pressures[kase], 0};
      ASSERT_EQ(ModelAPI_AddAttribute(2, plate, 5, 0, kase, pressure, g_flags, 0, nullptr), 0);
    }
    int count = 0;
    // Loads name plates by index, and adding them must not append any.
    ASSERT_EQ(ModelAPI_NumElement(2, &count), 0);
    ASSERT_EQ(count, plates);
    double force[6] = {0, 0, 0, loads[kase], 0.25, -0.5};
    ASSERT_EQ(ModelAPI_AddAttribute(2, kase, 6, 0, kase, force, g_flags, 0, nullptr), 0);
  }

  // Read back as the program's solver filter does.
  EXPECT_EQ(Count(0), nx * ny);
  EXPECT_EQ(Count(2), plates);
  EXPECT_EQ(Count(1), 0);
  for (int node = 0; node < nx * ny; ++node) {
    double xyz[3];
    ASSERT_EQ(ModelAPI_NodeCoord(node, xyz), 0);
    // Undoes the numbering: node 7 is column 3 and row 1, so (1.5, 0.5). Multiples of 0.5 are
    // exact in binary, so plain equality is right here.
    EXPECT_EQ(xyz[0], node % nx * spacing);
    EXPECT_EQ(xyz[1], node / nx * spacing);
    bool flags[12] = {};
    int table = -1;
    ASSERT_EQ(ModelAPI_Attribute(0, node, 0, 0, 0, zeros, flags, &table), 0);
    EXPECT_TRUE(flags[0] && flags[1] && flags[5] && !flags[2] && !flags[3] && !flags[4]) << node;
    double values[3] = {};
    // The spring was added as kind 2 and is asked for as kind 1, which shares its table. Only the
    // pier node has one.
    EXPECT_EQ(ModelAPI_Attribute(0, node, 1, 0, 0, values, flags, &table), node == pier ? 0 : 9);
  }
  double springBack[3] = {};
  bool springFlagsBack[1] = {};
  int table = -1;
  ASSERT_EQ(ModelAPI_Attribute(0, pier, 2, 0, 0, springBack, springFlagsBack, &table), 0);
  EXPECT_EQ(springBack[0], 2e8);
  EXPECT_TRUE(springFlagsBack[0]);
  for (int plate = 0; plate < plates; ++plate) {
    // The inverse of the numbering used when building: plate 4 gives row 4 / 3 = 1 and column 4 %
    // 3 = 1.
    const int row = plate / (nx - 1), column = plate % (nx - 1);
    EXPECT_EQ(Connection(2, plate), (std::vector<int>{row * nx + column, row * nx + column + 1,
                                                      (row + 1) * nx + column + 1, (row + 1) * nx + column}));
    int p = -1;
    ASSERT_EQ(ModelAPI_ElementProperty(2, plate, &p), 0);
    EXPECT_EQ(p, property);
    double values[3] = {};
    ASSERT_EQ(ModelAPI_Attribute(2, plate, 3, 0, 0, values, g_flags, &table), 0);
    EXPECT_EQ(values[0], winkler);
    for (int kase = 0; kase < 2; ++kase) {
      const bool loaded = plate % 2 == kase;
      // Both outcomes are checked, so a pressure leaking into the other case would fail: plate 3
      // must have one in case 1 and none in case 0.
      ASSERT_EQ(ModelAPI_Attribute(2, plate, 5, 0, kase, values, g_flags, &table), loaded ? 0 : 9);
      if (loaded) {
        EXPECT_EQ(values[0], 1.0);
        EXPECT_EQ(values[1], pressures[kase]);
      }
      double force[6] = {};
      // Each case has a single force, on the plate with the case's own number, so plates 2 to 5
      // have none in either case.
      EXPECT_EQ(ModelAPI_Attribute(2, plate, 6, 0, kase, force, g_flags, &table), plate == kase ? 0 : 9);
      if (plate == kase) {
        EXPECT_EQ(force[3], loads[kase]);
        EXPECT_EQ(force[4], 0.25);
        EXPECT_EQ(force[5], -0.5);
      }
    }
  }
  int count = 0;
  ASSERT_EQ(ModelAPI_NumProperty(2, &count), 0);
  EXPECT_EQ(count, 1);
  char name[16];
  ASSERT_EQ(ModelAPI_NameProperty(2, property, name, sizeof name, &id), 0);
  EXPECT_STREQ(name, "Slab");
  double sectionBack[20], materialBack[128];
  ASSERT_EQ(ModelAPI_PlateProperty(property, sectionBack, materialBack), 0);
  EXPECT_EQ(sectionBack[0], thickness);
  EXPECT_EQ(sectionBack[1], thickness);
  EXPECT_EQ(materialBack[0], modulus);
  EXPECT_EQ(materialBack[1], poisson);
  EXPECT_EQ(materialBack[2], density);
  EXPECT_EQ(materialBack[13], 0.0);
  ASSERT_EQ(ModelAPI_NumLoadCase(&count), 0);
  // The two cases come from one call, so their names run LC1, LC2 with no repeat.
  EXPECT_EQ(count, 2);
  EXPECT_EQ(LoadCaseName(0), "LC1");
  EXPECT_EQ(LoadCaseName(1), "LC2");
}

// ------------------------------------------------- the element graph

TEST_F(ModelExports, GraphOfTwoPlatesWrittenWhereAsked)
{
  TestSupport::ScratchFolder folder;
  ASSERT_EQ(ModelAPI_SetNumElement(0, 6), 0);
  ASSERT_EQ(ModelAPI_SetNumElement(2, 2), 0);
  // The plates share nodes 1 and 2, one whole edge, which makes them neighbours in the graph.
  int first[4] = {0, 1, 2, 3}, second[4] = {1, 4, 5, 2};
  ASSERT_EQ(ModelAPI_SetElemConnection(2, 0, 4, first), 0);
  ASSERT_EQ(ModelAPI_SetElemConnection(2, 1, 4, second), 0);

  // Opened in binary so that line ends are compared byte for byte.
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  const std::string lists = folder / "graph0.txt", pairs = folder / "graph1.txt";
  EXPECT_EQ(ModelAPI_SaveGraph(lists.c_str(), 0), 0);
  EXPECT_EQ(ModelAPI_SaveGraph(pairs.c_str(), 1), 0);
  // Plates are numbered from 1 in the text. After the first line each row lists one plate's
  // neighbours: 2 for plate 1, and 1 for plate 2. The space before each line end is part of the
  // format.
  EXPECT_EQ(read(lists), "2 2\n2 \n1 \n");
  // Option 1 writes the pair once, not once from each side, with two spaces between the numbers.
  EXPECT_EQ(read(pairs), "2 1\n1  2\n");
  // Other options write an empty file; a path that cannot be made, or none,
  // answers 5.
  const std::string none = folder / "graph2.txt";
  EXPECT_EQ(ModelAPI_SaveGraph(none.c_str(), 2), 0);
  EXPECT_EQ(read(none), "");
  EXPECT_EQ(ModelAPI_SaveGraph(nullptr, 0), 5);
  // The name alone would mean the working folder, so this shows that the file went only to the
  // full path given.
  EXPECT_FALSE(std::filesystem::exists("graph0.txt"));

  // A file that cannot be made, or whose bytes the disk refuses (/dev/full
  // opens and refuses them), answers 5 after the output names the file and
  // the system's cause.
  const struct {
    // The path is repeated in the message expected, so it is kept as a string next to its cause.
    // The causes are the Linux texts for these errors.
    std::string path;
    const char* cause;
  } refused[] = {
      {folder / "missing/graph.txt", "No such file or directory"},
      {folder.Path(), "Is a directory"},
      {"/dev/full", "No space left on device"},
  };
  // Static, because a lambda without a capture can still use it, and the callback takes no
  // argument through which a string could be passed.
  static std::string said;
  ASSERT_EQ(ModelAPI_StdOut([](const char* text) { said += text; }), 0);
  for (const auto& c : refused) {
    SCOPED_TRACE(c.path);
    // The callback appends, as a message may come in several pieces. Without clearing, each path
    // would be compared with the text of those before it too.
    said.clear();
    EXPECT_EQ(ModelAPI_SaveGraph(c.path.c_str(), 0), 5);
    // The whole text is compared, so a second message or a missing piece also fails.
    EXPECT_EQ(said, "\r\nERRORE:\r\nScrittura del file \"" + c.path + "\" fallita: " + c.cause + ".");
  }
  // Takes the callback away again, so that output from later tests does not keep going into this
  // string.
  ModelAPI_StdOut(nullptr);
}

} // namespace
