/*
 * Shows a CAD document and turns mouse, keyboard and scroll events into calls on the current
 * action. InitialUpdate must run once before use: it links the document, binds the events and
 * starts a selection action; until then nothing is drawn. Actions form a chain whose top is
 * m_current, so a handler may find it changed after calling it. The visible rectangle changes
 * through ApplyWorldRect or SetViewRect, turns go through the model matrix, and DrawContent then
 * draws the grid, the entities and, on a screen paint, the passing figures above them.
 */
#include "cad/ui/NuboView.h"

#include "cad/drawing/DrawingDxf.h"
#include "cad/ui/CadCursors.h"
#include "cad/ui/CadPrintout.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/glcanvas.h>
#include <wx/menu.h>
#include <wx/print.h>
#include <wx/settings.h>

#include "cad/ObjectSnap.h"
#include "cad/SelectAction.h"
#include "cad/ViewActions.h"
#include "cad/ViewCommands.h"
#include "foundation/Part.h"
#include "graphics/DoubleDC.h"
#include "graphics/TrfMatrix.h"
#include "graphics/ViewState.h"
#include "graphics/VolumeDC.h"
#include "platform/core/Files.h"
#include "platform/core/MessageSink.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WxDC.h"

CNuboView::CNuboView() = default;

// The actions end while the view is still linked to its document; the document is told that it has
// no view after that.
CNuboView::~CNuboView()
{
  EndAllActions();
  if (m_document)
    m_document->SetViews(nullptr);
}

void CNuboView::EndAllActions()
{
  // Each action gives the view back to the one below it when it goes.
  while (TAction* action = m_current) {
    // An action that leaves m_current pointing at itself would be deleted again on the next round,
    // so the pointer is then cleared, which also ends the loop.
    delete action;
    if (m_current == action)
      m_current = nullptr;
  }
}

bool CNuboView::CreateView(wxWindow* parent, TCadDocument* document, ICommandLine* commandLine)
{
  m_document = document;
  m_commandLine = commandLine;
  if (!Create(parent, wxID_ANY, wxDefaultPosition, parent->GetClientSize()))
    return false;
  return InitialUpdate(document, commandLine);
}

bool CNuboView::InitialUpdate(TCadDocument* document, ICommandLine* commandLine)
{
  // A second call, or one before the canvas exists, changes nothing and gives false. The result
  // otherwise tells whether the selection action started; the view counts as initialised either
  // way.
  if (m_initialised || !GetCanvas())
    return false;
  m_document = document;
  m_commandLine = commandLine;
  document->SetViews(this);
  ApplyObjectSnap();
  m_scrollRect = GetWorldWindow();
  Bind();
  const bool started = StartAction(this, new TSelectAction) == 1;
  UpdateCursor();
  m_initialised = true;
  Refresh(false);
  return started;
}

void CNuboView::Bind()
{
  wxWindow* canvas = GetCanvas();
  // Bound after the window's own paint, so it runs first and keeps the
  // window's figures out of prints and copies.
  canvas->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
    // DrawContent reads this flag to decide on the screen figures, so it is up just for the length
    // of this paint. The event is not skipped, which keeps the earlier paint handler from running
    // as well.
    m_screenPaint = true;
    OnPaint();
    m_screenPaint = false;
  });
  const std::pair<wxEventTypeTag<wxScrollWinEvent>, int> scrolls[] = {
      {wxEVT_SCROLLWIN_LINEUP, scrollLineUp},    {wxEVT_SCROLLWIN_LINEDOWN, scrollLineDown},
      {wxEVT_SCROLLWIN_PAGEUP, scrollPageUp},    {wxEVT_SCROLLWIN_PAGEDOWN, scrollPageDown},
      {wxEVT_SCROLLWIN_THUMBTRACK, scrollThumb}, {wxEVT_SCROLLWIN_THUMBRELEASE, scrollThumb},
      {wxEVT_SCROLLWIN_TOP, scrollTop},          {wxEVT_SCROLLWIN_BOTTOM, scrollBottom}};
  // The capture copies the code under its own name because a C++17 lambda cannot capture a
  // structured binding directly. Axis 1 is vertical and 0 horizontal, the indices used in the
  // scroll layout.
  for (const auto& [type, code] : scrolls)
    wxEvtHandler::Bind(type, [this, code = code](wxScrollWinEvent& e) {
      OnScroll(e.GetOrientation() == wxVERTICAL ? 1 : 0, code, e.GetPosition());
    });
  m_flashTimer.SetOwner(this, flashTimerId);
  wxEvtHandler::Bind(
      wxEVT_TIMER, [this](wxTimerEvent&) { FlashTick(); }, flashTimerId);
  // The press is not skipped, so the default handling that would give the canvas the focus does
  // not happen; without SetFocus, typed keys could go to another window.
  canvas->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
    GetCanvas()->SetFocus();
    MouseDown(Flags(e), e.GetX(), e.GetY(), e.AltDown());
  });
  canvas->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) { MouseUp(Flags(e), e.GetX(), e.GetY()); });
  canvas->Bind(wxEVT_MOTION, [this](wxMouseEvent& e) { MouseMove(Flags(e), e.GetX(), e.GetY()); });
  canvas->Bind(wxEVT_LEFT_DCLICK,
               [this](wxMouseEvent& e) { MouseDoubleClick(Flags(e), e.GetX(), e.GetY()); });
  canvas->Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent& e) {
    if (!(e.AltDown() && ArcballPress(e.GetX(), e.GetY())))
      e.Skip();
  });
  canvas->Bind(wxEVT_RIGHT_UP, [this](wxMouseEvent& e) {
    if (m_rotating)
      ArcballRelease();
    else
      RightUp(Flags(e), e.GetX(), e.GetY());
  });
  canvas->Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& e) {
    // A notch zooms by 1.2 about the cursor's point.
    const wxPoint at = e.GetPosition();
    // The sign of the rotation alone counts: one wheel event is one step, however far the wheel
    // turned.
    ZoomStep(e.GetWheelRotation() > 0, 0.2, &at);
  });
  // The press and the window shown at that moment are kept, and MouseMove works each new window
  // out from them. Capturing the mouse keeps the drag going outside the canvas.
  canvas->Bind(wxEVT_MIDDLE_DOWN, [this](wxMouseEvent& e) {
    m_panning = true;
    m_panPress = e.GetPosition();
    m_panBase = GetWorldWindow();
    GetCanvas()->CaptureMouse();
  });
  canvas->Bind(wxEVT_MIDDLE_UP, [this](wxMouseEvent&) {
    m_panning = false;
    if (GetCanvas()->HasCapture())
      GetCanvas()->ReleaseMouse();
  });
  // wxWidgets expects a window that captures the mouse to handle its loss. Both drags end here
  // without ReleaseMouse, since the capture is already gone.
  canvas->Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
    m_panning = false;
    m_rotating = false;
  });
  // An unused key must be skipped, or wxWidgets sends no character event for it and the handler
  // below misses it.
  canvas->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
    if (!FunctionKey(e.GetKeyCode()))
      e.Skip();
  });
  // The order of the tests matters: Delete has code 127, inside the range of typed characters, so
  // it is caught before that range is tried. A Backspace that KeyBackspace declines falls through
  // to Skip, as 8 is below 32.
  canvas->Bind(wxEVT_CHAR, [this](wxKeyEvent& e) {
    const int key = e.GetKeyCode();
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER)
      KeyEnter();
    else if (key == WXK_ESCAPE)
      KeyEscape();
    else if (key == WXK_BACK && KeyBackspace())
      ;
    else if (key == WXK_DELETE)
      DeleteSelection();
    else if (key >= 32 && key < 256 && IsTypedCharacter(e.GetModifiers()))
      Char(char(key));
    else
      e.Skip();
  });
}

// Shift is masked out, so Shift+A is typed text. Ctrl alone or Alt alone gives false, while the
// two together give true.
bool CNuboView::IsTypedCharacter(int modifiers)
{
  // Alt or Ctrl with a letter is a menu key or a shortcut, for the frame;
  // Ctrl+Alt is how some systems report AltGr, which types '@' on
  // Italian keyboards.
  const int held = modifiers & (wxMOD_ALT | wxMOD_CONTROL | wxMOD_META);
  return held == 0 || held == (wxMOD_ALT | wxMOD_CONTROL);
}

int CNuboView::Flags(const wxMouseEvent& event) const
{
  int flags = 0;
  if (event.ShiftDown())
    flags |= MK_SHIFT_FLAG;
  if (event.ControlDown())
    flags |= MK_CONTROL_FLAG;
  return flags;
}

// The result lies in the view's plane with z = 0; callers that need a point of the drawing pass it
// on to PlaneToWorld.
T3DPoint CNuboView::WindowToPlane(int x, int y)
{
  const T2DPoint p = GetViewState().WindowToWorld2D(CPoint{x, y});
  return T3DPoint(p.x, p.y, 0.0);
}

void CNuboView::GetCursorPixel(int& x, int& y) const
{
  x = m_cursorX;
  y = m_cursorY;
}

double CNuboView::GetPixelSize() const
{
  // From the fitted window the pixels show, not the one asked for.
  const T2DPoint a = const_cast<CNuboView*>(this)->GetViewState().WindowToWorld2D(CPoint{0, 0});
  // Two neighbouring pixels are mapped and their distance taken: 200 units across 800 pixels give
  // 0.25. If both land on the same x the answer is 1, so a caller does not get a zero size.
  const T2DPoint b = const_cast<CNuboView*>(this)->GetViewState().WindowToWorld2D(CPoint{1, 0});
  return b.x != a.x ? std::abs(b.x - a.x) : 1.0;
}

void CNuboView::OnSelectionChanged()
{
  Refresh(false);
}

void CNuboView::MouseDown(int flags, int x, int y, bool alt)
{
  // Alt drags the drawing, Alt + Ctrl zooms it, over whatever runs.
  if (alt && !(m_flags & (flagNoAltNavigation | flagNoAltNavigation2))) {
    TInputValue first, second;
    TAction* navigation = nullptr;
    if (flags & MK_CONTROL_FLAG) {
      first.SetInt(TZoomInOutAction::dragFlag | TZoomInOutAction::zoomInFlag);
      navigation = new TZoomInOutAction;
    } else {
      first.SetInt(1);
      second.SetInt(1);
      navigation = new TPanAction;
    }
    // If the navigation does not start, the press falls through to the running action as an
    // ordinary one.
    if (StartAction(this, navigation, first, second) == 1) {
      m_flags |= flagAltStarted;
      UpdateCursor();
      // It takes the press whatever the left-button flag says.
      m_current->OnLButtonDown(flags, x, y);
      // With the mouse captured the release arrives even outside the canvas; MouseUp gives the
      // capture back.
      if (!GetCanvas()->HasCapture())
        GetCanvas()->CaptureMouse();
      return;
    }
  }
  // Ortho mode is passed on as a held Ctrl key, so an action needs no separate test for it.
  // Presses reach the action just while flagLeftToActions is set.
  if (m_current && (m_flags & flagLeftToActions))
    m_current->OnLButtonDown(flags | (m_ortho ? MK_CONTROL_FLAG : 0), x, y);
  UpdateCursor();
  Refresh(false);
}

void CNuboView::MouseUp(int flags, int x, int y)
{
  // The release goes to an action in state 1, and the ortho Ctrl is added for those that accept
  // it.
  if (m_current && m_current->GetState() == 1)
    m_current->OnLButtonUp(flags | (m_ortho && m_current->AcceptsOrtho() ? MK_CONTROL_FLAG : 0), x, y);
  // A turn or a middle-button pan may be running at the same time and still needs the capture, so
  // it is left to them.
  if (!m_rotating && !m_panning && GetCanvas()->HasCapture())
    GetCanvas()->ReleaseMouse();
  UpdateCursor();
  Refresh(false);
}

void CNuboView::MouseMove(int flags, int x, int y)
{
  // Kept before anything else, so GetCursorPixel is right during a turn or a pan too. Those two
  // return early and the action does not see their moves.
  m_cursorX = x;
  m_cursorY = y;
  UpdateCursor();
  if (m_rotating) {
    ArcballDrag(x, y);
    return;
  }
  if (m_panning) {
    // The drawing follows the cursor; panning keeps no history.
    const double size = GetPixelSize();
    // The window moves against the cursor so the drawing moves with it, and y is reversed because
    // pixels count downwards. At 0.25 units a pixel, a drag 40 pixels right and 40 down gives dx =
    // -10 and dy = 10. Starting from the pressed window each time keeps rounding from adding up.
    const double dx = (m_panPress.x - x) * size, dy = (y - m_panPress.y) * size;
    ApplyWorldRect({m_panBase.x0 + dx, m_panBase.y0 + dy, m_panBase.x1 + dx, m_panBase.y1 + dy});
    return;
  }
  if (!m_current)
    return;
  // The figures and the snap marker are noted before the action runs and compared afterwards, so
  // that a move that changes nothing on screen costs no redraw.
  const std::vector<TTrackFigure> before = m_tracking.Shown();
  T3DPoint markerBefore, markerAfter;
  int kindBefore = 0, kindAfter = 0;
  const bool shownBefore = GetShownSnapMarker(markerBefore, kindBefore);
  m_current->OnMouseMove(flags | (m_ortho ? MK_CONTROL_FLAG : 0), x, y);
  if (m_current && onStatusText)
    onStatusText(m_current->GetStatusText(x, y));
  const bool shownAfter = GetShownSnapMarker(markerAfter, kindAfter);
  // The marker counts as moved when it appears or vanishes, changes its kind, or stays shown at
  // another point. Two hidden states count as equal whatever the points hold.
  const bool markerMoved = shownBefore != shownAfter ||
                           (shownAfter && (kindBefore != kindAfter || !(markerBefore == markerAfter)));
  // An action in state 1 is redrawn at every move, since what it draws itself may follow the
  // cursor without showing up in the comparison.
  if ((m_current && m_current->GetState() == 1) || before != m_tracking.Shown() || markerMoved)
    Refresh(false);
}

void CNuboView::MouseDoubleClick(int flags, int x, int y)
{
  if (m_current)
    m_current->OnLButtonDblClk(flags, x, y);
}

void CNuboView::RightUp(int flags, int x, int y)
{
  if (m_current)
    m_current->OnRButtonUp(flags, x, y);
  UpdateCursor();
}

void CNuboView::KeyEnter()
{
  if (!m_current)
    return;
  // Typed text comes first: Enter submits it and goes no further. With an empty line, an active
  // option of a running command gets the Enter as a right-button release marked actionTyped; in
  // other cases the action gets an empty input value.
  const std::string typed = m_commandLine ? m_commandLine->GetTypedText() : std::string();
  if (!typed.empty()) {
    CommandText(typed);
    return;
  }
  TAction* option = m_current->GetActiveOption();
  if (option && m_current->GetKind() > kindSelection)
    option->OnRButtonUp(actionTyped, 0, 0);
  else
    m_current->OnInputEvent(0, TInputValue());
}

void CNuboView::KeyEscape()
{
  // A snap mode typed for the next point goes with the command.
  GetSnapState().oneShotModes = 0;
  if (!m_current)
    return;
  // A running command is cancelled, but the selection action at the bottom of the chain is sent a
  // point input instead, so Esc does not take it away.
  if (m_current->GetKind() > kindSelection) {
    m_current->Cancel(27);
  } else {
    TInputValue origin;
    origin.SetPoint(T3DPoint());
    m_current->OnInputEvent(0, origin);
  }
  UpdateCursor();
  Refresh(false);
}

// False hands the key back to the caller, which lets it go on to the field holding the typed text.
bool CNuboView::KeyBackspace()
{
  // With nothing typed, the drawing in progress takes its last step back.
  if (!m_current || m_current->GetKind() <= kindSelection ||
      (m_commandLine && !m_commandLine->GetTypedText().empty()))
    return false;
  m_current->StepBack();
  Refresh(true);
  return true;
}

void CNuboView::Char(char c)
{
  if (m_current)
    m_current->OnChar(c);
}

void CNuboView::CommandText(const std::string& text)
{
  if (m_commandLine)
    m_commandLine->EndCommandLineInput(false);
  if (m_current)
    m_current->OnCommandText(text);
  UpdateCursor();
  Refresh(false);
}

// F3, F8 and F9 belong to the view and do not reach the action. The remaining ones count as
// handled when the action says so; false lets the caller pass the key on.
bool CNuboView::FunctionKey(int code)
{
  if (code == WXK_F3)
    ToggleObjectSnap();
  else if (code == WXK_F8)
    ToggleOrtho();
  else if (code == WXK_F9)
    ToggleGridSnap();
  // The other function keys go to the running action (F4 is 115 there).
  else if (!(code >= WXK_F1 && code <= WXK_F12 && m_current && m_current->OnKeyDown(112 + code - WXK_F1)))
    return false;
  Refresh(false);
  return true;
}

int CNuboView::UndoRedo(int id, int steps)
{
  // The leading :: picks the free function; without it the member would call itself. The cursor is
  // brought up to date because the step may change the current action. The same naming applies to
  // the undo lists, DeleteSelection and SnapPoint.
  const int done = ::UndoRedo(this, id, steps);
  UpdateCursor();
  return done;
}

std::vector<std::string> CNuboView::GetUndoList()
{
  return ::GetUndoList(this);
}

std::vector<std::string> CNuboView::GetRedoList()
{
  return ::GetRedoList(this);
}

int CNuboView::DeleteSelection()
{
  const int done = ::DeleteSelection(this);
  UpdateCursor();
  return done;
}

void CNuboView::DrawContent(TDoubleDC* dc)
{
  // Before the initial update there is no chain, no document: nothing.
  if (!m_initialised)
    return;
  // Later drawing lies on top: the base content, the grid, the entities, then the screen figures.
  CGraphicWnd::DrawContent(dc);
  m_grid.Draw(dc);
  if (m_document && m_document->GetRootPart())
    m_document->GetRootPart()->Draw(dc, -1, &GetViewState()); // every level of sub-parts
  if (m_screenPaint)
    DrawScreenFigures(dc);
}

void CNuboView::DrawScreenFigures(TDoubleDC* dc)
{
  // What the current action holds and has not yet handed to the drawing.
  if (m_current)
    m_current->DrawTracking(dc);
  // The rubber rectangle of a selection drag: solid when windowing,
  // dotted when crossing.
  auto* select = dynamic_cast<TSelectAction*>(m_current);
  int x0, y0, x1, y1;
  bool crossing = false;
  // Other actions make the cast null and have no rubber rectangle. The corners arrive in pixels
  // and are mapped to the plane, so the rectangle follows the mouse exactly at any zoom.
  if (select && select->GetRubberRect(x0, y0, x1, y1, crossing)) {
    const T3DPoint a = WindowToPlane(x0, y0), b = WindowToPlane(x1, y1);
    dc->SetColor(1, 0xFF0000);
    dc->SetLineType(crossing ? 2 : 0);
    dc->DrawLine(a, T3DPoint(b.x, a.y, 0));
    dc->DrawLine(T3DPoint(b.x, a.y, 0), b);
    dc->DrawLine(b, T3DPoint(a.x, b.y, 0));
    dc->DrawLine(T3DPoint(a.x, b.y, 0), a);
    dc->SetLineType(0);
  }
  for (const TTrackFigure& figure : m_tracking.Shown()) {
    dc->SetColor(1, figure.colour);
    dc->SetLineType(figure.lineType);
    const T3DPoint a = WindowToPlane(figure.x0, figure.y0);
    // For a circle x1 is the radius in pixels, not a coordinate, hence the scaling by the pixel
    // size instead of WindowToPlane.
    if (figure.kind == TTrackFigure::circle)
      dc->DrawCircle(a, figure.x1 * GetPixelSize(), 0);
    else
      dc->DrawLine(a, WindowToPlane(figure.x1, figure.y1));
  }
  // The line type stays set on the device, so it goes back to solid before the marker and the
  // flash circle are drawn.
  dc->SetLineType(0);
  DrawSnapMarker(dc);
  if (m_flashRadius > 0) {
    const T3DPoint centre = WindowToPlane(m_flashCentre.x, m_flashCentre.y);
    dc->SetColorRGB(1, 0, 0, 0);
    dc->DrawCircle(centre, m_flashRadius * GetPixelSize(), 0);
  }
  if (m_flags & flagNavigation3D)
    DrawAxisTriad(dc);
}

void CNuboView::DrawAxisTriad(TDoubleDC* dc)
{
  // 90 pixels, from the point 40 pixels in from the lower-left corner.
  const double s = 90 * GetPixelSize();
  const T3DPoint o = PlaneToWorld(WindowToPlane(40, GetViewState().GetViewportHeight() - 40));
  // Red (255, 0, 0) in the active view, grey (128, 128, 128) in the others.
  const int level = m_active ? 255 : 128;
  dc->SetColorRGB(1, level, m_active ? 0 : level, m_active ? 0 : level);
  auto strip = [&](std::initializer_list<T2DPoint> points) {
    std::vector<T3DPoint> world;
    for (const T2DPoint& p : points)
      world.emplace_back(o.x + p.x * s, o.y + p.y * s, o.z);
    dc->DrawPolylineArray3D(world, 0);
  };
  // Points are fractions of the 90-pixel size, so {1, 0.15} is the tip of the x arrow, 90 pixels
  // along. This one stroke outlines both arrows with a shared square at the corner; the short
  // strokes after it draw an X and a Y inside the heads.
  strip({{0.3, 0},
         {0.3, 0.75},
         {0.4, 0.75},
         {0.15, 1},
         {-0.1, 0.75},
         {0, 0.75},
         {0, 0},
         {0.75, 0},
         {0.75, -0.1},
         {1, 0.15},
         {0.75, 0.4},
         {0.75, 0.3},
         {0, 0.3}});
  strip({{0.6875, 0.075}, {0.8125, 0.225}});
  strip({{0.6875, 0.225}, {0.8125, 0.075}});
  strip({{0.15, 0.6875}, {0.15, 0.75}});
  strip({{0.075, 0.8125}, {0.15, 0.75}, {0.225, 0.8125}});
}

void CNuboView::SetActiveView(bool active)
{
  m_active = active;
  // The triad's colour is what depends on the active state, and it is drawn just with this flag.
  if (m_flags & flagNavigation3D)
    Refresh(false);
}

void CNuboView::SetViewFlags(int flags)
{
  m_flags = flags;
  m_ortho = (flags & flagOrtho) != 0;
  if (!(flags & flagScrollBars))
    m_scrollLayout = TScrollLayout();
  // The same window is set again so that the scroll area is built anew under the new flags;
  // m_flags must be stored before, as SetViewRect reads it.
  SetViewRect(GetWorldWindow());
}

int CNuboView::Flash(const T3DPoint& world)
{
  if (m_flashRadius > 0)
    return 0;
  const CPoint at = GetViewState().WorldToWindow2D(T2DPoint(world.x, world.y));
  const wxSize size = GetClientSize();
  m_flashCentre = wxPoint(at.x, at.y);
  // The circle starts at half the longer side and FlashTick halves it every 100 ms: a view 1000
  // pixels wide begins with 500, then 250, 125 and so on until none is left. While a circle is
  // showing, a new flash is refused with 0.
  m_flashRadius = std::max(size.x, size.y) / 2;
  m_flashTicks = 0;
  if (m_flashRadius <= 0)
    return 0;
  m_flashTimer.Start(100);
  Refresh(false);
  return 1;
}

void CNuboView::FlashTick()
{
  ++m_flashTicks;
  m_flashRadius /= 2;
  if (m_flashRadius <= 0)
    m_flashTimer.Stop();
  // Also after the timer has stopped, to wipe the last circle off the screen.
  Refresh(false);
}

bool CNuboView::ArcballPress(int x, int y)
{
  if (!(m_flags & flagNavigation3D) || (m_flags & (flagNoAltNavigation | flagNoAltNavigation2)) || m_rotating)
    return false;
  m_flags |= flagAltStarted;
  const TWorldRect shown = GetWorldWindow();
  m_rotateRadius = ArcballRadius(shown.x1 - shown.x0, shown.y1 - shown.y0, 1, 0.375);
  // The pivot is the work plane's origin, seen where its pixel is.
  const CPoint pivot = GetViewState().WorldToWindow2D(T2DPoint(0, 0));
  m_pivotPlane = WindowToPlane(pivot.x, pivot.y);
  const T3DPoint press = WindowToPlane(x, y);
  // The press is stored relative to the pivot in units of the ball's radius: with a radius of 30,
  // a press 15 to the right is 0.5. ArcballDrag must scale its points the same way.
  m_rotatePress =
      T3DPoint((press.x - m_pivotPlane.x) / m_rotateRadius, (press.y - m_pivotPlane.y) / m_rotateRadius, 0);
  // The matrix may live in OpenGL, so the context has to be current while it is read, and each
  // MakeGLCurrent is paired with a release. The copy is the orientation at the press.
  MakeGLCurrent();
  TViewState& state = GetViewState();
  state.MatrixMode(GL_MODELVIEW_MODE);
  const TTrfMatrix base(state.GetCurrentMatrix()); // read back from OpenGL when it holds it
  std::copy(base.m, base.m + 16, m_rotateBase);
  ReleaseGLContext();
  m_rotating = true;
  UpdateCursor();
  if (!GetCanvas()->HasCapture())
    GetCanvas()->CaptureMouse();
  return true;
}

void CNuboView::ArcballDrag(int x, int y)
{
  if (!m_rotating)
    return;
  const T3DPoint at = WindowToPlane(x, y);
  const T3DPoint current((at.x - m_pivotPlane.x) / m_rotateRadius, (at.y - m_pivotPlane.y) / m_rotateRadius,
                         0);
  T3DPoint axis;
  // The turn is measured from the press and applied to the orientation saved there, not to the
  // last drag's result, so rounding does not pile up. A zero axis means no turn, and the saved
  // matrix then stays as it is.
  const double angle = ArcballTurn(m_rotateBase, m_rotatePress, current, axis);
  MakeGLCurrent();
  TViewState& state = GetViewState();
  state.MatrixMode(GL_MODELVIEW_MODE);
  TTrfMatrix& matrix = state.GetCurrentMatrix();
  TTrfMatrix base;
  std::copy(m_rotateBase, m_rotateBase + 16, base.m);
  matrix.Assign(base);
  // The pivot is the origin: no translation around the turn.
  if (axis.x != 0.0 || axis.y != 0.0 || axis.z != 0.0)
    matrix.Rotate(angle, axis);
  state.Update();
  ReleaseGLContext();
  Refresh(false);
}

void CNuboView::ArcballRelease()
{
  if (!m_rotating)
    return;
  // Cleared before UpdateCursor, which would otherwise keep the turning cursor.
  m_rotating = false;
  if (GetCanvas()->HasCapture())
    GetCanvas()->ReleaseMouse();
  UpdateCursor();
  Refresh(true);
}

void CNuboView::UpdateCursor()
{
  const int id = m_rotating ? firstCadCursor : (m_current ? m_current->GetCursor() : 0);
  // Called at every mouse move, so the canvas gets a cursor just when the number differs from the
  // one already set.
  if (id == m_cursorShown || !GetCanvas())
    return;
  m_cursorShown = id;
  GetCanvas()->SetCursor(CadCursor(id));
}

void CNuboView::ShowContextMenu(int menuId, int x, int y)
{
  std::unique_ptr<wxMenu> menu = Platform::LoadPopupMenu(menuId);
  if (!menu)
    return;
  const wxPoint at = GetCanvas()->ClientToScreen(wxPoint(x, y));
  Platform::PopupMenuRequest request{menu.get(), at.x, at.y, this};
  // The request and the menu live on this stack frame, so the message must be handled before the
  // call returns; a posted one would find both gone.
  Platform::SendMessage(AfxGetMainWnd(), Platform::UM_POPUPMENU, 0,
                        reinterpret_cast<Platform::LPARAM>(&request));
}

void CNuboView::OnSize(int cx, int cy)
{
  // A collapsed window still counts as one pixel each way. The bars are laid out afterwards, as
  // the size of a pixel may have changed.
  CGraphicWnd::OnSize(std::max(cx, 1), std::max(cy, 1));
  if (m_flags & flagScrollBars)
    LayoutScrollBars(GetWorldWindow());
}

TWorldRect CNuboView::GetWorldWindow() const
{
  const T2DRect& r = GetWorldRect();
  return {r.x1, r.y1, r.x2, r.y2};
}

int CNuboView::SetViewRect(const TWorldRect& rect)
{
  if (!IsAcceptableWorldRect(rect))
    return 0;
  T2DRect world;
  world.x1 = rect.x0, world.y1 = rect.y0, world.x2 = rect.x1, world.y2 = rect.y1;
  SetWorldWindow(&world);
  // A fresh scroll area starts around the rectangle here, while ApplyWorldRect keeps the existing
  // one. It must be stored before LayoutScrollBars, which reads it.
  m_scrollRect = (m_flags & flagScrollBars) ? DoubledAboutCentre(rect) : rect;
  if (m_flags & flagScrollBars)
    LayoutScrollBars(rect);
  Refresh(false);
  return 1;
}

int CNuboView::ApplyWorldRect(const TWorldRect& rect)
{
  if (!IsAcceptableWorldRect(rect))
    return 0;
  if (!(m_flags & flagScrollBars))
    return SetViewRect(rect);
  T2DRect world;
  world.x1 = rect.x0, world.y1 = rect.y0, world.x2 = rect.x1, world.y2 = rect.y1;
  SetWorldWindow(&world);
  // Past what a scroll bar holds, the rectangle starts a new scroll area.
  if (!LayoutScrollBars(rect))
    return SetViewRect(rect);
  Refresh(false);
  return 1;
}

void CNuboView::OnScroll(int axis, int code, int thumb)
{
  if (!(m_flags & flagScrollBars) || (axis != 0 && axis != 1))
    return;
  const int to = ScrollPosition(m_scrollLayout, axis, code, thumb);
  const int moved = to - m_scrollLayout.position[axis];
  if (moved == 0)
    return;
  // Down the bar is down the drawing: world y falls.
  const double step = moved * GetPixelSize();
  TWorldRect shown = GetWorldWindow();
  if (axis == 0)
    shown.x0 += step, shown.x1 += step;
  else
    shown.y0 -= step, shown.y1 -= step;
  ApplyWorldRect(shown);
}

int CNuboView::GetScreenHeight() const
{
  return std::max(1, wxSystemSettings::GetMetric(wxSYS_SCREEN_Y, this));
}

int CNuboView::EditEntityProperties(TEntity* entity)
{
  if (!entity)
    return 0;
  const int edited = entity->EditProperties(&GetViewState());
  Refresh(true);
  return edited;
}

bool CNuboView::LayoutScrollBars(const TWorldRect& rect)
{
  const double pixel = GetPixelSize();
  TScrollLayout layout;
  // The layout is built in a local, so a refusal leaves the old one in force. The pixel size is
  // read from the view, so the new world window must already be set.
  if (!LayoutScrollArea(m_scrollRect, rect, pixel, pixel, layout))
    return false;
  m_scrollLayout = layout;
  const int orient[2] = {wxHORIZONTAL, wxVERTICAL};
  for (int axis = 0; axis < 2; ++axis)
    if (HasScrollbar(orient[axis]))
      SetScrollbar(orient[axis], layout.position[axis], layout.page[axis], layout.total[axis]);
  return true;
}

TSavedView CNuboView::PresentView() const
{
  TSavedView view;
  view.rect = GetWorldWindow();
  return view;
}

void CNuboView::ZoomStep(bool zoomIn, double step, const wxPoint* about)
{
  const TWorldRect base = GetWorldWindow();
  double cx = (base.x0 + base.x1) / 2, cy = (base.y0 + base.y1) / 2;
  if (about) {
    const T3DPoint p = WindowToPlane(about->x, about->y);
    cx = p.x, cy = p.y;
  }
  // Taken before the change and pushed once it has been accepted, so a refused zoom leaves no
  // entry in the history.
  const TSavedView present = PresentView();
  if (ApplyWorldRect(ZoomStepRect(base, cx, cy, step, zoomIn)))
    m_history.Push(present);
}

void CNuboView::ZoomExtents()
{
  if (!m_document || !m_document->GetRootPart())
    return;
  // The drawing measured as it is drawn: an entity with no box of its own
  // (a text, a construction line) reaches as far as what it draws, a text
  // as far as its letters at the size they are shown.
  T3DBox extents;
  {
    // The tiny bitmap just gives the device something to measure text on; the volume device
    // gathers the extents of what is drawn to it. The block ends the devices before the view is
    // changed.
    wxBitmap measure(1, 1);
    wxMemoryDC measureDC(measure);
    CWxDC device(measureDC, this);
    TVolumeDC volume(&device, &GetViewState(), &GetDrawData());
    m_document->GetRootPart()->Draw(&volume, -1, &GetViewState());
    extents = volume.GetExtents();
  }
  if (IsBoxEmpty(extents))
    return;
  const TViewBox box = ExtentsViewBox(extents.min, extents.max);
  const TSavedView present = PresentView();
  if (ApplyWorldRect({box.minimum.x, box.minimum.y, box.maximum.x, box.maximum.y}))
    m_history.Push(present);
}

bool CNuboView::PreviousView()
{
  TSavedView shown;
  // The present view is handed over so that NextView can come back to it. Applying the result
  // pushes nothing, so stepping through the history does not add to it.
  if (!m_history.Previous(PresentView(), shown))
    return false;
  ApplyWorldRect(shown.rect);
  return true;
}

bool CNuboView::NextView()
{
  TSavedView shown;
  if (!m_history.Next(PresentView(), shown))
    return false;
  ApplyWorldRect(shown.rect);
  return true;
}

T3DPoint CNuboView::SnapToGrid(const T3DPoint& p)
{
  T2DPoint snapped;
  m_grid.Snap(snapped, T2DPoint(p.x, p.y));
  return T3DPoint(snapped.x, snapped.y, p.z);
}

void CNuboView::ToggleGridSnap()
{
  m_grid.m_snap = m_grid.m_snap ? 0 : 1;
  // Indicator 1 is the grid snap, 2 ortho and 3 the object snap; the text is empty when the mode
  // is off.
  if (onIndicator)
    onIndicator(1, m_grid.m_snap ? "SNAP" : "");
  Refresh(false);
}

void CNuboView::ApplyObjectSnap()
{
  // Switching off clears the standing modes but keeps m_objectSnapModes, so switching on again
  // restores the same choice.
  GetSnapState().standingModes = m_objectSnapOn ? m_objectSnapModes : 0;
  if (onIndicator)
    onIndicator(3, m_objectSnapOn ? "OSNAP" : "");
}

void CNuboView::SetObjectSnapModes(int modes)
{
  m_objectSnapModes = modes;
  // Choosing modes also switches the snap on; passing 0 leaves the switch as it was.
  if (modes)
    m_objectSnapOn = true;
  ApplyObjectSnap();
}

void CNuboView::ToggleObjectSnap()
{
  m_objectSnapOn = !m_objectSnapOn;
  ApplyObjectSnap();
}

bool CNuboView::GetShownSnapMarker(T3DPoint& point, int& kind) const
{
  const TInputPointAction* input = FindActivePointInput(m_current);
  return input && input->GetSnapMarker(point, kind);
}

void CNuboView::DrawSnapMarker(TDoubleDC* dc)
{
  T3DPoint point;
  int kind = 0;
  if (!GetShownSnapMarker(point, kind))
    return;
  // In magenta, about the point's pixel.
  const CPoint at = GetViewState().WorldToWindow2D(T2DPoint(point.x, point.y));
  const SSnapMarker marker = GetSnapMarker(kind);
  dc->SetColorRGB(1, 255, 0, 255);
  // Strokes are pixel offsets from the point's pixel, mapped back to the plane, so the marker
  // keeps its size at any zoom.
  for (const std::vector<T2DPoint>& stroke : marker.strokes) {
    std::vector<T3DPoint> plane;
    for (const T2DPoint& p : stroke)
      plane.push_back(WindowToPlane(at.x + int(p.x), at.y + int(p.y)));
    dc->DrawPolylineArray3D(plane, 0);
  }
  if (marker.circle)
    dc->DrawCircle(WindowToPlane(at.x, at.y), 5 * GetPixelSize(), 0);
}

void CNuboView::ToggleOrtho()
{
  m_ortho = !m_ortho;
  // The flag and m_ortho hold the same state and must change together, as SetViewFlags derives one
  // from the other.
  m_flags = m_ortho ? m_flags | flagOrtho : m_flags & ~flagOrtho;
  if (onIndicator)
    onIndicator(2, m_ortho ? "ORTO" : "");
}

void CNuboView::SetViewDirection(int which)
{
  T3DPoint target, up;
  if (!ViewDirection(which, target, up))
    return;
  MakeGLCurrent();
  TViewState& state = GetViewState();
  state.MatrixMode(GL_MODELVIEW_MODE);
  // LookAt works on the present matrix, so it starts from identity to drop the earlier turn.
  // Update runs while the context is still current.
  state.GetCurrentMatrix().SetIdentity();
  state.GetCurrentMatrix().LookAt(T3DPoint(0, 0, 0), target, up);
  state.Update();
  ReleaseGLContext();
  Refresh(false);
}

void CNuboView::SetAxonometricView()
{
  MakeGLCurrent();
  TViewState& state = GetViewState();
  state.MatrixMode(GL_MODELVIEW_MODE);
  TTrfMatrix& matrix = state.GetCurrentMatrix();
  matrix.SetIdentity();
  AxonometricMatrix(matrix.m);
  state.Update();
  ReleaseGLContext();
  // The extents are measured through the view state, so the new matrix has to be in place first.
  ZoomExtents();
  Refresh(false);
}

int CNuboView::ExportDxf(const std::string& path, int version)
{
  if (!m_document)
    return 0;
  std::string error;
  if (!ExportDrawingDxf(m_document->GetRootPart(), path, version, error)) {
    Platform::ShowMessage(error, Platform::MB_ICONWARNING);
    return 0;
  }
  return 1;
}

namespace {
const char* const kPrintTitle = "Disegno";
}

bool CNuboView::ShowPrintPreview()
{
  // wxPrintPreview takes two printouts, one to show and one to print from, and owns both; deleting
  // it on failure deletes them too. Once a frame is made, the frame owns the preview.
  auto* preview =
      new wxPrintPreview(new CCadPrintout(this, kPrintTitle), new CCadPrintout(this, kPrintTitle));
  if (!preview->IsOk()) {
    delete preview;
    return false;
  }
  auto* frame =
      new wxPreviewFrame(preview, wxGetTopLevelParent(this), wxString::FromUTF8("Anteprima di stampa"));
  frame->Initialize();
  frame->Show();
  return true;
}

int CNuboView::PrintToPdf(const std::string& path)
{
  CCadPrintout printout(this, kPrintTitle);
  int error = 0;
  if (!PrintCadToPdf(printout, path, &error)) {
    Platform::ShowMessage("Impossibile scrivere il file \"" + path + "\"" +
                              Platform::CauseOf(error, Platform::ELanguage::Italian) + ".",
                          Platform::MB_ICONWARNING);
    return 0;
  }
  return 1;
}

int CNuboView::SnapPoint(const T3DPoint& cursorPlane, const T3DPoint* referencePlane, T3DPoint& out,
                         int& kind)
{
  if (!m_document)
    return 0;
  // Both points go from the view's plane to the drawing. A missing reference is passed on as null,
  // not as the default point. The reach of 8 pixels is given in world units: 2 at 0.25 a pixel.
  const T3DPoint reference = referencePlane ? PlaneToWorld(*referencePlane) : T3DPoint();
  // The aperture is the square of ±8 pixels about the cursor.
  return ::SnapPoint(m_document->GetRootPart(), PlaneToWorld(cursorPlane),
                     referencePlane ? &reference : nullptr, 8 * GetPixelSize(), &GetViewState(), out, kind);
}

double CNuboView::GetViewAspect() const
{
  const wxSize size = GetClientSize();
  // The cast keeps the division from dropping the fraction: 800 × 600 gives 1.33, not 1. A view
  // without height counts as square.
  return size.y > 0 ? double(size.x) / size.y : 1.0;
}
