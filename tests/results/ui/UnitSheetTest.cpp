// The units sheet of finite-element values: what OK writes for the lists,
// the mask and the base flag, the presets, and the lists a solver with
// units of its own fixes.
#include <gtest/gtest.h>

#include <wx/combobox.h>

#include "femodel/FilterFem.h"
#include "femodel/ModelFem.h"
#include "foundation/Units.h"
#include "results/ui/ResultIds.h"
#include "results/ui/UnitSheet.h"
#include "support/GuiTest.h"

namespace {

using Texts = std::array<std::string, kFemUnitLists>;
using W = SFemUnitWrite;

// The size of a unit in the base units of its dimension.
double Factor(const char* text)
{
  // A text that fails to parse marks the test as failed but does not stop it, and the factor of
  // the unparsed unit is still returned. Callers divide two results, so the base unit cancels:
  // Factor("kgf") / Factor("N") is 9.80665 whatever the base of force is.
  TUnitsType unit;
  EXPECT_EQ(TUnitParser().Parse(text, unit, false), 1) << text;
  return unit.factor;
}

// The application's tables for one test.
struct AppUnits {
  // The tables are filled before they are registered, and the destructor unregisters them before
  // the member dies, so the application never holds a pointer to dead tables. A constructor cannot
  // use ASSERT_EQ, which returns a value-less result, hence EXPECT_EQ.
  AppUnits()
  {
    EXPECT_EQ(tables.SetUnits(kProductBaseUnits, kSIDisplayUnits), 1);
    SetAppUnitTables(&tables);
  }
  ~AppUnits() { SetAppUnitTables(nullptr); }
  TAppUnitTables tables;
};

// Stands in for a solver that brings its own units; HasUnits is the one answer that differs from
// the base filter.
class UnitsFilter : public TFilterFem {
public:
  int HasUnits() override { return 1; }
};

} // namespace

// Compares the computed list of writes without touching any table. In a write, 0 is the display
// table and 1 the base table. The vectors are compared element by element, so the order of the
// writes counts too.
TEST(FemUnitWrites, MaskAndBaseFlagChooseTheEntries)
{
  struct Case {
    const char* what;
    // In the order length, time, mass, force, stress, moment.
    Texts texts;
    // Bit i of the mask applies list i: 0x38 is binary 111000, so force, stress and moment are
    // written and length, time and mass are not. A base of 1 adds writes to the base table, where
    // stress comes from force and length ("N/mm²") and not from the chosen text ("MPa").
    int mask, base;
    std::vector<W> writes;
  };
  const Case cases[] = {
      {"default mask: length not applied, yet the derived units follow it",
       {"cm", "s", "kg", "kN", "MPa", "kNm"},
       0x38,
       0,
       {{0, uqForce, "kN"},
        {0, uqStress, "MPa"},
        {0, uqMoment, "kNm"},
        {0, uqArea, "cm\u00b2"},
        {0, uqVolume, "cm\u00b3"},
        {0, uqInertia, "cm^4"}}},
      {"N/mm preset into both tables",
       {"mm", "s", "t", "N", "MPa", "Nmm"},
       255,
       1,
       {{0, uqLength, "mm"},
        {1, uqLength, "mm"},
        {0, uqTime, "s"},
        {1, uqTime, "s"},
        {0, uqMass, "t"},
        {1, uqMass, "t"},
        {0, uqForce, "N"},
        {1, uqForce, "N"},
        {0, uqStress, "MPa"},
        {0, uqMoment, "Nmm"},
        {1, uqArea, "mm\u00b2"},
        {1, uqVolume, "mm\u00b3"},
        {1, uqInertia, "mm^4"},
        {1, uqReinforcementArea, "mm\u00b2"},
        {1, uqSubgrade, "N/mm\u00b3"},
        {1, uqStress, "N/mm\u00b2"},
        {1, uqMoment, "Nmm"},
        {0, uqArea, "mm\u00b2"},
        {0, uqVolume, "mm\u00b3"},
        {0, uqInertia, "mm^4"}}},
      // An empty text is no unit: nothing written, nothing derived.
      {"the empty length item", {"", "s", "kg", "N", "Pa", "Nm"}, 0, 0, {}},
      {"the empty length item, every list into both tables",
       {"", "s", "kg", "N", "Pa", "Nm"},
       255,
       1,
       {{0, uqTime, "s"},
        {1, uqTime, "s"},
        {0, uqMass, "kg"},
        {1, uqMass, "kg"},
        {0, uqForce, "N"},
        {1, uqForce, "N"},
        {0, uqStress, "Pa"},
        {0, uqMoment, "Nm"}}},
      {"a force without a choice derives nothing from it",
       {"cm", "s", "kg", "", "Pa", "Nm"},
       0x38,
       1,
       {{0, uqStress, "Pa"},
        {0, uqMoment, "Nm"},
        {1, uqArea, "cm\u00b2"},
        {1, uqVolume, "cm\u00b3"},
        {1, uqInertia, "cm^4"},
        {1, uqReinforcementArea, "cm\u00b2"},
        {0, uqArea, "cm\u00b2"},
        {0, uqVolume, "cm\u00b3"},
        {0, uqInertia, "cm^4"}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ComputeFemUnitWrites(c.texts, c.mask, c.base), c.writes) << c.what;
}

TEST(FemUnitWrites, AppliedUnitsConvertAsTheirDefinitions)
{
  TAppUnitTables tables;
  ASSERT_EQ(tables.SetUnits(kProductBaseUnits, kSIDisplayUnits), 1);
  // Mask 255 covers all six lists, and base 1 fills both tables.
  ASSERT_EQ(ApplyFemUnitWrites(ComputeFemUnitWrites({"mm", "s", "t", "N", "MPa", "Nmm"}, 255, 1), tables), 1);
  EXPECT_EQ(tables.base[uqStress].symbol, "N/mm\u00b2");
  // One newton on a square millimetre is 1 N / 1e-6 m², which is 1e6 Pa.
  EXPECT_NEAR(tables.base[uqStress].factor / Factor("Pa"), 1e6, 1e-6);
  EXPECT_EQ(tables.base[uqMoment].symbol, "Nmm");
  // The arm is a millimetre, so Nmm is 1e-3 Nm.
  EXPECT_NEAR(tables.base[uqMoment].factor / Factor("Nm"), 1e-3, 1e-15);
  EXPECT_EQ(tables.display[uqStress].symbol, "MPa");
  // Display pressure in base pressure: both 1e6 Pa.
  EXPECT_NEAR(tables.factor[uqStress], 1.0, 1e-12);
  // The MKS units against their definitions.
  EXPECT_NEAR(Factor("kgf") / Factor("N"), 9.80665, 1e-12);
  // A square centimetre is 1e-4 m², so 9.80665 N / 1e-4 m² gives 98066.5 Pa.
  EXPECT_NEAR(Factor("kgf/cm\u00b2") / Factor("Pa"), 98066.5, 1e-7);
  EXPECT_NEAR(Factor("tf") / Factor("kN"), 9.80665, 1e-12);
}

// A text that cannot be read is reported and nothing is written, not even
// the entries read before it; the empty length item writes the others
// without a word.
TEST(FemUnitWrites, AnUnreadableTextIsReportedAndNothingWritten)
{
  TAppUnitTables tables;
  ASSERT_EQ(tables.SetUnits(kProductBaseUnits, kSIDisplayUnits), 1);
  // A full copy, taken before any write, to compare against after both calls.
  const TAppUnitTables before = tables;
  // Flattens both tables, base first, into one list of symbols, so a single comparison shows a
  // change in either of them. The conversion factors are compared separately.
  auto symbols = [](const TAppUnitTables& t) {
    std::vector<std::string> out;
    for (const auto* table : {&t.base, &t.display})
      for (const TUnitsType& u : *table)
        out.push_back(u.symbol);
    return out;
  };
  {
    // This recorder lives in its own block, so the message expected here is not counted by the one
    // for the second call.
    GuiTest::RecordedMessages messages;
    // The two forces can be read, but the lone superscript cannot. The forces must not reach the
    // tables either, so the result is 0 and the symbols stay equal to the copy.
    EXPECT_EQ(ApplyFemUnitWrites({{0, uqForce, "kN"}, {1, uqForce, "kN"}, {0, uqArea, "\u00b2"}}, tables), 0);
    EXPECT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(symbols(tables), symbols(before));
    EXPECT_EQ(tables.factor, before.factor);
  }
  GuiTest::RecordedMessages messages;
  // The empty length leaves out the derived areas, volumes and inertias, so no unreadable text
  // such as a lone superscript is handed on, and the call succeeds.
  EXPECT_EQ(ApplyFemUnitWrites(ComputeFemUnitWrites({"", "s", "kg", "kN", "Pa", "Nm"}, 0x38, 1), tables), 1);
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_EQ(tables.display[uqForce].symbol, "kN");
  EXPECT_EQ(tables.display[uqArea].symbol, "m\u00b2");
  EXPECT_EQ(tables.base[uqInertia].symbol, before.base[uqInertia].symbol);
}

struct UnitSheet : testing::Test {
  // Anything the sheet should show, such as changed tables or a current model, must be set up
  // before this call. A failed ASSERT in here leaves only this method, not the test that called
  // it.
  void Open()
  {
    sheet = new CUnitSheet();
    // All six lists are applied, and to the base table as well, so that pressing OK exercises
    // every write.
    sheet->GetUnitPage()->m_mask = 255;
    sheet->GetUnitPage()->m_base = 1;
    ASSERT_TRUE(sheet->Create());
    GuiTest::Pump();
  }
  void TearDown() override
  {
    // Null when a test has already destroyed its sheet; such tests reset the pointer so that it is
    // not destroyed twice.
    if (sheet)
      sheet->DestroyWindow();
    GuiTest::Pump();
    SetCurrentModelFem(nullptr);
  }
  wxComboBox* Combo(int id) const { return sheet->GetUnitPage()->GetDlgItemAs<wxComboBox>(id); }
  // Sends the click straight to the button's handlers, with no real mouse input.
  void Press(int id) const
  {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(sheet->GetUnitPage()->GetDlgItem(id));
    sheet->GetUnitPage()->GetDlgItem(id)->ProcessWindowEvent(click);
  }
  AppUnits units;
  CUnitSheet* sheet = nullptr;
};

TEST_F(UnitSheet, OpensOnTheDisplayUnits)
{
  // A unit the force list does not offer, so its combo box must open with no selection (-1).
  units.tables.display[uqForce] = TUnitsType(UnitCode::Force, "lbf", 4.448);
  Open();
  EXPECT_EQ(sheet->GetTitle().utf8_string(), "Unit\u00e0 di misura");
  EXPECT_EQ(sheet->GetUnitPage()->GetCaption(), "Unit\u00e0 uscita");
  EXPECT_EQ(sheet->FindWindow(Platform::ID_APPLY_NOW), nullptr);
  // m, s, kg, (lbf: none), MPa, kNm.
  const int expected[kFemUnitLists] = {0, 0, 1, -1, 2, 2};
  const int ids[kFemUnitLists] = {IDC_UNIT_LENGTH, IDC_UNIT_TIME,     IDC_UNIT_MASS,
                                  IDC_UNIT_FORCE,  IDC_UNIT_PRESSURE, IDC_UNIT_MOMENT};
  for (int i = 0; i < kFemUnitLists; ++i) {
    EXPECT_EQ(Combo(ids[i])->GetSelection(), expected[i]) << ids[i];
    EXPECT_TRUE(Combo(ids[i])->IsEnabled());
  }
  EXPECT_EQ(Combo(IDC_UNIT_PRESSURE)->GetString(3).utf8_string(), "kgf/cm\u00b2");
}

TEST_F(UnitSheet, PresetsAndOkWriteBothTables)
{
  struct Case {
    int button;
    const char* baseMass;
    const char* baseStress;
    const char* displayMoment;
  };
  // S.I. keeps the kilogram, the mass of the newton and the metre.
  const Case cases[] = {{IDC_UNITS_SI, "kg", "N/m\u00b2", "Nm"},
                        {IDC_UNITS_NMM, "t", "N/mm\u00b2", "Nmm"},
                        {IDC_UNITS_MKS, "kg", "kgf/m\u00b2", "kgfm"},
                        {IDC_UNITS_KGFCM, "kg", "kgf/cm\u00b2", "kgfcm"}};
  // The tables carry over from one preset to the next, so each pass must overwrite what the
  // previous one wrote.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Open();
    Press(c.button);
    sheet->SendCommand(Platform::IDOK);
    GuiTest::Pump();
    EXPECT_EQ(units.tables.base[uqMass].symbol, c.baseMass);
    EXPECT_EQ(units.tables.base[uqStress].symbol, c.baseStress);
    EXPECT_EQ(units.tables.display[uqMoment].symbol, c.displayMoment);
    sheet->DestroyWindow();
    sheet = nullptr;
    GuiTest::Pump();
  }
  // With S.I. a stored mass of 1 base unit is one kilogram.
  EXPECT_NEAR(units.tables.base[uqMass].factor, Factor("kg"), 0);
}

// Choosing the empty length item and OK, as a user does it: the other
// units are written, the derived ones stay, no message.
TEST_F(UnitSheet, TheEmptyLengthItemDerivesNothing)
{
  GuiTest::RecordedMessages messages;
  Open();
  // The preset fills all the lists first, so that only the length differs from a complete N/mm
  // choice.
  Press(IDC_UNITS_NMM);
  wxComboBox* length = Combo(IDC_UNIT_LENGTH);
  ASSERT_EQ(length->GetString(3).utf8_string(), "");
  // SetSelection sends no event in wxWidgets, so the selection event a user would cause is sent by
  // hand below.
  length->SetSelection(3);
  wxCommandEvent chosen(wxEVT_COMBOBOX, IDC_UNIT_LENGTH);
  chosen.SetEventObject(length);
  chosen.SetInt(3);
  length->ProcessWindowEvent(chosen);
  sheet->SendCommand(Platform::IDOK);
  GuiTest::Pump();
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_EQ(units.tables.display[uqStress].symbol, "MPa");
  EXPECT_EQ(units.tables.display[uqMoment].symbol, "Nmm");
  EXPECT_EQ(units.tables.base[uqMass].symbol, "t");
  // Still the starting unit: the preset's "mm" was only in the list and was replaced before OK.
  EXPECT_EQ(units.tables.base[uqLength].symbol, "m");
  EXPECT_EQ(units.tables.display[uqArea].symbol, "m\u00b2");
  EXPECT_EQ(units.tables.base[uqStress].symbol, "Pa") << "as it was: nothing derived";
  EXPECT_EQ(units.tables.base[uqArea].symbol, "m\u00b2");
}

TEST_F(UnitSheet, CancelChangesNothing)
{
  Open();
  // The preset changes the lists alone; without OK the tables keep the units they started with.
  Press(IDC_UNITS_NMM);
  sheet->SendCommand(Platform::IDCANCEL);
  GuiTest::Pump();
  EXPECT_EQ(units.tables.display[uqStress].symbol, "MPa");
  EXPECT_EQ(units.tables.base[uqLength].symbol, "m");
  EXPECT_EQ(units.tables.display[uqMoment].symbol, "kNm");
}

TEST_F(UnitSheet, SolverUnitsFixLengthTimeAndMass)
{
  TModelFem model;
  model.Init("m");
  model.SetFilter(std::make_unique<UnitsFilter>(), 0);
  // The model must be current before the sheet opens, since its filter decides which controls are
  // enabled.
  SetCurrentModelFem(&model);
  Open();
  for (int id : {IDC_UNIT_LENGTH, IDC_UNIT_TIME, IDC_UNIT_MASS, IDC_UNITS_SI, IDC_UNITS_NMM, IDC_UNITS_MKS,
                 IDC_UNITS_KGFCM})
    EXPECT_FALSE(sheet->GetUnitPage()->GetDlgItem(id)->IsEnabled()) << id;
  for (int id : {IDC_UNIT_FORCE, IDC_UNIT_PRESSURE, IDC_UNIT_MOMENT})
    EXPECT_TRUE(sheet->GetUnitPage()->GetDlgItem(id)->IsEnabled()) << id;
  // The model is local and dies before TearDown runs, so the sheet is destroyed and the current
  // model cleared here.
  sheet->DestroyWindow();
  sheet = nullptr;
  GuiTest::Pump();
  SetCurrentModelFem(nullptr);
}
