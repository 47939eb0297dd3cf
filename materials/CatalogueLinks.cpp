/*
 * Builds the catalogue link lists of four kinds of model object, each as a function-local static
 * made on the first call and shared by later callers. A list is given a count and two callbacks,
 * one turning a number into a catalogue and one turning it into an element class, so the callbacks
 * of a pair must agree number by number. Each accessor passes its list through Registered before
 * returning it.
 */
#include "materials/CatalogueLinks.h"

#include "materials/MaterialCatalogues.h"
#include "materials/SteelHangerProperty.h"
#include "materials/SteelRodProperty.h"

namespace {

constexpr int kSectionTypes = 21;

CElementCatalogue* BeamCatalogue(int k)
{
  // Only 0 means concretes; any other number falls to the reinforcing steels, and BeamClass must
  // split the numbers the same way.
  if (k == 0)
    return &TheConcreteCatalogue();
  return &TheReinforcementCatalogue();
}

const CRuntimeClass* BeamClass(int k)
{
  return k == 0 ? RUNTIME_CLASS(TConcrete) : RUNTIME_CLASS(TReinforcement);
}

CElementCatalogue* HangerCatalogue(int k)
{
  return GetHangerPropertyCatalogue(k);
}

const CRuntimeClass* HangerClass(int)
{
  return RUNTIME_CLASS(TSteelHangerProperty);
}

CElementCatalogue* RodCatalogue(int k)
{
  return GetRodPropertyCatalogue(k);
}

const CRuntimeClass* RodClass(int)
{
  return RUNTIME_CLASS(TSteelRodProperty);
}

// The lists with every number registered, as at start-up.
TCatalogueLinkLists& Registered(TCatalogueLinkLists& lists)
{
  int none = -1;
  lists.IndexRef(lists.GetCount() - 1, none);
  return lists;
}

} // namespace

TCatalogueLinkLists& ConcreteBeamCatalogueLinks()
{
  static TCatalogueLinkLists lists(2, &BeamCatalogue, &BeamClass);
  return Registered(lists);
}

TCatalogueLinkLists& HangerGroupCatalogueLinks()
{
  static TCatalogueLinkLists lists(kSectionTypes, &HangerCatalogue, &HangerClass);
  return Registered(lists);
}

TCatalogueLinkLists& SteelRodCatalogueLinks()
{
  static TCatalogueLinkLists lists(kSectionTypes, &RodCatalogue, &RodClass);
  return Registered(lists);
}

TCatalogueLinkLists& RodDefGroupCatalogueLinks()
{
  // Uses the callbacks of SteelRodCatalogueLinks but is a separate object, so the two lists keep
  // their own state.
  static TCatalogueLinkLists lists(kSectionTypes, &RodCatalogue, &RodClass);
  return Registered(lists);
}
