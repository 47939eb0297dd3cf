/*
 * Edits one entry of the plain section catalogue in place and redraws it after a change. The
 * controls and the section meet in m_values and m_shape: ReadControls fills them from the controls
 * and ShowControls writes them back. Leaving an edit runs ApplyDimensions, which changes the
 * entry's own region, while picking a shape runs OnShapeChanged, which puts a new section in the
 * entry's place. The drawing window is given the section by pointer, so it must be handed the new
 * one after such a replacement.
 */
#include "steel/ui/SectionPropertyPage.h"

#include <algorithm>

#include <wx/combobox.h>

#include "foundation/Units.h"
#include "foundation/ui/DataExchange.h"
#include "foundation/ui/UnitEdit.h"
#include "materials/Catalogue.h"
#include "materials/ui/ConcreteSectionPreview.h"
#include "platform/ui/DialogTemplate.h"
#include "sections/HollowRegions.h"
#include "sections/Region.h"
#include "sections/Section.h"
#include "steel/SteelSection.h"
#include "steel/ui/GraphSectionWnd.h"

using namespace Platform;

const CRuntimeClass CPropPageSection::classCPropPageSection = {"CPropPageSection", 0xFFFF, nullptr, nullptr};

// One index runs through kShapeNames, kShapeCodes and kShapes, and it is also the combo's
// selection kept in m_shape. The three lists must keep the same order and length.
const char* const CPropPageSection::kShapeNames[kShapeCount] = {
    "Circolare", "Circolare cava", "Rettangolare", "Rettangolare cava",
    "Doppio T",  "Sezione a L",    "Sezione a C",  "Sezione a T"};
const int CPropPageSection::kShapeCodes[kShapeCount] = {REGION_CIRCULAR_SOLID,
                                                        REGION_CIRCULAR_HOLLOW,
                                                        REGION_RECT_SOLID,
                                                        REGION_RECT_HOLLOW,
                                                        REGION_I,
                                                        REGION_L,
                                                        REGION_LIP_CHANNEL,
                                                        REGION_T};

namespace {

// Edits and labels in the order of the region's six dimensions.
const int kEditIds[6] = {IDC_SECTION_D,  IDC_SECTION_B,  IDC_SECTION_T1,
                         IDC_SECTION_T2, IDC_SECTION_T3, IDC_SECTION_L};
const int kLabelIds[6] = {IDC_SECTION_LABEL_D,  IDC_SECTION_LABEL_B,  IDC_SECTION_LABEL_T1,
                          IDC_SECTION_LABEL_T2, IDC_SECTION_LABEL_T3, IDC_SECTION_LABEL_L};

// Which edits each shape is offered, and its dimensions (metres) when it
// refuses them.
struct Shape {
  // Both arrays follow the order of kEditIds: D, B, T1, T2, T3, L.
  bool offered[6];
  double defaults[6];
};
const Shape kShapes[CPropPageSection::kShapeCount] = {
    {{true, false, false, false, false, false}, {0.1, 0, 0, 0, 0, 0}},
    {{true, false, true, false, false, false}, {0.2, 0, 0.01, 0, 0, 0}},
    {{true, true, false, false, false, false}, {0.1, 0.1, 0, 0, 0, 0}},
    {{true, true, true, true, false, false}, {0.2, 0.2, 0.01, 0.01, 0, 0}},
    {{true, true, true, true, true, true}, {0.2, 0.2, 0.01, 0.01, 0.01, 0.2}},
    {{true, true, true, true, false, false}, {0.2, 0.2, 0.01, 0.01, 0, 0}},
    {{true, true, true, true, true, true}, {0.2, 0.2, 0.01, 0.01, 0, 0}},
    {{true, true, true, true, true, true}, {0.2, 0.2, 0.01, 0.01, 0, 0}},
};

void RegisterTemplate()
{
  // The static's initialiser runs on the first call only, so building several pages registers the
  // template once.
  static const bool registered = [] {
    RegisterDialogTemplate(
        {IDD_SECTION_PAGE, "Colonna monolitica",
         Row({Column({Row({Text(IDC_STATIC, "Nome"), Edit(IDC_SECTION_NAME).Grow()}).Expand(),
                      Group(IDC_STATIC, "Sezione", {Combo(IDC_SECTION_SHAPE, DLG_DROPLIST).Size(120)}),
                      Grid(4, {Text(IDC_SECTION_LABEL_B, "&B"), Edit(IDC_SECTION_B).Size(60),
                               Text(IDC_SECTION_LABEL_D, "&D"), Edit(IDC_SECTION_D).Size(60),
                               Text(IDC_SECTION_LABEL_L, "&L"), Edit(IDC_SECTION_L).Size(60),
                               Text(IDC_SECTION_LABEL_T1, "T&1"), Edit(IDC_SECTION_T1).Size(60),
                               Text(IDC_SECTION_LABEL_T2, "T&2"), Edit(IDC_SECTION_T2).Size(60),
                               Text(IDC_SECTION_LABEL_T3, "T&3"), Edit(IDC_SECTION_T3).Size(60)})}),
              Custom(IDC_SECTION_WINDOW_PLACE, 160, 160).Grow().Expand()})});
    return true;
  }();
  (void)registered;
}

// A region of the shape with the values offered, or the shape's defaults
// when it refuses them; null for an index outside the list.
std::unique_ptr<TRegion> MakeRegion(int shape, const double* values)
{
  // The combo gives -1 when nothing is selected, which must not reach the tables.
  if (shape < 0 || shape >= CPropPageSection::kShapeCount)
    return nullptr;
  std::unique_ptr<TRegion> region = CreateDefaultSteelRegion(CPropPageSection::kShapeCodes[shape]);
  if (!region)
    return nullptr;
  const Shape& s = kShapes[shape];
  // The defaults are in metres and the region works in base units: were u 100, a default of 0.2
  // would be set as 20.
  const double u = GetBaseUnitInverse(uqLength);
  double p[6], d[6];
  for (int i = 0; i < 6; ++i) {
    // An edit the shape is not offered counts as 0, so a value left there by the previous shape
    // has no effect. For the hollow circle, D 0.3 and T1 0.02 give {0.3, 0, 0.02, 0, 0, 0}
    // whatever the other edits hold.
    p[i] = s.offered[i] ? values[i] : 0.0;
    d[i] = s.defaults[i] * u;
  }
  // SetDimensions is tried only on values IsValid accepts; a refusal by either one brings in the
  // defaults.
  if (!region->IsValid(p[0], p[1], p[2], p[3], p[4], p[5]) ||
      !region->SetDimensions(p[0], p[1], p[2], p[3], p[4], p[5]))
    region->SetDimensions(d[0], d[1], d[2], d[3], d[4], d[5]);
  return region;
}

CGraphSectionWnd* CreateSectionWindow(wxWindow* page)
{
  auto* window = new CGraphSectionWnd;
  if (!CreateGraphicInPlace(*window, page, IDC_SECTION_WINDOW_PLACE, IDC_SECTION_WINDOW)) {
    // A window that could not be created is deleted here. The null handed back leaves the page
    // usable without a drawing, since its methods test m_window before using it.
    delete window;
    return nullptr;
  }
  window->SetViewFlags(0x5A02);
  return window;
}
} // namespace

// The comma expression registers the template before the base class is given its id.
CPropPageSection::CPropPageSection(int index) : CCataloguePage((RegisterTemplate(), IDD_SECTION_PAGE), index)
{
}

TSection* CPropPageSection::GetSection() const
{
  // Null when the dialog's catalogue was not one of plain sections, as the cast in OnInitDialog
  // then fails. Callers test for it.
  return m_catalogue ? m_catalogue->GetAt(GetCurrentIndex()) : nullptr;
}

bool CPropPageSection::OnInitDialog()
{
  m_catalogue = dynamic_cast<CCatalogue<TSection, 0>*>(GetDialogCatalogue(GetPlainSectionCatalogue()));
  for (int i = 0; i < 6; ++i)
    if (DDXControlOnce(*this, kEditIds[i], m_edits[i])) {
      CNumString& number = m_edits[i]->GetNumString();
      number.SetUnitText("m", "m");
      TNumFormat format = number.GetFormat();
      format.decimals = 4;
      number.SetFormat(format);
    }
  if (auto* combo = GetDlgItemAs<wxComboBox>(IDC_SECTION_SHAPE))
    for (const char* name : kShapeNames)
      combo->Append(wxString::FromUTF8(name));
  m_window = CreateSectionWindow(this);
  BindChange(IDC_SECTION_SHAPE, [this] { OnShapeChanged(); });
  for (int id : kEditIds)
    BindKillFocus(id, [this] { ApplyDimensions(false); });
  // Loading comes last because it writes to the edits, the combo and the window set up above.
  LoadPage(GetCurrentIndex());
  return true;
}

void CPropPageSection::ReadControls()
{
  for (int i = 0; i < 6; ++i)
    if (m_edits[i]) {
      // Text still being typed is taken over first, so that GetValue answers for what the edit
      // shows.
      m_edits[i]->ApplyText();
      m_values[i] = m_edits[i]->GetValue();
    }
  if (auto* combo = GetDlgItemAs<wxComboBox>(IDC_SECTION_SHAPE))
    m_shape = combo->GetSelection();
}

void CPropPageSection::ShowControls()
{
  for (int i = 0; i < 6; ++i)
    if (m_edits[i])
      m_edits[i]->SetValue(m_values[i]);
  SetDlgItemText(IDC_SECTION_NAME, m_name);
  if (auto* combo = GetDlgItemAs<wxComboBox>(IDC_SECTION_SHAPE))
    combo->SetSelection(m_shape);
}

void CPropPageSection::ShowRegion(const TRegion* region)
{
  // Edits follow the dimensions the region names, and so do the labels.
  for (int i = 0; i < 6; ++i)
    EnableDlgItem(kEditIds[i], region && !region->GetParameterName(i).empty());
  // Without a region all six edits are now disabled, and the labels keep their last texts.
  if (!region)
    return;
  for (int i = 0; i < 6; ++i) {
    const std::string name = region->GetParameterName(i);
    if (!name.empty())
      SetDlgItemText(kLabelIds[i], name);
    ShowDlgItem(kLabelIds[i], !name.empty());
  }
}

int CPropPageSection::LoadPage(int index)
{
  SetCurrentIndex(index);
  TSection* section = GetSection();
  if (section && !section->GetRegion()) {
    // An entry without a shape is shown as a tube.
    const double u = GetBaseUnitInverse(uqLength);
    // The tube is stored in the catalogue entry itself, not just shown: diameter 0.2 m and wall
    // 0.01 m, in base units. From here on a section found by this method has a region, which the
    // loop below relies on.
    auto tube = std::make_unique<TCircularHollowRegion>();
    tube->SetDimensions(0.2 * u, 0, 0.01 * u, 0, 0, 0);
    section->SetRegion(std::move(tube));
  }
  if (section)
    for (int i = 0; i < 6; ++i)
      m_values[i] = section->GetRegion()->GetDimension(i);
  if (m_window) {
    m_window->SetSection(section);
    if (section)
      m_window->SetBeamAndFit(nullptr, 0);
  }
  m_name = section ? section->m_name : std::string();
  ShowControls();
  // Must follow ShowControls. ApplyDimensions begins by reading the controls, and would otherwise
  // put the previous entry's dimensions into this section.
  ApplyDimensions(true);
  return 1;
}

int CPropPageSection::StorePage()
{
  ReadControls();
  return 1;
}

// Runs in a circle: controls to members, members to region, region back to members, members to
// controls. The shape follows the region's type code and not the combo, so a type outside the list
// gives -1 and clears the selection.
void CPropPageSection::ApplyDimensions(bool relabel)
{
  ReadControls();
  TSection* section = GetSection();
  TRegion* region = section ? section->GetRegion() : nullptr;
  if (region) {
    m_shape = -1;
    for (int i = 0; i < kShapeCount; ++i)
      if (kShapeCodes[i] == region->GetTypeCode())
        m_shape = i;
    const double* p = m_values;
    // A region that refuses the values keeps its own.
    if (region->IsValid(p[0], p[1], p[2], p[3], p[4], p[5]))
      region->SetDimensions(p[0], p[1], p[2], p[3], p[4], p[5]);
    if (relabel)
      ShowRegion(region);
    // Read back so that refused input disappears: if 0.5 is typed and the region refuses it and
    // stays at 0.2, the edit returns to 0.2.
    for (int i = 0; i < 6; ++i)
      m_values[i] = region->GetDimension(i);
  }
  if (m_window) {
    m_window->SetSection(section);
    if (section && section->GetRegion())
      m_window->SetBeamAndFit(nullptr, 0);
  }
  ShowControls();
}

// Builds a new section rather than changing the old one's region, and carries over its name,
// number, colour and attribute. With no region for the selection the entry stays as it is, and the
// closing ApplyDimensions sets the combo and labels back to it.
void CPropPageSection::OnShapeChanged()
{
  ReadControls();
  if (!m_catalogue || GetCurrentIndex() < 0 || m_catalogue->GetItemCount() == 0)
    return;
  TSection* old = GetSection();
  const std::string name = old ? old->m_name : std::string();
  std::unique_ptr<TRegion> region = MakeRegion(m_shape, m_values);
  ShowRegion(region.get());
  if (region) {
    // The new region may have fallen back to its defaults, so the members take its dimensions
    // before ShowControls and ApplyDimensions use them.
    for (int i = 0; i < 6; ++i)
      m_values[i] = region->GetDimension(i);
    auto section = std::make_unique<TSection>(std::move(region));
    section->m_name = name;
    if (old) {
      section->m_number = old->m_number;
      section->m_colour = old->m_colour;
      section->m_attribute = old->m_attribute;
    }
    // The pointer is taken before the move, after which the unique_ptr can no longer be relied on.
    // The old section is last read above, ahead of its replacement.
    TSection* shown = section.get();
    m_catalogue->ReplaceAt(GetCurrentIndex(), std::move(section));
    if (m_window)
      m_window->SetSection(shown);
    // Needed before ApplyDimensions, which reads the edits again and would offer the old shape's
    // values to the new region.
    ShowControls();
  }
  ApplyDimensions(true);
}

void RegisterSectionPropertyPage()
{
  // The factory passes the index on to the page, and both calls name the page by the same runtime
  // class object.
  RegisterCataloguePageClass(&CPropPageSection::classCPropPageSection,
                             [](int index) -> CCataloguePage* { return new CPropPageSection(index); });
  SetSectionPageClass(&CPropPageSection::classCPropPageSection);
}
