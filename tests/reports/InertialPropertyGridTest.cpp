// The report's table of beam properties: one row per property, sorted by
// number, values in the display units, headings with unit symbols.
#include <gtest/gtest.h>

#include "foundation/Units.h"
#include "reports/GridColumn.h"
#include "reports/GridTestSupport.h"
#include "reports/InertialPropertyGrid.h"
#include "reports/RtfItems.h"
#include "reports/RtfManager.h"

namespace {

// Display units in centimetres: areas times 1e4, second moments times 1e8.
class CentimetreUnits {
public:
  CentimetreUnits()
  {
    ConstructAppUnitTables(m_tables);
    const TUnitSystemTexts display = {"cm",         "kg",        "s",    "kN",         "kNm",         "MPa",
                                      "cm\xC2\xB2", "m\xC2\xB3", "cm^4", "cm\xC2\xB2", "N/mm\xC2\xB3"};
    m_tables.SetUnits(kProductBaseUnits, display);
    // The tables are installed by pointer, so this object must outlive each use of the units. The
    // destructor uninstalls them, or later tests would read a destroyed object.
    SetAppUnitTables(&m_tables);
  }
  ~CentimetreUnits() { SetAppUnitTables(nullptr); }

private:
  TAppUnitTables m_tables;
};

TEST(InertialPropertyGrid, RowsByNumberInDisplayUnits)
{
  GridTest::FakeMetrics metrics;
  CentimetreUnits units;
  ASSERT_DOUBLE_EQ(GetDisplayUnitFactor(uqArea), 1e4);
  ASSERT_DOUBLE_EQ(GetDisplayUnitFactor(uqInertia), 1e8);
  std::vector<SInertialProperty> list;
  // The numbers are out of order to show the sorting, and each value carries its number: property
  // 3 has an area of 0.003, which is 30 in square centimetres and prints as 3.000e01.
  for (unsigned n : {7u, 3u, 5u})
    list.push_back({n, n * 1e-3, n * 2e-3, n * 3e-3, n * 4e-3});
  TInertialPropertyGrid grid(list);
  ASSERT_EQ(grid.InitColumns(), 1);
  grid.RecalcLayout(0);
  EXPECT_EQ(grid.GetHeaderLines(), 2);
  // The unit stands on a second heading line, so the header row is twice as high as a data row.
  EXPECT_EQ(grid.GetRowHeight(0), 2 * 18);
  // Five data columns and the header column, which is column 0.
  ASSERT_EQ(grid.GetColumnCount(), 6);
  EXPECT_EQ(grid.GetItem(1)->GetTitle(), "Propriet\xC3\xA0");
  EXPECT_EQ(grid.GetItem(2)->GetTitle(), "Area\ncm\xC2\xB2");
  EXPECT_EQ(grid.GetItem(5)->GetTitle(), "J\ncm^4");
  EXPECT_EQ(grid.GetItem(2)->GetHeading(), "Area \n\\f1[cm\\'b2]");
  EXPECT_EQ(grid.GetItem(3)->GetHeading(), "I\\sub 11\\nosupersub \n\\f1[cm\\super 4\\nosupersub]");
  EXPECT_EQ(grid.GetItem(5)->GetHeading(), "J \n\\f1[cm\\super 4\\nosupersub]");
  const int sorted[] = {3, 5, 7};
  for (int r = 1; r <= 3; ++r) {
    SCOPED_TRACE(r);
    // Grid rows count from 1 because row 0 is the header, while the array counts from 0.
    int n = sorted[r - 1];
    EXPECT_EQ(grid.GetItem(1)->CellText(r), std::to_string(n));
    EXPECT_DOUBLE_EQ(grid.GetItem(2)->GetCellValue(r), n * 1e-3 * 1e4);
    EXPECT_DOUBLE_EQ(grid.GetItem(3)->GetCellValue(r), n * 2e-3 * 1e8);
    EXPECT_DOUBLE_EQ(grid.GetItem(5)->GetCellValue(r), n * 4e-3 * 1e8);
  }
  EXPECT_EQ(grid.GetItem(2)->CellText(1), "3.000e01") << "exponent notation with 3 decimals";

  // In a report, which writes a grid no window has shown: tabbed text whose
  // headings are the RTF titles.
  TInertialPropertyGrid report(list);
  // RecalcLayout is left out on purpose: writing RTF must work from the columns alone.
  report.InitColumns();
  TStyleSheetItem style("Tabella", 3, "\\tx1000\\tx2000\\tx3000\\tx4000\\tx5000");
  report.WriteRtfTabbedText(&style);
  const std::string body = report.GetRtfManager()->Body();
  // The two heading lines are written apart: the titles stand side by side here, and the units
  // follow in groups of their own, as the next check expects.
  EXPECT_NE(body.find("{Propriet\\'e0}\\tab{Area }\\tab{I\\sub 11\\nosupersub }"), std::string::npos) << body;
  EXPECT_NE(body.find("{\\f1[cm\\'b2]}\\tab"), std::string::npos) << body;
  EXPECT_NE(body.find("3\\tab 3.000e01\\tab "), std::string::npos) << body;
}

} // namespace
