/*
 * Keeps the global table of freedom kinds, where a descriptor's position is its index, so the
 * standard ones must be registered first, into an empty table, to agree with FreedomIndex.
 */
#include "solver/elements/Freedoms.h"

#include <memory>
#include <vector>

#include "solver/core/UnloadOwned.h"

namespace Tarq {

namespace {
std::vector<std::unique_ptr<FreedomDescriptor>>& Registry()
{
  static UnloadOwned<std::vector<std::unique_ptr<FreedomDescriptor>>> registry;
  return *registry;
}
} // namespace

const FreedomDescriptor* RegisterFreedom(const std::string& name)
{
  auto& registry = Registry();
  const int index = static_cast<int>(registry.size());
  // Each descriptor is allocated separately, so pointers already handed out survive the table's
  // growth.
  registry.push_back(std::make_unique<FreedomDescriptor>(FreedomDescriptor{index, 1 << index, name}));
  return registry.back().get();
}

void RegisterStandardFreedoms()
{
  for (const char* name : {"DX", "DY", "DZ", "RX", "RY", "RZ", "P", "T"})
    RegisterFreedom(name);
}

void ClearFreedomRegistry()
{
  // Destroys the descriptors; pointers obtained earlier must not be used afterwards.
  std::vector<std::unique_ptr<FreedomDescriptor>>().swap(Registry());
}

int FreedomCount()
{
  return static_cast<int>(Registry().size());
}

const FreedomDescriptor* GetFreedom(int index)
{
  if (index < 0 || index >= FreedomCount())
    return nullptr;
  return Registry()[index].get();
}

const FreedomDescriptor* FindFreedom(const std::string& name)
{
  // With duplicate names the earliest registration wins.
  for (const auto& d : Registry())
    if (d->name == name)
      return d.get();
  return nullptr;
}

} // namespace Tarq
