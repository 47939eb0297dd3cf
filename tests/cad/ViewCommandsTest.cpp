// The view's edit commands and typed command names, on a drawing with no
// window: undo and redo through the journal with their name lists, the
// deletion of the selection, and what a point prompt does with a name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/DrawingActionFixture.h"
#include "cad/ViewActions.h"
#include "cad/ViewCommands.h"
#include "cad/entities/Circle.h"
#include "cad/entities/Line.h"

namespace {

class ViewCommands : public DrawingActionTest<> {
protected:
  TAction* Bottom()
  {
    TAction* action = view.current;
    while (action && action->GetPreviousAction())
      action = action->GetPreviousAction();
    return action;
  }
  std::vector<std::string> RedoNames() { return GetRedoList(&view); }
  size_t EntityCount() { return view.document.GetRootPart()->GetEntities().size(); }
};

TEST_F(ViewCommands, UndoAndRedoStepsWithTheirNameLists)
{
  Type({"Linea", "0,0", "10,0", "10,10"});
  Type({"Cerchio", "5,5", "2"});
  ASSERT_EQ(Placed<TLine>().size(), 2u);
  ASSERT_EQ(Placed<TCircle>().size(), 1u);
  EXPECT_EQ(GetUndoList(&view), (std::vector<std::string>{"Cerchio", "Linea", "Linea"}));
  EXPECT_TRUE(RedoNames().empty());

  // Two steps at once, the circle running: it ends first.
  ASSERT_NE(view.current, Bottom());
  EXPECT_EQ(UndoRedo(&view, idEditUndo, 2), 2);
  EXPECT_EQ(view.current, Bottom());
  EXPECT_TRUE(Placed<TCircle>().empty());
  EXPECT_EQ(Placed<TLine>().size(), 1u);
  EXPECT_EQ(GetUndoList(&view), std::vector<std::string>{"Linea"});
  EXPECT_EQ(RedoNames(), (std::vector<std::string>{"Linea", "Cerchio"}));

  EXPECT_EQ(UndoRedo(&view, idEditRedo, 1), 1);
  EXPECT_EQ(Placed<TLine>().size(), 2u);
  EXPECT_EQ(RedoNames(), std::vector<std::string>{"Cerchio"});
  // More steps than the journal holds stop at its end.
  EXPECT_EQ(UndoRedo(&view, idEditRedo, 5), 1);
  EXPECT_EQ(Placed<TCircle>().size(), 1u);
  EXPECT_EQ(UndoRedo(&view, idEditUndo, 9), 3);
  EXPECT_EQ(EntityCount(), 0u);
  EXPECT_EQ(UndoRedo(&view, idEditUndo, 1), 0);
  // Another id does nothing.
  EXPECT_EQ(UndoRedo(&view, 57600, 1), 0);
  EXPECT_EQ(Journal().GetRedoCount(), 3);
}

// An entity that the undo takes away is no longer selected afterwards.
TEST_F(ViewCommands, UndoEmptiesTheSelection)
{
  Type({"Linea", "0,0", "10,0"});
  UnwindActions(&view);
  TLine* line = Placed<TLine>().at(0);
  view.document.GetSelection().Select(line, 0, 0);
  ASSERT_EQ(UndoRedo(&view, idEditUndo, 1), 1);
  EXPECT_EQ(view.document.GetSelection().GetSelectedCount(), 0);
  EXPECT_GT(view.selectionChanges, 0);
}

TEST_F(ViewCommands, DeleteSelectionIsOneStepThatUndoBringsBack)
{
  Type({"Linea", "0,0", "10,0"});
  Type({"Cerchio", "5,5", "2"});
  UnwindActions(&view);
  TCircle* circle = Placed<TCircle>().at(0);
  const int id = circle->GetId();
  // Nothing selected: nothing happens, nothing is recorded.
  EXPECT_EQ(DeleteSelection(&view), 0);
  EXPECT_EQ(Journal().GetUndoCount(), 2);

  view.document.GetSelection().Select(circle, 0, 0);
  ASSERT_EQ(DeleteSelection(&view), 1);
  EXPECT_EQ(view.document.FindEntity(id), nullptr);
  EXPECT_EQ(Placed<TLine>().size(), 1u);
  EXPECT_EQ(GetUndoList(&view).front(), "CancellaEntit");
  ASSERT_EQ(UndoRedo(&view, idEditUndo, 1), 1);
  EXPECT_EQ(view.document.FindEntity(id), circle);
  EXPECT_TRUE(circle->IsSelected()); // what came back is shown selected
  ASSERT_EQ(UndoRedo(&view, idEditRedo, 1), 1);
  EXPECT_EQ(view.document.FindEntity(id), nullptr);
  EXPECT_EQ(view.document.GetSelection().GetSelectedCount(), 0);
}

// Text at a point prompt that is no point, number or option of the running
// action: a command's name ends the action and starts the command (a view
// action nests over it), anything else is refused with a message. No
// geometry either way.
TEST_F(ViewCommands, NamesAtAPointPromptStartTheirCommandOrAreRefused)
{
  struct Case {
    const char* typed;
    int steps;           // the current action's points: 1 while the line runs on
    const char* running; // the class then current
    const char* message; // the last trace line, or null for none
  };
  const Case cases[] = {
      {"Cerchio", 0, "TCircle2Action", nullptr},
      {" arco ", 0, "TArcAction", nullptr},
      {"zoom", 0, "TZoomAction", nullptr},
      {"Pippo", 1, "TLineAction", "\r\nPunto non valido."},
      {"OpenFile", 1, "TLineAction", "\r\nPunto non valido."},
      {"Linea", 0, "TLineAction", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    UnwindActions(&view);
    trace.sink.lines.clear();
    Type({"Linea", "0,0"});
    ASSERT_EQ(view.current->GetState(), 1);
    view.cursorX = 900, view.cursorY = 0; // far from the first point
    Type({c.typed});
    EXPECT_EQ(EntityCount(), 0u);
    EXPECT_STREQ(view.current->GetRuntimeClass()->m_lpszClassName, c.running);
    EXPECT_EQ(view.current->GetStepCounter(), c.steps);
    if (c.message) {
      ASSERT_FALSE(trace.sink.lines.empty());
      EXPECT_EQ(trace.sink.lines.back(), c.message);
    } else {
      EXPECT_TRUE(trace.sink.lines.empty()) << trace.sink.lines.back();
    }
  }
  // The zoom runs over the line, which goes on after it.
  UnwindActions(&view);
  Type({"Linea", "0,0", "zoom", "o", "10,0"});
  EXPECT_EQ(view.extents, 1);
  EXPECT_EQ(Placed<TLine>().size(), 1u);
}

TEST_F(ViewCommands, TypedDeleteSelectionEndsTheRunningCommand)
{
  Type({"Cerchio", "5,5", "2"});
  UnwindActions(&view);
  view.document.GetSelection().Select(Placed<TCircle>().at(0), 0, 0);
  Type({"Linea", "0,0", "DeleteSelection"});
  EXPECT_EQ(EntityCount(), 0u);
  EXPECT_EQ(view.current, Bottom());
  // At the bottom, in any case.
  ASSERT_EQ(UndoRedo(&view, idEditUndo, 1), 1);
  UnwindActions(&view);
  ASSERT_EQ(view.document.GetSelection().GetSelectedCount(), 1);
  Type({"deleteselection"});
  EXPECT_EQ(EntityCount(), 0u);
  EXPECT_EQ(GetUndoList(&view), (std::vector<std::string>{"CancellaEntit", "Cerchio"}));
}

} // namespace
