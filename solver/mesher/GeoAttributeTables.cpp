/*
 * Keeps a process-wide registry of geometric attribute classes and gives a model one list for each
 * registered class. Registration hands out positions per entity type, and that position serves as
 * the kind, as the place of the class's list in the model's table and as the value in the model's
 * kind map. The classes therefore have to be registered before a model is reset, because binding
 * creates its lists from the registry at that moment. Lookups go from type and kind through the
 * map to a list, while the iterator reaches the lists through the model bound last.
 */
#include "solver/mesher/GeoAttributeTables.h"

#include "solver/core/UnloadOwned.h"
#include "solver/mesher/GeoModel.h"

namespace Tarq {

namespace {

// Width of byKind, so it must not fall below the largest entry of kKindCount.
constexpr int kMaxGeoKinds = 4;
// Indexed by entity type: three vertex kinds, one boundary kind, four region edge kinds. It limits
// registration and sizes the kind maps.
constexpr int kKindCount[kGeoEntityTypes] = {3, 1, 4};
// Negative, so FindAttributeList turns it away at its lower bound, as it does kNoGeoAttributeTable
// at its upper one.
constexpr int kUnregisteredKind = -2;

using ClassList = std::vector<std::unique_ptr<AttributeClassInfo>>;

struct GeoRegistry {
  std::array<ClassList, kGeoEntityTypes> classes;
  // The descriptor of each (type, kind), read by the kind maps.
  const AttributeClassInfo* byKind[kGeoEntityTypes][kMaxGeoKinds] = {};
  // Not owned: set by binding and cleared by the destructor of the model it names.
  TGeoModel* current = nullptr;
};

constinit UnloadOwned<GeoRegistry> g_registryStore;
constinit GeoRegistry& g_registry = *g_registryStore;

} // namespace

std::unique_ptr<GeoAttributeTable> NewGeoAttributeTable()
{
  return std::make_unique<GeoAttributeTable>();
}

const AttributeClassInfo* AttributeClassInfo::RegisterGeometric(GeoAttributeTableFactory factory,
                                                                int entityType, int kindFlags)
{
  // The type is tested before it indexes the registry; a refused registration leaves the registry
  // as it was.
  if (entityType < 0 || entityType >= kGeoEntityTypes || factory == nullptr)
    return nullptr;
  ClassList& classes = g_registry.classes[entityType];
  const int position = static_cast<int>(classes.size());
  if (position >= kKindCount[entityType])
    return nullptr;
  classes.push_back(std::make_unique<AttributeClassInfo>(
      AttributeClassInfo{position, entityType, kindFlags, nullptr, factory}));
  // The pointer is to the heap object, not to the vector's slot, so it stays good when the list
  // grows.
  g_registry.byKind[entityType][position] = classes.back().get();
  return classes.back().get();
}

void RegisterGeometricAttributeClasses()
{
  struct Row {
    int entityType, kindFlags;
  };
  // Boundary freedom; region edge force, heat flux, convection, radiation;
  // vertex freedom, force, temperature.
  static constexpr Row kRows[] = {{1, 0}, {2, kGeoCaseAttribute}, {2, kGeoCaseAttribute},
                                  {2, kGeoCaseAttribute}, {2, kGeoCaseAttribute}, {0, 0},
                                  {0, kGeoCaseAttribute}, {0, kGeoCaseAttribute}};
  // These rows fill each type up to its kKindCount, so a second call adds nothing until the
  // registry is cleared.
  for (const Row& row : kRows)
    AttributeClassInfo::RegisterGeometric(NewGeoAttributeTable, row.entityType, row.kindFlags);
}

void ClearGeoAttributeClassRegistry()
{
  for (ClassList& classes : g_registry.classes)
    ClassList().swap(classes);
  // The kind pointers refer to the descriptors just destroyed and have to go with them.
  for (auto& kinds : g_registry.byKind)
    for (const AttributeClassInfo*& info : kinds)
      info = nullptr;
}

const std::vector<std::unique_ptr<AttributeClassInfo>>& GeoAttributeClassesOf(int entityType)
{
  static const ClassList kNone;
  if (entityType < 0 || entityType >= kGeoEntityTypes)
    return kNone;
  return g_registry.classes[entityType];
}

GeoAttributeTableArray* GetGeoAttributeTablesOf(const AttributeClassInfo& info)
{
  TGeoModel* model = g_registry.current;
  return model != nullptr ? &model->GetAttributeTable(info.entityType) : nullptr;
}

// ------------------------------------------------------------ TGeoModel

TGeoModel::~TGeoModel()
{
  if (g_registry.current == this)
    g_registry.current = nullptr;
}

void TGeoModel::BindAttributeTables()
{
  g_registry.current = this;
  for (int type = 0; type < kGeoEntityTypes; ++type) {
    GeoAttributeTableArray& tables = GetAttributeTable(type);
    // A table that already has lists keeps them and their contents. Classes registered since then
    // get no list until ClearAttributes has emptied the table.
    if (!tables.empty())
      continue;
    for (const auto& info : g_registry.classes[type])
      tables.push_back(info->geoFactory());
  }
}

void TGeoModel::InitAttributeKindMaps()
{
  std::vector<int>* maps[kGeoEntityTypes] = {&m_vertexKinds, &m_boundaryKinds, &m_regionKinds};
  for (int type = 0; type < kGeoEntityTypes; ++type) {
    std::vector<int>& map = *maps[type];
    map.assign(kKindCount[type], kUnregisteredKind);
    for (int kind = 0; kind < kKindCount[type]; ++kind)
      if (const AttributeClassInfo* info = g_registry.byKind[type][kind])
        map[kind] = info->tableIndex;
  }
}

void TGeoModel::Reset()
{
  BindAttributeTables();
  InitAttributeKindMaps();
}

// The kind maps stay as they are, so until the next binding FindAttributeList finds a position but
// an empty table, and answers null.
void TGeoModel::ClearAttributes()
{
  m_vertexTables.clear();
  m_boundaryTables.clear();
  m_regionTables.clear();
}

GeoAttributeTableArray& TGeoModel::GetAttributeTable(int entityType)
{
  // Any type other than 1 and 2 yields the vertex tables, so callers have to check the type
  // themselves.
  return entityType == 1 ? m_boundaryTables : entityType == 2 ? m_regionTables : m_vertexTables;
}

const GeoAttributeTableArray& TGeoModel::GetAttributeTable(int entityType) const
{
  return entityType == 1 ? m_boundaryTables : entityType == 2 ? m_regionTables : m_vertexTables;
}

int TGeoModel::GetAttributeTableIndex(int entityType, int kind) const
{
  const std::vector<int>* map = entityType == 0   ? &m_vertexKinds
                                : entityType == 1 ? &m_boundaryKinds
                                : entityType == 2 ? &m_regionKinds
                                                  : nullptr;
  if (map == nullptr || kind < 0 || kind >= static_cast<int>(map->size()))
    return kNoGeoAttributeTable;
  return (*map)[kind];
}

GeoAttributeTable* TGeoModel::FindAttributeList(int entityType, int kind)
{
  const int position = GetAttributeTableIndex(entityType, kind);
  GeoAttributeTableArray& tables = GetAttributeTable(entityType);
  return position >= 0 && position < static_cast<int>(tables.size()) ? tables[position].get() : nullptr;
}

// -------------------------------------------------- AttributeTableIterator

GeoAttributeTable* AttributeTableIterator::FirstGeometric()
{
  return Advance(m_entityType == -1 ? 0 : m_entityType, 0, kGeoEntityTypes, GeoAttributeClassesOf,
                 GetGeoAttributeTablesOf);
}

GeoAttributeTable* AttributeTableIterator::NextGeometric()
{
  // A type of -1 means there is no position to go on from.
  if (m_type == -1)
    return nullptr;
  return Advance(m_type, m_position + 1, kGeoEntityTypes, GeoAttributeClassesOf, GetGeoAttributeTablesOf);
}

} // namespace Tarq
