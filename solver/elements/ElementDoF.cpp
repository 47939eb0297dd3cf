/*
 * Lays out the unknowns of one element: fields added one after another are regrouped by node.
 * AddField records the codes of a field, SetFieldNodes may then attach it to other nodes, and
 * Build assigns each code a position in the node-grouped order. Build also keeps the running
 * number each entry had in field order, from which the entry map is made. SortByFreedomOrder runs
 * after Build and rearranges the entries inside each node by a freedom list shared by the whole
 * process.
 */
#include "solver/elements/ElementDoF.h"

#include <algorithm>

#include "solver/core/FemTime.h"
#include "solver/core/UnloadOwned.h"
#include "solver/elements/NodeDoF.h"
#include "solver/elements/Shape.h"

namespace Tarq {

namespace {
constinit UnloadOwned<std::vector<int>> g_freedomOrderStore;
constinit std::vector<int>& g_freedomOrder = *g_freedomOrderStore;
} // namespace

void SetFreedomOrder(std::initializer_list<int> freedoms)
{
  g_freedomOrder.assign(freedoms);
}

void SetFreedomOrder(const std::vector<int>& freedoms)
{
  g_freedomOrder = freedoms;
}

void ClearFreedomOrder()
{
  // Swapping with an empty temporary gives the storage back, whereas clear() would keep the
  // capacity.
  std::vector<int>().swap(g_freedomOrder);
}

const std::vector<int>& FreedomOrder()
{
  return g_freedomOrder;
}

TFemElementDoF::TFemElementDoF(int family, TFemProblem* problem) : m_family(family), m_problem(problem) {}

void TFemElementDoF::CopyFrom(const TFemElementDoF& other)
{
  // Without this test, clearing m_fields would destroy the very fields about to be copied.
  if (&other == this)
    return;
  m_family = other.m_family;
  m_problem = other.m_problem;
  // The old ElementField objects die here, so pointers obtained earlier from FindField no longer
  // hold.
  m_fields.clear();
  for (const auto& field : other.m_fields)
    m_fields.push_back(std::make_unique<ElementField>(*field));
  m_entryMap = other.m_entryMap;
  m_nodeOffsets = other.m_nodeOffsets;
  m_entryNumbers = other.m_entryNumbers;
  m_codes = other.m_codes;
  m_nodeCount = other.m_nodeCount;
  m_entryCount = other.m_entryCount;
  m_levels = other.m_levels;
}

void TFemElementDoF::AddField(TFemShape* shape, int fieldId, std::initializer_list<int> freedoms)
{
  const TFemTimeSchema* scheme = CurrentTimeScheme();
  const int levels = scheme != nullptr ? scheme->GetTimeLevels() : 1;
  const int values = scheme != nullptr ? scheme->GetValuesPerLevel() : 1;
  // Overwritten by each call and applied by Build to all fields, so every field must be added
  // under the same level count.
  m_levels = levels * values;

  auto field = std::make_unique<ElementField>();
  field->shape = shape;
  field->fieldId = fieldId;
  field->freedomCount = static_cast<int>(freedoms.size());
  const int nodes = shape != nullptr ? shape->NodeCount() : 0;
  m_nodeCount = std::max(m_nodeCount, nodes);
  field->nodes.resize(static_cast<size_t>(nodes));
  for (int s = 0; s < nodes; ++s)
    field->nodes[s] = s;
  const int f = field->freedomCount, L = m_levels;
  field->codes.assign(static_cast<size_t>(nodes * f * L), 0);
  field->positions.assign(field->codes.size(), -1);
  int k = 0;
  for (int freedom : freedoms) {
    for (int s = 0; s < nodes; ++s)
      for (int i = 0; i < levels; ++i)
        for (int j = 0; j < values; ++j) {
          const int code = scheme != nullptr ? scheme->DoFCode(i, j, freedom) : freedom;
          // Order is node, freedom, level, value. With f = 2, levels = 2 and values = 1, the
          // second freedom of node 1 at level 1 lands at 4 + 2 + 1 = 7.
          field->codes[s * f * L + k * L + i * values + j] = code;
        }
    ++k;
  }
  m_fields.push_back(std::move(field));
}

bool TFemElementDoF::Build()
{
  const int L = m_levels;
  m_entryCount = 0;
  for (const auto& field : m_fields)
    m_entryCount += static_cast<int>(field->codes.size());
  m_nodeOffsets.assign(static_cast<size_t>(m_nodeCount), 0);
  m_entryNumbers.assign(static_cast<size_t>(m_entryCount), -1);
  m_codes.assign(static_cast<size_t>(m_entryCount), -1);

  std::vector<int> counts(static_cast<size_t>(m_nodeCount), 0);
  for (const auto& field : m_fields)
    for (int node : field->nodes) {
      if (node < 0 || node >= m_nodeCount)
        return false;
      counts[node] += L * field->freedomCount;
    }
  // Prefix sums give each node one contiguous block. Field A with two freedoms on nodes 0 and 1,
  // plus field B with one on node 0, at L = 1, gives counts 3, 2 and offsets 0, 3.
  for (int n = 1; n < m_nodeCount; ++n)
    m_nodeOffsets[n] = m_nodeOffsets[n - 1] + counts[n - 1];

  int e = 0;
  for (const auto& field : m_fields) {
    const int width = L * field->freedomCount;
    int h = 0;
    for (int node : field->nodes) {
      int g = m_nodeOffsets[node];
      // Skips slots taken by earlier fields; -1 marks a free one. In the example above B gets
      // position 2, and the entry numbers become 0, 1, 4, 2, 3.
      while (m_entryNumbers[g] != -1)
        ++g;
      for (int l = 0; l < width; ++l) {
        m_entryNumbers[g + l] = e++;
        m_codes[g + l] = field->codes[h + l];
        field->positions[h + l] = g + l;
      }
      h += width;
    }
  }
  BuildEntryMap();
  return true;
}

void TFemElementDoF::BuildEntryMap()
{
  const int L = m_levels;
  if (L == 1) {
    m_entryMap.values = m_entryNumbers;
    return;
  }
  m_entryMap.values.resize(static_cast<size_t>(m_entryCount / L));
  // The L entries of a freedom are numbered consecutively, so the first one stands for the group:
  // with L = 2, numbers 0, 1, 4, 5, 2, 3 give the map 0, 2, 1.
  for (int m = 0; m < m_entryMap.Count(); ++m)
    m_entryMap.values[m] = m_entryNumbers[m * L] / L;
}

bool TFemElementDoF::SortByFreedomOrder()
{
  if (g_freedomOrder.empty())
    return false;
  // Reads come from this object and writes go to the copy, so no entry is overwritten before it
  // has been moved.
  TFemElementDoF copy(*this);
  int c = 0;
  for (int freedom : g_freedomOrder) {
    // A time scheme of two levels gives a freedom two entries, whose codes
    // carry the level and value above the freedom: they stay together, in
    // the order they had.
    int found = 0;
    for (int n = 0; n < m_nodeCount; ++n) {
      const int begin = m_nodeOffsets[n];
      const int end = n + 1 < m_nodeCount ? m_nodeOffsets[n + 1] : m_entryCount;
      int k = 0;
      // With L = 1, codes 1, 2 numbered 0, 1 and the order 2, 1, the node ends up with codes 2, 1
      // numbered 1, 0.
      for (int p = begin; p < end; ++p)
        if ((m_codes[p] & 0x00FFFFFF) == freedom) {
          if (begin + c + k < end) {
            copy.m_codes[begin + c + k] = m_codes[p];
            copy.m_entryNumbers[begin + c + k] = m_entryNumbers[p];
          }
          ++k;
        }
      found = std::max(found, k);
    }
    c += found;
  }
  for (const auto& field : copy.m_fields) {
    int from = 0;
    for (size_t i = 0; i < field->codes.size(); ++i) {
      int p = from;
      while (p < copy.m_entryCount && copy.m_codes[p] != field->codes[i])
        ++p;
      field->positions[i] = p < copy.m_entryCount ? p : -1;
      from = p + 1;
    }
  }
  // The map follows the new order, so that matrices formed field by field
  // are reordered to the sorted DoFs.
  copy.BuildEntryMap();
  CopyFrom(copy);
  return true;
}

ElementField* TFemElementDoF::FindField(int fieldId) const
{
  for (const auto& field : m_fields)
    if (field->fieldId == fieldId)
      return field.get();
  return nullptr;
}

TFemShape* TFemElementDoF::FindFieldShape(int fieldId) const
{
  ElementField* field = FindField(fieldId);
  return field != nullptr ? field->shape : nullptr;
}

// Call before Build, which derives offsets and positions from these nodes. The node count is not
// raised here, so Build rejects a number beyond the largest shape added.
bool TFemElementDoF::SetFieldNodes(int fieldId, std::initializer_list<int> nodes)
{
  ElementField* field = FindField(fieldId);
  if (field == nullptr || nodes.size() != field->nodes.size())
    return false;
  field->nodes.assign(nodes);
  return true;
}

int TFemElementDoF::GetNodeEntryCode(int node, int k) const
{
  if (node < 0 || node >= m_nodeCount)
    return -1;
  // Only the element's total bounds k; the caller keeps it within the node's own block, or the
  // code belongs to another node.
  const int p = m_nodeOffsets[node] + k;
  return p >= 0 && p < m_entryCount ? m_codes[p] : -1;
}

} // namespace Tarq
