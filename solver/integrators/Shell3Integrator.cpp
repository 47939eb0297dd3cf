#include "solver/integrators/Shell3Integrator.h"

#include <algorithm>
#include <cmath>

#include "solver/core/FemCases.h"
#include "solver/elements/CoordSys.h"
#include "solver/elements/ElementDoF.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/MatrixCache.h"
#include "solver/elements/PlateAttributes.h"
#include "solver/elements/Property.h"
#include "solver/elements/Shapes.h"
#include "solver/integrators/ShellParts.h"

namespace Tarq {

namespace {

constexpr int kNodes = 3;

} // namespace

bool TFemTri3Integrator::Prepare(TFemElement* element, TFemProblem* problem)
{
  m_quadratic = SharedShapes().t6;
  if (!BindShell(element, problem, m_quadratic != nullptr))
    return false;

  const TFemIntegrPoint& rule = *StiffnessRule();
  const int count = rule.Count();
  GrowShellTables(count);
  BuildLocalFrame();
  ApplyOffset();
  FormElasticityMatrix();
  if (!ComputeKirchhoffCoefficients()) {
    Unbind();
    return false;
  }
  ComputeMembraneField();
  for (int i = 0; i < count; ++i) {
    const double* point = rule.GetPoint(i);
    m_mainShape->Evaluate(point);
    m_quadratic->Evaluate(point);
    m_factors[i] = ComputeLocalJacobian(m_G[i], m_inverseJacobians[i]);
    if (!(m_factors[i] > 0.0)) {
      Unbind();
      return false;
    }
    FormBendingStrainMatrix(i, m_quadratic->Derivatives());
    FormShapeMatrix(m_N[i]);
    FormMembraneStrainMatrix(i);
  }
  return true;
}

void TFemTri3Integrator::ApplyOffset()
{
  // Once per binding, so that stiffness, loads and strains all see the
  // same mid-surface however often they are formed.
  const auto* plate = dynamic_cast<const TFemPlate*>(m_element);
  const double offset = plate != nullptr ? plate->offset : 0.0;
  if (offset == 0.0)
    return;
  for (int n = 0; n < kNodes; ++n)
    ShiftMidSurface(n, offset);
}

void TFemTri3Integrator::ComputeMembraneField()
{
  const double x21 = m_local[1][0] - m_local[0][0], y21 = m_local[1][1] - m_local[0][1];
  const double x31 = m_local[2][0] - m_local[0][0], y31 = m_local[2][1] - m_local[0][1];
  const double twiceArea = y31 * x21 - y21 * x31;
  m_Lm.Resize(5, kPartFreedoms);
  for (int k = 0; k < kNodes; ++k) {
    const int i = (k + 1) % kNodes, j = (k + 2) % kNodes;
    const double xij = m_local[i][0] - m_local[j][0], yij = m_local[i][1] - m_local[j][1];
    const double xk = m_local[k][0], yk = m_local[k][1];
    const int c = 3 * k;
    m_Lm(0, c) = yij;
    m_Lm(0, c + 2) = yk * yij / 2.0;
    m_Lm(1, c + 2) = -yij / 2.0;
    m_Lm(2, c + 1) = -xij;
    m_Lm(2, c + 2) = xk * xij / 2.0;
    m_Lm(3, c + 2) = -xij / 2.0;
    m_Lm(4, c) = -xij;
    m_Lm(4, c + 1) = yij;
    m_Lm(4, c + 2) = -(xij * yk + yij * xk) / 2.0;
  }
  ScaleMatrixInPlace(1.0 / twiceArea, m_Lm);
}

void TFemTri3Integrator::FormMembraneStrainMatrix(int i)
{
  double x = 0.0, y = 0.0;
  for (int k = 0; k < kNodes; ++k) {
    x += m_N[i](0, 2 * k) * m_local[k][0];
    y += m_N[i](0, 2 * k) * m_local[k][1];
  }
  TMatrix e(3, 5);
  e(0, 0) = 1.0;
  e(0, 1) = y;
  e(1, 2) = 1.0;
  e(1, 3) = x;
  e(2, 1) = -x;
  e(2, 3) = -y;
  e(2, 4) = 1.0;
  MultiplyMatrices(e, m_Lm, m_membrane[i]);
}

// ------------------------------------------------------------ matrices

bool TFemTri3Integrator::FormStiffness()
{
  const TFemIntegrPoint& rule = *StiffnessRule();
  const double tm = PlateProperty()->membraneThickness;
  m_kb.Resize(kPartFreedoms, kPartFreedoms);
  m_km.Resize(kPartFreedoms, kPartFreedoms);
  for (int i = 0; i < rule.Count(); ++i) {
    const double w = rule.GetWeight(i) * m_factors[i];
    AddCongruent(m_bending[i], m_Db, w, m_kb);
    AddCongruent(m_membrane[i], m_Dm, w * tm, m_km);
    // The three-point rule integrates the linear shape's products exactly.
    if (m_foundationModulus != 0.0)
      for (int a = 0; a < kNodes; ++a)
        for (int b = 0; b < kNodes; ++b)
          m_kb(3 * a, 3 * b) += m_foundationModulus * w * m_N[i](0, 2 * a) * m_N[i](0, 2 * b);
  }
  return TransformParts();
}

// --------------------------------------------------------------- loads

bool TFemTri3Integrator::FormThermalLoadAtPoint(int point, const TVector& temperatures, TVector& out)
{
  out.Resize(kPartFreedoms);
  double t = 0.0;
  for (int j = 0; j < kNodes; ++j)
    t += m_N[point](0, 2 * j) * temperatures[j];
  const double alpha = PlateProperty()->expansion;
  const double strain[3] = {alpha * t, alpha * t, 0.0};
  AddTransposedProduct(m_membrane[point], &m_Dm, strain, 1.0, out.Data());
  return true;
}

// ------------------------------------------------------------- results

} // namespace Tarq
