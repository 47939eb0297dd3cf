/*
 * Judges a plate solution by how far each plate's stresses lie from their nodal smoothing.
 * ComputeStressErrors first collects the point stresses of all plates and hands them to the
 * problem's smoother together, then visits every element again to sum energies and plate errors
 * into one admissible value. AnyPlateAbove compares the stored errors with that value, so it
 * belongs after a successful computation.
 */
#include "solver/core/StressErrorIndicator.h"

#include <cmath>

#include "solver/core/FemModel.h"
#include "solver/core/FemProblem.h"
#include "solver/elements/DenseMatrix.h"
#include "solver/elements/FemEntities.h"
#include "solver/integrators/ElementIntegrator.h"
#include "solver/io/PlateResultQuery.h"
#include "solver/io/ResultManager.h"

namespace Tarq {

bool TStressErrors::AnyPlateAbove(const TFemModel& fem) const
{
  const size_t beams = static_cast<size_t>(fem.GetElementCount(kBeamFamily));
  const size_t plates = static_cast<size_t>(fem.GetElementCount(kPlateFamily));
  // The size bound makes an unfilled error list answer false instead of being read past its end.
  for (size_t i = beams; i < beams + plates && i < errors.size(); ++i)
    if (errors[i] > admissible)
      return true;
  return false;
}

bool ComputeStressErrors(TFemModel& fem, TFemProblem& problem, const TMatrix& solution, double fraction,
                         TStressErrors& out, const std::function<void(const std::vector<TMatrix>&)>& tables)
{
  TFemResultsManager* manager = problem.GetResultsManager();
  TSmoothResult* smoother = manager != nullptr ? manager->GetSmoother() : nullptr;
  if (smoother == nullptr)
    return false;
  const int beams = fem.GetElementCount(kBeamFamily);
  const int plates = fem.GetElementCount(kPlateFamily);
  const int elements = beams + plates + fem.GetElementCount(kBrickFamily);
  if (elements == 0)
    return false;

  // Nodal smoothing of the plates' point stresses (and flows).
  std::vector<TMatrix> points(static_cast<size_t>(plates));
  for (int p = 0; p < plates; ++p) {
    TFemElement& element = *fem.GetElementByIndex(beams + p);
    TFemElementIntegrator* integrator = element.integrator;
    if (integrator == nullptr || !integrator->Prepare(&element, &problem))
      return false;
    const bool done = integrator->ComputePointStresses(solution, 0, points[static_cast<size_t>(p)]);
    // Released before the result is tested, so a failed element does not stay prepared.
    integrator->Release();
    if (!done)
      return false;
  }
  if (tables)
    tables(points);
  if (!smoother->SmoothMatrices(points, 0, 0, -1, 1, 0))
    return false;
  points.clear();

  double energy = 0, sum = 0;
  // Up to here a failure leaves `out` untouched; from here on it can leave errors partly filled
  // beside the earlier admissible value.
  out.errors.assign(static_cast<size_t>(elements), 0.0);
  for (int i = 0; i < elements; ++i) {
    TFemElement& element = *fem.GetElementByIndex(i);
    TFemElementIntegrator* integrator = element.integrator;
    if (integrator == nullptr || !integrator->Prepare(&element, &problem))
      return false;
    TVector w, e;
    const bool plate = i >= beams && i < beams + plates;
    bool done = integrator->ComputeEnergies(solution, 0, w);
    // Only the planar elements measure their error; the others add their
    // energy alone.
    if (done && plate)
      done = integrator->ComputeErrorNorm(solution, 0, e);
    integrator->Release();
    if (!done)
      return false;
    // Energy counts only when the integrator returned exactly five values; the first is taken.
    if (w.Length() == 5)
      energy += w[0];
    if (plate && e.Length() > 0) {
      out.errors[static_cast<size_t>(i)] = e[0];
      sum += e[0];
    }
  }
  // With fraction 0.05, energy 3, summed errors 4 and 10 elements this gives 0.05 * 5 / 10 =
  // 0.025.
  out.admissible = fraction * std::sqrt(energy * energy + sum * sum) / elements;
  return std::isfinite(out.admissible);
}

} // namespace Tarq
