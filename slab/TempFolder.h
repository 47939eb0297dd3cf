// The folder of the slab analysis's scratch files (solver result files,
// program-side model name): one private folder per process, readable only
// by its user, so that other users can neither read the results nor plant
// files under the fixed names the analysis uses.
#pragma once

#include <string>

// The folder with a trailing '/', created (mode 0700) on first use in the
// user's temporary folder as "slab-<process id>-XXXXXX", and held (a lock
// on the folder) until it is released or the process ends; empty when it
// cannot be created, with the folder and the system's cause in *why.
const std::string& GetSlabTempFolder(std::string* why = nullptr);
// Removes the folder and everything in it (at exit; also done when the
// process ends normally). A later GetSlabTempFolder makes a new one.
void ReleaseSlabTempFolder();

// Removes the analysis folders that processes which ended without cleaning
// up left in the user's temporary folder (a killed solve leaves gigabytes
// of results): those whose process is gone and whose lock nobody holds.
// Answers how many were removed. For the start of the program.
int RemoveStaleSlabTempFolders();
// The process id in a folder name "slab-<process id>-XXXXXX"; 0 for a name
// that is not one of ours.
int SlabTempFolderOwner(const std::string& name);
