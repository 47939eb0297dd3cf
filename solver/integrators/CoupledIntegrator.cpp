/*
 * Builds the matrices, loads and results of an element that solves displacement and pore pressure
 * together, for a planar or a solid skeleton from one set of templates. Prepare stores the
 * pressure shape values, global gradients and Jacobians per integration point, and the later
 * methods read them. ComputeMatrices takes stiffness from the skeleton, adds flow, storage and
 * coupling, and scatters the blocks into the element's own order. The time scheme turns those into
 * the effective matrix. ComputeResults writes the records and leaves a vector for
 * AddElementVector, so it has to run first. Permeability follows the problem's current solution,
 * not a solution passed as argument.
 */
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
#include "solver/io/ResultRecord.h"

namespace Tarq {

namespace {

// The identity in strain form: xx, yy, xy in the plane; xx, yy, zz and
// the shears in a solid.
constexpr double kIdentity[6] = {1.0, 1.0, 0.0, 0.0, 0.0, 0.0};
constexpr double kSolidIdentity[6] = {1.0, 1.0, 1.0, 0.0, 0.0, 0.0};

} // namespace

// Null while no element is bound, and also when the element's property is of another kind. The
// matrix methods dereference the result, so ComputeMatrices tests it before calling them.
template <class Skeleton>
const TFemProperty_u_p* TFemCoupledIntegrator<Skeleton>::CoupledProperty() const
{
  return m_element != nullptr ? dynamic_cast<const TFemProperty_u_p*>(m_element->GetProperty()) : nullptr;
}

// Multiplies the flow, storage and coupling integrals as a separate factor, since neither
// m_factors nor m_pressureDet has it applied here.
template <class Skeleton> double TFemCoupledIntegrator<Skeleton>::Thickness() const
{
  // Axisymmetric points carry their radius in their factors instead.
  if constexpr (kSolid)
    return 1.0;
  else
    return this->PlaneType() == kAxisymmetric ? 1.0 : this->PlateProperty()->membraneThickness;
}

// In the plane entry 2 is the shear strain and stays out of the sum; in a solid it is zz and
// belongs to it. A vector too short to hold the normal strains counts as no volume change.
template <class Skeleton> double TFemCoupledIntegrator<Skeleton>::Volumetric(const TVector& strain)
{
  return strain.Length() < kDimension ? 0.0 : strain[0] + strain[1] + (kSolid ? strain[2] : 0.0);
}

// The field's node list holds local node numbers, so the loop index is searched in it directly. A
// node in the list gets the displacements and P, one outside it the displacements alone. Empty
// node slots are passed over.
template <class Skeleton>
bool TFemCoupledIntegrator<Skeleton>::ActivateNodeFreedoms(TFemElement* element, TFemTimeSchema* scheme)
{
  const ElementField* pressure = m_dof != nullptr ? m_dof->FindField(kPressureField) : nullptr;
  if (element == nullptr || pressure == nullptr)
    return false;
  const int displacement = FreedomBit(kDX) | FreedomBit(kDY) | (kSolid ? FreedomBit(kDZ) : 0);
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

// Binds the skeleton first, then tabulates the pressure field at the skeleton's stiffness points,
// so that index i means the same point in m_B, m_factors and the pressure tables. An integrator
// that is already bound is refused.
template <class Skeleton>
bool TFemCoupledIntegrator<Skeleton>::Prepare(TFemElement* element, TFemProblem* problem)
{
  const auto* coupled = element != nullptr ? dynamic_cast<const TFemProperty_u_p*>(element->GetProperty()) : nullptr;
  const ElementField* pressure = m_dof != nullptr ? m_dof->FindField(kPressureField) : nullptr;
  if (m_bound || coupled == nullptr || coupled->Elastic() == nullptr || coupled->Porous() == nullptr ||
      pressure == nullptr || pressure->shape == nullptr)
    return false;
  // The skeleton is the planar or solid element of the elastic part.
  m_property = coupled->Elastic();
  // m_property has to hold the elastic part before this call, because the skeleton knows nothing
  // of the compound property. On failure it is cleared again, so that no pointer to this element's
  // property stays behind.
  if (!Skeleton::Prepare(element, problem)) {
    m_property = nullptr;
    return false;
  }
  m_pressureShape = pressure->shape;
  m_pressureNodes = pressure->nodes;
  const int levels = EquationsPerFreedom(CurrentTimeScheme());
  // The layout lists each pressure freedom once per equation level, and only the first level is
  // kept. With two levels, positions 6, 7, 14, 15 give 6 and 14. The lower bound of 1 on the
  // stride keeps the loop advancing when the scheme reports no levels.
  m_pressurePositions.clear();
  for (size_t k = 0; k < pressure->positions.size(); k += static_cast<size_t>(std::max(levels, 1)))
    m_pressurePositions.push_back(pressure->positions[k]);
  const TFemIntegrPoint& rule = *this->StiffnessRule();
  const int points = rule.Count();
  m_pressureN.resize(static_cast<size_t>(points));
  m_pressureG.resize(static_cast<size_t>(points));
  m_pressureDet.resize(static_cast<size_t>(points));
  for (int i = 0; i < points; ++i) {
    // Evaluate leaves its values and derivatives inside the shape. Both the copy below and
    // ComputeGradientMatrix read them, so they must run before the next point is evaluated.
    m_pressureShape->Evaluate(rule.GetPoint(i));
    TVector& n = m_pressureN[i];
    n.Resize(m_pressureShape->NodeCount());
    for (int j = 0; j < n.Length(); ++j)
      n[j] = m_pressureShape->Value(j);
    m_pressureDet[i] = ComputeGradientMatrix(m_pressureG[i]) * RadiusFactor(n);
    // Written as a negated comparison so that a NaN is rejected along with zero. It catches a
    // singular pressure geometry and, in a ring, a point whose radius is not positive. Release
    // undoes the skeleton's binding, which had already succeeded.
    if (!(m_pressureDet[i] > 0.0)) {
      this->Release();
      return false;
    }
  }
  return true;
}

// Needs only the elastic part: neither the porous data nor the pressure field is looked at here.
// As in Prepare, m_property is set before the skeleton is called.
template <class Skeleton>
bool TFemCoupledIntegrator<Skeleton>::PrepareRecord(TFemElement* element, TFemProblem* problem)
{
  const auto* coupled = element != nullptr ? dynamic_cast<const TFemProperty_u_p*>(element->GetProperty()) : nullptr;
  if (coupled == nullptr || coupled->Elastic() == nullptr)
    return false;
  m_property = coupled->Elastic();
  return Skeleton::PrepareRecord(element, problem);
}

// Interpolates the first coordinate of the pressure nodes with the shape values n. With two nodes
// at radii 2 and 4 and values 0.5 each, the factor is 3.
template <class Skeleton> double TFemCoupledIntegrator<Skeleton>::RadiusFactor(const TVector& n) const
{
  if constexpr (kSolid)
    return 1.0;
  else {
    if (this->PlaneType() != kAxisymmetric)
      return 1.0;
    double r = 0.0;
    for (int j = 0; j < n.Length(); ++j)
      r += n[j] * m_coordinates(m_pressureNodes[j], 0);
    return r;
  }
}

// Forms J(r, c) as the sum over pressure nodes of dN/dξr times coordinate c, then g = J⁻¹ times
// the natural derivatives, one row per direction and one column per node. For a singular J it
// returns 0 and leaves g as it was, which Prepare turns into a refusal. The absolute value is
// returned, so the node orientation does not show in the result.
template <class Skeleton>
double TFemCoupledIntegrator<Skeleton>::ComputeGradientMatrix(TMatrix& g)
{
  const TMatrix& natural = m_pressureShape->Derivatives();
  const int n = m_pressureShape->NodeCount();
  TMatrix j(kDimension, kDimension), inverse(kDimension, kDimension);
  for (int r = 0; r < kDimension; ++r)
    for (int k = 0; k < n; ++k)
      for (int c = 0; c < kDimension; ++c)
        j(r, c) += natural(r, k) * m_coordinates(m_pressureNodes[k], c);
  const double det = j.Determinant();
  if (det == 0.0)
    return 0.0;
  InvertMatrix(j, inverse, det);
  MultiplyMatrices(inverse, natural, g);
  return std::fabs(det);
}

// Reads column 0 of the active problem's current solution. Before there is a problem or a solution
// the values are zeros, so the laws that depend on the state start from the unstrained,
// pressure-free skeleton.
template <class Skeleton>
void TFemCoupledIntegrator<Skeleton>::Gather(const std::vector<int>& positions, TVector& out) const
{
  TFemProblem* problem = TFemProblem::GetActiveProblem();
  const TMatrix* current = problem != nullptr ? problem->GetMatrixByKind(kCurrentSolution) : nullptr;
  if (current != nullptr)
    Gather(positions, *current, 0, out);
  else
    out.Resize(static_cast<int>(positions.size()));
}

template <class Skeleton>
void TFemCoupledIntegrator<Skeleton>::Gather(const std::vector<int>& positions, const TMatrix& solution, int column,
                                             TVector& out) const
{
  out.Resize(static_cast<int>(positions.size()));
  for (size_t i = 0; i < positions.size(); ++i) {
    // Positions index the element's layout, and m_equations leads from there to the row of the
    // solution. A negative number marks a constrained freedom, whose entry keeps the zero given by
    // Resize.
    const int e = m_equations[positions[i]];
    if (e >= 0 && e < solution.Rows() && column >= 0 && column < solution.Cols())
      out[static_cast<int>(i)] = solution(e, column);
  }
}

template <class Skeleton>
void TFemCoupledIntegrator<Skeleton>::ComputeVolumetricMeasure()
{
  // The element's own measure, the mean over its points: each element's
  // permeability follows its own strain.
  const TFemPorousProperty& porous = *CoupledProperty()->Porous();
  const double e0 = porous.porosity / (1.0 - porous.porosity);
  TVector u, strain;
  Gather(m_vectorPositions, u);
  const TFemIntegrPoint& rule = *this->StiffnessRule();
  double sum = 0.0;
  for (int i = 0; i < rule.Count(); ++i)
    if (MultiplyMatrixVector(m_B[i], u, strain))
      sum += Volumetric(strain);
  m_volumetric = rule.Count() > 0 ? sum / rule.Count() * (1.0 + e0) : 0.0;
}

// Fills kDimension entries of k. The pressure is interpolated from the current solution, while the
// volumetric measure is the one left by the last ComputeVolumetricMeasure, so that must have run
// for this element and state.
template <class Skeleton>
void TFemCoupledIntegrator<Skeleton>::PermeabilityAt(int point, double* k) const
{
  const TFemPorousProperty& porous = *CoupledProperty()->Porous();
  TVector p;
  Gather(m_pressurePositions, p);
  double pressure = 0.0;
  for (int j = 0; j < p.Length(); ++j)
    pressure += m_pressureN[point][j] * p[j];
  for (int d = 0; d < kDimension; ++d)
    k[d] = porous.GetPermeability(porous.permeability[d], pressure, m_volumetric) / porous.gammaFluid;
}

// Integrates ∇Nᵀ (k/γw) ∇N over the pressure geometry, with a diagonal permeability evaluated anew
// at each point.
template <class Skeleton>
void TFemCoupledIntegrator<Skeleton>::ComputeFlow()
{
  const int n = m_pressureShape->NodeCount();
  const double t = Thickness();
  m_H.Resize(n, n);
  const TFemIntegrPoint& rule = *this->StiffnessRule();
  for (int i = 0; i < rule.Count(); ++i) {
    double k[3];
    PermeabilityAt(i, k);
    // The minus sign goes with those in ComputeStorage and ComputeCoupling. The fluid balance is
    // taken with its sign reversed, which lets the same Q stand in both off-diagonal blocks and
    // keeps the coupled matrix symmetric. Changing one of the three signs alone breaks the
    // balance.
    const double f = -rule.GetWeight(i) * m_pressureDet[i] * t;
    const TMatrix& g = m_pressureG[i];
    for (int a = 0; a < n; ++a)
      for (int b = 0; b < n; ++b)
        for (int d = 0; d < kDimension; ++d)
          m_H(a, b) += f * k[d] * g(d, a) * g(d, b);
  }
}

// Integrates N Nᵀ times the Biot compressibility: grains, pore fluid, less the part the skeleton's
// own stiffness takes up. Needs m_D and m_B of the skeleton, hence its place after FormStiffness.
template <class Skeleton>
void TFemCoupledIntegrator<Skeleton>::ComputeStorage()
{
  const TFemPorousProperty& porous = *CoupledProperty()->Porous();
  const int n = m_pressureShape->NodeCount();
  const double t = Thickness();
  m_S.Resize(n, n);
  const double* m = kSolid ? kSolidIdentity : kIdentity;
  // c is mᵀ D m. For an isotropic solid it equals nine times the skeleton's bulk modulus K, so the
  // term c / (9 Ks²) below is K / Ks².
  double c = 0.0;
  for (int r = 0; r < kStrains; ++r)
    for (int s = 0; s < kStrains; ++s)
      c += m[r] * m_D(r, s) * m[s];
  const double e0 = porous.porosity / (1.0 - porous.porosity);
  const double ks = porous.bulkSolid, kw = porous.bulkFluid;
  TVector u, strain;
  Gather(m_vectorPositions, u);
  const TFemIntegrPoint& rule = *this->StiffnessRule();
  for (int i = 0; i < rule.Count(); ++i) {
    const double ev = MultiplyMatrixVector(m_B[i], u, strain) ? Volumetric(strain) : 0.0;
    // Strain scaled to a change of void ratio, as in the volumetric measure, but per point. A
    // porosity of 0.5 gives e0 = 1; a strain of 0.1 gives v = 0.2 and a porosity of 1.2 / 2.2,
    // about 0.545.
    const double v = ev * (1.0 + e0);
    // The porosity of the strained skeleton.
    const double porosity = (e0 + v) / (1.0 + e0 + v);
    // Storage and coupling are weighted with the skeleton's m_factors, whereas the flow uses the
    // Jacobian of the pressure geometry, in which its gradients were formed.
    const double s = -rule.GetWeight(i) * m_factors[i] * t *
                     ((1.0 - porosity) / ks + porosity / kw - c / (9.0 * ks * ks));
    const TVector& nn = m_pressureN[i];
    for (int a = 0; a < n; ++a)
      for (int b = 0; b < n; ++b)
        m_S(a, b) += s * nn[a] * nn[b];
  }
}

// Integrates Bᵀ α N, one row per displacement freedom and one column per pressure node. The row
// count comes from m_K, so the stiffness must have been formed before.
template <class Skeleton>
void TFemCoupledIntegrator<Skeleton>::ComputeCoupling()
{
  const TFemPorousProperty& porous = *CoupledProperty()->Porous();
  const int nu = m_K.Rows(), np = m_pressureShape->NodeCount();
  const double t = Thickness();
  const double* m = kSolid ? kSolidIdentity : kIdentity;
  double alpha[kStrains];
  for (int r = 0; r < kStrains; ++r) {
    double dm = 0.0;
    for (int s = 0; s < kStrains; ++s)
      dm += m_D(r, s) * m[s];
    // Biot's coefficient in strain form, m - D m / (3 Ks). In an isotropic solid with K = 1 and Ks
    // = 4, D m is 3 on the normal rows and α = 1 - 3/12 = 0.75; the shear rows give 0. Grains much
    // stiffer than the skeleton bring α close to m.
    alpha[r] = m[r] - dm / (3.0 * porous.bulkSolid);
  }
  m_Q.Resize(nu, np);
  const TFemIntegrPoint& rule = *this->StiffnessRule();
  for (int i = 0; i < rule.Count(); ++i) {
    const double f = -rule.GetWeight(i) * m_factors[i] * t;
    const TMatrix& b = m_B[i];
    for (int a = 0; a < nu; ++a) {
      double ba = 0.0;
      for (int r = 0; r < kStrains; ++r)
        ba += b(r, a) * alpha[r];
      for (int j = 0; j < np; ++j)
        m_Q(a, j) += f * ba * m_pressureN[i][j];
    }
  }
}

// A uu or up block whose row count does not match is skipped and its place stays zero;
// ComputeMatrices passes empty matrices to get the flow block that way. The coupling is written to
// both sides of the diagonal. pp is read without such a test and must be np by np.
template <class Skeleton>
void TFemCoupledIntegrator<Skeleton>::Scatter(const TMatrix& uu, const TMatrix& up, const TMatrix& pp, TMatrix& out) const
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

// The order matters. FormStiffness supplies m_K and m_D for storage and coupling, and the
// volumetric measure must be renewed before ComputeFlow asks for permeabilities. The argument is
// ignored: both matrices are built in each call.
template <class Skeleton>
bool TFemCoupledIntegrator<Skeleton>::ComputeMatrices(int)
{
  if (!m_bound || CoupledProperty() == nullptr || m_property == nullptr || !this->FormStiffness())
    return false;
  ComputeVolumetricMeasure();
  ComputeFlow();
  ComputeStorage();
  ComputeCoupling();
  Scatter(m_K, m_Q, m_S, m_coupled);
  Scatter(TMatrix(), TMatrix(), m_H, m_flowBlock);
  return true;
}

// The scheme receives the integrator itself and writes the effective matrix to m_system, which
// GetSystemMatrix hands out and ComputeResults multiplies.
template <class Skeleton>
bool TFemCoupledIntegrator<Skeleton>::FormSystemMatrix()
{
  if (this->SchemeIsStatic())
    return false;
  return CurrentTimeScheme()->FormEffectiveMatrix(this, m_system);
}

template <class Skeleton>
bool TFemCoupledIntegrator<Skeleton>::GetSystemMatrix(TMatrix*& out)
{
  out = &m_system;
  return true;
}

// The flow acts on the pressures themselves and so stands as the stiffness; stiffness, coupling
// and storage act on the rates and stand together as the damping. Other types give null and false.
// The pointers refer to members and are overwritten by the next ComputeMatrices.
template <class Skeleton>
bool TFemCoupledIntegrator<Skeleton>::GetMatrix(int type, TMatrix*& out)
{
  out = type == kStiffnessMatrix ? &m_flowBlock : type == kDampingMatrix ? &m_coupled : nullptr;
  return out != nullptr;
}

template <class Skeleton>
bool TFemCoupledIntegrator<Skeleton>::FormRightHandSide(TMatrix& load, TMatrix& nodalForces, int column)
{
  // The state at the start of the step; the loads come from the attributes.
  if (this->SchemeIsStatic())
    return true;
  return CurrentTimeScheme()->FormEffectiveLoad(this, load, nodalForces, column);
}

// Lays out a compound header, the skeleton's whole record, then the pressure record. Only the
// headers are filled here; the pressure values stay zero until WritePressureResults.
template <class Skeleton>
bool TFemCoupledIntegrator<Skeleton>::BuildResultRecord(TFemElement* element, int family, int loadCase,
                                                        std::vector<unsigned char>& buffer)
{
  std::vector<unsigned char> skeleton;
  if (element == nullptr || !Skeleton::BuildResultRecord(element, family, loadCase, skeleton))
    return false;
  const int points = this->StiffnessRule()->Count();
  // Eight bytes per value: four points in the plane take 4 · 2 · 8 = 64 bytes after the header,
  // eight points in a solid 8 · 3 · 8 = 192.
  const int pressureSize = kGeneralRecordHeader + points * kDimension * 8;
  const int skeletonSize = static_cast<int>(skeleton.size());
  const int size = kCompoundRecordHeader + skeletonSize + pressureSize;
  buffer.assign(static_cast<size_t>(size), 0);
  ElementResultView record(buffer.data());
  record.SetWord(kRecordKindWord, kCompoundRecordFlag + 1 + (family == 0 ? 0 : 1));
  record.SetWord(kRecordLengthWord, size);
  // In the compound header this word counts the sub-records, skeleton and pressure, not
  // integration points.
  record.SetWord(kRecordPointsWord, 2);
  std::copy(skeleton.begin(), skeleton.end(), buffer.begin() + kCompoundRecordHeader);
  ElementResultView pressure(buffer.data() + kCompoundRecordHeader + skeletonSize);
  pressure.SetWord(kRecordKindWord, family == 0 ? kPressureRecord0 : kPressureRecord1);
  pressure.SetWord(kRecordLengthWord, pressureSize);
  pressure.SetWord(kRecordPointsWord, points);
  pressure.SetWord(kRecordValuesWord, kDimension);
  pressure.SetWord(kRecordNodesWord, element->GetNodeCount());
  return true;
}

// Finds the pressure part inside the stored compound record of each family and writes one gradient
// or flow vector per point. A family whose record is absent, not compound or of another dimension
// is skipped without an error.
template <class Skeleton>
void TFemCoupledIntegrator<Skeleton>::WritePressureResults(const TMatrix& solution, int column)
{
  TFemProblem* problem = TFemProblem::GetActiveProblem();
  if (problem == nullptr || m_element == nullptr)
    return;
  TVector p;
  Gather(m_pressurePositions, solution, column, p);
  for (int family = 0; family < 2; ++family) {
    unsigned char* compound = kSolid ? problem->GetBrickResultRecord(family, m_element->index, column)
                                     : problem->GetPlateResultRecord(family, m_element->index, column);
    if (compound == nullptr || (ElementResultView(compound).Kind() & kCompoundRecordFlag) == 0)
      continue;
    ElementResultView record =
        ElementResultView(compound).FindSubRecord(family == 0 ? kPressureRecord0 : kPressureRecord1);
    if (record.IsNull() || record.GetValuesPerPoint() != kDimension)
      continue;
    const int points = std::min(static_cast<int>(record.GetPointCount()), static_cast<int>(m_pressureG.size()));
    for (int i = 0; i < points; ++i) {
      // Unit factors leave the bare gradient for family 1; for family 0 PermeabilityAt replaces
      // them.
      double k[3] = {1.0, 1.0, 1.0};
      if (family == 0)
        PermeabilityAt(i, k);
      for (int d = 0; d < kDimension; ++d) {
        double g = 0.0;
        for (int j = 0; j < p.Length(); ++j)
          g += m_pressureG[i](d, j) * p[j];
        record.SetPointValue(i, d, k[d] * g);
      }
    }
  }
}

// Besides writing the records, it leaves the product of effective matrix and element values in
// m_vector for AddElementVector. The matrix is formed here only when the size of m_system does not
// fit the values; otherwise the one at hand is used.
template <class Skeleton>
bool TFemCoupledIntegrator<Skeleton>::ComputeResults(const TMatrix& solution, int column)
{
  this->WriteStrainResults(solution, column);
  this->WriteStressResults(solution, column);
  WritePressureResults(solution, column);
  // The effective matrix on the element's values of the column.
  TVector x;
  if (m_element == nullptr)
    return false;
  m_element->GetValues(solution, column, x);
  if (m_system.Rows() != x.Length() && !FormSystemMatrix())
    return false;
  return MultiplyMatrixVector(m_system, x, m_vector);
}

template <class Skeleton>
bool TFemCoupledIntegrator<Skeleton>::AddElementVector(TMatrix& matrix, int column)
{
  const int count = std::min(m_vector.Length(), static_cast<int>(m_equations.size()));
  for (int i = 0; i < count; ++i) {
    const int e = m_equations[i];
    // Tested before std::abs, since the magnitude of INT_MIN does not fit an int.
    if (e == INT_MIN)
      continue;
    // Unlike Gather, constrained freedoms take part: the magnitude of a negative number is still
    // its row. An equation of -7 adds to row 7, though Gather reads 0 for it.
    const int row = std::abs(e);
    if (row < matrix.Rows() && column >= 0 && column < matrix.Cols())
      matrix(row, column) += m_vector[i];
  }
  return true;
}

// Appends the two flow components to the skeleton's three stresses. The skeleton must deliver as
// many rows as there are pressure points, or row i would pair a stress and a flow from different
// places.
template <class Skeleton>
bool TFemCoupledIntegrator<Skeleton>::ComputePointStresses(const TMatrix& solution, int column, TMatrix& out)
{
  if constexpr (kSolid) {
    return false;
  } else {
    TMatrix stresses;
    if (!m_bound || !Skeleton::ComputePointStresses(solution, column, stresses) ||
        stresses.Rows() != static_cast<int>(m_pressureG.size()))
      return false;
    TVector p;
    Gather(m_pressurePositions, solution, column, p);
    out.Resize(stresses.Rows(), 5);
    for (int i = 0; i < stresses.Rows(); ++i) {
      for (int c = 0; c < 3; ++c)
        out(i, c) = stresses(i, c);
      double k[3];
      PermeabilityAt(i, k);
      for (int d = 0; d < 2; ++d) {
        double g = 0.0;
        for (int j = 0; j < p.Length(); ++j)
          g += m_pressureG[i](d, j) * p[j];
        out(i, 3 + d) = k[d] * g;
      }
    }
    return true;
  }
}

// The skeleton's call fills the stress part. For the flow, the smoothed nodal values are
// interpolated with the pressure shape functions and compared with k/γw times the element's own
// gradient at the same point.
template <class Skeleton>
bool TFemCoupledIntegrator<Skeleton>::ComputeErrorNorm(const TMatrix& solution, int column, TVector& out)
{
  out.Resize(2);
  if constexpr (kSolid) {
    return false;
  } else {
    if (!Skeleton::ComputeErrorNorm(solution, column, out))
      return false;
    std::vector<double> rows;
    int width = 0;
    // The flow is smoothed beside the stresses, from tables of five values.
    if (!this->GetSmoothedRows(column, rows, width) || width < 5)
      return false;
    TVector p;
    Gather(m_pressurePositions, solution, column, p);
    const TFemIntegrPoint& rule = *this->StiffnessRule();
    const int points = std::min(rule.Count(), static_cast<int>(m_pressureG.size()));
    for (int i = 0; i < points; ++i) {
      double k[3];
      PermeabilityAt(i, k);
      double sum = 0.0;
      for (int d = 0; d < 2; ++d) {
        double smoothed = 0.0, own = 0.0;
        for (int j = 0; j < p.Length(); ++j) {
          // Rows are stored by local node, width values each, the flow after the three stresses.
          // With width 5, node 2 and d = 1 the index is 2 · 5 + 3 + 1 = 14.
          smoothed += m_pressureN[i][j] * rows[static_cast<size_t>(m_pressureNodes[j] * width + 3 + d)];
          own += m_pressureG[i](d, j) * p[j];
        }
        const double e = smoothed - k[d] * own;
        sum += e * e;
      }
      out[1] += rule.GetWeight(i) * m_pressureDet[i] * sum;
    }
    return true;
  }
}

// Rebuilds the matrices first, so that K, Q and S belong to the current state, then applies them
// to the values of the given column. The entries are u·Ku, u·Qp, the same coupling product from
// the transposed side, p·Sp and the flow term. Q and S keep their minus signs, so a positive
// storage shows up as a negative out[3].
template <class Skeleton>
bool TFemCoupledIntegrator<Skeleton>::ComputeEnergies(const TMatrix& solution, int column, TVector& out)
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
  const TFemIntegrPoint& rule = *this->StiffnessRule();
  for (int i = 0; i < rule.Count(); ++i) {
    double k[3];
    PermeabilityAt(i, k);
    // No minus sign here, unlike in ComputeFlow, and the permeability enters squared: p·(flux p)
    // is the integral of the squared flow k/γw ∇p, which cannot be negative for positive weights.
    const double f = rule.GetWeight(i) * m_pressureDet[i];
    const TMatrix& g = m_pressureG[i];
    for (int a = 0; a < p.Length(); ++a)
      for (int b = 0; b < p.Length(); ++b)
        for (int d = 0; d < kDimension; ++d)
          flux(a, b) += f * k[d] * k[d] * g(d, a) * g(d, b);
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

// The header declares these two instantiations extern and the member bodies are in this file, so a
// further skeleton type needs a line here as well, or its members will not link.
template class TFemCoupledIntegrator<TFemPlateIntegrator>;
template class TFemCoupledIntegrator<TFemBrickIntegrator>;

} // namespace Tarq
