/*
 * Relates axial force and biaxial bending on a concrete section with bars to a plane eps0 + kx*x +
 * ky*y, negative in compression, working in both directions. SolveElastic and Solve go from loads
 * to the plane, which is then a concrete stress, with steel counted n times. The resultant methods
 * go from a given plane back to a force and two moments, by integrating polygons, mesh faces or
 * stress-law bands and adding the bars as points. The plane is shared state: the two solvers and
 * the ultimate, mesh and law resultants overwrite it, and the fibre scans, the lever arm ratio and
 * the compressed zone moment read it. The steel and concrete integrals come from
 * ComputeSectionProperties, which must run before the methods that reuse them.
 */
#include "rcsection/SectionSolver.h"

#include <cfloat>
#include <cmath>

#include "foundation/RegionCutting.h"
#include "foundation/Units.h"
#include "materials/MaterialCatalogues.h"
#include "sections/Region.h"

namespace {

using TPointList = std::vector<T2DPoint>;

// Strain at which the concrete parabola reaches full fcd; more compressed fibres stay at fcd.
constexpr double kEpsC2 = -0.002;

// Integrals of the polygon (closed) by the triangles it makes with the origin.
TAreaMoments PolygonMoments(const TPointList& poly, const T2DPoint& shift = {0, 0})
{
  TAreaMoments sum, t;
  const std::size_t n = poly.size();
  // Clipping may leave nothing or a mere line; fewer than three points count as zero area, so
  // callers need not test for an empty piece.
  if (n < 3)
    return sum;
  const T2DPoint o(0, 0);
  // The fan of triangles from the origin also holds for a polygon that does not contain the
  // origin, because triangles seen the other way round count negative and cancel the excess.
  for (std::size_t i = 0; i < n; ++i) {
    TriangleSectionProperties(o, poly[i] - shift, poly[(i + 1) % n] - shift, t);
    sum.Add(t);
  }
  return sum;
}

TPointList ToList(const TPolygon2D& p)
{
  return TPointList(p.begin(), p.end());
}

// The part of the polygon where the plane is negative. Edges whose ends
// are both on the positive side add nothing; with closedAtZero an end at 0
// counts as positive too.
TPointList ClipNegative(const TPointList& poly, double kx, double ky, double c, bool closedAtZero)
{
  TPointList out;
  const std::size_t n = poly.size();
  for (std::size_t i = 0; i < n; ++i) {
    const T2DPoint& p = poly[i];
    T2DPoint q = poly[(i + 1) % n];
    const double a = c + kx * p.x + ky * p.y;
    const double b = c + kx * q.x + ky * q.y;
    // Each pass emits the end of its edge, not the start. With closedAtZero false, an edge that
    // comes from the positive side and ends exactly on the line still emits that end, so the
    // corner stays in the piece.
    if (a >= 0 && (closedAtZero ? b >= 0 : b > 0))
      continue;
    // A strict change of sign, so b - a cannot be zero. With a = 1 and b = -3, t is 0.25 and the
    // crossing lies a quarter of the way from p to q. Entering the negative side emits the
    // crossing and then q; leaving it emits the crossing instead of q.
    if (a * b < 0) {
      const double t = -a / (b - a);
      const T2DPoint x(p.x + t * (q.x - p.x), p.y + t * (q.y - p.y));
      if (b < 0)
        out.push_back(x);
      else
        q = x;
    }
    out.push_back(q);
  }
  return out;
}

void AddRodForce(double f, const T2DPoint& p, double& N, double& sx, double& sy)
{
  N += f;
  sx += f * p.x;
  sy += f * p.y;
}

// N, integral sigma*x, integral sigma*y.
struct TStressSum {
  double N = 0, sx = 0, sy = 0;

  void AddForce(double f, const T2DPoint& p) { AddRodForce(f, p, N, sx, sy); }
  // The stress ax*x + ay*y + k0 over a piece with the integrals m.
  void AddLinear(double ax, double ay, double k0, const TAreaMoments& m)
  {
    // Integrates the linear stress times 1, y and x, so each sum needs moments one degree higher
    // than the stress: m[3] is the xy integral, m[4] that of x squared, m[5] that of y squared.
    N += ax * m.m[1] + ay * m.m[2] + k0 * m.m[0];
    sy += ax * m.m[3] + ay * m.m[5] + k0 * m.m[2];
    sx += ax * m.m[4] + ay * m.m[3] + k0 * m.m[1];
  }
};

// Expects entries 7, 8 and 9 (integrals of y squared, x squared and xy) to be filled, and derives
// the principal moments 10 and 11 and the angle 14 from them.
void FillPrincipal(TSectionProps& r)
{
  const double iyy = r[7], ixx = r[8], ixy = r[9];
  double h = std::sqrt((iyy - ixx) * (iyy - ixx) + 4 * ixy * ixy) / 2;
  // The sign keeps entry 10 paired with entry 7 and entry 11 with entry 8, so they are not sorted
  // by size. With 2, 6 and no product moment, h becomes -2 and the results are 2 and 6, not 6 and
  // 2.
  if (iyy - ixx < 0)
    h = -h;
  r[10] = (iyy + ixx) / 2 + h;
  r[11] = (iyy + ixx) / 2 - h;
  // Without the test, a section with no product moment but entry 7 below entry 8 would get a
  // quarter turn out of atan2 instead of 0.
  r[14] = std::fabs(ixy) < 1e-6 ? 0.0 : std::atan2(-2 * ixy, iyy - ixx) / 2;
}

} // namespace

TSectionSolver::TSectionSolver() = default;

TSectionSolver::TSectionSolver(TRegion* region, TRodArray* rods, double n) : m_region(region), m_n(n), m_rods(rods) {}

TSectionSolver::~TSectionSolver() = default;

// Keeps the pointers, so the region and the bars must outlive their use here. The plane and the
// bars' extra strain plane go back to zero, while material values, stress laws, mesh and reference
// direction stay as they were.
void TSectionSolver::SetSection(TRegion* region, TRodArray* rods, double n)
{
  m_region = region;
  m_rods = rods;
  m_n = n;
  FreeVertexValues();
  m_kx = m_ky = m_eps0 = 0.0;
  ClearStrainPlane();
}

// fyd and es must share a unit, since their quotient is used directly as the yield strain. A zero
// in any of the three makes the ultimate and mesh resultants return 0.
void TSectionSolver::SetMaterialValues(double fcd, double fyd, double es)
{
  m_fcd = fcd;
  m_fyd = fyd;
  m_es = es;
}

// Switches on the projection of the bars onto a line through the origin; a zero direction switches
// it off.
void TSectionSolver::SetReferenceDirection(bool use, const T2DPoint& direction)
{
  if (use && !(direction.x == 0 && direction.y == 0)) {
    const double len = std::sqrt(direction.GetSquaredLength());
    // RodPoint relies on a unit axis: it multiplies by the axis twice, so another length would
    // scale the bars' positions by its square.
    m_referenceAxis = len > 1e-10 ? ScaleVector2D(1 / len, direction) : direction;
    m_useReference = true;
  } else {
    m_useReference = false;
  }
}

// Empties the array handed in by the caller, not a copy of it.
void TSectionSolver::ClearReinforcement()
{
  if (m_rods)
    m_rods->clear();
}

void TSectionSolver::SetRodStrainPlane(double ax, double ay, double a0)
{
  m_rodAx = ax;
  m_rodAy = ay;
  m_rodA0 = a0;
}

void TSectionSolver::ClearStrainPlane()
{
  SetRodStrainPlane(0, 0, 0);
}

// Takes over the settings, laws and current plane of the other solver but not its section, nor its
// computed properties. A later SetSection zeroes the copied plane and the copied bar strain plane
// again.
void TSectionSolver::Assign(const TSectionSolver& o)
{
  m_n = o.m_n;
  m_kx = o.m_kx;
  m_ky = o.m_ky;
  m_eps0 = o.m_eps0;
  m_fcd = o.m_fcd;
  m_fyd = o.m_fyd;
  m_es = o.m_es;
  m_rodAx = o.m_rodAx;
  m_rodAy = o.m_rodAy;
  m_rodA0 = o.m_rodA0;
  m_concreteLaw = o.m_concreteLaw;
  m_steelLaw = o.m_steelLaw;
  m_useReference = o.m_useReference;
  m_drawnOutline = o.m_drawnOutline;
  m_referenceAxis = o.m_referenceAxis;
  m_mesh = o.m_mesh;
  m_faceWeights = o.m_faceWeights;
  m_rodFactors = o.m_rodFactors;
  m_region = nullptr;
  m_rods = nullptr;
  FreeVertexValues();
}

// A mesh that is not null diverts ComputeUltimateResultant to the mesh summation. Weights go by
// face index; factors come in pairs per bar, compression first and then tension. Entries beyond
// the end of either list count as 1.
void TSectionSolver::SetMesh(const TSectionMesh* mesh, std::vector<double> faceWeights, std::vector<double> rodFactors)
{
  m_mesh = mesh;
  m_faceWeights = std::move(faceWeights);
  m_rodFactors = std::move(rodFactors);
}

// The bar's place as the integrals see it. With the axis (0.6, 0.8), a bar at (1, 2) has s = 0.6 +
// 1.6 = 2.2 and moves to (1.32, 1.76).
T2DPoint TSectionSolver::RodPoint(const SRodPosition& rod) const
{
  if (!m_useReference)
    return {rod.x, rod.y};
  const double s = rod.x * m_referenceAxis.x + rod.y * m_referenceAxis.y;
  return ScaleVector2D(s, m_referenceAxis);
}

// Chooses the contours for most integrals; null without a region, which callers take as no
// concrete.
const TPolygonArray* TSectionSolver::Polygons() const
{
  if (!m_region)
    return nullptr;
  return m_drawnOutline ? m_region->GetOutline() : m_region->GetPolygonArray();
}

// ---------------------------------------------------------------- properties

void TSectionSolver::ComputeSteelProperties()
{
  m_steel = TSectionProps();
  if (!m_rods)
    return;
  double as = 0, sx = 0, sy = 0, iyy = 0, ixx = 0, ixy = 0;
  for (const SRodPosition& rod : *m_rods) {
    const T2DPoint p = RodPoint(rod);
    const double a = rod.GetScaledArea();
    as += a;
    sx += a * p.x;
    sy += a * p.y;
    iyy += a * p.y * p.y;
    ixx += a * p.x * p.x;
    ixy += a * p.x * p.y;
  }
  // Moments are about the section origin and already multiplied by n, so they can be added
  // straight to the concrete integrals. Entries 10 and 11 merely repeat 7 and 8 here; they are not
  // principal values.
  m_steel[4] = m_n * as;
  m_steel[5] = m_n * sy;
  m_steel[6] = m_n * sx;
  m_steel[7] = m_steel[10] = m_n * iyy;
  m_steel[8] = m_steel[11] = m_n * ixx;
  m_steel[9] = m_n * ixy;
  m_steel[14] = std::fabs(ixy) < 1e-6 ? 0.0 : std::atan2(-2 * ixy, iyy - ixx) / 2;
  // The centroid is a quotient of plain bar sums, so n does not enter; without steel area it stays
  // at zero.
  if (as != 0) {
    m_steel[2] = sx / as;
    m_steel[3] = sy / as;
  }
}

// Unlike ComputeSteelProperties, gives the second moments about the bars' own centroid, hence the
// two passes, and writes to the caller's record. Returns 1 when the product moment vanishes, which
// includes having no bars, and 0 otherwise.
int TSectionSolver::ComputeRodProperties(TSectionProps& out) const
{
  out = TSectionProps();
  if (!m_rods)
    return 1;
  double as = 0, sx = 0, sy = 0;
  for (const SRodPosition& rod : *m_rods) {
    const T2DPoint p = RodPoint(rod);
    const double a = rod.GetScaledArea();
    as += a;
    sx += a * p.x;
    sy += a * p.y;
  }
  const T2DPoint c = as != 0 ? T2DPoint(sx / as, sy / as) : T2DPoint(0, 0);
  double iyy = 0, ixx = 0, ixy = 0;
  for (const SRodPosition& rod : *m_rods) {
    T2DPoint d = T2DPoint(rod.x, rod.y) - c;
    // The centroid already lies on the reference axis, so projecting the difference equals
    // projecting the bar first and subtracting afterwards.
    if (m_useReference)
      d = ScaleVector2D(d.x * m_referenceAxis.x + d.y * m_referenceAxis.y, m_referenceAxis);
    const double a = rod.GetScaledArea();
    iyy += a * d.y * d.y;
    ixx += a * d.x * d.x;
    ixy += a * d.x * d.y;
  }
  out[2] = c.x;
  out[3] = c.y;
  out[4] = m_n * as;
  out[7] = out[10] = m_n * iyy;
  out[8] = out[11] = m_n * ixx;
  out[9] = m_n * ixy;
  out[14] = std::fabs(ixy) < 1e-6 ? 0.0 : std::atan2(-2 * ixy, iyy - ixx) / 2;
  return std::fabs(ixy) < 1e-6 ? 1 : 0;
}

void TSectionSolver::ComputeSectionProperties(bool withHomogenised)
{
  m_concrete = TSectionProps();
  m_homogenised = TSectionProps();
  TAreaMoments sum;
  if (const TPolygonArray* polys = Polygons())
    for (const auto& p : *polys)
      if (p)
        sum.Add(PolygonMoments(ToList(*p)));
  // The triangle integrals and the property record are ordered differently: entry 5 is the
  // integral of y and entry 6 that of x, the reverse of m[1] and m[2]. Second moments of the
  // concrete stay about the section origin.
  const double* m = sum.m;
  m_concrete[4] = m[0];
  m_concrete[5] = m[2];
  m_concrete[6] = m[1];
  m_concrete[7] = m[5];
  m_concrete[8] = m[4];
  m_concrete[9] = m[3];
  FillPrincipal(m_concrete);
  if (m[0] != 0) {
    m_concrete[2] = m[1] / m[0];
    m_concrete[3] = m[2] / m[0];
  }
  ComputeSteelProperties();
  if (!withHomogenised)
    return;

  TSectionProps& h = m_homogenised;
  // Steel is added to the full concrete area; the concrete at a bar's place is not taken off.
  // First moments stay about the origin, whereas the second moments below are about the
  // homogenised centroid.
  h[4] = m_concrete[4] + m_steel[4];
  h[5] = m_concrete[5] + m_steel[5];
  h[6] = m_concrete[6] + m_steel[6];
  const T2DPoint c = h[4] != 0 ? T2DPoint(h[6] / h[4], h[5] / h[4]) : T2DPoint(0, 0);
  h[2] = c.x;
  h[3] = c.y;
  // Integrated afresh with the centroid as shift, so that the bars and the concrete refer to the
  // same point.
  TAreaMoments about;
  if (const TPolygonArray* polys = Polygons())
    for (const auto& p : *polys)
      if (p)
        about.Add(PolygonMoments(ToList(*p), c));
  double iyy = about.m[5], ixx = about.m[4], ixy = about.m[3];
  if (m_rods)
    for (const SRodPosition& rod : *m_rods) {
      T2DPoint d = T2DPoint(rod.x, rod.y) - c;
      if (m_useReference)
        d = ScaleVector2D(d.x * m_referenceAxis.x + d.y * m_referenceAxis.y, m_referenceAxis);
      const double a = m_n * rod.GetScaledArea();
      iyy += a * d.y * d.y;
      ixx += a * d.x * d.x;
      ixy += a * d.x * d.y;
    }
  h[7] = iyy;
  h[8] = ixx;
  h[9] = ixy;
  FillPrincipal(h);
}

// -------------------------------------------------------------- linear system

int TSectionSolver::SolvePlaneSystem(const double q[3], const double r[3], double out[3], const double loads[3])
{
  // Solves a symmetric system by square-root factors, eliminating eps0, then kx, then ky. q holds
  // area, y and x integrals; r holds xy, y squared and x squared; loads hold force, then the y and
  // x stress moments; out is eps0, kx, ky. On failure, out and the stored plane are untouched but
  // the vertex values are already freed.
  FreeVertexValues();
  const double A = q[0], Sy = q[1], Sx = q[2];
  const double Ixy = r[0], Iyy = r[1], Ixx = r[2];
  if (A < 0)
    return 0;
  const double a = std::sqrt(A);
  if (a == 0)
    return 0;
  const double l2 = Sy / a, l3 = Sx / a;
  double d3, m;
  // Ixx - l3*l3 is the second moment about the centroid line across x; the root and the division
  // below need it positive.
  if (l3 * l3 < Ixx && std::fabs(Ixx) >= 1.1920928955078125e-07) {
    d3 = std::sqrt(Ixx - l3 * l3);
    m = (Ixy - l2 * l3) / d3;
  } else {
    // A section without extent across x: a tiny fixed pivot keeps the
    // system solvable and its x-gradient is dropped below.
    d3 = 1.52587890625e-05;
    m = 7.62939453125e-06;
  }
  // What remains of Iyy once the other two unknowns are eliminated; negative means the integrals
  // fit no real section, and the solve is refused.
  const double d = Iyy - l2 * l2 - m * m;
  if (d < 0)
    return 0;
  const double d2 = std::sqrt(d);
  const double y1 = loads[0] / a;
  const double y3 = (loads[2] - y1 * l3) / d3;
  const double rest = loads[1] - y1 * l2 - y3 * m;
  double ky;
  // With no stiffness left for ky, the system is solvable if no load remains for it, and ky is
  // then taken as 0.
  if (d2 != 0)
    ky = rest / d2 / d2;
  else if (rest == 0)
    ky = 0;
  else
    return 0;
  double kx = (y3 - ky * m) / d3;
  if (std::fabs(Ixx) < 1e-10)
    kx = 0;
  const double eps0 = (y1 - kx * l3 - ky * l2) / a;
  out[0] = eps0;
  out[1] = kx;
  out[2] = ky;
  m_eps0 = eps0;
  m_kx = kx;
  m_ky = ky;
  // Stores the plane at the vertices, one list per polygon. A null polygon gets an empty list so
  // that the indices still match the region's.
  if (const TPolygonArray* polys = Polygons())
    for (const auto& p : *polys) {
      std::vector<double> values;
      if (p)
        for (const T2DPoint& v : *p)
          values.push_back(GetPlaneValue(v.x, v.y));
      m_vertexValues.push_back(std::move(values));
    }
  return 1;
}

// Builds the matrix terms for the next pass of Solve from the concrete that the current plane
// compresses. Bars count in full on both sides of the neutral line, and m_steel must be up to
// date.
void TSectionSolver::ComputeCompressedProperties(double q[3], double r[3])
{
  TAreaMoments sum;
  if (const TPolygonArray* polys = Polygons())
    for (const auto& p : *polys)
      if (p)
        sum.Add(PolygonMoments(ClipNegative(ToList(*p), m_kx, m_ky, m_eps0, true)));
  q[0] = sum.m[0] + m_steel[4];
  q[1] = sum.m[2] + m_steel[5];
  q[2] = sum.m[1] + m_steel[6];
  r[0] = sum.m[3] + m_steel[9];
  r[1] = sum.m[5] + m_steel[7];
  r[2] = sum.m[4] + m_steel[8];
}

// ---------------------------------------------------------- working stresses

namespace {
bool LoadsVanish(double N, double My, double Mz)
{
  // Compares after conversion by the unit factors, so the tolerance does not depend on the
  // internal units.
  const double u3 = GetBaseUnitInverse(uqForce), u4 = GetBaseUnitInverse(uqMoment);
  return std::fabs(N * u3) < 1e-8 && std::fabs(My * u4) < 1e-8 && std::fabs(Mz * u4) < 1e-8;
}
} // namespace

// Treats concrete as carrying tension too, so one solve is enough. Vanishing loads return 1 with a
// zero plane, after the section properties have been computed.
int TSectionSolver::SolveElastic(double N, double My, double Mz)
{
  m_kx = m_ky = m_eps0 = 0.0;
  ComputeSectionProperties(true);
  if (LoadsVanish(N, My, Mz))
    return 1;
  // The whole homogenised section about its own centroid, product moment
  // included, so that an unsymmetric section carries its loads too.
  const TSectionProps& h = m_homogenised;
  const double xc = h[2], yc = h[3];
  const double q[3] = {h[4], 0.0, 0.0};
  const double r[3] = {h[9], h[7], h[8]};
  // Moments are given about the section origin and carry the opposite sign of the stress
  // integrals; subtracting N times the centroid moves them there. About its own centroid the
  // section has no first moments, hence the zeros in q.
  const double loads[3] = {N, -My - N * yc, -Mz - N * xc};
  double out[3];
  if (!SolvePlaneSystem(q, r, out, loads)) {
    m_kx = m_ky = m_eps0 = 0.0;
    return 0;
  }
  // Back to the section origin.
  m_eps0 = out[0] - out[1] * xc - out[2] * yc;
  m_kx = out[1];
  m_ky = out[2];
  // SolvePlaneSystem filled these values from the plane about the centroid, so they are recomputed
  // now that eps0 refers to the origin. Null polygons have empty lists and are never dereferenced.
  for (std::size_t i = 0; i < m_vertexValues.size(); ++i) {
    const TPolygon2D* p = (*Polygons())[i].get();
    for (std::size_t j = 0; j < m_vertexValues[i].size(); ++j)
      m_vertexValues[i][j] = GetPlaneValue((*p)[static_cast<int>(j)].x, (*p)[static_cast<int>(j)].y);
  }
  return 1;
}

// Cracked section without concrete tension: starts from the full section, then repeatedly keeps
// the concrete the last plane compresses and solves again until the plane settles. Vanishing loads
// return 1 before any property is computed.
int TSectionSolver::Solve(double N, double My, double Mz)
{
  m_kx = m_ky = m_eps0 = 0.0;
  if (LoadsVanish(N, My, Mz))
    return 1;
  ComputeSectionProperties(true);
  const double xB = m_concrete[2], yB = m_concrete[3];
  // Here the moments act about the concrete centroid, unlike in SolveElastic, and N times that
  // centroid brings them to the origin, where q and r are taken.
  const double loads[3] = {N, -My + N * yB, -Mz + N * xB};
  double q[3] = {m_concrete[4] + m_steel[4], m_concrete[5] + m_steel[5], m_concrete[6] + m_steel[6]};
  double r[3] = {m_concrete[9] + m_steel[9], m_concrete[7] + m_steel[7], m_concrete[8] + m_steel[8]};
  double out[3];
  if (!SolvePlaneSystem(q, r, out, loads))
    return 0;
  const double t = 1e-5 / (100 * GetBaseUnitInverse(uqForce));
  // Starting at 1 keeps the first convergence test from accepting the uncracked plane.
  double c[3] = {1, 1, 1};
  for (int k = 0;;) {
    if (c[0] <= t && c[1] <= t && c[2] <= t)
      return 1;
    const double previous[3] = {m_eps0, m_kx, m_ky};
    ComputeCompressedProperties(q, r);
    if (!SolvePlaneSystem(q, r, out, loads)) {
      // A pass that cannot be solved leaves the last plane that could be, whereas running out of
      // passes below leaves a zero plane.
      m_eps0 = previous[0];
      m_kx = previous[1];
      m_ky = previous[2];
      return 0;
    }
    for (int i = 0; i < 3; ++i) {
      // The change is relative unless the new value is below 1e-5 in size, where dividing would
      // blow it up. From 0.0021 to 0.002 it is 0.0001 / 0.002 = 0.05.
      c[i] = std::fabs(previous[i] - out[i]);
      if (std::fabs(out[i]) >= 1e-5)
        c[i] /= std::fabs(out[i]);
    }
    ++k;
    const double size = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    // Written as a negated comparison so that a NaN ends the loop as well as an overflow. A result
    // is accepted after at most 100 passes.
    if (k > 100 || !(size <= 8.988465674311579e307)) {
      m_kx = m_ky = m_eps0 = 0.0;
      return 0;
    }
  }
}

int TSectionSolver::ScanConcreteFibres(bool compressionOnly, double* maxValue, double* minValue)
{
  // The minimum starts at 0, so a section wholly in tension reports 0 as its lowest value; the
  // maximum may be negative when the whole outline is compressed.
  double hi = -DBL_MAX, lo = 0.0;
  if (m_region)
    if (TPolygonArray* polys = m_region->GetOutline())
      for (const auto& p : *polys)
        if (p)
          for (const T2DPoint& v : *p) {
            double value = GetPlaneValue(v.x, v.y);
            // Rounding noise near the neutral line is taken as exactly zero.
            if (std::fabs(value) <= 1e-7)
              value = 0;
            hi = std::max(hi, value);
            lo = std::min(lo, value);
          }
  if (hi == -DBL_MAX)
    hi = 0;
  if (compressionOnly) {
    // Cuts off tension: vertex values of 3 and -5 give a maximum of 0 and a minimum of -5.
    hi = std::min(hi, 0.0);
    lo = std::min(lo, 0.0);
  }
  *maxValue = hi;
  *minValue = lo;
  return 1;
}

int TSectionSolver::ScanReinforcement(double* maxStress, double* minStress)
{
  if (!m_rods || m_rods->empty()) {
    *maxStress = *minStress = 0;
    return 0;
  }
  double hi = -DBL_MAX, lo = DBL_MAX;
  for (const SRodPosition& rod : *m_rods) {
    // The plane holds concrete stress, so a bar at the same place carries n times that value.
    const double s = m_n * GetPlaneValue(rod.x, rod.y);
    hi = std::max(hi, s);
    lo = std::min(lo, s);
  }
  *maxStress = hi;
  *minStress = lo;
  return 1;
}

// ----------------------------------------------------------------- resultants

void TSectionSolver::FinishResultant(double N, double sx, double sy, double out[3],
                                     const T2DPoint* referencePoint) const
{
  // The order is force, then the moment from the x arms, then the one from the y arms. Solve takes
  // the same two the other way round: its My goes with y and its Mz with x.
  out[0] = N;
  out[1] = -sx;
  out[2] = -sy;
  if (referencePoint) {
    // Moments about the point: -integral sigma*(x - x0) = second + N*x0.
    out[1] += N * referencePoint->x;
    out[2] += N * referencePoint->y;
  }
}

// Works on the plane passed in and leaves the stored one alone. Since the plane itself is the
// stress, the clipped concrete can be integrated in closed form; moments come out about the
// section origin.
int TSectionSolver::ComputeCrackedResultant(double kx, double ky, double eps0, double out[3])
{
  TStressSum sum;
  if (const TPolygonArray* polys = Polygons())
    for (const auto& p : *polys)
      if (p)
        sum.AddLinear(kx, ky, eps0, PolygonMoments(ClipNegative(ToList(*p), kx, ky, eps0, false)));
  if (m_rods)
    for (const SRodPosition& rod : *m_rods) {
      const T2DPoint p = RodPoint(rod);
      sum.AddForce(m_n * (eps0 + kx * p.x + ky * p.y) * rod.GetScaledArea(), p);
    }
  FinishResultant(sum.N, sum.sx, sum.sy, out, nullptr);
  return 1;
}

// Takes the bar's own law first, then its catalogue steel, then an elastic-plastic line. Callers
// set the sign from the strain, so a bar's own law has to return a magnitude as the other two do.
// The last branch divides by m_es, which callers check beforehand.
double TSectionSolver::GetSteelStress(const SRodPosition& rod, double strain, int lawFlag) const
{
  if (rod.stressLaw)
    return rod.stressLaw(rod, strain);
  if (rod.materialIndex >= 0)
    if (const TReinforcement* steel = TheReinforcementCatalogue().GetAt(rod.materialIndex))
      return std::fabs(steel->GetStress(strain, lawFlag));
  const double fyd = m_fyd * GetBaseUnitInverse(uqStress);
  // The yield strain needs no unit factor because both values share a unit. With fyd 400 and es
  // 200000 it is 0.002, so a strain of 0.0005 gives a quarter of fyd.
  const double eyd = m_fyd / m_es;
  if (std::fabs(strain) <= eyd)
    return std::fabs(strain) * fyd / eyd;
  return fyd;
}

int TSectionSolver::ComputeUltimateResultant(double kx, double ky, double eps0, double out[3],
                                             const T2DPoint* referencePoint)
{
  if (m_mesh)
    return ComputeMeshResultant(kx, ky, eps0, out, referencePoint);
  if (m_fcd == 0 || m_fyd == 0 || m_es == 0)
    return 0;
  const double fcd = m_fcd * GetBaseUnitInverse(uqStress);
  m_kx = kx;
  m_ky = ky;
  m_eps0 = eps0;

  // Parabola coefficients of sigma / fcd in x and y.
  const double D = kEpsC2 * kEpsC2, F = eps0 / kEpsC2;
  const double cxx = kx * kx / D, cyy = ky * ky / D, cxy = 2 * kx * ky / D;
  const double cx = 2 * kx / kEpsC2 * (F - 1), cy = 2 * ky / kEpsC2 * (F - 1), c0 = F * (F - 2);

  double N = 0, sx = 0, sy = 0;
  if (const TPolygonArray* polys = Polygons())
    for (const auto& p : *polys) {
      if (!p)
        continue;
      const TPointList compressed = ClipNegative(ToList(*p), kx, ky, eps0, false);
      TPointList rect, para;
      const double shifted = eps0 - kEpsC2;
      const std::size_t n = compressed.size();
      // A uniform strain of exactly kEpsC2 would put every vertex in both lists below and count
      // the concrete twice, so it goes to the constant part alone.
      if (kx == 0 && ky == 0 && shifted == 0) {
        rect = compressed;
      } else {
        for (std::size_t i = 0; i < n; ++i) {
          const T2DPoint& P = compressed[i];
          const T2DPoint& Q = compressed[(i + 1) % n];
          const double a = shifted + kx * P.x + ky * P.y;
          const double b = shifted + kx * Q.x + ky * Q.y;
          // Splits the compressed piece where the strain passes kEpsC2. The crossing belongs to
          // both parts, as does a vertex exactly on the line, so the two share an edge and do not
          // overlap.
          if (a * b < 0 && b != a) {
            const double t = -a / (b - a);
            const T2DPoint X(P.x + t * (Q.x - P.x), P.y + t * (Q.y - P.y));
            rect.push_back(X);
            para.push_back(X);
          }
          if (b <= 0)
            rect.push_back(Q);
          if (b >= 0)
            para.push_back(Q);
        }
      }
      const TAreaMoments r = PolygonMoments(rect);
      // Constant part at full compression; the minus sign is needed because areas are positive and
      // compression is negative.
      N -= fcd * r.m[0];
      sy -= fcd * r.m[2];
      sx -= fcd * r.m[1];
      const TAreaMoments m = PolygonMoments(para);
      // m: 0 A, 1 x, 2 y, 3 xy, 4 x2, 5 y2, 6 xy2, 7 x2y, 8 x3, 9 y3
      N += fcd * (cxx * m.m[4] + cyy * m.m[5] + cxy * m.m[3] + cx * m.m[1] + cy * m.m[2] + c0 * m.m[0]);
      // Multiplying the parabola by x raises each term by one degree, which is why third moments
      // are needed here and in the next line.
      sx += fcd * (cxx * m.m[8] + cyy * m.m[6] + cxy * m.m[7] + cx * m.m[4] + cy * m.m[3] + c0 * m.m[1]);
      sy += fcd * (cxx * m.m[7] + cyy * m.m[9] + cxy * m.m[6] + cx * m.m[3] + cy * m.m[5] + c0 * m.m[2]);
    }
  if (m_rods)
    for (const SRodPosition& rod : *m_rods) {
      const T2DPoint p = RodPoint(rod);
      const double eps = eps0 + kx * p.x + ky * p.y;
      const double s = GetSteelStress(rod, eps, 0);
      AddRodForce((eps > 0 ? s : -s) * rod.GetScaledArea(), p, N, sx, sy);
    }
  FinishResultant(N, sx, sy, out, referencePoint);
  return 1;
}

int TSectionSolver::ComputeMeshResultant(double kx, double ky, double eps0, double out[3],
                                         const T2DPoint* referencePoint)
{
  if (m_fcd == 0 || m_fyd == 0 || m_es == 0 || !m_mesh)
    return 0;
  const double fcd = m_fcd * GetBaseUnitInverse(uqStress);
  m_kx = kx;
  m_ky = ky;
  m_eps0 = eps0;
  double N = 0, sx = 0, sy = 0;
  for (std::size_t i = 0; i < m_mesh->faces.size(); ++i) {
    const auto& f = m_mesh->faces[i];
    const T2DPoint c = ScaleVector2D(1.0 / 3, f[0] + f[1] + f[2]);
    // A face counts whole or not at all, by the strain at its centroid, and carries the full fcd
    // if compressed. The result therefore moves in steps as the plane shifts, and a finer mesh
    // makes them smaller.
    if (eps0 + kx * c.x + ky * c.y >= 0)
      continue;
    const double w = i < m_faceWeights.size() ? m_faceWeights[i] : 1.0;
    TAreaMoments t;
    TriangleSectionProperties(f[0], f[1], f[2], t);
    N -= fcd * w * t.m[0];
    sy -= fcd * w * t.m[2];
    sx -= fcd * w * t.m[1];
  }
  if (m_rods)
    for (std::size_t j = 0; j < m_rods->size(); ++j) {
      const SRodPosition& rod = (*m_rods)[j];
      const T2DPoint p = RodPoint(rod);
      const double eps = eps0 + kx * p.x + ky * p.y;
      double v = GetSteelStress(rod, eps, 1);
      // The stress is a magnitude: the strain tells compression (first
      // factor) from tension (second).
      const std::size_t k = 2 * j + (eps > 0 ? 1 : 0);
      if (k < m_rodFactors.size())
        v *= m_rodFactors[k];
      if (eps <= 0)
        v = -v;
      AddRodForce(v * rod.GetScaledArea(), p, N, sx, sy);
    }
  FinishResultant(N, sx, sy, out, referencePoint);
  return 1;
}

int TSectionSolver::ComputeLawResultant(double kx, double ky, double eps0, double out[3],
                                        const T2DPoint* referencePoint)
{
  const TPieceFunction& cl = m_concreteLaw;
  if (cl.GetSize() < 2 || m_steelLaw.GetSize() < 2)
    return 0;
  // Each band divides by its strain width, so the law's strains must strictly increase; otherwise
  // 0 is returned with out and the stored plane unchanged.
  for (int j = 0; j + 1 < cl.GetSize(); ++j)
    if (cl[j + 1].x <= cl[j].x)
      return 0;
  m_kx = kx;
  m_ky = ky;
  m_eps0 = eps0;
  constexpr double tiny = 2.220446e-16;
  double N = 0, sx = 0, sy = 0;
  // Within one segment of the law the stress is linear in x and y, so the concrete is cut into
  // strain bands and each is integrated exactly. Concrete strained beyond either end of the law
  // carries nothing.
  for (int j = 0; j + 1 < cl.GetSize(); ++j) {
    const double e0 = cl[j].x, e1 = cl[j + 1].x;
    const double slope = (cl[j + 1].y - cl[j].y) / (e1 - e0);
    // Stress over the band: slope*kx*x + slope*ky*y + k0.
    const double ax = slope * kx, ay = slope * ky, k0 = slope * (eps0 - e0) + cl[j].y;
    if (const TPolygonArray* polys = Polygons())
      for (const auto& p : *polys) {
        if (!p)
          continue;
        const TPointList poly = ToList(*p);
        TPointList band;
        const std::size_t n = poly.size();
        for (std::size_t i = 0; i < n; ++i) {
          const T2DPoint& P = poly[i];
          const T2DPoint& Q = poly[(i + 1) % n];
          const double a = eps0 + kx * P.x + ky * P.y;
          const double b = eps0 + kx * Q.x + ky * Q.y;
          if (e0 - tiny <= a && a < e1 + tiny)
            band.push_back(P);
          if (b == a)
            continue;
          // An edge may cross both limits of the band, and the crossings must be added in the
          // order they are met to keep the outline in sequence. Strains 0 to 4 with limits 1 and 3
          // give points at 0.25 and 0.75; the way back meets 3 first.
          const double first = b > a ? e0 : e1, second = b > a ? e1 : e0;
          for (double level : {first, second})
            if ((a - level) * (b - level) < 0) {
              const double t = (level - a) / (b - a);
              band.emplace_back(P.x + t * (Q.x - P.x), P.y + t * (Q.y - P.y));
            }
        }
        TStressSum bandSum;
        bandSum.AddLinear(ax, ay, k0, PolygonMoments(band));
        N += bandSum.N;
        sx += bandSum.sx;
        sy += bandSum.sy;
      }
  }
  if (m_rods)
    for (const SRodPosition& rod : *m_rods) {
      const T2DPoint p = RodPoint(rod);
      // Bars get an extra strain on top of the section's plane, set by SetRodStrainPlane; the
      // concrete does not.
      const double eps = eps0 + kx * p.x + ky * p.y + m_rodAx * p.x + m_rodAy * p.y + m_rodA0;
      double stress;
      int segment;
      if (!m_steelLaw.GetValue(eps, stress, segment))
        continue;
      // The stress keeps the sign the law gives it, so unlike in the ultimate resultant the law
      // itself must be negative in compression.
      AddRodForce(stress * rod.GetScaledArea(), p, N, sx, sy);
    }
  FinishResultant(N, sx, sy, out, referencePoint);
  return 1;
}

// -------------------------------------------------------------------- helpers

int TSectionSolver::GetCutFirstMoment(bool aboutX, const T2DPoint& start, double* firstMoment,
                                      double* chordLength, const T2DPoint& direction)
{
  *firstMoment = 0;
  *chordLength = 0;
  // Both results are already zero here, so a missing region or a failed cut leaves defined values
  // beside the 0 returned.
  if (!m_region)
    return 0;
  TPolygonArray* outline = m_region->GetOutline();
  if (!outline)
    return 0;
  T2DSegment line;
  line.start = start;
  line.vector = direction;
  TPolygonArray pieces;
  T2DPointArray chord;
  if (!CutRegionByLine(line, *outline, pieces, chord))
    return 0;
  if (chord.GetSize() >= 2)
    *chordLength = Distance2D(chord[0], chord[1]);
  double s = 0;
  for (const auto& piece : pieces)
    if (piece) {
      const int n = piece->GetSize();
      for (int i = 0; i < n; ++i) {
        const T2DPoint& a = (*piece)[i];
        const T2DPoint& b = (*piece)[(i + 1) % n];
        // Signed triangle with the origin, whose centroid is a third of the sum of its two other
        // corners. The moment is thus about the section's axes, not about the cut line; aboutX
        // takes x as the arm.
        const double area = 0.5 * (a.x * b.y - b.x * a.y);
        s += area * (aboutX ? (a.x + b.x) / 3 : (a.y + b.y) / 3);
      }
    }
  if (m_rods) {
    const double len = std::sqrt(direction.GetSquaredLength());
    const T2DPoint u = len > 1e-10 ? ScaleVector2D(1 / len, direction) : direction;
    for (const SRodPosition& rod : *m_rods) {
      const T2DPoint p = RodPoint(rod);
      // Signed distance from the cut, positive to the left of the direction. For a cut from the
      // origin along (1, 0) it is simply the bar's y; bars on the line count too.
      const double localY = -(p.x - start.x) * u.y + (p.y - start.y) * u.x;
      if (localY >= 0)
        s += m_n * rod.GetScaledArea() * (aboutX ? p.x : p.y);
    }
  }
  *firstMoment = s;
  return 1;
}

// Needs a plane from an earlier solve; a uniform one has no neutral line and returns 0. The result
// is the second moment over the first moment about that line, divided by 0.9.
int TSectionSolver::GetCrackedLeverArmRatio(double* ratio)
{
  const double g = std::sqrt(m_kx * m_kx + m_ky * m_ky);
  if (g == 0)
    return 0;
  // y' = distance from the neutral line, positive on the compressed side.
  const double ux = -m_kx / g, uy = -m_ky / g, y0 = m_eps0 / g;
  double S = 0, I = 0;
  if (const TPolygonArray* polys = Polygons())
    for (const auto& p : *polys)
      if (p) {
        const TPointList clipped = ClipNegative(ToList(*p), m_kx, m_ky, m_eps0, false);
        TPointList local;
        // Turns and shifts the piece so that the neutral line becomes the local x axis. It is a
        // pure rotation, so the orientation and the sign of the areas survive.
        for (const T2DPoint& v : clipped)
          local.emplace_back(uy * v.x - ux * v.y, ux * v.x + uy * v.y - y0);
        const TAreaMoments m = PolygonMoments(local);
        S += m.m[2];
        I += m.m[5];
      }
  if (m_rods)
    for (const SRodPosition& rod : *m_rods) {
      const T2DPoint p = RodPoint(rod);
      const double yl = ux * p.x + uy * p.y - y0;
      const double a = m_n * rod.GetScaledArea();
      // Compressed bars alone enter the first moment, while those in tension also add to the
      // second moment of the cracked section.
      if (GetPlaneValue(rod.x, rod.y) < 0)
        S += yl * a;
      I += yl * yl * a;
    }
  if (S == 0)
    return 0;
  *ratio = I / (0.9 * S);
  return 1;
}

// Difference between the moment of the compressed concrete about the level y = line.y and that of
// a force a at the concrete centroid's height together with a moment b; it is zero when the two
// balance. Bars are left out, and m_concrete must have been computed.
double TSectionSolver::GetCompressedZoneMoment(const T2DPoint& line, double a, double b)
{
  const double d = line.y;
  double result = -((m_concrete[3] - d) * a + b);
  if (const TPolygonArray* polys = Polygons())
    for (const auto& p : *polys)
      if (p) {
        // The x gradient is passed as zero, so the zone is bounded by a line of constant y.
        const TAreaMoments m = PolygonMoments(ClipNegative(ToList(*p), 0.0, m_ky, m_eps0, true));
        // Integral of (m_eps0 + m_ky*y)*(y - d) multiplied out into area, first and second moments
        // in y.
        result += -m_eps0 * d * m.m[0] + (m_eps0 - d * m_ky) * m.m[2] + m_ky * m.m[5];
      }
  return result;
}
