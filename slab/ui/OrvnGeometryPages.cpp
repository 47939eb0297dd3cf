/*
 * Carries the slab's geometry between the controls of four dialog pages and the model held by the
 * page host. OnInitDialog makes the edits, binds the handlers, sets the units and then fills the
 * controls through UpdateFromModel. Model lengths are in metres: they are multiplied by
 * GetBaseUnitInverse(uqLength) on the way to an edit and divided by it on the way back. The
 * handlers store through StoreValue or a setter and call ClearAnalysis when a value that counts in
 * the analysis has changed. Changes that affect the section also call RebuildSection, and plan
 * changes redraw the plan. Without a host the handlers return early.
 */
#include "slab/ui/OrvnGeometryPages.h"

#include <cmath>
#include <cstdio>

#include <wx/combobox.h>

#include "foundation/Units.h"
#include "foundation/ui/StaticControls.h"
#include "platform/core/MessageSink.h"
#include "platform/ui/DialogTemplate.h"
#include "slab/InputLimits.h"
#include "slab/Model.h"
#include "slab/SlabUnits.h"
#include "slab/SlabCatalogues.h"
#include "slab/SubBasePicture.h"
#include "slab/ViewSetting.h"
#include "slab/ui/OrvnPageControls.h"
#include "slab/ui/OrvnPageCommands.h"
#include "slab/ui/OrvnPageIds.h"
#include "slab/ui/OrvnPageTemplates.h"

using namespace Platform;

namespace {

// Goes by the symbol of the length unit on display: feet and inches both count as imperial, and a
// different symbol is taken as metric.
bool IsImperialLength()
{
  const std::string unit = DisplayLengthSymbol();
  return unit == "ft" || unit == "in";
}

} // namespace

// -- Area and soil

COrvnAreaPage::COrvnAreaPage() : COrvnPage((RegisterOrvnPageTemplates(), IDD_ORVN_AREA), -1) {}

bool COrvnAreaPage::OnInitDialog()
{
  using namespace OrvnArea;
  if (!COrvnPage::OnInitDialog())
    return false;
  MakeInputEdits({{IDC_X, EOrvnInput::SlabX},
                  {IDC_Y, EOrvnInput::SlabY},
                  {IDC_WINKLER, EOrvnInput::SoilWinkler},
                  {IDC_STRESS, EOrvnInput::SoilStress}});
  // Both sides share one handler, because SetSize accepts or refuses the two together.
  BindKillFocus(IDC_X, [this] { OnSizeChange(); });
  BindKillFocus(IDC_Y, [this] { OnSizeChange(); });
  BindChange(IDC_SOIL, [this] { OnSoilChange(); });
  for (int id : {IDC_SOIL_NAME, IDC_WINKLER, IDC_STRESS})
    BindKillFocus(id, [this, id] { OnSoilEdit(id); });
  // The units go onto the edits first, so that the values written by UpdateFromModel appear in
  // them.
  SetUnits();
  UpdateFromModel();
  return true;
}

void COrvnAreaPage::Activate(bool active)
{
  // Leaving the page does nothing; coming to it shows the plan again and works out the
  // loads-off-slab notice from the model as it is now.
  if (COrvnPageHost* host = GetHost(); host && active) {
    ShowPlan(*host, TOrvnViewSetting::kLoadCells, TOrvnViewSetting::kDomes);
    ShowLoadsOffSlab(*this, OrvnArea::IDC_OFF_SLAB, host->GetModel());
  }
}

void COrvnAreaPage::SetUnits()
{
  using namespace OrvnArea;
  SetEditUnits(*this, IDC_X, uqLength);
  SetEditUnits(*this, IDC_Y, uqLength);
  SetEditUnits(*this, IDC_WINKLER, uqSubgrade,
               GetShownUnit(EOrvnShown::Subgrade, GetAppUnitTables(), TUnitsType()).symbol.c_str());
  // The subgrade modulus takes its symbol from the unit tables through GetShownUnit and is set to
  // three decimals.
  SetEditDecimals(*this, IDC_WINKLER, 3);
  // The soil's pressure in one unit wherever it shows, the report's too.
  SetEditUnits(*this, IDC_STRESS, uqStress, GetSoilStressUnit().symbol.c_str());
}

// Run at start and again whenever the model must be shown afresh, so it has to bear repeating: the
// soil list is emptied before it is filled. The label of the modulus follows the design standard.
void COrvnAreaPage::UpdateFromModel()
{
  using namespace OrvnArea;
  COrvnPageHost* host = GetHost();
  if (!host)
    return;
  TOrvnModel& model = host->GetModel();
  m_winklerLabel = model.Standard == kStandardCSA ? "k-Value" : "Soil Winkler";
  SetDlgItemText(IDC_WINKLER_LABEL, m_winklerLabel);
  const double inverse = GetBaseUnitInverse(uqLength);
  ShowUnitEdit(*this, IDC_X, model.Area.SizeX * inverse);
  ShowUnitEdit(*this, IDC_Y, model.Area.SizeY * inverse);
  if (wxComboBox* soils = GetCombo(*this, IDC_SOIL)) {
    // Entries go in catalogue order, so a position in the combo is also the SoilIndex kept in the
    // model.
    soils->Clear();
    for (const auto& soil : GetSoilCatalogue())
      soils->Append(wxString::FromUTF8(soil->TypeName));
    // Must come before ShowSoil, which takes the combo's selection back into the model; set here,
    // it returns the same index.
    soils->SetSelection(model.Area.SoilIndex);
  }
  ShowSoil();
  ShowLoadsOffSlab(*this, IDC_OFF_SLAB, model);
  RedrawPlan(*this, true);
  EnableSoilEdits();
}

// Works in both directions: the combo's selection is first written to SoilIndex, then the soil it
// points to fills the three fields. OnSoilChange relies on this for storing the choice, since it
// writes no index itself.
void COrvnAreaPage::ShowSoil()
{
  using namespace OrvnArea;
  COrvnPageHost* host = GetHost();
  if (!host)
    return;
  TOrvnArea& area = host->GetModel().Area;
  const int choice = GetComboSelection(*this, IDC_SOIL);
  // With no selection (-1) or one past the catalogue, the model keeps its soil and that soil is
  // shown.
  if (choice >= 0 && size_t(choice) < GetSoilCatalogue().size())
    area.SoilIndex = choice;
  const TOrvnSoil& soil = area.GetSoil();
  ShowUnitEdit(*this, IDC_WINKLER, soil.Winkler);
  ShowUnitEdit(*this, IDC_STRESS, soil.AllowableStress);
  SetDlgItemText(IDC_SOIL_NAME, soil.Name);
}

void COrvnAreaPage::EnableSoilEdits()
{
  using namespace OrvnArea;
  COrvnPageHost* host = GetHost();
  // Only a user soil can be edited; for the others the fields just display the values. OnSoilEdit
  // tests the same flag before it stores anything.
  const bool user = host && host->GetModel().Area.GetSoil().IsUser;
  for (int id : {IDC_SOIL_NAME, IDC_WINKLER, IDC_STRESS})
    EnableDlgItem(id, user);
}

void COrvnAreaPage::OnSizeChange()
{
  using namespace OrvnArea;
  COrvnPageHost* host = GetHost();
  if (!host)
    return;
  TOrvnArea& area = host->GetModel().Area;
  const double inverse = GetBaseUnitInverse(uqLength);
  // Both boxes are read whichever one lost the focus, and the division undoes the scaling applied
  // in UpdateFromModel.
  const double x = ReadUnitEdit(*this, IDC_X) / inverse, y = ReadUnitEdit(*this, IDC_Y) / inverse;
  // Kept to tell a real change from a mere loss of focus.
  const double oldX = area.SizeX, oldY = area.SizeY;
  // A refused size leaves the area as it was, and the boxes show it again.
  if (!area.SetSize(x, y)) {
    SayRefused("Each side of the slab must be greater than zero and at most " +
               std::to_string(int(TOrvnArea::kMaxModulesPerSide)) + " dome modules.");
    ShowUnitEdit(*this, IDC_X, area.SizeX * inverse);
    ShowUnitEdit(*this, IDC_Y, area.SizeY * inverse);
  }
  // After a refusal the sizes equal the old ones, so the analysis results are kept; they are
  // dropped only when a side really changed.
  if (area.SizeX != oldX || area.SizeY != oldY)
    host->ClearAnalysis();
  ShowLoadsOffSlab(*this, IDC_OFF_SLAB, host->GetModel());
  RedrawPlan(*this, true);
}

void COrvnAreaPage::OnSoilChange()
{
  COrvnPageHost* host = GetHost();
  if (!host)
    return;
  // Read before ShowSoil, which overwrites the index; afterwards the old choice could no longer be
  // compared.
  const int old = host->GetModel().Area.SoilIndex;
  ShowSoil();
  EnableSoilEdits();
  if (host->GetModel().Area.SoilIndex != old) {
    // The plate thickness follows the soil's modulus.
    host->RebuildSection(false);
    host->ClearAnalysis();
  }
}

void COrvnAreaPage::OnSoilEdit(int id)
{
  using namespace OrvnArea;
  COrvnPageHost* host = GetHost();
  if (!host)
    return;
  // A reference into the current soil, so the assignments below change the soil itself and not a
  // copy.
  TOrvnSoil& soil = host->GetModel().Area.GetSoil();
  if (!soil.IsUser)
    return;
  if (id == IDC_SOIL_NAME) {
    // The name takes no part in the analysis, so the results stay valid and the handler ends here.
    soil.Name = GetDlgItemText(IDC_SOIL_NAME);
    return;
  }
  // Modulus and stress are stored as the edit gives them, with no length scaling, just as ShowSoil
  // writes them.
  double& field = id == IDC_WINKLER ? soil.Winkler : soil.AllowableStress;
  if (!StoreValue(field, ReadUnitEdit(*this, id)))
    return;
  // Only the modulus bears on the plate thickness; a new allowable stress needs the analysis
  // cleared but no new section.
  if (id == IDC_WINKLER)
    host->RebuildSection(false);
  host->ClearAnalysis();
}

// -- Sub-base

int COrvnSubBasePage::NearestClass(double strength)
{
  // From Pa to MPa, the unit of kClassStrengths.
  const double mpa = strength / 1e6;
  int best = 0;
  // The strict comparison keeps the lower class on a tie. For 18e6 Pa the value is 18: the
  // distances are 6, 3, 2, 2, 7 and 10, so index 2 (16 MPa) wins over index 3 (20 MPa). Strengths
  // beyond either end give the first or last class.
  for (int i = 1; i < 6; ++i)
    if (std::fabs(kClassStrengths[i] - mpa) < std::fabs(kClassStrengths[best] - mpa))
      best = i;
  return best;
}

// The comma expression registers the page templates before the base constructor receives the
// dialog id that refers to one of them.
COrvnSubBasePage::COrvnSubBasePage() : COrvnPage((RegisterOrvnPageTemplates(), IDD_ORVN_SUBBASE), -1) {}

bool COrvnSubBasePage::OnInitDialog()
{
  using namespace OrvnSubBase;
  if (!COrvnPage::OnInitDialog())
    return false;
  MakeInputEdits({{IDC_MUD_THICKNESS, EOrvnInput::MudThickness},
                  {IDC_MUD_STRENGTH, EOrvnInput::MudStrength},
                  {IDC_AGGREGATE_THICKNESS, EOrvnInput::AggregateThickness},
                  {IDC_ANGLE, EOrvnInput::SpreadAngle}});
  // The template's picture item is swapped for a metafile control. The cast holds because the
  // callback creates nothing but a CMetafileStatic; the result is tested before use.
  auto* picture = static_cast<CMetafileStatic*>(
      ReplaceDlgItem(IDC_PICTURE, [](wxWindow* parent, const Platform::DlgItem& item) -> wxWindow* {
        return new CMetafileStatic(parent, item.id);
      }));
  if (picture) {
    picture->SetResourceId(IDR_ORVN_SUBBASE_PICTURE);
    picture->SetDrawCallback([](CDC& dc, const CRect& client, int) { DrawSubBasePicture(dc, client); });
  }
  if (wxComboBox* classes = GetCombo(*this, IDC_MUD_CLASS)) {
    // Cube strengths paired by index with the cylinder strengths, giving names such as C12/15 at
    // index 0 and C25/30 at index 4. The list order must match kClassStrengths, since
    // OnClassChange uses the position as index.
    const double cubeStrengths[6] = {15, 18, 20, 25, 30, 35};
    for (int i = 0; i < 6; ++i) {
      char text[32];
      std::snprintf(text, sizeof text, "C%.0f/%.0f", kClassStrengths[i], cubeStrengths[i]);
      classes->Append(text);
    }
  }
  BindCommand(IDC_MUD_ACTIVE, [this] { OnActivate(IDC_MUD_ACTIVE); });
  BindCommand(IDC_AGGREGATE_ACTIVE, [this] { OnActivate(IDC_AGGREGATE_ACTIVE); });
  for (int id : {IDC_MUD_THICKNESS, IDC_MUD_STRENGTH, IDC_AGGREGATE_THICKNESS, IDC_ANGLE})
    BindKillFocus(id, [this, id] { OnValueEdit(id); });
  BindChange(IDC_MUD_CLASS, [this] { OnClassChange(); });
  SetUnits();
  UpdateFromModel();
  return true;
}

void COrvnSubBasePage::Activate(bool active)
{
  if (COrvnPageHost* host = GetHost(); host && active)
    ShowPlan(*host, TOrvnViewSetting::kLoadCells, TOrvnViewSetting::kDomes);
}

void COrvnSubBasePage::SetUnits()
{
  using namespace OrvnSubBase;
  // Thicknesses in the small length, as the report gives them.
  SetEditUnits(*this, IDC_MUD_THICKNESS, uqLength, GetSmallLengthUnit().symbol.c_str());
  SetEditUnits(*this, IDC_AGGREGATE_THICKNESS, uqLength, GetSmallLengthUnit().symbol.c_str());
  // The strength is shown in the stress unit, while the model keeps it in Pa.
  SetEditUnits(*this, IDC_MUD_STRENGTH, uqStress);
  SetEditDecimals(*this, IDC_MUD_STRENGTH, 2, true);
  SetEditUnits(*this, IDC_ANGLE, -1);
}

void COrvnSubBasePage::UpdateFromModel()
{
  COrvnPageHost* host = GetHost();
  if (!host)
    return;
  ShowValues();
  RedrawPlan(*this, true);
  UpdateControlStates();
}

void COrvnSubBasePage::ShowValues()
{
  using namespace OrvnSubBase;
  COrvnPageHost* host = GetHost();
  if (!host)
    return;
  const TOrvnArea& area = host->GetModel().Area;
  const double inverse = GetBaseUnitInverse(uqLength);
  ShowUnitEdit(*this, IDC_MUD_THICKNESS, area.MudSlabThickness * inverse);
  CheckDlgButton(IDC_MUD_ACTIVE, area.MudSlabActive ? 1 : 0);
  ShowUnitEdit(*this, IDC_MUD_STRENGTH, area.MudSlabStrength);
  // Displaying the nearest class does not alter the stored strength: 17 MPa shows as C16/20 but
  // stays 17 MPa in the model until a class is picked.
  if (wxComboBox* classes = GetCombo(*this, IDC_MUD_CLASS))
    classes->SetSelection(NearestClass(area.MudSlabStrength));
  ShowUnitEdit(*this, IDC_AGGREGATE_THICKNESS, area.AggregateThickness * inverse);
  CheckDlgButton(IDC_AGGREGATE_ACTIVE, area.AggregateActive ? 1 : 0);
  ShowUnitEdit(*this, IDC_ANGLE, area.SpreadAngle);
}

void COrvnSubBasePage::UpdateControlStates()
{
  using namespace OrvnSubBase;
  COrvnPageHost* host = GetHost();
  if (!host)
    return;
  const TOrvnModel& model = host->GetModel();
  // Eurocode 2 offers the class list and the other standard a free strength. Both controls stand
  // for the same MudSlabStrength, so just one of them is visible.
  const bool classes = model.Standard == kStandardEC2;
  ShowDlgItem(IDC_MUD_CLASS, classes);
  ShowDlgItem(IDC_MUD_STRENGTH, !classes);
  const bool mud = model.Area.MudSlabActive != 0, aggregate = model.Area.AggregateActive != 0;
  // Enabling follows the active flags in the model, not the check boxes, so a handler has to store
  // its flag before calling this.
  for (int id : {IDC_MUD_THICKNESS, IDC_MUD_STRENGTH, IDC_MUD_CLASS})
    EnableDlgItem(id, mud);
  for (int id : {IDC_AGGREGATE_THICKNESS, IDC_ANGLE})
    EnableDlgItem(id, aggregate);
}

void COrvnSubBasePage::OnActivate(int id)
{
  using namespace OrvnSubBase;
  COrvnPageHost* host = GetHost();
  if (!host)
    return;
  TOrvnArea& area = host->GetModel().Area;
  int& flag = id == IDC_MUD_ACTIVE ? area.MudSlabActive : area.AggregateActive;
  // The box is reduced to 0 or 1 before it is compared, so the analysis is cleared only when the
  // layer is really switched on or off.
  if (StoreValue(flag, IsDlgButtonChecked(id) == 1 ? 1 : 0))
    host->ClearAnalysis();
  UpdateControlStates();
}

void COrvnSubBasePage::OnValueEdit(int id)
{
  using namespace OrvnSubBase;
  COrvnPageHost* host = GetHost();
  if (!host)
    return;
  TOrvnArea& area = host->GetModel().Area;
  const double value = ReadUnitEdit(*this, id);
  bool changed = false;
  switch (id) {
  case IDC_MUD_THICKNESS:
  case IDC_AGGREGATE_THICKNESS: {
    // The two thicknesses differ only in their target field; both are scaled back to metres.
    double& thickness = id == IDC_MUD_THICKNESS ? area.MudSlabThickness : area.AggregateThickness;
    changed = StoreValue(thickness, value / GetBaseUnitInverse(uqLength));
    break;
  }
  case IDC_MUD_STRENGTH:
    changed = StoreValue(area.MudSlabStrength, value);
    break;
  // The spread angle is the remaining bound control; it is stored as read, without length scaling.
  default:
    changed = StoreValue(area.SpreadAngle, value);
    break;
  }
  if (changed)
    host->ClearAnalysis();
}

void COrvnSubBasePage::OnClassChange()
{
  using namespace OrvnSubBase;
  const int choice = GetComboSelection(*this, IDC_MUD_CLASS);
  if (choice < 0 || choice >= 6)
    return;
  // The choice goes through the strength edit, even while that is hidden, so that OnValueEdit
  // stores it and clears the analysis as for a typed value. Choosing index 3 writes 20 * 1e6 =
  // 20,000,000 Pa.
  ShowUnitEdit(*this, IDC_MUD_STRENGTH, kClassStrengths[choice] * 1e6);
  OnValueEdit(IDC_MUD_STRENGTH);
}

// -- Section

COrvnSectionPage::COrvnSectionPage() : COrvnPage((RegisterOrvnPageTemplates(), IDD_ORVN_SECTION), -1) {}

bool COrvnSectionPage::OnInitDialog()
{
  using namespace OrvnSection;
  if (!COrvnPage::OnInitDialog())
    return false;
  MakeInputEdits({{IDC_THICKNESS, EOrvnInput::TopThickness}});
  BindChange(IDC_DOME, [this] { OnDomeChange(); });
  BindKillFocus(IDC_THICKNESS, [this] {
    if (COrvnPageHost* host = GetHost()) {
      // The thickness is stored, or put back if refused, before the section is rebuilt, so the
      // rebuild works from the accepted value.
      StoreThickness(*host);
      host->RebuildSection(false);
    }
  });
  SetUnits();
  UpdateFromModel();
  return true;
}

void COrvnSectionPage::Activate(bool active)
{
  if (COrvnPageHost* host = GetHost(); host && active)
    host->ShowGraphWindow(kGraphSection);
}

void COrvnSectionPage::SetUnits()
{
  SetEditUnits(*this, OrvnSection::IDC_THICKNESS, uqLength, GetSmallLengthUnit().symbol.c_str());
}

void COrvnSectionPage::UpdateFromModel()
{
  using namespace OrvnSection;
  COrvnPageHost* host = GetHost();
  if (!host)
    return;
  TOrvnModel& model = host->GetModel();
  if (wxComboBox* domes = GetCombo(*this, IDC_DOME)) {
    domes->Clear();
    for (const auto& dome : GetDomeCatalogue())
      domes->Append(wxString::FromUTF8(dome->Name));
    domes->SetSelection(model.Area.DomeIndex);
  }
  // The model may have no section yet; the thickness field is then left as it is.
  if (model.Section)
    ShowUnitEdit(*this, IDC_THICKNESS, model.Section->TopThickness * GetBaseUnitInverse(uqLength));
  host->RebuildSection(false);
}

void COrvnSectionPage::StoreThickness(COrvnPageHost& host)
{
  using namespace OrvnSection;
  TOrvnModel& model = host.GetModel();
  if (!model.Section)
    return;
  const double t = ReadUnitEdit(*this, IDC_THICKNESS);
  // Kept for the way back: the check below works on the whole model, so the new thickness has to
  // be stored before it can be judged.
  const double old = model.Section->TopThickness;
  if (!StoreValue(model.Section->TopThickness, t / GetBaseUnitInverse(uqLength)))
    return;
  // The meshes under their covers must still lie within the top slab.
  if (const std::string refusal = CheckInputPairs(model, GetAppUnitTables(), EOrvnInput::TopThickness);
      !refusal.empty()) {
    // A refusal restores model and field and returns before ClearAnalysis, so the earlier results
    // remain.
    model.Section->TopThickness = old;
    ShowUnitEdit(*this, IDC_THICKNESS, old * GetBaseUnitInverse(uqLength));
    SayRefused(refusal);
    return;
  }
  host.ClearAnalysis();
}

void COrvnSectionPage::OnDomeChange()
{
  using namespace OrvnSection;
  COrvnPageHost* host = GetHost();
  const int choice = GetComboSelection(*this, IDC_DOME);
  if (!host || choice < 0 || size_t(choice) >= GetDomeCatalogue().size())
    return;
  TOrvnArea& area = host->GetModel().Area;
  if (StoreValue(area.DomeIndex, choice)) {
    // The dome centres depend on the chosen model and must be worked out again before anything
    // uses the new layout.
    area.RecalcDomeCentres();
    host->ClearAnalysis();
  }
  // Choosing a Lunetta dome without the lean-concrete layer warns the user and then switches the
  // layer on.
  if (area.GetDome().IsLunetta && !area.MudSlabActive) {
    ShowMessage("Warning: with Lunetta, it is raccomanded to use Lean Concrete or well-compacted aggregate",
                MB_OK | MB_ICONWARNING);
    area.MudSlabActive = 1;
    // The sub-base page shows the flag just set, so it is refreshed at once; the cast gives null
    // if page 1 is missing or of another type.
    if (COrvnPage* subBase = dynamic_cast<COrvnPage*>(host->GetPage(1)))
      subBase->UpdateFromModel();
  }
  // Takes the thickness now in the field as well, with its cover check, before the section is
  // rebuilt for the dome.
  StoreThickness(*host);
  host->RebuildSection(false);
}

// -- Lunetta pier

COrvnLunettaPage::COrvnLunettaPage() : COrvnPage((RegisterOrvnPageTemplates(), IDD_ORVN_LUNETTA), -1) {}

bool COrvnLunettaPage::OnInitDialog()
{
  using namespace OrvnLunetta;
  if (!COrvnPage::OnInitDialog())
    return false;
  MakeUnitEdits(*this, {IDC_DIAMETER});
  MakeInputEdits({{IDC_HEIGHT, EOrvnInput::PierHeight}, {IDC_BAR, EOrvnInput::PierBar}});
  // The diameter is the dome model's: shown, never edited.
  EnableDlgItem(IDC_DIAMETER, false);
  MakeUpDown(*this, IDC_BAR_SPIN, [this](int step) { StepBarDiameter(step); });
  BindCommand(IDC_REINFORCED, [this] { OnReinforced(); });
  BindKillFocus(IDC_HEIGHT, [this] { OnHeightEdit(); });
  BindKillFocus(IDC_BAR, [this] { OnBarEdit(); });
  SetUnits();
  UpdateFromModel();
  return true;
}

void COrvnLunettaPage::Activate(bool active)
{
  if (!active)
    return;
  if (COrvnPageHost* host = GetHost())
    host->ShowGraphWindow(kGraphSection);
  // Whether a pier is present may have changed since the page was last shown, so the enabling is
  // renewed on each visit.
  UpdateControlStates();
}

void COrvnLunettaPage::SetUnits()
{
  using namespace OrvnLunetta;
  // The diameter has its own choice of unit: inches when lengths show in feet or inches,
  // centimetres otherwise.
  SetEditUnits(*this, IDC_DIAMETER, uqLength, IsImperialLength() ? "in" : "cm");
  SetEditUnits(*this, IDC_HEIGHT, uqLength);
  // The bar in the small length: whole millimetres, or inches to the
  // thousandth, which tells every whole millimetre from the next.
  const TUnitsType small = GetSmallLengthUnit();
  SetEditUnits(*this, IDC_BAR, uqLength, small.symbol.c_str());
  SetEditDecimals(*this, IDC_BAR, small.symbol == "mm" ? 0 : 3, true);
}

void COrvnLunettaPage::ShowBarDiameter(int millimetres)
{
  // The bar is the one length here kept in whole millimetres, so it goes to metres first: 12
  // becomes 0.012 before the usual scaling.
  ShowUnitEdit(*this, OrvnLunetta::IDC_BAR, millimetres / 1000.0 * GetBaseUnitInverse(uqLength));
}

void COrvnLunettaPage::UpdateFromModel()
{
  using namespace OrvnLunetta;
  COrvnPageHost* host = GetHost();
  if (!host)
    return;
  const TOrvnLunettaPart& pier = host->GetModel().Lunetta;
  const double inverse = GetBaseUnitInverse(uqLength);
  ShowUnitEdit(*this, IDC_DIAMETER, pier.Diameter * inverse);
  ShowUnitEdit(*this, IDC_HEIGHT, pier.Height * inverse);
  CheckDlgButton(IDC_REINFORCED, (pier.Flags & TOrvnLunettaPart::kReinforced) ? 1 : 0);
  ShowBarDiameter(pier.BarDiameter);
  // Comes after the check box is set, because the bar controls are enabled from the box and not
  // from the model.
  UpdateControlStates();
}

void COrvnLunettaPage::UpdateControlStates()
{
  using namespace OrvnLunetta;
  COrvnPageHost* host = GetHost();
  // Without a host the pier counts as absent and all its input controls are disabled.
  const bool present = host && host->GetModel().Lunetta.Present;
  EnableDlgItem(IDC_HEIGHT, present);
  EnableDlgItem(IDC_REINFORCED, present);
  const bool bars = present && IsDlgButtonChecked(IDC_REINFORCED) == 1;
  EnableDlgItem(IDC_BAR, bars);
  EnableDlgItem(IDC_BAR_SPIN, bars);
}

void COrvnLunettaPage::OnReinforced()
{
  COrvnPageHost* host = GetHost();
  if (!host)
    return;
  TOrvnLunettaPart& pier = host->GetModel().Lunetta;
  // Only the reinforced bit is set or cleared; the other bits of Flags pass through unchanged.
  const int flags = IsDlgButtonChecked(OrvnLunetta::IDC_REINFORCED) == 1
                        ? pier.Flags | TOrvnLunettaPart::kReinforced
                        : pier.Flags & ~TOrvnLunettaPart::kReinforced;
  if (StoreValue(pier.Flags, flags))
    host->ClearAnalysis();
  host->RebuildSection(false);
  UpdateControlStates();
}

void COrvnLunettaPage::StepBarDiameter(int step)
{
  COrvnPageHost* host = GetHost();
  if (!host)
    return;
  TOrvnLunettaPart& pier = host->GetModel().Lunetta;
  // One step is 2 mm, so 12 goes to 14 or 10. A step that would leave the range is dropped, not
  // clamped: 30 up gives 32 and 4 down gives 2, and both leave the bar as it was.
  const int diameter = pier.BarDiameter + 2 * step;
  if (diameter <= 3 || diameter > 30)
    return;
  pier.BarDiameter = diameter;
  ShowBarDiameter(diameter);
  host->ClearAnalysis();
}

void COrvnLunettaPage::OnHeightEdit()
{
  using namespace OrvnLunetta;
  COrvnPageHost* host = GetHost();
  if (!host)
    return;
  TOrvnLunettaPart& pier = host->GetModel().Lunetta;
  const double height = ReadUnitEdit(*this, IDC_HEIGHT);
  if (StoreValue(pier.Height, height / GetBaseUnitInverse(uqLength)))
    host->ClearAnalysis();
  host->RebuildSection(false);
}

void COrvnLunettaPage::OnBarEdit()
{
  using namespace OrvnLunetta;
  COrvnPageHost* host = GetHost();
  if (!host)
    return;
  TOrvnLunettaPart& pier = host->GetModel().Lunetta;
  // The project keeps whole millimetres: a typed size takes the nearest,
  // which the field then shows.
  const double millimetres = ReadUnitEdit(*this, IDC_BAR) / GetBaseUnitInverse(uqLength) * 1000;
  // A field reading 0.472 in is 11.989 mm and rounds to 12, so the inch display cut to thousandths
  // still gives back the same bar.
  const double diameter = std::round(millimetres);
  ShowBarDiameter(int(diameter));
  // Compared after rounding, so an entry that lands on the stored millimetre does not clear the
  // analysis.
  if (StoreValue(pier.BarDiameter, int(diameter)))
    host->ClearAnalysis();
  host->RebuildSection(false);
}
