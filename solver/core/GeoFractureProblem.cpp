#include "solver/core/GeoFractureProblem.h"

#include "solver/elements/Property.h"
#include "solver/mesher/GeoModel.h"

namespace Tarq {

std::unique_ptr<TFemProperty> MakeFracturePlateProperty(const TGeoProperty& property)
{
  auto plate = std::make_unique<TPlateElasticProperty>();
  plate->modulus = property.modulus;
  plate->poisson = property.poisson;
  plate->density = property.density;
  plate->expansion = property.expansion;
  plate->conductivity = property.thermalCond;
  plate->specificHeat = property.specificHeat;
  plate->membraneThickness = property.membraneThickness;
  plate->bendingThickness = property.bendingThickness;
  plate->analysis = property.planeType;
  return plate;
}

std::unique_ptr<TGeoProblem> NewFracturePbm(GeoApi& model)
{
  return std::make_unique<TGeoFracturePbm>(&model);
}

} // namespace Tarq
