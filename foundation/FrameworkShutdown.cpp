/*
 * Keeps one clean-up function per stage and runs those that are set, in stage order, between
 * freeing the unit tables and the class managers.
 */
#include "foundation/FrameworkShutdown.h"

#include "foundation/ClassManager.h"
#include "foundation/Units.h"

namespace {
void (*g_cleanup[fcCleanupStages])() = {};

void RunStage(int stage)
{
  if (void (*cleanup)() = g_cleanup[stage]) {
    // Cleared before the call, so a nested shutdown cannot run it twice.
    g_cleanup[stage] = nullptr;
    cleanup();
  }
}
} // namespace

void SetFrameworkCleanup(int stage, void (*cleanup)())
{
  if (stage >= 0 && stage < fcCleanupStages)
    g_cleanup[stage] = cleanup;
}

void ShutdownFramework()
{
  FreeUnitTables();
  for (int stage = fcDrawingTables; stage < fcCleanupStages; ++stage)
    RunStage(stage);
  FreeClassManagers();
}
