// Tagged values: a type code and a 32-byte payload. TVarValue carries the
// values of property grids, TInputValue what the interactive tools pass
// around. Both own the text they carry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/GeometryTypes.h"

class TVarValue {
public:
  enum Type {
    vtEmpty = 1,
    vtBool = 2,
    vtByte = 3,
    vtInt = 4,
    vtDouble = 5,
    vtText = 6,
    vt8Bytes = 7,
    vt16Bytes = 8,
    vtPoint = 9,
    vt32Bytes = 10,
    vtIndex = 11,
    vtColor = 12,
  };

  TVarValue() = default;
  TVarValue(const TVarValue& other) { Assign(other); }
  // Takes the other's payload, text included; the other is left empty.
  TVarValue(TVarValue&& other) noexcept;
  TVarValue& operator=(const TVarValue& other) { return Assign(other); }
  ~TVarValue() { Clear(); }

  static TVarValue Int(std::int32_t v, int type = vtInt);
  static TVarValue Double(double v);
  static TVarValue Color(std::uint32_t colour) { return Int(std::int32_t(colour), vtColor); }
  static TVarValue Text(const std::string& text);

  // Frees an owned text; the value becomes empty.
  void Clear();
  // A copy of the other's type and payload, with a text of its own. The
  // text this value held is freed; assigning a value to itself changes
  // nothing.
  TVarValue& Assign(const TVarValue& other);

  int GetType() const { return m_type; }
  std::int32_t GetInt() const;
  double GetDouble() const;
  // Empty unless the type is a text.
  std::string GetText() const;
  const unsigned char* Payload() const { return m_payload; }
  unsigned char* Payload() { return m_payload; }

private:
  char* TextPointer() const;
  std::int32_t m_type = vtEmpty;
  alignas(8) unsigned char m_payload[32] = {};
};

class TInputValue {
public:
  enum Type {
    ivEmpty = 1,
    ivInt = 2,
    ivDouble = 3,
    ivWindowPoint = 4,
    ivTwoDoubles = 5,
    ivPoint = 6,
    ivFourDoubles = 7,
    ivText = 8,
    iv16Bytes = 9,
    // A pointer for the tools that use it.
    ivPointer = 10,
  };

  TInputValue() = default;
  TInputValue(const TInputValue& other) { Assign(other); }
  TInputValue(TInputValue&& other) noexcept;
  TInputValue& operator=(const TInputValue& other) { return Assign(other); }
  ~TInputValue() { Clear(); }

  void Clear();
  TInputValue& Assign(const TInputValue& other);

  TInputValue& SetInt(std::int32_t v);
  TInputValue& SetDouble(double v);
  TInputValue& SetDoubles(const double* v, int count);
  TInputValue& SetPoint(const T3DPoint& p);
  TInputValue& SetWindowPoint(int x, int y);
  TInputValue& SetText(const std::string& text);
  TInputValue& SetPointer(void* p);

  int GetType() const { return m_type; }
  // The double of a real, the int of an integer, else 0.
  double AsDouble() const;
  T3DPoint GetPoint() const;
  void* GetPointer() const;
  // The value as the command line shows it (empty for a window point).
  void GetText(std::string& text) const;

private:
  char* TextPointer() const;
  std::int32_t m_type = ivEmpty;
  alignas(8) unsigned char m_payload[32] = {};
};

// The template with each "%s" replaced by the text of the next value; a
// "%s" left without a value ends the result there.
void SubstituteParameters(std::string& out, const std::string& pattern, const std::vector<TInputValue>& values);
