// Steps the analyses share: walking one entity's attributes and putting the
// model's restraints on the node freedoms.
#pragma once

#include <functional>
#include <set>
#include <vector>

#include "solver/elements/Attribute.h"
#include "solver/elements/AttributeTable.h"

namespace Tarq {

class SparsePattern;
class TFemElement;
class TFemModel;
class TGraphElement;
class TGraphLink;

// Calls visit for every attribute of the entity in the tables of an
// entity type whose classes share a flag with the mask; stops when visit
// answers false. Entities need not be visited in order: each is found by
// halving rather than by the tables' cursors.
template <class Visit> bool ForAttributesOf(int entityType, int entity, int mask, Visit&& visit)
{
  AttributeTableIterator it;
  it.Init(mask, entityType);
  for (AttributeTable* table = it.First(); table != nullptr; table = it.Next()) {
    int position = -1;
    if (table->FindFirst(entity, position) == nullptr)
      continue;
    for (; position < table->Count() && table->At(position)->entityIndex == entity; ++position)
      if (!visit(table->At(position)))
        return false;
  }
  return true;
}

// Restraints of the active freedom case in global axes onto the nodes'
// freedoms (all nodes, or those in only); skew ones go through constraint
// equations instead.
void ApplyNodeRestraints(TFemModel& model, const std::set<int>* only);

// Every node records the position of its first entry in the sorted
// node-temperature table (-1 without one): the element integrators find a
// node's temperature of a load case from there.
void MarkFirstNodeTemperatures(TFemModel& model);

// Lays out the pattern of n equations from the nodes in order and those of
// their neighbours that `contains` accepts (all when empty); the rows from
// firstExtra on are multiplier rows. Each node's equations meet the rows of
// the constraint sets that the link graph (may be null) lists with the
// node, so that the sets' entries lie in the node's segments. Entries the
// pattern attributes add join their segments, each entry stored once.
void FormNodePattern(const TFemModel& model, const TGraphElement& adjacency, const TGraphLink* links,
                     const std::vector<int>& nodeOrder, const std::function<bool(int)>& contains, int n,
                     int firstExtra, bool symmetric, SparsePattern& pattern);

// Traces the element that cannot be integrated (collapsed geometry, a
// property its type does not take), which stops the build.
void ReportUnusableElement(const TFemElement& element);
// Traces a system that could not be factorised or solved.
void ReportSingularSystem();

} // namespace Tarq
