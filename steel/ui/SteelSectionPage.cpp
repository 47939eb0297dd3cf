/*
 * Edits one steel section of a catalogue in place. Loading an entry copies its region's type and
 * dimensions into the page's shape index and six values, and from there into the controls. Leaving
 * a dimension edit sends the values back through the region's own validity test. Picking another
 * shape builds a new region and section and replaces the catalogue entry. The handlers that apply
 * changes begin by reading the controls, so whatever sets the values in code must show them before
 * applying.
 */
#include "steel/ui/SteelSectionPage.h"

#include <wx/combobox.h>

#include "femodel/SectionClassRegistry.h"
#include "foundation/ui/DataExchange.h"
#include "foundation/ui/UnitEdit.h"
#include "materials/Catalogue.h"
#include "materials/ui/ConcreteSectionPreview.h"
#include "platform/core/BusySink.h"
#include "platform/core/MessageSink.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/DialogTemplate.h"
#include "sections/Region.h"
#include "steel/BxsSectionImport.h"
#include "steel/SteelSection.h"

using namespace Platform;

const CRuntimeClass CSteelSectionPage::classCSteelSectionPage = {"CSteelSectionPage", 0xFFFF, nullptr,
                                                                 nullptr};

// The index is the combo box item and also selects the entry of kShapeCodes and the row of
// kDefaults, so the three tables must keep one order: item 6 is "Sezione a I", REGION_I and the
// seventh row of defaults.
const char* const CSteelSectionPage::kShapeNames[kShapeCount] = {
    "Circolare",   "Circolare Cava",  "Rettangolare",    "Rettangolare cava",
    "Sezione a C", "Sezione a Omega", "Sezione a I",     "Sezione a T",
    "Sezione a L", "Sezione a Z",     "Sezione generica"};
const int CSteelSectionPage::kShapeCodes[kShapeCount] = {REGION_CIRCULAR_SOLID,
                                                         REGION_CIRCULAR_HOLLOW,
                                                         REGION_RECT_SOLID,
                                                         REGION_RECT_HOLLOW,
                                                         REGION_LIP_CHANNEL,
                                                         REGION_TOP_HAT,
                                                         REGION_I,
                                                         REGION_T,
                                                         REGION_L,
                                                         REGION_Z,
                                                         REGION_GENERIC};

namespace {

// The edits in the order of the region's six dimensions.
const int kEditIds[6] = {IDC_STEEL_D, IDC_STEEL_B, IDC_STEEL_T1, IDC_STEEL_T2, IDC_STEEL_T3, IDC_STEEL_L};

// Each shape's defaults (metres) and which edits it takes.
struct ShapeDefaults {
  double p[6];
  // False for a dimension the shape does not take; MakeRegion then passes zero instead of the
  // edit's value.
  bool uses[6];
};
const ShapeDefaults kDefaults[CSteelSectionPage::kShapeCount - 1] = {
    {{0.1, 0, 0, 0, 0, 0}, {true, false, false, false, false, false}},
    {{0.2, 0, 0.01, 0, 0, 0}, {true, false, true, false, false, false}},
    {{0.1, 0.1, 0, 0, 0, 0}, {true, true, false, false, false, false}},
    {{0.2, 0.2, 0.01, 0.01, 0, 0}, {true, true, true, true, false, false}},
    {{0.2, 0.2, 0.01, 0.01, 0.01, 0.05}, {true, true, true, true, true, true}},
    {{0.2, 0.2, 0.01, 0.01, 0.01, 0.05}, {true, true, true, true, true, true}},
    {{0.2, 0.2, 0.01, 0.01, 0.01, 0.2}, {true, true, true, true, true, true}},
    {{0.2, 0.2, 0.01, 0.01, 0, 0}, {true, true, true, true, true, true}},
    {{0.2, 0.2, 0.01, 0.01, 0, 0}, {true, true, true, true, false, false}},
    {{0.2, 0.2, 0.01, 0.01, 0.01, 0.05}, {true, true, true, true, true, true}},
};

void RegisterTemplate()
{
  // The static's initialiser runs on the first call only, so creating further pages does not
  // register the template again.
  static const bool registered = [] {
    RegisterDialogTemplate(
        {IDD_STEEL_SECTION_PAGE, "Sezione",
         Row({Column(
                  {Row({Text(IDC_STATIC, "Nome"), Edit(IDC_STEEL_NAME, DLG_READONLY).Grow()}).Expand(),
                   Group(IDC_STATIC, "Tipo di &sezione", {Combo(IDC_STEEL_SHAPE, DLG_DROPLIST).Size(120)}),
                   Group(IDC_STATIC, "Parametri",
                         {Grid(4, {Text(6068, "&B"), Edit(IDC_STEEL_B).Size(60), Text(6067, "&D"),
                                   Edit(IDC_STEEL_D).Size(60), Text(6069, "T&1"), Edit(IDC_STEEL_T1).Size(60),
                                   Text(6070, "T&2"), Edit(IDC_STEEL_T2).Size(60), Text(6071, "T&3"),
                                   Edit(IDC_STEEL_T3).Size(60), Text(6072, "&L"),
                                   Edit(IDC_STEEL_L).Size(60)})})}),
              Custom(IDC_STEEL_PREVIEW_PLACE, 160, 140).Grow().Expand()})});
    return true;
  }();
  (void)registered;
}

// A region of the type with the values offered, or the shape's defaults
// when it refuses them.
std::unique_ptr<TRegion> MakeRegion(int item, const double* values)
{
  const int code = CSteelSectionPage::kShapeCodes[item];
  std::unique_ptr<TRegion> region = CreateDefaultSteelRegion(code);
  if (!region)
    return nullptr;
  const ShapeDefaults& d = kDefaults[item];
  double p[6];
  // Clears what the new shape does not use, so leftovers of the former shape stay out: going from
  // a hollow rectangle of 0.2, 0.2, 0.01, 0.01 to a solid circle offers 0.2 and five zeros.
  for (int i = 0; i < 6; ++i)
    p[i] = d.uses[i] ? values[i] : 0.0;
  // The values stand or fall together: one refusal, by the test or by the setter, replaces all six
  // with the shape's defaults.
  if (!region->IsValid(p[0], p[1], p[2], p[3], p[4], p[5]) ||
      !region->SetDimensions(p[0], p[1], p[2], p[3], p[4], p[5]))
    region->SetDimensions(d.p[0], d.p[1], d.p[2], d.p[3], d.p[4], d.p[5]);
  return region;
}

} // namespace

// The comma expression registers the template before the base class receives its identifier.
CSteelSectionPage::CSteelSectionPage(int index)
    : CCataloguePage((RegisterTemplate(), IDD_STEEL_SECTION_PAGE), index)
{
}

int CSteelSectionPage::ShapeIndexOf(int typeCode)
{
  // The -1 for an unlisted type ends up in m_shape, where it clears the combo's selection and
  // makes OnShapeChanged return early.
  for (int i = 0; i < kShapeCount; ++i)
    if (kShapeCodes[i] == typeCode)
      return i;
  return -1;
}

TSteelSection* CSteelSectionPage::GetSection() const
{
  return m_catalogue ? m_catalogue->GetAt(GetCurrentIndex()) : nullptr;
}

TSection* CSteelSectionPage::GetShownSection()
{
  // Looked up at each call, so the answer follows the current index and any replacement of the
  // entry.
  return GetSection();
}

bool CSteelSectionPage::OnInitDialog()
{
  m_catalogue = dynamic_cast<CCatalogue<TSteelSection, 0>*>(GetDialogCatalogue(GetSteelSectionCatalogue()));
  for (int i = 0; i < 6; ++i)
    if (DDXControlOnce(*this, kEditIds[i], m_edits[i]))
      m_edits[i]->GetNumString().SetUnitText("m", "m");
  if (auto* combo = GetDlgItemAs<wxComboBox>(IDC_STEEL_SHAPE))
    for (const char* name : kShapeNames)
      combo->Append(wxString::FromUTF8(name));
  m_window = new CSteelSectionWnd;
  if (CreateGraphicInPlace(*m_window, this, IDC_STEEL_PREVIEW_PLACE, IDC_STEEL_WINDOW)) {
    // The page's section, dimensions in millimetres with one decimal.
    m_window->SetViewFlags(0xA00A02);
    // The flags above combine SECTION_DIMENSIONS, SECTION_LOCAL_AXES, SECTION_SHAPE,
    // SECTION_TEXTS_MM and SECTION_TEXTS_ONE_DECIMAL. Mode 1 shows the section given, since the
    // page has no beam.
    m_window->SetDisplayMode(1);
  } else {
    delete m_window;
    // Null tells the rest of the page to work without a preview.
    m_window = nullptr;
  }
  BindChange(IDC_STEEL_SHAPE, [this] { OnShapeChanged(); });
  for (int id : kEditIds)
    BindKillFocus(id, [this] { ApplyDimensions(); });
  const TSteelSection* section = GetSection();
  m_name = section ? section->m_name : "STRAUS Sez.";
  if (m_window) {
    m_window->SetSection(const_cast<TSteelSection*>(section));
    if (section && section->GetRegion())
      m_window->SetBeamAndFit(nullptr, 0);
  }
  ShowSection();
  return true;
}

void CSteelSectionPage::ReadEdits()
{
  // An edit that was not attached leaves its old value in m_values.
  for (int i = 0; i < 6; ++i)
    if (m_edits[i]) {
      m_edits[i]->ApplyText();
      m_values[i] = m_edits[i]->GetValue();
    }
  if (auto* combo = GetDlgItemAs<wxComboBox>(IDC_STEEL_SHAPE))
    m_shape = combo->GetSelection();
}

void CSteelSectionPage::ShowEdits()
{
  for (int i = 0; i < 6; ++i)
    if (m_edits[i])
      m_edits[i]->SetValue(m_values[i]);
  SetDlgItemText(IDC_STEEL_NAME, m_name);
  if (auto* combo = GetDlgItemAs<wxComboBox>(IDC_STEEL_SHAPE))
    combo->SetSelection(m_shape);
}

int CSteelSectionPage::LoadPage(int index)
{
  SetCurrentIndex(index);
  TSteelSection* section = GetSection();
  m_name = section ? section->m_name : "STRAUS Sez.";
  if (section && !section->GetRegion()) {
    // An entry without a shape becomes a plain rectangle.
    const double values[6] = {0.19, 0.2, 0.0065, 0.01, 0, 0};
    std::copy(values, values + 6, m_values);
    auto rectangle = std::make_unique<TSteelRectSolid>(CreateDefaultSteelRegion(REGION_RECT_SOLID));
    rectangle->SetDimensions(m_values[0], m_values[1], m_values[2], m_values[3], 0, 0);
    rectangle->m_attribute |= 1;
    rectangle->m_name = m_name;
    m_catalogue->ReplaceAt(index, std::move(rectangle));
    // The entry was replaced, so the pointer fetched earlier must not be used further.
    section = GetSection();
  }
  // Must precede ApplyDimensions, which starts by reading the edits; otherwise the previous
  // entry's numbers would be applied to this section.
  ShowSection();
  if (m_window)
    m_window->SetSection(section);
  ApplyDimensions();
  return 1;
}

void CSteelSectionPage::ShowSection()
{
  const TSteelSection* section = GetSection();
  // Enables everything first; EnableDimensionEdits then narrows the six edits to those the shape
  // uses, so the order matters.
  for (int id :
       {IDC_STEEL_SHAPE, IDC_STEEL_D, IDC_STEEL_B, IDC_STEEL_T1, IDC_STEEL_T2, IDC_STEEL_T3, IDC_STEEL_L})
    EnableDlgItem(id, section != nullptr);
  if (section && section->GetRegion()) {
    m_shape = ShapeIndexOf(section->GetRegion()->GetTypeCode());
    for (int i = 0; i < 6; ++i)
      m_values[i] = section->GetRegion()->GetDimension(i);
    EnableDimensionEdits(section->GetRegion());
  }
  ShowEdits();
}

void CSteelSectionPage::EnableDimensionEdits(const TRegion* region)
{
  // A dimension counts as used when the region gives it a name; a null region disables all six.
  for (int i = 0; i < 6; ++i)
    EnableDlgItem(kEditIds[i], region && !region->GetParameterName(i).empty());
}

void CSteelSectionPage::ApplyDimensions()
{
  ReadEdits();
  TSteelSection* section = GetSection();
  if (section && section->GetRegion()) {
    TRegion& region = *section->GetRegion();
    // A shape refuses what it cannot take; the edits show what it kept.
    if (!region.IsValid(m_values[0], m_values[1], m_values[2], m_values[3], m_values[4], m_values[5]))
      for (int i = 0; i < 6; ++i)
        m_values[i] = region.GetDimension(i);
    else
      section->SetDimensions(m_values[0], m_values[1], m_values[2], m_values[3], m_values[4], m_values[5]);
    EnableDimensionEdits(&region);
    ShowEdits();
  }
  if (m_window) {
    m_window->SetSection(section);
    if (section && section->GetRegion())
      m_window->SetBeamAndFit(nullptr, 0);
  }
}

void CSteelSectionPage::OnShapeChanged()
{
  // Fetches the newly picked item and also any typed dimensions, which are offered to the new
  // shape.
  ReadEdits();
  if (!m_catalogue || GetCurrentIndex() < 0 || m_catalogue->GetItemCount() == 0 || m_shape < 0)
    return;
  TSteelSection* old = GetSection();
  const std::string name = old ? old->m_name : m_name;
  const int code = kShapeCodes[m_shape];
  std::unique_ptr<TRegion> region =
      code == REGION_GENERIC ? ImportBxsSection() : MakeRegion(m_shape, m_values);
  // A cancelled or failed import disables all edits here; ShowSection then restores the shape,
  // values and edits of the section still in the catalogue, if it has a region.
  EnableDimensionEdits(region.get());
  if (!region) {
    ShowSection();
    return;
  }
  for (int i = 0; i < 6; ++i)
    m_values[i] = region->GetDimension(i);
  std::unique_ptr<TSteelSection> section;
  if (code == REGION_GENERIC)
    section = std::make_unique<TSteelSection>();
  else if (const CRuntimeClass* cls = FindRuntimeClassId(0, code))
    section.reset(dynamic_cast<TSteelSection*>(cls->CreateObject()));
  if (!section)
    return;
  section->SetRegion(std::move(region));
  section->m_attribute |= 1;
  section->m_name = name;
  // Taken before the move, which leaves the unique_ptr empty and the catalogue as owner.
  TSteelSection* shown = section.get();
  m_catalogue->ReplaceAt(GetCurrentIndex(), std::move(section));
  if (m_window)
    m_window->SetSection(shown);
  // Shows the new region's dimensions before ApplyDimensions reads them back. If a hollow circle
  // fell back to 0.2 and 0.01, the refused numbers would otherwise still be in the edits.
  ShowEdits();
  ApplyDimensions();
}

std::unique_ptr<TRegion> CSteelSectionPage::ImportBxsSection()
{
  CFileDialog dialog(true, "*.bxs", {}, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     "Bxs Files (*.bxs)|*.bxs|All Files (*.*)|*.*||");
  if (dialog.DoModal() != IDOK)
    return nullptr;
  // Created after the file dialog closes, so the busy cursor covers only the reading and its
  // message.
  CWaitCursor wait;
  std::string message;
  std::unique_ptr<TRegion> region = ReadBxsSection(dialog.GetPathName(), message);
  if (!region)
    ShowMessage(message, MB_OK | MB_ICONWARNING);
  return region;
}

void RegisterSteelSectionPages()
{
  RegisterCataloguePageClass(&CSteelSectionPage::classCSteelSectionPage,
                             [](int index) -> CCataloguePage* { return new CSteelSectionPage(index); });
  SetSteelSectionPageClass(&CSteelSectionPage::classCSteelSectionPage);
}
