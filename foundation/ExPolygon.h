// Plane contours whose edges may be circular arcs, and regions made of them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/Polygon.h"

struct TSectionProps;

// A contour vertex. A non-zero bulge b = tan(theta/4) starts an arc to the
// next vertex: counterclockwise when positive, a half circle when |b| = 1.
struct TEx2DPoint {
  // The vertex lies at infinity; x and y are a direction.
  static constexpr std::uint32_t kDirection = 0x8000000;

  double x = 0.0;
  double y = 0.0;
  double bulge = 0.0;
  std::uint32_t flags = 0;

  TEx2DPoint() = default;
  TEx2DPoint(const T2DPoint& p, double b) : x(p.x), y(p.y), bulge(b) {}
  T2DPoint Point() const { return {x, y}; }
  bool IsDirection() const { return (flags & kDirection) != 0; }
};

// The arc of one contour edge. [a0, a1] is its counterclockwise angular
// range; direction 1 walks it from a0 (counterclockwise), 0 from a1.
struct TArcRecord {
  T2DPoint centre;
  T2DPoint start;
  T2DPoint end;
  double radius = 0.0;
  double a0 = 0.0;
  double a1 = 0.0;
  int direction = 1;

  T2DPoint PointAt(double offset) const;
  void GetBounds(T2DRect& out) const;
};

// Points along the arc from its start vertex to its end vertex.
void ArcToPoints(const TArcRecord& arc, T2DPointArray& out, double stepDegrees);

// Centre of the circle through a, m and b; false when the three are on one
// line.
bool ArcCentreThroughPoints(const T2DPoint& a, const T2DPoint& m, const T2DPoint& b, T2DPoint& centre);
void DrawArcThroughPoints(IDoubleDC& dc, const T2DPoint& a, const T2DPoint& m, const T2DPoint& b,
                          bool counterclockwise);

// A contour of straight and arc edges. The full circle is two vertices at
// the same place, the first holding the radius in its bulge (its sign the
// direction) and lying on the circle at angle 0.
class TExPolygon2D : public CObject, public TGeomArray<TEx2DPoint> {
public:
  enum { kClosed = 1, kFromSolid = 2 };
  int m_flags = kClosed;

  TExPolygon2D() = default;
  TExPolygon2D(const TExPolygon2D& other) = default;
  TExPolygon2D& operator=(const TExPolygon2D& other) = default;

  // From straight contour: flags 3 when it is solid, else 1.
  void CopyConstruct(const TPolygon2D& polygon);
  void Assign(const TExPolygon2D& other) { *this = other; }

  bool IsClosed() const { return (m_flags & kClosed) != 0; }
  bool IsStraight() const;
  bool IsCircle() const;
  // Centre of the full circle form.
  T2DPoint CircleCentre() const;
  // Number of edges: one for a full circle.
  int GetEdgeCount() const;

  // The arc of edge i; 0 when it is straight, out of range, or has no centre.
  int GetArc(int i, T2DPoint& centre, T2DPoint& start, T2DPoint& end, double& radius, double& a0, double& a1,
             int& direction) const;
  int GetArcRecord(int i, TArcRecord& record) const;

  double GetLength() const;
  void GetBounds(T2DRect& out) const;
  // Appends the vertices with every arc replaced by points on it, at most
  // stepDegrees apart (never less than one degree).
  int Discretize(T2DPointArray& out, double stepDegrees) const;
  // Parallel contour at distance d (positive inwards of a counterclockwise
  // contour), per edge when perEdge is given.
  int OffsetContour(TExPolygon2D& out, double d, const double* perEdge) const;
  // Appends an arc of radius r (the shorter one; clockwise when r < 0) from
  // the last vertex to p; reaching the first vertex closes the contour.
  int AddArcTo(double r, const T2DPoint& p);
  // Length along the contour to a point on it, and the edge holding it.
  int GetAbscissaAtPoint(const T2DPoint& p, double& length, int& edge) const;
  // Unit tangent at vertex a, of the edge leaving it or of the one reaching it.
  void GetTangent(T2DPoint& out, int a, bool outgoing) const;
  void Draw(IDoubleDC& dc) const;

  // Count (int32), then x, y and bulge of every vertex, then the flags (int16).
  void Serialize(CArchive& ar) override;
};

int BuildCircleContour(const T2DPoint& centre, double r, TExPolygon2D& out, bool asArcs);

// A region of contours with arcs; owns them, entries may be null.
class TExArrayPolygon2D : public CObject {
public:
  TExArrayPolygon2D() = default;
  TExArrayPolygon2D(const TExArrayPolygon2D& other) { Assign(other); }
  TExArrayPolygon2D& operator=(const TExArrayPolygon2D& other)
  {
    Assign(other);
    return *this;
  }
  ~TExArrayPolygon2D() override = default;

  int GetSize() const { return static_cast<int>(m_contours.size()); }
  // Null for a null entry; an index outside the set is a programming error.
  TExPolygon2D* GetAt(int i) const;
  int Add(std::unique_ptr<TExPolygon2D> contour);
  void RemoveAll() { m_contours.clear(); }

  void ConstructCopy(const TPolygon2D& polygon);
  void ConstructFromContours(const TPolygonArray& polygons);
  void ConstructFromContour(const TExPolygon2D& contour);
  void Assign(const TExArrayPolygon2D& other);

  // Vertices of all contours, a full circle counting one.
  int GetVertexCount() const;
  void Draw(IDoubleDC& dc) const;
  int GetAbscissaAtPoint(const T2DPoint& p, double& length, int& contour, int& edge) const;

  // Area, centroid and first moments (see section properties).
  int GetAreaProperties(TSectionProps& props, bool centre);
  int GetSectionProperties(TSectionProps& props, bool centre, bool rotate);

  // Count (int32), then per entry a byte (1 a contour follows, 0 null).
  void Serialize(CArchive& ar) override;

private:
  std::vector<std::unique_ptr<TExPolygon2D>> m_contours;
};

// An outer full circle of radius a and an inner clockwise one of radius
// a - w about the same centre.
int BuildRingContours(const T2DPoint& centre, double a, double w, TExArrayPolygon2D& out);
