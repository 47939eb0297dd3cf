// The two-node space-frame beam: closed-form stiffness (Euler-Bernoulli
// with a shear correction in each bending plane, or the exact stiffness of
// a beam on a Winkler foundation in a plane that has one), end releases
// with their springs condensed out, rigid end offsets folded into the
// transformation, and the consistent mass with rotary inertia. Local axis
// 3 runs along the beam; local freedoms u1 u2 u3 θ1 θ2 θ3 per node.
#pragma once

#include "solver/integrators/ElasticIntegrator.h"

namespace Tarq {

class TBeamElasticProperty;

class TFemBeamIntegrator : public TFemElasticIntegrator {
public:
  bool ActivateNodeFreedoms(TFemElement* element, TFemTimeSchema* scheme) override;
  // False for a beam that has no stiffness: no length, area or second
  // moments, or a property that is not a beam's.
  bool Prepare(TFemElement* element, TFemProblem* problem) override;
  bool Release() override;
  bool FormStiffness() override;
  bool FormMass() override;
  bool FormAccelerationLoad(TMatrix& load, TMatrix& nodalForces, int column) override;
  bool FormTemperatureLoad(TMatrix& load, TMatrix& nodalForces, int column) override;
  bool ComputeResults(const TMatrix& solution, int column) override;
  // The record of a case: stiffness constants, foundation, releases, the
  // load items of the beam and its own self-weight, the stations.
  bool BuildResultRecord(TFemElement* element, int family, int loadCase,
                         std::vector<unsigned char>& buffer) override;
  bool CorrectForReleases(double* forces) override;
  bool GetResultComponentCounts(int& strains, int& stresses) override;
  bool SetBeamFoundation(double first, double second) override;
  bool SetEndRelease(int slot, const TFemBeamEndRelease* release) override;

  // K_l before releases and offsets.
  bool FormLocalStiffness();
  // Condenses the released freedoms (and their springs) out of K_l; false
  // when the released block cannot be inverted.
  bool CondenseReleases();
  bool BuildLocalStiffness();
  void FormLocalMass(TMatrix& m) const;
  // Local end forces of a solution column, less the beam's own loads, and
  // the beam-side displacements of the released freedoms.
  bool ComputeEndForces(const TMatrix& solution, int column, TVector& forces, TVector& released);

  const TMatrix& LocalStiffness() const { return m_local; }
  const TMatrix& Transformation() const { return m_T; }
  double Length() const { return m_length; }

private:
  const TBeamElasticProperty* BeamProperty() const;
  double ShearModulus() const;
  // Self-weight per length in local axes; false without one.
  bool LocalSelfWeight(int column, double* q);
  // E α A times the mean node temperature difference; 0 without one.
  double ThermalAxialForce(int column);
  // Runs the hooks of the beam's supports and releases afresh.
  void ApplySupportHooks();

  double m_length = 0.0;
  TMatrix m_axes;
  TMatrix m_T;
  TMatrix m_local;
  bool m_stiffnessReady = false;
  const TFemBeamEndRelease* m_releases[4] = {};
  bool m_hasReleases = false;
  double m_foundation[2] = {0.0, 0.0};
  // Of the last condensation: the indices, K_rr and K_rk of the
  // unreleased stiffness, (K_rr + S)⁻¹ and the springs.
  std::vector<int> m_kept;
  std::vector<int> m_released;
  TMatrix m_krr;
  TMatrix m_krk;
  TMatrix m_releasedInverse;
  double m_springs[12] = {};
};

} // namespace Tarq
