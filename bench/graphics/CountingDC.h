// A device that only counts what reaches it, for the drawing benchmarks.
#pragma once

#include "platform/core/DrawDevice.h"

// Tallies drawing primitives without drawing them: moves, lines and polylines add to the calls,
// polylines and polygons add their vertex counts to the points, and other shapes and text change
// neither. The totals only grow, so the benchmarks divide calls by iterations.
class CountingDC : public CDC {
public:
  explicit CountingDC(int size) { m_clipBox = {0, 0, size, size}; }
  CSize GetTextExtent(const std::string&) const override { return {}; }
  long long calls = 0;
  long long points = 0;

protected:
  void OnMoveTo(int, int) override { ++calls; }
  void OnLine(CPoint, CPoint) override { ++calls; }
  void OnPolyline(const CPoint*, int count) override
  {
    ++calls;
    points += count;
  }
  void OnPolygon(const CPoint*, int count) override { points += count; }
  void OnPolyPolygon(const CPoint*, const int*, int) override {}
  void OnRectangle(const CRect&) override {}
  void OnEllipse(const CRect&) override {}
  void OnTextOut(int, int, const std::string&) override {}
};
