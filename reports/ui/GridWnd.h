// The window that shows a grid (TGrid) and lets the user work on it: it
// paints the grid double-buffered, keeps the scroll bars in step, moves the
// selection by keys and mouse, resizes rows and columns by their edges,
// fills cells by dragging the selection's corner handle, edits a cell in
// an editor that fits its column, offers the grid's context menu and
// exchanges cells with the clipboard as tabbed text and RTF.
#pragma once

#include <memory>

#include <wx/region.h>
#include <wx/window.h>

#include "reports/Grid.h"

class TGridAction;
class wxTimerEvent;

// Context menu of grids and its commands.
enum : int {
  IDR_GRID_MENU = 924,
  ID_GRID_INSERT_ROW = 36867,
  ID_GRID_COPY = 36869,
  ID_GRID_PASTE = 36870,
  ID_GRID_SELECT_ALL = 36871,
  ID_GRID_DELETE_ROW = 36873,
  ID_GRID_FORMAT = 36875,
  ID_GRID_FIT_COLUMN = 36877,
  ID_GRID_DIMENSIONS = 36879,
  ID_GRID_FIT_ROW = 36880,
  ID_GRID_VISIBLE_COLUMNS = 36882,
  ID_GRID_COPY_HEADERS = 36883,
  ID_EDIT_COPY_STANDARD = 57634,
};
// Cursors of the grid: column edge, row edge, corner handle, data cell.
enum : int {
  IDC_GRID_SPLIT_COLUMN = 30980,
  IDC_GRID_SPLIT_ROW = 30981,
  IDC_GRID_CELL = 928,
  IDC_GRID_HANDLE = 929
};
// Style bit of grids whose rows the user may insert and delete.
enum : int { GS_EDITROWS = 0x80 };
// Child id of in-cell editors.
enum : int { IDC_GRID_EDITOR = 100 };

// Virtual keys the grid works with.
enum : int {
  VK_RETURN = 0x0D,
  VK_ESCAPE = 0x1B,
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_INSERT = 0x2D,
  VK_F2 = 0x71,
};

class TGridWnd : public wxWindow, public TGridWindow {
public:
  // The window deletes the grid when ownsGrid is not 0.
  TGridWnd(TGrid* grid, int ownsGrid);
  ~TGridWnd() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);
  virtual bool CreateGrid(long style, const wxRect& rect, wxWindow* parent, int id);
  // Over the control `controlId` of `parent`, 2 pixels inside it; child id
  // 0 takes the first free id from 4096.
  virtual bool CreateOnControl(wxWindow* parent, int controlId, int childId);
  // Opens the editor of the anchor cell; openedByKey 1 for F2 and double
  // clicks (the arrows then move the caret), 0 when typing started it.
  virtual void BeginEdit(int openedByKey);
  // Closes the editor; a key that ended it is then handled as a key press.
  void EndEdit(int key) override;
  // Installs another grid and answers the previous one (not deleted).
  virtual TGrid* SetGrid(TGrid* grid);
  TGrid* GetGrid() const { return m_grid; }
  wxWindow* GetEditor() const { return m_editor; }
  // The mouse gesture under way, or null.
  TGridAction* GetAction() const { return m_action.get(); }

  // The selection (or the whole grid) as tabbed text and RTF; 1 on success.
  int Copy(int whole, int withHeaders);
  // Text from the clipboard into the cells from the selection's corner.
  int Paste();
  // The text of the clipboard into the cells, as Paste does.
  void PasteText(const std::string& text);
  // A key press as the window handles it (virtual key, modifiers 4 Shift,
  // 8 Ctrl).
  void OnKey(int key, int modifiers);
  void OnCommand(int id);
  // Enables the context menu's commands as the grid allows.
  void InitPopupMenu(wxMenu& menu) const;
  // The scroll bars' ranges and positions from the grid.
  void UpdateScrollRanges();
  // Paints the part of the window inside `box` into the bitmap, as the
  // window shows it.
  void PaintInto(wxBitmap& bitmap, const wxRect& box);

  // TGridWindow.
  CSize GetClientSize() const override;
  void InvalidateRect(const CRect* rect) override;
  void ScrollPixels(int dx, int dy, const CRect& area) override;
  void OnGridResized() override;
  void ResizeParent() override;
  void ShowScrollBars(bool horizontal, bool vertical) override;
  void SetScrollPosition(bool rows, int position) override;
  void NotifyParent(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;
  bool HasFocus() const override;

  // Every repaint asked for marks the buffer's part to draw again.
  void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;

  // What the actions draw while they track the mouse: a line (resizing).
  void SetTrackingLine(const wxRect& line);
  // The cell shown pushed in while the mouse button holds it down (a
  // heading, or a cell of a button column); an empty rectangle for none.
  void SetPressedCell(const wxRect& cell);

private:
  friend class TGridAction;
  void BindHandlers();
  void OnPaint();
  void OnSize();
  void OnScroll(wxScrollWinEvent& event);
  void OnMouseMove(wxMouseEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnLeftDouble(wxMouseEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnChar(wxKeyEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void ScrollBy(bool rows, int code, int thumb);
  void SetCursorFor(int flags);
  void DrawPressedCell(wxDC& dc) const;

  TGrid* m_grid;
  int m_ownsGrid;
  std::unique_ptr<TGridAction> m_action;
  int m_hitFlags = 0;
  SGridCell m_hitCell;
  int m_modifiers = 0;
  wxWindow* m_editor = nullptr;
  int m_navigateAfterEdit = 1;
  bool m_showHorizontal = false;
  bool m_showVertical = false;
  // What the window shows, kept between paints: scrolling moves its
  // pixels and only the parts marked dirty are drawn again.
  wxBitmap* m_buffer = nullptr;
  bool m_bufferValid = false;
  wxRegion m_dirty;
  wxRect m_trackingLine;
  wxRect m_pressedCell;

  wxDECLARE_ABSTRACT_CLASS(TGridWnd);
};

// Makes grids measure text with the fonts of the display.
void InstallGridTextMetrics();
