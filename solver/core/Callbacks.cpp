#include "solver/core/Callbacks.h"

namespace Tarq {

namespace {
OutputFunction g_output = nullptr;
StopFunction g_stop = nullptr;
ProgressFunction g_progress = nullptr;
} // namespace

void SetOutputFunction(OutputFunction function)
{
  g_output = function;
}

OutputFunction GetOutputFunction()
{
  return g_output;
}

void SetStopFunction(StopFunction function)
{
  g_stop = function;
}

void SetProgressFunction(ProgressFunction function)
{
  g_progress = function;
}

ProgressFunction GetProgressFunction()
{
  return g_progress;
}

bool ShouldStop()
{
  return g_stop != nullptr && g_stop();
}

} // namespace Tarq
