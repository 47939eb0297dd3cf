// Solids built from planar regions: a constrained Delaunay triangulation of
// each outline with its holes, and the prism extruded from it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/Polygon.h"
#include "sections/WEdgeSolid.h"

namespace {

const double kShortWall = 1e-8;
const double kSeam = 1e-6;
// Each halving of a missing side doubles its pieces; past this the loops
// touch or cross and no number of points will make the side an edge.
const int kMaxHalvings = 52;

double Cross(const T2DPoint& a, const T2DPoint& b, const T2DPoint& p)
{
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// d strictly inside the circle through the counterclockwise a, b, c.
bool InCircle(const T2DPoint& a, const T2DPoint& b, const T2DPoint& c, const T2DPoint& d)
{
  const double ax = a.x - d.x, ay = a.y - d.y;
  const double bx = b.x - d.x, by = b.y - d.y;
  const double cx = c.x - d.x, cy = c.y - d.y;
  const double det = (ax * ax + ay * ay) * (bx * cy - cx * by) - (bx * bx + by * by) * (ax * cy - cx * ay) +
                     (cx * cx + cy * cy) * (ax * by - bx * ay);
  return det > 0;
}

// Delaunay triangulation of points inside a super-triangle, grown one point
// at a time (the cavity of triangles whose circles hold the point is
// re-fanned from it).
class PlanarDelaunay {
public:
  explicit PlanarDelaunay(const T2DRect& r)
  {
    // The rectangle enlarged by a quarter on every side, then a triangle
    // twice as tall and twice as wide round it.
    const double x0 = r.x1 - r.GetWidth() / 4, x1 = r.x2 + r.GetWidth() / 4;
    const double y0 = r.y1 - r.GetHeight() / 4, y1 = r.y2 + r.GetHeight() / 4;
    const double w = x1 - x0;
    AddVertex({x0 - 0.5 * w, y0});
    AddVertex({x0 + 1.5 * w, y0});
    AddVertex({x0 + 0.5 * w, y1 + (y1 - y0)});
    AddTriangle(0, 1, 2);
  }

  const T2DPoint& Point(int v) const { return m_points[v]; }

  // The vertex at p: a new one, an existing one at exactly p (added false),
  // or -1 when p lies in no triangle.
  int Insert(const T2DPoint& p, bool& added)
  {
    added = false;
    if (auto it = m_index.find(Key(p)); it != m_index.end())
      return it->second;
    const int start = Locate(p);
    if (start < 0)
      return -1;
    // Cavity: the triangle holding p and every neighbour reached whose
    // circle holds p.
    std::vector<int> cavity{start};
    m_tris[start].dead = true;
    for (size_t k = 0; k < cavity.size(); ++k) {
      const Tri& t = m_tris[cavity[k]];
      for (int e = 0; e < 3; ++e) {
        const int n = Across(t.v[e], t.v[(e + 1) % 3]);
        if (n < 0 || m_tris[n].dead)
          continue;
        const Tri& u = m_tris[n];
        if (InCircle(m_points[u.v[0]], m_points[u.v[1]], m_points[u.v[2]], p)) {
          m_tris[n].dead = true;
          cavity.push_back(n);
        }
      }
    }
    std::vector<std::pair<int, int>> rim;
    for (int c : cavity) {
      const Tri& t = m_tris[c];
      for (int e = 0; e < 3; ++e) {
        const int a = t.v[e], b = t.v[(e + 1) % 3];
        const int n = Across(a, b);
        if (n < 0 || !m_tris[n].dead)
          rim.emplace_back(a, b);
      }
    }
    for (int c : cavity) {
      Unregister(c);
      m_free.push_back(c);
    }
    const int v = AddVertex(p);
    for (const auto& [a, b] : rim)
      if (Cross(m_points[a], m_points[b], p) > 0)
        AddTriangle(a, b, v);
    added = true;
    return v;
  }

  bool HasEdge(int a, int b) const { return m_edges.count(EdgeKey(a, b)) || m_edges.count(EdgeKey(b, a)); }

  // Each triangle reached from the super-triangle's corners across an odd
  // number of the given sides (undirected keys, smaller vertex first).
  template <class F> void ForEachInside(const std::unordered_set<std::uint64_t>& sides, F f) const
  {
    std::vector<int> parity(m_tris.size(), -1);
    std::vector<int> queue;
    for (std::size_t t = 0; t < m_tris.size() && queue.empty(); ++t)
      if (!m_tris[t].dead && (m_tris[t].v[0] < 3 || m_tris[t].v[1] < 3 || m_tris[t].v[2] < 3)) {
        parity[t] = 0;
        queue.push_back(static_cast<int>(t));
      }
    for (std::size_t k = 0; k < queue.size(); ++k) {
      const Tri& t = m_tris[queue[k]];
      for (int e = 0; e < 3; ++e) {
        const int a = t.v[e], b = t.v[(e + 1) % 3];
        const int n = Across(a, b);
        if (n < 0 || parity[n] >= 0)
          continue;
        parity[n] = parity[queue[k]] ^ static_cast<int>(sides.count(EdgeKey(std::min(a, b), std::max(a, b))));
        queue.push_back(n);
      }
    }
    for (std::size_t t = 0; t < m_tris.size(); ++t)
      if (!m_tris[t].dead && parity[t] == 1)
        f(m_tris[t].v[0], m_tris[t].v[1], m_tris[t].v[2]);
  }

  static std::uint64_t EdgeKey(int a, int b)
  {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
  }

private:
  struct Tri {
    int v[3];
    bool dead;
  };

  static std::pair<double, double> Key(const T2DPoint& p) { return {p.x, p.y}; }

  int AddVertex(const T2DPoint& p)
  {
    m_points.push_back(p);
    m_index.emplace(Key(p), static_cast<int>(m_points.size()) - 1);
    return static_cast<int>(m_points.size()) - 1;
  }

  void AddTriangle(int a, int b, int c)
  {
    // Slots of removed triangles are taken first, keeping the list as long
    // as the mesh.
    int t;
    if (m_free.empty()) {
      t = static_cast<int>(m_tris.size());
      m_tris.push_back({{a, b, c}, false});
    } else {
      t = m_free.back();
      m_free.pop_back();
      m_tris[t] = {{a, b, c}, false};
    }
    m_edges[EdgeKey(a, b)] = t;
    m_edges[EdgeKey(b, c)] = t;
    m_edges[EdgeKey(c, a)] = t;
    m_last = t;
  }

  void Unregister(int t)
  {
    const Tri& tri = m_tris[t];
    for (int e = 0; e < 3; ++e) {
      auto it = m_edges.find(EdgeKey(tri.v[e], tri.v[(e + 1) % 3]));
      if (it != m_edges.end() && it->second == t)
        m_edges.erase(it);
    }
  }

  // The triangle across a -> b (the one holding b -> a), or -1.
  int Across(int a, int b) const
  {
    auto it = m_edges.find(EdgeKey(b, a));
    return it == m_edges.end() ? -1 : it->second;
  }

  bool Contains(const Tri& t, const T2DPoint& p) const
  {
    for (int e = 0; e < 3; ++e)
      if (Cross(m_points[t.v[e]], m_points[t.v[(e + 1) % 3]], p) < 0)
        return false;
    return true;
  }

  // Walks from the last triangle made towards p; a walk that does not
  // arrive (rounding at near-collinear points) falls back to a scan.
  int Locate(const T2DPoint& p) const
  {
    int t = m_last;
    const size_t limit = m_tris.size() + 1;
    for (size_t step = 0; step < limit && t >= 0 && !m_tris[t].dead; ++step) {
      const Tri& tri = m_tris[t];
      int across = -1;
      for (int e = 0; e < 3 && across < 0; ++e)
        if (Cross(m_points[tri.v[e]], m_points[tri.v[(e + 1) % 3]], p) < 0)
          across = e;
      if (across < 0)
        return t;
      t = Across(tri.v[across], tri.v[(across + 1) % 3]);
    }
    for (size_t i = 0; i < m_tris.size(); ++i)
      if (!m_tris[i].dead && Contains(m_tris[i], p))
        return static_cast<int>(i);
    return -1;
  }

  std::vector<T2DPoint> m_points;
  std::vector<Tri> m_tris;
  std::map<std::pair<double, double>, int> m_index;
  std::unordered_map<std::uint64_t, int> m_edges; // directed edge -> triangle on its left
  std::vector<int> m_free;
  int m_last = 0;
};

// One loop's points with their vertices and the halvings each side took.
struct Loop {
  std::vector<T2DPoint> points;
  std::vector<int> vertices;
  std::vector<int> depth; // of the side ending at the point
};

bool Finite(const T2DPoint& p)
{
  return std::isfinite(p.x) && std::isfinite(p.y);
}

// The triangles of one outline with its holes, as corner points; false
// when a loop is open or its sides cannot all be made edges.
bool TriangulateGroup(const std::vector<const TPolygon2D*>& group, int closeAll,
                      std::vector<std::array<T2DPoint, 3>>& out)
{
  T2DRect bounds;
  bounds.SetEmpty();
  std::vector<Loop> loops;
  for (const TPolygon2D* polygon : group) {
    const auto& items = polygon->Items();
    if (items.empty())
      return false;
    const bool closed = closeAll || (items.size() > 1 && items.front() == items.back());
    if (!closed)
      return false;
    Loop loop;
    for (const T2DPoint& p : items) {
      if (!Finite(p))
        return false;
      bounds.x1 = std::min(bounds.x1, p.x);
      bounds.y1 = std::min(bounds.y1, p.y);
      bounds.x2 = std::max(bounds.x2, p.x);
      bounds.y2 = std::max(bounds.y2, p.y);
      loop.points.push_back(p);
    }
    loops.push_back(std::move(loop));
  }
  // A hole outside its outline would count as region by the crossings.
  for (std::size_t h = 1; h < group.size(); ++h)
    if (PointInPolygon(*group[0], (*group[h])[0]) != POINT_INSIDE)
      return false;
  PlanarDelaunay mesh(bounds);
  for (Loop& loop : loops) {
    std::vector<T2DPoint> kept;
    for (const T2DPoint& p : loop.points) {
      bool added;
      const int v = mesh.Insert(p, added);
      if (added) {
        kept.push_back(p);
        loop.vertices.push_back(v);
      }
    }
    loop.points = std::move(kept);
    loop.depth.assign(loop.points.size(), 0);
  }
  // Sides that are not edges are halved until they are; later points can
  // take earlier sides away, so passes repeat until one inserts nothing.
  for (bool inserted = true; inserted;) {
    inserted = false;
    for (Loop& loop : loops) {
      // The loop is rebuilt side by side: inserting into it in place would
      // move its tail at every midpoint.
      const std::size_t n = loop.points.size();
      if (n < 2)
        continue;
      Loop split;
      // Emits a (whose side to b has the given halvings) once a -> b is an
      // edge, halving the side first as often as it takes.
      std::function<bool(const T2DPoint&, int, const T2DPoint&, int, int)> side =
          [&](const T2DPoint& a, int va, const T2DPoint& b, int vb, int depth) {
            if (mesh.HasEdge(va, vb)) {
              split.points.push_back(a);
              split.vertices.push_back(va);
              split.depth.push_back(depth);
              return true;
            }
            if (depth >= kMaxHalvings)
              return false;
            const T2DPoint mid = ScaleVector2D(0.5, a + b);
            bool added;
            const int vm = mesh.Insert(mid, added);
            if (!added)
              return false;
            inserted = true;
            return side(a, va, mid, vm, depth + 1) && side(mid, vm, b, vb, depth + 1);
          };
      // Two points make one side, not a closing one.
      const std::size_t sides = n < 3 ? 1 : n;
      for (std::size_t i = 0; i < sides; ++i) {
        const std::size_t j = (i + 1) % n;
        if (!side(loop.points[i], loop.vertices[i], loop.points[j], loop.vertices[j], loop.depth[i]))
          return false;
      }
      if (n < 3) {
        split.points.push_back(loop.points[1]);
        split.vertices.push_back(loop.vertices[1]);
        split.depth.push_back(0);
      }
      loop = std::move(split);
    }
  }
  // The sides are edges, so every triangle lies on one side of each loop:
  // walking out from the super-triangle, each side crossed turns inside to
  // outside or back.
  std::unordered_set<std::uint64_t> sides;
  for (const Loop& loop : loops)
    for (std::size_t i = 0; i < loop.vertices.size(); ++i) {
      const int a = loop.vertices[i], b = loop.vertices[(i + 1) % loop.vertices.size()];
      sides.insert(PlanarDelaunay::EdgeKey(std::min(a, b), std::max(a, b)));
    }
  mesh.ForEachInside(sides, [&](int a, int b, int c) {
    if (a >= 3 && b >= 3 && c >= 3)
      out.push_back({mesh.Point(a), mesh.Point(b), mesh.Point(c)});
  });
  return !out.empty();
}
// The solid's vertices by their exact coordinates: corners shared by faces
// built here are found without searching the whole vertex list.
class VertexIndex {
public:
  explicit VertexIndex(TWEdgeSolid& solid) : m_solid(solid)
  {
    for (int i = 0; i < solid.GetVertexCount(); ++i)
      m_index.emplace(Key(solid.GetVertex(i)->point), i);
  }

  int operator()(const T3DPoint& p)
  {
    auto [it, added] = m_index.try_emplace(Key(p), -1);
    if (added)
      it->second = m_solid.FindOrAddVertex(p, 0);
    return it->second;
  }

private:
  static std::array<double, 3> Key(const T3DPoint& p) { return {p.x, p.y, p.z}; }

  TWEdgeSolid& m_solid;
  std::map<std::array<double, 3>, int> m_index;
};
} // namespace

int TWEdgeSolid::BuildFromLoopGroups(const TPolygonArray& polygons, int closeAll)
{
  if (polygons.empty() || !polygons[0] || !polygons[0]->m_solid)
    return 0;
  std::vector<std::array<T2DPoint, 3>> triangles;
  for (size_t g = 0; g < polygons.size();) {
    std::vector<const TPolygon2D*> group{polygons[g].get()};
    for (++g; g < polygons.size() && polygons[g] && !polygons[g]->m_solid; ++g)
      group.push_back(polygons[g].get());
    if (g < polygons.size() && !polygons[g])
      return 0;
    if (!TriangulateGroup(group, closeAll, triangles))
      return 0;
  }
  VertexIndex vertex(*this);
  for (const auto& t : triangles) {
    const int corners[3] = {vertex({t[0].x, t[0].y, 0}), vertex({t[1].x, t[1].y, 0}),
                            vertex({t[2].x, t[2].y, 0})};
    AddFace(NewFace(), corners, 3);
  }
  return 1;
}

int TWEdgeSolid::GetBoundaryPolygons(TPolygonArray& out)
{
  if (m_faces.empty())
    return 0;
  // Half-edges with a face whose twin has none, by start vertex.
  std::multimap<int, TEdge*> rim;
  for (const auto& w : m_edges)
    for (TEdge* h : {&w->first, &w->second})
      if (h->face && !h->Twin()->face)
        rim.emplace(h->vertex, h);
  std::unordered_set<TEdge*> used;
  for (const auto& w : m_edges)
    for (TEdge* h : {&w->first, &w->second}) {
      if (!h->face || h->Twin()->face || used.count(h))
        continue;
      auto polygon = std::make_unique<TPolygon2D>();
      TEdge* cur = h;
      while (cur) {
        used.insert(cur);
        polygon->Add({cur->StartPoint().x, cur->StartPoint().y});
        const int end = cur->EndVertex();
        if (end == h->vertex)
          break;
        TEdge* next = nullptr;
        for (auto [it, last] = rim.equal_range(end); it != last && !next; ++it)
          if (!used.count(it->second))
            next = it->second;
        cur = next;
      }
      polygon->Add((*polygon)[0]);
      out.push_back(std::move(polygon));
    }
  return 1;
}

int TWEdgeSolid::ExtrudePolygons(const TPolygonArray& polygons, double height, int segments, int refine)
{
  if (segments < 1)
    return 0;
  const double dz = height / segments;
  VertexIndex index(*this);
  auto vertex = [&](const T2DPoint& p, double z) { return index({p.x, p.y, z}); };
  auto mark = [&](int from, int to) {
    if (TEdge* h = FindHalfEdge(from, to))
      h->record->SetFlag(TEdge::Feature);
  };
  auto addFace = [&](std::initializer_list<int> corners) {
    AddFace(NewFace(), corners.begin(), static_cast<int>(corners.size()));
  };
  for (const auto& polygon : polygons) {
    if (!polygon)
      continue;
    std::vector<T2DPoint> p = polygon->Items();
    if (p.size() > 1 && p.front() == p.back())
      p.pop_back();
    const size_t n = p.size();
    if (n < 2)
      continue;
    auto at = [&](size_t i) { return p[i % n]; };
    // A corner between two sides on one line leaves no seam.
    auto seam = [&](size_t i) {
      const T2DPoint before = at(i + n - 1), after = at(i + 1), corner = at(i);
      const double length = Distance2D(before, after);
      return length <= kShortWall || std::fabs(Cross(before, after, corner)) / length > kSeam;
    };
    for (size_t i = 0; i < n; ++i) {
      const T2DPoint a = at(i), b = at(i + 1);
      if (Distance2D(a, b) < kShortWall)
        continue;
      const T2DPoint m = ScaleVector2D(0.5, a + b);
      for (int j = 0; j < segments; ++j) {
        // The last level is the height itself, where the top cap lies.
        const double z0 = j * dz, z1 = j + 1 == segments ? height : (j + 1) * dz, zm = z0 + dz / 2;
        if (!refine) {
          const int a0 = vertex(a, z0), b0 = vertex(b, z0), a1 = vertex(a, z1), b1 = vertex(b, z1);
          addFace({a0, b0, a1});
          addFace({b1, a1, b0});
          if (seam(i))
            mark(a1, a0);
          if (seam(i + 1))
            mark(b0, b1);
          continue;
        }
        const int q[8] = {vertex(a, z0), vertex(m, z0), vertex(b, z0), vertex(b, zm),
                          vertex(b, z1), vertex(m, z1), vertex(a, z1), vertex(a, zm)};
        const int k = vertex(m, zm);
        for (int t = 0; t < 8; ++t)
          addFace({q[t], q[(t + 1) % 8], k});
        for (int t : {2, 3, 6, 7})
          mark(q[t], q[(t + 1) % 8]);
      }
    }
  }
  return 1;
}

TWEdgeSolid* TWEdgeSolid::ExtrudeMesh(double height, int segments, int refine)
{
  TPolygonArray boundary;
  if (!GetBoundaryPolygons(boundary) || segments < 1)
    return nullptr;
  // The plane mesh turned over is the bottom cap; the top is a copy of it
  // facing up.
  ReverseOrientation();
  VertexIndex vertex(*this);
  const int bottom = GetFaceCount();
  for (int f = 0; f < bottom; ++f) {
    const TFace* face = m_faces[f].get();
    std::vector<int> corners;
    for (int i = face->GetCount() - 1; i >= 0; --i) {
      const T3DPoint& p = face->GetCornerPoint(i);
      corners.push_back(vertex({p.x, p.y, p.z + height}));
    }
    AddFace(NewFace(), corners.data(), static_cast<int>(corners.size()));
  }
  for (const auto& w : m_edges)
    if (!w->first.face || !w->second.face)
      w->SetFlag(TEdge::Feature);
  ExtrudePolygons(boundary, height, segments, refine);
  Renumber();
  return this;
}
