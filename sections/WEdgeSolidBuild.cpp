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
  }
  // A hole outside its outline would keep the triangles between them.
  for (std::size_t h = 1; h < group.size(); ++h)
    if (PointInPolygon(*group[0], (*group[h])[0]) != POINT_INSIDE)
      return false;
  TWEdgeMesh mesh;
  if (!mesh.TriangulateLoops(loops))
    return false;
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

namespace {
// Builds the wall of one side a -> b (its region on the left) in height
// segments, marking the vertical edges at a and at b when asked.
class WallBuilder {
public:
  WallBuilder(TWEdgeSolid& solid, double height, int segments, int refine)
      : m_solid(solid), m_index(solid), m_height(height), m_segments(segments), m_refine(refine)
  {
  }

  void Side(const T2DPoint& a, const T2DPoint& b, bool seamAtA, bool seamAtB)
  {
    const double dz = m_height / m_segments;
    const T2DPoint m = ScaleVector2D(0.5, a + b);
    for (int j = 0; j < m_segments; ++j) {
      // The last level is the height itself, where the top cap lies.
      const double z0 = j * dz, z1 = j + 1 == m_segments ? m_height : (j + 1) * dz, zm = z0 + dz / 2;
      if (!m_refine) {
        const int a0 = Vertex(a, z0), b0 = Vertex(b, z0), a1 = Vertex(a, z1), b1 = Vertex(b, z1);
        AddFace({a0, b0, a1});
        AddFace({b1, a1, b0});
        if (seamAtA)
          Mark(a1, a0);
        if (seamAtB)
          Mark(b0, b1);
        continue;
      }
      const int q[8] = {Vertex(a, z0), Vertex(m, z0), Vertex(b, z0), Vertex(b, zm),
                        Vertex(b, z1), Vertex(m, z1), Vertex(a, z1), Vertex(a, zm)};
      const int k = Vertex(m, zm);
      for (int t = 0; t < 8; ++t)
        AddFace({q[t], q[(t + 1) % 8], k});
      for (int t : {2, 3, 6, 7})
        Mark(q[t], q[(t + 1) % 8]);
    }
  }

private:
  int Vertex(const T2DPoint& p, double z) { return m_index({p.x, p.y, z}); }
  void Mark(int from, int to)
  {
    if (TEdge* h = m_solid.FindHalfEdge(from, to))
      h->record->SetFlag(TEdge::Feature);
  }
  void AddFace(std::initializer_list<int> corners)
  {
    m_solid.AddFace(m_solid.NewFace(), corners.begin(), static_cast<int>(corners.size()));
  }

  TWEdgeSolid& m_solid;
  VertexIndex m_index;
  double m_height;
  int m_segments;
  int m_refine;
};
} // namespace

int TWEdgeSolid::ExtrudePolygons(const TPolygonArray& polygons, double height, int segments, int refine)
{
  if (segments < 1)
    return 0;
  WallBuilder walls(*this, height, segments, refine);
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
    for (size_t i = 0; i < n; ++i)
      if (Distance2D(at(i), at(i + 1)) >= kShortWall)
        walls.Side(at(i), at(i + 1), seam(i), seam(i + 1));
  }
  return 1;
}

int TWEdgeSolid::BuildLoopWalls(const SMeshLoop& loop, double height, int segments, int refine)
{
  const std::size_t n = loop.points.size();
  if (segments < 1 || n < 2 || loop.vertices.size() != n)
    return 0;
  WallBuilder walls(*this, height, segments, refine);
  for (std::size_t i = 1; i <= (loop.closed ? n : n - 1); ++i) {
    const TVertex* a = loop.vertices[i - 1];
    const TVertex* b = loop.vertices[i % n];
    // Only sides that are edges of the mesh: the wall must meet the caps.
    if (!a || !b || !FindHalfEdge(a->index, b->index))
      continue;
    walls.Side({a->point.x, a->point.y}, {b->point.x, b->point.y}, true, true);
  }
  return 1;
}

TWEdgeSolid* TWEdgeSolid::ExtrudeLoops(const SMeshLoop* loops, int count, double height, int segments,
                                       int refine)
{
  if (m_faces.empty() || segments < 1 || count < 0 || (count && !loops))
    return nullptr;
  // The loops name vertices, which turning the faces over keeps.
  BuildCaps(height);
  for (int i = 0; i < count; ++i)
    BuildLoopWalls(loops[i], height, segments, refine);
  Renumber();
  return this;
}

void TWEdgeSolid::BuildCaps(double height)
{
  // The plane mesh turned over is the bottom cap; the top is a copy of it
  // facing up. Rims of both are marked.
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
}

TWEdgeSolid* TWEdgeSolid::ExtrudeMesh(double height, int segments, int refine)
{
  TPolygonArray boundary;
  if (!GetBoundaryPolygons(boundary) || segments < 1)
    return nullptr;
  BuildCaps(height);
  ExtrudePolygons(boundary, height, segments, refine);
  Renumber();
  return this;
}
