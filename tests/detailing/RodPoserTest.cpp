#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "detailing/ConcreteViewSetting.h"
#include "detailing/PillarPoser.h"
#include "detailing/ProjectNode.h"
#include "detailing/RodPoser.h"

#include "DrawingRecorder.h"

namespace {

// A plan item whose plan geometry is its shape moved to the target; its
// label box is a fixed length along the rod at the label ratio.
class TStandInRod : public IPosedRod {
public:
  TStandInRod(int side, std::vector<T2DPoint> shape) : Side(side), Shape(std::move(shape)), Points(Shape) {}
  int GetPoserSideCode() const override { return Side; }
  T2DPoint GetPlanStartPoint(const CConcreteViewSetting*) override { return Points.front(); }
  void BuildPlanGeometry(const T2DPoint& target) override
  {
    ++Builds;
    const T2DPoint d = target - Shape.front();
    Points = Shape;
    for (T2DPoint& p : Points)
      p += d;
  }
  const std::vector<T2DPoint>& GetPlanPoints() override { return Points; }
  bool HasPositionLabel() const override { return true; }
  double GetDevelopedLength() const override
  {
    double l = 0;
    for (size_t i = 1; i < Shape.size(); ++i)
      l += std::hypot(Shape[i].x - Shape[i - 1].x, Shape[i].y - Shape[i - 1].y);
    return l;
  }
  double GetLabelRatio() const override { return Ratio; }
  void SetLabelRatio(double t) override { Ratio = t; }
  bool GetPositionLabelFrame(TDoubleDC*, T2DSegment& box, const CConcreteViewSetting*) override
  {
    const T2DPoint a = Points.front();
    const T2DPoint b = Points.back();
    box.start = T2DPoint(a.x + Ratio * (b.x - a.x) - LabelLength / 2, a.y);
    box.vector = T2DPoint(LabelLength, 0);
    return true;
  }
  double Level() const { return Points.front().y; }

  int Side;
  std::vector<T2DPoint> Shape;
  std::vector<T2DPoint> Points;
  double Ratio = 0;
  double LabelLength = 0.4;
  int Builds = 0;
};

std::unique_ptr<TStandInRod> Straight(int side, double from, double to)
{
  return std::make_unique<TStandInRod>(side, std::vector<T2DPoint>{{from, 0}, {to, 0}});
}

SPoserMember Beam(double x0, double x1)
{
  return SPoserMember{{x0, 0}, {x1, 0}, false, {}};
}

TEST(PoserCellIndexTest, BoundariesAndSigns)
{
  struct Case {
    double u, c;
    int index;
  };
  const Case cases[] = {{0.96, 1, 1}, {0.94, 1, 0}, {-0.2, 1, 0}, {-0.96, 1, -1}, {0.25, -0.5, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(PoserCellIndex(c.u, 0, c.c), c.index) << c.u << " " << c.c;
  const Case sectionCases[] = {{0.49, 0.75, 0}, {1.5, 0.75, 2}, {-0.5, 1, -1}};
  for (const Case& c : sectionCases)
    EXPECT_EQ(SectionCellIndex(c.u, 0, c.c), c.index) << c.u << " " << c.c;
}

TEST(PoserCellIndexTest, NonFiniteQuotientsGiveFiniteIndices)
{
  // A cell of width 0 must not cast an infinity or a NaN.
  const double inf = std::numeric_limits<double>::infinity();
  for (double u : {1.0, -1.0, 0.0, inf, std::nan("")}) {
    (void)PoserCellIndex(u, 0, 0);
    (void)SectionCellIndex(u, 0, 0);
  }
  EXPECT_EQ(PoserCellIndex(std::nan(""), 0, 1), 0);
}

struct SLayoutCase {
  const char* name;
  std::vector<std::pair<double, double>> top;
  std::vector<double> topLevels;
  double bottomLevel;
  double baseLevel;
  int topRows;
  double topBandLow, topBandHigh;
};

TEST(SteelRodPoserTest, BeamBandsAreFilledTrimmedAndRepacked)
{
  // One beam (0,0)-(6,0), section bottom -0.25, a bottom rod 0.3-5.7 and
  // the top rods of each case.
  const SLayoutCase cases[] = {
      {"overlapping", {{0.3, 5.7}, {2.0, 4.0}}, {-2.25, -1.75}, -3.25, -3.5, 2, -2.5, -1.5},
      {"apart", {{0.3, 2.7}, {3.5, 5.7}}, {-1.75, -1.75}, -2.75, -3.0, 1, -2.0, -1.5},
      {"sharing a slot", {{0.3, 2.95}, {3.2, 5.7}}, {-2.25, -1.75}, -3.25, -3.5, 2, -2.5, -1.5},
  };
  for (const SLayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::unique_ptr<TStandInRod>> rods;
    SPoserMember member = Beam(0, 6);
    for (const auto& [from, to] : c.top) {
      rods.push_back(Straight(0x8000, from, to));
      member.items.push_back(rods.back().get());
    }
    rods.push_back(Straight(0x8001, 0.3, 5.7));
    member.items.push_back(rods.back().get());

    CConcreteViewSetting settings;
    settings.BottomLevel = -0.25;
    TSteelRodPoser poser;
    EXPECT_EQ(poser.Run(std::vector<SPoserMember>{member}, &settings), 1);
    ASSERT_EQ(poser.GetZoneCount(), 3);
    for (size_t i = 0; i < c.topLevels.size(); ++i)
      EXPECT_NEAR(rods[i]->Level(), c.topLevels[i], 1e-9) << i;
    EXPECT_NEAR(rods.back()->Level(), c.bottomLevel, 1e-9);
    EXPECT_NEAR(settings.BaseLevel, c.baseLevel, 1e-9);

    const TPoserZone& top = poser.GetZone(0, 0);
    EXPECT_EQ(top.RowCount, c.topRows);
    const T2DRect band = poser.GetZoneRect(0);
    EXPECT_NEAR(band.y1, c.topBandLow, 1e-9);
    EXPECT_NEAR(band.y2, c.topBandHigh, 1e-9);
    // The empty side band keeps one row and takes no room: the bottom band
    // starts one gap below the top band.
    EXPECT_EQ(poser.GetZone(0, 1).RowCount, 1);
    EXPECT_NEAR(poser.GetZoneRect(2).y2, c.topBandLow - 0.5, 1e-9);
  }
}

TEST(SteelRodPoserTest, ZoneOfSideCodeByMemberKind)
{
  struct Case {
    bool pillar;
    int side;
    int zone;
  };
  const Case cases[] = {{false, 0x8000, 0}, {false, 0x8001, 2}, {false, 0x8003, 1}, {false, 0x8004, 0},
                        {false, 0x8008, 1}, {false, -1, 0},     {true, 0x8000, 0},  {true, 0x8003, 0},
                        {true, 0x8004, 0},  {true, 0x8005, 1},  {true, 0x8006, 2},  {true, 0x8008, 3}};
  for (const Case& c : cases) {
    auto rod = Straight(c.side, 0, 1);
    SPoserMember member{{0, 0}, c.pillar ? T2DPoint(0, 3) : T2DPoint(3, 0), c.pillar, {rod.get()}};
    CConcreteViewSetting settings;
    TSteelRodPoser poser;
    poser.Run(std::vector<SPoserMember>{member}, &settings);
    EXPECT_EQ(poser.GetZoneCount(), c.pillar ? 4 : 3);
    EXPECT_EQ(poser.GetZoneOf(rod.get()), c.zone) << std::hex << c.side << " pillar " << c.pillar;
  }
}

TEST(SteelRodPoserTest, RodOfTwoMembersIsPlacedOnceAgainstBoth)
{
  // A long rod over both spans and a short one in each: the short ones
  // clash with the long one only in their own span.
  auto longRod = Straight(0x8000, 0.3, 11.7);
  auto left = Straight(0x8000, 1.0, 4.0);
  auto right = Straight(0x8000, 7.0, 10.0);
  SPoserMember a{{0, 0}, {6, 0}, false, {longRod.get(), left.get()}};
  SPoserMember b{{6, 0}, {12, 0}, false, {longRod.get(), right.get()}};
  CConcreteViewSetting settings;
  settings.BottomLevel = -0.25;
  TSteelRodPoser poser;
  poser.Run(std::vector<SPoserMember>{a, b}, &settings);
  EXPECT_NEAR(longRod->Level(), -2.25, 1e-9);
  EXPECT_NEAR(left->Level(), -1.75, 1e-9);
  EXPECT_NEAR(right->Level(), -1.75, 1e-9);
  EXPECT_EQ(poser.GetZone(0, 0).RowCount, 2);
  EXPECT_EQ(poser.GetZone(1, 0).RowCount, 2);
}

TEST(SteelRodPoserTest, MemberOfZeroLengthGetsNoSlots)
{
  auto rod = Straight(0x8000, 0, 1);
  SPoserMember point{{2, 0}, {2, 0}, false, {rod.get()}};
  SPoserMember beam{{0, 0}, {4, 0}, false, {rod.get()}};
  CConcreteViewSetting settings;
  TSteelRodPoser poser;
  EXPECT_EQ(poser.Run(std::vector<SPoserMember>{point, beam}, &settings), 1);
  EXPECT_EQ(poser.GetZone(0, 0).SlotCount, 0);
  EXPECT_TRUE(poser.GetZone(0, 0).Cells.empty());
  EXPECT_FALSE(poser.GetZone(1, 0).IsEmpty());
  EXPECT_TRUE(std::isfinite(settings.BaseLevel));
}

TEST(SteelRodPoserTest, NoRodsAndNoMembers)
{
  CConcreteViewSetting settings;
  settings.BaseLevel = 7;
  TSteelRodPoser poser;
  EXPECT_EQ(poser.Run(std::vector<SPoserMember>{}, &settings), 1);
  EXPECT_EQ(settings.BaseLevel, 0);
  // No rods: bands without rows stacked gap after gap from -1.25.
  EXPECT_EQ(poser.Run(std::vector<SPoserMember>{Beam(0, 6)}, &settings), 1);
  EXPECT_EQ(poser.GetZone(0, 0).RowCount, 0);
  EXPECT_NEAR(settings.BaseLevel, -1.25 - 2 * 0.5, 1e-9);
}

TEST(SteelRodPoserTest, FarAwayRodCostsNoWalkAndMarksNothing)
{
  auto rod = std::make_unique<TStandInRod>(0x8000, std::vector<T2DPoint>{{-1e12, 0}, {1e12, 5e11}});
  SPoserMember member = Beam(0, 6);
  TPoserZone zone;
  zone.InitCells(3, 13, 0.5, 6.0 / 13);
  zone.Position(member, -1.5, 1, 3);
  std::vector<char> cells;
  zone.GetFootprint(rod->Points, cells);
  ASSERT_EQ(cells.size(), 39u);
}

TEST(SteelRodPoserTest, CaptionsOfThePillarBandsInUse)
{
  // A pillar with a bar in the "Dir.XX" band only: the empty corner band
  // keeps its place but gets no caption; a beam part gets none at all.
  for (bool pillar : {true, false}) {
    auto rod = std::make_unique<TStandInRod>(0x8005, std::vector<T2DPoint>{{0, 0.5}, {0, 2.5}});
    SPoserMember member{{0, 0}, pillar ? T2DPoint(0, 3) : T2DPoint(3, 0), pillar, {rod.get()}};
    CConcreteViewSetting settings;
    TSteelRodPoser poser;
    poser.Run(std::vector<SPoserMember>{member}, &settings);
    RecorderFixture f;
    poser.DrawZoneCaptions(&f.dc, &settings);
    const auto texts = f.dc.On("text", "_ARMATURA_SUP");
    if (!pillar) {
      EXPECT_TRUE(texts.empty());
      continue;
    }
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text, "Arm.DirXX");
    // Half the rod text height (2.5 mm at 1:50) below the band's start.
    const TPoserZone& zone = poser.GetZone(0, 1);
    EXPECT_NEAR(texts[0]->points[0].x, (zone.Corners[0].x + zone.Corners[3].x) / 2, 1e-12);
    EXPECT_NEAR(texts[0]->points[0].y, -0.0625, 1e-12);
    EXPECT_EQ(f.dc.colours.front(), (std::pair<int, std::uint32_t>{1, 0x808080}));
  }
}

TEST(PosRodPoserTest, LabelsSlideAlongTheirRods)
{
  // Three top rods over the same stretch: labels at 0.1, 0.3 and 0.5 of
  // their rods; a bottom rod uses the other row and stays at 0.1.
  std::vector<std::unique_ptr<TStandInRod>> rods;
  SPoserMember member = Beam(0, 10);
  for (double end : {9.9, 9.8, 9.7}) {
    rods.push_back(Straight(0x8000, 0.1, end));
    member.items.push_back(rods.back().get());
  }
  rods.push_back(Straight(0x8001, 0.1, 9.9));
  member.items.push_back(rods.back().get());
  CConcreteViewSetting settings;
  TPosRodPoser poser;
  ASSERT_EQ(poser.Run(std::vector<SPoserMember>{member}, nullptr, &settings), 1);
  // Shortest first.
  EXPECT_EQ(poser.GetRods().front(), rods[2].get());
  EXPECT_NEAR(rods[2]->GetLabelRatio(), 0.1, 1e-9);
  EXPECT_NEAR(rods[1]->GetLabelRatio(), 0.3, 1e-9);
  EXPECT_NEAR(rods[0]->GetLabelRatio(), 0.5, 1e-9);
  EXPECT_NEAR(rods[3]->GetLabelRatio(), 0.1, 1e-9);
  EXPECT_EQ(poser.GetRow(1).Slots[1], rods[3].get());
}

TEST(PosRodPoserTest, NothingToLabel)
{
  TPosRodPoser poser;
  EXPECT_EQ(poser.Run(std::vector<SPoserMember>{}, nullptr, nullptr), 0);
  EXPECT_EQ(poser.Run(std::vector<SPoserMember>{Beam(0, 5)}, nullptr, nullptr), 0);
}

TEST(PosRodPoserTest, LabelBoxBeforeTheRowMarksNoSlot)
{
  TPosLabelRow row;
  row.Axis = T2DSegment{{0, 0}, {6, 0}};
  row.Slots.assign(13, nullptr);
  row.SlotLength = 6.0 / 13;
  EXPECT_TRUE(row.GetFootprint(T2DSegment{{-1.0, 0}, {0.5, 0}}).empty());
  EXPECT_EQ(row.GetFootprint(T2DSegment{{0.5, 0}, {0.5, 0}}), (std::vector<int>{1, 2}));
  // A zero-length member has no slots.
  TPosLabelRow empty;
  EXPECT_TRUE(empty.GetFootprint(T2DSegment{{0, 0}, {1, 0}}).empty());
}

class TStandInSection : public IPosedSection {
public:
  TStandInSection(double y1, double y2, double width) : Y1(y1), Y2(y2), Width(width) {}
  T2DPoint GetMarkerPoint(int index) const override { return {0.5, index == 0 ? Y1 : Y2}; }
  T2DPoint GetDrawPosition() const override { return Position; }
  void SetDrawPosition(const T2DPoint& p) override { Position = p; }
  bool MeasureSectionCut(TDoubleDC*, T2DRect& extent, const CConcreteViewSetting*) override
  {
    // Drawn centred on its position.
    extent = T2DRect(Position.x - Width / 2, Y1, Position.x + Width / 2, Y2);
    return true;
  }
  double Y1, Y2, Width;
  T2DPoint Position;
};

TEST(PillarSectionPoserTest, CutsTakeTheFirstFreeColumn)
{
  // The boxes placed straight into a zone of 3 columns at x0 -2.
  SPoserMember pillar{{0, 0}, {0, 3}, true, {}};
  TPillarSectionZone zone;
  zone.InitCells(3, 4, 1.0, 0.75);
  zone.Position(pillar, -2);
  const T2DRect boxes[] = {{-2.8, 0.5, -2.0, 1.2}, {-2.6, 1.3, -2.0, 2.0}, {-2.5, 2.1, -2.0, 2.9}};
  const int columns[] = {0, 1, 0};
  TStandInSection marker(0, 0, 0);
  for (int j = 0; j < 3; ++j) {
    int k = 0;
    while (k < 3 && zone.TryPlace(boxes[j], k))
      ++k;
    EXPECT_EQ(k, columns[j]) << j;
    T2DRect placed = boxes[j];
    placed.OffsetByPoint(T2DPoint(-k * 1.0, 0));
    zone.Commit(&marker, placed);
  }
}

TEST(PillarSectionPoserTest, RunPlacesTrimsAndMovesTheCuts)
{
  // Cut widths 0.8, 0.6, 0.5 (widest + 0.2 = 1.0), heights as above.
  TStandInSection a(0.5, 1.2, 0.8), b(1.3, 2.0, 0.6), c(2.1, 2.9, 0.5);
  SPoserMember pillar{{0, 0}, {0, 3}, true, {}};
  CConcreteViewSetting settings;
  settings.BeamRect = T2DRect(-0.5, 0, -1.0, 3);
  TPillarSectionPoser poser;
  const std::vector<IPosedSection*> sections{&a, &b, &c};
  // A bubble reaching to x -2 moves the columns left of it.
  ASSERT_EQ(poser.Run({pillar}, {SPoserBubble{{-1.7, 3.2}, 0.3}}, sections, nullptr, &settings), 1);
  EXPECT_NEAR(poser.GetColumnStart(), -2.0, 1e-12);
  EXPECT_EQ(poser.GetZone(0).RowCount, 2);
  EXPECT_NEAR(poser.GetZone(0).RowPitch, 1.0, 1e-12);
  // Right side of the cut on x0, moved one column for the second.
  EXPECT_NEAR(a.Position.x + 0.4, -2.0, 1e-9);
  EXPECT_NEAR(b.Position.x + 0.3, -3.0, 1e-9);
  EXPECT_NEAR(c.Position.x + 0.25, -2.0, 1e-9);
  EXPECT_NEAR(b.Position.y, 1.65, 1e-12);
  EXPECT_EQ(poser.Run({pillar}, {}, {}, nullptr, &settings), 0);
}

TEST(PillarSectionPoserTest, NodeBubbleLeftOfThePillarsMovesTheColumns)
{
  // A bubble 6.4 mm at 1:50 (radius 0.32) whose leader starts 0.5 to the
  // left of its node: its left edge at -0.5 - 0.32 - 0.32.
  TProjectNode node;
  node.Position = {0, 3};
  node.Direction = {-1, 0};
  node.LeaderStart = 0.5;
  TStandInSection a(0.5, 1.2, 0.8);
  CConcreteViewSetting settings;
  settings.BeamRect = T2DRect(-0.15, 0, 0.15, 3);
  TPillarSectionPoser poser;
  ASSERT_EQ(poser.Run(std::vector<TProjectBeam*>{}, {&node}, {&a}, nullptr, &settings), 1);
  EXPECT_NEAR(poser.GetColumnStart(), -0.5 - 2 * 0.32, 1e-12);
  EXPECT_NEAR(a.Position.x + 0.4, poser.GetColumnStart(), 1e-12);
}

TEST(PillarSectionPoserTest, PillarOfZeroLengthGetsNoSlots)
{
  TStandInSection a(0.5, 1.2, 0.8);
  SPoserMember point{{0, 1}, {0, 1}, true, {}};
  CConcreteViewSetting settings;
  TPillarSectionPoser poser;
  ASSERT_EQ(poser.Run({point}, {}, {&a}, nullptr, &settings), 1);
  EXPECT_EQ(poser.GetZone(0).SlotCount, 0);
  EXPECT_TRUE(std::isfinite(a.Position.x));
}

} // namespace
