#include "slab/ui/OrvnAnalysisPages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>

#include "foundation/Units.h"
#include "foundation/ui/UnitEdit.h"
#include "platform/core/BusySink.h"
#include "platform/core/Files.h"
#include "platform/core/MessageSink.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/CommonDialogs.h"
#include "slab/InputLimits.h"
#include "slab/Model.h"
#include "slab/ProjectFile.h"
#include "slab/SlabUnits.h"
#include "slab/ViewSetting.h"
#include "slab/ui/LoadDialog.h"
#include "slab/ui/OrvnPageCommands.h"
#include "slab/ui/OrvnPageControls.h"
#include "slab/ui/OrvnPageIds.h"
#include "slab/ui/OrvnPageTemplates.h"

using namespace Platform;

namespace {

std::string FormatReal(double v)
{
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", v);
  return text;
}

} // namespace

// -- Materials

COrvnMaterialPage::COrvnMaterialPage() : COrvnPage((RegisterOrvnPageTemplates(), IDD_ORVN_MATERIAL), -1) {}

bool COrvnMaterialPage::OnInitDialog()
{
  using namespace OrvnMaterial;
  if (!COrvnPage::OnInitDialog())
    return false;
  MakeInputEdits({{IDC_FCK, EOrvnInput::Fck},
                  {IDC_FCTK, EOrvnInput::Fctk},
                  {IDC_CONCRETE_GAMMA, EOrvnInput::ConcreteGamma},
                  {IDC_ECM, EOrvnInput::Ecm},
                  {IDC_FYK, EOrvnInput::Fyk},
                  {IDC_STEEL_GAMMA, EOrvnInput::SteelGamma}});
  BindChange(IDC_CONCRETE, [this] { OnConcreteChange(); });
  BindChange(IDC_STEEL, [this] { OnSteelChange(); });
  for (int id : {IDC_FCK, IDC_FCTK, IDC_CONCRETE_GAMMA, IDC_ECM, IDC_FYK, IDC_STEEL_GAMMA})
    BindKillFocus(id, [this, id] { OnValueEdit(id); });
  SetUnits();
  UpdateFromModel();
  return true;
}

void COrvnMaterialPage::Activate(bool active)
{
  if (COrvnPageHost* host = GetHost(); host && active)
    ShowPlan(*host, TOrvnViewSetting::kLoadCells, TOrvnViewSetting::kDomes);
}

void COrvnMaterialPage::SetUnits()
{
  using namespace OrvnMaterial;
  for (int id : {IDC_FCK, IDC_ECM, IDC_FYK, IDC_FCTK})
    SetEditUnits(*this, id, uqStress);
  SetEditUnits(*this, IDC_CONCRETE_GAMMA, -1);
  SetEditUnits(*this, IDC_STEEL_GAMMA, -1);
}

void COrvnMaterialPage::UpdateFromModel()
{
  using namespace OrvnMaterial;
  m_concretes.clear();
  m_steels.clear();
  COrvnPageHost* host = GetHost();
  TOrvnStandard* standard = host ? host->GetModel().GetStandard() : nullptr;
  if (!standard)
    return;
  standard->GetMaterialLists(m_concretes, m_steels);
  m_concrete = standard->ConcreteIndex;
  m_steel = standard->SteelIndex;
  if (wxComboBox* concretes = GetCombo(*this, IDC_CONCRETE)) {
    concretes->Clear();
    for (const TOrvnConcrete* concrete : m_concretes)
      concretes->Append(wxString::FromUTF8(concrete->Name));
    concretes->SetSelection(m_concrete);
  }
  if (wxComboBox* steels = GetCombo(*this, IDC_STEEL)) {
    steels->Clear();
    for (const TOrvnSteel* steel : m_steels)
      steels->Append(wxString::FromUTF8(steel->Name));
    steels->SetSelection(m_steel);
  }
  ShowConcrete();
  ShowSteel();
}

void COrvnMaterialPage::ShowConcrete()
{
  using namespace OrvnMaterial;
  m_concrete = GetComboSelection(*this, IDC_CONCRETE);
  const TOrvnConcrete* concrete =
      m_concrete >= 0 && size_t(m_concrete) < m_concretes.size() ? m_concretes[size_t(m_concrete)] : nullptr;
  // CSA A23.3 factors the compression by phi_c; the material's own factor
  // is then the safety factor that divides its flexural strength.
  const bool csa = IsCsa();
  SetDlgItemText(IDC_CONCRETE_GAMMA_LABEL, csa ? "F.S. fle&x." : "\xCE\xB3&c");
  ShowDlgItem(IDC_PHI_C_LABEL, csa);
  ShowDlgItem(IDC_PHI_C, csa);
  SetDlgItemText(IDC_PHI_C, FormatReadable(kCsaPhiConcrete));
  if (concrete) {
    ShowUnitEdit(*this, IDC_FCK, concrete->Fck);
    ShowUnitEdit(*this, IDC_CONCRETE_GAMMA, concrete->Gamma);
    ShowUnitEdit(*this, IDC_ECM, concrete->Ecm);
    ShowUnitEdit(*this, IDC_FCTK, concrete->Fctk);
  }
  for (int id : {IDC_FCK, IDC_FCTK, IDC_CONCRETE_GAMMA, IDC_ECM})
    EnableDlgItem(id, concrete && concrete->IsUser);
}

bool COrvnMaterialPage::IsCsa()
{
  COrvnPageHost* host = GetHost();
  return host && host->GetModel().Standard == kStandardCSA;
}

void COrvnMaterialPage::ShowSteel()
{
  using namespace OrvnMaterial;
  m_steel = GetComboSelection(*this, IDC_STEEL);
  const TOrvnSteel* steel =
      m_steel >= 0 && size_t(m_steel) < m_steels.size() ? m_steels[size_t(m_steel)] : nullptr;
  // CSA A23.3 factors the steel by phi_s, the same for every steel.
  const bool csa = IsCsa();
  SetDlgItemText(IDC_STEEL_GAMMA_LABEL, csa ? "\xCF\x86&s" : "\xCE\xB3&s");
  if (steel) {
    ShowUnitEdit(*this, IDC_FYK, steel->Fyk);
    ShowUnitEdit(*this, IDC_STEEL_GAMMA, csa ? kCsaPhiSteel : steel->Gamma);
  }
  EnableDlgItem(IDC_FYK, steel && steel->IsUser);
  EnableDlgItem(IDC_STEEL_GAMMA, steel && steel->IsUser && !csa);
}

void COrvnMaterialPage::OnConcreteChange()
{
  COrvnPageHost* host = GetHost();
  TOrvnStandard* standard = host ? host->GetModel().GetStandard() : nullptr;
  const int choice = GetComboSelection(*this, OrvnMaterial::IDC_CONCRETE);
  if (!standard || choice < 0)
    return;
  if (StoreValue(standard->ConcreteIndex, choice))
    host->ClearAnalysis();
  ShowConcrete();
}

void COrvnMaterialPage::OnSteelChange()
{
  COrvnPageHost* host = GetHost();
  TOrvnStandard* standard = host ? host->GetModel().GetStandard() : nullptr;
  const int choice = GetComboSelection(*this, OrvnMaterial::IDC_STEEL);
  if (!standard || choice < 0)
    return;
  if (StoreValue(standard->SteelIndex, choice))
    host->ClearAnalysis();
  ShowSteel();
}

void COrvnMaterialPage::OnValueEdit(int id)
{
  using namespace OrvnMaterial;
  COrvnPageHost* host = GetHost();
  if (!host)
    return;
  double* field = nullptr;
  const bool steelField = id == IDC_FYK || id == IDC_STEEL_GAMMA;
  if (id == IDC_STEEL_GAMMA && IsCsa())
    return; // phi_s is the standard's
  if (steelField) {
    if (m_steel < 0 || size_t(m_steel) >= m_steels.size() || !m_steels[size_t(m_steel)]->IsUser)
      return;
    TOrvnSteel& steel = *m_steels[size_t(m_steel)];
    field = id == IDC_FYK ? &steel.Fyk : &steel.Gamma;
  } else {
    if (m_concrete < 0 || size_t(m_concrete) >= m_concretes.size() ||
        !m_concretes[size_t(m_concrete)]->IsUser)
      return;
    TOrvnConcrete& concrete = *m_concretes[size_t(m_concrete)];
    field = id == IDC_FCK    ? &concrete.Fck
            : id == IDC_FCTK ? &concrete.Fctk
            : id == IDC_ECM  ? &concrete.Ecm
                             : &concrete.Gamma;
  }
  if (StoreValue(*field, ReadUnitEdit(*this, id)))
    host->ClearAnalysis();
}

// -- Loads

COrvnLoadPage::COrvnLoadPage() : COrvnPage((RegisterOrvnPageTemplates(), IDD_ORVN_LOAD), -1) {}

bool COrvnLoadPage::OnInitDialog()
{
  using namespace OrvnLoad;
  if (!COrvnPage::OnInitDialog())
    return false;
  MakeInputEdits({{IDC_DEAD, EOrvnInput::DeadLoad}, {IDC_LIVE, EOrvnInput::LiveLoad}});
  MakeUpDown(*this, IDC_COLS_SPIN, [this](int step) { StepCount(IDC_COLS_SPIN, step); });
  MakeUpDown(*this, IDC_ROWS_SPIN, [this](int step) { StepCount(IDC_ROWS_SPIN, step); });
  MakeUpDown(*this, IDC_CURRENT_SPIN, [this](int step) { StepCurrent(step); });
  if (wxComboBox* type = GetCombo(*this, IDC_TYPE)) {
    type->Append("Rack");
    type->Append("Fork Lift/Truck");
    type->SetSelection(0);
  }
  BindCommand(IDC_SELF_WEIGHT, [this] { OnSelfWeight(); });
  BindKillFocus(IDC_DEAD, [this] { OnLoadEdit(IDC_DEAD); });
  BindKillFocus(IDC_LIVE, [this] { OnLoadEdit(IDC_LIVE); });
  BindKillFocus(IDC_COLS, [this] { OnCountEdit(IDC_COLS); });
  BindKillFocus(IDC_ROWS, [this] { OnCountEdit(IDC_ROWS); });
  BindCommand(IDC_AUTO, [this] { OnAuto(); });
  BindChange(IDC_TYPE, [this] { OnTypeChange(); });
  BindCommand(IDC_ADD, [this] { OnAdd(); });
  BindCommand(IDC_EDIT, [this] { OnEdit(); });
  BindCommand(IDC_REMOVE, [this] { OnRemove(); });
  SetUnits();
  UpdateFromModel();
  return true;
}

void COrvnLoadPage::Activate(bool active)
{
  if (COrvnPageHost* host = GetHost(); host && active) {
    ShowPlan(*host, TOrvnViewSetting::kDomes, TOrvnViewSetting::kLoadCells);
    ShowLoadsOffSlab(*this, OrvnLoad::IDC_OFF_SLAB, host->GetModel());
  }
}

void COrvnLoadPage::SetUnits()
{
  using namespace OrvnLoad;
  IOrvnPageCommands* commands = GetPageCommands(*this);
  for (int id : {IDC_DEAD, IDC_LIVE})
    if (CUnitEdit* edit = GetUnitEdit(*this, id)) {
      if (commands) {
        const TPressureUnitPair& pressure = commands->GetPressureUnits();
        edit->GetNumString().SetUnits(pressure.base, pressure.display);
      } else {
        SetNumStringUnits(*edit, -1);
      }
      edit->SetValue(edit->GetValue());
    }
}

void COrvnLoadPage::UpdateFromModel()
{
  using namespace OrvnLoad;
  COrvnPageHost* host = GetHost();
  if (!host)
    return;
  const TOrvnModel& model = host->GetModel();
  CheckDlgButton(IDC_SELF_WEIGHT, model.SelfWeight ? 1 : 0);
  ShowUnitEdit(*this, IDC_DEAD, model.DeadLoad);
  ShowUnitEdit(*this, IDC_LIVE, model.LiveLoad);
  m_cols = model.Area.Grid.Cols;
  m_rows = model.Area.Grid.Rows;
  m_type = GetComboSelection(*this, IDC_TYPE) == 1 ? 1 : 0;
  m_total = int(model.Loads[size_t(m_type)].size());
  m_current = m_total > 0 ? 1 : 0;
  if (m_total > 0)
    host->GetViewSetting().CurrentLoad = 0;
  EnableEditRemove();
  ShowValues();
  ShowLoadsOffSlab(*this, IDC_OFF_SLAB, model);
}

void COrvnLoadPage::ReadControls()
{
  using namespace OrvnLoad;
  ReadIntField(*this, IDC_COLS, m_cols);
  ReadIntField(*this, IDC_ROWS, m_rows);
  m_type = GetComboSelection(*this, IDC_TYPE) == 1 ? 1 : 0;
}

void COrvnLoadPage::ShowValues()
{
  using namespace OrvnLoad;
  ShowIntField(*this, IDC_COLS, m_cols);
  ShowIntField(*this, IDC_ROWS, m_rows);
  ShowIntField(*this, IDC_TOTAL, m_total);
  ShowIntField(*this, IDC_CURRENT, m_current);
  if (wxComboBox* type = GetCombo(*this, IDC_TYPE))
    type->SetSelection(m_type);
}

void COrvnLoadPage::ApplySubdivision()
{
  COrvnPageHost* host = GetHost();
  if (!host)
    return;
  TOrvnGrid& grid = host->GetModel().Area.Grid;
  const int cols = grid.Cols, rows = grid.Rows;
  grid.SetSize(m_cols, m_rows); // the grid refuses counts outside 1 .. 10
  // The boxes show what the grid holds, never counts it refused.
  m_cols = grid.Cols;
  m_rows = grid.Rows;
  ShowValues();
  if (grid.Cols != cols || grid.Rows != rows)
    host->ClearAnalysis();
  RedrawPlan(*this, false);
}

void COrvnLoadPage::EnableEditRemove()
{
  EnableDlgItem(OrvnLoad::IDC_EDIT, m_total > 0);
  EnableDlgItem(OrvnLoad::IDC_REMOVE, m_total > 0);
}

void COrvnLoadPage::StepCount(int upDownId, int step)
{
  ReadControls();
  int& count = upDownId == OrvnLoad::IDC_COLS_SPIN ? m_cols : m_rows;
  const int next = count + step;
  if (next <= 0 || next > TOrvnGrid::kMaxCells)
    return;
  count = next;
  ShowValues();
  ApplySubdivision();
}

void COrvnLoadPage::OnCountEdit(int id)
{
  using namespace OrvnLoad;
  double count = 0;
  if (!ReadPlainInput(*this, id, Input(id == IDC_COLS ? EOrvnInput::GridCols : EOrvnInput::GridRows),
                      count)) {
    ShowValues(); // the counts the grid holds
    return;
  }
  (id == IDC_COLS ? m_cols : m_rows) = int(count);
  ApplySubdivision();
}

void COrvnLoadPage::OnAuto()
{
  COrvnPageHost* host = GetHost();
  if (!host)
    return;
  ReadControls();
  const TOrvnArea& area = host->GetModel().Area;
  // One cell per 2 m, within the grid's 1 to 10 a side: a side shorter
  // than 2 m is one cell, a long one has fewer, larger cells. The small
  // addend keeps 4.0 / 2 from falling to 1.99...
  const double cell = 2, nudge = std::ldexp(1.0, -23);
  const double wantCols = std::trunc(area.SizeX / cell + nudge),
               wantRows = std::trunc(area.SizeY / cell + nudge);
  const double most = TOrvnGrid::kMaxCells;
  m_cols = int(std::clamp(wantCols, 1.0, most));
  m_rows = int(std::clamp(wantRows, 1.0, most));
  ApplySubdivision();
  if (wantCols > most || wantRows > most)
    ShowMessage("One cell per " + ShowDisplayLength(cell) + " would make " + FormatFixed(wantCols, 0) +
                    " x " + FormatFixed(wantRows, 0) + " cells, more than " +
                    std::to_string(TOrvnGrid::kMaxCells) + " a side: the grid takes " +
                    std::to_string(m_cols) + " x " + std::to_string(m_rows) + " cells of " +
                    ShowDisplayLength(area.SizeX / m_cols) + " x " + ShowDisplayLength(area.SizeY / m_rows) +
                    ".",
                MB_OK | MB_ICONINFORMATION);
}

void COrvnLoadPage::OnSelfWeight()
{
  COrvnPageHost* host = GetHost();
  if (host &&
      StoreValue(host->GetModel().SelfWeight, IsDlgButtonChecked(OrvnLoad::IDC_SELF_WEIGHT) == 1 ? 1 : 0))
    host->ClearAnalysis();
}

void COrvnLoadPage::OnLoadEdit(int id)
{
  COrvnPageHost* host = GetHost();
  if (!host)
    return;
  TOrvnModel& model = host->GetModel();
  if (StoreValue(id == OrvnLoad::IDC_DEAD ? model.DeadLoad : model.LiveLoad, ReadUnitEdit(*this, id)))
    host->ClearAnalysis();
}

void COrvnLoadPage::OnTypeChange()
{
  COrvnPageHost* host = GetHost();
  if (!host)
    return;
  ReadControls();
  m_total = int(host->GetModel().Loads[size_t(m_type)].size());
  m_current = m_total > 0 ? 1 : 0;
  EnableEditRemove();
  ShowValues();
}

bool COrvnLoadPage::RunLoadDialog(int index)
{
  COrvnPageHost* host = GetHost();
  if (!host)
    return false;
  TOrvnModel& model = host->GetModel();
  CDlgTypeLoad dialog(model, m_type, index, this);
  const bool accepted = dialog.DoModal() == Platform::IDOK;
  // A cancelled dialog keeps what it applied to the load it edited.
  ShowLoadsOffSlab(*this, OrvnLoad::IDC_OFF_SLAB, model);
  if (!accepted)
    return false;
  // The dialog may have moved the load to the other kind's list: the page
  // follows it there.
  m_type = dialog.GetKind();
  m_total = int(model.Loads[size_t(m_type)].size());
  m_current = dialog.GetResultIndex() + 1;
  host->GetViewSetting().CurrentLoad = m_current - 1;
  host->ClearAnalysis();
  RedrawPlan(*this, false);
  return true;
}

void COrvnLoadPage::OnAdd()
{
  ReadControls();
  if (!RunLoadDialog(-1))
    return;
  EnableEditRemove();
  ShowValues();
}

void COrvnLoadPage::OnEdit()
{
  ReadControls();
  if (m_current < 1 || m_current > m_total || !RunLoadDialog(m_current - 1))
    return;
  EnableEditRemove();
  ShowValues();
}

void COrvnLoadPage::OnRemove()
{
  COrvnPageHost* host = GetHost();
  if (!host)
    return;
  ReadControls();
  if (ShowMessage("Current load will be removed.\n Do you want to continue?",
                  MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return;
  auto& list = host->GetModel().Loads[size_t(m_type)];
  if (m_current < 1 || size_t(m_current) > list.size())
    return;
  list.erase(list.begin() + (m_current - 1));
  for (size_t i = 0; i < list.size(); ++i)
    list[i]->ListIndex = int(i);
  m_total = m_current = int(list.size());
  host->GetViewSetting().CurrentLoad = m_total - 1;
  host->ClearAnalysis();
  ShowLoadsOffSlab(*this, OrvnLoad::IDC_OFF_SLAB, host->GetModel());
  ShowValues();
  EnableEditRemove();
  RedrawPlan(*this, false);
}

void COrvnLoadPage::StepCurrent(int step)
{
  COrvnPageHost* host = GetHost();
  if (!host)
    return;
  const int next = m_current + step;
  if (next <= 0 || next > m_total)
    return;
  m_current = next;
  host->GetViewSetting().CurrentLoad = m_current - 1;
  ShowValues();
  RedrawPlan(*this, false);
}

// -- Wire meshes and covers

namespace {

// The bottom mesh and both covers count with Eurocode 2 only.
const int kEC2Controls[] = {
    OrvnReinforcing::IDC_TOP_COVER_LABEL, OrvnReinforcing::IDC_TOP_COVER,
    OrvnReinforcing::IDC_BOTTOM_GROUP,    OrvnReinforcing::IDC_BOTTOM_DIAMETER_LABEL,
    OrvnReinforcing::IDC_BOTTOM_DIAMETER, OrvnReinforcing::IDC_BOTTOM_COVER_LABEL,
    OrvnReinforcing::IDC_BOTTOM_COVER,    OrvnReinforcing::IDC_BOTTOM_SPACING_LABEL,
    OrvnReinforcing::IDC_BOTTOM_SPACING,  OrvnReinforcing::IDC_BOTTOM_ACTIVE,
};

} // namespace

COrvnReinforcementPage::COrvnReinforcementPage()
    : COrvnPage((RegisterOrvnPageTemplates(), IDD_ORVN_REINFORCING), -1)
{
}

bool COrvnReinforcementPage::OnInitDialog()
{
  using namespace OrvnReinforcing;
  if (!COrvnPage::OnInitDialog())
    return false;
  MakeInputEdits({{IDC_TOP_DIAMETER, EOrvnInput::TopWire},
                  {IDC_TOP_SPACING, EOrvnInput::TopSpacing},
                  {IDC_TOP_COVER, EOrvnInput::TopCover},
                  {IDC_BOTTOM_DIAMETER, EOrvnInput::BottomWire},
                  {IDC_BOTTOM_SPACING, EOrvnInput::BottomSpacing},
                  {IDC_BOTTOM_COVER, EOrvnInput::BottomCover}});
  BindCommand(IDC_TOP_ACTIVE, [this] { OnActive(IDC_TOP_ACTIVE); });
  BindCommand(IDC_BOTTOM_ACTIVE, [this] { OnActive(IDC_BOTTOM_ACTIVE); });
  for (int id : {IDC_FRICTION, IDC_TOP_DIAMETER, IDC_TOP_SPACING, IDC_TOP_COVER, IDC_BOTTOM_COVER,
                 IDC_BOTTOM_DIAMETER, IDC_BOTTOM_SPACING})
    BindKillFocus(id, [this, id] { OnValueEdit(id); });
  SetUnits();
  UpdateFromModel();
  return true;
}

void COrvnReinforcementPage::Activate(bool active)
{
  if (COrvnPageHost* host = GetHost(); host && active)
    host->ShowGraphWindow(kGraphPlan);
}

void COrvnReinforcementPage::SetUnits()
{
  using namespace OrvnReinforcing;
  const std::string shown = GetShownUnit(EOrvnShown::WireLength, GetAppUnitTables(), TUnitsType()).symbol;
  const bool metric = shown == "mm";
  // Spacings and covers in whole millimetres, or in inches to three
  // figures and two decimals at least: a 10 mm cover reads 0.394 in.
  for (int id : {IDC_TOP_SPACING, IDC_BOTTOM_SPACING, IDC_TOP_COVER, IDC_BOTTOM_COVER}) {
    SetEditUnits(*this, id, uqLength, shown.c_str());
    SetEditDecimals(*this, id, metric ? 0 : 2, !metric);
  }
  // Wires to three figures: 5.5 mm, or a W2.9 wire's 0.192 in.
  for (int id : {IDC_TOP_DIAMETER, IDC_BOTTOM_DIAMETER}) {
    SetEditUnits(*this, id, uqLength, shown.c_str());
    SetEditDecimals(*this, id, 1, true);
  }
}

void COrvnReinforcementPage::UpdateFromModel()
{
  using namespace OrvnReinforcing;
  COrvnPageHost* host = GetHost();
  if (!host)
    return;
  const TOrvnModel& model = host->GetModel();
  const double inverse = GetBaseUnitInverse(uqLength);
  SetDlgItemText(IDC_FRICTION, FormatReal(model.SubgradeFriction));
  CheckDlgButton(IDC_TOP_ACTIVE, model.TopNet.Active ? 1 : 0);
  ShowUnitEdit(*this, IDC_TOP_DIAMETER, model.TopNet.Diameter / 1000 * inverse);
  ShowUnitEdit(*this, IDC_TOP_SPACING, model.TopNet.Spacing * inverse);
  CheckDlgButton(IDC_BOTTOM_ACTIVE, model.BottomNet.Active ? 1 : 0);
  ShowUnitEdit(*this, IDC_BOTTOM_DIAMETER, model.BottomNet.Diameter / 1000 * inverse);
  ShowUnitEdit(*this, IDC_BOTTOM_SPACING, model.BottomNet.Spacing * inverse);
  if (model.Section) {
    ShowUnitEdit(*this, IDC_TOP_COVER, model.Section->TopCover * inverse);
    ShowUnitEdit(*this, IDC_BOTTOM_COVER, model.Section->BottomCover * inverse);
  }
  UpdateControlStates();
}

void COrvnReinforcementPage::UpdateControlStates()
{
  using namespace OrvnReinforcing;
  COrvnPageHost* host = GetHost();
  if (!host)
    return;
  const TOrvnModel& model = host->GetModel();
  const bool ec2 = model.Standard == kStandardEC2;
  for (int id : kEC2Controls)
    ShowDlgItem(id, ec2);
  const bool top = model.TopNet.Active != 0, bottom = model.BottomNet.Active != 0;
  for (int id : {IDC_TOP_DIAMETER, IDC_TOP_COVER, IDC_TOP_SPACING})
    EnableDlgItem(id, top);
  for (int id : {IDC_BOTTOM_DIAMETER, IDC_BOTTOM_COVER, IDC_BOTTOM_SPACING})
    EnableDlgItem(id, bottom);
  SetDlgItemText(IDC_TOP_GROUP, ec2 ? "Wire Mesh Top" : "Wire Mesh");
}

void COrvnReinforcementPage::OnActive(int id)
{
  COrvnPageHost* host = GetHost();
  if (!host)
    return;
  TOrvnModel& model = host->GetModel();
  const bool top = id == OrvnReinforcing::IDC_TOP_ACTIVE;
  TOrvnWireNet& net = top ? model.TopNet : model.BottomNet;
  const int old = net.Active;
  if (StoreValue(net.Active, IsDlgButtonChecked(id) == 1 ? 1 : 0)) {
    // A mesh switched on must fit the top slab as its fields stand.
    const std::string refusal =
        net.Active
            ? CheckInputPairs(model, GetAppUnitTables(), top ? EOrvnInput::TopCover : EOrvnInput::BottomCover)
            : std::string();
    if (!refusal.empty()) {
      net.Active = old;
      UpdateFromModel();
      SayRefused(refusal);
      return;
    }
    host->ClearAnalysis();
  }
  UpdateControlStates();
}

void COrvnReinforcementPage::OnValueEdit(int id)
{
  using namespace OrvnReinforcing;
  COrvnPageHost* host = GetHost();
  if (!host)
    return;
  TOrvnModel& model = host->GetModel();
  const double inverse = GetBaseUnitInverse(uqLength);
  bool changed = false;
  switch (id) {
  case IDC_FRICTION: {
    double friction = model.SubgradeFriction;
    if (!ReadPlainInput(*this, id, Input(EOrvnInput::Friction), friction)) {
      SetDlgItemText(id, FormatReal(model.SubgradeFriction));
      return;
    }
    changed = StoreValue(model.SubgradeFriction, friction);
    break;
  }
  case IDC_TOP_DIAMETER:
  case IDC_BOTTOM_DIAMETER: {
    // The project keeps millimetres.
    TOrvnWireNet& net = id == IDC_TOP_DIAMETER ? model.TopNet : model.BottomNet;
    const double old = net.Diameter;
    changed = StoreValue(net.Diameter, ReadUnitEdit(*this, id) / inverse * 1000);
    if (changed &&
        !KeepsPairs(id == IDC_TOP_DIAMETER ? EOrvnInput::TopWire : EOrvnInput::BottomWire, net.Diameter, old))
      return;
    break;
  }
  case IDC_TOP_SPACING:
  case IDC_BOTTOM_SPACING: {
    TOrvnWireNet& net = id == IDC_TOP_SPACING ? model.TopNet : model.BottomNet;
    changed = StoreValue(net.Spacing, ReadUnitEdit(*this, id) / inverse);
    break;
  }
  default: {
    if (!model.Section)
      return;
    double& cover = id == IDC_TOP_COVER ? model.Section->TopCover : model.Section->BottomCover;
    const double old = cover;
    changed = StoreValue(cover, ReadUnitEdit(*this, id) / inverse);
    if (changed &&
        !KeepsPairs(id == IDC_TOP_COVER ? EOrvnInput::TopCover : EOrvnInput::BottomCover, cover, old))
      return;
    break;
  }
  }
  if (changed)
    host->ClearAnalysis();
}

bool COrvnReinforcementPage::KeepsPairs(EOrvnInput input, double& field, double old)
{
  COrvnPageHost* host = GetHost();
  const std::string refusal =
      host ? CheckInputPairs(host->GetModel(), GetAppUnitTables(), input) : std::string();
  if (refusal.empty())
    return true;
  field = old;
  UpdateFromModel();
  SayRefused(refusal);
  return false;
}

// -- Report

COrvnReportPage::COrvnReportPage() : COrvnPage((RegisterOrvnPageTemplates(), IDD_ORVN_REPORT), -1) {}

bool COrvnReportPage::OnInitDialog()
{
  using namespace OrvnReport;
  if (!COrvnPage::OnInitDialog())
    return false;
  wxWindow* date = ReplaceDlgItem(IDC_DATE, [](wxWindow* parent, const Platform::DlgItem& item) -> wxWindow* {
    return new wxDatePickerCtrl(parent, item.id, wxDefaultDateTime, wxDefaultPosition, wxDefaultSize,
                                wxDP_DROPDOWN | wxDP_SHOWCENTURY);
  });
  if (date) {
    date->Bind(wxEVT_DATE_CHANGED, [this](wxDateEvent&) { OnDateChange(); });
    if (GetSizer())
      Fit(); // the picker may be larger than the template's place
  }
  BindKillFocus(IDC_DATE, [this] { OnDateChange(); });
  for (int id : {IDC_PROJECT_NAME, IDC_CLIENT, IDC_ENGINEER, IDC_REFERENCE})
    BindKillFocus(id, [this, id] { OnTextEdit(id); });
  BindCommand(IDC_SOLVE, [this] { OnSolveAndVerify(); });
  BindCommand(IDC_BUILD, [this] { OnBuildReport(); });
  BindCommand(IDC_PRINT, [this] { OnCopyReport(); });
  BindCommand(IDC_EXPORT, [this] { OnExportReport(); });
  BindCommand(IDC_MESH_LINES, [this] { OnMeshLines(); });
  UpdateState();
  return true;
}

void COrvnReportPage::Activate(bool active)
{
  if (!active)
    return;
  COrvnPageHost* host = GetHost();
  if (!host)
    return;
  if (IOrvnPageCommands* commands = GetPageCommands(*this))
    commands->SetResultArea();
  UpdateState();
  host->ShowGraphWindow(m_graphIndex);
}

void COrvnReportPage::UpdateFromModel()
{
  UpdateState();
}

void COrvnReportPage::UpdateState()
{
  using namespace OrvnReport;
  COrvnPageHost* host = GetHost();
  if (!host)
    return;
  const TOrvnModel& model = host->GetModel();
  SetDlgItemText(IDC_PROJECT_NAME, model.ProjectName);
  SetDlgItemText(IDC_CLIENT, model.Client);
  SetDlgItemText(IDC_ENGINEER, model.Engineer);
  SetDlgItemText(IDC_REFERENCE, model.ProjectReference);
  if (auto* date = GetDlgItemAs<wxDatePickerCtrl>(IDC_DATE))
    date->SetValue(wxDateTime(time_t(model.Date)));
  CheckDlgButton(IDC_MESH_LINES, (host->GetViewSetting().Flags & TOrvnViewSetting::kResultMesh) ? 1 : 0);
  const bool solved = host->HasAnalysis() && GetPageCommands(*this);
  for (int id : {IDC_BUILD, IDC_PRINT, IDC_EXPORT})
    EnableDlgItem(id, solved);
  // Without an analysis there is no result to show.
  if (!solved && m_graphIndex == kGraphResult)
    m_graphIndex = kGraphReport;
}

void COrvnReportPage::OnTextEdit(int id)
{
  using namespace OrvnReport;
  COrvnPageHost* host = GetHost();
  if (!host)
    return;
  TOrvnModel& model = host->GetModel();
  std::string& field = id == IDC_PROJECT_NAME ? model.ProjectName
                       : id == IDC_CLIENT     ? model.Client
                       : id == IDC_ENGINEER   ? model.Engineer
                                              : model.ProjectReference;
  field = GetDlgItemText(id);
}

void COrvnReportPage::OnMeshLines()
{
  COrvnPageHost* host = GetHost();
  if (!host)
    return;
  int& flags = host->GetViewSetting().Flags;
  if (IsDlgButtonChecked(OrvnReport::IDC_MESH_LINES) == 1)
    flags |= TOrvnViewSetting::kResultMesh;
  else
    flags &= ~TOrvnViewSetting::kResultMesh;
  if (wxWindow* map = host->GetGraphWindow(kGraphResult))
    map->Refresh();
}

void COrvnReportPage::OnDateChange()
{
  COrvnPageHost* host = GetHost();
  const auto* picker = GetDlgItemAs<wxDatePickerCtrl>(OrvnReport::IDC_DATE);
  if (!host || !picker || !picker->GetValue().IsValid())
    return;
  TOrvnModel& model = host->GetModel();
  // The picker holds the day; the time of day stays as it was.
  const wxDateTime old(time_t(model.Date));
  wxDateTime day = picker->GetValue();
  day.SetHour(old.GetHour()).SetMinute(old.GetMinute()).SetSecond(old.GetSecond());
  model.Date = std::int64_t(day.GetTicks());
}

void COrvnReportPage::OnSolveAndVerify()
{
  COrvnPageHost* host = GetHost();
  IOrvnPageCommands* commands = GetPageCommands(*this);
  if (!host || !commands)
    return;
  // The fields took nothing implausible, but a model may also come from
  // elsewhere: nothing is solved that no field would take.
  std::string refusal =
      CheckModelInputs(host->GetModel(), GetAppUnitTables(), commands->GetPressureUnits().display);
  if (refusal.empty())
    refusal = CheckInputPairs(host->GetModel(), GetAppUnitTables());
  if (!refusal.empty()) {
    ShowMessage("The slab cannot be solved: " + refusal, MB_OK | MB_ICONERROR);
    return;
  }
  // A rack leg's base plate or a tyre print past the edge stands on
  // nothing: the slab cannot carry it as placed.
  if (const std::string off = DescribeLoadsOffSlab(host->GetModel(), GetAppUnitTables()); !off.empty()) {
    ShowMessage(
        "The slab cannot be solved: rack legs with their base plates and wheels with their tyre prints "
        "must stand on the slab.\n" +
            off + "\nMove the loads onto the slab on the Load page, or enlarge the slab on the Region page.",
        MB_OK | MB_ICONERROR);
    return;
  }
  {
    CWaitCursor wait;
    // A solve that did not succeed (refused, failed or cancelled) leaves
    // no analysis: the last one's results, report and commands go, as
    // after an open.
    if (commands->SolveAndVerify()) {
      host->SetAnalysisDone();
    } else {
      host->GetModel().ClearAnalysis();
      host->ClearAnalysis();
    }
    commands->SetResultArea();
  }
  m_graphIndex = kGraphResult;
  UpdateState();
  host->ShowGraphWindow(m_graphIndex);
}

void COrvnReportPage::OnBuildReport()
{
  COrvnPageHost* host = GetHost();
  IOrvnPageCommands* commands = GetPageCommands(*this);
  if (!host || !commands || !host->HasAnalysis())
    return;
  {
    CWaitCursor wait;
    TOrvnViewSetting& view = host->GetViewSetting();
    const int flags = view.Flags;
    const char* name = host->GetModel().Standard == kStandardCSA ? kTemplateCSA : kTemplateEC2;
    commands->BuildReport(Platform::ProgramFolder() + kTemplateFolder + "/" + name);
    // The pictures set the plan's flags as they need them.
    view.Flags = flags;
  }
  m_graphIndex = kGraphReport;
  host->ShowGraphWindow(m_graphIndex);
}

void COrvnReportPage::OnCopyReport()
{
  COrvnPageHost* host = GetHost();
  IOrvnPageCommands* commands = GetPageCommands(*this);
  if (host && commands && host->HasAnalysis())
    commands->CopyReport();
}

void COrvnReportPage::OnExportReport()
{
  COrvnPageHost* host = GetHost();
  IOrvnPageCommands* commands = GetPageCommands(*this);
  if (!host || !commands || !host->HasAnalysis())
    return;
  Platform::CFileDialog dialog(false, "rtf", {}, Platform::OFN_HIDEREADONLY | Platform::OFN_OVERWRITEPROMPT,
                               "Rich Text Format Files (*.rtf)|*.rtf|All Files (*.*)|*.*||", this);
  dialog.SetTexts(OrvnFileDialogTexts());
  if (dialog.DoModal() == Platform::IDOK)
    commands->ExportReport(dialog.GetPathName());
}
