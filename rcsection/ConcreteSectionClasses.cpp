// Start-up registration of the concrete section classes and the layout
// hooks of the bar-layout catalogues; the timber column with them.
#include "materials/MaterialClassManager.h"
#include "materials/RodPoser.h"
#include "materials/SteelRodProperty.h"
#include "rcsection/ConcreteSection.h"
#include "rcsection/ConcreteShapes.h"
#include "rcsection/SectionStirrups.h"
#include "rcsection/WoodSection.h"
#include "sections/SectionClassRegistry.h"

namespace {

// Called through the binder hook with any section; a section that is not a concrete one adds no
// variables, and the virtual call lets each shape register its own.
void BindShapeVariables(TExpression& expression, TSection& section, TSteelCover& cover)
{
  if (auto* concrete = dynamic_cast<TConcreteSection*>(&section))
    concrete->RegisterShapeVariables(expression, cover);
}

int RedirectShapeRow(TSection& section, int row, int& out)
{
  // For a section of another kind the answer is 0 and out keeps the value the caller gave it.
  auto* concrete = dynamic_cast<TConcreteSection*>(&section);
  return concrete ? concrete->RedirectRow(row, out) : 0;
}

// The default rows of a section type: its default section, then the shape's rows.
int ApplyDefaultLayout(TSteelRodProperty& layout, int sectionType, unsigned first, unsigned second)
{
  // The section is a temporary model of the type, freed on return, so nothing may keep a pointer
  // to it. A type without a section gives 0 and leaves the layout untouched.
  std::unique_ptr<TConcreteSection> section = CreateConcreteSection(CreateDefaultConcreteRegion(sectionType));
  if (!section)
    return 0;
  // The layout is set up from the section before its poser is read, as the rows written below
  // belong to that poser. The pointer is borrowed; the layout keeps ownership.
  layout.InitFromSection(section.get());
  TRodPoserType* rows = layout.m_poser.get();
  if (auto* circle = dynamic_cast<TConcreteCircularSolid*>(section.get()))
    return circle->InitRodRows(rows, static_cast<int>(first), static_cast<int>(second));
#define APPLY_SHAPE(cls)                                                                                   \
  if (auto* shape = dynamic_cast<cls*>(section.get()))                                                     \
    return shape->SetDefaultRodLayout(rows, first, second);
  // The first class that matches fills the rows and ends the function. A section that fits none of
  // the five returns 0, though InitFromSection has already run on the layout.
  APPLY_SHAPE(TConcreteRectSolid)
  APPLY_SHAPE(TConcreteSimplexT)
  APPLY_SHAPE(TConcreteSimplexL)
  APPLY_SHAPE(TConcreteISection)
  APPLY_SHAPE(TConcreteLRect)
#undef APPLY_SHAPE
  return 0;
}

} // namespace

void RegisterConcreteSectionClasses()
{
  // The manager is ensured first because the calls below put classes into it, slots 18 to 27
  // holding one class each.
  EnsureMaterialClassManager();
  SetMaterialClass(18, RUNTIME_CLASS(TConcreteSection));
  SetMaterialClass(19, RUNTIME_CLASS(TConcreteRectSolid));
  SetMaterialClass(20, RUNTIME_CLASS(TConcreteSimplexT));
  SetMaterialClass(21, RUNTIME_CLASS(TConcreteSimplexL));
  SetMaterialClass(22, RUNTIME_CLASS(TConcreteSimplexC));
  SetMaterialClass(23, RUNTIME_CLASS(TConcreteCircularSolid));
  SetMaterialClass(24, RUNTIME_CLASS(TConcreteCircularHollow));
  SetMaterialClass(25, RUNTIME_CLASS(TConcreteRectHollow));
  SetMaterialClass(26, RUNTIME_CLASS(TConcreteISection));
  SetMaterialClass(27, RUNTIME_CLASS(TConcreteLRect));
  // The concrete map, in the order the registrations run: the generic
  // class's key 1 replaces the circular one (circular sections are made
  // directly where they are needed), and the shapes registered last
  // replace the generic class at keys 2, 4, 7 and 10.
  constexpr int kConcrete = 1;
  RegisterRuntimeClassId(kConcrete, REGION_CIRCULAR_SOLID, RUNTIME_CLASS(TConcreteCircularSolid));
  const int generic[] = {0, REGION_GENERIC, REGION_RECT_HOLLOW, REGION_CIRCULAR_SOLID, REGION_CIRCULAR_HOLLOW,
                         REGION_L, REGION_LIP_CHANNEL, REGION_TOP_HAT, REGION_I, REGION_T, REGION_Z};
  // This loop must run before the shape registrations below, or it would put the generic class
  // back over them. REGION_T keeps the generic class, since the T shape is registered under
  // REGION_SIMPLE_T.
  for (const int key : generic)
    RegisterRuntimeClassId(kConcrete, key, RUNTIME_CLASS(TConcreteSection));
  RegisterRuntimeClassId(kConcrete, REGION_RECT_L_LEFT, RUNTIME_CLASS(TConcreteLRect));
  RegisterRuntimeClassId(kConcrete, REGION_RECT_L_RIGHT, RUNTIME_CLASS(TConcreteLRect));
  RegisterRuntimeClassId(kConcrete, REGION_I, RUNTIME_CLASS(TConcreteISection));
  RegisterRuntimeClassId(kConcrete, REGION_RECT_HOLLOW, RUNTIME_CLASS(TConcreteRectHollow));
  RegisterRuntimeClassId(kConcrete, REGION_CIRCULAR_HOLLOW, RUNTIME_CLASS(TConcreteCircularHollow));
  RegisterRuntimeClassId(kConcrete, REGION_C, RUNTIME_CLASS(TConcreteSimplexC));
  RegisterRuntimeClassId(kConcrete, REGION_L, RUNTIME_CLASS(TConcreteSimplexL));
  RegisterRuntimeClassId(kConcrete, REGION_SIMPLE_T, RUNTIME_CLASS(TConcreteSimplexT));
  RegisterRuntimeClassId(kConcrete, REGION_RECT_SOLID, RUNTIME_CLASS(TConcreteRectSolid));
  // These hooks let the bar-layout catalogues reach the section shapes through function pointers.
  SetRodVariableBinder(BindShapeVariables);
  SetRodRowRedirector(RedirectShapeRow);
  SetStirrupPlacer(PlaceCatalogueStirrups);
  SetDefaultRodLayout(ApplyDefaultLayout);
  RegisterWoodSectionClasses();
}
