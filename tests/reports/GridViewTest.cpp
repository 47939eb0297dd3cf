// Geometry, hit testing, focus moves and scrolling of a grid, through a
// window that records what the grid asks of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "GridTestSupport.h"
#include "platform/core/RecordingDC.h"
#include "reports/GridColumn.h"

namespace {

class RecordingWindow : public TGridWindow {
public:
  CSize client{400, 200};
  std::vector<CRect> invalidated;
  struct Scroll {
    int dx, dy;
    CRect area;
  };
  std::vector<Scroll> scrolls;
  // A null rectangle asks for the whole client area. It is counted apart from the list, so a test
  // can tell a full repaint from a repaint of parts.
  int wholeInvalidations = 0;

  CSize GetClientSize() const override { return client; }
  void InvalidateRect(const CRect* rect) override
  {
    if (rect)
      invalidated.push_back(*rect);
    else
      ++wholeInvalidations;
  }
  void ScrollPixels(int dx, int dy, const CRect& area) override { scrolls.push_back({dx, dy, area}); }
  void OnGridResized() override {}
  void ResizeParent() override {}
  void ShowScrollBars(bool, bool) override {}
  void SetScrollPosition(bool, int) override {}
  void NotifyParent(unsigned, std::uintptr_t, std::intptr_t) override {}
  void EndEdit(int) override {}
  bool HasFocus() const override { return true; }
};

// True when a single rectangle contains the whole cell; shared edges count as inside. A cell that
// two adjoining rectangles cover between them does not pass.
bool Covers(const std::vector<CRect>& rects, const CRect& cell)
{
  for (const CRect& r : rects)
    if (r.left <= cell.left && r.top <= cell.top && r.right >= cell.right && r.bottom >= cell.bottom)
      return true;
  return false;
}

// 30 data rows of four text columns: rows and the header row 18 pixels
// high, the header column 36 wide ("R99999"), data columns 56 wide.
class GridView : public testing::Test {
protected:
  GridView() : grid(30)
  {
    grid.AddColumn("A", GCK_TEXT);
    grid.AddColumn("B", GCK_TEXT);
    grid.AddColumn("C", GCK_TEXT);
    grid.AddColumn("D", GCK_TEXT);
    grid.SetWindow(&window);
    grid.RecalcLayout(0);
    Paint();
  }
  ~GridView() override { grid.SetWindow(nullptr); }
  // Paints as the window does: the whole client area.
  void Paint()
  {
    CRecordingDC dc(window.client.cx, window.client.cy);
    grid.Draw(dc, {0, 0, window.client.cx, window.client.cy});
  }

  // The order of these members matters: the fake metrics are installed before the grid exists and
  // removed after it is gone, so the grid never measures text with the real screen's fonts. The
  // window likewise outlives the grid that points to it.
  GridTest::FakeMetrics metrics;
  RecordingWindow window;
  TGrid grid;
};

TEST_F(GridView, LayoutTheTestsBuildOn)
{
  EXPECT_EQ(grid.GetRowHeight(0), 18);
  EXPECT_EQ(grid.GetRowHeight(1), 18);
  EXPECT_EQ(grid.GetColumnWidth(0), 36);
  EXPECT_EQ(grid.GetColumnWidth(1), 56);
  // The header takes 18 of the 200 pixels; the other 182 hold ten rows of 18 and leave 2 pixels
  // for the eleventh.
  EXPECT_EQ(grid.GetVisibleRowCount(), 11); // 10 whole rows and part of the 11th
}

// The point is in client pixels. Row 0 and column 0 are the headers, and a point past the last
// column gives the column count: the four data columns end at 36 + 4 * 56 = 260, so x = 300 gives
// column 5.
struct HitCase {
  const char* name;
  CPoint point;
  int row, column, flags;
};

class GridHitTest : public GridView, public testing::WithParamInterface<HitCase> {};

TEST_P(GridHitTest, FindsCellsEdgesAndTheHandle)
{
  const HitCase& c = GetParam();
  // No case expects -5, so a HitTest that leaves the cell unset fails the comparison.
  SGridCell cell{-5, -5};
  EXPECT_EQ(grid.HitTest(c.point, cell), c.flags);
  EXPECT_EQ(cell.row, c.row);
  EXPECT_EQ(cell.column, c.column);
}

// Row 3 ends at y = 72; column 1 spans x = 36 .. 92.
INSTANTIATE_TEST_SUITE_P(
    Points, GridHitTest,
    testing::Values(HitCase{"DataCell", {50, 40}, 2, 1, GHT_CELL},
                    HitCase{"TwoBelowARowEdgeInTheHeaderColumn", {2, 74}, 3, 0, GHT_OUTSIDE | GHT_ROWEDGE},
                    HitCase{"TwoAboveARowEdgeInTheHeaderColumn", {2, 70}, 3, 0, GHT_OUTSIDE | GHT_ROWEDGE},
                    HitCase{"FiveBelowARowEdge", {2, 77}, 4, 0, GHT_OUTSIDE},
                    HitCase{"ColumnEdgeInTheHeaderRow", {93, 5}, 0, 1, GHT_OUTSIDE | GHT_COLUMNEDGE},
                    HitCase{"HeaderCell", {60, 5}, 0, 1, GHT_OUTSIDE},
                    HitCase{"RightOfTheLastColumn", {300, 40}, 2, 5, GHT_OUTSIDE},
                    HitCase{"CornerHandleOfTheSelection", {91, 35}, 1, 1, GHT_HANDLE}),
    [](const auto& info) { return std::string(info.param.name); });

// The extent counts the rows and columns from the anchor to the far corner, so a single cell has
// {0, 0}. Keys are Windows virtual key codes; in the modifiers 4 is Shift, 8 is Ctrl and 12 is
// both.
struct MoveCase {
  const char* name;
  SGridCell anchor, focus;
  std::vector<std::pair<int, int>> keys; // key, modifiers
  SGridCell expectedFocus, expectedAnchor, expectedExtent;
};

class GridMoveFocus : public GridView, public testing::WithParamInterface<MoveCase> {};

TEST_P(GridMoveFocus, MovesAndKeepsTheSelectionInside)
{
  const MoveCase& c = GetParam();
  // SetSelection takes the focus first and the anchor second, the reverse of their order in
  // MoveCase.
  grid.SetSelection(nullptr, c.focus, c.anchor);
  for (const auto& [key, modifiers] : c.keys)
    grid.MoveFocus(nullptr, key, modifiers);
  EXPECT_EQ(grid.GetFocus(), c.expectedFocus);
  EXPECT_EQ(grid.GetAnchor(), c.expectedAnchor);
  EXPECT_EQ(grid.GetExtent(), c.expectedExtent);
}

// A plain move starts from the anchor, not the focus: with anchor (2, 1) and focus (4, 3), Down
// goes to (3, 1). With Shift the anchor stays: Ctrl+Shift+End from (2, 2) reaches (30, 4), an
// extent of 28 rows and 2 columns.
INSTANTIATE_TEST_SUITE_P(
    Keys, GridMoveFocus,
    testing::Values(
        MoveCase{"UpOnTheFirstRowStays", {1, 2}, {1, 2}, {{0x26, 0}}, {1, 2}, {1, 2}, {0, 0}},
        MoveCase{"CtrlDownGoesToTheLastRow", {3, 2}, {3, 2}, {{0x28, 8}}, {30, 2}, {30, 2}, {0, 0}},
        MoveCase{"ShiftRightTwiceExtends", {2, 2}, {2, 2}, {{0x27, 4}, {0x27, 4}}, {2, 4}, {2, 2}, {0, 2}},
        MoveCase{"ShiftRightStopsAtTheLastColumn",
                 {2, 2},
                 {2, 2},
                 {{0x27, 4}, {0x27, 4}, {0x27, 4}},
                 {2, 4},
                 {2, 2},
                 {0, 2}},
        MoveCase{"CtrlShiftEndSelectsToTheCorner", {2, 2}, {2, 2}, {{0x23, 12}}, {30, 4}, {2, 2}, {28, 2}},
        MoveCase{"PlainMoveCollapsesTheSelection", {2, 1}, {4, 3}, {{0x28, 0}}, {3, 1}, {3, 1}, {0, 0}},
        MoveCase{"CtrlHomeGoesToTheFirstCell", {5, 3}, {5, 3}, {{0x24, 8}}, {1, 1}, {1, 1}, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GridView, DownScrollsOnlyWhenTheFocusRowWouldBeCut)
{
  // Row 10 ends at 18 + 10 * 18 = 198, still inside the 200 pixels, so nine moves leave the first
  // row alone. Row 11 would end at 216 and forces the scroll below.
  for (int row = 2; row <= 10; ++row) {
    grid.MoveFocus(nullptr, 0x28, 0);
    Paint();
    EXPECT_EQ(grid.GetFirstRow(), 1) << "focus on row " << row;
  }
  grid.MoveFocus(nullptr, 0x28, 0);
  EXPECT_EQ(grid.GetFirstRow(), 2);
  // One row's strip: the pixels below the header row move up by a row.
  ASSERT_EQ(window.scrolls.size(), 1u);
  EXPECT_EQ(window.scrolls[0].dy, -18);
  EXPECT_EQ(window.scrolls[0].area.top, 18);
  EXPECT_EQ(window.wholeInvalidations, 0);
  // After any move the focus row is whole inside the window.
  for (int step = 0; step < 25; ++step) {
    Paint();
    // Twenty steps go down and five up, with Shift on steps 0, 7, 14 and 21, so the check also
    // meets extended selections and the plain moves that collapse them.
    grid.MoveFocus(nullptr, step < 20 ? 0x28 : 0x26, step % 7 == 0 ? 4 : 0);
    const CRect focus = grid.GetCellRect(grid.GetFocus().row, grid.GetFocus().column);
    EXPECT_GE(focus.top, grid.GetRowHeight(0));
    EXPECT_LE(focus.bottom, window.client.cy);
  }
}

TEST_F(GridView, RowTallerThanTheDataAreaBecomesTheFirstRow)
{
  grid.ResizeEdge(8, 0, 300, 1);
  Paint();
  for (int row = 2; row <= 8; ++row)
    grid.MoveFocus(nullptr, 0x28, 0);
  // At 300 pixels row 8 cannot fit into the 182 below the header, so it has to start right under
  // the header instead of ending at the window's bottom.
  EXPECT_EQ(grid.GetFirstRow(), 8);
}

TEST_F(GridView, SelectionChangeInvalidatesTheOldAndTheNewRange)
{
  grid.SetSelection(nullptr, {4, 3}, {2, 1});
  // Drops what the set-up and SetSelection recorded, so that the checks see the move alone.
  window.invalidated.clear();
  grid.MoveFocus(nullptr, 0x28, 0); // back to the single cell (3, 1)
  // The new cell (3, 1) lies inside the old range, so walking the old range checks both.
  for (int r = 2; r <= 4; ++r)
    for (int c = 1; c <= 3; ++c)
      EXPECT_TRUE(Covers(window.invalidated, grid.GetCellRect(r, c))) << r << ", " << c;
}

TEST_F(GridView, PaintInvertsTheSelectionFramesTheAnchorAndDrawsTheHandle)
{
  grid.SetSelection(nullptr, {2, 2}, {1, 1});
  CRecordingDC dc(window.client.cx, window.client.cy);
  grid.Draw(dc, {0, 0, window.client.cx, window.client.cy});
  const std::vector<std::string> calls = dc.Calls();
  const auto has = [&](const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  };
  // Selection (36,18)-(148,54), anchor (36,18)-(92,36), handle round (148,54).
  EXPECT_TRUE(has("Rectangle(36,18,148,54)"));
  EXPECT_TRUE(has("Rectangle(36,18,92,36)"));
  // The anchor's frame is a second rectangle with its left and top edges one pixel further in.
  EXPECT_TRUE(has("Rectangle(37,19,92,36)"));
  EXPECT_TRUE(has("Rectangle(146,52,150,56)"));
  if (testing::Test::HasFailure())
    for (const std::string& call : calls)
      std::printf("%s\n", call.c_str());
}

} // namespace
