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
// False for parallel directions (out untouched), else true and the point
// where the line through p1 along d1 meets the one through p2 along d2.
bool RayIntersection(const TPlanePoint& p1, const TPlanePoint& d1, const TPlanePoint& p2, const TPlanePoint& d2,
                     TPlanePoint& out);
// 1 and the foot of the perpendicular from p on the line ab; 0 with out = a
// when a and b coincide (there is no line).
int ProjectPointOnLine(const TPlanePoint& p, const TPlanePoint& a, const TPlanePoint& b, TPlanePoint* out);
// Centre and radius of the inscribed circle. Three points on a line have
// none: radius 0 and the centre between the first two distinct points.
void TriangleIncircle(const TPlanePoint& p0, const TPlanePoint& p1, const TPlanePoint& p2, TPlanePoint& centre,
                      double& radius);
// 1 inside the first contour and inside or on none of the others, 2 on the
// first when it is the only one, else 0.
int PointInContours(const std::vector<std::vector<TPlanePoint>>& contours, const TPlanePoint& q);
// Where b lies against a: 0 outside, 1 inside, 3 crossing it, -1 all of b on
// a with nothing to decide.
int ClassifyContour(const std::vector<TPlanePoint>& a, const std::vector<TPlanePoint>& b);
// Shoelace area, positive for a counter-clockwise loop.
double SignedArea(const std::vector<TPlanePoint>& contour);

// True when some two sides of the closed polylines cross or touch other
// than at the vertex two neighbouring sides of one loop share; a sweep over
// the sides sorted by their lowest x, not a test of every pair.
bool ContoursCrossOrTouch(const std::vector<std::vector<TPlanePoint>>& loops, const std::vector<bool>& closed);

} // namespace Tarq
