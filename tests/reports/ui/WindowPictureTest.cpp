// A window's picture on the clipboard, as the report pastes it.
#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "platform/ui/Clipboard.h"
#include "reports/ui/WindowPicture.h"
#include "support/GuiTest.h"

namespace {

// Paints a red square in the top-left quarter of the client area.
class RedQuarter : public CPaintIntoContext {
public:
  void PaintInto(CDC& dc, const CRect& client) override
  {
    CBrush red(RGB(255, 0, 0));
    CPen none(PS_NULL, 0, 0);
    dc.SelectObject(&red);
    dc.SelectObject(&none);
    dc.Rectangle(0, 0, client.right / 2, client.bottom / 2);
    // The stock pen and brush go back in before red and none are destroyed on return, so the
    // context is not left holding deleted objects.
    dc.SelectStockObject(BLACK_PEN);
    dc.SelectStockObject(WHITE_BRUSH);
    // Kept for the test to compare with the frame's client size.
    area = client;
  }
  CRect area;
};

} // namespace

TEST(WindowPicture, ClientAreaGoesToTheClipboardAsABitmap)
{
  auto* frame = new wxFrame(nullptr, wxID_ANY, "picture");
  frame->SetClientSize(40, 30);
  frame->Show();
  GuiTest::Pump();
  RedQuarter painter;
  ASSERT_EQ(CopyWindowMetafileToClipboard(*frame, painter), 1);
  EXPECT_EQ(painter.area.right, 40);
  EXPECT_EQ(painter.area.bottom, 30);

  wxBitmap picture;
  ASSERT_TRUE(Platform::GetClipboardBitmap(picture));
  const wxImage image = picture.ConvertToImage();
  ASSERT_EQ(image.GetWidth(), 40);
  ASSERT_EQ(image.GetHeight(), 30);
  // On 40 x 30 the red covers about 20 x 15, so (5, 5) lies well inside it and (35, 25) well
  // outside, where the background must be white.
  EXPECT_EQ(RGB(image.GetRed(5, 5), image.GetGreen(5, 5), image.GetBlue(5, 5)), RGB(255, 0, 0));
  EXPECT_EQ(RGB(image.GetRed(35, 25), image.GetGreen(35, 25), image.GetBlue(35, 25)), RGB(255, 255, 255));
  // Destroy puts off deleting a top-level window until idle time, hence the pump after it.
  frame->Destroy();
  GuiTest::Pump();
}
