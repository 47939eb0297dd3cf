// Catalogue database files (*.cdb): user elements of one class and one
// catalogue kept outside any project, to be saved from one catalogue and
// picked in another. Files are recognised by their header, not their name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "materials/Catalogue.h"

// "CatDataBase-0200" and its terminating zero.
constexpr char kCatalogueDatabaseSignature[] = "CatDataBase-0200";
constexpr std::size_t kCatalogueDatabaseSignatureSize = sizeof kCatalogueDatabaseSignature;

// Largest database file read: a file holds a user's own elements of one
// catalogue, a few hundred bytes each, so real files stay far below this.
constexpr std::uint64_t kMaxCatalogueDatabaseFileSize = 64ull << 20;

// The folders searched for database files: the installed "Data" folder of
// the program (read-only once installed), then the user's own
// ($XDG_DATA_HOME, else ~/.local/share, "Mirandel/Data"), where new and
// rewritten files go.
std::string GetProgramDatabaseFolder();
std::string GetUserDatabaseFolder();

class TCatalogueDatabase {
public:
  // `element`: the element to save, or one of the class to load; the
  // database catalogue is an empty clone of `catalogue`. Neither is owned.
  TCatalogueDatabase(const TCatElement& element, const CElementCatalogue& catalogue,
                     std::string groupName);

  // The folders to search, in order, and the folder for new files; tests
  // point them elsewhere.
  std::vector<std::string> m_searchFolders;
  std::string m_writeFolder;

  // Writes (or reads) a whole file. Reading answers 1 when the signature
  // does not match (nothing else read), else 0; the elements read replace
  // those of the database catalogue only when the whole file was read.
  // Damaged files raise CArchiveException.
  int SerializeDatabase(CArchive& ar);

  // Finds the first file of the folders whose header names the element's
  // class and the catalogue's id and reads its elements: 1 when one was
  // found and read. Only the header of each file is read to choose it. A
  // file that cannot be read (or is over the size limit) is reported and
  // skipped, never deleted.
  int LoadElements();
  // A new file without elements in the write folder: 1 on success.
  int CreateDatabaseFile();
  // Stores the element under `name` and rewrites the file: 1 on success.
  // An existing name is replaced after the user agrees.
  int SaveElement(const std::string& name);
  // Removes an element of the database catalogue (by identity) and
  // rewrites the file: 1 when done.
  int DeleteElement(const TCatElement* element);

  CElementCatalogue& GetDatabaseCatalogue() { return *m_database; }
  const std::string& GetPath() const { return m_path; }
  // "<group> [<catalogue>].cdb", without path separators.
  std::string GetFileName() const;

private:
  int WriteDatabase();

  const TCatElement& m_element;
  std::unique_ptr<CElementCatalogue> m_database;
  std::string m_groupName;
  std::string m_path;
};
