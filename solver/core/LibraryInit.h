// Building and freeing the library's process-wide tables. The shared
// library runs these when it is loaded and unloaded; white-box tests that
// link the engine directly run them themselves.
#pragma once

namespace Tarq {

// Builds every process-wide table in its fixed order; a second call while
// the tables exist does nothing.
void InitialiseSolverLibrary();
// Frees what InitialiseSolverLibrary built, the interface's model included.
void ShutdownSolverLibrary();
bool SolverLibraryInitialised();

} // namespace Tarq
