/*
 * Edits a TAmbient through a property sheet whose pages hold the pending values in their controls
 * until OnOK. The sheet gives each page the ambience before any control exists; the page keeps the
 * pointer, and its OnInitDialog binds the controls and runs the same load method again to fill
 * them. The light page shows one slot at a time: StoreLight moves the controls into the slot
 * m_current names and ShowLight moves that slot back out. Whatever changes m_current must
 * therefore store first, or the edits of the slot being left are lost.
 */
#include "graphics/ui/AmbientSheet.h"

#include <wx/combobox.h>

#include "foundation/ui/DataExchange.h"
#include "foundation/ui/StaticControls.h"
#include "foundation/ui/UnitEdit.h"
#include "graphics/Ambient.h"
#include "graphics/ui/ComboLinePicker.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Messages.h"

using namespace Platform;

namespace {

constexpr int kColourControls[] = {IDC_LIGHT_AMBIENT, IDC_LIGHT_DIFFUSE, IDC_LIGHT_SPECULAR};
// The order is a contract with the values array in ShowLight, which is written to these edits
// index by index: origin x, y, z, then target x, y, z.
constexpr int kPositionEdits[] = {IDC_ORIGIN_X, IDC_ORIGIN_Y, IDC_ORIGIN_Z,
                                  IDC_TARGET_X, IDC_TARGET_Y, IDC_TARGET_Z};
// Matches the spot array in ShowLight entry by entry. The attenuation edits belong to this list,
// so they are enabled only for spot lights, like the cone's fields.
constexpr int kSpotEdits[] = {IDC_ATTENUATION_CONSTANT, IDC_ATTENUATION_LINEAR, IDC_ATTENUATION_QUADRATIC,
                              IDC_SPOT_CUTOFF, IDC_SPOT_EXPONENT};

// The string resources the preview writes.
const char* const kDefaultText = "Default";      // 34049
const char* const kSelectedText = "Selezionato"; // 34050

// Turns 0 to 255 channels into the 0 to 1 floats of a light: 128 becomes 128 / 255 = 0.50196.
// Alpha is not part of a COLORREF, so it is set to 1.
void SetComponents(float* rgba, COLORREF colour)
{
  rgba[0] = float(GetRValue(colour)) / 255.0f;
  rgba[1] = float(GetGValue(colour)) / 255.0f;
  rgba[2] = float(GetBValue(colour)) / 255.0f;
  rgba[3] = 1.0f;
}

} // namespace

std::uint32_t LightColourRef(const float* rgba)
{
  // Scaling by 255 alone could land just under a whole number and truncate one step too low. The
  // extra 0.01 gives SetComponents an exact way back: 0.50196 * 255.01 = 128.005, cut to 128.
  // Components are expected in 0 to 1, as nothing here clamps them.
  return RGB(int(rgba[0] * 255.01f), int(rgba[1] * 255.01f), int(rgba[2] * 255.01f));
}

std::uint32_t ComplementColour(std::uint32_t colour)
{
  // The XOR leaves the top byte as it came, so the mask clears it. Red 0x0000FF gives cyan
  // 0xFFFF00. Each colour bit is flipped, so the result can never equal the colour passed in,
  // which OnColorPicked relies on.
  return (colour ^ 0xFFFFFFu) & 0xFFFFFFu;
}

void RegisterAmbientTemplates()
{
  // The Custom entries only give an id and a size; CAmbientPage::OnInitDialog binds its pointers
  // by these same ids.
  RegisterDialogTemplate(
      {IDD_AMBIENT_PAGE, "Ambiente",
       Row({Custom(IDC_AMBIENT_PREVIEW, 100, 110),
            Column({Text(IDC_STATIC, "S&tile di selezione"), Combo(IDC_SELECTION_STYLE, DLG_DROPLIST),
                    Grid(2, {Text(IDC_STATIC, "Colore di &sfondo"), Custom(IDC_BACKGROUND_COLOR, 30, 12),
                             Text(IDC_STATIC, "Colore di &default"), Custom(IDC_FOREGROUND_COLOR, 30, 12),
                             Text(IDC_STATIC, "&Colore di selezione"),
                             Custom(IDC_SELECTION_COLOR, 30, 12)})})})});
  // The three type radios have ids 7018, 7020 and 7022. ShowLight computes the one to check from
  // that spacing, so neither the ids nor their order can change alone.
  RegisterDialogTemplate(
      {IDD_LIGHT_PAGE, "Luci",
       Column({Row({Text(IDC_STATIC, "&Luce"), Combo(IDC_LIGHT_INDEX, DLG_DROPLIST)}),
               Group(IDC_STATIC, "Tipo",
                     {Row({Radio(IDC_LIGHT_OFF, "S&penta", DLG_GROUP),
                           Radio(IDC_LIGHT_DIRECTIONAL, "Di&rezionale"), Radio(IDC_LIGHT_SPOT, "Spo&t")})}),
               Group(IDC_STATIC, "Componenti",
                     {Grid(2, {Text(IDC_STATIC, "A&mbiente"), Custom(IDC_LIGHT_AMBIENT, 30, 12),
                               Text(IDC_STATIC, "&Diffusa"), Custom(IDC_LIGHT_DIFFUSE, 30, 12),
                               Text(IDC_STATIC, "&Speculare"), Custom(IDC_LIGHT_SPECULAR, 30, 12)})}),
               Group(IDC_STATIC, "Posizione",
                     {Grid(4, {Text(IDC_STATIC, ""), Text(IDC_STATIC, "X"), Text(IDC_STATIC, "Y"),
                               Text(IDC_STATIC, "Z"), Text(IDC_STATIC, "&Origine"), Edit(IDC_ORIGIN_X),
                               Edit(IDC_ORIGIN_Y), Edit(IDC_ORIGIN_Z), Text(IDC_STATIC, "Tar&get"),
                               Edit(IDC_TARGET_X), Edit(IDC_TARGET_Y), Edit(IDC_TARGET_Z)})}),
               Row({Group(IDC_STATIC, "Attenuazione",
                          {Grid(2, {Text(IDC_STATIC, "&Costante"), Edit(IDC_ATTENUATION_CONSTANT),
                                    Text(IDC_STATIC, "Li&neare"), Edit(IDC_ATTENUATION_LINEAR),
                                    Text(IDC_STATIC, "&Quadratica"), Edit(IDC_ATTENUATION_QUADRATIC)})}),
                    Group(IDC_STATIC, "Cono",
                          {Grid(2, {Text(IDC_STATIC, "&Angolo"), Edit(IDC_SPOT_CUTOFF),
                                    Text(IDC_STATIC, "&Esponente"), Edit(IDC_SPOT_EXPONENT)})})}),
               Button(IDC_LIGHT_DEFAULT, "De&fault")})});
}

// -- Colours

CAmbientPage::CAmbientPage() : CPropertyPage(IDD_AMBIENT_PAGE) {}

// Null when the control is of another class, because of the dynamic_cast.
CColorStatic* CAmbientPage::GetSwatch(int id) const
{
  return dynamic_cast<CColorStatic*>(GetDlgItem(id));
}

void CAmbientPage::LoadAmbient(TAmbient* ambient)
{
  m_ambient = ambient;
  // A null m_style means OnInitDialog has not bound the controls yet. The pointer is already
  // stored above, so that later call can finish the job.
  if (!m_style || !ambient)
    return;
  m_style->SetSelection(ambient->GetSelectionLineType());
  m_background->SetColor(ambient->GetBackgroundColor());
  m_foreground->SetColor(ambient->GetForegroundColor());
  m_selection->SetColor(ambient->GetSelectionColor());
  // The preview reads its colours from the swatches and not from the ambience, so it is refreshed
  // after all of them are set.
  m_preview->Refresh();
}

bool CAmbientPage::OnInitDialog()
{
  DDXControlOnce(*this, IDC_AMBIENT_PREVIEW, m_preview);
  DDXControlOnce(*this, IDC_SELECTION_STYLE, m_style);
  DDXControlOnce(*this, IDC_BACKGROUND_COLOR, m_background);
  DDXControlOnce(*this, IDC_FOREGROUND_COLOR, m_foreground);
  DDXControlOnce(*this, IDC_SELECTION_COLOR, m_selection);
  // Gives the preview a valid pen style even without an ambience, when LoadAmbient returns early
  // and the combo would have no selection.
  m_style->SetSelection(0);
  // The callback draws from the controls, so choices show at once, before OK writes them to the
  // ambience.
  m_preview->SetDrawCallback([this](CDC& dc, const CRect& client, int) { DrawPreview(dc, client); });
  BindChange(IDC_SELECTION_STYLE, [this] { m_preview->Refresh(); });
  BindMessage(*this, UM_COLORPICKED, [this](WPARAM id, LPARAM) {
    OnColorPicked(int(id));
    return LRESULT(0);
  });
  // Second call with the pointer kept earlier; the controls exist now, so this time they are
  // filled.
  LoadAmbient(m_ambient);
  return true;
}

// The swatch just picked keeps its colour and the other one gives way. With a black foreground,
// picking a black background turns the foreground to 0xFFFFFF. The selection colour is not
// compared with either.
void CAmbientPage::OnColorPicked(int id)
{
  // Drawings must stay visible: the foreground never equals the background.
  if (id == IDC_FOREGROUND_COLOR && m_foreground->GetColor() == m_background->GetColor())
    m_background->SetColor(ComplementColour(m_background->GetColor()));
  else if (id == IDC_BACKGROUND_COLOR && m_background->GetColor() == m_foreground->GetColor())
    m_foreground->SetColor(ComplementColour(m_background->GetColor()));
  m_preview->Refresh();
}

void CAmbientPage::DrawPreview(CDC& dc, const CRect& client)
{
  CBrush background(m_background->GetColor());
  dc.SelectStockObject(NULL_PEN);
  dc.SelectObject(&background);
  // With a null pen the rectangle ends one pixel short on the right and at the bottom, so both
  // edges are moved out by one to fill the whole client area.
  dc.Rectangle(client.left, client.top, client.right + 1, client.bottom + 1);
  dc.SelectStockObject(DEFAULT_GUI_FONT);
  // Replaces the local background brush, and keeps the two sample boxes from being filled over the
  // background.
  dc.SelectStockObject(HOLLOW_BRUSH);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextAlign(TA_CENTER | TA_TOP);
  const int w = client.right - client.left, h = client.bottom - client.top;
  // The middle half of the width and middle third of the height. A 120 x 90 client gives
  // (30,30)-(90,60); shifted up and down by w / 4 = 30, the boxes become (30,0)-(90,30) and
  // (30,60)-(90,90).
  const CRect shrunk{client.left + w / 4, client.top + h / 3, client.right - w / 4, client.bottom - h / 3};
  const auto draw = [&](const CRect& r, CPen& pen, COLORREF colour, const char* text) {
    dc.SelectObject(&pen);
    dc.Rectangle(r.left, r.top, r.right, r.bottom);
    dc.SetTextColor(colour);
    const CSize extent = dc.GetTextExtent(text);
    // The alignment centres text horizontally on x but hangs it from y, so half the text height is
    // subtracted to centre it vertically.
    dc.TextOut((r.left + r.right) / 2, (r.top + r.bottom) / 2 - extent.cy / 2, text);
    // Takes the caller's pen out of the device, since the pens are locals that are destroyed
    // before the device is.
    dc.SelectStockObject(BLACK_PEN);
  };
  CPen plain(PS_SOLID, 1, m_foreground->GetColor());
  draw({shrunk.left, shrunk.top - w / 4, shrunk.right, shrunk.bottom - w / 4}, plain,
       m_foreground->GetColor(), kDefaultText);
  // The combo's index is used directly as the pen style. The width stays at 0 because the dashed
  // and dotted styles need a thin pen.
  CPen selected(m_style->GetSelection(), 0, m_selection->GetColor());
  draw({shrunk.left, shrunk.top + w / 4, shrunk.right, shrunk.bottom + w / 4}, selected,
       m_selection->GetColor(), kSelectedText);
  dc.SelectStockObject(WHITE_BRUSH);
}

void CAmbientPage::OnOK()
{
  // Without controls there is nothing the user could have changed, so a page that was never
  // initialised leaves the ambience as it is.
  if (!m_ambient || !m_style)
    return;
  m_ambient->SetForegroundColor(m_foreground->GetColor());
  m_ambient->SetBackgroundColor(m_background->GetColor());
  m_ambient->SetSelectionColor(m_selection->GetColor());
  m_ambient->SetSelectionLineType(m_style->GetSelection());
}

// -- Lights

CLightPage::CLightPage() : CPropertyPage(IDD_LIGHT_PAGE) {}

// Defined here because the header only forward declares TLight, and destroying the unique_ptr
// array needs the complete type.
CLightPage::~CLightPage() = default;

// Also serves as the test for bound controls: LoadLights and StoreLight give up when the first
// origin edit is not found as a CUnitEdit.
CUnitEdit* CLightPage::Edit(int id) const
{
  return dynamic_cast<CUnitEdit*>(GetDlgItem(id));
}

// Null means either an index outside 0 to 7 or an empty slot. The page keeps ownership, and the
// pointer dies when the copies are cleared.
TLight* CLightPage::GetPageLight(int index) const
{
  return index >= 0 && index < 8 ? m_lights[size_t(index)].get() : nullptr;
}

void CLightPage::ClearCopies()
{
  for (auto& light : m_lights)
    light.reset();
}

void CLightPage::LoadLights(TAmbient* ambient)
{
  m_ambient = ambient;
  if (!IsInitialised() || !Edit(IDC_ORIGIN_X) || !ambient)
    return;
  ClearCopies();
  for (int i = 0; i < 8; ++i)
    if (const TLight* light = ambient->GetLight(i)) {
      // Slots that are empty in the ambience stay null here, and ShowLight treats a null slot like
      // a light that is off.
      m_lights[size_t(i)] = std::make_unique<TLight>(TLight::typeOff);
      m_lights[size_t(i)]->CopySettings(*light);
    }
  ShowLight();
}

bool CLightPage::OnInitDialog()
{
  for (int id : kColourControls) {
    // The pointer is needed only for the binding call. Later code finds these controls again by
    // id, so the page keeps no members for them.
    CColorStatic* swatch = nullptr;
    DDXControlOnce(*this, id, swatch);
  }
  for (int id : kPositionEdits) {
    CUnitEdit* edit = nullptr;
    DDXControlOnce(*this, id, edit);
  }
  for (int id : kSpotEdits) {
    CUnitEdit* edit = nullptr;
    DDXControlOnce(*this, id, edit);
  }
  if (auto* index = GetDlgItemAs<wxComboBox>(IDC_LIGHT_INDEX)) {
    // Entry i stands for slot i, so the combo's selection can be passed to SelectLight as it is.
    // Selecting 0 matches the initial m_current.
    for (int i = 0; i < 8; ++i)
      index->Append(wxString::Format("%d", i));
    index->SetSelection(0);
  }
  BindChange(IDC_LIGHT_INDEX, [this] {
    if (auto* index = GetDlgItemAs<wxComboBox>(IDC_LIGHT_INDEX))
      SelectLight(index->GetSelection());
  });
  BindCommand(IDC_LIGHT_OFF, [this] { SetLightType(TLight::typeOff); });
  BindCommand(IDC_LIGHT_DIRECTIONAL, [this] { SetLightType(TLight::typeDirectional); });
  BindCommand(IDC_LIGHT_SPOT, [this] { SetLightType(TLight::typeSpot); });
  BindCommand(IDC_LIGHT_DEFAULT, [this] { SetDefaults(); });
  // Must come last: it ends in ShowLight, which writes to the controls bound above and uses their
  // pointers without testing them.
  LoadLights(m_ambient);
  return true;
}

void CLightPage::ShowLight()
{
  const TLight* light = m_lights[size_t(m_current)].get();
  const int type = light ? light->GetType() : TLight::typeOff;
  // Relies on the light types being numbered 0, 1, 2 in the order of the radios: type 2 gives 7018
  // + 4 = 7022, which is IDC_LIGHT_SPOT.
  CheckRadioButton(IDC_LIGHT_OFF, IDC_LIGHT_SPOT, IDC_LIGHT_OFF + 2 * type);
  const bool on = light && type != TLight::typeOff;
  if (on) {
    dynamic_cast<CColorStatic*>(GetDlgItem(IDC_LIGHT_SPECULAR))->SetColor(LightColourRef(light->m_specular));
    dynamic_cast<CColorStatic*>(GetDlgItem(IDC_LIGHT_DIFFUSE))->SetColor(LightColourRef(light->m_diffuse));
    dynamic_cast<CColorStatic*>(GetDlgItem(IDC_LIGHT_AMBIENT))->SetColor(LightColourRef(light->m_ambient));
  }
  T3DPoint position, target;
  if (on) {
    light->GetPosition(position);
    light->GetTarget(target);
  }
  const double values[] = {position.x, position.y, position.z, target.x, target.y, target.z};
  for (size_t i = 0; i < 6; ++i)
    Edit(kPositionEdits[i])->SetValue(values[i]);
  const double spot[] = {on ? light->m_constantAttenuation : 0.0, on ? light->m_linearAttenuation : 0.0,
                         on ? light->m_quadraticAttenuation : 0.0, on ? light->m_spotCutoff : 0.0,
                         on ? light->m_spotExponent : 0.0};
  for (size_t i = 0; i < 5; ++i)
    Edit(kSpotEdits[i])->SetValue(spot[i]);
  for (int id : kColourControls)
    EnableDlgItem(id, on);
  for (int id : kPositionEdits)
    EnableDlgItem(id, on);
  for (int id : kSpotEdits)
    EnableDlgItem(id, on && type == TLight::typeSpot);
}

void CLightPage::StoreLight()
{
  // An empty slot has no object to receive the values, so the controls are left unread;
  // SetLightType is what fills such a slot.
  TLight* light = m_lights[size_t(m_current)].get();
  if (!light || !Edit(IDC_ORIGIN_X))
    return;
  int type = TLight::typeOff;
  if (IsDlgButtonChecked(IDC_LIGHT_DIRECTIONAL))
    type = TLight::typeDirectional;
  else if (IsDlgButtonChecked(IDC_LIGHT_SPOT))
    type = TLight::typeSpot;
  light->SetType(type);
  // Colours pass through the swatches' 8 bits per channel. A component of 0.3 is shown as 76 and
  // stored as 76 / 255 = 0.298.
  SetComponents(light->m_specular, dynamic_cast<CColorStatic*>(GetDlgItem(IDC_LIGHT_SPECULAR))->GetColor());
  SetComponents(light->m_diffuse, dynamic_cast<CColorStatic*>(GetDlgItem(IDC_LIGHT_DIFFUSE))->GetColor());
  SetComponents(light->m_ambient, dynamic_cast<CColorStatic*>(GetDlgItem(IDC_LIGHT_AMBIENT))->GetColor());
  light->m_constantAttenuation = float(Edit(IDC_ATTENUATION_CONSTANT)->GetValue());
  light->m_linearAttenuation = float(Edit(IDC_ATTENUATION_LINEAR)->GetValue());
  light->m_quadraticAttenuation = float(Edit(IDC_ATTENUATION_QUADRATIC)->GetValue());
  light->SetPosition(T3DPoint(Edit(IDC_ORIGIN_X)->GetValue(), Edit(IDC_ORIGIN_Y)->GetValue(),
                              Edit(IDC_ORIGIN_Z)->GetValue()));
  light->SetTarget(T3DPoint(Edit(IDC_TARGET_X)->GetValue(), Edit(IDC_TARGET_Y)->GetValue(),
                            Edit(IDC_TARGET_Z)->GetValue()));
  light->m_spotCutoff = float(Edit(IDC_SPOT_CUTOFF)->GetValue());
  light->m_spotExponent = float(Edit(IDC_SPOT_EXPONENT)->GetValue());
}

void CLightPage::SelectLight(int index)
{
  // This also turns away the -1 a combo reports when nothing is selected.
  if (index < 0 || index >= 8)
    return;
  // Has to run before m_current changes, because StoreLight writes to the slot m_current names.
  StoreLight();
  m_current = index;
  if (auto* combo = GetDlgItemAs<wxComboBox>(IDC_LIGHT_INDEX); combo && combo->GetSelection() != index)
    combo->SetSelection(index);
  ShowLight();
}

void CLightPage::SetLightType(int type)
{
  // What was typed for the light stays with it.
  StoreLight();
  // A reference to the slot itself, so that a light made below lands in the array.
  auto& light = m_lights[size_t(m_current)];
  if (!light)
    light = std::make_unique<TLight>(type);
  else
    light->SetType(type);
  // Enables the fields that suit the new type, and moves the radio when the call did not come from
  // a click.
  ShowLight();
}

void CLightPage::SetDefaults()
{
  // StoreLight is deliberately not called, as the current edits are being discarded. The slots
  // left empty make OnOK remove the matching lights from the ambience.
  ClearCopies();
  m_lights[0] = std::make_unique<TLight>(TLight::typeDirectional);
  m_current = 0;
  if (auto* combo = GetDlgItemAs<wxComboBox>(IDC_LIGHT_INDEX))
    combo->SetSelection(0);
  ShowLight();
}

void CLightPage::OnOK()
{
  if (!m_ambient)
    return;
  // The latest edits of the shown light exist only in the controls until this call.
  StoreLight();
  for (int i = 0; i < 8; ++i) {
    const TLight* copy = m_lights[size_t(i)].get();
    if (TLight* light = m_ambient->GetLight(i)) {
      // A slot the page emptied (its defaults) loses its light.
      if (copy)
        light->CopySettings(*copy);
      else
        m_ambient->SetLight(i, nullptr);
    } else if (copy && copy->GetType() != TLight::typeOff) {
      // Reached only when the ambience has no light in this slot. The new object passes into its
      // ownership, while a copy that is off adds nothing.
      auto added = std::make_unique<TLight>(TLight::typeOff);
      added->CopySettings(*copy);
      m_ambient->SetLight(i, std::move(added));
    }
  }
  ClearCopies();
}

void CLightPage::OnCancel()
{
  ClearCopies();
}

// -- Sheet

CAmbientSheet::CAmbientSheet(const std::string& title, int withLights, TAmbient* ambient, wxWindow* parent,
                             int startPage)
    : CPropertySheet(title, parent, startPage)
{
  // Comes before the pages are made, since their constructors name these templates by id.
  RegisterAmbientTemplates();
  RemoveApplyButton();
  auto colours = std::make_unique<CAmbientPage>();
  colours->LoadAmbient(ambient);
  // The sheet takes ownership of the page; the member is only a typed view of it. Without lights,
  // m_lightPage keeps its null.
  m_ambientPage = static_cast<CAmbientPage*>(AddPage(std::move(colours)));
  if (withLights) {
    auto lights = std::make_unique<CLightPage>();
    lights->LoadLights(ambient);
    m_lightPage = static_cast<CLightPage*>(AddPage(std::move(lights)));
  }
}
