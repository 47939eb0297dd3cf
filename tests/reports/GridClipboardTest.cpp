/*
 * Checks both directions of a grid's clipboard text. ForEachPastedField splits text into fields
 * and passes each to a callback with its cell, while MakeCopiedText builds text from callbacks
 * that supply titles and cells. Walk gathers the pasted fields so that a case can compare the
 * whole result at once, and the last test sends copied text back through the splitter.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "reports/GridClipboard.h"

namespace {

using Field = std::tuple<int, int, std::string>;

// The first field lands on r0, c0. Both limits are exclusive: from row 4 with a limit of 6, only
// rows 4 and 5 are filled.
std::vector<Field> Walk(std::string_view text, int r0, int c0, int rowLimit, int columnLimit)
{
  std::vector<Field> fields;
  ForEachPastedField(text, r0, c0, rowLimit, columnLimit,
                     [&](int r, int c, const std::string& f) { fields.emplace_back(r, c, f); });
  return fields;
}

struct PasteCase {
  // Becomes the suffix of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  std::string text;
  int r0, c0, rowLimit, columnLimit;
  std::vector<Field> expected;
};

class PastedFields : public testing::TestWithParam<PasteCase> {};

TEST_P(PastedFields, LandOnTheirCells)
{
  const PasteCase& c = GetParam();
  EXPECT_EQ(Walk(c.text, c.r0, c.c0, c.rowLimit, c.columnLimit), c.expected);
}

// Leading tabs yield empty fields, but a tab at the very end starts none. The NUL case passes its
// length of 7, since a plain literal would stop at the NUL. The malformed literal is split after
// \xff because the following "a" would count as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, PastedFields,
    testing::Values(
        PasteCase{"CrLfLines",
                  "a\tb\r\nc\td\r\n",
                  2,
                  3,
                  10,
                  10,
                  {{2, 3, "a"}, {2, 4, "b"}, {3, 3, "c"}, {3, 4, "d"}}},
        PasteCase{"OneRowWithoutLineEnd", "x\ty\tz", 1, 1, 10, 10, {{1, 1, "x"}, {1, 2, "y"}, {1, 3, "z"}}},
        PasteCase{"LinuxLineEnds", "a\nb\n", 1, 2, 10, 10, {{1, 2, "a"}, {2, 2, "b"}}},
        PasteCase{"LoneCarriageReturn", "a\rb", 1, 1, 10, 10, {{1, 1, "a"}, {2, 1, "b"}}},
        PasteCase{
            "EmptyLineIsAnEmptyField", "a\r\n\r\nb", 1, 1, 10, 10, {{1, 1, "a"}, {2, 1, ""}, {3, 1, "b"}}},
        PasteCase{"EmptyFieldsBetweenTabs", "\t\tc", 1, 1, 10, 10, {{1, 1, ""}, {1, 2, ""}, {1, 3, "c"}}},
        PasteCase{"NothingAfterTheLastTab", "a\t", 1, 1, 10, 10, {{1, 1, "a"}}},
        PasteCase{"EmptyText", "", 1, 1, 10, 10, {}},
        PasteCase{"ColumnsPastTheGridSkipped", "a\tb\tc\r\nd\te", 2, 3, 10, 4, {{2, 3, "a"}, {3, 3, "d"}}},
        PasteCase{"RowsPastTheGridSkipped", "a\nb\nc\nd", 4, 1, 6, 10, {{4, 1, "a"}, {5, 1, "b"}}},
        PasteCase{"NulEndsTheText", std::string("a\tb\0c\td", 7), 1, 1, 10, 10, {{1, 1, "a"}, {1, 2, "b"}}},
        PasteCase{"MalformedUtf8Replaced",
                  "\xff"
                  "a\t\xc3",
                  1,
                  1,
                  10,
                  10,
                  {{1, 1,
                    "\xEF\xBF\xBD"
                    "a"},
                   {1, 2, "\xEF\xBF\xBD"}}},
        PasteCase{"AccentsKept",
                  "Citt\xC3\xA0\tS\xC3\xAC",
                  1,
                  1,
                  10,
                  10,
                  {{1, 1, "Citt\xC3\xA0"}, {1, 2, "S\xC3\xAC"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Text far larger than any grid: fields past the grid are not made, one
// huge field arrives whole.
TEST(PastedFields, LargeTextsStayBounded)
{
  // Each line is 26 bytes, the accented letter taking two, so the text comes to 52 million.
  std::string lines;
  for (int i = 0; i < 2'000'000; ++i)
    lines += "12.5\tabc\tSì\t....\t----\t7\r\n";
  ASSERT_GT(lines.size(), 50'000'000u);
  int taken = 0;
  ForEachPastedField(lines, 1, 1, 4, 3, [&](int r, int c, const std::string&) {
    EXPECT_LT(r, 4);
    EXPECT_LT(c, 3);
    ++taken;
  });
  // Rows 1 to 3 and columns 1 and 2 lie inside the exclusive limits.
  EXPECT_EQ(taken, 3 * 2);

  const std::string big(10'000'000, 'x');
  const auto fields = Walk("a\t" + big + "\r\nb", 1, 1, 10, 10);
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(std::get<2>(fields[1]), big);
}

TEST(CopiedText, HeaderLinesThenRowsWithTabsAndCrLf)
{
  // Here the ends are inclusive, unlike the paste limits: rows 2 to 3, columns 1 to 2, after two
  // title lines numbered from 0.
  const std::string text = MakeCopiedText(
      2, 1, 3, 2, 2, [](int line, int c) { return "t" + std::to_string(line) + std::to_string(c); },
      [](int r, int c) { return std::to_string(r * 10 + c); });
  EXPECT_EQ(text, "t01\tt02\r\nt11\tt12\r\n21\t22\r\n31\t32\r\n");
}

// What is copied pastes back into the same cells.
TEST(CopiedText, PastesBackCellForCell)
{
  const std::vector<std::vector<std::string>> cells = {{"Sì", "....", "Città"}, {"", "+1.235e+00", "----"}};
  const std::string text = MakeCopiedText(
      0, 0, 1, 2, 0, [](int, int) { return std::string(); }, [&](int r, int c) { return cells[r][c]; });
  // The "?" would expose a cell that was never visited, which an empty string could not, as one
  // cell is empty itself.
  std::vector<std::vector<std::string>> back(2, std::vector<std::string>(3, "?"));
  ForEachPastedField(text, 0, 0, 2, 3, [&](int r, int c, const std::string& f) { back[r][c] = f; });
  EXPECT_EQ(back, cells);
}

} // namespace
