/*
 * Turns doubles into text and back with '.' as the decimal point. Reading uses strtod_l with a "C"
 * numeric locale made on first use; writing uses std::to_chars, which ignores locales, once NaN
 * and infinities have been given their own spellings. The field reader adds the test that the text
 * is a single finite number.
 */
#include "foundation/NumberText.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {

// The "C" numeric locale, made once and kept for the life of the program.
class CLocale {
public:
  CLocale() : m_locale(newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0))) {}
  ~CLocale()
  {
    if (m_locale)
      freelocale(m_locale);
  }
  // The destructor frees the handle, so a copy would free it twice.
  CLocale(const CLocale&) = delete;
  CLocale& operator=(const CLocale&) = delete;
  locale_t Get() const { return m_locale; }

private:
  locale_t m_locale;
};

locale_t NumericCLocale()
{
  static const CLocale locale;
  return locale.Get();
}

// Non-finite values in printf's spelling.
std::string NonFinite(double value)
{
  if (std::isnan(value))
    return std::signbit(value) ? "-nan" : "nan";
  return value < 0 ? "-inf" : "inf";
}

} // namespace

double ReadCDouble(const char* text, const char** end)
{
  char* stop = nullptr;
  const locale_t c = NumericCLocale();
  // If the "C" locale could not be made, plain strtod reads instead and follows the process
  // locale.
  const double value = c ? strtod_l(text, &stop, c) : std::strtod(text, &stop);
  if (end)
    *end = stop;
  return value;
}

std::string WriteFixed(double value, int decimals)
{
  if (!std::isfinite(value))
    return NonFinite(value);
  // Fixed notation of the largest double needs 309 digits before the point.
  char buffer[400 + 64];
  // The cap keeps the longest result, a sign, 309 digits, the point and 64 decimals, within the
  // buffer.
  if (decimals > 64)
    decimals = 64;
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, r.ptr);
}

std::string WriteExponent(double value, int decimals, int exponentDigits)
{
  if (!std::isfinite(value))
    return NonFinite(value);
  char buffer[128];
  if (decimals > 64)
    decimals = 64;
  const auto r =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, decimals);
  const std::string text(buffer, r.ptr);
  // to_chars writes "<mantissa>e<sign><digits>"; rebuild the exponent with
  // the digits asked for.
  const size_t e = text.find('e');
  std::string out = text.substr(0, e + 1);
  const char sign = text[e + 1];
  std::string digits = text.substr(e + 2);
  // One digit always stays, so a zero exponent is still written. With 3 exponent digits,
  // "1.23e+05" goes from "05" to "5" to "005", giving "1.23e+005".
  while (digits.size() > 1 && digits[0] == '0')
    digits.erase(digits.begin());
  while (static_cast<int>(digits.size()) < exponentDigits)
    digits.insert(digits.begin(), '0');
  out += sign;
  out += digits;
  return out;
}

bool ReadFieldNumber(const std::string& text, double& value)
{
  const char* end = nullptr;
  const double v = ReadCDouble(text.c_str(), &end);
  if (end == text.c_str())
    return false;
  while (*end == ' ')
    ++end;
  // "7 kN" fails on the rest of the text, "1e999" because it overflows to infinity.
  if (*end != '\0' || !std::isfinite(v))
    return false;
  value = v;
  return true;
}
