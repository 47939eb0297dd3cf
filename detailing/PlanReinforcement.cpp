#include "detailing/PlanReinforcement.h"

#include "foundation/Units.h"

IMPLEMENT_SERIAL(TPlaneReinfEntity, TEntity, 0xFFFF)

TPlaneReinfEntity::TPlaneReinfEntity() = default;
TPlaneReinfEntity::~TPlaneReinfEntity() = default;

double TPlaneReinfEntity::GetPlanWidth(const CConcreteViewSetting*) const
{
  return 0.0;
}

T2DPoint& TPlaneReinfEntity::GetPlanStartPoint(T2DPoint& out, const CConcreteViewSetting*)
{
  out = T2DPoint(0, 0);
  return out;
}

int TPlaneReinfEntity::BuildPlanGeometry(const T2DPoint*)
{
  return 0;
}

std::vector<T2DPoint>* TPlaneReinfEntity::GetPlanPoints()
{
  if (PlanPoints.empty())
    BuildPlanGeometry(nullptr);
  return &PlanPoints;
}

double HalfMetreInLengthUnit()
{
  return 0.5 * GetBaseUnitInverse(0);
}
