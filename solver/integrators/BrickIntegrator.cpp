/*
 * Integrates three-dimensional solid elements: elasticity and strain matrices, a spring support on
 * one face, body and thermal loads, and strain and stress records. Point data such as m_N, m_G,
 * m_B and m_factors are held per integration point and reused by loads and results. Strains are
 * written first and the stresses are then derived from the strain record, so that order must be
 * kept. The H33 variant adds nine internal modes to the strains, condenses them out of the
 * stiffness and recovers their amplitudes when strains are computed.
 */
#include "solver/integrators/BrickIntegrator.h"

#include <algorithm>
#include <cmath>

#include "solver/core/FemCases.h"
#include "solver/core/FemProblem.h"
#include "solver/elements/ElementDoF.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/IntegrPoint.h"
#include "solver/elements/NodeDoF.h"
#include "solver/elements/Property.h"
#include "solver/elements/Shape.h"
#include "solver/io/ResultRecord.h"

namespace Tarq {

namespace {

constexpr int kTranslationMask = FreedomBit(kDX) | FreedomBit(kDY) | FreedomBit(kDZ);
constexpr int kBrickRecordHeaderBytes = 20;

// J = dN X (3 x 3) of the current shape point, its determinant, and
// inverse times dN into the global derivatives when wanted.
double SolidJacobian(const TFemShape& shape, const TMatrix& coordinates, TMatrix* inverse, TMatrix* derivatives)
{
  // Natural derivatives are stored by direction and node, so j(r, c) is the derivative of
  // coordinate c along natural direction r. An aligned cube of side 4 on natural coordinates from
  // -1 to 1 gives 2 on the diagonal and a determinant of 8.
  const TMatrix& natural = shape.Derivatives();
  TMatrix j(3, 3);
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < shape.NodeCount(); ++k)
      for (int c = 0; c < 3; ++c)
        j(r, c) += natural(r, k) * coordinates(k, c);
  const double det = j.Determinant();
  // A collapsed element returns before the outputs are touched, so the caller must check for 0
  // before using them.
  if (det == 0.0)
    return 0.0;
  TMatrix local(3, 3);
  TMatrix& inv = inverse != nullptr ? *inverse : local;
  inv.Resize(3, 3);
  InvertMatrix(j, inv, det);
  if (derivatives != nullptr)
    MultiplyMatrices(inv, natural, *derivatives);
  return det;
}

} // namespace

TFemBrickIntegrator::TFemBrickIntegrator()
{
  m_dimension = 3;
}

bool TFemBrickIntegrator::ActivateNodeFreedoms(TFemElement* element, TFemTimeSchema* scheme)
{
  return ActivateFreedoms(element, kTranslationMask, scheme);
}

bool TFemBrickIntegrator::Prepare(TFemElement* element, TFemProblem* problem)
{
  // A coupled element hands its elastic part in before binding.
  const TFemProperty* property = m_property != nullptr    ? m_property
                                 : element != nullptr ? element->GetProperty()
                                                      : nullptr;
  const auto* elastic = dynamic_cast<const TElasticProperty*>(property);
  // D divides by 1 - 2ν and 1 + ν.
  if (elastic == nullptr || !(elastic->modulus > 0.0) || !(elastic->poisson < 0.5) || !(elastic->poisson > -1.0))
    return false;
  return TFemElasticIntegrator::Prepare(element, problem);
}

bool TFemBrickIntegrator::Release()
{
  // Face -1 means no support. Without this reset the next element bound would get the spring of
  // the last one.
  m_supportFace = -1;
  m_supportStiffness = 0.0;
  return TFemElasticIntegrator::Release();
}

bool TFemBrickIntegrator::SetFaceSupport(int face, double stiffness)
{
  m_supportFace = face;
  m_supportStiffness = stiffness;
  return true;
}

void TFemBrickIntegrator::FormElasticityMatrix()
{
  const auto* elastic = dynamic_cast<const TElasticProperty*>(m_property);
  m_D.Resize(6, 6);
  if (elastic == nullptr)
    return;
  // With E = 1 and ν = 0.25, b is 0.8, the normal terms are 1.2 on the diagonal and 0.4 beside it,
  // and the shear terms are b / 2 = 0.4, which is G. Shear strains are therefore the full angles,
  // as FormStrainMatrix builds them.
  const double nu = elastic->poisson, b = elastic->modulus / (1.0 + nu);
  for (int k = 0; k < 3; ++k) {
    for (int l = 0; l < 3; ++l)
      m_D(k, l) = b * (k == l ? 1.0 - nu : nu) / (1.0 - 2.0 * nu);
    m_D(k + 3, k + 3) = b / 2.0;
  }
}

// Works at the point where the shape was last evaluated, so the evaluation must come first.
double TFemBrickIntegrator::ComputeJacobian(TMatrix& derivatives)
{
  return SolidJacobian(*m_mainShape, m_coordinates, nullptr, &derivatives);
}

// Rows are xx, yy, zz, xy, yz and zx. FormModeMatrices and the stress results rely on this order,
// with the normal strains in the first three rows.
bool TFemBrickIntegrator::FormStrainMatrix(int, TMatrix& b, const TMatrix& derivatives)
{
  const int n = m_mainShape->NodeCount();
  b.Resize(6, 3 * n);
  for (int j = 0; j < n; ++j) {
    const double x = derivatives(0, j), y = derivatives(1, j), z = derivatives(2, j);
    b(0, 3 * j) = x;
    b(1, 3 * j + 1) = y;
    b(2, 3 * j + 2) = z;
    b(3, 3 * j) = y;
    b(3, 3 * j + 1) = x;
    b(4, 3 * j + 1) = z;
    b(4, 3 * j + 2) = y;
    b(5, 3 * j) = z;
    b(5, 3 * j + 2) = x;
  }
  return true;
}

bool TFemBrickIntegrator::FormStiffness()
{
  if (!m_bound || !IntegrateStiffness(1.0))
    return false;
  AddFaceSupportStiffness();
  return true;
}

// Adds the integral of stiffness · N_a N_b n nᵀ over the face to m_K, so m_K must already hold the
// solid's part. Faces of three or six nodes use a triangle rule, other counts a quadrilateral one.
void TFemBrickIntegrator::AddFaceSupportStiffness()
{
  if (m_supportFace < 0 || m_supportStiffness == 0.0)
    return;
  TFemShape* face = nullptr;
  IntList nodes;
  if (!m_mainShape->GetFace(m_supportFace, face, nodes) || face == nullptr)
    return;
  const int count = nodes.Count();
  std::vector<double> xyz(static_cast<size_t>(3 * count));
  for (int a = 0; a < count; ++a)
    for (int c = 0; c < 3; ++c)
      xyz[static_cast<size_t>(3 * a + c)] = m_coordinates(nodes[a], c);
  const TFemIntegrPoint& rule = count == 3 || count == 6
                                    ? static_cast<const TFemIntegrPoint&>(TFemTriangPoint(2, 2))
                                    : static_cast<const TFemIntegrPoint&>(TFemGaussPoint(2, 2, 0));
  for (int p = 0; p < rule.Count(); ++p) {
    double point[3], area = 0.0, frame[9];
    if (!face->SurfaceMeasure(xyz.data(), count, rule.GetPoint(p), point, area, frame))
      return;
    // The third column of the frame is the unit normal. For n = (0, 0, 1) the product n[r] n[q]
    // leaves the z-z term alone, so sliding along the face meets no resistance.
    const double n[3] = {frame[2], frame[5], frame[8]};
    const double c = rule.GetWeight(p) * m_supportStiffness * area;
    // The spring acts along the normal whatever the face's slope.
    for (int a = 0; a < count; ++a)
      for (int b = 0; b < count; ++b) {
        const double s = c * face->Value(a) * face->Value(b);
        // The face's nodes are numbered within the element, which places the terms in the right
        // rows of the element matrix.
        for (int r = 0; r < 3; ++r)
          for (int q = 0; q < 3; ++q)
            m_K(3 * nodes[a] + r, 3 * nodes[b] + q) += s * n[r] * n[q];
      }
  }
}

bool TFemBrickIntegrator::GetResultComponentCounts(int& strains, int& stresses)
{
  strains = stresses = 6;
  return true;
}

// --------------------------------------------------------------- loads

bool TFemBrickIntegrator::FormAccelerationLoad(TMatrix& load, TMatrix&, int column)
{
  const TFemLoadCase* loadCase = LoadCaseOf(column);
  const double rho = MassDensity();
  if (loadCase == nullptr || !(rho > 0.0))
    return true;
  const double* a = loadCase->acceleration;
  if (a[0] == 0.0 && a[1] == 0.0 && a[2] == 0.0)
    return true;
  const TFemIntegrPoint& rule = *StiffnessRule();
  TVector f;
  f.Resize(static_cast<int>(m_vectorPositions.size()));
  for (int i = 0; i < rule.Count(); ++i) {
    const double c = rule.GetWeight(i) * rho * m_factors[i];
    for (int j = 0; j < m_N[i].Cols() && j < f.Length(); ++j)
      f[j] += c * (m_N[i](0, j) * a[0] + m_N[i](1, j) * a[1] + m_N[i](2, j) * a[2]);
  }
  AddToColumn(f, load, column);
  return true;
}

// Gives Bᵀ D times the free thermal strain at one point, without weight or volume factor, which
// the caller applies. D times (1, 1, 1) is E / (1 - 2ν) in the normal rows and zero in shear, so
// derivatives suffice in place of the full strain matrix.
bool TFemBrickIntegrator::FormThermalLoadAtPoint(int point, const TVector& temperatures, TVector& out)
{
  const auto* elastic = dynamic_cast<const TElasticProperty*>(m_property);
  const int n = m_mainShape->NodeCount();
  out.Resize(3 * n);
  if (elastic == nullptr)
    return false;
  double t = 0.0;
  for (int j = 0; j < n; ++j)
    t += m_N[point](0, 3 * j) * temperatures[j];
  const double c = elastic->modulus * elastic->expansion / (1.0 - 2.0 * elastic->poisson);
  for (int j = 0; j < n; ++j)
    for (int k = 0; k < 3; ++k)
      out[3 * j + k] = m_G[point](k, j) * c * t;
  return true;
}

bool TFemBrickIntegrator::FormTemperatureLoad(TMatrix& load, TMatrix& nodalForces, int column)
{
  const auto* elastic = dynamic_cast<const TElasticProperty*>(m_property);
  // No expansion means no load and counts as success; missing temperature differences are reported
  // as a failure.
  if (elastic == nullptr || elastic->expansion == 0.0)
    return true;
  TVector differences, f, atPoint;
  if (!GetTemperatureDifferences(column, differences))
    return false;
  const TFemIntegrPoint& rule = *StiffnessRule();
  f.Resize(3 * m_mainShape->NodeCount());
  for (int i = 0; i < rule.Count(); ++i) {
    FormThermalLoadAtPoint(i, differences, atPoint);
    const double c = rule.GetWeight(i) * m_factors[i];
    for (int k = 0; k < f.Length(); ++k)
      f[k] += c * atPoint[k];
  }
  // The supports hold back what the solid would grow by.
  AddLoadAndReactions(f, load, column, &nodalForces);
  return true;
}

// ------------------------------------------------------------- results

bool TFemBrickIntegrator::BuildResultRecord(TFemElement* element, int family, int,
                                            std::vector<unsigned char>& buffer)
{
  const TFemIntegrPoint* rule = ResultRule();
  if (element == nullptr || rule == nullptr || (family != 0 && family != 1))
    return false;
  const int points = rule->Count(), values = 6;
  // Eight points need 20 + 8 · 6 · 8 = 404 bytes: five header words and six doubles per point. The
  // values stay zero until the strain and stress results are written.
  const int size = kBrickRecordHeaderBytes + points * values * 8;
  buffer.assign(static_cast<size_t>(size), 0);
  ElementResultView record(buffer.data());
  record.SetWord(0, family == 0 ? kBrickStressRecord : kBrickStrainRecord);
  record.SetWord(1, size);
  record.SetWord(2, points);
  record.SetWord(3, values);
  record.SetWord(4, element->GetNodeCount());
  return true;
}

bool TFemBrickIntegrator::GetResultView(ElementResultView& view, int family, int column)
{
  TFemProblem* problem = TFemProblem::GetActiveProblem();
  unsigned char* record =
      problem != nullptr && m_element != nullptr ? problem->GetBrickResultRecord(family, m_element->index, column)
                                                 : nullptr;
  view.Init(m_element, record);
  // A coupled element keeps the solid's record inside its own.
  if (record != nullptr && (view.Kind() & kCompoundRecordFlag) != 0)
    view = view.FindSubRecord(family == 0 ? kBrickStressRecord : kBrickStrainRecord);
  return !view.IsNull();
}

// Evaluates at the stiffness points, whose matrices are at hand. The record is sized by the result
// rule, which is why WriteStrainResults takes the smaller of the two counts.
void TFemBrickIntegrator::ComputePointStrains(const TVector& u, TMatrix& strains)
{
  const int points = StiffnessRule()->Count();
  strains.Resize(points, 6);
  TVector e;
  for (int i = 0; i < points; ++i) {
    MultiplyMatrixVector(m_B[i], u, e);
    for (int k = 0; k < 6; ++k)
      strains(i, k) = e[k];
  }
}

bool TFemBrickIntegrator::WriteStrainResults(const TMatrix& solution, int column)
{
  ElementResultView view;
  if (!GetResultView(view, 1, column))
    return false;
  TVector u;
  TMatrix strains;
  GatherElementVector(solution, column, u);
  ComputePointStrains(u, strains);
  const int points = std::min(strains.Rows(), static_cast<int>(view.GetPointCount()));
  for (int i = 0; i < points; ++i)
    for (int k = 0; k < 6; ++k)
      view.SetPointValue(i, k, strains(i, k));
  return true;
}

// Reads the strains back from the record instead of the solution, so WriteStrainResults must have
// run for this column.
bool TFemBrickIntegrator::WriteStressResults(const TMatrix&, int column)
{
  ElementResultView strains, stresses;
  if (!GetResultView(strains, 1, column) || !GetResultView(stresses, 0, column))
    return false;
  const int points = std::min(strains.GetPointCount(), stresses.GetPointCount());
  // A heated solid is stressed by its strain less the free thermal strain;
  // the strain record keeps the total.
  const auto* elastic = dynamic_cast<const TElasticProperty*>(m_property);
  TVector differences;
  const bool heated =
      elastic != nullptr && elastic->expansion != 0.0 && GetTemperatureDifferences(column, differences);
  const int n = m_mainShape->NodeCount();
  for (int i = 0; i < points; ++i) {
    // Free strain at the point, interpolated from the nodes with the shape values. A solid free to
    // grow with α = 1e-5 and 100 degrees has a strain of 0.001, all of it free, and so no stress;
    // shear rows are not affected.
    double free = 0.0;
    for (int j = 0; heated && i < static_cast<int>(m_N.size()) && j < n; ++j)
      free += elastic->expansion * m_N[i](0, 3 * j) * differences[j];
    for (int r = 0; r < 6; ++r) {
      double s = 0.0;
      for (int k = 0; k < 6; ++k)
        s += m_D(r, k) * (strains.GetPointValue(i, k) - (k < 3 ? free : 0.0));
      stresses.SetPointValue(i, r, s);
    }
  }
  return true;
}

// ------------------------------------------------------------ Hexa8

double TFemBrickH33Integrator::ComputeCentreJacobian()
{
  const double centre[3] = {0.0, 0.0, 0.0};
  m_mainShape->Evaluate(centre);
  return SolidJacobian(*m_mainShape, m_coordinates, &m_centreInverse, nullptr);
}

bool TFemBrickH33Integrator::Prepare(TFemElement* element, TFemProblem* problem)
{
  if (!TFemBrickIntegrator::Prepare(element, problem))
    return false;
  m_centreDeterminant = ComputeCentreJacobian();
  // The base class has already bound the element by now, so a collapsed or inverted centre has to
  // undo that before failing.
  if (!(m_centreDeterminant > 0.0)) {
    Unbind();
    return false;
  }
  const TFemIntegrPoint& rule = *StiffnessRule();
  // The list only grows and may be longer than the current rule, so loops must be bounded by the
  // rule's point count and not by its size.
  if (static_cast<int>(m_modes.size()) < rule.Count())
    m_modes.resize(static_cast<size_t>(rule.Count()));
  for (int i = 0; i < rule.Count(); ++i)
    FormModeMatrices(i, m_B[i], m_modes[i], m_G[i]);
  return true;
}

// The nine internal modes are 1 - ξm² for each of the three displacement components; column 3k + m
// holds mode m of component k. The slope -2ξm is turned to global directions with the inverse at
// the centre. As that inverse is the same at all points, contributions at ξm and -ξm cancel, for
// instance -1.2 and +1.2 at ξm = 0.6 and -0.6.
bool TFemBrickH33Integrator::FormModeMatrices(int point, TMatrix& b, TMatrix& g, const TMatrix& derivatives)
{
  if (!FormStrainMatrix(point, b, derivatives))
    return false;
  // Strain row of d(component k)/d(direction c).
  static constexpr int kRow[3][3] = {{0, 3, 5}, {3, 1, 4}, {5, 4, 2}};
  const double* natural = StiffnessRule()->GetPoint(point);
  g.Resize(6, 9);
  for (int m = 0; m < 3; ++m)
    for (int c = 0; c < 3; ++c) {
      const double p = m_centreInverse(c, m) * -2.0 * natural[m];
      // Component k along direction c feeds one strain row: x along y gives row 3, the xy shear,
      // and y along y gives row 1.
      for (int k = 0; k < 3; ++k)
        g(kRow[k][c], 3 * k + m) += p;
    }
  return true;
}

bool TFemBrickH33Integrator::FormStiffness()
{
  // The condensation uses m_B, m_modes and the centre determinant, all set in Prepare, and folds
  // the modes into m_K, so the element keeps its nodal freedoms alone.
  if (!m_bound || !IntegrateStiffness(1.0) ||
      !m_condensation.Form(*StiffnessRule(), m_B, m_modes, m_D, m_centreDeterminant, 1.0))
    return false;
  m_condensation.Condense(m_K);
  AddFaceSupportStiffness();
  return true;
}

void TFemBrickH33Integrator::ComputePointStrains(const TVector& u, TMatrix& strains)
{
  TFemBrickIntegrator::ComputePointStrains(u, strains);
  // Formed again because the amplitudes need this element's condensation, whether or not its
  // stiffness was the last one formed. If that fails, the strains stay those of the nodal
  // displacements alone.
  if (!m_condensation.Form(*StiffnessRule(), m_B, m_modes, m_D, m_centreDeterminant, 1.0))
    return;
  TVector amplitudes, modal;
  m_condensation.Amplitudes(u, amplitudes);
  for (int i = 0; i < strains.Rows(); ++i) {
    MultiplyMatrixVector(m_modes[i], amplitudes, modal);
    for (int k = 0; k < 6; ++k)
      strains(i, k) += modal[k];
  }
}

} // namespace Tarq
