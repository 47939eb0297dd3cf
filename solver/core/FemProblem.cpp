#include "solver/core/FemProblem.h"

#include "solver/core/ElementGraph.h"
#include "solver/core/Substructure.h"

namespace Tarq {

TFemProblem::TFemProblem() = default;
TFemProblem::~TFemProblem() = default;

void TFemProblem::ReleaseModelReferences()
{
  elementGraph.reset();
  linkGraph.reset();
  if (substructures)
    substructures->Release();
}

} // namespace Tarq
