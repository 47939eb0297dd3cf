/*
 * Turns geometry into the answers entities give: fences, selection tests, snaps and info text. The
 * snap helpers pass one running best distance, point and kind through successive tests, so the
 * caller sets `best` before the first, and later helpers go on from what earlier ones left. The
 * fence tests work in XY alone and refuse by bounds before any edge is tried.
 */
#include "cad/entities/CurveGeometry.h"

#include <cmath>

#include "cad/entities/Entity1D.h"
#include "foundation/Intersections.h"
#include "foundation/TraceOutput.h"
#include "platform/core/Archive.h"

// acos(0.5) is pi/3, so three times it is pi up to rounding.
const double kDrawingPi = std::acos(0.5) * 3;

std::vector<T2DPoint> BoxFence(const T3DBox& box)
{
  return {T2DPoint(box.min.x, box.min.y), T2DPoint(box.max.x, box.min.y), T2DPoint(box.max.x, box.max.y),
          T2DPoint(box.min.x, box.max.y)};
}

// The limits are inclusive: a rectangle ending at x = 2 passes against a fence starting there.
// Passing proves no contact, since a fence lying right around the curve passes too.
bool MayMeetFence(const T2DRect& rect, const std::vector<T2DPoint>& fence)
{
  T2DRect bounds;
  bounds.SetEmpty();
  for (const T2DPoint& p : fence)
    bounds.Union(T2DRect(p, p));
  return rect.x1 <= bounds.x2 && bounds.x1 <= rect.x2 && rect.y1 <= bounds.y2 && bounds.y1 <= rect.y2;
}

// Infinities are refused as well as NaN.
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

// The result is a flag, not a count: two appended points still give 1.
int AppendFoundPoints(int found, const T2DPoint& p1, const T2DPoint& p2, std::vector<T3DPoint>& points)
{
  if (found & INTERSECT_FIRST)
    points.push_back(Raise(p1));
  if (found & INTERSECT_SECOND)
    points.push_back(Raise(p2));
  return (found & INTERSECT_BOTH) ? 1 : 0;
}

void SnapToRoundCurve(const TEntity& entity, const TRoundPointFinder& find, int modes, const T3DPoint& cursor,
                      const T3DPoint& reference, IViewMapping* view, const std::vector<SSnapEntity>& others,
                      double& best, T3DPoint& out, int& outKind)
{
  const auto testBoth = [&](int flags, const T3DPoint& from, int kind) {
    T2DPoint p1, p2;
    const int found = find(flags, Flat(from), &p1, &p2);
    if (found & INTERSECT_FIRST)
      entity.TestSnapPoint(best, out, cursor, Raise(p1), kind, outKind, view);
    if (found & INTERSECT_SECOND)
      entity.TestSnapPoint(best, out, cursor, Raise(p2), kind, outKind, view);
  };
  // The line from the cursor through the centre cuts the curve on the near and the far side, and
  // both points are put to TestSnapPoint. The perpendicular snap does the same from the reference
  // point.
  if (modes & snapNearest)
    testBoth(2, cursor, snapNearest);
  if (modes & snapIntersection)
    SnapToIntersections(entity, others, cursor, best, out, outKind, view);
  if (modes & snapPerpendicular)
    testBoth(2, reference, snapPerpendicular);
  if (modes & snapTangent)
    testBoth(1, reference, snapTangent);
}

int RoundCurveMeetsFence(const T2DRect& bounds, const std::vector<T2DPoint>& fence,
                         const TPointPairFinder& meet, T3DPoint* point)
{
  if (fence.size() < 2 || !MayMeetFence(bounds, fence))
    return 0;
  for (size_t i = 0; i < fence.size(); ++i) {
    T2DPoint p1, p2;
    // The modulo joins the last corner to the first: with four corners, i = 3 pairs corner 3 with
    // corner 0.
    const int found = meet(fence[i], fence[(i + 1) % fence.size()], &p1, &p2);
    if (!(found & INTERSECT_BOTH))
      continue;
    // An edge that gives two points reports the second.
    if (point)
      *point = Raise((found & INTERSECT_SECOND) ? p2 : p1);
    return 1;
  }
  return 0;
}

int RoundCurveInSelectionBox(const TEntity& entity, const T2DRect& r, const T3DBox& box, int crossing)
{
  if (r.x1 >= box.min.x && r.x2 <= box.max.x && r.y1 >= box.min.y && r.y2 <= box.max.y)
    return 1;
  if (!crossing)
    return 0;
  return entity.IntersectsFence(BoxFence(box), nullptr, nullptr);
}

int ReportInfoText(const char* lines, std::string& text)
{
  text = lines;
  // The text goes in as an argument, so a percent sign in it is not read as a format.
  PrintMessage("%s", lines);
  return 1;
}

void SnapToCurvePoints(const TEntity1D& curve, const T3DPoint& middle, const T3DPoint& centre, int modes,
                       const T3DPoint& cursor, IViewMapping* view, double& best, T3DPoint& out, int& outKind)
{
  if (modes & snapEnd) {
    // GetEndPoint2 gives the ends of the curve itself; GetEndPoint can give a defining point
    // instead, as TEllipse does with its centre.
    curve.TestSnapPoint(best, out, cursor, curve.GetEndPoint2(0), snapEnd, outKind, view);
    curve.TestSnapPoint(best, out, cursor, curve.GetEndPoint2(1), snapEnd, outKind, view);
  }
  if (modes & snapMiddle)
    curve.TestSnapPoint(best, out, cursor, middle, snapMiddle, outKind, view);
  if (modes & snapCentre)
    curve.TestSnapPoint(best, out, cursor, centre, snapCentre, outKind, view);
}
