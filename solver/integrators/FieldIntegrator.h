// Scalar-field elements (heat conduction or any potential problem of the
// same form) in the global XY plane: one value "T" per node, conductivity
// K = ∫ Bᵀ k B t dA and capacity C = ∫ ρ c t Nᵀ N dA; the gradient and
// k ∇T at the integration points as their results.
#pragma once

#include "solver/integrators/PlanarIntegrator.h"

namespace Tarq {

class ElementResultView;

class TFemPlateSFIntgr : public TFemPlateIntegrator {
public:
  bool ActivateNodeFreedoms(TFemElement* element, TFemTimeSchema* scheme) override;
  bool FormStiffness() override;
  bool FormMass() override { return false; }
  bool ComputeMatrices(int kind) override;
  bool FormRightHandSide(TMatrix& load, TMatrix& nodalForces, int column) override;
  bool FormAccelerationLoad(TMatrix&, TMatrix&, int) override { return true; }
  bool FormTemperatureLoad(TMatrix&, TMatrix&, int) override { return true; }
  void FormElasticityMatrix() override;
  bool FormStrainMatrix(int point, TMatrix& b, const TMatrix& derivatives) override;
  bool GetResultComponentCounts(int& strains, int& stresses) override;
  int GetRecordKind(int family) const override;
  bool BuildResultRecord(TFemElement* element, int family, int loadCase,
                         std::vector<unsigned char>& buffer) override;
  bool WriteStrainResults(const TMatrix& solution, int column) override;
  bool WriteStressResults(const TMatrix& solution, int column) override;

  // In a section analysis, the shear stresses at the points of a case's
  // records from their gradient and the section's integrals: per unit
  // torque (column 0) or per unit shear force along x (1) and y (2).
  bool ComputeSectionStresses(int column);

  // ρ c t, the capacity per unit area.
  double GetCapacity() const;

private:
  // The temperature the conductivity is taken at, at stiffness point i:
  // the field of the current solution in a transient analysis, else the
  // first load case's reference temperature.
  double PointTemperature(int point) const;
  void FormCapacity();
  // The bound element's record of a family (0 k ∇T, 1 gradient).
  bool OpenFieldRecord(ElementResultView& view, int family, int column);
};

} // namespace Tarq
