/*
 * Stores the element types and gives each element its type's integrator. Registering puts a type
 * in the name map, which owns it, and lists a plain pointer to it under its node count, where
 * lookups search. An element's property starts the usual path: its CreateIntegrator passes itself
 * to the shared registry, which finds the type, has the factory make the integrator if there is
 * none yet, and points the element at the layout.
 */
#include "solver/elements/ElementTypeRegistry.h"

#include <typeinfo>

#include "solver/core/FemProblem.h"
#include "solver/core/UnloadOwned.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/Property.h"

namespace Tarq {

bool ElementTypeRegistry::Register(const std::string& name, int nodeCount, int family, int analysisCode,
                                   std::type_index propertyClass, ElementFactory factory, int kind)
{
  if (name.size() > kMaxElementTypeName || m_byName.count(name) != 0 || factory == nullptr)
    return false;
  auto info = std::unique_ptr<ElementTypeInfo>(new ElementTypeInfo{
      name, nodeCount, family, analysisCode, propertyClass, kind, factory, nullptr, nullptr});
  // Taken before the move empties `info`; the object itself stays put, so the pointer holds until
  // Clear.
  m_byNodeCount[nodeCount].push_back(info.get());
  m_byName.emplace(name, std::move(info));
  return true;
}

ElementTypeInfo* ElementTypeRegistry::Find(int nodeCount, int family, std::type_index propertyClass, int kind,
                                           int analysisCode) const
{
  auto it = m_byNodeCount.find(nodeCount);
  if (it == m_byNodeCount.end())
    return nullptr;
  // Registration order decides: a type of kind -1 registered earlier hides a later one with a
  // specific kind.
  for (ElementTypeInfo* info : it->second)
    if (info->family == family && (info->kind == kind || info->kind == -1) &&
        info->propertyClass == propertyClass && info->analysisCode == analysisCode)
      return info;
  return nullptr;
}

ElementTypeInfo* ElementTypeRegistry::FindByName(const std::string& name) const
{
  auto it = m_byName.find(name);
  return it != m_byName.end() ? it->second.get() : nullptr;
}

TFemElementIntegrator* ElementTypeRegistry::CreateIntegrator(TFemElement* element,
                                                             const TFemProperty& property,
                                                             TFemProblem* problem)
{
  if (element == nullptr || problem == nullptr)
    return nullptr;
  // typeid yields the property's dynamic class, so a subclass of a registered class is not found.
  ElementTypeInfo* info = Find(element->GetNodeCount(), element->GetElementFamily(), typeid(property),
                               property.GetKind(), problem->GetAnalysisCode());
  if (info == nullptr)
    return nullptr;
  // The factory sees only the first element that asks; after a null result the next request calls
  // it again.
  if (!info->integrator)
    info->integrator = info->factory(*info, element, problem);
  if (!info->integrator)
    return nullptr;
  element->dof = info->integrator->GetDoF();
  return info->integrator.get();
}

void ElementTypeRegistry::Clear()
{
  m_byNodeCount.clear();
  m_byName.clear();
}

ElementTypeRegistry& ElementTypes()
{
  static UnloadOwned<ElementTypeRegistry> registry;
  return *registry;
}

bool RegisterElementType(const std::string& name, int nodeCount, int family, int analysisCode,
                         std::type_index propertyClass, ElementFactory factory, int kind)
{
  return ElementTypes().Register(name, nodeCount, family, analysisCode, propertyClass, factory, kind);
}

void ClearElementTypeRegistry()
{
  ElementTypes().Clear();
}

TFemElementIntegrator* TFemProperty::CreateIntegrator(TFemElement* element, TFemProblem* problem)
{
  return ElementTypes().CreateIntegrator(element, *this, problem);
}

} // namespace Tarq
