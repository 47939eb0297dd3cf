/*
 * Computes normal, shear, torsion and von Mises stresses at points of a section from its six
 * forces, returning 0 or a code for what stands in the way. ComputeStress and ComputeVonMises take
 * one point at a time and need no preparation. For many force sets, PrepareCoefficients stores the
 * stresses per unit force at the outline and extra points, and GetMaxVonMises multiplies them out;
 * the preparation must come first, and again when the section changes. The evaluator at the end
 * offers ComputeStress to TSection.
 */
#include "steel/SectionStressHelper.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

#include "foundation/Units.h"
#include "sections/Section.h"
#include "steel/SteelSection.h"

// ---------------------------------------------------------------- helper

namespace {

enum StressCase {
  kTauV1,
  kTauV2,
  kSigmaM1,
  kSigmaM2,
  kSigmaN,
  kSigmaNM,
  kTau1MT,
  kTau2MT,
  kVonMises,
  kTauMT = 28,
  kUnknown = -1,
};

StressCase CaseOf(const std::string& q)
{
  static const std::pair<const char*, StressCase> table[] = {
      {SteelStress::kTauV1, kTauV1},     {SteelStress::kTauV2, kTauV2},   {SteelStress::kSigmaM1, kSigmaM1},
      {SteelStress::kSigmaM2, kSigmaM2}, {SteelStress::kSigmaN, kSigmaN}, {SteelStress::kSigmaNM, kSigmaNM},
      {SteelStress::kTau1MT, kTau1MT},   {SteelStress::kTau2MT, kTau2MT}, {SteelStress::kVonMises, kVonMises},
      {SteelStress::kTauMT, kTauMT}};
  for (const auto& [name, c] : table)
    if (q == name)
      return c;
  return kUnknown;
}

bool Composed(const TSection& s)
{
  return s.GetRegion() && s.GetRegion()->GetCompositionType() > 0;
}

double AngleDegrees(const T2DPoint& d)
{
  // atan2 gives -180 to 180, and negative angles move up a turn: (0, -1) gives -90, then 270.
  double a = std::atan2(d.y, d.x) * 180.0 / M_PI;
  return a < 0 ? a + 360.0 : a;
}

} // namespace

// The section is borrowed and must outlive the helper; the computing methods answer a null one
// with STRESS_NO_SECTION.
TSectionStressHelper::TSectionStressHelper(TSection* section, double areaReduction)
    : m_section(section), m_areaReduction(areaReduction)
{
}

TSectionStressHelper::~TSectionStressHelper() = default;

bool TSectionStressHelper::UnitShear(int axis, const T2DPoint& p, double& perUnit, T2DPoint& direction)
{
  double moment = 0, chord = 0;
  direction = {0, 0};
  // V1 runs along x: its flow crosses cuts parallel to y, which the
  // region gives as its second set of shear data; V2 the first.
  const int found = axis == 0 ? m_section->GetShearDataY(p, moment, chord, direction)
                              : m_section->GetShearDataX(p, moment, chord, direction);
  if (!found)
    return false;
  const double inertia = axis == 0 ? m_section->GetI22() : m_section->GetI11();
  // The shear formula V * S / (I * b) for V = 1, with S the moment and b the chord: S = 500, I =
  // 10000 and b = 5 give 0.01. A zero chord or inertia gives 0 and still counts as found.
  perUnit = chord == 0 || inertia == 0 ? 0.0 : moment / inertia / chord;
  return true;
}

int TSectionStressHelper::Torsion(const std::string& quantity, double mt, const T2DPoint& p, double& tau,
                                  T2DPoint& direction)
{
  auto* steel = dynamic_cast<TSteelSection*>(m_section);
  TTorsionStress record;
  // A section that is not a TSteelSection answers 2.
  const int r = steel ? steel->GetTorsionStress(quantity, mt, p, record, m_section->GetTorsionConstant()) : 2;
  tau = record.tau;
  direction = record.direction;
  return r;
}

int TSectionStressHelper::ComputeStress(const std::string& quantity, const TSectionForces& f,
                                        const T2DPoint& p, double& out)
{
  out = 0;
  if (!m_section)
    return STRESS_NO_SECTION;
  const double a = m_section->GetArea(), i11 = m_section->GetI11(), i22 = m_section->GetI22();
  switch (CaseOf(quantity)) {
  case kTauV1:
  case kTauV2: {
    const bool first = CaseOf(quantity) == kTauV1;
    if ((first ? i22 : i11) <= 0)
      return STRESS_NO_INERTIA;
    double unit;
    T2DPoint d;
    if (!UnitShear(first ? 0 : 1, p, unit, d))
      return STRESS_NO_SHEAR_DATA;
    out = unit * f.v[first ? TSectionForces::V1 : TSectionForces::V2];
    return 0;
  }
  case kSigmaM1:
    if (i22 <= 0)
      return STRESS_NO_INERTIA;
    // M1 acts over x with I22, M2 over y with I11, and a positive moment gives a negative stress
    // on the positive side: M1 = 100, I22 = 50 and x = 2 give -4.
    out = -f.v[TSectionForces::M1] * p.x / i22;
    return 0;
  case kSigmaM2:
    if (i11 <= 0)
      return STRESS_NO_INERTIA;
    out = -f.v[TSectionForces::M2] * p.y / i11;
    return 0;
  case kSigmaN:
    if (a <= 0)
      return STRESS_NO_AREA;
    // The reduction applies to the axial term alone; bending keeps the full inertia. Some area
    // must remain, or the division would fail or change sign: N = 90 on an area of 10 less 1 gives
    // 10.
    if (a <= m_areaReduction)
      return STRESS_AREA_REDUCED_AWAY;
    out = f.v[TSectionForces::N] / (a - m_areaReduction);
    return 0;
  case kSigmaNM:
    if (a <= m_areaReduction)
      return STRESS_AREA_REDUCED_AWAY;
    if (i11 <= 0 || i22 <= 0 || a <= 0)
      return STRESS_NO_INERTIA;
    out = f.v[TSectionForces::N] / (a - m_areaReduction) - f.v[TSectionForces::M1] * p.x / i22 -
          f.v[TSectionForces::M2] * p.y / i11;
    return 0;
  case kTau1MT:
  case kTau2MT:
  case kTauMT: {
    if (m_section->GetTorsionConstant() == 0)
      return STRESS_NO_INERTIA;
    if (Composed(*m_section))
      return STRESS_COMPOSED;
    T2DPoint d;
    return Torsion(quantity, f.v[TSectionForces::MT], p, out, d);
  }
  case kVonMises:
    return ComputeVonMises(f, p, out);
  default:
    return 1;
  }
}

int TSectionStressHelper::ComputeVonMises(const TSectionForces& f, const T2DPoint& p, double& vm,
                                          double* sigma, double* tau, std::vector<double>* parts)
{
  vm = 0;
  if (!m_section)
    return STRESS_NO_SECTION;
  const double a = m_section->GetArea(), i11 = m_section->GetI11(), i22 = m_section->GetI22();
  if (a <= m_areaReduction)
    return STRESS_AREA_REDUCED_AWAY;
  if (a == 0 || i22 == 0 || i11 == 0)
    return STRESS_NO_INERTIA;
  const double s = f.v[TSectionForces::N] / (a - m_areaReduction) - f.v[TSectionForces::M1] * p.x / i22 -
                   f.v[TSectionForces::M2] * p.y / i11;
  double t1 = 0, t2 = 0, tt = 0, unit = 0;
  T2DPoint d1, d2, dt;
  // A zero force skips its lookup, so a section without that data still gets a result. Missing
  // shear data counts as no shear here, whereas a torsion code ends the calculation.
  if (f.v[TSectionForces::V1] != 0 && UnitShear(0, p, unit, d1))
    t1 = unit * f.v[TSectionForces::V1];
  if (f.v[TSectionForces::V2] != 0 && UnitShear(1, p, unit, d2))
    t2 = unit * f.v[TSectionForces::V2];
  if (f.v[TSectionForces::MT] != 0)
    if (const int r = Torsion(SteelStress::kTauMT, f.v[TSectionForces::MT], p, tt, dt))
      return r;
  // Shears add as vectors, each along its own direction: 3 along x and 4 along y give 5, and with
  // s = 0 vm is the root of 75, about 8.66.
  const double tx = t1 * d1.x + t2 * d2.x + tt * dt.x, ty = t1 * d1.y + t2 * d2.y + tt * dt.y;
  double t = std::hypot(tx, ty);
  vm = std::sqrt(s * s + 3 * t * t);
  if (parts)
    *parts = {t1, t2, tt, AngleDegrees(d1), AngleDegrees(d2), AngleDegrees(dt)};
  int result = 0;
  if (Composed(*m_section)) {
    // Shears and torques up to these limits count as zero, so a composed section under normal
    // force and bending alone returns 0. Above them the code comes with vm still set.
    const double force = 1e-6 * GetBaseUnitInverse(3), moment = 1e-6 * GetBaseUnitInverse(4);
    if (std::fabs(f.v[TSectionForces::V1]) > force || std::fabs(f.v[TSectionForces::V2]) > force ||
        std::fabs(f.v[TSectionForces::MT]) > moment) {
      // Shear in a composed section is not known: the normal stress alone.
      vm = std::fabs(s);
      t = 0;
      result = STRESS_COMPOSED;
    }
  }
  if (sigma)
    *sigma = s;
  if (tau)
    *tau = t;
  return result;
}

int TSectionStressHelper::PrepareCoefficients(const std::vector<T2DPoint>& extraPoints)
{
  if (!m_section || !m_section->GetRegion()) {
    m_count = 0;
    return STRESS_NO_SECTION;
  }
  const double a = m_section->GetArea(), i11 = m_section->GetI11(), i22 = m_section->GetI22();
  if (a <= m_areaReduction)
    return STRESS_AREA_REDUCED_AWAY;
  if (a == 0 || i11 == 0 || i22 == 0)
    return STRESS_NO_INERTIA;
  m_extra = extraPoints;
  std::vector<T2DPoint> points;
  if (const TPolygonArray* outline = m_section->GetRegion()->GetOutline())
    for (const auto& c : *outline)
      if (c)
        points.insert(points.end(), c->begin(), c->end());
  points.insert(points.end(), m_extra.begin(), m_extra.end());
  m_count = static_cast<int>(points.size());
  // One normal row per point, with columns N, M1 and M2, and two shear rows, 2k for x and 2k + 1
  // for y, with columns V1, V2 and MT.
  if (m_count == 0 || !m_normal.Resize(m_count, 3) || !m_shear.Resize(2 * m_count, 3)) {
    m_count = 0;
    return STRESS_NOT_PREPARED;
  }
  for (int k = 0; k < m_count; ++k) {
    const T2DPoint& p = points[k];
    m_normal[k][0] = 1 / (a - m_areaReduction);
    // Stored without the minus sign of the bending stress; GetMaxVonMises subtracts these columns.
    m_normal[k][1] = p.x / i22;
    m_normal[k][2] = p.y / i11;
    double u1 = 0, u2 = 0, ut = 0;
    T2DPoint d1, d2, dt;
    if (!UnitShear(0, p, u1, d1))
      u1 = 0;
    if (!UnitShear(1, p, u2, d2))
      u2 = 0;
    // Taken for a torque of 1 and scaled later by MT, which relies on the stress being
    // proportional to it. A failure here ends the preparation, while missing shear data leaves a
    // zero column.
    if (const int r = Torsion(SteelStress::kTauMT, 1.0, p, ut, dt)) {
      m_count = 0;
      return r;
    }
    m_shear[2 * k][0] = u1 * d1.x;
    m_shear[2 * k][1] = u2 * d2.x;
    m_shear[2 * k][2] = ut * dt.x;
    m_shear[2 * k + 1][0] = u1 * d1.y;
    m_shear[2 * k + 1][1] = u2 * d2.y;
    m_shear[2 * k + 1][2] = ut * dt.y;
  }
  m_points = std::move(points);
  return 0;
}

int TSectionStressHelper::GetMaxVonMises(const TSectionForces& f, double& vm, double* sigma, double* tau)
{
  if (!m_section)
    return STRESS_NO_SECTION;
  if (m_count == 0 || m_normal.GetRows() == 0 || m_shear.GetRows() == 0)
    return STRESS_NOT_PREPARED;
  if (!m_section->GetRegion())
    return STRESS_NO_SECTION;
  vm = 0;
  const double n = f.v[TSectionForces::N], m1 = f.v[TSectionForces::M1], m2 = f.v[TSectionForces::M2];
  const double v1 = f.v[TSectionForces::V1], v2 = f.v[TSectionForces::V2], mt = f.v[TSectionForces::MT];
  for (int k = 0; k < m_count; ++k) {
    // The bending terms take the sign that ComputeStress gives them.
    const double s = m_normal[k][0] * n - m_normal[k][1] * m1 - m_normal[k][2] * m2;
    const double tx = m_shear[2 * k][0] * v1 + m_shear[2 * k][1] * v2 + m_shear[2 * k][2] * mt;
    const double ty = m_shear[2 * k + 1][0] * v1 + m_shear[2 * k + 1][1] * v2 + m_shear[2 * k + 1][2] * mt;
    const double t2 = tx * tx + ty * ty;
    const double v = std::sqrt(s * s + 3 * t2);
    // sigma and tau belong to the governing point and are not maxima of their own. Where no point
    // has any stress, vm stays 0 and neither is written.
    if (v > vm) {
      vm = v;
      if (sigma)
        *sigma = s;
      if (tau)
        *tau = std::sqrt(t2);
    }
  }
  return 0;
}

void TSectionStressHelper::Reset()
{
  m_count = 0;
  // Emptied: nothing is prepared until the next preparation.
  m_normal.Resize(0, 0);
  m_shear.Resize(0, 0);
}

T2DPoint TSectionStressHelper::GetPreparedPoint(int k) const
{
  // The order is that of the prepared rows, outline points first and then the extra ones; an index
  // out of range gives the origin.
  return k >= 0 && k < static_cast<int>(m_points.size()) ? m_points[k] : T2DPoint(0, 0);
}

// ------------------------------------------------------------- evaluator

namespace {

class TStressEvaluator : public ISectionStressEvaluator {
public:
  int GetStress(const TSection& section, const std::string& quantity, const double* forces,
                const T2DPoint& point, double& value) override
  {
    // The helper takes a mutable pointer, hence the cast. It is made anew for each call, without
    // area reduction, so nothing carries over between calls.
    TSectionStressHelper helper(const_cast<TSection*>(&section), 0.0);
    TSectionForces f;
    // Null forces stand for six zeros; otherwise six values are read in the order of
    // TSectionForces.
    for (int i = 0; i < 6; ++i)
      f.v[i] = forces ? forces[i] : 0.0;
    return helper.ComputeStress(quantity, f, point, value);
  }
};

} // namespace

void InstallSectionStressEvaluator()
{
  // Static, so that the pointer given to TSection stays valid after the return; calling again
  // installs the same object.
  static TStressEvaluator evaluator;
  TSection::s_stressEvaluator = &evaluator;
}
