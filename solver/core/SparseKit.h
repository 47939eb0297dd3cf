// The sparse direct-solver layer under the system matrices: the kit's
// process-wide error code, the single-thread guard of the solver libraries
// and the factorisation of sparse symmetric matrices.
#pragma once

#include <cstddef>
#include <memory>

struct cholmod_common_struct;

namespace Tarq {

// Error codes of the sparse kit, with the texts of SparseKitErrorText.
enum SparseKitError {
  kKitOk = 0,
  kKitNoMemory = 1,
  kKitFileOpen = 2,
  kKitInvalidInput = 3,
  kKitZeroPivot = 4,
  kKitZero2x2Pivot = 5,
  kKitDelayAtRoot = 6,
  kKitEmptyStack = 7,
  kKitFullStack = 8,
  kKitEmptyQueue = 9,
  kKitFullQueue = 10,
};

// The last error the kit raised; process-wide, like the analyses that use it.
int GetSparseKitError();
void SetSparseKitError(int code);
// "ok", "memory allocation", ...; "" for a code outside the table.
const char* SparseKitErrorText(int code);

// Holds the solver libraries to the calling thread while it lives: OpenMP
// regions run with one thread and a threaded OpenBLAS is set to one thread,
// so that every run gives the same numbers. It is also the libraries' one
// turn in the process: the serial OpenBLAS hands out its work buffers from
// a table it does not lock, so two threads inside it at once may share a
// buffer and spoil each other's products. A second thread waits here until
// the first has left; scopes nested on one thread take no second turn.
class SolverThreadScope {
public:
  SolverThreadScope();
  ~SolverThreadScope();
  SolverThreadScope(const SolverThreadScope&) = delete;
  SolverThreadScope& operator=(const SolverThreadScope&) = delete;

private:
  int m_savedLevels = 0;
};

// CHOLMOD's memory from the solver's allocation functions for the life of
// the scope: from malloc and its kin, with huge-page advice on the large
// blocks (AdviseLargeArray), as fresh factors faulted in 4 KB at a time
// cost a large share of a factorisation. With `recycle`, the large blocks
// CHOLMOD frees in the scope are kept for the blocks it asks for next, up
// to the end of the scope: a solve of fewer sides than the last one then
// works in the memory the last one faulted in, where it would otherwise
// free it and fault in new. Take it inside the libraries' turn
// (SolverThreadScope): the functions are process-wide.
class CholmodAllocationScope {
public:
  explicit CholmodAllocationScope(bool recycle = false);
  ~CholmodAllocationScope();
  CholmodAllocationScope(const CholmodAllocationScope&) = delete;
  CholmodAllocationScope& operator=(const CholmodAllocationScope&) = delete;

private:
  void* (*m_malloc)(size_t);
  void* (*m_calloc)(size_t, size_t);
  void* (*m_realloc)(void*, size_t);
  void (*m_free)(void*);
  bool m_recycle;
};

// Starts CHOLMOD's common block with the settings of the factorisation:
// supernodal, AMD alone, silent, back at once from a matrix that is not
// positive definite. cholmod_finish ends it.
void StartCholmod(cholmod_common_struct& common);

// Direct solution of a sparse symmetric system given by its lower triangle
// in compressed columns (rows ascending in every column, at or below the
// diagonal). A positive-definite matrix is factorised by a supernodal
// Cholesky (CHOLMOD); any other -- multiplier rows with their zero
// diagonal, or a matrix that Cholesky finds not positive definite -- by a
// symmetric-indefinite LDLᵀ with 1×1 and 2×2 pivots (sequential MUMPS).
// Either way a pivot that has lost nearly all its significant digits to
// cancellation marks the matrix singular. The analysis of the pattern is
// kept for the next factorisation until ForgetPattern.
class SymmetricFactor {
public:
  enum Method { kNone, kCholesky, kLDLT };

  SymmetricFactor();
  ~SymmetricFactor();
  SymmetricFactor(const SymmetricFactor&) = delete;
  SymmetricFactor& operator=(const SymmetricFactor&) = delete;

  // Answers kKitOk, kKitNoMemory, kKitInvalidInput or kKitZeroPivot
  // (singular). The pattern must be the one of the previous factorisation
  // unless ForgetPattern was called in between.
  int Factorize(int n, const int* starts, const int* rows, const double* values);
  // Solves for `count` right-hand sides in the caller's layout -- value i
  // of side j at data[i * rowStride + j * columnStride] -- and writes the
  // solutions in their place. Answers a kit error code.
  int Solve(double* data, int count, size_t rowStride, size_t columnStride);
  // Frees the copies of the sides that solves keep for the next solve.
  void ReleaseSolveCopies();
  // Ends the use of the factors; the analysis of the pattern and the
  // storage of the Cholesky factor stay for the next factorisation.
  void ReleaseFactors();
  // Frees everything.
  void ForgetPattern();
  // The method of the current factors; kNone without factors.
  Method GetMethod() const { return m_method; }
  // The negative eigenvalues of the factorised matrix, which congruence
  // keeps in the pivots: none for a Cholesky factor, the negative pivots
  // (2×2 blocks counted by their eigenvalues) of LDLᵀ; -1 without factors.
  int NegativePivotCount() const;

  // Smallest ratio of a pivot to the diagonal it came from that counts as
  // a pivot of a regular matrix (ten of sixteen digits lost). Rounding
  // leaves the vanishing pivots of a singular plate grid of 121,000
  // equations near 2e-12; a regular grid on soil a million times softer
  // than a real one still gives 1.5e-9. LDLᵀ applies the ratio to the rows
  // of the equilibrated matrix.
  static constexpr double kPivotLoss = 1e-10;

private:
  struct Cholesky;
  struct Indefinite;

  int FactorizeCholesky(int n, const int* starts, const int* rows, const double* values);
  int FactorizeIndefinite(int n, const int* starts, const int* rows, const double* values);

  std::unique_ptr<Cholesky> m_cholesky;
  std::unique_ptr<Indefinite> m_indefinite;
  Method m_method = kNone;
  int m_order = 0;
};

} // namespace Tarq
