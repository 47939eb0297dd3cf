/*
 * Keeps a group of catalogue elements in a database file and lets single elements be saved to it
 * or deleted from it. The constructor makes an empty catalogue of its own; LoadElements fills it
 * from the first readable file whose header fits, or CreateDatabaseFile starts an empty file, and
 * either sets m_path. SaveElement and DeleteElement change the catalogue and then rewrite the
 * whole file through WriteDatabase. SerializeDatabase holds the file layout for both directions.
 */
#include "materials/CatalogueDatabase.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "foundation/ClassManager.h"
#include "platform/core/Files.h"
#include "platform/core/MessageSink.h"

using namespace Platform;

namespace {

constexpr const char* kProgramName = "Mirandel";

bool HeaderMatches(const std::vector<std::uint8_t>& bytes, std::int32_t classId, std::int32_t catalogueId)
{
  if (bytes.size() < kCatalogueDatabaseSignatureSize + 8)
    return false;
  if (std::memcmp(bytes.data(), kCatalogueDatabaseSignature, kCatalogueDatabaseSignatureSize) != 0)
    return false;
  CArchive ar(std::vector<std::uint8_t>(bytes.begin() + kCatalogueDatabaseSignatureSize, bytes.end()));
  std::int32_t fileClass, fileCatalogue;
  ar >> fileClass >> fileCatalogue;
  return fileClass == classId && fileCatalogue == catalogueId;
}

std::string WithoutSeparators(std::string text)
{
  // A slash in a group or catalogue name would otherwise be taken as a folder: "A/B [C]" becomes
  // "AB [C]".
  text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '/' || c == '\\'; }),
             text.end());
  return text;
}

} // namespace

std::string GetProgramDatabaseFolder()
{
  return Platform::ProgramFolder() + "Data/";
}

std::string GetUserDatabaseFolder()
{
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string base;
  // A relative XDG_DATA_HOME is ignored and HOME is tried. With neither, the result is empty,
  // which LoadElements skips and CreateDatabaseFile answers with 0.
  if (xdg && xdg[0] == '/')
    base = xdg;
  else if (const char* home = std::getenv("HOME"); home && home[0])
    base = std::string(home) + "/.local/share";
  else
    return {};
  return base + "/" + kProgramName + "/Data/";
}

// The user's folder is searched first, so a readable file there is taken before a matching one in
// the program's folder.
TCatalogueDatabase::TCatalogueDatabase(const TCatElement& element, const CElementCatalogue& catalogue,
                                       std::string groupName)
    : m_searchFolders{GetUserDatabaseFolder(), GetProgramDatabaseFolder()},
      m_writeFolder(GetUserDatabaseFolder()), m_element(element), m_groupName(std::move(groupName))
{
  // Clone(0) copies name and id but no elements, so loading and editing here leave the caller's
  // catalogue as it is.
  std::unique_ptr<CBaseCatalogue> clone = catalogue.Clone(0);
  m_database.reset(dynamic_cast<CElementCatalogue*>(clone.release()));
}

std::string TCatalogueDatabase::GetFileName() const
{
  // This name is used for new files only: LoadElements goes by the .cdb extension and the header,
  // so a renamed file is still found.
  return WithoutSeparators(m_groupName + " [" + m_database->GetName() + "]") + ".cdb";
}

// Answers 0 when done and 1 when the signature differs; an unsuitable class or a negative count
// throws CArchiveException.
int TCatalogueDatabase::SerializeDatabase(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar.Write(kCatalogueDatabaseSignature, kCatalogueDatabaseSignatureSize);
    ar << static_cast<std::int32_t>(FindClassManagerFor(m_element.GetRuntimeClass()))
       << static_cast<std::int32_t>(m_database->m_catalogueId);
    SerializeClassManagerTable(ar);
    const int count = m_database->GetItemCount();
    ar << static_cast<std::int32_t>(count);
    // No class is written per element; loading creates each one from the single class id in the
    // header.
    for (int i = 0; i < count; ++i)
      m_database->GetElementAt(i)->Serialize(ar);
    return 0;
  }
  char signature[kCatalogueDatabaseSignatureSize];
  ar.Read(signature, sizeof signature);
  if (std::memcmp(signature, kCatalogueDatabaseSignature, sizeof signature) != 0)
    return 1;
  std::int32_t classId, catalogueId, count;
  ar >> classId >> catalogueId;
  const CRuntimeClass* cls = ClassFromId(classId);
  // AddElement refuses elements outside the catalogue's class, so the file's class is checked
  // before an element is created.
  if (!cls || !cls->IsSerializable() || !cls->IsDerivedFrom(m_database->GetElementClass()))
    throw CArchiveException(CArchiveException::badClass, "the database file holds elements of another class");
  // The elements are read under the versions the file announces, and only then.
  TClassFileVersionScope scope;
  SerializeClassManagerTable(ar);
  ar >> count;
  if (count < 0)
    throw CArchiveException(CArchiveException::badData, "database file with a negative element count");
  ar.CheckCount(count, 4);
  // Elements are collected in a separate catalogue, so an exception halfway leaves m_database with
  // its former contents.
  std::unique_ptr<CBaseCatalogue> fresh = m_database->Clone(0);
  auto* read = dynamic_cast<CElementCatalogue*>(fresh.get());
  for (std::int32_t i = 0; i < count; ++i) {
    std::unique_ptr<CObject> object(cls->CreateObject());
    auto* element = dynamic_cast<TCatElement*>(object.get());
    if (!element)
      throw CArchiveException(CArchiveException::badClass, "database element of an unexpected class");
    element->Serialize(ar);
    object.release();
    read->AddElement(std::unique_ptr<TCatElement>(element));
  }
  m_database->CopyFrom(*read);
  return 0;
}

int TCatalogueDatabase::LoadElements()
{
  const std::int32_t classId = FindClassManagerFor(m_element.GetRuntimeClass());
  const std::int32_t catalogueId = m_database->m_catalogueId;
  // Until a file is accepted there is no path, and without one SaveElement and WriteDatabase
  // answer 0.
  m_path.clear();
  for (const std::string& folder : m_searchFolders) {
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error))
      continue;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
      if (entry.path().extension() == ".cdb" && entry.is_regular_file(error))
        files.push_back(entry.path().string());
    // The same choice on every run, whatever order the folder lists.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
      std::vector<std::uint8_t> head, bytes;
      std::string message;
      // Files of other classes or catalogues are passed over silently after a look at the header;
      // a message is shown for those that match but cannot be read.
      if (!Platform::ReadFileHead(file, kCatalogueDatabaseSignatureSize + 8, head, message) ||
          !HeaderMatches(head, classId, catalogueId))
        continue;
      if (!Platform::ReadWholeFile(file, bytes, message, kMaxCatalogueDatabaseFileSize)) {
        ShowMessage("Il file " + file + " non è leggibile e viene ignorato: " + message, MB_ICONWARNING);
        continue;
      }
      try {
        CArchive ar(std::move(bytes));
        if (SerializeDatabase(ar) != 0)
          continue;
      } catch (const CArchiveException& e) {
        ShowMessage("Il file " + file + " non è leggibile e viene ignorato: " + e.what(), MB_ICONWARNING);
        continue;
      }
      m_path = file;
      return 1;
    }
  }
  return 0;
}

int TCatalogueDatabase::CreateDatabaseFile()
{
  if (m_writeFolder.empty())
    return 0;
  std::string message;
  if (!Platform::MakeFolders(m_writeFolder, 0755, message)) {
    ShowMessage(message, MB_ICONERROR);
    return 0;
  }
  m_database->RemoveAll();
  m_path = m_writeFolder + GetFileName();
  if (!WriteDatabase()) {
    m_path.clear();
    return 0;
  }
  return 1;
}

int TCatalogueDatabase::WriteDatabase()
{
  if (m_path.empty())
    return 0;
  // Files of the installed folder are rewritten as the user's own.
  const std::string folder = std::filesystem::path(m_path).parent_path().string() + "/";
  // GetUserDatabaseFolder's result ends in a slash, so the slash added to the parent path makes
  // the two comparable. Once redirected, m_path names the user's copy, and later writes go there
  // too.
  if (!m_writeFolder.empty() && folder != m_writeFolder) {
    std::string message;
    int error = 0;
    if (!Platform::MakeFolders(m_writeFolder, 0755, message, &error)) {
      ShowMessage("La cartella " + m_writeFolder + " non può essere creata" +
                      Platform::CauseOf(error, Platform::ELanguage::Italian),
                  MB_ICONERROR);
      return 0;
    }
    m_path = m_writeFolder + std::filesystem::path(m_path).filename().string();
  }
  CArchive ar;
  // The whole content is built in memory first, so an exception while serialising leaves the file
  // on disk untouched.
  SerializeDatabase(ar);
  std::string message;
  int error = 0;
  if (!Platform::WriteWholeFile(m_path, ar.Bytes(), message, &error)) {
    ShowMessage("Il file " + m_path + " non può essere salvato" +
                    Platform::CauseOf(error, Platform::ELanguage::Italian),
                MB_ICONERROR);
    return 0;
  }
  return 1;
}

int TCatalogueDatabase::SaveElement(const std::string& name)
{
  if (name.empty()) {
    ShowMessage("Nome non valido", MB_ICONWARNING);
    return 0;
  }
  if (m_path.empty())
    return 0;
  if (TCatElement* existing = m_database->FindElementByName(name)) {
    if (ShowMessage("L'elemento esiste già. Sostituirlo?", MB_YESNO | MB_ICONQUESTION) != IDYES)
      return 0;
    existing->CopyValues(m_element, 0);
    // Set after CopyValues, so that the element keeps the name it was found under, whatever name
    // the copied values held.
    existing->m_name = name;
  } else {
    std::unique_ptr<CObject> object(m_element.GetRuntimeClass()->CreateObject());
    auto* element = dynamic_cast<TCatElement*>(object.get());
    if (!element)
      return 0;
    object.release();
    std::unique_ptr<TCatElement> owned(element);
    owned->CopyValues(m_element, 0);
    owned->m_name = name;
    // The lookup found no element of this name, so adding does not rename it; -1 means its class
    // does not fit the catalogue.
    if (m_database->AddElement(std::move(owned)) < 0)
      return 0;
  }
  return WriteDatabase();
}

int TCatalogueDatabase::DeleteElement(const TCatElement* element)
{
  // Elements are compared by address, so the pointer must be one of m_database's own; an equal
  // element from another catalogue gives 0.
  for (int i = 0; i < m_database->GetItemCount(); ++i)
    if (m_database->GetElementAt(i) == element) {
      m_database->RemoveElementAt(i);
      return WriteDatabase();
    }
  return 0;
}
