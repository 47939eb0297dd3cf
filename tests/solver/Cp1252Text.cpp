#include "solver/Cp1252Text.h"

namespace TarqTest {

namespace {

// Code points of bytes 0x80 to 0x9F; 0 where the code page defines none.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void AppendUtf8(std::string& out, char32_t c)
{
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

} // namespace

std::string FromCp1252(std::string_view bytes)
{
  std::string out;
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    char32_t c = b;
    if (b >= 0x80 && b < 0xA0)
      c = kHighControls[b - 0x80] != 0 ? kHighControls[b - 0x80] : 0xFFFD;
    AppendUtf8(out, c);
  }
  return out;
}

bool LooksMisencoded(std::string_view decoded)
{
  // A UTF-8 lead byte of a Latin letter reads as these two letters.
  return decoded.find("\xC3\x83") != std::string_view::npos || decoded.find("\xC3\x82") != std::string_view::npos ||
         decoded.find("\xEF\xBF\xBD") != std::string_view::npos;
}

} // namespace TarqTest
