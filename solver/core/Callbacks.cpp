/*
 * Keeps the registered functions in process-wide atomics and wraps calls into the caller's code in
 * a depth count held per thread. InCallerFunction and InResultBlockFunction read that depth, which
 * is how a call back into the library is recognised. A stop answer is remembered per thread, and
 * only while a SolveStopScope lives there.
 */
#include "solver/core/Callbacks.h"

#include <atomic>

#include "solver/core/Failures.h"

namespace Tarq {

namespace {
// A host may register or clear them from another thread while a solve asks
// them.
std::atomic<OutputFunction> g_output{nullptr};
std::atomic<StopFunction> g_stop{nullptr};
std::atomic<ProgressFunction> g_progress{nullptr};
std::atomic<SolveProgressFunction> g_solveProgress{nullptr};
// How deep this thread is in the caller's own functions, and the depth of
// the block function it runs (0: none).
thread_local int t_inCaller = 0;
thread_local int t_blockDepth = 0;
// Within a SolveStopScope: whether a stop was answered.
thread_local bool t_keepsStop = false;
thread_local bool t_stopAsked = false;

class InCaller {
public:
  InCaller() { ++t_inCaller; }
  ~InCaller() { --t_inCaller; }
  InCaller(const InCaller&) = delete;
  InCaller& operator=(const InCaller&) = delete;
};
} // namespace

void SetOutputFunction(OutputFunction function)
{
  g_output.store(function);
}

OutputFunction GetOutputFunction()
{
  return g_output.load();
}

void SetStopFunction(StopFunction function)
{
  g_stop.store(function);
}

void SetProgressFunction(ProgressFunction function)
{
  g_progress.store(function);
}

ProgressFunction GetProgressFunction()
{
  return g_progress.load();
}

void SetSolveProgressFunction(SolveProgressFunction function)
{
  g_solveProgress.store(function);
}

void TellSolveProgress(int done, int total)
{
  // Loaded once, so that a host clearing it between the test and the call cannot leave a null
  // pointer to call.
  const SolveProgressFunction tell = g_solveProgress.load();
  if (tell == nullptr)
    return;
  InCaller inCaller;
  tell(done, total);
}

bool ShouldStop()
{
  if (t_stopAsked)
    return true;
  const StopFunction stop = g_stop.load();
  if (stop == nullptr)
    return false;
  InCaller inCaller;
  const bool stopped = stop();
  if (stopped)
    NoteStopAnswered();
  // Outside a SolveStopScope this stays false, and the next call asks the function anew.
  t_stopAsked = stopped && t_keepsStop;
  return stopped;
}

void KeepCallerAlive()
{
  if (t_keepsStop)
    ShouldStop();
}

// Saves the outer scope's state and starts unasked; the destructor puts that state back, so scopes
// on one thread must end in reverse order.
SolveStopScope::SolveStopScope() : m_outer(t_keepsStop), m_outerAsked(t_stopAsked)
{
  t_keepsStop = true;
  t_stopAsked = false;
}

SolveStopScope::~SolveStopScope()
{
  t_keepsStop = m_outer;
  t_stopAsked = m_outerAsked;
}

void CallOutputFunction(OutputFunction function, const char* text)
{
  InCaller inCaller;
  function(text);
}

bool InCallerFunction()
{
  return t_inCaller > 0;
}

int CallResultBlockFunction(ResultBlockFunction function, int firstCase, int caseCount)
{
  InCaller inCaller;
  const int outer = t_blockDepth;
  // Taken after InCaller has counted this call: from depth 0 both become 1. If an output function
  // then runs inside the block function, t_inCaller is 2 and InResultBlockFunction answers false
  // until it returns.
  t_blockDepth = t_inCaller;
  struct Restore {
    int depth;
    ~Restore() { t_blockDepth = depth; }
  } restore{outer};
  return function(firstCase, caseCount);
}

int CallPlateCaseFunction(PlateCaseFunction function, void* context, int kase, const double* nodeValues,
                          const double* nodeMoments, const double* plateMeans)
{
  InCaller inCaller;
  return function(kase, nodeValues, nodeMoments, plateMeans, context);
}

bool InResultBlockFunction()
{
  return t_blockDepth > 0 && t_blockDepth == t_inCaller;
}

} // namespace Tarq
