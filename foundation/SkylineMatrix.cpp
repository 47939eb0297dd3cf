/*
 * Factorises and solves linear systems stored by profile, lays out a dense matrix and finds the
 * real roots of a cubic. In TUSkyline the declared entries fix the heights, the heights fix the
 * offsets into two blocks, and the factors then replace the entries in those same blocks; two
 * flags record the stage reached. TCubicEquation keeps the roots of its last Solve, and
 * GetRootsInInterval filters them into another set.
 */
#include "foundation/SkylineMatrix.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {

constexpr double kTinyPivot = 1e-20;
constexpr double kRootTolerance = 1e-10;

} // namespace

// TUSkyline -------------------------------------------------------------------

TUSkyline::~TUSkyline() = default;

bool TUSkyline::SetSize(int n)
{
  if (n < 1)
    return false;
  m_order = n;
  m_upperHeight.assign(static_cast<std::size_t>(n), 0);
  m_lowerHeight.assign(static_cast<std::size_t>(n), 0);
  m_upper.clear();
  m_lower.clear();
  m_upperStart.clear();
  m_lowerStart.clear();
  m_allocated = false;
  m_factorized = false;
  return true;
}

bool TUSkyline::AddEntry(int i, int j)
{
  if (m_order == 0 || i < 0 || j < 0 || i >= m_order || j >= m_order)
    return false;
  if (i == j)
    return true;
  // Only the farthest entry counts: declaring (0, 3) gives column 3 a height of 3, so rows 1 and 2
  // of it are stored as well.
  int& height = i < j ? m_upperHeight[j] : m_lowerHeight[i];
  const int reach = i < j ? j - i : i - j;
  if (reach <= height)
    return true;
  // The blocks are laid out already: the profile cannot grow any more.
  if (m_allocated)
    return false;
  height = reach;
  return true;
}

bool TUSkyline::Allocate()
{
  if (m_order == 0)
    return false;
  const std::size_t n = static_cast<std::size_t>(m_order);
  m_upperStart.resize(n);
  m_lowerStart.resize(n);
  std::ptrdiff_t upper = 0, lower = 0;
  // The starts are shifted so that start plus row (or column) is the index in the block. Upper
  // heights 0, 1, 1 give starts 0, 1, 2, so U(1, 2) is item 3 of 5.
  for (int k = 0; k < m_order; ++k) {
    // Column k holds rows k - h .. k, row k holds columns k - g .. k.
    m_upperStart[k] = upper - (k - m_upperHeight[k]);
    // The extra 1 is a diagonal slot. Both blocks have one, but At and the factorisation use the
    // one in L.
    upper += m_upperHeight[k] + 1;
    m_lowerStart[k] = lower - (k - m_lowerHeight[k]);
    lower += m_lowerHeight[k] + 1;
  }
  m_upper.assign(static_cast<std::size_t>(upper), 0.0);
  m_lower.assign(static_cast<std::size_t>(lower), 0.0);
  m_allocated = true;
  m_factorized = false;
  return true;
}

double* TUSkyline::At(int i, int j)
{
  if (m_allocated && i >= 0 && j >= 0 && i < m_order && j < m_order) {
    if (i < j && m_upperHeight[j] >= j - i)
      return &U(i, j);
    if (i >= j && m_lowerHeight[i] >= i - j)
      return &L(i, j);
  }
  m_outside = 0.0;
  return &m_outside;
}

bool TUSkyline::Factorize()
{
  if (!m_allocated)
    return false;
  const int n = m_order;
  // The columns of U whose profile reaches each row.
  std::vector<int> rowStart(static_cast<std::size_t>(n) + 1, 0);
  // Counts go in one place ahead, so the running sum turns them into starts. Heights 0, 1, 2 give
  // rowStart 0, 2, 3, 3 and columns 1, 2, 2: row 0 is met by columns 1 and 2, row 1 by column 2.
  for (int j = 0; j < n; ++j)
    for (int r = j - m_upperHeight[j]; r < j; ++r)
      ++rowStart[r + 1];
  for (int k = 0; k < n; ++k)
    rowStart[k + 1] += rowStart[k];
  std::vector<int> columns(static_cast<std::size_t>(rowStart[n]));
  {
    std::vector<int> fill(rowStart.begin(), rowStart.end() - 1);
    for (int j = 0; j < n; ++j)
      for (int r = j - m_upperHeight[j]; r < j; ++r)
        columns[fill[r]++] = j;
  }

  // From here the factors overwrite the entries. After a refused pivot the blocks hold a mix of
  // both, so a new attempt needs Allocate and all the entries again.
  m_factorized = false;
  for (int k = 0; k < n; ++k) {
    const int first = k - m_lowerHeight[k];
    // Row k of L.
    for (int i = first; i <= k; ++i) {
      double sum = 0;
      // The sum starts where row k of L and column i of U both have stored entries; before that
      // one factor is 0. This is also why the factors need no room outside the profile.
      for (int m = std::max(i - m_upperHeight[i], first); m < i; ++m)
        sum += L(k, m) * U(m, i);
      L(k, i) -= sum;
    }
    // U has a diagonal of ones, so the pivot stays in L and row k of U is divided by it.
    const double pivot = L(k, k);
    if (std::fabs(pivot) < kTinyPivot)
      return false;
    // Row k of U beyond the diagonal.
    for (int c = rowStart[k]; c < rowStart[k + 1]; ++c) {
      const int j = columns[c];
      double sum = 0;
      for (int m = std::max(j - m_upperHeight[j], first); m < k; ++m)
        sum += L(k, m) * U(m, j);
      U(k, j) = (U(k, j) - sum) / pivot;
    }
  }
  m_factorized = true;
  return true;
}

bool TUSkyline::Solve(double* b, int count)
{
  if (!m_factorized || !b || count < m_order)
    return false;
  const int n = m_order;
  std::vector<double> y(b, b + n);
  for (int i = 0; i < n; ++i) {
    double sum = y[i];
    for (int m = i - m_lowerHeight[i]; m < i; ++m)
      sum -= L(i, m) * y[m];
    y[i] = sum / L(i, i);
  }
  std::copy(y.begin(), y.end(), b);
  // Back substitution by columns: b_j is final when column j is reached.
  for (int j = n - 1; j >= 0; --j)
    for (int m = j - m_upperHeight[j]; m < j; ++m)
      b[m] -= U(m, j) * b[j];
  return true;
}

// Nubo::TMatrix ------------------------------------------------------------------

namespace Nubo {

TMatrix::~TMatrix() = default;

void TMatrix::Clear()
{
  m_rows = m_columns = m_size = m_dataCapacity = m_rowCapacity = 0;
  m_rowTable.reset();
  m_data.reset();
}

bool TMatrix::Resize(int rows, int cols)
{
  Clear();
  if (rows < 1 || cols < 1)
    return false;
  const std::size_t size = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
  // The sizes are kept as int, so a product above the int range is refused before anything is
  // allocated.
  if (size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return false;
  // Both blocks are built aside and taken over only when both exist; a failure leaves the matrix
  // empty, as Clear made it.
  std::unique_ptr<double*[]> table(new (std::nothrow) double*[static_cast<std::size_t>(rows)]);
  std::unique_ptr<double[]> data(new (std::nothrow) double[size]());
  if (!table || !data)
    return false;
  // With 3 columns, row 1 starts at item 3. The pointers stay valid when `data` is moved, since
  // the block itself does not move.
  for (int i = 0; i < rows; ++i)
    table[static_cast<std::size_t>(i)] =
        data.get() + static_cast<std::size_t>(i) * static_cast<std::size_t>(cols);
  m_rowTable = std::move(table);
  m_data = std::move(data);
  m_rows = rows;
  m_columns = cols;
  m_size = m_dataCapacity = static_cast<int>(size);
  m_rowCapacity = rows;
  return true;
}

} // namespace Nubo

// TCubicEquation ----------------------------------------------------------------

void TCubicEquation::Solve(double a, double b, double c)
{
  m_a = a;
  m_b = b;
  m_c = c;
  // With x = t - a/3 the square term drops out and t³ + 3q·t - 2r = 0 remains; the sign of d then
  // tells how many real roots there are.
  const double q = (3 * b - a * a) / 9;
  const double r = (9 * a * b - 27 * c - 2 * a * a * a) / 54;
  const double d = q * q * q + r * r;
  const double shift = a / 3;
  if (d > 0) {
    // For x³ - 8 = 0, q is 0, r is 4 and s is 4, which gives cbrt(0) + cbrt(8) = 2.
    const double s = std::sqrt(d);
    m_roots.SetOne(std::cbrt(r - s) + std::cbrt(r + s) - shift);
  } else if (d == 0) {
    // For x³ - 3x + 2 = 0, q and r are -1, which gives -2 and the double root 1. A triple root (q
    // and r both 0) comes out as two equal entries.
    const double x1 = 2 * std::cbrt(r) - shift;
    const double x2 = -std::cbrt(r) - shift;
    m_roots.SetTwo(std::min(x1, x2), std::max(x1, x2));
  } else {
    const double pi = std::acos(-1.0);
    // Here q is negative, so the square roots are real. The clamp stops rounding from pushing the
    // ratio past 1, where acos has no value. For x³ - 6x² + 11x - 6 = 0 the ratio is 0 and the
    // sorted roots are 3, 2, 1.
    const double ratio = std::clamp(r / std::sqrt(-q * q * q), -1.0, 1.0);
    const double theta = std::acos(ratio);
    double x[3];
    for (int k = 0; k < 3; ++k)
      x[k] = 2 * std::sqrt(-q) * std::cos(theta / 3 + 2 * pi * k / 3) - shift;
    std::sort(x, x + 3, [](double u, double v) { return u > v; });
    m_roots.Allocate(3);
    for (int k = 0; k < 3; ++k)
      *m_roots.GetRoot(k) = x[k];
  }
}

void TCubicEquation::GetRootsInInterval(TRootSet& out, double lo, double hi) const
{
  out.Clear();
  const int count = m_roots.GetCount();
  if (count < 1 || count > 3)
    return;
  const double s = std::fabs(m_roots[0]);
  // Relative to the first root; a first root of 0 has no scale.
  const double scale = s > 0 ? s : 1.0;
  std::vector<double> kept;
  for (int i = 0; i < count; ++i) {
    // Root and bounds are divided by the same positive scale, which keeps their order and makes
    // the margin 1e-10 times the first root's size.
    const double r = m_roots[i] / scale;
    if (lo / scale - kRootTolerance <= r && r <= hi / scale + kRootTolerance)
      kept.push_back(m_roots[i]);
  }
  out.Allocate(static_cast<int>(kept.size()));
  for (int i = 0; i < static_cast<int>(kept.size()); ++i)
    *out.GetRoot(i) = kept[static_cast<std::size_t>(i)];
}
