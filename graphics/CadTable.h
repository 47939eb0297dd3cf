// Tables drawn as part of a drawing (section values, material data): a
// grid of rows and columns with per-cell text, borders, formats and merged
// cells. Columns run right from x = 0, rows down from y = 0.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/GeometryTypes.h"
#include "foundation/NumString.h"

class TDoubleDC;
class TTextFont;

struct SCellIndex {
  int row = 0;
  int column = 0;
};

struct TCellFormat {
  void Assign(const TCellFormat& other);

  std::string fontName;
  int fontKind = 2;
  double height = 0.0;
  double angle = 0.0; // degrees
  double widthFactor = 1.0;
  // 1 left, 2 right, 4 top, 8 bottom; 15 all four.
  int borders = 15;
  int alignment = 0x2E;
};

class TMergeCell {
public:
  using DrawCallback = std::function<void(TMergeCell&, TDoubleDC*)>;
  virtual ~TMergeCell();
  void SetFormat(const std::string& fontName, int kind, double height, double angle, int borders,
                 double widthFactor);

  std::vector<SCellIndex> m_covered;
  T2DRect m_rect;
  int m_merged = 0;
  std::string m_text;
  std::uint32_t m_colour = 0xFF000000;
  double m_lineWidth = 0.0;
  DrawCallback m_draw;
  std::unique_ptr<TCellFormat> m_format;
};

class TCADTable {
public:
  TCADTable();
  virtual ~TCADTable();
  TCADTable(const TCADTable&) = delete;
  TCADTable& operator=(const TCADTable&) = delete;

  // 0 (nothing changed) without widths or heights. A second grid replaces
  // the cells of the first.
  int SetGrid(const std::vector<double>& widths, const std::vector<double>& heights);
  // Null outside the grid.
  TMergeCell* GetCellAt(int row, int column) const;
  int MergeCells(int row0, int column0, int row1, int column1);
  // flags: 0x10 all four edges; else 4 top of the first row, 8 bottom of
  // the last, 1 left of the first column, 2 right of the last. 0 for an
  // empty range.
  int SetBorders(int row0, int column0, int row1, int column1, int flags);
  TCellFormat* GetCellFormat(TMergeCell* cell);
  // Width and (negative) height.
  T2DPoint GetSize() const;
  void Draw(TDoubleDC* dc);
  void DrawAt(TDoubleDC* dc, const T2DPoint& at);

  const std::vector<double>& GetColumnEdges() const { return m_columnEdges; }
  const std::vector<double>& GetRowEdges() const { return m_rowEdges; }
  const std::vector<std::unique_ptr<TMergeCell>>& GetCells() const { return m_cells; }

  TCellFormat m_defaultFormat;
  std::uint32_t m_borderColour = 0xFF000000;
  std::uint32_t m_cellColour = 0xFF000000;
  T2DRect m_frame;

private:
  bool InRange(int row0, int column0, int row1, int column1) const;

  std::vector<double> m_rowHeights;
  std::vector<double> m_columnWidths;
  std::vector<double> m_columnEdges;
  std::vector<double> m_rowEdges;
  std::vector<std::unique_ptr<TMergeCell>> m_cells;
  std::vector<unsigned> m_grid;
};

// A cell description the section windows fill their tables from.
struct TCellStyle {
  // Makes the font of the style's format and selects it; 0 when the font
  // cannot be made.
  int SelectFont(TDoubleDC* dc, TTextFont& font) const;

  int m_kind = 0;
  double m_values[10] = {};
  TNumFormat m_numberFormat;
  TCellFormat m_format;
};
