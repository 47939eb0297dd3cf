// The steel-section catalogue page on a display: shape changes, refused
// dimensions, entries without a shape and the general section's import.
#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/filedlg.h>

#include "../../materials/ui/PageTestSupport.h"
#include "ShapeList.h"
#include "graphics/DoubleDC.h"
#include "graphics/DrawHelpers.h"
#include "platform/core/RecordingDC.h"
#include "sections/GeometryClassManager.h"
#include "steel/SteelSection.h"
#include "steel/ui/SteelSectionPage.h"

namespace {

using PageTest::HostedPage;

struct SteelSectionPage : testing::Test {
  void SetUp() override
  {
    EnsureGeometryClassManager();
    RegisterSteelSectionClasses();
    RegisterSteelSectionPages();
    auto& catalogue = GetSteelSectionCatalogue();
    catalogue.RemoveAll();
    auto i = CreateSteelSection(CreateDefaultSteelRegion(REGION_I));
    i->m_name = "HE 200";
    catalogue.Add(std::move(i));
    auto bare = std::make_unique<TSteelSection>();
    bare->m_name = "vuota";
    catalogue.Add(std::move(bare));
  }
  void TearDown() override
  {
    // The page's window goes on the next idle time: before its sections.
    GuiTest::Pump();
    GetSteelSectionCatalogue().RemoveAll();
  }

  static TSteelSection* Stored(int index) { return GetSteelSectionCatalogue().GetAt(index); }
};

TEST_F(SteelSectionPage, ShapeChangesKeepTheNameAndEnableTheirEdits)
{
  HostedPage<CSteelSectionPage> hosted(0);
  ASSERT_EQ(hosted.page->GetSection(), Stored(0));
  const struct {
    const char* item;
    const CRuntimeClass* cls;
    bool enabled[6]; // D, B, T1, T2, T3, L
  } cases[] = {
      {"Rettangolare", RUNTIME_CLASS(TSteelRectSolid), {true, true, false, false, false, false}},
      {"Sezione a L", RUNTIME_CLASS(TSteelLSection), {true, true, true, true, false, false}},
      {"Sezione a C", RUNTIME_CLASS(TSteelLipChannel), {true, true, true, true, true, true}},
      {"Circolare", RUNTIME_CLASS(TSteelCircularSolid), {true, false, false, false, false, false}},
  };
  const int ids[6] = {IDC_STEEL_D, IDC_STEEL_B, IDC_STEEL_T1, IDC_STEEL_T2, IDC_STEEL_T3, IDC_STEEL_L};
  for (const auto& c : cases) {
    hosted.Choose(IDC_STEEL_SHAPE, c.item);
    TSteelSection* s = Stored(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetRuntimeClass(), c.cls) << c.item;
    EXPECT_EQ(s->m_name, "HE 200") << c.item;
    EXPECT_EQ(hosted.page->GetSection(), s);
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(hosted.page->GetDlgItem(ids[i])->IsEnabled(), c.enabled[i]) << c.item << " edit " << i;
  }
}

// The page offers the ten shapes and the general section; each shape gives
// the section of its class, keeps the name and shows it in the preview.
TEST_F(SteelSectionPage, EveryShapeOfTheList)
{
  HostedPage<CSteelSectionPage> hosted(0);
  const std::vector<std::string> names = {
      "Circolare",       "Circolare Cava", "Rettangolare", "Rettangolare cava", "Sezione a C",
      "Sezione a Omega", "Sezione a I",    "Sezione a T",  "Sezione a L",       "Sezione a Z"};
  const CRuntimeClass* const classes[] = {
      RUNTIME_CLASS(TSteelCircularSolid), RUNTIME_CLASS(TSteelCircularHollow),
      RUNTIME_CLASS(TSteelRectSolid),     RUNTIME_CLASS(TSteelRectHollow),
      RUNTIME_CLASS(TSteelLipChannel),    RUNTIME_CLASS(TSteelTopHatChannel),
      RUNTIME_CLASS(TSteelISection),      RUNTIME_CLASS(TSteelTSection),
      RUNTIME_CLASS(TSteelLSection),      RUNTIME_CLASS(TSteelZSection)};
  ChooseEveryShape(hosted, IDC_STEEL_SHAPE, names, 1, [&](size_t i) {
    TSteelSection* s = Stored(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetRuntimeClass(), classes[i]);
    EXPECT_EQ(s->m_name, "HE 200");
    ASSERT_NE(s->GetRegion(), nullptr);
    EXPECT_GT(s->GetArea(), 0);
    EXPECT_EQ(hosted.page->GetSectionWindow()->GetSection(), s);
  });
  EXPECT_EQ(hosted.page->GetDlgItemAs<wxComboBox>(IDC_STEEL_SHAPE)->GetString(10).utf8_string(),
            "Sezione generica");
}

TEST_F(SteelSectionPage, WindowDrawsThePagesSectionInMillimetresOrCentimetres)
{
  HostedPage<CSteelSectionPage> hosted(0);
  CSteelSectionWnd* window = hosted.page->GetSectionWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetDisplayMode(), 1);
  EXPECT_EQ(window->GetSection(), Stored(0));
  EXPECT_EQ(window->GetViewFlags(), 0xA00A02u);
  // The window draws with its own view, on any device.
  window->SetOpenGLRouting(false);
  const double depth = Stored(0)->GetRegion()->GetDimension(0);
  const struct {
    unsigned units; // millimetres, centimetres, one decimal
    const char* format;
    double factor;
  } cases[] = {{0xA00000, "\"%.1f\"", 1000}, {0x400000, "\"%.0f\"", 100}, {0xC00000, "\"%.1f\"", 100}};
  for (const auto& c : cases) {
    window->SetViewFlags(0xA02 | c.units);
    CRecordingDC device(300, 300);
    TDoubleDC dc(&device, &window->GetViewState(), &window->GetDrawData(), nullptr);
    window->DrawContent(&dc);
    char text[32];
    std::snprintf(text, sizeof text, c.format, depth * c.factor);
    bool found = false;
    for (const std::string& call : device.calls)
      found = found || (call.rfind("TextOut(", 0) == 0 && call.find(text) != std::string::npos);
    EXPECT_TRUE(found) << text << "\n" << testing::PrintToString(device.calls);
    // Texts in metres again for the other windows.
    EXPECT_EQ(GetDimensionSettings().measureFactor, 0.0);
  }
}

TEST_F(SteelSectionPage, RefusedDimensionsRevert)
{
  HostedPage<CSteelSectionPage> hosted(0);
  const double flange = Stored(0)->GetRegion()->GetDimension(2);
  // A flange deeper than the section is no I.
  hosted.Edit(IDC_STEEL_T1)->SetValue(0.25);
  hosted.Leave(IDC_STEEL_T1);
  EXPECT_EQ(Stored(0)->GetRegion()->GetDimension(2), flange);
  EXPECT_DOUBLE_EQ(hosted.Edit(IDC_STEEL_T1)->GetValue(), flange);
  // An accepted one goes to the section at once.
  hosted.Edit(IDC_STEEL_D)->SetValue(0.3);
  hosted.Leave(IDC_STEEL_D);
  EXPECT_DOUBLE_EQ(Stored(0)->GetRegion()->GetDimension(0), 0.3);
}

TEST_F(SteelSectionPage, AnEntryWithoutShapeBecomesARectangle)
{
  HostedPage<CSteelSectionPage> hosted(0);
  hosted.page->LoadPage(1);
  TSteelSection* s = Stored(1);
  ASSERT_NE(dynamic_cast<TSteelRectSolid*>(s), nullptr);
  EXPECT_EQ(s->m_name, "vuota");
  EXPECT_DOUBLE_EQ(s->GetRegion()->GetDimension(0), 0.19);
  EXPECT_DOUBLE_EQ(s->GetRegion()->GetDimension(1), 0.2);
}

// The general section: a cancelled file dialog, and an unreadable file
// (no reader installed in this test) both leave the section as it was.
TEST_F(SteelSectionPage, GeneralSectionImportKeepsTheSectionWhenItFails)
{
  HostedPage<CSteelSectionPage> hosted(0);
  TSteelSection* before = Stored(0);
  {
    GuiTest::ModalAnswer cancel([](wxDialog*) { return wxID_CANCEL; });
    hosted.Choose(IDC_STEEL_SHAPE, "Sezione generica");
  }
  EXPECT_EQ(Stored(0), before);
  PageTest::RecordedMessages messages;
  {
    GuiTest::ModalAnswer ok([](wxDialog* dialog) {
      if (auto* files = dynamic_cast<wxFileDialog*>(dialog))
        files->SetPath("profile.bxs");
      return wxID_OK;
    });
    hosted.Choose(IDC_STEEL_SHAPE, "Sezione generica");
    EXPECT_EQ(ok.calls, 1);
  }
  EXPECT_EQ(Stored(0), before);
  ASSERT_EQ(messages.texts.size(), 1u);
  EXPECT_NE(messages.texts[0].find("non disponibile"), std::string::npos);
}

} // namespace
