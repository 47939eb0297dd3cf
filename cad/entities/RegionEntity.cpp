#include "cad/entities/RegionEntity.h"

#include <cfloat>
#include <cstdio>

#include "cad/entities/CurveGeometry.h"
#include "cad/entities/Line.h"
#include "foundation/DoubleDCInterface.h"
#include "foundation/Intersections.h"
#include "foundation/Polygon.h"
#include "foundation/ViewMapping.h"
#include "sections/Region.h"

IMPLEMENT_SERIAL(TRegionEntity, TEntity, 1)

void TRegionEntity::Serialize(CArchive&) {}

std::vector<std::pair<T3DPoint, T3DPoint>> TRegionEntity::GetEdges() const
{
  std::vector<std::pair<T3DPoint, T3DPoint>> edges;
  TPolygonArray* outline = m_region ? m_region->GetOutline() : nullptr;
  if (!outline)
    return edges;
  for (const auto& polygon : *outline) {
    const int k = polygon ? polygon->GetSize() : 0;
    for (int j = 0; j < k; ++j)
      edges.emplace_back(Raise((*polygon)[j]), Raise((*polygon)[(j + 1) % k]));
  }
  return edges;
}

int TRegionEntity::Draw(IDoubleDC* dc, int stateFlags, int unused)
{
  if (!TEntity::Draw(dc, stateFlags, unused))
    return 0;
  if (m_region)
    m_region->DrawOutline(*dc);
  dc->SetColor(1, kColorDefault);
  dc->SetLineType(0);
  return 1;
}

void TRegionEntity::GetBoundingRect(T2DRect& rect, IViewMapping* view) const
{
  rect = T2DRect();
  const auto edges = GetEdges();
  if (edges.empty()) {
    rect.SetEmpty();
    return;
  }
  const auto mapped = [view](const T3DPoint& p) { return view ? view->SnapToPixelGrid(p) : Flat(p); };
  const T2DPoint first = mapped(edges[0].first);
  rect = T2DRect(first, first);
  for (const auto& [a, b] : edges) {
    const T2DPoint pa = mapped(a), pb = mapped(b);
    rect.Union(T2DRect(pa, pa));
    rect.Union(T2DRect(pb, pb));
  }
}

int TRegionEntity::GetInfoText(std::string& text) const
{
  TPolygonArray* outline = m_region ? m_region->GetOutline() : nullptr;
  const int polygons = outline ? int(outline->size()) : 0;
  char buffer[512];
  std::snprintf(buffer, sizeof buffer,
                "\r\n\tREGIONE\t#%d\r\n\tTipo:\t%s\r\n\tNumero poligoni:\t%.d\r\n\tArea:\t %.2lf"
                "\r\n\tI11:\t %.2lf\r\n\tI22:\t %.2lf\r\n",
                GetId(), m_region ? m_region->GetTypeName().c_str() : "", polygons,
                m_region ? m_region->GetArea() : 0.0, m_region ? m_region->GetI11() : 0.0,
                m_region ? m_region->GetI22() : 0.0);
  return ReportInfoText(buffer, text);
}

TEntity* TRegionEntity::CopyAttributesTo(TEntity* other) const
{
  TRegionEntity* target = other ? dynamic_cast<TRegionEntity*>(other) : new TRegionEntity;
  if (!target)
    return nullptr;
  TEntity::CopyAttributesTo(target);
  target->m_ownedCopy = m_region ? std::shared_ptr<TRegion>(m_region->Clone()) : nullptr;
  target->m_region = target->m_ownedCopy.get();
  return target;
}

double TRegionEntity::FindSnapPoint(const SSnapEntity&, const T3DPoint& cursor, const T3DPoint& reference,
                                    IViewMapping* view, int modes, T3DPoint& out, int& outKind,
                                    const std::vector<SSnapEntity>& others)
{
  double best = DBL_MAX;
  out = T3DPoint();
  const auto edges = GetEdges();
  for (const auto& [a, b] : edges) {
    if (modes & snapEnd)
      TestSnapPoint(best, out, cursor, a, snapEnd, outKind, view);
    if (modes & snapMiddle)
      TestSnapPoint(best, out, cursor, ScaleVector3D(0.5, a.Add(b)), snapMiddle, outKind, view);
    T3DPoint foot;
    if ((modes & snapNearest) && ProjectPointOnLine3D(cursor, a, b, &foot))
      TestSnapPoint(best, out, cursor, foot, snapNearest, outKind, view);
    if ((modes & snapPerpendicular) && ProjectPointOnLine3D(reference, a, b, &foot))
      TestSnapPoint(best, out, cursor, foot, snapPerpendicular, outKind, view);
  }
  if ((modes & snapIntersection) && !edges.empty())
    SnapToIntersections(*this, others, cursor, best, out, outKind, view);
  return best == DBL_MAX ? -1.0 : best;
}

int TRegionEntity::Intersect(const TEntity* other, std::vector<T3DPoint>& points, int flags) const
{
  if (!other || other == this)
    return 0;
  const auto* line = dynamic_cast<const TLine*>(other);
  int found = 0;
  for (const auto& [a, b] : GetEdges()) {
    // Each edge is a line for the other entity's own rules.
    const TLine edge(a, b, -1);
    found |=
        line ? edge.Intersect(line, points, flags & intersectExtend) : other->Intersect(&edge, points, 0);
  }
  return found ? 1 : 0;
}

int TRegionEntity::IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view,
                                   T3DPoint* point) const
{
  if (fence.size() < 2)
    return 0;
  const auto edges = GetEdges();
  for (size_t f = 0; f < fence.size(); ++f)
    for (const auto& [a, b] : edges) {
      const T2DPoint pa = view ? view->SnapToPixelGrid(a) : Flat(a);
      const T2DPoint pb = view ? view->SnapToPixelGrid(b) : Flat(b);
      T2DPoint x, y;
      const int found = IntersectSegments2D(pa, pb, fence[f], fence[(f + 1) % fence.size()], &x, &y);
      if (!found)
        continue;
      if (point) {
        const T2DPoint hit = (found & INTERSECT_PARALLEL) ? y : x;
        const double length = Distance2D(pa, pb);
        *point = a.Add(ScaleVector3D(length > 0 ? Distance2D(pa, hit) / length : 0.0, b.Subtract(a)));
      }
      return 1;
    }
  return 0;
}
