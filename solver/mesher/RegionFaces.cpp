// A region's loops grouped into faces before meshing.
#include <algorithm>
#include <cfloat>

#include "solver/mesher/GeoMesher.h"
#include "solver/mesher/MeshDomain.h"
#include "solver/mesher/PlanePredicates.h"

namespace Tarq {

namespace {

std::vector<TPlanePoint> LoopPolygon(const TGeoModel& model, const TGeoLoop& loop)
{
  std::vector<TPlanePoint> points;
  for (int v : loop.vertices)
    points.push_back({model.vertices[v].x, model.vertices[v].y});
  return points;
}

struct LoopBox {
  double minX = DBL_MAX, minY = DBL_MAX, maxX = -DBL_MAX, maxY = -DBL_MAX;

  bool Contains(const LoopBox& other) const
  {
    return minX <= other.minX && maxX >= other.maxX && minY <= other.minY && maxY >= other.maxY;
  }
};

LoopBox BoxOf(const std::vector<TPlanePoint>& points)
{
  LoopBox box;
  for (const TPlanePoint& p : points) {
    box.minX = std::min(box.minX, p.x);
    box.minY = std::min(box.minY, p.y);
    box.maxX = std::max(box.maxX, p.x);
    box.maxY = std::max(box.maxY, p.y);
  }
  return box;
}

void Erase(std::vector<int>& list, int entry)
{
  list.erase(std::remove(list.begin(), list.end(), entry), list.end());
}

} // namespace

// Returns 0 or a code: 2000 without loops, what CheckLoopCrossings reports, 2001 where
// ClassifyContour answers 3, 2002 for a loop whose area has the wrong sign, 2003 for an inner
// vertex in no face. The stored faces are replaced once all loops have passed, so after 2003 they
// are already the new ones.
int TGeoRegion::AssembleFaces()
{
  if (loops.empty())
    return 2000;
  // Crossings are found by a sweep over all sides, so that loops crossing
  // with boxes apart, and a loop crossing itself, are refused too.
  if (const int code = CheckLoopCrossings(*model, *this))
    return code;

  const int n = static_cast<int>(loops.size());
  std::vector<std::vector<TPlanePoint>> polygons(n);
  std::vector<LoopBox> boxes(n);
  // Each list holds 1-based loop numbers: its own first, then the loops
  // inside it, and the negated numbers of the loops around it.
  std::vector<std::vector<int>> lists(n);
  for (int i = 0; i < n; ++i) {
    polygons[i] = LoopPolygon(*model, loops[i]);
    boxes[i] = BoxOf(polygons[i]);
    lists[i].push_back(i + 1);
  }
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      int outer = -1, inner = -1;
      // The boxes are a cheap filter before the contour test. Only a closed loop can lie around
      // another; an open one can still lie inside.
      if (loops[i].closed && boxes[i].Contains(boxes[j])) {
        outer = i;
        inner = j;
      } else if (loops[j].closed && boxes[j].Contains(boxes[i])) {
        outer = j;
        inner = i;
      } else {
        continue;
      }
      const int c = ClassifyContour(polygons[outer], polygons[inner]);
      if (c == 3)
        return 2001;
      if (c == 1) {
        lists[outer].push_back(inner + 1);
        lists[inner].push_back(-(outer + 1));
      }
    }

  // An even number of loops around makes an outer loop; a loop around it
  // gives it up, and so do the loops around those.
  std::vector<bool> outerLoop(n);
  for (int v = 0; v < n; ++v)
    outerLoop[v] = std::count_if(lists[v].begin(), lists[v].end(), [](int e) { return e < 0; }) % 2 == 0;
  // Three nested loops start as {1, 2, 3}, {2, -1, 3} and {3, -1, -2}. Loop 2 has one loop around
  // it and is a hole, so its list is cleared; loop 3 has two and leaves the list of 1. What
  // remains in the end is {1, 2} and {3}: a face with a hole and an island.
  for (int v = 0; v < n; ++v) {
    if (!outerLoop[v]) {
      lists[v].clear();
      continue;
    }
    for (int e : lists[v])
      if (e < 0)
        Erase(lists[-e - 1], v + 1);
  }
  // A hole of an inner face is still listed by the loops farther out and is taken from them here.
  // The negative entries are copied first, because the loop below erases them.
  for (int k = 0; k < n; ++k) {
    std::vector<int> around;
    for (int e : lists[k])
      if (e < 0)
        around.push_back(-e - 1);
    for (int a : around) {
      std::vector<int>& list = lists[a];
      list.erase(std::remove_if(list.begin(), list.end(),
                                [&](int e) {
                                  return std::find(lists[k].begin(), lists[k].end(), e) != lists[k].end();
                                }),
                 list.end());
      Erase(lists[k], -(a + 1));
    }
  }

  std::vector<MeshDomain> faces;
  for (const std::vector<int>& list : lists) {
    if (list.empty())
      continue;
    MeshDomain face;
    for (std::size_t m = 0; m < list.size(); ++m) {
      const int l = list[m] - 1;
      const double area = SignedArea(polygons[l]);
      // The first loop is the outer one: closed, its area not negative. Closed loops after it are
      // holes, their area not positive; open ones pass unchecked. The negated tests refuse NaN as
      // well.
      if (m == 0 ? !(loops[l].closed && area >= 0) : (loops[l].closed && !(area <= 0)))
        return 2002;
      face.loops.push_back(l);
    }
    faces.push_back(std::move(face));
  }
  TRegionDomains& state = domains.Get();
  state.faces = std::move(faces);
  if (state.faces.empty())
    return 0;

  std::vector<int> waiting = innerVertices;
  for (MeshDomain& face : state.faces) {
    if (waiting.empty())
      break;
    std::vector<std::vector<TPlanePoint>> contours;
    for (int l : face.loops)
      if (loops[l].closed)
        contours.push_back(polygons[l]);
    std::vector<int> left;
    // A vertex goes to the first face that holds it, and the others wait for the next face.
    for (int v : waiting) {
      if (PointInContours(contours, {model->vertices[v].x, model->vertices[v].y}) != 0) {
        face.vertices.push_back(v);
        face.vertexNodes.push_back(nullptr);
      } else {
        left.push_back(v);
      }
    }
    waiting = std::move(left);
  }
  return waiting.empty() ? 0 : 2003;
}

} // namespace Tarq
