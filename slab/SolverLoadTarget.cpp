/*
 * Sends each point force straight into the library's open model and latches the first failing
 * code, so BuildLoads checks GetError once per load.
 */
#include "slab/SolverLoadTarget.h"

#include <algorithm>
#include <iterator>

#include "slab/Section.h"
#include "solver/core/TarqSolver.h"

int TOrvnSolverLoadTarget::GetPlateCount()
{
  int count = 0;
  const int code = ModelAPI_NumElement(kPlateEntity, &count);
  if (code != 0) {
    m_error = m_error ? m_error : code;
    // A refused count reads as no plates; only GetError tells the two apart.
    return 0;
  }
  return count;
}

double TOrvnSolverLoadTarget::GetPlateThickness() { return m_section.PlateThickness; }

double TOrvnSolverLoadTarget::GetTopSlabThickness() { return m_section.TopThickness; }

void TOrvnSolverLoadTarget::AddPlateForce(int plate, int loadCase, const double (&values)[12])
{
  double copy[12];
  std::copy(std::begin(values), std::end(values), copy);
  bool flags[12] = {};
  int id = 0;
  const int code = ModelAPI_AddAttribute(kPlateEntity, plate, kPlatePointForce, 0, loadCase, copy, flags, 0, &id);
  // Forces after a failure are still sent, but their codes never replace the first.
  if (code != 0 && m_error == 0)
    m_error = code;
}
