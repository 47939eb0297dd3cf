/*
 * Builds a sparse matrix in steps: Allocate fixes the segment bounds, SetIndex places row numbers
 * by position, Sort orders them, and Find then gives the position through which a value is read or
 * written. SetIndex drops the sorted flag, which decides how Find searches. The zero flag spares
 * Sort and ZeroValues work until Value hands out a writable reference.
 */
#include "solver/core/SparseSegments.h"

#include "solver/elements/DenseMatrix.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

namespace Tarq {

int SparseSegments::Allocate(int n, int m, const int* starts)
{
  Clear();
  if (n < 0 || m < 0 || (n == 0 && m != 0) || (n > 0 && starts == nullptr))
    return kInvalidInput;
  // Added in 64 bits, since n + m can pass the int range that positions are kept in.
  const long long total = static_cast<long long>(n) + m;
  if (total > 0x7fffffff)
    return kInvalidInput;
  if (n > 0) {
    // These checks keep every segment inside the arrays, which SetIndex and Find rely on. For n =
    // 3, m = 2, starts 0, 2, 2, 5 pass, with segment 1 empty.
    if (starts[0] != 0 || starts[n] != total)
      return kInvalidInput;
    for (int e = 0; e < n; ++e)
      if (starts[e + 1] < starts[e])
        return kInvalidInput;
  }
  try {
    m_starts.assign(starts, starts + (n > 0 ? n + 1 : 0));
    // New storage (Clear gave the old back): zero as it comes.
    m_indices.resize(static_cast<size_t>(total));
    m_values.resize(static_cast<size_t>(total));
  } catch (const std::bad_alloc&) {
    Clear();
    return kNoMemory;
  }
  m_order = n;
  return kDone;
}

int SparseSegments::CopyFrom(const SparseSegments& source)
{
  // Clear would empty the source before it is copied.
  if (&source == this)
    return kDone;
  Clear();
  try {
    m_starts = source.m_starts;
    m_indices = source.m_indices;
    m_values = source.m_values;
  } catch (const std::bad_alloc&) {
    Clear();
    return kNoMemory;
  }
  m_order = source.m_order;
  m_sorted = source.m_sorted;
  m_zeroValues = source.m_zeroValues;
  return kDone;
}

void SparseSegments::Clear()
{
  m_order = 0;
  m_sorted = false;
  m_zeroValues = true;
  decltype(m_starts)().swap(m_starts);
  decltype(m_indices)().swap(m_indices);
  decltype(m_values)().swap(m_values);
}

bool SparseSegments::SetIndex(int other, int e, int position)
{
  if (e < 0 || e >= m_order || other < 0 || other >= m_order)
    return false;
  if (position < m_starts[e] || position >= m_starts[e + 1])
    return false;
  m_indices[position] = other;
  m_sorted = false;
  return true;
}

void SparseSegments::Sort()
{
  std::vector<std::pair<int, double>> entries;
  for (int e = 0; e < m_order; ++e) {
    const int begin = m_starts[e];
    const int end = m_starts[e + 1];
    if (std::is_sorted(m_indices.begin() + begin, m_indices.begin() + end))
      continue;
    // Values all alike (a pattern laid out before any is added) need not
    // follow their indices.
    if (m_zeroValues) {
      std::sort(m_indices.begin() + begin, m_indices.begin() + end);
      continue;
    }
    entries.clear();
    for (int p = begin; p < end; ++p)
      entries.emplace_back(m_indices[p], m_values[p]);
    // Stable, so repeated rows keep their order: rows 4, 1, 4 with values 7, 8, 9 become 1, 4, 4
    // with 8, 7, 9, and Find still meets the 7 first.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (int p = begin; p < end; ++p) {
      m_indices[p] = entries[p - begin].first;
      m_values[p] = entries[p - begin].second;
    }
  }
  m_sorted = true;
}

int SparseSegments::Find(int row, int segment) const
{
  if (segment < 0 || segment >= m_order)
    return -1;
  const auto begin = m_indices.begin() + m_starts[segment];
  const auto end = m_indices.begin() + m_starts[segment + 1];
  const auto found = m_sorted ? std::lower_bound(begin, end, row) : std::find(begin, end, row);
  // The binary search may stop at a larger row: among 1, 4, 6 a search for 5 stops at 6.
  if (found == end || *found != row)
    return -1;
  return static_cast<int>(found - m_indices.begin());
}

// References taken from Value earlier must not be written through afterwards: the flag would stay
// set, and Sort would move indices without their values.
void SparseSegments::ZeroValues()
{
  if (!m_zeroValues)
    std::fill(m_values.begin(), m_values.end(), 0.0);
  m_zeroValues = true;
}

double SparseSegments::FrobeniusNorm(bool mirrored) const
{
  double sum = 0.0;
  // Mirroring expects one stored triangle: a diagonal 3 and one 2 beside it give 9 + 2·4 = 17
  // under the root.
  for (int e = 0; e < m_order; ++e)
    for (int p = m_starts[e]; p < m_starts[e + 1]; ++p)
      sum += (mirrored && m_indices[p] != e ? 2.0 : 1.0) * m_values[p] * m_values[p];
  return std::sqrt(sum);
}

bool SparseSegments::Multiply(const TVector& x, TVector& y, bool mirrored) const
{
  if (x.Length() != m_order)
    return false;
  // y may be x itself: the product is formed apart.
  TVector product;
  product.Allocate(m_order);
  double* out = product.Data();
  const double* in = x.Data();
  for (int e = 0; e < m_order; ++e)
    for (int p = m_starts[e]; p < m_starts[e + 1]; ++p) {
      const double v = m_values[p];
      // A stored zero adds nothing even where x holds an infinity, which would otherwise make a
      // NaN.
      if (v == 0.0)
        continue;
      const int f = m_indices[p];
      out[f] += v * in[e];
      // The diagonal is its own mirror and must not be added twice.
      if (mirrored && f != e)
        out[e] += v * in[f];
    }
  y = std::move(product);
  return true;
}

} // namespace Tarq
