// The flat three-node shell: a discrete Kirchhoff triangle (DKT) for
// bending and a linear-strain membrane carrying the drilling rotations,
// six freedoms per node (DX, DY, DZ, RX, RY, RZ), with an optional Winkler
// foundation on the transverse displacement and an offset of the
// mid-surface from the nodes.
#pragma once

#include <vector>

#include "solver/elements/Shape.h"
#include "solver/integrators/PlanarIntegrator.h"

namespace Tarq {

class TFemTri3Integrator : public TFemPlateIntegrator {
public:
  static constexpr int kFreedoms = 18;

  bool Prepare(TFemElement* element, TFemProblem* problem) override;
  // Translational mass of the mid-surface, as the self-weight.
  bool FormMass() override;
  bool FormStiffness() override;
  bool FormAccelerationLoad(TMatrix& load, TMatrix& nodalForces, int column) override;
  bool FormTemperatureLoad(TMatrix& load, TMatrix& nodalForces, int column) override;
  void FormElasticityMatrix() override;
  bool GetResultComponentCounts(int& strains, int& stresses) override;
  bool WriteStrainResults(const TMatrix& solution, int column) override;
  bool WriteStressResults(const TMatrix& solution, int column) override;
  // Nine membrane values of the temperature change at a point.
  bool FormThermalLoadAtPoint(int point, const TVector& temperatures, TVector& out) override;
  // Prestress does not act on this element.
  bool FormPrestressLoad(const double*, TMatrix&, TMatrix*, int) override { return false; }
  bool FormTemperatureGradientLoad(double difference, TVector& out) override;
  int GetRecordKind(int family) const override;
  // Local shape derivatives and J⁻¹ at the last evaluated point; |det J|.
  virtual double ComputeLocalJacobian(TMatrix& derivatives, TMatrix& inverse);

  // Global to local element freedoms, offset included.
  const TMatrix& Transformation() const { return m_T; }
  const double* LocalNode(int k) const { return m_local[k]; }

private:
  void BuildLocalFrame();
  void ApplyOffset();
  // False for a side of no length.
  bool ComputeDktCoefficients();
  void ComputeMembraneField();
  void FormMembraneStrainMatrix(int point);
  void FormBendingStrainMatrix(int point);
  // Tᵀ of a vector of local freedoms, added at the free equations.
  void AddLocalVector(const TVector& local, TMatrix& load, int column);

  TFemShape* m_quadratic = nullptr; // shared
  std::vector<TMatrix> m_bending;   // Bb, 3 x 9: w, θx, θy per node
  std::vector<TMatrix> m_rotations; // Hd, 4 x 9
  std::vector<TMatrix> m_membrane;  // Bm, 3 x 9: u, v, θz per node
  std::vector<TMatrix> m_inverseJacobians;
  double m_local[3][3] = {};
  // DKT coefficients of sides 1-2, 2-3, 3-1.
  double m_a[3] = {}, m_b[3] = {}, m_c[3] = {}, m_d[3] = {}, m_e[3] = {};
  TMatrix m_T;
  TMatrix m_Dm;
  TMatrix m_Db;
  TMatrix m_Lm; // membrane field, 5 x 9
  TMatrix m_kb;
  TMatrix m_km;
  TMatrix m_kl;
};

} // namespace Tarq
