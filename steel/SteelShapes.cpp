// The ten steel shapes: closed forms of the shear centre and warping
// constant, torsion stresses, shear lines, mid-line plates and stress
// points from the six dimensions of their regions.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/ClassManager.h"
#include "sections/HollowRegions.h"
#include "sections/ILTRegions.h"
#include "sections/LippedRegions.h"
#include "sections/PolygonalRegions.h"
#include "sections/SolidRegions.h"
#include "steel/SectionStressHelper.h"
#include "steel/SteelSection.h"

// Gives ten steel shapes their closed-form section data, worked from the region's six dimensions
// and its outline. Two factories pair a region type code with default dimensions and with the
// section class that serves it. Methods that rely on the outline first check it through HasShape
// and fall back to the base class when it does not fit. ComputeShearCentre stores the shear centre
// and warping constant, and asks for integration where lips or unequal Z flanges make the closed
// form approximate. For walled shapes, BuildStressPoints sets points just clear of the junctions,
// so that GetTorsionStress can assign them to one wall.
IMPLEMENT_SERIAL(TSteelCircularSolid, TSteelSection, 1)
IMPLEMENT_SERIAL(TSteelCircularHollow, TSteelSection, 1)
IMPLEMENT_SERIAL(TSteelRectSolid, TSteelSection, 1)
IMPLEMENT_SERIAL(TSteelRectHollow, TSteelSection, 1)
IMPLEMENT_SERIAL(TSteelLSection, TSteelSection, 1)
IMPLEMENT_SERIAL(TSteelLipChannel, TSteelSection, 1)
IMPLEMENT_SERIAL(TSteelTopHatChannel, TSteelSection, 1)
IMPLEMENT_SERIAL(TSteelISection, TSteelSection, 1)
IMPLEMENT_SERIAL(TSteelTSection, TSteelSection, 1)
IMPLEMENT_SERIAL(TSteelZSection, TSteelSection, 1)

namespace {

// The free helpers below are outside the class and need this name; member functions find the
// inherited constant, which has the same value of about 1.2e-7 m.
constexpr double kEps = TSteelSection::kEps;

T2DPoint Mul(const T2DPoint& p, double s)
{
  return {p.x * s, p.y * s};
}

T2DPoint Unit(const T2DPoint& p)
{
  // A zero-length vector gives (0, 0) instead of a division by zero, so coincident outline
  // vertices yield no direction rather than a NaN.
  const double l = std::hypot(p.x, p.y);
  return l > 0 ? T2DPoint(p.x / l, p.y / l) : T2DPoint(0, 0);
}

double Sign(double x)
{
  // Zero stays zero, so a point exactly on a wall's axis gets no direction instead of an arbitrary
  // side.
  return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0);
}

bool IsTorsionComponent(const std::string& q)
{
  // The torsion methods return 3 for any name that fails this test, before they write to the
  // result.
  return q == SteelStress::kTau1MT || q == SteelStress::kTau2MT || q == SteelStress::kTauMT;
}

// Open thin-walled shapes: tau = MT t / J with the wall's direction.
void OpenWall(TTorsionStress& out, double mt, double t, double j, const T2DPoint& direction, bool given)
{
  // The wall data are filled in even when the component does not act in this wall, so a caller
  // still learns the thickness and direction.
  out.kind = 0;
  out.thickness = t;
  out.j = j;
  out.direction = direction;
  // When the component is not given, tau keeps the value it came in with, which is 0 for a fresh
  // TTorsionStress. A zero J gives a zero stress instead of a division by zero.
  if (given)
    out.tau = j != 0 ? mt * t / j : 0.0;
}

// Where the centroidal axes cross the outline's edges (L and Z points).
void AxisCrossings(const TPolygon2D& c, std::vector<T2DPoint>& points, bool skipWebFaces)
{
  // The contour must be in centroidal coordinates, because the axes are taken as x = 0 and y = 0.
  // The modulo below closes it from the last vertex back to the first.
  const int n = c.GetSize();
  for (int i = 0; i < n; ++i) {
    const T2DPoint a = c[i], b = c[(i + 1) % n];
    // Half-open test: a vertex on an axis counts for one edge only.
    if ((a.y <= 0) != (b.y <= 0)) {
      // The sign test guarantees a.y != b.y, so the division is defined. From (1, -1) to (1, 3), t
      // is -1 / -4 = 0.25, a quarter of the way along the edge. An edge lying on the axis gives no
      // point.
      const double t = a.y / (a.y - b.y);
      points.push_back({a.x + t * (b.x - a.x), 0});
    }
    // Edges 3 and 7 are the two long web faces only in the Z outline's vertex order; the L caller
    // passes false, so the indices have no effect there.
    const bool webFace = (i == 3 || i == 7);
    // Only crossings of the vertical axis are dropped here. The horizontal axis was handled above,
    // so its points on the web faces are kept.
    if (skipWebFaces && webFace)
      continue;
    if ((a.x <= 0) != (b.x <= 0)) {
      const double t = a.x / (a.x - b.x);
      points.push_back({0, a.y + t * (b.y - a.y)});
    }
  }
}

} // namespace

// ---------------------------------------------------------------- factory

std::unique_ptr<TRegion> CreateDefaultSteelRegion(int code)
{
  std::unique_ptr<TRegion> region;
  // Dimensions a shape does not set stay 0. For the channels and the T this leaves P(4) and P(5)
  // at zero, which means no lips and hence no pending integration.
  double p[6] = {};
  switch (code) {
  case REGION_CIRCULAR_SOLID:
    region = std::make_unique<TCircularSolidRegion>();
    p[0] = 0.2;
    break;
  case REGION_CIRCULAR_HOLLOW:
    region = std::make_unique<TCircularHollowRegion>();
    // The wall thickness of a tube is dimension 2; dimension 1 stays unused, so that index 2 is a
    // wall thickness here as in the other hollow and open shapes.
    p[0] = 0.2, p[2] = 0.005;
    break;
  case REGION_RECT_SOLID:
    region = std::make_unique<TRectSolidRegion>();
    p[0] = 0.1, p[1] = 0.1;
    break;
  case REGION_RECT_HOLLOW:
    region = std::make_unique<TRectHollowRegion>();
    p[0] = 0.2, p[1] = 0.2, p[2] = 0.005, p[3] = 0.005;
    break;
  case REGION_L:
    region = std::make_unique<TSimplexLRegion>();
    p[0] = 0.2, p[1] = 0.2, p[2] = 0.005, p[3] = 0.005;
    break;
  case REGION_LIP_CHANNEL:
    region = std::make_unique<TLipChannelRegion>();
    p[0] = 0.2, p[1] = 0.2, p[2] = 0.005, p[3] = 0.005;
    break;
  case REGION_TOP_HAT:
    region = std::make_unique<TTopHatChannelRegion>();
    p[0] = 0.2, p[1] = 0.2, p[2] = 0.005, p[3] = 0.005;
    break;
  case REGION_I:
    region = std::make_unique<TIRegion>();
    p[0] = 0.2, p[1] = 0.2, p[2] = 0.01, p[3] = 0.01, p[4] = 0.01, p[5] = 0.2;
    break;
  case REGION_T:
    region = std::make_unique<TTRegion>();
    p[0] = 0.2, p[1] = 0.2, p[2] = 0.01, p[3] = 0.01;
    break;
  case REGION_Z:
    region = std::make_unique<TZRegion>();
    p[0] = 0.3, p[1] = 0.2, p[2] = 0.01, p[3] = 0.01, p[4] = 0.01, p[5] = 0.2;
    break;
  default:
    // Returns before SetDimensions is reached, since there is no region to call it on.
    return nullptr;
  }
  // Lengths are held in metres.
  region->SetDimensions(p[0], p[1], p[2], p[3], p[4], p[5]);
  return region;
}

std::unique_ptr<TSteelSection> CreateSteelSection(std::unique_ptr<TRegion> region)
{
  std::unique_ptr<TSteelSection> section;
  // A null region is looked up as code 0. A code without a case gets the plain TSteelSection, so
  // the caller receives a section object either way.
  switch (region ? region->GetTypeCode() : 0) {
  case REGION_CIRCULAR_SOLID:
    section = std::make_unique<TSteelCircularSolid>();
    break;
  case REGION_CIRCULAR_HOLLOW:
    section = std::make_unique<TSteelCircularHollow>();
    break;
  case REGION_RECT_SOLID:
    section = std::make_unique<TSteelRectSolid>();
    break;
  case REGION_RECT_HOLLOW:
    section = std::make_unique<TSteelRectHollow>();
    break;
  case REGION_L:
    section = std::make_unique<TSteelLSection>();
    break;
  case REGION_LIP_CHANNEL:
    section = std::make_unique<TSteelLipChannel>();
    break;
  case REGION_TOP_HAT:
    section = std::make_unique<TSteelTopHatChannel>();
    break;
  case REGION_I:
    section = std::make_unique<TSteelISection>();
    break;
  case REGION_T:
    section = std::make_unique<TSteelTSection>();
    break;
  case REGION_Z:
    section = std::make_unique<TSteelZSection>();
    break;
  default:
    section = std::make_unique<TSteelSection>();
    break;
  }
  // Ownership of the region passes to the section here; the caller's pointer is empty afterwards.
  section->SetRegion(std::move(region));
  return section;
}

// ---------------------------------------------------------- circular solid

int TSteelCircularSolid::IsThick() const
{
  return ThickerThanLimit({P(0)});
}
int TSteelCircularSolid::GetCategory() const
{
  return IsThick() ? 3 : 0;
}
int TSteelCircularSolid::ComputeShearCentre()
{
  if (!HasShape(REGION_CIRCULAR_SOLID, 3))
    return TSteelSection::ComputeShearCentre();
  // For a full circle the product below reduces to 4 r^3 / 3. A diameter of 0.2 gives r = 0.1 and
  // a plastic modulus of about 0.001333 for both axes.
  const double r = P(0) / 2;
  // Each half's area times the distance of its centroid.
  const double w = 2 * (std::numbers::pi * r * r / 2) * (4 * r / (3 * std::numbers::pi));
  m_region->SetPlasticModuli(w, w);
  // Symmetry puts the shear centre at the centroid, and a circular section does not warp, so the
  // three values are zero.
  SetShearCentre(0, 0, 0);
  return 0;
}

void TSteelCircularSolid::BuildStressPoints()
{
  if (!HasShape(REGION_CIRCULAR_SOLID, 3)) {
    TSteelSection::BuildStressPoints();
    return;
  }
  AddFirstContourPoints();
}

int TSteelCircularSolid::GetShearLines(const std::string& q, std::vector<T2DSegment>& lines) const
{
  if (!HasShape(REGION_CIRCULAR_SOLID, 3))
    return TSteelSection::GetShearLines(q, lines);
  // The second member of a segment is its extent from the start, not its end point: starting at
  // -d/2 with extent d ends at +d/2.
  const double d = P(0);
  if (q == SteelStress::kTauV1)
    lines.push_back({{-d / 2, 0}, {d, 0}});
  else if (q == SteelStress::kTauV2)
    lines.push_back({{0, -d / 2}, {0, d}});
  else
    return 0;
  return 1;
}

int TSteelCircularSolid::GetTorsionStress(const std::string& q, double mt, const T2DPoint& p,
                                          TTorsionStress& out, double j) const
{
  if (!HasShape(REGION_CIRCULAR_SOLID, 3))
    return TSteelSection::GetTorsionStress(q, mt, p, out, j);
  if (!IsTorsionComponent(q))
    return 3;
  out.kind = 0;
  // With the radius as thickness, MT t / J is the stress at the rim, the same form the open walls
  // use.
  out.thickness = P(0) / 2;
  out.j = j;
  out.direction = {1, 0};
  // Without a torsion constant the point still counts as handled, and tau is left as the caller
  // passed it.
  if (j == 0)
    return 0;
  if (q == SteelStress::kTauMT) {
    // These arguments make the direction (-y, x) / r, the counter-clockwise tangent. At (r, 0) phi
    // is 90 degrees and the stress points up. The two component branches below return the x and y
    // parts of the same vector, -MT y / J and MT x / J.
    const double phi = std::atan2(p.x, -p.y);
    out.tau = mt / j * std::hypot(p.x, p.y);
    out.direction = {std::cos(phi), std::sin(phi)};
  } else if (q == SteelStress::kTau1MT)
    out.tau = -mt / j * p.y;
  else
    out.tau = mt / j * p.x;
  return 0;
}

// --------------------------------------------------------- circular hollow

int TSteelCircularHollow::IsThick() const
{
  return ThickerThanLimit({P(2)});
}
int TSteelCircularHollow::GetCategory() const
{
  return IsThick() ? 3 : 0;
}
int TSteelCircularHollow::ComputeShearCentre()
{
  if (!HasShape(REGION_CIRCULAR_HOLLOW, 3))
    return TSteelSection::ComputeShearCentre();
  // The plastic modulus is the outer disc's value less that of the hole, 4 (R^3 - r^3) / 3. With R
  // = 0.1 and r = 0.095 it is about 0.00019.
  const double pi = std::numbers::pi, big = P(0) / 2, small = big - P(2);
  const double w =
      2 * (pi * big * big / 2 * 4 * big / (3 * pi) - pi * small * small / 2 * 4 * small / (3 * pi));
  m_region->SetPlasticModuli(w, w);
  SetShearCentre(0, 0, 0);
  return 0;
}

void TSteelCircularHollow::BuildStressPoints()
{
  if (!HasShape(REGION_CIRCULAR_HOLLOW, 3)) {
    TSteelSection::BuildStressPoints();
    return;
  }
  AddFirstContourPoints();
}

int TSteelCircularHollow::GetShearLines(const std::string& q, std::vector<T2DSegment>& lines) const
{
  if (!HasShape(REGION_CIRCULAR_HOLLOW, 3))
    return TSteelSection::GetShearLines(q, lines);
  const double d = P(0), t = P(2);
  // Unlike the solid circle, which returns 0 for an unknown component, the tube treats whatever is
  // not Tau V2 as horizontal and still returns 1.
  const bool vertical = q == SteelStress::kTauV2;
  auto piece = [&](double from, double length) {
    lines.push_back(vertical ? T2DSegment{{0, from}, {0, length}} : T2DSegment{{from, 0}, {length, 0}});
  };
  // The diameter is split at the inner faces, so that one line does not mix wall and hole. For d =
  // 0.2 and t = 0.005 the pieces run from -0.1 to -0.095, across the hole to 0.095, and on to 0.1.
  piece(-d / 2, t);
  piece(-d / 2 + t, d - 2 * t);
  piece(d / 2 - t, t);
  return 1;
}

int TSteelCircularHollow::GetTorsionStress(const std::string& q, double mt, const T2DPoint& p,
                                           TTorsionStress& out, double j) const
{
  if (!HasShape(REGION_CIRCULAR_HOLLOW, 3))
    return TSteelSection::GetTorsionStress(q, mt, p, out, j);
  if (!IsTorsionComponent(q))
    return 3;
  const double big = P(0) / 2, t = P(2), small = big - t;
  out.kind = 1;
  out.thickness = t;
  out.j = j;
  // This is pi times the square of the mean radius: radii of 0.1 and 0.095 give 0.0975 and an area
  // of about 0.02986.
  out.am = std::numbers::pi * (big + small) * (big + small) / 4;
  out.direction = {1, 0};
  // Bredt's formula for a closed thin wall: the stress depends on the enclosed area and the
  // thickness, not on J, which is only passed on in the result. A zero area or wall gives zero.
  const double tau = out.am > 0 && t > 0 ? mt / (2 * out.am * t) : 0.0;
  const double theta = std::atan2(p.y, p.x);
  // The constant stress runs along the counter-clockwise tangent (-sin, cos), and the components
  // are its projections. At the top of the tube Tau1 is -tau and Tau2 is practically 0.
  if (q == SteelStress::kTau1MT)
    out.tau = tau * -std::sin(theta);
  else if (q == SteelStress::kTau2MT)
    out.tau = tau * std::cos(theta);
  else {
    out.tau = tau;
    out.direction = {-std::sin(theta), std::cos(theta)};
  }
  return 0;
}

// ---------------------------------------------------------- rectangle solid

namespace {

// Saint-Venant's factor of the largest shear stress, fitted for q <= 10 and
// from the series of the thin strip beyond, where the fit has left it.
double RectangleK(double q)
{
  // The factor falls from about 4.74 for a square to 3.199 at q = 10, where the series below
  // starts at 3.204, so the step between the branches is small. The series tends to 3 for a very
  // thin strip.
  if (q <= 10)
    return 0.0013 * q * q * q * q - 0.0341 * q * q * q + 0.3278 * q * q - 1.4361 * q + 5.8799;
  return 3 * (1 + 0.6095 / q + 0.8865 / (q * q) - 1.8023 / (q * q * q) + 0.91 / (q * q * q * q));
}

// Ratio of the stress at the middle of the short side to the largest.
double RectangleR(double q)
{
  // For a square the ratio is about 1.005, as it should be near 1 when both sides are alike;
  // elongated sections get less stress on the short side.
  if (q <= 6)
    return 0.0013 * q * q * q * q - 0.0266 * q * q * q + 0.1925 * q * q - 0.6061 * q + 1.4435;
  return 0.743;
}

} // namespace

int TSteelRectSolid::IsThick() const
{
  // Both sides must exceed the limit, so a flat of 0.2 by 0.03 does not count as thick.
  return P(0) > kThickWall && P(1) > kThickWall;
}
int TSteelRectSolid::GetCategory() const
{
  return IsThick() ? 3 : 0;
}
void TSteelRectSolid::BuildStressPoints()
{
  if (!HasShape(REGION_RECT_SOLID, 4)) {
    TSteelSection::BuildStressPoints();
    return;
  }
  ClearStressPoints();
  if (!m_region || !m_region->GetOutline() || m_region->GetOutline()->empty() ||
      !(*m_region->GetOutline())[0])
    return;
  const TPolygon2D& c = *(*m_region->GetOutline())[0];
  // The points are the middles of the edges, because GetTorsionStress below has a non-zero answer
  // only there. The outline is already centroidal, so no reference point is subtracted.
  for (int i = 0, n = c.GetSize(); i < n; ++i) {
    const T2DPoint a = c[i], b = c[(i + 1) % n];
    m_stressPoints.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2});
  }
}

int TSteelRectSolid::GetShearLines(const std::string& q, std::vector<T2DSegment>& lines) const
{
  if (!HasShape(REGION_RECT_SOLID, 4))
    return TSteelSection::GetShearLines(q, lines);
  const double d = P(0), b = P(1);
  if (q == SteelStress::kTauV1)
    lines.push_back({{-b / 2, 0}, {b, 0}});
  else if (q == SteelStress::kTauV2)
    lines.push_back({{0, -d / 2}, {0, d}});
  else
    return 0;
  return 1;
}

int TSteelRectSolid::GetTorsionStress(const std::string& q, double mt, const T2DPoint& p, TTorsionStress& out,
                                      double j) const
{
  if (!HasShape(REGION_RECT_SOLID, 4))
    return TSteelSection::GetTorsionStress(q, mt, p, out, j);
  if (!IsTorsionComponent(q))
    return 3;
  const double d = P(0), b = P(1);
  const double longSide = std::max(b, d), shortSide = std::min(b, d);
  out.kind = 0;
  out.thickness = shortSide;
  out.j = j;
  // b is measured along x and d along y, so a point at |x| = b/2 lies on a vertical face. The
  // comparison uses kEps because the points come from halved sums of vertices.
  const bool onVertical = std::fabs(std::fabs(p.x) - b / 2) < kEps;
  const bool onHorizontal = std::fabs(std::fabs(p.y) - d / 2) < kEps;
  // Torsion shear vanishes at a corner: stress on a free surface must run along that surface, and
  // here two surfaces meet.
  if (onVertical && onHorizontal) {
    out.tau = 0;
    return 0;
  }
  const bool middleOfVertical = onVertical && std::fabs(p.y) < kEps;
  const bool middleOfHorizontal = onHorizontal && std::fabs(p.x) < kEps;
  // The closed form gives values only at corners and edge middles; other points are reported back
  // with 1 instead of being estimated.
  if (!middleOfVertical && !middleOfHorizontal)
    return 1;
  // The sign makes the stress circulate counter-clockwise: up on the right face, left on the top
  // face.
  out.direction = middleOfVertical ? T2DPoint(0, Sign(p.x)) : T2DPoint(-Sign(p.y), 0);
  // The stress runs along the face, so a vertical face has no horizontal component and a
  // horizontal face no vertical one.
  if ((q == SteelStress::kTau1MT && middleOfVertical) || (q == SteelStress::kTau2MT && middleOfHorizontal)) {
    out.tau = 0;
    return 0;
  }
  // For d = 0.2 and b = 0.1 the ratio is 2 and the factor about 4.067, so tau is 4.067 MT / (0.2 *
  // 0.1 * 0.1), about 2033 MT.
  const double ratio = longSide / shortSide;
  double tau = RectangleK(ratio) * mt / (longSide * shortSide * shortSide);
  const double fromCentre = middleOfVertical ? std::fabs(p.x) : std::fabs(p.y);
  // A point half the long side away from the centre lies on a short side, where the stress is
  // lower. With d = 0.2 and b = 0.1, the point (0, 0.1) is scaled by about 0.81 to 1646 MT, while
  // (0.05, 0) keeps the full value.
  if (std::fabs(fromCentre - longSide / 2) < kEps)
    tau *= RectangleR(ratio);
  out.tau = tau;
  return 0;
}

// --------------------------------------------------------- rectangle hollow

int TSteelRectHollow::IsThick() const
{
  // Both wall thicknesses must pass the limit, so one thick pair of walls is not enough.
  return P(2) > kThickWall && P(3) > kThickWall;
}
int TSteelRectHollow::GetCategory() const
{
  return IsThick() ? 3 : 0;
}
double TSteelRectHollow::GetWebThickness() const
{
  return std::max(P(2), P(3));
}
int TSteelRectHollow::NeedsIntegration() const
{
  return 0;
}

void TSteelRectHollow::BuildStressPoints()
{
  if (!HasShape(REGION_RECT_HOLLOW, 4)) {
    TSteelSection::BuildStressPoints();
    return;
  }
  ClearStressPoints();
  // t1 belongs to the horizontal walls and t2 to the vertical ones. The step e scales with the
  // section (2e-7 for a side of 0.2) and moves the points off the inner faces' lines, out of the
  // corner squares where two walls overlap.
  const double d = P(0), b = P(1), t1 = P(2), t2 = P(3), e = 1e-6 * std::max(d, b);
  // Three points per side, counter-clockwise from the bottom left: near one corner, in the middle,
  // near the other corner.
  const T2DPoint pts[] = {{-b / 2 + t2 + e, -d / 2}, {0, -d / 2}, {b / 2 - t2 - e, -d / 2},
                          {b / 2, -d / 2 + t1 + e},  {b / 2, 0},  {b / 2, d / 2 - t1 - e},
                          {b / 2 - t2 - e, d / 2},   {0, d / 2},  {-b / 2 + t2 + e, d / 2},
                          {-b / 2, d / 2 - t1 - e},  {-b / 2, 0}, {-b / 2, -d / 2 + t1 + e}};
  m_stressPoints.assign(std::begin(pts), std::end(pts));
}

int TSteelRectHollow::GetShearLines(const std::string& quantity, std::vector<T2DSegment>& lines) const
{
  if (!HasShape(REGION_RECT_HOLLOW, 4))
    return TSteelSection::GetShearLines(quantity, lines);
  const double d = P(0), b = P(1), t1 = P(2), t2 = P(3);
  // The lines stop kEps short of the corner squares, so that their ends lie in a single wall. The
  // component name is not consulted: the four lines are returned for any quantity.
  const double x0 = -b / 2 + t2 + kEps, x1 = b / 2 - t2 - kEps;
  const double y0 = -d / 2 + t1 + kEps, y1 = d / 2 - t1 - kEps;
  for (double y : {-(d / 2 - t1 / 2), d / 2 - t1 / 2})
    lines.push_back({{x0, y}, {x1 - x0, 0}});
  for (double x : {-(b / 2 - t2 / 2), b / 2 - t2 / 2})
    lines.push_back({{x, y0}, {0, y1 - y0}});
  return 1;
}

int TSteelRectHollow::GetMidlinePlates(std::vector<TMidlinePlate>& plates, double j) const
{
  if (!HasShape(REGION_RECT_HOLLOW, 4))
    return TSteelSection::GetMidlinePlates(plates, j);
  const double d = P(0), b = P(1), t1 = P(2), t2 = P(3);
  // The plates meet at the mid-line corners. For b = 0.2 and t2 = 0.005 the left one is at x =
  // -0.0975.
  const double xl = -b / 2 + t2 / 2, xr = b / 2 - t2 / 2, yb = -d / 2 + t1 / 2, yt = d / 2 - t1 / 2;
  // The walls are internal plates joined at both ends (mask 3). The offset is half the adjoining
  // wall, the distance from the mid-line corner to the face where the flat part starts. The
  // parameter j is the junction value here, not a torsion constant.
  plates.emplace_back(T2DPoint(xl, yb), T2DPoint(xr, yb), t1, 0, 3, t2 / 2, t2 / 2, j, j);
  plates.emplace_back(T2DPoint(xr, yb), T2DPoint(xr, yt), t2, 0, 3, t1 / 2, t1 / 2, j, j);
  plates.emplace_back(T2DPoint(xl, yt), T2DPoint(xr, yt), t1, 0, 3, t2 / 2, t2 / 2, j, j);
  plates.emplace_back(T2DPoint(xl, yb), T2DPoint(xl, yt), t2, 0, 3, t1 / 2, t1 / 2, j, j);
  return 1;
}

int TSteelRectHollow::GetTorsionStress(const std::string& q, double mt, const T2DPoint& p,
                                       TTorsionStress& out, double j) const
{
  if (!HasShape(REGION_RECT_HOLLOW, 4))
    return TSteelSection::GetTorsionStress(q, mt, p, out, j);
  if (!IsTorsionComponent(q))
    return 3;
  const double d = P(0), b = P(1), t1 = P(2), t2 = P(3);
  out.kind = 1;
  out.j = j;
  // The area inside the wall mid-lines. A square of 0.2 with walls of 0.005 gives 0.195 * 0.195 =
  // 0.038025, and the stress in a wall is then about 2630 MT.
  out.am = (b - t2) * (d - t1);
  const bool inHorizontal = d / 2 - t1 <= std::fabs(p.y);
  const bool inVertical = b / 2 - t2 <= std::fabs(p.x);
  double t = 0;
  // A single component counts only in the wall it runs along and outside the corner squares.
  // Elsewhere t is 0, and the formula below turns that into zero stress.
  if (q == SteelStress::kTau1MT)
    t = inHorizontal && std::fabs(p.x) <= b / 2 - t2 ? t1 : 0;
  else if (q == SteelStress::kTau2MT)
    t = inVertical && std::fabs(p.y) <= d / 2 - t1 ? t2 : 0;
  else {
    double other = 0;
    T2DPoint dir;
    // For the total stress the region itself says which thickness applies at the point, corners
    // included.
    m_region->GetLocalThickness(p, t, other, dir);
  }
  out.thickness = t;
  out.tau = t != 0 && out.am > 0 ? mt / (2 * out.am * t) : 0.0;
  // The directions circulate counter-clockwise: left in the top wall, up in the right one. In a
  // corner, where both tests hold, the horizontal direction wins unless the vertical component was
  // asked for.
  if (inHorizontal && !(inVertical && q == SteelStress::kTau2MT))
    out.direction = p.y > 0 ? T2DPoint(-1, 0) : T2DPoint(1, 0);
  else
    out.direction = p.x > 0 ? T2DPoint(0, 1) : T2DPoint(0, -1);
  return 0;
}

// -------------------------------------------------------------------- L

int TSteelLSection::IsThick() const
{
  return ThickerThanLimit({P(2), P(3)});
}
int TSteelLSection::GetCategory() const
{
  return IsThick() ? 3 : 2;
}
double TSteelLSection::GetWebThickness() const
{
  return std::max(P(2), P(3));
}
int TSteelLSection::NeedsIntegration() const
{
  // The closed form is taken as sufficient only when both legs have the same thickness, within
  // kEps.
  return std::fabs(P(2) - P(3)) >= kEps;
}

int TSteelLSection::ComputeShearCentre()
{
  if (!HasShape(REGION_L, 6))
    return TSteelSection::ComputeShearCentre();
  ComputePlasticModuli();
  ClearShearCentre();
  const double d = P(0), b = P(1), t1 = P(2), t2 = P(3);
  // The outline is turned to the principal axes, so positions are built from the outer corner,
  // vertex 0, and the two edge directions leaving it. u1 runs along the leg of length b and
  // thickness t1, u5 along the leg of length d and thickness t2.
  const T2DPoint p0 = m_region->GetOutlineVertex(0, 0);
  const T2DPoint u1 = Unit(m_region->GetOutlineVertex(0, 1) - p0);
  const T2DPoint u5 = Unit(m_region->GetOutlineVertex(0, 5) - p0);
  // The legs' mid-lines meet at the shear centre.
  const T2DPoint c = p0 + Mul(u1, t2 / 2) + Mul(u5, t1 / 2);
  // Each leg adds (length t)^3 / 36, its length measured from the other leg's mid-line. With only
  // this thickness warping the value is tiny: about 5.3e-11 for two legs of 0.2 by 0.005.
  const double iw =
      std::pow(b - t2 / 2, 3) * std::pow(t1, 3) / 36 + std::pow(d - t1 / 2, 3) * std::pow(t2, 3) / 36;
  SetShearCentre(c.x, c.y, iw);
  return 0;
}

void TSteelLSection::BuildStressPoints()
{
  if (!HasShape(REGION_L, 6)) {
    TSteelSection::BuildStressPoints();
    return;
  }
  ClearStressPoints();
  const double d = P(0), b = P(1), t1 = P(2), t2 = P(3), e = 1e-6 * std::max(d, b);
  const TPolygon2D& c = *(*m_region->GetOutline())[0];
  const T2DPoint p0 = c[0], u1 = Unit(c[1] - p0), u5 = Unit(c[5] - p0);
  // Four points surround the junction: the outer and inner face of the first leg just past the
  // second, then the inner and outer face of the second leg just past the first.
  m_stressPoints.push_back(p0 + Mul(u1, t2 + e));
  m_stressPoints.push_back(p0 + Mul(u1, t2 + e) + Mul(u5, t1));
  m_stressPoints.push_back(p0 + Mul(u1, t2) + Mul(u5, t1 + e));
  m_stressPoints.push_back(p0 + Mul(u5, t1 + e));
  // The axis crossings add points on the faces where one of the centroidal coordinates is zero. No
  // face is skipped for the L.
  AxisCrossings(c, m_stressPoints, false);
}

int TSteelLSection::GetShearLines(const std::string& quantity, std::vector<T2DSegment>& lines) const
{
  if (!HasShape(REGION_L, 6))
    return TSteelSection::GetShearLines(quantity, lines);
  const double d = P(0), b = P(1), t1 = P(2), t2 = P(3);
  const TPolygon2D& c = *(*m_region->GetOutline())[0];
  const T2DPoint p0 = c[0], u1 = Unit(c[1] - p0), u5 = Unit(c[5] - p0);
  const T2DPoint tip1 = Mul(c[1] + c[2], 0.5), tip5 = Mul(c[4] + c[5], 0.5);
  // The free length of the leg, from the inner face of the other leg, less kEps to stay out of the
  // junction. Subtracting it from the tip makes the first line run from the junction to the tip.
  const T2DPoint along1 = Mul(u1, b - t2 - kEps);
  lines.push_back({tip1 - along1, along1});
  // This line runs the other way, from the tip to the junction, hence the negative extent.
  lines.push_back({tip5, Mul(u5, -(d - t1 - kEps))});
  return 1;
}

int TSteelLSection::GetMidlinePlates(std::vector<TMidlinePlate>& plates, double j) const
{
  if (!HasShape(REGION_L, 6))
    return TSteelSection::GetMidlinePlates(plates, j);
  const double t1 = P(2), t2 = P(3);
  const TPolygon2D& c = *(*m_region->GetOutline())[0];
  const T2DPoint p0 = c[0], u1 = Unit(c[1] - p0), u5 = Unit(c[5] - p0);
  // The mid-lines' meeting point, the same one ComputeShearCentre uses. Both plates start here.
  const T2DPoint e = p0 + Mul(u1, t2 / 2) + Mul(u5, t1 / 2);
  // An outstand joined only at its start (mask 1), so the offset and junction value are set there
  // and are zero at the free tip.
  plates.emplace_back(e, c[1] + Mul(u5, t1 / 2), t1, 1, 1, t2 / 2, 0, j, 0);
  plates.emplace_back(e, c[5] + Mul(u1, t2 / 2), t2, 1, 1, t1 / 2, 0, j, 0);
  return 1;
}

int TSteelLSection::GetTorsionStress(const std::string& q, double mt, const T2DPoint& point,
                                     TTorsionStress& out, double j) const
{
  if (!HasShape(REGION_L, 6))
    return TSteelSection::GetTorsionStress(q, mt, point, out, j);
  if (!IsTorsionComponent(q))
    return 3;
  const double t1 = P(2), t2 = P(3);
  const TPolygon2D& c = *(*m_region->GetOutline())[0];
  const T2DPoint u1 = Unit(c[1] - c[0]), u5 = Unit(c[5] - c[0]);
  // The wall tests need the unturned frame with its origin at the outer corner, while the
  // directions must stay in the turned frame; that is why u1 and u5 come from the outline.
  const T2DPoint p = ToOwn(point);
  // The corner square counts as part of the first leg. The outer faces are found by a zero own
  // coordinate, and the stress reverses on the inner ones, which gives the counter-clockwise loop
  // of an open wall.
  if (p.y <= t1)
    OpenWall(out, mt, t1, j, std::fabs(p.y) < kEps ? u1 : Mul(u1, -1), true);
  else
    OpenWall(out, mt, t2, j, std::fabs(p.x) < kEps ? Mul(u5, -1) : u5, true);
  return 0;
}

// ------------------------------------------------- lipped and top-hat channels

namespace {

// Shear centre and warping constant of the plain channel on its mid-line:
// width b from the web's mid-line, height h between the flanges' mid-lines.
void ChannelClosedForm(double d, double bFull, double t1, double t2, double& e, double& iw)
{
  // For the default of 0.2 by 0.2 with walls of 0.005, b is 0.1975 and h is 0.195.
  const double b = bFull - t2 / 2, h = d - t1;
  const double denominator = 6 * b * t1 + h * t2;
  // The distance from the web's mid-line to the shear centre, on the side away from the flanges.
  // The default dimensions give 0.000585 / 0.0069, about 0.0848. A zero denominator gives zero
  // instead of a division.
  e = denominator > 0 ? 3 * b * b * t1 / denominator : 0;
  iw = denominator > 0 ? b * b * b * t1 * h * h / 12 * (3 * b * t1 + 2 * h * t2) / denominator : 0;
}

bool HasLips(double t3, double l)
{
  // Both lengths are needed: a lip with thickness but no length, or the reverse, counts as no lip.
  return t3 > 0 && l > 0;
}

} // namespace

// The shear centre lies behind the web, so e is subtracted from the web's mid-line at P(3) / 2
// before the shift to centroidal coordinates; y is 0 by symmetry. The closed form ignores lips, so
// with lips the stored values are provisional: the integration flag is set and 1 is returned
// instead of 0.
#define CHANNEL_COMMON(cls, code)                                                                            \
  int cls::IsThick() const                                                                                   \
  {                                                                                                          \
    return ThickerThanLimit({P(2), P(3), P(4)});                                                             \
  }                                                                                                          \
  int cls::GetCategory() const                                                                               \
  {                                                                                                          \
    return IsThick() ? 3 : 2;                                                                                \
  }                                                                                                          \
  double cls::GetWebThickness() const                                                                        \
  {                                                                                                          \
    return P(3);                                                                                             \
  }                                                                                                          \
  int cls::NeedsIntegration() const                                                                          \
  {                                                                                                          \
    return HasLips(P(4), P(5));                                                                              \
  }                                                                                                          \
  int cls::ComputeShearCentre()                                                                              \
  {                                                                                                          \
    if (!HasShape(code, 8))                                                                                  \
      return TSteelSection::ComputeShearCentre();                                                            \
    ComputePlasticModuli();                                                                                  \
    ClearShearCentre();                                                                                      \
    double e, iw;                                                                                            \
    ChannelClosedForm(P(0), P(1), P(2), P(3), e, iw);                                                        \
    SetShearCentre(P(3) / 2 - e - Ref().x, 0, iw);                                                           \
    if (HasLips(P(4), P(5))) {                                                                               \
      SetIntegrationFlag(true);                                                                              \
      return 1;                                                                                              \
    }                                                                                                        \
    return 0;                                                                                                \
  }

// Without lips both shapes are the same plain channel, so they share these methods and differ only
// in the type code that HasShape checks.
CHANNEL_COMMON(TSteelLipChannel, REGION_LIP_CHANNEL)
CHANNEL_COMMON(TSteelTopHatChannel, REGION_TOP_HAT)
#undef CHANNEL_COMMON

namespace {

// The channels' torsion stress; the lip test is the shape's.
template <class LipTest>
int ChannelTorsion(const std::string& q, double mt, const T2DPoint& point, const T2DPoint& ref,
                   const double* dims, TTorsionStress& out, double j, LipTest inLip)
{
  if (!IsTorsionComponent(q))
    return 3;
  const double d = dims[0], b = dims[1], t1 = dims[2], t2 = dims[3], t3 = dims[4];
  // In the own frame x starts at the web's outer face and y at the lower flange's outer face, so
  // the walls can be told apart by plain dimension limits.
  const T2DPoint p = point + ref;
  double t;
  T2DPoint direction;
  bool flange = false;
  if (p.x <= t2) {
    t = t2;
    direction = std::fabs(p.x) < kEps ? T2DPoint(0, -1) : T2DPoint(0, 1);
    if (std::fabs(point.y) > d - t1 / 2 && d <= b) {
      flange = true;
      t = t1;
    }
  } else if (inLip(p)) {
    // The outer half of the lip thickness carries stress upwards and the inner half downwards, so
    // the stress reverses at the mid-line.
    t = t3;
    direction = p.x > b - t3 / 2 ? T2DPoint(0, 1) : T2DPoint(0, -1);
  } else {
    flange = true;
    t = t1;
    // In both flanges the upper half of the thickness points left and the lower half right. That
    // keeps the loop counter-clockwise around the outline.
    if (point.y > 0)
      direction = p.y > d - t1 / 2 ? T2DPoint(-1, 0) : T2DPoint(1, 0);
    else
      direction = p.y > t1 / 2 ? T2DPoint(-1, 0) : T2DPoint(1, 0);
  }
  // Tau1 acts in the flanges and Tau2 in the web and lips; the total acts everywhere. For a
  // component that does not fit the wall, OpenWall records the wall but leaves tau alone.
  const bool given =
      q == SteelStress::kTauMT || (flange ? q == SteelStress::kTau1MT : q == SteelStress::kTau2MT);
  OpenWall(out, mt, t, j, direction, given);
  return 0;
}

} // namespace

int TSteelLipChannel::GetTorsionStress(const std::string& q, double mt, const T2DPoint& point,
                                       TTorsionStress& out, double j) const
{
  if (!HasShape(REGION_LIP_CHANNEL, 8))
    return TSteelSection::GetTorsionStress(q, mt, point, out, j);
  const double dims[6] = {P(0), P(1), P(2), P(3), P(4), P(5)};
  return ChannelTorsion(q, mt, point, Ref(), dims, out, j, [&](const T2DPoint& p) {
    // The lips turn inwards, so they are sought between the inner faces of the flanges. A point
    // level with a flange falls through to the flange branch.
    return HasLips(dims[4], dims[5]) && p.x >= dims[1] - dims[4] && dims[2] <= p.y &&
           p.y <= dims[0] - dims[2];
  });
}

int TSteelTopHatChannel::GetTorsionStress(const std::string& q, double mt, const T2DPoint& point,
                                          TTorsionStress& out, double j) const
{
  if (!HasShape(REGION_TOP_HAT, 8))
    return TSteelSection::GetTorsionStress(q, mt, point, out, j);
  const double dims[6] = {P(0), P(1), P(2), P(3), P(4), P(5)};
  return ChannelTorsion(q, mt, point, Ref(), dims, out, j, [&](const T2DPoint& p) {
    // The lips turn outwards here, so they are sought below y = 0 and above y = d.
    return HasLips(dims[4], dims[5]) && p.x >= dims[1] - dims[4] && (p.y <= 0 || p.y >= dims[0]);
  });
}

int TSteelLipChannel::GetShearLines(const std::string& quantity, std::vector<T2DSegment>& lines) const
{
  if (!HasShape(REGION_LIP_CHANNEL, 8))
    return TSteelSection::GetShearLines(quantity, lines);
  // AddLine takes two end points in the own frame, unlike the segments built directly elsewhere.
  // Without lips the lip lines measure just kEps, which is under the minimum of 5 kEps handed
  // over.
  const double d = P(0), b = P(1), t1 = P(2), t2 = P(3), t3 = P(4), l = P(5), min = 5 * kEps;
  AddLine(lines, {b - t3 / 2, t1 + l}, {b - t3 / 2, t1 + kEps}, min);
  // The five lines follow the walls as one path: up to here from the lower lip's free end, then
  // along the flange, the web and the upper flange to the other lip's end. The kEps gaps keep the
  // ends out of the junctions.
  AddLine(lines, {b - t3 - kEps, t1 / 2}, {t2 + kEps, t1 / 2}, min);
  AddLine(lines, {t2 / 2, t1 + kEps}, {t2 / 2, d - t1 - kEps}, min);
  AddLine(lines, {t2 + kEps, d - t1 / 2}, {b - t3 - kEps, d - t1 / 2}, min);
  AddLine(lines, {b - t3 / 2, d - t1 - kEps}, {b - t3 / 2, d - t1 - l}, min);
  return 1;
}

int TSteelTopHatChannel::GetShearLines(const std::string& quantity, std::vector<T2DSegment>& lines) const
{
  if (!HasShape(REGION_TOP_HAT, 8))
    return TSteelSection::GetShearLines(quantity, lines);
  const double d = P(0), b = P(1), t1 = P(2), t2 = P(3), t3 = P(4), l = P(5), min = 5 * kEps;
  // The same path as for the lipped channel, except that the lips lie outside the depth: it starts
  // at y = -l and ends at d + l.
  AddLine(lines, {b - t3 / 2, -l}, {b - t3 / 2, -kEps}, min);
  AddLine(lines, {b - t3 - kEps, t1 / 2}, {t2 + kEps, t1 / 2}, min);
  AddLine(lines, {t2 / 2, t1 + kEps}, {t2 / 2, d - t1 - kEps}, min);
  AddLine(lines, {t2 + kEps, d - t1 / 2}, {b - t3 - kEps, d - t1 / 2}, min);
  AddLine(lines, {b - t3 / 2, d + kEps}, {b - t3 / 2, d + l}, min);
  return 1;
}

namespace {

void ChannelPlates(std::vector<TMidlinePlate>& plates, const T2DPoint& ref, const double* p, double j,
                   bool outwards)
{
  const double d = p[0], b = p[1], t1 = p[2], t2 = p[3];
  double t3 = p[4], l = p[5];
  // An incomplete lip is cleared fully. Otherwise a lone t3 would still shorten the flange plates
  // by t3 / 2 and give their tips an offset.
  if (l == 0 || t3 == 0)
    t3 = l = 0;
  auto at = [&](double x, double y) { return T2DPoint(x, y) - ref; };
  // A flange is an outstand joined at the web. Its far end reaches the lip's mid-line and has the
  // offset t3 / 2, but it stays unjoined with junction value 0 even when a lip follows.
  plates.emplace_back(at(t2 / 2, t1 / 2), at(b - t3 / 2, t1 / 2), t1, 1, 1, t2 / 2, t3 / 2, j, 0);
  plates.emplace_back(at(t2 / 2, d - t1 / 2), at(b - t3 / 2, d - t1 / 2), t1, 1, 1, t2 / 2, t3 / 2, j, 0);
  plates.emplace_back(at(t2 / 2, t1 / 2), at(t2 / 2, d - t1 / 2), t2, 0, 3, t1 / 2, t1 / 2, j, j);
  if (HasLips(t3, l)) {
    // The lip starts on the flange's mid-line, while l is counted from the flange's face. For t1 =
    // 0.005 and l = 0.02 the lower lip goes from 0.0025 to 0.025 inwards, or to -0.02 outwards.
    plates.emplace_back(at(b - t3 / 2, t1 / 2), at(b - t3 / 2, outwards ? -l : t1 + l), t3, 2, 1, t1 / 2, 0,
                        j, 0);
    plates.emplace_back(at(b - t3 / 2, d - t1 / 2), at(b - t3 / 2, outwards ? d + l : d - t1 - l), t3, 2, 1,
                        t1 / 2, 0, j, 0);
  }
}

} // namespace

int TSteelLipChannel::GetMidlinePlates(std::vector<TMidlinePlate>& plates, double j) const
{
  if (!HasShape(REGION_LIP_CHANNEL, 8))
    return TSteelSection::GetMidlinePlates(plates, j);
  const double p[6] = {P(0), P(1), P(2), P(3), P(4), P(5)};
  ChannelPlates(plates, Ref(), p, j, false);
  return 1;
}

int TSteelTopHatChannel::GetMidlinePlates(std::vector<TMidlinePlate>& plates, double j) const
{
  if (!HasShape(REGION_TOP_HAT, 8))
    return TSteelSection::GetMidlinePlates(plates, j);
  const double p[6] = {P(0), P(1), P(2), P(3), P(4), P(5)};
  ChannelPlates(plates, Ref(), p, j, true);
  return 1;
}

namespace {

// The web and flange points of both channels.
void ChannelWebPoints(double d, double t1, double t2, double xg, double eps, std::vector<T2DPoint>& own)
{
  // The step eps matters to ChannelTorsion, which takes x <= t2 as web: a flange point must lie
  // just beyond t2. The points at xg sit on the vertical centroidal axis, on both faces of each
  // flange. They are in the own frame, and the callers shift them.
  own.insert(own.end(), {{t2 + eps, 0},
                         {xg, 0},
                         {xg, t1},
                         {t2 + eps, t1},
                         {t2, t1 + eps},
                         {t2, d / 2},
                         {t2, d - t1 - eps},
                         {t2 + eps, d - t1},
                         {xg, d - t1},
                         {xg, d},
                         {t2 + eps, d},
                         {0, d - t1 - eps},
                         {0, d / 2},
                         {0, t1 + eps}});
}

} // namespace

void TSteelLipChannel::BuildStressPoints()
{
  if (!HasShape(REGION_LIP_CHANNEL, 8)) {
    TSteelSection::BuildStressPoints();
    return;
  }
  ClearStressPoints();
  const double d = P(0), b = P(1), t1 = P(2), t2 = P(3), t3 = P(4), l = P(5);
  // The step scales with the larger side here, about 2.4e-8 for 0.2, whereas the top hat uses kEps
  // unscaled.
  const double eps = kEps * std::max(d, b);
  std::vector<T2DPoint> own;
  ChannelWebPoints(d, t1, t2, Ref().x, eps, own);
  // Both sides of each flange-lip junction get points: the flange just before the lip, and the lip
  // just inside the flange's inner face.
  if (HasLips(t3, l))
    own.insert(own.end(), {{b - t3 - eps, 0},
                           {b, t1 + eps},
                           {b - t3, t1 + eps},
                           {b - t3 - eps, t1},
                           {b - t3 - eps, d - t1},
                           {b - t3, d - t1 - eps},
                           {b, d - t1 - eps},
                           {b - t3 - eps, d}});
  for (const T2DPoint& p : own)
    AddPoint(p.x, p.y);
}

void TSteelTopHatChannel::BuildStressPoints()
{
  if (!HasShape(REGION_TOP_HAT, 8)) {
    TSteelSection::BuildStressPoints();
    return;
  }
  ClearStressPoints();
  const double d = P(0), b = P(1), t1 = P(2), t2 = P(3), t3 = P(4), l = P(5);
  const double eps = kEps;
  std::vector<T2DPoint> own;
  ChannelWebPoints(d, t1, t2, Ref().x, eps, own);
  // As for the lipped channel, but the lip points lie just outside the depth, at -eps and d + eps,
  // where the top hat's lip test finds them.
  if (HasLips(t3, l))
    own.insert(own.end(), {{b - t3 - eps, 0},
                           {b - t3, -eps},
                           {b, -eps},
                           {b - t3 - eps, t1},
                           {b - t3 - eps, d - t1},
                           {b - t3, d + eps},
                           {b, d + eps},
                           {b - t3 - eps, d}});
  for (const T2DPoint& p : own)
    AddPoint(p.x, p.y);
}

// -------------------------------------------------------------------- I

int TSteelISection::IsThick() const
{
  return ThickerThanLimit({P(2), P(3), P(4)});
}
int TSteelISection::GetCategory() const
{
  if (IsThick())
    return 3;
  // The split is at a depth-to-width ratio of 1.2, with the lower flange as the width: 0.3 by 0.2
  // gives 1.5 and category 1, while 0.2 by 0.2 gives 2. A zero width also gives 2, without
  // dividing.
  return P(1) > 0 && P(0) / P(1) >= 1.2 ? 1 : 2;
}
double TSteelISection::GetWebThickness() const
{
  return P(4);
}
int TSteelISection::NeedsIntegration() const
{
  return 0;
}

int TSteelISection::ComputeShearCentre()
{
  if (!HasShape(REGION_I, 12))
    return TSteelSection::ComputeShearCentre();
  ComputePlasticModuli();
  ClearShearCentre();
  const double d = P(0), b1 = P(1), t1 = P(2), t2 = P(3), b2 = P(5);
  // The distance between the flanges' mid-lines. Dimensions 1 and 2 describe the lower flange, 5
  // and 3 the upper one.
  const double h = d - (t1 + t2) / 2;
  const double i22 = GetI22();
  double yc = 0;
  // The upper flange's share of I22, times h, is the height above the lower mid-line; the rest
  // moves it to centroidal coordinates. With equal thicknesses, h = 0.19, b1 = 0.2 and b2 = 0.1
  // the share is about 1/9 and the height 0.021, close to the wider flange. I22 must be up to
  // date; if it is not positive, yc stays 0.
  if (!(std::fabs(b1 - b2) < kEps && std::fabs(t1 - t2) < kEps) && i22 > 0)
    yc = t2 * b2 * b2 * b2 * h / (12 * i22) + t1 / 2 - Ref().y;
  const double flanges = t1 * b1 * b1 * b1 + t2 * b2 * b2 * b2;
  // With equal flanges this reduces to h^2 t b^3 / 24. The default shape has h = 0.19, t = 0.01
  // and b = 0.2, which gives about 1.2e-7.
  const double iw = flanges > 0 ? h * h * t1 * t2 * std::pow(b1, 3) * std::pow(b2, 3) / (12 * flanges) : 0;
  SetShearCentre(0, yc, iw);
  return 0;
}

void TSteelISection::BuildStressPoints()
{
  if (!HasShape(REGION_I, 12)) {
    TSteelSection::BuildStressPoints();
    return;
  }
  ClearStressPoints();
  const double d = P(0), b1 = P(1), t1 = P(2), t2 = P(3), t3 = P(4), b2 = P(5);
  const double e = 1e-6 * std::max({b1, b2, d}), w = t3 / 2;
  // In the own frame x is measured from the web's axis and y from the bottom. Points lie on either
  // side of the web-flange junctions, and the last two are on the web faces at the centroid's
  // height.
  const T2DPoint own[] = {{-w - e, 0},     {w + e, 0},   {w + e, t1},  {w, t1 + e},      {w, d - t2 - e},
                          {w + e, d - t2}, {w + e, d},   {-w - e, d},  {-w - e, d - t2}, {-w, d - t2 - e},
                          {-w, t1 + e},    {-w - e, t1}, {w, Ref().y}, {-w, Ref().y}};
  for (const T2DPoint& p : own)
    AddPoint(p.x, p.y);
}

int TSteelISection::GetShearLines(const std::string& quantity, std::vector<T2DSegment>& lines) const
{
  if (!HasShape(REGION_I, 12))
    return TSteelSection::GetShearLines(quantity, lines);
  const double d = P(0), b1 = P(1), t1 = P(2), t2 = P(3), t3 = P(4), b2 = P(5), w = t3 / 2;
  AddLine(lines, {-b1 / 2, t1 / 2}, {-w - kEps, t1 / 2}, -1);
  AddLine(lines, {w + kEps, t1 / 2}, {b1 / 2, t1 / 2}, -1);
  AddLine(lines, {0, t1 + kEps}, {0, d - t2 - kEps}, -1);
  AddLine(lines, {-b2 / 2, d - t2 / 2}, {-w - kEps, d - t2 / 2}, -1);
  AddLine(lines, {w + kEps, d - t2 / 2}, {b2 / 2, d - t2 / 2}, -1);
  return 1;
}

int TSteelISection::GetMidlinePlates(std::vector<TMidlinePlate>& plates, double j) const
{
  if (!HasShape(REGION_I, 12))
    return TSteelSection::GetMidlinePlates(plates, j);
  const double d = P(0), b1 = P(1), t1 = P(2), t2 = P(3), t3 = P(4), b2 = P(5);
  const double yb = t1 / 2, yt = d - t2 / 2;
  auto at = [&](double x, double y) { return T2DPoint(x, y) - Ref(); };
  // Each flange is split at the web's axis into two outstands. The left half runs from tip to web
  // and is joined at its end (mask 2), the right half from web to tip and joined at its start
  // (mask 1), so offset and junction value swap places.
  plates.emplace_back(at(-b1 / 2, yb), at(0, yb), t1, 1, 2, 0, t3 / 2, 0, j);
  plates.emplace_back(at(0, yb), at(b1 / 2, yb), t1, 1, 1, t3 / 2, 0, j, 0);
  plates.emplace_back(at(0, yb), at(0, yt), t3, 0, 3, t1 / 2, t2 / 2, j, j);
  plates.emplace_back(at(-b2 / 2, yt), at(0, yt), t2, 1, 2, 0, t3 / 2, 0, j);
  plates.emplace_back(at(0, yt), at(b2 / 2, yt), t2, 1, 1, t3 / 2, 0, j, 0);
  return 1;
}

int TSteelISection::GetTorsionStress(const std::string& q, double mt, const T2DPoint& point,
                                     TTorsionStress& out, double j) const
{
  if (!HasShape(REGION_I, 12))
    return TSteelSection::GetTorsionStress(q, mt, point, out, j);
  if (!IsTorsionComponent(q))
    return 3;
  const double d = P(0), t1 = P(2), t2 = P(3), t3 = P(4);
  const T2DPoint p = point + Ref();
  // The flanges are tested before the web, so the junction blocks count as flange. Within a flange
  // the stress reverses at the mid-line: left in the top flange's outer half, right in its inner
  // half.
  if (p.y >= d - t2)
    OpenWall(out, mt, t2, j, p.y >= d - t2 / 2 ? T2DPoint(-1, 0) : T2DPoint(1, 0), true);
  else if (p.y <= t1)
    OpenWall(out, mt, t1, j, p.y <= t1 / 2 ? T2DPoint(1, 0) : T2DPoint(-1, 0), true);
  else
    OpenWall(out, mt, t3, j, point.x > 0 ? T2DPoint(0, 1) : T2DPoint(0, -1), true);
  return 0;
}

// -------------------------------------------------------------------- T

int TSteelTSection::IsThick() const
{
  return ThickerThanLimit({P(2), P(3), P(4)});
}
int TSteelTSection::GetCategory() const
{
  return IsThick() ? 3 : 2;
}
double TSteelTSection::GetWebThickness() const
{
  return P(3);
}
int TSteelTSection::NeedsIntegration() const
{
  return HasLips(P(4), P(5));
}

int TSteelTSection::ComputeShearCentre()
{
  if (!HasShape(REGION_T, 8))
    return TSteelSection::ComputeShearCentre();
  ComputePlasticModuli();
  ClearShearCentre();
  const double d = P(0), b = P(1), t1 = P(2), t2 = P(3);
  const double h = d - t1 / 2;
  // The flange's and web's mid-lines meet at the shear centre. The plates add (b t1)^3 / 144 and
  // (h t2)^3 / 36; for the default T that is 5.6e-11 + 2.06e-10, about 2.6e-10. Lips are left out,
  // which is why they set the flag below.
  SetShearCentre(0, d - t1 / 2 - Ref().y, std::pow(b * t1, 3) / 144 + std::pow(h * t2, 3) / 36);
  if (NeedsIntegration()) {
    SetIntegrationFlag(true);
    return 1;
  }
  return 0;
}

void TSteelTSection::BuildStressPoints()
{
  if (!HasShape(REGION_T, 8)) {
    TSteelSection::BuildStressPoints();
    return;
  }
  ClearStressPoints();
  const double d = P(0), b = P(1), t1 = P(2), t2 = P(3), t3 = P(4), l = P(5), e = kEps;
  // In this frame x starts at the flange's left edge, so the web lies around b / 2, with wl and wr
  // as its faces. The web gets points at the centroid's height as well as under the flange.
  const double yg = Ref().y, wl = b / 2 - t2 / 2, wr = b / 2 + t2 / 2;
  std::vector<T2DPoint> own = {{wl - e, d - t1}, {wl, d - t1 - e}, {wl, yg},    {wr, yg},
                               {wr, d - t1 - e}, {wr + e, d - t1}, {wr + e, d}, {wl - e, d}};
  // Lips hang down from the flange's ends. Their points sit just below the flange's inner face,
  // with partners in the flange just inside each lip.
  if (HasLips(t3, l))
    own.insert(own.end(), {{0, d - t1 - e},
                           {t3, d - t1 - e},
                           {t3 + e, d - t1},
                           {b - t3 - e, d - t1},
                           {b - t3, d - t1 - e},
                           {b, d - t1 - e},
                           {b - t3 - e, d},
                           {t3 + e, d}});
  for (const T2DPoint& p : own)
    AddPoint(p.x, p.y);
}

int TSteelTSection::GetShearLines(const std::string& quantity, std::vector<T2DSegment>& lines) const
{
  if (!HasShape(REGION_T, 8))
    return TSteelSection::GetShearLines(quantity, lines);
  const double d = P(0), b = P(1), t1 = P(2), t2 = P(3), t3 = P(4), l = P(5), min = 5 * kEps;
  // The lines go up the left lip, along the flange in two parts that skip the web's width, down
  // the right lip, and last down the web to its foot. Without lips the two lip lines have only the
  // length kEps and fall below the minimum.
  AddLine(lines, {t3 / 2, d - t1 - l}, {t3 / 2, d - t1 - kEps}, min);
  AddLine(lines, {t3 + kEps, d - t1 / 2}, {b / 2 - t2 / 2 - kEps, d - t1 / 2}, min);
  AddLine(lines, {b / 2 + t2 / 2 + kEps, d - t1 / 2}, {b - t3 - kEps, d - t1 / 2}, min);
  AddLine(lines, {b - t3 / 2, d - t1 - kEps}, {b - t3 / 2, d - t1 - l}, min);
  AddLine(lines, {b / 2, d - t1 - kEps}, {b / 2, 0}, min);
  return 1;
}

int TSteelTSection::GetMidlinePlates(std::vector<TMidlinePlate>& plates, double j) const
{
  if (!HasShape(REGION_T, 8))
    return TSteelSection::GetMidlinePlates(plates, j);
  const double d = P(0), b = P(1), t1 = P(2), t2 = P(3);
  double t3 = P(4), l = P(5);
  // As in the channels, a partial lip is treated as none, so the flange plates reach the full
  // width.
  if (t3 == 0 || l == 0)
    t3 = l = 0;
  const double yf = d - t1 / 2;
  // x from the web axis.
  auto at = [&](double x, double y) { return T2DPoint(x + b / 2, y) - Ref(); };
  plates.emplace_back(at(-b / 2 + t3 / 2, yf), at(0, yf), t1, 1, 2, t3 / 2, t2 / 2, 0, j);
  plates.emplace_back(at(0, yf), at(b / 2 - t3 / 2, yf), t1, 1, 1, t2 / 2, t3 / 2, j, 0);
  // The web is an outstand too: its foot at y = 0 is free, and only its upper end is joined to the
  // flange.
  plates.emplace_back(at(0, 0), at(0, yf), t2, 1, 2, 0, t1 / 2, 0, j);
  if (HasLips(t3, l)) {
    plates.emplace_back(at(-b / 2 + t3 / 2, yf), at(-b / 2 + t3 / 2, d - t1 - l), t3, 2, 1, t1 / 2, 0, j, 0);
    plates.emplace_back(at(b / 2 - t3 / 2, yf), at(b / 2 - t3 / 2, d - t1 - l), t3, 2, 1, t1 / 2, 0, j, 0);
  }
  return 1;
}

int TSteelTSection::GetTorsionStress(const std::string& q, double mt, const T2DPoint& point,
                                     TTorsionStress& out, double j) const
{
  if (!HasShape(REGION_T, 8))
    return TSteelSection::GetTorsionStress(q, mt, point, out, j);
  if (!IsTorsionComponent(q))
    return 3;
  const double d = P(0), b = P(1), t1 = P(2), t2 = P(3), t3 = P(4), l = P(5);
  const T2DPoint p = point + Ref();
  const double ax = std::fabs(point.x);
  // The shape is symmetric about the web, so the centroidal x can be used without the shift. The
  // flange block above the web falls in this branch as well.
  if (ax <= t2 / 2) {
    // In the flange block the flange's thickness governs only when the section is no deeper than
    // it is wide; otherwise the web's thickness is kept.
    const double t = p.y > d - t1 && d <= b ? t1 : t2;
    OpenWall(out, mt, t, j, T2DPoint(0, Sign(point.x)), true);
  } else if (HasLips(t3, l) && ax >= b / 2 - t3 && p.y < d - t1) {
    // On the right lip the outer half runs upwards and the inner half downwards. The left lip
    // mirrors this, which keeps the counter-clockwise sense.
    double up = ax > b / 2 - t3 / 2 ? 1 : -1;
    if (point.x < 0)
      up = -up;
    OpenWall(out, mt, t3, j, T2DPoint(0, up), true);
  } else
    OpenWall(out, mt, t1, j, p.y > d - t1 / 2 ? T2DPoint(-1, 0) : T2DPoint(1, 0), true);
  return 0;
}

// -------------------------------------------------------------------- Z

int TSteelZSection::IsThick() const
{
  return ThickerThanLimit({P(2), P(3), P(4)});
}
int TSteelZSection::GetCategory() const
{
  return IsThick() ? 3 : 2;
}
double TSteelZSection::GetWebThickness() const
{
  return P(4);
}
int TSteelZSection::NeedsIntegration() const
{
  // The closed form fits only flanges equal in both width and thickness; a difference in either
  // one calls for integration.
  return !(std::fabs(P(1) - P(5)) < kEps && std::fabs(P(2) - P(3)) < kEps);
}

int TSteelZSection::ComputeShearCentre()
{
  if (!HasShape(REGION_Z, 8))
    return TSteelSection::ComputeShearCentre();
  ComputePlasticModuli();
  ClearShearCentre();
  const double d = P(0), b1 = P(1), t1 = P(2), t2 = P(3), t3 = P(4), b2 = P(5);
  // Unequal flanges are replaced by their average, with b measured from the web's mid-line. The
  // default has b = 0.195 and h = 0.29. For equal flanges the average changes nothing.
  const double b = (b1 + b2) / 2 - t3 / 2, h = d - t1 / 2 - t2 / 2, t = (t1 + t2) / 2;
  const double iw = std::pow(b, 3) * h * h * (2 * t * (b * b + b * h + h * h) + 3 * h * b * t3) /
                    (12 * std::pow(2 * b + h, 2));
  // With equal flanges the Z is point-symmetric, so the shear centre is the centroid. With unequal
  // ones this is only a placeholder value, and the flag below marks it so.
  SetShearCentre(0, 0, iw);
  if (NeedsIntegration()) {
    SetIntegrationFlag(true);
    return 1;
  }
  return 0;
}

void TSteelZSection::BuildStressPoints()
{
  if (!HasShape(REGION_Z, 8)) {
    TSteelSection::BuildStressPoints();
    return;
  }
  ClearStressPoints();
  const double d = P(0), b1 = P(1), t1 = P(2), t2 = P(3), t3 = P(4), b2 = P(5),
               e = 1e-6 * std::max({d, b1, b2});
  const TPolygon2D& c = *(*m_region->GetOutline())[0];
  // As for the L, the outline is turned, so points are built from its edges. Vertex 0 is the web's
  // lower outer corner, u1 runs along the lower flange and u7 up the web; vertex 7 is where the
  // upper flange's inner face meets the web.
  const T2DPoint p0 = c[0], p7 = c[7], u1 = Unit(c[1] - p0), u7 = Unit(c[7] - p0);
  m_stressPoints.push_back(p0 + Mul(u1, t3 + e));
  m_stressPoints.push_back(p0 + Mul(u1, t3 + e) + Mul(u7, t1));
  m_stressPoints.push_back(p0 + Mul(u1, t3) + Mul(u7, t1 + e));
  m_stressPoints.push_back(p0 + Mul(u7, t1 + e));
  // The four points around the upper junction mirror those around the lower one: two on the web
  // just below the flange, and two on the flange just beyond the web, which lies against u1 here.
  m_stressPoints.push_back(p7 + Mul(u1, t3) - Mul(u7, e));
  m_stressPoints.push_back(p7 - Mul(u1, e) + Mul(u7, t2));
  m_stressPoints.push_back(p7 - Mul(u1, e));
  m_stressPoints.push_back(p7 - Mul(u7, e));
  // The vertical axis runs inside the web when the web straddles it.
  const bool skip = c[0].x < 0 && 0 < c[2].x && c[6].x < 0 && 0 < c[4].x;
  AxisCrossings(c, m_stressPoints, skip);
}

int TSteelZSection::GetShearLines(const std::string& quantity, std::vector<T2DSegment>& lines) const
{
  if (!HasShape(REGION_Z, 8))
    return TSteelSection::GetShearLines(quantity, lines);
  const double d = P(0), b1 = P(1), t1 = P(2), t2 = P(3), t3 = P(4);
  const TPolygon2D& c = *(*m_region->GetOutline())[0];
  const T2DPoint p0 = c[0], u1 = Unit(c[1] - p0), u7 = Unit(c[7] - p0);
  // From the middle of the lower flange's tip back to the web's face, less kEps.
  lines.push_back({Mul(c[1] + c[2], 0.5), Mul(u1, -(b1 - t3 - kEps))});
  const T2DPoint webStart = p0 + Mul(u1, t3 / 2) + Mul(u7, t1 + kEps);
  // The extent is the clear web height less kEps at both ends: 0.3 - 0.01 - 0.01 = 0.28 for the
  // default shape.
  lines.push_back({webStart, Mul(u7, d - t2 - kEps - (t1 + kEps))});
  const T2DPoint topStart = p0 - Mul(u1, kEps) + Mul(u7, d - t2 / 2);
  // From the web's face outwards to the upper flange's tip, so the three lines run on as one path
  // from tip to tip.
  lines.push_back({topStart, Mul(c[5] + c[6], 0.5) - topStart});
  return 1;
}

int TSteelZSection::GetMidlinePlates(std::vector<TMidlinePlate>& plates, double j) const
{
  if (!HasShape(REGION_Z, 8))
    return TSteelSection::GetMidlinePlates(plates, j);
  const double t1 = P(2), t2 = P(3), t3 = P(4);
  const TPolygon2D& c = *(*m_region->GetOutline())[0];
  const T2DPoint p0 = c[0], u1 = Unit(c[1] - p0), u7 = Unit(c[7] - p0);
  const T2DPoint e = p0 + Mul(u1, t3 / 2) + Mul(u7, t1 / 2);
  // e and m are the web's mid-line ends, shared with the flanges so that the plates meet exactly.
  const T2DPoint m = c[7] + Mul(u1, t3 / 2) + Mul(u7, t2 / 2);
  plates.emplace_back(e, c[1] + Mul(u7, t1 / 2), t1, 1, 1, t3 / 2, 0, j, 0);
  // This flange is listed from tip to web, so it is joined at its end (mask 2) and its offset and
  // junction value come second, the reverse of the lower flange.
  plates.emplace_back(c[5] - Mul(u7, t2 / 2), m, t2, 1, 2, 0, t3 / 2, 0, j);
  plates.emplace_back(e, m, t3, 0, 3, t1 / 2, t2 / 2, j, j);
  return 1;
}

int TSteelZSection::GetTorsionStress(const std::string& q, double mt, const T2DPoint& point,
                                     TTorsionStress& out, double j) const
{
  if (!HasShape(REGION_Z, 8))
    return TSteelSection::GetTorsionStress(q, mt, point, out, j);
  if (!IsTorsionComponent(q))
    return 3;
  const double d = P(0), b1 = P(1), t1 = P(2), t2 = P(3), t3 = P(4), b2 = P(5);
  // A few rounding errors' worth of length. Turning a point into the own frame can lift one that
  // lies on a flange's inner face slightly off it, and without this margin it would be taken for
  // the web.
  const double eps2 = 2.220446049250313e-16 * std::max({d, b1, b2});
  const TPolygon2D& c = *(*m_region->GetOutline())[0];
  const T2DPoint u1 = Unit(c[1] - c[0]), u7 = Unit(c[7] - c[0]);
  const T2DPoint p = ToOwn(point);
  // The outer face is recognised by y near 0 below and y near d above, and the stress reverses on
  // the inner face. In the web the face at x = 0 points down and the other up, closing the same
  // counter-clockwise loop.
  if (p.y <= t1 + eps2)
    OpenWall(out, mt, t1, j, std::fabs(p.y) < kEps ? u1 : Mul(u1, -1), true);
  else if (p.y >= d - t2 - eps2)
    OpenWall(out, mt, t2, j, std::fabs(p.y - d) < kEps ? Mul(u1, -1) : u1, true);
  else
    OpenWall(out, mt, t3, j, std::fabs(p.x) < kEps ? Mul(u7, -1) : u7, true);
  return 0;
}
