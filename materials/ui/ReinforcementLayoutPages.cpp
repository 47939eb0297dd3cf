/*
 * Two pages of the catalogue dialog edit reinforcement in place, one the covers and bar rows of a
 * longitudinal bar layout, the other the stirrup shapes of each zone. Both find their catalogue by
 * section type, fetch the element by index in LoadPage and draw it on a default section made for
 * the preview. The handlers write straight into the element, so StorePage only looks the element
 * up again. Each page owns just its preview section; element, shape and preview window are raw
 * pointers, so the preview has to let go of a section before that section is replaced.
 */
#include "materials/ui/ReinforcementLayoutPages.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/radiobut.h>

#include "foundation/Units.h"
#include "foundation/ui/DataExchange.h"
#include "foundation/ui/UnitEdit.h"
#include "foundation/ui/UpDownControl.h"
#include "materials/Concrete.h"
#include "materials/SteelHangerProperty.h"
#include "materials/SteelRodProperty.h"
#include "materials/StirrupShapes.h"
#include "materials/ui/ConcreteSectionPreview.h"
#include "materials/ui/HangerArmsDialog.h"
#include "materials/ui/MaterialPages.h"
#include "materials/ui/ShapePropList.h"
#include "platform/core/MessageSink.h"
#include "platform/core/RuntimeClass.h"
#include "platform/ui/Bitmaps.h"
#include "platform/ui/DialogTemplate.h"
#include "rcsection/ConcreteSection.h"
#include "rcsection/ConcreteShapes.h"
#include "sections/Region.h"

using namespace Platform;

const CRuntimeClass CPropPageSteelRod::classCPropPageSteelRod = {"CPropPageSteelRod", 0xFFFF, nullptr, nullptr};
const CRuntimeClass CPropPageSteelHanger::classCPropPageSteelHanger = {"CPropPageSteelHanger", 0xFFFF, nullptr,
                                                                        nullptr};

namespace {

// Null until SetRodRowDialogHook is called. OnInitDialog reads it once to enable the "..."
// buttons, so a hook set later does not enable them on a page already initialised.
RodRowDialogHook g_rodRowDialog = nullptr;
constexpr int kMaxFitPasses = 4;

// Gives each page class a plain function that the class registration can hold as a pointer; the
// caller receives a raw new page.
template <class Page> CCataloguePage* MakePage(int index)
{
  return new Page(index);
}

// Decimals of the length edits: max(1, trunc(3 - log10 f)), f display
// units to the metre.
int LengthDecimals()
{
  // With centimetres f is 100, so 3 - 2 gives 1 decimal; with millimetres 3 - 3 gives 0, which max
  // lifts to 1; with metres 3 - 0 gives 3. A factor of zero or less would break the logarithm and
  // takes 3 instead.
  const double f = GetDisplayUnitFactor(uqLength);
  return f > 0 ? std::max(1, int(3 - std::log10(f))) : 3;
}

// The base unit stays "m" whatever the user sees, so the values read from these edits go to the
// covers in metres without conversion in the handlers.
void SetLengthUnits(CUnitEdit& edit)
{
  CNumString& text = edit.GetNumString();
  text.SetUnitText("m", GetAppUnitTables().display[uqLength].symbol);
  TNumFormat format = text.GetFormat();
  format.decimals = std::uint8_t(LengthDecimals());
  text.SetFormat(format);
}

void ShowItem(CDlgItemAccess& page, int id, bool show)
{
  if (wxWindow* w = page.GetDlgItem(id))
    w->Show(show);
}

// Must run before MakeImageButton asks for either bitmap. The static local makes the registration
// happen on the first call only, and the art provider is asked when a registered function runs,
// not here.
void RegisterShapeButtonBitmaps()
{
  static const bool registered = [] {
    RegisterBitmapResource(IDB_HANGER_NEW, [] { return wxArtProvider::GetBitmap(wxART_NEW, wxART_BUTTON); });
    RegisterBitmapResource(IDB_HANGER_DELETE,
                           [] { return wxArtProvider::GetBitmap(wxART_DELETE, wxART_BUTTON); });
    return true;
  }();
  (void)registered;
}

// An image button without text in the place of the template's button,
// with its tooltip.
void MakeImageButton(CDlgItemAccess& page, int id, int bitmapId, const char* tip)
{
  wxBitmap bitmap;
  // Without a usable bitmap the template's text button stays. It has the same id as the image
  // button, so the command bindings work with either.
  if (!LoadBitmapResource(bitmapId, bitmap) || !bitmap.IsOk())
    return;
  // The bitmap is captured by reference, so the lambda may run only during this call and must not
  // be kept.
  wxWindow* button = page.ReplaceDlgItem(id, [id, &bitmap](wxWindow* parent, const DlgItem&) -> wxWindow* {
    return new wxBitmapButton(parent, id, bitmap);
  });
  if (button)
    button->SetToolTip(wxString::FromUTF8(tip));
}

// Shapes in one zone (the property's own count answers all its shapes).
int ZoneShapeCount(const TSteelHangerProperty& property, int zone)
{
  // The zone counts from 0 here, while the page's m_zone counts from 1; callers pass m_zone - 1.
  std::vector<TShapeHanger*> shapes;
  property.GetZoneShapes(zone, shapes);
  return int(shapes.size());
}

} // namespace

void SetRodRowDialogHook(RodRowDialogHook hook)
{
  g_rodRowDialog = hook;
}

std::unique_ptr<TSection> CreatePreviewSection(int sectionType)
{
  std::unique_ptr<TRegion> region = CreateDefaultConcreteRegion(sectionType);
  if (!region)
    return nullptr;
  return CreateConcreteSection(std::move(region));
}

// The page constructors call this in a comma expression ahead of the template id, so both
// templates are registered before the base class receives the id. Later calls do nothing.
void RegisterReinforcementLayoutTemplates()
{
  static const bool registered = [] {
    std::vector<DlgItem> sides;
    // Each side adds three items, label, cover edit and rows button, so the grid of 6 holds two
    // sides per line and 12 sides fill six lines. The ids are base + i: raising kMaxCoverSides
    // above 12 would make the rows ids, 6024 to 6035, run into the labels from 6036.
    for (int i = 0; i < kMaxCoverSides; ++i) {
      sides.push_back(Text(IDC_ROD_SIDE_LABEL + i, std::to_string(i + 1)));
      sides.push_back(Edit(IDC_ROD_SIDE_COVER + i).Size(34));
      sides.push_back(Button(IDC_ROD_SIDE_ROWS + i, "...").Size(11, 13));
    }
    RegisterDialogTemplate(
        {IDD_PAGE_STEEL_ROD, "Barre longitudinali",
         Row({Column({Row({Text(IDC_STATIC, "Proprietà"), Edit(IDC_CAT_NAME, DLG_READONLY).Size(77)}),
                      Group(IDC_STATIC, "Copriferri",
                            {Row({Button(IDC_ROD_ASSIGN_ALL, "Assegna a tutti"),
                                  Edit(IDC_ROD_ASSIGN_VALUE).Size(44)}),
                             Grid(6, std::move(sides))})}),
              Custom(IDC_SECTION_PREVIEW_PLACE, 166, 159).Grow().Expand()})});
    // The Custom items, here and in the bar template, only reserve space; OnInitDialog puts the
    // preview, the spins and the shape list in their places by id.
    RegisterDialogTemplate(
        {IDD_PAGE_STEEL_HANGER, "Staffe",
         Row({Column({Row({Text(IDC_STATIC, "Proprietà"), Edit(IDC_CAT_NAME, DLG_READONLY).Size(68)}),
                      Group(IDC_STATIC, "Dati",
                            {Row({Column({Radio(IDC_HANGER_SIMPLE, "Semplice", DLG_GROUP),
                                          Radio(IDC_HANGER_COMPOSITE, "Composta"),
                                          Button(IDC_HANGER_ARMS, "Bracci...")}),
                                  Grid(3, {Text(IDC_HANGER_ZONE_LABEL, "Zona"), Edit(IDC_HANGER_ZONE).Size(27),
                                           Custom(IDC_HANGER_ZONE_SPIN, 11, 13),
                                           Text(IDC_HANGER_SHAPE_LABEL, "Forma"),
                                           Edit(IDC_HANGER_SHAPE).Size(27), Custom(IDC_HANGER_SHAPE_SPIN, 11, 14),
                                           Button(IDC_HANGER_NEW, "New").Size(14, 12),
                                           Button(IDC_HANGER_DELETE, "Del").Size(14, 12)})})}),
                      Custom(IDC_HANGER_LIST_PLACE, 115, 92).Grow().Expand()})
                  .Expand(),
              Custom(IDC_SECTION_PREVIEW_PLACE, 172, 159).Grow().Expand()})});
    return true;
  }();
  (void)registered;
}

void RegisterReinforcementLayoutPageClasses()
{
  static const bool registered = [] {
    RegisterCataloguePageClass(RUNTIME_CLASS(CPropPageSteelRod), MakePage<CPropPageSteelRod>);
    RegisterCataloguePageClass(RUNTIME_CLASS(CPropPageSteelHanger), MakePage<CPropPageSteelHanger>);
    SetRodPageClass(RUNTIME_CLASS(CPropPageSteelRod));
    SetHangerPageClass(RUNTIME_CLASS(CPropPageSteelHanger));
    return true;
  }();
  (void)registered;
}

// ------------------------------------------------------------- bar layouts

CPropPageSteelRod::CPropPageSteelRod(int index)
    : CCataloguePage((RegisterReinforcementLayoutTemplates(), IDD_PAGE_STEEL_ROD), index)
{
}

// Defined here because the header only forward-declares TSection, and the unique_ptr needs the
// complete type to delete it.
CPropPageSteelRod::~CPropPageSteelRod() = default;

// The section type is taken from the element before the base class creates the page, because
// OnInitDialog falls back on it to find a catalogue when none has been set.
bool CPropPageSteelRod::CreatePage(TCatElement* element, int templateId, wxWindow* parent)
{
  if (auto* layout = dynamic_cast<TSteelRodProperty*>(element))
    m_sectionType = layout->m_sectionType;
  return CCataloguePage::CreatePage(element, templateId, parent);
}

// The id is a section type; -1 leaves both the type and the catalogue as they are.
void CPropPageSteelRod::SetCatalogueId(int id)
{
  if (id == -1)
    return;
  m_sectionType = id;
  if (TRodPropertyCatalogue* catalogue = GetRodPropertyCatalogue(id))
    m_catalogue = GetDialogCatalogue(*catalogue);
}

bool CPropPageSteelRod::OnInitDialog()
{
  if (!m_catalogue)
    SetCatalogueId(m_sectionType);
  // At this first call neither the element nor the preview exists yet, which is why RebuildSection
  // checks both. LoadPage below builds the section again for the element it finds.
  RebuildSection();
  if (DDXControlOnce(*this, IDC_ROD_ASSIGN_VALUE, m_assign))
    SetLengthUnits(*m_assign);
  for (int i = 0; i < kMaxCoverSides; ++i) {
    if (DDXControlOnce(*this, IDC_ROD_SIDE_COVER + i, m_covers[i]))
      SetLengthUnits(*m_covers[i]);
    // The side index is captured by value, so each of the twelve controls reports its own side,
    // counted from 0.
    BindKillFocus(IDC_ROD_SIDE_COVER + i, [this, i] { OnSideLeft(i); });
    BindCommand(IDC_ROD_SIDE_ROWS + i, [this, i] { OnSideRows(i); });
    EnableDlgItem(IDC_ROD_SIDE_ROWS + i, g_rodRowDialog != nullptr);
  }
  BindCommand(IDC_ROD_ASSIGN_ALL, [this] { OnAssignAll(); });
  BindKillFocus(IDC_ROD_ASSIGN_VALUE, [this] { OnAssignValueLeft(); });
  m_preview = CreateSectionPreview(this, IDC_SECTION_PREVIEW_PLACE);
  if (m_assign)
    m_assign->SetValue(kResetCover);
  if (m_preview)
    m_preview->SetSection(m_section.get());
  LoadPage(GetCurrentIndex());
  return true;
}

// The preview keeps raw pointers to the cover and the section, and the assignment to m_section
// destroys the old section. Detaching first keeps the preview from drawing a deleted one. The new
// section is then enlarged for the element, if there is one; m_section is null for a type without
// a default region.
void CPropPageSteelRod::RebuildSection()
{
  if (m_preview)
    m_preview->SetCover(nullptr), m_preview->SetSection(nullptr);
  m_section = CreatePreviewSection(m_sectionType);
  if (m_section && m_element)
    m_element->EnlargeSectionToFit(m_section.get());
}

// Returns 1 when the index leads to a bar layout, and 0 for an index out of range, a missing
// catalogue or an element of another class. In those cases m_element is null and the handlers that
// edit it do nothing.
int CPropPageSteelRod::LoadPage(int index)
{
  SetCurrentIndex(index);
  m_element = nullptr;
  if (m_catalogue && index >= 0 && index < m_catalogue->GetItemCount())
    m_element = dynamic_cast<TSteelRodProperty*>(m_catalogue->GetElementAt(index));
  if (!m_element)
    return 0;
  // The element's own type wins over the one set earlier, and it must be stored before
  // RebuildSection, which builds from m_sectionType.
  m_sectionType = m_element->m_sectionType;
  RebuildSection();
  TSteelCover* cover = m_element->m_cover.get();
  // Bounded by both counts: a layout with 4 covers fills edits 0 to 3, and one with more than 12
  // never reaches past the array.
  for (int i = 0; cover && i < std::min(kMaxCoverSides, cover->GetCoverCount()); ++i)
    if (m_covers[i])
      m_covers[i]->SetValue(cover->GetCover(i));
  // RebuildSection has detached the preview, so it gets the new section here; RefreshPreview then
  // hands it the cover.
  if (m_preview)
    m_preview->SetSection(m_section.get());
  RefreshPreview();
  SetDlgItemText(IDC_CAT_NAME, m_element->GetName());
  ShowSideControls();
  return 1;
}

int CPropPageSteelRod::StorePage()
{
  if (m_catalogue && GetCurrentIndex() >= 0 && GetCurrentIndex() < m_catalogue->GetItemCount())
    m_element = dynamic_cast<TSteelRodProperty*>(m_catalogue->GetElementAt(GetCurrentIndex()));
  return 1; // the handlers have written every change
}

// The counter is cleared before the early return, so GetLastFitPasses gives 0 when there is no
// section or preview to work on.
void CPropPageSteelRod::RefreshPreview()
{
  m_fitPasses = 0;
  if (!m_section || !m_preview)
    return;
  m_preview->ZoomToFit();
  // Each pass rebuilds the cover polygons on the grown section; a section
  // that keeps growing stops after the fourth.
  while (m_fitPasses < kMaxFitPasses) {
    ++m_fitPasses;
    m_preview->SetCover(m_element ? m_element->m_cover.get() : nullptr);
    // False means the section no longer had to grow. If it grows on the first two passes and not
    // on the third, the loop ends with m_fitPasses at 3.
    if (!m_preview->FitSectionToHanger())
      break;
  }
}

// The visible sides follow the row count of the layout's poser, not the number of covers. With 4
// rows the controls of sides 0 to 3 show and the other eight are hidden; without an element or a
// poser all are hidden. Layout then redistributes the space.
void CPropPageSteelRod::ShowSideControls()
{
  const int n = m_element && m_element->m_poser ? m_element->m_poser->GetRowCount() : 0;
  for (int i = 0; i < kMaxCoverSides; ++i) {
    ShowItem(*this, IDC_ROD_SIDE_LABEL + i, i < n);
    ShowItem(*this, IDC_ROD_SIDE_COVER + i, i < n);
    ShowItem(*this, IDC_ROD_SIDE_ROWS + i, i < n);
  }
  Layout();
}

// Applies one cover to every side, including sides beyond the twelve that have an edit. The
// changed mark is set for each cover written, even when the value is the same as before.
void CPropPageSteelRod::OnAssignAll()
{
  if (!m_assign || !m_element || !m_element->m_cover)
    return;
  m_assign->ApplyText();
  const double value = m_assign->GetValue();
  // Written as a negated comparison so that NaN is refused along with negative values; zero is
  // accepted.
  if (!(value >= 0)) {
    ShowPageError("Valore del copriferro non valido");
    m_assign->SetValue(kResetCover);
    return;
  }
  TSteelCover& cover = *m_element->m_cover;
  for (int i = 0; i < cover.GetCoverCount(); ++i) {
    m_element->m_attribute |= kCatElementChanged;
    if (i < kMaxCoverSides && m_covers[i])
      m_covers[i]->SetValue(value);
    // No section is passed per side; the polygons are built once after the loop, when all covers
    // have their new value.
    cover.SetCover(value, i, nullptr);
  }
  if (m_section)
    cover.BuildCoverPolygons(m_section.get());
  RefreshPreview();
}

// Leaving the edit only redraws the preview. The value reaches the covers when the assign button
// is pressed.
void CPropPageSteelRod::OnAssignValueLeft()
{
  RefreshPreview();
}

// Runs each time the focus leaves a side's edit, edited or not, so the changed mark depends on
// what SetCover returns. Unlike OnAssignAll it passes the preview section along with the single
// cover. A refused value returns before SetCover.
void CPropPageSteelRod::OnSideLeft(int side)
{
  if (!m_section || !m_element || !m_element->m_cover || !m_covers[side])
    return;
  m_covers[side]->ApplyText();
  const double value = m_covers[side]->GetValue();
  if (!(value >= 0)) {
    ShowPageError("Valore del copriferro non valido");
    m_covers[side]->SetValue(kResetCover);
    return;
  }
  if (m_element->m_cover->SetCover(value, side, m_section.get()))
    m_element->m_attribute |= kCatElementChanged;
  RefreshPreview();
}

// The hook's dialog works on the element itself, and OK marks it changed. The preview is refreshed
// after Cancel too. The section handed over can be null, for a type without a default region.
void CPropPageSteelRod::OnSideRows(int side)
{
  if (!g_rodRowDialog || !m_element)
    return;
  if (g_rodRowDialog(this, *m_element, m_section.get(), side) == IDOK)
    m_element->m_attribute |= kCatElementChanged;
  RefreshPreview();
}

// ------------------------------------------------------------- stirrups

CPropPageSteelHanger::CPropPageSteelHanger(int index)
    : CCataloguePage((RegisterReinforcementLayoutTemplates(), IDD_PAGE_STEEL_HANGER), index)
{
}

// Child windows live until the base window is destroyed, which comes after m_section is released,
// so the preview must drop its pointers here in the destructor body.
CPropPageSteelHanger::~CPropPageSteelHanger()
{
  if (m_preview)
    m_preview->SetHanger(nullptr, -1, -1), m_preview->SetSection(nullptr);
}

bool CPropPageSteelHanger::CreatePage(TCatElement* element, int templateId, wxWindow* parent)
{
  if (auto* property = dynamic_cast<TSteelHangerProperty*>(element))
    m_sectionType = property->m_sectionType;
  return CCataloguePage::CreatePage(element, templateId, parent);
}

void CPropPageSteelHanger::SetCatalogueId(int id)
{
  if (id == -1)
    return;
  m_sectionType = id;
  if (THangerPropertyCatalogue* catalogue = GetHangerPropertyCatalogue(id))
    m_catalogue = GetDialogCatalogue(*catalogue);
}

bool CPropPageSteelHanger::OnInitDialog()
{
  if (!m_catalogue)
    SetCatalogueId(m_sectionType);
  // The bitmaps come before the image buttons that load them, and the buttons are replaced before
  // the commands are bound by id.
  RegisterShapeButtonBitmaps();
  ReplaceWithUpDown(*this, IDC_HANGER_ZONE_SPIN, [this](int step) { StepZone(step); });
  ReplaceWithUpDown(*this, IDC_HANGER_SHAPE_SPIN, [this](int step) { StepShape(step); });
  MakeImageButton(*this, IDC_HANGER_NEW, IDB_HANGER_NEW, "Nuova forma di staffe");
  MakeImageButton(*this, IDC_HANGER_DELETE, IDB_HANGER_DELETE, "Cancella la forma di staffe corrente");
  BindCommand(IDC_HANGER_NEW, [this] { OnNewShape(); });
  BindCommand(IDC_HANGER_DELETE, [this] { OnDeleteShape(); });
  BindCommand(IDC_HANGER_SIMPLE, [this] { OnComposite(0); });
  BindCommand(IDC_HANGER_COMPOSITE, [this] { OnComposite(1); });
  BindCommand(IDC_HANGER_ARMS, [this] { OnArms(); });
  m_preview = CreateSectionPreview(this, IDC_SECTION_PREVIEW_PLACE);
  m_list = static_cast<CShapePropList*>(
      ReplaceDlgItem(IDC_HANGER_LIST_PLACE, [](wxWindow* parent, const DlgItem& item) -> wxWindow* {
        return new CShapePropList(parent, item.id);
      }));
  // The list ignores edits while it has no owner, so the owner is set before LoadPage gives it a
  // shape.
  if (m_list)
    m_list->SetOwner(this);
  LoadPage(GetCurrentIndex());
  return true;
}

// The preview drops stirrup and section before the old section is destroyed. Enlarging the new one
// for the element is left to LoadPage here.
void CPropPageSteelHanger::RebuildSection()
{
  if (m_preview)
    m_preview->SetHanger(nullptr, -1, -1), m_preview->SetSection(nullptr);
  m_section = CreatePreviewSection(m_sectionType);
}

// Each load starts again at zone 1, shape 1. SelectShape comes after both numbers are set because
// it looks the shape up by them. Returns 0 when no stirrup property is found at the index.
int CPropPageSteelHanger::LoadPage(int index)
{
  SetCurrentIndex(index);
  if (!m_catalogue)
    return 0;
  m_element = nullptr;
  if (index >= 0 && index < m_catalogue->GetItemCount())
    m_element = dynamic_cast<TSteelHangerProperty*>(m_catalogue->GetElementAt(index));
  if (!m_element)
    return 0;
  m_sectionType = m_element->m_sectionType;
  RebuildSection();
  m_zone = 1;
  m_shapeNumber = 1;
  // The flags hold one entry per zone, and a missing entry counts as simple.
  m_composite = m_element->m_zoneFlags.empty() ? 0 : (m_element->m_zoneFlags[0] ? 1 : 0);
  SelectShape();
  if (m_section) {
    // The section is enlarged before the preview receives it, so the zoom fits the final size.
    m_element->EnlargeSectionToFit(m_section.get());
    if (m_preview) {
      m_preview->SetSection(m_section.get());
      m_preview->SetHanger(m_element, 0, m_zone - 1);
      m_preview->ZoomToFit();
    }
  }
  SetDlgItemText(IDC_CAT_NAME, m_element->GetName());
  UpdateControls();
  return 1;
}

int CPropPageSteelHanger::StorePage()
{
  if (m_catalogue && GetCurrentIndex() >= 0 && GetCurrentIndex() < m_catalogue->GetItemCount())
    m_element = dynamic_cast<TSteelHangerProperty*>(m_catalogue->GetElementAt(GetCurrentIndex()));
  return 1; // the handlers have written every change
}

// Brings preview and controls in line with m_zone, m_shapeNumber and m_composite, and is called
// after each of them changes. It does not touch the shape list, so the list can ask for it from
// inside its own change handler.
void CPropPageSteelHanger::UpdateControls()
{
  if (m_preview && m_element) {
    m_preview->SetHanger(m_element, 0, m_zone - 1);
    m_preview->ZoomToFit();
  }
  // Zone controls appear only when the section type has at least two zones.
  const bool zones = m_section && GetHangerZoneCount(m_sectionType) >= 2;
  for (int id : {IDC_HANGER_ZONE_LABEL, IDC_HANGER_ZONE, IDC_HANGER_ZONE_SPIN})
    ShowItem(*this, id, zones);
  const bool composite = m_composite == 1;
  for (int id : {IDC_HANGER_SHAPE_LABEL, IDC_HANGER_SHAPE, IDC_HANGER_SHAPE_SPIN, IDC_HANGER_NEW, IDC_HANGER_DELETE})
    ShowItem(*this, id, composite);
  const int count = m_element ? ZoneShapeCount(*m_element, m_zone - 1) : 0;
  // The last shape of a zone cannot be deleted: the button needs two or more.
  EnableDlgItem(IDC_HANGER_DELETE, count > 1);
  SetDlgItemText(IDC_HANGER_ZONE, std::to_string(m_zone));
  SetDlgItemText(IDC_HANGER_SHAPE, std::to_string(m_shapeNumber));
  // Setting a wxRadioButton from code sends no command event, so this does not lead back into
  // OnComposite.
  if (auto* simple = GetDlgItemAs<wxRadioButton>(IDC_HANGER_SIMPLE))
    simple->SetValue(!composite);
  if (auto* multiple = GetDlgItemAs<wxRadioButton>(IDC_HANGER_COMPOSITE))
    multiple->SetValue(composite);
  Layout();
}

void CPropPageSteelHanger::UpdateView()
{
  UpdateControls();
}

// Turns the 1-based zone and shape numbers into the 0-based ones of the property and gives the
// result, possibly null, to the list, which rebuilds its rows. m_shape is not owned, so it must be
// fetched again after any change of zone, number or shapes.
void CPropPageSteelHanger::SelectShape()
{
  m_shape = m_element ? m_element->GetZoneShape(m_zone - 1, m_shapeNumber - 1) : nullptr;
  if (m_list)
    m_list->SetShape(m_shape);
}

void CPropPageSteelHanger::StepZone(int step)
{
  const int zone = m_zone + step;
  if (!m_element || zone < 1 || zone > GetHangerZoneCount(m_sectionType))
    return; // a step out of range is ignored
  m_zone = zone;
  // The number belongs to the zone just left; the new zone may have fewer shapes.
  m_shapeNumber = 1;
  const std::size_t z = std::size_t(m_zone - 1);
  m_composite = z < m_element->m_zoneFlags.size() && m_element->m_zoneFlags[z] ? 1 : 0;
  SelectShape();
  UpdateControls();
}

void CPropPageSteelHanger::StepShape(int step)
{
  const int count = m_element ? ZoneShapeCount(*m_element, m_zone - 1) : 0;
  const int number = m_shapeNumber + step;
  // With 3 shapes, a step of +1 from number 3 gives 4 and is ignored, as is a step of -1 from
  // number 1.
  if (number < 1 || number > count)
    return;
  m_shapeNumber = number;
  SelectShape();
  UpdateControls();
}

void CPropPageSteelHanger::OnNewShape()
{
  if (!m_element)
    return;
  // One past the last: with 2 shapes the number becomes 3 and index 2 is passed to
  // ReplaceZoneShape. Every new shape starts as a rectangular one, whose kind can then be changed
  // in the list.
  m_shapeNumber = ZoneShapeCount(*m_element, m_zone - 1) + 1;
  auto shape = std::make_unique<TShapeRectHanger>();
  shape->BuildFormulas(true);
  m_element->ReplaceZoneShape(m_zone - 1, m_shapeNumber - 1, std::move(shape));
  SelectShape();
  m_element->m_attribute |= kCatElementChanged;
  UpdateControls();
}

void CPropPageSteelHanger::OnDeleteShape()
{
  if (!m_element || !m_shape)
    return;
  if (ShowMessage("Eliminare la forma corrente?", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // m_shape still points at the removed shape after this call and must not be used until
  // SelectShape fetches another.
  m_element->RemoveZoneShape(m_zone - 1, m_shape);
  m_element->m_attribute |= kCatElementChanged;
  m_shapeNumber = 1;
  SelectShape();
  UpdateControls();
}

// Called by the list while it handles a change of its kind row. Going through SelectShape would
// make the list clear itself, deleting the very row whose event is running, so only m_shape is
// updated here. The property takes ownership of the new shape.
void CPropPageSteelHanger::ReplaceCurrentShape(std::unique_ptr<TShapeHanger> shape)
{
  if (!m_element || !shape)
    return;
  m_element->ReplaceZoneShape(m_zone - 1, m_shapeNumber - 1, std::move(shape));
  m_element->m_attribute |= kCatElementChanged;
  // The list rebuilds its own variables; it only learns the new shape.
  m_shape = m_element->GetZoneShape(m_zone - 1, m_shapeNumber - 1);
}

// The choice between simple and composite is made per zone.
void CPropPageSteelHanger::OnComposite(int value)
{
  if (!m_element)
    return;
  const std::size_t z = std::size_t(m_zone - 1);
  // Read before SetZoneComposite overwrites the flag, so that choosing the mode already in force
  // does not mark the element as changed.
  const int before = z < m_element->m_zoneFlags.size() && m_element->m_zoneFlags[z] ? 1 : 0;
  m_composite = value;
  m_element->SetZoneComposite(m_zone - 1, std::uint8_t(value));
  // Back to simple drops shapes: the users of the property must hear of it.
  if (value != before)
    m_element->m_attribute |= kCatElementChanged;
  // A simple zone offers no shape number to step through, so the selection returns to the first.
  if (value == 0)
    m_shapeNumber = 1;
  SelectShape();
  UpdateControls();
}

// The dialog's results are copied only after OK.
void CPropPageSteelHanger::OnArms()
{
  if (!m_element)
    return;
  CDlgHangerArms dialog(m_element, this);
  if (dialog.DoModal() != IDOK)
    return;
  // m_attribute is a set of bits that also carries the changed mark, so the automatic-legs bit is
  // set or cleared alone.
  if (dialog.m_mode == 0)
    m_element->m_attribute |= kHangerAutomaticLegs;
  else
    m_element->m_attribute &= ~kHangerAutomaticLegs;
  m_element->m_horizontalLegs = std::int16_t(dialog.m_counts[0]);
  m_element->m_verticalLegs = std::int16_t(dialog.m_counts[1]);
}
