// What a grid writes into its RTF document: the table of the selection for
// the clipboard, and fixed-width or tabbed text for the reports.
#include "reports/GridColumn.h"
#include "reports/RtfManager.h"

void TGrid::WriteRtfTable(int, int) {}

void TGrid::WriteRtfWhole(int fontSize, int width, const TStyleSheetItem* style)
{
  if (style)
    WriteRtfTabbedText(style);
  else
    WriteRtfFixedText(fontSize, width);
}

void TGrid::WriteRtfFixedText(int, int) {}

void TGrid::WriteRtfTabbedText(const TStyleSheetItem*) {}

void TGrid::WriteRtfLayoutText(const TStyleSheetItem*) {}
