#include "graphics/DrawEntity.h"

#include "foundation/DoubleDCInterface.h"

int TBlockPolyline::Draw(IDoubleDC* dc, int flags, int unused)
{
  TEntity::Draw(dc, flags, unused);
  // A closed curve whose last point is not its first is closed here.
  const bool open = !m_closed || m_points.empty() || m_points.front() == m_points.back();
  if (!m_points.empty())
    dc->DrawPolylineArray2D(m_points, !open);
  return 1;
}
