// The unit dialog on the display, alone and as a unit edit's F2 dialog.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/listbox.h>

#include "foundation/Units.h"
#include "foundation/ui/DialogSettingUnits.h"
#include "foundation/ui/UnitEdit.h"
#include "platform/core/MessageSink.h"
#include "support/GuiTest.h"

namespace {

using namespace Platform;

using GuiTest::RecordedMessages;

// Copies the rows in display order as UTF-8, so they compare directly with the symbols of a
// dimension group.
std::vector<std::string> Items(const CDialogSettingUnits& d, int id)
{
  std::vector<std::string> items;
  const auto* list = d.GetDlgItemAs<wxListBox>(id);
  for (unsigned i = 0; i < list->GetCount(); ++i)
    items.push_back(list->GetString(i).utf8_string());
  return items;
}

// Runs the dialog in a real modal loop. The hook answers wxID_NONE, which lets the dialog open
// normally, and CallAfter queues the actions until the loop is handling events. The actions must
// end with a command that closes the dialog, since DoModal does not return before that.
int RunDialog(CDialogSettingUnits& dialog, const std::function<void(CDialogSettingUnits&)>& act)
{
  GuiTest::ModalAnswer hook([&](wxDialog*) {
    dialog.CallAfter([&] { act(dialog); });
    return int(wxID_NONE);
  });
  return dialog.DoModal();
}

// Throws for an unknown name, so a renamed group fails the test with a clear message and no
// reference to a missing element is handed out.
const SDimensGroup& Group(const std::string& name)
{
  for (const auto& g : GetDimensionGroups())
    if (g->name == name)
      return *g;
  throw std::runtime_error("no group " + name);
}

} // namespace

TEST(DialogSettingUnits, StartsOnTheUnitsCategoryAndEditsTheRotation)
{
  TUnitParser parser(0);
  std::vector<std::string> rotation = {"N", "tf"};
  // With 1, 1 the category list comes up locked; the next test passes 0, 0 and finds it enabled.
  // The rotation is passed by pointer because the dialog writes the edited list back into it.
  CDialogSettingUnits dialog(&parser, 1, 1, &rotation);
  dialog.m_initialUnit = "daN";
  RecordedMessages messages;
  const int result = RunDialog(dialog, [&](CDialogSettingUnits& d) {
    EXPECT_EQ(d.GetTitle().utf8_string(), "Unità di misura");
    const auto* categories = d.GetDlgItemAs<wxListBox>(IDC_UNITS_CATEGORY);
    EXPECT_EQ(categories->GetCount(), GetDimensionGroups().size());
    EXPECT_EQ(categories->GetStringSelection().utf8_string(), "Forza");
    EXPECT_FALSE(categories->IsEnabled()); // locked
    EXPECT_EQ(Items(d, IDC_UNITS_LIST), Group("Forza").symbols);
    EXPECT_EQ(d.GetDlgItemAs<wxListBox>(IDC_UNITS_LIST)->GetStringSelection().utf8_string(), "daN");
    EXPECT_EQ(d.GetDlgItemText(IDC_UNITS_TEXT), "daN");
    // The given rotation, with the starting unit added.
    EXPECT_EQ(Items(d, IDC_UNITS_ROTATION), (std::vector<std::string>{"N", "tf", "daN"}));

    // No rotation row is selected yet, so Remove only reports that and the list keeps its three
    // rows.
    d.SendCommand(IDC_UNITS_REMOVE);
    EXPECT_EQ(messages.texts, std::vector<std::string>{"Nessuna stringa selezionata"});
    // Row 2 is the added daN. Once it is gone the selection falls back to row 1, tf, which is then
    // the last row.
    d.GetDlgItemAs<wxListBox>(IDC_UNITS_ROTATION)->SetSelection(2);
    d.SendCommand(IDC_UNITS_REMOVE);
    EXPECT_EQ(d.GetDlgItemAs<wxListBox>(IDC_UNITS_ROTATION)->GetSelection(), 1); // the last one left
    // Add takes whatever the text field holds, so the unit does not have to be picked from the
    // list first.
    d.SetDlgItemText(IDC_UNITS_TEXT, "lbf");
    d.SendCommand(IDC_UNITS_ADD);
    d.SendCommand(IDC_UNITS_ADD); // an exact entry is not added twice
    d.SendCommand(IDOK);
  });
  EXPECT_EQ(result, IDOK);
  // The caller's vector has changed after OK: daN was removed and lbf appears once although Add
  // was sent twice.
  EXPECT_EQ(rotation, (std::vector<std::string>{"N", "tf", "lbf"}));
}

TEST(DialogSettingUnits, UnitOfAnotherCategoryIsRefused)
{
  TUnitParser parser(0);
  // Without a rotation vector there is nothing to edit, so the rotation list and the Add button
  // are disabled.
  CDialogSettingUnits dialog(&parser, 0, 0, nullptr);
  dialog.m_initialUnit = "kN"; // a force that is not among the group's units
  RecordedMessages messages;
  RunDialog(dialog, [&](CDialogSettingUnits& d) {
    EXPECT_TRUE(d.GetDlgItemAs<wxListBox>(IDC_UNITS_CATEGORY)->IsEnabled());
    EXPECT_EQ(d.GetDlgItemText(IDC_UNITS_TEXT), "kN");
    EXPECT_EQ(d.GetDlgItemAs<wxListBox>(IDC_UNITS_LIST)->GetSelection(), wxNOT_FOUND);
    EXPECT_FALSE(d.GetDlgItemAs<wxListBox>(IDC_UNITS_ROTATION)->IsEnabled());
    EXPECT_FALSE(d.GetDlgItem(IDC_UNITS_ADD)->IsEnabled());

    d.GetDlgItemAs<wxListBox>(IDC_UNITS_LIST)->SetSelection(0);
    // Setting a selection from code sends no event in wxWidgets, so the handler is called by hand
    // here and after the category change below.
    d.OnSelectUnit();
    // A length cannot stand in the force category. Leaving the field reports it and puts back the
    // unit chosen just before, the first symbol of the group.
    d.SetDlgItemText(IDC_UNITS_TEXT, "mm");
    d.OnKillFocusUnit();
    EXPECT_EQ(messages.texts,
              std::vector<std::string>{"L'unità di misura non appartiene alla categoria Forza"});
    EXPECT_EQ(d.GetDlgItemText(IDC_UNITS_TEXT), Group("Forza").symbols[0]);

    // Another category fills the units and shows its first one.
    auto* categories = d.GetDlgItemAs<wxListBox>(IDC_UNITS_CATEGORY);
    categories->SetStringSelection("Lunghezza");
    d.OnSelectCategory();
    EXPECT_EQ(Items(d, IDC_UNITS_LIST), Group("Lunghezza").symbols);
    EXPECT_EQ(d.GetDlgItemText(IDC_UNITS_TEXT), Group("Lunghezza").symbols[0]);
    d.SendCommand(IDCANCEL);
  });
}

TEST(DialogSettingUnits, UnreadableUnitLeavesTheDialogEmpty)
{
  TUnitParser parser(0);
  CDialogSettingUnits dialog(&parser, 1, 1, nullptr);
  // This text cannot be parsed as a unit, so no category can be derived from it: the lists stay
  // empty and the edit controls are disabled, but Cancel still closes the dialog.
  dialog.m_initialUnit = "kN)(";
  RecordedMessages messages;
  RunDialog(dialog, [&](CDialogSettingUnits& d) {
    EXPECT_FALSE(d.GetDlgItem(IDC_UNITS_TEXT)->IsEnabled());
    EXPECT_FALSE(d.GetDlgItem(IDC_UNITS_ADD)->IsEnabled());
    EXPECT_FALSE(d.GetDlgItem(IDC_UNITS_REMOVE)->IsEnabled());
    EXPECT_TRUE(Items(d, IDC_UNITS_CATEGORY).empty());
    d.SendCommand(IDCANCEL);
  });
}

// F2 in a unit edit opens this dialog on the edit's unit.
TEST(DialogSettingUnits, IsTheUnitEditsF2Dialog)
{
  // Must come before the key press, because it connects the dialog with the F2 key of unit edits.
  InstallSettingUnitsDialog();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "units");
  auto* edit = new CUnitEdit(frame, 1001);
  // The first unit is the one values are held in, the second the one they are shown in. The dialog
  // opens on the first, hence the N expected below.
  edit->GetNumString().SetUnits(TUnitsType("N"), TUnitsType("kN"));
  frame->Show();
  GuiTest::Pump();
  std::string caption, shown;
  // Answering wxID_CANCEL keeps the dialog from being shown at all. The unit text can still be
  // read here, so the dialog must have filled its controls before it enters the modal loop.
  GuiTest::ModalAnswer answer([&](wxDialog* d) {
    caption = d->GetTitle().utf8_string();
    if (auto* units = dynamic_cast<CDialogSettingUnits*>(d))
      shown = units->GetDlgItemText(IDC_UNITS_TEXT);
    return int(wxID_CANCEL);
  });
  // The event is built by hand and given straight to the edit's handler, so the test does not
  // depend on the display granting keyboard focus.
  wxKeyEvent key(wxEVT_KEY_DOWN);
  key.m_keyCode = WXK_F2;
  key.SetEventObject(edit);
  edit->GetEventHandler()->ProcessEvent(key);
  EXPECT_EQ(answer.calls, 1);
  EXPECT_EQ(caption, "Unità di misura");
  EXPECT_EQ(shown, "N");
  frame->Destroy();
  // Destroying a top-level window is deferred in wxWidgets; the pump lets the deletion, and that
  // of the child edit, take place within this test.
  GuiTest::Pump();
}
