// Mouse gestures on a grid window, from a button press to its release:
// resizing a row or column edge, selecting cells (scrolling by itself while
// the mouse is outside the data area) and filling cells by dragging the
// selection's corner handle.
#pragma once

#include <memory>

#include <wx/gdicmn.h>

#include "reports/Grid.h"

class TGridWnd;
namespace Platform {
class CWindowTimers;
}

class TGridAction {
public:
  TGridAction(TGridWnd* window, TGrid* grid);
  virtual ~TGridAction();
  virtual void OnButtonDown(int flags, wxPoint point);
  virtual void OnMouseMove(int flags, wxPoint point);
  virtual void OnButtonUp(int flags, wxPoint point);
  virtual void OnDoubleClick(int flags, wxPoint point);
  virtual void DrawTracking();
  virtual void OnTimer(unsigned id);

protected:
  TGridWnd* m_window;
  TGrid* m_grid;
  bool m_tracking = false;
  wxPoint m_start;
  wxPoint m_current;
};

class TResizeGridAction : public TGridAction {
public:
  // mode 1 a row edge, 2 a column edge; the cell is the hit cell.
  TResizeGridAction(TGridWnd* window, TGrid* grid, SGridCell cell, int mode);
  void OnButtonUp(int flags, wxPoint point) override;
  void OnDoubleClick(int flags, wxPoint point) override;
  void DrawTracking() override;

private:
  int m_index;
  int m_mode;
};

// Timer periods of the automatic scrolling: the first step, far from the
// start point, far outside the data area.
enum : unsigned { kAutoScrollFirstMs = 250, kAutoScrollNearMs = 125, kAutoScrollFarMs = 25 };

class TSelectGridAction : public TGridAction {
public:
  TSelectGridAction(TGridWnd* window, TGrid* grid);
  ~TSelectGridAction() override;
  void OnButtonDown(int flags, wxPoint point) override;
  void OnMouseMove(int flags, wxPoint point) override;
  void OnButtonUp(int flags, wxPoint point) override;
  void OnTimer(unsigned id) override;
  // The period of the running timer, 0 when none runs.
  unsigned GetTimerPeriod() const { return m_period; }

protected:
  // One step towards the point while it is outside the data area.
  void AutoScroll(bool followColumns);
  void KillTimer();
  virtual void Follow(SGridCell cell);
  // Shows the cell pushed in until the button is released; check-box
  // columns keep their look.
  void Press(SGridCell cell);
  void ReleasePress();

  SGridCell m_anchor;
  SGridCell m_focus;
  bool m_firstStep = true;
  bool m_pressed = false;
  // A cell of a button column held down: the selection does not follow
  // the mouse until the release.
  bool m_buttonHeld = false;
  bool m_pressLook = false;
  unsigned m_period = 0;
  std::unique_ptr<Platform::CWindowTimers> m_timers;
};

class TExtSelectGridAction : public TSelectGridAction {
public:
  TExtSelectGridAction(TGridWnd* window, TGrid* grid);
  void OnButtonDown(int flags, wxPoint point) override;
  void OnButtonUp(int flags, wxPoint point) override;

protected:
  void Follow(SGridCell cell) override;

private:
  int m_minRow = 1, m_minColumn = 1, m_maxRow = 1, m_maxColumn = 1;
  bool m_active = false;
};

// Fills rows of the columns from the kept rows, cycling through them:
// what each cell holds is copied (the value of a number at full
// precision, the value and status of a value-with-status cell), not the
// text it shows. Rows `first`..`last` receive, columns column0..column1
// (visible indexes) are filled when editable.
void FillGridRows(TGrid& grid, int keptFirst, int keptLast, int column0, int column1, int first, int last);
