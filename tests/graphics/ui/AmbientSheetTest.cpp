// The ambience sheet: colours and selection style on one page, the eight
// lights on the other; the ambience changes only with OK.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/combobox.h>

#include "foundation/ui/StaticControls.h"
#include "foundation/ui/UnitEdit.h"
#include "graphics/Ambient.h"
#include "graphics/ui/AmbientSheet.h"
#include "graphics/ui/ComboLinePicker.h"
#include "platform/core/RecordingDC.h"
#include "support/GuiTest.h"

namespace {

// An ambience with colours of its own, so that the program's stay as
// they are.
class AmbientSheetTest : public testing::Test {
protected:
  // The ambience is filled before the sheet is created, because the pages show the values they
  // find then. A fatal failure here skips the test body, but TearDown still runs.
  void SetUp() override
  {
    ambient.SetProgramColours(0);
    ambient.SetForegroundColor(0x000000);
    ambient.SetBackgroundColor(0xFFFFFF);
    ambient.SetSelectionColor(0xFFFF00);
    ambient.SetSelectionLineType(2);
    sheet = new CAmbientSheet("Ambiente", 1, &ambient);
    ASSERT_TRUE(sheet->Create());
    GuiTest::Pump();
  }
  // Also runs after a test has sent OK: the sheet object is still there and is removed only by
  // DestroyWindow. The pump then handles the events this leaves behind, before the ambience goes.
  void TearDown() override
  {
    if (sheet)
      sheet->DestroyWindow();
    GuiTest::Pump();
  }
  CColorStatic* Swatch(int id) const { return sheet->GetAmbientPage()->GetSwatch(id); }
  // Brings the light page to the front before handing it out, so it can be called at any point.
  // The check is an EXPECT because the fatal ASSERT macros cannot be used in a function that
  // returns a value.
  CLightPage* Lights()
  {
    EXPECT_TRUE(sheet->SetActivePage(1));
    return sheet->GetLightPage();
  }
  CUnitEdit* Edit(int id) { return Lights()->GetDlgItemAs<CUnitEdit>(id); }
  // Sends the command the OK button would send and works off pending events, so the ambience can
  // be read straight afterwards.
  void Ok()
  {
    sheet->SendCommand(Platform::IDOK);
    GuiTest::Pump();
  }

  // The sheet works on this object through its address, so it must live until TearDown has
  // destroyed the sheet.
  TAmbient ambient;
  CAmbientSheet* sheet = nullptr;
};

TEST_F(AmbientSheetTest, ColourPageShowsAndWritesTheAmbience)
{
  // There is no Apply button, which fits the rule that changes reach the ambience through OK.
  EXPECT_EQ(sheet->FindWindow(Platform::ID_APPLY_NOW), nullptr);
  EXPECT_EQ(sheet->GetAmbientPage()->GetStyleCombo()->GetSelection(), 2);
  EXPECT_EQ(Swatch(IDC_BACKGROUND_COLOR)->GetColor(), 0xFFFFFFu);
  EXPECT_EQ(Swatch(IDC_FOREGROUND_COLOR)->GetColor(), 0u);
  EXPECT_EQ(Swatch(IDC_SELECTION_COLOR)->GetColor(), 0xFFFF00u);

  Swatch(IDC_SELECTION_COLOR)->SetColor(0x00FF00);
  sheet->GetAmbientPage()->GetStyleCombo()->SetSelection(1);
  Ok();
  EXPECT_EQ(ambient.GetSelectionColor(), 0x00FF00u);
  EXPECT_EQ(ambient.GetSelectionLineType(), 1);
  EXPECT_EQ(TAmbient::Program().selection, 0xFFFF00u); // the program's own stayed
}

// When a picked colour equals the other swatch, it is the other one that gives way. Foreground
// white meets background white, so the background turns black; picking white for the background
// then turns the foreground black.
TEST_F(AmbientSheetTest, ForegroundAndBackgroundNeverCoincide)
{
  CAmbientPage* page = sheet->GetAmbientPage();
  Swatch(IDC_FOREGROUND_COLOR)->SetColor(0xFFFFFF);
  // SetColor only fills the swatch here; the rule sits in OnColorPicked, which the test calls by
  // hand in place of a user's choice.
  page->OnColorPicked(IDC_FOREGROUND_COLOR);
  EXPECT_EQ(Swatch(IDC_BACKGROUND_COLOR)->GetColor(), 0u); // white became black
  Swatch(IDC_BACKGROUND_COLOR)->SetColor(0xFFFFFF);
  page->OnColorPicked(IDC_BACKGROUND_COLOR);
  EXPECT_EQ(Swatch(IDC_FOREGROUND_COLOR)->GetColor(), 0u);
  Swatch(IDC_BACKGROUND_COLOR)->SetColor(0x123456);
  page->OnColorPicked(IDC_BACKGROUND_COLOR);
  EXPECT_EQ(Swatch(IDC_FOREGROUND_COLOR)->GetColor(), 0u); // different already: kept
}

TEST_F(AmbientSheetTest, PreviewDrawsDefaultAndSelectedFrames)
{
  CMetafileStatic* preview = sheet->GetAmbientPage()->GetPreview();
  ASSERT_TRUE(preview->GetDrawCallback());
  CRecordingDC dc(200, 120);
  // The draw callback is run directly on a recording device, so the drawing can be read as a list
  // of calls in the order they were made.
  preview->GetDrawCallback()(dc, CRect{0, 0, 200, 120}, 0);
  const std::vector<std::string> calls = dc.Calls();
  // Background, then the two frames, each shrunk by a quarter of the width
  // and a third of the height and moved up and down by a quarter width.
  std::vector<std::string> rectangles, pens, texts;
  for (const std::string& call : calls) {
    if (call.rfind("Rectangle", 0) == 0)
      rectangles.push_back(call);
    else if (call.rfind("SelectPen", 0) == 0)
      pens.push_back(call);
    else if (call.rfind("TextOut", 0) == 0)
      texts.push_back(call);
  }
  ASSERT_EQ(rectangles.size(), 3u);
  // A quarter of 200 off each side gives x 50 to 150, and a third of 120 gives y 40 to 80. Moved
  // by 50 up and down, that becomes -10..30 and 90..130, partly outside the preview.
  EXPECT_EQ(rectangles[1], "Rectangle(50,-10,150,30)");
  EXPECT_EQ(rectangles[2], "Rectangle(50,90,150,130)");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[0].find("Default"), std::string::npos);
  EXPECT_NE(texts[1].find("Selezionato"), std::string::npos);
  EXPECT_NE(std::find(pens.begin(), pens.end(), "SelectPen(2,0,0xFFFF00)"), pens.end()) << "dotted selection";
}

TEST_F(AmbientSheetTest, LightPageShowsTheLightsOfTheAmbience)
{
  ambient.GetLight(0)->m_diffuse[0] = 0.5f;
  CLightPage* page = Lights();
  // The page works on its own copy of the lights, so a change made to the ambience after the sheet
  // was created shows only when loaded again.
  page->LoadLights(&ambient);
  EXPECT_EQ(page->IsDlgButtonChecked(IDC_LIGHT_DIRECTIONAL), 1);
  // A directional light is shown with its sign turned: the x of 500 here belongs to a light whose
  // GL position has x -500.
  EXPECT_DOUBLE_EQ(Edit(IDC_ORIGIN_X)->GetValue(), 500);
  EXPECT_DOUBLE_EQ(Edit(IDC_ORIGIN_Z)->GetValue(), -500);
  const auto colour = [&](int id) { return page->GetDlgItemAs<CColorStatic>(id)->GetColor(); };
  EXPECT_EQ(colour(IDC_LIGHT_DIFFUSE), RGB(127, 178, 178)); // 0.5 and 0.7 times 255.01, truncated
  EXPECT_EQ(colour(IDC_LIGHT_AMBIENT), RGB(76, 76, 76));
  EXPECT_TRUE(page->GetDlgItem(IDC_ORIGIN_X)->IsEnabled());
  EXPECT_FALSE(page->GetDlgItem(IDC_SPOT_CUTOFF)->IsEnabled()); // only spots have a cone

  // An empty slot is shown as switched off, with zero coordinates and its fields disabled.
  page->SelectLight(3); // an empty slot
  EXPECT_EQ(page->IsDlgButtonChecked(IDC_LIGHT_OFF), 1);
  EXPECT_DOUBLE_EQ(Edit(IDC_ORIGIN_X)->GetValue(), 0);
  EXPECT_FALSE(page->GetDlgItem(IDC_ORIGIN_X)->IsEnabled());
  EXPECT_FALSE(page->GetDlgItem(IDC_LIGHT_DIFFUSE)->IsEnabled());
}

TEST_F(AmbientSheetTest, NewSpotLightReachesTheAmbienceOnlyWithOk)
{
  CLightPage* page = Lights();
  page->SelectLight(2);
  page->SetLightType(TLight::typeSpot);
  EXPECT_TRUE(page->GetDlgItem(IDC_SPOT_CUTOFF)->IsEnabled());
  Edit(IDC_ORIGIN_X)->SetValue(0);
  Edit(IDC_ORIGIN_Y)->SetValue(0);
  Edit(IDC_ORIGIN_Z)->SetValue(10);
  Edit(IDC_TARGET_X)->SetValue(0);
  Edit(IDC_TARGET_Y)->SetValue(0);
  Edit(IDC_TARGET_Z)->SetValue(0);
  Edit(IDC_SPOT_CUTOFF)->SetValue(30);
  page->SelectLight(0); // stored into the page's copy
  // Leaving the slot stored the new light in the page only; the ambience has none there until OK.
  EXPECT_EQ(ambient.GetLight(2), nullptr);
  Ok();
  const TLight* spot = ambient.GetLight(2);
  ASSERT_NE(spot, nullptr);
  EXPECT_EQ(spot->GetType(), TLight::typeSpot);
  const float* position = spot->GetGLPosition();
  EXPECT_FLOAT_EQ(position[2], 10);
  // In OpenGL a fourth component of 1 marks a light at a place, while 0 marks a direction.
  EXPECT_FLOAT_EQ(position[3], 1);
  // Target minus origin, 0 - 10 = -10; the direction keeps its length and is not normalised.
  EXPECT_FLOAT_EQ(spot->GetGLSpotDirection()[2], -10);
  EXPECT_FLOAT_EQ(spot->m_spotCutoff, 30);
  // Light 0 came back through the page unchanged.
  EXPECT_FLOAT_EQ(ambient.GetLight(0)->GetGLPosition()[0], -500);
}

TEST_F(AmbientSheetTest, DefaultsReplaceTheLightsAndCancelKeepsThem)
{
  ambient.SetLight(4, std::make_unique<TLight>(TLight::typeSpot));
  CLightPage* page = Lights();
  // The light in slot 4 was added after the sheet was created, so the page must load again before
  // the defaults can remove it.
  page->LoadLights(&ambient);
  page->SetDefaults();
  EXPECT_EQ(page->GetPageLight(4), nullptr);
  EXPECT_EQ(page->GetCurrentLight(), 0);
  sheet->SendCommand(Platform::IDCANCEL);
  GuiTest::Pump();
  EXPECT_NE(ambient.GetLight(4), nullptr); // cancelled: unchanged
  // Destroyed by hand before the pointer is reused, since TearDown sees only the last sheet.
  sheet->DestroyWindow();

  sheet = new CAmbientSheet("Ambiente", 1, &ambient);
  ASSERT_TRUE(sheet->Create());
  page = Lights();
  page->SetDefaults();
  Ok();
  EXPECT_EQ(ambient.GetLight(4), nullptr);
  ASSERT_NE(ambient.GetLight(0), nullptr);
  EXPECT_EQ(ambient.GetLight(0)->GetType(), TLight::typeDirectional);
}

TEST(AmbientSheet, WithoutLightsHasOnePage)
{
  TAmbient ambient;
  // With 0 as the second argument the sheet has no light page, and GetLightPage returns null.
  auto* sheet = new CAmbientSheet("Ambiente", 0, &ambient);
  ASSERT_TRUE(sheet->Create());
  EXPECT_EQ(sheet->GetPageCount(), 1);
  EXPECT_EQ(sheet->GetLightPage(), nullptr);
  sheet->DestroyWindow();
  GuiTest::Pump();
}

TEST(AmbientSheet, LightColoursAndComplements)
{
  const float half[4] = {0.5f, 1.0f, 0.0f, 1.0f};
  // 0.5 times 255.01 is 127.505, cut to 127, and 1.0 gives 255. The fourth component does not
  // enter the colour.
  EXPECT_EQ(LightColourRef(half), RGB(127, 255, 0));
  EXPECT_EQ(ComplementColour(0xFFFFFF), 0u);
  // Each channel is taken from 0xFF: 0x12 gives 0xED, 0x34 gives 0xCB and 0x56 gives 0xA9.
  EXPECT_EQ(ComplementColour(0x123456), 0xEDCBA9u);
}

} // namespace
