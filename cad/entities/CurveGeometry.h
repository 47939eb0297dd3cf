// Small plane helpers that the drawing's entities share.
#pragma once

#include <initializer_list>
#include <vector>

#include "cad/ObjectSnap.h"
#include "foundation/Entity.h"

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
