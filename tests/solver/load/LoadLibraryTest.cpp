// The library loaded at run time, as a program that binds it by name would:
// every export is found by its name, nothing internal is, and the library
// can be unloaded and loaded again.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "LoadedLibrary.h"

namespace {

// The C exports and the exported members of the four records (complete
// and base-object constructors alike): all that the library exports.
const char* const kExports[] = {
    "GeoAPI_SetPropertyTable",
    "GeoAPI_AddTable",
    "GeoAPI_SetRegionProperty",
    "GeoAPI_AddLoadCase",
    "GeoAPI_SetLoadCaseName",
    "GeoAPI_SetLoadCaseData",
    "GeoAPI_Init",
    "GeoAPI_Close",
    "GeoAPI_SetTimeTable",
    "GeoAPI_SetNumElement",
    "GeoAPI_NumElement",
    "GeoAPI_SetVertexCoord",
    "GeoAPI_VertexCoord",
    "GeoAPI_AddLoop2",
    "GeoAPI_AddLoop",
    "GeoAPI_SurfaceToLoop",
    "GeoAPI_GetRegionLoop",
    "GeoAPI_GetLoop",
    "GeoAPI_AddProperty",
    "GeoAPI_SetElementProperty",
    "GeoAPI_GenerateFem",
    "GeoAPI_ExportFemModel",
    "GeoAPI_Load",
    "GeoAPI_SetAttribute",
    "GeoAPI_AddAttribute",
    "GeoAPI_SetLink",
    "GeoAPI_SetNameProperty",
    "GeoAPI_SetProblem",
    "GeoAPI_SolveProblem",
    "NeumannAPI_GetData",
    "MeshAPI_BuildAll",
    "MeshAPI_GetNumCoord",
    "MeshAPI_GetNumElement",
    "MeshAPI_GetCoord",
    "MeshAPI_GetConnection",
    "MeshAPI_GetBoundaryNumNode",
    "MeshAPI_GetBoundaryConnection",
    "MeshAPI_Smooth",
    "MeshAPI_Init",
    "MeshAPI_Build",
    "ModelAPI_Init",
    "ModelAPI_Close",
    "ModelAPI_IsValid",
    "ModelAPI_Version",
    "ModelAPI_ErrorString",
    "ModelAPI_Failure",
    "ModelAPI_StdOut",
    "ModelAPI_PrintStream",
    "ModelAPI_StopProcess",
    "ModelAPI_ProcessProgress",
    "ModelAPI_SolveProgress",
    "ModelAPI_SetNumElement",
    "ModelAPI_SetNodeCoord",
    "ModelAPI_SetElemConnection",
    "ModelAPI_AddProperty",
    "ModelAPI_SetBeamProperty",
    "ModelAPI_SetPlateProperty",
    "ModelAPI_SetBrickProperty",
    "ModelAPI_SetNameProperty",
    "ModelAPI_SetElementProperty",
    "ModelAPI_SetPropertyTable",
    "ModelAPI_SetNumLoadCase",
    "ModelAPI_SetLoadCaseName",
    "ModelAPI_SetLoadCaseData",
    "ModelAPI_SetNumFreedomCase",
    "ModelAPI_AddTie",
    "ModelAPI_NumTie",
    "ModelAPI_Tie",
    "ModelAPI_SetFreedomName",
    "ModelAPI_SetActiveCoordSys",
    "ModelAPI_SetActiveFreedomCase",
    "ModelAPI_AddUCS",
    "ModelAPI_SetUnits",
    "ModelAPI_SetLink",
    "ModelAPI_AddTable",
    "ModelAPI_SetTimeTable",
    "ModelAPI_AddAttribute",
    "ModelAPI_SetAttribute",
    "ModelAPI_RemoveAttribute",
    "ModelAPI_NumElement",
    "ModelAPI_NodeCoord",
    "ModelAPI_ElemConnection",
    "ModelAPI_ElementProperty",
    "ModelAPI_NumProperty",
    "ModelAPI_IndexProperty",
    "ModelAPI_NameProperty",
    "ModelAPI_BeamProperty",
    "ModelAPI_PlateProperty",
    "ModelAPI_BrickProperty",
    "ModelAPI_NumLoadCase",
    "ModelAPI_Load",
    "ModelAPI_LoadCaseData",
    "ModelAPI_NumFreedomCase",
    "ModelAPI_SetProblem",
    "ModelAPI_SetResultCases",
    "ModelAPI_SolveProblemInFiles",
    "ModelAPI_SolveProblemInBlocks",
    "ModelAPI_SolveProblemForPlates",
    "ModelAPI_SolveProblem",
    "ModelAPI_OpenResultFile",
    "ModelAPI_CloseResultFile",
    "ModelAPI_IsOpenResultFile",
    "ModelAPI_NumResultCase",
    "ModelAPI_NodeResult",
    "ModelAPI_PlateResult",
    "ModelAPI_ResultCaseData",
    "ModelAPI_BrickResult",
    "ModelAPI_BeamResult",
    "ModelAPI_BeamPosResult",
    "ModelAPI_BeamEndRelResult",
    "ModelAPI_BeamDispl",
    "ModelAPI_BeamPosDispl",
    "ModelAPI_PlateResultValid",
    "ModelAPI_BrickResultValid",
    "ModelAPI_PlateVIDLabel",
    "ModelAPI_BrickResultLabel",
    "ModelAPI_FreedomCaseData",
    "ModelAPI_ActiveCoordSys",
    "ModelAPI_ActiveFreedomCase",
    "ModelAPI_Units",
    "ModelAPI_Link",
    "ModelAPI_AttributeID",
    "ModelAPI_Attribute",
    "ModelAPI_AttributeFromID",
    "ModelAPI_AttrTable",
    "ModelAPI_LinkEquation",
    "ModelAPI_Save",
    "ModelAPI_SaveGraph",
    "_ZN12SVertexCoordC1Ev",
    "_ZN12SVertexCoordC2Ev",
    "_ZN12SVertexCoordC1Edddd",
    "_ZN12SVertexCoordC2Edddd",
    "_ZN12SVertexCoordaSERKS_",
    "_ZN10SMeshCoordC1Ev",
    "_ZN10SMeshCoordC2Ev",
    "_ZN10SMeshCoordaSERKS_",
    "_ZN15SMeshConnectionC1Ev",
    "_ZN15SMeshConnectionC2Ev",
    "_ZN15SMeshConnectionaSERKS_",
    "_ZN11SSteadyDataC1Ev",
    "_ZN11SSteadyDataC2Ev",
    "_ZN11SSteadyDataaSERKS_",
};

// Names of the library's own code that must stay inside it.
const char* const kInternal[] = {
    "TarqLibraryAttach",
    "TarqLibraryDetach",
    "_ZN4Tarq8PrintOutEPKcz",
    "_ZN4Tarq23InitialiseSolverLibraryEv",
    "_ZN4Tarq8ApiState8InstanceEv",
};

using LoadedSolver::Library;

// The null check proves only that the lookup succeeds, since dlsym on a handle also searches the
// libraries that this one depends on. That the names are defined in the library file itself is
// left to the symbol table test below. A name added to either array is covered here without
// further code.
TEST(LoadedLibrary, EveryExportFoundByName)
{
  Library library;
  // An assertion rather than an expectation, because lookups through a null handle would say
  // nothing about the library. The dlerror text is fetched only when the check fails, and then it
  // gives the reason dlopen reported.
  ASSERT_TRUE(library.Loaded()) << dlerror();
  // Expectations keep the loop going, so one run reports all missing names instead of stopping at
  // the first.
  for (const char* name : kExports)
    EXPECT_NE(library.Find(name), nullptr) << name;
  // dlsym sees only the dynamic symbol table, so a function that is linked in but hidden gives
  // null here. A non-null result means the name has become visible to programs that load the
  // library.
  for (const char* name : kInternal)
    EXPECT_EQ(library.Find(name), nullptr) << name;
}

// The library's whole dynamic symbol table, as the system's symbol lister
// reads it from the file: exactly the exports, no instance of a standard
// template or anything else of the library's own code.
TEST(LoadedLibrary, DynamicSymbolTableHoldsExactlyTheExports)
{
  // The path macro is a string literal, joined to its neighbours at compile time; the single
  // quotes keep a path with spaces as one shell argument. --defined-only leaves out the symbols
  // the library merely imports, such as those of the C library, which would otherwise count as
  // unexpected exports.
  const std::string command = "nm -D --defined-only --format=posix '" TARQ_LIBRARY_PATH "'";
  FILE* lister = popen(command.c_str(), "r");
  // popen succeeds as soon as the shell starts, so a missing nm does not show here but in the exit
  // status that pclose returns.
  ASSERT_NE(lister, nullptr);
  std::set<std::string> exported;
  char line[4096];
  while (std::fgets(line, sizeof line, lister) != nullptr) {
    const std::string entry(line);
    // The posix format puts the name first, then type, value and size, separated by spaces. An
    // entry such as "ModelAPI_Init T 1a20 4f" is therefore cut at position 13 and stored as
    // "ModelAPI_Init".
    exported.insert(entry.substr(0, entry.find(' ')));
  }
  // pclose waits for the command and returns its status. Stopping on a nonzero status keeps a
  // failed listing from being reported as a long row of missing exports.
  ASSERT_EQ(pclose(lister), 0) << command;
  const std::set<std::string> expected(std::begin(kExports), std::end(kExports));
  // The sets are compared in both directions, one name at a time, so that a failure tells which
  // symbol differs and whether it is surplus or absent. A new export therefore has to be entered
  // in kExports, or this loop fails.
  for (const std::string& name : exported)
    EXPECT_TRUE(expected.count(name)) << "exported but not in the list: " << name;
  for (const std::string& name : expected)
    EXPECT_TRUE(exported.count(name)) << "not exported: " << name;
}

// The rounds differ in how they end: round 0 closes the model and then drops the library, while
// round 1 drops it with the model still initialised.
TEST(LoadedLibrary, UsedUnloadedAndLoadedAgain)
{
  for (int round = 0; round < 2; ++round) {
    // Declared inside the loop so that its destructor calls dlclose before the next round calls
    // dlopen. Moved outside, both rounds would use a single load. The function pointers below are
    // looked up anew each round because they are valid only while this object lives.
    Library library;
    ASSERT_TRUE(library.Loaded()) << dlerror();
    auto init = library.Function<int (*)()>("ModelAPI_Init");
    auto isValid = library.Function<int (*)()>("ModelAPI_IsValid");
    auto close = library.Function<int (*)()>("ModelAPI_Close");
    auto errorString = library.Function<int (*)(int, char*, int)>("ModelAPI_ErrorString");
    auto version = library.Function<int (*)(int*, int*, int*)>("ModelAPI_Version");
    // Checked before the first call, since calling through a null pointer would crash the whole
    // test program instead of failing this test.
    ASSERT_TRUE(init && isValid && close && errorString && version);

    // A fresh load starts without a model, whatever the last load left.
    EXPECT_EQ(isValid(), 3) << "round " << round;
    EXPECT_EQ(init(), 0);
    EXPECT_EQ(isValid(), 0);
    char text[32];
    // Code 3 is the value isValid() gave before init(). The expected text has 29 characters and
    // needs 30 bytes with its terminator, so it fits the 32-byte buffer. The comparison is exact,
    // so the literal must match the library's spelling letter for letter.
    EXPECT_EQ(errorString(3, text, sizeof text), 0);
    EXPECT_STREQ(text, "Modello FEM non iniziolizzato");
    int major = 0, minor = 0, release = 0;
    version(&major, &minor, &release);
    // Only the minor number is pinned; the other two variables are there because the function
    // takes three pointers.
    EXPECT_EQ(minor, 6);
    // The second round leaves its model to the unload.
    if (round == 0) {
      EXPECT_EQ(close(), 0);
    }
  }
}

// The constructors are called as plain functions on raw memory, without the record types. This
// works because the C++ ABI behind these mangled names passes the object's address as an ordinary
// first argument.
TEST(LoadedLibrary, RecordsBuiltByTheLibrary)
{
  Library library;
  ASSERT_TRUE(library.Loaded()) << dlerror();
  // The records' constructors as the program calls them.
  auto meshCoord = library.Function<void (*)(void*)>("_ZN10SMeshCoordC1Ev");
  // The four d's at the end of the mangled name stand for four double parameters, which the
  // pointer type repeats after the object's address.
  auto vertex = library.Function<void (*)(void*, double, double, double, double)>("_ZN12SVertexCoordC1Edddd");
  ASSERT_TRUE(meshCoord && vertex);
  // Aligned for doubles and filled with zeros, so the -1 found below can only have been written by
  // the constructor.
  alignas(8) unsigned char record[32] = {};
  meshCoord(record);
  int number = 0;
  // Byte 24 is where three 8-byte values end (3 * 8), and the int read there takes bytes 24 to 27.
  // Copying the bytes avoids reading a char array through an int pointer.
  std::memcpy(&number, record + 24, sizeof number);
  EXPECT_EQ(number, -1);
  double values[4] = {};
  vertex(values, 1.0, 2.0, 3.0, 0.25);
  // The fourth argument must land in the fourth double, again at byte 24. 0.25 has an exact binary
  // form, so plain equality is enough.
  EXPECT_EQ(values[3], 0.25);
}

} // namespace
