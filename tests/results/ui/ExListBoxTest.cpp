// The list box with disabled items: mouse presses, drags and releases,
// keys, and the colours its items are drawn in.
#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "results/ui/ExListBox.h"
#include "support/GuiTest.h"

namespace {

class DrawnList : public CExListBox {
public:
  using CExListBox::CExListBox;
  using CExListBox::OnDrawItem;
};

struct ExListBox : testing::Test {
  wxFrame* frame = nullptr;
  DrawnList* list = nullptr;
  void SetUp() override
  {
    frame = new wxFrame(nullptr, wxID_ANY, "list", wxDefaultPosition, wxSize(300, 300));
    list = new DrawnList(frame, 100);
    list->SetSize(0, 0, 200, 200);
    // "Vettori" disabled; "Barre" added without data, so disabled too.
    for (const char* text : {"Nessuno", "Diagrammi", "Contour", "Vettori"})
      list->SetItemEnabled(list->AddString(text), text[0] != 'V');
    list->AddString("Barre");
    frame->Show();
    GuiTest::Pump();
    list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) { changes.push_back(e.GetInt()); });
  }
  void TearDown() override
  {
    frame->Destroy();
    GuiTest::Pump();
  }
  // A mouse event at the middle of item `row`.
  void Mouse(wxEventType type, int row, bool leftDown)
  {
    const int h = list->GetItemHeight();
    wxMouseEvent event(type);
    event.SetPosition(wxPoint(20, row * h + h / 2));
    event.m_leftDown = leftDown;
    event.SetEventObject(list);
    list->ProcessWindowEvent(event);
  }
  std::vector<int> changes;
};

} // namespace

TEST_F(ExListBox, ClicksOnDisabledItemsAreIgnored)
{
  struct Case {
    int row;
    int selection; // after a click there, from "Diagrammi"
  };
  const Case cases[] = {{2, 2}, {3, 1}, {4, 1}, {0, 0}};
  for (const Case& c : cases) {
    list->SetCurSel(1);
    changes.clear();
    Mouse(wxEVT_LEFT_DOWN, c.row, true);
    Mouse(wxEVT_LEFT_UP, c.row, false);
    EXPECT_EQ(list->GetCurSel(), c.selection) << "row " << c.row;
    EXPECT_EQ(changes.empty(), c.selection == 1) << "row " << c.row;
    EXPECT_EQ(list->GetPressedItem(), -1);
  }
  EXPECT_EQ(list->IsItemEnabled(3), 0);
  EXPECT_EQ(list->IsItemEnabled(4), 0);
  EXPECT_EQ(list->IsItemEnabled(99), 0);
}

TEST_F(ExListBox, DragsStopShortOfDisabledItems)
{
  list->SetCurSel(0);
  // Pressed on "Diagrammi", dragged over "Contour", then onto "Vettori".
  Mouse(wxEVT_LEFT_DOWN, 1, true);
  EXPECT_EQ(list->GetCurSel(), 1);
  Mouse(wxEVT_MOTION, 2, true);
  EXPECT_EQ(list->GetCurSel(), 2);
  Mouse(wxEVT_MOTION, 3, true);
  EXPECT_EQ(list->GetCurSel(), 2);
  // Released on the disabled item: the drag ends on the item pressed.
  Mouse(wxEVT_LEFT_UP, 3, false);
  EXPECT_EQ(list->GetCurSel(), 1);
  // A press on a disabled item drags nothing.
  Mouse(wxEVT_LEFT_DOWN, 3, true);
  Mouse(wxEVT_MOTION, 0, true);
  Mouse(wxEVT_LEFT_UP, 0, false);
  EXPECT_EQ(list->GetCurSel(), 1);
}

TEST_F(ExListBox, KeysReachDisabledItems)
{
  list->SetFocus();
  list->SetCurSel(2);
  wxKeyEvent key(wxEVT_KEY_DOWN);
  key.m_keyCode = WXK_DOWN;
  key.SetEventObject(list);
  list->ProcessWindowEvent(key);
  EXPECT_EQ(list->GetCurSel(), 3);
}

TEST_F(ExListBox, DisabledItemsDrawGrey)
{
  const int h = list->GetItemHeight();
  ASSERT_GT(h, 4);
  // Darkest pixel of an item drawn unselected on white.
  auto darkest = [&](int row) {
    wxBitmap bitmap(200, h);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    list->SetSelection(wxNOT_FOUND);
    list->SetBackgroundColour(*wxWHITE);
    list->OnDrawItem(dc, wxRect(0, 0, 200, h), size_t(row));
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    int least = 255 * 3;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < 200; ++x)
        least = std::min(least, image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y));
    return least;
  };
  EXPECT_LT(darkest(1), 3 * 100);                  // black text
  EXPECT_GE(darkest(3), 3 * 150);                  // light grey text
  EXPECT_LT(darkest(3), 3 * 255);                  // but drawn
  EXPECT_GE(darkest(4), 3 * 150);                  // no data: grey too
  EXPECT_EQ(CExListBox::TextColour(0), 0xC0C0C0u); // RGB 192, 192, 192
}
