// The rectangle tree that lays out drawn tables on a page.
#include <gtest/gtest.h>

#include "graphics/TreeRect.h"

namespace {

void ExpectRect(const TTreeRectNode* n, double x1, double y1, double x2, double y2)
{
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->m_rect.x1, x1);
  EXPECT_EQ(n->m_rect.y1, y1);
  EXPECT_EQ(n->m_rect.x2, x2);
  EXPECT_EQ(n->m_rect.y2, y2);
}

} // namespace

TEST(TreeRect, RootSplitIntoQuadrantsAndHalves)
{
  TTreeRect tree;
  ASSERT_EQ(tree.SetRoot(T2DRect(0, 0, 100, 200)), 1);
  TTreeRectNode* out[4];
  ASSERT_EQ(tree.SplitNode(tree.GetRoot(), T2DPoint(30, 50), 3, out), 1);
  ExpectRect(out[0], 30, 50, 100, 200);
  ExpectRect(out[1], 0, 0, 30, 50);
  ExpectRect(out[2], 0, 50, 30, 200);
  ExpectRect(out[3], 30, 0, 100, 50);
  EXPECT_EQ(tree.GetRoot()->m_children.size(), 4u);
  EXPECT_EQ(out[2]->m_parent, tree.GetRoot());
  // A node with children is not split again.
  EXPECT_EQ(tree.SplitNode(tree.GetRoot(), T2DPoint(10, 10), 1, out), 0);
  EXPECT_EQ(out[0], nullptr);

  ASSERT_EQ(tree.SetRoot(T2DRect(0, 0, 100, 200)), 1); // the old tree goes
  EXPECT_TRUE(tree.GetRoot()->m_children.empty());
  ASSERT_EQ(tree.SplitNode(tree.GetRoot(), T2DPoint(30, 50), 1, out), 1);
  ExpectRect(out[0], 0, 50, 100, 200);
  ExpectRect(out[1], 0, 0, 100, 50);
  EXPECT_EQ(out[2], nullptr);
  EXPECT_EQ(out[3], nullptr);
}

TEST(TreeRect, CutOnTheEdgeMakesNoPieces)
{
  TTreeRect tree;
  tree.SetRoot(T2DRect(0, 0, 100, 200));
  TTreeRectNode* out[4];
  EXPECT_EQ(tree.SplitNode(tree.GetRoot(), T2DPoint(50, 200), 1, out), 1);
  EXPECT_TRUE(tree.GetRoot()->m_children.empty());
}

TEST(TreeRect, LeafIsReplacedOnlyByPieces)
{
  TTreeRect tree;
  tree.SetRoot(T2DRect(0, 0, 100, 200));
  TTreeRectNode* out[4];
  tree.SplitNode(tree.GetRoot(), T2DPoint(0, 150), 1, out);
  TTreeRectNode* free = out[1]; // (0, 0)-(100, 150)
  int table = 7;
  free->m_data = &table;

  // A cut outside the leaf keeps it and what it carries.
  EXPECT_EQ(tree.SplitNode(free, T2DPoint(0, 180), 1, out), 1);
  EXPECT_EQ(tree.GetRoot()->m_children.size(), 2u);
  EXPECT_EQ(tree.GetRoot()->m_children.back().get(), free);
  EXPECT_EQ(free->m_data, &table);

  // Bit 2 hangs the pieces below the leaf.
  EXPECT_EQ(tree.SplitNode(free, T2DPoint(0, 100), 1 | 4, out), 1);
  EXPECT_EQ(out[0]->m_parent, free);
  ExpectRect(out[0], 0, 100, 100, 150);

  // Without it a leaf is replaced by its pieces in its parent.
  TTreeRectNode* lower = out[1];
  ASSERT_EQ(tree.SplitNode(lower, T2DPoint(0, 40), 1, out), 1);
  EXPECT_EQ(out[0]->m_parent, free);
  ExpectRect(out[0], 0, 40, 100, 100);
  ExpectRect(out[1], 0, 0, 100, 40);
  EXPECT_EQ(free->m_children.size(), 3u);
  EXPECT_EQ(tree.DeleteRoot(), 1);
  EXPECT_EQ(tree.DeleteRoot(), 0);
}

TEST(TreeRect, ChildEnlargesItsParent)
{
  TTreeRectNode node(nullptr, T2DRect(0, 0, 10, 10));
  TTreeRectNode* child = node.AddChild(T2DRect(5, 5, 20, 30));
  ExpectRect(&node, 0, 0, 20, 30);
  EXPECT_EQ(node.RemoveChild(child), 1);
  EXPECT_EQ(node.RemoveChild(&node), 0);
}
