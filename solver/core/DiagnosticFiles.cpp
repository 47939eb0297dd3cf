/*
 * Turns a plain file name into a path in the diagnostic folder and opens the dump there. The
 * environment is read anew for each path, and an empty path means that nothing is to be written.
 * TDiagnosticFile keeps the path beside the stream, since closing the file needs it.
 */
#include "solver/core/DiagnosticFiles.h"

#include <sys/stat.h>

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
  return OpenWrittenFile(out, path);
}

bool TDiagnosticFile::Open(const char* fileName)
{
  // The file open before is closed while m_path still names it; only then is the path cleared.
  Finish();
  m_path.clear();
  if (!OpenDiagnosticFile(fileName, *this))
    return false;
  GetDiagnosticPath(fileName, m_path);
  return true;
}

bool TDiagnosticFile::OpenInspection(const std::string& folder, const char* subfolder,
                                     const std::string& name)
{
  Finish();
  m_path.clear();
  if (folder.empty())
    return false;
  const std::string inside = (folder.back() == '/' ? folder : folder + '/') + subfolder;
  struct stat status {};
  // lstat does not follow a link, so a dangling link in the subfolder's place goes on to the open,
  // which fails there. errno is read before stat can change it.
  if (lstat(inside.c_str(), &status) != 0 && errno == ENOENT && stat(folder.c_str(), &status) == 0 &&
      S_ISDIR(status.st_mode))
    return false;
  if (!OpenWrittenFile(*this, inside + '/' + name))
    return false;
  m_path = inside + '/' + name;
  return true;
}

bool TDiagnosticFile::Finish()
{
  return !is_open() || CloseWrittenFile(*this, m_path);
}

} // namespace Tarq
