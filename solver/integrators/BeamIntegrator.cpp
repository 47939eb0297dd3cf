/*
 * Computes the stiffness, mass, loads, end forces and result records of one two-node beam at a
 * time, in local axes first and then through a transformation into global ones. Prepare binds a
 * beam and Release clears it; foundations and end releases have to be set before the local
 * stiffness is built. BuildLocalStiffness is the hub: it forms the 12 x 12 matrix, condenses the
 * released freedoms out, folds the end offsets into m_T and caches the outcome behind
 * m_stiffnessReady. Mass, release corrections, end forces and records go through it, so they share
 * one m_T, one m_local and one list of released freedoms.
 */
#include "solver/integrators/BeamIntegrator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "solver/core/FemCases.h"
#include "solver/core/FemModel.h"
#include "solver/core/FemProblem.h"
#include "solver/core/ProblemSteps.h"
#include "solver/core/FemTime.h"
#include "solver/elements/BeamAttributes.h"
#include "solver/elements/ElementDoF.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/NodeDoF.h"
#include "solver/elements/NodeAttributes.h"
#include "solver/elements/Property.h"
#include "solver/io/BeamResultQuery.h"

namespace Tarq {

namespace {

constexpr int kBeamMask = FreedomBit(kDX) | FreedomBit(kDY) | FreedomBit(kDZ) | FreedomBit(kRX) |
                          FreedomBit(kRY) | FreedomBit(kRZ);

// The exact end stiffness of EI w'''' + k w = 0 over a length, in the
// order (w1, θ1, w2, θ2) with θ = w': diagonal translation, translation-
// rotation at one end, translation across, translation-rotation across,
// diagonal rotation, rotation across.
struct FoundationTerms {
  double ww, wt, wwFar, wtFar, tt, ttFar;
};

// With b = λL the divisor is sinh²b - sin²b, which is zero at b = 0, and a negative k has no real
// fourth root and yields NaN. So k, EI and the length must be positive; FormLocalStiffness takes
// the polynomial terms instead when a plane has no foundation.
FoundationTerms Foundation(double ei, double k, double length)
{
  const double lambda = std::pow(k / (4.0 * ei), 0.25), b = lambda * length;
  const double s = std::sin(b), c = std::cos(b), sh = std::sinh(b), ch = std::cosh(b);
  const double f = ei / (sh * sh - s * s);
  return {4 * f * std::pow(lambda, 3) * (s * c + sh * ch), 2 * f * lambda * lambda * (s * s + sh * sh),
          -4 * f * std::pow(lambda, 3) * (sh * c + s * ch),  4 * f * lambda * lambda * sh * s,
          2 * f * lambda * (sh * ch - s * c),                2 * f * lambda * (s * ch - sh * c)};
}

} // namespace

const TBeamElasticProperty* TFemBeamIntegrator::BeamProperty() const
{
  return dynamic_cast<const TBeamElasticProperty*>(m_property);
}

// With usePoisson set, G follows from E and ν: a modulus of 210 and ν = 0.3 give 210 / 2.6, about
// 80.8. The property is used unchecked, so a beam must be bound; Prepare has then verified its
// type.
double TFemBeamIntegrator::ShearModulus() const
{
  const TBeamElasticProperty* p = BeamProperty();
  return p->usePoisson ? p->modulus / (2.0 * (1.0 + p->poisson)) : p->shearModulus;
}

bool TFemBeamIntegrator::ActivateNodeFreedoms(TFemElement* element, TFemTimeSchema* scheme)
{
  return ActivateFreedoms(element, kBeamMask, scheme);
}

// Refuses to bind a second beam until Release has run. The element and m_bound are set at the end,
// so a failure leaves the integrator unbound, although the axes, m_T and the equations may already
// have been overwritten.
bool TFemBeamIntegrator::Prepare(TFemElement* element, TFemProblem* problem)
{
  if (m_bound || element == nullptr || m_dof == nullptr)
    return false;
  const auto* beam = dynamic_cast<const TBeamElasticProperty*>(element->GetProperty());
  if (beam == nullptr)
    return false;
  const SectionProperties& s = beam->section.region.properties;
  const double length = element->GetLength();
  // Written as !(x > 0.0) so that NaN is refused together with zero and negative values. The
  // length and the area are divided by later, in the stiffness and in the mass.
  if (!(length > 0.0) || !(s.area > 0.0) || !(s.i11 > 0.0) || !(s.i22 > 0.0) || !(beam->modulus > 0.0))
    return false;
  // A time scheme of two levels gives each freedom two equations, side by
  // side: the beam's own vectors take the first.
  const int levels = std::max(EquationsPerFreedom(CurrentTimeScheme()), 1);
  if (!element->FillEquations(*m_dof, CurrentTimeScheme(), m_equations) ||
      static_cast<int>(m_equations.size()) != 12 * levels || !element->ComputeBeamAxes(m_axes) ||
      !element->BuildBeamTransformation(m_axes, m_T))
    return false;
  m_vectorPositions.resize(12);
  // With two levels there are 24 equations and the twelve vector entries sit at 0, 2, 4 and so on
  // up to 22.
  for (int i = 0; i < 12; ++i)
    m_vectorPositions[i] = i * levels;
  // ComputeResults looks its record up through the active problem rather than through a parameter.
  if (problem != nullptr)
    TFemProblem::SetActiveProblem(problem);
  m_element = element;
  m_property = element->GetProperty();
  m_length = length;
  m_stiffnessReady = false;
  m_bound = true;
  return true;
}

bool TFemBeamIntegrator::Release()
{
  // Foundations and releases belong to one beam and Prepare does not reset them, so they must be
  // cleared here or the next beam bound would inherit them.
  m_foundation[0] = m_foundation[1] = 0.0;
  m_hasReleases = false;
  for (auto& r : m_releases)
    r = nullptr;
  m_length = 0.0;
  m_stiffnessReady = false;
  return TFemElasticIntegrator::Release();
}

// The first value acts in the plane of u1 and the second in that of u2. m_stiffnessReady is not
// touched, so a value set after the local stiffness was built has no effect until that flag is
// cleared.
bool TFemBeamIntegrator::SetBeamFoundation(double first, double second)
{
  m_foundation[0] = first;
  m_foundation[1] = second;
  return true;
}

// The pointer is stored, not the release itself, so the release must outlive its use here. Passing
// null empties a slot but leaves m_hasReleases set; CondenseReleases then finds no released bits
// and changes nothing.
bool TFemBeamIntegrator::SetEndRelease(int slot, const TFemBeamEndRelease* release)
{
  if (slot < 0 || slot > 3)
    return false;
  m_releases[slot] = release;
  m_hasReleases = m_hasReleases || release != nullptr;
  return true;
}

bool TFemBeamIntegrator::GetResultComponentCounts(int& strains, int& stresses)
{
  strains = stresses = 6;
  return true;
}

// Fills the upper triangle and mirrors it at the end. Entries that couple the two planes, or
// bending with stretching and twisting, are never written, so the method counts on Resize leaving
// zeros where m_local held the previous condensed matrix.
bool TFemBeamIntegrator::FormLocalStiffness()
{
  const TBeamElasticProperty* p = BeamProperty();
  const SectionProperties& s = p->section.region.properties;
  const double e = p->modulus, g = ShearModulus(), l = m_length;
  const double sa1 = p->section.further[0], sa2 = p->section.further[1];
  TMatrix& k = m_local;
  k.Resize(12, 12);
  // Plane a (u1, θ2): indices 0, 4, 6, 10; plane b (u2, θ1): 1, 3, 7, 9,
  // whose rotation turns the other way against its translation.
  struct Plane {
    int w1, t1, w2, t2;
    double ei, shearArea, foundation, sign;
  };
  const Plane planes[2] = {{0, 4, 6, 10, e * s.i22, sa1, m_foundation[0], 1.0},
                           {1, 3, 7, 9, e * s.i11, sa2, m_foundation[1], -1.0}};
  for (const Plane& q : planes) {
    FoundationTerms t;
    // A plane on a foundation takes the exact terms, which leave out the shear correction even
    // when a shear area is given. The two planes choose separately, so one may rest on a
    // foundation while the other does not.
    if (q.foundation != 0.0) {
      t = Foundation(q.ei, q.foundation, l);
    } else {
      // φ compares bending with shear flexibility; without a shear area it is 0 and the terms are
      // the familiar 12, 6, 4 and 2. With EI = 1, L = 1 and G times the shear area = 12, φ = 1 and
      // c = 0.5, so ww = 6, wt = 3, tt = 2.5 and ttFar = 0.5; tt + ttFar still equals wt times L.
      const double phi = q.shearArea > 0.0 && g > 0.0 ? 12.0 * q.ei / (g * q.shearArea * l * l) : 0.0;
      const double c = q.ei / (l * (1.0 + phi));
      t = {12 * c / (l * l), 6 * c / l, -12 * c / (l * l), 6 * c / l, (4 + phi) * c, (2 - phi) * c};
    }
    k(q.w1, q.w1) = k(q.w2, q.w2) = t.ww;
    k(q.w1, q.w2) = t.wwFar;
    // The sign follows from u1' = θ2 but u2' = -θ1. The minus on the terms of the second end comes
    // from the mirror symmetry of the beam about its middle.
    k(q.w1, q.t1) = q.sign * t.wt;
    k(q.w2, q.t2) = -q.sign * t.wt;
    k(q.w1, q.t2) = q.sign * t.wtFar;
    k(q.t1, q.w2) = -q.sign * t.wtFar;
    k(q.t1, q.t1) = k(q.t2, q.t2) = t.tt;
    k(q.t1, q.t2) = t.ttFar;
  }
  k(2, 2) = k(8, 8) = e * s.area / l;
  k(2, 8) = -e * s.area / l;
  k(5, 5) = k(11, 11) = g * s.j / l;
  k(5, 11) = -g * s.j / l;
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < i; ++j)
      k(i, j) = k(j, i);
  return true;
}

// Splits the freedoms into kept (k) and released (r) and replaces m_local by the stiffness seen
// from the nodes, each released freedom being joined to its node through a spring S that may be
// zero. It works in place, so m_local must come fresh from FormLocalStiffness.
bool TFemBeamIntegrator::CondenseReleases()
{
  // The integrator serves every beam in turn: a beam without releases must
  // not keep the last one's.
  m_kept.clear();
  m_released.clear();
  if (!m_hasReleases)
    return true;
  int mask = 0;
  double springs[12] = {};
  for (const TFemBeamEndRelease* r : m_releases) {
    if (r == nullptr)
      continue;
    const int bits = r->releaseWord & 0xfff;
    mask |= bits;
    // Bit i of the word releases local freedom i. The three stiffnesses go to the highest group of
    // three that has a bit set: a word of 0x600 has bits 9 and 10, so group 3 is used and the
    // springs land on freedoms 9 to 11. A zero stiffness does not erase one given by an earlier
    // release.
    for (int group = 3; group >= 0; --group)
      if ((bits >> (3 * group)) & 7) {
        for (int c = 0; c < 3; ++c)
          if (r->stiffness[c] != 0.0)
            springs[3 * group + c] = r->stiffness[c];
        break;
      }
  }
  if (mask == 0)
    return true;
  std::vector<int>& kept = m_kept;
  std::vector<int>& released = m_released;
  for (int i = 0; i < 12; ++i)
    ((mask >> i) & 1 ? released : kept).push_back(i);
  const int nr = static_cast<int>(released.size()), nk = static_cast<int>(kept.size());
  TMatrix krr(nr, nr), kkr(nk, nr), inverse(nr, nr);
  for (int a = 0; a < nr; ++a) {
    for (int b = 0; b < nr; ++b)
      krr(a, b) = m_local(released[a], released[b]) + (a == b ? springs[released[a]] : 0.0);
    for (int b = 0; b < nk; ++b)
      kkr(b, a) = m_local(kept[b], released[a]);
  }
  // Without springs the released block can be singular: twist freed at both ends leaves the beam
  // free to spin about its axis, and no stiffness can be formed.
  if (!InvertMatrix(krr, inverse, 0.0))
    return false;
  // Kept without the springs, because ComputeEndForces needs the beam's own stiffness to recover
  // the displacements on its side of the release.
  m_krr.Resize(nr, nr);
  m_krk.Resize(nr, nk);
  for (int a = 0; a < nr; ++a) {
    for (int b = 0; b < nr; ++b)
      m_krr(a, b) = m_local(released[a], released[b]);
    for (int b = 0; b < nk; ++b)
      m_krk(a, b) = kkr(b, a);
  }
  m_releasedInverse = inverse;
  std::copy(std::begin(springs), std::end(springs), std::begin(m_springs));
  // (K_rr + S)⁻¹ S and K_kr (K_rr + S)⁻¹.
  TMatrix kkrInv, result(12, 12);
  MultiplyMatrices(kkr, inverse, kkrInv);
  // Kept block: K_kk - K_kr (K_rr + S)⁻¹ K_rk. Freeing one end rotation of a beam with terms 4 and
  // 2 (times EI / L) leaves 4 - 2 · 2 / 4 = 3 at the other end.
  for (int a = 0; a < nk; ++a)
    for (int b = 0; b < nk; ++b) {
      double v = m_local(kept[a], kept[b]);
      for (int r = 0; r < nr; ++r)
        v -= kkrInv(a, r) * kkr(b, r);
      result(kept[a], kept[b]) = v;
    }
  for (int r = 0; r < nr; ++r) {
    const double sr = springs[released[r]];
    for (int a = 0; a < nk; ++a)
      result(kept[a], released[r]) = result(released[r], kept[a]) = kkrInv(a, r) * sr;
    // For one freedom this is beam and spring in series: K = 4 and S = 4 give 4 - 4 · 4 / 8 = 2.
    // Without a spring the row and column become zero, so the node gets no stiffness from the beam
    // there.
    for (int q = 0; q < nr; ++q) {
      // K_rr (K_rr + S)⁻¹ S = S - S (K_rr + S)⁻¹ S.
      result(released[q], released[r]) = (q == r ? sr : 0.0) - springs[released[q]] * inverse(q, r) * sr;
    }
  }
  m_local = std::move(result);
  return true;
}

// The flag matters for more than speed: the offsets are multiplied into m_T in place, and a second
// pass on the same m_T would apply them twice. They come after the steps that can fail, so a
// failed build leaves m_T as it was.
bool TFemBeamIntegrator::BuildLocalStiffness()
{
  if (m_stiffnessReady)
    return true;
  if (!FormLocalStiffness() || !CondenseReleases())
    return false;
  const auto* beam = dynamic_cast<const TFemBeam*>(m_element);
  const double e1 = beam != nullptr ? beam->offsets[0] : 0.0, e2 = beam != nullptr ? beam->offsets[1] : 0.0;
  if (e1 != 0.0 || e2 != 0.0) {
    TMatrix o(12, 12), product;
    for (int i = 0; i < 12; ++i)
      o(i, i) = 1.0;
    // Each beam end sits on a rigid arm (e1, e2, 0) from its node and moves by u + θ × arm. With
    // e1 = 0.5, a twist θ3 of 0.01 adds 0.005 to u2. Both ends use the same arm, and since
    // releases are condensed in K_l they act at the beam end, not at the node.
    for (int n = 0; n < 12; n += 6) {
      o(n + 0, n + 5) = -e2;
      o(n + 1, n + 5) = e1;
      o(n + 2, n + 3) = e2;
      o(n + 2, n + 4) = -e1;
    }
    MultiplyMatrices(o, m_T, product);
    m_T = std::move(product);
  }
  m_stiffnessReady = true;
  return true;
}

bool TFemBeamIntegrator::FormStiffness()
{
  if (!m_bound || !BuildLocalStiffness())
    return false;
  return CongruentTransform(m_T, m_local, m_K);
}

// Fills the upper triangle and mirrors it, with the plane signs of the stiffness. As a check, the
// translational terms of each direction add up to the full mass: 2 · 13/35 + 2 · 9/70 = 1 and 2/3
// + 2/6 = 1, while the r2 parts cancel.
void TFemBeamIntegrator::FormLocalMass(TMatrix& m) const
{
  const TBeamElasticProperty* p = BeamProperty();
  const SectionProperties& s = p->section.region.properties;
  const double rho = p->density, l = m_length, mass = rho * s.area * l;
  m.Resize(12, 12);
  m(2, 2) = m(8, 8) = mass / 3.0;
  m(2, 8) = mass / 6.0;
  m(5, 5) = m(11, 11) = rho * l * (s.i11 + s.i22) / 3.0;
  m(5, 11) = rho * l * (s.i11 + s.i22) / 6.0;
  struct Plane {
    int w1, t1, w2, t2;
    double r2, sign;
  };
  const Plane planes[2] = {{0, 4, 6, 10, s.i22 / s.area, 1.0}, {1, 3, 7, 9, s.i11 / s.area, -1.0}};
  for (const Plane& q : planes) {
    m(q.w1, q.w1) = m(q.w2, q.w2) = mass * (13.0 / 35.0 + 1.2 * q.r2 / (l * l));
    m(q.w1, q.t1) = q.sign * mass * (11.0 * l / 210.0 + q.r2 / (10.0 * l));
    m(q.w2, q.t2) = -m(q.w1, q.t1);
    m(q.w1, q.w2) = mass * (9.0 / 70.0 - 1.2 * q.r2 / (l * l));
    m(q.w1, q.t2) = q.sign * mass * (-13.0 * l / 420.0 + q.r2 / (10.0 * l));
    m(q.t1, q.w2) = -m(q.w1, q.t2);
    m(q.t1, q.t1) = m(q.t2, q.t2) = mass * (l * l / 105.0 + 2.0 * q.r2 / 15.0);
    m(q.t1, q.t2) = mass * (-l * l / 140.0 - q.r2 / 30.0);
  }
  for (int i = 0; i < 12; ++i)
    for (int j = 0; j < i; ++j)
      m(i, j) = m(j, i);
}

bool TFemBeamIntegrator::FormMass()
{
  if (!m_bound)
    return false;
  // The transformation of the stiffness, offsets included, whatever was
  // formed first.
  if (!BuildLocalStiffness())
    return false;
  TMatrix local;
  FormLocalMass(local);
  return CongruentTransform(m_T, local, m_M);
}

// The rows of m_axes are the local axes, so the product turns the global acceleration into local
// components. On false, q is left unset and must not be read.
bool TFemBeamIntegrator::LocalSelfWeight(int column, double* q)
{
  const TFemLoadCase* loadCase = LoadCaseOf(column);
  const TBeamElasticProperty* p = BeamProperty();
  if (loadCase == nullptr || p == nullptr || p->density == 0.0)
    return false;
  const double* a = loadCase->acceleration;
  if (a[0] == 0.0 && a[1] == 0.0 && a[2] == 0.0)
    return false;
  const double m = p->density * p->section.region.properties.area;
  for (int r = 0; r < 3; ++r)
    q[r] = m * (m_axes(r, 0) * a[0] + m_axes(r, 1) * a[1] + m_axes(r, 2) * a[2]);
  return true;
}

double TFemBeamIntegrator::ThermalAxialForce(int column)
{
  const TBeamElasticProperty* p = BeamProperty();
  TVector differences;
  if (p == nullptr || p->expansion == 0.0 || m_element == nullptr)
    return 0.0;
  const TFemModel* model = BoundModel();
  if (model == nullptr || column < 0 || column >= static_cast<int>(model->loadCases.size()))
    return 0.0;
  const double reference = model->loadCases[column]->referenceTemperature;
  double sum = 0.0;
  // A node without a temperature entry for this case counts as no difference, yet the sum is still
  // halved: 30 degrees at one node and no entry at the other give a mean of 15.
  for (int j = 0; j < 2; ++j)
    if (const TFemNode* node = m_element->GetNode(j))
      if (const TFemNodeTemp* entry = node->FindGlobalEntry(column))
        sum += entry->temperature - reference;
  return p->modulus * p->expansion * p->section.region.properties.area * sum / 2.0;
}

bool TFemBeamIntegrator::FormAccelerationLoad(TMatrix& load, TMatrix&, int column)
{
  double ql[3];
  if (!m_bound || !LocalSelfWeight(column, ql))
    return true;
  // Fixed-end forces of a uniform load, local, then to global through Rᵀ.
  const double l = m_length;
  // The moments follow the signs of u1' = θ2 and u2' = -θ1. A load ql[0] = 12 on a length of 2
  // gives 12 at each end and moments of +4 and -4 about axis 2.
  const double local[12] = {ql[0] * l / 2, ql[1] * l / 2, ql[2] * l / 2, -ql[1] * l * l / 12, ql[0] * l * l / 12, 0,
                            ql[0] * l / 2, ql[1] * l / 2, ql[2] * l / 2, ql[1] * l * l / 12, -ql[0] * l * l / 12, 0};
  TVector f;
  f.Resize(12);
  for (int block = 0; block < 4; ++block)
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 3; ++r)
        f[3 * block + c] += m_axes(r, c) * local[3 * block + r];
  AddToColumn(f, load, column);
  return true;
}

bool TFemBeamIntegrator::FormTemperatureLoad(TMatrix& load, TMatrix&, int column)
{
  const double n = m_bound ? ThermalAxialForce(column) : 0.0;
  if (n == 0.0)
    return true;
  TVector f;
  f.Resize(12);
  // Row 2 of m_axes is the beam's direction in global axes. Heating (n > 0) pushes the first node
  // backwards and the second forwards along it.
  for (int c = 0; c < 3; ++c) {
    f[c] = -n * m_axes(2, c);
    f[6 + c] = n * m_axes(2, c);
  }
  AddToColumn(f, load, column);
  return true;
}

// Changes local fixed-end forces in place; false covers both a failure and a beam with nothing to
// correct, and the forces are then untouched. For a uniform load with one end pinned, the pinned
// moment -1 gives solved = -1/4, and the other end grows from 1 to 1 + 2/4 = 1.5, which turns
// qL²/12 into qL²/8.
bool TFemBeamIntegrator::CorrectForReleases(double* forces)
{
  // The list of released freedoms is filled by the build, so the test for an empty list has to
  // come after it.
  if (!m_bound || !m_hasReleases || !BuildLocalStiffness() || m_released.empty())
    return false;
  // The released ends pass their share of the load on through the
  // springs only: f_k -= K_kr (K_rr + S)⁻¹ f_r, f_r := S (K_rr + S)⁻¹ f_r.
  const int nr = static_cast<int>(m_released.size()), nk = static_cast<int>(m_kept.size());
  std::vector<double> solved(static_cast<size_t>(nr), 0.0);
  for (int a = 0; a < nr; ++a)
    for (int b = 0; b < nr; ++b)
      solved[a] += m_releasedInverse(a, b) * forces[m_released[b]];
  for (int k = 0; k < nk; ++k)
    for (int a = 0; a < nr; ++a)
      forces[m_kept[k]] -= m_krk(a, k) * solved[a];
  for (int a = 0; a < nr; ++a)
    forces[m_released[a]] = m_springs[m_released[a]] * solved[a];
  return true;
}

// Hooks may set releases anew, so the old ones are dropped first. m_T is rebuilt only if a
// stiffness was finished, as offsets have not been folded in otherwise, and the flag is cleared so
// that the next build sees the new state.
void TFemBeamIntegrator::ApplySupportHooks()
{
  m_hasReleases = false;
  for (auto& r : m_releases)
    r = nullptr;
  // The offsets are folded into T again by the next stiffness.
  if (m_stiffnessReady)
    m_element->BuildBeamTransformation(m_axes, m_T);
  m_stiffnessReady = false;
  ForAttributesOf(kBeamFamily, m_element->index, kElementSupport, [&](TFemAttribute* a) {
    a->ApplyToIntegrator(this);
    return true;
  });
}

bool TFemBeamIntegrator::ComputeEndForces(const TMatrix& solution, int column, TVector& forces, TVector& released)
{
  if (!m_bound || !BuildLocalStiffness())
    return false;
  TVector u, ul;
  GatherElementVector(solution, column, u);
  MultiplyMatrixVector(m_T, u, ul);
  MultiplyMatrixVector(m_local, ul, forces);
  released.Resize(static_cast<int>(m_released.size()));
  if (!m_released.empty()) {
    // The condensed forces hold at the beam end too, so K_rr w = f_r - K_rk u_k gives the beam's
    // own displacement w there, as opposed to the node's.
    const int nr = static_cast<int>(m_released.size()), nk = static_cast<int>(m_kept.size());
    TMatrix inverse(nr, nr);
    TVector rhs, w;
    rhs.Resize(nr);
    for (int a = 0; a < nr; ++a) {
      rhs[a] = forces[m_released[a]];
      for (int k = 0; k < nk; ++k)
        rhs[a] -= m_krk(a, k) * ul[m_kept[k]];
    }
    if (InvertMatrix(m_krr, inverse, 0.0) && MultiplyMatrixVector(inverse, rhs, w))
      released = w;
  }
  double ql[3];
  if (LocalSelfWeight(column, ql)) {
    const double l = m_length;
    // The end forces are K u less the fixed-end forces, so these signs are the reverse of those in
    // FormAccelerationLoad, and the thermal ones below the reverse of FormTemperatureLoad.
    for (int end = 0; end < 12; end += 6)
      for (int r = 0; r < 3; ++r)
        forces[end + r] -= ql[r] * l / 2;
    forces[3] += ql[1] * l * l / 12;
    forces[4] -= ql[0] * l * l / 12;
    forces[9] -= ql[1] * l * l / 12;
    forces[10] += ql[0] * l * l / 12;
  }
  if (const double n = ThermalAxialForce(column); n != 0.0) {
    forces[2] += n;
    forces[8] -= n;
  }
  return true;
}

// The hooks must run before the end forces, which depend on the releases they set. The self-weight
// and thermal parts come off inside ComputeEndForces; the attributes then add theirs to the same
// local vector.
bool TFemBeamIntegrator::ComputeResults(const TMatrix& solution, int column)
{
  if (!m_bound)
    return false;
  ApplySupportHooks();
  TVector forces, released;
  if (!ComputeEndForces(solution, column, forces, released))
    return false;
  TVector u;
  GatherElementVector(solution, column, u);
  // The member loads' fixed-end forces, corrected for the releases.
  ForAttributesOf(kBeamFamily, m_element->index, 0xfffb, [&](TFemAttribute* attribute) {
    if (auto* a = dynamic_cast<TFemBeamAttribute*>(attribute))
      a->AddEndForces(forces.Data(), this, u.Data(), column);
    return true;
  });
  TFemProblem* problem = TFemProblem::GetActiveProblem();
  unsigned char* record = problem != nullptr ? problem->GetBeamResultRecord(0, m_element->index, column) : nullptr;
  if (record != nullptr) {
    BeamResultView view;
    view.Attach(m_element, record);
    view.SetEndForces(forces.Data());
    if (unsigned char* block = view.GetSubBlock(kBeamReleaseBlock))
      if (released.Length() > 0 && view.HeaderShort(kBeamReleaseCountField) == released.Length())
        std::memcpy(block, released.Data(), sizeof(double) * static_cast<size_t>(released.Length()));
  }
  // The end forces in global axes, for the reactions.
  m_elementVector.Resize(12);
  // The transpose of m_T also carries the offsets, so the forces arrive at the nodes with the
  // moments of the rigid arms.
  for (int i = 0; i < 12; ++i)
    for (int k = 0; k < 12; ++k)
      m_elementVector[i] += m_T(k, i) * forces[k];
  return true;
}

bool TFemBeamIntegrator::BuildResultRecord(TFemElement* element, int family, int loadCase,
                                           std::vector<unsigned char>& buffer)
{
  if (!m_bound || element != m_element)
    return false;
  ApplySupportHooks();
  // Needed before the record is laid out, because it fills m_released for this beam.
  if (!BuildLocalStiffness())
    return false;
  const TBeamElasticProperty* p = BeamProperty();
  const SectionProperties& s = p->section.region.properties;
  BeamLoadSummary summary;
  summary.SetDouble(kBeamAxialField, p->modulus * s.area);
  summary.SetDouble(kBeamTorsionField, p->shearModulus * s.j);
  summary.SetDouble(kBeamEI11Field, p->modulus * s.i11);
  summary.SetDouble(kBeamEI22Field, p->modulus * s.i22);
  // The beam's own part: foundation, releases, self-weight.
  {
    // The values must follow the order foundation, releases, distributed load, matching the flags
    // and counts written to the header. The releases get zeros as placeholders, which
    // ComputeResults overwrites with the displacements.
    unsigned char header[kBeamHeaderBytes] = {};
    std::vector<double> values;
    int32_t flags = 0;
    if (m_foundation[0] != 0.0 || m_foundation[1] != 0.0) {
      flags |= (m_foundation[0] != 0.0 ? kBeamFoundation1 : 0) | (m_foundation[1] != 0.0 ? kBeamFoundation2 : 0);
      auto lambda = [](double k, double ei) { return k != 0.0 ? std::pow(k / (4.0 * ei), 0.25) : 0.0; };
      values = {m_foundation[0], m_foundation[1], lambda(m_foundation[0], p->modulus * s.i22),
                lambda(m_foundation[1], p->modulus * s.i11)};
    }
    if (!m_released.empty()) {
      flags |= kBeamReleased;
      int mask = 0;
      for (int r : m_released)
        mask |= 1 << r;
      const uint16_t count = static_cast<uint16_t>(m_released.size()), bits = static_cast<uint16_t>(mask);
      std::memcpy(header + kBeamReleaseCountField, &count, sizeof count);
      std::memcpy(header + kBeamReleaseMaskField, &bits, sizeof bits);
      values.insert(values.end(), m_released.size(), 0.0);
    }
    double ql[3];
    if (LocalSelfWeight(loadCase, ql)) {
      const int32_t one = 1;
      std::memcpy(header + kBeamDistributedField, &one, sizeof one);
      values.insert(values.end(), {0.0, m_length, ql[0], ql[0], ql[1], ql[1], ql[2], ql[2]});
    }
    std::memcpy(header + kBeamFlagsField, &flags, sizeof flags);
    summary.Merge(header, values.data(), static_cast<int>(values.size()));
  }
  std::vector<double> stations = {0.0, m_length};
  ForAttributesOf(kBeamFamily, m_element->index, 0xfffb, [&](TFemAttribute* attribute) {
    auto* a = dynamic_cast<TFemBeamAttribute*>(attribute);
    double positions[8], values[16];
    int count = 0, valueCount = 0;
    bool flags[4] = {};
    if (a == nullptr || !a->GetLoadStations(loadCase, positions, &count, flags, values, &valueCount))
      return true;
    // The local array holds eight positions, so no more than eight are taken.
    stations.insert(stations.end(), positions, positions + std::min(count, 8));
    unsigned char header[kBeamHeaderBytes] = {};
    const int32_t one = 1;
    const int field = valueCount == 8 ? kBeamDistributedField : flags[0] ? kBeamMomentsField : kBeamForcesField;
    std::memcpy(header + field, &one, sizeof one);
    // The source lists position and three components for the start, then the same for the end.
    // Pairing them gives the layout that the self-weight uses above: {0, L, q1, q1, q2, q2, q3,
    // q3}.
    if (valueCount == 8) {
      // Start and end positions first, then each component's two values.
      const double item[8] = {values[0], values[4], values[1], values[5], values[2], values[6], values[3], values[7]};
      summary.Merge(header, item, 8);
    } else {
      summary.Merge(header, values, valueCount);
    }
    return true;
  });
  // Sorting first brings equal stations together, as unique drops only neighbours. The comparison
  // is exact, so positions that differ by rounding both stay.
  std::sort(stations.begin(), stations.end());
  stations.erase(std::unique(stations.begin(), stations.end()), stations.end());
  summary.BuildRecord(family == 0 || family == 1 ? family : -1, stations, buffer);
  return true;
}

} // namespace Tarq
