// Run-time loading of outside libraries by the names and paths the
// settings give. A library that is absent or cannot be loaded is a null
// handle, never an abort, so callers take their own failure path.
#pragma once

#include <string>

namespace Platform {

using LibraryHandle = void*;

// Opens a library by file name (searched as the dynamic loader does) or by
// path (a name with a '/'). Null when it cannot be loaded; `message`, when
// given, receives the loader's reason.
LibraryHandle OpenLibrary(const std::string& nameOrPath, std::string* message = nullptr);

// The address of an exported symbol, or null.
void* FindSymbol(LibraryHandle library, const std::string& name);

// A function of the library, by name, as the given pointer type; null when
// the library does not export it.
template <class Function> Function FindFunction(LibraryHandle library, const std::string& name)
{
  return reinterpret_cast<Function>(FindSymbol(library, name));
}

// Closes a library opened by OpenLibrary; a null handle is ignored.
void CloseLibrary(LibraryHandle library);

} // namespace Platform
