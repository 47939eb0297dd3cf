/*
 * Shows a TGrid in a wxWidgets window and turns mouse, keyboard, scroll and menu input into calls
 * on it. Drawing goes into an off-screen bitmap: Refresh records what is out of date, PaintInto
 * redraws that part and OnPaint copies the bitmap to the screen. A mouse press creates an action
 * object that receives the moves until the button is released, and BeginEdit and EndEdit open and
 * close the one in-cell editor. Row 0 and column 0 are not data cells, so data indices start at 1
 * and a row count of 1 means no data. The grid pointer may be null, and the event paths check for
 * that.
 */
#include "reports/ui/GridWnd.h"

#include <algorithm>

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/cursor.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include "platform/core/MessageSink.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WxDC.h"
#include "reports/GridClipboard.h"
#include "reports/GridColumn.h"
#include "reports/RtfManager.h"
#include "reports/ui/GridActions.h"
#include "reports/ui/GridDialogs.h"
#include "reports/ui/GridEditors.h"

using namespace Platform;

wxIMPLEMENT_ABSTRACT_CLASS(TGridWnd, wxWindow);

namespace {

// A device context of the display for measuring text.
struct MeasureBitmap {
  // Declared before dc, which selects it: members are built in this order and destroyed in
  // reverse.
  wxBitmap bitmap{1, 1, 24};
  wxMemoryDC dc{bitmap};
};
// MeasureBitmap must stay the first base. Bases are built in the order listed, so its dc exists
// before CWxDC receives a reference to it.
class CMeasureDC : private MeasureBitmap, public CWxDC {
public:
  CMeasureDC() : CWxDC(MeasureBitmap::dc) {}
};

class TWxGridTextMetrics : public TGridTextMetrics {
public:
  std::unique_ptr<CDC> CreateScreenDC() override { return std::make_unique<CMeasureDC>(); }
};

COLORREF FromWx(const wxColour& c)
{
  return RGB(c.Red(), c.Green(), c.Blue());
}

void RegisterGridMenu()
{
  // The initialiser of a static runs once, so the template is registered a single time however
  // many grid windows are made.
  static const bool registered = [] {
    RegisterMenuTemplate(
        {IDR_GRID_MENU,
         {Popup("Grid",
                {Command("Co&pia", ID_GRID_COPY), Command("Co&pia con intestazioni", ID_GRID_COPY_HEADERS),
                 Command("I&ncolla", ID_GRID_PASTE), Separator(),
                 Command("&Seleziona tutto", ID_GRID_SELECT_ALL), Separator(),
                 Command("&Inserisci riga", ID_GRID_INSERT_ROW), Command("&Elimina riga", ID_GRID_DELETE_ROW),
                 Separator(), Command("&Adatta colonna", ID_GRID_FIT_COLUMN),
                 Command("Adatta &riga", ID_GRID_FIT_ROW), Separator(),
                 Command("&Formato colonna...", ID_GRID_FORMAT),
                 Command("&Dimensioni...", ID_GRID_DIMENSIONS),
                 Command("Colonne &visibili...", ID_GRID_VISIBLE_COLUMNS)})}});
    return true;
  }();
  (void)registered;
}

int VirtualKey(int code)
{
  switch (code) {
  case WXK_END:
  case WXK_NUMPAD_END:
    return VK_END;
  case WXK_HOME:
  case WXK_NUMPAD_HOME:
    return VK_HOME;
  case WXK_LEFT:
  case WXK_NUMPAD_LEFT:
    return VK_LEFT;
  case WXK_UP:
  case WXK_NUMPAD_UP:
    return VK_UP;
  case WXK_RIGHT:
  case WXK_NUMPAD_RIGHT:
    return VK_RIGHT;
  case WXK_DOWN:
  case WXK_NUMPAD_DOWN:
    return VK_DOWN;
  case WXK_INSERT:
  case WXK_NUMPAD_INSERT:
    return VK_INSERT;
  case WXK_F2:
    return VK_F2;
  default:
    // Letter keys arrive as upper-case ASCII, which is also their virtual key code. 0 means a key
    // that OnKey does not handle.
    return code >= 'A' && code <= 'Z' ? code : 0;
  }
}

// The program's own cursors: 928 over data cells, a broad white cross
// outlined in black; 929 over the corner handle, a thin black cross.
wxCursor GridCursor(int id)
{
  static const auto make = [](bool broad) {
    constexpr int kSize = 32, kCentre = 15;
    wxImage image(kSize, kSize);
    // The bars are drawn in 0 or 255 grey, so none of their pixels can match the mask colour and
    // turn transparent.
    image.SetRGB(wxRect(0, 0, kSize, kSize), 1, 2, 3); // the mask colour
    image.SetMaskColour(1, 2, 3);
    // Around the centre 15 the broad cross spans 6 to 24 and is 7 pixels thick (12 to 18); the
    // thin one spans 7 to 23 and is 3 thick.
    const int arm = broad ? 9 : 8, half = broad ? 3 : 1;
    const auto bar = [&](int x0, int y0, int x1, int y1, unsigned char v) {
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
          image.SetRGB(x, y, v, v, v);
    };
    bar(kCentre - arm, kCentre - half, kCentre + arm, kCentre + half, 0);
    bar(kCentre - half, kCentre - arm, kCentre + half, kCentre + arm, 0);
    if (broad) {
      // Both white bars come after both black ones. Finishing one bar before starting the other
      // would leave the second bar's black outline across the middle of the first.
      bar(kCentre - arm + 1, kCentre - half + 1, kCentre + arm - 1, kCentre + half - 1, 255);
      bar(kCentre - half + 1, kCentre - arm + 1, kCentre + half - 1, kCentre + arm - 1, 255);
    }
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, kCentre);
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, kCentre);
    return wxCursor(image);
  };
  // Built on the first call rather than at program start, since images and cursors need a running
  // wxWidgets.
  static const wxCursor cell = make(true);
  static const wxCursor handle = make(false);
  return id == IDC_GRID_HANDLE ? handle : cell;
}

// The grid's colours follow the system's.
void RefreshSysColors()
{
  // The colour set is a shared object, so the change reaches every grid that reads it, not just
  // this window's.
  TGridSysColors& c = GetGridSysColors();
  c.m_btnFace = FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  c.m_btnShadow = FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
  c.m_btnHighlight = FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT));
  c.m_btnText = FromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
}

} // namespace

void InstallGridTextMetrics()
{
  // Static because the grid code is given its address and may use it after this call. Every window
  // installs the same object, so repeating the call changes nothing.
  static TWxGridTextMetrics metrics;
  SetGridTextMetrics(&metrics);
}

TGridWnd::TGridWnd(TGrid* grid, int ownsGrid) : m_grid(grid), m_ownsGrid(ownsGrid)
{
  InstallGridTextMetrics();
  RegisterGridMenu();
  if (m_grid)
    m_grid->SetWindow(this);
}

TGridWnd::~TGridWnd()
{
  // The action was given both this window and the grid, so it goes first. The grid is then
  // detached before it is deleted, which keeps it from calling back into a half-destroyed window.
  m_action.reset();
  if (m_grid) {
    m_grid->SetWindow(nullptr);
    if (m_ownsGrid)
      delete m_grid;
  }
  delete m_buffer;
}

bool TGridWnd::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
  TGrid* grid = m_grid;
  // Taken away while the base window is being created, so that a method reached during that time
  // takes its path for no grid.
  m_grid = nullptr;
  // wxWANTS_CHARS makes the arrow keys and Enter arrive here instead of moving the focus between
  // the controls of a dialog.
  if (!wxWindow::Create(parent, id, pos, size, style | wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE, "Grid"))
    return false;
  m_grid = grid;
  // The paint handler covers the whole update area from the buffer, so no background is erased
  // first; erasing would flicker.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetCursor(LoadStandardCursor(IDC_ARROW));
  BindHandlers();
  if (m_grid) {
    m_grid->SetWindow(this);
    // The columns are set up before the layout is computed from them, and OnSize comes last
    // because the scroll bars depend on that layout. Widths are fitted only when there is at least
    // one data row.
    m_grid->InitColumns();
    m_grid->RecalcLayout(0);
    if (m_grid->GetRowCount() > 1)
      m_grid->AutoFitColumns(nullptr);
  }
  OnSize();
  return true;
}

bool TGridWnd::CreateGrid(long style, const wxRect& rect, wxWindow* parent, int id)
{
  return Create(parent, id, rect.GetPosition(), rect.GetSize(), style);
}

// Places the grid over an existing control, which stays visible as a frame 2 pixels wide: a
// control at (10, 10) of 200 by 100 gives a grid at (12, 12) of 196 by 96. Returns false when the
// parent is null or has no such control.
bool TGridWnd::CreateOnControl(wxWindow* parent, int controlId, int childId)
{
  wxWindow* control = parent ? parent->FindWindow(controlId) : nullptr;
  if (!control)
    return false;
  wxRect rect = control->GetRect();
  rect.Deflate(2);
  // An id of 0 asks for a free one, searched upwards from 4096; with 4096 taken the grid gets
  // 4097.
  if (childId == 0) {
    childId = 4096;
    while (parent->FindWindow(childId))
      ++childId;
  }
  return Create(parent, childId, rect.GetPosition(), rect.GetSize(), wxVSCROLL | wxHSCROLL | wxTAB_TRAVERSAL);
}

// Swaps the grid and returns the old one, which is detached but not deleted: it is now the
// caller's. m_ownsGrid is not changed and from here on applies to the new grid.
TGrid* TGridWnd::SetGrid(TGrid* grid)
{
  // Must come before the swap, so that a text still being edited is stored in the grid it belongs
  // to.
  EndEdit(0);
  m_action.reset();
  TGrid* previous = m_grid;
  if (previous)
    previous->SetWindow(nullptr);
  m_grid = grid;
  if (m_grid) {
    m_grid->SetWindow(this);
    m_grid->InitColumns();
    m_grid->RecalcLayout(0);
  }
  OnSize();
  Refresh(false);
  return previous;
}

void TGridWnd::BindHandlers()
{
  Bind(wxEVT_PAINT, [this](wxPaintEvent&) { OnPaint(); });
  // An empty handler that does not skip the event keeps the default erasing from running.
  Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    e.Skip();
    OnSize();
  });
  const auto scroll = [this](const auto& type) { Bind(type, &TGridWnd::OnScroll, this); };
  scroll(wxEVT_SCROLLWIN_TOP);
  scroll(wxEVT_SCROLLWIN_BOTTOM);
  scroll(wxEVT_SCROLLWIN_LINEUP);
  scroll(wxEVT_SCROLLWIN_LINEDOWN);
  scroll(wxEVT_SCROLLWIN_PAGEUP);
  scroll(wxEVT_SCROLLWIN_PAGEDOWN);
  scroll(wxEVT_SCROLLWIN_THUMBTRACK);
  scroll(wxEVT_SCROLLWIN_THUMBRELEASE);
  // One wheel event scrolls one row, whatever the size of its rotation.
  Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& e) {
    if (e.GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL && e.GetWheelRotation() != 0)
      ScrollBy(true, e.GetWheelRotation() > 0 ? wxEVT_SCROLLWIN_LINEUP : wxEVT_SCROLLWIN_LINEDOWN, 0);
  });
  Bind(wxEVT_MOTION, &TGridWnd::OnMouseMove, this);
  Bind(wxEVT_LEFT_DOWN, &TGridWnd::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &TGridWnd::OnLeftUp, this);
  Bind(wxEVT_LEFT_DCLICK, &TGridWnd::OnLeftDouble, this);
  // The system has taken the mouse away, so no button release will follow; the action is dropped
  // without its OnButtonUp.
  Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_action.reset(); });
  Bind(wxEVT_KEY_DOWN, &TGridWnd::OnKeyDown, this);
  Bind(wxEVT_CHAR, &TGridWnd::OnChar, this);
  Bind(wxEVT_CONTEXT_MENU, &TGridWnd::OnContextMenu, this);
  Bind(wxEVT_MENU, [this](wxCommandEvent& e) { OnCommand(e.GetId()); });
  // With GS_HIDESELECTION the look of the selection depends on the focus, so gaining or losing it
  // needs a full redraw. Other grids are spared that.
  Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
    e.Skip();
    if (m_grid && (m_grid->GetStyle() & GS_HIDESELECTION))
      Refresh(false);
  });
  Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
    e.Skip();
    if (m_grid && (m_grid->GetStyle() & GS_HIDESELECTION))
      Refresh(false);
  });
  Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& e) {
    e.Skip();
    RefreshSysColors();
    Refresh(false);
  });
}

// Painting ------------------------------------------------------------------

void TGridWnd::PaintInto(wxBitmap& bitmap, const wxRect& box)
{
  wxMemoryDC dc(bitmap);
  // The grid is asked to draw its whole client area in any case; the clipping keeps pixels outside
  // the box untouched. The later layers rely on this order: grid, pushed-in cell, tracking line on
  // top.
  dc.SetClippingRegion(box);
  const wxSize client = wxWindow::GetClientSize();
  if (!m_grid) {
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    return;
  }
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  {
    CWxDC device(dc, this);
    m_grid->Draw(device, {0, 0, client.x, client.y});
  }
  if (!m_pressedCell.IsEmpty())
    DrawPressedCell(dc);
  if (!m_trackingLine.IsEmpty()) {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(0x80, 0x80, 0x80)));
    dc.DrawRectangle(m_trackingLine);
  }
}

// A null rectangle marks the whole buffer as out of date; otherwise the rectangle joins m_dirty.
// Both also invalidate the window, so that OnPaint follows. RefreshRect ends up here too.
void TGridWnd::Refresh(bool eraseBackground, const wxRect* rect)
{
  if (rect) {
    m_dirty.Union(*rect);
    // A pushed-in cell is drawn from its own fresh picture: never in part.
    if (!m_pressedCell.IsEmpty() && rect->Intersects(m_pressedCell) && !rect->Contains(m_pressedCell)) {
      // Outside a partial clip the buffer still holds the shifted picture, and DrawPressedCell
      // would read it and shift it a second time.
      m_dirty.Union(m_pressedCell);
      wxWindow::Refresh(eraseBackground, &m_pressedCell);
    }
  } else {
    m_bufferValid = false;
  }
  wxWindow::Refresh(eraseBackground, rect);
}

void TGridWnd::OnPaint()
{
  // Created before the early return as well: a paint handler must make a wxPaintDC, or the area
  // stays invalid and paint events keep coming.
  wxPaintDC dc(this);
  const wxSize client = wxWindow::GetClientSize();
  if (client.x <= 0 || client.y <= 0)
    return;
  // The buffer always matches the client area pixel for pixel, so a new size means a new bitmap
  // and a complete redraw.
  if (!m_buffer || m_buffer->GetWidth() != client.x || m_buffer->GetHeight() != client.y) {
    delete m_buffer;
    m_buffer = new wxBitmap(client.x, client.y, 24);
    m_bufferValid = false;
  }
  // Only what changed is drawn, into the buffer; the screen is copied from it.
  if (!m_bufferValid) {
    PaintInto(*m_buffer, wxRect(client));
    m_bufferValid = true;
  } else if (!m_dirty.IsEmpty()) {
    // One box around all waiting rectangles is redrawn, including whatever lies between them.
    wxRect box = m_dirty.GetBox();
    box.Intersect(wxRect(client));
    if (!box.IsEmpty())
      PaintInto(*m_buffer, box);
  }
  m_dirty.Clear();
  // What to copy is separate from what to redraw: a part uncovered by another window is in the
  // update region but not in m_dirty, and is copied without drawing the grid.
  wxRect box = GetUpdateRegion().GetBox();
  if (box.IsEmpty())
    box = wxRect(client);
  box.Intersect(wxRect(client));
  wxMemoryDC source(*m_buffer);
  dc.Blit(box.x, box.y, box.width, box.height, &source, box.x, box.y);
}

// A pushed-in cell: its picture moved 2 pixels right and down inside a
// frame dark at the top and left, light at the bottom and right.
void TGridWnd::DrawPressedCell(wxDC& dc) const
{
  const wxRect& cell = m_pressedCell;
  // A cell of 100 by 20 at (50, 40) has its inside at (51, 41), 97 by 17. That picture is drawn
  // again at (53, 43) and clipped to the inside, so its last 2 columns and rows are lost.
  const wxRect inside(cell.x + 1, cell.y + 1, cell.width - 3, cell.height - 3);
  // A cell up to 5 pixels wide or high gets the frame alone.
  if (inside.width > 2 && inside.height > 2) {
    const wxBitmap picture = dc.GetAsBitmap(&inside);
    wxDCClipper clip(dc, inside);
    dc.DrawBitmap(picture, inside.x + 2, inside.y + 2);
  }
  // As a 3-D frame: the top and left edges short of the far corners.
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(wxColour(0x80, 0x80, 0x80)));
  dc.DrawRectangle(cell.x, cell.y, cell.width - 1, 1);
  dc.DrawRectangle(cell.x, cell.y, 1, cell.height - 1);
  dc.SetBrush(wxBrush(wxColour(0xc0, 0xc0, 0xc0)));
  dc.DrawRectangle(cell.GetRight(), cell.y, 1, cell.height);
  dc.DrawRectangle(cell.x, cell.GetBottom(), cell.width, 1);
}

// An empty rectangle releases the cell. The old cell is invalidated before the member changes and
// the new one after it, so that Refresh compares each with the matching pressed cell.
void TGridWnd::SetPressedCell(const wxRect& cell)
{
  if (cell == m_pressedCell)
    return;
  if (!m_pressedCell.IsEmpty())
    RefreshRect(m_pressedCell, false);
  m_pressedCell = cell;
  if (!cell.IsEmpty())
    RefreshRect(cell, false);
}

void TGridWnd::SetTrackingLine(const wxRect& line)
{
  // Invalidates the strip under the old line too, since the line is part of the buffer and
  // disappears only when the grid is drawn over it.
  if (!m_trackingLine.IsEmpty())
    RefreshRect(m_trackingLine, false);
  m_trackingLine = line;
  if (!line.IsEmpty())
    RefreshRect(line, false);
}

// Size and scrolling --------------------------------------------------------

void TGridWnd::OnSize()
{
  if (!m_grid) {
    ShowScrollBars(false, false);
    return;
  }
  const wxSize client = wxWindow::GetClientSize();
  // Bit 1 asks for the horizontal bar and bit 2 for the vertical one, so 3 means both.
  const int needs = m_grid->GetScrollBarNeeds(client.x, client.y);
  m_showHorizontal = needs & 1;
  m_showVertical = needs & 2;
  UpdateScrollRanges();
}

// Sets both bars from the grid's state. With 101 rows, header included, the range is 100 and the
// thumb 1, so positions 0 to 99 stand for first rows 1 to 100. A range of 0 removes the bar.
void TGridWnd::UpdateScrollRanges()
{
  // Can be reached before the native window exists, when there is no bar to set.
  if (!m_grid || !GetHandle())
    return;
  // Positions count from the first data row and column.
  if (m_showVertical && m_grid->GetRowCount() > 1)
    SetScrollbar(wxVERTICAL, m_grid->GetFirstRow() - 1, 1, m_grid->GetRowCount() - 1);
  else
    SetScrollbar(wxVERTICAL, 0, 0, 0);
  if (m_showHorizontal && m_grid->GetVisibleCount() > 1)
    SetScrollbar(wxHORIZONTAL, m_grid->GetFirstColumn() - 1, 1, m_grid->GetVisibleCount() - 1);
  else
    SetScrollbar(wxHORIZONTAL, 0, 0, 0);
}

void TGridWnd::OnScroll(wxScrollWinEvent& event)
{
  // Adds back the 1 that UpdateScrollRanges takes off. Only the two thumb events use this value.
  ScrollBy(event.GetOrientation() == wxVERTICAL, event.GetEventType(), event.GetPosition() + 1);
}

void TGridWnd::ScrollBy(bool rows, int code, int thumb)
{
  // The editor sits at fixed pixels and would stay behind while its cell scrolls away, so it is
  // stored and closed first.
  EndEdit(0);
  if (!m_grid || (rows && m_grid->GetRowCount() <= 1))
    return;
  int p = rows ? m_grid->GetFirstRow() : m_grid->GetFirstColumn();
  // At least 1, so that paging still moves when not a single full row or column fits.
  const int page = std::max(rows ? m_grid->GetVisibleRowCount() : m_grid->GetVisibleColumnCount(), 1);
  if (code == wxEVT_SCROLLWIN_LINEUP)
    p -= 1;
  else if (code == wxEVT_SCROLLWIN_LINEDOWN)
    p += 1;
  else if (code == wxEVT_SCROLLWIN_PAGEUP)
    p -= page;
  else if (code == wxEVT_SCROLLWIN_PAGEDOWN)
    p += page;
  else if (code == wxEVT_SCROLLWIN_THUMBTRACK || code == wxEVT_SCROLLWIN_THUMBRELEASE)
    p = thumb;
  else if (code == wxEVT_SCROLLWIN_TOP)
    p = 1;
  else if (code == wxEVT_SCROLLWIN_BOTTOM)
    p = INT_MAX;
  const int last = rows ? m_grid->GetRowCount() - 1 : m_grid->GetVisibleCount() - 1;
  // With 50 data rows and a page of 10, paging down from 45 gives 55, cut to 50; INT_MAX is cut
  // the same way. The outer limit keeps 1 even when there is no data column and last is 0.
  p = std::max(1, std::min(p, last));
  SetScrollPosition(rows, p);
  m_grid->ScrollTo(rows, p);
}

// Hides the wxWindow method of the same name and returns a CSize; code here that needs a wxSize
// names wxWindow::GetClientSize explicitly.
CSize TGridWnd::GetClientSize() const
{
  const wxSize size = wxWindow::GetClientSize();
  return {size.x, size.y};
}

// Null means the whole window, an empty rectangle nothing at all. The right and bottom edges are
// exclusive, so the size is a plain difference.
void TGridWnd::InvalidateRect(const CRect* rect)
{
  if (!rect) {
    Refresh(false);
    return;
  }
  if (!rect->IsRectEmpty())
    RefreshRect(wxRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top), false);
}

// Moves the pixels of an area already drawn, so that a scroll redraws just the strip it uncovers.
// Waiting parts are drawn before the move, so the grid must still draw at its old position when
// this is called.
void TGridWnd::ScrollPixels(int dx, int dy, const CRect& area)
{
  wxRect rect(area.left, area.top, area.right - area.left, area.bottom - area.top);
  rect.Intersect(wxRect(wxWindow::GetClientSize()));
  // Moving pixels pays only if they are right and some of them remain in view. A pushed-in cell
  // would be carried along with its frame, so that case is redrawn as well.
  if (!m_buffer || !m_bufferValid || !m_pressedCell.IsEmpty() || rect.IsEmpty() ||
      std::abs(dx) >= rect.width || std::abs(dy) >= rect.height) {
    Refresh(false);
    return;
  }
  // What is waiting to be drawn is drawn where it stands now; then the
  // buffer's pixels move and only the strip they uncover is drawn later.
  if (!m_dirty.IsEmpty()) {
    wxRect box = m_dirty.GetBox();
    box.Intersect(wxRect(wxWindow::GetClientSize()));
    if (!box.IsEmpty())
      PaintInto(*m_buffer, box);
    m_dirty.Clear();
  }
  {
    // Source and target overlap, so the pixels are copied out first. The clipping keeps what lies
    // outside the area, such as fixed headers, in place.
    const wxBitmap moved = m_buffer->GetSubBitmap(rect);
    wxMemoryDC dc(*m_buffer);
    dc.SetClippingRegion(rect);
    dc.DrawBitmap(moved, rect.x + dx, rect.y + dy);
  }
  // For an area with y 20 and height 100, dy = -20 moves the picture up and leaves the strip from
  // 119 + 1 - 20 = 100 to 119 to be drawn.
  if (dy < 0)
    m_dirty.Union(wxRect(rect.x, rect.GetBottom() + 1 + dy, rect.width, -dy));
  else if (dy > 0)
    m_dirty.Union(wxRect(rect.x, rect.y, rect.width, dy));
  if (dx < 0)
    m_dirty.Union(wxRect(rect.GetRight() + 1 + dx, rect.y, -dx, rect.height));
  else if (dx > 0)
    m_dirty.Union(wxRect(rect.x, rect.y, dx, rect.height));
  // The base class method on purpose: the override would add the whole area to m_dirty and have
  // all of it drawn again. The screen still needs the whole area copied.
  wxWindow::Refresh(false, &rect);
}

void TGridWnd::OnGridResized()
{
  OnSize();
}

void TGridWnd::ResizeParent()
{
  if (wxWindow* parent = GetParent()) {
    parent->Layout();
    parent->Refresh(false);
  }
}

// The two flags hold until the next OnSize, which works them out anew from the grid's needs.
void TGridWnd::ShowScrollBars(bool horizontal, bool vertical)
{
  m_showHorizontal = horizontal;
  m_showVertical = vertical;
  UpdateScrollRanges();
}

void TGridWnd::SetScrollPosition(bool rows, int position)
{
  SetScrollPos(rows ? wxVERTICAL : wxHORIZONTAL, position - 1);
}

void TGridWnd::NotifyParent(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
  if (wxWindow* parent = GetParent())
    SendMessage(parent, message, wParam, lParam);
}

bool TGridWnd::HasFocus() const
{
  // True for this window alone: while an in-cell editor has the focus the answer is false,
  // although the editor is a child.
  const wxWindow* focus = wxWindow::FindFocus();
  return focus == this;
}

// Mouse ---------------------------------------------------------------------

void TGridWnd::SetCursorFor(int flags)
{
  // The cursor is left alone during an edit.
  if (m_editor)
    return;
  // The class library's split bars are the standard resize cursors here.
  if (flags & GHT_COLUMNEDGE)
    SetCursor(LoadStandardCursor(IDC_SIZEWE));
  else if (flags & GHT_ROWEDGE)
    SetCursor(LoadStandardCursor(IDC_SIZENS));
  else if (flags & GHT_HANDLE)
    SetCursor(GridCursor(IDC_GRID_HANDLE));
  else if (flags & GHT_OUTSIDE)
    SetCursor(LoadStandardCursor(IDC_ARROW));
  else
    SetCursor(GridCursor(IDC_GRID_CELL));
}

void TGridWnd::OnMouseMove(wxMouseEvent& event)
{
  if (!m_grid)
    return;
  // A running action gets the moves to itself; the hit flags and the cursor stay as they were
  // until it ends.
  if (m_action) {
    m_action->OnMouseMove(0, event.GetPosition());
    return;
  }
  m_hitFlags = m_grid->HitTest({event.GetX(), event.GetY()}, m_hitCell);
  SetCursorFor(m_hitFlags);
}

void TGridWnd::OnLeftDown(wxMouseEvent& event)
{
  if (!m_grid)
    return;
  // Before the hit test, because storing the text may change the grid that is about to be tested.
  if (m_editor)
    EndEdit(0);
  if (m_action)
    return;
  m_hitFlags = m_grid->HitTest({event.GetX(), event.GetY()}, m_hitCell);
  // The edges are tested first, so a press there resizes and does not select.
  if (m_hitFlags & (GHT_ROWEDGE | GHT_COLUMNEDGE))
    m_action = std::make_unique<TResizeGridAction>(this, m_grid, m_hitCell, m_hitFlags & 3);
  else if (m_hitFlags & GHT_HANDLE)
    m_action = std::make_unique<TExtSelectGridAction>(this, m_grid);
  else
    m_action = std::make_unique<TSelectGridAction>(this, m_grid);
  m_action->OnButtonDown(0, event.GetPosition());
}

void TGridWnd::OnLeftUp(wxMouseEvent& event)
{
  if (!m_action)
    return;
  // Taken out of the member first: events raised inside OnButtonUp, such as a lost capture, then
  // cannot destroy the action while it runs, and a new press finds the place free.
  std::unique_ptr<TGridAction> action = std::move(m_action);
  action->OnButtonUp(0, event.GetPosition());
}

void TGridWnd::OnLeftDouble(wxMouseEvent& event)
{
  if (!m_grid)
    return;
  SGridCell cell;
  const int flags = m_grid->HitTest({event.GetX(), event.GetY()}, cell);
  if (flags & (GHT_ROWEDGE | GHT_COLUMNEDGE)) {
    // A double click on an edge needs no tracking, so this action lives just for the call and
    // never becomes m_action.
    TResizeGridAction action(this, m_grid, cell, flags & 3);
    action.OnDoubleClick(0, event.GetPosition());
  } else if (!(flags & GHT_OUTSIDE) && cell.row != 0 && cell.column != 0) {
    BeginEdit(1);
  }
}

// Editing -------------------------------------------------------------------

void TGridWnd::BeginEdit(int openedByKey)
{
  if (!m_grid || m_editor)
    return;
  const SGridCell anchor = m_grid->GetAnchor();
  TColumn* column = m_grid->GetVisibleItem(anchor.column);
  if (!column || anchor.row < 1 || anchor.row >= m_grid->GetRowCount())
    return;
  // Such a column makes its own editor, and this is decided before the read-only and editable
  // tests, which therefore do not apply to it. If the result is no wxWindow the cast gives null
  // and no edit starts.
  if (column->GetFlags() & GCF_OWNEDITOR) {
    m_editor = dynamic_cast<wxWindow*>(column->CreateEditor(openedByKey));
    return;
  }
  if ((m_grid->GetStyle() & GS_READONLY) || !(column->GetFlags() & GCF_EDITABLE))
    return;
  switch (column->GetKind()) {
  case GCK_TEXT:
  case GCK_NUMBER:
  case GCK_INTEGER: {
    auto* editor = new CEditCell(openedByKey);
    if (editor->CreateInCell(this))
      m_editor = editor;
    else
      delete editor;
    break;
  }
  case GCK_EXPRESSION: {
    auto* editor = new CNumEditCell(openedByKey);
    if (editor->CreateInCell(this))
      m_editor = editor;
    else
      delete editor;
    break;
  }
  case GCK_LIST: {
    if (!column->GetItemList() || column->GetItemList()->empty())
      break;
    auto* editor = new CEditListCell;
    if (editor->CreateInCell(this))
      m_editor = editor;
    else
      delete editor;
    break;
  }
  default:
    break;
  }
}

// Closes the editor if there is one, then brings the cell and its dependents up to date, which
// happens without an editor too. A key other than 0 moves on from the cell if m_navigateAfterEdit
// is set.
void TGridWnd::EndEdit(int key)
{
  if (!m_grid)
    return;
  if (m_editor) {
    wxWindow* editor = m_editor;
    // Cleared before anything else, because storing and hiding can raise focus events that lead
    // back here; the nested call then finds no editor to close.
    m_editor = nullptr;
    // A text editor stores what it holds unless it already did or Escape was pressed. A list
    // editor is no CEditCell, so closing it without a choice leaves the cell unchanged.
    if (auto* cell = dynamic_cast<CEditCell*>(editor))
      cell->Store();
    editor->Hide();
    editor->Destroy();
    SetFocus();
  }
  if (m_grid->GetRowCount() >= 2) {
    const SGridCell anchor = m_grid->GetAnchor();
    if (TColumn* column = m_grid->GetVisibleItem(anchor.column))
      column->UpdateDependents(anchor.row);
    const CRect cell = m_grid->GetCellRect(anchor.row, anchor.column);
    InvalidateRect(&cell);
  }
  if (m_navigateAfterEdit && key)
    OnKey(key, 0);
}

// Keys ----------------------------------------------------------------------

void TGridWnd::OnKey(int key, int modifiers)
{
  if (!m_grid)
    return;
  m_modifiers = modifiers;
  const bool ctrl = modifiers & 8;
  const bool shift = modifiers & 4;
  switch (key) {
  case VK_END:
  case VK_HOME:
  case VK_LEFT:
  case VK_UP:
  case VK_RIGHT:
  case VK_DOWN:
    m_grid->MoveFocus(nullptr, key, modifiers);
    break;
  case VK_INSERT:
    if (ctrl)
      Copy(0, 0);
    else if (shift)
      Paste();
    break;
  case 'C':
    if (ctrl)
      Copy(0, 0);
    break;
  case 'V':
    if (ctrl)
      Paste();
    break;
  case VK_F2:
    BeginEdit(1);
    break;
  default:
    break;
  }
}

void TGridWnd::OnKeyDown(wxKeyEvent& event)
{
  SetFocus();
  const int key = VirtualKey(event.GetKeyCode());
  const int modifiers = (event.ShiftDown() ? 4 : 0) | (event.ControlDown() ? 8 : 0);
  if (key) {
    OnKey(key, modifiers);
    // Arrows, Home, End and Insert have codes below 'A' and stop here. A letter without Ctrl goes
    // on, so that its character event follows and OnChar can start an edit.
    if (key < 'A' || (modifiers & 8))
      return;
  }
  event.Skip();
}

void TGridWnd::OnChar(wxKeyEvent& event)
{
  const int c = event.GetUnicodeKey();
  // Only printable ASCII from space to '~' starts an edit; anything else, or a key typed while an
  // editor is open, is passed on.
  if (c < 32 || c > 126 || event.ControlDown() || m_editor) {
    event.Skip();
    return;
  }
  BeginEdit(0);
  // The typed character replaces the old text: typing 7 on a cell holding 125 leaves "7".
  // ChangeValue clears silently and WriteText raises the text event, so the parent hears of one
  // change. A list, or no editor at all, gets nothing.
  if (auto* text = dynamic_cast<wxTextCtrl*>(m_editor)) {
    text->ChangeValue("");
    text->WriteText(wxString(wxUniChar(c)));
  }
}

// Context menu and commands -------------------------------------------------

void TGridWnd::InitPopupMenu(wxMenu& menu) const
{
  const int style = m_grid ? m_grid->GetStyle() : 0;
  const bool rows = m_grid && m_grid->GetRowCount() >= 2;
  // The item is looked up first because enabling one that a menu lacks is an error in wxWidgets.
  if (menu.FindItem(ID_GRID_INSERT_ROW))
    menu.Enable(ID_GRID_INSERT_ROW, style & GS_EDITROWS);
  if (menu.FindItem(ID_GRID_DELETE_ROW))
    menu.Enable(ID_GRID_DELETE_ROW, (style & GS_EDITROWS) && rows);
}

void TGridWnd::OnContextMenu(wxContextMenuEvent& event)
{
  if (!m_grid)
    return;
  std::unique_ptr<wxMenu> menu = LoadPopupMenu(IDR_GRID_MENU);
  if (!menu)
    return;
  InitPopupMenu(*menu);
  wxPoint at = event.GetPosition();
  // A menu opened from the keyboard has no mouse position, so it appears at the window's top left
  // corner.
  if (at == wxDefaultPosition)
    at = ClientToScreen(wxPoint(0, 0));
  // Points to the menu owned by this function, so the host must be finished with it when it
  // returns.
  PopupMenuRequest request{menu.get(), at.x, at.y, this};
  wxWindow* main = AfxGetMainWnd();
  // A host that shows no menu for its windows leaves it to the grid.
  if (!main || !SendMessage(main, UM_POPUPMENU, 0, reinterpret_cast<LPARAM>(&request)))
    ShowPopupMenu(request);
}

void TGridWnd::OnCommand(int id)
{
  if (!m_grid)
    return;
  const SGridCell anchor = m_grid->GetAnchor();
  switch (id) {
  case ID_GRID_COPY:
  case ID_EDIT_COPY_STANDARD:
    Copy(0, 0);
    break;
  case ID_GRID_COPY_HEADERS:
    Copy(0, 1);
    break;
  case ID_GRID_PASTE:
    Paste();
    break;
  case ID_GRID_SELECT_ALL:
    // The selection runs from cell (1, 1) to the last one, so there must be at least one data row
    // and one data column.
    if (m_grid->GetRowCount() > 1 && m_grid->GetVisibleCount() > 1)
      m_grid->SetSelection(nullptr, {m_grid->GetRowCount() - 1, m_grid->GetVisibleCount() - 1}, {1, 1});
    break;
  case ID_GRID_INSERT_ROW:
    if (m_grid->GetStyle() & GS_EDITROWS)
      m_grid->InsertRows(anchor.row, 1);
    break;
  case ID_GRID_DELETE_ROW:
    if ((m_grid->GetStyle() & GS_EDITROWS) && m_grid->GetRowCount() >= 2)
      m_grid->DeleteRow(anchor.row);
    break;
  case ID_GRID_FIT_COLUMN:
    if (TColumn* column = m_grid->GetVisibleItem(anchor.column); column && column->AutoFitWidth(nullptr))
      Refresh(false);
    break;
  case ID_GRID_FIT_ROW:
    if (m_grid->AutoFitRow(nullptr, anchor.row))
      Refresh(false);
    break;
  case ID_GRID_FORMAT: {
    CDialogFormatGrid dialog(m_grid, this);
    dialog.DoModal();
    break;
  }
  case ID_GRID_DIMENSIONS: {
    CDialogDimGrid dialog(m_grid, this);
    dialog.DoModal();
    break;
  }
  case ID_GRID_VISIBLE_COLUMNS: {
    CDialogShowColumn dialog(m_grid, this);
    // Showing or hiding columns changes the total width, so the scroll bars are worked out again.
    if (dialog.DoModal() == IDOK)
      OnSize();
    break;
  }
  default:
    break;
  }
}

// Clipboard -----------------------------------------------------------------

int TGridWnd::Copy(int whole, int withHeaders)
{
  if (!m_grid)
    return 0;
  int r0 = 1, c0 = 1, r1 = m_grid->GetRowCount() - 1, c1 = m_grid->GetVisibleCount() - 1;
  if (!whole)
    m_grid->GetSelection(r0, c0, r1, c1);
  const std::string text = MakeCopiedText(
      r0, c0, r1, c1, withHeaders ? m_grid->GetHeaderLines() : 0,
      [this](int line, int c) {
        const TColumn* column = m_grid->GetVisibleItem(c);
        return column ? GetTextLine(column->GetTitle(), line) : std::string();
      },
      [this](int r, int c) {
        const TColumn* column = m_grid->GetVisibleItem(c);
        return column ? column->CellText(r) : std::string();
      });
  bool copied;
  // With an RTF manager the clipboard gets the table as rich text and the plain text beside it,
  // for programs that take only one of them.
  if (TRtfManager* document = m_grid->GetRtfManager()) {
    document->RemoveText(nullptr);
    // RTF counts font sizes in half points, so 8 points become 16.
    const int size = GetClipboardFontSize() * 2;
    if (whole)
      m_grid->WriteRtfWhole(size, INT_MAX, nullptr);
    else
      m_grid->WriteRtfTable(size, withHeaders);
    std::string rtf;
    document->WriteDocument(rtf);
    copied = SetClipboardRichText(rtf, text);
  } else {
    copied = SetClipboardText(text);
  }
  if (!copied) {
    ShowMessage("Non è possibile copiare sulla Clipboard");
    return 0;
  }
  return 1;
}

// Pastes from the selection's top left cell; its other corner is not used. Needs a grid, which
// Paste checks beforehand.
void TGridWnd::PasteText(const std::string& text)
{
  int r0 = 1, c0 = 1, r1 = 1, c1 = 1;
  m_grid->GetSelection(r0, c0, r1, c1);
  ForEachPastedField(text, r0, c0, m_grid->GetRowCount(), m_grid->GetVisibleCount(),
                     [this](int row, int c, const std::string& field) {
                       TColumn* column = m_grid->GetVisibleItem(c);
                       // A field meant for a column that cannot be edited is dropped, not moved on
                       // to the next column, so the rest still land where they belong.
                       if (column && (column->GetFlags() & GCF_EDITABLE))
                         m_grid->SetCellText(field, row, column->GetPosition());
                     });
  Refresh(false);
}

// Returns 0 without a grid or clipboard text. A result of 1 does not tell whether any cell took a
// field.
int TGridWnd::Paste()
{
  std::string text;
  if (!m_grid || !GetClipboardText(text))
    return 0;
  PasteText(text);
  return 1;
}
