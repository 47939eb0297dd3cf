#include "slab/ResultRoundOff.h"

#include <algorithm>
#include <cmath>

#include "slab/Model.h"
#include "slab/OrvnReportResults.h"

double GetSlabLoadPressure(const TOrvnModel& model)
{
  double q = std::max(std::fabs(model.DeadLoad), std::fabs(model.LiveLoad));
  if (model.SelfWeight) {
    const double top = model.Section ? model.Section->TopThickness : 0;
    q = std::max(q, model.Area.GetDome().GetFillWeightPerArea() + 25000 * top);
  }
  auto widen = [&q](double force, double area) {
    if (area > 0)
      q = std::max(q, std::fabs(force) / area);
  };
  for (const auto& list : model.Loads)
    for (const auto& load : list) {
      if (const auto* rack = dynamic_cast<const TOrvnRack*>(load.get()))
        widen(rack->LegLoad, rack->LegSide * rack->LegSide);
      else if (const auto* wheel = dynamic_cast<const TOrvnConcentrated*>(load.get()))
        widen(wheel->WheelLoad, wheel->TyreX * wheel->TyreY);
    }
  return std::isfinite(q) ? q : 0;
}

double GetSlabRoundOff(const TOrvnModel& model, int component)
{
  const double q = GetSlabLoadPressure(model);
  const double soil = model.Area.GetSoil().Winkler, effective = model.Area.GetEffectiveWinkler();
  const double t = model.Section ? model.Section->PlateThickness : 0;
  // What the loads make of each quantity: the settlement and ground stress
  // of a slab pressed down by q, the stress q itself in the concrete and
  // that times the modular ratio in the steel, the moment that stresses
  // the plate by q.
  double scale = 0;
  switch (component) {
  case kOrvnResultDZ:
    scale = effective > 0 ? q / effective : 0;
    break;
  case kOrvnResultGroundStress:
    scale = effective > 0 ? q * std::max(soil / effective, 1.0) : q;
    break;
  case kOrvnResultFlexuralStress:
  case kOrvnResultConcreteStress:
    scale = q;
    break;
  case kOrvnResultReinforcementStress:
    scale = q * TOrvnSection::kModularRatio;
    break;
  case kOrvnResultMoment11:
  case kOrvnResultMoment22:
    scale = q * t * t / 6;
    break;
  default:
    return 0;
  }
  return std::isfinite(scale) ? kOrvnResultRoundOff * scale : 0;
}
