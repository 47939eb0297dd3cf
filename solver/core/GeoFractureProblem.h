// Fracture analyses run from the geometric model: chosen when a region's
// property is a fracture property, meshed once and stepped through the time
// list as a quasi-static analysis of its elastic plates.
#pragma once

#include <memory>

#include "solver/core/GeoQuasiStaticProblem.h"

namespace Tarq {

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
