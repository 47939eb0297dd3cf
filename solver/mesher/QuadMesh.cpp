/*
 * Holds a plane mesh of triangles and quadrilaterals as a graph: each node lists its links and, at
 * the same index, the face left of the side to that link. The constructor builds this from a
 * region mesh through MakeFace, and ToRegionMesh writes the live part back. Removed faces and
 * nodes are marked dead and keep their index, so indices held elsewhere stay valid. Edits journal
 * themselves between Begin and Commit and collect the affected nodes in m_touched. Flips and
 * smoothing are built on these edits, so Rollback undoes them as well.
 */
#include "solver/mesher/QuadMesh.h"

#include <algorithm>
#include <cmath>

namespace Tarq {

namespace {

constexpr double kEps = 1.1920929e-7;

TQuadMesh::Point Sub(TQuadMesh::Point a, TQuadMesh::Point b) { return {a.x - b.x, a.y - b.y}; }
TQuadMesh::Point Add(TQuadMesh::Point a, TQuadMesh::Point b) { return {a.x + b.x, a.y + b.y}; }
TQuadMesh::Point Scale(TQuadMesh::Point a, double s) { return {a.x * s, a.y * s}; }
double Length(TQuadMesh::Point a) { return std::hypot(a.x, a.y); }

// The bisector of two unit vectors; the left normal of the first when they
// are opposite.
TQuadMesh::Point Bisector(TQuadMesh::Point a, TQuadMesh::Point b)
{
  const TQuadMesh::Point sum = Add(a, b);
  const double length = Length(sum);
  if (length < kEps)
    return {-a.y, a.x};
  return Scale(sum, 1 / length);
}

// The sine of the corner at o from the side to a round to the side to b:
// negative where it turns clockwise.
double CornerSine(TQuadMesh::Point o, TQuadMesh::Point a, TQuadMesh::Point b)
{
  const double ux = a.x - o.x, uy = a.y - o.y, vx = b.x - o.x, vy = b.y - o.y;
  const double lengths = (ux * ux + uy * uy) * (vx * vx + vy * vy);
  return lengths > 0 ? (ux * vy - uy * vx) / std::sqrt(lengths) : 0;
}

bool SegmentsCross(TQuadMesh::Point a, TQuadMesh::Point b, TQuadMesh::Point c, TQuadMesh::Point d)
{
  // A zero among the four means touching or collinear, which does not count as a crossing.
  const double d1 = Cross(a, b, c), d2 = Cross(a, b, d), d3 = Cross(c, d, a), d4 = Cross(c, d, b);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Where the line through a and b meets the line through p along direction
// u; the origin when they are parallel.
TQuadMesh::Point LineIntersection(TQuadMesh::Point a, TQuadMesh::Point b, TQuadMesh::Point p, TQuadMesh::Point u)
{
  const TQuadMesh::Point ab = Sub(b, a);
  const double det = ab.x * u.y - ab.y * u.x;
  if (std::fabs(det) < 1e-8)
    return {0, 0};
  const TQuadMesh::Point ap = Sub(p, a);
  // a + t * ab lies on the second line when t * ab - ap is parallel to u. With a = (0, 0), b = (2,
  // 0), p = (1, 1), u = (0, -1): det = -2, the numerator is -1, t = 0.5, the point (1, 0).
  const double t = (ap.x * u.y - ap.y * u.x) / det;
  return Add(a, Scale(ab, t));
}

// Moves may not bring a corner around the node below this sine (about 30
// and 150 degrees) unless one already was: smoothing never spoils a corner.
constexpr double kGoodCornerSine = 0.5;

} // namespace

double Cross(TQuadMesh::Point o, TQuadMesh::Point a, TQuadMesh::Point b)
{
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

double TurnAngle(TQuadMesh::Point a, TQuadMesh::Point b, bool counterClockwise)
{
  // Rounding can push the dot product just past 1, where acos gives NaN, hence the clamp. acos
  // loses the sense of the turn, which the cross product restores: from (1, 0) to (0, -1) it gives
  // pi/2, then -pi/2, and 3 pi/2 when counterClockwise.
  double theta = std::acos(std::clamp(a.x * b.x + a.y * b.y, -1.0, 1.0));
  if (std::fabs(theta - M_PI) < kEps)
    theta = M_PI;
  if (a.x * b.y - a.y * b.x < 0)
    theta = -theta;
  if (counterClockwise && theta < 0)
    theta += 2 * M_PI;
  return theta;
}

TQuadMesh::Point Unit(TQuadMesh::Point v)
{
  const double length = Length(v);
  return length > 0 ? Scale(v, 1 / length) : v;
}

bool ConvexQuad(const TQuadMesh::Point (&q)[4])
{
  for (int k = 0; k < 4; ++k)
    if (!(Cross(q[k], q[(k + 1) % 4], q[(k + 3) % 4]) > 0))
      return false;
  return true;
}

TQuadMesh::TQuadMesh(const TGeoModel& model, const TRegionMesh& mesh) : m_model(model)
{
  m_nodes.reserve(mesh.nodes.size());
  for (const TRegionMesh::Node& n : mesh.nodes) {
    Node node;
    node.x = n.x;
    node.y = n.y;
    node.fixed = n.vertex >= 0 || n.boundary >= 0;
    node.source = n;
    m_nodes.push_back(node);
  }
  m_faces.reserve(mesh.faces.size());
  for (const TRegionMesh::Face& f : mesh.faces)
    MakeFace(f.nodes, f.count, f.marker);
  // A node on a side with a face on one side only lies on the rim.
  for (int a = 0; a < NodeCount(); ++a)
    for (int b : m_nodes[a].links)
      if (Left({a, b}) < 0)
        m_nodes[a].fixed = m_nodes[b].fixed = true;
  // Building marked every corner as touched; cleared, the list starts with the changes made after
  // construction.
  m_touched.clear();
}

TRegionMesh TQuadMesh::ToRegionMesh() const
{
  TRegionMesh mesh;
  mesh.built = true;
  // Turns old indices into new ones for the faces below; nodes without links are dropped like dead
  // ones.
  std::vector<int> number(m_nodes.size(), -1);
  for (std::size_t i = 0; i < m_nodes.size(); ++i)
    if (m_nodes[i].alive && !m_nodes[i].links.empty()) {
      number[i] = static_cast<int>(mesh.nodes.size());
      TRegionMesh::Node n = m_nodes[i].source;
      n.x = m_nodes[i].x;
      n.y = m_nodes[i].y;
      mesh.nodes.push_back(n);
    }
  for (const Face& f : m_faces) {
    if (!f.alive)
      continue;
    TRegionMesh::Face out;
    out.count = f.count;
    out.marker = f.marker;
    for (int k = 0; k < f.count; ++k)
      out.nodes[k] = number[f.nodes[k]];
    mesh.faces.push_back(out);
  }
  return mesh;
}

bool TQuadMesh::Constrained(int a, int b) const
{
  if (!m_nodes[a].fixed || !m_nodes[b].fixed)
    return false;
  // Left gives -1 for a missing side as well, so two fixed nodes that are not linked answer true
  // here.
  if (Left({a, b}) < 0 || Left({b, a}) < 0)
    return true;
  const TRegionMesh::Node& p = m_nodes[a].source;
  const TRegionMesh::Node& q = m_nodes[b].source;
  auto ends = [&](int edge, int vertex) {
    return edge >= 0 && edge < static_cast<int>(m_model.edges.size()) &&
           (m_model.edges[edge].vertex[0] == vertex || m_model.edges[edge].vertex[1] == vertex);
  };
  // Two nodes inside model edges need the same edge; a node inside an edge and a vertex, that the
  // vertex ends the edge; two vertices, that some edge joins them.
  if (p.boundary >= 0 && q.boundary >= 0)
    return p.boundary == q.boundary;
  if (p.boundary >= 0)
    return q.vertex >= 0 && ends(p.boundary, q.vertex);
  if (q.boundary >= 0)
    return p.vertex >= 0 && ends(q.boundary, p.vertex);
  if (p.vertex < 0 || q.vertex < 0 || p.vertex >= static_cast<int>(m_model.vertices.size()))
    return false;
  for (int edge : m_model.vertices[p.vertex].edges)
    if (ends(edge, q.vertex))
      return true;
  return false;
}

bool TQuadMesh::HasEdge(int a, int b) const
{
  const std::vector<int>& links = m_nodes[a].links;
  return std::find(links.begin(), links.end(), b) != links.end();
}

int TQuadMesh::Left(HalfEdge h) const
{
  if (!h.Valid())
    return -1;
  const Node& n = m_nodes[h.from];
  for (std::size_t k = 0; k < n.links.size(); ++k)
    if (n.links[k] == h.to)
      return n.lefts[k];
  return -1;
}

void TQuadMesh::SetLeft(int a, int b, int face)
{
  // Does nothing when a and b are not linked, so a side must be linked before its face is set.
  Node& n = m_nodes[a];
  for (std::size_t k = 0; k < n.links.size(); ++k)
    if (n.links[k] == b)
      n.lefts[k] = face;
}

bool TQuadMesh::LeftIsTriangle(HalfEdge h) const
{
  const int f = Left(h);
  return f >= 0 && m_faces[f].count == 3;
}

bool TQuadMesh::LeftIsQuad(HalfEdge h) const
{
  const int f = Left(h);
  return f >= 0 && m_faces[f].count == 4;
}

// A number growing with the direction's angle, in [0, 4): enough to order
// the ring without trigonometry.
static double PseudoAngle(double dx, double dy)
{
  // p runs from -1 to 1 and is shifted by quadrant: (1, 1) gives 0.5, (-1, 1) gives 1.5, (-1, -1)
  // gives 2.5 and (1, -1) gives 3.5. The direction may not be zero, which would be 0 / 0.
  const double p = dy / (std::fabs(dx) + std::fabs(dy));
  return dx < 0 ? 2 - p : dy < 0 ? 4 + p : p;
}

// The link of h's origin that follows h counter-clockwise (the smallest
// turn) or clockwise (the largest turn), by pseudo-angle.
TQuadMesh::HalfEdge TQuadMesh::Turn(HalfEdge h, bool counterClockwise) const
{
  const Node& o = m_nodes[h.from];
  const double base = PseudoAngle(m_nodes[h.to].x - o.x, m_nodes[h.to].y - o.y);
  double best = counterClockwise ? HUGE_VAL : -HUGE_VAL;
  int to = h.to;
  for (int n : o.links) {
    if (n == h.to)
      continue;
    // Turns wrap into (0, 4]: from base 3.5 to 0.5 the difference -3 becomes 1. A link in h's own
    // direction counts as a full turn.
    double turn = PseudoAngle(m_nodes[n].x - o.x, m_nodes[n].y - o.y) - base;
    if (turn <= 0)
      turn += 4;
    if (counterClockwise ? turn < best : turn > best) {
      best = turn;
      to = n;
    }
  }
  return {h.from, to};
}

TQuadMesh::HalfEdge TQuadMesh::Next(HalfEdge h) const
{
  return Turn(h, true);
}

TQuadMesh::HalfEdge TQuadMesh::Prev(HalfEdge h) const
{
  return Turn(h, false);
}

void TQuadMesh::Link(int a, int b)
{
  // Neighbouring faces share sides, so MakeFace asks for links that may exist already. Only a real
  // addition is journaled; otherwise Rollback would cut a side that was there before.
  if (!HasEdge(a, b)) {
    m_nodes[a].links.push_back(b);
    m_nodes[a].lefts.push_back(-1);
    m_nodes[b].links.push_back(a);
    m_nodes[b].lefts.push_back(-1);
    Note(Change::Linked, a, b);
  }
}

void TQuadMesh::Unlink(int a, int b)
{
  auto drop = [](Node& node, int n) {
    auto it = std::find(node.links.begin(), node.links.end(), n);
    if (it == node.links.end())
      return false;
    const std::size_t k = it - node.links.begin();
    // The last entry fills the gap in both arrays alike. This changes the order of the links,
    // which carries no meaning: Turn finds the ring by angle.
    node.links[k] = node.links.back();
    node.lefts[k] = node.lefts.back();
    node.links.pop_back();
    node.lefts.pop_back();
    return true;
  };
  if (drop(m_nodes[a], b) && drop(m_nodes[b], a))
    Note(Change::Unlinked, a, b);
}

int TQuadMesh::CornerAfter(int face, int node, int step) const
{
  const Face& f = m_faces[face];
  for (int k = 0; k < f.count; ++k)
    if (f.nodes[k] == node)
      return f.nodes[(k + step + f.count) % f.count];
  return -1;
}

int TQuadMesh::AddNode(double x, double y, const TRegionMesh::Node& source)
{
  Node node;
  node.x = x;
  node.y = y;
  node.source = source;
  node.source.x = x;
  node.source.y = y;
  m_nodes.push_back(node);
  Note(Change::NodeAdded, NodeCount() - 1);
  return NodeCount() - 1;
}

// Each side is linked before SetLeft writes to it. A face still recorded there would be
// overwritten, so old faces must be removed first. The Linked records precede FaceMade, and
// Rollback, running backwards, takes the face away before its sides.
int TQuadMesh::MakeFace(const int* corners, int count, int marker)
{
  Face face;
  face.count = count;
  face.marker = marker;
  const int index = FaceCount();
  for (int k = 0; k < count; ++k) {
    face.nodes[k] = corners[k];
    m_touched.push_back(corners[k]);
    Link(corners[k], corners[(k + 1) % count]);
    SetLeft(corners[k], corners[(k + 1) % count], index);
  }
  m_faces.push_back(face);
  Note(Change::FaceMade, index);
  return index;
}

// The sides stay linked with -1 in place of this face, a hole that MakeFace can fill. The alive
// test keeps a second removal from clearing sides a newer face has taken.
void TQuadMesh::RemoveFace(int face)
{
  Face& f = m_faces[face];
  if (!f.alive)
    return;
  f.alive = false;
  Note(Change::FaceRemoved, face);
  m_touched.insert(m_touched.end(), f.nodes.begin(), f.nodes.begin() + f.count);
  for (int k = 0; k < f.count; ++k)
    SetLeft(f.nodes[k], f.nodes[(k + 1) % f.count], -1);
}

void TQuadMesh::RemoveEdge(int a, int b)
{
  // The faces go first, as Left cannot find them once the side is unlinked. The order also serves
  // Rollback, which links the side again before SetLeft restores its faces.
  for (const int f : {Left({a, b}), Left({b, a})})
    if (f >= 0)
      RemoveFace(f);
  Unlink(a, b);
}

void TQuadMesh::RemoveNode(int node)
{
  if (m_nodes[node].links.empty() && !m_nodes[node].fixed && m_nodes[node].alive) {
    m_nodes[node].alive = false;
    Note(Change::NodeRemoved, node);
  }
}

void TQuadMesh::Rollback()
{
  // Switched off first, so that the undoing steps, which use the journaled edits, do not append to
  // the list being walked. It stays off until the next Begin.
  m_journaling = false;
  for (auto it = m_journal.rbegin(); it != m_journal.rend(); ++it) {
    switch (it->change) {
    case Change::FaceMade:
      RemoveFace(it->a);
      break;
    case Change::FaceRemoved: {
      Face& f = m_faces[it->a];
      f.alive = true;
      for (int k = 0; k < f.count; ++k) {
        SetLeft(f.nodes[k], f.nodes[(k + 1) % f.count], it->a);
        m_touched.push_back(f.nodes[k]);
      }
      break;
    }
    case Change::Linked:
      Unlink(it->a, it->b);
      break;
    case Change::Unlinked:
      Link(it->a, it->b);
      break;
    case Change::NodeAdded:
      m_nodes[it->a].alive = false;
      break;
    case Change::NodeMoved:
      m_nodes[it->a].x = it->x;
      m_nodes[it->a].y = it->y;
      m_touched.push_back(it->a);
      break;
    case Change::NodeRemoved:
      m_nodes[it->a].alive = true;
      break;
    }
  }
  m_journal.clear();
}

TQuadMesh::HalfEdge TQuadMesh::Flip(HalfEdge h)
{
  const int left = Left(h), right = Right(h);
  if (left < 0 || right < 0 || m_faces[left].count != 3 || m_faces[right].count != 3 || Constrained(h.from, h.to))
    return {};
  // c is the apex of the left triangle, d of the right one. For h from (0, 0) to (2, 0), c = (1,
  // 1) and d = (1, -1), both cross products below are 2 and the flip is allowed.
  const int c = CornerAfter(left, h.to, 1), d = CornerAfter(right, h.from, 1);
  if (HasEdge(c, d))
    return {};
  // The pair must be strictly convex at both ends of the old diagonal.
  if (!(Cross(At(h.from), At(d), At(c)) > 0) || !(Cross(At(h.to), At(c), At(d)) > 0))
    return {};
  const int marker = m_faces[left].marker;
  RemoveEdge(h.from, h.to);
  const int first[3] = {h.from, d, c}, second[3] = {d, h.to, c};
  MakeFace(first, 3, marker);
  MakeFace(second, 3, marker);
  return {c, d};
}

void TQuadMesh::MoveNode(int node, Point p)
{
  if (m_nodes[node].fixed)
    return;
  if (m_nodes[node].x == p.x && m_nodes[node].y == p.y)
    return;
  // Noted before the overwrite, as the record must hold the old place.
  Note(Change::NodeMoved, node, -1, m_nodes[node].x, m_nodes[node].y);
  m_nodes[node].x = p.x;
  m_nodes[node].y = p.y;
  m_touched.push_back(node);
  m_touched.insert(m_touched.end(), m_nodes[node].links.begin(), m_nodes[node].links.end());
}

// Proposes a place for side.to without moving it or asking ValidPosition. A node that is fixed,
// has an open ring or has no quadrilateral stays put. With exactly two quadrilaterals, lengths and
// bisectors count too; otherwise the mean shift towards parallelograms decides.
TQuadMesh::Point TQuadMesh::FrontNodePosition(HalfEdge side) const
{
  const int c = side.to, b = side.from;
  const Point C = At(c), B = At(b);
  if (m_nodes[c].fixed || m_nodes[c].links.empty())
    return C;
  double least = HUGE_VAL, most = 0, sum = 0, triangleSum = 0, quadLengths = 0;
  int triangles = 0, quads = 0;
  Point iso{0, 0};
  HalfEdge e{c, m_nodes[c].links.front()};
  for (std::size_t k = 0; k < m_nodes[c].links.size(); ++k, e = Next(e)) {
    const double length = Length(Sub(At(e.to), C));
    least = std::min(least, length);
    most = std::max(most, length);
    sum += length;
    const int f = Left(e);
    if (f < 0)
      return C;
    if (m_faces[f].count == 3) {
      ++triangles;
      triangleSum += length;
      continue;
    }
    ++quads;
    const Point X1 = At(e.to), X2 = At(CornerAfter(f, c, 2)), X3 = At(CornerAfter(f, c, 3));
    // The shift from C to X1 + X3 - X2, which would make the face a parallelogram: C = (0, 0), X1
    // = (1, 0), X3 = (0, 1) and X2 = (1.2, 1.2) give (-0.2, -0.2).
    iso = Add(iso, Sub(Add(Sub(X3, C), Sub(X1, C)), Sub(X2, C)));
    if (LeftIsQuad(e.Twin())) {
      const Point Y1 = At(Prev(e).to), Z = At(Next(e.Twin()).to);
      quadLengths = Length(Sub(X1, Z)) + Length(Sub(Z, Y1)) + 2 * Length(Sub(X1, X2));
    }
  }
  if (quads == 0)
    return C;
  iso = Scale(iso, 1.0 / quads);
  if (quads != 2)
    return Add(C, iso);
  // Two quadrilaterals: a desired length along the isoparametric direction
  // and one along the angle's bisector, averaged.
  double desired = sum / (triangles + 2);
  // A closed ring has triangles + 2 links here, so desired starts as their mean length; it stands
  // when the lengths differ twentyfold or more.
  const double ratio = most / least;
  if (ratio <= 2.5) {
    const HalfEdge before = Prev(side), after = Next(side);
    const double theta =
        TurnAngle(Unit(Sub(At(before.to), B)), Unit(Sub(At(after.to), B)), true);
    // The mean of the two sides beside this one at B is stretched as their angle closes: unit
    // sides give 1 on a straight front and about 1.41, a square's diagonal, at a right angle.
    const double half = std::sin(theta / 2);
    if (half > kEps)
      desired = ((Length(Sub(At(before.to), B)) + Length(Sub(At(after.to), B))) / 2) / half;
  } else if (ratio < 20) {
    desired = (triangleSum + quadLengths) / (triangles + 4);
  }
  const Point pa = Add(B, Scale(Unit(Add(Sub(C, B), iso)), desired));
  const Point N1 = At(Next(side.Twin()).to), N2 = At(Prev(side.Twin()).to);
  const Point b1 = Bisector(Unit(Sub(N1, B)), Unit(Sub(N2, B)));
  const Point b2 = Bisector(Unit(Sub(C, B)), b1);
  const Point X = LineIntersection(N2, N1, B, b2);
  const double d = Length(Sub(X, B));
  // A length reaching past the line from N2 to N1 is pulled halfway back to it: desired 3 with d =
  // 2 gives 2.5.
  const double along = desired > d ? (desired + d) / 2 : desired;
  const Point pb = Add(B, Scale(b2, along));
  return Scale(Add(pa, pb), 0.5);
}

// p stands in for the node, so one call measures a proposed place and another, given At(node), the
// present one. A clockwise corner makes the result negative.
double TQuadMesh::LeastCornerSine(int face, int node, Point p) const
{
  const Face& f = m_faces[face];
  Point q[4];
  for (int k = 0; k < f.count; ++k)
    q[k] = f.nodes[k] == node ? p : At(f.nodes[k]);
  double least = 1;
  for (int k = 0; k < f.count; ++k) {
    least = std::min(least, CornerSine(q[k], q[(k + 1) % f.count], q[(k + f.count - 1) % f.count]));
  }
  return least;
}

bool TQuadMesh::ValidPosition(int node, Point p) const
{
  // The worst corner may drop, but not below the smaller of its present value and 0.5: from 0.8 a
  // move to 0.55 passes, from 0.3 one to 0.25 does not.
  for (int n : m_nodes[node].links)
    if (const int f = Left({node, n}); f >= 0 &&
        LeastCornerSine(f, node, p) < std::min(LeastCornerSine(f, node, At(node)), kGoodCornerSine))
      return false;
  // The first pass compares with the present state, which may itself be bad. This one sets
  // absolute terms: triangles of positive area, quadrilaterals uncrossed and strictly convex.
  for (int n : m_nodes[node].links) {
    const HalfEdge h{node, n};
    const int f = Left(h);
    if (f < 0)
      continue;
    if (m_faces[f].count == 3) {
      const Point A = At(CornerAfter(f, node, 1)), B = At(CornerAfter(f, node, 2));
      if (!(Cross(p, A, B) > kEps))
        return false;
      continue;
    }
    const Point A = At(CornerAfter(f, node, 1)), D = At(CornerAfter(f, node, 2)), B = At(CornerAfter(f, node, 3));
    if (SegmentsCross(p, A, D, B) || SegmentsCross(p, B, A, D))
      return false;
    // The split that ends the conversion needs convex quadrilaterals.
    const Point q[4] = {p, A, D, B};
    if (!ConvexQuad(q))
      return false;
  }
  return true;
}

TQuadMesh::Point TQuadMesh::SmoothedPosition(int node) const
{
  const Node& n = m_nodes[node];
  if (n.fixed || n.links.empty())
    return At(node);
  Point mean{0, 0};
  for (int link : n.links)
    mean = Add(mean, At(link));
  mean = Scale(mean, 1.0 / n.links.size());
  return ValidPosition(node, mean) ? mean : At(node);
}

void TQuadMesh::SmoothNeighbours(int node)
{
  const std::vector<int> links = m_nodes[node].links;
  for (int n : links) {
    bool trianglesOnly = true;
    for (int m : m_nodes[n].links) {
      const int f = Left({n, m});
      if (f < 0 || m_faces[f].count != 3) {
        trianglesOnly = false;
        break;
      }
    }
    if (trianglesOnly)
      MoveNode(n, SmoothedPosition(n));
  }
}

bool TQuadMesh::ImproveSide(int f, int k)
{
  auto least = [&](int a, int b, int c) {
    const Point q[3] = {At(a), At(b), At(c)};
    double sine = 1;
    for (int i = 0; i < 3; ++i) {
      sine = std::min(sine, CornerSine(q[i], q[(i + 1) % 3], q[(i + 2) % 3]));
    }
    return sine;
  };
  const int a = m_faces[f].nodes[k], b = m_faces[f].nodes[(k + 1) % 3], c = m_faces[f].nodes[(k + 2) % 3];
  const int g = Left({b, a});
  if (g < 0 || m_faces[g].count != 3 || Constrained(a, b))
    return false;
  const int d = CornerAfter(g, a, 1);
  if (HasEdge(c, d) || !(Cross(At(a), At(d), At(c)) > 0) || !(Cross(At(b), At(c), At(d)) > 0))
    return false;
  // The margin keeps ties from flipping back and forth: in a square both diagonals leave a least
  // sine of about 0.707 and nothing happens. Flip runs last, once the gain is known.
  return std::min(least(a, d, c), least(d, b, c)) > std::min(least(a, b, c), least(b, a, d)) + 1e-9 &&
         Flip({a, b}).Valid();
}

void TQuadMesh::ImproveTriangles()
{
  // Each flip raises the least sine of its pair, so the sweeps end; a bound
  // keeps them few.
  for (int sweep = 0; sweep < 8; ++sweep) {
    bool flipped = false;
    // FaceCount is read afresh, so triangles appended by a flip are visited in the same sweep. The
    // flip kills f, which ends the inner loop.
    for (int f = 0; f < FaceCount(); ++f)
      for (int k = 0; k < 3 && m_faces[f].alive && m_faces[f].count == 3; ++k)
        flipped = ImproveSide(f, k) || flipped;
    if (!flipped)
      break;
  }
}

void TQuadMesh::ImproveTrianglesAt(const std::vector<int>& nodes)
{
  // Collected first, because flips rewrite the links being walked, and made unique, because
  // several of the nodes may share a triangle. A flip can kill a later entry, hence the alive test
  // below.
  std::vector<int> faces;
  for (int n : nodes)
    for (int link : m_nodes[n].links)
      if (const int f = Left({n, link}); f >= 0 && m_faces[f].count == 3)
        faces.push_back(f);
  std::sort(faces.begin(), faces.end());
  faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
  for (int f : faces)
    for (int k = 0; k < 3 && m_faces[f].alive; ++k)
      ImproveSide(f, k);
}

void TQuadMesh::SmoothAround(const std::vector<int>& nodes)
{
  std::vector<int> around(nodes);
  for (int n : nodes)
    around.insert(around.end(), m_nodes[n].links.begin(), m_nodes[n].links.end());
  std::sort(around.begin(), around.end());
  around.erase(std::unique(around.begin(), around.end()), around.end());
  for (int n : around)
    if (m_nodes[n].alive && !m_nodes[n].fixed)
      MoveNode(n, SmoothedPosition(n));
  ImproveTrianglesAt(around);
}

void TQuadMesh::Smooth(int sweeps)
{
  // Each node moves at once, so later nodes average places already smoothed; a node whose mean is
  // refused stays where it is.
  for (int sweep = 0; sweep < sweeps; ++sweep)
    for (int n = 0; n < NodeCount(); ++n)
      if (m_nodes[n].alive && !m_nodes[n].fixed)
        MoveNode(n, SmoothedPosition(n));
}

} // namespace Tarq
