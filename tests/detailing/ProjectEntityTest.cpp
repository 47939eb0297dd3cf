// The common part of the elevation entities: node slots, turning end for
// end, the outline's box, and a file form that is the entity's alone.
#include "detailing/ProjectBeam.h"
#include "detailing/ProjectNode.h"
#include "detailing/ProjectSolid.h"

#include "platform/core/Archive.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks on entities built by hand, without a projection builder, what TProjectEntity gives its
// derived classes. Nodes are passed as addresses of locals and compared as pointers, so the tests
// are about identity, not equal content. The last test writes each entity to an archive, makes a
// new one through its runtime class and reads the bytes back, so whatever is not in the file shows
// up as a default value.
TEST(ProjectEntity, SettingANodeBeyondTheArrayGrowsItWithNulls)
{
  TProjectEntity entity;
  TProjectNode n;
  entity.SetNode(1, &n);
  ASSERT_EQ(entity.GetNodeCount(), 2);
  EXPECT_EQ(entity.GetFirstNode(), nullptr);
  EXPECT_EQ(entity.GetLastNode(), &n);
  EXPECT_EQ(entity.GetNode(1), &n);
  // Index 2 equals the count; reading past the end gives null instead of failing.
  EXPECT_EQ(entity.GetNode(2), nullptr);

  TProjectNode m;
  // Filling an existing slot replaces its content and moves nothing, so n stays in slot 1.
  entity.SetNode(0, &m);
  EXPECT_EQ(entity.GetNodeCount(), 2);
  EXPECT_EQ(entity.GetFirstNode(), &m);

  TProjectEntity empty;
  EXPECT_EQ(empty.GetFirstNode(), nullptr);
  EXPECT_EQ(empty.GetLastNode(), nullptr);
}

TEST(ProjectEntity, ReversingSwapsEndsAndTwiceRestores)
{
  TProjectNode a, b, c;
  TProjectSolid solid;
  solid.SetNode(0, &a);
  solid.SetNode(1, &b);
  solid.SetNode(2, &c);
  solid.StartOrigin = {1, 2};
  solid.EndOrigin = {5, 6};
  solid.SetOutline({{0, 0}, {1, 0}, {1, 1}});

  // With three slots, slot i goes to 2 - i: a and c trade places and b stays in the middle.
  solid.Reverse();
  EXPECT_EQ(solid.GetNode(0), &c);
  EXPECT_EQ(solid.GetNode(1), &b);
  EXPECT_EQ(solid.GetNode(2), &a);
  EXPECT_EQ(solid.GetStartOrigin(), T2DPoint(5, 6));
  EXPECT_EQ(solid.GetEndOrigin(), T2DPoint(1, 2));
  // The drawn points stay where they are.
  EXPECT_EQ(solid.GetOutline()[1], T2DPoint(1, 0));

  solid.Reverse();
  EXPECT_EQ(solid.GetNode(0), &a);
  EXPECT_EQ(solid.GetNode(2), &c);
  EXPECT_EQ(solid.GetStartOrigin(), T2DPoint(1, 2));
}

TEST(ProjectEntity, BoundingRectIsTheOutlinesBox)
{
  TProjectEntity entity;
  EXPECT_TRUE(entity.GetBoundingRect().IsEmpty());
  // The extremes are spread out: x1 and y2 come from the third point, y1 from the first, x2 from
  // the second.
  entity.SetOutline({{1, -2}, {4, 0.5}, {-0.5, 3}});
  const T2DRect r = entity.GetBoundingRect();
  EXPECT_EQ(r.x1, -0.5);
  EXPECT_EQ(r.y1, -2);
  EXPECT_EQ(r.x2, 4);
  EXPECT_EQ(r.y2, 3);
}

TEST(ProjectEntity, WorkingConstructorKeepsFrameBeamAndIndex)
{
  T3DFrame frame;
  frame.SetFromThreePoints({1, 2, 3}, {1, 3, 3}, {0, 2, 3});
  TProjectEntity entity(nullptr, frame, -1);
  EXPECT_EQ(entity.GetId(), -1);
  EXPECT_EQ(entity.GetProjectionFrame().GetOrigin(), T3DPoint(1, 2, 3));
  TProjectEntity seventh(nullptr, frame, 7);
  EXPECT_EQ(seventh.GetId(), 7);
  EXPECT_EQ(seventh.GetKindFlags(), 0);
}

// Every project entity and the node write the bytes of a plain entity with
// the same attributes; read back, the drawing is empty.
TEST(ProjectEntity, FileFormIsTheEntityPartAlone)
{
  TEntity plain;
  plain.SetColor(0x123456);
  CArchive reference;
  plain.Serialize(reference);

  std::vector<std::unique_ptr<TProjectEntity>> entities;
  entities.push_back(std::make_unique<TProjectEntity>());
  entities.push_back(std::make_unique<TProjectSolid>());
  entities.push_back(std::make_unique<TProjectBeam>());
  TProjectNode node;
  for (auto& e : entities) {
    SCOPED_TRACE(e->GetRuntimeClass()->m_lpszClassName);
    // Only the colour matches the plain entity; the setters below fill state that would change the
    // bytes if it were written.
    e->SetColor(0x123456);
    e->SetOutline({{0, 0}, {1, 0}, {1, 1}});
    e->SetSegments({{{0, 0}, {1, 0}}});
    e->SetNode(0, &node);
    e->StartOrigin = {3, 4};
    e->SetKindFlags(5);
    CArchive out;
    e->Serialize(out);
    EXPECT_EQ(out.Bytes(), reference.Bytes());

    CArchive in(out.Bytes());
    // The new object is owned here; back only borrows it for the typed calls.
    std::unique_ptr<CObject> made(e->GetRuntimeClass()->CreateObject());
    auto* back = dynamic_cast<TProjectEntity*>(made.get());
    ASSERT_NE(back, nullptr);
    back->Serialize(in);
    // The colour proves that the archive was really read, since the defaults checked below would
    // also hold for an untouched entity.
    EXPECT_EQ(back->GetStoredColor(), 0x123456u);
    EXPECT_EQ(back->GetOutline().GetSize(), 0);
    EXPECT_TRUE(back->GetSegments().empty());
    EXPECT_EQ(back->GetNodeCount(), 0);
    EXPECT_EQ(back->GetStartOrigin(), T2DPoint());
    EXPECT_EQ(back->GetKindFlags(), 0);
  }

  // The node stores nothing at all.
  CArchive out;
  // The label is set first so that a stored one would show up as bytes.
  node.SetLabel("A");
  node.Serialize(out);
  EXPECT_TRUE(out.Bytes().empty());
  EXPECT_STREQ(TProjectNode().GetRuntimeClass()->m_lpszClassName, "TProjectNode");
}

} // namespace
