// Bars drawn beside their beams: two 6 m concrete beams along x, (0,0) to
// (6,0) and (6,0) to (12,0), shown by project beams in a drawing part with
// the identity as their projection. Dimension chains, clipping, the moved
// path, the length walks, drawing and erasing, by hand.
#include "detailing/PlanRod.h"

#include "cad/entities/Construction.h"
#include "detailing/ConcreteViewSetting.h"
#include "detailing/ProjectBeam.h"

#include "../beams/RodFixture.h"
#include "DrawingRecorder.h"
#include "DxfReadBack.h"
#include "UnitScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int kTop = 0x8000;
constexpr int kBottom = 0x8001;

class PlanRodScene : public ::testing::Test {
protected:
  PlanRodScene()
  {
    RegisterPlanRods();
    TLinearPart* line = frame.Part("line");
    first = frame.Beam(frame.Node(0, 0, 0), frame.Node(6, 0, 0), frame.Rectangle(0.3, 0.5), line);
    second = frame.Beam(frame.Node(6, 0, 0), frame.Node(12, 0, 0), frame.Rectangle(0.3, 0.5), line);
    for (TConcreteBeam* beam : {first, second}) {
      T3DPoint a, b;
      beam->GetEndPoint(a, 0);
      beam->GetEndPoint(b, 1);
      auto pb = std::make_unique<TProjectBeam>(beam, T3DFrame(), -1);
      pb->PlanStart = {a.x, a.y};
      pb->PlanEnd = {b.x, b.y};
      drawing.AddEntity(pb.get());
      beam->AddLink(pb.get(), 1);
      elevations.push_back(std::move(pb));
    }
  }
  ~PlanRodScene() override
  {
    if (plan)
      drawing.RemoveEntity(plan.get(), 0);
    for (auto& pb : elevations)
      drawing.RemoveEntity(pb.get(), 0);
  }

  // A bar of `first` along the model x axis at y = 0 from x = a to x = b.
  TPlaneSteelRod* Show(double a, double b, int side = kBottom, std::vector<SRodDef> bars = {Bar(0, 0, 16, 0)})
  {
    Drop();
    rod = StraightRod(a, b, bars, AlongX());
    return ShowRod(side);
  }
  void Drop()
  {
    if (plan)
      drawing.RemoveEntity(plan.get(), 0);
    plan.reset();
    if (rod)
      first->RemoveLink(rod.get());
  }
  TPlaneSteelRod* ShowRod(int side)
  {
    rod->SideCode = side;
    rod->SetName("3");
    rod->SetOwnerBeam(first);
    first->AddLink(rod.get(), 1);
    plan.reset(rod->CreatePlaneSteelRod(&drawing, nullptr));
    if (plan)
      drawing.AddEntity(plan.get());
    return plan.get();
  }

  ConcreteFrame frame;
  TConcreteBeam* first = nullptr;
  TConcreteBeam* second = nullptr;
  TPart drawing{"drawing", 1, 0, 0};
  std::vector<std::unique_ptr<TProjectBeam>> elevations;
  std::unique_ptr<TSteelRod> rod;
  std::unique_ptr<TPlaneSteelRod> plan;
};

TEST(PlanReinforcement, BaseAnswers)
{
  struct Counting : TPlaneReinfEntity {
    int BuildPlanGeometry(const T2DPoint*) override { return ++builds, 0; }
    int builds = 0;
  } entity;
  EXPECT_EQ(entity.GetSideCode(), -1);
  EXPECT_EQ(entity.GetPlanWidth(nullptr), 0.0);
  T2DPoint start(7, 7);
  EXPECT_EQ(entity.GetPlanStartPoint(start, nullptr), T2DPoint(0, 0));
  EXPECT_TRUE(entity.GetPlanPoints()->empty());
  EXPECT_TRUE(entity.GetPlanPoints()->empty());
  EXPECT_EQ(entity.builds, 2) << "an empty path is asked for again";
  for (bool cm : {false, true}) {
    LengthUnitScope units(cm);
    EXPECT_NEAR(HalfMetreInLengthUnit(), cm ? 50.0 : 0.5, 1e-12);
  }
}

TEST_F(PlanRodScene, FactoryLinksTheBarFromItsProjectBeams)
{
  ASSERT_NE(Show(0.3, 5.7), nullptr);
  EXPECT_EQ(plan->GetRod(), rod.get());
  EXPECT_EQ(plan->GetSideCode(), kBottom);
  EXPECT_EQ(plan->FindProjectBeam(), elevations[0].get());
  EXPECT_EQ(rod->FindPlaneSteelRod(&drawing), plan.get());
  TPart other("other", 2, 0, 0);
  EXPECT_EQ(rod->FindPlaneSteelRod(&other), nullptr);
  EXPECT_EQ(rod->CreatePlaneSteelRod(&other, nullptr), nullptr) << "no project beam there";
  // A given plan rod is attached afresh.
  TPlaneSteelRod given;
  EXPECT_EQ(rod->CreatePlaneSteelRod(&drawing, &given), &given);
  EXPECT_EQ(given.GetRod(), rod.get());
  elevations[0]->RemoveLink(&given);
}

// Chains over the beams the bar crosses: points before the first beam's
// start and after the last one's end are kept, inner ones outside [0, 1]
// dropped, repeats left out.
TEST_F(PlanRodScene, QuoteChainsSplitAtTheBeamEnds)
{
  struct Case {
    double a, b;
    std::vector<double> xs;
  };
  const Case cases[] = {{-0.2, 11.95, {-0.2, 0, 6, 11.95}}, {0.05, 5.95, {0.05, 5.95}}, {2, 10, {2, 6, 10}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << " to " << c.b);
    ASSERT_NE(Show(c.a, c.b), nullptr);
    ASSERT_EQ(plan->BuildPlanGeometry(nullptr), 1);
    const std::vector<T2DPoint>& q = plan->GetQuotePoints();
    ASSERT_EQ(q.size(), c.xs.size());
    for (size_t i = 0; i < q.size(); ++i) {
      EXPECT_NEAR(q[i].x, c.xs[i], 1e-9);
      EXPECT_NEAR(q[i].y, 0, 1e-9);
    }
    Drop();
  }
}

// The dimension texts in centimetres: 20, 600, 595; a bar within one beam
// 590 with the formwork dimensions of 5 from each face, a line above the
// bar.
TEST_F(PlanRodScene, DimensionRecords)
{
  RecorderFixture f;
  const CConcreteViewSetting settings;
  const double h = 0.125;
  struct Case {
    double a, b;
    std::vector<int> centimetres;
    int formwork;
  };
  const Case cases[] = {{-0.2, 11.95, {20, 600, 595}, 0}, {0.05, 5.95, {590, 5, 5}, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << " to " << c.b);
    ASSERT_NE(Show(c.a, c.b), nullptr);
    T2DFrame label;
    label.SetFromAngle({(c.a + c.b) / 2, 0}, 0);
    std::vector<SPlaneSteelRodQuote> quotes;
    plan->BuildQuotes(&f.dc, settings, label, quotes);
    ASSERT_EQ(quotes.size(), c.centimetres.size());
    int formwork = 0;
    for (size_t i = 0; i < quotes.size(); ++i) {
      EXPECT_EQ(int(std::lround(Distance2D(quotes[i].first, quotes[i].second) * 100)), c.centimetres[i]);
      formwork += quotes[i].formwork;
    }
    EXPECT_EQ(formwork, c.formwork);
    if (c.formwork) {
      EXPECT_EQ(quotes[1].first, T2DPoint(0, h)) << "from the start face";
      EXPECT_EQ(quotes[1].second, T2DPoint(0.05, h));
      EXPECT_NEAR(quotes[2].second.x, 6, 1e-12) << "to the end face";
    }
    Drop();
  }
}

TEST(PlanRodClip, AffineFrameOfTheBeam)
{
  ConcreteFrame frame;
  struct Case {
    const char* what;
    T2DPoint start, end;
    bool pillar;
    T2DPoint a, b;
    double t[4];
    T2DPoint q1, q2;
  };
  const Case cases[] = {
      {"beam", {0, 0}, {6, 0}, false, {-1, 0.2}, {7, 0.2}, {-1.0 / 6, 0, 1, 7.0 / 6}, {0, 0.2}, {6, 0.2}},
      // Y stays (0, 1): points are carried along y, not square to the axis.
      {"oblique", {0, 0}, {3, 3}, false, {0, -1}, {6, -1}, {0, 0, 1, 2}, {0, -1}, {3, -1}},
      // A pillar's Y is (-1, 0).
      {"pillar", {0, 0}, {0, 3}, true, {0.5, -1}, {0.5, 4}, {-1.0 / 3, 0, 1, 4.0 / 3}, {0.5, 0}, {0.5, 3}},
      {"across",
       {0, 0},
       {6, 0},
       false,
       {2, -1},
       {2, 1},
       {1.0 / 3, 1.0 / 3, 1.0 / 3, 1.0 / 3},
       {2, -1},
       {2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TConcreteBeam* member = frame.Beam(frame.Node(0, 0, 0), frame.Node(0, 0, 3), -1, nullptr,
                                       c.pillar ? kMemberPillar : kMemberBeam);
    TProjectBeam pb(member, T3DFrame(), -1);
    pb.PlanStart = c.start;
    pb.PlanEnd = c.end;
    double t[4];
    T2DPoint q[4];
    TPlaneSteelRod::ClipSegmentToBeam(pb, c.a, c.b, t, q);
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(t[k], c.t[k], 1e-12) << k;
    EXPECT_NEAR(Distance2D(q[1], c.q1), 0, 1e-12);
    EXPECT_NEAR(Distance2D(q[2], c.q2), 0, 1e-12);
  }
}

// An L-bar whose leg comes first: its longest run starts at the knee.
// Moved to a target the run's start lands on the line through the target
// along the beam, the whole path sliding towards the target; the bar lines
// stay, and the next plain build takes the move back.
TEST_F(PlanRodScene, PlanGeometryAndTargets)
{
  rod = StraightRod(0.3, 5.7, {Bar(-0.05, 0, 16, 0), Bar(0.05, 0, 16, 1)}, AlongX());
  rod->Groups[0]->Pieces.insert(rod->Groups[0]->Pieces.begin(), Piece(0, -0.4, 0.3, rpHook));
  auto g = std::make_unique<TSRGroup>();
  g->Init(AlongX(), {Piece(0, 0, 1), Piece(0, 0, 2, rpLast)}, {Bar(0, 0.1, 12, 2)});
  rod->Groups.push_back(std::move(g));
  ASSERT_NE(ShowRod(kBottom), nullptr);
  ASSERT_EQ(plan->BuildPlanGeometry(nullptr), 1);
  const std::vector<T2DPoint> plain = *plan->GetPlanPoints();
  ASSERT_EQ(plain.size(), 3u);
  ASSERT_EQ(plan->GetBarLines().size(), 3u) << "a line per bar of every group";
  const auto lines = plan->GetBarLines();
  EXPECT_NEAR(lines[2][0].x, 1, 1e-12);
  EXPECT_NEAR(lines[2][1].x, 2, 1e-12);

  const T2DPoint target(2, -2);
  ASSERT_EQ(plan->BuildPlanGeometry(&target), 1);
  const std::vector<T2DPoint>& moved = *plan->GetPlanPoints();
  EXPECT_NEAR(moved[1].y, target.y, 1e-9) << "the run's start on the target's line";
  const T2DPoint shift = moved[0] - plain[0];
  const T2DPoint toward = target - plain[0];
  EXPECT_NEAR(shift.x * toward.y - shift.y * toward.x, 0, 1e-9) << "slid towards the target";
  for (size_t i = 0; i < moved.size(); ++i)
    EXPECT_NEAR(Distance2D(moved[i] - plain[i], shift), 0, 1e-12);
  EXPECT_EQ(plan->GetBarLines()[0], lines[0]);
  plan->BuildPlanGeometry(nullptr);
  EXPECT_EQ(*plan->GetPlanPoints(), plain);

  // A straight bar goes to the target with its first point.
  ASSERT_NE(Show(0.3, 5.7), nullptr);
  ASSERT_EQ(plan->BuildPlanGeometry(&target), 1);
  EXPECT_NEAR(Distance2D(plan->GetPlanPoints()->front(), target), 0, 1e-12);
}

// Along the bar's axial and vertical coordinates: 5 m and a 0.4 m leg.
TEST_F(PlanRodScene, DevelopedLengthMidPointAndWalks)
{
  rod = StraightRod(0, 5, {Bar(0, 0, 16, 0)}, AlongX());
  rod->Groups[0]->Pieces.push_back(Piece(0, -0.4, 5, rpHook | rpLast));
  ASSERT_NE(ShowRod(kBottom), nullptr);
  ASSERT_EQ(plan->BuildPlanGeometry(nullptr), 1);
  EXPECT_NEAR(plan->GetDevelopedLength(), 5.4, 1e-12);
  T3DPoint mid;
  int segment = -1, after = -1;
  plan->GetMidPointData(mid, segment, after);
  EXPECT_NEAR(mid.x, 2.7, 1e-12);
  EXPECT_EQ(segment, 0);
  EXPECT_EQ(after, 2);

  T3DPoint out(9, 9, 9);
  EXPECT_EQ(plan->GetPointAtLength(-1e-7, out), 0);
  EXPECT_EQ(plan->GetPointAtLength(100, out), 1);
  EXPECT_EQ(out, T3DPoint(9, 9, 9)) << "beyond the path the point is kept";
  EXPECT_EQ(plan->GetPointAtLength(-1e-9, out), 1);
  EXPECT_NEAR(out.x, 0, 1e-8);
  EXPECT_EQ(plan->GetDirectionAtLength(5.2, out), 1);
  EXPECT_NEAR(out.x, 0, 1e-12);
  EXPECT_NEAR(std::fabs(out.y), 0.4, 1e-12) << "the leg's vector, not normalised";
  EXPECT_EQ(plan->GetDirectionAtLength(100, out), 0);
  EXPECT_EQ(plan->GetDirectionAtLength(-1e-7, out), 0);
}

// The axis on the layer of the side, the label under it, and the position
// label off the side the bar lies on: 1.5 h + c = 0.4675 from the anchor
// at a tenth of the bar, less 0.7 h for the underline.
TEST_F(PlanRodScene, DrawingBySide)
{
  struct Case {
    int side;
    const char* layer;
    double leaderY;
  };
  const double h = 0.125;
  const Case cases[] = {{kTop, "_ARMATURA_SUP", 0.4675 - 0.7 * h},
                        {kBottom, "_ARMATURA_INF", -0.4675 - 0.7 * h},
                        {0x8002, "_ARMATURA", -0.4675 - 0.7 * h}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layer);
    for (int prefix : {0, int(CConcreteViewSetting::DRAW_ROD_SIDE_PREFIX)}) {
      ASSERT_NE(Show(0.3, 5.7, c.side), nullptr);
      CConcreteViewSetting settings;
      settings.DrawFlags |= prefix;
      RecorderFixture f;
      ASSERT_EQ(plan->Draw(&f.dc, 0, &settings), 1);
      const auto axis = f.dc.On("line", c.layer);
      ASSERT_FALSE(axis.empty());
      EXPECT_EQ(axis[0]->points[0], T2DPoint(0.3, 0));
      EXPECT_EQ(axis[0]->points[1], T2DPoint(5.7, 0));
      const auto label = f.dc.On("text", "_QUOTE_ARMATURA");
      ASSERT_EQ(label.size(), 1u);
      EXPECT_EQ(label[0]->text, rod->BuildLabel(prefix ? 1 : 0));
      EXPECT_NEAR(label[0]->points[0].y, -h / 5, 1e-12) << "under the bar";
      const auto position = f.dc.On("text", "_POSIZIONI");
      ASSERT_EQ(position.size(), 1u);
      EXPECT_EQ(position[0]->text, "POS.3");
      const auto leader = f.dc.On("line", "_POSIZIONI");
      ASSERT_EQ(leader.size(), 2u);
      EXPECT_NEAR(leader[0]->points[0].x, 0.84, 1e-12);
      EXPECT_NEAR(leader[0]->points[1].y, c.leaderY, 1e-12);
      EXPECT_EQ(f.dc.colour, 0xFF000000u) << "style reset";
      Drop();
    }
  }
}

// A bar whose path cannot be built (its beam has no elevation here) has
// more pieces than plan points: nothing is drawn, nothing read.
TEST_F(PlanRodScene, NothingDrawnWithoutAPath)
{
  RecorderFixture f;
  // One piece: nothing.
  ASSERT_NE(Show(0.3, 5.7), nullptr);
  rod->Groups[0]->Pieces.resize(1);
  EXPECT_EQ(plan->Draw(&f.dc, 0, nullptr), 0);
  ASSERT_NE(Show(0.3, 5.7), nullptr);
  rod->Groups[0]->Pieces.push_back(Piece(0, -0.4, 5.7, rpHook | rpLast));
  first->RemoveLink(elevations[0].get());
  elevations[0]->RemoveLink(plan.get());
  EXPECT_EQ(plan->BuildPlanGeometry(nullptr), 0);
  EXPECT_EQ(plan->Draw(&f.dc, 0, nullptr), 0);
  EXPECT_EQ(plan->Draw(&f.dc, 0x200, nullptr), 1);
  EXPECT_TRUE(f.dc.strokes.empty());
}

// Window selection and fences take the plan path, for rods and sets alike.
TEST_F(PlanRodScene, FenceAndSelectionBox)
{
  ASSERT_NE(Show(0.3, 5.7), nullptr);
  plan->BuildPlanGeometry(nullptr);
  T3DPoint at;
  EXPECT_EQ(plan->IntersectsFence({{3, -1}, {3, 1}}, nullptr, &at), 1);
  EXPECT_NEAR(at.x, 3, 1e-12);
  EXPECT_NEAR(at.y, 0, 1e-12);
  EXPECT_EQ(plan->IntersectsFence({{6, -1}, {6, 1}, {7, 1}}, nullptr, nullptr), 0);
  struct Case {
    T3DBox box;
    int crossing;
    int inside;
  };
  const Case cases[] = {{{{0, -1, -1}, {6, 1, 1}}, 0, 1},
                        {{{0, -1, -1}, {3, 1, 1}}, 0, 0},
                        {{{0, -1, -1}, {3, 1, 1}}, 1, 1},
                        {{{1, -1, -1}, {3, 1, 1}}, 1, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(plan->IsInSelectionBox(c.box, nullptr, c.crossing), c.inside)
        << c.box.max.x << " " << c.crossing;
  // Beyond the first beam means past its end at both ends of the path.
  EXPECT_FALSE(plan->LiesBeyondBeam(*elevations[0]));
  ASSERT_NE(Show(6.5, 11), nullptr);
  plan->BuildPlanGeometry(nullptr);
  EXPECT_TRUE(plan->LiesBeyondBeam(*elevations[0]));
  EXPECT_FALSE(plan->LiesBeyondBeam(*elevations[1]));
}

// The rod's first segment (0.3, 0) to (5.7, 0) against construction
// entities and another rod; an entity of another kind answers nothing.
TEST_F(PlanRodScene, Intersections)
{
  ASSERT_NE(Show(0.3, 5.7), nullptr);
  plan->BuildPlanGeometry(nullptr);
  struct Case {
    const char* what;
    std::unique_ptr<TEntity> other;
    std::vector<double> xs;
  };
  Case cases[] = {
      {"line across", std::make_unique<TBuildLine>(T3DPoint(3, -1, 0), T3DPoint(3, 1, 0), 0), {3}},
      {"line beyond the end", std::make_unique<TBuildLine>(T3DPoint(6, -1, 0), T3DPoint(6, 1, 0), 0), {}},
      {"circle", std::make_unique<TBuildCircle>(T3DPoint(3, 0, 0), 1.0, T3DPoint(0, 0, 1), 0), {2, 4}},
      {"plain entity", std::make_unique<TEntity>(), {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<T3DPoint> points;
    EXPECT_EQ(plan->Intersect(c.other.get(), points, 0), int(c.xs.size()));
    ASSERT_EQ(points.size(), c.xs.size());
    std::vector<double> xs;
    for (const T3DPoint& p : points)
      xs.push_back(p.x);
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i < xs.size(); ++i)
      EXPECT_NEAR(xs[i], c.xs[i], 1e-9);
  }
  std::vector<T3DPoint> points;
  EXPECT_EQ(plan->Intersect(plan.get(), points, 0), 0) << "not with itself";
}

TEST_F(PlanRodScene, InfoLines)
{
  ASSERT_NE(Show(0.3, 5.7, kTop), nullptr);
  std::vector<std::string> lines;
  ASSERT_EQ(plan->GetInfoLines(&lines), 1);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "Diametro: \xC3\x98"
                      "16");
  EXPECT_EQ(lines[1].rfind("Lunghezza: ", 0), 0u);
  EXPECT_EQ(lines[2], "Propriet\xC3\xA0: ");
  EXPECT_EQ(lines[3], "Posizione: 3");
  EXPECT_EQ(lines[4], "Lato: " + rod->GetPositionText());
}

// Erasing takes the bar out of the design: out of its part (not
// destroyed), unlinked from its beams, and the elevation lets go of it.
TEST_F(PlanRodScene, ErasingTakesTheBarOut)
{
  TPart bars("bars", 3, 0, 0);
  ASSERT_NE(Show(0.3, 5.7), nullptr);
  bars.AddEntity(rod.get());
  ASSERT_EQ(plan->SaveLinks(nullptr), 1);
  EXPECT_EQ(bars.ContainsEntity(rod.get()), nullptr);
  EXPECT_EQ(rod->GetPart(), nullptr);
  EXPECT_FALSE(rod->HasBackLinkList() && !rod->GetBackLinks().empty());
  EXPECT_EQ(plan->FindProjectBeam(), nullptr);
  for (TParameter* link : elevations[0]->GetLinks())
    EXPECT_NE(link, plan.get());
}

} // namespace

namespace {

// A bar 0.05 to 5.95 in the first beam written to a DXF file and read back
// by ezdxf: its axis one polyline (not a line a piece) on the bottom layer
// beside its bar line, and native dimensions of 5.90 and of 0.05 to each
// face.
TEST_F(PlanRodScene, WrittenToDxfReadByEzdxf)
{
  if (!HaveEzdxf())
    GTEST_SKIP() << "python3-ezdxf is not installed";
  ASSERT_NE(Show(0.05, 5.95), nullptr);
  CConcreteViewSetting settings;
  EXPECT_EQ(DrawnToDxf("plan-rod.dxf", [&](TDxfDC& dc) { return plan->Draw(&dc, 0, &settings); }),
            "DIMENSION _QUOTE_ARMATURA 0.0500\n"
            "DIMENSION _QUOTE_ARMATURA 0.0500\n"
            "DIMENSION _QUOTE_ARMATURA 5.9000\n"
            "LINE _POSIZIONI\n"
            "LINE _POSIZIONI\n"
            "LWPOLYLINE _ARMATURA_INF 2\n" // the axis
            "LWPOLYLINE _ARMATURA_INF 2\n" // the bar line
            "TEXT _POSIZIONI\n"
            "TEXT _QUOTE_ARMATURA\n");
}

} // namespace
