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
  EXPECT_EQ(trace.sink.lines[0], "\r\nComando sconosciuto\"NESSUNO\".");
}

} // namespace
