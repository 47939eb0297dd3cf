// Hatching of polygon areas: parallel segments a spacing apart inside the
// polygons (holes included: a polygon inside another is left out).
#pragma once

#include <vector>

#include "foundation/GeometryTypes.h"

class TDoubleDC;

class THatchLines {
public:
  THatchLines() = default;
  // Builds at once; the origin, when given, is a point the hatch lines
  // pass through.
  THatchLines(const std::vector<std::vector<T2DPoint>>& polygons, const T2DPoint& direction, double spacing,
              double inset, const T2DPoint* origin);

  // 1 built; 0 for no polygon, an empty first polygon, a spacing of 0 or
  // less, or a line crossing the edges 40 times (the segments made up to
  // that line remain).
  int Build(const std::vector<std::vector<T2DPoint>>& polygons, const T2DPoint& direction, double spacing,
            double inset, const T2DPoint* origin);
  void Draw(TDoubleDC* dc, const T2DRect* clip = nullptr) const;

  const std::vector<T2DSegment>& GetSegments() const { return m_segments; }

private:
  std::vector<T2DSegment> m_segments;
};
