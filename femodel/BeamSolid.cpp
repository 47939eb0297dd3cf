#include "femodel/BeamSolid.h"

#include <vector>

#include "foundation/Polygon.h"
#include "sections/Region.h"

namespace {

// The contours of the outline without a closing point that repeats the first.
std::vector<std::vector<T2DPoint>> OutlineContours(const TRegion& region)
{
  std::vector<std::vector<T2DPoint>> contours;
  // Building the outline is lazy, so it is asked of a copy.
  std::unique_ptr<TRegion> copy = region.Clone();
  const TPolygonArray* outline = copy ? copy->GetOutline() : nullptr;
  if (outline == nullptr)
    return contours;
  for (const auto& polygon : *outline) {
    if (!polygon || polygon->GetSize() == 0)
      continue;
    std::vector<T2DPoint> points;
    for (int i = 0; i < polygon->GetSize(); ++i)
      points.push_back(polygon->GetAt(i));
    const T2DPoint d{points.back().x - points.front().x, points.back().y - points.front().y};
    if (points.size() > 1 && d.x * d.x + d.y * d.y < 1e-24)
      points.pop_back();
    if (points.size() >= 3)
      contours.push_back(std::move(points));
  }
  return contours;
}

} // namespace

int TBeamSolid::ExtrudeSection(const TRegion& region, double length, int divisions)
{
  const auto contours = OutlineContours(region);
  if (contours.empty() || length <= 0 || divisions < 1)
    return 0;
  m_length = length;
  m_ringSize = 0;
  for (const auto& c : contours)
    m_ringSize += int(c.size());
  for (int s = 0; s <= divisions; ++s) {
    const double z = length * s / divisions;
    for (const auto& c : contours)
      for (const T2DPoint& p : c)
        m_solid.FindOrAddVertex(T3DPoint(p.x, p.y, z), 0);
  }
  int first = 0;
  for (const auto& c : contours) {
    const int n = int(c.size());
    for (int s = 0; s < divisions; ++s)
      for (int j = 0; j < n; ++j) {
        const int a = first + j, b = first + (j + 1) % n;
        const int corners[4] = {s * m_ringSize + a, s * m_ringSize + b, (s + 1) * m_ringSize + b,
                                (s + 1) * m_ringSize + a};
        m_solid.AddFace(std::make_unique<TFace>(4), corners, 4);
      }
    first += n;
  }
  return 1;
}

T3DPoint TBeamSolid::GetVertex(int i) const
{
  T3DPoint p = m_solid.GetVertex(i)->point;
  p.z = m_length > 0 ? p.z / m_length : 0;
  return p;
}

std::unique_ptr<CObject> BuildBeamSolid(const TRegion& region, double length, int segments, bool refine)
{
  (void)refine;
  auto solid = std::make_unique<TBeamSolid>();
  if (!solid->ExtrudeSection(region, length, segments))
    return nullptr;
  return solid;
}
