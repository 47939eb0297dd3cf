#include "slab/ProjectFileVersion.h"

namespace {
int s_fileVersion = kProjectFileVersion;
const char* s_filePart = "";
} // namespace

int GetProjectFileVersion() { return s_fileVersion; }

void SetProjectFileVersion(int version) { s_fileVersion = version; }

const char* GetProjectFilePart() { return s_filePart; }

void SetProjectFilePart(const char* part) { s_filePart = part; }
