#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "cad/OleEntity.h"
#include "foundation/RecordingDoubleDC.h"
#include "graphics/TrfMatrix.h"
#include "graphics/ViewState.h"
#include "platform/core/Archive.h"

namespace {

// 200 × 100 pixels over the world window (0, 0)-(20, 10): 0.1 a pixel.
class OleEntityInView : public ::testing::Test {
protected:
  void SetUp() override
  {
    view.SetViewport(200, 100);
    T2DRect world(0, 0, 20, 10);
    view.SetWindow(world, true);
    view.SetWindow(world, false);
    // The projection a graphic window sets up for that window.
    view.MatrixMode(GL_PROJECTION_MODE);
    view.GetCurrentMatrix().SetIdentity();
    view.GetCurrentMatrix().Ortho(0, 20, 0, 10, -1, 1);
    view.MatrixMode(GL_MODELVIEW_MODE);
    view.Update();
  }
  TViewState view;
  TOleEntity entity{T3DPoint(10, 5, 0), 4, 2, 12};
};

TEST_F(OleEntityInView, WindowAndBoundingRectangles)
{
  const CRect r = entity.GetWindowRect(view);
  EXPECT_EQ(r.left, 80);
  EXPECT_EQ(r.right, 120);
  EXPECT_EQ(r.top, 40);
  EXPECT_EQ(r.bottom, 60);
  T2DRect box;
  entity.GetBoundingRect(box, &view);
  EXPECT_NEAR(box.x1, 8, 1e-9);
  EXPECT_NEAR(box.y2, 6, 1e-9);
  EXPECT_EQ(entity.GetId(), 12);
  T3DPoint end;
  entity.GetEndPoint(end, 1);
  EXPECT_EQ(end.x, 10.0);
}

TEST_F(OleEntityInView, PickedOnlyWithTheApertureCentreInside)
{
  struct Case {
    double x, y;
    int hit;
  };
  for (const Case& c : {Case{10, 5, 1}, Case{11.9, 5.9, 1}, Case{12.5, 5, 0}, Case{10, 6.5, 0}}) {
    // A square aperture of ±0.8 about the point: its edge reaches into the
    // rectangle in every case, only its centre counts.
    const std::vector<T2DPoint> fence = {T2DPoint(c.x - 0.8, c.y - 0.8), T2DPoint(c.x + 0.8, c.y - 0.8),
                                         T2DPoint(c.x + 0.8, c.y + 0.8), T2DPoint(c.x - 0.8, c.y + 0.8)};
    T3DPoint at;
    EXPECT_EQ(entity.IntersectsFence(fence, &view, &at), c.hit) << c.x << ", " << c.y;
  }
}

TEST_F(OleEntityInView, MovesGripsPlaceholderAndNoFileBytes)
{
  TTrfMatrix move;
  move.SetIdentity();
  move.Translate(1, 2, 0);
  move.Rotate(90, T3DPoint(0, 0, 1));
  entity.SetFlags(entity.GetFlags() | efDragged);
  entity.Transform(move, 0); // the translation only
  EXPECT_EQ(entity.GetCentre().x, 11.0);
  EXPECT_EQ(entity.GetCentre().y, 7.0);
  EXPECT_FALSE(entity.GetFlags() & efDragged);
  entity.Transform(move, 1); // (11, 7) turned a quarter and moved
  EXPECT_NEAR(entity.GetCentre().x, -6.0, 1e-12);
  EXPECT_NEAR(entity.GetCentre().y, 13.0, 1e-12);
  EXPECT_EQ(entity.GetWidth(), 4.0);

  std::vector<std::unique_ptr<TKnotArray>> grips;
  entity.AddGripPoints(grips, 0);
  entity.AddGripPoints(grips, 1);
  ASSERT_EQ(grips.size(), 2u);
  EXPECT_EQ(grips[0]->GetSize(), 0);
  EXPECT_EQ(grips[1]->GetSize(), 1);

  RecordingDoubleDC dc;
  ASSERT_EQ(entity.Draw(&dc, 0), 1);
  ASSERT_EQ(dc.Named("DrawPolyline").size(), 1u);
  EXPECT_EQ(dc.Named("DrawLine").size(), 2u);

  CArchive out;
  entity.Serialize(out);
  EXPECT_TRUE(out.Bytes().empty());
}

} // namespace
