// What the framework's geometry draws with. The drawing contexts of the
// graphics library implement it; the framework itself never sees them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct T2DPoint;
struct T3DPoint;

class IDoubleDC {
public:
  virtual ~IDoubleDC() = default;

  // Kind 1 the pen, kind 2 the brush; colour 0x00BBGGRR, or 0xFF000000 for
  // the context's own current colour.
  virtual void SetColor(int kind, std::uint32_t colour) = 0;
  // Returns the previous line type.
  virtual int SetLineType(int lineType) = 0;
  // Returns the previous alignment.
  virtual int SetTextAlign(int align) = 0;
  virtual void DrawText(const T3DPoint& at, const std::string& text) = 0;
  // Stock object of the device context (8 is the null pen).
  virtual void SelectStockObject(int object) = 0;

  virtual void DrawLine(const T2DPoint& p1, const T2DPoint& p2) = 0;
  virtual void DrawCircle(const T2DPoint& centre, double radius, bool filled) = 0;
  // The radius is the centre-start distance.
  virtual void DrawArcCentreStartEnd(const T2DPoint& centre, const T2DPoint& start, const T2DPoint& end,
                                     bool counterclockwise) = 0;
  virtual void DrawPolylineArray2D(const std::vector<T2DPoint>& points, bool closed) = 0;
  // The line through p1 towards p2 across the whole view, from p1 on only
  // when ray is set.
  virtual void DrawScreenAligned(const T2DPoint& p1, const T2DPoint& p2, bool ray) = 0;

  virtual void FillPolyPolygon(const std::vector<T2DPoint>& points) = 0;
  // Several contours filled as one: `counts` gives the number of points of
  // each contour in turn; the context maps them to the window and its fill
  // mode decides how holes show.
  virtual void FillPolyPolygons(const std::vector<T2DPoint>& points, const std::vector<int>& counts) = 0;
  virtual void FillPolygon3D(const T3DPoint* points, int count) = 0;
  // Points of four doubles each (x, y, z, value).
  virtual void FillPolygon4D(const double* points, int count, int flag) = 0;
};

// The colour bands of a scale of values, as band fills read them.
class IColorScale {
public:
  virtual ~IColorScale() = default;
  virtual std::uint32_t GetColorForValue(double value) const = 0;
  // 0 for a continuous scale.
  virtual double GetBandWidth() const = 0;
  virtual double GetBandOrigin() const = 0;
};
