#include "solver/core/LibraryInit.h"

#include "solver/core/ApiState.h"
#include "solver/core/CholmodBlas.h"
#include "solver/core/FemTime.h"
#include "solver/core/GeoExportsState.h"
#include "solver/core/Profiler.h"
#include "solver/core/SolverMessages.h"
#include "solver/elements/AttributeClasses.h"
#include "solver/elements/AttributeTable.h"
#include "solver/elements/ElementDoF.h"
#include "solver/elements/ElementTypeRegistry.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/MatrixCache.h"
#include "solver/elements/Shapes.h"
#include "solver/integrators/ElementTypes.h"
#include "solver/io/StreamFilterSt7.h"
#include "solver/mesher/GeoAttributeTables.h"
#include "solver/mesher/MeshRecordPool.h"

namespace Tarq {

namespace {
constinit bool g_initialised = false;
} // namespace

void InitialiseSolverLibrary()
{
  if (g_initialised)
    return;
  g_initialised = true;
  // The order fixes the numbers of the messages, freedoms, attribute
  // tables and element types.
  SetProfilerEnabled(false);
  ApiState::Instance().Reset();
  RegisterGenericAttributeClass();
  GlobalTime().Reset();
  RegisterSolverMessages(0, 22);
  CreateSharedShapes();
  RegisterSolverMessages(23, 23);
  RegisterStandardFreedoms();
  RegisterElementTypes();
  RegisterAttributeClasses();
  RegisterGeometricAttributeClasses();
  RegisterNaturalFrequencyTypes();
  RegisterExchangeFilter();
}

void ShutdownSolverLibrary()
{
  SetProfilerEnabled(false);
  if (!g_initialised)
    return;
  // A model the caller did not close goes first, while everything it
  // refers to still exists.
  ReleaseGeometricApi();
  ApiState::Instance().Reset();
  ClearSolverMessageRegistry();
  ClearFreedomRegistry();
  ClearElementTypeRegistry();
  ForgetAttributeRows();
  ClearAttributeClassRegistry();
  ClearGeoAttributeClassRegistry();
  DeleteSharedShapes();
  ClearFreedomOrder();
  GlobalTime().SetSchema(nullptr);
  GlobalTime().Clear();
  GlobalTime().Reset();
  ReleaseProfilerStores();
  MatrixCache::Free();
  ReleaseMeshRecordPools();
  ReleaseFailures();
  g_initialised = false;
}

bool SolverLibraryInitialised()
{
  return g_initialised;
}

} // namespace Tarq

extern "C" void TarqLibraryAttach()
{
  Tarq::InitialiseSolverLibrary();
  // The BLAS's work buffer is made while the address space has room for
  // it, and kept: what a solve takes later is what it holds (a process
  // that starts under a tighter limit makes it before its first
  // factorisation, or is refused for memory there).
  Tarq::EnsureBlasWorkBuffer();
}

extern "C" void TarqLibraryDetach()
{
  Tarq::ShutdownSolverLibrary();
}
