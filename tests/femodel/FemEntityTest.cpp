/*
 * Checks model entities: their class identifiers, their archive records, and how nodes, plates,
 * attributes and forces are linked, queried and freed. Record tests build the expected bytes by
 * hand and compare them with what an object writes; the node test also reads them back. Most tests
 * need no model, but looking up an element's node by index does.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "FemBytes.h"
#include "femodel/CombiManager.h"
#include "femodel/FemAttribute.h"
#include "femodel/FemClassManager.h"
#include "femodel/FemEntity.h"
#include "femodel/Force.h"
#include "femodel/ModelFem.h"
#include "femodel/Plate.h"
#include "foundation/ClassManager.h"
#include "foundation/ViewMapping.h"
#include "platform/core/Archive.h"

namespace {

// The entity part: colour 0xFF0000, line type 0, flags 1, no index, no
// owner, unnamed.
Bytes EntityPart()
{
  // These 21 bytes open a node's record. The colour is stored low byte first, so 0xFF0000 becomes
  // 00 00 FF 00.
  Bytes b;
  b.u8(0x00).u8(0x00).u8(0xFF).u8(0x00).i32(0).i32(1).i32(-1).i32(-1).u8(0);
  return b;
}

} // namespace

TEST(FemClassManager, IdentifiersFollowTheTable)
{
  const TClassManager* manager = GetFemClassManager();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->GetNumber(), 3);
  EXPECT_EQ(manager->GetCurrentVersion(), 0x080301);
  // The top byte is manager number 3 and the rest the class's place in its table, so 0x0300000C is
  // entry 12. Classes outside the table give -1.
  EXPECT_EQ(FindClassManagerFor(RUNTIME_CLASS(TCombiManager)), 0x03000002);
  EXPECT_EQ(FindClassManagerFor(RUNTIME_CLASS(TCoordSystem)), 0x0300000C);
  EXPECT_EQ(FindClassManagerFor(RUNTIME_CLASS(TNode)), 0x03000003);
  EXPECT_EQ(FindClassManagerFor(RUNTIME_CLASS(TPointBeamForce)), 0x03000008);
  EXPECT_EQ(FindClassManagerFor(RUNTIME_CLASS(TPlate)), -1);
  EXPECT_EQ(FindClassManagerFor(RUNTIME_CLASS(TTempGradBeamForce)), -1);
}

TEST(Node, RecordMatchesTheHandWrittenBytes)
{
  Bytes expected = EntityPart();
  expected.i32(7).f64(1).f64(2).f64(3).i32(9).i32(-1);
  // 21 bytes of entity part, 4 for the number, 24 for the coordinates and 8 for the restraints and
  // coordinate system.
  ASSERT_EQ(expected.size(), 57u);

  TNode node(1, 2, 3);
  node.SetNumber(7);
  node.m_restraints = 0x09;
  CArchive out;
  node.Serialize(out);
  EXPECT_EQ(out.Bytes(), expected.b);
  EXPECT_EQ(node.GetStoredNumber(), 7);

  CArchive in(expected.b);
  TNode read;
  read.Serialize(in);
  EXPECT_EQ(read.GetNumber(), 7);
  EXPECT_EQ(read.GetStoredNumber(), 7);
  EXPECT_EQ(read.GetPosition().z, 3);
  EXPECT_EQ(read.m_restraints, 9);
  EXPECT_EQ(read.m_coordSystem, -1);
}

TEST(Node, ShortRecordLeavesTheNodeAsItWas)
{
  Bytes b = EntityPart();
  // The data ends before z. By then x has been read as 1, yet the node must keep its 5, so nothing
  // may be assigned until the whole record is in.
  b.i32(7).f64(1).f64(2);
  TNode node(5, 6, 7);
  CArchive in(b.b);
  EXPECT_THROW(node.Serialize(in), CArchiveException);
  EXPECT_EQ(node.x, 5);
  EXPECT_EQ(node.m_restraints, 0);
}

TEST(Node, FreshNodeAndItsInformationLine)
{
  TNode node;
  EXPECT_EQ(node.GetNumber(), -1);
  EXPECT_EQ(node.GetStoredNumber(), -1);
  EXPECT_EQ(node.m_coordSystem, -1);
  std::vector<std::string> lines;
  EXPECT_EQ(node.GetInfoLines(&lines), 1);
  // The number is shown one higher than it is held, so the unset -1 appears as 0.
  EXPECT_EQ(lines.at(0), "Nodo: 0 (0.000000, 0.000000, 0.000000)");
  // Linked to no element: not visible.
  EXPECT_EQ(node.IsVisible(), 0);
}

TEST(Node, RestraintSymbolsPointAlongTheRestrainedFreedoms)
{
  TNode node(0, 0, 0);
  node.m_restraints = 0x09; // translation x, rotation x
  std::vector<std::pair<T3DPoint, T3DPoint>> t, r;
  node.GetRestraintLines(15, t, r, nullptr);
  ASSERT_EQ(t.size(), 1u);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(t[0].second.x, 15);
  EXPECT_EQ(r[0].second.x, -15); // a rotation about x draws along -x
  node.m_restraints = 0x3F;
  t.clear();
  r.clear();
  node.GetRestraintLines(2, t, r, nullptr);
  EXPECT_EQ(t.size(), 3u);
  EXPECT_EQ(r.size(), 3u);
  EXPECT_EQ(r[2].second.z, -2);
}

TEST(Node, FenceHoldsTheWindowPointBoundsIncluded)
{
  TNode node(1, 2, 3);
  const T2DBox fence{0, 0, 10, 10};
  T3DPoint hit;
  // The point lies on two edges of the fence and still counts as inside. The hit receives the
  // node's model position, with y 2, not the window point's 0.
  EXPECT_EQ(node.IntersectsFence(fence, {10, 0}, &hit), 1);
  EXPECT_EQ(hit.y, 2);
  EXPECT_EQ(node.IntersectsFence(fence, {10.0001, 5}, nullptr), 0);
}

namespace {
// Counts living instances, so that the tests can see whether an entity has deleted its attributes.
struct CountedAttribute : TFemAttribute {
  static int alive;
  CountedAttribute() { ++alive; }
  ~CountedAttribute() override { --alive; }
};
int CountedAttribute::alive = 0;
} // namespace

TEST(FemEntity, ChainsLinkUnlinkAndAreDeletedWithTheEntity)
{
  {
    TNode node;
    auto* a = new CountedAttribute;
    auto* b = new CountedAttribute;
    auto* c = new CountedAttribute;
    node.AddAttribute(a);
    node.AddAttribute(b);
    node.AddAttribute(c);
    // Removing the head makes b the new head and only unlinks a, which the test must then delete
    // itself. A second removal finds nothing and returns 0.
    EXPECT_EQ(node.RemoveAttribute(a), 1);
    EXPECT_EQ(node.RemoveAttribute(a), 0);
    EXPECT_EQ(node.GetAttributes(), b);
    EXPECT_EQ(node.HasAttribute(c), 1);
    delete a;

    auto* load = new TPointBeamForce;
    EXPECT_EQ(node.AddForce(load), 1);
    // A load already in the chain is refused; linking it again could make it its own successor,
    // and a walk along the chain would not end.
    EXPECT_EQ(node.AddForce(load), 0);
    EXPECT_EQ(load->m_next, nullptr);
    node.AddForce(new TDistrBeamForce);
    EXPECT_EQ(CountedAttribute::alive, 2);
  }
  // The node left scope with b and c still attached and deleted both.
  EXPECT_EQ(CountedAttribute::alive, 0);
}

TEST(FemEntity, ElementNodeOutsideTheListIsNull)
{
  TModelFem model;
  model.Init("m");
  model.GetNodes().push_back(new TNode(1, 0, 0));
  model.SetOwnershipMask(fmNodes);
  TPlate plate;
  // Position 0 leads to the model's only node and position 1 to index 4, which does not exist.
  // Positions 2 and -1 are outside the plate's own list.
  plate.GetNodeIndices() = {0, 4};
  EXPECT_EQ(plate.GetElementNode(0), model.GetNodes()[0]);
  EXPECT_EQ(plate.GetElementNode(1), nullptr); // index 4 beyond the node array
  EXPECT_EQ(plate.GetElementNode(2), nullptr);
  EXPECT_EQ(plate.GetElementNode(-1), nullptr);
}

TEST(CoordSystem, MatrixAsRawBytesThenTag)
{
  TCoordSystem system;
  system.m_matrix.m[12] = 4;
  system.m_tag = 3;
  CArchive out;
  system.Serialize(out);
  ASSERT_EQ(out.Bytes().size(), 132u);
  Bytes expected;
  // The identity matrix has its ones at 0, 5, 10 and 15, the multiples of 5; entry 12 is the one
  // set above. With the tag this makes 16 * 8 + 4 = 132 bytes.
  for (int i = 0; i < 16; ++i)
    expected.f64(i == 12 ? 4.0 : (i % 5 == 0 ? 1.0 : 0.0));
  expected.i32(3);
  EXPECT_EQ(out.Bytes(), expected.b);
}

TEST(Forces, KindsAndMagnitudes)
{
  TDistrBeamForce d;
  EXPECT_EQ(d.GetMagnitude(), 0.0);
  EXPECT_EQ(d.m_endPosition, 1.0);
  d.m_start = T3DPoint(3, 4, 0);
  d.m_end = T3DPoint(0, 0, 2);
  // The start vector (3, 4, 0) gives 5; the end vector has length 2 and does not add to it.
  EXPECT_EQ(d.GetMagnitude(), 5.0);
  TTempGradBeamForce g;
  g.m_gradient1 = -8;
  g.m_gradient2 = -3;
  // The result keeps its sign: it is -3, not the -8 that is larger in absolute value.
  EXPECT_EQ(g.GetMagnitude(), -3.0);
  EXPECT_EQ(g.GetKind(), 3);
  TPointBeamForce p;
  CArchive out;
  p.Serialize(out);
  EXPECT_TRUE(out.Bytes().empty());
}

namespace {
struct PlanView : IViewMapping {
  // Drops z and rounds nothing, so distances stay in model units: from the origin to (3, 4) is 5.
  T2DPoint SnapToPixelGrid(const T3DPoint& p) override { return {p.x, p.y}; }
};
} // namespace

TEST(Node, SnapsOnlyWhenNodeSnappingIsAsked)
{
  TNode node(3, 4, 0);
  PlanView view;
  double best = 10;
  T3DPoint point;
  int kind = 0;
  // Without bit 0x80 the node offers no distance and leaves the best one untouched.
  EXPECT_EQ(node.SnapToNode({0, 0, 0}, 0x01, best, point, kind, &view), DBL_MAX);
  EXPECT_EQ(best, 10);
  EXPECT_EQ(node.SnapToNode({0, 0, 0}, 0x80, best, point, kind, &view), 5);
  EXPECT_EQ(kind, 128);
  EXPECT_EQ(point.x, 3);
  double nearer = 1;
  // The node at distance 5 does not beat a best of 1, so that best is returned.
  EXPECT_EQ(node.SnapToNode({0, 0, 0}, 0x80, nearer, point, kind, &view), 1);
}

namespace {

// A node or plate of a derived class is larger than the blocks nodes and
// plates are kept in.
struct TTaggedNode : TNode {
  // The values are checked after many more allocations, which would show an overlap between
  // blocks.
  double tag[5] = {1, 2, 3, 4, 5};
};
struct TTaggedPlate : TPlate {
  int tag[9] = {};
};

} // namespace

// Nodes and plates, of their own class or a derived one, made by the class
// registry (as files are read) or directly and let go through the base, as
// models let go of them; their links are unmade on the way.
TEST(Node, NodesAndPlatesAreMadeAndLetGoThroughTheirBase)
{
  std::vector<TFemEntity*> made;
  for (int round = 0; round < 3; ++round) {
    made.push_back(new TNode(1, 2, 3));
    made.push_back(new TTaggedNode());
    made.push_back(static_cast<TFemEntity*>(RUNTIME_CLASS(TNode)->CreateObject()));
    made.push_back(new TPlate());
    made.push_back(new TTaggedPlate());
    // Links the first four entities of the round to its last, the derived plate, which so gains
    // four back links.
    for (size_t i = made.size() - 5; i + 1 < made.size(); ++i)
      made[i]->AddLink(made.back(), 1);
  }
  EXPECT_EQ(static_cast<TTaggedNode*>(made[1])->tag[4], 5);
  EXPECT_EQ(made.back()->GetBackLinks().size(), 4u);
  // Each round adds exactly five entities, so steps of five land on the end and not beyond it.
  for (auto it = made.begin(); it != made.end(); it += 5)
    delete *it; // linked to the plate of its round: the plate forgets it
  EXPECT_EQ(made.back()->GetBackLinks().size(), 3u);
  // The first of each round is already deleted and must be skipped.
  for (size_t i = 0; i < made.size(); ++i)
    if (i % 5 != 0)
      delete made[i];
}
