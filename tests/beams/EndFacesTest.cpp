/*
 * Checks where a concrete beam's two end faces sit, how they are turned, and what moves them:
 * offsets, setbacks, angles, support offsets, trimming at a shared node and edges dragged to a
 * work plane. The tests build small frames through the ConcreteFrame fixture, call one
 * TConcreteBeam operation and read the result back from the end zones, index 0 at the start and 1
 * at the end. GetEndZone hands out the beam's own zone, so a test can write a field there and then
 * call the method that has to react to it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <vector>

#include "BeamFixture.h"
#include "femodel/FixedEdge.h"
#include "graphics/TrfMatrix.h"

namespace {

// acos(0.5) is a third of pi, so three times it gives pi without relying on a platform macro.
const double kPi = 3 * std::acos(0.5);

// Compares component by component with an absolute tolerance of 1e-9, since the expected points
// come from floating-point sums; the label tells which check failed.
void ExpectNear(const T3DPoint& a, const T3DPoint& b, const char* what)
{
  EXPECT_NEAR(a.x, b.x, 1e-9) << what;
  EXPECT_NEAR(a.y, b.y, 1e-9) << what;
  EXPECT_NEAR(a.z, b.z, 1e-9) << what;
}

T3DPoint Plus(const T3DPoint& a, double s, const T3DPoint& v)
{
  return a.Add(ScaleVector3D(s, v));
}

} // namespace

// After the axes are computed both faces are square and sit at the nodes
// moved by the offsets; setbacks move them into the beam.
TEST(EndFaces, SquareFacesAtTheNodesAndSetbacks)
{
  // The offsets are in the beam's local axes 0 and 1, not in world X, Y and Z, so the same numbers
  // shift differently directed beams differently.
  struct Case {
    const char* what;
    T3DPoint p0, p1;
    T2DPoint structural, geometric;
  };
  const Case cases[] = {
      {"along X", {0, 0, 0}, {6, 0, 0}, {0, 0}, {0, 0}},
      {"along -Y with offsets", {1, 4, 0}, {1, -2, 0}, {0.1, 0}, {0.02, -0.05}},
      {"pillar", {2, 2, 0}, {2, 2, 3}, {0, 0.2}, {0.1, 0}},
      {"skew", {0, 0, 0}, {3, 4, 1}, {0.05, 0.05}, {0, 0.1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConcreteFrame f;
    TConcreteBeam* b = f.Beam(f.Node(c.p0.x, c.p0.y, c.p0.z), f.Node(c.p1.x, c.p1.y, c.p1.z));
    // The field is written first and the setter called last; the origins are then checked with no
    // UpdateEndZoneOrigins call in between.
    b->m_offsets = c.structural;
    b->SetGeometricOffset(c.geometric);
    // The two offsets add up: the "along -Y" case moves 0.1 + 0.02 = 0.12 along axis 0 and 0 -
    // 0.05 = -0.05 along axis 1.
    const T3DPoint offset = Plus(ScaleVector3D(c.structural.x + c.geometric.x, b->GetLocalAxis(0)),
                                 c.structural.y + c.geometric.y, b->GetLocalAxis(1));
    ExpectNear(b->GetOffsetVector(), offset, "offset vector");
    for (int e = 0; e < 2; ++e) {
      ExpectNear(b->GetEndZone(e).FaceAxis1, b->GetLocalAxis(0), "axis 1");
      ExpectNear(b->GetEndZone(e).FaceAxis2, b->GetLocalAxis(1), "axis 2");
    }
    ExpectNear(b->GetEndZone(0).Origin, c.p0.Add(offset), "start");
    ExpectNear(b->GetEndZone(1).Origin, c.p1.Add(offset), "end");

    // A positive setback goes into the beam at either end, hence the opposite signs below. Along X
    // the faces go to x = 0.25 and 6 - 0.4 = 5.6. The setbacks are plain field writes, so the
    // origins are updated explicitly.
    b->GetEndZone(0).Setback = 0.25;
    b->GetEndZone(1).Setback = 0.4;
    b->UpdateEndZoneOrigins();
    ExpectNear(b->GetEndZone(0).Origin, Plus(c.p0.Add(offset), 0.25, b->GetLocalAxis(2)), "set back start");
    ExpectNear(b->GetEndZone(1).Origin, Plus(c.p1.Add(offset), -0.4, b->GetLocalAxis(2)), "set back end");

    // A point in the beam's frame: across by the axes, along by the length.
    T3DPoint local;
    double relative = -1;
    // The point is measured from the offset start node, not from the face set back by 0.25: the
    // local abscissa still comes out as half the length, and the relative one as 0.5.
    const T3DPoint p =
        Plus(Plus(c.p0.Add(offset), 0.3, b->GetLocalAxis(0)), 0.5 * b->GetLength(), b->GetLocalAxis(2));
    EXPECT_EQ(b->ToLocalFrame(p, local, relative), 1);
    ExpectNear(local, T3DPoint(0.3, 0, 0.5 * b->GetLength()), "local point");
    EXPECT_NEAR(relative, 0.5, 1e-12);
  }
}

// Two distinct nodes at one place give a beam with no length to divide by. The call must return 0
// and still write the relative abscissa; starting from 7 shows that the 0 was really stored.
TEST(EndFaces, ZeroLengthBeamHasNoLocalAbscissa)
{
  ConcreteFrame f;
  const int n = f.Node(1, 1, 1);
  TConcreteBeam* b = f.Beam(n, f.Node(1, 1, 1));
  T3DPoint local;
  double relative = 7;
  EXPECT_EQ(b->ToLocalFrame({2, 2, 2}, local, relative), 0);
  EXPECT_EQ(relative, 0);
}

TEST(EndFaces, FaceAnglesInDegreesOutInRadians)
{
  ConcreteFrame f;
  TConcreteBeam* b = f.Beam(f.Node(0, 0, 0), f.Node(6, 0, 0));
  // Arguments are the end, the setback in metres and the two angles in degrees; 10 degrees read
  // back as 10 pi / 180 = 0.174533 radians.
  EXPECT_EQ(b->SetEndZoneAngles(0, 0.1, 10, 0), 1);
  double setback = 0, a1 = 0, a2 = 0;
  b->GetEndZoneAngles(0, setback, a1, a2);
  EXPECT_EQ(setback, 0.1);
  EXPECT_NEAR(a1, 0.174533, 1e-6);
  EXPECT_NEAR(a2, 0, 1e-12);
  // The face is turned by that angle from square.
  const SEndZone& z = b->GetEndZone(0);
  // The cross product of the face axes is the face normal, which on a square face runs along local
  // axis 2, so the angle between the two is the tilt.
  const T3DPoint normal = z.FaceAxis1.CrossProduct(z.FaceAxis2);
  EXPECT_NEAR(std::acos(normal.Dot(b->GetLocalAxis(2))), 0.174533, 1e-6);
  // Tilting the face leaves its origin on the beam's axis: only the setback moves it.
  ExpectNear(z.Origin, {0.1, 0, 0}, "set back by 0.1");
  // A square face reads back as no turn at all.
  b->GetEndZoneAngles(1, setback, a1, a2);
  EXPECT_NEAR(a1, 0, 1e-12);
  EXPECT_NEAR(a2, 0, 1e-12);
}

// The first and last beams of a member get the default support offset at
// their free ends, dropped again where a face is set back.
TEST(EndFaces, DefaultSupportOffsetsAtTheMembersEnds)
{
  ConcreteFrame f;
  TLinearPart* part = f.Part("T1");
  // The beams share node m, so only the start of the first and the end of the last are free; the
  // two ends at m must stay at 0.
  const int a = f.Node(0, 0, 0), m = f.Node(4, 0, 0), e = f.Node(8, 0, 0);
  TConcreteBeam* first = f.Beam(a, m, -1, part);
  TConcreteBeam* last = f.Beam(m, e, -1, part);
  EXPECT_EQ(first->ApplyDefaultSupportOffsets(), 1);
  EXPECT_EQ(last->ApplyDefaultSupportOffsets(), 1);
  EXPECT_DOUBLE_EQ(first->GetEndZone(0).SupportOffset, 0.03);
  EXPECT_EQ(first->GetEndZone(1).SupportOffset, 0);
  EXPECT_EQ(last->GetEndZone(0).SupportOffset, 0);
  EXPECT_DOUBLE_EQ(last->GetEndZone(1).SupportOffset, 0.03);
  // A set-back face loses the default, but keeps an offset of its own.
  first->GetEndZone(0).Setback = 0.2;
  first->ApplyDefaultSupportOffsets();
  EXPECT_EQ(first->GetEndZone(0).SupportOffset, 0);
  // The face is still set back by 0.2 here. What saves this offset is that 0.1 differs from the
  // default 0.03.
  first->GetEndZone(0).SupportOffset = 0.1;
  first->ApplyDefaultSupportOffsets();
  EXPECT_EQ(first->GetEndZone(0).SupportOffset, 0.1);
  // A pillar's start keeps none; a beam outside a member is left alone.
  TLinearPart* column = f.Part("P1");
  TConcreteBeam* pillar = f.Beam(f.Node(0, 5, 0), f.Node(0, 5, 3), -1, column, kMemberPillar);
  pillar->ApplyDefaultSupportOffsets();
  EXPECT_EQ(pillar->GetEndZone(0).SupportOffset, 0);
  EXPECT_DOUBLE_EQ(pillar->GetEndZone(1).SupportOffset, 0.03);
  TConcreteBeam* loose = f.Beam(f.Node(9, 0, 0), f.Node(9, 4, 0));
  EXPECT_EQ(loose->ApplyDefaultSupportOffsets(), 0);
  EXPECT_EQ(loose->GetEndZone(0).SupportOffset, 0);
}

TEST(EndFaces, TrimmingAtANode)
{
  // A beam ending where two collinear 0.30 x 0.30 beams cross it at 90°:
  // its face goes to their far side; they are not trimmed.
  {
    ConcreteFrame f;
    const int square = f.Rectangle(0.3, 0.3);
    const int node = f.Node(0, 0, 0);
    TConcreteBeam* b = f.Beam(f.Node(-6, 0, 0), node, square);
    TConcreteBeam* c1 = f.Beam(f.Node(0, -5, 0), node, square);
    TConcreteBeam* c2 = f.Beam(node, f.Node(0, 5, 0), square);
    // These are copies, not references, because trimming changes the zones in place and a
    // reference would compare the new state with itself.
    const SEndZone before1 = c1->GetEndZone(1), before2 = c2->GetEndZone(0);
    EXPECT_EQ(b->TrimBeamEndsAtNode(f.model.GetNodes()[size_t(node)]), 1);
    // A negative setback lengthens the beam: half the 0.3 width of the crossing beams, 0.15, past
    // the node.
    EXPECT_NEAR(b->GetEndZone(1).Setback, -0.15, 1e-12);
    ExpectNear(b->GetEndZone(1).Origin, {0.15, 0, 0}, "beyond the node");
    ExpectNear(b->GetEndZone(1).FaceAxis1, b->GetLocalAxis(0), "still square");
    EXPECT_EQ(c1->GetEndZone(1).Setback, before1.Setback);
    ExpectNear(c1->GetEndZone(1).Origin, before1.Origin, "through beam");
    ExpectNear(c2->GetEndZone(0).Origin, before2.Origin, "through beam");
  }
  // Two beams meeting at 20° are mitred on the bisecting plane.
  {
    ConcreteFrame f;
    const int section = f.Rectangle(0.3, 0.5);
    const int node = f.Node(0, 0, 0);
    const double a = 20 * kPi / 180;
    TConcreteBeam* b = f.Beam(f.Node(-6, 0, 0), node, section);
    TConcreteBeam* c = f.Beam(node, f.Node(6 * std::cos(a), 6 * std::sin(a), 0), section);
    EXPECT_EQ(b->TrimBeamEndsAtNode(f.model.GetNodes()[size_t(node)]), 1);
    // The beams run at 0 and 20 degrees, so the bisector is at 10. Both face axes must be
    // perpendicular to it, which makes it the normal of the mitre; its sign is left open by the
    // fabs. One call on b turns the faces of both beams.
    const T3DPoint bisector(std::cos(a / 2), std::sin(a / 2), 0);
    for (const SEndZone* z : {&b->GetEndZone(1), &c->GetEndZone(0)}) {
      ExpectNear(z->Origin, {0, 0, 0}, "at the node");
      EXPECT_NEAR(z->FaceAxis1.Dot(bisector), 0, 1e-12);
      EXPECT_NEAR(z->FaceAxis2.Dot(bisector), 0, 1e-12);
      EXPECT_NEAR(std::fabs(z->FaceAxis1.CrossProduct(z->FaceAxis2).Dot(bisector)), 1, 1e-12);
    }
  }
  ConcreteFrame f;
  TConcreteBeam* b = f.Beam(f.Node(0, 0, 0), f.Node(1, 0, 0));
  // This node is an end of no beam, so there is nothing to trim and the call returns 0.
  TNode lonely(5, 5, 5);
  EXPECT_EQ(b->TrimBeamEndsAtNode(&lonely), 0);
}

// A 6 m beam between 0.40 x 0.40 pillars of another member.
TEST(EndFaces, SupportLengthsFromWiderPillars)
{
  ConcreteFrame f;
  TLinearPart* beams = f.Part("T1");
  TLinearPart* pillars = f.Part("P1");
  const int pillar = f.Rectangle(0.4, 0.4);
  const int a = f.Node(0, 0, 0), e = f.Node(6, 0, 0);
  TConcreteBeam* b = f.Beam(a, e, f.Rectangle(0.3, 0.5), beams);
  f.Beam(f.Node(0, 0, -3), a, pillar, pillars, kMemberPillar);
  f.Beam(f.Node(6, 0, -3), e, pillar, pillars, kMemberPillar);
  // Half the 0.4 pillar gives 0.2 at each end. The length is signed, positive at the start and
  // negative at the end, while the offset is positive at both. Only a true first argument copies
  // the lengths into the support offsets.
  EXPECT_EQ(b->ComputeSupportLengths(false, true), 1);
  EXPECT_NEAR(b->GetEndZone(0).SupportLength, 0.2, 1e-12);
  EXPECT_NEAR(b->GetEndZone(1).SupportLength, -0.2, 1e-12);
  EXPECT_EQ(b->GetEndZone(0).SupportOffset, 0);
  EXPECT_EQ(b->ComputeSupportLengths(true, true), 1);
  EXPECT_NEAR(b->GetEndZone(0).SupportOffset, 0.2, 1e-12);
  EXPECT_NEAR(b->GetEndZone(1).SupportOffset, 0.2, 1e-12);
  // Members of the beam's own part do not support it.
  TConcreteBeam* next = f.Beam(e, f.Node(12, 0, 0), pillar, beams);
  (void)next;
  b->ComputeSupportLengths(false, false);
  EXPECT_NEAR(b->GetEndZone(1).SupportLength, -0.2, 1e-12);
}

TEST(EndFaces, FixedEdgesOfARectangle)
{
  ConcreteFrame f;
  TConcreteBeam* b = f.Beam(f.Node(0, 0, 0), f.Node(6, 0, 0), f.Rectangle(0.3, 0.5));
  TFixedEdgePart part("edges", nullptr);
  // The second round rebuilds into the same part: the count must stay at 12, so the old edges are
  // replaced and not added to.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(b->RebuildFixedEdges(&part), 1);
    int kinds[3] = {};
    int edges = 0;
    for (TEntity* e : part.GetEntities()) {
      auto* edge = dynamic_cast<TFixedEdge*>(e);
      ASSERT_NE(edge, nullptr);
      ++edges;
      ++kinds[edge->GetKind()];
      EXPECT_EQ(edge->GetLoopIndex(), 0);
      EXPECT_LT(edge->GetVertexIndex(), 4);
      EXPECT_EQ(edge->GetBeam(), b);
      // Kind 0 edges lie on the start face (x = 0), kind 1 on the end face (x = 6), and kind 2 run
      // the whole 6 m between them. Four corners give four of each.
      if (edge->GetKind() == 2)
        EXPECT_NEAR(edge->GetLength(), 6, 1e-12);
      else
        EXPECT_NEAR(edge->GetStart().x, edge->GetKind() == 0 ? 0 : 6, 1e-12);
    }
    EXPECT_EQ(edges, 12);
    EXPECT_EQ(kinds[0], 4);
    EXPECT_EQ(kinds[1], 4);
    EXPECT_EQ(kinds[2], 4);
  }
  // Picking a face edge under a work plane across the beam moves that face
  // only; each vertex of each face edge kind appears once.
  TFixedEdge* faceEdges[2] = {};
  for (int kind = 0; kind < 3; ++kind) {
    std::vector<int> vertices;
    for (TEntity* e : part.GetEntities())
      if (auto* edge = dynamic_cast<TFixedEdge*>(e); edge && edge->GetKind() == kind) {
        vertices.push_back(edge->GetVertexIndex());
        if (kind < 2)
          faceEdges[kind] = edge;
      }
    // Sorted so that the check does not depend on the order in which the part holds its edges.
    std::sort(vertices.begin(), vertices.end());
    EXPECT_EQ(vertices, (std::vector<int>{0, 1, 2, 3})) << kind;
  }
  struct Move {
    int kind;
    double x;
    T3DPoint start, end;
  };
  TFixedEdge* startEdge = faceEdges[0];
  TTrfMatrix camera;
  // The moves act on the same beam one after the other, so the second expects the start face still
  // at 0.2 where the first left it.
  for (const Move& c : {Move{0, 0.2, {0.2, 0, 0}, {6, 0, 0}}, Move{1, 5.7, {0.2, 0, 0}, {5.7, 0, 0}}}) {
    TTrfMatrix plane;
    // The work plane stands at x = c.x and is spanned by Y and Z, square to the beam. The call
    // takes the inverse of its matrix, from world to plane.
    plane.SetFromAxes({c.x, 0, 0}, {0, 1, 0}, {0, 0, 1});
    ASSERT_TRUE(plane.GetInverse(camera));
    EXPECT_EQ(b->ApplyEdgeTransform(faceEdges[c.kind], camera), 1);
    ExpectNear(b->GetEndZone(0).Origin, c.start, "start face");
    ExpectNear(b->GetEndZone(1).Origin, c.end, "end face");
  }

  // Without a section nothing is built.
  TConcreteBeam* bare = f.Beam(f.Node(0, 2, 0), f.Node(6, 2, 0));
  TFixedEdgePart none("none", nullptr);
  EXPECT_EQ(bare->RebuildFixedEdges(&none), 0);
  EXPECT_EQ(none.GetEntityCount(0), 0);
  // The edge was built for the other beam, and this one has no section, so the call must return 0.
  EXPECT_EQ(bare->ApplyEdgeTransform(startEdge, camera), 0);
}
