/*
 * Checks how a table lays out its grid, merges cells, sets borders and draws cell texts, by
 * drawing it into a recorder and comparing world coordinates. Each test starts from a new grid of
 * three columns and two rows, and the recorder keeps rectangles, edges and texts in the order they
 * are drawn. Rows run down from y = 0, so their edges are negative. Vector fonts are freed after
 * each test.
 */
#include <gtest/gtest.h>

#include "StrokeRecorder.h"
#include "graphics/CadTable.h"
#include "graphics/DrawData.h"
#include "graphics/TextFont.h"

namespace {

class TableRecorder : public StrokeRecorder {
public:
  using StrokeRecorder::StrokeRecorder;
  void DrawRectRecord(const T2DRect& r) override
  {
    const T3DPoint a = World(T3DPoint(r.x1, r.y1, 0)), b = World(T3DPoint(r.x2, r.y2, 0));
    rects.push_back(T2DRect(a.x, a.y, b.x, b.y));
  }
  void DrawLine(const T3DPoint& a, const T3DPoint& b) override { edges.push_back({World(a), World(b)}); }
  void DrawText(const T3DPoint& at, const std::string& text) override
  {
    texts.push_back({text, World(at), GetTextAlign()});
    // Passing the text on lets the base class record its strokes, which the font test reads from
    // strips and Bounds.
    StrokeRecorder::DrawText(at, text);
  }
  using StrokeRecorder::DrawLine;
  std::vector<T2DRect> rects;
  std::vector<std::vector<T3DPoint>> edges;
  std::vector<Text> texts;
};

class CadTableTest : public ::testing::Test {
protected:
  // Members are constructed in the order declared, so dc must stay below view, data and device,
  // whose addresses it takes.
  CadTableTest() : device(400, 400), dc(&device, &view, &data)
  {
    SetPixelView(view, 400, 400);
    table.SetGrid({1, 2, 3}, {1, 1});
  }
  void SetUp() override { SetFontProgramFolder(MIRANDEL_SOURCE_DIR "/app"); }
  void TearDown() override { FreeVectorFonts(); }
  TViewState view;
  TDrawData data;
  CRecordingDC device;
  TableRecorder dc;
  TCADTable table;
};

} // namespace

TEST_F(CadTableTest, GridEdgesAndSize)
{
  EXPECT_EQ(table.GetColumnEdges(), (std::vector<double>{0, 1, 3, 6}));
  EXPECT_EQ(table.GetRowEdges(), (std::vector<double>{0, -1, -2}));
  EXPECT_EQ(table.GetSize().x, 6.0);
  EXPECT_EQ(table.GetSize().y, -2.0);
  // Row comes first, then column: column 2 spans x 3 to 6 and row 1 spans y -1 down to -2, with y1
  // the lower edge.
  const TMergeCell* cell = table.GetCellAt(1, 2);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->m_rect.x1, 3.0);
  EXPECT_EQ(cell->m_rect.x2, 6.0);
  EXPECT_EQ(cell->m_rect.y1, -2.0);
  EXPECT_EQ(cell->m_rect.y2, -1.0);
  EXPECT_EQ(table.GetCellAt(2, 0), nullptr);
  EXPECT_EQ(table.GetCellAt(0, -1), nullptr);
  // The frame counts on both sides: 6 + 2 x 0.5 = 7 and -2 - 2 x 0.25 = -2.5.
  table.m_frame = T2DRect(0, 0, 0.5, 0.25);
  EXPECT_EQ(table.GetSize().x, 7.0);
  EXPECT_EQ(table.GetSize().y, -2.5);
  // A grid without columns is refused, and the four old column edges stay.
  EXPECT_EQ(table.SetGrid({}, {1}), 0);
  EXPECT_EQ(table.GetColumnEdges().size(), 4u);
}

// A second grid replaces the cells: the old ones are not drawn over the new table.
TEST_F(CadTableTest, SecondGridReplacesTheCells)
{
  ASSERT_EQ(table.SetGrid({2}, {1}), 1);
  EXPECT_EQ(table.GetCells().size(), 1u);
  table.Draw(&dc);
  ASSERT_EQ(dc.rects.size(), 1u);
  EXPECT_EQ(dc.rects[0].x2, 2.0);
}

TEST_F(CadTableTest, MergedCellsAndBorders)
{
  // Both corners are inclusive, so rows 0 to 1 and columns 0 to 1 make four covered cells.
  ASSERT_EQ(table.MergeCells(0, 0, 1, 1), 1);
  const TMergeCell* first = table.GetCellAt(0, 0);
  EXPECT_EQ(first->m_covered.size(), 4u);
  EXPECT_EQ(first->m_rect.x2, 3.0);
  EXPECT_EQ(first->m_rect.y1, -2.0);
  EXPECT_TRUE(table.GetCellAt(1, 1)->m_merged);
  table.Draw(&dc);
  // One rectangle for the merged cell and one each for the last column.
  EXPECT_EQ(dc.rects.size(), 3u);

  // The first row, 1, lies after the last row, 0, so the range is refused.
  EXPECT_EQ(table.SetBorders(1, 2, 0, 2, 4), 0);
  ASSERT_EQ(table.SetBorders(0, 0, 0, 2, 4 | 8), 1);
  EXPECT_EQ(table.GetCellFormat(table.GetCellAt(0, 2))->borders, 12);
  // Bits 1 and 2 go to the outer left and right cells of the range, so the middle cell ends with
  // 0.
  ASSERT_EQ(table.SetBorders(1, 0, 1, 2, 1 | 2), 1);
  EXPECT_EQ(table.GetCellAt(1, 0)->m_format->borders, 1);
  EXPECT_EQ(table.GetCellAt(1, 1)->m_format->borders, 0);
  EXPECT_EQ(table.GetCellAt(1, 2)->m_format->borders, 2);
  // 0x10 gives all four borders to the inner cell too, hence 15.
  ASSERT_EQ(table.SetBorders(1, 0, 1, 2, 0x10), 1);
  EXPECT_EQ(table.GetCellAt(1, 1)->m_format->borders, 15);
  dc.rects.clear();
  dc.edges.clear();
  table.Draw(&dc);
  // Row 0's cells, the merged one too: top and bottom edges, no rectangle.
  ASSERT_EQ(dc.edges.size(), 4u);
  EXPECT_EQ(dc.edges[0][0].y, 0.0);
  EXPECT_EQ(dc.edges[1][0].y, -2.0);
  EXPECT_EQ(dc.edges[2][0].y, 0.0);
  EXPECT_EQ(dc.edges[3][0].y, -1.0);
  EXPECT_EQ(dc.rects.size(), 1u); // row 1: only its last cell is not merged
}

TEST_F(CadTableTest, CellTextsInArial)
{
  table.GetCellAt(0, 0)->m_text = "c";
  table.GetCellFormat(table.GetCellAt(0, 1))->alignment = 2 | 24;
  table.GetCellAt(0, 1)->m_text = "right";
  table.GetCellAt(1, 2)->m_text = "{\\C1;A\\PB}";
  int called = 0;
  // This cell draws through its callback and adds no text, so the four texts are "c", "right", "A"
  // and "B".
  table.GetCellAt(1, 0)->m_draw = [&](TMergeCell&, TDoubleDC*) { ++called; };
  table.DrawAt(&dc, T2DPoint(10, 20));
  EXPECT_EQ(called, 1);
  ASSERT_EQ(dc.texts.size(), 4u);
  EXPECT_EQ(dc.texts[0].text, "c");
  EXPECT_NEAR(dc.texts[0].at.x, 10.5, 1e-12);
  EXPECT_NEAR(dc.texts[0].at.y, 19.5, 1e-12);
  // Right-aligned text is inset a fifteenth of the default height.
  EXPECT_EQ(dc.texts[1].text, "right");
  // The right edge of column 1 is x = 3, moved by 10; a height of 0.5 gives an inset of about
  // 0.033.
  EXPECT_NEAR(dc.texts[1].at.x, 10 + 3 - 0.5 / 15, 1e-12);
  EXPECT_NEAR(dc.texts[1].at.y, 20 - 0.5 / 15, 1e-12);
  // The MTEXT cell: two lines, centred in the cell as a block.
  EXPECT_EQ(dc.texts[2].text, "A");
  EXPECT_EQ(dc.texts[3].text, "B");
  EXPECT_GT(dc.texts[2].at.y, dc.texts[3].at.y);
  // Drawn in the arial vector face: strokes, not device text.
  EXPECT_FALSE(dc.strips.empty());
  double minX, maxX, minY, maxY;
  dc.Bounds(minX, maxX, minY, maxY);
  EXPECT_GT(minX, 10.0);
  EXPECT_LT(maxX, 16.0);
  // Drawing must leave neither its font selected nor its offset of 10 in the view matrix.
  EXPECT_EQ(dc.GetSelectedFont(), nullptr);
  EXPECT_EQ(view.GetCurrentMatrix().m[12], 0.0);
}

TEST_F(CadTableTest, CellStyleSelectsItsFont)
{
  TCellStyle style;
  TTextFont font;
  EXPECT_EQ(style.SelectFont(&dc, font), 0); // no face
  style.m_format.fontName = "romans";
  style.m_format.height = 2.0;
  ASSERT_EQ(style.SelectFont(&dc, font), 1);
  EXPECT_EQ(dc.GetSelectedFont(), &font);
  EXPECT_EQ(font.GetKind(), TTextFont::kindVector);
  // The font is local while dc belongs to the fixture, so it is deselected before it goes out of
  // scope.
  dc.SelectFont(nullptr);
}
