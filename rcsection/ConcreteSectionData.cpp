/*
 * Answers stress and resistance questions for a concrete section, with or without a beam, by
 * handing its outline and bars to a section solver. Init must come first: it ties the checker to
 * section, beam and design data and settles the two catalogue indices through which the materials
 * are looked up. GetExtremeFibres does the solving, and both the check of a force record and the
 * resisting moments are built on its four values. The last beam's material indices are also kept
 * file-wide, shared by all checkers, until a Reset clears them.
 */
#include "rcsection/ConcreteSectionData.h"

#include <cfloat>
#include <cmath>

#include "foundation/Units.h"
#include "materials/MaterialCatalogues.h"
#include "materials/SteelHangerProperty.h"
#include "materials/StirrupShapes.h"
#include "rcsection/SectionSolver.h"

namespace {

// Written only when Init takes the design data from a beam; -1 means no beam has supplied an index
// since the last Reset.
int g_lastConcrete = -1;
int g_lastReinforcement = -1;
int StirrupZoneFrame(TRegion& region, int zone, T2DRect& frame, double& angle)
{
  return GetHangerFrameInRegion(&region, zone, frame, angle);
}

THangerFrameQuery g_frameQuery = &StirrupZoneFrame;

} // namespace

// Splits the moment into parts along and across the plane and compares them, so the length of the
// plane vector cancels out. With plane (0, 1) and M2 = 100 the threshold is 0.01: M1 = 0.005 does
// not count as across, M1 = 0.02 does. A zero moment gives false.
bool IsMomentAcross(const double* forces, const T2DPoint& plane)
{
  const double along = forces[FORCE_M1] * plane.x + forces[FORCE_M2] * plane.y;
  const double across = forces[FORCE_M2] * plane.x - forces[FORCE_M1] * plane.y;
  return std::fabs(across) > 1e-4 * std::fabs(along);
}

int GetLastConcreteIndex()
{
  return g_lastConcrete;
}

int GetLastReinforcementIndex()
{
  return g_lastReinforcement;
}

// Null restores the default query instead of switching the lookup off.
void SetHangerFrameQuery(THangerFrameQuery query)
{
  g_frameQuery = query ? query : &StirrupZoneFrame;
}

// The design data is borrowed from the beam or the caller: it is never
// deleted here.
TXS_ConcreteData::~TXS_ConcreteData()
{
  m_memberKind = 1;
}

void TXS_ConcreteData::Init(void* object, TConcreteSection* section, void* data)
{
  // The base keeps its earlier object or data when null is passed, so the tests below look at the
  // members and not only at the arguments.
  TExtSectionData::Init(object, section, data);
  if (object)
    m_memberKind = Beam()->GetMemberType() == 2 ? 2 : 1;
  if (!m_data && m_object) {
    m_data = Beam()->GetDesignData();
    g_lastConcrete = Beam()->GetConcreteIndex();
    g_lastReinforcement = Beam()->GetReinforcementIndex();
  }
  // Data handed in by the caller brings no indices of its own; the checker then takes those of the
  // last beam read, or -1 after a Reset.
  if (m_data) {
    m_concreteIndex = g_lastConcrete;
    m_reinforcementIndex = g_lastReinforcement;
  }
}

void TXS_ConcreteData::Reset()
{
  TExtSectionData::Reset();
  m_concreteIndex = -1;
  m_reinforcementIndex = -1;
  m_reference = T2DPoint();
  g_lastConcrete = -1;
  g_lastReinforcement = -1;
}

// Fetches the data late if Init found none, without touching the indices. The member is a void
// pointer, so whatever was passed to Init must really be an IBeamDesignData pointer.
IBeamDesignData* TXS_ConcreteData::GetDesignData()
{
  if (!m_data && m_object)
    m_data = Beam()->GetDesignData();
  return static_cast<IBeamDesignData*>(m_data);
}

TConcrete* TXS_ConcreteData::GetConcrete() const
{
  return TheConcreteCatalogue().GetAt(m_concreteIndex);
}

TReinforcement* TXS_ConcreteData::GetReinforcement() const
{
  return TheReinforcementCatalogue().GetAt(m_reinforcementIndex);
}

// Fills values and points with the largest and smallest concrete stress, then the largest and
// smallest bar stress; compression is negative. Returns 0, with the arrays unwritten, when there
// is no region or no solution.
int TXS_ConcreteData::GetExtremeFibres(int, const double* forces, double values[4], T2DPoint points[4],
                                       TSectionSolver& solver, bool nonLinear)
{
  TConcreteSection* section = GetSection();
  TReinforcement* steel = GetReinforcement();
  if (!section || !section->GetRegion())
    return 0;
  TRodArray& rods = section->GetRodPositionArray();
  const double n = steel ? steel->GetN() : 0.0;
  solver.SetSection(section->GetRegion(), &rods, n);
  // The solver's My varies along y, its Mz along x, each compressing the
  // positive side: M2 and M1 of the record.
  const double N = forces[FORCE_N], My = forces[FORCE_M2], Mz = forces[FORCE_M1];
  if (!(nonLinear ? solver.Solve(N, My, Mz) : solver.SolveElastic(N, My, Mz)))
    return 0;

  // The smallest value starts at 0, so it is never positive: vertices at 2 and 5 give 5 and 0. The
  // stress is a plane, so its extremes over a polygon lie at vertices and testing those is enough.
  double hi = -DBL_MAX, lo = 0.0;
  T2DPoint hiPoint, loPoint;
  if (TPolygonArray* polys = section->GetRegion()->GetOutline())
    for (const auto& p : *polys)
      if (p)
        for (const T2DPoint& v : *p) {
          double value = solver.GetPlaneValue(v.x, v.y);
          if (std::fabs(value) <= 1e-7)
            value = 0;
          if (value > hi) {
            hi = value;
            hiPoint = v;
          }
          if (value < lo) {
            lo = value;
            loPoint = v;
          }
        }
  if (hi == -DBL_MAX)
    hi = 0;
  // Cracked concrete carries no tension, so 3 and -8 become 0 and -8. The points still name the
  // vertices found.
  if (nonLinear) {
    hi = std::min(hi, 0.0);
    lo = std::min(lo, 0.0);
  }
  values[0] = hi;
  values[1] = lo;
  points[0] = hiPoint;
  points[1] = loPoint;

  double barHi = 0, barLo = 0;
  T2DPoint barHiPoint, barLoPoint;
  if (!rods.empty()) {
    barHi = -DBL_MAX;
    barLo = DBL_MAX;
    for (const SRodPosition& rod : rods) {
      // The plane value times the modular ratio is the bar stress: 4 with n = 15 gives 60. Without
      // reinforcement n is 0 and so are the bar values.
      const double value = solver.GetPlaneValue(rod.x, rod.y) * n;
      if (value > barHi) {
        barHi = value;
        barHiPoint = {rod.x, rod.y};
      }
      if (value < barLo) {
        barLo = value;
        barLoPoint = {rod.x, rod.y};
      }
    }
  }
  values[2] = barHi;
  values[3] = barLo;
  points[2] = barHiPoint;
  points[3] = barLoPoint;
  return 1;
}

// The limits are filled before anything can fail, so they are set even when 0 is returned; a
// missing material gives a limit of 0.
int TXS_ConcreteData::GetExtremeValues(const double* forces, double* concrete, double* steel,
                                       double* concreteLimit, double* steelLimit)
{
  *concrete = 0;
  *steel = 0;
  TConcrete* c = GetConcrete();
  TReinforcement* s = GetReinforcement();
  *concreteLimit = c ? c->GetAllowableStress(0) : 0.0;
  *steelLimit = s ? s->GetAllowableStress() : 0.0;
  TConcreteSection* section = GetSection();
  if (!section)
    return 0;
  if (section->GetRodPositionArray().empty()) {
    T2DPoint p;
    double largest, smallest;
    // The qualified call skips the override that would offer the query to the current checker.
    // Here a nonzero result means failure.
    if (section->TSection::GetExtremeStress(TConcreteSection::kCheckQuantity, forces, true, p, largest) ||
        section->TSection::GetExtremeStress(TConcreteSection::kCheckQuantity, forces, false, p, smallest))
      return 0;
    *concrete = std::fabs(largest) > std::fabs(smallest) ? largest : smallest;
    return 1;
  }
  TSectionSolver solver;
  if (IBeamDesignData* data = GetDesignData())
    data->ConfigureSolver(solver);
  // The bars on the line of the design plane stand for a record that bends
  // the section in that plane alone; a moment across it bends them where
  // they are, with their own lever arms, and the concrete of its own
  // outline: an L-shaped beam is no longer the T it is restrained as.
  if (Beam() && Beam()->GetMemberType() != 2 && IsMomentAcross(forces, Beam()->GetSectionPlane())) {
    solver.SetReferenceDirection(false, Beam()->GetSectionPlane());
    solver.SetDrawnOutline(true);
  }
  double v[4];
  T2DPoint points[4];
  if (!GetExtremeFibres(0, forces, v, points, solver, true))
    return 0;
  // The concrete value of larger magnitude: after the cracked solution
  // V[0] is the least compressed fibre (0), V[1] the most compressed.
  *concrete = std::fabs(v[0]) > std::fabs(v[1]) ? v[0] : v[1];
  *steel = std::max(v[2], v[3]);
  return 1;
}

// Solves one trial moment per sign and scales it. Without axial force the stresses grow in
// proportion to the moment, so the smaller ratio of limit to stress gives the resistance: ratios
// 2.5 for concrete and 2 for steel give twice the trial moment. Both materials are required.
int TXS_ConcreteData::GetResistingMoments(double* positive, double* negative, int mode)
{
  *positive = 0;
  *negative = 0;
  TConcrete* c = GetConcrete();
  TReinforcement* s = GetReinforcement();
  if (!c || !s || !GetSection())
    return 0;
  TSectionSolver solver;
  const IConcreteCheckBeam* beam = Beam();
  // The beam's own plane, the one its forces are checked in; otherwise the
  // depth (mode 0) or the width.
  T2DPoint plane(1.0, 0.0);
  if (mode == -1 && beam)
    plane = beam->GetSectionPlane();
  else if (mode == 0)
    plane = T2DPoint(0.0, 1.0);
  solver.SetReferenceDirection(true, plane);
  // The moment of that plane (M2 along y, M1 along x), positive where it
  // compresses the face the plane points to.
  const bool alongY = std::fabs(plane.y) >= std::fabs(plane.x);
  // For plane (0, -1) the moment is M2 and the sense -1, so the positive trial is applied as a
  // negative M2.
  const int k = alongY ? FORCE_M2 : FORCE_M1;
  const double sense = (alongY ? plane.y : plane.x) < 0 ? -1.0 : 1.0;
  const double fc = c->GetAllowableStress(0) * GetBaseUnitInverse(uqStress);
  const double fs = s->GetAllowableStress() * GetBaseUnitInverse(uqStress);
  const double M = 1000 * GetBaseUnitInverse(uqMoment);
  for (int i = 0; i < 2; ++i) {
    const double moment = i == 0 ? -M : M;
    double forces[6] = {};
    forces[k] = sense * moment;
    double v[4];
    T2DPoint points[4];
    if (!GetExtremeFibres(0, forces, v, points, solver, true))
      return 0;
    const double r = std::min(fc / v[1], fs / v[2]);
    (i == 0 ? *negative : *positive) = r * moment;
  }
  return 1;
}

int TXS_ConcreteData::CombineShearPairs(double* p, double* q)
{
  // Pairs {50, 30} and {40, 60} give p = 50 and q = -60: the larger of each direction, the second
  // returned negative.
  double a[2], b[2];
  // A resistance that cannot be given is no resistance of zero.
  if (!GetShearPairs(0, a, b)) {
    *p = *q = 0;
    return 0;
  }
  *p = std::max({0.0, a[0], b[0]});
  *q = -std::max({0.0, a[1], b[1]});
  return 1;
}

// Gives no resistances; the 0 makes CombineShearPairs report that it has none.
int TXS_ConcreteData::GetShearPairs(int, double pairA[2], double pairB[2])
{
  pairA[0] = pairA[1] = pairB[0] = pairB[1] = 0;
  return 0;
}

int TXS_ConcreteData::GetStirrupFrameSize(double* a, double* b, int plane)
{
  TConcreteSection* section = GetSection();
  if (!section || !section->GetRegion())
    return 0;
  int zone = 0;
  if (!IsHangerSectionSupported(section->GetRegionType(), plane, &zone))
    return 0;
  T2DRect frame;
  double angle = 0;
  if (!g_frameQuery || !g_frameQuery(*section->GetRegion(), zone, frame, angle))
    return 0;
  // A frame 300 wide and 500 high gives a = 500, b = 300 for plane 0 and the reverse for plane 2.
  // A frame turned by a quarter swaps them once more.
  const double width = frame.x2 - frame.x1, height = frame.y2 - frame.y1;
  if (plane == 0) {
    *b = width;
    *a = height;
  } else if (plane == 2) {
    *a = width;
    *b = height;
  } else {
    return 0;
  }
  if (std::fabs(angle - std::acos(0.0)) < 1.1920928955078125e-07)
    std::swap(*a, *b);
  return 1;
}

int TXS_ConcreteData::ResetMarks(int, int, int, int, int, int, int)
{
  // INT_MAX marks a free slot, so it cannot serve as a mark itself.
  for (int i = 0; i < 5; ++i) {
    m_values[i] = 0;
    m_marks[i] = INT_MAX;
  }
  return 0;
}

void TXS_ConcreteData::SetMark(int i, int mark, double value)
{
  if (i < 0 || i >= 5)
    return;
  m_marks[i] = mark;
  m_values[i] = value;
}

// Counts up to the first free slot, so marks must be set without gaps: slots 0, 1 and 3 count as
// 2.
int TXS_ConcreteData::CountMarks() const
{
  int n = 0;
  while (n < 5 && m_marks[n] != INT_MAX)
    ++n;
  return n;
}
