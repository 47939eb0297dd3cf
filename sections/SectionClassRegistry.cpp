/*
 * Keeps one map per material behind a single pointer that the first registration fills and
 * FreeRuntimeClassIdTables empties. Lookups work in either state, and registering after a release
 * starts new maps.
 */
#include "sections/SectionClassRegistry.h"

#include <array>
#include <map>
#include <memory>

namespace {

using ClassMap = std::map<int, const CRuntimeClass*>;

std::unique_ptr<std::array<ClassMap, 3>>& Tables()
{
  // A local static is ready at the first call, so registrations from other files' static
  // initialisers may come early.
  static std::unique_ptr<std::array<ClassMap, 3>> tables;
  return tables;
}

} // namespace

void RegisterRuntimeClassId(int material, int key, const CRuntimeClass* cls)
{
  if (material < 0 || material > 2)
    return;
  auto& tables = Tables();
  if (!tables)
    tables = std::make_unique<std::array<ClassMap, 3>>();
  (*tables)[material][key] = cls;
}

const CRuntimeClass* FindRuntimeClassId(int material, int key)
{
  const auto& tables = Tables();
  if (!tables || material < 0 || material > 2)
    return nullptr;
  const ClassMap& map = (*tables)[material];
  const auto it = map.find(key);
  return it == map.end() ? nullptr : it->second;
}

bool HasRuntimeClassIdTables()
{
  return Tables() != nullptr;
}

void FreeRuntimeClassIdTables()
{
  Tables().reset();
}
