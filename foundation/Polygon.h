// Straight-edged plane contours and the tests on them: area, bounds,
// containment, self-intersection, and their drawing.
#pragma once

#include <memory>
#include <vector>

#include "foundation/GeometryArray.h"
#include "foundation/GeometryTypes.h"
#include "platform/core/RuntimeClass.h"

class IDoubleDC;

using T2DPointArray = TGeomArray<T2DPoint>;
using T3DPointArray = TGeomArray<T3DPoint>;

// Vertices in order, the last joining back to the first. Counterclockwise
// order gives a positive area. A solid contour adds area, a hole removes it.
class TPolygon2D : public CObject, public T2DPointArray {
public:
  int m_solid = 1;

  // The point array's form: a count, then the points.
  void Serialize(CArchive& ar) override;
};

// A region's contours, owned; entries may be null.
using TPolygonArray = std::vector<std::unique_ptr<TPolygon2D>>;

// Half the sum of the cross products over all edges, the closing one too.
double PolygonSignedArea(const T2DPointArray& p);
void ReversePolygon(T2DPointArray& p);
void ReversePoint3DArray(T3DPointArray& points);
// Bounds start from the empty rectangle; null contours are skipped.
void GetPolygonBounds(T2DRect& out, const T2DPointArray& p);
void GetPolygonsBounds(T2DRect& out, const TPolygonArray& contours);

enum { POINT_OUTSIDE = 0, POINT_INSIDE = 1, POINT_ON_EDGE = 2 };
// 0 outside, 1 inside, 2 on an edge. Inside means a non-zero winding
// number, so both lobes of a figure-eight are inside.
int PointInPolygon(const T2DPointArray& p, const T2DPoint& q);
// Inside or on the first contour, or inside another solid one, and neither
// inside nor on a hole. An empty set is a programming error.
bool PointInRegion(const TPolygonArray& contours, const T2DPoint& q);
bool IsPolygonSelfIntersecting(const T2DPointArray& p);
// Inner lies inside outer without touching it.
bool PolygonInsidePolygon(const T2DPointArray& outer, const T2DPointArray& inner);

// Outlines every contour, or fills them together (holes as the context's
// fill mode shows them).
void DrawFilledPolygons(IDoubleDC& dc, const TPolygonArray& contours, bool outlineOnly);
