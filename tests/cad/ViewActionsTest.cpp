#include <gtest/gtest.h>

#include "cad/ActionTestSupport.h"
#include "cad/SelectAction.h"
#include "cad/ViewActions.h"
#include "platform/core/MessageSink.h"

namespace {

class ZoomCommand : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_EQ(StartAction(&view, new TSelectAction), 1);
    bottom = view.current;
    ASSERT_EQ(StartAction(&view, new TZoomAction), 1);
  }
  TestActionView view;
  TAction* bottom = nullptr;
};

TEST_F(ZoomCommand, OffersItsOptionsAndEndsWithOne)
{
  EXPECT_EQ(view.line.prompt, "Ottimizza\\Precedente\\Finestra: ");
  EXPECT_EQ(view.current->OnCommandText("o"), 1);
  EXPECT_EQ(view.extents, 1);
  EXPECT_EQ(view.current, bottom);
  EXPECT_EQ(view.line.prompt, "Comando: ");

  ASSERT_EQ(StartAction(&view, new TZoomAction), 1);
  EXPECT_EQ(view.current->OnCommandText("PRECEDENTE"), 1);
  EXPECT_EQ(view.previous, 1);
  EXPECT_EQ(view.current, bottom);
}

// Pixels are tenths of a unit, y up from 600; the view's aspect is 2.
TEST_F(ZoomCommand, WindowKeepsTheMovingCornerAndTheAspect)
{
  EXPECT_EQ(view.current->OnCommandText("f"), 1);
  view.current->OnLButtonDown(0, 0, 600); // (0, 0)
  view.current->OnLButtonUp(0, 100, 580); // (10, 2): wider than 2:1
  EXPECT_EQ(view.pushes, 1);
  EXPECT_DOUBLE_EQ(view.window.x0, 0.0);
  EXPECT_DOUBLE_EQ(view.window.x1, 10.0);
  EXPECT_DOUBLE_EQ(view.window.y0, -3.0);
  EXPECT_DOUBLE_EQ(view.window.y1, 2.0);
  EXPECT_EQ(view.current, bottom);

  // A click without a drag changes nothing.
  ASSERT_EQ(StartAction(&view, new TZoomAction), 1);
  view.current->OnLButtonDown(0, 50, 500);
  view.current->OnLButtonUp(0, 50, 500);
  EXPECT_EQ(view.pushes, 1);
  EXPECT_EQ(view.current, bottom);
}

TEST_F(ZoomCommand, AnotherNameStillStartsACommand)
{
  Platform::ScopedTraceRecorder trace;
  EXPECT_EQ(view.current->OnCommandText("nessuno"), 0);
  ASSERT_EQ(trace.sink.lines.size(), 1u);
  EXPECT_EQ(trace.sink.lines[0], "\r\nComando sconosciuto \"NESSUNO\".");
}

// Pan and the drag zoom run over the bottom action and give it back at
// the release; neither pushes the view history.
class ViewDrags : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_EQ(StartAction(&view, new TSelectAction), 1);
    bottom = view.current;
  }
  TInputValue Int(int v)
  {
    TInputValue value;
    value.SetInt(v);
    return value;
  }
  TestActionView view; // a tenth of a unit a pixel; a screen 800 high
  TAction* bottom = nullptr;
};

TEST_F(ViewDrags, PanFollowsTheCursor)
{
  ASSERT_EQ(StartAction(&view, new TPanAction, Int(1), Int(1)), 1);
  EXPECT_EQ(view.current->GetKind(), kindView);
  EXPECT_EQ(view.current->GetCursor(), panCursor);
  view.current->OnLButtonDown(0, 100, 100);
  view.current->OnMouseMove(0, 150, 80);
  // 50 pixels right and 20 up: the window goes 5 left and 2 down.
  EXPECT_DOUBLE_EQ(view.window.x0, -5.0);
  EXPECT_DOUBLE_EQ(view.window.y0, -2.0);
  view.current->OnMouseMove(0, 90, 130);
  view.current->OnLButtonUp(0, 90, 130);
  EXPECT_DOUBLE_EQ(view.window.x0, 1.0);
  EXPECT_DOUBLE_EQ(view.window.x1, 81.0);
  EXPECT_DOUBLE_EQ(view.window.y0, 3.0);
  EXPECT_EQ(view.pushes, 0);
  EXPECT_EQ(view.current, bottom);
}

struct DragZoomCase {
  int dy;       // pixels down the screen
  double width; // of the window afterwards, from 80
};

class DragZoom : public ViewDrags, public ::testing::WithParamInterface<DragZoomCase> {};

// A quarter of the screen up halves the window about its centre, down
// doubles it; no move changes nothing.
TEST_P(DragZoom, ByTheShareOfTheScreen)
{
  ASSERT_EQ(StartAction(&view, new TZoomInOutAction, Int(TZoomInOutAction::dragFlag | 1)), 1);
  EXPECT_EQ(view.current->GetCursor(), zoomInOutCursor);
  view.current->OnLButtonDown(0, 300, 400);
  view.current->OnMouseMove(0, 300, 400 + GetParam().dy / 2);
  view.current->OnLButtonUp(0, 300, 400 + GetParam().dy);
  EXPECT_NEAR(view.window.x1 - view.window.x0, GetParam().width, 1e-12);
  EXPECT_NEAR(view.window.y1 - view.window.y0, GetParam().width * 0.75, 1e-12);
  EXPECT_NEAR(view.window.x0 + view.window.x1, 80.0, 1e-12);
  EXPECT_NEAR(view.window.y0 + view.window.y1, 60.0, 1e-12);
  EXPECT_EQ(view.pushes, 0);
  EXPECT_EQ(view.current, bottom);
}

INSTANTIATE_TEST_SUITE_P(Table, DragZoom,
                         ::testing::Values(DragZoomCase{-200, 40.0}, DragZoomCase{200, 160.0},
                                           DragZoomCase{0, 80.0}, DragZoomCase{-100, 80.0 / 1.5}));

// The flag word 1 or 2 is one step of 1.5 in or out about the centre,
// pushed on the history; the action ends at once.
TEST_F(ViewDrags, StepsEndAtOnce)
{
  ASSERT_EQ(StartAction(&view, new TZoomInOutAction, Int(1)), 1);
  EXPECT_EQ(view.current, bottom);
  EXPECT_NEAR(view.window.x1 - view.window.x0, 80.0 / 1.5, 1e-12);
  EXPECT_NEAR(view.window.x0 + view.window.x1, 80.0, 1e-12);
  TInputValue twice;
  twice.SetDouble(2.9); // truncated to 2: out
  ASSERT_EQ(StartAction(&view, new TZoomInOutAction, twice), 1);
  EXPECT_NEAR(view.window.x1 - view.window.x0, 80.0, 1e-12);
  EXPECT_EQ(view.pushes, 2);
  EXPECT_EQ(view.current, bottom);
}

} // namespace
