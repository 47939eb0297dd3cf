/*
 * Keeps the registry of class managers, a list indexed by manager number whose unused slots are
 * null, and turns run-time classes into file identifiers and back. Writing asks the managers in
 * turn for an identifier; reading splits the identifier into manager and position and creates the
 * object from the class found there. Managers therefore have to be registered before any object is
 * stored or loaded. The same registry carries the file versions that SerializeClassManagerTable
 * sets and that readers query through GetClassFileVersion.
 */
#include "foundation/ClassManager.h"

#include <cstdio>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>

#include "platform/core/Archive.h"
#include "platform/core/RuntimeClass.h"

namespace {

constexpr int kMaxManagerNumber = 0xFF;
constexpr std::size_t kMaxClassesPerManager = 0xFFFF;

std::vector<std::unique_ptr<TClassManager>>& Registry()
{
  // Built on first use, so managers can be registered from static constructors in any order.
  static std::vector<std::unique_ptr<TClassManager>> registry;
  return registry;
}

std::string Hex(std::uint32_t value)
{
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

} // namespace

TClassManager::TClassManager(int number, int currentVersion, std::span<const CRuntimeClass* const> classes)
    : m_currentVersion(currentVersion), m_number(number)
{
  SetClassTable(classes);
}

TClassManager::~TClassManager() = default;

// The size is checked before anything changes, so a list that is too long leaves the old table in
// force. For a class listed twice, say at 3 and 7, GetClassId answers 7, while GetClassAt finds it
// at both.
void TClassManager::SetClassTable(std::span<const CRuntimeClass* const> classes)
{
  // Positions are kept in 16 bits.
  if (classes.size() > kMaxClassesPerManager)
    throw std::length_error("too many classes for one class manager");
  m_classes.assign(classes.begin(), classes.end());
  m_positions.clear();
  for (std::size_t i = 0; i < m_classes.size(); ++i)
    m_positions.insert_or_assign(m_classes[i], static_cast<std::uint16_t>(i));
  m_hasTable = true;
}

int TClassManager::GetClassId(const CRuntimeClass* cls) const
{
  if (!m_hasTable)
    return -1;
  const auto it = m_positions.find(cls);
  if (it == m_positions.end())
    return -1;
  // Manager 2 and position 5 give 0x02000005. Numbers from 128 up give negative identifiers, but
  // none equals -1: that would take position 0xFFFFFF, beyond what a table can hold.
  return static_cast<int>((static_cast<std::uint32_t>(m_number) << 24) | it->second);
}

const CRuntimeClass* TClassManager::GetClassAt(std::uint32_t position) const
{
  return position < m_classes.size() ? m_classes[position] : nullptr;
}

std::unique_ptr<TClassManager> CreateFrameworkClassManager()
{
  // No class table is set, so this manager answers -1 for every class and ClassFromId finds
  // nothing in it. The caller still has to register it.
  auto manager = std::make_unique<TClassManager>();
  manager->SetNumber(1);
  manager->SetCurrentVersion(kFrameworkClassVersion);
  return manager;
}

int RegisterClassManager(std::unique_ptr<TClassManager> manager)
{
  if (!manager || manager->GetNumber() < 0 || manager->GetNumber() > kMaxManagerNumber)
    return 0;
  auto& registry = Registry();
  const auto slot = static_cast<std::size_t>(manager->GetNumber());
  // Registering number 5 in an empty registry makes 6 slots, of which 0 to 4 stay null; loops over
  // the registry have to skip those.
  if (slot >= registry.size())
    registry.resize(slot + 1);
  // A manager that held the slot is deleted here, so pointers got earlier from GetClassManager
  // become invalid.
  registry[slot] = std::move(manager);
  return 1;
}

int RegisterClassManager(int number, int currentVersion, std::span<const CRuntimeClass* const> classes)
{
  return RegisterClassManager(std::make_unique<TClassManager>(number, currentVersion, classes));
}

TClassManager* GetClassManager(int number)
{
  const auto& registry = Registry();
  if (number < 0 || static_cast<std::size_t>(number) >= registry.size())
    return nullptr;
  return registry[static_cast<std::size_t>(number)].get();
}

int GetClassManagerCount()
{
  return static_cast<int>(Registry().size());
}

int FindClassManagerFor(const CRuntimeClass* cls)
{
  for (const auto& manager : Registry()) {
    if (!manager)
      continue;
    if (const int id = manager->GetClassId(cls); id != -1)
      return id;
  }
  return -1;
}

const CRuntimeClass* ClassFromId(int id)
{
  // Unsigned, so that the shift does not drag the sign along: 0xFF000005 gives manager 255 and
  // position 5.
  const std::uint32_t bits = static_cast<std::uint32_t>(id);
  const TClassManager* manager = GetClassManager(static_cast<int>(bits >> 24));
  if (!manager || !manager->HasClassTable())
    return nullptr;
  return manager->GetClassAt(bits & 0xFFFFFF);
}

int GetClassFileVersion(int number)
{
  const TClassManager* manager = GetClassManager(number);
  // Readers compare with "newer than", so the largest int selects the newest layout in each such
  // test.
  return manager ? manager->GetFileVersion() : std::numeric_limits<int>::max();
}

void FreeClassManagers()
{
  auto& registry = Registry();
  // Pointers from GetClassManager end here. A later registration starts again with an empty list.
  registry.clear();
  registry.shrink_to_fit();
}

void SerializeClassManagerTable(CArchive& ar)
{
  auto& registry = Registry();
  if (ar.IsStoring()) {
    ar << static_cast<std::int32_t>(registry.size());
    for (const auto& manager : registry) {
      if (manager)
        ar << static_cast<std::int32_t>(manager->GetCurrentVersion())
           << static_cast<std::int32_t>(manager->GetNumber());
      else
        ar << std::int32_t(-1) << std::int32_t(-1);
    }
    return;
  }
  std::int32_t count;
  ar >> count;
  // A slot takes 8 bytes, two int32 values.
  ar.CheckCount(count, 8);
  // Read it all before applying any of it.
  std::map<std::int32_t, std::int32_t> versions;
  for (std::int32_t i = 0; i < count; ++i) {
    std::int32_t version, number;
    ar >> version >> number;
    if (version != -1 && number != -1)
      versions[number] = version;
  }
  // Versions are matched by manager number, not by slot, so the file's registry may be longer or
  // shorter than this one.
  for (const auto& manager : registry) {
    if (!manager)
      continue;
    if (const auto it = versions.find(manager->GetNumber()); it != versions.end())
      manager->SetFileVersion(it->second);
  }
}

void ResetClassFileVersions()
{
  for (const auto& manager : Registry())
    if (manager)
      manager->ResetFileVersion();
}

void WriteObjectById(CArchive& ar, const CObject& object)
{
  const CRuntimeClass* cls = object.GetRuntimeClass();
  const int id = FindClassManagerFor(cls);
  if (id == -1)
    throw CArchiveException(CArchiveException::badClass,
                            std::string("no class identifier for class ") + cls->m_lpszClassName);
  ar << static_cast<std::int32_t>(id);
  // Serialize is not const because the same method also loads; this cast is for the storing
  // direction.
  const_cast<CObject&>(object).Serialize(ar);
}

std::unique_ptr<CObject> ReadObjectById(CArchive& ar, const CRuntimeClass* expected)
{
  std::int32_t id;
  ar >> id;
  const CRuntimeClass* cls = ClassFromId(id);
  if (!cls)
    throw CArchiveException(CArchiveException::badClass, "the file names an unknown class (identifier " +
                                                             Hex(static_cast<std::uint32_t>(id)) + ")");
  // Checked before the object is created, so no object of a wrong class gets to read from the
  // archive.
  if (expected && !cls->IsDerivedFrom(expected))
    throw CArchiveException(CArchiveException::badClass, std::string("the file holds an object of class ") +
                                                             cls->m_lpszClassName + " where a " +
                                                             expected->m_lpszClassName + " belongs");
  // Owned from here on, so an exception from Serialize deletes the half-read object.
  std::unique_ptr<CObject> object(cls->CreateObject());
  if (!object)
    throw CArchiveException(CArchiveException::badClass,
                            std::string("objects of class ") + cls->m_lpszClassName + " cannot be read");
  object->Serialize(ar);
  return object;
}

void ThrowUnexpectedClass(const CObject& object)
{
  throw CArchiveException(CArchiveException::badClass, std::string("object of an unexpected class: ") +
                                                           object.GetRuntimeClass()->m_lpszClassName);
}
