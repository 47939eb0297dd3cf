/*
 * Builds the resistance domain of a reinforced concrete section and answers load queries on it.
 * For each neutral axis direction a family of limit planes is turned by the section solver into
 * resultants, which form a meridian from pure compression to pure tension; the meridians are
 * stitched into a solid, or curves of growing curvature into a surface. SetSection comes first,
 * then Build, which picks the generator by mode, and then the queries. The solver is shared state:
 * the generators load the section and material values into it before asking for resultants. The
 * solid's units are recorded at build time and followed by the queries.
 */
#include "rcsection/ResistanceDomain.h"

#include "foundation/SectionProps.h"
#include "foundation/Units.h"
#include "materials/Concrete.h"
#include "materials/Reinforcement.h"
#include "rcsection/ConcreteSection.h"
#include "rcsection/DomainBoundarySearch.h"
#include "rcsection/DomainSolid.h"
#include "rcsection/SectionSolver.h"
#include "sections/Region.h"
#include "sections/Section.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {
const double kPi = 3.14159265358979323846;
const double kEqual = 1.1920928955078125e-7; // 2^-23
// Compression is negative throughout: the strain of the crushed edge, then the strain of uniform
// compression, then the positive limit of the stretched bars.
const double kEcu = -0.0035;
const double kEc2 = -0.002;
const double kEsu = 0.01;
const int kCutTries = 8;
enum { kLengthUnit = 0, kForceUnit = 3, kMomentUnit = 4, kStressUnit = 5 };

// Keeps a quotient finite when the neutral axis passes through the point. The tiny replacement
// makes that limit's scale huge, so the other limit governs.
double NonZero(double v, double replacement)
{
  return v == 0 ? replacement : v;
}

SSBData Blend(const SSBData& a, const SSBData& b, double t)
{
  SSBData r;
  // Codes are mixed as plain numbers and rounded to the nearest: halfway between 2 and 5 gives 3.5
  // + 0.5 = 4, a code neither end has. Adding 0.5 rounds properly for codes that are not negative.
  r.code = static_cast<int>(a.code + t * (b.code - a.code) + 0.5);
  r.kx = a.kx + t * (b.kx - a.kx);
  r.ky = a.ky + t * (b.ky - a.ky);
  r.eps0 = a.eps0 + t * (b.eps0 - a.eps0);
  return r;
}

T3DPoint PlaneOf(const SSBData& d)
{
  return {d.kx, d.ky, d.eps0};
}

// Code and plane from the data of a triangle's corners: weights, or the
// point t of edge `edge` when there are none.
void BlendCorners(const SSBData d[3], const double* w, int edge, double t, int* code, T3DPoint* plane)
{
  if (w) {
    double c = 0;
    T3DPoint p;
    for (int k = 0; k < 3; ++k) {
      c += w[k] * d[k].code;
      p = p.Add(ScaleVector3D(w[k], PlaneOf(d[k])));
    }
    *code = static_cast<int>(c + 0.5);
    *plane = p;
    return;
  }
  // The modulo closes the triangle: edge 2 runs from corner 2 back to corner 0.
  const SSBData r = Blend(d[edge], d[(edge + 1) % 3], t);
  *code = r.code;
  *plane = PlaneOf(r);
}

// The planes of a meridian of the working-stress shape: uniform
// `compression`, the pivot steps reaching it at P2, the sweep limited by
// it at P2 and by `tension` at the most stretched bar (a compressed bar
// never governs), uniform `tension`.
std::vector<T3DPoint> WorkingMeridianPlanes(const TLinePlane& S1, const T2DPoint& P2, const T2DPoint& R1,
                                            double h, int pointCount, double compression, double tension)
{
  // A fifth of the steps has the neutral axis outside the section. With 20 points nC is 4, nS is
  // 16 and m below is 16.
  const int nC = pointCount / 5;
  const int nS = pointCount - nC;
  // The 0.1 guards the cast against a power that comes out just under the whole number.
  const int m = static_cast<int>(std::pow(2.0, nC) + 0.1);
  std::vector<T3DPoint> planes{{0, 0, compression}};
  for (int b = nC; b >= 1; --b) {
    // The negative offset puts the axis beyond the stretched corner, so the whole section is
    // compressed. With nC = 4 the distances are h, h/2, h/4 and h/8, closing in on the section
    // from the uniform state.
    const TLinePlane line = S1.Offset(-(std::pow(2.0, b) * h / m));
    planes.push_back(line.Scaled(compression / line.At(P2)));
  }
  const double dh = h / nS;
  // The axis crosses the section from the stretched corner at l = 0 to the compressed corner at l
  // = nS.
  for (int l = 0; l <= nS; ++l) {
    const TLinePlane line = S1.Offset(l * dh);
    const double vc = NonZero(line.At(P2), -1e-50);
    double vs = line.At(R1);
    if (vs <= 0)
      vs = 1e-50;
    // The smaller scale is the limit met first. With -0.3 at P2, 0.2 at R1 and limits -10 and 5
    // the scales are 33.3 and 25; 25 brings the bar to 5 and the edge only to -7.5.
    planes.push_back(line.Scaled(std::min(std::fabs(compression / vc), std::fabs(tension / vs))));
  }
  planes.push_back({0, 0, tension});
  return planes;
}
} // namespace

double ToUserUnit(int quantity, double x)
{
  return x * GetDisplayUnitFactor(quantity);
}

// The x component is the axial force and takes the force factor; y and z are moments.
T3DPoint ConvertDomainPoint(const T3DPoint& point, int convert)
{
  if (!convert)
    return point;
  return {ToUserUnit(kForceUnit, point.x), ToUserUnit(kMomentUnit, point.y),
          ToUserUnit(kMomentUnit, point.z)};
}

int InterpolateTriangleData(const T3DPoint corners[3], const SSBData data[3], T3DPoint* weights,
                            const T3DPoint& p, int* code, T3DPoint* plane)
{
  const T3DPoint& v0 = corners[0];
  const double S = corners[1].Subtract(v0).CrossProduct(corners[2].Subtract(v0)).Length();
  // S is twice the triangle's area. For a sliver the division by the area further down would be
  // unreliable, so TriangleWeights decides; when it answers with a point on an edge, the caller's
  // weights are left unchanged.
  if (S < 0.01) {
    double w[3];
    int edge;
    double t;
    if (TriangleWeights(corners, p, w, &edge, &t)) {
      // Not reached for so small a triangle, but keep the weights honest.
      BlendCorners(data, w, 0, 0, code, plane);
      *weights = T3DPoint(w[0], w[1], w[2]);
    } else {
      BlendCorners(data, nullptr, edge, t, code, plane);
    }
    return 1;
  }
  T3DFrame frame;
  frame.SetFromThreePoints(corners[0], corners[1], corners[2]);
  // The part of q normal to the triangle is dropped, so a point slightly off the plane is treated
  // as its projection.
  auto local = [&frame](const T3DPoint& q) {
    const T3DPoint d = q.Subtract(frame.GetOrigin());
    return T2DPoint(d.Dot(frame.GetAxis(0)), d.Dot(frame.GetAxis(1)));
  };
  const T2DPoint a = local(corners[0]), b = local(corners[1]), c = local(corners[2]), q = local(p);
  auto cross = [](const T2DPoint& o, const T2DPoint& u, const T2DPoint& v) {
    return (u.x - o.x) * (v.y - o.y) - (u.y - o.y) * (v.x - o.x);
  };
  const double whole = cross(a, b, c);
  // Each weight is the signed area with that corner replaced by q, over the whole area. For
  // corners (0,0), (4,0), (0,4) and q = (1,1) the areas 8, 4 and 4 over 16 give 0.5, 0.25 and
  // 0.25. They add up to one, and one turns negative when q is outside.
  const double w[3] = {cross(q, b, c) / whole, cross(a, q, c) / whole, cross(a, b, q) / whole};
  *weights = T3DPoint(w[0], w[1], w[2]);
  BlendCorners(data, w, 0, 0, code, plane);
  return 1;
}

// ------------------------------------------------------- TSafeBallSolid

void TSafeBallSolid::OnCutVertex(int vertex, int from, int to, double t)
{
  // A solid without strain data stays without it; filling in only the cut vertices would leave the
  // others with false entries.
  if (data.empty())
    return;
  if (static_cast<int>(data.size()) <= vertex)
    data.resize(vertex + 1);
  // Entries are indexed by vertex number, so a vertex made by a cut gets its data at its own
  // index, mixed at the same fraction t as its position along the edge.
  data[vertex] = Blend(data[from], data[to], t);
}

void TSafeBallSolid::OnCutCentre(int centre, const std::vector<int>& rim, bool built)
{
  if (data.empty())
    return;
  if (static_cast<int>(data.size()) <= centre)
    data.resize(centre + 1);
  // When no cap was built the centre's slot is cleared, so no older data stays under that index.
  if (!built) {
    data[centre] = SSBData();
    return;
  }
  if (rim.empty())
    return;
  // The centre of the cap takes the mean plane and the rounded mean code of the vertices on its
  // rim.
  SSBData mean;
  double code = 0;
  for (int v : rim) {
    code += data[v].code;
    mean.kx += data[v].kx;
    mean.ky += data[v].ky;
    mean.eps0 += data[v].eps0;
  }
  const double n = static_cast<double>(rim.size());
  mean.code = static_cast<int>(code / n + 0.5);
  mean.kx /= n;
  mean.ky /= n;
  mean.eps0 /= n;
  const T3DPoint& c = GetVertex(centre)->point;
  // On the compression axis the cap is uniform crushing.
  if (c.x < 0 && std::fabs(c.y) < kEqual && std::fabs(c.z) < kEqual)
    mean.code = 5;
  data[centre] = mean;
}

// ------------------------------------------------------------- TSafeBall

struct TSafeBall::TGeometry {
  // Strain planes are constant along d, the direction of the neutral axis, and vary only along
  // left, which points from the stretched to the compressed side.
  T2DPoint d, left;
  T2DPoint P1, P2; // stretched and compressed corners of the outline
  T2DPoint R1, R2; // the same of the bars
  T2DPoint C;      // pivot at 3/7 of the depth from the compressed edge
  double h = 0;
  // Distance between the outermost bars measured across the axis; it stays zero without bars, and
  // the meridian then gets no extra yield point.
  double hr = 0;
  bool hasRods = false;
};

// The domain is cut at this share of its pure compression force, 0.7 for mode 0 and 0.8 otherwise;
// a value of 1 or more leaves it whole.
TSafeBall::TSafeBall(int m) : mode(m), truncation(m ? 0.8 : 0.7) {}

TSafeBall::~TSafeBall()
{
  ReleaseAll();
}

// Drops what was computed but keeps the section and the solver, so Build can run again straight
// away. After ReleaseAll there is no solver, and SetSection must come first.
void TSafeBall::ReleaseResults()
{
  m_meridians.clear();
  m_curves.clear();
  m_data.clear();
  m_solid.reset();
  m_surface.reset();
}

void TSafeBall::ReleaseAll()
{
  ReleaseResults();
  m_ownSolver.reset();
  m_solver = nullptr;
}

// Stores borrowed pointers, which must stay valid through Build and the searches. A solver passed
// in is borrowed as well; only one made here is owned. Earlier results are not dropped, so in mode
// 1 a new section needs the rebuild flag to replace the existing solid.
TSafeBall* TSafeBall::SetSection(TConcrete* concrete, TReinforcement* steel, TSection* section,
                                 TRodArray* rods, TSectionSolver* solver, int design)
{
  m_concrete = concrete;
  m_steel = steel;
  m_section = section;
  m_rods = rods;
  m_ownSolver.reset();
  if (solver) {
    m_solver = solver;
  } else {
    m_ownSolver = std::make_unique<TSectionSolver>();
    m_solver = m_ownSolver.get();
  }
  designValues = design;
  return this;
}

TSafeBall* TSafeBall::SetSection(TConcrete* concrete, TReinforcement* steel, TConcreteSection* section,
                                 TSectionSolver* solver, int design)
{
  return SetSection(concrete, steel, section, section ? &section->GetRodPositionArray() : nullptr, solver,
                    design);
}

int TSafeBall::ApplyDesignValues()
{
  if (!m_solver)
    return 0;
  // Without design values the solver keeps the material values it was given elsewhere, and success
  // is reported.
  if (!designValues)
    return 1;
  if (!m_concrete || !m_steel || !m_section || !m_section->GetRegion())
    return 0;
  // No finite-element model with a design code here: the concrete's own
  // partial factor applies.
  const double fcd = 0.85 * m_concrete->GetFcd(nullptr);
  const double fyd = m_steel->GetFyd();
  const double es = m_steel->GetElasticModulus();
  // Written as negations so that a NaN is refused along with zero and negative values.
  if (!(fcd > 0) || !(fyd > 0) || !(es > 0))
    return 0;
  m_solver->SetMaterialValues(fcd, fyd, es);
  m_solver->SetSection(m_section->GetRegion(), m_rods, m_steel->GetN());
  return 1;
}

// The ultimate and law-based moments are taken about this centroid of the region. The caller must
// have checked that the section has a region.
T2DPoint TSafeBall::GetReferencePoint() const
{
  const TSectionProps& p = m_section->GetRegion()->GetPropertyBlock();
  return {p[TSectionProps::CentroidX], p[TSectionProps::CentroidY]};
}

TSafeBall::TGeometry TSafeBall::GetGeometry(const T2DPoint& d) const
{
  TGeometry g;
  const TDirectionGeometry s = GetDirectionGeometry(*m_section, d);
  g.d = s.d;
  g.left = s.left;
  g.P1 = s.P1;
  g.P2 = s.P2;
  g.h = s.h;
  if (m_rods && !m_rods->empty()) {
    g.hasRods = true;
    // The bars are projected onto the d and left axes to get their bounding box. R1 and R2 are
    // corners of that box and need not be bars, but since strain does not vary along d they carry
    // the strain of the most stretched and the most compressed bar.
    double x1 = DBL_MAX, y1 = DBL_MAX, x2 = -DBL_MAX, y2 = -DBL_MAX;
    for (const SRodPosition& r : *m_rods) {
      const double x = r.x * d.x + r.y * d.y;
      const double y = -r.x * d.y + r.y * d.x;
      x1 = std::min(x1, x);
      y1 = std::min(y1, y);
      x2 = std::max(x2, x);
      y2 = std::max(y2, y);
    }
    // Turns local coordinates back by the same rotation, which works only because d has unit
    // length.
    auto world = [&d](double x, double y) { return T2DPoint(x * d.x - y * d.y, x * d.y + y * d.x); };
    g.R1 = world(x1, y1);
    g.R2 = world(x2, y2);
    g.hr = y2 - y1;
  }
  // A plane with -0.0035 at P2 and zero at the far edge has -0.002 at this depth: for h = 0.7, C
  // lies 0.3 from P2, and 0.4 / 0.7 of 0.0035 is 0.002. The family turning about C therefore joins
  // the crushing family without a jump.
  const double f = 0.0015 / 0.0035 * g.h;
  g.C = T2DPoint(g.P2.x - f * g.left.x, g.P2.y - f * g.left.y);
  return g;
}

// Names the limit state from the strain ec of the compressed edge and es of the most stretched
// bar. A crushed edge with es = 0.001 and a yield strain of 0.0018 gives 4, and with es = 0.005 it
// gives 3, while 0 means that no limit is reached.
int TSafeBall::ClassifyStrains(double ec, double es, double esu, double eyd)
{
  const bool crushed = std::fabs(ec - kEcu) <= kEqual;
  if (crushed) {
    if (es <= 0)
      return 5;
    if (es < eyd)
      return 4;
    if (es < esu)
      return 3;
    return 2;
  }
  // The bar is at its limit; the sign of ec tells a section stretched throughout (1) from one
  // partly compressed (2).
  if (std::fabs(es - esu) <= kEqual)
    return ec >= 0 ? 1 : 2;
  if (ec > kEcu && ec <= kEc2 && es < 0)
    return 6;
  return 0;
}

int TSafeBall::ClassifyStrains(double ec, double es, double esu) const
{
  // Without steel the yield strain is zero, so code 4 cannot come up.
  return ClassifyStrains(ec, es, esu, m_steel ? m_steel->GetYieldStrain() : 0);
}

// Scales the given plane, keeping its neutral axis, until the first strain limit is reached, and
// returns it with the governing strains and the code. It needs the section only, not a built
// domain.
int TSafeBall::GetUltimatePlane(double a, double b, double c, T3DPoint* plane, double* ec, double* es,
                                int* code) const
{
  *ec = *es = 0;
  // A uniform strain has no neutral axis to place, so the sign of c alone chooses between the two
  // poles.
  if (a == 0 && b == 0) {
    plane->x = plane->y = 0;
    if (c > 0)
      plane->z = *es = kEsu;
    else if (c < 0)
      plane->z = *ec = kEc2;
    *code = ClassifyStrains(*ec, *es, kEsu);
    return 1;
  }
  if (!m_section || !m_section->GetRegion())
    return 0;
  const double l = std::hypot(a, b);
  // u runs along the line of zero strain, turned so that its left side points down the strain
  // gradient. That makes P2 the compressed corner whatever the signs of a and b.
  const T2DPoint u(-b / l, a / l);
  // The foot of the perpendicular from the origin; putting it into the plane gives exactly zero.
  const T2DPoint onAxis(-a * c / (l * l), -b * c / (l * l));
  const TGeometry g = GetGeometry(u);
  auto localY = [&g](const T2DPoint& p) { return p.x * g.left.x + p.y * g.left.y; };
  auto value = [a, b, c](const T2DPoint& p) { return a * p.x + b * p.y + c; };
  double k;
  // The whole outline lies on the compressed side of the axis, so the strain at C is held at
  // -0.002 instead of the edge strain.
  if (localY(g.P1) > localY(onAxis)) {
    k = kEc2 / value(g.C);
    *ec = k * value(g.P2);
    *es = k * value(g.R1);
  } else if (localY(g.P2) < localY(onAxis)) {
    // The whole outline is stretched: the bar limit governs alone and ec stays zero.
    k = kEsu / value(g.R1);
    *es = k * value(g.R1);
  } else {
    const double vc = NonZero(value(g.P2), -1e-50);
    const double vs = NonZero(value(g.R1), 1e-50);
    // A compressed bar does not disturb this choice: it is strained no more than the edge and has
    // the larger limit, so its scale exceeds that of the concrete.
    k = std::min(std::fabs(kEcu / vc), std::fabs(kEsu / vs));
    *ec = k * vc;
    *es = k * value(g.R1);
  }
  *plane = T3DPoint(k * a, k * b, k * c);
  *code = ClassifyStrains(*ec, *es, kEsu);
  return 1;
}

// Fills one meridian from the compression pole to the tension pole. Both arrays are emptied first,
// so a failure part way leaves an incomplete meridian that the caller must not use.
int TSafeBall::GenerateUltimateMeridian(double angle, std::vector<T3DPoint>& points,
                                        std::vector<SSBData>& data)
{
  const int nC = pointCount / 5;
  const int nS = pointCount - nC;
  const TGeometry g = GetGeometry({std::cos(angle), std::sin(angle)});
  const double eyd = m_steel->GetYieldStrain();
  const T2DPoint ref = GetReferencePoint();
  points.clear();
  data.clear();
  points.reserve(pointCount + 6);
  data.reserve(pointCount + 6);
  auto resultant = [&](const T3DPoint& plane, T3DPoint& out) {
    double r[3];
    if (!m_solver->ComputeUltimateResultant(plane.x, plane.y, plane.z, r, &ref))
      return false;
    out = T3DPoint(r[0], r[1], r[2]);
    return true;
  };
  // Point and data are pushed together, and only after the resultant succeeded, so equal indexes
  // always belong together.
  auto add = [&](const T3DPoint& plane, int code) {
    T3DPoint f;
    if (!resultant(plane, f))
      return false;
    points.push_back(f);
    data.push_back({code, plane.x, plane.y, plane.z});
    return true;
  };
  // The compression pole must come first: BuildDomainSolid reads the pure compression force from
  // the solid's first vertex.
  if (!add({0, 0, kEc2}, 6))
    return 0;
  const TLinePlane S1 = LineThrough(g.P1, g.d);
  const int m = static_cast<int>(std::pow(2.0, nC) + 0.1);
  // With four steps the axis lies h, h/2, h/4 and h/8 outside the stretched corner, and each plane
  // is scaled to -0.002 at C.
  for (int b = nC; b >= 1; --b) {
    const TLinePlane line = S1.Offset(-(std::pow(2.0, b) * g.h / m));
    if (!add(line.Scaled(kEc2 / line.At(g.C)), 6))
      return 0;
  }
  const double dh = g.h / (nS + 1);
  const double xs = g.h - 0.0035 / (eyd + 0.0035) * std::fabs(g.P2.y - g.R1.y);
  for (int i = 0; i <= nS + 1; ++i) {
    double t = i * dh;
    if (g.hasRods && i > 0 && (i - 1) * dh <= xs && xs < i * dh)
      t = xs;
    const TLinePlane line = S1.Offset(t);
    const double vc = NonZero(line.At(g.P2), -1e-50);
    const double vs = NonZero(line.At(g.R1), 1e-50);
    const double k = std::min(std::fabs(kEcu / vc), std::fabs(kEsu / vs));
    if (!add(line.Scaled(k), ClassifyStrains(k * vc, k * vs, kEsu)))
      return 0;
  }
  // Computed ahead of its turn because the extra point below is compared with it; it still goes in
  // last.
  T3DPoint pole;
  if (!resultant({0, 0, kEsu}, pole))
    return 0;
  if (std::fabs(g.hr) >= kEqual * GetBaseUnitInverse(kLengthUnit)) {
    // Places the axis so that the far bar just yields while the near one is at its limit. With hr
    // = 0.5 and a yield strain of 0.002, e is 0.5 * 0.002 / 0.008 = 0.125, and the near bar gets
    // 0.002 * 0.625 / 0.125 = 0.01.
    const double e = g.hr * eyd / (kEsu - eyd);
    const TLinePlane line = LineThrough(g.R2, g.d).Offset(e);
    const T3DPoint plane = line.Scaled(eyd / line.At(g.R2));
    T3DPoint f;
    // Only an axis beyond the compressed corner adds something new; the sweep above has already
    // covered those crossing the section.
    if (plane.x * g.P2.x + plane.y * g.P2.y + plane.z > 0) {
      if (!resultant(plane, f))
        return 0;
      // With every bar yielded it is the tensile pole again: a second copy
      // would only add faces without area.
      const double scale = std::max(1.0, pole.Length());
      if (f.Subtract(pole).Length() > 1e-9 * scale) {
        points.push_back(f);
        data.push_back({1, plane.x, plane.y, plane.z});
      }
    }
  }
  points.push_back(pole);
  data.push_back({1, 0, 0, kEsu});
  return 1;
}

int TSafeBall::GenerateUltimateMeridians()
{
  if (!m_solver || !m_section || !m_section->GetRegion() || !m_steel)
    return 0;
  // Needed although ApplyDesignValues sets the section too: with design values off that method
  // returns before doing so.
  m_solver->SetSection(m_section->GetRegion(), m_rods, m_steel->GetN());
  if (!ApplyDesignValues())
    return 0;
  // The arrays are sized only when empty or on a rebuild, so a changed directionCount calls for
  // the rebuild flag. Their contents are computed anew on each call either way.
  if (m_meridians.empty() || rebuild) {
    m_meridians.assign(directionCount, {});
    m_data.assign(directionCount, {});
  }
  for (int i = 0; i < directionCount; ++i) {
    const double theta = i * 2 * kPi / directionCount + angleOffset;
    if (!GenerateUltimateMeridian(theta, m_meridians[i], m_data[i]))
      return 0;
  }
  return 1;
}

int TSafeBall::GenerateAllowableMeridians()
{
  if (!m_solver || !m_section || !m_section->GetRegion() || !m_concrete || !m_steel)
    return 0;
  const double n = m_steel->GetN();
  m_solver->SetSection(m_section->GetRegion(), m_rods, n);
  // The homogenised properties read below are results of these two calls, so the order matters.
  m_solver->ComputeSectionProperties(true);
  m_solver->ComputeSteelProperties();
  const TSectionProps& h = m_solver->GetHomogenisedProps();
  const T2DPoint ref(h[TSectionProps::CentroidX], h[TSectionProps::CentroidY]);
  const double sc = m_concrete->GetAllowableStress(0) * GetBaseUnitInverse(kStressUnit);
  // The planes of this mode hold concrete stresses, and a bar carries n times the plane's value.
  // The steel limit is divided by n to match: 255 with n = 15 allows 17 at the bar.
  const double ss = m_steel->GetAllowableStress() * GetBaseUnitInverse(kStressUnit) / n;
  // Compression must be negative and tension positive. A zero n, already used as a divisor above,
  // is refused here too.
  if (!(sc < 0) || !(ss > 0) || !(n > 0))
    return 0;
  m_meridians.assign(directionCount, {});
  for (int i = 0; i < directionCount; ++i) {
    const TGeometry g =
        GetGeometry({std::cos(i * 2 * kPi / directionCount), std::sin(i * 2 * kPi / directionCount)});
    std::vector<T3DPoint>& points = m_meridians[i];
    auto add = [&](const T3DPoint& plane) {
      double r[3];
      if (!m_solver->ComputeCrackedResultant(plane.x, plane.y, plane.z, r))
        return false;
      // Moments about the homogenised centroid.
      points.emplace_back(r[0], r[1] + r[0] * ref.x, r[2] + r[0] * ref.y);
      return true;
    };
    for (const T3DPoint& plane :
         WorkingMeridianPlanes(LineThrough(g.P1, g.d), g.P2, g.R1, g.h, pointCount, sc, ss))
      if (!add(plane))
        return 0;
  }
  return 1;
}

int TSafeBall::GenerateCurvatureCurves()
{
  if (!m_solver || !m_section || !m_section->GetRegion() || !m_steel)
    return 0;
  m_solver->SetSection(m_section->GetRegion(), m_rods, m_steel->GetN());
  if (!ApplyDesignValues())
    return 0;
  // Selector 0 turns the neutral axis along y, so the curvature is the plane's x slope; any other
  // value puts the axis along x. CurveFamilies picks the matching slope and moment by the same
  // selector.
  return CurveFamilies(momentSelector == 0 ? kPi / 2 : 0, false, kEcu, kEsu);
}

// The curves of the surface: each plane of the families scaled up from
// zero in 20 steps, for the direction theta0 and its opposite.
int TSafeBall::CurveFamilies(double theta0, bool lawVariant, double ecu, double esu)
{
  const T2DPoint ref = GetReferencePoint();
  const int nC = directionCount / 5;
  const int nS = pointCount - nC;
  const int m = static_cast<int>(std::pow(2.0, nC) + 0.1);
  const bool aboutX = lawVariant || momentSelector != 0;
  // With the solver's laws the compressed family turns about the edge P2 at the law's end strain;
  // otherwise it turns about C at -0.002.
  const double pivotStrain = lawVariant ? ecu : kEc2;
  m_curves.clear();
  auto curve = [&](const T3DPoint& plane) {
    std::vector<T3DPoint> points;
    // Step 0 is the zero plane for each curve, which gives them all the same starting point;
    // BuildCurvatureSurface uses it as one shared vertex.
    for (int s = 0; s <= 20; ++s) {
      const double t = s / 20.0;
      double r[3];
      const int ok = lawVariant
                         ? m_solver->ComputeLawResultant(t * plane.x, t * plane.y, t * plane.z, r, &ref)
                         : m_solver->ComputeUltimateResultant(t * plane.x, t * plane.y, t * plane.z, r, &ref);
      if (!ok)
        return false;
      // A point is (1e6 * curvature, moment, axial force). The axial force is third because
      // SliceAtN cuts the surface across that axis.
      if (aboutX)
        points.emplace_back(1e6 * t * plane.y, r[2], r[0]);
      else
        points.emplace_back(1e6 * t * plane.x, r[1], r[0]);
    }
    m_curves.push_back(std::move(points));
    return true;
  };
  for (int j = 0; j < 2; ++j) {
    const double theta = j * kPi + theta0;
    const TGeometry g = GetGeometry({std::cos(theta), std::sin(theta)});
    // The uniform planes do not depend on the direction, so they are made in the first pass only.
    if (j == 0 && !curve({0, 0, pivotStrain}))
      return 0;
    const TLinePlane S1 = LineThrough(g.P1, g.d);
    for (int b = nC; b >= 1; --b) {
      const TLinePlane line = S1.Offset(-(std::pow(2.0, b) * g.h / m));
      if (!curve(line.Scaled(pivotStrain / line.At(lawVariant ? g.P2 : g.C))))
        return 0;
    }
    for (int l = 0; l <= nS; ++l) {
      const TLinePlane line = S1.Offset(l * g.h / nS);
      const double vc = NonZero(line.At(g.P2), -1e-50);
      const double vs = NonZero(line.At(g.R1), 1e-50);
      if (!curve(line.Scaled(std::min(std::fabs(ecu / vc), std::fabs(esu / vs)))))
        return 0;
    }
    const TLinePlane S2 = LineThrough(g.P2, g.d);
    // Two more curves with the section stretched throughout, the axis lying h/4 and then h/2
    // beyond the compressed corner.
    for (int c = 0; c <= 1; ++c) {
      const TLinePlane line = S2.Offset(std::pow(2.0, c) * g.h / 4);
      if (!curve(line.Scaled(esu / line.At(g.P1))))
        return 0;
    }
    if (j == 0 && !curve({0, 0, esu}))
      return 0;
  }
  // From uniform compression round theta0 to uniform tension and back
  // round theta0 + pi.
  const std::size_t f = (m_curves.size() - 2) / 2;
  // The first pass gives f + 2 curves, the uniform ones included, and the second gives f. With nC
  // = 4 and nS = 16, f is 4 + 17 + 2 = 23, so the last 23 of 48 are turned round to make
  // neighbouring curves adjacent all the way round.
  std::reverse(m_curves.begin() + static_cast<long>(f + 2), m_curves.end());
  return 1;
}

bool TSafeBall::SetLaws()
{
  if (!m_solver || !m_section || !m_section->GetRegion() || !m_steel || !m_concrete)
    return false;
  m_solver->SetSection(m_section->GetRegion(), m_rods, m_steel->GetN());
  if (!ApplyDesignValues())
    return false;
  const double u5 = GetBaseUnitInverse(kStressUnit);
  // The same 0.85 as in ApplyDesignValues; the two must agree or the law-based results would rest
  // on another concrete strength.
  const double fcd = 0.85 * m_concrete->GetFcd(nullptr);
  const double fyd = m_steel->GetFyd();
  const double eyd = m_steel->GetYieldStrain();
  // The yield strain must stay below the steel limit so that the strains of the steel law are in
  // rising order.
  if (!(fcd > 0) || !(fyd > 0) || !(eyd > 0) || !(eyd < kEsu))
    return false;
  // The parabola fcd' (eta^2 - 2 eta), eta = eps / -0.002, in the stress
  // unit like its ends.
  auto parabola = [&](double eps) {
    // At -0.001 eta is 0.5 and the stress is -0.75 of the strength; at -0.002 it reaches the full
    // value, where the flat part begins.
    const double eta = eps / kEc2;
    return u5 * fcd * (eta * eta - 2 * eta);
  };
  TPieceFunction& concreteLaw = m_solver->GetConcreteLaw();
  // The laws live in the solver and are refilled on each call, so old points must go first.
  // Strains are added in rising order because callers read the crushing strain from the first
  // concrete point and the steel limit from the last steel point.
  concreteLaw.SetSize(0);
  for (const T2DPoint& p :
       {T2DPoint(kEcu, -u5 * fcd), T2DPoint(kEc2, -u5 * fcd), T2DPoint(-0.0015, parabola(-0.0015)),
        T2DPoint(-0.001, parabola(-0.001)), T2DPoint(-0.0005, parabola(-0.0005)), T2DPoint(0, 0)})
    concreteLaw.Add(p);
  TPieceFunction& steelLaw = m_solver->GetSteelLaw();
  steelLaw.SetSize(0);
  for (const T2DPoint& p : {T2DPoint(-kEsu, -u5 * fyd), T2DPoint(-eyd, -u5 * fyd), T2DPoint(eyd, u5 * fyd),
                            T2DPoint(kEsu, u5 * fyd)})
    steelLaw.Add(p);
  return true;
}

int TSafeBall::GenerateLawMeridians()
{
  if (!SetLaws())
    return 0;
  const TPieceFunction& cl = m_solver->GetConcreteLaw();
  const TPieceFunction& sl = m_solver->GetSteelLaw();
  const double ecu = cl[0].x;
  const double esu = sl[sl.GetSize() - 1].x;
  const T2DPoint ref = GetReferencePoint();
  m_meridians.assign(directionCount, {});
  // These meridians carry no strain data, so older entries must not be attached to their vertices.
  m_data.clear();
  for (int i = 0; i < directionCount; ++i) {
    const double theta = i * 2 * kPi / directionCount;
    const TGeometry g = GetGeometry({std::cos(theta), std::sin(theta)});
    std::vector<T3DPoint>& points = m_meridians[i];
    auto add = [&](const T3DPoint& plane) {
      double r[3];
      if (!m_solver->ComputeLawResultant(plane.x, plane.y, plane.z, r, &ref))
        return false;
      points.emplace_back(r[0], r[1], r[2]);
      return true;
    };
    for (const T3DPoint& plane :
         WorkingMeridianPlanes(LineThrough(g.P1, g.d), g.P2, g.R1, g.h, pointCount, ecu, esu))
      if (!add(plane))
        return 0;
  }
  return 1;
}

int TSafeBall::GenerateLawCurves()
{
  if (!SetLaws())
    return 0;
  const TPieceFunction& sl = m_solver->GetSteelLaw();
  return CurveFamilies(0, true, m_solver->GetConcreteLaw()[0].x, sl[sl.GetSize() - 1].x);
}

int TSafeBall::BuildDomainSolid()
{
  // The old solid goes first, so a failure below leaves none rather than an outdated one.
  m_solid.reset();
  auto solid = std::make_unique<TSafeBallSolid>();
  const int convert = unitConversion;
  if (!StitchMeridians(*solid, m_meridians,
                       [convert](const T3DPoint& p) { return ConvertDomainPoint(p, convert); }))
    return 0;
  // The data must be in place before the cut, since the cut hooks extend it and do nothing while
  // it is empty.
  solid->data = StitchedVertexData(m_data);
  const T3DBox box = solid->GetBoundingBox();
  if (truncation < 1) {
    // Local z towards decreasing N: the cut keeps N above the plane.
    T3DFrame frame;
    const double m[3][3] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        frame.m[i * 4 + j] = m[i][j];
    // Vertex 0 is the compression pole: with -1000 there and a truncation of 0.8 the plane stands
    // at -800.
    SetFrameOrigin(frame, {truncation * solid->GetVertex(0)->point.x, 0, 0});
    const double step = (box.max.x - box.min.x) * 1e-8;
    int tries = 0;
    // A failed cut is tried again with the plane moved by a hundred-millionth of the axial length,
    // for at most eight cuts in all.
    while (!solid->CutByPlane(frame)) {
      // A flat domain gives no room to move the plane: give up.
      if (++tries >= kCutTries || !(step > 0))
        return 0;
      SetFrameOrigin(frame, frame.GetOrigin().Add(ScaleVector3D(step, frame.GetAxis(2))));
    }
    solid->GetBoundingBox();
  }
  // Kept with the solid because unitConversion may change later while the solid's coordinates do
  // not.
  m_builtWithConversion = convert;
  m_solid = std::move(solid);
  return 1;
}

int TSafeBall::BuildCurvatureSurface()
{
  m_surface.reset();
  if (m_curves.size() < 2)
    return 0;
  auto surface = std::make_unique<TWEdgeSolid>();
  const int q = static_cast<int>(m_curves.size());
  const int a = static_cast<int>(m_curves[0].size());
  const int p = a - 1;
  surface->FindOrAddVertex(m_curves[0][0], 0);
  for (const auto& c : m_curves) {
    if (static_cast<int>(c.size()) != a)
      return 0;
    for (int j = 1; j <= p; ++j)
      surface->FindOrAddVertex(c[j], 0);
  }
  // Vertex 0 is the shared origin and each curve then adds p vertices, so with p = 20, V(2, 3) is
  // 1 + 40 + 2 = 43. This holds only while each curve point gets a vertex of its own, in order.
  auto V = [p](int i, int j) { return 1 + i * p + (j - 1); };
  auto face = [&surface](int c0, int c1, int c2, int features) {
    AddFeatureFace(*surface, c0, c1, c2, features);
  };
  for (int k = 0; k < q; ++k) {
    // The last curve joins the first again, which closes the surface round the origin.
    const int B = (k + 1) % q;
    face(0, V(B, 1), V(k, 1), 1 | 4);
    // Beyond the triangle at the origin each strip between two curves is split into pairs of
    // triangles, 19 pairs for 21 points. No faces are added past the last step, so the surface
    // stays open there.
    for (int l = 1; l <= a - 2; ++l) {
      face(V(k, l), V(B, l), V(k, l + 1), 4);
      face(V(B, l), V(B, l + 1), V(k, l + 1), l == a - 2 ? (1 | 2) : 1);
    }
  }
  surface->GetBoundingBox();
  m_surface = std::move(surface);
  return 1;
}

int TSafeBall::Build(int rebuildFlag)
{
  rebuild = rebuildFlag;
  int ok = 0;
  switch (mode) {
  case 0:
    // This mode is always computed afresh, whatever the rebuild flag.
    m_solid.reset();
    ok = GenerateAllowableMeridians() && BuildDomainSolid();
    break;
  case 1:
    if (rebuild || m_meridians.empty())
      ReleaseResults();
    // Without the flag an existing solid is kept, although the meridians are computed again.
    ok = GenerateUltimateMeridians() && ((m_solid && !rebuild) || BuildDomainSolid());
    break;
  case 2:
    ok = GenerateCurvatureCurves() && BuildCurvatureSurface();
    break;
  default:
    break;
  }
  // A failure or an unknown mode clears all results, so queries do not meet a half-built domain.
  if (!ok)
    ReleaseResults();
  return ok ? 1 : 0;
}

// ------------------------------------------------------------- queries

int TSafeBall::InterpolateFaceData(const TFace* face, const T3DPoint& p, int* code, T3DPoint* plane) const
{
  // Returns without touching code and plane, so a caller must give them a value beforehand.
  if (!m_solid || m_solid->data.empty() || !face)
    return 0;
  T3DPoint v[3];
  SSBData d[3];
  for (int k = 0; k < 3; ++k) {
    v[k] = face->GetCornerPoint(k);
    const int index = face->GetCorner(k);
    if (index >= static_cast<int>(m_solid->data.size()))
      return 0;
    d[k] = m_solid->data[index];
  }
  double w[3];
  int edge;
  double t;
  if (TriangleWeights(v, p, w, &edge, &t))
    BlendCorners(d, w, 0, 0, code, plane);
  else
    BlendCorners(d, nullptr, edge, t, code, plane);
  return 1;
}

namespace {

// A point of the (convex) domain meets its facets both ways along any line.
bool IsInsideSolid(const TWEdgeSolid& solid, const T3DPoint& p, const T3DPoint& direction)
{
  return CastDomainRay(solid, p, direction).face &&
         CastDomainRay(solid, p, ScaleVector3D(-1, direction)).face;
}

// The axial range of the faces (a cut leaves the pole it cut off as a
// vertex of no face).
void FacedAxialRange(const TWEdgeSolid& solid, double& low, double& high)
{
  // Without faces low stays above high, which AxialChordPoint recognises as an empty range.
  low = DBL_MAX;
  high = -DBL_MAX;
  for (int i = 0; i < solid.GetFaceCount(); ++i)
    for (int k = 0; k < 3; ++k) {
      const double x = solid.GetFace(i)->GetCornerPoint(k).x;
      low = std::min(low, x);
      high = std::max(high, x);
    }
}

// The point at axial force n of the chord from the compressive end (the
// middle of the cap where the solid is truncated) to the tensile end.
T3DPoint AxialChordPoint(const TWEdgeSolid& solid, double n)
{
  double lowest, highest;
  FacedAxialRange(solid, lowest, highest);
  const double near = 1e-9 * (highest - lowest);
  T3DPoint low(0, 0, 0), high(0, 0, 0);
  int lowCount = 0, highCount = 0;
  for (int i = 0; i < solid.GetFaceCount(); ++i)
    for (int k = 0; k < 3; ++k) {
      // A corner counts once for each face that meets there, so this is a weighted mean; it still
      // lies within the corners it averages.
      const T3DPoint p = solid.GetFace(i)->GetCornerPoint(k);
      if (p.x <= lowest + near) {
        low = low.Add(p);
        ++lowCount;
      }
      if (p.x >= highest - near) {
        high = high.Add(p);
        ++highCount;
      }
    }
  if (!lowCount || !highCount || !(highest > lowest))
    return {n, 0, 0};
  low = ScaleVector3D(1.0 / lowCount, low);
  high = ScaleVector3D(1.0 / highCount, high);
  // With ends at -800 and 200 and n = -300 the factor is 0.5, the middle of the chord.
  return low.Add(ScaleVector3D((n - low.x) / (high.x - low.x), high.Subtract(low)));
}

} // namespace

int TSafeBall::GetRayRatio(const T3DPoint& load, T3DPoint* boundary, double* ratio, int* code,
                           T3DPoint* plane) const
{
  if (!m_solid)
    return 0;
  *boundary = T3DPoint(0, 0, 0);
  *ratio = DBL_MAX;
  *code = 0;
  // A load of almost nothing has no direction; the ratio stays at DBL_MAX and the call counts as a
  // success.
  if (load.Length() <= 1e-8)
    return 1;
  const TRayHit hit = CastDomainRay(*m_solid, {0, 0, 0}, load);
  if (hit.face) {
    *ratio = hit.ratio;
    *boundary = hit.boundary;
    // The result is ignored on purpose of the defaults: without strain data code stays 0 and plane
    // is unchanged, while ratio and boundary remain valid.
    InterpolateFaceData(hit.face, hit.boundary, code, plane);
  }
  return 1;
}

int TSafeBall::GetPlaneRayRatio(const T3DPoint& load, T3DPoint* boundary, double* ratio, int* code,
                                T3DPoint* plane) const
{
  if (!m_solid)
    return 0;
  *boundary = T3DPoint(0, 0, 0);
  *ratio = DBL_MAX;
  *code = 0;
  const T3DPoint v(0, load.y, load.z);
  if (v.Length() > 1e-8) {
    double lowest, highest;
    FacedAxialRange(*m_solid, lowest, highest);
    // No state of the section carries that axial force: the load is
    // outside, measured along its ray from the origin.
    if (load.x < lowest || load.x > highest) {
      // GetRayRatio reports success even when the ray meets no face, so the ratio has to be tested
      // as well.
      if (!GetRayRatio(load, boundary, ratio, code, plane) || *ratio == DBL_MAX) {
        *ratio = DBL_MAX;
        return 0;
      }
      return 1;
    }
    // Measured from the point of no moment when the slice holds it, else
    // from the chord between the axial ends, which runs inside.
    T3DPoint start(load.x, 0, 0);
    if (!IsInsideSolid(*m_solid, start, v)) {
      start = AxialChordPoint(*m_solid, load.x);
      if (!IsInsideSolid(*m_solid, start, v))
        return 0;
    }
    // Start has the load's own axial force, so the ray stays at that force and the ratio is
    // measured from start, not from the origin.
    const T3DPoint d = load.Subtract(start);
    // The load coincides with the starting point and gives no direction, so the ray from the
    // origin is used instead.
    if (d.Length() <= 1e-8)
      return GetRayRatio(load, boundary, ratio, code, plane) && *ratio != DBL_MAX;
    const TRayHit hit = CastDomainRay(*m_solid, start, d);
    if (!hit.face)
      return 0;
    *ratio = hit.ratio;
    *boundary = hit.boundary;
    InterpolateFaceData(hit.face, hit.boundary, code, plane);
    return 1;
  }
  // No moment: any axial force, compression too, is judged along N.
  if (std::fabs(load.x) < 1e-8)
    return 1;
  return GetSearchRatio(load, boundary, ratio, code, plane);
}

int TSafeBall::SearchUnits() const
{
  // The flag stored with the solid wins over the current setting, because loads are compared with
  // that solid.
  return m_solid ? m_builtWithConversion : unitConversion;
}

T3DPoint TSafeBall::ToSearchUnits(const T3DPoint& load) const
{
  if (!SearchUnits())
    return load;
  // Divides by the factors ConvertDomainPoint multiplies by: with a force factor of 0.001, a load
  // of 50 becomes 50000.
  return {load.x / ToUserUnit(kForceUnit, 1), load.y / ToUserUnit(kMomentUnit, 1),
          load.z / ToUserUnit(kMomentUnit, 1)};
}

// The searches work in N and N m; loads and boundary points are in the
// units of the solid, as for the faceted queries.
int TSafeBall::GetSearchRatio(const T3DPoint& load, T3DPoint* boundary, double* ratio, int* code,
                              T3DPoint* plane) const
{
  TDomainBoundarySearch search(this, m_solver, ToSearchUnits(load));
  T3DPoint found(0, 0, 0);
  // The ratio compares like with like and needs no conversion; only the point does. On failure
  // boundary is not written.
  if (!search.Find(&found, ratio, code, plane))
    return 0;
  *boundary = ConvertDomainPoint(found, SearchUnits());
  return 1;
}

int TSafeBall::GetSearchPlaneRatio(const T3DPoint& load, T3DPoint* boundary, double* ratio, int* code,
                                   T3DPoint* plane) const
{
  TFixedNBoundarySearch search(this, m_solver, ToSearchUnits(load));
  T3DPoint found(0, 0, 0);
  if (!search.Find(&found, ratio, code, plane))
    return 0;
  *boundary = ConvertDomainPoint(found, SearchUnits());
  return 1;
}

int TSafeBall::GetSearchBoundaryPoint(const T3DPoint& load, T3DPoint* boundary) const
{
  TDomainBoundarySearch search(this, m_solver, ToSearchUnits(load));
  T3DPoint found;
  if (!search.GetBoundaryPoint(&found))
    return 0;
  *boundary = ConvertDomainPoint(found, SearchUnits());
  return 1;
}

int TSafeBall::SliceAtN(const double forces[6], TPolygonArray& out) const
{
  // No surface counts as success with nothing added, so the caller has to look at the loops as
  // well.
  if (!m_surface)
    return 1;
  // The surface holds N and N m whatever the display units.
  T3DFrame frame;
  SetFrameOrigin(frame, {0, 0, forces[4]});
  return SliceSolid(*m_surface, frame, 2, false, out);
}

int TSafeBall::SliceAxisPlane(int axis, const double forces[6], TPolygonArray& out) const
{
  if (!m_solid)
    return 1;
  // Axis 0 takes the axial force from component 4, axis 1 the moment in component 1 and axis 2
  // that in component 3, in the order of the solid's coordinates.
  double value = axis == 0 ? forces[4] : axis == 1 ? forces[1] : forces[3];
  // The forces arrive in N and N m and are converted only when the solid was built in display
  // units.
  if (m_builtWithConversion)
    value = ToUserUnit(axis == 0 ? kForceUnit : kMomentUnit, value);
  T3DFrame frame;
  if (!GetAxisSliceFrame(axis, value, frame))
    return 0;
  return SliceSolid(*m_solid, frame, axis, true, out);
}

int TSafeBall::DumpSlices(const TPolygonArray& polygons) const
{
  // The leading colons pick the free function; without them the method would call itself without
  // end.
  return ::DumpSlices(polygons);
}
