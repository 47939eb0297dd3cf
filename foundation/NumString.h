// Number strings: a text that is always the formatted form of a value.
//
// CNumString holds a value in an internal unit, the unit it is shown in and
// a format record, and is itself the formatted text ("12.50 kN"). Dialog
// fields, grids, tables and reports set values through it and read typed
// texts back through it. Numbers are written with '.' whatever the process
// locale.
//
//   CNumString s;
//   s.SetUnits(TUnitsType("N"), TUnitsType("kN"));
//   s.SetValue(12500);        // s == "12.50 kN", s.GetValue() == 12500
//   s.SetText("7 kN");        // GetValue() == 7000
//   s.SetText("2*3.5");       // taken in kN: GetValue() == 7000
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/Units.h"

// Flags of the format record.
enum : std::int32_t {
  NF_AUTOMATIC = 0x00,     // notation chosen by the value's size
  NF_FIXED = 0x01,         // always fixed notation
  NF_EXPONENT = 0x02,      // always exponent notation
  NF_NOTATION = 0x03,      // mask of the notation
  NF_SIGN = 0x04,          // always write the sign
  NF_UNIT = 0x08,          // append a blank and the unit symbol
  NF_EXPONENT_SIGN = 0x10, // keep the "+" of a positive exponent
  NF_BLANK_SIGN = 0x20,    // a blank where a positive sign would stand
  NF_TRIM_ZEROS = 0x40,    // remove trailing zeros of the fraction
};

// How a value is written.
struct TNumFormat {
  std::int32_t flags = NF_AUTOMATIC;
  std::uint8_t decimals = 2;       // digits after the decimal point
  std::uint8_t width = 0;          // minimum field width; 0 = none
  std::uint8_t exponentDigits = 2; // minimum exponent digits kept
  double zeroThreshold = 0.0;      // magnitudes not above it are written as 0
};

// The text shown for a value that is not a number (NaN or infinite), and by
// edit fields that stand for several different values.
inline constexpr const char* kUndefinedValueText = "*VARIE*";

class CNumString : public std::string {
public:
  // Value 0, the default format (automatic, 2 decimals), no units: "0.00".
  CNumString();
  explicit CNumString(double value);
  CNumString(const CNumString& other) = default;
  CNumString& operator=(const CNumString& other) = default;
  virtual ~CNumString();

  // Copies every member: text, units, value, format record, format text.
  CNumString& Assign(const CNumString& other);

  // Formats a value. A null format means the object's own (and the result
  // then also becomes the object's text); a null unit the internal unit; a
  // null value the object's value. Returns `out`.
  const std::string& Format(std::string& out, const TNumFormat* format = nullptr,
                            const TUnitsType* unit = nullptr, const double* value = nullptr);

  // Prints one value in exponent notation with a format text such as
  // "%+8.3e" (flags '+', '-', ' ', '0'; width; precision), then shortens the
  // exponent from its three-digit signed form ("1.23e+005") as the object's
  // format asks: without NF_EXPONENT_SIGN the "+" goes; leading zeros go
  // down to the format's exponent digits. Returns `out`.
  const std::string& PrintNumber(std::string& out, const std::string& formatText, double value) const;

  // Stores a value given in the internal unit and shows it in the display
  // unit.
  CNumString& SetValue(double value);
  double GetValue() const { return m_value; }

  // Sets the internal unit (and NF_UNIT when it is not empty). The display
  // unit becomes `display` when it has the internal unit's dimension, the
  // internal unit when `display` is empty, and stays otherwise. Answers 1.
  // The text is not reformatted.
  int SetUnits(const TUnitsType& internal, const TUnitsType& display);
  // The same from unit texts, parsed with error messages. An empty display
  // text means the internal unit. Answers 0.
  int SetUnitText(std::string_view internalText, std::string_view displayText);
  const TUnitsType& GetInternalUnit() const { return m_internal; }
  const TUnitsType& GetDisplayUnit() const { return m_display; }

  // Takes a text typed by the user: a number or arithmetic expression,
  // optionally followed by a blank and a unit ("5 kN", "2*3.5 kN"). A unit
  // of the internal dimension converts; no unit (or one of another
  // dimension) means the display unit. A text that cannot be read is shown
  // as typed and the value stays.
  CNumString& SetText(std::string_view text);

  // Mode nonzero: `out` is the value shown in `unit` (nothing stored).
  // Mode 0: the stored value is taken to be in `unit`, converted into the
  // internal unit and stored; `out` shows it in the display unit. `out` is
  // empty and nothing changes when `unit` has another dimension. The
  // object's text is not changed.
  const std::string& ConvertTo(std::string& out, const TUnitsType& unit, int mode);

  // The value with all its digits, for exact output in tables: "2.5", "0.",
  // "1.e+11".
  const std::string& FormatDoubleExact(std::string& out) const;

  const TNumFormat& GetFormat() const { return m_format; }
  void SetFormat(const TNumFormat& format) { m_format = format; }
  // The printf-style format text last built from a format record ("%.2lf").
  const std::string& GetFormatText() const { return m_formatText; }
  const std::string& Text() const { return *this; }

private:
  void SetTextOnly(const std::string& text) { std::string::assign(text); }

  TNumFormat m_format;
  TUnitsType m_internal;
  TUnitsType m_display;
  double m_value = 0.0;
  std::string m_formatText;
};
