// The geometric model's attributes: one list per registered geometric
// attribute class, kept in a table per entity type (0 vertex, 1 boundary,
// 2 region edge), and the registry of those classes.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "solver/elements/AttributeTable.h"

namespace Tarq {

// Entity 0 vertex (kinds 0 freedom, 1 force, 2 temperature), 1 boundary
// (kind 0 freedom), 2 region edge (kinds 0 pressure, 1 heat flux,
// 2 convection, 3 radiation). Vertex and boundary values and flags are
// those of the finite-element attribute the kind stands for. A region edge
// is numbered through the region's loops (sub); its values: the pressure;
// the flux at the edge's start and end vertex; the film coefficients at the
// two ends and the ambient value, whose value table (table, -1 none) comes
// from values[3] when flags[0] is set. Values given at the two ends vary
// linearly along the edge. A heat flux of fluxKind 1 or 2 instead carries the
// boundary term of the flexure function of a unit shear force along x or y.
struct TGeoAttributeEntry {
  int entity = 0, index = 0, kind = 0, sub = 0, loadCase = 0, table = 0;
  int fluxKind = 0;
  std::vector<double> values;
  std::array<bool, 12> flags{};
};

class GeoAttributeTable {
public:
  void Add(TGeoAttributeEntry entry) { items.push_back(std::move(entry)); }
  int Count() const { return static_cast<int>(items.size()); }

  std::vector<TGeoAttributeEntry> items; // in the order given
};

using GeoAttributeTableArray = std::vector<std::unique_ptr<GeoAttributeTable>>;

constexpr int kGeoEntityTypes = 3;
// Kind flag of the classes whose attributes load a case; 0 a restraint.
constexpr int kGeoCaseAttribute = 1;
// GetAttributeTableIndex of a type or kind that has no class.
constexpr int kNoGeoAttributeTable = 0x7fffffff;

std::unique_ptr<GeoAttributeTable> NewGeoAttributeTable();

// The eight classes, in the order that fixes their lists' positions: the
// boundary freedom, the four region edge kinds, the three vertex kinds.
void RegisterGeometricAttributeClasses();
void ClearGeoAttributeClassRegistry();

// The descriptors of an entity type (0-2) in registration order.
const std::vector<std::unique_ptr<AttributeClassInfo>>& GeoAttributeClassesOf(int entityType);
// The current model's table of the descriptor's entity type; null when no
// model is bound.
GeoAttributeTableArray* GetGeoAttributeTablesOf(const AttributeClassInfo& info);

} // namespace Tarq
