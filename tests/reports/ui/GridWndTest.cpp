// The grid window on the display: what it shows after selection changes,
// keys, editing, the fill handle, the clipboard and the context menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include "platform/ui/Clipboard.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ScreenImage.h"
#include "platform/ui/WinApp.h"
#include "reports/GridColumn.h"
#include "reports/ui/GridActions.h"
#include "reports/ui/GridDialogs.h"
#include "reports/ui/GridEditors.h"
#include "reports/ui/GridWnd.h"
#include "support/GuiTest.h"

namespace {

using namespace Platform;

// GTK draws its overlay scroll bars over the window's own pixels; classic
// bars beside the client area leave the picture to the window. Set before
// the toolkit starts.
const bool kClassicScrollBars = setenv("GTK_OVERLAY_SCROLLING", "0", 1) == 0;

// A grid of every kind a user edits: text, number, integer, list, check
// box, value with status, expression; 12 data rows.
class KindsGrid : public TGrid {
public:
  // Twelve data rows plus heading row 0, so GetRowCount() gives 13 and data rows run from 1 to 12
  // in the tests below.
  KindsGrid() : TGrid(12) {}
  int InitColumns() override
  {
    // Column 0, the row heading, exists before the columns here are added. A count above 1
    // therefore means they are already in place, and adding them again would double them and shift
    // what the position enum refers to.
    if (GetColumnCount() > 1)
      return 1;
    AddColumn("Testo", GCK_TEXT);
    AddColumn("Numero", GCK_NUMBER);
    AddColumn("Intero", GCK_INTEGER);
    AddColumn("Lista", GCK_LIST, nullptr, std::make_unique<TGridItemList>(TGridItemList{"A", "B", "C"}));
    AddColumn("Spunta", GCK_CHECKBOX);
    AddColumn("Stato", GCK_VALUESTATUS);
    AddColumn("Formula", GCK_EXPRESSION);
    // A list with no items: EditorsByKind expects no editor to open on it, while the list with A,
    // B and C does open one.
    AddColumn("Vuota", GCK_LIST, nullptr, std::make_unique<TGridItemList>());
    // Starts at 1 to leave the row-heading column without the editable flag.
    for (int p = 1; p < GetColumnCount(); ++p)
      GetItem(p)->SetFlags(GCF_EDITABLE, true);
    return 1;
  }
};

// Column positions of KindsGrid.
enum { kText = 1, kNumber, kInteger, kList, kCheck, kStatus, kExpression, kEmptyList };

// Gives each test its own frame, grid and window, shown on the display and focused. Keys and mouse
// events are handed straight to the event handlers, so a test runs in step with the window.
// Results are read either from the grid's cells or from pixels, where Shown() and FreshPaint() are
// compared. The window is a child of the frame and goes with it in TearDown.
class GridWndTest : public testing::Test {
protected:
  void SetUp() override
  {
    frame = new wxFrame(nullptr, wxID_ANY, "grid", wxPoint(0, 0), wxSize(520, 260));
    AfxGetApp()->SetMainWnd(frame);
    grid = new KindsGrid;
    window = new TGridWnd(grid, 1);
    // A failed assertion here ends SetUp and gtest then skips the test body, so no test works on a
    // window that was not created. TearDown still runs, which is why the frame and the main window
    // are set before this point.
    ASSERT_TRUE(window->Create(frame, 1001, wxPoint(0, 0), wxSize(500, 220), wxVSCROLL | wxHSCROLL));
    frame->Show();
    window->SetFocus();
    Settle();
  }
  void TearDown() override
  {
    // The application must stop pointing to the frame before the frame goes. Destroy() on a
    // top-level window only queues the deletion, so the pump afterwards gives it a chance to
    // happen before the next test starts.
    AfxGetApp()->SetMainWnd(nullptr);
    frame->Destroy();
    GuiTest::Pump();
  }
  void Settle()
  {
    // Pixels are read back from the X server, which receives the drawing some time after the
    // window has painted. Three rounds of painting, event handling and waiting 80 ms give at least
    // 240 ms for scrolling and late repaints to arrive.
    for (int i = 0; i < 3; ++i) {
      window->Update();
      GuiTest::Pump();
      wxMilliSleep(80);
    }
  }
  // What the display shows of the window's client area, read from the X
  // server as a screenshot takes it.
  wxImage Shown() const
  {
    // The qualified call takes wxWindow's own client size, whatever the grid window declares under
    // that name. FreshPaint() measures the same way, so the two images have equal sizes unless the
    // window is resized in between.
    const wxSize size = window->wxWindow::GetClientSize();
    const wxPoint at = window->ClientToScreen(wxPoint(0, 0));
    wxImage image(size.x, size.y, false);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns an image.
    EXPECT_TRUE(ReadXWindowImage(0, at.x, at.y, size.x, size.y, image));
    return image;
  }
  // The window painted afresh, whole.
  wxImage FreshPaint() const
  {
    const wxSize size = window->wxWindow::GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    // Paints the whole client rectangle into a new bitmap, so nothing left over from earlier
    // partial painting or scrolling can be in it. That makes it the reference for what the display
    // should show.
    window->PaintInto(bitmap, wxRect(size));
    return bitmap.ConvertToImage();
  }
  int Differences(const wxImage& a, const wxImage& b) const
  {
    // Images of different size give -1, so a test that expects 0 fails instead of reading past the
    // end of the smaller one. Otherwise the result counts pixels, not colour channels: a pixel
    // differing in red and blue counts once.
    if (a.GetSize() != b.GetSize())
      return -1;
    int count = 0;
    const size_t n = size_t(a.GetWidth()) * size_t(a.GetHeight()) * 3;
    for (size_t i = 0; i < n; i += 3)
      count += a.GetData()[i] != b.GetData()[i] || a.GetData()[i + 1] != b.GetData()[i + 1] ||
               a.GetData()[i + 2] != b.GetData()[i + 2];
    return count;
  }
  void Key(int code, int modifiers = 0)
  {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    // In the modifiers argument 4 stands for Shift and 8 for Ctrl; they are bits and can be added
    // together.
    event.m_shiftDown = modifiers & 4;
    event.m_controlDown = modifiers & 8;
    event.SetEventObject(window);
    // Handled before the call returns, without going through the event queue or depending on which
    // window has the focus.
    window->GetEventHandler()->ProcessEvent(event);
  }
  void Char(wxWindow* target, int c)
  {
    wxKeyEvent event(wxEVT_CHAR);
    event.m_keyCode = c;
    // A handler may read the character from the key code or from the Unicode field, so both are
    // filled.
    event.m_uniChar = wxChar(c);
    event.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(event);
  }
  // Sends a key to the open cell editor, which must exist since the pointer is used unchecked. The
  // key may end the edit, so the pump lets queued work finish, and callers must fetch the editor
  // again afterwards rather than use an old pointer.
  void EditorKey(int code)
  {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.SetEventObject(window->GetEditor());
    window->GetEditor()->GetEventHandler()->ProcessEvent(event);
    GuiTest::Pump();
  }
  void Mouse(wxEventType type, wxPoint at)
  {
    wxMouseEvent event(type);
    // The position is in client coordinates, the same as GetCellRect() gives. No button state is
    // set, so a motion event during a drag does not say that the left button is down: a drag is
    // told by its order of press, motion and release.
    event.SetPosition(at);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
  }
  wxPoint CentreOf(int row, int column) const
  {
    const CRect r = grid->GetCellRect(row, column);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  std::string Text(int row, int position) const { return grid->GetItem(position)->CellText(row); }
  // The grid takes the text first and the row before the column; Fill and Text both take row, then
  // column position.
  void Fill(int row, int position, const std::string& text) { grid->SetCellText(text, row, position); }

  wxFrame* frame = nullptr;
  KindsGrid* grid = nullptr;
  TGridWnd* window = nullptr;
};

} // namespace

// Checks that partial repaints and scrolling leave the same pixels as painting everything anew.
// The steps build on each other: each starts from the selection and scroll position the previous
// one left, so their order matters and a wrong pixel may show up again in later steps.
TEST_F(GridWndTest, PixelsAfterSelectionChangesEqualAFreshPaint)
{
  Fill(1, kText, "Città");
  Fill(2, kNumber, "12.5");
  Fill(3, kCheck, "Sì");
  // Fewer rows than the grid has fit: moves scroll.
  frame->SetClientSize(520, 130);
  window->Refresh(false);
  Settle();
  EXPECT_EQ(window->GetClassInfo()->GetClassName(), wxString("TGridWnd"));
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"down", [&] { Key(WXK_DOWN); }},
      {"shift right twice",
       [&] {
         Key(WXK_RIGHT, 4);
         Key(WXK_RIGHT, 4);
       }},
      {"click",
       [&] {
         // Stands in for a click by setting a one-cell selection directly, which also drops the
         // range extended by the step before.
         grid->SetSelection(nullptr, {4, 3}, {4, 3});
       }},
      {"shift down past the window",
       [&] {
         // Nine moves from row 4 would lead to row 13, one past the last data row 12, so the run
         // covers both scrolling down and a key press at the end of the grid.
         for (int i = 0; i < 9; ++i)
           Key(WXK_DOWN, 4);
       }},
      {"ctrl end", [&] { Key(WXK_END, 8); }},
      {"ctrl home", [&] { Key(WXK_HOME, 8); }},
      {"select all", [&] { window->OnCommand(ID_GRID_SELECT_ALL); }},
      {"up", [&] { Key(WXK_UP); }},
      {"line scroll",
       [&] {
         wxScrollWinEvent event(wxEVT_SCROLLWIN_LINEDOWN, 0, wxVERTICAL);
         window->GetEventHandler()->ProcessEvent(event);
       }},
      {"down keys scrolling",
       [&] {
         for (int i = 0; i < 10; ++i)
           Key(WXK_DOWN);
       }},
      {"shift up keys scrolling back",
       [&] {
         for (int i = 0; i < 8; ++i)
           Key(WXK_UP, 4);
       }},
      {"column scroll",
       [&] {
         wxScrollWinEvent event(wxEVT_SCROLLWIN_LINEDOWN, 0, wxHORIZONTAL);
         window->GetEventHandler()->ProcessEvent(event);
       }},
      {"page down", [&] {
         wxScrollWinEvent event(wxEVT_SCROLLWIN_PAGEDOWN, 0, wxVERTICAL);
         window->GetEventHandler()->ProcessEvent(event);
       }}};
  for (const auto& [name, step] : steps) {
    step();
    Settle();
    // The screen is captured before anything else is painted, then compared with a fresh painting
    // of the same state.
    const wxImage shown = Shown();
    const int differences = Differences(shown, FreshPaint());
    // Pictures are kept only for a step that fails, both what was shown and what was expected,
    // named after the step.
    if (differences) {
      shown.SaveFile(std::string("/tmp/mirandel-grid-") + name + ".png", wxBITMAP_TYPE_PNG);
      FreshPaint().SaveFile(std::string("/tmp/mirandel-grid-") + name + "-fresh.png", wxBITMAP_TYPE_PNG);
    }
    EXPECT_EQ(differences, 0) << name;
  }
}

TEST_F(GridWndTest, CopyThenPasteGivesBackTheShownTexts)
{
  Fill(1, kText, "Città");
  Fill(1, kNumber, "1.23456789");
  Fill(1, kInteger, "7");
  Fill(1, kList, "B");
  Fill(1, kCheck, "Sì");
  Fill(1, kStatus, "....");
  Fill(1, kExpression, "2*(3+4)");
  Fill(2, kStatus, "----");
  // The corners are given from bottom right to top left. The paste below still expects row 1 to
  // land in row 5 and row 2 in row 6, so the copied block must not depend on the direction of the
  // selection.
  grid->SetSelection(nullptr, {2, kExpression}, {1, kText});
  ASSERT_EQ(window->Copy(0, 0), 1);
  std::string text, rtf;
  ASSERT_TRUE(GetClipboardText(text));
  EXPECT_TRUE(GetClipboardRtf(rtf));
  // Looks only for the letters before the accented one, since RTF may write that as an escape.
  EXPECT_NE(rtf.find("Citt"), std::string::npos);

  // One selected cell is enough as the target: the copied block of two rows and seven columns
  // spreads down and right from it.
  grid->SetSelection(nullptr, {5, kText}, {5, kText});
  ASSERT_EQ(window->Paste(), 1);
  for (int p = kText; p <= kExpression; ++p) {
    EXPECT_EQ(Text(5, p), Text(1, p)) << "column " << p;
    EXPECT_EQ(Text(6, p), Text(2, p)) << "column " << p;
  }
  // The loop would also pass if source and target were both blank, so these three are compared
  // with the texts put in at the start.
  EXPECT_EQ(Text(5, kCheck), "Sì");
  EXPECT_EQ(Text(5, kStatus), "....");
  EXPECT_EQ(Text(6, kStatus), "----");
}

TEST_F(GridWndTest, PasteSkipsReadOnlyColumnsAndCellsOutsideTheGrid)
{
  // Passes the current flags without the editable one, so only Numero becomes read-only.
  grid->GetItem(kNumber)->SetFlags(grid->GetItem(kNumber)->GetFlags() & ~GCF_EDITABLE, false);
  grid->SetSelection(nullptr, {11, kText}, {11, kText});
  // Row 11 takes the first line and row 12 the second, the last one. In the first line "a" goes to
  // Testo, "5" is dropped at the read-only Numero and "6" must still reach Intero, not slide one
  // column to the left.
  window->PasteText("a\t5\t6\r\nb\t7\t8\r\nc\t9\t10\r\n");
  EXPECT_EQ(Text(11, kText), "a");
  EXPECT_EQ(grid->GetItem(kNumber)->GetCellValue(11), 0.0); // not editable, field consumed
  EXPECT_EQ(Text(11, kInteger), "6");
  EXPECT_EQ(Text(12, kText), "b");
  EXPECT_EQ(Text(12, kInteger), "8");
  EXPECT_EQ(grid->GetRowCount(), 13); // the third line had no row
}

TEST_F(GridWndTest, FillHandleCopiesWhatTheCellsHold)
{
  Fill(2, kNumber, "1.23456789");
  Fill(3, kNumber, "-2");
  Fill(2, kStatus, "....");
  Fill(3, kStatus, "4.5");
  grid->GetItem(kStatus)->SetCellValuePair(3.25, 0, 2); // a value kept behind "...."
  grid->SetSelection(nullptr, {3, kStatus}, {2, kNumber});
  Settle();
  const CRect range = grid->GetRangeRect({2, kNumber}, {3, kStatus});
  // The fill handle is at the lower right corner of the selection. The right and bottom of the
  // rectangle lie just outside it, so one is taken off each to hit its last pixel.
  const wxPoint handle(range.right - 1, range.bottom - 1);
  Mouse(wxEVT_MOTION, handle);
  Mouse(wxEVT_LEFT_DOWN, handle);
  // The drag ends in row 7, in a column inside the selection, so the range grows only downwards.
  Mouse(wxEVT_MOTION, CentreOf(7, kNumber + 1));
  Mouse(wxEVT_LEFT_UP, CentreOf(7, kNumber + 1));
  // Two source rows fill four target rows by repeating: 4 takes from 2, 5 from 3, 6 from 2 and 7
  // from 3.
  const std::vector<int> sources = {2, 3, 2, 3};
  for (int r = 4; r <= 7; ++r) {
    const int s = sources[size_t(r - 4)];
    EXPECT_EQ(grid->GetItem(kNumber)->GetCellValue(r), grid->GetItem(kNumber)->GetCellValue(s)) << r;
    // Value and status are compared separately, because the cell text "...." would not show
    // whether the 3.25 behind it was copied too.
    SValueStatus got, want;
    grid->GetItem(kStatus)->GetCellValuePair(got, r);
    grid->GetItem(kStatus)->GetCellValuePair(want, s);
    EXPECT_EQ(got.status, want.status) << r;
    EXPECT_EQ(got.value, want.value) << r;
  }
  // All decimals must arrive, which copying a rounded display text would not guarantee.
  EXPECT_EQ(grid->GetItem(kNumber)->GetCellValue(4), 1.23456789);
  EXPECT_EQ(Text(8, kNumber), Text(1, kNumber)); // below the drag: untouched
}

TEST_F(GridWndTest, TypingOpensTheEditorAndArrowsEndIt)
{
  grid->SetSelection(nullptr, {2, kText}, {2, kText});
  // Typing into a cell without an editor opens one that already holds the character. In this mode
  // an arrow key stores the text and moves the focus, unlike after F2.
  Char(window, 'x');
  auto* editor = dynamic_cast<CEditCell*>(window->GetEditor());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->GetValue(), "x");
  editor->WriteText("yz");
  EditorKey(WXK_DOWN);
  EXPECT_EQ(window->GetEditor(), nullptr);
  EXPECT_EQ(Text(2, kText), "xyz");
  EXPECT_EQ(grid->GetFocus(), (SGridCell{3, kText}));

  // After F2 the arrows move the caret; Enter stores and moves down.
  Key(WXK_F2);
  ASSERT_NE(window->GetEditor(), nullptr);
  // The editor must still be open after this key, while the same kind of key closed it after
  // typing.
  EditorKey(WXK_LEFT);
  ASSERT_NE(window->GetEditor(), nullptr);
  dynamic_cast<wxTextCtrl*>(window->GetEditor())->ChangeValue("w");
  EditorKey(WXK_RETURN);
  EXPECT_EQ(window->GetEditor(), nullptr);
  EXPECT_EQ(Text(3, kText), "w");
  EXPECT_EQ(grid->GetFocus(), (SGridCell{4, kText}));

  // Escape leaves the cell as it was.
  Key(WXK_F2);
  dynamic_cast<wxTextCtrl*>(window->GetEditor())->ChangeValue("lost");
  EditorKey(WXK_ESCAPE);
  EXPECT_EQ(Text(4, kText), "");
}

TEST_F(GridWndTest, EditorsByKind)
{
  struct Case {
    int position;
    bool opens;
  };
  for (const Case c :
       {Case{kText, true}, Case{kNumber, true}, Case{kInteger, true}, Case{kList, true}, Case{kCheck, false},
        Case{kStatus, false}, Case{kExpression, true}, Case{kEmptyList, false}}) {
    grid->SetSelection(nullptr, {1, c.position}, {1, c.position});
    // Tries to open an editor on the one selected cell. EndEdit() follows for every kind, so it
    // must also cope with no editor being open.
    window->BeginEdit(1);
    EXPECT_EQ(window->GetEditor() != nullptr, c.opens) << "column " << c.position;
    window->EndEdit(0);
  }
  // An expression that does not evaluate is refused.
  Fill(1, kExpression, "1+1");
  grid->SetSelection(nullptr, {1, kExpression}, {1, kExpression});
  window->BeginEdit(1);
  auto* editor = dynamic_cast<wxTextCtrl*>(window->GetEditor());
  ASSERT_NE(editor, nullptr);
  editor->ChangeValue("2*(");
  window->EndEdit(0);
  EXPECT_EQ(grid->GetItem(kExpression)->EditText(1), "1+1");
  // A list item chosen with Enter.
  grid->SetSelection(nullptr, {1, kList}, {1, kList});
  window->BeginEdit(1);
  auto* list = dynamic_cast<CEditListCell*>(window->GetEditor());
  ASSERT_NE(list, nullptr);
  // List items count from 0, so 2 is "C".
  list->SetSelection(2);
  EditorKey(WXK_RETURN);
  EXPECT_EQ(Text(1, kList), "C");
  EXPECT_EQ(window->GetEditor(), nullptr);
  // A read-only grid opens none.
  grid->SetStyle(grid->GetStyle() | GS_READONLY);
  grid->SetSelection(nullptr, {1, kText}, {1, kText});
  window->BeginEdit(1);
  EXPECT_EQ(window->GetEditor(), nullptr);
}

TEST_F(GridWndTest, ContextMenuGoesToTheMainWindowWithRowCommandsEnabledByStyle)
{
  std::vector<std::pair<int, bool>> seen;
  int requests = 0;
  // The handler notes the enabled states while the message is being handled and keeps nothing of
  // the request. It writes to local variables of this test by reference, so the message may only
  // arrive while the test body runs.
  BindMessage(*frame, UM_POPUPMENU, [&](WPARAM, LPARAM lParam) -> LRESULT {
    const auto* request = reinterpret_cast<const PopupMenuRequest*>(lParam);
    ++requests;
    EXPECT_EQ(request->owner, window);
    for (int id : {ID_GRID_COPY, ID_GRID_INSERT_ROW, ID_GRID_DELETE_ROW})
      seen.emplace_back(id, request->menu->IsEnabled(id));
    return 1;
  });
  // Clears the list first, so each comparison sees one menu only, while the request counter runs
  // on over both.
  const auto menu = [&] {
    seen.clear();
    wxContextMenuEvent event(wxEVT_CONTEXT_MENU, window->GetId(), wxPoint(10, 10));
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
  };
  menu();
  EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{
                      {ID_GRID_COPY, true}, {ID_GRID_INSERT_ROW, false}, {ID_GRID_DELETE_ROW, false}}));
  grid->SetStyle(grid->GetStyle() | GS_EDITROWS);
  menu();
  EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{
                      {ID_GRID_COPY, true}, {ID_GRID_INSERT_ROW, true}, {ID_GRID_DELETE_ROW, true}}));
  EXPECT_EQ(requests, 2);
  // The commands come back to the window.
  window->OnCommand(ID_GRID_INSERT_ROW);
  EXPECT_EQ(grid->GetRowCount(), 14);
  window->OnCommand(ID_GRID_DELETE_ROW);
  EXPECT_EQ(grid->GetRowCount(), 13);
}

TEST_F(GridWndTest, WithoutAGridTheWindowPaintsTheButtonFace)
{
  // The grid is handed back to the test and must be put back at the end, so that TearDown finds
  // the window as SetUp made it.
  TGrid* previous = window->SetGrid(nullptr);
  ASSERT_EQ(previous, grid);
  Settle();
  const wxImage shown = Shown();
  EXPECT_EQ(Differences(shown, FreshPaint()), 0);
  Mouse(wxEVT_LEFT_DOWN, {50, 50}); // ignored
  Mouse(wxEVT_LEFT_UP, {50, 50});
  // Either no vertical scroll bar or one with an empty range is accepted.
  EXPECT_FALSE(window->HasScrollbar(wxVERTICAL) && window->GetScrollRange(wxVERTICAL) > 0);
  window->SetGrid(previous);
}

namespace {

// Runs the dialog for real; `act` runs inside it once it is up.
template <class D> int RunDialog(D& dialog, std::function<void(D&)> act)
{
  // Answering wxID_NONE lets the dialog really open instead of closing it with a result. The
  // action is queued and runs from the dialog's own event loop, so it must itself end the dialog,
  // with OK or Cancel, or DoModal() would not return. The references stay valid because this
  // function waits for that.
  GuiTest::ModalAnswer hook([&](wxDialog*) {
    dialog.CallAfter([&] { act(dialog); });
    return int(wxID_NONE);
  });
  return dialog.DoModal();
}

} // namespace

TEST_F(GridWndTest, VisibleColumnsDialogListsTheColumnsAfterTheHeader)
{
  grid->SetColumnVisible(kInteger, false, true);
  std::vector<std::string> captions;
  const int visibleBefore = grid->GetVisibleCount();
  // The menu command opens it on the window's grid.
  GuiTest::ModalAnswer hook([&](wxDialog* d) {
    auto* dialog = dynamic_cast<CDialogShowColumn*>(d);
    EXPECT_NE(dialog, nullptr);
    // The pointer is captured by value: the hook returns before the queued action runs, and its
    // local variable is gone by then. The captions outlive the dialog, so a reference is enough
    // for them.
    dialog->CallAfter([dialog, &captions] {
      CColumnListBox* list = dialog->GetList();
      for (unsigned i = 0; i < list->GetCount(); ++i)
        captions.push_back(list->GetString(i).utf8_string() + (list->IsChecked(i) ? "+" : "-"));
      dialog->SendCommand(IDC_GRID_SHOW_ALL);
      // Item 0 is Testo, as the list leaves out the row-heading column. Being unticked after "show
      // all", it is the only column hidden in the end.
      list->Check(0, false);
      dialog->SendCommand(IDOK);
    });
    return int(wxID_NONE);
  });
  window->OnCommand(ID_GRID_VISIBLE_COLUMNS);
  EXPECT_EQ(captions, (std::vector<std::string>{"  Testo+", "  Numero+", "  Intero-", "  Lista+", "  Spunta+",
                                                "  Stato+", "  Formula+", "  Vuota+"}));
  // Of the eight columns one was hidden before, Intero, and one is hidden now, Testo, so the
  // number stays the same and only the next check tells them apart.
  EXPECT_EQ(grid->GetVisibleCount(), visibleBefore); // Intero shown, Testo hidden
  EXPECT_EQ(grid->GetVisibleItem(1)->GetTitle(), "Numero");
  EXPECT_EQ(grid->GetFocus(), (SGridCell{1, 1}));
}

TEST_F(GridWndTest, DimensionsDialogSizesTheSelectedColumnsAndRows)
{
  grid->ResizeEdge(kNumber, 30, 0, 2); // Numero wider than Testo
  const int numberWidth = grid->GetColumnWidth(kNumber);
  // Covers rows 2 and 3 and columns Testo and Numero, whose widths now differ. The dialog must
  // leave a differing size blank and, on OK, not apply it.
  grid->SetSelection(nullptr, {3, kNumber}, {2, kText});
  CDialogDimGrid dialog(grid, window);
  RunDialog<CDialogDimGrid>(dialog, [&](CDialogDimGrid& d) {
    EXPECT_EQ(d.GetDlgItemText(IDC_GRID_WIDTH), ""); // the widths differ
    EXPECT_EQ(d.GetDlgItemText(IDC_GRID_HEIGHT), std::to_string(grid->GetRowHeight(2)));
    d.Spin(IDC_GRID_FIRST_COLUMN, 1);
    // The selection ends at its second column, so the second step up stays at 2.
    d.Spin(IDC_GRID_FIRST_COLUMN, 1); // past the last column: ignored
    EXPECT_EQ(d.GetDlgItemText(IDC_GRID_FIRST_COLUMN), "2");
    EXPECT_EQ(d.GetDlgItemText(IDC_GRID_WIDTH), std::to_string(numberWidth));
    d.Spin(IDC_GRID_FIRST_COLUMN, -1);
    d.SetDlgItemText(IDC_GRID_HEIGHT, "0");
    // Called directly in place of really moving the focus away, which is when the typed size is
    // checked.
    d.OnKillFocusSize(IDC_GRID_HEIGHT); // below 1: the text as it was
    EXPECT_EQ(d.GetDlgItemText(IDC_GRID_HEIGHT), std::to_string(grid->GetRowHeight(2)));
    d.SetDlgItemText(IDC_GRID_HEIGHT, "30");
    d.SendCommand(IDOK);
  });
  EXPECT_EQ(grid->GetColumnWidth(kNumber), numberWidth); // widths left alone
  EXPECT_EQ(grid->GetRowHeight(2), 30);
  EXPECT_EQ(grid->GetRowHeight(3), 30);
  // Row 4 lies just below the selection and shows that the new height went no further.
  EXPECT_NE(grid->GetRowHeight(4), 30);
}

TEST_F(GridWndTest, FormatDialogMixesDifferingColumnsAndAppliesToTheRange)
{
  grid->GetItem(kNumber)->SetFontIndex(1); // bold
  grid->SetSelection(nullptr, {1, kNumber}, {1, kText});
  // The clipboard font size is not held by the grid, so it would carry over to later tests; it is
  // kept here and set back after the check.
  const int clipboardSize = GetClipboardFontSize();
  CDialogFormatGrid dialog(grid, window);
  RunDialog<CDialogFormatGrid>(dialog, [&](CDialogFormatGrid& d) {
    EXPECT_EQ(d.GetDlgItemText(IDC_GRID_KIND), "Vari");
    EXPECT_EQ(d.GetLogFont().lfFaceName[0], '\0'); // fonts differ: cleared
    EXPECT_FALSE(d.GetDlgItem(IDC_GRID_NUMBER_FORMAT)->IsEnabled());
    EXPECT_FALSE(d.GetDlgItem(IDC_GRID_UNITS)->IsEnabled());
    d.SpinClipboardSize(1);
    // Entry 2 of the horizontal list leads to the alignment 2 | 4, that is 6, in both selected
    // columns. Intero, outside the range, stays at 5.
    d.GetDlgItemAs<wxComboBox>(IDC_GRID_HORIZONTAL)->SetSelection(2);
    d.SendCommand(IDOK);
  });
  EXPECT_EQ(GetClipboardFontSize(), clipboardSize + 1);
  const int font = grid->GetItem(kText)->GetFontIndex();
  EXPECT_EQ(grid->GetItem(kNumber)->GetFontIndex(), font); // the font of the cleared description
  EXPECT_EQ(grid->GetItem(kText)->GetAlignment(), 2 | 4);
  EXPECT_EQ(grid->GetItem(kNumber)->GetAlignment(), 2 | 4);
  EXPECT_EQ(grid->GetItem(kInteger)->GetAlignment(), 5); // outside the range
  SetClipboardFontSize(clipboardSize);

  grid->SetSelection(nullptr, {1, kInteger}, {1, kInteger});
  CDialogFormatGrid single(grid, window);
  RunDialog<CDialogFormatGrid>(single, [&](CDialogFormatGrid& d) {
    EXPECT_EQ(d.GetDlgItemText(IDC_GRID_KIND), "Intero");
    EXPECT_STREQ(d.GetLogFont().lfFaceName, "Arial");
    d.SendCommand(IDCANCEL);
  });
}

TEST_F(GridWndTest, DraggingAColumnEdgeResizesItAndADoubleClickFitsIt)
{
  const CRect header = grid->GetCellRect(0, kText);
  const wxPoint edge(header.right, header.top + 3);
  const int before = grid->GetColumnWidth(kText);
  // Asks for the heading rectangle at each call, because the edge has moved since the last drag.
  // The pointer goes over the edge before the press, and the press must start a resize action.
  const auto drag = [&](int dx) {
    const CRect h = grid->GetCellRect(0, kText);
    const wxPoint from(h.right, h.top + 3);
    Mouse(wxEVT_MOTION, from);
    Mouse(wxEVT_LEFT_DOWN, from);
    EXPECT_NE(dynamic_cast<TResizeGridAction*>(window->GetAction()), nullptr);
    // Two moves, for 25 first to 12 and then to 25 pixels from the press. The width must grow by
    // 25, not by 37, so movement counts from where the button went down and is not added up.
    Mouse(wxEVT_MOTION, from + wxPoint(dx / 2, 0));
    Mouse(wxEVT_MOTION, from + wxPoint(dx, 0));
    Mouse(wxEVT_LEFT_UP, from + wxPoint(dx, 0));
    EXPECT_EQ(window->GetAction(), nullptr);
  };
  drag(25);
  EXPECT_EQ(grid->GetColumnWidth(kText), before + 25);
  drag(-500);
  // 500 pixels to the left is more than the column has, so the width stops at its lower limit.
  EXPECT_EQ(grid->GetColumnWidth(kText), 12); // no narrower
  Fill(1, kText, "un testo molto più lungo del titolo");
  // The x position is taken anew, since the edge is now where the narrowed column ends. Fitting to
  // the long text must then widen the column well beyond its size at the start.
  Mouse(wxEVT_LEFT_DCLICK, wxPoint(grid->GetCellRect(0, kText).right, edge.y));
  EXPECT_GT(grid->GetColumnWidth(kText), before + 25);
}

TEST_F(GridWndTest, DraggingOutOfTheDataAreaScrollsByItself)
{
  frame->SetClientSize(520, 130);
  Settle();
  Mouse(wxEVT_LEFT_DOWN, CentreOf(2, kText));
  auto* action = dynamic_cast<TSelectGridAction*>(window->GetAction());
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(grid->GetAnchor(), (SGridCell{2, kText}));
  const CRect data = grid->GetDataRect();
  Mouse(wxEVT_MOTION, wxPoint(40, data.bottom + 5));
  // The timer period depends on how far the pointer is outside the data area: 5 pixels below gives
  // the first, 130 pixels below the far one.
  EXPECT_EQ(action->GetTimerPeriod(), unsigned(kAutoScrollFirstMs));
  EXPECT_EQ(grid->GetFocus().row, 3); // one step at once
  Mouse(wxEVT_MOTION, wxPoint(40, data.bottom + 130));
  EXPECT_EQ(action->GetTimerPeriod(), unsigned(kAutoScrollFarMs));
  // The timer only fires while events are handled, so the test pumps until row 11 is reached or 3
  // seconds pass. The check that follows catches the timeout. The pointer stays still meanwhile,
  // so the timer alone moves the focus on from row 3.
  GuiTest::PumpUntil([&] { return grid->GetFocus().row >= 11; }, 3000);
  EXPECT_GE(grid->GetFocus().row, 11); // one step a tick
  EXPECT_GT(grid->GetFirstRow(), 1);
  EXPECT_EQ(grid->GetAnchor(), (SGridCell{2, kText}));
  Mouse(wxEVT_LEFT_UP, wxPoint(40, data.bottom + 130));
  EXPECT_EQ(window->GetAction(), nullptr);
}

TEST_F(GridWndTest, NumberEditTakesAnExpressionAndRefusesABadOne)
{
  auto* edit = new CNumEdit;
  ASSERT_TRUE(edit->Create(frame, 2001, wxRect(0, 0, 80, 24), 0));
  edit->SetText("1");
  struct Case {
    const char* typed;
    int taken;
    double value;
    const char* saved;
  };
  // The cases share one control and build on each other: "2*(3+4)" gives 14, and the two refused
  // entries, one broken and one blank, must keep that 14 and its text until "1.5e3/3" replaces it
  // with 500.
  for (const Case c : {Case{"2*(3+4)", 1, 14, "2*(3+4)"}, Case{"2*(", 0, 14, "2*(3+4)"},
                       Case{"  ", 0, 14, "2*(3+4)"}, Case{"1.5e3/3", 1, 500, "1.5e3/3"}}) {
    // Focus handlers are called directly, in the order a user would cause them: entering the
    // field, typing, leaving it. Leaving is what evaluates the text and returns whether it was
    // taken.
    edit->OnSetFocus();
    edit->ChangeValue(c.typed);
    EXPECT_EQ(edit->OnKillFocus(), c.taken) << c.typed;
    EXPECT_EQ(edit->GetNumber().GetValue(), c.value) << c.typed;
    EXPECT_EQ(edit->GetSavedText(), c.saved) << c.typed;
    if (!c.taken) {
      EXPECT_EQ(edit->GetValue(), c.saved) << "the last good text is back";
    }
  }
  edit->Destroy();
}

TEST_F(GridWndTest, GridPlacedOverADialogControl)
{
  auto* placeholder = new wxWindow(frame, 300, wxPoint(10, 20), wxSize(200, 100));
  auto* other = new TGridWnd(new KindsGrid, 1);
  // A failed attempt must leave the window fit for another, as the same object is created over
  // control 300 next.
  EXPECT_FALSE(other->CreateOnControl(frame, 301, 0)); // no such control
  ASSERT_TRUE(other->CreateOnControl(frame, 300, 0));
  // Two pixels inside the placeholder on each side: 10 + 2 and 20 + 2 for the position, 200 - 4
  // and 100 - 4 for the size.
  EXPECT_EQ(other->GetRect(), wxRect(12, 22, 196, 96));
  EXPECT_EQ(other->GetId(), 4096); // the first free id from 4096
  EXPECT_TRUE(other->HasFlag(wxVSCROLL));
  // The eight columns of KindsGrid and the row heading; creating the window must have set them up
  // once.
  EXPECT_EQ(other->GetGrid()->GetColumnCount(), 9);
  other->Destroy();
  placeholder->Destroy();
}

// Headings and cells of button columns look pushed in while the mouse
// button holds them: their picture moves 2 pixels right and down inside a
// frame dark at the top and left. The release gives back the plain look.
TEST_F(GridWndTest, HeldHeadingsAndButtonCellsLookPushedInUntilReleased)
{
  grid->GetItem(kText)->SetFlags(GCF_BUTTON, true);
  for (int row = 1; row <= 4; ++row)
    Fill(row, kText, "Premi " + std::to_string(row));
  struct Case {
    const char* name;
    int row, column;
    bool readOnly;
    bool pushed;
  } cases[] = {
      {"column heading", 0, kNumber, false, true},
      {"row heading", 3, 0, false, true},
      {"corner", 0, 0, false, true},
      {"heading of a check-box column", 0, kCheck, false, false},
      {"cell of a button column", 2, kText, false, true},
      {"button cell of a read-only grid", 2, kText, true, false},
      {"plain cell", 2, kNumber, false, false},
  };
  const int style = grid->GetStyle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    grid->SetStyle(c.readOnly ? style | GS_READONLY : style);
    const CRect cell = grid->GetCellRect(c.row, c.column);
    // Looks at one pixel in the middle of the cell's top edge; the grey 0x80 there marks the
    // pushed-in frame.
    const auto darkTopEdge = [&](const wxImage& image) {
      const int x = (cell.left + cell.right) / 2;
      return image.GetRed(x, cell.top) == 0x80 && image.GetGreen(x, cell.top) == 0x80 &&
             image.GetBlue(x, cell.top) == 0x80;
    };
    Mouse(wxEVT_LEFT_DOWN, CentreOf(c.row, c.column));
    Settle();
    const wxImage held = Shown();
    EXPECT_EQ(darkTopEdge(held), c.pushed);
    if (c.row > 0 && c.column > 0) {
      // A held button cell keeps the selection where it is.
      Mouse(wxEVT_MOTION, CentreOf(c.row + 2, c.column));
      // Only held button cells are checked here. In a plain or read-only cell the same movement
      // may be an ordinary selection drag.
      if (c.pushed) {
        EXPECT_EQ(grid->GetFocus(), (SGridCell{c.row, c.column}));
      }
    }
    Mouse(wxEVT_LEFT_UP, CentreOf(c.row, c.column));
    Settle();
    const wxImage released = Shown();
    EXPECT_FALSE(darkTopEdge(released));
    EXPECT_EQ(Differences(released, FreshPaint()), 0);
    if (c.pushed) {
      int moved = 0;
      // Compares each pixel of the held picture with the one 2 left and 2 up in the released
      // picture. Starting 3 pixels in keeps both clear of the top and left border, so that the
      // frame itself does not count as a difference.
      for (int y = cell.top + 3; y < cell.bottom - 2; ++y)
        for (int x = cell.left + 3; x < cell.right - 2; ++x)
          moved += held.GetRed(x, y) != released.GetRed(x - 2, y - 2) ||
                   held.GetGreen(x, y) != released.GetGreen(x - 2, y - 2) ||
                   held.GetBlue(x, y) != released.GetBlue(x - 2, y - 2);
      EXPECT_EQ(moved, 0);
    }
  }
  // Gives back the style the loop changed for the read-only case.
  grid->SetStyle(style);
}
