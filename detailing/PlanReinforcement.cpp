/*
 * Gives plan reinforcement entities their default behaviour and the shared geometry for picking
 * them. An entity's path is built on demand by BuildPlanGeometry; the free functions take such a
 * path, or one segment, and answer snapping, fence, box and intersection queries without changing
 * it.
 */
#include "detailing/PlanReinforcement.h"

#include <algorithm>

#include "cad/entities/Construction.h"
#include "foundation/Intersections.h"
#include "foundation/Units.h"
#include "foundation/ViewMapping.h"
#include "graphics/TrfMatrix.h"

IMPLEMENT_SERIAL(TPlaneReinfEntity, TEntity, 0xFFFF)

TPlaneReinfEntity::TPlaneReinfEntity() = default;
TPlaneReinfEntity::~TPlaneReinfEntity() = default;

double TPlaneReinfEntity::GetPlanWidth(const CConcreteViewSetting*) const
{
  return 0.0;
}

T2DPoint& TPlaneReinfEntity::GetPlanStartPoint(T2DPoint& out, const CConcreteViewSetting*)
{
  out = T2DPoint(0, 0);
  return out;
}

// Builds nothing here, so PlanPoints stays empty until a derived class overrides this and fills
// it.
int TPlaneReinfEntity::BuildPlanGeometry(const T2DPoint*)
{
  return 0;
}

// The pointer leads to the entity's own vector, so it is valid only as long as the entity. A path
// that already has points is returned as it is; it must be cleared to be rebuilt.
std::vector<T2DPoint>* TPlaneReinfEntity::GetPlanPoints()
{
  if (PlanPoints.empty())
    BuildPlanGeometry(nullptr);
  return &PlanPoints;
}

double HalfMetreInLengthUnit()
{
  return 0.5 * GetBaseUnitInverse(0);
}

void SnapToPlanPath(const TEntity& entity, const std::vector<T2DPoint>& path, const T3DPoint& cursor,
                    double& best, T3DPoint& out, IViewMapping* view)
{
  if (!view)
    return;
  int kind = 0;
  const T2DPoint c(cursor.x, cursor.y);
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    const T2DPoint a = path[i], b = path[i + 1];
    entity.TestSnapPoint(best, out, cursor, T3DPoint(a.x, a.y, 0), 1, kind, view);
    entity.TestSnapPoint(best, out, cursor, T3DPoint(b.x, b.y, 0), 1, kind, view);
    const T2DPoint v = b - a;
    const double l2 = v.x * v.x + v.y * v.y;
    // A segment without length would divide by zero below; its ends have already been offered.
    if (l2 <= 0)
      continue;
    // Fraction of a-b at which the perpendicular meets it: a (0,0), b (4,0) and cursor (1,3) give
    // 4 / 16 = 0.25 and the foot (1,0).
    const double t = ((c.x - a.x) * v.x + (c.y - a.y) * v.y) / l2;
    const T2DPoint foot = a + ScaleVector2D(t, v);
    entity.TestSnapPoint(best, out, cursor, T3DPoint(foot.x, foot.y, 0), 0x10, kind, view);
  }
}

// First means first in path order, then in fence order, not nearest to anything. The fence is not
// closed here, so a closed one must repeat its first point. Without a crossing, point is left
// untouched.
int PlanPathIntersectsFence(const std::vector<T2DPoint>& path, const std::vector<T2DPoint>& fence,
                            IViewMapping* view, T3DPoint* point)
{
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    const T2DPoint w1 = path[i], w2 = path[i + 1];
    const T2DPoint s1 = view ? view->SnapToPixelGrid(T3DPoint(w1.x, w1.y, 0)) : w1;
    const T2DPoint s2 = view ? view->SnapToPixelGrid(T3DPoint(w2.x, w2.y, 0)) : w2;
    const double screenLength = Distance2D(s1, s2);
    for (size_t k = 0; k + 1 < fence.size(); ++k) {
      T2DPoint first, second;
      if (!IntersectSegments2D(s1, s2, fence[k], fence[k + 1], &first, &second))
        continue;
      if (point) {
        // The same fraction of the drawn segment as of its screen image.
        const double t = screenLength > 0 ? Distance2D(s1, first) / screenLength : 0;
        // A crossing 50 pixels along a 200 pixel image gives t = 0.25, a quarter of the way from
        // w1 to w2. An image without length gives w1 itself.
        const T2DPoint p = w1 + ScaleVector2D(t, w2 - w1);
        *point = T3DPoint(p.x, p.y, 0);
      }
      return 1;
    }
  }
  return 0;
}

int PlanPathInSelectionBox(const std::vector<T2DPoint>& path, const T3DBox& box, const TTrfMatrix* matrix,
                           int crossing)
{
  // Without this test an empty path would leave all true and count as inside.
  if (path.empty())
    return 0;
  const auto inside = [&box](const T3DPoint& p) {
    return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y && p.z >= box.min.z &&
           p.z <= box.max.z;
  };
  bool all = true, any = false;
  for (const T2DPoint& q : path) {
    const T3DPoint p = matrix ? TransformPoint(matrix->m, T3DPoint(q.x, q.y, 0)) : T3DPoint(q.x, q.y, 0);
    const bool in = inside(p);
    all = all && in;
    any = any || in;
  }
  // The condition is the whole expression before the question mark. With two of three points
  // inside, the result is 1 when crossing is set and 0 otherwise.
  return all || (crossing && any) ? 1 : 0;
}

int IntersectPlanSegment(const TEntity& self, const T2DPoint& a, const T2DPoint& b, const TEntity* other,
                         const T2DPoint* otherA, const T2DPoint* otherB, std::vector<T3DPoint>& points,
                         int flags)
{
  const size_t before = points.size();
  const auto add = [&points](const T2DPoint& p) { points.push_back(T3DPoint(p.x, p.y, 0)); };
  T2DPoint first, second;
  if (!other || other == &self)
    return 0;
  if (otherA && otherB) {
    const int r = IntersectSegments2D(a, b, *otherA, *otherB, &first, &second);
    // A single crossing adds one point, a parallel result adds both.
    if (r & INTERSECT_FIRST)
      add(first);
    else if (r & INTERSECT_PARALLEL) {
      add(first);
      add(second);
    }
  } else if (const auto* line = dynamic_cast<const TBuildLine*>(other)) {
    const T3DPoint p = line->GetBase(), q = line->GetSecond();
    const int r = IntersectSegmentWithLine2D(T2DPoint(p.x, p.y), T2DPoint(q.x, q.y), a, b, &first, &second);
    if (r & INTERSECT_FIRST)
      add(first);
  } else if (const auto* circle = dynamic_cast<const TBuildCircle*>(other)) {
    const T3DPoint c = circle->GetCentre();
    const int r = IntersectSegmentCircle2D(a, b, T2DPoint(c.x, c.y), circle->GetRadius(), &first, &second);
    if (r & INTERSECT_FIRST)
      add(first);
    if (r & INTERSECT_SECOND)
      add(second);
  } else if (!(flags & 1)) {
    // Passing the flag on stops two entities that do not know each other's kind from asking back
    // and forth without end; with it already set, the count is 0.
    return other->Intersect(&self, points, flags | 1);
  }
  return int(points.size() - before);
}
