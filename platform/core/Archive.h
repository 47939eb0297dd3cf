// The binary archive of the class library's serialisation, byte for byte:
// little-endian numbers, length-prefixed code-page 1252 strings, counts,
// and objects written with class and object tags.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

class CObject;
struct CRuntimeClass;

// Raised by every archive read or write that cannot be done. File operations
// catch it, refuse the file whole and leave their model as it was.
class CArchiveException : public std::runtime_error {
public:
  enum Cause {
    generic,
    readOnly,   // a store on a loading archive
    endOfFile,  // reading past the end
    writeOnly,  // a load on a storing archive
    badIndex,   // an object or class tag that names nothing read so far
    badClass,   // a class name or identifier that names no serialisable class
    badSchema,  // a schema this program does not read
    badData,    // a value that cannot be (a count larger than the file, ...)
  };
  CArchiveException(Cause cause, const std::string& what) : std::runtime_error(what), m_cause(cause) {}
  Cause m_cause;
};

class CArchive {
public:
  enum Mode { store = 0, load = 1 };

  // A storing archive that collects its bytes in memory.
  CArchive();
  // A loading archive over a copy of the given bytes.
  explicit CArchive(std::vector<std::uint8_t> bytes);

  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  bool IsLoading() const { return m_mode == load; }
  bool IsStoring() const { return m_mode == store; }

  // Bytes stored so far (storing) or the whole content (loading).
  const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }
  // Read position, and bytes left to read.
  size_t Position() const { return m_pos; }
  size_t Remaining() const { return m_bytes.size() - m_pos; }
  // While loading: back to a position already read, so that a reader can try
  // a record before taking it; a position beyond the bytes is ignored.
  void Seek(size_t position)
  {
    if (position <= m_bytes.size())
      m_pos = position;
  }

  void Write(const void* data, size_t size);
  void Read(void* data, size_t size);

  CArchive& operator<<(std::int8_t v) { return Put(v); }
  CArchive& operator<<(std::uint8_t v) { return Put(v); }
  CArchive& operator<<(std::int16_t v) { return Put(v); }
  CArchive& operator<<(std::uint16_t v) { return Put(v); }
  CArchive& operator<<(std::int32_t v) { return Put(v); }
  CArchive& operator<<(std::uint32_t v) { return Put(v); }
  CArchive& operator<<(std::int64_t v) { return Put(v); }
  CArchive& operator<<(std::uint64_t v) { return Put(v); }
  CArchive& operator<<(float v) { return Put(v); }
  CArchive& operator<<(double v) { return Put(v); }
  CArchive& operator<<(const std::string& text) { WriteString(text); return *this; }

  CArchive& operator>>(std::int8_t& v) { return Get(v); }
  CArchive& operator>>(std::uint8_t& v) { return Get(v); }
  CArchive& operator>>(std::int16_t& v) { return Get(v); }
  CArchive& operator>>(std::uint16_t& v) { return Get(v); }
  CArchive& operator>>(std::int32_t& v) { return Get(v); }
  CArchive& operator>>(std::uint32_t& v) { return Get(v); }
  CArchive& operator>>(std::int64_t& v) { return Get(v); }
  CArchive& operator>>(std::uint64_t& v) { return Get(v); }
  CArchive& operator>>(float& v) { return Get(v); }
  CArchive& operator>>(double& v) { return Get(v); }
  CArchive& operator>>(std::string& text) { text = ReadString(); return *this; }

  // Strings: UTF-8 in the program, code page 1252 in the archive. The
  // length is a byte below 255; else 0xFF and a 16-bit length below 0xFFFE;
  // else 0xFF, 0xFFFF and a 32-bit length. Reading also accepts the Unicode
  // form (0xFF, 0xFFFE, then a length in UTF-16 units).
  void WriteString(const std::string& utf8);
  std::string ReadString();

  // Counts: 16 bits below 0xFFFF, else 0xFFFF and 32 bits.
  void WriteCount(std::uint64_t count);
  // Reads a count and checks that `count * minBytesEach` bytes are still
  // there before the caller allocates anything; bad data otherwise.
  std::uint64_t ReadCount(size_t minBytesEach = 1);
  // The same check for a count that a format stores as a plain integer.
  void CheckCount(std::int64_t count, size_t minBytesEach) const;

  // Objects with class and object tags: a null tag, a reference to an
  // object read before, a class seen before, or a new class (0xFFFF, schema,
  // name). The object's own data follow through its Serialize.
  void WriteObject(const CObject* object);
  // Reads an object written by WriteObject. `expected`, when given, is the
  // class the object must derive from. The caller owns a new object.
  CObject* ReadObject(const CRuntimeClass* expected = nullptr);
  // Schema of the class of the object being read (ReadObject), or -1.
  int GetObjectSchema() const { return m_schema; }

private:
  template <class T> CArchive& Put(T v)
  {
    Write(&v, sizeof v);
    return *this;
  }
  template <class T> CArchive& Get(T& v)
  {
    Read(&v, sizeof v);
    return *this;
  }
  void WriteTag(std::uint32_t index, std::uint32_t flags);

  Mode m_mode;
  std::vector<std::uint8_t> m_bytes;
  size_t m_pos = 0;
  int m_schema = -1;

  // Object tag tables: index 0 is null; classes and objects share the
  // numbering, in the order they first appear.
  std::map<const void*, std::uint32_t> m_storeMap;
  std::vector<const void*> m_loadTable;
  std::vector<bool> m_loadIsClass;
};
