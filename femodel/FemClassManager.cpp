/*
 * Keeps one table of runtime classes for the finite-element model and registers a class manager
 * with it under kFemManagerNumber. The table is a single static, shared by creation and later
 * replacement. The manager is created on first demand, so replacing a class or asking for the file
 * version needs no set-up call.
 */
#include "femodel/FemClassManager.h"

#include <array>

#include "femodel/Beam.h"
#include "femodel/BeamProperty.h"
#include "femodel/BeamSolid.h"
#include "femodel/CombiManager.h"
#include "femodel/FemEntity.h"
#include "femodel/Force.h"
#include "femodel/ModelFem.h"
#include "foundation/ClassManager.h"
#include "platform/core/RuntimeClass.h"
#include "sections/Section.h"

namespace {

// Name-only records: an identifier naming one creates nothing.
const CRuntimeClass placeholderTFilterSt7 = {"TFilterSt7", 0xFFFF, nullptr, nullptr};

std::array<const CRuntimeClass*, fcFemClassCount>& Table()
{
  // The order must match the fc... positions in the header, as InstallFemClass writes by them:
  // fcNode = 3 is TNode.
  static std::array<const CRuntimeClass*, fcFemClassCount> table = {
      RUNTIME_CLASS(TModelFem),     &placeholderTFilterSt7,         RUNTIME_CLASS(TCombiManager),
      RUNTIME_CLASS(TNode),         RUNTIME_CLASS(TBeam),           RUNTIME_CLASS(TForce),
      RUNTIME_CLASS(TBeamForce),    RUNTIME_CLASS(TDistrBeamForce), RUNTIME_CLASS(TPointBeamForce),
      RUNTIME_CLASS(TBeamProperty), RUNTIME_CLASS(TBeamSolid),      RUNTIME_CLASS(TSection),
      RUNTIME_CLASS(TCoordSystem),
  };
  return table;
}

} // namespace

TClassManager* CreateFemClassManager()
{
  RegisterClassManager(kFemManagerNumber, kFemClassVersion, Table());
  return GetClassManager(kFemManagerNumber);
}

TClassManager* GetFemClassManager()
{
  if (TClassManager* manager = GetClassManager(kFemManagerNumber))
    return manager;
  return CreateFemClassManager();
}

int InstallFemClass(int position, const CRuntimeClass* cls)
{
  if (position < 0 || position >= fcFemClassCount || !cls)
    return 0;
  Table()[size_t(position)] = cls;
  // The table is changed first, so a manager created by this call already gets the new class;
  // SetClassTable serves one that existed before.
  TClassManager* manager = GetFemClassManager();
  manager->SetClassTable(Table());
  return 1;
}

int GetFemFileVersion()
{
  GetFemClassManager();
  return GetClassFileVersion(kFemManagerNumber);
}
