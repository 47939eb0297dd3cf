/*
 * Builds the five-column table of inertial properties and fills it in display units. The
 * constructor keeps a copy of the properties and sizes the grid to them; InitColumns then creates
 * the columns, formats them, writes the values and sorts the rows. The grid's RTF manager has to
 * be set before InitColumns, because the headings take their font reference from it.
 */
#include "reports/InertialPropertyGrid.h"

#include "foundation/Units.h"
#include "reports/GridColumn.h"
#include "reports/RtfManager.h"

TInertialPropertyGrid::TInertialPropertyGrid(const std::vector<SInertialProperty>& properties)
    : TGrid(int(properties.size())), m_rows(properties)
{
  // One line for the name and one for the unit, matching the line break in the titles.
  SetHeaderLines(2);
}

int TInertialPropertyGrid::InitColumns()
{
  const TAppUnitTables& units = GetAppUnitTables();
  const std::string area = units.display[uqArea].symbol;
  const std::string inertia = units.display[uqInertia].symbol;
  const std::string font = GetRtfFontReference(this, GetRtfManager());
  // The fourth power of the length unit as a superscript.
  const std::string fourth =
      font + "[" + TextToRtf(units.display[uqLength].symbol) + "\\super 4\\nosupersub]";

  // Columns may exist already, so the new ones are addressed from here.
  int first = GetColumnCount();
  AddColumn("Propriet\u00e0", GCK_INTEGER);
  AddColumn("Area\n" + area, GCK_NUMBER);
  AddColumn("I11\n" + inertia, GCK_NUMBER);
  AddColumn("I22\n" + inertia, GCK_NUMBER);
  AddColumn("J\n" + inertia, GCK_NUMBER);
  GetItem(first + 1)->SetHeading("Area \n" + font + "[" + TextToRtf(area) + "]");
  GetItem(first + 2)->SetHeading("I\\sub 11\\nosupersub \n" + fourth);
  GetItem(first + 3)->SetHeading("I\\sub 22\\nosupersub \n" + fourth);
  GetItem(first + 4)->SetHeading("J \n" + fourth);
  for (int c = 0; c < 5; ++c) {
    CNumString& number = GetItem(first + c)->GetNumFormat();
    TNumFormat format = number.GetFormat();
    format.flags = NF_EXPONENT;
    format.decimals = 3;
    number.SetFormat(format);
  }

  const double areaFactor = GetDisplayUnitFactor(uqArea);
  const double inertiaFactor = GetDisplayUnitFactor(uqInertia);
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const int row = int(i) + 1;
    GetItem(first)->SetCellValue(m_rows[i].number, row);
    GetItem(first + 1)->SetCellValue(m_rows[i].area * areaFactor, row);
    GetItem(first + 2)->SetCellValue(m_rows[i].i11 * inertiaFactor, row);
    GetItem(first + 3)->SetCellValue(m_rows[i].i22 * inertiaFactor, row);
    GetItem(first + 4)->SetCellValue(m_rows[i].j * inertiaFactor, row);
  }
  // Sorting comes last, as it moves the cells already written in the other columns too.
  SortByColumn(GetItem(first));
  return 1;
}
