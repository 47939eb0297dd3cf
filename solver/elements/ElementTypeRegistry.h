// The registry of element types: from an element's node count and family,
// its property's exact class and kind, and the problem's analysis code to
// a named element type whose factory builds the type's integrator and DoF
// layout. Each type's integrator is made once, shared by every element of
// the type, and deleted with the registry at unload.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "solver/elements/ElementDoF.h"
#include "solver/integrators/ElementIntegrator.h"

namespace Tarq {

class TFemElement;
class TFemProblem;
class TFemProperty;
struct ElementTypeInfo;

// Makes the type's integrator; builds the type's layout on its first call.
using ElementFactory = std::unique_ptr<TFemElementIntegrator> (*)(ElementTypeInfo& type, TFemElement* element,
                                                                  TFemProblem* problem);

// Names of 32 characters or more are not registered.
constexpr size_t kMaxElementTypeName = 31;

struct ElementTypeInfo {
  std::string name;
  int nodeCount;
  int family;
  int analysisCode;
  std::type_index propertyClass;
  int kind; // -1 matches every property kind
  ElementFactory factory;
  // Declared before the integrator, which borrows it: deleted after it.
  std::unique_ptr<TFemElementDoF> layout;
  std::unique_ptr<TFemElementIntegrator> integrator;
};

class ElementTypeRegistry {
public:
  // False (nothing added) for a name already registered or too long.
  bool Register(const std::string& name, int nodeCount, int family, int analysisCode,
                std::type_index propertyClass, ElementFactory factory, int kind);
  // The first type registered under the node count that has the family,
  // the kind (or -1), exactly the property class and the analysis code.
  ElementTypeInfo* Find(int nodeCount, int family, std::type_index propertyClass, int kind,
                        int analysisCode) const;
  ElementTypeInfo* FindByName(const std::string& name) const;
  // The type's integrator, made on first use; the element takes its
  // layout. Null when no type fits.
  TFemElementIntegrator* CreateIntegrator(TFemElement* element, const TFemProperty& property,
                                          TFemProblem* problem);
  // Deletes every type with its integrator and layout.
  void Clear();
  int Count() const { return static_cast<int>(m_byName.size()); }

private:
  std::map<int, std::vector<ElementTypeInfo*>> m_byNodeCount;
  std::map<std::string, std::unique_ptr<ElementTypeInfo>> m_byName;
};

// The library's registry.
ElementTypeRegistry& ElementTypes();
bool RegisterElementType(const std::string& name, int nodeCount, int family, int analysisCode,
                         std::type_index propertyClass, ElementFactory factory, int kind);
void ClearElementTypeRegistry();

} // namespace Tarq
