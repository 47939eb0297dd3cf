// Node marks of an elevation: two 6 m concrete beams a-m and m-e in a beam
// line, a pillar standing on m in a pillar line labelled "P3". Bubble
// radius 6.4 mm x 50 / 1000 = 0.32 m, label height 4 x 50 / 1000 = 0.2 m.
#include "detailing/ConcreteViewSetting.h"
#include "detailing/ProjectBeam.h"
#include "detailing/ProjectNode.h"

#include "beams/BeamFixture.h"
#include "foundation/ViewMapping.h"

#include "DrawingRecorder.h"
#include "UnitScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Checks node marks against the beams linked to them: the values they read from and write to the
// beams' end zones, their labels, bubble geometry, drawing and fence hits. NodeFixture builds the
// model, wraps both beams and links them to three marks, so a test changes one side and looks at
// the other. On a mark, side 0 is the beam ending there and side 1 the beam starting there. Two
// globals matter: CurrentConcreteViewSetting, which CurrentSettingScope sets and puts back, and
// GlobalCodeSwitch, which the drawing test sets back itself.
class CurrentSettingScope {
public:
  // Only the pointer is kept, so the setting must be declared before the scope and outlive it.
  explicit CurrentSettingScope(CConcreteViewSetting* s) : m_saved(CurrentConcreteViewSetting)
  {
    CurrentConcreteViewSetting = s;
  }
  ~CurrentSettingScope() { CurrentConcreteViewSetting = m_saved; }

private:
  CConcreteViewSetting* m_saved;
};

class NodeFixture : public ::testing::Test {
protected:
  NodeFixture()
  {
    beamLine = frame.Part("T1");
    beamLine->SetLabel("T1");
    pillarLine = frame.Part("P3");
    pillarLine->SetLabel("P3");
    const int a = frame.Node(0, 0, 0), m = frame.Node(6, 0, 0), e = frame.Node(12, 0, 0);
    const int top = frame.Node(6, 0, 3);
    left = frame.Beam(a, m, -1, beamLine);
    right = frame.Beam(m, e, -1, beamLine);
    // The pillar meets the beams at m but gets no project beam and no link to a mark; it matters
    // only for the label.
    frame.Beam(m, top, -1, pillarLine, kMemberPillar);
    // Node gives an index; the model's list turns it into the pointer that the marks need.
    nodeA = frame.model.GetNodes()[std::size_t(a)];
    nodeM = frame.model.GetNodes()[std::size_t(m)];
    nodeE = frame.model.GetNodes()[std::size_t(e)];

    projectLeft = std::make_unique<TProjectBeam>(left, T3DFrame(), -1);
    projectRight = std::make_unique<TProjectBeam>(right, T3DFrame(), -1);
    markA = std::make_unique<TProjectNode>(nodeA, beamLine, -1);
    markM = std::make_unique<TProjectNode>(nodeM, beamLine, -1);
    markE = std::make_unique<TProjectNode>(nodeE, beamLine, -1);
    Join(*projectLeft, *markA, *markM);
    Join(*projectRight, *markM, *markE);
  }
  // The builder's links: the beam holds its end marks, each mark links
  // the beam.
  static void Join(TProjectBeam& beam, TProjectNode& start, TProjectNode& end)
  {
    beam.SetNode(0, &start);
    beam.SetNode(1, &end);
    start.AddLink(&beam, 1);
    end.AddLink(&beam, 1);
  }

  // Members are destroyed in reverse order, so the marks and project beams go before the model
  // whose nodes and beams they refer to.
  ConcreteFrame frame;
  TLinearPart* beamLine = nullptr;
  TLinearPart* pillarLine = nullptr;
  TConcreteBeam* left = nullptr;
  TConcreteBeam* right = nullptr;
  TNode* nodeA = nullptr;
  TNode* nodeM = nullptr;
  TNode* nodeE = nullptr;
  std::unique_ptr<TProjectBeam> projectLeft, projectRight;
  std::unique_ptr<TProjectNode> markA, markM, markE;
};

TEST_F(NodeFixture, LimitsAndRedistributionComeFromTheBeamsMeetingThere)
{
  // Zone 0 is a beam's start and zone 1 its end, so left's zone 1 and right's zone 0 meet at m.
  // The 0.4 at right's far end must show only at e.
  left->GetEndZone(1).SupportOffset = 0.2;
  left->GetEndZone(1).RedistributionShare = 15;
  right->GetEndZone(0).SupportOffset = 0.3;
  right->GetEndZone(1).SupportOffset = 0.4;

  EXPECT_EQ(markM->GetLinkedBeam(0), projectLeft.get());
  EXPECT_EQ(markM->GetLinkedBeam(1), projectRight.get());
  double limit = -1;
  EXPECT_TRUE(markM->GetCalcLimit(0, limit));
  EXPECT_DOUBLE_EQ(limit, 0.2);
  EXPECT_TRUE(markM->GetCalcLimit(1, limit));
  EXPECT_DOUBLE_EQ(limit, 0.3);
  // Side 2 is neither beam, yet the call succeeds and overwrites the 0.3 with 0.
  EXPECT_TRUE(markM->GetCalcLimit(2, limit));
  EXPECT_EQ(limit, 0);
  // The beam stores the share taken away and the mark gives what remains: 100 - 15 = 85.
  EXPECT_DOUBLE_EQ(markM->GetRedistribution(), 85);

  // The free end: only the beam that ends there.
  EXPECT_EQ(markE->GetLinkedBeam(1), nullptr);
  EXPECT_TRUE(markE->GetCalcLimit(0, limit));
  EXPECT_DOUBLE_EQ(limit, 0.4);
  // A side without a beam returns false but still writes the limit, replacing the 0.4 read before.
  EXPECT_FALSE(markE->GetCalcLimit(1, limit));
  EXPECT_EQ(limit, 0);
  EXPECT_DOUBLE_EQ(markE->GetRedistribution(), 100);
  // The start: only the beam that starts there.
  EXPECT_DOUBLE_EQ(markA->GetRedistribution(), 100);
  // markA does have a link, but its beam starts there; the side follows from the beam's end at the
  // mark, not from the place in the link list.
  EXPECT_FALSE(markA->GetCalcLimit(0, limit));

  TProjectNode alone;
  // Without any beam the result is 0, not the 100 of a beam with nothing redistributed.
  EXPECT_EQ(alone.GetRedistribution(), 0);
  EXPECT_FALSE(alone.SetCalcLimit(0, 1));
}

TEST_F(NodeFixture, SettingWritesTheEndFacesAtTheNode)
{
  EXPECT_TRUE(markM->SetCalcLimit(1, 0.45));
  EXPECT_DOUBLE_EQ(right->GetEndZone(0).SupportOffset, 0.45);
  EXPECT_TRUE(markM->SetCalcLimit(0, 0.35));
  EXPECT_DOUBLE_EQ(left->GetEndZone(1).SupportOffset, 0.35);
  EXPECT_FALSE(markE->SetCalcLimit(1, 0.5));

  // Stored as 100 - 80 = 20 in both zones that meet at m; the far ends keep 0.
  EXPECT_EQ(markM->SetRedistribution(80), 1);
  EXPECT_DOUBLE_EQ(left->GetEndZone(1).RedistributionShare, 20);
  EXPECT_DOUBLE_EQ(right->GetEndZone(0).RedistributionShare, 20);
  EXPECT_DOUBLE_EQ(left->GetEndZone(0).RedistributionShare, 0);
  EXPECT_DOUBLE_EQ(right->GetEndZone(1).RedistributionShare, 0);
}

TEST_F(NodeFixture, InfoLines)
{
  // The lines print lengths in the current unit, so it is fixed to metres before the text is
  // compared.
  LengthUnitScope metres(false);
  left->GetEndZone(1).SupportOffset = 0.2;
  left->GetEndZone(1).RedistributionShare = 15;
  std::vector<std::string> lines;
  EXPECT_EQ(markM->GetInfoLines(&lines), 1);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Etichetta:    ..");
  EXPECT_EQ(lines[1], "Coeff. Ridistribuzione: 85 %");
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the number of decimals open.
  EXPECT_EQ(lines[2].rfind("Limite di calcolo sx: 0.2", 0), 0u) << lines[2];
  EXPECT_EQ(lines[2].substr(lines[2].size() - 2), " m");
  EXPECT_EQ(lines[3].rfind("Limite di calcolo dx: 0", 0), 0u) << lines[3];
}

// A stored name wins; else a crossing member of the other kind names the
// node (and the name is stored); else the label stays.
TEST_F(NodeFixture, LabelFromThePart)
{
  // Nothing is stored for m yet, so the pillar's line gives P3; the beams are of the kind asked
  // for and do not name the node.
  markM->SetLabelFromPart(kMemberBeam);
  EXPECT_EQ(markM->GetLabel(), "P3");
  EXPECT_EQ(markM->MemberType, kMemberBeam);
  std::string stored;
  EXPECT_TRUE(beamLine->GetNodeName(nodeM, stored));
  EXPECT_EQ(stored, "P3");

  beamLine->SetNodeName(nodeM, "N7");
  // A fresh mark on the same node shows that the name is read from the line and not remembered by
  // markM.
  TProjectNode again(nodeM, beamLine, -1);
  again.SetLabelFromPart(kMemberBeam);
  EXPECT_EQ(again.GetLabel(), "N7");

  // Only a beam meets e, so there is no crossing member to name it.
  markE->SetLabelFromPart(kMemberBeam);
  EXPECT_EQ(markE->GetLabel(), "..");
}

// The second field is the number of model units in a metre; lengths and tolerances are multiplied
// by it, so the same figures serve both units.
struct UnitCase {
  bool centimetres;
  double m;
};

TEST(ProjectNode, BubbleRadiusAndCentreAtTheDrawingScale)
{
  for (const UnitCase c : {UnitCase{false, 1}, UnitCase{true, 100}}) {
    SCOPED_TRACE(c.m);
    LengthUnitScope units(c.centimetres);
    CConcreteViewSetting settings;
    TProjectNode node;
    EXPECT_EQ(node.GetLabel(), "..");
    node.Position = {1 * c.m, 2 * c.m};
    node.Direction = {0, 1};
    node.LeaderStart = 0.5 * c.m;
    node.LeaderEnd = 2 * c.m;
    node.AnchorDistance = 1 * c.m;
    EXPECT_NEAR(node.GetBubbleRadius(&settings), 0.32 * c.m, 1e-12 * c.m);
    const T2DPoint centre = node.GetBubbleCentre(&settings);
    EXPECT_NEAR(centre.x, 1 * c.m, 1e-12 * c.m);
    // The bubble rests on the leader's start: 2 + 0.5 + 0.32 = 2.82. The leader's end plays no
    // part.
    EXPECT_NEAR(centre.y, 2.82 * c.m, 1e-12 * c.m);
    EXPECT_NEAR(node.GetBubbleAnchor().y, 3 * c.m, 1e-12 * c.m);
    // The radius is a paper size, so doubling the scale's denominator doubles it in the model.
    settings.BuilderData.DrawingScale = 100;
    EXPECT_NEAR(node.GetBubbleRadius(&settings), 0.64 * c.m, 1e-12 * c.m);
  }
}

TEST(ProjectNode, BoundingRectNeedsTheCurrentSetting)
{
  TProjectNode node;
  node.Direction = {0, 1};
  node.LeaderStart = 0.5;
  node.LeaderEnd = 2;
  T2DRect rect;
  // The bubble's radius depends on the current setting; without one the box stays empty, even
  // though the leader is known.
  node.GetBoundingRect(rect, nullptr);
  EXPECT_TRUE(rect.IsEmpty());

  CConcreteViewSetting settings;
  CurrentSettingScope scope(&settings);
  node.GetBoundingRect(rect, nullptr);
  // The bubble, centred at (0, 0.82), gives the width. The height is the leader's, 0.5 to 2, since
  // the bubble's top at 1.14 lies within it.
  EXPECT_NEAR(rect.x1, -0.32, 1e-12);
  EXPECT_NEAR(rect.x2, 0.32, 1e-12);
  EXPECT_NEAR(rect.y1, 0.5, 1e-12);
  EXPECT_NEAR(rect.y2, 2, 1e-12);
}

TEST_F(NodeFixture, DrawOnTheStylesLayers)
{
  CConcreteViewSetting settings;
  markM->Position = {6, 0};
  markM->Direction = {0, 1};
  markM->LeaderStart = 0.5;
  markM->LeaderEnd = 2;
  left->GetEndZone(1).RedistributionShare = 15;
  struct Case {
    int kind;
    int codeSwitch;
    bool mark;
  };
  // The redistribution mark needs both kind 0 and switch 1; the other two cases each lack one of
  // these.
  for (const Case c : {Case{0, 0, false}, Case{0, 1, true}, Case{4, 1, false}}) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << ", switch " << c.codeSwitch);
    GlobalCodeSwitch = c.codeSwitch;
    // A fresh recorder for each case keeps the stroke counts from adding up.
    RecorderFixture f;
    f.dc.kind = c.kind;
    ASSERT_EQ(markM->Draw(&f.dc, 0, &settings), 1);
    const auto leader = f.dc.On("line", "_ASSI");
    ASSERT_GE(leader.size(), 1u);
    EXPECT_EQ(leader[0]->colour, 0xC0C0C0u);
    EXPECT_EQ(leader[0]->points[0], T2DPoint(6, 0.5));
    EXPECT_EQ(leader[0]->points[1], T2DPoint(6, 2));
    const auto bubble = f.dc.On("circle", "_PICCHETTO");
    ASSERT_EQ(bubble.size(), 1u);
    EXPECT_EQ(bubble[0]->colour, 0xFF0000u);
    EXPECT_NEAR(bubble[0]->radius, 0.32, 1e-12);
    EXPECT_NEAR(bubble[0]->points[0].y, 0.82, 1e-12);
    std::vector<std::string> texts;
    for (const RecordedStroke& s : f.dc.strokes)
      if (s.what == "text")
        texts.push_back(s.text);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], "..");
    const bool magenta = std::find(f.dc.colours.begin(), f.dc.colours.end(), std::make_pair(3, 0xFF00FFu)) !=
                         f.dc.colours.end();
    EXPECT_TRUE(magenta);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "M.R. 85%"), c.mark ? 1 : 0);
    EXPECT_EQ(f.dc.colour, 0xFF000000u);
  }
  // Nothing redistributed: no mark.
  GlobalCodeSwitch = 1;
  left->GetEndZone(1).RedistributionShare = 0;
  RecorderFixture f;
  markM->Draw(&f.dc, 0, &settings);
  for (const RecordedStroke& s : f.dc.strokes)
    EXPECT_NE(s.text.rfind("M.R.", 0), 0u);
  // The switch is global and would otherwise carry over into later tests.
  GlobalCodeSwitch = 0;
}

TEST(ProjectNode, HighlightIsLeaderAndBubbleWithTheInvertingPen)
{
  CConcreteViewSetting settings;
  TProjectNode node;
  node.Direction = {1, 0};
  node.LeaderEnd = 1;
  // The highlight is drawn even for a hidden node.
  node.SetVisible(0);
  RecorderFixture f;
  ASSERT_EQ(node.Draw(&f.dc, 0x200, &settings), 1);
  // Just the line and the circle: no label is written in this mode.
  ASSERT_EQ(f.dc.strokes.size(), 2u);
  for (const RecordedStroke& s : f.dc.strokes) {
    EXPECT_EQ(s.rop, 10);
    EXPECT_EQ(s.width, 3);
    EXPECT_EQ(s.colour, 0xFF0000u);
  }
  // The raster operation must be back afterwards, or later strokes would be drawn inverting too.
  EXPECT_EQ(f.dc.rop, 13);
}

// A window 100 pixels to the metre, its origin at (1000, 1000).
class ScaledView : public IViewMapping {
public:
  T2DPoint SnapToPixelGrid(const T3DPoint& p) override { return {100 * p.x + 1000, 100 * p.y + 1000}; }
};

// The fence is in window pixels: the leader and the bubble are both
// brought there before they are tested.
TEST(ProjectNode, FenceMeetsLeaderAndBubbleInWindowCoordinates)
{
  CConcreteViewSetting settings;
  TProjectNode node;
  node.Direction = {0, 1};
  node.LeaderStart = 0.5;
  node.LeaderEnd = 2;
  ScaledView view;
  T3DPoint at;
  // Across the leader a third of the way along it.
  EXPECT_EQ(node.IntersectsFence({{990, 1100}, {1010, 1100}}, &view, &at), 1);
  // In pixels the leader runs from y 1050 to 1200 and is met at 1100, a third of the way. The
  // point comes back in drawing coordinates: 0.5 + 1.5 / 3 = 1.
  EXPECT_NEAR(at.x, 0, 1e-12);
  EXPECT_NEAR(at.y, 1.0, 1e-12);

  // Through the bubble (centre (1000, 1082), radius 32) beside the leader:
  // seen only with a current setting.
  const std::vector<T2DPoint> beside = {{1020, 1040}, {1020, 1082}};
  // The fence stays 20 pixels from the leader and ends inside the circle, but without a current
  // setting there is no radius to test against.
  EXPECT_EQ(node.IntersectsFence(beside, &view, &at), 0);
  CurrentSettingScope scope(&settings);
  EXPECT_EQ(node.IntersectsFence(beside, &view, &at), 1);
  // At x = 1100 the fence is 100 pixels from the centre, well outside the radius of 32.
  EXPECT_EQ(node.IntersectsFence({{1100, 1040}, {1100, 1082}}, &view, &at), 0);
}

} // namespace
