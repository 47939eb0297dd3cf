/*
 * Draws a short piece of RTF as one line of text inside a rectangle, in two passes over one list
 * of handler calls. Parse lets ReadText split the input: control words act at once and are
 * recorded as tokens, and text is cut into runs that are measured in the font then current. Layout
 * turns the measured widths into x positions, with tabs and alignment applied, and the tokens are
 * then replayed to draw. Without a device context the work stops after measuring, which still
 * collects the plain text. Font handlers edit entries of the font table in place, so the default
 * entry is restored before each pass.
 */
#include "reports/SubsetRTF.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "platform/core/TextEncoding.h"
#include "reports/RtfGroup.h"

namespace {

using Handler = void (TSubsetRTF::*)(int);

// One table shared by all parsers; as a function-local static it exists from its first use,
// whatever the order in which other statics are built.
std::unordered_map<std::string, Handler>& ControlWords()
{
  static std::unordered_map<std::string, Handler> words;
  return words;
}

bool IsLetter(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

} // namespace

// Measures without a window: half an em per character, four fifths of the
// height above the baseline.
class TSubsetRTF::MeasureDC : public CMeasureOnlyDC {
public:
  CSize GetTextExtent(const std::string& text) const override
  {
    const int h = std::abs(GetCurrentFont()->m_logFont.lfHeight);
    return {static_cast<int>(text.size()) * h / 2, h};
  }
};

void TSubsetRTF::RegisterControlWords()
{
  auto& words = ControlWords();
  if (!words.empty())
    return;
  words = {
      {"f", &TSubsetRTF::OnFont},
      {"fs", &TSubsetRTF::OnFontSize},
      {"cf", &TSubsetRTF::OnColor},
      {"sub", &TSubsetRTF::OnSub},
      {"super", &TSubsetRTF::OnSuper},
      {"nosupersub", &TSubsetRTF::OnNoSuperSub},
      {"b", &TSubsetRTF::OnBold},
      {"ul", &TSubsetRTF::OnUnderline},
      {"ulnone", &TSubsetRTF::OnUnderlineNone},
      {"i", &TSubsetRTF::OnItalic},
      {"ql", &TSubsetRTF::OnAlignLeft},
      {"qc", &TSubsetRTF::OnAlignCenter},
      {"qr", &TSubsetRTF::OnAlignRight},
      {"tx", &TSubsetRTF::OnTabStop},
      {"tqc", &TSubsetRTF::OnTabCenter},
      {"tqr", &TSubsetRTF::OnTabRight},
      {"tab", &TSubsetRTF::OnTab},
  };
}

TSubsetRTF::TSubsetRTF(int mappingMode) : m_mappingMode(mappingMode)
{
  RegisterControlWords();
}

TSubsetRTF::~TSubsetRTF() = default;

// Tables passed in are borrowed and their font entries change while parsing; with neither given,
// default ones are built and owned here. Answers 0 if just one table is given or no default font
// can be found.
int TSubsetRTF::SetTables(TFontTable* fonts, TColorTable* colors, int defaultFont)
{
  m_defaultFont = defaultFont;
  if (!fonts && !colors) {
    m_ownFonts = std::make_unique<TFontTable>();
    m_ownFonts->FillDefaults();
    m_ownColors = std::make_unique<TColorTable>();
    m_ownColors->FillDefaults();
    fonts = m_ownFonts.get();
    colors = m_ownColors.get();
    m_ownsTables = 1;
  }
  m_fonts = fonts;
  m_colors = colors;
  if (!m_fonts || !m_colors)
    return 0;
  // A default font the table lacks falls back to its first place.
  if (!m_fonts->GetFont(m_defaultFont))
    m_defaultFont = 0;
  const TFontItem* def = m_fonts->GetFont(m_defaultFont);
  if (!def)
    return 0;
  // A copy, because size, bold and the like are written into the table entry itself; ResetFont
  // puts it back from here.
  m_savedDefaultFont = def->m_logFont;
  return 1;
}

// Points into the font table, so writing through it changes the entry for later users of the table
// too. Null without a table or when it lacks the current number.
LOGFONT* TSubsetRTF::CurrentLogFont() const
{
  TFontItem* item = m_fonts ? m_fonts->GetFont(m_currentFont) : nullptr;
  return item ? &item->m_logFont : nullptr;
}

// A changed LOGFONT has no effect on the device until a new font is made from it, so the handlers
// that edit one call this afterwards.
void TSubsetRTF::SelectCurrentFont()
{
  const LOGFONT* lf = CurrentLogFont();
  if (!lf || !m_dc)
    return;
  m_gdiFont.CreateFontIndirect(*lf);
  m_dc->SelectObject(&m_gdiFont);
}

void TSubsetRTF::ResetFont()
{
  m_currentFont = m_defaultFont;
  m_size = 16;
  m_shift = 0;
  if (LOGFONT* lf = CurrentLogFont())
    *lf = m_savedDefaultFont;
  SelectCurrentFont();
}

// Sizes are in half points, so pixels are size * dpi / 144, written as 5 / 720: size 24 at 96 dpi
// gives 16. The result is in logical units and negative, which asks GDI for a character height
// rather than a cell height.
int TSubsetRTF::HeightOfSize(int size) const
{
  const int y = m_dc->GetDeviceCaps(LOGPIXELSY);
  const int h = static_cast<int>(static_cast<long long>(size) * y * 5 / 720);
  CPoint p[2] = {{0, h}, {0, 0}};
  m_dc->DPtoLP(p, 2);
  return -std::abs(p[0].y - p[1].y);
}

int TSubsetRTF::Parse(CDC* dc, const CRect& rect, std::string_view text)
{
  MeasureDC measure;
  CDC* target = dc ? dc : &measure;
  m_dc = target;
  m_rect = rect;
  if ((!m_fonts || !m_colors) && !SetTables(nullptr, nullptr, 0))
    return 0;
  CFont* savedFont = m_dc->GetCurrentFont();
  const int savedAlign = m_dc->GetTextAlign();
  ResetFont();
  // While this is set OnTab adds an entry to the run lists; in the replay it steps over that entry
  // instead.
  m_measuring = 1;
  m_tokens.clear();
  m_runPositions.clear();
  m_runLengths.clear();
  m_tabStops.clear();
  m_allText.clear();
  m_run.clear();
  m_runCounter = 0;
  m_pendingTabKind = 0;
  m_alignment = TA_LEFT;
  if (m_mappingMode != MM_TEXT)
    m_dc->SetMapMode(m_mappingMode);
  // The rectangle arrives in device units. It is converted after the mapping mode is set, since
  // DPtoLP depends on that mode.
  CPoint corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
  m_dc->DPtoLP(corners, 2);
  m_rect = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  m_penX = m_rect.left;
  m_penY = m_rect.bottom;
  m_dc->SetBkMode(TRANSPARENT);
  m_dc->SetTextAlign(TA_BASELINE);
  m_advance = m_low = m_high = 0;

  ReadText(text);

  if (dc) {
    m_measuring = 0;
    if (!m_runPositions.empty()) {
      Layout();
      // The first pass left the font as the last control word made it; the replay has to start
      // from the same state as the measuring did, or the widths would not match.
      ResetFont();
      m_runCounter = 0;
      for (const SRTFToken& token : m_tokens)
        (this->*token.handler)(token.parameter);
    }
  }
  m_dc->SelectObject(savedFont);
  m_dc->SetTextAlign(savedAlign);
  if (m_mappingMode != MM_TEXT)
    m_dc->SetMapMode(MM_TEXT);
  // With no context given, m_dc points at the local measuring object, which dies on return.
  m_dc = dc;
  return 1;
}

// A control word is a backslash, letters and an optional signed number; one
// space after it belongs to it. "\'hh" is a character of the code page.
// Braces group and are not drawn.
void TSubsetRTF::ReadText(std::string_view t)
{
  size_t i = 0;
  while (i < t.size()) {
    const char c = t[i];
    if (c == '{' || c == '}' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c != '\\') {
      m_run += c;
      ++i;
      continue;
    }
    ++i;
    if (i >= t.size())
      break;
    const char n = t[i];
    if (n == '\\') {
      // An empty word before a second backslash: a backslash drawn on its
      // own, and the second one starts the next word.
      FlushRun();
      m_run.assign(1, '\\');
      FlushRun();
      continue;
    }
    if (n == '\'') {
      int value = 0, digits = 0;
      // Up to two hex digits: "\'e9" gives 14 * 16 + 9 = 233, added to the run as UTF-8. With no
      // digit after the quote nothing is added.
      for (++i; digits < 2 && i < t.size() && Platform::HexDigitValue(t[i]) >= 0; ++i, ++digits)
        value = value * 16 + Platform::HexDigitValue(t[i]);
      if (digits)
        m_run += Platform::Cp1252ToUtf8(std::string(1, static_cast<char>(value)));
      continue;
    }
    if (!IsLetter(n))
      continue; // "\{", "\}" and other symbols: the next character is read as usual
    const size_t wordStart = i;
    while (i < t.size() && IsLetter(t[i]))
      ++i;
    const std::string_view word = t.substr(wordStart, i - wordStart);
    const size_t numberStart = i;
    if (i < t.size() && t[i] == '-')
      ++i;
    while (i < t.size() && IsDigit(t[i]))
      ++i;
    // In "\fs24 Hi" the word is "fs", the number "24", and the space is swallowed, so the text is
    // "Hi". A second space would be drawn.
    const std::string_view number = t.substr(numberStart, i - numberStart);
    if (i < t.size() && t[i] == ' ')
      ++i;
    // Text read so far belongs to the formatting before this word, so it is measured before the
    // word can change the font.
    FlushRun();
    // Words and numbers beyond any real control word are ignored.
    if (word.size() > 255 || number.size() > 15)
      continue;
    // A missing number must stay distinct from 0: "\b" turns bold on and "\b0" turns it off. A
    // lone "-" counts as missing.
    int parameter = kNoParameter;
    if (!number.empty() && number != "-")
      parameter = static_cast<int>(std::strtol(std::string(number).c_str(), nullptr, 10));
    ApplyWord(std::string(word), parameter);
  }
  FlushRun();
}

void TSubsetRTF::ApplyWord(const std::string& word, int parameter)
{
  const auto& words = ControlWords();
  auto it = words.find(word);
  if (it == words.end())
    return;
  // Recorded for the drawing pass and run now, so that the following text is measured in the right
  // font. Unknown words leave no token.
  m_tokens.push_back({parameter, it->second});
  (this->*it->second)(parameter);
}

// Ends the current run: its width, length and draw token are stored, and an empty run leaves no
// trace. m_runPositions holds widths until Layout replaces them with x positions.
void TSubsetRTF::FlushRun()
{
  if (m_run.empty())
    return;
  const int w = m_dc->GetOutputTextExtent(m_run).cx;
  m_runPositions.push_back(static_cast<unsigned>(w));
  m_runLengths.push_back(static_cast<unsigned>(m_run.size()));
  const int start = static_cast<int>(m_allText.size());
  m_allText += m_run;
  m_advance += w;
  TEXTMETRIC tm;
  m_dc->GetTextMetrics(tm);
  // Lowest and highest extent of the line around the baseline, shifted scripts included; OnDrawRun
  // places the line vertically from them.
  m_low = std::min(m_low, m_shift - tm.tmDescent);
  m_high = std::max(m_high, m_shift + tm.tmAscent - tm.tmExternalLeading);
  // The parameter is the run's offset in m_allText. The handler is not called now, as positions
  // are unknown until Layout.
  m_tokens.push_back({start, &TSubsetRTF::OnDrawRun});
  m_run.clear();
}

// Alignment applies to the whole line: the last one read wins. Tab stops are tried in the order
// read and j never goes back, so they are expected in ascending order.
void TSubsetRTF::Layout()
{
  int advance = 0, kind = 0;
  size_t j = 0;
  std::vector<int> x(m_runPositions.size());
  for (size_t i = 0; i < m_runPositions.size(); ++i) {
    // This value marks a tab rather than a width; OnTab stored it.
    if (m_runPositions[i] == static_cast<unsigned>(kNoParameter)) {
      while (j < m_tabStops.size() && advance >= m_tabStops[j].position)
        ++j;
      // A tab with no stop beyond the text so far stays where it is.
      if (j < m_tabStops.size()) {
        advance = m_tabStops[j].position;
        kind = m_tabStops[j].kind;
      } else {
        kind = 0;
      }
      x[i] = m_rect.left + advance;
      continue;
    }
    const int w = static_cast<int>(m_runPositions[i]);
    // For a stop at 1000, a centred run 301 wide starts at 850 and the text goes on at 1151; a
    // right-aligned run 300 wide starts at 700 and the text goes on at 1000.
    if (kind == 1) {
      x[i] = m_rect.left + advance - w / 2;
      advance += w - w / 2;
    } else if (kind == 2) {
      x[i] = m_rect.left + advance - w;
    } else {
      x[i] = m_rect.left + advance;
      advance += w;
    }
    // A stop's kind governs just the first run after the tab; a control word inside the text
    // starts a new run, which simply follows on.
    kind = 0;
  }
  m_offset = 0;
  if (m_alignment == TA_RIGHT)
    m_offset = m_rect.right - advance - m_rect.left;
  else if (m_alignment == TA_CENTER)
    m_offset = (m_rect.right - m_rect.left - advance) / 2;
  for (size_t i = 0; i < x.size(); ++i)
    m_runPositions[i] = static_cast<unsigned>(x[i] + m_offset);
}

void TSubsetRTF::OnDrawRun(int start)
{
  if (m_measuring || static_cast<size_t>(m_runCounter) >= m_runLengths.size())
    return;
  // The token gives the start, while length and position come from m_runCounter, so the replay
  // must meet runs and tabs in the order they were measured.
  const std::string run = m_allText.substr(static_cast<size_t>(start), m_runLengths[m_runCounter]);
  const int x = static_cast<int>(m_runPositions[m_runCounter]);
  const int h = std::abs(m_rect.bottom - m_rect.top);
  int offset = 0;
  // The offset is counted from the rectangle's bottom. With h 1000, m_low -50 and m_high 200, mode
  // 4 gives 375 + 50 = 425, so the text spans 375 to 625. Mode 0 puts its top at h; other modes
  // leave the baseline on the bottom edge.
  if (m_verticalMode == 4)
    offset = (h + m_low - m_high) / 2 - m_low;
  else if (m_verticalMode == 0)
    offset = h - m_high;
  m_dc->TextOut(x, m_penY + m_shift + offset, run);
  ++m_runCounter;
}

// Control words ------------------------------------------------------------

void TSubsetRTF::OnFont(int p)
{
  const LOGFONT* previous = CurrentLogFont();
  TFontItem* item = p != kNoParameter ? m_fonts->GetFont(p) : nullptr;
  if (!item)
    return; // no such font: the current one stays
  // Height, italic, underline and weight carry over to the new font, since a font change in RTF
  // alters the face alone. They are read before m_currentFont moves on.
  if (previous && previous != &item->m_logFont) {
    item->m_logFont.lfHeight = previous->lfHeight;
    item->m_logFont.lfItalic = previous->lfItalic;
    item->m_logFont.lfUnderline = previous->lfUnderline;
    item->m_logFont.lfWeight = previous->lfWeight;
  }
  m_currentFont = p;
  SelectCurrentFont();
}

void TSubsetRTF::OnFontSize(int p)
{
  LOGFONT* lf = CurrentLogFont();
  if (!lf || p <= 0 || p > 3276)
    return;
  // Kept apart from lfHeight, which scripts overwrite: ScriptHeight derives from it and
  // OnNoSuperSub returns to it.
  m_size = p;
  lf->lfHeight = HeightOfSize(m_size);
  SelectCurrentFont();
}

void TSubsetRTF::OnColor(int p)
{
  m_colorNumber = p;
  if (const TColorItem* colour = p != kNoParameter ? m_colors->GetColor(p) : nullptr)
    m_dc->SetTextColor(colour->m_colour);
}

// Height of sub- and superscript: two thirds of the size. In twips the
// value is exact; otherwise it goes through device pixels.
int TSubsetRTF::ScriptHeight() const
{
  // Size 24 is 12 points or 240 twips, so this gives -160; in pixels at 96 dpi the branch below
  // gets 10.
  if (m_mappingMode == MM_TWIPS)
    return -20 * m_size / 3;
  const int y = m_dc->GetDeviceCaps(LOGPIXELSY);
  const int h = static_cast<int>(static_cast<long long>(m_size) * y * 10 / 3 / 720);
  CPoint p[2] = {{0, h}, {0, 0}};
  m_dc->DPtoLP(p, 2);
  return -std::abs(p[0].y - p[1].y);
}

// The shift is a quarter of the height: below the baseline for a
// subscript whichever way the y axis points.
void TSubsetRTF::OnSub(int)
{
  LOGFONT* lf = CurrentLogFont();
  if (!lf)
    return;
  lf->lfHeight = ScriptHeight();
  m_shift = m_mappingMode == MM_TWIPS ? lf->lfHeight / 4 : -lf->lfHeight / 4;
  SelectCurrentFont();
}

void TSubsetRTF::OnSuper(int)
{
  m_shift = 0;
  LOGFONT* lf = CurrentLogFont();
  if (!lf)
    return;
  lf->lfHeight = ScriptHeight();
  // The opposite sign to OnSub: at a height of -160 twips the shift is 40, upward; at -10 pixels
  // it is -2, also upward.
  m_shift = m_mappingMode == MM_TWIPS ? -(lf->lfHeight / 4) : lf->lfHeight / 4;
  SelectCurrentFont();
}

void TSubsetRTF::OnNoSuperSub(int)
{
  m_shift = 0;
  if (LOGFONT* lf = CurrentLogFont()) {
    lf->lfHeight = HeightOfSize(m_size);
    SelectCurrentFont();
  }
}

void TSubsetRTF::OnBold(int p)
{
  if (LOGFONT* lf = CurrentLogFont()) {
    lf->lfWeight = p == kNoParameter ? FW_BOLD : 0;
    SelectCurrentFont();
  }
}

void TSubsetRTF::OnUnderline(int p)
{
  if (LOGFONT* lf = CurrentLogFont()) {
    lf->lfUnderline = p == kNoParameter ? 1 : 0;
    SelectCurrentFont();
  }
}

void TSubsetRTF::OnUnderlineNone(int)
{
  if (LOGFONT* lf = CurrentLogFont()) {
    lf->lfUnderline = 0;
    SelectCurrentFont();
  }
}

void TSubsetRTF::OnItalic(int p)
{
  if (LOGFONT* lf = CurrentLogFont()) {
    lf->lfItalic = p == kNoParameter ? 1 : 0;
    SelectCurrentFont();
  }
}

void TSubsetRTF::OnAlignLeft(int)
{
  m_alignment = TA_LEFT;
}

void TSubsetRTF::OnAlignCenter(int)
{
  m_alignment = TA_CENTER;
}

void TSubsetRTF::OnAlignRight(int)
{
  m_alignment = TA_RIGHT;
}

// The kind word comes before its stop, as in "\tqr\tx2000", and is used up by it. Positions are
// taken unconverted as logical units. The replay adds the stops again, which is harmless because
// Layout has already run.
void TSubsetRTF::OnTabStop(int p)
{
  if (p != kNoParameter)
    m_tabStops.push_back({p, m_pendingTabKind});
  m_pendingTabKind = 0;
}

void TSubsetRTF::OnTabCenter(int)
{
  m_pendingTabKind = 1;
}

void TSubsetRTF::OnTabRight(int)
{
  m_pendingTabKind = 2;
}

void TSubsetRTF::OnTab(int)
{
  if (m_measuring) {
    m_runPositions.push_back(static_cast<unsigned>(kNoParameter));
    // A zero length keeps both lists in step, so that one counter serves runs and tabs alike.
    m_runLengths.push_back(0);
  } else {
    ++m_runCounter;
  }
}
