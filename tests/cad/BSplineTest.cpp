// The B-spline entity: knots, ends, closing, plane test, info text, edits,
// archive and the journal record of its geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cad/CadDocument.h"
#include "cad/PointExpectations.h"
#include "cad/SnapSegment.h"
#include "cad/drawing/DrawingFile.h"
#include "cad/entities/BSpline.h"
#include "cad/entities/CurveRecords.h"
#include "cad/entities/Line.h"
#include "foundation/ClassManager.h"
#include "foundation/CommandJournal.h"
#include "foundation/Part.h"
#include "graphics/DoubleDC.h"
#include "graphics/TrfMatrix.h"
#include "graphics/ViewState.h"
#include "platform/core/Archive.h"
#include "platform/core/RecordingDC.h"
#include "sections/GeometryClassManager.h"

namespace {

// The fourth coordinate stays 0 for curves without weights of their own; the rational quarter
// circle below carries each point's weight there instead.
std::vector<T4DPoint> Points(std::initializer_list<T3DPoint> xyz)
{
  std::vector<T4DPoint> out;
  for (const T3DPoint& p : xyz)
    out.push_back(T4DPoint{p.x, p.y, p.z, 0.0});
  return out;
}

// Bare command around ExchangeGeometry; it ignores the two integer arguments and does not own the
// spline.
struct SplineEdit : TCommand {
  TBSpline* spline = nullptr;
  int Execute(TCommandJournal* journal, std::intptr_t, std::intptr_t) override
  {
    return spline->ExchangeGeometry(0, journal);
  }
};

// Keeps the polylines and, as a vertex context, the point markers.
class MarkerDC : public TDoubleDC {
public:
  MarkerDC(CDC* device, TViewState* view) : TDoubleDC(device, view, nullptr, nullptr) {}
  int GetKind() const override { return 3; }
  void VertexAt(const T3DPoint& p) override { markers.push_back(p); }
  // The points are kept as they come and are not passed on to the base class, so the tests can
  // count and compare them.
  void DrawPolylineArray2D(const std::vector<T2DPoint>& points, bool) override
  {
    polylines.push_back(points);
  }
  std::vector<T3DPoint> markers;
  std::vector<std::vector<T2DPoint>> polylines;
};

} // namespace

TEST(BSpline, UniformKnotsFollowTheControlPoints)
{
  // A curve of n points and degree d needs n + d + 1 knots: 5 + 3 + 1 = 9. The end knots stand d +
  // 1 times so that the curve begins and ends on its outer control points, which leaves n - d - 1
  // inside, here one at 0.5.
  const struct {
    std::vector<T4DPoint> points;
    int degree;
    std::vector<double> knots;
  } cases[] = {
      {Points({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}}), 3, {0, 0, 0, 0, 1, 1, 1, 1}},
      {Points({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}}), 3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}},
      {Points({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}), 2, {0, 0, 0, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    TBSpline spline(c.points, false, 7);
    // The degree has to be set first, because SetUniformKnots builds the knots for the degree it
    // finds.
    spline.GetSpline().SetDegree(c.degree);
    ASSERT_EQ(spline.SetUniformKnots(), 1);
    EXPECT_EQ(spline.GetSpline().GetKnots(), c.knots);
    EXPECT_EQ(spline.GetSpline().GetWeights(), std::vector<double>(c.points.size(), 1.0));
    EXPECT_EQ(spline.GetDefiningPointCount(), int(c.points.size()));
    const T3DPoint last = spline.GetEndPoint2(1);
    EXPECT_EQ(last.x, c.points.back().x);
    EXPECT_EQ(spline.GetId(), 7);
  }
  TBSpline single(Points({{0, 0, 0}}), false, 1);
  // One point is too few for a curve: the call returns 0 and the spline counts as empty, with
  // length 0.
  EXPECT_EQ(single.SetUniformKnots(), 0);
  EXPECT_TRUE(single.IsEmpty());
  EXPECT_EQ(single.GetLength(), 0.0);
}

TEST(BSpline, TwoPointsOnASegmentMeasureItsLength)
{
  // Four control points at equal steps on a line make x = 3u, so distances along the curve are
  // plain x values and can be checked directly.
  TBSpline spline(Points({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}), false, 1);
  ASSERT_EQ(spline.SetUniformKnots(), 1);
  EXPECT_NEAR(spline.GetLength(), 3.0, 1e-12);
  T3DPoint p, t;
  ASSERT_EQ(spline.GetPointAtDistance(1.25, p), 1);
  EXPECT_NEAR(p.x, 1.25, 1e-9);
  double s = 0;
  // The point is 5 away from the curve and is still accepted, with s the distance along the curve
  // to its foot at x = 2. The arc's ProjectPoint refuses a point off the curve.
  ASSERT_EQ(spline.ProjectPoint(T3DPoint(2, 5, 0), s), 1);
  EXPECT_NEAR(s, 2.0, 1e-9);
  ASSERT_EQ(spline.GetTangentAtDistance(1.0, t), 1);
  EXPECT_NEAR(t.y, 0.0, 1e-12);
  EXPECT_GT(t.x, 0.0);
  EXPECT_EQ(spline.GetTangentAtDistance(4.0, t), 0);
  // A line across it meets it once.
  TLine line(T3DPoint(1.5, -1, 0), T3DPoint(1.5, 1, 0), 2);
  std::vector<T3DPoint> hits;
  ASSERT_EQ(spline.Intersect(&line, hits, 0), 1);
  EXPECT_NEAR(hits.at(0).x, 1.5, 1e-12);
  hits.clear();
  EXPECT_EQ(line.Intersect(&spline, hits, 0), 1);
}

TEST(BSpline, ClosedTestsAndInfoText)
{
  TBSpline loop(Points({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {0, 0, 0}}), false, 3);
  ASSERT_EQ(loop.SetUniformKnots(), 1);
  EXPECT_EQ(loop.IsClosed(), 1);
  TBSpline closed(Points({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1.5, 0}}), false, 4);
  // Close makes the knots itself, so SetUniformKnots is not called here. GetSpline gives direct
  // access to the curve, and MarkChanged tells the entity that it was changed from there.
  closed.GetSpline().Close();
  closed.MarkChanged();
  // Its polygon ends with the last point it was closed from.
  EXPECT_EQ(closed.IsClosed(), 0);
  std::string text;
  ASSERT_EQ(closed.GetInfoText(text), 1);
  // Four points become eight when closed, and degree 3 then needs 8 + 3 + 1 = 12 knots. rfind with
  // position 0 tests for a prefix.
  EXPECT_EQ(text.rfind("\r\n\tB-SPLINE chiusa\t#4", 0), 0u) << text;
  EXPECT_NE(text.find("# Punti di controllo: 8"), std::string::npos);
  EXPECT_NE(text.find("# Nodi: 12"), std::string::npos);
  // A closed curve's ends meet.
  const T3DPoint a = closed.GetEndPoint2(0), b = closed.GetEndPoint2(1);
  EXPECT_NEAR(a.Subtract(b).Length(), 0.0, 1e-12);
  // Its nearest-point snap searches the period only: the point at u = 5.5
  // (scipy's BSpline over the knots 0..11) is its own foot.
  PlainMapping view;
  T3DPoint out;
  int kind = 0;
  const T3DPoint on(0.08333333333333333, 0.7395833333333334, 0);
  EXPECT_GE(closed.FindSnapPoint({&closed, {}, 1}, on, on, &view, snapNearest, out, kind, {}), 0.0);
  EXPECT_EQ(kind, snapNearest);
  EXPECT_NEAR(out.x, on.x, 1e-8);
  EXPECT_NEAR(out.y, on.y, 1e-8);
}

TEST(BSpline, PlaneTestTransformAndGrips)
{
  TBSpline spline(Points({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}}), false, 1);
  ASSERT_EQ(spline.SetUniformKnots(), 1);
  TTrfMatrix plane;
  plane.SetIdentity();
  EXPECT_EQ(spline.LiesInPlane(plane), 1);
  // An offset of 0.001 in one control point is enough to leave the plane z = 0; it is taken back
  // before the curve is moved.
  spline.GetSpline().ControlPoints()[2].z = -0.001;
  EXPECT_EQ(spline.LiesInPlane(plane), 0);
  spline.GetSpline().ControlPoints()[2].z = 0;

  const double before = spline.GetLength();
  TTrfMatrix move;
  move.SetIdentity();
  move.Translate(10, 20, 0);
  spline.Transform(move, 0);
  EXPECT_EQ(spline.GetEndPoint2(0).x, 10.0);
  // w is 0 and stays so: the move must be added to x, y and z directly, since a homogeneous
  // product with w = 0 would drop it.
  EXPECT_EQ(spline.GetSpline().GetControlPoints()[0].w, 0.0);
  EXPECT_NEAR(spline.GetLength(), before, 1e-12);
  T2DRect rect;
  spline.GetBoundingRect(rect, nullptr);
  EXPECT_NEAR(rect.x1, 10.0, 1e-12);
  EXPECT_NEAR(rect.x2, 13.0, 1e-12);

  // Four control points have grips 0 to 3, so index 4 is out of range and must change nothing.
  // Grip 3 is the last control point, which is also the curve's end.
  spline.MoveGripPoint(T3DPoint(99, 99, 0), 4);
  EXPECT_EQ(spline.GetEndPoint2(1).x, 13.0);
  spline.MoveGripPoint(T3DPoint(13, 5, 0), 3);
  EXPECT_EQ(spline.GetEndPoint2(1).y, 5.0);
  std::vector<std::unique_ptr<TKnotArray>> grips;
  // Both calls append an array of their own, hence at(0) and at(1). Mode 1 gives three grips here,
  // mode 3 one per control point.
  spline.AddGripPoints(grips, 1);
  EXPECT_EQ(grips.at(0)->GetSize(), 3);
  spline.AddGripPoints(grips, 3);
  EXPECT_EQ(grips.at(1)->GetSize(), 4);
}

TEST(BSpline, ReversalKeepsThePointSet)
{
  TBSpline spline(Points({{0, 0, 0}, {1, 2, 0}, {2, -1, 0}, {4, 1, 0}, {5, 0, 0}}), false, 1);
  ASSERT_EQ(spline.SetUniformKnots(), 1);
  spline.GetSpline().ControlPoints();
  const T4DPoint quarter = spline.GetSpline().PointAt(0.25);
  spline.ReverseChain(&spline);
  EXPECT_EQ(spline.GetEndPoint2(0).x, 5.0);
  // The knots 0, 0.5 and 1 are symmetric, so reversing maps u to 1 - u and the point from 0.25 is
  // found again at 0.75.
  const T4DPoint back = spline.GetSpline().PointAt(0.75);
  EXPECT_NEAR(back.x, quarter.x, 1e-12);
  EXPECT_NEAR(back.y, quarter.y, 1e-12);
}

TEST(BSpline, ArchiveThroughItsGeometryPosition)
{
  EnsureGeometryClassManager();
  // The class table is shared with other tests, so the entry found is kept and put back at the
  // end.
  const CRuntimeClass* old = GetGeometryClass(GEOMETRY_POS_BSPLINE);
  ASSERT_EQ(SetGeometryClass(GEOMETRY_POS_BSPLINE, RUNTIME_CLASS(TBSpline)), 1);
  EXPECT_EQ(FindClassManagerFor(RUNTIME_CLASS(TBSpline)), 0x02000023);
  TBSpline spline(Points({{0, 0, 0}, {1, 2, 0}, {2, -1, 0}, {4, 1, 0}}), false, 9);
  // Closed before writing, so that the closed flag has to survive the archive along with the
  // points and knots.
  spline.GetSpline().Close();
  CArchive out;
  WriteObjectById(out, spline);
  CArchive in(out.Bytes());
  const std::unique_ptr<TBSpline> read = ReadObjectById<TBSpline>(in, RUNTIME_CLASS(TBSpline));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetSpline().IsClosedCurve(), 1);
  EXPECT_NEAR(read->GetLength(), spline.GetLength(), 1e-12);
  SetGeometryClass(GEOMETRY_POS_BSPLINE, old);
}

TEST(BSpline, JournalRecordBringsTheGeometryBack)
{
  auto stream = std::make_unique<TMemoryJournalStream>();
  TMemoryJournalStream* bytes = stream.get();
  TCommandJournal journal(std::move(stream));
  TBSpline spline(Points({{0, 0, 0}, {1, 2, 0}, {2, -1, 0}, {4, 1, 0}}), false, 9);
  ASSERT_EQ(spline.SetUniformKnots(), 1);
  SplineEdit edit;
  edit.spline = &spline;
  journal.ExecuteAndRecord(&edit, 1);
  // The closed flag, the record's size, then the curve's own record.
  const std::vector<std::uint8_t>& recorded = bytes->Bytes();
  ASSERT_EQ(recorded.size(), 8u + 240u);
  TBSpline empty;
  // The first eight bytes belong to the entity's record, so they are skipped and the curve's own
  // Serialize reads the other 240.
  CArchive in(std::vector<std::uint8_t>(recorded.begin() + 8, recorded.end()));
  empty.GetSpline().Serialize(in);
  EXPECT_EQ(empty.GetSpline().GetKnots(), spline.GetSpline().GetKnots());
  EXPECT_NEAR(empty.GetLength(), spline.GetLength(), 1e-15);
}

TEST(BSpline, TextRecordReadsBackAndRefusesDamage)
{
  TBSpline spline(Points({{0, 0, 0}, {1, 2, 0}, {2, -1, 0.5}, {4, 1, 0}}), false, 9);
  ASSERT_EQ(spline.SetUniformKnots(), 1);
  spline.GetSpline().Close();
  std::ostringstream out;
  WriteCurveTextRecords(out, {&spline});
  // The header gives degree, control points, knots and weights; 8 points of degree 3 need 12
  // knots. The points follow as x, y, z and w.
  EXPECT_EQ(
      out.str().rfind("bspline\n  3.000000000000000 8.000000000000000 12.000000000000000 8.000000000000000\n"
                      "  0.000000000000000 0.000000000000000 0.000000000000000 0.000000000000000\n",
                      0),
      0u)
      << out.str();
  // A line record follows to show that the reader stops after the spline's last weight and goes on
  // with the next keyword.
  std::istringstream in(out.str() + "\nline\n  0 0 0\n  1 0 0\n");
  std::vector<std::unique_ptr<TEntity1D>> curves;
  std::string error;
  ASSERT_EQ(ReadCurveTextRecords(in, curves, error), 1) << error;
  ASSERT_EQ(curves.size(), 2u);
  const auto* read = dynamic_cast<const TBSpline*>(curves[0].get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetSpline().IsClosedCurve(), 1);
  EXPECT_NEAR(read->GetLength(), spline.GetLength(), 1e-12);

  // The good pattern is two points of degree 1 with 2 + 1 + 1 = 4 knots. The knots must not
  // decrease, counts must be whole, and there are either no weights or one per point, so a single
  // weight for two points is refused.
  const struct {
    const char* name;
    const char* text;
  } bad[] = {
      {"cut short", "bspline\n  1 2 4 0\n  0 0 0 0\n  1 1 0 0\n  0\n  0\n  1\n"},
      {"knot count", "bspline\n  1 2 3 0\n  0 0 0 0\n  1 1 0 0\n  0\n  0\n  1\n"},
      {"decreasing knots", "bspline\n  1 2 4 0\n  0 0 0 0\n  1 1 0 0\n  0\n  1\n  0\n  1\n"},
      {"degree 0", "bspline\n  0 2 3 0\n  0 0 0 0\n  1 1 0 0\n  0\n  0\n  1\n"},
      {"fractional count", "bspline\n  1 2.5 4 0\n"},
      {"huge count", "bspline\n  1 1e12 4 0\n"},
      {"not a number", "bspline\n  1 2 4 0\n  0 0 nan 0\n  1 1 0 0\n  0\n  0\n  1\n  1\n"},
      {"weight count", "bspline\n  1 2 4 1\n  0 0 0 0\n  1 1 0 0\n  0\n  0\n  1\n  1\n  1\n"},
  };
  for (const auto& c : bad) {
    std::istringstream text(c.text);
    std::vector<std::unique_ptr<TEntity1D>> none;
    EXPECT_EQ(ReadCurveTextRecords(text, none, error), 0) << c.name;
    EXPECT_TRUE(none.empty()) << c.name;
  }
  // The smallest good record: a straight line of degree 1.
  std::istringstream good("bspline\n  1 2 4 0\n  0 0 0 0\n  3 4 0 0\n  0\n  0\n  1\n  1\n");
  // back() picks the new curve, as the vector already held two when the call began. From (0, 0) to
  // (3, 4) the length is 5.
  ASSERT_EQ(ReadCurveTextRecords(good, curves, error), 1) << error;
  EXPECT_NEAR(curves.back()->GetLength(), 5.0, 1e-12);
}

TEST(BSpline, DrawsItsPolygonCurveAndKnotMarkers)
{
  TBSpline spline(Points({{0, 0, 0}, {1, 2, 0}, {2, -1, 0}, {4, 1, 0}, {5, 0, 0}}), false, 1);
  ASSERT_EQ(spline.SetUniformKnots(), 1);
  CRecordingDC device(200, 100);
  TViewState view;
  MarkerDC dc(&device, &view);
  // Five points of degree 3 give two spans, so the curve takes 2 * 128 + 1 = 257 samples. The
  // polygon is drawn first and the curve second.
  ASSERT_EQ(spline.Draw(&dc, 0), 1);
  ASSERT_EQ(dc.polylines.size(), 2u);
  EXPECT_EQ(dc.polylines[0].size(), 5u);   // the control polygon
  EXPECT_EQ(dc.polylines[1].size(), 257u); // 128 samples a span
  // Markers at the samples 0, 128 and 256: the knots 0, 0.5 and 1.
  ASSERT_EQ(dc.markers.size(), 3u);
  const double knots[] = {0, 0.5, 1};
  for (int i = 0; i < 3; ++i) {
    const T4DPoint p = spline.GetSpline().PointAt(knots[i]);
    EXPECT_NEAR(dc.markers[size_t(i)].x, p.x, 1e-12);
    EXPECT_NEAR(dc.markers[size_t(i)].y, p.y, 1e-12);
  }
  // An invisible curve shows its polygon only.
  spline.SetVisible(0);
  MarkerDC hidden(&device, &view);
  // The return tells whether the curve itself was drawn: it is 0 here although the polygon was.
  EXPECT_EQ(spline.Draw(&hidden, 0), 0);
  EXPECT_EQ(hidden.polylines.size(), 1u);
}

namespace {

const double kHalfRoot2 = std::sqrt(0.5);

// The quarter of the unit circle from (1, 0) to (0, 1) as a rational
// quadratic: the corner (1, 1) weighs √2/2, and each control point carries
// its weight as the records hold it.
std::unique_ptr<TBSpline> QuarterCircle()
{
  auto curve = std::make_unique<TBSpline>();
  curve->SetId(5);
  TBSplineHelper& spline = curve->GetSpline();
  spline.SetDegree(2);
  // The corner is given as plain (1, 1), not multiplied by its weight. At u = 0.5 this gives x =
  // (0.25 + 0.5 * 0.7071) / (0.25 + 0.5 * 0.7071 + 0.25) = 0.7071, on the circle; with equal
  // weights x and y would be 0.75, outside it.
  EXPECT_EQ(spline.SetControlPoints({{1, 0, 0, 1}, {1, 1, 0, kHalfRoot2}, {0, 1, 0, 1}}, {0, 0, 0, 1, 1, 1}),
            1);
  curve->MarkChanged();
  return curve;
}

// What a user meets of the quarter circle: its length, its middle (by
// length, by the nearest snap and drawn), its ends, grips and extent.
void ExpectQuarterCircle(TBSpline& curve)
{
  const double pi = std::acos(-1.0);
  EXPECT_NEAR(curve.GetLength(), pi / 2, 1e-8); // Simpson's rule over the samples
  T3DPoint middle;
  ASSERT_EQ(curve.GetPointAtDistance(pi / 4, middle), 1);
  ExpectPoint(middle, kHalfRoot2, kHalfRoot2, 0, 1e-7);
  PlainMapping view;
  T3DPoint snapped;
  int kind = 0;
  // The cursor lies just outside the circle on the 45 degree line, so its foot is the middle of
  // the quarter.
  const T3DPoint cursor(0.75, 0.75, 0);
  ASSERT_GE(curve.FindSnapPoint({&curve, {}, 1}, cursor, cursor, &view, snapNearest, snapped, kind, {}), 0.0);
  ExpectPoint(snapped, kHalfRoot2, kHalfRoot2, 0, 1e-6);
  ExpectPoint(curve.GetEndPoint2(0), 1, 0);
  ExpectPoint(curve.GetEndPoint2(1), 0, 1);
  std::vector<std::unique_ptr<TKnotArray>> grips;
  curve.AddGripPoints(grips, 3);
  ASSERT_EQ(grips.at(0)->GetSize(), 3);
  ExpectPoint(grips[0]->GetAt(1)->point, 1, 1);

  CRecordingDC device(200, 100);
  TViewState state;
  MarkerDC dc(&device, &state);
  ASSERT_EQ(curve.Draw(&dc, 0), 1);
  ASSERT_EQ(dc.polylines.size(), 2u);
  const std::vector<T2DPoint>& drawn = dc.polylines[1];
  ASSERT_EQ(drawn.size(), 129u);
  // One span has 128 + 1 samples, so number 64 is u = 0.5, where the quarter is symmetric.
  EXPECT_NEAR(drawn[64].x, kHalfRoot2, 1e-12);
  EXPECT_NEAR(drawn[64].y, kHalfRoot2, 1e-12);
  T2DRect rect;
  curve.GetBoundingRect(rect, nullptr);
  EXPECT_NEAR(rect.x1, 0, 1e-12);
  EXPECT_NEAR(rect.x2, 1, 1e-12);
  EXPECT_NEAR(rect.y2, 1, 1e-12);
}

// Gives nullptr unless the drawing holds exactly one entity and it is a B-spline. The document
// keeps the curve, so the pointer is good while the document lives.
const TBSpline* OnlySpline(TCadDocument& document)
{
  const auto& entities = document.GetRootPart()->GetEntities();
  return entities.size() == 1 ? dynamic_cast<const TBSpline*>(entities.front()) : nullptr;
}

} // namespace

// A rational record read and written by every road a drawing's curve takes:
// in memory, the archive, the drawing's file, the text record and the
// journal.
TEST(BSpline, RationalQuarterCircleThroughEveryRecord)
{
  const std::unique_ptr<TBSpline> curve = QuarterCircle();
  {
    SCOPED_TRACE("in memory");
    ExpectQuarterCircle(*curve);
  }
  {
    SCOPED_TRACE("archive");
    EnsureGeometryClassManager();
    const CRuntimeClass* old = GetGeometryClass(GEOMETRY_POS_BSPLINE);
    ASSERT_EQ(SetGeometryClass(GEOMETRY_POS_BSPLINE, RUNTIME_CLASS(TBSpline)), 1);
    CArchive out;
    WriteObjectById(out, *curve);
    CArchive in(out.Bytes());
    const std::unique_ptr<TBSpline> read = ReadObjectById<TBSpline>(in, RUNTIME_CLASS(TBSpline));
    // Put back right after the reading and before the next assertion, which could leave the test.
    SetGeometryClass(GEOMETRY_POS_BSPLINE, old);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetSpline().GetWeights(), (std::vector<double>{1, kHalfRoot2, 1}));
    ExpectQuarterCircle(*read);
  }
  {
    SCOPED_TRACE("drawing file");
    PlaceDrawingClasses();
    TCadDocument saved, opened;
    saved.AddEntity(QuarterCircle().release());
    const std::string path = ::testing::TempDir() + "quarter-circle.mcd";
    std::string error;
    ASSERT_TRUE(SaveDrawingFile(saved, path, error)) << error;
    ASSERT_TRUE(OpenDrawingFile(opened, path, error)) << error;
    // Removed as soon as it is read, so the checks below can fail without leaving the file behind.
    std::remove(path.c_str());
    const TBSpline* read = OnlySpline(opened);
    ASSERT_NE(read, nullptr);
    ExpectQuarterCircle(const_cast<TBSpline&>(*read));
  }
  {
    SCOPED_TRACE("text record");
    std::stringstream text;
    WriteCurveTextRecords(text, {curve.get()});
    std::vector<std::unique_ptr<TEntity1D>> curves;
    std::string error;
    ASSERT_EQ(ReadCurveTextRecords(text, curves, error), 1) << error;
    auto* read = dynamic_cast<TBSpline*>(curves.at(0).get());
    ASSERT_NE(read, nullptr);
    ExpectQuarterCircle(*read);
  }
  {
    SCOPED_TRACE("journal");
    TCommandJournal journal(std::make_unique<TMemoryJournalStream>());
    SplineEdit edit;
    edit.spline = curve.get();
    // The record inside a step, after its two counts.
    ASSERT_EQ(journal.ExecuteAndRecord(&edit, 0), 1);
    // The two counts take eight bytes. From there the same ExchangeGeometry that wrote the record
    // reads it, into a spline that holds nothing yet.
    journal.GetStream().Seek(8, IJournalStream::begin);
    TBSpline replayed;
    ASSERT_EQ(replayed.ExchangeGeometry(0, &journal), 1);
    ExpectQuarterCircle(replayed);
  }
}

// Closed, the curve starts where its drawing does, and its extent is the
// drawing's.
TEST(BSpline, ClosedRationalCurveEndsWhereItIsDrawn)
{
  const std::unique_ptr<TBSpline> curve = QuarterCircle();
  curve->GetSpline().Close();
  curve->MarkChanged();
  CRecordingDC device(200, 100);
  TViewState state;
  MarkerDC dc(&device, &state);
  ASSERT_EQ(curve->Draw(&dc, 0), 1);
  ASSERT_EQ(dc.polylines.size(), 2u);
  const std::vector<T2DPoint>& drawn = dc.polylines[1];
  ASSERT_GT(drawn.size(), 2u);
  // Closing replaces the repeated end knots with evenly spaced ones, so the curve no longer has to
  // start at its first control point; its start must be evaluated where the drawing begins.
  const T3DPoint start = curve->GetEndPoint2(0);
  EXPECT_NEAR(start.x, drawn.front().x, 1e-12);
  EXPECT_NEAR(start.y, drawn.front().y, 1e-12);
  double right = -1e300;
  for (const T2DPoint& p : drawn)
    right = std::max(right, p.x);
  T2DRect rect;
  curve->GetBoundingRect(rect, nullptr);
  // The samples are the measure here, because the control polygon can reach farther right than the
  // curve.
  EXPECT_NEAR(rect.x2, right, 1e-12);
}
