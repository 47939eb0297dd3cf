// The projection builder: the drawing resources it defines, the frame of
// the drawing plane, and the elevation of a two-span beam line (6 m spans,
// beams 0.30 x 0.50 on their axis) with its project nodes.
#include "detailing/ProjectionBuilder.h"

#include "cad/entities/Circle.h"
#include "cad/entities/Line.h"
#include "cad/entities/Polycurve.h"
#include "detailing/BeamProjection.h"
#include "detailing/ConcreteProjectPart.h"
#include "detailing/ConcreteViewSetting.h"
#include "detailing/ProjectBeam.h"
#include "detailing/PlanRod.h"
#include "detailing/PosSection.h"
#include "detailing/ProjectNode.h"
#include "detailing/ProjectSolid.h"
#include "detailing/StirrupSet.h"
#include "beams/HangerGroup.h"
#include "beams/SteelRod.h"
#include "femodel/BeamSolid.h"
#include "foundation/Polygon.h"
#include "graphics/DrawData.h"
#include "graphics/ViewState.h"
#include "graphics/VolumeDC.h"
#include "platform/core/MessageSink.h"
#include "platform/core/RecordingDC.h"
#include "sections/Section.h"
#include "PillarLine.h"
#include "ProgramFonts.h"
#include "TwoSpanFrame.h"
#include "UnitScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

const double kDegree = std::acos(-1.0) / 180;

TEST(PillarTurn, PlanAngleTurnsToTheNearestQuarter)
{
  struct Case {
    double degrees;
    bool turned;
    double turn;
  };
  const Case cases[] = {
      {100, true, 10}, {50, true, -40}, {90, false, 0}, {-100, true, -10},
      {10, true, 10},  {180, false, 0}, {0, false, 0},  {-45, true, -45},
  };
  for (const Case& c : cases) {
    double turn = 99;
    EXPECT_EQ(TProjectionBuilder::PillarTurnAngle(c.degrees * kDegree, turn), c.turned) << c.degrees;
    EXPECT_NEAR(turn / kDegree, c.turn, 1e-9) << c.degrees;
  }
}

class DrawingResources : public ::testing::TestWithParam<bool> {};

TEST_P(DrawingResources, BlocksTextStyleAndDimensionStyles)
{
  LengthUnitScope units(GetParam());
  const double u = GetParam() ? 100 : 1;
  TDrawData data;
  CConcreteViewSetting setting;
  setting.Style.DimStyles[1].line = 0x123456;
  setting.Style.DimStyles[1].text = 0x654321;
  TProjectionBuilder builder;
  EXPECT_EQ(builder.SetupDrawing(&setting, &data), 1);
  EXPECT_EQ(builder.GetViewSetting(), &setting);

  // A bar's section with its centre cross.
  TBlock* bar = data.FindBlock("_TONDINO");
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->GetEntities().size(), 3u);
  const auto* ring = dynamic_cast<const TCircle*>(bar->GetEntities()[0].get());
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->GetRadius(), 0.5);
  const auto* across = dynamic_cast<const TLine*>(bar->GetEntities()[1].get());
  const auto* up = dynamic_cast<const TLine*>(bar->GetEntities()[2].get());
  ASSERT_TRUE(across && up);
  EXPECT_EQ(across->GetEndPoint2(0), T3DPoint(2, 0, 0));
  EXPECT_EQ(across->GetEndPoint2(1), T3DPoint(-2, 0, 0));
  EXPECT_EQ(up->GetEndPoint2(0), T3DPoint(0, 2, 0));
  EXPECT_EQ(up->GetEndPoint2(1), T3DPoint(0, -2, 0));
  for (const auto& e : bar->GetEntities())
    EXPECT_EQ(e->GetStoredColor(), CLR_BYBLOCK);
  TBlock* circle = data.FindBlock("_CIRCLE");
  ASSERT_NE(circle, nullptr);
  ASSERT_EQ(circle->GetEntities().size(), 1u);
  EXPECT_EQ(dynamic_cast<const TCircle&>(*circle->GetEntities()[0]).GetRadius(), 0.5);
  TBlock* segment = data.FindBlock("_SEGM");
  ASSERT_NE(segment, nullptr);
  ASSERT_EQ(segment->GetEntities().size(), 1u);
  const auto& polycurve = dynamic_cast<const TPolycurve&>(*segment->GetEntities()[0]);
  ASSERT_EQ(polycurve.GetMemberCount(), 1u);
  EXPECT_EQ(polycurve.GetMember(0)->GetEndPoint2(0), T3DPoint(-1, -1, 0));
  EXPECT_EQ(polycurve.GetMember(0)->GetEndPoint2(1), T3DPoint(1, 1, 0));

  TTextStyle* standard = data.FindOrAddTextStyle("STANDARD");
  EXPECT_EQ(standard->m_fontName, "isocp2");

  struct Row {
    const char* name;
    int flags;
    double arrowSize;
    double scale;
  };
  const Row rows[] = {
      {"ARMATURE_1_50", 0x32160, 3, 0.05},       {"CARPENTERIA_1_50", 0x12163, 1.5, 0.05},
      {"CARPENTERIA_1_25", 0x12163, 1.5, 0.025}, {"STAFFE_1_50", 0x51163, 1, 0.05},
      {"ARMATURE_1_25", 0x32160, 3, 0.025},
  };
  for (int i = 0; i < 5; ++i) {
    const Row& r = rows[i];
    TQuoteStyle* style = data.GetQuoteStyle(r.name);
    ASSERT_NE(style, nullptr) << r.name;
    EXPECT_EQ(style->m_flags, r.flags) << r.name;
    EXPECT_EQ(style->m_arrowSize, r.arrowSize) << r.name;
    EXPECT_NEAR(style->m_overallScale, u * r.scale, 1e-12) << r.name;
    EXPECT_NEAR(style->m_linearFactor, 100 / u, 1e-12) << r.name;
    EXPECT_EQ(style->m_dimLineExtension, 0) << r.name;
    EXPECT_EQ(style->m_textHeight, 2.5) << r.name;
    EXPECT_EQ(style->m_textGap, 1.0) << r.name;
    EXPECT_EQ(style->m_textStyle, standard) << r.name;
    // A bare database holds no oblique tick.
    EXPECT_EQ(style->m_arrow1, nullptr) << r.name;
    // The view setting's colours win over the table's.
    EXPECT_EQ(style->m_textColour, setting.Style.DimStyles[i].text) << r.name;
    EXPECT_EQ(style->m_dimLineColour, setting.Style.DimStyles[i].line) << r.name;
    EXPECT_EQ(style->m_extLineColour, setting.Style.DimStyles[i].line) << r.name;
  }
  // A second set-up finds what the first defined.
  const size_t blocks = data.Blocks().items.size();
  builder.SetupDrawing(&setting, &data);
  EXPECT_EQ(data.Blocks().items.size(), blocks);
  EXPECT_EQ(data.QuoteStyles().items.size(), 5u);
}

INSTANTIATE_TEST_SUITE_P(MetresAndCentimetres, DrawingResources, ::testing::Bool());

TEST(DrawingResourcesOnAWindow, FormworkStylesTakeTheObliqueTick)
{
  TDrawData data;
  data.CreateDefaults();
  CConcreteViewSetting setting;
  TProjectionBuilder builder;
  builder.SetupDrawing(&setting, &data);
  TBlock* oblique = data.FindBlock("_OBLIQUE");
  ASSERT_NE(oblique, nullptr);
  EXPECT_EQ(data.GetQuoteStyle("CARPENTERIA_1_50")->m_arrow1, oblique);
  EXPECT_EQ(data.GetQuoteStyle("STAFFE_1_50")->m_arrow2, oblique);
  EXPECT_EQ(data.GetQuoteStyle("ARMATURE_1_50")->m_arrow1, nullptr);
}

class TwoSpanLine : public ::testing::Test, protected TwoSpanFrame {
protected:
  TwoSpanLine() { builder.SetupDrawing(&setting, &data); }
  ~TwoSpanLine() override { builder.Reset(); }

  TDrawData data;
  CConcreteViewSetting setting;
  TProjectionBuilder builder;
};

TEST_F(TwoSpanLine, BeamsAndSharedNodeInOneProjectPart)
{
  // Drawn from the first beam: the drawing's origin is its start.
  ASSERT_EQ(builder.Build(beams[0], nullptr, 0), 1);
  TConcreteProjectPart* part = builder.GetProjectPart();
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->GetName(), "~Trave 1");
  EXPECT_EQ(part->Builder, &builder);
  EXPECT_EQ(CurrentConcreteViewSetting, &setting);

  ASSERT_EQ(builder.GetBeams().size(), 2u);
  ASSERT_EQ(builder.GetNodes().size(), 3u);
  for (int i = 0; i < 2; ++i) {
    TProjectBeam* pb = builder.GetBeams()[size_t(i)];
    EXPECT_EQ(pb->GetIndex(), i);
    EXPECT_EQ(pb->GetSourceBeam(), beams[i]);
    EXPECT_GT(PolygonSignedArea(pb->GetOutline()), 0);
    EXPECT_TRUE(pb->GetFlags() & 0x80);
    EXPECT_EQ(pb->GetPart(), part);
  }
  // The middle node is one project node, at 6 m, on both beams.
  const auto& nodes = builder.GetNodes();
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(nodes[size_t(i)]->Position.x, 6.0 * i, 1e-9);
  EXPECT_EQ(builder.GetBeams()[0]->GetLastNode(), nodes[1]);
  EXPECT_EQ(builder.GetBeams()[1]->GetFirstNode(), nodes[1]);
  EXPECT_EQ(nodes[1]->GetLinkedBeam(0), builder.GetBeams()[0]);
  EXPECT_EQ(nodes[1]->GetLinkedBeam(1), builder.GetBeams()[1]);

  EXPECT_NEAR(setting.TopLevel, 0.25, 1e-9);
  EXPECT_NEAR(setting.BottomLevel, -0.25, 1e-9);
  EXPECT_NEAR(setting.MaxDepth, 0.5, 1e-9);
}

TEST_F(TwoSpanLine, PillarsAreCutAtTheNodesAndTheTitleStandsAboveTheBubbles)
{
  // Measured in world units: the view keeps its identity matrix.
  TViewState view;
  CRecordingDC device(400, 400);
  TVolumeDC dc(&device, &view, &data);
  ASSERT_EQ(builder.Build(beams[0], &dc, 0), 1);
  TConcreteProjectPart* part = builder.GetProjectPart();
  // One solid per pillar, linked to the node it stands under.
  int solids = 0;
  for (TEntity* e : part->GetEntities())
    if (auto* ps = dynamic_cast<TProjectSolid*>(e)) {
      ++solids;
      EXPECT_NE(ps->GetSourceBeam(), beams[0]);
      EXPECT_NE(ps->GetSourceBeam(), beams[1]);
      EXPECT_NEAR(ps->CutExtension, 1, 1e-12);
    }
  EXPECT_EQ(solids, 3);

  EXPECT_NEAR(setting.BeamRect.x1, 0, 1e-9);
  EXPECT_NEAR(setting.BeamRect.x2, 12, 1e-9);
  EXPECT_NEAR(setting.BeamRect.y2, 0.25, 1e-9);
  // Bubble tops at 2.05 + 2 x 0.32, then twice the 4 mm title at 1:50.
  EXPECT_EQ(part->Title, "TRAVE 1");
  EXPECT_NEAR(part->TitlePosition.x, 0, 1e-9);
  EXPECT_NEAR(part->TitlePosition.y, 3.09, 1e-9);

  // Spans between the pillars' faces and the pillars' widths.
  std::vector<SFormworkDimension> drawn;
  std::vector<TProjectBeam*> beamList(builder.GetBeams());
  std::vector<TProjectNode*> nodeList(builder.GetNodes());
  part->DrawFormworkDimensions(&dc, setting, beamList, nodeList, &drawn);
  std::multiset<long> lengths;
  for (const SFormworkDimension& d : drawn)
    lengths.insert(std::lround(Distance2D(d.from, d.to) * 100));
  EXPECT_EQ(lengths, (std::multiset<long>{30, 30, 30, 570, 570, 600, 600}));
}

TEST_F(TwoSpanLine, StirrupRowsStandBelowTheDeepestMemberAndRodsAreCollectedOnce)
{
  // One rod over both spans, linked from both beams.
  auto rod = std::make_unique<TSteelRod>();
  TSteelRod* shared = rod.get();
  line->AddEntity(rod.release());
  for (TConcreteBeam* beam : beams)
    beam->AddLink(shared, 1);
  beams[0]->AddHangerGroup(0, std::make_unique<THangerGroup>());
  beams[0]->AddHangerGroup(1, std::make_unique<THangerGroup>());
  beams[1]->AddHangerGroup(1, std::make_unique<THangerGroup>());

  std::vector<TSteelRod*> rods;
  EXPECT_TRUE(CollectPartRods(line, rods));
  EXPECT_EQ(rods, std::vector<TSteelRod*>{shared});
  std::vector<THangerGroup*> groups;
  EXPECT_TRUE(CollectPartHangerGroups(line, groups));
  EXPECT_EQ(groups.size(), 3u);
  EXPECT_FALSE(CollectPartRods(pillars, rods));
  EXPECT_TRUE(rods.empty());
  EXPECT_FALSE(CollectPartHangerGroups(pillars, groups));

  TViewState view;
  CRecordingDC device(400, 400);
  TVolumeDC dc(&device, &view, &data);
  ASSERT_EQ(builder.Build(beams[0], &dc, 0), 1);
  // 0.30 + max(0.25 measured, (2.8 + 2.5) mm x 2 at 1:50 + 0.25), then
  // half a metre for each further list.
  std::multiset<long> rows;
  for (TEntity* e : builder.GetProjectPart()->GetEntities())
    if (auto* set = dynamic_cast<TPlaneSteelHanger*>(e))
      rows.insert(std::lround(set->RowOffset * 100));
  EXPECT_EQ(rows, (std::multiset<long>{108, 158, 158}));
}

TEST_F(TwoSpanLine, TheDrawnBeamStartsTheDrawing)
{
  ASSERT_EQ(builder.Build(beams[1], nullptr, 0), 1);
  ASSERT_EQ(builder.GetNodes().size(), 3u);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(builder.GetNodes()[size_t(i)]->Position.x, 6.0 * i - 6, 1e-9);
}

TEST_F(TwoSpanLine, BubblesStandOnOneLineAboveTheBeams)
{
  ASSERT_EQ(builder.Build(beams[0], nullptr, 0), 1);
  for (TProjectNode* node : builder.GetNodes()) {
    EXPECT_EQ(node->Direction.x, 0);
    EXPECT_EQ(node->Direction.y, 1);
    EXPECT_NEAR(node->AnchorDistance, 1.45, 1e-9);
    EXPECT_NEAR(node->SecondDistance, 1.75, 1e-9);
    EXPECT_NEAR(node->LeaderStart, 2.05, 1e-9);
    EXPECT_NEAR(node->ExtentPoint.y, 1.75, 1e-9);
    EXPECT_NEAR(node->GetBubbleRadius(&setting), 0.32, 1e-9);
    EXPECT_NEAR(node->GetBubbleCentre(&setting).y, 2.37, 1e-9);
  }
}

TEST_F(TwoSpanLine, ARunBackwardsBeamIsDrawnLeftToRight)
{
  // Drawn from the second beam turned round: its axis runs towards -X.
  TConcreteBeam* back = frame.Beam(top[2], top[1], frame.Rectangle(0.5, 0.3));
  ASSERT_LT(back->GetAxisSign(), 0);
  builder.ComputeTransform(*back);
  const TTrfMatrix& t = builder.GetTransform();
  EXPECT_NEAR(t.m[12], 6, 1e-12);
  EXPECT_NEAR(t.m[0], 1, 1e-12);
  EXPECT_NEAR(t.m[1], 0, 1e-12);
  // The vertical is the drawing's Y.
  EXPECT_NEAR(t.m[6], 1, 1e-12);

  builder.ComputeTransform(*beams[0]);
  EXPECT_NEAR(builder.GetTransform().m[12], 0, 1e-12);
  EXPECT_NEAR(builder.GetTransform().m[0], 1, 1e-12);
}

TEST_F(TwoSpanLine, RebuildAndResetLeaveNoLinkToAFreedEntity)
{
  ASSERT_EQ(builder.Build(beams[0], nullptr, 1), 1);
  ASSERT_EQ(builder.Build(beams[1], nullptr, 0), 1);
  builder.Reset();
  EXPECT_EQ(builder.GetProjectPart(), nullptr);
  EXPECT_TRUE(builder.GetBeams().empty());
  EXPECT_TRUE(builder.GetNodes().empty());
  // Under ASan a freed project beam still linked would show here.
  for (TConcreteBeam* beam : beams) {
    if (!beam->HasLinkList())
      continue;
    for (TParameter* link : beam->GetLinks()) {
      EXPECT_EQ(dynamic_cast<TProjectBeam*>(link), nullptr);
    }
  }
  // The line keeps its visibility and got its concrete settings.
  EXPECT_TRUE(line->IsFlagInForce(4));
  EXPECT_NE(line->GetPartSetting(), nullptr);
}

TEST(ProjectionBuilderRefusal, WithoutDocumentPartOrSettingNothingIsBuilt)
{
  TSection::s_solidBuilder = BuildBeamSolid;
  ConcreteFrame frame;
  TLinearPart* line = frame.Part("Trave 1");
  TConcreteBeam* inLine =
      frame.Beam(frame.Node(0, 0, 0), frame.Node(6, 0, 0), frame.Rectangle(0.5, 0.3), line);
  TConcreteBeam* loose = frame.Beam(frame.Node(0, 0, 1), frame.Node(6, 0, 1), frame.Rectangle(0.5, 0.3));
  CConcreteViewSetting setting;
  TDrawData data;
  struct Case {
    const char* what;
    bool document;
    TConcreteBeam* beam;
    bool setting;
  };
  const Case cases[] = {
      {"no document", false, inLine, true},
      {"no part", true, loose, true},
      {"no view setting", true, inLine, false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<MapDocument> document;
    if (c.document)
      document = std::make_unique<MapDocument>();
    Platform::ScopedMessageRecorder messages;
    TProjectionBuilder builder;
    if (c.setting)
      builder.SetupDrawing(&setting, &data);
    EXPECT_EQ(builder.Build(c.beam, nullptr, 1), 0) << c.what;
    EXPECT_EQ(messages.sink.entries.size(), 1u) << c.what;
    EXPECT_EQ(builder.GetProjectPart(), nullptr) << c.what;
    EXPECT_TRUE(builder.GetBeams().empty()) << c.what;
  }
  CurrentConcreteViewSetting = nullptr;
  TSection::s_solidBuilder = nullptr;
}

// A pillar line whose pillars give no elevation (no projector installed):
// the positions added for it give no cut either, and the build must end
// with one position per pillar instead of adding them without end.
TEST(PillarLineSections, PositionsAreAddedOnceWhenTheyGiveNoCut)
{
  ConcreteFrame frame;
  MapDocument document;
  frame.parts.push_back(std::make_unique<TPillarPart>(0, "Pilastri 1", 1));
  auto* line = static_cast<TLinearPart*>(frame.parts.back().get());
  const int column = frame.Rectangle(0.3, 0.3);
  TConcreteBeam* pillars[3] = {};
  for (int i = 0; i < 3; ++i)
    pillars[i] =
        frame.Beam(frame.Node(0, 0, 3.0 * i), frame.Node(0, 0, 3.0 * i + 3), column, line, kMemberPillar);
  CConcreteViewSetting setting;
  TDrawData data;
  TProjectionBuilder builder;
  builder.SetupDrawing(&setting, &data);
  ASSERT_EQ(builder.Build(pillars[0], nullptr, 0), 1);
  int positions = 0;
  for (TEntity* e : line->GetEntities())
    if (auto* position = dynamic_cast<TPosSection*>(e)) {
      ++positions;
      EXPECT_EQ(position->GetRelativeAbscissa(), 0.5);
    }
  EXPECT_EQ(positions, 3);
  builder.Reset();
  CurrentConcreteViewSetting = nullptr;
}

// A section position on the member at the fraction.
TPosSection* AddPosition(TConcreteBeam* member, double at)
{
  auto* position = new TPosSection;
  position->SetRelativeAbscissa(at);
  member->GetPart()->AddEntity(position);
  position->SetMember(member);
  return position;
}

// Where a cut draws on the sheet, measured with the builder's context.
T2DRect DrawnBox(TPosConcreteSection* cut, TDoubleDC& dc)
{
  T2DRect r;
  EXPECT_TRUE(MeasureDrawnCut(*cut, &dc, r));
  return r;
}

// The cuts of a beam line, lettered along each beam in turn, stand 1.2 m
// right of the beams, the first at the axis, each 0.35 m below the one
// above it; the section rectangle holds them all.
TEST_F(TwoSpanLine, CutsStackDownwardsRightOfTheBeams)
{
  ProgramFontsScope fonts;
  GiveConcreteSection(*beams[0], 0.3, 0.5);
  TPosSection* late = AddPosition(beams[0], 0.75);
  TPosSection* early = AddPosition(beams[0], 0.25);
  TPosSection* second = AddPosition(beams[1], 0.5);
  TViewState view;
  CRecordingDC device(400, 400);
  TVolumeDC dc(&device, &view, &data);
  ASSERT_EQ(builder.Build(beams[0], &dc, 0), 1);

  const std::vector<TPosConcreteSection*>& cuts = builder.GetSections();
  ASSERT_EQ(cuts.size(), 3u);
  const TPosSection* order[] = {early, late, second};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(cuts[size_t(i)]->drawing, order[i]) << i;
    EXPECT_EQ(cuts[size_t(i)]->number, i) << "SEZ.A-A, B-B, C-C in turn";
    EXPECT_NEAR(cuts[size_t(i)]->drawingPlace.x, 12 + 1.2, 1e-9);
  }
  EXPECT_EQ(builder.GetPillarSectionPoser(), nullptr);
  EXPECT_NEAR(cuts[0]->drawingPlace.y, 0, 1e-12);
  T2DRect all;
  all.SetEmpty();
  for (size_t i = 0; i < 3; ++i) {
    const T2DRect box = DrawnBox(cuts[i], dc);
    all.Union(box);
    if (i + 1 < 3) {
      EXPECT_NEAR(cuts[i + 1]->drawingPlace.y, cuts[i]->drawingPlace.y - box.GetHeight() - 0.35, 1e-9) << i;
    }
  }
  const T2DRect& r = setting.SectionRect;
  EXPECT_NEAR(r.x1, all.x1, 1e-9);
  EXPECT_NEAR(r.y1, all.y1, 1e-9);
  EXPECT_NEAR(r.x2, all.x2, 1e-9);
  EXPECT_NEAR(r.y2, all.y2, 1e-9);
  EXPECT_GT(r.x1, 12.15) << "clear of the beams";

  builder.Reset();
  EXPECT_TRUE(builder.GetSections().empty());
  for (TPosSection* position : {late, early, second})
    EXPECT_EQ(position->GetSectionCut(), nullptr) << "the cuts went with the drawing";
}

class PillarLineDrawing : public ::testing::Test, protected PillarLine {
protected:
  PillarLineDrawing() { builder.SetupDrawing(&setting, &data); }
  ~PillarLineDrawing() override { builder.Reset(); }
  void Build()
  {
    ASSERT_EQ(builder.Build(pillars[0], &dc, 0), 1);
    ASSERT_NE(builder.GetPillarSectionPoser(), nullptr);
  }

  ProgramFontsScope fonts;
  TDrawData data;
  CConcreteViewSetting setting;
  TProjectionBuilder builder;
  TViewState view;
  CRecordingDC device{400, 400};
  TVolumeDC dc{&device, &view, &data};
};

// Left of the node bubbles: radius 0.32 (6.4 mm at 1:50) centred
// 1.95 + 0.32 left of the pillars' axis (1 m + the half width 0.15 +
// 0.2 m, then twice the 0.3 m node spacing).
constexpr double kColumnStart = -(1.95 + 2 * 0.32);

// A pillar line without section positions gets one at mid-height of every
// pillar, drawn in the same build: at the pillar's mid-height, right side
// on the column start, all in the one column left.
TEST_F(PillarLineDrawing, MidHeightCutsStandLeftOfTheBubbles)
{
  Build();
  const std::vector<TPosConcreteSection*>& cuts = builder.GetSections();
  ASSERT_EQ(cuts.size(), 3u);
  EXPECT_NEAR(builder.GetPillarSectionPoser()->GetColumnStart(), kColumnStart, 1e-9);
  EXPECT_EQ(builder.GetPillarSectionPoser()->GetZone(0).RowCount, 1);
  T2DRect all;
  all.SetEmpty();
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cuts[i]->number, int(i));
    EXPECT_NEAR(cuts[i]->drawingPlace.y, 1.5 + 3.0 * double(i), 1e-9);
    const T2DRect box = DrawnBox(cuts[i], dc);
    EXPECT_NEAR(box.x2, kColumnStart, 1e-9);
    all.Union(box);
  }
  EXPECT_NEAR(setting.SectionRect.x1, all.x1, 1e-9);
  EXPECT_NEAR(setting.SectionRect.x2, kColumnStart, 1e-9);
}

// Cuts whose heights overlap take the next column, one widest cut and
// 0.2 m further left; the letters run along each pillar in turn.
TEST_F(PillarLineDrawing, OverlappingCutsTakeTheNextColumn)
{
  TPosSection* higher = AddPosition(pillars[0], 0.6);
  TPosSection* mid = AddPosition(pillars[0], 0.5);
  TPosSection* top = AddPosition(pillars[2], 0.5);
  Build();
  const std::vector<TPosConcreteSection*>& cuts = builder.GetSections();
  ASSERT_EQ(cuts.size(), 3u);
  EXPECT_EQ(cuts[0]->drawing, mid);
  EXPECT_EQ(cuts[1]->drawing, higher);
  EXPECT_EQ(cuts[2]->drawing, top);
  double widest = 0;
  for (TPosConcreteSection* cut : cuts)
    widest = std::max(widest, DrawnBox(cut, dc).GetWidth());
  struct Case {
    int cut;
    double height;
    int column;
  };
  for (const Case& c : {Case{0, 1.5, 0}, Case{1, 1.8, 1}, Case{2, 7.5, 0}}) {
    SCOPED_TRACE(c.cut);
    TPosConcreteSection* cut = cuts[size_t(c.cut)];
    EXPECT_NEAR(cut->drawingPlace.y, c.height, 1e-9);
    EXPECT_NEAR(DrawnBox(cut, dc).x2, kColumnStart - c.column * (widest + 0.2), 1e-9);
  }
  EXPECT_EQ(builder.GetPillarSectionPoser()->GetZone(0).RowCount, 2);
}

// The rod layout with real plan rods: a bottom bar in each span and three
// top bars (over the middle support and at the two ends), the first bottom
// bar starting at `start`. Bars that stay within the line fit their zones,
// an empty zone included, and the zones keep the 0.5 m spacing; a bar
// reaching 0.5 m out overflows its zone by that much, and the second
// layout spaces the zones by 1.25 x 0.5 + 0.5, the setting kept as it was;
// there is no third.
TEST_F(TwoSpanLine, RodLayoutIsRetriedOnceWithWiderZones)
{
  RegisterPlanRods();
  struct Case {
    double start;
    double overflow;
    double gap;
  };
  for (const Case& c : {Case{0.05, 0, 0.5}, Case{-0.5, 0.5, 1.25 * 0.5 + 0.5}}) {
    SCOPED_TRACE(c.start);
    const struct {
      double a, b;
      int side;
    } bars[] = {{c.start, 5.95, 0x8001},
                {6.05, 11.95, 0x8001},
                {4, 8, 0x8000},
                {0.05, 2, 0x8000},
                {10, 11.95, 0x8000}};
    std::vector<TSteelRod*> rods;
    for (const auto& bar : bars) {
      auto rod =
          StraightRod(bar.a, bar.b, {Bar(0, bar.side == 0x8000 ? 0.2 : -0.2, 16, bar.side << 16)}, AlongX());
      rod->SideCode = bar.side;
      rod->SetName(std::to_string(rods.size() + 1));
      rod->SetOwnerBeam(beams[bar.a < 6 ? 0 : 1]);
      for (TConcreteBeam* beam : beams)
        beam->AddLink(rod.get(), 1);
      rods.push_back(rod.get());
      line->AddEntity(rod.release());
    }
    TViewState view;
    CRecordingDC device(400, 400);
    TVolumeDC dc(&device, &view, &data);
    ASSERT_EQ(builder.Build(beams[0], &dc, 0), 1);
    const TSteelRodPoser* poser = builder.GetRodPoser();
    ASSERT_NE(poser, nullptr);
    ASSERT_EQ(poser->GetZoneCount(), 3);
    // The top bars' zone above the bottom bars' one; the middle one empty.
    EXPECT_NEAR(poser->GetZoneRect(0).y1 - poser->GetZoneRect(2).y2, c.gap, 1e-9);
    EXPECT_EQ(setting.BuilderData.RodZoneSpacing, 0.5);
    // Wider zones do not bring the bar in: kept all the same, not retried
    // again.
    EXPECT_NEAR(builder.MeasureRodOverflow(&dc), c.overflow, 1e-9);

    builder.Reset();
    for (TSteelRod* rod : rods) {
      for (TConcreteBeam* beam : beams)
        beam->RemoveLink(rod);
      line->RemoveEntity(rod, 1);
    }
  }
}

} // namespace
