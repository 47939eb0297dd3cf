// The limit-state concrete and steel pages hosted in a window and driven
// through their controls, and the pages made from the elements' page
// classes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <wx/textctrl.h>

#include "materials/ui/LimitStatePages.h"
#include "materials/ui/MaterialPages.h"
#include "materials/ui/PageTestSupport.h"

namespace {

using namespace PageTest;

// The values of a Rck 30 concrete (MPa): fck 0.83·30 = 24.9, fcd = fck/1.6,
// fctm = 0.27·Rck^(2/3), fctk = 0.7 and 1.3 fctm, tau_Rd = 0.25·fctk0.05/1.6,
// Ecm = 9.5·(fck + 8)^(1/3) GPa; E by the allowable-stress rule 5700·sqrt(Rck).
constexpr double kFcd30 = 15.5625, kFctm30 = 2.6068, kFctk005_30 = 1.8248, kFctk095_30 = 3.3889;
// Worked out: 0.25 x 1.8248 / 1.6 = 0.28512; the cube root of 32.9 is 3.2043, times 9.5 gives
// 30.4408 GPa, kept here in MPa; 5700 x 5.47723 = 31220.19.
constexpr double kTauRd30 = 0.28512, kEcm30 = 30440.8, kE30 = 31220.19;

// Both conditions are needed: a wx text control can be enabled and still read-only, as a field
// that only shows a derived value may be. The pointer must not be null.
bool Editable(CUnitEdit* edit)
{
  return edit->IsEnabled() && edit->IsEditable();
}

} // namespace

// Loads Rck 30 into the page and compares the derived fields with the constants above, then checks
// which strength can be typed and that storing an untouched page is no change.
TEST_F(MaterialPages, LimitStateConcreteShowsTheDerivedValuesAndTheReadOnlyModulus)
{
  RecordedMessages messages;
  DisplayUnits units("N");
  const int index = ConcreteIndex(30);
  HostedPage<CPage_SLConcrete> hosted(index);
  const struct {
    int id;
    double mpa;
  } shown[] = {{IDC_SL_CONCRETE_FCD, kFcd30},         {IDC_SL_CONCRETE_FCTM, kFctm30},
               {IDC_SL_CONCRETE_FCTK005, kFctk005_30}, {IDC_SL_CONCRETE_FCTK095, kFctk095_30},
               {IDC_SL_CONCRETE_TAU_RD, kTauRd30},     {IDC_SL_CONCRETE_MODULUS, kEcm30}};
  // The edits hold pascals, hence the division by 1e6. The tolerance is relative, because the
  // constants are rounded: for fcd it is about 0.0016 MPa.
  for (const auto& field : shown) {
    SCOPED_TRACE(field.id);
    CUnitEdit* edit = hosted.Edit(field.id);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetNumString().GetDisplayUnit().symbol, "MPa");
    EXPECT_NEAR(edit->GetValue() / 1e6, field.mpa, 1e-4 * field.mpa);
    EXPECT_FALSE(edit->IsEditable());
  }
  // The modulus is disabled as well as read-only; it opens only when the user chooses to give it,
  // as a later test shows.
  EXPECT_FALSE(hosted.Edit(IDC_SL_CONCRETE_MODULUS)->IsEnabled());
  EXPECT_EQ(hosted.page->GetDlgItemText(IDC_SL_CONCRETE_RCK), "30");
  EXPECT_EQ(hosted.page->GetDlgItemText(IDC_SL_CONCRETE_FCK), "24.9");
  EXPECT_EQ(hosted.page->GetDlgItemText(IDC_SL_CONCRETE_GAMMA), "1.6");
  // The radio chooses which strength is typed.
  EXPECT_TRUE(hosted.page->GetDlgItem(IDC_SL_CONCRETE_RCK)->IsEnabled());
  EXPECT_FALSE(hosted.page->GetDlgItem(IDC_SL_CONCRETE_FCK)->IsEnabled());
  hosted.Toggle(IDC_SL_CONCRETE_BY_FCK, true);
  EXPECT_FALSE(hosted.page->GetDlgItem(IDC_SL_CONCRETE_RCK)->IsEnabled());
  EXPECT_TRUE(hosted.page->GetDlgItem(IDC_SL_CONCRETE_FCK)->IsEnabled());
  // Storing what was loaded changes nothing.
  TConcrete& element = *TheConcreteCatalogue().GetAt(index);
  EXPECT_EQ(hosted.page->StorePage(), 1);
  // The changed bit must stay clear even though the store succeeded, so the page has to tell equal
  // values from new ones.
  EXPECT_EQ(element.m_attribute & kCatElementChanged, 0);
  EXPECT_EQ(element.GetRck(), 30);
  EXPECT_TRUE(messages.texts.empty());
}

// Types one value, leaves the field and checks the element without calling StorePage, so it is
// leaving the field that checks the text and updates the element.
TEST_F(MaterialPages, LimitStateConcreteRecomputesWhenAFieldIsLeft)
{
  DisplayUnits units("N");
  // The first row starts from Rck 40 so that the change shows: 24.9 / 0.83 = 30. The refused rows
  // start from 30 and expect its values back unchanged: Rck 30, fck 24.9, gamma 1.6.
  const struct {
    const char* name;
    double startRck;
    int field;
    const char* typed;
    const char* message; // null: accepted
    double rck, fck, gamma; // the element afterwards
    const char* gammaShown;
  } cases[] = {
      {"fck 24.9 gives Rck 30", 40, IDC_SL_CONCRETE_FCK, "24.9", nullptr, 30, 24.9, 1.6, "1.6"},
      {"a new Rck gives fck 0.83 Rck", 30, IDC_SL_CONCRETE_RCK, "35", nullptr, 35, 0.83 * 35, 1.6, "1.6"},
      {"Rck above 70", 30, IDC_SL_CONCRETE_RCK, "80", "Valore di Rck non valido", 30, 24.9, 1.6, "1.6"},
      {"fck not a number", 30, IDC_SL_CONCRETE_FCK, "x", "Valore di fck non valido", 30, 24.9, 1.6, "1.6"},
      {"gamma 1.5", 30, IDC_SL_CONCRETE_GAMMA, "1.5", nullptr, 30, 24.9, 1.5, "1.5"},
      {"gamma below 0.1", 30, IDC_SL_CONCRETE_GAMMA, "0.05", "Valore di Gamma non valido", 30, 24.9, 1.6, "1.6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Accepted rows alter the catalogue's element, so the fixture is set up again for each row,
    // before the index and the reference are taken.
    SetUp();
    RecordedMessages messages;
    const int index = ConcreteIndex(c.startRck);
    TConcrete& element = *TheConcreteCatalogue().GetAt(index);
    HostedPage<CPage_SLConcrete> hosted(index);
    hosted.page->SetDlgItemText(c.field, c.typed);
    hosted.Leave(c.field);
    EXPECT_NEAR(element.GetRck(), c.rck, 1e-9);
    EXPECT_NEAR(element.GetFck(), c.fck, 1e-9);
    EXPECT_EQ(element.GetGammaC(), c.gamma);
    // A refused gamma is put back on the page: after 0.05 the field reads 1.6 again.
    EXPECT_EQ(hosted.page->GetDlgItemText(IDC_SL_CONCRETE_GAMMA), c.gammaShown);
    if (c.message) {
      EXPECT_EQ(messages.texts, std::vector<std::string>{c.message});
      EXPECT_EQ(element.m_attribute & kCatElementChanged, 0);
      // Gamma is left out because its refused text is replaced, whereas a refused strength stays
      // in its field for the user to correct.
      if (c.field != IDC_SL_CONCRETE_GAMMA) {
        EXPECT_EQ(hosted.page->GetDlgItemText(c.field), c.typed); // the typed text stays
      }
    } else {
      EXPECT_TRUE(messages.texts.empty());
      // fcd on the page follows the element: fck / gamma.
      EXPECT_NEAR(hosted.Edit(IDC_SL_CONCRETE_FCD)->GetValue() / 1e6, c.fck / c.gamma, 1e-9);
    }
  }
}

// Follows the modulus through three states: derived and locked, typed by the user and kept when
// Rck changes, then derived again.
TEST_F(MaterialPages, LimitStateConcreteModulusGivenByTheUserSurvivesANewRck)
{
  RecordedMessages messages;
  DisplayUnits units("N");
  const int index = ConcreteIndex(30);
  TConcrete& element = *TheConcreteCatalogue().GetAt(index);
  HostedPage<CPage_SLConcrete> hosted(index);
  CUnitEdit* modulus = hosted.Edit(IDC_SL_CONCRETE_MODULUS);
  ASSERT_NE(modulus, nullptr);
  EXPECT_FALSE(Editable(modulus));

  hosted.Toggle(IDC_SL_CONCRETE_BY_USER_E, true);
  EXPECT_TRUE(Editable(modulus));
  // The toggle sets the bit on the element at once, without a store.
  EXPECT_NE(element.m_attribute & kConcreteModulusByUser, 0);
  EXPECT_NEAR(modulus->GetValue() / 1e6, kE30, 0.01); // the stored E, not Ecm

  // The call names wxTextCtrl's own SetValue so that the raw text goes in, unit included, as a
  // user would type it; leaving the field then reads it.
  modulus->wxTextCtrl::SetValue("33000 MPa");
  hosted.Leave(IDC_SL_CONCRETE_MODULUS);
  EXPECT_NEAR(element.GetE(), 33000e6, 1);
  // Leaving the field has already marked the element as changed; StorePage is not called in this
  // test.
  EXPECT_NE(element.m_attribute & kCatElementChanged, 0);

  hosted.page->SetDlgItemText(IDC_SL_CONCRETE_RCK, "40");
  hosted.Leave(IDC_SL_CONCRETE_RCK);
  EXPECT_EQ(element.GetRck(), 40);
  // The new Rck would bring another modulus, but the user's 33000 MPa has to stay both in the
  // element and on the page.
  EXPECT_NEAR(element.GetE(), 33000e6, 1);
  EXPECT_NEAR(modulus->GetValue(), 33000e6, 1);

  // Unchecked again: Ecm of Rck 40, 9.5·(33.2 + 8)^(1/3) GPa, read-only.
  hosted.Toggle(IDC_SL_CONCRETE_BY_USER_E, false);
  // The same 40 is typed and left again so that the page recomputes before the modulus is read.
  hosted.page->SetDlgItemText(IDC_SL_CONCRETE_RCK, "40");
  hosted.Leave(IDC_SL_CONCRETE_RCK);
  EXPECT_EQ(element.m_attribute & kConcreteModulusByUser, 0);
  EXPECT_FALSE(Editable(modulus));
  // The expected value is 9.5 x 3.4538 = 32.81 GPa, far enough from the typed 33 GPa for a
  // leftover to show.
  EXPECT_NEAR(modulus->GetValue() / 1e9, 9.5 * std::cbrt(41.2), 1e-9);
  EXPECT_TRUE(messages.texts.empty());
}

// Stores the page directly from typed text. Rck may be 70 but not 70.5 or 0, and a negative fck is
// refused with the same message as a bad Rck.
TEST_F(MaterialPages, LimitStateConcreteStoreRefusesABadRck)
{
  DisplayUnits units("N");
  const struct {
    const char* rck;
    const char* fck;
    int stored;
    double rckAfter;
    bool changed;
  } cases[] = {{"30", "24.9", 1, 30, false}, {"70", "24.9", 1, 70, true}, {"0", "24.9", 0, 30, false},
               {"70.5", "24.9", 0, 30, false}, {"30", "-1", 0, 30, false}, {"abc", "24.9", 0, 30, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.rck) + " " + c.fck);
    SetUp();
    RecordedMessages messages;
    const int index = ConcreteIndex(30);
    TConcrete& element = *TheConcreteCatalogue().GetAt(index);
    HostedPage<CPage_SLConcrete> hosted(index);
    // Neither field is left, so nothing is recomputed before the store. In the second row fck
    // still reads 24.9 beside Rck 70, and the Rck, which the radio selects, is the one stored.
    hosted.page->SetDlgItemText(IDC_SL_CONCRETE_RCK, c.rck);
    hosted.page->SetDlgItemText(IDC_SL_CONCRETE_FCK, c.fck);
    EXPECT_EQ(hosted.page->StorePage(), c.stored);
    EXPECT_EQ(element.GetRck(), c.rckAfter);
    // The first row stores successfully but with equal values, so success alone does not set the
    // bit.
    EXPECT_EQ((element.m_attribute & kCatElementChanged) != 0, c.changed);
    if (c.stored)
      EXPECT_TRUE(messages.texts.empty());
    else
      EXPECT_EQ(messages.texts, std::vector<std::string>{"Valore di Rck non valido"});
  }
}

// Each row types at most one value of interest and stores. A refusal must show one message and
// leave the element as the catalogue gives it.
TEST_F(MaterialPages, LimitStateSteelValidatesInOrderAndWritesEveryValue)
{
  DisplayUnits units("N");
  // B450C as the catalogue gives it: ftk 540, fyk 450 MPa, Es 206000 MPa,
  // gamma 1.15, A5 0.12, n 15.
  const struct {
    const char* name;
    int id;
    const char* typed;
    const char* message; // null: stored
  } cases[] = {
      {"unchanged", 0, nullptr, nullptr},
      {"n 1000.5 before ftk 0", IDC_SL_STEEL_N, "1000.5", "Valore di n, non valido"},
      {"ftk 0 before fyk 0", IDC_SL_STEEL_FTK, "0 MPa", "Valore di ftk non valido"},
      {"fyk 0", IDC_SL_STEEL_FYK, "0 MPa", "Valore di fyk non valido"},
      {"Es -1", IDC_SL_STEEL_ES, "-1 MPa", "Valore di Es non valido"},
      {"gamma 0", IDC_SL_STEEL_GAMMA, "0", "Valore di Gamma non valido"},
      {"A5 0", IDC_SL_STEEL_A5, "0", "Valore di A5 non valido"},
      {"A5 0.08", IDC_SL_STEEL_A5, "0.08", nullptr},
      {"fyk 500", IDC_SL_STEEL_FYK, "500 MPa", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Two rows alter the steel in the catalogue, so each row starts from a fresh fixture.
    SetUp();
    RecordedMessages messages;
    const int index = SteelIndex("B450C");
    // Checked before the index is used to fetch the element.
    ASSERT_GE(index, 0);
    TReinforcement& steel = *TheReinforcementCatalogue().GetAt(index);
    HostedPage<CPage_SLReinforcement> hosted(index);
    ASSERT_NE(hosted.Edit(IDC_SL_STEEL_FYK), nullptr);
    EXPECT_NEAR(hosted.Edit(IDC_SL_STEEL_FYK)->GetValue(), 450e6, 1);
    EXPECT_NEAR(hosted.Edit(IDC_SL_STEEL_ES)->GetValue(), 206000e6, 1);
    // The n row also spoils ftk and fyk, and the ftk row also spoils fyk, so the single message
    // expected proves the order n, ftk, fyk.
    if (c.id == IDC_SL_STEEL_N) {
      // A later refusal too: only the first is shown.
      hosted.page->SetDlgItemText(IDC_SL_STEEL_FTK, "0 MPa");
      hosted.page->SetDlgItemText(IDC_SL_STEEL_FYK, "0 MPa");
    } else if (c.id == IDC_SL_STEEL_FTK)
      hosted.page->SetDlgItemText(IDC_SL_STEEL_FYK, "0 MPa");
    if (c.typed)
      hosted.page->SetDlgItemText(c.id, c.typed);
    EXPECT_EQ(hosted.page->StorePage(), c.message ? 0 : 1);
    if (c.message)
      EXPECT_EQ(messages.texts, std::vector<std::string>{c.message});
    else
      EXPECT_TRUE(messages.texts.empty());
    // Only a row that typed something and was accepted counts as a change; the untouched row
    // stores without setting the bit.
    const bool changed = c.typed && !c.message;
    EXPECT_EQ((steel.m_attribute & kCatElementChanged) != 0, changed);
    // Only the accepted row's own field may move: 0.08 shows in one row and 0.12 in the others,
    // including the one where 0 was refused.
    EXPECT_EQ(steel.GetA5(), c.id == IDC_SL_STEEL_A5 && changed ? 0.08 : 0.12);
    EXPECT_NEAR(steel.GetFyk(), c.id == IDC_SL_STEEL_FYK && changed ? 500e6 : 450e6, 1e-3);
    // No row gets a new ftk, n or gamma accepted, so these keep the catalogue's values throughout.
    EXPECT_EQ(steel.GetFtk(), 540e6);
    EXPECT_EQ(steel.GetN(), 15);
    EXPECT_EQ(steel.GetGammaS(), 1.15);
  }
}

// Goes from an element to its page class, from the class to a page and from there to the created
// window, for both kinds of material.
TEST_F(MaterialPages, ElementsAnswerTheirPagesAndTheDialogMakesThemByClass)
{
  DisplayUnits units("N");
  // The pages below are made from their classes, so the classes are registered first.
  RegisterMaterialPageClasses();
  const TConcrete& concrete = *TheConcreteCatalogue().GetAt(ConcreteIndex(35));
  const TReinforcement& steel = *TheReinforcementCatalogue().GetAt(SteelIndex("B450C"));
  const struct {
    const TCatElement* element;
    int page;
    int index;
    int templateId;
    const char* name;
  } cases[] = {
      {&concrete, 0, ConcreteIndex(35), IDD_PAGE_CONCRETE, "Rck35"},
      {&concrete, 1, ConcreteIndex(35), IDD_PAGE_SL_CONCRETE, "Rck35"},
      {&steel, 0, SteelIndex("B450C"), IDD_PAGE_REINFORCEMENT, "B450C"},
      {&steel, 1, SteelIndex("B450C"), IDD_PAGE_SL_REINFORCEMENT, "B450C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.templateId);
    // The count is 1 although GetPageClass answers for 0 and 1 alike: a loop up to the count
    // reaches page 0 only, and the limit-state page has to be asked for by its number.
    EXPECT_EQ(c.element->GetPageCount(), 1);
    CCataloguePage* page = CreateCataloguePage(c.element->GetPageClass(c.page), c.index);
    ASSERT_NE(page, nullptr);
    // Made with new because Destroy deletes it later, together with the windows created inside it.
    auto* host = new wxDialog(nullptr, wxID_ANY, "Test");
    ASSERT_TRUE(page->CreatePage(nullptr, page->GetTemplateId(), host));
    EXPECT_EQ(page->GetTemplateId(), c.templateId);
    EXPECT_EQ(page->GetCurrentIndex(), c.index);
    EXPECT_EQ(page->GetDlgItemText(IDC_CAT_NAME), c.name);
    host->Destroy();
  }
  // Past the last page the class is null, and a null class gives a null page, so a caller can pass
  // one result to the other call and test only the page.
  EXPECT_EQ(concrete.GetPageClass(2), nullptr);
  EXPECT_EQ(CreateCataloguePage(nullptr, 0), nullptr);
}
