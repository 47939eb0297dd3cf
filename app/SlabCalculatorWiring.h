// Gives the slab calculator dialog its windows, report and analysis: the
// plan, section and result windows, the rich-edit report with its window,
// the slab report dictionary, and Solve & Verify over the model with the
// result window and the pier check attached.
#pragma once

void InstallSlabCalculator();
