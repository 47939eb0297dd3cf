// The drawing window as a user works in it: shown and raised over a world
// window of (-10, -10) to (20, 20), driven by the real keyboard and mouse of
// the (virtual) display.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include <wx/glcanvas.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "cad/SelectAction.h"
#include "cad/entities/Circle.h"
#include "cad/entities/Line.h"
#include "cad/ui/CadFrame.h"
#include "cad/ui/DrawingFrame.h"
#include "cad/ui/NuboView.h"
#include "foundation/Part.h"
#include "graphics/ViewState.h"
#include "support/GuiTest.h"

// The drawing's entities, one text each, in their order.
inline std::vector<std::string> Entities(TCadDocument& document)
{
  std::vector<std::string> found;
  char text[160];
  for (TEntity* e : document.GetRootPart()->GetEntities()) {
    if (auto* line = dynamic_cast<TLine*>(e)) {
      std::snprintf(text, sizeof text, "line %g,%g %g,%g", line->GetStart().x, line->GetStart().y,
                    line->GetEnd().x, line->GetEnd().y);
    } else if (auto* circle = dynamic_cast<TCircle*>(e)) {
      std::snprintf(text, sizeof text, "circle %g,%g r %g", circle->GetCentre().x, circle->GetCentre().y,
                    circle->GetRadius());
    } else {
      std::snprintf(text, sizeof text, "%s", e->GetRuntimeClass()->m_lpszClassName);
    }
    found.push_back(text);
  }
  return found;
}

class EditingWindow : public ::testing::Test {
protected:
  void SetUp() override
  {
    frame = OpenDrawingFrame();
    frame->Raise();
    view = frame->GetView();
    canvas = view->GetCanvas();
    ASSERT_EQ(view->ApplyWorldRect({-10, -10, 20, 20}), 1);
    GuiTest::Pump();
  }
  void TearDown() override { CloseDrawingFrame(frame); }

  // The focus on a window, as a click gives it.
  void Focus(wxWindow* window)
  {
    window->SetFocus();
    ASSERT_TRUE(GuiTest::PumpUntil([&] { return wxWindow::FindFocus() == window; }));
  }
  // Lines typed on the keyboard into the command field, each ended by Enter.
  void TypeLines(std::initializer_list<const char*> lines)
  {
    Focus(frame->GetCommandField());
    for (const char* line : lines) {
      ASSERT_TRUE(keys.Text(line));
      ASSERT_TRUE(keys.Char(WXK_RETURN));
      GuiTest::Pump();
    }
  }
  void Press(int key, int modifiers = wxMOD_NONE)
  {
    ASSERT_TRUE(keys.Char(key, modifiers));
    GuiTest::Pump();
  }
  // A click of the mouse at a world point of the drawing, or at a client
  // pixel of the view.
  void ClickAt(double x, double y)
  {
    const wxPoint pixel = PixelOf(x, y);
    ClickAtPixel(pixel.x, pixel.y);
  }
  void ClickAtPixel(int x, int y)
  {
    MoveToPixel(x, y);
    ASSERT_TRUE(keys.MouseClick());
    GuiTest::Pump();
  }
  void MoveToPixel(int x, int y)
  {
    ASSERT_TRUE(keys.MouseMove(canvas->ClientToScreen(wxPoint(x, y))));
    GuiTest::Pump();
  }
  wxPoint PixelOf(double x, double y)
  {
    const CPoint pixel = view->GetViewState().WorldToWindow2D(T2DPoint(x, y));
    return wxPoint(pixel.x, pixel.y);
  }
  bool Idle() { return dynamic_cast<TSelectAction*>(view->GetCurrentAction()) != nullptr; }

  CCadFrame* frame = nullptr;
  CNuboView* view = nullptr;
  wxWindow* canvas = nullptr;
  wxUIActionSimulator keys;
};
