// The stop function asked while a mesh is built, at least every
// kMeshStopInterval however long a stage takes: every stage calls these for
// each few points, edges or faces it handles; they read the clock and ask
// the stop function once the interval has passed since it was last asked.
#pragma once

#include <chrono>

namespace Tarq {

constexpr std::chrono::milliseconds kMeshStopInterval{20};
// The refinements ask every so many points as well, so that how often they
// ask does not hang on the machine's speed.
constexpr int kMeshStopSteps = 256;

// The interval starts again, at the start of a build.
void StartMeshStops();
// True when the stop function, asked now that the interval has passed (or
// at once when `due`), answered true.
bool MeshStopAsked(bool due = false);
// Throws kMeshErrorStopped when MeshStopAsked(): for the stages whose
// callers turn that into 1007 and leave no mesh.
void PollMeshStop();

} // namespace Tarq
