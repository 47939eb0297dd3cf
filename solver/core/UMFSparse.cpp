/*
 * Solves a general sparse system by UMFPACK's LU factorisation and keeps the factors for one
 * solve. SetPattern fixes the columns, SetColumnIndex fills in their row numbers, GetEntryPointer
 * gives access to the values, and Factorize turns all of it into m_numeric. SolveVector and
 * SolveMatrix need those factors and release them after use, while Solve does both steps itself.
 * UMFPACK wants the row numbers of a column in ascending order, so FindDiagonalPositions has to
 * sort the pattern before Factorize.
 */
#include "solver/core/UMFSparse.h"

#include <umfpack.h>

#include <algorithm>
#include <new>
#include <vector>

#include "solver/core/SparseKit.h"
#include "solver/elements/DenseMatrix.h"

namespace Tarq {

namespace {

// Absolute limit that FindSmallPivot passes on; Factorize does not use it and judges by the ratio
// below.
constexpr double kSmallPivot = 1e-16;
// Smallest ratio of the smallest to the largest pivot of the row-scaled
// matrix taken for a regular matrix. UMFPACK's estimate is coarser than a
// ratio per pivot: singular plate grids and Laplacians give 1e-13 and
// below, regular but ill-conditioned models 1e-11 and above.
constexpr double kSmallestPivotRatio = 1e-12;

} // namespace

TUMFSparse::~TUMFSparse()
{
  ReleaseFactors();
}

// Gives nullptr for an entry outside the pattern. Writing through the pointer does not renew
// existing factors.
double* TUMFSparse::GetEntryPointer(int row, int column)
{
  const int p = m_matrix.Find(row, column);
  return p < 0 ? nullptr : &m_matrix.Value(p);
}

bool TUMFSparse::GetEntry(int row, int column, double& value) const
{
  const int p = m_matrix.Find(row, column);
  if (p < 0)
    return false;
  value = m_matrix.Value(p);
  return true;
}

int TUMFSparse::FindSmallPivot() const
{
  return FindDiagonalBelow(kSmallPivot);
}

void TUMFSparse::DumpDense(std::ostream& out) const
{
  WriteDenseLayout(out, nullptr);
}

bool TUMFSparse::SetPattern(int n, int m, const int* starts)
{
  // Factors of another pattern would be read with this one.
  ReleaseFactors();
  return m_matrix.Allocate(n, m, starts) == SparseSegments::kDone;
}

void TUMFSparse::SetColumnIndex(int other, int e, int position)
{
  // A position of -1 means there is nothing to store, and the pattern stays as it is.
  if (position != -1)
    m_matrix.SetIndex(other, e, position);
}

bool TUMFSparse::Factorize()
{
  ReleaseFactors();
  const int n = m_matrix.Order();
  if (n == 0)
    return true;
  SolverThreadScope oneThread;
  double info[UMFPACK_INFO];
  void* symbolic = nullptr;
  // The analysis looks at the pattern alone.
  m_status =
      umfpack_di_symbolic(n, n, m_matrix.Starts(), m_matrix.Indices(), nullptr, &symbolic, nullptr, info);
  if (m_status != UMFPACK_OK) {
    umfpack_di_free_symbolic(&symbolic);
    return false;
  }
  m_status = umfpack_di_numeric(m_matrix.Starts(), m_matrix.Indices(), m_matrix.Values(), symbolic,
                                &m_numeric, nullptr, info);
  umfpack_di_free_symbolic(&symbolic);
  // A pivot that vanished, or one that kept almost no significant digits
  // of its scaled row, leaves no usable factors.
  const bool usable = m_status == UMFPACK_OK || m_status == UMFPACK_WARNING_determinant_underflow ||
                      m_status == UMFPACK_WARNING_determinant_overflow;
  // The negated comparison also refuses a NaN estimate, which a plain "less than" would let
  // through. An estimate of 1e-13 is refused, 1e-11 passes.
  if (!usable || !(info[UMFPACK_RCOND] > kSmallestPivotRatio)) {
    // UMFPACK itself reported no singularity here, so the status is replaced to let GetLastStatus
    // explain the false result.
    if (usable)
      m_status = UMFPACK_WARNING_singular_matrix;
    ReleaseFactors();
    return false;
  }
  return true;
}

bool TUMFSparse::Solve(TMatrix& b, bool /*flag*/)
{
  if (m_matrix.Order() == 0)
    return true;
  if (b.Rows() != m_matrix.Order() || !Factorize())
    return false;
  return SolveColumns(b);
}

// Works once per Factorize: a second call finds no factors and returns false. A wrong length is
// refused before the factors are touched, so they remain for another call.
bool TUMFSparse::SolveVector(TVector& b)
{
  const int n = m_matrix.Order();
  if (n == 0)
    return b.Length() == 0;
  if (m_numeric == nullptr || b.Length() != n)
    return false;
  bool solved = false;
  try {
    std::vector<double> solution(static_cast<size_t>(n));
    solved = SolveOne(b.Data(), solution.data());
    if (solved)
      std::copy(solution.begin(), solution.end(), b.Data());
  } catch (const std::bad_alloc&) {
    m_status = UMFPACK_ERROR_out_of_memory;
  }
  ReleaseFactors();
  return solved;
}

bool TUMFSparse::SolveMatrix(TMatrix& b)
{
  const int n = m_matrix.Order();
  if (n == 0)
    return b.Rows() == 0;
  if (m_numeric == nullptr || b.Rows() != n)
    return false;
  return SolveColumns(b);
}

bool TUMFSparse::SolveColumns(TMatrix& b)
{
  const int n = m_matrix.Order();
  bool solved = true;
  try {
    std::vector<double> column(static_cast<size_t>(n));
    std::vector<double> solution(static_cast<size_t>(n));
    // Stops at the first column that fails. If column 2 fails, columns 0 and 1 already hold
    // solutions, while column 2 and those after it still hold right-hand sides.
    for (int j = 0; j < b.Cols() && solved; ++j) {
      for (int i = 0; i < n; ++i)
        column[i] = b(i, j);
      solved = SolveOne(column.data(), solution.data());
      if (solved)
        for (int i = 0; i < n; ++i)
          b(i, j) = solution[i];
    }
  } catch (const std::bad_alloc&) {
    m_status = UMFPACK_ERROR_out_of_memory;
    solved = false;
  }
  ReleaseFactors();
  return solved;
}

bool TUMFSparse::SolveOne(const double* rhs, double* solution)
{
  std::fill(solution, solution + m_matrix.Order(), 0.0);
  SolverThreadScope oneThread;
  // UMFPACK reads the matrix again beside the factors for iterative refinement, so pattern and
  // values must still be those that were factorised.
  m_status = umfpack_di_solve(UMFPACK_A, m_matrix.Starts(), m_matrix.Indices(), m_matrix.Values(), solution,
                              rhs, m_numeric, nullptr, nullptr);
  return m_status == UMFPACK_OK;
}

bool TUMFSparse::MultiplyVector(const TVector& x, TVector& y) const
{
  return m_matrix.Multiply(x, y, false);
}

double TUMFSparse::ComputeNorm() const
{
  return m_matrix.FrobeniusNorm(false);
}

void TUMFSparse::ReleaseFactors()
{
  if (m_numeric != nullptr)
    umfpack_di_free_numeric(&m_numeric);
  m_numeric = nullptr;
}

} // namespace Tarq
