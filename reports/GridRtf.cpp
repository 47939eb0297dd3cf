// What a grid writes into its RTF document: the table of the selection for
// the clipboard, and fixed-width or tabbed text for the reports. Cell texts
// and titles are program text and go through TextToRtf; rich headings are
// RTF already and go as they are.
#include <algorithm>

#include "reports/GridColumn.h"
#include "reports/RtfItems.h"
#include "reports/RtfManager.h"

namespace {

constexpr char kSeparatorChar = char(0x97);

bool IsBlank(char c)
{
  return c == ' ' || c == '\t';
}

std::string TrimLeft(const std::string& text)
{
  size_t start = 0;
  while (start < text.size() && IsBlank(text[start]))
    ++start;
  return text.substr(start);
}

std::string TrimRight(const std::string& text)
{
  size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1]))
    --end;
  return text.substr(0, end);
}

// Characters of a UTF-8 text, as fixed-width text counts them.
int CharacterCount(const std::string& text)
{
  int count = 0;
  for (char c : text)
    count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

std::string Fs(int size)
{
  return "\\fs" + std::to_string(size);
}

// Line k of a column's header: of its rich heading when that has one
// (RTF, braced), else of its title (program text).
std::string HeaderLine(const TColumn& column, int k, bool preferHeading)
{
  std::string heading = column.GetHeading();
  if (preferHeading && !heading.empty()) {
    std::string line = GetTextLine(heading, k);
    if (!line.empty())
      return "{" + line + "}";
  }
  return "{" + TextToRtf(GetTextLine(column.GetTitle(), k)) + "}";
}

} // namespace

void TGrid::WriteRtfTable(int fontSize, int header)
{
  if (!m_rtf)
    return;
  if (m_visible.empty())
    RecalcLayout(0);
  int r0, c0, r1, c1;
  GetSelection(r0, c0, r1, c1);
  c1 = std::min(c1, GetVisibleCount() - 1);
  const std::string size = Fs(fontSize) + " ";
  const int scale = 2 * GetClipboardFontSize();
  std::string out;

  std::string rowStart = "\\trowd\\trgaph30\\trleft-30";
  int x = 0;
  for (int c = c0; c <= c1; ++c) {
    x += GetColumnWidth(c);
    rowStart += "\\cellx" + std::to_string(scale * x);
  }
  rowStart += "\\pard \\intbl ";

  if ((m_style & GS_HEADERROW) && header) {
    for (int k = 0; k < m_headerLines; ++k) {
      out += rowStart;
      for (int c = c0; c <= c1; ++c) {
        const TColumn* column = GetVisibleItem(c);
        if (!column) {
          out += "\\cell ";
        } else if (!column->GetHeading().empty()) {
          out += "\\plain\\qc" + size + "{" + GetTextLine(column->GetHeading(), k) + "}\\cell ";
        } else {
          out += "\\qc " + GetRtfFontReference(column, m_rtf) + size +
                 TextToRtf(GetTextLine(column->GetTitle(), k)) + "\\cell ";
        }
      }
      out += "\\pard \\intbl \\row";
    }
  }
  for (int r = r0; r <= r1; ++r) {
    out += rowStart;
    for (int c = c0; c <= c1; ++c) {
      const TColumn* column = GetVisibleItem(c);
      if (!column)
        out += "\\qc " + TextToRtf(FormatRowLabel(r, true)) + "\\cell ";
      else
        out +=
            "\\qc " + GetRtfFontReference(column, m_rtf) + size + TextToRtf(column->CellText(r)) + "\\cell ";
    }
    out += "\\pard \\intbl \\row";
  }
  m_rtf->AppendString(out);
}

void TGrid::WriteRtfWhole(int fontSize, int width, const TStyleSheetItem* style)
{
  if (style)
    WriteRtfTabbedText(style);
  else
    WriteRtfFixedText(fontSize, width);
}

void TGrid::WriteRtfFixedText(int fontSize, int width)
{
  if (!m_rtf)
    return;
  if (m_visible.empty())
    RecalcLayout(0);
  m_rtf->ClearText();
  const std::string f = GetRtfFontReference(this, m_rtf);
  const int columns = GetVisibleCount();
  const bool headerRow = m_style & GS_HEADERROW;

  // Width of each column in characters: its longest text, plus room.
  std::vector<int> widths(size_t(std::max(columns, 1)), 0);
  for (int j = 1; j < columns; ++j) {
    const TColumn* column = GetVisibleItem(j);
    int longest = 0;
    if (headerRow) {
      std::string title = column->GetTitle();
      if (!column->GetHeading().empty()) {
        TSubsetRTF parser(MM_TEXT);
        parser.Parse(nullptr, CRect{0, 0, 1000, 100}, column->GetHeading());
        title = parser.GetPlainText();
      }
      longest = CharacterCount(TrimLeft(TrimRight(title)));
    }
    for (int r = 1; r < m_rowCount; ++r)
      longest = std::max(longest, CharacterCount(TrimLeft(TrimRight(column->CellText(r)))));
    widths[size_t(j)] = longest + (column->GetHighlightFunction() ? 3 : 1);
  }

  // The line breaks after column `wrap`, the last one within the width.
  int wrap = 0;
  long long lineWidth = 0;
  for (int j = 1; j < columns; ++j) {
    if (lineWidth + widths[size_t(j)] > width)
      break;
    lineWidth += widths[size_t(j)];
    wrap = j;
  }
  if (lineWidth >= 1024)
    return;
  const std::string separator(size_t(lineWidth), kSeparatorChar);
  const std::string bold = "\\plain " + f + Fs(fontSize) + "\\b ";
  const std::string plain = "\\plain " + f + Fs(fontSize) + " ";
  const int last = columns - 1;

  std::string out = "\\pard" + bold + separator + "\\par";
  for (int t = 1 - m_headerLines; t < m_rowCount; ++t) {
    if (t < 1) {
      if (!headerRow)
        continue;
      out += "\\pard" + bold;
      for (int j = 1; j < columns; ++j) {
        const TColumn* column = GetVisibleItem(j);
        std::string line = TrimRight(GetTextLine(column->GetTitle(), t + m_headerLines - 1));
        out += TextToRtf(line);
        out += std::string(size_t(std::max(widths[size_t(j)] - CharacterCount(line), 0)), ' ');
        // The control word ends with its space, or the next title's digits
        // would be read as part of the font number.
        std::string reference = GetRtfFontReference(column, m_rtf);
        if (!reference.empty())
          out += reference + " ";
        if (j == wrap && j != last)
          out += "\\par\\plain " + reference + Fs(fontSize) + "\\b ";
      }
      out += "\\par" + bold;
      if (t == 0)
        out += separator + "\\par";
      continue;
    }
    out += "\\pard" + plain;
    for (int j = 1; j < columns; ++j) {
      const TColumn* column = GetVisibleItem(j);
      std::string text = TrimLeft(TrimRight(column->CellText(t)));
      int spaces = std::max(widths[size_t(j)] - CharacterCount(text), 0);
      TGridHighlightFunction highlight = column->GetHighlightFunction();
      if (highlight && highlight(this, column->GetPosition(), t)) {
        out += "\\b " + TextToRtf(text) + TextToRtf(m_marker) + "\\b0 ";
        spaces = std::max(spaces - CharacterCount(m_marker), 0);
      } else {
        out += TextToRtf(text);
      }
      out += std::string(size_t(spaces), ' ');
      if (j == wrap && j != last)
        out += "\\par" + plain;
    }
    out += "\\par";
  }
  out += bold + separator + "\\par" + "\\par\\par";
  m_rtf->AppendString(out);
}

namespace {

// A data cell of tabbed text: leading blanks go, trailing ones too unless
// the number format keeps a blank for the sign.
std::string TabbedCell(TGrid* grid, const TColumn& column, int row)
{
  std::string text = TrimLeft(column.CellText(row));
  if (!(column.GetNumFormat().GetFormat().flags & NF_BLANK_SIGN))
    text = TrimRight(text);
  TGridHighlightFunction highlight = column.GetHighlightFunction();
  if (highlight && highlight(grid, column.GetPosition(), row))
    return "\\b " + TextToRtf(text) + TextToRtf(grid->GetMarker()) + "\\b0 ";
  return TextToRtf(text);
}

// Tabbed paragraphs after a layout: 0 ends the line, n > 0 places the next
// n columns, n < 0 writes |n| empty tab groups. Data rows end with
// `rowEnd` after their entries.
void WriteTabbedRows(TGrid& grid, const TStyleSheetItem* style, const std::vector<int>& layout,
                     const char* rowEnd)
{
  const int columns = grid.GetVisibleCount();
  const int headerLines = grid.GetHeaderLines();
  const std::string paragraph = "\\pard\\plain" + (style ? style->m_format : std::string());
  const std::string separator(size_t(std::max(style ? style->GetCharsPerLine(columns - 1) : 0, 0)),
                              kSeparatorChar);
  std::string out;
  // One line after the layout; a header line ends once every column is
  // placed, a data row applies every entry.
  auto applyLayout = [&](bool header, auto&& writeColumn) {
    int next = 1;
    for (int entry : layout) {
      if (entry == 0)
        out += "\\par ";
      for (long long k = entry; k < 0; ++k)
        out += "{\\tab}";
      for (int k = 0; k < entry && next < columns; ++k, ++next)
        writeColumn(next);
      if (header && next >= columns) {
        out += "\\par ";
        break;
      }
    }
  };
  bool formatted = false;
  for (int t = 1 - headerLines; t < grid.GetRowCount(); ++t) {
    if (t < 1) {
      if (!(grid.GetStyle() & GS_HEADERROW))
        continue;
      out += paragraph;
      formatted = true;
      applyLayout(true, [&](int j) {
        out += HeaderLine(*grid.GetVisibleItem(j), t + headerLines - 1, true) + "\\tab";
      });
      if (t == 0)
        out += separator + "\\par ";
      continue;
    }
    // Without a header the rows still take the style's tab stops.
    if (!formatted) {
      out += paragraph + " ";
      formatted = true;
    }
    applyLayout(false, [&](int j) {
      out += TabbedCell(&grid, *grid.GetVisibleItem(j), t);
      if (j != columns - 1)
        out += "\\tab ";
    });
    out += rowEnd;
  }
  out += separator + "\\par \\par ";
  grid.GetRtfManager()->AppendString(out);
}

} // namespace

void TGrid::WriteRtfTabbedText(const TStyleSheetItem* style)
{
  if (!m_rtf)
    return;
  // A grid that no window has shown (a report's) is laid out here.
  if (m_visible.empty())
    RecalcLayout(0);
  if (!m_tabLayout.empty())
    WriteRtfLayoutText(style);
  else
    WriteTabbedRows(*this, style, {std::max(GetVisibleCount() - 1, 0), 0}, "\r\n");
}

void TGrid::WriteRtfLayoutText(const TStyleSheetItem* style)
{
  if (!m_rtf)
    return;
  if (m_visible.empty())
    RecalcLayout(0);
  WriteTabbedRows(*this, style, m_tabLayout, "");
}
