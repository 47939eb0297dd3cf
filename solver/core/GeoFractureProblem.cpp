#include "solver/core/GeoFractureProblem.h"

namespace Tarq {

// Allocates a fracture analysis bound to the given model; the caller owns it.
std::unique_ptr<TGeoProblem> NewFracturePbm(GeoApi& model)
{
  return std::make_unique<TGeoFracturePbm>(&model);
}

} // namespace Tarq
