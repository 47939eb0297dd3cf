// Attribute tables (one per attribute class and entity type, owned by the
// model) and the registry of the table-backed attribute classes.
#pragma once

#include <memory>
#include <vector>

namespace Tarq {

class TFemAttribute;
class TFemModel;
class GeoAttributeTable;
using GeoAttributeTableFactory = std::unique_ptr<GeoAttributeTable> (*)();

class AttributeTable {
public:
  // Appends the attribute; a lower entity index than the last one marks
  // the table for sorting.
  void Add(std::unique_ptr<TFemAttribute> attribute);
  // The first attribute of an entity (sorting first when needed) and its
  // position; null when there is none.
  TFemAttribute* FindFirst(int entityIndex, int& position);
  // The attribute at the read cursor when it belongs to the entity, and
  // the cursor moves on; null otherwise.
  TFemAttribute* NextFor(int entityIndex);
  // By ascending entity index, when marked and not empty.
  void Sort();
  // Takes the attribute at a position out of the table.
  std::unique_ptr<TFemAttribute> Remove(int position);
  // Deletes every attribute.
  void Clear();

  int Count() const { return static_cast<int>(m_items.size()); }
  TFemAttribute* At(int i) const { return m_items[i].get(); }
  bool NeedsSorting() const { return m_needsSorting; }

  int cursor = -1;

private:
  std::vector<std::unique_ptr<TFemAttribute>> m_items;
  bool m_needsSorting = false;
};

using AttributeTableArray = std::vector<std::unique_ptr<AttributeTable>>;
using AttributeTableFactory = std::unique_ptr<AttributeTable> (*)();

// The table factory of every registration: an empty table.
std::unique_ptr<AttributeTable> NewAttributeTable();

// Kind flags: the problem sweeps that visit a class.
enum AttributeKindFlag {
  kConstraintPass = 1,
  kPatternPass = 2,
  kElementSupport = 4,
  kStiffnessPass = 8,
  kDampingPass = 16,
  kMassPass = 32,
  kLoadPass = 64,
};

struct AttributeClassInfo {
  // The class's position among the classes of its entity type.
  int tableIndex;
  int entityType;
  int kindFlags;
  AttributeTableFactory factory;
  GeoAttributeTableFactory geoFactory; // of a geometric class only

  static const AttributeClassInfo* Register(AttributeTableFactory factory, int entityType, int kindFlags);
  // A class of the geometric model (entity types 0-2); its kind is its
  // position among the classes of its type.
  static const AttributeClassInfo* RegisterGeometric(GeoAttributeTableFactory factory, int entityType,
                                                     int kindFlags);
};

// The descriptors of an entity type (0-3) in registration order.
const std::vector<std::unique_ptr<AttributeClassInfo>>& AttributeClassesOf(int entityType);
void ClearAttributeClassRegistry();

// Makes the model the attribute-table model and gives it one new table per
// registered class, entity types 0 to 3 in turn.
bool CreateAttributeTables(TFemModel& model);
// The attribute-table model's tables of the descriptor's entity type; the
// descriptor's table index selects its table.
AttributeTableArray* GetAttributeTablesOf(const AttributeClassInfo& info);

// Walks the tables of one entity type, or of all four (type -1), whose
// classes share a kind flag with the mask.
class AttributeTableIterator {
public:
  void Init(int mask, int entityType);
  AttributeTable* First();
  AttributeTable* Next();
  // The same walk over the geometric classes and the current geometric
  // model's tables.
  GeoAttributeTable* FirstGeometric();
  GeoAttributeTable* NextGeometric();

private:
  // From (type, position) on, the first class of the walked types that
  // shares a flag with the mask and has a table; null at the end.
  template <class Table>
  Table* Advance(int type, int position, int typeCount,
                 const std::vector<std::unique_ptr<AttributeClassInfo>>& (*classesOf)(int),
                 std::vector<std::unique_ptr<Table>>* (*tablesOf)(const AttributeClassInfo&))
  {
    const int last = m_entityType == -1 ? typeCount - 1 : m_entityType;
    for (; type >= 0 && type <= last && type < typeCount; ++type, position = 0) {
      const auto& classes = classesOf(type);
      for (; position < static_cast<int>(classes.size()); ++position) {
        const AttributeClassInfo& info = *classes[position];
        if ((info.kindFlags & m_mask) == 0)
          continue;
        auto* tables = tablesOf(info);
        if (tables == nullptr || info.tableIndex >= static_cast<int>(tables->size()))
          continue;
        m_type = type;
        m_position = position;
        return (*tables)[info.tableIndex].get();
      }
    }
    m_type = m_position = -1;
    return nullptr;
  }

  int m_mask = 0;
  int m_entityType = -1;
  int m_type = -1;
  int m_position = -1;
};

} // namespace Tarq
