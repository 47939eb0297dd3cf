/*
 * Checks how a filter connects to the St7 library and what the library's functions answer once
 * bound. The connection tests write a program folder into a scoped profile, call Connect and
 * compare the recorded messages and the function pointers in the St7 namespace, which all filters
 * of the process share. The result tests first build a model through the ModelAPI calls, save it
 * and close it, then open the saved file through the St7 calls. ModelAPI counts nodes, elements
 * and cases from 0 and St7 counts them from 1, so most expected numbers are one higher than those
 * written.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "filters/FilterSt7.h"
#include "filters/St7Api.h"
#include "platform/core/DynamicLibrary.h"
#include "platform/core/MessageSink.h"
#include "solver/core/TarqSolver.h"
#include "support/ScopedProfile.h"
#include "support/ScratchFolder.h"

namespace {

using TestSupport::ScopedProfile;
using TestSupport::ScratchFolder;

// Expected whenever no library could be opened at all, whatever the cause: four of the five
// refusal cases share it. The text is compared whole, so a changed word in the filter fails them.
const char* const kNotLoaded =
    "Problemi durante la lettura di St7api.dll: verificare che la versione di Straus "
    "selezionata sia corretta e attivata";

// Lets a test compare the working directory before and after a connection attempt. A failed getcwd
// gives an empty string instead of a null pointer, which std::string could not be built from.
std::string CurrentDirectory()
{
  char buffer[PATH_MAX] = {};
  return ::getcwd(buffer, sizeof buffer) ? buffer : "";
}

// The stand-in library's own handle, to steer it (St7Init's answer).
class TestLibrary {
public:
  // Opens the library by the same path the filter uses. The tests count on both handles sharing
  // one mapped copy, so that a state set through this one is what the filter's calls meet.
  explicit TestLibrary(const std::string& folder)
      : m_handle(Platform::OpenLibrary(folder + "/" + St7::kLibraryName))
  {
  }
  // The order matters: the setter is looked up through the handle, so the answer is put back
  // before the handle is closed. Another holder can keep the library mapped, and a failing init
  // code left behind would then reach later connections.
  ~TestLibrary()
  {
    SetInitResult(0);
    Platform::CloseLibrary(m_handle);
  }
  // Answers the library's own code, 0 for a table taken and 1 for one refused; -1 is kept apart
  // for a library that has no such setter.
  int SetSideTable(const char* text)
  {
    auto set = Platform::FindFunction<int (*)(const char*)>(m_handle, "St7TestSetSideTable");
    return set != nullptr ? set(text) : -1;
  }
  // Silently does nothing when the setter is not found, so a test that depends on the code asserts
  // Loaded() first.
  void SetInitResult(int code)
  {
    if (auto set = Platform::FindFunction<int (*)(int)>(m_handle, "St7TestSetInitResult"))
      set(code);
  }
  bool Loaded() const { return m_handle != nullptr; }

private:
  // Owned by this object: opened in the constructor, closed in the destructor, null when the
  // library could not be opened.
  Platform::LibraryHandle m_handle;
};

// Selects the custom installation with the given program folder.
void SelectProgramFolder(const std::string& folder)
{
  // The value 2 picks the custom installation, and GetInstallationNumber gives the same number
  // back after a connection. Call this with a ScopedProfile already in place. A failed assertion
  // here leaves only this function, so the calling test goes on with the failure recorded.
  ASSERT_TRUE(Platform::WriteProfileInt("Product", "Straus7", 2));
  ASSERT_TRUE(Platform::WriteProfileString("Straus7_Custom", "BinPath", folder));
}

// One row of the refusal table. The folder is a plain function pointer, so its lambdas can capture
// nothing and get the scratch folder as an argument, which lets each row have a new one.
struct RefusedCase {
  const char* name;
  // Builds the program folder in the scratch folder; answers it.
  std::string (*folder)(const ScratchFolder& scratch);
  const char* message;
};

// The filter connects through the installation the profile selects.
TEST(St7Connect, RefusesEveryLibraryItCannotUseWithAMessage)
{
  // The rows go from no folder at all to a library that opens but is incomplete. Only the last
  // gets as far as looking up functions, so only its message names one.
  const RefusedCase cases[] = {
      {"no folder", [](const ScratchFolder&) { return std::string(); }, kNotLoaded},
      {"relative folder", [](const ScratchFolder&) { return std::string("st7"); }, kNotLoaded},
      {"library absent", [](const ScratchFolder& s) { return s.Path(); }, kNotLoaded},
      {"not a library",
       [](const ScratchFolder& s) {
         // The file has the right name and place, so it is opening it that fails, not finding it.
         // The temporary stream is destroyed at the end of the statement, which writes the text
         // out before the path is returned.
         std::ofstream(s / St7::kLibraryName, std::ios::binary) << "MZ this is no shared object";
         return s.Path();
       },
       kNotLoaded},
      {"lacking a function", [](const ScratchFolder&) { return std::string(ST7_TEST_LACKING_LIBRARY_DIR); },
       "Problemi durante la lettura di St7api.dll: mancano le funzioni St7GetNodeXYZ"},
  };
  // Profile, scratch folder, recorder and filter are made anew in each round, so one refusal
  // cannot colour the next.
  for (const auto& c : cases) {
    ScopedProfile profile("St7ConnectTest");
    ScratchFolder scratch;
    SelectProgramFolder(c.folder(scratch));
    // Taken before Connect, because a refused attempt must leave the process in the directory it
    // started from.
    const std::string before = CurrentDirectory();
    Platform::ScopedMessageRecorder messages;
    TFilterSt7 filter;
    EXPECT_EQ(filter.Connect(), 0) << c.name;
    // Exactly one message per refusal. This must be an ASSERT, since the next line reads the first
    // entry.
    ASSERT_EQ(messages.sink.entries.size(), 1u) << c.name;
    EXPECT_EQ(messages.sink.entries[0].text, c.message) << c.name;
    EXPECT_EQ(CurrentDirectory(), before) << c.name;
  }
}

TEST(St7Connect, InitFailureShowsTheVendorTextThenTheLibraryConnects)
{
  ScopedProfile profile("St7ConnectTest");
  SelectProgramFolder(ST7_TEST_LIBRARY_DIR);
  // Opened before the filter connects, so the failing code is already set when Connect calls
  // St7Init. Being declared before the filter, it is also destroyed after it.
  TestLibrary library(ST7_TEST_LIBRARY_DIR);
  ASSERT_TRUE(library.Loaded());
  library.SetInitResult(7);
  // One recorder spans both attempts, so a count that is still 1 after the second shows that a
  // successful connection says nothing.
  Platform::ScopedMessageRecorder messages;
  TFilterSt7 filter;
  EXPECT_EQ(filter.Connect(), 0);
  ASSERT_EQ(messages.sink.entries.size(), 1u);
  EXPECT_EQ(messages.sink.entries[0].text, "Problemi durante la lettura di St7api.dll:\nSolver error");

  // The same filter tries again: an earlier refusal must not stop a later connection.
  library.SetInitResult(0);
  EXPECT_EQ(filter.Connect(), 1);
  EXPECT_EQ(messages.sink.entries.size(), 1u);
  EXPECT_EQ(filter.GetModelId(), 1);
  EXPECT_EQ(filter.GetInstallationNumber(), 2);
  ASSERT_NE(St7::St7Init, nullptr);
  EXPECT_EQ(St7::St7Init(), 0);
}

TEST(St7Binding, EveryFunctionIsBoundFromTheLoadedLibraryAlone)
{
  // The pointers in use belong to the whole process and may hold anything at this point, so the
  // test compares with this value and does not assume null.
  const auto before = St7::St7Init;
  // A library that lacks a function still loads. The gap shows as a null pointer and as a name in
  // Missing(), and refusing it is left to Connect.
  std::unique_ptr<St7::TSt7Library> lacking = St7::LoadSt7Api(ST7_TEST_LACKING_LIBRARY_DIR);
  ASSERT_NE(lacking, nullptr);
  EXPECT_EQ(lacking->Functions().St7GetNodeXYZ, nullptr);
  EXPECT_NE(lacking->Functions().St7GetElementConnection, nullptr);
  EXPECT_EQ(lacking->Functions().Missing(), "St7GetNodeXYZ");
  // A load is not in use until a connection accepts it.
  EXPECT_EQ(St7::St7Init, before);

  // Another folder's library binds every name from there.
  std::unique_ptr<St7::TSt7Library> whole = St7::LoadSt7Api(ST7_TEST_LIBRARY_DIR);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->Functions().Missing(), "");
  // A second handle on the same file, giving addresses to compare with. Equal addresses prove that
  // the names were resolved in this very library.
  Platform::LibraryHandle own = Platform::OpenLibrary(std::string(ST7_TEST_LIBRARY_DIR) + "/libSt7API.so");
  EXPECT_EQ(reinterpret_cast<void*>(whole->Functions().St7Init), Platform::FindSymbol(own, "St7Init"));
  EXPECT_EQ(reinterpret_cast<void*>(whole->Functions().St7GetNodeXYZ),
            Platform::FindSymbol(own, "St7GetNodeXYZ"));
  // Both libraries export St7Init and are loaded at the same time. Had the names been looked up
  // across the whole process, one library's function could have answered for both.
  EXPECT_NE(reinterpret_cast<void*>(lacking->Functions().St7Init), Platform::FindSymbol(own, "St7Init"));
  Platform::CloseLibrary(own);

  // With no library in the folder the load gives null and fills in the reason, and the functions
  // in use are again untouched.
  ScratchFolder empty;
  std::string reason;
  EXPECT_EQ(St7::LoadSt7Api(empty.Path(), &reason), nullptr);
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(St7::St7Init, before);
}

// Whether the loader still has the library of the path mapped.
bool Mapped(const std::string& path)
{
  // RTLD_NOLOAD gives a handle only if the library is already mapped, so asking does not load it.
  // A handle that is given adds a reference, which must be closed again, or the check itself would
  // keep the library mapped.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle != nullptr)
    ::dlclose(handle);
  return handle != nullptr;
}

// A model of two nodes and one beam in the stand-in's model file.
std::string SaveTwoNodes(const ScratchFolder& scratch)
{
  // Uses EXPECT throughout because ASSERT needs a function returning void. ModelAPI node 1, at x =
  // 3, is the one read back later as St7 node 2.
  const std::string model = scratch / "two.st7";
  EXPECT_EQ(ModelAPI_Init(), 0);
  double xyz[2][3] = {{0, 0, 0}, {3, 0, 0}};
  for (int n = 0; n < 2; ++n)
    EXPECT_EQ(ModelAPI_SetNodeCoord(n, xyz[n]), 0);
  EXPECT_EQ(ModelAPI_Save(model.c_str(), 0), 0);
  EXPECT_EQ(ModelAPI_Close(), 0);
  return model;
}

// A connection in use, then another installation that is refused: the
// first library's functions stay in use and answer.
TEST(St7Connect, ARefusedLibraryLeavesTheConnectionInUseWhole)
{
  ScratchFolder scratch;
  const std::string model = SaveTwoNodes(scratch);
  ScopedProfile profile("St7ConnectTest");
  SelectProgramFolder(ST7_TEST_LIBRARY_DIR);
  TFilterSt7 filter;
  ASSERT_EQ(filter.Connect(), 1);
  // A handle of the test's own on the accepted library, used to look up the addresses that the
  // shared pointers must still have after each refusal.
  Platform::LibraryHandle whole = Platform::OpenLibrary(std::string(ST7_TEST_LIBRARY_DIR) + "/libSt7API.so");
  // Two different stages of refusal: the first library fails the check for missing functions, the
  // second has them but its init reports an error.
  const struct {
    const char* folder;
    const char* message;
  } refused[] = {
      {ST7_TEST_LACKING_LIBRARY_DIR,
       "Problemi durante la lettura di St7api.dll: mancano le funzioni St7GetNodeXYZ"},
      {ST7_TEST_REFUSING_LIBRARY_DIR, "Problemi durante la lettura di St7api.dll:\nSolver error"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.folder);
    SelectProgramFolder(r.folder);
    Platform::ScopedMessageRecorder messages;
    EXPECT_EQ(filter.Connect(), 0);
    ASSERT_EQ(messages.sink.entries.size(), 1u);
    EXPECT_EQ(messages.sink.entries[0].text, r.message);
    // The refused load must be gone as soon as Connect returns, not only when the filter is
    // destroyed.
    EXPECT_FALSE(Mapped(std::string(r.folder) + "/libSt7API.so"));
    // Asks about the functions in use, not about the refused library, whose gap would otherwise
    // show up here in the first round.
    EXPECT_EQ(St7::MissingSt7Functions(), "");
    EXPECT_EQ(reinterpret_cast<void*>(St7::St7Init), Platform::FindSymbol(whole, "St7Init"));
    EXPECT_EQ(reinterpret_cast<void*>(St7::St7GetNodeXYZ), Platform::FindSymbol(whole, "St7GetNodeXYZ"));
    // Equal addresses alone would not show that the library still works, so a model is opened,
    // counted, read and closed through the shared pointers. Closing it lets the next round open
    // the model under the same id 1.
    ASSERT_EQ(St7::St7Init(), 0);
    ASSERT_EQ(St7::St7OpenFile(1, model.c_str(), scratch.Path().c_str()), 0);
    int nodes = 0;
    EXPECT_EQ(St7::St7GetTotal(1, 0, &nodes), 0);
    EXPECT_EQ(nodes, 2);
    double xyz[3] = {};
    EXPECT_EQ(St7::St7GetNodeXYZ(1, 2, xyz), 0);
    EXPECT_EQ(xyz[0], 3.0);
    EXPECT_EQ(St7::St7CloseFile(1), 0);
  }
  Platform::CloseLibrary(whole);
}

// One filter connected to two installations in turn: each load is released
// once when the filter goes, and neither library stays mapped.
TEST(St7Connect, EveryLoadIsReleasedOnceWhenTheFilterGoes)
{
  // Copies of their own, which no other test holds.
  ScratchFolder first, second;
  // Each copy is a file of its own, which the loader maps separately. With the original, a handle
  // held elsewhere could keep it mapped and hide a load that was not released.
  for (const ScratchFolder* folder : {&first, &second})
    std::filesystem::copy_file(std::string(ST7_TEST_LIBRARY_DIR) + "/libSt7API.so",
                               *folder / St7::kLibraryName);
  const std::string firstLibrary = first / St7::kLibraryName, secondLibrary = second / St7::kLibraryName;
  ScopedProfile profile("St7ConnectTest");
  {
    TFilterSt7 filter;
    SelectProgramFolder(first.Path());
    ASSERT_EQ(filter.Connect(), 1);
    SelectProgramFolder(second.Path());
    ASSERT_EQ(filter.Connect(), 1);
    // The first library stays mapped after the second connection: the filter keeps each of its
    // loads until it is destroyed.
    EXPECT_TRUE(Mapped(firstLibrary));
    EXPECT_TRUE(Mapped(secondLibrary));
    EXPECT_EQ(St7::St7Init(), 0);
  }
  EXPECT_FALSE(Mapped(firstLibrary));
  EXPECT_FALSE(Mapped(secondLibrary));
  // Nothing is left to call into.
  EXPECT_EQ(St7::St7Init, nullptr);
  // With no connection left the pointers are null, not addresses inside an unmapped library.
  EXPECT_EQ(St7::St7GetNodeXYZ, nullptr);

  // Two filters: the newer one going gives the older one's library back.
  TFilterSt7 older;
  // The older filter outlives the inner block, so its load is still held when the newer one is
  // released and the pointers must go back to it.
  SelectProgramFolder(first.Path());
  ASSERT_EQ(older.Connect(), 1);
  {
    TFilterSt7 newer;
    SelectProgramFolder(second.Path());
    ASSERT_EQ(newer.Connect(), 1);
  }
  EXPECT_FALSE(Mapped(secondLibrary));
  // Must hold before the dlopen below, which with RTLD_NOLOAD would give null for a library that
  // is not mapped, and dlsym would then search elsewhere.
  ASSERT_TRUE(Mapped(firstLibrary));
  void* own = ::dlopen(firstLibrary.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_EQ(reinterpret_cast<void*>(St7::St7Init), ::dlsym(own, "St7Init"));
  ::dlclose(own);
  EXPECT_EQ(St7::St7Init(), 0);
}

// A two-beam frame saved in the solver's exchange text as a ".st7" file:
// the answers come from the solver's own model, numbers counted from 1.
TEST(St7Binding, ModelCallsAnswerFromTheSolverWithNumbersFromOne)
{
  ScratchFolder scratch;
  const std::string model = scratch / "frame.st7";
  ASSERT_EQ(ModelAPI_Init(), 0);
  // Three different corners, so a mix-up of nodes shows: the last is St7 node 3, read back below
  // with x = 2 and z = 3.
  double xyz[3][3] = {{0, 0, 0}, {2, 0, 0}, {2, 0, 3}};
  for (int n = 0; n < 3; ++n)
    ASSERT_EQ(ModelAPI_SetNodeCoord(n, xyz[n]), 0);
  int id = 0, property = 0;
  ASSERT_EQ(ModelAPI_AddProperty(1, &id, &property), 0);
  double section[20] = {}, material[128] = {};
  section[11] = 0.1;
  section[12] = 0.1;
  material[0] = 2.1e11;
  material[1] = 0.3;
  material[2] = 7850;
  ASSERT_EQ(ModelAPI_SetBeamProperty(property, 0, 1, section, material), 0);
  int beams[2][2] = {{0, 1}, {1, 2}};
  for (int b = 0; b < 2; ++b) {
    ASSERT_EQ(ModelAPI_SetElemConnection(1, b, 2, beams[b]), 0);
    ASSERT_EQ(ModelAPI_SetElementProperty(1, b, property), 0);
  }
  ASSERT_EQ(ModelAPI_SetNumLoadCase(3), 0);
  // The third value, -9.81, is the one that St7GetLoadCaseDefaults later gives at index 6.
  double gravity[5] = {0, 0, -9.81, 0, 0};
  ASSERT_EQ(ModelAPI_SetLoadCaseData(0, gravity), 0);
  ASSERT_EQ(ModelAPI_Save(model.c_str(), 0), 0);
  ASSERT_EQ(ModelAPI_Close(), 0);

  ScopedProfile profile("St7ConnectTest");
  SelectProgramFolder(ST7_TEST_LIBRARY_DIR);
  TFilterSt7 filter;
  ASSERT_EQ(filter.Connect(), 1);
  // A failed open must not occupy the id: model 1 is opened right after it.
  EXPECT_NE(St7::St7OpenFile(1, (scratch / "absent.st7").c_str(), scratch.Path().c_str()), 0);
  ASSERT_EQ(St7::St7OpenFile(1, model.c_str(), scratch.Path().c_str()), 0);
  int count = 0;
  ASSERT_EQ(St7::St7GetTotal(1, 0, &count), 0);
  EXPECT_EQ(count, 3);
  ASSERT_EQ(St7::St7GetTotal(1, 1, &count), 0);
  EXPECT_EQ(count, 2);
  double read[3] = {};
  ASSERT_EQ(St7::St7GetNodeXYZ(1, 3, read), 0);
  EXPECT_DOUBLE_EQ(read[0], 2);
  EXPECT_DOUBLE_EQ(read[2], 3);
  // The limits of numbering from 1 with three nodes: 0 and 4 are both refused. The third call asks
  // for a valid node of model 2, which is not open.
  EXPECT_NE(St7::St7GetNodeXYZ(1, 0, read), 0);
  EXPECT_NE(St7::St7GetNodeXYZ(1, 4, read), 0);
  EXPECT_NE(St7::St7GetNodeXYZ(2, 1, read), 0);
  int connection[32] = {};
  // The first entry is the node count, the nodes follow. Beam 1, written as {1, 2} from 0, comes
  // back as beam 2 with {2, 2, 3}.
  ASSERT_EQ(St7::St7GetElementConnection(1, 1, 2, connection), 0);
  EXPECT_EQ(connection[0], 2);
  EXPECT_EQ(connection[1], 2);
  EXPECT_EQ(connection[2], 3);
  int number = 0;
  ASSERT_EQ(St7::St7GetElementProperty(1, 1, 1, &number), 0);
  EXPECT_EQ(number, 1);
  int cases = 0;
  ASSERT_EQ(St7::St7GetNumLoadCase(1, &cases), 0);
  EXPECT_EQ(cases, 3);

  // What the solver lacks comes from the side table.
  TestLibrary library(ST7_TEST_LIBRARY_DIR);
  // Gives what the model file does not carry. For example, "element-group 1 2 7" puts element 2 of
  // type 1 in group 7, and "loop 1" is followed by four x, y pairs.
  ASSERT_EQ(library.SetSideTable("group 1 -1 Modello\n"
                                 "group 7 1 Pilastri\n"
                                 "element-group 1 2 7\n"
                                 "inactive 2\n"
                                 "seismic Sisma X\n"
                                 "combination Comb A\n"
                                 "combination Comb B\n"
                                 "loop 1 0 0 0.3 0 0.3 0.5 0 0.5\n"
                                 "ucs 2 1 0 0 0 1 0 0 0 1 0\n"),
            0);
  // Only case 2 is listed as inactive, so the statuses are 1, 0, 1. Case 4 is refused because the
  // model has three cases.
  for (int c = 1; c <= 3; ++c) {
    int status = -1;
    ASSERT_EQ(St7::St7GetLoadCaseStatus(1, c, &status), 0) << c;
    EXPECT_EQ(status, c == 2 ? 0 : 1) << c;
  }
  int status = -1;
  EXPECT_NE(St7::St7GetLoadCaseStatus(1, 4, &status), 0);
  char name[1024] = {};
  ASSERT_EQ(St7::St7GetSeismicCaseName(1, 1, name, 1024), 0);
  EXPECT_STREQ(name, "Sisma X");
  // The table names one seismic case, so index 2 is past the end. Combinations are counted the
  // same way, in the order of their lines, which makes the second "Comb B".
  EXPECT_NE(St7::St7GetSeismicCaseName(1, 2, name, 1024), 0);
  ASSERT_EQ(St7::St7GetLSACombinationName(1, 2, name, 1024), 0);
  EXPECT_STREQ(name, "Comb B");
  int groups = 0, group = 0, parent = 0;
  ASSERT_EQ(St7::St7GetNumGroups(1, &groups), 0);
  EXPECT_EQ(groups, 2);
  // Index and number differ here: the second group in the table has the number 7, and later calls
  // need that number.
  ASSERT_EQ(St7::St7GetGroupByIndex(1, 2, name, 1024, &group), 0);
  EXPECT_STREQ(name, "Pilastri");
  EXPECT_EQ(group, 7);
  ASSERT_EQ(St7::St7GetGroupParent(1, 7, &parent), 0);
  EXPECT_EQ(parent, 1);
  ASSERT_EQ(St7::St7GetGroupParent(1, 1, &parent), 0);
  EXPECT_EQ(parent, -1);
  ASSERT_EQ(St7::St7GetElementGroup(1, 1, 2, &group), 0);
  EXPECT_EQ(group, 7);
  // Beam 1 has no line of its own in the table and falls to group 1.
  ASSERT_EQ(St7::St7GetElementGroup(1, 1, 1, &group), 0);
  EXPECT_EQ(group, 1);
  int loops = 0, plates = -1, points = 0;
  ASSERT_EQ(St7::St7GetNumBXSLoopsAndPlates(1, 1, &loops, &plates), 0);
  EXPECT_EQ(loops, 1);
  ASSERT_EQ(St7::St7GetNumBXSLoopPoints(1, 1, 1, &points), 0);
  ASSERT_EQ(points, 4);
  double xy[8] = {};
  // The size counts doubles, not points: four points need 8, so room for 6 is refused. In the full
  // answer the third point, (0.3, 0.5), sits at indices 4 and 5.
  EXPECT_NE(St7::St7GetBXSLoop(1, 1, 1, 6, &points, xy), 0);
  ASSERT_EQ(St7::St7GetBXSLoop(1, 1, 1, 8, &points, xy), 0);
  EXPECT_EQ(xy[4], 0.3);
  EXPECT_EQ(xy[5], 0.5);
  int type = -1;
  double ucs[9] = {};
  // On the "ucs" line the number and the type come first, then nine values, so ucs[7] is the
  // eighth of these. System 1 is not in the table and is refused.
  ASSERT_EQ(St7::St7GetUCS(1, 2, &type, ucs), 0);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(ucs[7], 1.0);
  EXPECT_NE(St7::St7GetUCS(1, 1, &type, ucs), 0);

  double defaults[8] = {};
  ASSERT_EQ(St7::St7GetLoadCaseDefaults(1, 1, defaults), 0);
  EXPECT_EQ(defaults[6], -9.81);

  // Written back, the second beam has its offsets; saved and opened
  // again, it keeps its reversed nodes.
  int reversed[3] = {2, 3, 2};
  // Takes the same layout as the read: the count 2, then nodes 3 and 2 in place of 2 and 3.
  ASSERT_EQ(St7::St7SetElementConnection(1, 1, 2, -1, reversed), 0);
  double offsets[2] = {0.1, -0.05};
  ASSERT_EQ(St7::St7SetBeamOffset2(1, 2, offsets), 0);
  double read2[6] = {};
  unsigned char flags[6] = {};
  int extra = 0;
  ASSERT_EQ(St7::St7GetAttribute(1, 1, 2, 22, 1, 1, read2, flags, &extra), 0);
  EXPECT_EQ(read2[0], 0.1);
  EXPECT_EQ(read2[1], -0.05);
  // Closing and reopening makes the next read come from the saved file, not from the model changed
  // in memory.
  ASSERT_EQ(St7::St7SaveFile(1), 0);
  ASSERT_EQ(St7::St7CloseFile(1), 0);
  ASSERT_EQ(St7::St7OpenFile(1, model.c_str(), scratch.Path().c_str()), 0);
  ASSERT_EQ(St7::St7GetElementConnection(1, 1, 2, connection), 0);
  EXPECT_EQ(connection[1], 3);
  EXPECT_EQ(connection[2], 2);

  // A line the table does not know, or cut short, changes nothing.
  for (const char* bad : {"ucs 1\n", "frobnicate 1\n", "loop 1 0 0 1\n", "group x\n"})
    EXPECT_EQ(library.SetSideTable(bad), 1) << bad;
  // Still the two groups of the first table: each of the four bad texts was refused whole.
  ASSERT_EQ(St7::St7GetNumGroups(1, &groups), 0);
  EXPECT_EQ(groups, 2);
  EXPECT_EQ(library.SetSideTable(""), 0);
  EXPECT_EQ(St7::St7CloseFile(1), 0);
  // Once closed, the model id is refused again.
  EXPECT_NE(St7::St7GetTotal(1, 0, &count), 0);
}

} // namespace

namespace {

// A cantilever along X, L = 2 m, square 0.1 m, E = 2.1e11 Pa, clamped at
// node 1 and loaded with 1000 N down at node 2, solved by the solver into
// model + ".lsa" and read back through the library: tip deflection
// PL³/3EI, rotation PL²/2EI, root reactions P and PL, and the forces
// along the beam.
TEST(St7Binding, CantileverResultsMeetTheClosedForms)
{
  // Entity, attribute and freedom numbers as ModelAPI takes them. The freedom numbers also serve
  // as indices into the node results read through St7.
  constexpr int kNode = 0, kBeam = 1, kRestraint = 0, kNodeForce = 5, kDz = 2, kRy = 4;
  // The inertia is 0.1⁴/12 = 8.333e-6 m⁴, so EI is 1.75e6 N·m². The tip then sinks 8000 / 5.25e6 =
  // 1.5238e-3 m and turns 4000 / 3.5e6 = 1.1429e-3 rad.
  const double length = 2.0, load = 1000.0, modulus = 2.1e11, inertia = 0.1 * 0.1 * 0.1 * 0.1 / 12.0;
  ScratchFolder scratch;
  const std::string model = scratch / "cantilever";
  ASSERT_EQ(ModelAPI_Init(), 0);
  for (int n = 0; n < 2; ++n) {
    double xyz[3] = {length * n, 0, 0};
    ASSERT_EQ(ModelAPI_SetNodeCoord(n, xyz), 0);
  }
  int id = 0, property = 0;
  ASSERT_EQ(ModelAPI_AddProperty(kBeam, &id, &property), 0);
  double section[32] = {0.01, inertia, inertia, 0.1406e-4}, material[128] = {modulus, 0.25};
  material[4] = 1.0; // shear modulus from Poisson's ratio
  ASSERT_EQ(ModelAPI_SetBeamProperty(property, 0, -1, section, material), 0);
  int ends[2] = {0, 1};
  ASSERT_EQ(ModelAPI_SetElemConnection(kBeam, 0, 2, ends), 0);
  ASSERT_EQ(ModelAPI_SetElementProperty(kBeam, 0, property), 0);
  ASSERT_EQ(ModelAPI_SetNumLoadCase(1), 0);
  double fixed[12] = {};
  // Twelve flags are passed and the first six set, one for each freedom of the node; the rest stay
  // false.
  bool all[12] = {true, true, true, true, true, true};
  ASSERT_EQ(ModelAPI_AddAttribute(kNode, 0, kRestraint, 0, 0, fixed, all, 0, &id), 0);
  // The first value is a bit mask of directions, here 1 << 2 = 4 for DZ. The load itself stands
  // third and is negative because it acts downwards.
  double force[3] = {double(1 << kDz), 1.0, -load};
  ASSERT_EQ(ModelAPI_AddAttribute(kNode, 1, kNodeForce, 0, 0, force, nullptr, 0, &id), 0);
  ASSERT_EQ(ModelAPI_Save((model + ".st7").c_str(), 0), 0);
  ASSERT_EQ(ModelAPI_SetProblem(0, 0xffff), 0);
  ASSERT_EQ(ModelAPI_SolveProblem((model + ".lsa").c_str()), 0);
  ASSERT_EQ(ModelAPI_Close(), 0);

  ScopedProfile profile("St7ConnectTest");
  SelectProgramFolder(ST7_TEST_LIBRARY_DIR);
  TFilterSt7 filter;
  ASSERT_EQ(filter.Connect(), 1);
  ASSERT_EQ(St7::St7OpenFile(1, (model + ".st7").c_str(), scratch.Path().c_str()), 0);
  int primary = -1, secondary = -1;
  // 12 is the answer when no result file is open; it comes back below when the file is closed a
  // second time.
  EXPECT_EQ(St7::St7CloseResultFile(1), 12);
  ASSERT_EQ(
      St7::St7OpenResultFile(1, (model + ".lsa").c_str(), (model + ".sra").c_str(), 1, &primary, &secondary),
      0);
  EXPECT_EQ(primary, 1);
  EXPECT_EQ(secondary, 0);
  int cases = 0;
  ASSERT_EQ(St7::St7GetNumLoadCase(1, &cases), 0);
  EXPECT_EQ(cases, 1);

  double tip[16] = {}, root[16] = {};
  // The second argument picks the kind of result: 0 gives displacements, 1 reactions. Then come
  // the node and the case.
  ASSERT_EQ(St7::St7GetNodeResult(1, 0, 2, 1, tip), 0);
  // The literal is worked out apart from the constants above, so a slip in the inertia cannot pass
  // both checks. The formula then allows the tighter tolerance.
  EXPECT_NEAR(tip[kDz], -1.5238095e-3, 1e-9);
  EXPECT_NEAR(tip[kDz], -load * length * length * length / (3 * modulus * inertia), 1e-12);
  // Only the size is compared here and for the reactions and beam forces below, which keeps the
  // test free of their sign conventions.
  EXPECT_NEAR(std::fabs(tip[kRy]), 1.1428571e-3, 1e-9);
  ASSERT_EQ(St7::St7GetNodeResult(1, 1, 1, 1, root), 0);
  EXPECT_NEAR(std::fabs(root[kDz]), 1000.0, 1e-6);
  EXPECT_NEAR(std::fabs(root[kRy]), 2000.0, 1e-6);
  // Node 3, node 0 and case 2 do not exist in a model of two nodes and one case.
  EXPECT_NE(St7::St7GetNodeResult(1, 0, 3, 1, tip), 0);
  EXPECT_NE(St7::St7GetNodeResult(1, 0, 0, 1, tip), 0);
  EXPECT_NE(St7::St7GetNodeResult(1, 0, 2, 2, tip), 0);

  // Shear and moment along the beam: P and P (L - x).
  struct At {
    double x, shear, moment;
  };
  for (const At& at : {At{0.0, 1000.0, 2000.0}, At{1.0, 1000.0, 1000.0}, At{1.5, 1000.0, 500.0}}) {
    double single[6] = {}, force[6] = {};
    int count = 0;
    // Two ways to ask for the same station. Their six components must be equal to the last bit,
    // while the closed forms are met within a tolerance.
    ASSERT_EQ(St7::St7GetBeamResultSinglePos(1, 1, 0, 1, 1, at.x, &count, single), 0) << at.x;
    ASSERT_EQ(St7::St7GetBeamForceResultPos(1, 1, 1, at.x, force), 0) << at.x;
    EXPECT_NEAR(std::fabs(single[0]), at.shear, 1e-6) << at.x;
    EXPECT_NEAR(std::fabs(single[1]), at.moment, 1e-6) << at.x;
    for (int c = 0; c < 6; ++c)
      EXPECT_EQ(single[c], force[c]) << at.x << " " << c;
  }
  // Room for 512 stations of six columns. The values lie station by station, so values[1] is the
  // moment at the first station, the root.
  double positions[512] = {}, values[6 * 512] = {};
  int stations = 0, columns = 0;
  ASSERT_EQ(St7::St7GetBeamResult(1, 1, 1, 0, 1, &stations, &columns, positions, values), 0);
  // At least two stations, so that the first and the last are different ones, at the two ends of
  // the beam.
  ASSERT_GE(stations, 2);
  EXPECT_EQ(columns, 6);
  EXPECT_EQ(positions[0], 0.0);
  EXPECT_NEAR(positions[stations - 1], length, 1e-12);
  EXPECT_NEAR(std::fabs(values[1]), 2000.0, 1e-6);
  double pair[2] = {0.5, 1.0}, pairValues[12] = {};
  int n = 0;
  ASSERT_EQ(St7::St7GetBeamResultPos(1, 1, 1, 1, 2, pair, &n, pairValues), 0);
  EXPECT_EQ(n, 2);
  // Index 7 is 1 * 6 + 1: the moment at the second position asked for, x = 1, where P (L - x) =
  // 1000.
  EXPECT_NEAR(std::fabs(pairValues[7]), 1000.0, 1e-6);
  // At or past the end, and before the start, the position is refused.
  double out[6] = {};
  // The end itself is refused here with code 19, although the station list above reaches it.
  for (double x : {length, 2.5, -0.1})
    EXPECT_EQ(St7::St7GetBeamForceResultPos(1, 1, 1, x, out), 19) << x;
  EXPECT_NE(St7::St7GetBeamForceResultPos(1, 2, 1, 0.5, out), 0);

  EXPECT_EQ(St7::St7CloseResultFile(1), 0);
  EXPECT_EQ(St7::St7CloseResultFile(1), 12);

  // The clamp is node 1's restraint in freedom case 1; node 2 has none.
  double doubles[6] = {};
  unsigned char flags[6] = {};
  int extra = -1;
  ASSERT_EQ(St7::St7GetAttribute(1, 0, 1, 1, 1, 1, doubles, flags, &extra), 0);
  for (int f = 0; f < 6; ++f)
    EXPECT_EQ(flags[f], 1) << f;
  // Code 10 means that the node exists but has no such attribute. The next call names a node that
  // does not exist and only has to fail.
  EXPECT_EQ(St7::St7GetAttribute(1, 0, 2, 1, 1, 1, doubles, flags, &extra), 10);
  EXPECT_NE(St7::St7GetAttribute(1, 0, 3, 1, 1, 1, doubles, flags, &extra), 0);
  // The property as the solver holds it: section values only, type 0.
  int elementType = 0, sectionType = -1, sectionOption = -1;
  double sectionValues[20] = {}, beamMaterial[9] = {}, materialData[9] = {};
  ASSERT_EQ(
      St7::St7GetBeamProperty(1, 1, &elementType, &sectionType, &sectionOption, sectionValues, beamMaterial),
      0);
  EXPECT_EQ(sectionType, 0);
  EXPECT_EQ(sectionOption, 0);
  EXPECT_DOUBLE_EQ(sectionValues[0], 0.01);
  EXPECT_DOUBLE_EQ(sectionValues[1], inertia);
  EXPECT_DOUBLE_EQ(beamMaterial[0], modulus);
  // The shear modulus is derived: E / (2 (1 + 0.25)) = E / 2.5 = 8.4e10.
  EXPECT_DOUBLE_EQ(beamMaterial[1], modulus / 2.5);
  ASSERT_EQ(St7::St7GetBeamMaterialData(1, 1, materialData), 0);
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(materialData[i], beamMaterial[i]) << i;
  EXPECT_NE(St7::St7GetBeamMaterialData(1, 2, materialData), 0);
  // End releases (codes 0 released, 1 fixed, 2 partial): a rotational one
  // at end 2 of the beam, then changed; read back as a pair of flags per
  // direction, both for a free axis, the first for a partial one.
  EXPECT_EQ(St7::St7GetAttribute(1, 1, 1, 24, 2, 0, doubles, flags, &extra), 10);
  // Only the second axis is released. Each axis has two flags, so flags 2 and 3 are set and the
  // other four stay 0.
  int codes[3] = {1, 0, 1};
  double springs[3] = {0, 0, 0};
  ASSERT_EQ(St7::St7SetBeamRRelease3(1, 1, 2, codes, springs), 0);
  ASSERT_EQ(St7::St7GetAttribute(1, 1, 1, 24, 2, 0, doubles, flags, &extra), 0);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(flags[i], i == 2 || i == 3 ? 1 : 0) << i;
  // The release belongs to one kind and one end: translations at end 2 and rotations at end 1
  // still answer 10.
  EXPECT_EQ(St7::St7GetAttribute(1, 1, 1, 23, 2, 0, doubles, flags, &extra), 10);
  EXPECT_EQ(St7::St7GetAttribute(1, 1, 1, 24, 1, 0, doubles, flags, &extra), 10);
  // The third axis is now released as well, which sets flags 4 and 5.
  int moreCodes[3] = {1, 0, 0};
  ASSERT_EQ(St7::St7SetBeamRRelease3(1, 1, 2, moreCodes, springs), 0);
  // Code 2 makes the first direction partial with a spring of 5e6: its first flag is set, its
  // second is not, and the stiffness comes back in doubles[0].
  int axial[3] = {2, 1, 1};
  double spring[3] = {5e6, 0, 0};
  ASSERT_EQ(St7::St7SetBeamTRelease3(1, 1, 2, axial, spring), 0);
  ASSERT_EQ(St7::St7GetAttribute(1, 1, 1, 24, 2, 0, doubles, flags, &extra), 0);
  EXPECT_EQ(flags[4], 1);
  EXPECT_EQ(flags[5], 1);
  ASSERT_EQ(St7::St7GetAttribute(1, 1, 1, 23, 2, 0, doubles, flags, &extra), 0);
  EXPECT_EQ(flags[0], 1);
  EXPECT_EQ(flags[1], 0);
  EXPECT_EQ(flags[2], 0);
  EXPECT_EQ(doubles[0], 5e6);
  // A beam has ends 1 and 2 only.
  EXPECT_NE(St7::St7SetBeamRRelease3(1, 1, 3, codes, springs), 0);

  int counts[4] = {}, last[4] = {};
  // The first entry of each array is for beams: one property, and 1 as the last number in use.
  ASSERT_EQ(St7::St7GetTotalProperties(1, counts, last), 0);
  EXPECT_EQ(counts[0], 1);
  EXPECT_EQ(counts[1], 0);
  EXPECT_EQ(last[0], 1);
  EXPECT_EQ(St7::St7CloseFile(1), 0);
}

} // namespace
