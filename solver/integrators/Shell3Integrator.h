// The flat three-node shell: a discrete Kirchhoff triangle (DKT) for
// bending and a linear-strain membrane carrying the drilling rotations,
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
  bool FormStiffness() override;
  // Nine membrane values of the temperature change at a point.
  bool FormThermalLoadAtPoint(int point, const TVector& temperatures, TVector& out) override;
  // Prestress does not act on this element.
  bool FormPrestressLoad(const double*, TMatrix&, TMatrix*, int) override { return false; }

private:
  void ApplyOffset();
  void ComputeMembraneField();
  void FormMembraneStrainMatrix(int point);

  TFemShape* m_quadratic = nullptr; // shared
  TMatrix m_Lm;                     // membrane field, 5 x 9
};

} // namespace Tarq
