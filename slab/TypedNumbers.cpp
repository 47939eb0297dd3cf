#include "slab/TypedNumbers.h"

#include <cctype>
#include <cmath>

namespace {

bool IsDigit(char c)
{
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

} // namespace

std::optional<std::string> ReadDecimalCommas(std::string_view typed)
{
  std::string out(typed);
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] != ',')
      continue;
    if (i == 0 || i + 1 == out.size() || !IsDigit(out[i - 1]) || !IsDigit(out[i + 1]))
      return std::nullopt;
    size_t begin = i, end = i + 1;
    while (begin > 0 && IsDigit(out[begin - 1]))
      --begin;
    while (end < out.size() && IsDigit(out[end]))
      ++end;
    // A number with a point, or a second comma, has its commas grouping
    // thousands or is no number at all.
    if ((begin > 0 && (out[begin - 1] == '.' || out[begin - 1] == ',')) ||
        (end < out.size() && (out[end] == '.' || out[end] == ',')))
      return std::nullopt;
    // One to three digits, then three: a thousands separator as much as a
    // decimal sign, except after a lone nought.
    const std::string_view whole = std::string_view(out).substr(begin, i - begin);
    if (end - i - 1 == 3 && whole.size() <= 3 && whole.find_first_not_of('0') != std::string_view::npos)
      return std::nullopt;
    out[i] = '.';
  }
  return out;
}

double GetTypedHalfDigit(std::string_view typed)
{
  size_t i = 0;
  while (i < typed.size() && std::isspace(static_cast<unsigned char>(typed[i])))
    ++i;
  if (i < typed.size() && (typed[i] == '+' || typed[i] == '-'))
    ++i;
  int figures = 0, decimals = 0;
  bool point = false, leading = true, digits = false;
  for (; i < typed.size(); ++i) {
    const char c = typed[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (!IsDigit(c))
      break;
    digits = true;
    if (point)
      ++decimals;
    if (c != '0')
      leading = false;
    if (!leading)
      ++figures;
  }
  if (!digits || figures < 3)
    return 0;
  // After the number only blanks and a unit word: no exponent, no
  // operator, no second number.
  if (i < typed.size() && !std::isspace(static_cast<unsigned char>(typed[i])))
    return 0;
  while (i < typed.size() && std::isspace(static_cast<unsigned char>(typed[i])))
    ++i;
  const std::string_view rest = typed.substr(i);
  if (!rest.empty() && !std::isalpha(static_cast<unsigned char>(rest[0])) &&
      static_cast<unsigned char>(rest[0]) < 0x80)
    return 0;
  for (const char c : rest)
    if (std::isspace(static_cast<unsigned char>(c)) || c == '+' || c == '*' || c == '(' || c == ')')
      return 0;
  return 0.5 * std::pow(10.0, -decimals);
}

double RoundInwards(double value, bool upwards)
{
  if (!std::isfinite(value) || value == 0)
    return value;
  const double size = std::fabs(value);
  const double top = std::pow(10.0, std::floor(std::log10(size)));
  for (double decade = top; decade >= top * 1e-3; decade /= 10)
    for (double multiple : {5.0, 2.0, 1.0}) {
      const double step = multiple * decade;
      double steps = value / step;
      // A value already on the step stays there, whatever its last bits.
      if (std::fabs(steps - std::round(steps)) < 1e-9 * std::max(1.0, std::fabs(steps)))
        steps = std::round(steps);
      const double rounded = (upwards ? std::ceil(steps) : std::floor(steps)) * step;
      if (std::fabs(rounded - value) <= size / 20)
        return rounded;
    }
  return value;
}
