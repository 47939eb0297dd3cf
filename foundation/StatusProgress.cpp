/*
 * Passes progress calls on to the platform's single status bar and keeps a program-wide count of
 * Begin calls against End calls.
 */
#include "foundation/StatusProgress.h"

#include "platform/core/BusySink.h"

namespace {
int g_nesting = 0;
}

void BeginStatusProgress(int total)
{
  ++g_nesting;
  Platform::SetStatusProgress(total, true);
}

void StepStatusProgress(int position)
{
  Platform::SetStatusBarProgress(position, true);
}

void EndStatusProgress()
{
  if (g_nesting >= 0)
    --g_nesting;
  Platform::SetStatusProgress(-1, true);
}

int GetStatusProgressNesting()
{
  return g_nesting;
}
