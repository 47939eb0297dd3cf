// The calculator dialog framework on a real display: pages on the tab
// control and their protocol, the fitting of the dialog to its largest
// page, Enter on a page, the tab menu, the profile's report type, Help.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "platform/core/MessageSink.h"
#include "platform/core/Profile.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Messages.h"
#include "slab/ui/CalcMachineDialog.h"
#include "slab/ui/CalcMachinePage.h"
#include "support/GuiTest.h"

namespace {

using namespace Platform;

enum : int { kSmallPage = 9101, kBigPage = 9102, kEditA = 9201, kEditB = 9202, kEditC = 9203, kPad = 9204 };

void RegisterTestPages()
{
  RegisterDialogTemplate(
      {kSmallPage, "Small", Column({Edit(kEditA).Size(60), Edit(kEditB).Size(60), Edit(kEditC).Size(60)})});
  // Far larger than the tab placeholder of the framework's template.
  RegisterDialogTemplate({kBigPage, "Big", Column({Custom(kPad, 260, 330)})});
}

std::vector<std::string> g_events;

class TestPage : public CCalcMachinePage {
public:
  explicit TestPage(int templateId) : CCalcMachinePage(templateId, -1) {}
  void Activate(bool active) override { g_events.push_back(GetCaption() + (active ? "+" : "-")); }
};

// A calculator with the given pages; records the geometry around FitToPages.
class TestCalc : public CCalcMachineDialog {
public:
  explicit TestCalc(std::vector<int> pages)
  {
    RegisterTestPages();
    for (int id : pages)
      AddPageClass([id] { return std::make_unique<TestPage>(id); });
  }
  bool FitToPages() override
  {
    before = Geometry();
    const bool done = CCalcMachineDialog::FitToPages();
    after = Geometry();
    return done;
  }
  struct Rects {
    wxRect tabs, picture, ok, user1, report;
    wxSize client;
  };
  Rects Geometry()
  {
    return {GetTabWnd()->GetRect(),       GetDlgItem(IDC_CALC_PICTURE)->GetRect(),
            GetDlgItem(IDOK)->GetRect(),  GetDlgItem(IDC_CALC_USER1)->GetRect(),
            GetReportWindow()->GetRect(), GetClientSize()};
  }
  bool AskSave() override
  {
    ++asked;
    return saveAnswer;
  }
  Rects before, after;
  int asked = 0;
  bool saveAnswer = true;
};

struct Shown {
  explicit Shown(std::vector<int> pages) : dialog(new TestCalc(std::move(pages)))
  {
    g_events.clear();
    dialog->Create(nullptr);
    GuiTest::Pump();
  }
  ~Shown() { dialog->DestroyWindow(); }
  TestCalc* dialog;
};

TEST(CalcMachineDialog, PagesComeInListOrderAndAreToldWhenShownOrLeft)
{
  Shown shown({kSmallPage, kBigPage});
  TestCalc& dialog = *shown.dialog;
  ASSERT_EQ(dialog.GetPageCount(), 2);
  EXPECT_EQ(dialog.GetPage(0)->GetCaption(), "Small");
  EXPECT_EQ(dialog.GetPage(1)->GetCaption(), "Big");
  EXPECT_EQ(dialog.GetTabWnd()->GetPageText(1), "Big");
  EXPECT_EQ(dialog.GetTabWnd()->GetId(), IDC_CALC_TAB);
  EXPECT_EQ(dialog.GetPage(0)->GetCalcDialog(), &dialog);
  EXPECT_EQ(g_events, (std::vector<std::string>{"Small+"}));
  EXPECT_EQ(dialog.GetTabWnd()->GetSelection(), 0);

  dialog.GetTabWnd()->SelectPage(1);
  GuiTest::Pump();
  dialog.GetTabWnd()->SelectPage(1); // the current page again: told once more, not left
  EXPECT_EQ(g_events, (std::vector<std::string>{"Small+", "Small-", "Big+", "Big+"}));
  EXPECT_EQ(dialog.GetTabWnd()->GetSelection(), 1);
  EXPECT_EQ(dialog.GetPage(2), nullptr);

  // The user's click on a tab goes through the same protocol.
  g_events.clear();
  dialog.GetTabWnd()->SetSelection(0);
  GuiTest::Pump();
  EXPECT_EQ(g_events, (std::vector<std::string>{"Big-", "Small+"}));
  EXPECT_EQ(dialog.GetTabWnd()->GetCurrentIndex(), 0);
}

// The dialog's own icon, big and small: a white sheet with blue table
// lines behind a tab, transparent around.
TEST(CalcMachineDialog, CarriesItsIconBigAndSmall)
{
  Shown shown({kSmallPage});
  const struct {
    int size, x, y;
    const char* colour;
  } pixels[] = {
      {32, 10, 15, "#FFFFFF"}, {32, 20, 13, "#1F5FBF"}, {32, 15, 20, "#1F5FBF"}, {32, 4, 20, "#303030"},
      {32, 20, 4, "none"},     {32, 0, 31, "none"},     {16, 5, 7, "#FFFFFF"},   {16, 10, 2, "none"},
  };
  for (const auto& p : pixels)
    EXPECT_EQ(GuiTest::IconPixel(*shown.dialog, p.size, p.x, p.y), p.colour) << p.size << " " << p.x << "," << p.y;
}

TEST(CalcMachineDialog, WithoutPageClassesNothingIsBuilt)
{
  Shown shown({});
  EXPECT_EQ(shown.dialog->GetTabWnd(), nullptr);
  EXPECT_EQ(shown.dialog->GetPageCount(), 0);
  EXPECT_EQ(shown.dialog->GetPage(0), nullptr);
  EXPECT_EQ(shown.dialog->GetReportWindow(), nullptr);
}

TEST(CalcMachineDialog, FitsTheTabControlToTheLargestPageAndGrowsDownwards)
{
  Shown shown({kSmallPage, kBigPage});
  TestCalc& dialog = *shown.dialog;
  const TestCalc::Rects& b = dialog.before;
  const TestCalc::Rects& a = dialog.after;
  wxNotebook* tabs = dialog.GetTabWnd();

  // 7 pixels beyond what the largest page needs inside the tab control.
  const wxSize big = tabs->CalcSizeFromPage(dialog.GetPage(1)->GetBestSize());
  ASSERT_GT(big.x, b.tabs.width);
  ASSERT_GT(big.y, b.tabs.height);
  EXPECT_EQ(a.tabs.GetSize(), big + wxSize(7, 7));
  EXPECT_EQ(a.tabs.GetPosition(), b.tabs.GetPosition());
  const int dx = a.tabs.width - b.tabs.width, dy = a.tabs.height - b.tabs.height;

  // The picture area gives up dx on its left and grows by dy; the buttons
  // and the dialog move down by dy.
  EXPECT_EQ(a.picture.x, b.picture.x + dx);
  EXPECT_EQ(a.picture.GetRight(), b.picture.GetRight());
  EXPECT_EQ(a.picture.height, b.picture.height + dy);
  EXPECT_TRUE(dialog.GetDlgItem(IDC_CALC_PICTURE)->IsShown());
  EXPECT_EQ(a.ok.GetPosition(), b.ok.GetPosition() + wxPoint(0, dy));
  EXPECT_EQ(a.user1.GetPosition(), b.user1.GetPosition() + wxPoint(0, dy));
  EXPECT_EQ(a.client, b.client + wxSize(0, dy));

  // The report control lies on the picture area less 2 pixels each side,
  // hidden until a page shows it.
  EXPECT_EQ(a.report, wxRect(a.picture).Deflate(2));
  EXPECT_FALSE(dialog.GetReportWindow()->IsShown());
  EXPECT_EQ(dialog.GetReportWindow()->GetId(), IDC_CALC_REPORT);
}

TEST(CalcMachineDialog, EnterMovesToTheNextFieldAndSelectsItsText)
{
  Shown shown({kSmallPage, kBigPage});
  CCalcMachinePage* page = shown.dialog->GetPage(0);
  auto* a = page->GetDlgItemAs<wxTextCtrl>(kEditA);
  auto* b = page->GetDlgItemAs<wxTextCtrl>(kEditB);
  b->ChangeValue("12.5");
  a->SetFocus();
  GuiTest::Pump();
  ASSERT_EQ(wxWindow::FindFocus(), a);

  // A real key press, through the display server.
  wxUIActionSimulator keyboard;
  ASSERT_TRUE(keyboard.Char(WXK_RETURN));
  ASSERT_TRUE(GuiTest::PumpUntil([&] { return wxWindow::FindFocus() == b; }));
  long from = -1, to = -1;
  b->GetSelection(&from, &to);
  EXPECT_EQ(from, 0);
  EXPECT_EQ(to, 4);
  // Enter and Escape never close the dialog, nor ask to save.
  ASSERT_TRUE(keyboard.Char(WXK_ESCAPE));
  GuiTest::Pump();
  EXPECT_TRUE(shown.dialog->IsShown());
  EXPECT_EQ(shown.dialog->asked, 0);
}

// A grid keeps Enter for itself.
class wxGridStandIn : public wxWindow {
  wxDECLARE_DYNAMIC_CLASS(wxGridStandIn);
};
wxIMPLEMENT_DYNAMIC_CLASS(wxGridStandIn, wxWindow);

TEST(CalcMachineDialog, GridWindowsAreKnownByTheirClass)
{
  wxWindow plain;
  EXPECT_FALSE(IsGridWindow(&plain));
  EXPECT_FALSE(IsGridWindow(nullptr));
  wxGridStandIn standIn;
  EXPECT_FALSE(IsGridWindow(&standIn)); // a name that only looks alike
}

TEST(CalcMachineDialog, TabMenuListsThePagesWithTheCurrentOneChecked)
{
  Shown shown({kSmallPage, kBigPage});
  CCalcMachineTabWnd* tabs = shown.dialog->GetTabWnd();
  std::vector<std::pair<int, bool>> items;
  wxWindow* owner = nullptr;
  BindMessage(*shown.dialog, UM_POPUPMENU, [&](WPARAM, LPARAM lParam) {
    const auto* request = reinterpret_cast<const PopupMenuRequest*>(lParam);
    owner = request->owner;
    for (wxMenuItem* item : request->menu->GetMenuItems())
      items.emplace_back(item->GetId(), item->IsChecked());
    return LRESULT(1);
  });
  tabs->SelectPage(1);
  EXPECT_TRUE(tabs->ShowTabMenu(wxPoint(10, 10)));
  EXPECT_EQ(owner, tabs);
  EXPECT_EQ(items,
            (std::vector<std::pair<int, bool>>{{CalcPageMenuId(0), false}, {CalcPageMenuId(1), true}}));

  // The menu's command for the first page selects it.
  EXPECT_EQ(CalcPageMenuId(0), 43024 - 0x8000);
  wxCommandEvent choose(wxEVT_MENU, CalcPageMenuId(0));
  tabs->ProcessWindowEvent(choose);
  EXPECT_EQ(tabs->GetCurrentIndex(), 0);

  Shown single({kSmallPage});
  EXPECT_FALSE(single.dialog->GetTabWnd()->ShowTabMenu(wxPoint(10, 10)));
}

TEST(CalcMachineDialog, ReportTypeIsWrittenBackAndHelpSaysWhenThereIsNone)
{
  WriteProfileString("Report", "Type", "none");
  Shown shown({kSmallPage});
  EXPECT_EQ(GetProfileString("Report", "Type"), "0");
  WriteProfileInt("Report", "Type", 3);
  Shown again({kSmallPage});
  EXPECT_EQ(GetProfileInt("Report", "Type", -1), 3);

  ScopedMessageRecorder messages;
  shown.dialog->SendCommand(ID_CALC_HELP);
  ASSERT_EQ(messages.sink.entries.size(), 1u);
  EXPECT_EQ(messages.sink.entries[0].text, "No help is installed for this program.");
  EXPECT_FALSE(shown.dialog->GetDlgItem(ID_CALC_HELP)->IsShown());
}

TEST(CalcMachineDialog, OkAndCloseBoxAskFirstAndStayOpenOnRefusal)
{
  Shown shown({kSmallPage});
  TestCalc& dialog = *shown.dialog;
  dialog.saveAnswer = false;
  dialog.SendCommand(IDOK);
  dialog.Close();
  GuiTest::Pump();
  EXPECT_EQ(dialog.asked, 2);
  EXPECT_TRUE(dialog.IsShown());
  dialog.saveAnswer = true;
  dialog.SendCommand(IDOK);
  EXPECT_EQ(dialog.asked, 3);
  EXPECT_FALSE(dialog.IsShown());
}

} // namespace
