#include "solver/mesher/PlaneTriangulation.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>

namespace Tarq {

namespace {

std::uint64_t SideKey(int a, int b)
{
  const auto lo = static_cast<std::uint64_t>(std::min(a, b));
  const auto hi = static_cast<std::uint64_t>(std::max(a, b));
  return (hi << 32) | lo;
}

int IndexOf(const TMeshTriangle& t, int v)
{
  return t.v[0] == v ? 0 : t.v[1] == v ? 1 : t.v[2] == v ? 2 : -1;
}

} // namespace

TPlaneTriangulation::TPlaneTriangulation(double minX, double minY, double maxX, double maxY, std::size_t nodeBudget)
    : m_budget(nodeBudget)
{
  const double cx = 0.5 * (minX + maxX), cy = 0.5 * (minY + maxY);
  const double size = std::max({maxX - minX, maxY - minY, 1e-300});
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

int TPlaneTriangulation::Locate(const TPlanePoint& p, int start) const
{
  int t = start;
  if (t < 0 || t >= static_cast<int>(m_tris.size()) || !m_tris[t].alive)
    t = m_nodeTri[0];
  const std::size_t limit = 4 * m_tris.size() + 100;
  for (std::size_t step = 0; step < limit; ++step) {
    const TMeshTriangle& T = m_tris[t];
    int next = -1;
    for (int k = 0; k < 3; ++k) {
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

int TPlaneTriangulation::Insert(const TMeshNode& node)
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

int TPlaneTriangulation::InsertAt(const TMeshNode& node, int t, bool checkEncroach)
{
  if (m_nodes.size() >= m_budget)
    throw kMeshErrorPlacement;
  const TPlanePoint p{node.x, node.y};
  if (++m_stamp == 0)
    m_stamp = 1;
  if (m_mark.size() < m_tris.size())
    m_mark.resize(m_tris.size(), 0);
  std::vector<int> cavity{t};
  m_mark[t] = m_stamp;
  for (std::size_t k = 0; k < cavity.size(); ++k) {
    const TMeshTriangle& c = m_tris[cavity[k]];
    for (int i = 0; i < 3; ++i) {
      const int nb = c.n[i];
      if (nb < 0 || m_mark[nb] == m_stamp || (c.fixedSides >> i & 1))
        continue;
      const TMeshTriangle& N = m_tris[nb];
      if (InCircle(P(N.v[0]), P(N.v[1]), P(N.v[2]), p) > 0) {
        m_mark[nb] = m_stamp;
        cavity.push_back(nb);
      }
    }
  }
  struct Rim {
    int a, b, outer, outerSide;
    std::uint8_t fixed, wall;
    bool inside;
  };
  std::vector<Rim> rim;
  for (int c : cavity) {
    const TMeshTriangle& T = m_tris[c];
    for (int i = 0; i < 3; ++i) {
      const int nb = T.n[i];
      if (nb >= 0 && m_mark[nb] == m_stamp)
        continue;
      const int a = T.v[(i + 1) % 3], b = T.v[(i + 2) % 3];
      if (Orient2D(P(a), P(b), p) <= 0)
        return -1;
      const bool fixed = T.fixedSides >> i & 1;
      if (checkEncroach && fixed) {
        const double dot = (P(a).x - p.x) * (P(b).x - p.x) + (P(a).y - p.y) * (P(b).y - p.y);
        if (dot < 0) {
          m_encroachedTri = c;
          m_encroachedSide = i;
          return -2;
        }
      }
      const int outerSide = nb < 0 ? -1 : (m_tris[nb].n[0] == c ? 0 : m_tris[nb].n[1] == c ? 1 : 2);
      rim.push_back({a, b, nb, outerSide, static_cast<std::uint8_t>(fixed), static_cast<std::uint8_t>(T.wallSides >> i & 1),
                     T.inside});
    }
  }
  const int index = static_cast<int>(m_nodes.size());
  m_nodes.push_back(node);
  m_nodeTri.push_back(-1);
  for (int c : cavity) {
    m_tris[c].alive = false;
    m_free.push_back(c);
  }
  m_created.clear();
  std::vector<std::pair<int, int>> byStart; // (a, new triangle)
  byStart.reserve(rim.size());
  for (const Rim& r : rim) {
    const int n = NewTriangle();
    TMeshTriangle& T = m_tris[n];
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
  auto startingAt = [&](int v) {
    auto it = std::lower_bound(byStart.begin(), byStart.end(), std::make_pair(v, -1));
    return it != byStart.end() && it->first == v ? it->second : -1;
  };
  for (int n : m_created) {
    TMeshTriangle& T = m_tris[n];
    const int after = startingAt(T.v[2]);
    T.n[1] = after;
    if (after >= 0)
      m_tris[after].n[2] = n;
  }
  if (m_mark.size() < m_tris.size())
    m_mark.resize(m_tris.size(), 0);
  m_last = m_created.empty() ? m_last : m_created.front();
  return index;
}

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

TMeshNode TPlaneTriangulation::Midpoint(const TMeshSegment& s) const
{
  TMeshNode m;
  m.x = 0.5 * (m_nodes[s.a].x + m_nodes[s.b].x);
  m.y = 0.5 * (m_nodes[s.a].y + m_nodes[s.b].y);
  m.spacing = 0.5 * (m_nodes[s.a].spacing + m_nodes[s.b].spacing);
  m.boundary = s.boundary;
  m.param = 0.5 * (s.ta + s.tb);
  return m;
}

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
    for (int k = 0, start = m_nodeTri[s.a], cur = start; k <= static_cast<int>(m_tris.size()) && cur >= 0; ++k) {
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
      const TMeshNode m = Midpoint(s);
      const std::size_t before = m_nodes.size();
      split = Insert(m);
      if (m_nodes.size() > before && s.boundary >= 0)
        m_boundaryInsertions.push_back(split);
    } else {
      const TPlanePoint pc = P(split);
      fraction = std::hypot(pc.x - a.x, pc.y - a.y) / length;
    }
    TMeshSegment first = s, second = s;
    first.b = split;
    first.tb = s.ta + fraction * (s.tb - s.ta);
    second.a = split;
    second.ta = first.tb;
    segments.push_back(first);
    segments.push_back(second);
  }
}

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

bool TPlaneTriangulation::SplitSegment(int t, int side)
{
  const TMeshSegment s = SegmentOf(t, side);
  const TPlanePoint a = P(s.a), b = P(s.b);
  if (std::hypot(b.x - a.x, b.y - a.y) < 1e3 * m_minLength)
    return false;
  const TMeshNode m = Midpoint(s);
  // The side stops being a segment while the point goes in on it.
  TMeshTriangle& T = m_tris[t];
  const std::uint8_t keep = static_cast<std::uint8_t>(~(1u << side));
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
  for (const TMeshSegment& half : {first, second}) {
    int hs = -1;
    const int ht = FindSide(half.a, half.b, hs);
    if (ht < 0)
      throw kMeshErrorPlacement;
    MarkSide(ht, hs, half);
  }
  return true;
}

int TPlaneTriangulation::WalkTowards(int t, const TPlanePoint& p, int& side) const
{
  const TMeshTriangle& S = m_tris[t];
  const TPlanePoint o{(P(S.v[0]).x + P(S.v[1]).x + P(S.v[2]).x) / 3, (P(S.v[0]).y + P(S.v[1]).y + P(S.v[2]).y) / 3};
  side = -1;
  for (std::size_t guard = 0; guard <= m_tris.size(); ++guard) {
    const TMeshTriangle& T = m_tris[t];
    int exit = -1;
    for (int i = 0; i < 3 && exit < 0; ++i) {
      const TPlanePoint a = P(T.v[(i + 1) % 3]), b = P(T.v[(i + 2) % 3]);
      if (Orient2D(a, b, p) >= 0)
        continue;
      const double oa = Orient2D(o, p, a), ob = Orient2D(o, p, b);
      if ((oa <= 0 && ob >= 0) || (oa >= 0 && ob <= 0))
        exit = i;
    }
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

void TPlaneTriangulation::Refine(double sizeFactor, double maxRatio)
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
  while (!queue.empty()) {
    const int t = queue.front();
    queue.pop_front();
    const TMeshTriangle& T = m_tris[t];
    if (!T.alive || !T.inside)
      continue;
    const TPlanePoint p[3] = {P(T.v[0]), P(T.v[1]), P(T.v[2])};
    double side2[3];
    for (int i = 0; i < 3; ++i) {
      const TPlanePoint& a = p[(i + 1) % 3];
      const TPlanePoint& b = p[(i + 2) % 3];
      side2[i] = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
    }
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
    TMeshNode c;
    c.x = centre.x;
    c.y = centre.y;
    c.spacing = h;
    int side = -1;
    const int at = WalkTowards(t, centre, side);
    if (at < 0)
      continue;
    if (side >= 0) {
      if (m_tris[at].n[side] >= 0 && SplitSegment(at, side)) {
        requeueCreated();
        queue.push_back(t);
      }
      continue;
    }
    const int index = InsertAt(c, at, true);
    if (index == -2) {
      if (SplitSegment(m_encroachedTri, m_encroachedSide)) {
        requeueCreated();
        queue.push_back(t);
      }
      continue;
    }
    if (index >= 0)
      requeueCreated();
  }
}

} // namespace Tarq
