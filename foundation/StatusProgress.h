// Progress of long operations on the main window's status bar. Begin/End
// pairs are counted program-wide; the bar itself is one, so an inner End
// removes it even while an outer operation runs.
#pragma once

void BeginStatusProgress(int total);
void StepStatusProgress(int position);
void EndStatusProgress();

// The nesting count: 0 at start; End never takes it below -1.
int GetStatusProgressNesting();
