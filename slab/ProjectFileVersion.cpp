#include "slab/ProjectFileVersion.h"

namespace {
int s_fileVersion = kProjectFileVersion;
}

int GetProjectFileVersion() { return s_fileVersion; }

void SetProjectFileVersion(int version) { s_fileVersion = version; }
