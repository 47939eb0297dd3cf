#include "platform/core/DynamicLibrary.h"

#include <dlfcn.h>

namespace Platform {

LibraryHandle OpenLibrary(const std::string& nameOrPath, std::string* message)
{
  if (nameOrPath.empty()) {
    if (message)
      *message = "no library name given";
    return nullptr;
  }
  // An empty name would open the program itself; the check above keeps it out.
  LibraryHandle library = ::dlopen(nameOrPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library && message) {
    const char* error = ::dlerror();
    *message = error ? error : "cannot load " + nameOrPath;
  }
  return library;
}

void* FindSymbol(LibraryHandle library, const std::string& name)
{
  if (!library || name.empty())
    return nullptr;
  return ::dlsym(library, name.c_str());
}

void CloseLibrary(LibraryHandle library)
{
  if (library)
    ::dlclose(library);
}

} // namespace Platform
