#include "rcsection/DomainBoundarySearch.h"

#include "foundation/NonlinearSolvers.h"
#include "foundation/Polygon.h"
#include "materials/Concrete.h"
#include "materials/Reinforcement.h"
#include "rcsection/DomainSolid.h"
#include "rcsection/ResistanceDomain.h"
#include "rcsection/SectionSolver.h"
#include "sections/Region.h"
#include "sections/Section.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {
const double kTiny = 1.1920928955078125e-07; // 2^-23
const double kZero = 2.220446049250313e-16;  // 2^-52
const double kPi = 3.14159265358979323846;

// Largest residual, against the larger pure-axial resistance, taken for a
// root of the boundary equations.
const double kRootTolerance = 1e-7;

T3DPoint Unit(const T3DPoint& v)
{
  const double l = v.Length();
  return l > 0 ? ScaleVector3D(1 / l, v) : v;
}

double Sign(double v)
{
  return v < 0 ? -1 : 1;
}

bool SameDirection(const T3DPoint& a, const T3DPoint& b)
{
  return std::fabs(a.x - b.x) <= kTiny && std::fabs(a.y - b.y) <= kTiny && std::fabs(a.z - b.z) <= kTiny;
}

// The spare domain rebuilt on the section of the domain being searched.
int RebuildSpare(TSafeBall& spare, const TSafeBall& domain)
{
  spare.SetSection(domain.GetConcrete(), domain.GetReinforcement(), domain.GetSection(), domain.GetRods(),
                   domain.GetSolver(), 1);
  spare.SetUnitConversion(0);
  spare.pointCount = 20;
  spare.directionCount = 20;
  return spare.Build(1);
}
// A point q on the ray from the origin along d: both zero. The other two
// components against the largest one of d, so that a direction with
// almost no N (or no moment) keeps the residuals in scale.
void DirectionResidual(const T3DPoint& q, const T3DPoint& d, double* f)
{
  const double qs[3] = {q.x, q.y, q.z}, ds[3] = {d.x, d.y, d.z};
  int k = 0;
  for (int i = 1; i < 3; ++i)
    if (std::fabs(ds[i]) > std::fabs(ds[k]))
      k = i;
  for (int i = 0, n = 1; i < 3; ++i)
    if (i != k)
      f[n++] = qs[i] - qs[k] * ds[i] / ds[k];
}

// A point q at the axis point's N, its moments about the axis point along
// the moment direction d: both zero.
void FixedNResidual(const T3DPoint& q, const T3DPoint& axis, const T3DPoint& d, double* f)
{
  const double y = q.y - axis.y, z = q.z - axis.z;
  f[1] = q.x - axis.x;
  f[2] = std::fabs(d.z) < std::fabs(d.y) ? z - y * d.z / d.y : y - z * d.y / d.z;
}
} // namespace

int TriangleWeights(const T3DPoint corners[3], T3DPoint* weights, const T3DPoint& p)
{
  auto area = [](const T3DPoint& a, const T3DPoint& b, const T3DPoint& c) {
    return b.Subtract(a).CrossProduct(c.Subtract(a)).Length();
  };
  const double whole = area(corners[0], corners[1], corners[2]);
  if (!(whole > 0))
    return 0;
  *weights = T3DPoint(area(p, corners[1], corners[2]) / whole, area(corners[0], p, corners[2]) / whole,
                      area(corners[0], corners[1], p) / whole);
  return 1;
}

long TDomainBoundarySearch::s_fallbacks = 0;
long TFixedNBoundarySearch::s_fallbacks = 0;

TSafeBall& GetRaySearchSpareDomain()
{
  static TSafeBall spare(1);
  return spare;
}

TSafeBall& GetFixedNSearchSpareDomain()
{
  static TSafeBall spare(1);
  return spare;
}

// ------------------------------------------------------------- shared

TDomainSearchBase::TDomainSearchBase(const TSafeBall* domain, TSectionSolver* solver, const T3DPoint& target)
    : m_domain(domain), m_solver(solver), m_target(target), m_ratio(DBL_MAX)
{
}

bool TDomainSearchBase::PrepareSolver()
{
  TSection* section = m_domain->GetSection();
  TConcrete* concrete = m_domain->GetConcrete();
  TReinforcement* steel = m_domain->GetReinforcement();
  if (!section || !section->GetRegion() || !concrete || !steel)
    return false;
  const double fcd = 0.85 * concrete->GetFcd(nullptr);
  const double fyd = steel->GetFyd();
  const double es = steel->GetElasticModulus();
  if (!(fcd > 0) || !(fyd > 0) || !(es > 0))
    return false;
  m_solver->SetSection(section->GetRegion(), m_domain->GetRods(), steel->GetN());
  m_solver->SetMaterialValues(fcd, fyd, es);
  return true;
}

double TDomainSearchBase::SectionSize() const
{
  T2DRect outline;
  outline.SetEmpty();
  if (const TPolygonArray* polygons = m_domain->GetSection()->GetRegion()->GetPolygonArray())
    GetPolygonsBounds(outline, *polygons);
  return outline.IsEmpty() ? 0 : std::max(outline.GetWidth(), outline.GetHeight());
}

void TDomainSearchBase::SelectMode(const T3DPoint& plane)
{
  const double m = std::max(std::fabs(plane.x), std::fabs(plane.y));
  if (std::fabs(plane.z) > m * SectionSize()) {
    m_mode = 2;
    m_sign = Sign(plane.z);
  } else if (std::fabs(plane.x) <= std::fabs(plane.y)) {
    m_mode = 1;
    m_sign = Sign(plane.y);
  } else {
    m_mode = 0;
    m_sign = Sign(plane.x);
  }
  m_current = plane;
}

int TDomainSearchBase::ConditionPlane(T3DPoint plane)
{
  TSection* section = m_domain->GetSection();

  // The neutral axis through the origin, and the far corners on its left.
  T2DPoint dir(1, 0);
  if (plane.x != 0 || plane.y != 0) {
    const double l = std::hypot(plane.x, plane.y);
    dir = T2DPoint(-plane.y / l, plane.x / l);
  }
  T2DPoint farOutline;
  section->GetBoundsAlong({0, 0}, dir, nullptr, &farOutline);
  T2DPoint farBars;
  if (const TRodArray* rods = m_domain->GetRods(); rods && !rods->empty()) {
    double x2 = -DBL_MAX, y2 = -DBL_MAX;
    for (const SRodPosition& r : *rods) {
      x2 = std::max(x2, r.x * dir.x + r.y * dir.y);
      y2 = std::max(y2, -r.x * dir.y + r.y * dir.x);
    }
    farBars = T2DPoint(x2 * dir.x - y2 * dir.y, x2 * dir.y + y2 * dir.x);
  }
  auto value = [&plane](const T2DPoint& p) { return plane.x * p.x + plane.y * p.y + plane.z; };
  if (value(farOutline) >= 0 && value(farBars) >= 0) {
    plane = T3DPoint(dir.y, -dir.x, 0);
    plane.z = -(plane.x * farBars.x + plane.y * farBars.y);
  }
  SelectMode(plane);
  return 1;
}

bool TDomainSearchBase::Evaluate(const T3DPoint& orientation, T3DPoint* plane, int* code, T3DPoint* forces)
{
  double ec, es;
  if (!m_domain->GetUltimatePlane(orientation.x, orientation.y, orientation.z, plane, &ec, &es, code))
    return false;
  double r[3];
  const T2DPoint ref = m_domain->GetReferencePoint();
  if (!m_solver->ComputeUltimateResultant(plane->x, plane->y, plane->z, r, &ref))
    return false;
  *forces = T3DPoint(r[0], r[1], r[2]);
  return true;
}

double TDomainSearchBase::ForceScale() const
{
  return std::max(m_compression.Length(), m_tension.Length());
}

bool TDomainSearchBase::IsRoot(int check, const double* f) const
{
  // The solver's own test is absolute, while the forces run to 1e6 N and the
  // integration's noise caps what it can reach: a step that stops on a
  // residual that small against the section's forces is a root all the same.
  if (check == nlConverged)
    return true;
  return std::max(std::fabs(f[1]), std::fabs(f[2])) <= kRootTolerance * ForceScale();
}

bool TDomainSearchBase::StartWhere(const T3DPoint& orientation,
                                   const std::function<bool(const T3DPoint&)>& isShort)
{
  // N grows with the offset c of the neutral axis, which runs over the
  // whole line as L tan(t).
  const double l = std::hypot(orientation.x, orientation.y);
  const double L = SectionSize();
  if (!(l > 0) || !(L > 0))
    return false;
  const double a = orientation.x / l, b = orientation.y / l;
  double low = -0.5 * kPi, high = 0.5 * kPi;
  for (int i = 0; i < 40; ++i) {
    const double t = 0.5 * (low + high);
    T3DPoint plane, q;
    int code;
    if (!Evaluate({a, b, L * std::tan(t)}, &plane, &code, &q))
      return false;
    (isShort(q) ? low : high) = t;
  }
  SelectMode({a, b, L * std::tan(0.5 * (low + high))});
  return true;
}

bool TDomainSearchBase::PolePoints()
{
  return Evaluate({0, 0, -1}, &m_compressionPlane, &m_compressionCode, &m_compression) &&
         Evaluate({0, 0, 1}, &m_tensionPlane, &m_tensionCode, &m_tension);
}

T3DPoint TDomainSearchBase::TrialPlane(const double* x) const
{
  const double s = m_sign;
  switch (m_mode) {
  case 0:
    return {s, s * x[1], s * x[2]};
  case 1:
    return {s * x[1], s, s * x[2]};
  default:
    return {s * x[1], s * x[2], s};
  }
}

void TDomainSearchBase::StartValues(double* x) const
{
  const T3DPoint& p = m_current;
  switch (m_mode) {
  case 0:
    x[1] = p.y / p.x;
    x[2] = p.z / p.x;
    break;
  case 1:
    x[1] = p.x / p.y;
    x[2] = p.z / p.y;
    break;
  default:
    x[1] = p.x / p.z;
    x[2] = p.y / p.z;
    break;
  }
}

// ----------------------------------------------------------- search A

bool TDomainBoundarySearch::Prepare(bool* degenerate)
{
  m_boundary = T3DPoint(0, 0, 0);
  m_direction = m_target;
  m_ratio = DBL_MAX;
  m_face = -1;
  *degenerate = m_target.Length() < 1e-8;
  if (*degenerate)
    return true;
  if (!PrepareSolver())
    return false;
  m_direction = Unit(m_direction);
  return true;
}

void TDomainBoundarySearch::SetPlane(const T3DPoint* plane)
{
  T3DPoint p;
  if (plane) {
    p = *plane;
  } else {
    // Working stresses of the load give the orientation to start from.
    m_solver->Solve(m_target.x, m_target.z, m_target.y);
    p = T3DPoint(m_solver->GetKx(), m_solver->GetKy(), m_solver->GetEps0());
  }
  ConditionPlane(p);
}

int TDomainBoundarySearch::FindBoundaryPoint()
{
  if (!PolePoints())
    return 0;
  if (SameDirection(m_direction, Unit(m_compression))) {
    m_boundary = m_compression;
    m_plane = m_compressionPlane;
    m_face = m_compressionCode;
    return 1;
  }
  if (SameDirection(m_direction, Unit(m_tension))) {
    m_boundary = m_tension;
    m_plane = m_tensionPlane;
    m_face = m_tensionCode;
    return 1;
  }
  if (m_direction.x > 0 && std::fabs(m_tension.x) < kTiny)
    return 0;
  if (SolveRay())
    return 1;
  // A start where the domain is flat (near a pure-axial end) leaves the
  // Newton solve no slope to follow: start again where the neutral axis of
  // the same direction brings the resultant onto the ray's side.
  return StartOnRay() && SolveRay();
}

bool TDomainBoundarySearch::StartOnRay()
{
  // In the plane of N and the ray's moment the resultant turns from the
  // pure-compression end to the pure-tension end: short of the ray while
  // it is still on the compression side of it.
  const T3DPoint d = m_direction;
  const double dm = std::hypot(d.y, d.z);
  if (!(dm > 0))
    return false;
  return StartWhere(m_current, [d, dm](const T3DPoint& q) {
    const double qm = (q.y * d.y + q.z * d.z) / dm;
    return d.x * qm - dm * q.x > 0;
  });
}

int TDomainBoundarySearch::SolveRay()
{
  double x[3];
  StartValues(x);
  const T3DPoint d = m_direction;
  auto residual = [this, d](int, const double* v, double* f) {
    T3DPoint plane, q;
    int code;
    if (!Evaluate(TrialPlane(v), &plane, &code, &q)) {
      f[1] = f[2] = 1e30;
      return;
    }
    DirectionResidual(q, d, f);
  };
  int check = nlFailed;
  SolveNewtonGlobal(x, 2, check, residual);
  if (!Evaluate(TrialPlane(x), &m_plane, &m_face, &m_boundary))
    return 0;
  if (Unit(m_boundary).Dot(d) < 0.95)
    return 0;
  double f[3];
  DirectionResidual(m_boundary, d, f);
  if (!IsRoot(check, f))
    return 0;
  m_boundary = ScaleVector3D(m_boundary.Dot(d), d);
  return 1;
}

int TDomainBoundarySearch::BuildFallbackDomain()
{
  return RebuildSpare(GetRaySearchSpareDomain(), *m_domain);
}

int TDomainBoundarySearch::Find(T3DPoint* boundary, double* ratio, int* face, T3DPoint* plane)
{
  if (!m_domain || !m_solver)
    return 0;
  *ratio = DBL_MAX;
  bool degenerate = false;
  if (!Prepare(&degenerate))
    return 0;
  if (degenerate)
    return 1;
  SetPlane(nullptr);
  if (!FindBoundaryPoint()) {
    ++s_fallbacks;
    if (!BuildFallbackDomain())
      return 0;
    TSafeBall& spare = GetRaySearchSpareDomain();
    T3DPoint rayBoundary, rayPlane;
    double rayRatio;
    int rayFace;
    if (!spare.GetRayRatio(m_target, &rayBoundary, &rayRatio, &rayFace, &rayPlane) || rayRatio == DBL_MAX)
      return 0;
    PrepareSolver();
    SetPlane(&rayPlane);
    if (!FindBoundaryPoint()) {
      *boundary = rayBoundary;
      *ratio = rayRatio;
      *face = rayFace;
      *plane = rayPlane;
      m_boundary = rayBoundary;
      m_ratio = rayRatio;
      return 1;
    }
  }
  // The truncation of the domain: no more than that share of the
  // pure-compression resistance.
  const double cap = m_domain->truncation * m_compression.x;
  if (cap > m_boundary.x && m_boundary.x != 0)
    m_boundary = ScaleVector3D(cap / m_boundary.x, m_boundary);
  m_ratio = m_boundary.Length() / m_target.Length();
  *boundary = m_boundary;
  *ratio = m_ratio;
  *face = m_face;
  *plane = m_plane;
  return 1;
}

int TDomainBoundarySearch::GetBoundaryPoint(T3DPoint* point)
{
  T3DPoint boundary, plane;
  double ratio;
  int face;
  if (!Find(&boundary, &ratio, &face, &plane) || ratio == DBL_MAX || ratio < 1)
    return 0;
  *point = boundary;
  return 1;
}

int TDomainBoundarySearch::FindPlaneForLoad(T3DPoint* result)
{
  T3DPoint boundary, plane;
  double ratio;
  int face;
  if (!Find(&boundary, &ratio, &face, &plane) || ratio == DBL_MAX || ratio < 1)
    return 0;
  const double bl = boundary.Length();
  if (!(bl > 0))
    return 0;
  T3DPoint current = ScaleVector3D(m_target.Length() / bl, plane);
  const T2DPoint ref = m_domain->GetReferencePoint();
  auto forcesOf = [this, &ref](const T3DPoint& p, T3DPoint& f) {
    double r[3];
    if (!m_solver->ComputeUltimateResultant(p.x, p.y, p.z, r, &ref))
      return false;
    f = T3DPoint(r[0], r[1], r[2]);
    return true;
  };
  T3DPoint f;
  if (!forcesOf(current, f))
    return 0;
  double lastLength = 0;
  for (int pass = 0; pass < 10 && f.Subtract(m_target).Length() > 0.01; ++pass) {
    const double scale = lastLength > 1e-6 ? 1 / lastLength : 1;
    double x[4] = {0, current.x * scale, current.y * scale, current.z * scale};
    const T3DPoint target = m_target;
    auto residual = [&](int, const double* v, double* out) {
      T3DPoint q;
      if (!forcesOf(ScaleVector3D(1 / scale, T3DPoint(v[1], v[2], v[3])), q)) {
        out[1] = out[2] = out[3] = 1e30;
        return;
      }
      out[1] = q.x - target.x;
      out[2] = q.y - target.y;
      out[3] = q.z - target.z;
    };
    int check = nlFailed;
    SolveNewtonGlobal(x, 3, check, residual);
    lastLength = T3DPoint(x[1], x[2], x[3]).Length();
    current = ScaleVector3D(1 / scale, T3DPoint(x[1], x[2], x[3]));
    if (!forcesOf(current, f))
      return 0;
  }
  m_boundary = f;
  if (f.Subtract(m_target).Length() >= 0.01)
    return 0;
  *result = current;
  return 1;
}

// ----------------------------------------------------------- search C

void TFixedNBoundarySearch::SetPlane(const T3DPoint& moments)
{
  // Elastic plane of the moments alone, turned into the ultimate plane of
  // the same neutral axis.
  m_solver->SolveElastic(0, moments.z, moments.y);
  T3DPoint plane;
  double ec, es;
  int code;
  plane.z = 0;
  m_domain->GetUltimatePlane(m_solver->GetKx(), m_solver->GetKy(), m_solver->GetEps0(), &plane, &ec, &es,
                             &code);
  m_orientation = plane;
  ConditionPlane(plane);
}

bool TFixedNBoundarySearch::StartAtN(double N)
{
  return StartWhere(m_orientation, [N](const T3DPoint& q) { return q.x < N; });
}

int TFixedNBoundarySearch::SolveAlong(const T3DPoint& axis, const T3DPoint& d)
{
  if (SolveFrom(axis, d))
    return 1;
  // A start where the domain is flat (every bar yielded, say) leaves the
  // Newton solve no slope to follow: start again at the load's N.
  return StartAtN(axis.x) && SolveFrom(axis, d);
}

int TFixedNBoundarySearch::SolveFrom(const T3DPoint& axis, const T3DPoint& d)
{
  double x[3];
  StartValues(x);
  const double N = axis.x;
  auto residual = [this, axis, d](int, const double* v, double* f) {
    T3DPoint plane, q;
    int code;
    if (!Evaluate(TrialPlane(v), &plane, &code, &q)) {
      f[1] = f[2] = 1e30;
      return;
    }
    FixedNResidual(q, axis, d, f);
  };
  int check = nlFailed;
  SolveNewtonGlobal(x, 2, check, residual);
  if (!Evaluate(TrialPlane(x), &m_plane, &m_face, &m_boundary))
    return 0;
  const T3DPoint arm = m_boundary.Subtract(axis);
  if (Unit(arm).Dot(d) < 0.95)
    return 0;
  if (std::fabs(N) > 0.001 && std::fabs(m_boundary.x - N) / std::fabs(N) >= 0.001)
    return 0;
  double f[3];
  FixedNResidual(m_boundary, axis, d, f);
  if (!IsRoot(check, f))
    return 0;
  const double length = arm.Dot(d);
  m_boundary.y = axis.y + d.y * length;
  m_boundary.z = axis.z + d.z * length;
  return 1;
}

int TFixedNBoundarySearch::FindBoundaryPoint()
{
  if (!PolePoints())
    return 0;
  const T3DPoint& d = m_momentDirection;
  if (std::fabs(d.y) <= kTiny && std::fabs(d.z) <= kTiny) {
    if (m_target.x < 0) {
      m_boundary = m_compression;
      m_plane = m_compressionPlane;
      m_face = m_compressionCode;
      return 1;
    }
    if (m_target.x > 0) {
      m_boundary = m_tension;
      m_plane = m_tensionPlane;
      m_face = m_tensionCode;
      return 1;
    }
    return 0;
  }
  if (m_target.x < m_compression.x || m_target.x > m_tension.x)
    return 0;
  ChooseAxisPoint();
  if (m_fromChord) {
    const T3DPoint moments(0, m_target.y - m_axisPoint.y, m_target.z - m_axisPoint.z);
    if (moments.Length() <= kTiny * ForceScale())
      return 0;
    m_momentDirection = Unit(moments);
    SetPlane(moments);
  }
  return SolveAlong(m_axisPoint, m_momentDirection);
}

void TFixedNBoundarySearch::ChooseAxisPoint()
{
  // Where the bars lie off the centroid the slice at N need not hold the
  // point of no moment, near the pure-tension end above all. The chord
  // between the two pure-axial points runs inside the domain: its point at
  // N is a centre to measure from when the point of no moment is outside.
  const T3DPoint span = m_tension.Subtract(m_compression);
  if (!(span.x > 0))
    return;
  const T3DPoint chord = m_compression.Add(ScaleVector3D((m_target.x - m_compression.x) / span.x, span));
  const T3DPoint offset(0, -chord.y, -chord.z);
  if (offset.Length() <= kTiny * ForceScale())
    return;
  const T3DPoint orientation = m_orientation, start = m_current;
  const int mode = m_mode;
  const double sign = m_sign;
  SetPlane(offset);
  const T3DPoint axis(m_target.x, chord.y, chord.z);
  // Measured from the chord also when the search cannot tell: that point
  // is inside whatever the slice.
  if (!SolveAlong(axis, Unit(offset)) || m_boundary.Subtract(axis).Length() < offset.Length()) {
    m_axisPoint = axis;
    m_fromChord = true;
  } else {
    m_orientation = orientation;
    m_current = start;
    m_mode = mode;
    m_sign = sign;
  }
}

int TFixedNBoundarySearch::BuildFallbackDomain()
{
  return RebuildSpare(GetFixedNSearchSpareDomain(), *m_domain);
}

int TFixedNBoundarySearch::Find(T3DPoint* boundary, double* ratio, int* face, T3DPoint* plane)
{
  if (!m_domain || !m_solver)
    return 0;
  *ratio = DBL_MAX;
  m_axisPoint = T3DPoint(m_target.x, 0, 0);
  m_boundary = T3DPoint(0, 0, 0);
  m_momentDirection = T3DPoint(0, m_target.y, m_target.z);
  m_ratio = DBL_MAX;
  m_face = -1;
  m_fromChord = false;
  if (m_momentDirection.Length() < kTiny && std::fabs(m_target.x) < kTiny)
    return 1;
  if (!PrepareSolver())
    return 0;
  m_momentDirection = Unit(m_momentDirection);
  SetPlane(m_target);
  if (FindBoundaryPoint()) {
    const double divisor = m_target.Subtract(m_axisPoint).Length();
    if (divisor > kZero)
      m_ratio = m_boundary.Subtract(m_axisPoint).Length() / divisor;
    else if (m_axisPoint.Length() > kZero)
      m_ratio = m_domain->truncation * m_boundary.Length() / m_axisPoint.Length();
    *boundary = m_boundary;
    *ratio = m_ratio;
    *face = m_face;
    *plane = m_plane;
    return 1;
  }
  ++s_fallbacks;
  if (!BuildFallbackDomain())
    return 0;
  const TSafeBall& spare = GetFixedNSearchSpareDomain();
  if (!m_fromChord)
    return spare.GetPlaneRayRatio(m_target, boundary, ratio, face, plane);
  const TRayHit hit = CastDomainRay(*spare.GetDomainSolid(), m_axisPoint, m_target.Subtract(m_axisPoint));
  if (!hit.face)
    return 0;
  *boundary = hit.boundary;
  *ratio = hit.ratio;
  spare.InterpolateFaceData(hit.face, hit.boundary, face, plane);
  return 1;
}
