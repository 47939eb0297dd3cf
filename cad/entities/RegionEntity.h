// A cross-section shape shown in the drawing: the outline of a region that
// lives elsewhere, with its vertices, midpoints and feet as snaps. Nothing
// of it is stored.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cad/ObjectSnap.h"
#include "foundation/Entity.h"

class TRegion;

class TRegionEntity : public TEntity, public ICadSnapEntity {
  DECLARE_SERIAL(TRegionEntity)
public:
  TRegionEntity() = default;

  // Writes and reads nothing: the region belongs to its owner.
  void Serialize(CArchive& ar) override;
  int Draw(IDoubleDC* dc, int stateFlags, int unused = 0) override;
  // The outline's extent; an empty rectangle without a region or outline.
  void GetBoundingRect(T2DRect& rect, IViewMapping* view) const override;
  int GetInfoText(std::string& text) const override;
  // The copy shows a clone of the region, which the copy owns.
  TEntity* CopyAttributesTo(TEntity* other) const override;
  using TEntity::FindSnapPoint;
  // Per edge: vertex, midpoint, foot, intersections, perpendicular.
  double FindSnapPoint(const SSnapEntity& candidate, const T3DPoint& cursor, const T3DPoint& reference,
                       IViewMapping* view, int modes, T3DPoint& out, int& outKind,
                       const std::vector<SSnapEntity>& others) override;
  int IntersectsFence(const std::vector<T2DPoint>& fence, IViewMapping* view, T3DPoint* point) const override;
  // Where the outline's edges meet the other entity, both taken bounded
  // (a line with intersectExtend unbounded): the intersection snaps.
  int Intersect(const TEntity* other, std::vector<T3DPoint>& points, int flags) const override;

  // Not owned (unless it came from a copy).
  void SetRegion(TRegion* region) { m_region = region; }
  TRegion* GetRegion() const { return m_region; }
  // The outline's edges, each polygon closed.
  std::vector<std::pair<T3DPoint, T3DPoint>> GetEdges() const;

private:
  TRegion* m_region = nullptr;
  std::shared_ptr<TRegion> m_ownedCopy;
};
