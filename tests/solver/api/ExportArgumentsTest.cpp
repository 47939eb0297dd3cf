// Every export given what it cannot use: a null pointer, -1, one past the
// last, INT_MAX, a kind that does not exist, or a call out of order. Each
// must answer a code, and leave the model and its open result file as
// they were.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "solver/ExportModelTest.h"
#include "solver/SlabMesh.h"
#include "solver/core/TarqSolver.h"

namespace {

using TarqTest::ExportModelTest;

struct BadCall {
  const char* name;
  std::function<int()> call;
};

// What a refused call must not change: the model as the exchange file
// holds it, whether the result file is open, its cases and a node's values.
struct Snapshot {
  std::string model;
  bool open = false;
  int cases = -1;
  std::vector<double> values;

  bool operator==(const Snapshot&) const = default;
};

class ExportArguments : public ExportModelTest {
protected:
  // A slab of 2 × 2 plates (9 nodes, 4 plates, one plate property, one
  // load and one freedom case, no beams, bricks, links or tables), solved
  // and its result file open.
  void SetUp() override
  {
    ExportModelTest::SetUp();
    TarqTest::SlabMesh slab;
    slab.AddGrid(0.0, 0.0, 2, 2, 1.0);
    ASSERT_EQ(slab.Send(1), 0);
    for (int plate = 0; plate < 4; ++plate)
      ASSERT_EQ(TarqTest::Pressure(plate, 0, 1e3), 0);
    SolveAndOpen();
  }

  Snapshot Take()
  {
    Snapshot s;
    const std::string file = Scratch("snapshot.txt").string();
    EXPECT_EQ(ModelAPI_Save(file.c_str(), 0), 0);
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    s.model = text.str();
    EXPECT_EQ(ModelAPI_IsOpenResultFile(&s.open), 0);
    ModelAPI_NumResultCase(&s.cases);
    s.values.assign(64, 0.0);
    if (s.open) {
      EXPECT_EQ(ModelAPI_NodeResult(4, 0, 0, s.values.data()), 0);
    }
    return s;
  }

  void ExpectRefused(const std::vector<BadCall>& calls)
  {
    const Snapshot before = Take();
    ASSERT_TRUE(before.open);
    for (const BadCall& bad : calls) {
      SCOPED_TRACE(bad.name);
      EXPECT_NE(bad.call(), 0);
      EXPECT_TRUE(Take() == before);
    }
  }

  double xyz[3] = {1, 2, 3};
  double section[20] = {0.2, 0.2}, material[128] = {30e9, 0.2};
  double values[256] = {}, positions[8] = {0.5}, local[12] = {}, global[12] = {};
  double pressure[3] = {1, -1e3, 0}, restraint[12] = {};
  bool flags[12] = {true, true, false, false, false, true};
  int four[4] = {0, 1, 4, 3}, n = 0, id = 0, index = 0, ids[16] = {}, codes[64] = {};
  int points = 0, perPoint = 0, steps[1] = {1};
  char text[64] = {};
};

TEST_F(ExportArguments, ModelBuildingRefusesAndChangesNothing)
{
  auto plate = [&](std::vector<int> nodes) {
    return [nodes]() mutable {
      return ModelAPI_SetElemConnection(2, 0, static_cast<int>(nodes.size()), nodes.data());
    };
  };
  const int one = 1, minus = -1;
  int past[2] = {0, 9};
  double table[2] = {0, 1};
  const char* path = nullptr;
  ExpectRefused({
      {"SetNumElement kind", [] { return ModelAPI_SetNumElement(5, 3); }},
      {"SetNumElement -1", [] { return ModelAPI_SetNumElement(0, -1); }},
      {"SetNumElement INT_MAX", [] { return ModelAPI_SetNumElement(0, INT_MAX); }},
      {"SetNumElement past the cap", [] { return ModelAPI_SetNumElement(2, 10000001); }},
      {"SetNodeCoord -1", [&] { return ModelAPI_SetNodeCoord(-1, xyz); }},
      {"SetNodeCoord INT_MAX", [&] { return ModelAPI_SetNodeCoord(INT_MAX, xyz); }},
      {"SetNodeCoord null", [] { return ModelAPI_SetNodeCoord(0, nullptr); }},
      {"SetElemConnection null", [] { return ModelAPI_SetElemConnection(2, 0, 4, nullptr); }},
      {"SetElemConnection node 999", plate({0, 1, 999, 3})},
      {"SetElemConnection node -5", plate({0, 1, -5, 3})},
      {"SetElemConnection node one past", plate({0, 1, 9, 3})},
      {"SetElemConnection count 1000", [&] { return ModelAPI_SetElemConnection(2, 0, 1000, four); }},
      {"SetElemConnection count 1", [&] { return ModelAPI_SetElemConnection(2, 0, 1, four); }},
      {"SetElemConnection count -1", [&] { return ModelAPI_SetElemConnection(2, 0, -1, four); }},
      {"SetElemConnection plate one past", [&] { return ModelAPI_SetElemConnection(2, 4, 4, four); }},
      {"SetElemConnection plate -1", [&] { return ModelAPI_SetElemConnection(2, -1, 4, four); }},
      {"SetElemConnection kind", [&] { return ModelAPI_SetElemConnection(9, 0, 4, four); }},
      {"SetElemConnection beam INT_MAX", [&] { return ModelAPI_SetElemConnection(1, INT_MAX, 2, four); }},
      {"SetElemConnection beam node one past", [&] { return ModelAPI_SetElemConnection(1, 0, 2, past); }},
      {"AddProperty kind", [&] { return ModelAPI_AddProperty(7, &id, &index); }},
      {"SetBeamProperty none", [&] { return ModelAPI_SetBeamProperty(0, 0, 1, section, material); }},
      {"SetPlateProperty one past", [&] { return ModelAPI_SetPlateProperty(1, section, material); }},
      {"SetPlateProperty -1", [&] { return ModelAPI_SetPlateProperty(-1, section, material); }},
      {"SetPlateProperty nothing", [] { return ModelAPI_SetPlateProperty(0, nullptr, nullptr); }},
      {"SetBrickProperty none", [&] { return ModelAPI_SetBrickProperty(0, material); }},
      {"SetNameProperty null", [] { return ModelAPI_SetNameProperty(2, 0, nullptr); }},
      {"SetNameProperty one past", [] { return ModelAPI_SetNameProperty(2, 1, "x"); }},
      {"SetNameProperty kind", [] { return ModelAPI_SetNameProperty(4, 0, "x"); }},
      {"SetElementProperty 99", [] { return ModelAPI_SetElementProperty(2, 0, 99); }},
      {"SetElementProperty property one past", [] { return ModelAPI_SetElementProperty(2, 0, 1); }},
      {"SetElementProperty property -1", [] { return ModelAPI_SetElementProperty(2, 0, -1); }},
      {"SetElementProperty plate one past", [] { return ModelAPI_SetElementProperty(2, 4, 0); }},
      {"SetElementProperty kind", [] { return ModelAPI_SetElementProperty(0, 0, 0); }},
      {"SetPropertyTable no table", [] { return ModelAPI_SetPropertyTable(2, 0, 0, 0); }},
      {"SetNumLoadCase -1", [] { return ModelAPI_SetNumLoadCase(-1); }},
      {"SetNumLoadCase INT_MAX", [] { return ModelAPI_SetNumLoadCase(INT_MAX); }},
      {"SetLoadCaseName -1", [] { return ModelAPI_SetLoadCaseName(-1, "x"); }},
      {"SetLoadCaseName INT_MAX", [] { return ModelAPI_SetLoadCaseName(INT_MAX, "x"); }},
      {"SetLoadCaseName null", [] { return ModelAPI_SetLoadCaseName(0, nullptr); }},
      {"SetLoadCaseData one past", [&] { return ModelAPI_SetLoadCaseData(1, values); }},
      {"SetLoadCaseData null", [] { return ModelAPI_SetLoadCaseData(0, nullptr); }},
      {"SetNumFreedomCase -1", [] { return ModelAPI_SetNumFreedomCase(-1); }},
      {"SetNumFreedomCase INT_MAX", [] { return ModelAPI_SetNumFreedomCase(INT_MAX); }},
      {"SetFreedomName one past", [] { return ModelAPI_SetFreedomName(1, "x"); }},
      {"SetFreedomName null", [] { return ModelAPI_SetFreedomName(0, nullptr); }},
      {"SetActiveCoordSys null", [] { return ModelAPI_SetActiveCoordSys(nullptr); }},
      {"SetActiveCoordSys one past", [&] { return ModelAPI_SetActiveCoordSys(const_cast<int*>(&one)); }},
      {"SetActiveFreedomCase -1", [&] { return ModelAPI_SetActiveFreedomCase(const_cast<int*>(&minus)); }},
      {"AddUCS kind", [&] { return ModelAPI_AddUCS(11, values, &index); }},
      {"AddUCS null", [&] { return ModelAPI_AddUCS(1, nullptr, &index); }},
      {"SetUnits null", [] { return ModelAPI_SetUnits(nullptr); }},
      {"SetLink one past", [&] { return ModelAPI_SetLink(1, 1, four, 63); }},
      {"SetLink -1", [&] { return ModelAPI_SetLink(-1, 1, four, 63); }},
      {"SetLink kind", [&] { return ModelAPI_SetLink(0, 2, four, 63); }},
      {"SetLink null", [] { return ModelAPI_SetLink(0, 1, nullptr, 63); }},
      {"SetLink node one past", [&] { return ModelAPI_SetLink(0, 1, past, 63); }},
      {"AddTable kind", [&] { return ModelAPI_AddTable(7, 2, table, table, &index); }},
      {"AddTable -1", [&] { return ModelAPI_AddTable(0, -1, table, table, &index); }},
      {"AddTable INT_MAX", [&] { return ModelAPI_AddTable(0, INT_MAX, table, table, &index); }},
      {"AddTable null", [&] { return ModelAPI_AddTable(0, 2, nullptr, nullptr, &index); }},
      {"SetTimeTable -1", [&] { return ModelAPI_SetTimeTable(-1, steps, table); }},
      {"SetTimeTable INT_MAX", [&] { return ModelAPI_SetTimeTable(INT_MAX, steps, table); }},
      {"SetTimeTable null", [] { return ModelAPI_SetTimeTable(1, nullptr, nullptr); }},
      {"AddAttribute entity", [&] { return ModelAPI_AddAttribute(4, 0, 5, 0, 0, pressure, flags, 0, &id); }},
      {"AddAttribute plate one past",
       [&] { return ModelAPI_AddAttribute(2, 4, 5, 0, 0, pressure, flags, 0, &id); }},
      {"AddAttribute plate -1",
       [&] { return ModelAPI_AddAttribute(2, -1, 5, 0, 0, pressure, flags, 0, &id); }},
      {"AddAttribute plate INT_MAX",
       [&] { return ModelAPI_AddAttribute(2, INT_MAX, 5, 0, 0, pressure, flags, 0, &id); }},
      {"AddAttribute load case 99",
       [&] { return ModelAPI_AddAttribute(2, 0, 5, 0, 99, pressure, flags, 0, &id); }},
      {"AddAttribute load case -1",
       [&] { return ModelAPI_AddAttribute(2, 0, 5, 0, -1, pressure, flags, 0, &id); }},
      {"AddAttribute load case one past",
       [&] { return ModelAPI_AddAttribute(2, 0, 5, 0, 1, pressure, flags, 0, &id); }},
      {"AddAttribute kind", [&] { return ModelAPI_AddAttribute(2, 0, 99, 0, 0, pressure, flags, 0, &id); }},
      {"AddAttribute no values",
       [&] { return ModelAPI_AddAttribute(2, 0, 5, 0, 0, nullptr, flags, 0, &id); }},
      {"AddAttribute freedom case one past",
       [&] { return ModelAPI_AddAttribute(0, 0, 0, 0, 1, restraint, flags, 0, &id); }},
      {"SetAttribute no values", [&] { return ModelAPI_SetAttribute(2, 0, 5, 0, 0, nullptr, flags, 0, 0); }},
      {"SetAttribute case one past",
       [&] { return ModelAPI_SetAttribute(2, 0, 5, 0, 1, pressure, flags, 0, 0); }},
      {"SetAttribute plate one past",
       [&] { return ModelAPI_SetAttribute(2, 4, 5, 0, 0, pressure, flags, 0, 0); }},
      {"RemoveAttribute case one past", [] { return ModelAPI_RemoveAttribute(2, 0, 5, 0, 1); }},
      {"RemoveAttribute plate one past", [] { return ModelAPI_RemoveAttribute(2, 4, 5, 0, 0); }},
      {"RemoveAttribute entity", [] { return ModelAPI_RemoveAttribute(4, 0, 5, 0, 0); }},
      {"RemoveAttribute plate angle", [] { return ModelAPI_RemoveAttribute(2, 0, 0, 0, 0); }},
      {"Load null", [&] { return ModelAPI_Load(path, 0); }},
      {"Load missing file", [] { return ModelAPI_Load("/nonexistent/model.txt", 0); }},
      {"GeoAPI_Init beside a model", [] { return GeoAPI_Init(); }},
      {"GeoAPI_SetNumElement beside a model", [] { return GeoAPI_SetNumElement(0, INT_MAX); }},
  });
}

TEST_F(ExportArguments, QueriesRefuseAndChangeNothing)
{
  double read[128] = {};
  bool set[12] = {};
  ExpectRefused({
      {"NumElement kind", [&] { return ModelAPI_NumElement(5, &n); }},
      {"NumElement null", [] { return ModelAPI_NumElement(0, nullptr); }},
      {"NodeCoord one past", [&] { return ModelAPI_NodeCoord(9, xyz); }},
      {"NodeCoord -1", [&] { return ModelAPI_NodeCoord(-1, xyz); }},
      {"NodeCoord INT_MAX", [&] { return ModelAPI_NodeCoord(INT_MAX, xyz); }},
      {"NodeCoord null", [] { return ModelAPI_NodeCoord(0, nullptr); }},
      {"ElemConnection one past", [&] { return ModelAPI_ElemConnection(2, 4, &n, four); }},
      {"ElemConnection kind", [&] { return ModelAPI_ElemConnection(9, 0, &n, four); }},
      {"ElemConnection null", [&] { return ModelAPI_ElemConnection(2, 0, nullptr, four); }},
      {"ElemConnection no beams", [&] { return ModelAPI_ElemConnection(1, 0, &n, four); }},
      {"ElementProperty one past", [&] { return ModelAPI_ElementProperty(2, 4, &n); }},
      {"ElementProperty null", [] { return ModelAPI_ElementProperty(2, 0, nullptr); }},
      {"NumProperty kind", [&] { return ModelAPI_NumProperty(4, &n); }},
      {"NumProperty null", [] { return ModelAPI_NumProperty(2, nullptr); }},
      {"IndexProperty null", [] { return ModelAPI_IndexProperty(0, nullptr); }},
      {"NameProperty one past", [&] { return ModelAPI_NameProperty(2, 1, text, 64, &id); }},
      {"NameProperty -1", [&] { return ModelAPI_NameProperty(2, -1, text, 64, &id); }},
      {"NameProperty no output", [] { return ModelAPI_NameProperty(2, 0, nullptr, 64, nullptr); }},
      {"BeamProperty none", [&] { return ModelAPI_BeamProperty(0, &n, &n, read, read); }},
      {"PlateProperty one past", [&] { return ModelAPI_PlateProperty(1, read, read); }},
      {"PlateProperty no output", [] { return ModelAPI_PlateProperty(0, nullptr, nullptr); }},
      {"BrickProperty none", [&] { return ModelAPI_BrickProperty(0, read); }},
      {"NumLoadCase null", [] { return ModelAPI_NumLoadCase(nullptr); }},
      {"LoadCaseData one past", [&] { return ModelAPI_LoadCaseData(1, text, 64, read); }},
      {"LoadCaseData no output", [] { return ModelAPI_LoadCaseData(0, nullptr, 64, nullptr); }},
      {"NumFreedomCase null", [] { return ModelAPI_NumFreedomCase(nullptr); }},
      {"FreedomCaseData one past", [&] { return ModelAPI_FreedomCaseData(1, text, 64, &n); }},
      {"FreedomCaseData no output", [] { return ModelAPI_FreedomCaseData(0, nullptr, 64, nullptr); }},
      {"ActiveCoordSys null", [] { return ModelAPI_ActiveCoordSys(nullptr); }},
      {"ActiveFreedomCase null", [] { return ModelAPI_ActiveFreedomCase(nullptr); }},
      {"Units null", [] { return ModelAPI_Units(nullptr); }},
      {"Link none", [&] { return ModelAPI_Link(0, &n, &n, four); }},
      {"AttributeID null", [] { return ModelAPI_AttributeID(2, 0, 5, 0, 0, nullptr); }},
      {"AttributeID entity", [&] { return ModelAPI_AttributeID(4, 0, 5, 0, 0, &id); }},
      {"AttributeID case one past", [&] { return ModelAPI_AttributeID(2, 0, 5, 0, 1, &id); }},
      {"Attribute case one past", [&] { return ModelAPI_Attribute(2, 0, 5, 0, 1, read, set, &n); }},
      {"Attribute no output", [] { return ModelAPI_Attribute(2, 0, 5, 0, 0, nullptr, nullptr, nullptr); }},
      {"AttributeFromID 99", [&] { return ModelAPI_AttributeFromID(2, 0, 5, 99, &n, &n, read, set, &n); }},
      {"AttributeFromID -1", [&] { return ModelAPI_AttributeFromID(2, 0, 5, -1, &n, &n, read, set, &n); }},
      {"SaveGraph null", [] { return ModelAPI_SaveGraph(nullptr, 0); }},
      {"SaveGraph no folder", [] { return ModelAPI_SaveGraph("/nonexistent/graph.txt", 0); }},
      {"Save null", [] { return ModelAPI_Save(nullptr, 0); }},
      {"Save no folder", [] { return ModelAPI_Save("/nonexistent/model.txt", 0); }},
  });
}

TEST_F(ExportArguments, ResultQueriesRefuseAndChangeNothing)
{
  auto plate = [&](int element, int selector, int component, int subType, int kase, int kind, int surface) {
    return [=, this] {
      return ModelAPI_PlateResult(element, selector, component, subType, kase, kind, surface, &points,
                                  &perPoint, codes, values);
    };
  };
  const char* paths[1] = {"/nonexistent/a.lsr"};
  int counts[1] = {5};
  ExpectRefused({
      {"SetProblem kind", [] { return ModelAPI_SetProblem(6, 0xffff); }},
      {"SetResultCases while open", [] { return ModelAPI_SetResultCases(0, 1); }},
      {"SolveProblem null", [] { return ModelAPI_SolveProblem(nullptr); }},
      {"SolveProblemInFiles none", [] { return ModelAPI_SolveProblemInFiles(0, nullptr, nullptr); }},
      {"SolveProblemInFiles cases", [&] { return ModelAPI_SolveProblemInFiles(1, paths, counts); }},
      {"OpenResultFile null", [&] { return ModelAPI_OpenResultFile(nullptr, 0, &n); }},
      {"OpenResultFile missing", [&] { return ModelAPI_OpenResultFile("/nonexistent/r.lsr", 0, &n); }},
      {"NodeResult one past", [&] { return ModelAPI_NodeResult(9, 0, 0, values); }},
      {"NodeResult -1", [&] { return ModelAPI_NodeResult(-1, 0, 0, values); }},
      {"NodeResult INT_MAX", [&] { return ModelAPI_NodeResult(INT_MAX, 0, 0, values); }},
      {"NodeResult block", [&] { return ModelAPI_NodeResult(0, 2, 0, values); }},
      {"NodeResult case one past", [&] { return ModelAPI_NodeResult(0, 0, 1, values); }},
      {"NodeResult case -1", [&] { return ModelAPI_NodeResult(0, 0, -1, values); }},
      {"NodeResult null", [] { return ModelAPI_NodeResult(0, 0, 0, nullptr); }},
      {"PlateResult plate 999", plate(999, 3, -1, 1, 0, 1, 0)},
      {"PlateResult plate -1", plate(-1, 3, -1, 1, 0, 1, 0)},
      {"PlateResult plate one past", plate(4, 3, -1, 1, 0, 1, 0)},
      {"PlateResult selector 10", plate(0, 10, -1, 1, 0, 1, 0)},
      {"PlateResult kind 99", plate(0, 3, -1, 1, 0, 99, 0)},
      {"PlateResult sub-type 9", plate(0, 3, -1, 9, 0, 1, 0)},
      {"PlateResult component 99", plate(0, 3, 99, 1, 0, 3, 0)},
      {"PlateResult surface 7", plate(0, 3, -1, 1, 0, 1, 7)},
      {"PlateResult case one past", plate(0, 3, -1, 1, 1, 1, 0)},
      {"PlateResult null values",
       [&] { return ModelAPI_PlateResult(0, 3, -1, 1, 0, 1, 0, &points, &perPoint, codes, nullptr); }},
      {"PlateResult null counts",
       [&] { return ModelAPI_PlateResult(0, 3, -1, 1, 0, 1, 0, nullptr, nullptr, codes, values); }},
      {"BrickResult no bricks",
       [&] { return ModelAPI_BrickResult(0, 0, 1, 0, 0, &points, &perPoint, values); }},
      {"BeamResult no beams",
       [&] { return ModelAPI_BeamResult(0, 0, 0, 2, &points, &perPoint, positions, values); }},
      {"BeamPosResult no beams", [&] { return ModelAPI_BeamPosResult(0, 0, 0, 1, positions, values); }},
      {"BeamEndRelResult no beams",
       [&] {
         bool released[12] = {};
         return ModelAPI_BeamEndRelResult(0, 0, released, values);
       }},
      {"BeamDispl no beams", [&] { return ModelAPI_BeamDispl(0, 0, 2, values, local, global); }},
      {"BeamPosDispl no beams", [&] { return ModelAPI_BeamPosDispl(0, 0, 0.5, local, global); }},
      {"PlateResultValid one past", [&] { return ModelAPI_PlateResultValid(4, ids, &n); }},
      {"PlateResultValid null", [&] { return ModelAPI_PlateResultValid(0, nullptr, &n); }},
      {"BrickResultValid no bricks", [&] { return ModelAPI_BrickResultValid(0, ids, &n); }},
      {"PlateVIDLabel selector", [&] { return ModelAPI_PlateVIDLabel(10, 0, 0, text); }},
      {"PlateVIDLabel null", [] { return ModelAPI_PlateVIDLabel(3, 0, 0, nullptr); }},
      {"BrickResultLabel no bricks", [&] { return ModelAPI_BrickResultLabel(0, 0, 1, &n, text); }},
      {"NumResultCase null", [] { return ModelAPI_NumResultCase(nullptr); }},
      {"ResultCaseData one past", [&] { return ModelAPI_ResultCaseData(1, text, 64); }},
      {"ResultCaseData null", [] { return ModelAPI_ResultCaseData(0, nullptr, 64); }},
      {"IsOpenResultFile null", [] { return ModelAPI_IsOpenResultFile(nullptr); }},
  });
}

// Calls out of order: each state the road passes through, and the calls
// that state cannot answer.
TEST_F(ExportArguments, CallsOutOfOrderAnswerTheirCodes)
{
  const struct {
    const char* state;
    std::function<void()> reach;
    std::vector<std::pair<BadCall, int>> calls;
  } states[] = {
      {"no model",
       [] { ASSERT_EQ(ModelAPI_Close(), 0); },
       {{{"SetNodeCoord", [&] { return ModelAPI_SetNodeCoord(0, xyz); }}, 3},
        {{"NodeResult", [&] { return ModelAPI_NodeResult(0, 0, 0, values); }}, 3},
        {{"SolveProblem", [&] { return ModelAPI_SolveProblem(path.c_str()); }}, 3},
        {{"CloseResultFile", [] { return ModelAPI_CloseResultFile(); }}, 3}}},
      {"no problem",
       [] {
         ASSERT_EQ(ModelAPI_Init(), 0);
         ASSERT_EQ(ModelAPI_SetNumElement(0, 4), 0);
       },
       {{{"SolveProblem", [&] { return ModelAPI_SolveProblem(path.c_str()); }}, 11},
        {{"NodeResult", [&] { return ModelAPI_NodeResult(0, 0, 0, values); }}, 10},
        {{"CloseResultFile", [] { return ModelAPI_CloseResultFile(); }}, 10}}},
      {"problem not run",
       [] { ASSERT_EQ(ModelAPI_SetProblem(0, 0xffff), 0); },
       {{{"NodeResult", [&] { return ModelAPI_NodeResult(0, 0, 0, values); }}, 13},
        {{"CloseResultFile", [] { return ModelAPI_CloseResultFile(); }}, 14}}},
      {"geometric model",
       [] {
         ASSERT_EQ(ModelAPI_Close(), 0);
         ASSERT_EQ(GeoAPI_Init(), 0);
       },
       {{{"Init", [] { return ModelAPI_Init(); }}, 2},
        {{"Close", [] { return ModelAPI_Close(); }}, 2},
        {{"SetNumElement", [] { return ModelAPI_SetNumElement(0, 3); }}, 2},
        {{"GeoAPI_SetNumElement INT_MAX", [] { return GeoAPI_SetNumElement(0, INT_MAX); }}, 1002},
        {{"GeoAPI_SetVertexCoord null", [] { return GeoAPI_SetVertexCoord(0, nullptr); }}, 1002}}},
  };
  for (const auto& state : states) {
    SCOPED_TRACE(state.state);
    state.reach();
    for (const auto& [bad, code] : state.calls) {
      SCOPED_TRACE(bad.name);
      EXPECT_EQ(bad.call(), code);
    }
  }
  ASSERT_EQ(GeoAPI_Close(), 0);
}

// A result file closed once is not closed again.
TEST_F(ExportArguments, SecondCloseOfTheResultFile)
{
  EXPECT_EQ(ModelAPI_CloseResultFile(), 0);
  EXPECT_EQ(ModelAPI_CloseResultFile(), 14);
  bool open = true;
  ASSERT_EQ(ModelAPI_IsOpenResultFile(&open), 0);
  EXPECT_FALSE(open);
  int cases = 0;
  ASSERT_EQ(ModelAPI_OpenResultFile(path.c_str(), 0, &cases), 0);
  EXPECT_EQ(cases, 1);
}

} // namespace
