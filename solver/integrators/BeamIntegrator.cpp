#include "solver/integrators/BeamIntegrator.h"

#include <cmath>
#include <numeric>

#include "solver/core/FemProblem.h"
#include "solver/core/FemTime.h"
#include "solver/elements/BeamAttributes.h"
#include "solver/elements/ElementDoF.h"
#include "solver/elements/FemEntities.h"
#include "solver/elements/Freedoms.h"
#include "solver/elements/NodeDoF.h"
#include "solver/elements/Property.h"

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

double TFemBeamIntegrator::ShearModulus() const
{
  const TBeamElasticProperty* p = BeamProperty();
  return p->usePoisson ? p->modulus / (2.0 * (1.0 + p->poisson)) : p->shearModulus;
}

bool TFemBeamIntegrator::ActivateNodeFreedoms(TFemElement* element, TFemTimeSchema* scheme)
{
  return ActivateFreedoms(element, kBeamMask, scheme);
}

bool TFemBeamIntegrator::Prepare(TFemElement* element, TFemProblem* problem)
{
  if (m_bound || element == nullptr || m_dof == nullptr)
    return false;
  const auto* beam = dynamic_cast<const TBeamElasticProperty*>(element->GetProperty());
  if (beam == nullptr)
    return false;
  const SectionProperties& s = beam->section.region.properties;
  const double length = element->GetLength();
  if (!(length > 0.0) || !(s.area > 0.0) || !(s.i11 > 0.0) || !(s.i22 > 0.0) || !(beam->modulus > 0.0))
    return false;
  if (!element->FillEquations(*m_dof, CurrentTimeScheme(), m_equations) ||
      static_cast<int>(m_equations.size()) != 12 || !element->ComputeBeamAxes(m_axes) ||
      !element->BuildBeamTransformation(m_axes, m_T))
    return false;
  m_vectorPositions.resize(12);
  std::iota(m_vectorPositions.begin(), m_vectorPositions.end(), 0);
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
  m_foundation[0] = m_foundation[1] = 0.0;
  m_hasReleases = false;
  for (auto& r : m_releases)
    r = nullptr;
  m_length = 0.0;
  m_stiffnessReady = false;
  return TFemElasticIntegrator::Release();
}

bool TFemBeamIntegrator::SetBeamFoundation(double first, double second)
{
  m_foundation[0] = first;
  m_foundation[1] = second;
  return true;
}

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
    if (q.foundation != 0.0) {
      t = Foundation(q.ei, q.foundation, l);
    } else {
      const double phi = q.shearArea > 0.0 && g > 0.0 ? 12.0 * q.ei / (g * q.shearArea * l * l) : 0.0;
      const double c = q.ei / (l * (1.0 + phi));
      t = {12 * c / (l * l), 6 * c / l, -12 * c / (l * l), 6 * c / l, (4 + phi) * c, (2 - phi) * c};
    }
    k(q.w1, q.w1) = k(q.w2, q.w2) = t.ww;
    k(q.w1, q.w2) = t.wwFar;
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

bool TFemBeamIntegrator::CondenseReleases()
{
  if (!m_hasReleases)
    return true;
  int mask = 0;
  double springs[12] = {};
  for (const TFemBeamEndRelease* r : m_releases) {
    if (r == nullptr)
      continue;
    const int bits = r->releaseWord & 0xfff;
    mask |= bits;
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
  std::vector<int> kept, released;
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
  if (!InvertMatrix(krr, inverse, 0.0))
    return false;
  // (K_rr + S)⁻¹ S and K_kr (K_rr + S)⁻¹.
  TMatrix kkrInv, result(12, 12);
  MultiplyMatrices(kkr, inverse, kkrInv);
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
    for (int q = 0; q < nr; ++q) {
      // K_rr (K_rr + S)⁻¹ S = S - S (K_rr + S)⁻¹ S.
      result(released[q], released[r]) = (q == r ? sr : 0.0) - springs[released[q]] * inverse(q, r) * sr;
    }
  }
  m_local = std::move(result);
  return true;
}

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

bool TFemBeamIntegrator::FormRightHandSide(TMatrix&, TMatrix&, int)
{
  // Member loads reach the system through their own attributes.
  return true;
}

} // namespace Tarq
