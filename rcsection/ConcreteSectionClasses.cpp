// Start-up registration of the concrete section classes.
#include "materials/MaterialClassManager.h"
#include "materials/SteelRodProperty.h"
#include "rcsection/ConcreteSection.h"

namespace {

void BindShapeVariables(TExpression& expression, TSection& section, TSteelCover& cover)
{
  if (auto* concrete = dynamic_cast<TConcreteSection*>(&section))
    concrete->RegisterShapeVariables(expression, cover);
}

} // namespace

void RegisterConcreteSectionClasses()
{
  EnsureMaterialClassManager();
  SetMaterialClass(18, RUNTIME_CLASS(TConcreteSection));
  SetMaterialClass(23, RUNTIME_CLASS(TConcreteCircularSolid));
  SetRodVariableBinder(BindShapeVariables);
}
