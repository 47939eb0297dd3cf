// The drawing grid with its snap, and the pick aperture of selection.
#pragma once

#include <vector>

#include "foundation/GeometryTypes.h"
#include "platform/core/DrawDevice.h"

class TDoubleDC;
class TViewState;

class TGridPoint {
public:
  TGridPoint() = default;
  virtual ~TGridPoint() = default;

  // With snapping on, to the nearest grid point (halves away from zero). A
  // grid whose step is 0 or less does not snap.
  void Snap(T2DPoint& out, const T2DPoint& p) const;
  // Nothing when hidden or when a step is 0 or less.
  virtual void Draw(TDoubleDC* dc);
  bool HasValidSteps() const { return m_stepX > 0.0 && m_stepY > 0.0; }

  double m_stepX = 1.0;
  double m_stepY = 1.0;
  double m_x0 = -100.0;
  double m_y0 = -100.0;
  double m_x1 = 100.0;
  double m_y1 = 100.0;
  int m_snap = 0;
  int m_visible = 0;
  int m_lineMode = 0; // 0 points, 1 lines
  int m_reserved = 0;

private:
  void DrawPoints(TDoubleDC* dc);
  void DrawLines(TDoubleDC* dc);
};

// Selection aperture: segments in window pixels around the cursor and
// their world points once placed.
class TPickAperture {
public:
  TPickAperture(int n, const CPoint* offsets);
  // Answers 2n.
  int SetShape(int n, const CPoint* offsets);
  int PlaceAt(TViewState* view, const T3DPoint& p);

  const std::vector<CPoint>& GetOffsets() const { return m_offsets; }
  const std::vector<T2DPoint>& GetWorldPoints() const { return m_world; }
  const T2DRect& GetBox() const { return m_box; }
  const T2DPoint& GetCentre() const { return m_centre; }

private:
  int m_count = 0;
  std::vector<CPoint> m_offsets;
  std::vector<T2DPoint> m_world;
  T2DRect m_box;
  T2DPoint m_centre;
};

// The program's aperture: the sides of a 16 x 16-pixel square.
TPickAperture& GetPickAperture();
