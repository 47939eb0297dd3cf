// Stress error of a plate solution: each plate's stresses measured against
// their nodal smoothing, and the admissible error of one element, a fraction
// of the mean of the model's strain energy and total error.
#pragma once

#include <functional>
#include <vector>

namespace Tarq {

class TFemModel;
class TFemProblem;
class TMatrix;

struct TStressErrors {
  // By element index (beams, plates, bricks); 0 where an element measures
  // no error of its own.
  std::vector<double> errors;
  double admissible = 0;

  // True when some plate's error is strictly above the admissible one.
  bool AnyPlateAbove(const TFemModel& fem) const;
};

// Errors of the solution's first column, with admissible = fraction ·
// sqrt(W² + E²) / N over the model's N elements. The plates' point tables
// are shown to `tables` before they are smoothed. False when an element
// cannot form its values, the problem has no smoother or the model no
// element.
bool ComputeStressErrors(TFemModel& fem, TFemProblem& problem, const TMatrix& solution, double fraction,
                         TStressErrors& out,
                         const std::function<void(const std::vector<TMatrix>&)>& tables = {});

} // namespace Tarq
