#include "solver/core/FemProblem.h"

#include "solver/core/ElementGraph.h"
#include "solver/core/FemTime.h"
#include "solver/core/Substructure.h"

namespace Tarq {

TFemProblem::TFemProblem() = default;
TFemProblem::~TFemProblem()
{
  if (s_active == this)
    s_active = nullptr;
  if (TFemTimeSchema* scheme = CurrentTimeScheme(); scheme != nullptr && scheme->Problem() == this)
    scheme->ForgetProblem();
}

void TFemProblem::ReleaseModelReferences()
{
  elementGraph.reset();
  linkGraph.reset();
  if (substructures)
    substructures->Release();
}

} // namespace Tarq
