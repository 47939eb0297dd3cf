/*
 * Builds a table as a flat array of cells with an index from row and column, and draws it through
 * the device context. SetGrid has to come first, since merging, borders and cell lookup reject
 * positions outside the grid. Cells share the table's default format until one gets its own, and
 * Draw picks between the two for each visible cell. Merging enlarges the first cell and flags the
 * others, so the index and the cell count stay as they were.
 */
#include "graphics/CadTable.h"

#include <algorithm>

#include "graphics/AciColor.h"
#include "graphics/DoubleDC.h"
#include "graphics/DrawData.h"
#include "graphics/MTextParser.h"
#include "graphics/TextFont.h"
#include "graphics/ViewState.h"

void TCellFormat::Assign(const TCellFormat& other)
{
  fontName = other.fontName;
  fontKind = other.fontKind;
  height = other.height;
  angle = other.angle;
  borders = other.borders;
}

TMergeCell::~TMergeCell() = default;

void TMergeCell::SetFormat(const std::string& fontName, int kind, double height, double angle, int borders,
                           double widthFactor)
{
  m_format = std::make_unique<TCellFormat>();
  m_format->fontName = fontName;
  m_format->fontKind = kind;
  m_format->height = height;
  m_format->angle = angle;
  m_format->borders = borders;
  m_format->widthFactor = widthFactor;
}

TCADTable::TCADTable()
{
  m_defaultFormat.fontName = "Arial";
  m_defaultFormat.height = 0.5;
}

TCADTable::~TCADTable() = default;

int TCADTable::SetGrid(const std::vector<double>& widths, const std::vector<double>& heights)
{
  if (widths.empty() || heights.empty())
    return 0;
  m_columnWidths = widths;
  m_rowHeights = heights;
  // Edges are running sums with one entry more than there are columns or rows: widths 2 and 3 give
  // 0, 2, 5, and heights 1 and 1 give 0, -1, -2.
  m_columnEdges.assign(1, 0.0);
  for (double w : widths)
    m_columnEdges.push_back(m_columnEdges.back() + w);
  m_rowEdges.assign(1, 0.0);
  for (double h : heights)
    m_rowEdges.push_back(m_rowEdges.back() - h);
  // The cells of an earlier grid go: drawing walks the cell array.
  m_cells.clear();
  const size_t n = widths.size();
  m_grid.assign(n * heights.size(), 0);
  for (size_t j = 0; j < heights.size(); ++j) {
    for (size_t k = 0; k < n; ++k) {
      auto cell = std::make_unique<TMergeCell>();
      cell->m_rect.SetNormalized(m_columnEdges[k], m_rowEdges[j] - heights[j], m_columnEdges[k] + widths[k],
                                 m_rowEdges[j]);
      cell->m_covered.push_back({int(j), int(k)});
      // The colour is copied here, so a later change of m_cellColour reaches only cells of the
      // next grid.
      cell->m_colour = m_cellColour;
      m_grid[j * n + k] = unsigned(m_cells.size());
      m_cells.push_back(std::move(cell));
    }
  }
  return 1;
}

bool TCADTable::InRange(int row0, int column0, int row1, int column1) const
{
  // Testing the lower bound on the first corner and the upper bound on the last covers both,
  // because reversed ranges are refused too. Before SetGrid the sizes are 0 and every position
  // fails.
  return row0 >= 0 && column0 >= 0 && row0 <= row1 && column0 <= column1 && row1 < int(m_rowHeights.size()) &&
         column1 < int(m_columnWidths.size());
}

TMergeCell* TCADTable::GetCellAt(int row, int column) const
{
  if (!InRange(row, column, row, column))
    return nullptr;
  // The range check must come before the casts to size_t, which would turn a negative row or
  // column into a huge index.
  return m_cells[m_grid[size_t(row) * m_columnWidths.size() + size_t(column)]].get();
}

int TCADTable::MergeCells(int row0, int column0, int row1, int column1)
{
  if (!InRange(row0, column0, row1, column1))
    return 0;
  TMergeCell* first = GetCellAt(row0, column0);
  // The list of covered positions restarts with the cell itself, so merging again from the same
  // corner does not add positions twice.
  first->m_covered.assign(1, {row0, column0});
  for (int r = row0; r <= row1; ++r) {
    for (int c = column0; c <= column1; ++c) {
      TMergeCell* cell = GetCellAt(r, c);
      if (cell == first)
        continue;
      // The rectangle grows to the union of both. Merging two cells spanning x 0 to 2 and 2 to 5
      // leaves the first with 0 to 5.
      first->m_rect.x1 = std::min(first->m_rect.x1, cell->m_rect.x1);
      first->m_rect.y1 = std::min(first->m_rect.y1, cell->m_rect.y1);
      first->m_rect.x2 = std::max(first->m_rect.x2, cell->m_rect.x2);
      first->m_rect.y2 = std::max(first->m_rect.y2, cell->m_rect.y2);
      // The covered cell stays in the grid and GetCellAt still returns it, but Draw skips it, so
      // text set on it does not show.
      cell->m_merged = 1;
      first->m_covered.push_back({r, c});
    }
  }
  return 1;
}

TCellFormat* TCADTable::GetCellFormat(TMergeCell* cell)
{
  // The first request gives the cell its own copy of these default values; later changes to the
  // same defaults no longer reach it. The table's cell keeps ownership of the returned format.
  if (!cell->m_format)
    cell->SetFormat(m_defaultFormat.fontName, m_defaultFormat.fontKind, m_defaultFormat.height,
                    m_defaultFormat.angle, m_defaultFormat.borders, m_defaultFormat.widthFactor);
  return cell->m_format.get();
}

int TCADTable::SetBorders(int row0, int column0, int row1, int column1, int flags)
{
  if (!InRange(row0, column0, row1, column1))
    return 0;
  for (int r = row0; r <= row1; ++r) {
    for (int c = column0; c <= column1; ++c) {
      TCellFormat* format = GetCellFormat(GetCellAt(r, c));
      if (flags & 0x10) {
        format->borders = 15;
        continue;
      }
      // The mask is rebuilt from zero, so edges inside the block and edges not asked for are
      // cleared. With flags 15 on a 2 by 2 block the top left cell gets 5 (top and left) and the
      // bottom right cell gets 10.
      int b = 0;
      if ((flags & 4) && r == row0)
        b |= 4;
      if ((flags & 8) && r == row1)
        b |= 8;
      if ((flags & 1) && c == column0)
        b |= 1;
      if ((flags & 2) && c == column1)
        b |= 2;
      format->borders = b;
    }
  }
  return 1;
}

T2DPoint TCADTable::GetSize() const
{
  const double w = m_columnEdges.size() < 2 ? 0.0 : m_columnEdges.back() - m_columnEdges.front();
  const double h = m_rowEdges.size() < 2 ? 0.0 : m_rowEdges.back() - m_rowEdges.front();
  // Row edges descend, so the height is negative and the frame's share is subtracted to make it
  // larger in size: rows down to -2 with a frame 0.5 high give -3.
  return T2DPoint(w + 2 * (m_frame.x2 - m_frame.x1), h - 2 * (m_frame.y2 - m_frame.y1));
}

void TCADTable::Draw(TDoubleDC* dc)
{
  const int background = dc->GetDC()->SetBkMode(TRANSPARENT);
  const double pixel = dc->GetViewState()->GetScaleY();
  TTextFont defaultFont;
  defaultFont.Create(m_defaultFormat.fontName, m_defaultFormat.fontKind, m_defaultFormat.height, pixel, 0.0,
                     0x30000);
  defaultFont.m_widthFactor = m_defaultFormat.widthFactor;
  TTextFont* callerFont = dc->GetSelectedFont();
  for (const auto& cell : m_cells) {
    // Set again for every cell, because the text or callback of the cell before may have left
    // another colour in this slot.
    dc->SetColor(1, m_borderColour);
    if (cell->m_merged)
      continue;
    const TCellFormat& format = cell->m_format ? *cell->m_format : m_defaultFormat;
    const T2DRect& r = cell->m_rect;
    if (format.borders == 15) {
      dc->DrawRectRecord(r);
    } else {
      if (format.borders & 1)
        dc->DrawLine(T3DPoint(r.x1, r.y1, 0), T3DPoint(r.x1, r.y2, 0));
      if (format.borders & 2)
        dc->DrawLine(T3DPoint(r.x2, r.y1, 0), T3DPoint(r.x2, r.y2, 0));
      if (format.borders & 4)
        dc->DrawLine(T3DPoint(r.x1, r.y2, 0), T3DPoint(r.x2, r.y2, 0));
      if (format.borders & 8)
        dc->DrawLine(T3DPoint(r.x1, r.y1, 0), T3DPoint(r.x2, r.y1, 0));
    }
    const T2DPoint centre((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
    // A callback replaces the cell's text altogether; it starts with the table's default font and
    // the foreground colour, after the borders are drawn.
    if (cell->m_draw) {
      dc->SelectFont(&defaultFont);
      dc->SetColor(1, CLR_FOREGROUND);
      cell->m_draw(*cell, dc);
      continue;
    }
    if (cell->m_text.empty())
      continue;
    // Text that opens with a brace and has more than two characters goes to the formatted text
    // parser, with the cell's width as its limit; a bare {} is drawn as plain text.
    if (cell->m_text.size() > 2 && cell->m_text[0] == '{') {
      TMTextParser parser;
      parser.m_alignment = 0x2E;
      parser.m_style.fontName = format.fontName;
      parser.m_style.height = format.height;
      parser.m_style.fontKind = format.fontKind;
      // The mask drops the top byte, so the default 0xFF000000 is looked up as 0.
      parser.m_style.colour = GetAciColorIndex(cell->m_colour & 0xFFFFFF);
      parser.ParseAndDraw(dc, centre, cell->m_text, 0.0, r.x2 - r.x1);
      continue;
    }
    dc->SetColor(1, cell->m_colour);
    dc->SetColor(3, cell->m_colour);
    dc->SetLineWidthWorld(cell->m_lineWidth);
    TTextFont cellFont;
    TTextFont* font = &defaultFont;
    if (cell->m_format) {
      cellFont.Create(format.fontName, format.fontKind, format.height, pixel, format.angle, 0x30000);
      cellFont.m_widthFactor = format.widthFactor;
      font = &cellFont;
    }
    dc->SelectFont(font);
    dc->SetTextAlign(format.alignment);
    T2DPoint at = centre;
    // 0x2E splits into 6 and 0x28, centred both ways, and needs no shift. Other values move the
    // anchor to a side, inset by a fifteenth of the default text height: 0.5 gives about 0.033.
    if (format.alignment != 0x2E) {
      const double d = m_defaultFormat.height / 15;
      const int horizontal = format.alignment & 6;
      at.x = horizontal == 2 ? r.x2 - d : horizontal == 6 ? centre.x : r.x1 + d;
      const int vertical = format.alignment & 0x38;
      at.y = vertical == 8 ? r.y1 + d : vertical == 0x28 ? centre.y : r.y2 - d;
    }
    dc->DrawText(T3DPoint(at.x, at.y, 0), cell->m_text);
    // The cell's font goes with this pass of the loop.
    dc->SelectFont(&defaultFont);
    dc->SetLineWidth(0);
    dc->SetColor(3, CLR_FOREGROUND);
  }
  dc->SelectFont(callerFont);
  dc->GetDC()->SetBkMode(background);
}

void TCADTable::DrawAt(TDoubleDC* dc, const T2DPoint& at)
{
  TViewState* view = dc->GetViewState();
  view->PushMatrix();
  view->GetCurrentMatrix().Translate(m_frame.x1 + at.x, at.y - m_frame.y2, 0.0);
  Draw(dc);
  // Draw can leave the last cell's colours behind, so the pen and text settings return to the
  // foreground before the matrix is restored.
  dc->SetStyle(CLR_FOREGROUND, 0, 0);
  dc->SetColor(3, CLR_FOREGROUND);
  view->PopMatrix();
}

int TCellStyle::SelectFont(TDoubleDC* dc, TTextFont& font) const
{
  // The caller owns the font and has to keep it alive while it is selected. If it cannot be made,
  // the earlier selection stays.
  if (!font.Create(m_format.fontName, m_format.fontKind, m_format.height, dc->GetViewState()->GetScaleY(), 0.0,
                   0x30000))
    return 0;
  dc->SelectFont(&font);
  return 1;
}
