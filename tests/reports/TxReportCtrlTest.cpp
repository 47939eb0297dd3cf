// The text-control report control hosts the rich-text control: its
// selection properties (start, length) and its copy, which leaves the
// whole text selected.
#include <gtest/gtest.h>

#include <climits>

#include "reports/TxReportCtrl.h"

namespace {

TEST(TxReportCtrl, SelectionPropertiesDriveTheHostedControl)
{
  CTxReportCtrl control;
  ASSERT_TRUE(control.SetRtfText("{\\rtf1 abc %KEY% def}")); // 13 positions
  struct Case {
    int start, length;
    int selStart, selLength;
    const char* text;
  } cases[] = {
      {4, 5, 4, 5, "%KEY%"},
      {0, INT_MAX, 0, 13, "abc %KEY% def"},
      {12, 0, 12, 0, ""},
      {20, 3, 13, 0, ""},
      {-4, 3, 0, 3, "abc"},
      {2, -1, 2, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << ", " << c.length);
    control.SetSelStart(c.start);
    control.SetSelLength(c.length);
    EXPECT_EQ(control.GetSelStart(), c.selStart);
    EXPECT_EQ(control.GetSelLength(), c.selLength);
    EXPECT_EQ(control.GetSelText(), c.text);
  }
  // A fragment goes in as with the rich-text control.
  control.SetSelStart(4);
  control.SetSelLength(5);
  ASSERT_TRUE(control.SetRtfText("{\\rtf1{\\b 1.00}}"));
  control.SetSel(0, -1);
  EXPECT_EQ(control.GetSelText(), "abc 1.00 def");

  // Without a window there is no clipboard, but everything stays selected.
  EXPECT_FALSE(control.CopyAll());
  EXPECT_EQ(control.GetSelStart(), 0);
  EXPECT_EQ(control.GetSelLength(), 12);
}

} // namespace
