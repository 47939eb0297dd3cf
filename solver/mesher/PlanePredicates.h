// Plane predicates of the mesher. Orient2D and InCircle are exact in sign
// (a floating-point filter, then exact expansion arithmetic), so that the
// triangulation never contradicts itself on co-circular or collinear nodes.
#pragma once

#include <vector>

namespace Tarq {

struct TPlanePoint {
  double x = 0, y = 0;
};

// > 0 when a, b, c turn counter-clockwise, < 0 clockwise, 0 collinear.
double Orient2D(const TPlanePoint& a, const TPlanePoint& b, const TPlanePoint& c);
// > 0 when d lies inside the circle through the counter-clockwise a, b, c.
double InCircle(const TPlanePoint& a, const TPlanePoint& b, const TPlanePoint& c, const TPlanePoint& d);

// 16 for parallel lines (out untouched), else 1 and the intersection.
int LineIntersection(const TPlanePoint& a1, const TPlanePoint& a2, const TPlanePoint& b1, const TPlanePoint& b2,
                     TPlanePoint* out);
// 0 no common point, 1 one point (out1), 16 a collinear overlap (out1, out2).
int SegmentIntersection(const TPlanePoint& a, const TPlanePoint& b, const TPlanePoint& c, const TPlanePoint& d,
                        TPlanePoint* out1, TPlanePoint* out2);
// Centre and radius of the circle through three points; collinear points
// give the midpoint of the first two distinct ones.
void TriangleCircumcircle(const TPlanePoint& p0, const TPlanePoint& p1, const TPlanePoint& p2, TPlanePoint& centre,
                          double& radius);
bool PointOnSegment(const TPlanePoint& a, const TPlanePoint& b, const TPlanePoint& p);
// 0 outside, 1 inside, 2 on the contour.
int PointInContour(const std::vector<TPlanePoint>& contour, const TPlanePoint& q);
// Shoelace area, positive for a counter-clockwise loop.
double SignedArea(const std::vector<TPlanePoint>& contour);

// True when some two sides of the closed polylines cross or touch other
// than at the vertex two neighbouring sides of one loop share; a sweep over
// the sides sorted by their lowest x, not a test of every pair.
bool ContoursCrossOrTouch(const std::vector<std::vector<TPlanePoint>>& loops, const std::vector<bool>& closed);

} // namespace Tarq
