// Small plane helpers that the drawing's entities share.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "cad/ObjectSnap.h"
#include "foundation/CommandJournal.h"
#include "foundation/Entity.h"

class TEntity1D;

// pi as the drawing's modules compute it.
extern const double kDrawingPi;

inline T2DPoint Flat(const T3DPoint& p)
{
  return {p.x, p.y};
}

inline T3DPoint Raise(const T2DPoint& p)
{
  return {p.x, p.y, 0.0};
}

// The four corners of the box in the XY plane, as a closed fence.
std::vector<T2DPoint> BoxFence(const T3DBox& box);
// Whether the rectangle and the bounds of the fence's corners overlap: a
// quick refusal before the fence's edges are tried one by one.
bool MayMeetFence(const T2DRect& rect, const std::vector<T2DPoint>& fence);
// Raises the archive's bad-data error unless every value is a number.
void RequireFinite(std::initializer_list<double> values, const char* what);
// The intersections of the entity with the other snap candidates, as snap
// kind 8.
void SnapToIntersections(const TEntity& entity, const std::vector<SSnapEntity>& others,
                         const T3DPoint& cursor, double& best, T3DPoint& out, int& outKind,
                         IViewMapping* view);

// Up to two points a geometric routine found (INTERSECT_FIRST, _SECOND).
using TPointPairFinder = std::function<int(const T2DPoint& a, const T2DPoint& b, T2DPoint* p1, T2DPoint* p2)>;
// Appends the points found; 1 when there was any.
int AppendFoundPoints(int found, const T2DPoint& p1, const T2DPoint& p2, std::vector<T3DPoint>& points);
// The snaps of a round curve (circle, arc) that its points on a line
// through the centre give (finder flags 2) and its tangent points (flags 1,
// the finder's second argument unused): nearest, intersection,
// perpendicular and tangent, in that order.
using TRoundPointFinder = std::function<int(int flags, const T2DPoint& from, T2DPoint* p1, T2DPoint* p2)>;
void SnapToRoundCurve(const TEntity& entity, const TRoundPointFinder& find, int modes, const T3DPoint& cursor,
                      const T3DPoint& reference, IViewMapping* view, const std::vector<SSnapEntity>& others,
                      double& best, T3DPoint& out, int& outKind);
// Whether an edge of the closed fence meets the round curve (meet gives
// the points of an edge); the point met into `point` when given.
int RoundCurveMeetsFence(const T2DRect& bounds, const std::vector<T2DPoint>& fence,
                         const TPointPairFinder& meet, T3DPoint* point);
// Inside the box by its bounds; with crossing also when the box's edges
// meet it.
int RoundCurveInSelectionBox(const TEntity& entity, const T2DRect& bounds, const T3DBox& box, int crossing);

// The journal record of a geometry edit: recording writes the geometry
// before and, with an after-curve, takes that and writes it as well; undo
// and redo read both back, and redo takes the after-curve's again. Without
// a journal the curve just takes the after-curve's geometry.
template <class Curve, class Write, class Read>
int ExchangeCurveGeometry(Curve& self, Curve* other, TCommandJournal* journal, Write write, Read read)
{
  if (!journal) {
    if (other)
      self.CopyGeometry(*other);
    return 1;
  }
  const int mode = journal->GetState();
  if (mode == TCommandJournal::recording) {
    write(self);
    if (other) {
      self.CopyGeometry(*other);
      write(self);
    }
    return 1;
  }
  read(self);
  if (other) {
    read(*other);
    if (mode == TCommandJournal::redoing)
      self.CopyGeometry(*other);
  }
  return 1;
}

// A copy of the curve's attributes and geometry into `other`, or into a new
// curve of its class; null when `other` is of another class.
template <class Curve> TEntity* CopyCurveAttributes(const Curve& self, TEntity* other)
{
  Curve* target = other ? dynamic_cast<Curve*>(other) : new Curve;
  if (!target)
    return nullptr;
  self.TEntity::CopyAttributesTo(target);
  target->CopyGeometry(self);
  return target;
}

// The info lines into `text` and the output pane: 1.
int ReportInfoText(const char* lines, std::string& text);

// The end, middle and centre snaps of a curve, in that order.
void SnapToCurvePoints(const TEntity1D& curve, const T3DPoint& middle, const T3DPoint& centre, int modes,
                       const T3DPoint& cursor, IViewMapping* view, double& best, T3DPoint& out, int& outKind);
