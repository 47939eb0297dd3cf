// Sorting the rows of a grid by one column. Rows with equal keys keep their
// order, so that sorting by one column after another orders by both.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "reports/GridColumn.h"

namespace {

struct SSortKey {
  std::string text;
  SValueStatus pair;
};

enum class EKeyKind { Text, Pair, Value };

EKeyKind KeyKindOf(int kind)
{
  switch (kind) {
  case GCK_VALUESTATUS:
    return EKeyKind::Pair;
  case GCK_NUMBER:
  case GCK_INTEGER:
  case GCK_COMPUTED:
  case GCK_COMPUTEDSTORED:
  case GCK_CHECKBOX:
  case GCK_EXPRESSION:
    return EKeyKind::Value;
  default:
    // Text, list and custom columns (whose value is always 0) sort by
    // what they show.
    return EKeyKind::Text;
  }
}

// A strict order on doubles with NaN after every number.
bool Below(double a, double b)
{
  if (std::isnan(a))
    return false;
  return std::isnan(b) || a < b;
}

// The column's order: whether key a stands before key b.
class TKeyOrder {
public:
  explicit TKeyOrder(const TColumn& column)
      : m_kind(KeyKindOf(column.GetKind())), m_ascending(column.GetSortOptions() & GSO_ASCENDING),
        m_absolute(column.GetSortOptions() & GSO_ABSOLUTE)
  {
  }

  SSortKey Read(const TColumn& column, int row) const
  {
    SSortKey key;
    if (m_kind == EKeyKind::Text)
      column.GetCellText(key.text, row);
    else
      column.GetCellValuePair(key.pair, row);
    return key;
  }

  bool operator()(const SSortKey& a, const SSortKey& b) const
  {
    if (m_kind == EKeyKind::Text)
      return a.text < b.text; // char_traits<char> compares bytes as unsigned
    double va = m_absolute ? std::fabs(a.pair.value) : a.pair.value;
    double vb = m_absolute ? std::fabs(b.pair.value) : b.pair.value;
    if (m_kind == EKeyKind::Pair && m_ascending && a.pair.status != b.pair.status)
      return a.pair.status < b.pair.status;
    return m_ascending ? Below(va, vb) : Below(vb, va);
  }

private:
  EKeyKind m_kind;
  bool m_ascending;
  bool m_absolute;
};

} // namespace

void TGrid::SortByColumn(TColumn* key)
{
  int n = GetDataRowCount();
  if (!key || n < 1)
    return;
  TKeyOrder order(*key);
  std::vector<SSortKey> keys(size_t(n) + 1);
  for (int r = 1; r <= n; ++r)
    keys[size_t(r)] = order.Read(*key, r);
  std::vector<int> sorted(static_cast<size_t>(n));
  std::iota(sorted.begin(), sorted.end(), 1);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](int a, int b) { return order(keys[size_t(a)], keys[size_t(b)]); });

  // Move the rows into place by exchanges: `at` is the original row now
  // standing at a place, `where` the place of an original row.
  std::vector<int> at(size_t(n) + 1);
  std::vector<int> where(size_t(n) + 1);
  std::iota(at.begin(), at.end(), 0);
  std::iota(where.begin(), where.end(), 0);
  for (int r = 1; r <= n; ++r) {
    int wanted = sorted[size_t(r - 1)];
    int from = where[size_t(wanted)];
    if (from == r)
      continue;
    SwapRows(key, r, from);
    key->SwapCells(r, from);
    int displaced = at[size_t(r)];
    at[size_t(r)] = wanted;
    at[size_t(from)] = displaced;
    where[size_t(wanted)] = r;
    where[size_t(displaced)] = from;
  }
}

void TGrid::SwapRows(TColumn* key, int a, int b)
{
  for (size_t i = 1; i < m_columns.size(); ++i)
    if (m_columns[i] && m_columns[i].get() != key)
      m_columns[i]->SwapCells(a, b);
}

int TColumn::IsSorted() const
{
  int n = DataRows();
  TKeyOrder order(*this);
  SSortKey previous = order.Read(*this, 1);
  for (int r = 2; r <= n; ++r) {
    SSortKey next = order.Read(*this, r);
    if (order(next, previous))
      return 0;
    previous = std::move(next);
  }
  return 1;
}

void TColumn::SwapCells(int a, int b)
{
  if (!ValidRow(a) || !ValidRow(b) || a == b)
    return;
  size_t i = size_t(a - 1);
  size_t j = size_t(b - 1);
  switch (m_kind) {
  case GCK_TEXT:
  case GCK_EXPRESSION:
    std::swap(static_cast<std::string*>(m_data)[i], static_cast<std::string*>(m_data)[j]);
    break;
  case GCK_LIST:
    // The stored indexes themselves: one without an item ("----") could not
    // be set back as a value.
    std::swap(static_cast<std::uint8_t*>(m_data)[i], static_cast<std::uint8_t*>(m_data)[j]);
    break;
  case GCK_NUMBER:
  case GCK_INTEGER:
  case GCK_COMPUTEDSTORED:
  case GCK_CHECKBOX: {
    double va = GetCellValue(a);
    double vb = GetCellValue(b);
    SetCellValue(vb, a);
    SetCellValue(va, b);
    break;
  }
  case GCK_VALUESTATUS:
    std::swap(static_cast<SValueStatus*>(m_data)[i], static_cast<SValueStatus*>(m_data)[j]);
    break;
  default:
    break;
  }
}
