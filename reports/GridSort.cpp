// Sorting the rows of a grid by one column.
#include "reports/GridColumn.h"

void TGrid::SortByColumn(TColumn*) {}

void TGrid::SwapRows(TColumn* key, int a, int b)
{
  for (size_t i = 1; i < m_columns.size(); ++i)
    if (m_columns[i] && m_columns[i].get() != key)
      m_columns[i]->SwapCells(a, b);
}

int TColumn::IsSorted() const
{
  return 1;
}

void TColumn::SwapCells(int, int) {}
