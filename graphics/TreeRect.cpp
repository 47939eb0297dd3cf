/*
 * Builds and cuts a tree of rectangles in which parents own their children and children point back
 * without owning. SplitNode works out the pieces first and changes the tree afterwards.
 */
#include "graphics/TreeRect.h"

TTreeRectNode* TTreeRectNode::AddChild(const T2DRect& r)
{
  m_children.push_back(std::make_unique<TTreeRectNode>(this, r));
  // Only this node grows; its ancestors keep their rectangles.
  m_rect.Union(r);
  return m_children.back().get();
}

int TTreeRectNode::RemoveChild(TTreeRectNode* child)
{
  for (auto it = m_children.begin(); it != m_children.end(); ++it)
    if (it->get() == child) {
      m_children.erase(it);
      return 1;
    }
  return 0;
}

TTreeRect::~TTreeRect()
{
  DeleteRoot();
}

int TTreeRect::SetRoot(const T2DRect& r)
{
  DeleteRoot();
  m_root = std::make_unique<TTreeRectNode>(nullptr, r);
  return 1;
}

int TTreeRect::DeleteRoot()
{
  if (!m_root)
    return 0;
  m_root.reset();
  return 1;
}

int TTreeRect::SplitNode(TTreeRectNode* node, const T2DPoint& p, int flags, TTreeRectNode* out[4])
{
  for (int i = 0; i < 4; ++i)
    out[i] = nullptr;
  if (!node || !node->m_children.empty())
    return 0;
  const T2DRect r = node->m_rect;
  T2DRect c[4];
  for (T2DRect& e : c)
    e.SetEmpty();
  // A cut on or outside an edge makes no piece.
  if ((flags & 1) && p.y > r.y1 && p.y < r.y2) {
    c[0] = T2DRect(r.x1, p.y, r.x2, r.y2);
    c[1] = T2DRect(r.x1, r.y1, r.x2, p.y);
  }
  if ((flags & 2) && p.x > r.x1 && p.x < r.x2) {
    // An empty c[0] means no horizontal cut was made. Cutting (0,0)-(10,10) at (4,6) both ways
    // gives out[0] (4,6)-(10,10), out[1] (0,0)-(4,6), out[2] (0,6)-(4,10) and out[3] (4,0)-(10,6).
    if (c[0].IsEmpty()) {
      c[2] = T2DRect(r.x1, r.y1, p.x, r.y2);
      c[3] = T2DRect(p.x, r.y1, r.x2, r.y2);
    } else {
      c[2] = T2DRect(r.x1, c[0].y1, p.x, c[0].y2);
      c[3] = T2DRect(p.x, c[1].y1, r.x2, c[1].y2);
      c[0] = T2DRect(p.x, c[0].y1, r.x2, c[0].y2);
      c[1] = T2DRect(r.x1, c[1].y1, p.x, c[1].y2);
    }
  }
  bool anyPiece = false;
  for (const T2DRect& e : c)
    anyPiece = anyPiece || !e.IsEmpty();
  TTreeRectNode* parent = node;
  if (node->m_parent && !(flags & 4)) {
    // A cut outside the leaf leaves it (and its data) where it is.
    if (!anyPiece)
      return 1;
    // The parent is read before RemoveChild destroys the node; its rectangle was copied above for
    // the same reason.
    parent = node->m_parent;
    parent->RemoveChild(node);
  }
  for (int i = 0; i < 4; ++i)
    if (!c[i].IsEmpty())
      out[i] = parent->AddChild(c[i]);
  return 1;
}
