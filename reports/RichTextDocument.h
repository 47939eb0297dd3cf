// The content of a report control: characters, paragraph marks and
// pictures, each one position of the plain text, with the character
// format of every position and the paragraph format on every paragraph
// mark. Read from RTF and written back as RTF; edited at positions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/DrawDevice.h"

// The character-format record of a selection: the mask says which members
// are the same over the whole selection.
enum : unsigned {
  CFM_BOLD = 0x1,
  CFM_ITALIC = 0x2,
  CFM_UNDERLINE = 0x4,
  CFM_STRIKEOUT = 0x8,
  CFM_OFFSET = 0x10000000,
  CFM_FACE = 0x20000000,
  CFM_COLOR = 0x40000000,
  CFM_SIZE = 0x80000000,
  CFM_ALL = 0xF000000F,
};
enum : unsigned {
  CFE_BOLD = 0x1,
  CFE_ITALIC = 0x2,
  CFE_UNDERLINE = 0x4,
  CFE_STRIKEOUT = 0x8,
  CFE_AUTOCOLOR = 0x40000000,
};

struct CHARFORMAT {
  unsigned cbSize = sizeof(CHARFORMAT);
  unsigned dwMask = 0;
  unsigned dwEffects = 0;
  int yHeight = 0; // twips
  int yOffset = 0; // twips, positive raises the text
  COLORREF crTextColor = 0;
  std::string szFaceName;
};

// The character format of one position.
struct SRichCharFormat {
  unsigned effects = 0; // CFE_BOLD ... CFE_STRIKEOUT
  int height = 240;     // twips (12 points)
  int offset = 0;       // twips
  bool autoColour = true;
  COLORREF colour = 0;
  std::string face = "Times New Roman";
  bool operator==(const SRichCharFormat&) const = default;
};

enum class ERichAlign : std::uint8_t { Left, Centre, Right, Justify };
enum class ERichTab : std::uint8_t { Left, Centre, Right, Decimal };

struct SRichTabStop {
  int position = 0; // twips from the left indent's origin (the page margin)
  ERichTab kind = ERichTab::Left;
  bool operator==(const SRichTabStop&) const = default;
};

// The format of a paragraph; lengths in twips.
struct SRichParaFormat {
  ERichAlign alignment = ERichAlign::Left;
  int leftIndent = 0;
  int rightIndent = 0;
  int firstIndent = 0; // the first line's start, relative to the left indent
  int spaceBefore = 0;
  int spaceAfter = 0;
  std::vector<SRichTabStop> tabs;
  bool operator==(const SRichParaFormat&) const = default;
};

// A picture: PNG bytes kept as read.
struct SRichPicture {
  std::vector<std::uint8_t> png;
  int width = 0, height = 0;         // pixels ("\picw", "\pich")
  int goalWidth = 0, goalHeight = 0; // shown size in twips, 0 when not given
  int scaleX = 100, scaleY = 100;    // percent
  // The size shown on the page, in twips.
  int ShownWidth() const;
  int ShownHeight() const;
};

class TRichTextDocument {
public:
  // What occupies one position besides a character.
  static constexpr char32_t kParagraphMark = U'\r';
  static constexpr char32_t kLineBreak = U'\v';
  static constexpr char32_t kPicture = U'\uFFFC';

  struct SElement {
    char32_t ch = 0;
    std::uint32_t charFormat = 0;
    // The paragraph format of a paragraph mark; the picture of a picture.
    std::uint32_t extra = 0;
  };

  // The elements with a gap at the last edit, so that edits moving through
  // the text (a template fill) cost in proportion to the text, not to its
  // square.
  class TElementBuffer {
  public:
    TElementBuffer() = default;
    TElementBuffer(const TElementBuffer&) = default;
    TElementBuffer& operator=(const TElementBuffer&) = default;
    TElementBuffer(TElementBuffer&& other) noexcept { *this = std::move(other); }
    TElementBuffer& operator=(TElementBuffer&& other) noexcept
    {
      m_buffer = std::move(other.m_buffer);
      m_gapStart = other.m_gapStart;
      m_gapEnd = other.m_gapEnd;
      other.clear();
      return *this;
    }
    size_t size() const { return m_buffer.size() - (m_gapEnd - m_gapStart); }
    bool empty() const { return size() == 0; }
    const SElement& operator[](size_t i) const { return m_buffer[i < m_gapStart ? i : i + (m_gapEnd - m_gapStart)]; }
    void clear();
    void push_back(const SElement& e) { insert(size(), &e, &e + 1); }
    void insert(size_t pos, const SElement* first, const SElement* last);
    // Makes room for count elements at pos and answers where they go; the
    // caller writes all of them before any other edit.
    SElement* open(size_t pos, size_t count);
    // Room for n elements appended at the end without moving them again.
    void reserve(size_t n);
    void erase(size_t start, size_t end);

  private:
    void MoveGap(size_t pos);
    std::vector<SElement> m_buffer;
    size_t m_gapStart = 0, m_gapEnd = 0;
  };

  TRichTextDocument();
  ~TRichTextDocument();
  TRichTextDocument(const TRichTextDocument&);
  TRichTextDocument& operator=(const TRichTextDocument&);
  // A read document is handed over, not copied.
  TRichTextDocument(TRichTextDocument&&) noexcept;
  TRichTextDocument& operator=(TRichTextDocument&&) noexcept;

  int GetLength() const { return static_cast<int>(m_elements.size()); }
  bool IsEmpty() const { return m_elements.empty(); }
  char32_t CharAt(int pos) const { return m_elements[pos].ch; }
  const SElement& ElementAt(int pos) const { return m_elements[pos]; }
  const SRichCharFormat& CharFormatAt(int pos) const { return m_charFormats[m_elements[pos].charFormat]; }
  const SRichCharFormat& CharFormat(std::uint32_t index) const { return m_charFormats[index]; }
  const SRichParaFormat& ParaFormat(std::uint32_t index) const { return m_paraFormats[index]; }
  const SRichPicture& Picture(std::uint32_t index) const { return *m_pictures[index]; }
  // The format of the paragraph that holds `pos` (the last paragraph's
  // format for the end of the text).
  const SRichParaFormat& ParaFormatAt(int pos) const;
  // The format the text typed at `pos` takes: that of the character before
  // it, or of the first one at the start.
  const SRichCharFormat& InsertFormatAt(int pos) const;

  // Plain text of [start, end) as UTF-8: paragraph marks as "\r", line
  // breaks as "\v", pictures as U+FFFC.
  std::string GetText(int start, int end) const;
  // [start, end) (-1: the end) with the line ends that other programs
  // paste, "\n", and without pictures.
  std::string GetPlainText(int start = 0, int end = -1) const;
  // The first match of `text` at or after start that ends by `end`,
  // whatever the case of its letters; "\r" and "\n" match a paragraph
  // mark. -1 when there is none.
  int Find(int start, int end, std::string_view text) const;

  void Clear();
  // Removes [start, end); the paragraph that remains keeps the format of
  // the last mark removed's successor, as a merged paragraph does.
  void Erase(int start, int end);
  // Inserts plain text (UTF-8; "\r", "\n" and "\r\n" become paragraph
  // marks) in the given character format; answers the positions inserted.
  int InsertText(int pos, std::string_view utf8, const SRichCharFormat& format);
  // Inserts another document's content; a last paragraph without a mark
  // joins the paragraph at `pos` and takes its format, except at the end
  // of a text that ends with a paragraph (or is empty), where it brings
  // its own. Answers the positions inserted.
  int Insert(int pos, const TRichTextDocument& other);
  int InsertPicture(int pos, SRichPicture picture, const SRichCharFormat& format);

  // Appending while reading. Control characters other than tab and line
  // break, and the picture character, are not text and are dropped.
  void AppendChar(char32_t ch, const SRichCharFormat& format);
  void AppendParagraph(const SRichCharFormat& format, const SRichParaFormat& para);
  void AppendPicture(SRichPicture picture, const SRichCharFormat& format);
  void SetLastParaFormat(const SRichParaFormat& para);
  const SRichParaFormat& LastParaFormat() const { return m_paraFormats[m_lastPara]; }

  // RTF. Reading answers false (and leaves the document as it was) for a
  // text that is not RTF: it must start with "{\rtf".
  bool ReadRtf(std::string_view rtf);
  // The whole document, code page 1252, on an A4 page with 15 mm side margins.
  std::string WriteRtf() const;
  // [start, end) as an RTF document of its own.
  std::string WriteRtf(int start, int end) const;

  // Cap on the characters and pictures one document holds; reading stops
  // there rather than exhausting memory on a hostile file.
  static constexpr int kMaxLength = 1 << 26;
  // Elements reserved at most before a read.
  static constexpr size_t kReadReserve = 1 << 22;

private:
  std::uint32_t Intern(const SRichCharFormat& format);
  std::uint32_t Intern(const SRichParaFormat& format);
  std::uint32_t Keep(SRichPicture picture);
  void Store(int pos, const std::vector<SElement>& elements);

  struct FormatHash {
    size_t operator()(const SRichCharFormat& f) const;
    size_t operator()(const SRichParaFormat& f) const;
  };

  TElementBuffer m_elements;
  std::unordered_map<SRichCharFormat, std::uint32_t, FormatHash> m_charIndex;
  std::unordered_map<SRichParaFormat, std::uint32_t, FormatHash> m_paraIndex;
  std::uint32_t m_lastCharFormat = 0;
  std::vector<SRichCharFormat> m_charFormats;
  std::vector<SRichParaFormat> m_paraFormats;
  std::vector<std::shared_ptr<const SRichPicture>> m_pictures;
  std::uint32_t m_lastPara = 0; // the paragraph after the last mark
};

// Page of the written documents: A4 with 15 mm side margins; the line is
// trunc((210 - 2 x 15) / 25.4 x 1440 + 0.49) twips long.
constexpr int kRichPageWidthTwips = 11906;
constexpr int kRichPageHeightTwips = 16838;
constexpr int kRichSideMarginTwips = 850;
constexpr int kRichTopMarginTwips = 1134;
constexpr int kRichLineWidthTwips = 10205;

// The line width in twips of a page W mm wide with margins m mm.
int RichLineWidthTwips(double pageWidthMm, double marginMm);
