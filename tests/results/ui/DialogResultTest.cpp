// The result dialog and its pages on a display: tabs by element kind, the
// lists of drawing types and groups, the page each group registers, what
// OK hands back and the options the pages store.
#include <gtest/gtest.h>

#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>

#include "femodel/FemAttribute.h"
#include "femodel/FemViewSetting.h"
#include "foundation/ui/StaticControls.h"
#include "results/DesignComponents.h"
#include "results/ResultComponents.h"
#include "results/ResultTables.h"
#include "results/ui/DialogResult.h"
#include "results/ui/ExListBox.h"
#include "results/ui/ResultIds.h"
#include "results/ui/ResultPages.h"
#include "support/GuiTest.h"

namespace {

// Ids of beam components as the registry knows them: "Momento M1", "Momento M2", "Sigma VM" and
// "Stato asta".
constexpr int kMomentM1 = 6, kMomentM2 = 8, kSigmaVM = 19, kState = 40;

// Owns the settings and at most one dialog and one host window at a time. The last tab, the three
// member state colours and the diagram line style live outside the dialog, so they are set or
// saved here to keep one test from influencing the next. A test that destroys a window itself must
// null its pointer, or TearDown would destroy it again.
struct DialogResultTest : testing::Test {
  void SetUp() override
  {
    RegisterResultComponents();
    CDialogResult::LastTab() = 1;
    savedStates.assign(GetMemberStateColours(), GetMemberStateColours() + 3);
    savedStyle = BeamDiagramLineStyle();
  }
  // The order matters: windows go first, then the events are pumped because wxWidgets may put off
  // the deletion of a top-level window until the event loop runs. Only then are the components
  // freed, as the dialog and its pages still point to them.
  void TearDown() override
  {
    if (dialog)
      dialog->DestroyWindow();
    if (host)
      host->Destroy();
    GuiTest::Pump();
    std::copy(savedStates.begin(), savedStates.end(), GetMemberStateColours());
    BeamDiagramLineStyle() = savedStyle;
    FreeResultComponents();
  }
  // The last tab and `settings` are what the dialog starts from, so a test fills in the settings
  // before calling this. 1 asks for the beam tab and 2 for the plate tab. An earlier dialog must
  // be destroyed first, since its pointer is overwritten.
  CDialogResult* Open(int lastTab = 1)
  {
    CDialogResult::LastTab() = lastTab;
    dialog = new CDialogResult(&settings);
    EXPECT_TRUE(dialog->Create());
    GuiTest::Pump();
    return dialog;
  }
  // The user picks an entry of one of the dialog's lists.
  void Choose(CExListBox* list, int index)
  {
    list->SetCurSel(index);
    // Setting a selection from code does not stand for a user's click, so the list box event is
    // built and sent by hand to make the dialog's handler run.
    wxCommandEvent event(wxEVT_LISTBOX, list->GetId());
    event.SetEventObject(list);
    event.SetInt(index);
    list->ProcessWindowEvent(event);
  }
  // Finds the entry by its text because its position depends on the element kind and on which
  // groups are enabled. A missing name fails the test but does not stop it.
  void ChooseGroup(const char* name)
  {
    CExListBox* list = dialog->GetGroupList();
    for (int i = 0; i < list->GetCount(); ++i)
      if (list->GetText(i) == name)
        return Choose(list, i);
    ADD_FAILURE() << name << " not listed";
  }
  static std::vector<std::string> Texts(const CExListBox* list)
  {
    std::vector<std::string> out;
    for (int i = 0; i < list->GetCount(); ++i)
      out.push_back(list->GetText(i));
    return out;
  }
  // SetValue on a wxWidgets radio button changes its state without an event, so the event is sent
  // separately. The ASSERT returns from this helper only; the calling test carries on.
  void Click(CDlgItemAccess& page, int id)
  {
    auto* radio = page.GetDlgItemAs<wxRadioButton>(id);
    ASSERT_NE(radio, nullptr) << id;
    radio->SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, id);
    event.SetEventObject(radio);
    radio->ProcessWindowEvent(event);
  }
  // A page on its own, hosted as the dialog would.
  template <class Page> Page* Host(Page* page)
  {
    // The page gets its settings before CreatePage, and callers likewise set fields such as
    // m_value or m_group before they call Host. The previous host must already be destroyed, as
    // only the newest one is remembered.
    host = new wxDialog(nullptr, wxID_ANY, "host");
    page->m_settings = &settings;
    EXPECT_TRUE(page->CreatePage(host));
    host->Show();
    GuiTest::Pump();
    return page;
  }

  CFemViewSetting settings;
  CDialogResult* dialog = nullptr;
  wxDialog* host = nullptr;
  std::vector<int> savedStates;
  int savedStyle = 1;
};

// The list position is the drawing type plus one, because "Nessuno" comes first: "Diagrammi" at
// position 1 is type 0 and "Barre" at position 4 is type 3.
const std::vector<std::string> kBeamTypes = {"Nessuno", "Diagrammi", "Contour", "Vettori", "Barre"};
const std::vector<std::string> kPlateTypes = {"Nessuno", "Contour", "Vettori"};

} // namespace

// ResultKinds is a bit mask with 1 for beams and 2 for plates. The remembered tab is honoured only
// if it exists: with kinds 2 and last tab 1, the single plate tab opens at position 0 while
// m_currentTab is 2. The kind, not the position, decides which types and groups are listed.
TEST_F(DialogResultTest, TabsFollowTheElementKindsAndTheLastTab)
{
  struct Case {
    int kinds, lastTab;
    std::vector<std::string> tabs;
    int selectedTab, kind;
    std::vector<std::string> types;
  };
  const Case cases[] = {
      {3, 2, {"Beam", "Plate"}, 1, 2, kPlateTypes},
      {3, 1, {"Beam", "Plate"}, 0, 1, kBeamTypes},
      // A single plate tab stands for plates, though it sits first.
      {2, 1, {"Plate"}, 0, 2, kPlateTypes},
      {1, 2, {"Beam"}, 0, 1, kBeamTypes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kinds " << c.kinds << ", last tab " << c.lastTab);
    settings.ResultKinds = c.kinds;
    Open(c.lastTab);
    wxNotebook* tabs = dialog->GetTabs();
    ASSERT_EQ(int(tabs->GetPageCount()), int(c.tabs.size()));
    for (size_t i = 0; i < c.tabs.size(); ++i)
      EXPECT_EQ(tabs->GetPageText(i).utf8_string(), c.tabs[i]);
    EXPECT_EQ(tabs->GetSelection(), c.selectedTab);
    EXPECT_EQ(dialog->m_currentTab, c.kind);
    EXPECT_EQ(Texts(dialog->GetTypeList()), c.types);
    const std::string firstGroup = c.kind == 1 ? "Forze/momenti" : "Spost.";
    EXPECT_EQ(dialog->GetGroupList()->GetText(0), firstGroup);
    // Each case needs a new dialog, because the tabs depend on settings made before Open.
    dialog->DestroyWindow();
    dialog = nullptr;
    GuiTest::Pump();
  }
  // Without settings both tabs are there.
  dialog = new CDialogResult(TBeamValue::Get(kMomentM1), TPlateValue::Get(0), 0);
  ASSERT_TRUE(dialog->Create());
  EXPECT_EQ(dialog->GetTabs()->GetPageCount(), 2u);
}

// Follows one component through the dialog. "Momento M1" leads to its group, the group and type 0
// lead to the force page, and a change of type or group replaces that page. On OK, the page then
// showing supplies the component.
TEST_F(DialogResultTest, TheGroupsPageFollowsTheDrawingTypeAndStoresItsOptions)
{
  settings.ShownBeamResult = TBeamValue::Get(kMomentM1);
  settings.m_drawingType = 0;
  Open(1);
  EXPECT_EQ(dialog->GetTypeList()->GetCurSel(), 1);
  EXPECT_EQ(dialog->GetGroupList()->GetText(dialog->GetGroupList()->GetCurSel()), "Forze/momenti");
  auto* forces = dynamic_cast<CPageBeamParameter*>(dialog->GetBeamPage());
  ASSERT_NE(forces, nullptr);
  EXPECT_TRUE(forces->IsShown());
  EXPECT_EQ(forces->GetParent(), dialog);
  EXPECT_EQ(forces->GetSelectedValue(), TBeamValue::Get(kMomentM1));
  // A colour changed on the page reaches its component when the page is
  // replaced by the contour page.
  auto* swatch = forces->GetDlgItemAs<CColorStatic>(IDC_SWATCH_FIRST + 1);
  ASSERT_NE(swatch, nullptr);
  // The second swatch belongs to "Momento M1". Setting it changes only the control; the
  // component's m_colour is checked after the type change below has made the page store its
  // options.
  swatch->SetColor(0x123456);
  Choose(dialog->GetTypeList(), 2);
  EXPECT_EQ(dialog->m_drawingType, 1);
  EXPECT_NE(dynamic_cast<CPageBeamContour*>(dialog->GetBeamPage()), nullptr);
  EXPECT_EQ(TBeamValue::Get(kMomentM1)->m_colour, 0x123456);
  // The stress group in contour.
  ChooseGroup("Stress");
  EXPECT_NE(dynamic_cast<CPageBeamStressContour*>(dialog->GetBeamPage()), nullptr);
  // The plate tab has not been opened, so it has no page. That is why OK hands back plate
  // component 0 further down.
  EXPECT_EQ(dialog->GetPlatePage(), nullptr);
  // OK: the page's component for beams, none for plates.
  dialog->SendCommand(Platform::IDOK);
  EXPECT_EQ(dialog->m_beamValue, TBeamValue::Get(16)); // "Sigma p.f.", the stress default
  EXPECT_EQ(dialog->m_plateValue, TPlateValue::Get(0));
  EXPECT_EQ(CDialogResult::LastTab(), 1);
}

TEST_F(DialogResultTest, TypesWithoutPagesGiveNoComponent)
{
  settings.ShownBeamResult = TBeamValue::Get(kMomentM1);
  settings.m_drawingType = 0;
  Open(1);
  CExListBox* types = dialog->GetTypeList();
  // Asks by list position: 3 is drawing type 2, which is disabled, while 4 is type 3, which can be
  // chosen although no beam group names a page for it.
  EXPECT_EQ(types->IsItemEnabled(3), 0); // "Vettori"
  EXPECT_NE(types->IsItemEnabled(4), 0);
  Choose(types, 4); // "Barre"
  EXPECT_EQ(dialog->m_drawingType, 3);
  EXPECT_EQ(dialog->GetBeamPage(), nullptr);
  // "Stato" has no diagram page either.
  Choose(types, 1);
  ChooseGroup("Stato");
  EXPECT_EQ(dialog->GetBeamPage(), nullptr);
  // With no page there is nothing to ask for a component, so OK gives id 0 and not the "Momento
  // M1" that the settings came in with.
  dialog->SendCommand(Platform::IDOK);
  EXPECT_EQ(dialog->m_beamValue, TBeamValue::Get(0));
  EXPECT_EQ(dialog->m_beamValue->m_name, "Ness. par.");
}

TEST_F(DialogResultTest, DisabledGroupsAreNotListed)
{
  GetElemValueGroups()[size_t(rgBeamStresses)]->m_enabled = 0;
  Open(1);
  EXPECT_EQ(Texts(dialog->GetGroupList()), (std::vector<std::string>{"Forze/momenti", "Stato"}));
  // The list position no longer matches the registry index once a group is left out, so the dialog
  // keeps this mapping: row 1, "Stato", stands for rgBeamState and not for the disabled group
  // before it.
  EXPECT_EQ(dialog->GetGroupIndices(), (std::vector<int>{rgBeamForces, rgBeamState}));
}

TEST_F(DialogResultTest, PageKeysOfTheOtherKindOrUnknownShowNoPage)
{
  // "Stato" made to name a plate page for diagrams and an unknown class
  // for contour.
  GetElemValueGroups()[size_t(rgBeamState)]->m_pages = {"CPagePlateDispl", "NoSuchPage"};
  settings.ShownBeamResult = TBeamValue::Get(kState);
  // Both keys are non-empty, so the dialog has to look them up. Type 0 finds a real page class of
  // the wrong element kind, type 1 finds nothing, and neither may leave a page on either tab.
  for (int type : {0, 1}) {
    settings.m_drawingType = type;
    Open(1);
    EXPECT_EQ(dialog->GetBeamPage(), nullptr) << type;
    EXPECT_EQ(dialog->GetPlatePage(), nullptr) << type;
    dialog->DestroyWindow();
    dialog = nullptr;
    GuiTest::Pump();
  }
}

TEST_F(DialogResultTest, SwitchingTabsRefillsTheListsAndCancelKeepsTheLastTab)
{
  settings.ShownPlateResult = TPlateValue::Get(7); // "DZ"
  settings.m_drawingType = 0;
  Open(1);
  dialog->GetTabs()->SetSelection(1);
  // The dialog takes over the new tab through an event, so the loop is pumped until that shows.
  // The check after it reports a switch that did not happen.
  GuiTest::PumpUntil([&] { return dialog->m_currentTab == 2; });
  EXPECT_EQ(dialog->m_currentTab, 2);
  EXPECT_EQ(Texts(dialog->GetTypeList()), kPlateTypes);
  auto* displ = dynamic_cast<CPagePlateDispl*>(dialog->GetPlatePage());
  ASSERT_NE(displ, nullptr);
  EXPECT_EQ(displ->GetSelectedValue(), TPlateValue::Get(7));
  // The plate tab is current at this point, so a last tab of 2 would show that Cancel had stored
  // it.
  dialog->SendCommand(Platform::IDCANCEL);
  EXPECT_EQ(CDialogResult::LastTab(), 1);
}

// Covers three things on a page hosted alone: which component it selects at first, how the arrows
// move the label maximum between 1 and 1024, and what OK does with a typed number outside that
// range.
TEST_F(DialogResultTest, ForcePageDefaultsAndLabelMaximum)
{
  struct Case {
    int component, selected;
  };
  // A component that is not a force selects "Momento M2".
  for (const Case& c : {Case{kSigmaVM, kMomentM2}, Case{kMomentM1, kMomentM1}, Case{-1, kMomentM2}}) {
    // -1 in the table stands for a null component, which must end at "Momento M2" just as the
    // stress component does.
    auto* page = new CPageBeamParameter;
    page->m_value = c.component < 0 ? nullptr : TBeamValue::Get(c.component);
    Host(page);
    EXPECT_EQ(page->GetSelectedValue(), TBeamValue::Get(c.selected));
    host->Destroy();
    host = nullptr;
    GuiTest::Pump();
  }
  struct Step {
    int from, step, to;
  };
  settings.BeamResultStyle.valueLabels = 2;
  // At the limits an arrow has no effect: 1024 stays 1024 on the way up and 1 stays 1 on the way
  // down, with no wrap to the other end. From 5 the value moves by one to 6 or 4.
  for (const Step& s : {Step{1024, +1, 1024}, Step{1, -1, 1}, Step{5, +1, 6}, Step{5, -1, 4}}) {
    settings.BeamResultStyle.labelMaximum = s.from;
    auto* page = Host(new CPageBeamParameter);
    EXPECT_TRUE(page->IsDlgButtonChecked(5137));
    // An arrow of the up-down control beside the edit.
    wxWindow* spin = page->GetDlgItem(IDC_LABEL_MAX_SPIN);
    ASSERT_NE(spin, nullptr);
    wxSpinEvent arrow(s.step > 0 ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, IDC_LABEL_MAX_SPIN);
    arrow.SetEventObject(spin);
    spin->ProcessWindowEvent(arrow);
    EXPECT_EQ(page->GetDlgItemText(IDC_LABEL_MAX), std::to_string(s.to));
    page->OnOK();
    EXPECT_EQ(settings.BeamResultStyle.labelMaximum, s.to);
    host->Destroy();
    host = nullptr;
    GuiTest::Pump();
  }
  // A typed maximum out of range is refused with the range message.
  settings.BeamResultStyle.labelMaximum = 7;
  BeamDiagramLineStyle() = 0;
  auto* page = Host(new CPageBeamParameter);
  Click(*page, IDC_DIAGRAM_HATCHED);
  page->SetDlgItemText(IDC_LABEL_MAX, "2000");
  // Must exist before OnOK, so that the range message is recorded in `texts` where the test can
  // compare it.
  GuiTest::RecordedMessages messages;
  page->OnOK();
  EXPECT_EQ(messages.texts, (std::vector<std::string>{"Please enter an integer between 1 and 1024."}));
  // The refused number leaves the stored 7 alone, yet the hatched style clicked on the same page
  // is kept, changing from 0 to 1. One bad entry does not discard the other options.
  EXPECT_EQ(settings.BeamResultStyle.labelMaximum, 7);
  EXPECT_EQ(BeamDiagramLineStyle(), 1);
}

// The axes buttons 5125 to 5128 stand for reference modes 0 to 3, and each value button shows its
// component's name in that mode or hides if the name is empty. For 5128 the mode is 3, so
// "xx,XX,XX,11" shows "11", while "zz,ZZ,ZZ" has no fourth name and its button disappears. The
// seventh button appears only for the stresses' ",,,DP".
TEST_F(DialogResultTest, PlateValuePagesNameTheirButtonsByAxes)
{
  struct Case {
    int group;
    int axesButton;
    std::vector<std::string> names; // "" hidden
  };
  const Case cases[] = {
      {rgStresses, 5125, {"xx", "yy", "zz", "xy", "yz", "zx", ""}},
      {rgStresses, 5128, {"11", "22", "", "VM", "TR", "MC", "DP"}},
      {rgStrains, 5128, {"11", "22", "", "VM", "TR", "", ""}},
      {rgStrains, 5126, {"XX", "YY", "ZZ", "XY", "YZ", "ZX", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "group " << c.group << ", axes " << c.axesButton);
    auto* page = new CPagePlateValue;
    page->m_group = c.group;
    // Component 12 belongs to the stresses. The stress page must keep it, whereas the strain page
    // must replace it with one of its own group, which the checks on m_parent below establish.
    page->SetSelectedValue(TPlateValue::Get(12)); // "yy" of the stresses
    Host(page);
    Click(*page, c.axesButton);
    for (int k = 0; k < 7; ++k) {
      wxWindow* button = page->GetDlgItem(IDC_VALUE_FIRST + k);
      EXPECT_EQ(button->IsShown(), !c.names[size_t(k)].empty()) << k;
      if (!c.names[size_t(k)].empty()) {
        EXPECT_EQ(page->GetDlgItemText(IDC_VALUE_FIRST + k), c.names[size_t(k)]) << k;
      }
    }
    TPlateValue* chosen = page->GetSelectedValue();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->m_parent, c.group);
    EXPECT_EQ(chosen->m_referenceMode, c.axesButton - 5125);
    if (c.group == rgStresses) {
      EXPECT_EQ(chosen, TPlateValue::Get(12));
    }
    // The mode is stored in the registered component and so outlives the page. Resetting it lets
    // the next case start from mode 0.
    chosen->m_referenceMode = 0;
    host->Destroy();
    host = nullptr;
    GuiTest::Pump();
  }
  // Field values: eight buttons, four Neumann names.
  auto* page = new CPagePlateSHValue;
  page->m_group = rgNeumann;
  Host(page);
  const char* const neumann[] = {"xx", "yy", "Tau-zx", "Tau-zy"};
  // The group's components are 56 to 63. The first four show their first name, and the last four
  // have only empty names, so their buttons stay hidden.
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(page->GetDlgItem(IDC_VALUE_FIRST + k)->IsShown(), k < 4) << k;
    if (k < 4) {
      EXPECT_EQ(page->GetDlgItemText(IDC_VALUE_FIRST + k), neumann[k]);
    }
  }
  EXPECT_EQ(page->GetDlgItem(5128), nullptr); // no combined axes
}

TEST_F(DialogResultTest, MemberStateColoursOutliveTheDialog)
{
  settings.ShownBeamResult = TBeamValue::Get(kState);
  // "Stato" names a page only for drawing type 1; with type 0 there would be no page to cast.
  settings.m_drawingType = 1;
  Open(1);
  auto* page = dynamic_cast<CPageBeamStatusResult*>(dialog->GetBeamPage());
  ASSERT_NE(page, nullptr);
  auto* verified = page->GetDlgItemAs<CColorStatic>(IDC_STATE_VERIFIED);
  ASSERT_NE(verified, nullptr);
  EXPECT_EQ(verified->GetColor(), 0x00FF00u);
  verified->SetColor(0x336699);
  dialog->SendCommand(Platform::IDOK);
  EXPECT_EQ(dialog->m_beamValue, TBeamValue::Get(kState));
  // The legend the members are drawn with.
  std::vector<std::string> texts;
  std::vector<int> colours;
  TBeamValue* state = TBeamValue::Get(kState);
  // Calls the legend function directly after OK, so the new colour must have reached storage
  // outside the page. Only the middle entry, the verified state, differs; the other two keep their
  // colours.
  state->m_legendFn(state, texts, colours);
  EXPECT_EQ(colours, (std::vector<int>{0x00FFFF, 0x336699, 0x0000FF}));
}
