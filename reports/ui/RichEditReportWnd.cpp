/*
 * Shows the report text on screen, scaled to the window's width, and turns mouse and keys into
 * selections and commands. Text and selection belong to the CRichEditReportCtrl; this window holds
 * the layout, the zoom and the anchor of a selection. Layout is lazy: changes of text or width
 * only set m_dirty, and drawing or hit testing calls LayoutText before using the lines. Positions
 * in the layout are pixels of the unscrolled page, so mouse points are converted first. The
 * control keeps a link to its window, which must be detached before the window goes.
 */
#include "reports/ui/RichEditReportWnd.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/settings.h>

#include "platform/core/MessageSink.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApp.h"

CRichEditReportWnd::CRichEditReportWnd(CRichEditReportCtrl& control, wxWindow* parent, int id,
                                       const CRect& rect)
    : m_control(control), m_layout(control.GetDocument())
{
  // Hidden before Create, the window comes into being invisible, and whoever places it calls Show.
  Hide();
  Create(parent, id, wxPoint(rect.left, rect.top), wxSize(rect.right - rect.left, rect.bottom - rect.top),
         wxVSCROLL | wxHSCROLL | wxWANTS_CHARS);
  // wxAutoBufferedPaintDC in OnPaint requires this style; the whole background is then painted in
  // DrawContent.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetScrollRate(10, 10);
  Bind(wxEVT_PAINT, &CRichEditReportWnd::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &CRichEditReportWnd::OnLeftDown, this);
  Bind(wxEVT_MOTION, &CRichEditReportWnd::OnMotion, this);
  Bind(wxEVT_RIGHT_UP, &CRichEditReportWnd::OnRightUp, this);
  Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& up) {
    if (HasCapture())
      ReleaseMouse();
    up.Skip();
  });
  // wxWidgets demands a handler for a lost capture in a window that captures the mouse. Nothing is
  // left to do in it, as OnMotion checks HasCapture and stops extending the selection.
  Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
  // A new width may ask for a new zoom: the page is laid out again.
  Bind(wxEVT_SIZE, [this](wxSizeEvent& size) {
    // Most of the cost is avoided here: while the window is wider than the page the zoom stays
    // 1.0, and resizing causes no new layout.
    if (ZoomForWidth(ViewWidth()) != m_zoom) {
      m_dirty = true;
      Refresh(false);
    }
    size.Skip();
  });
  Bind(wxEVT_KEY_DOWN, &CRichEditReportWnd::OnKey, this);
  // The rich edit shows no menu of its own.
  Bind(wxEVT_CONTEXT_MENU, [](wxContextMenuEvent&) {});
  for (int command : {ID_REPORT_COPY, ID_REPORT_SELECT_ALL, ID_REPORT_EXPORT})
    Bind(
        wxEVT_MENU, [this, command](wxCommandEvent&) { DoCommand(command); }, command);
}

// Covers the case where the parent destroys the window. After DestroyReportWindow this is a second
// DetachWindow for the same window.
CRichEditReportWnd::~CRichEditReportWnd()
{
  m_control.DetachWindow(this);
}

void CRichEditReportWnd::DestroyReportWindow()
{
  m_control.DetachWindow(this);
  Destroy();
}

int CRichEditReportWnd::Px(long long twips) const
{
  return static_cast<int>(static_cast<double>(twips) * m_zoom / kTwipsPerPixel);
}

// The client width already excludes a bar that is shown, so its width is taken off only when it is
// not. With a bar of 17 pixels, a client width of 800 without it and of 783 with it both give 783.
int CRichEditReportWnd::ViewWidth() const
{
  // Room is kept for the vertical scroll bar, shown or not, so that its
  // coming never asks for another zoom.
  return GetClientSize().x -
         (HasScrollbar(wxVERTICAL) ? 0 : wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this));
}

double CRichEditReportWnd::ZoomForWidth(int width) const
{
  // The printed line and two thirds of a side margin right of it.
  const double page = double(m_control.GetLineWidth() + 2 * kRichSideMarginTwips / 3) / kTwipsPerPixel;
  // A width of zero or less occurs before the window has its size; it gets full scale.
  if (width <= 0 || width >= page)
    return 1.0;
  // Below a third of the page the text could not be read at all: the
  // window scrolls sideways instead.
  return std::max(width / page, 1.0 / 3);
}

int CRichEditReportWnd::GetLayoutWidth() const
{
  return Px(m_control.GetLineWidth());
}

// Only marks the layout as stale, so a series of insertions costs one layout at the next paint
// instead of one each.
void CRichEditReportWnd::OnDocumentChanged()
{
  // A new report opens at its start, wherever the old one was scrolled to.
  if (m_control.GetTextLength() == 0)
    Scroll(0, 0);
  m_dirty = true;
  Refresh(false);
}

bool CRichEditReportWnd::CopyToClipboard(const std::string& rtf, const std::string& text)
{
  return Platform::SetClipboardRichText(rtf, text);
}

// The order matters: the zoom comes first because the scale and Px depend on it, and the scale and
// line width must be set before Layout measures the text. The DC is only there for measuring.
void CRichEditReportWnd::LayoutText()
{
  m_zoom = ZoomForWidth(ViewWidth());
  m_layout.SetScale(m_zoom / kTwipsPerPixel, m_zoom);
  m_layout.SetLineWidth(m_control.GetLineWidth());
  wxClientDC dc(this);
  m_layout.Layout(dc);
  // Cleared before SetVirtualSize, which may bring up a scroll bar and so a size event; a request
  // for a new layout made there would otherwise be wiped out.
  m_dirty = false;
  SetVirtualSize(GetLayoutWidth() + 2 * Px(kRichSideMarginTwips) / 3, m_layout.GetHeight() + 10);
}

// Takes a point in unscrolled pixels and returns the nearest text position. The first line whose
// lower edge lies below the point is chosen, so a point above the text falls in the first line and
// one below it gives the end of the text.
int CRichEditReportWnd::HitTest(wxPoint point)
{
  if (m_dirty)
    LayoutText();
  const auto& lines = m_layout.Lines();
  if (lines.empty())
    return 0;
  auto line = std::find_if(lines.begin(), lines.end(),
                           [&](const CRichTextLayout::SLine& l) { return point.y < l.y + l.height; });
  if (line == lines.end())
    return m_control.GetTextLength();
  // The middle of a glyph decides the side: for one at x 100 and 10 wide, 104 gives its own
  // position and 105 moves on to the next. Right of the last glyph the position is held at the
  // line's `last`.
  for (const CRichTextLayout::SGlyph& g : line->glyphs)
    if (point.x < g.x + g.width / 2)
      return g.pos;
  return line->glyphs.empty() ? line->first : std::min(line->glyphs.back().pos + 1, line->last);
}

// The reverse of HitTest: the glyph's left edge and the top of its line. A position that no glyph
// carries gives the left edge at the bottom of the text.
wxPoint CRichEditReportWnd::PositionPoint(int pos)
{
  if (m_dirty)
    LayoutText();
  for (const CRichTextLayout::SLine& line : m_layout.Lines())
    for (const CRichTextLayout::SGlyph& g : line.glyphs)
      if (g.pos == pos)
        return {g.x, line.y};
  return {0, m_layout.GetHeight()};
}

void CRichEditReportWnd::OnPaint(wxPaintEvent&)
{
  wxAutoBufferedPaintDC dc(this);
  DoPrepareDC(dc);
  int vx, vy, ux, uy;
  GetViewStart(&vx, &vy);
  GetScrollPixelsPerUnit(&ux, &uy);
  // The view start counts scroll units, not pixels: with units of 10, a start of 12 and a client
  // height of 500, the band drawn is 120 to 620.
  DrawContent(dc, vy * uy, vy * uy + GetClientSize().y);
}

// `top` and `bottom` limit the drawing to a band of the unscrolled page. The selection is read
// from the control at each drawing, so a change of it needs a repaint but no layout.
void CRichEditReportWnd::DrawContent(wxDC& dc, int top, int bottom)
{
  if (m_dirty)
    LayoutText();
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  int selStart, selEnd;
  m_control.GetSel(selStart, selEnd);
  m_layout.Draw(dc, 0, 0, top, bottom, selStart, selEnd);
}

void CRichEditReportWnd::OnLeftDown(wxMouseEvent& event)
{
  SetFocus();
  const int pos = HitTest(CalcUnscrolledPosition(event.GetPosition()));
  // With Shift the anchor stays: a click at 10 and a Shift-click at 25 select from 10 to 25. A
  // later Shift-click at 5 passes 10 and 5, so the second end can be the smaller one.
  if (event.ShiftDown()) {
    m_control.SetSel(m_anchor, pos);
  } else {
    m_anchor = pos;
    m_control.SetSel(pos, pos);
  }
  // With the capture, a drag that leaves the window still reaches OnMotion; the left button's
  // release ends it.
  CaptureMouse();
}

void CRichEditReportWnd::OnMotion(wxMouseEvent& event)
{
  if (event.LeftIsDown() && HasCapture())
    m_control.SetSel(m_anchor, HitTest(CalcUnscrolledPosition(event.GetPosition())));
}

void CRichEditReportWnd::OnRightUp(wxMouseEvent& event)
{
  std::unique_ptr<wxMenu> menu = Platform::LoadPopupMenu(IDR_REPORT_CONTEXT_MENU, 0);
  if (menu) {
    // An empty report has nothing to copy or export.
    const bool empty = m_control.GetTextLength() == 0;
    for (int id : {ID_REPORT_COPY, ID_REPORT_EXPORT})
      if (menu->FindItem(id))
        menu->Enable(id, !empty);
    const wxPoint screen = ClientToScreen(event.GetPosition());
    Platform::PopupMenuRequest request{menu.get(), screen.x, screen.y, this};
    // Sent, not posted: the menu and the request live only in this function, and a posted message
    // would find both gone.
    Platform::SendMessage(AfxGetMainWnd(), Platform::UM_POPUPMENU, 0,
                          reinterpret_cast<Platform::LPARAM>(&request));
  }
  event.Skip();
}

void CRichEditReportWnd::OnKey(wxKeyEvent& event)
{
  // The modifiers must be exactly Ctrl, so Ctrl+Shift+C is not a copy. Other keys are skipped,
  // which leaves scrolling and further handlers working.
  if (event.GetModifiers() == wxMOD_CONTROL && event.GetKeyCode() == 'A')
    DoCommand(ID_REPORT_SELECT_ALL);
  else if (event.GetModifiers() == wxMOD_CONTROL && event.GetKeyCode() == 'C')
    DoCommand(ID_REPORT_COPY);
  else
    event.Skip();
}

void CRichEditReportWnd::DoCommand(int id)
{
  switch (id) {
  case ID_REPORT_COPY:
    m_control.Copy();
    break;
  case ID_REPORT_SELECT_ALL:
    m_control.SetSel(0, -1);
    break;
  case ID_REPORT_EXPORT:
    // A command set by the owner, as the report view does, replaces the built-in export of the
    // control's text.
    if (m_control.GetExportCommand())
      m_control.GetExportCommand()();
    else
      Export();
    break;
  default:
    break;
  }
}

void CRichEditReportWnd::Export()
{
  if (m_control.GetTextLength() == 0)
    return;
  // Files get ".rtf" when named without an extension.
  Platform::CFileDialog dialog(false, "rtf", {}, Platform::OFN_HIDEREADONLY | Platform::OFN_OVERWRITEPROMPT,
                               "Rich Text Format Files (*.rtf)|*.rtf|All Files (*.*)|*.*||", this);
  if (dialog.DoModal() == Platform::IDOK)
    m_control.Export(dialog.GetPathName());
}

// Has to run before a control is created, since the control gets its window from this factory.
void RegisterRichEditReportWindow()
{
  using namespace Platform;
  RegisterMenuTemplate({IDR_REPORT_CONTEXT_MENU,
                        {Popup("", {Command("&Copia", ID_REPORT_COPY), Separator(),
                                    Command("Seleziona tutto", ID_REPORT_SELECT_ALL), Separator(),
                                    Command("&Esporta...", ID_REPORT_EXPORT)})}});
  CRichEditReportCtrl::SetWindowFactory(
      [](CRichEditReportCtrl& control, const CRect& rect, void* parent, int id) -> IRichEditReportWindow* {
        if (!parent)
          return nullptr;
        // The parent window owns the new one and destroys it with itself; the returned pointer
        // gives no ownership.
        return new CRichEditReportWnd(control, static_cast<wxWindow*>(parent), id, rect);
      });
}
