// The concrete and steel pages hosted in a window, driven through their
// controls, with the catalogue elements checked afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <wx/button.h>

#include "materials/ui/MaterialPages.h"
#include "materials/ui/PageTestSupport.h"

namespace {

using namespace PageTest;

} // namespace

// The page is opened on the Rck 30 element and 25 is typed over it, so results taken from the
// element and results taken from the text would differ.
TEST_F(MaterialPages, CalculateShowsTheAllowableValuesOfTheTypedRckWithoutChangingTheElement)
{
  // Allowable-stress formulas by hand for Rck 25 (MPa): -(6 + 10/4), 0.4 + 10/75,
  // 1.4 + 10/35, 5700·sqrt(25).
  const double expectedMPa[4] = {-8.5, 0.4 + 10.0 / 75, 1.4 + 10.0 / 35, 28500};
  const int ids[4] = {IDC_CONCRETE_SIGMA, IDC_CONCRETE_TAU_C0, IDC_CONCRETE_TAU_C1, IDC_CONCRETE_E};
  const struct {
    const char* force;
    const char* shownUnit;
    // One kgf/cm² is 0.0980665 MPa, so a stress in MPa is divided by that: -8.5 MPa must read
    // about -86.68 kgf/cm². With forces in kN the stresses still read in MPa, hence the factor 1.
    double perMPa; // shown units in one MPa
  } cases[] = {{"N", "MPa", 1}, {"kgf", "kgf/cm²", 1 / 0.0980665}, {"kN", "MPa", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.force);
    RecordedMessages messages;
    // Installed before the page is created, so its unit fields are set up while these display
    // units are in force.
    DisplayUnits units(c.force);
    const int index = ConcreteIndex(30);
    HostedPage<CPageConcrete> hosted(index);
    TConcrete& element = *TheConcreteCatalogue().GetAt(index);
    EXPECT_EQ(hosted.page->GetDlgItemText(IDC_CAT_NAME), "Rck30");
    hosted.page->SetDlgItemText(IDC_CONCRETE_RCK, "25");
    hosted.Click(IDC_CONCRETE_CALCULATE);
    for (int i = 0; i < 4; ++i) {
      CUnitEdit* edit = hosted.Edit(ids[i]);
      ASSERT_NE(edit, nullptr);
      EXPECT_EQ(edit->GetNumString().GetDisplayUnit().symbol, c.shownUnit);
      // GetValue answers in Pa whatever unit is shown, so this check is tight. The displayed text
      // is rounded, so the check on it below allows 1%.
      EXPECT_NEAR(edit->GetValue(), expectedMPa[i] * 1e6, 1e-6 * std::fabs(expectedMPa[i] * 1e6));
      const double shown = expectedMPa[i] * c.perMPa;
      EXPECT_NEAR(ShownNumber(*edit), shown, 0.01 * std::fabs(shown)) << edit->wxTextCtrl::GetValue();
    }
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(element.GetRck(), 30);
    // The same formula at the element's own Rck 30 gives -(6 + 15/4) = -9.75 MPa. Calculate must
    // not have written the -8.5 MPa of the typed value here.
    EXPECT_EQ(element.GetAllowableStress(0), -8.5e6 - 1.25e6);
    EXPECT_EQ(element.m_attribute & kCatElementChanged, 0);
  }
}

TEST_F(MaterialPages, ConcreteStoreTakesRckUpTo70AndMarksOnlyAChange)
{
  DisplayUnits units("N");
  const struct {
    const char* typed;
    int stored;
    double rck;
    bool changed;
  } cases[] = {
      {"30", 1, 30, false},     {"70", 1, 70, true},  {"70.0001", 0, 30, false}, {"0", 0, 30, false},
      {"-5", 0, 30, false},     {"abc", 0, 30, false}, {"40", 1, 40, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Each case needs fresh catalogues: once 70 is stored in the Rck 30 element, ConcreteIndex(30)
    // would no longer find it.
    SetUp();
    RecordedMessages messages;
    const int index = ConcreteIndex(30);
    HostedPage<CPageConcrete> hosted(index);
    TConcrete& element = *TheConcreteCatalogue().GetAt(index);
    hosted.page->SetDlgItemText(IDC_CONCRETE_RCK, c.typed);
    EXPECT_EQ(hosted.page->StorePage(), c.stored);
    EXPECT_EQ(element.GetRck(), c.rck);
    // Fck follows the Rck that is stored, not the one typed: 70 gives 58.1, while a refused
    // 70.0001 leaves 0.83 * 30 = 24.9.
    EXPECT_NEAR(element.GetFck(), 0.83 * c.rck, 1e-9);
    // Typing the value the element already has counts as a successful store but must leave the
    // changed flag clear.
    EXPECT_EQ((element.m_attribute & kCatElementChanged) != 0, c.changed);
    if (c.stored)
      EXPECT_TRUE(messages.texts.empty());
    else {
      EXPECT_EQ(messages.texts, std::vector<std::string>{"Valore di Rck non valido"});
      EXPECT_EQ(hosted.page->GetDlgItemText(IDC_CONCRETE_RCK), c.typed); // the typed text stays
    }
  }
}

TEST_F(MaterialPages, SteelStoreValidatesAndMarksOnlyAChange)
{
  DisplayUnits units("N");
  const struct {
    const char* sigma;
    const char* n;
    bool smooth;
    int stored;
    const char* message;
    bool changed;
  } cases[] = {
      {"255", "15", false, 1, nullptr, false},
      {"255", "1000", false, 1, nullptr, true},
      {"255", "1000.5", false, 0, "Valore di n, non valido", false},
      {"255", "0.5", false, 0, "Valore di n, non valido", false},
      {"0", "15", false, 0, "Valore di Sigma ammissibile non valido", false},
      {"255", "15", true, 1, nullptr, true},
      {"260", "15", false, 1, nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sigma) + " " + c.n);
    SetUp();
    RecordedMessages messages;
    const int index = SteelIndex("B450C");
    ASSERT_GE(index, 0);
    HostedPage<CPageReinforcement> hosted(index);
    TReinforcement& steel = *TheReinforcementCatalogue().GetAt(index);
    const double n0 = steel.GetN();
    ASSERT_EQ(n0, 15);
    CUnitEdit* sigma = hosted.Edit(IDC_STEEL_SIGMA);
    ASSERT_NE(sigma, nullptr);
    EXPECT_EQ(sigma->GetNumString().GetDisplayUnit().symbol, "MPa");
    EXPECT_NEAR(sigma->GetValue(), 255e6, 1);
    // The field takes its number in Pa, so the 255 of the table goes in as 255e6.
    sigma->SetValue(std::stod(c.sigma) * 1e6);
    hosted.page->SetDlgItemText(IDC_STEEL_N, c.n);
    hosted.page->CheckDlgButton(IDC_STEEL_SMOOTH, c.smooth);
    EXPECT_EQ(hosted.page->StorePage(), c.stored);
    if (c.message)
      EXPECT_EQ(messages.texts, std::vector<std::string>{c.message});
    else
      EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ((steel.m_attribute & kCatElementChanged) != 0, c.changed);
    if (c.stored) {
      EXPECT_NEAR(steel.GetAllowableStress(), std::stod(c.sigma) * 1e6, 1e-3);
      EXPECT_EQ(steel.GetN(), std::stod(c.n));
      EXPECT_EQ(steel.IsSmoothBar(), c.smooth ? 1 : 0);
    } else {
      // A refused store must leave the element as it was, including the value whose own field was
      // valid.
      EXPECT_EQ(steel.GetAllowableStress(), 255e6);
      EXPECT_EQ(steel.GetN(), n0);
    }
  }
}

// The focus starts in the sigma field, and Enter is expected to carry it to tau c0.
TEST_F(MaterialPages, EnterMovesToTheNextFieldAndSelectsItsText)
{
  DisplayUnits units("N");
  HostedPage<CPageConcrete> hosted(ConcreteIndex(30));
  wxWindow* rck = hosted.page->GetDlgItem(IDC_CONCRETE_SIGMA);
  rck->SetFocus();
  GuiTest::Pump();
  // The key is sent as a char hook event, which wxWidgets offers to windows before ordinary key
  // handling.
  wxKeyEvent key(wxEVT_CHAR_HOOK);
  key.m_keyCode = WXK_RETURN;
  key.SetEventObject(rck);
  rck->ProcessWindowEvent(key);
  GuiTest::Pump();
  CUnitEdit* next = hosted.Edit(IDC_CONCRETE_TAU_C0);
  ASSERT_EQ(wxWindow::FindFocus(), next);
  long from = -1, to = -1;
  next->GetSelection(&from, &to);
  EXPECT_EQ(from, 0);
  EXPECT_EQ(to, next->GetLastPosition());
  // Without this check an empty field would pass, because its selection and its last position
  // would both be 0.
  EXPECT_GT(to, 0);
  // Enter must not have acted as a default button and closed the hosting dialog.
  EXPECT_TRUE(hosted.host->IsShown());
}
