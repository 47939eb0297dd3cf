#include "solver/core/DiagnosticFiles.h"

#include <cstdlib>

namespace Tarq {

std::string DiagnosticFolder()
{
  const char* folder = std::getenv(kDiagnosticFolderVariable);
  return folder != nullptr ? std::string(folder) : std::string();
}

std::string DiagnosticFilePath(const std::string& name)
{
  std::string folder = DiagnosticFolder();
  if (folder.empty() || name.empty())
    return {};
  if (folder.back() != '/')
    folder += '/';
  return folder + name;
}

} // namespace Tarq
