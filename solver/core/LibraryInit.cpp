#include "solver/core/LibraryInit.h"

#include "solver/core/FemTime.h"
#include "solver/elements/ElementDoF.h"
#include "solver/elements/Freedoms.h"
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
  RegisterStandardFreedoms();
}

void ShutdownSolverLibrary()
{
  if (!g_initialised)
    return;
  ClearFreedomRegistry();
  DeleteSharedShapes();
  ClearFreedomOrder();
  GlobalTime().SetSchema(nullptr);
  GlobalTime().Clear();
  GlobalTime().Reset();
  MatrixCache::Free();
  g_initialised = false;
}

bool SolverLibraryInitialised()
{
  return g_initialised;
}

} // namespace Tarq
