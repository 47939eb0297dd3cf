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

// Half a metre in the base length unit.
double HalfMetreInLengthUnit();
