// Every export given what it cannot use: a null pointer, -1, one past the
// last, INT_MAX, a kind that does not exist, or a call out of order. Each
// must answer a code, and leave the model and its open result file as
// they were.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "solver/ExportModelTest.h"
#include "solver/SlabMesh.h"
#include "solver/core/TarqSolver.h"

namespace {

using TarqTest::ExportModelTest;

// Pairs an export call with the label that a failing assertion prints. The label is held as a bare
// pointer, so it must live as long as the table; the tables here use string literals.
struct BadCall {
  const char* name;
  // Type erasure lets one table hold plain lambdas, capturing ones and the mutable one that owns
  // its node list. A lambda with [&] refers to the test's locals, so its table must be run before
  // they go out of scope.
  std::function<int()> call;
};

// Each call answers a code, and what `take` shows is as it was before.
template <class Take> void ExpectEachRefused(Take take, const std::vector<BadCall>& calls)
{
  // Taken once, before the first call. Every later snapshot is compared with this one and not with
  // the one just before, so a change made by one row can make the rows after it fail too; the
  // first label reported is the one to look at.
  const auto before = take();
  for (const BadCall& bad : calls) {
    // The label is attached to each failure raised in this loop body, including one raised inside
    // take().
    SCOPED_TRACE(bad.name);
    // Any nonzero code will do here; exact codes are the business of ExpectCodesInTurn. An EXPECT
    // rather than an ASSERT lets the remaining rows run after a failure.
    EXPECT_NE(bad.call(), 0);
    // Takes a fresh snapshot after each row, so the nine rows of TableRows cost ten snapshots in
    // all. Comparing inside EXPECT_TRUE keeps whole saved models out of the failure message.
    EXPECT_TRUE(take() == before);
  }
}

// The value tables and time list of either side, given what they cannot
// hold: the model's and the geometry's exports take the same arguments.
std::vector<BadCall> TableRows(int (*addTable)(int, int, double*, double*, int*),
                               int (*setTimeTable)(int, int*, double*))
{
  // Static because the returned lambdas run after this function has ended. A [=] lambda refers to
  // statics directly, whereas local arrays would be copied into it as const and could not be
  // passed as double*. The two function pointers are parameters, so they do need the copy.
  static double xy[2] = {0, 1}, zero[1] = {0.0};
  // The time table rows are built round the pair of 1 step and the increment at xy + 1, which is
  // 1.0. One row swaps in -1 steps and another an increment of 0.0, so each has a single bad
  // argument.
  static int steps[1] = {1}, negative[1] = {-1}, index = 0;
  // The count of 2 matches the two entries of xy. With INT_MAX the same arrays are far too short,
  // so the count has to be refused before any entry is read.
  return {
      {"AddTable kind", [=] { return addTable(7, 2, xy, xy, &index); }},
      {"AddTable -1", [=] { return addTable(0, -1, xy, xy, &index); }},
      {"AddTable INT_MAX", [=] { return addTable(0, INT_MAX, xy, xy, &index); }},
      {"AddTable null", [=] { return addTable(0, 2, nullptr, nullptr, &index); }},
      {"SetTimeTable -1", [=] { return setTimeTable(-1, steps, xy + 1); }},
      {"SetTimeTable INT_MAX", [=] { return setTimeTable(INT_MAX, steps, xy + 1); }},
      {"SetTimeTable null", [=] { return setTimeTable(1, nullptr, nullptr); }},
      {"SetTimeTable negative steps", [=] { return setTimeTable(1, negative, xy + 1); }},
      {"SetTimeTable zero increment", [=] { return setTimeTable(1, steps, zero); }},
  };
}

// A state a road passes through, the calls it cannot answer and their codes.
struct OrderState {
  const char* state;
  // Moves on from wherever the state before it ended, not from a fresh start, so the order of the
  // list is part of the test.
  std::function<void()> reach;
  // Each call with the exact code it must answer. A code of 0 is allowed, for a call that must
  // succeed at that point and so moves the state on for the next one.
  std::vector<std::pair<BadCall, int>> calls;
};

// Runs the states, and the calls within each, strictly in the order given. Unlike
// ExpectEachRefused it takes no snapshot: what it checks is the exact code.
void ExpectCodesInTurn(const std::vector<OrderState>& states)
{
  for (const OrderState& state : states) {
    SCOPED_TRACE(state.state);
    // An ASSERT that fails inside reach() leaves that lambda alone, and the calls below still run,
    // then from the wrong state. When several codes fail together, look at the first failure.
    state.reach();
    for (const auto& [bad, code] : state.calls) {
      SCOPED_TRACE(bad.name);
      EXPECT_EQ(bad.call(), code);
    }
  }
}

// The model as an exchange file at the path.
std::string SavedModel(const std::string& file)
{
  // EXPECT and not ASSERT, because ASSERT macros need a function returning void. After a failed
  // save the function goes on and returns whatever can be read at the path, with the test already
  // marked as failed.
  EXPECT_EQ(ModelAPI_Save(file.c_str(), 0), 0);
  // Binary mode keeps line ends untranslated, so two saved models are compared byte for byte.
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  // Copies the whole file at once. From a file that is empty or did not open nothing is inserted,
  // and the result is an empty string.
  text << in.rdbuf();
  return text.str();
}

// What a refused call must not change: the model as the exchange file
// holds it, whether the result file is open, its cases and a node's values.
struct Snapshot {
  std::string model;
  bool open = false;
  // Starts at -1 so that a count that was not written can be told from a count of zero cases.
  int cases = -1;
  // Filled by Take() to a fixed 64 entries, so snapshots with and without an open result file have
  // vectors of the same length.
  std::vector<double> values;

  // Compares member by member, so a member added later is covered without further work. The
  // doubles are compared exactly, with no tolerance, which suits values read twice from the same
  // file; a NaN among them would make a snapshot differ even from itself.
  bool operator==(const Snapshot&) const = default;
};

// The numbers in the test tables depend on the size of this slab. With 9 nodes and 4 plates, node
// 9 and plate 4 are the first numbers past the end, and case 1 is past the single case 0. A change
// to the grid in BuildAndOpen has to be carried into the tables, or rows labelled "one past" would
// name things that exist.
class ExportArguments : public ExportModelTest {
protected:
  // A slab of 2 × 2 plates (9 nodes, 4 plates, one plate property, one
  // load and one freedom case, no beams, bricks, links or tables), solved
  // and its result file open.
  void SetUp() override
  {
    // Must come first: it leaves a model open, which the slab is then sent to. GeoExportArguments
    // relies on the same fact when it closes that model right after this call.
    ExportModelTest::SetUp();
    // A failed ASSERT in here returns from BuildAndOpen alone, but GoogleTest then skips the test
    // body, so no table runs against a half-built slab.
    BuildAndOpen();
  }

  // Kept apart from SetUp so that a test that has restarted the model can build the same slab
  // again, as RefusedResultFileKeepsTheOpenOne does.
  void BuildAndOpen()
  {
    TarqTest::SlabMesh slab;
    // Two by two cells give 3 × 3 = 9 nodes, numbered 0 to 8, and 4 plates, numbered 0 to 3.
    slab.AddGrid(0.0, 0.0, 2, 2, 1.0);
    ASSERT_EQ(slab.Send(1), 0);
    // The bound is the plate count of the grid above and must follow it.
    for (int plate = 0; plate < 4; ++plate)
      ASSERT_EQ(TarqTest::Pressure(plate, 0, 1e3), 0);
    // Comes last because the solve works on the slab and the loads as they stand at that moment.
    SolveAndOpen();
  }

  // Reads the state back through the exports themselves. These reads must not alter anything they
  // report, or each row would fail on account of the snapshot rather than of its own call.
  Snapshot Take()
  {
    Snapshot s;
    // One scratch name serves every snapshot, since SavedModel reads the text back at once and the
    // string is what is kept.
    s.model = SavedModel(Scratch("snapshot.txt").string());
    EXPECT_EQ(ModelAPI_IsOpenResultFile(&s.open), 0);
    // The code is left unchecked here; if the call writes nothing, the count stays at -1 and still
    // takes part in the comparison.
    ModelAPI_NumResultCase(&s.cases);
    // Zeroed before the read, so the entries that NodeResult does not write are equal in every
    // snapshot.
    s.values.assign(64, 0.0);
    // Without results NodeResult answers a nonzero code, as CallsOutOfOrderAnswerTheirCodes
    // expects, so asking it with no file open would fail the check below for the wrong reason.
    if (s.open) {
      // Node 4 lies within 0 to 8, and case 0 is the one case the file holds.
      EXPECT_EQ(ModelAPI_NodeResult(4, 0, 0, s.values.data()), 0);
    }
    return s;
  }

  // Runs a table of refused calls against the solved slab. It insists on an open result file
  // first, because Take() leaves the node's values at zero without one and the comparison would
  // then say nothing about the results.
  void ExpectRefused(const std::vector<BadCall>& calls)
  {
    // A failure here returns from this helper alone; a test that calls it again for a second table
    // carries on with that one.
    ASSERT_TRUE(Take().open);
    ExpectEachRefused([this] { return Take(); }, calls);
  }

  // Arguments shared by the tables. They are kept usable, so that a row fails for the one thing
  // its label names. GoogleTest makes a new fixture object for each test, so whatever a call
  // writes into them does not reach the next test.
  double xyz[3] = {1, 2, 3};
  // The entries not listed are zero. Both arrays are passed whole, by pointer and without a
  // length.
  double section[20] = {0.2, 0.2}, material[128] = {30e9, 0.2};
  // `values` serves in both directions: as zeroed input to SetLoadCaseData and AddUCS, and as the
  // output buffer of the result queries. Like the other arrays here, it is not part of the
  // snapshot.
  double values[256] = {}, positions[8] = {0.5}, local[12] = {}, global[12] = {};
  double pressure[3] = {1, -1e3, 0}, restraint[12] = {};
  bool flags[12] = {true, true, false, false, false, true};
  // `four` is a valid connection for a plate of this slab, its nodes all being below 9. Rows that
  // spoil the count or the element number use it so that the nodes are not at fault.
  int four[4] = {0, 1, 4, 3}, n = 0, id = 0, index = 0, ids[16] = {}, codes[64] = {};
  int points = 0, perPoint = 0, steps[1] = {1};
  char text[64] = {};
};

// In these rows the first argument names the kind of element: 0 for nodes, 1 for beams, 2 for
// plates. The slab has no beams, so any beam number is already out of range.
TEST_F(ExportArguments, ModelBuildingRefusesAndChangesNothing)
{
  // Makes a call that connects plate 0 to the given nodes. The count comes from the list itself,
  // so it fits and the one bad node number is what must be refused: {0, 1, 9, 3} passes a count of
  // 4 with node 9, the first that does not exist.
  auto plate = [&](std::vector<int> nodes) {
    // The list is captured by copy because the parameter is gone once the outer lambda returns.
    // `mutable` is needed for data() to give the int* that the export takes; in a const lambda it
    // would give a const int*.
    return [nodes]() mutable {
      return ModelAPI_SetElemConnection(2, 0, static_cast<int>(nodes.size()), nodes.data());
    };
  };
  // Both exports take their number through a pointer to non-const int, hence the casts in the
  // rows. The slab has one coordinate system and one freedom case, each numbered 0, so 1 is just
  // past the end and -1 just below the start.
  const int one = 1, minus = -1;
  // Node 0 exists and node 9 does not, so a call that checks the first node alone would wrongly
  // accept the pair.
  int past[2] = {0, 9};
  // Hides the fixture's `path` within this test. As a typed null pointer it stands for a file name
  // that was not given.
  const char* path = nullptr;
  // The attribute rows vary one call at a time. The pressure rows start from (2, 0, 5, 0, 0,
  // pressure, flags, 0, &id), where the first two arguments name plate 0, the third the attribute
  // kind and the fifth the load case. "load case one past" turns the fifth into 1, "plate one
  // past" the second into 4 and "kind" the third into 99. Keep to one change in a new row, or it
  // no longer shows which check refused it.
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
      // The model holds the global system alone.
      {"AddAttribute restraint's system one past",
       [&] { return ModelAPI_AddAttribute(0, 0, 0, 0, 0, restraint, flags, 1, &id); }},
      {"AddAttribute restraint's system -1",
       [&] { return ModelAPI_AddAttribute(0, 0, 0, 0, 0, restraint, flags, -1, &id); }},
      {"AddAttribute spring's system INT_MAX",
       [&] { return ModelAPI_AddAttribute(0, 0, 1, 0, 0, xyz, flags, INT_MAX, &id); }},
      {"AddAttribute mass's system one past",
       [&] { return ModelAPI_AddAttribute(0, 0, 3, 0, 0, xyz, flags, 1, &id); }},
      {"AddAttribute temperature's table one past",
       [&] {
         // The table number travels as a double, in the third value. The slab has no tables, so 99
         // cannot name one.
         double temperature[3] = {0, 20, 99};
         return ModelAPI_AddAttribute(0, 0, 6, 0, 0, temperature, nullptr, 0, &id);
       }},
      {"AddAttribute temperature's table not a number",
       [&] {
         // Every ordered comparison with NaN is false, so a check that refuses when value < 0 or
         // value >= count would let it pass. The check has to ask whether the value lies inside
         // the range and refuse when it does not.
         double temperature[3] = {0, 20, std::nan("")};
         return ModelAPI_AddAttribute(0, 0, 6, 0, 0, temperature, nullptr, 0, &id);
       }},
      {"AddAttribute temperature's table beyond an int",
       [&] {
         // Converting a double that does not fit an int is undefined behaviour in C++, so 1e300
         // has to be refused while it is still a double, before any cast.
         double temperature[3] = {0, 20, 1e300};
         return ModelAPI_AddAttribute(0, 0, 6, 0, 0, temperature, nullptr, 0, &id);
       }},
      {"SetAttribute restraint's system one past",
       [&] { return ModelAPI_SetAttribute(0, 0, 0, 0, 0, restraint, flags, 1, 0); }},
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
  // A second call, with its own starting snapshot. The rows are shared with the geometry's test,
  // which passes its own pair of functions.
  ExpectRefused(TableRows(ModelAPI_AddTable, ModelAPI_SetTimeTable));
}

// A query has nothing to alter in the model, yet it can still move the state of the open result
// file or write through a bad pointer, so it goes through the same snapshots as the building
// calls.
TEST_F(ExportArguments, QueriesRefuseAndChangeNothing)
{
  // Output space for the property, load case and attribute queries, kept apart from `section` and
  // `material`, which hold input. Rows may pass it for two outputs at once, since a refused call's
  // output is not looked at.
  double read[128] = {};
  bool set[12] = {};
  // A null stands beside numbers that are valid, so the null alone is the reason for the refusal:
  // NodeCoord(0, nullptr) asks for a node that exists. Rows labelled "no output" pass null for all
  // the outputs of a call at once.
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
  // Makes a plate query from its seven numbers, with good output pointers. Most rows change one
  // number of (0, 3, -1, 1, 0, 1, 0): "plate one past" turns the first into 4 and "case one past"
  // the fifth into 1. The component row also changes the kind, to 3. The name `kase` avoids the
  // keyword.
  auto plate = [&](int element, int selector, int component, int subType, int kase, int kind, int surface) {
    // The numbers are copied because the factory's parameters are gone when the call runs. `this`
    // is captured for the output members, which belong to the fixture and outlive the table.
    return [=, this] {
      return ModelAPI_PlateResult(element, selector, component, subType, kase, kind, surface, &points,
                                  &perPoint, codes, values);
    };
  };
  // The path lies in a folder that does not exist, so no result file can be created there.
  const char* paths[1] = {"/nonexistent/a.lsr"};
  // Asks for 5 cases in a single file, while the slab has one load case and one freedom case.
  int counts[1] = {5};
  // Several rows try to open or solve while a result file is already open. The open flag, the case
  // count and the values of node 4 in the snapshot show whether that file survived the refusal.
  // "SetResultCases while open" depends on the open file, which ExpectRefused has made sure of.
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
         // Room for the released flags, so that the lack of beams is the one thing wrong with the
         // call.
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
      {"PlateVIDLabel column 4", [&] { return ModelAPI_PlateVIDLabel(3, 4, 0, text); }},
      {"PlateVIDLabel column -1", [&] { return ModelAPI_PlateVIDLabel(7, -1, 0, text); }},
      {"PlateVIDLabel column INT_MAX", [&] { return ModelAPI_PlateVIDLabel(9, INT_MAX, 0, text); }},
      {"PlateVIDLabel label one past", [&] { return ModelAPI_PlateVIDLabel(6, 0, 1, text); }},
      {"PlateVIDLabel label -1", [&] { return ModelAPI_PlateVIDLabel(8, 0, -1, text); }},
      {"PlateVIDLabel label INT_MAX", [&] { return ModelAPI_PlateVIDLabel(5, 0, INT_MAX, text); }},
      {"PlateVIDLabel empty list", [&] { return ModelAPI_PlateVIDLabel(9, 3, 0, text); }},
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
  // The walk starts from the solved slab of SetUp: the model is closed, begun again without a
  // problem, given a problem that is not run, and at last replaced by a geometric model. The same
  // call changes its answer on the way: CloseResultFile gives 3 with no model, 10 with no problem
  // and 14 with a problem but no open file. A state moved to another place would meet different
  // codes.
  const std::vector<OrderState> states = {
      {"no model",
       [] { ASSERT_EQ(ModelAPI_Close(), 0); },
       {{{"SetNodeCoord", [&] { return ModelAPI_SetNodeCoord(0, xyz); }}, 3},
        {{"NodeResult", [&] { return ModelAPI_NodeResult(0, 0, 0, values); }}, 3},
        {{"SolveProblem", [&] { return ModelAPI_SolveProblem(path.c_str()); }}, 3},
        {{"CloseResultFile", [] { return ModelAPI_CloseResultFile(); }}, 3}}},
      {"no problem",
       [] {
         // Possible because the state before closed the slab. From here on a model exists, so the
         // answers change from 3 to 11 for a solve and 10 for the result calls.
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
         // The model has to go first, since GeoAPI_Init refuses to start beside one.
         ASSERT_EQ(ModelAPI_Close(), 0);
         ASSERT_EQ(GeoAPI_Init(), 0);
       },
       {{{"Init", [] { return ModelAPI_Init(); }}, 2},
        {{"Close", [] { return ModelAPI_Close(); }}, 2},
        {{"SetNumElement", [] { return ModelAPI_SetNumElement(0, 3); }}, 2},
        {{"GeoAPI_SetNumElement INT_MAX", [] { return GeoAPI_SetNumElement(0, INT_MAX); }}, 1002},
        {{"GeoAPI_SetVertexCoord null", [] { return GeoAPI_SetVertexCoord(0, nullptr); }}, 1002}}},
  };
  ExpectCodesInTurn(states);
  // While the geometry is open ModelAPI_Close answers 2, as the last state has just shown, so the
  // geometry must be closed through its own call before the fixture is torn down.
  ASSERT_EQ(GeoAPI_Close(), 0);
}

// A file that opens but is not this model's results (a text file, a cut
// copy of its own results, the results of another model) is refused, and
// the result file open before stays open and readable.
TEST_F(ExportArguments, RefusedResultFileKeepsTheOpenOne)
{
  // The local `text` hides the fixture's character buffer of the same name.
  const std::string text = Scratch("text.lsr").string(), cut = Scratch("cut.lsr").string(),
                    other = Scratch("other.lsr").string();
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before anyone opens it.
  std::ofstream(text) << "Tarq-LSR 02.000 is not enough\n";
  {
    // Read before Restart(), while `path` still holds the results that SetUp solved.
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses round the first iterator matter: without them the line would declare a
    // function instead of a string.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Makes sure that the cut leaves a sizeable beginning to be read: from 2049 bytes, 2049 / 2 =
    // 1024 are kept. With a tiny or empty file the row for the cut copy would test little more
    // than an empty one.
    ASSERT_GT(bytes.size(), 2048u);
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }
  // A slab of 3 x 3 plates solved into its own file, then this test's
  // slab again, open.
  Restart();
  // Three by three cells give 16 nodes and 9 plates against the 9 nodes and 4 plates of the usual
  // slab, so its results cannot belong to that model.
  TarqTest::SlabMesh larger;
  larger.AddGrid(0.0, 0.0, 3, 3, 1.0);
  ASSERT_EQ(larger.Send(1), 0);
  ASSERT_EQ(TarqTest::Pressure(0, 0, 1e3), 0);
  // The problem is set and solved by hand here because the results must go to `other` and are not
  // to be opened.
  ASSERT_EQ(ModelAPI_SetProblem(0, 0xffff), 0);
  ASSERT_EQ(ModelAPI_SolveProblem(other.c_str()), 0);
  // Drops the larger slab, so that its nodes and plates do not mix with those sent next.
  Restart();
  // Solves the usual slab again and opens its results, which ExpectRefused needs before it runs a
  // row.
  BuildAndOpen();
  // After each refusal Take() reads node 4 again through the file that was open before, so a call
  // that closes the old file before it has checked the new one fails here.
  ExpectRefused({
      {"text file", [&] { return ModelAPI_OpenResultFile(text.c_str(), 0, &n); }},
      {"cut results", [&] { return ModelAPI_OpenResultFile(cut.c_str(), 0, &n); }},
      {"another model's results", [&] { return ModelAPI_OpenResultFile(other.c_str(), 0, &n); }},
      {"a folder", [&] { return ModelAPI_OpenResultFile("/", 0, &n); }},
  });
}

// A result file closed once is not closed again.
TEST_F(ExportArguments, SecondCloseOfTheResultFile)
{
  // The answer 0 also shows that SetUp had left the file open; otherwise the second answer would
  // prove nothing.
  EXPECT_EQ(ModelAPI_CloseResultFile(), 0);
  // The same code as for a problem that was not run: in both states there is a problem but no open
  // result file.
  EXPECT_EQ(ModelAPI_CloseResultFile(), 14);
  // Starts as true, so a query that answers 0 without writing would be caught by the check that
  // follows.
  bool open = true;
  ASSERT_EQ(ModelAPI_IsOpenResultFile(&open), 0);
  EXPECT_FALSE(open);
  int cases = 0;
  // Closing must not spoil the file or the model: the same results open again, and the count goes
  // from its starting 0 to the one case solved.
  ASSERT_EQ(ModelAPI_OpenResultFile(path.c_str(), 0, &cases), 0);
  EXPECT_EQ(cases, 1);
}

// The geometric side: a 2 x 1 rectangle of four vertices, one region
// bounded by them with a plate property, one load case, one value table,
// its lower left corner held and its right edge pushed, meshed (which
// publishes the generated model). A refused call leaves the vertices, the
// loops, the mesh and the model the geometry generates as they were.
struct GeoSnapshot {
  // Flat lists with four numbers to an entry: x, y, z and spacing for a vertex, x, y, z and number
  // for a mesh node. The four corners make 16 entries.
  std::vector<double> vertices, mesh;
  // `loops` holds three numbers per region, then for each of its loops the kind and the vertices.
  // One loop of four vertices takes 3 + 1 + 4 = 8 entries. `faces` holds five per mesh face: four
  // nodes and the marker.
  std::vector<int> loops, faces;
  std::string generated;

  // Exact equality again. It works because a mesh that nobody rebuilt is read back with the same
  // coordinates each time.
  bool operator==(const GeoSnapshot&) const = default;
};

// Sets up the geometric road, whose state lives behind the exports and not in this object. The
// tables depend on the counts made here: vertices and region edges run from 0 to 3, and there is a
// single region, property, load case and table, each numbered 0, so 1 is the first number past the
// end for those.
class GeoExportArguments : public ExportModelTest {
protected:
  void SetUp() override
  {
    ExportModelTest::SetUp();
    // The base fixture has begun a model, and GeoAPI_Init answers 1000 as long as one is open.
    ASSERT_EQ(ModelAPI_Close(), 0);
    ASSERT_EQ(GeoAPI_Init(), 0);
    Rectangle();
    // Starts at -1, a number that SetRegionProperty refuses, so an index left unwritten would stop
    // the set-up at the next step.
    int property = -1;
    ASSERT_EQ(GeoAPI_AddProperty(2, nullptr, &property), 0);
    ASSERT_EQ(GeoAPI_SetRegionProperty(property, section, material), 0);
    ASSERT_EQ(GeoAPI_SetElementProperty(2, 0, property), 0);
    // The null means that the new number is not asked for, which this call and the next ones
    // accept.
    ASSERT_EQ(GeoAPI_AddLoadCase(nullptr), 0);
    ASSERT_EQ(GeoAPI_AddTable(0, 2, xy, xy, nullptr), 0);
    // Holds vertex 0, at the origin, in the first direction, the one flag set in `dx`, at the
    // value 0 from `held`.
    ASSERT_EQ(GeoAPI_AddAttribute(0, 0, 0, 0, 0, held, dx, 0), 0);
    // Edge 1 of region 0 runs from vertex 1 at (2, 0) to vertex 2 at (2, 1), which is the right
    // side.
    ASSERT_EQ(GeoAPI_AddAttribute(2, 0, 0, 1, 0, pressure, nullptr, 0), 0);
    // Built after the geometry, property and attributes are complete. Take() relies on it, since
    // the mesh queries answer 1007 for a region that is not meshed.
    ASSERT_EQ(MeshAPI_BuildAll(1), 0);
    // Kept because the node and face counts are the mesher's choice. The mesh test uses them as
    // the first numbers past the end.
    ASSERT_EQ(MeshAPI_GetNumCoord(0, &meshNodes), 0);
    ASSERT_EQ(MeshAPI_GetNumElement(0, &meshFaces), 0);
  }

  // The geometry goes first, as ModelAPI calls answer 2 while it is open. The code is not checked
  // because a test may have closed it already, as the last state of
  // CallsOutOfOrderAnswerTheirCodes does.
  void TearDown() override
  {
    GeoAPI_Close();
    ExportModelTest::TearDown();
  }

  // Vertices 0-3 counter-clockwise from the origin, spacing 0.5, and one
  // region bounded by them (boundaries 0-3 from the bottom one).
  static void Rectangle()
  {
    // The corners in the order of the loop below, so edge i runs from corner i to the next one,
    // and edge 3 back from (0, 1) to the origin.
    const double corners[4][2] = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
    // The count comes before the coordinates, because SetVertexCoord refuses a number at or past
    // it.
    ASSERT_EQ(GeoAPI_SetNumElement(0, 4), 0);
    for (int i = 0; i < 4; ++i) {
      SVertexCoord c(corners[i][0], corners[i][1], 0, 0.5);
      ASSERT_EQ(GeoAPI_SetVertexCoord(i, &c), 0);
    }
    // The region has to exist before a loop can be added to it.
    ASSERT_EQ(GeoAPI_SetNumElement(2, 1), 0);
    int loop[4] = {0, 1, 2, 3};
    ASSERT_EQ(GeoAPI_AddLoop2(0, 4, loop, 1, nullptr), 0);
  }

  // Reads vertices, loops and mesh through the queries, then generates a model and saves it. It
  // needs every region to be meshed, so it suits the tables of refused calls but not the tests
  // that walk through unmeshed states.
  GeoSnapshot Take()
  {
    GeoSnapshot s;
    int count = 0;
    EXPECT_EQ(GeoAPI_NumElement(0, &count), 0);
    for (int v = 0; v < count; ++v) {
      SVertexCoord c;
      EXPECT_EQ(GeoAPI_VertexCoord(v, &c), 0);
      s.vertices.insert(s.vertices.end(), {c.x, c.y, c.z, c.spacing});
    }
    EXPECT_EQ(GeoAPI_NumElement(2, &count), 0);
    for (int r = 0; r < count; ++r) {
      // Zeroed so that a query that fails leaves no loops to read and an empty vertex list instead
      // of stray sizes.
      int loops = 0, largest = 0, flag = 0;
      EXPECT_EQ(GeoAPI_GetRegionLoop(r, &loops, &largest, &flag), 0);
      s.loops.insert(s.loops.end(), {loops, largest, flag});
      for (int l = 0; l < loops; ++l) {
        // Sized by `largest` for every loop of the region and filled with -1. A shorter loop keeps
        // -1 in the places that were not written, so each loop takes the same room: with `largest`
        // at 4, a loop of three ends in one -1.
        std::vector<int> vertices(static_cast<size_t>(largest), -1);
        int kind = -1;
        EXPECT_EQ(GeoAPI_GetLoop(r, l, nullptr, vertices.data(), &kind), 0);
        s.loops.push_back(kind);
        s.loops.insert(s.loops.end(), vertices.begin(), vertices.end());
      }
      int nodes = 0, faces = 0;
      EXPECT_EQ(MeshAPI_GetNumCoord(r, &nodes), 0);
      EXPECT_EQ(MeshAPI_GetNumElement(r, &faces), 0);
      for (int i = 0; i < nodes; ++i) {
        SMeshCoord c;
        EXPECT_EQ(MeshAPI_GetCoord(r, i, &c), 0);
        // The number is converted to double so that it can share the list with the coordinates.
        s.mesh.insert(s.mesh.end(), {c.x, c.y, c.z, double(c.number)});
      }
      for (int f = 0; f < faces; ++f) {
        SMeshConnection c;
        EXPECT_EQ(MeshAPI_GetConnection(r, f, &c, 1), 0);
        s.faces.insert(s.faces.end(), {c.nodes[0], c.nodes[1], c.nodes[2], c.nodes[3], c.marker});
      }
    }
    // What a model generated now holds: cases, tables, properties and the
    // attributes given to the geometry.
    EXPECT_EQ(GeoAPI_GenerateFem(), 0);
    // Saved right after a fresh generation, because a case, table or attribute slipped in by a
    // refused call would not show in a model generated before it.
    s.generated = SavedModel(Scratch("generated.txt").string());
    return s;
  }

  // Needs no check for an open result file, unlike the helper of the same name in ExportArguments,
  // since this snapshot reads no results.
  void ExpectRefused(const std::vector<BadCall>& calls)
  {
    ExpectEachRefused([this] { return Take(); }, calls);
  }

  double section[20] = {0.1, 0.1}, material[128] = {1e6, 0.2};
  // `xy` gives both columns of the table added in SetUp, and `held` is all zeros.
  double xy[2] = {0, 1}, held[12] = {}, pressure[1] = {1e3};
  bool dx[12] = {true};
  // Filled at the end of SetUp from the built mesh.
  int meshNodes = 0, meshFaces = 0;
};

TEST_F(GeoExportArguments, GeometryRefusesAndChangesNothing)
{
  // The point (5, 5) lies away from all four corners, so if one of these calls did store it the
  // snapshot would differ.
  SVertexCoord coord(5, 5, 0, 0.5);
  // The bad vertex comes last in `past` and `minus`, so the whole loop has to be checked before
  // any of it is stored. `two` has valid vertices but encloses no area.
  int four[4] = {0, 1, 2, 3}, past[3] = {0, 1, 4}, minus[3] = {0, 1, -1}, two[2] = {0, 1};
  // Goes (0, 0), (0, 1), (2, 1), (2, 0). The shoelace sum is 0 - 2 - 2 + 0 = -4, a signed area of
  // -2, while the loop made in Rectangle() gives +2.
  int clockwise[4] = {0, 3, 2, 1};
  int n = 0, a = 0, b = 0, c = 0, vertices[8] = {};
  double data[5] = {};
  const std::string text = Scratch("text.geo").string();
  // The file exists and can be read, so the refusal has to come from its content and not from a
  // failed open.
  std::ofstream(text) << "no geometry here\n";
  // The rows for Load and BuildAll matter most for the snapshot: a call that throws away the old
  // geometry or mesh before it has checked its argument would answer a code and still fail here.
  // The rows for SetPropertyTable use table 0, which exists, wherever something else is wrong.
  ExpectRefused({
      {"SetNumElement kind", [] { return GeoAPI_SetNumElement(1, 3); }},
      {"SetNumElement -1", [] { return GeoAPI_SetNumElement(0, -1); }},
      {"SetNumElement INT_MAX", [] { return GeoAPI_SetNumElement(0, INT_MAX); }},
      {"SetNumElement regions past the cap", [] { return GeoAPI_SetNumElement(2, 1000001); }},
      {"NumElement kind", [&] { return GeoAPI_NumElement(1, &n); }},
      {"NumElement null", [] { return GeoAPI_NumElement(0, nullptr); }},
      {"SetVertexCoord one past", [&] { return GeoAPI_SetVertexCoord(4, &coord); }},
      {"SetVertexCoord -1", [&] { return GeoAPI_SetVertexCoord(-1, &coord); }},
      {"SetVertexCoord INT_MAX", [&] { return GeoAPI_SetVertexCoord(INT_MAX, &coord); }},
      {"SetVertexCoord null", [] { return GeoAPI_SetVertexCoord(0, nullptr); }},
      {"VertexCoord one past", [&] { return GeoAPI_VertexCoord(4, &coord); }},
      {"VertexCoord null", [] { return GeoAPI_VertexCoord(0, nullptr); }},
      {"AddLoop2 region one past", [&] { return GeoAPI_AddLoop2(1, 4, four, 1, nullptr); }},
      {"AddLoop2 region -1", [&] { return GeoAPI_AddLoop2(-1, 4, four, 1, nullptr); }},
      {"AddLoop2 count 0", [&] { return GeoAPI_AddLoop2(0, 0, four, 1, nullptr); }},
      {"AddLoop2 count -1", [&] { return GeoAPI_AddLoop2(0, -1, four, 1, nullptr); }},
      {"AddLoop2 count INT_MAX", [&] { return GeoAPI_AddLoop2(0, INT_MAX, four, 1, nullptr); }},
      {"AddLoop2 null", [] { return GeoAPI_AddLoop2(0, 4, nullptr, 1, nullptr); }},
      {"AddLoop2 vertex one past", [&] { return GeoAPI_AddLoop2(0, 3, past, 1, nullptr); }},
      {"AddLoop2 vertex -1", [&] { return GeoAPI_AddLoop2(0, 3, minus, 1, nullptr); }},
      {"AddLoop2 closed loop of two", [&] { return GeoAPI_AddLoop2(0, 2, two, 1, nullptr); }},
      {"AddLoop surface turned clockwise first", [&] { return GeoAPI_AddLoop(0, 4, clockwise, 1, nullptr); }},
      {"AddLoop surface of two", [&] { return GeoAPI_AddLoop(0, 2, two, 1, nullptr); }},
      {"AddLoop surface vertex one past", [&] { return GeoAPI_AddLoop(0, 3, past, 1, nullptr); }},
      {"AddLoop surface count INT_MAX", [&] { return GeoAPI_AddLoop(0, INT_MAX, four, 1, nullptr); }},
      {"GetRegionLoop one past", [&] { return GeoAPI_GetRegionLoop(1, &a, &b, &c); }},
      {"GetRegionLoop -1", [&] { return GeoAPI_GetRegionLoop(-1, &a, &b, &c); }},
      {"GetRegionLoop null", [] { return GeoAPI_GetRegionLoop(0, nullptr, nullptr, nullptr); }},
      {"GetLoop region one past", [&] { return GeoAPI_GetLoop(1, 0, nullptr, vertices, &c); }},
      {"GetLoop loop one past", [&] { return GeoAPI_GetLoop(0, 1, nullptr, vertices, &c); }},
      {"GetLoop loop -1", [&] { return GeoAPI_GetLoop(0, -1, nullptr, vertices, &c); }},
      {"GetLoop no output", [] { return GeoAPI_GetLoop(0, 0, nullptr, nullptr, nullptr); }},
      {"AddProperty boundary", [&] { return GeoAPI_AddProperty(1, &a, &b); }},
      {"AddProperty -1", [&] { return GeoAPI_AddProperty(-1, &a, &b); }},
      {"SetRegionProperty one past", [&] { return GeoAPI_SetRegionProperty(1, section, material); }},
      {"SetRegionProperty -1", [&] { return GeoAPI_SetRegionProperty(-1, section, material); }},
      {"SetRegionProperty nothing", [] { return GeoAPI_SetRegionProperty(0, nullptr, nullptr); }},
      {"SetElementProperty kind", [] { return GeoAPI_SetElementProperty(3, 0, 0); }},
      {"SetElementProperty boundary", [] { return GeoAPI_SetElementProperty(1, 0, 0); }},
      {"SetElementProperty property one past", [] { return GeoAPI_SetElementProperty(2, 0, 1); }},
      {"SetElementProperty region one past", [] { return GeoAPI_SetElementProperty(2, 1, 0); }},
      {"SetLoadCaseName one past", [] { return GeoAPI_SetLoadCaseName(1, "x"); }},
      {"SetLoadCaseName -1", [] { return GeoAPI_SetLoadCaseName(-1, "x"); }},
      {"SetLoadCaseName null", [] { return GeoAPI_SetLoadCaseName(0, nullptr); }},
      {"SetLoadCaseData one past", [&] { return GeoAPI_SetLoadCaseData(1, data); }},
      {"SetLoadCaseData null", [] { return GeoAPI_SetLoadCaseData(0, nullptr); }},
      {"SetPropertyTable table one past", [] { return GeoAPI_SetPropertyTable(2, 0, 0, 1); }},
      {"SetPropertyTable boundary", [] { return GeoAPI_SetPropertyTable(1, 0, 0, 0); }},
      {"SetPropertyTable kind", [] { return GeoAPI_SetPropertyTable(3, 0, 0, 0); }},
      {"SetPropertyTable property one past", [] { return GeoAPI_SetPropertyTable(2, 1, 0, 0); }},
      {"SetPropertyTable slot 3", [] { return GeoAPI_SetPropertyTable(2, 0, 3, 0); }},
      {"SetPropertyTable slot -1", [] { return GeoAPI_SetPropertyTable(2, 0, -1, 0); }},
      {"ExportFemModel null", [] { return GeoAPI_ExportFemModel(nullptr, 0); }},
      {"ExportFemModel no folder", [] { return GeoAPI_ExportFemModel("/nonexistent/g.txt", 0); }},
      {"Load null", [] { return GeoAPI_Load(nullptr); }},
      {"Load missing file", [] { return GeoAPI_Load("/nonexistent/g.geo"); }},
      {"Load a text file", [&] { return GeoAPI_Load(text.c_str()); }},
      {"SetProblem 3", [] { return GeoAPI_SetProblem(3, 0); }},
      {"SetProblem -1", [] { return GeoAPI_SetProblem(-1, 0); }},
      {"SolveProblem none attached", [] { return GeoAPI_SolveProblem(nullptr); }},
      {"BuildAll -1", [] { return MeshAPI_BuildAll(-1); }},
      {"BuildAll unknown flag", [] { return MeshAPI_BuildAll(64); }},
      {"BuildAll INT_MAX", [] { return MeshAPI_BuildAll(INT_MAX); }},
      {"Stub SetLink", [&] { return GeoAPI_SetLink(0, 0, four, 1); }},
      {"Stub SetNameProperty", [] { return GeoAPI_SetNameProperty(2, 0, "x", 0); }},
      {"Stub Smooth", [&] { return MeshAPI_Smooth(0, data); }},
      {"Stub Init", [] { return MeshAPI_Init(0); }},
      {"Stub Build", [] { return MeshAPI_Build(0); }},
      {"GetData without a section analysis",
       [] {
         SSteadyData constants;
         return NeumannAPI_GetData(constants);
       }},
  });
  // Here one table is already present, so the snapshot also shows that the refused calls left it
  // alone.
  ExpectRefused(TableRows(GeoAPI_AddTable, GeoAPI_SetTimeTable));
}

TEST_F(GeoExportArguments, AttributesRefuseAndChangeNothing)
{
  // The last value of `temperature` is a table number. SetUp made table 0 alone, so 1 is the first
  // that does not exist.
  double mismatched[3] = {3, 1, 5}, temperature[3] = {2, 20, 1}, film[4] = {1, 1, 20, 1}, flux[2] = {1, 1};
  // Where a row sits depends on what SetUp attached. Vertex 0 has a restraint and edge 1 a
  // pressure, so most SetAttribute rows aim there and have one bad argument each. "none there"
  // aims at vertex 1, which has nothing to replace. The AddAttribute pressure rows use edge 2,
  // which is still free, so an attribute already in place cannot be the reason for the refusal.
  ExpectRefused({
      {"AddAttribute entity", [&] { return GeoAPI_AddAttribute(3, 0, 0, 0, 0, held, dx, 0); }},
      {"AddAttribute vertex one past", [&] { return GeoAPI_AddAttribute(0, 4, 0, 0, 0, held, dx, 0); }},
      {"AddAttribute vertex -1", [&] { return GeoAPI_AddAttribute(0, -1, 0, 0, 0, held, dx, 0); }},
      {"AddAttribute vertex INT_MAX", [&] { return GeoAPI_AddAttribute(0, INT_MAX, 0, 0, 0, held, dx, 0); }},
      {"AddAttribute boundary one past", [&] { return GeoAPI_AddAttribute(1, 4, 0, 0, 0, held, dx, 0); }},
      {"AddAttribute region edge one past",
       [&] { return GeoAPI_AddAttribute(2, 0, 0, 4, 0, pressure, nullptr, 0); }},
      {"AddAttribute kind", [&] { return GeoAPI_AddAttribute(0, 0, 3, 0, 0, held, dx, 0); }},
      // Generated models have one freedom case and the global axes alone.
      {"AddAttribute restraint in freedom case 1",
       [&] { return GeoAPI_AddAttribute(0, 1, 0, 0, 1, held, dx, 0); }},
      {"AddAttribute restraint in system 1", [&] { return GeoAPI_AddAttribute(0, 1, 0, 0, 0, held, dx, 1); }},
      {"AddAttribute restraint of nothing",
       [&] { return GeoAPI_AddAttribute(1, 2, 0, 0, 0, held, nullptr, 0); }},
      {"AddAttribute pressure in case one past",
       [&] { return GeoAPI_AddAttribute(2, 0, 0, 2, 1, pressure, nullptr, 0); }},
      {"AddAttribute pressure in case -1",
       [&] { return GeoAPI_AddAttribute(2, 0, 0, 2, -1, pressure, nullptr, 0); }},
      {"AddAttribute pressure of nothing",
       [] { return GeoAPI_AddAttribute(2, 0, 0, 2, 0, nullptr, nullptr, 0); }},
      {"AddAttribute force of nothing",
       [] { return GeoAPI_AddAttribute(0, 2, 1, 0, 0, nullptr, nullptr, 0); }},
      {"AddAttribute force not its mask's count",
       [&] { return GeoAPI_AddAttribute(0, 2, 1, 0, 0, mismatched, nullptr, 0); }},
      {"AddAttribute temperature's table one past",
       [&] { return GeoAPI_AddAttribute(0, 2, 2, 0, 0, temperature, nullptr, 0); }},
      {"AddAttribute film's table one past", [&] { return GeoAPI_AddAttribute(2, 0, 2, 0, 0, film, dx, 0); }},
      {"AddAttribute flux kind 3", [&] { return GeoAPI_AddAttribute(2, 0, 1, 0, 0, flux, nullptr, 3); }},
      {"SetAttribute none there", [&] { return GeoAPI_SetAttribute(0, 1, 0, 0, 0, held, dx, 0); }},
      {"SetAttribute restraint in system 1", [&] { return GeoAPI_SetAttribute(0, 0, 0, 0, 0, held, dx, 1); }},
      {"SetAttribute pressure in case one past",
       [&] { return GeoAPI_SetAttribute(2, 0, 0, 1, 1, pressure, nullptr, 0); }},
      {"SetAttribute pressure of nothing",
       [] { return GeoAPI_SetAttribute(2, 0, 0, 1, 0, nullptr, nullptr, 0); }},
  });
}

TEST_F(GeoExportArguments, MeshQueriesRefuseAndChangeNothing)
{
  SMeshCoord node;
  SMeshConnection face;
  int n = 0, nodes[64] = {}, alongBottom = 0;
  // The edge from vertex 0 to vertex 1 is the bottom one. Its node count is asked for rather than
  // written down, because the mesher decides it.
  ASSERT_EQ(MeshAPI_GetBoundaryNumNode(0, 1, &alongBottom), 0);
  // One more than the edge holds: were there 5 nodes, 6 would be passed. The caller's count must
  // match exactly, and `nodes` has room for 64, so lack of space is not what is tested.
  int wrong = alongBottom + 1;
  // Vertices 0 and 2 are opposite corners with no edge between them, which is what the rows
  // labelled "across" ask about. `meshNodes` and `meshFaces` are counts, so as numbers starting
  // from 0 they are one past the last.
  ExpectRefused({
      {"GetNumCoord one past", [&] { return MeshAPI_GetNumCoord(1, &n); }},
      {"GetNumCoord -1", [&] { return MeshAPI_GetNumCoord(-1, &n); }},
      {"GetNumCoord null", [] { return MeshAPI_GetNumCoord(0, nullptr); }},
      {"GetNumElement one past", [&] { return MeshAPI_GetNumElement(1, &n); }},
      {"GetNumElement null", [] { return MeshAPI_GetNumElement(0, nullptr); }},
      {"GetCoord node one past", [&] { return MeshAPI_GetCoord(0, meshNodes, &node); }},
      {"GetCoord node -1", [&] { return MeshAPI_GetCoord(0, -1, &node); }},
      {"GetCoord node INT_MAX", [&] { return MeshAPI_GetCoord(0, INT_MAX, &node); }},
      {"GetCoord region one past", [&] { return MeshAPI_GetCoord(1, 0, &node); }},
      {"GetCoord null", [] { return MeshAPI_GetCoord(0, 0, nullptr); }},
      {"GetConnection face one past", [&] { return MeshAPI_GetConnection(0, meshFaces, &face, 0); }},
      {"GetConnection face -1", [&] { return MeshAPI_GetConnection(0, -1, &face, 0); }},
      {"GetConnection null", [] { return MeshAPI_GetConnection(0, 0, nullptr, 1); }},
      {"GetBoundaryNumNode vertex one past", [&] { return MeshAPI_GetBoundaryNumNode(0, 4, &n); }},
      {"GetBoundaryNumNode vertex -1", [&] { return MeshAPI_GetBoundaryNumNode(-1, 0, &n); }},
      {"GetBoundaryNumNode across", [&] { return MeshAPI_GetBoundaryNumNode(0, 2, &n); }},
      {"GetBoundaryNumNode null", [] { return MeshAPI_GetBoundaryNumNode(0, 1, nullptr); }},
      {"GetBoundaryConnection count", [&] { return MeshAPI_GetBoundaryConnection(0, 1, nodes, wrong, 0); }},
      {"GetBoundaryConnection across",
       [&] { return MeshAPI_GetBoundaryConnection(0, 2, nodes, alongBottom, 0); }},
      {"GetBoundaryConnection null",
       [&] { return MeshAPI_GetBoundaryConnection(0, 1, nullptr, alongBottom, 0); }},
      {"GetBoundaryConnection null count",
       [&] { return MeshAPI_GetBoundaryConnection(0, 1, nodes, nullptr, 0); }},
      {"GetBoundaryConnection null count, one vertex",
       [&] { return MeshAPI_GetBoundaryConnection(1, 1, nodes, nullptr, 1); }},
  });
}

// Calls the geometric road's state cannot answer yet, or no longer.
TEST_F(GeoExportArguments, CallsOutOfOrderAnswerTheirCodes)
{
  // These locals are captured by reference in the rows below, so they must stay declared before
  // the list and in the same scope.
  int n = 0;
  SMeshCoord node;
  SSteadyData constants;
  // Here too each state starts from the end of the one before, the first from the meshed rectangle
  // of SetUp.
  const std::vector<OrderState> states = {
      {"a model of ModelAPI_Init beside the geometry",
       [] {
         // Drops the mesh with the geometry, then puts the bare rectangle back without
         // GeoAPI_Init. With no mesh built, ModelAPI_Init can start a model beside it; the last
         // state shows the other answer, 2, once a mesh exists.
         ASSERT_EQ(GeoAPI_Close(), 0);
         Rectangle();
         ASSERT_EQ(ModelAPI_Init(), 0);
       },
       {{{"GeoAPI_Init", [] { return GeoAPI_Init(); }}, 1000},
        {{"BuildAll", [] { return MeshAPI_BuildAll(1); }}, 1000},
        {{"SetProblem", [] { return GeoAPI_SetProblem(1, 0); }}, 1000},
        {{"SolveProblem", [] { return GeoAPI_SolveProblem("x.shr"); }}, 1000}}},
      {"an empty geometric model",
       [] {
         // The model begun in the state before has to go, or GeoAPI_Init would answer 1000. The
         // geometry starts empty after it: asking for region 0 gives 1002, where the unmeshed
         // region of the next state gives 1007.
         ASSERT_EQ(ModelAPI_Close(), 0);
         ASSERT_EQ(GeoAPI_Init(), 0);
       },
       {{{"BuildAll", [] { return MeshAPI_BuildAll(1); }}, 1005},
        {{"SurfaceToLoop", [] { return GeoAPI_SurfaceToLoop(); }}, 1005},
        {{"GenerateFem", [] { return GeoAPI_GenerateFem(); }}, 1006},
        {{"ExportFemModel", [] { return GeoAPI_ExportFemModel("/tmp/never.txt", 0); }}, 1006},
        {{"GetNumCoord", [&] { return MeshAPI_GetNumCoord(0, &n); }}, 1002},
        {{"SolveProblem", [] { return GeoAPI_SolveProblem("x.shr"); }}, 11},
        {{"GetData", [&] { return NeumannAPI_GetData(constants); }}, 1},
        {{"GetData null", [] { return NeumannAPI_GetData(nullptr); }}, 1}}},
      {"a region not meshed",
       [] { Rectangle(); },
       {{{"GetNumCoord", [&] { return MeshAPI_GetNumCoord(0, &n); }}, 1007},
        {{"GetCoord", [&] { return MeshAPI_GetCoord(0, 0, &node); }}, 1007},
        {{"GenerateFem", [] { return GeoAPI_GenerateFem(); }}, 1006},
        {{"GetBoundaryNumNode", [&] { return MeshAPI_GetBoundaryNumNode(0, 1, &n); }}, 1}}},
      // A mesh built on a road that skipped GeoAPI_Init still holds the
      // model it generated until GeoAPI_Close: ModelAPI_Init answering 0
      // there would leave the calls after it on the generated model.
      {"a mesh built without GeoAPI_Init",
       [] {
         // Ends the geometry that GeoAPI_Init began two states earlier, so that what follows
         // really runs without it.
         ASSERT_EQ(GeoAPI_Close(), 0);
         Rectangle();
         // Building the mesh also generates a model, which is what makes ModelAPI_Init answer 2 in
         // the first row. The last two rows depend on their order: GeoAPI_Close succeeds, and by
         // that lets the same ModelAPI_Init answer 0.
         ASSERT_EQ(MeshAPI_BuildAll(1), 0);
       },
       {{{"ModelAPI_Init", [] { return ModelAPI_Init(); }}, 2},
        {{"ModelAPI_SetNumElement", [] { return ModelAPI_SetNumElement(0, 3); }}, 2},
        {{"GeoAPI_Close", [] { return GeoAPI_Close(); }}, 0},
        {{"ModelAPI_Init after GeoAPI_Close", [] { return ModelAPI_Init(); }}, 0}}},
  };
  // Ends with the geometry closed and a plain model open, so the GeoAPI_Close in TearDown finds no
  // geometry and its code is ignored.
  ExpectCodesInTurn(states);
}

} // namespace
