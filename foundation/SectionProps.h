// Area, centroid, moments of inertia, principal axes and plastic moduli of
// regions bounded by polygons, from the exact integrals of the triangles
// (and circular sectors) that their edges form with an anchor point.
#pragma once

#include "foundation/Polygon.h"

class CArchive;
class TExArrayPolygon2D;
struct TArcRecord;

// Integrals over a signed plane piece of 1, x, y, xy, x^2, y^2, xy^2, x^2y,
// x^3 and y^3, in this order.
struct TAreaMoments {
  double m[10] = {};

  double Area() const { return m[0]; }
  void Add(const TAreaMoments& o)
  {
    for (int i = 0; i < 10; ++i)
      m[i] += o.m[i];
  }
};

// The section-property record.
struct TSectionProps {
  enum Index {
    RefX = 0, // the centroid in the contours' coordinates before centring
    RefY = 1,
    CentroidX = 2, // centroid from the reference point (0 once computed)
    CentroidY = 3,
    Area = 4,
    Sy = 5,  // first moment, integral of y dA, about the current origin
    Sx = 6,  // integral of x dA
    Ixx = 7, // integral of y^2 dA
    Iyy = 8, // integral of x^2 dA
    Ixy = 9, // integral of xy dA
    I1 = 10, // principal moments
    I2 = 11,
    Torsion = 12,  // filled by the section shapes
    Angle = 13,    // principal angle, radians
    Rotation = 14, // rotation still to be applied to the contours
    Extra1 = 15,   // 15 to 18 are kept by the section shapes
    Extra2 = 16,
    PointX = 17,
    PointY = 18,
  };
  static constexpr int kVersionExtras = 0x070906; // 15 and 16 read from later files
  static constexpr int kVersionPoint = 0x080214;  // 17 and 18 read from later files

  double v[19] = {};

  double& operator[](int i) { return v[i]; }
  double operator[](int i) const { return v[i]; }

  // Stores all nineteen values; loads the ones the file's layout holds,
  // as told by the version of the geometry classes in the file being read.
  void Serialize(CArchive& ar, int geometryFileVersion);
};

// Signed: positive when p1, p2, p3 run counterclockwise.
void TriangleSectionProperties(const T2DPoint& p1, const T2DPoint& p2, const T2DPoint& p3, TAreaMoments& out);
// The first six integrals of the sector between a0 and a1 (signed by the
// angle span).
void SectorSectionProperties(const TArcRecord& arc, TAreaMoments& out);

// 0 when the polygon has no area (out is then the mean of its vertices).
int PolygonCentroid(T2DPoint& out, const T2DPointArray& polygon);

// Area, centroid and first moments. 0, with the record and the contours
// untouched, for an empty set or a set without area.
int PolygonsAreaProperties(TPolygonArray& contours, TSectionProps& props, bool centre);
// Also second moments, principal moments and angle; rotate turns the
// contours onto the principal axes.
int PolygonsSectionProperties(TPolygonArray& contours, TSectionProps& props, bool centre, bool rotate);
void RotatePolygons(TPolygonArray& contours, TSectionProps& props);
void RotateContours(TExArrayPolygon2D& region, TSectionProps& props);

// The parts of a polygon on either side of a*x + b*y + c = 0; a vertex on
// the line goes to both.
int SplitPolygonByLine(double a, double b, double c, const T2DPointArray& polygon, T2DPointArray& negative,
                       T2DPointArray& positive);
double AreaLeftOfX(const TPolygonArray& contours, double x0);
double AreaBelowY(const TPolygonArray& contours, double y0);

// Plastic neutral axes (each splits the area in halves) and plastic moduli.
struct TPlasticModuli {
  double zHorizontal = 0.0; // about the horizontal axis y = yAxis
  double zVertical = 0.0;   // about the vertical axis x = xAxis
  double xAxis = 0.0;
  double yAxis = 0.0;
};

enum {
  PLASTIC_FAILED = 0, // no area, or the axis search did not converge
  PLASTIC_OK = 1,
};
// On failure the record is all zeros.
int PlasticSectionModuli(const TPolygonArray& contours, TPlasticModuli& out);
