// The view side of a grid: geometry, selection moves and painting.
#include <algorithm>

#include "reports/GridColumn.h"

// Row 0 and visible column 0 stay in place when the grid scrolls. Other cells start at the
// difference of two running edge sums: with a label column of 40, column edges 0, 60, 120 and
// m_firstColumn 2, column 3 starts at 40 + 120 - 60 = 100. Cells scrolled off land left of or
// above the data area, and cells without an edge get a default rectangle. m_firstRow and
// m_firstColumn must be at least 1, as the entry before them is read.
CRect TGrid::GetCellRect(int row, int visible) const
{
  if (m_rowEdges.empty() || m_columnEdges.empty() || row < 0 || visible < 0 ||
      size_t(row) >= m_rowEdges.size() || size_t(visible) >= m_columnEdges.size())
    return {};
  CRect rect;
  int x0 = GetColumnWidth(0);
  int y0 = GetRowHeight(0);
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
  CRect ra = GetCellRect(a.row, a.column);
  CRect rb = GetCellRect(b.row, b.column);
  // Taking the outermost edges of both cells lets the corners come in either order, such as an
  // anchor below its focus.
  return {std::min(ra.left, rb.left), std::min(ra.top, rb.top), std::max(ra.right, rb.right),
          std::max(ra.bottom, rb.bottom)};
}

CRect TGrid::GetDataRect() const
{
  // With m_firstRow 5 and 10 visible rows the last one is 14, cut back to the last row that has an
  // edge. A count of 0 is taken as one row.
  int lastRow = std::min(m_firstRow + std::max(m_visibleRows, 1) - 1, int(m_rowEdges.size()) - 1);
  int lastColumn = std::min(m_firstColumn + std::max(m_visibleColumns, 1) - 1, GetVisibleCount() - 1);
  CRect corner = GetCellRect(lastRow, lastColumn);
  return {GetColumnWidth(0), GetRowHeight(0), corner.right, corner.bottom};
}

// A cell counts as soon as its start lies inside the size, so the last one may be cut off. With a
// header of 20, rows of 30 and a height of 100, y runs 20, 50, 80, 110: three rows count, and
// `covered` reports 110.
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
  CSize client = m_window->GetClientSize();
  // Walks back from the last cell until the space is used up. With cells of 30 and 100 available,
  // last = 10 gives totals 30, 60, 90, 120, so 8 is returned. A total equal to the space counts as
  // too much, and a last cell that fills the space alone is its own first cell.
  auto walk = [](int last, int available, auto size) {
    int total = size(last);
    if (total >= available)
      return last;
    for (int k = last - 1; k >= 1; --k) {
      total += size(k);
      if (total >= available)
        return k + 1;
    }
    return 1;
  };
  first.row = walk(cell.row, client.cy - GetRowHeight(0), [this](int r) { return GetRowHeight(r); });
  first.column =
      walk(cell.column, client.cx - GetColumnWidth(0), [this](int c) { return GetColumnWidth(c); });
  return first;
}

// Row and column are found separately, each from the first scrolled cell on. A point on the header
// or labels gives index 0, one past the last cell gives the row or column count; both set
// GHT_OUTSIDE, so callers must test the flag before using the cell as data.
int TGrid::HitTest(CPoint point, SGridCell& cell) const
{
  int flags = 0;
  int y = GetRowHeight(0);
  if (point.y < y) {
    cell.row = 0;
    flags |= GHT_OUTSIDE;
  } else {
    cell.row = m_rowCount;
    for (int r = m_firstRow; r < m_rowCount; ++r) {
      y += GetRowHeight(r);
      if (point.y < y) {
        cell.row = r;
        break;
      }
    }
    if (cell.row == m_rowCount)
      flags |= GHT_OUTSIDE;
  }
  int x = GetColumnWidth(0);
  if (point.x < x) {
    cell.column = 0;
    flags |= GHT_OUTSIDE;
  } else {
    cell.column = GetVisibleCount();
    for (int c = m_firstColumn; c < GetVisibleCount(); ++c) {
      x += GetColumnWidth(c);
      if (point.x < x) {
        cell.column = c;
        break;
      }
    }
    if (cell.column == GetVisibleCount())
      flags |= GHT_OUTSIDE;
  }
  return flags;
}

void TGrid::SetSelection(CDC* dc, SGridCell focus, SGridCell anchor, int, const CRect* old)
{
  if (dc && !old)
    InvertSelection(*dc, nullptr);
  m_anchor = anchor;
  m_focus = focus;
  // The extent is signed: anchor {2, 3} and focus {5, 1} give {3, -2}.
  m_extent = {focus.row - anchor.row, focus.column - anchor.column};
  if (dc)
    InvertSelection(*dc, old);
  Notify();
}

void TGrid::SelectRange(SGridCell anchor, SGridCell focus)
{
  m_anchor = anchor;
  m_focus = focus;
  m_extent = {focus.row - anchor.row, focus.column - anchor.column};
  if (m_window) {
    // Scrolling comes first, because GetRangeRect depends on m_firstRow and m_firstColumn.
    EnsureFocusVisible();
    CRect range = GetRangeRect(anchor, focus);
    m_window->InvalidateRect(&range);
  }
}

SGridCell TGrid::MoveFocus(CDC* dc, int key, int modifiers)
{
  bool ctrl = modifiers & 8;
  bool shift = modifiers & 4;
  int lastRow = std::max(m_rowCount - 1, 1);
  int lastColumn = std::max(GetVisibleCount() - 1, 1);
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
  if (dc)
    InvertSelection(*dc, nullptr);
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
    // Without ctrl the focus moves one step at most; keys that set no step above leave it where it
    // is.
    ClampFocus(focus.row + step.row, focus.column + step.column);
  }
  if (shift) {
    m_extent = {m_focus.row - m_anchor.row, m_focus.column - m_anchor.column};
  } else {
    // Without shift the range collapses, and an arrow steps from the anchor, not from the focus:
    // anchor row 2 and focus row 5 with a step down end at row 3.
    m_extent = {0, 0};
    if (!ctrl)
      ClampFocus(m_anchor.row + step.row, m_anchor.column + step.column);
    m_anchor = m_focus;
  }
  if (dc)
    InvertSelection(*dc, nullptr);
  Notify();
  if (m_window)
    EnsureFocusVisible();
  return m_focus;
}

void TGrid::ClampFocus(int row, int visible)
{
  // The inner max keeps the upper bound at 1 or more in a grid without data rows; std::clamp is
  // undefined when its bounds are reversed.
  m_focus.row = std::clamp(row, 1, std::max(m_rowCount - 1, 1));
  m_focus.column = std::clamp(visible, 1, std::max(GetVisibleCount() - 1, 1));
}

void TGrid::ClampExtent(int rows, int columns)
{
  int lastRow = std::max(m_rowCount - 1, 1);
  int lastColumn = std::max(GetVisibleCount() - 1, 1);
  // The far end is clamped, not the extent itself: anchor row 3, 10 rows and last row 8 give 8 - 3
  // = 5, and -5 rows give 1 - 3 = -2.
  m_extent.row = std::clamp(m_anchor.row + rows, 1, lastRow) - m_anchor.row;
  m_extent.column = std::clamp(m_anchor.column + columns, 1, lastColumn) - m_anchor.column;
}

void TGrid::EnsureFocusVisible()
{
  if (!m_window)
    return;
  SGridCell first{m_firstRow, m_firstColumn};
  // The last counted row may be cut off at the window's edge, so a focus on it is treated as not
  // yet visible. Columns follow the same rule.
  if (m_focus.row < m_firstRow)
    first.row = m_focus.row;
  else if (m_focus.row >= m_firstRow + m_visibleRows - 1)
    first.row = FirstCellForLast(m_focus).row;
  if (m_focus.column < m_firstColumn)
    first.column = m_focus.column;
  else if (m_focus.column >= m_firstColumn + m_visibleColumns - 1)
    first.column = FirstCellForLast(m_focus).column;
  if (first.row != m_firstRow) {
    ScrollTo(true, first.row);
    m_window->SetScrollPosition(true, first.row);
  }
  if (first.column != m_firstColumn) {
    ScrollTo(false, first.column);
    m_window->SetScrollPosition(false, first.column);
  }
}

// `first` is stored unchecked and must be at least 1 for GetCellRect. The scroll bar is not moved
// here; EnsureFocusVisible does that itself.
void TGrid::ScrollTo(bool rows, int first)
{
  int& current = rows ? m_firstRow : m_firstColumn;
  if (first == current)
    return;
  current = first;
  if (m_window)
    m_window->InvalidateRect(nullptr);
}

void TGrid::InvalidateColumn(int visible)
{
  if (!m_window)
    return;
  CRect rect = GetRangeRect({m_firstRow, visible}, {std::max(m_rowCount - 1, 1), visible});
  m_window->InvalidateRect(&rect);
}

void TGrid::Draw(CDC& dc, const CRect& paint)
{
  CSize covered;
  SGridCell count = CountVisible(paint.right, paint.bottom, &covered);
  // GetDataRect and EnsureFocusVisible work from these counts until the next paint.
  m_visibleRows = count.row;
  m_visibleColumns = count.column;
  m_paintedExtent = covered;
  DrawHeaders(dc);
  DrawColumns(dc, paint);
  DrawGridLines(dc, paint);
}

void TGrid::InvertSelection(CDC&, const CRect*) {}

void TGrid::DrawCornerHandle(CDC&) {}

void TGrid::DrawGridLines(CDC&, const CRect&) {}

void TGrid::DrawColumns(CDC& dc, const CRect& paint)
{
  for (size_t j = 1; j < m_visible.size(); ++j)
    m_visible[j]->DrawCells(dc, paint);
}

void TGrid::DrawHeaders(CDC&) {}

int TColumn::DrawCells(CDC&, const CRect&)
{
  return 0;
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
    // The rising stroke lies one pixel higher, since the lowest pixel row of a GDI rectangle is cy
    // + h - 1.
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
    // Rounded up, so that `high` itself is tried when it is low + 1. With characters of 10, dots
    // of 15 and width 50, "abcdef" tries 3 (45 fits), 5 (65) and 4 (55), and gives "abc...".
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
