// Plane intersections, projections and distances of lines, segments, circles
// and arcs. Results are small codes: 0 none; bit 1 the first output holds a
// point; bit 2 the second does (3 both); 16 parallel or coincident. Outputs
// may be null.
#pragma once

#include "foundation/GeometryTypes.h"

class IDoubleDC;
class IColorScale;

namespace Geom {
// pi as the framework has always computed it.
extern const double kPi;
// Lengths treated as zero.
constexpr double kZeroLength = 1e-10;
// Coincidence (2^-23).
constexpr double kCoincidence = 1.1920928955078125e-7;
// Tangency of a line and a circle.
constexpr double kTangency = 5.9604644775390625e-7;
// 2^-46, a squared distance below which two points are one.
constexpr double kSameSquared = 1.4210854715202004e-14;
} // namespace Geom

enum {
  INTERSECT_NONE = 0,
  INTERSECT_FIRST = 1,
  INTERSECT_SECOND = 2,
  INTERSECT_BOTH = 3,
  INTERSECT_PARALLEL = 16,
};

// --------------------------------------------------------- lines, segments

// Two lines, each a point and a direction: 1 with the crossing, 0 when
// they are parallel (cross product of the directions below 1e-6).
int IntersectLines2D(const T2DPoint& p1, const T2DPoint& d1, const T2DPoint& p2, const T2DPoint& d2,
                     T2DPoint& out);
int IntersectLinesByPoints2D(const T2DPoint& a1, const T2DPoint& a2, const T2DPoint& b1, const T2DPoint& b2,
                             T2DPoint* out);
// The infinite line a1a2 against the segment b1b2.
int IntersectSegmentWithLine2D(const T2DPoint& a1, const T2DPoint& a2, const T2DPoint& b1, const T2DPoint& b2,
                               T2DPoint* out1, T2DPoint* out2);
// Closed segments; collinear overlapping segments give 16 and the ends of
// the overlap, segments touching end to end 1.
int IntersectSegments2D(const T2DPoint& a, const T2DPoint& b, const T2DPoint& c, const T2DPoint& d,
                        T2DPoint* out1, T2DPoint* out2);
int ProjectPointOnLine3D(const T3DPoint& p, const T3DPoint& a, const T3DPoint& b, T3DPoint* out);
// Distance of p's foot from a along ab; 1 when p lies on the segment.
int ProjectionParameter3D(const T3DPoint& a, const T3DPoint& b, const T3DPoint& p, double* out);
bool IsPointOnSegment3D(const T3DPoint& a, const T3DPoint& b, const T3DPoint& p, double tol);
bool IsPointOnSegment2D(const T2DPoint& a, const T2DPoint& b, const T2DPoint& p, double tol);
bool IsPointOnLine3D(const T3DPoint& a, const T3DPoint& b, const T3DPoint& p);
bool PointsRelativelyEqual(const T3DPoint& p, const T3DPoint& q, double tol);
// Plane z = 0 of the frame whose world-to-local matrix m is column-major.
int IntersectLineWithPlane(const double* m, const T3DPoint& p, const T3DPoint& d, T3DPoint* out);
int IntersectSegments3D(const T3DPoint& a, const T3DPoint& b, const T3DPoint& c, const T3DPoint& d,
                        T3DPoint* out1, T3DPoint* out2);
// Whether p picks the triangle seen through the column-major view matrix;
// out is the picked point on the triangle.
int PickTriangle(const T3DPoint vertices[3], const T3DPoint& p, const double* viewMatrix, T3DPoint* out);

// --------------------------------------------------------- circles, arcs
// Arcs run counterclockwise from a0 to a1 (radians, a0 <= a1).

int IntersectLineCircle2D(const T2DPoint& p1, const T2DPoint& p2, const T2DPoint& centre, double r,
                          T2DPoint* out1, T2DPoint* out2);
int IntersectSegmentCircle2D(const T2DPoint& p1, const T2DPoint& p2, const T2DPoint& centre, double r,
                             T2DPoint* out1, T2DPoint* out2);
int IntersectCircles2D(const T2DPoint& c1, double r1, const T2DPoint& c2, double r2, T2DPoint* out1,
                       T2DPoint* out2);
// flags & 2: the two points of the circle on the line through the centre
// and p; otherwise the tangent points from p.
int CircleTangentPoints(int flags, const T2DPoint& p, const T2DPoint& centre, double r, T2DPoint* out1,
                        T2DPoint* out2);
// The angle of p in the arc's range representation, when p lies on the arc.
int NormalizeArcAngles(const T2DPoint& centre, double r, double a0, double a1, const T2DPoint& p,
                       bool checkRadius, double* out);
int IntersectLineWithArc2D(const T2DPoint& p1, const T2DPoint& p2, const T2DPoint& centre, double r,
                           double a0, double a1, T2DPoint* out1, T2DPoint* out2);
int IntersectSegmentWithArc2D(const T2DPoint& p1, const T2DPoint& p2, const T2DPoint& centre, double r,
                              double a0, double a1, T2DPoint* out1, T2DPoint* out2);
int ArcTangentPoints(int flags, const T2DPoint& p, const T2DPoint& centre, double r, double a0, double a1,
                     T2DPoint* out1, T2DPoint* out2);
int IntersectCircleWithArc2D(const T2DPoint& c1, double r1, const T2DPoint& c2, double r2, double a0,
                             double a1, T2DPoint* out1, T2DPoint* out2);
int IntersectArcs2D(const T2DPoint& c1, double r1, double a0, double a1, const T2DPoint& c2, double r2,
                    double b0, double b1, T2DPoint* out1, T2DPoint* out2);
// Angles of the arc from the start vector s to the end vector e (both from
// the centre); 0 when s is null.
int ArcAngles(const T2DPoint& s, const T2DPoint& e, bool counterclockwise, double* a0, double* a1);
// Length along the arc from its start (or to its end) to p.
int ArcDistanceAtPoint(const T2DPoint& centre, double r, double a0, double a1, bool fromStart,
                       const T2DPoint& p, double* out);
// Circle tangent to the line ab and to the line through c along d at c.
int TangentCircleToTwoLines(const T2DPoint& a, const T2DPoint& b, const T2DPoint& c, const T2DPoint& d,
                            T2DPoint* foot, T2DPoint* centre, double* radius);

// ------------------------------------------------------------------ others

// Orders points by the value a*x + b*y + c of a line (ascending).
struct ComparePointsAlongLine {
  double a, b, c;
  int operator()(const T2DPoint& p, const T2DPoint& q) const;
  bool Less(const T2DPoint& p, const T2DPoint& q) const { return (*this)(p, q) < 0; }
};

// Geometry of a dimension line: kind 0 horizontal (measures along x), 1
// vertical, 2 aligned with the measured points.
struct TQuoteGeometry {
  int kind = 0;
  T3DPoint p1, p2;
  T3DPoint start, end;
  T3DPoint textPoint;

  int SetGeometry(const T3DPoint& a, const T3DPoint& b, int k, const T3DPoint& q);
  int SetPoints(const T3DPoint& a, const T3DPoint& b, const T3DPoint& q);
  int SetPointsOffset(const T3DPoint& a, const T3DPoint& b, double dist);
};

// A vertex of a band fill: a point and the value there.
struct TBandVertex {
  double x = 0, y = 0, z = 0;
  double value = 0;
};

// The point where the value reaches `level` between two vertices: 1, 3 when
// it is the second vertex, 2 when both have that value, 0 when outside.
int InterpolateAtLevel(const TBandVertex& first, const TBandVertex& second, double level, TBandVertex* out);
// Fills a triangle in the colour bands of the scale; 0 for more than three
// vertices.
int FillContourPolygon(IDoubleDC& dc, const IColorScale& scale, const TBandVertex* records, int count);
