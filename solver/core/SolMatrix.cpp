/*
 * Builds on the entry access of the concrete matrices to add element matrices, find small diagonal
 * entries and print the matrix in full.
 */
#include "solver/core/SolMatrix.h"

#include <cmath>
#include <ostream>

#include "solver/elements/DenseMatrix.h"

namespace Tarq {

int TSolMatrix::AddElementMatrix(const TMatrix& element, const int* equations, const int* active, int count)
{
  const bool lower = IsSymmetric();
  int added = 0;
  for (int i = 0; i < count; ++i) {
    const int pi = active[i];
    if (pi >= element.Rows())
      continue;
    for (int j = 0; j < count; ++j) {
      const int pj = active[j];
      if (pj >= element.Cols())
        continue;
      const double x = element(pi, pj);
      const int r = equations[pi], c = equations[pj];
      // A symmetric matrix takes only terms with row >= column: for equations 4 and 7 the term (7,
      // 4) is added and its mirror (4, 7) skipped, so the pair counts once.
      if (x == 0.0 || (lower && r < c))
        continue;
      if (double* entry = GetEntryPointer(r, c)) {
        *entry += x;
        ++added;
      }
    }
  }
  return added;
}

int TSolMatrix::FindDiagonalBelow(double threshold) const
{
  const int n = GetOrder();
  for (int i = 0; i < n; ++i) {
    double value = 0.0;
    GetEntry(i, i, value);
    // The test is strict and false for NaN, so a NaN on the diagonal is not reported.
    if (std::fabs(value) < threshold)
      return i;
  }
  return -1;
}

void TSolMatrix::WriteDenseLayout(std::ostream& out, const char* absent) const
{
  const int n = GetOrder();
  const bool symmetric = IsSymmetric();
  out << n << '\n';
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      double value = 0.0;
      // The upper half of a symmetric matrix is read from the mirrored entry: (1, 3) from (3, 1).
      const bool stored = symmetric && j > i ? GetEntry(j, i, value) : GetEntry(i, j, value);
      if (stored || absent == nullptr)
        out << value;
      else
        out << absent;
      out << '\t';
    }
    out << '\n';
  }
}

} // namespace Tarq
