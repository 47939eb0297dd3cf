#include "solver/core/FemProblem.h"

#include "solver/core/ElementGraph.h"
#include "solver/core/Substructure.h"

namespace Tarq {

TFemProblem::TFemProblem() = default;
TFemProblem::~TFemProblem()
{
  if (s_active == this)
    s_active = nullptr;
}

void TFemProblem::ReleaseModelReferences()
{
  elementGraph.reset();
  linkGraph.reset();
  if (substructures)
    substructures->Release();
}

} // namespace Tarq
