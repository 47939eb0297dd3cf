#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "cad/ActionTestSupport.h"
#include "cad/CadDocument.h"
#include "cad/SelectAction.h"
#include "cad/TestEntities.h"

namespace {

struct AdjustCase {
  int flags, modeFlags, selectionMode, selectionPolicy;
  int expected;
};

class SelectFlagAdjustment : public ::testing::TestWithParam<AdjustCase> {};

TEST_P(SelectFlagAdjustment, Table)
{
  const AdjustCase& c = GetParam();
  EXPECT_EQ(AdjustSelectFlags(c.flags, c.modeFlags, c.selectionMode, c.selectionPolicy), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, SelectFlagAdjustment,
                         ::testing::Values(AdjustCase{0, 0, 0, 0, 0},
                                           AdjustCase{4 | 0x100, 0, 0, 2, 4 | 0x100},
                                           AdjustCase{0, 2, 0, 0, 0x400}, AdjustCase{8, 4, 1, 1, 0x400},
                                           AdjustCase{0, 8, 0, 0, 0x400}, AdjustCase{0, 1, 0, 0, 0},
                                           AdjustCase{0, 0, 1, 1, 4}, AdjustCase{4, 0, 1, 2, 0x200},
                                           AdjustCase{0, 0, 1, 2, 0x200}, AdjustCase{4 | 8, 0, 1, 3, 8}));

// Picking for an owner (mode bits 2, 4, 8) shows cursor 94, else the cross.
TEST(SelectCursor, OwnersPickWithTheirOwnCursor)
{
  const std::pair<int, int> cases[] = {{0, 0}, {1, 0}, {2, 94}, {4, 94}, {8, 94}, {1 | 8, 94}};
  for (const auto& [modeFlags, cursor] : cases)
    EXPECT_EQ(TSelectAction(modeFlags).GetCursor(), cursor) << modeFlags;
}

// Pixels are tenths of a unit, y up from 600: the dash at (10, 10) has its
// ends at pixels (100, 500) and (110, 500); the one at (20, 10) at (200,
// 500) and (210, 500).
class SelectByMouse : public ::testing::Test {
protected:
  void SetUp() override
  {
    document.AddEntity(first);
    document.AddEntity(second);
    view.selection = &document.GetSelection();
    ASSERT_EQ(StartAction(&view, select), 1);
  }
  std::string Selected() const
  {
    return std::string(first->IsSelected() ? "1" : "") + (second->IsSelected() ? "2" : "");
  }
  void Drag(int flags, int x0, int y0, int x1, int y1)
  {
    select->OnLButtonDown(flags, x0, y0);
    select->OnMouseMove(flags, (x0 + x1) / 2, (y0 + y1) / 2);
    select->OnMouseMove(flags, x1, y1);
    select->OnLButtonUp(flags, x1, y1);
  }
  TCadDocument document;
  TestSegment* first = NewDash(10, 10);
  TestSegment* second = NewDash(20, 10);
  TestActionView view;
  TSelectAction* select = new TSelectAction;
};

TEST_F(SelectByMouse, ClickPicksOrBecomesAnEmptyRectangle)
{
  select->OnLButtonDown(0, 101, 500);
  select->OnLButtonUp(0, 101, 500);
  EXPECT_EQ(Selected(), "1");
  select->OnLButtonDown(4, 209, 501);
  select->OnLButtonUp(4, 209, 501);
  EXPECT_EQ(Selected(), "12");
  // Empty space: a rectangle of no size, which replaces the selection.
  select->OnLButtonDown(0, 300, 300);
  select->OnLButtonUp(0, 300, 300);
  EXPECT_EQ(Selected(), "");
  EXPECT_GE(view.selectionChanges, 3);
}

TEST_F(SelectByMouse, RightwardDragWindowsLeftwardCrosses)
{
  // Rightwards over the first dash whole and the second's left end.
  int x0, y0, x1, y1;
  bool crossing = true;
  select->OnLButtonDown(0, 90, 450);
  select->OnMouseMove(0, 205, 550);
  ASSERT_TRUE(select->GetRubberRect(x0, y0, x1, y1, crossing));
  EXPECT_FALSE(crossing);
  select->OnLButtonUp(0, 205, 550);
  EXPECT_EQ(Selected(), "1");
  EXPECT_FALSE(select->GetRubberRect(x0, y0, x1, y1, crossing));

  // The same rectangle dragged leftwards is dotted and also takes what
  // crosses it.
  select->OnLButtonDown(0, 205, 550);
  select->OnMouseMove(0, 90, 450);
  ASSERT_TRUE(select->GetRubberRect(x0, y0, x1, y1, crossing));
  EXPECT_TRUE(crossing);
  select->OnLButtonUp(0, 90, 450);
  EXPECT_EQ(Selected(), "12");
  // Straight down is a crossing too.
  select->OnLButtonDown(0, 200, 450);
  select->OnMouseMove(0, 200, 550);
  crossing = false;
  ASSERT_TRUE(select->GetRubberRect(x0, y0, x1, y1, crossing));
  EXPECT_TRUE(crossing);
  select->OnLButtonUp(0, 200, 550);
  EXPECT_EQ(Selected(), "2");
}

// The right button while a rectangle is dragged neither shows a menu nor
// ends the drag; idle, it asks for the menu of the selection.
class MenuView : public TestActionView {
public:
  int GetSelectionMenuId(bool anySelected) const override { return anySelected ? 7302 : 7301; }
  void ShowContextMenu(int menuId, int, int) override { menus.push_back(menuId); }
  std::vector<int> menus;
};

TEST(SelectByMouseMenus, RightButtonDuringADragDoesNothing)
{
  TCadDocument document;
  TestSegment* dash = NewDash(10, 10);
  document.AddEntity(dash);
  MenuView view;
  view.selection = &document.GetSelection();
  auto* select = new TSelectAction;
  ASSERT_EQ(StartAction(&view, select), 1);
  select->OnLButtonDown(0, 90, 450);
  select->OnMouseMove(0, 150, 550);
  select->OnRButtonUp(0, 150, 550);
  EXPECT_TRUE(view.menus.empty());
  select->OnLButtonUp(0, 150, 550);
  EXPECT_TRUE(dash->IsSelected());
  select->OnRButtonUp(0, 150, 550);
  EXPECT_EQ(view.menus, std::vector<int>{7302});
}

TEST_F(SelectByMouse, EscClearsDoubleClickActivatesDisabledDoesNothing)
{
  Drag(0, 250, 550, 90, 450);
  EXPECT_EQ(Selected(), "12");
  const int changes = view.selectionChanges;
  select->OnInputEvent(0, TInputValue());
  EXPECT_EQ(Selected(), "");
  EXPECT_GT(view.selectionChanges, changes);
  EXPECT_EQ(view.current, select);

  // Picked with 0 (the second leaves the selection), activated, picked
  // again with Shift (4), and its properties opened once.
  Drag(0, 250, 550, 150, 450);
  ASSERT_EQ(Selected(), "2");
  select->OnLButtonDblClk(0, 100, 500);
  EXPECT_EQ(first->activations, 1);
  EXPECT_EQ(first->edits, 1);
  EXPECT_EQ(second->edits, 0);
  EXPECT_EQ(Selected(), "1");

  view.selectionDisabled = true;
  select->OnLButtonDown(0, 200, 500);
  select->OnLButtonUp(0, 200, 500);
  EXPECT_EQ(Selected(), "1");
  EXPECT_EQ(select->GetStatusText(100, 500), "Selezione disattiva");
  view.selectionDisabled = false;
  EXPECT_EQ(select->GetStatusText(100, 500), "Seleziona in X: 10.00, Y: 10.00");
  // Nothing under the cursor: nothing opened.
  select->OnLButtonDblClk(0, 400, 100);
  EXPECT_EQ(first->edits + second->edits, 1);
}

TEST_F(SelectByMouse, PolicyTwoClickReplacesEvenWithShift)
{
  view.selectionMode = 1;
  view.selectionPolicy = 2;
  select->OnLButtonDown(0, 100, 500);
  select->OnLButtonUp(0, 100, 500);
  select->OnLButtonDown(4, 200, 500);
  select->OnLButtonUp(4, 200, 500);
  EXPECT_EQ(Selected(), "2");
}

} // namespace
