/*
 * Implements the dense vector and matrix of the solver: storage, products, LU factorisation,
 * inversion and output. A matrix keeps its entries row by row in one block, with a table of row
 * pointers that is rebuilt whenever the shape changes. Resize zeroes the contents and reuses
 * storage that is large enough, and the products rely on those zeros when they accumulate sums. A
 * factorisation overwrites its matrix with both factors, which the matching solve then reads. The
 * array loops at the end do the elementwise work and the dot products for the functions above.
 * Some routines keep static scratch storage between calls, so calls to the same one must not
 * overlap.
 */
#include "solver/elements/DenseMatrix.h"

#include <climits>
#include <cmath>
#include <new>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>

#include "solver/core/Trace.h"
#include "solver/elements/AllocationFailure.h"
#include "solver/elements/LargeArrays.h"

namespace Tarq {

namespace {

void Zero(double* p, int n)
{
  // A count of zero may come with a null pointer, which memset must not be given.
  if (n > 0)
    std::memset(p, 0, sizeof(double) * static_cast<size_t>(n));
}

// n zeros, which memory fresh from the kernel holds already.
std::unique_ptr<double[], ZeroedArrayDeleter> NewZeroedArray(size_t n)
{
  return {static_cast<double*>(AllocateZeroedArray(sizeof(double) * n)), ZeroedArrayDeleter{}};
}

// A row table of pointers, from the same memory.
auto NewRowTable(int rows)
{
  using RowTable = std::unique_ptr<double*[], ZeroedArrayDeleter>;
  return RowTable(static_cast<double**>(AllocateZeroedArray(sizeof(double*) * static_cast<size_t>(rows))));
}

// The smallest scaled pivot that the pivoted factorisation accepts.
constexpr double kPivotLimit = 2e-16;

// A shape whose element count an int can hold.
bool Fits(int rows, int cols)
{
  // The product is formed in 64 bits: 50000 x 50000 is 2500000000, above INT_MAX, and would
  // overflow an int before the comparison.
  return rows > 0 && cols > 0 && static_cast<long long>(rows) * cols <= INT_MAX;
}

} // namespace

// ---------------------------------------------------------------- TVector

TVector::TVector(int n, const double* values)
{
  Allocate(n);
  if (m_length > 0)
    std::memcpy(m_items.get(), values, sizeof(double) * static_cast<size_t>(m_length));
}

TVector::TVector(const TVector& other)
{
  Allocate(other.m_length);
  if (m_length > 0)
    std::memcpy(m_items.get(), other.m_items.get(), sizeof(double) * static_cast<size_t>(m_length));
}

// The source ends with zero length and capacity, in step with the storage it has given up.
TVector::TVector(TVector&& other) noexcept
    : m_length(std::exchange(other.m_length, 0)), m_capacity(std::exchange(other.m_capacity, 0)),
      m_items(std::move(other.m_items))
{
}

TVector& TVector::operator=(TVector&& other) noexcept
{
  m_length = std::exchange(other.m_length, 0);
  m_capacity = std::exchange(other.m_capacity, 0);
  m_items = std::move(other.m_items);
  return *this;
}

void TVector::Allocate(int n)
{
  if (n < 0)
    n = 0;
  // make_unique fills the array with zeros. For n = 0 it still yields a non-null pointer, so
  // m_items tells Resize whether the vector has been allocated.
  m_items = std::make_unique<double[]>(static_cast<size_t>(n));
  m_length = m_capacity = n;
}

// Old values are not kept: a successful call leaves n zeros. Storage grows but does not shrink, so
// going from 10 to 4 to 8 elements stays in the first array. Shortening an allocated vector to n
// <= 0 empties it, keeps the storage and returns false.
bool TVector::Resize(int n)
{
  if (n == m_length && m_items) {
    Zero(m_items.get(), m_length);
    return true;
  }
  if (!m_items) {
    Allocate(n);
    return true;
  }
  if (n <= 0) {
    m_length = 0;
    return false;
  }
  m_length = n;
  if (m_capacity < n) {
    m_items = std::make_unique<double[]>(static_cast<size_t>(n));
    m_capacity = n;
  }
  Zero(m_items.get(), n);
  return true;
}

TVector& TVector::Assign(const TVector& v)
{
  if (&v == this)
    return *this;
  // With equal lengths the zeroing by Resize is skipped, since the copy overwrites every element.
  if (v.m_length != m_length || !m_items)
    Resize(v.m_length);
  if (m_length > 0)
    std::memcpy(m_items.get(), v.m_items.get(), sizeof(double) * static_cast<size_t>(m_length));
  return *this;
}

// The range is tested before the first write, so a refused call changes nothing; the vector does
// not grow to fit v.
bool TVector::SetSubVector(int start, const TVector& v)
{
  if (start < 0 || start + v.m_length > m_length)
    return false;
  for (int i = 0; i < v.m_length; ++i)
    m_items[start + i] = v.m_items[i];
  return true;
}

// Releases the storage, unlike Resize, which keeps it for later use.
void TVector::Clear()
{
  m_items.reset();
  m_length = m_capacity = 0;
}

void TVector::Print() const
{
  PrintOut(" Vettore [Dim = %d]\r\n", m_length);
  std::string line;
  std::string item;
  for (int i = 0; i < m_length; ++i) {
    FormatString(item, " %15.7e", m_items[i]);
    line += item;
    // Five values go on a line, and the last element closes a shorter one: 12 values print as 5, 5
    // and 2.
    if ((i + 1) % 5 == 0 || i + 1 == m_length) {
      line += "\r\n";
      PrintOut("%s", line.c_str());
      line.clear();
    }
  }
}

void TVector::Write(std::ostream& out) const
{
  for (int i = 0; i < m_length; ++i) {
    const double v = m_items[i];
    // Values below 1e-13 in magnitude are written as 0, which also removes the sign of tiny
    // negative ones.
    out << (std::fabs(v) < 1e-13 ? 0.0 : v) << '\n';
    out.flush();
  }
}

void OuterProduct(const TVector& u, const TVector& v, TMatrix& m)
{
  m.Resize(u.Length(), v.Length());
  for (int i = 0; i < u.Length(); ++i)
    for (int j = 0; j < v.Length(); ++j)
      m(i, j) = u[i] * v[j];
}

// ---------------------------------------------------------------- TMatrix

TMatrix::TMatrix(const TMatrix& other)
{
  // Allocate refuses an empty shape, so copying an empty matrix yields an empty matrix and no
  // memcpy from null.
  if (Allocate(other.m_rows, other.m_cols))
    std::memcpy(m_data.get(), other.m_data.get(), sizeof(double) * static_cast<size_t>(m_count));
}

TMatrix::TMatrix(TMatrix&& other) noexcept
{
  *this = std::move(other);
}

TMatrix& TMatrix::operator=(const TMatrix& other)
{
  if (&other != this)
    Assign(other);
  return *this;
}

// The source is left as an empty matrix without a row table, which a later Resize allocates
// afresh. The row pointers stay valid because the data block itself does not move.
TMatrix& TMatrix::operator=(TMatrix&& other) noexcept
{
  m_rows = std::exchange(other.m_rows, 0);
  m_cols = std::exchange(other.m_cols, 0);
  m_count = std::exchange(other.m_count, 0);
  m_dataCapacity = std::exchange(other.m_dataCapacity, 0);
  m_rowCapacity = std::exchange(other.m_rowCapacity, 0);
  m_data = std::move(other.m_data);
  m_rowTable = std::move(other.m_rowTable);
  return *this;
}

// Needed after a change of the column count as well as after new storage, since row i starts at
// element i * m_cols: row 2 of a 3 x 4 matrix starts at element 8.
void TMatrix::BuildRowTable()
{
  for (int i = 0; i < m_rows; ++i)
    m_rowTable[i] = m_data.get() + static_cast<size_t>(i) * m_cols;
}

bool TMatrix::Allocate(int rows, int cols)
{
  // Everything is released first, so a failure below leaves an empty matrix.
  m_rows = m_cols = m_count = m_dataCapacity = m_rowCapacity = 0;
  m_data.reset();
  m_rowTable.reset();
  if (!Fits(rows, cols))
    return false;
  try {
    m_rowTable = NewRowTable(rows);
    m_data = NewZeroedArray(static_cast<size_t>(rows) * cols);
  } catch (const std::bad_alloc&) {
    NoteAllocationFailure();
    // The table may have been allocated before the data failed. Resize takes a row table as the
    // sign that storage exists, so it must not stay behind alone.
    m_rowTable.reset();
    return false;
  }
  m_rows = rows;
  m_cols = cols;
  m_count = rows * cols;
  m_rowCapacity = rows;
  m_dataCapacity = m_count;
  BuildRowTable();
  return true;
}

// Sets the shape and zeroes the contents; old entries are not kept. Rows and data have separate
// capacities, because going from 2 x 6 to 6 x 2 needs the same 12 entries but a longer row table.
// On failure the matrix has no rows or columns.
bool TMatrix::Resize(int rows, int cols)
{
  if (!m_rowTable)
    return Allocate(rows, cols);
  if (rows == m_rows && cols == m_cols && rows > 0 && cols > 0) {
    Zero(m_data.get(), m_count);
    return true;
  }
  // This test comes before the int products rows * cols below, which it keeps from overflowing.
  if (!Fits(rows, cols)) {
    m_rows = m_cols = m_count = 0;
    return false;
  }
  bool fresh = false;
  try {
    if (m_rowCapacity < rows) {
      // The new table is held in a local first, so an exception leaves the member and its recorded
      // capacity in agreement.
      auto table = NewRowTable(rows);
      m_rowTable = std::move(table);
      m_rowCapacity = rows;
    }
    if (m_dataCapacity < rows * cols) {
      auto data = NewZeroedArray(static_cast<size_t>(rows) * cols);
      m_data = std::move(data);
      m_dataCapacity = rows * cols;
      fresh = true;
    }
  } catch (const std::bad_alloc&) {
    NoteAllocationFailure();
    m_rows = m_cols = m_count = 0;
    return false;
  }
  m_rows = rows;
  m_cols = cols;
  m_count = rows * cols;
  BuildRowTable();
  // Newly allocated data is zero already; reused storage still holds old entries.
  if (!fresh)
    Zero(m_data.get(), m_count);
  return true;
}

bool TMatrix::Assign(const TMatrix& a)
{
  if (&a == this)
    return true;
  Resize(a.m_rows, a.m_cols);
  // The count is this matrix's own, which is 0 after a failed Resize, so nothing is copied into
  // storage that is too small.
  if (m_count > 0)
    std::memcpy(m_data.get(), a.m_data.get(), sizeof(double) * static_cast<size_t>(m_count));
  return true;
}

bool TMatrix::AssignTransposed(const TMatrix& a)
{
  if (&a == this) {
    // Resize would wipe the source, so transposing a matrix onto itself goes through a copy.
    const TMatrix copy(a);
    return AssignTransposed(copy);
  }
  Resize(a.m_cols, a.m_rows);
  for (int i = 0; i < a.m_rows; ++i)
    for (int j = 0; j < a.m_cols; ++j)
      (*this)(j, i) = a(i, j);
  return true;
}

// Writes b, or its transpose, with its top left entry at (row0, col0). The limits swap for the
// transpose: a 2 x 3 block then covers 3 rows and 2 columns. A block that does not fit is refused
// before the first write.
bool TMatrix::SetSubMatrix(int row0, int col0, const TMatrix& b, bool transposed)
{
  if (row0 < 0 || col0 < 0)
    return false;
  if (!transposed) {
    if (row0 + b.m_rows > m_rows || col0 + b.m_cols > m_cols)
      return false;
    for (int i = 0; i < b.m_rows; ++i)
      for (int j = 0; j < b.m_cols; ++j)
        (*this)(row0 + i, col0 + j) = b(i, j);
  } else {
    if (row0 + b.m_cols > m_rows || col0 + b.m_rows > m_cols)
      return false;
    for (int i = 0; i < b.m_rows; ++i)
      for (int j = 0; j < b.m_cols; ++j)
        (*this)(row0 + j, col0 + i) = b(i, j);
  }
  return true;
}

// Closed formulas cover orders 1 to 3. The answer 0 also stands for a non-square matrix or a
// larger order, so by itself it does not prove a matrix singular.
double TMatrix::Determinant() const
{
  if (m_rows != m_cols)
    return 0.0;
  const TMatrix& a = *this;
  switch (m_rows) {
  case 1:
    return a(0, 0);
  case 2:
    return a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0);
  case 3:
    return a(0, 0) * a(1, 1) * a(2, 2) + a(0, 1) * a(1, 2) * a(2, 0) + a(0, 2) * a(1, 0) * a(2, 1) -
           a(0, 2) * a(1, 1) * a(2, 0) - a(0, 0) * a(1, 2) * a(2, 1) - a(0, 1) * a(1, 0) * a(2, 2);
  default:
    return 0.0;
  }
}

bool TMatrix::GetColumn(int col, TVector& v) const
{
  if (col < 0 || col >= m_cols)
    return false;
  if (v.Length() != m_rows)
    v.Resize(m_rows);
  for (int i = 0; i < m_rows; ++i)
    v[i] = (*this)(i, col);
  return true;
}

std::unique_ptr<TVector> TMatrix::GetColumnVector(int col) const
{
  auto v = std::make_unique<TVector>();
  v->Allocate(m_rows);
  // A column outside the matrix leaves the vector as Allocate made it: m_rows zeros.
  GetColumn(col, *v);
  return v;
}

void TMatrix::Print() const
{
  PrintOut(" Matrice [Dim = %d x %d]\r\n", m_rows, m_cols);
  std::string line;
  std::string item;
  for (int i = 0; i < m_rows; ++i) {
    line.clear();
    for (int j = 0; j < m_cols; ++j) {
      FormatString(item, " %15.7e", (*this)(i, j));
      line += item;
    }
    line += "\r\n";
    PrintOut("%s", line.c_str());
  }
}

void TMatrix::Write(std::ostream& out) const
{
  for (int i = 0; i < m_rows; ++i) {
    for (int j = 0; j < m_cols; ++j) {
      const double v = (*this)(i, j);
      // The limit for writing 0 is 1e-9 here, coarser than the 1e-13 of TVector::Write.
      out << (std::fabs(v) < 1e-9 ? 0.0 : v) << '\t';
    }
    out << '\n';
    out.flush();
  }
}

// Factorises in place without exchanging rows. The lower triangle receives L with its diagonal;
// the part above receives U, whose unit diagonal is not stored. The rows (2,4) and (1,5) become
// (2,2) and (1,3). A zero pivot met on the way gives false, even for a regular matrix, and may
// leave the matrix partly overwritten.
bool TMatrix::DecomposeLU()
{
  const int n = m_rows;
  if (n != m_cols || n == 0 || (*this)(0, 0) == 0.0)
    return false;
  TMatrix& a = *this;
  for (int i = 1; i < n; ++i)
    a(0, i) /= a(0, 0);
  for (int b = 1; b < n; ++b) {
    // Row b of L, diagonal included, comes first, because the row of U below is divided by that
    // diagonal entry.
    for (int i = 0; i <= b; ++i) {
      double sum = a(b, i);
      for (int k = 0; k < i; ++k)
        sum -= a(b, k) * a(k, i);
      a(b, i) = sum;
    }
    if (b < n - 1) {
      if (a(b, b) == 0.0)
        return false;
      for (int i = b + 1; i < n; ++i) {
        double sum = a(b, i);
        for (int k = 0; k < b; ++k)
          sum -= a(b, k) * a(k, i);
        a(b, i) = sum / a(b, b);
      }
    }
  }
  return true;
}

// Expects the factors from DecomposeLU. With the factors (2,2) and (1,3), b = (6,6) gives 3 and 1
// going forward, then x = (1,1) going back. b and x may be the same vector, since b[i] is read
// before x[i] is written.
bool TMatrix::SolveLU(const TVector& b, TVector& x) const
{
  const int n = m_rows;
  if (b.Length() != n || x.Length() != n || n != m_cols)
    return false;
  const TMatrix& a = *this;
  for (int i = 0; i < n; ++i) {
    double sum = b[i];
    for (int k = 0; k < i; ++k)
      sum -= a(i, k) * x[k];
    x[i] = sum / a(i, i);
  }
  // U has a unit diagonal, so the last unknown is final already and no division is needed.
  for (int i = n - 2; i >= 0; --i) {
    double sum = x[i];
    for (int k = i + 1; k < n; ++k)
      sum -= a(i, k) * x[k];
    x[i] = sum;
  }
  return true;
}

// Factorises in place like DecomposeLU, but exchanges rows so that each step divides by the
// largest pivot relative to its row's length. perm[i] receives the original index of the row that
// ends at i. For the rows (0,1) and (2,0) the second is taken first and perm is (1,0).
bool TMatrix::DecomposeLUPivoted(std::vector<int>& perm)
{
  const int n = m_rows;
  if (n != m_cols || n == 0)
    return false;
  TMatrix& a = *this;
  perm.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    perm[i] = i;

  static TVector scale;
  scale.Resize(n);
  for (int i = 0; i < n; ++i) {
    // Dividing by the row's length makes the pivots comparable when the rows differ widely in
    // magnitude.
    const double sum = SumOfSquaresArray(n, a[i]);
    scale[i] = sum > 0.0 ? 1.0 / std::sqrt(sum) : 0.0;
  }

  for (int i = 0; i < n; ++i) {
    // A row of zeros makes the matrix singular; the solve could not use it.
    if (scale[i] == 0.0)
      return false;
    double best = -1.0;
    int d = i;
    // Finishes column i of L from the diagonal down and looks for the best scaled pivot on the
    // way.
    for (int j = i; j < n; ++j) {
      double sum = a(j, i);
      for (int k = 0; k < i; ++k)
        sum -= a(j, k) * a(k, i);
      a(j, i) = sum;
      const double scaled = std::fabs(sum) * scale[j];
      if (scaled > best) {
        best = scaled;
        d = j;
      }
    }
    if (d != i) {
      // Whole rows are exchanged, including the finished part of L, so that the factors match the
      // permuted matrix.
      for (int k = 0; k < n; ++k)
        std::swap(a(i, k), a(d, k));
      std::swap(perm[i], perm[d]);
      // Row i's scale has done its work, so it just moves down with the displaced row.
      scale[d] = scale[i];
    }
    // The limit applies to the scaled pivot, so multiplying a whole row by a constant does not
    // change the verdict, apart from rounding.
    if (best <= kPivotLimit)
      return false;
    for (int j = i + 1; j < n; ++j) {
      double sum = a(i, j);
      for (int k = 0; k < i; ++k)
        sum -= a(i, k) * a(k, j);
      a(i, j) = sum / a(i, i);
    }
  }
  return true;
}

// Overwrites b with the solutions for the factors and perm of DecomposeLUPivoted. The right-hand
// sides are the columns of b, or its rows when rhsAsRows is set.
bool TMatrix::SolveLUPivoted(const std::vector<int>& perm, TMatrix& b, bool rhsAsRows) const
{
  const int n = m_rows;
  if (n != m_cols || static_cast<int>(perm.size()) != n)
    return false;
  if (rhsAsRows ? b.m_cols != n : b.m_rows != n)
    return false;
  const int count = rhsAsRows ? b.m_rows : b.m_cols;
  // Entry (i) of right-hand side r, wherever the right-hand sides lie.
  auto at = [&](int r, int i) -> double& { return rhsAsRows ? b(r, i) : b(i, r); };
  const TMatrix& a = *this;
  // The permuted values are gathered in y because writing them straight into b would overwrite
  // entries still to be read.
  std::vector<double> y(static_cast<size_t>(n));
  for (int r = 0; r < count; ++r) {
    // Row i of the factors is row perm[i] of the original matrix.
    for (int i = 0; i < n; ++i)
      y[i] = at(r, perm[i]);
    for (int i = 0; i < n; ++i) {
      double sum = y[i];
      for (int k = 0; k < i; ++k)
        sum -= a(i, k) * y[k];
      y[i] = sum / a(i, i);
    }
    for (int i = n - 1; i >= 0; --i) {
      double sum = y[i];
      for (int k = i + 1; k < n; ++k)
        sum -= a(i, k) * y[k];
      y[i] = sum;
    }
    for (int i = 0; i < n; ++i)
      at(r, i) = y[i];
  }
  return true;
}

// ---------------------------------------------------------------- products

bool MultiplyMatrixVector(const TMatrix& a, const TVector& x, TVector& y)
{
  if (a.Cols() != x.Length())
    return false;
  // Resizing y would zero x when they are the same vector, so the result is built aside and moved
  // in.
  if (&x == &y) {
    TVector result;
    MultiplyMatrixVector(a, x, result);
    y = std::move(result);
    return true;
  }
  y.Resize(a.Rows());
  for (int i = 0; i < a.Rows(); ++i)
    y[i] = DotProduct(a.Cols(), a[i], x.Data());
  return true;
}

bool MultiplyMatrices(const TMatrix& a, const TMatrix& b, TMatrix& c)
{
  if (a.Cols() != b.Rows())
    return false;
  if (&c == &a || &c == &b) {
    TMatrix result;
    MultiplyMatrices(a, b, result);
    c = std::move(result);
    return true;
  }
  c.Resize(a.Rows(), b.Cols());
  const int n = b.Cols();
  for (int i = 0; i < a.Rows(); ++i) {
    double* ci = c[i];
    const double* ai = a[i];
    // The innermost loop runs along a row of b and a row of c, which lie contiguously in memory.
    // Sums start from the zeros left by Resize, and zero factors skip a whole row.
    for (int k = 0; k < a.Cols(); ++k) {
      const double aik = ai[k];
      if (aik != 0.0) {
        const double* bk = b[k];
        for (int j = 0; j < n; ++j)
          ci[j] += aik * bk[j];
      }
    }
  }
  return true;
}

// Forms the product of a transposed and b without building the transpose: row k of a and row k of
// b together contribute to every entry of c.
bool MultiplyTransposed(const TMatrix& a, const TMatrix& b, TMatrix& c)
{
  if (a.Rows() != b.Rows())
    return false;
  if (&c == &a || &c == &b) {
    TMatrix result;
    MultiplyTransposed(a, b, result);
    c = std::move(result);
    return true;
  }
  c.Resize(a.Cols(), b.Cols());
  const int n = b.Cols();
  for (int k = 0; k < a.Rows(); ++k) {
    const double* ak = a[k];
    const double* bk = b[k];
    for (int i = 0; i < a.Cols(); ++i) {
      const double aki = ak[i];
      if (aki != 0.0) {
        double* ci = c[i];
        for (int j = 0; j < n; ++j)
          ci[j] += aki * bk[j];
      }
    }
  }
  return true;
}

bool MultiplyByTransposed(const TMatrix& a, const TMatrix& b, TMatrix& c)
{
  if (a.Cols() != b.Cols())
    return false;
  if (&c == &a || &c == &b) {
    TMatrix result;
    MultiplyByTransposed(a, b, result);
    c = std::move(result);
    return true;
  }
  c.Resize(a.Rows(), b.Rows());
  for (int i = 0; i < a.Rows(); ++i)
    for (int j = 0; j < b.Rows(); ++j)
      c(i, j) = DotProduct(a.Cols(), a[i], b[j]);
  return true;
}

// Computes c = aᵀ b a, first b a in the scratch matrix, then aᵀ times that. With a 12 x 6 and b 12
// x 12, c is 6 x 6. c may be a or b, since MultiplyTransposed handles a shared a and b is no
// longer read by then.
bool CongruentTransform(const TMatrix& a, const TMatrix& b, TMatrix& c)
{
  static TMatrix scratch;
  if (!MultiplyMatrices(b, a, scratch))
    return false;
  return MultiplyTransposed(a, scratch, c);
}

bool AddMatrices(const TMatrix& a, const TMatrix& b, TMatrix& c)
{
  if (a.Rows() != b.Rows() || a.Cols() != b.Cols())
    return false;
  // Resize would zero an operand that doubles as the result; its shape is right already.
  if (&c != &a && &c != &b)
    c.Resize(a.Rows(), a.Cols());
  AddArrays(a.Count(), a.Data(), b.Data(), c.Data());
  return true;
}

bool SubtractMatrices(const TMatrix& a, const TMatrix& b, TMatrix& c)
{
  if (a.Rows() != b.Rows() || a.Cols() != b.Cols())
    return false;
  if (&c != &a && &c != &b)
    c.Resize(a.Rows(), a.Cols());
  SubtractArrays(a.Count(), a.Data(), b.Data(), c.Data());
  return true;
}

void ScaleMatrix(double x, const TMatrix& a, TMatrix& b)
{
  if (&a != &b)
    b.Resize(a.Rows(), a.Cols());
  ScaleArrayTo(a.Count(), x, a.Data(), b.Data());
}

void ScaleMatrixInPlace(double x, TMatrix& a)
{
  ScaleArray(a.Count(), x, a.Data());
}

// Adds a into b. The shapes are not compared, so a must have the shape of b.
void AddMatrix(const TMatrix& a, TMatrix& b)
{
  AddToArray(b.Count(), b.Data(), a.Data());
}

void SubtractMatrix(const TMatrix& a, TMatrix& b)
{
  SubtractFromArray(b.Count(), b.Data(), a.Data());
}

// b must have the shape of a beforehand and may be a itself. For orders up to 3 a nonzero det is
// taken as the determinant, sparing its computation, and 0 means compute it; larger orders ignore
// it. The rows (4,2) and (1,1) have determinant 2 and the inverse (0.5,-1) and (-0.5,2).
bool InvertMatrix(const TMatrix& a, TMatrix& b, double det)
{
  const int n = a.Rows();
  if (n != a.Cols() || b.Rows() != n || b.Cols() != n || n == 0)
    return false;
  if (n <= 3) {
    const double d = det != 0.0 ? det : a.Determinant();
    // A singular matrix has no inverse; answering one of infinities would
    // pass the failure on as a result.
    if (d == 0.0)
      return false;
    if (n == 1) {
      b(0, 0) = 1.0 / d;
    } else if (n == 2) {
      const double a00 = a(0, 0), a01 = a(0, 1), a10 = a(1, 0), a11 = a(1, 1);
      b(0, 0) = a11 / d;
      b(0, 1) = -a01 / d;
      b(1, 0) = -a10 / d;
      b(1, 1) = a00 / d;
    } else {
      // The copy keeps the cofactors correct when b is a and its entries are being overwritten.
      const TMatrix copy(a);
      const TMatrix& m = copy;
      b(0, 0) = (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) / d;
      b(0, 1) = (m(0, 2) * m(2, 1) - m(0, 1) * m(2, 2)) / d;
      b(0, 2) = (m(0, 1) * m(1, 2) - m(0, 2) * m(1, 1)) / d;
      b(1, 0) = (m(1, 2) * m(2, 0) - m(1, 0) * m(2, 2)) / d;
      b(1, 1) = (m(0, 0) * m(2, 2) - m(0, 2) * m(2, 0)) / d;
      b(1, 2) = (m(0, 2) * m(1, 0) - m(0, 0) * m(1, 2)) / d;
      b(2, 0) = (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0)) / d;
      b(2, 1) = (m(0, 1) * m(2, 0) - m(0, 0) * m(2, 1)) / d;
      b(2, 2) = (m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0)) / d;
    }
    return true;
  }
  // Pivoting keeps a regular matrix with a zero leading entry invertible.
  static TMatrix factors;
  static std::vector<int> perm;
  factors.Assign(a);
  if (!factors.DecomposeLUPivoted(perm))
    return false;
  // Resize leaves zeros, so setting the diagonal makes b the identity, and solving for its columns
  // gives the inverse. a is in factors by now, so b may be the same matrix.
  b.Resize(n, n);
  for (int i = 0; i < n; ++i)
    b(i, i) = 1.0;
  return factors.SolveLUPivoted(perm, b, false);
}

bool PermuteRowsAndColumns(const TMatrix& a, const IntList& perm, TMatrix& b)
{
  // Reading permuted entries while writing in place would mix old and new values, so a shared
  // matrix is refused.
  if (&a == &b)
    return false;
  b.Resize(a.Rows(), a.Cols());
  const int n = perm.Count();
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      b(j, i) = a(perm[j], perm[i]);
  // Entry (j,i) comes from (perm[j], perm[i]): with perm = (2,0,1), b(0,1) is a(2,0). Rows and
  // columns beyond the length of perm stay zero.
  return true;
}

bool PermuteColumns(const TMatrix& a, const IntList& perm, TMatrix& b)
{
  if (&a == &b)
    return false;
  b.Resize(a.Rows(), a.Cols());
  const int n = perm.Count();
  // The rows keep their places; perm names the source column for each leading column of b, and
  // columns beyond its length stay zero.
  for (int j = 0; j < a.Rows(); ++j)
    for (int i = 0; i < n; ++i)
      b(j, i) = a(j, perm[i]);
  return true;
}

// ---------------------------------------------------------------- kernels

double DotProduct(int n, const double* a, const double* b)
{
  // Four independent sums let the processor overlap the additions. The order of summation differs
  // from a simple loop, so the last digits may too. For n = 6 the elements 4 and 5 go to s0 in the
  // loop for the remainder.
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    s0 += a[i] * b[i];
    s1 += a[i + 1] * b[i + 1];
    s2 += a[i + 2] * b[i + 2];
    s3 += a[i + 3] * b[i + 3];
  }
  for (; i < n; ++i)
    s0 += a[i] * b[i];
  return (s0 + s1) + (s2 + s3);
}

double SumOfSquaresArray(int n, const double* a)
{
  return DotProduct(n, a, a);
}

// An element is read and written at the same index, so c may be a or b; AddToArray depends on
// this.
bool AddArrays(int n, const double* a, const double* b, double* c)
{
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    c[i] = a[i] + b[i];
    c[i + 1] = a[i + 1] + b[i + 1];
    c[i + 2] = a[i + 2] + b[i + 2];
    c[i + 3] = a[i + 3] + b[i + 3];
  }
  for (; i < n; ++i)
    c[i] = a[i] + b[i];
  return true;
}

bool AddToArray(int n, double* a, const double* b)
{
  return AddArrays(n, a, b, a);
}

bool SubtractArrays(int n, const double* a, const double* b, double* c)
{
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    c[i] = a[i] - b[i];
    c[i + 1] = a[i + 1] - b[i + 1];
    c[i + 2] = a[i + 2] - b[i + 2];
    c[i + 3] = a[i + 3] - b[i + 3];
  }
  for (; i < n; ++i)
    c[i] = a[i] - b[i];
  return true;
}

// Leaves a - b in a, the order that SubtractMatrix needs to take its first argument from its
// second.
bool SubtractFromArray(int n, double* a, const double* b)
{
  return SubtractArrays(n, a, b, a);
}

// b may be a, which is how ScaleArray works in place.
bool ScaleArrayTo(int n, double x, const double* a, double* b)
{
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    b[i] = x * a[i];
    b[i + 1] = x * a[i + 1];
    b[i + 2] = x * a[i + 2];
    b[i + 3] = x * a[i + 3];
  }
  for (; i < n; ++i)
    b[i] = x * a[i];
  return true;
}

bool ScaleArray(int n, double x, double* a)
{
  return ScaleArrayTo(n, x, a, a);
}

} // namespace Tarq
