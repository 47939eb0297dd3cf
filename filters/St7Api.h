// The Straus7 API library, loaded at run time from the program folder of
// the selected installation and called through one function pointer per
// vendor function that the program uses. Every function answers 0 for
// success, otherwise the vendor's error code.
#pragma once

#include <memory>
#include <string>

#include "platform/core/DynamicLibrary.h"

// name, parameter list, required (0: the program does without it)
#define ST7_API_FUNCTIONS(X)                                                                                 \
  X(St7Init, (), 1)                                                                                          \
  X(St7GetAPIErrorString, (int code, char* buffer, int length), 1)                                           \
  X(St7OpenFile, (int model, const char* path, const char* scratchFolder), 1)                                \
  X(St7CloseFile, (int model), 1)                                                                            \
  X(St7SaveFile, (int model), 1)                                                                             \
  X(St7OpenResultFile,                                                                                       \
    (int model, const char* resultFile, const char* spectralFile, int flag, int* primary, int* secondary),   \
    1)                                                                                                       \
  X(St7CloseResultFile, (int model), 1)                                                                      \
  X(St7GetLoadCaseDefaults, (int model, int loadCase, double* values), 1)                                    \
  X(St7GetUnits, (int model, int* units), 1)                                                                 \
  X(St7GetTotal, (int model, int entity, int* count), 1)                                                     \
  X(St7GetTotalProperties, (int model, int* counts, int* lastNumbers), 1)                                    \
  X(St7GetNodeXYZ, (int model, int node, double* xyz), 1)                                                    \
  X(St7GetUCS, (int model, int ucs, int* type, double* values), 1)                                           \
  X(St7GetElementConnection, (int model, int entity, int element, int* connection), 1)                       \
  X(St7GetElementProperty, (int model, int entity, int element, int* property), 1)                           \
  X(St7GetAttribute,                                                                                         \
    (int model, int entity, int element, int type, int a, int b, double* values, unsigned char* flags,       \
     int* extra),                                                                                            \
    1)                                                                                                       \
  X(St7GetBeamProperty,                                                                                      \
    (int model, int property, int* elementType, int* sectionType, int* sectionOption, double* section,       \
     double* material),                                                                                      \
    1)                                                                                                       \
  X(St7GetBeamMaterialData, (int model, int property, double* material), 1)                                  \
  X(St7GetPlateProperty, (int model, int property, int* integers, double* values), 1)                        \
  X(St7GetPropertyColour, (int model, int kind, int property, int* colour), 0)                               \
  X(St7GetPropertyName, (int model, int kind, int property, char* buffer, int length), 1)                    \
  X(St7GetNumBXSLoopsAndPlates, (int model, int property, int* loops, int* plates), 1)                       \
  X(St7GetNumBXSLoopPoints, (int model, int property, int loop, int* points), 1)                             \
  X(St7GetBXSLoop, (int model, int property, int loop, int capacity, int* points, double* xy), 1)            \
  X(St7GetNumGroups, (int model, int* count), 1)                                                             \
  X(St7GetGroupByIndex, (int model, int index, char* buffer, int length, int* group), 1)                     \
  X(St7GetGroupParent, (int model, int group, int* parent), 1)                                               \
  X(St7GetElementGroup, (int model, int entity, int element, int* group), 1)                                 \
  X(St7GetNumLoadCase, (int model, int* count), 1)                                                           \
  X(St7GetLoadCaseName, (int model, int loadCase, char* buffer, int length), 1)                              \
  X(St7GetLoadCaseStatus, (int model, int loadCase, int* status), 1)                                         \
  X(St7GetLSACombinationName, (int model, int combination, char* buffer, int length), 0)                     \
  X(St7GetSeismicCaseName, (int model, int seismicCase, char* buffer, int length), 1)                        \
  X(St7GetResultCaseName, (int model, int resultCase, char* buffer, int length), 1)                          \
  X(St7GetNodeResult, (int model, int quantity, int node, int resultCase, double* values), 1)                \
  X(St7GetBeamResult,                                                                                        \
    (int model, int kind, int beam, int quantity, int resultCase, int* stations, int* columns,               \
     double* positions, double* values),                                                                     \
    1)                                                                                                       \
  X(St7GetBeamResultPos,                                                                                     \
    (int model, int kind, int beam, int resultCase, int count, double* positions, int* n, double* values),   \
    1)                                                                                                       \
  X(St7GetBeamResultSinglePos,                                                                               \
    (int model, int kind, int sub, int beam, int resultCase, double x, int* count, double* values), 1)       \
  X(St7GetBeamForceResultPos, (int model, int beam, int resultCase, double x, double* values), 1)            \
  X(St7SetElementConnection, (int model, int entity, int element, int property, int* connection), 1)         \
  X(St7SetBeamTRelease3, (int model, int beam, int end, int* codes, double* values), 1)                      \
  X(St7SetBeamRRelease3, (int model, int beam, int end, int* codes, double* values), 1)                      \
  X(St7SetBeamOffset2, (int model, int beam, double* offsets), 1)

namespace St7 {

// One process-wide variable per function, named like it: the functions of
// the library in use, null while none is (and, in a library that lacks
// the name, for that name alone).
#define ST7_DECLARE_POINTER(name, parameters, required)                                                      \
  using name##Function = int(*) parameters;                                                                  \
  extern name##Function name;
ST7_API_FUNCTIONS(ST7_DECLARE_POINTER)
#undef ST7_DECLARE_POINTER

// The library's file in the program folder.
inline constexpr const char* kLibraryName = "libSt7API.so";

// Every function bound from one library, null or not.
struct TSt7Functions {
#define ST7_DECLARE_MEMBER(name, parameters, required) name##Function name = nullptr;
  ST7_API_FUNCTIONS(ST7_DECLARE_MEMBER)
#undef ST7_DECLARE_MEMBER

  // Names of the required functions missing, comma separated; empty
  // when all are bound.
  std::string Missing() const;
};

// One load of the library, with its own loader handle, released once when
// the object goes. Its functions are not those in use until it is
// accepted (ConnectSt7Api).
class TSt7Library {
public:
  TSt7Library(Platform::LibraryHandle handle, const TSt7Functions& functions)
      : m_handle(handle), m_functions(functions)
  {
  }
  ~TSt7Library();
  TSt7Library(const TSt7Library&) = delete;
  TSt7Library& operator=(const TSt7Library&) = delete;

  const TSt7Functions& Functions() const { return m_functions; }

private:
  Platform::LibraryHandle m_handle;
  TSt7Functions m_functions;
};

// Opens folder + "/libSt7API.so" by its absolute path (no search path, the
// current directory untouched) and binds every name, null or not, into the
// load it answers. The variables in use are not touched. Null when the
// library does not load; `reason` (when given) then receives why.
std::unique_ptr<TSt7Library> LoadSt7Api(const std::string& folder, std::string* reason = nullptr);

// Loads the library of the selected installation's program folder, checks
// it (every required function, St7Init answering 0) and only then puts its
// functions in use. Answers the number of this load (1, 2, ...), which the
// caller hands back to FreeSt7Api, or 0 after a message that says why: a
// refused library is released and the functions in use stay as they were.
int ConnectSt7Api(const std::string& folder);

// Releases the load of that number; a number released already, or never
// given, does nothing. When its functions were in use, those of the newest
// load still held take their place, or every variable becomes null.
void FreeSt7Api(int load);

// Names of the required functions the library in use lacks, comma
// separated; empty when all are bound.
std::string MissingSt7Functions();

} // namespace St7
