// The plain section's page on a display: shape changes with their labels
// and edits, refused dimensions, entries without a shape or with a shape
// the list does not offer.
#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/stattext.h>

#include "../../materials/ui/PageTestSupport.h"
#include "ShapeList.h"
#include "sections/GeometryClassManager.h"
#include "sections/Region.h"
#include "sections/Section.h"
#include "steel/SteelSection.h"
#include "steel/ui/GraphSectionWnd.h"
#include "steel/ui/SectionPropertyPage.h"

namespace {

using PageTest::HostedPage;

// The position in this array is the region's dimension index: 0 is D, 2 is T1, 5 is L. The tests
// pass the same index to GetDimension and GetParameterName, so reordering the entries would pair
// an edit with the wrong dimension.
const int kEdits[6] = {IDC_SECTION_D,  IDC_SECTION_B,  IDC_SECTION_T1,
                       IDC_SECTION_T2, IDC_SECTION_T3, IDC_SECTION_L};
// Kept in the same order as kEdits, since one loop index picks an edit and its label together.
const int kLabels[6] = {IDC_SECTION_LABEL_D,  IDC_SECTION_LABEL_B,  IDC_SECTION_LABEL_T1,
                        IDC_SECTION_LABEL_T2, IDC_SECTION_LABEL_T3, IDC_SECTION_LABEL_L};

// Fills the shared plain section catalogue with three entries that the tests address by index: 0 a
// tube, 1 a section with no region, 2 a Z. Adding an entry before these would shift the indexes
// the tests rely on.
struct SectionPropertyPage : testing::Test {
  void SetUp() override
  {
    EnsureGeometryClassManager();
    RegisterSteelSectionClasses();
    RegisterSectionPropertyPage();
    auto& catalogue = GetPlainSectionCatalogue();
    catalogue.RemoveAll();
    auto tube = std::make_unique<TSection>(CreateDefaultSteelRegion(REGION_CIRCULAR_HOLLOW));
    tube->m_name = "Colonna 1";
    // D 0.3 and T1 0.02 differ from the 0.2 and 0.01 expected later for the entry without a shape,
    // so the two tubes cannot be confused.
    tube->GetRegion()->SetDimensions(0.3, 0, 0.02, 0, 0, 0);
    catalogue.Add(std::move(tube));
    auto bare = std::make_unique<TSection>();
    bare->m_name = "vuota";
    catalogue.Add(std::move(bare));
    auto z = std::make_unique<TSection>(CreateDefaultSteelRegion(REGION_Z));
    z->m_name = "zeta";
    catalogue.Add(std::move(z));
  }
  // The hosted page is a local of the test body and is already gone here. Events are pumped before
  // the catalogue is emptied, so whatever they reach still finds its sections.
  void TearDown() override
  {
    GuiTest::Pump();
    GetPlainSectionCatalogue().RemoveAll();
  }

  // Looks the entry up afresh on each call, so a test sees what the catalogue holds after a shape
  // change even if another object has taken the place.
  static TSection* Stored(int index) { return GetPlainSectionCatalogue().GetAt(index); }
  static int Selection(HostedPage<CPropPageSection>& hosted)
  {
    return hosted.page->GetDlgItemAs<wxComboBox>(IDC_SECTION_SHAPE)->GetSelection();
  }
};

TEST_F(SectionPropertyPage, ShapesRelabelAndEnableTheirDimensions)
{
  HostedPage<CPropPageSection> hosted(0);
  ASSERT_NE(hosted.page->GetSectionWindow(), nullptr);
  // Section, dimensions, principal axes and properties; no beam, so no
  // header.
  EXPECT_EQ(hosted.page->GetSectionWindow()->GetViewFlags(), 0x4A02u);
  // The cases run in turn on one page, so each starts from the shape before it. T1 goes on, off
  // and on again across the three, which catches an edit or label that only ever changes one way.
  const struct {
    const char* item;
    int type;
    bool named[6]; // D, B, T1, T2, T3, L
  } cases[] = {
      {"Doppio T", REGION_I, {true, true, true, true, true, true}},
      {"Rettangolare", REGION_RECT_SOLID, {true, true, false, false, false, false}},
      {"Circolare cava", REGION_CIRCULAR_HOLLOW, {true, false, true, false, false, false}},
  };
  for (const auto& c : cases) {
    hosted.Choose(IDC_SECTION_SHAPE, c.item);
    TSection* s = Stored(0);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->GetRegion(), nullptr);
    EXPECT_EQ(s->GetRegion()->GetTypeCode(), c.type) << c.item;
    EXPECT_EQ(s->m_name, "Colonna 1") << c.item;
    // The drawing must follow the catalogue's current entry, not one held from before the change.
    EXPECT_EQ(hosted.page->GetSectionWindow()->GetSection(), s) << c.item;
    for (int i = 0; i < 6; ++i) {
      wxWindow* label = hosted.page->GetDlgItem(kLabels[i]);
      EXPECT_EQ(hosted.page->GetDlgItem(kEdits[i])->IsEnabled(), c.named[i]) << c.item << " edit " << i;
      EXPECT_EQ(label->IsShown(), c.named[i]) << c.item << " label " << i;
      if (c.named[i]) {
        EXPECT_EQ(label->GetLabel().ToStdString(), s->GetRegion()->GetParameterName(i)) << c.item << " " << i;
      }
    }
  }
}

// The plain section page previews eight shapes, each by its region.
TEST_F(SectionPropertyPage, EveryShapeOfTheList)
{
  HostedPage<CPropPageSection> hosted(0);
  // Each name with the region it makes.
  const std::vector<std::pair<std::string, int>> shapes = {{"Circolare", REGION_CIRCULAR_SOLID},
                                                           {"Circolare cava", REGION_CIRCULAR_HOLLOW},
                                                           {"Rettangolare", REGION_RECT_SOLID},
                                                           {"Rettangolare cava", REGION_RECT_HOLLOW},
                                                           {"Doppio T", REGION_I},
                                                           {"Sezione a L", REGION_L},
                                                           {"Sezione a C", REGION_LIP_CHANNEL},
                                                           {"Sezione a T", REGION_T}};
  std::vector<std::string> names;
  for (const auto& shape : shapes)
    names.push_back(shape.first);
  // The callback's index picks the expected region from shapes, so names must keep the same order.
  // A failed ASSERT inside leaves only the lambda, not the whole test.
  ChooseEveryShape(hosted, IDC_SECTION_SHAPE, names, 0, [&](size_t i) {
    TSection* s = Stored(0);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->GetRegion(), nullptr);
    EXPECT_EQ(s->GetRegion()->GetTypeCode(), shapes[i].second);
    EXPECT_GT(s->GetArea(), 0);
    EXPECT_EQ(hosted.page->GetSectionWindow()->GetSection(), s);
  });
}

TEST_F(SectionPropertyPage, RefusedDimensionsRevert)
{
  HostedPage<CPropPageSection> hosted(0);
  // A negative wall.
  hosted.Edit(IDC_SECTION_T1)->SetValue(-0.01);
  // Leaving the field is the step that submits the value; the checks on the section come only
  // after it.
  hosted.Leave(IDC_SECTION_T1);
  // Both the section and the edit must be back at the 0.02 given in SetUp.
  EXPECT_DOUBLE_EQ(Stored(0)->GetRegion()->GetDimension(2), 0.02);
  EXPECT_DOUBLE_EQ(hosted.Edit(IDC_SECTION_T1)->GetValue(), 0.02);
  // An accepted one goes to the section at once.
  hosted.Edit(IDC_SECTION_D)->SetValue(0.4);
  hosted.Leave(IDC_SECTION_D);
  EXPECT_DOUBLE_EQ(Stored(0)->GetRegion()->GetDimension(0), 0.4);
}

TEST_F(SectionPropertyPage, EntriesWithoutOrOutsideTheListedShapes)
{
  HostedPage<CPropPageSection> hosted(0);
  EXPECT_EQ(Selection(hosted), 1); // "Circolare cava"
  // Without a shape: a tube 0.2 wide with a 0.01 wall.
  hosted.page->LoadPage(1);
  // Loading the entry is enough to give it a region; no shape was chosen here.
  TSection* bare = Stored(1);
  ASSERT_NE(bare->GetRegion(), nullptr);
  EXPECT_EQ(bare->GetRegion()->GetTypeCode(), REGION_CIRCULAR_HOLLOW);
  EXPECT_DOUBLE_EQ(bare->GetRegion()->GetDimension(0), 0.2);
  EXPECT_DOUBLE_EQ(bare->GetRegion()->GetDimension(2), 0.01);
  EXPECT_EQ(bare->m_name, "vuota");
  EXPECT_EQ(Selection(hosted), 1);
  // A Z is no shape of this page: none is selected and it stays a Z.
  hosted.page->LoadPage(2);
  // The selection was 1 for the entry before, so a page that left its list untouched would fail
  // here.
  EXPECT_EQ(Selection(hosted), wxNOT_FOUND);
  EXPECT_EQ(Stored(2)->GetRegion()->GetTypeCode(), REGION_Z);
}

} // namespace
