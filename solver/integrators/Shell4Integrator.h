// The flat four-node shell: a discrete Kirchhoff quadrilateral (DKQ) for
// bending and a four-node membrane with drilling rotations, six freedoms
// per node (DX, DY, DZ, RX, RY, RZ), with an optional Winkler foundation on
// the transverse displacement, in-plane edge springs and an offset of the
// mid-surface from the nodes.
#pragma once

#include <memory>

#include "solver/elements/IntegrPoint.h"
#include "solver/elements/Shape.h"
#include "solver/integrators/PlanarIntegrator.h"

namespace Tarq {

// The quadratic side functions of the drilling rotations: P(s+1) belongs
// to side s (P0 to side 3).
class TFemShapeInPlane4 : public TFemShape {
public:
  TFemShapeInPlane4();
  void Evaluate(const double* point) override;
};

class TFemQuad4Integrator : public TFemPlateIntegrator {
public:
  static constexpr int kFreedoms = 24;

  TFemQuad4Integrator();
  ~TFemQuad4Integrator() override;

  bool Prepare(TFemElement* element, TFemProblem* problem) override;
  // Translational mass of the mid-surface, density times membrane
  // thickness per unit area, as the self-weight.
  bool FormMass() override;
  bool FormStiffness() override;
  bool FormAccelerationLoad(TMatrix& load, TMatrix& nodalForces, int column) override;
  bool FormTemperatureLoad(TMatrix& load, TMatrix& nodalForces, int column) override;
  void FormElasticityMatrix() override;
  bool GetResultComponentCounts(int& strains, int& stresses) override;
  bool WriteStrainResults(const TMatrix& solution, int column) override;
  bool WriteStressResults(const TMatrix& solution, int column) override;
  // Twelve membrane values of a uniform temperature change at a point.
  bool FormThermalLoadAtPoint(int point, const TVector& temperatures, TVector& out) override;
  // (p1, p2) in the element's local axes, which include the plate angle.
  bool FormPrestressLoad(const double* prestress, TMatrix& load, TMatrix* nodalForces, int column) override;
  bool FormTemperatureGradientLoad(double difference, TVector& out) override;
  int GetRecordKind(int family) const override;
  // Local shape derivatives and J⁻¹ at the last evaluated point; |det J|.
  virtual double ComputeLocalJacobian(TMatrix& derivatives, TMatrix& inverse);

  // Global to local element freedoms, offset included.
  const TMatrix& Transformation() const { return m_T; }
  const double* LocalNode(int k) const { return m_local[k]; }

private:
  void BuildLocalFrame();
  void ApplyEccentricity();
  // False for a side of no length.
  bool ComputeDkqCoefficients();
  void FormMembraneStrainMatrix(int point);
  void FormBendingStrainMatrix(int point);
  void CorrectDrillingStrains();
  void AddFoundationStiffness(TMatrix& kb);
  void AddEdgeSupportStiffness(TMatrix& km);
  // Tᵀ of a vector of local freedoms, added at the free equations.
  void AddLocalVector(const TVector& local, TMatrix& load, int column, TMatrix* nodalForces = nullptr);

  TFemShape* m_serendipity = nullptr; // shared
  std::unique_ptr<TFemShapeInPlane4> m_sideShape;
  std::vector<TMatrix> m_bending;   // Bb, 3 x 12: w, θx, θy per node
  std::vector<TMatrix> m_rotations; // H, 4 x 12
  std::vector<TMatrix> m_membrane;  // Bm, 3 x 12: u, v, θz per node
  std::vector<TMatrix> m_inverseJacobians;
  double m_local[4][3] = {};
  // DKQ coefficients and drilling factors of sides 0-3.
  double m_a[4] = {}, m_b[4] = {}, m_c[4] = {}, m_d[4] = {}, m_e[4] = {};
  double m_cs[4] = {}, m_ss[4] = {};
  TMatrix m_T;
  TMatrix m_Dm;
  TMatrix m_Db;
  // Work matrices kept between elements: the bending and membrane blocks
  // and the local matrix.
  TMatrix m_kb;
  TMatrix m_km;
  TMatrix m_kl;
  TFemGaussPoint m_foundationRule{2, 2, 0};
};

} // namespace Tarq
