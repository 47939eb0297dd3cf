#include "solver/elements/AllocationFailure.h"

namespace Tarq {

namespace {
// Per thread: a solve's worker tells its own failures through its outcome.
thread_local bool t_allocationFailed = false;
} // namespace

void NoteAllocationFailure()
{
  t_allocationFailed = true;
}

bool AllocationFailed()
{
  return t_allocationFailed;
}

void ForgetAllocationFailure()
{
  t_allocationFailed = false;
}

} // namespace Tarq
