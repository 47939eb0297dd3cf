// Which file an archive is read from or written to, for the few records
// that refer to files beside their own. The code that opens the file names
// it for as long as the archive is in use.
#pragma once

#include <string>

class CArchive;

namespace Platform {

class ArchiveFileScope {
public:
  ArchiveFileScope(const CArchive& ar, std::string path);
  ~ArchiveFileScope();
  ArchiveFileScope(const ArchiveFileScope&) = delete;
  ArchiveFileScope& operator=(const ArchiveFileScope&) = delete;

private:
  const CArchive* m_archive;
};

// The file named for the archive; empty for an archive in memory.
std::string GetArchiveFilePath(const CArchive& ar);

} // namespace Platform
