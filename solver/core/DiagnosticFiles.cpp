#include "solver/core/DiagnosticFiles.h"

#include <cstdlib>
#include <fstream>
#include <utility>

namespace Tarq {

std::string DiagnosticFolder()
{
  const char* folder = std::getenv(kDiagnosticDirVariable);
  return folder != nullptr ? std::string(folder) : std::string();
}

std::string DiagnosticFilePath(const std::string& name)
{
  std::string folder = DiagnosticFolder();
  if (folder.empty() || name.empty() || name == "." || name == ".." ||
      name.find('/') != std::string::npos)
    return {};
  if (folder.back() != '/')
    folder += '/';
  return folder + name;
}

bool GetDiagnosticPath(const char* fileName, std::string& path)
{
  if (fileName == nullptr)
    return false;
  std::string full = DiagnosticFilePath(fileName);
  if (full.empty())
    return false;
  path = std::move(full);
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
