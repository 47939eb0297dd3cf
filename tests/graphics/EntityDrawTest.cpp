/*
 * Checks an entity's colour, drawing style and snap distances without a window: a recording device
 * stands in for the screen, and the view maps model units to its pixels. Colour and style come
 * from the drawing data handed to the drawing context.
 */
#include <gtest/gtest.h>

#include "foundation/Entity.h"
#include "foundation/Part.h"
#include "graphics/DoubleDC.h"
#include "graphics/DrawData.h"
#include "graphics/ViewState.h"
#include "platform/core/RecordingDC.h"

namespace {

struct EntityDrawFixture : ::testing::Test {
  EntityDrawFixture() : device(100, 100)
  {
    view.SetViewport(100, 100);
    // Ten units across 100 pixels make one pixel 0.1 units, the scale the snap test depends on.
    T2DRect window(0, 0, 10, 10);
    view.SetWindow(window, false);
  }
  TViewState view;
  TDrawData data;
  CRecordingDC device;
};

TEST_F(EntityDrawFixture, TheSetUpReadsTheDrawingDataAndLeavesTheDeviceOperation)
{
  data.SetCurrentLayer("Muri", 0x00A0B0, 0);
  data.m_useProgramColours = false;
  data.m_selectionStyle = {0x010203, 0x040506, 3};
  TDoubleDC dc(&device, &view, &data, nullptr);
  TEntity e;
  e.SetColor(kColorByLayer);
  EXPECT_EQ(e.GetColor(&dc), 0x00A0B0u);
  // Set before drawing so the check after Draw can show that a selected entity leaves the raster
  // operation alone.
  device.SetROP2(R2_XORPEN);
  EXPECT_EQ(e.Draw(&dc, efVisible | efSelected), 1);
  EXPECT_EQ(dc.GetLineColor(), 0x040506u);
  EXPECT_EQ(dc.GetLineType(), 3);
  EXPECT_EQ(device.GetROP2(), R2_XORPEN);

  data.m_useProgramColours = true;
  e.Draw(&dc, efVisible | efHighlighted);
  EXPECT_EQ(dc.GetLineColor(), GetDrawingSettings().style.highlightColour);

  TDoubleDC noData(&device, &view, nullptr, nullptr);
  EXPECT_EQ(e.GetColor(&noData), kColorByLayer);
}

TEST_F(EntityDrawFixture, SnapDistancesAreMeasuredOnTheViewsPixelGrid)
{
  // 0.1 units a pixel: 0.04 and 0.26 fall on pixels 0 and 3.
  TEntity e;
  double best = 1.0;
  T3DPoint point;
  int kind = 0;
  EXPECT_EQ(e.TestSnapPoint(best, point, T3DPoint(0.04, 0, 0), T3DPoint(0.26, 0, 0), 1, kind, &view), 1);
  EXPECT_NEAR(best, 0.3, 1e-12);
  // The distance is three whole pixels, 3 * 0.1 = 0.3, yet the point returned keeps its exact
  // coordinate.
  EXPECT_EQ(point.x, 0.26);
}

} // namespace
