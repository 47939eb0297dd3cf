#include "solver/integrators/CoupledIntegrator.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdlib>

#include "solver/core/FemProblem.h"
#include "solver/core/FemTime.h"
#include "solver/elements/ElementDoF.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/NodeDoF.h"
#include "solver/elements/Property.h"
#include "solver/elements/Shape.h"
#include "solver/elements/SmallMatrix.h"

namespace Tarq {

namespace {

// The identity in strain form (xx, yy, xy).
constexpr double kIdentity[3] = {1.0, 1.0, 0.0};

} // namespace

const TFemProperty_u_p* TFemUPIntegrator::CoupledProperty() const
{
  return m_element != nullptr ? dynamic_cast<const TFemProperty_u_p*>(m_element->GetProperty()) : nullptr;
}

bool TFemUPIntegrator::ActivateNodeFreedoms(TFemElement* element, TFemTimeSchema* scheme)
{
  const ElementField* pressure = m_dof != nullptr ? m_dof->FindField(kPressureField) : nullptr;
  if (element == nullptr || pressure == nullptr)
    return false;
  const int displacement = FreedomBit(kDX) | FreedomBit(kDY);
  for (int i = 0; i < element->GetNodeCount(); ++i) {
    TFemNode* node = element->GetNode(i);
    if (node == nullptr)
      continue;
    const bool carriesPressure =
        std::find(pressure->nodes.begin(), pressure->nodes.end(), i) != pressure->nodes.end();
    node->dof->AddFreedoms(carriesPressure ? displacement | FreedomBit(kP) : displacement, scheme);
  }
  return true;
}

bool TFemUPIntegrator::Prepare(TFemElement* element, TFemProblem* problem)
{
  const auto* coupled = element != nullptr ? dynamic_cast<const TFemProperty_u_p*>(element->GetProperty()) : nullptr;
  const ElementField* pressure = m_dof != nullptr ? m_dof->FindField(kPressureField) : nullptr;
  if (m_bound || coupled == nullptr || coupled->Elastic() == nullptr || coupled->Porous() == nullptr ||
      pressure == nullptr || pressure->shape == nullptr)
    return false;
  // The skeleton is the planar element of the elastic part.
  m_property = coupled->Elastic();
  if (!TFemPlateIntegrator::Prepare(element, problem)) {
    m_property = nullptr;
    return false;
  }
  m_pressureShape = pressure->shape;
  m_pressureNodes = pressure->nodes;
  const int levels = EquationsPerFreedom(CurrentTimeScheme());
  m_pressurePositions.clear();
  for (size_t k = 0; k < pressure->positions.size(); k += static_cast<size_t>(std::max(levels, 1)))
    m_pressurePositions.push_back(pressure->positions[k]);
  const TFemIntegrPoint& rule = *StiffnessRule();
  const int points = rule.Count();
  m_pressureN.resize(static_cast<size_t>(points));
  m_pressureG.resize(static_cast<size_t>(points));
  m_pressureDet.resize(static_cast<size_t>(points));
  for (int i = 0; i < points; ++i) {
    m_pressureShape->Evaluate(rule.GetPoint(i));
    TVector& n = m_pressureN[i];
    n.Resize(m_pressureShape->NodeCount());
    for (int j = 0; j < n.Length(); ++j)
      n[j] = m_pressureShape->Value(j);
    m_pressureDet[i] = ComputeGradientMatrix(m_pressureG[i]);
    if (!(m_pressureDet[i] > 0.0)) {
      Release();
      return false;
    }
  }
  return true;
}

bool TFemUPIntegrator::PrepareRecord(TFemElement* element, TFemProblem* problem)
{
  const auto* coupled = element != nullptr ? dynamic_cast<const TFemProperty_u_p*>(element->GetProperty()) : nullptr;
  if (coupled == nullptr || coupled->Elastic() == nullptr)
    return false;
  m_property = coupled->Elastic();
  return TFemPlateIntegrator::PrepareRecord(element, problem);
}

double TFemUPIntegrator::ComputeGradientMatrix(TMatrix& g)
{
  const TMatrix& natural = m_pressureShape->Derivatives();
  const int n = m_pressureShape->NodeCount();
  TMatrix j(2, 2), inverse(2, 2);
  for (int r = 0; r < 2; ++r)
    for (int k = 0; k < n; ++k) {
      const int node = m_pressureNodes[k];
      j(r, 0) += natural(r, k) * m_coordinates(node, 0);
      j(r, 1) += natural(r, k) * m_coordinates(node, 1);
    }
  const double det = j.Determinant();
  if (det == 0.0)
    return 0.0;
  InvertMatrix(j, inverse, det);
  MultiplyMatrices(inverse, natural, g);
  return std::fabs(det);
}

void TFemUPIntegrator::Gather(const std::vector<int>& positions, TVector& out) const
{
  TFemProblem* problem = TFemProblem::GetActiveProblem();
  const TMatrix* current = problem != nullptr ? problem->GetMatrixByKind(kCurrentSolution) : nullptr;
  out.Resize(static_cast<int>(positions.size()));
  for (size_t i = 0; i < positions.size() && current != nullptr; ++i) {
    const int e = m_equations[positions[i]];
    if (e >= 0 && e < current->Rows() && current->Cols() > 0)
      out[static_cast<int>(i)] = (*current)(e, 0);
  }
}

void TFemUPIntegrator::ComputeVolumetricMeasure()
{
  // The element's own measure, the mean over its points: each element's
  // permeability follows its own strain.
  const TFemPorousProperty& porous = *CoupledProperty()->Porous();
  const double e0 = porous.porosity / (1.0 - porous.porosity);
  TVector u, strain;
  Gather(m_vectorPositions, u);
  const TFemIntegrPoint& rule = *StiffnessRule();
  double sum = 0.0;
  for (int i = 0; i < rule.Count(); ++i)
    if (MultiplyMatrixVector(m_B[i], u, strain))
      sum += strain[0] + strain[1];
  m_volumetric = rule.Count() > 0 ? sum / rule.Count() * (1.0 + e0) : 0.0;
}

void TFemUPIntegrator::PermeabilityAt(int point, double* k) const
{
  const TFemPorousProperty& porous = *CoupledProperty()->Porous();
  TVector p;
  Gather(m_pressurePositions, p);
  double pressure = 0.0;
  for (int j = 0; j < p.Length(); ++j)
    pressure += m_pressureN[point][j] * p[j];
  for (int d = 0; d < 2; ++d)
    k[d] = porous.GetPermeability(porous.permeability[d], pressure, m_volumetric) / porous.gammaFluid;
}

void TFemUPIntegrator::ComputeFlow()
{
  const int n = m_pressureShape->NodeCount();
  const double t = PlateProperty()->membraneThickness;
  m_H.Resize(n, n);
  const TFemIntegrPoint& rule = *StiffnessRule();
  for (int i = 0; i < rule.Count(); ++i) {
    double k[2];
    PermeabilityAt(i, k);
    const double f = -rule.GetWeight(i) * m_pressureDet[i] * t;
    const TMatrix& g = m_pressureG[i];
    for (int a = 0; a < n; ++a)
      for (int b = 0; b < n; ++b)
        m_H(a, b) += f * (k[0] * g(0, a) * g(0, b) + k[1] * g(1, a) * g(1, b));
  }
}

void TFemUPIntegrator::ComputeStorage()
{
  const TFemPorousProperty& porous = *CoupledProperty()->Porous();
  const int n = m_pressureShape->NodeCount();
  const double t = PlateProperty()->membraneThickness;
  m_S.Resize(n, n);
  double c = 0.0;
  for (int r = 0; r < 3; ++r)
    for (int s = 0; s < 3; ++s)
      c += kIdentity[r] * m_D(r, s) * kIdentity[s];
  const double e0 = porous.porosity / (1.0 - porous.porosity);
  const double ks = porous.bulkSolid, kw = porous.bulkFluid;
  TVector u, strain;
  Gather(m_vectorPositions, u);
  const TFemIntegrPoint& rule = *StiffnessRule();
  for (int i = 0; i < rule.Count(); ++i) {
    const double ev = MultiplyMatrixVector(m_B[i], u, strain) ? strain[0] + strain[1] : 0.0;
    const double v = ev * (1.0 + e0);
    // The porosity of the strained skeleton.
    const double porosity = (e0 + v) / (1.0 + e0 + v);
    const double s = -rule.GetWeight(i) * m_factors[i] * t *
                     ((1.0 - porosity) / ks + porosity / kw - c / (9.0 * ks * ks));
    const TVector& nn = m_pressureN[i];
    for (int a = 0; a < n; ++a)
      for (int b = 0; b < n; ++b)
        m_S(a, b) += s * nn[a] * nn[b];
  }
}

void TFemUPIntegrator::ComputeCoupling()
{
  const TFemPorousProperty& porous = *CoupledProperty()->Porous();
  const int nu = m_K.Rows(), np = m_pressureShape->NodeCount();
  const double t = PlateProperty()->membraneThickness;
  double alpha[3];
  for (int r = 0; r < 3; ++r) {
    double dm = 0.0;
    for (int s = 0; s < 3; ++s)
      dm += m_D(r, s) * kIdentity[s];
    alpha[r] = kIdentity[r] - dm / (3.0 * porous.bulkSolid);
  }
  m_Q.Resize(nu, np);
  const TFemIntegrPoint& rule = *StiffnessRule();
  for (int i = 0; i < rule.Count(); ++i) {
    const double f = -rule.GetWeight(i) * m_factors[i] * t;
    const TMatrix& b = m_B[i];
    for (int a = 0; a < nu; ++a) {
      const double ba = b(0, a) * alpha[0] + b(1, a) * alpha[1] + b(2, a) * alpha[2];
      for (int j = 0; j < np; ++j)
        m_Q(a, j) += f * ba * m_pressureN[i][j];
    }
  }
}

void TFemUPIntegrator::Scatter(const TMatrix& uu, const TMatrix& up, const TMatrix& pp, TMatrix& out) const
{
  const int n = static_cast<int>(m_equations.size());
  out.Resize(n, n);
  const int nu = static_cast<int>(m_vectorPositions.size()), np = static_cast<int>(m_pressurePositions.size());
  for (int a = 0; a < nu && uu.Rows() == nu; ++a)
    for (int b = 0; b < nu; ++b)
      out(m_vectorPositions[a], m_vectorPositions[b]) = uu(a, b);
  for (int a = 0; a < nu && up.Rows() == nu; ++a)
    for (int j = 0; j < np; ++j) {
      out(m_vectorPositions[a], m_pressurePositions[j]) = up(a, j);
      out(m_pressurePositions[j], m_vectorPositions[a]) = up(a, j);
    }
  for (int i = 0; i < np; ++i)
    for (int j = 0; j < np; ++j)
      out(m_pressurePositions[i], m_pressurePositions[j]) = pp(i, j);
}

bool TFemUPIntegrator::ComputeMatrices(int)
{
  if (!m_bound || CoupledProperty() == nullptr || PlateProperty() == nullptr || !FormStiffness())
    return false;
  ComputeVolumetricMeasure();
  ComputeFlow();
  ComputeStorage();
  ComputeCoupling();
  Scatter(m_K, m_Q, m_S, m_coupled);
  Scatter(TMatrix(), TMatrix(), m_H, m_flowBlock);
  return true;
}

bool TFemUPIntegrator::FormSystemMatrix()
{
  if (SchemeIsStatic())
    return false;
  return CurrentTimeScheme()->FormEffectiveMatrix(this, m_system);
}

bool TFemUPIntegrator::GetSystemMatrix(TMatrix*& out)
{
  out = &m_system;
  return true;
}

bool TFemUPIntegrator::GetMatrix(int type, TMatrix*& out)
{
  out = type == kStiffnessMatrix ? &m_flowBlock : type == kDampingMatrix ? &m_coupled : nullptr;
  return out != nullptr;
}

bool TFemUPIntegrator::FormRightHandSide(TMatrix& load, TMatrix& nodalForces, int column)
{
  // The state at the start of the step; the loads come from the attributes.
  if (SchemeIsStatic())
    return true;
  return CurrentTimeScheme()->FormEffectiveLoad(this, load, nodalForces, column);
}

bool TFemUPIntegrator::ComputeResults(const TMatrix& solution, int column)
{
  WriteStrainResults(solution, column);
  WriteStressResults(solution, column);
  // The effective matrix on the element's values of the column.
  TVector x;
  if (m_element == nullptr)
    return false;
  m_element->GetValues(solution, column, x);
  if (m_system.Rows() != x.Length() && !FormSystemMatrix())
    return false;
  return MultiplyMatrixVector(m_system, x, m_vector);
}

bool TFemUPIntegrator::AddElementVector(TMatrix& matrix, int column)
{
  const int count = std::min(m_vector.Length(), static_cast<int>(m_equations.size()));
  for (int i = 0; i < count; ++i) {
    const int e = m_equations[i];
    if (e == INT_MIN)
      continue;
    const int row = std::abs(e);
    if (row < matrix.Rows() && column >= 0 && column < matrix.Cols())
      matrix(row, column) += m_vector[i];
  }
  return true;
}

bool TFemUPIntegrator::ComputeEnergies(const TMatrix& solution, int column, TVector& out)
{
  if (!ComputeMatrices(0))
    return false;
  TVector u, p, ku, qp, sp, pp;
  const std::vector<int>* sets[2] = {&m_vectorPositions, &m_pressurePositions};
  TVector* values[2] = {&u, &p};
  for (int s = 0; s < 2; ++s) {
    values[s]->Resize(static_cast<int>(sets[s]->size()));
    for (size_t i = 0; i < sets[s]->size(); ++i) {
      const int e = m_equations[(*sets[s])[i]];
      if (e >= 0 && e < solution.Rows() && column >= 0 && column < solution.Cols())
        (*values[s])[static_cast<int>(i)] = solution(e, column);
    }
  }
  // The flow's energy with the permeability on both sides.
  TMatrix flux(p.Length(), p.Length());
  const TFemIntegrPoint& rule = *StiffnessRule();
  for (int i = 0; i < rule.Count(); ++i) {
    double k[2];
    PermeabilityAt(i, k);
    const double f = rule.GetWeight(i) * m_pressureDet[i];
    const TMatrix& g = m_pressureG[i];
    for (int a = 0; a < p.Length(); ++a)
      for (int b = 0; b < p.Length(); ++b)
        flux(a, b) += f * (k[0] * k[0] * g(0, a) * g(0, b) + k[1] * k[1] * g(1, a) * g(1, b));
  }
  out.Resize(5);
  if (MultiplyMatrixVector(m_K, u, ku))
    out[0] = DotProduct(u.Length(), u.Data(), ku.Data());
  if (MultiplyMatrixVector(m_Q, p, qp))
    out[1] = DotProduct(u.Length(), u.Data(), qp.Data());
  for (int j = 0; j < p.Length() && m_Q.Cols() == p.Length(); ++j)
    for (int a = 0; a < u.Length() && a < m_Q.Rows(); ++a)
      out[2] += m_Q(a, j) * u[a] * p[j];
  if (MultiplyMatrixVector(m_S, p, sp))
    out[3] = DotProduct(p.Length(), p.Data(), sp.Data());
  if (MultiplyMatrixVector(flux, p, pp))
    out[4] = DotProduct(p.Length(), p.Data(), pp.Data());
  return true;
}

} // namespace Tarq
