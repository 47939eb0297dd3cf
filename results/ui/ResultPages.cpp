/*
 * Offers beam and plate components as radio buttons and returns the chosen one from the component
 * registries. The beam pages and the displacement page add the position of the checked button to a
 * first component id; the other plate pages use it as an index into the sibling list of their
 * group. OnInitDialog fills the controls from the current value, GetSelectedValue reads the choice
 * back, and OnOK, where a page defines it, stores the options. Component colours, the diagram line
 * style and the plates' reference mode live outside the pages, so what one page stores is what
 * another finds when it opens.
 */
#include "results/ui/ResultPages.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include <wx/radiobut.h>

#include "femodel/FemAttribute.h"
#include "femodel/FemViewSetting.h"
#include "foundation/ui/StaticControls.h"
#include "foundation/ui/UpDownControl.h"
#include "platform/core/MessageSink.h"
#include "platform/ui/DialogTemplate.h"
#include "results/DesignComponents.h"
#include "results/ResultComponents.h"
#include "results/ResultTables.h"
#include "results/ui/ResultIds.h"

namespace {

// Entry i of the radio table and of the swatch table both stand for component kFirstForceId + i,
// so the two tables must keep the same order.
constexpr int kForceRadios[6] = {5039, 5040, 5041, 5042, 5043, 5044};
constexpr int kForceSwatches[6] = {5045, 5046, 5047, 5048, 5049, 5050};
constexpr int kFirstForceId = 5; // "Taglio V1" .. "Torsione": ids 5 .. 10
// The order follows the component ids, not the control ids: index 4 is radio 5053 and component
// 15. Control ids are reused between pages, so 5040 means component 6 on the force pages but
// component 12 on the stress pages.
constexpr int kStressRadios[7] = {5054, 5040, 5041, 5042, 5053, 5043, 5044};
constexpr int kStressSwatches[7] = {5045, 5047, 5046, 5048, 5049, 5056, 5050};
constexpr int kFirstStressId = 11; // "Tau V1" .. "Tau1 (MT)": ids 11 .. 17
constexpr int kStateId = 40;
constexpr int kStateSwatches[3] = {IDC_STATE_TO_CHECK, IDC_STATE_VERIFIED, IDC_STATE_FAILED};
constexpr int kFirstDisplacementId = 5; // plates "DX" .. "RZ"

// The checked button of a radio group, -1 when none is.
int CheckedRadio(const CDlgItemAccess& page, const int* ids, int count)
{
  for (int i = 0; i < count; ++i)
    if (page.IsDlgButtonChecked(ids[i]))
      return i;
  return -1;
}

void CheckRadio(CDlgItemAccess& page, const int* ids, int count, int index)
{
  for (int i = 0; i < count; ++i)
    if (auto* radio = page.GetDlgItemAs<wxRadioButton>(ids[i]))
      radio->SetValue(i == index);
}

// Position of `value` among `count` components from id `first`, else `fallback`.
int PositionOf(const TElementValue* value, int first, int count, int fallback)
{
  // For the forces (first 5, count 6), id 8 gives position 3, while id 12, a stress, gives the
  // fallback. A page opened on a component of another page thus starts on its own default.
  return value && value->m_id >= first && value->m_id < first + count ? value->m_id - first : fallback;
}

TBeamValue* BeamAt(int first, int position, int count)
{
  // Position -1, which CheckedRadio returns when no button is checked, ends as null instead of
  // reaching the registry with id first - 1.
  return position >= 0 && position < count ? TBeamValue::Get(first + position) : nullptr;
}

// Colour swatches in place of the template's custom controls, showing the
// components' colours.
void MakeSwatches(CDlgItemAccess& page, const int* ids, int count, int firstComponent)
{
  // This must run before StoreSwatches, which finds the controls as CColorStatic. A control that
  // could not be replaced, or a component that is not registered, is skipped without stopping the
  // rest.
  for (int i = 0; i < count; ++i) {
    auto* swatch = dynamic_cast<CColorStatic*>(
        page.ReplaceDlgItem(ids[i], [](wxWindow* parent, const Platform::DlgItem& item) {
          return new CColorStatic(parent, item.id);
        }));
    if (swatch)
      if (const TBeamValue* c = TBeamValue::Get(firstComponent + i))
        swatch->SetColor(COLORREF(c->m_colour));
  }
}

void StoreSwatches(const CDlgItemAccess& page, const int* ids, int count, int firstComponent)
{
  // The colour goes into the registered component itself, so it applies wherever that component is
  // used, not just to the one selected on the page.
  for (int i = 0; i < count; ++i)
    if (auto* swatch = page.GetDlgItemAs<CColorStatic>(ids[i]))
      if (TBeamValue* c = TBeamValue::Get(firstComponent + i))
        c->m_colour = int(swatch->GetColor());
}

// The group's first component: the one its list holds, else the first
// registered with the group's index.
TPlateValue* FirstPlateComponent(int group)
{
  // A null or non-plate first entry fails the cast, and the search goes on in the registry. The
  // result can still be null, which callers must accept.
  if (const TElemValueGroup* g = GetElemValueGroup(group))
    if (auto* first = dynamic_cast<TPlateValue*>(g->GetComponent(0)))
      return first;
  for (int id = 0; id < TPlateValue::GetRegistrySize(); ++id)
    if (TPlateValue* c = TPlateValue::Get(id); c && c->m_parent == group)
      return c;
  return nullptr;
}

template <class T> void Register(const char* key)
{
  RegisterResultPage(key, [] { return new T; });
}

} // namespace

void RegisterStandardResultPages()
{
  // The static's initialiser runs on the first call, so calling this function again registers
  // nothing twice.
  static const bool once = [] {
    Register<CPageBeamParameter>("CPageBeamParameter");
    Register<CPageBeamContour>("CPageBeamContour");
    Register<CPageBeamStress>("CPageBeamStress");
    Register<CPageBeamStressContour>("CPageBeamStressContour");
    Register<CPageBeamStatusResult>("CPageBeamStatusResult");
    Register<CPagePlateDispl>("CPagePlateDispl");
    Register<CPagePlateValue>("CPagePlateValue");
    Register<CPagePlateSHValue>("CPagePlateSHValue");
    return true;
  }();
  (void)once;
}

// -- beam forces

CPageBeamParameter::CPageBeamParameter() : CResultBeamPage(IDD_PAGE_BEAM_PARAMETER) {}

bool CPageBeamParameter::OnInitDialog()
{
  // Without a force among the current value, position 3 is taken, that is component 8, "Momento
  // M2".
  m_selected = PositionOf(m_value, kFirstForceId, 6, 3);
  MakeSwatches(*this, kForceSwatches, 6, kFirstForceId);
  m_lineStyle = BeamDiagramLineStyle();
  // With no settings the members keep their initial values, no labels and a maximum of 10, and
  // OnOK writes neither back.
  if (m_settings) {
    m_valueLabels = m_settings->BeamResultStyle.valueLabels;
    m_labelMaximum = m_settings->BeamResultStyle.labelMaximum;
  }
  ReplaceWithUpDown(*this, IDC_LABEL_MAX_SPIN, [this](int step) { StepLabelMaximum(step); });
  // Comes last because it copies the members to the controls, and they have to hold the settings'
  // values by then.
  WriteControls();
  return true;
}

void CPageBeamParameter::StepLabelMaximum(int step)
{
  const int next = m_labelMaximum + step;
  // A step that would leave 1 .. 1024 is dropped: at 1024 an up arrow changes neither the member
  // nor the text.
  if (next < 1 || next > 1024)
    return;
  m_labelMaximum = next;
  SetDlgItemText(IDC_LABEL_MAX, std::to_string(m_labelMaximum));
}

bool CPageBeamParameter::ReadControls()
{
  // The buttons are read before the number is checked, so selection, line style and label mode are
  // up to date even when the function returns false.
  m_selected = CheckedRadio(*this, kForceRadios, 6);
  m_lineStyle = IsDlgButtonChecked(IDC_DIAGRAM_HATCHED) ? 1 : 0;
  static const int labels[3] = {5135, 5136, 5137};
  m_valueLabels = std::max(0, CheckedRadio(*this, labels, 3));
  const std::string text = GetDlgItemText(IDC_LABEL_MAX);
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // The whole text has to be used up: "12a" stops at the "a" and counts as no number. A value too
  // large for long is clamped by strtol and so fails the range test below.
  const bool number = !text.empty() && end && *end == '\0';
  if (!number || value < 1 || value > 1024) {
    Platform::ShowMessage(number ? "Please enter an integer between 1 and 1024." : "Please enter an integer.",
                          Platform::MB_OK | Platform::MB_ICONWARNING);
    return false;
  }
  m_labelMaximum = int(value);
  return true;
}

void CPageBeamParameter::WriteControls()
{
  CheckRadio(*this, kForceRadios, 6, m_selected);
  CheckRadioButton(IDC_DIAGRAM_SINGLE, IDC_DIAGRAM_HATCHED,
                   m_lineStyle ? IDC_DIAGRAM_HATCHED : IDC_DIAGRAM_SINGLE);
  // The three label buttons have consecutive ids, so mode 2 checks 5137; the clamp keeps a stored
  // mode outside 0 .. 2 from addressing another control.
  CheckRadioButton(5135, 5137, 5135 + std::clamp(m_valueLabels, 0, 2));
  SetDlgItemText(IDC_LABEL_MAX, std::to_string(m_labelMaximum));
}

void CPageBeamParameter::OnOK()
{
  const bool labelsRead = ReadControls();
  StoreSwatches(*this, kForceSwatches, 6, kFirstForceId);
  BeamDiagramLineStyle() = m_lineStyle;
  if (m_settings) {
    m_settings->BeamResultStyle.valueLabels = m_valueLabels;
    // When the text was refused, the setting keeps its earlier maximum while the other choices are
    // still stored.
    if (labelsRead)
      m_settings->BeamResultStyle.labelMaximum = m_labelMaximum;
  }
}

TBeamValue* CPageBeamParameter::GetSelectedValue()
{
  ReadControls();
  return BeamAt(kFirstForceId, m_selected, 6);
}

// The radio table is kept as a pointer, not copied, so it must outlive the page. The derived pages
// pass tables with static storage.
CBeamChoicePage::CBeamChoicePage(int templateId, const int* radios, int count, int firstComponent,
                                 int defaultChoice)
    : CResultBeamPage(templateId), m_radios(radios), m_count(count), m_firstComponent(firstComponent),
      m_default(defaultChoice)
{
}

bool CBeamChoicePage::OnInitDialog()
{
  CheckRadio(*this, m_radios, m_count, PositionOf(m_value, m_firstComponent, m_count, m_default));
  return true;
}

TBeamValue* CBeamChoicePage::GetSelectedValue()
{
  return BeamAt(m_firstComponent, CheckedRadio(*this, m_radios, m_count), m_count);
}

CPageBeamContour::CPageBeamContour()
    : CBeamChoicePage(IDD_PAGE_BEAM_CONTOUR, kForceRadios, 6, kFirstForceId, 3)
{
}

// -- beam stresses

CPageBeamStress::CPageBeamStress() : CResultBeamPage(IDD_PAGE_BEAM_STRESS) {}

bool CPageBeamStress::OnInitDialog()
{
  // The fallback position 5 is component 16, "Sigma prexflex" on the page.
  CheckRadio(*this, kStressRadios, 7, PositionOf(m_value, kFirstStressId, 7, 5));
  MakeSwatches(*this, kStressSwatches, 7, kFirstStressId);
  CheckRadioButton(IDC_DIAGRAM_SINGLE, IDC_DIAGRAM_HATCHED,
                   BeamDiagramLineStyle() ? IDC_DIAGRAM_HATCHED : IDC_DIAGRAM_SINGLE);
  return true;
}

void CPageBeamStress::OnOK()
{
  StoreSwatches(*this, kStressSwatches, 7, kFirstStressId);
  BeamDiagramLineStyle() = IsDlgButtonChecked(IDC_DIAGRAM_HATCHED) ? 1 : 0;
}

TBeamValue* CPageBeamStress::GetSelectedValue()
{
  return BeamAt(kFirstStressId, CheckedRadio(*this, kStressRadios, 7), 7);
}

CPageBeamStressContour::CPageBeamStressContour()
    : CBeamChoicePage(IDD_PAGE_BEAM_STRESS_CONTOUR, kStressRadios, 7, kFirstStressId, 5)
{
}

// -- member state

CPageBeamStatusResult::CPageBeamStatusResult() : CResultBeamPage(IDD_PAGE_BEAM_STATUS) {}

bool CPageBeamStatusResult::OnInitDialog()
{
  std::vector<std::string> texts;
  std::vector<int> colours;
  TBeamValue* state = TBeamValue::Get(kStateId);
  // The legend function supplies the colours in the order of kStateSwatches. Without it the lists
  // stay empty; the swatches are still created, but keep their initial colour.
  if (state && state->m_legendFn)
    state->m_legendFn(state, texts, colours);
  for (int i = 0; i < 3; ++i) {
    auto* swatch = dynamic_cast<CColorStatic*>(
        ReplaceDlgItem(kStateSwatches[i], [](wxWindow* parent, const Platform::DlgItem& item) {
          return new CColorStatic(parent, item.id);
        }));
    if (swatch && size_t(i) < colours.size())
      swatch->SetColor(COLORREF(colours[size_t(i)]));
  }
  return true;
}

void CPageBeamStatusResult::OnOK()
{
  // The array is shared and written in place, by the same positions as kStateSwatches, so it needs
  // at least three entries in that order.
  int* colours = GetMemberStateColours();
  for (int i = 0; i < 3; ++i)
    if (auto* swatch = GetDlgItemAs<CColorStatic>(kStateSwatches[i]))
      colours[i] = int(swatch->GetColor());
}

TBeamValue* CPageBeamStatusResult::GetSelectedValue()
{
  return TBeamValue::Get(kStateId);
}

// -- plates

namespace {
constexpr int kDisplRadios[6] = {5113, 5114, 5115, 5116, 5117, 5118};
constexpr int kValueRadios[8] = {5129, 5130, 5131, 5132, 5133, 5134, 5135, 5136};
constexpr int kAxesRadios[4] = {5125, 5126, 5127, 5128};
} // namespace

CPagePlateDispl::CPagePlateDispl() : CResultPlatePage(IDD_PAGE_PLATE_DISPL) {}

bool CPagePlateDispl::OnInitDialog()
{
  // The group is tested as well as the id: a component of another plate group starts the page on
  // "DX".
  const bool own = m_value && m_value->m_parent == rgDisplacements;
  CheckRadio(*this, kDisplRadios, 6, own ? PositionOf(m_value, kFirstDisplacementId, 6, 0) : 0);
  return true;
}

void CPagePlateDispl::OnOK() {}

TPlateValue* CPagePlateDispl::GetSelectedValue()
{
  const int i = CheckedRadio(*this, kDisplRadios, 6);
  return i < 0 ? nullptr : TPlateValue::Get(kFirstDisplacementId + i);
}

CPagePlateValue::CPagePlateValue() : CPagePlateValue(IDD_PAGE_PLATE_VALUE, rgStresses, rgCurvatures, 7, 4) {}

CPagePlateValue::CPagePlateValue(int templateId, int firstGroup, int lastGroup, int buttons, int axes)
    : CResultPlatePage(templateId), m_firstGroup(firstGroup), m_lastGroup(lastGroup), m_buttons(buttons),
      m_axesCount(axes)
{
}

std::vector<TElementValue*> CPagePlateValue::Siblings() const
{
  std::vector<TElementValue*> list;
  if (m_groupComponent)
    m_groupComponent->GetGroupSiblings(list);
  return list;
}

bool CPagePlateValue::OnInitDialog()
{
  // Needs the group ids from first to last to be consecutive. Outside that range the component
  // stays null, the sibling list is empty, the value buttons are all hidden and GetSelectedValue
  // returns null.
  if (m_group >= m_firstGroup && m_group <= m_lastGroup)
    m_groupComponent = FirstPlateComponent(m_group);
  const std::vector<TElementValue*> list = Siblings();
  m_valueSelection = 0;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == m_value)
      m_valueSelection = int(i);
  // A mode this page does not offer moves to the nearest one: mode 3 becomes 2 on a page with
  // three axes.
  m_axes = m_value ? std::clamp(m_value->m_referenceMode, 0, m_axesCount - 1) : 0;
  for (int i = 0; i < m_axesCount; ++i)
    BindCommand(kAxesRadios[i], [this] {
      // The controls are read first because UpdateValueLabels ends by writing the members back;
      // otherwise the new axes and a changed value button would be reset.
      ReadControls();
      UpdateValueLabels();
    });
  UpdateValueLabels();
  return true;
}

void CPagePlateValue::UpdateValueLabels()
{
  const std::vector<TElementValue*> list = Siblings();
  for (int k = 0; k < m_buttons; ++k) {
    std::string name;
    if (auto* c = size_t(k) < list.size() ? dynamic_cast<TPlateValue*>(list[size_t(k)]) : nullptr) {
      // The name is asked for under the axes on the page, so the mode is switched for the call and
      // then restored. Trying out axes therefore leaves the shared component unchanged.
      const int old = c->m_referenceMode;
      c->m_referenceMode = m_axes;
      name = c->GetComponentName();
      c->m_referenceMode = old;
    }
    SetDlgItemText(kValueRadios[k], name);
    ShowDlgItem(kValueRadios[k], !name.empty());
  }
  WriteControls();
  Layout();
}

void CPagePlateValue::ReadControls()
{
  // The selection may become -1, which GetSelectedValue turns into null, whereas missing axes fall
  // back to the first button.
  m_valueSelection = CheckedRadio(*this, kValueRadios, m_buttons);
  m_axes = std::max(0, CheckedRadio(*this, kAxesRadios, m_axesCount));
}

void CPagePlateValue::WriteControls()
{
  CheckRadio(*this, kValueRadios, m_buttons, m_valueSelection);
  CheckRadio(*this, kAxesRadios, m_axesCount, m_axes);
}

TPlateValue* CPagePlateValue::GetSelectedValue()
{
  ReadControls();
  const std::vector<TElementValue*> list = Siblings();
  if (m_valueSelection < 0 || m_valueSelection >= int(list.size()))
    return nullptr;
  auto* chosen = dynamic_cast<TPlateValue*>(list[size_t(m_valueSelection)]);
  // Here the axes become lasting, and for the chosen component alone; its siblings keep their own
  // mode.
  if (chosen)
    chosen->m_referenceMode = m_axes;
  return chosen;
}

CPagePlateSHValue::CPagePlateSHValue()
    : CPagePlateValue(IDD_PAGE_PLATE_SH_VALUE, rgTemperature, rgNeumann, 8, 3)
{
}
