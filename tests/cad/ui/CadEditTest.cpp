// The drawing window's edit commands as a user reaches them, with real key
// presses and clicks on the virtual display: undo, redo and delete from the
// keys and the menus' drop-down lists, the keys that reach the running
// command wherever the focus is, and the output pane's newest line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <wx/glcanvas.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include "cad/SelectAction.h"
#include "cad/ViewCommands.h"
#include "cad/actions/PolycurveAction.h"
#include "cad/entities/Circle.h"
#include "cad/entities/Line.h"
#include "cad/ui/CadFrame.h"
#include "cad/ui/DrawingFrame.h"
#include "cad/ui/EditingWindow.h"
#include "cad/ui/NuboView.h"
#include "foundation/Part.h"
#include "graphics/ViewState.h"
#include "support/GuiTest.h"

namespace {

// Draw a line and a circle, pick the circle and delete it with the Delete
// key, undo twice and redo once with Ctrl+Z and Ctrl+Y (the second undo
// with the focus in the command field): the drawing at each step.
TEST_F(EditingWindow, DeleteUndoAndRedoFromTheKeyboardAndMouse)
{
  TCadDocument& document = frame->GetDocument();
  TypeLines({"linea", "0,0", "10,0"});
  Press(WXK_ESCAPE);
  TypeLines({"cerchio", "5,6", "2"});
  Press(WXK_ESCAPE);
  ASSERT_TRUE(Idle());
  const std::vector<std::string> both{"line 0,0 10,0", "circle 5,6 r 2"};
  const std::vector<std::string> lineOnly{"line 0,0 10,0"};
  ASSERT_EQ(Entities(document), both);

  ClickAt(7, 6); // on the circle
  ASSERT_EQ(document.GetSelection().GetSelectedCount(), 1);
  ASSERT_EQ(wxWindow::FindFocus(), canvas);
  Press(WXK_DELETE);
  EXPECT_EQ(Entities(document), lineOnly);
  EXPECT_EQ(frame->GetTypedText(), "");

  Press('Z', wxMOD_CONTROL);
  EXPECT_EQ(Entities(document), both);
  Focus(frame->GetCommandField());
  Press('Z', wxMOD_CONTROL);
  EXPECT_EQ(Entities(document), lineOnly);
  Press('Y', wxMOD_CONTROL);
  EXPECT_EQ(Entities(document), both);
  EXPECT_EQ(view->GetUndoList(), (std::vector<std::string>{"Cerchio", "Linea"}));
  EXPECT_EQ(view->GetRedoList(), std::vector<std::string>{"CancellaEntit"});
  EXPECT_EQ(frame->GetTypedText(), "");
}

// The drop-down lists name the steps, the next first; picking the second
// name undoes two steps. The menu's commands do one step each.
TEST_F(EditingWindow, StepListsAndMenuCommands)
{
  TCadDocument& document = frame->GetDocument();
  TypeLines({"linea", "0,0", "10,0", "10,10"});
  Press(WXK_ESCAPE);
  TypeLines({"cerchio", "5,6", "2"});
  Press(WXK_ESCAPE);
  wxMenu* list = frame->FillStepList(true);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetMenuItemCount(), 3u);
  EXPECT_EQ(list->FindItemByPosition(0)->GetItemLabelText(), "Cerchio");
  EXPECT_EQ(list->FindItemByPosition(2)->GetItemLabelText(), "Linea");
  wxCommandEvent second(wxEVT_MENU, list->FindItemByPosition(1)->GetId());
  second.SetEventObject(frame);
  frame->GetEventHandler()->ProcessEvent(second);
  EXPECT_EQ(Entities(document), std::vector<std::string>{"line 0,0 10,0"});
  wxMenu* redo = frame->FillStepList(false);
  ASSERT_EQ(redo->GetMenuItemCount(), 2u);
  EXPECT_EQ(redo->FindItemByPosition(0)->GetItemLabelText(), "Linea");

  const auto menu = [&](int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(event);
  };
  menu(wxID_REDO);
  EXPECT_EQ(Entities(document).size(), 2u);
  menu(wxID_UNDO);
  EXPECT_EQ(Entities(document).size(), 1u);
  // Ripristina's list filled again has both steps.
  EXPECT_EQ(frame->FillStepList(false)->GetMenuItemCount(), 2u);
}

// With the focus in the command field, Esc ends the running command, F8
// and F9 switch ortho and snap, F4 turns the polycurve's next segment into
// an arc; Delete there deletes typed characters, never types one.
TEST_F(EditingWindow, KeysReachTheCommandFromTheCommandField)
{
  TypeLines({"linea", "0,0"});
  ASSERT_FALSE(Idle());
  Press(WXK_ESCAPE);
  EXPECT_TRUE(Idle());
  Press(WXK_F8);
  EXPECT_EQ(frame->GetStatusText(2), "ORTO");
  Press(WXK_F9);
  EXPECT_EQ(frame->GetStatusText(1), "SNAP");
  Press(WXK_F9);
  Press(WXK_F8);
  EXPECT_FALSE(view->IsOrthoOn());

  TypeLines({"policurva", "0,0", "5,0"});
  auto* polycurve = dynamic_cast<TPolycurveAction*>(view->GetCurrentAction());
  ASSERT_NE(polycurve, nullptr);
  const int kind = polycurve->GetSegmentKind();
  Press(WXK_F4);
  EXPECT_NE(polycurve->GetSegmentKind(), kind);
  Press(WXK_ESCAPE);
  EXPECT_TRUE(Idle());

  // Typed "lineax", the x deleted again with Left and Delete.
  ASSERT_TRUE(keys.Text("lineax"));
  Press(WXK_LEFT);
  Press(WXK_DELETE);
  EXPECT_EQ(frame->GetTypedText(), "linea");
  Press(WXK_RETURN);
  EXPECT_FALSE(Idle());
  Press(WXK_ESCAPE);
  // In the drawing the Delete key types nothing either.
  Focus(canvas);
  Press(WXK_DELETE);
  EXPECT_EQ(frame->GetTypedText(), "");
}

// "cerchio" typed while a line waits for its next point starts the circle:
// the centre and radius typed after it make a circle, not two lines.
TEST_F(EditingWindow, ACommandNameAtAPointPromptStartsThatCommand)
{
  TypeLines({"linea", "0,0"});
  ASSERT_TRUE(keys.MouseMove(canvas->ClientToScreen(wxPoint(700, 50))));
  GuiTest::Pump();
  TypeLines({"cerchio", "5,5", "2"});
  EXPECT_EQ(Entities(frame->GetDocument()), std::vector<std::string>{"circle 5,5 r 2"});
  TypeLines({"pippo"});
  EXPECT_NE(frame->GetOutputText().rfind("\r\nPunto non valido."), std::string::npos);
  EXPECT_EQ(Entities(frame->GetDocument()).size(), 1u);
}

// The pane keeps its newest line in sight as messages come.
TEST_F(EditingWindow, OutputPaneShowsItsNewestLine)
{
  for (int i = 0; i < 12; ++i)
    view->CommandText("nome" + std::to_string(i));
  wxTextCtrl* pane = frame->GetOutputPane();
  ASSERT_TRUE(GuiTest::PumpUntil([&] {
    long at = 0;
    const wxTextCtrlHitTestResult hit = pane->HitTest(wxPoint(4, pane->GetClientSize().y - 6), &at);
    long column = 0, row = 0;
    return hit != wxTE_HT_UNKNOWN && pane->PositionToXY(at, &column, &row) &&
           row == pane->GetNumberOfLines() - 1;
  })) << frame->GetOutputText();
  EXPECT_NE(frame->GetOutputText().find("Comando sconosciuto \"NOME11\"."), std::string::npos);
}

} // namespace
