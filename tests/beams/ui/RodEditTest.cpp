// The bar-notation edit boxes on the display: the key filter, the context
// menu, the rows of the stand-alone box, filling it for a steel area, and
// the grid's in-cell editor ending its edit with Enter and Escape.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include "beams/ui/RodEdit.h"
#include "foundation/Units.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApp.h"
#include "reports/GridColumn.h"
#include "reports/ui/GridWnd.h"
#include "support/GuiTest.h"

namespace {

using namespace Platform;

// Test texts write the diameter sign as '@'.
std::string D(const std::string& text)
{
  std::string out;
  for (char c : text)
    out += c == '@' ? std::string(kDiameterSign) : std::string(1, c);
  return out;
}

// A typed character as the toolkit hands it to the box.
void Char(wxWindow* target, int c)
{
  wxKeyEvent event(wxEVT_CHAR);
  event.m_keyCode = c < 128 ? c : WXK_NONE;
  event.m_uniChar = wxChar(c);
  event.SetEventObject(target);
  target->GetEventHandler()->ProcessEvent(event);
}

void Type(wxWindow* target, const std::vector<int>& chars)
{
  for (int c : chars)
    Char(target, c);
}

void Show(wxTextCtrl& box, const std::string& text)
{
  box.ChangeValue(wxString::FromUTF8(D(text)));
}

std::string Shown(const wxTextCtrl& box)
{
  return box.GetValue().utf8_string();
}

class RodEditTest : public testing::Test {
protected:
  void SetUp() override
  {
    frame = new wxFrame(nullptr, wxID_ANY, "bars");
    AfxGetApp()->SetMainWnd(frame);
    edit = new CRodEdit(frame, 1001);
    other = new wxTextCtrl(frame, 1002, "", wxPoint(0, 40));
    frame->Show();
    GuiTest::Pump();
  }
  void TearDown() override
  {
    AfxGetApp()->SetMainWnd(nullptr);
    frame->Destroy();
    GuiTest::Pump();
  }
  wxFrame* frame = nullptr;
  CRodEdit* edit = nullptr;
  wxTextCtrl* other = nullptr;
};

TEST_F(RodEditTest, KeyFilterTurnsLettersIntoTheDiameterSign)
{
  const struct {
    std::vector<int> typed;
    const char* shown;
  } cases[] = {
      {{'2', 'd', '1', '6'}, "2@16"},
      {{'2', 'D', '1', '6'}, "2@16"},
      {{'2', 'f', '1', '6'}, "2@16"},
      {{'2', 'F', '1', '6'}, "2@16"},
      {{'2', 0xF8, '1', '6'}, "2@16"},
      {{'2', 0xD8, '1', '6'}, "2@16"},
      {{'x'}, ""},
      {{'2', 'x', 'a', '.', '-', 0x7F, '\t', 'd', '8'}, "2@8"},
      {{'2', 'd', '8', ';', ' ', '1', 'd', '6', '+', ',', '3'}, "2@8; 1@6+,3"},
  };
  for (const auto& c : cases) {
    edit->ChangeValue("");
    Type(edit, c.typed);
    EXPECT_EQ(Shown(*edit), D(c.shown));
  }
  EXPECT_EQ(FilterRodChar(WXK_BACK, false), RodCharAction::Insert);
  EXPECT_EQ(FilterRodChar(WXK_RETURN, false), RodCharAction::Swallow);
}

// The same through the display's keyboard: the box inserts nothing twice.
TEST_F(RodEditTest, KeysTypedOnTheKeyboard)
{
  edit->SetFocus();
  ASSERT_TRUE(GuiTest::PumpUntil([&] { return wxWindow::FindFocus() == edit; }));
  wxUIActionSimulator keyboard;
  ASSERT_TRUE(keyboard.Text("2d16x+f8"));
  ASSERT_TRUE(GuiTest::PumpUntil([&] { return Shown(*edit) == D("2@16+@8"); }));
  EXPECT_EQ(Shown(*edit), D("2@16+@8"));
}

TEST_F(RodEditTest, ContextMenuChecksTheDefaultDiameterAndSetsIt)
{
  std::vector<int> ids;
  std::vector<int> diameterIds;
  int checked = 0;
  int requests = 0;
  BindMessage(*frame, UM_POPUPMENU, [&](WPARAM, LPARAM lParam) {
    const auto* request = reinterpret_cast<const PopupMenuRequest*>(lParam);
    ++requests;
    EXPECT_EQ(request->owner, edit);
    ids.clear();
    diameterIds.clear();
    for (wxMenuItem* item : request->menu->GetMenuItems()) {
      if (item->IsSeparator())
        continue;
      ids.push_back(item->GetId());
      if (wxMenu* sub = item->GetSubMenu()) {
        EXPECT_EQ(item->GetItemLabelText(), "Diametro");
        for (wxMenuItem* d : sub->GetMenuItems()) {
          if (d->IsSeparator())
            continue;
          diameterIds.push_back(d->GetId());
          if (d->IsCheckable() && d->IsChecked()) {
            checked = d->GetId();
            EXPECT_EQ(d->GetItemLabelText().utf8_string(), D("@") + std::to_string(edit->DefaultDiameter));
          }
        }
      }
    }
    return LRESULT(0);
  });
  wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, edit->GetId(), edit->ClientToScreen(wxPoint(2, 2)));
  menu.SetEventObject(edit);
  edit->GetEventHandler()->ProcessEvent(menu);
  ASSERT_EQ(requests, 1);
  ASSERT_EQ(ids.size(), 7u);
  EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 6),
            (std::vector<int>{ID_RODEDIT_UNDO, ID_RODEDIT_CUT, ID_RODEDIT_COPY, ID_RODEDIT_PASTE,
                              ID_RODEDIT_CLEAR, ID_RODEDIT_SELECT_ALL}));
  EXPECT_EQ(diameterIds,
            (std::vector<int>{43008, 43009, 43010, 43011, 43012, 43013, 43014, 43015, 43016, 43017, 43018}));
  EXPECT_EQ(checked, 43013);

  wxCommandEvent choose(wxEVT_MENU, 43016);
  choose.SetEventObject(edit);
  edit->GetEventHandler()->ProcessEvent(choose);
  EXPECT_EQ(edit->DefaultDiameter, 22);
  edit->GetEventHandler()->ProcessEvent(menu);
  EXPECT_EQ(checked, 43016);

  // The editing commands reach the box.
  Show(*edit, "2@16");
  edit->SetSelection(0, 2);
  wxCommandEvent clear(wxEVT_MENU, ID_RODEDIT_CLEAR);
  clear.SetEventObject(edit);
  edit->GetEventHandler()->ProcessEvent(clear);
  EXPECT_EQ(Shown(*edit), "16");
  wxCommandEvent all(wxEVT_MENU, ID_RODEDIT_SELECT_ALL);
  all.SetEventObject(edit);
  edit->GetEventHandler()->ProcessEvent(all);
  long from = -1, to = -1;
  edit->GetSelection(&from, &to);
  EXPECT_EQ(to - from, 2);
}

TEST_F(RodEditTest, GainingTheFocusSelectsTheWholeText)
{
  Show(*edit, "2@16+1@20");
  edit->SetInsertionPointEnd();
  wxFocusEvent focus(wxEVT_SET_FOCUS, edit->GetId());
  focus.SetEventObject(edit);
  edit->GetEventHandler()->ProcessEvent(focus);
  GuiTest::Pump();
  long from = -1, to = -1;
  edit->GetSelection(&from, &to);
  EXPECT_EQ(from, 0);
  EXPECT_EQ(to, edit->GetLastPosition());
}

TEST_F(RodEditTest, RowsAreReadFromTheItemsAndWrittenBack)
{
  GuiTest::RecordedMessages messages;
  EXPECT_TRUE(edit->ParseText(D("2@16; 3@20")));
  EXPECT_EQ(edit->RowCount, 2);
  EXPECT_NEAR(edit->ComputeRowArea(0), 4.0212386e-4, 1e-11);
  edit->FormatText(0);
  EXPECT_EQ(Shown(*edit), D("2@16; 3@20"));
  EXPECT_TRUE(messages.texts.empty());

  // The box's own text when no text is given; ',' separates too, and
  // empty items are skipped.
  Show(*edit, "1@16+1@20+1@16,,2@12");
  EXPECT_TRUE(edit->ParseText());
  EXPECT_EQ(edit->RowCount, 2);
  edit->FormatText(1);
  EXPECT_EQ(Shown(*edit), D("2@16+1@20; 2@12"));

  EXPECT_TRUE(edit->ParseText("0"));
  EXPECT_EQ(Shown(*edit), "");
  EXPECT_EQ(edit->Rows[0].GetSize(), 0);
  EXPECT_EQ(edit->Rows[1].GetSize(), 0);

  // A malformed item is reported; the rows before it stay.
  EXPECT_FALSE(edit->ParseText(D("2@16; 2x16; 3@20")));
  EXPECT_EQ(edit->RowCount, 1);
  EXPECT_EQ(edit->Rows[0].GetTotalCount(), 2);
  EXPECT_EQ(messages.texts, std::vector<std::string>{"Errore di sintassi"});
}

TEST_F(RodEditTest, TenItemsFitElevenDoNot)
{
  GuiTest::RecordedMessages messages;
  const struct {
    int items;
    bool ok;
    int rows;
  } cases[] = {{1, true, 1}, {9, true, 9}, {10, true, 10}, {11, false, 10}, {14, false, 10}};
  for (const auto& c : cases) {
    std::string text;
    for (int i = 0; i < c.items; ++i)
      text += (i ? ";" : "") + std::to_string(i + 1) + D("@12");
    EXPECT_EQ(edit->ParseText(text), c.ok) << c.items;
    EXPECT_EQ(edit->RowCount, c.rows) << c.items;
    EXPECT_EQ(edit->Rows[size_t(c.rows - 1)].GetTotalCount(), c.rows) << c.items;
  }
  EXPECT_TRUE(messages.texts.empty());
}

TEST_F(RodEditTest, SetRowAndClearRows)
{
  TRodGroupArray two;
  ASSERT_TRUE(two.ParseText(D("2@16+1@20")));
  EXPECT_EQ(edit->SetRow(3, two), 2);
  EXPECT_EQ(edit->SetRow(4, TRodGroupArray()), 0);
  EXPECT_EQ(edit->SetRow(10, two), 0);
  edit->RowCount = 4;
  edit->FormatText(0);
  EXPECT_EQ(Shown(*edit), D("; ; ; 2@16+1@20"));
  edit->ClearRows();
  EXPECT_EQ(edit->RowCount, 0);
  EXPECT_EQ(edit->Rows[3].GetSize(), 0);
}

TEST_F(RodEditTest, FillForAnArea)
{
  ASSERT_EQ(GetBaseUnitInverse(uqArea), 1.0) << "areas in square metres";
  TRodGroupArray corners;
  ASSERT_TRUE(corners.ParseText(D("1@20+1@20")));
  const TRodGroupArray empty;
  const struct {
    double area;
    const TRodGroupArray* candidates;
    const char* shown;
    int rows;
  } cases[] = {
      {8.0e-4, nullptr, "4@16", 1},
      {4.0212386e-4, nullptr, "2@16", 1}, // an exact multiple needs no further bar
      {8.0e-4, &corners, "1@20+1@16+1@20", 1},
      {5.0e-4, &corners, "2@20", 1}, // nothing missing: the corners merge
      {8.0e-4, &empty, "4@16", 1},
      {0.0, nullptr, "", 0},
  };
  for (const auto& c : cases) {
    edit->ChangeValue("old");
    edit->RowCount = 3;
    edit->FillForArea(c.area, c.candidates);
    EXPECT_EQ(Shown(*edit), D(c.shown)) << c.area;
    EXPECT_EQ(edit->RowCount, c.rows) << c.area;
  }
  edit->ChangeValue("old");
  edit->FillForArea(-1.0, nullptr);
  EXPECT_EQ(Shown(*edit), "old");
}

// A grid with one column of bar notation that opens the bar editor.
class RodColumn : public TColumn {
public:
  RodColumn(TGrid* grid, TGridWnd** window)
      : TColumn("Armatura", grid, 1, GCK_TEXT, nullptr, nullptr, nullptr), m_window(window)
  {
    SetFlags(GCF_EDITABLE | GCF_OWNEDITOR, true);
  }
  TGridCellEditor* CreateEditor(int openedByKey) override
  {
    auto* editor = new CGridRodEdit(openedByKey);
    if (!editor->CreateInCell(*m_window)) {
      delete editor;
      return nullptr;
    }
    return editor;
  }

private:
  TGridWnd** m_window;
};

class RodGrid : public TGrid {
public:
  explicit RodGrid(TGridWnd** window) : TGrid(6), m_window(window) {}
  int InitColumns() override
  {
    if (GetColumnCount() > 1)
      return 1;
    AppendColumn(std::make_unique<RodColumn>(this, m_window));
    return 1;
  }

private:
  TGridWnd** m_window;
};

class GridRodEditTest : public testing::Test {
protected:
  void SetUp() override
  {
    frame = new wxFrame(nullptr, wxID_ANY, "grid", wxPoint(0, 0), wxSize(420, 260));
    AfxGetApp()->SetMainWnd(frame);
    grid = new RodGrid(&window);
    window = new TGridWnd(grid, 1);
    ASSERT_TRUE(window->Create(frame, 1001, wxPoint(0, 0), wxSize(400, 220), wxVSCROLL | wxHSCROLL));
    frame->Show();
    window->SetFocus();
    GuiTest::Pump();
  }
  void TearDown() override
  {
    AfxGetApp()->SetMainWnd(nullptr);
    frame->Destroy();
    GuiTest::Pump();
  }
  CGridRodEdit* Open(int row)
  {
    grid->SetSelection(nullptr, {row, 1}, {row, 1});
    window->BeginEdit(1);
    return dynamic_cast<CGridRodEdit*>(window->GetEditor());
  }
  std::string Text(int row) const { return grid->GetItem(1)->CellText(row); }

  wxFrame* frame = nullptr;
  RodGrid* grid = nullptr;
  TGridWnd* window = nullptr;
};

TEST_F(GridRodEditTest, EnterStoresAndMovesDownEscapeLeavesTheCell)
{
  CGridRodEdit* editor = Open(2);
  ASSERT_NE(editor, nullptr);
  editor->ChangeValue("");
  // No item separators in a cell.
  Type(editor, {'2', 'd', '1', '6', ',', ';', 'x', '+', '1', 'F', '2', '0'});
  EXPECT_EQ(Shown(*editor), D("2@16+1@20"));
  EXPECT_TRUE(editor->ParseText());
  EXPECT_EQ(editor->CellGroups.GetTotalCount(), 3);
  EXPECT_NEAR(editor->GetArea(), 2 * 201.06193 + 314.15927, 1e-4);
  Char(editor, WXK_RETURN);
  GuiTest::Pump();
  EXPECT_EQ(window->GetEditor(), nullptr);
  EXPECT_EQ(Text(2), D("2@16+1@20"));
  EXPECT_EQ(grid->GetFocus(), (SGridCell{3, 1})) << "key 40 moves to the next row";

  editor = Open(3);
  ASSERT_NE(editor, nullptr);
  Type(editor, {'4', 'd', '8'});
  Char(editor, WXK_ESCAPE);
  GuiTest::Pump();
  EXPECT_EQ(window->GetEditor(), nullptr);
  EXPECT_EQ(Text(3), "");
  EXPECT_EQ(grid->GetFocus(), (SGridCell{3, 1}));
}

TEST_F(GridRodEditTest, GroupsWrittenAndReadInTheCell)
{
  CGridRodEdit* editor = Open(1);
  ASSERT_NE(editor, nullptr);
  TRodGroupArray groups;
  ASSERT_TRUE(groups.ParseText(D("2@16+@12")));
  EXPECT_EQ(editor->SetGroups(groups), 2);
  editor->FormatText();
  EXPECT_EQ(Shown(*editor), D("2@16+1@12"));
  GuiTest::RecordedMessages messages;
  EXPECT_FALSE(editor->ParseText(D("2@16;1@12")));
  EXPECT_EQ(messages.texts, std::vector<std::string>{"Errore di sintassi"});
  EXPECT_EQ(editor->SetGroups(TRodGroupArray()), 0);
  editor->FormatText();
  EXPECT_EQ(Shown(*editor), "");
}

} // namespace
