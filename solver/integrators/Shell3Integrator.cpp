/*
 * Builds the matrices and thermal loads of a flat three-node shell in its local frame, with
 * bending and membrane kept as separate nine-freedom parts. Prepare binds the element and fills
 * tables of area factors, shape values and strain matrices per stiffness point; the stiffness and
 * load methods only read them, so they need a successful Prepare first. The membrane stiffness
 * comes either from the point tables or from a closed ANDES form made of a basic and a
 * higher-order part. That choice does not touch the strain matrices, which the thermal load uses
 * in both cases.
 */
#include "solver/integrators/Shell3Integrator.h"

#include <algorithm>
#include <cmath>
#include <vector>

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
  // The six-node shape supplies the derivatives for bending, while the element's own shape gives
  // geometry and membrane. It is shared, so its values hold only until the next Evaluate, and the
  // loop below evaluates it anew at each point.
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
  // Needs the local node coordinates, and has to come before the loop because every point's
  // membrane matrix is a product with m_Lm.
  ComputeMembraneField();
  for (int i = 0; i < count; ++i) {
    const double* point = rule.GetPoint(i);
    m_mainShape->Evaluate(point);
    m_quadratic->Evaluate(point);
    m_factors[i] = ComputeLocalJacobian(m_G[i], m_inverseJacobians[i]);
    // Written as a negated comparison so that a NaN factor is refused along with zero and negative
    // ones.
    if (!(m_factors[i] > 0.0)) {
      Unbind();
      return false;
    }
    FormBendingStrainMatrix(i, m_quadratic->Derivatives()[0], m_quadratic->Derivatives()[1]);
    // The membrane matrix finds its point's position from m_N[i], so the shape matrix has to be
    // formed before it.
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
  // An element that is not a TFemPlate counts as having no offset.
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
  // Positive for counterclockwise nodes: (0,0), (2,0), (0,1) give 1 * 2 - 0 * 0 = 2, an area of 1.
  const double twiceArea = y31 * x21 - y21 * x31;
  m_Lm.Resize(5, kPartFreedoms);
  for (int k = 0; k < kNodes; ++k) {
    // i and j follow k cyclically, so k = 1 takes nodes 2 and 0, and xij, yij span the side
    // opposite node k.
    const int i = (k + 1) % kNodes, j = (k + 2) % kNodes;
    const double xij = m_local[i][0] - m_local[j][0], yij = m_local[i][1] - m_local[j][1];
    const double xk = m_local[k][0], yk = m_local[k][1];
    const int c = 3 * k;
    m_Lm(0, c) = yij;
    // Rows 0 and 1 are the constant and the y coefficient of the first strain, rows 2 and 3 the
    // constant and the x coefficient of the second, row 4 the constant of the shear. The rotation
    // entries are paired so that they cancel at node k: there yk * yij / 2 meets y * (-yij / 2)
    // with y = yk. A node's rotation thus strains the element everywhere but at the node itself.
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
  // Evaluates the field at (x, y). The shear row reuses the two linear coefficients with opposite
  // sign, so e and the row order of m_Lm must be changed together.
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

bool TFemTri3Integrator::FormPartStiffness(bool membrane)
{
  const TFemIntegrPoint& rule = *StiffnessRule();
  const double tm = PlateProperty()->membraneThickness;
  m_kb.Resize(kPartFreedoms, kPartFreedoms);
  m_km.Resize(kPartFreedoms, kPartFreedoms);
  for (int i = 0; i < rule.Count(); ++i) {
    const double w = rule.GetWeight(i) * m_factors[i];
    // The bending product takes no thickness factor here, while the membrane one is multiplied by
    // tm.
    AddCongruent(m_bending[i], m_Db, w, m_kb);
    if (membrane && m_membraneFormulation != kAndesMembrane)
      AddCongruent(m_membrane[i], m_Dm, w * tm, m_km);
    // The three-point rule integrates the linear shape's products exactly.
    if (m_foundationModulus != 0.0)
      for (int a = 0; a < kNodes; ++a)
        for (int b = 0; b < kNodes; ++b)
          m_kb(3 * a, 3 * b) += m_foundationModulus * w * m_N[i](0, 2 * a) * m_N[i](0, 2 * b);
  }
  // The ANDES form needs no point loop, so it is added once, after the integration.
  if (membrane && m_membraneFormulation == kAndesMembrane)
    FormAndesMembrane(tm);
  return true;
}

// The nine membrane freedoms in the order u1 v1 u2 v2 u3 v3 θz1 θz2 θz3,
// and their places in the node-major part (u, v, θz of each node).
static int AndesPosition(int k)
{
  // Translations come in pairs and rotations last: k = 3 (v2) goes to 3 * 1 + 1 = 4, and k = 7
  // (θz2) to 3 * 1 + 2 = 5.
  return k < 6 ? 3 * (k / 2) + k % 2 : 3 * (k - 6) + 2;
}

void TFemTri3Integrator::FormAndesMembrane(double thickness)
{
  m_km.Resize(kPartFreedoms, kPartFreedoms);
  const double(*p)[3] = m_local;
  // Both helpers take node numbers from 1, unlike the array behind them; x(3, 2) is the third
  // node's x minus the second's.
  auto x = [&](int i, int j) { return p[i - 1][0] - p[j - 1][0]; };
  auto y = [&](int i, int j) { return p[i - 1][1] - p[j - 1][1]; };
  const double twiceArea = x(1, 3) * y(2, 1) - x(2, 1) * y(1, 3);
  if (!(twiceArea > 0.0))
    return;
  // The lumping matrix: the boundary tractions of a constant stress.
  TMatrix l(9, 3);
  const double rows[6][3] = {{y(2, 3), 0.0, x(3, 2)}, {0.0, x(3, 2), y(2, 3)}, {y(3, 1), 0.0, x(1, 3)},
                             {0.0, x(1, 3), y(3, 1)}, {y(1, 2), 0.0, x(2, 1)}, {0.0, x(2, 1), y(1, 2)}};
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 3; ++c)
      l(r, c) = rows[r][c];
  // A zero factor leaves the rotation rows of the lumping matrix empty, so the basic stiffness
  // then acts on translations only.
  const double a = m_basicFactor;
  if (a != 0.0) {
    const double drill[3][3] = {
        {a * y(2, 3) * (y(1, 3) - y(2, 1)) / 6.0, a * x(3, 2) * (x(3, 1) - x(1, 2)) / 6.0,
         a * (x(3, 1) * y(1, 3) - x(1, 2) * y(2, 1)) / 3.0},
        {a * y(3, 1) * (y(2, 1) - y(3, 2)) / 6.0, a * x(1, 3) * (x(1, 2) - x(2, 3)) / 6.0,
         a * (x(1, 2) * y(2, 1) - x(2, 3) * y(3, 2)) / 3.0},
        {a * y(1, 2) * (y(3, 2) - y(1, 3)) / 6.0, a * x(2, 1) * (x(2, 3) - x(3, 1)) / 6.0,
         a * (x(2, 3) * y(3, 2) - x(3, 1) * y(1, 3)) / 3.0}};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        l(6 + r, c) = drill[r][c];
  }
  // The rows above leave out a factor of one half, which enters twice, and the product is divided
  // by the area: 1 / (4 A) in all. With an area of 1, twiceArea is 2 and f is a quarter of the
  // thickness.
  const double f = thickness / (2.0 * twiceArea);
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 9; ++j) {
      double sum = 0.0;
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
          sum += l(i, r) * m_Dm(r, c) * l(j, c);
      m_km(AndesPosition(i), AndesPosition(j)) += f * sum;
    }
  AddAndesHigherOrder(thickness);
}

void TFemTri3Integrator::AddAndesHigherOrder(double thickness)
{
  const double(*p)[3] = m_local;
  const double area = ((p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[2][0] - p[0][0]) * (p[1][1] - p[0][1])) / 2.0;
  if (!(area > 0.0))
    return;
  // Coordinates about the centroid scaled to a unit area.
  const double s = 1.0 / std::sqrt(area);
  const double xc = (p[0][0] + p[1][0] + p[2][0]) / 3.0, yc = (p[0][1] + p[1][1] + p[2][1]) / 3.0;
  double xs[3], ys[3];
  for (int j = 0; j < 3; ++j) {
    xs[j] = s * (p[j][0] - xc);
    ys[j] = s * (p[j][1] - yc);
  }
  // Each corner's mode strains along the median towards the opposite side,
  // varying linearly across it: A x' + B y'.
  double c[3], n[3], ak[3][3], bk[3][3];
  for (int k = 0; k < 3; ++k) {
    const int i = (k + 1) % 3, j = (k + 2) % 3;
    // From corner k to the middle of the opposite side, in the scaled coordinates; c and n are the
    // cosine and sine of that median.
    const double dx = (xs[i] + xs[j]) / 2.0 - xs[k], dy = (ys[i] + ys[j]) / 2.0 - ys[k];
    const double length = std::hypot(dx, dy);
    c[k] = dx / length;
    n[k] = dy / length;
    // The components of a unit stretch along the median, the shear doubled as an engineering
    // strain. The factors below multiply it by half the signed distance -n x' + c y' from the
    // median, so it is zero on the median and changes sign across it.
    const double g[3] = {c[k] * c[k], n[k] * n[k], 2.0 * c[k] * n[k]};
    for (int r = 0; r < 3; ++r) {
      ak[k][r] = -n[k] / 2.0 * g[r];
      bk[k][r] = c[k] / 2.0 * g[r];
    }
  }
  // Nodal values of the nine modes: translations, rotation, constant
  // strains, then the three higher-order ones.
  TMatrix modes(9, 9);
  // Each mode fills a row and each nodal value a column, the transpose of the usual arrangement.
  // The rotation of a mode is half of dv/dx - du/dy in unscaled lengths, which is why it carries
  // s; the stretch modes 3 to 5 have none.
  for (int j = 0; j < 3; ++j) {
    const int u = 2 * j, v = 2 * j + 1, t = 6 + j;
    const double xj = xs[j], yj = ys[j];
    modes(0, u) = 1.0;
    modes(1, v) = 1.0;
    modes(2, u) = -yj;
    modes(2, v) = xj;
    modes(2, t) = s;
    modes(3, u) = xj;
    modes(4, v) = yj;
    modes(5, u) = yj;
    modes(5, v) = xj;
    for (int k = 0; k < 3; ++k) {
      const double ck = c[k], nk = n[k];
      modes(6 + k, u) = -(ck * ck * nk / 2.0) * xj * xj + ck * ck * ck * xj * yj + (ck * ck * nk + nk * nk * nk / 2.0) * yj * yj;
      modes(6 + k, v) = -(ck * ck * ck / 2.0 + ck * nk * nk) * xj * xj - nk * nk * nk * xj * yj + (ck * nk * nk / 2.0) * yj * yj;
      modes(6 + k, t) = -s * (nk * yj + ck * xj);
    }
  }
  // The amplitudes of the higher-order modes in nodal values d: rows of
  // G⁻¹ taken as T d.
  std::vector<int> perm;
  if (!modes.DecomposeLUPivoted(perm))
    return;
  // Unit right-hand sides in the last three rows pick out the higher-order modes. After the solve,
  // amplitudes(a, k) is the share of nodal value a in the amplitude of mode k, so rigid and
  // constant-strain motions give zero amplitudes.
  TMatrix amplitudes(9, 3);
  for (int k = 0; k < 3; ++k)
    amplitudes(6 + k, k) = 1.0;
  if (!modes.SolveLUPivoted(perm, amplitudes, false))
    return;
  TMatrix e(3, 3);
  for (int r = 0; r < 3; ++r)
    for (int q = 0; q < 3; ++q)
      e(r, q) = s * m_Dm(r, q);
  // Second moments about the centroid. For a triangle of unit area the exact value is a twelfth of
  // the sum of squares; the third used here and the halves in ak and bk make up that twelfth.
  double ixx = 0.0, ixy = 0.0, iyy = 0.0;
  for (int j = 0; j < 3; ++j) {
    ixx += xs[j] * xs[j] / 3.0;
    ixy += xs[j] * ys[j] / 3.0;
    iyy += ys[j] * ys[j] / 3.0;
  }
  auto form = [&](const double* left, const double* right) {
    double sum = 0.0;
    for (int r = 0; r < 3; ++r)
      for (int q = 0; q < 3; ++q)
        sum += left[r] * e(r, q) * right[q];
    return sum;
  };
  double qm[3][3];
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k)
      qm[i][k] = ixx * form(ak[i], ak[k]) + ixy * (form(ak[i], bk[k]) + form(bk[i], ak[k])) + iyy * form(bk[i], bk[k]);
  for (int a = 0; a < 9; ++a)
    for (int b = 0; b < 9; ++b) {
      double sum = 0.0;
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
          sum += amplitudes(a, i) * qm[i][k] * amplitudes(b, k);
      m_km(AndesPosition(a), AndesPosition(b)) += thickness * sum;
    }
}

// --------------------------------------------------------------- loads

bool TFemTri3Integrator::FormThermalLoadAtPoint(int point, const TVector& temperatures, TVector& out)
{
  // The load is per unit of area and thickness; SumThermalPointLoads brings in weight, area factor
  // and thickness. Expansion is equal in both directions and causes no shear.
  out.Resize(kPartFreedoms);
  const double t = ResultPointTemperature(point, temperatures);
  const double alpha = PlateProperty()->expansion;
  const double strain[3] = {alpha * t, alpha * t, 0.0};
  AddTransposedProduct(m_membrane[point], &m_Dm, strain, 1.0, out.Data());
  return true;
}

double TFemTri3Integrator::ResultPointTemperature(int point, const TVector& differences)
{
  double t = 0.0;
  // A point past the end of the table gives 0, and nodes without a difference count as 0. Shape
  // values of 2/3, 1/6, 1/6 with differences 30, 0, 0 give 20.
  for (int j = 0; j < kNodes && j < differences.Length() && point < static_cast<int>(m_N.size()); ++j)
    t += m_N[point](0, 2 * j) * differences[j];
  return t;
}

// ------------------------------------------------------------- results

} // namespace Tarq
