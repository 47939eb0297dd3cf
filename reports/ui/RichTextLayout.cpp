/*
 * Breaks a document into lines of positioned glyphs and draws a chosen stretch of them. Scale and
 * line width are set first, then Layout measures each paragraph on the target dc and rebuilds
 * m_lines. Drawing and paging read those lines as they stand, so a change of document, scale or
 * width needs a new Layout. Lines are kept top to bottom in document order, which the search by
 * position relies on. Fonts and scaled pictures are made on first use and kept until the scale
 * changes or Layout runs.
 */
#include "reports/ui/RichTextLayout.h"

#include <algorithm>

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/settings.h>

namespace {

// Default tab stops every half inch.
constexpr int kDefaultTabTwips = 720;

bool IsBreakable(char32_t ch)
{
  return ch == U' ' || ch == U'\t';
}

} // namespace

void CRichTextLayout::SetScale(double unitsPerTwip, double fontFactor)
{
  if (unitsPerTwip == m_unitsPerTwip && fontFactor == m_fontFactor)
    return;
  m_unitsPerTwip = unitsPerTwip;
  m_fontFactor = fontFactor;
  // Both caches hold objects sized for the old scale. The lines are not touched here, so a new
  // Layout must follow.
  m_fonts.clear();
  m_bitmaps.clear();
}

int CRichTextLayout::Px(long long twips) const
{
  // The cast cuts fractions toward zero: at 1/15 unit per twip, 720 twips give 48 units and 100
  // twips give 6.
  return static_cast<int>(static_cast<double>(twips) * m_unitsPerTwip);
}

const wxFont& CRichTextLayout::FontFor(std::uint32_t index)
{
  auto it = m_fonts.find(index);
  if (it != m_fonts.end())
    return it->second;
  // Heights are in twentieths of a point: 240 gives 12 points, or 8 when the format has an offset,
  // before the font factor.
  const SRichCharFormat& f = m_doc.CharFormat(index);
  // Raised and lowered text is drawn smaller, as word processors do.
  const double points =
      std::clamp(f.height / 20.0 * (f.offset ? 2.0 / 3.0 : 1.0) * m_fontFactor, 1.0, 1638.0);
  wxFont font(wxFontInfo(points)
                  .FaceName(wxString::FromUTF8(f.face))
                  .Bold(f.effects & CFE_BOLD)
                  .Italic(f.effects & CFE_ITALIC)
                  .Underlined(f.effects & CFE_UNDERLINE)
                  .Strikethrough(f.effects & CFE_STRIKEOUT));
  return m_fonts.emplace(index, font).first->second;
}

const wxBitmap& CRichTextLayout::BitmapFor(std::uint32_t index)
{
  const SRichPicture& picture = m_doc.Picture(index);
  // Keyed by the picture's address, so an entry holds only while the document keeps its pictures
  // in place; Layout drops them all.
  auto it = m_bitmaps.find(&picture);
  if (it != m_bitmaps.end())
    return it->second;
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
    wxImage::AddHandler(new wxPNGHandler);
  wxMemoryInputStream in(picture.png.data(), picture.png.size());
  wxImage image;
  wxBitmap bitmap;
  const int w = std::max(Px(picture.ShownWidth()), 1), h = std::max(Px(picture.ShownHeight()), 1);
  {
    wxLogNull quiet; // a damaged picture shows as a frame
    if (image.LoadFile(in, wxBITMAP_TYPE_PNG) && image.IsOk())
      bitmap = wxBitmap(image.Scale(w, h, wxIMAGE_QUALITY_HIGH));
  }
  // A picture that failed to load is stored too, as an invalid bitmap, so it is not decoded again
  // at each paint.
  return m_bitmaps.emplace(&picture, bitmap).first->second;
}

void CRichTextLayout::Layout(wxDC& dc)
{
  m_lines.clear();
  // The document may have changed, and a cached index or address could now stand for another
  // format or picture.
  m_fonts.clear();
  m_bitmaps.clear();
  int y = 0;
  int start = 0;
  for (int k = 0; k < m_doc.GetLength(); ++k)
    if (m_doc.CharAt(k) == TRichTextDocument::kParagraphMark) {
      LayoutParagraph(start, k + 1, y, dc);
      start = k + 1;
    }
  // What follows the last mark is a paragraph even when empty, so an empty document still gets one
  // line.
  LayoutParagraph(start, m_doc.GetLength(), y, dc);
  m_height = y;
}

// Works in two passes: the first measures every position, the second fills lines from those widths
// and moves y past the paragraph. When the paragraph has a mark, `end` lies just past it.
void CRichTextLayout::LayoutParagraph(int start, int end, int& y, wxDC& dc)
{
  const TRichTextDocument& doc = m_doc;
  const SRichParaFormat& para = doc.ParaFormatAt(start);
  const int left = Px(para.leftIndent), right = GetLineWidth() - Px(para.rightIndent);
  y += Px(para.spaceBefore);

  // Advances of every position, measured a run at a time.
  std::vector<int> width(end - start, 0), ascent(end - start, 0), height(end - start, 0);
  for (int k = start; k < end;) {
    const std::uint32_t format = doc.ElementAt(k).charFormat;
    int j = k;
    wxString run;
    while (j < end && doc.ElementAt(j).charFormat == format && doc.CharAt(j) >= 0x20 &&
           doc.CharAt(j) != TRichTextDocument::kPicture) {
      run += wxUniChar(static_cast<unsigned>(doc.CharAt(j)));
      ++j;
    }
    dc.SetFont(FontFor(format));
    wxCoord w, h, descent;
    dc.GetTextExtent("Xg", &w, &h, &descent);
    if (j > k) {
      wxArrayInt partial;
      dc.GetPartialTextExtents(run, partial);
      for (int i = 0; i < j - k && i < static_cast<int>(partial.size()); ++i) {
        // Partial extents are running totals, so a width is a difference: totals 7, 12, 20 give
        // widths 7, 5, 8.
        width[k - start + i] = partial[i] - (i ? partial[i - 1] : 0);
        height[k - start + i] = h;
        ascent[k - start + i] = h - descent;
      }
      k = j;
      continue;
    }
    if (doc.CharAt(k) == TRichTextDocument::kPicture) {
      const SRichPicture& p = doc.Picture(doc.ElementAt(k).extra);
      width[k - start] = std::max(Px(p.ShownWidth()), 1);
      // Ascent equals height, so a picture stands on the baseline.
      height[k - start] = ascent[k - start] = std::max(Px(p.ShownHeight()), 1);
    } else {
      // Tabs and marks keep width 0 here but take the font's height, so a line holding only a mark
      // is not flat. A tab's width depends on x and is found while filling the line.
      height[k - start] = h;
      ascent[k - start] = h - descent;
    }
    ++k;
  }

  int k = start;
  bool firstLine = true;
  do {
    SLine line;
    line.first = k;
    int x = left + (firstLine ? Px(para.firstIndent) : 0);
    // A hanging first line may not start left of the layout's edge.
    x = std::max(x, 0);
    int lastBreak = -1;
    size_t glyphsAtBreak = 0;
    for (; k < end; ++k) {
      const char32_t ch = doc.CharAt(k);
      int w = width[k - start];
      if (ch == U'\t') {
        // The next stop after x: a right or centre stop places the text up
        // to the next tab against it.
        int stop = -1;
        ERichTab kind = ERichTab::Left;
        // The first stop past x wins, so the nearest is found only if the stops are in ascending
        // order. Positions count from the layout's left edge, not from the indent.
        for (const SRichTabStop& t : para.tabs)
          if (Px(t.position) > x) {
            stop = Px(t.position);
            kind = t.kind;
            break;
          }
        if (stop < 0)
          stop = (x / Px(kDefaultTabTwips) + 1) * Px(kDefaultTabTwips);
        if (kind != ERichTab::Left) {
          int segment = 0;
          for (int j = k + 1; j < end && doc.CharAt(j) != U'\t' && doc.CharAt(j) >= 0x20; ++j)
            segment += width[j - start];
          // A right stop at 300 before 80 units of text moves to 220, so a tab at x = 100 is 120
          // wide. Text too long for the stop leaves the tab with width 0.
          stop -= kind == ERichTab::Centre ? segment / 2 : segment;
        }
        w = std::max(stop - x, 0);
      }
      if (ch == TRichTextDocument::kParagraphMark || ch == TRichTextDocument::kLineBreak) {
        // The mark gets a glyph of no width, so its position has a place on the line and can show
        // as selected.
        line.glyphs.push_back({k, x, 0, ascent[k - start]});
        line.height = std::max(line.height, height[k - start]);
        line.ascent = std::max(line.ascent, ascent[k - start]);
        ++k;
        break;
      }
      // Blanks may run past the right edge, so they do not start the next line. A line takes at
      // least one glyph however narrow it is; without that the outer loop would not advance.
      if (x + w > right && !line.glyphs.empty() && !IsBreakable(ch)) {
        // Back to just after the last blank, so the whole word moves down. With no blank on the
        // line, the word is cut before this character.
        if (lastBreak >= 0) {
          line.glyphs.resize(glyphsAtBreak);
          k = lastBreak;
        }
        break;
      }
      line.glyphs.push_back({k, x, w, ascent[k - start]});
      line.height = std::max(line.height, height[k - start]);
      line.ascent = std::max(line.ascent, ascent[k - start]);
      x += w;
      if (IsBreakable(ch)) {
        lastBreak = k + 1;
        glyphsAtBreak = line.glyphs.size();
      }
    }
    line.last = k;
    // An empty paragraph has no glyph to give a height, so the font's own is used.
    if (line.height == 0) {
      wxCoord w, h, descent;
      dc.SetFont(FontFor(start < end ? doc.ElementAt(start).charFormat : 0));
      dc.GetTextExtent("Xg", &w, &h, &descent);
      line.height = h;
      line.ascent = h - descent;
    }
    // Alignment moves the line; spaces at its end do not count.
    int used = left;
    for (const SGlyph& g : line.glyphs)
      if (!IsBreakable(doc.CharAt(g.pos)) && g.width > 0)
        used = g.x + g.width;
    // With text from 40 to 440 and the right edge at 600, centring shifts by 80 and right
    // alignment by 160. Text already past the edge is not moved left.
    int shift = 0;
    if (para.alignment == ERichAlign::Centre)
      shift = std::max((right - used) / 2, 0);
    else if (para.alignment == ERichAlign::Right)
      shift = std::max(right - used, 0);
    for (SGlyph& g : line.glyphs)
      g.x += shift;
    line.y = y;
    y += line.height;
    m_lines.push_back(std::move(line));
    firstLine = false;
  } while (k < end);
  y += Px(para.spaceAfter);
}

void CRichTextLayout::Draw(wxDC& dc, int dx, int dy, int top, int bottom, int selStart, int selEnd)
{
  const TRichTextDocument& doc = m_doc;
  const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
  const wxColour highlightText = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
  for (const SLine& line : m_lines) {
    // `bottom` is inclusive: a line that starts exactly there is drawn.
    if (line.y + line.height <= top || line.y > bottom)
      continue;
    // The highlight first: a run's text goes over all of it.
    for (const SGlyph& g : line.glyphs)
      if (g.pos >= selStart && g.pos < selEnd) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(highlight));
        // Marks have no width, so a strip of at least 4 units shows that they are selected.
        dc.DrawRectangle(dx + g.x, dy + line.y, std::max(g.width, 4), line.height);
      }
    int skip = 0;
    for (const SGlyph& g : line.glyphs) {
      const TRichTextDocument::SElement& e = doc.ElementAt(g.pos);
      const bool selected = g.pos >= selStart && g.pos < selEnd;
      if (e.ch == TRichTextDocument::kPicture) {
        const wxBitmap& bitmap = BitmapFor(e.extra);
        const int y = dy + line.y + line.ascent - std::max(Px(doc.Picture(e.extra).ShownHeight()), 1);
        if (bitmap.IsOk()) {
          dc.DrawBitmap(bitmap, dx + g.x, y);
        } else {
          dc.SetPen(*wxGREY_PEN);
          dc.SetBrush(*wxTRANSPARENT_BRUSH);
          dc.DrawRectangle(dx + g.x, y, g.width, std::max(Px(doc.Picture(e.extra).ShownHeight()), 1));
        }
        continue;
      }
      // Drawn with the run before.
      if (skip > 0) {
        --skip;
        continue;
      }
      if (e.ch < 0x20 || g.width == 0)
        continue;
      // Characters of one format that follow each other go in one call:
      // drawing them one by one made printing slow.
      wxString run(wxUniChar(static_cast<unsigned>(e.ch)));
      int next = g.x + g.width;
      for (auto following = (&g - line.glyphs.data()) + 1; following < static_cast<long>(line.glyphs.size());
           ++following) {
        const SGlyph& h = line.glyphs[static_cast<size_t>(following)];
        const TRichTextDocument::SElement& he = doc.ElementAt(h.pos);
        const bool hSelected = h.pos >= selStart && h.pos < selEnd;
        // A run ends where one font, colour and baseline would no longer serve, or where the next
        // glyph does not start where the last one ended, as after a tab.
        if (he.charFormat != e.charFormat || he.ch < 0x20 || he.ch == TRichTextDocument::kPicture ||
            hSelected != selected || h.x != next || h.width == 0 || h.ascent != g.ascent)
          break;
        run += wxUniChar(static_cast<unsigned>(he.ch));
        next = h.x + h.width;
      }
      const SRichCharFormat& f = doc.CharFormat(e.charFormat);
      if (dc.GetFont() != FontFor(e.charFormat))
        dc.SetFont(FontFor(e.charFormat));
      const wxColour colour = selected ? highlightText
                              : f.autoColour
                                  ? *wxBLACK
                                  : wxColour(GetRValue(f.colour), GetGValue(f.colour), GetBValue(f.colour));
      dc.SetTextForeground(colour);
      // A positive offset lifts the text above the baseline, a negative one lowers it.
      const int raise = f.offset ? Px(f.offset) : 0;
      dc.DrawText(run, dx + g.x, dy + line.y + line.ascent - g.ascent - raise);
      // The glyphs already drawn with this run are passed over. A run stops before a picture, so
      // none are pending when one is met.
      skip = static_cast<int>(run.length()) - 1;
    }
  }
}

// Finds the first line that ends after pos; a line with no positions, as an empty last paragraph
// gives, also matches. The answer is m_lines.size() when pos is past them all, so callers check it
// before indexing.
size_t CRichTextLayout::LineOf(int pos) const
{
  const auto line = std::find_if(m_lines.begin(), m_lines.end(),
                                 [&](const SLine& l) { return pos < l.last || l.first == l.last; });
  return static_cast<size_t>(line - m_lines.begin());
}

int CRichTextLayout::PageEnd(int first, int height) const
{
  size_t k = LineOf(first);
  if (k >= m_lines.size())
    return m_doc.GetLength();
  const int top = m_lines[k].y;
  // The first line is taken without a test, so paging moves on even when it is too tall. With
  // lines of 20 units and a height of 50, two lines fit.
  size_t end = k + 1;
  while (end < m_lines.size() && m_lines[end].y + m_lines[end].height - top <= height)
    ++end;
  return end < m_lines.size() ? m_lines[end].first : m_doc.GetLength();
}

int CRichTextLayout::FormatRange(wxDC& dc, int first, int dx, int dy, int height)
{
  const size_t k = LineOf(first);
  const int end = PageEnd(first, height);
  if (k >= m_lines.size())
    return end;
  const int top = m_lines[k].y;
  // The page ends where the next page's first line starts, or at the layout's end. Given back as
  // `first`, the returned position starts the next page.
  const int bottom = end < m_doc.GetLength() ? m_lines[LineOf(end)].y : m_height;
  // Lines of the page only: the one after it starts at `bottom`.
  Draw(dc, dx, dy - top, top, bottom - 1);
  return end;
}
