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

inline void CloseDrawingFrame(CCadFrame* frame)
{
  frame->Destroy();
  GuiTest::Pump();
}
