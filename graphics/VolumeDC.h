// A drawing context that draws nothing: every point it is given, taken
// through the view state's current matrix, grows a box. Windows draw their
// content into it to learn how far the content reaches, with texts and
// symbols sized for the scale they are shown at. Every primitive that would
// reach the device in the base class is replaced here, so that a measuring
// pass never paints and leaves nothing out of the box.
#pragma once

#include "foundation/GeometryTypes.h"
#include "graphics/DoubleDC.h"

class TVolumeDC : public TDoubleDC {
public:
  // No rendering context: the view is measured through its software matrices.
  TVolumeDC(CDC* dc, TViewState* view, TDrawData* data);

  int GetKind() const override { return 3; }
  // Empties the box; no scene set-up is run.
  int BeginDraw(SceneCallback callback = nullptr, void* data = nullptr) override;
  int EndDraw() override { return 1; }

  void BeginPrimitive(int mode, double x, double y, double z) override;
  void EndPrimitive() override {}
  void DrawPoint(double x, double y, double z, int) override { AddVertex(x, y, z); }
  void DrawPatternLine(const T3DPoint& p1, const T3DPoint& p2) override { DrawLine(p1, p2); }
  void FillRect(const T2DPoint& c1, const T2DPoint& c2) override { AddRect(c1, c2); }
  void FillPolygon4D(const double* points, int count, int homogeneous) override;
  void FillPolyPolygons(const std::vector<T2DPoint>& points, const std::vector<int>& counts) override;
  void Vertex(double x, double y, double z) override { AddVertex(x, y, z); }
  void VertexAt(const T3DPoint& p) override { AddPoint(p); }
  void LineTo(double x, double y, double z) override { AddVertex(x, y, z); }
  void LineToPoint(const T3DPoint& p) override { LineTo(p.x, p.y, p.z); }
  using TDoubleDC::DrawLine;
  void DrawLine(const T3DPoint& p1, const T3DPoint& p2) override;
  void DrawRect(const T2DPoint& c1, const T2DPoint& c2) override;
  void FillPolygonArray2D(const std::vector<T2DPoint>& points) override;
  void FillPolygon3D(const T3DPoint* points, int count) override;
  void FillPolygon2D(const T2DPoint* points, int count) override;
  void DrawPolyline4D(const T4DPoint* points, int count, int extra, int homogeneous) override;
  void DrawPolyline3D(const T3DPoint* points, int count, int extra) override;
  void DrawPolyline2D(const T2DPoint* points, int count, int extra) override;
  using TDoubleDC::DrawCircle;
  void DrawCircle2D(const T2DPoint& centre, double radius) override;
  void DrawConstructionLine(const T3DPoint& p1, const T3DPoint& p2, int ray) override;
  void DrawTextXYZ(double x, double y, double z, const std::string& text) override;
  void DrawText(const T3DPoint& at, const std::string& text) override;

  // Adds the point after the current matrix.
  void AddVertex(double x, double y, double z) { AddPoint(T3DPoint(x, y, z)); }
  void AddPoint(const T3DPoint& p);
  void AddRect(const T2DPoint& c1, const T2DPoint& c2);
  // Empty (minimum +DBL_MAX, maximum -DBL_MAX) until something is drawn.
  const T3DBox& GetExtents() const { return m_box; }

private:
  // Grows the box by a point that is already transformed.
  void Extend(const T3DPoint& p);

  T3DBox m_box;
};
