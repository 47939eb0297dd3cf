#include "rcsection/RodPosition.h"

#include <cmath>

#include "foundation/Units.h"

double SRodPosition::GetNominalArea() const
{
  if (IsAreaGiven())
    return area;
  if (IsRectangular())
    return static_cast<double>(d) * secondSize;
  return static_cast<double>(d) * d * std::acos(-1.0) / 4;
}

double SRodPosition::GetScaledArea() const
{
  return multiplier * GetNominalArea() / 1e6 * GetBaseUnitInverse(uqArea);
}
