// The section problem of the geometric exports, as the engine's own code
// and its tests reach it.
#pragma once

#include "solver/core/FieldProblems.h"

namespace Tarq {

// What the section solve fixes for the program: about 1000 triangles over
// the section and Poisson's ratio 0.3 in the flexure cases. Studies of the
// mesh's convergence and of the material change them; `= {}` restores them.
struct SectionRoadSettings {
  double triangles = 1000.0;
  double poisson = 0.3;
};
SectionRoadSettings& SectionRoadSetup();

// The integrals of the last section solve while its model is current, else null.
const SteadySectionResults* CurrentSectionResults();

} // namespace Tarq
