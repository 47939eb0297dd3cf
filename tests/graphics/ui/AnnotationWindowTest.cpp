// A dimension and a drawn table in the graphic window: romans and arial
// vector text, dimension line, ticks, extension lines and cell borders,
// compared on the screen with a picture worked out from the glyph files.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/image.h>

#include "graphics/CadTable.h"
#include "graphics/DoubleDC.h"
#include "graphics/DrawData.h"
#include "graphics/LinearQuote.h"
#include "graphics/TextFont.h"
#include "graphics/ui/GraphicWnd.h"
#include "platform/ui/WinApp.h"
#include "support/GuiTest.h"
#include "support/PictureMatch.h"

namespace {

using namespace Platform;

// The size matches the world rectangle used in SetUp, 120 x 75 units, at 4 pixels per unit both
// ways, so fitting adds no margin. Changing either one calls for a new reference picture.
constexpr int kWidth = 480;
constexpr int kHeight = 300;

class CAnnotationWnd : public CGraphicWnd {
public:
  CAnnotationWnd()
  {
    GetDrawData().CreateDefaults();
    GetDrawData().GetCurrentQuoteStyle()->m_overallScale = 4.0;
    // The columns add up to 20 + 30 + 50 = 100, the length of the dimension drawn above the table.
    table.SetGrid({20, 30, 50}, {12, 12});
    table.m_defaultFormat.height = 5.0;
    const char* texts[2][3] = {{"A1", "B", "C"}, {"1.5", "2", "x"}};
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 3; ++c)
        table.GetCellAt(r, c)->m_text = texts[r][c];
    quote.SetGeometry(T3DPoint(0, 0, 0), T3DPoint(100, 0, 0), TLinearQuote::kindHorizontal, T3DPoint(0, 10, 0));
  }
  void DrawContent(TDoubleDC* dc) override
  {
    // The only sign the tests have that a paint took place; SetUp and Repaint wait for it to rise.
    ++paints;
    dc->BeginDraw();
    dc->SetColor(1, 0x000000);
    quote.Draw(dc, nullptr);
    table.DrawAt(dc, T2DPoint(0, -12));
    dc->EndDraw();
  }
  int paints = 0;
  TLinearQuote quote;
  TCADTable table;
};

class AnnotationWindowTest : public testing::Test {
protected:
  void SetUp() override
  {
    // Set before the window exists, so the vector fonts can be found by the first paint.
    SetFontProgramFolder(MIRANDEL_SOURCE_DIR "/app");
    frame = new wxFrame(nullptr, wxID_ANY, "annotation");
    window = new CAnnotationWnd;
    const T2DRect world(-10, -45, 110, 30);
    ASSERT_EQ(window->CreateGraphic(0, CRect{0, 0, kWidth, kHeight}, &world, frame, 100), 1);
    frame->SetClientSize(kWidth, kHeight);
    frame->Show();
    ASSERT_TRUE(GuiTest::PumpUntil([this] { return window->paints > 0; }));
    // The comparison goes pixel by pixel, so a client area of another size would make it
    // meaningless.
    ASSERT_EQ(window->GetClientSize(), wxSize(kWidth, kHeight));
  }
  void TearDown() override
  {
    // Destroy only queues a frame for deletion. The pump carries it out, along with the child
    // window, before the fonts it draws with are freed.
    frame->Destroy();
    GuiTest::Pump();
    FreeVectorFonts();
  }
  void Repaint()
  {
    const int before = window->paints;
    // Refresh only asks for a paint, so the counter is read beforehand and the wait ends once it
    // has passed that value.
    window->GetCanvas()->Refresh();
    ASSERT_TRUE(GuiTest::PumpUntil([&] { return window->paints > before; }));
    GuiTest::Pump();
  }
  wxFrame* frame = nullptr;
  CAnnotationWnd* window = nullptr;
};

// Both ways: every dark pixel shown is dark in the reference and the
// other way round, give or take a pixel.
void ExpectMatchesReference(const wxImage& screen, const char* name)
{
  wxImage reference;
  ASSERT_TRUE(reference.LoadFile(MIRANDEL_TEST_DATA "/graphics/annotation_reference.png", wxBITMAP_TYPE_PNG));
  const int shown = GuiTest::CountMismatches(screen, reference);
  const int missing = GuiTest::CountMismatches(reference, screen);
  // The limit is 480 * 300 / 500 = 288 pixels. Both counts together decide whether the picture is
  // kept, but each is checked alone, so 200 and 200 would save a file and still pass.
  if (shown + missing > kWidth * kHeight / 500)
    screen.SaveFile(std::string("/tmp/mirandel-") + name + ".png", wxBITMAP_TYPE_PNG);
  EXPECT_LE(shown, kWidth * kHeight / 500) << name;
  EXPECT_LE(missing, kWidth * kHeight / 500) << name;
}

} // namespace

TEST_F(AnnotationWindowTest, OpenGLPictureMatchesTheReference)
{
  window->SetOpenGLRouting(true);
  Repaint();
  wxImage screen;
  ASSERT_TRUE(window->ReadScreenImage(screen));
  ExpectMatchesReference(screen, "annotation-opengl");
}

TEST_F(AnnotationWindowTest, DevicePictureMatchesTheReference)
{
  // No routing is chosen, as a new window draws through the device; the reference is the one the
  // OpenGL test uses.
  Repaint();
  wxImage screen;
  ASSERT_TRUE(window->ReadScreenImage(screen));
  ExpectMatchesReference(screen, "annotation-device");
}
