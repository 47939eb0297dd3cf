/*
 * Holds a value in its internal unit and produces the text shown for it in a display unit, and
 * reads such text back. Setters convert the value with the unit factors and pass it to Format,
 * which picks the notation, builds a printf-like format text and has it interpreted by
 * ParseConversion and WriteConverted; exponents take the way through PrintNumber. Format stores
 * the text itself only when it runs with the object's own format, so methods that pass a copy
 * decide on their own what to store. Units are convertible only when their codes are equal.
 */
#include "foundation/NumString.h"

#include <cmath>

#include "foundation/NumberText.h"

namespace {

// A printf conversion as Format builds them: "%[flags][width][.precision](lf|e)".
struct TConversion {
  bool plus = false, left = false, blank = false, zero = false;
  int width = 0;
  // -1 means that none was given; WriteConverted then uses 6, as printf does.
  int precision = -1;
  char conversion = 'f';
};

TConversion ParseConversion(const std::string& text)
{
  TConversion conv;
  size_t p = text.find('%');
  // Without a percent sign nothing is parsed and the defaults stand. "%+12.3lf" gives plus, width
  // 12, precision 3 and fixed notation.
  p = p == std::string::npos ? text.size() : p + 1;
  for (; p < text.size(); ++p) {
    const char c = text[p];
    if (c == '+')
      conv.plus = true;
    else if (c == '-')
      conv.left = true;
    else if (c == ' ')
      conv.blank = true;
    else if (c == '0')
      conv.zero = true;
    else
      break;
  }
  // Limited at each digit, so a long run of digits cannot overflow the int.
  for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p)
    conv.width = std::min(conv.width * 10 + (text[p] - '0'), 4096);
  if (p < text.size() && text[p] == '.') {
    // A point without digits means precision 0, not the default.
    conv.precision = 0;
    for (++p; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p)
      conv.precision = std::min(conv.precision * 10 + (text[p] - '0'), 64);
  }
  while (p < text.size() && text[p] == 'l')
    ++p;
  if (p < text.size() && (text[p] == 'e' || text[p] == 'E'))
    conv.conversion = 'e';
  return conv;
}

// Writes one value as printf would with the conversion, in the "C" locale; the
// exponent gets `exponentDigits` digits at least.
std::string WriteConverted(const TConversion& conv, double value, int exponentDigits)
{
  const int precision = conv.precision < 0 ? 6 : conv.precision;
  std::string body =
      conv.conversion == 'e' ? WriteExponent(value, precision, exponentDigits) : WriteFixed(value, precision);
  // A negative number already has its sign; of the two flags, plus wins over blank.
  if (body[0] != '-') {
    if (conv.plus)
      body.insert(body.begin(), '+');
    else if (conv.blank)
      body.insert(body.begin(), ' ');
  }
  const size_t width = static_cast<size_t>(conv.width);
  // Left alignment wins over zero padding. Zeros go behind the sign, so "-1.5" in width 6 becomes
  // "-001.5"; values that are not finite are padded with blanks.
  if (body.size() < width) {
    if (conv.left)
      body.append(width - body.size(), ' ');
    else if (conv.zero && std::isfinite(value))
      body.insert(body[0] == '-' || body[0] == '+' || body[0] == ' ' ? 1 : 0, width - body.size(), '0');
    else
      body.insert(0, width - body.size(), ' ');
  }
  return body;
}

// Removes the zeros at the end of the fraction of the mantissa; the point
// stays.
void TrimFractionZeros(std::string& text)
{
  size_t end = text.find_first_of("eE");
  if (end == std::string::npos)
    end = text.size();
  // Without a point there is no fraction, and the zeros of "100" must stay. "1.500e05" becomes
  // "1.5e05" and "2.000" becomes "2.".
  const size_t dot = text.rfind('.', end);
  if (dot == std::string::npos)
    return;
  size_t last = end;
  while (last > dot + 1 && text[last - 1] == '0')
    --last;
  text.erase(last, end - last);
}

// A value converted between two units; unchanged when either has no size.
double Convert(double value, const TUnitsType& from, const TUnitsType& to)
{
  // Factors lead to a common base: 2 in a unit of factor 1000 is 2000 in a unit of factor 1.
  return from.factor != 0.0 && to.factor != 0.0 ? value * from.factor / to.factor : value;
}

} // namespace

CNumString::CNumString()
{
  // The local string is dropped; the call is made because Format without a format argument also
  // sets the object's text.
  std::string text;
  Format(text);
}

CNumString::CNumString(double value) : m_value(value)
{
  std::string text;
  Format(text);
}

CNumString::~CNumString() = default;

CNumString& CNumString::Assign(const CNumString& other)
{
  *this = other;
  return *this;
}

const std::string& CNumString::Format(std::string& out, const TNumFormat* format, const TUnitsType* unit,
                                      const double* value)
{
  // Each null argument falls back to the member. The default unit is the internal one, so a caller
  // that wants the display unit passes it together with the converted value.
  const TNumFormat& f = format ? *format : m_format;
  const TUnitsType& u = unit ? *unit : m_internal;
  const double v = value ? *value : m_value;
  const int width = f.width;
  const int decimals = f.decimals;

  // 1. The notation.
  bool exponent = false;
  switch (f.flags & NF_NOTATION) {
  case NF_FIXED:
    break;
  case NF_EXPONENT:
    exponent = true;
    break;
  default: {
    // Automatic notation: with width 8 and 3 decimals, values below 0.001 or above 1e8 get an
    // exponent; without a width the upper limit is 1e5. Zero and values within the threshold stay
    // fixed.
    const double a = std::fabs(v);
    if (v != 0.0 && a > f.zeroThreshold)
      exponent = (decimals > 0 && a < std::pow(10.0, -decimals)) || a > std::pow(10.0, width ? width : 5);
    break;
  }
  }

  // 2. The format text.
  std::string formatText = "%";
  // The blank sign also asks for a plus, which keeps a place for the sign until the last step
  // turns it into a blank.
  if (f.flags & (NF_SIGN | NF_BLANK_SIGN))
    formatText += '+';
  const char* tail = exponent ? "e" : "lf";
  // A width without decimals rounds fixed numbers to integers ("%8.0lf"), but leaves the exponent
  // form ("%8e") with the default 6 digits.
  if (width && decimals)
    formatText += std::to_string(width) + "." + std::to_string(decimals) + tail;
  else if (width)
    formatText += std::to_string(width) + (exponent ? "e" : ".0lf");
  else if (decimals)
    formatText += "." + std::to_string(decimals) + tail;
  else
    formatText += std::string(".0") + tail;
  m_formatText = formatText;

  // 3.-4. The number; a value that is no number is never shown as one.
  std::string text;
  if (!std::isfinite(v)) {
    text = kUndefinedValueText;
  } else {
    // Values within the threshold print as plain 0, which also avoids a negative zero.
    const double printed = std::fabs(v) > f.zeroThreshold ? v : 0.0;
    if (exponent)
      PrintNumber(text, formatText, printed);
    else
      text = WriteConverted(ParseConversion(formatText), printed, 2);

    // 5.-7. Trailing zeros, the unit, the blank sign.
    if (f.flags & NF_TRIM_ZEROS)
      TrimFractionZeros(text);
    // Added after the trimming, because TrimFractionZeros would take the e of a symbol such as deg
    // for an exponent and leave the zeros.
    if ((f.flags & NF_UNIT) && !u.symbol.empty())
      text += " " + u.symbol;
    if (f.flags & NF_BLANK_SIGN) {
      const size_t p = text.find_first_not_of(' ');
      if (p != std::string::npos && text[p] == '+')
        text[p] = ' ';
    }
  }

  // A caller that passes a format gets the text in out only.
  if (!format)
    SetTextOnly(text);
  out = text;
  return out;
}

const std::string& CNumString::PrintNumber(std::string& out, const std::string& formatText,
                                           double value) const
{
  // The exponent as "e+005" first, then shortened.
  std::string text = WriteConverted(ParseConversion(formatText), value, 3);
  const size_t e = text.find_first_of("eE");
  if (e != std::string::npos) {
    size_t digits = e + 1;
    // With two exponent digits and no sign flag, "1.5e+005" becomes "1.5e005" and then "1.5e05". A
    // minus always stays.
    if (digits < text.size() && text[digits] == '+' && !(m_format.flags & NF_EXPONENT_SIGN))
      text.erase(digits, 1);
    if (digits < text.size() && (text[digits] == '+' || text[digits] == '-'))
      ++digits;
    // Only leading zeros are removed, so an exponent such as 123 keeps its three digits.
    for (int n = 3 - m_format.exponentDigits; n > 0 && digits < text.size() && text[digits] == '0'; --n)
      text.erase(digits, 1);
  }
  out = text;
  return out;
}

CNumString& CNumString::SetValue(double value)
{
  m_value = value;
  // With an internal factor of 1 and a display factor of 0.001, the value 2 is shown as 2000.
  // m_value stays in the internal unit.
  const double shown = m_display.factor != 0.0 ? value * m_internal.factor / m_display.factor : value;
  std::string text;
  Format(text, nullptr, &m_display, &shown);
  return *this;
}

int CNumString::SetUnits(const TUnitsType& internal, const TUnitsType& display)
{
  m_internal = internal;
  if (!internal.IsEmpty())
    m_format.flags |= NF_UNIT;
  // A display unit with another code is ignored and the former one stays. The text is not rebuilt
  // here; it follows with the next SetValue or SetText.
  if (display.code == internal.code)
    m_display = display;
  else if (display.IsEmpty())
    m_display = internal;
  return 1;
}

int CNumString::SetUnitText(std::string_view internalText, std::string_view displayText)
{
  TUnitParser parser(0);
  TUnitsType internal;
  // When the text cannot be parsed the old internal unit stays, and the display unit is checked
  // against that one.
  if (parser.Parse(internalText, internal, true)) {
    m_internal = internal;
    m_format.flags |= NF_UNIT;
  }
  if (displayText.empty()) {
    m_display = m_internal;
  } else {
    TUnitsType display;
    if (parser.Parse(displayText, display, true) && display.code == m_internal.code)
      m_display = display;
  }
  return 0;
}

CNumString& CNumString::SetText(std::string_view text)
{
  TUnitParser parser(1);
  double number = 0.0;
  TUnitsType typed;
  // Text that is no number is kept as typed, and m_value does not change.
  if (!parser.ParseValueAndUnit(text, number, typed)) {
    SetTextOnly(std::string(text));
    return *this;
  }
  std::string result;
  // Passing a copy keeps Format from storing the text; it is stored once, at the end.
  TNumFormat format = m_format;
  if (m_internal.IsEmpty()) {
    m_internal = typed;
    m_value = number;
    Format(result, &format, &m_internal, &number);
  } else if (typed.code == m_internal.code) {
    // Holds the number in the typed unit for a moment; ConvertTo with mode 0 turns it into the
    // internal unit and formats it in the display unit.
    m_value = number;
    ConvertTo(result, typed, 0);
  } else {
    // No unit, or one of another dimension: the number is in the display unit.
    m_value = m_internal.factor != 0.0 ? number * m_display.factor / m_internal.factor : number;
    Format(result, &format, &m_display, &number);
  }
  SetTextOnly(result);
  return *this;
}

const std::string& CNumString::ConvertTo(std::string& out, const TUnitsType& unit, int mode)
{
  out.clear();
  // Units of another code give an empty text and leave the value alone.
  if (unit.code != m_internal.code)
    return out;
  TNumFormat format = m_format;
  // A non-zero mode only shows m_value in the given unit; mode 0 takes m_value as given in that
  // unit and replaces it by the internal value.
  if (mode) {
    const double shown = Convert(m_value, m_internal, unit);
    return Format(out, &format, &unit, &shown);
  }
  m_value = Convert(m_value, unit, m_internal);
  const double shown = m_display.factor != 0.0 ? m_value * m_internal.factor / m_display.factor : m_value;
  return Format(out, &format, &m_display, &shown);
}

const std::string& CNumString::FormatDoubleExact(std::string& out) const
{
  const double v = m_value;
  if (!std::isfinite(v)) {
    out = kUndefinedValueText;
    return out;
  }
  const double a = std::fabs(v);
  // Zero takes the fixed form and ends as "0."; 0.05 becomes "5.e-02".
  if (a > 1e10 || (v != 0.0 && a < 0.1)) {
    // "%.15e", zeros before the exponent removed.
    out = WriteExponent(v, 15, 2);
    const size_t e = out.find('e');
    size_t last = e;
    while (last > 0 && out[last - 1] == '0')
      --last;
    out.erase(last, e - last);
  } else {
    // "%10.15lf", zeros at the end removed.
    out = WriteFixed(v, 15);
    if (out.size() < 10)
      out.insert(0, 10 - out.size(), ' ');
    // Stops at the point at the latest, so 100 becomes "100." and keeps the zeros before it.
    while (!out.empty() && out.back() == '0')
      out.pop_back();
  }
  return out;
}
