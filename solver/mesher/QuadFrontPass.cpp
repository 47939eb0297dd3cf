/*
 * Converts a region's triangles into quadrilaterals by working inwards from the rim, on a mesh
 * view that is written back at the end. Run takes front edges from buckets by state; for one edge
 * it picks two sides, then either closes a seam or recovers a top edge and replaces the enclosed
 * triangles by one quadrilateral. Each such try runs between Begin and Commit or Rollback, so the
 * helpers may flip or split and still answer failure. The sides of new quadrilaterals go to
 * m_frontier for later rounds, while m_failed and m_failedAt hold the refused edges until they are
 * worth trying again.
 */
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "solver/mesher/MeshStop.h"
#include "solver/mesher/QuadFront.h"

namespace Tarq {

namespace {

using HalfEdge = TQuadMesh::HalfEdge;
using Point = TQuadMesh::Point;

constexpr double kEps = 1.1920929e-7;
// The arc cosine of 0.5 is a third of pi, hence the factor 3.
const double kPi = 3 * std::acos(0.5);
// 135 degrees. An open angle below this lets the neighbouring front edge serve as a side; from
// here up a side has to be found between them.
const double kSmallAngle = 3 * kPi / 4;
// Lies outside the states 1 to 4, so an entry marked with it never enters a bucket in Run.
constexpr int kFinished = 255;
// More triangles than this inside one quadrilateral means the chain does
// not close around a small patch: nothing is formed.
constexpr std::size_t kMostInside = 64;
// The sine of the sharpest or flattest corner a new quadrilateral may have
// (corners between about 27 and 153 degrees): the split keeps the corners at
// fixed nodes, so a poor one would stay in the final mesh.
constexpr double kLeastCornerSine = 0.45;
// Flips and splits that leave a triangle sharper than this (about 25
// degrees, the refinement's own bound) beside a new quadrilateral are
// undone: no later front would mend it, and the split keeps its corners.
constexpr double kLeastTriangleSine = 0.42;

Point Sub(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
double Length(Point a) { return std::hypot(a.x, a.y); }

// The direction counts: {1, 2} gives 0x100000002 and {2, 1} gives 0x200000001, so the two sides of
// an edge are tracked apart. The casts through 32 unsigned bits keep a sign from spreading into
// the upper half.
std::uint64_t HalfEdgeKey(HalfEdge h)
{
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(h.from)) << 32 | static_cast<std::uint32_t>(h.to);
}

// The ends are ordered first, so an edge has the same key from either side; the wall tests rely on
// this, as they meet edges in both directions.
std::uint64_t EdgeKey(int a, int b)
{
  if (a > b)
    std::swap(a, b);
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32 | static_cast<std::uint32_t>(b);
}

} // namespace

// An edge is met once from each end, and only the direction with the region on its left passes the
// test, so a rim edge enters once.
QuadFrontPass::QuadFrontPass(TQuadMesh& mesh) : m_mesh(mesh)
{
  // The first front stands on the rim.
  for (int a = 0; a < mesh.NodeCount(); ++a)
    for (int b : mesh.NodeAt(a).links)
      if (mesh.Left({b, a}) < 0 && mesh.Left({a, b}) >= 0)
        m_frontier.push_back({a, b});
}

// The least sine of a corner of the polygon: negative where it turns right.
static double LeastSine(const Point* p, int count)
{
  // At each corner the cross product of the unit vectors to the next and to the previous point is
  // the sine of the inner angle, given counter-clockwise order. A square gives 1; corners of 25
  // and 155 degrees both give about 0.42, so one bound catches sharp and flat corners alike.
  double least = 1;
  for (int k = 0; k < count; ++k) {
    const Point u = Unit(Sub(p[(k + 1) % count], p[k])), v = Unit(Sub(p[(k + count - 1) % count], p[k]));
    least = std::min(least, u.x * v.y - u.y * v.x);
  }
  return least;
}

static Point Direction(const TQuadMesh& mesh, HalfEdge h) { return Unit(Sub(mesh.At(h.to), mesh.At(h.from))); }

void QuadFrontPass::AddToFrontier(int face)
{
  // The sides are entered reversed, so that the neighbour outside lies on their left as OnFront
  // expects: nodes 1, 2, 3, 4 give 2-1, 3-2, 4-3 and 1-4.
  const TQuadMesh::Face& f = m_mesh.FaceAt(face);
  for (int k = 0; k < f.count; ++k)
    m_frontier.push_back({f.nodes[(k + 1) % f.count], f.nodes[k]});
}

bool QuadFrontPass::OnFront(HalfEdge h) const
{
  // Candidates may name edges that have gone since they were noted, so existence is tested before
  // the faces are asked for.
  if (!m_mesh.HasEdge(h.from, h.to) || !m_mesh.LeftIsTriangle(h))
    return false;
  const int right = m_mesh.Right(h);
  if (right >= 0 && m_mesh.FaceAt(right).count != 4)
    return false;
  const TQuadMesh::Face& f = m_mesh.FaceAt(m_mesh.Left(h));
  // Without a second triangle beside it, this triangle has nothing to be joined with and the entry
  // could only fail.
  for (int k = 0; k < 3; ++k) {
    const HalfEdge side{f.nodes[k], f.nodes[(k + 1) % 3]};
    if (!(side == h) && m_mesh.LeftIsTriangle(side.Twin()))
      return true;
  }
  return false;
}

std::vector<QuadFrontPass::FrontEdge> QuadFrontPass::DefineFront() const
{
  std::vector<FrontEdge> front;
  // The same half-edge can be noted more than once in m_frontier; only its first appearance makes
  // an entry.
  std::unordered_set<std::uint64_t> entered;
  for (const HalfEdge& h : m_frontier) {
    PollMeshStop();
    if (OnFront(h) && entered.insert(HalfEdgeKey(h)).second) {
      FrontEdge e;
      e.edge = h;
      front.push_back(e);
    }
  }
  return front;
}

HalfEdge QuadFrontPass::PreviousFrontEdge(HalfEdge h) const
{
  // Turns counter-clockwise about h.from, starting from h, across the open triangles until the rim
  // or a quadrilateral lies ahead. The result starts at h.from too, so the angle from h to it is
  // the open angle at that end. Coming round to h again means no such edge exists, and the answer
  // is invalid.
  HalfEdge q = m_mesh.Next(h);
  for (std::size_t k = 0; k < m_mesh.NodeAt(h.from).links.size(); ++k, q = m_mesh.Next(q)) {
    if (q == h)
      break;
    if (m_mesh.Left(q) < 0 || (m_mesh.LeftIsQuad(q) && m_mesh.LeftIsTriangle(q.Twin())))
      return q;
  }
  return {};
}

HalfEdge QuadFrontPass::NextFrontEdge(HalfEdge h) const
{
  // The mirror of PreviousFrontEdge: it turns clockwise about h.to, starting from the twin. The
  // result starts at h.to and leads away from h, with the open triangles on its left.
  const HalfEdge twin = h.Twin();
  HalfEdge q = m_mesh.Prev(twin);
  for (std::size_t k = 0; k < m_mesh.NodeAt(twin.from).links.size(); ++k, q = m_mesh.Prev(q)) {
    if (q == twin)
      break;
    if (m_mesh.Right(q) < 0 || (m_mesh.LeftIsQuad(q.Twin()) && m_mesh.LeftIsTriangle(q)))
      return q;
  }
  return {};
}

void QuadFrontPass::Classify(FrontEdge& e) const
{
  e.left = e.right = {};
  if (!m_mesh.HasEdge(e.edge.from, e.edge.to) || !m_mesh.LeftIsTriangle(e.edge)) {
    e.state = kFinished;
    return;
  }
  const HalfEdge p = PreviousFrontEdge(e.edge), n = NextFrontEdge(e.edge);
  if (!p.Valid() || !n.Valid()) {
    e.state = kFinished;
    return;
  }
  // alpha is the open angle at the edge's start and beta the one at its end. The state is 1 plus 1
  // for a usable left neighbour and 2 for a usable right one: alpha 90 and beta 170 degrees give
  // 2, both at 90 give 4. Higher states need fewer new sides and are taken first.
  const double alpha = TurnAngle(Direction(m_mesh, e.edge), Direction(m_mesh, p), true);
  const double beta = TurnAngle(Direction(m_mesh, n), Direction(m_mesh, e.edge.Twin()), true);
  e.state = 1 + (alpha < kSmallAngle ? 1 : 0) + (beta < kSmallAngle ? 2 : 0);
  e.left = p;
  e.right = n;
}

bool QuadFrontPass::SelectSideEdges(FrontEdge& e)
{
  // The entry was classified earlier, and another quadrilateral may have taken its triangle since.
  if (!m_mesh.LeftIsTriangle(e.edge)) {
    e.state = kFinished;
    return false;
  }
  // The neighbours are looked up afresh, as the mesh may have changed since Classify stored them.
  e.left = PreviousFrontEdge(e.edge);
  if (!e.left.Valid())
    return false;
  // States 1 and 3 are those without a usable left neighbour. The angle is measured again, and a
  // side is searched for only if it is still too wide.
  if (e.state == 1 || e.state == 3) {
    const double alpha = TurnAngle(Direction(m_mesh, e.edge), Direction(m_mesh, e.left), true);
    if (alpha >= kSmallAngle)
      e.left = FindSideEdge(e.edge, e.left, -1);
    if (!e.left.Valid())
      return false;
  }
  // The left side may have split an edge at the destination.
  e.right = NextFrontEdge(e.edge);
  if (!e.right.Valid())
    return false;
  if (e.state == 4)
    return true;
  // States 1 and 2 lack the right side. The left side's end is passed as the node to avoid,
  // because two sides ending at one node would enclose a triangle instead of four corners.
  if (e.state == 1 || e.state == 2) {
    const double beta = TurnAngle(Direction(m_mesh, e.right), Direction(m_mesh, e.edge.Twin()), true);
    if (beta >= kSmallAngle)
      e.right = FindSideEdge(e.right, e.edge.Twin(), e.left.to);
    if (!e.right.Valid())
      return false;
  }
  e.state = kFinished;
  return true;
}

// Finds an edge from a.from that roughly halves the angle running counter-clockwise from a to b.
// It tries, in order, an existing edge within 30 degrees of the bisector, a flip that brings one
// there, and a split of the triangle side the bisector crosses. Where neither change is possible
// it falls back on the nearest existing edge.
HalfEdge QuadFrontPass::FindSideEdge(HalfEdge a, HalfEdge b, int avoid)
{
  const int n = a.from;
  const Point N = m_mesh.At(n);
  const Point ua = Direction(m_mesh, a), ub = Direction(m_mesh, b);
  Point bisector{ua.x + ub.x, ua.y + ub.y};
  const double sum = Length(bisector);
  // Opposite directions sum to nothing, so the bisector is a turned left by 90 degrees.
  if (sum < kEps) {
    bisector = {-ua.y, ua.x};
  } else {
    bisector = {bisector.x / sum, bisector.y / sum};
    // Beyond 180 degrees the sum points out of the open angle and is reversed. With a at 0 and b
    // at 270 degrees the sum points to 315; reversed it points to 135, half of 270.
    if (ua.x * ub.y - ua.y * ub.x < 0)
      bisector = {-bisector.x, -bisector.y};
  }
  // The ring half-edge nearest the bisector.
  HalfEdge winner;
  double angle = 0;
  HalfEdge q = m_mesh.Next(a);
  if (q == b) {
    winner = b;
    angle = TurnAngle(ub, bisector, false);
  } else {
    for (std::size_t k = 0; k < m_mesh.NodeAt(n).links.size() && !(q == b) && !(q == a); ++k, q = m_mesh.Next(q)) {
      const double t = TurnAngle(Direction(m_mesh, q), bisector, false);
      if (!winner.Valid() || std::fabs(t) < std::fabs(angle)) {
        winner = q;
        angle = t;
      }
    }
  }
  // No edge lies between a and b, so a itself is answered. For the left side that is the front
  // edge, whose end is already a corner, and RecoverTopEdge then refuses it.
  if (!winner.Valid() || winner == b)
    return a;
  if (std::fabs(angle) <= kPi / 6 && winner.to != avoid)
    return winner;
  // The bisector passes through the triangle between d and c.
  const HalfEdge d = angle >= 0 ? winner : m_mesh.Prev(winner);
  const HalfEdge c = angle >= 0 ? m_mesh.Next(winner) : winner;
  const HalfEdge e{d.to, c.to};
  // Both faces at e must be triangles, and the near one must really be the triangle at n, before a
  // flip or split makes sense.
  if (!m_mesh.LeftIsTriangle(e) || !m_mesh.LeftIsTriangle(e.Twin()) || m_mesh.Left(e) != m_mesh.Left(d))
    return winner;
  const TQuadMesh::Face& beyond = m_mesh.FaceAt(m_mesh.Left(e.Twin()));
  int x = -1;
  for (int k = 0; k < 3; ++k)
    if (beyond.nodes[k] != e.from && beyond.nodes[k] != e.to)
      x = beyond.nodes[k];
  const Point X = m_mesh.At(x);
  const Point D = m_mesh.At(e.from), C = m_mesh.At(e.to);
  // Swap: the node beyond lies near the bisector and not too far.
  if (std::fabs(TurnAngle(Unit(Sub(X, N)), bisector, false)) <= kPi / 6 &&
      std::sqrt(3.0) * (Length(Sub(C, N)) + Length(Sub(D, N))) / 2 > Length(Sub(X, N))) {
    // The flipped edge joins n and x but may come back in either direction; callers need it to
    // start at n.
    const HalfEdge flipped = m_mesh.Flip(e);
    if (flipped.Valid())
      return flipped.from == n ? flipped : flipped.Twin();
  }
  // Split: a new node at the foot of the perpendicular from N on e.
  if (m_mesh.Constrained(e.from, e.to))
    return winner;
  // t is the place of the foot along e. With N at (3, 4), D at (0, 0) and C at (10, 0), t is 30 /
  // 100 = 0.3, the foot is (3, 0) and the spacing is 0.7 of D's plus 0.3 of C's. The negated range
  // test below also refuses the NaN that an e of no length would give.
  const Point de = Sub(C, D);
  const double t = ((N.x - D.x) * de.x + (N.y - D.y) * de.y) / (de.x * de.x + de.y * de.y);
  // A foot near an end of e would leave a sliver.
  if (!(t > 0.2 && t < 0.8))
    return winner;
  const Point J{D.x + t * de.x, D.y + t * de.y};
  // The four nodes go counter-clockwise round both triangles. J must lie clearly to the left of
  // every side, by a margin scaled with the length of e, or one of the four new triangles would be
  // flat or turned over.
  const int ring[4] = {n, e.from, x, e.to};
  for (int k = 0; k < 4; ++k)
    if (!(Cross(m_mesh.At(ring[k]), m_mesh.At(ring[(k + 1) % 4]), J) > kEps * Length(de) * Length(de)))
      return winner;
  TRegionMesh::Node source;
  source.spacing = (1 - t) * m_mesh.NodeAt(e.from).source.spacing + t * m_mesh.NodeAt(e.to).source.spacing;
  // Read before the edge goes; the four triangles that fill the gap all carry it.
  const int marker = m_mesh.FaceAt(m_mesh.Left(e)).marker;
  m_mesh.RemoveEdge(e.from, e.to);
  const int j = m_mesh.AddNode(J.x, J.y, source);
  for (int k = 0; k < 4; ++k) {
    const int corners[3] = {ring[k], ring[(k + 1) % 4], j};
    m_mesh.MakeFace(corners, 3, marker);
  }
  return {n, j};
}

// Finds or makes the edge from the right side's end r to the left side's end s. It may replace
// e.left or e.right on the way, so the caller must read the corners from e afterwards.
HalfEdge QuadFrontPass::RecoverTopEdge(FrontEdge& e)
{
  if (!e.left.Valid() || !e.right.Valid())
    return {};
  const int o = e.edge.from, d = e.edge.to;
  int r = e.right.to, s = e.left.to;
  if (r == s) {
    // Both sides end at one node, so there are only three corners. If a triangle lies outside the
    // right side, that side turns one step clockwise about d, which takes the triangle in and
    // gives r a new node.
    if (m_mesh.LeftIsTriangle(e.right.Twin())) {
      e.right = m_mesh.Prev(e.right);
      r = e.right.to;
    } else {
      if (!m_mesh.LeftIsTriangle(e.left))
        return {};
      // Otherwise the left side turns outwards to the next edge b about o. When b would stand more
      // than 120 degrees from the front edge, flipping the side opposite o is tried first, as it
      // may give an edge to y at a smaller angle.
      const HalfEdge b = m_mesh.Next(e.left);
      const Point front = Direction(m_mesh, e.edge);
      const double toB = TurnAngle(front, Direction(m_mesh, b), true);
      const HalfEdge opposite{e.left.to, b.to};
      bool flipped = false;
      if (toB > 2 * kPi / 3 && m_mesh.LeftIsTriangle(opposite.Twin())) {
        const TQuadMesh::Face& beyond = m_mesh.FaceAt(m_mesh.Left(opposite.Twin()));
        int y = -1;
        for (int k = 0; k < 3; ++k)
          if (beyond.nodes[k] != opposite.from && beyond.nodes[k] != opposite.to)
            y = beyond.nodes[k];
        if (y >= 0 && TurnAngle(front, Unit(Sub(m_mesh.At(y), m_mesh.At(o))), true) < toB) {
          const HalfEdge made = m_mesh.Flip(opposite);
          if (made.Valid()) {
            e.left = made.from == o ? made : made.Twin();
            flipped = true;
          }
        }
      }
      if (!flipped)
        e.left = b;
      s = e.left.to;
    }
  }
  if (r == d || s == d || r == o || s == o)
    return {};
  // No flips for a quadrilateral that would not be formed.
  const Point corners[4] = {m_mesh.At(o), m_mesh.At(d), m_mesh.At(r), m_mesh.At(s)};
  if (!(LeastSine(corners, 4) >= kLeastCornerSine))
    return {};
  return RecoverEdge(r, s);
}

// Makes the edge a-b by flipping the triangle edges that the straight line between them crosses.
// No node moves, but flips made before a failure stay, and undoing them is left to the caller's
// Rollback. Node a must have at least one link.
HalfEdge QuadFrontPass::RecoverEdge(int a, int b)
{
  if (a == b)
    return {};
  if (m_mesh.HasEdge(a, b))
    return {a, b};
  const Point A = m_mesh.At(a), B = m_mesh.At(b);
  const Point u = Unit(Sub(B, A));
  for (int attempt = 0; attempt < 16; ++attempt) {
    // The ring half-edge h with the direction strictly inside (h, next h).
    HalfEdge h;
    HalfEdge q{a, m_mesh.NodeAt(a).links.front()};
    for (std::size_t k = 0; k < m_mesh.NodeAt(a).links.size(); ++k, q = m_mesh.Next(q)) {
      const HalfEdge next = m_mesh.Next(q);
      const double toU = TurnAngle(Direction(m_mesh, q), u, true);
      const double toNext = TurnAngle(Direction(m_mesh, q), Direction(m_mesh, next), true);
      // Strictly inside: if the line runs along an existing edge towards another node, no sector
      // is found and the recovery ends.
      if (toU > 0 && toU < toNext) {
        h = q;
        break;
      }
    }
    if (!h.Valid() || !m_mesh.LeftIsTriangle(h))
      return {};
    // Walk the triangles the line crosses, from the right end of each
    // crossed edge to its left end.
    std::vector<HalfEdge> crossed;
    // left and right are the ends of the edge being crossed, named as seen from a towards b. Each
    // step looks at the triangle beyond and replaces the end lying on the same side of the line as
    // its third node, so the next edge is again crossed.
    int right = h.to, left = m_mesh.Next(h).to;
    for (int steps = 0; steps < m_mesh.NodeCount(); ++steps) {
      crossed.push_back({right, left});
      const HalfEdge across{left, right};
      if (!m_mesh.LeftIsTriangle(across))
        return {};
      const TQuadMesh::Face& f = m_mesh.FaceAt(m_mesh.Left(across));
      int v = -1;
      for (int k = 0; k < 3; ++k)
        if (f.nodes[k] != left && f.nodes[k] != right)
          v = f.nodes[k];
      if (v == b)
        break;
      // As u has unit length, this is the signed distance of v from the line, positive on the
      // left. A node on the line itself would block the edge, so the recovery gives up.
      const double side = u.x * (m_mesh.At(v).y - A.y) - u.y * (m_mesh.At(v).x - A.x);
      if (side < -kEps)
        right = v;
      else if (side > kEps)
        left = v;
      else
        return {};
    }
    // An edge whose flip is refused may become flippable once its neighbours have been flipped, so
    // the line is walked again, up to 16 times. A pass without a flip would repeat itself and ends
    // the search.
    bool flipped = false;
    for (const HalfEdge& edge : crossed)
      if (m_mesh.HasEdge(edge.from, edge.to) && m_mesh.Flip(edge).Valid())
        flipped = true;
    if (m_mesh.HasEdge(a, b))
      return {a, b};
    if (!flipped)
      return {};
  }
  return {};
}

// Collects the triangles enclosed by the chain, spreading from the one left of its first edge and
// stopping at the chain's edges. It only reads the mesh, so callers can refuse before anything is
// changed. A quadrilateral, the outside or a constrained edge met within makes it fail.
bool QuadFrontPass::FacesInside(const std::vector<HalfEdge>& chain, std::vector<int>& faces,
                                std::vector<int>& inner) const
{
  faces.clear();
  inner.clear();
  std::unordered_set<std::uint64_t> walls;
  std::unordered_set<int> corners;
  for (const HalfEdge& h : chain) {
    if (!m_mesh.HasEdge(h.from, h.to))
      return false;
    walls.insert(EdgeKey(h.from, h.to));
    // The chain is closed, so the start nodes alone give its corners.
    corners.insert(h.from);
  }
  const int first = m_mesh.Left(chain.front());
  if (first < 0 || m_mesh.FaceAt(first).count != 3)
    return false;
  std::unordered_set<int> seen{first};
  faces.push_back(first);
  for (std::size_t i = 0; i < faces.size(); ++i) {
    const TQuadMesh::Face& f = m_mesh.FaceAt(faces[i]);
    for (int k = 0; k < 3; ++k) {
      const int p = f.nodes[k], q = f.nodes[(k + 1) % 3];
      if (!corners.count(p) && std::find(inner.begin(), inner.end(), p) == inner.end())
        inner.push_back(p);
      if (walls.count(EdgeKey(p, q)))
        continue;
      if (m_mesh.Constrained(p, q))
        return false;
      const int g = m_mesh.Left({q, p});
      if (g < 0 || m_mesh.FaceAt(g).count != 3)
        return false;
      if (seen.insert(g).second) {
        faces.push_back(g);
        if (faces.size() > kMostInside)
          return false;
      }
    }
  }
  // Every wall has the inside on its left; inner nodes are free and linked
  // only inside.
  for (const HalfEdge& h : chain)
    if (!seen.count(m_mesh.Left(h)))
      return false;
  // Inner nodes will be deleted, so a fixed one refuses the whole patch, as does one that still
  // touches a face outside it.
  for (int n : inner) {
    if (m_mesh.NodeAt(n).fixed)
      return false;
    for (int m : m_mesh.NodeAt(n).links)
      if (!seen.count(m_mesh.Left({n, m})) || !seen.count(m_mesh.Left({m, n})))
        return false;
  }
  return true;
}

void QuadFrontPass::Clear(const std::vector<HalfEdge>& chain, const std::vector<int>& faces,
                          const std::vector<int>& inner)
{
  // Faces go first, then their inner edges, then the nodes left without links. An inner edge is
  // noted from both of its triangles, so the removal checks that it is still there.
  std::unordered_set<std::uint64_t> walls;
  for (const HalfEdge& h : chain)
    walls.insert(EdgeKey(h.from, h.to));
  std::vector<HalfEdge> sides;
  for (int f : faces) {
    const TQuadMesh::Face& face = m_mesh.FaceAt(f);
    for (int k = 0; k < 3; ++k)
      if (!walls.count(EdgeKey(face.nodes[k], face.nodes[(k + 1) % 3])))
        sides.push_back({face.nodes[k], face.nodes[(k + 1) % 3]});
    m_mesh.RemoveFace(f);
  }
  for (const HalfEdge& h : sides)
    if (m_mesh.HasEdge(h.from, h.to))
      m_mesh.RemoveEdge(h.from, h.to);
  for (int n : inner)
    m_mesh.RemoveNode(n);
}

bool QuadFrontPass::ClearInside(const std::vector<HalfEdge>& chain, int& marker)
{
  std::vector<int> faces, inner;
  if (!FacesInside(chain, faces, inner))
    return false;
  marker = m_mesh.FaceAt(faces.front()).marker;
  Clear(chain, faces, inner);
  return true;
}

bool QuadFrontPass::FormQuad(const FrontEdge& e, HalfEdge top)
{
  if (!top.Valid())
    return false;
  // The front edge already has its quadrilateral, so there is nothing to build.
  if (m_mesh.LeftIsQuad(e.edge))
    return true;
  // RecoverTopEdge has run by the time this body starts and e is a reference, so its changes to
  // the sides are seen here.
  const int o = e.edge.from, d = e.edge.to, r = e.right.to, s = e.left.to;
  if (top.from != r || top.to != s || r == s || o == r || o == s || d == r || d == s)
    return false;
  const Point corners[4] = {m_mesh.At(o), m_mesh.At(d), m_mesh.At(r), m_mesh.At(s)};
  if (!(LeastSine(corners, 4) >= kLeastCornerSine))
    return false;
  // The corners go counter-clockwise as o, d, r, s, which puts the inside on the left of each
  // chain edge, as FacesInside requires.
  int marker = 0;
  if (!ClearInside({{o, d}, {d, r}, {r, s}, {s, o}}, marker))
    return false;
  const int quad[4] = {o, d, r, s};
  AddToFrontier(m_mesh.MakeFace(quad, 4, marker));
  return true;
}

bool QuadFrontPass::NoSliverSince(int face) const
{
  // Relies on new faces being numbered after the existing ones: the caller notes FaceCount before
  // a try, and only what the try made is tested. Faces removed again and quadrilaterals are passed
  // over.
  for (int f = face; f < m_mesh.FaceCount(); ++f) {
    const TQuadMesh::Face& made = m_mesh.FaceAt(f);
    if (!made.alive || made.count != 3)
      continue;
    const Point p[3] = {m_mesh.At(made.nodes[0]), m_mesh.At(made.nodes[1]), m_mesh.At(made.nodes[2])};
    if (LeastSine(p, 3) < kLeastTriangleSine)
      return false;
  }
  return true;
}

bool QuadFrontPass::CloseSeams(FrontEdge& e)
{
  if (!e.left.Valid() || !e.right.Valid())
    return false;
  // The sides meet at one node with quadrilaterals beyond both, so the enclosed triangle is not a
  // gap that a seam should close.
  if (e.left.to == e.right.to && m_mesh.LeftIsQuad(e.left) && m_mesh.LeftIsQuad(e.right.Twin()))
    return false;
  const double alpha = TurnAngle(Direction(m_mesh, e.edge), Direction(m_mesh, e.left), true);
  const double beta = TurnAngle(Direction(m_mesh, e.right), Direction(m_mesh, e.edge.Twin()), true);
  // The end angle is tried only when the start angle gives no seam, so one call closes at most
  // one.
  if (!Seam(alpha, e.edge, e.left) && !Seam(beta, e.right, e.edge.Twin()))
    return false;
  e.state = 0;
  return true;
}

// Closes a narrow gap between two edges leaving the same node m by merging their far ends, ea and
// eb, at the midpoint. The faces between them vanish and those around ea are rebuilt on eb.
// Everything from Clear on is done without further tests, so all refusals must come before it.
bool QuadFrontPass::Seam(double angle, HalfEdge a, HalfEdge b)
{
  for (const HalfEdge& h : {a, b})
    if (m_mesh.Left(h) < 0 || m_mesh.Right(h) < 0)
      return false;
  if (!(angle < kPi / 4))
    return false;
  const int m = a.from, ea = a.to, eb = b.to;
  // Edges of very different length would be badly distorted by the merge: lengths 1 and 2 pass, 1
  // and 3 do not.
  const double la = Length(Sub(m_mesh.At(ea), m_mesh.At(m))), lb = Length(Sub(m_mesh.At(eb), m_mesh.At(m)));
  if (ea == eb || std::max(la, lb) > 2.5 * std::min(la, lb))
    return false;
  // The merged node takes B's place at the midpoint; neither may be fixed.
  if (m_mesh.NodeAt(ea).fixed || m_mesh.NodeAt(eb).fixed)
    return false;
  const HalfEdge edge = RecoverEdge(ea, eb);
  if (!edge.Valid() || m_mesh.LeftIsQuad(edge) || m_mesh.LeftIsQuad(edge.Twin()) || !m_mesh.LeftIsTriangle(edge))
    return false;
  // x is the far corner of the triangle across ea-eb. Together m, ea, x and eb bound the patch
  // that collapses, since both m and x end up with a single edge to the merged node.
  const HalfEdge before = m_mesh.Prev(edge);
  const int x = before.to;
  if (!m_mesh.LeftIsTriangle(edge.Twin()) || m_mesh.Left(edge.Twin()) != m_mesh.Left(before))
    return false;
  const std::vector<HalfEdge> chain{{m, ea}, {ea, x}, {x, eb}, {eb, m}};
  std::vector<int> faces, inner;
  if (!FacesInside(chain, faces, inner))
    return false;
  // The faces around A and B outside stay valid with both at the midpoint.
  const Point mid{(m_mesh.At(ea).x + m_mesh.At(eb).x) / 2, (m_mesh.At(ea).y + m_mesh.At(eb).y) / 2};
  // These are the faces that survive the merge, found from the links of both nodes, leaving out
  // the patch itself and repeats.
  std::vector<int> around;
  for (const int node : {ea, eb})
    for (int link : m_mesh.NodeAt(node).links) {
      const int f = m_mesh.Left({node, link});
      if (f >= 0 && std::find(faces.begin(), faces.end(), f) == faces.end() &&
          std::find(around.begin(), around.end(), f) == around.end())
        around.push_back(f);
    }
  std::vector<std::array<int, 4>> rebuilt;
  for (int f : around) {
    const TQuadMesh::Face& face = m_mesh.FaceAt(f);
    Point p[4];
    int hasA = 0, hasB = 0;
    for (int k = 0; k < face.count; ++k) {
      hasA += face.nodes[k] == ea;
      hasB += face.nodes[k] == eb;
      p[k] = face.nodes[k] == ea || face.nodes[k] == eb ? mid : m_mesh.At(face.nodes[k]);
    }
    // A face holding both nodes would lose a side when they become one, so it stops the seam.
    if ((hasA && hasB) || LeastSine(p, face.count) < kLeastCornerSine)
      return false;
  }
  Clear(chain, faces, inner);
  std::vector<std::pair<std::array<int, 4>, std::pair<int, int>>> remade;
  // The faces around ea are noted with eb in its place and removed. Both the link list and the
  // face are copied, because the removals change what they would refer to.
  for (int link : std::vector<int>(m_mesh.NodeAt(ea).links)) {
    const int f = m_mesh.Left({ea, link});
    if (f < 0)
      continue;
    const TQuadMesh::Face face = m_mesh.FaceAt(f);
    std::array<int, 4> nodes = face.nodes;
    for (int k = 0; k < face.count; ++k)
      if (nodes[k] == ea)
        nodes[k] = eb;
    remade.push_back({nodes, {face.count, face.marker}});
    m_mesh.RemoveFace(f);
  }
  for (int link : std::vector<int>(m_mesh.NodeAt(ea).links))
    m_mesh.RemoveEdge(ea, link);
  m_mesh.RemoveNode(ea);
  // eb moves before the noted faces are made again, so they are built on its final position, the
  // one tested above.
  m_mesh.MoveNode(eb, mid);
  for (const auto& face : remade) {
    const int f = m_mesh.MakeFace(face.first.data(), face.second.first, face.second.second);
    if (face.second.first == 4)
      AddToFrontier(f);
  }
  m_mesh.SmoothNeighbours(eb);
  return true;
}

// Places the corners of the quadrilateral just formed: its base nodes' neighbours first, then the
// two far corners, then the back corners of the face beyond the base, and the neighbours once more
// to follow those moves.
void QuadFrontPass::SmoothQuad(const FrontEdge& e)
{
  const int o = e.edge.from, d = e.edge.to;
  auto ends = [&] {
    if (m_mesh.LeftIsQuad(e.edge)) {
      m_mesh.SmoothNeighbours(o);
      m_mesh.SmoothNeighbours(d);
    }
  };
  ends();
  HalfEdge sides[2] = {e.left, e.right};
  // The side with fewer quadrilaterals beside it is placed first; the second position is worked
  // out after that move and takes it into account.
  if (m_mesh.QuadsBeside(e.right) < m_mesh.QuadsBeside(e.left))
    std::swap(sides[0], sides[1]);
  for (const HalfEdge& side : sides) {
    const Point p = m_mesh.FrontNodePosition(side);
    if (m_mesh.ValidPosition(side.to, p))
      m_mesh.MoveNode(side.to, p);
  }
  // With a face beyond the base, its two other corners are moved too, but only once no triangle
  // touches them, that is, when the front has passed them.
  if (m_mesh.Right(e.edge) >= 0)
    for (const int n : {m_mesh.Prev(e.edge).to, m_mesh.Next(e.edge.Twin()).to}) {
      bool triangle = false;
      for (int link : m_mesh.NodeAt(n).links)
        triangle = triangle || m_mesh.LeftIsTriangle({n, link});
      if (!triangle)
        m_mesh.MoveNode(n, m_mesh.SmoothedPosition(n));
    }
  ends();
}

int QuadFrontPass::Run()
{
  int formed = 0;
  // The front stalls where every entry is refused: a Laplacian sweep
  // relaxes the triangles there and the refused entries are tried again,
  // as long as the last retry formed something.
  int retries = 0, formedAtRetry = -1;
  auto retry = [&] {
    // A retry needs progress since the last one: with 40 formed at the first retry and still 40 at
    // the next stall, it stops. The start value of -1 lets the first one through.
    if (m_failed.empty() || retries == kRetries || formed == formedAtRetry)
      return false;
    ++retries;
    formedAtRetry = formed;
    std::vector<int> stalled;
    for (const auto& [node, entries] : m_failedAt) {
      stalled.push_back(node);
      // An entry is listed under both of its ends; the erase succeeds only the first time, so it
      // returns to the frontier once.
      for (const HalfEdge& h : entries)
        if (m_failed.erase(HalfEdgeKey(h)))
          m_frontier.push_back(h);
    }
    m_failedAt.clear();
    // The map's order is unspecified; sorting makes the sweep, and so the resulting mesh,
    // independent of it.
    std::sort(stalled.begin(), stalled.end());
    m_mesh.SmoothAround(stalled);
    m_mesh.TakeTouched();
    return true;
  };
  // Every round forms a quadrilateral or closes a seam, else the front
  // would come back the same: the rounds end there, once the retries are
  // spent.
  for (int round = 0; round <= m_mesh.NodeCount(); ++round) {
    const std::vector<FrontEdge> defined = DefineFront();
    if (defined.empty()) {
      if (retry())
        continue;
      break;
    }
    // The next round's candidates are this front and the sides of the
    // quadrilaterals it forms. An entry that failed is left out until the
    // mesh changes at one of its ends: otherwise it would fail the same way.
    m_frontier.clear();
    // Entries left out here are not lost: m_failedAt still holds them and gives them back when a
    // node at one of their ends changes or a retry starts.
    for (const FrontEdge& e : defined)
      if (!m_failed.count(HalfEdgeKey(e.edge)))
        m_frontier.push_back(e.edge);
    bool changed = false;
    // Entries by state, highest first; an entry is classified again when a
    // node at one of its ends changes, and taken once a round.
    std::vector<FrontEdge> front;
    std::vector<bool> done;
    // Indexed directly by state, so slot 0 stays empty.
    std::vector<int> buckets[5];
    std::unordered_map<int, std::vector<int>> atNode;
    std::unordered_set<std::uint64_t> entered;
    // An entry classified again is pushed again and its old place is not removed. The taking loop
    // drops such leftovers by comparing the state: one that went from 4 to 1 is skipped in bucket
    // 4 and found in bucket 1.
    auto classify = [&](int i) {
      Classify(front[i]);
      if (front[i].state >= 1 && front[i].state <= 4)
        buckets[front[i].state].push_back(i);
    };
    auto enter = [&](HalfEdge h) {
      if (!entered.insert(HalfEdgeKey(h)).second)
        return;
      const int i = static_cast<int>(front.size());
      front.emplace_back();
      front.back().edge = h;
      done.push_back(false);
      atNode[h.from].push_back(i);
      atNode[h.to].push_back(i);
      classify(i);
    };
    for (const FrontEdge& e : defined) {
      PollMeshStop();
      if (!m_failed.count(HalfEdgeKey(e.edge)))
        enter(e.edge);
    }
    m_mesh.TakeTouched();
    for (;;) {
      PollMeshStop();
      int i = -1;
      for (int state = 4; state >= 1 && i < 0; --state)
        while (!buckets[state].empty()) {
          const int candidate = buckets[state].back();
          buckets[state].pop_back();
          if (!done[candidate] && front[candidate].state == state) {
            i = candidate;
            break;
          }
        }
      if (i < 0)
        break;
      done[i] = true;
      // A copy, since enter may grow front and move its elements, and since the helpers alter the
      // sides and the state.
      FrontEdge e = front[i];
      const std::size_t candidates = m_frontier.size();
      // An entry that forms nothing leaves the mesh as it was.
      m_mesh.Begin();
      const int facesBefore = m_mesh.FaceCount();
      bool kept = false;
      // Selecting sides can already flip or split, which is why it comes after Begin. A seam is
      // tried before a quadrilateral, because a narrow gap would only give a corner that is too
      // sharp.
      if (SelectSideEdges(e)) {
        if (CloseSeams(e)) {
          if (NoSliverSince(facesBefore)) {
            m_mesh.Commit();
            kept = changed = true;
            // The seam's new sides join the front; the entries at the
            // changed nodes are classified again below.
            for (std::size_t c = candidates; c < m_frontier.size(); ++c)
              if (OnFront(m_frontier[c]))
                enter(m_frontier[c]);
          }
        } else if (FormQuad(e, RecoverTopEdge(e)) && m_mesh.LeftIsQuad(e.edge)) {
          // Flips of the recovery may leave sharp triangles beyond the new
          // quadrilateral: the smoothing and the flips beside it mend most,
          // so a sliver is tested again after them.
          const bool sound = NoSliverSince(facesBefore);
          SmoothQuad(e);
          // The touched list is passed as a copy, so that it stays the same while the flips touch
          // more nodes.
          m_mesh.ImproveTrianglesAt(std::vector<int>(m_mesh.Touched()));
          if (sound || NoSliverSince(facesBefore)) {
            m_mesh.Commit();
            kept = changed = true;
            ++formed;
          }
        }
      }
      if (!kept) {
        // Half-edges that the undone try added to m_frontier may remain there; DefineFront filters
        // them out through OnFront.
        m_mesh.Rollback();
        m_mesh.TakeTouched();
        m_failed.insert(HalfEdgeKey(e.edge));
        m_failedAt[e.edge.from].push_back(e.edge);
        m_failedAt[e.edge.to].push_back(e.edge);
        continue;
      }
      // A change near a refused entry may let it succeed, so it becomes a candidate for the next
      // round. Waiting entries of this round are only classified again, and those already taken
      // are left alone.
      for (int n : m_mesh.TakeTouched()) {
        if (auto failed = m_failedAt.find(n); failed != m_failedAt.end()) {
          for (const HalfEdge& h : failed->second)
            if (m_failed.erase(HalfEdgeKey(h)))
              m_frontier.push_back(h);
          m_failedAt.erase(failed);
        }
        auto it = atNode.find(n);
        if (it != atNode.end())
          for (int j : it->second)
            if (!done[j])
              classify(j);
      }
    }
    // After a round that changed nothing, only a retry can alter the front; without one the next
    // round would be the same.
    if (!changed && !retry())
      break;
  }
  m_mesh.ImproveTriangles();
  m_mesh.Smooth(kSweeps);
  return formed;
}

} // namespace Tarq

namespace Tarq {

// Answers 0 and leaves the mesh alone when it was not built. Otherwise the mesh is replaced even
// if nothing was formed, as the closing flips and sweeps of Run may still have altered its
// triangles.
int ConvertToQuadrilaterals(const TGeoModel& model, TRegionMesh& mesh)
{
  if (!mesh.built)
    return 0;
  TQuadMesh view(model, mesh);
  // The pass keeps a reference to view, so view has to outlive it; here the pass ends with this
  // statement.
  const int formed = QuadFrontPass(view).Run();
  mesh = view.ToRegionMesh();
  return formed;
}

} // namespace Tarq
