// The elevation of a 6 m concrete beam 0.30 x 0.50 from (0, 0) to (6, 0):
// its outline (0, -0.25) .. (6, 0.25), top and bottom 0.25 and -0.25 about
// the axis. Picking, drawing, abscissas and intersections, by hand.
#include "detailing/ProjectBeam.h"
#include "detailing/ConcreteViewSetting.h"

#include "beams/BeamFixture.h"
#include "cad/entities/Construction.h"
#include "femodel/FemAttribute.h"
#include "foundation/Part.h"
#include "foundation/ViewMapping.h"
#include "rcsection/SectionCutMarker.h"

#include "DrawingRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

void ExpectPoint(const T3DPoint& actual, const T3DPoint& expected, double tol = 1e-9)
{
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

void SetUpElevation(TProjectBeam& beam)
{
  beam.PlanStart = {0, 0};
  beam.PlanEnd = {6, 0};
  beam.SectionExtent[0] = 0.25;
  beam.SectionExtent[1] = -0.25;
  beam.SetOutline({{0, -0.25}, {6, -0.25}, {6, 0.25}, {0, 0.25}});
  beam.SetSegments({{{0, -0.25}, {6, 0}}, {{0, 0.25}, {6, 0}}});
}

class ProjectBeamTest : public ::testing::Test {
protected:
  ProjectBeamTest()
  {
    concrete = frame.Beam(frame.Node(0, 0, 0), frame.Node(6, 0, 0), frame.Rectangle(0.3, 0.5));
    beam = std::make_unique<TProjectBeam>(concrete, T3DFrame(), -1);
    SetUpElevation(*beam);
  }
  ConcreteFrame frame;
  TConcreteBeam* concrete = nullptr;
  std::unique_ptr<TProjectBeam> beam;
};

TEST_F(ProjectBeamTest, PickSegmentsAreTheAxisThenTheOutlineEdges)
{
  ASSERT_EQ(beam->GetSegmentCount(), 5);
  T3DPoint p, q;
  ASSERT_TRUE(beam->GetSegment(0, p, q));
  ExpectPoint(p, {0, 0, 0});
  ExpectPoint(q, {6, 0, 0});
  ASSERT_TRUE(beam->GetSegment(4, p, q));
  ExpectPoint(p, {0, 0.25, 0});
  ExpectPoint(q, {0, -0.25, 0});
  EXPECT_FALSE(beam->GetSegment(5, p, q));
}

// Highlighting draws the axis alone with the inverting pen, even for a
// hidden beam: the entity's own set-up is not asked.
TEST_F(ProjectBeamTest, HighlightIsTheAxisWithTheInvertingPen)
{
  RecorderFixture f;
  beam->SetVisible(0);
  ASSERT_EQ(beam->Draw(&f.dc, 0x200, nullptr), 1);
  ASSERT_EQ(f.dc.strokes.size(), 1u);
  const RecordedStroke& s = f.dc.strokes[0];
  EXPECT_EQ(s.rop, 10);
  EXPECT_EQ(s.width, 3);
  EXPECT_EQ(s.colour, 0xFF0000u);
  EXPECT_EQ(s.points[0], T2DPoint(0, 0));
  EXPECT_EQ(s.points[1], T2DPoint(6, 0));
  EXPECT_EQ(f.dc.rop, 13);
  EXPECT_EQ(f.dc.colour, 0xFF000000u);
  EXPECT_EQ(f.dc.width, 0);
  EXPECT_EQ(beam->Draw(&f.dc, 0, nullptr), 0);
}

// On a plain drawing context the highlight's inverting pen reaches the
// device: the line between the two raster-operation changes, the device
// left as it was.
TEST_F(ProjectBeamTest, HighlightSetsTheDevicesRasterOperation)
{
  TViewState view;
  CRecordingDC device(400, 400);
  SetPixelView(view, 400, 400);
  TDoubleDC dc(&device, &view, nullptr, nullptr);
  ASSERT_EQ(beam->Draw(&dc, 0x200, nullptr), 1);
  const std::vector<std::string> calls = device.Calls();
  const auto on = std::find(calls.begin(), calls.end(), "SetROP2(10)");
  ASSERT_NE(on, calls.end());
  const auto off = std::find(on, calls.end(), "SetROP2(13)");
  ASSERT_NE(off, calls.end());
  EXPECT_TRUE(std::any_of(on, off, [](const std::string& c) {
    return c.rfind("Polyline", 0) == 0 || c.rfind("LineTo", 0) == 0 || c.rfind("Line", 0) == 0;
  }));
  EXPECT_EQ(device.GetROP2(), 13);
}

std::vector<const RecordedStroke*> LinesIn(const DrawingRecorder& dc, std::uint32_t colour)
{
  std::vector<const RecordedStroke*> out;
  for (const RecordedStroke& s : dc.strokes)
    if (s.what == "line" && s.colour == colour && s.points.size() == 2 && s.points[0].x == s.points[1].x)
      out.push_back(&s);
  return out;
}

// Supports: offset 0.3 at the start (mark at x = 0.3 reaching 0.75 of the
// depth either side of the middle), support lengths +0.2 at the start and
// -0.4 at the end (dashed magenta across the depth at 0.2 and 5.6). None
// on an exchange file, and none when the drawing hides support marks.
TEST_F(ProjectBeamTest, DrawShowsEdgesAxisAndSupportMarks)
{
  CConcreteViewSetting settings;
  concrete->GetEndZone(0).SupportOffset = 0.3;
  concrete->GetEndZone(1).SupportOffset = 0;
  concrete->GetEndZone(0).SupportLength = 0.2;
  concrete->GetEndZone(1).SupportLength = -0.4;
  struct Case {
    int kind;
    int drawFlags;
    bool marks;
  };
  const Case cases[] = {{0, CConcreteViewSetting::kDefaultDrawFlags, true},
                        {4, CConcreteViewSetting::kDefaultDrawFlags, false},
                        {0, CConcreteViewSetting::kDefaultDrawFlags & ~0x800, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << ", drawing flags " << c.drawFlags);
    RecorderFixture f;
    f.dc.kind = c.kind;
    settings.DrawFlags = c.drawFlags;
    ASSERT_EQ(beam->Draw(&f.dc, 0, &settings), 1);
    const auto formwork = f.dc.On("line", "_CARPENTERIA");
    // Two edges, then the axis dash-dotted in the second colour.
    ASSERT_GE(formwork.size(), 3u);
    EXPECT_EQ(formwork[0]->colour, 0xFF000000u);
    EXPECT_EQ(formwork[2]->lineType, 3);
    EXPECT_EQ(formwork[2]->colour, 0xFFFFu);
    EXPECT_EQ(formwork[2]->points[1], T2DPoint(6, 0));

    const auto yellow = LinesIn(f.dc, 0xFFFF);
    const auto magenta = LinesIn(f.dc, 0xFF00FF);
    if (!c.marks) {
      EXPECT_TRUE(yellow.empty());
      EXPECT_TRUE(magenta.empty());
    } else {
      ASSERT_EQ(yellow.size(), 1u);
      EXPECT_NEAR(yellow[0]->points[0].x, 0.3, 1e-12);
      EXPECT_NEAR(yellow[0]->points[0].y, 0.375, 1e-12);
      EXPECT_NEAR(yellow[0]->points[1].y, -0.375, 1e-12);
      ASSERT_EQ(magenta.size(), 2u);
      EXPECT_NEAR(magenta[0]->points[0].x, 0.2, 1e-12);
      EXPECT_NEAR(magenta[1]->points[0].x, 5.6, 1e-12);
      EXPECT_EQ(magenta[0]->lineType, 2);
      EXPECT_NEAR(magenta[0]->points[0].y, 0.25, 1e-12);
      EXPECT_NEAR(magenta[0]->points[1].y, -0.25, 1e-12);
    }
    EXPECT_EQ(f.dc.colour, 0xFF000000u);
    EXPECT_EQ(f.dc.lineType, 0);
  }
}

struct SpanCase {
  const char* name;
  T2DPoint a, b;
  int clamp;
  int result;
  double r0, r1;
  int side;
};

TEST(ProjectBeam, SpanAbscissas)
{
  TProjectBeam beam;
  SetUpElevation(beam);
  const SpanCase cases[] = {
      {"inside, left", {1.5, 0.1}, {4.5, 0.1}, 0, 1, 0.25, 0.75, 0x8000},
      {"swapped, right", {4.5, -0.1}, {1.5, -0.1}, 0, 1, 0.25, 0.75, 0x8001},
      {"over both ends", {-3, 0}, {9, 0}, 0, 1, -0.5, 1.5, 0x8000},
      {"over both ends, clamped", {-3, 0}, {9, 0}, 1, 1, 0, 1, 0x8000},
      {"past the end", {3, 0}, {9, 0}, 0, 1, 0.5, 1.5, 0x8000},
      {"past the end, clamped", {3, 0}, {9, 0}, 1, 1, 0.5, 1, 0x8000},
      // Both before the start: r1 is never found.
      {"before the start", {-3, 0}, {-1.5, 0}, 0, 0, -0.5, -1, 0x8000},
      {"before the start, clamped", {-3, 0}, {-1.5, 0}, 1, 0, 0, -1, 0x8000},
  };
  for (const SpanCase& c : cases) {
    SCOPED_TRACE(c.name);
    double r0 = 9, r1 = 9;
    int side = 0;
    EXPECT_EQ(beam.GetSpanAbscissas(c.a, c.b, r0, r1, side, c.clamp), c.result);
    EXPECT_NEAR(r0, c.r0, 1e-12);
    EXPECT_NEAR(r1, c.r1, 1e-12);
    EXPECT_EQ(side, c.side);
  }
}

TEST_F(ProjectBeamTest, AbscissasAndModelPoints)
{
  double x = 0;
  EXPECT_EQ(beam->GetAbscissaOfPoint({1.5, 2}, x), 1);
  EXPECT_NEAR(x, 0.25, 1e-12);
  EXPECT_EQ(beam->GetAbscissaOfPoint({-3, 0}, x), 1);
  EXPECT_NEAR(x, -0.5, 1e-12);

  T3DPoint p;
  ASSERT_EQ(beam->GetPointAtAbscissa(0.25, p), 1);
  ExpectPoint(p, {1.5, 0, 0});
  EXPECT_EQ(beam->GetPointAtAbscissa(1.5, p), 0);
  EXPECT_EQ(beam->GetPointAtAbscissa(-0.1, p), 0);
  EXPECT_EQ(TProjectBeam().GetPointAtAbscissa(0.5, p), 0);

  // A beam drawn against its axis sign counts from its other end: the
  // same model point.
  TConcreteBeam* reversed = frame.Beam(frame.Node(6, 0, 0), frame.Node(0, 0, 0));
  ASSERT_LT(reversed->GetAxisSign(), 0);
  TProjectBeam back(reversed, T3DFrame(), -1);
  ASSERT_EQ(back.GetPointAtAbscissa(0.25, p), 1);
  ExpectPoint(p, {1.5, 0, 0});
}

TEST_F(ProjectBeamTest, GeometricOffsetAddsAnInfoLineOnlyWhenNotZero)
{
  std::vector<std::string> plain;
  beam->GetInfoLines(&plain);
  ASSERT_FALSE(plain.empty());
  for (const std::string& line : plain)
    EXPECT_EQ(line.find("Offset Geom.:"), std::string::npos);

  concrete->SetGeometricOffset({0, 0.1});
  std::vector<std::string> lines;
  beam->GetInfoLines(&lines);
  ASSERT_EQ(lines.size(), plain.size() + 1);
  EXPECT_EQ(lines.back().rfind("Offset Geom.: ", 0), 0u) << lines.back();
}

// Someone else's entity, answering the question itself and asking back.
class OtherEntity : public TEntity {
public:
  int Intersect(const TEntity* other, std::vector<T3DPoint>& points, int flags) const override
  {
    ++asked;
    lastFlags = flags;
    points.push_back({1, 2, 0});
    // Asking back must not bounce the question again.
    other->Intersect(this, points, flags);
    return 42;
  }
  mutable int asked = 0;
  mutable int lastFlags = 0;
};

TEST(ProjectBeam, Intersections)
{
  TProjectBeam beam;
  SetUpElevation(beam);
  struct Case {
    const char* name;
    std::unique_ptr<TEntity> other; // null: the beam itself
    int expected;
  };
  std::vector<Case> cases;
  // Axis with both ends, each long edge with both ends, one corner more.
  cases.push_back({"itself", nullptr, 6});
  // x = 3 crosses the axis and both long edges.
  cases.push_back({"construction line across",
                   std::make_unique<TBuildLine>(T3DPoint(3, -1, 0), T3DPoint(3, 1, 0), 0), 3});
  // Along the top edge: its two ends, and the two ends' crossings.
  cases.push_back({"construction line along",
                   std::make_unique<TBuildLine>(T3DPoint(0, 0.25, 0), T3DPoint(1, 0.25, 0), 0), 4});
  // Radius 0.5 about the start: the axis at 0.5, each long edge at 0.433.
  cases.push_back({"construction circle",
                   std::make_unique<TBuildCircle>(T3DPoint(0, 0, 0), 0.5, T3DPoint(0, 0, 1), 0), 3});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<T3DPoint> points;
    EXPECT_EQ(beam.Intersect(c.other ? c.other.get() : &beam, points, 0), c.expected);
    EXPECT_EQ(int(points.size()), c.expected);
  }

  OtherEntity other;
  std::vector<T3DPoint> points;
  EXPECT_EQ(beam.Intersect(&other, points, 0), 42);
  EXPECT_EQ(other.asked, 1);
  EXPECT_EQ(other.lastFlags & 1, 1);
}

TEST(ProjectBeam, ConstructionCircleCrossingsLieOnTheCircle)
{
  TProjectBeam beam;
  SetUpElevation(beam);
  TBuildCircle circle(T3DPoint(0, 0, 0), 0.5, T3DPoint(0, 0, 1), 0);
  std::vector<T3DPoint> points;
  beam.Intersect(&circle, points, 0);
  for (const T3DPoint& p : points)
    EXPECT_NEAR(std::hypot(p.x, p.y), 0.5, 1e-9);
}

TEST(ProjectBeam, FenceCrossingsComeBackOnTheAxis)
{
  TProjectBeam beam;
  SetUpElevation(beam);
  T3DPoint at;
  EXPECT_EQ(beam.IntersectsFence({{3, -1}, {3, 1}}, nullptr, nullptr), 1);
  EXPECT_EQ(beam.IntersectsFence({{3, -1}, {3, 1}}, nullptr, &at), 1);
  ExpectPoint(at, {3, 0, 0});
  // Only the top edge is crossed: its foot on the axis.
  EXPECT_EQ(beam.IntersectsFence({{10, 0.4}, {1, 0.4}, {1, 0.2}}, nullptr, &at), 1);
  ExpectPoint(at, {1, 0, 0});
  EXPECT_EQ(beam.IntersectsFence({{7, -1}, {7, 1}}, nullptr, &at), 0);
}

// A plan entity hanging off the project beam; erasing a stirrup set takes
// its neighbour set with it, as the stirrup groups merge.
class PlanEntity : public TEntity, public IPlanReinforcement {
public:
  explicit PlanEntity(int k) : kind(k) {}
  int GetPlanReinforcementKind() const override { return kind; }
  int SaveLinks(TCommandJournal*) override
  {
    ++*saved;
    if (neighbour && GetPart()) {
      GetPart()->RemoveEntity(neighbour, 1);
      neighbour = nullptr;
    }
    return 1;
  }
  int kind;
  int* saved = nullptr;
  PlanEntity* neighbour = nullptr;
};

TEST(ProjectBeam, RemovingPlanReinforcementVisitsOnlyWhatIsLeft)
{
  for (int flags : {1, 2, 3}) {
    SCOPED_TRACE(flags);
    TPart part("drawing", 1, 0, 1);
    auto* beam = new TProjectBeam;
    part.AddEntity(beam);
    int saved = 0;
    PlanEntity* made[4];
    const int kinds[4] = {1, 2, 2, 0};
    for (int i = 0; i < 4; ++i) {
      made[i] = new PlanEntity(kinds[i]);
      made[i]->saved = &saved;
      part.AddEntity(made[i]);
      beam->AddLink(made[i], 1);
    }
    // The first set's erasure deletes the second.
    made[1]->neighbour = made[2];
    EXPECT_EQ(beam->RemovePlanReinforcement(flags), 1);
    const int rods = (flags & 1) ? 1 : 0;
    const int sets = (flags & 2) ? 1 : 0;
    EXPECT_EQ(saved, rods + sets);
    EXPECT_EQ(part.GetEntityCount(0), 1 + (1 - rods) + 2 * (1 - sets) + 1);
    EXPECT_EQ(beam->GetLinks().size(), std::size_t(part.GetEntityCount(0) - 1));
  }
}

// The plan drawings find a beam's elevation in their part among the
// beam's links.
TEST_F(ProjectBeamTest, FindingTheProjectBeamOfAConcreteBeamInAPart)
{
  TPart drawing("drawing", 1, 0, 0), other("other", 2, 0, 0);
  EXPECT_EQ(FindProjectBeamFor(*concrete, &drawing), nullptr);
  TProjectBeam elsewhere(concrete, T3DFrame(), -1);
  other.AddEntity(&elsewhere);
  drawing.AddEntity(beam.get());
  TEntity plain;
  drawing.AddEntity(&plain);
  concrete->AddLink(&plain, 1);
  concrete->AddLink(&elsewhere, 1);
  concrete->AddLink(beam.get(), 1);
  EXPECT_EQ(FindProjectBeamFor(*concrete, &drawing), beam.get());
  EXPECT_EQ(FindProjectBeamFor(*concrete, &other), &elsewhere);
  drawing.RemoveEntity(beam.get(), 0);
  drawing.RemoveEntity(&plain, 0);
  other.RemoveEntity(&elsewhere, 0);
}

TEST(ProjectBeam, SectionMarkersAmongTheLinks)
{
  TProjectBeam beam;
  TEntity plain;
  TPosConcreteSection first, second;
  beam.AddLink(&first, 1);
  beam.AddLink(&plain, 1);
  beam.AddLink(&second, 1);
  EXPECT_EQ(beam.GetSectionMarkerCount(), 2);
  EXPECT_EQ(beam.GetSectionMarker(0), &first);
  EXPECT_EQ(beam.GetSectionMarker(1), &second);
  EXPECT_EQ(beam.GetSectionMarker(2), nullptr);
}

// A view that keeps drawing units: snap distances are plane distances.
class PlainView : public IViewMapping {
public:
  T2DPoint SnapToPixelGrid(const T3DPoint& p) override { return {p.x, p.y}; }
};

TEST(ProjectBeam, SnapCandidatesOfAxisAndEdges)
{
  TProjectBeam beam;
  SetUpElevation(beam);
  PlainView view;
  struct Case {
    const char* name;
    T3DPoint cursor;
    int kinds;
    T3DPoint expected;
    int kind;
  };
  const Case cases[] = {
      {"end", {5.9, 0.2, 0}, 1, {6, 0.25, 0}, 1},
      {"middle", {3.1, -0.2, 0}, 2, {3, -0.25, 0}, 2},
      {"foot", {2.2, 0.1, 0}, 0x10, {2.2, 0, 0}, 0x10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    T3DPoint out;
    int kind = 0;
    const double d = beam.GetDistance(c.cursor, c.cursor, &view, c.kinds, out, kind, nullptr);
    ExpectPoint(out, c.expected);
    EXPECT_EQ(kind, c.kind);
    EXPECT_LT(d, 0.2);
  }
}

// A result file is open.
class OpenResultsFilter : public FakeFilter {
public:
  int IsResultFileOpen() override { return 1; }
};

std::vector<const RecordedStroke*> GreyLines(const DrawingRecorder& dc)
{
  std::vector<const RecordedStroke*> out;
  for (const RecordedStroke& s : dc.strokes)
    if (s.what == "line" && s.colour == 0x808080)
      out.push_back(&s);
  return out;
}

// The result diagram's axis sits above the beam by the title top, the
// bands, one and a half label heights and half a metre; only with results
// open, and on an exchange file only when the drawing asks for it.
TEST_F(ProjectBeamTest, ResultDiagramAboveTheBeam)
{
  CConcreteViewSetting settings;
  settings.DrawFlags |= 0x8;
  settings.AreaBandHeight = 0.4;
  beam->Param.Length = 6;
  const double y = 0.4 + 1.5 * settings.GetTextHeight() + 0.5;
  struct Case {
    bool open;
    int kind;
    int extra;
    bool drawn;
  };
  for (const Case c : {Case{false, 0, 0, false}, Case{true, 0, 0, true}, Case{true, 4, 0, false},
                       Case{true, 4, 0x4000, true}}) {
    SCOPED_TRACE(::testing::Message() << "open " << c.open << ", kind " << c.kind);
    frame.model.SetFilter(c.open ? std::make_unique<OpenResultsFilter>() : std::make_unique<FakeFilter>(), 1);
    settings.DrawFlags = (settings.DrawFlags & ~0x4000) | c.extra;
    RecorderFixture f;
    f.dc.kind = c.kind;
    beam->Draw(&f.dc, 0, &settings);
    const auto grey = GreyLines(f.dc);
    bool axis = false;
    for (const RecordedStroke* s : grey)
      axis = axis || (std::fabs(s->points[0].y - y) < 1e-9 && std::fabs(s->points[1].y - y) < 1e-9 &&
                      std::fabs(s->points[1].x - 6) < 1e-9);
    EXPECT_EQ(axis, c.drawn);
  }
}

// Any shown beam result.
class ShownResult : public TElementValue {
public:
  int Evaluate(const TFemEntity&, const double*, double&) const override { return 0; }
};

// The result view's grey dashed mark stands across the axis at the mark
// position (the middle by default), lifted by 5 and reaching an eighth of
// the 6 m plan either side; only with results open, a result shown and
// drawing flag 8 or 0x10.
TEST_F(ProjectBeamTest, ResultViewMark)
{
  ShownResult shown;
  struct Case {
    const char* what;
    bool open;
    bool result;
    int flags;
    bool mark;
  };
  const Case cases[] = {
      {"flag 0x10", true, true, 0x10, true},         {"flag 8", true, true, 8, true},
      {"neither flag", true, true, 0, false},        {"results closed", false, true, 0x18, false},
      {"no result shown", true, false, 0x18, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frame.model.SetFilter(c.open ? std::make_unique<OpenResultsFilter>() : std::make_unique<FakeFilter>(), 1);
    CConcreteViewSetting settings;
    settings.DrawFlags = c.flags;
    settings.ShownBeamResult = c.result ? &shown : nullptr;
    RecorderFixture f;
    beam->DrawResultView(&f.dc, &settings);
    std::vector<const RecordedStroke*> marks;
    for (const RecordedStroke& s : f.dc.strokes)
      if (s.what == "line" && s.colour == 0x808080 && s.lineType == 2)
        marks.push_back(&s);
    ASSERT_EQ(marks.size(), c.mark ? 1u : 0u);
    if (c.mark) {
      EXPECT_EQ(marks[0]->points[0], T2DPoint(3, 4.25));
      EXPECT_EQ(marks[0]->points[1], T2DPoint(3, 5.75));
      EXPECT_EQ(f.dc.colour, 0xFF000000u) << "style reset";
    }
  }
}

} // namespace
