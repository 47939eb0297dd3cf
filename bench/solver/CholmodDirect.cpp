#include "CholmodDirect.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "solver/core/SparseKit.h"
#include "solver/core/SparseSegments.h"
#include "solver/elements/DenseMatrix.h"

using namespace Tarq;

namespace {

double ProcessorSeconds()
{
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// CHOLMOD on the calling thread with the solver's allocation, as the
// solver's factorisation and solves call it (the solves recycle).
struct AsTheSolver {
  explicit AsTheSolver(bool recycle = false) : advised(recycle) {}
  SolverThreadScope oneThread;
  CholmodAllocationScope advised;
};

} // namespace

CholmodDirect::CholmodDirect(const SparseSegments& lower, Ordering ordering)
{
  const AsTheSolver scope;
  StartCholmod(m_common);
  if (ordering == kDefaultOrdering) {
    cholmod_common plain;
    cholmod_start(&plain);
    m_common.nmethods = plain.nmethods;
    std::copy(std::begin(plain.method), std::end(plain.method), std::begin(m_common.method));
    m_common.postorder = plain.postorder;
    cholmod_finish(&plain);
  }
  const size_t n = static_cast<size_t>(lower.Order()), entries = static_cast<size_t>(lower.EntryCount());
  m_a = cholmod_allocate_sparse(n, n, entries, 1, 1, -1, CHOLMOD_REAL, &m_common);
  std::memcpy(m_a->p, lower.Starts(), (n + 1) * sizeof(int));
  std::memcpy(m_a->i, lower.Indices(), entries * sizeof(int));
  std::memcpy(m_a->x, lower.Values(), entries * sizeof(double));
}

CholmodDirect::~CholmodDirect()
{
  const AsTheSolver scope;
  cholmod_free_factor(&m_factor, &m_common);
  cholmod_free_sparse(&m_a, &m_common);
  cholmod_finish(&m_common);
}

void CholmodDirect::Factorize()
{
  const AsTheSolver scope;
  cholmod_free_factor(&m_factor, &m_common);
  const double start = ProcessorSeconds();
  m_factor = cholmod_analyze(m_a, &m_common);
  m_analysisSeconds = ProcessorSeconds() - start;
  cholmod_factorize(m_a, m_factor, &m_common);
  if (m_common.status != CHOLMOD_OK) {
    // Said before the end, so that whoever ran the yardstick knows why.
    std::fprintf(stderr, "CHOLMOD's factorisation failed: status %d%s\n", m_common.status,
                 m_common.status == CHOLMOD_NOT_POSDEF      ? " (the matrix is not positive definite)"
                 : m_common.status == CHOLMOD_OUT_OF_MEMORY ? " (out of memory)"
                                                            : "");
    std::abort();
  }
}

void CholmodDirect::Refactorize()
{
  const AsTheSolver scope;
  cholmod_factorize(m_a, m_factor, &m_common);
}

double CholmodDirect::Solve(const TMatrix& b)
{
  const AsTheSolver scope(true);
  cholmod_dense* rhs = cholmod_allocate_dense(m_a->nrow, b.Cols(), m_a->nrow, CHOLMOD_REAL, &m_common);
  auto* x = static_cast<double*>(rhs->x);
  for (int i = 0; i < b.Rows(); ++i)
    for (int j = 0; j < b.Cols(); ++j)
      x[static_cast<size_t>(j) * m_a->nrow + i] = b(i, j);
  cholmod_dense* solution = cholmod_solve(CHOLMOD_A, m_factor, rhs, &m_common);
  const double first = static_cast<const double*>(solution->x)[0];
  cholmod_free_dense(&solution, &m_common);
  cholmod_free_dense(&rhs, &m_common);
  return first;
}

void CholmodDirect::Solve(const double* b, double* x)
{
  const AsTheSolver scope(true);
  cholmod_dense rhs{};
  rhs.nrow = rhs.nzmax = rhs.d = m_a->nrow;
  rhs.ncol = 1;
  rhs.x = const_cast<double*>(b);
  rhs.xtype = CHOLMOD_REAL;
  rhs.dtype = CHOLMOD_DOUBLE;
  cholmod_dense* solution = cholmod_solve(CHOLMOD_A, m_factor, &rhs, &m_common);
  std::memcpy(x, solution->x, m_a->nrow * sizeof(double));
  cholmod_free_dense(&solution, &m_common);
}
