// The table model behind every editable table of the program: a grid of
// typed columns with a header row (the titles) and a header column (the row
// labels), its pixel layout, scroll position, focus and selection, and the
// RTF it writes for the clipboard and the reports. The window that shows a
// grid implements TGridWindow; the grid measures text through a device
// context of the screen that the window layer (or a test) provides.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Expression.h"
#include "platform/core/DrawDevice.h"
#include "reports/SubsetRTF.h"

class TColumn;
class TGrid;
class TRtfManager;
class TStyleSheetItem;

// Style bits of a grid.
enum : int {
  GS_HORZLINES = 0x1,
  GS_VERTLINES = 0x2,
  GS_HEADERROW = 0x4,
  GS_HEADERCOLUMN = 0x8,
  GS_READONLY = 0x40,
  GS_HIDESELECTION = 0x100,
  GS_OWNSRTF = 0x200,
};

// Answers of TGrid::HitTest.
enum : int {
  GHT_CELL = 0,
  GHT_ROWEDGE = 0x1,
  GHT_COLUMNEDGE = 0x2,
  GHT_OUTSIDE = 0x8,
  GHT_HANDLE = 0x10,
};

// Message a grid sends to its window's parent when the selection or a cell
// changed (WM_USER + 0x102).
constexpr unsigned kGridChangedMessage = 0x502;

// A cell as (row, visible column index), or a signed distance between two.
struct SGridCell {
  int row = 1;
  int column = 1;
};
inline bool operator==(const SGridCell& a, const SGridCell& b)
{
  return a.row == b.row && a.column == b.column;
}

// What a grid needs of the window that shows it. The window layer's grid
// window implements it; tests fake it.
class TGridWindow {
public:
  virtual ~TGridWindow() = default;
  virtual CSize GetClientSize() const = 0;
  // Null invalidates the whole window.
  virtual void InvalidateRect(const CRect* rect) = 0;
  // Moves the pixels of the area by (dx, dy) and invalidates the strip
  // that is uncovered.
  virtual void ScrollPixels(int dx, int dy, const CRect& area) = 0;
  // The window's own size message (its client size): scroll ranges follow.
  virtual void OnGridResized() = 0;
  // The size message to the window's parent and its invalidation; nothing
  // without a parent.
  virtual void ResizeParent() = 0;
  virtual void ShowScrollBars(bool horizontal, bool vertical) = 0;
  virtual void SetScrollPosition(bool rows, int position) = 0;
  virtual void NotifyParent(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
  // Ends an open cell editor; key is the key that ended it (0 none).
  virtual void EndEdit(int key) = 0;
  // Whether the window has the keyboard focus.
  virtual bool HasFocus() const = 0;
};

// Where grids measure text when no device context is at hand: a device
// context of the screen, with the grid fonts' pixel sizes.
class TGridTextMetrics {
public:
  virtual ~TGridTextMetrics() = default;
  virtual std::unique_ptr<CDC> CreateScreenDC() = 0;
};
// Installs a service (not owned) and answers the one it replaces; null
// goes back to the built-in one, which measures as CRecordingDC does.
TGridTextMetrics* SetGridTextMetrics(TGridTextMetrics* metrics);
std::unique_ptr<CDC> CreateGridScreenDC();

// An in-cell editor that a column makes itself (a window of the window
// layer).
class TGridCellEditor {
public:
  virtual ~TGridCellEditor() = default;
};

// Colours the grid draws its headers, lines and selection with.
class TGridSysColors {
public:
  TGridSysColors();
  virtual ~TGridSysColors() = default;
  // Reads the colours again (the window layer sets them from the system).
  virtual void Refresh();

  COLORREF m_btnFace = 0xF0F0F0;
  COLORREF m_btnShadow = 0xA0A0A0;
  COLORREF m_btnHighlight = 0xFFFFFF;
  COLORREF m_btnText = 0x000000;
  COLORREF m_windowFrame = 0x646464;
  COLORREF m_3dDarkShadow = 0x696969;
  COLORREF m_3dLight = 0xE3E3E3;
  COLORREF m_grayText = 0x6D6D6D;
  COLORREF m_highlight = 0xD77800;
  COLORREF m_highlightText = 0xFFFFFF;
  // Between face and highlight: the halftone of screens with more than 8
  // bits per pixel.
  COLORREF m_halftone = 0xF7F7F7;
  int m_bitsPerPixel = 24;
};
TGridSysColors& GetGridSysColors();

// Common base of a grid and its columns: owner link and the display
// attributes a column takes from its grid when it has none of its own.
class TGridObject {
public:
  TGridObject() = default;
  virtual ~TGridObject();
  TGridObject(const TGridObject&) = delete;
  TGridObject& operator=(const TGridObject&) = delete;

  virtual void GetText(std::string& text) const;
  virtual int Check();

  TGrid* GetGrid() const;
  TGridObject* GetOwner() const { return m_owner; }
  int GetKind() const { return m_kind; }
  // Printf format for numbers; the owner's when this object has none.
  void SetFormat(const char* format);
  const char* GetFormat() const;
  int GetAlignment() const { return m_alignment; }
  void SetAlignment(int alignment) { m_alignment = std::uint8_t(alignment); }

  // Resolved colours; kOwnIndex starts from the object's own index.
  static constexpr int kOwnIndex = 0x7FFF;
  COLORREF GetBackColor(int index = kOwnIndex) const;
  COLORREF GetTextColor(int index = kOwnIndex) const;
  int GetBackColorIndex() const { return m_backColor; }
  int GetTextColorIndex() const { return m_textColor; }
  int GetFontIndex() const { return m_font; }
  void SetBackColorIndex(int index) { m_backColor = std::int16_t(index); }
  void SetTextColorIndex(int index) { m_textColor = std::int16_t(index); }
  void SetFontIndex(int index) { m_font = std::int16_t(index); }
  // Store the palette index of a colour, adding it when new; a full palette
  // shows "Colore non disponibile" and keeps the index.
  void SetBackColor(COLORREF colour);
  void SetTextColor(COLORREF colour);
  // A solid brush of the own (kOwnIndex) or given background index, null
  // for a negative one. With a device context it is selected into it and
  // the previous brush is answered. The brush lives in `brush`.
  CBrush* CreateBackgroundBrush(CDC* dc, CBrush& brush, int index = kOwnIndex) const;
  // The resolved font, selected into the device context (the previous
  // font answered) or answered itself without one.
  CFont* SelectFont(CDC* dc, int index = kOwnIndex) const;
  void GetLogFont(LOGFONT& logFont) const;
  // Index after following the owner chain; -1 when none is set.
  int ResolveFontIndex(int index = kOwnIndex) const;

protected:
  int ResolveColorIndex(int index, std::int16_t TGridObject::*field) const;

  TGridObject* m_owner = nullptr;
  void* m_data = nullptr;
  std::int8_t m_kind = 0;
  std::unique_ptr<char[]> m_format;
  std::int16_t m_backColor = -1;
  std::int16_t m_textColor = -1;
  std::int16_t m_font = -1;
  std::uint8_t m_alignment = 5;
};

// Program-wide resources of the grids.
// Palette of COLORREF values: 10 standard entries, at most 256.
const std::vector<COLORREF>& GetGridPalette();
constexpr int kMaxGridColors = 256;
// Font table: 0 Arial 8 regular, 1 Arial 8 bold, 2 Symbol 8, 3 Symbol 10.
int GetGridFontCount();
CFont* GetGridFont(int index);
// Style bits: 1 bold, 2 italic, 4 underline, 8 strike-out. Index of an
// identical font (face names compared byte for byte), or of one added.
int GetGridFontIndex(const char* face, int points, int style);
int GetGridFontIndexFor(const LOGFONT& logFont);
// Font size of RTF copied to the clipboard (points).
int GetClipboardFontSize();
void SetClipboardFontSize(int points);
// "\f<n>" of the document's font of the object's face; empty when the
// document has no font of that face.
std::string GetRtfFontReference(const TGridObject* object, const TRtfManager* document);
// Line `line` (from 0) of a text whose lines are separated by line feeds
// (a run of them counts as one); empty when there are fewer lines.
std::string GetTextLine(const std::string& text, int line);

using TGridValueFunction = double (*)(TGrid* grid, int row);
using TGridHighlightFunction = int (*)(TGrid* grid, int position, int row);
using TGridItemList = std::vector<std::string>;

class TGrid : public TGridObject {
public:
  explicit TGrid(int dataRows);
  ~TGrid() override;

  void GetText(std::string& text) const override;
  virtual int InitColumns();
  // No behaviour of the grid depends on it; for subclasses.
  virtual int OnGridEvent(int a, int b, int c);
  // Lines explaining the error marks of the cells (program text), printed
  // under the table in a report; none in a plain grid.
  virtual std::vector<std::string> GetErrorLegend() const { return {}; }
  // Bit 1 horizontal bar, bit 2 vertical bar.
  virtual int GetScrollBarNeeds(int width, int height) const;
  virtual void Clear();
  // Visible index of the column to measure, 0 for all.
  virtual void RecalcLayout(int column = 0);
  virtual void MeasureColumnWidth(CDC& dc);
  virtual void ScrollTo(bool rows, int first);
  // Position in the column array; what the column answers.
  virtual int SetCellText(const std::string& text, int row, int position);
  virtual void OnValueChanged(double value, int row, int position);
  virtual int AdjustCellText(std::string& text, int row, int position);
  virtual int AdjustCellValue(double& value, int row, int position);
  virtual int ApplyChanges();
  // Flag 0 does nothing: a row header asks with 0.
  virtual int RequestSort(int position, int flag);
  virtual int Reset(int dataRows);
  virtual int InsertRows(int row, int count);
  virtual int DeleteRow(int row);
  virtual int AutoFitRow(CDC* dc, int row);
  virtual void Draw(CDC& dc, const CRect& paint);
  virtual void InvertSelection(CDC& dc, const CRect* rect);
  virtual void UpdateItemLists();
  virtual void OnItemChosen(int item, int row, int position);
  virtual void DrawGridLines(CDC& dc, const CRect& paint);
  virtual void DrawColumns(CDC& dc, const CRect& paint);
  virtual void DrawHeaders(CDC& dc);
  virtual std::string FormatRowLabel(int index, bool row) const;

  // Columns. Only position INT_MAX (append) adds a column; any other answers
  // 0 and changes nothing.
  int AddColumn(const std::string& title, int kind, void* data = nullptr,
                std::unique_ptr<TGridItemList> items = nullptr, TGridValueFunction valueFunction = nullptr,
                int position = INT_MAX);
  int AppendColumn(std::unique_ptr<TColumn> column, int position = INT_MAX);
  void SetColumnVisible(int position, bool show, bool relayout);
  // Column by position in the column array (0 is the header column's
  // placeholder, null); null outside.
  TColumn* GetItem(int position) const;
  // Column by visible index; null outside or for 0.
  TColumn* GetVisibleItem(int visible) const;
  int GetColumnCount() const { return m_columnCount; }
  int GetVisibleCount() const { return int(m_visible.size()); }
  int GetRowCount() const { return m_rowCount; }
  int GetDataRowCount() const { return m_rowCount > 0 ? m_rowCount - 1 : 0; }

  int SetWindow(TGridWindow* window);
  TGridWindow* GetWindow() const { return m_window; }
  void SetRtfManager(TRtfManager* document);
  TRtfManager* GetRtfManager() const { return m_rtf; }
  TExpression& GetEvaluator() { return m_evaluator; }
  TSubsetRTF& GetCellRenderer() { return m_renderer; }

  int GetStyle() const { return m_style; }
  void SetStyle(int style) { m_style = style; }
  int GetHeaderLines() const { return m_headerLines; }
  void SetHeaderLines(int lines) { m_headerLines = lines < 1 ? 1 : lines; }
  const std::string& GetMarker() const { return m_marker; }
  void SetMarker(const std::string& marker) { m_marker = marker; }
  std::vector<int>& GetTabLayout() { return m_tabLayout; }

  // Pixel layout.
  int GetRowHeight(int row) const;
  int GetColumnWidth(int visible) const;
  CSize GetCellSize(int row, int visible) const;
  const std::vector<unsigned>& GetRowEdges() const { return m_rowEdges; }
  const std::vector<unsigned>& GetColumnEdges() const { return m_columnEdges; }
  // Index is a row (flags 1) or visible column (flags 2); sizes never shrink
  // below 12 pixels.
  void ResizeEdge(int index, int dx, int dy, int flags);
  int AutoFitColumns(CDC* dc);

  // Scroll position.
  int GetFirstRow() const { return m_firstRow; }
  int GetFirstColumn() const { return m_firstColumn; }
  int GetVisibleRowCount() const { return m_visibleRows; }
  int GetVisibleColumnCount() const { return m_visibleColumns; }

  // Geometry in window pixels for the current scroll position.
  CRect GetCellRect(int row, int visible) const;
  CRect GetRangeRect(SGridCell a, SGridCell b) const;
  CRect GetDataRect() const;
  // Rows and columns needed to fill the size from the first visible ones;
  // the covered size (header included) goes to `covered`.
  SGridCell CountVisible(int width, int height, CSize* covered = nullptr) const;
  SGridCell FirstCellForLast(SGridCell cell) const;
  int HitTest(CPoint point, SGridCell& cell) const;

  // Focus and selection.
  SGridCell GetFocus() const { return m_focus; }
  SGridCell GetAnchor() const { return m_anchor; }
  SGridCell GetExtent() const { return m_extent; }
  // Rows and visible columns of the selection, each pair in order.
  void GetSelection(int& row0, int& column0, int& row1, int& column1) const;
  void SetSelection(CDC* dc, SGridCell focus, SGridCell anchor, int unused = 0, const CRect* old = nullptr);
  void SelectRange(SGridCell anchor, SGridCell focus);
  // Virtual keys 0x23 .. 0x28; modifiers 8 Ctrl, 4 Shift.
  SGridCell MoveFocus(CDC* dc, int key, int modifiers);
  void ClampFocus(int row, int visible);
  void ClampExtent(int rows, int columns);
  void EnsureFocusVisible();
  void InvalidateColumn(int visible);
  void DrawCornerHandle(CDC& dc);

  // RTF output into the grid's document.
  void WriteRtfTable(int fontSize, int header);
  void WriteRtfWhole(int fontSize, int width, const TStyleSheetItem* style);
  void WriteRtfFixedText(int fontSize, int width);
  void WriteRtfTabbedText(const TStyleSheetItem* style);
  void WriteRtfLayoutText(const TStyleSheetItem* style);

  // Sorting by one column; rows with equal keys keep their order.
  void SortByColumn(TColumn* key);
  void SwapRows(TColumn* key, int a, int b);

protected:
  friend class TColumn;
  void ResetSelection();
  // kGridChangedMessage to the window's parent.
  void Notify(std::uintptr_t wParam = 0, std::intptr_t lParam = 0);

  std::string m_marker = "**";
  TGridWindow* m_window = nullptr;
  std::vector<std::unique_ptr<TColumn>> m_columns;
  std::vector<TColumn*> m_visible;
  int m_rowCount = 1;
  int m_columnCount = 1;
  int m_firstRow = 1;
  int m_firstColumn = 1;
  std::vector<unsigned> m_columnEdges;
  std::vector<unsigned> m_rowEdges;
  int m_visibleRows = 0;
  int m_visibleColumns = 0;
  int m_paintedFirstRow = 1;
  int m_paintedFirstColumn = 1;
  int m_paintedLastRow = 0;
  int m_paintedLastColumn = 0;
  bool m_headerRowPainted = true;
  bool m_headerColumnPainted = true;
  CSize m_paintedExtent;
  SGridCell m_focus;
  SGridCell m_anchor;
  SGridCell m_extent{0, 0};
  int m_style = 0x30F;
  int m_headerLines = 1;
  TSubsetRTF m_renderer{MM_TWIPS};
  TRtfManager* m_rtf = nullptr;
  std::unique_ptr<TRtfManager> m_ownedRtf;
  std::vector<int> m_tabLayout;
  TExpression m_evaluator;
};
