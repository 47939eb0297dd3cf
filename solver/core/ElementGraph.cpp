/*
 * Builds neighbour tables from the model's elements and links. TGraphElement holds, by the build
 * last called, either the nodes around each node or the elements that share a node with each
 * element; both builds empty the table first. TGraphLink lists the links at each node, in the
 * order they were added until SortLists is called. Node numbers out of range are skipped, and a
 * build without a model answers false.
 */
#include "solver/core/ElementGraph.h"

#include <algorithm>
#include <ostream>

#include "solver/core/Callbacks.h"
#include "solver/core/FemModel.h"
#include "solver/elements/FemLinks.h"

namespace Tarq {

// ------------------------------------------------------------ TGraphElement

void TGraphElement::Clear()
{
  m_lists.clear();
}

bool TGraphElement::BuildNodeTable()
{
  if (m_model == nullptr)
    return false;
  Clear();
  const int nodeCount = static_cast<int>(m_model->nodes.size());
  m_lists.resize(static_cast<size_t>(nodeCount));
  const int elementCount = m_model->GetElementCount(-1);
  for (int c = 0; c < elementCount; ++c) {
    // True at c = 4095, 8191 and so on, so the caller is looked at once in 4096 elements.
    if ((c & 4095) == 4095)
      KeepCallerAlive();
    const TFemElement* element = m_model->GetElementByIndex(c);
    for (int j = 0; j < element->GetNodeCount(); ++j) {
      const int node = element->nodes[j];
      if (node >= 0 && node < nodeCount)
        element->AppendNeighbourNodes(j, m_lists[node]);
    }
  }
  // Elements with common nodes can append the same neighbour again, so repeats are removed here. A
  // node that no element names keeps a null list.
  for (auto& list : m_lists)
    if (list)
      list->SortDescendingUnique();
  return true;
}

// Adds to the table as it stands, so BuildNodeTable must come first. Each pair goes in both ways,
// which keeps symmetric lists symmetric, and only the lists touched are sorted again.
void TGraphElement::JoinNodes(const std::vector<std::pair<int, int>>& pairs)
{
  const int count = Count();
  std::vector<char> touched(static_cast<size_t>(count), 0);
  for (const auto& [a, b] : pairs) {
    if (a == b || a < 0 || b < 0 || a >= count || b >= count)
      continue;
    for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
      if (!m_lists[from])
        m_lists[from] = std::make_unique<NeighbourList>();
      m_lists[from]->Append(to);
      touched[from] = 1;
    }
  }
  for (int n = 0; n < count; ++n)
    if (touched[n])
      m_lists[n]->SortDescendingUnique();
}

bool TGraphElement::Build()
{
  if (m_model == nullptr)
    return false;
  Clear();
  const int nodeCount = static_cast<int>(m_model->nodes.size());
  const int elementCount = m_model->GetElementCount(-1);
  m_lists.resize(static_cast<size_t>(elementCount));
  // The elements of every node, each once per appearance.
  std::vector<std::vector<int>> elementsOfNode(static_cast<size_t>(nodeCount));
  for (int c = 0; c < elementCount; ++c)
    for (int node : m_model->GetElementByIndex(c)->nodes)
      if (node >= 0 && node < nodeCount)
        elementsOfNode[node].push_back(c);
  for (int c = 0; c < elementCount; ++c) {
    auto list = std::make_unique<NeighbourList>();
    for (int node : m_model->GetElementByIndex(c)->nodes) {
      if (node < 0 || node >= nodeCount)
        continue;
      // The node's list holds c itself, so the size less one is never negative.
      list->Reserve(static_cast<int>(elementsOfNode[node].size()) - 1);
      for (int d : elementsOfNode[node])
        if (d != c)
          list->Append(d);
    }
    list->SortDescendingUnique();
    m_lists[c] = std::move(list);
  }
  return true;
}

void TGraphElement::Write(std::ostream& out, int option) const
{
  if (option != 0 && option != 1)
    return;
  int items = 0;
  for (const auto& list : m_lists)
    items += list ? list->Count() : 0;
  // In symmetric lists each pair counts twice. For a chain of three the lists hold 1 + 2 + 1 = 4
  // items: option 0 starts with "3 4", option 1 with "3 2", followed by the pairs 1 2 and 2 3.
  out << Count() << ' ' << (option == 0 ? items : items / 2) << '\n';
  for (int i = 0; i < Count(); ++i) {
    const NeighbourList* list = m_lists[i].get();
    const int n = list != nullptr ? list->Count() : 0;
    if (option == 0) {
      for (int k = 0; k < n; ++k)
        out << list->Item(k) + 1 << ' ';
      out << '\n';
      continue;
    }
    for (int k = 0; k < n; ++k)
      if (i < list->Item(k))
        out << i + 1 << "  " << list->Item(k) + 1 << '\n';
  }
}

// --------------------------------------------------------------- TGraphLink

void TGraphLink::Clear()
{
  m_lists.clear();
}

bool TGraphLink::Build()
{
  if (m_model == nullptr)
    return false;
  Clear();
  m_lists.resize(m_model->nodes.size());
  for (const auto& link : m_model->links)
    if (link)
      link->RegisterInGraph(*this);
  return true;
}

void TGraphLink::Add(int node, const TFemLink* link)
{
  if (node < 0 || node >= Count())
    return;
  auto& list = m_lists[node];
  if (!list)
    list = std::make_unique<std::vector<const TFemLink*>>();
  // A bare pointer, valid only while the link lives; a link added twice stays twice until
  // SortLists.
  list->push_back(link);
}

void TGraphLink::SortLists()
{
  // By the rows the sets occupy, not by address, so that every run gives
  // the same order.
  auto later = [](const TFemLink* a, const TFemLink* b) {
    if (a->firstRow != b->firstRow)
      return a->firstRow > b->firstRow;
    return a->index > b->index;
  };
  for (auto& list : m_lists) {
    if (!list)
      continue;
    std::stable_sort(list->begin(), list->end(), later);
    std::vector<const TFemLink*> unique;
    // Searches all links kept so far, because repeats of two links with equal keys can alternate
    // and need not be adjacent.
    for (const TFemLink* link : *list)
      if (std::find(unique.begin(), unique.end(), link) == unique.end())
        unique.push_back(link);
    list->swap(unique);
  }
}

} // namespace Tarq
