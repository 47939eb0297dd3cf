// A drawing context that records what is drawn on it, for the tests of the
// framework's geometry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/DoubleDCInterface.h"
#include "foundation/GeometryTypes.h"

// One recorded call. op is the name given to Add, which for some methods is shorter than their
// own: DrawArcCentreStartEnd is recorded as DrawArc and DrawPolylineArray2D as DrawPolyline.
struct DrawCall {
  std::string op;
  std::vector<double> values; // the points' coordinates in order, then scalars
  int flag = 0;               // filled, counterclockwise, closed, ray, kind...
};

class RecordingDoubleDC : public IDoubleDC {
public:
  // Calls are appended in the order made, so a test can check sequence as well as content.
  std::vector<DrawCall> calls;

  // The kind goes into flag. A double holds any 32-bit colour exactly, so tests can compare it
  // with ==.
  void SetColor(int kind, std::uint32_t colour) override { Add("SetColor", {double(colour)}, kind); }
  // Returns 0 whatever was set before, so code that restores the returned type records a 0.
  int SetLineType(int lineType) override
  {
    Add("SetLineType", {}, lineType);
    return 0;
  }
  // Unlike the line type, the previous alignment is kept, so a caller that restores it can be
  // checked. The first call returns 0.
  int SetTextAlign(int align) override
  {
    const int previous = m_align;
    m_align = align;
    Add("SetTextAlign", {}, align);
    return previous;
  }
  // The text is not recorded, just its position.
  void DrawText(const T3DPoint& at, const std::string&) override { Add("DrawText", {at.x, at.y, at.z}); }
  void SelectStockObject(int object) override { Add("SelectStockObject", {}, object); }
  void DrawLine(const T2DPoint& p1, const T2DPoint& p2) override
  {
    Add("DrawLine", {p1.x, p1.y, p2.x, p2.y});
  }
  void DrawCircle(const T2DPoint& c, double r, bool filled) override
  {
    Add("DrawCircle", {c.x, c.y, r}, filled);
  }
  void DrawArcCentreStartEnd(const T2DPoint& c, const T2DPoint& s, const T2DPoint& e, bool ccw) override
  {
    Add("DrawArc", {c.x, c.y, s.x, s.y, e.x, e.y}, ccw);
  }
  void DrawPolylineArray2D(const std::vector<T2DPoint>& points, bool closed) override
  {
    Add("DrawPolyline", Flat(points), closed);
  }
  void DrawScreenAligned(const T2DPoint& p1, const T2DPoint& p2, bool ray) override
  {
    Add("DrawScreenAligned", {p1.x, p1.y, p2.x, p2.y}, ray);
  }
  void FillPolyPolygon(const std::vector<T2DPoint>& points) override { Add("FillPolyPolygon", Flat(points)); }
  // Coordinates come first and the counts after them: two squares give 16 coordinates, then 4 and
  // 4, with flag 2.
  void FillPolyPolygons(const std::vector<T2DPoint>& points, const std::vector<int>& counts) override
  {
    std::vector<double> v = Flat(points);
    for (int c : counts)
      v.push_back(c);
    Add("FillPolyPolygons", v, static_cast<int>(counts.size()));
  }
  void FillPolygon3D(const T3DPoint* points, int count) override
  {
    std::vector<double> v;
    for (int i = 0; i < count; ++i)
      v.insert(v.end(), {points[i].x, points[i].y, points[i].z});
    Add("FillPolygon3D", v, count);
  }
  // Each point is four doubles, copied here, so the caller's array need not outlive the call.
  void FillPolygon4D(const double* points, int count, int flag) override
  {
    Add("FillPolygon4D", std::vector<double>(points, points + 4 * count), flag);
  }

  std::vector<DrawCall> Named(const std::string& op) const
  {
    std::vector<DrawCall> r;
    for (const auto& c : calls)
      if (c.op == op)
        r.push_back(c);
    return r;
  }

private:
  static std::vector<double> Flat(const std::vector<T2DPoint>& points)
  {
    std::vector<double> v;
    for (const auto& p : points)
      v.insert(v.end(), {p.x, p.y});
    return v;
  }
  void Add(const char* op, std::vector<double> values, int flag = 0)
  {
    calls.push_back({op, std::move(values), flag});
  }
  int m_align = 0;
};
