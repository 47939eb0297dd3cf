/*
 * Turns values, strings, counts and object graphs into bytes and back over one vector. The stream
 * operators end in Write, which appends, or Read, which advances a position, and either refuses
 * the wrong mode. WriteObject and ReadObject number classes and objects from one shared sequence,
 * so both must register entries in the same order: a class before its first object, an object
 * before its contents. Input that does not fit raises CArchiveException.
 */
#include "platform/core/Archive.h"

#include <cstring>
#include <limits>

#include "platform/core/RuntimeClass.h"
#include "platform/core/TextEncoding.h"

// Put and Get copy a value's memory as it stands, so a double has the same layout in the archive
// as in the program.
static_assert(std::numeric_limits<double>::is_iec559, "archives hold IEEE doubles");

namespace {

constexpr std::uint16_t kNullTag = 0;
// Stays distinct from class references: the largest index in a 16-bit tag is 0x7FFE, which with
// kClassTag gives 0xFFFE.
constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint16_t kClassTag = 0x8000;
constexpr std::uint16_t kBigObjectTag = 0x7FFF;
constexpr std::uint32_t kBigClassTag = 0x80000000u;
constexpr std::uint32_t kMaxMapCount = 0x3FFFFFFE;
constexpr size_t kMaxClassName = 64;

} // namespace

CArchive::CArchive() : m_mode(store) {}

CArchive::CArchive(std::vector<std::uint8_t> bytes) : m_mode(load), m_bytes(std::move(bytes)) {}

void CArchive::Write(const void* data, size_t size)
{
  if (!IsStoring())
    throw CArchiveException(CArchiveException::readOnly, "archive is open for reading");
  const auto* p = static_cast<const std::uint8_t*>(data);
  m_bytes.insert(m_bytes.end(), p, p + size);
}

void CArchive::Read(void* data, size_t size)
{
  if (!IsLoading())
    throw CArchiveException(CArchiveException::writeOnly, "archive is open for writing");
  if (size > Remaining())
    throw CArchiveException(CArchiveException::endOfFile, "unexpected end of file");
  // An empty vector may give a null pointer, which memcpy must not be given even for zero bytes.
  if (size)
    std::memcpy(data, m_bytes.data() + m_pos, size);
  m_pos += size;
}

void CArchive::WriteString(const std::string& utf8)
{
  const std::string bytes = Platform::Utf8ToCp1252(utf8);
  const std::uint64_t n = bytes.size();
  // Length 254 takes one byte; 255 becomes 0xFF and a 16-bit 255. The 16-bit form stops at 0xFFFD
  // because 0xFFFE is the Unicode marker, so 65534 goes out in the 32-bit form.
  if (n < 0xFF) {
    *this << static_cast<std::uint8_t>(n);
  } else if (n < 0xFFFE) {
    *this << static_cast<std::uint8_t>(0xFF) << static_cast<std::uint16_t>(n);
  } else if (n < 0xFFFFFFFFu) {
    *this << static_cast<std::uint8_t>(0xFF) << static_cast<std::uint16_t>(0xFFFF)
          << static_cast<std::uint32_t>(n);
  } else {
    *this << static_cast<std::uint8_t>(0xFF) << static_cast<std::uint16_t>(0xFFFF)
          << static_cast<std::uint32_t>(0xFFFFFFFFu) << n;
  }
  Write(bytes.data(), bytes.size());
}

std::string CArchive::ReadString()
{
  bool unicode = false;
  std::uint64_t n = 0;
  // A pass tries the 8, 16, 32 and 64-bit lengths in turn. The bytes FF FE FF 05 are the marker,
  // then a second pass that reads 5 units, or 10 bytes.
  for (;;) {
    std::uint8_t b;
    *this >> b;
    if (b < 0xFF) {
      n = b;
      break;
    }
    std::uint16_t w;
    *this >> w;
    if (w == 0xFFFE) {
      // Unicode marker: the length follows again, in UTF-16 units.
      if (unicode)
        throw CArchiveException(CArchiveException::badData, "bad string length");
      unicode = true;
      continue;
    }
    if (w < 0xFFFF) {
      n = w;
      break;
    }
    std::uint32_t d;
    *this >> d;
    if (d < 0xFFFFFFFFu) {
      n = d;
      break;
    }
    *this >> n;
    break;
  }
  const std::uint64_t bytes = unicode ? n * 2 : n;
  // n is tested by itself because n * 2 can wrap: 2^63 units would give 0 bytes. The test comes
  // before the strings are allocated.
  if (n > Remaining() || bytes > Remaining())
    throw CArchiveException(CArchiveException::endOfFile, "string longer than the file");
  if (unicode) {
    std::u16string units(static_cast<size_t>(n), u'\0');
    for (auto& u : units) {
      std::uint16_t w;
      *this >> w;
      u = w;
    }
    return Platform::Utf16ToUtf8(units.data(), units.size());
  }
  std::string raw(static_cast<size_t>(n), '\0');
  Read(raw.data(), raw.size());
  return Platform::Cp1252ToUtf8(raw);
}

void CArchive::WriteCount(std::uint64_t count)
{
  if (count < 0xFFFF) {
    *this << static_cast<std::uint16_t>(count);
  } else if (count < 0xFFFFFFFFu) {
    *this << static_cast<std::uint16_t>(0xFFFF) << static_cast<std::uint32_t>(count);
  } else {
    *this << static_cast<std::uint16_t>(0xFFFF) << static_cast<std::uint32_t>(0xFFFFFFFFu) << count;
  }
}

std::uint64_t CArchive::ReadCount(size_t minBytesEach)
{
  std::uint16_t w;
  *this >> w;
  std::uint64_t n = w;
  if (w == 0xFFFF) {
    std::uint32_t d;
    *this >> d;
    n = d;
    if (d == 0xFFFFFFFFu)
      *this >> n;
  }
  if (n > std::numeric_limits<std::int64_t>::max())
    throw CArchiveException(CArchiveException::badData, "impossible count");
  CheckCount(static_cast<std::int64_t>(n), minBytesEach);
  return n;
}

void CArchive::CheckCount(std::int64_t count, size_t minBytesEach) const
{
  if (count < 0)
    throw CArchiveException(CArchiveException::badData, "negative count");
  // Dividing avoids the overflow that count * minBytesEach could have: with 100 bytes left and 8
  // each, 12 passes and 13 fails. A minBytesEach of 0 skips the test.
  if (minBytesEach && static_cast<std::uint64_t>(count) > Remaining() / minBytesEach)
    throw CArchiveException(CArchiveException::badData, "count larger than the file");
}

void CArchive::WriteTag(std::uint32_t index, std::uint32_t flags)
{
  // Small indices fit the 16-bit tag; larger ones follow a big-object tag.
  if (index < kBigObjectTag) {
    *this << static_cast<std::uint16_t>(index | (flags ? kClassTag : 0));
  } else {
    *this << kBigObjectTag << static_cast<std::uint32_t>(index | (flags ? kBigClassTag : 0));
  }
}

void CArchive::WriteObject(const CObject* object)
{
  if (!object) {
    *this << kNullTag;
    return;
  }
  // Objects are known by address, so they must stay alive until the archive is complete; another
  // one created at a freed address would be written as a reference to the first.
  if (auto it = m_storeMap.find(object); it != m_storeMap.end()) {
    WriteTag(it->second, 0);
    return;
  }
  const CRuntimeClass* cls = object->GetRuntimeClass();
  if (!cls->IsSerializable())
    throw CArchiveException(CArchiveException::badClass,
                            std::string("class is not serialisable: ") + cls->m_lpszClassName);
  if (m_storeMap.size() + 2 > kMaxMapCount)
    throw CArchiveException(CArchiveException::generic, "too many objects in one archive");
  if (auto it = m_storeMap.find(cls); it != m_storeMap.end()) {
    WriteTag(it->second, 1);
  } else {
    const std::uint16_t len = static_cast<std::uint16_t>(std::strlen(cls->m_lpszClassName));
    *this << kNewClassTag << static_cast<std::uint16_t>(cls->m_wSchema) << len;
    Write(cls->m_lpszClassName, len);
    // The size is taken before operator[] adds the entry, so the first class gets 1 and its first
    // object 2; 0 is left for null.
    m_storeMap[cls] = static_cast<std::uint32_t>(m_storeMap.size() + 1);
  }
  // Registered before Serialize, so an object that refers back to itself is written as a tag and
  // the recursion ends.
  m_storeMap[object] = static_cast<std::uint32_t>(m_storeMap.size() + 1);
  const_cast<CObject*>(object)->Serialize(*this);
}

CObject* CArchive::ReadObject(const CRuntimeClass* expected)
{
  // Slot 0 stands for null, which lets the null tag pass through the reference branch below.
  if (m_loadTable.empty()) {
    m_loadTable.push_back(nullptr);
    m_loadIsClass.push_back(false);
  }
  std::uint16_t tag;
  *this >> tag;
  std::uint32_t index;
  bool isClass;
  if (tag == kBigObjectTag) {
    std::uint32_t big;
    *this >> big;
    isClass = (big & kBigClassTag) != 0;
    index = big & ~kBigClassTag;
  } else {
    isClass = (tag & kClassTag) != 0;
    index = tag & ~kClassTag;
  }

  const CRuntimeClass* cls = nullptr;
  if (tag == kNewClassTag) {
    std::uint16_t schema, len;
    *this >> schema >> len;
    if (len == 0 || len > kMaxClassName)
      throw CArchiveException(CArchiveException::badClass, "bad class name in file");
    std::string name(len, '\0');
    Read(name.data(), len);
    cls = CRuntimeClass::FromName(name);
    if (!cls || !cls->IsSerializable())
      throw CArchiveException(CArchiveException::badClass, "unknown class in file: " + name);
    if (schema != cls->m_wSchema)
      throw CArchiveException(CArchiveException::badSchema, "unknown version of class " + name);
    m_schema = schema;
    m_loadTable.push_back(cls);
    m_loadIsClass.push_back(true);
  } else if (!isClass) {
    // Null, or an object read before.
    if (index >= m_loadTable.size() || (index && m_loadIsClass[index]))
      throw CArchiveException(CArchiveException::badIndex, "bad object reference in file");
    CObject* previous = const_cast<CObject*>(static_cast<const CObject*>(m_loadTable[index]));
    if (previous && expected && !previous->IsKindOf(expected))
      throw CArchiveException(CArchiveException::badClass, "object of an unexpected class");
    return previous;
  } else {
    if (index == 0 || index >= m_loadTable.size() || !m_loadIsClass[index])
      throw CArchiveException(CArchiveException::badIndex, "bad class reference in file");
    cls = static_cast<const CRuntimeClass*>(m_loadTable[index]);
    m_schema = static_cast<int>(cls->m_wSchema);
  }

  // Checked before the object is created, so a mismatch leaves nothing to delete.
  if (expected && !cls->IsDerivedFrom(expected))
    throw CArchiveException(CArchiveException::badClass,
                            std::string("object of an unexpected class: ") + cls->m_lpszClassName);
  CObject* object = cls->CreateObject();
  if (!object)
    throw CArchiveException(CArchiveException::badClass, "class cannot be created");
  // Recorded before Serialize, as WriteObject does, so that references back to this object resolve
  // while it is still being read.
  m_loadTable.push_back(object);
  m_loadIsClass.push_back(false);
  try {
    object->Serialize(*this);
  } catch (...) {
    // Others may still hold the reference recorded above; forget it first.
    m_loadTable.back() = nullptr;
    delete object;
    throw;
  }
  // An inner ReadObject that creates an object also ends here, so a Serialize that needs its
  // schema must take it before reading objects of its own.
  m_schema = -1;
  return object;
}
