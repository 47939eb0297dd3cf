/*
 * Keeps a table from archive address to file path, which ArchiveFileScope fills for its lifetime
 * and GetArchiveFilePath searches.
 */
#include "platform/core/ArchiveFile.h"

#include <map>

namespace Platform {
namespace {

std::map<const CArchive*, std::string>& Paths()
{
  // Built on first use, so it is ready even for a scope in a static initialiser.
  static std::map<const CArchive*, std::string> paths;
  return paths;
}

} // namespace

ArchiveFileScope::ArchiveFileScope(const CArchive& ar, std::string path) : m_archive(&ar)
{
  Paths()[m_archive] = std::move(path);
}

ArchiveFileScope::~ArchiveFileScope()
{
  Paths().erase(m_archive);
}

std::string GetArchiveFilePath(const CArchive& ar)
{
  const auto found = Paths().find(&ar);
  return found != Paths().end() ? found->second : std::string();
}

} // namespace Platform
