// The bar-layout and stirrup pages and the leg dialog, driven through
// their controls on the standard catalogues, with the section preview.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>

#include "materials/SteelHangerProperty.h"
#include "materials/SteelRodProperty.h"
#include "materials/StirrupShapes.h"
#include "materials/ui/CatalogueDialog.h"
#include "materials/ui/ConcreteSectionPreview.h"
#include "materials/ui/HangerArmsDialog.h"
#include "materials/ui/LimitStatePages.h"
#include "materials/ui/MaterialPages.h"
#include "materials/ui/PageTestSupport.h"
#include "materials/ui/ReinforcementLayoutPages.h"
#include "materials/ui/ShapePropList.h"
#include "rcsection/ConcreteSection.h"
#include "sections/Region.h"
#include "sections/Section.h"
#include "support/PictureMatch.h"

using namespace PageTest;

namespace {

// Linear search that answers the first element with the name, or -1 when none has it.
template <class Catalogue> int IndexOf(const Catalogue& catalogue, const std::string& name)
{
  for (int i = 0; i < catalogue.GetItemCount(); ++i)
    if (catalogue.GetAt(i)->m_name == name)
      return i;
  return -1;
}

// Shared start and end of the page tests: classes and shape hooks are registered, then both
// families of default catalogues are built, and they are freed again after each test.
struct LayoutPages : testing::Test {
  void SetUp() override
  {
    RegisterConcreteSectionClasses();
    RegisterStirrupShapes();
    InstallStirrupShapeHooks();
    RegisterMaterialPageClasses();
    // A fatal failure here makes gtest skip the test body, so no test runs on half-built
    // catalogues. TearDown still runs.
    ASSERT_EQ(BuildDefaultRodCatalogues(0), 1);
    ASSERT_EQ(BuildDefaultHangerCatalogues(0), 1);
  }
  void TearDown() override
  {
    // The hook is global. Left in place by the test that installs one, it would enable the bar-row
    // buttons in later tests that expect them disabled.
    SetRodRowDialogHook(nullptr);
    FreeRodPropertyCatalogues();
    FreeHangerPropertyCatalogues();
  }
};

// A page of the element `name` of a section type's catalogue, hosted as
// the catalogue dialog hosts it.
template <class Page, class Element> struct LayoutPage {
  // Looks the element up by name and hands the page that very object, not a copy. Edits made
  // through the controls can therefore be read back at once from `element`.
  template <class Catalogue> LayoutPage(Catalogue* catalogue, const std::string& name)
  {
    index = IndexOf(*catalogue, name);
    // The fatal assertions of gtest return from the function and cannot be used in a constructor,
    // so failures are recorded with EXPECT here.
    EXPECT_GE(index, 0) << name;
    element = catalogue->GetAt(index);
    host = new wxDialog(nullptr, wxID_ANY, "Test", wxDefaultPosition, wxSize(720, 520));
    page = new Page(index);
    EXPECT_TRUE(page->CreatePage(element, page->GetTemplateId(), host));
    page->SetSize(host->GetClientSize());
    host->Show();
    GuiTest::Pump();
  }
  ~LayoutPage()
  {
    // For a top-level window wxWidgets puts off the deletion until events are handled, so Destroy
    // alone would leave the page alive with its pointer into the catalogue.
    host->Destroy();
    GuiTest::Pump(); // gone before the catalogues are freed
  }
  // A control that does not exist counts as not shown. IsShown reports the control's own state,
  // whether or not its parents are visible.
  bool Shown(int id) const { return page->GetDlgItem(id) && page->GetDlgItem(id)->IsShown(); }
  bool Enabled(int id) const { return page->GetDlgItem(id) && page->GetDlgItem(id)->IsEnabled(); }
  // ProcessWindowEvent runs the handlers before it returns, so callers can check results on the
  // next line without pumping. Command events also travel up to the page, while a focus event
  // stays with the control.
  void Send(int id, wxEvent& event)
  {
    wxWindow* control = page->GetDlgItem(id);
    ASSERT_NE(control, nullptr) << id;
    event.SetEventObject(control);
    control->ProcessWindowEvent(event);
  }
  void Click(int id)
  {
    // The class of the control picks the event: a radio button sends wxEVT_RADIOBUTTON, anything
    // else is treated as a push button.
    wxCommandEvent event(dynamic_cast<wxRadioButton*>(page->GetDlgItem(id)) ? wxEVT_RADIOBUTTON : wxEVT_BUTTON, id);
    // Sending the event does not move the radio button itself, so it is set first. A handler that
    // reads the control would otherwise see the old choice.
    if (auto* radio = dynamic_cast<wxRadioButton*>(page->GetDlgItem(id)))
      radio->SetValue(true);
    Send(id, event);
  }
  void Type(int id, const char* text)
  {
    auto* edit = page->template GetDlgItemAs<CUnitEdit>(id);
    ASSERT_NE(edit, nullptr) << id;
    // The qualified call enters plain text as a user would. CUnitEdit's own SetValue takes a
    // number in base units instead.
    edit->wxTextCtrl::SetValue(text);
  }
  // Typing alone commits nothing. The page takes over a side's cover when its field loses the
  // focus, which this simulates.
  void Leave(int id)
  {
    wxFocusEvent event(wxEVT_KILL_FOCUS, id);
    Send(id, event);
  }
  void Spin(int id, int step)
  {
    // Only the sign of `step` matters: a positive one sends a single up event, any other value a
    // single down event.
    wxSpinEvent event(step > 0 ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, id);
    Send(id, event);
  }

  int index = -1;
  // Belongs to the catalogue, so it is valid only while the fixture's catalogues exist.
  Element* element = nullptr;
  wxDialog* host = nullptr;
  // A child window of `host`, which deletes it together with itself.
  Page* page = nullptr;
};

// Lengths shown in centimetres.
struct CentimetreUnits {
  // Changes only how lengths are shown and typed. The base units stay, so values read from fields
  // and elements are still metres.
  CentimetreUnits()
  {
    TUnitSystemTexts display = kSIDisplayUnits;
    display[uqLength] = "cm";
    EXPECT_EQ(tables.SetUnits(kProductBaseUnits, display), 1);
    SetAppUnitTables(&tables);
  }
  // The program holds a pointer to the `tables` member, so it has to be withdrawn before this
  // object goes.
  ~CentimetreUnits() { SetAppUnitTables(nullptr); }
  TAppUnitTables tables;
};

using RodPage = LayoutPage<CPropPageSteelRod, TSteelRodProperty>;
using HangerPage = LayoutPage<CPropPageSteelHanger, TSteelHangerProperty>;

// `zone` counts from 0 here, while the page's GetZone counts from 1: zone 2 of the page is zone 1
// in this call. The count falls when shapes are deleted, so one vector can be reused between
// calls.
int ZoneShapes(const TSteelHangerProperty& property, int zone, std::vector<TShapeHanger*>& shapes)
{
  property.GetZoneShapes(zone, shapes);
  return int(shapes.size());
}

bool Changed(const TCatElement& element)
{
  return (element.m_attribute & kCatElementChanged) != 0;
}

} // namespace

TEST_F(LayoutPages, ElementsAnswerThePagesThatEditThem)
{
  TSteelRodProperty layout;
  TSteelHangerProperty stirrups;
  EXPECT_EQ(layout.GetPageClass(0), RUNTIME_CLASS(CPropPageSteelRod));
  EXPECT_EQ(stirrups.GetPageClass(0), RUNTIME_CLASS(CPropPageSteelHanger));
  // Index 0 gives the one page of the element, and null for index 1 marks the end of its pages.
  EXPECT_EQ(layout.GetPageClass(1), nullptr);
  std::unique_ptr<CCataloguePage> page(CreateCataloguePage(RUNTIME_CLASS(CPropPageSteelRod), 2));
  // The cast answers null both for a missing page and for one of another class, so one check
  // covers both.
  ASSERT_NE(dynamic_cast<CPropPageSteelRod*>(page.get()), nullptr);
  EXPECT_EQ(page->GetCurrentIndex(), 2);
}

// A rectangle 0.2 x 0.4 m with a cover of 0.105 m: the inward offset turns
// the 0.2 m edge into a reversed edge of 0.01 m, so every dimension grows
// by (2 * 0.01 + 0.2) / 0.2 = 1.1; a cover that fits changes nothing.
TEST(SectionPreview, FitSectionToHangerGrowsTheSectionWhenACoverEdgeReverses)
{
  // This test does not use the fixture, so it registers the section classes itself before asking
  // for a preview section.
  RegisterConcreteSectionClasses();
  wxDialog host(nullptr, wxID_ANY, "Test", wxDefaultPosition, wxSize(300, 300));
  auto* preview = new CCatConcreteSectionWnd;
  const T2DRect world{0, 0, 10, 10};
  ASSERT_TRUE(preview->CreateGraphic(0, CRect{0, 0, 200, 200}, &world, &host, IDC_SECTION_PREVIEW));
  const struct {
    // At 1.1 the 0.2 m edge becomes 0.22 m, which leaves 0.22 - 2 * 0.105 = 0.01 m between the
    // covers. With 0.028 the original edge already leaves 0.144 m, so the factor is 1.
    double cover, factor;
  } cases[] = {{0.105, 1.1}, {0.028, 1.0}};
  for (const auto& c : cases) {
    std::unique_ptr<TSection> section = CreatePreviewSection(3);
    ASSERT_NE(section, nullptr);
    TRegion& region = *section->GetRegion();
    region.SetDimensions(0.2, 0.4, 0, 0, 0, 0);
    double before[6];
    region.GetDimensionArray(before, 6);
    TSteelCover cover;
    ASSERT_TRUE(cover.SetUniformCover(section.get(), c.cover));
    preview->SetSection(section.get());
    preview->SetCover(&cover);
    // The result tells whether the section was enlarged: 1 when it grew, 0 when the cover already
    // fitted.
    EXPECT_EQ(preview->FitSectionToHanger(), c.factor > 1 ? 1 : 0) << c.cover;
    double after[6];
    region.GetDimensionArray(after, 6);
    for (int i = 0; i < 6; ++i)
      EXPECT_NEAR(after[i], before[i] * c.factor, 1e-12) << c.cover << " dimension " << i;
    // The section and cover are locals of this loop pass while the preview lives on, so it must
    // let go of both before they are destroyed.
    preview->SetCover(nullptr);
    preview->SetSection(nullptr);
  }
}

TEST_F(LayoutPages, BarPageShowsTheSidesOfTheLayoutAndSetsCovers)
{
  RecordedMessages messages;
  RodPage hosted(GetRodPropertyCatalogue(3), "_RettBase");
  TSteelRodProperty& layout = *hosted.element;
  ASSERT_NE(layout.m_cover, nullptr);
  ASSERT_EQ(layout.m_poser->GetRowCount(), 4);
  // The controls of the sides have consecutive ids, so side i is the first id plus i. A rectangle
  // uses four, and the rest up to kMaxCoverSides must be hidden.
  for (int i = 0; i < kMaxCoverSides; ++i) {
    EXPECT_EQ(hosted.Shown(IDC_ROD_SIDE_COVER + i), i < 4) << i;
    EXPECT_EQ(hosted.Shown(IDC_ROD_SIDE_LABEL + i), i < 4) << i;
    EXPECT_EQ(hosted.Shown(IDC_ROD_SIDE_ROWS + i), i < 4) << i;
  }
  EXPECT_FALSE(hosted.Enabled(IDC_ROD_SIDE_ROWS)); // no bar-row dialog registered
  EXPECT_EQ(hosted.page->GetDlgItemText(IDC_CAT_NAME), "_RettBase");
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(hosted.page->GetDlgItemAs<CUnitEdit>(IDC_ROD_SIDE_COVER + i)->GetValue(), 0.028, 1e-12);
  ASSERT_NE(hosted.page->GetPreview(), nullptr);
  // The page and its preview share one section object, so what the page changes in it is what gets
  // drawn.
  EXPECT_EQ(hosted.page->GetPreview()->GetSection(), hosted.page->GetPreviewSection());
  EXPECT_EQ(hosted.page->GetLastFitPasses(), 1); // 0.028 fits at once

  // Assign to all: refused negative, then every side.
  hosted.Type(IDC_ROD_ASSIGN_VALUE, "-0.01");
  hosted.Click(IDC_ROD_ASSIGN_ALL);
  EXPECT_EQ(messages.texts, std::vector<std::string>{"Valore del copriferro non valido"});
  // After a refusal the field goes back to kResetCover instead of keeping the bad text, and
  // neither the covers nor the changed flag are touched.
  EXPECT_NEAR(hosted.page->GetDlgItemAs<CUnitEdit>(IDC_ROD_ASSIGN_VALUE)->GetValue(), kResetCover, 1e-12);
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(layout.m_cover->GetCover(i), 0.028, 1e-12);
  EXPECT_FALSE(Changed(layout));

  hosted.Type(IDC_ROD_ASSIGN_VALUE, "0.04");
  hosted.Click(IDC_ROD_ASSIGN_ALL);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(layout.m_cover->GetCover(i), 0.04, 1e-12) << i;
    // Assign to all must also refresh the four side fields, or leaving one of them later could
    // write an old value back.
    EXPECT_NEAR(hosted.page->GetDlgItemAs<CUnitEdit>(IDC_ROD_SIDE_COVER + i)->GetValue(), 0.04, 1e-12);
  }
  EXPECT_TRUE(Changed(layout));

  // One side: refused negative keeps the side, a new value changes only it.
  layout.m_attribute &= ~kCatElementChanged;
  // Messages accumulate in the recorder. Emptying it lets the next comparison expect exactly one
  // text.
  messages.texts.clear();
  hosted.Type(IDC_ROD_SIDE_COVER + 1, "-0.002");
  // Leaving the field triggers the check. The side keeps its 0.04 although the field itself is
  // reset.
  hosted.Leave(IDC_ROD_SIDE_COVER + 1);
  EXPECT_EQ(messages.texts, std::vector<std::string>{"Valore del copriferro non valido"});
  EXPECT_NEAR(layout.m_cover->GetCover(1), 0.04, 1e-12);
  EXPECT_NEAR(hosted.page->GetDlgItemAs<CUnitEdit>(IDC_ROD_SIDE_COVER + 1)->GetValue(), kResetCover, 1e-12);
  EXPECT_FALSE(Changed(layout));
  hosted.Type(IDC_ROD_SIDE_COVER + 1, "0.05");
  hosted.Leave(IDC_ROD_SIDE_COVER + 1);
  EXPECT_NEAR(layout.m_cover->GetCover(1), 0.05, 1e-12);
  EXPECT_NEAR(layout.m_cover->GetCover(0), 0.04, 1e-12);
  EXPECT_TRUE(Changed(layout));
}

// Covers of 0.2 m on the default rectangle 0.3 x 0.4 m reverse the 0.3 m
// edges into edges of 0.1 m: the section grows by (2 * 0.1 + 0.3) / 0.3 =
// 5/3 to 0.5 x 0.667 m, where the covers fit; the second pass ends the
// refresh.
TEST_F(LayoutPages, BarPageGrowsThePreviewUntilTheCoversFit)
{
  RodPage hosted(GetRodPropertyCatalogue(3), "_RettBase");
  hosted.Type(IDC_ROD_ASSIGN_VALUE, "0.2");
  // The cover is applied to all sides, and the refresh of the preview happens within this click,
  // so the pass count can be read straight after it.
  hosted.Click(IDC_ROD_ASSIGN_ALL);
  EXPECT_EQ(hosted.page->GetLastFitPasses(), 2);
  double p[6];
  hosted.page->GetPreviewSection()->GetRegion()->GetDimensionArray(p, 6);
  EXPECT_NEAR(p[0], 0.5, 1e-9);
  // The height has to grow by the same 5/3 as the width, although 0.4 m already had room for two
  // covers of 0.2 m without reversing. The section keeps its proportions.
  EXPECT_NEAR(p[1], 0.4 * 5 / 3, 1e-9);
}

TEST_F(LayoutPages, BarRowButtonsOpenTheRegisteredDialog)
{
  // Static, so that the hook lambda can reach them without a capture. They outlive the test, which
  // is why the list is emptied before use.
  static std::vector<int> sides;
  static int answer;
  sides.clear();
  SetRodRowDialogHook([](wxWindow*, TSteelRodProperty&, TSection* section, int side) {
    EXPECT_NE(section, nullptr);
    sides.push_back(side);
    return answer;
  });
  // The page is created after the hook is registered, and its row buttons are then expected to be
  // enabled.
  RodPage hosted(GetRodPropertyCatalogue(3), "_RettBase");
  EXPECT_TRUE(hosted.Enabled(IDC_ROD_SIDE_ROWS + 2));
  answer = IDCANCEL;
  hosted.Click(IDC_ROD_SIDE_ROWS + 2);
  EXPECT_FALSE(Changed(*hosted.element));
  answer = IDOK;
  hosted.Click(IDC_ROD_SIDE_ROWS + 3);
  // The hook itself alters nothing in the layout. The page takes the answer IDOK as the sign of a
  // change and IDCANCEL as none.
  EXPECT_TRUE(Changed(*hosted.element));
  // The side handed to the dialog is the button's offset from the first id, counted from 0.
  EXPECT_EQ(sides, (std::vector<int>{2, 3}));
}

TEST_F(LayoutPages, StirrupPageZoneControlsFollowTheSectionType)
{
  const struct {
    int type;
    const char* name;
    // Whether the section type divides its stirrups into zones. The rectangle (3) and the circle
    // (1) have a single one, so the zone field and its spin button are hidden.
    bool zones;
  } cases[] = {{3, "_Base", false}, {1, "_Base", false}, {6, "_Base", true}, {7, "_Base", true}, {10, "_Base", true}};
  for (const auto& c : cases) {
    HangerPage hosted(GetHangerPropertyCatalogue(c.type), c.name);
    EXPECT_EQ(hosted.Shown(IDC_HANGER_ZONE), c.zones) << c.type;
    EXPECT_EQ(hosted.Shown(IDC_HANGER_ZONE_SPIN), c.zones) << c.type;
    EXPECT_EQ(hosted.page->GetZone(), 1);
    // Whatever the type, the page starts on zone 1, shape 1, which the element stores at indices 0
    // and 0.
    EXPECT_EQ(hosted.page->GetCurrentShape(), hosted.element->GetZoneShape(0, 0)) << c.type;
  }
}

TEST_F(LayoutPages, StirrupPageSpinsNewAndDeleteShapes)
{
  RecordedMessages messages;
  HangerPage hosted(GetHangerPropertyCatalogue(6), "_Base");
  TSteelHangerProperty& property = *hosted.element;
  CPropPageSteelHanger& page = *hosted.page;
  // The highlighted frame counts from 0, so it is one less than the zone number on the page.
  EXPECT_EQ(page.GetPreview()->GetHighlightedFrame(), 0);

  // Zones 1 and 2 of the T; steps out of range are ignored.
  hosted.Spin(IDC_HANGER_ZONE_SPIN, -1);
  EXPECT_EQ(page.GetZone(), 1);
  hosted.Spin(IDC_HANGER_ZONE_SPIN, 1);
  EXPECT_EQ(page.GetZone(), 2);
  EXPECT_EQ(page.GetDlgItemText(IDC_HANGER_ZONE), "2");
  // The spin must move the current shape along with the zone number, because the edits that follow
  // act on that shape.
  EXPECT_EQ(page.GetCurrentShape(), property.GetZoneShape(1, 0));
  EXPECT_EQ(page.GetPreview()->GetHighlightedFrame(), 1); // the web shaded
  hosted.Spin(IDC_HANGER_ZONE_SPIN, 1);
  EXPECT_EQ(page.GetZone(), 2);

  // Simple: no shape controls; composite: New adds, Del enabled with two.
  EXPECT_FALSE(hosted.Shown(IDC_HANGER_NEW));
  hosted.Click(IDC_HANGER_COMPOSITE);
  EXPECT_TRUE(hosted.Shown(IDC_HANGER_NEW));
  EXPECT_TRUE(hosted.Shown(IDC_HANGER_SHAPE));
  // A zone keeps at least one shape, so Del stays disabled until New has added a second.
  EXPECT_FALSE(hosted.Enabled(IDC_HANGER_DELETE));
  // Cleared so that the check after New shows that New itself marks the element.
  property.m_attribute &= ~kCatElementChanged;
  hosted.Click(IDC_HANGER_NEW);
  std::vector<TShapeHanger*> shapes;
  ASSERT_EQ(ZoneShapes(property, 1, shapes), 2);
  EXPECT_EQ(page.GetShapeNumber(), 2);
  // The new shape goes to the end of the zone's list and becomes the current one.
  EXPECT_EQ(page.GetCurrentShape(), shapes[1]);
  EXPECT_EQ(shapes[1]->GetKind(), 1); // a rectangle
  EXPECT_TRUE(Changed(property));
  EXPECT_TRUE(hosted.Enabled(IDC_HANGER_DELETE));
  // With two shapes a step beyond the second is ignored, just like a zone step out of range.
  hosted.Spin(IDC_HANGER_SHAPE_SPIN, 1);
  EXPECT_EQ(page.GetShapeNumber(), 2);
  hosted.Spin(IDC_HANGER_SHAPE_SPIN, -1);
  EXPECT_EQ(page.GetShapeNumber(), 1);

  // Del asks first; No keeps the shape.
  hosted.Spin(IDC_HANGER_SHAPE_SPIN, 1);
  // The recorder gives this answer to every message that follows, so it decides how the question
  // of Del is answered.
  messages.answer = IDNO;
  hosted.Click(IDC_HANGER_DELETE);
  EXPECT_EQ(messages.texts, std::vector<std::string>{"Eliminare la forma corrente?"});
  EXPECT_EQ(ZoneShapes(property, 1, shapes), 2);
  messages.answer = IDYES;
  hosted.Click(IDC_HANGER_DELETE);
  EXPECT_EQ(ZoneShapes(property, 1, shapes), 1);
  EXPECT_EQ(page.GetShapeNumber(), 1);
  // ZoneShapes has just read the list again. The earlier vector still held the deleted shape, so
  // its pointers could not be used for this comparison.
  EXPECT_EQ(page.GetCurrentShape(), shapes[0]);
  EXPECT_FALSE(hosted.Enabled(IDC_HANGER_DELETE));

  // Back to simple drops all but the first shape and hides the controls.
  hosted.Click(IDC_HANGER_NEW);
  EXPECT_EQ(ZoneShapes(property, 1, shapes), 2);
  hosted.Click(IDC_HANGER_SIMPLE);
  EXPECT_EQ(ZoneShapes(property, 1, shapes), 1);
  EXPECT_FALSE(hosted.Shown(IDC_HANGER_NEW));
  EXPECT_EQ(page.GetCurrentShape(), shapes[0]);
}

TEST_F(LayoutPages, LegDialogCountsAutomaticallyOrTakesManualCounts)
{
  RecordedMessages messages;
  HangerPage hosted(GetHangerPropertyCatalogue(10), "_Base");
  TSteelHangerProperty& property = *hosted.element;
  int h = 0, v = 0;
  ASSERT_EQ(property.CountLegs(h, v, false), 1);
  // Manual counts that differ from each other: the 7 must show up in the dialog, and the 0 is the
  // starting point for the lower limit of the spin.
  property.m_attribute &= ~kHangerAutomaticLegs;
  property.m_horizontalLegs = 7;
  property.m_verticalLegs = 0;

  // Manual: counts editable; a spin never below 0; 300 refused and the
  // dialog stays; then 3 and 5 taken.
  GuiTest::ModalAnswer manual([&](wxDialog* d) {
    auto* dialog = dynamic_cast<CDlgHangerArms*>(d);
    // Any other dialog that appears is cancelled, so the test does not hang in its modal loop.
    if (!dialog)
      return int(wxID_CANCEL);
    // The steps are queued because the dialog is not yet running modally at this point; they run
    // once its loop handles events. `dialog` is captured by value since this local is gone by
    // then.
    dialog->CallAfter([&, dialog] {
      EXPECT_TRUE(dialog->GetDlgItem(IDC_ARMS_COUNT1)->IsEnabled());
      EXPECT_EQ(dialog->GetDlgItemText(IDC_ARMS_COUNT1), "7");
      // The index counts from 0, so 1 is the second count, the one in IDC_ARMS_COUNT2.
      dialog->StepCount(1, -1);
      EXPECT_EQ(dialog->GetDlgItemText(IDC_ARMS_COUNT2), "0");
      dialog->StepCount(1, 1);
      EXPECT_EQ(dialog->GetDlgItemText(IDC_ARMS_COUNT2), "1");
      dialog->SetDlgItemText(IDC_ARMS_COUNT1, "300");
      dialog->SendCommand(Platform::IDOK);
      // The refusal must report once and leave the modal loop running, so the corrected counts can
      // be entered in the same dialog.
      EXPECT_EQ(messages.texts.size(), 1u);
      EXPECT_TRUE(dialog->IsModal());
      dialog->SetDlgItemText(IDC_ARMS_COUNT1, "3");
      dialog->SetDlgItemText(IDC_ARMS_COUNT2, "5");
      dialog->SendCommand(Platform::IDOK);
    });
    // With wxID_NONE no ready answer is given and the dialog runs for real, until the second OK in
    // the queued steps ends it.
    return int(wxID_NONE);
  });
  // Returns only after the dialog has closed, so the property can be checked right after it.
  hosted.Click(IDC_HANGER_ARMS);
  EXPECT_EQ(property.m_horizontalLegs, 3);
  EXPECT_EQ(property.m_verticalLegs, 5);
  EXPECT_EQ(property.m_attribute & kHangerAutomaticLegs, 0);
}

TEST_F(LayoutPages, LegDialogAutomaticDisablesTheCountsAndFillsThem)
{
  HangerPage hosted(GetHangerPropertyCatalogue(10), "_Base");
  TSteelHangerProperty& property = *hosted.element;
  int h = 0, v = 0;
  // The reference result: the same automatic count is expected in the dialog's fields and, after
  // OK, in the property.
  ASSERT_EQ(property.CountLegs(h, v, false), 1);
  property.m_attribute &= ~kHangerAutomaticLegs;
  // Stored counts that the automatic choice has to replace with h and v.
  property.m_horizontalLegs = 9;
  property.m_verticalLegs = 9;
  GuiTest::ModalAnswer automatic([&](wxDialog* d) {
    auto* dialog = dynamic_cast<CDlgHangerArms*>(d);
    if (!dialog)
      return int(wxID_CANCEL);
    dialog->CallAfter([&, dialog] {
      auto* radio = dialog->GetDlgItemAs<wxRadioButton>(IDC_ARMS_AUTOMATIC);
      radio->SetValue(true);
      // SetValue on a radio button sends no event, so the click is delivered by hand to let the
      // dialog react.
      wxCommandEvent click(wxEVT_RADIOBUTTON, IDC_ARMS_AUTOMATIC);
      click.SetEventObject(radio);
      radio->ProcessWindowEvent(click);
      for (int id : {IDC_ARMS_COUNT1, IDC_ARMS_SPIN1, IDC_ARMS_COUNT2, IDC_ARMS_SPIN2})
        EXPECT_FALSE(dialog->GetDlgItem(id)->IsEnabled()) << id;
      EXPECT_EQ(dialog->GetDlgItemText(IDC_ARMS_COUNT1), std::to_string(h));
      EXPECT_EQ(dialog->GetDlgItemText(IDC_ARMS_COUNT2), std::to_string(v));
      dialog->SendCommand(Platform::IDOK);
    });
    return int(wxID_NONE);
  });
  hosted.Click(IDC_HANGER_ARMS);
  // OK stores the mode together with the counts, so the flag cleared above must be set again.
  EXPECT_NE(property.m_attribute & kHangerAutomaticLegs, 0);
  EXPECT_EQ(property.m_horizontalLegs, h);
  EXPECT_EQ(property.m_verticalLegs, v);
}

namespace {

// Names of the list's items in their order (groups included).
std::vector<std::string> ItemNames(CShapePropList& list)
{
  std::vector<std::string> names;
  // This iteration also visits groups and the items inside collapsed ones, so the result does not
  // depend on what is expanded.
  for (wxPropertyGridIterator it = list.GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
    names.push_back((*it)->GetLabel().utf8_string());
  return names;
}

wxPGProperty* Item(CShapePropList& list, const char* name)
{
  // Items are found by the label on screen, so a name that the current shape does not have gives
  // null and a recorded failure.
  wxPGProperty* item = list.GetPropertyByLabel(wxString::FromUTF8(name));
  EXPECT_NE(item, nullptr) << name;
  return item;
}

std::string Shown(CShapePropList& list, const char* name)
{
  wxPGProperty* item = Item(list, name);
  // An empty string for a missing item lets the caller's comparison fail normally instead of using
  // a null pointer.
  return item ? item->GetValueAsString().utf8_string() : std::string();
}


} // namespace

TEST_F(LayoutPages, ShapeListShowsKindRotationAndVariablesInDisplayUnits)
{
  CentimetreUnits units;
  HangerPage hosted(GetHangerPropertyCatalogue(3), "_Base");
  CShapePropList* list = hosted.page->GetShapeList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetShape(), hosted.page->GetCurrentShape());
  const std::vector<std::string> names = ItemNames(*list);
  ASSERT_GE(names.size(), 5u);
  // The first four entries are the same for a shape of any kind: a group with kind and rotation,
  // then the heading of the variables. What follows depends on the kind.
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
            (std::vector<std::string>{"Forma", "Tipo staffe", "Rotazione", "Variabili"}));
  EXPECT_EQ(Shown(*list, "Tipo staffe"), "Rettangolare");
  EXPECT_EQ(Shown(*list, "Rotazione"), "0°");
  // Every kind that has a name, none empty.
  const wxPGChoices& kinds = Item(*list, "Tipo staffe")->GetChoices();
  std::vector<std::string> expected;
  // Kinds without a name are left out of the choices, so a position in the list need not equal the
  // kind number. Code that selects a kind should look its label up.
  for (int k = 0; k <= 10; ++k)
    if (!GetHangerShapeName(k).empty())
      expected.push_back(GetHangerShapeName(k));
  ASSERT_EQ(kinds.GetCount(), expected.size());
  for (unsigned i = 0; i < kinds.GetCount(); ++i)
    EXPECT_EQ(kinds.GetLabel(i).utf8_string(), expected[i]);
  // A2 0.025 m in cm with one decimal (cm give 1 decimal).
  EXPECT_EQ(Shown(*list, "A2"), "2.5 cm");
  // The help text tells the two sorts of parameter apart: A2 is a dimension, GANCI an option.
  EXPECT_EQ(Item(*list, "A2")->GetHelpString(), "Variabile");
  EXPECT_EQ(Item(*list, "GANCI")->GetHelpString(), "Opzione");
}

TEST_F(LayoutPages, ShapeListAppliesKindRotationAndVariableChanges)
{
  CentimetreUnits units;
  HangerPage hosted(GetHangerPropertyCatalogue(3), "_Base");
  TSteelHangerProperty& property = *hosted.element;
  CShapePropList& list = *hosted.page->GetShapeList();

  // An unchanged value does not mark the property; a typed value with its
  // unit reaches the shape in metres.
  list.OnPropertyChanged(Item(list, "A2"));
  EXPECT_FALSE(Changed(property));
  // Setting the item's value this way raises no change event, so the handler is called directly on
  // the next line.
  ASSERT_TRUE(Item(list, "A2")->SetValueFromString("3 cm"));
  list.OnPropertyChanged(Item(list, "A2"));
  double a2 = 0;
  int a2Kind = -1;
  property.GetZoneShape(0, 0)->GetParameterValue("A2", a2, a2Kind);
  // The 3 cm typed arrive in the shape as 3 / 100 = 0.03 m, whatever unit is displayed.
  EXPECT_NEAR(a2, 0.03, 1e-12);
  EXPECT_EQ(a2Kind, 0);
  EXPECT_TRUE(Changed(property));
  property.m_attribute &= ~kCatElementChanged;

  // A kind change replaces the zone's shape and rebuilds only the variables.
  const int multiple = Item(list, "Tipo staffe")->GetChoices().Index("Multipla");
  ASSERT_GE(multiple, 0);
  // ChangePropertyValue acts like a change by the user and raises the event itself, so no separate
  // call of the handler is needed. The value is the position among the choices.
  list.ChangePropertyValue(Item(list, "Tipo staffe"), long(multiple));
  // The shape has to be fetched again, since the change of kind put a new object in the zone. The
  // page and the list must both have moved to it.
  TShapeHanger* shape = property.GetZoneShape(0, 0);
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->GetKind(), 9);
  EXPECT_EQ(hosted.page->GetCurrentShape(), shape);
  EXPECT_EQ(list.GetShape(), shape);
  EXPECT_TRUE(Changed(property));
  EXPECT_EQ(Shown(list, "Tipo staffe"), "Multipla");
  EXPECT_EQ(Shown(list, "N1"), "2"); // a count: no decimals
  // PL is not a variable of this kind, so its item must be gone after the rebuild.
  EXPECT_EQ(list.GetPropertyByLabel("PL"), nullptr);

  // N1 to 3: the shape takes it; turning by 90° swaps N1 and N2 in the list.
  property.m_attribute &= ~kCatElementChanged;
  list.ChangePropertyValue(Item(list, "N1"), 3.0);
  double n1 = 0;
  int kind = 0;
  shape->GetParameterValue("N1", n1, kind);
  EXPECT_EQ(n1, 3);
  EXPECT_TRUE(Changed(property));
  // The rotation is chosen by position in quarter turns, so 1 stands for 90°.
  list.ChangePropertyValue(Item(list, "Rotazione"), 1L);
  EXPECT_EQ(shape->m_rotation, 1);
  // Before the turn N1 was 3 and N2 was 2. The list has to show them exchanged without being
  // reopened.
  EXPECT_EQ(Shown(list, "N1"), "2");
  EXPECT_EQ(Shown(list, "N2"), "3");
}

namespace {

// The size of the reference pictures. The pixel comparisons need both images to be equally large.
constexpr int kPreviewWidth = 300, kPreviewHeight = 240;

using GuiTest::ColourNear;
using GuiTest::FoundFraction;
using GuiTest::PixelAt;

// Pixels of the colour in `shown` with none of it in the reference at or
// next to their place.
int StrayPixels(const wxImage& shown, const wxImage& reference, const unsigned char* colour)
{
  // Looks in one direction only: it finds colour drawn where it does not belong, but not colour
  // that is missing. FoundFraction covers that side, so the tests use the two together.
  int stray = 0;
  for (int y = 0; y < shown.GetHeight(); ++y)
    for (int x = 0; x < shown.GetWidth(); ++x)
      if (GuiTest::NearColour(PixelAt(shown, x, y), colour) && !ColourNear(reference, x, y, colour))
        ++stray;
  return stray;
}

// The preview as it shows itself at the reference's size, kept next to the
// test for a look.
wxImage ShowPreview(CCatConcreteSectionWnd& preview, const char* name)
{
  preview.SetSize(2, 2, kPreviewWidth, kPreviewHeight);
  // The new size takes effect through events, so the picture is taken only once the preview
  // reports that its layout is done.
  EXPECT_TRUE(GuiTest::PumpUntil([&preview] { return preview.IsLaidOut(); }));
  wxImage shown;
  EXPECT_TRUE(preview.RenderImage(shown));
  // Saved before any comparison, so the picture is there to look at when a check fails.
  shown.SaveFile(std::string(name) + ".png", wxBITMAP_TYPE_PNG);
  return shown;
}

wxImage Reference(const char* name)
{
  // The folder is a string literal from a macro, joined with the subfolder at compile time.
  wxImage reference;
  EXPECT_TRUE(reference.LoadFile(std::string(MIRANDEL_TEST_DATA "/materials/") + name, wxBITMAP_TYPE_PNG));
  return reference;
}

// The colours of the drawing: black for the outline, blue for the cover, yellow for the stirrups
// and grey for the shaded web.
const unsigned char kBlack[3] = {0, 0, 0}, kBlue[3] = {0, 0, 255}, kYellow[3] = {255, 255, 0},
                    kGrey[3] = {128, 128, 128};

} // namespace

TEST_F(LayoutPages, BarPagePreviewMatchesTheDrawnGeometry)
{
  // The same picture whatever unit lengths are shown in: outline, cover and
  // stirrups are all drawn in metres.
  for (bool centimetres : {false, true}) {
    SCOPED_TRACE(centimetres ? "cm" : "m");
    // Null for the pass in metres. Declared before the page, so the units are in place when its
    // fields are created.
    std::unique_ptr<CentimetreUnits> units(centimetres ? new CentimetreUnits : nullptr);
    RodPage hosted(GetRodPropertyCatalogue(3), "_RettBase");
    ASSERT_NE(hosted.page->GetPreview(), nullptr);
    const wxImage shown =
        ShowPreview(*hosted.page->GetPreview(), centimetres ? "preview-bar-page-cm" : "preview-bar-page");
    const wxImage reference = Reference("preview_bar_reference.png");
    ASSERT_EQ(shown.GetSize(), reference.GetSize());
    // Every pixel drawn where the geometry puts it, the outline whole and
    // the dashed cover there.
    EXPECT_LE(GuiTest::CountMismatches(shown, reference), kPreviewWidth * kPreviewHeight / 500);
    EXPECT_GE(FoundFraction(shown, reference, kBlack), 0.99);
    // The cover line is dashed and its gaps need not fall in the same places, so half of its
    // pixels are enough.
    EXPECT_GE(FoundFraction(shown, reference, kBlue), 0.5);
  }
}

TEST_F(LayoutPages, StirrupPagePreviewShadesTheWebOfTheT)
{
  HangerPage hosted(GetHangerPropertyCatalogue(6), "_Base");
  // One step up selects zone 2 of the T, the web, which moves the shading to frame 1.
  hosted.Spin(IDC_HANGER_ZONE_SPIN, 1);
  ASSERT_EQ(hosted.page->GetPreview()->GetHighlightedFrame(), 1);
  const wxImage shown = ShowPreview(*hosted.page->GetPreview(), "preview-stirrup-page");
  const wxImage reference = Reference("preview_stirrup_reference.png");
  ASSERT_EQ(shown.GetSize(), reference.GetSize());
  // The outline exactly; the stirrups' closed parts and the shaded web
  // (their hooks are not in the reference: no stray test for yellow).
  EXPECT_GE(FoundFraction(shown, reference, kBlack), 0.99);
  EXPECT_LE(StrayPixels(shown, reference, kBlack), 10);
  EXPECT_GE(FoundFraction(shown, reference, kYellow), 0.95);
  EXPECT_GE(FoundFraction(shown, reference, kGrey), 0.95);
  // 300 * 240 / 500 allows 144 stray pixels in the large shaded area, against 10 for the thin
  // outline.
  EXPECT_LE(StrayPixels(shown, reference, kGrey), kPreviewWidth * kPreviewHeight / 500);
}

TEST_F(LayoutPages, CirclePreviewShadesNoFrame)
{
  HangerPage hosted(GetHangerPropertyCatalogue(1), "_Base");
  // The index is 0 here as it is for the first zone of a T, yet nothing may be shaded, so the
  // picture itself has to be examined.
  ASSERT_EQ(hosted.page->GetPreview()->GetHighlightedFrame(), 0);
  const wxImage shown = ShowPreview(*hosted.page->GetPreview(), "preview-circle");
  // There is no reference picture for the circle, so the test counts colours over the whole image.
  int grey = 0, yellow = 0;
  for (int y = 0; y < shown.GetHeight(); ++y)
    for (int x = 0; x < shown.GetWidth(); ++x) {
      grey += GuiTest::NearColour(PixelAt(shown, x, y), kGrey) ? 1 : 0;
      yellow += GuiTest::NearColour(PixelAt(shown, x, y), kYellow) ? 1 : 0;
    }
  EXPECT_EQ(grey, 0);
  EXPECT_GT(yellow, 100); // the circular stirrup is drawn
}

namespace {

// Depth-first search that tests an item before its children and answers the first match in tree
// order, so a name used twice gives the upper one.
wxTreeItemId FindItem(const wxTreeCtrl& tree, const std::string& text, wxTreeItemId from)
{
  if (tree.GetItemText(from).utf8_string() == text)
    return from;
  // Each level of the recursion needs its own cookie, because it holds the position among the
  // children of one parent.
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = tree.GetFirstChild(from, cookie); child.IsOk(); child = tree.GetNextChild(from, cookie))
    if (wxTreeItemId found = FindItem(tree, text, child); found.IsOk())
      return found;
  // An invalid item, which the caller recognises with IsOk.
  return {};
}

// The catalogue dialog on the bar layouts and stirrups of rectangles.
struct LayoutDialog {
  LayoutDialog()
  {
    groups.push_back(std::make_unique<TGroupCatalogue>("Barre longit. C.A."));
    groups[0]->m_catalogues = {GetRodPropertyCatalogue(3)};
    groups.push_back(std::make_unique<TGroupCatalogue>("Staffe C.A."));
    groups[1]->m_catalogues = {GetHangerPropertyCatalogue(3)};
    dialog = new CCatalogueDialog();
    dialog->SetGroups(groups);
    EXPECT_TRUE(dialog->Create(nullptr));
    GuiTest::Pump();
  }
  ~LayoutDialog()
  {
    dialog->DestroyWindow();
    GuiTest::Pump();
  }
  // Selecting the item makes the dialog show the tab window for that sort of element. Its current
  // page is returned, or null when no tab window is shown.
  CCataloguePage* Select(const std::string& text)
  {
    const wxTreeItemId item = FindItem(*dialog->GetTree(), text, dialog->GetTree()->GetRootItem());
    EXPECT_TRUE(item.IsOk()) << text;
    dialog->GetTree()->SelectItem(item);
    // Lets the dialog handle the selection before the shown tab window is asked for.
    GuiTest::Pump();
    CPropertyTabWnd* tabs = dialog->GetShownTabWindow();
    return tabs ? tabs->GetCataloguePage(tabs->GetSelection()) : nullptr;
  }

  // A member, so the groups are still there while the destructor closes the dialog.
  TGroupCatalogueList groups;
  CCatalogueDialog* dialog = nullptr;
};

} // namespace

// The pages work on the dialog's copies: OK writes a changed cover back,
// Cancel forgets it.
TEST_F(LayoutPages, CatalogueDialogEditsCopiesOfTheLayoutsAndWritesThemBackOnOk)
{
  // OK writes fresh copies into the program's catalogue: look the element
  // up again each time.
  const auto program = [] { return GetRodPropertyCatalogue(3)->FindByName("_RettBase"); };
  // Cancel has to come first: once OK has written 0.04 into the program's catalogue, the checks
  // for the original 0.028 could no longer hold.
  for (bool confirm : {false, true}) {
    LayoutDialog open;
    auto* rod = dynamic_cast<CPropPageSteelRod*>(open.Select("_RettBase"));
    ASSERT_NE(rod, nullptr);
    ASSERT_NE(rod->GetElement(), nullptr);
    EXPECT_NE(rod->GetElement(), program()); // a working copy
    // Plain text in the field; the covers change only when the button event below is handled.
    rod->GetDlgItemAs<CUnitEdit>(IDC_ROD_ASSIGN_VALUE)->wxTextCtrl::SetValue("0.04");
    wxCommandEvent click(wxEVT_BUTTON, IDC_ROD_ASSIGN_ALL);
    click.SetEventObject(rod->GetDlgItem(IDC_ROD_ASSIGN_ALL));
    rod->GetDlgItem(IDC_ROD_ASSIGN_ALL)->ProcessWindowEvent(click);
    EXPECT_NEAR(rod->GetElement()->m_cover->GetCover(0), 0.04, 1e-12);
    // The edit has reached the working copy at once, while the program's element still has its
    // default cover.
    EXPECT_NEAR(program()->m_cover->GetCover(0), 0.028, 1e-12);

    // The stirrups have their own tab window and page.
    EXPECT_NE(dynamic_cast<CPropPageSteelHanger*>(open.Select("_Base")), nullptr);
    open.dialog->SendCommand(confirm ? Platform::IDOK : Platform::IDCANCEL);
    GuiTest::Pump();
    ASSERT_NE(program(), nullptr);
    // Side 3 is checked here and side 0 above, so the assignment is seen to reach beyond the first
    // side.
    EXPECT_NEAR(program()->m_cover->GetCover(3), confirm ? 0.04 : 0.028, 1e-12) << confirm;
  }
}
