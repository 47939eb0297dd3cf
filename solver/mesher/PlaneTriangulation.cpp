/*
 * Inserts points one at a time into a triangulation that starts as one large covering triangle,
 * forces given segments to appear as sides, sorts triangles into inside and outside, then adds and
 * moves points until sizes and shapes suit the wanted spacing. The calls build on each other:
 * RecoverSegments takes indices of inserted nodes, Classify reads the wall bits it sets, and both
 * refiners and the smoother work on the triangles Classify calls inside. Side i of a triangle lies
 * opposite corner i and runs from corner i+1 to corner i+2, counter-clockwise. InsertAt does every
 * insertion and leaves the new triangles in m_created, which the refiners read before the next
 * insertion overwrites it. Triangle slots are reused, so an index kept across an insertion may
 * come to mean another triangle.
 */
#include "solver/mesher/PlaneTriangulation.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>

#include "solver/mesher/MeshStop.h"

namespace Tarq {

namespace {

// The key ignores direction: the larger index goes into the high 32 bits, so sides 3-7 and 7-3
// both give 7 << 32 | 3. Both triangles along a side therefore find the same segment record.
std::uint64_t SideKey(int a, int b)
{
  const auto lo = static_cast<std::uint64_t>(std::min(a, b));
  const auto hi = static_cast<std::uint64_t>(std::max(a, b));
  return (hi << 32) | lo;
}

// The corner number found here is also the number of the side facing v; -1 means v is not a corner
// of t.
int IndexOf(const TMeshTriangle& t, int v)
{
  return t.v[0] == v ? 0 : t.v[1] == v ? 1 : t.v[2] == v ? 2 : -1;
}

} // namespace

// For a box of size 1 the outer corners lie at 36 left and right of the centre and 20 below it,
// and 40 above it, in counter-clockwise order. They keep the first node indices, so real nodes
// start at kSuperNodes. The floor of 1e-300 keeps the size positive when the box is a single
// point.
TPlaneTriangulation::TPlaneTriangulation(double minX, double minY, double maxX, double maxY,
                                         std::size_t nodeBudget)
    : m_budget(nodeBudget)
{
  const double cx = 0.5 * (minX + maxX), cy = 0.5 * (minY + maxY);
  const double size = std::max({maxX - minX, maxY - minY, 1e-300});
  // The shortest length allowed scales with the box, so the later length tests do not depend on
  // the unit of the input.
  m_minLength = size * 1e-10;
  const double r = 20.0 * size;
  m_nodes.resize(kSuperNodes);
  m_nodes[0].x = cx - 1.8 * r;
  m_nodes[0].y = cy - r;
  m_nodes[1].x = cx + 1.8 * r;
  m_nodes[1].y = cy - r;
  m_nodes[2].x = cx;
  m_nodes[2].y = cy + 2 * r;
  TMeshTriangle t;
  t.v[0] = 0;
  t.v[1] = 1;
  t.v[2] = 2;
  t.alive = true;
  m_tris.push_back(t);
  m_nodeTri.assign(kSuperNodes, 0);
}

// A reused slot still holds the dead triangle's data, which the caller must reset. Growing m_tris
// can move it, so references taken before this call may dangle.
int TPlaneTriangulation::NewTriangle()
{
  if (!m_free.empty()) {
    const int t = m_free.back();
    m_free.pop_back();
    return t;
  }
  m_tris.emplace_back();
  return static_cast<int>(m_tris.size()) - 1;
}

// Walks from triangle to triangle across a side that has p strictly beyond it; a point exactly on
// a side counts as found. The result is -1 when the walk leaves the outer triangle or uses up its
// step limit.
int TPlaneTriangulation::Locate(const TPlanePoint& p, int start) const
{
  int t = start;
  // A start that has died or is out of range is replaced by the triangle kept for outer corner 0.
  if (t < 0 || t >= static_cast<int>(m_tris.size()) || !m_tris[t].alive)
    t = m_nodeTri[0];
  const std::size_t limit = 4 * m_tris.size() + 100;
  for (std::size_t step = 0; step < limit; ++step) {
    const TMeshTriangle& T = m_tris[t];
    int next = -1;
    for (int k = 0; k < 3; ++k) {
      // The side tested first changes with each step, so that the walk does not keep making the
      // same choice and circle round the same triangles.
      const int i = static_cast<int>((k + step) % 3);
      if (Orient2D(P(T.v[(i + 1) % 3]), P(T.v[(i + 2) % 3]), p) < 0) {
        next = T.n[i];
        if (next < 0)
          return -1;
        break;
      }
    }
    if (next < 0)
      return t;
    t = next;
  }
  return -1;
}

// A point with exactly the coordinates of a corner of its triangle yields that node's index, and
// the spacing and other data passed in are dropped. Callers that must know whether a node was
// added compare the node count before and after. Every failure is thrown.
int TPlaneTriangulation::Insert(const TTriangulationNode& node)
{
  if (!std::isfinite(node.x) || !std::isfinite(node.y))
    throw kMeshErrorPlacement;
  const TPlanePoint p{node.x, node.y};
  const int t = Locate(p, m_last);
  if (t < 0)
    throw kMeshErrorPlacement;
  for (int v : m_tris[t].v)
    if (m_nodes[v].x == p.x && m_nodes[v].y == p.y)
      return v;
  const int index = InsertAt(node, t);
  if (index < 0)
    throw kMeshErrorPlacement;
  return index;
}

// Removes the triangles whose circumcircle holds the point and joins the point to each side of the
// hole. Returns the new index, -1 when the hole is not strictly visible from the point, or -2 when
// checkEncroach finds a fixed side too close, named in m_encroachedTri and m_encroachedSide. Both
// negative results come before any node or triangle is changed, so the caller can go on with
// another point.
int TPlaneTriangulation::InsertAt(const TTriangulationNode& node, int t, bool checkEncroach)
{
  if (m_nodes.size() >= m_budget)
    throw kMeshErrorPlacement;
  const TPlanePoint p{node.x, node.y};
  // A triangle is in the cavity when its mark equals the current stamp, which saves clearing the
  // marks for each insertion. Zero is the value of fresh marks, so the stamp skips it.
  if (++m_stamp == 0)
    m_stamp = 1;
  if (m_mark.size() < m_tris.size())
    m_mark.resize(m_tris.size(), 0);
  std::vector<int>& cavity = m_cavity;
  cavity.assign(1, t);
  m_mark[t] = m_stamp;
  // The list grows while it is walked, hence the index instead of an iterator.
  for (std::size_t k = 0; k < cavity.size(); ++k) {
    const TMeshTriangle& c = m_tris[cavity[k]];
    for (int i = 0; i < 3; ++i) {
      const int nb = c.n[i];
      // Growth stops at fixed sides, so an insertion cannot swallow a recovered segment.
      if (nb < 0 || m_mark[nb] == m_stamp || (c.fixedSides >> i & 1))
        continue;
      const TMeshTriangle& N = m_tris[nb];
      // The test is strict: a neighbour whose circle passes exactly through p stays, which the
      // exact sign of InCircle makes a firm decision.
      if (InCircle(P(N.v[0]), P(N.v[1]), P(N.v[2]), p) > 0) {
        m_mark[nb] = m_stamp;
        cavity.push_back(nb);
      }
    }
  }
  std::vector<Rim>& rim = m_rim;
  rim.clear();
  for (int c : cavity) {
    const TMeshTriangle& T = m_tris[c];
    for (int i = 0; i < 3; ++i) {
      const int nb = T.n[i];
      if (nb >= 0 && m_mark[nb] == m_stamp)
        continue;
      const int a = T.v[(i + 1) % 3], b = T.v[(i + 2) % 3];
      // Each rim side must have p strictly on its left; otherwise the triangle built on it would
      // be flat or turned over.
      if (Orient2D(P(a), P(b), p) <= 0)
        return -1;
      const bool fixed = T.fixedSides >> i & 1;
      if (checkEncroach && fixed) {
        // A negative product means the side is seen from p under more than a right angle, so p is
        // inside the circle on that side as diameter. For a = (0,0), b = (2,0), the point (1,0.5)
        // gives -1 + 0.25 = -0.75 and is refused, while (1,1) gives 0 and passes.
        const double dot = (P(a).x - p.x) * (P(b).x - p.x) + (P(a).y - p.y) * (P(b).y - p.y);
        if (dot < 0) {
          m_encroachedTri = c;
          m_encroachedSide = i;
          return -2;
        }
      }
      // The neighbour's side that looks back at c is recorded now, while c still has its old
      // number; the link is redirected to the new triangle later.
      const int outerSide = nb < 0 ? -1 : (m_tris[nb].n[0] == c ? 0 : m_tris[nb].n[1] == c ? 1 : 2);
      rim.push_back({a, b, nb, outerSide, static_cast<std::uint8_t>(fixed),
                     static_cast<std::uint8_t>(T.wallSides >> i & 1), T.inside});
    }
  }
  const int index = static_cast<int>(m_nodes.size());
  m_nodes.push_back(node);
  m_nodeTri.push_back(-1);
  // Faces about to die leave the active list first, because their slots are soon reused and the
  // list would then point at unrelated triangles.
  if (m_refining)
    for (int c : cavity)
      if (m_front[c].state == 1)
        Dequeue(c);
  // The freed slots are the first to be handed out below. A cavity of two triangles has four rim
  // sides, so both slots are reused and two more are needed. The rim already holds all that is
  // read from the old triangles.
  for (int c : cavity) {
    m_tris[c].alive = false;
    m_free.push_back(c);
  }
  m_created.clear();
  std::vector<std::pair<int, int>>& byStart = m_byStart; // (a, new triangle)
  byStart.clear();
  for (const Rim& r : rim) {
    const int n = NewTriangle();
    TMeshTriangle& T = m_tris[n];
    // The new node is corner 0, which makes the rim side number 0. The rim's 0 or 1 flags can
    // therefore serve directly as bit masks, and the inside flag passes on from the triangle
    // removed there.
    T = TMeshTriangle{};
    T.v[0] = index;
    T.v[1] = r.a;
    T.v[2] = r.b;
    T.n[0] = r.outer;
    T.fixedSides = r.fixed;
    T.wallSides = r.wall;
    T.alive = true;
    T.inside = r.inside;
    if (r.outer >= 0)
      m_tris[r.outer].n[r.outerSide] = n;
    m_nodeTri[r.a] = n;
    m_nodeTri[r.b] = n;
    m_nodeTri[index] = n;
    byStart.emplace_back(r.a, n);
    m_created.push_back(n);
  }
  std::sort(byStart.begin(), byStart.end());
  // Triangle numbers are not negative, so the pair (v, -1) sorts before each entry starting at v
  // and the search lands on the first of them.
  auto startingAt = [&](int v) {
    auto it = std::lower_bound(byStart.begin(), byStart.end(), std::make_pair(v, -1));
    return it != byStart.end() && it->first == v ? it->second : -1;
  };
  for (int n : m_created) {
    TMeshTriangle& T = m_tris[n];
    // The rim closes round the new node p, so the triangle on rim side 5-8 meets the one on 8-9
    // along p-8: side 1 of the first and side 2 of the second. Setting both links here completes
    // the fan.
    const int after = startingAt(T.v[2]);
    T.n[1] = after;
    if (after >= 0)
      m_tris[after].n[2] = n;
  }
  if (m_mark.size() < m_tris.size())
    m_mark.resize(m_tris.size(), 0);
  if (m_refining && m_front.size() < m_tris.size())
    m_front.resize(m_tris.size());
  // The next search by Insert starts here, which keeps the walk short when successive points are
  // close together.
  m_last = m_created.empty() ? m_last : m_created.front();
  return index;
}

// Turns round node a, first one way and then, if the outer border cuts the turn short, the other
// way from the same triangle. Returns a triangle having a and b as a side and sets that side's
// number; -1 leaves side untouched.
int TPlaneTriangulation::FindSide(int a, int b, int& side) const
{
  const int t0 = m_nodeTri[a];
  if (t0 < 0)
    return -1;
  for (int direction = 1; direction <= 2; ++direction) {
    int t = t0;
    for (std::size_t guard = 0; guard <= m_tris.size(); ++guard) {
      const TMeshTriangle& T = m_tris[t];
      const int i = IndexOf(T, a);
      if (i < 0)
        return -1;
      if (T.v[(i + 1) % 3] == b) {
        side = (i + 2) % 3;
        return t;
      }
      if (T.v[(i + 2) % 3] == b) {
        side = (i + 1) % 3;
        return t;
      }
      t = T.n[(i + direction) % 3];
      if (t < 0 || t == t0)
        break;
    }
    if (t == t0)
      break;
  }
  return -1;
}

// Both triangles along the side must carry the same bits, since cavities and walks can arrive from
// either one. Bits are only added here: marking a side again replaces its record but does not take
// back a wall bit.
void TPlaneTriangulation::MarkSide(int t, int side, const TMeshSegment& segment)
{
  TMeshTriangle& T = m_tris[t];
  const std::uint8_t bit = static_cast<std::uint8_t>(1u << side);
  T.fixedSides |= bit;
  if (segment.wall)
    T.wallSides |= bit;
  const int nb = T.n[side];
  if (nb >= 0) {
    TMeshTriangle& N = m_tris[nb];
    const int j = N.n[0] == t ? 0 : N.n[1] == t ? 1 : 2;
    N.fixedSides |= static_cast<std::uint8_t>(1u << j);
    if (segment.wall)
      N.wallSides |= static_cast<std::uint8_t>(1u << j);
  }
  m_segments[SideKey(segment.a, segment.b)] = segment;
}

// The point lies on the straight chord, with spacing and curve parameter averaged from the ends.
// It carries the boundary number, from which a caller can tell that it belongs to a curve.
TTriangulationNode TPlaneTriangulation::Midpoint(const TMeshSegment& s) const
{
  TTriangulationNode m;
  m.x = 0.5 * (m_nodes[s.a].x + m_nodes[s.b].x);
  m.y = 0.5 * (m_nodes[s.a].y + m_nodes[s.b].y);
  m.spacing = 0.5 * (m_nodes[s.a].spacing + m_nodes[s.b].spacing);
  m.boundary = s.boundary;
  m.param = 0.5 * (s.ta + s.tb);
  return m;
}

// The list serves as a stack. A segment that is already a side is marked; another one is cut at a
// node on it or at its midpoint, and both halves go back on the stack until each is a side. Equal
// ends, or a missing segment shorter than m_minLength, end the work with an exception.
void TPlaneTriangulation::RecoverSegments(std::vector<TMeshSegment> segments)
{
  while (!segments.empty()) {
    const TMeshSegment s = segments.back();
    segments.pop_back();
    if (s.a == s.b)
      throw kMeshErrorPlacement;
    int side = -1;
    const int t = FindSide(s.a, s.b, side);
    if (t >= 0) {
      MarkSide(t, side, s);
      continue;
    }
    const TPlanePoint a = P(s.a), b = P(s.b);
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (length < m_minLength)
      throw kMeshErrorPlacement;
    // A node already on the segment splits it there.
    int split = -1;
    // Goes once round s.a and looks at each neighbour exactly in line with the segment. The
    // product must lie strictly between 0 and the squared length, which rules out nodes behind a
    // or beyond b. Outer corners do not count, as they are no part of the input.
    for (int k = 0, start = m_nodeTri[s.a], cur = start; k <= static_cast<int>(m_tris.size()) && cur >= 0;
         ++k) {
      const TMeshTriangle& T = m_tris[cur];
      const int i = IndexOf(T, s.a);
      const int c = T.v[(i + 1) % 3];
      const TPlanePoint pc = P(c);
      if (c >= kSuperNodes && Orient2D(a, b, pc) == 0) {
        const double dot = (pc.x - a.x) * (b.x - a.x) + (pc.y - a.y) * (b.y - a.y);
        if (dot > 0 && dot < length * length) {
          split = c;
          break;
        }
      }
      cur = T.n[(i + 2) % 3];
      if (cur == start)
        break;
    }
    double fraction = 0.5;
    if (split < 0) {
      const TTriangulationNode m = Midpoint(s);
      const std::size_t before = m_nodes.size();
      split = Insert(m);
      // Insert may have returned a node that was already there, so only a grown node list counts
      // as a boundary insertion.
      if (m_nodes.size() > before && s.boundary >= 0)
        m_boundaryInsertions.push_back(split);
    } else {
      const TPlanePoint pc = P(split);
      fraction = std::hypot(pc.x - a.x, pc.y - a.y) / length;
    }
    TMeshSegment first = s, second = s;
    first.b = split;
    // The parameter is cut in proportion to length: with ta = 2, tb = 6 and a node a quarter of
    // the way along, the first half ends at 3 and the second starts there.
    first.tb = s.ta + fraction * (s.tb - s.ta);
    second.a = split;
    second.ta = first.tb;
    segments.push_back(first);
    segments.push_back(second);
  }
}

// Spreads from a triangle at an outer corner, which counts as outside, and flips the parity at
// each wall crossed; odd means inside. Going through an outer contour and then a hole gives 0, 1,
// 0. Fixed sides that are not walls change nothing. Each triangle keeps the parity of the first
// path to reach it, so the walls must form closed loops for the answer not to depend on the path.
void TPlaneTriangulation::Classify()
{
  std::vector<int> parity(m_tris.size(), -1);
  std::vector<int> stack{m_nodeTri[0]};
  parity[m_nodeTri[0]] = 0;
  while (!stack.empty()) {
    const int t = stack.back();
    stack.pop_back();
    TMeshTriangle& T = m_tris[t];
    T.inside = parity[t] == 1;
    for (int i = 0; i < 3; ++i) {
      const int nb = T.n[i];
      if (nb < 0 || parity[nb] >= 0)
        continue;
      parity[nb] = parity[t] ^ (T.wallSides >> i & 1);
      stack.push_back(nb);
    }
  }
}

// The stored record may run the other way, so its ends and parameters are swapped to match the
// side's direction in triangle t. Without a record the result has default data and the side's own
// ends.
TMeshSegment TPlaneTriangulation::SegmentOf(int t, int side) const
{
  const TMeshTriangle& T = m_tris[t];
  const int a = T.v[(side + 1) % 3], b = T.v[(side + 2) % 3];
  auto it = m_segments.find(SideKey(a, b));
  TMeshSegment s;
  if (it != m_segments.end())
    s = it->second;
  if (s.a != a) {
    std::swap(s.a, s.b);
    std::swap(s.ta, s.tb);
  }
  s.a = a;
  s.b = b;
  return s;
}

// Replaces a fixed side by two halves meeting at its midpoint. Returns false, with nothing
// changed, for a side shorter than 1000 times m_minLength; this bound stops repeated splitting.
// After success m_created holds the triangles round the new node.
bool TPlaneTriangulation::SplitSegment(int t, int side)
{
  const TMeshSegment s = SegmentOf(t, side);
  const TPlanePoint a = P(s.a), b = P(s.b);
  if (std::hypot(b.x - a.x, b.y - a.y) < 1e3 * m_minLength)
    return false;
  const TTriangulationNode m = Midpoint(s);
  // The side stops being a segment while the point goes in on it.
  TMeshTriangle& T = m_tris[t];
  const std::uint8_t keep = static_cast<std::uint8_t>(~(1u << side));
  // With the bits still set, the cavity would stop at this side and InsertAt would return -1,
  // because the midpoint lies on it. Clearing them on both triangles lets the cavity reach across.
  T.fixedSides &= keep;
  T.wallSides &= keep;
  const int nb = T.n[side];
  if (nb >= 0) {
    TMeshTriangle& N = m_tris[nb];
    const int j = N.n[0] == t ? 0 : N.n[1] == t ? 1 : 2;
    N.fixedSides &= static_cast<std::uint8_t>(~(1u << j));
    N.wallSides &= static_cast<std::uint8_t>(~(1u << j));
  }
  m_segments.erase(SideKey(s.a, s.b));
  const int index = InsertAt(m, t);
  if (index < 0)
    throw kMeshErrorPlacement;
  if (s.boundary >= 0)
    m_boundaryInsertions.push_back(index);
  TMeshSegment first = s, second = s;
  first.b = index;
  first.tb = m.param;
  second.a = index;
  second.ta = m.param;
  // The insertion replaced the triangles on both sides, so each half is looked up afresh before it
  // is marked. That restores the fixed and wall bits cleared above.
  for (const TMeshSegment& half : {first, second}) {
    int hs = -1;
    const int ht = FindSide(half.a, half.b, hs);
    if (ht < 0)
      throw kMeshErrorPlacement;
    MarkSide(ht, hs, half);
  }
  return true;
}

// Follows the straight line from the centroid of t to p. It returns the triangle holding p with
// side -1, or the last triangle before a fixed or outer side with that side's number; -1 means the
// step limit ran out.
int TPlaneTriangulation::WalkTowards(int t, const TPlanePoint& p, int& side) const
{
  const TMeshTriangle& S = m_tris[t];
  const TPlanePoint o{(P(S.v[0]).x + P(S.v[1]).x + P(S.v[2]).x) / 3,
                      (P(S.v[0]).y + P(S.v[1]).y + P(S.v[2]).y) / 3};
  side = -1;
  for (std::size_t guard = 0; guard <= m_tris.size(); ++guard) {
    const TMeshTriangle& T = m_tris[t];
    int exit = -1;
    for (int i = 0; i < 3 && exit < 0; ++i) {
      const TPlanePoint a = P(T.v[(i + 1) % 3]), b = P(T.v[(i + 2) % 3]);
      if (Orient2D(a, b, p) >= 0)
        continue;
      const double oa = Orient2D(o, p, a), ob = Orient2D(o, p, b);
      // The line crosses this side when its ends lie on opposite sides of the line or one lies on
      // it.
      if ((oa <= 0 && ob >= 0) || (oa >= 0 && ob <= 0))
        exit = i;
    }
    // If the line test picks no side although p is still beyond one, any such side is taken, so
    // the walk does not stop short of p.
    if (exit < 0)
      for (int i = 0; i < 3 && exit < 0; ++i)
        if (Orient2D(P(T.v[(i + 1) % 3]), P(T.v[(i + 2) % 3]), p) < 0)
          exit = i;
    if (exit < 0)
      return t;
    if ((T.fixedSides >> exit & 1) || T.n[exit] < 0) {
      side = exit;
      return t;
    }
    t = T.n[exit];
  }
  return -1;
}

// Takes inside triangles from a queue and puts a node at the circumcentre of each one too large or
// too sharp, or splits the fixed side that stands in the way. The circumradius over the shortest
// side is 1 / (2 sin of the smallest angle), so a maxRatio of 1 asks for 30 degrees. Returns false
// when asked to stop, with the nodes added so far kept.
bool TPlaneTriangulation::Refine(double sizeFactor, double maxRatio)
{
  std::deque<int> queue;
  for (int t = 0; t < static_cast<int>(m_tris.size()); ++t)
    if (m_tris[t].alive && m_tris[t].inside)
      queue.push_back(t);
  auto requeueCreated = [&]() {
    for (int n : m_created)
      if (m_tris[n].inside)
        queue.push_back(n);
  };
  for (int step = 0; !queue.empty(); ++step) {
    if (MeshStopAsked(step % kMeshStopSteps == 0))
      return false;
    const int t = queue.front();
    queue.pop_front();
    const TMeshTriangle& T = m_tris[t];
    // Queue entries are not removed when their triangle dies, so they are sorted out here. An
    // entry whose slot was reused merely has the new triangle examined once more.
    if (!T.alive || !T.inside)
      continue;
    const TPlanePoint p[3] = {P(T.v[0]), P(T.v[1]), P(T.v[2])};
    double side2[3];
    for (int i = 0; i < 3; ++i) {
      const TPlanePoint& a = p[(i + 1) % 3];
      const TPlanePoint& b = p[(i + 2) % 3];
      side2[i] = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
    }
    // As side i faces corner i, this index also names the corner with the smallest angle.
    const int shortest = static_cast<int>(std::min_element(side2, side2 + 3) - side2);
    const double lmin = std::sqrt(side2[shortest]);
    TPlanePoint centre;
    double radius;
    TriangleCircumcircle(p[0], p[1], p[2], centre, radius);
    double h = (m_nodes[T.v[0]].spacing + m_nodes[T.v[1]].spacing + m_nodes[T.v[2]].spacing) / 3;
    if (m_field) {
      const double f = m_field((p[0].x + p[1].x + p[2].x) / 3, (p[0].y + p[1].y + p[2].y) / 3);
      if (f > 0 && std::isfinite(f))
        h = f;
    }
    const bool tooLarge = radius > sizeFactor * h;
    bool tooSharp = radius > maxRatio * lmin;
    // The angle at a geometric vertex is the input's: it cannot be mended;
    // and triangles far below the spacing lie where sides meet at a sharp
    // angle, where splitting them would go on shrinking them.
    if (tooSharp && !tooLarge && (m_nodes[T.v[shortest]].vertex >= 0 || radius < 0.35 * h))
      tooSharp = false;
    if (!(tooLarge || tooSharp) || lmin < 1e3 * m_minLength || !std::isfinite(radius))
      continue;
    TTriangulationNode c;
    c.x = centre.x;
    c.y = centre.y;
    c.spacing = h;
    int side = -1;
    const int at = WalkTowards(t, centre, side);
    if (at < 0)
      continue;
    if (side >= 0) {
      // A side of the outer triangle has nothing beyond it and is not split. After a split t is
      // queued again, as it may have survived and still need its centre.
      if (m_tris[at].n[side] >= 0 && SplitSegment(at, side)) {
        requeueCreated();
        queue.push_back(t);
      }
      continue;
    }
    const int index = InsertAt(c, at, true);
    if (index == -2) {
      // The centre was refused for lying too close to a fixed side, so that side is halved and the
      // triangle gets another turn.
      if (SplitSegment(m_encroachedTri, m_encroachedSide)) {
        requeueCreated();
        queue.push_back(t);
      }
      continue;
    }
    if (index >= 0)
      requeueCreated();
  }
  return true;
}

// A positive, finite field value takes precedence; otherwise the corner spacings are interpolated
// linearly. With corners (0,0), (1,0), (0,1) and spacings 1, 2, 3, the point (0.25,0.5) gives 1 +
// 0.25 + 1 = 2.25. A flat triangle gets the plain mean, which avoids dividing by zero. Outside t
// the formula extrapolates.
double TPlaneTriangulation::SpacingAt(int t, double x, double y) const
{
  if (m_field) {
    const double f = m_field(x, y);
    if (f > 0 && std::isfinite(f))
      return f;
  }
  const TMeshTriangle& T = m_tris[t];
  const TTriangulationNode& a = m_nodes[T.v[0]];
  const TTriangulationNode& b = m_nodes[T.v[1]];
  const TTriangulationNode& c = m_nodes[T.v[2]];
  const double d = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  if (d == 0)
    return (a.spacing + b.spacing + c.spacing) / 3;
  const double s = ((c.y - a.y) * (x - a.x) - (c.x - a.x) * (y - a.y)) / d;
  const double u = ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x)) / d;
  return a.spacing + (b.spacing - a.spacing) * s + (c.spacing - a.spacing) * u;
}

namespace {

// Frontal refinement: the ideal circumradius is h / sqrt(3) (an equilateral triangle of side h), a triangle
// is good enough within 0.8 of it, and a new point keeps half a spacing from the corners of the triangle it
// falls into.
constexpr double kSizeFactor = 0.577;
// For h = 1 the largest accepted circumradius is 0.577 / 0.8, about 0.72.
constexpr double kAcceptance = 0.8;
constexpr double kMinimumDistance = 0.5;

} // namespace

// State 3 is an accepted face, 0 one not yet judged against its neighbours, 1 one on the active
// front and 2 one waiting away from it. The version is left alone, so that heap entries of the
// slot's former triangle stay recognisable as old.
void TPlaneTriangulation::ClassifyFace(int t)
{
  const TMeshTriangle& T = m_tris[t];
  FrontFace& F = m_front[t];
  TPlanePoint centre;
  TriangleCircumcircle(P(T.v[0]), P(T.v[1]), P(T.v[2]), centre, F.radius);
  F.cx = centre.x;
  F.cy = centre.y;
  const double gx = (m_nodes[T.v[0]].x + m_nodes[T.v[1]].x + m_nodes[T.v[2]].x) / 3;
  const double gy = (m_nodes[T.v[0]].y + m_nodes[T.v[1]].y + m_nodes[T.v[2]].y) / 3;
  F.state = kSizeFactor * SpacingAt(t, gx, gy) / F.radius > kAcceptance ? 3 : 0;
  F.active = -1;
}

void TPlaneTriangulation::Enqueue(int t)
{
  FrontFace& F = m_front[t];
  if (F.state == 1)
    return;
  F.state = 1;
  F.active = static_cast<int>(m_active.size());
  m_active.push_back(t);
  // A new version invalidates any entry still on the heap for this slot, which is cheaper than
  // finding and removing it.
  ++F.version;
  m_heap.push_back({F.radius, t, F.version});
  std::push_heap(m_heap.begin(), m_heap.end());
}

// The last active face moves into the gap, so removal takes constant time but changes the list's
// order. When t is itself the last, the index written to it is overwritten by -1 below. The heap
// entry remains and is dropped by PopLargestFront.
void TPlaneTriangulation::Dequeue(int t)
{
  FrontFace& F = m_front[t];
  if (F.active >= 0) {
    const int last = m_active.back();
    m_active[F.active] = last;
    m_front[last].active = F.active;
    m_active.pop_back();
  }
  F.active = -1;
  F.state = 0;
}

// An accepted face draws its unaccepted neighbours onto the front. An unaccepted one joins when a
// side borders the outside or an accepted face, else it waits in state 2 until a neighbour is
// accepted.
void TPlaneTriangulation::UpdateFront(int t)
{
  const TMeshTriangle& T = m_tris[t];
  FrontFace& F = m_front[t];
  if (F.state == 3) {
    for (int i = 0; i < 3; ++i)
      if (HasInsideNeighbour(T, i)) {
        const int s = m_front[T.n[i]].state;
        if (s == 0 || s == 2)
          Enqueue(T.n[i]);
      }
    return;
  }
  if (F.state != 0)
    return;
  for (int i = 0; i < 3; ++i)
    if (!HasInsideNeighbour(T, i) || m_front[T.n[i]].state == 3) {
      Enqueue(t);
      return;
    }
  F.state = 2;
}

// Drops outdated entries and returns the valid face of largest circumradius, or -1 when the front
// is empty. Despite the popping, the face stays on the front and can be returned again until it is
// dequeued or its triangle is removed.
int TPlaneTriangulation::PopLargestFront()
{
  auto valid = [&](const FrontEntry& e) {
    const FrontFace& F = m_front[e.tri];
    return m_tris[e.tri].alive && F.state == 1 && F.version == e.version;
  };
  while (!m_heap.empty() && !valid(m_heap.front())) {
    std::pop_heap(m_heap.begin(), m_heap.end());
    m_heap.pop_back();
  }
  if (m_heap.empty())
    return -1;
  // Among faces of the same circumradius the earliest in the list goes
  // first; ties are rare, so they are sorted out here rather than in the
  // heap's order.
  FrontEntry best = m_heap.front();
  std::pop_heap(m_heap.begin(), m_heap.end());
  m_heap.pop_back();
  std::vector<FrontEntry> held;
  while (!m_heap.empty() && m_heap.front().radius == best.radius) {
    FrontEntry e = m_heap.front();
    std::pop_heap(m_heap.begin(), m_heap.end());
    m_heap.pop_back();
    if (!valid(e))
      continue;
    if (m_front[e.tri].active < m_front[best.tri].active)
      std::swap(e, best);
    held.push_back(e);
  }
  // Every face stays on the heap until it leaves the front.
  held.push_back(best);
  for (const FrontEntry& e : held) {
    m_heap.push_back(e);
    std::push_heap(m_heap.begin(), m_heap.end());
  }
  return best.tri;
}

// Places a point on the perpendicular bisector of a-b so that the circle through all three has
// radius rho. For a side of length 1 and h = 1, rho is 0.577 and the reach 0.577 + 0.289 = 0.866,
// the height of an equilateral triangle.
TPlanePoint TPlaneTriangulation::FrontalCandidate(const TPlanePoint& a, const TPlanePoint& b,
                                                  const TPlanePoint& o, const TPlanePoint& c, double h)
{
  const TPlanePoint m{0.5 * (a.x + b.x), 0.5 * (a.y + b.y)};
  const double p = 0.5 * std::hypot(b.x - a.x, b.y - a.y);
  // A centre on the front side (right angle at o) gives no direction: the
  // point goes towards o.
  const bool centreOnSide = (c.x == m.x && c.y == m.y) || Orient2D(a, b, c) == 0;
  const TPlanePoint cc = centreOnSide ? o : c;
  // No circle through a and b is smaller than half their distance, so rho starts at p or above.
  double rho = std::max(kSizeFactor * h, p);
  const double d = std::hypot(m.x - c.x, m.y - c.y);
  // This limit is the radius of the circle through a, b and c. With d = 2 and p = 1 it is 1.25,
  // and the reach becomes 1.25 + 0.75 = 2, so the point goes no further than the centre.
  if (d != 0)
    rho = std::min(rho, (d * d + p * p) / (2 * d));
  const double oc = Orient2D(a, b, cc), oo = Orient2D(a, b, o);
  double dx = cc.x - m.x, dy = cc.y - m.y;
  // At an obtuse corner o the centre lies across a-b; the direction is reversed so that the point
  // still goes to the side of o.
  if ((oc > 0 && oo < 0) || (oc < 0 && oo > 0)) {
    dx = -dx;
    dy = -dy;
  }
  const double length = std::hypot(dx, dy);
  if (!(length > 0))
    return {NAN, NAN};
  const double reach = rho + std::sqrt(std::max(0.0, rho * rho - p * p));
  return {m.x + reach * dx / length, m.y + reach * dy / length};
}

// Tries to place one node ahead of face f and returns whether it did. Without a front side, or
// when the place is outside, too close to a corner or refused by InsertAt, the face leaves the
// front; a later change next to it can bring it back.
bool TPlaneTriangulation::FrontalStep(int f)
{
  const TMeshTriangle T = m_tris[f];
  const FrontFace face = m_front[f];
  // The front side: the first without a neighbour in the region, else the
  // last next to an accepted face (corner order v0-v1, v1-v2, v2-v0).
  int q = -1;
  for (int k = 0; k < 3 && q < 0; ++k)
    if (!HasInsideNeighbour(T, (k + 2) % 3))
      q = (k + 2) % 3;
  // All three neighbours exist once the first loop has found nothing, so their states can be read
  // without a check.
  if (q < 0)
    for (int k = 0; k < 3; ++k)
      if (m_front[T.n[(k + 2) % 3]].state == 3)
        q = (k + 2) % 3;
  if (q < 0) {
    Dequeue(f);
    return false;
  }
  const TPlanePoint a = P(T.v[(q + 1) % 3]), b = P(T.v[(q + 2) % 3]), o = P(T.v[q]);
  const TPlanePoint m{0.5 * (a.x + b.x), 0.5 * (a.y + b.y)};
  TTriangulationNode node;
  const TPlanePoint x = FrontalCandidate(a, b, o, {face.cx, face.cy}, SpacingAt(f, m.x, m.y));
  node.x = x.x;
  node.y = x.y;
  const int g = std::isfinite(node.x) && std::isfinite(node.y) ? Locate({node.x, node.y}, f) : -1;
  bool placed = g >= 0 && m_tris[g].inside;
  if (placed) {
    node.spacing = SpacingAt(g, node.x, node.y);
    for (int v : m_tris[g].v)
      if (std::hypot(m_nodes[v].x - node.x, m_nodes[v].y - node.y) < kMinimumDistance * node.spacing)
        placed = false;
  }
  if (placed && node.spacing > 0 && InsertAt(node, g) >= 0) {
    // All new faces are classified before any is put on the front, because UpdateFront reads the
    // states of neighbours, which may be new as well.
    for (int n : m_created)
      ClassifyFace(n);
    for (int n : m_created)
      UpdateFront(n);
    return true;
  }
  Dequeue(f);
  return false;
}

// Advances from the rim inwards, one node at a time from the largest front face. While m_refining
// is set, InsertAt keeps the front data in step with the triangles. Returns false when asked to
// stop; the nodes placed by then remain.
bool TPlaneTriangulation::RefineFrontal()
{
  m_refining = true;
  m_front.assign(m_tris.size(), FrontFace{});
  m_active.clear();
  m_heap.clear();
  // Every face starts unaccepted, whatever its size: the front begins as
  // the faces on the rim, the rest wait.
  for (int t = 0; t < static_cast<int>(m_tris.size()); ++t)
    if (m_tris[t].alive && m_tris[t].inside) {
      ClassifyFace(t);
      m_front[t].state = 0;
    }
  for (int t = 0; t < static_cast<int>(m_tris.size()); ++t)
    if (m_tris[t].alive && m_tris[t].inside)
      UpdateFront(t);
  bool stopped = false;
  for (int step = 0, f = PopLargestFront(); f >= 0; f = PopLargestFront(), ++step) {
    if (MeshStopAsked(step % kMeshStopSteps == 0)) {
      stopped = true;
      break;
    }
    FrontalStep(f);
  }
  m_refining = false;
  m_heap = {};
  return !stopped;
}

// Inscribed over circumscribed radius, at most 0.5, with the sign of the turn so that a
// turned-over triangle counts as negative. Sides 3, 4, 5 give 2 * 144 / (12 * 60) = 0.4, an
// equilateral triangle 0.5. Flat triangles, and products that underflow to zero, give 0.
double TPlaneTriangulation::TriangleQuality(const TPlanePoint& p, const TPlanePoint& a, const TPlanePoint& b)
{
  const double turn = Orient2D(p, a, b);
  if (turn == 0)
    return 0;
  auto length = [](const TPlanePoint& u, const TPlanePoint& w) {
    return std::sqrt((w.x - u.x) * (w.x - u.x) + (w.y - u.y) * (w.y - u.y));
  };
  const double la = length(a, b), lb = length(p, b), lc = length(p, a);
  const double cross = (a.x - p.x) * (b.y - p.y) - (a.y - p.y) * (b.x - p.x);
  const double product = (la + lb + lc) * la * lb * lc;
  if (!(product > 0))
    return 0;
  // r = 2 area / perimeter, R = la lb lc / (4 area).
  const double ratio = 2 * cross * cross / product;
  return turn > 0 ? ratio : -ratio;
}

// Accepts the new place only if the worst triangle of the ring gets strictly better and none is
// flat or turned over. The result in to is written even when the answer is false.
bool TPlaneTriangulation::SmoothedPosition(const TPlanePoint& at, const std::vector<TPlanePoint>& ring,
                                           TPlanePoint& to)
{
  const std::size_t n = ring.size();
  if (n < 2)
    return false;
  double oldQuality = INFINITY;
  to = {0, 0};
  for (std::size_t k = 0; k < n; ++k) {
    const TPlanePoint& a = ring[k];
    const TPlanePoint& b = ring[(k + 1) % n];
    oldQuality = std::min(oldQuality, TriangleQuality(at, a, b));
    // The apex of the equilateral triangle on a-b (on the node's side),
    // averaged: for a closed ring the mean of the neighbours.
    to.x += 0.5 * (a.x + b.x) - std::sqrt(3.0) / 2 * (b.y - a.y);
    to.y += 0.5 * (a.y + b.y) + std::sqrt(3.0) / 2 * (b.x - a.x);
  }
  to.x /= static_cast<double>(n);
  to.y /= static_cast<double>(n);
  double newQuality = INFINITY;
  // The loop ends as soon as one triangle is no better than the old worst, since the move is then
  // refused anyway.
  for (std::size_t k = 0; k < n && newQuality > oldQuality; ++k)
    newQuality = std::min(newQuality, TriangleQuality(to, ring[k], ring[(k + 1) % n]));
  return newQuality > 0 && newQuality > oldQuality;
}

// Moves the free nodes in turn and returns the sum of the distances moved. Each move is seen at
// once by the nodes after it. No side is flipped, so the empty-circle property may be lost.
double TPlaneTriangulation::SmoothByQuality(int sweeps)
{
  // Moves change no triangle, so the free nodes' rings are found once:
  // counter-clockwise, closed, every triangle inside; a node on a segment
  // or on the rim stays.
  std::vector<int> freeNodes, ringStart{0}, rings;
  const int count = static_cast<int>(m_nodes.size());
  for (int v = kSuperNodes; v < count; ++v) {
    const TTriangulationNode& node = m_nodes[v];
    const int t0 = m_nodeTri[v];
    if (node.vertex >= 0 || node.boundary >= 0 || t0 < 0)
      continue;
    const std::size_t first = rings.size();
    bool free = true;
    int t = t0;
    do {
      const TMeshTriangle& T = m_tris[t];
      const int i = IndexOf(T, v);
      // The two bits tested are those of the sides meeting at v, so a node on any fixed side is
      // left where it is. The size test ends a walk that does not return to its start.
      if (!T.alive || !T.inside || i < 0 || (T.fixedSides & (1 << (i + 1) % 3 | 1 << (i + 2) % 3)) ||
          rings.size() - first > m_tris.size()) {
        free = false;
        break;
      }
      rings.push_back(T.v[(i + 1) % 3]);
      t = T.n[(i + 1) % 3];
    } while (t >= 0 && t != t0);
    if (!free || t < 0 || rings.size() - first < 2) {
      // Takes back the part of the ring already written, so that the next ring starts where
      // ringStart says.
      rings.resize(first);
      continue;
    }
    freeNodes.push_back(v);
    ringStart.push_back(static_cast<int>(rings.size()));
  }
  double moved = 0;
  std::vector<TPlanePoint> points;
  for (int sweep = 0; sweep < sweeps; ++sweep)
    for (std::size_t j = 0; j < freeNodes.size(); ++j) {
      const int v = freeNodes[j];
      points.clear();
      for (int k = ringStart[j]; k < ringStart[j + 1]; ++k)
        points.push_back(P(rings[k]));
      const TPlanePoint at = P(v);
      TPlanePoint to;
      if (SmoothedPosition(at, points, to)) {
        moved += std::sqrt((to.x - at.x) * (to.x - at.x) + (to.y - at.y) * (to.y - at.y));
        m_nodes[v].x = to.x;
        m_nodes[v].y = to.y;
      }
    }
  return moved;
}

} // namespace Tarq
