#include "solver/core/DiagnosticFiles.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <utility>

#include "solver/core/OutputFiles.h"

namespace Tarq {

std::string DiagnosticFolder()
{
  const char* folder = std::getenv(kDiagnosticDirVariable);
  return folder != nullptr ? std::string(folder) : std::string();
}

std::string DiagnosticFilePath(const std::string& name)
{
  std::string folder = DiagnosticFolder();
  if (folder.empty() || name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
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
  errno = 0;
  out.open(path);
  if (!out.is_open()) {
    ReportFailedWrite(path, errno);
    return false;
  }
  return true;
}

bool TDiagnosticFile::Open(const char* fileName)
{
  Finish();
  m_path.clear();
  if (!OpenDiagnosticFile(fileName, *this))
    return false;
  GetDiagnosticPath(fileName, m_path);
  return true;
}

bool TDiagnosticFile::Finish()
{
  if (!is_open())
    return true;
  // A write refused earlier left the stream failed with the system's
  // number; the last buffered bytes are refused at the flush or the close.
  int error = fail() ? errno : 0;
  const bool written = !fail() && !flush().fail();
  if (!written && error == 0)
    error = errno;
  close();
  if (written && fail())
    error = errno;
  if (written && !fail())
    return true;
  ReportFailedWrite(m_path, error);
  return false;
}

} // namespace Tarq
