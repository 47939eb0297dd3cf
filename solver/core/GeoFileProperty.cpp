/*
 * Turns a region property of a geometric file into a newly allocated finite-element property that
 * the caller owns. The elastic constants are filled first whatever the kind; the kind then decides
 * whether that plate is joined to a porous part or completed with thermal, thickness and table
 * data.
 */
#include "solver/core/GeoFileProperty.h"

#include "solver/elements/Property.h"
#include "solver/mesher/GeoModel.h"

namespace Tarq {

namespace {

std::unique_ptr<TPlateElasticProperty> MakePlate(const TGeoProperty& property)
{
  auto plate = std::make_unique<TPlateElasticProperty>();
  plate->modulus = property.modulus;
  plate->poisson = property.poisson;
  plate->density = property.density;
  plate->analysis = property.planeType;
  return plate;
}

} // namespace

std::unique_ptr<TFemProperty> MakeGeoFileProperty(const TGeoProperty& property, const std::vector<int>& tableIndex)
{
  std::unique_ptr<TPlateElasticProperty> plate = MakePlate(property);
  // The coupled kind returns from inside this branch, so its plate keeps its default expansion,
  // conductivity, specific heat, thicknesses and tables.
  if (property.kind == TGeoProperty::CoupleUP2D) {
    auto porous = std::make_unique<TFemPorousProperty>();
    porous->porosity = property.porosity;
    porous->gammaFluid = property.gammaFluid;
    porous->bulkSolid = property.bulkSolid;
    porous->bulkFluid = property.bulkFluid;
    for (int i = 0; i < 3; ++i) {
      porous->permeability[i] = property.permeability[i];
      porous->further[i] = property.fh0[i];
    }
    // "PermType" gives c1 and c2 of the permeability law: c1 weighs its
    // second state value (CoeffB), c2 its first (CoeffC).
    porous->coeffB = property.permType[0];
    porous->coeffC = property.permType[1];
    porous->law = property.permTypeCode;
    return std::make_unique<TFemProperty_u_p>(std::move(plate), std::move(porous));
  }
  plate->expansion = property.expansion;
  plate->conductivity = property.thermalCond;
  plate->specificHeat = property.specificHeat;
  plate->membraneThickness = property.membraneThickness;
  plate->bendingThickness = property.bendingThickness;
  const int table = property.modulusTable;
  // With tableIndex {4, 7}, position 1 selects table 7; a negative position, or one past the end
  // such as 2, sets no index.
  if (table >= 0 && static_cast<std::size_t>(table) < tableIndex.size())
    plate->SetTableIndex(kThirdTable, tableIndex[static_cast<std::size_t>(table)]);
  return plate;
}

} // namespace Tarq
