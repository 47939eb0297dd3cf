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
constexpr int kPartFreedoms = 9;

} // namespace

bool TFemTri3Integrator::Prepare(TFemElement* element, TFemProblem* problem)
{
  if (!Bind(element, problem, 2))
    return false;
  // The element vector and matrices run node by node, DX to RZ.
  m_quadratic = SharedShapes().t6;
  bool ordered =
      m_dof->EntryCount() == kFreedoms && m_mainShape->NodeCount() == kNodes && m_quadratic != nullptr;
  for (int p = 0; ordered && p < kFreedoms; ++p)
    ordered = (m_dof->Codes()[p] & 0x00FFFFFF) == kDX + p % 6;
  if (!ordered || PlaneType() != kNormalAnalysis) {
    Unbind();
    return false;
  }
  m_vectorPositions.resize(kFreedoms);
  for (int p = 0; p < kFreedoms; ++p)
    m_vectorPositions[p] = p;
  m_dimension = 2;

  const TFemIntegrPoint& rule = *StiffnessRule();
  const int count = rule.Count();
  GrowPointTables(count);
  if (static_cast<int>(m_bending.size()) < count) {
    m_bending.resize(static_cast<size_t>(count));
    m_rotations.resize(static_cast<size_t>(count));
    m_membrane.resize(static_cast<size_t>(count));
    m_inverseJacobians.resize(static_cast<size_t>(count));
  }
  BuildLocalFrame();
  ApplyOffset();
  FormElasticityMatrix();
  if (!ComputeDktCoefficients()) {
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
    FormBendingStrainMatrix(i);
    FormShapeMatrix(m_N[i]);
    FormMembraneStrainMatrix(i);
  }
  return true;
}

void TFemTri3Integrator::BuildLocalFrame()
{
  FrameBlock frame;
  m_element->LoadLocalFrame(*m_dof->FindFieldShape(kPrimaryField), frame);
  double r[9];
  CopyRotationPart(frame, r);
  for (int k = 0; k < kNodes; ++k) {
    const double p[3] = {m_coordinates(k, 0), m_coordinates(k, 1), m_coordinates(k, 2)};
    TransformPoint3x4(m_local[k], frame, p);
  }
  m_T.Resize(kFreedoms, kFreedoms);
  for (int block = 0; block < 2 * kNodes; ++block)
    for (int a = 0; a < 3; ++a)
      for (int i = 0; i < 3; ++i)
        m_T(3 * block + a, 3 * block + i) = r[3 * i + a];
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
    for (int j = 0; j < kFreedoms; ++j) {
      m_T(6 * n, j) += offset * m_T(6 * n + 4, j);
      m_T(6 * n + 1, j) -= offset * m_T(6 * n + 3, j);
    }
}

void TFemTri3Integrator::FormElasticityMatrix()
{
  m_D.Resize(6, 6);
  m_Dm.Resize(3, 3);
  const TPlateElasticProperty* plate = PlateProperty();
  const double e = plate->modulus, nu = plate->poisson, tb = plate->bendingThickness;
  const double c = e / (1.0 - nu * nu);
  m_Dm(0, 0) = m_Dm(1, 1) = c;
  m_Dm(0, 1) = m_Dm(1, 0) = c * nu;
  m_Dm(2, 2) = c * (1.0 - nu) / 2.0;
  ScaleMatrix(tb * tb * tb / 12.0, m_Dm, m_Db);
}

bool TFemTri3Integrator::ComputeDktCoefficients()
{
  for (int s = 0; s < kNodes; ++s) {
    const int t = (s + 1) % kNodes;
    const double x = m_local[s][0] - m_local[t][0], y = m_local[s][1] - m_local[t][1];
    const double l2 = x * x + y * y;
    if (!(l2 > 0.0))
      return false;
    m_a[s] = -x / l2;
    m_b[s] = 0.75 * x * y / l2;
    m_c[s] = (0.25 * x * x - 0.5 * y * y) / l2;
    m_d[s] = -y / l2;
    m_e[s] = (0.25 * y * y - 0.5 * x * x) / l2;
  }
  return true;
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

double TFemTri3Integrator::ComputeLocalJacobian(TMatrix& derivatives, TMatrix& inverse)
{
  const TMatrix& natural = m_mainShape->Derivatives();
  TMatrix j(2, 2);
  for (int r = 0; r < 2; ++r)
    for (int k = 0; k < kNodes; ++k) {
      j(r, 0) += natural(r, k) * m_local[k][0];
      j(r, 1) += natural(r, k) * m_local[k][1];
    }
  const double det = j.Determinant();
  inverse.Resize(2, 2);
  InvertMatrix(j, inverse, det);
  MultiplyMatrices(inverse, natural, derivatives);
  return std::fabs(det);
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

void TFemTri3Integrator::FormBendingStrainMatrix(int i)
{
  const TMatrix& dn = m_quadratic->Derivatives();
  TMatrix& h = m_rotations[i];
  h.Resize(4, kPartFreedoms);
  // Corner k lies between side k-1 (mid-side k+2 of the quadratic
  // triangle) and side k (mid-side k+3).
  for (int k = 0; k < kNodes; ++k) {
    const int p = (k + 2) % kNodes, n = k;
    for (int dir = 0; dir < 2; ++dir) {
      const double nk = dn(dir, k), nn = dn(dir, 3 + n), np = dn(dir, 3 + p);
      double* hx = h[dir];
      double* hy = h[2 + dir];
      hx[3 * k] = 1.5 * (m_a[n] * nn - m_a[p] * np);
      hx[3 * k + 1] = m_b[p] * np + m_b[n] * nn;
      hx[3 * k + 2] = nk - m_c[n] * nn - m_c[p] * np;
      hy[3 * k] = 1.5 * (m_d[n] * nn - m_d[p] * np);
      hy[3 * k + 1] = m_e[n] * nn - nk + m_e[p] * np;
      hy[3 * k + 2] = -m_b[n] * nn - m_b[p] * np;
    }
  }
  const TMatrix& inv = m_inverseJacobians[i];
  TMatrix& bb = m_bending[i];
  bb.Resize(3, kPartFreedoms);
  for (int c = 0; c < kPartFreedoms; ++c) {
    bb(0, c) = inv(0, 0) * h(0, c) + inv(0, 1) * h(1, c);
    bb(1, c) = inv(1, 0) * h(2, c) + inv(1, 1) * h(3, c);
    bb(2, c) = inv(0, 0) * h(2, c) + inv(0, 1) * h(3, c) + inv(1, 0) * h(0, c) + inv(1, 1) * h(1, c);
  }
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
  m_kl.Resize(kFreedoms, kFreedoms);
  for (int i = 0; i < kPartFreedoms; ++i)
    for (int j = 0; j < kPartFreedoms; ++j) {
      m_kl(MembranePosition(i), MembranePosition(j)) = m_km(i, j);
      m_kl(BendingPosition(i), BendingPosition(j)) = m_kb(i, j);
    }
  return CongruentTransform(m_T, m_kl, m_K);
}

bool TFemTri3Integrator::FormMass()
{
  const TFemIntegrPoint& rule = *StiffnessRule();
  const double m = MassDensity();
  m_kl.Resize(kFreedoms, kFreedoms);
  for (int i = 0; i < rule.Count(); ++i) {
    const double c = m * rule.GetWeight(i) * m_factors[i];
    for (int a = 0; a < kNodes; ++a)
      for (int b = 0; b < kNodes; ++b)
        for (int q = 0; q < 3; ++q)
          m_kl(6 * a + q, 6 * b + q) += c * m_N[i](0, 2 * a) * m_N[i](0, 2 * b);
  }
  return CongruentTransform(m_T, m_kl, m_M);
}

// --------------------------------------------------------------- loads

void TFemTri3Integrator::AddLocalVector(const TVector& local, TMatrix& load, int column)
{
  TVector global;
  MultiplyTransposedVector(m_T, local, global);
  AddLoadAndReactions(global, load, column, nullptr);
}

bool TFemTri3Integrator::FormAccelerationLoad(TMatrix& load, TMatrix&, int column)
{
  const TFemLoadCase* loadCase = LoadCaseOf(column);
  if (loadCase == nullptr)
    return true;
  const double* a = loadCase->acceleration;
  if ((a[0] == 0.0 && a[1] == 0.0 && a[2] == 0.0) || PlateProperty()->density <= 0.0)
    return true;
  // Density times membrane thickness per unit area, as the mass; the
  // acceleration in local axes acting on the mid-surface.
  double local[3] = {0, 0, 0};
  for (int q = 0; q < 3; ++q)
    for (int i = 0; i < 3; ++i)
      local[q] += m_T(q, i) * a[i];
  const TFemIntegrPoint& rule = *StiffnessRule();
  const double m = MassDensity();
  TVector f;
  f.Resize(kFreedoms);
  for (int i = 0; i < rule.Count(); ++i)
    for (int j = 0; j < kNodes; ++j)
      for (int q = 0; q < 3; ++q)
        f[6 * j + q] += rule.GetWeight(i) * m_factors[i] * m * m_N[i](0, 2 * j) * local[q];
  AddLocalVector(f, load, column);
  return true;
}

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

bool TFemTri3Integrator::FormTemperatureLoad(TMatrix& load, TMatrix&, int column)
{
  if (PlateProperty()->expansion == 0.0)
    return true;
  TVector differences, membrane, local;
  if (!GetTemperatureDifferences(column, differences))
    return false;
  SumThermalPointLoads(differences, membrane);
  PlacePart(membrane.Data(), kPartFreedoms, MembranePosition, local);
  AddLocalVector(local, load, column);
  return true;
}

bool TFemTri3Integrator::FormTemperatureGradientLoad(double difference, TVector& out)
{
  const TPlateElasticProperty* plate = PlateProperty();
  const double k = plate->expansion * difference / plate->bendingThickness;
  const double curvature[3] = {k, k, 0.0};
  const TFemIntegrPoint& rule = *StiffnessRule();
  double fb[kPartFreedoms] = {};
  for (int i = 0; i < rule.Count(); ++i)
    AddTransposedProduct(m_bending[i], &m_Db, curvature, rule.GetWeight(i) * m_factors[i], fb);
  TVector local;
  PlacePart(fb, kPartFreedoms, BendingPosition, local);
  MultiplyTransposedVector(m_T, local, out);
  return true;
}

// ------------------------------------------------------------- results

bool TFemTri3Integrator::GetResultComponentCounts(int& strains, int& stresses)
{
  if (PlaneType() != kNormalAnalysis)
    return false;
  strains = 6;
  stresses = 8;
  return true;
}

int TFemTri3Integrator::GetRecordKind(int family) const
{
  return family == 0 ? 4 : family == 1 ? 5 : -1;
}

bool TFemTri3Integrator::WriteStrainResults(const TMatrix& solution, int column)
{
  PlateRecordView record = OpenResultRecord(1, GetRecordKind(1), column);
  if (record.IsNull() || record.Word(kRecordValuesPerPoint) < 6)
    return false;
  TVector u, local;
  GatherElementVector(solution, column, u);
  MultiplyMatrixVector(m_T, u, local);
  TVector um, ub, strain;
  um.Resize(kPartFreedoms);
  ub.Resize(kPartFreedoms);
  for (int i = 0; i < kPartFreedoms; ++i) {
    um[i] = local[MembranePosition(i)];
    ub[i] = local[BendingPosition(i)];
  }
  const int points = std::min(StiffnessRule()->Count(), static_cast<int>(record.Word(kRecordPoints)));
  for (int i = 0; i < points; ++i) {
    MultiplyMatrixVector(m_membrane[i], um, strain);
    for (int k = 0; k < 3; ++k)
      record.SetValue(i, k, strain[k]);
    MultiplyMatrixVector(m_bending[i], ub, strain);
    for (int k = 0; k < 3; ++k)
      record.SetValue(i, 3 + k, strain[k]);
  }
  return true;
}

bool TFemTri3Integrator::WriteStressResults(const TMatrix&, int column)
{
  PlateRecordView strains = OpenResultRecord(1, GetRecordKind(1), column);
  PlateRecordView stresses = OpenResultRecord(0, GetRecordKind(0), column);
  if (strains.IsNull() || stresses.IsNull() || strains.Word(kRecordValuesPerPoint) < 6 ||
      stresses.Word(kRecordValuesPerPoint) < 8)
    return false;
  const TFemIntegrPoint& rule = *StiffnessRule();
  const int points = std::min({rule.Count(), static_cast<int>(strains.Word(kRecordPoints)),
                               static_cast<int>(stresses.Word(kRecordPoints))});
  TMatrix moments(rule.Count(), 3);
  for (int i = 0; i < points; ++i)
    for (int r = 0; r < 3; ++r) {
      double sigma = 0.0, m = 0.0;
      for (int k = 0; k < 3; ++k) {
        sigma += m_Dm(r, k) * strains.Value(i, k);
        m += m_Db(r, k) * strains.Value(i, 3 + k);
      }
      stresses.SetValue(i, r, sigma);
      stresses.SetValue(i, 3 + r, m);
      moments(i, r) = m;
    }
  // Transverse shear per unit thickness from the gradients of the moments
  // extrapolated to the nodes.
  TMatrix built, nodal, gradient;
  const TMatrix* extrapolation = MatrixCache::Get(m_mainShape->NodeCount(), rule.Count());
  if (extrapolation == nullptr) {
    BuildExtrapolationMatrix(*m_mainShape, rule, built);
    extrapolation = &built;
  }
  MultiplyMatrices(*extrapolation, moments, nodal);
  const double tb = PlateProperty()->bendingThickness;
  for (int i = 0; i < points; ++i) {
    MultiplyMatrices(m_G[i], nodal, gradient);
    stresses.SetValue(i, 6, (gradient(0, 0) + gradient(1, 2)) / tb);
    stresses.SetValue(i, 7, (gradient(0, 2) + gradient(1, 1)) / tb);
  }
  return true;
}

} // namespace Tarq
