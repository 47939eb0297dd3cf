// A drawing context that keeps every line, polyline, circle and text with
// the layer, colour, line type, width and raster operation current when it
// was drawn, for the elevation entities' tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/DoubleDC.h"
#include "graphics/PixelView.h"
#include "graphics/ViewState.h"
#include "platform/core/RecordingDC.h"

struct RecordedStroke {
  std::string what; // "line", "polyline", "circle", "text"
  std::string layer;
  std::uint32_t colour = 0;
  int lineType = 0;
  int width = 0;
  int rop = 13;
  std::vector<T2DPoint> points;
  bool closed = false;
  double radius = 0;
  std::string text;
};

// The overrides change the current state or add a stroke and pass no call on to the base class, so
// the device receives nothing from them. A stroke copies the state of its moment, and later
// changes do not alter it.
class DrawingRecorder : public TDoubleDC {
public:
  DrawingRecorder(CDC* device, TViewState* view, TDrawData* data = nullptr)
      : TDoubleDC(device, view, data, nullptr)
  {
  }

  int GetKind() const override { return kind; }
  void DrawLine(const T3DPoint& a, const T3DPoint& b) override { Add("line", {{a.x, a.y}, {b.x, b.y}}); }
  using TDoubleDC::DrawLine;
  void DrawPolylineArray2D(const std::vector<T2DPoint>& points, int extra) override
  {
    // Add returns the stroke just stored, so what belongs to one kind only is filled in
    // afterwards.
    Add("polyline", points).closed = extra != 0;
  }
  using TDoubleDC::DrawPolylineArray2D;
  // The centre goes through the view matrix, but the radius is kept as passed, unscaled.
  void DrawCircle(const T3DPoint& c, double r, int) override { Add("circle", {{c.x, c.y}}).radius = r; }
  using TDoubleDC::DrawCircle;
  void DrawText(const T3DPoint& at, const std::string& text) override
  {
    Add("text", {{at.x, at.y}}).text = text;
  }
  void SetCurrentLayerByName(const std::string& name, std::uint32_t, int) override { layer = name; }
  void SetColor(int k, std::uint32_t c) override
  {
    // Other values of k leave the current colour alone, while each call is listed in colours.
    if (k == 1)
      colour = c;
    colours.push_back({k, c});
  }
  void SetStyle(std::uint32_t c, int type, int w) override
  {
    colour = c;
    lineType = type;
    width = w;
  }
  int SetLineType(int type) override
  {
    const int previous = lineType;
    lineType = type;
    return previous;
  }
  int GetRop2() const override { return rop; }
  int SetRop2(int r) override
  {
    const int previous = rop;
    rop = r;
    return previous;
  }
  int WriteInsert(const THatchLines*, const T2DRect*) override { return 0; }

  // The pointers lead into strokes, so drawing again may invalidate them as the vector grows; use
  // them first.
  std::vector<const RecordedStroke*> On(const std::string& what, const std::string& onLayer) const
  {
    std::vector<const RecordedStroke*> out;
    for (const RecordedStroke& s : strokes)
      if (s.what == what && s.layer == onLayer)
        out.push_back(&s);
    return out;
  }

  int kind = 0;
  std::string layer;
  std::uint32_t colour = 0xFF000000;
  int lineType = 0;
  int width = 0;
  int rop = 13;
  std::vector<RecordedStroke> strokes;
  std::vector<std::pair<int, std::uint32_t>> colours;

private:
  RecordedStroke& Add(const std::string& what, const std::vector<T2DPoint>& points)
  {
    RecordedStroke s;
    s.what = what;
    s.layer = layer;
    s.colour = colour;
    s.lineType = lineType;
    s.width = width;
    s.rop = rop;
    // Through the view's current matrix, as the device would place them.
    const double* m = GetViewState()->GetCurrentMatrix().m;
    // Applies the column-stored matrix with z left out: with unit axes and a shift of (10, 5), the
    // point (3, 4) is recorded as (13, 9).
    for (const T2DPoint& p : points)
      s.points.push_back({m[0] * p.x + m[4] * p.y + m[12], m[1] * p.x + m[5] * p.y + m[13]});
    strokes.push_back(s);
    return strokes.back();
  }
};

// A recorder on a pixel view, drawing in world units.
struct RecorderFixture {
  // Construction follows the declarations below: view, device, then dc, which takes the addresses
  // of the other two. They must stay declared before it, and a fixture must not be copied.
  RecorderFixture() : device(400, 400), dc(&device, &view) { SetPixelView(view, 400, 400); }
  TViewState view;
  CRecordingDC device;
  DrawingRecorder dc;
};
