// The entries of a sparse matrix pattern as the analyses lay them out
// before a matrix takes them: the start of every equation's segment and,
// at each position, the pair of equations the entry joins.
#pragma once

#include <vector>

#include "solver/elements/LargeArrays.h"

namespace Tarq {

class SparsePattern {
public:
  struct Entry {
    int other = -1;
    int equation = -1;
  };

  // n equations and their n + 1 segment starts; the entries are cleared.
  void SetPattern(int n, const int* starts);
  // The entry at a position (the list grows to reach it); position -1 is
  // ignored.
  void SetColumnIndex(int other, int equation, int position);

  int Order() const { return m_order; }
  // A symmetric matrix stores one triangle: entries with the equation at
  // or above the other.
  bool symmetric = true;
  const std::vector<int>& Starts() const { return m_starts; }
  const LargeVector<Entry>& Entries() const { return m_entries; }

private:
  int m_order = 0;
  std::vector<int> m_starts;
  LargeVector<Entry> m_entries;
};

} // namespace Tarq
