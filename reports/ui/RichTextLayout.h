// Lines of a rich-text document laid out on a device at a given scale: the
// report window, the report view and the printed pages share it, so the
// screen shows the lines as they print.
#pragma once

#include <map>
#include <vector>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/font.h>

#include "reports/RichTextDocument.h"

class CRichTextLayout {
public:
  struct SGlyph {
    int pos;
    int x, width;
    int ascent;
  };
  struct SLine {
    int y = 0, height = 0, ascent = 0;
    int first = 0, last = 0; // positions [first, last)
    std::vector<SGlyph> glyphs;
  };

  explicit CRichTextLayout(const TRichTextDocument& document) : m_doc(document) {}

  // Device units per twip of geometry, and the factor on font point sizes
  // that gives text of the same size on that device.
  void SetScale(double unitsPerTwip, double fontFactor);
  void SetLineWidth(int twips) { m_lineWidthTwips = twips; }
  int Px(long long twips) const;
  int GetLineWidth() const { return Px(m_lineWidthTwips); }

  // Lays the whole document out from the top (y 0), measuring on the dc.
  void Layout(wxDC& dc);
  const std::vector<SLine>& Lines() const { return m_lines; }
  int GetHeight() const { return m_height; }

  // Draws the lines between two heights of the layout, the layout's origin
  // at (dx, dy) on the dc; the selection highlighted.
  void Draw(wxDC& dc, int dx, int dy, int top, int bottom, int selStart = 0, int selEnd = 0);

  // Draws, from the line that holds `first`, the lines that fit `height`
  // units with the first line at (dx, dy); answers the first position that
  // did not fit (the length when all did). A line taller than the page
  // goes on the page alone.
  int FormatRange(wxDC& dc, int first, int dx, int dy, int height);
  // The same without drawing: where the page that starts at `first` ends.
  int PageEnd(int first, int height) const;

  const wxFont& FontFor(std::uint32_t format);

private:
  void LayoutParagraph(int start, int end, int& y, wxDC& dc);
  const wxBitmap& BitmapFor(std::uint32_t picture);
  size_t LineOf(int pos) const;

  const TRichTextDocument& m_doc;
  double m_unitsPerTwip = 1.0 / 15;
  double m_fontFactor = 1.0;
  int m_lineWidthTwips = kRichLineWidthTwips;
  std::vector<SLine> m_lines;
  int m_height = 0;
  std::map<std::uint32_t, wxFont> m_fonts;
  std::map<const void*, wxBitmap> m_bitmaps;
};
