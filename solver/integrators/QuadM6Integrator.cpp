/*
 * Enriches a four-node membrane with two incompatible bubble modes per displacement component and
 * condenses them out again. Prepare lets the base bind the element, inverts the Jacobian at the
 * element centre and fills a strain matrix and a mode matrix for each stiffness point.
 * FormStiffness and WriteStrainResults read these tables, and each builds the condensation afresh
 * before using it. Temperature enters only as the mean of the node differences, in the load and at
 * the result points alike.
 */
#include "solver/integrators/QuadM6Integrator.h"

#include <algorithm>
#include <cmath>

#include "solver/elements/IntegrPoint.h"
#include "solver/elements/Property.h"
#include "solver/elements/Shape.h"
#include "solver/integrators/PlateRecord.h"

namespace Tarq {

// Rows of j are the natural directions and columns the global X and Y, so the inverse turns
// natural derivatives into global ones. A return of zero means that there is no usable inverse,
// and Prepare then refuses the element.
double TFemQM6Integrator::ComputeCentreJacobian()
{
  const double centre[3] = {0.0, 0.0, 0.0};
  m_mainShape->Evaluate(centre);
  const TMatrix& natural = m_mainShape->Derivatives();
  TMatrix j(2, 2);
  for (int r = 0; r < 2; ++r)
    for (int k = 0; k < m_mainShape->NodeCount(); ++k) {
      j(r, 0) += natural(r, k) * m_coordinates(k, 0);
      j(r, 1) += natural(r, k) * m_coordinates(k, 1);
    }
  const double det = j.Determinant();
  m_centreInverse.Resize(2, 2);
  if (det == 0.0 || !InvertMatrix(j, m_centreInverse, det))
    return 0.0;
  return std::fabs(det);
}

bool TFemQM6Integrator::Prepare(TFemElement* element, TFemProblem* problem)
{
  // The base binds and forms B at every point; the modes are formed for
  // strains of three rows, so rings are refused.
  if (!TFemPlateIntegrator::Prepare(element, problem))
    return false;
  if (PlaneType() == kAxisymmetric) {
    Unbind();
    return false;
  }
  m_centreFactor = ComputeCentreJacobian();
  if (!(m_centreFactor > 0.0)) {
    Unbind();
    return false;
  }
  const TFemIntegrPoint& rule = *StiffnessRule();
  // The table only grows, so it can be longer than the present rule needs; loops must run to
  // rule.Count(), not to its size.
  if (static_cast<int>(m_modes.size()) < rule.Count())
    m_modes.resize(static_cast<size_t>(rule.Count()));
  for (int i = 0; i < rule.Count(); ++i)
    FormModeMatrices(i, m_B[i], m_modes[i], m_G[i]);
  return true;
}

bool TFemQM6Integrator::FormModeMatrices(int point, TMatrix& b, TMatrix& g, const TMatrix& derivatives)
{
  if (!FormStrainMatrix(point, b, derivatives))
    return false;
  const double* natural = StiffnessRule()->GetPoint(point);
  // The slopes of 1 - ξ² and 1 - η²: at ξ = 0.5 the first is -1. Both vanish at the centre.
  const double dxi = -2.0 * natural[0], deta = -2.0 * natural[1];
  const TMatrix& c = m_centreInverse;
  g.Resize(3, 4);
  g(0, 0) = dxi * c(0, 0);
  g(2, 0) = dxi * c(1, 0);
  g(1, 1) = dxi * c(1, 0);
  g(2, 1) = dxi * c(0, 0);
  g(0, 2) = deta * c(0, 1);
  g(2, 2) = deta * c(1, 1);
  g(1, 3) = deta * c(1, 1);
  g(2, 3) = deta * c(0, 1);
  return true;
}

bool TFemQM6Integrator::FormStiffness()
{
  if (!m_bound)
    return false;
  const double thickness = PlateProperty()->membraneThickness;
  // Condense changes m_K in place, so the plain stiffness has to be integrated into it first.
  if (!IntegrateStiffness(thickness) ||
      !m_condensation.Form(*StiffnessRule(), m_B, m_modes, m_D, m_centreFactor, thickness))
    return false;
  m_condensation.Condense(m_K);
  return true;
}

bool TFemQM6Integrator::WriteStrainResults(const TMatrix& solution, int column)
{
  PlateRecordView record = OpenResultRecord(1, GetRecordKind(1), column);
  // The thickness cancels out of the amplitudes.
  if (record.IsNull() || !m_condensation.Form(*StiffnessRule(), m_B, m_modes, m_D, m_centreFactor, 1.0))
    return false;
  TVector u, amplitudes, strain, modal;
  GatherElementVector(solution, column, u);
  m_condensation.Amplitudes(u, amplitudes);
  const int points = std::min(StiffnessRule()->Count(), static_cast<int>(record.Word(kRecordPoints)));
  const int values = std::min(3, static_cast<int>(record.Word(kRecordValuesPerPoint)));
  for (int i = 0; i < points; ++i) {
    MultiplyMatrixVector(m_B[i], u, strain);
    MultiplyMatrixVector(m_modes[i], amplitudes, modal);
    for (int k = 0; k < values; ++k)
      record.SetValue(i, k, strain[k] + modal[k]);
  }
  return true;
}

bool TFemQM6Integrator::FormThermalLoadAtPoint(int point, const TVector& temperatures, TVector& out)
{
  const int n = m_mainShape->NodeCount();
  // Differences of 10, 20, 30 and 40 become 25 at every node, so the base sees a uniform
  // temperature whatever the point.
  const double mean = ResultPointTemperature(point, temperatures);
  TVector uniform;
  uniform.Resize(n);
  for (int j = 0; j < n; ++j)
    uniform[j] = mean;
  return TFemPlateIntegrator::FormThermalLoadAtPoint(point, uniform, out);
}

double TFemQM6Integrator::ResultPointTemperature(int, const TVector& differences)
{
  double mean = 0.0;
  for (int j = 0; j < differences.Length(); ++j)
    mean += differences[j];
  return differences.Length() > 0 ? mean / differences.Length() : 0.0;
}

} // namespace Tarq
