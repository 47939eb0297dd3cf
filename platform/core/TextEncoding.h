// Conversion between the program's UTF-8 text and the single-byte code page
// 1252 of its files, archives and RTF.
#pragma once

#include <string>
#include <string_view>

namespace Platform {

// Decodes code-page 1252 bytes. Every byte has a form: the five bytes that
// the code page leaves unassigned map to the C1 controls of the same value,
// as Windows does, so a decode followed by an encode gives back the bytes.
std::string Cp1252ToUtf8(std::string_view bytes);

// Encodes UTF-8 text. A character with no code-page form (or a malformed
// UTF-8 sequence) becomes '?'; `replaced`, when given, counts them.
std::string Utf8ToCp1252(std::string_view text, int* replaced = nullptr);

// True when every character of the text has a code-page 1252 form.
bool FitsCp1252(std::string_view text);

// Decodes the bytes of another code page, named as iconv names it ("CP1251",
// "CP932", "BIG5"). A sequence the code page does not hold becomes U+FFFD.
// A name iconv does not know leaves the decoder closed.
class TCodePageDecoder {
public:
  explicit TCodePageDecoder(const std::string& charset);
  ~TCodePageDecoder();
  TCodePageDecoder(const TCodePageDecoder&) = delete;
  TCodePageDecoder& operator=(const TCodePageDecoder&) = delete;

  bool IsOpen() const { return m_handle != nullptr; }
  std::string Decode(std::string_view bytes);

private:
  void* m_handle = nullptr;
};

// Decodes UTF-16LE code units (as archives of Unicode builds hold them).
std::string Utf16ToUtf8(const char16_t* units, size_t count);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t cp);

// Reads one code point from UTF-8 text at `pos` and advances it. Answers
// false (and skips one byte) on a malformed sequence.
bool NextUtf8(std::string_view text, size_t& pos, char32_t& cp);

// The value of a hexadecimal digit of either case, or -1.
int HexDigitValue(char c);

} // namespace Platform
