/*
 * Stores, edits and writes one RTF document, and turns program text into RTF. The body grows
 * through the Append methods, which add raw RTF without escaping, so program text has to go
 * through TextToRtf first. Writing builds the whole document in memory: header and tables, then
 * the verbatim texts, then the body, then the brace that closes the group opened by the header.
 * Loading an archive fills a separate document and swaps it in at the end.
 */
#include "reports/RtfManager.h"

#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "platform/core/Archive.h"
#include "platform/core/Files.h"
#include "platform/core/MessageSink.h"
#include "platform/core/TextEncoding.h"

IMPLEMENT_SERIAL(TRtfManager, CObject, 1)

TRtfManager::TRtfManager() = default;
TRtfManager::~TRtfManager() = default;

namespace {

void SerializeBuffer(CArchive& ar, std::string& buffer)
{
  if (ar.IsStoring()) {
    // The length goes first because these buffers can hold NUL characters, so no terminator could
    // mark their end.
    ar.WriteCount(buffer.size());
    ar.Write(buffer.data(), buffer.size());
    return;
  }
  const std::uint64_t n = ar.ReadCount(1);
  std::string bytes(static_cast<size_t>(n), '\0');
  ar.Read(bytes.data(), bytes.size());
  buffer = std::move(bytes);
}

} // namespace

void TRtfManager::Serialize(CArchive& ar)
{
  if (ar.IsStoring()) {
    ar << static_cast<std::int32_t>(m_uc) << static_cast<std::int32_t>(m_deff);
    m_fonts.Serialize(ar);
    m_colors.Serialize(ar);
    m_styles.Serialize(ar);
    m_lists.Serialize(ar);
    m_listOverrides.Serialize(ar);
    for (std::string* text : {&m_info, &m_page, &m_section, &m_headers[0], &m_footers[0], &m_body})
      SerializeBuffer(ar, *text);
    return;
  }
  // Read into a new document first: a damaged archive leaves this one whole.
  TRtfManager read;
  std::int32_t uc, deff;
  // The reads must follow the order of the storing branch exactly; the archive holds no field
  // names to tell them apart.
  ar >> uc >> deff;
  read.m_uc = uc;
  read.m_deff = deff;
  read.m_fonts.Serialize(ar);
  read.m_colors.Serialize(ar);
  read.m_styles.Serialize(ar);
  read.m_lists.Serialize(ar);
  read.m_listOverrides.Serialize(ar);
  for (std::string* text :
       {&read.m_info, &read.m_page, &read.m_section, &read.m_headers[0], &read.m_footers[0], &read.m_body})
    SerializeBuffer(ar, *text);
  SwapStored(read);
}

void TRtfManager::SwapStored(TRtfManager& other)
{
  std::swap(m_uc, other.m_uc);
  std::swap(m_deff, other.m_deff);
  // This list and the swaps around it must cover what Serialize reads: a field left out here would
  // stay behind in the temporary document and be lost. Headers and footers 1 to 3 are not stored,
  // so loading leaves them alone.
  for (auto [mine, theirs] :
       {std::pair{&m_info, &other.m_info}, std::pair{&m_page, &other.m_page},
        std::pair{&m_section, &other.m_section}, std::pair{&m_headers[0], &other.m_headers[0]},
        std::pair{&m_footers[0], &other.m_footers[0]}, std::pair{&m_body, &other.m_body}})
    mine->swap(*theirs);
  m_fonts.Swap(other.m_fonts);
  m_colors.Swap(other.m_colors);
  m_styles.Swap(other.m_styles);
  m_lists.Swap(other.m_lists);
  m_listOverrides.Swap(other.m_listOverrides);
}

void TRtfManager::Swap(TRtfManager& other)
{
  SwapStored(other);
  // Slot 0 was exchanged by SwapStored; swapping it again here would undo that.
  for (int i = 1; i < 4; ++i) {
    m_headers[i].swap(other.m_headers[i]);
    m_footers[i].swap(other.m_footers[i]);
  }
  m_loaded.swap(other.m_loaded);
  std::swap(m_hasLoaded, other.m_hasLoaded);
}

int TRtfManager::SetDefaults(int flags)
{
  // Any other value answers 1, even when it holds none of the bits tested below.
  if (!flags)
    return 0;
  if (flags & 2)
    m_fonts.FillDefaults();
  if (flags & 4)
    m_colors.FillDefaults();
  if (flags & 8)
    m_styles.FillDefaults();
  if (flags & 0x10)
    m_lists.FillDefaults();
  return 1;
}

void TRtfManager::CopyTables(const TRtfManager& other, int flags)
{
  // This bit replaces the two defaults, while the table bits add to what is there. Lists and list
  // overrides are not copied.
  if (flags & 1) {
    m_uc = other.m_uc;
    m_deff = other.m_deff;
  }
  if (flags & 2)
    m_fonts.CopyItems(other.m_fonts);
  if (flags & 4)
    m_colors.CopyItems(other.m_colors);
  if (flags & 8)
    m_styles.CopyItems(other.m_styles);
}

TFontItem* TRtfManager::FindFont(const std::string& face) const
{
  // The cast is unchecked and relies on the font table being given TFontItem entries only, since
  // Add accepts any entry kind.
  return static_cast<TFontItem*>(m_fonts.Find(face));
}

TStyleSheetItem* TRtfManager::FindStyle(const std::string& name) const
{
  return static_cast<TStyleSheetItem*>(m_styles.Find(name));
}

int TRtfManager::RemoveText(const SRtfRange* range)
{
  if (!range) {
    m_body.clear();
    return 1;
  }
  // A negative start throws, while a reversed range or one past the end answers 0 and leaves the
  // body alone. In a body of 10 bytes, 4 to 7 removes three bytes and 4 to 11 is refused.
  if (range->start < 0)
    throw std::invalid_argument("RemoveText: negative start");
  if (range->start > range->end || static_cast<size_t>(range->end) > m_body.size())
    return 0;
  m_body.erase(static_cast<size_t>(range->start), static_cast<size_t>(range->end - range->start));
  return 1;
}

int TRtfManager::AppendString(std::string_view text, SRtfRange* range)
{
  const int before = static_cast<int>(m_body.size());
  // The range is set before the test for empty text, so an empty string still reports an empty
  // range at the end of the body.
  if (range) {
    range->start = before;
    range->end = before + static_cast<int>(text.size());
  }
  if (text.empty())
    return 0;
  m_body.append(text);
  return 1;
}

TRtfManager& TRtfManager::AppendText(const char* text)
{
  if (text)
    m_body.append(text);
  return *this;
}

TRtfManager& TRtfManager::AppendChar(char c)
{
  m_body.push_back(c);
  return *this;
}

TRtfManager& TRtfManager::AppendInt(int value)
{
  m_body.append(std::to_string(value));
  return *this;
}

TRtfManager& TRtfManager::AppendStyleReference(const TStyleSheetItem* style)
{
  // No delimiter follows the number: after "\s3" a digit would be read as part of it, so the
  // caller adds a space or another control word.
  if (style)
    m_body.append("\\s" + std::to_string(style->m_number));
  return *this;
}

std::string TRtfManager::GetText() const
{
  if (m_body.empty())
    throw std::invalid_argument("GetText: empty body");
  return m_body;
}

// Writing ------------------------------------------------------------------

void TRtfManager::WriteHeaderAndTables(std::string& s) const
{
  // This assignment discards what s held. The opening brace stays open here and is closed by
  // WriteDocument.
  s = "{\\rtf1\\ansi\\uc" + std::to_string(m_uc) + "\\deff" + std::to_string(m_deff) +
      "\\ansicpg1252\\deflang1040\\deflangfe1040\r\n";
  s += "{\\fonttbl";
  for (int i = 0; i < m_fonts.GetSize(); ++i)
    if (const TFontItem* f = m_fonts.GetFont(i)) {
      // A name right after a control word's letters or number would be
      // read as part of that word: a space delimits it.
      const std::string& family = f->m_family;
      // A family ending in a space needs nothing more; "\fnil" gets one, giving "{\f5\fnil
      // Arial;}". The cast is needed because isalnum is undefined for negative char values.
      const bool delimited = !family.empty() && !std::isalnum(static_cast<unsigned char>(family.back()));
      s += "{\\f" + std::to_string(f->m_number) + family + (delimited ? "" : " ") + f->m_name + ";}\r\n";
    }
  s += "}\r\n";
  if (m_colors.HasEntries()) {
    // The semicolon right after the keyword is an empty first entry, the automatic colour, so the
    // first colour written has index 1.
    s += "{\\colortbl;";
    for (int i = 0; i < m_colors.GetSize(); ++i)
      if (const TColorItem* c = m_colors.GetColor(i))
        s += "\\red" + std::to_string(GetRValue(c->m_colour)) + "\\green" +
             std::to_string(GetGValue(c->m_colour)) + "\\blue" + std::to_string(GetBValue(c->m_colour)) +
             ";\r\n";
    s += "}\r\n";
  }
  if (m_styles.HasEntries()) {
    s += "{\\stylesheet";
    for (int i = 0; i < m_styles.GetSize(); ++i)
      if (auto* st = static_cast<const TStyleSheetItem*>(m_styles.GetItem(i)))
        s += "{" + st->m_format + st->m_name + ";}\r\n";
    s += "}\r\n";
  }
  if (m_lists.HasEntries()) {
    s += "{\\*\\listtable";
    for (int i = 0; i < m_lists.GetSize(); ++i)
      if (auto* l = static_cast<const TListItem*>(m_lists.GetItem(i)))
        s += "{\\list" + l->m_text + "}\r\n";
    s += "}\r\n";
  }
  if (m_listOverrides.HasEntries()) {
    s += "{\\*\\listoverridetable";
    for (int i = 0; i < m_listOverrides.GetSize(); ++i)
      if (auto* l = static_cast<const TListOverrideItem*>(m_listOverrides.GetItem(i)))
        s += "{\\listoverride" + l->m_text + "}\r\n";
    s += "}\r\n";
  }
}

void TRtfManager::WriteSections(std::string& s) const
{
  for (const std::string* text :
       {&m_info, &m_page, &m_section, &m_headers[0], &m_footers[0], &m_headers[3], &m_footers[3]}) {
    if (text->empty())
      continue;
    // Up to the terminator; a text never holds another NUL.
    s.append(text->c_str());
    s += "\r\n";
  }
}

int TRtfManager::WriteDocument(std::string& out)
{
  // Without a font table no reader could use the document: nothing is
  // handed on rather than a half document.
  if (!m_fonts.HasEntries()) {
    out.clear();
    return 0;
  }
  // Building in a local means that out changes only once the document is complete.
  std::string s;
  WriteHeaderAndTables(s);
  WriteSections(s);
  s += m_body;
  s += "}";
  out = std::move(s);
  return 1;
}

int TRtfManager::WriteDocument(const std::string& path)
{
  std::string text;
  // text is not const, so this picks the overload that builds the document. A const string would
  // pick this very method and take the text as a path.
  if (!WriteDocument(text))
    return 0;
  std::string message;
  if (Platform::WriteWholeFile(path, text.data(), text.size(), message))
    return 1;
  Platform::Trace("RTF: " + message);
  return 0;
}

int TRtfManager::GetDocumentText(std::string& text)
{
  return WriteDocument(text);
}

// Program text to RTF ------------------------------------------------------

std::string TextToRtf(std::string_view utf8)
{
  std::string out;
  out.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t cp;
    // The loop ends only if the decoder moves pos forward even on malformed input; each such
    // failure becomes one "?".
    if (!Platform::NextUtf8(utf8, pos, cp)) {
      out += '?';
      continue;
    }
    // Readers drop raw line ends; a break in program text is a line break
    // in the paragraph ("\r\n" is one).
    if (cp == '\r' || cp == '\n') {
      if (cp == '\r' && pos < utf8.size() && utf8[pos] == '\n')
        ++pos;
      // The space ends the control word and is swallowed by the reader: "a", CR, LF, "b" becomes
      // "a\line b".
      out += "\\line ";
      continue;
    }
    if (cp == '\\' || cp == '{' || cp == '}') {
      out += '\\';
      out += static_cast<char>(cp);
      continue;
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
      continue;
    }
    std::string one;
    Platform::AppendUtf8(one, cp);
    int replaced = 0;
    const std::string byte = Platform::Utf8ToCp1252(one, &replaced);
    char buffer[24];
    // A character that code page 1252 has comes back as one byte with nothing replaced: U+00E9
    // gives "\'e9" and the euro sign "\'80".
    if (!replaced && byte.size() == 1) {
      std::snprintf(buffer, sizeof buffer, "\\'%02x", static_cast<unsigned char>(byte[0]));
      out += buffer;
      continue;
    }
    // "\uN" takes a signed 16-bit number; characters beyond the first plane
    // go as their two UTF-16 halves.
    auto unit = [&](unsigned u) {
      std::snprintf(buffer, sizeof buffer, "\\u%d?", static_cast<int>(static_cast<std::int16_t>(u)));
      out += buffer;
    };
    if (cp > 0xFFFF) {
      const unsigned v = static_cast<unsigned>(cp) - 0x10000;
      unit(0xD800 + (v >> 10));
      unit(0xDC00 + (v & 0x3FF));
    } else {
      unit(static_cast<unsigned>(cp));
    }
  }
  return out;
}
