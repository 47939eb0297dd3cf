// What grids write into their RTF documents, how they sort, and how RTF
// masks expand.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <fstream>

#include "reports/GridColumn.h"
#include "reports/GridTestSupport.h"
#include "reports/RtfItems.h"
#include "reports/RtfManager.h"
#include "reports/RtfMask.h"
#include "support/ScratchFolder.h"

namespace {

// The search goes on after the word found, so matches do not overlap, and the word must not be
// empty or the search would stand still. Counting "\\par" also counts "\\pard".
int Count(const std::string& text, const std::string& word)
{
  int n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size()))
    ++n;
  return n;
}

// Longest run of the separator character.
size_t SeparatorLength(const std::string& text)
{
  size_t longest = 0, run = 0;
  for (char c : text) {
    // 0x97 is the em dash in Windows-1252. The cast matters where char is signed: c is negative
    // there and would not equal the plain number 0x97.
    run = c == char(0x97) ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

// Text columns of the given titles and rows (row r of column c: cells[r][c]).
void Fill(TGrid& grid, const std::vector<std::string>& titles,
          const std::vector<std::vector<std::string>>& cells)
{
  for (const std::string& title : titles)
    grid.AddColumn(title, GCK_TEXT);
  for (size_t r = 0; r < cells.size(); ++r)
    for (size_t c = 0; c < cells[r].size(); ++c)
      grid.SetCellText(cells[r][c], int(r) + 1, int(c) + 1);
  grid.RecalcLayout(0);
}

// Columns 40 and 60 pixels wide, five data rows, rows 2-4 selected.
struct ClipboardGrid {
  ClipboardGrid() : grid(5)
  {
    Fill(grid, {"A", "B"},
         {{"a1", "b1"}, {"a{b}", "1\\2"}, {"Citt\xC3\xA0", "S\xC3\xAC"}, {"a4", "b4"}, {"a5", "b5"}});
    // ResizeEdge takes a change, not a width, so the present width is subtracted from the one
    // wanted.
    grid.ResizeEdge(1, 40 - grid.GetColumnWidth(1), 0, 2);
    grid.ResizeEdge(2, 60 - grid.GetColumnWidth(2), 0, 2);
    grid.SelectRange({2, 1}, {4, 2});
    grid.GetRtfManager()->ClearText();
  }
  // Declared before the grid, so the fake metrics are in place when the grid is built and outlast
  // it.
  GridTest::FakeMetrics metrics;
  TGrid grid;
};

TEST(GridRtf, ClipboardTableOfTheSelection)
{
  ClipboardGrid c;
  // With 1 as the last argument a title row comes above the three selected rows, hence 4; with 0
  // the three stand alone. \cellx gives a cell's right edge, so widths add up: 40 * 16 = 640 and
  // (40 + 60) * 16 = 1600.
  c.grid.WriteRtfTable(16, 1);
  const std::string body = c.grid.GetRtfManager()->Body();
  EXPECT_EQ(Count(body, "\\trowd"), 4);
  EXPECT_EQ(Count(body, "\\trowd\\trgaph30\\trleft-30\\cellx640\\cellx1600\\pard \\intbl "), 4);
  EXPECT_EQ(Count(body, "\\pard \\intbl \\row"), 4);
  EXPECT_NE(body.find("\\qc \\f1\\fs16 A\\cell \\qc \\f1\\fs16 B\\cell "), std::string::npos) << body;

  c.grid.GetRtfManager()->ClearText();
  c.grid.WriteRtfTable(16, 0);
  // Braces and backslashes in the cells are escaped, and accented letters become code page bytes
  // such as \'e0. Rows 1 and 5 lie outside the selection and do not appear.
  EXPECT_EQ(c.grid.GetRtfManager()->Body(),
            "\\trowd\\trgaph30\\trleft-30\\cellx640\\cellx1600\\pard \\intbl "
            "\\qc \\f1\\fs16 a\\{b\\}\\cell \\qc \\f1\\fs16 1\\\\2\\cell \\pard \\intbl \\row"
            "\\trowd\\trgaph30\\trleft-30\\cellx640\\cellx1600\\pard \\intbl "
            "\\qc \\f1\\fs16 Citt\\'e0\\cell \\qc \\f1\\fs16 S\\'ec\\cell \\pard \\intbl \\row"
            "\\trowd\\trgaph30\\trleft-30\\cellx640\\cellx1600\\pard \\intbl "
            "\\qc \\f1\\fs16 a4\\cell \\qc \\f1\\fs16 b4\\cell \\pard \\intbl \\row");
}

TEST(GridRtf, RichHeadingsStayRtf)
{
  ClipboardGrid c;
  // A heading is RTF already and goes out unescaped, in a group whose braces keep \sub from
  // reaching the next cell. A title is plain text, so its braces are escaped.
  c.grid.GetItem(2)->SetHeading("I\\sub 11");
  c.grid.GetItem(1)->SetTitle("{x}");
  c.grid.WriteRtfTable(16, 1);
  const std::string body = c.grid.GetRtfManager()->Body();
  EXPECT_NE(body.find("\\plain\\qc\\fs16 {I\\sub 11}\\cell "), std::string::npos) << body;
  EXPECT_NE(body.find("\\qc \\f1\\fs16 \\{x\\}\\cell "), std::string::npos) << body;
}

// Columns 10, 12 and 8 characters wide (longest text and one blank).
struct FixedGrid {
  // The longest texts have 9, 11 and 7 characters; with a blank each, a whole line takes 10 + 12 +
  // 8 = 30.
  FixedGrid() : grid(2)
  {
    Fill(grid, {"A", "2\xC2\xB0 piano", "C"}, {{"123456789", "12345678901", "1234567"}, {"x", "y", "z"}});
  }
  GridTest::FakeMetrics metrics;
  TGrid grid;
};

TEST(GridRtf, FixedTextWrapsAtTheWidth)
{
  // At width 25 the first two columns take 22 and the third would reach 30, so it wraps and the
  // separator is 22 long. With INT_MAX nothing wraps and the separator spans 30.
  const struct {
    int width;
    size_t separator;
    int lines; // paragraph ends
  } cases[] = {
      // Paragraph ends: separator; header and separator; two rows; the
      // last separator and two empty lines. Each line that wraps has one
      // more.
      {25, 22, 1 + 3 + 4 + 3},
      {INT_MAX, 30, 1 + 2 + 2 + 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    FixedGrid f;
    // Fixed text has to replace what the manager already holds, not follow it.
    f.grid.GetRtfManager()->AppendString("old text");
    f.grid.WriteRtfFixedText(16, c.width);
    const std::string body = f.grid.GetRtfManager()->Body();
    EXPECT_EQ(body.find("old text"), std::string::npos);
    EXPECT_EQ(SeparatorLength(body), c.separator);
    EXPECT_EQ(Count(body, std::string(c.separator, char(0x97))), 3);
    EXPECT_EQ(Count(body, "\\par") - Count(body, "\\pard"), c.lines) << body;
    EXPECT_NE(body.find("123456789 12345678901 "), std::string::npos) << body;
  }
}

TEST(GridRtf, FixedTextEndsFontReferencesAndMarksHighlights)
{
  FixedGrid f;
  // The function marks row 2 alone, but the two asterisks widen column 1 in the other rows too: 10
  // + 2 = 12, so "123456789" is followed by 3 blanks.
  f.grid.GetItem(1)->SetHighlightFunction([](TGrid*, int, int row) { return int(row == 2); });
  f.grid.WriteRtfFixedText(16, INT_MAX);
  const std::string body = f.grid.GetRtfManager()->Body();
  // The title after a font reference is not read as part of its number.
  EXPECT_NE(body.find("\\f1 2\\'b0 piano"), std::string::npos) << body;
  EXPECT_EQ(body.find("\\f12"), std::string::npos);
  // Column 1 is 12 wide with the highlight: "x" and "**" and 9 blanks.
  EXPECT_NE(body.find("\\b x**\\b0 " + std::string(9, ' ') + "y"), std::string::npos) << body;
  EXPECT_NE(body.find("123456789   12345678901"), std::string::npos) << body;

  FixedGrid wide;
  wide.grid.SetCellText(std::string(1100, 'w'), 1, 1);
  wide.grid.WriteRtfFixedText(16, INT_MAX);
  EXPECT_EQ(wide.grid.GetRtfManager()->Body(), "") << "lines of 1024 characters or more are not written";
}

TEST(GridRtf, TabbedTextFollowsTheLayout)
{
  GridTest::FakeMetrics metrics;
  TStyleSheetItem style("Tabella", 3, "\\tx1000\\tx2000\\tx3000");
  const std::string p = "\\pard\\plain\\tx1000\\tx2000\\tx3000";
  const std::string s(size_t(style.GetCharsPerLine(3)), char(0x97));
  // An entry above 0 takes that many columns, one below 0 leaves that many empty tab stops, and 0
  // ends the line. So {1, -2, 2, 0} gives A, two empty stops, then B and C; {2, 0, 5} puts C on a
  // second line, the 5 stopping at the last column. Without a closing 0 the data row has no
  // paragraph end before the separator. An empty layout puts the columns on one line.
  const struct {
    std::vector<int> layout;
    std::string expected;
  } cases[] = {
      {{},
       p + "{A}\\tab{B}\\tab{C}\\tab\\par " + s + "\\par " + "a\\tab \\{b\\}\\tab c\\par \r\n" + s +
           "\\par \\par "},
      {{1, -2, 2, 0},
       p + "{A}\\tab{\\tab}{\\tab}{B}\\tab{C}\\tab\\par " + s + "\\par " +
           "a\\tab {\\tab}{\\tab}\\{b\\}\\tab c\\par " + s + "\\par \\par "},
      {{2, 0, 5},
       p + "{A}\\tab{B}\\tab\\par {C}\\tab\\par " + s + "\\par " + "a\\tab \\{b\\}\\tab \\par c" + s +
           "\\par \\par "},
  };
  for (const auto& c : cases) {
    TGrid grid(1);
    Fill(grid, {"A", "B", "C"}, {{"  a  ", "{b}", "c"}});
    grid.GetTabLayout() = c.layout;
    grid.GetRtfManager()->ClearText();
    grid.WriteRtfWhole(16, INT_MAX, &style);
    EXPECT_EQ(grid.GetRtfManager()->Body(), c.expected);
  }
}

// Sorting, checked against Python's sorted (which is stable) on the same
// keys.
struct SortCase {
  const char* name;
  int kind;
  int options;
  std::vector<std::string> texts; // as set into the cells
  const char* python;             // key and order of sorted() on `k`
};

// Quotes and backslashes are escaped for a Python literal, and Python allows the comma after the
// last item. Line ends are not escaped, so the texts must hold none.
std::string PythonList(const std::vector<std::string>& texts)
{
  std::string list = "[";
  for (const std::string& t : texts) {
    std::string quoted;
    for (char c : t)
      quoted += c == '\'' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    list += "'" + quoted + "',";
  }
  return list + "]";
}

TEST(GridSort, OrdersAsPythonsStableSort)
{
  // Without GSO_ASCENDING numbers sort downwards, but ties still keep their old order, as with
  // Python's reverse=True: "numbers descending" gives 0, 5, 2, 4, 1, 3, with the two 3s in order.
  // Texts sort upwards either way.
  const std::vector<SortCase> cases = {
      {"ties keep their order",
       GCK_NUMBER,
       GSO_ASCENDING,
       {"2", "1", "2", "1", "2"},
       "key=lambda i: float(k[i])"},
      {"numbers ascending",
       GCK_NUMBER,
       GSO_ASCENDING,
       {"3", "-1", "2.5", "-1", "0", "1e3"},
       "key=lambda i: float(k[i])"},
      {"numbers descending",
       GCK_NUMBER,
       0,
       {"3", "-1", "2.5", "-1", "0", "3"},
       "key=lambda i: float(k[i]), reverse=True"},
      {"absolute values",
       GCK_NUMBER,
       GSO_ASCENDING | GSO_ABSOLUTE,
       {"-3", "2", "-1", "1", "3", "-2"},
       "key=lambda i: abs(float(k[i]))"},
      {"absolute descending",
       GCK_INTEGER,
       GSO_ABSOLUTE,
       {"-3", "2", "-1", "1", "3", "-2"},
       "key=lambda i: abs(float(k[i])), reverse=True"},
      {"texts by bytes",
       GCK_TEXT,
       GSO_ASCENDING,
       {"a", "9", "B", "10", "Citt\xC3\xA0", "Citta", "", "B"},
       "key=lambda i: k[i].encode()"},
      {"texts ignore the order option", GCK_TEXT, 0, {"b", "a", "c", "a"}, "key=lambda i: k[i].encode()"},
      {"expressions by value",
       GCK_EXPRESSION,
       GSO_ASCENDING,
       {"2*5", "9", "1+0", "3^2"},
       "key=lambda i: eval(k[i].replace('^', '**'))"},
      {"check boxes",
       GCK_CHECKBOX,
       GSO_ASCENDING,
       {"S\xC3\xAC", "No", "S\xC3\xAC", "No"},
       "key=lambda i: k[i] != 'No'"},
  };
  TestSupport::ScratchFolder folder;
  // One script holds the cases and prints a line for each, so python3 starts once and its answers
  // are read back in the order of the cases.
  std::string script = "import sys\n";
  std::vector<std::string> ours;
  for (const SortCase& c : cases) {
    TGrid grid(int(c.texts.size()));
    grid.AddColumn("key", c.kind);
    grid.AddColumn("row", GCK_INTEGER);
    TColumn* key = grid.GetItem(1);
    key->SetSortOptions(c.options);
    for (size_t r = 0; r < c.texts.size(); ++r) {
      grid.SetCellText(c.texts[r], int(r) + 1, 1);
      // The second column remembers where a row stood, counted from 0 as in Python's range, so
      // reading it after the sort gives the same permutation. The first case gives [1, 3, 0, 2,
      // 4].
      grid.GetItem(2)->SetCellValue(double(r), int(r) + 1);
    }
    EXPECT_EQ(grid.RequestSort(1, 1), 1);
    std::string order = "[";
    for (size_t r = 1; r <= c.texts.size(); ++r)
      order += std::string(r > 1 ? ", " : "") + grid.GetItem(2)->CellText(int(r));
    ours.push_back(order + "]");
    EXPECT_EQ(key->IsSorted(), 1) << c.name;
    script += "k = " + PythonList(c.texts) + "\nprint(sorted(range(len(k)), " + c.python + "))\n";
  }
  // The stream is a temporary, closed at the end of this statement, so the script is written out
  // before popen starts python3.
  std::ofstream(folder.Path() + "/sort.py") << script;
  FILE* python = popen(("python3 '" + folder.Path() + "/sort.py'").c_str(), "r");
  ASSERT_NE(python, nullptr);
  char line[1024];
  for (size_t i = 0; i < cases.size(); ++i) {
    ASSERT_NE(fgets(line, sizeof line, python), nullptr) << "python3 gave no answer for " << cases[i].name;
    std::string expected = line;
    expected.erase(expected.find_last_not_of("\r\n") + 1);
    EXPECT_EQ(ours[i], expected) << cases[i].name;
  }
  pclose(python);
}

TEST(GridSort, StatusPairsAndOtherColumnsMoveWithTheirRows)
{
  TGrid grid(6);
  grid.AddColumn("pair", GCK_VALUESTATUS);
  grid.AddColumn("label", GCK_TEXT);
  grid.AddColumn("list", GCK_LIST, nullptr, std::make_unique<TGridItemList>(TGridItemList{"uno", "due"}));
  // Status -1 sorts first, then 0, then the numbers by value: r4, then r2 and r6 in their old
  // order, then r3, r5 and r1 with -2, 1 and 5.
  const SValueStatus pairs[] = {{5, 1}, {0, 0}, {-2, 1}, {0, -1}, {1, 1}, {0, 0}};
  for (int r = 1; r <= 6; ++r) {
    grid.GetItem(1)->SetCellValuePair(pairs[r - 1].value, pairs[r - 1].status, r);
    grid.SetCellText("r" + std::to_string(r), r, 2);
    grid.SetCellText(r % 2 ? "uno" : "due", r, 3);
  }
  // "due" had index 1, outside the new list, so the even rows show "----", and that has to move
  // with r4, r2 and r6.
  grid.GetItem(3)->SetItemList(std::make_unique<TGridItemList>(TGridItemList{"uno"})); // "due" is gone
  EXPECT_EQ(grid.GetItem(1)->IsSorted(), 0);
  grid.SortByColumn(grid.GetItem(1));
  std::vector<std::string> shown, labels, lists;
  for (int r = 1; r <= 6; ++r) {
    shown.push_back(grid.GetItem(1)->CellText(r));
    labels.push_back(grid.GetItem(2)->CellText(r));
    lists.push_back(grid.GetItem(3)->CellText(r));
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"r4", "r2", "r6", "r3", "r5", "r1"}));
  EXPECT_EQ(shown[0], "----");
  EXPECT_EQ(shown[1], "....");
  EXPECT_EQ(lists, (std::vector<std::string>{"----", "----", "----", "uno", "uno", "uno"}));
  EXPECT_EQ(grid.GetItem(1)->IsSorted(), 1);
}

// A custom column shows the label column in capitals.
class CustomGrid : public TGrid {
public:
  CustomGrid() : TGrid(3) {}
  int AdjustCellText(std::string& text, int row, int position) override
  {
    // Asking column 1 for its text comes back into this hook with position 1, which skips this
    // branch, so the call does not go round endlessly.
    if (position == 2) {
      text = GetItem(1)->CellText(row);
      for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    }
    return 0;
  }
};

TEST(GridSort, CustomColumnsSortByWhatTheyShow)
{
  CustomGrid grid;
  grid.AddColumn("label", GCK_TEXT);
  grid.AddColumn("custom", GCK_CUSTOM);
  for (int r = 1; r <= 3; ++r)
    grid.SetCellText(std::string(1, char('d' - r)), r, 1);
  TColumn* label = grid.GetItem(1);
  // Starting from the present flags leaves the others as they were. The request below still
  // returns 1, though the rows do not move.
  label->SetFlags(label->GetFlags() & ~GCF_SORTABLE, false);
  EXPECT_EQ(grid.RequestSort(1, 1), 1);
  EXPECT_EQ(label->CellText(1), "c") << "not sortable";
  EXPECT_EQ(grid.RequestSort(2, 0), 0) << "a row header asks with flag 0";
  EXPECT_EQ(label->CellText(1), "c");
  // The custom column stores nothing, so the sort has to compare what the hook shows: C, B, A
  // becomes A, B, C, and the labels move along.
  EXPECT_EQ(grid.RequestSort(2, 1), 1);
  EXPECT_EQ(grid.GetItem(2)->CellText(1), "A");
  EXPECT_EQ(grid.GetItem(2)->CellText(3), "C");
  EXPECT_EQ(label->CellText(1), "a");
}

// A mask whose preparation fills its keys.
class NamedMask : public TRtfMask {
public:
  using TRtfMask::TRtfMask;
  void Prepare() override
  {
    // The key is stored without its percent signs. Expand gets here through Prepare, so the tests
    // need not fill m_values themselves.
    m_values["NOME"] = [](TRtfMask&) { return std::string("Trave 1"); };
  }
};

TEST(RtfMask, ExpandsKeysAndRows)
{
  const std::string row = "\\trowd\\cellx100\\pard\\intbl %NOME%\\cell\\row";
  // Two percent signs enclose a key. An unknown key loses the signs and keeps its name, so in "50%
  // di %NOME" the piece " di " is taken as a key and the last sign goes too. Formatting inside a
  // known key is lost with it. An ADDROW with no table row around it is removed and repeats
  // nothing.
  const struct {
    const char* name;
    std::string text;
    std::string expected;
  } cases[] = {
      {"percent", "100%% sicuro", "100% sicuro"},
      {"known key", "{x %NOME% y}", "{x Trave 1 y}"},
      {"unknown key", "%ALTRO% e %NOME%", "ALTRO e Trave 1"},
      {"key formatted by an editor", "%{\\b NOME}%", "Trave 1"},
      {"percent signs pair up", "50% di %NOME", "50 di NOME"},
      {"other directive", "a%[PAGINA]%b", "ab"},
      {"directive outside a row", "{\\rtf1 %[ADDROW]%}" + row,
       "{\\rtf1 }\\trowd\\cellx100\\pard\\intbl Trave 1\\cell\\row"},
  };
  for (const auto& c : cases) {
    NamedMask mask(c.text);
    EXPECT_EQ(mask.Expand(), 1);
    EXPECT_EQ(mask.m_text, c.expected) << c.name;
  }
}

TEST(RtfMask, AddRowRepeatsItsTableRow)
{
  const struct {
    const char* name;
    std::string text;
    std::string rowEnd; // what ends each row
  } cases[] = {
      {"plain row", "{\\rtf1 \\pard\\par \\trowd\\cellx100\\pard\\intbl %NOME%%[ADDROW]%\\cell\\row \\pard}",
       "\\cell\\row"},
      {"row with ltrrow", "{\\rtf1 \\trowd\\cellx100\\pard\\intbl %[ ADDROW ]%\\cell\\row \\ltrrow}\\pard}",
       "\\row \\ltrrow"},
      {"directive joined by a removal",
       "{\\rtf1 \\trowd\\cellx100\\pard\\intbl x%[ADDROW]%y %NOME%%[ADDROW]%[ADDROW]%z\\cell\\row }",
       "\\cell\\row"},
      {"two directives", "{\\rtf1 \\trowd\\cellx100\\pard\\intbl %[ADDROW]%x%[ADDROW]%\\cell\\row }",
       "\\cell\\row"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NamedMask mask(c.text);
    mask.Expand();
    // Eleven is the row itself and ten copies. A second directive in the same row adds no more.
    EXPECT_EQ(Count(mask.m_text, "\\trowd"), 11);
    EXPECT_EQ(Count(mask.m_text, c.rowEnd), 11) << mask.m_text;
    // Removing a directive can form another: the closing percent sign of %NOME% then meets the
    // "[ADDROW]%" left behind. That one has to go as well.
    EXPECT_EQ(mask.m_text.find("%["), std::string::npos);
    EXPECT_EQ(mask.m_text.find("ADDROW"), std::string::npos);
  }
}

// Removing a directive can join the pieces around it into new ones; the
// rows repeated for them stay within ten copies of the text.
TEST(RtfMask, JoinedDirectivesDoNotMultiplyRows)
{
  const std::string text = "{\\r \\trowd00\\ntwd00\\ntblR,]%x%[ADDROW]%Dtbll%[\\rowbld00\\ntwd00\\ntblR,]%x%["
                           "ADDROW]%Dtbll%[\\rowblR,]%x%[ADDROW]%Dtbll%[\\row }";
  NamedMask mask(text);
  mask.Expand();
  EXPECT_LE(mask.m_text.size(), 11 * text.size());
  EXPECT_EQ(mask.m_text.find("ADDROW"), std::string::npos);
}

TEST(RtfMask, TextHelpers)
{
  EXPECT_EQ(CleanDirective("{A\r\nB}"), "AB");
  // The result is one less than the index where the word starts: 2 gives 1, 8 gives 7. The word
  // has to end before the given position, so with 10 the second \row, at 8 to 11, is passed over.
  EXPECT_EQ(FindLastBefore(10, "ab\\rowxx\\row", "\\row"), 1);
  EXPECT_EQ(FindLastBefore(12, "ab\\rowxx\\row", "\\row"), 7);
  EXPECT_EQ(FindLastBefore(3, "ab\\rowxx", "\\row"), -1);
  std::string text = "abc";
  // A position past either end moves to that end, so 99 appends and -5 puts the text in front. The
  // new length is returned.
  EXPECT_EQ(InsertText(text, 99, "d"), 4);
  EXPECT_EQ(InsertText(text, -5, "_"), 5);
  EXPECT_EQ(text, "_abcd");
}

} // namespace
