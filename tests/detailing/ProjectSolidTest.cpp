// The crossing members of an elevation: cut outlines (hatched or not) and
// side views trimmed at the beam they meet, closed by a break mark. The
// pillar of the trim cases hangs from the node at (0, 0) downwards, its
// side lines 0.15 either side of its axis; the closing line lies at the
// end length, 1 m below the node. Numbers by hand, in metres and again in
// centimetres.
#include "detailing/ConcreteViewSetting.h"
#include "detailing/ProjectBeam.h"
#include "detailing/ProjectNode.h"
#include "detailing/ProjectSolid.h"

#include "DrawingRecorder.h"
#include "UnitScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

void ExpectPoint(const T2DPoint& actual, const T2DPoint& expected, double tol = 1e-12)
{
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
}

class SolidInUnits : public ::testing::TestWithParam<bool> {
protected:
  SolidInUnits() : units(GetParam()), m(GetParam() ? 100 : 1) {}
  LengthUnitScope units;
  double m;
};

// A side-view pillar as the builder leaves it before trimming.
void SetUpPillar(TProjectSolid& solid, double m)
{
  solid.SetKindFlags(2);
  solid.StartOrigin = {0, 0};
  solid.EndOrigin = {0, -3 * m};
  solid.SideOffset[0] = -0.15 * m;
  solid.SideOffset[1] = 0.15 * m;
  solid.EndLength = 1 * m;
  solid.CutExtension = 1 * m;
  // c = (0, -1), its left normal n = (1, 0).
  for (int i = 0; i < 2; ++i)
    solid.SideLines[i] = {{solid.SideOffset[i], 0}, {0, -solid.EndLength}};
}

TEST_P(SolidInUnits, BreakMarkZigZagsBetweenTheSideLineEnds)
{
  TProjectSolid solid;
  solid.SideLines[0] = {{0, 0}, {0, 0}};
  solid.SideLines[1] = {{0.3 * m, 0}, {0, 0}};
  const std::vector<T2DPoint> mark = solid.GetBreakMark();
  ASSERT_EQ(mark.size(), 5u);
  const T2DPoint expected[5] = {{0, 0}, {0.075, 0.05}, {0.15, 0}, {0.225, -0.05}, {0.3, 0}};
  for (int i = 0; i < 5; ++i)
    ExpectPoint(mark[i], ScaleVector2D(m, expected[i]), 1e-12 * m);
}

TEST_P(SolidInUnits, TrimmingWithoutANodeChangesNothing)
{
  TProjectSolid solid;
  SetUpPillar(solid, m);
  EXPECT_EQ(solid.TrimAtNode(), 0);
  ExpectPoint(solid.SideLines[0].vector, {0, -m});
  ExpectPoint(solid.SideLines[1].start, {0.15 * m, 0});
}

TEST_P(SolidInUnits, NodeWithoutBeamsLeavesZeroLengthSideLines)
{
  TProjectSolid solid;
  SetUpPillar(solid, m);
  TProjectNode node;
  solid.SetNode(0, &node);
  EXPECT_EQ(solid.TrimAtNode(), 1);
  for (int i = 0; i < 2; ++i) {
    ExpectPoint(solid.SideLines[i].vector, {0, 0});
    ExpectPoint(solid.SideLines[i].start, {solid.SideOffset[i], 0});
  }
  // The break mark then runs between the two starts.
  const std::vector<T2DPoint> mark = solid.GetBreakMark();
  ExpectPoint(mark.front(), {-0.15 * m, 0});
  ExpectPoint(mark.back(), {0.15 * m, 0});
}

struct TrimCase {
  const char* name;
  // The linked beam's outline: x from x0 to x1, y from -0.25 to 0.25.
  double x0, x1;
  // Where each side line starts and ends (x is the side offset).
  double startY, endY;
};

class TrimAtBeam : public ::testing::TestWithParam<std::tuple<TrimCase, bool>> {};

TEST_P(TrimAtBeam, SideLinesStartAtTheFarthestCrossingAndEndOnTheClosingLine)
{
  const auto& [c, centimetres] = GetParam();
  SCOPED_TRACE(c.name);
  LengthUnitScope units(centimetres);
  const double m = centimetres ? 100 : 1;
  TProjectSolid solid;
  SetUpPillar(solid, m);
  TProjectNode node;
  TProjectBeam beam;
  beam.SetOutline({{c.x0 * m, -0.25 * m}, {c.x1 * m, -0.25 * m}, {c.x1 * m, 0.25 * m}, {c.x0 * m, 0.25 * m}});
  node.AddLink(&beam, 1);
  solid.SetNode(0, &node);

  EXPECT_EQ(solid.TrimAtNode(), 1);
  for (int i = 0; i < 2; ++i) {
    ExpectPoint(solid.SideLines[i].start, {solid.SideOffset[i], c.startY * m}, 1e-9 * m);
    ExpectPoint(solid.SideLines[i].GetEndPoint(), {solid.SideOffset[i], c.endY * m}, 1e-9 * m);
  }
}

const TrimCase kTrimCases[] = {
    // Crossings at y = 0.25 and -0.25: the farther one along the pillar.
    {"beam crossed", -3, 3, -0.25, -1},
    // No crossing: the end length from the start, squared on r.
    {"beam beside", 5, 8, 0, -1},
};

INSTANTIATE_TEST_SUITE_P(Cases, TrimAtBeam,
                         ::testing::Combine(::testing::ValuesIn(kTrimCases), ::testing::Bool()));
INSTANTIATE_TEST_SUITE_P(MetresAndCentimetres, SolidInUnits, ::testing::Bool());

struct DrawCase {
  int flags;
  int drawFlags;
  bool outline;
  bool hatch;
  bool sideLines;
};

// A cut solid shows its outline when the drawing shows section outlines
// (bit 4), hatched only with its flag 4; otherwise, and for a side view,
// the side lines and break mark when the drawing shows them (bit 1); the
// segments always.
TEST(ProjectSolid, DrawShowsWhatTheKindAndDrawingFlagsAsk)
{
  const DrawCase cases[] = {
      {1, 5, true, false, false}, {5, 5, true, true, false},   {2, 5, false, false, true},
      {1, 1, false, false, true}, {5, 0, false, false, false}, {2, 4, false, false, false},
  };
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "flags " << c.flags << ", drawing flags " << c.drawFlags);
    CConcreteViewSetting settings;
    settings.DrawFlags = c.drawFlags;
    RecorderFixture f;
    TProjectSolid solid;
    SetUpPillar(solid, 1);
    solid.SetKindFlags(c.flags);
    solid.SetSegments({{{0, 0}, {1, 0}}, {{0, 1}, {1, 0}}});
    solid.SetOutline({{0, 0}, {0.3, 0}, {0.3, 0.5}, {0, 0.5}});
    ASSERT_EQ(solid.Draw(&f.dc, 0, &settings), 1);

    // The segments always, on the formwork layer in the foreground colour.
    const auto formwork = f.dc.On("line", "_CARPENTERIA");
    ASSERT_EQ(formwork.size(), 2u);
    EXPECT_EQ(formwork[0]->colour, 0xFF000000u);

    const auto outline = f.dc.On("polyline", "_RETINI");
    ASSERT_EQ(outline.size(), c.outline ? 1u : 0u);
    if (c.outline) {
      EXPECT_TRUE(outline[0]->closed);
      EXPECT_EQ(outline[0]->colour, 0xC0C0C0u);
    }
    // Hatch lines run along (1, 1), 0.05 apart.
    const auto hatch = f.dc.On("line", "_RETINI");
    EXPECT_EQ(!hatch.empty(), c.hatch);
    for (const RecordedStroke* s : hatch) {
      const T2DPoint d = s->points[1] - s->points[0];
      EXPECT_NEAR(d.x, d.y, 1e-12);
    }
    if (hatch.size() >= 2) {
      // Distances of neighbouring lines across (1, 1).
      const auto across = [](const T2DPoint& p) { return (p.x - p.y) / std::sqrt(2.0); };
      std::vector<double> offsets;
      for (const RecordedStroke* s : hatch)
        offsets.push_back(across(s->points[0]));
      std::sort(offsets.begin(), offsets.end());
      for (std::size_t i = 1; i < offsets.size(); ++i)
        EXPECT_NEAR(offsets[i] - offsets[i - 1], 0.05, 1e-9);
    }

    const auto sides = f.dc.On("line", "_CONNESSIONI");
    ASSERT_EQ(sides.size(), c.sideLines ? 2u : 0u);
    const auto mark = f.dc.On("polyline", "_INTERRUZIONE");
    ASSERT_EQ(mark.size(), c.sideLines ? 1u : 0u);
    if (c.sideLines) {
      EXPECT_EQ(sides[0]->colour, 0xFFFF00u);
      EXPECT_EQ(mark[0]->colour, 0xFF0000u);
      EXPECT_FALSE(mark[0]->closed);
      EXPECT_EQ(mark[0]->points.size(), 5u);
    }
    // The context is left in the foreground colour and the plain line.
    EXPECT_EQ(f.dc.colour, 0xFF000000u);
    EXPECT_EQ(f.dc.lineType, 0);
    EXPECT_EQ(f.dc.width, 0);
  }
}

TEST(ProjectSolid, HiddenSolidIsNotDrawn)
{
  RecorderFixture f;
  TProjectSolid solid;
  solid.SetKindFlags(1);
  solid.SetOutline({{0, 0}, {1, 0}, {1, 1}});
  solid.SetVisible(0);
  EXPECT_EQ(solid.Draw(&f.dc, 0, nullptr), 0);
  EXPECT_TRUE(f.dc.strokes.empty());
}

} // namespace
