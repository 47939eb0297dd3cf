/*
 * Two modal dialogs edit how bars are placed along the sides of a section. The outer one works on
 * a clone of the layout's poser; its grids and the inner dialog hold plain pointers to segments of
 * that clone and change them in place, while the preview draws the same clone. The inner dialog
 * collects its values in its own members and writes them to the segments on OK. The layout itself
 * changes only when the outer dialog is accepted. Sides and grid rows count from 1 on screen and
 * from 0 in the poser.
 */
#include "detailing/ui/RodPoserDialogs.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>

#include "foundation/Units.h"
#include "foundation/ui/UpDownControl.h"
#include "materials/RodPoser.h"
#include "materials/SteelCover.h"
#include "materials/SteelRodProperty.h"
#include "materials/ui/ConcreteSectionPreview.h"
#include "materials/ui/ReinforcementLayoutPages.h"
#include "platform/core/MessageSink.h"
#include "platform/ui/DialogTemplate.h"
#include "reports/Grid.h"
#include "reports/GridColumn.h"
#include "reports/ui/GridWnd.h"
#include "sections/Section.h"

using namespace Platform;

namespace {

constexpr int kMaxCount = 255;
// Where the dialog's size and place are remembered.
constexpr const char* kPlacementSection = "DlgSetRodPoserTyp";
// A segment's flags hold the alignment in the two lowest bits (0, 1 or 2) and the vertical
// position in the next two (0, 4 or 8). Separate masks let one be replaced without touching the
// other.
constexpr int kAlignBits = 0x3;
constexpr int kVerticalBits = 0xC;

// Called through a comma expression in both dialogs' base initialisers, so the templates are
// registered before the base constructor receives the template id. The static local makes the
// registration happen once, however many dialogs are opened.
void RegisterRodPoserTemplates()
{
  static const bool registered = [] {
    RegisterDialogTemplate(
        {IDD_SET_ROD_POSER, "Imposta suddivisioni",
         Column(
             {Row({Group(IDC_STATIC, "Dati",
                         {Radio(IDC_POSER_SINGLE, "Singolo lato", DLG_GROUP),
                          Radio(IDC_POSER_SYMMETRIC, "Lati simmetrici"), Radio(IDC_POSER_ALL, "Tutti i lati"),
                          Grid(3, {Text(IDC_STATIC, "Lato"), Edit(IDC_POSER_SIDE).Size(50),
                                   Custom(IDC_POSER_SIDE_SPIN, 11, 13), Text(IDC_STATIC, "Posiz. fisse"),
                                   Edit(IDC_POSER_FIXED).Size(50), Custom(IDC_POSER_FIXED_SPIN, 11, 13)}),
                          Combo(IDC_POSER_VERTICAL).Size(62), Text(IDC_STATIC, "Posizioni fisse"),
                          Custom(IDC_POSER_TYPE_GRID, 103, 74).Grow().Expand(),
                          Text(IDC_STATIC, "Posizioni intermedie"),
                          Custom(IDC_POSER_SUBDIVIDE_GRID, 103, 56).Grow().Expand()})
                       .Expand(),
                   Custom(IDC_POSER_PREVIEW, 216, 250).Grow().Expand()})
                  .Grow()
                  .Expand(),
              Row({Stretch(), DefButton(IDOK, "OK"), Button(IDCANCEL, "Annulla")}).Expand()})});
    RegisterDialogTemplate(
        {IDD_ROD_SUBDIVIDE, "Suddivisioni intermedie",
         Column({Group(IDC_STATIC, "Impostazioni",
                       {Radio(IDC_SUBDIVIDE_EQUAL, "Equipartite", DLG_GROUP),
                        Row({Edit(IDC_SUBDIVIDE_COUNT).Size(70), Custom(IDC_SUBDIVIDE_COUNT_SPIN, 11, 13)}),
                        Radio(IDC_SUBDIVIDE_FIXED, "Fisse"),
                        Row({Edit(IDC_SUBDIVIDE_FIXED_COUNT).Size(70),
                             Custom(IDC_SUBDIVIDE_FIXED_SPIN, 11, 13)}),
                        Combo(IDC_SUBDIVIDE_DIRECTION).Size(79),
                        Custom(IDC_SUBDIVIDE_GRID, 79, 66).Grow().Expand()})
                     .Grow()
                     .Expand(),
                 Row({Stretch(), DefButton(IDOK, "OK"), Button(IDCANCEL, "Annulla")}).Expand()})});
    return true;
  }();
  (void)registered;
}

// A whole number (spaces around it allowed); false for anything else.
bool ParseInt(const std::string& text, int& value)
{
  wxString trimmed = wxString::FromUTF8(text);
  trimmed.Trim().Trim(false);
  long v = 0;
  // ToLong fails when text follows the digits, so " 12 " gives 12 and "12a" is refused. The range
  // test matters where long is wider than int.
  if (trimmed.empty() || !trimmed.ToLong(&v) || v < INT_MIN || v > INT_MAX)
    return false;
  value = int(v);
  return true;
}

// Tells the user about a bad count and leaves `value` as it was, so the caller can stop without
// having lost its former count.
bool ReadCountOf(CDialog& dialog, int id, int& value)
{
  int v = 0;
  if (!ParseInt(dialog.GetDlgItemText(id), v) || v < 1 || v > kMaxCount) {
    ShowMessage("Inserire un numero intero compreso fra 1 e 255.", MB_OK | MB_ICONWARNING);
    return false;
  }
  value = v;
  return true;
}

void FillCombo(CDlgItemAccess& dialog, int id, const std::vector<std::string>& items, int selection)
{
  auto* combo = dialog.GetDlgItemAs<wxComboBox>(id);
  if (!combo)
    return;
  combo->Clear();
  for (const std::string& item : items)
    combo->Append(wxString::FromUTF8(item));
  if (selection >= 0 && selection < int(items.size()))
    combo->SetSelection(selection);
}

// -1 stands both for a missing combo and for no selection; the callers then keep the value they
// have.
int ComboSelection(const CDlgItemAccess& dialog, int id)
{
  auto* combo = dialog.GetDlgItemAs<wxComboBox>(id);
  return combo ? combo->GetSelection() : -1;
}

// The pointers are not owned: they hold only while the poser keeps these segments. A null poser or
// a missing row gives an empty list, which the callers treat as nothing to edit.
std::vector<TRodPoserSegm*> RowItems(TRodPoserType* poser, int row)
{
  std::vector<TRodPoserSegm*> items;
  if (TRodPoserRow* r = poser ? poser->GetRow(row) : nullptr)
    for (auto& s : *r)
      items.push_back(s.get());
  return items;
}

// The distances of one stretch.
class TGridDistSubdive : public TGrid {
public:
  // The vector is the dialog's own and is held by reference, so Commit writes straight into it.
  // The row count is fixed here, which is why a change in the number of distances needs a new
  // grid.
  TGridDistSubdive(std::vector<double>& distances, int firstNode, bool forward)
      : TGrid(int(distances.size())), m_distances(distances), m_first(firstNode), m_forward(forward)
  {
  }
  int InitColumns() override
  {
    const int n = int(m_distances.size());
    AddColumn("Indice", GCK_TEXT);
    GetItem(1)->SetFlags(GCF_OWNSDATA, false);
    AddColumn("Distanza (" + GetAppUnitTables().display[uqLength].symbol + ")", GCK_NUMBER);
    GetItem(2)->SetFlags(GCF_OWNSDATA | GCF_EDITABLE, false);
    CNumString& number = GetItem(2)->GetNumFormat();
    TNumFormat format = number.GetFormat();
    format.decimals = 3;
    number.SetFormat(format);
    for (int i = 1; i <= n; ++i) {
      GetItem(1)->SetCellFromText(SubdivisionIndexText(m_first, i, n, m_forward), i);
      GetItem(2)->SetCellValue(m_distances[size_t(i - 1)], i);
    }
    return 1;
  }
  // 1 when every value was above 0.
  int Commit()
  {
    // A refused row keeps the value the vector already had, while the valid rows beside it are
    // still stored. Zero is refused along with negative values.
    bool refused = false;
    for (int i = 1; i <= int(m_distances.size()); ++i) {
      const double v = GetItem(2)->GetCellValue(i);
      if (v > 0)
        m_distances[size_t(i - 1)] = v;
      else
        refused = true;
    }
    if (refused)
      ShowMessage("Attenzione: alcuni dei valori di distanza sono negativi", MB_OK);
    return refused ? 0 : 1;
  }

private:
  std::vector<double>& m_distances;
  int m_first;
  bool m_forward;
};

// The positions of a side: first node number, label, alignment.
class TRodPoserTypeGrid : public TGrid {
public:
  explicit TRodPoserTypeGrid(CDlgSetRodPoserType* dialog, std::vector<TRodPoserSegm*> row)
      : TGrid(int(row.size())), m_dialog(dialog), m_row(std::move(row))
  {
  }
  int InitColumns() override
  {
    // While set, the two overrides below do not pass cell changes on to the dialog, so loading the
    // existing labels and alignments is not taken for an edit by the user.
    m_filling = true;
    AddColumn("Indice", GCK_INTEGER);
    GetItem(1)->SetFlags(GCF_OWNSDATA, false);
    AddColumn("%", GCK_TEXT);
    GetItem(2)->SetFlags(GCF_OWNSDATA | GCF_EDITABLE, false);
    AddColumn("Allinea barre", GCK_LIST, nullptr,
              std::make_unique<TGridItemList>(TGridItemList{"Centro", "Sinistra", "Destra"}));
    GetItem(3)->SetFlags(GCF_OWNSDATA | GCF_EDITABLE, false);
    // Nodes count the fixed positions and the bars between them: with 3 bars after the first
    // position (node 1), the second position is node 1 + 3 + 1 = 5.
    int node = 1;
    for (size_t i = 0; i < m_row.size(); ++i) {
      const int r = int(i) + 1;
      GetItem(1)->SetCellValue(node, r);
      GetItem(2)->SetCellFromText(m_row[i]->m_label, r);
      GetItem(3)->SetCellValue(m_row[i]->m_flags & kAlignBits, r);
      node += m_row[i]->GetBarCount() + 1;
    }
    m_filling = false;
    return 1;
  }
  int SetCellText(const std::string& text, int row, int position) override
  {
    const int done = TGrid::SetCellText(text, row, position);
    if (position == 2 && !m_filling)
      m_dialog->SetPositionLabel(row - 1, text);
    return done;
  }
  void OnValueChanged(double value, int row, int position) override
  {
    // The value is the index in the alignment list, which matches the alignment bits loaded above:
    // 0 centre, 1 left, 2 right.
    if (position == 3 && !m_filling)
      m_dialog->SetAlignment(row - 1, int(value));
  }

private:
  CDlgSetRodPoserType* m_dialog;
  std::vector<TRodPoserSegm*> m_row;
  bool m_filling = false;
};

// The "..." cells open the stretch's subdivision.
class TSubdiveSetColumn : public TColumn {
public:
  TSubdiveSetColumn(TGrid* grid, int position, CDlgSetRodPoserType* dialog)
      : TColumn("...", grid, position, GCK_TEXT, nullptr, nullptr, nullptr), m_dialog(dialog)
  {
  }
  int OnCellClick(int row, const CRect&) override
  {
    // After the click has been handled: the dialog rebuilds this grid.
    CDlgSetRodPoserType* dialog = m_dialog;
    // The dialog pointer is copied to a local so that the lambda does not capture this column,
    // which is deleted with its grid when the dialog rebuilds the grids.
    wxTheApp->CallAfter([dialog, row] { dialog->OnEditSubdivision(row - 1); });
    return 1;
  }

private:
  CDlgSetRodPoserType* m_dialog;
};

class TSubdiveRodPoserGrid : public TGrid {
public:
  // A stretch lies between two neighbouring positions, so there is one row fewer than positions;
  // the lower bound keeps an empty side at 0 rows instead of -1.
  TSubdiveRodPoserGrid(CDlgSetRodPoserType* dialog, std::vector<TRodPoserSegm*> row)
      : TGrid(std::max(int(row.size()) - 1, 0)), m_dialog(dialog), m_row(std::move(row))
  {
  }
  int InitColumns() override
  {
    AddColumn("Indice", GCK_TEXT);
    GetItem(1)->SetFlags(GCF_OWNSDATA, false);
    AddColumn("N\xC2\xB0 barre", GCK_TEXT);
    GetItem(2)->SetFlags(GCF_OWNSDATA, false);
    AppendColumn(std::make_unique<TSubdiveSetColumn>(this, 3, m_dialog));
    GetItem(3)->SetFlags(GCF_OWNSDATA | GCF_BUTTON, false);
    int first = 1;
    for (int i = 0; i + 1 < int(m_row.size()); ++i) {
      // Neighbouring stretches share a node: 3 bars and then 2 give "1-5" and "5-8".
      const int last = first + m_row[size_t(i)]->GetBarCount() + 1;
      GetItem(1)->SetCellFromText(std::to_string(first) + "-" + std::to_string(last), i + 1);
      GetItem(2)->SetCellFromText(m_row[size_t(i)]->FormatLabel(), i + 1);
      GetItem(3)->SetCellFromText("...", i + 1);
      first = last;
    }
    return 1;
  }

private:
  CDlgSetRodPoserType* m_dialog;
  std::vector<TRodPoserSegm*> m_row;
};

void SetGridModel(TGridWnd* window, TGrid* grid)
{
  if (!window)
    return;
  // Replacing the model deletes the grid that SetGrid returns, so pointers to the former grid or
  // its columns must not be used after this call.
  delete window->SetGrid(grid);
  window->Refresh();
}

} // namespace

// Names the two nodes a distance spans, `row` counting from 1. With `first` 1 and 3 distances,
// forward gives 1-2, 2-3, 3-4; backward starts at the far end, node 5, and gives 5-4, 4-3, 3-2.
std::string SubdivisionIndexText(int first, int row, int count, bool forward)
{
  if (forward)
    return std::to_string(first + row - 1) + "-" + std::to_string(first + row);
  const int b = first + count + 1 - row;
  return std::to_string(b + 1) + "-" + std::to_string(b);
}

// ------------------------------------------------------------ subdivision

CDialogRPZSubdive::CDialogRPZSubdive(TRodPoserSegm* segment, int firstNode, TRodPoserType* poser, int row,
                                     int mode, wxWindow* parent)
    : CDialog((RegisterRodPoserTemplates(), IDD_ROD_SUBDIVIDE), parent), m_segment(segment), m_poser(poser),
      m_row(row), m_mode(mode), m_firstNode(firstNode)
{
  const std::vector<TRodPoserSegm*> items = RowItems(m_poser, m_row);
  const auto it = std::find(items.begin(), items.end(), m_segment);
  // The place of the stretch within its side, by which OnOK finds the matching stretch on the
  // other sides. A segment not found in the row counts as the first.
  m_position = it == items.end() ? 0 : int(it - items.begin());
  m_kind = (m_segment->m_flags & ROD_FIXED) ? 1 : 0;
  m_direction = (m_segment->m_flags & ROD_BACKWARDS) ? 1 : 0;
  if (m_kind == 1) {
    // The dialog holds distances multiplied by this factor, the same one OnFixedDistances applies
    // to its default, so loaded and new rows are in one unit.
    for (double v : m_segment->m_values)
      m_distances.push_back(v * GetBaseUnitInverse(0));
    m_fixedCount = std::max(int(m_distances.size()), 1);
  } else {
    m_count = std::clamp(m_segment->GetBarCount(), 1, kMaxCount);
  }
}

CDialogRPZSubdive::~CDialogRPZSubdive() = default;

// The bars lie between the two end nodes: first node 5 with 2 bars ends at node 8. It uses the
// segment's stored count, not the count being edited.
int CDialogRPZSubdive::GetLastNode() const
{
  return m_firstNode + m_segment->GetBarCount() + 1;
}

bool CDialogRPZSubdive::OnInitDialog()
{
  m_grid = new TGridWnd(nullptr, 1);
  m_grid->CreateOnControl(this, IDC_SUBDIVIDE_GRID, IDC_SUBDIVIDE_GRID + 1);
  ReplaceWithUpDown(*this, IDC_SUBDIVIDE_COUNT_SPIN, [this](int step) { OnCountSpin(step); });
  ReplaceWithUpDown(*this, IDC_SUBDIVIDE_FIXED_SPIN, [this](int step) { OnFixedSpin(step); });
  BindCommand(IDC_SUBDIVIDE_EQUAL, [this] { OnEqualSpacing(); });
  BindCommand(IDC_SUBDIVIDE_FIXED, [this] { OnFixedDistances(); });
  BindKillFocus(IDC_SUBDIVIDE_FIXED_COUNT, [this] { OnFixedKillFocus(); });
  BindChange(IDC_SUBDIVIDE_DIRECTION, [this] { OnDirectionChange(); });
  // The order of the two captions must match m_direction, which is used as the combo index: 0 from
  // the first node, 1 from the last.
  char first[48], second[48];
  std::snprintf(first, sizeof first, "Direz. %d-%d", m_firstNode, GetLastNode());
  std::snprintf(second, sizeof second, "Direz. %d-%d", GetLastNode(), m_firstNode);
  FillCombo(*this, IDC_SUBDIVIDE_DIRECTION, {first, second}, m_direction);
  // Called last because it also builds the first grid and fills the controls, which need the grid
  // window and the spin buttons in place.
  UpdateEnabling();
  return true;
}

void CDialogRPZSubdive::FillControls()
{
  CheckRadioButton(IDC_SUBDIVIDE_EQUAL, IDC_SUBDIVIDE_FIXED,
                   m_kind == 0 ? IDC_SUBDIVIDE_EQUAL : IDC_SUBDIVIDE_FIXED);
  SetDlgItemText(IDC_SUBDIVIDE_COUNT, std::to_string(m_count));
  SetDlgItemText(IDC_SUBDIVIDE_FIXED_COUNT, std::to_string(m_fixedCount));
  if (auto* combo = GetDlgItemAs<wxComboBox>(IDC_SUBDIVIDE_DIRECTION))
    if (m_direction >= 0 && m_direction < int(combo->GetCount()))
      combo->SetSelection(m_direction);
}

bool CDialogRPZSubdive::ReadControls()
{
  // Both counts are read into locals first, so a bad entry leaves the members unchanged. The count
  // of the kind not chosen has to be valid too.
  int count = m_count, fixed = m_fixedCount;
  if (!ReadCountOf(*this, IDC_SUBDIVIDE_COUNT, count) ||
      !ReadCountOf(*this, IDC_SUBDIVIDE_FIXED_COUNT, fixed))
    return false;
  m_count = count;
  m_fixedCount = fixed;
  m_kind = IsDlgButtonChecked(IDC_SUBDIVIDE_FIXED) ? 1 : 0;
  const int direction = ComboSelection(*this, IDC_SUBDIVIDE_DIRECTION);
  if (direction >= 0)
    m_direction = direction;
  return true;
}

void CDialogRPZSubdive::UpdateEnabling()
{
  const bool equal = m_kind == 0;
  EnableDlgItem(IDC_SUBDIVIDE_COUNT, equal);
  EnableDlgItem(IDC_SUBDIVIDE_COUNT_SPIN, equal);
  for (int id : {IDC_SUBDIVIDE_FIXED_COUNT, IDC_SUBDIVIDE_FIXED_SPIN, IDC_SUBDIVIDE_DIRECTION})
    EnableDlgItem(id, !equal);
  RebuildGrid();
  FillControls();
}

void CDialogRPZSubdive::RebuildGrid()
{
  SetGridModel(m_grid, new TGridDistSubdive(m_distances, m_firstNode, m_direction != 1));
}

void CDialogRPZSubdive::ResizeDistances(int n)
{
  // Growing keeps the existing distances and adds rows of 0, which Commit refuses until a positive
  // value is typed; shrinking drops the last rows.
  m_distances.resize(size_t(n), 0.0);
  RebuildGrid();
}

void CDialogRPZSubdive::OnCountSpin(int step)
{
  const int d = m_count + step;
  if (d > 0 && d < kMaxCount) {
    m_count = d;
    FillControls();
  }
}

void CDialogRPZSubdive::OnFixedSpin(int step)
{
  const int d = m_fixedCount + step;
  if (d >= 1 && d < kMaxCount) {
    m_fixedCount = d;
    ResizeDistances(d);
    FillControls();
  }
}

void CDialogRPZSubdive::OnFixedKillFocus()
{
  int v = 0;
  // Text that is no number or is out of range is passed over, and FillControls below puts the last
  // accepted count back. An unchanged count does not rebuild the grid.
  if (ParseInt(GetDlgItemText(IDC_SUBDIVIDE_FIXED_COUNT), v) && v >= 1 && v < kMaxCount &&
      v != m_fixedCount) {
    m_fixedCount = v;
    ResizeDistances(v);
  }
  FillControls();
}

void CDialogRPZSubdive::OnEqualSpacing()
{
  m_kind = 0;
  // The grid is left without rows, but m_fixedCount survives, so going back to fixed distances
  // offers the same number of rows.
  m_distances.clear();
  UpdateEnabling();
}

void CDialogRPZSubdive::OnFixedDistances()
{
  m_kind = 1;
  // Choosing fixed distances starts afresh: each row gets 0.05 in base units, converted to the
  // grid's unit.
  m_distances.assign(size_t(m_fixedCount), 0.05 * GetBaseUnitInverse(0));
  UpdateEnabling();
}

void CDialogRPZSubdive::OnDirectionChange()
{
  const int direction = ComboSelection(*this, IDC_SUBDIVIDE_DIRECTION);
  if (direction >= 0)
    m_direction = direction;
  // The distances stay the same; only the node pairs in the index column depend on the direction.
  RebuildGrid();
}

void CDialogRPZSubdive::CommitGrid()
{
  if (m_grid)
    if (auto* grid = dynamic_cast<TGridDistSubdive*>(m_grid->GetGrid()))
      grid->Commit();
}

void CDialogRPZSubdive::OnOK()
{
  // A bad count keeps the dialog open with no segment changed. The grid is committed after this
  // check and before the segments receive m_distances.
  if (!ReadControls())
    return;
  CommitGrid();
  std::vector<TRodPoserSegm*> targets;
  // Mode 2 gives the same subdivision to the stretch at this place on each side; in the other
  // modes the opened stretch alone is changed.
  if (m_mode == 2) {
    // A side without a stretch at this place is left as it is.
    for (int r = 0; r < m_poser->GetRowCount(); ++r) {
      const std::vector<TRodPoserSegm*> items = RowItems(m_poser, r);
      if (m_position < int(items.size()))
        targets.push_back(items[size_t(m_position)]);
    }
  } else {
    targets.push_back(m_segment);
  }
  for (TRodPoserSegm* s : targets) {
    if (m_kind == 1) {
      s->SetFixedDistances(m_distances);
      if (m_direction == 1)
        s->m_flags |= ROD_BACKWARDS;
      else
        s->m_flags &= ~ROD_BACKWARDS;
    } else {
      s->SetBarCount(m_count);
    }
  }
  EndDialog(IDOK);
}

// --------------------------------------------------------------- positions

CDlgSetRodPoserType::CDlgSetRodPoserType(TSteelRodProperty* layout, TSection* section, int side,
                                         wxWindow* parent)
    : CResizeDialog((RegisterRodPoserTemplates(), IDD_SET_ROD_POSER), parent), m_side(side + 1),
      m_layout(layout), m_section(section)
{
  // Editing a clone is what lets Cancel discard the changes. A layout without a poser gets an
  // empty one, so the methods below can use m_edited without a null check.
  m_edited = m_layout && m_layout->m_poser ? m_layout->m_poser->Clone() : std::make_unique<TRodPoserType>();
}

CDlgSetRodPoserType::~CDlgSetRodPoserType() = default;

std::vector<TRodPoserSegm*> CDlgSetRodPoserType::CurrentRow() const
{
  return RowItems(m_edited.get(), m_side - 1);
}

bool CDlgSetRodPoserType::OnInitDialog()
{
  CResizeDialog::OnInitDialog();
  m_preview = CreateSectionPreview(this, IDC_POSER_PREVIEW);
  if (m_preview) {
    m_preview->SetSection(m_section);
    if (m_layout)
      m_preview->SetCover(m_layout->m_cover.get());
    // The preview receives a plain pointer to the clone, so edits made in place need only a
    // repaint. The pointer has to be dropped before the clone changes owner, as OnOK does.
    m_preview->SetRodPoser(m_edited.get());
    m_preview->SetSelection(m_side - 1);
  }
  m_typeGrid = new TGridWnd(nullptr, 1);
  m_typeGrid->CreateOnControl(this, IDC_POSER_TYPE_GRID, IDC_POSER_TYPE_GRID + 100);
  m_subdivisionGrid = new TGridWnd(nullptr, 1);
  m_subdivisionGrid->CreateOnControl(this, IDC_POSER_SUBDIVIDE_GRID, IDC_POSER_SUBDIVIDE_GRID + 100);
  FillCombo(*this, IDC_POSER_VERTICAL, {"Alto", "Medio", "Basso"}, 0);
  ReplaceWithUpDown(*this, IDC_POSER_SIDE_SPIN, [this](int step) { OnSideSpin(step); });
  ReplaceWithUpDown(*this, IDC_POSER_FIXED_SPIN, [this](int step) { OnFixedSpin(step); });
  BindKillFocus(IDC_POSER_FIXED, [this] { OnFixedKillFocus(); });
  for (int id : {IDC_POSER_SINGLE, IDC_POSER_SYMMETRIC, IDC_POSER_ALL})
    BindCommand(id, [this] { OnModeClicked(); });
  BindChange(IDC_POSER_VERTICAL, [this] { OnVerticalPositionChange(); });
  AddItemWithRatios(IDOK, 1, 1, 1, 1);
  AddItemWithRatios(IDCANCEL, 1, 1, 1, 1);
  AddItemWithRatios(IDC_POSER_PREVIEW, 0, 0, 1, 1);
  LoadSide();
  RestorePlacement(kPlacementSection);
  // Zoomed after the placement is restored, because that can change the size of the preview.
  if (m_preview)
    m_preview->ZoomToFit();
  return true;
}

void CDlgSetRodPoserType::OnCancel()
{
  // The size and place are remembered on Cancel as well; only the edited rows are dropped.
  SavePlacement(kPlacementSection);
  CResizeDialog::OnCancel();
}

void CDlgSetRodPoserType::LoadSide()
{
  const std::vector<TRodPoserSegm*> row = CurrentRow();
  if (!row.empty()) {
    // The first position speaks for the whole side: 4 selects the middle, 8 the bottom, anything
    // else the top. An empty side keeps the previous choice.
    const int bits = row.front()->m_flags & kVerticalBits;
    m_vertical = bits == 4 ? 1 : bits == 8 ? 2 : 0;
  }
  RebuildGrids();
  m_fixedPositions = m_edited->GetItemCount(m_side - 1, m_section);
  FillControls();
}

void CDlgSetRodPoserType::RebuildGrids()
{
  SetGridModel(m_typeGrid, new TRodPoserTypeGrid(this, CurrentRow()));
  SetGridModel(m_subdivisionGrid, new TSubdiveRodPoserGrid(this, CurrentRow()));
}

void CDlgSetRodPoserType::FillControls()
{
  SetDlgItemText(IDC_POSER_SIDE, std::to_string(m_side));
  SetDlgItemText(IDC_POSER_FIXED, std::to_string(m_fixedPositions));
  static const int modes[] = {IDC_POSER_SINGLE, IDC_POSER_SYMMETRIC, IDC_POSER_ALL};
  CheckRadioButton(IDC_POSER_SINGLE, IDC_POSER_ALL, modes[std::clamp(m_mode, 0, 2)]);
  if (auto* combo = GetDlgItemAs<wxComboBox>(IDC_POSER_VERTICAL))
    if (m_vertical >= 0 && m_vertical < int(combo->GetCount()))
      combo->SetSelection(m_vertical);
}

// Takes only the mode and the vertical position from the controls; the side and the number of
// positions are changed by their own handlers.
void CDlgSetRodPoserType::ReadControls()
{
  if (IsDlgButtonChecked(IDC_POSER_ALL))
    m_mode = 2;
  else if (IsDlgButtonChecked(IDC_POSER_SYMMETRIC))
    m_mode = 1;
  else if (IsDlgButtonChecked(IDC_POSER_SINGLE))
    m_mode = 0;
  const int vertical = ComboSelection(*this, IDC_POSER_VERTICAL);
  if (vertical >= 0)
    m_vertical = vertical;
}

void CDlgSetRodPoserType::RepaintPreview()
{
  if (m_preview)
    m_preview->Refresh(true);
}

void CDlgSetRodPoserType::OnSideSpin(int step)
{
  const int n = m_edited->GetRowCount();
  if (n <= 0)
    return;
  // Wraps in both directions. The added n is needed because % keeps the sign: on side 1 of 4, a
  // step of -1 gives -1, then 3, which is side 4.
  const int side = ((m_side - 1 + step) % n + n) % n;
  if (m_preview)
    m_preview->SetSelection(side);
  RepaintPreview();
  m_side = side + 1;
  // m_side must be set first, since LoadSide reads the row of the current side.
  LoadSide();
}

// Lays a side out anew with n positions after asking the user. Fewer than 2 is ignored, and so is
// the present number, so leaving the field unchanged raises no question. After a refusal the
// callers' FillControls shows the old number again.
void CDlgSetRodPoserType::SetFixedPositions(int n)
{
  if (n < 2 || n == m_fixedPositions)
    return;
  if (ShowMessage("Attenzione: le impostazioni delle posizioni verranno azzerate.\r\nContinuare?",
                  MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  m_fixedPositions = n;
  if (m_mode == 2)
    for (int r = 0; r < m_edited->GetRowCount(); ++r)
      m_edited->SetEvenRow(r, n, 3);
  else
    m_edited->SetEvenRow(m_side - 1, n, 3);
  RepaintPreview();
  // The grids have one row per position and point at the segments, so they must be made again once
  // the rows are laid out anew.
  RebuildGrids();
}

void CDlgSetRodPoserType::OnFixedSpin(int step)
{
  const int n = m_fixedPositions + step;
  if (n > 1)
    SetFixedPositions(n);
  FillControls();
}

void CDlgSetRodPoserType::OnFixedKillFocus()
{
  // Done first so that SetFixedPositions sees the mode now selected when it decides which sides to
  // lay out.
  ReadControls();
  int n = 0;
  if (ParseInt(GetDlgItemText(IDC_POSER_FIXED), n))
    SetFixedPositions(n);
  FillControls();
}

void CDlgSetRodPoserType::OnModeClicked()
{
  ReadControls();
  FillControls();
}

void CDlgSetRodPoserType::OnVerticalPositionChange()
{
  ReadControls();
  // The reverse of the mapping in LoadSide. Flags 0x6 (middle, right-aligned) set to bottom become
  // 0x2 | 0x8 = 0xA, so the alignment survives.
  const int bits = m_vertical == 1 ? 4 : m_vertical == 2 ? 8 : 0;
  for (int r = 0; r < m_edited->GetRowCount(); ++r) {
    if (m_mode != 2 && r != m_side - 1)
      continue;
    for (TRodPoserSegm* s : RowItems(m_edited.get(), r))
      s->m_flags = (s->m_flags & ~kVerticalBits) | bits;
  }
  RepaintPreview();
}

void CDlgSetRodPoserType::SetAlignment(int row, int alignment)
{
  // The index is mapped explicitly, so a value outside the list counts as centre and cannot spill
  // into the vertical bits.
  const int bits = alignment == 1 ? 1 : alignment == 2 ? 2 : 0;
  for (int r = 0; r < m_edited->GetRowCount(); ++r) {
    if (m_mode != 2 && r != m_side - 1)
      continue;
    const std::vector<TRodPoserSegm*> items = RowItems(m_edited.get(), r);
    // A side without a position there is skipped.
    if (row >= 0 && row < int(items.size()))
      items[size_t(row)]->m_flags = (items[size_t(row)]->m_flags & ~kAlignBits) | bits;
  }
  RepaintPreview();
}

void CDlgSetRodPoserType::SetPositionLabel(int row, const std::string& label)
{
  const std::vector<TRodPoserSegm*> items = CurrentRow();
  if (row >= 0 && row < int(items.size()))
    items[size_t(row)]->m_label = label;
  RepaintPreview();
}

void CDlgSetRodPoserType::OnEditSubdivision(int row)
{
  const std::vector<TRodPoserSegm*> items = CurrentRow();
  // The last position has no stretch after it, so `row` needs a following position: with 3
  // positions, rows 0 and 1 are accepted.
  if (row < 0 || row + 1 >= int(items.size()))
    return;
  int first = 1;
  // Adds up the nodes before the stretch, as the grids do: after stretches of 3 and 2 bars the
  // third starts at 1 + 4 + 3 = 8.
  for (int i = 0; i < row; ++i)
    first += items[size_t(i)]->GetBarCount() + 1;
  CDialogRPZSubdive dialog(items[size_t(row)], first, m_edited.get(), m_side - 1, m_mode, this);
  if (dialog.DoModal() != IDOK)
    return;
  // A changed bar count shifts the node numbers of the positions and stretches after it, so both
  // grids are refilled.
  RebuildGrids();
  if (m_preview)
    m_preview->ZoomToFit();
  RepaintPreview();
}

void CDlgSetRodPoserType::OnOK()
{
  // The layout takes the edited rows; Cancel leaves it untouched.
  if (m_layout)
    m_layout->m_poser = std::move(m_edited);
  // The move leaves m_edited null, while other methods use it unchecked; a new clone keeps them
  // working until the window is gone.
  m_edited = m_layout && m_layout->m_poser ? m_layout->m_poser->Clone() : std::make_unique<TRodPoserType>();
  // The preview still points at the poser the layout now owns, so it is detached before the dialog
  // closes.
  if (m_preview)
    m_preview->SetRodPoser(nullptr);
  SavePlacement(kPlacementSection);
  CResizeDialog::OnOK();
}

void RegisterRodPoserDialogs()
{
  // The hook passes the side counted from 0; the dialog's constructor adds one. The caller gets
  // the modal result, IDOK meaning that the layout has taken the edited rows.
  SetRodRowDialogHook([](wxWindow* parent, TSteelRodProperty& layout, TSection* section, int side) {
    CDlgSetRodPoserType dialog(&layout, section, side, parent);
    return dialog.DoModal();
  });
}
