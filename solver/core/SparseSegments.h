// Storage of a sparse system matrix compressed by segments: one segment
// per equation e, holding at positions starts[e] .. starts[e+1]-1 the
// numbers of the other equations f and the values of the entries (row f,
// column e). A segment is therefore a column of the matrix.
#pragma once

#include <vector>

#include "solver/elements/LargeArrays.h"

namespace Tarq {

class TVector;

class SparseSegments {
public:
  // Outcome of Allocate, in the codes of the sparse kit errors.
  enum { kDone = 0, kNoMemory = 1, kInvalidInput = 3 };

  // Sizes the storage for n segments and n + m entries from n+1 starts that
  // begin at 0, never decrease and end at n + m; indices and values are
  // zeroed. On failure the storage is left empty.
  int Allocate(int n, int m, const int* starts);
  // Copies another storage whole (pattern and values).
  int CopyFrom(const SparseSegments& source);
  void Clear();

  int Order() const { return m_order; }
  int EntryCount() const { return static_cast<int>(m_indices.size()); }
  bool IsSorted() const { return m_sorted; }

  // Stores `other` at a position of segment e; false (nothing stored) for a
  // position outside the segment or an equation outside the matrix.
  bool SetIndex(int other, int e, int position);
  // Sorts the indices of every segment ascending; the values follow them.
  void Sort();
  // Position of the entry of row `row` in segment `segment`, -1 when absent.
  int Find(int row, int segment) const;

  void ZeroValues();
  // Frobenius norm of the stored values; with mirrored set, every entry
  // off the diagonal stands for itself and its mirror entry.
  double FrobeniusNorm(bool mirrored) const;
  // y = A·x over the stored entries, zero values skipped; with mirrored
  // set, each entry off the diagonal serves its mirror entry as well. False
  // (y untouched) when x does not hold Order() values.
  bool Multiply(const TVector& x, TVector& y, bool mirrored) const;

  int Start(int e) const { return m_starts[e]; }
  int End(int e) const { return m_starts[e + 1]; }
  int Index(int position) const { return m_indices[position]; }
  double& Value(int position)
  {
    m_zeroValues = false;
    return m_values[position];
  }
  double Value(int position) const { return m_values[position]; }

  const int* Starts() const { return m_starts.data(); }
  const int* Indices() const { return m_indices.data(); }
  const double* Values() const { return m_values.data(); }

private:
  int m_order = 0;
  bool m_sorted = false;
  // Every value is +0 (none has been handed out for writing since).
  bool m_zeroValues = true;
  LargeVector<int> m_starts;
  LargeVector<int> m_indices;
  LargeVector<double> m_values;
};

} // namespace Tarq
