// A rectangle partitioned by cuts into smaller rectangles, kept as a tree:
// every cut turns a leaf into two or four pieces. Drawn tables are laid out
// on a page with it, each piece carrying the object placed in it.
#pragma once

#include <list>
#include <memory>

#include "foundation/GeometryTypes.h"

class TTreeRectNode {
public:
  TTreeRectNode(TTreeRectNode* parent, const T2DRect& r) : m_parent(parent), m_rect(r) {}
  TTreeRectNode(const TTreeRectNode&) = delete;
  TTreeRectNode& operator=(const TTreeRectNode&) = delete;

  // The new node becomes the last child; this node grows to contain it.
  TTreeRectNode* AddChild(const T2DRect& r);
  // 1 when the child was found and deleted with its subtree.
  int RemoveChild(TTreeRectNode* child);

  TTreeRectNode* m_parent;
  T2DRect m_rect;
  std::list<std::unique_ptr<TTreeRectNode>> m_children;
  void* m_data = nullptr; // not owned
};

class TTreeRect {
public:
  TTreeRect() = default;
  virtual ~TTreeRect();
  TTreeRect(const TTreeRect&) = delete;
  TTreeRect& operator=(const TTreeRect&) = delete;

  // A tree that has a root loses it first. Answers 1.
  int SetRoot(const T2DRect& r);
  // 0 when there is no root.
  int DeleteRoot();
  TTreeRectNode* GetRoot() const { return m_root.get(); }

  // Flag bit 0 cuts at y = p.y, bit 1 at x = p.x, bit 2 keeps the node and
  // hangs the pieces below it. Without bit 2 a leaf other than the root is
  // replaced by its pieces (when there are any) and must not be used
  // afterwards. out[0..3]: upper (or upper right), lower (lower left), left
  // (upper left), right (lower right); null where there is no piece.
  // Answers 0 for a node with children.
  int SplitNode(TTreeRectNode* node, const T2DPoint& p, int flags, TTreeRectNode* out[4]);

private:
  std::unique_ptr<TTreeRectNode> m_root;
};
