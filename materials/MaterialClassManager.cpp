/*
 * Maps the class positions used in files to runtime classes and registers that table as the
 * material class manager. One static table is the source for everything here: creation registers
 * it, SetMaterialClass changes an entry and passes the table on to a manager that already exists,
 * and GetMaterialClass reads it. Classes this module does not define are entered as placeholder
 * records that carry only a name, until a real class is put in their position. Creation also
 * installs the stirrup shape hooks.
 */
#include "materials/MaterialClassManager.h"

#include <array>

#include "foundation/ClassManager.h"
#include "materials/CalculationReport.h"
#include "materials/Concrete.h"
#include "materials/Reinforcement.h"
#include "materials/SteelHangerProperty.h"
#include "materials/StirrupShapes.h"
#include "materials/SteelRodProperty.h"
#include "platform/core/RuntimeClass.h"

namespace {

// Name-only records: no factory, so an identifier naming one creates nothing.
#define MATERIAL_PLACEHOLDER(name) const CRuntimeClass placeholder##name = {#name, 0xFFFF, nullptr, nullptr};
// Each record needs a matching entry in Table(), since its place there, not its order in this
// list, decides the position. The records are constants of this file, so the pointers to them stay
// valid for the whole run.
MATERIAL_PLACEHOLDER(TConcreteBeam)
MATERIAL_PLACEHOLDER(TSteelRod)
MATERIAL_PLACEHOLDER(TPosSection)
MATERIAL_PLACEHOLDER(TMaterialFemPart)
MATERIAL_PLACEHOLDER(TFramePart)
MATERIAL_PLACEHOLDER(TBeamPart)
MATERIAL_PLACEHOLDER(TPillarPart)
MATERIAL_PLACEHOLDER(TSteelPart)
MATERIAL_PLACEHOLDER(TConcretePart)
MATERIAL_PLACEHOLDER(TConcreteSection)
MATERIAL_PLACEHOLDER(TConcreteRectSolid)
MATERIAL_PLACEHOLDER(TConcreteSimplexT)
MATERIAL_PLACEHOLDER(TConcreteSimplexL)
MATERIAL_PLACEHOLDER(TConcreteSimplexC)
MATERIAL_PLACEHOLDER(TConcreteCircularSolid)
MATERIAL_PLACEHOLDER(TConcreteCircularHollow)
MATERIAL_PLACEHOLDER(TConcreteRectHollow)
MATERIAL_PLACEHOLDER(TConcreteISection)
MATERIAL_PLACEHOLDER(TConcreteLRect)
MATERIAL_PLACEHOLDER(TSteelSection)
MATERIAL_PLACEHOLDER(TSteelCircularSolid)
MATERIAL_PLACEHOLDER(TSteelCircularHollow)
MATERIAL_PLACEHOLDER(TSteelRectSolid)
MATERIAL_PLACEHOLDER(TSteelRectHollow)
MATERIAL_PLACEHOLDER(TSteelLSection)
MATERIAL_PLACEHOLDER(TSteelLipChannel)
MATERIAL_PLACEHOLDER(TSteelTopHatChannel)
MATERIAL_PLACEHOLDER(TSteelISection)
MATERIAL_PLACEHOLDER(TSteelTSection)
MATERIAL_PLACEHOLDER(TSteelZSection)
MATERIAL_PLACEHOLDER(TSteelBeam)
MATERIAL_PLACEHOLDER(TConcretePartSetting)
MATERIAL_PLACEHOLDER(TPillarsPart)
MATERIAL_PLACEHOLDER(TWoodBeam)
MATERIAL_PLACEHOLDER(TWoodSection)
MATERIAL_PLACEHOLDER(TWoodPart)
MATERIAL_PLACEHOLDER(THoleSectionAttr)
MATERIAL_PLACEHOLDER(TUniformBuildUpAttr)
MATERIAL_PLACEHOLDER(TSteelRayAttr)
MATERIAL_PLACEHOLDER(TPostBeam)
MATERIAL_PLACEHOLDER(TExtBeamData)
MATERIAL_PLACEHOLDER(TExtConcreteBeamData)
MATERIAL_PLACEHOLDER(TPostModelFem)
MATERIAL_PLACEHOLDER(TExtSteelBeamData)
#undef MATERIAL_PLACEHOLDER

std::array<const CRuntimeClass*, kMaterialClassCount>& Table()
{
  // The position order is a file format.
  static std::array<const CRuntimeClass*, kMaterialClassCount> table = {
      &placeholderTConcreteBeam,
      &placeholderTSteelRod,
      RUNTIME_CLASS(TSteelRodProperty),
      RUNTIME_CLASS(TSteelHangerProperty),
      RUNTIME_CLASS(TShapeNullHanger),
      RUNTIME_CLASS(TShapeRectHanger),
      RUNTIME_CLASS(TShapeHookZHanger),
      RUNTIME_CLASS(TShapeOmegaHanger),
      RUNTIME_CLASS(TShapeOctagonHanger),
      RUNTIME_CLASS(TShapeMultipleRectHanger),
      &placeholderTPosSection,
      &placeholderTMaterialFemPart,
      &placeholderTFramePart,
      &placeholderTBeamPart,
      &placeholderTPillarPart,
      nullptr, // 15: empty
      &placeholderTSteelPart,
      &placeholderTConcretePart,
      &placeholderTConcreteSection,
      &placeholderTConcreteRectSolid,
      &placeholderTConcreteSimplexT,
      &placeholderTConcreteSimplexL,
      &placeholderTConcreteSimplexC,
      &placeholderTConcreteCircularSolid,
      &placeholderTConcreteCircularHollow,
      &placeholderTConcreteRectHollow,
      &placeholderTConcreteISection,
      &placeholderTConcreteLRect,
      nullptr, // 28: empty
      &placeholderTSteelSection,
      &placeholderTSteelCircularSolid,
      &placeholderTSteelCircularHollow,
      &placeholderTSteelRectSolid,
      &placeholderTSteelRectHollow,
      &placeholderTSteelLSection,
      &placeholderTSteelLipChannel,
      &placeholderTSteelTopHatChannel,
      &placeholderTSteelISection,
      &placeholderTSteelTSection,
      &placeholderTSteelZSection,
      &placeholderTSteelBeam,
      RUNTIME_CLASS(TReport),
      RUNTIME_CLASS(TReportBuilderData),
      RUNTIME_CLASS(TReportNodeItem),
      RUNTIME_CLASS(TReportItem),
      RUNTIME_CLASS(TConcrete),
      RUNTIME_CLASS(TReinforcement),
      &placeholderTConcretePartSetting,
      RUNTIME_CLASS(TShapeHookCHanger),
      RUNTIME_CLASS(TShapeGenericRectHanger),
      RUNTIME_CLASS(TShapeGenericOctHanger),
      RUNTIME_CLASS(TShapeRhombHanger),
      &placeholderTPillarsPart,
      &placeholderTWoodBeam,
      &placeholderTWoodSection,
      &placeholderTWoodPart,
      RUNTIME_CLASS(TShapeCircularHanger),
      &placeholderTHoleSectionAttr,
      &placeholderTUniformBuildUpAttr,
      &placeholderTSteelRayAttr,
      RUNTIME_CLASS(TReportViewWrapper),
      // Appended after the file format's table.
      &placeholderTPostBeam,
      &placeholderTExtBeamData,
      &placeholderTExtConcreteBeamData,
      &placeholderTPostModelFem,
      &placeholderTExtSteelBeamData,
  };
  // Returned by reference so that SetMaterialClass can replace entries. Positions count from 0 and
  // include the empty ones, which puts TConcrete at 45; removing or inserting an entry would shift
  // all later classes and make existing files name the wrong ones. The array type rejects too many
  // entries but silently fills missing ones with null, so a new class needs both an entry at the
  // end and a matching kMaterialClassCount.
  return table;
}

} // namespace

// Registers without looking for an existing manager; callers that cannot know whether it has run
// use EnsureMaterialClassManager.
void CreateMaterialClassManager()
{
  // Takes the table as it stands now, including classes entered by SetMaterialClass before this
  // call.
  RegisterClassManager(kMaterialManagerNumber, kMaterialClassVersion, Table());
  // Default stirrup properties get their shapes from here on.
  InstallStirrupShapeHooks();
}

void EnsureMaterialClassManager()
{
  // Makes repeated calls harmless: once a manager is found under this number, neither the
  // registration nor the hook installation is repeated.
  if (!GetClassManager(kMaterialManagerNumber))
    CreateMaterialClassManager();
}

int SetMaterialClass(int position, const CRuntimeClass* cls)
{
  // The two empty positions stay empty, and a null class is refused, so an entry can be replaced
  // but not cleared. The range test comes first in effect as well: nothing is written to the table
  // unless all the conditions hold.
  if (position < 0 || position >= kMaterialClassCount || !cls || position == MATERIAL_POS_EMPTY_1 ||
      position == MATERIAL_POS_EMPTY_2)
    return 0;
  Table()[position] = cls;
  // Works before and after creation. An existing manager is given the changed table at once;
  // without one the entry simply waits in Table() until CreateMaterialClassManager registers it.
  if (TClassManager* manager = GetClassManager(kMaterialManagerNumber))
    manager->SetClassTable(Table());
  return 1;
}

// Null means out of range or an empty position. A non-null answer may still be a placeholder
// without a factory, so it does not prove that an object can be created: position 0 gives the
// TConcreteBeam record until SetMaterialClass replaces it.
const CRuntimeClass* GetMaterialClass(int position)
{
  if (position < 0 || position >= kMaterialClassCount)
    return nullptr;
  return Table()[position];
}
