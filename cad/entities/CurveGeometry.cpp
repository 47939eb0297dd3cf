#include "cad/entities/CurveGeometry.h"

#include <cmath>

#include "platform/core/Archive.h"

const double kDrawingPi = std::acos(0.5) * 3;

std::vector<T2DPoint> BoxFence(const T3DBox& box)
{
  return {T2DPoint(box.min.x, box.min.y), T2DPoint(box.max.x, box.min.y), T2DPoint(box.max.x, box.max.y),
          T2DPoint(box.min.x, box.max.y)};
}

bool MayMeetFence(const T2DRect& rect, const std::vector<T2DPoint>& fence)
{
  T2DRect bounds;
  bounds.SetEmpty();
  for (const T2DPoint& p : fence)
    bounds.Union(T2DRect(p, p));
  return rect.x1 <= bounds.x2 && bounds.x1 <= rect.x2 && rect.y1 <= bounds.y2 && bounds.y1 <= rect.y2;
}

void RequireFinite(std::initializer_list<double> values, const char* what)
{
  for (double v : values)
    if (!std::isfinite(v))
      throw CArchiveException(CArchiveException::badData, what);
}

void SnapToIntersections(const TEntity& entity, const std::vector<SSnapEntity>& others,
                         const T3DPoint& cursor, double& best, T3DPoint& out, int& outKind,
                         IViewMapping* view)
{
  TEntityList entities;
  for (const SSnapEntity& other : others)
    entities.push_back(other.entity);
  entity.FindIntersectionSnaps(&entities, cursor, best, out, outKind, view);
}
