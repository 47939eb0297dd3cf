// Small numerical tools of the framework: an unsymmetric skyline matrix with
// an in-place LU factorisation (banded systems of B-spline approximation),
// the framework's dense matrix, and the real roots of a cubic equation.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// Unsymmetric variable-band matrix. Build it in this order: SetSize,
// AddEntry for every non-zero entry, Allocate, writes through At (to
// declared entries only), Factorize, then Solve for each right-hand side.
// After factorisation the lower (row) storage holds L with its diagonal and
// the upper (column) storage the unit upper triangle U, L·U = A.
class TUSkyline {
public:
  TUSkyline() = default;
  virtual ~TUSkyline();
  TUSkyline(const TUSkyline&) = delete;
  TUSkyline& operator=(const TUSkyline&) = delete;

  // Order n with empty profiles; false for n < 1 (nothing changes).
  bool SetSize(int n);
  // Declares entry (i, j), 0-based. False without a size or out of range,
  // and after Allocate for an entry outside the allocated profile.
  bool AddEntry(int i, int j);
  // Allocates the profile, zero-filled; false without a size.
  bool Allocate();
  // The entry (i, j) in the profile; otherwise a zero that may be written
  // but is thrown away (it reads 0 at the next call).
  double* At(int i, int j);
  // In-place LU (Crout); false when a pivot is below 1e-20 in magnitude.
  bool Factorize();
  // Solves A·x = b in place; b holds at least n values (count). False
  // before a successful Factorize or when count < n.
  bool Solve(double* b, int count);

  int GetOrder() const { return m_order; }
  int GetUpperHeight(int j) const { return m_upperHeight[static_cast<std::size_t>(j)]; }
  int GetLowerHeight(int i) const { return m_lowerHeight[static_cast<std::size_t>(i)]; }
  int GetUpperTotal() const { return static_cast<int>(m_upper.size()); }
  int GetLowerTotal() const { return static_cast<int>(m_lower.size()); }

private:
  // Entry (i, j) of U (i < j) and of L (i >= j), inside their profiles.
  double& U(int i, int j) { return m_upper[static_cast<std::size_t>(m_upperStart[j] + i)]; }
  double& L(int i, int j) { return m_lower[static_cast<std::size_t>(m_lowerStart[i] + j)]; }

  int m_order = 0;
  std::vector<int> m_upperHeight; // per column: entries stored above the diagonal
  std::vector<int> m_lowerHeight; // per row: entries stored left of the diagonal
  std::vector<double> m_upper;    // columns, one after the other
  std::vector<double> m_lower;    // rows, one after the other
  std::vector<std::ptrdiff_t> m_upperStart, m_lowerStart;
  bool m_allocated = false;
  bool m_factorized = false;
  double m_outside = 0.0;
};

namespace Nubo {

// Dense matrix of doubles stored row by row in one block.
class TMatrix {
public:
  TMatrix() = default;
  virtual ~TMatrix();
  TMatrix(const TMatrix&) = delete;
  TMatrix& operator=(const TMatrix&) = delete;

  // rows × cols zeros; false (and an empty matrix) when either is below 1
  // or the storage cannot be had.
  bool Resize(int rows, int cols);

  int GetRows() const { return m_rows; }
  int GetColumns() const { return m_columns; }
  int GetSize() const { return m_size; }
  int GetDataCapacity() const { return m_dataCapacity; }
  int GetRowCapacity() const { return m_rowCapacity; }
  double* operator[](int i) { return m_rowTable[static_cast<std::size_t>(i)]; }
  const double* operator[](int i) const { return m_rowTable[static_cast<std::size_t>(i)]; }

private:
  void Clear();

  int m_rows = 0;
  int m_columns = 0;
  int m_size = 0;
  int m_dataCapacity = 0;
  int m_rowCapacity = 0;
  std::unique_ptr<double*[]> m_rowTable;
  std::unique_ptr<double[]> m_data;
};

} // namespace Nubo

// The real roots of an equation.
class TRootSet {
public:
  int GetCount() const { return static_cast<int>(m_roots.size()); }
  void Clear() { m_roots.clear(); }
  void SetOne(double x) { m_roots = {x}; }
  void SetTwo(double x1, double x2) { m_roots = {x1, x2}; }
  void CopyFrom(const TRootSet& other) { m_roots = other.m_roots; }
  void Allocate(int n) { m_roots.assign(n > 0 ? static_cast<std::size_t>(n) : 0, 0.0); }
  // Root i, or null when there is none.
  double* GetRoot(int i)
  {
    return i >= 0 && i < GetCount() ? &m_roots[static_cast<std::size_t>(i)] : nullptr;
  }
  double operator[](int i) const { return m_roots[static_cast<std::size_t>(i)]; }

private:
  std::vector<double> m_roots;
};

// x³ + a·x² + b·x + c = 0.
class TCubicEquation {
public:
  // Stores the coefficients and finds the real roots: one; two (a double
  // root, ascending) when the discriminant is exactly 0; else three,
  // descending.
  void Solve(double a, double b, double c);
  // The roots in [lo, hi], in the set's order, the bounds widened by 1e-10
  // relative to the first root (absolutely when that root is 0).
  void GetRootsInInterval(TRootSet& out, double lo, double hi) const;
  const TRootSet& GetRoots() const { return m_roots; }

private:
  double m_a = 0, m_b = 0, m_c = 0;
  TRootSet m_roots;
};
