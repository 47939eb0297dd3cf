// A part tree shown in the tree control, with its composed overlay icons,
// and the entity list, on the display.
#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "foundation/Part.h"
#include "foundation/ui/PartTreeControls.h"
#include "support/GuiTest.h"

namespace {

// Images 0 and 1 are plain red and green squares; images 2 to 5 each a
// 4x4 corner of its own colour on a transparent square.
wxBitmap Square(const wxColour& colour, int corner)
{
  // 24 bits leave no alpha channel, so transparency has to come from the mask set further down.
  wxBitmap bitmap(16, 16, 24);
  {
    wxMemoryDC dc(bitmap);
    // For an overlay the background is white, because white is what the mask makes transparent. An
    // overlay colour must therefore not be white itself.
    dc.SetBackground(wxBrush(corner ? *wxWHITE : colour));
    dc.Clear();
    if (corner) {
      dc.SetBrush(wxBrush(colour));
      dc.SetPen(wxPen(colour));
      dc.DrawRectangle(0, 0, corner, corner);
    }
  }
  // The drawing context is closed by now. A bitmap has to be released from its memory context
  // before a mask is made from it.
  if (corner)
    bitmap.SetMask(new wxMask(bitmap, *wxWHITE));
  return bitmap;
}

// Reads through an image copy, since a bitmap gives no portable access to single pixels.
wxColour PixelOf(const wxBitmap& bitmap, int x, int y)
{
  const wxImage image = bitmap.ConvertToImage();
  return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

class PartTreeControlsTest : public testing::Test {
protected:
  void SetUp() override
  {
    frame = new wxFrame(nullptr, wxID_ANY, "parts", wxDefaultPosition, wxSize(300, 300));
    tree = new CPartTreeCtrl(frame, 1001, wxPoint(0, 0), wxSize(300, 200));
    list = new CEntityListCtrl(frame, 1002, wxPoint(0, 200), wxSize(300, 100));
    // A fixture member rather than a local, because the tree receives its address and must still
    // find it when the frame is torn down.
    images.Create(16, 16, true);
    images.Add(Square(*wxRED, 0));
    images.Add(Square(*wxGREEN, 0));
    const wxColour overlays[] = {wxColour(0, 0, 255), wxColour(255, 255, 0), wxColour(0, 255, 255),
                                 wxColour(255, 0, 255)};
    // These land at indices 2 to 5 in array order, after red at 0 and green at 1. The overlay
    // numbers in the tests refer to these positions.
    for (const wxColour& c : overlays)
      images.Add(Square(c, 4));
    // Comes after the six images are in the list, so composed icons get indices from 6 up.
    tree->SetPartImages(&images);
    frame->Show();
    GuiTest::Pump();
  }
  void TearDown() override
  {
    frame->Destroy();
    GuiTest::Pump();
  }
  wxFrame* frame = nullptr;
  CPartTreeCtrl* tree = nullptr;
  CEntityListCtrl* list = nullptr;
  wxImageList images;
};

TEST_F(PartTreeControlsTest, PartsInsertThemselvesWithTheirStateAsOverlay)
{
  // The third argument is the base image: 0 gives this part the red square, and 1 gives the beams
  // below the green one.
  TPart root("Modello", 1, 0, 1);
  auto* beams = new TPart("Travi", 2, 1, 1);
  auto* hidden = new TPart("Nascosta", 3, 0, 1);
  root.AddSubPart(beams);
  root.AddSubPart(hidden);
  // 0x8B lacks the bit 0x04 that the root's 0x8F has, and this alone changes the overlay from 5 to
  // 3.
  beams->SetFlags(0x8B | pfExpanded); // visible, not drawable: overlay 3
  hidden->SetFlags(0x81);             // overlay 2
  auto* clone = new TClonePart;
  // The clone is given no name; its tree item shows that of the part it refers to.
  clone->m_part = hidden;
  beams->AddEntity(clone);

  // The second argument names the part to be selected once the items exist. The root inserts its
  // subparts and their entities along with itself.
  root.InsertIntoTree(tree, hidden, 0, 0, 0);
  GuiTest::Pump();

  wxTreeItemIdValue cookie;
  // The tree has a root item of its own, so the model part is its first child and not the root.
  const wxTreeItemId model = tree->GetFirstChild(tree->GetRootItem(), cookie);
  ASSERT_TRUE(model.IsOk());
  EXPECT_EQ(tree->GetItemText(model), "Modello");
  EXPECT_EQ(tree->GetPartItemData(model), &root);
  // False counts direct children only: the two subparts, without the clone one level deeper.
  EXPECT_EQ(tree->GetChildrenCount(model, false), 2u);
  wxTreeItemIdValue inner;
  const wxTreeItemId beamItem = tree->GetFirstChild(model, inner);
  // The cookie filled by GetFirstChild carries the position, so siblings need the same one and
  // each level uses its own.
  const wxTreeItemId hiddenItem = tree->GetNextChild(model, inner);
  EXPECT_EQ(tree->GetItemText(beamItem), "Travi");
  EXPECT_TRUE(tree->IsExpanded(beamItem));
  EXPECT_TRUE(tree->IsSelected(hiddenItem));
  wxTreeItemIdValue leaf;
  const wxTreeItemId cloneItem = tree->GetFirstChild(beamItem, leaf);
  EXPECT_EQ(tree->GetItemText(cloneItem), "Nascosta");
  EXPECT_EQ(tree->GetPartItemData(cloneItem), clone);

  // Composed icons: the item's own colour with the overlay's corner.
  struct Case {
    wxTreeItemId item;
    wxColour base, corner;
  } cases[] = {{model, *wxRED, wxColour(255, 0, 255)},       // 0x8F: overlay 5
               {beamItem, *wxGREEN, wxColour(255, 255, 0)},  // overlay 3
               {hiddenItem, *wxRED, wxColour(0, 0, 255)}};   // overlay 2
  for (const Case& c : cases) {
    SCOPED_TRACE(tree->GetItemText(c.item).ToStdString());
    const int index = tree->GetItemImage(c.item);
    // The fixture supplied images 0 to 5; an index of 6 or more shows that a composed icon is in
    // use.
    ASSERT_GE(index, 6);
    const wxBitmap bitmap = tree->GetImageList()->GetBitmap(index);
    // Pixel (1, 1) lies inside the 4x4 corner and (10, 10) outside it, where the mask lets the
    // base colour through. Comparing strings makes a failure readable.
    EXPECT_EQ(PixelOf(bitmap, 1, 1).GetAsString(wxC2S_HTML_SYNTAX), c.corner.GetAsString(wxC2S_HTML_SYNTAX));
    EXPECT_EQ(PixelOf(bitmap, 10, 10).GetAsString(wxC2S_HTML_SYNTAX), c.base.GetAsString(wxC2S_HTML_SYNTAX));
  }
  // The same composition is made once.
  EXPECT_EQ(tree->ComposedImage(0, 5), tree->GetItemImage(model));
  // For an overlay number with no image the base image comes back as it is.
  EXPECT_EQ(tree->ComposedImage(0, 9), 0);
}

TEST_F(PartTreeControlsTest, TheEntityListShowsClassNamesNewestFirst)
{
  TPart part("P", 1, 0, 1);
  part.AddEntity(new TEntity);
  part.AddEntity(new TClonePart);
  // A row left from before, to tell appending from refilling: with 0 it stays and the count is 1 +
  // 2 = 3, with 1 the list is emptied first and holds 2.
  list->InsertItem(0, "vecchio", 0);
  part.FillEntityList(list, 0);
  EXPECT_EQ(list->GetItemCount(), 3);
  part.FillEntityList(list, 1);
  ASSERT_EQ(list->GetItemCount(), 2);
  EXPECT_EQ(list->GetItemText(0), "TClonePart");
  EXPECT_EQ(list->GetItemText(1), "TEntity");
}

} // namespace
