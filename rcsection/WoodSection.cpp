/*
 * Copies and clones timber sections and registers their class for the material class manager and
 * for a list of region type codes, so that one class serves all those shapes.
 */
#include "rcsection/WoodSection.h"

#include "materials/MaterialClassManager.h"
#include "sections/Region.h"
#include "sections/SectionClassRegistry.h"

IMPLEMENT_SERIAL(TWoodSection, TPostSection, 1)

namespace {

constexpr int kWoodSectionPosition = 54;
constexpr int kTimber = 2;

} // namespace

void TWoodSection::CopyValues(const TCatElement& other, int withLinks)
{
  TCatElement::CopyValues(other, withLinks);
  const auto* section = dynamic_cast<const TSection*>(&other);
  // A source that is no section, or has no region, leaves this section without one.
  const TRegion* region = section ? section->GetRegion() : nullptr;
  TSection::SetRegion(region ? region->Clone() : nullptr);
}

std::unique_ptr<TSection> TWoodSection::Clone(TSection* target) const
{
  const CRuntimeClass* cls = target ? target->GetRuntimeClass() : GetRuntimeClass();
  std::unique_ptr<CObject> object(cls->CreateObject());
  auto* section = dynamic_cast<TSection*>(object.get());
  if (!section)
    return nullptr;
  // Ownership passes to `created` only after the cast has succeeded; until then `object` deletes
  // an instance of the wrong class.
  object.release();
  std::unique_ptr<TSection> created(section);
  TSection::Clone(created.get());
  return created;
}

void RegisterWoodSectionClasses()
{
  EnsureMaterialClassManager();
  SetMaterialClass(kWoodSectionPosition, RUNTIME_CLASS(TWoodSection));
  // Region type codes: null, the solid and hollow rectangles and circles,
  // L, channels, I, T, Z and generic.
  for (const int key : {0, 3, 4, 1, 2, 7, 8, 9, 10, 11, 12, 14})
    RegisterRuntimeClassId(kTimber, key, RUNTIME_CLASS(TWoodSection));
}
