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
  };
  std::vector<Line> lines;
  // Every line colour set, in order.
  std::vector<std::uint32_t> colours;
  std::uint32_t colour = 0;
  using TDoubleDC::DrawLine;
  void SetColor(int kind, std::uint32_t c) override
  {
    if (kind != 1)
      return;
    colour = c;
    colours.push_back(c);
  }
  void DrawLine(const T3DPoint& a, const T3DPoint& b) override
  {
    const double* m = GetViewState()->GetCurrentMatrix().m;
    lines.push_back({TransformPoint(m, a), TransformPoint(m, b), colour});
  }
  void DrawText(const T3DPoint&, const std::string&) override {}
};
