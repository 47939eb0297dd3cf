#include "solver/core/Callbacks.h"

#include <atomic>

namespace Tarq {

namespace {
// A host may register or clear them from another thread while a solve asks
// them.
std::atomic<OutputFunction> g_output{nullptr};
std::atomic<StopFunction> g_stop{nullptr};
std::atomic<ProgressFunction> g_progress{nullptr};
std::atomic<SolveProgressFunction> g_solveProgress{nullptr};
// How deep this thread is in the caller's own functions.
thread_local int t_inCaller = 0;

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
  const SolveProgressFunction tell = g_solveProgress.load();
  if (tell == nullptr)
    return;
  InCaller inCaller;
  tell(done, total);
}

bool ShouldStop()
{
  const StopFunction stop = g_stop.load();
  if (stop == nullptr)
    return false;
  InCaller inCaller;
  return stop();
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

} // namespace Tarq
