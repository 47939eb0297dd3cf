// The reinforcement entities of a construction drawing whose picture is a
// path of plan points computed from the reinforcement they show. Nothing
// of the path is stored: it is rebuilt whenever it is asked for while
// empty.
#pragma once

#include <vector>

#include "foundation/Entity.h"
#include "foundation/GeometryTypes.h"

class CConcreteViewSetting;

class TPlaneReinfEntity : public TEntity {
  DECLARE_SERIAL(TPlaneReinfEntity)
public:
  TPlaneReinfEntity();
  ~TPlaneReinfEntity() override;

  // The band a bar takes across the beam; plan entities take none.
  virtual double GetPlanWidth(const CConcreteViewSetting* settings) const;
  virtual T2DPoint& GetPlanStartPoint(T2DPoint& out, const CConcreteViewSetting* settings);
  // Builds the plan points (moved to the target when one is given); 0 when
  // nothing could be built.
  virtual int BuildPlanGeometry(const T2DPoint* target);
  // Built first while empty, so an entity that builds nothing is asked
  // again on every call.
  std::vector<T2DPoint>* GetPlanPoints();

  int GetSideCode() const { return SideCode; }

protected:
  int SideCode = -1;
  std::vector<T2DPoint> PlanPoints;
};

// Picking along a plan path (a polyline in drawing coordinates), shared by
// the plan entities. Snaps: the segments' ends (kind 1) and the foot of the
// perpendicular from the cursor (kind 0x10).
void SnapToPlanPath(const TEntity& entity, const std::vector<T2DPoint>& path, const T3DPoint& cursor,
                    double& best, T3DPoint& out, IViewMapping* view);
// The first crossing of the path (through the view when given) with the
// fence; the crossing as a drawing point.
int PlanPathIntersectsFence(const std::vector<T2DPoint>& path, const std::vector<T2DPoint>& fence,
                            IViewMapping* view, T3DPoint* point);
// The path's points after the matrix all inside the box; with crossing,
// any of them.
int PlanPathInSelectionBox(const std::vector<T2DPoint>& path, const T3DBox& box, const TTrfMatrix* matrix,
                           int crossing);

// Crossings of a plan entity's segment a-b with another entity, appended
// as drawing points: another plan segment of the same kind (segment
// against segment), a construction line (the line against the segment), a
// construction circle; any other entity is asked the other way once
// (flags bit 1 marks that). The count appended.
int IntersectPlanSegment(const TEntity& self, const T2DPoint& a, const T2DPoint& b, const TEntity* other,
                         const T2DPoint* otherA, const T2DPoint* otherB, std::vector<T3DPoint>& points,
                         int flags);

// Half a metre in the base length unit.
double HalfMetreInLengthUnit();
