// A section mark drawn in a graphic window: with the window's stirrup
// context offered, the cut section appears at its drawing place; without
// it the window shows the mark alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include <wx/frame.h>
#include <wx/image.h>

#include "graphics/Ambient.h"
#include "graphics/DoubleDC.h"
#include "graphics/TextFont.h"
#include "graphics/ui/GraphicWnd.h"
#include "materials/MaterialClassManager.h"
#include "materials/SteelHangerProperty.h"
#include "materials/ui/HangerWindowContext.h"
#include "platform/ui/WinApp.h"
#include "rcsection/MarkedBeam.h"
#include "rcsection/SectionCutMarker.h"
#include "sections/GeometryClassManager.h"
#include "support/GuiTest.h"

namespace {

// 100 pixels a metre: the world from (2, -0.5) to (6, 2.5).
constexpr int kWidth = 400;
constexpr int kHeight = 300;

// A plan window that draws one section mark, offering the stirrup context
// when asked to.
class CPlanWnd : public CGraphicWnd {
public:
  void DrawContent(TDoubleDC* dc) override
  {
    ++paints;
    TAmbient& ambient = GetDrawData().GetAmbient();
    dc->BeginDraw(&TAmbient::SetupSceneCallback, &ambient);
    // A plan text's font chosen before the marks is the one the stirrup
    // context gives back after them.
    if (planText)
      dc->SelectTextFont(settings->fontFace, 0.1);
    std::unique_ptr<THangerWindowScope> scope;
    if (offerSections)
      scope = std::make_unique<THangerWindowScope>(*dc);
    if (marker)
      drawn = marker->Draw(dc, *settings);
    scope.reset();
    // The window's context is given back its own (none).
    sectionsAfter = dc->GetReinforcementContext() != nullptr;
    if (planText) {
      dc->SetTextAlign(8); // bottom left
      dc->DrawText(T3DPoint(2.2, 2.2, 0), "Pianta");
    }
    dc->EndDraw();
  }

  TPosConcreteSection* marker = nullptr;
  const SSectionMarkSettings* settings = nullptr;
  bool offerSections = false;
  bool planText = false;
  int paints = 0;
  int drawn = -1;
  bool sectionsAfter = true;
};

// The marked beam cut at its middle (the mark runs from (3, -0.2) to
// (3, 0.5)); the rectangle 0.30 x 0.50 drawn at (5, 1), its outline
// over x 4.85 .. 5.15, y 0.75 .. 1.25, the title 0.125 high at
// (4.85, 1.25 + 2 x 0.0625).
class SectionCutWindow : public testing::Test {
protected:
  void SetUp() override
  {
    // The title's vector font comes from the program's font folder.
    SetFontProgramFolder(MIRANDEL_SOURCE_DIR "/app");
    EnsureGeometryClassManager();
    EnsureMaterialClassManager();
    section = MakeCutRectangle();
    ASSERT_NE(section, nullptr);
    cut.section = section.get();
    SetUpMarkedBeam(beam, settings);
    marker.number = 0;
    ASSERT_EQ(marker.Place(0.5, &cut, beam, settings), 1);
    marker.drawingPlace = {5, 1};

    frame = new wxFrame(nullptr, wxID_ANY, "plan");
    AfxGetApp()->SetMainWnd(frame);
    window = new CPlanWnd;
    window->marker = &marker;
    window->settings = &settings;
    const T2DRect world(2, -0.5, 6, 2.5);
    ASSERT_EQ(window->CreateGraphic(0, CRect{0, 0, kWidth, kHeight}, &world, frame, 100), 1);
    frame->SetClientSize(kWidth, kHeight);
    frame->Show();
    ASSERT_TRUE(GuiTest::PumpUntil([this] { return window->paints > 0; }));
    ASSERT_EQ(window->GetClientSize(), wxSize(kWidth, kHeight));
  }
  void TearDown() override
  {
    AfxGetApp()->SetMainWnd(nullptr);
    frame->Destroy();
    GuiTest::Pump();
    FreeHangerPropertyCatalogues();
  }

  wxPoint Pixel(double x, double y) const
  {
    const CPoint p = window->GetViewState().WorldToWindow2D(T2DPoint(x, y));
    return {p.x, p.y};
  }
  // Pixels that differ from the background within the world box.
  int InkIn(const wxImage& image, double x1, double y1, double x2, double y2) const
  {
    const wxPoint a = Pixel(x1, y2), b = Pixel(x2, y1);
    int ink = 0;
    for (int y = std::max(a.y, 0); y <= std::min(b.y, kHeight - 1); ++y)
      for (int x = std::max(a.x, 0); x <= std::min(b.x, kWidth - 1); ++x)
        ink += IsInk(image, x, y);
    return ink;
  }
  // Ink within one pixel of the world point.
  bool InkNear(const wxImage& image, double x, double y) const
  {
    const wxPoint p = Pixel(x, y);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (p.x + dx >= 0 && p.x + dx < kWidth && p.y + dy >= 0 && p.y + dy < kHeight &&
            IsInk(image, p.x + dx, p.y + dy))
          return true;
    return false;
  }
  bool IsInk(const wxImage& image, int x, int y) const
  {
    return image.GetRed(x, y) != background.Red() || image.GetGreen(x, y) != background.Green() ||
           image.GetBlue(x, y) != background.Blue();
  }

  std::unique_ptr<TConcreteSection> section;
  CutBeam cut;
  SSectionCutBeam beam;
  SSectionMarkSettings settings;
  TPosConcreteSection marker;
  wxFrame* frame = nullptr;
  CPlanWnd* window = nullptr;
  wxColour background;
};

} // namespace

TEST_F(SectionCutWindow, CutSectionAppearsAtItsDrawingPlaceOnlyWhenOffered)
{
  struct Case {
    const char* name;
    bool openGL;
    bool offer;
    bool planText;
  };
  for (const Case& c :
       {Case{"device, offered", false, true, false}, Case{"device, mark only", false, false, false},
        Case{"device, after a plan text", false, true, true}, Case{"OpenGL, offered", true, true, false},
        Case{"OpenGL, mark only", true, false, false}, Case{"OpenGL, after a plan text", true, true, true}}) {
    SCOPED_TRACE(c.name);
    window->SetOpenGLRouting(c.openGL);
    window->offerSections = c.offer;
    window->planText = c.planText;
    wxImage image;
    ASSERT_TRUE(window->RenderImage(image));
    ASSERT_EQ(window->drawn, 1);
    EXPECT_FALSE(window->sectionsAfter);
    const COLORREF back = window->GetDrawData().GetAmbient().GetBackgroundColor();
    background = wxColour(GetRValue(back), GetGValue(back), GetBValue(back));

    // The mark is there either way: its line across the beam's lower side
    // and its arrow line along the beam.
    EXPECT_TRUE(InkNear(image, 3, -0.1));
    EXPECT_TRUE(InkNear(image, 3.2, -0.2));
    // The plan text after the marks, in its own font, 0.1 high.
    if (c.planText)
      EXPECT_GT(InkIn(image, 2.2, 2.2, 2.9, 2.35), 10);
    else
      EXPECT_EQ(InkIn(image, 2, 2, 4, 2.5), 0);
    if (!c.offer) {
      // Nothing right of the mark's letters.
      EXPECT_EQ(InkIn(image, 3.6, -0.5, 6, 2.5), 0);
      continue;
    }
    // The outline's four sides, every five centimetres.
    for (double x = 4.85; x <= 5.15 + 1e-9; x += 0.05) {
      EXPECT_TRUE(InkNear(image, x, 0.75)) << "bottom side at " << x;
      EXPECT_TRUE(InkNear(image, x, 1.25)) << "top side at " << x;
    }
    for (double y = 0.75; y <= 1.25 + 1e-9; y += 0.05) {
      EXPECT_TRUE(InkNear(image, 4.85, y)) << "left side at " << y;
      EXPECT_TRUE(InkNear(image, 5.15, y)) << "right side at " << y;
    }
    // Nothing inside the outline; below it and left of it (past the mark)
    // its formwork dimensions, in the window's default style of that name.
    EXPECT_EQ(InkIn(image, 4.88, 0.78, 5.12, 1.22), 0);
    EXPECT_GT(InkIn(image, 3.6, -0.5, 6, 0.72), 0);
    EXPECT_GT(InkIn(image, 3.6, -0.5, 4.82, 2.5), 0);
    // The title above it, and nothing between the two.
    EXPECT_GT(InkIn(image, 4.85, 1.375, 5.6, 1.5), 10);
    EXPECT_EQ(InkIn(image, 4.82, 1.28, 6, 1.33), 0);
  }
}
