// What the drawing database keeps in its blocks: entities whose colour is
// 0x00BBGGRR or a marker (0xFF000000 foreground, 0xFF000001 background,
// 0xFF000002 by layer, 0xFF000004 by block).
#pragma once

#include <vector>

#include "foundation/Entity.h"
#include "foundation/GeometryTypes.h"

// The straight segments through a list of points: the arrow heads of the
// drawing database.
class TBlockPolyline : public TEntity {
public:
  TBlockPolyline(std::vector<T2DPoint> points, bool closed) : m_points(std::move(points)), m_closed(closed) {}
  int Draw(IDoubleDC* dc, int flags, int unused = 0) override;
  const std::vector<T2DPoint>& GetPoints() const { return m_points; }
  bool IsClosed() const { return m_closed; }

private:
  std::vector<T2DPoint> m_points;
  bool m_closed;
};
