// Clipping of pixel segments and polygons to the coordinate range that
// devices accept (Liang-Barsky), and the rounding of clipped points.
#pragma once

#include <vector>

#include "foundation/GeometryTypes.h"
#include "platform/core/DrawDevice.h"

// Devices take coordinates from -8191 to 8192.
constexpr CRect GDI_LIMIT_RECT{-8191, -8191, 8192, 8192};

// 0 when nothing of the segment lies in the rectangle (x1, y1 minimum,
// x2, y2 maximum); else 1, plus 4 when the end was moved and 2 when the
// start was moved.
int ClipSegmentToRect(double& x0, double& y0, double& x1, double& y1, const T2DRect& rect);
// The same for integer pixels; clipped ends are rounded half away from zero.
int ClipIntSegment(CPoint& a, CPoint& b, const CRect& rect);
// Clips the closed polygon of n points (x, y pairs) to the rectangle;
// the result, rounded to pixels, replaces out (empty when nothing is left).
void ClipPolygonToRect(const double* xy, int n, const T2DRect& rect, std::vector<CPoint>& out);
// 1 when an x coordinate of either rectangle lies in the other's x range,
// or a y coordinate in the other's y range.
int RangesOverlap(const CRect& a, const CRect& b);
CPoint RoundPoint(double x, double y);

inline T2DRect ToDoubleRect(const CRect& r)
{
  return T2DRect(r.left, r.top, r.right, r.bottom);
}
