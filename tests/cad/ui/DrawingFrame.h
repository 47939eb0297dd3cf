// The drawing window as the tests open it: shown, with its view on screen.
#pragma once

#include <gtest/gtest.h>

#include "cad/ui/CadFrame.h"
#include "cad/ui/NuboView.h"
#include "support/GuiTest.h"

inline CCadFrame* OpenDrawingFrame()
{
  auto* frame = new CCadFrame;
  frame->Show();
  EXPECT_TRUE(GuiTest::PumpUntil([&] { return frame->GetView()->IsShownOnScreen(); }));
  GuiTest::Pump();
  return frame;
}

// The same, its view drawing through OpenGL or through the device.
inline CCadFrame* OpenDrawingFrameIn(bool openGL)
{
  CCadFrame* frame = OpenDrawingFrame();
  CNuboView* view = frame->GetView();
  view->SetOpenGLRouting(openGL);
  EXPECT_TRUE(GuiTest::PumpUntil([&] { return !openGL || view->IsLaidOut(); }));
  return frame;
}

inline void CloseDrawingFrame(CCadFrame* frame)
{
  frame->Destroy();
  GuiTest::Pump();
}
