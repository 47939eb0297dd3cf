/*
 * Runs the plain variant of a geometric analysis, meshing and attaching a static problem without
 * solving it, and picks the analysis object for a problem code.
 */
#include "solver/core/GeoProblems.h"

#include <algorithm>

#include "solver/core/ApiErrors.h"
#include "solver/core/GeoExportsState.h"
#include "solver/core/StaticProblem.h"

namespace Tarq {

bool TGeoProblem::Finish()
{
  if (m_model == nullptr || MeshAndGenerate(*m_model) != kOk)
    return false;
  auto problem = std::make_unique<TStaticProblem>();
  // Done before the move below, which leaves `problem` empty.
  problem->InitTimeScheme();
  m_model->generated->SetProblem(std::move(problem), true);
  return true;
}

std::unique_ptr<TGeoProblem> MakeGeoProblem(int code, GeoApi& model)
{
  switch (code) {
  case 0:
    return NewAdaptiveSpacingProblem(model);
  case 1:
    return std::make_unique<TGeoNeumann>(&model);
  case 2:
    return NewTransientHeatProblem(model);
  case 4: {
    const std::vector<TGeoProperty>& properties = model.model.properties;
    const bool fracture =
        std::any_of(model.model.regions.begin(), model.model.regions.end(), [&](const TGeoRegion& r) {
          // Both ends of the index are checked first, so a region with property -1 or one past the
          // table counts as not fractured; one fracture region is enough.
          return r.property >= 0 && r.property < static_cast<int>(properties.size()) &&
                 properties[r.property].kind == TGeoProperty::Fracture2D;
        });
    return fracture ? NewFracturePbm(model) : NewQuasiStaticProblem(model);
  }
  default:
    return nullptr;
  }
}

} // namespace Tarq
