#include "solver/core/LibraryInit.h"

#include "solver/elements/MatrixCache.h"
#include "solver/elements/Shapes.h"

namespace Tarq {

namespace {
bool g_initialised = false;
} // namespace

void InitialiseSolverLibrary()
{
  if (g_initialised)
    return;
  g_initialised = true;
  CreateSharedShapes();
}

void ShutdownSolverLibrary()
{
  if (!g_initialised)
    return;
  DeleteSharedShapes();
  MatrixCache::Free();
  g_initialised = false;
}

bool SolverLibraryInitialised()
{
  return g_initialised;
}

} // namespace Tarq
