// A square-ended 6 m concrete beam 0.30 x 0.50 from (0, 0, 0) to (6, 0, 0)
// turned into elevation entities: seen from the side in the plane y = 0
// (drawing x along the beam, drawing y up), and seen end-on in the planes
// x = 0 and x = 6.
#include "detailing/BeamProjection.h"
#include "detailing/ProjectBeam.h"
#include "detailing/ProjectSolid.h"

#include "beams/BeamFixture.h"
#include "femodel/BeamSolid.h"
#include "foundation/Polygon.h"
#include "graphics/TrfMatrix.h"
#include "sections/Section.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

class BeamElevation : public ::testing::Test {
protected:
  BeamElevation()
  {
    TSection::s_solidBuilder = BuildBeamSolid;
    start = frame.Node(0, 0, 0);
    end = frame.Node(6, 0, 0);
    // A horizontal beam's local axis 1 is vertical: the 0.50 depth goes
    // along it.
    beam = frame.Beam(start, end, frame.Rectangle(0.5, 0.3));
    side.SetFromThreePoints({0, 0, 0}, {1, 0, 0}, {0, 0, 1});
  }
  ~BeamElevation() override
  {
    SetBeamProjector(nullptr);
    TSection::s_solidBuilder = nullptr;
  }
  std::vector<T3DPoint> SolidPoints() const
  {
    std::vector<T3DPoint> points;
    const auto* solid = dynamic_cast<const TBeamSolid*>(beam->GetSectionSolid());
    if (solid)
      for (int i = 0; i < solid->GetSolid().GetVertexCount(); ++i)
        points.push_back(solid->GetSolid().GetVertex(i)->point);
    return points;
  }
  // Looking along the beam at the plane x = at.
  static T3DFrame EndOn(double at)
  {
    T3DFrame f;
    f.SetFromThreePoints({at, 0, 0}, {at, 1, 0}, {at, 0, 1});
    return f;
  }

  ConcreteFrame frame;
  int start = 0, end = 0;
  TConcreteBeam* beam = nullptr;
  T3DFrame side;
};

TEST_F(BeamElevation, SideViewGivesTheCounterclockwiseRectangle)
{
  const std::vector<T3DPoint> before = SolidPoints();
  ASSERT_FALSE(before.empty());
  std::unique_ptr<TProjectBeam> project(CreateProjectBeam(*beam, side));
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(SolidPoints(), before);

  EXPECT_NEAR(Distance2D(project->PlanStart, {0, 0}), 0, 1e-9);
  EXPECT_NEAR(Distance2D(project->PlanEnd, {6, 0}), 0, 1e-9);
  ASSERT_EQ(project->GetOutline().GetSize(), 4);
  EXPECT_NEAR(PolygonSignedArea(project->GetOutline()), 6 * 0.5, 1e-9);
  T2DRect box = project->GetBoundingRect();
  EXPECT_NEAR(box.x1, 0, 1e-9);
  EXPECT_NEAR(box.x2, 6, 1e-9);
  EXPECT_NEAR(box.y1, -0.25, 1e-9);
  EXPECT_NEAR(box.y2, 0.25, 1e-9);
  EXPECT_NEAR(project->SectionExtent[0], 0.25, 1e-9);
  EXPECT_NEAR(project->SectionExtent[1], -0.25, 1e-9);
  EXPECT_EQ(project->GetSegments().size(), 4u);
  EXPECT_EQ(project->GetSourceBeam(), beam);
  EXPECT_EQ(project->GetId(), -1);
}

TEST_F(BeamElevation, MemberSeenFromTheSideGetsItsSideOffsets)
{
  const std::vector<T3DPoint> before = SolidPoints();
  TNode* first = frame.model.GetNodes()[std::size_t(start)];
  TNode* last = frame.model.GetNodes()[std::size_t(end)];
  std::unique_ptr<TProjectSolid> solid(BuildProjection(*beam, side, first));
  ASSERT_NE(solid, nullptr);
  EXPECT_EQ(SolidPoints(), before);
  EXPECT_EQ(solid->GetKindFlags(), 2);
  EXPECT_NEAR(solid->SideOffset[0], -0.25, 1e-9);
  EXPECT_NEAR(solid->SideOffset[1], 0.25, 1e-9);
  EXPECT_EQ(solid->StartNode, first);
  EXPECT_NEAR(solid->StartOrigin.x, 0, 1e-9);

  // Made at the end node, it starts there.
  std::unique_ptr<TProjectSolid> reversed(BuildProjection(*beam, side, last));
  ASSERT_NE(reversed, nullptr);
  EXPECT_NEAR(reversed->StartOrigin.x, 6, 1e-9);
  EXPECT_NEAR(reversed->EndOrigin.x, 0, 1e-9);
}

// End-on the beam is cut 2 cm in front of the drawing plane, hatched; at
// its far end that misses, and the cut 2 cm behind is outlined only.
TEST_F(BeamElevation, EndOnCutsInFrontOrBehind)
{
  const std::vector<T3DPoint> before = SolidPoints();
  struct Case {
    double at;
    int flags;
  };
  // The plane x = at looks towards +x: "in front" is at + 0.02.
  for (const Case c : {Case{0, 5}, Case{6, 1}, Case{-0.01, 5}, Case{6.01, 1}}) {
    SCOPED_TRACE(c.at);
    std::unique_ptr<TProjectSolid> cut(BuildProjection(*beam, EndOn(c.at), nullptr));
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->GetKindFlags(), c.flags);
    // The cut runs through the walls' triangles: corners and the points
    // where it crosses their diagonals.
    ASSERT_GE(cut->GetOutline().GetSize(), 4);
    EXPECT_NEAR(std::fabs(PolygonSignedArea(cut->GetOutline())), 0.3 * 0.5, 1e-9);
    const T2DRect box = cut->GetBoundingRect();
    EXPECT_NEAR(box.GetWidth(), 0.3, 1e-9);
    EXPECT_NEAR(box.GetHeight(), 0.5, 1e-9);
    EXPECT_EQ(SolidPoints(), before);
  }
  // Beyond the beam, or more than 2 cm before or after it, nothing is cut.
  for (double at : {7.0, 6.03, -0.03})
    EXPECT_EQ(BuildProjection(*beam, EndOn(at), nullptr), nullptr) << at;
}

// The beam answers the drawings through the projector the drawing library
// installs; without it, nothing.
TEST_F(BeamElevation, TheBeamAnswersThroughTheInstalledProjector)
{
  TTrfMatrix t;
  t.SetIdentity();
  // Columns: drawing x along model x, drawing y along model z.
  t.m[5] = 0;
  t.m[6] = 1;
  t.m[9] = -1;
  t.m[10] = 0;
  SetBeamProjector(nullptr);
  EXPECT_EQ(beam->CreateProjectBeam(&t), nullptr);
  InstallBeamProjector();
  std::unique_ptr<TEntity> made(beam->CreateProjectBeam(&t));
  auto* project = dynamic_cast<TProjectBeam*>(made.get());
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(project->GetOutline().GetSize(), 4);
  std::unique_ptr<TEntity> solid(beam->BuildProjection(&t, nullptr));
  EXPECT_NE(dynamic_cast<TProjectSolid*>(solid.get()), nullptr);
}

} // namespace
