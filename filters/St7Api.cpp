#include "filters/St7Api.h"

#include "filters/St7Installation.h"
#include "platform/core/DynamicLibrary.h"
#include "platform/core/MessageSink.h"

namespace St7 {

#define ST7_DEFINE_POINTER(name, parameters, required) name##Function name = nullptr;
ST7_API_FUNCTIONS(ST7_DEFINE_POINTER)
#undef ST7_DEFINE_POINTER

namespace {

Platform::LibraryHandle g_library = nullptr;
// Loads not yet released: the loader counts them, each free releases one.
int g_references = 0;

const char* const kLoadFailed =
    "Problemi durante la lettura di St7api.dll: verificare che la versione di Straus "
    "selezionata sia corretta e attivata";

} // namespace

bool LoadSt7Api(const std::string& folder, std::string* reason)
{
  // Only an absolute folder: a relative one would depend on the current
  // directory, an empty one would make the loader search.
  if (folder.empty() || folder.front() != '/') {
    if (reason != nullptr)
      *reason = "no absolute program folder";
    return false;
  }
  Platform::LibraryHandle library =
      Platform::OpenLibrary(TSt7Installation::JoinPath(folder, kLibraryName), reason);
  if (library == nullptr)
    return false;
  g_library = library;
  ++g_references;
#define ST7_BIND_POINTER(name, parameters, required)                                                         \
  name = Platform::FindFunction<name##Function>(library, #name);
  ST7_API_FUNCTIONS(ST7_BIND_POINTER)
#undef ST7_BIND_POINTER
  return true;
}

void FreeSt7Api()
{
  // A free without a load left to release does nothing.
  if (g_library == nullptr || g_references == 0)
    return;
  --g_references;
  Platform::CloseLibrary(g_library);
}

std::string MissingSt7Functions()
{
  std::string missing;
#define ST7_LIST_MISSING(name, parameters, required)                                                         \
  if ((required) && name == nullptr)                                                                         \
    missing += (missing.empty() ? "" : ", ") + std::string(#name);
  ST7_API_FUNCTIONS(ST7_LIST_MISSING)
#undef ST7_LIST_MISSING
  return missing;
}

int ConnectSt7Api(const std::string& folder)
{
  std::string reason;
  if (!LoadSt7Api(folder, &reason)) {
    Platform::ShowMessage(kLoadFailed);
    return 0;
  }
  const std::string missing = MissingSt7Functions();
  if (!missing.empty()) {
    FreeSt7Api();
    Platform::ShowMessage(std::string("Problemi durante la lettura di St7api.dll: mancano le funzioni ") +
                          missing);
    return 0;
  }
  const int code = St7Init();
  if (code != 0) {
    char text[1024] = {};
    St7GetAPIErrorString(code, text, int(sizeof text));
    text[sizeof text - 1] = '\0';
    FreeSt7Api();
    Platform::ShowMessage(std::string("Problemi durante la lettura di St7api.dll:\n") + text);
    return 0;
  }
  return 1;
}

} // namespace St7
