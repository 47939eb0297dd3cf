// Small double-precision value types of plane and space geometry: points,
// rectangles, segments, boxes and rigid frames. Their layouts are fixed:
// archive formats and other records read them field by field.
#pragma once

#include <cstdint>

class CArchive;

struct T2DPoint {
  double x = 0.0;
  double y = 0.0;

  T2DPoint() = default;
  T2DPoint(double px, double py) : x(px), y(py) {}

  T2DPoint& operator+=(const T2DPoint& p)
  {
    x += p.x;
    y += p.y;
    return *this;
  }
  T2DPoint Add(const T2DPoint& p) const { return {x + p.x, y + p.y}; }
  double GetSquaredLength() const { return x * x + y * y; }
  double Length() const;
};

inline T2DPoint operator+(const T2DPoint& a, const T2DPoint& b)
{
  return {a.x + b.x, a.y + b.y};
}
inline T2DPoint operator-(const T2DPoint& a, const T2DPoint& b)
{
  return {a.x - b.x, a.y - b.y};
}
inline bool operator==(const T2DPoint& a, const T2DPoint& b)
{
  return a.x == b.x && a.y == b.y;
}
inline T2DPoint ScaleVector2D(double s, const T2DPoint& p)
{
  return {s * p.x, s * p.y};
}
double Distance2D(const T2DPoint& p, const T2DPoint& q);

struct T3DPoint {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  T3DPoint() = default;
  T3DPoint(double px, double py, double pz) : x(px), y(py), z(pz) {}

  void InitFrom2DPoint(const T2DPoint& p)
  {
    x = p.x;
    y = p.y;
    z = 0.0;
  }
  T3DPoint Add(const T3DPoint& p) const { return {x + p.x, y + p.y, z + p.z}; }
  T3DPoint Subtract(const T3DPoint& p) const { return {x - p.x, y - p.y, z - p.z}; }
  T3DPoint& operator-=(const T3DPoint& p)
  {
    x -= p.x;
    y -= p.y;
    z -= p.z;
    return *this;
  }
  T3DPoint Negate() const { return {-x, -y, -z}; }
  T3DPoint CrossProduct(const T3DPoint& o) const
  {
    return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
  }
  double Dot(const T3DPoint& o) const { return x * o.x + y * o.y + z * o.z; }
  double Length() const;
};

inline bool operator==(const T3DPoint& a, const T3DPoint& b)
{
  return a.x == b.x && a.y == b.y && a.z == b.z;
}
inline T3DPoint ScaleVector3D(double s, const T3DPoint& p)
{
  return {s * p.x, s * p.y, s * p.z};
}

// Archive form: x, y, z as three 8-byte doubles.
void WriteT3DPoint(CArchive& ar, const T3DPoint& p);
void ReadT3DPoint(CArchive& ar, T3DPoint& p);

// Lower corner (x1, y1), upper corner (x2, y2). The empty rectangle has the
// lower corner at +DBL_MAX and the upper at -DBL_MAX, so that the first
// union with any rectangle gives that rectangle.
struct T2DRect {
  double x1 = 0.0;
  double y1 = 0.0;
  double x2 = 0.0;
  double y2 = 0.0;

  T2DRect() = default;
  T2DRect(double ax1, double ay1, double ax2, double ay2);
  T2DRect(const T2DPoint& a, const T2DPoint& b);

  void Copy(const T2DRect& o) { *this = o; }
  void SetNormalized(double ax1, double ay1, double ax2, double ay2);
  void Normalize();

  double GetWidth() const { return x2 - x1; }
  double GetHeight() const { return y2 - y1; }
  T2DPoint GetSize() const { return {GetWidth(), GetHeight()}; }
  T2DPoint GetMinCorner() const { return {x1, y1}; }
  T2DPoint GetMaxCorner() const { return {x2, y2}; }
  T2DPoint GetCenter() const { return {(x1 + x2) / 2, (y1 + y2) / 2}; }
  // 0 (x1, y1), 1 (x2, y1), 2 (x2, y2), 3 (x1, y2); (0, 0) for any other.
  T2DPoint GetCorner(int i) const;

  void InflateBy(double dx, double dy);
  void Inflate(const T2DPoint& p);
  void InflateByFraction(double f);
  void OffsetByPoint(const T2DPoint& p);

  void Union(const T2DRect& o);
  T2DRect GetUnion(const T2DRect& o) const;
  bool Contains(const T2DRect& o) const;
  // True when a corner of one rectangle lies inside or on the other; two
  // rectangles crossing like a plus sign do not intersect in this sense.
  bool Intersects(const T2DRect& o) const;

  void SetEmpty();
  bool IsEmpty() const;

  // Bounds of rect turned about the world origin by angle (radians); an
  // angle within float precision of zero gives rect itself.
  static void GetRotatedBounds(T2DRect& out, const T2DRect& rect, double angle);
};

// A start point and a vector; also the line through a point with a direction.
struct T2DSegment {
  T2DPoint start;
  T2DPoint vector;

  T2DPoint GetEndPoint() const { return start + vector; }
  // Moved sideways by the distance along the left normal of its direction
  // (unchanged when it has no direction).
  T2DSegment GetOffset(double distance) const;
};

// Planar rigid frame, eight doubles: the rows (Xx, Yx, Ox) and (Xy, Yy, Oy)
// of the local-to-world map, then the inverse translation (Tx, Ty).
struct T2DFrame {
  double xx = 1.0, yx = 0.0, ox = 0.0;
  double xy = 0.0, yy = 1.0, oy = 0.0;
  double tx = 0.0, ty = 0.0;

  void SetFromAngle(const T2DPoint& origin, double angle);
  // X towards point (a direction shorter than 1e-10 stays unnormalised).
  void SetFromTwoPoints(const T2DPoint& origin, const T2DPoint& point);
  void SetFromSegment(const T2DSegment& segment);
  void SetOrigin(const T2DPoint& origin);

  T2DPoint GetOrigin() const { return {ox, oy}; }
  T2DPoint GetXAxis() const { return {xx, xy}; }
  T2DPoint GetYAxis() const { return {yx, yy}; }
  T2DPoint PointToWorld(const T2DPoint& local) const;
  T2DPoint PointToLocal(const T2DPoint& world) const;
};

// Row-major 3x3 affine matrix: columns X axis, Y axis, origin; last row 0 0 1.
struct TAffine2D {
  double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

  void SetFromAxes(const T2DPoint& origin, const T2DPoint& xAxis, const T2DPoint& yAxis);
  double GetDeterminant() const;
  // Adjugate over det; a det of 0 stands for the computed determinant.
  void GetInverse(TAffine2D& out, double det) const;
  T2DPoint TransformPoint(const T2DPoint& p) const;
};

// Row-major 2x2 matrix (a b / c d).
struct TMatrix2x2 {
  double a = 0.0, b = 0.0, c = 0.0, d = 0.0;

  double GetDeterminant() const { return a * d - c * b; }
  // (d, -b, -c, a) over det; a det of 0 stands for the computed determinant.
  void GetInverse(TMatrix2x2& out, double det) const;
  // The larger value first; angle is the direction of the second value's
  // eigenvector (0 when the first value equals d). Returns 1.
  int GetEigenValues(double (&values)[2], double& angle) const;
};

struct T3DBox {
  T3DPoint min;
  T3DPoint max;

  T3DPoint GetCenter() const;
  void SetEmpty();
  // Empty: the minimum corner at the largest double, the maximum at the
  // most negative, so that the first Extend gives a box of one point.
  void Reset() { SetEmpty(); }
  // Stores both corners, then orders them per axis.
  void Set(double x1, double y1, double z1, double x2, double y2, double z2);
  void Normalize();
  void Extend(const T3DPoint& p);
};

bool IsBoxEmpty(const T3DBox& box);

// Rigid local frame: a 3x4 row-major matrix (rows R[r][0..2], t[r]) whose
// columns 0-2 are the local axes in world coordinates and column 3 the
// origin, followed by the inverse origin -(R^T t). The fifteen doubles read
// as a column-major 4x4 matrix are therefore the world-to-local transform.
struct T3DFrame {
  double m[15];

  T3DFrame();

  double R(int row, int col) const { return m[row * 4 + col]; }
  T3DPoint GetOrigin() const { return {m[3], m[7], m[11]}; }
  T3DPoint GetInverseOrigin() const { return {m[12], m[13], m[14]}; }
  T3DPoint GetAxis(int col) const { return {m[col], m[4 + col], m[8 + col]}; }
  // Frame whose Z axis is the normal at the origin.
  void SetFromNormal(const T3DPoint& origin, const T3DPoint& normal);
  // Frame with X towards onX and onXY in its XY plane (Gram-Schmidt).
  void SetFromThreePoints(const T3DPoint& origin, const T3DPoint& onX, const T3DPoint& onXY);

  // Turns X and Y about Z by the angle of the given sine and cosine.
  void RotateAboutZ(double sin, double cos);
  // Turns the axes about the unit axis (in local coordinates) by the angle
  // of the given sine and cosine; the origin stays.
  void Rotate(const T3DPoint& axis, double sin, double cos);
  void Scale(double sx, double sy, double sz);
  // Transposed axes, with origin and inverse translation swapped.
  void GetInverse(T3DFrame& out) const;
  // This frame becomes this * other (other is expressed in this frame).
  void Compose(const T3DFrame& other);
};

void CopyFrame(T3DFrame& dst, const T3DFrame& src);
void SetFrameOrigin(T3DFrame& frame, const T3DPoint& t);
// Frame b expressed in frame a.
void GetRelativeFrame(T3DFrame& out, const T3DFrame& a, const T3DFrame& b);

// 3x4 row-major matrix of twelve doubles (a T3DFrame maps local to world).
T3DPoint TransformPointRowMajor(const double* m, const T3DPoint& p);
T3DPoint RotatePointRowMajor(const double* m, const T3DPoint& p);
// 4x4 column-major matrix (OpenGL order); the fourth row is ignored.
T3DPoint TransformPoint(const double* m, const T3DPoint& p);

// Six doubles in a row: end forces or displacements of a beam end, and
// other six-component vectors.
struct TVector6 {
  double v[6] = {0, 0, 0, 0, 0, 0};
};

void ClearSixDoubleRecord(TVector6& r);
void AssignVector6(TVector6& dst, const TVector6& src);

// The i-th double of a record that begins with doubles; the caller keeps i
// in range.
double* GetDoubleAt(T3DPoint& p, int i);
double GetDoubleValueAt(const T3DPoint& p, int i);
double* GetDoubleAt(TVector6& r, int i);
double GetDoubleValueAt(const TVector6& r, int i);

// Three-way unsigned comparison for sorting: -1, 0 or 1.
int CompareUInt32(std::uint32_t a, std::uint32_t b);

// The quarter turn 0-3 whose centre k*pi/2 lies nearest to the angle: 0
// around 0, 1 around pi/2, 2 around pi, 3 around -pi/2 (windows of width
// pi/2 from -pi/4, 1e-8 tolerance). Beams and sections both use it.
int GetAngleQuadrant(double angle);
