// The exported frame from inside: the interface state, the order of the
// checks, trace output, the profiler and the load-time tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "solver/core/ApiErrors.h"
#include "solver/core/ApiState.h"
#include "solver/core/Callbacks.h"
#include "solver/core/DiagnosticFiles.h"
#include "solver/core/FemCases.h"
#include "solver/core/FemModel.h"
#include "solver/core/FemTime.h"
#include "solver/core/LibraryInit.h"
#include "solver/core/Profiler.h"
#include "solver/core/SolverMessages.h"
#include "solver/core/TarqSolver.h"
#include "solver/core/Trace.h"
#include "solver/elements/AttributeClasses.h"
#include "solver/elements/AttributeTable.h"
#include "solver/elements/CoordSys.h"
#include "solver/elements/ElementTypeRegistry.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/Shape.h"
#include "solver/mesher/GeoAttributeTables.h"

using namespace Tarq;

namespace {

// Checks process-wide solver state from the inside: the model pointer and lock held by ApiState,
// the installed callbacks, the profiler's clock and the tables built at load time. Since this
// state outlives a single test, the scope classes install a callback, folder or fake clock in
// their constructor and take it out in their destructor. Tests on the shared ApiState begin with
// Reset, so they don't depend on what ran before. The test that shuts the library down builds the
// tables again before it ends, because other tests in the process need them.
std::vector<std::string> g_received;
// The output callback is a plain function pointer with no room for context, so the text has to go
// to a global. It is copied into a string, so an entry stays valid once the sender's buffer is
// gone.
void Receive(const char* text)
{
  g_received.emplace_back(text);
}

class OutputScope {
public:
  OutputScope()
  {
    // Emptied before the function is installed, so the tests can count and index messages from 0.
    g_received.clear();
    SetOutputFunction(Receive);
  }
  // Later tests rely on finding no function installed, for instance the one that expects a message
  // to be dropped.
  ~OutputScope() { SetOutputFunction(nullptr); }
};

// Points the diagnostic folder at a fresh temporary folder for one test.
class DiagnosticFolderScope {
public:
  // With false the folder is still created but the variable is unset, so a test can show that
  // nothing was written there.
  explicit DiagnosticFolderScope(bool set)
  {
    // The process id and the test name keep parallel runs and different tests out of each other's
    // folder.
    m_folder = std::filesystem::temp_directory_path() /
               ("tarq-diag-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
    // Tests compare the exact folder contents, so leftovers under the same name must go first.
    std::filesystem::remove_all(m_folder);
    std::filesystem::create_directories(m_folder);
    // The environment belongs to the whole process, so two of these scopes must not overlap.
    // Unsetting matters too: the variable may have been set before the tests started.
    if (set)
      setenv(kDiagnosticDirVariable, m_folder.c_str(), 1);
    else
      unsetenv(kDiagnosticDirVariable);
  }
  ~DiagnosticFolderScope()
  {
    unsetenv(kDiagnosticDirVariable);
    std::filesystem::remove_all(m_folder);
  }
  const std::filesystem::path& Folder() const { return m_folder; }
  // The iteration order of a directory is unspecified, so compare the result directly only when at
  // most one file is expected.
  std::vector<std::string> Files() const
  {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder))
      names.push_back(entry.path().filename().string());
    return names;
  }

private:
  std::filesystem::path m_folder;
};

// --------------------------------------------------------- interface state

TEST(ApiState, KindMapsFromTheAttributeRegistry)
{
  // A local object instead of the shared one, whose maps an earlier test may already have filled.
  ApiState state;
  EXPECT_EQ(state.GetKindTable(0, 0), kNoKindTable);
  state.FillKindMaps();
  // The position in a map is the kind code and the entry is the attribute table. An entry of -1
  // marks values stored on the element itself, and -2 a kind for which no attribute is made.
  EXPECT_EQ(state.KindMap(0), (std::vector<int>{1, 3, 3, 5, 5, 2, 6}));
  EXPECT_EQ(state.KindMap(1), (std::vector<int>{-1, -1, 0, 1, 5, 2, 3, 4, -2, -2, -2, -2}));
  EXPECT_EQ(state.KindMap(2), (std::vector<int>{-1, -1, 1, 0, 2, 3, 4, 5, 6, 8, 9, 7, 10}));
  EXPECT_EQ(state.KindMap(3), (std::vector<int>{0, 1, -2, -2, -2, -2}));
  // Map 2 reads -1, -1, 1, 0, 2, 3 from the start, so kind 5 gives table 3.
  EXPECT_EQ(state.GetKindTable(2, 5), 3);
  EXPECT_EQ(state.GetKindTable(4, 0), kNoKindTable);
  EXPECT_EQ(state.GetKindTable(-1, 0), kNoKindTable);
  EXPECT_EQ(state.GetKindTable(0, -1), kNoKindTable);
  // Map 0 has seven entries, kinds 0 to 6, so 7 is the first code past its end.
  EXPECT_EQ(state.GetKindTable(0, 7), kNoKindTable);
  EXPECT_EQ(state.GetKindTable(3, 5), -2);
}

TEST(ApiState, ChecksInTheirOrder)
{
  ApiState& state = ApiState::Instance();
  state.Reset();
  // No model: 3 for readers and writers alike.
  EXPECT_EQ(ApiCheck::Readable(), kErrNoModel);
  EXPECT_EQ(ApiCheck::Changeable(), kErrNoModel);
  // The lock comes before the model for changing functions only.
  state.SetLockedByGeometry(true);
  EXPECT_EQ(ApiCheck::Changeable(), kErrLockedByGeometry);
  EXPECT_EQ(ApiCheck::Readable(), kErrNoModel);
  // The exports answer like Changeable, and that includes IsValid, although it only asks a
  // question.
  EXPECT_EQ(ModelAPI_IsValid(), kErrLockedByGeometry);
  EXPECT_EQ(ModelAPI_Init(), kErrLockedByGeometry);
  EXPECT_EQ(ModelAPI_Close(), kErrLockedByGeometry);
  // The refused Init must not have left a model behind.
  EXPECT_EQ(state.Model(), nullptr);

  // With a published model the readers work and the writers stay locked.
  TFemModel generated;
  generated.Initialize(true);
  state.PublishModel(&generated);
  EXPECT_EQ(ApiCheck::Readable(), kOk);
  EXPECT_EQ(ApiCheck::Changeable(), kErrLockedByGeometry);
  // The interface never deletes the geometric model's model.
  state.Reset();
  EXPECT_EQ(state.Model(), nullptr);
  EXPECT_FALSE(state.LockedByGeometry());
  // Reads the model after Reset has let go of it: its one coordinate system must still be there.
  EXPECT_EQ(generated.coordSystems.size(), 1u);

  EXPECT_EQ(ApiCheck::EntityType(4, 0, 3), kErrEntityType);
  EXPECT_EQ(ApiCheck::EntityType(-1, 0, 3), kErrEntityType);
  // Both limits of EntityType are inclusive, so 3 passes for the range 0 to 3. Index takes a count
  // instead: with 5 entries 4 passes and 5 does not.
  EXPECT_EQ(ApiCheck::EntityType(3, 0, 3), kOk);
  EXPECT_EQ(ApiCheck::Index(5, 5), kErrEntityIndex);
  EXPECT_EQ(ApiCheck::Index(-1, 5), kErrEntityIndex);
  EXPECT_EQ(ApiCheck::Index(4, 5), kOk);
}

// Under the geometric lock the changing exports answer 2; those the frame
// leaves open, and the queries, work on the generated model.
TEST(ApiState, BuildingLockedQueriesOpen)
{
  ApiState& state = ApiState::Instance();
  state.Reset();
  TFemModel generated;
  generated.Initialize(true);
  state.PublishModel(&generated);
  state.SetLockedByGeometry(true);
  state.FillKindMaps();
  int n = 0, nodes[2] = {0, 0};
  double v[128] = {};
  bool f[12] = {};
  // The generated model has no nodes and no load cases, so many of these zero indices are out of
  // range. Getting the lock code from each call shows that the lock is tested before the
  // arguments.
  const std::vector<std::function<int()>> locked = {
      [&] { return ModelAPI_SetNumElement(0, 1); },
      [&] { return ModelAPI_SetNodeCoord(0, v); },
      [&] { return ModelAPI_SetElemConnection(1, 0, 2, nodes); },
      [&] { return ModelAPI_AddProperty(2, &n, &n); },
      [&] { return ModelAPI_SetBeamProperty(0, 0, 3, v, v); },
      [&] { return ModelAPI_SetPlateProperty(0, v, v); },
      [&] { return ModelAPI_SetBrickProperty(0, v); },
      [&] { return ModelAPI_SetNameProperty(2, 0, "x"); },
      [&] { return ModelAPI_SetElementProperty(2, 0, 0); },
      [&] { return ModelAPI_SetNumLoadCase(1); },
      [&] { return ModelAPI_SetLoadCaseName(0, "x"); },
      [&] { return ModelAPI_SetLoadCaseData(0, v); },
      [&] { return ModelAPI_SetNumFreedomCase(1); },
      [&] { return ModelAPI_SetFreedomName(0, "x"); },
      [&] { return ModelAPI_AddUCS(0, v, &n); },
      [&] { return ModelAPI_SetLink(0, 1, nodes, 1); },
      [&] { return ModelAPI_AddAttribute(0, 0, 0, 0, 0, v, f, 0, &n); },
      [&] { return ModelAPI_RemoveAttribute(0, 0, 0, 0, 0); },
  };
  for (size_t i = 0; i < locked.size(); ++i)
    EXPECT_EQ(locked[i](), kErrLockedByGeometry) << "call " << i;
  // The refused calls must leave no trace in the model either.
  EXPECT_TRUE(generated.nodes.empty());
  EXPECT_EQ(generated.loadCases.size(), 0u);

  int index = 0, units[6] = {1, 1, 1, 1, 1, 1}, steps[1] = {3};
  double x[1] = {0}, increments[1] = {0.5};
  EXPECT_EQ(ModelAPI_SetActiveCoordSys(&index), kOk);
  EXPECT_EQ(ModelAPI_SetActiveFreedomCase(&index), kOk);
  EXPECT_EQ(ModelAPI_AddTable(0, 1, x, x, &index), kOk);
  EXPECT_EQ(ModelAPI_SetUnits(units), kOk);
  EXPECT_EQ(ModelAPI_SetTimeTable(1, steps, increments), kOk);
  EXPECT_EQ(ModelAPI_SetPropertyTable(2, 0, 0, 0), kErrProperty); // past the lock, no property
  EXPECT_EQ(ModelAPI_SetAttribute(0, 0, 0, 0, 0, v, f, 0, 0), kErrAttributeNotFound);
  EXPECT_EQ(ModelAPI_NumElement(0, &n), kOk);
  EXPECT_EQ(generated.units[4], 1);
  EXPECT_EQ(generated.valueTables.size(), 1u);
  // The global time object is separate from ApiState, so both are cleaned up for later tests.
  GlobalTime().Clear();
  GlobalTime().Reset();
  // The published model is a local of this test, so the shared state must drop its pointer before
  // the function returns.
  state.Reset();
}

TEST(ApiState, InitTwiceGivesAFreshModel)
{
  ApiState& state = ApiState::Instance();
  state.Reset();
  ASSERT_EQ(ModelAPI_Init(), kOk);
  TFemModel* model = state.Model();
  ASSERT_NE(model, nullptr);
  // The first model is altered on purpose. With the added null entry it has two coordinate
  // systems, so a count of 1 after the second Init proves that a new model took its place.
  model->loadCases.clear();
  model->coordSystems.push_back(nullptr);
  ASSERT_EQ(ModelAPI_Init(), kOk);
  EXPECT_EQ(state.Model()->coordSystems.size(), 1u);
  EXPECT_EQ(state.Model()->freedomCases.size(), 1u);
  EXPECT_EQ(state.GetKindTable(0, 0), 1);
  EXPECT_EQ(ModelAPI_IsValid(), kOk);
  EXPECT_EQ(ModelAPI_Close(), kOk);
  EXPECT_EQ(ModelAPI_IsValid(), kErrNoModel);
  // Closing without a model still succeeds, while IsValid reports the missing model.
  EXPECT_EQ(ModelAPI_Close(), kOk);
}

// ------------------------------------------------------------ trace output

TEST(Trace, MessagesReachTheOutputFunctionAsTheyAre)
{
  PrintOut("dropped: no function %d\r\n", 1);
  OutputScope scope;
  PrintOut("Nodi: %d, carico %.2f\r\n", 12, 3.5);
  ASSERT_EQ(g_received.size(), 1u);
  EXPECT_EQ(g_received[0], "Nodi: 12, carico 3.50\r\n");

  // A long text arrives whole up to 12303 characters and is cut beyond.
  const std::string medium(5000, 'a'), exact(12303, 'b'), longer(20000, 'c');
  PrintOut("%s", medium.c_str());
  PrintOut("%s", exact.c_str());
  PrintOut("%s", longer.c_str());
  // Each call delivers exactly one message, whatever its length: one before and three here.
  ASSERT_EQ(g_received.size(), 4u);
  EXPECT_EQ(g_received[1], medium);
  EXPECT_EQ(g_received[2], exact);
  EXPECT_EQ(g_received[3], std::string(12303, 'c'));

  // The old content shows that FormatString replaces the string and does not append to it.
  std::string out = "old";
  FormatString(out, "%s-%03d", "x", 7);
  EXPECT_EQ(out, "x-007");
  // An empty result must clear the string too, not leave "x-007" in place.
  FormatString(out, "%s", "");
  EXPECT_EQ(out, "");
}

TEST(Trace, StopAndProgressFunctions)
{
  // Without a stop function the answer is to carry on.
  EXPECT_FALSE(ShouldStop());
  SetStopFunction([] { return true; });
  EXPECT_TRUE(ShouldStop());
  EXPECT_EQ(ModelAPI_StopProcess(nullptr), kOk);
  EXPECT_FALSE(ShouldStop());

  // The progress function is kept, answered with 1 and never called.
  static bool called = false;
  // The lambda captures nothing, so it converts to a function pointer; that is why the flag it
  // sets is static.
  auto progress = [](int, int*, char*, int) {
    called = true;
    return true;
  };
  EXPECT_EQ(ModelAPI_ProcessProgress(progress), 1);
  EXPECT_EQ(GetProgressFunction(), +progress);
  // A full Init and Close gives the library its chance to call the progress function.
  ASSERT_EQ(ModelAPI_Init(), kOk);
  ASSERT_EQ(ModelAPI_Close(), kOk);
  EXPECT_FALSE(called);
  ModelAPI_ProcessProgress(nullptr);

  // PrintStream and StdOut set the same output function: what the first installs, the second
  // removes.
  EXPECT_EQ(ModelAPI_PrintStream(Receive), kOk);
  EXPECT_EQ(GetOutputFunction(), &Receive);
  EXPECT_EQ(ModelAPI_StdOut(nullptr), kOk);
  EXPECT_EQ(GetOutputFunction(), nullptr);
}

// ---------------------------------------------------------------- profiler

std::uint64_t g_ticks = 0;
// Time moves only when a test changes g_ticks, so the reported times can be compared exactly.
std::uint64_t FakeCounter()
{
  return g_ticks;
}

class ProfilerScope {
public:
  ProfilerScope()
  {
    SetProfileCounter(FakeCounter, 1000000); // 1000 ticks per millisecond
    SetProfilerEnabled(true);
  }
  ~ProfilerScope()
  {
    // Undone in reverse: profiling stops before its counter is taken away.
    SetProfilerEnabled(false);
    SetProfileCounter(nullptr, 0);
  }
};

// A file that can't be opened gives an empty string, so a missing report shows up as a failed
// comparison in the caller.
std::string ReadFile(const std::filesystem::path& path)
{
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Profiler, OffByDefaultAndWritesNothing)
{
  // The folder is set, so an empty folder at the end is due to the profiler being off and not to a
  // missing target.
  DiagnosticFolderScope folder(true);
  EXPECT_FALSE(ProfilerEnabled());
  ProfileScope scope("TStaticProblem::BuildProblem");
  scope.End();
  ASSERT_EQ(ModelAPI_Init(), kOk);
  ASSERT_EQ(ModelAPI_Close(), kOk);
  EXPECT_TRUE(folder.Files().empty());
}

TEST(Profiler, InclusiveAndExclusiveTimes)
{
  DiagnosticFolderScope folder(true);
  ProfilerScope profiler;
  g_ticks = 0;
  {
    // A runs from tick 0 to 50000, which is 0.05 s. B runs twice for 10000 ticks, 0.02 s together
    // and 0.01 s per call. A's own time is what B leaves, 0.05 - 0.02 = 0.03 s. The total row adds
    // the columns: 3 calls, 0.07 s inclusive and 0.05 s exclusive.
    ProfileScope a("A");
    for (std::uint64_t start : {5000u, 20000u}) {
      g_ticks = start;
      ProfileScope b("B");
      g_ticks = start + 10000;
    }
    g_ticks = 50000;
  }
  // An opening never closed is not counted.
  ProfileScope open("Open");
  ASSERT_EQ(ModelAPI_Init(), kOk);
  ASSERT_EQ(ModelAPI_Close(), kOk);
  ASSERT_EQ(folder.Files(), (std::vector<std::string>{"Tarq.csv"}));
  std::istringstream lines(ReadFile(folder.Folder() / "Tarq.csv"));
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);)
    rows.push_back(line);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0], "App,Date,Time,CPU");
  // Only the two ends of this row are compared, since the date and time between them change from
  // run to run.
  EXPECT_EQ(rows[1].substr(0, 4), "app,");
  EXPECT_EQ(rows[1].substr(rows[1].size() - 6), ",0.001");
  EXPECT_EQ(rows[2], "Function,Invocations,Total,Execution,T/I,E/I");
  EXPECT_EQ(rows[3], "A,1,0.05,0.03,0.05,0.03");
  EXPECT_EQ(rows[4], "B,2,0.02,0.02,0.01,0.01");
  EXPECT_EQ(rows[5], "Total,3,0.07,0.05");
  open.End();
}

TEST(Profiler, ReportNamesAndFolders)
{
  {
    // Without a diagnostic folder nothing is written, and the events go.
    DiagnosticFolderScope folder(false);
    ProfilerScope profiler;
    {
      ProfileScope a("A");
    }
    // A report without a diagnostic folder must not fall back to the working directory.
    const auto before = std::filesystem::current_path();
    WriteProfileReport("Tarq.csv", "app");
    EXPECT_FALSE(std::filesystem::exists(before / "Tarq.csv"));
    EXPECT_TRUE(folder.Files().empty());
  }
  {
    DiagnosticFolderScope folder(true);
    ProfilerScope profiler;
    {
      ProfileScope a("A");
    }
    WriteProfileReport("", "app");
    const std::vector<std::string> files = folder.Files();
    ASSERT_EQ(files.size(), 1u);
    // An empty name makes the report choose its own from the date and time, so only the prefix and
    // the length can be checked.
    EXPECT_EQ(files[0].substr(0, 4), "prof");
    EXPECT_EQ(files[0].size(), std::string("prof20240101_1200.csv").size());
    // The events were consumed: a second report has only the headers.
    WriteProfileReport("again.csv", "app");
    const std::string again = ReadFile(folder.Folder() / "again.csv");
    EXPECT_NE(again.find("Total,0,0,0"), std::string::npos);
  }
}

// ---------------------------------------------------------- load and unload

TEST(LibraryTables, BuiltInTheirOrder)
{
  ASSERT_EQ(SolverMessageCount(), 24);
  EXPECT_STREQ(GetSolverMessage(23)->text, "Impossibile aprire il file %s");
  EXPECT_STREQ(GetSolverMessage(19)->text, "Keyword  not defined");
  EXPECT_STREQ(GetSolverMessage(6)->text, "Wrong input data in section ");
  // Three messages share one text but stay separate entries with their own numbers, so the table
  // must not merge equal texts.
  for (int n : {3, 8, 17}) {
    EXPECT_STREQ(GetSolverMessage(n)->text, "Wrong input data");
    EXPECT_EQ(GetSolverMessage(n)->number, n);
  }
  EXPECT_NE(GetSolverMessage(3), GetSolverMessage(8));
  EXPECT_EQ(GetSolverMessage(24), nullptr);
  EXPECT_EQ(FindFreedom("P")->index, 6);
  EXPECT_EQ(FindFreedom("T")->index, 7);
  EXPECT_EQ(ElementTypes().Count(), 31);
}

TEST(LibraryTables, ShutdownFreesAndInitialisationRebuilds)
{
  // A model is in place, so the shutdown also has to drop it.
  ASSERT_EQ(ModelAPI_Init(), kOk);
  ShutdownSolverLibrary();
  EXPECT_FALSE(SolverLibraryInitialised());
  EXPECT_EQ(ApiState::Instance().Model(), nullptr);
  EXPECT_EQ(SolverMessageCount(), 0);
  EXPECT_EQ(FreedomCount(), 0);
  EXPECT_EQ(ElementTypes().Count(), 0);
  EXPECT_EQ(ListedShapeCount(), 0);
  for (int type = 0; type < 4; ++type)
    EXPECT_TRUE(AttributeClassesOf(type).empty());
  for (int type = 0; type < kGeoEntityTypes; ++type)
    EXPECT_TRUE(GeoAttributeClassesOf(type).empty());
  EXPECT_EQ(AttributeClassOfRow(kNodeFreedomRow), nullptr);

  // Besides being tested, this gives the tables back to the tests that run later in the same
  // process.
  InitialiseSolverLibrary();
  EXPECT_TRUE(SolverLibraryInitialised());
  EXPECT_EQ(SolverMessageCount(), 24);
  EXPECT_EQ(FreedomCount(), 8);
  EXPECT_EQ(ElementTypes().Count(), 31);
  EXPECT_EQ(AttributeClassOfRow(kNodeFreedomRow)->tableIndex, 1);
  EXPECT_EQ(GeoAttributeClassesOf(2).size(), 4u);
  EXPECT_EQ(ListedShapeCount(), 12);
  // A second start-up changes nothing.
  InitialiseSolverLibrary();
  EXPECT_EQ(SolverMessageCount(), 24);
  EXPECT_EQ(GeoAttributeClassesOf(2).size(), 4u);
}

} // namespace
