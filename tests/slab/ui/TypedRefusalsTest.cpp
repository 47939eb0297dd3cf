// Wrong values typed into the calculator's windows as a user types them,
// key by key through the display server: letters, a value of another
// unit, an emptied field, zero, a negative and an implausible value. Each
// is refused with one message naming the field, what was typed and what
// the field takes; the field shows its value again and nothing of the
// project changes.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <wx/combobox.h>
#include <wx/uiaction.h>

#include "foundation/Units.h"
#include "foundation/ui/UnitEdit.h"
#include "platform/core/MessageSink.h"
#include "platform/core/Profile.h"
#include "slab/Model.h"
#include "slab/ProjectFile.h"
#include "slab/SlabCatalogues.h"
#include "slab/ui/LoadDialog.h"
#include "slab/ui/OptionDialogs.h"
#include "slab/ui/OrvnCalcMachine.h"
#include "slab/ui/OrvnPageIds.h"
#include "support/GuiTest.h"
#include "support/ScopedProfile.h"
#include "support/ScratchFolder.h"

namespace {

using namespace Platform;
using Bytes = std::vector<std::uint8_t>;

const std::string kKept = "\nThe previous value is kept.";

// Selects all of `field`, types `text` over it and leaves with Tab, as a
// user does; an empty text deletes what was there.
void TypeAndLeave(wxWindow* field, const std::string& text)
{
  field->SetFocus();
  ASSERT_TRUE(GuiTest::PumpUntil([&] { return wxWindow::FindFocus() == field; }));
  GuiTest::Pump(); // the box selects its text once it has the focus
  wxUIActionSimulator keyboard;
  keyboard.Char('a', wxMOD_CONTROL);
  if (text.empty())
    keyboard.Char(WXK_DELETE);
  else
    keyboard.Text(text.c_str());
  keyboard.Char(WXK_TAB);
  ASSERT_TRUE(GuiTest::PumpUntil([&] { return wxWindow::FindFocus() != field; }));
  GuiTest::Pump();
}

// What a field shows while it is not being typed into.
std::string Shown(const CDlgItemAccess& window, int id)
{
  if (auto* edit = window.GetDlgItemAs<CUnitEdit>(id))
    return edit->GetText().GetDisplayText();
  return window.GetDlgItemText(id);
}

std::vector<std::string> Texts(const RecordingMessageSink& sink)
{
  std::vector<std::string> texts;
  for (const auto& entry : sink.entries)
    texts.push_back(entry.text);
  return texts;
}

struct Typed {
  int page; // or the dialog's control for the dialogs
  int id;
  const char* text;
  std::string message;
};

class TypedRefusals : public ::testing::Test {
protected:
  // The program's units as it starts: S.I.
  static void SetSIUnits()
  {
    GetAppUnitTables().SetUnits(kProductBaseUnits, kSIDisplayUnits);
    GetAppPressureUnits().SetUnits("N/m²", "kN/m²");
  }
  void SetUp() override
  {
    SetSIUnits();
    ReleaseSlabStandards();
    ReleaseSlabCatalogues();
    EnsureSlabCatalogues();
  }
  void TearDown() override
  {
    ReleaseSlabStandards();
    ReleaseSlabCatalogues();
    SetSIUnits();
  }

  // Runs the main dialog modally under the profile's default `standard`;
  // `act` runs once it is up, `other` answers the dialogs it opens.
  void RunMain(int standard, const std::function<void(COrvn_CalcMachine&)>& act,
               const std::function<int(wxDialog*)>& other = {})
  {
    WriteProfileInt("Standard", "Default", standard);
    COrvn_CalcMachine main;
    GuiTest::ModalAnswer hook([&](wxDialog* shown) -> int {
      if (shown == &main) {
        main.CallAfter([&] {
          act(main);
          main.EndDialog(IDOK);
        });
        return wxID_NONE;
      }
      return other ? other(shown) : int(wxID_CANCEL);
    });
    main.DoModal();
  }

  static Bytes Saved(COrvn_CalcMachine& main)
  {
    return WriteProjectBytes(main.GetModel(),
                             {main.GetViewSetting(), GetAppUnitTables(), GetAppPressureUnits()});
  }

  // Types each case into its page of `main` and checks its refusal.
  void TypeIntoPages(COrvn_CalcMachine& main, const std::vector<Typed>& cases)
  {
    for (const Typed& c : cases) {
      SCOPED_TRACE(std::to_string(c.id) + " \"" + c.text + "\"");
      main.GetTabWnd()->SelectPage(c.page);
      CCalcMachinePage* page = main.GetPage(c.page);
      wxWindow* field = page->GetDlgItem(c.id);
      ASSERT_TRUE(field && field->IsShownOnScreen() && field->IsEnabled());
      const std::string shown = Shown(*page, c.id);
      const Bytes before = Saved(main);
      messages.sink.entries.clear();
      TypeAndLeave(field, c.text);
      GuiTest::PumpUntil([&] { return !messages.sink.entries.empty(); });
      EXPECT_EQ(Texts(messages.sink), std::vector<std::string>{c.message + kKept});
      EXPECT_EQ(page->GetDlgItemText(c.id), shown);
      EXPECT_TRUE(Saved(main) == before);
    }
  }

  TestSupport::ScopedProfile profile{"TypedRefusals"};
  ScopedMessageRecorder messages;
};

// Every page of a Eurocode 2 project in S.I. units, with the user's own
// concrete and steel chosen, both sub-base layers on and a Lunetta pier
// with bars, so that every field can be typed into.
TEST_F(TypedRefusals, PagesOfTheCalculator)
{
  const std::string slab = "\nEnter a length from 1 m to 1000 m.";
  const std::string small = "\nEnter a length from 20 mm to 1000 mm.";
  const std::string top = "\nEnter a length from 30 mm to 1000 mm.";
  const std::string stress = "\nEnter a stress from 5 MPa to 120 MPa.";
  const std::string load = "\nEnter a distributed load from 0 kN/m² to 200 kN/m².";
  const std::string wire = "\nEnter a length from 2 mm to 25 mm.";
  using namespace OrvnArea;
  const std::vector<Typed> cases = {
      {0, IDC_Y, "ABC", "Slab Dimension Y: \"ABC\" is not a number." + slab},
      {0, IDC_X, "10 kN", "Slab Dimension X: \"10 kN\" is a force, not a length." + slab},
      {0, IDC_X, "", "Slab Dimension X is empty." + slab},
      {0, IDC_X, "0.5",
       "Slab Dimension X: \"0.5\" is not accepted. It is 0.5 m, outside the plausible range." + slab},
      {0, IDC_STRESS, "0",
       "Allow. Soil Stress: \"0\" is not accepted. The value must be greater than zero."
       "\nEnter a stress from 0.01 MPa to 10 MPa."},
      {0, IDC_WINKLER, "5000",
       "Soil Winkler: \"5000\" is not accepted. It is 5000 N/mm^3, outside the plausible range."
       "\nEnter a subgrade modulus from 0.001 N/mm^3 to 1 N/mm^3."},
      {1, OrvnSubBase::IDC_MUD_THICKNESS, "-100",
       "Concrete Mud Slab Thickness: \"-100\" is not accepted. The value must be greater than zero." + small},
      {1, OrvnSubBase::IDC_ANGLE, "45 m",
       "Compacted Aggregate Subbase Angle (degrees): \"45 m\" is a length, not a number."
       "\nEnter a number from 10 to 90."},
      // Metres typed where millimetres are asked.
      {2, OrvnSection::IDC_THICKNESS, "0.0762",
       "Conc. Min. thickness (t): \"0.0762\" is not accepted. It is 0.0762 mm, outside the plausible range." +
           top},
      {3, OrvnLunetta::IDC_HEIGHT, "-0.3",
       "Lunetta Height: \"-0.3\" is not accepted. The value must be greater than zero."
       "\nEnter a length from 0.05 m to 3 m."},
      {3, OrvnLunetta::IDC_BAR, "60",
       "Lunetta bar diameter: \"60\" is not accepted. It is 60 mm, outside the plausible range."
       "\nEnter a length from 4 mm to 40 mm."},
      {4, OrvnMaterial::IDC_FCK, "-25",
       "f'c: \"-25\" is not accepted. The value must be greater than zero." + stress},
      {4, OrvnMaterial::IDC_ECM, "0",
       "Ec: \"0\" is not accepted. The value must be greater than zero."
       "\nEnter a stress from 5000 MPa to 100000 MPa."},
      {4, OrvnMaterial::IDC_CONCRETE_GAMMA, "abc",
       "\xCE\xB3"
       "c: \"abc\" is not a number.\nEnter a number from 1 to 5."},
      {4, OrvnMaterial::IDC_FYK, "5 m",
       "f's: \"5 m\" is a length, not a stress.\nEnter a stress from 200 MPa to 1000 MPa."},
      {5, OrvnLoad::IDC_LIVE, "ABC", "Live Load: \"ABC\" is not a number." + load},
      {5, OrvnLoad::IDC_DEAD, "10 kN",
       "Sup. imposed Dead load: \"10 kN\" is a force, not a distributed load." + load},
      {5, OrvnLoad::IDC_DEAD, "-1",
       "Sup. imposed Dead load: \"-1\" is not accepted. The value must not be negative." + load},
      {5, OrvnLoad::IDC_LIVE, "500",
       "Live Load: \"500\" is not accepted. It is 500 kN/m², outside the plausible range." + load},
      {5, OrvnLoad::IDC_COLS, "0",
       "Nx: \"0\" is not accepted. The value must be greater than zero.\nEnter a whole number from 1 to 10."},
      {5, OrvnLoad::IDC_ROWS, "x", "Ny: \"x\" is not a whole number.\nEnter a whole number from 1 to 10."},
      {6, OrvnReinforcing::IDC_TOP_DIAMETER, "ABC",
       "Wire Mesh Top Diameter: \"ABC\" is not a number." + wire},
      {6, OrvnReinforcing::IDC_BOTTOM_SPACING, "0",
       "Wire Mesh Bottom Wire spacing: \"0\" is not accepted. The value must be greater than zero."
       "\nEnter a length from 50 mm to 1000 mm."},
      {6, OrvnReinforcing::IDC_BOTTOM_COVER, "-5",
       "Bottom cover: \"-5\" is not accepted. The value must not be negative.\nEnter a length from 0 mm to "
       "200 mm."},
      {6, OrvnReinforcing::IDC_FRICTION, "", "Subgrade friction is empty.\nEnter a number from 0 to 5."},
  };
  RunMain(kStandardEC2, [&](COrvn_CalcMachine& main) {
    TOrvnModel& model = main.GetModel();
    model.Area.MudSlabActive = model.Area.AggregateActive = 1;
    for (size_t i = 0; i < GetDomeCatalogue().size(); ++i)
      if (GetDomeCatalogue()[i]->IsLunetta)
        model.Area.DomeIndex = int(i);
    model.Lunetta.Flags = TOrvnLunettaPart::kReinforced;
    main.RebuildSection(false);
    std::vector<TOrvnConcrete*> concretes;
    std::vector<TOrvnSteel*> steels;
    model.GetStandard()->GetMaterialLists(concretes, steels);
    model.GetStandard()->ConcreteIndex = 6; // "User"
    model.GetStandard()->SteelIndex = 1;    // "User"
    main.RefreshAllPages();
    TypeIntoPages(main, cases);
  });
}

// In F.P.S. the fields speak inches and feet; "Auto" on a 120 x 80 ft
// slab takes the most cells the grid holds and says so in feet.
TEST_F(TypedRefusals, PagesInFeetAndInchesAndAutoCellsOfALargeSlab)
{
  RunMain(kStandardCSA, [&](COrvn_CalcMachine& main) {
    TypeIntoPages(main,
                  {{2, OrvnSection::IDC_THICKNESS, "0.0762",
                    "Conc. Min. thickness (t): \"0.0762\" is not accepted. It is 0.0762 in, outside the "
                    "plausible range.\nEnter a length from 1.2 in to 38 in."},
                   {0, OrvnArea::IDC_WINKLER, "1 N",
                    "k-Value: \"1 N\" is a force, not a subgrade modulus.\nEnter a subgrade modulus from "
                    "3.8 pci to 3500 pci."}});
    main.GetTabWnd()->SelectPage(0);
    CCalcMachinePage* area = main.GetPage(0);
    messages.sink.entries.clear();
    TypeAndLeave(area->GetDlgItem(OrvnArea::IDC_X), "120");
    TypeAndLeave(area->GetDlgItem(OrvnArea::IDC_Y), "80");
    EXPECT_NEAR(main.GetModel().Area.SizeX, 120 * 0.3048, 1e-9);
    EXPECT_NEAR(main.GetModel().Area.SizeY, 80 * 0.3048, 1e-9);
    main.GetTabWnd()->SelectPage(5);
    GuiTest::Click(main.GetPage(5)->GetDlgItem(OrvnLoad::IDC_AUTO));
    EXPECT_EQ(main.GetModel().Area.Grid.Cols, 10);
    EXPECT_EQ(main.GetModel().Area.Grid.Rows, 10);
    EXPECT_EQ(main.GetPage(5)->GetDlgItemText(OrvnLoad::IDC_COLS), "10");
    EXPECT_EQ(
        Texts(messages.sink),
        (std::vector<std::string>{"One cell per 6.56 ft would make 18 x 12 cells, more than 10 a side: the "
                                  "grid takes 10 x 10 cells of 12.0 ft x 8.00 ft."}));
  });
}

// What a field shows is what it takes: every value field of the pages,
// its value shown and typed back as shown, is taken without a word and
// shows the same again, in S.I., in Eurocode 2 shown in inches (the covers
// show) and in CSA A23.3. Values at the ends of their ranges are taken as
// those ends (30 mm shows 1.18 in, and 1.18 in typed is 30 mm again);
// covers show fractions of an inch; the ranges a refusal states are round
// numbers of the field's unit.
TEST_F(TypedRefusals, ShownValuesAreTakenBackInBothUnitSystems)
{
  using namespace OrvnReinforcing;
  const struct {
    int standard;
    bool inches;
    const char* top;    // 30 mm as the thickness field shows it
    const char* covers; // the covers of 10 and 16 mm as their fields show them
    std::vector<Typed> refused;
  } systems[] = {
      {kStandardEC2,
       false,
       "30.00 mm",
       "10 mm 16 mm",
       {{2, OrvnSection::IDC_THICKNESS, "29.9",
         "Conc. Min. thickness (t): \"29.9\" is not accepted. It is 29.9 mm, outside the plausible range."
         "\nEnter a length from 30 mm to 1000 mm."}}},
      {kStandardEC2, true, "1.18 in", "0.394 in 0.630 in", {}},
      {kStandardCSA,
       true,
       "1.18 in",
       "",
       {{2, OrvnSection::IDC_THICKNESS, "1.17",
         "Conc. Min. thickness (t): \"1.17\" is not accepted. It is 1.17 in, outside the plausible range."
         "\nEnter a length from 1.2 in to 38 in."},
        {6, IDC_TOP_DIAMETER, "2",
         "Wire Mesh Diameter: \"2\" is not accepted. It is 2 in, outside the plausible range."
         "\nEnter a length from 0.08 in to 0.95 in."},
        {6, IDC_TOP_DIAMETER, "0.07",
         "Wire Mesh Diameter: \"0.07\" is not accepted. It is 0.07 in, outside the plausible range."
         "\nEnter a length from 0.08 in to 0.95 in."},
        {5, OrvnLoad::IDC_DEAD, "5000",
         "Sup. imposed Dead load: \"5000\" is not accepted. It is 5000 psf, outside the plausible range."
         "\nEnter a distributed load from 0 psf to 4000 psf."}}},
  };
  for (const auto& system : systems) {
    SCOPED_TRACE(std::to_string(system.standard) + (system.inches ? " in inches" : ""));
    if (system.inches)
      GetAppUnitTables().SetUnits(kProductBaseUnits, kFPSDisplayUnits);
    else
      SetSIUnits();
    RunMain(system.standard, [&](COrvn_CalcMachine& main) {
      TOrvnModel& model = main.GetModel();
      // Values at the ends of their ranges; both meshes of the thinnest
      // wires fit the thinnest slab exactly: 10 + 2 + 2 + 16 = 30 mm.
      model.Section->TopThickness = TOrvnSection::kMinTopThickness;
      model.Section->TopCover = 0.01;
      model.Section->BottomCover = 0.016;
      model.TopNet.Diameter = model.BottomNet.Diameter = 2;
      model.DeadLoad = 2e5;
      model.Area.MudSlabActive = model.Area.AggregateActive = 1;
      model.Area.MudSlabThickness = 0.02;
      main.RefreshAllPages();
      EXPECT_EQ(Shown(*main.GetPage(2), OrvnSection::IDC_THICKNESS), system.top);
      if (system.standard == kStandardEC2) {
        EXPECT_EQ(Shown(*main.GetPage(6), IDC_TOP_COVER) + " " + Shown(*main.GetPage(6), IDC_BOTTOM_COVER),
                  system.covers);
      }

      for (int index = 0; index <= 6; ++index) {
        main.GetTabWnd()->SelectPage(index);
        CCalcMachinePage* page = main.GetPage(index);
        // The page shown (the plan follows it), the project as it stands.
        const Bytes before = Saved(main);
        std::vector<CUnitEdit*> fields;
        std::function<void(wxWindow*)> collect = [&](wxWindow* window) {
          for (wxWindow* child : window->GetChildren()) {
            if (auto* edit = dynamic_cast<CUnitEdit*>(child);
                edit && edit->IsShownOnScreen() && edit->IsEnabled())
              fields.push_back(edit);
            collect(child);
          }
        };
        collect(page);
        for (CUnitEdit* field : fields) {
          const std::string shown = Shown(*page, field->GetId());
          SCOPED_TRACE("page " + std::to_string(index) + " field " + std::to_string(field->GetId()) + " \"" +
                       shown + "\"");
          messages.sink.entries.clear();
          // The number as the user reads it, without the unit.
          TypeAndLeave(field, shown.substr(0, shown.find(' ')));
          GuiTest::Pump();
          EXPECT_TRUE(messages.sink.entries.empty())
              << (messages.sink.entries.empty() ? "" : messages.sink.entries[0].text);
          EXPECT_EQ(Shown(*page, field->GetId()), shown);
          EXPECT_TRUE(Saved(main) == before);
        }
      }
      // Nothing typed back changed the project: the ends typed as shown
      // are the ends themselves.
      EXPECT_EQ(model.Section->TopThickness, TOrvnSection::kMinTopThickness);
      EXPECT_EQ(model.DeadLoad, 2e5);
      TypeIntoPages(main, system.refused);
    });
  }
}

// A decimal comma, as an Italian or German engineer types it, is the
// decimal sign wherever it can be nothing else, in both unit systems; a
// comma that could group thousands is refused with a word on the point.
TEST_F(TypedRefusals, DecimalCommaIsTheDecimalSign)
{
  for (int standard : {kStandardEC2, kStandardCSA}) {
    SCOPED_TRACE(standard);
    const bool si = standard == kStandardEC2;
    if (si)
      SetSIUnits();
    else
      GetAppUnitTables().SetUnits(kProductBaseUnits, kFPSDisplayUnits);
    RunMain(standard, [&](COrvn_CalcMachine& main) {
      TOrvnModel& model = main.GetModel();
      messages.sink.entries.clear();
      main.GetTabWnd()->SelectPage(5);
      TypeAndLeave(main.GetPage(5)->GetDlgItem(OrvnLoad::IDC_DEAD), "12,5");
      // 1 psf is the program's pound, 0.4536 kg x 9.80665 m/s², over
      // 0.3048² m².
      EXPECT_NEAR(model.DeadLoad, si ? 12500 : 12.5 * 0.4536 * 9.80665 / (0.3048 * 0.3048), 1e-9);
      EXPECT_NEAR(std::stod(Shown(*main.GetPage(5), OrvnLoad::IDC_DEAD)), 12.5, 1e-9);
      main.GetTabWnd()->SelectPage(2);
      TypeAndLeave(main.GetPage(2)->GetDlgItem(OrvnSection::IDC_THICKNESS), si ? "62,5 mm" : "2,5");
      EXPECT_NEAR(model.Section->TopThickness, si ? 0.0625 : 0.0635, 1e-12);
      main.GetTabWnd()->SelectPage(6);
      TypeAndLeave(main.GetPage(6)->GetDlgItem(OrvnReinforcing::IDC_FRICTION), "0,75");
      EXPECT_NEAR(model.SubgradeFriction, 0.75, 1e-12);
      EXPECT_TRUE(messages.sink.entries.empty()) << Texts(messages.sink).front();

      const std::string hint = " is not a number. The decimal sign is the point, as in 12.5.";
      const std::string slab =
          si ? "\nEnter a length from 1 m to 1000 m." : "\nEnter a length from 3.4 ft to 3200 ft.";
      TypeIntoPages(main, {{0, OrvnArea::IDC_X, "1,250", "Slab Dimension X: \"1,250\"" + hint + slab},
                           {0, OrvnArea::IDC_Y, "1,000.5", "Slab Dimension Y: \"1,000.5\"" + hint + slab},
                           {0, OrvnArea::IDC_Y, "12,", "Slab Dimension Y: \"12,\"" + hint + slab}});
    });
  }
}

// The same values in a project file, as an earlier version saved them:
// the open names the value, and the open project stays as it was.
TEST_F(TypedRefusals, ProjectFilesHoldingThemAreNotOpened)
{
  const std::string data = MIRANDEL_TEST_DATA "/slab/";
  const struct {
    const char* file;
    const char* value;
  } cases[] = {
      {"implausible-top-slab-in-metres.mrd",
       "Conc. Min. thickness (t) is 0.0762 mm; the program accepts a length from 30 mm to 1000 mm."},
      {"implausible-user-concrete-ec-zero.mrd",
       "Ec of the concrete \"User\" is 0 MPa; the program accepts a stress from 5000 MPa to 100000 MPa."},
  };
  RunMain(kStandardEC2, [&](COrvn_CalcMachine& main) {
    ASSERT_TRUE(main.LoadProject(data + "v265.mrd"));
    const Bytes before = Saved(main);
    const std::string shown = Shown(*main.GetPage(2), OrvnSection::IDC_THICKNESS);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.file);
      messages.sink.entries.clear();
      EXPECT_FALSE(main.LoadProject(data + c.file));
      EXPECT_EQ(Texts(messages.sink),
                std::vector<std::string>{"The file \"" + data + c.file +
                                         "\" holds a value this program does not accept: " + c.value +
                                         " It was not opened."});
      EXPECT_TRUE(Saved(main) == before);
      EXPECT_EQ(Shown(*main.GetPage(2), OrvnSection::IDC_THICKNESS), shown);
    }
  });
}

// The load dialog opened by "Add..." of the load page: each field refuses
// as it is left, and OK is refused while a field holds what it does not
// take. No load is added.
TEST_F(TypedRefusals, LoadDialog)
{
  const std::string force = "\nEnter a force greater than zero, at most 2000 kN.";
  const std::vector<Typed> cases = {
      {0, IDC_LOAD_VALUE, "ABC", "Leg load: \"ABC\" is not a number." + force},
      {0, IDC_LOAD_VALUE, "5 m", "Leg load: \"5 m\" is a length, not a force." + force},
      {0, IDC_LOAD_VALUE, "", "Leg load is empty." + force},
      {0, IDC_LOAD_VALUE, "-5",
       "Leg load: \"-5\" is not accepted. The value must be greater than zero." + force},
      {0, IDC_LOAD_PAIR_X, "0",
       "Leg distance Cx: \"0\" is not accepted. The value must be greater than zero."
       "\nEnter a length from 0.1 m to 50 m."},
      {0, IDC_LOAD_SIDE, "3",
       "Leg side: \"3\" is not accepted. It is 3 m, outside the plausible range.\nEnter a length from 0.01 m "
       "to 2 m."},
      {0, IDC_LOAD_ROWS, "many",
       "Row: \"many\" is not a whole number.\nEnter a whole number from 1 to 1000."},
  };
  std::vector<std::string> okTexts;
  bool stillOpen = false;
  RunMain(
      kStandardEC2,
      [&](COrvn_CalcMachine& main) {
        main.GetTabWnd()->SelectPage(5);
        GuiTest::Click(main.GetPage(5)->GetDlgItem(OrvnLoad::IDC_ADD));
        EXPECT_TRUE(main.GetModel().Loads[0].empty());
      },
      [&](wxDialog* shown) -> int {
        auto* dialog = dynamic_cast<CDlgTypeLoad*>(shown);
        if (!dialog)
          return wxID_CANCEL;
        dialog->CallAfter([&, dialog] {
          for (const Typed& c : cases) {
            SCOPED_TRACE(std::string(c.text));
            const std::string shown = Shown(*dialog, c.id);
            messages.sink.entries.clear();
            TypeAndLeave(dialog->GetDlgItem(c.id), c.text);
            GuiTest::PumpUntil([&] { return !messages.sink.entries.empty(); });
            EXPECT_EQ(Texts(messages.sink), std::vector<std::string>{c.message + kKept});
            EXPECT_EQ(dialog->GetDlgItemText(c.id), shown);
          }
          // A leg load typed, then emptied and OK pressed without leaving
          // the field: refused, the dialog stays open.
          TypeAndLeave(dialog->GetDlgItem(IDC_LOAD_VALUE), "5");
          wxWindow* value = dialog->GetDlgItem(IDC_LOAD_VALUE);
          value->SetFocus();
          GuiTest::PumpUntil([&] { return wxWindow::FindFocus() == value; });
          GuiTest::Pump();
          wxUIActionSimulator keyboard;
          keyboard.Char('a', wxMOD_CONTROL);
          keyboard.Char(WXK_DELETE);
          GuiTest::PumpUntil([&] { return dialog->GetDlgItemText(IDC_LOAD_VALUE).empty(); });
          messages.sink.entries.clear();
          GuiTest::Click(dialog->GetDlgItem(IDOK));
          okTexts = Texts(messages.sink);
          stillOpen = dialog->IsModal();
          dialog->EndDialog(wxID_CANCEL);
        });
        return wxID_NONE;
      });
  EXPECT_EQ(okTexts, std::vector<std::string>{"Leg load is empty." + force + kKept});
  EXPECT_TRUE(stillOpen);
}

// Fields bound by other fields: a cover with its mesh's wires within the
// top slab (in inches, a 3 in cover in a 1.5 in slab), a leg's base plate
// between the legs. The refusal names every field it weighs and leaves the
// project as it was; what a project brought in from elsewhere holds is
// refused by Solve & Verify in the same words.
TEST_F(TypedRefusals, FieldsBoundByOtherFields)
{
  const std::string within = ": the mesh would not lie within the top slab.";
  // In turn: taken without a word (no refusal), or refused. 6 mm wires
  // are 0.2362 in.
  const std::vector<Typed> steps = {
      {2, OrvnSection::IDC_THICKNESS, "1.5", ""},
      {6, OrvnReinforcing::IDC_TOP_COVER, "3",
       "Top cover 3 in and Wire Mesh Top Diameter 0.2362 in together take 3.236 in, more than the Conc. Min. "
       "thickness (t) of 1.5 in" +
           within},
      {6, OrvnReinforcing::IDC_TOP_COVER, "1", ""},
      {2, OrvnSection::IDC_THICKNESS, "1.2",
       "Top cover 1 in and Wire Mesh Top Diameter 0.2362 in together take 1.236 in, more than the Conc. Min. "
       "thickness (t) of 1.2 in" +
           within},
  };
  // Eurocode 2, where the covers count, in feet and inches.
  GetAppUnitTables().SetUnits(kProductBaseUnits, kFPSDisplayUnits);
  RunMain(kStandardEC2, [&](COrvn_CalcMachine& main) {
    // Both meshes on, as a new project has them: 20 + 6 + 6 + 10 mm
    // (1.654 in) do not lie one over the other in 1.5 in. With the bottom
    // mesh off, the steps below weigh the top mesh alone.
    TypeIntoPages(main,
                  {{2, OrvnSection::IDC_THICKNESS, "1.5",
                    "Top cover 0.7874 in, Wire Mesh Top Diameter 0.2362 in, Wire Mesh Bottom Diameter "
                    "0.2362 in and Bottom cover 0.3937 in together take 1.654 in, more than the Conc. Min. "
                    "thickness (t) of 1.5 in: the two meshes would not fit one over the other within the "
                    "top slab."}});
    main.GetTabWnd()->SelectPage(6);
    GuiTest::Click(main.GetPage(6)->GetDlgItem(OrvnReinforcing::IDC_BOTTOM_ACTIVE));
    ASSERT_FALSE(main.GetModel().BottomNet.Active);
    for (const Typed& step : steps) {
      if (!step.message.empty()) {
        TypeIntoPages(main, {step});
        continue;
      }
      main.GetTabWnd()->SelectPage(step.page);
      messages.sink.entries.clear();
      TypeAndLeave(main.GetPage(step.page)->GetDlgItem(step.id), step.text);
      EXPECT_TRUE(messages.sink.entries.empty()) << step.text;
    }
    EXPECT_NEAR(main.GetModel().Section->TopThickness, 0.0381, 1e-12);
    EXPECT_NEAR(main.GetModel().Section->TopCover, 0.0254, 1e-12);

    // The bottom mesh switched on again no longer fits under the 1 in
    // cover: 25.4 + 6 + 6 + 10 = 47.4 mm, 1.866 in. Refused, left off.
    const Bytes before = Saved(main);
    messages.sink.entries.clear();
    GuiTest::Click(main.GetPage(6)->GetDlgItem(OrvnReinforcing::IDC_BOTTOM_ACTIVE));
    GuiTest::PumpUntil([&] { return !messages.sink.entries.empty(); });
    EXPECT_EQ(
        Texts(messages.sink),
        std::vector<std::string>{
            "Top cover 1 in, Wire Mesh Top Diameter 0.2362 in, Wire Mesh Bottom Diameter 0.2362 in and "
            "Bottom cover 0.3937 in together take 1.866 in, more than the Conc. Min. thickness (t) of 1.5 "
            "in: the two meshes would not fit one over the other within the top slab." +
            kKept});
    EXPECT_FALSE(main.GetModel().BottomNet.Active);
    EXPECT_FALSE(main.GetPage(6)->IsDlgButtonChecked(OrvnReinforcing::IDC_BOTTOM_ACTIVE));
    EXPECT_TRUE(Saved(main) == before);
  });

  SetSIUnits();
  // Both meshes within a thinner slab: the wires may touch, 42 mm in all.
  const std::string stacked = " the two meshes would not fit one over the other within the top slab.";
  RunMain(kStandardEC2, [&](COrvn_CalcMachine& main) {
    TypeIntoPages(main,
                  {{2, OrvnSection::IDC_THICKNESS, "41",
                    "Top cover 20 mm, Wire Mesh Top Diameter 6 mm, Wire Mesh Bottom Diameter 6 mm and "
                    "Bottom cover 10 mm together take 42 mm, more than the Conc. Min. thickness (t) of 41 "
                    "mm:" +
                        stacked}});
    main.GetTabWnd()->SelectPage(2);
    messages.sink.entries.clear();
    TypeAndLeave(main.GetPage(2)->GetDlgItem(OrvnSection::IDC_THICKNESS), "42");
    EXPECT_TRUE(messages.sink.entries.empty());
    EXPECT_NEAR(main.GetModel().Section->TopThickness, 0.042, 1e-12);
    TypeIntoPages(main,
                  {{6, OrvnReinforcing::IDC_BOTTOM_COVER, "11",
                    "Top cover 20 mm, Wire Mesh Top Diameter 6 mm, Wire Mesh Bottom Diameter 6 mm and "
                    "Bottom cover 11 mm together take 43 mm, more than the Conc. Min. thickness (t) of 42 "
                    "mm:" +
                        stacked},
                   {6, OrvnReinforcing::IDC_TOP_DIAMETER, "8",
                    "Top cover 20 mm, Wire Mesh Top Diameter 8 mm, Wire Mesh Bottom Diameter 6 mm and "
                    "Bottom cover 10 mm together take 44 mm, more than the Conc. Min. thickness (t) of 42 "
                    "mm:" +
                        stacked}});
  });
  RunMain(kStandardEC2, [&](COrvn_CalcMachine& main) {
    // A cover no field takes, as a project from elsewhere may hold it.
    main.GetModel().Section->TopCover = 0.06;
    main.RefreshAllPages();
    const Bytes before = Saved(main);
    main.GetTabWnd()->SelectPage(7);
    messages.sink.entries.clear();
    GuiTest::Click(main.GetPage(7)->GetDlgItem(OrvnReport::IDC_SOLVE));
    EXPECT_EQ(
        Texts(messages.sink),
        std::vector<std::string>{"The slab cannot be solved: Top cover 60 mm and Wire Mesh Top Diameter 6 mm "
                                 "together take 66 mm, more than the Conc. Min. thickness (t) of 50 mm" +
                                 within});
    EXPECT_FALSE(main.HasAnalysis());
    EXPECT_TRUE(Saved(main) == before);
  });
}

// OK on a new rack or axle whose load was never typed says what the load
// field says of a typed zero; a leg side wider than the legs' distance is
// refused naming both. The dialog stays open and no load is added.
TEST_F(TypedRefusals, LoadDialogOkWeighsTheFieldsTogether)
{
  const std::string force = "\nEnter a force greater than zero, at most 2000 kN.";
  const std::string zero = "\" is not accepted. The value must be greater than zero.";
  struct Pressed {
    std::vector<std::string> texts;
    bool stillOpen = false;
  };
  std::vector<Pressed> pressed;
  int kind = 0;
  RunMain(
      kStandardEC2,
      [&](COrvn_CalcMachine& main) {
        main.GetTabWnd()->SelectPage(5);
        for (kind = 0; kind < 2; ++kind) {
          auto* type = main.GetPage(5)->GetDlgItemAs<wxComboBox>(OrvnLoad::IDC_TYPE);
          ASSERT_NE(type, nullptr);
          type->SetSelection(kind);
          wxCommandEvent change(wxEVT_COMBOBOX, OrvnLoad::IDC_TYPE);
          change.SetEventObject(type);
          type->ProcessWindowEvent(change);
          GuiTest::Click(main.GetPage(5)->GetDlgItem(OrvnLoad::IDC_ADD));
        }
        EXPECT_TRUE(main.GetModel().Loads[0].empty());
        EXPECT_TRUE(main.GetModel().Loads[1].empty());
      },
      [&](wxDialog* shown) -> int {
        auto* dialog = dynamic_cast<CDlgTypeLoad*>(shown);
        if (!dialog)
          return wxID_CANCEL;
        dialog->CallAfter([&, dialog] {
          const auto ok = [&] {
            messages.sink.entries.clear();
            GuiTest::Click(dialog->GetDlgItem(IDOK));
            pressed.push_back({Texts(messages.sink), dialog->IsModal()});
          };
          ok(); // the load as the dialog opened
          if (kind == 0) {
            TypeAndLeave(dialog->GetDlgItem(IDC_LOAD_VALUE), "5");
            TypeAndLeave(dialog->GetDlgItem(IDC_LOAD_SIDE), "1.5");
            ok();
          }
          dialog->EndDialog(wxID_CANCEL);
        });
        return wxID_NONE;
      });
  ASSERT_EQ(pressed.size(), 3u);
  EXPECT_EQ(pressed[0].texts, std::vector<std::string>{"Leg load: \"0.00 kN" + zero + force + kKept});
  EXPECT_EQ(pressed[1].texts,
            std::vector<std::string>{"Leg side 1.5 m is more than the Leg distance Cx of 1 m: "
                                     "the base plates of neighbouring legs would overlap."});
  EXPECT_EQ(pressed[2].texts,
            std::vector<std::string>{"Single Wheel load: \"0.00 kN" + zero + force + kKept});
  for (const Pressed& p : pressed)
    EXPECT_TRUE(p.stillOpen);
}

// The solver options: the element size and both slenderness limits.
TEST_F(TypedRefusals, SolverOptions)
{
  TOrvnModel model;
  model.SetDefaultValues();
  model.RebuildSection(true);
  model.SetMeshSize(0, 0.3);
  const std::string mesh = "\nEnter a length from 0.001 m to 10 m.";
  const std::string limit = "\nEnter a number from 1 to 500.";
  const std::vector<Typed> cases = {
      {0, IDC_SOLVER_MESH, "ABC", "Mesh Edge Length: \"ABC\" is not a number." + mesh},
      {0, IDC_SOLVER_MESH, "10 kN", "Mesh Edge Length: \"10 kN\" is a force, not a length." + mesh},
      {0, IDC_SOLVER_MESH, "", "Mesh Edge Length is empty." + mesh},
      {0, IDC_SOLVER_MESH, "0",
       "Mesh Edge Length: \"0\" is not accepted. The value must be greater than zero." + mesh},
      {0, IDC_SOLVER_MESH, "50",
       "Mesh Edge Length: \"50\" is not accepted. It is 50 m, outside the plausible range." + mesh},
      {0, IDC_SOLVER_LIMIT_SLENDERNESS, "-3",
       "Limit slenderness for Lunetta buckling: \"-3\" is not accepted. The value must be greater than "
       "zero." +
           limit},
      {0, IDC_SOLVER_MAX_SLENDERNESS, "lots",
       "Max slenderness for Lunetta buckling: \"lots\" is not a number." + limit},
  };
  CDialogSolverOption dialog(model);
  bool first = true;
  GuiTest::ModalAnswer hook([&](wxDialog* shown) -> int {
    if (shown != &dialog || !first)
      return wxID_CANCEL;
    first = false;
    dialog.CallAfter([&] {
      for (const Typed& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const std::string shown = Shown(dialog, c.id);
        messages.sink.entries.clear();
        TypeAndLeave(dialog.GetDlgItem(c.id), c.text);
        GuiTest::PumpUntil([&] { return !messages.sink.entries.empty(); });
        EXPECT_EQ(Texts(messages.sink), std::vector<std::string>{c.message + kKept});
        EXPECT_EQ(dialog.GetDlgItemText(c.id), shown);
      }
      messages.sink.entries.clear();
      dialog.SendCommand(IDOK); // what the fields show again is taken
    });
    return wxID_NONE;
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(messages.sink.entries.empty());
  EXPECT_EQ(model.MeshSize, 0.3);
  EXPECT_EQ(model.SlendernessLimit, 25.0);
  EXPECT_EQ(model.MaxSlenderness, 50.0);
}

} // namespace
