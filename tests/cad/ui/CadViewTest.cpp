// The drawing view on the screen: its flags word, the scroll area and its
// fallback, a zero size, the flash, the grid and the axis icon read back
// from the screen in OpenGL and device mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/image.h>

#include "cad/Action.h"
#include "cad/entities/Line.h"
#include "cad/ui/CadCursors.h"
#include "cad/ui/CadFrame.h"
#include "cad/ui/DrawingFrame.h"
#include "cad/ui/NuboView.h"
#include "support/GuiTest.h"

namespace {

using PixelTest = std::function<bool(int r, int g, int b)>;

// Whether a pixel within two of (x, y) passes: lines may land a pixel off.
bool NearPixel(const wxImage& image, int x, int y, const PixelTest& test)
{
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const int px = x + dx, py = y + dy;
      if (px < 0 || py < 0 || px >= image.GetWidth() || py >= image.GetHeight())
        continue;
      if (test(image.GetRed(px, py), image.GetGreen(px, py), image.GetBlue(px, py)))
        return true;
    }
  return false;
}

const PixelTest kRed = [](int r, int g, int b) { return r > 200 && g < 60 && b < 60; };
const PixelTest kGrey = [](int r, int g, int b) {
  return r > 100 && r < 160 && std::abs(r - g) < 16 && std::abs(r - b) < 16;
};

class ViewOnScreen : public ::testing::Test {
protected:
  void SetUp() override
  {
    frame = OpenDrawingFrame();
    view = frame->GetView();
  }
  void TearDown() override { CloseDrawingFrame(frame); }
  CCadFrame* frame = nullptr;
  CNuboView* view = nullptr;
};

TEST_F(ViewOnScreen, FlagsStartWithNavigationLeftClicksAndLights)
{
  EXPECT_EQ(view->GetViewFlags(), 0x4A);
  view->ToggleOrtho();
  EXPECT_EQ(view->GetViewFlags(), 0x6A);
  view->SetReservedFlag(true);
  EXPECT_EQ(view->GetViewFlags(), 0x16A);
  view->SetViewFlags(0x4A);
  EXPECT_FALSE(view->IsOrthoOn());
}

// Without scroll bars the area is the rectangle shown; with them it is the
// rectangle doubled, kept while the view moves inside it and started anew
// when a rectangle needs more pixels than a bar holds or leaves the area.
TEST_F(ViewOnScreen, ScrollAreaAndItsFallback)
{
  ASSERT_EQ(view->ApplyWorldRect({-10, -10, 10, 10}), 1);
  EXPECT_DOUBLE_EQ(view->GetScrollRect().x0, -10);

  view->SetViewFlags(0x4A | CNuboView::flagScrollBars);
  const TWorldRect area = view->GetScrollRect();
  EXPECT_DOUBLE_EQ(area.x1 - area.x0, 2 * (view->GetWorldWindow().x1 - view->GetWorldWindow().x0));

  // Zoomed in about the centre: same area, the bars a quarter in.
  ASSERT_EQ(view->ApplyWorldRect({-5, -5, 5, 5}), 1);
  EXPECT_DOUBLE_EQ(view->GetScrollRect().x0, area.x0);
  const TScrollLayout layout = view->GetScrollLayout();
  EXPECT_GT(layout.total[0], 0);
  EXPECT_NEAR(layout.position[0], layout.total[0] * (-5 - area.x0) / (area.x1 - area.x0), 1.0);

  // A thousandth of a unit needs millions of pixels for the area.
  ASSERT_EQ(view->ApplyWorldRect({0, 0, 0.001, 0.001}), 1);
  EXPECT_NEAR(view->GetScrollRect().x0, -0.0005, 1e-12);
  EXPECT_NEAR(view->GetScrollRect().x1, 0.0015, 1e-12);

  // Starting left of the area: a new one about the new rectangle.
  ASSERT_EQ(view->ApplyWorldRect({-0.01, 0, -0.009, 0.001}), 1);
  EXPECT_NEAR(view->GetScrollRect().x0, -0.0105, 1e-12);

  // Refused sizes change nothing.
  EXPECT_EQ(view->ApplyWorldRect({0, 0, 1e-6, 1}), 0);
  EXPECT_NEAR(view->GetScrollRect().x0, -0.0105, 1e-12);
}

TEST_F(ViewOnScreen, ZeroSizeBecomesOnePixel)
{
  view->SetSize(0, 0);
  GuiTest::Pump();
  EXPECT_EQ(view->GetViewState().GetViewportWidth(), 1);
  EXPECT_EQ(view->GetViewState().GetViewportHeight(), 1);
}

// On 800 × 600 the circle starts at 400 pixels and halves to 0 in 9 ticks.
TEST_F(ViewOnScreen, FlashHalvesUntilItVanishes)
{
  frame->SetClientSize(1000, 800);
  GuiTest::Pump();
  view->SetSize(800, 600);
  GuiTest::Pump();
  ASSERT_EQ(view->GetClientSize(), wxSize(800, 600));
  EXPECT_EQ(view->Flash(T3DPoint(0, 0, 0)), 1);
  EXPECT_TRUE(view->IsFlashing());
  EXPECT_EQ(view->Flash(T3DPoint(1, 1, 0)), 0);
  ASSERT_TRUE(GuiTest::PumpUntil([&] { return !view->IsFlashing(); }, 5000));
  EXPECT_EQ(view->GetFlashTicks(), 9);
  // Over: a new one may start.
  EXPECT_EQ(view->Flash(T3DPoint(0, 0, 0)), 1);
  ASSERT_TRUE(GuiTest::PumpUntil([&] { return !view->IsFlashing(); }, 5000));
}

// Each of the drawing's cursors is its own picture, hot spot in the middle;
// any other id is the plain cross.
TEST(CadCursors, EachHasItsOwnPicture)
{
  std::vector<wxImage> images;
  for (int id = firstCadCursor - 1; id <= lastCadCursor + 1; ++id) {
    const wxImage image = CadCursorImage(id);
    ASSERT_EQ(image.GetSize(), wxSize(32, 32));
    EXPECT_EQ(image.GetOptionInt(wxIMAGE_OPTION_CUR_HOTSPOT_X), 15);
    EXPECT_EQ(image.GetOptionInt(wxIMAGE_OPTION_CUR_HOTSPOT_Y), 15);
    EXPECT_TRUE(CadCursor(id).IsOk()) << id;
    images.push_back(image);
  }
  const auto same = [](const wxImage& a, const wxImage& b) {
    return std::equal(a.GetData(), a.GetData() + 32 * 32 * 3, b.GetData()) &&
           std::equal(a.GetAlpha(), a.GetAlpha() + 32 * 32, b.GetAlpha());
  };
  EXPECT_TRUE(same(images.front(), images.back()));
  for (std::size_t i = 1; i + 1 < images.size(); ++i) {
    EXPECT_FALSE(same(images[i], images.front())) << i;
    for (std::size_t j = i + 1; j + 1 < images.size(); ++j)
      EXPECT_FALSE(same(images[i], images[j])) << i << " " << j;
  }
}

// An action of the view's kind with the pan's cursor.
class CursorAction : public TAction {
public:
  CursorAction() { SetCursorResource(81); }
  int GetKind() const override { return kindView; }
};

TEST_F(ViewOnScreen, WindowShowsTheCurrentActionsCursor)
{
  wxWindow* canvas = view->GetCanvas();
  EXPECT_TRUE(canvas->GetCursor().IsSameAs(CadCursor(0)));
  ASSERT_EQ(StartAction(view, new CursorAction), 1);
  view->MouseMove(0, 10, 10);
  EXPECT_TRUE(canvas->GetCursor().IsSameAs(CadCursor(81)));
  // The arc-ball's own while it turns, then the action's again.
  ASSERT_TRUE(view->ArcballPress(20, 20));
  EXPECT_TRUE(canvas->GetCursor().IsSameAs(CadCursor(72)));
  view->ArcballRelease();
  EXPECT_TRUE(canvas->GetCursor().IsSameAs(CadCursor(81)));
  delete view->GetCurrentAction();
  view->MouseMove(0, 12, 10);
  EXPECT_TRUE(canvas->GetCursor().IsSameAs(CadCursor(0)));
}

// Before its initial update the window draws nothing, not even a grid
// that is switched on; after it, the grid.
TEST(ViewBeforeItsInitialUpdate, DrawsNothing)
{
  TCadDocument document;
  auto* frame = new wxFrame(nullptr, wxID_ANY, "CAD");
  frame->SetClientSize(300, 200);
  frame->Show();
  auto* view = new CNuboView;
  ASSERT_EQ(view->Create(frame, wxID_ANY, wxDefaultPosition, wxSize(300, 200)), 1);
  view->SetOpenGLRouting(false);
  TGridPoint& grid = view->GetGrid();
  grid.m_stepX = grid.m_stepY = 1;
  grid.m_visible = 1;
  grid.m_lineMode = 1;
  const auto uniform = [](const wxImage& image) {
    const unsigned char* p = image.GetData();
    const size_t bytes = size_t(image.GetWidth()) * image.GetHeight() * 3;
    for (size_t i = 3; i < bytes; ++i)
      if (p[i] != p[i % 3])
        return false;
    return true;
  };
  wxImage before, after;
  ASSERT_TRUE(view->RenderImage(before));
  EXPECT_TRUE(uniform(before));
  GuiTest::Pump(); // a paint of the new window draws nothing either
  EXPECT_FALSE(view->IsInitialised());
  ASSERT_TRUE(view->InitialUpdate(&document, nullptr));
  EXPECT_TRUE(view->IsInitialised());
  EXPECT_FALSE(view->InitialUpdate(&document, nullptr)); // once
  ASSERT_TRUE(view->RenderImage(after));
  EXPECT_FALSE(uniform(after));
  frame->Destroy();
  GuiTest::Pump();
}

class ViewPictures : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override
  {
    frame = OpenDrawingFrameIn(GetParam());
    view = frame->GetView();
    ASSERT_EQ(view->ApplyWorldRect({-10, -10, 10, 10}), 1);
  }
  void TearDown() override { CloseDrawingFrame(frame); }
  // Repaints until the screen's pixels pass `shown`; the last screen read
  // stays in `screen`.
  bool ScreenShows(const std::function<bool(const wxImage&)>& shown)
  {
    view->GetCanvas()->Refresh(false);
    return GuiTest::PumpUntil(
        [&] {
          return view->ReadScreenImage(screen) && screen.GetSize() == view->GetClientSize() && shown(screen);
        },
        3000);
  }
  wxPoint Pixel(double x, double y)
  {
    const CPoint p = view->GetViewState().WorldToWindow2D(T2DPoint(x, y));
    return {p.x, p.y};
  }
  // Whether something other than the background lies about a world point.
  bool Marked(const wxImage& image, double x, double y)
  {
    const wxPoint corner = Pixel(-9.5, 9.5);
    const int r = image.GetRed(corner.x, corner.y), g = image.GetGreen(corner.x, corner.y),
              b = image.GetBlue(corner.x, corner.y);
    const wxPoint p = Pixel(x, y);
    return NearPixel(image, p.x, p.y, [&](int r2, int g2, int b2) { return r2 != r || g2 != g || b2 != b; });
  }
  CCadFrame* frame = nullptr;
  CNuboView* view = nullptr;
  wxImage screen;
};

TEST_P(ViewPictures, GridOfDotsAndOfLines)
{
  TGridPoint& grid = view->GetGrid();
  grid.m_stepX = grid.m_stepY = 2;
  grid.m_visible = 1;
  grid.m_lineMode = 0;
  // Dots at the nodes only.
  EXPECT_TRUE(ScreenShows([&](const wxImage& s) { return Marked(s, 0, 0) && Marked(s, 2, 4); }));
  EXPECT_FALSE(Marked(screen, 1, 1));
  EXPECT_FALSE(Marked(screen, 1, 0));
  // Lines through them.
  grid.m_lineMode = 1;
  EXPECT_TRUE(ScreenShows([&](const wxImage& s) { return Marked(s, 1, 0) && Marked(s, 0, 1); }));
  EXPECT_FALSE(Marked(screen, 1, 1));
  // Hidden: nothing.
  grid.m_visible = 0;
  EXPECT_TRUE(ScreenShows([&](const wxImage& s) { return !Marked(s, 0, 0) && !Marked(s, 1, 0); }));
}

// The icon's x arm runs right from 40 pixels in from the lower-left corner.
TEST_P(ViewPictures, AxisIconRedWhenActiveGreyOtherwiseAndOnlyOnTheScreen)
{
  const auto arm = [&](const wxImage& s, const PixelTest& test) {
    return NearPixel(s, 70, s.GetHeight() - 40, test);
  };
  EXPECT_TRUE(ScreenShows([&](const wxImage& s) { return arm(s, kRed); }));
  view->SetActiveView(false);
  EXPECT_TRUE(ScreenShows([&](const wxImage& s) { return arm(s, kGrey) && !arm(s, kRed); }));
  // Without three-dimensional navigation there is no icon.
  view->SetViewFlags(0x48);
  EXPECT_TRUE(ScreenShows([&](const wxImage& s) { return !arm(s, kGrey) && !arm(s, kRed); }));
  // Printed and copied pictures never carry it.
  view->SetActiveView(true);
  view->SetViewFlags(0x4A);
  wxImage picture;
  ASSERT_TRUE(view->RenderImage(picture));
  EXPECT_FALSE(arm(picture, kRed));
}

// A line drawn twice is gone, the others stay: the screen equals a fresh
// paint of the drawing except on the figures still shown.
TEST_P(ViewPictures, RubberBandsComposeOverTheDrawing)
{
  frame->GetDocument().AddEntity(new TLine(T3DPoint(-10, -10, 0), T3DPoint(10, 10, 0), -1));
  ASSERT_TRUE(ScreenShows([&](const wxImage& s) { return Marked(s, 5, 5); }));
  const wxImage fresh = screen.Copy();

  TTrackingFigures* figures = view->GetTrackingFigures();
  ASSERT_NE(figures, nullptr);
  const TTrackFigure a{TTrackFigure::line, 20, 20, 120, 20, 0x0000FF, 0};
  const TTrackFigure b{TTrackFigure::line, 20, 60, 120, 60, 0x0000FF, 0};
  const TTrackFigure c{TTrackFigure::circle, 200, 150, 30, 0, 0x0000FF, 0};
  for (const TTrackFigure& figure : {a, b, a, c})
    figures->Draw(figure);
  ASSERT_EQ(figures->Shown().size(), 2u);
  const auto differs = [&](int x, int y) {
    return fresh.GetRed(x, y) != screen.GetRed(x, y) || fresh.GetGreen(x, y) != screen.GetGreen(x, y) ||
           fresh.GetBlue(x, y) != screen.GetBlue(x, y);
  };
  const auto onFigure = [&](int x, int y) {
    const double d = std::hypot(x - 200.0, y - 150.0);
    return (x >= 17 && x <= 123 && std::abs(y - 60) <= 3) || std::abs(d - 30) <= 3;
  };
  const auto differsNear = [&](int x, int y) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (differs(x + dx, y + dy))
          return true;
    return false;
  };
  const bool shown =
      ScreenShows([&](const wxImage&) { return differsNear(70, 60) && differsNear(230, 150); });
  if (!shown)
    screen.SaveFile("/tmp/mirandel-rubber-bands.png", wxBITMAP_TYPE_PNG);
  ASSERT_TRUE(shown);
  int elsewhere = 0;
  for (int y = 0; y < screen.GetHeight(); ++y)
    for (int x = 0; x < screen.GetWidth(); ++x)
      elsewhere += !onFigure(x, y) && differs(x, y);
  EXPECT_EQ(elsewhere, 0);

  // All erased: the fresh paint again.
  figures->Draw(b);
  figures->Draw(c);
  EXPECT_TRUE(ScreenShows([&](const wxImage&) { return !differsNear(70, 60) && !differsNear(230, 150); }));
}

INSTANTIATE_TEST_SUITE_P(Modes, ViewPictures, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "OpenGL" : "Device";
                         });

} // namespace
