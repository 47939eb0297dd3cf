// A drawing context that keeps what is drawn as world-coordinate polylines
// (the view's current matrix applied), arcs and circles, for the text,
// dimension and table tests.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/DoubleDC.h"
#include "graphics/ViewState.h"
#include "platform/core/RecordingDC.h"
#include "PixelView.h"

class StrokeRecorder : public TDoubleDC {
public:
  struct Text {
    std::string text;
    T3DPoint at;
    int align;
  };
  StrokeRecorder(CDC* device, TViewState* view, TDrawData* data) : TDoubleDC(device, view, data, nullptr) {}
  using TDoubleDC::DrawCircle;
  using TDoubleDC::DrawLine;
  using TDoubleDC::DrawPolyline2D;

  T3DPoint World(const T3DPoint& p) const
  {
    const double* m = GetViewState()->GetCurrentMatrix().m;
    return T3DPoint(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                    m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
  }
  void BeginPrimitiveAt(int, const T3DPoint& p) override { strips.push_back({World(p)}); }
  void LineToPoint(const T3DPoint& p) override { strips.back().push_back(World(p)); }
  void EndPrimitive() override {}
  void DrawLine(const T3DPoint& a, const T3DPoint& b) override { strips.push_back({World(a), World(b)}); }
  void DrawArc3D(const T3DPoint& a, const T3DPoint& b, const T3DPoint& c) override
  {
    arcs.push_back({World(a), World(b), World(c)});
  }
  void DrawCircle(const T3DPoint& c, double r, int) override { circles.push_back({World(c), r}); }
  void DrawPolyline2D(const T2DPoint* points, int count, int extra) override
  {
    std::vector<T3DPoint> strip;
    for (int k = 0; k < count + extra; ++k)
      strip.push_back(World(T3DPoint(points[k % count].x, points[k % count].y, 0)));
    strips.push_back(strip);
  }

  // Every drawn point's bounds.
  void Bounds(double& minX, double& maxX, double& minY, double& maxY) const
  {
    minX = minY = 1e300;
    maxX = maxY = -1e300;
    for (const auto& s : strips)
      for (const auto& p : s) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
      }
  }

  std::vector<std::vector<T3DPoint>> strips;
  std::vector<std::vector<T3DPoint>> arcs;
  struct Circle {
    T3DPoint centre;
    double radius;
  };
  std::vector<Circle> circles;
};

// A software view in world units with a recorder on it.
struct StrokeFixture {
  StrokeFixture() : device(400, 400), dc(&device, &view, nullptr)
  {
    SetPixelView(view, 400, 400);
  }
  TViewState view;
  CRecordingDC device;
  StrokeRecorder dc;
};
