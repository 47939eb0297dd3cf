// The RTF reader of the report control's document. It models runs with
// their character formats, paragraphs with alignment, indents and tab
// stops, and PNG pictures; of what it does not model it keeps the text
// (table cells as tabs, rows as paragraphs) and skips unknown destinations.
// Every count it reads is clamped, binary data is bounded by the input,
// and nesting deeper than it keeps state for is skipped, so a damaged or
// hostile text ends in bounded time and memory.
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/core/TextEncoding.h"
#include "reports/RichTextDocument.h"

namespace {

// FontTable is the table outside an entry and FontEntry what "\f" turns it into; Skip lasts until
// the group that set it closes.
enum class EDest { Text, Skip, FontTable, FontEntry, ColourTable, Picture };

// What a group inherits and gives back: Push saves a copy at "{" and Pop restores it at "}".
// Anything that must outlive its group, such as the font table, belongs in CReader instead.
struct SState {
  EDest dest = EDest::Text;
  int font = -1; // -1: the document's default font
  int colour = 0;
  unsigned effects = 0;
  int halfPoints = 24;
  int offset = 0; // half-points
  bool hidden = false;
  int uc = 1;
  SRichParaFormat para;
  ERichTab tabKind = ERichTab::Left;
  bool star = false; // "\*" seen: an unknown destination is skipped
};

constexpr int kMaxDepth = 256;
constexpr int kMaxTabs = 64;
constexpr int kMaxTableEntries = 4096;

// Clamps before narrowing, so a huge number in the input stops at a limit instead of wrapping:
// "\fs99999" gives 3276.
int ToInt(long long v, int lo, int hi)
{
  return static_cast<int>(std::clamp<long long>(v, lo, hi));
}

bool IsLetter(unsigned char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Destinations that hold no text of the document.
bool IsSkippedDestination(std::string_view w)
{
  // These are skipped with or without "\*" before them. "fldinst" is listed and "fldrslt" is not,
  // so a field contributes its result and not its instruction.
  static const char* const kSkipped[] = {
      "stylesheet", "info", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr",
      "footerf", "listtable", "listoverridetable", "revtbl", "rsidtbl", "generator", "xmlnstbl",
      "fldinst", "themedata", "colorschememapping", "latentstyles", "datastore", "footnote", "annotation",
      "nonshppict", "objdata", "filetbl", "pgdsctbl", "author", "operator", "title", "subject",
      "keywords", "comment", "doccomm", "bkmkstart", "bkmkend", "field_instruction", "txe", "xe", "tc",
      "atnid", "atnauthor", "template", "pnseclvl", "userprops", "mmathPr", "wgrffmtfilter",
  };
  for (const char* s : kSkipped)
    if (w == s)
      return true;
  return false;
}

// Run splits the input and hands the pieces to Push, Pop, Word, Symbol and Byte; text then passes
// through Char into m_doc. m_in is only a view, so the input must outlive the reader, and one
// reader serves for one text.
class CReader {
public:
  CReader(std::string_view rtf, TRichTextDocument& doc) : m_in(rtf), m_doc(doc) {}
  void Run();

private:
  void Word(std::string_view word, bool hasValue, long long value);
  void Symbol(unsigned char c);
  void Byte(unsigned char byte); // a code-page character
  void Char(char32_t ch);
  void Push();
  void Pop();
  void Paragraph();
  void EndPicture();
  const SRichCharFormat& Format();
  std::string Face(int font) const;

  std::string_view m_in;
  size_t m_pos = 0;
  TRichTextDocument& m_doc;
  std::vector<SState> m_stack;
  SState m_state;
  int m_overflow = 0; // groups opened beyond kMaxDepth
  // The paragraph format in force when the document's own group closed; Pop saves it because
  // restoring the outer state loses it.
  SRichParaFormat m_finalPara;
  bool m_done = false;

  int m_deff = 0;
  std::map<int, std::string> m_fonts;
  int m_fontNumber = -1;
  std::string m_fontName;
  std::vector<std::pair<bool, COLORREF>> m_colours; // (auto, colour)
  int m_red = 0, m_green = 0, m_blue = 0;
  bool m_colourGiven = false;

  SRichCharFormat m_format;
  // Must be set after a change to anything Format reads: the character state, the default font or
  // a table. Otherwise text goes on with the cached format.
  bool m_formatDirty = true;

  int m_skipChars = 0;   // fallback characters after "\u"
  char16_t m_high = 0;   // a pending high surrogate
  int m_cellTabAt = -1;  // length after the last cell's tab

  bool m_inPicture = false;
  bool m_png = false;
  SRichPicture m_picture;
  int m_nibble = -1;
};

// An unknown number falls back to the default font's entry; a missing entry or an empty name ends
// at the face of a default SRichCharFormat.
std::string CReader::Face(int font) const
{
  auto it = m_fonts.find(font < 0 ? m_deff : font);
  if (it == m_fonts.end())
    it = m_fonts.find(m_deff);
  return it != m_fonts.end() && !it->second.empty() ? it->second : SRichCharFormat().face;
}

// Rebuilt only when dirty, since it is asked for at every character. The reference is to m_format
// itself, so a later rebuild changes what it shows.
const SRichCharFormat& CReader::Format()
{
  if (m_formatDirty) {
    m_format.effects = m_state.effects;
    m_format.height = m_state.halfPoints * 10;
    m_format.offset = m_state.offset * 10;
    const int c = m_state.colour;
    // Colour 0, an index past the table and an entry without components all mean the automatic
    // colour. "\cf" itself does not look at the table.
    if (c > 0 && c < static_cast<int>(m_colours.size()) && !m_colours[c].first) {
      m_format.autoColour = false;
      m_format.colour = m_colours[c].second;
    } else {
      m_format.autoColour = true;
      m_format.colour = 0;
    }
    m_format.face = Face(m_state.font);
    m_formatDirty = false;
  }
  return m_format;
}

void CReader::Push()
{
  // Past the limit only a count is kept and Run skips the content. Pop takes the count down first,
  // so the braces stay matched.
  if (m_overflow > 0 || static_cast<int>(m_stack.size()) >= kMaxDepth) {
    ++m_overflow;
    return;
  }
  m_stack.push_back(m_state);
  m_state.star = false;
}

void CReader::Pop()
{
  if (m_overflow > 0) {
    --m_overflow;
    return;
  }
  if (m_stack.empty()) {
    m_done = true; // the document's own group closed
    return;
  }
  const EDest was = m_state.dest;
  // An entry that closes without its ";" is stored as if it had one. This has to precede the
  // restore, while Byte still sees FontEntry.
  if (was == EDest::FontEntry && m_fontNumber >= 0 && !m_fontName.empty())
    Byte(';');
  // A single saved state means that the document's own group is closing.
  if (m_stack.size() == 1)
    m_finalPara = m_state.para;
  m_state = std::move(m_stack.back());
  m_stack.pop_back();
  m_formatDirty = true;
  // Groups inside a picture inherit its destination, so only the brace that leaves it ends the
  // picture. The state is already restored, which gives the picture the format of the text around
  // it.
  if (was == EDest::Picture && m_state.dest != EDest::Picture)
    EndPicture();
  if (m_stack.empty())
    m_done = true;
}

void CReader::EndPicture()
{
  // Only a PNG with data and both pixel sizes is added; a picture of another kind is dropped here.
  if (m_inPicture && m_png && !m_picture.png.empty() && m_picture.width > 0 && m_picture.height > 0)
    m_doc.AppendPicture(std::move(m_picture), Format());
  m_inPicture = false;
  m_picture = SRichPicture();
}

void CReader::Paragraph()
{
  if (m_state.dest != EDest::Text || m_state.hidden)
    return;
  m_doc.AppendParagraph(Format(), m_state.para);
}

// Text from control words, symbols and bytes meets here, so hidden text and characters outside the
// body are dropped in one place.
void CReader::Char(char32_t ch)
{
  if (m_state.dest != EDest::Text || m_state.hidden)
    return;
  m_doc.AppendChar(ch, Format());
}

void CReader::Byte(unsigned char byte)
{
  if (m_skipChars > 0) {
    --m_skipChars;
    return;
  }
  switch (m_state.dest) {
  case EDest::Text: {
    const std::string utf8 = Platform::Cp1252ToUtf8(std::string_view(reinterpret_cast<char*>(&byte), 1));
    size_t p = 0;
    char32_t cp;
    if (Platform::NextUtf8(utf8, p, cp))
      Char(cp);
    break;
  }
  case EDest::FontTable:
  case EDest::FontEntry:
    if (byte == ';') {
      if (m_fontNumber >= 0 && static_cast<int>(m_fonts.size()) < kMaxTableEntries) {
        const size_t a = m_fontName.find_first_not_of(' ');
        const size_t b = m_fontName.find_last_not_of(' ');
        m_fonts[m_fontNumber] = a == std::string::npos ? std::string() : m_fontName.substr(a, b - a + 1);
      }
      // Ready for another entry in the same group, as in "{\fonttbl\f0 Arial;\f1 Courier;}".
      m_fontNumber = -1;
      m_fontName.clear();
      m_formatDirty = true;
    } else if (byte >= 0x20 && m_fontName.size() < 64) {
      m_fontName += Platform::Cp1252ToUtf8(std::string_view(reinterpret_cast<char*>(&byte), 1));
    }
    break;
  case EDest::ColourTable:
    // In "{\colortbl;\red255\green0\blue0;}" the first ";" ends an entry without components,
    // stored as automatic, and the second stores red as number 1.
    if (byte == ';') {
      if (static_cast<int>(m_colours.size()) < kMaxTableEntries)
        m_colours.emplace_back(!m_colourGiven, RGB(m_red, m_green, m_blue));
      m_red = m_green = m_blue = 0;
      m_colourGiven = false;
      m_formatDirty = true;
    }
    break;
  default:
    break;
  }
}

void CReader::Symbol(unsigned char c)
{
  switch (c) {
  case '\\':
  case '{':
  case '}':
    Byte(c);
    break;
  case '~':
    Char(U'\u00A0');
    break;
  case '_':
    Char(U'\u2011');
    break;
  case '*':
    m_state.star = true;
    break;
  // A backslash before a line end is a paragraph. With CR LF the CR makes the mark and Run drops
  // the LF as a raw line end, so only one mark results.
  case '\n':
  case '\r':
    Paragraph();
    break;
  default:
    break; // "\-", "\|", "\:" and unknown symbols
  }
}

void CReader::Word(std::string_view w, bool hasValue, long long value)
{
  // "\*" counts only for the word right after it, so it is taken and cleared before any return.
  const bool star = m_state.star;
  m_state.star = false;
  const bool on = !hasValue || value != 0;
  auto effect = [&](unsigned bit) {
    m_state.effects = on ? (m_state.effects | bit) : (m_state.effects & ~bit);
    m_formatDirty = true;
  };

  // Destinations.
  if (w == "fonttbl") {
    m_state.dest = EDest::FontTable;
    return;
  }
  if (w == "colortbl") {
    m_state.dest = EDest::ColourTable;
    return;
  }
  if (w == "pict") {
    // m_picture holds one picture at a time, so a second one inside it, or one outside the body
    // text, is skipped.
    if (m_state.dest != EDest::Text || m_inPicture) {
      m_state.dest = EDest::Skip;
      return;
    }
    m_state.dest = EDest::Picture;
    m_inPicture = true;
    m_png = false;
    m_picture = SRichPicture();
    m_nibble = -1;
    return;
  }
  // Tested before the "\*" rule below: the word is written as "\*\shppict" and its picture would
  // otherwise be skipped.
  if (w == "shppict")
    return; // the picture inside is read
  if (IsSkippedDestination(w)) {
    m_state.dest = EDest::Skip;
    return;
  }
  if (star && m_state.dest != EDest::Skip) {
    m_state.dest = EDest::Skip; // an unknown destination
    return;
  }
  if (m_state.dest == EDest::Skip)
    return;

  if (m_state.dest == EDest::Picture) {
    if (w == "pngblip")
      m_png = true;
    else if (w == "picw")
      m_picture.width = ToInt(value, 0, 1 << 16);
    else if (w == "pich")
      m_picture.height = ToInt(value, 0, 1 << 16);
    else if (w == "picwgoal")
      m_picture.goalWidth = ToInt(value, 0, 1 << 22);
    else if (w == "pichgoal")
      m_picture.goalHeight = ToInt(value, 0, 1 << 22);
    else if (w == "picscalex")
      m_picture.scaleX = ToInt(value, 1, 1000);
    else if (w == "picscaley")
      m_picture.scaleY = ToInt(value, 1, 1000);
    else if (w == "jpegblip" || w == "emfblip" || w == "wmetafile" || w == "macpict" || w == "dibitmap" ||
             w == "wbitmap")
      m_png = false;
    return;
  }

  if (m_state.dest == EDest::FontTable || m_state.dest == EDest::FontEntry) {
    // Other words of an entry, such as "\fnil", change nothing; Byte collects the name until the
    // ";".
    if (w == "f") {
      m_state.dest = EDest::FontEntry;
      m_fontNumber = ToInt(value, 0, 32767);
      m_fontName.clear();
    }
    return;
  }
  if (m_state.dest == EDest::ColourTable) {
    if (w == "red" || w == "green" || w == "blue") {
      (w == "red" ? m_red : w == "green" ? m_green : m_blue) = ToInt(value, 0, 255);
      // Tells black given as "\red0\green0\blue0" from an entry left empty, which is automatic.
      m_colourGiven = true;
    }
    return;
  }

  // Document and character formats.
  if (w == "deff") {
    m_deff = ToInt(value, 0, 32767);
    m_formatDirty = true;
  } else if (w == "uc") {
    m_state.uc = ToInt(value, 0, 10);
  } else if (w == "u") {
    long long n = value;
    if (n < 0)
      n += 65536;
    const auto unit = static_cast<char16_t>(std::clamp<long long>(n, 0, 0xFFFF));
    if (unit >= 0xD800 && unit < 0xDC00) {
      m_high = unit;
    } else if (unit >= 0xDC00 && unit < 0xE000) {
      if (m_high)
        Char(0x10000 + ((char32_t(m_high) - 0xD800) << 10) + (unit - 0xDC00));
      m_high = 0;
    } else {
      m_high = 0;
      Char(unit);
    }
    // Assigned, not added: what was left of the previous fallback no longer counts.
    m_skipChars = m_state.uc;
  } else if (w == "plain") {
    m_state.font = -1;
    m_state.colour = 0;
    m_state.effects = 0;
    m_state.halfPoints = 24;
    m_state.offset = 0;
    m_state.hidden = false;
    m_formatDirty = true;
  } else if (w == "f") {
    m_state.font = ToInt(value, 0, 32767);
    m_formatDirty = true;
  } else if (w == "fs") {
    m_state.halfPoints = hasValue ? ToInt(value, 2, 3276) : 24;
    m_formatDirty = true;
  } else if (w == "cf") {
    m_state.colour = ToInt(value, 0, kMaxTableEntries);
    m_formatDirty = true;
  } else if (w == "b") {
    effect(CFE_BOLD);
  } else if (w == "i") {
    effect(CFE_ITALIC);
  } else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "ulth" || w == "uldash") {
    effect(CFE_UNDERLINE);
  } else if (w == "ulnone") {
    m_state.effects &= ~CFE_UNDERLINE;
    m_formatDirty = true;
  } else if (w == "strike") {
    effect(CFE_STRIKEOUT);
  } else if (w == "up" || w == "dn") {
    // Without a number the shift is 6 half-points, which Format turns into 60 twips, or 3 points.
    const int amount = hasValue ? ToInt(value, 0, 1000) : 6;
    m_state.offset = w == "up" ? amount : -amount;
    m_formatDirty = true;
  } else if (w == "super" || w == "sub") {
    m_state.offset = w == "super" ? 6 : -6;
    m_formatDirty = true;
  } else if (w == "nosupersub") {
    m_state.offset = 0;
    m_formatDirty = true;
  } else if (w == "v") {
    // Needs no dirty flag: it is not part of the format, and Char and Paragraph test it directly.
    m_state.hidden = on;
  }
  // Paragraph formats.
  else if (w == "pard") {
    // Resets the paragraph only; the character format stays until "\plain".
    m_state.para = SRichParaFormat();
    m_state.tabKind = ERichTab::Left;
  } else if (w == "ql" || w == "qc" || w == "qr" || w == "qj") {
    m_state.para.alignment = w == "ql"   ? ERichAlign::Left
                             : w == "qc" ? ERichAlign::Centre
                             : w == "qr" ? ERichAlign::Right
                                         : ERichAlign::Justify;
  } else if (w == "li") {
    m_state.para.leftIndent = ToInt(value, -31680, 31680);
  } else if (w == "ri") {
    m_state.para.rightIndent = ToInt(value, -31680, 31680);
  } else if (w == "fi") {
    m_state.para.firstIndent = ToInt(value, -31680, 31680);
  } else if (w == "sb") {
    m_state.para.spaceBefore = ToInt(value, 0, 31680);
  } else if (w == "sa") {
    m_state.para.spaceAfter = ToInt(value, 0, 31680);
  } else if (w == "tqr" || w == "tqc" || w == "tqdec") {
    m_state.tabKind = w == "tqr" ? ERichTab::Right : w == "tqc" ? ERichTab::Centre : ERichTab::Decimal;
  } else if (w == "tx") {
    if (static_cast<int>(m_state.para.tabs.size()) < kMaxTabs) {
      const SRichTabStop stop{ToInt(value, 0, 31680), m_state.tabKind};
      auto& tabs = m_state.para.tabs;
      // Keeps the stops sorted by position whatever their order in the input; one at an equal
      // position goes after the earlier one.
      tabs.insert(std::upper_bound(tabs.begin(), tabs.end(), stop,
                                   [](const SRichTabStop& a, const SRichTabStop& b) { return a.position < b.position; }),
                  stop);
    }
    // A kind holds for one stop: "\tqr\tx2000\tx4000" gives a right stop and then a left one.
    m_state.tabKind = ERichTab::Left;
  }
  // Characters and breaks.
  else if (w == "par" || w == "sect" || w == "page") {
    Paragraph();
  } else if (w == "line") {
    Char(TRichTextDocument::kLineBreak);
  } else if (w == "tab") {
    Char(U'\t');
  } else if (w == "cell" || w == "nestcell") {
    Char(U'\t');
    m_cellTabAt = m_doc.GetLength();
  } else if (w == "row" || w == "nestrow") {
    // The mark ends the row, so the tab of its last cell goes. "a\cell b\cell\row" reaches length
    // 4 with m_cellTabAt 4; erasing [3, 4) leaves "a", tab, "b" before the mark.
    if (m_state.dest == EDest::Text && m_cellTabAt == m_doc.GetLength() && m_cellTabAt > 0)
      m_doc.Erase(m_cellTabAt - 1, m_cellTabAt);
    Paragraph();
  } else if (w == "emdash") {
    Char(U'\u2014');
  } else if (w == "endash") {
    Char(U'\u2013');
  } else if (w == "emspace") {
    Char(U'\u2003');
  } else if (w == "enspace") {
    Char(U'\u2002');
  } else if (w == "bullet") {
    Char(U'\u2022');
  } else if (w == "lquote") {
    Char(U'\u2018');
  } else if (w == "rquote") {
    Char(U'\u2019');
  } else if (w == "ldblquote") {
    Char(U'\u201C');
  } else if (w == "rdblquote") {
    Char(U'\u201D');
  }
}

void CReader::Run()
{
  const size_t n = m_in.size();
  while (m_pos < n && !m_done) {
    const auto c = static_cast<unsigned char>(m_in[m_pos++]);
    if (c == '{') {
      // A brace ends the fallback, even when fewer characters than announced were seen.
      m_skipChars = 0;
      Push();
      continue;
    }
    if (c == '}') {
      m_skipChars = 0;
      Pop();
      continue;
    }
    // Skipped content is still split into tokens, so that escaped braces and "\bin" data are not
    // taken for group ends.
    const bool skipping = m_overflow > 0 || m_state.dest == EDest::Skip;
    if (c == '\\') {
      if (m_pos >= n)
        break;
      const auto d = static_cast<unsigned char>(m_in[m_pos]);
      if (!IsLetter(d)) {
        ++m_pos;
        if (d == '\'') {
          // Without two hex digits only the "\'" is consumed, and what follows is read as ordinary
          // input.
          const int hi = m_pos < n ? Platform::HexDigitValue(m_in[m_pos]) : -1;
          const int lo = hi >= 0 && m_pos + 1 < n ? Platform::HexDigitValue(m_in[m_pos + 1]) : -1;
          if (hi >= 0 && lo >= 0) {
            m_pos += 2;
            if (!skipping && m_state.dest != EDest::Picture)
              Byte(static_cast<unsigned char>(hi * 16 + lo));
          }
        } else if (!skipping) {
          // An escaped symbol counts as one fallback character; "\*" marks a destination and does
          // not.
          if (m_skipChars > 0 && d != '*')
            --m_skipChars;
          else
            Symbol(d);
        }
        continue;
      }
      const size_t start = m_pos;
      while (m_pos < n && IsLetter(m_in[m_pos]))
        ++m_pos;
      std::string_view word = m_in.substr(start, std::min<size_t>(m_pos - start, 32));
      bool negative = false;
      // A "-" without a digit after it is text: "\b-" is bold followed by a hyphen.
      if (m_pos < n && m_in[m_pos] == '-' && m_pos + 1 < n && m_in[m_pos + 1] >= '0' && m_in[m_pos + 1] <= '9') {
        negative = true;
        ++m_pos;
      }
      bool hasValue = false;
      long long value = 0;
      while (m_pos < n && m_in[m_pos] >= '0' && m_in[m_pos] <= '9') {
        hasValue = true;
        // The value stops growing long before it could overflow, while the remaining digits are
        // still consumed.
        if (value < 100000000000LL)
          value = value * 10 + (m_in[m_pos] - '0');
        ++m_pos;
      }
      if (negative)
        value = -value;
      // One space belongs to the word as its delimiter; a second one is text.
      if (m_pos < n && m_in[m_pos] == ' ')
        ++m_pos;
      if (word == "bin") {
        // Raw bytes follow; they may hold any byte, braces included.
        const size_t count = static_cast<size_t>(std::clamp<long long>(value, 0, static_cast<long long>(n - m_pos)));
        if (!skipping && m_state.dest == EDest::Picture && m_inPicture)
          m_picture.png.insert(m_picture.png.end(), m_in.begin() + m_pos, m_in.begin() + m_pos + count);
        else if (!skipping && m_skipChars > 0)
          --m_skipChars;
        // Done for skipped groups too, since a brace among the raw bytes would upset the nesting.
        m_pos += count;
        continue;
      }
      if (skipping)
        continue;
      if (m_skipChars > 0 && word != "u") {
        --m_skipChars;
        continue;
      }
      Word(word, hasValue, value);
      continue;
    }
    if (skipping || c == '\r' || c == '\n')
      continue;
    if (m_state.dest == EDest::Picture) {
      // Digits pair up across line ends: "8" then "9" gives 0x89. Other characters are passed over
      // without disturbing a waiting digit.
      const int h = Platform::HexDigitValue(c);
      if (h < 0)
        continue;
      if (m_nibble < 0) {
        m_nibble = h;
      } else {
        m_picture.png.push_back(static_cast<std::uint8_t>(m_nibble * 16 + h));
        m_nibble = -1;
      }
      continue;
    }
    if (c == '\t') {
      if (m_skipChars > 0)
        --m_skipChars;
      else
        Char(U'\t');
      continue;
    }
    if (c < 0x20)
      continue;
    Byte(c);
  }
  // The input ended inside a picture; EndPicture still applies its checks to what was read.
  if (m_inPicture)
    EndPicture();
  // Text after the last mark has no mark to carry its format, so the document keeps it separately.
  // If the input broke off, the current state supplies it.
  m_doc.SetLastParaFormat(m_done ? m_finalPara : m_state.para);
}

} // namespace

// Reads into a document of its own and moves it here at the end. RTF that breaks off also answers
// true, with what was read up to there.
bool TRichTextDocument::ReadRtf(std::string_view rtf)
{
  size_t first = rtf.find_first_not_of(" \t\r\n");
  // This also ensures that the reader starts at a "{", which makes the document's own group the
  // first on its stack.
  if (first == std::string_view::npos || rtf.substr(first, 5) != "{\\rtf")
    return false;
  TRichTextDocument doc;
  // A position takes at least one byte: reserving that much (within
  // reason) reads a big template without copying it at every growth.
  doc.m_elements.reserve(std::min<size_t>(rtf.size(), kReadReserve));
  CReader reader(rtf.substr(first), doc);
  reader.Run();
  *this = std::move(doc);
  return true;
}
