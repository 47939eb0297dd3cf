// The four-node membrane enriched with two incompatible modes per
// displacement component (bubbles 1 - ξ² and 1 - η²), their derivatives
// taken with the Jacobian of the element centre so that the element keeps
// passing the constant-strain patch test; the modes are condensed out of
// the stiffness and recovered for the strains. In-plane bending of a
// rectangle comes out exact where the bilinear element locks.
#pragma once

#include "solver/integrators/IncompatibleModes.h"
#include "solver/integrators/PlanarIntegrator.h"

namespace Tarq {

class TFemQM6Integrator : public TFemPlateIntegrator {
public:
  bool Prepare(TFemElement* element, TFemProblem* problem) override;
  bool FormStiffness() override;
  bool WriteStrainResults(const TMatrix& solution, int column) override;
  // The mean of the node differences: the modes take no thermal load.
  bool FormThermalLoadAtPoint(int point, const TVector& temperatures, TVector& out) override;
  double ResultPointTemperature(int point, const TVector& differences) override;

  // B (3 x 8) and the mode matrix G (3 x 4) of a stiffness point from its
  // global shape derivatives; mode columns u and v of 1 - ξ², then of 1 - η².
  virtual bool FormModeMatrices(int point, TMatrix& b, TMatrix& g, const TMatrix& derivatives);

  double CentreFactor() const { return m_centreFactor; }

private:
  // J0⁻¹ at ξ = η = 0 into the member; |det J0|.
  double ComputeCentreJacobian();

  TMatrix m_centreInverse;
  double m_centreFactor = 0.0;
  std::vector<TMatrix> m_modes;
  IncompatibleModes m_condensation;
};

} // namespace Tarq
