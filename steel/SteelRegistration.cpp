// Start-up registration of the steel section classes and the program's
// steel-section catalogue.
#include "femodel/SectionClassRegistry.h"
#include "materials/MaterialClassManager.h"
#include "steel/SectionStressHelper.h"
#include "steel/SteelSection.h"

// The function-local static is built on the first call, so other start-up code can ask for the
// catalogue whatever the order of static initialisation.
CCatalogue<TSteelSection>& GetSteelSectionCatalogue()
{
  static CCatalogue<TSteelSection> catalogue;
  return catalogue;
}

// Built on first use like the steel catalogue, but a separate object holding the base section
// type.
CCatalogue<TSection>& GetPlainSectionCatalogue()
{
  static CCatalogue<TSection> catalogue;
  return catalogue;
}

void RegisterSteelSectionClasses()
{
  // The manager has to exist before the loop below puts classes into its positions.
  EnsureMaterialClassManager();
  // Positions 29 to 39 of manager 4, in file order.
  const CRuntimeClass* classes[] = {RUNTIME_CLASS(TSteelSection),        RUNTIME_CLASS(TSteelCircularSolid),
                                    RUNTIME_CLASS(TSteelCircularHollow), RUNTIME_CLASS(TSteelRectSolid),
                                    RUNTIME_CLASS(TSteelRectHollow),     RUNTIME_CLASS(TSteelLSection),
                                    RUNTIME_CLASS(TSteelLipChannel),     RUNTIME_CLASS(TSteelTopHatChannel),
                                    RUNTIME_CLASS(TSteelISection),       RUNTIME_CLASS(TSteelTSection),
                                    RUNTIME_CLASS(TSteelZSection)};
  // Index 0 goes to position 29 and index 10 to 39. The array order therefore decides which class
  // a position stands for, and reordering it would change how stored positions are read.
  for (int i = 0; i < 11; ++i)
    SetMaterialClass(29 + i, classes[i]);
  // The steel map, in the order the registrations run.
  constexpr int kSteel = 0;
  // Each entry ties a region's type code to the steel class for that shape.
  RegisterRuntimeClassId(kSteel, REGION_RECT_SOLID, RUNTIME_CLASS(TSteelRectSolid));
  RegisterRuntimeClassId(kSteel, REGION_RECT_HOLLOW, RUNTIME_CLASS(TSteelRectHollow));
  RegisterRuntimeClassId(kSteel, REGION_CIRCULAR_SOLID, RUNTIME_CLASS(TSteelCircularSolid));
  RegisterRuntimeClassId(kSteel, REGION_CIRCULAR_HOLLOW, RUNTIME_CLASS(TSteelCircularHollow));
  RegisterRuntimeClassId(kSteel, REGION_L, RUNTIME_CLASS(TSteelLSection));
  RegisterRuntimeClassId(kSteel, REGION_LIP_CHANNEL, RUNTIME_CLASS(TSteelLipChannel));
  RegisterRuntimeClassId(kSteel, REGION_TOP_HAT, RUNTIME_CLASS(TSteelTopHatChannel));
  RegisterRuntimeClassId(kSteel, REGION_I, RUNTIME_CLASS(TSteelISection));
  RegisterRuntimeClassId(kSteel, REGION_T, RUNTIME_CLASS(TSteelTSection));
  RegisterRuntimeClassId(kSteel, REGION_Z, RUNTIME_CLASS(TSteelZSection));
  // Code 0 and the generic code both lead to the base class, which assumes no particular shape.
  RegisterRuntimeClassId(kSteel, 0, RUNTIME_CLASS(TSteelSection));
  RegisterRuntimeClassId(kSteel, REGION_GENERIC, RUNTIME_CLASS(TSteelSection));
  InstallSectionStressEvaluator();
}
