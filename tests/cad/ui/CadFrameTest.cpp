/*
 * Drives one drawing window per test with made-up wx events and checks what comes out in the
 * document, the selection, the view's world window, the status bar and the output text. The
 * fixture's helpers turn world points, pixels and typed text into events that the canvas's handler
 * processes before the call returns, so a result can be checked on the next line. Painting is
 * different: it waits for the event loop, which is why tests that need the view drawn call Refresh
 * and then Pump. A command stays current in the view between typed lines, so the order of the
 * typed lines is part of each test. Expected values are mostly worked out from geometry or from
 * the pixel size read back from the view, since the canvas's size in pixels is not fixed here.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <gtest/gtest.h>
#include <fstream>
#include <string>
#include <vector>

#include <wx/glcanvas.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include "cad/SelectAction.h"
#include "cad/ViewActions.h"
#include "cad/actions/PolycurveAction.h"
#include "cad/ui/CadCursors.h"
#include "cad/ui/CadFrame.h"
#include "cad/ui/NuboView.h"
#include "cad/entities/Arc.h"
#include "cad/entities/BSpline.h"
#include "cad/entities/Circle.h"
#include "cad/entities/Clothoid.h"
#include "cad/entities/Construction.h"
#include "cad/entities/Line.h"
#include "cad/entities/Polycurve.h"
#include "cad/entities/Text.h"
#include "cad/TestEntities.h"
#include "cad/ui/DrawingFrame.h"
#include "foundation/Part.h"
#include "graphics/TrfMatrix.h"
#include "graphics/ViewState.h"
#include "platform/core/MessageSink.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApp.h"
#include "support/GuiTest.h"

namespace {

// Opens a new frame before each test and closes it afterwards, so flags, history and journal
// counts start afresh. The counts the tests compare with fixed numbers depend on that.
class DrawingWindow : public ::testing::Test {
protected:
  void SetUp() override
  {
    frame = OpenDrawingFrame();
    canvas = frame->GetView()->GetCanvas();
  }
  void TearDown() override { CloseDrawingFrame(frame); }
  // Goes through the view state as it is at the time of the call, so the same world point gives
  // another pixel after a zoom or pan. The point is rounded to a whole pixel. The event carries no
  // button state: a motion counts as part of a drag because a press was sent before it.
  void Mouse(wxEventType type, const T2DPoint& world, bool shift = false)
  {
    const CPoint pixel = frame->GetView()->GetViewState().WorldToWindow2D(world);
    wxMouseEvent event(type);
    event.SetPosition(wxPoint(pixel.x, pixel.y));
    event.SetShiftDown(shift);
    event.SetEventObject(canvas);
    canvas->GetEventHandler()->ProcessEvent(event);
  }
  // For drags whose expected result is counted in pixels, and for the Alt and Ctrl gestures. The
  // position is in the canvas's own coordinates, with y growing downwards.
  void MouseAtPixel(wxEventType type, int x, int y, bool alt = false, bool control = false)
  {
    wxMouseEvent event(type);
    event.SetPosition(wxPoint(x, y));
    event.SetAltDown(alt);
    event.SetControlDown(control);
    event.SetEventObject(canvas);
    canvas->GetEventHandler()->ProcessEvent(event);
  }
  // Sends the character event alone, without the key-down that a real key press brings first.
  // Tests of F4, F8 and F9 build a wxEVT_KEY_DOWN themselves for that reason.
  void Key(int code)
  {
    wxKeyEvent event(wxEVT_CHAR);
    event.m_keyCode = code;
    event.SetEventObject(canvas);
    canvas->GetEventHandler()->ProcessEvent(event);
  }
  // The view redrawn, then a click at a world point.
  void ClickAfterRedraw(const T2DPoint& world)
  {
    // Refresh merely marks the view for painting; Pump lets the paint happen, so the click falls
    // on a view that has drawn the current entities.
    frame->GetView()->Refresh();
    GuiTest::Pump();
    Mouse(wxEVT_MOTION, world);
    Mouse(wxEVT_LEFT_DOWN, world);
    Mouse(wxEVT_LEFT_UP, world);
  }
  // Ends with Return even when the text is empty, so Type("") is a bare Return, which some
  // commands take as their end.
  void Type(const std::string& text)
  {
    // The cast keeps a byte above 127 from becoming a negative key code where char is signed.
    for (char c : text)
      Key(static_cast<unsigned char>(c));
    Key(WXK_RETURN);
  }
  CCadFrame* frame = nullptr;
  wxWindow* canvas = nullptr;
};

TEST_F(DrawingWindow, OpensEmptyWithTheSelectionAtTheBottom)
{
  EXPECT_NE(dynamic_cast<TSelectAction*>(frame->GetView()->GetCurrentAction()), nullptr);
  EXPECT_EQ(frame->GetDocument().GetRootPart()->GetEntities().size(), 0u);
  // The global document has to be this frame's one, not a document left from an earlier window.
  EXPECT_EQ(GetGlobalDocument(), &frame->GetDocument());
}

TEST_F(DrawingWindow, TypedLinesReachTheCommandLine)
{
  Type("xyz");
  // The whole text is compared, so the pane must start empty. The echo keeps the name as typed,
  // while the error shows it in capitals.
  EXPECT_EQ(frame->GetOutputText(), "\r\nComando: xyz\r\nComando sconosciuto \"XYZ\".");
  EXPECT_EQ(frame->GetTypedText(), "");
  // A name holding a format is printed as text.
  Type("%s%n");
  EXPECT_NE(frame->GetOutputText().find("\"%S%N\"."), std::string::npos);
  // Journal-only commands say nothing.
  const std::string before = frame->GetOutputText();
  Type("openfile");
  // The echo is still written; what must be missing is the "Comando sconosciuto" line after it.
  EXPECT_EQ(frame->GetOutputText(), before + "\r\nComando: openfile");
}

TEST_F(DrawingWindow, ClicksAndDragsSelect)
{
  TCadDocument& document = frame->GetDocument();
  auto* left = NewDash(-5, 0);
  auto* right = NewDash(3, 0);
  document.AddEntity(left);
  document.AddEntity(right);

  // The pointer is moved to the place before the press, as a real mouse would be.
  Mouse(wxEVT_MOTION, T2DPoint(-5, 0));
  Mouse(wxEVT_LEFT_DOWN, T2DPoint(-5, 0));
  Mouse(wxEVT_LEFT_UP, T2DPoint(-5, 0));
  EXPECT_TRUE(left->IsSelected());
  EXPECT_FALSE(right->IsSelected());
  EXPECT_NE(frame->GetStatusText(0).find("Seleziona in X: -5"), std::string::npos) << frame->GetStatusText(0);

  // Leftwards over the right dash's left end and the whole left one: both.
  Mouse(wxEVT_LEFT_DOWN, T2DPoint(3.5, 1));
  // The drag goes from x 3.5 to x -6. It covers the right dash just from 3 to 3.5, so that dash is
  // picked by being crossed, not by being enclosed.
  Mouse(wxEVT_MOTION, T2DPoint(0, 0));
  Mouse(wxEVT_MOTION, T2DPoint(-6, -1));
  Mouse(wxEVT_LEFT_UP, T2DPoint(-6, -1));
  EXPECT_TRUE(left->IsSelected());
  EXPECT_TRUE(right->IsSelected());
  EXPECT_EQ(document.GetSelection().GetSelectedCount(), 2);

  Key(WXK_ESCAPE);
  EXPECT_EQ(document.GetSelection().GetSelectedCount(), 0);
  GuiTest::Pump();
}

// Without the view's left-button flag a click never reaches the selection.
TEST_F(DrawingWindow, LeftClicksReachTheActionOnlyWithTheirFlag)
{
  auto* dash = NewDash(-5, 0);
  frame->GetDocument().AddEntity(dash);
  CNuboView* view = frame->GetView();
  // Clears this one bit and keeps the others, so the missing flag is the sole difference between
  // the two clicks.
  view->SetViewFlags(view->GetViewFlags() & ~CNuboView::flagLeftToActions);
  Mouse(wxEVT_MOTION, T2DPoint(-5, 0));
  Mouse(wxEVT_LEFT_DOWN, T2DPoint(-5, 0));
  Mouse(wxEVT_LEFT_UP, T2DPoint(-5, 0));
  EXPECT_FALSE(dash->IsSelected());
  view->SetViewFlags(view->GetViewFlags() | CNuboView::flagLeftToActions);
  Mouse(wxEVT_LEFT_DOWN, T2DPoint(-5, 0));
  Mouse(wxEVT_LEFT_UP, T2DPoint(-5, 0));
  EXPECT_TRUE(dash->IsSelected());
}

// Alt + right drag from the pivot's pixel to 0.6 of the ball's radius
// rightwards turns the drawing acos 0.8 = 36.869898° about the screen's y
// axis; the view history stays as it was, and without three-dimensional
// navigation nothing turns.
TEST_F(DrawingWindow, AltRightDragTurnsTheViewWithTheArcball)
{
  CNuboView* view = frame->GetView();
  ASSERT_EQ(view->ApplyWorldRect({-10, -10, 10, 10}), 1);
  const TWorldRect shown = view->GetWorldWindow();
  // The ball's radius is 0.375 of the window's shorter side: with a side of 20 it is 7.5, and the
  // drag is 0.6 * 7.5 = 4.5 world units. The shown window is read back because it need not be the
  // rectangle asked for.
  const double radius = 0.375 * std::min(shown.x1 - shown.x0, shown.y1 - shown.y0);
  const CPoint pivot = view->GetViewState().WorldToWindow2D(T2DPoint(0, 0));
  const int drag = int(std::lround(0.6 * radius / view->GetPixelSize()));
  const std::size_t history = view->GetHistory().BackCount();
  // The matrix is read with the view's GL context current and copied into m before the context is
  // released.
  const auto modelview = [&] {
    view->MakeGLCurrent();
    view->GetViewState().MatrixMode(GL_MODELVIEW_MODE);
    const TTrfMatrix m(view->GetViewState().GetCurrentMatrix());
    view->ReleaseGLContext();
    return m;
  };

  // 0x48 and 0x4A differ in the single bit 0x02. Without it the same drag must leave the first
  // matrix element at 1, that is, no turn about y.
  view->SetViewFlags(0x48);
  MouseAtPixel(wxEVT_RIGHT_DOWN, pivot.x, pivot.y, true);
  MouseAtPixel(wxEVT_MOTION, pivot.x + drag, pivot.y, true);
  MouseAtPixel(wxEVT_RIGHT_UP, pivot.x + drag, pivot.y, true);
  EXPECT_DOUBLE_EQ(modelview().m[0], 1.0);

  view->SetViewFlags(0x4A);
  MouseAtPixel(wxEVT_RIGHT_DOWN, pivot.x, pivot.y, true);
  EXPECT_TRUE(view->IsRotating());
  MouseAtPixel(wxEVT_MOTION, pivot.x + drag, pivot.y, true);
  MouseAtPixel(wxEVT_RIGHT_UP, pivot.x + drag, pivot.y, true);
  EXPECT_FALSE(view->IsRotating());
  // The flag stays set after the button is released; it is not a sign that a drag is still going
  // on.
  EXPECT_EQ(view->GetViewFlags() & CNuboView::flagAltStarted, CNuboView::flagAltStarted);
  const TTrfMatrix turned = modelview();
  // A turn about y: x goes to (cos, 0, -sin), y stays.
  const double degrees = std::acos(turned.m[0]) * 180 / std::acos(-1.0);
  EXPECT_NEAR(degrees, 36.869898, 0.2); // the drag is whole pixels
  // The angle is compared again, now with the whole-pixel drag that was really sent, so the
  // tolerance can be far tighter than the 0.2 degrees above.
  EXPECT_NEAR(degrees, std::asin(drag * view->GetPixelSize() / radius) * 180 / std::acos(-1.0), 1e-6);
  EXPECT_NEAR(turned.m[1], 0, 1e-9);
  // Elements 0 to 2 are the image of the x axis. For a turn of 36.87 degrees they are about 0.8, 0
  // and -0.6, so the sign here fixes the direction of the turn.
  EXPECT_NEAR(turned.m[2], -std::sin(std::acos(turned.m[0])), 1e-9);
  EXPECT_NEAR(turned.m[5], 1, 1e-9);
  EXPECT_EQ(view->GetHistory().BackCount(), history);

  // A press and release without a move keeps the orientation.
  MouseAtPixel(wxEVT_RIGHT_DOWN, pivot.x + 5, pivot.y + 5, true);
  // The press is 5 pixels off the pivot both ways, so a press that turned the view towards the
  // cursor would show up as a changed matrix.
  MouseAtPixel(wxEVT_RIGHT_UP, pivot.x + 5, pivot.y + 5, true);
  EXPECT_TRUE(modelview().IsEqual(turned));
}

// A right click asks the main window for the selection's menu, the one for
// nothing selected or the one for a selection, and none when that is 0.
TEST_F(DrawingWindow, RightClickAsksTheMainWindowForTheSelectionsMenu)
{
  using namespace Platform;
  // The two menus have one and two commands, so the item count recorded below tells which of them
  // was asked for.
  RegisterMenuTemplate({7301, {Popup("", {Command("&Zoom", 7311)})}});
  RegisterMenuTemplate({7302, {Popup("", {Command("&Cancella", 7312), Command("&Copia", 7313)})}});
  wxWindow* main = AfxGetMainWnd();
  ASSERT_NE(main, nullptr);
  std::vector<int> items;
  wxPoint at;
  wxWindow* owner = nullptr;
  // The handler copies what it needs out of the request while the message is being handled, and
  // keeps no pointer to the request or its menu.
  BindMessage(*main, UM_POPUPMENU, [&](WPARAM, LPARAM l) {
    const auto* request = reinterpret_cast<const PopupMenuRequest*>(l);
    items.push_back(int(request->menu->GetMenuItemCount()));
    at = wxPoint(request->x, request->y);
    owner = request->owner;
    return LRESULT(0);
  });
  CNuboView* view = frame->GetView();
  auto* dash = NewDash(-5, 0);
  frame->GetDocument().AddEntity(dash);

  // Nothing is selected yet and the menu for that case is 0, so the right click must send no
  // message at all.
  view->SetSelectionMenus(0, 7302);
  MouseAtPixel(wxEVT_RIGHT_UP, 30, 40);
  EXPECT_TRUE(items.empty());

  view->SetSelectionMenus(7301, 7302);
  MouseAtPixel(wxEVT_RIGHT_UP, 30, 40);
  Mouse(wxEVT_MOTION, T2DPoint(-5, 0));
  Mouse(wxEVT_LEFT_DOWN, T2DPoint(-5, 0));
  Mouse(wxEVT_LEFT_UP, T2DPoint(-5, 0));
  ASSERT_TRUE(dash->IsSelected());
  MouseAtPixel(wxEVT_RIGHT_UP, 30, 40);
  // One item from the click with nothing selected, then two from the click after the dash was
  // picked.
  EXPECT_EQ(items, (std::vector<int>{1, 2}));
  EXPECT_EQ(owner, view);
  // The request carries screen coordinates, while the click was given in the canvas's.
  EXPECT_EQ(at, canvas->ClientToScreen(wxPoint(30, 40)));
}

TEST_F(DrawingWindow, WheelZoomsAboutTheCursorAndHistoryGoesBack)
{
  CNuboView* view = frame->GetView();
  ASSERT_EQ(view->ApplyWorldRect({-10, -10, 10, 10}), 1);
  const TWorldRect start = view->GetWorldWindow();

  // One notch forward at the world point (4, 2): the window shrinks to
  // 1 / 1.2 and the point keeps its place in it.
  const CPoint pixel = view->GetViewState().WorldToWindow2D(T2DPoint(4, 2));
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.SetPosition(wxPoint(pixel.x, pixel.y));
  // A rotation equal to the delta is one notch; a positive value is forward, away from the user.
  wheel.m_wheelRotation = 120;
  wheel.m_wheelDelta = 120;
  wheel.SetEventObject(canvas);
  canvas->GetEventHandler()->ProcessEvent(wheel);
  const TWorldRect in = view->GetWorldWindow();
  EXPECT_NEAR(in.Width(), start.Width() / 1.2, 1e-9);
  const T3DPoint p = view->WindowToPlane(pixel.x, pixel.y);
  // Compares the point's share of the width in both windows. If the zoom were about the centre
  // instead of the cursor, p would be another world point and the two shares would differ.
  EXPECT_NEAR(((p.x - in.x0) / in.Width()), ((p.x - start.x0) / start.Width()), 1e-9);

  // Back, and forth again.
  ASSERT_TRUE(view->PreviousView());
  EXPECT_DOUBLE_EQ(view->GetWorldWindow().x0, start.x0);
  ASSERT_TRUE(view->NextView());
  EXPECT_DOUBLE_EQ(view->GetWorldWindow().x0, in.x0);

  // A window too small is refused and the view stays.
  EXPECT_EQ(view->ApplyWorldRect({0, 0, 1.9999e-5, 1}), 0);
  EXPECT_DOUBLE_EQ(view->GetWorldWindow().x0, in.x0);
}

TEST_F(DrawingWindow, MiddleDragPansWithoutHistory)
{
  CNuboView* view = frame->GetView();
  ASSERT_EQ(view->ApplyWorldRect({-10, -10, 10, 10}), 1);
  const size_t kept = view->GetHistory().BackCount();
  const TWorldRect start = view->GetWorldWindow();
  const double size = view->GetPixelSize();
  MouseAtPixel(wxEVT_MIDDLE_DOWN, 100, 100);
  MouseAtPixel(wxEVT_MOTION, 150, 80);
  MouseAtPixel(wxEVT_MIDDLE_UP, 150, 80);
  // The drawing follows the cursor: 50 pixels right, 20 up.
  EXPECT_NEAR(view->GetWorldWindow().x0, start.x0 - 50 * size, 1e-9);
  // Pixel y grows downwards and world y upwards: going from pixel 100 to 80 lifts the drawing by
  // 20 pixels, so the window's lower edge goes down by 20 pixel sizes.
  EXPECT_NEAR(view->GetWorldWindow().y0, start.y0 - 20 * size, 1e-9);
  EXPECT_EQ(view->GetHistory().BackCount(), kept);
}

// Alt + left drag pans over the running command, Alt + Ctrl + left drag
// zooms by the drag's share of the screen; neither keeps history, and the
// command goes on afterwards. The view's Alt block stops both.
TEST_F(DrawingWindow, AltLeftDragPansAndWithCtrlZooms)
{
  CNuboView* view = frame->GetView();
  ASSERT_EQ(view->ApplyWorldRect({-10, -10, 10, 10}), 1);
  Type("linea");
  TAction* command = view->GetCurrentAction();
  // A kind above kindSelection means that a drawing command is running. Its pointer is kept to
  // show later that the drags neither ended nor replaced it.
  ASSERT_GT(command->GetKind(), kindSelection);
  const size_t kept = view->GetHistory().BackCount();
  const TWorldRect start = view->GetWorldWindow();
  const double size = view->GetPixelSize();

  MouseAtPixel(wxEVT_LEFT_DOWN, 100, 100, true);
  EXPECT_TRUE(canvas->GetCursor().IsSameAs(CadCursor(panCursor)));
  MouseAtPixel(wxEVT_MOTION, 150, 80, true);
  MouseAtPixel(wxEVT_LEFT_UP, 150, 80, true);
  EXPECT_NEAR(view->GetWorldWindow().x0, start.x0 - 50 * size, 1e-9);
  EXPECT_NEAR(view->GetWorldWindow().y0, start.y0 - 20 * size, 1e-9);
  EXPECT_EQ(view->GetCurrentAction(), command);
  EXPECT_EQ(view->GetViewFlags() & CNuboView::flagAltStarted, CNuboView::flagAltStarted);

  // A quarter of the screen's height upwards halves the window.
  const TWorldRect panned = view->GetWorldWindow();
  // The zoom is measured against the screen's height, not the canvas's. On a screen 768 pixels
  // high the drag is 192 pixels, from y 212 up to y 20.
  const int quarter = wxSystemSettings::GetMetric(wxSYS_SCREEN_Y) / 4;
  MouseAtPixel(wxEVT_LEFT_DOWN, 100, 20 + quarter, true, true);
  MouseAtPixel(wxEVT_MOTION, 100, 20, true, true);
  MouseAtPixel(wxEVT_LEFT_UP, 100, 20, true, true);
  EXPECT_NEAR(view->GetWorldWindow().Width(), panned.Width() / 2, 1e-9);
  // The sum of the two edges is twice the centre, so this checks that the zoom keeps the window's
  // centre in x, wherever the drag began.
  EXPECT_NEAR(view->GetWorldWindow().x0 + view->GetWorldWindow().x1, panned.x0 + panned.x1, 1e-9);
  EXPECT_EQ(view->GetHistory().BackCount(), kept);
  EXPECT_EQ(view->GetCurrentAction(), command);

  // Without the left-button flag the Alt drag still pans.
  const TWorldRect before = view->GetWorldWindow();
  view->SetViewFlags(view->GetViewFlags() & ~CNuboView::flagLeftToActions);
  MouseAtPixel(wxEVT_LEFT_DOWN, 100, 100, true);
  MouseAtPixel(wxEVT_MOTION, 110, 100, true);
  MouseAtPixel(wxEVT_LEFT_UP, 110, 100, true);
  // The pixel size may be read after the drag, because a pan does not change the scale.
  EXPECT_NEAR(view->GetWorldWindow().x0, before.x0 - 10 * view->GetPixelSize(), 1e-9);
  view->SetViewFlags(view->GetViewFlags() | CNuboView::flagLeftToActions);

  // Blocked: the press reaches the command as a point instead.
  const TWorldRect zoomed = view->GetWorldWindow();
  view->SetViewFlags(view->GetViewFlags() | CNuboView::flagNoAltNavigation);
  MouseAtPixel(wxEVT_LEFT_DOWN, 100, 100, true);
  MouseAtPixel(wxEVT_MOTION, 150, 80, true);
  MouseAtPixel(wxEVT_LEFT_UP, 150, 80, true);
  EXPECT_DOUBLE_EQ(view->GetWorldWindow().x0, zoomed.x0);
  EXPECT_EQ(view->GetCurrentAction(), command);
  // One step taken: the press with Alt gave the line its first point, and the motion and release
  // added no other.
  EXPECT_EQ(command->GetStepCounter(), 1);
}

// With scroll bars, a bar's step moves the window by the pixels it moved:
// down the bar is down the drawing.
TEST_F(DrawingWindow, ScrollBarStepsMoveTheWindow)
{
  CNuboView* view = frame->GetView();
  view->SetViewFlags(0x4A | CNuboView::flagScrollBars);
  ASSERT_EQ(view->ApplyWorldRect({-5, -5, 5, 5}), 1);
  const TWorldRect start = view->GetWorldWindow();
  const TScrollLayout layout = view->GetScrollLayout();
  // Index 0 is the horizontal bar and 1 the vertical. With a line step of 0 the checks below would
  // hold even if the bar moved nothing.
  ASSERT_GT(layout.line[1], 0);
  // Scroll events go to the view itself, unlike the mouse and key events, which go to the canvas.
  const auto scroll = [&](wxEventType type, int orient, int position = 0) {
    wxScrollWinEvent event(type, position, orient);
    event.SetEventObject(view);
    view->GetEventHandler()->ProcessEvent(event);
  };
  scroll(wxEVT_SCROLLWIN_LINEDOWN, wxVERTICAL);
  // One line down moves the window's y0 down by the step in pixels times the pixel size, while the
  // bar's position grows by the same step.
  EXPECT_NEAR(view->GetWorldWindow().y0, start.y0 - layout.line[1] * view->GetPixelSize(), 1e-9);
  EXPECT_EQ(view->GetScrollLayout().position[1], layout.position[1] + layout.line[1]);
  scroll(wxEVT_SCROLLWIN_TOP, wxHORIZONTAL);
  EXPECT_EQ(view->GetScrollLayout().position[0], 0);
  // TOP on the horizontal bar is its left end. Bar positions are whole pixels, so the edge may
  // miss the scroll range's by up to one pixel.
  EXPECT_NEAR(view->GetWorldWindow().x0, view->GetScrollRect().x0, view->GetPixelSize());
  // Without scroll bars the codes move nothing.
  view->SetViewFlags(0x4A);
  const TWorldRect still = view->GetWorldWindow();
  scroll(wxEVT_SCROLLWIN_PAGEDOWN, wxVERTICAL);
  EXPECT_DOUBLE_EQ(view->GetWorldWindow().y0, still.y0);
}

TEST_F(DrawingWindow, ExtentsOfADrawing)
{
  CNuboView* view = frame->GetView();
  view->ZoomExtents(); // nothing drawn: nothing changes
  // Also shows that opening the window leaves no entry in the history.
  EXPECT_EQ(view->GetHistory().BackCount(), 0u);
  frame->GetDocument().AddEntity(NewDash(2, 3));
  view->ZoomExtents();
  const TWorldRect shown = view->GetWorldWindow();
  // The dash is 1 long, from x 2 to 3, and gets a twentieth of that at either side: 2 - 0.05 and 3
  // + 0.05.
  EXPECT_NEAR(shown.x0, 1.95, 1e-12);
  EXPECT_NEAR(shown.x1, 3.05, 1e-12);
  EXPECT_NEAR(shown.Height(), 0.022, 1e-12);
  // The one effective zoom is recorded; the call on the empty drawing left nothing to go back to.
  EXPECT_EQ(view->GetHistory().BackCount(), 1u);
}

TEST_F(DrawingWindow, F9AndF8ShowTheirIndicatorsOnlyWhileOn)
{
  const auto press = [&](int code) {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.SetEventObject(canvas);
    canvas->GetEventHandler()->ProcessEvent(event);
  };
  EXPECT_EQ(frame->GetStatusText(1), "");
  press(WXK_F9);
  EXPECT_EQ(frame->GetStatusText(1), "SNAP");
  press(WXK_F8);
  EXPECT_EQ(frame->GetStatusText(2), "ORTO");
  EXPECT_TRUE(frame->GetView()->IsOrthoOn());

  // Grid snap rounds the clicked point for an action that asks for points.
  CNuboView* view = frame->GetView();
  EXPECT_EQ(view->SnapToGrid(T3DPoint(2.4, -1.6, 0)).x, 2.0);
  // Rounds to the nearest grid point and does not cut off: -1.6 goes to -2, where cutting off
  // would give -1.
  EXPECT_EQ(view->SnapToGrid(T3DPoint(2.4, -1.6, 0)).y, -2.0);

  press(WXK_F9);
  press(WXK_F8);
  EXPECT_EQ(frame->GetStatusText(1), "");
  EXPECT_EQ(frame->GetStatusText(2), "");
  // With snap off the point comes back as it was given.
  EXPECT_EQ(view->SnapToGrid(T3DPoint(2.4, -1.6, 0)).x, 2.4);
}

TEST_F(DrawingWindow, DxfExportWritesTheDrawingOrTellsWhyNot)
{
  frame->GetDocument().AddEntity(new TLine(T3DPoint(0, 0, 0), T3DPoint(7, 8, 0), -1));
  // Collects the messages, so the test can count them and read that a successful export says
  // nothing.
  Platform::ScopedMessageRecorder messages;
  const std::string path = ::testing::TempDir() + "cad-export.dxf";
  EXPECT_EQ(frame->GetView()->ExportDxf(path), 1);
  EXPECT_TRUE(messages.sink.entries.empty());
  std::ifstream written(path);
  const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("LINE"), std::string::npos);
  EXPECT_NE(text.find("EOF"), std::string::npos);
  std::remove(path.c_str());

  // A folder that does not exist: 0, one message, no file.
  const std::string missing = ::testing::TempDir() + "no-such-folder/cad-export.dxf";
  EXPECT_EQ(frame->GetView()->ExportDxf(missing), 0);
  ASSERT_EQ(messages.sink.entries.size(), 1u);
  EXPECT_FALSE(std::ifstream(missing).good());
}

TEST_F(DrawingWindow, TypedZoomOptimiseShowsTheDrawing)
{
  frame->GetDocument().AddEntity(NewDash(2, 3));
  Type("zoom");
  EXPECT_EQ(frame->GetTypedText(), "");
  Type("o");
  const TWorldRect shown = frame->GetView()->GetWorldWindow();
  EXPECT_NEAR(shown.x0, 1.95, 1e-12);
  // The option ends the zoom command by itself; no Escape was sent.
  EXPECT_NE(dynamic_cast<TSelectAction*>(frame->GetView()->GetCurrentAction()), nullptr);
  // The answer is echoed after the prompt that was open, not after "Comando:".
  EXPECT_EQ(frame->GetOutputText(), "\r\nComando: zoom\r\nOttimizza\\Precedente\\Finestra: o");
}

// Looks through the active part's own list, in its order, and not inside a polycurve's members.
// Classes derived from T count too. The pointers are borrowed from the document, so take the list
// again after a command has changed the drawing.
template <class T> std::vector<T*> EntitiesOf(TCadDocument& document)
{
  std::vector<T*> found;
  for (TEntity* e : document.GetActivePart()->GetEntities())
    if (auto* t = dynamic_cast<T*>(e))
      found.push_back(t);
  return found;
}

template <class T> size_t CountOf(TCadDocument& document)
{
  return EntitiesOf<T>(document).size();
}

TEST_F(DrawingWindow, TypedCommandsDrawLinesCirclesAndTexts)
{
  TCadDocument& document = frame->GetDocument();
  for (const char* line : {"linea", "0,0", "10,0", "10,10", "c"})
    Type(line);
  // Three points give two lines, and "c" adds the third one back to the start.
  EXPECT_EQ(CountOf<TLine>(document), 3u);
  Key(WXK_ESCAPE);
  for (const char* line : {"cerchio", "5,5", "2"})
    Type(line);
  ASSERT_EQ(CountOf<TCircle>(document), 1u);
  Key(WXK_ESCAPE);
  for (const char* line : {"testo", "1,1", "0.5", "0", "Pilastro"})
    Type(line);
  EXPECT_EQ(CountOf<TText>(document), 1u);
  Key(WXK_ESCAPE);
  EXPECT_NE(dynamic_cast<TSelectAction*>(frame->GetView()->GetCurrentAction()), nullptr);
  // The view draws them and picks them.
  ClickAfterRedraw(T2DPoint(5, 0));
  // (5,0) is on the first line. The circle reaches down no further than y 3 and so cannot be what
  // was hit.
  EXPECT_EQ(document.GetSelection().GetSelectedCount(), 1);
  // Three lines, a circle and a text are one step each, 3 + 1 + 1 = 5. Picking an entity adds no
  // step.
  EXPECT_EQ(document.GetJournal().GetUndoCount(), 5);
}

// Arcs typed in the window: a centre, a start and a typed angle; two
// points and a radius (the centre left of the chord).
TEST_F(DrawingWindow, TypedArcsByAngleAndByRadius)
{
  TCadDocument& document = frame->GetDocument();
  for (const char* line : {"arco", "0,0", "2,0", "90"})
    Type(line);
  auto arcs = EntitiesOf<TArc>(document);
  ASSERT_EQ(arcs.size(), 1u);
  // A quarter turn counterclockwise about the origin takes the start (2,0) to (0,2).
  EXPECT_NEAR(arcs[0]->GetEndPoint2(1).x, 0, 1e-12);
  EXPECT_NEAR(arcs[0]->GetEndPoint2(1).y, 2, 1e-12);
  EXPECT_NEAR(arcs[0]->GetRadius(), 2, 1e-12);
  Key(WXK_ESCAPE);
  for (const char* line : {"ARCOPPR", "0,0", "2,0", "1.5"})
    Type(line);
  // The list is taken anew, since the first one was made before this arc existed.
  arcs = EntitiesOf<TArc>(document);
  ASSERT_EQ(arcs.size(), 2u);
  EXPECT_NEAR(arcs[1]->GetCentre().x, 1, 1e-12);
  // The centre is over the chord's middle at the height sqrt(1.5² - 1²) = sqrt(1.25) = 1.1180340.
  EXPECT_NEAR(arcs[1]->GetCentre().y, 1.1180340, 1e-7);
  // The shorter of the two possible arcs: its angle is 2 * asin(1 / 1.5) = 1.4594553, times the
  // radius 1.5.
  EXPECT_NEAR(arcs[1]->GetLength(), 2.1891830, 1e-7);
  Key(WXK_ESCAPE);
  EXPECT_EQ(document.GetJournal().GetUndoCount(), 2);
}

TEST_F(DrawingWindow, TypedPolycurveTurnsIntoATangentArcOnF4)
{
  TCadDocument& document = frame->GetDocument();
  for (const char* line : {"policurva", "0,0", "10,0"})
    Type(line);
  // The view paints the member the action holds, before the drawing has it.
  Mouse(wxEVT_MOTION, T2DPoint(15, 5));
  frame->GetView()->Refresh();
  GuiTest::Pump();
  EXPECT_TRUE(EntitiesOf<TPolycurve>(document).empty());
  wxKeyEvent f4(wxEVT_KEY_DOWN);
  f4.m_keyCode = WXK_F4;
  f4.SetEventObject(canvas);
  canvas->GetEventHandler()->ProcessEvent(f4);
  Type("20,10");
  // Return with nothing typed ends the polycurve. Until then its members are held by the action
  // and the document has no curve.
  Key(WXK_RETURN);
  const auto curves = EntitiesOf<TPolycurve>(document);
  ASSERT_EQ(curves.size(), 1u);
  ASSERT_EQ(curves[0]->GetMemberCount(), 2u);
  auto* arc = dynamic_cast<TArc*>(curves[0]->GetMember(1));
  ASSERT_NE(arc, nullptr);
  // The arc leaves (10,0) along the line's direction, so its centre is straight above at x 10.
  // Being equally far from (10,0) and (20,10), it is (10,10), with radius 10.
  EXPECT_NEAR(arc->GetCentre().x, 10, 1e-9);
  EXPECT_NEAR(arc->GetCentre().y, 10, 1e-9);
  // The whole chain is one undo step, however many segments were typed.
  EXPECT_EQ(document.GetJournal().GetUndoCount(), 1);
  Key(WXK_ESCAPE);
  // The view draws it and picks it as one entity.
  ClickAfterRedraw(T2DPoint(5, 0));
  EXPECT_EQ(document.GetSelection().GetSelectedCount(), 1);
}

// Backspace with nothing typed takes the last segment back; with typed
// characters it leaves the chain alone.
TEST_F(DrawingWindow, BackspaceTakesTheLastPolycurveSegmentBack)
{
  TCadDocument& document = frame->GetDocument();
  for (const char* line : {"policurva", "0,0", "10,0", "10,10"})
    Type(line);
  auto* action = dynamic_cast<TPolycurveAction*>(frame->GetView()->GetCurrentAction());
  ASSERT_NE(action, nullptr);
  ASSERT_EQ(action->GetMemberCount(), 2u);
  Key('5');
  Key(WXK_BACK);
  // This Backspace removed the typed 5, so both segments are still there.
  EXPECT_EQ(action->GetMemberCount(), 2u);
  // Hands the line to the view directly, leaving the typed text empty, so the next Backspace acts
  // on the chain.
  frame->GetView()->CommandText("0,10");
  ASSERT_EQ(action->GetMemberCount(), 3u);
  Key(WXK_BACK);
  Key(WXK_BACK);
  // Two segments taken back from three leave the one from (0,0) to (10,0), so the point typed next
  // starts at (10,0).
  ASSERT_EQ(action->GetMemberCount(), 1u);
  Type("0,10");
  Key(WXK_RETURN);
  const auto curves = EntitiesOf<TPolycurve>(document);
  ASSERT_EQ(curves.size(), 1u);
  ASSERT_EQ(curves[0]->GetMemberCount(), 2u);
  EXPECT_NEAR(curves[0]->GetMember(1)->GetEndPoint2(0).x, 10, 1e-12);
  EXPECT_NEAR(curves[0]->GetMember(1)->GetEndPoint2(1).y, 10, 1e-12);
}

// A double click on a transition opens its dialog from the view.
TEST_F(DrawingWindow, DoubleClickOnATransitionOpensItsDialog)
{
  TCadDocument& document = frame->GetDocument();
  auto* line = new TLine(T3DPoint(-10, 0, 0), T3DPoint(0, 0, 0), -1);
  // Radius 5 about (0,5), starting at the arc's lowest point, where the line ends. Both run along
  // x there, so they meet without a corner.
  auto* arc = new TArc(T3DPoint(0, 5, 0), T3DPoint(0, 0, 0), T3DPoint(5, 5, 0), 1, -1);
  document.AddEntity(line);
  document.AddEntity(arc);
  line->Connect(arc, 0);
  TClothoid* clothoid = TClothoid::InsertBetween(line, arc);
  // The curve is fitted before it is added. Its middle is then asked of the curve itself, so the
  // click below does not rest on a position worked out by hand.
  ASSERT_EQ(clothoid->Fit(2, 0), 1);
  document.AddEntity(clothoid);
  ASSERT_EQ(frame->GetView()->ApplyWorldRect({-10, -10, 10, 10}), 1);
  T3DPoint middle;
  ASSERT_TRUE(clothoid->GetPointAtDistance(clothoid->GetLength() / 2, middle));

  std::vector<wxString> titles;
  // Cancels the dialog as soon as it is to be shown, so the test does not wait for a user, and
  // keeps its title for the checks.
  GuiTest::ModalAnswer answer([&](wxDialog* dialog) {
    titles.push_back(dialog->GetTitle());
    return int(wxID_CANCEL);
  });
  Mouse(wxEVT_LEFT_DCLICK, T2DPoint(-8, 3)); // nothing there
  EXPECT_TRUE(titles.empty());
  Mouse(wxEVT_MOTION, T2DPoint(middle.x, middle.y));
  Mouse(wxEVT_LEFT_DCLICK, T2DPoint(middle.x, middle.y));
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_TRUE(titles[0] == wxString::FromUTF8("Entità curva di transizione"));
  // Entities added straight to the document make no journal step, and neither does the cancelled
  // dialog, so the count is 0.
  EXPECT_EQ(document.GetJournal().GetUndoCount(), 0);
}

// A line and an arc picked (the second with Shift), then "Clotoide" and
// K typed: the transition joins them as one step; the view draws it.
TEST_F(DrawingWindow, TypedTransitionJoinsThePickedCurves)
{
  TCadDocument& document = frame->GetDocument();
  auto* line = new TLine(T3DPoint(-10, 0, 0), T3DPoint(0, 0, 0), -1);
  auto* arc = new TArc(T3DPoint(0, 5, 0), T3DPoint(0, 0, 0), T3DPoint(5, 5, 0), 1, -1);
  document.AddEntity(line);
  document.AddEntity(arc);
  line->Connect(arc, 0);
  // Brings both curves into the window before world points are turned into pixels for the clicks.
  ASSERT_EQ(frame->GetView()->ApplyWorldRect({-12, -6, 12, 12}), 1);
  Mouse(wxEVT_MOTION, T2DPoint(-5, 0));
  Mouse(wxEVT_LEFT_DOWN, T2DPoint(-5, 0));
  Mouse(wxEVT_LEFT_UP, T2DPoint(-5, 0));
  // (5,5) is the arc's far end, well away from the line. Shift adds it to the line already picked.
  Mouse(wxEVT_MOTION, T2DPoint(5, 5), true);
  Mouse(wxEVT_LEFT_DOWN, T2DPoint(5, 5), true);
  Mouse(wxEVT_LEFT_UP, T2DPoint(5, 5), true);
  ASSERT_EQ(document.GetSelection().GetSelectedCount(), 2);
  Type("clotoide");
  Type("2");
  const auto transitions = EntitiesOf<TClothoid>(document);
  ASSERT_EQ(transitions.size(), 1u);
  // The line runs into the arc at (0,0), so it is the incoming curve whatever the order of picking
  // would suggest.
  EXPECT_EQ(transitions[0]->GetIncoming(), line);
  EXPECT_EQ(transitions[0]->GetOutgoing(), arc);
  EXPECT_EQ(document.GetJournal().GetUndoCount(), 1);
  EXPECT_NE(dynamic_cast<TSelectAction*>(frame->GetView()->GetCurrentAction()), nullptr);
  frame->GetView()->Refresh();
  GuiTest::Pump();
}

// F4 twice in "Policurva": the points typed make one spline member, shown
// as they come.
TEST_F(DrawingWindow, TypedPolycurveSplineKind)
{
  TCadDocument& document = frame->GetDocument();
  for (const char* line : {"policurva", "0,0", "5,0"})
    Type(line);
  wxKeyEvent f4(wxEVT_KEY_DOWN);
  f4.m_keyCode = WXK_F4;
  f4.SetEventObject(canvas);
  canvas->GetEventHandler()->ProcessEvent(f4);
  // The first F4 goes from line to arc, the second from arc to spline.
  canvas->GetEventHandler()->ProcessEvent(f4);
  for (const char* line : {"7,3", "9,0"})
    Type(line);
  // Moves the pointer and paints while the spline is unfinished, so the drawing of the pending
  // member is run too.
  Mouse(wxEVT_MOTION, T2DPoint(9, -3));
  frame->GetView()->Refresh();
  GuiTest::Pump();
  Key(WXK_RETURN);
  const auto curves = EntitiesOf<TPolycurve>(document);
  ASSERT_EQ(curves.size(), 1u);
  // The line to (5,0) and one spline through both later points, not one member for each point.
  ASSERT_EQ(curves[0]->GetMemberCount(), 2u);
  EXPECT_NE(dynamic_cast<TBSpline*>(curves[0]->GetMember(1)), nullptr);
  frame->GetView()->Refresh();
  GuiTest::Pump();
}

TEST_F(DrawingWindow, TypedBSplineIsDrawnAndUndone)
{
  TCadDocument& document = frame->GetDocument();
  // The empty last text is a bare Return that ends the first, open spline. The command keeps
  // running, so the next points start a second spline without its name being typed again, and "c"
  // closes that one.
  for (const char* line : {"bspline", "0,0", "2,2", "4,0", "6,2", ""})
    Type(line);
  ASSERT_EQ(CountOf<TBSpline>(document), 1u);
  for (const char* line : {"0,5", "2,7", "4,5", "c"})
    Type(line);
  ASSERT_EQ(CountOf<TBSpline>(document), 2u);
  Key(WXK_ESCAPE);
  // The view draws both, knot markers and all.
  frame->GetView()->Refresh();
  GuiTest::Pump();
  EXPECT_EQ(document.GetJournal().GetUndoCount(), 2);
  ASSERT_EQ(document.GetJournal().Undo(&document, nullptr), 1);
  // The undo takes away the later spline alone; the redo below brings it back, and the view then
  // paints the restored entity.
  EXPECT_EQ(CountOf<TBSpline>(document), 1u);
  ASSERT_EQ(document.GetJournal().Redo(&document, nullptr), 1);
  EXPECT_EQ(CountOf<TBSpline>(document), 2u);
  frame->GetView()->Refresh();
  GuiTest::Pump();
}

} // namespace

namespace {

TEST_F(DrawingWindow, TypedCommandsPlaceConstructionGeometry)
{
  TCadDocument& document = frame->GetDocument();
  for (const char* line : {"lineacostr", "0,0", "3,4"})
    Type(line);
  Key(WXK_ESCAPE);
  for (const char* line : {"cerchiocostr", "5,5", "2"})
    Type(line);
  Key(WXK_ESCAPE);
  for (const char* line : {"punto", "1,2", "7,7"})
    Type(line);
  Key(WXK_ESCAPE);
  EXPECT_EQ(CountOf<TBuildLine>(document), 1u);
  EXPECT_EQ(CountOf<TBuildCircle>(document), 1u);
  // "punto" makes a point of each position typed, so two lines give two entities.
  EXPECT_EQ(CountOf<TBuildPoint>(document), 2u);
  // One line, one circle and two points, each a step of its own: 1 + 1 + 2 = 4.
  EXPECT_EQ(document.GetJournal().GetUndoCount(), 4);
  // The view draws them.
  frame->GetView()->Refresh();
  GuiTest::Pump();
}

} // namespace
