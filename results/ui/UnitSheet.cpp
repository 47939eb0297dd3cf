/*
 * Lets the user choose the program's units and writes them to the display table and, if asked, the
 * base table. The page keeps a position per list; OnApply turns positions into texts,
 * ComputeFemUnitWrites turns texts into a list of table writes with derived units such as areas,
 * and ApplyFemUnitWrites parses and stores them. Keeping the computation apart from the storing
 * means a text that cannot be parsed changes no table. The sheet is a frame around this single
 * page.
 */
#include "results/ui/UnitSheet.h"

#include <wx/combobox.h>

#include "femodel/FilterFem.h"
#include "femodel/ModelFem.h"
#include "foundation/Units.h"
#include "results/ui/ResultIds.h"

namespace {

// The list position i is shared by this table, kQuantities, the unit items, the presets and the
// bits of the mask, so a change of order must be made in all of them.
constexpr int kListIds[kFemUnitLists] = {IDC_UNIT_LENGTH, IDC_UNIT_TIME,     IDC_UNIT_MASS,
                                         IDC_UNIT_FORCE,  IDC_UNIT_PRESSURE, IDC_UNIT_MOMENT};
// The table entry of each list.
constexpr int kQuantities[kFemUnitLists] = {uqLength, uqTime, uqMass, uqForce, uqStress, uqMoment};
constexpr int kPresetIds[4] = {IDC_UNITS_SI, IDC_UNITS_NMM, IDC_UNITS_MKS, IDC_UNITS_KGFCM};

// Position of the first item that begins with `symbol`, ignoring case; -1
// when none does.
int FindPrefix(const std::vector<std::string>& items, const std::string& symbol)
{
  // An empty symbol would be a prefix of the first item and wrongly select it.
  if (symbol.empty())
    return -1;
  const wxString wanted = wxString::FromUTF8(symbol).Lower();
  // The first match wins, so short units must precede longer ones that begin alike: "Nm" also fits
  // "Nmm", but is found at position 0.
  for (size_t i = 0; i < items.size(); ++i)
    if (wxString::FromUTF8(items[i]).Lower().StartsWith(wanted))
      return int(i);
  return -1;
}

} // namespace

// The presets and the page's selection refer to these items by position, so reordering a list
// changes what a preset means. A list number out of range gives an empty list.
const std::vector<std::string>& GetFemUnitItems(int list)
{
  static const std::vector<std::string> items[kFemUnitLists] = {
      {"m", "cm", "mm", ""},
      {"s", "min", "h", "gg"},
      {"g", "kg", "t"},
      {"N", "kN", "kgf", "tf"},
      {"Pa", "kPa", "MPa", "kgf/cm\u00b2", "kN/cm\u00b2"},
      {"Nm", "Nmm", "kNm", "kNmm", "kNcm", "kgfm", "kgfcm"},
  };
  static const std::vector<std::string> none;
  return list >= 0 && list < kFemUnitLists ? items[list] : none;
}

// Entries are positions in GetFemUnitItems. Preset 1, {2, 0, 2, 0, 2, 1}, reads mm, s, t, N, MPa,
// Nmm, a consistent set because 1 N is 1 t·mm/s². A number outside 0 .. 3 gives the S.I. preset.
const std::array<int, kFemUnitLists>& GetFemUnitPreset(int preset)
{
  // S.I. takes the kilogram: with the newton and the metre a gram would
  // store masses a thousand times off.
  static const std::array<int, kFemUnitLists> presets[4] = {
      {0, 0, 1, 0, 0, 0},
      {2, 0, 2, 0, 2, 1},
      {0, 0, 1, 2, 3, 5},
      {1, 0, 1, 2, 3, 6},
  };
  return presets[preset < 0 || preset > 3 ? 0 : preset];
}

std::vector<SFemUnitWrite> ComputeFemUnitWrites(const std::array<std::string, kFemUnitLists>& texts, int mask,
                                                int base)
{
  // An empty text (the empty length item, a list without a choice) is no
  // unit: nothing is written for it, nor derived from it.
  std::vector<SFemUnitWrite> out;
  for (int i = 0; i < kFemUnitLists; ++i) {
    if (!(mask & (1 << i)) || texts[size_t(i)].empty())
      continue;
    out.push_back({0, kQuantities[i], texts[size_t(i)]});
    // Length, time, mass and force go to the base table as chosen. Pressure and moment are derived
    // from force and length below, so that the base units fit together: with N and mm the base
    // stress is N/mm² even when MPa is displayed.
    if (base && i < 4)
      out.push_back({1, kQuantities[i], texts[size_t(i)]});
  }
  const std::string& length = texts[0];
  const std::string& force = texts[3];
  if (length.empty())
    return out;
  const std::string area = length + "\u00b2", volume = length + "\u00b3", fourth = length + "^4";
  if (base) {
    out.push_back({1, uqArea, area});
    out.push_back({1, uqVolume, volume});
    out.push_back({1, uqInertia, fourth});
    out.push_back({1, uqReinforcementArea, area});
    if (!force.empty()) {
      out.push_back({1, uqSubgrade, force + "/" + volume});
      // Bits 4 and 5 of the mask stand for the pressure and moment lists; a list left out of the
      // mask gets no derived base unit either.
      if (mask & 0x10)
        out.push_back({1, uqStress, force + "/" + area});
      if (mask & 0x20)
        out.push_back({1, uqMoment, force + length});
    }
  }
  // The display table gets these three from the length whether or not base units are written; for
  // mm they are mm², mm³ and mm^4.
  out.push_back({0, uqArea, area});
  out.push_back({0, uqVolume, volume});
  out.push_back({0, uqInertia, fourth});
  return out;
}

int ApplyFemUnitWrites(const std::vector<SFemUnitWrite>& writes, TAppUnitTables& tables)
{
  // Every text is read before any entry changes: one that cannot be read
  // leaves both tables as they were.
  TUnitParser parser;
  std::vector<TUnitsType> read;
  int ok = 1;
  for (const SFemUnitWrite& w : writes) {
    TUnitsType unit;
    if (!parser.Parse(w.text, unit, true))
      ok = 0;
    // Pushed even after a failure, so that read[k] always belongs to writes[k].
    read.push_back(unit);
  }
  if (!ok)
    return 0;
  for (size_t k = 0; k < writes.size(); ++k)
    (writes[k].base ? tables.base : tables.display)[size_t(writes[k].quantity)] = read[k];
  // Runs after all entries are stored, since a factor taken between two writes could mix old and
  // new units.
  for (int i = 0; i < kUnitQuantities; ++i)
    tables.UpdateFactor(i);
  return 1;
}

CDialogFemUnit::CDialogFemUnit() : CPropertyPage(IDD_FEM_UNIT, "Unit\u00e0 uscita") {}

bool CDialogFemUnit::OnInitDialog()
{
  RegisterResultTemplates();
  const TAppUnitTables& tables = GetAppUnitTables();
  for (int i = 0; i < kFemUnitLists; ++i) {
    if (auto* combo = GetDlgItemAs<wxComboBox>(kListIds[i])) {
      combo->Clear();
      for (const std::string& item : GetFemUnitItems(i))
        combo->Append(wxString::FromUTF8(item));
    }
    // A display unit that is not in the list gives -1, no selection. OnApply then produces an
    // empty text for it, and its own entry is left alone.
    m_selection[i] = FindPrefix(GetFemUnitItems(i), tables.display[size_t(kQuantities[i])].symbol);
  }
  for (int i = 0; i < 4; ++i) {
    const int id = kPresetIds[i];
    BindCommand(id, [this, i] { ApplyPreset(i); });
  }
  WriteControls();
  // Solver data that carries its own units fixes length, time and mass.
  const TModelFem* model = GetCurrentModelFem();
  TFilterFem* filter = model ? model->GetFilter() : nullptr;
  const bool fixed = filter && filter->HasUnits();
  // The preset buttons are disabled along with the three lists because a preset would change those
  // lists as well.
  for (int id : {IDC_UNIT_LENGTH, IDC_UNIT_TIME, IDC_UNIT_MASS, IDC_UNITS_SI, IDC_UNITS_NMM, IDC_UNITS_MKS,
                 IDC_UNITS_KGFCM})
    EnableDlgItem(id, !fixed);
  return true;
}

void CDialogFemUnit::ApplyPreset(int preset)
{
  // Changes the lists alone; the unit tables stay as they are until OnApply.
  const auto& positions = GetFemUnitPreset(preset);
  for (int i = 0; i < kFemUnitLists; ++i)
    m_selection[i] = positions[size_t(i)];
  WriteControls();
}

void CDialogFemUnit::ReadControls()
{
  for (int i = 0; i < kFemUnitLists; ++i)
    if (auto* combo = GetDlgItemAs<wxComboBox>(kListIds[i]))
      m_selection[i] = combo->GetSelection();
}

void CDialogFemUnit::WriteControls()
{
  for (int i = 0; i < kFemUnitLists; ++i)
    if (auto* combo = GetDlgItemAs<wxComboBox>(kListIds[i]))
      combo->SetSelection(m_selection[i]);
}

bool CDialogFemUnit::OnApply()
{
  ReadControls();
  std::array<std::string, kFemUnitLists> texts;
  for (int i = 0; i < kFemUnitLists; ++i) {
    const auto& items = GetFemUnitItems(i);
    const int s = m_selection[i];
    texts[size_t(i)] = s >= 0 && s < int(items.size()) ? items[size_t(s)] : std::string();
  }
  // A unit that cannot be read keeps the sheet open, the tables untouched.
  return ApplyFemUnitWrites(ComputeFemUnitWrites(texts, m_mask, m_base), GetAppUnitTables()) == 1;
}

void CDialogFemUnit::OnOK()
{
  OnApply();
}

CUnitSheet::CUnitSheet(wxWindow* parent, int selectPage)
    : CPropertySheet("Unit\u00e0 di misura", parent, selectPage)
{
  // The templates are registered before the page is made, as the page is built on IDD_FEM_UNIT.
  RegisterResultTemplates();
  auto page = std::make_unique<CDialogFemUnit>();
  // The plain pointer is taken before ownership moves to the sheet; it does not own the page and
  // must not be deleted.
  m_page = page.get();
  AddPage(std::move(page));
  RemoveApplyButton();
}
