/*
 * Drives real dialogs through resizing and closing and compares the rectangles of their controls
 * with values computed from each control's edge fractions. The test dialog records its controls'
 * first rectangles during initialisation and only then posts the message that restores a saved
 * placement, so those rectangles stay the reference for later sizes. A map-backed profile takes
 * the place of the placement store while a test runs. Sizes and layouts settle through events, so
 * the tests pump until the expected state appears. The property sheet at the end follows the same
 * edge rules.
 */
#include <gtest/gtest.h>

#include <map>

#include <wx/notebook.h>

#include "foundation/WindowPlacement.h"
#include "foundation/ui/ResizeDialog.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Messages.h"
#include "support/GuiTest.h"

using namespace Platform;

namespace {

enum : int {
  IDD_CATALOGUE = 3300,
  IDC_FILTER = 1301,
  IDC_ITEMS = 1302,
  IDC_TITLE = 1303,
  IDC_HALF = 1304,
};

void RegisterCatalogue()
{
  RegisterDialogTemplate(
      {IDD_CATALOGUE, "Catalogo",
       Column({Text(IDC_TITLE, "Calcestruzzi", DLG_CENTER).Size(80).Expand(), Edit(IDC_FILTER).Expand(),
               List(IDC_ITEMS).Size(160, 80).Expand(), Edit(IDC_HALF).Size(60),
               Row({Stretch(), DefButton(IDOK, "OK"), Button(IDCANCEL, "Annulla")})})});
}

class FakeProfile : public TProfileBinaryStore {
public:
  // Installs itself as the global store and gives back the earlier one on destruction. It must be
  // declared before the dialogs of a test, so that they are gone before the store is.
  FakeProfile() : m_previous(SetPlacementStore(this)) {}
  ~FakeProfile() override { SetPlacementStore(m_previous); }
  bool GetProfileBinary(const std::string& section, const std::string& entry,
                        std::vector<std::uint8_t>& bytes) override
  {
    auto it = values.find(section + "|" + entry);
    if (it == values.end())
      return false;
    bytes = it->second;
    return true;
  }
  bool WriteProfileBinary(const std::string& section, const std::string& entry,
                          const std::vector<std::uint8_t>& bytes) override
  {
    values[section + "|" + entry] = bytes;
    return true;
  }
  std::map<std::string, std::vector<std::uint8_t>> values;

private:
  TProfileBinaryStore* m_previous;
};

// A catalogue dialog as the program's are: named, anchors its controls,
// asks for its placement back at the end of its initialisation.
class CatalogueDialog : public CResizeDialog {
public:
  explicit CatalogueDialog(int flags = 0, const char* name = "Catalogo")
      : CResizeDialog(IDD_CATALOGUE, nullptr, flags)
  {
    // The base constructor has already received the template id at this point; the template itself
    // must be registered by the time Create builds the controls.
    RegisterCatalogue();
    m_name = name;
  }
  std::map<int, wxRect> initial;

protected:
  bool OnInitDialog() override
  {
    CResizeDialog::OnInitDialog();
    // The fractions are for left, top, right and bottom, each telling how much of the growth that
    // edge follows. Equal left and right values move the control without stretching it; 0 and 1,
    // as for the filter, stretch it.
    AddItem(IDC_TITLE, {0.5f, 0, 0.5f, 0});
    AddItem(IDC_FILTER, {0, 0, 1, 0});
    AddItem(IDC_ITEMS, {0, 0, 1, 1});
    AddItemWithRatios(IDC_HALF, 0, 1, 0.5f, 1);
    // Sums to (0, 1, 1, 1) with the call above: the bottom and right edges follow fully, the left
    // stays, and the top moves down with the bottom. The test expects exactly these sums.
    AddItemWithRatios(IDC_HALF, 0, 0, 0.5f, 0); // twice: the ratios add up
    AddItem(IDOK, {1, 1, 1, 1});
    AddItem(IDCANCEL, {1, 1, 1, 1});
    AddItem(4444, {1, 1, 1, 1}); // no such control: an item that never moves
    for (int id :
         std::initializer_list<int>{IDC_TITLE, IDC_FILTER, IDC_ITEMS, IDC_HALF, IDOK, IDCANCEL, IDC_SIZEGRIP})
      if (wxWindow* w = FindWindow(id))
        initial[id] = w->GetRect();
    // Posted and not sent, so it is handled after initialisation has returned and the first
    // rectangles are on record.
    PostMessage(this, UM_RESTOREPLACEMENT);
    return true;
  }
};

// A modeless dialog, shown and settled, deleted at the end of the scope.
struct Shown {
  explicit Shown(CatalogueDialog* d) : dialog(d)
  {
    EXPECT_TRUE(dialog->Create());
    GuiTest::PumpUntil([&] { return dialog->IsShownOnScreen(); });
    // Being visible is not enough: this second pump handles what is still queued, such as the
    // posted restore.
    GuiTest::Pump();
  }
  ~Shown()
  {
    // The dialog lives on the heap and is deleted by wxWidgets after Destroy, so the pump is
    // needed for it to be gone at the end of the scope.
    dialog->Destroy();
    GuiTest::Pump();
  }
  // Gives false when the dialog does not reach the wanted size in time. Tests that expect a
  // minimum or a fixed width ignore the result and look at the size themselves.
  bool ResizeBy(int dx, int dy)
  {
    const wxSize target = dialog->GetClientSize() + wxSize(dx, dy);
    dialog->SetClientSize(target);
    return GuiTest::PumpUntil([&] { return dialog->GetClientSize() == target; });
  }
  CatalogueDialog* dialog;
};

// Each edge is moved and cut to a whole pixel separately, and the size follows from the edges. For
// a growth of 120, fractions 0.5 and 0.5 shift both sides by 60 and keep the width, while 0 and 1
// add 120 to it.
wxRect Moved(const wxRect& r, float l, float t, float rr, float b, int dx, int dy)
{
  const int left = static_cast<int>(r.x + l * dx);
  const int top = static_cast<int>(r.y + t * dy);
  const int right = static_cast<int>(r.x + r.width + rr * dx);
  const int bottom = static_cast<int>(r.y + r.height + b * dy);
  return wxRect(left, top, right - left, bottom - top);
}

TEST(ResizeDialog, AnchoredControlsMoveAndStretchByTheirFractions)
{
  FakeProfile profile;
  Shown shown(new CatalogueDialog);
  CatalogueDialog& d = *shown.dialog;
  ASSERT_TRUE(shown.ResizeBy(120, 80));
  // The client size can change before the controls are laid out, so one moved button is awaited
  // before all of them are compared.
  EXPECT_TRUE(GuiTest::PumpUntil([&] { return d.FindWindow(IDOK)->GetRect() != d.initial[IDOK]; }));
  EXPECT_EQ(d.FindWindow(IDC_TITLE)->GetRect(), Moved(d.initial[IDC_TITLE], 0.5f, 0, 0.5f, 0, 120, 80));
  EXPECT_EQ(d.FindWindow(IDC_FILTER)->GetRect(), Moved(d.initial[IDC_FILTER], 0, 0, 1, 0, 120, 80));
  EXPECT_EQ(d.FindWindow(IDC_ITEMS)->GetRect(), Moved(d.initial[IDC_ITEMS], 0, 0, 1, 1, 120, 80));
  EXPECT_EQ(d.FindWindow(IDC_HALF)->GetRect(), Moved(d.initial[IDC_HALF], 0, 1, 1, 1, 120, 80));
  EXPECT_EQ(d.FindWindow(IDOK)->GetRect(), Moved(d.initial[IDOK], 1, 1, 1, 1, 120, 80));
  EXPECT_EQ(d.FindWindow(IDCANCEL)->GetRect(), Moved(d.initial[IDCANCEL], 1, 1, 1, 1, 120, 80));
  // The grip stays in the bottom-right corner.
  const wxRect grip = d.FindWindow(IDC_SIZEGRIP)->GetRect();
  // GetBottomRight is the last pixel inside the rectangle, one short of the client size in both
  // directions.
  EXPECT_EQ(grip.GetBottomRight() + wxPoint(1, 1), wxPoint(d.GetClientSize().x, d.GetClientSize().y));

  // Back to the first size: everything is where it started.
  ASSERT_TRUE(shown.ResizeBy(-120, -80));
  EXPECT_TRUE(GuiTest::PumpUntil([&] { return d.FindWindow(IDOK)->GetRect() == d.initial[IDOK]; }));
  for (const auto& [id, rect] : d.initial)
    EXPECT_EQ(d.FindWindow(id)->GetRect(), rect) << id;
}

TEST(ResizeDialog, FirstSizeIsTheMinimumUnlessAskedOtherwise)
{
  FakeProfile profile;
  {
    Shown shown(new CatalogueDialog);
    const wxSize first = shown.dialog->GetClientSize();
    // The request to shrink below the first size should be refused, so its result is not checked.
    shown.ResizeBy(-50, -40);
    GuiTest::Pump();
    EXPECT_GE(shown.dialog->GetClientSize().x, first.x);
    EXPECT_GE(shown.dialog->GetClientSize().y, first.y);
  }
  {
    Shown shown(new CatalogueDialog(RSZ_NOMINSIZE));
    const wxSize first = shown.dialog->GetClientSize();
    // With RSZ_NOMINSIZE the same request has to succeed in full.
    EXPECT_TRUE(shown.ResizeBy(-50, -40));
    EXPECT_EQ(shown.dialog->GetClientSize(), first - wxSize(50, 40));
  }
}

TEST(ResizeDialog, FixedWidthKeepsTheWidth)
{
  FakeProfile profile;
  Shown shown(new CatalogueDialog(RSZ_FIXEDWIDTH | RSZ_NOSIZEGRIP));
  const wxSize first = shown.dialog->GetClientSize();
  shown.ResizeBy(100, 30);
  // The target also asks for 100 more in width, which is never reached, so the height is awaited
  // separately.
  GuiTest::PumpUntil([&] { return shown.dialog->GetClientSize().y == first.y + 30; });
  EXPECT_EQ(shown.dialog->GetClientSize().x, first.x);
  EXPECT_EQ(shown.dialog->GetClientSize().y, first.y + 30);
  EXPECT_EQ(shown.dialog->FindWindow(IDC_SIZEGRIP), nullptr);
}

TEST(ResizeDialog, PlacementIsSavedOnOkAndCancelAndRestored)
{
  FakeProfile profile;
  const std::string key = "ResizeDlg\\Catalogo|WindowPlacement";
  wxRect closedAt;
  {
    Shown shown(new CatalogueDialog);
    // The position and the 60 by 50 growth are both part of the placement; the growth returns
    // below as the offset of the OK button.
    shown.dialog->SetSize(wxRect(140, 90, shown.dialog->GetSize().x + 60, shown.dialog->GetSize().y + 50));
    GuiTest::PumpUntil([&] { return shown.dialog->GetPosition() == wxPoint(140, 90); });
    // Read back from the window instead of assumed, since the window manager has the last word on
    // the final rectangle.
    closedAt = shown.dialog->GetRect();
    shown.dialog->SendCommand(IDCANCEL); // Cancel stores it too
  }
  ASSERT_EQ(profile.values.count(key), 1u);
  const auto saved = TWindowPlacement::FromBytes(profile.values[key]);
  ASSERT_TRUE(saved);
  // The record holds edges, so width and height are differences of them.
  EXPECT_EQ(wxRect(saved->left, saved->top, saved->right - saved->left, saved->bottom - saved->top),
            closedAt);
  EXPECT_EQ(saved->showCmd, SW_SHOWNORMAL);

  Shown again(new CatalogueDialog);
  // The new dialog opens at its template size and jumps to the stored rectangle when the posted
  // message is handled.
  EXPECT_TRUE(GuiTest::PumpUntil([&] { return again.dialog->GetRect() == closedAt; }));
  EXPECT_TRUE(again.dialog->IsShown());
  // The restored size laid the controls out for it.
  EXPECT_TRUE(GuiTest::PumpUntil([&] {
    // The second dialog recorded its rectangles before the restore, so its OK button must now be
    // 60 right and 50 down from there.
    return again.dialog->FindWindow(IDOK)->GetRect() ==
           Moved(again.dialog->initial[IDOK], 1, 1, 1, 1, 60, 50);
  }));
}

TEST(ResizeDialog, StoredValueOfTheWrongLengthIsIgnored)
{
  FakeProfile profile;
  TWindowPlacement p;
  p.left = 10, p.top = 10, p.right = 900, p.bottom = 700;
  auto bytes = p.ToBytes();
  // The rectangle itself, 890 by 690, is valid. The missing byte, 43 instead of 44, is the reason
  // for ignoring the value.
  bytes.pop_back();
  profile.values["ResizeDlg\\Catalogo|WindowPlacement"] = bytes;
  Shown shown(new CatalogueDialog);
  GuiTest::Pump();
  EXPECT_TRUE(shown.dialog->IsShown());
  EXPECT_NE(shown.dialog->GetSize(), wxSize(890, 690));
  // The button has not moved from its first place, so no restore has touched the layout either.
  EXPECT_EQ(shown.dialog->FindWindow(IDOK)->GetRect(), shown.dialog->initial[IDOK]);
}

TEST(ResizeDialog, UnnamedDialogKeepsNoPlacement)
{
  FakeProfile profile;
  {
    // An empty name gives no section to save under, and OK must leave the store untouched.
    Shown shown(new CatalogueDialog(0, ""));
    shown.dialog->SendCommand(IDOK);
  }
  EXPECT_TRUE(profile.values.empty());
}

enum : int { IDD_SHEET_PAGE = 3310, IDC_PAGE_EDIT = 1311 };

TEST(ResizePropertySheet, TabsStretchAndButtonsFollowTheCorner)
{
  RegisterDialogTemplate({IDD_SHEET_PAGE, "Generale", Column({Edit(IDC_PAGE_EDIT).Size(120)})});
  auto* sheet = new CResizePropertySheet("Opzioni");
  // The page is moved into the sheet, which owns it from here on.
  sheet->AddPage(std::make_unique<CPropertyPage>(IDD_SHEET_PAGE));
  ASSERT_TRUE(sheet->Create());
  GuiTest::PumpUntil([&] { return sheet->IsShownOnScreen(); });
  const wxRect tabs = sheet->GetTabControl()->GetRect();
  const wxRect ok = sheet->FindWindow(IDOK)->GetRect();
  const wxSize target = sheet->GetClientSize() + wxSize(80, 40);
  sheet->SetClientSize(target);
  EXPECT_TRUE(GuiTest::PumpUntil([&] { return sheet->FindWindow(IDOK)->GetRect() != ok; }));
  // The tab control keeps its top-left corner and grows by the full 80 by 40, while the OK button
  // keeps its size and moves by the same amount.
  EXPECT_EQ(sheet->GetTabControl()->GetRect(), Moved(tabs, 0, 0, 1, 1, 80, 40));
  EXPECT_EQ(sheet->FindWindow(IDOK)->GetRect(), Moved(ok, 1, 1, 1, 1, 80, 40));
  sheet->Destroy();
  GuiTest::Pump();
}

} // namespace
