/*
 * Stores rich text as a flat sequence of elements, one per character, paragraph mark or picture,
 * so a position is simply an element index. Each element holds the index of its character format;
 * its extra field holds a paragraph format index on a mark and a picture index on a picture.
 * Formats are interned in tables that only grow until Clear or a move, which keeps stored indices
 * valid; erasing text leaves formats and pictures in place. The elements live in a gap buffer,
 * which makes successive edits at one place cheap. Insertions stop at kMaxLength and report how
 * many elements went in.
 */
#include "reports/RichTextDocument.h"

#include <algorithm>
#include <cmath>

#include "platform/core/TextEncoding.h"

// The result is in twips, 15 to a pixel at 96 per inch: 400 pixels without a goal size at 50
// percent give 6000 * 50 / 100 = 3000. A scale below 1 counts as 1, and the result is capped at 1
// << 24. The arithmetic is 64-bit so that large sizes do not overflow before the cap applies.
int SRichPicture::ShownWidth() const
{
  // Without a goal size a picture shows at 96 pixels per inch.
  const long long base = goalWidth > 0 ? goalWidth : 15LL * width;
  return static_cast<int>(std::min<long long>(base * std::max(scaleX, 1) / 100, 1 << 24));
}

int SRichPicture::ShownHeight() const
{
  const long long base = goalHeight > 0 ? goalHeight : 15LL * height;
  return static_cast<int>(std::min<long long>(base * std::max(scaleY, 1) / 100, 1 << 24));
}

// Millimetres to twips, 1440 to the inch. Adding 0.49 before truncating rounds to the nearest
// twip, except that a fraction of exactly one half goes down: 210 mm with 20 mm margins is
// 9637.80, which gives 9638.
int RichLineWidthTwips(double pageWidthMm, double marginMm)
{
  return static_cast<int>(std::trunc((pageWidthMm - 2 * marginMm) / 25.4 * 1440 + 0.49));
}

void TRichTextDocument::TElementBuffer::clear()
{
  m_buffer.clear();
  m_gapStart = m_gapEnd = 0;
}

// The text is the slots before m_gapStart followed by those from m_gapEnd on; pos counts text
// elements, not slots. With the gap at slots 2 to 5, moving it to 1 copies slot 1 into slot 5 and
// leaves the gap at 1 to 4. Going left needs move_backward, as source and target may overlap.
void TRichTextDocument::TElementBuffer::MoveGap(size_t pos)
{
  if (pos < m_gapStart) {
    std::move_backward(m_buffer.begin() + pos, m_buffer.begin() + m_gapStart, m_buffer.begin() + m_gapEnd);
    m_gapEnd -= m_gapStart - pos;
    m_gapStart = pos;
  } else if (pos > m_gapStart) {
    const size_t count = pos - m_gapStart;
    std::move(m_buffer.begin() + m_gapEnd, m_buffer.begin() + m_gapEnd + count, m_buffer.begin() + m_gapStart);
    m_gapStart += count;
    m_gapEnd += count;
  }
}

// The source must not lie in this buffer, since open may shift or reallocate the elements before
// they are copied.
void TRichTextDocument::TElementBuffer::insert(size_t pos, const SElement* first, const SElement* last)
{
  const size_t count = static_cast<size_t>(last - first);
  if (count != 0)
    std::copy(first, last, open(pos, count));
}

// Makes room for count elements at pos and counts them as text at once. The slots returned hold
// defaults or leftovers, so the caller must fill all of them, and the pointer holds only until the
// buffer next changes.
TRichTextDocument::SElement* TRichTextDocument::TElementBuffer::open(size_t pos, size_t count)
{
  MoveGap(pos);
  if (m_gapEnd == m_buffer.size() && m_gapEnd - m_gapStart < count) {
    // At the end the vector's own growth serves: no gap to initialise,
    // and memory is touched only as it is written.
    m_buffer.resize(m_gapStart + count);
    m_gapEnd = m_gapStart + count;
  } else if (m_gapEnd - m_gapStart < count) {
    // Grow, leaving room for half the text again. Only the gap is
    // initialised: the text is copied once into fresh memory.
    const size_t tail = m_buffer.size() - m_gapEnd;
    // For 1000 elements and an insertion of 10 the gap is 510, so 500 slots remain for the next
    // insertions. The minimum of 64 spares small texts from growing again at each keystroke.
    const size_t gap = count + std::max<size_t>(size() / 2, 64);
    std::vector<SElement> grown;
    grown.reserve(m_gapStart + gap + tail);
    grown.insert(grown.end(), m_buffer.begin(), m_buffer.begin() + m_gapStart);
    grown.resize(m_gapStart + gap);
    grown.insert(grown.end(), m_buffer.begin() + m_gapEnd, m_buffer.end());
    m_buffer.swap(grown);
    m_gapEnd = m_gapStart + gap;
  }
  SElement* room = m_buffer.data() + m_gapStart;
  m_gapStart += count;
  return room;
}

// Closes the gap at the end and drops it, so that later appends take the branch of open that grows
// the vector within the reserved memory.
void TRichTextDocument::TElementBuffer::reserve(size_t n)
{
  MoveGap(size());
  m_buffer.resize(m_gapStart);
  m_gapEnd = m_gapStart;
  m_buffer.reserve(n);
}

// Nothing is moved out or destroyed: the gap just widens over the erased elements, whose slots are
// reused by later insertions.
void TRichTextDocument::TElementBuffer::erase(size_t start, size_t end)
{
  if (end <= start)
    return;
  MoveGap(start);
  m_gapEnd += end - start;
}

TRichTextDocument::TRichTextDocument()
{
  Clear();
}

TRichTextDocument::~TRichTextDocument() = default;
TRichTextDocument::TRichTextDocument(const TRichTextDocument&) = default;
TRichTextDocument& TRichTextDocument::operator=(const TRichTextDocument&) = default;
TRichTextDocument::TRichTextDocument(TRichTextDocument&& other) noexcept
{
  *this = std::move(other);
}

TRichTextDocument& TRichTextDocument::operator=(TRichTextDocument&& other) noexcept
{
  // Without this test a self-move would end in Clear and lose the document.
  if (this == &other)
    return *this;
  m_elements = std::move(other.m_elements);
  m_charIndex = std::move(other.m_charIndex);
  m_paraIndex = std::move(other.m_paraIndex);
  m_lastCharFormat = other.m_lastCharFormat;
  m_charFormats = std::move(other.m_charFormats);
  m_paraFormats = std::move(other.m_paraFormats);
  m_pictures = std::move(other.m_pictures);
  m_lastPara = other.m_lastPara;
  // What is left behind is an empty document, usable as any other.
  other.Clear();
  return *this;
}

// Sets up the rule the rest depends on: entry 0 of both format tables exists and is the default.
// Intern reads m_charFormats[m_lastCharFormat] untested, and an empty document answers format
// queries from entry 0. Elements go together with the tables because their indices would otherwise
// point at nothing.
void TRichTextDocument::Clear()
{
  m_elements.clear();
  m_charFormats.assign(1, SRichCharFormat());
  m_paraFormats.assign(1, SRichParaFormat());
  m_charIndex = {{m_charFormats[0], 0}};
  m_paraIndex = {{m_paraFormats[0], 0}};
  m_lastCharFormat = 0;
  m_pictures.clear();
  m_lastPara = 0;
}

// Equal formats must hash alike for interning to work. A field left out of the hash would only
// cost collisions, as the index still compares whole formats.
size_t TRichTextDocument::FormatHash::operator()(const SRichCharFormat& f) const
{
  size_t h = std::hash<std::string>()(f.face);
  for (long long v : {(long long)f.effects, (long long)f.height, (long long)f.offset, (long long)f.autoColour,
                      (long long)f.colour})
    h = h * 1000003u ^ std::hash<long long>()(v);
  return h;
}

size_t TRichTextDocument::FormatHash::operator()(const SRichParaFormat& f) const
{
  size_t h = static_cast<size_t>(f.alignment);
  for (long long v : {(long long)f.leftIndent, (long long)f.rightIndent, (long long)f.firstIndent,
                      (long long)f.spaceBefore, (long long)f.spaceAfter})
    h = h * 1000003u ^ std::hash<long long>()(v);
  for (const SRichTabStop& t : f.tabs)
    h = h * 1000003u ^ std::hash<int>()(t.position * 4 + static_cast<int>(t.kind));
  return h;
}

// Returns the index of an equal format already in the table or appends this one. The index and the
// table must grow together: the number given to try_emplace is the slot push_back then fills.
std::uint32_t TRichTextDocument::Intern(const SRichCharFormat& format)
{
  // Runs share formats: the latest one is the likeliest.
  if (m_charFormats[m_lastCharFormat] == format)
    return m_lastCharFormat;
  auto [it, added] = m_charIndex.try_emplace(format, static_cast<std::uint32_t>(m_charFormats.size()));
  if (added)
    m_charFormats.push_back(format);
  return m_lastCharFormat = it->second;
}

std::uint32_t TRichTextDocument::Intern(const SRichParaFormat& format)
{
  auto [it, added] = m_paraIndex.try_emplace(format, static_cast<std::uint32_t>(m_paraFormats.size()));
  if (added)
    m_paraFormats.push_back(format);
  return it->second;
}

// Pictures are held as shared constant objects, so inserting from another document copies a
// pointer and not the image data.
std::uint32_t TRichTextDocument::Keep(SRichPicture picture)
{
  m_pictures.push_back(std::make_shared<const SRichPicture>(std::move(picture)));
  return static_cast<std::uint32_t>(m_pictures.size() - 1);
}

// A paragraph's format sits on the mark that ends it, hence the search forwards. Text after the
// last mark has no mark of its own and uses m_lastPara.
const SRichParaFormat& TRichTextDocument::ParaFormatAt(int pos) const
{
  for (int k = std::max(pos, 0); k < GetLength(); ++k)
    if (m_elements[k].ch == kParagraphMark)
      return m_paraFormats[m_elements[k].extra];
  return m_paraFormats[m_lastPara];
}

// New text continues what precedes it: position 5 gives the format of element 4. At position 0
// there is nothing before, so the first element's format serves.
const SRichCharFormat& TRichTextDocument::InsertFormatAt(int pos) const
{
  if (m_elements.empty())
    return m_charFormats[0];
  pos = std::clamp(pos, 0, GetLength());
  return CharFormatAt(pos > 0 ? pos - 1 : 0);
}

std::string TRichTextDocument::GetText(int start, int end) const
{
  // Start is clamped first because it is the lower bound for end; std::clamp needs bounds in
  // order. A negative end therefore gives an empty text here, whereas GetPlainText takes it as the
  // end of the document.
  start = std::clamp(start, 0, GetLength());
  end = std::clamp(end, start, GetLength());
  std::string out;
  out.reserve(end - start);
  for (int k = start; k < end; ++k)
    Platform::AppendUtf8(out, m_elements[k].ch);
  return out;
}

std::string TRichTextDocument::GetPlainText(int start, int end) const
{
  if (end < 0)
    end = GetLength();
  start = std::clamp(start, 0, GetLength());
  end = std::clamp(end, start, GetLength());
  std::string out;
  out.reserve(end - start);
  for (int k = start; k < end; ++k) {
    const SElement& e = m_elements[k];
    if (e.ch == kParagraphMark || e.ch == kLineBreak)
      out += '\n';
    else if (e.ch != kPicture)
      Platform::AppendUtf8(out, e.ch);
  }
  return out;
}

namespace {

// Case folding for the letters of the European scripts reports use.
char32_t Fold(char32_t c)
{
  if (c < 0x80)
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
    return c + 32;
  if (c >= 0x100 && c <= 0x137 && !(c & 1))
    return c + 1;
  if (c >= 0x14A && c <= 0x177 && !(c & 1))
    return c + 1;
  if (c == 0x178)
    return 0xFF;
  if ((c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
    return c + 32;
  if (c >= 0x400 && c <= 0x40F)
    return c + 80;
  return c;
}

std::u32string Decode(std::string_view utf8)
{
  std::u32string out;
  size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t cp;
    // Malformed input becomes the replacement character instead of ending the conversion. The loop
    // needs NextUtf8 to advance pos in this case too.
    if (!Platform::NextUtf8(utf8, pos, cp))
      cp = U'\uFFFD';
    if (cp == U'\n' && !out.empty() && out.back() == TRichTextDocument::kParagraphMark)
      continue;
    out += cp == U'\n' ? TRichTextDocument::kParagraphMark : cp;
  }
  return out;
}

} // namespace

// The whole match must lie before end: with a length of 10, an end of -1 and 3 characters sought,
// the last start tried is 7. An empty text is never found.
int TRichTextDocument::Find(int start, int end, std::string_view text) const
{
  std::u32string needle = Decode(text);
  for (char32_t& c : needle)
    c = Fold(c);
  const int length = GetLength();
  if (end < 0 || end > length)
    end = length;
  start = std::max(start, 0);
  const int n = static_cast<int>(needle.size());
  if (n == 0 || start > end - n)
    return -1;
  for (int k = start; k <= end - n; ++k) {
    if (Fold(m_elements[k].ch) != needle[0])
      continue;
    int j = 1;
    while (j < n && Fold(m_elements[k + j].ch) == needle[j])
      ++j;
    if (j == n)
      return k;
  }
  return -1;
}

void TRichTextDocument::Erase(int start, int end)
{
  start = std::clamp(start, 0, GetLength());
  end = std::clamp(end, start, GetLength());
  m_elements.erase(start, end);
}

void TRichTextDocument::Store(int pos, const std::vector<SElement>& elements)
{
  pos = std::clamp(pos, 0, GetLength());
  m_elements.insert(pos, elements.data(), elements.data() + elements.size());
}

int TRichTextDocument::InsertText(int pos, std::string_view utf8, const SRichCharFormat& format)
{
  const std::u32string text = Decode(utf8);
  const std::uint32_t f = Intern(format);
  std::uint32_t para = 0;
  bool paraKnown = false;
  std::vector<SElement> elements;
  elements.reserve(text.size());
  for (char32_t c : text) {
    // Picture codes and other control characters are dropped, since a picture element without a
    // valid picture index would break the document.
    if (c == kPicture || (c < 0x20 && c != U'\t' && c != kParagraphMark && c != kLineBreak))
      continue;
    SElement e{c, f, 0};
    if (c == kParagraphMark) {
      if (!paraKnown) {
        // New marks copy the format of the paragraph they split. One lookup serves them all, as
        // nothing is stored until the loop is done.
        para = Intern(SRichParaFormat(ParaFormatAt(pos)));
        paraKnown = true;
      }
      e.extra = para;
    }
    elements.push_back(e);
  }
  const int room = kMaxLength - GetLength();
  // What does not fit is cut from the end. The count returned is after filtering and cutting, and
  // callers move the caret by it.
  if (static_cast<int>(elements.size()) > room)
    elements.resize(std::max(room, 0));
  Store(pos, elements);
  return static_cast<int>(elements.size());
}

// Indices in the other document refer to its own tables, so each is translated on first use and
// remembered in a map, where UINT32_MAX means not yet translated. Formats and pictures that no
// copied element uses are not brought over.
int TRichTextDocument::Insert(int pos, const TRichTextDocument& other)
{
  // The elements are written as they are read.
  if (&other == this)
    return Insert(pos, TRichTextDocument(other));
  pos = std::clamp(pos, 0, GetLength());
  // Worked out before open changes the length. The fragment's closing paragraph format is taken
  // only when the insertion goes into an empty last paragraph; otherwise the text already there
  // keeps its own.
  const bool takesLastPara = pos == GetLength() && (pos == 0 || m_elements[pos - 1].ch == kParagraphMark);
  std::vector<std::uint32_t> charMap(other.m_charFormats.size(), UINT32_MAX);
  std::vector<std::uint32_t> paraMap(other.m_paraFormats.size(), UINT32_MAX);
  std::vector<std::uint32_t> pictureMap(other.m_pictures.size(), UINT32_MAX);
  const int room = std::max(kMaxLength - GetLength(), 0);
  const size_t count = std::min<size_t>(other.m_elements.size(), room);
  // Straight into the gap: a loaded template is copied once, not twice.
  SElement* out = count ? m_elements.open(pos, count) : nullptr;
  // Interning and adding pictures touch the tables but not m_elements, so out stays valid
  // throughout the loop.
  for (size_t k = 0; k < count; ++k) {
    const SElement& e = other.m_elements[k];
    SElement mine = e;
    if (charMap[e.charFormat] == UINT32_MAX)
      charMap[e.charFormat] = Intern(other.m_charFormats[e.charFormat]);
    mine.charFormat = charMap[e.charFormat];
    if (e.ch == kParagraphMark) {
      if (paraMap[e.extra] == UINT32_MAX)
        paraMap[e.extra] = Intern(other.m_paraFormats[e.extra]);
      mine.extra = paraMap[e.extra];
    } else if (e.ch == kPicture) {
      if (pictureMap[e.extra] == UINT32_MAX) {
        m_pictures.push_back(other.m_pictures[e.extra]);
        pictureMap[e.extra] = static_cast<std::uint32_t>(m_pictures.size() - 1);
      }
      mine.extra = pictureMap[e.extra];
    }
    out[k] = mine;
  }
  if (takesLastPara)
    m_lastPara = Intern(other.m_paraFormats[other.m_lastPara]);
  return static_cast<int>(count);
}

int TRichTextDocument::InsertPicture(int pos, SRichPicture picture, const SRichCharFormat& format)
{
  if (GetLength() >= kMaxLength)
    return 0;
  Store(pos, {SElement{kPicture, Intern(format), Keep(std::move(picture))}});
  return 1;
}

void TRichTextDocument::AppendChar(char32_t ch, const SRichCharFormat& format)
{
  // Marks and pictures have their own calls; other controls are no text.
  if (ch == kParagraphMark || ch == kPicture || (ch < 0x20 && ch != U'\t' && ch != kLineBreak))
    return;
  // At the limit the Append calls drop the element silently, before interning a format or keeping
  // a picture for it.
  if (GetLength() < kMaxLength)
    m_elements.push_back({ch, Intern(format), 0});
}

void TRichTextDocument::AppendParagraph(const SRichCharFormat& format, const SRichParaFormat& para)
{
  if (GetLength() < kMaxLength)
    m_elements.push_back({kParagraphMark, Intern(format), Intern(para)});
}

void TRichTextDocument::AppendPicture(SRichPicture picture, const SRichCharFormat& format)
{
  if (GetLength() < kMaxLength)
    m_elements.push_back({kPicture, Intern(format), Keep(std::move(picture))});
}

// Sets the format for text after the last mark; paragraphs already ended by a mark are unaffected.
void TRichTextDocument::SetLastParaFormat(const SRichParaFormat& para)
{
  m_lastPara = Intern(para);
}
