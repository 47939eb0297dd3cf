// The flat three-node shell: a discrete Kirchhoff triangle (DKT) for
// bending and a linear-strain membrane (or, on request, the ANDES
// membrane: a basic and a higher-order stiffness) carrying the drilling
// rotations,
// six freedoms per node (DX, DY, DZ, RX, RY, RZ), with an optional Winkler
// foundation on the transverse displacement and an offset of the
// mid-surface from the nodes.
#pragma once

#include "solver/elements/Shape.h"
#include "solver/integrators/FlatShellIntegrator.h"

namespace Tarq {

class TFemTri3Integrator : public TFemFlatShellIntegrator<3> {
public:
  bool Prepare(TFemElement* element, TFemProblem* problem) override;
  bool FormPartStiffness(bool membrane = true) override;
  // Nine membrane values of the temperature change at a point.
  bool FormThermalLoadAtPoint(int point, const TVector& temperatures, TVector& out) override;
  // At stiffness point i, where the records are.
  double ResultPointTemperature(int point, const TVector& differences) override;
  // Prestress does not act on this element.
  bool FormPrestressLoad(const double*, TMatrix&, TMatrix*, int) override { return false; }

  enum MembraneFormulation { kLinearStrainMembrane = 1, kAndesMembrane = 2 };
  // The membrane stiffness formed by FormPartStiffness; no model setting picks
  // the ANDES one, the linear-strain membrane is the element's.
  void SetMembraneFormulation(int formulation) { m_membraneFormulation = formulation; }
  int GetMembraneFormulation() const { return m_membraneFormulation; }
  // The factor of the drilling rotations in the ANDES basic stiffness.
  void SetBasicStiffnessFactor(double factor) { m_basicFactor = factor; }

private:
  void ApplyOffset();
  void ComputeMembraneField();
  void FormMembraneStrainMatrix(int point);
  // The ANDES membrane stiffness (u, v, θz of each node) into m_km.
  void FormAndesMembrane(double thickness);
  void AddAndesHigherOrder(double thickness);

  TFemShape* m_quadratic = nullptr; // shared
  TMatrix m_Lm;                     // membrane field, 5 x 9
  int m_membraneFormulation = kLinearStrainMembrane;
  double m_basicFactor = 1.5;
};

} // namespace Tarq
