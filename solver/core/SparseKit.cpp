#include "solver/core/SparseKit.h"

#include <dlfcn.h>
#include <malloc.h>
#include <omp.h>

#include <cholmod.h>
#include <dmumps_c.h>

#include "solver/core/CholmodBlas.h"
#include "solver/elements/AllocationFailure.h"
#include "solver/elements/LargeArrays.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace Tarq {

namespace {

int g_kitError = kKitOk;

// The libraries' turn (SolverThreadScope) and how deep the scopes of this
// thread are nested in it.
std::mutex g_kitTurn;
thread_local int t_kitDepth = 0;

// MUMPS's code for "use the whole (here: the only) process".
constexpr int kMumpsCommWorld = -987654;

// Answer of the Cholesky attempt that sends the matrix on to LDLᵀ.
constexpr int kNotPositiveDefinite = -1;

// Workspace errors of MUMPS that go away with a larger workspace.
bool IsMumpsWorkspaceError(int info)
{
  return info == -8 || info == -9 || info == -14 || info == -15 || info == -17 || info == -20;
}

// Blocks CHOLMOD freed in a recycling scope (CholmodAllocationScope), for
// its next requests. A block of at least kRecycledBytes serves a request
// of at least a quarter of its size, so that little of it lies unused.
// The scope's own thread's: SuiteSparse called on another thread meanwhile
// (a factor freed outside the libraries' turn) allocates and frees as ever.
constexpr size_t kRecycledBytes = size_t{256} << 10;
constexpr int kSpareCount = 8;
struct SpareBlocks {
  bool recycling = false;
  int count = 0;
  void* blocks[kSpareCount] = {};
  size_t bytes[kSpareCount] = {};
};
thread_local SpareBlocks g_spare;

// The smallest spare block that serves `bytes`, taken from the spares;
// null when none does.
void* TakeSpareBlock(size_t bytes)
{
  if (!g_spare.recycling || bytes < kRecycledBytes)
    return nullptr;
  int best = -1;
  for (int k = 0; k < g_spare.count; ++k)
    if (g_spare.bytes[k] >= bytes && g_spare.bytes[k] / 4 <= bytes &&
        (best < 0 || g_spare.bytes[k] < g_spare.bytes[best]))
      best = k;
  if (best < 0)
    return nullptr;
  void* p = g_spare.blocks[best];
  --g_spare.count;
  g_spare.blocks[best] = g_spare.blocks[g_spare.count];
  g_spare.bytes[best] = g_spare.bytes[g_spare.count];
  return p;
}

void FreeSpareBlocks()
{
  for (int k = 0; k < g_spare.count; ++k)
    std::free(g_spare.blocks[k]);
  g_spare.count = 0;
}

// CHOLMOD's allocations with the advice the solve's own large arrays get.
void* AdvisedMalloc(size_t bytes)
{
  if (void* p = TakeSpareBlock(bytes))
    return p;
  void* p = std::malloc(bytes);
  AdviseLargeArray(p, bytes);
  return p;
}

void* AdvisedCalloc(size_t count, size_t size)
{
  if (size != 0 && count <= static_cast<size_t>(-1) / size)
    if (void* p = TakeSpareBlock(count * size)) {
      std::memset(p, 0, count * size);
      return p;
    }
  void* p = std::calloc(count, size);
  if (p != nullptr)
    AdviseLargeArray(p, count * size);
  return p;
}

void AdvisedFree(void* p)
{
  if (p == nullptr)
    return;
  const size_t bytes = malloc_usable_size(p);
  if (g_spare.recycling && bytes >= kRecycledBytes) {
    if (g_spare.count == kSpareCount) {
      // The smallest goes.
      int smallest = 0;
      for (int k = 1; k < g_spare.count; ++k)
        if (g_spare.bytes[k] < g_spare.bytes[smallest])
          smallest = k;
      if (g_spare.bytes[smallest] >= bytes) {
        std::free(p);
        return;
      }
      std::free(g_spare.blocks[smallest]);
      g_spare.blocks[smallest] = g_spare.blocks[--g_spare.count];
      g_spare.bytes[smallest] = g_spare.bytes[g_spare.count];
    }
    g_spare.blocks[g_spare.count] = p;
    g_spare.bytes[g_spare.count] = bytes;
    ++g_spare.count;
    return;
  }
  std::free(p);
}

void* AdvisedRealloc(void* old, size_t bytes)
{
  void* p = std::realloc(old, bytes);
  AdviseLargeArray(p, bytes);
  return p;
}

// SuiteSparse 7 keeps its configuration behind setters.
void SetCholmodAllocation(void* (*m)(size_t), void* (*c)(size_t, size_t), void* (*r)(void*, size_t),
                          void (*f)(void*))
{
#if SUITESPARSE_MAIN_VERSION >= 7
  SuiteSparse_config_malloc_func_set(m);
  SuiteSparse_config_calloc_func_set(c);
  SuiteSparse_config_realloc_func_set(r);
  SuiteSparse_config_free_func_set(f);
#else
  SuiteSparse_config.malloc_func = m;
  SuiteSparse_config.calloc_func = c;
  SuiteSparse_config.realloc_func = r;
  SuiteSparse_config.free_func = f;
#endif
}

// The kit error of a CHOLMOD call that failed.
int FailureOfCholmod(int status)
{
  return status == CHOLMOD_OUT_OF_MEMORY || status == CHOLMOD_TOO_LARGE ? kKitNoMemory : kKitInvalidInput;
}

// Between the caller's layout and contiguous columns of n values.
void GatherColumns(const double* data, int n, int count, size_t rowStride, size_t columnStride,
                   double* columns, size_t lead)
{
  for (int i = 0; i < n; ++i) {
    const double* row = data + i * rowStride;
    for (int j = 0; j < count; ++j)
      columns[j * lead + i] = row[j * columnStride];
  }
}

void ScatterColumns(const double* columns, size_t lead, int n, int count, size_t rowStride,
                    size_t columnStride, double* data)
{
  for (int i = 0; i < n; ++i) {
    double* row = data + i * rowStride;
    for (int j = 0; j < count; ++j)
      row[j * columnStride] = columns[j * lead + i];
  }
}

int KitErrorOfMumps(int info)
{
  if (info == -13 || info == -19 || IsMumpsWorkspaceError(info))
    return kKitNoMemory;
  if (info == -10)
    return kKitZeroPivot;
  return info < 0 ? kKitInvalidInput : kKitOk;
}

} // namespace

int GetSparseKitError()
{
  return g_kitError;
}

void SetSparseKitError(int code)
{
  // The answer of the solve that follows names memory, whatever failed.
  if (code == kKitNoMemory)
    NoteAllocationFailure();
  g_kitError = code;
}

const char* SparseKitErrorText(int code)
{
  static const char* const texts[] = {"ok",
                                      "memory allocation",
                                      "file open",
                                      "invalid input",
                                      "zero 1x1 pivot encountered",
                                      "zero 2x2 pivot encountered",
                                      "attempted to delay at root",
                                      "empty stack",
                                      "full stack",
                                      "empty queue",
                                      "full queue"};
  if (code < 0 || code >= static_cast<int>(sizeof texts / sizeof texts[0]))
    return "";
  return texts[code];
}

// The memory still comes from malloc and goes back to the library's free,
// so another SuiteSparse caller running meanwhile gets no more than the
// advice.
CholmodAllocationScope::CholmodAllocationScope(bool recycle)
#if SUITESPARSE_MAIN_VERSION >= 7
    : m_malloc(SuiteSparse_config_malloc_func_get()), m_calloc(SuiteSparse_config_calloc_func_get()),
      m_realloc(SuiteSparse_config_realloc_func_get()), m_free(SuiteSparse_config_free_func_get()),
#else
    : m_malloc(SuiteSparse_config.malloc_func), m_calloc(SuiteSparse_config.calloc_func),
      m_realloc(SuiteSparse_config.realloc_func), m_free(SuiteSparse_config.free_func),
#endif
      m_recycle(recycle && !g_spare.recycling)
{
  g_spare.recycling = g_spare.recycling || m_recycle;
  SetCholmodAllocation(AdvisedMalloc, AdvisedCalloc, AdvisedRealloc, AdvisedFree);
}

CholmodAllocationScope::~CholmodAllocationScope()
{
  if (m_recycle) {
    g_spare.recycling = false;
    FreeSpareBlocks();
  }
  SetCholmodAllocation(m_malloc, m_calloc, m_realloc, m_free);
}

void StartCholmod(cholmod_common& common)
{
  cholmod_start(&common);
  common.print = 0;
  common.supernodal = CHOLMOD_SUPERNODAL;
  common.quick_return_if_not_posdef = 1;
  // AMD alone. CHOLMOD's default also tries METIS when AMD leaves much
  // fill, and on a large plate grid keeps it: its analysis then costs
  // several times what the smaller factor saves.
  common.nmethods = 1;
  common.method[0].ordering = CHOLMOD_AMD;
}

SolverThreadScope::SolverThreadScope()
{
  if (t_kitDepth++ == 0)
    g_kitTurn.lock();
  m_savedLevels = omp_get_max_active_levels();
  // The BLAS is looked up in the process, whichever one the system gave.
  static const bool blasHeld = [] {
    using SetThreads = void (*)(int);
    if (auto set = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "openblas_set_num_threads")))
      set(1);
    return true;
  }();
  (void)blasHeld;
  // No active level allowed: every parallel region runs on this thread.
  omp_set_max_active_levels(0);
}

SolverThreadScope::~SolverThreadScope()
{
  omp_set_max_active_levels(m_savedLevels);
  if (--t_kitDepth == 0)
    g_kitTurn.unlock();
}

struct SymmetricFactor::Cholesky {
  cholmod_common common;
  cholmod_factor* factor = nullptr;
  // Right-hand sides, solutions and solve workspace, kept between solves.
  cholmod_dense* sides = nullptr;
  cholmod_dense* solution = nullptr;
  cholmod_dense* work1 = nullptr;
  cholmod_dense* work2 = nullptr;

  Cholesky() { StartCholmod(common); }
  ~Cholesky()
  {
    cholmod_free_dense(&sides, &common);
    cholmod_free_dense(&solution, &common);
    cholmod_free_dense(&work1, &common);
    cholmod_free_dense(&work2, &common);
    cholmod_free_factor(&factor, &common);
    cholmod_finish(&common);
  }
  Cholesky(const Cholesky&) = delete;
  Cholesky& operator=(const Cholesky&) = delete;

  // Smallest ratio of a pivot (the square of a diagonal entry of L) to the
  // diagonal entry of A it came from.
  double SmallestPivotRatio(const int* starts, const double* values) const
  {
    const auto* perm = static_cast<const int*>(factor->Perm);
    const auto* x = static_cast<const double*>(factor->x);
    double smallest = HUGE_VAL;
    auto visit = [&](int k, double pivot) {
      const double diagonal = values[starts[perm[k]]];
      smallest = std::fmin(smallest, pivot / diagonal);
    };
    if (factor->is_super) {
      const auto* super = static_cast<const int*>(factor->super);
      const auto* pi = static_cast<const int*>(factor->pi);
      const auto* px = static_cast<const int*>(factor->px);
      for (size_t s = 0; s < factor->nsuper; ++s) {
        const int rows = pi[s + 1] - pi[s];
        for (int k = super[s]; k < super[s + 1]; ++k) {
          const int local = k - super[s];
          const double l = x[px[s] + local + static_cast<size_t>(local) * rows];
          visit(k, l * l);
        }
      }
    } else {
      const auto* p = static_cast<const int*>(factor->p);
      for (size_t k = 0; k < factor->n; ++k) {
        const double d = x[p[k]];
        visit(static_cast<int>(k), factor->is_ll ? d * d : d);
      }
    }
    return smallest;
  }
};

struct SymmetricFactor::Indefinite {
  DMUMPS_STRUC_C id;
  bool started = false;
  std::vector<double> sides;
  std::vector<int> rows;
  std::vector<int> columns;
  std::vector<double> values;

  Indefinite()
  {
    std::memset(&id, 0, sizeof id);
    id.job = -1;
    id.par = 1;
    id.sym = 2;
    id.comm_fortran = kMumpsCommWorld;
    dmumps_c(&id);
    started = id.infog[0] >= 0;
    // The arrays are 1-based in the documentation: ICNTL(k) is icntl[k-1].
    id.icntl[0] = 0; // no error messages
    id.icntl[1] = 0; // no diagnostics
    id.icntl[2] = 0; // no global information
    id.icntl[3] = 0;
    id.icntl[7] = 7;  // equilibrate rows and columns
    id.icntl[23] = 1; // detect null pivots, relative to the equilibrated matrix
    id.cntl[2] = SymmetricFactor::kPivotLoss;
  }
  ~Indefinite()
  {
    if (started) {
      id.job = -2;
      dmumps_c(&id);
    }
  }
  Indefinite(const Indefinite&) = delete;
  Indefinite& operator=(const Indefinite&) = delete;
};

SymmetricFactor::SymmetricFactor() = default;
SymmetricFactor::~SymmetricFactor() = default;

int SymmetricFactor::Factorize(int n, const int* starts, const int* rows, const double* values)
{
  m_method = kNone;
  if (n <= 0 || starts == nullptr || starts[0] != 0)
    return kKitInvalidInput;
  // The libraries trust their input: check the lower triangle here.
  bool definiteCandidate = true;
  for (int e = 0; e < n; ++e) {
    const int begin = starts[e];
    const int end = starts[e + 1];
    if (end < begin)
      return kKitInvalidInput;
    for (int p = begin; p < end; ++p) {
      const int row = rows[p];
      if (row < e || row >= n || (p > begin && row <= rows[p - 1]) || !std::isfinite(values[p]))
        return kKitInvalidInput;
    }
    // A missing, zero or negative diagonal rules Cholesky out at once.
    if (begin == end || rows[begin] != e || !(values[begin] > 0.0))
      definiteCandidate = false;
  }
  if (n != m_order)
    ForgetPattern();
  m_order = n;

  SolverThreadScope oneThread;
  if (!EnsureBlasWorkBuffer())
    return kKitNoMemory;
  if (definiteCandidate) {
    const int result = FactorizeCholesky(n, starts, rows, values);
    if (result != kNotPositiveDefinite)
      return result;
    // Stopped half-way: not a matrix for LDLᵀ.
    if (CholmodStopAsked())
      return kKitInvalidInput;
  }
  return FactorizeIndefinite(n, starts, rows, values);
}

int SymmetricFactor::FactorizeCholesky(int n, const int* starts, const int* rows, const double* values)
{
  try {
    if (!m_cholesky)
      m_cholesky = std::make_unique<Cholesky>();
  } catch (const std::bad_alloc&) {
    return kKitNoMemory;
  }
  Cholesky& c = *m_cholesky;
  const CholmodAllocationScope advised;
  cholmod_sparse a;
  std::memset(&a, 0, sizeof a);
  a.nrow = a.ncol = static_cast<size_t>(n);
  a.nzmax = static_cast<size_t>(starts[n]);
  a.p = const_cast<int*>(starts);
  a.i = const_cast<int*>(rows);
  a.x = const_cast<double*>(values);
  a.stype = -1;
  a.itype = CHOLMOD_INT;
  a.xtype = CHOLMOD_REAL;
  a.dtype = CHOLMOD_DOUBLE;
  a.sorted = 1;
  a.packed = 1;

  if (c.factor == nullptr) {
    c.factor = cholmod_analyze(&a, &c.common);
    if (c.factor == nullptr)
      return FailureOfCholmod(c.common.status);
  }
  if (CholmodStopAsked())
    return kNotPositiveDefinite;
  cholmod_factorize(&a, c.factor, &c.common);
  const int status = c.common.status;
  if (status == CHOLMOD_NOT_POSDEF)
    return kNotPositiveDefinite;
  if (status < 0)
    return FailureOfCholmod(status);
  if (!(c.SmallestPivotRatio(starts, values) > kPivotLoss)) {
    ReleaseFactors();
    return kKitZeroPivot;
  }
  m_method = kCholesky;
  return kKitOk;
}

int SymmetricFactor::FactorizeIndefinite(int n, const int* starts, const int* rows, const double* values)
{
  // Each LDLᵀ factorisation analyses afresh: MUMPS chooses its 2×2 pivots
  // from the values as well as the pattern.
  m_indefinite.reset();
  try {
    m_indefinite = std::make_unique<Indefinite>();
    Indefinite& d = *m_indefinite;
    if (!d.started)
      return kKitNoMemory;
    const size_t count = static_cast<size_t>(starts[n]);
    d.rows.resize(count);
    d.columns.resize(count);
    d.values.assign(values, values + count);
    for (int e = 0; e < n; ++e)
      for (int p = starts[e]; p < starts[e + 1]; ++p) {
        d.rows[p] = rows[p] + 1;
        d.columns[p] = e + 1;
      }
  } catch (const std::bad_alloc&) {
    m_indefinite.reset();
    return kKitNoMemory;
  }
  Indefinite& d = *m_indefinite;
  d.id.n = n;
  d.id.nnz = static_cast<MUMPS_INT8>(d.values.size());
  d.id.irn = d.rows.data();
  d.id.jcn = d.columns.data();
  d.id.a = d.values.data();
  d.id.job = 4; // analysis and factorisation
  dmumps_c(&d.id);
  // A workspace that the analysis estimated too small is enlarged twice.
  for (int retry = 0; retry < 3 && IsMumpsWorkspaceError(d.id.infog[0]); ++retry) {
    d.id.icntl[13] = 2 * (d.id.icntl[13] > 0 ? d.id.icntl[13] : 20);
    d.id.job = 2;
    dmumps_c(&d.id);
  }
  const int info = d.id.infog[0];
  int result = KitErrorOfMumps(info);
  if (result == kKitOk && d.id.infog[27] > 0)
    result = kKitZeroPivot; // null pivots: the matrix is singular
  if (result != kKitOk) {
    m_indefinite.reset();
    return result;
  }
  m_method = kLDLT;
  return kKitOk;
}

int SymmetricFactor::Solve(double* data, int count, size_t rowStride, size_t columnStride)
{
  if (m_method == kNone)
    return kKitInvalidInput;
  if (count <= 0)
    return kKitOk;
  SolverThreadScope oneThread;
  if (!EnsureBlasWorkBuffer())
    return kKitNoMemory;
  const int n = m_order;
  if (m_method == kCholesky) {
    Cholesky& c = *m_cholesky;
    // Fewer sides than the last solve had are solved in its memory.
    const CholmodAllocationScope advised(true);
    if (c.sides == nullptr || c.sides->ncol != static_cast<size_t>(count)) {
      cholmod_free_dense(&c.sides, &c.common);
      c.sides = cholmod_allocate_dense(n, count, n, CHOLMOD_REAL, &c.common);
      if (c.sides == nullptr)
        return FailureOfCholmod(c.common.status);
    }
    GatherColumns(data, n, count, rowStride, columnStride, static_cast<double*>(c.sides->x), c.sides->d);
    // The solution and the supernodal solve's two workspaces, in the shapes
    // the solve asks for (it then takes them as they are). Left to the
    // solve, a workspace refused is not seen when the next is granted,
    // and the solve goes on without it.
    if (c.factor->is_super &&
        (cholmod_ensure_dense(&c.solution, n, count, n, CHOLMOD_REAL, &c.common) == nullptr ||
         cholmod_ensure_dense(&c.work1, n, count, n, CHOLMOD_REAL, &c.common) == nullptr ||
         cholmod_ensure_dense(&c.work2, count, c.factor->maxesize, count, CHOLMOD_REAL, &c.common) ==
             nullptr))
      return kKitNoMemory;
    if (!cholmod_solve2(CHOLMOD_A, c.factor, c.sides, nullptr, &c.solution, nullptr, &c.work1, &c.work2,
                        &c.common))
      return FailureOfCholmod(c.common.status);
    ScatterColumns(static_cast<const double*>(c.solution->x), c.solution->d, n, count, rowStride,
                   columnStride, data);
    return kKitOk;
  }
  Indefinite& d = *m_indefinite;
  try {
    d.sides.resize(static_cast<size_t>(n) * count);
  } catch (const std::bad_alloc&) {
    return kKitNoMemory;
  }
  GatherColumns(data, n, count, rowStride, columnStride, d.sides.data(), n);
  d.id.rhs = d.sides.data();
  d.id.nrhs = count;
  d.id.lrhs = n;
  d.id.icntl[19] = 0; // dense right-hand sides
  d.id.icntl[20] = 0; // solutions in place of them
  d.id.job = 3;
  dmumps_c(&d.id);
  const int result = KitErrorOfMumps(d.id.infog[0]);
  if (result == kKitOk)
    ScatterColumns(d.sides.data(), n, n, count, rowStride, columnStride, data);
  return result;
}

void SymmetricFactor::ReleaseSolveCopies()
{
  if (m_cholesky) {
    SolverThreadScope oneThread;
    Cholesky& c = *m_cholesky;
    cholmod_free_dense(&c.sides, &c.common);
    cholmod_free_dense(&c.solution, &c.common);
    cholmod_free_dense(&c.work1, &c.common);
    cholmod_free_dense(&c.work2, &c.common);
  }
  if (m_indefinite)
    std::vector<double>().swap(m_indefinite->sides);
}

int SymmetricFactor::NegativePivotCount() const
{
  switch (m_method) {
  case kCholesky:
    return 0;
  case kLDLT:
    return m_indefinite->id.infog[11]; // INFOG(12)
  default:
    return -1;
  }
}

void SymmetricFactor::ReleaseFactors()
{
  // The Cholesky factor keeps its storage: the next factorisation of the
  // same pattern (a time step) writes over it instead of allocating anew.
  m_method = kNone;
  m_indefinite.reset();
}

void SymmetricFactor::ForgetPattern()
{
  m_method = kNone;
  m_indefinite.reset();
  m_cholesky.reset();
  m_order = 0;
}

} // namespace Tarq
