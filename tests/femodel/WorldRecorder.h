// A drawing context for the tests that keeps each line where the view's
// matrix puts it, with the line colour of the moment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/GeometryTypes.h"
#include "graphics/DoubleDC.h"
#include "graphics/TrfMatrix.h"
#include "graphics/ViewState.h"
#include "platform/core/RecordingDC.h"

struct WorldRecorderTarget {
  CRecordingDC device{200, 200};
  TViewState view;
};

struct WorldRecorder : private WorldRecorderTarget, TDoubleDC {
  WorldRecorder() : TDoubleDC(&device, &view, nullptr, nullptr) {}
  struct Line {
    T3DPoint a, b;
    std::uint32_t colour;
    int rop; // the device's raster operation
  };
  std::vector<Line> lines;
  // Every line colour set, in order.
  std::vector<std::uint32_t> colours;
  std::uint32_t colour = 0;
  using TDoubleDC::DrawLine;
  struct Fill {
    std::vector<T3DPoint> points;
    std::uint32_t colour;
  };
  std::vector<Fill> fills;
  std::uint32_t fillColour = 0;
  void SetColor(int kind, std::uint32_t c) override
  {
    // The context keeps the colour too: it sets it again with a new pen.
    TDoubleDC::SetColor(kind, c);
    if (kind == 2)
      fillColour = c;
    if (kind != 1)
      return;
    colour = c;
    colours.push_back(c);
  }
  void FillPolygon3D(const T3DPoint* points, int count) override
  {
    const double* m = GetViewState()->GetCurrentMatrix().m;
    Fill fill{{}, fillColour};
    for (int i = 0; i < count; ++i)
      fill.points.push_back(TransformPoint(m, points[i]));
    fills.push_back(fill);
  }
  // Outlines in the plane z = 0 come as lines too.
  void DrawPolyline2D(const T2DPoint* points, int count, int extra) override
  {
    for (int i = 1; i < count + extra; ++i) {
      const T2DPoint& a = points[(i - 1) % count];
      const T2DPoint& b = points[i % count];
      DrawLine(T3DPoint(a.x, a.y, 0), T3DPoint(b.x, b.y, 0));
    }
  }
  void DrawPolyline3D(const T3DPoint* points, int count, int extra) override
  {
    for (int i = 1; i < count + extra; ++i)
      DrawLine(points[(i - 1) % count], points[i % count]);
  }
  void DrawLine(const T3DPoint& a, const T3DPoint& b) override
  {
    const double* m = GetViewState()->GetCurrentMatrix().m;
    lines.push_back({TransformPoint(m, a), TransformPoint(m, b), colour, device.GetROP2()});
  }
  struct Text {
    T3DPoint at;
    std::string text;
    int align;
  };
  std::vector<Text> texts;
  void DrawText(const T3DPoint& at, const std::string& text) override
  {
    texts.push_back({TransformPoint(GetViewState()->GetCurrentMatrix().m, at), text, GetTextAlign()});
  }
};
