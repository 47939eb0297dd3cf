#include "solver/elements/AttributeTable.h"

#include <array>
#include <algorithm>

#include "solver/core/FemModel.h"
#include "solver/core/UnloadOwned.h"
#include "solver/elements/Attribute.h"

namespace Tarq {

namespace {

constexpr int kEntityTypes = 4;

using ClassList = std::vector<std::unique_ptr<AttributeClassInfo>>;
constinit UnloadOwned<std::array<ClassList, kEntityTypes>> g_classesStore;
constinit std::array<ClassList, kEntityTypes>& g_classes = *g_classesStore;

} // namespace

// ---------------------------------------------------------- AttributeTable

void AttributeTable::Add(std::unique_ptr<TFemAttribute> attribute)
{
  if (!m_items.empty() && attribute->entityIndex < m_items.back()->entityIndex)
    m_needsSorting = true;
  m_items.push_back(std::move(attribute));
}

TFemAttribute* AttributeTable::FindFirst(int entityIndex, int& position)
{
  Sort();
  if (m_items.empty())
    return nullptr;
  position = -1;
  if (entityIndex < m_items.front()->entityIndex || entityIndex > m_items.back()->entityIndex)
    return nullptr;
  auto it = std::lower_bound(
      m_items.begin(), m_items.end(), entityIndex,
      [](const std::unique_ptr<TFemAttribute>& a, int index) { return a->entityIndex < index; });
  if (it == m_items.end() || (*it)->entityIndex != entityIndex)
    return nullptr;
  position = static_cast<int>(it - m_items.begin());
  return it->get();
}

TFemAttribute* AttributeTable::NextFor(int entityIndex)
{
  if (cursor < 0 || cursor >= Count())
    return nullptr;
  TFemAttribute* attribute = m_items[cursor].get();
  if (attribute->entityIndex != entityIndex)
    return nullptr;
  ++cursor;
  return attribute;
}

void AttributeTable::Sort()
{
  if (!m_needsSorting || m_items.empty())
    return;
  // Stable, so that attributes of one entity keep the order they were
  // given in.
  std::stable_sort(m_items.begin(), m_items.end(),
                   [](const std::unique_ptr<TFemAttribute>& a, const std::unique_ptr<TFemAttribute>& b) {
                     return a->entityIndex < b->entityIndex;
                   });
  m_needsSorting = false;
}

std::unique_ptr<TFemAttribute> AttributeTable::Remove(int position)
{
  if (position < 0 || position >= Count())
    return nullptr;
  std::unique_ptr<TFemAttribute> attribute = std::move(m_items[position]);
  m_items.erase(m_items.begin() + position);
  return attribute;
}

void AttributeTable::Clear()
{
  m_items.clear();
  m_needsSorting = false;
}

std::unique_ptr<AttributeTable> NewAttributeTable()
{
  return std::make_unique<AttributeTable>();
}

// ------------------------------------------------------------ the registry

const AttributeClassInfo* AttributeClassInfo::Register(AttributeTableFactory factory, int entityType,
                                                       int kindFlags)
{
  if (entityType < 0 || entityType >= kEntityTypes || factory == nullptr)
    return nullptr;
  auto& classes = g_classes[entityType];
  classes.push_back(std::make_unique<AttributeClassInfo>(
      AttributeClassInfo{static_cast<int>(classes.size()), entityType, kindFlags, factory, nullptr}));
  return classes.back().get();
}

const std::vector<std::unique_ptr<AttributeClassInfo>>& AttributeClassesOf(int entityType)
{
  static const std::vector<std::unique_ptr<AttributeClassInfo>> kNone;
  if (entityType < 0 || entityType >= kEntityTypes)
    return kNone;
  return g_classes[entityType];
}

void ClearAttributeClassRegistry()
{
  for (auto& classes : g_classes)
    std::vector<std::unique_ptr<AttributeClassInfo>>().swap(classes);
}

bool CreateAttributeTables(TFemModel& model)
{
  SetAttributeTableModel(&model);
  for (int type = 0; type < kEntityTypes; ++type)
    for (const auto& info : g_classes[type])
      model.GetAttributeTables(type).push_back(info->factory());
  return true;
}

AttributeTableArray* GetAttributeTablesOf(const AttributeClassInfo& info)
{
  TFemModel* model = AttributeTableModel();
  return model != nullptr ? &model->GetAttributeTables(info.entityType) : nullptr;
}

// -------------------------------------------------- AttributeTableIterator

void AttributeTableIterator::Init(int mask, int entityType)
{
  m_mask = mask;
  m_entityType = entityType;
  m_type = -1;
  m_position = -1;
}

AttributeTable* AttributeTableIterator::First()
{
  const int first = m_entityType == -1 ? 0 : m_entityType;
  return Advance(first, 0, kEntityTypes, AttributeClassesOf, GetAttributeTablesOf);
}

AttributeTable* AttributeTableIterator::Next()
{
  if (m_type == -1)
    return nullptr;
  return Advance(m_type, m_position + 1, kEntityTypes, AttributeClassesOf, GetAttributeTablesOf);
}

} // namespace Tarq
