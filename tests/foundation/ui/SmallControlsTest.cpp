// The unit edit box, the dialog base with its Enter and Escape keys, the
// colour swatch, the picture control, the control exchange and the splash
// window, on the display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/colordlg.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "foundation/ui/DataExchange.h"
#include "foundation/ui/DlgKeyControl.h"
#include "foundation/ui/SplashWnd.h"
#include "foundation/ui/StaticControls.h"
#include "foundation/ui/UnitEdit.h"
#include "platform/core/MessageSink.h"
#include "platform/ui/Bitmaps.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApp.h"
#include "support/GuiTest.h"
#include "MachineSkips.h"

namespace {

using namespace Platform;

// A main window holding one force edit (N, shown in kN) and a plain edit
// to move the focus to.
class UnitEditTest : public testing::Test {
protected:
  void SetUp() override
  {
    frame = new wxFrame(nullptr, wxID_ANY, "unit edit");
    AfxGetApp()->SetMainWnd(frame);
    edit = new CUnitEdit(frame, 1001);
    edit->GetNumString().SetUnits(TUnitsType("N"), TUnitsType("kN"));
    other = new wxTextCtrl(frame, 1002, "", wxPoint(0, 40));
    frame->Show();
    GuiTest::Pump();
  }
  void TearDown() override
  {
    // The switch is global and one test turns it off, so it is set back here even when that test
    // stops at a failed assertion.
    SetUnitEditContextSwitch(true);
    // Cleared before the frame goes, so the application does not keep a pointer to a destroyed
    // window.
    AfxGetApp()->SetMainWnd(nullptr);
    frame->Destroy();
    GuiTest::Pump();
  }
  // Sends the focus event directly to the handler. The real focus does not move, so these tests
  // also work on a display that gives none.
  void Focus(wxWindow* window, wxEventType type)
  {
    wxFocusEvent event(type, window->GetId());
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
  }
  // The box gets the focus, the user types `text` and leaves it.
  void Type(const std::string& text)
  {
    Focus(edit, wxEVT_SET_FOCUS);
    // ChangeValue sets the text without sending a text event, and the edit's own SetValue takes a
    // number rather than text.
    edit->ChangeValue(wxString::FromUTF8(text));
    Focus(edit, wxEVT_KILL_FOCUS);
  }
  void Key(int code)
  {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.SetEventObject(edit);
    edit->GetEventHandler()->ProcessEvent(event);
  }
  // Calls the base class by name, because GetValue of the unit edit returns the number and not the
  // text.
  std::string Shown() const { return edit->wxTextCtrl::GetValue().utf8_string(); }

  wxFrame* frame = nullptr;
  CUnitEdit* edit = nullptr;
  wxTextCtrl* other = nullptr;
};

TEST_F(UnitEditTest, ShowsTheValueWithItsUnitAndTheBareNumberWhileEdited)
{
  // Values go in and out in the internal unit: 12500 N is shown as 12.50 kN. With the focus the
  // box drops the unit and the padding zero, and showing it either way leaves the value alone.
  edit->SetValue(12500);
  EXPECT_EQ(Shown(), "12.50 kN");
  Focus(edit, wxEVT_SET_FOCUS);
  EXPECT_EQ(Shown(), "12.5");
  Focus(edit, wxEVT_KILL_FOCUS);
  EXPECT_EQ(Shown(), "12.50 kN");
  EXPECT_DOUBLE_EQ(edit->GetValue(), 12500);
}

TEST_F(UnitEditTest, TypedValuesAreTakenAndInvalidOnesReplaced)
{
  ScopedMessageRecorder messages;
  edit->SetValue(1000);
  // Arithmetic and a unit are both accepted: 2 * 3.5 = 7 kN, held as 7000 N.
  Type("2*3.5 kN");
  EXPECT_DOUBLE_EQ(edit->GetValue(), 7000);
  EXPECT_EQ(Shown(), "7.00 kN");
  // The text cannot be evaluated, so the value stays at 7000 and the box returns to what was last
  // valid.
  Type("seven");
  EXPECT_DOUBLE_EQ(edit->GetValue(), 7000);
  Focus(edit, wxEVT_SET_FOCUS);
  EXPECT_EQ(Shown(), "2*3.5 kN"); // the last valid text is back
  Focus(edit, wxEVT_KILL_FOCUS);
  // The marker for an undefined value is accepted and shown, while the number behind it stays as
  // it was.
  Type(kUndefinedValueText);
  EXPECT_EQ(Shown(), kUndefinedValueText);
  EXPECT_DOUBLE_EQ(edit->GetValue(), 7000);
}

TEST_F(UnitEditTest, TheOwnerReadingTheValueOnLeavingFindsTheTypedOne)
{
  edit->SetValue(1000);
  double seen = 0;
  // A handler bound later runs before those bound earlier, so the owner reads the value before the
  // box has handled the loss of focus. GetValue therefore has to take in the typed text by itself.
  edit->Bind(wxEVT_KILL_FOCUS, [&](wxFocusEvent& event) {
    seen = edit->GetValue();
    // Without Skip the box's own focus handling would not run after this one.
    event.Skip();
  });
  Type("4");
  // A bare number counts in the display unit: 4 means 4 kN, or 4000 N.
  EXPECT_DOUBLE_EQ(seen, 4000);
}

TEST_F(UnitEditTest, FunctionKeyFourRotatesTheShownUnit)
{
  edit->SetValue(12500);
  Focus(edit, wxEVT_SET_FOCUS);
  // The first press goes from kN to N and two more lead to daN, where 12500 N reads 1250.00.
  // Rotation changes only what is shown, and leaving the box brings back kN.
  Key(WXK_F4);
  EXPECT_EQ(Shown(), "12500.00 N");
  Key(WXK_F4);
  Key(WXK_F4);
  EXPECT_EQ(Shown(), "1250.00 daN");
  Focus(edit, wxEVT_KILL_FOCUS);
  EXPECT_DOUBLE_EQ(edit->GetValue(), 12500);
  EXPECT_EQ(Shown(), "12.50 kN");
}

TEST_F(UnitEditTest, ContextMenuFollowsTheSwitchAndItsCommandsReachTheBox)
{
  int requests = 0;
  std::vector<std::pair<int, bool>> items;
  // The box does not pop up its menu itself but hands it to the main window in this message. The
  // entries are copied out during the call, so nothing of the request is kept afterwards.
  BindMessage(*frame, UM_POPUPMENU, [&](WPARAM, LPARAM lParam) {
    const auto* request = reinterpret_cast<const PopupMenuRequest*>(lParam);
    ++requests;
    EXPECT_EQ(request->owner, edit);
    items.clear();
    for (wxMenuItem* item : request->menu->GetMenuItems())
      if (!item->IsSeparator())
        items.emplace_back(item->GetId(), item->IsEnabled());
    return LRESULT(0);
  });
  edit->SetValue(3000);
  // A context menu event carries screen coordinates, hence the conversion.
  wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, edit->GetId(), edit->ClientToScreen(wxPoint(2, 2)));
  menu.SetEventObject(edit);
  edit->GetEventHandler()->ProcessEvent(menu);
  ASSERT_EQ(requests, 1);
  const std::vector<std::pair<int, bool>> expected = {
      {ID_UNITEDIT_UNDO, false},  {ID_UNITEDIT_CUT, false},  {ID_UNITEDIT_COPY, false},
      {ID_UNITEDIT_PASTE, true},  {ID_UNITEDIT_CLEAR, true}, {ID_UNITEDIT_SELECT_ALL, true},
      {ID_UNITEDIT_FORMAT, true}, {ID_UNITEDIT_ROTATE, true}};
  EXPECT_EQ(items, expected);

  // Cut sets the value to 0.
  wxCommandEvent cut(wxEVT_MENU, ID_UNITEDIT_CUT);
  // The command goes straight to the box, so the greyed Cut entry of the menu does not hold it
  // back.
  cut.SetEventObject(edit);
  edit->GetEventHandler()->ProcessEvent(cut);
  EXPECT_DOUBLE_EQ(edit->GetValue(), 0);

  // With the switch off: no menu, and F2/F3 only mark keys as pending
  // while F4 still rotates.
  SetUnitEditContextSwitch(false);
  // The same event as before; the count staying at 1 shows that no request went out.
  edit->GetEventHandler()->ProcessEvent(menu);
  EXPECT_EQ(requests, 1);
  Focus(edit, wxEVT_SET_FOCUS);
  Key(WXK_F3);
  EXPECT_TRUE(edit->GetText().IsPending());
  Key(WXK_F4);
  // The value is still the 0 left by Cut, now shown in N after one rotation from kN.
  EXPECT_EQ(Shown(), "0.00 N");
}

TEST_F(UnitEditTest, NumberStringTakesTheUnitsOfAQuantity)
{
  TAppUnitTables& tables = GetAppUnitTables();
  // The tables are shared by the whole application, so a copy is kept and written back at the end
  // for the tests that follow.
  TAppUnitTables saved = tables;
  tables.SetUnits(kProductBaseUnits, kSIDisplayUnits);
  SetNumStringUnits(*edit, uqForce);
  EXPECT_EQ(edit->GetNumString().GetInternalUnit().symbol, "N");
  EXPECT_EQ(edit->GetNumString().GetDisplayUnit().symbol, "kN");
  // A negative quantity clears both units, after which a number is shown bare with two decimals.
  SetNumStringUnits(*edit, -1);
  EXPECT_TRUE(edit->GetNumString().GetInternalUnit().IsEmpty());
  EXPECT_TRUE(edit->GetNumString().GetDisplayUnit().IsEmpty());
  edit->SetValue(2.5);
  EXPECT_EQ(Shown(), "2.50");
  tables = saved;
}

// A dialog of three edits; the second is an Enter exception when asked.
enum : int { IDD_KEYS = 9700, IDC_FIRST = 9701, IDC_SECOND = 9702, IDC_THIRD = 9703 };

class CKeyDialog : public CDlgKeyControl {
public:
  explicit CKeyDialog(bool exceptSecond) : CDlgKeyControl(IDD_KEYS), m_exceptSecond(exceptSecond) {}
  void GetEnterExceptions(const int*& ids, int& count) override
  {
    // Static, because the caller gets only a pointer and reads the list after this method has
    // returned.
    static const int list[] = {IDC_SECOND};
    ids = m_exceptSecond ? list : nullptr;
    count = m_exceptSecond ? 1 : 0;
  }

private:
  bool m_exceptSecond;
};

class DlgKeyControlTest : public testing::TestWithParam<bool> {};

// Whether this display gives the keyboard focus at all: asked of a plain
// dialog of the test's own with two edits, never of the dialog under test,
// whose failing to take the focus must fail the test.
bool DisplayGivesFocus()
{
  // The probe runs once, on the first call, and both parameter runs share its answer.
  static const bool gives = [] {
    auto* probe = new wxDialog(nullptr, wxID_ANY, "focus");
    new wxTextCtrl(probe, wxID_ANY, "", wxPoint(0, 0));
    auto* second = new wxTextCtrl(probe, wxID_ANY, "", wxPoint(0, 40));
    probe->Show();
    GuiTest::Pump();
    second->SetFocus();
    // The focus can arrive some events after the request, so it is awaited and a timeout counts as
    // no focus.
    const bool given = GuiTest::PumpUntil([&] { return wxWindow::FindFocus() == second; });
    probe->Destroy();
    GuiTest::Pump();
    return given;
  }();
  return gives;
}

TEST_P(DlgKeyControlTest, EnterMovesOnAndEscapeStays)
{
  RegisterDialogTemplate({IDD_KEYS, "Tasti",
                          Column({Edit(IDC_FIRST), Edit(IDC_SECOND), Edit(IDC_THIRD),
                                  Row({DefButton(IDOK, "OK"), Button(IDCANCEL, "Annulla")})})});
  if (!DisplayGivesFocus())
    SKIP_ON_THIS_MACHINE("the display gives no keyboard focus");
  const bool exceptSecond = GetParam();
  auto* dialog = new CKeyDialog(exceptSecond);
  ASSERT_TRUE(dialog->Create());
  GuiTest::Pump();
  // 5 is the default, under which Enter and Escape are both handled. Setting 0 at the end hands
  // both keys back to normal treatment.
  EXPECT_EQ(dialog->GetKeyFlags(), 5);
  // Both texts have three characters, so the selection check below fits whichever field receives
  // the focus.
  dialog->SetDlgItemText(IDC_SECOND, "abc");
  dialog->SetDlgItemText(IDC_THIRD, "def");
  dialog->GetDlgItem(IDC_FIRST)->SetFocus();
  ASSERT_TRUE(GuiTest::PumpUntil([&] { return wxWindow::FindFocus() == dialog->GetDlgItem(IDC_FIRST); }))
      << "the display gives the focus, and the dialog did not take it";
  // True means the key is used up and must not reach the default button, which would close the
  // dialog.
  EXPECT_TRUE(dialog->PreTranslateKey(WXK_RETURN));
  GuiTest::Pump();
  // Moving on passes over an exception field: from the first edit the focus goes to the third when
  // the second is excepted.
  const int expected = exceptSecond ? IDC_THIRD : IDC_SECOND;
  EXPECT_EQ(wxWindow::FindFocus(), dialog->GetDlgItem(expected));
  long from = 0, to = 0;
  dynamic_cast<wxTextCtrl*>(dialog->GetDlgItem(expected))->GetSelection(&from, &to);
  EXPECT_EQ(to - from, 3); // its text is selected
  if (exceptSecond) {
    // In an exception Enter keeps its meaning.
    dialog->GetDlgItem(IDC_SECOND)->SetFocus();
    GuiTest::Pump();
    EXPECT_FALSE(dialog->PreTranslateKey(WXK_RETURN));
  }
  EXPECT_TRUE(dialog->PreTranslateKey(WXK_ESCAPE));
  // Escape was consumed without closing the dialog.
  EXPECT_TRUE(dialog->IsShown());
  dialog->SetKeyFlags(0);
  EXPECT_FALSE(dialog->PreTranslateKey(WXK_ESCAPE));
  EXPECT_FALSE(dialog->PreTranslateKey(WXK_RETURN));
  dialog->DestroyWindow();
  GuiTest::Pump();
}

INSTANTIATE_TEST_SUITE_P(Exceptions, DlgKeyControlTest, testing::Values(false, true));

TEST(ColorStatic, ChosenColourIsKeptAndTheParentTold)
{
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "swatch");
  auto* swatch = new CColorStatic(frame, 9096);
  std::vector<WPARAM> told;
  BindMessage(*frame, UM_COLORPICKED, [&](WPARAM id, LPARAM) {
    told.push_back(id);
    return LRESULT(0);
  });
  swatch->SetColor(kNoColour);
  {
    // Each answer hook lives in its own block, so the cancelling one is gone before the accepting
    // one is set. Cancelling must neither change the colour nor notify the parent.
    GuiTest::ModalAnswer cancel([](wxDialog*) { return wxID_CANCEL; });
    swatch->PickColor();
  }
  EXPECT_TRUE(told.empty());
  EXPECT_EQ(swatch->GetColor(), kNoColour);
  {
    // Accepted as shown: no colour offers black.
    GuiTest::ModalAnswer pick([](wxDialog*) { return wxID_OK; });
    swatch->PickColor();
  }
  // One message in all, carrying the control's id; the colour is then 0, black, and no longer the
  // value for none.
  EXPECT_EQ(told, std::vector<WPARAM>{9096});
  EXPECT_EQ(swatch->GetColor(), 0u);
  frame->Destroy();
  GuiTest::Pump();
}

TEST(MetafileStatic, CallbackDrawsWithTheClientRectangleAndResource)
{
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "picture");
  auto* picture = new CMetafileStatic(frame, 7092);
  picture->SetSize(80, 40);
  int calls = 0;
  CRect seen;
  // Starts at a value different from the id set below, so finding 5 proves that the callback
  // received it.
  int resource = -1;
  picture->SetResourceId(5);
  picture->SetDrawCallback([&](CDC& dc, const CRect& client, int id) {
    ++calls;
    seen = client;
    resource = id;
    dc.Rectangle(client.left, client.top, client.right, client.bottom);
  });
  frame->Show();
  // Drawing happens in response to a paint event, which needs a shown frame and a running event
  // loop. The assertion stops the test if none arrives.
  ASSERT_TRUE(GuiTest::PumpUntil([&] { return calls > 0; }));
  EXPECT_EQ(seen.right, picture->GetClientSize().x);
  EXPECT_EQ(seen.bottom, picture->GetClientSize().y);
  EXPECT_EQ(resource, 5);
  frame->Destroy();
  GuiTest::Pump();
}

enum : int { IDD_EXCHANGE = 9710, IDC_SWATCH = 9711 };

TEST(DataExchange, AttachesTheControlOnlyOnce)
{
  RegisterDialogTemplate(
      {IDD_EXCHANGE, "Scambio", Column({Custom(IDC_SWATCH, 20, 10), DefButton(IDOK, "OK")})});
  auto* dialog = new CDialog(IDD_EXCHANGE);
  ASSERT_TRUE(dialog->Create());
  // The pointer doubles as the mark of attachment: while it is null the call creates the control
  // and fills it, afterwards the call returns what it holds.
  CColorStatic* swatch = nullptr;
  CColorStatic* attached = DDXControlOnce(*dialog, IDC_SWATCH, swatch);
  ASSERT_NE(attached, nullptr);
  // The new swatch has taken over the id of the template's placeholder, and the repeated call must
  // not replace it again.
  EXPECT_EQ(dialog->GetDlgItem(IDC_SWATCH), attached);
  EXPECT_EQ(DDXControlOnce(*dialog, IDC_SWATCH, swatch), attached);
  EXPECT_EQ(dialog->GetDlgItem(IDC_SWATCH), attached);
  // An id the dialog does not have gives null, and no control is made for it.
  CUnitEdit* missing = nullptr;
  EXPECT_EQ(DDXControlOnce(*dialog, 4242, missing), nullptr);
  dialog->DestroyWindow();
  GuiTest::Pump();
}

TEST(SplashWindow, ShownOnceWhenEnabledAndGoneAfterItsTime)
{
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "main");
  frame->Show();
  // No picture: no window.
  CSplashWnd::EnableSplashScreen(true);
  // This case must come first, because the picture registered below is not removed again within
  // the test.
  ShowSplashWindow(frame);
  EXPECT_EQ(CSplashWnd::GetSplashWindow(), nullptr);

  RegisterBitmapResource(IDB_SPLASH, [] { return wxBitmap(120, 60, 24); });
  CSplashWnd::EnableSplashScreen(false);
  // The picture exists now, so the disabled switch alone keeps the window away.
  ShowSplashWindow(frame);
  EXPECT_EQ(CSplashWnd::GetSplashWindow(), nullptr);

  CSplashWnd::EnableSplashScreen(true);
  CSplashWnd::SetSplashText("Vers.1.4.0", 10, 10);
  ShowSplashWindow(frame);
  CSplashWnd* splash = CSplashWnd::GetSplashWindow();
  ASSERT_NE(splash, nullptr);
  // The window takes its size from the 120 by 60 picture. The size settles through events, so up
  // to a second is allowed.
  EXPECT_TRUE(GuiTest::PumpUntil([&] { return splash->GetClientSize() == wxSize(120, 60); }, 1000))
      << splash->GetClientSize().x << " x " << splash->GetClientSize().y;
  ShowSplashWindow(frame); // one at a time
  EXPECT_EQ(CSplashWnd::GetSplashWindow(), splash);
  // The window closes by itself and clears the global pointer. The wait covers its show time plus
  // 3000 ms of slack, and the local pointer must not be used after it.
  EXPECT_TRUE(GuiTest::PumpUntil([] { return CSplashWnd::GetSplashWindow() == nullptr; },
                                 int(CSplashWnd::kShowTimeMs) + 3000));
  // The switch and the text are static, so they are set back for the tests that follow.
  CSplashWnd::EnableSplashScreen(false);
  CSplashWnd::SetSplashText("", 0, 0);
  frame->Destroy();
  GuiTest::Pump();
}

} // namespace
