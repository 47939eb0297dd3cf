/*
 * Prepares a finite element model for solving: it sets which node freedoms are held, marks where
 * each node's temperature rows begin and lays out the nonzero pattern of the system matrix; two
 * further functions report an unusable element and a singular system. Restraints and temperature
 * marks are cleared and rebuilt from the model's attribute tables. The pattern reads the equation
 * numbers stored in the nodes, so these must be final before it is formed. One walk over the nodes
 * counts the entries, the same walk then stores them, and entries asked for by attributes are
 * merged last.
 */
#include "solver/core/ProblemSteps.h"

#include <algorithm>
#include <utility>

#include "solver/core/Callbacks.h"
#include "solver/core/ElementGraph.h"
#include "solver/core/Failures.h"
#include "solver/core/FemModel.h"
#include "solver/core/Trace.h"
#include "solver/elements/AttributeClasses.h"
#include "solver/elements/CoordSys.h"
#include "solver/elements/FemLinks.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/NodeAttributes.h"
#include "solver/elements/SparsePattern.h"

namespace Tarq {

// Restraints are cleared before the table is looked up, for all nodes or those in `only`, so none
// of an earlier freedom case survives; without a freedom table these nodes are left unrestrained.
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
    if (freedom->freedomCase != model.activeFreedomCase ||
        (freedom->restrainedMask | freedom->enforcedMask) == 0 || n < 0 || n >= nodeCount ||
        (only != nullptr && only->count(n) == 0))
      continue;
    // Several restraints of a node add up, but a freedom a later attribute
    // prescribes is free again: its constraint row holds it. Restraints in
    // skew axes go through constraint rows too.
    const TFemCoordSys* system = freedom->GetCoordSys();
    if (system != nullptr && system->type == kGlobalXYZ) {
      TFemNodeDoF& dof = *model.nodes[n]->dof;
      // With freedoms 0 to 2 held (mask 7), a row that enforces freedom 2 (4) and restrains
      // freedom 3 (8) gives (7 & ~4) | 8 = 11. Table order counts: a later restraint holds an
      // enforced freedom again, and a freedom in both masks of one row ends up held.
      dof.SetRestraint((dof.RestraintMask() & ~freedom->enforcedMask) | freedom->restrainedMask);
    }
  }
}

namespace {

// The constraint sets of the link graph by their first row.
std::vector<const TFemLink*> SetsByRow(const TGraphLink& links)
{
  std::vector<const TFemLink*> sets;
  for (int u = 0; u < links.Count(); ++u)
    if (const auto* list = links.List(u))
      sets.insert(sets.end(), list->begin(), list->end());
  // A set listed under several nodes is gathered once for each. Sorting puts the copies side by
  // side, as unique needs, provided no two sets share a first row; the order also lets
  // FormNodePattern go through the sets with one rising index.
  std::sort(sets.begin(), sets.end(),
            [](const TFemLink* a, const TFemLink* b) { return a->firstRow < b->firstRow; });
  sets.erase(std::unique(sets.begin(), sets.end()), sets.end());
  return sets;
}

// Adds the entries of the pattern attributes that the walk has not stored,
// each in its own segment.
void MergeAttributeEntries(const SparsePattern& added, bool symmetric, SparsePattern& pattern)
{
  if (added.Entries().empty())
    return;
  const int n = pattern.Order();
  const std::vector<int>& starts = pattern.Starts();
  const auto& entries = pattern.Entries();
  std::vector<std::vector<int>> extra(static_cast<size_t>(n));
  bool any = false;
  for (const SparsePattern::Entry& entry : added.Entries()) {
    // A symmetric pattern stores a pair once, under its smaller equation: entry (5, 2) becomes 5
    // in segment 2.
    int segment = entry.equation, other = entry.other;
    if (symmetric && other < segment)
      std::swap(segment, other);
    if (segment < 0 || other < 0 || segment >= n || other >= n)
      continue;
    bool stored = false;
    for (int p = starts[segment]; p < starts[segment + 1] && !stored; ++p)
      stored = entries[p].other == other;
    // The additions are searched too, so that two attributes asking for the same new entry add it
    // once.
    for (int f : extra[segment])
      stored = stored || f == other;
    if (!stored) {
      extra[segment].push_back(other);
      any = true;
    }
  }
  if (!any)
    return;
  // Segments lie end to end, so an added entry shifts all later ones and the pattern is rebuilt:
  // segments of 3 and 1 entries with 0 and 2 additions get the offsets 0, 3, 6.
  std::vector<int> merged(static_cast<size_t>(n) + 1, 0);
  for (int e = 0; e < n; ++e)
    merged[e + 1] = merged[e] + (starts[e + 1] - starts[e]) + static_cast<int>(extra[e].size());
  SparsePattern result;
  result.symmetric = pattern.symmetric;
  result.SetPattern(n, merged.data());
  for (int e = 0; e < n; ++e) {
    int position = merged[e];
    for (int p = starts[e]; p < starts[e + 1]; ++p)
      result.SetColumnIndex(entries[p].other, e, position++);
    for (int f : extra[e])
      result.SetColumnIndex(f, e, position++);
  }
  // starts and entries refer into pattern, so it may be replaced only after they were last read.
  pattern = std::move(result);
}

// The equation numbers of every node in one table: the walks of a
// pattern read them for each neighbour of every node, which costs them
// most of their time through the nodes themselves.
class NodeEquationTable {
public:
  // The numbers are copied, negative ones included, so the table must not outlive a renumbering of
  // the model.
  explicit NodeEquationTable(const TFemModel& model)
  {
    const size_t count = model.nodes.size();
    m_first.assign(count + 1, 0);
    for (size_t v = 0; v < count; ++v)
      m_first[v + 1] = m_first[v] + static_cast<int>(model.nodes[v]->dof->EquationNumbers().size());
    m_numbers.resize(static_cast<size_t>(m_first[count]));
    for (size_t v = 0; v < count; ++v) {
      const std::vector<int>& own = model.nodes[v]->dof->EquationNumbers();
      std::copy(own.begin(), own.end(), m_numbers.begin() + m_first[v]);
    }
  }
  const int* Begin(int v) const { return m_numbers.data() + m_first[v]; }
  const int* End(int v) const { return m_numbers.data() + m_first[v + 1]; }

private:
  // Nodes with 3 and 6 numbers give the offsets 0, 3, 9; the extra last offset is what End needs
  // for the last node.
  LargeVector<int> m_first, m_numbers;
};

} // namespace

// Marks the start of each run of rows with the same node: rows for nodes 2, 2, 5 give node 2 the
// position 0 and node 5 the position 2. A node's rows must lie together, as a second run would
// overwrite the first position; a node without rows keeps -1.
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

void FormNodePattern(const TFemModel& model, const TGraphElement& adjacency, const TGraphLink* links,
                     const std::vector<int>& nodeOrder, const std::function<bool(int)>& contains, int n,
                     int firstExtra, bool symmetric, SparsePattern& pattern)
{
  // Multiplier rows of an unsymmetric matrix hold their own entries too.
  const std::vector<const TFemLink*> sets =
      links != nullptr && !symmetric ? SetsByRow(*links) : std::vector<const TFemLink*>{};
  std::vector<int> columns;
  const NodeEquationTable table(model);
  // One walk counts, the second stores the same entries in the same order.
  auto walk = [&](SparsePattern* target, LargeVector<int>* starts) {
    int position = 0;
    auto visit = [&](int other, int e) {
      if (target != nullptr)
        target->SetColumnIndex(other, e, position);
      ++position;
    };
    int visited = 0;
    for (int u : nodeOrder) {
      if ((++visited & 4095) == 0)
        KeepCallerAlive();
      const int* own = table.Begin(u);
      const int ownCount = static_cast<int>(table.End(u) - own);
      const NeighbourList* neighbours = u < adjacency.Count() ? adjacency.List(u) : nullptr;
      const auto* tied = links != nullptr && u < links->Count() ? links->List(u) : nullptr;
      for (int a = 0; a < ownCount; ++a) {
        const int e = own[a];
        if (e < 0)
          continue;
        // Symmetric segments hold only numbers from e upwards: a node numbered 4, -1, 5 stores 4
        // and 5 under equation 4, and 5 under equation 5. Looking ahead from a finds every pair
        // only if a node's numbers ascend.
        for (int b = symmetric ? a : 0; b < ownCount; ++b)
          if (own[b] >= 0 && (!symmetric || own[b] >= e))
            visit(own[b], e);
        // A node's neighbour list must not name the node itself, or its own entries would be
        // stored twice.
        for (int k = 0; neighbours != nullptr && k < neighbours->Count(); ++k) {
          const int v = neighbours->Item(k);
          if (contains && !contains(v))
            continue;
          for (const int* f = table.Begin(v); f != table.End(v); ++f)
            if (*f >= 0 && (symmetric ? *f > e : *f != e))
              visit(*f, e);
        }
        // Multiplier rows follow the free equations, below them.
        for (size_t k = 0; tied != nullptr && k < tied->size(); ++k)
          for (int i = 0; i < (*tied)[k]->GetCount(); ++i)
            if (const int r = (*tied)[k]->GetLinkedEquation(i, e); r >= 0)
              visit(r, e);
        // The end of e serves as the start of e + 1, so nodeOrder must bring up the free equations
        // in ascending order without gaps.
        if (starts != nullptr && e < n)
          (*starts)[e + 1] = position;
      }
    }
    size_t set = 0;
    // Every extra row gets a diagonal entry, whether a set covers it or not. For a symmetric
    // matrix sets is empty, since the couplings already stand in the free equations' segments.
    // Otherwise a set of three rows from row 10 fills rows 10 to 12 and is passed over at row 13.
    for (int r = firstExtra; r < n; ++r) {
      while (set < sets.size() && sets[set]->firstRow + sets[set]->GetCount() <= r)
        ++set;
      if (set < sets.size() && sets[set]->firstRow <= r) {
        sets[set]->EquationColumns(r - sets[set]->firstRow, columns);
        for (int e : columns)
          visit(e, r);
      }
      visit(r, r);
      if (starts != nullptr)
        (*starts)[r + 1] = position;
    }
    return position;
  };
  // SetPattern needs the offsets before any entry can be stored. Nothing the walk reads may change
  // between the two passes, or entries would land outside their segments.
  LargeVector<int> starts(static_cast<size_t>(n) + 1, 0);
  walk(nullptr, &starts);
  pattern.symmetric = symmetric;
  pattern.SetPattern(n, starts.data());
  walk(&pattern, nullptr);

  // Attributes write into a pattern of their own, because the segments just filled have no room
  // left; the merge drops what they already hold.
  SparsePattern added;
  added.symmetric = symmetric;
  int counter = 0;
  AttributeTableIterator it;
  it.Init(kPatternPass, -1);
  for (AttributeTable* table = it.First(); table != nullptr; table = it.Next())
    for (int i = 0; i < table->Count(); ++i)
      table->At(i)->AddToPattern(counter, nullptr, &added);
  MergeAttributeEntries(added, symmetric, pattern);
}

void ReportUnusableElement(const TFemElement& element)
{
  static const char* const families[] = {"", "Beam", "Plate", "Brick"};
  const int family = element.GetElementFamily();
  // A family outside 1 to 3 is reported as -1 under a general word, which also keeps the index
  // into families in range. The failure data carries the index as stored, the text one more: index
  // 0 is told as element 1.
  const bool known = family >= 1 && family <= 3;
  ReportFailure(EntityFailure(ModelAPI_FailureElement, known ? family : -1, element.index), {},
                "\r\n%s %d: elemento non calcolabile.", known ? families[family] : "Element",
                element.index + 1);
}

// The accented letter is the single byte 0xE0, so this text is not valid UTF-8 and must be read in
// a one-byte encoding.
void ReportSingularSystem()
{
  ReportFailure(NoFailureData(ModelAPI_FailureSingular), {},
                "\r\nMatrice di rigidezza singolare.\r\nControllare vincoli e le propriet\xE0"
                " del materiale.");
}

} // namespace Tarq
