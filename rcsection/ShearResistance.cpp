#include "rcsection/ShearResistance.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "foundation/Units.h"
#include "materials/Concrete.h"
#include "materials/Reinforcement.h"
#include "rcsection/BeamServices.h"
#include "sections/Region.h"

namespace {

const double kPi = std::acos(-1.0);

double Dot(const T2DPoint& p, const T2DPoint& u)
{
  return p.x * u.x + p.y * u.y;
}

// Total length of the section's chords on the line p . u = level.
double ChordWidth(const TPolygonArray& outline, const T2DPoint& u, double level)
{
  const T2DPoint v(-u.y, u.x);
  std::vector<double> crossings;
  for (const auto& polygon : outline) {
    if (!polygon)
      continue;
    const std::vector<T2DPoint> points(polygon->begin(), polygon->end());
    const size_t n = points.size();
    for (size_t i = 0; n >= 3 && i < n; ++i) {
      const T2DPoint& a = points[i];
      const T2DPoint& b = points[(i + 1) % n];
      const double ta = Dot(a, u), tb = Dot(b, u);
      if ((ta <= level && level < tb) || (tb <= level && level < ta)) {
        const double s = (level - ta) / (tb - ta);
        crossings.push_back(Dot(a, v) + s * (Dot(b, v) - Dot(a, v)));
      }
    }
  }
  std::sort(crossings.begin(), crossings.end());
  double width = 0;
  for (size_t i = 0; i + 1 < crossings.size(); i += 2)
    width += crossings[i + 1] - crossings[i];
  return width;
}

} // namespace

int MeasureShearSection(TConcreteSection& section, const T2DPoint& u, SShearSection& out,
                        int stirrupDirection)
{
  out = SShearSection();
  TRegion* region = section.GetRegion();
  TPolygonArray* outline = region ? region->GetOutline() : nullptr;
  const TRodArray& rods = section.GetRodPositionArray();
  if (!outline || rods.empty())
    return 0;
  const double toMetres = 1 / GetBaseUnitInverse(uqLength);
  std::vector<double> levels;
  double top = -DBL_MAX, bottom = DBL_MAX;
  for (const auto& polygon : *outline)
    if (polygon)
      for (const T2DPoint& p : *polygon) {
        const double t = Dot(p, u);
        levels.push_back(t);
        top = std::max(top, t);
        bottom = std::min(bottom, t);
      }
  double lowest = DBL_MAX;
  for (const SRodPosition& rod : rods)
    lowest = std::min(lowest, Dot(rod.GetPosition(), u));
  // Bars only in the compressed half are no tension bars: that side has
  // no depth to measure.
  if (!(top > bottom) || !(top - lowest > (top - bottom) / 2))
    return 0;
  // The width is linear between the outline's levels: its least value over
  // the depth lies at one of them, each looked at from both sides.
  levels.push_back(lowest);
  std::sort(levels.begin(), levels.end());
  // Corners on one level up to rounding (a direction a hair off an axis)
  // are one level: a chord between them would cut the edge they bound.
  const double same = 1e-7 * (top - bottom), nudge = 1e-9 * (top - bottom);
  levels.erase(
      std::unique(levels.begin(), levels.end(), [same](double a, double b) { return b - a <= same; }),
      levels.end());
  double bw = DBL_MAX;
  for (size_t i = 0; i < levels.size(); ++i) {
    const double t = levels[i];
    if (t < lowest || t > top)
      continue;
    for (double at : {t - nudge, t + nudge})
      if (at > lowest && at < top)
        bw = std::min(bw, ChordWidth(*outline, u, at));
    if (i + 1 < levels.size() && levels[i + 1] > t && levels[i + 1] <= top)
      bw = std::min(bw, ChordWidth(*outline, u, (t + levels[i + 1]) / 2));
  }
  if (!(bw > 0) || bw == DBL_MAX)
    return 0;
  out.h = (top - bottom) * toMetres;
  out.d = (top - lowest) * toMetres;
  out.bw = bw * toMetres;
  for (const SRodPosition& rod : rods)
    if (top - Dot(rod.GetPosition(), u) > (top - bottom) / 2)
      out.asl += rod.multiplier * rod.GetNominalArea() / 1e6;
  for (IStirrupGroup* group : section.GetStirrupGroups())
    if (group && !group->IsExcluded())
      out.aswPerLength += group->GetShearAreaPerLength(stirrupDirection);
  return 1;
}

SEc2Shear ComputeEc2Shear(const SShearSection& s, double fck, double gammaC, double fywd, double cotMin,
                          double cotMax)
{
  SEc2Shear r;
  if (!(s.d > 0) || !(s.bw > 0) || !(fck > 0) || !(gammaC > 0))
    return r;
  const double fcd = 0.85 * fck * 1e6 / gammaC;
  const double nu1 = 0.6 * (1 - fck / 250); // (6.6N), alpha_cw 1
  r.z = 0.9 * s.d;
  const double strut = s.bw * r.z * nu1 * fcd;
  if (s.aswPerLength > 0 && fywd > 0) {
    // Steel and strut balance where omega (1 + cot^2) = 1.
    const double omega = s.aswPerLength * fywd / (s.bw * nu1 * fcd);
    const double balance = omega < 1 ? std::sqrt(1 / omega - 1) : 0.0;
    r.cotTheta = std::clamp(balance, cotMin, std::max(cotMin, cotMax));
    r.vRds = s.aswPerLength * r.z * fywd * r.cotTheta;
    r.vRdMax = strut / (r.cotTheta + 1 / r.cotTheta);
  }
  // (6.2.a) and (6.2.b) without axial force.
  const double dmm = s.d * 1000;
  const double k = std::min(1 + std::sqrt(200 / dmm), 2.0);
  const double rho = std::min(s.asl / (s.bw * s.d), 0.02);
  const double v = 0.18 / gammaC * k * std::cbrt(100 * rho * fck);
  const double vMin = 0.035 * std::pow(k, 1.5) * std::sqrt(fck);
  if (s.asl > 0)
    r.vRdc = std::max(v, vMin) * 1e6 * s.bw * s.d;
  r.vRd = std::max(std::min(r.vRds, r.vRdMax), r.vRdc);
  return r;
}

SCsaShear ComputeCsaShear(const SShearSection& s, double fc, double fy)
{
  constexpr double phiC = 0.65, phiS = 0.85, lambda = 1.0;
  SCsaShear r;
  if (!(s.d > 0) || !(s.bw > 0) || !(fc > 0))
    return r;
  r.dv = std::max(0.9 * s.d, 0.72 * s.h);
  const double root = std::min(std::sqrt(fc), 8.0);                  // 11.3.4
  const double minimum = fy > 0 ? 0.06 * root * s.bw / fy : DBL_MAX; // 11.2.8.2, per length
  const bool enough = s.aswPerLength > 0 && s.aswPerLength >= minimum;
  r.beta = enough ? 0.18 : 230 / (1000 + r.dv * 1000);
  r.vc = phiC * lambda * r.beta * root * 1e6 * s.bw * r.dv;
  if (s.aswPerLength > 0 && fy > 0)
    r.vs = phiS * s.aswPerLength * fy * 1e6 * r.dv / std::tan(35 * kPi / 180);
  r.vrMax = 0.25 * phiC * fc * 1e6 * s.bw * r.dv;
  r.vr = std::min(r.vc + r.vs, r.vrMax);
  return r;
}

int TXS_ShearChecker::GetShearPairs(int, double pairA[2], double pairB[2])
{
  pairA[0] = pairA[1] = pairB[0] = pairB[1] = 0;
  m_shear = SShearSection();
  TConcreteSection* section = GetSection();
  if (!section || !GetConcrete() || !GetReinforcement())
    return 0;
  const auto* beam = static_cast<IConcreteCheckBeam*>(GetObject());
  const T2DPoint plane = beam ? beam->GetSectionPlane() : T2DPoint(0.0, 1.0);
  // The depth and the longitudinal bars are those of the tension side of
  // the moment there; a moment of either sign gets the lesser resistance
  // of the two.
  const int bending = beam ? beam->GetBendingSign() : 0;
  SShearSection governing;
  double least = DBL_MAX;
  for (const double side : {1.0, -1.0}) {
    SShearSection measured;
    double a[2] = {}, b[2] = {};
    if (bending * side < 0 || !MeasureShearSection(*section, ScaleVector2D(side, plane), measured))
      continue;
    // A side that resists nothing (no bars in tension, no stirrups) is the
    // least of all.
    const double resistance = ComputePairs(measured, a, b) ? std::max(a[0], b[0]) : 0.0;
    if (resistance < least) {
      least = resistance;
      governing = measured;
    }
  }
  // Once more for the governing side, so that what the query leaves behind
  // is its own.
  if (least == DBL_MAX || !ComputePairs(governing, pairA, pairB))
    return 0;
  m_shear = governing;
  const double toBase = GetBaseUnitInverse(uqForce);
  for (double* v : {&pairA[0], &pairA[1], &pairB[0], &pairB[1]})
    *v *= toBase;
  return 1;
}

int TXS_ShearChecker::GetShearResistanceIn(const T2DPoint& direction, int side, int stirrupDirection,
                                           double& resistance)
{
  resistance = 0;
  TConcreteSection* section = GetSection();
  if (!section || !GetConcrete() || !GetReinforcement())
    return 0;
  bool measured = false;
  double least = DBL_MAX;
  for (const double s : {1.0, -1.0}) {
    SShearSection cut;
    double a[2] = {}, b[2] = {};
    if (side * s < 0 || !MeasureShearSection(*section, ScaleVector2D(s, direction), cut, stirrupDirection))
      continue;
    measured = true;
    least = std::min(least, ComputePairs(cut, a, b) ? std::max({0.0, a[0], b[0]}) : 0.0);
  }
  if (!measured)
    return 0;
  resistance = least * GetBaseUnitInverse(uqForce);
  return 1;
}

int TXS_ConcreteDataEC2::ComputePairs(const SShearSection& s, double pairA[2], double pairB[2])
{
  const TConcrete* concrete = GetConcrete();
  const TReinforcement* steel = GetReinforcement();
  m_last = ComputeEc2Shear(s, concrete->GetFck(), concrete->GetGammaC(), steel->GetFyd(), m_cotMin, m_cotMax);
  // Stirrups resist up to the strut; the concrete alone where it does more.
  pairA[0] = pairA[1] = std::min(m_last.vRds, m_last.vRdMax);
  pairB[0] = pairB[1] = m_last.vRdc;
  return m_last.vRd > 0;
}

int TXS_ConcreteDataCSA::ComputePairs(const SShearSection& s, double pairA[2], double pairB[2])
{
  const TConcrete* concrete = GetConcrete();
  const TReinforcement* steel = GetReinforcement();
  m_last = ComputeCsaShear(s, concrete->GetFck(), steel->GetFyk() / 1e6);
  pairA[0] = pairA[1] = m_last.vr;
  pairB[0] = pairB[1] = 0;
  return m_last.vr > 0;
}
