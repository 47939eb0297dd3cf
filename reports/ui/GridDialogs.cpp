/*
 * Runs three dialogs over one grid: which columns show, the sizes of a range of rows and columns,
 * and the format of the selected columns. Their templates are registered once, and placeholders in
 * them are swapped for real controls in OnInitDialog. The last two dialogs take their range from
 * the grid's anchor and focus, keep working values in members and write them to the controls with
 * ShowControls. The grid itself changes only in OnOK. An empty size text or kMixed stands for
 * values that differ and are to be left alone.
 */
#include "reports/ui/GridDialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <wx/combobox.h>

#include "foundation/Units.h"
#include "foundation/ui/DialogFormatString.h"
#include "foundation/ui/DialogSettingUnits.h"
#include "foundation/ui/StaticControls.h"
#include "foundation/ui/UpDownControl.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/DialogTemplate.h"
#include "reports/GridColumn.h"

using namespace Platform;

wxIMPLEMENT_ABSTRACT_CLASS(CColumnListBox, wxCheckListBox);

namespace {

// A mark for colours that differ among the columns: all bits set, while an RGB colour has a zero
// top byte. The colour controls hold it too, and OnOK then leaves each column's own colour.
constexpr COLORREF kMixed = COLORREF(-1);

// Indexed by the column kind, 0 to 9. The text is also logic: Load and OnOK compare the shown name
// with "Numero" to decide on the number format, so a renamed entry changes what they do.
const char* const kKindNames[] = {"Stringa", "Numero", "Intero",   "Lista",  "Numero",
                                  "Utente",  "Numero", "Booleano", "Numero", "Numero"};

void Repaint(TGrid* grid)
{
  if (TGridWindow* window = grid->GetWindow())
    window->InvalidateRect(nullptr);
}

// atoi gives 0 for empty or non-numeric text, and reads 12 from "12abc".
int ToInt(const std::string& text)
{
  return std::atoi(text.c_str());
}

} // namespace

// The static's initialiser runs on the first call only, so each dialog constructor can call this.
void RegisterGridDialogs()
{
  static const bool registered = [] {
    const auto buttons = Row({Stretch(), DefButton(IDOK, "OK"), Button(IDCANCEL, "Annulla")});
    // A Custom item reserves an id and a place, here and in the templates below, until
    // OnInitDialog replaces it with the real control.
    RegisterDialogTemplate({IDD_SHOW_COLUMN, "Colonne visibili",
                            Column({Custom(IDC_GRID_COLUMN_LIST, 120, 100).Expand().Grow(),
                                    Row({Button(IDC_GRID_SHOW_ALL, "&Mostra tutto"),
                                         Button(IDC_GRID_HIDE_ALL, "&Nascondi tutto")}),
                                    buttons})});
    RegisterDialogTemplate(
        {IDD_DIM_GRID, "Dimensioni tabella",
         Column(
             {Row({Group(
                       IDC_STATIC, "Colonne",
                       {Grid(3,
                             {Text(IDC_STATIC, "Colonna &iniziale"), Edit(IDC_GRID_FIRST_COLUMN).Size(30),
                              Custom(IDC_GRID_FIRST_COLUMN_SPIN, 10, 14), Text(IDC_STATIC, "Colonna &finale"),
                              Edit(IDC_GRID_LAST_COLUMN).Size(30), Custom(IDC_GRID_LAST_COLUMN_SPIN, 10, 14),
                              Text(IDC_STATIC, "&Larghezza"), Edit(IDC_GRID_WIDTH).Size(30), Space(10)})}),
                   Group(IDC_STATIC, "Righe",
                         {Grid(3,
                               {Text(IDC_STATIC, "Riga iniziale"), Edit(IDC_GRID_FIRST_ROW).Size(30),
                                Custom(IDC_GRID_FIRST_ROW_SPIN, 10, 14), Text(IDC_STATIC, "Riga &finale"),
                                Edit(IDC_GRID_LAST_ROW).Size(30), Custom(IDC_GRID_LAST_ROW_SPIN, 10, 14),
                                Text(IDC_STATIC, "&Altezza"), Edit(IDC_GRID_HEIGHT).Size(30), Space(10)})})}),
              Row({Check(IDC_GRID_FIT, "A&datta"), Stretch(), DefButton(IDOK, "OK"),
                   Button(IDCANCEL, "Annulla")})})});
    RegisterDialogTemplate(
        {IDD_FORMAT_GRID, "Formattazione tabella",
         Column(
             {Row({Group(IDC_STATIC, "Colonne",
                         {Grid(2, {Text(IDC_STATIC, "Colonna &iniziale"),
                                   Edit(IDC_GRID_FIRST_COLUMN, DLG_READONLY).Size(30),
                                   Text(IDC_STATIC, "Colonna &finale"),
                                   Edit(IDC_GRID_LAST_COLUMN, DLG_READONLY).Size(30)})}),
                   Group(IDC_STATIC, "Formattazione",
                         {Row({Text(IDC_STATIC, "Tipo colonna"), Edit(IDC_GRID_KIND, DLG_READONLY).Size(50)}),
                          Button(IDC_GRID_FONT, "&Carattere..."),
                          Button(IDC_GRID_UNITS, "&Unità di misura..."),
                          Button(IDC_GRID_NUMBER_FORMAT, "Formato &numerico...")})}),
              Row({Group(IDC_STATIC, "Allineamento",
                         {Grid(2, {Text(IDC_STATIC, "&Orizzontale"), Combo(IDC_GRID_HORIZONTAL, DLG_DROPLIST),
                                   Text(IDC_STATIC, "&Verticale"), Combo(IDC_GRID_VERTICAL, DLG_DROPLIST)})}),
                   Group(IDC_STATIC, "Colori",
                         {Grid(2, {Text(IDC_STATIC, "&Sfondo"), Custom(IDC_GRID_BACK_COLOR, 30, 12),
                                   Text(IDC_STATIC, "Co&lore"), Custom(IDC_GRID_TEXT_COLOR, 30, 12)})}),
                   Group(IDC_STATIC, "Dimensioni carattere",
                         {Row({Text(IDC_STATIC, "Clip&board "), Edit(IDC_GRID_CLIPBOARD_SIZE).Size(30),
                               Custom(IDC_GRID_CLIPBOARD_SPIN, 10, 14)})})}),
              buttons})});
    return true;
  }();
  (void)registered;
}

// Visible columns -------------------------------------------------------------

CColumnListBox::CColumnListBox(wxWindow* parent, int id) : wxCheckListBox(parent, id) {}

CDialogShowColumn::CDialogShowColumn(TGrid* grid, wxWindow* parent)
    : CDialog(IDD_SHOW_COLUMN, parent), m_grid(grid)
{
  RegisterGridDialogs();
}

bool CDialogShowColumn::OnInitDialog()
{
  m_list = static_cast<CColumnListBox*>(
      ReplaceDlgItem(IDC_GRID_COLUMN_LIST, [](wxWindow* parent, const DlgItem& item) {
        return new CColumnListBox(parent, item.id);
      }));
  // Position 0 is skipped, so list entry i stands for column position i + 1, as OnOK assumes.
  // Hidden columns are listed too, and a null column still gets an entry, since leaving it out
  // would shift those after it.
  for (int p = 1; p < m_grid->GetColumnCount(); ++p) {
    const TColumn* column = m_grid->GetItem(p);
    const int index = m_list->Append(
        wxString::FromUTF8("  " + GetTextLine(column ? column->GetTitle() : std::string(), 0)));
    m_list->Check(unsigned(index), column && !(column->GetFlags() & GCF_HIDDEN));
  }
  // The commands run after OnInitDialog returns, so they take a copy of this lambda rather than a
  // reference.
  const auto all = [this](bool check) {
    for (unsigned i = 0; i < m_list->GetCount(); ++i)
      m_list->Check(i, check);
  };
  BindCommand(IDC_GRID_SHOW_ALL, [all] { all(true); });
  BindCommand(IDC_GRID_HIDE_ALL, [all] { all(false); });
  return true;
}

void CDialogShowColumn::OnOK()
{
  for (unsigned i = 0; i < m_list->GetCount(); ++i)
    m_grid->SetColumnVisible(int(i) + 1, m_list->IsChecked(i), false);
  m_grid->RecalcLayout(0);
  if (TGridWindow* window = m_grid->GetWindow()) {
    window->InvalidateRect(nullptr);
    window->OnGridResized();
  }
  CDialog::OnOK();
}

// Table dimensions ------------------------------------------------------------

CDialogDimGrid::CDialogDimGrid(TGrid* grid, wxWindow* parent) : CDialog(IDD_DIM_GRID, parent), m_grid(grid)
{
  RegisterGridDialogs();
}

bool CDialogDimGrid::OnInitDialog()
{
  // The anchor can lie on either side of the focus: anchor column 5 and focus column 2 give 2 to
  // 5.
  const SGridCell a = m_grid->GetAnchor(), f = m_grid->GetFocus();
  m_firstColumn = std::min(a.column, f.column);
  m_lastColumn = std::max(a.column, f.column);
  m_firstRow = std::min(a.row, f.row);
  m_lastRow = std::max(a.row, f.row);
  for (const auto& [spin, edit] : {std::pair{IDC_GRID_FIRST_COLUMN_SPIN, IDC_GRID_FIRST_COLUMN},
                                   {IDC_GRID_LAST_COLUMN_SPIN, IDC_GRID_LAST_COLUMN},
                                   {IDC_GRID_FIRST_ROW_SPIN, IDC_GRID_FIRST_ROW},
                                   {IDC_GRID_LAST_ROW_SPIN, IDC_GRID_LAST_ROW}}) {
    // A structured binding cannot be captured by a lambda before C++20, hence the plain copy.
    const int id = edit;
    ReplaceWithUpDown(*this, spin, [this, id](int step) { Spin(id, step); });
  }
  BindKillFocus(IDC_GRID_WIDTH, [this] { OnKillFocusSize(IDC_GRID_WIDTH); });
  BindKillFocus(IDC_GRID_HEIGHT, [this] { OnKillFocusSize(IDC_GRID_HEIGHT); });
  BindCommand(IDC_GRID_FIT, [this] { ReadControls(); });
  ComputeSizeTexts();
  ShowControls();
  return true;
}

// Gives the size that the columns or rows of the range share, or an empty text when they differ:
// widths 80, 80 and 95 give empty, which OK takes as leave unchanged.
void CDialogDimGrid::ComputeSizeTexts()
{
  const auto same = [](int first, int last, auto size) {
    const int w = size(first);
    for (int k = first + 1; k <= last; ++k)
      if (size(k) != w)
        return std::string();
    return std::to_string(w);
  };
  m_width = same(m_firstColumn, m_lastColumn, [this](int c) { return m_grid->GetColumnWidth(c); });
  m_height = same(m_firstRow, m_lastRow, [this](int r) { return m_grid->GetRowHeight(r); });
}

// Takes what has been typed into the members, so that a following ShowControls does not overwrite
// it with older values.
void CDialogDimGrid::ReadControls()
{
  m_firstColumn = ToInt(GetDlgItemText(IDC_GRID_FIRST_COLUMN));
  m_lastColumn = ToInt(GetDlgItemText(IDC_GRID_LAST_COLUMN));
  m_firstRow = ToInt(GetDlgItemText(IDC_GRID_FIRST_ROW));
  m_lastRow = ToInt(GetDlgItemText(IDC_GRID_LAST_ROW));
  m_width = GetDlgItemText(IDC_GRID_WIDTH);
  m_height = GetDlgItemText(IDC_GRID_HEIGHT);
  m_fit = IsDlgButtonChecked(IDC_GRID_FIT);
}

void CDialogDimGrid::ShowControls()
{
  SetDlgItemText(IDC_GRID_FIRST_COLUMN, std::to_string(m_firstColumn));
  SetDlgItemText(IDC_GRID_LAST_COLUMN, std::to_string(m_lastColumn));
  SetDlgItemText(IDC_GRID_FIRST_ROW, std::to_string(m_firstRow));
  SetDlgItemText(IDC_GRID_LAST_ROW, std::to_string(m_lastRow));
  SetDlgItemText(IDC_GRID_WIDTH, m_width);
  SetDlgItemText(IDC_GRID_HEIGHT, m_height);
  CheckDlgButton(IDC_GRID_FIT, m_fit);
}

// Steps one bound of the range. A first bound stays between 1 and its last one, a last bound
// between its first and the end of the grid: with both at 3, first cannot go up and last cannot go
// down. An accepted step replaces typed sizes with those of the new range.
void CDialogDimGrid::Spin(int id, int delta)
{
  ReadControls();
  const int lastColumn = m_grid->GetVisibleCount() - 1;
  const int lastRow = m_grid->GetRowCount() - 1;
  const auto apply = [](int& value, int next, int low, int high) {
    if (next < low || next > high)
      return false;
    value = next;
    return true;
  };
  bool applied = false;
  if (id == IDC_GRID_FIRST_COLUMN)
    applied = apply(m_firstColumn, m_firstColumn + delta, 1, m_lastColumn);
  else if (id == IDC_GRID_LAST_COLUMN)
    applied = apply(m_lastColumn, m_lastColumn + delta, m_firstColumn, lastColumn);
  else if (id == IDC_GRID_FIRST_ROW)
    applied = apply(m_firstRow, m_firstRow + delta, 1, m_lastRow);
  else if (id == IDC_GRID_LAST_ROW)
    applied = apply(m_lastRow, m_lastRow + delta, m_firstRow, lastRow);
  if (!applied)
    return;
  ComputeSizeTexts();
  ShowControls();
}

// Empty stays empty, which means no change. Anything below 1, such as "0" or "abc", goes back to
// the earlier text; the rest is written as a plain number, so "080" becomes "80".
void CDialogDimGrid::ValidateSize(std::string& text, const std::string& before)
{
  if (text.empty())
    return;
  const int value = ToInt(text);
  text = value < 1 ? before : std::to_string(value);
}

void CDialogDimGrid::OnKillFocusSize(int id)
{
  // Saved first, because ReadControls overwrites the member with the typed text.
  const std::string before = id == IDC_GRID_WIDTH ? m_width : m_height;
  ReadControls();
  ValidateSize(id == IDC_GRID_WIDTH ? m_width : m_height, before);
  ShowControls();
}

void CDialogDimGrid::OnOK()
{
  const std::string width = m_width, height = m_height;
  ReadControls();
  if (!m_fit) {
    ValidateSize(m_width, width);
    ValidateSize(m_height, height);
    // ResizeEdge takes a difference, not a size: from a width of 80, a typed 100 passes 20. Modes
    // 2 and 1 are a column and a row edge, as in the mouse gesture.
    if (!m_width.empty())
      for (int c = m_firstColumn; c <= m_lastColumn; ++c)
        m_grid->ResizeEdge(c, ToInt(m_width) - m_grid->GetColumnWidth(c), 0, 2);
    if (!m_height.empty())
      for (int r = m_firstRow; r <= m_lastRow; ++r)
        m_grid->ResizeEdge(r, 0, ToInt(m_height) - m_grid->GetRowHeight(r), 1);
  } else {
    for (int c = m_firstColumn; c <= m_lastColumn; ++c)
      if (TColumn* column = m_grid->GetVisibleItem(c))
        column->AutoFitWidth(nullptr);
    for (int r = m_firstRow; r <= m_lastRow; ++r)
      m_grid->AutoFitRow(nullptr, r);
  }
  Repaint(m_grid);
  CDialog::OnOK();
}

// Column format -----------------------------------------------------------------

CDialogFormatGrid::CDialogFormatGrid(TGrid* grid, wxWindow* parent)
    : CDialog(IDD_FORMAT_GRID, parent), m_grid(grid)
{
  RegisterGridDialogs();
}

// Compares the later columns with the first one and shows a value only where they agree; a
// difference leaves a neutral value: a blank font, kMixed for a colour, -1 for the alignment
// boxes. Null columns are skipped, and without a first column the members keep what they had.
void CDialogFormatGrid::Load()
{
  bool kindMixed = false, fontMixed = false, backMixed = false, textMixed = false, unitMixed = false,
       alignMixed = false;
  const TColumn* first = m_grid->GetVisibleItem(m_firstColumn);
  if (!first)
    return;
  for (int c = m_firstColumn + 1; c <= m_lastColumn; ++c) {
    const TColumn* column = m_grid->GetVisibleItem(c);
    if (!column)
      continue;
    kindMixed |= column->GetKind() != first->GetKind();
    fontMixed |= column->ResolveFontIndex() != first->ResolveFontIndex();
    backMixed |= column->GetBackColor() != first->GetBackColor();
    textMixed |= column->GetTextColor() != first->GetTextColor();
    unitMixed |= column->GetNumFormat().GetDisplayUnit().code != first->GetNumFormat().GetDisplayUnit().code;
    alignMixed |= column->GetAlignment() != first->GetAlignment();
  }
  m_kindText = kindMixed ? "Vari" : kKindNames[std::clamp(first->GetKind(), 0, 9)];
  m_font = {};
  if (!fontMixed)
    first->GetLogFont(m_font);
  m_backColour = backMixed ? kMixed : first->GetBackColor();
  m_textColour = textMixed ? kMixed : first->GetTextColor();
  const int unit = first->GetNumFormat().GetDisplayUnit().code;
  if (!unitMixed && unit != 0)
    m_number = first->GetNumFormat();
  else
    EnableDlgItem(IDC_GRID_UNITS, false);
  EnableDlgItem(IDC_GRID_NUMBER_FORMAT, m_kindText == "Numero");
  m_alignmentMixed = alignMixed;
  const int a = first->GetAlignment();
  // The low two bits hold the horizontal choice and the next two the vertical one: 9 has 1 in the
  // low bits, centre, and 8 above, bottom, so the boxes get 1 and 2.
  m_horizontal = alignMixed ? -1 : ((a & 3) == 0 ? 0 : (a & 3) == 1 ? 1 : 2);
  m_vertical = alignMixed ? -1 : ((a & 0xC) == 0 ? 0 : (a & 0xC) == 4 ? 1 : 2);
}

bool CDialogFormatGrid::OnInitDialog()
{
  const SGridCell a = m_grid->GetAnchor(), f = m_grid->GetFocus();
  m_firstColumn = std::min(a.column, f.column);
  m_lastColumn = std::max(a.column, f.column);
  m_clipboardSize = GetClipboardFontSize();
  for (const char* item : {"Sinistra", "Centro", "Destra"})
    GetDlgItemAs<wxComboBox>(IDC_GRID_HORIZONTAL)->Append(wxString::FromUTF8(item));
  for (const char* item : {"Alto", "Centro", "Basso"})
    GetDlgItemAs<wxComboBox>(IDC_GRID_VERTICAL)->Append(wxString::FromUTF8(item));
  m_back = static_cast<CColorStatic*>(
      ReplaceDlgItem(IDC_GRID_BACK_COLOR, [](wxWindow* parent, const DlgItem& item) {
        return new CColorStatic(parent, item.id);
      }));
  m_text = static_cast<CColorStatic*>(
      ReplaceDlgItem(IDC_GRID_TEXT_COLOR, [](wxWindow* parent, const DlgItem& item) {
        return new CColorStatic(parent, item.id);
      }));
  ReplaceWithUpDown(*this, IDC_GRID_CLIPBOARD_SPIN, [this](int step) { SpinClipboardSize(step); });
  BindCommand(IDC_GRID_FONT, [this] { OnFont(); });
  BindCommand(IDC_GRID_NUMBER_FORMAT, [this] { OnNumberFormat(); });
  BindCommand(IDC_GRID_UNITS, [this] { OnUnits(); });
  // Comes after the controls are replaced and the boxes filled, since ShowControls writes to
  // m_back and m_text and selects among the entries.
  Load();
  ShowControls();
  return true;
}

void CDialogFormatGrid::ShowControls()
{
  SetDlgItemText(IDC_GRID_FIRST_COLUMN, std::to_string(m_firstColumn));
  SetDlgItemText(IDC_GRID_LAST_COLUMN, std::to_string(m_lastColumn));
  SetDlgItemText(IDC_GRID_KIND, m_kindText);
  SetDlgItemText(IDC_GRID_CLIPBOARD_SIZE, std::to_string(m_clipboardSize));
  // -1 selects nothing in a wx combo box, so mixed alignment shows as blank.
  GetDlgItemAs<wxComboBox>(IDC_GRID_HORIZONTAL)->SetSelection(m_horizontal);
  GetDlgItemAs<wxComboBox>(IDC_GRID_VERTICAL)->SetSelection(m_vertical);
  m_back->SetColor(m_backColour);
  m_text->SetColor(m_textColour);
}

// Starts from the text in the box, typed or not. A step outside 4 to 32767 is refused, so 4 does
// not go down to 3.
void CDialogFormatGrid::SpinClipboardSize(int delta)
{
  const int value = std::atoi(GetDlgItemText(IDC_GRID_CLIPBOARD_SIZE).c_str()) + delta;
  if (value < 4 || value > 32767)
    return;
  m_clipboardSize = value;
  SetDlgItemText(IDC_GRID_CLIPBOARD_SIZE, std::to_string(value));
}

void CDialogFormatGrid::OnFont()
{
  FontChoice choice;
  // A blank face or zero height, as left by Load for mixed fonts, keeps the FontChoice defaults.
  if (m_font.lfFaceName[0])
    choice.faceName = m_font.lfFaceName;
  // The height counts pixels at 96 to the inch and its sign is dropped: -16 gives 16 * 72 / 96 =
  // 12 points, and -11 gives 8, rounded down. At least 1 is passed.
  if (m_font.lfHeight)
    choice.pointSize = std::max(1, std::abs(m_font.lfHeight) * 72 / 96);
  choice.bold = m_font.lfWeight >= FW_BOLD;
  choice.italic = m_font.lfItalic;
  choice.underline = m_font.lfUnderline;
  choice.strikeOut = m_font.lfStrikeOut;
  choice.color = m_text->GetColor() == kMixed ? 0 : m_text->GetColor();
  CFontDialog dialog(choice, this);
  if (dialog.DoModal() != IDOK)
    return;
  const FontChoice& chosen = dialog.GetChoice();
  // Bits 1, 2, 4 and 8 stand for bold, italic, underline and strikeout: bold with underline gives
  // 5.
  const int style = (chosen.bold ? 1 : 0) | (chosen.italic ? 2 : 0) | (chosen.underline ? 4 : 0) |
                    (chosen.strikeOut ? 8 : 0);
  if (CFont* font = GetGridFont(GetGridFontIndex(chosen.faceName.c_str(), chosen.pointSize, style)))
    m_font = font->m_logFont;
  m_textColour = chosen.color;
  m_text->SetColor(m_textColour);
}

void CDialogFormatGrid::OnNumberFormat()
{
  CDialogFormatString dialog(m_number, this);
  if (dialog.DoModal() == IDOK)
    m_number.Assign(dialog.GetNumber());
}

void CDialogFormatGrid::OnUnits()
{
  TUnitParser parser(0);
  CDialogSettingUnits dialog(&parser, 1, 1, nullptr, this);
  dialog.m_initialUnit = m_number.GetDisplayUnit().symbol;
  if (dialog.DoModal() != IDOK)
    return;
  // The unit chosen becomes the display unit of the format OK gives.
  TUnitsType unit;
  // The unit is taken only if it parses and its code equals that of the internal unit; otherwise
  // the format stays as it was.
  if (parser.Parse(dialog.GetUnitText(), unit, true) && unit.code == m_number.GetInternalUnit().code)
    m_number.SetUnits(m_number.GetInternalUnit(), unit);
}

void CDialogFormatGrid::OnOK()
{
  m_horizontal = GetDlgItemAs<wxComboBox>(IDC_GRID_HORIZONTAL)->GetSelection();
  m_vertical = GetDlgItemAs<wxComboBox>(IDC_GRID_VERTICAL)->GetSelection();
  // Typed text is clamped here, unlike a step of the spin control, which is refused: 40000 becomes
  // 32767 and an empty box, read as 0, becomes 4.
  m_clipboardSize = std::clamp(std::atoi(GetDlgItemText(IDC_GRID_CLIPBOARD_SIZE).c_str()), 4, 32767);
  m_backColour = m_back->GetColor();
  m_textColour = m_text->GetColor();
  const int font = GetGridFontIndexFor(m_font);
  // Without a display unit or the Numero kind, the columns' own number formats are left alone.
  const bool numberFormat = m_number.GetDisplayUnit().code != 0 || m_kindText == "Numero";
  for (int c = m_firstColumn; c <= m_lastColumn; ++c) {
    TColumn* column = m_grid->GetVisibleItem(c);
    if (!column)
      continue;
    column->SetFontIndex(font);
    if (m_backColour != kMixed)
      column->SetBackColor(m_backColour);
    if (m_textColour != kMixed)
      column->SetTextColor(m_textColour);
    if (numberFormat)
      column->GetNumFormat().Assign(m_number);
    // Mixed alignment left untouched has -1 in both boxes and is not written. Otherwise the
    // choices are packed the way Load reads them: centre 1 and bottom 2 give 1 | 8 = 9.
    if (m_horizontal >= 0 || m_vertical >= 0) {
      const int h = std::max(m_horizontal, 0);
      const int v = std::max(m_vertical, 0);
      column->SetAlignment(h | (v == 0 ? 0 : v == 1 ? 4 : 8));
    }
  }
  SetClipboardFontSize(m_clipboardSize);
  Repaint(m_grid);
  CDialog::OnOK();
}
