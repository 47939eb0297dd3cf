/*
 * Stores one value of varying type as a type number and a block of raw payload bytes, in two
 * classes whose type numbers differ. Text is the one payload that is owned: the block holds a
 * pointer to a private copy, which Clear deletes and a move hands over. Setters and factories
 * write the payload with memcpy, and getters look at the type before reading it.
 * SubstituteParameters uses the text form of TInputValue to fill in a pattern.
 */
#include "foundation/TaggedValue.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "foundation/NumString.h"

namespace {

// Payload bytes each type copies.
int VarPayloadSize(int type)
{
  // The numbers here and in InputPayloadSize belong to separate lists: 4 means four bytes here and
  // eight there. A type that is not listed copies its number but no payload.
  switch (type) {
  case 2:
  case 3:
    return 1;
  case 4:
  case 11:
  case 12:
    return 4;
  case 5:
  case 7:
    return 8;
  case 8:
    return 16;
  case 9:
    return 24;
  case 10:
    return 32;
  default:
    return 0;
  }
}

int InputPayloadSize(int type)
{
  switch (type) {
  case 2:
    return 4;
  case 3:
  case 4:
  case 10: // a pointer: all of its 8 bytes
    return 8;
  case 5:
  case 9:
    return 16;
  case 6:
    return 24;
  case 7:
    return 32;
  default:
    return 0;
  }
}

// The copy includes the closing zero and belongs to the caller, who frees it with delete[]. Null
// stays null.
char* CopyText(const char* text)
{
  if (!text)
    return nullptr;
  const size_t n = std::strlen(text);
  char* copy = new char[n + 1];
  std::memcpy(copy, text, n + 1);
  return copy;
}

char* ReadPointer(const unsigned char* payload)
{
  char* p = nullptr;
  std::memcpy(&p, payload, sizeof p);
  return p;
}

void WritePointer(unsigned char* payload, const void* p)
{
  std::memcpy(payload, &p, sizeof p);
}

// Copies type and payload; `textType` gets a text of its own.
void AssignTagged(std::int32_t& type, unsigned char* payload, std::int32_t otherType,
                  const unsigned char* otherPayload, int textType, int size)
{
  // Clears 32 bytes, so the payload must be at least that long. A text still held here would be
  // lost, which is why both Assign methods call Clear first. If the text copy throws, the pointer
  // is already null and a later Clear is harmless.
  std::memset(payload, 0, 32);
  type = otherType;
  if (otherType == textType)
    WritePointer(payload, CopyText(ReadPointer(otherPayload)));
  else if (size > 0)
    std::memcpy(payload, otherPayload, size_t(size));
}

} // namespace

// ---- TVarValue

TVarValue::TVarValue(TVarValue&& other) noexcept : m_type(other.m_type)
{
  std::memcpy(m_payload, other.m_payload, sizeof m_payload);
  // The source gives up its type and pointer, so the text has one owner and is deleted once.
  other.m_type = vtEmpty;
  std::memset(other.m_payload, 0, sizeof other.m_payload);
}

TVarValue TVarValue::Int(std::int32_t v, int type)
{
  TVarValue value;
  value.m_type = type;
  std::memcpy(value.m_payload, &v, 4);
  return value;
}

TVarValue TVarValue::Double(double v)
{
  TVarValue value;
  value.m_type = vtDouble;
  std::memcpy(value.m_payload, &v, 8);
  return value;
}

TVarValue TVarValue::Text(const std::string& text)
{
  TVarValue value;
  value.m_type = vtText;
  WritePointer(value.m_payload, CopyText(text.c_str()));
  return value;
}

char* TVarValue::TextPointer() const
{
  // Null for other types, so Clear can pass the result to delete[] whatever the value holds.
  return m_type == vtText ? ReadPointer(m_payload) : nullptr;
}

void TVarValue::Clear()
{
  delete[] TextPointer();
  std::memset(m_payload, 0, sizeof m_payload);
  m_type = vtEmpty;
}

TVarValue& TVarValue::Assign(const TVarValue& other)
{
  // Without this test Clear would delete the text that is about to be copied.
  if (&other == this)
    return *this;
  Clear();
  AssignTagged(m_type, m_payload, other.m_type, other.m_payload, vtText, VarPayloadSize(other.m_type));
  return *this;
}

std::int32_t TVarValue::GetInt() const
{
  std::int32_t v = 0;
  // These two use a single byte, so the result is 0 to 255. Types with four bytes or more give
  // their first four as stored, without conversion.
  if (m_type == vtBool || m_type == vtByte)
    v = m_payload[0];
  else if (VarPayloadSize(m_type) >= 4)
    std::memcpy(&v, m_payload, 4);
  return v;
}

double TVarValue::GetDouble() const
{
  if (m_type == vtDouble) {
    double v;
    std::memcpy(&v, m_payload, 8);
    return v;
  }
  // Of the other types only vtInt is converted; the rest read as 0.
  return m_type == vtInt ? double(GetInt()) : 0.0;
}

std::string TVarValue::GetText() const
{
  const char* text = TextPointer();
  return text ? text : std::string();
}

// ---- TInputValue

TInputValue::TInputValue(TInputValue&& other) noexcept : m_type(other.m_type)
{
  std::memcpy(m_payload, other.m_payload, sizeof m_payload);
  other.m_type = ivEmpty;
  std::memset(other.m_payload, 0, sizeof other.m_payload);
}

char* TInputValue::TextPointer() const
{
  return m_type == ivText ? ReadPointer(m_payload) : nullptr;
}

void TInputValue::Clear()
{
  delete[] TextPointer();
  std::memset(m_payload, 0, sizeof m_payload);
  m_type = ivEmpty;
}

TInputValue& TInputValue::Assign(const TInputValue& other)
{
  if (&other == this)
    return *this;
  Clear();
  AssignTagged(m_type, m_payload, other.m_type, other.m_payload, ivText, InputPayloadSize(other.m_type));
  return *this;
}

TInputValue& TInputValue::SetInt(std::int32_t v)
{
  Clear();
  m_type = ivInt;
  std::memcpy(m_payload, &v, 4);
  return *this;
}

TInputValue& TInputValue::SetDouble(double v)
{
  return SetDoubles(&v, 1);
}

TInputValue& TInputValue::SetDoubles(const double* v, int count)
{
  // Indexed by count: 3 doubles make an ivPoint. The first entry is a filler, as a count of 0
  // returns before the lookup.
  static const int types[] = {ivEmpty, ivDouble, ivTwoDoubles, ivPoint, ivFourDoubles};
  Clear();
  // Clear has already run, so a count outside 1 to 4 leaves the value empty instead of keeping the
  // old one.
  if (count < 1 || count > 4)
    return *this;
  m_type = types[count];
  std::memcpy(m_payload, v, size_t(count) * 8);
  return *this;
}

TInputValue& TInputValue::SetPoint(const T3DPoint& p)
{
  const double v[3] = {p.x, p.y, p.z};
  return SetDoubles(v, 3);
}

TInputValue& TInputValue::SetWindowPoint(int x, int y)
{
  Clear();
  m_type = ivWindowPoint;
  const std::int32_t v[2] = {x, y};
  std::memcpy(m_payload, v, 8);
  return *this;
}

TInputValue& TInputValue::SetText(const std::string& text)
{
  Clear();
  m_type = ivText;
  WritePointer(m_payload, CopyText(text.c_str()));
  return *this;
}

TInputValue& TInputValue::SetPointer(void* p)
{
  // Frees a text held before. The new address is only stored: Clear deletes nothing but text, so
  // the object it points to stays with its owner.
  Clear();
  m_type = ivPointer;
  WritePointer(m_payload, p);
  return *this;
}

double TInputValue::AsDouble() const
{
  if (m_type == ivDouble) {
    double v;
    std::memcpy(&v, m_payload, 8);
    return v;
  }
  if (m_type == ivInt) {
    std::int32_t v;
    std::memcpy(&v, m_payload, 4);
    return v;
  }
  return 0.0;
}

T3DPoint TInputValue::GetPoint() const
{
  double v[3] = {};
  // Only ivPoint is read; two or four doubles give the origin, as does any other type.
  if (m_type == ivPoint)
    std::memcpy(v, m_payload, sizeof v);
  return T3DPoint(v[0], v[1], v[2]);
}

void* TInputValue::GetPointer() const
{
  return m_type == ivPointer ? static_cast<void*>(ReadPointer(m_payload)) : nullptr;
}

void TInputValue::GetText(std::string& text) const
{
  // One formatter for the whole program, made on first use.
  static CNumString* const formatter = new CNumString;
  auto real = [](double v) {
    std::string out;
    formatter->Format(out, nullptr, nullptr, &v);
    return out;
  };
  text.clear();
  switch (m_type) {
  case ivInt: {
    std::int32_t v;
    std::memcpy(&v, m_payload, 4);
    text = std::to_string(v);
    break;
  }
  case ivDouble:
    text = real(AsDouble());
    break;
  case ivTwoDoubles:
  case ivPoint:
  case ivFourDoubles: {
    // The number of doubles follows from the type, the reverse of the table in SetDoubles. They
    // are written in brackets with commas and no spaces.
    const int n = m_type == ivTwoDoubles ? 2 : m_type == ivPoint ? 3 : 4;
    double v[4];
    std::memcpy(v, m_payload, size_t(n) * 8);
    text.push_back('[');
    for (int i = 0; i < n; ++i) {
      if (i)
        text += ',';
      text += real(v[i]);
    }
    text += "]";
    break;
  }
  case ivText:
    text = TextPointer();
    break;
  // Window points, pointers and empty values have no text form and leave `text` empty.
  default:
    break;
  }
}

// Replaces each %s in turn by the text of the next value; surplus values are ignored. `out` is
// cleared first, so it must not be the same string as `pattern`.
void SubstituteParameters(std::string& out, const std::string& pattern, const std::vector<TInputValue>& values)
{
  out.clear();
  size_t from = 0;
  size_t next = 0;
  for (size_t at = pattern.find("%s"); at != std::string::npos; at = pattern.find("%s", from)) {
    // With more markers than values the output ends at the last value put in: "a %s b %s c" with
    // the single text X gives "a X".
    if (next >= values.size())
      return;
    out.append(pattern, from, at - from);
    std::string text;
    values[next++].GetText(text);
    out += text;
    // The search goes on in the pattern, past the marker, so a %s inside an inserted text is not
    // replaced.
    from = at + 2;
  }
  out.append(pattern, from, std::string::npos);
}
