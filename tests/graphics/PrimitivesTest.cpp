/*
 * Tests the drawing operations of TDoubleDC at two levels, and the clipping functions beneath
 * them. CaptureDC takes the shapes just before they would be projected and keeps them in world
 * coordinates, which suits the geometry of circles, arcs and wide lines. The other fixture tests
 * let a plain TDoubleDC draw on a recording device and compare its calls as text, with pixels,
 * rounding and limits included. The fixture's view has one world unit to a pixel, so expected
 * pixels can be worked out by hand.
 */
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "GraphicsTestSupport.h"
#include "graphics/Clipping.h"
#include "graphics/DoubleDC.h"
#include "PixelView.h"
#include "graphics/ViewState.h"
#include "platform/core/RecordingDC.h"

namespace {

const double pi = std::acos(-1.0);

// The world point at the centre of pixel (x, y) of a 100-high view.
T3DPoint W(double x, double y)
{
  // Device rows count downwards and world y upwards: W(10, 10) is (10.5, 89.5).
  return {x + 0.5, 100 - y - 0.5, 0};
}

// Keeps what the geometric operations hand on, in world coordinates.
class CaptureDC : public TDoubleDC {
public:
  using TDoubleDC::DrawLine;
  using TDoubleDC::TDoubleDC;

  struct Shape {
    std::string kind;
    std::vector<T3DPoint> points;
    // The last argument of DrawPolyline3D; 1 closes the polyline back to its first point.
    int extra = 0;
  };
  std::vector<Shape> shapes;

  void DrawPolyline3D(const T3DPoint* p, int n, int extra) override { Add("polyline", p, n, extra); }
  void FillPolygon3D(const T3DPoint* p, int n) override { Add("fill", p, n, 0); }
  void DrawLine(const T3DPoint& a, const T3DPoint& b) override
  {
    const T3DPoint p[2] = {a, b};
    Add("line", p, 2, 0);
  }

private:
  void Add(const char* kind, const T3DPoint* p, int n, int extra)
  {
    Shape s{kind, {}, extra};
    // The matrix is applied at the time of the call, since an operation may draw under a matrix of
    // its own and drop it before it returns.
    const TTrfMatrix& m = GetViewState()->GetCurrentMatrix();
    for (int i = 0; i < n; ++i)
      s.points.push_back(TransformPoint(m.m, p[i]));
    shapes.push_back(s);
  }
};

struct PrimitiveFixture : ::testing::Test {
  PrimitiveFixture() : device(200, 100) { SetPixelView(view, 200, 100); }
  TViewState view;
  // A CaptureDC or TDoubleDC is made inside the test body, so it goes before the view and device
  // it points to.
  CRecordingDC device;
};

double Distance(const T3DPoint& a, const T3DPoint& b)
{
  return a.Subtract(b).Length();
}

} // namespace

TEST_F(PrimitiveFixture, CircleSegmentsFollowTheScale)
{
  const struct {
    double windowWidth; // world width of the 200-pixel view
    double radius;
    // The number follows the radius in pixels: 1 and 10 pixels give 8, 100 give 32 and 1000 give
    // 128. The last two cases reach 10 and 1000 pixels by changing the window, not the circle.
    int segments;
  } cases[] = {{200, 1000, 128}, {200, 100, 32}, {200, 1, 8}, {2000, 100, 8}, {2, 10, 128}};
  for (const auto& c : cases) {
    T2DRect window(0, 0, c.windowWidth, c.windowWidth / 2);
    view.SetWindow(window, false);
    CaptureDC dc(&device, &view, nullptr, nullptr);
    dc.DrawCircle(T3DPoint(5, 6, 7), c.radius, 0);
    dc.DrawCircle(T2DPoint(5, 6), c.radius, true);
    ASSERT_EQ(dc.shapes.size(), 2u);
    EXPECT_EQ(dc.shapes[0].kind, "polyline");
    // The polyline is closed by its flag, so the first point is not repeated and there are as many
    // points as segments. Open arcs have one point more.
    EXPECT_EQ(int(dc.shapes[0].points.size()), c.segments) << c.radius;
    EXPECT_EQ(dc.shapes[0].extra, 1);
    EXPECT_EQ(dc.shapes[1].kind, "fill");
    EXPECT_EQ(int(dc.shapes[1].points.size()), c.segments);
    for (const T3DPoint& p : dc.shapes[0].points) {
      EXPECT_NEAR(std::hypot(p.x - 5, p.y - 6), c.radius, 1e-9 * c.radius);
      EXPECT_EQ(p.z, 0) << "circles lie in z = 0";
    }
  }
}

TEST_F(PrimitiveFixture, ArcsSweepCounterclockwise)
{
  CaptureDC dc(&device, &view, nullptr, nullptr);
  // Angles are in degrees. The end lies below the start, so the sweep goes on through 360: 20
  // degrees, not 340 backwards.
  dc.DrawArc(T2DPoint(100, 50), 40, 350, 10, 0);
  // Equal angles mean an arc of no length, not a full circle; the nine points coincide.
  dc.DrawArc(T2DPoint(100, 50), 40, 0.5, 0.5, 1);
  // The radius comes from the start point, 10. The end point (0, 3) gives only a direction, so the
  // arc ends at (0, 10).
  dc.DrawArcCentreStartEnd(T2DPoint(0, 0), T2DPoint(10, 0), T2DPoint(0, 3), true);
  dc.DrawArcCentreStartEnd(T2DPoint(0, 0), T2DPoint(10, 0), T2DPoint(0, 3), false);
  ASSERT_EQ(dc.shapes.size(), 4u);

  const auto& sweep = dc.shapes[0].points;
  ASSERT_EQ(sweep.size(), 9u); // 8 segments for 20 degrees at this scale
  EXPECT_NEAR(std::atan2(sweep.front().y - 50, sweep.front().x - 100), -10 * pi / 180, 1e-12);
  EXPECT_NEAR(std::atan2(sweep.back().y - 50, sweep.back().x - 100), 10 * pi / 180, 1e-12);
  EXPECT_NEAR(std::atan2(sweep[4].y - 50, sweep[4].x - 100), 0, 1e-12) << "through 0, not the long way";

  const auto& still = dc.shapes[1].points;
  ASSERT_EQ(still.size(), 9u);
  EXPECT_TRUE(
      std::all_of(still.begin(), still.end(), [&](const T3DPoint& p) { return Distance(p, still[0]) == 0; }));

  // With the direction set the arc runs from the start to the end (a
  // quarter turn of radius 10); without it from the end round to the start.
  const auto& ccw = dc.shapes[2].points;
  EXPECT_NEAR(Distance(ccw.front(), T3DPoint(10, 0, 0)), 0, 1e-12);
  EXPECT_NEAR(Distance(ccw.back(), T3DPoint(0, 10, 0)), 0, 1e-12);
  const auto& cw = dc.shapes[3].points;
  EXPECT_NEAR(Distance(cw.front(), T3DPoint(0, 10, 0)), 0, 1e-12);
  EXPECT_NEAR(Distance(cw.back(), T3DPoint(10, 0, 0)), 0, 1e-12);
  // The sweep is still counterclockwise, from 90 to 360 degrees, so its middle is 90 + 270 / 2 =
  // 225.
  const double mid = 225 * pi / 180;
  EXPECT_NEAR(Distance(cw[cw.size() / 2], T3DPoint(10 * std::cos(mid), 10 * std::sin(mid), 0)), 0, 1e-12)
      << "three quarters round";
}

TEST_F(PrimitiveFixture, ArcThroughThreePoints)
{
  T2DRect fine(0, 0, 0.02, 0.01); // 1e-4 world units a pixel: 128 segments
  view.SetWindow(fine, false);
  // A circle of radius 5 about c in a tilted plane.
  const T3DPoint c(1, 2, 3);
  const T3DPoint u = ScaleVector3D(1 / std::sqrt(2.0), T3DPoint(1, 0, 1));
  const T3DPoint v(0, 1, 0);
  // u and v are perpendicular and of length 1, so the point lies exactly 5 from c whatever the
  // angle.
  auto on = [&](double a) {
    return c.Add(ScaleVector3D(5 * std::cos(a), u)).Add(ScaleVector3D(5 * std::sin(a), v));
  };
  const T3DPoint p1 = on(0.2), p2 = on(1.9), p3 = on(3.5);
  CaptureDC dc(&device, &view, nullptr, nullptr);
  dc.DrawArc3D(p1, p2, p3);
  ASSERT_EQ(dc.shapes.size(), 1u);
  const auto& arc = dc.shapes[0].points;
  ASSERT_EQ(arc.size(), 129u);
  for (const T3DPoint& p : arc)
    EXPECT_NEAR(Distance(p, c), 5, 1e-9);
  EXPECT_NEAR(Distance(arc.front(), p1), 0, 1e-9);
  EXPECT_NEAR(Distance(arc.back(), p3), 0, 1e-9);
  double nearest = 1e9;
  for (const T3DPoint& p : arc)
    nearest = std::min(nearest, Distance(p, p2));
  // The middle point need not be a vertex, but one must lie within a step of about 0.129 of it. An
  // arc taking the other way round would miss it by far more.
  EXPECT_LT(nearest, 5 * (3.5 - 0.2) / 128) << "the arc passes the middle point";
  // The arc is drawn in its own plane; whatever was pushed for that must be popped again.
  EXPECT_EQ(view.GetStackDepth(), 1);

  // Collinear points: the straight line from the first to the third.
  dc.shapes.clear();
  // No circle passes through these points, so the request has to end in DrawLine.
  dc.DrawArc3D(T3DPoint(0, 0, 1), T3DPoint(1, 1, 2), T3DPoint(3, 3, 4));
  ASSERT_EQ(dc.shapes.size(), 1u);
  EXPECT_EQ(dc.shapes[0].kind, "line");
  EXPECT_NEAR(Distance(dc.shapes[0].points[0], T3DPoint(0, 0, 1)), 0, 1e-12);
  EXPECT_NEAR(Distance(dc.shapes[0].points[1], T3DPoint(3, 3, 4)), 0, 1e-12);
}

TEST_F(PrimitiveFixture, WidePolylines)
{
  CaptureDC dc(&device, &view, nullptr, nullptr);
  const T2DPoint one[1] = {{0, 0}};
  dc.DrawWidePolyline(one, 1, 2, 0, 0);
  EXPECT_TRUE(dc.shapes.empty());

  // Side 1: the band lies right of the direction of travel.
  const T2DPoint two[2] = {{0, 0}, {10, 0}};
  dc.DrawWidePolyline(two, 2, 2, 0, 1);
  ASSERT_EQ(dc.shapes.size(), 1u);
  EXPECT_EQ(dc.shapes[0].kind, "fill");
  // The outline goes out along the given points and returns along the other edge, 2 below, as
  // right of +x is -y.
  const std::vector<T3DPoint> band = {{0, 0, 0}, {10, 0, 0}, {10, -2, 0}, {0, -2, 0}};
  ASSERT_EQ(dc.shapes[0].points.size(), 4u);
  for (size_t i = 0; i < 4; ++i)
    EXPECT_NEAR(Distance(dc.shapes[0].points[i], band[i]), 0, 1e-12) << i;

  // A closed square, centred: mitred corners one unit in and out.
  const T2DPoint square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  dc.DrawWidePolyline(square, 4, 2, 1, 0);
  ASSERT_EQ(dc.shapes.size(), 2u);
  const auto& ring = dc.shapes[1].points;
  // Two loops of five points, each repeating its first corner: the inner one forwards in 0 to 4,
  // the outer one backwards in 5 to 9. So 9 belongs to corner (0, 0) and 7 to (10, 10).
  ASSERT_EQ(ring.size(), 10u);
  EXPECT_NEAR(Distance(ring[0], T3DPoint(1, 1, 0)), 0, 1e-12);
  EXPECT_NEAR(Distance(ring[2], T3DPoint(9, 9, 0)), 0, 1e-12);
  EXPECT_NEAR(Distance(ring[4], T3DPoint(1, 1, 0)), 0, 1e-12) << "closed on the first corner";
  EXPECT_NEAR(Distance(ring[9], T3DPoint(-1, -1, 0)), 0, 1e-12);
  EXPECT_NEAR(Distance(ring[7], T3DPoint(11, 11, 0)), 0, 1e-12);
}

TEST_F(PrimitiveFixture, ConstructionLinesReachFarOut)
{
  T2DRect window(0, 0, 200, 100);
  view.SetWindow(window, false);
  // The reach is 10000 window diagonals, about 2236068 units here. The direction (3, 4) has length
  // 5, which gives the factors 0.6 and 0.8.
  const double L = 10000 * std::hypot(200, 100);
  CaptureDC dc(&device, &view, nullptr, nullptr);
  dc.DrawConstructionLine(T3DPoint(10, 20, 0), T3DPoint(13, 24, 0), 1);
  dc.DrawScreenAligned(T2DPoint(10, 20), T2DPoint(13, 24), false);
  ASSERT_EQ(dc.shapes.size(), 2u);
  const auto& ray = dc.shapes[0].points;
  // With the last argument 1 the line starts at its first point; the one drawn below starts L
  // behind it.
  EXPECT_NEAR(Distance(ray[0], T3DPoint(10, 20, 0)), 0, 1e-9);
  EXPECT_NEAR(Distance(ray[1], T3DPoint(10 + 0.6 * L, 20 + 0.8 * L, 0)), 0, 1e-6);
  const auto& line = dc.shapes[1].points;
  EXPECT_NEAR(Distance(line[0], T3DPoint(10 - 0.6 * L, 20 - 0.8 * L, 0)), 0, 1e-6);
  EXPECT_EQ(view.GetStackDepth(), 1);
}

// ------------------------------------------------------------ device calls

TEST_F(PrimitiveFixture, PolylinesWithinAndBeyondTheLimits)
{
  TDoubleDC dc(&device, &view, nullptr, nullptr);
  const T3DPoint inside[3] = {W(10, 10), W(50, 10), W(50, 40)};
  dc.DrawPolyline3D(inside, 3, 1);
  EXPECT_EQ(device.Calls(), (std::vector<std::string>{"Polyline(10,10 50,10 50,40 10,10)"}));

  device.Clear();
  // A polyline that leaves the limits is split into single segments. The side at x = 20000 lies
  // wholly outside and makes no call, so the pen is moved to (8192,50) for the last one.
  const T3DPoint beyond[4] = {W(10, 10), W(20000, 10), W(20000, 50), W(10, 50)};
  dc.DrawPolyline3D(beyond, 4, 0);
  EXPECT_EQ(device.Calls(), (std::vector<std::string>{"MoveTo(10,10)", "LineTo(8192,10)", "MoveTo(8192,50)",
                                                      "LineTo(10,50)"}));

  // Beyond the clip box on both axes: nothing, except on a metafile.
  device.Clear();
  // Outside the 200 by 100 view but well within the coordinate limits, so here it is the view that
  // drops the line.
  const T3DPoint away[2] = {W(300, 200), W(400, 300)};
  dc.DrawPolyline3D(away, 2, 0);
  EXPECT_TRUE(device.calls.empty());
  device.SetMetafile(true);
  dc.DrawPolyline3D(away, 2, 0);
  EXPECT_EQ(device.Calls(), (std::vector<std::string>{"Polyline(300,200 400,300)"}));
  device.SetMetafile(false);

  // Projected far past the integer range, still clipped to the limits.
  device.Clear();
  // An int cannot hold 1e12, so the cut has to be made on doubles before the conversion to pixels.
  const T3DPoint huge[2] = {W(-1e12, 30), W(1e12, 30)};
  dc.DrawPolyline3D(huge, 2, 0);
  EXPECT_EQ(device.Calls(), (std::vector<std::string>{"MoveTo(-8191,30)", "LineTo(8192,30)"}));
}

TEST_F(PrimitiveFixture, LineSequencesAcrossTheLimits)
{
  TDoubleDC dc(&device, &view, nullptr, nullptr);
  // From beyond the limits into view: only the part within them.
  dc.BeginPrimitiveAt(3, W(20000, 50));
  dc.LineToPoint(W(100, 50));
  // Out and back in: the second segment starts where the first one ended,
  // not where it was cut.
  dc.BeginPrimitive(3, W(0, 0).x, W(0, 0).y, 0);
  dc.LineTo(W(20000, 0).x, W(20000, 0).y, 0);
  // On the way from (20000, 0) to (0, 100) the limit x = 8192 is met at y = 100 x 11808 / 20000,
  // about 59. Starting from the cut end would have given y = 0.
  dc.LineToPoint(W(0, 100));
  dc.EndPrimitive();
  EXPECT_EQ(device.Calls(),
            (std::vector<std::string>{"MoveTo(20000,50)", "MoveTo(8192,50)", "LineTo(100,50)", "MoveTo(0,0)",
                                      "MoveTo(0,0)", "LineTo(8192,0)", "MoveTo(8192,59)", "LineTo(0,100)"}));
}

TEST_F(PrimitiveFixture, PointsLinesAndRectangles)
{
  TDoubleDC dc(&device, &view, nullptr, nullptr);
  dc.DrawLine(W(30, 40), W(30, 40));
  // A point is a stroke one pixel down, (5,6) to (5,7), because GDI's LineTo leaves out its end
  // pixel.
  dc.DrawPoint(W(5, 6).x, W(5, 6).y, 0, 0);
  dc.DrawLine(T2DPoint(10.5, 89.5), T2DPoint(20.5, 89.5));
  dc.DrawRect(T2DPoint(10.5, 89.5), T2DPoint(20.5, 79.5));
  // World y 20 to 40 becomes rows 80 to 60. GDI's Rectangle leaves out the right and bottom edges,
  // so 30 and 80 are passed as 31 and 81.
  dc.FillRect(T2DPoint(10, 20), T2DPoint(30, 40));
  dc.FillRectRecord(T2DRect(10, 20, 30, 40));
  EXPECT_EQ(device.Calls(), (std::vector<std::string>{"MoveTo(30,40)", "LineTo(30,40)", "MoveTo(5,6)",
                                                      "LineTo(5,7)", "MoveTo(10,10)", "LineTo(20,10)",
                                                      "Polyline(10,10 20,10 20,20 10,20 10,10)",
                                                      "Rectangle(10,60,31,81)", "Rectangle(10,60,31,81)"}));
}

// Corners far beyond the view (a load kilometres off a small slab, or a
// damaged coordinate) are held at the device's limits, never wrapped.
TEST_F(PrimitiveFixture, FarFilledRectanglesStayWithinTheLimits)
{
  // The corners are held first and the one pixel for the open edge is added after that, hence
  // 8193. A rectangle wholly beyond the limits shrinks to a single pixel at their corner.
  const struct {
    T2DPoint c1, c2;
    const char* call;
  } cases[] = {
      {{10, 20}, {5.5e303, 40}, "Rectangle(10,60,8193,81)"},
      {{-5.5e303, 20}, {30, 40}, "Rectangle(-8191,60,31,81)"},
      {{10, -5.5e303}, {30, 5.5e303}, "Rectangle(10,-8191,31,8193)"},
      {{1e12, 1e12}, {2e12, 2e12}, "Rectangle(8192,-8191,8193,-8190)"},
  };
  for (const auto& c : cases) {
    TDoubleDC dc(&device, &view, nullptr, nullptr);
    // Drops the rectangle of the case before, so that one call is compared.
    device.Clear();
    dc.FillRect(c.c1, c.c2);
    EXPECT_EQ(device.Calls(), std::vector<std::string>{c.call}) << c.call;
  }
}

TEST_F(PrimitiveFixture, SmallCirclesAreOutlinedEllipses)
{
  TDoubleDC dc(&device, &view, nullptr, nullptr);
  dc.SetColor(2, 0x00FF00);
  device.Clear();
  // The null brush keeps the ellipse unfilled, and the green brush is selected again afterwards.
  // The centre is pixel (50, 50) and the radius comes to 10 pixels.
  dc.DrawCircle2D(T2DPoint(50.5, 49.5), 10.2);
  EXPECT_EQ(device.Calls(), (std::vector<std::string>{"SelectBrush(1,0x000000)", "Ellipse(40,40,60,60)",
                                                      "SelectBrush(0,0x00FF00)"}));
  // A circle larger than the view is a polyline.
  device.Clear();
  dc.DrawCircle2D(T2DPoint(50, 50), 500);
  ASSERT_EQ(device.calls.size(), 1u);
  EXPECT_EQ(device.calls[0].rfind("Polyline(", 0), 0u);
}

TEST_F(PrimitiveFixture, PolygonsAreSkippedOrClipped)
{
  TDoubleDC dc(&device, &view, nullptr, nullptr);
  const T3DPoint away[3] = {W(300, 200), W(400, 200), W(400, 300)};
  dc.FillPolygon3D(away, 3);
  EXPECT_TRUE(device.calls.empty());
  const T3DPoint triangle[3] = {W(10, 10), W(60, 10), W(10, 60)};
  dc.FillTriangleArray(triangle);
  const T2DPoint quad[4] = {{10.5, 89.5}, {20.5, 89.5}, {20.5, 79.5}, {10.5, 79.5}};
  dc.FillPolygon2D(quad, 4);
  // Points of x, y, z, w: 21 / 2 and 179 / 2 give (10.5, 89.5), which is pixel (10,10).
  const double homogeneous[8] = {21, 179, 0, 2, 41, 179, 0, 2};
  dc.FillPolygon4D(homogeneous, 2, 1);
  // Cutting off both far corners makes five points of three. The slanted sides meet the limits at
  // 10 + 80 x 11808 / 20000, about 57.
  const T3DPoint wide[3] = {W(-20000, 10), W(20000, 10), W(0, 90)};
  dc.FillPolygon3D(wide, 3);
  EXPECT_EQ(device.Calls(), (std::vector<std::string>{
                                "Polygon(10,10 60,10 10,60)", "Polygon(10,10 20,10 20,20 10,20)",
                                "Polygon(10,10 20,10)", "Polygon(-8191,10 8192,10 8192,57 0,90 -8191,57)"}));
}

TEST_F(PrimitiveFixture, DashedLineOnTheDevice)
{
  TDoubleDC dc(&device, &view, nullptr, nullptr);
  // Twelve units: two periods of a 4-unit dash and three dots.
  const T3DPoint p1 = W(10, 50);
  dc.DrawPatternLine(p1, p1.Add(T3DPoint(12, 0, 0)));
  std::vector<std::string> strokes, expected;
  // A dash or dot ends in one LineTo, so these calls list the stroke ends: the dash at 4 units,
  // the dots at 4.5, 5 and 5.5, and the same again 6 units on.
  for (const std::string& c : device.calls)
    if (c.rfind("LineTo", 0) == 0)
      strokes.push_back(c);
  for (double period : {0.0, 6.0})
    for (double s : {4.0, 4.5, 5.0, 5.5}) {
      const CPoint p = view.WorldToWindow(p1.Add(T3DPoint(period + s, 0, 0)));
      expected.push_back("LineTo(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")");
    }
  EXPECT_EQ(strokes, expected);

  // A line from far outside: the periods before the limit are skipped,
  // nothing reaches beyond it, and the dashes keep their phase.
  device.Clear();
  dc.DrawPatternLine(W(-30000, 20), W(50, 20));
  int dashes = 0;
  for (const std::string& c : device.calls) {
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(c.c_str(), "%*[A-Za-z](%d,%d)", &x, &y), 2) << c;
    EXPECT_GE(x, -8191) << c;
    EXPECT_LE(x, 8192) << c;
    EXPECT_EQ(y, 20) << c;
  }
  for (size_t i = 1; i < device.calls.size(); ++i) {
    int x0, y0, x1, y1;
    // A stroke of 4 pixels is a whole dash; dots and a dash cut at the limit are passed over.
    if (std::sscanf(device.calls[i - 1].c_str(), "MoveTo(%d,%d)", &x0, &y0) == 2 &&
        std::sscanf(device.calls[i].c_str(), "LineTo(%d,%d)", &x1, &y1) == 2 && x1 - x0 == 4) {
      // Dashes start at multiples of 6 from the line's true start at -30000, not from the cut. The
      // first whole one within the limits can start at -8190, as 21810 is 6 x 3635.
      EXPECT_EQ(((x0 + 30000) % 6 + 6) % 6, 0) << "dash at " << x0;
      ++dashes;
    }
  }
  EXPECT_NEAR(dashes, (8191 + 50) / 6, 2);
}

// ------------------------------------------------------------ clipping

TEST(Clipping, SegmentCases)
{
  const T2DRect rect(0, 0, 10, 10);
  const struct {
    const char* name;
    double x0, y0, x1, y1;
    // 0 means nothing is left. Otherwise bit 1 is set, with 2 added when the start was moved and 4
    // when the end was, so 7 means both.
    int result;
    double cx0, cy0, cx1, cy1;
  } cases[] = {
      {"inside", 1, 1, 9, 9, 1, 1, 1, 9, 9},
      {"end cut", 5, 5, 15, 5, 5, 5, 5, 10, 5},
      {"start cut", -5, 5, 5, 5, 3, 0, 5, 5, 5},
      {"both cut", -5, -5, 15, 15, 7, 0, 0, 10, 10},
      {"beside", -5, 11, 15, 11, 0, -5, 11, 15, 11},
      {"missing a corner", -2, 9, 2, 13, 0, -2, 9, 2, 13},
      {"through a corner", -1, 9, 2, 12, 7, 0, 10, 0, 10},
      {"point inside", 3, 3, 3, 3, 1, 3, 3, 3, 3},
      {"point outside", 13, 3, 13, 3, 0, 13, 3, 13, 3},
      {"on the edge", 0, -5, 0, 5, 3, 0, 0, 0, 5},
  };
  for (const auto& c : cases) {
    double x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
    EXPECT_EQ(ClipSegmentToRect(x0, y0, x1, y1, rect), c.result) << c.name;
    // For a result of 0 the coordinates are not compared.
    if (c.result) {
      EXPECT_DOUBLE_EQ(x0, c.cx0) << c.name;
      EXPECT_DOUBLE_EQ(y0, c.cy0) << c.name;
      EXPECT_DOUBLE_EQ(x1, c.cx1) << c.name;
      EXPECT_DOUBLE_EQ(y1, c.cy1) << c.name;
    }
  }
  // The rectangle is given with its corners swapped and must work all the same. At x = 0 the line
  // is at 5.5, at x = 10 at 5.75, and both round to 6.
  CPoint a{-20, 5}, b{20, 6};
  EXPECT_EQ(ClipIntSegment(a, b, CRect{10, 10, 0, 0}), 7);
  EXPECT_EQ(a.x, 0);
  EXPECT_EQ(a.y, 6); // 5.5 rounds away from zero
  EXPECT_EQ(b.x, 10);
  EXPECT_EQ(b.y, 6);
  EXPECT_EQ(RoundPoint(-2.5, 2.5).x, -3);
}

TEST(Clipping, RangesOverlap)
{
  // The answer is 0 only when the rectangles are apart in both x and y. A 1 is therefore no proof
  // that they meet, only that the cheap rejection does not apply.
  const CRect box{0, 0, 100, 100};
  EXPECT_EQ(RangesOverlap(CRect{10, 10, 20, 20}, box), 1);
  EXPECT_EQ(RangesOverlap(CRect{-50, -50, 200, 200}, box), 1);
  EXPECT_EQ(RangesOverlap(CRect{200, 10, 300, 20}, box), 1) << "overlapping in y is enough";
  EXPECT_EQ(RangesOverlap(CRect{200, 200, 300, 300}, box), 0);
  EXPECT_EQ(RangesOverlap(CRect{100, 100, 120, 120}, box), 1) << "touching";
}

namespace {

double ShoelaceArea(const std::vector<CPoint>& p)
{
  double twice = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const CPoint& a = p[i];
    // The index wraps, so the last point joins the first. Taking the absolute value at the end
    // makes the direction of travel irrelevant, and an empty polygon has area 0.
    const CPoint& b = p[(i + 1) % p.size()];
    twice += double(a.x) * b.y - double(b.x) * a.y;
  }
  return std::fabs(twice) / 2;
}

} // namespace

// Areas of polygons clipped to the device's range, against the areas that
// shapely computes for the same intersections (make_clip_areas.py).
TEST(Clipping, PolygonAreasMatchAnOutsideComputation)
{
  std::ifstream in(MIRANDEL_TEST_DATA "/graphics/clip_areas.txt");
  ASSERT_TRUE(in);
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    // A line holds a name, a bar, the number of points, their x and y pairs and then the expected
    // area.
    const size_t bar = line.find('|');
    const std::string name = line.substr(0, bar);
    std::istringstream fields(line.substr(bar + 1));
    int n = 0;
    fields >> n;
    std::vector<double> xy(2 * size_t(n));
    for (double& v : xy)
      fields >> v;
    double expected = 0;
    fields >> expected;
    std::vector<CPoint> clipped;
    ClipPolygonToRect(xy.data(), n, ToDoubleRect(GDI_LIMIT_RECT), clipped);
    for (const CPoint& p : clipped) {
      EXPECT_GE(p.x, -8191) << name;
      EXPECT_LE(p.y, 8192) << name;
    }
    // Rounding to pixels moves the cut edges by at most half a pixel.
    EXPECT_NEAR(ShoelaceArea(clipped), expected, 4 * 16384 * 0.5 + 1) << name;
    ++cases;
  }
  // Without this count an empty or shortened data file would pass.
  EXPECT_EQ(cases, 7);
}
