/*
 * Integrates displacement elements one at a time. Prepare binds an element and fills tables per
 * integration point; the stiffness, mass and result methods then work from those tables, and
 * Release ends the binding so that the next element can be bound. Derived classes supply the
 * Jacobian, the elasticity matrix and the strain matrix, and Prepare fails while the base Jacobian
 * is in place. Matrices are members reused from element to element, so a method that reads m_K
 * depends on an earlier call having formed it for the current element.
 */
#include "solver/integrators/ElasticIntegrator.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "solver/core/FemCases.h"
#include "solver/core/FemModel.h"
#include "solver/core/FemProblem.h"
#include "solver/core/FemTime.h"
#include "solver/elements/ElementDoF.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/ModelLookup.h"
#include "solver/elements/NodeAttributes.h"
#include "solver/elements/NodeDoF.h"
#include "solver/elements/Property.h"
#include "solver/elements/Shape.h"

namespace Tarq {

TFemElasticIntegrator::TFemElasticIntegrator() = default;

TFemElasticIntegrator::~TFemElasticIntegrator() = default;

// Collects everything in locals and sets the binding members only after the last check, so a false
// return leaves m_bound, m_element and m_mainShape as they were. A second Bind without Unbind is
// refused.
bool TFemElasticIntegrator::Bind(TFemElement* element, TFemProblem* problem, int mainField, bool numbers)
{
  if (m_bound || element == nullptr || m_dof == nullptr || StiffnessRule() == nullptr)
    return false;
  TFemShape* shape = m_dof->FindFieldShape(mainField);
  const ElementField* field = m_dof->FindField(kPrimaryField);
  // A property already set on the integrator wins over the element's own. Unbind clears it, so
  // such an override lasts for one binding.
  TFemProperty* property = m_property != nullptr ? m_property : element->GetProperty();
  if (shape == nullptr || field == nullptr || property == nullptr ||
      element->GetNodeCount() < shape->NodeCount())
    return false;
  // Without numbers the nodes still have to exist. With numbers, FillEquations decides whether the
  // element can be numbered.
  if (!numbers) {
    for (int i = 0; i < m_dof->NodeCount(); ++i)
      if (element->GetNode(i) == nullptr)
        return false;
  } else if (!element->FillEquations(*m_dof, CurrentTimeScheme(), m_equations)) {
    return false;
  }
  if (numbers) {
    const int nodes = shape->NodeCount();
    m_coordinates.Resize(nodes, 3);
    for (int i = 0; i < nodes; ++i) {
      const TFemNode* node = element->GetNode(i);
      m_coordinates(i, 0) = node->x;
      m_coordinates(i, 1) = node->y;
      m_coordinates(i, 2) = node->z;
    }
    // Each freedom owns `levels` consecutive equations, and the element vector uses the first of
    // them. With two levels and field positions 0, 1, 2, 3 the loop keeps 0 and 2.
    const int levels = EquationsPerFreedom(CurrentTimeScheme());
    m_vectorPositions.clear();
    for (size_t k = 0; k < field->positions.size(); k += static_cast<size_t>(levels))
      m_vectorPositions.push_back(field->positions[k]);
  }

  if (problem != nullptr)
    TFemProblem::SetActiveProblem(problem);
  m_element = element;
  m_property = property;
  m_mainShape = shape;
  m_dimension = element->GetElementFamily();
  m_bound = true;
  m_resultStiffness = false;
  return true;
}

// Missing nodes are skipped and do not turn the result false; only a null element does.
bool TFemElasticIntegrator::ActivateFreedoms(TFemElement* element, int mask, TFemTimeSchema* scheme)
{
  if (element == nullptr)
    return false;
  for (int i = 0; i < element->GetNodeCount(); ++i)
    if (TFemNode* node = element->GetNode(i))
      node->dof->AddFreedoms(mask, scheme);
  return true;
}

// m_element and m_mainShape keep their old pointers, so m_bound is what tells whether they may be
// used.
void TFemElasticIntegrator::Unbind()
{
  m_property = nullptr;
  m_bound = false;
  m_resultStiffness = false;
}

// The tables only grow. After an element with more points the tail holds old entries, which is why
// loops run to the rule's Count() and not to the table size.
void TFemElasticIntegrator::GrowPointTables(int count)
{
  if (count <= m_capacity)
    return;
  m_B.resize(static_cast<size_t>(count));
  m_N.resize(static_cast<size_t>(count));
  m_G.resize(static_cast<size_t>(count));
  m_factors.resize(static_cast<size_t>(count));
  m_capacity = count;
}

// The elasticity matrix is formed once per element, while the B, N, derivative and factor tables
// get one entry per stiffness point. Mass points have tables of their own, filled only when a mass
// rule exists.
bool TFemElasticIntegrator::Prepare(TFemElement* element, TFemProblem* problem)
{
  if (!Bind(element, problem, kPrimaryField))
    return false;
  const TFemIntegrPoint& rule = *StiffnessRule();
  GrowPointTables(rule.Count());
  FormElasticityMatrix();
  for (int i = 0; i < rule.Count(); ++i) {
    // Evaluate has to come first: the Jacobian and the shape matrix are taken from the shape's
    // last evaluated point.
    m_mainShape->Evaluate(rule.GetPoint(i));
    m_factors[i] = ComputeJacobian(m_G[i]);
    // A collapsed element (no area at a point) has no strains to form.
    if (!(m_factors[i] > 0.0) || !FormStrainMatrix(i, m_B[i], m_G[i])) {
      Unbind();
      return false;
    }
    // Written as a negated comparison so that a NaN factor is rejected along with zero and
    // negative ones. Unbind is needed here because Bind has already succeeded, and a leftover
    // binding would make the next Prepare fail.
    FormShapeMatrix(m_N[i]);
  }
  if (const TFemIntegrPoint* mass = MassRule()) {
    if (static_cast<int>(m_massFactors.size()) < mass->Count()) {
      m_massFactors.resize(static_cast<size_t>(mass->Count()));
      m_massN.resize(static_cast<size_t>(mass->Count()));
    }
    // The Jacobian call needs somewhere to write the derivatives, but the mass uses only its
    // return value.
    TMatrix derivatives;
    for (int j = 0; j < mass->Count(); ++j) {
      m_mainShape->Evaluate(mass->GetPoint(j));
      m_massFactors[j] = ComputeJacobian(derivatives);
      FormShapeMatrix(m_massN[j]);
    }
  }
  return true;
}

bool TFemElasticIntegrator::Release()
{
  if (!m_bound)
    return false;
  Unbind();
  return true;
}

void TFemElasticIntegrator::FormShapeMatrix(TMatrix& n) const
{
  FormShapeMatrix(n, m_mainShape->Values());
}

// Spreads each shape value over a small diagonal block. With two dimensions, node 1 puts its value
// at (0, 2) and (1, 3), so N times the nodal displacements interpolates each direction separately.
void TFemElasticIntegrator::FormShapeMatrix(TMatrix& n, const double* values) const
{
  const int d = m_dimension, nodes = m_mainShape->NodeCount();
  n.Resize(d, nodes * d);
  for (int j = 0; j < nodes; ++j)
    for (int r = 0; r < d; ++r)
      n(r, r + j * d) = values[j];
}

bool TFemElasticIntegrator::FormStiffness()
{
  return IntegrateStiffness(1.0);
}

// The scale, weight and Jacobian factor are multiplied into D before the product with B, so B is
// used unchanged from the table. A four-node element in two dimensions gives an 8 x 8 matrix.
bool TFemElasticIntegrator::IntegrateStiffness(double scale)
{
  const int n = m_dimension * m_mainShape->NodeCount();
  // The loop only adds, so the sum depends on Resize leaving the matrix at zero.
  m_K.Resize(n, n);
  const TFemIntegrPoint& rule = *StiffnessRule();
  for (int i = 0; i < rule.Count(); ++i) {
    ScaleMatrix(scale * rule.GetWeight(i) * m_factors[i], m_D, m_scaled);
    CongruentTransform(m_B[i], m_scaled, m_product);
    AddMatrix(m_product, m_K);
  }
  return true;
}

// A property that is not elastic counts as having no density, which makes the mass matrix zero.
double TFemElasticIntegrator::MassDensity() const
{
  const auto* elastic = dynamic_cast<const TElasticProperty*>(m_property);
  return elastic != nullptr ? elastic->GetDensity() : 0.0;
}

// Sums density times NᵀN over the mass points, or over the stiffness points when there is no mass
// rule. The rule, shape table and factor table must switch together, since index i has to mean the
// same point in all three.
bool TFemElasticIntegrator::FormMass()
{
  const int n = m_dimension * m_mainShape->NodeCount();
  m_M.Resize(n, n);
  const double m = MassDensity();
  const TFemIntegrPoint* mass = MassRule();
  const TFemIntegrPoint& rule = mass != nullptr ? *mass : *StiffnessRule();
  const std::vector<TMatrix>& shapes = mass != nullptr ? m_massN : m_N;
  const std::vector<double>& factors = mass != nullptr ? m_massFactors : m_factors;
  for (int i = 0; i < rule.Count(); ++i) {
    MultiplyTransposed(shapes[i], shapes[i], m_product);
    ScaleMatrixInPlace(m * rule.GetWeight(i) * factors[i], m_product);
    AddMatrix(m_product, m_M);
  }
  return true;
}

// Having no time scheme counts as static.
bool TFemElasticIntegrator::SchemeIsStatic() const
{
  const TFemTimeSchema* scheme = CurrentTimeScheme();
  return scheme == nullptr || scheme->GetKind() == kStaticScheme;
}

bool TFemElasticIntegrator::BalancesLoadChanges() const
{
  const TFemTimeSchema* scheme = CurrentTimeScheme();
  return scheme != nullptr && QuasiStaticStep(*scheme);
}

// A static system matrix is the stiffness itself and stays in m_K; otherwise the scheme combines
// the element's matrices into m_system. GetSystemMatrix repeats the same test, so the scheme must
// not change between the two calls.
bool TFemElasticIntegrator::FormSystemMatrix()
{
  if (SchemeIsStatic())
    return FormStiffness();
  return CurrentTimeScheme()->FormEffectiveMatrix(this, m_system);
}

bool TFemElasticIntegrator::GetSystemMatrix(TMatrix*& out)
{
  out = SchemeIsStatic() ? &m_K : &m_system;
  return true;
}

bool TFemElasticIntegrator::GetMassMatrix(TMatrix*& out)
{
  out = &m_M;
  return true;
}

bool TFemElasticIntegrator::GetMatrix(int type, TMatrix*& out)
{
  out = nullptr;
  // A quasi-static step takes the skeleton's stiffness without the time
  // factor, as the coupled elements do: it has no rate of its own.
  const bool rateFree = BalancesLoadChanges();
  switch (type) {
  case kStiffnessMatrix:
    out = rateFree ? &m_C : &m_K;
    return true;
  case kDampingMatrix:
    out = rateFree ? &m_K : &m_C;
    return true;
  case kMassMatrix:
    out = &m_M;
    return true;
  default:
    return false;
  }
}

// Kind 3 forms mass and stiffness, kinds 1 and 2 the stiffness alone; other kinds form nothing and
// return false.
bool TFemElasticIntegrator::ComputeMatrices(int kind)
{
  switch (kind) {
  case 3:
    FormMass();
    return FormStiffness();
  case 1:
  case 2:
    return FormStiffness();
  default:
    return false;
  }
}

bool TFemElasticIntegrator::FormRightHandSide(TMatrix& load, TMatrix& nodalForces, int column)
{
  if (BalancesLoadChanges()) {
    // K u of the last step stands for the loads it balanced; the element's
    // own loads do not change in time, so only the first step adds them.
    if (!CurrentTimeScheme()->FormEffectiveLoad(this, load, nodalForces, column))
      return false;
    if (CurrentTimeScheme()->GetStepCount() > 1)
      return true;
  }
  // The results are dropped on purpose of the contract: false here can simply mean that the
  // element has no such load, as in the base versions.
  FormAccelerationLoad(load, nodalForces, column);
  FormTemperatureLoad(load, nodalForces, column);
  return true;
}

// Reads the displacements of free equations. Restrained freedoms have negative numbers and are not
// read, so their entries stay as Resize left them.
void TFemElasticIntegrator::GatherElementVector(const TMatrix& solution, int column, TVector& out) const
{
  const int count = static_cast<int>(m_vectorPositions.size());
  out.Resize(count);
  for (int i = 0; i < count; ++i) {
    const int e = m_equations[m_vectorPositions[i]];
    if (e >= 0 && e < solution.Rows() && column >= 0 && column < solution.Cols())
      out[i] = solution(e, column);
  }
}

void TFemElasticIntegrator::AddToColumn(const TVector& v, TMatrix& load, int column) const
{
  AddSelectedEquationValues(m_equations, v, load, column, m_vectorPositions, nullptr);
}

// The load goes to the free rows, and its opposite to row |e| of the nodal forces: equation 5 uses
// row 5, restrained equation -7 uses row 7.
void TFemElasticIntegrator::AddLoadAndReactions(const TVector& v, TMatrix& load, int column,
                                                TMatrix* nodalForces) const
{
  AddToColumn(v, load, column);
  const int count = std::min(v.Length(), static_cast<int>(m_vectorPositions.size()));
  for (int i = 0; i < count && nodalForces != nullptr; ++i) {
    const int e = m_equations[m_vectorPositions[i]];
    // INT_MIN marks a freedom without a number. It must be skipped before std::abs, whose result
    // for INT_MIN does not fit in an int.
    if (e == INT_MIN)
      continue;
    const int row = std::abs(e);
    if (row < nodalForces->Rows() && column >= 0 && column < nodalForces->Cols())
      (*nodalForces)(row, column) -= v[i];
  }
}

void TFemElasticIntegrator::FormElementVector(const TMatrix& solution, int column)
{
  TVector u;
  GatherElementVector(solution, column, u);
  // K does not change while the element is bound: the cases of one
  // binding share it.
  if (!m_resultStiffness)
    m_resultStiffness = FormStiffness();
  MultiplyMatrixVector(m_K, u, m_elementVector);
}

// Entry 0 receives uᵀKu, without a factor of one half. The stiffness is formed again here, so no
// earlier FormStiffness call is needed.
bool TFemElasticIntegrator::ComputeEnergies(const TMatrix& solution, int column, TVector& out)
{
  FormStiffness();
  TVector u, ku;
  GatherElementVector(solution, column, u);
  out.Resize(5);
  if (MultiplyMatrixVector(m_K, u, ku))
    out[0] = DotProduct(u.Length(), u.Data(), ku.Data());
  return true;
}

// Strain and stress writers may return false without stopping the results. The element vector
// formed last is what AddElementVector later scatters.
bool TFemElasticIntegrator::ComputeResults(const TMatrix& solution, int column)
{
  WriteStrainResults(solution, column);
  WriteStressResults(solution, column);
  FormElementVector(solution, column);
  return true;
}

// Uses m_K as it stands, so the stiffness of this element must have been formed before.
// Displacements come from column 0 of the active problem's solution.
bool TFemElasticIntegrator::AddInternalForceToResidual()
{
  TFemProblem* problem = TFemProblem::GetActiveProblem();
  TMatrix* solution = problem != nullptr ? problem->GetSolutionMatrix() : nullptr;
  TMatrix* residual = problem != nullptr ? problem->GetResidualMatrix() : nullptr;
  if (solution == nullptr || residual == nullptr)
    return false;
  TVector u, ku;
  GatherElementVector(*solution, 0, u);
  if (MultiplyMatrixVector(m_K, u, ku))
    AddToColumn(ku, *residual, 0);
  return true;
}

// Adds K u with a plus sign to row |e|, free or restrained, whereas AddLoadAndReactions subtracts
// the loads. In a matrix that receives both, a row ends up with internal force minus load.
bool TFemElasticIntegrator::AddElementVector(TMatrix& matrix, int column)
{
  const int count = std::min(m_elementVector.Length(), static_cast<int>(m_vectorPositions.size()));
  for (int i = 0; i < count; ++i) {
    const int e = m_equations[m_vectorPositions[i]];
    if (e == INT_MIN)
      continue;
    const int row = std::abs(e);
    if (row < matrix.Rows() && column >= 0 && column < matrix.Cols())
      matrix(row, column) += m_elementVector[i];
  }
  return true;
}

bool TFemElasticIntegrator::BuildResultRecord(TFemElement*, int, int, std::vector<unsigned char>&)
{
  return true;
}

bool TFemElasticIntegrator::FormAccelerationLoad(TMatrix&, TMatrix&, int)
{
  return false;
}

bool TFemElasticIntegrator::FormTemperatureLoad(TMatrix&, TMatrix&, int)
{
  return false;
}

// The point is an index into the stiffness rule, counted from zero. m_bound is tested first
// because the B tables belong to the bound element.
bool TFemElasticIntegrator::ComputeStrainAtPoint(TVector& out, int point, int column)
{
  TFemProblem* problem = TFemProblem::GetActiveProblem();
  const TMatrix* solution = problem != nullptr ? problem->GetSolutionMatrix() : nullptr;
  if (!m_bound || solution == nullptr || point < 0 || point >= StiffnessRule()->Count())
    return false;
  TVector u;
  GatherElementVector(*solution, column, u);
  return MultiplyMatrixVector(m_B[point], u, out);
}

bool TFemElasticIntegrator::ComputeStressAtPoint(TVector& out, int point, int column)
{
  TVector strain;
  return ComputeStrainAtPoint(strain, point, column) && MultiplyMatrixVector(m_D, strain, out);
}

// A negative factor makes Prepare reject the element, so a derived class has to override this.
double TFemElasticIntegrator::ComputeJacobian(TMatrix&)
{
  return -1.0;
}

void TFemElasticIntegrator::FormElasticityMatrix() {}

bool TFemElasticIntegrator::FormStrainMatrix(int, TMatrix&, const TMatrix&)
{
  return false;
}

bool TFemElasticIntegrator::WriteStrainResults(const TMatrix&, int)
{
  return false;
}

bool TFemElasticIntegrator::WriteStressResults(const TMatrix&, int)
{
  return false;
}

bool TFemElasticIntegrator::FormThermalLoadAtPoint(int, const TVector&, TVector&)
{
  return false;
}

bool TFemElasticIntegrator::CheckCase(int loadCase)
{
  const TFemModel* model = BoundModel();
  return model != nullptr && loadCase >= 0 && loadCase < static_cast<int>(model->loadCases.size());
}

// A right-hand-side column and its load case share one index. An override of CheckCase must still
// refuse indices outside the model's list, because the result is used here without another check.
const TFemLoadCase* TFemElasticIntegrator::LoadCaseOf(int column)
{
  return CheckCase(column) ? BoundModel()->loadCases[column].get() : nullptr;
}

// Needs a bound element for its shape and nodes. With a reference of 20, a node entry of 50 gives
// 30 and an entry of 20 gives 0; a node without an entry is not written.
bool TFemElasticIntegrator::GetTemperatureDifferences(int loadCase, TVector& differences) const
{
  const TFemModel* model = BoundModel();
  const int nodes = m_mainShape->NodeCount();
  differences.Resize(nodes);
  if (model == nullptr || loadCase < 0 || loadCase >= static_cast<int>(model->loadCases.size()))
    return false;
  const double reference = model->loadCases[loadCase]->referenceTemperature;
  bool any = false;
  for (int j = 0; j < nodes; ++j) {
    const TFemNode* node = m_element->GetNode(j);
    if (const TFemNodeTemp* entry = node != nullptr ? node->FindGlobalEntry(loadCase) : nullptr)
      differences[j] = entry->temperature - reference;
    any = any || differences[j] != 0.0;
  }
  return any;
}

} // namespace Tarq
