#include "solver/integrators/Shell4Integrator.h"

#include <algorithm>
#include <cmath>

#include "solver/core/FemCases.h"
#include "solver/elements/CoordSys.h"
#include "solver/elements/ElementDoF.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/MatrixCache.h"
#include "solver/elements/PlateAttributes.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/Property.h"
#include "solver/elements/Shapes.h"
#include "solver/integrators/ShellParts.h"

namespace Tarq {

namespace {

constexpr int kNodes = 4;
constexpr int kPartFreedoms = 12;
// A node farther than this from the mean plane makes the element warped.
constexpr double kWarpLimit = 1.1920928955078125e-7;

} // namespace

// ------------------------------------------------------ side functions

TFemShapeInPlane4::TFemShapeInPlane4() : TFemShape(4, 2, 2, 0)
{
  SetNodeNatural({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0});
}

void TFemShapeInPlane4::Evaluate(const double* p)
{
  const double xi = p[0], eta = p[1];
  double* v = ValueData();
  v[0] = (1.0 - xi) * (1.0 - eta * eta);
  v[1] = (1.0 - eta) * (1.0 - xi * xi);
  v[2] = (1.0 + xi) * (1.0 - eta * eta);
  v[3] = (1.0 + eta) * (1.0 - xi * xi);
  const double dXi[4] = {-(1.0 - eta * eta), -2.0 * xi * (1.0 - eta), 1.0 - eta * eta,
                         -2.0 * xi * (1.0 + eta)};
  const double dEta[4] = {-2.0 * eta * (1.0 - xi), -(1.0 - xi * xi), -2.0 * eta * (1.0 + xi), 1.0 - xi * xi};
  for (int k = 0; k < 4; ++k) {
    SetDerivative(0, k, dXi[k]);
    SetDerivative(1, k, dEta[k]);
  }
}

// ------------------------------------------------------------- binding

TFemQuad4Integrator::TFemQuad4Integrator() : m_sideShape(std::make_unique<TFemShapeInPlane4>()) {}

TFemQuad4Integrator::~TFemQuad4Integrator() = default;

bool TFemQuad4Integrator::Prepare(TFemElement* element, TFemProblem* problem)
{
  if (!Bind(element, problem, 2))
    return false;
  // The element vector and matrices run node by node, DX to RZ: the
  // layout must be that order.
  m_serendipity = SharedShapes().q8;
  bool ordered =
      m_dof->EntryCount() == kFreedoms && m_mainShape->NodeCount() == kNodes && m_serendipity != nullptr;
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
  ApplyEccentricity();
  FormElasticityMatrix();
  if (!ComputeDkqCoefficients()) {
    Unbind();
    return false;
  }
  for (int i = 0; i < count; ++i) {
    const double* point = rule.GetPoint(i);
    m_mainShape->Evaluate(point);
    m_serendipity->Evaluate(point);
    m_sideShape->Evaluate(point);
    m_factors[i] = ComputeLocalJacobian(m_G[i], m_inverseJacobians[i]);
    if (!(m_factors[i] > 0.0)) {
      Unbind();
      return false;
    }
    FormMembraneStrainMatrix(i);
    FormBendingStrainMatrix(i);
    FormShapeMatrix(m_N[i]);
  }
  CorrectDrillingStrains();
  return true;
}

void TFemQuad4Integrator::BuildLocalFrame()
{
  FrameBlock frame;
  m_element->LoadLocalFrame(*m_dof->FindFieldShape(kPrimaryField), frame);
  double r[9];
  CopyRotationPart(frame, r);
  for (int k = 0; k < kNodes; ++k) {
    const double p[3] = {m_coordinates(k, 0), m_coordinates(k, 1), m_coordinates(k, 2)};
    TransformPoint3x4(m_local[k], frame, p);
  }
  // Rows of each block are the local axes: r's columns.
  m_T.Resize(kFreedoms, kFreedoms);
  for (int block = 0; block < 8; ++block)
    for (int a = 0; a < 3; ++a)
      for (int i = 0; i < 3; ++i)
        m_T(3 * block + a, 3 * block + i) = r[3 * i + a];
}

void TFemQuad4Integrator::ApplyEccentricity()
{
  // Formed once per binding, so that stiffness, loads and strains all see
  // the same mid-surface however often they are formed.
  const auto* plate = dynamic_cast<const TFemPlate*>(m_element);
  const double offset = plate != nullptr ? plate->offset : 0.0;
  const bool warped = std::fabs(m_local[0][2]) > kWarpLimit;
  if (offset == 0.0 && !warped)
    return;
  // Mid-surface u = u + c θy and v = v - c θx at each node: c is the
  // offset, or minus the node's height above the mean plane when warped.
  for (int n = 0; n < kNodes; ++n) {
    const double c = warped ? -m_local[n][2] : offset;
    for (int j = 0; j < kFreedoms; ++j) {
      m_T(6 * n, j) += c * m_T(6 * n + 4, j);
      m_T(6 * n + 1, j) -= c * m_T(6 * n + 3, j);
    }
  }
}

void TFemQuad4Integrator::FormElasticityMatrix()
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

bool TFemQuad4Integrator::ComputeDkqCoefficients()
{
  for (int s = 0; s < kNodes; ++s) {
    const int t = (s + 1) % kNodes;
    const double x = m_local[s][0] - m_local[t][0], y = m_local[s][1] - m_local[t][1];
    const double l2 = x * x + y * y, l = std::sqrt(l2);
    // Two nodes in one place: the side has no direction.
    if (!(l2 > 0.0))
      return false;
    m_a[s] = -x / l2;
    m_b[s] = 0.75 * x * y / l2;
    m_c[s] = (0.25 * x * x - 0.5 * y * y) / l2;
    m_d[s] = -y / l2;
    m_e[s] = (0.25 * y * y - 0.5 * x * x) / l2;
    // (cos, sin) of the outward normal of a side of counterclockwise nodes.
    const double alpha = std::atan2(x, -y);
    m_cs[s] = l / 16.0 * std::cos(alpha);
    m_ss[s] = l / 16.0 * std::sin(alpha);
  }
  return true;
}

double TFemQuad4Integrator::ComputeLocalJacobian(TMatrix& derivatives, TMatrix& inverse)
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

void TFemQuad4Integrator::FormMembraneStrainMatrix(int i)
{
  TMatrix side;
  MultiplyMatrices(m_inverseJacobians[i], m_sideShape->Derivatives(), side);
  const TMatrix& g = m_G[i];
  TMatrix& bm = m_membrane[i];
  bm.Resize(3, kPartFreedoms);
  for (int k = 0; k < kNodes; ++k) {
    const int previous = (k + 3) % kNodes, next = (k + 1) % kNodes;
    double a[2], s[2];
    for (int r = 0; r < 2; ++r) {
      a[r] = side(r, k) * m_cs[previous] - side(r, next) * m_cs[k];
      s[r] = side(r, k) * m_ss[previous] - side(r, next) * m_ss[k];
    }
    bm(0, 3 * k) = g(0, k);
    bm(1, 3 * k + 1) = g(1, k);
    bm(2, 3 * k) = g(1, k);
    bm(2, 3 * k + 1) = g(0, k);
    bm(0, 3 * k + 2) = a[0];
    bm(1, 3 * k + 2) = s[1];
    bm(2, 3 * k + 2) = a[1] + s[0];
  }
}

void TFemQuad4Integrator::FormBendingStrainMatrix(int i)
{
  const TMatrix& dn = m_serendipity->Derivatives();
  TMatrix& h = m_rotations[i];
  h.Resize(4, kPartFreedoms);
  for (int k = 0; k < kNodes; ++k) {
    const int p = (k + 3) % kNodes, n = k;
    for (int dir = 0; dir < 2; ++dir) {
      const double nk = dn(dir, k), nn = dn(dir, 4 + n), np = dn(dir, 4 + p);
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

void TFemQuad4Integrator::CorrectDrillingStrains()
{
  // The drilling columns lose their mean over the element, so that the
  // rotations add no constant strain.
  const TFemIntegrPoint& rule = *StiffnessRule();
  TMatrix mean(3, kPartFreedoms);
  double area = 0.0;
  for (int i = 0; i < rule.Count(); ++i) {
    area += m_factors[i];
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < kNodes; ++k)
        mean(r, 3 * k + 2) += rule.GetWeight(i) * m_factors[i] * m_membrane[i](r, 3 * k + 2);
  }
  ScaleMatrixInPlace(1.0 / area, mean);
  for (int i = 0; i < rule.Count(); ++i)
    SubtractMatrix(mean, m_membrane[i]);
}

// ------------------------------------------------------------ matrices

void TFemQuad4Integrator::AddFoundationStiffness(TMatrix& kb)
{
  double coordinates[3 * kNodes];
  for (int k = 0; k < kNodes; ++k)
    std::copy(m_local[k], m_local[k] + 3, coordinates + 3 * k);
  for (int q = 0; q < m_foundationRule.Count(); ++q) {
    double point[3], area = 0.0;
    m_mainShape->SurfaceMeasure(coordinates, kNodes, m_foundationRule.GetPoint(q), point, area, nullptr);
    const double c = m_foundationRule.GetWeight(q) * m_foundationModulus * area;
    for (int i = 0; i < kNodes; ++i)
      for (int j = 0; j < kNodes; ++j)
        kb(3 * i, 3 * j) += c * m_mainShape->Value(i) * m_mainShape->Value(j);
  }
}

void TFemQuad4Integrator::AddEdgeSupportStiffness(TMatrix& km)
{
  const double thickness = PlateProperty()->membraneThickness;
  double global[3 * kNodes];
  for (int k = 0; k < kNodes; ++k)
    for (int c = 0; c < 3; ++c)
      global[3 * k + c] = m_coordinates(k, c);
  for (int s = 0; s < kNodes; ++s) {
    const double stiffness = m_edgeSupports[s];
    TFemShape* side = nullptr;
    IntList sideNodes;
    if (stiffness == 0.0 || !m_mainShape->GetEdge(s, side, sideNodes) || sideNodes.Count() != 2)
      continue;
    // The side's nodes in the element's natural coordinates, and the unit
    // natural direction along it.
    double natural[6], direction[3] = {0, 0, 0};
    for (int j = 0; j < 2; ++j)
      std::copy(m_mainShape->NodeNatural(sideNodes[j]), m_mainShape->NodeNatural(sideNodes[j]) + 3,
                natural + 3 * j);
    SubtractPoints(natural + 3, natural, direction);
    NormalizeVector3D(direction);
    const TFemGaussPoint rule(side->Continuity() + 2, 0, 0);
    const double along[3] = {1, 0, 0};
    for (int q = 0; q < rule.Count(); ++q) {
      double point[3], mapped[3], naturalFactor = 0.0, globalFactor = 0.0;
      side->EdgeMeasure(natural, 2, rule.GetPoint(q), along, point, naturalFactor, nullptr);
      m_mainShape->EdgeMeasure(global, kNodes, point, direction, mapped, globalFactor, nullptr);
      const double c = rule.GetWeight(q) * stiffness * thickness * naturalFactor * globalFactor;
      for (int a = 0; a < kNodes; ++a)
        for (int b = 0; b < kNodes; ++b) {
          const double m = c * m_mainShape->Value(a) * m_mainShape->Value(b);
          km(3 * a, 3 * b) += m;
          km(3 * a + 1, 3 * b + 1) += m;
        }
    }
  }
}

bool TFemQuad4Integrator::FormStiffness()
{
  const TFemIntegrPoint& rule = *StiffnessRule();
  const double tm = PlateProperty()->membraneThickness;
  m_kb.Resize(kPartFreedoms, kPartFreedoms);
  m_km.Resize(kPartFreedoms, kPartFreedoms);
  for (int i = 0; i < rule.Count(); ++i) {
    const double w = rule.GetWeight(i) * m_factors[i];
    AddCongruent(m_bending[i], m_Db, w, m_kb);
    AddCongruent(m_membrane[i], m_Dm, w * tm, m_km);
  }
  if (m_foundationModulus != 0.0)
    AddFoundationStiffness(m_kb);
  AddEdgeSupportStiffness(m_km);
  m_kl.Resize(kFreedoms, kFreedoms);
  for (int i = 0; i < kPartFreedoms; ++i)
    for (int j = 0; j < kPartFreedoms; ++j) {
      m_kl(MembranePosition(i), MembranePosition(j)) = m_km(i, j);
      m_kl(BendingPosition(i), BendingPosition(j)) = m_kb(i, j);
    }
  return CongruentTransform(m_T, m_kl, m_K);
}

bool TFemQuad4Integrator::FormMass()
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

void TFemQuad4Integrator::AddLocalVector(const TVector& local, TMatrix& load, int column,
                                         TMatrix* nodalForces)
{
  TVector global;
  MultiplyTransposedVector(m_T, local, global);
  AddLoadAndReactions(global, load, column, nodalForces);
}

bool TFemQuad4Integrator::FormAccelerationLoad(TMatrix& load, TMatrix&, int column)
{
  const TFemLoadCase* loadCase = LoadCaseOf(column);
  if (loadCase == nullptr)
    return true;
  const double* a = loadCase->acceleration;
  if ((a[0] == 0.0 && a[1] == 0.0 && a[2] == 0.0) || PlateProperty()->density <= 0.0)
    return true;
  // The acceleration in local axes (the first rows of T hold the rotation;
  // an offset only adds rotation columns), acting on the mid-surface.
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

bool TFemQuad4Integrator::FormThermalLoadAtPoint(int point, const TVector& temperatures, TVector& out)
{
  out.Resize(kPartFreedoms);
  const TPlateElasticProperty* plate = PlateProperty();
  const double centre[3] = {0, 0, 0};
  m_mainShape->Evaluate(centre);
  double mean = 0.0;
  for (int j = 0; j < kNodes; ++j)
    mean += m_mainShape->Value(j) * temperatures[j];
  const double strain[3] = {plate->expansion * mean, plate->expansion * mean, 0.0};
  AddTransposedProduct(m_membrane[point], &m_Dm, strain, 1.0, out.Data());
  return true;
}

bool TFemQuad4Integrator::FormTemperatureLoad(TMatrix& load, TMatrix&, int column)
{
  const TPlateElasticProperty* plate = PlateProperty();
  if (plate->expansion == 0.0)
    return true;
  TVector differences, membrane, local;
  if (!GetTemperatureDifferences(column, differences))
    return false;
  SumThermalPointLoads(differences, membrane);
  PlacePart(membrane.Data(), kPartFreedoms, MembranePosition, local);
  AddLocalVector(local, load, column);
  return true;
}

bool TFemQuad4Integrator::FormTemperatureGradientLoad(double difference, TVector& out)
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

bool TFemQuad4Integrator::FormPrestressLoad(const double* prestress, TMatrix& load, TMatrix* nodalForces,
                                            int column)
{
  if (prestress == nullptr)
    return false;
  const double sigma[3] = {-prestress[0], -prestress[1], 0.0};
  const double tm = PlateProperty()->membraneThickness;
  const TFemIntegrPoint& rule = *StiffnessRule();
  double fm[kPartFreedoms] = {};
  for (int i = 0; i < rule.Count(); ++i)
    AddTransposedProduct(m_membrane[i], nullptr, sigma, rule.GetWeight(i) * m_factors[i] * tm, fm);
  TVector local;
  PlacePart(fm, kPartFreedoms, MembranePosition, local);
  AddLocalVector(local, load, column, nodalForces);
  return true;
}

// ------------------------------------------------------------- results

bool TFemQuad4Integrator::GetResultComponentCounts(int& strains, int& stresses)
{
  if (PlaneType() != kNormalAnalysis)
    return false;
  strains = 6;
  stresses = 8;
  return true;
}

int TFemQuad4Integrator::GetRecordKind(int family) const
{
  return family == 0 ? 4 : family == 1 ? 5 : -1;
}

bool TFemQuad4Integrator::WriteStrainResults(const TMatrix& solution, int column)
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

bool TFemQuad4Integrator::WriteStressResults(const TMatrix&, int column)
{
  PlateRecordView strains = OpenResultRecord(1, GetRecordKind(1), column);
  PlateRecordView stresses = OpenResultRecord(0, GetRecordKind(0), column);
  if (strains.IsNull() || stresses.IsNull() || strains.Word(kRecordValuesPerPoint) < 6 ||
      stresses.Word(kRecordValuesPerPoint) < 8)
    return false;
  const TFemIntegrPoint& rule = *StiffnessRule();
  const int points = std::min({rule.Count(), static_cast<int>(strains.Word(kRecordPoints)),
                               static_cast<int>(stresses.Word(kRecordPoints))});
  // A temperature gradient of the case curves the plate without moment:
  // the moments follow the curvature less the free thermal curvature.
  const double free = PlateProperty()->expansion * PlateTemperatureGradient(m_element->index, column) /
                      PlateProperty()->bendingThickness;
  TMatrix moments(rule.Count(), 3);
  for (int i = 0; i < points; ++i) {
    for (int r = 0; r < 3; ++r) {
      double sigma = 0.0, m = 0.0;
      for (int k = 0; k < 3; ++k) {
        sigma += m_Dm(r, k) * strains.Value(i, k);
        m += m_Db(r, k) * (strains.Value(i, 3 + k) - (k < 2 ? free : 0.0));
      }
      stresses.SetValue(i, r, sigma);
      stresses.SetValue(i, 3 + r, m);
      moments(i, r) = m;
    }
  }
  // Shear forces per unit thickness from the moment gradients of the
  // moments extrapolated to the nodes.
  // The library keeps the matrix of the four-node shape and the 2 x 2 rule.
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
