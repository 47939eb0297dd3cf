// The entities of the DXF model: what each reads, draws and writes back.
#pragma once

#include "dxf/DxfFilter.h"

// Builds an entity of a DXF name; null for a kind the model does not keep.
std::unique_ptr<TDxfEntity> CreateDxfEntity(const std::string& name);

class TDxfLine : public TDxfEntity {
public:
  const char* GetDxfName() const override { return "LINE"; }
  int ReadPairs(const std::vector<TDxfPair>& pairs) override;
  int Draw(TDoubleDC* dc, int flags) override;
  T2DRect GetExtents(TViewState* view) const override;
  int GetPointCount() const override { return 2; }
  T3DPoint GetPoint(int i) const override { return i == 0 ? m_start : m_end; }
  std::unique_ptr<TDxfEntity> Clone(TDxfFilter* target) const override;
  T3DPoint m_start, m_end;
};

class TDxfPoint : public TDxfEntity {
public:
  const char* GetDxfName() const override { return "POINT"; }
  int ReadPairs(const std::vector<TDxfPair>& pairs) override;
  int Draw(TDoubleDC* dc, int flags) override;
  T2DRect GetExtents(TViewState* view) const override;
  int GetPointCount() const override { return 1; }
  T3DPoint GetPoint(int) const override { return m_point; }
  std::unique_ptr<TDxfEntity> Clone(TDxfFilter* target) const override;
  T3DPoint m_point;
};

class TDxfCircle : public TDxfEntity {
public:
  const char* GetDxfName() const override { return "CIRCLE"; }
  int ReadPairs(const std::vector<TDxfPair>& pairs) override;
  int Draw(TDoubleDC* dc, int flags) override;
  T2DRect GetExtents(TViewState* view) const override;
  int GetPointCount() const override { return 1; }
  T3DPoint GetPoint(int) const override { return m_centre; }
  std::unique_ptr<TDxfEntity> Clone(TDxfFilter* target) const override;
  T3DPoint m_centre;
  double m_radius = 1;
};

// Angles in degrees, counter-clockwise from start to end.
class TDxfArc : public TDxfCircle {
public:
  const char* GetDxfName() const override { return "ARC"; }
  int ReadPairs(const std::vector<TDxfPair>& pairs) override;
  int Draw(TDoubleDC* dc, int flags) override;
  T2DRect GetExtents(TViewState* view) const override;
  int GetPointCount() const override { return 3; }
  // Centre, start and end point.
  T3DPoint GetPoint(int i) const override;
  std::unique_ptr<TDxfEntity> Clone(TDxfFilter* target) const override;
  double m_start = 0, m_end = 360;
};

// Drawn as a polyline of parameter steps of at most 5 degrees.
class TDxfEllipse : public TDxfEntity {
public:
  const char* GetDxfName() const override { return "ELLIPSE"; }
  int ReadPairs(const std::vector<TDxfPair>& pairs) override;
  int Draw(TDoubleDC* dc, int flags) override;
  T2DRect GetExtents(TViewState* view) const override;
  std::unique_ptr<TDxfEntity> Clone(TDxfFilter* target) const override;
  std::vector<T3DPoint> Tessellate() const;
  T3DPoint m_centre, m_major{1, 0, 0};
  double m_ratio = 1, m_start = 0, m_end = 6.283185307179586;
};

// SOLID (filled, corners 1 2 4 3 around) and 3DFACE (outline).
class TDxfSolid : public TDxfEntity {
public:
  const char* GetDxfName() const override { return "SOLID"; }
  int ReadPairs(const std::vector<TDxfPair>& pairs) override;
  int Draw(TDoubleDC* dc, int flags) override;
  T2DRect GetExtents(TViewState* view) const override;
  int GetPointCount() const override { return 4; }
  T3DPoint GetPoint(int i) const override { return m_corner[i & 3]; }
  std::unique_ptr<TDxfEntity> Clone(TDxfFilter* target) const override;
  // The outline in perimeter order, 3 points for a triangle.
  std::vector<T3DPoint> Outline() const;
  T3DPoint m_corner[4];
};

class TDxfFace : public TDxfSolid {
public:
  const char* GetDxfName() const override { return "3DFACE"; }
  int ReadPairs(const std::vector<TDxfPair>& pairs) override;
  int Draw(TDoubleDC* dc, int flags) override;
  std::unique_ptr<TDxfEntity> Clone(TDxfFilter* target) const override;
  int m_flags = 0;
};

// TEXT: 72 horizontal (0 left, 1 centre, 2 right, 3 aligned, 4 middle, 5
// fit), 73 vertical (0 baseline, 1 bottom, 2 middle, 3 top); the second
// point places the text when either is non-zero and it was given.
class TDxfText : public TDxfEntity {
public:
  const char* GetDxfName() const override { return "TEXT"; }
  int ReadPairs(const std::vector<TDxfPair>& pairs) override;
  int Draw(TDoubleDC* dc, int flags) override;
  T2DRect GetExtents(TViewState* view) const override;
  int GetPointCount() const override { return 1; }
  T3DPoint GetPoint(int) const override { return Placement(); }
  std::unique_ptr<TDxfEntity> Clone(TDxfFilter* target) const override;
  T3DPoint Placement() const;
  T3DPoint m_at, m_second;
  bool m_hasSecond = false;
  double m_height = 1, m_angle = 0; // degrees
  int m_horizontal = 0, m_vertical = 0;
  std::string m_text;
};

// MTEXT: 71 attachment 1-9 (top left ... bottom right); the text in UTF-8
// with its format codes, the 3-chunks joined before the 1.
class TDxfMText : public TDxfEntity {
public:
  const char* GetDxfName() const override { return "MTEXT"; }
  int ReadPairs(const std::vector<TDxfPair>& pairs) override;
  int Draw(TDoubleDC* dc, int flags) override;
  T2DRect GetExtents(TViewState* view) const override;
  int GetPointCount() const override { return 1; }
  T3DPoint GetPoint(int) const override { return m_at; }
  std::unique_ptr<TDxfEntity> Clone(TDxfFilter* target) const override;
  // The lines of the text without format codes.
  std::vector<std::string> PlainLines() const;
  T3DPoint m_at;
  double m_height = 1, m_width = 0, m_angle = 0; // degrees
  int m_attachment = 1;
  std::string m_text;
};

struct TDxfVertex {
  T3DPoint p;
  double bulge = 0;
};

// LWPOLYLINE and POLYLINE with their vertices; a polyface mesh (flag 64)
// keeps its faces as vertex numbers (1-based, negative for a hidden edge).
class TDxfPolyline : public TDxfEntity {
public:
  const char* GetDxfName() const override { return m_light ? "LWPOLYLINE" : "POLYLINE"; }
  int ReadPairs(const std::vector<TDxfPair>& pairs) override;
  // One VERTEX of a POLYLINE.
  void AddVertexPairs(const std::vector<TDxfPair>& pairs);
  int Draw(TDoubleDC* dc, int flags) override;
  T2DRect GetExtents(TViewState* view) const override;
  int GetPointCount() const override { return int(m_vertices.size()); }
  T3DPoint GetPoint(int i) const override;
  std::unique_ptr<TDxfEntity> Clone(TDxfFilter* target) const override;
  bool IsClosed() const { return (m_flags & 1) != 0; }
  bool IsPolyface() const { return (m_flags & 64) != 0; }
  // Vertices with the arcs of their bulges replaced by chords of at most
  // `stepDegrees`; closed adds the first at the end.
  std::vector<T3DPoint> Tessellate(double stepDegrees) const;
  bool m_light = true;
  int m_flags = 0;
  double m_elevation = 0;
  std::vector<TDxfVertex> m_vertices;
  std::vector<std::array<int, 4>> m_faces;
};

// SPLINE: kept as read; drawn through the installed spline evaluator.
class TDxfSpline : public TDxfEntity {
public:
  const char* GetDxfName() const override { return "SPLINE"; }
  int ReadPairs(const std::vector<TDxfPair>& pairs) override;
  int Draw(TDoubleDC* dc, int flags) override;
  T2DRect GetExtents(TViewState* view) const override;
  int GetPointCount() const override { return int(m_control.size()); }
  T3DPoint GetPoint(int i) const override;
  std::unique_ptr<TDxfEntity> Clone(TDxfFilter* target) const override;
  // The knot vector fits the degree and the control points and never
  // decreases.
  bool IsValid() const;
  int m_flags = 0, m_degree = 3;
  std::vector<double> m_knots, m_weights;
  std::vector<T3DPoint> m_control, m_fit;
};

// An edge of a hatch boundary path: 1 line, 2 circular arc, 3 elliptic
// arc, 4 spline; angles in degrees as the file gives them.
struct TDxfHatchEdge {
  int type = 1;
  T2DPoint a, b; // line start and end; arc or ellipse centre and major axis end
  double radius = 0, ratio = 1, start = 0, end = 360;
  int ccw = 1;
  int degree = 3, rational = 0, periodic = 0;
  std::vector<double> knots, weights;
  std::vector<T2DPoint> control;
};

struct TDxfHatchPath {
  int flags = 0; // 2: polyline path
  int closed = 1;
  std::vector<TDxfVertex> vertices;
  std::vector<TDxfHatchEdge> edges;
};

class TDxfHatch : public TDxfEntity {
public:
  const char* GetDxfName() const override { return "HATCH"; }
  int ReadPairs(const std::vector<TDxfPair>& pairs) override;
  int Draw(TDoubleDC* dc, int flags) override;
  T2DRect GetExtents(TViewState* view) const override;
  std::unique_ptr<TDxfEntity> Clone(TDxfFilter* target) const override;
  // Each path as a closed list of points (arcs in steps of at most 15
  // degrees); spline edges need the spline evaluator.
  std::vector<std::vector<T2DPoint>> Outlines() const;
  std::string m_pattern = "SOLID";
  int m_solid = 1;
  std::vector<TDxfHatchPath> m_paths;
};

class TDxfBlock : public TDxfEntity {
public:
  const char* GetDxfName() const override { return "BLOCK"; }
  int ReadPairs(const std::vector<TDxfPair>& pairs) override;
  int Draw(TDoubleDC* dc, int flags) override;
  T2DRect GetExtents(TViewState* view) const override;
  int GetPointCount() const override { return 1; }
  T3DPoint GetPoint(int) const override { return m_base; }
  std::unique_ptr<TDxfEntity> Clone(TDxfFilter* target) const override;
  std::string m_name;
  int m_flags = 0;
  T3DPoint m_base;
  std::vector<std::unique_ptr<TDxfEntity>> m_entities;
};

// INSERT: point = insertion + R(angle) S (block point - base point).
class TDxfInsert : public TDxfEntity {
public:
  const char* GetDxfName() const override { return "INSERT"; }
  int ReadPairs(const std::vector<TDxfPair>& pairs) override;
  int Draw(TDoubleDC* dc, int flags) override;
  T2DRect GetExtents(TViewState* view) const override;
  int GetPointCount() const override { return 1; }
  T3DPoint GetPoint(int) const override { return m_at; }
  std::unique_ptr<TDxfEntity> Clone(TDxfFilter* target) const override;
  // Block point to world, for the insert alone.
  T3DPoint Map(const T3DPoint& p, const T3DPoint& base) const;
  std::string m_name;
  T3DPoint m_at, m_scale{1, 1, 1};
  double m_angle = 0; // degrees
};

// DIMENSION: drawn (and written back) as its geometry block.
class TDxfDimension : public TDxfInsert {
public:
  const char* GetDxfName() const override { return "DIMENSION"; }
  int ReadPairs(const std::vector<TDxfPair>& pairs) override;
  std::unique_ptr<TDxfEntity> Clone(TDxfFilter* target) const override;
  T3DPoint m_defPoint, m_textPoint, m_first, m_second;
  int m_kind = 0;
  std::string m_text;
};
