/*
 * Stores the cells of one column behind an untyped pointer and converts them by kind. Entered text
 * goes through SetCellFromText, which parses it and for numeric kinds passes it to SetCellValue,
 * which stores it and tells the grid; GetCellText makes the way back and lets the grid adjust the
 * result. NewData, FreeData, Respace and the accessors each switch on m_kind and must agree on the
 * element type. Row changes must reach the column while the grid still reports the old row count,
 * because InsertRows and DeleteRow work out the old array size from it.
 */
#include "reports/GridColumn.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace {

// The six blanks of the C locale, tested directly so that the program's locale has no influence.
bool IsBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Blanks and a sign at the start of a number; p moves past them.
bool ReadSign(const char*& p, const char* end)
{
  while (p < end && IsBlank(*p))
    ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-'))
    negative = *p++ == '-';
  return negative;
}

// atof and atoi of the C locale, whatever locale the program runs in: the
// longest number at the start of the text, 0 when there is none.
double ReadDouble(const std::string& text)
{
  const char* p = text.data();
  const char* end = p + text.size();
  bool negative = ReadSign(p, end);
  double value = 0.0;
  // from_chars would take a '-' itself, so a second sign is refused here and "+-5" reads as 0. "
  // -2.5kg" gives -2.5: ReadSign takes the blank and the sign, and from_chars stops at the 'k'.
  if (p < end && *p != '+' && *p != '-' && std::from_chars(p, end, value).ec == std::errc())
    return negative ? -value : value;
  return 0.0;
}

int ReadInt(const std::string& text)
{
  const char* p = text.data();
  const char* end = p + text.size();
  bool negative = ReadSign(p, end);
  // The running value is capped at 2^32, which lies beyond both int limits yet leaves room for the
  // next multiplication by 10. "-99999999999" reaches the cap, is negated and clamps to INT_MIN.
  long long value = 0;
  for (; p < end && *p >= '0' && *p <= '9'; ++p)
    value = std::min(value * 10 + (*p - '0'), 1LL << 32);
  return int(std::clamp<long long>(negative ? -value : value, INT_MIN, INT_MAX));
}

// Truncated toward zero; values outside an int (and NaN) saturate.
int TruncateToInt(double value)
{
  // NaN fails both comparisons below and would reach the int conversion, which is undefined for
  // it.
  if (std::isnan(value))
    return 0;
  if (value >= 2147483647.0)
    return INT_MAX;
  if (value <= -2147483648.0)
    return INT_MIN;
  return int(value);
}

// An int through a printf format; a format that expects a double gets one.
std::string PrintInt(const char* format, int value)
{
  if (!format)
    format = "%d";
  // Finds the first real conversion, stepping over "%%" pairs, because the argument passed to
  // snprintf must have the type the format names.
  const char* conversion = std::strchr(format, '%');
  while (conversion && conversion[1] == '%')
    conversion = std::strchr(conversion + 2, '%');
  char kind = 0;
  if (conversion) {
    const char* p = conversion + 1;
    // Skips flags, width and precision up to the first letter: "%5.1f" yields 'f', so the value is
    // passed as a double.
    while (*p && !std::isalpha(static_cast<unsigned char>(*p)))
      ++p;
    while (*p == 'l' || *p == 'h')
      ++p;
    kind = *p;
  }
  // snprintf cuts longer results to 127 characters and the terminating NUL.
  char buffer[128];
  if (kind == 'd' || kind == 'i')
    std::snprintf(buffer, sizeof buffer, format, value);
  else if (kind == 'e' || kind == 'E' || kind == 'f' || kind == 'F' || kind == 'g' || kind == 'G')
    std::snprintf(buffer, sizeof buffer, format, double(value));
  else
    std::snprintf(buffer, sizeof buffer, "%d", value);
  return buffer;
}

// An all-blank text gives an empty string: start reaches end, so the second loop does not run.
std::string Trimmed(const std::string& text)
{
  size_t start = 0;
  size_t end = text.size();
  while (start < end && IsBlank(text[start]))
    ++start;
  while (end > start && IsBlank(text[end - 1]))
    --end;
  return text.substr(start, end - start);
}

// The cast is unchecked; T must be the type NewData allocates for the column's kind.
template <typename T> T* Cells(void* data)
{
  return static_cast<T*>(data);
}

} // namespace

TColumn::TColumn(const std::string& title, TGrid* grid, int position, int kind, void* data,
                 std::unique_ptr<TGridItemList> items, TGridValueFunction valueFunction)
    : m_title(title), m_position(position), m_items(std::move(items)), m_valueFunction(valueFunction)
{
  // Owner and kind are set before NewData runs, since it switches on the kind.
  m_owner = grid;
  m_kind = std::int8_t(kind);
  // Borrowed storage is kept without the ownership bit, so FreeData leaves it alone. The default
  // formats below are not applied to such a column.
  if (data && kind != GCK_COMPUTED && kind != GCK_COMPUTEDSTORED) {
    m_data = data;
    return;
  }
  m_flags |= GCF_OWNSDATA;
  m_data = NewData(DataRows());
  if (kind == GCK_CHECKBOX)
    m_flags |= GCF_BUTTON;
  // The dependency is recorded at the sources: with data {1, 3, -1} and position 5, columns 1 and
  // 3 each get 5 in m_dependents, where UpdateDependents looks it up. A position for which the
  // grid has no column is skipped, so sources must be in the grid first.
  if ((kind == GCK_COMPUTED || kind == GCK_COMPUTEDSTORED) && data && grid) {
    for (const int* p = static_cast<const int*>(data); *p >= 0; ++p) {
      TColumn* source = grid->GetItem(*p);
      if (!source)
        continue;
      if (!source->m_dependents)
        source->m_dependents = std::make_unique<std::vector<int>>();
      source->m_dependents->push_back(position);
    }
  }
  switch (kind) {
  case GCK_TEXT:
  case GCK_NUMBER:
  case GCK_COMPUTED:
  case GCK_COMPUTEDSTORED:
  case GCK_VALUESTATUS:
  case GCK_EXPRESSION:
    SetFormat("%+.3e");
    break;
  case GCK_INTEGER:
  case GCK_CHECKBOX:
    SetFormat("%d");
    break;
  default:
    break;
  }
}

TColumn::~TColumn()
{
  FreeData();
}

// Without a grid there are no rows, and ValidRow then refuses every row.
int TColumn::DataRows() const
{
  TGrid* grid = GetGrid();
  return grid ? grid->GetDataRowCount() : 0;
}

// Computed and custom columns have no array, so a null m_data is acceptable for them alone. Rows
// count from 1: with 10 data rows, 1 to 10 pass and 0 and 11 fail.
bool TColumn::ValidRow(int row) const
{
  return m_data != nullptr || m_kind == GCK_COMPUTED || m_kind == GCK_CUSTOM ? row >= 1 && row <= DataRows()
                                                                             : false;
}

// Entries start as zeros or empty strings; a value-with-status entry starts with status 0. A
// negative count is taken as 0. Null means the kind has no storage, not that allocation failed.
void* TColumn::NewData(int entries) const
{
  size_t n = size_t(std::max(entries, 0));
  switch (m_kind) {
  case GCK_TEXT:
  case GCK_EXPRESSION:
    return new std::string[n]();
  case GCK_NUMBER:
  case GCK_COMPUTEDSTORED:
    return new double[n]();
  case GCK_INTEGER:
  case GCK_CHECKBOX:
    return new int[n]();
  case GCK_LIST:
    return new std::uint8_t[n]();
  case GCK_VALUESTATUS:
    return new SValueStatus[n]();
  default:
    return nullptr;
  }
}

// delete[] needs the type used at allocation, so this switch must list the same kinds as NewData.
// Clearing the pointer makes a second call harmless.
void TColumn::FreeData()
{
  if (!(m_flags & GCF_OWNSDATA) || !m_data) {
    return;
  }
  switch (m_kind) {
  case GCK_TEXT:
  case GCK_EXPRESSION:
    delete[] Cells<std::string>(m_data);
    break;
  case GCK_NUMBER:
  case GCK_COMPUTEDSTORED:
    delete[] Cells<double>(m_data);
    break;
  case GCK_INTEGER:
  case GCK_CHECKBOX:
    delete[] Cells<int>(m_data);
    break;
  case GCK_LIST:
    delete[] Cells<std::uint8_t>(m_data);
    break;
  case GCK_VALUESTATUS:
    delete[] Cells<SValueStatus>(m_data);
    break;
  default:
    break;
  }
  m_data = nullptr;
}

COLORREF TColumn::GetCellTextColor(int) const
{
  return GetTextColor();
}

void TColumn::GetCellText(std::string& text, int row) const
{
  text.clear();
  if (!ValidRow(row))
    return;
  TGrid* grid = GetGrid();
  size_t i = size_t(row - 1);
  // Writes to the mutable m_numFormat although the method is const, so the formatter afterwards
  // holds the last value shown.
  auto formatted = [&](double value) {
    m_numFormat.SetValue(value);
    text = m_numFormat.Text();
  };
  switch (m_kind) {
  case GCK_TEXT:
    text = Cells<std::string>(m_data)[i];
    break;
  case GCK_NUMBER:
  case GCK_COMPUTEDSTORED:
    formatted(Cells<double>(m_data)[i]);
    break;
  case GCK_INTEGER:
    text = PrintInt(GetFormat(), Cells<int>(m_data)[i]);
    break;
  case GCK_LIST:
  case GCK_CHECKBOX: {
    // The grid may replace the value before it becomes a text; the index is then truncated again
    // from the new value. An index outside the item list, such as 255 with 3 items, shows as
    // "----".
    double value = GetCellValue(row);
    int n = TruncateToInt(value);
    if (grid && grid->AdjustCellValue(value, row, m_position))
      n = TruncateToInt(value);
    if (m_kind == GCK_CHECKBOX)
      text = n != 0 ? kGridYesText : kGridNoText;
    else
      text = m_items && n >= 0 && size_t(n) < m_items->size() ? (*m_items)[size_t(n)] : kGridNoneText;
    break;
  }
  case GCK_COMPUTED:
  case GCK_EXPRESSION:
    formatted(GetCellValue(row));
    break;
  case GCK_VALUESTATUS: {
    const SValueStatus& cell = Cells<SValueStatus>(m_data)[i];
    // Any status other than -1 and 0 shows the value.
    if (cell.status == -1)
      text = kGridNoneText;
    else if (cell.status == 0)
      text = kGridNoValueText;
    else
      formatted(cell.value);
    break;
  }
  default:
    break;
  }
  // Runs last, so the grid sees the finished text, which is still empty for a custom column.
  if (grid)
    grid->AdjustCellText(text, row, m_position);
}

double TColumn::GetCellValue(int row) const
{
  if (!ValidRow(row))
    return 0.0;
  size_t i = size_t(row - 1);
  TGrid* grid = GetGrid();
  switch (m_kind) {
  case GCK_TEXT:
    // Text cells are parsed anew on each call; a text without a leading number counts as 0.
    return ReadDouble(Cells<std::string>(m_data)[i]);
  case GCK_NUMBER:
  case GCK_COMPUTEDSTORED:
    return Cells<double>(m_data)[i];
  case GCK_INTEGER:
  case GCK_CHECKBOX:
    return Cells<int>(m_data)[i];
  case GCK_LIST:
    return Cells<std::uint8_t>(m_data)[i];
  case GCK_COMPUTED:
    // Calculated on each call and never stored, unlike GCK_COMPUTEDSTORED, which returns its array
    // entry.
    return m_valueFunction && grid ? m_valueFunction(grid, row) : 0.0;
  case GCK_VALUESTATUS:
    // The value is returned whatever the status; callers that must tell a missing value from 0
    // need GetCellValuePair.
    return Cells<SValueStatus>(m_data)[i].value;
  case GCK_EXPRESSION: {
    double value = 0.0;
    // An expression that cannot be evaluated counts as 0.
    if (!grid || !grid->GetEvaluator().Evaluate(Cells<std::string>(m_data)[i], value))
      return 0.0;
    return value;
  }
  default:
    return 0.0;
  }
}

// An invalid row gives status 0. Kinds without a status of their own report 1 for each valid row.
void TColumn::GetCellValuePair(SValueStatus& pair, int row) const
{
  if (!ValidRow(row)) {
    pair = {0.0, 0};
    return;
  }
  if (m_kind == GCK_VALUESTATUS)
    pair = Cells<SValueStatus>(m_data)[size_t(row - 1)];
  else
    pair = {GetCellValue(row), 1};
}

void TColumn::GetEditText(std::string& text, int row) const
{
  text.clear();
  if (!ValidRow(row))
    return;
  TGrid* grid = GetGrid();
  switch (m_kind) {
  case GCK_NUMBER:
  case GCK_COMPUTEDSTORED:
  case GCK_COMPUTED: {
    // The display format would lose digits: "%+.3e" shows 1.23456 as +1.235e+00, and storing that
    // text back would change the cell. The copy leaves the value held in m_numFormat alone.
    CNumString exact(m_numFormat);
    exact.SetValue(GetCellValue(row));
    exact.FormatDoubleExact(text);
    break;
  }
  case GCK_VALUESTATUS: {
    const SValueStatus& cell = Cells<SValueStatus>(m_data)[size_t(row - 1)];
    if (cell.status == 1) {
      CNumString exact(cell.value);
      exact.FormatDoubleExact(text);
    } else {
      text = cell.status == -1 ? kGridNoneText : kGridNoValueText;
    }
    break;
  }
  case GCK_EXPRESSION:
    // The editor gets the expression itself, not its result.
    text = Cells<std::string>(m_data)[size_t(row - 1)];
    break;
  default:
    GetCellText(text, row);
    return; // the hook has had its say
  }
  if (grid)
    grid->AdjustCellText(text, row, m_position);
}

TGridCellEditor* TColumn::CreateEditor(int)
{
  return nullptr;
}

// New storage of `before` + `inserted` + `after` entries: the first `before`
// old entries, `inserted` fresh ones, then the old entries that follow the
// `removed` ones. The old storage is freed when the column owned it.
void TColumn::Respace(size_t before, size_t removed, size_t inserted, size_t after)
{
  // Null for kinds without storage, which have nothing to move.
  void* fresh = NewData(int(before + inserted + after));
  if (!fresh)
    return;
  auto move = [&](auto* to) {
    using T = std::remove_pointer_t<decltype(to)>;
    // A column that had no array yet keeps the fresh zero entries.
    if (auto* from = static_cast<T*>(m_data)) {
      // Inserting 2 rows at row 3 of 5 gives before 2, inserted 2, after 3: entries 0-1 stay and
      // 2-4 go to 4-6. Deleting row 3 of 5 gives before 2, removed 1, after 2: entries 3-4 go to
      // 2-3.
      std::move(from, from + before, to);
      std::move(from + before + removed, from + before + removed + after, to + before + inserted);
    }
  };
  switch (m_kind) {
  case GCK_TEXT:
  case GCK_EXPRESSION:
    move(Cells<std::string>(fresh));
    break;
  case GCK_NUMBER:
  case GCK_COMPUTEDSTORED:
    move(Cells<double>(fresh));
    break;
  case GCK_INTEGER:
  case GCK_CHECKBOX:
    move(Cells<int>(fresh));
    break;
  case GCK_LIST:
    move(Cells<std::uint8_t>(fresh));
    break;
  case GCK_VALUESTATUS:
    move(Cells<SValueStatus>(fresh));
    // Inserted cells show their value 0.
    for (size_t k = 0; k < inserted; ++k)
      Cells<SValueStatus>(fresh)[before + k] = {0.0, 1};
    break;
  default:
    break;
  }
  // The old array goes only after its entries have moved. The ownership bit must be set after
  // FreeData, which would otherwise delete an array the column merely borrowed.
  FreeData();
  m_data = fresh;
  m_flags |= GCF_OWNSDATA;
}

int TColumn::InsertRows(int row, int count)
{
  // One more than the data rows, so that row == rows appends at the end. Returns 0 for a row or
  // count out of range and 1 otherwise, even for kinds without storage.
  int rows = DataRows() + 1;
  if (row < 1 || row > rows || count <= 0)
    return 0;
  if (m_kind == GCK_CHECKBOX)
    m_flags |= GCF_BUTTON;
  Respace(size_t(row - 1), 0, size_t(count), size_t(rows - row));
  m_flags |= GCF_OWNSDATA;
  return 1;
}

int TColumn::DeleteRow(int row)
{
  int rows = DataRows() + 1;
  // rows == 2 means a single data row, and the last one cannot be deleted.
  if (row < 1 || row > rows - 1 || rows == 2)
    return 0;
  if (m_kind == GCK_CHECKBOX)
    m_flags |= GCF_BUTTON;
  Respace(size_t(row - 1), 1, 0, size_t(rows - 1 - row));
  return 1;
}

int TColumn::AllocateData()
{
  // Owned cells are replaced by empty ones for the grid's present row count, so their contents are
  // lost. Borrowed storage is left as it is.
  if (m_flags & GCF_OWNSDATA)
    FreeData();
  else if (m_data)
    return 1;
  m_data = NewData(DataRows());
  m_flags |= GCF_OWNSDATA;
  return 1;
}

void TColumn::SetCellFromText(const std::string& text, int row)
{
  if (!ValidRow(row))
    return;
  size_t i = size_t(row - 1);
  TGrid* grid = GetGrid();
  switch (m_kind) {
  case GCK_TEXT:
    // Stored directly, so OnValueChanged is not called for text.
    Cells<std::string>(m_data)[i] = text;
    break;
  case GCK_NUMBER:
  case GCK_COMPUTEDSTORED:
    SetCellValue(ReadDouble(text), row);
    break;
  case GCK_INTEGER:
  case GCK_CHECKBOX:
    // The two check-box texts are compared exactly; other text is read as a number, so "1" also
    // ticks a box.
    if (text == kGridYesText)
      SetCellValue(1, row);
    else if (text == kGridNoText)
      SetCellValue(0, row);
    else
      SetCellValue(ReadInt(text), row);
    break;
  case GCK_LIST:
    if (m_items) {
      // With duplicate items the first match is taken. A text not in the list leaves the cell
      // unchanged, and a match is reported through OnItemChosen instead of OnValueChanged.
      auto found = std::find(m_items->begin(), m_items->end(), text);
      // An index must fit the byte a cell stores.
      if (found != m_items->end() && found - m_items->begin() < 256) {
        int index = int(found - m_items->begin());
        Cells<std::uint8_t>(m_data)[i] = std::uint8_t(index);
        if (grid)
          grid->OnItemChosen(index, row, m_position);
      }
    }
    break;
  case GCK_VALUESTATUS: {
    // The texts a cell without a value shows read back as its status.
    std::string shown = Trimmed(text);
    if (shown == kGridNoValueText)
      SetCellValuePair(0.0, 0, row);
    else if (shown == kGridNoneText)
      SetCellValuePair(0.0, -1, row);
    else
      SetCellValue(ReadDouble(text), row);
    break;
  }
  case GCK_EXPRESSION:
    // Text that does not parse is dropped and the former expression stays.
    if (grid && grid->GetEvaluator().Parse(text))
      Cells<std::string>(m_data)[i] = text;
    break;
  default:
    break;
  }
}

void TColumn::SetCellValue(double value, int row)
{
  if (!ValidRow(row))
    return;
  size_t i = size_t(row - 1);
  switch (m_kind) {
  case GCK_TEXT:
    m_numFormat.SetValue(value);
    Cells<std::string>(m_data)[i] = m_numFormat.Text();
    break;
  case GCK_NUMBER:
  case GCK_COMPUTEDSTORED:
    Cells<double>(m_data)[i] = value;
    break;
  case GCK_INTEGER:
  case GCK_CHECKBOX:
    Cells<int>(m_data)[i] = TruncateToInt(value);
    break;
  case GCK_LIST: {
    int n = TruncateToInt(value);
    // An index outside the list or too large for a byte leaves the cell as it was.
    if (m_items && n >= 0 && size_t(n) < m_items->size() && n < 256)
      Cells<std::uint8_t>(m_data)[i] = std::uint8_t(n);
    break;
  }
  case GCK_VALUESTATUS:
    // Storing a number marks the cell as having a value, whatever its status was.
    Cells<SValueStatus>(m_data)[i] = {value, 1};
    break;
  default:
    break;
  }
  // Called after the store, so the grid can already read the new cell. It receives the value as
  // passed: 2.7 put in an integer column is stored as 2 but reported as 2.7.
  if (TGrid* grid = GetGrid())
    grid->OnValueChanged(value, row, m_position);
}

void TColumn::SetCellValuePair(double value, int status, int row)
{
  // Other kinds have no place for a status and drop it.
  if (m_kind != GCK_VALUESTATUS) {
    SetCellValue(value, row);
    return;
  }
  // Unlike SetCellValue, this path does not call OnValueChanged.
  if (ValidRow(row))
    Cells<SValueStatus>(m_data)[size_t(row - 1)] = {value, status};
}

void TColumn::SetHighlightFunction(TGridHighlightFunction function)
{
  m_highlightFunction = function;
}

void TColumn::SetItemList(std::unique_ptr<TGridItemList> items)
{
  // The column takes ownership and the former list is destroyed, so pointers from GetItemList
  // become invalid.
  m_items = std::move(items);
  if (m_kind != GCK_LIST || !m_data)
    return;
  // Choices the new list still has stay; the others show "----".
  size_t count = m_items ? m_items->size() : 0;
  // A null list counts as 0 items, which turns each cell into 255.
  auto* cells = Cells<std::uint8_t>(m_data);
  for (int r = 0; r < DataRows(); ++r)
    if (cells[r] >= count)
      cells[r] = 255;
}

void TColumn::UpdateDependents(int row)
{
  TGrid* grid = GetGrid();
  if (!m_dependents || !grid)
    return;
  TGridWindow* window = grid->GetWindow();
  for (int position : *m_dependents) {
    TColumn* dependent = grid->GetItem(position);
    if (!dependent)
      continue;
    // A row below 1 stands for the whole column: it is only repainted, and stored values are not
    // recalculated.
    if (row < 1) {
      if (window)
        grid->InvalidateColumn(dependent->m_visibleIndex);
      continue;
    }
    // Stores the new result for GCK_COMPUTEDSTORED. A GCK_COMPUTED column keeps nothing, but the
    // grid is still told of the change.
    if (dependent->m_valueFunction)
      dependent->SetCellValue(dependent->m_valueFunction(grid, row), row);
    if (window && dependent->m_visibleIndex > 0) {
      CRect cell = grid->GetCellRect(row, dependent->m_visibleIndex);
      window->InvalidateRect(&cell);
    }
  }
}

int TColumn::OnCellClick(int row, const CRect&)
{
  if (m_kind != GCK_CHECKBOX || !(m_flags & GCF_EDITABLE) || !ValidRow(row))
    return 0;
  // Any nonzero value counts as ticked and becomes 0.
  SetCellValue(GetCellValue(row) == 0 ? 1 : 0, row);
  return 1;
}

int TColumn::AutoFitWidth(CDC* dc)
{
  TGrid* grid = GetGrid();
  if (!grid || m_visibleIndex < 1)
    return 0;
  std::unique_ptr<CDC> own;
  // A screen context made here lives in `own` until the method returns.
  if (!dc) {
    own = CreateGridScreenDC();
    dc = own.get();
  }
  CFont* previous = SelectFont(dc);
  int m = GetTitleWidth(*dc);
  // Measures every data row, not just those in view, so the cost grows with the row count.
  for (int row = 1; row <= DataRows(); ++row)
    m = std::max(m, dc->GetTextExtent(CellText(row)).cx);
  // The former font goes back before the context is returned to the caller or destroyed.
  if (previous)
    dc->SelectObject(previous);
  if (m < 4)
    return 0;
  // ResizeEdge is given a difference, not a width. With the widest text at 52 and the column at
  // 80, 52 + 8 - 80 = -20 leaves 60, the text plus 8 to spare.
  grid->ResizeEdge(m_visibleIndex, m + 8 - grid->GetColumnWidth(m_visibleIndex), 0, 2);
  return 1;
}

std::string TColumn::CellText(int row) const
{
  std::string text;
  // The call is virtual, so a derived column's own text comes back here too.
  GetCellText(text, row);
  return text;
}

std::string TColumn::EditText(int row) const
{
  std::string text;
  GetEditText(text, row);
  return text;
}

void TColumn::SetFlags(int bits, bool add)
{
  // Whether the column owns its storage is its own bookkeeping: a caller's
  // bits neither free nor adopt storage.
  int owned = m_flags & GCF_OWNSDATA;
  // With add false the other bits are replaced: GCF_HIDDEN on an owning column gives 0x200 | 0x10
  // = 0x210.
  m_flags = ((add ? m_flags | bits : bits) & ~GCF_OWNSDATA) | owned;
}

int TColumn::GetTitleWidth(CDC& dc) const
{
  TGrid* grid = GetGrid();
  // A title may span several header lines; the widest one decides. Without a grid only the first
  // is measured.
  int lines = grid ? grid->GetHeaderLines() : 1;
  int width = 0;
  for (int k = 0; k < lines; ++k)
    width = std::max(width, dc.GetTextExtent(GetTextLine(m_title, k)).cx);
  return width;
}
