#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "cad/ViewGeometry.h"
#include "graphics/TrfMatrix.h"

namespace {

TEST(ViewProjection, PerspectiveDepthOfTheStandardBox)
{
  double nearPlane = 0, farPlane = 0;
  PerspectiveDepth({-5, -5, 5, 5}, -5, 5, nearPlane, farPlane);
  // 5 / tan(22.5°) = 5 (1 + √2)
  EXPECT_NEAR(nearPlane, 12.0710678, 1e-7);
  EXPECT_NEAR(farPlane, 22.0710678, 1e-7);
}

struct RectSizeCase {
  double width;
  bool accepted;
};

class WorldRectSize : public ::testing::TestWithParam<RectSizeCase> {};

TEST_P(WorldRectSize, AcceptedOnlyWithinTheLimits)
{
  const double w = GetParam().width;
  EXPECT_EQ(IsAcceptableWorldRect({0, 0, w, 1}), GetParam().accepted) << w;
  EXPECT_EQ(IsAcceptableWorldRect({0, 0, 1, w}), GetParam().accepted) << w;
}

INSTANTIATE_TEST_SUITE_P(Table, WorldRectSize,
                         ::testing::Values(RectSizeCase{2e-5, true}, RectSizeCase{1e8, true},
                                           RectSizeCase{1.9999e-5, false}, RectSizeCase{1.0001e8, false},
                                           RectSizeCase{std::numeric_limits<double>::quiet_NaN(), false},
                                           RectSizeCase{std::numeric_limits<double>::infinity(), false}));

TEST(ZoomSteps, InAndOutRestoreTheWindow)
{
  const TWorldRect base{0, 0, 30, 12};
  const TWorldRect in = ZoomStepRect(base, 15, 6, 0.5, true);
  EXPECT_DOUBLE_EQ(in.Width(), 20.0);
  EXPECT_DOUBLE_EQ(in.Height(), 8.0);
  const TWorldRect back = ZoomStepRect(in, 15, 6, 0.5, false);
  EXPECT_DOUBLE_EQ(back.x0, 0.0);
  EXPECT_DOUBLE_EQ(back.x1, 30.0);
  EXPECT_DOUBLE_EQ(back.y1, 12.0);

  // A wheel notch about the cursor's point keeps it at its place.
  const TWorldRect wheel = ZoomStepRect(base, 6, 3, 0.2, true);
  EXPECT_NEAR(wheel.Width(), 30 / 1.2, 1e-12);
  EXPECT_NEAR((6 - wheel.x0) / wheel.Width(), 6.0 / 30.0, 1e-12);
  EXPECT_NEAR((3 - wheel.y0) / wheel.Height(), 3.0 / 12.0, 1e-12);
  EXPECT_NEAR(ZoomStepRect(base, 6, 3, 0.2, false).Width(), 36.0, 1e-12);

  // A quarter of the screen upwards halves, downwards doubles.
  bool zoomIn = false;
  const double up = DragZoomStep(-200, 800, zoomIn);
  EXPECT_TRUE(zoomIn);
  EXPECT_DOUBLE_EQ(ZoomStepRect(base, 15, 6, up, zoomIn).Width(), 15.0);
  const double down = DragZoomStep(200, 800, zoomIn);
  EXPECT_FALSE(zoomIn);
  EXPECT_DOUBLE_EQ(ZoomStepRect(base, 15, 6, down, zoomIn).Width(), 60.0);
}

struct AspectCase {
  double x1, y1, x2, y2, aspect;
  TWorldRect expected;
};

class AspectRectangle : public ::testing::TestWithParam<AspectCase> {};

TEST_P(AspectRectangle, KeepsTheMovingCornerAndTheAspect)
{
  const AspectCase& c = GetParam();
  const TWorldRect r = AspectRect(c.x1, c.y1, c.x2, c.y2, c.aspect);
  EXPECT_DOUBLE_EQ(r.x0, c.expected.x0);
  EXPECT_DOUBLE_EQ(r.y0, c.expected.y0);
  EXPECT_DOUBLE_EQ(r.x1, c.expected.x1);
  EXPECT_DOUBLE_EQ(r.y1, c.expected.y1);
}

INSTANTIATE_TEST_SUITE_P(Table, AspectRectangle,
                         ::testing::Values(
                             // exactly the view's aspect 2
                             AspectCase{0, 10, 4, 8, 2, {0, 8, 4, 10}},
                             // narrower: the width grows to the left of the moving corner
                             AspectCase{0, 10, 1, 8, 2, {-3, 8, 1, 10}},
                             // wider: the height grows from the moving corner
                             AspectCase{0, 10, 8, 9, 2, {0, 9, 8, 13}},
                             // dragged to the upper left
                             AspectCase{4, 0, 0, 1, 2, {0, -1, 4, 1}},
                             // no height, or no aspect: a point
                             AspectCase{1, 2, 5, 2, 2, {1, 2, 1, 2}},
                             AspectCase{1, 2, 5, 7, 0, {1, 2, 1, 2}}));

TEST(Extents, SinglePointIsShownWithADepth)
{
  const TViewBox box = ExtentsViewBox(T3DPoint(3, 4, 5), T3DPoint(3, 4, 5));
  EXPECT_NEAR(box.maximum.x - box.minimum.x, 0.022, 1e-12);
  EXPECT_NEAR(box.maximum.y - box.minimum.y, 0.022, 1e-12);
  EXPECT_NEAR((box.maximum.x + box.minimum.x) / 2, 3.0, 1e-12);
  // The depth would be 0 by the diagonal alone: near = far.
  EXPECT_GE(box.maximum.z - box.minimum.z, box.maximum.x - box.minimum.x);

  const TViewBox wide = ExtentsViewBox(T3DPoint(0, 0, 0), T3DPoint(3, 4, 0));
  EXPECT_DOUBLE_EQ(wide.minimum.x, -0.15);
  EXPECT_DOUBLE_EQ(wide.maximum.y, 4.2);
  EXPECT_DOUBLE_EQ(wide.minimum.z, -10.0);
  EXPECT_DOUBLE_EQ(wide.maximum.z, 10.0);
}

TEST(Arcball, RadiusSphereAndAngle)
{
  EXPECT_DOUBLE_EQ(ArcballRadius(10, 8, 1, 0.375), 3.0);
  EXPECT_DOUBLE_EQ(ArcballRadius(10, 8, 2, 0.375), 1.875);
  EXPECT_NEAR(ArcballRadius(10, 8, 3, 0.375), 2.4011716, 1e-7);

  T3DPoint s = ArcballSpherePoint(0.6, 0);
  EXPECT_DOUBLE_EQ(s.x, 0.6);
  EXPECT_NEAR(s.z, 0.8, 1e-15);
  s = ArcballSpherePoint(2, 0);
  EXPECT_DOUBLE_EQ(s.x, 1.0);
  EXPECT_DOUBLE_EQ(s.z, 0.0);

  // From the pivot (the sphere's top) to 0.6 of the radius: atan(0.6/0.8).
  const T3DPoint top = ArcballSpherePoint(0, 0);
  EXPECT_NEAR(ArcballAngle(top, ArcballSpherePoint(0.6, 0)), 36.869898, 1e-6);
  EXPECT_DOUBLE_EQ(ArcballAngle(top, top), 0.0);
}

TEST(ViewHistory, TenViewsEachWayAndBackAgain)
{
  TViewHistory history;
  TSavedView view;
  for (int i = 0; i < 11; ++i) {
    view.rect = {double(i), 0, double(i) + 1, 1};
    history.Push(view);
  }
  EXPECT_EQ(history.BackCount(), 10u);

  TSavedView present;
  present.rect = {100, 0, 101, 1};
  TSavedView shown;
  ASSERT_TRUE(history.Previous(present, shown));
  EXPECT_EQ(shown.rect.x0, 10.0);
  TSavedView again;
  ASSERT_TRUE(history.Next(shown, again));
  EXPECT_EQ(again.rect.x0, 100.0);

  // The oldest (0) was dropped: ten steps back end at 1.
  TSavedView current = again;
  int steps = 0;
  while (history.Previous(current, shown))
    current = shown, ++steps;
  EXPECT_EQ(steps, 10);
  EXPECT_EQ(current.rect.x0, 1.0);

  // A push empties the forward stack.
  history.Push(current);
  EXPECT_EQ(history.ForwardCount(), 0u);
}

TEST(ViewOrientation, AxonometricColumns)
{
  double m[16];
  AxonometricMatrix(m);
  const double expected[12] = {0.5778576,  -0.4080688, 0.7067959, 0,         0.8161376, 0.2889288,
                               -0.5004394, 0,          0,         0.8660254, 0.5,       0};
  for (int i = 0; i < 12; ++i)
    EXPECT_NEAR(m[i], expected[i], 1e-7) << i;
  EXPECT_EQ(m[15], 1.0);
}

// Each command looks along its axis with its up axis, as the menu names
// them: through the view matrix the line of sight runs into the screen
// (-Z) and the up axis up the screen (+Y); the plan view keeps x to the
// right.
TEST(ViewOrientation, SixDirectionsLookAlongTheirAxes)
{
  const struct {
    const char* name;
    T3DPoint sight, up;
  } views[6] = {{"Vista XZ", {0, 1, 0}, {0, 0, 1}},   {"Vista -XZ", {0, -1, 0}, {0, 0, 1}},
                {"Vista -XY", {0, 0, 1}, {0, 1, 0}},  {"Vista YZ", {1, 0, 0}, {0, 0, 1}},
                {"Vista -YZ", {-1, 0, 0}, {0, 0, 1}}, {"Vista XY", {0, 0, -1}, {0, 1, 0}}};
  for (int which = 0; which < 6; ++which) {
    T3DPoint target, up;
    ASSERT_TRUE(ViewDirection(which, target, up));
    TTrfMatrix view;
    view.SetIdentity();
    view.LookAt(T3DPoint(0, 0, 0), target, up);
    const auto apply = [&](const T3DPoint& p) {
      const double* m = view.m;
      return T3DPoint(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                      m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                      m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
    };
    const T3DPoint ahead = apply(views[which].sight), above = apply(views[which].up);
    EXPECT_NEAR(ahead.z, -1.0, 1e-12) << views[which].name;
    EXPECT_NEAR(above.y, 1.0, 1e-12) << views[which].name;
    if (which == 5) {
      EXPECT_NEAR(apply(T3DPoint(1, 0, 0)).x, 1.0, 1e-12) << views[which].name;
    }
  }
  T3DPoint target, up;
  EXPECT_FALSE(ViewDirection(6, target, up));
}

// From the pivot to 0.6 of the radius rightwards: the ball's top tilts to
// (0.6, 0, 0.8), a turn of acos 0.8 about the screen's y axis, which a
// model already turned a quarter about z sees as its -x axis.
TEST(Arcball, TurnOfADragInTheModelsAxes)
{
  TTrfMatrix identity;
  identity.SetIdentity();
  T3DPoint axis;
  EXPECT_NEAR(ArcballTurn(identity.m, T3DPoint(0, 0, 0), T3DPoint(0.6, 0, 0), axis), 36.869898, 1e-6);
  EXPECT_NEAR(axis.x, 0, 1e-12);
  EXPECT_NEAR(axis.y, 1, 1e-12);
  EXPECT_NEAR(axis.z, 0, 1e-12);

  TTrfMatrix turned;
  turned.SetIdentity();
  turned.Rotate(90, T3DPoint(0, 0, 1));
  ArcballTurn(turned.m, T3DPoint(0, 0, 0), T3DPoint(0.6, 0, 0), axis);
  EXPECT_NEAR(axis.x, 1, 1e-12);
  EXPECT_NEAR(axis.y, 0, 1e-12);

  // Back where it was pressed: no turn, no axis.
  EXPECT_DOUBLE_EQ(ArcballTurn(identity.m, T3DPoint(0.2, 0.3, 0), T3DPoint(0.2, 0.3, 0), axis), 0.0);
  EXPECT_EQ(axis.x, 0.0);
  EXPECT_EQ(axis.y, 0.0);
  EXPECT_EQ(axis.z, 0.0);
}

struct ScrollCase {
  const char* what;
  TWorldRect shown;
  double pixel;
  bool fits;
  int totalX, totalY, positionX, positionY;
};

class ScrollArea : public ::testing::TestWithParam<ScrollCase> {};

// The area (-20, -10)-(20, 10) of a view; a pixel is `pixel` world units.
TEST_P(ScrollArea, BarsOrTheFallback)
{
  const ScrollCase& c = GetParam();
  TScrollLayout layout;
  ASSERT_EQ(LayoutScrollArea({-20, -10, 20, 10}, c.shown, c.pixel, c.pixel, layout), c.fits) << c.what;
  if (!c.fits)
    return;
  EXPECT_EQ(layout.total[0], c.totalX) << c.what;
  EXPECT_EQ(layout.total[1], c.totalY) << c.what;
  EXPECT_EQ(layout.page[0], c.totalX / 10) << c.what;
  EXPECT_EQ(layout.line[0], c.totalX / 100) << c.what;
  EXPECT_EQ(layout.position[0], c.positionX) << c.what;
  EXPECT_EQ(layout.position[1], c.positionY) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScrollArea,
    ::testing::Values(
        // The middle half: a quarter of the area before it on each axis,
        // y counted from the top.
        ScrollCase{"middle", {-10, -5, 10, 5}, 0.05, true, 800, 400, 200, 100},
        ScrollCase{"top left", {-20, 0, 0, 10}, 0.05, true, 800, 400, 0, 0},
        ScrollCase{"bottom right", {0, -10, 20, 0}, 0.05, true, 800, 400, 400, 200},
        // 40 / 32767 still fits; a hair finer does not.
        ScrollCase{"widest bar", {-10, -5, 10, 5}, 40.0 / 32767, true, 32767, 16384, 8192, 4096},
        ScrollCase{"too many pixels", {-10, -5, 10, 5}, 40.0 / 32768, false, 0, 0, 0, 0},
        ScrollCase{"left of the area", {-21, -5, -1, 5}, 0.05, false, 0, 0, 0, 0},
        ScrollCase{"above the area", {-10, 0, 10, 11}, 0.05, false, 0, 0, 0, 0}));

TEST(ScrollArea, DoubledAboutTheCentre)
{
  const TWorldRect d = DoubledAboutCentre({1, 2, 5, 4});
  EXPECT_DOUBLE_EQ(d.x0, -1);
  EXPECT_DOUBLE_EQ(d.y0, 1);
  EXPECT_DOUBLE_EQ(d.x1, 7);
  EXPECT_DOUBLE_EQ(d.y1, 5);
}

// A bar of 1000 pixels, a page 100, a line 10, at 300: steps, the thumb,
// the ends, and no step past either end.
TEST(ScrollArea, PositionOfEachScrollCode)
{
  TScrollLayout layout;
  layout.total[1] = 1000, layout.page[1] = 100, layout.line[1] = 10, layout.position[1] = 300;
  const struct {
    int code, thumb, expected;
  } cases[] = {{scrollLineUp, 0, 290},  {scrollLineDown, 0, 310},
               {scrollPageUp, 0, 200},  {scrollPageDown, 0, 400},
               {scrollThumb, 650, 650}, {scrollThumb, 5000, 900},
               {scrollThumb, -5, 0},    {scrollTop, 0, 0},
               {scrollBottom, 0, 900},  {99, 0, 300}};
  for (const auto& c : cases)
    EXPECT_EQ(ScrollPosition(layout, 1, c.code, c.thumb), c.expected) << c.code << " " << c.thumb;
  layout.position[1] = 5;
  EXPECT_EQ(ScrollPosition(layout, 1, scrollPageUp, 0), 0);
  layout.position[1] = 895;
  EXPECT_EQ(ScrollPosition(layout, 1, scrollPageDown, 0), 900);
  // An empty bar (a line of 0 pixels still moves, but never past its end).
  EXPECT_EQ(ScrollPosition(TScrollLayout(), 0, scrollLineDown, 0), 0);
  EXPECT_EQ(ScrollPosition(layout, 2, scrollTop, 0), 0);
}

} // namespace
