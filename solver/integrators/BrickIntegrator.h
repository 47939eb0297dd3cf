// Isoparametric solids with three translations per node (tetrahedron,
// wedge), and the eight-node brick enriched with nine incompatible modes
// (three bubbles per displacement component, condensed at element level
// with the centre Jacobian). Strains and stresses are xx, yy, zz, xy, yz,
// xz, the shears engineering strains.
#pragma once

#include "solver/integrators/ElasticIntegrator.h"
#include "solver/integrators/IncompatibleModes.h"

namespace Tarq {

class ElementResultView;

class TFemBrickIntegrator : public TFemElasticIntegrator {
public:
  TFemBrickIntegrator();

  bool ActivateNodeFreedoms(TFemElement* element, TFemTimeSchema* scheme) override;
  // False also for a property the isotropic law cannot take (E <= 0,
  // ν outside (-1, 0.5)) and for an element turned inside out.
  bool Prepare(TFemElement* element, TFemProblem* problem) override;
  bool Release() override;
  bool BuildResultRecord(TFemElement* element, int family, int loadCase,
                         std::vector<unsigned char>& buffer) override;
  bool RecordDependsOnCase() const override { return false; }
  bool SetFaceSupport(int face, double stiffness) override;

  bool FormStiffness() override;
  bool FormAccelerationLoad(TMatrix& load, TMatrix& nodalForces, int column) override;
  bool FormTemperatureLoad(TMatrix& load, TMatrix& nodalForces, int column) override;
  double ComputeJacobian(TMatrix& derivatives) override;
  void FormElasticityMatrix() override;
  bool FormStrainMatrix(int point, TMatrix& b, const TMatrix& derivatives) override;
  bool GetResultComponentCounts(int& strains, int& stresses) override;
  bool WriteStrainResults(const TMatrix& solution, int column) override;
  bool WriteStressResults(const TMatrix& solution, int column) override;
  bool FormThermalLoadAtPoint(int point, const TVector& temperatures, TVector& out) override;

protected:
  // The strains of the stiffness points, one row each.
  virtual void ComputePointStrains(const TVector& u, TMatrix& strains);
  // A support spring per unit area along the face normal, k n nᵀ.
  void AddFaceSupportStiffness();
  // The bound element's record of a family (0 stresses, 1 strains).
  bool GetResultView(ElementResultView& view, int family, int column);

  int m_supportFace = -1;
  double m_supportStiffness = 0.0;
};

class TFemBrickH33Integrator : public TFemBrickIntegrator {
public:
  bool Prepare(TFemElement* element, TFemProblem* problem) override;
  bool FormStiffness() override;

  // B (6 x 24) and the mode matrix G (6 x 9) of a point: mode 3k + m adds
  // the bubble 1 - ξm² to displacement component k.
  virtual bool FormModeMatrices(int point, TMatrix& b, TMatrix& g, const TMatrix& derivatives);

protected:
  void ComputePointStrains(const TVector& u, TMatrix& strains) override;

private:
  // J0⁻¹ at the centre into the member; det J0.
  double ComputeCentreJacobian();

  TMatrix m_centreInverse;
  double m_centreDeterminant = 0.0;
  std::vector<TMatrix> m_modes;
  IncompatibleModes m_condensation;
};

} // namespace Tarq
