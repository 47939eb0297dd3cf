/*
 * Turns the mouse events of one gesture on a grid window into grid changes. The base action
 * captures the mouse on the press, records the start point and lets go of the capture and the
 * tracking line at the end; m_tracking is true in between. Selecting keeps an anchor and a focus
 * cell, moved by the mouse or, outside the data area, by timer steps. Filling reuses that to
 * stretch the selection by rows and copies the cells on release.
 */
#include "reports/ui/GridActions.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/BusySink.h"
#include "platform/ui/Timers.h"
#include "reports/GridColumn.h"
#include "reports/ui/GridWnd.h"

namespace {

CPoint ToPoint(wxPoint p)
{
  return {p.x, p.y};
}

// Row 0 and column 0 are headers and both counts include them: with GetRowCount() 5 the data rows
// are 1 to 4.
bool IsDataCell(const TGrid& grid, int flags, SGridCell cell)
{
  return !(flags & GHT_OUTSIDE) && cell.row >= 1 && cell.row < grid.GetRowCount() && cell.column >= 1 &&
         cell.column < grid.GetVisibleCount();
}

} // namespace

TGridAction::TGridAction(TGridWnd* window, TGrid* grid) : m_window(window), m_grid(grid) {}

TGridAction::~TGridAction()
{
  if (m_tracking && m_window->HasCapture())
    m_window->ReleaseMouse();
}

void TGridAction::OnButtonDown(int, wxPoint point)
{
  // Set before DrawTracking, whose resize override draws nothing while it is false.
  m_tracking = true;
  m_window->SetFocus();
  if (!m_window->HasCapture())
    m_window->CaptureMouse();
  m_start = m_current = point;
  DrawTracking();
}

void TGridAction::OnMouseMove(int, wxPoint point)
{
  DrawTracking();
  m_current = point;
  DrawTracking();
}

void TGridAction::OnButtonUp(int, wxPoint)
{
  // A second call does nothing, so OnButtonDown can end a gesture early. Overrides that need
  // m_tracking must test it before calling this.
  if (!m_tracking)
    return;
  m_tracking = false;
  m_window->SetTrackingLine({});
  if (m_window->HasCapture())
    m_window->ReleaseMouse();
}

void TGridAction::OnDoubleClick(int, wxPoint) {}

void TGridAction::DrawTracking() {}

void TGridAction::OnTimer(unsigned) {}

// Resizing ------------------------------------------------------------------

TResizeGridAction::TResizeGridAction(TGridWnd* window, TGrid* grid, SGridCell cell, int mode)
    : TGridAction(window, grid), m_index(mode == 1 ? cell.row : cell.column), m_mode(mode)
{
}

void TResizeGridAction::DrawTracking()
{
  // The line is painted from the action's state, like the selection.
  const wxSize client = m_window->wxWindow::GetClientSize();
  if (!m_tracking)
    return;
  if (m_mode == 1)
    m_window->SetTrackingLine({0, m_current.y - 1, client.x, 2});
  else
    m_window->SetTrackingLine({m_current.x - 1, 0, 2, client.y});
}

void TResizeGridAction::OnButtonUp(int flags, wxPoint point)
{
  m_current = point;
  // Nothing is resized during the drag: the whole distance from the press is applied here, and the
  // scroll ranges are updated after it because the sizes may have changed.
  m_grid->ResizeEdge(m_index, m_current.x - m_start.x, m_current.y - m_start.y, m_mode);
  TGridAction::OnButtonUp(flags, point);
  m_window->UpdateScrollRanges();
  m_window->Refresh(false);
}

void TResizeGridAction::OnDoubleClick(int, wxPoint)
{
  if (m_index == 0)
    return;
  if (m_mode == 1) {
    m_grid->AutoFitRow(nullptr, m_index);
  } else if (TColumn* column = m_grid->GetVisibleItem(m_index)) {
    column->AutoFitWidth(nullptr);
  }
  m_window->UpdateScrollRanges();
  m_window->Refresh(false);
}

// Selecting -----------------------------------------------------------------

TSelectGridAction::TSelectGridAction(TGridWnd* window, TGrid* grid)
    : TGridAction(window, grid),
      m_timers(std::make_unique<Platform::CWindowTimers>([this](unsigned id) { OnTimer(id); }))
{
}

TSelectGridAction::~TSelectGridAction()
{
  // The timer's callback captures this, so it is stopped before the members go away.
  KillTimer();
  ReleasePress();
}

void TSelectGridAction::Press(SGridCell cell)
{
  const TColumn* column = cell.column > 0 ? m_grid->GetVisibleItem(cell.column) : nullptr;
  if (column && column->GetKind() == GCK_CHECKBOX)
    return;
  const CRect r = m_grid->GetCellRect(cell.row, cell.column);
  m_window->SetPressedCell(wxRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
  m_pressLook = true;
}

void TSelectGridAction::ReleasePress()
{
  if (!m_pressLook)
    return;
  m_pressLook = false;
  m_window->SetPressedCell(wxRect());
}

void TSelectGridAction::KillTimer()
{
  m_timers->KillTimer(1);
  m_period = 0;
}

void TSelectGridAction::OnButtonDown(int flags, wxPoint point)
{
  TGridAction::OnButtonDown(flags, point);
  SGridCell cell;
  const int hit = m_grid->HitTest(ToPoint(point), cell);
  if (!IsDataCell(*m_grid, hit, cell)) {
    // A header cell is pressed and acts on release; elsewhere nothing.
    if (cell.row == 0 || cell.column == 0) {
      // m_tracking stays true so that the release acts, while m_pressed keeps mouse moves from
      // selecting.
      m_pressed = true;
      m_anchor = cell;
      Press(cell);
      return;
    }
    // Ends the gesture at once: the capture goes and the later release finds m_tracking false.
    TGridAction::OnButtonUp(flags, point);
    return;
  }
  m_focus = cell;
  const bool extend = wxGetKeyState(WXK_SHIFT);
  // With Shift the grid's old anchor is kept, so the selection stretches from it to the clicked
  // cell.
  m_anchor = extend ? m_grid->GetAnchor() : cell;
  const TColumn* column = m_grid->GetVisibleItem(cell.column);
  if (!extend && !(m_grid->GetStyle() & GS_READONLY) && column && (column->GetFlags() & GCF_BUTTON)) {
    m_buttonHeld = true;
    Press(cell);
  }
  m_grid->SetSelection(nullptr, m_focus, m_anchor);
}

void TSelectGridAction::Follow(SGridCell cell)
{
  if (cell == m_focus)
    return;
  m_focus = cell;
  m_grid->SetSelection(nullptr, m_focus, m_anchor);
}

void TSelectGridAction::OnMouseMove(int flags, wxPoint point)
{
  if (!m_tracking || m_pressed || m_buttonHeld)
    return;
  m_current = point;
  // AutoScroll clears m_period inside the data area and sets it outside, where its own steps move
  // the focus and the hit test below is skipped.
  AutoScroll(true);
  if (m_period)
    return;
  SGridCell cell;
  const int hit = m_grid->HitTest(ToPoint(point), cell);
  if (!IsDataCell(*m_grid, hit, cell))
    return;
  Follow(cell);
  (void)flags;
}

// m_firstStep is a permit for one step. Leaving the data area finds it true and steps at once; it
// is then false, so further mouse moves change only the timer period, until OnTimer grants the
// next step or the pointer comes back inside.
void TSelectGridAction::AutoScroll(bool followColumns)
{
  const CRect data = m_grid->GetDataRect();
  const wxPoint p = m_current;
  const bool inside = p.x >= data.left && p.x < data.right && p.y >= data.top && p.y < data.bottom;
  if (inside) {
    KillTimer();
    m_firstStep = true;
    return;
  }
  if (!m_period) {
    m_period = kAutoScrollFirstMs;
    m_timers->SetTimer(1, m_period);
  } else {
    // Only the vertical distance speeds the timer up: with data.bottom 400, y 530 is 130 beyond,
    // over 120, so the period becomes 25 ms. Nearer than that, more than 60 from the press gives
    // 125 ms; otherwise the period is left as it was.
    const int beyond = p.y <= data.top ? data.top - p.y : p.y - data.bottom;
    unsigned period = m_period;
    if (beyond > 120)
      period = kAutoScrollFarMs;
    else if (std::abs(p.y - m_start.y) > 60)
      period = kAutoScrollNearMs;
    if (period != m_period) {
      m_period = period;
      m_timers->SetTimer(1, m_period);
    }
  }
  if (!m_firstStep)
    return;
  m_firstStep = false;
  if (followColumns) {
    if (p.x <= data.left)
      m_focus = m_grid->MoveFocus(nullptr, VK_LEFT, 4);
    else if (p.x >= data.right)
      m_focus = m_grid->MoveFocus(nullptr, VK_RIGHT, 4);
  }
  if (p.y <= data.top)
    m_focus = m_grid->MoveFocus(nullptr, VK_UP, 4);
  else if (p.y >= data.bottom)
    m_focus = m_grid->MoveFocus(nullptr, VK_DOWN, 4);
}

void TSelectGridAction::OnTimer(unsigned)
{
  m_firstStep = true;
  AutoScroll(true);
}

void TSelectGridAction::OnButtonUp(int flags, wxPoint point)
{
  KillTimer();
  ReleasePress();
  m_buttonHeld = false;
  if (m_pressed) {
    m_pressed = false;
    SGridCell cell;
    // A header acts by where it was pressed, wherever the button is released.
    m_grid->HitTest(ToPoint(m_start), cell);
    if (cell.row == 0 && cell.column == 0) {
      if (m_grid->GetVisibleCount() > 1 && m_grid->GetRowCount() > 1)
        m_grid->SetSelection(nullptr, {m_grid->GetRowCount() - 1, m_grid->GetVisibleCount() - 1}, {1, 1});
    } else if (cell.row == 0 && cell.column < m_grid->GetVisibleCount()) {
      CWaitCursor wait;
      if (TColumn* column = m_grid->GetVisibleItem(cell.column))
        m_grid->RequestSort(column->GetPosition(), 1);
      m_window->Refresh(false);
    } else if (cell.column == 0 && cell.row < m_grid->GetRowCount()) {
      CWaitCursor wait;
      m_grid->RequestSort(cell.row, 0);
    }
  } else if (m_tracking) {
    SGridCell cell;
    const int hit = m_grid->HitTest(ToPoint(point), cell);
    // The click goes to the cell under the release point, and only if the grid is not read-only.
    if (IsDataCell(*m_grid, hit, cell) && !(m_grid->GetStyle() & GS_READONLY)) {
      TColumn* column = m_grid->GetVisibleItem(cell.column);
      const CRect rect = m_grid->GetCellRect(cell.row, cell.column);
      if (column && column->OnCellClick(cell.row, rect))
        m_window->InvalidateRect(&rect);
    }
  }
  TGridAction::OnButtonUp(flags, point);
}

// Filling -------------------------------------------------------------------

TExtSelectGridAction::TExtSelectGridAction(TGridWnd* window, TGrid* grid) : TSelectGridAction(window, grid) {}

void TExtSelectGridAction::OnButtonDown(int flags, wxPoint point)
{
  // Calls the base press, not the selecting one, which would replace the selection that is to be
  // filled from.
  TGridAction::OnButtonDown(flags, point);
  // These bounds stay fixed during the drag; on release they tell the source rows from the new
  // ones.
  m_grid->GetSelection(m_minRow, m_minColumn, m_maxRow, m_maxColumn);
  m_anchor = m_grid->GetAnchor();
  // The handle stands on the selection's far corner.
  m_focus = {m_anchor.row + m_grid->GetExtent().row, m_anchor.column + m_grid->GetExtent().column};
  m_active = true;
}

void TExtSelectGridAction::Follow(SGridCell cell)
{
  // Only the row follows the mouse.
  cell.column = m_focus.column;
  if (cell == m_focus)
    return;
  m_focus = cell;
  m_grid->SetSelection(nullptr, m_focus, m_anchor);
}

void TExtSelectGridAction::OnButtonUp(int flags, wxPoint point)
{
  KillTimer();
  TGridAction::OnButtonUp(flags, point);
  if (!m_active)
    return;
  m_active = false;
  const int low = std::min(m_focus.row, m_anchor.row);
  const int high = std::max(m_focus.row, m_anchor.row);
  // Only rows added outside the old bounds are filled: old rows 3 to 5 dragged to 9 fill 6 to 9,
  // and shrinking the selection fills nothing.
  if (low < m_minRow)
    FillGridRows(*m_grid, m_minRow, m_maxRow, m_minColumn, m_maxColumn, low, m_minRow - 1);
  else if (high > m_maxRow)
    FillGridRows(*m_grid, m_minRow, m_maxRow, m_minColumn, m_maxColumn, m_maxRow + 1, high);
  m_window->Refresh(false);
}

void FillGridRows(TGrid& grid, int keptFirst, int keptLast, int column0, int column1, int first, int last)
{
  const int kept = keptLast - keptFirst + 1;
  if (kept < 1)
    return;
  for (int c = column0; c <= column1; ++c) {
    TColumn* column = grid.GetVisibleItem(c);
    if (!column || !(column->GetFlags() & GCF_EDITABLE))
      continue;
    for (int r = first; r <= last; ++r) {
      // The kept rows repeat in order: with kept rows 3 to 5 and first 6, rows 6, 7, 8 and 9 take
      // from 3, 4, 5 and 3.
      const int source = keptFirst + (r - first) % kept;
      if (column->GetKind() == GCK_VALUESTATUS) {
        SValueStatus pair;
        column->GetCellValuePair(pair, source);
        column->SetCellValuePair(pair.value, pair.status, r);
      } else {
        grid.SetCellText(column->EditText(source), r, column->GetPosition());
      }
    }
  }
}
