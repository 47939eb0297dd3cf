// The base of the displacement elements: per-point tables of the bound
// element (strain, shape and derivative matrices, Jacobian factors), the
// stiffness, mass and system matrices, and the element's internal force.
#pragma once

#include <vector>

#include "solver/elements/DenseMatrix.h"
#include "solver/integrators/ElementIntegrator.h"
#include "solver/integrators/IntegratorRules.h"

namespace Tarq {

class TFemLoadCase;
class TFemProperty;
class TFemShape;

class TFemElasticIntegrator : public TFemElementIntegrator, public TFemRuleOwner {
public:
  TFemElasticIntegrator();
  ~TFemElasticIntegrator() override;

  // ActivateNodeFreedoms and GetResultComponentCounts belong to each family.
  bool Prepare(TFemElement* element, TFemProblem* problem) override;
  bool Release() override;
  bool FormSystemMatrix() override;
  bool FormRightHandSide(TMatrix& load, TMatrix& nodalForces, int column) override;
  bool FormMass() override;
  bool ComputeEnergies(const TMatrix& solution, int column, TVector& out) override;
  bool ComputeMatrices(int kind) override;
  bool GetSystemMatrix(TMatrix*& out) override;
  bool GetMassMatrix(TMatrix*& out) override;
  bool GetMatrix(int type, TMatrix*& out) override;
  bool ComputeResults(const TMatrix& solution, int column) override;
  bool AddInternalForceToResidual() override;
  bool AddElementVector(TMatrix& matrix, int column) override;
  bool BuildResultRecord(TFemElement* element, int family, int loadCase,
                         std::vector<unsigned char>& buffer) override;

  virtual bool FormStiffness();
  virtual bool FormAccelerationLoad(TMatrix& load, TMatrix& nodalForces, int column);
  virtual bool FormTemperatureLoad(TMatrix& load, TMatrix& nodalForces, int column);
  // B u and D B u at a stiffness point, of the active problem's solution.
  virtual bool ComputeStrainAtPoint(TVector& out, int point, int column);
  virtual bool ComputeStressAtPoint(TVector& out, int point, int column);
  // Global shape derivatives at the last evaluated point; |det J|.
  virtual double ComputeJacobian(TMatrix& derivatives);
  virtual void FormElasticityMatrix();
  virtual bool FormStrainMatrix(int point, TMatrix& b, const TMatrix& derivatives);
  virtual bool GetResultComponentCounts(int& strains, int& stresses) = 0;
  virtual bool WriteStrainResults(const TMatrix& solution, int column);
  virtual bool WriteStressResults(const TMatrix& solution, int column);
  virtual bool FormThermalLoadAtPoint(int point, const TVector& temperatures, TVector& out);
  // The load case of a right-hand-side column must exist in the model.
  virtual bool CheckCase(int loadCase);

  bool IsBound() const { return m_bound; }
  TFemProperty* GetProperty() const { return m_property; }
  const TMatrix& Elasticity() const { return m_D; }
  const TMatrix& Stiffness() const { return m_K; }
  const TMatrix& Mass() const { return m_M; }
  const TVector& ElementVector() const { return m_elementVector; }
  // One equation number per freedom of the bound element, layout order.
  const std::vector<int>& Equations() const { return m_equations; }

protected:
  // Checks and binds: the active problem, element, property, main shape
  // (of the given field), equation numbers, node coordinates and the
  // layout positions of the element vector (the field's). False, nothing
  // bound, when the element cannot be integrated. Without `numbers` the
  // equation numbers, coordinates and positions are left as they were (what
  // the header of a result record needs is bound, not more).
  bool Bind(TFemElement* element, TFemProblem* problem, int mainField, bool numbers = true);
  void Unbind();
  // Activates the freedoms of a mask on every node of the element.
  static bool ActivateFreedoms(TFemElement* element, int mask, TFemTimeSchema* scheme);
  // K = sum of Bᵀ (scale w |det J| D) B over the stiffness points.
  bool IntegrateStiffness(double scale);
  // Mass per unit of the element's measure (area for plates).
  virtual double MassDensity() const;
  // N at the last evaluated point: dimension rows, nodes x dimension columns.
  void FormShapeMatrix(TMatrix& n) const;
  // The same from the main shape's values kept from an evaluation.
  void FormShapeMatrix(TMatrix& n, const double* values) const;
  void GrowPointTables(int count);
  // The element vector's entries from a column of a solution.
  void GatherElementVector(const TMatrix& solution, int column, TVector& out) const;
  // Adds v, ordered as the element vector, to the free rows of a column.
  void AddToColumn(const TVector& v, TMatrix& load, int column) const;
  // As AddToColumn and, with nodal forces, the opposite into the rows |e|
  // of every freedom, free or constrained, where the reactions are read.
  void AddLoadAndReactions(const TVector& v, TMatrix& load, int column, TMatrix* nodalForces) const;
  // The model's load case of a right-hand-side column; null when none.
  const TFemLoadCase* LoadCaseOf(int column);
  // K u of the displacements in a column, kept as the element vector.
  void FormElementVector(const TMatrix& solution, int column);
  // The last node-temperature differences of the bound element for a load
  // case: false when they are all zero.
  bool GetTemperatureDifferences(int loadCase, TVector& differences) const;
  bool SchemeIsStatic() const;
  // A quasi-static step: the skeleton balances the change of the loads over
  // the step, K (u1 - u0) = f1 - f0, whatever the step's length.
  bool BalancesLoadChanges() const;

  bool m_bound = false;
  // K of the bound element is formed for the element vectors of its results.
  bool m_resultStiffness = false;
  TFemShape* m_mainShape = nullptr;
  TFemProperty* m_property = nullptr;
  TMatrix m_D;
  TMatrix m_system;
  TMatrix m_K;
  TMatrix m_C;
  TMatrix m_M;
  std::vector<TMatrix> m_B;
  std::vector<TMatrix> m_N;
  std::vector<TMatrix> m_G;
  std::vector<double> m_factors;
  std::vector<TMatrix> m_massN;
  std::vector<double> m_massFactors;
  int m_capacity = 0;
  int m_dimension = 2;
  TVector m_elementVector;
  std::vector<int> m_equations;
  // Layout position of each entry of the element vector.
  std::vector<int> m_vectorPositions;
  // Global x, y, z of the element nodes, one row per node.
  TMatrix m_coordinates;
  // Work matrices kept between elements.
  TMatrix m_scaled;
  TMatrix m_product;
};

} // namespace Tarq
