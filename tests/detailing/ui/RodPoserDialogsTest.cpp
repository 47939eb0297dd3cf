/*
 * Works the dialogs that edit the bar positions on a section's sides, and the subdivision of the
 * stretches between them, and then checks the layout they leave behind. Run opens the positions
 * dialog modally and does the test's work from a callback inside it; Subdivide nests the second
 * dialog within the first. Changes last only if the positions dialog ends with OK, and a new
 * number of positions also needs a Yes to a confirmation, which a message recorder answers. The
 * last test reaches the dialog through a catalogue page's button instead.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <wx/combobox.h>
#include <wx/dialog.h>

#include "detailing/ui/RodPoserDialogs.h"
#include "materials/RodPoser.h"
#include "materials/SteelRodProperty.h"
#include "materials/ui/ConcreteSectionPreview.h"
#include "materials/ui/LimitStatePages.h"
#include "materials/ui/ReinforcementLayoutPages.h"
#include "platform/core/MessageSink.h"
#include "rcsection/ConcreteSection.h"
#include "reports/Grid.h"
#include "reports/GridColumn.h"
#include "reports/ui/GridWnd.h"
#include "sections/Section.h"
#include "foundation/WindowPlacement.h"
#include "support/GuiTest.h"
#include "support/ScopedProfile.h"

using namespace Platform;

namespace {

// Asked before a side's number of positions changes. The tests compare the whole text, line break
// included.
constexpr const char* kConfirm =
    "Attenzione: le impostazioni delle posizioni verranno azzerate.\r\nContinuare?";

// A rectangle's layout with four sides of three positions each, a section
// to show it on, and the dialog run modally on one side.
struct RodPoserDialogs : testing::Test {
  // Tests that loop over cases also call this by hand to start each one from a fresh layout, so it
  // has to stay repeatable.
  void SetUp() override
  {
    RegisterConcreteSectionClasses();
    RegisterMaterialPageClasses();
    section = CreatePreviewSection(3);
    ASSERT_NE(section, nullptr);
    layout.InitFromSection(section.get());
    ASSERT_EQ(layout.m_poser->GetRowCount(), 4);
    for (int r = 0; r < 4; ++r)
      layout.m_poser->SetEvenRow(r, 3, 1);
  }
  // The hook is global; clearing it after each test keeps one test's dialogs from opening in
  // another.
  void TearDown() override { SetRodRowDialogHook(nullptr); }

  // Runs the positions dialog on `side` (0-based); `act` works in it and
  // answers how it ends.
  int Run(int side, const std::function<int(CDlgSetRodPoserType&)>& act)
  {
    // OK goes through the dialog's own handler, as the button does.
    GuiTest::ModalAnswer answer([&](wxDialog*) -> int {
      // The callback runs inside DoModal, when current is already set. Only OK is passed on to the
      // dialog's handler; a test that needs the Cancel handler to run sends that command itself.
      const int result = act(*current);
      if (result == IDOK)
        current->SendCommand(IDOK);
      return result;
    });
    CDlgSetRodPoserType dialog(&layout, section.get(), side);
    current = &dialog;
    const int result = dialog.DoModal();
    current = nullptr;
    return result;
  }
  int Items(int row) const { return int(layout.m_poser->GetRow(row)->size()); }
  int Flags(const TRodPoserType& poser, int row, int item) const
  {
    // The poser is a parameter so that a saved copy can be read as well as the live layout. In the
    // flags, the mask 3 holds the alignment and the mask 0xC the vertical position.
    return (*poser.GetRow(row))[size_t(item)]->m_flags;
  }

  std::unique_ptr<TSection> section;
  TSteelRodProperty layout;
  CDlgSetRodPoserType* current = nullptr;
};

// Picks the mode's radio button as a click does.
void SetMode(CDlgSetRodPoserType& d, int mode)
{
  // The place in the array is the mode number: 0 single, 1 symmetric, 2 all. The handler is called
  // explicitly after the button is checked, and the mode it stored is verified.
  const int ids[] = {IDC_POSER_SINGLE, IDC_POSER_SYMMETRIC, IDC_POSER_ALL};
  d.CheckRadioButton(IDC_POSER_SINGLE, IDC_POSER_ALL, ids[mode]);
  d.OnModeClicked();
  EXPECT_EQ(d.m_mode, mode);
}

TEST(SubdivisionIndexTest, ForwardAndBackward)
{
  // Three bars after node 4 put the far end at node 4 + 3 + 1 = 8. Counting forward starts at 4-5,
  // backward at 8-7. Three bars leave four gaps, and the last one in the chosen direction, 7-8 or
  // 5-4, gets no row.
  const struct {
    bool forward;
    const char* texts[3];
  } cases[] = {{true, {"4-5", "5-6", "6-7"}}, {false, {"8-7", "7-6", "6-5"}}};
  for (const auto& c : cases)
    for (int i = 1; i <= 3; ++i)
      EXPECT_EQ(SubdivisionIndexText(4, i, 3, c.forward), c.texts[i - 1]) << c.forward << " " << i;
}

TEST_F(RodPoserDialogs, SideSpinWrapsAndLoadsTheVerticalPosition)
{
  (*layout.m_poser->GetRow(0))[0]->m_flags |= 4;
  std::vector<int> sides;
  std::vector<std::string> vertical;
  // Run and the preview count sides from 0 while m_side counts from 1, so opening on 3 shows side
  // 4, and one step up wraps to side 1, preview selection 0.
  Run(3, [&](CDlgSetRodPoserType& d) {
    EXPECT_EQ(d.GetPreview()->GetSelection(), 3);
    d.OnSideSpin(+1); // side 4 up: 1
    sides.push_back(d.m_side);
    vertical.push_back(d.GetDlgItemText(IDC_POSER_VERTICAL));
    EXPECT_EQ(d.GetPreview()->GetSelection(), 0);
    d.OnSideSpin(-1); // side 1 down: 4
    sides.push_back(d.m_side);
    vertical.push_back(d.GetDlgItemText(IDC_POSER_VERTICAL));
    // The subdivision grid has a row fewer than the positions.
    EXPECT_EQ(d.GetTypeGrid()->GetGrid()->GetDataRowCount(), 3);
    EXPECT_EQ(d.GetSubdivisionGrid()->GetGrid()->GetDataRowCount(), 2);
    EXPECT_EQ(d.GetDlgItemText(IDC_POSER_SIDE), "4");
    return IDCANCEL;
  });
  EXPECT_EQ(sides, (std::vector<int>{1, 4}));
  // Side 1 comes first and reads Medio because of the flag 4 set on its first position; the
  // untouched side 4 reads Alto.
  EXPECT_EQ(vertical, (std::vector<std::string>{"Medio", "Alto"}));
}

TEST_F(RodPoserDialogs, PlacementIsRemembered)
{
  TestSupport::ScopedProfile profile("RodPoserDialogsTest");
  for (int end : {IDOK, IDCANCEL}) {
    // Each way of ending gets a profile of its own, so a placement saved by the OK pass cannot
    // satisfy the check for Cancel.
    Platform::SetProfileName("RodPoserDialogsTest" + std::to_string(end));
    Run(0, [&](CDlgSetRodPoserType& d) {
      if (end == IDCANCEL)
        d.SendCommand(IDCANCEL);
      return end;
    });
    EXPECT_TRUE(LoadWindowPlacement("DlgSetRodPoserTyp").has_value()) << end;
  }
}

TEST_F(RodPoserDialogs, CancelUndoesAndOkKeepsTheChanges)
{
  struct Case {
    int answer;   // how the dialog ends
    int confirm;  // the answer to the confirmation
    int rowItems; // side 1's positions afterwards
  };
  // The number of positions and the alignment are decided separately: answering No keeps three
  // positions, yet OK still keeps the alignment set afterwards. Cancel drops both, even after a
  // Yes.
  const Case cases[] = {{IDCANCEL, IDYES, 3}, {IDOK, IDNO, 3}, {IDOK, IDYES, 4}};
  for (const Case& c : cases) {
    SetUp();
    const int before = Flags(*layout.m_poser, 0, 0);
    GuiTest::RecordedMessages messages;
    messages.answer = c.confirm;
    const int result = Run(0, [&](CDlgSetRodPoserType& d) {
      d.SetFixedPositions(4);
      d.SetAlignment(0, 2);
      return c.answer;
    });
    EXPECT_EQ(result, c.answer);
    EXPECT_EQ(messages.texts, std::vector<std::string>{kConfirm});
    EXPECT_EQ(Items(0), c.rowItems) << c.answer << " " << c.confirm;
    if (c.answer == IDOK) {
      EXPECT_EQ(Flags(*layout.m_poser, 0, 0) & 3, 2);
    } else {
      EXPECT_EQ(Flags(*layout.m_poser, 0, 0), before);
    }
  }
}

TEST_F(RodPoserDialogs, EverySideOrOnlyTheCurrentOne)
{
  for (int mode : {0, 1, 2}) {
    SetUp();
    // The copy is taken after SetUp and before the dialog opens, as the reference for the sides
    // that must stay as they were.
    const std::unique_ptr<TRodPoserType> before = layout.m_poser->Clone();
    GuiTest::RecordedMessages messages;
    messages.answer = IDYES;
    Run(1, [&](CDlgSetRodPoserType& d) {
      SetMode(d, mode);
      d.SetFixedPositions(4);
      d.SetAlignment(1, 1);
      auto* combo = d.GetDlgItemAs<wxComboBox>(IDC_POSER_VERTICAL);
      // Selecting in a wxComboBox from code sends no event, so the change handler is called by
      // hand. The entry with index 2 is stored as 8 under the mask 0xC.
      combo->SetSelection(2);
      d.OnVerticalPositionChange();
      return IDOK;
    });
    for (int r = 0; r < 4; ++r) {
      // The dialog is opened on row 1. Only mode 2 carries the changes to all four rows; with
      // modes 0 and 1 they stay on that row.
      const bool changed = mode == 2 || r == 1;
      EXPECT_EQ(Items(r), changed ? 4 : 3) << mode << " " << r;
      EXPECT_EQ(Flags(*layout.m_poser, r, 1) & 3, changed ? 1 : Flags(*before, r, 1) & 3) << mode << " " << r;
      EXPECT_EQ(Flags(*layout.m_poser, r, 0) & 0xC, changed ? 8 : Flags(*before, r, 0) & 0xC)
          << mode << " " << r;
    }
  }
}

TEST_F(RodPoserDialogs, FixedCountsBelowTwoOrUnchangedAskNothing)
{
  GuiTest::RecordedMessages messages;
  Run(0, [&](CDlgSetRodPoserType& d) {
    // Neither 1, being below two, nor 3, the present count, raises the question, so the single
    // message recorded comes from the spin to 2. That is not confirmed, the count stays 3, and
    // leaving the field with unreadable text brings the 3 back.
    EXPECT_EQ(d.m_fixedPositions, 3);
    d.SetFixedPositions(1);
    d.SetFixedPositions(3);
    d.OnFixedSpin(-1); // 2: asks, answered OK (not Yes)
    d.SetDlgItemText(IDC_POSER_FIXED, "abc");
    d.OnFixedKillFocus();
    EXPECT_EQ(d.GetDlgItemText(IDC_POSER_FIXED), "3");
    return IDOK;
  });
  EXPECT_EQ(messages.texts, std::vector<std::string>{kConfirm});
  EXPECT_EQ(Items(0), 3);
}

// The subdivision dialog of stretch `row` of side 1, run from the
// positions dialog; `act` works in it.
void Subdivide(RodPoserDialogs& f, int mode, int row, const std::function<int(CDialogRPZSubdive&)>& act)
{
  f.Run(0, [&](CDlgSetRodPoserType& d) {
    SetMode(d, mode);
    // This second answer is installed while the positions dialog is already running, so it serves
    // the subdivision dialog that OnEditSubdivision opens. The cast to a reference throws if some
    // other dialog turns up.
    GuiTest::ModalAnswer inner([&](wxDialog* w) {
      auto& s = *dynamic_cast<CDialogRPZSubdive*>(w);
      const int result = act(s);
      if (result == IDOK)
        s.SendCommand(IDOK);
      return result;
    });
    d.OnEditSubdivision(row);
    // The outer dialog ends with OK whatever the inner one did, because its Cancel would undo the
    // subdivision that the tests examine.
    return IDOK;
  });
}

TEST_F(RodPoserDialogs, SubdivisionWithFixedDistances)
{
  GuiTest::RecordedMessages messages;
  Subdivide(*this, 0, 0, [&](CDialogRPZSubdive& s) {
    // One bar lies between the two positions, so the nodes of the stretch run from 1 to 3.
    EXPECT_EQ(s.GetFirstNode(), 1);
    EXPECT_EQ(s.GetLastNode(), 3);
    s.OnFixedSpin(+1);
    s.OnFixedSpin(+1); // 3
    s.OnFixedDistances();
    // Two spins raise the count from 1 to 3, and each bar gets a distance of 0.05. The far end is
    // now node 5, so the third row reads 3-4 forward and the first row 5-4 once the direction is
    // reversed.
    EXPECT_EQ(s.m_distances, (std::vector<double>{0.05, 0.05, 0.05}));
    TGrid* grid = s.GetGridWindow()->GetGrid();
    EXPECT_EQ(grid->GetItem(1)->CellText(3), "3-4");
    auto* combo = s.GetDlgItemAs<wxComboBox>(IDC_SUBDIVIDE_DIRECTION);
    EXPECT_EQ(combo->GetString(1).ToStdString(), "Direz. 3-1");
    combo->SetSelection(1);
    s.OnDirectionChange();
    // The grid is fetched again after the change of direction, so the checks do not depend on the
    // earlier pointer still being the one shown.
    grid = s.GetGridWindow()->GetGrid();
    EXPECT_EQ(grid->GetItem(1)->CellText(1), "5-4");
    // A distance of 0 keeps the old value, with one warning.
    grid->GetItem(2)->SetCellValue(0.12, 1);
    grid->GetItem(2)->SetCellValue(0, 2);
    grid->GetItem(2)->SetCellValue(-1, 3);
    return IDOK;
  });
  EXPECT_EQ(messages.texts,
            std::vector<std::string>{"Attenzione: alcuni dei valori di distanza sono negativi"});
  const TRodPoserSegm& s = *(*layout.m_poser->GetRow(0))[0];
  EXPECT_TRUE(s.m_flags & ROD_FIXED);
  EXPECT_TRUE(s.m_flags & ROD_BACKWARDS);
  // The values follow the rows of the grid: the first took the typed 0.12, while the second kept
  // 0.05 because its 0 was refused.
  ASSERT_EQ(s.m_values.size(), 3u);
  EXPECT_NEAR(s.m_values[0], 0.12, 1e-12);
  EXPECT_NEAR(s.m_values[1], 0.05, 1e-12);
}

TEST_F(RodPoserDialogs, SubdivisionCountsOutOfRangeChangeNothing)
{
  const char* typed[] = {"0", "256", "x", ""};
  for (const char* text : typed) {
    SetUp();
    GuiTest::RecordedMessages messages;
    int calls = 0;
    Subdivide(*this, 0, 1, [&](CDialogRPZSubdive& s) {
      // If a refused count opened the dialog again, the callback would type the same text over and
      // over; a second call therefore cancels.
      if (++calls > 1)
        return IDCANCEL;
      s.SetDlgItemText(IDC_SUBDIVIDE_COUNT, text);
      // The command is sent from here because Subdivide passes OK on only when the callback
      // returns it, and this one has to end with Cancel after the refusal.
      s.SendCommand(IDOK);
      return IDCANCEL;
    });
    EXPECT_EQ(messages.texts.size(), 1u) << text;
    EXPECT_EQ((*layout.m_poser->GetRow(0))[1]->GetBarCount(), 1) << text;
  }
}

TEST_F(RodPoserDialogs, SubdivisionOfEverySideSkipsShorterRows)
{
  // Side 3 keeps only its first position: no stretch at the second place.
  layout.m_poser->GetRow(2)->resize(1);
  GuiTest::RecordedMessages messages;
  messages.answer = IDYES;
  Subdivide(*this, 2, 1, [&](CDialogRPZSubdive& s) {
    s.SetDlgItemText(IDC_SUBDIVIDE_COUNT, "4");
    return IDOK;
  });
  for (int r = 0; r < 4; ++r) {
    const TRodPoserRow& row = *layout.m_poser->GetRow(r);
    // The shortened row has no second element to read, so only its length is checked; the others
    // must all have received the 4 bars.
    if (r == 2) {
      EXPECT_EQ(row.size(), 1u);
    } else {
      EXPECT_EQ(row[1]->GetBarCount(), 4) << r;
    }
  }
}

// A subdivision ended with OK zooms the preview back to the whole
// section, whatever view the user had; Cancel leaves the view alone.
TEST_F(RodPoserDialogs, PreviewZoomsToTheSectionAfterASubdivision)
{
  for (const int answer : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(answer == IDOK ? "OK" : "Annulla");
    SetUp();
    T2DRect fitted, zoomed(0.01, 0.01, 0.02, 0.02), after;
    Run(0, [&](CDlgSetRodPoserType& d) {
      CCatConcreteSectionWnd* preview = d.GetPreview();
      // A fatal assertion cannot be used in a lambda that returns a value, so a missing preview is
      // reported here and the dialog is then cancelled.
      EXPECT_NE(preview, nullptr);
      if (!preview)
        return IDCANCEL;
      fitted = preview->GetWorldRect();
      // The view is moved to a tiny window first; without that, a preview that never zoomed back
      // would look the same as one that did.
      preview->SetWorldWindow(&zoomed);
      GuiTest::ModalAnswer inner([&](wxDialog* w) {
        auto* subdivide = dynamic_cast<CDialogRPZSubdive*>(w);
        if (answer == IDOK && subdivide) {
          subdivide->SetDlgItemText(IDC_SUBDIVIDE_COUNT, "3");
          subdivide->SendCommand(IDOK);
        }
        return answer;
      });
      d.OnEditSubdivision(0);
      after = preview->GetWorldRect();
      return IDCANCEL;
    });
    // An empty rectangle here would mean that the fitted view was never read, and the comparisons
    // below would then prove nothing.
    ASSERT_LT(fitted.x1, fitted.x2);
    const T2DRect& expected = answer == IDOK ? fitted : zoomed;
    EXPECT_DOUBLE_EQ(after.x1, expected.x1);
    EXPECT_DOUBLE_EQ(after.y1, expected.y1);
    EXPECT_DOUBLE_EQ(after.x2, expected.x2);
    EXPECT_DOUBLE_EQ(after.y2, expected.y2);
  }
}

TEST_F(RodPoserDialogs, PageButtonOpensTheDialogOnItsSide)
{
  // Through the catalogue's bar-layout page, as the program wires it.
  RegisterRodPoserDialogs();
  ASSERT_EQ(BuildDefaultRodCatalogues(0), 1);
  TRodPropertyCatalogue* catalogue = GetRodPropertyCatalogue(3);
  int index = -1;
  // The layout is looked up by name, so the test does not depend on its place in the catalogue.
  for (int i = 0; i < catalogue->GetItemCount(); ++i)
    if (catalogue->GetAt(i)->m_name == "_RettBase")
      index = i;
  ASSERT_GE(index, 0);
  TSteelRodProperty* element = catalogue->GetAt(index);
  // One position more than the present number is asked for later, because an unchanged count is
  // ignored and would show nothing.
  const int before = int(element->m_poser->GetRow(2)->size());
  auto* host = new wxDialog(nullptr, wxID_ANY, "Test", wxDefaultPosition, wxSize(720, 520));
  auto* page = new CPropPageSteelRod(index);
  ASSERT_TRUE(page->CreatePage(element, page->GetTemplateId(), host));
  host->Show();
  GuiTest::Pump();
  // The side buttons have consecutive ids from 0, so + 2 is side 3, held in row 2 of the poser.
  ASSERT_TRUE(page->GetDlgItem(IDC_ROD_SIDE_ROWS + 2)->IsEnabled());
  GuiTest::RecordedMessages messages;
  messages.answer = IDYES;
  int side = -1;
  {
    // The inner block limits the answer to the dialog opened by the click, and removes it before
    // the host window is destroyed.
    GuiTest::ModalAnswer answer([&](wxDialog* w) {
      auto* d = dynamic_cast<CDlgSetRodPoserType*>(w);
      EXPECT_NE(d, nullptr);
      if (!d)
        return IDCANCEL;
      side = d->m_side;
      d->SetFixedPositions(before + 1);
      d->SendCommand(IDOK);
      return IDOK;
    });
    // The click is built by hand and sent through the button's own event processing, so it takes
    // the page's normal route to the dialog.
    wxCommandEvent click(wxEVT_BUTTON, IDC_ROD_SIDE_ROWS + 2);
    click.SetEventObject(page->GetDlgItem(IDC_ROD_SIDE_ROWS + 2));
    page->GetDlgItem(IDC_ROD_SIDE_ROWS + 2)->ProcessWindowEvent(click);
  }
  EXPECT_EQ(side, 3);
  EXPECT_EQ(int(element->m_poser->GetRow(2)->size()), before + 1);
  host->Destroy();
  GuiTest::Pump();
  // The element belongs to the global catalogues, so they are freed only after its row has been
  // checked.
  FreeRodPropertyCatalogues();
}

} // namespace
