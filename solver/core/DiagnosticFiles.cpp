#include "solver/core/DiagnosticFiles.h"

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace Tarq {

bool GetDiagnosticPath(const char* fileName, std::string& path)
{
  const char* folder = std::getenv(kDiagnosticDirVariable);
  if (folder == nullptr || *folder == '\0' || fileName == nullptr || *fileName == '\0')
    return false;
  if (std::strchr(fileName, '/') != nullptr || std::strcmp(fileName, ".") == 0 ||
      std::strcmp(fileName, "..") == 0)
    return false;
  path = folder;
  if (path.back() != '/')
    path += '/';
  path += fileName;
  return true;
}

bool OpenDiagnosticFile(const char* fileName, std::ofstream& out)
{
  std::string path;
  if (!GetDiagnosticPath(fileName, path))
    return false;
  out.open(path);
  return out.is_open();
}

} // namespace Tarq
