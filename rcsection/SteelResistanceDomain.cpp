/*
 * Computes a section's plastic interaction surface, plus its elastic forces and plane.
 * BuildDomainSolid sweeps a neutral line across the section for each meridian angle, turns the
 * planes into force points through GetPlasticForces and stitches the meridians into a solid whose
 * vertices keep those planes. GetRayRatio cuts that solid with a load ray and blends the planes of
 * the face it hits, so it needs a successful build first. The force methods and GetRayRatio leave
 * their plane in m_plane for GetPlane.
 */
#include "rcsection/SteelResistanceDomain.h"

#include "foundation/SectionProps.h"
#include "foundation/Units.h"
#include "rcsection/DomainSolid.h"
#include "sections/Region.h"
#include "sections/Section.h"

#include <cfloat>
#include <cmath>

namespace {
const double kPi = 3.14159265358979323846;
const double kZeroValue = 2.220446049250313e-16; // 2^-52
const double kStressUnit = 5;

// Adds the integrals of the closed polygon through the fan from the origin.
void AddPolygonMoments(const std::vector<T2DPoint>& points, TAreaMoments& sum)
{
  const std::size_t n = points.size();
  for (std::size_t k = 0; n >= 3 && k < n; ++k) {
    TAreaMoments t;
    // The modulo closes the outline; fewer than three points add nothing, so a cut that leaves one
    // side empty needs no special case.
    TriangleSectionProperties({0, 0}, points[k], points[(k + 1) % n], t);
    sum.Add(t);
  }
}

T3DPoint AboutReference(double N, double sx, double sy, const T2DPoint* reference)
{
  // Without a reference the moments stay about the section origin. N = 10 at x = 2 gives sx = 20
  // and a moment of -20; about xr = 2 it becomes -20 + 10 * 2 = 0.
  T3DPoint f(N, -sx, -sy);
  if (reference) {
    // Moments about (xr, yr): M + N r, as the section solver takes them.
    f.y += N * reference->x;
    f.z += N * reference->y;
  }
  return f;
}

T2DPoint Centroid(TSection* section)
{
  const TSectionProps& p = section->GetRegion()->GetPropertyBlock();
  return {p[TSectionProps::CentroidX], p[TSectionProps::CentroidY]};
}
} // namespace

TSteelSafeBall::TSteelSafeBall(TSection* section, double fy)
{
  Init(section, fy);
}

TSteelSafeBall::~TSteelSafeBall() = default;

// Keeps a solid and meridians built earlier, so BuildDomainSolid has to run again before they
// match the new section and strength.
void TSteelSafeBall::Init(TSection* section, double fy)
{
  m_section = section;
  m_fy = fy;
  ClearPlane();
}

void TSteelSafeBall::GetPlane(double* kx, double* ky, double* eps0, int normalise) const
{
  T3DPoint p = m_plane;
  if (normalise)
    NormalizeByLeading(&p);
  *kx = p.x;
  *ky = p.y;
  *eps0 = p.z;
}

int TSteelSafeBall::GetPlasticForces(double kx, double ky, double eps0, T3DPoint* forces, const T2DPoint* reference)
{
  m_plane = T3DPoint(kx, ky, eps0);
  if (!m_section || !m_section->GetRegion())
    return 0;
  const double fy = m_fy * GetBaseUnitInverse(kStressUnit);
  TPolygonArray* outline = m_section->GetRegion()->GetPolygonArray();
  if (!outline)
    return 0;
  TAreaMoments negative, positive;
  for (const auto& polygon : *outline) {
    if (!polygon || polygon->GetSize() < 3)
      continue;
    std::vector<T2DPoint> neg, pos;
    const int n = polygon->GetSize();
    for (int j = 0; j < n; ++j) {
      const T2DPoint& a = (*polygon)[j];
      const T2DPoint& b = (*polygon)[(j + 1) % n];
      const double va = kx * a.x + ky * a.y + eps0;
      const double vb = kx * b.x + ky * b.y + eps0;
      // Opposite signs mean that the edge crosses the neutral line, at the fraction t from a: va =
      // -1 and vb = 3 give t = 0.25. The crossing point goes into both parts.
      if (va * vb < 0) {
        const double t = va / (va - vb);
        const T2DPoint c(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
        neg.push_back(c);
        pos.push_back(c);
      }
      // A vertex on the neutral line belongs to both parts. Sorting b alone is enough, since each
      // vertex ends one edge.
      if (std::fabs(vb) < kZeroValue) {
        neg.push_back(b);
        pos.push_back(b);
      } else if (vb < 0) {
        neg.push_back(b);
      } else {
        pos.push_back(b);
      }
    }
    AddPolygonMoments(neg, negative);
    AddPolygonMoments(pos, positive);
  }
  // Stress -fy on the negative part, +fy on the positive part.
  const double N = fy * (positive.m[0] - negative.m[0]);
  const double sx = fy * (positive.m[1] - negative.m[1]);
  const double sy = fy * (positive.m[2] - negative.m[2]);
  *forces = AboutReference(N, sx, sy, reference);
  return 1;
}

int TSteelSafeBall::GetElasticForces(double kx, double ky, double eps0, T3DPoint* forces, const T2DPoint* reference)
{
  m_plane = T3DPoint(kx, ky, eps0);
  if (!m_section || !m_section->GetRegion() || !m_section->GetRegion()->GetPolygonArray())
    return 0;
  TAreaMoments sum;
  for (const auto& polygon : *m_section->GetRegion()->GetPolygonArray())
    if (polygon) {
      std::vector<T2DPoint> points(polygon->begin(), polygon->end());
      AddPolygonMoments(points, sum);
    }
  // Integrals 0..5: 1, x, y, xy, x^2, y^2.
  const double N = kx * sum.m[1] + ky * sum.m[2] + eps0 * sum.m[0];
  const double sy = kx * sum.m[3] + ky * sum.m[5] + eps0 * sum.m[2];
  const double sx = kx * sum.m[4] + ky * sum.m[3] + eps0 * sum.m[1];
  *forces = AboutReference(N, sx, sy, reference);
  return 1;
}

void TSteelSafeBall::GetElasticPlane(const T3DPoint& load, double* kx, double* ky, double* eps0, int normalise) const
{
  *kx = *ky = *eps0 = 0;
  if (!m_section || !m_section->GetRegion())
    return;
  const T2DPoint c = Centroid(m_section);
  const double i22 = m_section->GetI22();
  const double i11 = m_section->GetI11();
  const double area = m_section->GetArea();
  // The load's moments are about the section origin, so N times the centroid moves them there: N =
  // 100, c.x = 0.1 and My = -10 leave kx at 0. A property that is not positive leaves its term at
  // 0.
  if (i22 > 0)
    *kx = -(load.y + load.x * c.x) / i22;
  if (i11 > 0)
    *ky = -(load.z + load.x * c.y) / i11;
  // Gives the plane the value N / area at the centroid.
  if (area > 0)
    *eps0 = load.x / area - (*kx * c.x + *ky * c.y);
  if (normalise) {
    T3DPoint p(*kx, *ky, *eps0);
    NormalizeByLeading(&p);
    *kx = p.x;
    *ky = p.y;
    *eps0 = p.z;
  }
}

// Needs a section with a region, which GenerateMeridians checks. The points run from the whole
// section at -fy to the whole section at +fy, with sweepCount + 2 neutral lines between.
int TSteelSafeBall::GenerateMeridian(double angle, std::vector<T3DPoint>& points, std::vector<SSteelSBData>& data)
{
  const int n = sweepCount;
  const TDirectionGeometry g = GetDirectionGeometry(*m_section, {std::cos(angle), std::sin(angle)});
  const T2DPoint reference = Centroid(m_section);
  points.clear();
  data.clear();
  points.reserve(n + 6);
  data.reserve(n + 6);
  auto add = [&](const T3DPoint& plane) {
    T3DPoint f;
    if (!GetPlasticForces(plane.x, plane.y, plane.z, &f, &reference))
      return false;
    points.push_back(f);
    data.push_back({plane.x, plane.y, plane.z});
    return true;
  };
  if (!add({0, 0, -1}))
    return 0;
  const TLinePlane S1 = LineThrough(g.P1, g.d);
  const double dh = g.h / (n + 1);
  const double xs = -S1.c; // the section origin's distance on the left of S1
  for (int i = 0; i <= n + 1; ++i) {
    double t = i * dh;
    // Moves one step onto the line through the section origin instead of adding a point, so the
    // count stays fixed. With dh = 0.02 and xs = 0.05, step 3 uses 0.05 in place of 0.06.
    if (i > 0 && (i - 1) * dh < xs && xs < i * dh)
      t = xs;
    const TLinePlane line = S1.Offset(t);
    double va = line.At(g.P2);
    double vb = line.At(g.P1);
    // A zero at one extreme fibre becomes tiny, its reciprocal huge, and the other fibre decides
    // k.
    if (va == 0)
      va = -1e-50;
    if (vb == 0)
      vb = 1e-50;
    // The smaller reciprocal belongs to the larger magnitude: -0.1 and 0.4 give k = 2.5 and scaled
    // values of -0.25 and 1.
    const double k = std::min(std::fabs(1 / va), std::fabs(1 / vb));
    if (!add(line.Scaled(k)))
      return 0;
  }
  return add({0, 0, 1}) ? 1 : 0;
}

int TSteelSafeBall::GenerateMeridians()
{
  if (!m_section || !m_section->GetRegion() || meridianCount < 2)
    return 0;
  m_meridians.assign(meridianCount, {});
  m_data.assign(meridianCount, {});
  for (int i = 0; i < meridianCount; ++i)
    if (!GenerateMeridian(i * 2 * kPi / meridianCount, m_meridians[i], m_data[i]))
      return 0;
  return 1;
}

int TSteelSafeBall::BuildDomainSolid()
{
  // Old results go first and the new solid is stored only once complete, so after a failed build
  // GetRayRatio answers 0.
  m_meridians.clear();
  m_data.clear();
  m_solid.reset();
  if (!GenerateMeridians())
    return 0;
  auto solid = std::make_unique<TSteelSafeBallSolid>();
  if (!StitchMeridians(*solid, m_meridians, [](const T3DPoint& p) { return p; }))
    return 0;
  solid->data = StitchedVertexData(m_data);
  m_solid = std::move(solid);
  return 1;
}

int TSteelSafeBall::InterpolateFaceData(const TFace* face, const T3DPoint& p, T3DPoint* plane) const
{
  if (!m_solid || m_solid->data.empty() || !face)
    return 0;
  T3DPoint v[3], d[3];
  for (int k = 0; k < 3; ++k) {
    v[k] = face->GetCornerPoint(k);
    const SSteelSBData& s = m_solid->data[face->GetCorner(k)];
    d[k] = T3DPoint(s.kx, s.ky, s.eps0);
  }
  double w[3];
  int edge;
  double t;
  // Without corner weights for p, the plane is interpolated along one edge instead, at the
  // fraction t from corner `edge` to the next.
  if (TriangleWeights(v, p, w, &edge, &t))
    *plane = ScaleVector3D(w[0], d[0]).Add(ScaleVector3D(w[1], d[1])).Add(ScaleVector3D(w[2], d[2]));
  else
    *plane = d[edge].Add(ScaleVector3D(t, d[(edge + 1) % 3].Subtract(d[edge])));
  return 1;
}

int TSteelSafeBall::GetRayRatio(const T3DPoint& load, int fromAxialForce, T3DPoint* boundary, double* ratio,
                                T3DPoint* plane)
{
  if (!m_solid)
    return 0;
  const double tiny = 1.1920928955078125e-7;
  *boundary = T3DPoint(0, 0, 0);
  *plane = T3DPoint(0, 0, 0);
  T3DPoint start(0, 0, 0);
  if (fromAxialForce)
    start = T3DPoint(load.x, 0, 0);
  T3DPoint r = load.Subtract(start);
  // A purely axial load such as (100, 0, 0) has no direction in the moment plane, so its ray
  // starts from the origin after all.
  if (fromAxialForce && r.Length() <= tiny && std::fabs(load.x) > tiny) {
    start = T3DPoint(0, 0, 0);
    r = load;
  }
  *ratio = DBL_MAX;
  // For a load near zero, or a ray without a hit, ratio stays DBL_MAX and boundary and plane stay
  // zero.
  if (r.Length() > tiny) {
    const TRayHit hit = CastDomainRay(*m_solid, start, r);
    if (hit.face) {
      *ratio = hit.ratio;
      *boundary = hit.boundary;
      InterpolateFaceData(hit.face, hit.boundary, plane);
    }
  }
  m_plane = *plane;
  return 1;
}

int SliceSolidAxisPlane(TWEdgeSolid* solid, int axis, const double forces[6], TPolygonArray& out)
{
  // A null solid is answered with 1 and leaves `out` as it was.
  if (!solid)
    return 1;
  const double value = axis == 0 ? forces[4] : axis == 1 ? forces[1] : forces[3];
  T3DFrame frame;
  if (!GetAxisSliceFrame(axis, value, frame))
    return 0;
  return SliceSolid(*solid, frame, axis, true, out);
}
