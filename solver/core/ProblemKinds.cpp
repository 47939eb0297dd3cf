/*
 * Turns a kind number into a newly made problem that the caller owns, each kind being
 * TStaticProblem itself or a type derived from it; a number outside 0 to 5 gives null, so callers
 * must test the result.
 */
#include "solver/core/ProblemKinds.h"

#include "solver/core/FieldProblems.h"
#include "solver/core/LinearDynamicProblem.h"
#include "solver/core/NaturalFrequencyProblem.h"
#include "solver/core/QuasiStaticProblem.h"
#include "solver/core/StaticProblem.h"

namespace Tarq {

std::unique_ptr<TStaticProblem> CreateProblemOfKind(int kind)
{
  switch (kind) {
  case 0:
    return std::make_unique<TStaticProblem>();
  case 1:
    return std::make_unique<TFemSteadyField>();
  case 2:
    return std::make_unique<TNaturalFrequencyPbm>();
  case 3:
    return std::make_unique<TFemLinearDynamicPbm>();
  case 4:
    return std::make_unique<TFemQuasiStaticPbm>();
  case 5:
    return std::make_unique<TFemTransientHeatPbm>();
  default:
    return nullptr;
  }
}

} // namespace Tarq
