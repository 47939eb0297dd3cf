// The flat four-node shell: a discrete Kirchhoff quadrilateral (DKQ) for
// bending and a four-node membrane with drilling rotations, six freedoms
// per node (DX, DY, DZ, RX, RY, RZ), with an optional Winkler foundation on
// the transverse displacement, in-plane edge springs and an offset of the
// mid-surface from the nodes.
#pragma once

#include <memory>
#include <typeinfo>
#include <vector>

#include "solver/elements/IntegrPoint.h"
#include "solver/elements/Shape.h"
#include "solver/integrators/FlatShellIntegrator.h"

namespace Tarq {

// The quadratic side functions of the drilling rotations: P(s+1) belongs
// to side s (P0 to side 3).
class TFemShapeInPlane4 : public TFemShape {
public:
  TFemShapeInPlane4();
  void Evaluate(const double* point) override;
};

// A shape's evaluations at the points of a rule, made once: every plate
// evaluates the same points.
class TRuleEvaluations {
public:
  // Evaluates the shape at the rule's points unless they are held for this
  // shape and these points.
  void Fit(TFemShape& shape, const TFemIntegrPoint& rule);
  // The shape put in the state its Evaluate at point i leaves.
  void Load(TFemShape& shape, int i) const { shape.LoadEvaluation(At(i)); }
  // Point i's values, then its derivatives row by row.
  const double* At(int i) const { return m_saved.data() + static_cast<size_t>(i) * m_size; }
  // Point i's derivatives along natural coordinate d.
  const double* Derivatives(int i, int d) const { return At(i) + m_functions * (1 + d); }

private:
  const TFemShape* m_shape = nullptr;
  const std::type_info* m_type = nullptr;
  std::vector<double> m_points;
  std::vector<double> m_saved;
  size_t m_size = 0;
  int m_functions = 0;
};

class TFemQuad4Integrator : public TFemFlatShellIntegrator<4> {
public:
  TFemQuad4Integrator();
  ~TFemQuad4Integrator() override;

  bool Prepare(TFemElement* element, TFemProblem* problem) override;
  bool FormPartStiffness(bool membrane = true) override;
  // Twelve membrane values of a uniform temperature change at a point.
  bool FormThermalLoadAtPoint(int point, const TVector& temperatures, TVector& out) override;
  // The temperature at the centre: the membrane's thermal strain is uniform.
  double ResultPointTemperature(int point, const TVector& differences) override;
  // (p1, p2) in the element's local axes, which include the plate angle.
  bool FormPrestressLoad(const double* prestress, TMatrix& load, TMatrix* nodalForces, int column) override;

private:
  void ApplyEccentricity();
  // False for a side of no length.
  bool ComputeDkqCoefficients();
  void FormMembraneStrainMatrix(int point);
  void CorrectDrillingStrains();
  void AddFoundationStiffness(TMatrix& kb);
  void AddEdgeSupportStiffness(TMatrix& km);

  TFemShape* m_serendipity = nullptr; // shared
  std::unique_ptr<TFemShapeInPlane4> m_sideShape;
  // Drilling factors of sides 0-3.
  double m_cs[4] = {}, m_ss[4] = {};
  TFemGaussPoint m_foundationRule{2, 2, 0};
  // The main, the serendipity and the side shapes at the stiffness rule's
  // points; the main shape at the foundation rule's.
  TRuleEvaluations m_pointShapes[3];
  TRuleEvaluations m_foundationShapes;
};

} // namespace Tarq
