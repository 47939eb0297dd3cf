// The solver library loaded at run time, as a program that binds it by
// name does, and the exports the tests of this folder call.
#pragma once

#include <dlfcn.h>

namespace LoadedSolver {

// Owns one dlopen handle for the lifetime of the object. Pointers obtained from Find or Function
// must not be used after the object is destroyed. dlopen counts its handles, so two objects alive
// at once share one loaded library, including its global state, and it can go only when the last
// handle is closed.
class Library {
public:
  // RTLD_NOW resolves all function references during loading, so an unresolved one fails here and
  // not at some later call. RTLD_LOCAL keeps the library's names out of the lookups of libraries
  // loaded afterwards. A failure does not throw: it leaves the handle null, which Loaded reports.
  Library() : m_handle(dlopen(TARQ_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL)) {}
  ~Library()
  {
    // A failed load leaves no handle to give back, and dlclose expects one that dlopen returned.
    if (m_handle != nullptr)
      dlclose(m_handle);
  }
  // A copy would close the same handle a second time. Deleting the copy operations also suppresses
  // the implicit moves, so the object is handed on by reference, as Api does.
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  bool Loaded() const { return m_handle != nullptr; }
  // Check Loaded first: glibc takes a null handle as RTLD_DEFAULT and would search the whole
  // program instead of this library. An unknown name gives null.
  void* Find(const char* name) const { return dlsym(m_handle, name); }
  // F cannot be deduced and has to be written at the call. The cast checks nothing against the
  // library: a wrong signature compiles and goes wrong only when the pointer is called. A null
  // result stays null, so the pointer can be tested directly.
  template <class F> F Function(const char* name) const { return reinterpret_cast<F>(Find(name)); }

private:
  void* m_handle;
};

// The block function of ModelAPI_SolveProblemInBlocks.
using BlockFunction = int (*)(int, int);
// The case function of ModelAPI_SolveProblemForPlates.
using PlateCaseFunction = int (*)(int, const double*, const double*, const double*, void*);

// The exports the tests call, each found by its name.
struct Api {
  // Each signature stands twice, in the lookup here and in the member below, and the compiler
  // rejects a difference between the two. A lookup that fails leaves its member null without
  // stopping the others. No reference to the Library is kept, so the caller must keep it alive as
  // long as this object is used.
  explicit Api(const Library& l)
      : init(l.Function<int (*)()>("ModelAPI_Init")), close(l.Function<int (*)()>("ModelAPI_Close")),
        setNum(l.Function<int (*)(int, int)>("ModelAPI_SetNumElement")),
        setNode(l.Function<int (*)(int, double*)>("ModelAPI_SetNodeCoord")),
        connect(l.Function<int (*)(int, int, int, int*)>("ModelAPI_SetElemConnection")),
        addProperty(l.Function<int (*)(int, int*, int*)>("ModelAPI_AddProperty")),
        plateProperty(l.Function<int (*)(int, double*, double*)>("ModelAPI_SetPlateProperty")),
        elementProperty(l.Function<int (*)(int, int, int)>("ModelAPI_SetElementProperty")),
        addAttribute(
            l.Function<int (*)(int, int, int, int, int, double*, bool*, int, int*)>("ModelAPI_AddAttribute")),
        setCases(l.Function<int (*)(int)>("ModelAPI_SetNumLoadCase")),
        setProblem(l.Function<int (*)(int, int)>("ModelAPI_SetProblem")),
        solve(l.Function<int (*)(const char*)>("ModelAPI_SolveProblem")),
        closeResults(l.Function<int (*)()>("ModelAPI_CloseResultFile")),
        openResults(l.Function<int (*)(const char*, int, int*)>("ModelAPI_OpenResultFile")),
        nodeResult(l.Function<int (*)(int, int, int, double*)>("ModelAPI_NodeResult")),
        plateResult(l.Function<int (*)(int, int, int, int, int, int, int, int*, int*, int*, double*)>(
            "ModelAPI_PlateResult")),
        addTie(l.Function<int (*)(int, int, int, int*)>("ModelAPI_AddTie")),
        numTie(l.Function<int (*)(int*)>("ModelAPI_NumTie")),
        tie(l.Function<int (*)(int, int*)>("ModelAPI_Tie")),
        setLink(l.Function<int (*)(int, int, int*, int)>("ModelAPI_SetLink")),
        numElement(l.Function<int (*)(int, int*)>("ModelAPI_NumElement")),
        stdOut(l.Function<int (*)(void (*)(const char*))>("ModelAPI_StdOut")),
        save(l.Function<int (*)(const char*, int)>("ModelAPI_Save")),
        load(l.Function<int (*)(const char*, int)>("ModelAPI_Load")),
        addUCS(l.Function<int (*)(int, double*, int*)>("ModelAPI_AddUCS")),
        caseName(l.Function<int (*)(int, const char*)>("ModelAPI_SetLoadCaseName")),
        resultCases(l.Function<int (*)(int, int)>("ModelAPI_SetResultCases")),
        solveInBlocks(l.Function<int (*)(long long, BlockFunction)>("ModelAPI_SolveProblemInBlocks")),
        solveForPlates(
            l.Function<int (*)(long long, PlateCaseFunction, void*)>("ModelAPI_SolveProblemForPlates")),
        progress(l.Function<int (*)(void (*)(int, int))>("ModelAPI_SolveProgress")),
        stopProcess(l.Function<int (*)(bool (*)())>("ModelAPI_StopProcess")),
        isOpen(l.Function<int (*)(bool*)>("ModelAPI_IsOpenResultFile")),
        numResultCase(l.Function<int (*)(int*)>("ModelAPI_NumResultCase")),
        caseData(l.Function<int (*)(int, char*, int)>("ModelAPI_ResultCaseData"))
  {
  }
  bool Complete() const
  {
    // One null pointer is enough to give false, so this is tested before the first call through
    // any member. A new export needs a member, a lookup in the constructor and a term here;
    // without the term its absence would surface as a crash.
    return init && close && setNum && setNode && connect && addProperty && plateProperty && elementProperty &&
           addAttribute && setCases && setProblem && solve && closeResults && openResults && nodeResult &&
           plateResult && addTie && numTie && tie && setLink && numElement && stdOut && save && load &&
           addUCS && caseName && resultCases && solveInBlocks && solveForPlates && progress && stopProcess &&
           isOpen && numResultCase && caseData;
  }
  // Members are initialised in the order they are declared, and the constructor's list follows the
  // same order.
  int (*init)();
  int (*close)();
  int (*setNum)(int, int);
  int (*setNode)(int, double*);
  int (*connect)(int, int, int, int*);
  int (*addProperty)(int, int*, int*);
  // This and elementProperty are bound to the Set exports, not to the readers of similar name,
  // ModelAPI_PlateProperty and ModelAPI_ElementProperty.
  int (*plateProperty)(int, double*, double*);
  int (*elementProperty)(int, int, int);
  int (*addAttribute)(int, int, int, int, int, double*, bool*, int, int*);
  int (*setCases)(int);
  int (*setProblem)(int, int);
  int (*solve)(const char*);
  int (*closeResults)();
  int (*openResults)(const char*, int, int*);
  int (*nodeResult)(int, int, int, double*);
  int (*plateResult)(int, int, int, int, int, int, int, int*, int*, int*, double*);
  int (*addTie)(int, int, int, int*);
  int (*numTie)(int*);
  int (*tie)(int, int*);
  int (*setLink)(int, int, int*, int);
  int (*numElement)(int, int*);
  // Takes a plain function pointer, so a lambda passed here must not capture; what it collects has
  // to go to static or global storage.
  int (*stdOut)(void (*)(const char*));
  int (*save)(const char*, int);
  int (*load)(const char*, int);
  int (*addUCS)(int, double*, int*);
  int (*caseName)(int, const char*);
  int (*resultCases)(int, int);
  // BlockFunction has no pointer parameter for context, unlike PlateCaseFunction, whose last
  // parameter is a void pointer.
  int (*solveInBlocks)(long long, BlockFunction);
  int (*solveForPlates)(long long, PlateCaseFunction, void*);
  int (*progress)(void (*)(int, int));
  int (*stopProcess)(bool (*)());
  int (*isOpen)(bool*);
  int (*numResultCase)(int*);
  // Bound to ModelAPI_ResultCaseData, not to ModelAPI_LoadCaseData.
  int (*caseData)(int, char*, int);
};

} // namespace LoadedSolver
