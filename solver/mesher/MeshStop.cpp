#include "solver/mesher/MeshStop.h"

#include "solver/core/Callbacks.h"
#include "solver/mesher/PlaneTriangulation.h"

namespace Tarq {

namespace {
// Builds run on their caller's thread.
thread_local std::chrono::steady_clock::time_point t_lastAsked = std::chrono::steady_clock::now();
} // namespace

void StartMeshStops()
{
  t_lastAsked = std::chrono::steady_clock::now();
}

bool MeshStopAsked(bool due)
{
  const auto now = std::chrono::steady_clock::now();
  if (!due && now - t_lastAsked < kMeshStopInterval)
    return false;
  const bool stop = ShouldStop();
  // From the answer on: a slow stop function does not eat the interval.
  t_lastAsked = std::chrono::steady_clock::now();
  return stop;
}

void PollMeshStop()
{
  if (MeshStopAsked())
    throw kMeshErrorStopped;
}

} // namespace Tarq
