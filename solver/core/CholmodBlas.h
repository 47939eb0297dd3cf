// CHOLMOD's calls into the BLAS and LAPACK, passed through the solver on
// their way: a factorisation or a solve that its caller stops ends at the
// next of them, with everything CHOLMOD holds freed, instead of running on
// to its end; and the BLAS finds its work buffer made before the factors
// take the memory.
#pragma once

#include <atomic>

namespace Tarq {

// While it lives, the BLAS and LAPACK calls CHOLMOD makes on this thread
// do nothing once `stop` is set: a factorisation then ends at its next
// diagonal block as if the matrix were not positive definite (CHOLMOD
// frees its work and returns), a solve runs to its end without arithmetic.
// Whatever they leave is to be dropped.
class CholmodStopScope {
public:
  explicit CholmodStopScope(const std::atomic<bool>& stop);
  ~CholmodStopScope();
  CholmodStopScope(const CholmodStopScope&) = delete;
  CholmodStopScope& operator=(const CholmodStopScope&) = delete;

private:
  const std::atomic<bool>* m_outer;
};

// Whether the stop of this thread's CholmodStopScope is set.
bool CholmodStopAsked();

// Whether CHOLMOD's calls pass through the solver in this process: a stop
// then ends a factorisation early; without, it ends at the factorisation's
// end.
bool CholmodCallsRouted();

// Makes sure the BLAS holds its work buffer before arithmetic that needs it:
// OpenBLAS maps 128 MiB of address space at its first blocked operation
// (a threaded one, for each of its threads as it starts) and keeps it for
// the process, but when the address space refuses it, tries again without
// end. Done when the library is loaded, and asked again before a
// factorisation takes its memory, so that the buffer is there once it is
// full; false (no memory) when the room is not there. Call it inside the
// libraries' turn (SolverThreadScope), or while no other thread can be in
// them.
bool EnsureBlasWorkBuffer();

} // namespace Tarq
