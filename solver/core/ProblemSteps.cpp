#include "solver/core/ProblemSteps.h"

#include "solver/core/ElementGraph.h"
#include "solver/core/FemModel.h"
#include "solver/elements/AttributeClasses.h"
#include "solver/elements/CoordSys.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/NodeAttributes.h"
#include "solver/elements/SparsePattern.h"

namespace Tarq {

void ApplyNodeRestraints(TFemModel& model, const std::set<int>* only)
{
  const int nodeCount = static_cast<int>(model.nodes.size());
  for (int n = 0; n < nodeCount; ++n)
    if (only == nullptr || only->count(n) != 0)
      model.nodes[n]->dof->SetRestraint(0);
  const AttributeClassInfo* info = AttributeClassOfRow(kNodeFreedomRow);
  const AttributeTableArray& tables = model.attributeTables[kNodeEntity];
  if (info == nullptr || info->tableIndex >= static_cast<int>(tables.size()))
    return;
  const AttributeTable& table = *tables[info->tableIndex];
  for (int i = 0; i < table.Count(); ++i) {
    const auto* freedom = static_cast<const TFemNodeFreedom*>(table.At(i));
    const int n = freedom->entityIndex;
    if (freedom->freedomCase != model.activeFreedomCase || freedom->restrainedMask == 0 || n < 0 ||
        n >= nodeCount || (only != nullptr && only->count(n) == 0))
      continue;
    // Several restraints of a node add up; those in skew axes go through
    // constraint equations instead.
    const TFemCoordSys* system = freedom->GetCoordSys();
    if (system != nullptr && system->type == kGlobalXYZ) {
      TFemNodeDoF& dof = *model.nodes[n]->dof;
      dof.SetRestraint(dof.RestraintMask() | freedom->restrainedMask);
    }
  }
}

void MarkFirstNodeTemperatures(TFemModel& model)
{
  const int nodeCount = static_cast<int>(model.nodes.size());
  for (auto& node : model.nodes)
    node->firstTemperature = -1;
  const AttributeClassInfo* info = AttributeClassOfRow(kNodeTempRow);
  const AttributeTableArray& tables = model.attributeTables[kNodeEntity];
  if (info == nullptr || info->tableIndex >= static_cast<int>(tables.size()))
    return;
  const AttributeTable& table = *tables[info->tableIndex];
  int previous = -1;
  for (int p = 0; p < table.Count(); ++p) {
    const int n = table.At(p)->entityIndex;
    if (n != previous && n >= 0 && n < nodeCount)
      model.nodes[n]->firstTemperature = p;
    previous = n;
  }
}

void FormNodePattern(const TFemModel& model, const TGraphElement& adjacency,
                     const std::vector<int>& nodeOrder, const std::function<bool(int)>& contains, int n,
                     int firstExtra, bool symmetric, SparsePattern& pattern)
{
  // One walk counts, the second stores the same entries in the same order.
  auto walk = [&](SparsePattern* target, std::vector<int>* starts) {
    int position = 0;
    auto visit = [&](int other, int e) {
      if (target != nullptr)
        target->SetColumnIndex(other, e, position);
      ++position;
    };
    for (int u : nodeOrder) {
      const std::vector<int>& own = model.nodes[u]->dof->EquationNumbers();
      const NeighbourList* neighbours = u < adjacency.Count() ? adjacency.List(u) : nullptr;
      for (size_t a = 0; a < own.size(); ++a) {
        const int e = own[a];
        if (e < 0)
          continue;
        for (size_t b = symmetric ? a : 0; b < own.size(); ++b)
          if (own[b] >= 0 && (!symmetric || own[b] >= e))
            visit(own[b], e);
        for (int k = 0; neighbours != nullptr && k < neighbours->Count(); ++k) {
          const int v = neighbours->Item(k);
          if (contains && !contains(v))
            continue;
          for (int f : model.nodes[v]->dof->EquationNumbers())
            if (f >= 0 && (symmetric ? f > e : f != e))
              visit(f, e);
        }
        if (starts != nullptr && e < n)
          (*starts)[e + 1] = position;
      }
    }
    for (int i = firstExtra; symmetric && i < n; ++i) {
      visit(i, i);
      if (starts != nullptr)
        (*starts)[i + 1] = position;
    }
    AttributeTableIterator it;
    it.Init(kPatternPass, -1);
    for (AttributeTable* table = it.First(); table != nullptr; table = it.Next())
      for (int i = 0; i < table->Count(); ++i)
        table->At(i)->AddToPattern(position, nullptr, target);
    return position;
  };
  std::vector<int> starts(static_cast<size_t>(n) + 1, 0);
  walk(nullptr, &starts);
  pattern.symmetric = symmetric;
  pattern.SetPattern(n, starts.data());
  walk(&pattern, nullptr);
}

} // namespace Tarq
