// Class managers: each subsystem that owns serialisable classes registers a
// manager with its number and its table of run-time classes. A polymorphic
// member is stored as a 32-bit class identifier, (number << 24) | position,
// followed by the object's own data, and recreated from that identifier.
// A manager also carries the version (date number 0xYYMMDD) of its classes
// as this program writes them and as the file being read holds them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

class CArchive;
class CObject;
struct CRuntimeClass;

// Version of the framework's own classes, carried by manager 1.
constexpr int kFrameworkClassVersion = 0x090304;

class TClassManager {
public:
  TClassManager() = default;
  // A manager with one class table: classes[i] gets position i.
  TClassManager(int number, int currentVersion, std::span<const CRuntimeClass* const> classes);
  virtual ~TClassManager();
  TClassManager(const TClassManager&) = delete;
  TClassManager& operator=(const TClassManager&) = delete;

  // The identifier of the class, or -1 when this manager does not hold it.
  virtual int GetClassId(const CRuntimeClass* cls) const;

  // The class at a position of the table, or null.
  const CRuntimeClass* GetClassAt(std::uint32_t position) const;
  bool HasClassTable() const { return m_hasTable; }
  // Gives the manager its class table (at most 0xFFFF classes).
  void SetClassTable(std::span<const CRuntimeClass* const> classes);

  int GetNumber() const { return m_number; }
  void SetNumber(int number) { m_number = number; }
  int GetCurrentVersion() const { return m_currentVersion; }
  void SetCurrentVersion(int version) { m_currentVersion = version; }

  // Version of this manager's classes in the file being read: the one the
  // last version table gave, else the current version, since every file
  // without a table is written by this program in the newest layout.
  int GetFileVersion() const { return m_fileVersionRead ? m_fileVersion : m_currentVersion; }
  void SetFileVersion(int version)
  {
    m_fileVersion = version;
    m_fileVersionRead = true;
  }
  void ResetFileVersion() { m_fileVersionRead = false; }

private:
  int m_fileVersion = 0;
  bool m_fileVersionRead = false;
  int m_currentVersion = 0;
  int m_number = -1;
  bool m_hasTable = false;
  std::vector<const CRuntimeClass*> m_classes;
  std::unordered_map<const CRuntimeClass*, std::uint16_t> m_positions;
};

// Manager 1: the framework's version and no classes.
std::unique_ptr<TClassManager> CreateFrameworkClassManager();

// Puts the manager into the program-wide registry at its number, replacing
// one registered there before. Answers 1; 0 (and the manager is dropped)
// when its number is outside 0..255, which no identifier could carry.
int RegisterClassManager(std::unique_ptr<TClassManager> manager);

// Builds and registers a manager with its class table: the factories of the
// subsystems call this once at start-up with their constant class list.
int RegisterClassManager(int number, int currentVersion, std::span<const CRuntimeClass* const> classes);

// The registered manager of that number, or null.
TClassManager* GetClassManager(int number);

// Size of the registry, empty slots included.
int GetClassManagerCount();

// The identifier that writers put in front of a polymorphic member: the
// first answer other than -1 of the managers in number order, else -1.
int FindClassManagerFor(const CRuntimeClass* cls);

// The class an identifier names, or null when no registered manager holds
// a class at that position. The application's ClassFromId answers this.
const CRuntimeClass* ClassFromId(int id);

// The file version of a manager's classes (see GetFileVersion). With no such
// manager registered no older layout can have been announced: the newest.
int GetClassFileVersion(int number);

// Deletes every manager and the registry (program exit).
void FreeClassManagers();

// Stores or loads the version table of catalogue database files: the
// registry size N, then per slot the manager's current version and number,
// (-1, -1) for an empty slot, all int32. Loading sets the file version of
// every registered manager the table names; the others keep theirs. A table
// that cannot be read whole changes nothing.
void SerializeClassManagerTable(CArchive& ar);

// Every manager's file version back to its current version.
void ResetClassFileVersions();

// Resets the file versions when it ends: a reader of a file that carries a
// version table holds one, so the old versions it announced do not apply
// to the next file, which this program wrote in the newest layout.
class TClassFileVersionScope {
public:
  TClassFileVersionScope() = default;
  ~TClassFileVersionScope() { ResetClassFileVersions(); }
  TClassFileVersionScope(const TClassFileVersionScope&) = delete;
  TClassFileVersionScope& operator=(const TClassFileVersionScope&) = delete;
};

// Writes a polymorphic member: its class identifier, then its own data.
// An object whose class no manager knows could not be read back: refused
// with an archive exception before anything is written.
void WriteObjectById(CArchive& ar, const CObject& object);

// Reads a polymorphic member written by WriteObjectById. An identifier that
// names no class (or a class not derived from `expected`, when given) ends
// the read with an archive exception and creates no object; an object that
// fails to read its data is deleted before the exception goes on.
std::unique_ptr<CObject> ReadObjectById(CArchive& ar, const CRuntimeClass* expected = nullptr);

[[noreturn]] void ThrowUnexpectedClass(const CObject& object);

// The same for a member of a known base: `expected` is T's run-time class.
template <class T> std::unique_ptr<T> ReadObjectById(CArchive& ar, const CRuntimeClass* expected)
{
  std::unique_ptr<CObject> object = ReadObjectById(ar, expected);
  T* typed = dynamic_cast<T*>(object.get());
  if (!typed)
    ThrowUnexpectedClass(*object);
  object.release();
  return std::unique_ptr<T>(typed);
}
