#include "slab/ui/LoadDialog.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include <wx/combobox.h>
#include <wx/spinbutt.h>

#include "foundation/GeometryTypes.h"
#include "foundation/Units.h"
#include "foundation/ui/DataExchange.h"
#include "foundation/ui/UnitEdit.h"
#include "platform/core/MessageSink.h"
#include "platform/ui/DialogTemplate.h"
#include "slab/Load.h"
#include "slab/Model.h"
#include "slab/ui/OrvnPageControls.h"

using namespace Platform;

namespace {

LoadPreviewFactory g_previewFactory = nullptr;
bool g_centreOrigin = false;

const int kLengthFields[] = {IDC_LOAD_ORIGIN_X, IDC_LOAD_ORIGIN_Y, IDC_LOAD_PAIR_X,
                             IDC_LOAD_PAIR_Y,   IDC_LOAD_SIDE,     IDC_LOAD_SPACING};

void RegisterLoadDialogTemplate()
{
  static const bool registered = [] {
    RegisterDialogTemplate(
        {IDD_TYPE_LOAD, "Concentrated Load",
         Column({Row({Column({Row({Text(IDC_STATIC, "Type"), Combo(IDC_LOAD_TYPE, DLG_DROPLIST)}),
                              Group(IDC_STATIC, "Origin",
                                    {Grid(2, {Text(IDC_STATIC, "X"), Edit(IDC_LOAD_ORIGIN_X).Size(60),
                                              Text(IDC_STATIC, "Y"), Edit(IDC_LOAD_ORIGIN_Y).Size(60)}),
                                     Check(IDC_LOAD_CENTRE_ORIGIN, "Center the origin")}),
                              Group(IDC_STATIC, "",
                                    {Text(IDC_LOAD_PAIR_LABEL, "Leg distance:").Size(80),
                                     Grid(2, {Text(IDC_LOAD_PAIR_X_LABEL, "Cx").Size(60),
                                              Edit(IDC_LOAD_PAIR_X).Size(60),
                                              Text(IDC_LOAD_PAIR_Y_LABEL, "Cy").Size(60),
                                              Edit(IDC_LOAD_PAIR_Y).Size(60)})}),
                              Grid(2, {Text(IDC_LOAD_VALUE_LABEL, "Leg load").Size(60),
                                       Edit(IDC_LOAD_VALUE).Size(60),
                                       Text(IDC_LOAD_SIDE_LABEL, "Leg side").Size(60),
                                       Edit(IDC_LOAD_SIDE).Size(60),
                                       Text(IDC_LOAD_SPACING_LABEL, "Dy", DLG_HIDDEN).Size(60),
                                       Edit(IDC_LOAD_SPACING, DLG_HIDDEN).Size(60)}),
                              Row({Text(IDC_STATIC, "Row"), Edit(IDC_LOAD_ROWS).Size(24),
                                   Custom(IDC_LOAD_ROWS_SPIN, 10, 14), Text(IDC_STATIC, "Col."),
                                   Edit(IDC_LOAD_COLS).Size(24), Custom(IDC_LOAD_COLS_SPIN, 10, 14)})}),
                      Custom(IDC_LOAD_PREVIEW, 200, 160).Grow().Expand()})
                     .Grow()
                     .Expand(),
                 Row({Stretch(), DefButton(IDOK, "OK"), Button(IDCANCEL, "Cancel")}).Expand()})});
    return true;
  }();
  (void)registered;
}

bool PositiveFinite(double v)
{
  return std::isfinite(v) && v > 0;
}

} // namespace

void SetLoadPreviewFactory(LoadPreviewFactory factory)
{
  g_previewFactory = factory;
}
bool IsLoadOriginCentred()
{
  return g_centreOrigin;
}
void SetLoadOriginCentred(bool centred)
{
  g_centreOrigin = centred;
}

CDlgTypeLoad::CDlgTypeLoad(TOrvnModel& model, int kind, int index, wxWindow* parent)
    : CResizeDialog((RegisterLoadDialogTemplate(), IDD_TYPE_LOAD), parent), m_model(model),
      m_kind(kind == 1 ? 1 : 0), m_originalKind(m_kind),
      m_index(index >= 0 && size_t(index) < model.Loads[size_t(m_kind)].size() ? index : -1),
      m_centred(g_centreOrigin)
{
  if (m_index >= 0) {
    // The model's entry stays as it is until OK.
    const TOrvnLoad& entry = *model.Loads[size_t(m_kind)][size_t(m_index)];
    if (entry.GetLoadType() == 1)
      m_load = std::make_unique<TOrvnConcentrated>(static_cast<const TOrvnConcentrated&>(entry));
    else if (entry.GetLoadType() == 0)
      m_load = std::make_unique<TOrvnRack>(static_cast<const TOrvnRack&>(entry));
  }
  if (!m_load)
    m_load = CreateLoadByType(m_kind);
}

CDlgTypeLoad::~CDlgTypeLoad() = default;

CUnitEdit* CDlgTypeLoad::Edit(int id) const
{
  return dynamic_cast<CUnitEdit*>(GetDlgItem(id));
}

bool CDlgTypeLoad::OnInitDialog()
{
  for (int id : kLengthFields) {
    CUnitEdit* edit = nullptr;
    DDXControlOnce(*this, id, edit);
  }
  CUnitEdit* valueEdit = nullptr;
  DDXControlOnce(*this, IDC_LOAD_VALUE, valueEdit);
  // A field's meaning follows the kind of load being edited.
  for (int id : kLengthFields)
    SetInputCheck(*this, id, [this, id] { return TFieldInput{FieldInput(id), m_model.Standard}; });
  SetInputCheck(*this, IDC_LOAD_VALUE, [this] {
    return TFieldInput{FieldInput(IDC_LOAD_VALUE), m_model.Standard};
  });
  for (int id : {IDC_LOAD_ROWS_SPIN, IDC_LOAD_COLS_SPIN}) {
    wxWindow* spin = ReplaceDlgItem(id, [id](wxWindow* parent, const DlgItem&) -> wxWindow* {
      auto* button = new wxSpinButton(parent, id, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
      button->SetMinSize(button->GetBestSize()); // the toolkit's arrows need their room
      return button;
    });
    if (spin) {
      spin->Bind(wxEVT_SPIN_UP, [this, id](wxSpinEvent&) { StepCount(id, 1); });
      spin->Bind(wxEVT_SPIN_DOWN, [this, id](wxSpinEvent&) { StepCount(id, -1); });
    }
  }
  Fit(); // the replaced controls may need more room than the template's
  if (auto* type = GetDlgItemAs<wxComboBox>(IDC_LOAD_TYPE)) {
    type->Append("Rack");
    type->Append("Fork Lift/Truck");
  }
  for (int id : kLengthFields)
    BindKillFocus(id, [this] { OnLeaveField(); });
  for (int id : {IDC_LOAD_VALUE, IDC_LOAD_ROWS, IDC_LOAD_COLS})
    BindKillFocus(id, [this] { OnLeaveField(); });
  BindChange(IDC_LOAD_TYPE, [this] { OnTypeChange(); });
  BindCommand(IDC_LOAD_CENTRE_ORIGIN, [this] { OnCentreOrigin(); });

  if (g_previewFactory)
    if (wxWindow* frame = GetDlgItem(IDC_LOAD_PREVIEW)) {
      wxRect rect(frame->GetClientSize());
      m_preview = g_previewFactory(frame, rect.Deflate(2));
    }
  if (m_preview) {
    m_preview->SetLoad(m_load.get());
    m_preview->SetArea(&m_model.Area);
    m_preview->SetViewFlags(kLoadPreviewFlags | (m_centred ? kLoadPreviewCentred : 0));
  }

  m_kind = m_load->GetLoadType() == 1 ? 1 : 0;
  if (auto* type = GetDlgItemAs<wxComboBox>(IDC_LOAD_TYPE))
    type->SetSelection(m_kind);
  CheckDlgButton(IDC_LOAD_CENTRE_ORIGIN, m_centred ? 1 : 0);
  Relabel();
  FillFromLoad();
  ShowFields();
  Redraw();

  AddItemWithRatios(IDC_LOAD_PREVIEW, 0, 0, 1, 1);
  AddItemWithRatios(IDOK, 1, 1, 1, 1);
  AddItemWithRatios(IDCANCEL, 1, 1, 1, 1);
  return CResizeDialog::OnInitDialog();
}

void CDlgTypeLoad::Relabel()
{
  const bool wheel = m_kind == 1;
  const int labels[] = {IDC_LOAD_VALUE_LABEL, IDC_LOAD_PAIR_LABEL, IDC_LOAD_SIDE_LABEL, IDC_LOAD_PAIR_X_LABEL,
                        IDC_LOAD_PAIR_Y_LABEL};
  const char* const wheelTexts[] = {"Single Wheel load", "Tyre dimensions:", "Dx", "Tx", "Ty"};
  const char* const rackTexts[] = {"Leg load", "Leg distance:", "Leg side", "Cx", "Cy"};
  for (size_t i = 0; i < 5; ++i)
    SetDlgItemText(labels[i], wheel ? wheelTexts[i] : rackTexts[i]);
  ShowDlgItem(IDC_LOAD_SPACING_LABEL, wheel);
  ShowDlgItem(IDC_LOAD_SPACING, wheel);
  for (int id : kLengthFields)
    if (CUnitEdit* edit = Edit(id)) {
      SetNumStringUnits(*edit, uqLength);
      edit->UpdateText();
    }
  if (CUnitEdit* edit = Edit(IDC_LOAD_VALUE)) {
    SetNumStringUnits(*edit, uqForce);
    edit->UpdateText();
  }
}

void CDlgTypeLoad::GetReference(double& x, double& y) const
{
  x = m_centred ? 0 : -m_model.Area.SizeX / 2;
  y = m_centred ? 0 : -m_model.Area.SizeY / 2;
}

void CDlgTypeLoad::FillFromLoad()
{
  double originX = 0, originY = 0;
  if (const auto* rack = dynamic_cast<const TOrvnRack*>(m_load.get())) {
    m_pairX = rack->LegSpacingX;
    m_pairY = rack->LegSpacingY;
    m_value = rack->LegLoad;
    m_side = rack->LegSide;
    m_rows = rack->BayRows;
    m_cols = rack->BayCols;
    originX = rack->OriginX;
    originY = rack->OriginY;
  } else if (const auto* wheel = dynamic_cast<const TOrvnConcentrated*>(m_load.get())) {
    m_pairX = wheel->TyreX;
    m_pairY = wheel->TyreY;
    m_value = wheel->WheelLoad;
    m_rows = wheel->WheelRows;
    m_cols = wheel->WheelCols;
    m_spacing = wheel->WheelSpacingX;
    m_side = wheel->WheelSpacingY;
    originX = wheel->OriginX;
    originY = wheel->OriginY;
  }
  double refX, refY;
  GetReference(refX, refY);
  m_x = originX - refX;
  m_y = originY - refY;
}

void CDlgTypeLoad::ShowFields()
{
  const std::pair<int, double> values[] = {{IDC_LOAD_ORIGIN_X, m_x},   {IDC_LOAD_ORIGIN_Y, m_y},
                                           {IDC_LOAD_PAIR_X, m_pairX}, {IDC_LOAD_PAIR_Y, m_pairY},
                                           {IDC_LOAD_SIDE, m_side},    {IDC_LOAD_SPACING, m_spacing},
                                           {IDC_LOAD_VALUE, m_value}};
  for (const auto& [id, v] : values)
    if (CUnitEdit* edit = Edit(id))
      edit->SetValue(v);
  SetDlgItemText(IDC_LOAD_ROWS, std::to_string(m_rows));
  SetDlgItemText(IDC_LOAD_COLS, std::to_string(m_cols));
}

EOrvnInput CDlgTypeLoad::FieldInput(int id) const
{
  const bool wheel = m_kind == 1;
  switch (id) {
  case IDC_LOAD_ORIGIN_X:
    return EOrvnInput::LoadX;
  case IDC_LOAD_ORIGIN_Y:
    return EOrvnInput::LoadY;
  case IDC_LOAD_PAIR_X:
    return wheel ? EOrvnInput::TyreX : EOrvnInput::LegSpacingX;
  case IDC_LOAD_PAIR_Y:
    return wheel ? EOrvnInput::TyreY : EOrvnInput::LegSpacingY;
  case IDC_LOAD_VALUE:
    return wheel ? EOrvnInput::WheelLoad : EOrvnInput::LegLoad;
  case IDC_LOAD_SIDE: // "Dx" of a wheel load: the spacing along y
    return wheel ? EOrvnInput::WheelSpacingY : EOrvnInput::LegSide;
  case IDC_LOAD_SPACING:
    return EOrvnInput::WheelSpacingX;
  case IDC_LOAD_ROWS:
    return EOrvnInput::LoadRows;
  default:
    return EOrvnInput::LoadCols;
  }
}

bool CDlgTypeLoad::ReadControls()
{
  bool taken = true;
  const std::pair<int, double*> fields[] = {{IDC_LOAD_ORIGIN_X, &m_x},   {IDC_LOAD_ORIGIN_Y, &m_y},
                                            {IDC_LOAD_PAIR_X, &m_pairX}, {IDC_LOAD_PAIR_Y, &m_pairY},
                                            {IDC_LOAD_SIDE, &m_side},    {IDC_LOAD_SPACING, &m_spacing},
                                            {IDC_LOAD_VALUE, &m_value}};
  for (const auto& [id, v] : fields)
    if (CUnitEdit* edit = Edit(id)) {
      // A text the field refuses (it says why) leaves the last value.
      taken = edit->ApplyText() && taken;
      *v = edit->GetValue();
    }
  for (const auto& [id, count] : {std::pair<int, int*>{IDC_LOAD_ROWS, &m_rows}, {IDC_LOAD_COLS, &m_cols}}) {
    double read = 0;
    if (ReadPlainInput(*this, id, TFieldInput{FieldInput(id), m_model.Standard}, read))
      *count = int(read);
    else
      taken = false;
  }
  return taken;
}

void CDlgTypeLoad::ReadCentreOrigin()
{
  m_centred = IsDlgButtonChecked(IDC_LOAD_CENTRE_ORIGIN) == 1;
}

void CDlgTypeLoad::ApplyToLoad()
{
  double refX, refY;
  GetReference(refX, refY);
  if (auto* rack = dynamic_cast<TOrvnRack*>(m_load.get())) {
    rack->LegSpacingX = m_pairX;
    rack->LegSpacingY = m_pairY;
    rack->LegLoad = m_value;
    rack->LegSide = m_side;
    rack->BayRows = m_rows;
    rack->BayCols = m_cols;
    rack->OriginX = m_x + refX;
    rack->OriginY = m_y + refY;
  } else if (auto* wheel = dynamic_cast<TOrvnConcentrated*>(m_load.get())) {
    wheel->TyreX = m_pairX;
    wheel->TyreY = m_pairY;
    wheel->WheelLoad = m_value;
    wheel->WheelRows = m_rows;
    wheel->WheelCols = m_cols;
    wheel->WheelSpacingX = m_spacing;
    wheel->WheelSpacingY = m_side;
    wheel->OriginX = m_x + refX;
    wheel->OriginY = m_y + refY;
  }
}

void CDlgTypeLoad::Redraw()
{
  if (m_preview)
    m_preview->Redraw();
}

void CDlgTypeLoad::OnLeaveField()
{
  ReadControls();
  Relabel();
  ApplyToLoad();
  FillFromLoad();
  ShowFields();
  Redraw();
}

void CDlgTypeLoad::StepCount(int upDownId, int step)
{
  ReadControls();
  int& count = upDownId == IDC_LOAD_ROWS_SPIN ? m_rows : m_cols;
  if (count + step < 1 || count + step > TOrvnLoad::kMaxCount)
    return;
  count += step;
  ApplyToLoad();
  ShowFields();
  Redraw();
}

void CDlgTypeLoad::OnTypeChange()
{
  const auto* type = GetDlgItemAs<wxComboBox>(IDC_LOAD_TYPE);
  const int kind = type ? type->GetSelection() : m_kind;
  if ((kind != 0 && kind != 1) || kind == m_kind)
    return;
  ReadCentreOrigin();
  // Only the copy is replaced: the model's entry stays in its list until OK.
  m_load = CreateLoadByType(kind);
  m_kind = kind;
  if (m_preview)
    m_preview->SetLoad(m_load.get());
  Relabel();
  FillFromLoad();
  ShowFields();
  ApplyToLoad();
  Redraw();
}

void CDlgTypeLoad::OnCentreOrigin()
{
  ReadControls();
  ApplyToLoad(); // the fields so far, against the old reference
  ReadCentreOrigin();
  if (m_preview)
    m_preview->SetViewFlags(kLoadPreviewFlags | (m_centred ? kLoadPreviewCentred : 0));
  FillFromLoad();
  ShowFields();
  Redraw();
}

std::string CDlgTypeLoad::RefuseShownValue() const
{
  CUnitEdit* edit = Edit(IDC_LOAD_VALUE);
  if (!edit)
    return {};
  const CNumString& number = edit->GetNumString();
  return ReadTypedInput(FieldInput(IDC_LOAD_VALUE), m_model.Standard, GetDlgItemText(IDC_LOAD_VALUE),
                        number.GetInternalUnit(), number.GetDisplayUnit())
      .refusal;
}

const char* CDlgTypeLoad::CheckValues() const
{
  // The project file refuses such loads: they must not get into the model.
  const bool wheel = m_kind == 1;
  if (!PositiveFinite(m_pairX) || !PositiveFinite(m_pairY) || !PositiveFinite(m_side) ||
      (wheel && !PositiveFinite(m_spacing)))
    return "Sizes and spacings must be greater than zero";
  if (m_rows < 1 || m_cols < 1 || m_rows > TOrvnLoad::kMaxCount || m_cols > TOrvnLoad::kMaxCount ||
      m_rows * m_cols > TOrvnLoad::kMaxTotal)
    return "Rows and columns must be from 1 to 1000, at most 10000 in all";
  if (!std::isfinite(m_value) || !std::isfinite(m_x) || !std::isfinite(m_y))
    return "Load Value is null";
  return nullptr;
}

void CDlgTypeLoad::OnOK()
{
  ReadCentreOrigin();
  g_centreOrigin = m_centred;
  // A field still holding a text it refuses keeps the dialog open: the
  // field said why and shows its last value again.
  const bool taken = ReadControls();
  ApplyToLoad();
  Redraw();
  if (!taken) {
    ShowFields();
    return;
  }
  if (m_value == 0) {
    // A load never typed: said as the field says a typed zero.
    const std::string refusal = RefuseShownValue();
    SayRefused(refusal.empty() ? "Load Value is null" : refusal);
    if (wxWindow* field = GetDlgItem(IDC_LOAD_VALUE))
      field->SetFocus();
    return;
  }
  if (const char* refusal = CheckValues()) {
    ShowMessage(refusal, MB_OK | MB_ICONERROR);
    return;
  }
  if (const std::string refusal = CheckLoadPairs(*m_load, m_model, GetAppUnitTables()); !refusal.empty()) {
    ShowMessage(refusal, MB_OK | MB_ICONERROR);
    return;
  }
  // Farther loads could be neither meshed nor drawn, and no project file
  // holding them would open again.
  T2DRect bounds;
  m_load->GetBoundingRect(bounds);
  if (!m_model.Area.GetLoadExtent().Contains(bounds)) {
    ShowMessage("Load reaches farther than any slab of this dome model", MB_OK | MB_ICONERROR);
    return;
  }
  switch (m_load->ClassifyInArea(m_model.Area.GetRect())) {
  case 2:
    ShowMessage("Load is outside of region area", MB_OK | MB_ICONERROR);
    return;
  case 1:
    ShowMessage("Load is partially outside of region area", MB_OK | MB_ICONINFORMATION);
    break;
  default:
    break;
  }

  auto& list = m_model.Loads[size_t(m_kind)];
  if (m_index >= 0 && m_kind == m_originalKind) {
    m_load->ListIndex = m_index;
    list[size_t(m_index)] = std::move(m_load);
    m_resultIndex = m_index;
  } else {
    if (m_index >= 0) {
      // The kind changed: the load leaves its old list, whose later
      // entries move up one place.
      auto& old = m_model.Loads[size_t(m_originalKind)];
      old.erase(old.begin() + m_index);
      for (size_t i = size_t(m_index); i < old.size(); ++i)
        old[i]->ListIndex = int(i);
    }
    m_load->ListIndex = int(list.size());
    m_resultIndex = m_load->ListIndex;
    list.push_back(std::move(m_load));
  }
  if (m_preview)
    m_preview->SetLoad(nullptr);
  CResizeDialog::OnOK();
}

void CDlgTypeLoad::OnCancel()
{
  ReadCentreOrigin();
  g_centreOrigin = m_centred;
  CResizeDialog::OnCancel();
}
