#include "CholmodDirect.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "solver/core/SparseKit.h"
#include "solver/core/SparseSegments.h"
#include "solver/elements/DenseMatrix.h"

using namespace Tarq;

namespace {

std::unique_ptr<SolverThreadScope> ThreadScope(bool oneThread)
{
  return oneThread ? std::make_unique<SolverThreadScope>() : nullptr;
}

double ProcessorSeconds()
{
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

} // namespace

CholmodDirect::CholmodDirect(const SparseSegments& lower, bool oneThread) : m_oneThread(oneThread)
{
  cholmod_start(&m_common);
  const size_t n = static_cast<size_t>(lower.Order()), entries = static_cast<size_t>(lower.EntryCount());
  m_a = cholmod_allocate_sparse(n, n, entries, 1, 1, -1, CHOLMOD_REAL, &m_common);
  std::memcpy(m_a->p, lower.Starts(), (n + 1) * sizeof(int));
  std::memcpy(m_a->i, lower.Indices(), entries * sizeof(int));
  std::memcpy(m_a->x, lower.Values(), entries * sizeof(double));
}

CholmodDirect::~CholmodDirect()
{
  cholmod_free_factor(&m_factor, &m_common);
  cholmod_free_sparse(&m_a, &m_common);
  cholmod_finish(&m_common);
}

void CholmodDirect::Factorize(bool amdOnly)
{
  const auto scope = ThreadScope(m_oneThread);
  cholmod_free_factor(&m_factor, &m_common);
  if (amdOnly) {
    m_common.nmethods = 1;
    m_common.method[0].ordering = CHOLMOD_AMD;
    m_common.postorder = 1;
  }
  const double start = ProcessorSeconds();
  m_factor = cholmod_analyze(m_a, &m_common);
  m_analysisSeconds = ProcessorSeconds() - start;
  cholmod_factorize(m_a, m_factor, &m_common);
  if (m_common.status != CHOLMOD_OK)
    std::abort();
}

void CholmodDirect::Refactorize()
{
  const auto scope = ThreadScope(m_oneThread);
  cholmod_factorize(m_a, m_factor, &m_common);
}

double CholmodDirect::Solve(const TMatrix& b)
{
  const auto scope = ThreadScope(m_oneThread);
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
  const auto scope = ThreadScope(m_oneThread);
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
