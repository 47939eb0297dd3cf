/*
 * Stores and copies the entries of the RTF header tables and reads measurements out of style
 * formats. Each entry kind serializes the base name and number first and then its own fields, in
 * one fixed order for both directions. Texts pass through a conversion between code page 1252 in
 * memory and UTF-8 in the archive. The style queries search the raw format text on every call, so
 * they follow a change of m_format at once.
 */
#include "reports/RtfItems.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/Archive.h"
#include "platform/core/TextEncoding.h"

IMPLEMENT_SERIAL(TRTFItem, CObject, 1)
IMPLEMENT_SERIAL(TFontItem, TRTFItem, 1)
IMPLEMENT_SERIAL(TColorItem, TRTFItem, 1)
IMPLEMENT_SERIAL(TStyleSheetItem, TRTFItem, 1)
IMPLEMENT_SERIAL(TListItem, TRTFItem, 1)
IMPLEMENT_SERIAL(TListOverrideItem, TRTFItem, 1)

namespace {

// Entry texts are the RTF's own bytes; archive strings are program text.
void StoreText(CArchive& ar, const std::string& bytes)
{
  ar << Platform::Cp1252ToUtf8(bytes);
}

std::string LoadText(CArchive& ar)
{
  return Platform::Utf8ToCp1252(ar.ReadString());
}

void SerializeText(CArchive& ar, std::string& bytes)
{
  if (ar.IsStoring())
    StoreText(ar, bytes);
  else
    bytes = LoadText(ar);
}

// Value of a keyword in a formatting text: the window of the last three
// characters is compared with the keyword; the value is what follows up to
// the next backslash, read as a signed decimal. `nth` counts occurrences
// from 1; with fewer occurrences the last one counts. Answers false when
// the keyword does not occur.
bool ReadKeywordValue(const std::string& text, const char* keyword, int nth, int& value)
{
  int found = 0;
  size_t valueAt = std::string::npos;
  // i is the last character of the window, so a text shorter than three characters has no match.
  // In "\li1134\ri284" the match ends at 2, the value starts at 3 and the next backslash is at 7,
  // giving 1134.
  for (size_t i = 2; i < text.size(); ++i) {
    if (text.compare(i - 2, 3, keyword) != 0)
      continue;
    ++found;
    valueAt = i + 1;
    if (found == nth)
      break;
  }
  if (!found)
    return false;
  size_t end = text.find('\\', valueAt);
  if (end == std::string::npos)
    end = text.size();
  const std::string digits = text.substr(valueAt, end - valueAt);
  // strtol stops at the first character that is not part of the number: "18 " gives 18, and a
  // keyword without digits gives 0.
  value = static_cast<int>(std::strtol(digits.c_str(), nullptr, 10));
  return true;
}

} // namespace

void TRTFItem::Serialize(CArchive& ar)
{
  SerializeText(ar, m_name);
  if (ar.IsStoring()) {
    ar << static_cast<std::int32_t>(m_number);
  } else {
    std::int32_t n;
    ar >> n;
    m_number = n;
  }
}

void TRTFItem::CopyFrom(const TRTFItem& other)
{
  m_name = other.m_name;
  m_number = other.m_number;
}

void TFontItem::Serialize(CArchive& ar)
{
  TRTFItem::Serialize(ar);
  SerializeText(ar, m_family);
  // The structure goes out as raw bytes, so its size and layout are part of the archive format.
  if (ar.IsStoring())
    ar.Write(&m_logFont, sizeof m_logFont);
  else
    ar.Read(&m_logFont, sizeof m_logFont);
}

void TFontItem::CopyFrom(const TRTFItem& other)
{
  TRTFItem::CopyFrom(other);
  // Given an entry of another kind, only the name and number are taken over; the other CopyFrom
  // overrides do the same.
  if (auto* font = dynamic_cast<const TFontItem*>(&other))
    m_family = font->m_family;
}

std::string TFontItem::FormatReference() const
{
  return "\\f" + std::to_string(m_number);
}

void TFontItem::FillLogFont()
{
  m_logFont = LOGFONT{};
  m_logFont.lfHeight = -160; // 8 points in twips
  // The structure was zeroed above and the last byte is left out of the copy, so a face name that
  // is too long is cut but still terminated.
  std::strncpy(m_logFont.lfFaceName, m_name.c_str(), sizeof m_logFont.lfFaceName - 1);
}

void TColorItem::Serialize(CArchive& ar)
{
  TRTFItem::Serialize(ar);
  if (ar.IsStoring()) {
    ar << static_cast<std::int32_t>(m_colour);
  } else {
    std::int32_t c;
    ar >> c;
    m_colour = static_cast<COLORREF>(c);
  }
  SerializeText(ar, m_description);
}

void TColorItem::CopyFrom(const TRTFItem& other)
{
  TRTFItem::CopyFrom(other);
  if (auto* colour = dynamic_cast<const TColorItem*>(&other)) {
    m_colour = colour->m_colour;
    m_description = colour->m_description;
  }
}

void TStyleSheetItem::Serialize(CArchive& ar)
{
  TRTFItem::Serialize(ar);
  SerializeText(ar, m_format);
}

void TStyleSheetItem::CopyFrom(const TRTFItem& other)
{
  TRTFItem::CopyFrom(other);
  if (auto* style = dynamic_cast<const TStyleSheetItem*>(&other))
    m_format = style->m_format;
}

int TStyleSheetItem::GetTabStop(int n) const
{
  int value = 0;
  if (n <= 0 || !ReadKeywordValue(m_format, "\\tx", n, value))
    return 0;
  return value;
}

int TStyleSheetItem::GetFontSize() const
{
  int value = 0;
  return ReadKeywordValue(m_format, "\\fs", 1, value) ? value : 0;
}

int TStyleSheetItem::GetFirstLineStart() const
{
  int li = 0, fi = 0;
  ReadKeywordValue(m_format, "\\li", 1, li);
  // Without "\fi" the left indent alone is the start, and li is still 0 when "\li" is absent too.
  if (!ReadKeywordValue(m_format, "\\fi", 1, fi))
    return li;
  return fi >= 0 ? fi : li + fi;
}

int TStyleSheetItem::GetCharsPerLine(int n) const
{
  const long long a = GetTabStop(n), b = GetFirstLineStart(), c = GetFontSize();
  // A missing tab stop, start or size is read as 0, and any one of them makes the answer 0.
  if (a * b * c == 0)
    return 0;
  const int w = CourierNewDigitWidthTwips(static_cast<int>(c / 2 * 2));
  // A size of one half-point rounds down to no points and a width of 0, which must not reach the
  // division.
  if (w <= 0)
    return 0;
  return static_cast<int>((a - b) / w + 1);
}

int CourierNewDigitWidthTwips(int halfPoints)
{
  // The em is the size in points times 20 twips.
  const long long em = static_cast<long long>(halfPoints / 2) * 20;
  // Adding half the divisor rounds to the nearest twip. Size 18 is 9 points, an em of 180: (180 *
  // 1229 + 1024) / 2048 = 108.
  return static_cast<int>((em * 1229 + 1024) / 2048);
}

void TListItem::Serialize(CArchive& ar)
{
  TRTFItem::Serialize(ar);
  SerializeText(ar, m_text);
}

void TListItem::CopyFrom(const TRTFItem& other)
{
  TRTFItem::CopyFrom(other);
  if (auto* list = dynamic_cast<const TListItem*>(&other))
    m_text = list->m_text;
}

void TListOverrideItem::Serialize(CArchive& ar)
{
  TRTFItem::Serialize(ar);
  SerializeText(ar, m_text);
}

void TListOverrideItem::CopyFrom(const TRTFItem& other)
{
  TRTFItem::CopyFrom(other);
  if (auto* list = dynamic_cast<const TListOverrideItem*>(&other))
    m_text = list->m_text;
}

std::string FormatHexColor(COLORREF colour)
{
  char text[16];
  std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(colour));
  std::string s = text;
  // Pure green is 0xFF00, printed as "FF00" and padded to "00FF00". A value above 0xFFFFFF keeps
  // its seven or eight digits.
  while (s.size() < 6)
    s.insert(s.begin(), '0');
  return s;
}
