// The grid model: cells of every column kind, rows, layout, colours and
// fonts, through the grid's own operations as its window and dialogs call
// them.
#include <gtest/gtest.h>

#include "platform/core/MessageSink.h"
#include "reports/GridColumn.h"
#include "reports/GridTestSupport.h"

namespace {

// An item's place in the list, counted from 0, is the value its cell holds. The list is handed
// over to one column, so it is built anew for each.
std::unique_ptr<TGridItemList> Items(std::initializer_list<const char*> texts)
{
  auto items = std::make_unique<TGridItemList>();
  for (const char* text : texts)
    items->push_back(text);
  return items;
}

// A grid of one data row and one column of the kind.
struct OneCell {
  // Position 0 is the header column, so the first added column is at position 1. The pointer is
  // borrowed from the grid.
  explicit OneCell(int kind, std::unique_ptr<TGridItemList> items = nullptr) : grid(1)
  {
    grid.AddColumn("C", kind, nullptr, std::move(items));
    column = grid.GetItem(1);
  }
  TGrid grid;
  TColumn* column;
};

// The cell takes before, if given, then text, and has to answer with the rest. The status is 1 for
// a value, 0 for "...." and -1 for "----"; kinds without a status answer 1.
struct KindCase {
  const char* name;
  int kind;
  const char* before; // set first when not null
  const char* text;
  double value;
  int status;
  const char* shown; // null: not checked
  const char* edit;  // null: not checked
};

TEST(GridColumn, TextsAndValuesOfEveryKind)
{
  // Text a kind cannot read ends in one of two ways. Number and integer cells take 0, while list
  // and expression cells keep what they held: "C" leaves "A", and "2*(" leaves the formula worth
  // 14. The word for yes has to match in case. A decimal set into an integer is cut towards zero,
  // -7.9 to -7, where rounding down would give -8.
  const KindCase cases[] = {
      {"text with unit", GCK_TEXT, nullptr, "12.5 m", 12.5, 1, "12.5 m", "12.5 m"},
      {"text not a number", GCK_TEXT, nullptr, "abc", 0, 1, "abc", "abc"},
      {"integer yes", GCK_INTEGER, nullptr, "S\xC3\xAC", 1, 1, "1", "1"},
      {"integer no", GCK_INTEGER, "5", "No", 0, 1, "0", nullptr},
      {"integer lower-case yes", GCK_INTEGER, "5", "s\xC3\xAC", 0, 1, "0", nullptr},
      {"integer digits", GCK_INTEGER, nullptr, "7", 7, 1, "7", "7"},
      {"integer of a decimal", GCK_INTEGER, nullptr, "-7.9", -7, 1, "-7", nullptr},
      {"check box yes", GCK_CHECKBOX, nullptr, "S\xC3\xAC", 1, 1, "S\xC3\xAC", "S\xC3\xAC"},
      {"check box seven", GCK_CHECKBOX, nullptr, "7", 7, 1, "S\xC3\xAC", nullptr},
      {"check box no", GCK_CHECKBOX, "1", "No", 0, 1, "No", "No"},
      {"check box lower-case yes", GCK_CHECKBOX, "1", "s\xC3\xAC", 0, 1, "No", nullptr},
      {"list item", GCK_LIST, nullptr, "B", 1, 1, "B", "B"},
      {"list other case keeps", GCK_LIST, "B", "b", 1, 1, "B", nullptr},
      {"list unknown keeps", GCK_LIST, "A", "C", 0, 1, "A", nullptr},
      {"number", GCK_NUMBER, nullptr, "1.23456789", 1.23456789, 1, nullptr, "1.23456789"},
      {"number of a text", GCK_NUMBER, "4", "x", 0, 1, nullptr, nullptr},
      {"status with value", GCK_VALUESTATUS, nullptr, "3.5", 3.5, 1, nullptr, "3.5"},
      {"status no value", GCK_VALUESTATUS, "3.5", "....", 0, 0, "....", "...."},
      {"status not applicable", GCK_VALUESTATUS, "3.5", "----", 0, -1, "----", "----"},
      {"status texts with blanks", GCK_VALUESTATUS, "3.5", " ---- ", 0, -1, "----", nullptr},
      {"expression", GCK_EXPRESSION, nullptr, "2*(3+4)", 14, 1, nullptr, "2*(3+4)"},
      {"expression refused keeps", GCK_EXPRESSION, "2*(3+4)", "2*(", 14, 1, nullptr, "2*(3+4)"},
      {"custom stores nothing", GCK_CUSTOM, nullptr, "9", 0, 1, "", ""},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    OneCell cell(c.kind, c.kind == GCK_LIST ? Items({"A", "B"}) : nullptr);
    // An earlier value tells a text that clears the cell from one that is refused: without the
    // "5", "No" would read 0 even if it had been ignored.
    if (c.before)
      cell.grid.SetCellText(c.before, 1, 1);
    cell.grid.SetCellText(c.text, 1, 1);
    EXPECT_DOUBLE_EQ(cell.column->GetCellValue(1), c.value);
    SValueStatus pair;
    cell.column->GetCellValuePair(pair, 1);
    EXPECT_EQ(pair.status, c.status);
    if (c.shown) {
      EXPECT_EQ(cell.column->CellText(1), c.shown);
    }
    if (c.edit) {
      EXPECT_EQ(cell.column->EditText(1), c.edit);
    }
    // The header row and rows past the end hold nothing.
    EXPECT_EQ(cell.column->CellText(0), "");
    EXPECT_EQ(cell.column->CellText(2), "");
    EXPECT_EQ(cell.column->GetCellValue(2), 0.0);
  }
}

// What a cell shows or edits, set into another cell, gives back what the
// first held: the fill handle and paste rely on it.
TEST(GridColumn, EditTextSetBackGivesTheSameCell)
{
  struct Case {
    int kind;
    const char* text;
  } cases[] = {
      {GCK_TEXT, "Citt\xC3\xA0"},  {GCK_NUMBER, "1.23456789"},
      {GCK_INTEGER, "-42"},        {GCK_LIST, "B"},
      {GCK_CHECKBOX, "S\xC3\xAC"}, {GCK_VALUESTATUS, "...."},
      {GCK_VALUESTATUS, "----"},   {GCK_VALUESTATUS, "-0.1"},
      {GCK_EXPRESSION, "SQRT(2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TGrid grid(2);
    grid.AddColumn("C", c.kind, nullptr, c.kind == GCK_LIST ? Items({"A", "B"}) : nullptr);
    TColumn* column = grid.GetItem(1);
    // The format changes how numbers are shown, but the text to edit has to carry the full value,
    // or 1.23456789 would not come back the same in row 2.
    column->GetNumFormat().SetFormat(TNumFormat{NF_EXPONENT | NF_SIGN, 3});
    grid.SetCellText(c.text, 1, 1);
    grid.SetCellText(column->EditText(1), 2, 1);
    SValueStatus first, second;
    column->GetCellValuePair(first, 1);
    column->GetCellValuePair(second, 2);
    EXPECT_EQ(second.value, first.value);
    EXPECT_EQ(second.status, first.status);
    EXPECT_EQ(column->CellText(2), column->CellText(1));
  }
}

// List cells hold the index of their choice, not its text. A and B, at 0 and 1, therefore turn
// into X and Y, while D, at 3, has no place in a list of three and shows "----".
TEST(GridColumn, ListKeepsChoicesTheNewListStillHas)
{
  OneCell cell(GCK_LIST, Items({"A", "B", "C", "D"}));
  cell.grid.InsertRows(2, 2);
  cell.grid.SetCellText("A", 1, 1);
  cell.grid.SetCellText("B", 2, 1);
  cell.grid.SetCellText("D", 3, 1);
  cell.column->SetItemList(Items({"X", "Y", "Z"}));
  EXPECT_EQ(cell.column->CellText(1), "X");
  EXPECT_EQ(cell.column->CellText(2), "Y");
  EXPECT_EQ(cell.column->CellText(3), "----");
  cell.column->SetCellValue(2, 3);
  EXPECT_EQ(cell.column->CellText(3), "Z");
  cell.column->SetCellValue(3, 3);
  EXPECT_EQ(cell.column->CellText(3), "Z") << "an index outside the list keeps the cell";
}

// A cell made with its column starts without a value, status 0; one made by inserting a row starts
// as the number 0 with status 1. The first cell has to keep its status when it moves down to row
// 2.
TEST(GridColumn, ValueWithStatusBeforeAndAfterRowsAreInserted)
{
  OneCell cell(GCK_VALUESTATUS);
  EXPECT_EQ(cell.column->CellText(1), "....");
  cell.grid.InsertRows(1, 1);
  SValueStatus pair;
  cell.column->GetCellValuePair(pair, 1);
  EXPECT_EQ(pair.status, 1);
  EXPECT_EQ(pair.value, 0.0);
  cell.column->GetCellValuePair(pair, 2);
  EXPECT_EQ(pair.status, 0);
}

TEST(GridColumn, InsertAndDeleteRowsMoveTheCells)
{
  TGrid grid(3);
  grid.AddColumn("N", GCK_NUMBER);
  grid.AddColumn("T", GCK_TEXT);
  TColumn* numbers = grid.GetItem(1);
  TColumn* texts = grid.GetItem(2);
  for (int r = 1; r <= 3; ++r) {
    numbers->SetCellValue(10.0 * r, r);
    texts->SetCellFromText("t" + std::to_string(r), r);
  }
  // The new rows go in before row 2. The count takes in the header row: 4 before, 7 after.
  ASSERT_EQ(grid.InsertRows(2, 3), 1);
  ASSERT_EQ(grid.GetRowCount(), 7);
  std::vector<double> values;
  std::vector<std::string> shown;
  for (int r = 1; r <= 6; ++r) {
    values.push_back(numbers->GetCellValue(r));
    shown.push_back(texts->CellText(r));
  }
  EXPECT_EQ(values, (std::vector<double>{10, 0, 0, 0, 20, 30}));
  EXPECT_EQ(shown, (std::vector<std::string>{"t1", "", "", "", "t2", "t3"}));
  EXPECT_EQ(grid.InsertRows(8, 1), 0) << "past the end";
  ASSERT_EQ(grid.DeleteRow(1), 1);
  EXPECT_EQ(numbers->GetCellValue(1), 0.0);
  EXPECT_EQ(texts->CellText(4), "t2");

  TGrid single(1);
  single.AddColumn("N", GCK_NUMBER);
  single.GetItem(1)->SetCellValue(5, 1);
  // Here the column is asked, not the grid. It refuses to give up its last data row, while
  // TGrid::DeleteRow accepts that row, as DeletingRowsKeepsTheSelectionInside shows.
  EXPECT_EQ(single.GetItem(1)->DeleteRow(1), 0);
  EXPECT_EQ(single.GetItem(1)->GetCellValue(1), 5.0);
}

double Sum(TGrid* grid, int row)
{
  return grid->GetItem(1)->GetCellValue(row) + grid->GetItem(2)->GetCellValue(row);
}

TEST(GridColumn, ComputedColumnsFollowTheirSources)
{
  TGrid grid(2);
  grid.AddColumn("A", GCK_NUMBER);
  grid.AddColumn("B", GCK_NUMBER);
  // The list is passed without a count, so -1 marks its end.
  int sources[] = {1, 2, -1};
  grid.AddColumn("A+B", GCK_COMPUTED, sources, nullptr, Sum);
  grid.AddColumn("A+B stored", GCK_COMPUTEDSTORED, sources, nullptr, Sum);
  grid.SetCellText("1.5", 2, 1);
  grid.SetCellText("2", 2, 2);
  EXPECT_EQ(grid.GetItem(3)->GetCellValue(2), 3.5);
  EXPECT_EQ(grid.GetItem(4)->GetCellValue(2), 0.0) << "stored until the sources say otherwise";
  // Setting the texts did not refresh the stored sum; this call does, for row 2. One call is
  // enough although both sources changed, because Sum reads both cells: 1.5 + 2 = 3.5.
  grid.GetItem(1)->UpdateDependents(2);
  EXPECT_EQ(grid.GetItem(4)->GetCellValue(2), 3.5);
  EXPECT_EQ(grid.GetItem(4)->EditText(2), "3.5");
}

TEST(GridColumn, CheckBoxClickTogglesOnlyEditableColumns)
{
  OneCell cell(GCK_CHECKBOX);
  EXPECT_TRUE(cell.column->GetFlags() & GCF_BUTTON);
  // A 5 counts as ticked, so the first click gives 0. The second gives 1, not the former 5.
  cell.column->SetCellValue(5, 1);
  EXPECT_EQ(cell.column->OnCellClick(1, {}), 1);
  EXPECT_EQ(cell.column->GetCellValue(1), 0.0);
  EXPECT_EQ(cell.column->OnCellClick(1, {}), 1);
  EXPECT_EQ(cell.column->GetCellValue(1), 1.0);
  cell.column->SetFlags(GCF_EDITABLE, false);
  cell.column->SetFlags(GCF_BUTTON, false);
  EXPECT_EQ(cell.column->OnCellClick(1, {}), 0);
  EXPECT_EQ(cell.column->GetCellValue(1), 1.0);
}

// A grid whose hooks change what cells show and say what changed.
class HookGrid : public TGrid {
public:
  HookGrid() : TGrid(2) {}
  int AdjustCellText(std::string& text, int row, int) override
  {
    if (row == 2)
      text += " *";
    return 0;
  }
  // The value is replaced on each call, but a list cell uses it only when the return value is not
  // 0: it shows "A" while adjustLists is 0, and "B", index 1, once it is 1.
  int AdjustCellValue(double& value, int, int) override
  {
    value = 1;
    return adjustLists;
  }
  void OnValueChanged(double value, int row, int position) override
  {
    changes.push_back({value, row, position});
  }
  struct Change {
    double value;
    int row, position;
  };
  std::vector<Change> changes;
  int adjustLists = 0;
};

TEST(GridColumn, HooksOfTheGridSeeEveryCell)
{
  HookGrid grid;
  grid.AddColumn("T", GCK_TEXT);
  grid.AddColumn("L", GCK_LIST, nullptr, Items({"A", "B"}));
  grid.SetCellText("x", 2, 1);
  EXPECT_EQ(grid.GetItem(1)->CellText(2), "x *");
  EXPECT_EQ(grid.GetItem(2)->CellText(1), "A");
  grid.adjustLists = 1;
  EXPECT_EQ(grid.GetItem(2)->CellText(1), "B");
  // The list has two items, so 7 cannot be stored, yet the hook is told. The earlier SetCellText
  // on the text column left no entry, or the count would be 2.
  grid.GetItem(2)->SetCellValue(7, 1);
  ASSERT_EQ(grid.changes.size(), 1u) << "called even when nothing was stored";
  EXPECT_EQ(grid.changes[0].position, 2);
  grid.GetItem(2)->SetCellValue(7, 3);
  EXPECT_EQ(grid.changes.size(), 1u) << "not for a row outside the grid";
}

TEST(Grid, NewGridAndItsLayout)
{
  // The fake metrics fix the size of text at 6 pixels a character, so widths can be worked out by
  // hand: the title's 26 characters give 6 * 26 + 8 = 164.
  GridTest::FakeMetrics metrics;
  // Counts include the headers: five data rows make 6, and a grid without columns counts 1 for its
  // header column, which has no TColumn. Focus and anchor stand at {1, 1} even before column 1
  // exists.
  TGrid grid(5);
  EXPECT_EQ(grid.GetRowCount(), 6);
  EXPECT_EQ(grid.GetColumnCount(), 1);
  EXPECT_EQ(grid.GetItem(0), nullptr);
  EXPECT_EQ(grid.GetFocus(), (SGridCell{1, 1}));
  EXPECT_EQ(grid.GetAnchor(), (SGridCell{1, 1}));
  grid.AddColumn("Titolo lungo della colonna", GCK_TEXT);
  grid.AddColumn("N", GCK_NUMBER);
  grid.RecalcLayout(0);
  for (int r = 0; r <= 5; ++r)
    EXPECT_EQ(grid.GetRowHeight(r), 18) << "row " << r;
  EXPECT_EQ(grid.GetColumnWidth(0), 6 * 6);
  EXPECT_EQ(grid.GetColumnWidth(1), 6 * 26 + 8) << "the title is the widest";
  EXPECT_EQ(grid.GetColumnWidth(2), 6 * 8 + 8) << "\"12345678\" is the least";
  grid.SetHeaderLines(2);
  grid.RecalcLayout(0);
  EXPECT_EQ(grid.GetRowHeight(0), 36);
  // No RecalcLayout follows: the header sizes have to read 0 as soon as the styles are off.
  grid.SetStyle(grid.GetStyle() & ~(GS_HEADERROW | GS_HEADERCOLUMN));
  EXPECT_EQ(grid.GetRowHeight(0), 0);
  EXPECT_EQ(grid.GetColumnWidth(0), 0);
}

TEST(Grid, ResizingStopsAtTwelvePixels)
{
  GridTest::FakeMetrics metrics;
  TGrid grid(3);
  grid.AddColumn("A", GCK_TEXT);
  grid.AddColumn("B", GCK_TEXT);
  grid.RecalcLayout(0);
  grid.ResizeEdge(2, 0, 2, 1);
  ASSERT_EQ(grid.GetRowHeight(2), 20);
  grid.ResizeEdge(2, 0, -15, 1);
  EXPECT_EQ(grid.GetRowHeight(2), 12);
  EXPECT_EQ(grid.GetRowHeight(3), 18) << "the rows below keep their height";
  // 56 - 100 would be -44, so the width stops at 12. The next change starts from that 12, which is
  // why 200 more gives 212.
  grid.ResizeEdge(1, -100, 0, 2);
  EXPECT_EQ(grid.GetColumnWidth(1), 12);
  grid.ResizeEdge(1, 200, 0, 2);
  EXPECT_EQ(grid.GetColumnWidth(1), 212);
  EXPECT_EQ(grid.GetColumnWidth(2), 56);
}

TEST(Grid, AutoFitMeasuresTheCells)
{
  GridTest::FakeMetrics metrics;
  TGrid grid(2);
  grid.AddColumn("A", GCK_TEXT);
  grid.RecalcLayout(0);
  grid.SetCellText(std::string(30, 'x'), 2, 1);
  EXPECT_EQ(grid.GetItem(1)->AutoFitWidth(nullptr), 1);
  EXPECT_EQ(grid.GetColumnWidth(1), 30 * 6 + 8);
  EXPECT_EQ(grid.AutoFitRow(nullptr, 1), 1);
  EXPECT_EQ(grid.GetRowHeight(1), 13 + 6);
}

TEST(Grid, DeletingRowsKeepsTheSelectionInside)
{
  TGrid grid(3);
  grid.AddColumn("A", GCK_TEXT);
  grid.AddColumn("B", GCK_TEXT);
  grid.RecalcLayout(0);
  // Both ends of the selection lie in the row about to go, so they have to move up to row 2 and
  // keep column 2.
  grid.SelectRange({3, 2}, {3, 2});
  ASSERT_EQ(grid.DeleteRow(3), 1);
  EXPECT_EQ(grid.GetAnchor(), (SGridCell{2, 2}));
  EXPECT_EQ(grid.GetFocus(), (SGridCell{2, 2}));
  ASSERT_EQ(grid.DeleteRow(1), 1);
  // The last data row goes too. The focus falls back to {1, 1} although that row is no longer
  // there.
  ASSERT_EQ(grid.DeleteRow(1), 1);
  EXPECT_EQ(grid.GetRowCount(), 1);
  EXPECT_EQ(grid.GetFocus(), (SGridCell{1, 1}));
  EXPECT_EQ(grid.GetExtent(), (SGridCell{0, 0}));
  EXPECT_EQ(grid.DeleteRow(1), 0) << "no data rows left";
  EXPECT_EQ(grid.GetItem(1)->CellText(1), "");
  ASSERT_EQ(grid.InsertRows(1, 2), 1);
  EXPECT_EQ(grid.GetItem(1)->CellText(2), "");
}

TEST(Grid, HiddenColumnsLeaveTheVisibleOnes)
{
  TGrid grid(2);
  for (const char* title : {"A", "B", "C"})
    grid.AddColumn(title, GCK_TEXT);
  grid.RecalcLayout(0);
  grid.SelectRange({2, 3}, {2, 3});
  // Position and visible index part here: C keeps position 3 but becomes visible index 2, and the
  // hidden B has -1. The visible count of 3 is the header column, A and C.
  grid.SetColumnVisible(2, false, true);
  EXPECT_EQ(grid.GetVisibleCount(), 3);
  EXPECT_EQ(grid.GetVisibleItem(2)->GetTitle(), "C");
  EXPECT_EQ(grid.GetItem(3)->GetVisibleIndex(), 2);
  EXPECT_EQ(grid.GetItem(2)->GetVisibleIndex(), -1);
  EXPECT_EQ(grid.GetFocus(), (SGridCell{1, 1}));
  grid.SetColumnVisible(2, true, true);
  EXPECT_EQ(grid.GetItem(3)->GetVisibleIndex(), 3);
}

TEST(Grid, OtherPositionsAddNoColumn)
{
  TGrid grid(1);
  // The last argument is the position. Position 1 is refused even while the grid has no columns;
  // leaving it out adds the column at the end.
  EXPECT_EQ(grid.AddColumn("A", GCK_TEXT, nullptr, nullptr, nullptr, 1), 0);
  EXPECT_EQ(grid.GetColumnCount(), 1);
  EXPECT_EQ(grid.AddColumn("A", GCK_TEXT), 1);
  EXPECT_EQ(grid.GetColumnCount(), 2);
  EXPECT_EQ(grid.Reset(4), 0) << "the grid has columns";
}

TEST(Grid, ColumnsTakeTheGridsAttributes)
{
  TGrid grid(1);
  grid.AddColumn("A", GCK_LIST);
  TColumn* column = grid.GetItem(1);
  EXPECT_STREQ(column->GetFormat(), "%1.1e") << "a list column has none of its own";
  EXPECT_EQ(column->GetBackColor(), 0xFFFFFFu);
  EXPECT_EQ(column->GetTextColor(), 0u);
  CBrush brush;
  EXPECT_EQ(column->CreateBackgroundBrush(nullptr, brush), nullptr) << "the cells are not filled";
  // A colour of its own, yellow in the 0x00BBGGRR order of COLORREF, makes the column fill its
  // cells, so a brush now has to be made.
  column->SetBackColor(0x00FFFF);
  EXPECT_EQ(column->GetBackColorIndex(), 2);
  ASSERT_NE(column->CreateBackgroundBrush(nullptr, brush), nullptr);
  EXPECT_EQ(brush.m_colour, 0x00FFFFu);
  LOGFONT lf;
  column->GetLogFont(lf);
  EXPECT_STREQ(lf.lfFaceName, "Arial");
}

TEST(Grid, PaletteRefusesThe257thColour)
{
  TGrid grid(1);
  grid.AddColumn("A", GCK_TEXT);
  TColumn* column = grid.GetItem(1);
  Platform::ScopedMessageRecorder messages;
  // The palette is shared between grids and may already hold colours, so the loop runs until there
  // are 256 rather than a set number of times. Counting up from 0x010001 stays clear of 0x123456,
  // which has to be new below.
  for (COLORREF c = 1; GetGridPalette().size() < 256; ++c)
    column->SetTextColor(0x010000 + c);
  EXPECT_EQ(column->GetTextColorIndex(), 255);
  EXPECT_TRUE(messages.sink.entries.empty());
  column->SetTextColor(0x123456);
  ASSERT_EQ(messages.sink.entries.size(), 1u);
  EXPECT_EQ(messages.sink.entries[0].text, "Colore non disponibile");
  EXPECT_EQ(column->GetTextColorIndex(), 255);
  column->SetTextColor(0xFF0000);
  EXPECT_EQ(column->GetTextColorIndex(), 5) << "colours present are still found";
}

TEST(Grid, FontsAreFoundByTheirWholeDescription)
{
  GridTest::FakeMetrics metrics;
  TGrid grid(1);
  int count = GetGridFontCount();
  EXPECT_EQ(GetGridFontIndex("Arial", 8, 1), 1);
  EXPECT_EQ(GetGridFontIndex("Arial", 8, 1), 1);
  EXPECT_EQ(GetGridFontCount(), count);
  // Face names are compared by case, so "arial" is another font. It is appended, which makes its
  // index the old count, and the second lookup finds it instead of adding it again.
  int lower = GetGridFontIndex("arial", 8, 1);
  EXPECT_EQ(lower, count);
  EXPECT_EQ(GetGridFontIndex("arial", 8, 1), lower);
  EXPECT_EQ(GetGridFont(2)->m_logFont.lfCharSet, 2) << "Symbol";
  // Points become pixels as at 96 to the inch, with the fraction dropped: 8 * 96 / 72 = 10.67
  // gives 10. A negative lfHeight asks for character height, not cell height.
  const int heights[][2] = {{7, -9}, {8, -10}, {9, -12}, {10, -13}};
  for (const auto& h : heights)
    EXPECT_EQ(GetGridFont(GetGridFontIndex("Arial", h[0], 0))->m_logFont.lfHeight, h[1]) << h[0] << " pt";
}

TEST(Grid, TextLinesOfTitles)
{
  const struct {
    const char* text;
    int line;
    const char* expected;
  } cases[] = {{"Area\nm2", 0, "Area"}, {"Area\nm2", 1, "m2"}, {"Area\n\nm2", 1, "m2"},
               {"Area", 1, ""},         {"", 0, ""},           {"a\nb\nc", 2, "c"}};
  for (const auto& c : cases)
    EXPECT_EQ(GetTextLine(c.text, c.line), c.expected) << c.text << " " << c.line;
}

} // namespace
