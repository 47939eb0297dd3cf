// The solid drawn on a recording context: the wire frame, every edge once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "graphics/DrawData.h"
#include "graphics/StrokeRecorder.h"
#include "sections/WEdgeSolid.h"

namespace {

class PenRecorder : public StrokeRecorder {
public:
  using StrokeRecorder::StrokeRecorder;
  void SetColor(int kind, std::uint32_t colour) override
  {
    if (kind == 1)
      pens.push_back(colour);
    StrokeRecorder::SetColor(kind, colour);
  }
  std::vector<std::uint32_t> pens;
};

using Segment = std::pair<T3DPoint, T3DPoint>;

bool Less(const T3DPoint& a, const T3DPoint& b)
{
  return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
}

Segment Sorted(T3DPoint a, T3DPoint b)
{
  if (Less(b, a))
    std::swap(a, b);
  return {a, b};
}

TEST(WEdgeSolidDraw, WireFrameDrawsEveryEdgeOnce)
{
  struct Case {
    const char* name;
    int flags;
    int result;
    std::uint32_t pen;
  };
  for (const Case& c : {Case{"plain", efVisible, 1, kColorDefault},
                        Case{"selected", efVisible | efSelected, 1, 0xFFFF00}, Case{"invisible", 0, 0, 0}}) {
    SCOPED_TRACE(c.name);
    TViewState view;
    TDrawData data;
    CRecordingDC device(200, 200);
    PenRecorder dc(&device, &view, &data);
    SetPixelView(view, 200, 200);
    data.CreateDefaults();

    TWEdgeSolid tetra;
    const std::vector<T3DPoint> points = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}};
    for (const T3DPoint& p : points)
      tetra.FindOrAddVertex(p, 0);
    for (const std::array<int, 3>& f : {std::array<int, 3>{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}})
      ASSERT_EQ(tetra.AddFace(tetra.NewFace(), f.data(), 3), 1);
    tetra.SetFlags(c.flags);
    EXPECT_EQ(tetra.Draw(&dc, 0), c.result);
    if (!c.result) {
      EXPECT_TRUE(dc.strips.empty());
      continue;
    }
    ASSERT_FALSE(dc.pens.empty());
    EXPECT_EQ(dc.pens.back(), c.pen);
    std::vector<Segment> drawn;
    for (const auto& strip : dc.strips) {
      ASSERT_EQ(strip.size(), 2u);
      drawn.push_back(Sorted(strip[0], strip[1]));
    }
    std::vector<Segment> edges;
    for (std::size_t i = 0; i < points.size(); ++i)
      for (std::size_t j = i + 1; j < points.size(); ++j)
        edges.push_back(Sorted(points[i], points[j]));
    auto order = [](const Segment& a, const Segment& b) {
      return Less(a.first, b.first) || (!Less(b.first, a.first) && Less(a.second, b.second));
    };
    std::sort(drawn.begin(), drawn.end(), order);
    std::sort(edges.begin(), edges.end(), order);
    EXPECT_EQ(drawn, edges);
  }
}

} // namespace
