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
#include "sections/WEdgeMesh.h"
#include "sections/WEdgeSolid.h"

namespace {

const double kShortWall = 1e-8;
const double kSeam = 1e-6;

double Cross(const T2DPoint& a, const T2DPoint& b, const T2DPoint& p)
{
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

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
  std::vector<SMeshLoop> loops(group.size());
  for (std::size_t i = 0; i < group.size(); ++i) {
    const auto& items = group[i]->Items();
    if (items.empty() || !std::all_of(items.begin(), items.end(), Finite))
      return false;
    loops[i].SetPoints(items);
    if (closeAll)
      loops[i].closed = 1;
    if (!loops[i].closed)
      return false;
    bounds.Union(loops[i].GetBoundingRect());
  }
  // A hole outside its outline would keep the triangles between them.
  for (std::size_t h = 1; h < group.size(); ++h)
    if (PointInPolygon(*group[0], (*group[h])[0]) != POINT_INSIDE)
      return false;
  TWEdgeMesh mesh;
  if (!mesh.CreateSuperTriangle(bounds))
    return false;
  for (SMeshLoop& loop : loops)
    loop.InsertVertices(mesh);
  // Later midpoints can take earlier sides away: passes repeat until one
  // inserts nothing.
  for (int inserted = 1; inserted;) {
    inserted = 0;
    for (SMeshLoop& loop : loops) {
      const int r = mesh.RecoverSegments(loop, 0);
      if (r < 0)
        return false;
      inserted |= r;
    }
  }
  mesh.RemoveSuperTriangle();
  for (const SMeshLoop& loop : loops)
    mesh.RemoveOutside(loop);
  for (int f = 0; f < mesh.GetFaceCount(); ++f) {
    const TFace* face = mesh.GetFace(f);
    std::array<T2DPoint, 3> t;
    for (int k = 0; k < 3; ++k)
      t[k] = {face->GetCornerPoint(k).x, face->GetCornerPoint(k).y};
    out.push_back(t);
  }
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
