/*
 * Keeps the accepted loads of the solver library and points the process-wide function variables at
 * the newest one. A candidate is bound on the side, checked and initialised, and only then put in
 * use and stored under a number. Releasing the newest load falls back to the one before it.
 * Defining, binding, copying and checking all expand the same macro list, so they cover the same
 * names.
 */
#include "filters/St7Api.h"

#include <algorithm>
#include <vector>

#include "filters/St7Installation.h"
#include "platform/core/DynamicLibrary.h"
#include "platform/core/MessageSink.h"

namespace St7 {

#define ST7_DEFINE_POINTER(name, parameters, required) name##Function name = nullptr;
ST7_API_FUNCTIONS(ST7_DEFINE_POINTER)
#undef ST7_DEFINE_POINTER

namespace {

// The loads ConnectSt7Api accepted and no one has released yet, oldest
// first, by number; the newest one's functions are those in use.
struct SAcceptedLoad {
  int number;
  std::unique_ptr<TSt7Library> library;
};
std::vector<SAcceptedLoad> g_loads;
// Not reused after a release, so an old number cannot match a later load; 0 stays free to mean
// failure.
int g_lastNumber = 0;

const char* const kLoadFailed =
    "Problemi durante la lettura di St7api.dll: verificare che la versione di Straus "
    "selezionata sia corretta e attivata";

void PutInUse(const TSt7Functions& functions)
{
#define ST7_PUT_IN_USE(name, parameters, required) name = functions.name;
  ST7_API_FUNCTIONS(ST7_PUT_IN_USE)
#undef ST7_PUT_IN_USE
}

} // namespace

// Inside this member the names mean the struct's own pointers, not the namespace variables. With
// St7Init and St7SaveFile null the result is "St7Init, St7SaveFile"; a null St7GetPropertyColour
// is left out because it is not required.
std::string TSt7Functions::Missing() const
{
  std::string missing;
#define ST7_LIST_MISSING(name, parameters, required)                                                         \
  if ((required) && name == nullptr)                                                                         \
    missing += (missing.empty() ? "" : ", ") + std::string(#name);
  ST7_API_FUNCTIONS(ST7_LIST_MISSING)
#undef ST7_LIST_MISSING
  return missing;
}

TSt7Library::~TSt7Library()
{
  Platform::CloseLibrary(m_handle);
}

std::unique_ptr<TSt7Library> LoadSt7Api(const std::string& folder, std::string* reason)
{
  // Only an absolute folder: a relative one would depend on the current
  // directory, an empty one would make the loader search.
  if (folder.empty() || folder.front() != '/') {
    if (reason != nullptr)
      *reason = "no absolute program folder";
    return nullptr;
  }
  Platform::LibraryHandle handle =
      Platform::OpenLibrary(TSt7Installation::JoinPath(folder, kLibraryName), reason);
  if (handle == nullptr)
    return nullptr;
  TSt7Functions functions;
#define ST7_BIND_MEMBER(name, parameters, required)                                                          \
  functions.name = Platform::FindFunction<name##Function>(handle, #name);
  ST7_API_FUNCTIONS(ST7_BIND_MEMBER)
#undef ST7_BIND_MEMBER
  return std::make_unique<TSt7Library>(handle, functions);
}

void FreeSt7Api(int load)
{
  const auto found = std::find_if(g_loads.begin(), g_loads.end(),
                                  [load](const SAcceptedLoad& accepted) { return accepted.number == load; });
  if (found == g_loads.end())
    return;
  // Decided before the erase, which invalidates the iterator.
  const bool inUse = found + 1 == g_loads.end();
  // The functions in use change before their library may go.
  std::unique_ptr<TSt7Library> released = std::move(found->library);
  // The local pointer keeps the library loaded past this erase; it closes when the function
  // returns.
  g_loads.erase(found);
  if (inUse)
    PutInUse(g_loads.empty() ? TSt7Functions() : g_loads.back().library->Functions());
}

// Copies the variables into a struct so that the member check can serve here too; with no library
// in use, every required name is listed.
std::string MissingSt7Functions()
{
  TSt7Functions inUse;
#define ST7_COPY_IN_USE(name, parameters, required) inUse.name = name;
  ST7_API_FUNCTIONS(ST7_COPY_IN_USE)
#undef ST7_COPY_IN_USE
  return inUse.Missing();
}

int ConnectSt7Api(const std::string& folder)
{
  std::string reason;
  std::unique_ptr<TSt7Library> candidate = LoadSt7Api(folder, &reason);
  if (!candidate) {
    Platform::ShowMessage(kLoadFailed);
    return 0;
  }
  const TSt7Functions& functions = candidate->Functions();
  const std::string missing = functions.Missing();
  if (!missing.empty()) {
    Platform::ShowMessage(std::string("Problemi durante la lettura di St7api.dll: mancano le funzioni ") +
                          missing);
    return 0;
  }
  // Called through the candidate's own pointers, since the variables still hold the previous
  // load's functions.
  const int code = functions.St7Init();
  if (code != 0) {
    char text[1024] = {};
    // The text is fetched before the reset below, which closes the library that this function
    // lives in.
    functions.St7GetAPIErrorString(code, text, int(sizeof text));
    text[sizeof text - 1] = '\0';
    candidate.reset();
    Platform::ShowMessage(std::string("Problemi durante la lettura di St7api.dll:\n") + text);
    return 0;
  }
  PutInUse(functions);
  g_loads.push_back({++g_lastNumber, std::move(candidate)});
  return g_lastNumber;
}

} // namespace St7
