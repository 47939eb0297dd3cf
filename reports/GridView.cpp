// The view side of a grid: geometry, hit testing, selection moves,
// scrolling and painting.
//
// The selection is drawn from the grid's state whenever the grid paints
// (an inversion of the selected cells, a frame round the anchor and the
// corner handle); a change of the selection invalidates the old and the new
// range, so that the window never depends on a second inversion undoing the
// first (toolkits without raster operations cannot promise that).
#include <algorithm>
#include <cstdlib>

#include "reports/GridColumn.h"

namespace {

// DrawText's single line: alignment bits 0-1 horizontal (0 left, 1 centre,
// 2 right), bits 2-3 vertical (0 top, 4 middle, 8 bottom).
void DrawAlignedLine(CDC& dc, const CRect& rect, const std::string& text, int alignment)
{
  if (text.empty())
    return;
  TEXTMETRIC tm;
  dc.GetTextMetrics(tm);
  const int horizontal = alignment & 3;
  const int vertical = alignment & 0xC;
  int x = rect.left, align = TA_LEFT;
  if (horizontal == 1)
    x = (rect.left + rect.right) / 2, align = TA_CENTER;
  else if (horizontal == 2)
    x = rect.right, align = TA_RIGHT;
  int y = rect.top;
  if (vertical == 4)
    y = (rect.top + rect.bottom - tm.tmHeight) / 2;
  else if (vertical == 8)
    y = rect.bottom - tm.tmHeight;
  const int oldAlign = dc.SetTextAlign(align | TA_TOP);
  dc.TextOut(x, y, text);
  dc.SetTextAlign(oldAlign);
}

// DrawText's centred single line: the text fitted to the rectangle.
void DrawCentredLine(CDC& dc, const CRect& rect, const std::string& text)
{
  DrawAlignedLine(dc, rect, FitTextToWidth(dc, text, rect.right - rect.left, false), 5);
}

void FillRect(CDC& dc, const CRect& rect, COLORREF colour)
{
  if (rect.IsRectEmpty())
    return;
  CPen none(PS_NULL, 0, 0);
  CBrush brush(colour);
  CPen* oldPen = dc.SelectObject(&none);
  CBrush* oldBrush = dc.SelectObject(&brush);
  dc.Rectangle(rect.left, rect.top, rect.right, rect.bottom);
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
}

void Draw3dFrame(CDC& dc, const CRect& r, COLORREF topLeft, COLORREF bottomRight)
{
  CPen light(PS_SOLID, 1, topLeft);
  CPen dark(PS_SOLID, 1, bottomRight);
  CPen* old = dc.SelectObject(&light);
  dc.MoveTo(r.left, r.bottom - 1);
  dc.LineTo(r.left, r.top);
  dc.LineTo(r.right - 1, r.top);
  dc.SelectObject(&dark);
  dc.MoveTo(r.right - 1, r.top);
  dc.LineTo(r.right - 1, r.bottom - 1);
  dc.LineTo(r.left - 1, r.bottom - 1);
  dc.SelectObject(old);
}

CRect Intersect(const CRect& a, const CRect& b)
{
  CRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
  return r.IsRectEmpty() ? CRect{} : r;
}

CRect Union(const CRect& a, const CRect& b)
{
  if (a.IsRectEmpty())
    return b;
  if (b.IsRectEmpty())
    return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

// Everything the selection's look reaches: the range, the anchor's frame
// and the handle that stands out of its corner.
CRect SelectionArea(const TGrid& grid)
{
  const SGridCell a = grid.GetAnchor();
  const SGridCell e = grid.GetExtent();
  CRect r = grid.GetRangeRect(a, {a.row + e.row, a.column + e.column});
  if (r.IsRectEmpty())
    return {};
  return {r.left - 3, r.top - 3, r.right + 4, r.bottom + 4};
}

} // namespace

CRect TGrid::GetCellRect(int row, int visible) const
{
  if (m_rowEdges.empty() || m_columnEdges.empty() || row < 0 || visible < 0 ||
      size_t(row) >= m_rowEdges.size() || size_t(visible) >= m_columnEdges.size() ||
      size_t(m_firstRow) > m_rowEdges.size() || size_t(m_firstColumn) > m_columnEdges.size())
    return {};
  CRect rect;
  const int x0 = GetColumnWidth(0);
  const int y0 = GetRowHeight(0);
  if (visible > 0)
    rect.left = x0 + int(m_columnEdges[size_t(visible - 1)]) - int(m_columnEdges[size_t(m_firstColumn - 1)]);
  if (row > 0)
    rect.top = y0 + int(m_rowEdges[size_t(row - 1)]) - int(m_rowEdges[size_t(m_firstRow - 1)]);
  rect.right = rect.left + GetColumnWidth(visible);
  rect.bottom = rect.top + GetRowHeight(row);
  return rect;
}

CRect TGrid::GetRangeRect(SGridCell a, SGridCell b) const
{
  const CRect ra = GetCellRect(a.row, a.column);
  const CRect rb = GetCellRect(b.row, b.column);
  return {std::min(ra.left, rb.left), std::min(ra.top, rb.top), std::max(ra.right, rb.right),
          std::max(ra.bottom, rb.bottom)};
}

CRect TGrid::GetDataRect() const
{
  const int lastRow = std::min(m_firstRow + std::max(m_visibleRows, 1) - 1, int(m_rowEdges.size()) - 1);
  const int lastColumn = std::min(m_firstColumn + std::max(m_visibleColumns, 1) - 1, GetVisibleCount() - 1);
  const CRect corner = GetCellRect(lastRow, lastColumn);
  return {GetColumnWidth(0), GetRowHeight(0), corner.right, corner.bottom};
}

SGridCell TGrid::CountVisible(int width, int height, CSize* covered) const
{
  SGridCell count{0, 0};
  CSize size;
  if (m_rowEdges.empty() || m_columnEdges.empty()) {
    if (covered)
      *covered = size;
    return count;
  }
  int y = GetRowHeight(0);
  for (int r = m_firstRow; r < m_rowCount && y < height; ++r, ++count.row)
    y += GetRowHeight(r);
  int x = GetColumnWidth(0);
  for (int c = m_firstColumn; c < GetVisibleCount() && x < width; ++c, ++count.column)
    x += GetColumnWidth(c);
  if (covered)
    *covered = {x, y};
  return count;
}

SGridCell TGrid::FirstCellForLast(SGridCell cell) const
{
  SGridCell first{1, 1};
  if (!m_window)
    return first;
  const CSize client = m_window->GetClientSize();
  // The first index from which the cells up to `last` fit the room.
  const auto walk = [](int last, int available, auto size) {
    int total = size(last);
    if (total >= available)
      return last;
    for (int k = last - 1; k >= 1; --k) {
      total += size(k);
      if (total > available)
        return k + 1;
    }
    return 1;
  };
  first.row = walk(cell.row, client.cy - GetRowHeight(0), [this](int r) { return GetRowHeight(r); });
  first.column =
      walk(cell.column, client.cx - GetColumnWidth(0), [this](int c) { return GetColumnWidth(c); });
  return first;
}

int TGrid::HitTest(CPoint point, SGridCell& cell) const
{
  const int x0 = GetColumnWidth(0);
  const int y0 = GetRowHeight(0);
  const int x = point.x, y = point.y;
  int flags = 0;
  if (y <= y0 - 4) {
    cell.row = 0;
    flags = GHT_OUTSIDE;
  } else {
    const int last = std::min(m_firstRow + m_visibleRows - 1, m_rowCount - 1);
    int top = y0;
    bool found = false;
    for (int r = m_firstRow; r <= last; ++r) {
      const int h = GetRowHeight(r);
      if (x < x0 && std::abs(top - y) <= 3) {
        cell = {r - 1, 0};
        return GHT_OUTSIDE | GHT_ROWEDGE;
      }
      if (top + h >= y) {
        cell.row = r;
        if (x < x0 && std::abs(top + h - y) <= 3)
          flags = GHT_OUTSIDE | GHT_ROWEDGE;
        found = true;
        break;
      }
      if (m_rowCount <= 1) {
        cell.row = 0;
        flags = GHT_OUTSIDE;
        found = true;
        break;
      }
      top += h;
    }
    if (!found && top < y) {
      cell.row = m_rowCount;
      flags |= GHT_OUTSIDE;
    } else if (!found) {
      cell.row = std::max(m_firstRow - 1, 0);
    }
  }
  if (x < x0 - 4) {
    cell.column = 0;
    flags |= GHT_OUTSIDE;
  } else {
    const int last = std::min(m_firstColumn + m_visibleColumns - 1, GetVisibleCount() - 1);
    int left = x0;
    bool found = false;
    for (int c = m_firstColumn; c <= last; ++c) {
      const int w = GetColumnWidth(c);
      if (y < y0 && std::abs(left - x) <= 3) {
        cell = {0, c - 1};
        return flags | GHT_OUTSIDE | GHT_COLUMNEDGE;
      }
      if (left + w >= x) {
        cell.column = c;
        if (y < y0 && std::abs(left + w - x) <= 3)
          flags |= GHT_OUTSIDE | GHT_COLUMNEDGE;
        found = true;
        break;
      }
      left += w;
    }
    if (!found && left < x) {
      cell.column = GetVisibleCount();
      flags |= GHT_OUTSIDE;
    } else if (!found) {
      cell.column = std::max(m_firstColumn - 1, 0);
    }
  }
  if (flags == 0 && m_rowCount > 1) {
    const CRect r = GetRangeRect(m_anchor, {m_anchor.row + m_extent.row, m_anchor.column + m_extent.column});
    if (x >= r.right - 4 && x <= r.right + 3 && y >= r.bottom - 4 && y <= r.bottom + 3)
      return GHT_HANDLE;
  }
  return flags;
}

void TGrid::SetSelection(CDC*, SGridCell focus, SGridCell anchor, int, const CRect* old)
{
  CRect dirty = SelectionArea(*this);
  if (old)
    dirty = Union(dirty, *old);
  m_anchor = anchor;
  m_focus = focus;
  m_extent = {focus.row - anchor.row, focus.column - anchor.column};
  dirty = Union(dirty, SelectionArea(*this));
  if (m_window && !dirty.IsRectEmpty())
    m_window->InvalidateRect(&dirty);
  Notify();
}

void TGrid::SelectRange(SGridCell anchor, SGridCell focus)
{
  const CRect old = SelectionArea(*this);
  m_anchor = anchor;
  m_focus = focus;
  m_extent = {focus.row - anchor.row, focus.column - anchor.column};
  if (m_window) {
    m_window->InvalidateRect(&old);
    EnsureFocusVisible();
    const CRect range = SelectionArea(*this);
    m_window->InvalidateRect(&range);
  }
}

SGridCell TGrid::MoveFocus(CDC*, int key, int modifiers)
{
  const bool ctrl = modifiers & 8;
  const bool shift = modifiers & 4;
  const int lastRow = std::max(m_rowCount - 1, 1);
  const int lastColumn = std::max(GetVisibleCount() - 1, 1);
  SGridCell step{0, 0};
  switch (key) {
  case 0x25:
    step.column = -1;
    break;
  case 0x26:
    step.row = -1;
    break;
  case 0x27:
    step.column = 1;
    break;
  case 0x28:
    step.row = 1;
    break;
  default:
    break;
  }
  const CRect old = SelectionArea(*this);
  SGridCell focus = m_focus;
  if (ctrl) {
    if (key == 0x23)
      focus = {lastRow, lastColumn};
    else if (key == 0x24)
      focus = {1, 1};
    else if (key == 0x25)
      focus.column = 1;
    else if (key == 0x26)
      focus.row = 1;
    else if (key == 0x27)
      focus.column = lastColumn;
    else if (key == 0x28)
      focus.row = lastRow;
    m_focus = focus;
  } else {
    ClampFocus(focus.row + step.row, focus.column + step.column);
  }
  if (shift) {
    m_extent = {m_focus.row - m_anchor.row, m_focus.column - m_anchor.column};
  } else {
    m_extent = {0, 0};
    if (!ctrl)
      ClampFocus(m_anchor.row + step.row, m_anchor.column + step.column);
    m_anchor = m_focus;
  }
  if (m_window) {
    // The old look goes before the view scrolls, the new one after.
    m_window->InvalidateRect(&old);
    EnsureFocusVisible();
    const CRect now = SelectionArea(*this);
    m_window->InvalidateRect(&now);
  }
  Notify();
  return m_focus;
}

void TGrid::ClampFocus(int row, int visible)
{
  m_focus.row = std::clamp(row, 1, std::max(m_rowCount - 1, 1));
  m_focus.column = std::clamp(visible, 1, std::max(GetVisibleCount() - 1, 1));
}

void TGrid::ClampExtent(int rows, int columns)
{
  const int lastRow = std::max(m_rowCount - 1, 1);
  const int lastColumn = std::max(GetVisibleCount() - 1, 1);
  m_extent.row = std::clamp(m_anchor.row + rows, 1, lastRow) - m_anchor.row;
  m_extent.column = std::clamp(m_anchor.column + columns, 1, lastColumn) - m_anchor.column;
}

void TGrid::EnsureFocusVisible()
{
  if (!m_window)
    return;
  if (m_focus.row < m_firstRow) {
    ScrollTo(true, m_focus.row);
    m_window->SetScrollPosition(true, m_firstRow);
  } else if (m_focus.row >= m_firstRow + m_visibleRows - 1) {
    const int first = FirstCellForLast(m_focus).row;
    if (first != m_firstRow) {
      ScrollTo(true, first);
      m_window->SetScrollPosition(true, m_firstRow);
    }
  }
  if (m_focus.column < m_firstColumn) {
    ScrollTo(false, m_focus.column);
    m_window->SetScrollPosition(false, m_firstColumn);
  } else if (m_focus.column >= m_firstColumn + m_visibleColumns - 1) {
    const int first = FirstCellForLast(m_focus).column;
    if (first != m_firstColumn) {
      ScrollTo(false, first);
      m_window->SetScrollPosition(false, m_firstColumn);
    }
  }
}

void TGrid::ScrollTo(bool rows, int first)
{
  int& current = rows ? m_firstRow : m_firstColumn;
  const std::vector<unsigned>& edges = rows ? m_rowEdges : m_columnEdges;
  if (first == current)
    return;
  if (first < 1 || size_t(first) > edges.size() || size_t(current) > edges.size()) {
    current = std::max(first, 1);
    if (m_window)
      m_window->InvalidateRect(nullptr);
    return;
  }
  const int visible = rows ? m_visibleRows : m_visibleColumns;
  const int distance = int(edges[size_t(first - 1)]) - int(edges[size_t(current - 1)]);
  const bool near =
      (first > current && first - current < visible) || (first < current && current - first <= visible);
  if (!m_window || !near) {
    current = first;
    if (m_window)
      m_window->InvalidateRect(nullptr);
    return;
  }
  // The pixels move while the window still paints the old position, so
  // that what waits to be painted lands where it belongs.
  const CSize client = m_window->GetClientSize();
  if (rows)
    m_window->ScrollPixels(0, -distance, {0, GetRowHeight(0), client.cx, client.cy});
  else
    m_window->ScrollPixels(-distance, 0, {GetColumnWidth(0), 0, client.cx, client.cy});
  current = first;
  // The moved pixels carry the selection's look, which depends on what of
  // it stays visible (the handle goes with the last visible row of it).
  const CRect selection = SelectionArea(*this);
  m_window->InvalidateRect(&selection);
}

void TGrid::InvalidateColumn(int visible)
{
  if (!m_window)
    return;
  const CRect rect = GetRangeRect({m_firstRow, visible}, {std::max(m_rowCount - 1, 1), visible});
  m_window->InvalidateRect(&rect);
}

void TGrid::Draw(CDC& dc, const CRect& paint)
{
  CSize covered;
  const SGridCell count = CountVisible(paint.right - paint.left, paint.bottom - paint.top, &covered);
  m_visibleRows = count.row;
  m_visibleColumns = count.column;
  m_paintedExtent = covered;

  CRect clip;
  if (dc.GetClipBox(clip) == NULLREGION)
    clip = paint;
  // The cells the clip box reaches. Hit testing would answer a neighbour
  // within its 3-pixel grip of an edge, so the edges are walked instead.
  const int x0 = GetColumnWidth(0);
  const int y0 = GetRowHeight(0);
  m_headerRowPainted = clip.top < y0;
  m_headerColumnPainted = clip.left < x0;
  const auto range = [&](int first, int count, int origin, int from, int to, auto size, int& lo, int& hi) {
    lo = first;
    hi = first - 1;
    int edge = origin;
    for (int k = first; k < count && edge < to; ++k) {
      const int next = edge + size(k);
      if (next <= from)
        lo = k + 1;
      else
        hi = k;
      edge = next;
    }
  };
  range(
      m_firstRow, m_rowCount, y0, clip.top, clip.bottom, [this](int r) { return GetRowHeight(r); },
      m_paintedFirstRow, m_paintedLastRow);
  range(
      m_firstColumn, GetVisibleCount(), x0, clip.left, clip.right,
      [this](int c) { return GetColumnWidth(c); }, m_paintedFirstColumn, m_paintedLastColumn);

  const COLORREF oldText = dc.SetTextColor(GetTextColor());
  DrawHeaders(dc);
  DrawColumns(dc, paint);
  DrawGridLines(dc, paint);
  dc.SetTextColor(oldText);
  if (!(m_style & GS_HIDESELECTION) || !m_window || m_window->HasFocus())
    InvertSelection(dc, nullptr);
}

void TGrid::DrawColumns(CDC& dc, const CRect& paint)
{
  for (size_t j = 1; j < m_visible.size(); ++j)
    m_visible[j]->DrawCells(dc, paint);
}

void TGrid::DrawHeaders(CDC& dc)
{
  const TGridSysColors& colours = GetGridSysColors();
  CPen pen(PS_SOLID, 1, colours.m_btnText);
  CPen* oldPen = dc.SelectObject(&pen);
  CFont* oldFont = SelectFont(&dc);
  const COLORREF oldText = dc.SetTextColor(colours.m_btnText);
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  const int x0 = GetColumnWidth(0);
  const int y0 = GetRowHeight(0);
  const bool anyRows = m_paintedFirstRow <= m_paintedLastRow && m_rowCount > 1;

  if (m_headerColumnPainted && x0 > 0) {
    const int bottom = anyRows ? GetCellRect(m_paintedLastRow, 0).bottom : y0;
    FillRect(dc, {0, 0, x0, bottom}, colours.m_btnFace);
    const auto label = [&](int r) {
      const CRect cell = GetCellRect(r, 0);
      if (r > 0)
        DrawCentredLine(dc, cell, FormatRowLabel(r, true));
      Draw3dFrame(dc, cell, colours.m_btnHighlight, colours.m_btnShadow);
    };
    if (m_headerRowPainted)
      label(0);
    if (anyRows)
      for (int r = m_paintedFirstRow; r <= m_paintedLastRow; ++r)
        label(r);
  }

  if (m_headerRowPainted && y0 > 0) {
    const int right =
        m_paintedFirstColumn <= m_paintedLastColumn ? GetCellRect(0, m_paintedLastColumn).right : x0;
    FillRect(dc, {x0, 0, right, y0}, colours.m_btnFace);
    const int bands = std::max(m_headerLines, 1);
    for (int c = m_paintedFirstColumn; c <= m_paintedLastColumn; ++c) {
      const TColumn* column = GetVisibleItem(c);
      if (!column)
        continue;
      const CRect cell = GetCellRect(0, c);
      const int band = (cell.bottom - cell.top) / bands;
      for (int k = 0; k < bands; ++k) {
        const CRect r{cell.left, cell.top + k * band, cell.right, cell.top + (k + 1) * band};
        if (!column->GetHeading().empty()) {
          m_renderer.SetVerticalAlignment(4);
          m_renderer.Parse(&dc, r, "\\qc{" + GetTextLine(column->GetHeading(), k) + "}");
        } else {
          DrawCentredLine(dc, r, GetTextLine(column->GetTitle(), k));
        }
      }
      Draw3dFrame(dc, cell, colours.m_btnHighlight, colours.m_btnShadow);
    }
  }
  dc.SetBkMode(oldMode);
  dc.SetTextColor(oldText);
  dc.SelectObject(oldFont);
  dc.SelectObject(oldPen);
}

void TGrid::DrawGridLines(CDC& dc, const CRect&)
{
  if (m_paintedFirstRow > m_paintedLastRow || m_paintedFirstColumn > m_paintedLastColumn || m_rowCount <= 1)
    return;
  CPen pen(PS_SOLID, 1, GetGridSysColors().m_btnFace);
  CPen* old = dc.SelectObject(&pen);
  const int x0 = GetColumnWidth(0);
  const int y0 = GetRowHeight(0);
  const int width = m_paintedExtent.cx;
  const int height = m_paintedExtent.cy;
  if (m_style & GS_HORZLINES) {
    const int left = GetCellRect(0, m_paintedFirstColumn).left - 1;
    for (int r = m_paintedFirstRow; r <= m_paintedLastRow; ++r) {
      const int y = GetCellRect(r, 0).bottom - 1;
      dc.MoveTo(std::max(left, x0), y);
      dc.LineTo(width, y);
    }
  }
  if (m_style & GS_VERTLINES) {
    for (int c = m_paintedFirstColumn; c <= m_paintedLastColumn; ++c) {
      const int x = GetCellRect(0, c).right - 1;
      dc.MoveTo(x, y0);
      dc.LineTo(x, height);
    }
  }
  dc.SelectObject(old);
}

void TGrid::InvertSelection(CDC& dc, const CRect* rect)
{
  if (m_rowCount <= 1)
    return;
  if (rect) {
    // Outside a paint: what changed is painted again from the state.
    if (m_window) {
      const CRect dirty = Union(*rect, SelectionArea(*this));
      m_window->InvalidateRect(&dirty);
    }
    return;
  }
  const SGridCell other{m_anchor.row + m_extent.row, m_anchor.column + m_extent.column};
  const CRect range = GetRangeRect(m_anchor, other);
  const CRect data = GetDataRect();
  const CRect visible = Intersect(range, data);
  if (visible.IsRectEmpty())
    return;
  const TGridSysColors& colours = GetGridSysColors();
  const int oldMode = dc.SetBkMode(OPAQUE);
  const int oldRop = dc.SetROP2(R2_NOTXORPEN);
  CPen none(PS_NULL, 0, 0);
  CBrush brush(colours.m_btnText);
  CPen* oldPen = dc.SelectObject(&none);
  CBrush* oldBrush = dc.SelectObject(&brush);
  dc.Rectangle(visible.left, visible.top, visible.right, visible.bottom);
  const CRect anchor = Intersect(GetCellRect(m_anchor.row, m_anchor.column), data);
  if (!anchor.IsRectEmpty()) {
    // The anchor keeps its normal look inside a frame.
    dc.Rectangle(anchor.left, anchor.top, anchor.right, anchor.bottom);
    CPen frame(PS_SOLID, 2, colours.m_btnText);
    CBrush hollow(BS_NULL, 0);
    dc.SelectObject(&frame);
    dc.SelectObject(&hollow);
    dc.Rectangle(anchor.left + 1, anchor.top + 1, anchor.right, anchor.bottom);
    dc.SelectObject(&none);
    dc.SelectObject(&brush);
  }
  dc.Rectangle(range.right - 2, range.bottom - 2, range.right + 2, range.bottom + 2);
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
  dc.SetROP2(oldRop);
  dc.SetBkMode(oldMode);
}

void TGrid::DrawCornerHandle(CDC& dc)
{
  const SGridCell other{m_anchor.row + m_extent.row, m_anchor.column + m_extent.column};
  const CRect range = GetRangeRect(m_anchor, other);
  if (range.IsRectEmpty())
    return;
  const int oldRop = dc.SetROP2(R2_NOTXORPEN);
  CPen none(PS_NULL, 0, 0);
  CBrush brush(GetGridSysColors().m_btnText);
  CPen* oldPen = dc.SelectObject(&none);
  CBrush* oldBrush = dc.SelectObject(&brush);
  dc.Rectangle(range.right - 2, range.bottom - 2, range.right + 2, range.bottom + 2);
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
  dc.SetROP2(oldRop);
}

int TColumn::DrawCells(CDC& dc, const CRect&)
{
  TGrid* grid = GetGrid();
  if (!grid || grid->m_rowCount <= 1 || m_visibleIndex < 1)
    return 0;
  const int first = std::max(grid->m_paintedFirstRow, 1);
  const int last = std::min(grid->m_paintedLastRow, grid->m_rowCount - 1);
  if (first > last)
    return 0;
  const TGridSysColors& colours = GetGridSysColors();
  const bool button = (m_flags & GCF_BUTTON) && m_kind != GCK_CHECKBOX;
  CBrush brush;
  CBrush* background = button ? &(brush = CBrush(colours.m_btnFace)) : CreateBackgroundBrush(nullptr, brush);
  if (background) {
    const CRect top = grid->GetCellRect(first, m_visibleIndex);
    const CRect bottom = grid->GetCellRect(last, m_visibleIndex);
    FillRect(dc, {top.left, top.top, top.right, bottom.bottom}, background->m_colour);
  }
  CFont* oldFont = SelectFont(&dc);
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  std::string text;
  for (int r = first; r <= last; ++r) {
    const CRect cell = grid->GetCellRect(r, m_visibleIndex);
    GetCellText(text, r);
    COLORREF colour = GetCellTextColor(r);
    if (m_kind == GCK_CHECKBOX) {
      CPen pen(PS_SOLID, 1, colour);
      CPen* oldPen = dc.SelectObject(&pen);
      DrawCheckBox(dc, cell, text == kGridYesText);
      dc.SelectObject(oldPen);
      continue;
    }
    if (m_highlightFunction && m_highlightFunction(grid, m_position, r))
      colour = 0x0000FF;
    const COLORREF oldColour = dc.SetTextColor(colour);
    CRect area = cell;
    const int horizontal = m_alignment & 3;
    if (horizontal == 0)
      area.left += 3;
    else if (horizontal == 2)
      area.right -= 3;
    DrawAlignedLine(dc, area, FitTextToWidth(dc, text, area.right - area.left, true), m_alignment);
    if (button)
      Draw3dFrame(dc, cell, colours.m_btnHighlight, colours.m_btnShadow);
    dc.SetTextColor(oldColour);
  }
  dc.SetBkMode(oldMode);
  dc.SelectObject(oldFont);
  return 1;
}

void TColumn::DrawCheckBox(CDC& dc, const CRect& rect, bool ticked)
{
  int side = std::min(rect.right - rect.left, rect.bottom - rect.top) - 6;
  int h = side / 2;
  int cx = (rect.left + rect.right) / 2;
  int cy = (rect.top + rect.bottom) / 2;
  dc.Rectangle(cx - h, cy - h, cx + h, cy + h);
  if (ticked) {
    dc.MoveTo(cx - h, cy - h);
    dc.LineTo(cx + h, cy + h);
    dc.MoveTo(cx - h, cy + h - 1);
    dc.LineTo(cx + h, cy - h - 1);
  }
}

std::string FitTextToWidth(CDC& dc, const std::string& text, int width, bool ellipsis)
{
  if (dc.GetTextExtent(text).cx <= width)
    return text;
  int dots = ellipsis ? dc.GetTextExtent("...").cx : 0;
  if (width <= dots)
    return {};
  // Longest prefix that fits, by bisection on whole UTF-8 characters.
  size_t low = 0;
  size_t high = text.size();
  auto boundary = [&](size_t n) {
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
      --n;
    return n;
  };
  while (low < high) {
    size_t mid = boundary((low + high + 1) / 2);
    if (mid <= low) {
      high = low;
      break;
    }
    if (dc.GetTextExtent(text.substr(0, mid)).cx + dots <= width)
      low = mid;
    else
      high = mid - 1;
  }
  low = boundary(low);
  return text.substr(0, low) + (ellipsis ? "..." : "");
}
