/*
 * Checks a drawing device that records its calls, in two cases: one selects pens and brushes and
 * compares the objects handed back, the other sets state and draws shapes. Each case builds its
 * own device of 100 by 50. The logged strings are compared as ordered lists, so an added, dropped
 * or reordered call fails the test.
 */
#include <gtest/gtest.h>

#include "platform/core/RecordingDC.h"

// Selecting an object answers the one it replaces, so that a caller can
// put the device's own objects back before deleting its own.
TEST(DrawDevice, SelectionAnswersThePreviousObject)
{
  CRecordingDC dc(100, 50);
  CPen* stockPen = dc.GetCurrentPen();
  CPen red(PS_DASH, 2, RGB(255, 0, 0));
  EXPECT_EQ(dc.SelectObject(&red), stockPen);
  EXPECT_EQ(dc.GetCurrentPen(), &red);
  EXPECT_EQ(dc.SelectObject(stockPen), &red);
  // Selecting null answers null, leaves the current pen in place and adds nothing to the log
  // compared below.
  EXPECT_EQ(dc.SelectObject(static_cast<CPen*>(nullptr)), nullptr);
  EXPECT_EQ(dc.GetCurrentPen(), stockPen);

  CBrush* stockBrush = dc.GetCurrentBrush();
  EXPECT_TRUE(dc.SelectStockObject(NULL_BRUSH));
  EXPECT_EQ(dc.GetCurrentBrush()->m_style, BS_NULL);
  EXPECT_TRUE(dc.SelectStockObject(WHITE_BRUSH));
  EXPECT_EQ(dc.GetCurrentBrush(), stockBrush);
  EXPECT_TRUE(dc.SelectStockObject(NULL_PEN));
  EXPECT_EQ(dc.GetCurrentPen()->m_style, PS_NULL);
  EXPECT_FALSE(dc.SelectStockObject(99));
  // RGB(255, 0, 0) is logged as 0x0000FF because a COLORREF keeps red in its lowest byte. The
  // refused stock number 99 leaves no entry.
  EXPECT_EQ(dc.calls, (std::vector<std::string>{"SelectPen(1,2,0x0000FF)", "SelectPen(0,0,0x000000)",
                                                "SelectBrush(1,0x000000)", "SelectBrush(0,0xFFFFFF)",
                                                "SelectPen(5,0,0x000000)"}));
}

TEST(DrawDevice, StateAndDrawingCalls)
{
  CRecordingDC dc(100, 50);
  EXPECT_EQ(dc.SetTextAlign(TA_BASELINE | TA_CENTER), TA_LEFT | TA_TOP);
  EXPECT_EQ(dc.SetTextColor(0x123456), 0u);
  EXPECT_EQ(dc.SetBkMode(TRANSPARENT), OPAQUE);
  EXPECT_EQ(dc.SetPolyFillMode(WINDING), ALTERNATE);
  EXPECT_EQ(dc.SetROP2(R2_NOTXORPEN), R2_COPYPEN);
  dc.MoveTo(1, 2);
  dc.LineTo(3, 4);
  EXPECT_EQ(dc.GetCurrentPosition(), (CPoint{3, 4}));
  const CPoint pts[5] = {{0, 0}, {5, 0}, {5, 5}, {1, 1}, {2, 1}};
  const int counts[2] = {3, 2};
  dc.Polyline(pts, 1); // too short: nothing
  dc.Polygon(pts, 3);
  // The counts 3 and 2 split the five points in order, so their sum must not exceed the array's
  // length.
  dc.PolyPolygon(pts, counts, 2);
  dc.Rectangle(1, 2, 3, 4);
  dc.Ellipse(0, 0, 10, 10);
  dc.TextOut(7, 8, "Sì");
  // The five setters above fill the first five entries; another one there needs a larger number
  // here.
  EXPECT_EQ(dc.Calls(5), (std::vector<std::string>{"MoveTo(1,2)", "LineTo(3,4)", "Polygon(0,0 5,0 5,5)",
                                                   "PolyPolygon(0,0 5,0 5,5 | 1,1 2,1)", "Rectangle(1,2,3,4)",
                                                   "Ellipse(0,0,10,10)", "TextOut(7,8,\"Sì\")"}));
  CRect box;
  EXPECT_EQ(dc.GetClipBox(box), SIMPLEREGION);
  EXPECT_EQ(box.right, 100);
  // Left equals right, so the box has no width and counts as empty despite its height of 4.
  dc.SetClipBox(CRect{5, 5, 5, 9});
  EXPECT_EQ(dc.GetClipBox(box), NULLREGION);
  EXPECT_EQ(dc.GetTextExtent("abc").cx, 24);
}
