// The folder of the slab analysis's scratch files (solver result file,
// program-side model name): one private folder per process, readable only
// by its user, so that other users can neither read the results nor plant
// files under the fixed names the analysis uses.
#pragma once

#include <string>

// The folder with a trailing '/', created (mode 0700) on first use; empty
// when it cannot be created.
const std::string& GetSlabTempFolder();
// Removes the folder and everything in it (at exit; also done when the
// process ends normally). A later GetSlabTempFolder makes a new one.
void ReleaseSlabTempFolder();
