// A stirrup drawn on a real wx device through the window context: the ink
// of its outline lies where the placed shape's geometry puts it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include "foundation/ClassManager.h"
#include "graphics/DoubleDC.h"
#include "graphics/ViewState.h"
#include "materials/MaterialClassManager.h"
#include "materials/SteelHangerProperty.h"
#include "materials/StirrupShapes.h"
#include "materials/ui/HangerWindowContext.h"
#include "platform/ui/WxDC.h"
#include "sections/GeometryClassManager.h"
#include "sections/Section.h"
#include "sections/SolidRegions.h"
#include "support/GuiTest.h"

namespace {

// 1000 pixels a metre: the world from (-0.25, -0.2) to (0.25, 0.2).
constexpr int kWidth = 500;
constexpr int kHeight = 400;
constexpr double kLeft = -0.25, kBottom = -0.2, kRight = 0.25, kTop = 0.2;

int PixelX(double x)
{
  return static_cast<int>(std::lround((x - kLeft) * 1000.0));
}

int PixelY(double y)
{
  return static_cast<int>(std::lround((kTop - y) * 1000.0));
}

// The picture of a drawing made through the window context.
class Picture {
public:
  Picture() : m_bitmap(kWidth, kHeight, 24), m_memory(m_bitmap)
  {
    m_memory.SetBackground(*wxWHITE_BRUSH);
    m_memory.Clear();
  }

  template <class Draw> void Make(Draw draw)
  {
    CWxDC device(m_memory);
    TViewState view;
    view.SetViewport(kWidth, kHeight);
    T2DRect window(kLeft, kBottom, kRight, kTop);
    view.SetWindow(window, false);
    view.MatrixMode(GL_PROJECTION_MODE);
    view.GetCurrentMatrix().SetIdentity();
    view.GetCurrentMatrix().Ortho(kLeft, kRight, kBottom, kTop, -1, 1);
    view.MatrixMode(GL_MODELVIEW_MODE);
    view.GetCurrentMatrix().SetIdentity();
    TDoubleDC dc(&device, &view, nullptr, nullptr);
    dc.BeginDraw();
    dc.SetColor(1, 0x000000);
    THangerWindowContext context(dc);
    draw(context);
    dc.EndDraw();
  }

  // Ink within one pixel of (px, py).
  bool InkNear(int px, int py)
  {
    wxColour colour;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (m_memory.GetPixel(px + dx, py + dy, &colour) && colour != *wxWHITE)
          return true;
    return false;
  }

  // Inked pixels of the rectangle of pixels [x1, x2] x [y1, y2].
  int InkIn(int x1, int y1, int x2, int y2)
  {
    wxColour colour;
    int count = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        if (m_memory.GetPixel(x, y, &colour) && colour != *wxWHITE)
          ++count;
    return count;
  }

private:
  wxBitmap m_bitmap;
  wxMemoryDC m_memory;
};

} // namespace

TEST(HangerWindowContext, RectangularStirrupInkLiesOnItsPlacedOutline)
{
  EnsureGeometryClassManager();
  EnsureMaterialClassManager();
  RegisterStirrupShapes();
  // The rectangle D 0.3, B 0.4 with covers 0.025 and no hooks: the stirrup
  // runs over x = +-0.175, y = +-0.125.
  TSection section(std::make_unique<TRectSolidRegion>());
  section.GetRegion()->SetDimensions(0.3, 0.4, 0, 0, 0, 0);
  TShapeRectHanger stirrup;
  stirrup.BuildFormulas(true);
  stirrup.SetHookType(0);
  ASSERT_EQ(stirrup.PlaceOnSection(&section), 1);

  struct Case {
    const char* name;
    double dx, dy; // translation of the context
  };
  for (const Case& c : {Case{"in place", 0, 0}, Case{"moved right", 0.05, 0}, Case{"moved down", 0, -0.04}}) {
    Picture picture;
    picture.Make([&](THangerWindowContext& context) {
      context.PushTransform();
      context.Translate(c.dx, c.dy);
      stirrup.DrawOutline(context);
      context.PopTransform();
    });
    const int left = PixelX(-0.175 + c.dx), right = PixelX(0.175 + c.dx);
    const int top = PixelY(0.125 + c.dy), bottom = PixelY(-0.125 + c.dy);
    // Every tenth pixel along the four sides is inked.
    for (int x = left; x <= right; x += 10) {
      EXPECT_TRUE(picture.InkNear(x, top)) << c.name << " top side at " << x;
      EXPECT_TRUE(picture.InkNear(x, bottom)) << c.name << " bottom side at " << x;
    }
    for (int y = top; y <= bottom; y += 10) {
      EXPECT_TRUE(picture.InkNear(left, y)) << c.name << " left side at " << y;
      EXPECT_TRUE(picture.InkNear(right, y)) << c.name << " right side at " << y;
    }
    // Nothing inside the stirrup, nothing outside it.
    EXPECT_EQ(picture.InkIn(left + 3, top + 3, right - 3, bottom - 3), 0) << c.name;
    EXPECT_EQ(picture.InkIn(0, 0, kWidth - 1, top - 3), 0) << c.name;
    EXPECT_EQ(picture.InkIn(0, bottom + 3, kWidth - 1, kHeight - 1), 0) << c.name;
    EXPECT_EQ(picture.InkIn(0, 0, left - 3, kHeight - 1), 0) << c.name;
    EXPECT_EQ(picture.InkIn(right + 3, 0, kWidth - 1, kHeight - 1), 0) << c.name;
  }
  FreeHangerPropertyCatalogues();
}
