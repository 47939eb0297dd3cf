#include <cmath>
#include <gtest/gtest.h>
#include <string>

#include <wx/glcanvas.h>

#include "cad/SelectAction.h"
#include "cad/ui/CadFrame.h"
#include "cad/ui/NuboView.h"
#include "cad/TestEntities.h"
#include "foundation/Part.h"
#include "graphics/ViewState.h"
#include "support/GuiTest.h"

namespace {

class DrawingWindow : public ::testing::Test {
protected:
  void SetUp() override
  {
    frame = new CCadFrame;
    frame->Show();
    ASSERT_TRUE(GuiTest::PumpUntil([&] { return frame->GetView()->IsShownOnScreen(); }));
    GuiTest::Pump();
    canvas = frame->GetView()->GetCanvas();
  }
  void TearDown() override
  {
    frame->Destroy();
    GuiTest::Pump();
  }
  void Mouse(wxEventType type, const T2DPoint& world, bool shift = false)
  {
    const CPoint pixel = frame->GetView()->GetViewState().WorldToWindow2D(world);
    wxMouseEvent event(type);
    event.SetPosition(wxPoint(pixel.x, pixel.y));
    event.SetShiftDown(shift);
    event.SetEventObject(canvas);
    canvas->GetEventHandler()->ProcessEvent(event);
  }
  void Key(int code)
  {
    wxKeyEvent event(wxEVT_CHAR);
    event.m_keyCode = code;
    event.SetEventObject(canvas);
    canvas->GetEventHandler()->ProcessEvent(event);
  }
  void Type(const std::string& text)
  {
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
  EXPECT_EQ(GetGlobalDocument(), &frame->GetDocument());
}

TEST_F(DrawingWindow, TypedLinesReachTheCommandLine)
{
  Type("xyz");
  EXPECT_EQ(frame->GetOutputText(), "\r\nComando: xyz\r\nComando sconosciuto\"XYZ\".");
  EXPECT_EQ(frame->GetTypedText(), "");
  // A name holding a format is printed as text.
  Type("%s%n");
  EXPECT_NE(frame->GetOutputText().find("\"%S%N\"."), std::string::npos);
  // Journal-only commands say nothing.
  const std::string before = frame->GetOutputText();
  Type("deleteselection");
  EXPECT_EQ(frame->GetOutputText(), before + "\r\nComando: deleteselection");
}

TEST_F(DrawingWindow, ClicksAndDragsSelect)
{
  TCadDocument& document = frame->GetDocument();
  auto* left = NewDash(-5, 0);
  auto* right = NewDash(3, 0);
  document.AddEntity(left);
  document.AddEntity(right);

  Mouse(wxEVT_MOTION, T2DPoint(-5, 0));
  Mouse(wxEVT_LEFT_DOWN, T2DPoint(-5, 0));
  Mouse(wxEVT_LEFT_UP, T2DPoint(-5, 0));
  EXPECT_TRUE(left->IsSelected());
  EXPECT_FALSE(right->IsSelected());
  EXPECT_NE(frame->GetStatusText(0).find("Seleziona in X: -5"), std::string::npos) << frame->GetStatusText(0);

  // Leftwards over the right dash's left end and the whole left one: both.
  Mouse(wxEVT_LEFT_DOWN, T2DPoint(3.5, 1));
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

} // namespace
