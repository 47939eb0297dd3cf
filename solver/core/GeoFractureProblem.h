// Fracture analyses run from the geometric model: chosen when a region's
// property is a fracture property, meshed once and stepped through the time
// list as a quasi-static analysis of its elastic plates.
#pragma once

#include <memory>

#include "solver/core/GeoQuasiStaticProblem.h"

namespace Tarq {

struct TGeoProperty;
class TFemProperty;

// The plate property a fracture property's plates take: its elastic
// material, thickness and plane type.
std::unique_ptr<TFemProperty> MakeFracturePlateProperty(const TGeoProperty& property);

class TGeoFracturePbm : public TGeoQuasiStaticPbm {
public:
  // One mesh for the whole time list, and no nodal solution files.
  explicit TGeoFracturePbm(GeoApi* model) : TGeoQuasiStaticPbm(model)
  {
    m_adaptive = false;
    m_writeSolutions = false;
  }
};

} // namespace Tarq
