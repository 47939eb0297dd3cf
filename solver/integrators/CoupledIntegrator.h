// Saturated porous elements: the skeleton's displacements (DX, DY in the
// global XY plane, or DX, DY, DZ in a solid) and the pore pressure P
// solved together (Biot coupling, fluid storage, Darcy flow). The
// skeleton is the planar or solid element's; the pressure field may have
// fewer nodes (the corners).
// Matrices of the element, in its DoF order:
//   type 2  [K Q; Qᵀ S]  (acts on the rates)
//   type 1  [0 0; 0 H]   (flow)
// integrated in time by the theta method of the quasi-static analysis.
#pragma once

#include <type_traits>
#include <vector>

#include "solver/integrators/BrickIntegrator.h"
#include "solver/integrators/PlanarIntegrator.h"

namespace Tarq {

class TFemProperty_u_p;

template <class Skeleton> class TFemCoupledIntegrator : public Skeleton {
public:
  bool ActivateNodeFreedoms(TFemElement* element, TFemTimeSchema* scheme) override;
  bool Prepare(TFemElement* element, TFemProblem* problem) override;
  bool PrepareRecord(TFemElement* element, TFemProblem* problem) override;
  // No static form: only a time scheme gives the coupled system.
  bool FormSystemMatrix() override;
  bool FormRightHandSide(TMatrix& load, TMatrix& nodalForces, int column) override;
  bool FormMass() override { return false; }
  bool ComputeMatrices(int kind) override;
  bool GetSystemMatrix(TMatrix*& out) override;
  bool GetMatrix(int type, TMatrix*& out) override;
  // The skeleton's record and the pressure record (the gradient of p in
  // family 1, k/γw times it in family 0) as one compound record.
  bool BuildResultRecord(TFemElement* element, int family, int loadCase,
                         std::vector<unsigned char>& buffer) override;
  bool ComputeResults(const TMatrix& solution, int column) override;
  bool AddElementVector(TMatrix& matrix, int column) override;
  bool ComputeEnergies(const TMatrix& solution, int column, TVector& out) override;
  // Per pressure point: the skeleton's three stresses, then the flow
  // k/γw ∇p (planar elements; a solid answers false).
  bool ComputePointStresses(const TMatrix& solution, int column, TMatrix& out) override;
  // out[0] the skeleton's stress error, out[1] Σ w |det J| |q* - q|² of the
  // smoothed flow q* (values 3 and 4 of the smoothed rows) against the
  // element's own q. False for a solid or without smoothed rows.
  bool ComputeErrorNorm(const TMatrix& solution, int column, TVector& out) override;

  // |det J| of the pressure geometry at the last evaluated point and the
  // global derivatives of the pressure shape there.
  double ComputeGradientMatrix(TMatrix& g);
  // The element's mean volumetric measure e_v (1 + e0) over its points,
  // from the current solution: the permeability law's argument.
  double VolumetricMeasure() const { return m_volumetric; }
  const TMatrix& Storage() const { return m_S; }
  const TMatrix& Flow() const { return m_H; }
  const TMatrix& Coupling() const { return m_Q; }

protected:
  using Skeleton::m_B;
  using Skeleton::m_bound;
  using Skeleton::m_coordinates;
  using Skeleton::m_D;
  using Skeleton::m_dof;
  using Skeleton::m_element;
  using Skeleton::m_equations;
  using Skeleton::m_factors;
  using Skeleton::m_K;
  using Skeleton::m_property;
  using Skeleton::m_system;
  using Skeleton::m_vectorPositions;

private:
  static constexpr bool kSolid = std::is_base_of_v<TFemBrickIntegrator, Skeleton>;
  static constexpr int kDimension = kSolid ? 3 : 2;
  static constexpr int kStrains = kSolid ? 6 : 3;

  const TFemProperty_u_p* CoupledProperty() const;
  // The membrane thickness of a planar skeleton; 1 for a solid or a ring.
  double Thickness() const;
  // The radius at a pressure point of the values n for axisymmetric
  // elements (the flow integrates per radian as the skeleton does); 1.
  double RadiusFactor(const TVector& n) const;
  // m . strain: the volumetric strain.
  static double Volumetric(const TVector& strain);
  // Permeability / fluid unit weight at pressure point i (the diagonal).
  void PermeabilityAt(int point, double* k) const;
  // Values of the current solution at layout positions.
  void Gather(const std::vector<int>& positions, TVector& out) const;
  // Values of a solution column at layout positions; 0 where constrained.
  void Gather(const std::vector<int>& positions, const TMatrix& solution, int column, TVector& out) const;
  // The pressure gradient and k/γw times it at the pressure points.
  void WritePressureResults(const TMatrix& solution, int column);
  void ComputeVolumetricMeasure();
  void ComputeFlow();
  void ComputeStorage();
  void ComputeCoupling();
  // Blocks into the element's DoF order.
  void Scatter(const TMatrix& uu, const TMatrix& up, const TMatrix& pp, TMatrix& out) const;

  TFemShape* m_pressureShape = nullptr;
  std::vector<int> m_pressureNodes;
  std::vector<int> m_pressurePositions;
  std::vector<TVector> m_pressureN;
  std::vector<TMatrix> m_pressureG;
  std::vector<double> m_pressureDet;
  TMatrix m_S;
  TMatrix m_H;
  TMatrix m_Q;
  TMatrix m_coupled;
  TMatrix m_flowBlock;
  TVector m_vector;
  double m_volumetric = 0.0;
};

class TFemUPIntegrator : public TFemCoupledIntegrator<TFemPlateIntegrator> {};
class TFemUPBrickIntegrator : public TFemCoupledIntegrator<TFemBrickIntegrator> {};

extern template class TFemCoupledIntegrator<TFemPlateIntegrator>;
extern template class TFemCoupledIntegrator<TFemBrickIntegrator>;

} // namespace Tarq
