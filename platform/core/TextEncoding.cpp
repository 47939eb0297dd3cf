/*
 * Converts text between UTF-8 and Windows code page 1252, and from UTF-16 and, through iconv,
 * other character sets to UTF-8. AppendUtf8 and NextUtf8 write and read one code point at a time,
 * and the conversions are loops around them, except that Decode leaves valid input to iconv. Bad
 * input does not stop a conversion: Utf8ToCp1252 puts '?' in its place, Decode and Utf16ToUtf8 put
 * U+FFFD, and the rest goes on.
 */
#include "platform/core/TextEncoding.h"

#include <iconv.h>

#include <cerrno>

namespace Platform {

namespace {

// Code points of bytes 0x80-0x9F; the rest of the code page equals Latin-1.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Answers the byte for a code point, or -1 when the page has none. 0x20AC is at index 0 of the
// table and becomes 0x80; 0x81 stands for itself at index 1, so that byte survives a round trip.
int EncodeOne(char32_t cp)
{
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
    return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == cp)
      return 0x80 + i;
  return -1;
}

} // namespace

// 0x20AC takes the three-byte form E2 82 AC. The value is not checked here, so callers must pass a
// valid code point.
void AppendUtf8(std::string& out, char32_t cp)
{
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// `pos` must lie inside the text. Success moves it past the sequence, failure by one byte, so a
// loop gets further each time and can pick up at the next valid start.
bool NextUtf8(std::string_view text, size_t& pos, char32_t& cp)
{
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b0 = byte(pos);
  int extra;
  char32_t min;
  if (b0 < 0x80) {
    cp = b0;
    ++pos;
    return true;
  } else if ((b0 & 0xE0) == 0xC0) {
    extra = 1, min = 0x80, cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, min = 0x800, cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, min = 0x10000, cp = b0 & 0x07;
  } else {
    ++pos;
    return false;
  }
  if (pos + extra >= text.size()) {
    ++pos;
    return false;
  }
  for (int i = 1; i <= extra; ++i) {
    const unsigned char b = byte(pos + i);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return false;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // `min` refuses forms longer than needed: C0 80 decodes to 0, which belongs in a single byte.
  // Surrogates are not valid in UTF-8 either.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return false;
  }
  pos += extra + 1;
  return true;
}

std::string Cp1252ToUtf8(std::string_view bytes)
{
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b >= 0x80 && b < 0xA0)
      AppendUtf8(out, kHigh[b - 0x80]);
    else
      AppendUtf8(out, b);
  }
  return out;
}

std::string Utf8ToCp1252(std::string_view text, int* replaced)
{
  std::string out;
  out.reserve(text.size());
  int bad = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    char32_t cp;
    // A cut sequence costs one '?' per byte: E2 82 at the end of the text gives two.
    const int b = NextUtf8(text, pos, cp) ? EncodeOne(cp) : -1;
    if (b < 0) {
      out += '?';
      ++bad;
    } else {
      out += static_cast<char>(b);
    }
  }
  if (replaced)
    *replaced = bad;
  return out;
}

bool FitsCp1252(std::string_view text)
{
  int bad = 0;
  // Counts replacements rather than looking for '?', which the text may hold itself.
  Utf8ToCp1252(text, &bad);
  return bad == 0;
}

TCodePageDecoder::TCodePageDecoder(const std::string& charset)
{
  iconv_t cd = iconv_open("UTF-8", charset.c_str());
  // iconv_open reports failure as -1, not null, so that value must not reach m_handle, which is
  // tested for null elsewhere.
  if (cd != iconv_t(-1))
    m_handle = cd;
}

TCodePageDecoder::~TCodePageDecoder()
{
  if (m_handle)
    iconv_close(iconv_t(m_handle));
}

std::string TCodePageDecoder::Decode(std::string_view bytes)
{
  std::string out;
  if (!m_handle)
    return out;
  const iconv_t cd = iconv_t(m_handle);
  iconv(cd, nullptr, nullptr, nullptr, nullptr); // a fresh shift state for every text
  char buffer[256];
  char* in = const_cast<char*>(bytes.data());
  size_t left = bytes.size();
  while (left > 0) {
    char* to = buffer;
    size_t room = sizeof buffer;
    const size_t done = iconv(cd, &in, &left, &to, &room);
    out.append(buffer, size_t(to - buffer));
    if (done != size_t(-1))
      break;
    // The full buffer has just been emptied into `out`, and iconv has moved `in` and `left` on, so
    // the next round resumes there.
    if (errno == E2BIG)
      continue;
    // An invalid or cut sequence: one byte is replaced and the rest goes on.
    AppendUtf8(out, 0xFFFD);
    ++in, --left;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  // Whatever a stateful code page still holds (a shift back).
  char* to = buffer;
  size_t room = sizeof buffer;
  iconv(cd, nullptr, nullptr, &to, &room);
  out.append(buffer, size_t(to - buffer));
  return out;
}

std::string Utf16ToUtf8(const char16_t* units, size_t count)
{
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    char32_t cp = units[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, and the second unit is skipped. A half
      // without its partner becomes U+FFFD below.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

int HexDigitValue(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

} // namespace Platform
