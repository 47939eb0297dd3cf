// Concentrated-load forces into the solver's model: plate point forces
// through the solver library's exported functions.
#pragma once

#include "slab/Load.h"

class TOrvnSection;

class TOrvnSolverLoadTarget : public IOrvnPlateLoadTarget {
public:
  // Entity and attribute kinds of the solver: plates, point force on a plate.
  static constexpr int kPlateEntity = 2;
  static constexpr int kPlatePointForce = 6;

  // The section gives the equivalent plate and the top slab's thicknesses.
  explicit TOrvnSolverLoadTarget(const TOrvnSection& section) : m_section(section) {}

  int GetPlateCount() override;
  double GetPlateThickness() override;
  double GetTopSlabThickness() override;
  void AddPlateForce(int plate, int loadCase, const double (&values)[12]) override;

  // The first result code other than 0 that the solver answered, or 0.
  int GetError() const { return m_error; }

private:
  const TOrvnSection& m_section;
  int m_error = 0;
};
