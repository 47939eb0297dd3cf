/*
 * Holds a grid's columns, its row and column pixel edges and its selection, along with the colour
 * palette and font table that all grids share. Columns are appended first; RecalcLayout then
 * rebuilds the list of visible columns and measures text on a screen device context to place the
 * edges. Until it runs, new columns have no width and no visible index. Edges are cumulative:
 * entry 0 is the far side of the header and each size is the difference of two neighbours, so a
 * change of one size shifts every later edge. Colours and fonts are stored as table indexes, and a
 * negative index defers to the owner.
 */
#include "reports/Grid.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/core/MessageSink.h"
#include "platform/core/RecordingDC.h"
#include "reports/GridColumn.h"
#include "reports/RtfManager.h"

namespace {

// Without a screen (a program that installs no service) text is measured
// as the recording device does: 8 pixels a character, 16 a line.
class TEstimatingMetrics : public TGridTextMetrics {
public:
  std::unique_ptr<CDC> CreateScreenDC() override { return std::make_unique<CRecordingDC>(1, 1); }
};

TEstimatingMetrics g_estimatingMetrics;
TGridTextMetrics* g_textMetrics = nullptr;

constexpr COLORREF kStandardColors[] = {0x000000, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00,
                                        0xFF0000, 0xFF00FF, 0xFFFFFF, 0xC0C0C0, 0x808080};

std::vector<COLORREF>& Palette()
{
  static std::vector<COLORREF> palette(std::begin(kStandardColors), std::end(kStandardColors));
  return palette;
}

int g_gridCount = 0;
int g_clipboardFontSize = 8;

// Turns points into a negative pixel height, which asks for a character height and not a cell
// height. At 96 dpi, 8 points give 8 * 96 / 72 = 10 after truncation, so -10. Charset 2 is the
// symbol set, which the Symbol face needs to show its own glyphs.
LOGFONT MakeLogFont(const char* face, int points, int style)
{
  int dpi = CreateGridScreenDC()->GetDeviceCaps(LOGPIXELSY);
  LOGFONT lf;
  lf.lfHeight = -(points * dpi / 72);
  lf.lfWeight = (style & 1) ? FW_BOLD : 0;
  lf.lfItalic = (style & 2) ? 1 : 0;
  lf.lfUnderline = (style & 4) ? 1 : 0;
  lf.lfStrikeOut = (style & 8) ? 1 : 0;
  lf.lfCharSet = std::strcmp(face, "Symbol") == 0 ? 2 : 0;
  std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
  return lf;
}

std::vector<std::unique_ptr<CFont>>& Fonts()
{
  static std::vector<std::unique_ptr<CFont>> fonts;
  return fonts;
}

void AddFont(const LOGFONT& lf)
{
  auto font = std::make_unique<CFont>();
  font->CreateFontIndirect(lf);
  Fonts().push_back(std::move(font));
}

// The table is made by the first grid, and on first use by code that asks
// for fonts with no grid alive.
void EnsureFonts()
{
  // The order of the four fonts is fixed, since callers use the indexes 0 to 3 directly; the grid
  // constructor takes 0 as its own font.
  if (!Fonts().empty())
    return;
  AddFont(MakeLogFont("Arial", 8, 0));
  AddFont(MakeLogFont("Arial", 8, 1));
  AddFont(MakeLogFont("Symbol", 8, 0));
  AddFont(MakeLogFont("Symbol", 10, 0));
}

} // namespace

TGridTextMetrics* SetGridTextMetrics(TGridTextMetrics* metrics)
{
  // Fonts already in the table keep the pixel height worked out from the earlier service's
  // resolution; only later measuring and newly made fonts use the new one.
  TGridTextMetrics* previous = g_textMetrics;
  g_textMetrics = metrics;
  return previous;
}

std::unique_ptr<CDC> CreateGridScreenDC()
{
  return (g_textMetrics ? g_textMetrics : &g_estimatingMetrics)->CreateScreenDC();
}

TGridSysColors::TGridSysColors()
{
  // Called from a constructor, this runs the base version even for a derived class, which must
  // call its own Refresh itself.
  Refresh();
}

void TGridSysColors::Refresh()
{
  // Works on one 8-bit channel at a time so that no carry spills into the next. For face 0xF0 and
  // highlight 0xFF it gives 240 + 15 / 2 = 247, or 0xF7.
  auto mid = [this](int shift) {
    int face = (m_btnFace >> shift) & 0xFF;
    int light = (m_btnHighlight >> shift) & 0xFF;
    return COLORREF(face + (light - face) / 2) << shift;
  };
  m_halftone = mid(0) | mid(8) | mid(16);
}

TGridSysColors& GetGridSysColors()
{
  static TGridSysColors colors;
  return colors;
}

// TGridObject ----------------------------------------------------------------

TGridObject::~TGridObject() = default;

void TGridObject::GetText(std::string& text) const
{
  text.clear();
}

int TGridObject::Check()
{
  return 1;
}

TGrid* TGridObject::GetGrid() const
{
  // The cast holds only while the direct owner is a grid; an object without an owner gets null.
  return static_cast<TGrid*>(m_owner);
}

void TGridObject::SetFormat(const char* format)
{
  // Null drops the own format, so GetFormat falls through to the owner's again. Any other string
  // is copied and the caller keeps its buffer.
  if (!format) {
    m_format.reset();
    return;
  }
  size_t n = std::strlen(format);
  m_format = std::make_unique<char[]>(n + 1);
  std::memcpy(m_format.get(), format, n + 1);
}

const char* TGridObject::GetFormat() const
{
  for (const TGridObject* object = this; object; object = object->m_owner)
    if (object->m_format)
      return object->m_format.get();
  return nullptr;
}

// Follows the owner chain until an index is not negative; the field pointer lets colours and fonts
// share the walk. A column whose text colour is -1 in a grid with 0 resolves to 0. Passing a
// negative index explicitly skips the object's own field and starts with the owner. The result is
// still negative when the whole chain has none.
int TGridObject::ResolveColorIndex(int index, std::int16_t TGridObject::*field) const
{
  const TGridObject* object = this;
  if (index == kOwnIndex)
    index = this->*field;
  while (index < 0 && object->m_owner) {
    object = object->m_owner;
    index = object->*field;
  }
  return index;
}

COLORREF TGridObject::GetBackColor(int index) const
{
  int i = ResolveColorIndex(index, &TGridObject::m_backColor);
  const auto& palette = Palette();
  // An unresolved or out-of-range index gives white here and black for text, so the pair stays
  // readable.
  return i >= 0 && size_t(i) < palette.size() ? palette[size_t(i)] : 0xFFFFFF;
}

COLORREF TGridObject::GetTextColor(int index) const
{
  int i = ResolveColorIndex(index, &TGridObject::m_textColor);
  const auto& palette = Palette();
  return i >= 0 && size_t(i) < palette.size() ? palette[size_t(i)] : 0;
}

namespace {
int PaletteIndex(COLORREF colour)
{
  // Reuses the entry of an equal colour, so the palette grows only by new ones. A new colour is
  // refused once there are 256 entries, and -1 tells the setters to leave their index alone.
  auto& palette = Palette();
  auto found = std::find(palette.begin(), palette.end(), colour);
  if (found != palette.end())
    return int(found - palette.begin());
  if (palette.size() >= size_t(kMaxGridColors)) {
    Platform::ShowMessage("Colore non disponibile", Platform::MB_OK);
    return -1;
  }
  palette.push_back(colour);
  return int(palette.size()) - 1;
}
} // namespace

void TGridObject::SetBackColor(COLORREF colour)
{
  int index = PaletteIndex(colour);
  if (index >= 0)
    m_backColor = std::int16_t(index);
}

void TGridObject::SetTextColor(COLORREF colour)
{
  int index = PaletteIndex(colour);
  if (index >= 0)
    m_textColor = std::int16_t(index);
}

CBrush* TGridObject::CreateBackgroundBrush(CDC* dc, CBrush& brush, int index) const
{
  // Unlike GetBackColor, this does not ask the owner: a column with background -1 gets null, and
  // nothing is selected.
  if (index == kOwnIndex)
    index = m_backColor;
  const auto& palette = Palette();
  if (index < 0 || size_t(index) >= palette.size())
    return nullptr;
  // The caller's brush is overwritten and then selected by address, so it must outlive its
  // selection in the device context.
  brush = CBrush(palette[size_t(index)]);
  return dc ? dc->SelectObject(&brush) : &brush;
}

int TGridObject::ResolveFontIndex(int index) const
{
  return ResolveColorIndex(index, &TGridObject::m_font);
}

CFont* TGridObject::SelectFont(CDC* dc, int index) const
{
  CFont* font = GetGridFont(ResolveFontIndex(index));
  if (!dc)
    return font;
  return font ? dc->SelectObject(font) : nullptr;
}

void TGridObject::GetLogFont(LOGFONT& logFont) const
{
  CFont* font = GetGridFont(ResolveFontIndex());
  logFont = font ? font->m_logFont : LOGFONT{};
}

// Program-wide resources -------------------------------------------------------

const std::vector<COLORREF>& GetGridPalette()
{
  return Palette();
}

int GetGridFontCount()
{
  EnsureFonts();
  return int(Fonts().size());
}

// The table owns the font. The pointer survives later additions, because each font is allocated
// separately, but not the clearing of the table when the last grid goes or the first new one is
// made.
CFont* GetGridFont(int index)
{
  EnsureFonts();
  auto& fonts = Fonts();
  return index >= 0 && size_t(index) < fonts.size() ? fonts[size_t(index)].get() : nullptr;
}

int GetGridFontIndex(const char* face, int points, int style)
{
  return GetGridFontIndexFor(MakeLogFont(face ? face : "", points, style));
}

int GetGridFontIndexFor(const LOGFONT& logFont)
{
  EnsureFonts();
  auto& fonts = Fonts();
  // Every field before the face name, then the face byte for byte.
  constexpr size_t kHead = offsetof(LOGFONT, lfFaceName);
  for (size_t i = 0; i < fonts.size(); ++i) {
    const LOGFONT& other = fonts[i]->m_logFont;
    if (std::memcmp(&other, &logFont, kHead) == 0 &&
        std::strncmp(other.lfFaceName, logFont.lfFaceName, sizeof other.lfFaceName) == 0)
      return int(i);
  }
  AddFont(logFont);
  // fonts refers to the table itself, so its size already counts the font just added.
  return int(fonts.size()) - 1;
}

int GetClipboardFontSize()
{
  return g_clipboardFontSize;
}

void SetClipboardFontSize(int points)
{
  g_clipboardFontSize = points;
}

std::string GetRtfFontReference(const TGridObject* object, const TRtfManager* document)
{
  if (!object || !document)
    return {};
  LOGFONT lf;
  object->GetLogFont(lf);
  // One byte longer than the face field and zero-filled, so the copy is terminated even when a
  // name fills the field.
  char face[sizeof lf.lfFaceName + 1] = {};
  std::memcpy(face, lf.lfFaceName, sizeof lf.lfFaceName);
  const TFontItem* font = document->FindFont(face);
  return font ? font->FormatReference() : std::string();
}

std::string GetTextLine(const std::string& text, int line)
{
  size_t start = 0;
  for (int i = 0; i < line; ++i) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      return {};
    start = text.find_first_not_of('\n', end);
    if (start == std::string::npos)
      return {};
  }
  size_t end = text.find('\n', start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// TGrid ------------------------------------------------------------------------

TGrid::TGrid(int dataRows)
{
  // Position 0 is a null placeholder for the header column, so real columns start at 1 and loops
  // over m_columns begin there.
  m_columns.emplace_back();
  m_columnEdges.push_back(0);
  // The first living grid puts the shared tables back to their standard entries. Font and palette
  // indexes must therefore not be kept across a time with no grids.
  if (g_gridCount == 0) {
    Fonts().clear();
    EnsureFonts();
    Palette().assign(std::begin(kStandardColors), std::end(kStandardColors));
  }
  ++g_gridCount;
  m_ownedRtf = std::make_unique<TRtfManager>();
  m_ownedRtf->SetDefaults(6);
  m_rtf = m_ownedRtf.get();
  // The count includes the header row: 5 data rows give 6, and a zero or negative argument gives
  // 1.
  m_rowCount = (dataRows > 0 ? dataRows : 0) + 1;
  // White background, black text and the first font. Being non-negative, these end the owner walk
  // for columns that have no attributes of their own.
  m_backColor = 7;
  m_textColor = 0;
  m_font = 0;
  SetFormat("%1.1e");
  m_evaluator.SetSilent(true);
}

TGrid::~TGrid()
{
  TGrid::Clear();
  if (--g_gridCount == 0)
    Fonts().clear();
}

void TGrid::GetText(std::string& text) const
{
  text.clear();
}

// Replaces all columns by the same number of text columns, so a count of 4 gives C1 to C3. The old
// count is saved first because AddColumn counts again from the placeholder. The visible list stays
// empty until the next RecalcLayout.
int TGrid::InitColumns()
{
  int n = m_columnCount;
  m_columns.resize(1);
  m_visible.clear();
  m_columnEdges.assign(1, 0);
  m_columnCount = 1;
  for (int i = 1; i < n; ++i)
    AddColumn("C" + std::to_string(i), GCK_TEXT);
  return 1;
}

int TGrid::OnGridEvent(int, int, int)
{
  return 0;
}

// Takes the last edge as the full extent and subtracts the header when its style bit is off, as
// the edges reserve its space either way. The column edge is looked up by visible count, since the
// edge array may be longer than the visible list. A grid scrolled past its first row or column
// keeps the bar even if everything would fit, so that the user can scroll back.
int TGrid::GetScrollBarNeeds(int width, int height) const
{
  int totalHeight = m_rowEdges.empty() ? 0 : int(m_rowEdges.back());
  if (!(m_style & GS_HEADERROW) && !m_rowEdges.empty())
    totalHeight -= int(m_rowEdges[0]);
  int last = std::max(GetVisibleCount(), 1) - 1;
  int totalWidth = size_t(last) < m_columnEdges.size() ? int(m_columnEdges[size_t(last)]) : 0;
  if (!(m_style & GS_HEADERCOLUMN) && !m_columnEdges.empty())
    totalWidth -= int(m_columnEdges[0]);
  int bits = 0;
  if (totalWidth >= width || m_firstColumn > 1)
    bits |= 1;
  if (totalHeight >= height || m_firstRow > 1)
    bits |= 2;
  return bits;
}

void TGrid::Clear()
{
  // These pointers do not own the columns, so they go before the columns are destroyed. The row
  // count is left as it is.
  m_visible.clear();
  m_columns.resize(std::min<size_t>(m_columns.size(), 1));
  m_columnCount = 0;
  m_columnEdges.clear();
  m_rowEdges.clear();
}

// Rebuilds the visible list, then the row edges, then the column edges from left to right, since
// each column starts at the edge before it. With a nonzero column only that one is measured, but
// the row edges are still rebuilt, so row heights set by hand are lost.
void TGrid::RecalcLayout(int column)
{
  m_rowEdges.resize(size_t(std::max(m_rowCount, 0)));
  m_visible.assign(1, nullptr);
  for (size_t i = 1; i < m_columns.size(); ++i) {
    TColumn* c = m_columns[i].get();
    if (!c)
      continue;
    if (c->GetFlags() & GCF_HIDDEN) {
      c->SetVisibleIndex(-1);
      continue;
    }
    c->SetVisibleIndex(int(m_visible.size()));
    m_visible.push_back(c);
  }
  // Grows but never shrinks, so hiding columns leaves unused edges at the end. Added entries
  // repeat the last edge and start with zero width.
  if (m_columnEdges.size() < m_visible.size())
    m_columnEdges.resize(m_visible.size(), m_columnEdges.empty() ? 0 : m_columnEdges.back());

  std::unique_ptr<CDC> dc = CreateGridScreenDC();
  CFont* previous = SelectFont(dc.get());
  int probe = dc->GetTextExtent("12345678").cy;
  // Line spacing of 1.4: a text height of 16 gives 224 / 10 = 22, so with one header line the row
  // edges run 22, 44, 66.
  int rowHeight = probe * 14 / 10;
  if (!m_rowEdges.empty()) {
    m_rowEdges[0] = unsigned(rowHeight * m_headerLines);
    for (size_t r = 1; r < m_rowEdges.size(); ++r)
      m_rowEdges[r] = m_rowEdges[r - 1] + unsigned(rowHeight);
  }
  if (column == 0)
    MeasureColumnWidth(*dc);
  int widthProbe = dc->GetTextExtent("12345678").cx;
  for (size_t j = 1; j < m_visible.size(); ++j) {
    if (column != 0 && int(j) != column)
      continue;
    TColumn* c = m_visible[j];
    int title = c->GetTitleWidth(*dc);
    int value = 0;
    // Only the first data row is sampled, so longer values further down do not widen the column.
    // With no data rows there is no cell to read.
    if (m_rowCount > 1) {
      CNumString number(c->GetNumFormat());
      number.SetValue(c->GetCellValue(1));
      value = dc->GetTextExtent(number.Text()).cx;
    }
    // At 8 pixels a character the eight-digit probe is 64 wide, so no column is laid out narrower
    // than 72 there.
    unsigned edge = m_columnEdges[j - 1] + unsigned(std::max({value, title, widthProbe}) + 8);
    if (column != 0) {
      // A single column moves the edges after it with its own.
      int delta = int(edge) - int(m_columnEdges[j]);
      // The loop starts with edge j itself, which is why delta is worked out beforehand; later
      // columns keep their widths.
      for (size_t k = j; k < m_columnEdges.size(); ++k)
        m_columnEdges[k] = unsigned(int(m_columnEdges[k]) + delta);
    } else {
      m_columnEdges[j] = edge;
    }
  }
  // The shared font must be deselected before the device context goes.
  if (previous)
    dc->SelectObject(previous);
}

void TGrid::MeasureColumnWidth(CDC& dc)
{
  if (m_columnEdges.empty())
    m_columnEdges.push_back(0);
  m_columnEdges[0] = unsigned(dc.GetTextExtent("R99999").cx);
}

int TGrid::SetCellText(const std::string& text, int row, int position)
{
  TColumn* column = GetItem(position);
  if (!column)
    return 0;
  column->SetCellFromText(text, row);
  return 1;
}

void TGrid::OnValueChanged(double, int, int) {}

int TGrid::AdjustCellText(std::string&, int, int)
{
  return 0;
}

int TGrid::AdjustCellValue(double&, int, int)
{
  return 0;
}

int TGrid::ApplyChanges()
{
  return 1;
}

int TGrid::RequestSort(int position, int flag)
{
  if (flag == 0)
    return 0;
  TColumn* column = GetItem(position);
  if (!column)
    return 0;
  // A column that cannot be sorted or already is sorted counts as handled: the answer is 1 with no
  // sorting or repaint. 0 means that no sort was asked for or there is no such column.
  if (!(column->GetFlags() & GCF_SORTABLE) || column->IsSorted())
    return 1;
  SortByColumn(column);
  if (m_window)
    m_window->InvalidateRect(nullptr);
  return 1;
}

int TGrid::Reset(int dataRows)
{
  // Works only on a grid with no real columns, so call Clear first. The row edges follow at the
  // next RecalcLayout.
  if (m_columns.size() > 1)
    return 0;
  m_columnEdges.assign(1, 0);
  m_rowCount = std::max(dataRows, 0) + 1;
  m_columnCount = 1;
  m_columns.resize(1);
  return 1;
}

int TGrid::InsertRows(int row, int count)
{
  // row may equal the row count, which appends: with 3 data rows the count is 4, and row 4 goes
  // after the last.
  if (row < 1 || row > m_rowCount || count <= 0)
    return 0;
  // The columns change before the count and the layout, because RecalcLayout reads cell values
  // from them. The window comes last, as its scroll ranges depend on the new edges.
  for (size_t i = 1; i < m_columns.size(); ++i)
    if (m_columns[i])
      m_columns[i]->InsertRows(row, count);
  m_rowCount += count;
  RecalcLayout(0);
  if (m_window) {
    m_window->OnGridResized();
    m_window->InvalidateRect(nullptr);
  }
  return 1;
}

int TGrid::DeleteRow(int row)
{
  if (m_rowCount <= 1 || row < 1 || row >= m_rowCount)
    return 0;
  // An open editor belongs to a cell by row number, so it is closed before the rows below move up.
  if (m_window)
    m_window->EndEdit(0);
  for (size_t i = 1; i < m_columns.size(); ++i)
    if (m_columns[i])
      m_columns[i]->DeleteRow(row);
  --m_rowCount;
  RecalcLayout(0);
  if (m_window) {
    m_window->OnGridResized();
    m_window->InvalidateRect(nullptr);
  }
  int last = m_rowCount - 1;
  if (last < 1) {
    ResetSelection();
  } else {
    // Deleting one of 3 data rows leaves last at 2; an anchor on row 3 then collapses to a single
    // cell in row 2. Otherwise the anchor stays and only the extent is fitted to the fewer rows.
    if (m_anchor.row > last)
      SelectRange({last, m_anchor.column}, {last, m_anchor.column});
    else
      ClampExtent(m_extent.row, m_extent.column);
    if (m_firstRow > last)
      m_firstRow = last;
  }
  return 1;
}

// Fits the row to its tallest cell, measured in each column's own font and including hidden
// columns. A text 32 high in a row of 22 gives 32 + 6 - 22 = 16 more pixels. Below 6 pixels of
// text the row is left alone and the answer is 0.
int TGrid::AutoFitRow(CDC* dc, int row)
{
  std::unique_ptr<CDC> own;
  if (!dc) {
    own = CreateGridScreenDC();
    dc = own.get();
  }
  int m = 0;
  for (size_t i = 1; i < m_columns.size(); ++i) {
    TColumn* c = m_columns[i].get();
    if (!c)
      continue;
    CFont* previous = c->SelectFont(dc);
    m = std::max(m, dc->GetTextExtent(c->CellText(row)).cy);
    if (previous)
      dc->SelectObject(previous);
  }
  if (m < 6)
    return 0;
  ResizeEdge(row, 0, m + 6 - GetRowHeight(row), 1);
  return 1;
}

void TGrid::UpdateItemLists() {}

void TGrid::OnItemChosen(int, int, int) {}

std::string TGrid::FormatRowLabel(int index, bool row) const
{
  return (row ? "R" : "C") + std::to_string(index);
}

int TGrid::AddColumn(const std::string& title, int kind, void* data, std::unique_ptr<TGridItemList> items,
                     TGridValueFunction valueFunction, int position)
{
  if (position != INT_MAX)
    return 0;
  // Taken before the append, so it equals the position the column will have in the array.
  int at = int(m_columns.size());
  return AppendColumn(
      std::make_unique<TColumn>(title, this, at, kind, data, std::move(items), valueFunction));
}

int TGrid::AppendColumn(std::unique_ptr<TColumn> column, int position)
{
  if (position != INT_MAX || !column)
    return 0;
  // Repeating the last edge gives the column zero width until RecalcLayout measures it and puts it
  // in the visible list.
  m_columnEdges.push_back(m_columnEdges.empty() ? 0 : m_columnEdges.back());
  m_columns.push_back(std::move(column));
  m_columnCount = int(m_columns.size());
  return 1;
}

void TGrid::SetColumnVisible(int position, bool show, bool relayout)
{
  TColumn* column = GetItem(position);
  if (column) {
    int flags = column->GetFlags();
    column->SetFlags(show ? flags & ~GCF_HIDDEN : flags | GCF_HIDDEN, false);
  }
  // The selection is held in visible indexes, which shift when a column appears or disappears.
  // Without relayout the visible list stays the old one until RecalcLayout is called.
  ResetSelection();
  if (relayout)
    RecalcLayout(0);
}

TColumn* TGrid::GetItem(int position) const
{
  return position >= 0 && size_t(position) < m_columns.size() ? m_columns[size_t(position)].get() : nullptr;
}

TColumn* TGrid::GetVisibleItem(int visible) const
{
  return visible >= 0 && size_t(visible) < m_visible.size() ? m_visible[size_t(visible)] : nullptr;
}

int TGrid::SetWindow(TGridWindow* window)
{
  m_window = window;
  return 1;
}

void TGrid::SetRtfManager(TRtfManager* document)
{
  // The style bit records that m_rtf is the grid's own document. Once another is set the bit is
  // cleared, and the caller must keep that document alive while the grid uses it.
  if (m_style & GS_OWNSRTF)
    m_ownedRtf.reset();
  m_style &= ~GS_OWNSRTF;
  m_rtf = document;
}

// Data rows are the difference of two edges; edge 0 is itself the header's height, reported as 0
// while the header is switched off.
int TGrid::GetRowHeight(int row) const
{
  if (row < 0 || size_t(row) >= m_rowEdges.size())
    return 0;
  if (row == 0)
    return (m_style & GS_HEADERROW) ? int(m_rowEdges[0]) : 0;
  return int(m_rowEdges[size_t(row)]) - int(m_rowEdges[size_t(row) - 1]);
}

int TGrid::GetColumnWidth(int visible) const
{
  if (visible < 0 || size_t(visible) >= m_columnEdges.size())
    return 0;
  if (visible == 0)
    return (m_style & GS_HEADERCOLUMN) ? int(m_columnEdges[0]) : 0;
  return int(m_columnEdges[size_t(visible)]) - int(m_columnEdges[size_t(visible) - 1]);
}

CSize TGrid::GetCellSize(int row, int visible) const
{
  return {GetColumnWidth(visible), GetRowHeight(row)};
}

void TGrid::ResizeEdge(int index, int dx, int dy, int flags)
{
  constexpr int kMinimum = 12;
  if (flags & 1 && index >= 0 && size_t(index) < m_rowEdges.size()) {
    int height = GetRowHeight(index);
    // The limit applies only when shrinking: a height of 20 with dy -15 is cut to 12 - 20 = -8.
    if (dy < 0 && height + dy < kMinimum)
      dy = kMinimum - height;
    for (size_t r = size_t(index); r < m_rowEdges.size(); ++r)
      m_rowEdges[r] = unsigned(int(m_rowEdges[r]) + dy);
  }
  if (flags & 2 && index >= 0 && size_t(index) < m_columnEdges.size()) {
    int width = GetColumnWidth(index);
    if (dx < 0 && width + dx < kMinimum)
      dx = kMinimum - width;
    // Stops at the last visible column, or at the given one if it lies further on, so leftover
    // edges past the list are not moved.
    size_t end = std::min(m_columnEdges.size(), std::max<size_t>(m_visible.size(), size_t(index) + 1));
    for (size_t c = size_t(index); c < end; ++c)
      m_columnEdges[c] = unsigned(int(m_columnEdges[c]) + dx);
  }
  if (m_window) {
    CSize client = m_window->GetClientSize();
    int needs = GetScrollBarNeeds(client.cx, client.cy);
    m_window->ShowScrollBars(needs & 1, needs & 2);
    m_window->ResizeParent();
  }
}

int TGrid::AutoFitColumns(CDC* dc)
{
  int fitted = 0;
  // The |= does not short-circuit, so each visible column is fitted even after one has answered
  // nonzero.
  for (size_t j = 1; j < m_visible.size(); ++j)
    fitted |= m_visible[j]->AutoFitWidth(dc);
  return fitted;
}

// The extent is a signed distance from the anchor: anchor row 5 with extent -2 gives rows 3 to 5
// after the swap.
void TGrid::GetSelection(int& row0, int& column0, int& row1, int& column1) const
{
  row0 = m_anchor.row;
  row1 = m_anchor.row + m_extent.row;
  column0 = m_anchor.column;
  column1 = m_anchor.column + m_extent.column;
  if (row0 > row1)
    std::swap(row0, row1);
  if (column0 > column1)
    std::swap(column0, column1);
}

void TGrid::ResetSelection()
{
  // The focus goes to the first data cell even when there are no data rows, so check the row count
  // before reading there.
  m_focus = {1, 1};
  m_anchor = {1, 1};
  m_extent = {0, 0};
}

void TGrid::Notify(std::uintptr_t wParam, std::intptr_t lParam)
{
  if (m_window)
    m_window->NotifyParent(kGridChangedMessage, wParam, lParam);
}
